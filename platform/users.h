// The system's users as the game meets them: their accounts, and how it
// names them in its messages.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

// A user's account as their login gives it: name, home, shell, own group
// and every group they are in. False for a number without an account.
struct plat_account {
    std::string name, home, shell;
    gid_t group = 0;
    std::vector<gid_t> groups;
};
bool plat_account_of(uid_t user, plat_account& account);

// Whether a group is its owner's alone, so that its write permission lets
// nobody else change a file: it is the owner's own group, no other account
// has it as its own, and it lists no member but the owner. Many systems
// give every user such a group and a umask that lets it write; a group the
// system does not know is nobody's alone.
bool plat_group_of_one(gid_t group, uid_t owner);

// A user's login name, or their number, as the system gives it.
std::string plat_user_login(uid_t user);
// A user as the game names them in its messages: their login name, or
// their number; escaped for printing.
std::string plat_user_name(uid_t user);
