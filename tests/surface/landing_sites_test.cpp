// Landings on real worlds of the galaxy, each put in place as the game does
// it, against a table worked out by a second reading of the surface rules
// made apart from this code: the area's values, and SHA-256 digests of the
// heightmap, the ground texture and the object map as the generator leaves
// them. The table lives in data/landing-sites.txt and says in its header how
// each case is set up; this test follows that recipe step by step.
#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstdio>
#include <ctime>
#include <fstream>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/build_variant.h"
#include "engine/saved_state.h"
#include "flight/cockpit_readings.h"
#include "galaxy/biomes.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_physics.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/headless.h"
#include "surface/area_maps.h"
#include "surface/structures.h"
#include "surface/surface_mode.h"
#include "surface/surface_mode_fixture.h"

namespace {

const char* const TABLE = KESTRO_SOURCE_DIR "/tests/surface/data/landing-sites.txt";

// The info line's values, by name (the terrain's name after its code is
// passed over). The
// structure level is not read off the game: the maps show it.
const char* const INFO_KEYS[] = {"type",    "terrain",          "LTL",         "T",         "override",
                                 "life",    "settled",          "planet_seed_base", "planet_seed",
                                 "area_seed", "light",          "trees",       "detail"};

struct landing_case {
    int line = 0;        // of the case line in the table
    std::string comment; // the comment above it
    double x = 0, y = 0, z = 0;
    int body = 0, longitude = 0, latitude = 0;
    double game_time = 0;
    bool old_model_build = false; // --build of
    int temperature_model = TEMPERATURE_MODEL_NEW;
    bool forced = false; // --temp
    float forced_temperature = 0;
    std::map<std::string, std::string> info;
    std::string heightmap_sha, texture_sha, object_sha;
    std::string error; // what could not be read
};

// GoogleTest names a failing case by its line.
void PrintTo(const landing_case& c, std::ostream* os) { *os << "landing-sites.txt line " << c.line; }

std::vector<std::string> words_of(const std::string& s)
{
    std::istringstream in(s);
    std::vector<std::string> w;
    for (std::string t; in >> t;)
        w.push_back(t);
    return w;
}

void read_case_line(const std::vector<std::string>& w, landing_case& c)
{
    if (w.size() < 8) {
        c.error = "case line too short";
        return;
    }
    c.x = std::stod(w[1]), c.y = std::stod(w[2]), c.z = std::stod(w[3]);
    c.body = std::stoi(w[4]), c.longitude = std::stoi(w[5]), c.latitude = std::stoi(w[6]);
    c.game_time = std::stod(w[7]);
    for (size_t k = 8; k < w.size(); k += 2) {
        if (k + 1 >= w.size()) {
            c.error = "option " + w[k] + " without a value";
        } else if (w[k] == "--build" && w[k + 1] == "of") {
            c.old_model_build = true;
        } else if (w[k] == "--tmodel") {
            c.temperature_model = std::stoi(w[k + 1]);
        } else if (w[k] == "--temp") {
            c.forced = true;
            c.forced_temperature = std::stof(w[k + 1]);
        } else {
            c.error = "unknown option " + w[k] + " " + w[k + 1];
        }
    }
}

void read_info_line(const std::vector<std::string>& w, landing_case& c)
{
    for (size_t k = 1; k < w.size(); ++k) {
        if (w[k] == "|")
            continue;
        if (k + 1 >= w.size()) {
            c.error = "info key " + w[k] + " without a value";
            return;
        }
        c.info[w[k]] = w[k + 1];
        if (w[k] == "terrain") {
            // The terrain's name runs up to the next key.
            size_t n = k + 2;
            while (n < w.size() && w[n] != "LTL")
                ++n;
            k = n - 1;
        } else {
            ++k;
        }
    }
    for (const char* key : INFO_KEYS)
        if (!c.info.count(key))
            c.error = std::string("info line lacks ") + key;
}

void read_digest_line(const std::vector<std::string>& w, landing_case& c)
{
    for (size_t k = 1; k + 1 < w.size(); k += 2) {
        if (w[k] == "heightmap")
            c.heightmap_sha = w[k + 1];
        else if (w[k] == "texture0-65534")
            c.texture_sha = w[k + 1];
        else if (w[k] == "object_map")
            c.object_sha = w[k + 1];
    }
    if (c.heightmap_sha.empty() || c.texture_sha.empty() || c.object_sha.empty())
        c.error = "sha256 line lacks a digest";
}

// Every case of the table. A table that cannot be opened gives no cases,
// which GoogleTest reports as a suite without instances.
std::vector<landing_case> read_table()
{
    std::vector<landing_case> cases;
    std::ifstream in(TABLE);
    std::string text, comment;
    for (int line = 1; std::getline(in, text); ++line) {
        const std::vector<std::string> w = words_of(text);
        if (w.empty()) {
            comment.clear();
            continue;
        }
        try {
            if (w[0] == "#") {
                comment = text.substr(text.find('#') + 1);
            } else if (w[0] == "case") {
                landing_case c;
                c.line = line;
                c.comment = comment;
                read_case_line(w, c);
                cases.push_back(c);
            } else if (w[0] == "info" && !cases.empty()) {
                read_info_line(w, cases.back());
            } else if (w[0] == "sha256" && !cases.empty()) {
                read_digest_line(w, cases.back());
            } else if (!cases.empty()) {
                cases.back().error = "unexpected line " + std::to_string(line);
            }
        } catch (const std::exception& e) {
            if (!cases.empty())
                cases.back().error = "line " + std::to_string(line) + ": " + e.what();
        }
    }
    for (landing_case& c : cases)
        if (c.error.empty() && (c.info.empty() || c.heightmap_sha.empty()))
            c.error = "case without info or sha256 line";
    return cases;
}

std::string sha256_hex(const uint8_t* bytes, size_t count)
{
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    if (EVP_Digest(bytes, count, digest, &length, EVP_sha256(), nullptr) != 1)
        return "EVP_Digest failed";
    std::string hex;
    char two[3];
    for (unsigned int k = 0; k < length; ++k) {
        std::snprintf(two, sizeof two, "%02x", digest[k]);
        hex += two;
    }
    return hex;
}

// The real clock reading of a game time (whole seconds since 1 January
// 1984), through the C library's calendar: 1984 began 441763200 seconds
// after 1970.
plat_clock_reading clock_at(double game_time)
{
    const std::time_t t = static_cast<std::time_t>(game_time) + 441763200;
    std::tm utc{};
    gmtime_r(&t, &utc);
    return {static_cast<int16_t>(utc.tm_year + 1900), static_cast<uint8_t>(utc.tm_mon + 1),
            static_cast<uint8_t>(utc.tm_mday),        static_cast<uint8_t>(utc.tm_hour),
            static_cast<uint8_t>(utc.tm_min),         static_cast<uint8_t>(utc.tm_sec)};
}

float forced_temperature;
void force_temperature() { hud_temperature_target = forced_temperature; }

std::string text_of(double v)
{
    char s[32];
    std::snprintf(s, sizeof s, "%g", v);
    return s;
}

struct landing_site_table : surface_fixture, ::testing::WithParamInterface<landing_case> {
    void TearDown() override
    {
        area_climate_hook = nullptr;
        build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        temperature_model = TEMPERATURE_MODEL_NEW;
        surface_fixture::TearDown();
    }

    // The landing as the table's header lays it out, up to the first area
    // of the visit.
    static void land(const landing_case& c)
    {
        if (c.old_model_build)
            build_variant = {"kestro-of", build_temperature::old_model, build_lander::flying};
        else
            build_variant = {"kestro", build_temperature::chosen, build_lander::chosen};
        temperature_model = static_cast<uint8_t>(c.temperature_model);
        settled_area = 0; // a fresh run

        // The star picked as the remote target, then reached.
        remote_target_kind = 1;
        remote_target_x = c.x, remote_target_y = c.y, remote_target_z = c.z;
        remote_cell_x = remote_cell_y = remote_cell_z = CELL_UNKNOWN;
        derive_remote_star();
        generate_star_system(0);
        ASSERT_EQ(nearstar_x, c.x);
        ASSERT_EQ(nearstar_y, c.y);
        ASSERT_EQ(nearstar_z, c.z);
        ASSERT_LT(c.body, nearstar_body_count);

        // In space above the star at the table's moment, the cockpit's
        // readings taken; the clock's first reading in a second has no
        // fraction.
        headless_set_clock(clock_at(c.game_time));
        clock_last_second = -1;
        update_game_time();
        put_ship(nearstar_x, nearstar_y + 1e6, nearstar_z);
        nearstar_distance = 1e6 + 1;
        update_cockpit_readings();
        star_eclipse_fraction = 0;

        local_target = static_cast<int8_t>(c.body);
        local_pick_pending = 0;
        landing_longitude = static_cast<int16_t>(c.longitude);
        landing_latitude = static_cast<int16_t>(c.latitude);
        clock_last_second = -1;
        ASSERT_TRUE(prepare_landing_site(1));
        ASSERT_EQ(game_time, c.game_time);

        forced_temperature = c.forced_temperature;
        area_climate_hook = c.forced ? force_temperature : nullptr;
        surface_resume = 0;
        begin_surface_visit();
        surface_visit.pass_kind = surface_pass::first_entry;
        set_up_area();
        area_climate_hook = nullptr;
    }

    // The info line's values as this landing gave them. Only the hot
    // override names a glassified or lava area, by its own code.
    static std::map<std::string, std::string> area_values()
    {
        const bool hot = terrain_type == TERRAIN_GLASSIFIED || terrain_type == TERRAIN_LAVA ||
                         terrain_type == TERRAIN_ALLLAVA;
        return {{"type", std::to_string(body_type[static_cast<size_t>(local_target)])},
                {"terrain", std::to_string(terrain_type)},
                {"LTL", std::to_string(landing_terrain_level)},
                {"T", text_of(hud_temperature_target)},
                {"override", std::to_string(hot ? terrain_type : 0)},
                {"life", std::to_string(life_level)},
                {"settled", std::to_string(settled_area)},
                {"planet_seed_base", std::to_string(planet_seed_base)},
                {"planet_seed", std::to_string(planet_seed)},
                {"area_seed", std::to_string(area_seed)},
                {"light", std::to_string(light_offset)},
                {"trees", std::to_string(tree_count)},
                {"detail", std::to_string(object_detail_limit)}};
    }
};

TEST_P(landing_site_table, the_first_area_has_the_recorded_values_and_map_digests)
{
    const landing_case& c = GetParam();
    SCOPED_TRACE("landing-sites.txt line " + std::to_string(c.line) + " (" + c.comment + " )");
    ASSERT_TRUE(c.error.empty()) << c.error;

    land(c);
    if (HasFatalFailure())
        return;

    const std::map<std::string, std::string> got = area_values();
    for (const char* key : INFO_KEYS)
        EXPECT_EQ(got.at(key), c.info.at(key)) << key;

    // Nothing the set-up does after the generator (the animals, the
    // observer and the pod) writes these maps: they are as it left them.
    EXPECT_EQ(sha256_hex(heightmap(), HEIGHTMAP_BYTES), c.heightmap_sha) << "heightmap";
    EXPECT_EQ(sha256_hex(ground_texture(), GROUND_TEXTURE_BYTES - 1), c.texture_sha) << "ground texture";
    EXPECT_EQ(sha256_hex(object_map(), HEIGHTMAP_BYTES), c.object_sha) << "object map";
}

// The table was written with 44 landings; a block lost from the file (or
// one pasted twice over another) would go unnoticed by the cases left.
TEST(landing_site_table_file, holds_the_44_distinct_cases_it_was_written_for)
{
    const std::vector<landing_case> cases = read_table();
    EXPECT_EQ(cases.size(), 44u) << TABLE;
    std::set<std::string> seen;
    for (const landing_case& c : cases) {
        std::ostringstream key;
        key.precision(17);
        key << c.x << ' ' << c.y << ' ' << c.z << ' ' << c.body << ' ' << c.longitude << ' ' << c.latitude << ' '
            << c.game_time << ' ' << c.old_model_build << ' ' << c.temperature_model << ' ' << c.forced << ' '
            << c.forced_temperature;
        EXPECT_TRUE(seen.insert(key.str()).second) << "line " << c.line << " repeats an earlier case";
    }
}

INSTANTIATE_TEST_SUITE_P(table, landing_site_table, ::testing::ValuesIn(read_table()),
                         [](const ::testing::TestParamInfo<landing_case>& info) {
                             return "line_" + std::to_string(info.param.line);
                         });

} // namespace
