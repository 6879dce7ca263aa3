// Shared pieces of the tests: a throwaway game tree and a reset of the
// engine's state between tests.
#pragma once

#include <string>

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

  private:
    std::string saved_directory;
};

// Where tests may leave pictures for a person to look at.
std::string test_output_path(const std::string& name);
