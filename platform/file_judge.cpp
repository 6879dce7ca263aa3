#include "platform/file_judge.h"

#include <cerrno>

namespace {

// A file is a user's when it is theirs, or when it is root's and stands in
// a folder of theirs: an older run by root left it there, and the user may
// replace or remove it anyway.
bool belongs_to(uid_t owner, uid_t folder_owner, uid_t user)
{
    return owner == user || (owner == 0 && folder_owner == user);
}

// Whether each link of the chain leads only to its own owner's next link.
bool chain_holds(const std::vector<uid_t>& links)
{
    std::vector<uid_t> inside;
    for (uid_t link : links) {
        if (file_judge_link(inside, link) != file_judge_refusal::none)
            return false;
        inside.push_back(link);
    }
    return true;
}

} // namespace

file_judge_refusal file_judge_link(const std::vector<uid_t>& inside, uid_t link_owner)
{
    if (inside.empty() || inside.back() == 0 || inside.back() == link_owner)
        return file_judge_refusal::none;
    return file_judge_refusal::folder_link_to_another;
}

file_judge_refusal file_judge_folder(const std::vector<uid_t>& links, uid_t folder_owner)
{
    if (!chain_holds(links))
        return file_judge_refusal::folder_link_to_another;
    if (links.empty() || links.back() == 0 || links.back() == folder_owner)
        return file_judge_refusal::none;
    return file_judge_refusal::folder_link_to_another;
}

file_judge_refusal file_judge_decide(const file_judge_facts& c)
{
    if (c.there && !c.regular)
        return file_judge_refusal::not_regular;
    if (!chain_holds(c.links))
        return file_judge_refusal::link_to_another;
    // Nothing to read where a link leads nowhere is only missing.
    if (!c.there && c.change == file_judge_change::read)
        return file_judge_refusal::missing;
    // The last link leads only to what is its owner's; root's anywhere.
    if (!c.links.empty() && c.links.back() != 0) {
        const uid_t link_owner = c.links.back();
        if (c.there && !belongs_to(c.owner, c.folder_owner, link_owner))
            return file_judge_refusal::link_to_another;
        if (!c.there && c.folder_owner != link_owner)
            return file_judge_refusal::link_into_folder;
    }
    if (!c.there)
        return c.change == file_judge_change::write || c.change == file_judge_change::replace ? file_judge_refusal::none
                                                                                 : file_judge_refusal::missing;
    switch (c.change) {
    case file_judge_change::read: return file_judge_refusal::none;
    case file_judge_change::clean_up:
        // Only what the game itself leaves: a file of this user's alone.
        if (c.owner != c.actor)
            return file_judge_refusal::another_user;
        return c.names == 1 ? file_judge_refusal::none : file_judge_refusal::several_names;
    default:
        return belongs_to(c.owner, c.folder_owner, c.actor) ? file_judge_refusal::none
                                                            : file_judge_refusal::another_user;
    }
}

int file_judge_error(file_judge_refusal why)
{
    switch (why) {
    case file_judge_refusal::missing: return ENOENT;
    case file_judge_refusal::not_regular: return EINVAL;
    case file_judge_refusal::another_user:
    case file_judge_refusal::link_to_another:
    case file_judge_refusal::link_into_folder:
    case file_judge_refusal::folder_link_to_another:
    case file_judge_refusal::several_names: return EPERM;
    default: return EIO;
    }
}
