// The one judge of every change the game makes to a file, as a table of
// facts, and met for real: each change (written, replaced, removed, kept
// aside) of a file by its owner, through links of each owner, by root and
// by an ordinary user; what a new file keeps of the one it takes the place
// of; and the gaps between a judgement and its act.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <functional>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "platform/file_changes.h"
#include "platform/file_reads.h"
#include "platform/file_test_hooks.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t ROOT = 0;
constexpr uid_t PLAYER = 1000;
constexpr uid_t OTHER = 2000;

using change = file_judge_change;
using why = file_judge_refusal;

// The facts of a case, written out: a file there, regular unless said,
// with one name unless said.
file_judge_facts facts(uid_t actor, change c, std::vector<uid_t> links, uid_t owner, uid_t folder_owner,
                       bool regular = true, nlink_t names = 1)
{
    return {actor, c, std::move(links), true, regular, owner, names, folder_owner};
}

// What a run may change, worked out from the rules: only what is the
// runner's (or root's in the runner's folder); each link only to its own
// owner's (root's anywhere); a link leading nowhere only into a folder
// of its owner's; the clean-up only the runner's own file of one name.
TEST(file_judge, each_change_is_judged_by_the_file_the_links_and_the_runner)
{
    struct judge_case {
        const char* what;
        file_judge_facts facts;
        file_judge_refusal expected;
    };
    std::vector<judge_case> cases = {
        {"the player's own file", facts(PLAYER, change::replace, {}, PLAYER, PLAYER), why::none},
        {"another user's file in the player's folder", facts(PLAYER, change::replace, {}, OTHER, PLAYER),
         why::another_user},
        {"root's file in the player's folder", facts(PLAYER, change::replace, {}, ROOT, PLAYER), why::none},
        {"root's file in root's folder", facts(PLAYER, change::replace, {}, ROOT, ROOT), why::another_user},
        {"root's file in another user's folder", facts(PLAYER, change::remove, {}, ROOT, OTHER), why::another_user},
        {"root running: root's own file", facts(ROOT, change::replace, {}, ROOT, PLAYER), why::none},
        {"root running: the player's file", facts(ROOT, change::replace, {}, PLAYER, PLAYER), why::another_user},
        {"the player's link to their file", facts(PLAYER, change::replace, {PLAYER}, PLAYER, PLAYER), why::none},
        {"the player's link to another user's file", facts(PLAYER, change::replace, {PLAYER}, OTHER, OTHER),
         why::link_to_another},
        {"the player's link to root's file elsewhere", facts(PLAYER, change::remove, {PLAYER}, ROOT, ROOT),
         why::link_to_another},
        {"the player's link to root's file in their folder", facts(PLAYER, change::remove, {PLAYER}, ROOT, PLAYER),
         why::none},
        {"another user's link to the player's file", facts(PLAYER, change::replace, {OTHER}, PLAYER, PLAYER),
         why::link_to_another},
        {"another user's link to their own file", facts(PLAYER, change::replace, {OTHER}, OTHER, OTHER),
         why::another_user},
        {"root's link to the player's file", facts(PLAYER, change::replace, {ROOT}, PLAYER, OTHER), why::none},
        {"root's link to another user's file", facts(PLAYER, change::keep_aside, {ROOT}, OTHER, OTHER),
         why::another_user},
        {"root running: the player's link to root's file", facts(ROOT, change::replace, {PLAYER}, ROOT, ROOT),
         why::link_to_another},
        {"root running: the player's link to their file", facts(ROOT, change::remove, {PLAYER}, PLAYER, PLAYER),
         why::another_user},
        {"a chain of the player's links", facts(PLAYER, change::replace, {PLAYER, PLAYER}, PLAYER, PLAYER), why::none},
        {"the player's link to another user's link", facts(PLAYER, change::replace, {PLAYER, OTHER}, PLAYER, PLAYER),
         why::link_to_another},
        {"the player's link to root's link", facts(PLAYER, change::replace, {PLAYER, ROOT}, PLAYER, PLAYER),
         why::link_to_another},
        {"root's link to the player's link", facts(PLAYER, change::replace, {ROOT, PLAYER}, PLAYER, PLAYER),
         why::none},
        {"a FIFO of the player's", facts(PLAYER, change::replace, {}, PLAYER, PLAYER, false), why::not_regular},
        {"the clean-up: the player's file of one name", facts(PLAYER, change::clean_up, {}, PLAYER, PLAYER),
         why::none},
        {"the clean-up: root's file in the player's folder", facts(PLAYER, change::clean_up, {}, ROOT, PLAYER),
         why::another_user},
        {"the clean-up: another user's file", facts(PLAYER, change::clean_up, {}, OTHER, PLAYER), why::another_user},
        {"the clean-up: a file with two names", facts(PLAYER, change::clean_up, {}, PLAYER, PLAYER, true, 2),
         why::several_names},
    };
    // Nothing there: a file to create, or nothing to remove.
    for (change c : {change::write, change::replace, change::remove, change::keep_aside, change::clean_up}) {
        const bool makes = c == change::write || c == change::replace;
        file_judge_facts none = facts(PLAYER, c, {}, 0, PLAYER);
        none.there = false;
        cases.push_back({"nothing there", none, makes ? why::none : why::missing});
        // A link of the player's that leads nowhere yet: only into a folder
        // of theirs; root's may lead anywhere.
        file_judge_facts dangling = none;
        dangling.links = {PLAYER};
        cases.push_back({"the player's link leading nowhere, in their folder", dangling,
                         makes ? why::none : why::missing});
        for (uid_t folder : {ROOT, OTHER}) {
            dangling.folder_owner = folder;
            cases.push_back({"the player's link leading nowhere, into a folder not theirs", dangling,
                             why::link_into_folder});
        }
        dangling.links = {ROOT};
        cases.push_back({"root's link leading nowhere", dangling, makes ? why::none : why::missing});
    }
    // Every change is judged alike: what one may not do, none may.
    const std::vector<judge_case> written = cases;
    for (const judge_case& c : written) {
        if (c.facts.change != change::replace)
            continue;
        for (change other : {change::write, change::remove, change::keep_aside}) {
            file_judge_facts f = c.facts;
            f.change = other;
            const bool makes = other == change::write;
            cases.push_back({c.what, f, !f.there && !makes && c.expected == why::none ? why::missing : c.expected});
        }
    }
    for (const judge_case& c : cases) {
        SCOPED_TRACE(std::string(c.what) + ", change " + std::to_string(static_cast<int>(c.facts.change)));
        EXPECT_EQ(static_cast<int>(file_judge_decide(c.facts)), static_cast<int>(c.expected));
    }
}

// ---------------------------------------------------------------------------
// Met for real

struct change_fixture : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override { ASSERT_EQ(0, chdir(tree.path("bin").c_str())); }
    void TearDown() override
    {
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        file_hook_without_unnamed_files = false;
        file_hook_before_open = nullptr;
        file_hook_temporary_before_lock = nullptr;
        file_hook_before_act = nullptr;
        file_hook_take_over_copied = nullptr;
    }
};

const char* const NAME = "..\\DATA\\Current.BIN";

// The changes of the table, each giving whether it was made.
struct change_op {
    const char* what;
    std::function<bool()> run;
    // The file changed: new bytes, or gone from where it stood.
    bool removes;
};

std::vector<change_op> change_ops()
{
    return {
        {"a save", [] { return file_change_replace(NAME, "new", 3); }, false},
        {"an emptying open",
         [] {
             FILE* f = file_change_fopen(NAME, "wb");
             if (f == nullptr)
                 return false;
             const bool written = std::fputs("new", f) >= 0;
             return std::fclose(f) == 0 && written;
         },
         false},
        {"a removal", [] { return file_change_remove(NAME) == 0; }, true},
        {"a keep-aside", [] { return !file_change_keep_aside(NAME, ".damaged").empty(); }, true},
    };
}

// The owners in a case: the runner, root, or another user (1, a system
// user's number, nobody's here).
enum class who { runner, root, other };

uid_t uid_of(who w, uid_t runner) { return w == who::runner ? runner : w == who::root ? 0 : 1; }

struct owner_case {
    const char* what;
    bool linked;
    who link_owner;
    who file_owner;
    bool allowed;
};

// The file at data/real.bin behind a link at the name, or at the name
// itself, in the runner's data folder.
const owner_case OWNER_CASES[] = {
    {"the runner's file", false, who::runner, who::runner, true},
    {"another user's file", false, who::runner, who::other, false},
    {"root's file in the runner's folder", false, who::runner, who::root, true},
    {"the runner's link to their file", true, who::runner, who::runner, true},
    {"the runner's link to another user's file", true, who::runner, who::other, false},
    {"another user's link to the runner's file", true, who::other, who::runner, false},
    {"root's link to the runner's file", true, who::root, who::runner, true},
    {"root's link to another user's file", true, who::root, who::other, false},
};

// Lays the case out (as root: owners are set with chown).
void lay_out(const temp_game_tree& tree, const owner_case& c, uid_t runner)
{
    fs::remove(tree.path("data/Current.BIN"));
    fs::remove(tree.path("data/real.bin"));
    for (const auto& entry : fs::directory_iterator(tree.path("data")))
        fs::remove(entry.path());
    const std::string file = tree.path(c.linked ? "data/real.bin" : "data/Current.BIN");
    tree.write(c.linked ? "data/real.bin" : "data/Current.BIN", "old");
    ASSERT_EQ(0, lchown(file.c_str(), uid_of(c.file_owner, runner), uid_of(c.file_owner, runner)));
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    if (c.linked) {
        ASSERT_EQ(0, symlink("real.bin", tree.path("data/Current.BIN").c_str()));
        ASSERT_EQ(0, lchown(tree.path("data/Current.BIN").c_str(), uid_of(c.link_owner, runner), 0));
    }
}

// What the data folder holds after the change, against what the case
// allows: a refused change leaves everything as it was.
void expect_outcome(const temp_game_tree& tree, const owner_case& c, const change_op& op, bool made)
{
    const std::string file = c.linked ? "data/real.bin" : "data/Current.BIN";
    EXPECT_EQ(made, c.allowed);
    if (c.linked) {
        EXPECT_TRUE(fs::is_symlink(tree.path("data/Current.BIN")));
    }
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(tree.path("data")))
        names.insert(entry.path().filename().string());
    if (!c.allowed) {
        EXPECT_EQ(tree.read(file), "old");
        EXPECT_EQ(names.size(), c.linked ? 2u : 1u) << "a name was added or taken";
        return;
    }
    if (op.removes) {
        EXPECT_FALSE(fs::exists(tree.path(file)));
    } else {
        EXPECT_EQ(tree.read(file), "new");
    }
}

TEST_F(change_fixture, as_root_only_roots_files_are_changed_and_links_only_to_their_owners)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other owners are set up as root";
    for (const owner_case& c : OWNER_CASES) {
        if (c.file_owner == who::root || c.link_owner == who::root)
            continue; // the runner's own, for root
        for (const change_op& op : change_ops()) {
            SCOPED_TRACE(std::string(c.what) + ", " + op.what);
            lay_out(tree, c, 0);
            expect_outcome(tree, c, op, op.run());
        }
    }
}

TEST_F(change_fixture, as_an_ordinary_user_only_their_files_are_changed_and_links_only_to_their_owners)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other owners are set up as root";
    constexpr uid_t NOBODY = 65534;
    for (const owner_case& c : OWNER_CASES) {
        const auto ops = change_ops();
        for (size_t k = 0; k < ops.size(); ++k) {
            SCOPED_TRACE(std::string(c.what) + ", " + ops[k].what);
            const int made = run_as_ordinary_user(
                tree, [&] { return ops[k].run() ? 1 : 0; }, [&] { lay_out(tree, c, NOBODY); });
            ASSERT_TRUE(made == 0 || made == 1) << made;
            expect_outcome(tree, c, ops[k], made == 1);
            if (made == 1 && !ops[k].removes) {
                // What the change made is the runner's.
                struct stat st {};
                ASSERT_EQ(0, stat(tree.path(c.linked ? "data/real.bin" : "data/Current.BIN").c_str(), &st));
                EXPECT_EQ(st.st_uid, NOBODY);
            }
        }
    }
}

// A link that leads nowhere yet has the file made where it leads only in a
// folder the link's owner may write: a player's link into root's folder is
// left as it is, and nothing is made there, even by root.
TEST_F(change_fixture, a_link_leading_nowhere_makes_a_file_only_where_its_owner_may)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a folder of root's and a link of the player's are set up as root";
    fs::create_directory(tree.path("roots"));
    ASSERT_EQ(0, symlink("../roots/game.bin", tree.path("data/Current.BIN").c_str()));
    ASSERT_EQ(0, lchown(tree.path("data/Current.BIN").c_str(), 65534, 65534));
    EXPECT_FALSE(file_change_replace(NAME, "new", 3));
    EXPECT_EQ(static_cast<int>(file_walk_last_outcome().refusal), static_cast<int>(file_judge_refusal::link_into_folder));
    FILE* f = file_change_fopen(NAME, "wb");
    EXPECT_EQ(f, nullptr);
    if (f)
        std::fclose(f);
    EXPECT_FALSE(fs::exists(tree.path("roots/game.bin")));
    // The folder made the player's: the file is made where the link leads.
    ASSERT_EQ(0, chown(tree.path("roots").c_str(), 65534, 65534));
    EXPECT_TRUE(file_change_replace(NAME, "new", 3));
    EXPECT_EQ(tree.read("roots/game.bin"), "new");
}

// ---------------------------------------------------------------------------
// What a new file keeps

mode_t mode_of(const std::string& path)
{
    struct stat st {};
    return stat(path.c_str(), &st) == 0 ? st.st_mode & 07777 : 07777;
}

// Set-user and set-group bits are never kept, for any runner: a save of the
// player's own file gives it the permissions it had without them.
TEST_F(change_fixture, a_save_drops_set_user_and_set_group_bits)
{
    const std::string file = tree.path("data/Current.BIN");
    struct mode_case {
        mode_t before, after;
    };
    const mode_case modes[] = {{04755, 0755}, {02750, 0750}, {06700, 0700}, {01644, 0644}};
    for (const mode_case& m : modes) {
        SCOPED_TRACE(std::to_string(m.before));
        tree.write("data/Current.BIN", "old");
        // The file's own group, so that the set-group bit is the owner's to set.
        ASSERT_EQ(0, chmod(file.c_str(), m.before));
        ASSERT_EQ(mode_of(file), m.before);
        ASSERT_TRUE(file_change_replace(NAME, "new", 3));
        EXPECT_EQ(mode_of(file), m.after);
    }
}

// A save whose change of permissions fails (a drive that refuses it) leaves
// a file no more open than the one it replaces: the new file is made
// readable by its owner alone to begin with.
TEST_F(change_fixture, a_save_whose_permissions_cannot_be_set_opens_the_file_to_nobody_more)
{
    const std::string file = tree.path("data/Current.BIN");
    for (mode_t before : {mode_t{0640}, mode_t{0600}, mode_t{0644}}) {
        SCOPED_TRACE(std::to_string(before));
        tree.write("data/Current.BIN", "old");
        ASSERT_EQ(0, chmod(file.c_str(), before));
        file_hook_replace_injected_fault = file_hook_replace_fault::mode;
        ASSERT_TRUE(file_change_replace(NAME, "new", 3));
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        EXPECT_EQ(tree.read("data/Current.BIN"), "new");
        EXPECT_EQ(mode_of(file) & ~before, 0u) << std::oct << mode_of(file);
        EXPECT_EQ(mode_of(file) & 0600, 0600u);
    }
}

// The saved game that takes the place of one kept aside (a damaged one)
// keeps its group and permissions: a 0600 game is not followed by a 0644.
TEST_F(change_fixture, the_file_saved_in_place_of_one_kept_aside_keeps_its_group_and_mode)
{
    const std::string file = tree.path("data/Current.BIN");
    const bool root = geteuid() == 0;
    for (mode_t before : {mode_t{0600}, mode_t{0640}}) {
        SCOPED_TRACE(std::to_string(before));
        for (const auto& entry : fs::directory_iterator(tree.path("data")))
            fs::remove(entry.path());
        tree.write("data/Current.BIN", "damaged");
        ASSERT_EQ(0, chmod(file.c_str(), before));
        // Root puts it in another group, which root's save may keep.
        if (root) {
            ASSERT_EQ(0, chown(file.c_str(), 0, 65534));
        }
        struct stat old {};
        ASSERT_EQ(0, stat(file.c_str(), &old));
        ASSERT_EQ(file_change_keep_aside(NAME, ".damaged"), "..\\DATA\\Current.BIN.damaged");
        const mode_t mask = umask(022);
        const bool saved = file_change_replace(NAME, "new game", 8);
        umask(mask);
        ASSERT_TRUE(saved);
        struct stat now {};
        ASSERT_EQ(0, stat(file.c_str(), &now));
        EXPECT_EQ(now.st_mode & 07777, before);
        EXPECT_EQ(now.st_uid, old.st_uid);
        EXPECT_EQ(now.st_gid, old.st_gid);
    }
}

// A file of root's that an ordinary user's run saves over or takes over
// (an older run by root left it in their folder) is theirs to read and
// write from then on, whatever root's permissions were; its group stays
// where they are in it. Where they are not (root's group, or a group they
// left, on a file of their own), the file's group becomes their own, whose
// members were among the others, as the old group's are now: both get what
// both had. Nobody in the new group reads less than anybody else, and
// nobody gains by the change. The user reads a file of root's through the
// others' bits there, so a taken file always gives others at least read.
TEST_F(change_fixture, a_new_file_keeps_its_group_or_gives_its_new_group_what_others_and_the_old_had)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of root's are set up as root";
    struct hand_case {
        uid_t owner;
        gid_t group;
        mode_t before;
        gid_t group_after;
        mode_t after;
    };
    // The user is 65534 with the group 65534, in the group 100 besides;
    // root's group 0 and the group 1 are not theirs. Worked out bit by bit:
    // owner bits kept (plus read and write for a new owner); group bits
    // kept with the group, else group and others both the bits that the
    // old group and the others had in common.
    const hand_case cases[] = {
        {0, 0, 0644, 65534, 0644},     {0, 0, 0604, 65534, 0600},     {0, 0, 0004, 65534, 0600},
        {0, 0, 0664, 65534, 0644},     {0, 0, 0646, 65534, 0644},     {0, 0, 0666, 65534, 0666},
        {0, 0, 0755, 65534, 0755},     {0, 0, 0754, 65534, 0744},     {0, 0, 0406, 65534, 0600},
        {0, 65534, 0664, 65534, 0664}, {0, 65534, 0444, 65534, 0644}, {0, 100, 0664, 100, 0664},
        {0, 100, 0440, 100, 0640},     {0, 100, 0460, 100, 0660},     {65534, 1, 0640, 65534, 0600},
        {65534, 1, 0660, 65534, 0600}, {65534, 1, 0644, 65534, 0644}, {65534, 1, 0604, 65534, 0600},
        {65534, 1, 0400, 65534, 0400}, {65534, 1, 0751, 65534, 0711},
    };
    struct how_case {
        const char* what;
        const char* mode;
        const char* result;
    };
    // A file of root's appended to is taken over; a save replaces any.
    const how_case hows[] = {{"a save", "wb", "player's"}, {"a take-over", "ab", "root's\nplayer's"}};
    for (const hand_case& c : cases) {
        for (const how_case& how : hows) {
            if (c.owner != 0 && std::strcmp(how.mode, "ab") == 0)
                continue;
            SCOPED_TRACE(std::string(how.what) + " of " + std::to_string(c.owner) + ":" + std::to_string(c.group) +
                         " " + std::to_string(c.before >> 6) + std::to_string((c.before >> 3) & 7) +
                         std::to_string(c.before & 7));
            tree.write("data/Current.BIN", "root's\n");
            const std::string file = tree.path("data/Current.BIN");
            static const char* mode;
            mode = how.mode;
            const int result = run_as_ordinary_user(
                tree,
                [] {
                    // A save of the file, or the game's append to it.
                    if (mode[0] == 'w')
                        return file_change_replace(NAME, "player's", 8) ? 0 : 1;
                    FILE* f = file_change_fopen(NAME, "ab");
                    if (f == nullptr)
                        return 2;
                    const bool written = std::fputs("player's", f) >= 0;
                    return std::fclose(f) == 0 && written ? 0 : 3;
                },
                [&] {
                    ASSERT_EQ(0, chown(file.c_str(), c.owner, c.group));
                    ASSERT_EQ(0, chmod(file.c_str(), c.before));
                },
                {100});
            EXPECT_EQ(result, 0);
            struct stat st {};
            ASSERT_EQ(0, stat(file.c_str(), &st));
            EXPECT_EQ(st.st_uid, 65534u);
            EXPECT_EQ(st.st_gid, c.group_after);
            EXPECT_EQ(st.st_mode & 07777, c.after) << std::oct << (st.st_mode & 07777);
            EXPECT_EQ(tree.read("data/Current.BIN"), how.result);
        }
    }
}

// A file of root's in the player's folder that the game starts afresh (the
// debug log an older run by root made) is made anew, the player's: they
// could not have written root's. One of another user's is left as it is.
TEST_F(change_fixture, a_file_of_roots_started_afresh_becomes_the_players_and_another_users_is_left)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "files of other owners are set up as root";
    struct log_case {
        uid_t owner;
        bool written;
    };
    for (const log_case& c : {log_case{0, true}, log_case{1, false}}) {
        SCOPED_TRACE(c.owner);
        tree.write("ZEBdebug.log", "an older run's log");
        const std::string log = tree.path("ZEBdebug.log");
        const int result = run_as_ordinary_user(
            tree,
            [] {
                FILE* f = file_change_fopen("..\\ZEBdebug.log", "w");
                if (f == nullptr)
                    return errno == EPERM ? 2 : 3;
                const bool written = std::fputs("this run", f) >= 0;
                return std::fclose(f) == 0 && written ? 0 : 1;
            },
            [&] { ASSERT_EQ(0, chown(log.c_str(), c.owner, c.owner)); });
        EXPECT_EQ(result, c.written ? 0 : 2);
        EXPECT_EQ(tree.read("ZEBdebug.log"), c.written ? "this run" : "an older run's log");
        struct stat st {};
        ASSERT_EQ(0, stat(log.c_str(), &st));
        EXPECT_EQ(st.st_uid, c.written ? 65534u : c.owner);
    }
}

// Bytes that repeat nowhere within a buffer's length: a piece copied to
// the wrong place, twice or not at all shows.
std::string numbered_bytes(size_t size, uint32_t seed)
{
    std::string bytes(size, '\0');
    uint32_t x = seed;
    for (char& c : bytes) {
        x = x * 1664525u + 1013904223u;
        c = static_cast<char>(x >> 24);
    }
    return bytes;
}

// Writes the pieces at their offsets into a new file of the given size,
// the rest left as holes.
void write_sparse(const std::string& path, const std::vector<std::pair<off_t, std::string>>& pieces, off_t size)
{
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    ASSERT_GE(fd, 0) << path;
    for (const auto& [at, bytes] : pieces)
        ASSERT_EQ(pwrite(fd, bytes.data(), bytes.size(), at), static_cast<ssize_t>(bytes.size()));
    ASSERT_EQ(0, ftruncate(fd, size));
    close(fd);
}

// A file far larger than any buffer of the copy, with holes before, between
// and after its data, is copied byte for byte, within the same drive (the
// kernel's copy) and from another drive, whatever kind the kernel copies
// between; a hole takes no room in the copy.
TEST(file_copy, a_copy_is_exact_for_a_file_larger_than_any_buffer_and_keeps_its_holes)
{
    temp_game_tree tree;
    const off_t MIB = 1 << 20;
    const std::vector<std::pair<off_t, std::string>> pieces = {
        {3 * MIB, numbered_bytes(static_cast<size_t>(3 * MIB + 12345), 1)},
        {20 * MIB, numbered_bytes(100000, 2)},
    };
    const off_t size = 32 * MIB;
    std::vector<std::string> sources = {tree.path("data/source.bin")};
    char shm[] = "/dev/shm/kestro-copy-XXXXXX";
    const bool other_drive = mkdtemp(shm) != nullptr;
    if (other_drive)
        sources.push_back(std::string(shm) + "/source.bin");
    for (const std::string& source : sources) {
        SCOPED_TRACE(source);
        write_sparse(source, pieces, size);
        const std::string copy = tree.path("data/copy.bin");
        const int from = open(source.c_str(), O_RDONLY | O_CLOEXEC);
        const int to = open(copy.c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        ASSERT_GE(from, 0);
        ASSERT_GE(to, 0);
        EXPECT_TRUE(file_change_copy_all(from, to));
        close(from);
        close(to);
        std::string expected(static_cast<size_t>(size), '\0');
        for (const auto& [at, bytes] : pieces)
            expected.replace(static_cast<size_t>(at), bytes.size(), bytes);
        const std::string copied = tree.read("data/copy.bin");
        EXPECT_EQ(copied.size(), expected.size());
        EXPECT_TRUE(copied == expected) << "the copy differs from the original";
        struct stat st {};
        ASSERT_EQ(0, stat(copy.c_str(), &st));
        // The data is some 3.2 MiB; the holes (28.8 MiB) are not filled.
        EXPECT_LT(st.st_blocks * 512, 8 * MIB) << "the holes were written out";
        fs::remove(copy);
        fs::remove(source);
    }
    if (other_drive)
        fs::remove_all(shm);
}

// A take-over whose copy cannot be made (the drive is full, or a fault is
// injected) leaves root's file byte for byte where it was, opens nothing
// and says why; the run goes on and saves as usual. The small drive is a
// tmpfs mounted over the data folder; where none can be mounted, only the
// injected fault is met.
TEST_F(change_fixture, a_take_over_that_cannot_be_copied_leaves_the_file_as_it_was)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a file of root's is set up as root";
    const std::string data = tree.path("data");
    const std::string file = tree.path("data/errors.txt");
    const std::string original = numbered_bytes(700 * 1024, 3);
    struct failing_case {
        const char* what;
        bool small_drive;
    };
    for (const failing_case& c : {failing_case{"an injected fault", false}, failing_case{"a full drive", true}}) {
        SCOPED_TRACE(c.what);
        if (c.small_drive && mount("kestro-test", data.c_str(), "tmpfs", 0, "size=1m") != 0) {
            std::printf("no tmpfs could be mounted (%s): the full drive is not met\n", std::strerror(errno));
            continue;
        }
        file_hook_replace_injected_fault = c.small_drive ? file_hook_replace_fault::none : file_hook_replace_fault::write;
        const int result = run_as_ordinary_user(
            tree,
            [] {
                FILE* f = file_change_fopen("..\\DATA\\errors.txt", "ab");
                if (f != nullptr) {
                    std::fclose(f);
                    return 1;
                }
                const file_walk_outcome& o = file_walk_last_outcome();
                if (o.refusal != file_judge_refusal::failed || o.step != file_walk_step::write || o.error != ENOSPC)
                    return 2;
                // The run goes on: its save is made.
                file_hook_replace_injected_fault = file_hook_replace_fault::none;
                return file_change_replace(NAME, "saved", 5) ? 0 : 3;
            },
            [&] {
                tree.write("data/errors.txt", original);
                ASSERT_EQ(0, chown(file.c_str(), 0, 0));
                ASSERT_EQ(0, chmod(file.c_str(), 0644));
            });
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        EXPECT_EQ(result, 0);
        EXPECT_TRUE(tree.read("data/errors.txt") == original) << "root's file was changed";
        struct stat st {};
        ASSERT_EQ(0, stat(file.c_str(), &st));
        EXPECT_EQ(st.st_uid, 0u);
        EXPECT_EQ(tree.read("data/Current.BIN"), "saved");
        EXPECT_TRUE(save_leftovers(data).empty());
        fs::remove(file);
        fs::remove(tree.path("data/Current.BIN"));
        if (c.small_drive) {
            ASSERT_EQ(0, umount(data.c_str()));
        }
    }
}

// Root's program writing the file a player's run takes over: through
// handles root opened before the run dropped root, one appending and one
// writing where it is told.
int roots_appender = -1;
int roots_writer = -1;
int rounds_copied = 0;

// Makes the file root's, 0644, and opens root's handles on it (as root,
// before the run).
void hand_to_root(const std::string& file)
{
    ASSERT_EQ(0, chown(file.c_str(), 0, 0));
    ASSERT_EQ(0, chmod(file.c_str(), 0644));
    roots_appender = open(file.c_str(), O_WRONLY | O_APPEND | O_CLOEXEC);
    roots_writer = open(file.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(roots_appender, 0);
    ASSERT_GE(roots_writer, 0);
}

void close_roots_handles()
{
    close(roots_appender);
    close(roots_writer);
    roots_appender = roots_writer = -1;
}

// The player's append to errors.txt: 0 once written, 50 plus the rounds
// of the copy where the take-over was refused because the file would not
// hold still (and said so), other numbers for anything else.
int append_players_line()
{
    rounds_copied = 0;
    FILE* f = file_change_fopen("..\\DATA\\errors.txt", "ab");
    file_hook_take_over_copied = nullptr;
    if (f == nullptr) {
        const file_walk_outcome& o = file_walk_last_outcome();
        const bool busy = o.refusal == file_judge_refusal::failed && o.step == file_walk_step::write &&
                          o.error == EBUSY && errno == EBUSY;
        return busy ? 50 + rounds_copied : 2;
    }
    const bool written = std::fputs("the player's line\n", f) >= 0;
    return std::fclose(f) == 0 && written ? 0 : 3;
}

// What root's program appends after a round of the copy.
std::string line_after_round(int round) { return "root's line after round " + std::to_string(round) + "\n"; }

// Root's program goes on appending to errors.txt while a player's run
// takes it over: nothing it wrote is lost. What came after a round of the
// copy is copied in the next; a file that is still growing after the
// eighth round is left as it was, the player's line not written and the
// reason given. A file that ends in a hole grows past it.
TEST_F(change_fixture, a_take_over_keeps_what_is_appended_while_it_copies)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a file of root's is set up as root";
    const std::string data = tree.path("data");
    const std::string file = tree.path("data/errors.txt");
    struct grow_case {
        const char* what;
        // Root appends after each of the first rounds of the copy.
        int rounds_grown;
        off_t hole;
        bool taken;
        int result;
    };
    const grow_case cases[] = {
        {"after the first round", 1, 0, true, 0},
        {"after the first round, past a hole at the end", 1, 3 << 20, true, 0},
        {"after seven rounds of the eight", 7, 0, true, 0},
        {"after every round", 1000, 0, false, 50 + 8},
    };
    static int rounds_grown;
    for (const grow_case& c : cases) {
        SCOPED_TRACE(c.what);
        const std::string bytes = numbered_bytes(700 * 1024, 4);
        std::string expected = bytes + std::string(static_cast<size_t>(c.hole), '\0');
        for (int round = 0; round < std::min(c.rounds_grown, 8); ++round)
            expected += line_after_round(round);
        if (c.taken)
            expected += "the player's line\n";
        rounds_grown = c.rounds_grown;
        const int result = run_as_ordinary_user(
            tree,
            [] {
                file_hook_take_over_copied = [](int round) {
                    ++rounds_copied;
                    if (round < rounds_grown) {
                        const std::string line = line_after_round(round);
                        if (write(roots_appender, line.data(), line.size()) != static_cast<ssize_t>(line.size()))
                            std::abort();
                    }
                };
                return append_players_line();
            },
            [&] {
                write_sparse(file, {{0, bytes}}, static_cast<off_t>(bytes.size()) + c.hole);
                hand_to_root(file);
            });
        close_roots_handles();
        EXPECT_EQ(result, c.result);
        const std::string now = tree.read("data/errors.txt");
        EXPECT_EQ(now.size(), expected.size());
        EXPECT_TRUE(now == expected) << "lines were lost or the file was changed";
        struct stat st {};
        ASSERT_EQ(0, stat(file.c_str(), &st));
        EXPECT_EQ(st.st_uid, c.taken ? 65534u : 0u);
        EXPECT_EQ(st.st_mode & 07777, 0644u);
        EXPECT_TRUE(save_leftovers(data).empty());
        fs::remove(file);
    }
}

// Waits until the coarse clock, which file times come from, has moved past
// the file's change time: a change made then shows in it on any kernel.
void await_clock_past_change_of(int fd)
{
    struct stat st {};
    if (fstat(fd, &st) != 0)
        std::abort();
    for (int tries = 0; tries < 1000; ++tries) {
        struct timespec now {};
        clock_gettime(CLOCK_REALTIME_COARSE, &now);
        if (now.tv_sec > st.st_ctim.tv_sec || (now.tv_sec == st.st_ctim.tv_sec && now.tv_nsec > st.st_ctim.tv_nsec))
            return;
        usleep(1000);
    }
    std::abort();
}

// What root's program does to errors.txt while a player's run copies it,
// other than appending: it cuts it back, writes over part of it, or puts
// another file in its place. The copy is then no longer the file at the
// name: the take-over is refused with the reason, the file there left as
// root's program left it, and no temporary behind.
TEST_F(change_fixture, a_take_over_leaves_a_file_changed_otherwise_while_it_copies)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a file of root's is set up as root";
    const std::string data = tree.path("data");
    const std::string file = tree.path("data/errors.txt");
    static std::string other;
    other = tree.path("data/errors.txt.other");
    const std::string bytes = numbered_bytes(700 * 1024, 5);
    std::string rewritten = bytes;
    rewritten.replace(1000, 9, "REWRITTEN");
    struct other_case {
        const char* what;
        void (*change)();
        std::string expected;
        uid_t owner;
    };
    const other_case cases[] = {
        {"cut back", [] { ASSERT_EQ(0, ftruncate(roots_writer, 1000)); }, bytes.substr(0, 1000), 0},
        {"written over within its length",
         [] {
             await_clock_past_change_of(roots_writer);
             ASSERT_EQ(pwrite(roots_writer, "REWRITTEN", 9, 1000), 9);
         },
         rewritten, 0},
        {"replaced by another file",
         [] {
             std::FILE* f = std::fopen(other.c_str(), "wb");
             std::fputs("another program's file\n", f);
             std::fclose(f);
             ASSERT_EQ(0, std::rename(other.c_str(), (fs::path(other).parent_path() / "errors.txt").c_str()));
         },
         "another program's file\n", 65534},
    };
    static void (*change)();
    for (const other_case& c : cases) {
        SCOPED_TRACE(c.what);
        change = c.change;
        const int result = run_as_ordinary_user(
            tree,
            [] {
                file_hook_take_over_copied = [](int round) {
                    ++rounds_copied;
                    if (round == 0)
                        change();
                };
                return append_players_line();
            },
            [&] {
                tree.write("data/errors.txt", bytes);
                hand_to_root(file);
            });
        close_roots_handles();
        EXPECT_EQ(result, 50 + 1);
        const std::string now = tree.read("data/errors.txt");
        EXPECT_EQ(now.size(), c.expected.size());
        EXPECT_TRUE(now == c.expected) << "the file at the name was changed";
        struct stat st {};
        ASSERT_EQ(0, stat(file.c_str(), &st));
        EXPECT_EQ(st.st_uid, c.owner);
        EXPECT_TRUE(save_leftovers(data).empty());
        fs::remove(file);
    }
}

// ---------------------------------------------------------------------------
// The gaps between a judgement and its act

// What stands at the name is swapped between its judging and its open: the
// open gives the file now there only once it is judged in turn, and never
// waits on a FIFO put there.
TEST_F(change_fixture, a_file_swapped_in_before_the_open_is_judged_afresh)
{
    static std::string target;
    static int swaps;
    target = tree.path("data/Current.BIN");
    tree.write("data/other.bin", "swapped in");
    tree.write("data/Current.BIN", "judged");
    swaps = 0;
    file_hook_before_open = [](const std::string&) {
        if (swaps++ == 0)
            std::rename((fs::path(target).parent_path() / "other.bin").c_str(), target.c_str());
    };
    const int fd = file_read_open_game(NAME);
    ASSERT_GE(fd, 0);
    char bytes[16] = {};
    EXPECT_EQ(read(fd, bytes, sizeof bytes - 1), 10);
    close(fd);
    EXPECT_STREQ(bytes, "swapped in");
    EXPECT_EQ(swaps, 2) << "the file swapped in was not judged";

    // A FIFO swapped in is never waited on.
    swaps = 0;
    file_hook_before_open = [](const std::string&) {
        if (swaps++ == 0) {
            fs::remove(target);
            mkfifo(target.c_str(), 0644);
        }
    };
    EXPECT_FALSE(held_by_fifo(target, [] { EXPECT_EQ(file_read_open_game(NAME), -1); }));
    file_hook_before_open = nullptr;
    fs::remove(target);

    // Another user's file swapped in before an open that empties: left
    // whole (the judge sees it), as root too.
    if (geteuid() != 0)
        return;
    tree.write("data/Current.BIN", "judged");
    tree.write("data/other.bin", "another user's");
    ASSERT_EQ(0, chown(tree.path("data/other.bin").c_str(), 1, 1));
    swaps = 0;
    file_hook_before_open = [](const std::string&) {
        if (swaps++ == 0)
            std::rename((fs::path(target).parent_path() / "other.bin").c_str(), target.c_str());
    };
    FILE* f = file_change_fopen(NAME, "wb");
    EXPECT_EQ(f, nullptr);
    if (f)
        std::fclose(f);
    EXPECT_EQ(tree.read("data/Current.BIN"), "another user's");
}

// Another user's file swapped in at the name after everything about the
// judged one was looked at, just before the removal or the keep-aside acts:
// the act looks once more and leaves it, under its name, as root too.
TEST_F(change_fixture, a_file_swapped_in_just_before_a_removal_or_keep_aside_is_left)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file is set up as root";
    static std::string target;
    target = tree.path("data/Current.BIN");
    struct act_case {
        const char* what;
        std::function<bool()> act;
    };
    const act_case acts[] = {
        {"a removal", [] { return file_change_remove(NAME) == 0; }},
        {"a keep-aside", [] { return !file_change_keep_aside(NAME, ".damaged").empty(); }},
    };
    for (const act_case& c : acts) {
        SCOPED_TRACE(c.what);
        tree.write("data/Current.BIN", "judged");
        tree.write("data/other.bin", "another user's");
        ASSERT_EQ(0, chown(tree.path("data/other.bin").c_str(), 1, 1));
        // At every try: each walk finds the judged file again.
        file_hook_before_act = [](const file_walk_place&) {
            const std::string other = (fs::path(target).parent_path() / "other.bin").string();
            if (fs::exists(other)) {
                std::rename(target.c_str(), (fs::path(target).parent_path() / "judged.bin").c_str());
                std::rename(other.c_str(), target.c_str());
            }
        };
        EXPECT_FALSE(c.act());
        file_hook_before_act = nullptr;
        EXPECT_EQ(tree.read("data/Current.BIN"), "another user's");
        EXPECT_EQ(tree.read("data/judged.bin"), "judged");
        std::set<std::string> names;
        for (const auto& entry : fs::directory_iterator(tree.path("data")))
            names.insert(entry.path().filename().string());
        EXPECT_EQ(names, (std::set<std::string>{"Current.BIN", "judged.bin"}));
        fs::remove(tree.path("data/Current.BIN"));
        fs::remove(tree.path("data/judged.bin"));
    }
}

// Where nothing stood at the walk, the open creates the file only if
// nothing stands there still: another user's file made there meanwhile is
// neither opened, emptied nor written, in any mode that creates.
TEST_F(change_fixture, a_file_appearing_before_a_create_is_neither_opened_nor_emptied)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file is set up as root";
    static std::string target;
    target = tree.path("data/Current.BIN");
    for (const char* mode : {"wb", "ab", "w+b"}) {
        SCOPED_TRACE(mode);
        fs::remove(target);
        file_hook_before_open = [](const std::string&) {
            if (fs::exists(target))
                return;
            std::FILE* f = std::fopen(target.c_str(), "wb");
            std::fputs("another user's", f);
            std::fclose(f);
            ASSERT_EQ(0, chown(target.c_str(), 1, 1));
        };
        FILE* f = file_change_fopen(NAME, mode);
        file_hook_before_open = nullptr;
        if (f != nullptr) {
            std::fputs("new", f);
            std::fclose(f);
        }
        EXPECT_EQ(f, nullptr);
        EXPECT_EQ(tree.read("data/Current.BIN"), "another user's");
        struct stat st {};
        ASSERT_EQ(0, stat(target.c_str(), &st));
        EXPECT_EQ(st.st_uid, 1u);
    }
}

// Between the creation of a save's named temporary and its lock, another
// program's clean-up may take it and something else may stand at its name:
// the save never writes into what it did not make, leaves that alone, and
// goes through under another name.
TEST_F(change_fixture, a_temporary_taken_before_its_lock_is_made_again_under_another_name)
{
    static std::string planted;
    static int gaps;
    gaps = 0;
    file_hook_temporary_before_lock = [](const std::string& temporary) {
        if (gaps++ != 0)
            return;
        planted = temporary;
        fs::remove(temporary);
        std::FILE* f = std::fopen(temporary.c_str(), "wb");
        std::fputs("planted", f);
        std::fclose(f);
    };
    tree.write("data/Current.BIN", "old");
    file_hook_without_unnamed_files = true;
    use_temporary_numbers({21, 22});
    ASSERT_TRUE(file_change_replace(NAME, "new", 3));
    EXPECT_EQ(gaps, 2);
    EXPECT_EQ(tree.read("data/Current.BIN"), "new");
    EXPECT_EQ(fs::weakly_canonical(planted), fs::weakly_canonical(tree.path("data/Current.BIN.tmp.21")));
    EXPECT_EQ(tree.read("data/Current.BIN.tmp.21"), "planted");
    EXPECT_FALSE(tree.exists("data/Current.BIN.tmp.22"));
}

// On a drive without files that have no name, a save writes its temporary
// under a name from the start: one that fails at its write or at its rename
// takes that name away again and leaves the file as it was.
TEST_F(change_fixture, a_failed_save_under_a_named_temporary_leaves_no_temporary)
{
    static int named;
    file_hook_temporary_before_lock = [](const std::string&) { ++named; };
    file_hook_without_unnamed_files = true;
    for (file_hook_replace_fault fault : {file_hook_replace_fault::write, file_hook_replace_fault::rename}) {
        const bool at_write = fault == file_hook_replace_fault::write;
        SCOPED_TRACE(at_write ? "failing at the write" : "failing at the rename");
        named = 0;
        tree.write("data/Current.BIN", "old");
        file_hook_replace_injected_fault = fault;
        EXPECT_FALSE(file_change_replace(NAME, "new", 3));
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        EXPECT_EQ(named, 1) << "the temporary was not made under a name";
        EXPECT_EQ(static_cast<int>(file_walk_last_outcome().step),
                  static_cast<int>(at_write ? file_walk_step::write : file_walk_step::rename));
        EXPECT_EQ(tree.read("data/Current.BIN"), "old");
        EXPECT_EQ(save_leftovers(tree.path("data")), std::vector<std::string>{});
    }
}

// Temporary names come from numbers no other program draws alike (not the
// process number, which two programs in two process-number spaces share).
TEST_F(change_fixture, every_save_takes_a_temporary_name_of_its_own)
{
    static std::set<std::string> names;
    names.clear();
    file_hook_before_rename = [](const std::string& temporary) { names.insert(temporary); };
    for (int save = 0; save < 20; ++save)
        ASSERT_TRUE(file_change_replace(NAME, "game", 4));
    file_hook_before_rename = nullptr;
    EXPECT_EQ(names.size(), 20u);
    EXPECT_EQ(names.count(tree.path("data/Current.BIN.tmp." + std::to_string(getpid()))), 0u);
}

// ---------------------------------------------------------------------------
// The clean-up

// Only what the game itself leaves goes: a regular file of the runner's,
// with one name, named as a save names its temporary (beside a link's
// target, in the target's own spelling; in the game's folder, in any case).
TEST_F(change_fixture, the_clean_up_takes_only_what_a_killed_save_left)
{
    fs::create_directory(tree.path("saves"));
    ASSERT_EQ(0, symlink("../saves/game.sav", tree.path("data/Current.BIN").c_str()));
    tree.write("saves/game.sav", "game");
    const char* const left[] = {"data/Current.BIN.tmp.123", "data/CURRENT.BIN.tmp.9", "saves/game.sav.tmp.57",
                                "GALLERY/WIDE9998.BMP.tmp.8"};
    const char* const kept[] = {"saves/GAME.SAV.tmp.55", "saves/Game.Sav.tmp.56", "data/hard.tmp.keep",
                                "data/Current.BIN.tmp.77"};
    for (const char* f : left)
        tree.write(f, "left");
    for (const char* f : kept)
        tree.write(f, "kept");
    // A second name of a file of the player's, under a temporary's name.
    fs::remove(tree.path("data/Current.BIN.tmp.77"));
    ASSERT_EQ(0, link(tree.path("data/hard.tmp.keep").c_str(), tree.path("data/Current.BIN.tmp.77").c_str()));
    // Another user's file under a temporary's name.
    if (geteuid() == 0) {
        tree.write("data/Current.BIN.tmp.5", "another user's");
        ASSERT_EQ(0, chown(tree.path("data/Current.BIN.tmp.5").c_str(), 1, 1));
    }
    for (const char* saved : {NAME, "..\\GALLERY\\WIDE9998.BMP"})
        file_change_remove_abandoned_temporaries(saved);
    for (const char* f : left)
        EXPECT_FALSE(tree.exists(f)) << f;
    for (const char* f : kept)
        EXPECT_EQ(tree.read(f), "kept") << f;
    if (geteuid() == 0) {
        EXPECT_EQ(tree.read("data/Current.BIN.tmp.5"), "another user's");
    }
    EXPECT_EQ(tree.read("saves/game.sav"), "game");
}

// Beside a link's target only where a save would follow the link: a link
// of another user's to their folder is not the runner's to clean.
TEST_F(change_fixture, the_clean_up_stays_out_of_where_a_refused_link_leads)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's link is set up as root";
    fs::create_directory(tree.path("theirs"));
    tree.write("theirs/game.sav", "their game");
    tree.write("theirs/game.sav.tmp.3", "their save in progress");
    ASSERT_EQ(0, symlink("../theirs/game.sav", tree.path("data/Current.BIN").c_str()));
    ASSERT_EQ(0, lchown(tree.path("data/Current.BIN").c_str(), 1, 1));
    file_change_remove_abandoned_temporaries(NAME);
    EXPECT_EQ(tree.read("theirs/game.sav.tmp.3"), "their save in progress");
}

// A keep-aside the judge refuses, or that cannot be made, leaves no name
// behind: in a sticky folder, another user's damaged file gains no
// hard-link name however often it is tried.
TEST_F(change_fixture, a_keep_aside_that_cannot_be_made_leaves_nothing_behind)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "another user's file in a sticky folder is set up as root";
    ASSERT_EQ(0, chmod(tree.path("data").c_str(), 01777));
    tree.write("data/Current.BIN", "damaged");
    ASSERT_EQ(0, chown(tree.path("data/Current.BIN").c_str(), 1, 1));
    for (file_hook_aside_fault fault : {file_hook_aside_fault::none, file_hook_aside_fault::no_exclusive_rename,
         file_hook_aside_fault::no_exclusive_rename_no_links}) {
        file_hook_aside_injected_fault = fault;
        for (int run = 0; run < 3; ++run)
            EXPECT_EQ(file_change_keep_aside(NAME, ".damaged"), "");
    }
    file_hook_aside_injected_fault = file_hook_aside_fault::none;
    size_t names = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tree.path("data")))
        ++names;
    EXPECT_EQ(names, 1u);
    struct stat st {};
    ASSERT_EQ(0, stat(tree.path("data/Current.BIN").c_str(), &st));
    EXPECT_EQ(st.st_nlink, 1u);
    EXPECT_EQ(tree.read("data/Current.BIN"), "damaged");
}

} // namespace
