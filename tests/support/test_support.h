// Shared pieces of the tests: a throwaway game tree and a reset of the
// engine's state between tests.
#pragma once

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A game tree (bin/, data/, GALLERY/, MOVIES/) in a fresh temporary
// directory; the headless program path points into its bin/. The current
// directory is restored and the tree removed when it goes.
struct temp_game_tree {
    temp_game_tree();
    ~temp_game_tree();
    temp_game_tree(const temp_game_tree&) = delete;
    temp_game_tree& operator=(const temp_game_tree&) = delete;

    std::string root;
    std::string path(const std::string& relative) const { return root + "/" + relative; }
    void write(const std::string& relative, const std::string& bytes) const;
    std::string read(const std::string& relative) const;
    bool exists(const std::string& relative) const;
    // Everything in the tree: each path below the root with what stands
    // there (a file's bytes, a link's target, or a mark for a folder or
    // anything else), to show that a run left the tree byte for byte.
    std::map<std::string, std::string> snapshot() const;
    // What differs between two snapshots, one path a line ("changed",
    // "added", "removed"); empty when nothing does.
    static std::string changes(const std::map<std::string, std::string>& before,
                               const std::map<std::string, std::string>& after);

  private:
    std::string saved_directory;
};

// The names in a folder that a save has only while it writes (its
// temporary files, "<name>.tmp..."): none may stay behind a save, whether
// it succeeded or failed.
std::vector<std::string> save_leftovers(const std::string& folder);

// How many times part stands in text (overlaps counted).
size_t count_of(const std::string& text, const std::string& part);

// Where tests may leave pictures for a person to look at.
std::string test_output_path(const std::string& name);

// Runs step while something may wait on the FIFO at path: a plain open of a
// FIFO waits for its other end, a reader for a writer and a writer for a
// reader. Should the step still be running after a second, the other end is
// given to it (a writer with one byte while a reader waits; a reader that
// drains whatever is written while a writer waits), so the test ends either
// way. Gives whether the step waited on the FIFO. A step that cannot be
// freed ends the test program after a further 10 seconds.
bool held_by_fifo(const std::string& path, const std::function<void()>& step);

// A FIFO or a folder under path, where the game expects a file of its own:
// made, checked to be still there as it was, and removed again.
bool make_fifo_or_folder(const std::string& path, bool fifo);
bool fifo_or_folder_kept(const std::string& path, bool fifo);
bool remove_fifo_or_folder(const std::string& path, bool fifo);

// The host path a game's name stands for from the current folder, each
// component matched as the game matches names: for tests that look at a
// file the game opens by its name.
std::string test_host_path(const char* dos_path);
// The same as seen from a host directory other than the current one, and
// prefixed with it. A string, not a file: what it names may change before
// it is used, which is why the game itself walks to every file instead.
std::string test_host_path_from(const std::string& directory, const char* dos_path);

// Saves name their temporaries with these numbers, in turn, then at random
// again: a test knows the names, or takes them beforehand.
void use_temporary_numbers(std::vector<uint64_t> numbers);

// Runs step in a child process as an ordinary user: root reads every file
// whatever its mode, so as root the tree is handed to the user nobody and
// the child drops root before the step; otherwise the child is an ordinary
// user already. Gives the step's result (0..123), 124 when the step
// threw, 125 when the child could not become an ordinary user, -1 when it
// did not end within a minute (it is then killed) or ended by a signal.
// handed_over, when given, runs before the child starts (as root, once the
// tree is the user's): files of other owners set up for the step. groups:
// further groups the user is in, besides their own (as root only).
int run_as_ordinary_user(const temp_game_tree& tree, const std::function<int()>& step,
                         const std::function<void()>& handed_over = {}, const std::vector<gid_t>& groups = {});

// Runs step as above with data/x.txt ("command", readable) and
// data/locked.txt (mode 000) in a data folder that allows no removal (mode
// 555); the folder takes removals again afterwards.
int run_in_unwritable_data_folder(const temp_game_tree& tree, const std::function<int()>& step);
