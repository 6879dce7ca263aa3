// The project's own animal models, made into the game tree the way the
// pack tool makes them, for the tests that land on felisian planets.
#pragma once

#include <string>
#include <utility>

#include "support/test_support.h"
#include "tools/project_assets.h"

struct animal_data_bytes {
    std::string pack, critter1;
};

inline const animal_data_bytes& project_animal_data()
{
    static const animal_data_bytes bytes = [] {
        pack_problems problems;
        const pack_sources s = project_sources(problems);
        const std::vector<uint8_t> pack = support_pack_bytes(s);
        const std::vector<uint8_t> critter1 = model_file_bytes(s.critter1);
        return animal_data_bytes{std::string(pack.begin(), pack.end()),
                                 std::string(critter1.begin(), critter1.end())};
    }();
    return bytes;
}

// supports.qxt and critter1.qxc into the tree's data directory.
inline void install_animal_data(const temp_game_tree& tree)
{
    tree.write("data/supports.qxt", project_animal_data().pack);
    tree.write("data/critter1.qxc", project_animal_data().critter1);
}
