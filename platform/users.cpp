/*
 * Reads accounts from the system's password and group databases. plat_account_of copies one user's
 * entry into a plat_account, with /bin/sh for an empty shell and a group list that always holds at
 * least the own group. plat_group_of_one scans every password entry and then the group's member
 * list to decide whether only the owner can use the group. The two name functions fall back to the
 * user's number when no entry exists, and plat_user_name escapes the result for printing.
 */
#include "platform/users.h"

#include <grp.h>
#include <pwd.h>
#include <unistd.h>

#include "platform/file_names.h"

bool plat_account_of(uid_t user, plat_account& account)
{
    const passwd* entry = getpwuid(user);
    if (entry == nullptr)
        return false;
    account.name = entry->pw_name;
    account.home = entry->pw_dir;
    account.shell = entry->pw_shell != nullptr && entry->pw_shell[0] != 0 ? entry->pw_shell : "/bin/sh";
    account.group = entry->pw_gid;
    // 64 slots are tried first. When getgrouplist returns -1 it sets n to the count it needs, so
    // the list is resized to that count and the call is made again with the copied name and group.
    // A second failure leaves no groups.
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

bool plat_group_of_one(gid_t group, uid_t owner)
{
    const passwd* own = getpwuid(owner);
    if (own == nullptr || own->pw_gid != group)
        return false;
    // Copied because getpwent below may reuse the storage that own points into.
    const std::string owner_name = own->pw_name;
    bool alone = true;
    setpwent();
    while (const passwd* entry = getpwent()) {
        if (entry->pw_gid == group && entry->pw_uid != owner) {
            alone = false;
            break;
        }
    }
    endpwent();
    if (!alone)
        return false;
    const struct group* members = getgrgid(group);
    if (members == nullptr)
        return false;
    for (char** member = members->gr_mem; *member != nullptr; ++member)
        if (owner_name != *member)
            return false;
    return true;
}

std::string plat_user_login(uid_t user)
{
    const passwd* entry = getpwuid(user);
    return entry != nullptr ? entry->pw_name : std::to_string(user);
}

std::string plat_user_name(uid_t user) { return file_name_printable_host(plat_user_login(user)); }
