// The surface position file: 45 bytes at fixed offsets, written whole or not
// at all, and refused field by field when it is damaged.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <limits>
#include <string>

#include "platform/file_changes.h"
#include "platform/file_test_hooks.h"
#include "surface/surface_file.h"
#include "surface_mode_fixture.h"

namespace {

const char* const FILE_NAME = "data/Surface.BIN";

// Little-endian bytes of a value, written out by hand for the expectations.
std::string le16(uint16_t v) { return {char(v & 0xFF), char(v >> 8)}; }
std::string le32(uint32_t v)
{
    return {char(v & 0xFF), char((v >> 8) & 0xFF), char((v >> 16) & 0xFF), char(v >> 24)};
}
std::string f32(float v)
{
    uint32_t bits;
    std::memcpy(&bits, &v, 4);
    return le32(bits);
}

// A sound record: site 123:45, pod in cell (17, 180) at (5000, 16383), the
// observer inside the area, the bar half way up and sliding down.
std::string good_file()
{
    return le16(123) + le16(45) + le32(17) + le32(180) + le32(5000) + le32(16383) + f32(1000000.0f) +
           f32(-40960.0f) + f32(2500000.0f) + f32(-12.5f) + f32(-179.5f) + le16(5) + le16(90) + std::string(1, '\0');
}

struct surface_file : surface_fixture {};

// The player is set up with every field distinct, so a field written at the wrong offset or width
// would change the expected bytes.
TEST_F(surface_file, escape_on_foot_writes_every_field_at_its_offset)
{
    // 0x0123 is longitude 291; it is stored low byte first as 23 01, which is the first pair of
    // the expected bytes.
    landing_longitude = 0x0123;
    landing_latitude = 0x45;
    // The pod values 0x11, 0xB4, 0x1388 and 0x3FFF are 17, 180, 5000 and 16383, the same pod that
    // good_file describes.
    pod_position = {0x11, 0xB4, 0x1388, 0x3FFF};
    observer_x = 1000000.0f;
    observer_y = -40960.0f;
    observer_z = 2500000.0f;
    observer_pitch = -12.5f;
    observer_yaw = -179.5f;
    // A slide of -5 is stored as the two's-complement 16-bit value FB FF at offset 40.
    surface_visit.hud_bar_slide = -5;
    surface_visit.hud_bar_position = 90;
    surface_visit.hud_bar_lowered = 1;

    // ASSERT rather than EXPECT stops the test here if the quit fails, so the later checks never
    // read a file that was not written.
    ASSERT_TRUE(quit_on_foot());
    EXPECT_EQ(surface_quit, 1);
    EXPECT_EQ(surface_visit.pass_over, 1);
    EXPECT_EQ(surface_visit.pass_kind, surface_pass::first_entry);

    // Offsets 0-3 hold the site, 4-19 the four 32-bit pod values, and 20-39 the five floats x, y,
    // z, pitch and yaw. Offsets 40-43 hold the bar slide and position as 16-bit values, and offset
    // 44 holds the lowered flag as one byte.
    const std::string bytes = tree.read(FILE_NAME);
    ASSERT_EQ(bytes.size(), 45u);
    // 1000000 = 0x49742400 as a float; -40960 = 0xC7200000; 2500000 =
    // 0x4A189680; -12.5 = 0xC1480000; -179.5 = 0xC3338000.
    const std::string expected = std::string("\x23\x01\x45\x00", 4) + std::string("\x11\0\0\0", 4) +
                                 std::string("\xB4\0\0\0", 4) + std::string("\x88\x13\0\0", 4) +
                                 std::string("\xFF\x3F\0\0", 4) + std::string("\x00\x24\x74\x49", 4) +
                                 std::string("\x00\x00\x20\xC7", 4) + std::string("\x80\x96\x18\x4A", 4) +
                                 std::string("\x00\x00\x48\xC1", 4) + std::string("\x00\x80\x33\xC3", 4) +
                                 std::string("\xFB\xFF\x5A\x00\x01", 5);
    EXPECT_EQ(bytes, expected);
    // An empty result for the data directory shows that the whole-or-nothing write left nothing
    // beside Surface.BIN.
    EXPECT_TRUE(save_leftovers(tree.path("data")).empty());
}

TEST_F(surface_file, a_record_reads_back_field_by_field)
{
    tree.write(FILE_NAME, good_file());
    surface_bin_record r;
    // The fields are only checked once the verdict is good; with any other verdict their contents
    // are not meaningful.
    ASSERT_EQ(read_surface_file(r), surface_file_verdict::good);
    EXPECT_EQ(r.landing_longitude, 123);
    EXPECT_EQ(r.landing_latitude, 45);
    EXPECT_EQ(r.pod_position[0], 17);
    EXPECT_EQ(r.pod_position[1], 180);
    EXPECT_EQ(r.pod_position[2], 5000);
    EXPECT_EQ(r.pod_position[3], 16383);
    EXPECT_EQ(r.observer_x, 1000000.0f);
    EXPECT_EQ(r.observer_y, -40960.0f);
    EXPECT_EQ(r.observer_z, 2500000.0f);
    EXPECT_EQ(r.observer_pitch, -12.5f);
    EXPECT_EQ(r.observer_yaw, -179.5f);
    // good_file stores a slide of +5, so this checks the sign as well as the width.
    EXPECT_EQ(r.hud_bar_slide, 5);
    EXPECT_EQ(r.hud_bar_position, 90);
    EXPECT_EQ(r.hud_bar_lowered, 0);
}

// Cases cut at 3 and 4 bytes show that the site is judged from its first four bytes alone. A file
// that holds a good site but a damaged rest gets bad_rest instead of bad_site.
TEST_F(surface_file, damaged_files_are_refused_by_what_they_damage)
{
    // NaN compares false against every limit, so these cases show the reader refuses non-finite
    // values outright instead of letting a range test pass them.
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float inf = std::numeric_limits<float>::infinity();
    // replace overwrites exactly bytes.size() characters, so each damaged copy keeps the sound
    // length of 45 and only the named field changes.
    auto with = [](size_t at, const std::string& bytes) {
        std::string f = good_file();
        f.replace(at, bytes.size(), bytes);
        return f;
    };
    // target_type goes into body_type[planet]. Types 0, 6, 9 and 10 refuse the site even with a
    // sound file, while types 2 and 7 accept it.
    struct {
        const char* what;
        std::string file;
        int8_t target_type;
        surface_file_verdict verdict;
    } cases[] = {
        {"sound", good_file(), 2, surface_file_verdict::good},
        {"three bytes", good_file().substr(0, 3), 2, surface_file_verdict::bad_site},
        {"the site alone", good_file().substr(0, 4), 2, surface_file_verdict::bad_rest},
        {"44 bytes", good_file().substr(0, 44), 2, surface_file_verdict::bad_rest},
        {"46 bytes", good_file() + "x", 2, surface_file_verdict::bad_rest},
        {"longitude 360", with(0, le16(360)), 2, surface_file_verdict::bad_site},
        {"longitude -1", with(0, le16(0xFFFF)), 2, surface_file_verdict::bad_site},
        {"latitude 0", with(2, le16(0)), 2, surface_file_verdict::bad_site},
        {"latitude 120", with(2, le16(120)), 2, surface_file_verdict::bad_site},
        {"pod cell x 200", with(4, le32(200)), 2, surface_file_verdict::bad_rest},
        {"pod cell z -1", with(8, le32(0xFFFFFFFF)), 2, surface_file_verdict::bad_rest},
        {"pod offset 16384", with(12, le32(16384)), 2, surface_file_verdict::bad_rest},
        {"observer x NaN", with(20, f32(nan)), 2, surface_file_verdict::bad_rest},
        {"observer y infinite", with(24, f32(-inf)), 2, surface_file_verdict::bad_rest},
        {"observer z far past the edge", with(28, f32(1638400.0f + 1300000.0f + 4300.0f)), 2,
         surface_file_verdict::bad_rest},
        {"observer x far past the edge", with(20, f32(1638400.0f - 1300000.0f - 4300.0f)), 2,
         surface_file_verdict::bad_rest},
        {"pitch 59", with(32, f32(59.0f)), 2, surface_file_verdict::bad_rest},
        {"pitch -60.5", with(32, f32(-60.5f)), 2, surface_file_verdict::bad_rest},
        {"pitch NaN", with(32, f32(nan)), 2, surface_file_verdict::bad_rest},
        {"pitch infinite", with(32, f32(inf)), 2, surface_file_verdict::bad_rest},
        {"pitch -54.3 kept", with(32, f32(-54.3f)), 2, surface_file_verdict::good},
        {"yaw NaN", with(36, f32(nan)), 2, surface_file_verdict::bad_rest},
        {"yaw infinite", with(36, f32(-inf)), 2, surface_file_verdict::bad_rest},
        {"yaw 541", with(36, f32(541.0f)), 2, surface_file_verdict::bad_rest},
        {"yaw -541", with(36, f32(-541.0f)), 2, surface_file_verdict::bad_rest},
        {"yaw 1e30", with(36, f32(1e30f)), 2, surface_file_verdict::bad_rest},
        {"bar slide 3", with(40, le16(3)), 2, surface_file_verdict::bad_rest},
        {"bar position 181", with(42, le16(181)), 2, surface_file_verdict::bad_rest},
        {"bar lowered 2", with(44, std::string(1, '\2')), 2, surface_file_verdict::bad_rest},
        {"internally hot target", good_file(), 0, surface_file_verdict::bad_site},
        {"large not consistent target", good_file(), 6, surface_file_verdict::bad_site},
        {"substellar target", good_file(), 9, surface_file_verdict::bad_site},
        {"companion star target", good_file(), 10, surface_file_verdict::bad_site},
        {"icy target", good_file(), 7, surface_file_verdict::good},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        body_type[planet] = c.target_type;
        tree.write(FILE_NAME, c.file);
        surface_bin_record r;
        EXPECT_EQ(read_surface_file(r), c.verdict);
    }
    // The last case left body type 7, which reads as good, so the bad_site that follows comes only
    // from local_target being -1.
    local_target = -1;
    tree.write(FILE_NAME, good_file());
    surface_bin_record r;
    EXPECT_EQ(read_surface_file(r), surface_file_verdict::bad_site);
    // local_target is still -1 here, yet the verdict is missing, so an absent file is reported
    // before the site is judged.
    std::filesystem::remove(tree.path(FILE_NAME));
    EXPECT_EQ(read_surface_file(r), surface_file_verdict::missing);
}

// What the game itself saves a little past the limits (the steps after the
// turning and edge steps of a frame move the view and the player again):
// read back at the limits, the yaw wrapped by one turn, and everything else
// as written. The widest each step can leave them: the pitch 5.5 degrees past
// (the swell's ten hits of 1.008 and a quake's 0.99), the yaw 153 past 180 (a
// panorama's last 71, sixteen F12s, a quake's 1.99), the observer 4200 past
// the edge (a quake's push over a rise of 1/8 and the boarding pull).
TEST_F(surface_file, values_the_game_leaves_a_little_past_the_limits_are_brought_back)
{
    // C is the centre coordinate and EDGE the greatest allowed distance from it. Values 4200 past
    // C ± EDGE are clamped back here, while 4300 past is refused in the test above.
    constexpr float C = 1638400.0f, EDGE = 1300000.0f;
    struct {
        const char* what;
        size_t at;
        float written, read;
    } cases[] = {
        {"pitch at the lower limit", 32, -54.3f, -54.3f},
        {"pitch at the upper limit", 32, 52.9f, 52.9f},
        {"pitch just past the upper limit", 32, 52.91f, 52.9f},
        {"pitch swell and quake past the upper limit", 32, 58.28f, 52.9f},
        {"pitch swell and quake past the lower limit", 32, -59.79f, -54.3f},
        {"pitch 6 past the upper limit", 32, 58.8f, 52.9f},
        {"pitch 6 past the lower limit", 32, -60.2f, -54.3f},
        {"yaw 180", 36, 180.0f, 180.0f},
        {"yaw -180", 36, -180.0f, -180.0f},
        {"yaw just past 180", 36, 180.5f, -179.5f},
        {"yaw just past -180", 36, -181.5f, 178.5f},
        {"yaw after a panorama and sixteen F12s", 36, 332.75f, -27.25f},
        {"yaw a whole turn past 180", 36, 540.0f, 180.0f},
        {"yaw a whole turn past -180", 36, -540.0f, -180.0f},
        {"observer x just past the far edge", 20, C + EDGE + 1, C + EDGE},
        {"observer x 4200 past the near edge", 20, C - EDGE - 4200, C - EDGE},
        {"observer z 4000 past the far edge", 28, C + EDGE + 4000, C + EDGE},
        {"observer z just past the near edge", 28, C - EDGE - 0.5f, C - EDGE},
        {"observer x on the edge", 20, C + EDGE, C + EDGE},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string file = good_file();
        // Four bytes are replaced, which is exactly one float field; the other fields keep their
        // good_file values.
        file.replace(c.at, 4, f32(c.written));
        tree.write(FILE_NAME, file);
        surface_bin_record r;
        ASSERT_EQ(read_surface_file(r), surface_file_verdict::good);
        // The pointers are listed in file order, so the field at offset 20 + 4k is *fields[k].
        const float* fields[] = {&r.observer_x, &r.observer_y, &r.observer_z, &r.observer_pitch, &r.observer_yaw};
        const float sound[] = {1000000.0f, -40960.0f, 2500000.0f, -12.5f, -179.5f};
        for (size_t k = 0; k < 5; ++k)
            EXPECT_EQ(*fields[k], 20 + 4 * k == c.at ? c.read : sound[k]) << k;
        // Clamping a float must not disturb the integer fields on either side of it.
        EXPECT_EQ(r.pod_position, (std::array<int32_t, 4>{17, 180, 5000, 16383}));
        EXPECT_EQ(r.hud_bar_position, 90);
    }
}

// The old file stays intact, so a failed save never leaves a partly written Surface.BIN.
TEST_F(surface_file, a_failed_write_keeps_the_old_file_and_the_player_on_the_surface)
{
    tree.write(FILE_NAME, good_file());
    // The drive takes no more bytes.
    file_hook_replace_injected_fault = file_hook_replace_fault::write;
    observer_x = 5;
    EXPECT_FALSE(quit_on_foot());
    // The hook is cleared before tree.read so that the read-back checks run without the fault.
    file_hook_replace_injected_fault = file_hook_replace_fault::none;
    EXPECT_EQ(tree.read(FILE_NAME), good_file());
    // Because the save failed, neither the quit flag nor the pass counter advances, and the player
    // stays on the surface.
    EXPECT_EQ(surface_quit, 0);
    EXPECT_EQ(surface_visit.pass_over, 0);
    // A raised status_line_priority and the file name in ZEBdebug.log are the two traces a failed
    // save must leave.
    EXPECT_GT(status_line_priority, 0);
    EXPECT_NE(tree.read("ZEBdebug.log").find("Surface.BIN"), std::string::npos);
}

} // namespace
