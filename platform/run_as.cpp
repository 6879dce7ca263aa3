#include "platform/run_as.h"

#include <fcntl.h>
#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "platform/file_names.h"

extern char** environ;

namespace {

// The group of nobody's processes where the system has no "nogroup".
constexpr gid_t NO_GROUP = 65534;
constexpr const char* USER_PATH = "/usr/local/bin:/usr/bin:/bin";

// The group of an owner without an account: the folder's own, unless that
// is root's, which no run by another user may keep.
gid_t group_without_account(gid_t folder_group)
{
    if (folder_group != 0)
        return folder_group;
    const group* nogroup = getgrnam("nogroup");
    return nogroup != nullptr ? nogroup->gr_gid : NO_GROUP;
}

// Whether a variable of root's environment is one of the session's
// settings that hold for any user.
bool kept_for_user(const char* entry)
{
    static const char* const names[] = {"TERM=", "LANG=", "LANGUAGE=", "TZ="};
    for (const char* name : names)
        if (std::strncmp(entry, name, std::strlen(name)) == 0)
            return true;
    return std::strncmp(entry, "LC_", 3) == 0;
}

// Whom a run by root becomes on a tree of owner's: their account, or a
// stand-in that keeps nothing of root's for a number without one.
plat_account owner_account(uid_t owner, gid_t folder_group, const std::string& root_path)
{
    plat_account account;
    if (plat_account_of(owner, account))
        return account;
    account.name = std::to_string(owner);
    account.home = root_path;
    account.shell = "/bin/sh";
    account.group = group_without_account(folder_group);
    account.groups = {account.group};
    return account;
}

void set_user_environment(const plat_account& account)
{
    std::vector<std::string> kept;
    for (char** entry = environ; entry != nullptr && *entry != nullptr; ++entry)
        if (kept_for_user(*entry))
            kept.emplace_back(*entry);
    clearenv();
    for (const std::string& entry : kept) {
        const size_t equals = entry.find('=');
        setenv(entry.substr(0, equals).c_str(), entry.c_str() + equals + 1, 1);
    }
    setenv("HOME", account.home.c_str(), 1);
    setenv("USER", account.name.c_str(), 1);
    setenv("LOGNAME", account.name.c_str(), 1);
    setenv("SHELL", account.shell.c_str(), 1);
    setenv("PATH", USER_PATH, 1);
}

} // namespace

bool plat_foreign_data_owner(const plat_tree_lock& tree, uid_t& foreign, uid_t& owner)
{
    struct stat root;
    if (geteuid() != 0 || tree.root_fd < 0 || fstat(tree.root_fd, &root) != 0)
        return false;
    owner = root.st_uid;
    std::vector<uid_t> owners = tree.data_links;
    struct stat data;
    if (tree.fd >= 0 && fstat(tree.fd, &data) == 0)
        owners.push_back(data.st_uid);
    for (const uid_t user : owners)
        if (user != owner && user != 0) {
            foreign = user;
            return true;
        }
    return false;
}

plat_run_as_result plat_run_as_tree_owner(const plat_tree_lock& tree, std::string& who, int& error)
{
    error = 0;
    if (geteuid() != 0)
        return plat_run_as_result::unchanged;
    uid_t foreign = 0, owner = 0;
    if (plat_foreign_data_owner(tree, foreign, owner)) {
        // Escaped where it is printed, as the account's name is.
        who = plat_user_login(foreign);
        error = EPERM;
        return plat_run_as_result::failed;
    }
    // The tree's owner as the tree's root says it, from the handle the start
    // holds: a data folder of root's (an earlier `sudo mkdir`) says nothing
    // of whose tree it is.
    struct stat root;
    if (tree.root_fd < 0 || fstat(tree.root_fd, &root) != 0 || root.st_uid == 0)
        return plat_run_as_result::unchanged;
    owner = root.st_uid;
    const plat_account account = owner_account(owner, root.st_gid, tree.root);
    const gid_t group = account.group;
    who = account.name;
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
    set_user_environment(account);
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
