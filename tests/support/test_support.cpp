#include "support/test_support.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "platform/headless.h"

namespace fs = std::filesystem;

temp_game_tree::temp_game_tree()
{
    char pattern[] = "/tmp/kestro-test-XXXXXX";
    root = mkdtemp(pattern);
    for (const char* d : {"bin", "data", "GALLERY", "MOVIES"})
        fs::create_directories(root + "/" + d);
    saved_directory = fs::current_path().string();
    headless_set_program_path(root + "/bin/kestro");
}

temp_game_tree::~temp_game_tree()
{
    std::error_code ec;
    fs::current_path(saved_directory, ec);
    fs::remove_all(root, ec);
}

void temp_game_tree::write(const std::string& relative, const std::string& bytes) const
{
    std::ofstream out(path(relative), std::ios::binary);
    out << bytes;
}

std::string temp_game_tree::read(const std::string& relative) const
{
    std::ifstream in(path(relative), std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

bool temp_game_tree::exists(const std::string& relative) const { return fs::exists(path(relative)); }

std::string test_output_path(const std::string& name) { return std::string(KESTRO_TEST_OUTPUT_DIR) + "/" + name; }

namespace {

// The game writes its debug log one folder above the current one. A test that
// logs before it enters a tree of its own would write beside wherever the
// program was started, a checkout's root among them; each test program starts
// in a folder of its own under the build's test output instead.
struct own_starting_directory : ::testing::Environment {
    void SetUp() override
    {
        const fs::path start = fs::path(KESTRO_TEST_OUTPUT_DIR) / "run" / program_invocation_short_name / "bin";
        std::error_code ec;
        fs::create_directories(start, ec);
        fs::current_path(start, ec);
        ASSERT_FALSE(ec) << "cannot start in " << start << ": " << ec.message();
    }
};

[[maybe_unused]] ::testing::Environment* const starting_directory =
    ::testing::AddGlobalTestEnvironment(new own_starting_directory);

} // namespace
