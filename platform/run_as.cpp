#include "platform/run_as.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

bool plat_tree_owner(const std::string& data_path, const std::string& root_path, uid_t& owner, gid_t& group)
{
    struct stat st;
    if (stat(data_path.c_str(), &st) != 0 && stat(root_path.c_str(), &st) != 0)
        return false;
    owner = st.st_uid;
    group = st.st_gid;
    return true;
}

plat_run_as_result plat_run_as_tree_owner(const std::string& data_path, const std::string& root_path,
                                          std::string& who, int& error)
{
    error = 0;
    if (geteuid() != 0)
        return plat_run_as_result::unchanged;
    uid_t owner = 0;
    gid_t folder_group = 0;
    if (!plat_tree_owner(data_path, root_path, owner, folder_group) || owner == 0)
        return plat_run_as_result::unchanged;
    // The user's own group and groups, as their login gives them; a number
    // without an account keeps the folder's group alone.
    const passwd* account = getpwuid(owner);
    gid_t group = account ? account->pw_gid : folder_group;
    std::vector<gid_t> groups{group};
    who = account ? account->pw_name : std::to_string(owner);
    if (account) {
        groups.resize(64);
        int n = static_cast<int>(groups.size());
        if (getgrouplist(account->pw_name, group, groups.data(), &n) < 0) {
            groups.resize(static_cast<size_t>(n));
            if (getgrouplist(account->pw_name, group, groups.data(), &n) < 0)
                n = 1;
        }
        groups.resize(static_cast<size_t>(n));
    }
    if (setgroups(groups.size(), groups.data()) != 0 || setresgid(group, group, group) != 0 ||
        setresuid(owner, owner, owner) != 0) {
        error = errno;
        return plat_run_as_result::failed;
    }
    // Root must be gone for good, or the modules could take it back.
    if (getuid() != owner || geteuid() != owner || setuid(0) == 0) {
        error = EPERM;
        return plat_run_as_result::failed;
    }
    if (account) {
        setenv("HOME", account->pw_dir, 1);
        setenv("USER", account->pw_name, 1);
        setenv("LOGNAME", account->pw_name, 1);
    }
    return plat_run_as_result::tree_owner;
}

void plat_open_standard_descriptors()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // The lowest free number: this one, the lower ones being open.
        const int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        if (opened >= 0 && opened != fd) {
            dup2(opened, fd);
            close(opened);
        }
    }
}
