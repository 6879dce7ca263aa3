// The walk to a file, one folder at a time, and what every change does with
// it: links among the folders (the data folder, the gallery, a folder
// inside a link's target) judged by the same rule as the link at the
// file's name, for every change and for reading; and a folder link
// exchanged while changes are made, which changes nothing outside what was
// judged, for root's run and between two players.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <map>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "platform/file_changes.h"
#include "platform/file_names.h"
#include "platform/file_reads.h"
#include "platform/file_test_hooks.h"
#include "support/test_support.h"

namespace {

namespace fs = std::filesystem;

constexpr uid_t ROOT = 0;
constexpr uid_t PLAYER = 1000;
constexpr uid_t OTHER = 2000;
// Real accounts for files laid out for real: nobody is the ordinary user
// tests run as; daemon (1) is another user.
constexpr uid_t NOBODY = 65534;
constexpr uid_t DAEMON = 1;

using why = file_judge_refusal;

// Whose links the walk follows inside a link's target, and what a chain of
// links may end at as a folder: worked out from the rule that a link leads
// only to its own owner's (root's anywhere).
TEST(file_judge, a_link_on_the_way_leads_only_to_its_owners_folder_or_link)
{
    struct link_case {
        const char* what;
        std::vector<uid_t> inside;
        uid_t link;
        why expected;
    };
    const link_case links[] = {
        {"a link on the tree's own path", {}, OTHER, why::none},
        {"the player's link inside their link's target", {PLAYER}, PLAYER, why::none},
        {"another user's link inside the player's link's target", {PLAYER}, OTHER, why::folder_link_to_another},
        {"root's link inside the player's link's target", {PLAYER}, ROOT, why::folder_link_to_another},
        {"any link inside root's link's target", {ROOT}, OTHER, why::none},
        {"inside root's link, then the player's", {ROOT, PLAYER}, OTHER, why::folder_link_to_another},
    };
    for (const link_case& c : links) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_cast<int>(file_judge_link(c.inside, c.link)), static_cast<int>(c.expected));
    }
    struct folder_case {
        const char* what;
        std::vector<uid_t> links;
        uid_t folder;
        why expected;
    };
    const folder_case folders[] = {
        {"no link", {}, OTHER, why::none},
        {"the player's link to their folder", {PLAYER}, PLAYER, why::none},
        {"the player's link to root's folder", {PLAYER}, ROOT, why::folder_link_to_another},
        {"the player's link to another user's folder", {PLAYER}, OTHER, why::folder_link_to_another},
        {"root's link to another user's folder", {ROOT}, OTHER, why::none},
        {"root's link to the player's link to their folder", {ROOT, PLAYER}, PLAYER, why::none},
        {"root's link to the player's link to root's folder", {ROOT, PLAYER}, ROOT, why::folder_link_to_another},
        {"the player's link to another user's link to theirs", {PLAYER, OTHER}, OTHER, why::folder_link_to_another},
    };
    for (const folder_case& c : folders) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(static_cast<int>(file_judge_folder(c.links, c.folder)), static_cast<int>(c.expected));
    }
}

// Everything below a folder: each path with its kind, mode, owner and
// bytes or target, to show that a run left it as it was.
std::map<std::string, std::string> state_of(const std::string& folder)
{
    std::map<std::string, std::string> state;
    std::error_code ec;
    for (auto it = fs::recursive_directory_iterator(folder, ec); it != fs::recursive_directory_iterator();
         it.increment(ec)) {
        struct stat st {};
        const std::string path = it->path().string();
        if (lstat(path.c_str(), &st) != 0)
            continue;
        std::string what = std::to_string(st.st_mode) + " " + std::to_string(st.st_uid) + ":" +
                           std::to_string(st.st_gid) + " ";
        if (S_ISLNK(st.st_mode)) {
            what += "-> " + fs::read_symlink(path, ec).string();
        } else if (S_ISREG(st.st_mode)) {
            FILE* f = std::fopen(path.c_str(), "rb");
            char bytes[256] = {};
            const size_t n = f ? std::fread(bytes, 1, sizeof bytes, f) : 0;
            if (f)
                std::fclose(f);
            what += std::string(bytes, n);
        }
        state[path.substr(folder.size())] = what;
    }
    return state;
}

std::string differences(const std::map<std::string, std::string>& before,
                        const std::map<std::string, std::string>& after)
{
    std::string said;
    for (const auto& [path, what] : before) {
        const auto now = after.find(path);
        if (now == after.end())
            said += "removed " + path + "\n";
        else if (now->second != what)
            said += "changed " + path + ": " + what + " -> " + now->second + "\n";
    }
    for (const auto& [path, what] : after)
        if (before.count(path) == 0)
            said += "added " + path + "\n";
    return said;
}

struct places_fixture : ::testing::Test {
    temp_game_tree tree;
    void SetUp() override { ASSERT_EQ(0, chdir(tree.path("bin").c_str())); }
    void TearDown() override
    {
        file_hook_without_unnamed_files = false;
        file_hook_replace_injected_fault = file_hook_replace_fault::none;
        file_hook_aside_injected_fault = file_hook_aside_fault::none;
        file_hook_aside_last_step_fails = false;
        file_hook_after_walk = nullptr;
    }
};

const char* const GAME = "..\\DATA\\Current.BIN";

// The changes and the read, each giving whether it was made, on a game name.
struct operation {
    const char* what;
    std::function<bool(const char* name)> run;
    // The file at the name: new bytes ("new"), gone, or as it was.
    enum { writes, removes, reads, creates } effect;
};

bool write_through(const char* name, const char* mode)
{
    FILE* f = file_change_fopen(name, mode);
    if (f == nullptr)
        return false;
    const bool written = std::fputs("new", f) >= 0;
    return std::fclose(f) == 0 && written;
}

const std::vector<operation>& operations()
{
    static const std::vector<operation> all = {
        {"a save", [](const char* name) { return file_change_replace(name, "new", 3); }, operation::writes},
        {"an emptying open", [](const char* name) { return write_through(name, "wb"); }, operation::writes},
        {"an append", [](const char* name) { return write_through(name, "ab"); }, operation::writes},
        {"a removal", [](const char* name) { return file_change_remove(name) == 0; }, operation::removes},
        {"a keep-aside", [](const char* name) { return !file_change_keep_aside(name, ".damaged").empty(); },
         operation::removes},
        {"a read",
         [](const char* name) {
             const int fd = file_read_open_game(name);
             if (fd < 0)
                 return false;
             close(fd);
             return true;
         },
         operation::reads},
        {"a new picture",
         [](const char* name) {
             const std::string fresh = std::string(name) + ".new";
             const int fd = file_change_create_new_handle(fresh.c_str());
             if (fd < 0)
                 return false;
             close(fd);
             return true;
         },
         operation::creates},
    };
    return all;
}

// Where a folder link stands on the way to the file, laid out in the tree:
// the link (owned by link_owner) leads to a folder "there" (owned by
// folder_owner) that holds the runner's file game.bin with "old" in it.
struct position {
    const char* what;
    // The game name walked, and the file it ends at, relative to the tree.
    const char* name;
    const char* file;
    std::function<void(const temp_game_tree&, uid_t link_owner)> lay_link;
    // Whether a link at the file's own name leads there too (of the same
    // owner): it then leads only to its owner's file as well, and a new
    // name made beside the game's name does not go through it.
    bool link_at_name;
};

void link_as(const std::string& target, const std::string& at, uid_t owner)
{
    ASSERT_EQ(0, symlink(target.c_str(), at.c_str())) << at;
    ASSERT_EQ(0, lchown(at.c_str(), owner, owner)) << at;
}

const std::vector<position>& positions()
{
    static const std::vector<position> all = {
        {"the data folder", "..\\DATA\\game.bin", "there/game.bin",
         [](const temp_game_tree& tree, uid_t owner) {
             fs::remove_all(tree.path("data"));
             link_as("there", tree.path("data"), owner);
         },
         false},
        {"the gallery", "..\\GALLERY\\game.bin", "there/game.bin",
         [](const temp_game_tree& tree, uid_t owner) {
             fs::remove_all(tree.path("GALLERY"));
             link_as("there", tree.path("GALLERY"), owner);
         },
         false},
        // The link at the name is the link owner's, to their folder "mine",
        // inside which the folder link d leads on.
        {"a folder inside a link's target", GAME, "there/game.bin",
         [](const temp_game_tree& tree, uid_t owner) {
             fs::create_directory(tree.path("mine"));
             ASSERT_EQ(0, chown(tree.path("mine").c_str(), owner, owner));
             link_as("../mine/d/game.bin", tree.path("data/Current.BIN"), owner);
             link_as("../there", tree.path("mine/d"), owner);
         },
         true},
    };
    return all;
}

// Lays the case out afresh; as root, before the runner's part starts.
void lay_out(const temp_game_tree& tree, const position& p, uid_t runner, uid_t link_owner, uid_t folder_owner)
{
    for (const char* old : {"there", "mine", "data", "GALLERY"})
        fs::remove_all(tree.path(old));
    for (const char* folder : {"data", "GALLERY", "there"}) {
        fs::create_directory(tree.path(folder));
        ASSERT_EQ(0, chown(tree.path(folder).c_str(), runner, runner));
    }
    ASSERT_EQ(0, chown(tree.path("there").c_str(), folder_owner, folder_owner));
    tree.write("there/game.bin", "old");
    ASSERT_EQ(0, chown(tree.path("there/game.bin").c_str(), runner, runner));
    p.lay_link(tree, link_owner);
}

struct owners {
    uid_t link, folder;
};

// Whether the change may be made, worked out from the rule, not from the
// judge: the folder link passes to its owner's folder, or it is root's; a
// link at the name of the same owner leads only to its owner's file (the
// runner's file here, which is root's where root runs).
bool passes(owners o) { return o.link == 0 || o.link == o.folder; }

bool allowed(const position& p, owners o, uid_t runner)
{
    return passes(o) && (!p.link_at_name || o.link == 0 || o.link == runner || runner == 0);
}

// Checks one operation's outcome against the case.
void expect_outcome(const temp_game_tree& tree, const position& p, const operation& op, bool allowed, bool made,
                    const std::map<std::string, std::string>& before)
{
    EXPECT_EQ(made, allowed);
    const std::string file = p.file;
    if (!allowed) {
        EXPECT_EQ(differences(before, state_of(tree.root)), "") << "a refused walk changed the tree";
        return;
    }
    switch (op.effect) {
    case operation::writes: EXPECT_EQ(tree.read(file), op.what == std::string("an append") ? "oldnew" : "new"); break;
    case operation::removes: EXPECT_FALSE(tree.exists(file)); break;
    case operation::reads: EXPECT_EQ(tree.read(file), "old"); break;
    case operation::creates: EXPECT_TRUE(tree.exists(file + ".new")); break;
    }
}

TEST_F(places_fixture, as_root_a_folder_link_is_followed_only_to_its_owners_folder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "links and folders of other owners are set up as root";
    const owners cases[] = {{ROOT, DAEMON}, {DAEMON, DAEMON}, {DAEMON, ROOT}, {DAEMON, NOBODY}};
    for (const position& p : positions()) {
        for (const owners& o : cases) {
            for (const operation& op : operations()) {
                if (p.link_at_name && op.effect == operation::creates)
                    continue;
                SCOPED_TRACE(std::string(p.what) + ", link of " + std::to_string(o.link) + " to a folder of " +
                             std::to_string(o.folder) + ", " + op.what);
                lay_out(tree, p, ROOT, o.link, o.folder);
                const auto before = state_of(tree.root);
                const bool made = op.run(p.name);
                const int error = errno;
                expect_outcome(tree, p, op, allowed(p, o, ROOT), made, before);
                if (!allowed(p, o, ROOT)) {
                    EXPECT_EQ(error, EPERM);
                }
            }
        }
    }
}

TEST_F(places_fixture, as_a_player_a_folder_link_is_followed_only_to_its_owners_folder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "links and folders of other owners are set up as root";
    const owners cases[] = {{NOBODY, NOBODY}, {ROOT, DAEMON}, {ROOT, NOBODY}, {NOBODY, ROOT},
                            {NOBODY, DAEMON}, {DAEMON, DAEMON}, {DAEMON, NOBODY}};
    for (const position& p : positions()) {
        for (const owners& o : cases) {
            // The player reaches the folder of another user only where it
            // lets them in and holds their file.
            for (size_t k = 0; k < operations().size(); ++k) {
                const operation& op = operations()[k];
                if (p.link_at_name && op.effect == operation::creates)
                    continue;
                SCOPED_TRACE(std::string(p.what) + ", link of " + std::to_string(o.link) + " to a folder of " +
                             std::to_string(o.folder) + ", " + op.what);
                std::map<std::string, std::string> before;
                const int made = run_as_ordinary_user(
                    tree, [&] { return op.run(p.name) ? 1 : errno == EPERM ? 2 : 0; },
                    [&] {
                        lay_out(tree, p, NOBODY, o.link, o.folder);
                        ASSERT_EQ(0, chmod(tree.path("there").c_str(), 0777));
                        before = state_of(tree.root);
                    });
                ASSERT_TRUE(made >= 0 && made <= 2) << made;
                expect_outcome(tree, p, op, allowed(p, o, NOBODY), made == 1, before);
                if (!allowed(p, o, NOBODY)) {
                    EXPECT_EQ(made, 2) << "refused for another reason than the link";
                }
            }
        }
    }
}

// A link that leads nowhere yet is followed only into a folder of its
// owner's: a player's link into a folder anyone may write (a shared sticky
// folder of root's) makes no file of root's there under the player's name.
TEST_F(places_fixture, a_link_leading_nowhere_makes_a_file_only_in_its_owners_folder)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a shared folder of root's and a link of the player's are set up as root";
    fs::create_directory(tree.path("shared"));
    ASSERT_EQ(0, chmod(tree.path("shared").c_str(), 01777));
    link_as("../shared/planted", tree.path("data/Current.BIN"), NOBODY);
    for (const operation& op : operations()) {
        if (op.effect != operation::writes)
            continue;
        SCOPED_TRACE(op.what);
        EXPECT_FALSE(op.run(GAME));
        EXPECT_EQ(static_cast<int>(file_walk_last_outcome().refusal), static_cast<int>(why::link_into_folder));
        EXPECT_TRUE(fs::is_empty(tree.path("shared")));
    }
    // The folder the player's: the file is made where the link leads.
    ASSERT_EQ(0, chown(tree.path("shared").c_str(), NOBODY, NOBODY));
    EXPECT_TRUE(file_change_replace(GAME, "new", 3));
    EXPECT_EQ(tree.read("shared/planted"), "new");
}

// Reading follows the rule too: root's run reads nothing of root's through
// a player's link (it would put its bytes in a log anyone reads), and reads
// through its own link.
TEST_F(places_fixture, a_read_follows_a_link_only_to_its_owners_file)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a file of root's behind a player's link is set up as root";
    fs::create_directory(tree.path("private"));
    ASSERT_EQ(0, chmod(tree.path("private").c_str(), 0700));
    tree.write("private/secret", "root's");
    ASSERT_EQ(0, chmod(tree.path("private/secret").c_str(), 0600));
    link_as("../private/secret", tree.path("data/Surface.BIN"), NOBODY);
    errno = 0;
    EXPECT_EQ(file_read_open_game("..\\DATA\\Surface.BIN"), -1);
    EXPECT_EQ(errno, EPERM);
    EXPECT_EQ(file_read_refusal("../data/Surface.BIN"), EPERM);
    ASSERT_EQ(0, lchown(tree.path("data/Surface.BIN").c_str(), ROOT, ROOT));
    const int fd = file_read_open_game("..\\DATA\\Surface.BIN");
    EXPECT_GE(fd, 0);
    if (fd >= 0)
        close(fd);
}

// ---------------------------------------------------------------------------
// A folder link exchanged while changes are made

// Lays out the trap of another user (owner): their link at the game's name
// leads through their folder link mine/d, which a loop exchanges with their
// link mine/e to a private folder of the runner's. Whatever the runner's
// changes do, nothing in the private folder may change.
struct exchange_trap {
    std::string mine, secret;
};

exchange_trap lay_trap(const temp_game_tree& tree, uid_t owner, uid_t runner)
{
    exchange_trap t{tree.path("mine"), tree.path("secret")};
    fs::create_directories(tree.path("mine/real"));
    fs::create_directory(t.secret);
    for (const char* name : {"Current.BIN", "COMM.BIN", "debug.log", "Current.BIN.damaged"}) {
        tree.write(std::string("secret/") + name, "private");
        chmod(tree.path(std::string("secret/") + name).c_str(), 0600);
        chown(tree.path(std::string("secret/") + name).c_str(), runner, runner);
    }
    chmod(t.secret.c_str(), 0700);
    chown(t.secret.c_str(), runner, runner);
    for (const char* folder : {"mine", "mine/real"})
        chown(tree.path(folder).c_str(), owner, owner);
    link_as("real", tree.path("mine/d"), owner);
    link_as("../secret", tree.path("mine/e"), owner);
    for (const char* name : {"Current.BIN", "COMM.BIN", "debug.log"})
        link_as(std::string("../mine/d/") + name, tree.path(std::string("data/") + name), owner);
    return t;
}

// Exchanges mine/d and mine/e until stopped, in a process of its own: a
// thread would still run when the runner's process is forked from this one,
// and could hold a lock the forked child then waits on for good.
struct exchanger {
    pid_t pid = -1;
    // Counted by the loop's process, in memory both share.
    std::atomic<long>* exchanges = nullptr;
    explicit exchanger(const std::string& mine)
    {
        void* shared = mmap(nullptr, sizeof(std::atomic<long>), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS,
                            -1, 0);
        if (shared == MAP_FAILED)
            return;
        exchanges = new (shared) std::atomic<long>(0);
        const int folder = open(mine.c_str(), O_PATH | O_DIRECTORY | O_CLOEXEC);
        std::fflush(nullptr);
        pid = fork();
        if (pid == 0) {
            for (;;)
                if (renameat2(folder, "d", folder, "e", RENAME_EXCHANGE) == 0)
                    ++*exchanges;
        }
        close(folder);
    }
    long count() const { return exchanges != nullptr ? exchanges->load() : 0; }
    ~exchanger()
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (exchanges != nullptr)
            munmap(exchanges, sizeof(std::atomic<long>));
    }
};

// Saves, removals, keep-asides and writes in place, over and over for a
// few seconds while the folder link is exchanged.
int changes_under_exchange(std::chrono::seconds how_long)
{
    const auto end = std::chrono::steady_clock::now() + how_long;
    long rounds = 0;
    while (std::chrono::steady_clock::now() < end) {
        file_change_replace(GAME, "saved", 5);
        file_change_remove("..\\DATA\\COMM.BIN");
        file_change_keep_aside(GAME, ".damaged");
        write_through("..\\DATA\\debug.log", "ab");
        write_through("..\\DATA\\debug.log", "wb");
        const int fd = file_read_open_game(GAME);
        if (fd >= 0)
            close(fd);
        ++rounds;
    }
    return rounds > 10 ? 0 : 3;
}

TEST_F(places_fixture, a_folder_link_exchanged_under_roots_run_changes_nothing_of_roots)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a private folder of root's and another user's links are set up as root";
    // A shared tree of root's, its data folder open to a group the other
    // user is in.
    ASSERT_EQ(0, chmod(tree.path("data").c_str(), 02775));
    const exchange_trap t = lay_trap(tree, DAEMON, ROOT);
    const auto before = state_of(t.secret);
    long exchanges = 0;
    {
        exchanger loop(t.mine);
        EXPECT_EQ(changes_under_exchange(std::chrono::seconds(3)), 0) << "too few rounds to tell";
        exchanges = loop.count();
    }
    EXPECT_GT(exchanges, 10);
    EXPECT_EQ(differences(before, state_of(t.secret)), "");
    EXPECT_TRUE(save_leftovers(tree.path("mine/real")).empty());
}

TEST_F(places_fixture, a_folder_link_exchanged_between_two_players_changes_nothing_of_the_runners)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "two players' folders are set up as root";
    std::map<std::string, std::string> before;
    std::string secret;
    // The other player's loop runs here, beside the runner's process.
    std::unique_ptr<exchanger> loop;
    const int result = run_as_ordinary_user(
        tree, [&] { return changes_under_exchange(std::chrono::seconds(3)); },
        [&] {
            const exchange_trap t = lay_trap(tree, DAEMON, NOBODY);
            secret = t.secret;
            // The tree is shared: the other player may put links in its
            // data folder.
            ASSERT_EQ(0, chmod(tree.path("data").c_str(), 0777));
            before = state_of(secret);
            loop = std::make_unique<exchanger>(t.mine);
        });
    const long exchanges = loop ? loop->count() : 0;
    loop.reset();
    EXPECT_EQ(result, 0);
    EXPECT_GT(exchanges, 10);
    EXPECT_EQ(differences(before, state_of(secret)), "");
    EXPECT_TRUE(save_leftovers(tree.path("mine/real")).empty());
}

// ---------------------------------------------------------------------------
// What the walk found is what changes

// What stands on the path is changed just after the walk: the data folder
// renamed away and another put in its place. The change lands in the folder
// walked to, not in the one now at the path.
TEST_F(places_fixture, a_folder_swapped_in_after_the_walk_receives_nothing)
{
    static std::string root;
    root = tree.root;
    tree.write("data/Current.BIN", "old");
    for (const operation& op : operations()) {
        SCOPED_TRACE(op.what);
        fs::remove_all(tree.path("walked"));
        fs::remove_all(tree.path("swapped"));
        fs::create_directory(tree.path("swapped"));
        tree.write("swapped/Current.BIN", "swapped in");
        tree.write("data/Current.BIN", "old");
        file_hook_after_walk = [](const file_walk_place&) {
            file_hook_after_walk = nullptr;
            fs::rename(root + "/data", root + "/walked");
            fs::rename(root + "/swapped", root + "/data");
        };
        const bool made = op.run(GAME);
        file_hook_after_walk = nullptr;
        EXPECT_TRUE(made);
        EXPECT_EQ(tree.read("data/Current.BIN"), "swapped in");
        size_t names = 0;
        for ([[maybe_unused]] const auto& e : fs::directory_iterator(tree.path("data")))
            ++names;
        EXPECT_EQ(names, 1u) << "a name was made in the folder swapped in";
        switch (op.effect) {
        case operation::writes:
            EXPECT_EQ(tree.read("walked/Current.BIN"), op.what == std::string("an append") ? "oldnew" : "new");
            break;
        case operation::removes: EXPECT_FALSE(tree.exists("walked/Current.BIN")); break;
        case operation::reads: break;
        case operation::creates: EXPECT_TRUE(tree.exists("walked/Current.BIN.new")); break;
        }
        fs::rename(tree.path("data"), tree.path("swapped"));
        fs::rename(tree.path("walked"), tree.path("data"));
    }
}

// A file of root's in the player's folder that the game appends to or
// updates (an older run by root made the module's error file) is taken over
// with what it holds: the player's line is added after root's, in a file
// that is now the player's.
TEST_F(places_fixture, a_file_of_roots_written_in_place_is_taken_over_with_its_content)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "a file of root's is set up as root";
    struct taken_case {
        const char* mode;
        const char* after;
    };
    for (const taken_case& c : {taken_case{"ab", "root's line\nplayer's"}, taken_case{"r+b", "player'sine\n"}}) {
        SCOPED_TRACE(c.mode);
        const std::string file = tree.path("data/errors.txt");
        const int result = run_as_ordinary_user(
            tree,
            [&] {
                FILE* f = file_change_fopen("..\\DATA\\errors.txt", c.mode);
                if (f == nullptr)
                    return 1;
                const bool written = std::fputs("player's", f) >= 0;
                return std::fclose(f) == 0 && written ? 0 : 2;
            },
            [&] {
                tree.write("data/errors.txt", "root's line\n");
                ASSERT_EQ(0, chown(file.c_str(), 0, 0));
                ASSERT_EQ(0, chmod(file.c_str(), 0644));
            });
        EXPECT_EQ(result, 0);
        EXPECT_EQ(tree.read("data/errors.txt"), c.after);
        struct stat st {};
        ASSERT_EQ(0, stat(file.c_str(), &st));
        EXPECT_EQ(st.st_uid, NOBODY);
        EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
    }
}

// ---------------------------------------------------------------------------
// Steps that fail

// A keep-aside by link or by a claimed name whose last step fails (the old
// name cannot go) takes back the name it made: one name, the file whole.
TEST_F(places_fixture, a_keep_aside_whose_last_step_fails_is_undone)
{
    for (file_hook_aside_fault fault : {file_hook_aside_fault::no_exclusive_rename, file_hook_aside_fault::no_exclusive_rename_no_links}) {
        SCOPED_TRACE(static_cast<int>(fault));
        tree.write("data/Current.BIN", "damaged");
        file_hook_aside_injected_fault = fault;
        file_hook_aside_last_step_fails = true;
        EXPECT_EQ(file_change_keep_aside(GAME, ".damaged"), "");
        file_hook_aside_last_step_fails = false;
        size_t names = 0;
        for ([[maybe_unused]] const auto& entry : fs::directory_iterator(tree.path("data")))
            ++names;
        EXPECT_EQ(names, 1u) << "the name made for the move stayed";
        EXPECT_EQ(tree.read("data/Current.BIN"), "damaged");
        // Without the fault the same move goes through.
        EXPECT_EQ(file_change_keep_aside(GAME, ".damaged"), "..\\DATA\\Current.BIN.damaged");
        EXPECT_EQ(tree.read("data/Current.BIN.damaged"), "damaged");
        fs::remove(tree.path("data/Current.BIN.damaged"));
    }
}

// A save whose change of permissions fails leaves the file no more open
// than the one it replaces, whether it writes a file without a name first
// or one with a name.
TEST_F(places_fixture, a_save_whose_permissions_cannot_be_set_is_never_more_open_either_way)
{
    const std::string file = tree.path("data/Current.BIN");
    for (bool without_unnamed : {false, true}) {
        for (mode_t before : {mode_t{0640}, mode_t{0600}}) {
            SCOPED_TRACE(std::to_string(without_unnamed) + " " + std::to_string(before));
            tree.write("data/Current.BIN", "old");
            ASSERT_EQ(0, chmod(file.c_str(), before));
            file_hook_without_unnamed_files = without_unnamed;
            file_hook_replace_injected_fault = file_hook_replace_fault::mode;
            ASSERT_TRUE(file_change_replace(GAME, "new", 3));
            file_hook_replace_injected_fault = file_hook_replace_fault::none;
            struct stat st {};
            ASSERT_EQ(0, stat(file.c_str(), &st));
            EXPECT_EQ(st.st_mode & 0777, 0600u) << std::oct << (st.st_mode & 0777);
            EXPECT_EQ(tree.read("data/Current.BIN"), "new");
        }
    }
}

// ---------------------------------------------------------------------------
// Names as the game prints them

TEST(file_name_printable_game, control_bytes_and_broken_characters_are_shown_escaped)
{
    struct shown_case {
        std::string name, shown;
    };
    const shown_case cases[] = {
        {"..\\DATA\\Current.BIN", "..\\DATA\\Current.BIN"},
        {"a\nb", "a\\nb"},
        {"a\rb\tc", "a\\rb\\tc"},
        {std::string("x\x1b[2Jy"), "x\\x1b[2Jy"},
        {std::string("nul\x01\x7f"), "nul\\x01\\x7f"},
        {"* * * * * root cmd\n", "* * * * * root cmd\\n"},
        // Characters of UTF-8 stay; a lone or broken byte does not, nor a
        // control character of the second range (U+009B, the terminal's
        // one-byte escape).
        {"Gr\xc3\xbc\xc3\x9f" "e", "Gr\xc3\xbc\xc3\x9f" "e"},
        {"\xe2\x82\xac", "\xe2\x82\xac"},
        {"\xc2\x9b" "31m", "\\xc2\\x9b31m"},
        {"\x9b" "31m", "\\x9b31m"},
        {"\xc3", "\\xc3"},
        {"\xe2\x82", "\\xe2\\x82"},
        {"\xc0\xaf", "\\xc0\\xaf"},
    };
    for (const shown_case& c : cases)
        EXPECT_EQ(file_name_printable_game(c.name), c.shown);
}

// A name from the system shows its backslashes doubled, so that every
// name prints differently: a backslash and an n is not a line break, and a
// backslash and x41 is not the escaped byte 0x41. The game's own names keep
// their separators as the game spells them.
TEST(file_name_printable_host, a_backslash_is_escaped_so_that_no_two_names_print_alike)
{
    struct shown_case {
        std::string name, host, game;
    };
    const shown_case cases[] = {
        {"a\\nb", "a\\\\nb", "a\\nb"},
        {"a\nb", "a\\nb", "a\\nb"},
        {"\\x41", "\\\\x41", "\\x41"},
        {"\x41", "A", "A"},
        {"..\\DATA\\Current.BIN", "..\\\\DATA\\\\Current.BIN", "..\\DATA\\Current.BIN"},
        {"/home/pilot/kestro/data", "/home/pilot/kestro/data", "/home/pilot/kestro/data"},
        {"tab\there", "tab\\there", "tab\\there"},
        {"\\\\", "\\\\\\\\", "\\\\"},
        {"Gr\xc3\xbc\x1b", "Gr\xc3\xbc\\x1b", "Gr\xc3\xbc\\x1b"},
    };
    for (const shown_case& c : cases) {
        SCOPED_TRACE(c.host);
        EXPECT_EQ(file_name_printable_host(c.name), c.host);
        EXPECT_EQ(file_name_printable_game(c.name), c.game);
    }
    // The two names that print alike as the game's own print apart as the
    // system's.
    EXPECT_EQ(file_name_printable_game("a\\nb"), file_name_printable_game("a\nb"));
    EXPECT_NE(file_name_printable_host("a\\nb"), file_name_printable_host("a\nb"));
}

} // namespace
