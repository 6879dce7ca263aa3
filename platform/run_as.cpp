#include "platform/run_as.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <vector>

namespace {

bool tree_owner(const std::string& data_path, const std::string& root_path, uid_t& owner, gid_t& group)
{
    struct stat st;
    if (stat(data_path.c_str(), &st) != 0 && stat(root_path.c_str(), &st) != 0)
        return false;
    owner = st.st_uid;
    group = st.st_gid;
    return true;
}

} // namespace

bool plat_account_of(uid_t user, plat_account& account)
{
    const passwd* entry = getpwuid(user);
    if (entry == nullptr)
        return false;
    account.name = entry->pw_name;
    account.home = entry->pw_dir;
    account.group = entry->pw_gid;
    account.groups.assign(64, 0);
    int n = static_cast<int>(account.groups.size());
    if (getgrouplist(entry->pw_name, entry->pw_gid, account.groups.data(), &n) < 0) {
        account.groups.resize(static_cast<size_t>(n));
        if (getgrouplist(account.name.c_str(), account.group, account.groups.data(), &n) < 0)
            n = 0;
    }
    account.groups.resize(static_cast<size_t>(n));
    if (account.groups.empty())
        account.groups.push_back(account.group);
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
    if (!tree_owner(data_path, root_path, owner, folder_group) || owner == 0)
        return plat_run_as_result::unchanged;
    // The user's own group and groups; a number without an account keeps
    // the folder's group alone.
    plat_account account;
    const bool known = plat_account_of(owner, account);
    if (!known) {
        account.group = folder_group;
        account.groups = {folder_group};
    }
    const gid_t group = account.group;
    who = known ? account.name : std::to_string(owner);
    if (setgroups(account.groups.size(), account.groups.data()) != 0 || setresgid(group, group, group) != 0 ||
        setresuid(owner, owner, owner) != 0) {
        error = errno;
        return plat_run_as_result::failed;
    }
    // Root must be gone for good, or the modules could take it back.
    if (getuid() != owner || geteuid() != owner || setuid(0) == 0) {
        error = EPERM;
        return plat_run_as_result::failed;
    }
    if (known) {
        setenv("HOME", account.home.c_str(), 1);
        setenv("USER", account.name.c_str(), 1);
        setenv("LOGNAME", account.name.c_str(), 1);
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
