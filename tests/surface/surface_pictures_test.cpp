// Pictures on the surface: the stitch of three coded parts, its number
// search and its failures; the panorama's three frames, its yaw and the
// finder; pending snapshots; movie capture and a panorama during recording.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "engine/frame.h"
#include "engine/palette.h"
#include "engine/saved_state.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "flight/snapshot.h"
#include "picture_files.h"
#include "platform/file_changes.h"
#include "platform/headless.h"
#include "surface/surface_frame.h"
#include "surface/surface_keys.h"
#include "surface/surface_pictures.h"
#include "surface_mode_fixture.h"

namespace {

// Indexed by part number p: PART_FILES[0] holds the view ahead, [1] the left shot and [2] the
// right shot, matching coded_pixel.
constexpr const char* PART_FILES[3] = {"GALLERY/WIDE9997.BMP", "GALLERY/WIDE9998.BMP", "GALLERY/WIDE9999.BMP"};

// Pixel of part p (0 the view ahead, 1 the left shot, 2 the right shot) at
// stored row r, column c.
uint8_t coded_pixel(int p, int r, int c) { return static_cast<uint8_t>(p * 85 + c + 3 * r); }
// Palette byte i of part p; the parts differ by 50 in every byte, so the stitched palette shows
// which part it came from.
uint8_t coded_palette(int p, int i) { return static_cast<uint8_t>(i * 5 + p * 50); }

// Builds a whole 320x200 part from the template's 54-byte header, 1024 palette bytes and 64000
// pixel bytes: 65078 bytes in all, the size a plain snapshot also has.
std::string coded_part(int p)
{
    std::string bytes = bmp_header_template();
    for (int i = 0; i < 1024; ++i)
        bytes += static_cast<char>(coded_palette(p, i));
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 320; ++c)
            bytes += static_cast<char>(coded_pixel(p, r, c));
    return bytes;
}

// Used as snapshot_create_new: the O_EXCL create still fails on a name already taken, but the
// descriptor handed back is read-only, so the file exists while every write to it fails.
int created_read_only(const char* dos_path)
{
    int fd = ::open(test_host_path(dos_path).c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
    if (fd < 0)
        return fd;
    ::close(fd);
    return ::open(test_host_path(dos_path).c_str(), O_RDONLY);
}

// Reports EACCES without creating anything, as a gallery that takes no new files.
int refused(const char*)
{
    errno = EACCES;
    return -1;
}

struct surface_pictures_test : surface_fixture {
    void SetUp() override
    {
        // Tests that loop call SetUp and TearDown once per round, so every global the stitch, the
        // keys and the finder touch is put back here each time.
        surface_fixture::SetUp();
        debug_log_reset();
        plant_support_pack(tree);
        // From this start the tests expect the first picture at 00000000.BMP and the counter left
        // at 0.
        snapshot_counter = -1;
        snapshot_create_new = real_create;
        movie_recording = movie_deck_state = movie_no_flash = 0;
        movie_deck = 1;
        movie_frame_number = movie_frame_count = 0;
        hopper_finder_mode = 0;
        stardrifter_x = stardrifter_y = stardrifter_z = 0;
    }
    // The hook is a global; a refusing hook left in place would reach later tests.
    void TearDown() override { snapshot_create_new = real_create; }

    // Read when the fixture is built, before SetUp or any test replaces the hook, so it holds the
    // hook the program starts with.
    int (*real_create)(const char*) = snapshot_create_new;

    void plant_parts()
    {
        for (int p = 0; p < 3; ++p)
            tree.write(PART_FILES[p], coded_part(p));
    }

    // True only when none of the three parts is left; the stitch removes them whether it succeeds
    // or fails.
    bool no_parts() const
    {
        for (const char* f : PART_FILES)
            if (tree.exists(f))
                return false;
        return true;
    }
};

TEST_F(surface_pictures_test, the_stitch_lays_the_left_the_ahead_and_the_right_shot_side_by_side)
{
    plant_parts();
    ASSERT_TRUE(stitch_wide_panorama());
    ASSERT_TRUE(tree.exists("GALLERY/00000000.BMP"));
    const std::string out = tree.read("GALLERY/00000000.BMP");
    // 54 header bytes + 1024 palette bytes + 916 x 200 pixels = 184278, with 916 = 309 + 299 +
    // 308.
    ASSERT_EQ(out.size(), 184278u);
    EXPECT_EQ(snapshot_counter, 0);

    // The pack's header with the width 916 and the file size 184278.
    std::string header = bmp_header_template();
    // Width 916 = 0x394 is stored little-endian at offset 18; the size at offset 2 is split into
    // its three low bytes the same way.
    header[18] = static_cast<char>(0x94);
    header[19] = 0x03;
    header[2] = static_cast<char>(184278 & 255);
    header[3] = static_cast<char>(184278 >> 8 & 255);
    header[4] = static_cast<char>(184278 >> 16);
    EXPECT_EQ(out.substr(0, 54), header);
    EXPECT_EQ(le32_at(out, 18), 916u);
    EXPECT_EQ(le32_at(out, 2), 184278u);

    // The palette is taken from part 0, the view ahead.
    for (int i = 0; i < 1024; ++i)
        ASSERT_EQ(byte_at(out, 54 + static_cast<size_t>(i)), coded_palette(0, i)) << "palette byte " << i;

    // 309 bytes of the left shot from its column 0, 299 of the view ahead
    // and 308 of the right shot from their column 10.
    int wrong = 0;
    // Pixels start at 1078 = 54 + 1024. Example: output column 309 holds column 10 of the view
    // ahead, and column 915 holds column 317 of the right shot.
    for (int r = 0; r < 200; ++r)
        for (int c = 0; c < 916; ++c) {
            uint8_t expected = c < 309   ? coded_pixel(1, r, c)
                               : c < 608 ? coded_pixel(0, r, c - 309 + 10)
                                         : coded_pixel(2, r, c - 608 + 10);
            // Counts every mismatch but reports only the first four, so a wholly wrong picture
            // does not flood the output.
            if (byte_at(out, 1078 + 916 * static_cast<size_t>(r) + static_cast<size_t>(c)) != expected && ++wrong < 5)
                ADD_FAILURE() << "row " << r << " column " << c;
        }
    EXPECT_EQ(wrong, 0);
    EXPECT_TRUE(no_parts());
}

TEST_F(surface_pictures_test, the_stitched_picture_takes_the_next_free_number_and_replaces_nothing)
{
    // Each holds its own text, so any overwrite would show when it is read back below.
    for (const char* name : {"GALLERY/00000000.BMP", "GALLERY/00000001.BMP", "GALLERY/00000002.BMP"})
        tree.write(name, std::string("mine ") + name);
    plant_parts();
    ASSERT_TRUE(stitch_wide_panorama());
    EXPECT_EQ(snapshot_counter, 3);
    EXPECT_EQ(tree.read("GALLERY/00000003.BMP").size(), 184278u);
    for (const char* name : {"GALLERY/00000000.BMP", "GALLERY/00000001.BMP", "GALLERY/00000002.BMP"})
        EXPECT_EQ(tree.read(name), std::string("mine ") + name);
    EXPECT_EQ(folder_listing(tree, "GALLERY"), "00000000.BMP 00000001.BMP 00000002.BMP 00000003.BMP ");
}

TEST_F(surface_pictures_test, a_failed_stitch_leaves_neither_a_picture_nor_parts)
{
    struct failure {
        const char* name;
        void (*plant)(surface_pictures_test&);
        const char* logged; // a word the debug log must hold, or nullptr
    };
    // The short part is one byte under 65078 and the long one a byte over; byte 28 is the BMP
    // bit-count field, and bytes 18 and 19 make the width 0x280 = 640. Each broken part must be
    // named in the log.
    const failure failures[] = {
        {"missing part", [](surface_pictures_test& t) { ASSERT_EQ(0, ::unlink(t.tree.path(PART_FILES[1]).c_str())); },
         "WIDE9998"},
        {"short part",
         [](surface_pictures_test& t) { t.tree.write(PART_FILES[2], coded_part(2).substr(0, 65077)); }, "WIDE9999"},
        {"long part", [](surface_pictures_test& t) { t.tree.write(PART_FILES[0], coded_part(0) + "x"); },
         "WIDE9997"},
        {"4-bit part",
         [](surface_pictures_test& t) {
             std::string b = coded_part(1);
             b[28] = 4;
             t.tree.write(PART_FILES[1], b);
         },
         "WIDE9998"},
        {"640 wide part",
         [](surface_pictures_test& t) {
             std::string b = coded_part(2);
             b[18] = static_cast<char>(0x80);
             b[19] = 2;
             t.tree.write(PART_FILES[2], b);
         },
         "WIDE9999"},
        {"no pack", [](surface_pictures_test& t) { ASSERT_EQ(0, ::unlink(t.tree.path("data/supports.qxt").c_str())); },
         nullptr},
        {"unwritable gallery", [](surface_pictures_test&) { snapshot_create_new = refused; }, nullptr},
        {"failed write", [](surface_pictures_test&) { snapshot_create_new = created_read_only; }, "removed"},
    };
    // Every case reruns SetUp and TearDown by hand so the pack, the three parts, the counter and
    // the hook are fresh, and each case must leave an empty gallery.
    for (const failure& f : failures) {
        SetUp();
        plant_parts();
        f.plant(*this);
        EXPECT_FALSE(stitch_wide_panorama()) << f.name;
        EXPECT_EQ(folder_listing(tree, "GALLERY"), "") << f.name;
        EXPECT_TRUE(no_parts()) << f.name;
        if (f.logged) {
            EXPECT_NE(tree.read("ZEBdebug.log").find(f.logged), std::string::npos) << f.name;
        }
        TearDown();
    }
}

TEST_F(surface_pictures_test, a_fifo_or_folder_as_a_part_fails_the_stitch_and_stays)
{
    // Path of the left shot's part, WIDE9998.BMP, which each round swaps for a FIFO or a folder.
    const std::string path = tree.path(PART_FILES[1]);
    for (bool fifo : {true, false}) {
        const char* what = fifo ? "a FIFO" : "a folder";
        SetUp();
        plant_parts();
        ASSERT_EQ(0, ::unlink(path.c_str()));
        ASSERT_TRUE(make_fifo_or_folder(path, fifo)) << what;
        bool stitched = true;
        // The stitch runs inside held_by_fifo, which must return false, and the stitch itself must
        // fail, treating the odd entry as a missing part.
        EXPECT_FALSE(held_by_fifo(path, [&] { stitched = stitch_wide_panorama(); })) << what;
        EXPECT_FALSE(stitched) << what;
        // The picture's own parts go; what stands at the name is not the
        // game's.
        EXPECT_EQ(folder_listing(tree, "GALLERY"), "WIDE9998.BMP ") << what;
        EXPECT_TRUE(fifo_or_folder_kept(path, fifo)) << what;
        EXPECT_NE(tree.read("ZEBdebug.log").find("..\\GALLERY\\WIDE9998.BMP is not a regular file: treated as missing."),
                  std::string::npos)
            << what;
        // Removed before the next round, whose unlink needs a regular file at this name.
        ASSERT_TRUE(remove_fifo_or_folder(path, fifo));
        TearDown();
    }
}

TEST_F(surface_pictures_test, no_free_number_ends_the_stitch_with_too_many_snapshots)
{
    // Every name reports EEXIST, so the number search finds no free number at all.
    snapshot_create_new = [](const char*) {
        errno = EEXIST;
        return -1;
    };
    plant_parts();
    EXPECT_FALSE(stitch_wide_panorama());
    // The message goes to the status line at priority 300, and the parts are still removed.
    EXPECT_STREQ(status_line_long, "TOO MANY SNAPSHOTS");
    EXPECT_EQ(status_line_priority, 300);
    EXPECT_TRUE(no_parts());
}

// The frame of shot k: each pixel a function of k, row and column.
void paint_frame(int k)
{
    // Pixels wrap in 8 bits; k * 70 keeps the three shots apart. Example: shot 2 at x 5, y 1 gives
    // 140 + 5 + 7 = 152.
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            frame[y * 320 + x] = static_cast<uint8_t>(k * 70 + x + 7 * y);
}

TEST_F(surface_pictures_test, a_panorama_ends_at_its_starting_yaw_plus_the_players_turning)
{
    // Starts of 170 and -175 make the 71-degree turns of the side shots cross the seam at 180.
    for (float start : {30.0f, 170.0f, -175.0f}) {
        SetUp();
        std::filesystem::remove_all(tree.path("GALLERY"));
        std::filesystem::create_directory(tree.path("GALLERY"));
        // The '/' key starts the panorama at step -1 and negates the finder mode while it runs;
        // mode 3 comes back once it ends.
        hopper_finder_mode = 3;
        observer_yaw = start;
        headless_key(0, '/');
        surface_keys();
        ASSERT_EQ(surface_visit.wide_step, -1);
        EXPECT_EQ(hopper_finder_mode, -3);
        // The player turns by 4.5, 3 and 2 during the three frames.
        observer_yaw_rate = 4.5f;
        std::vector<float> shot_yaws;
        for (int k = 0; k < 3; ++k) {
            surface_turning();
            shot_yaws.push_back(observer_yaw);
            paint_frame(k);
            surface_pictures_step();
        }
        // Compares angles modulo 360 within 0.001; the + 720 keeps fmod's argument positive for
        // differences down to -720. Example: -96.5 and 263.5 differ by -360, giving 0, so they
        // match.
        auto same_angle = [](float a, float b) {
            float d = std::fmod(a - b + 720.0f, 360.0f);
            return d < 1e-3f || d > 360 - 1e-3f;
        };
        // Summed turning gives 4.5, 7.5 and 9.5: the first shot is at start + 4.5, the side shots
        // 71 above and below their turned yaw, and the final yaw keeps only the turning. For a
        // start of -175 the second shot is at -96.5.
        EXPECT_TRUE(same_angle(shot_yaws[0], start + 4.5f)) << start << " " << shot_yaws[0];
        EXPECT_TRUE(same_angle(shot_yaws[1], start + 7.5f + 71)) << start << " " << shot_yaws[1];
        EXPECT_TRUE(same_angle(shot_yaws[2], start + 9.5f - 71)) << start << " " << shot_yaws[2];
        EXPECT_TRUE(same_angle(observer_yaw, start + 9.5f)) << start << " " << observer_yaw;
        EXPECT_EQ(surface_visit.wide_step, 0);
        EXPECT_EQ(hopper_finder_mode, 3);
        EXPECT_TRUE(no_parts());
        EXPECT_EQ(folder_listing(tree, "GALLERY"), "00000000.BMP ");
    }
}

TEST_F(surface_pictures_test, the_three_shots_become_the_middle_left_and_right_of_the_picture)
{
    // Step -1 is the panorama's first frame, so three steps take the shots and save the picture
    // without any key.
    surface_visit.wide_step = -1;
    for (int k = 0; k < 3; ++k) {
        paint_frame(k);
        // The palette of the first shot is the picture's.
        std::memset(palette_shadow, 10 + k, sizeof palette_shadow);
        surface_pictures_step();
    }
    const std::string out = tree.read("GALLERY/00000000.BMP");
    ASSERT_EQ(out.size(), 184278u);
    EXPECT_EQ(byte_at(out, 54), 40);
    EXPECT_EQ(byte_at(out, 54 + 1022), 40);
    EXPECT_EQ(byte_at(out, 54 + 1023), 0);
    // Frame row 100 is stored row 99; the second shot carries its caption
    // in rows 191..197 only.
    const size_t row = 1078 + 916 * 99;
    auto shot = [](int k, int x) { return static_cast<uint8_t>(k * 70 + x + 7 * 100); };
    // Left part: shot 1 columns 0..308; middle: shot 0 columns 10..308; right: shot 2 columns
    // 10..317 at picture columns 608..915.
    EXPECT_EQ(byte_at(out, row + 0), shot(1, 0));
    EXPECT_EQ(byte_at(out, row + 308), shot(1, 308));
    EXPECT_EQ(byte_at(out, row + 309), shot(0, 10));
    EXPECT_EQ(byte_at(out, row + 607), shot(0, 308));
    EXPECT_EQ(byte_at(out, row + 608), shot(2, 10));
    EXPECT_EQ(byte_at(out, row + 915), shot(2, 317));
}

TEST_F(surface_pictures_test, a_pending_snapshot_is_captioned_with_the_ships_saved_position)
{
    surface_visit.saved_stardrifter_x = 1234;
    surface_visit.saved_stardrifter_y = -56;
    surface_visit.saved_stardrifter_z = 78;
    hopper_finder_mode = 2;
    // '*' only marks the snapshot pending; the next pictures step takes it, captions it and clears
    // the flag.
    headless_key(0, '*');
    surface_keys();
    paint_frame(0);
    surface_pictures_step();
    EXPECT_EQ(surface_visit.snapshot_pending, 0);
    EXPECT_EQ(hopper_finder_mode, 2);
    // The ship's live position, 0 from SetUp, is left as it was; only the saved position goes into
    // the caption.
    EXPECT_EQ(stardrifter_x, 0);
    EXPECT_EQ(stardrifter_y, 0);
    EXPECT_EQ(stardrifter_z, 0);
    const std::string out = tree.read("GALLERY/00000000.BMP");
    ASSERT_EQ(out.size(), 65078u);
    // The caption's box of colour 127 at (2, 191) is in the picture (stored
    // row 8), and its text says 1234;56;78.
    EXPECT_EQ(byte_at(out, 1078 + 320 * 8 + 2), 127);
    // Column 1 lies outside the box and keeps shot 0's pixel: (1 + 7 x 191) & 255 = 1338 & 255 =
    // 58.
    EXPECT_EQ(byte_at(out, 1078 + 320 * 8 + 1), (1 + 7 * 191) & 255);
    // The saved y of -56 is written as 56, without its sign.
    EXPECT_STREQ(text_line, "LOCATION PARSIS: 1234;56;78 & TGT: PLANET N@1");
}

} // namespace

namespace {

// 'b' and Delete save a plain picture at once; 'b' waits out a panorama,
// Delete does not.
TEST_F(surface_pictures_test, b_and_delete_save_at_once_and_b_not_during_a_panorama)
{
    // A single shot is saved as a plain 320x200 picture of 65078 bytes.
    paint_frame(1);
    headless_key(0, 'b');
    surface_keys();
    EXPECT_EQ(folder_listing(tree, "GALLERY"), "00000000.BMP ");
    EXPECT_EQ(tree.read("GALLERY/00000000.BMP").size(), 65078u);
    EXPECT_EQ(surface_visit.snapshot_pending, 0);

    // A nonzero wide step means a panorama is under way; 'b' then saves nothing while Delete still
    // does, and neither touches the step or the finder mode.
    surface_visit.wide_step = 1;
    headless_key(0, 'b');
    surface_keys();
    EXPECT_EQ(folder_listing(tree, "GALLERY"), "00000000.BMP ");
    headless_extended_key(0, SCAN_DELETE);
    surface_keys();
    EXPECT_EQ(folder_listing(tree, "GALLERY"), "00000000.BMP 00000001.BMP ");
    EXPECT_EQ(surface_visit.wide_step, 1);
    EXPECT_EQ(hopper_finder_mode, 0);
}

} // namespace
