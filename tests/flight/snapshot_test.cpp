/*
 * Drives save_snapshot against a temporary game tree and checks the files, screen, frame and
 * globals it leaves behind. Each test's fixture runs from the tree's bin folder, plants a 54-byte
 * picture header inside a synthetic support pack, fills frame with a known pattern and
 * video_memory with 33, and resets the snapshot, movie, target and status globals. Written
 * pictures are parsed back by a small bitmap reader that flips the stored bottom-up rows, so pixel
 * checks compare directly with frame. Tests that swap snapshot_create_new rely on SetUp and
 * TearDown restoring the pointer captured when the fixture is built.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>
#include <vector>

#include "engine/palette.h"
#include "engine/saved_state.h"
#include "engine/small_text.h"
#include "engine/status_line.h"
#include "engine/video.h"
#include "flight/game_state.h"
#include "flight/snapshot.h"
#include "flight/keyboard.h"
#include "flight/console.h"
#include "flight/target_labels.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/headless.h"
#include "support/game_buffers.h"
#include "support/test_support.h"

namespace {

// A 320 x 200, 8-bit header as a picture viewer expects it, planted in the
// pack's header block.
std::string bmp_header_template()
{
    // Standard BMP layout, a 14-byte file header then a 40-byte info header, little-endian fields.
    // The file size 65078 is 54 header bytes plus 1024 palette bytes (256 entries of 4) plus 64000
    // pixel bytes, and 1078 is where the pixels start.
    std::string h(54, '\0');
    auto put32 = [&](int at, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            h[at + i] = static_cast<char>(v >> (8 * i) & 255);
    };
    h[0] = 'B';
    h[1] = 'M';
    put32(2, 65078);
    put32(10, 1078);
    put32(14, 40);
    put32(18, 320);
    put32(22, 200);
    // Offset 26 is the plane count and 28 the bit depth; 34 holds the pixel byte count and 46 the
    // number of palette colours.
    h[26] = 1;
    h[28] = 8;
    put32(34, 64000);
    put32(46, 256);
    return h;
}

// Builds the value from the byte at at+3 down to at, so the bytes 36 FE 00 00 give 0xFE36, which
// is 65078.
uint32_t le32(const std::string& s, size_t at)
{
    uint32_t v = 0;
    for (int i = 3; i >= 0; --i)
        v = v << 8 | static_cast<uint8_t>(s[at + i]);
    return v;
}

struct bmp_picture {
    uint32_t width = 0, height = 0, bits = 0, pixels_at = 0;
    std::vector<std::array<uint8_t, 4>> palette;
    std::vector<uint8_t> pixels;  // top row first
};

// The reading a picture viewer makes: header fields, palette, rows stored
// bottom up.
bool read_bmp(const std::string& bytes, bmp_picture& p)
{
    // The size field must equal the real byte count, so a truncated or padded file is rejected
    // before the other fields are read.
    if (bytes.size() < 54 || bytes[0] != 'B' || bytes[1] != 'M' || le32(bytes, 2) != bytes.size())
        return false;
    p.pixels_at = le32(bytes, 10);
    p.width = le32(bytes, 18);
    p.height = le32(bytes, 22);
    p.bits = static_cast<uint8_t>(bytes[28]);
    const uint32_t colours = le32(bytes, 46);
    // Rows are taken as exactly width bytes with no padding, which matches the format for 320
    // because it is a multiple of four.
    if (p.bits != 8 || p.pixels_at + p.width * p.height > bytes.size())
        return false;
    for (uint32_t i = 0; i < colours; ++i) {
        std::array<uint8_t, 4> e;
        for (int k = 0; k < 4; ++k)
            e[k] = static_cast<uint8_t>(bytes[54 + 4 * i + k]);
        p.palette.push_back(e);
    }
    p.pixels.resize(p.width * p.height);
    // Stored row height-1-y becomes row y; for height 200, output row 0 comes from byte pixels_at
    // + 199 * width.
    for (uint32_t y = 0; y < p.height; ++y)
        for (uint32_t x = 0; x < p.width; ++x)
            p.pixels[y * p.width + x] = static_cast<uint8_t>(bytes[p.pixels_at + (p.height - 1 - y) * p.width + x]);
    return true;
}

// Put into snapshot_create_new, it reports every name as already existing by returning -1 with
// errno EEXIST, so the saver finds no free number.
int always_taken(const char*)
{
    errno = EEXIST;
    return -1;
}

struct snapshot_fixture : ::testing::Test {
    temp_game_tree tree;
    std::vector<uint8_t> original;

    void SetUp() override
    {
        // Running from bin makes the saver's ..\GALLERY and ..\MOVIES paths land inside the tree,
        // as the logged names in later tests show.
        ASSERT_EQ(0, chdir(tree.path("bin").c_str()));
        headless_reset();
        allocate_engine_buffers();
        set_graphics_mode();
        debug_log_reset();
        std::string pack(SUPPORT_PACK_BYTES, '\x5a');
        // The header goes 29980 bytes before the pack's end; every other pack byte stays 0x5a, so
        // a header taken from any other place would fail the comparison in the picture test.
        pack.replace(SUPPORT_PACK_BYTES - 29980, 54, bmp_header_template());
        tree.write("data/supports.qxt", pack);
        // Pixel value x + 3y, cut to 8 bits, gives each row a different pattern so a flipped or
        // shifted picture shows; for example (10,2) holds 16.
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x)
                frame[y * 320 + x] = static_cast<uint8_t>(x + 3 * y);
        original.assign(frame, frame + FRAME_BYTES);
        // Every entry stays below 64; the picture test expects each triple at 3i, 3i+1, 3i+2 times
        // 4 and stored in reverse order.
        for (int i = 0; i < 768; ++i)
            palette_shadow[i] = static_cast<uint8_t>((i * 7 + 1) % 64);
        // 33 is a marker: a pixel still 33 after a save was touched neither by the shutter nor by
        // the capture mark.
        std::memset(video_memory, 33, FRAME_BYTES);
        // Counter -1 makes the first gallery picture 00000000.BMP.
        snapshot_counter = -1;
        movie_recording = movie_deck_state = movie_no_flash = 0;
        movie_deck = 1;
        movie_frame_number = movie_frame_count = 0;
        brightness = 16;
        snapshot_create_new = real_create;
        stardrifter_x = stardrifter_y = stardrifter_z = 0;
        local_target = -1;
        remote_target_kind = 0;
        remote_label_record = local_label_record = -1;
        nearstar_body_count = 0;
        status_line_priority = 0;
        std::strcpy(status_line_long, "IDLE");
    }
    void TearDown() override { snapshot_create_new = real_create; }

    // Default member initializers run at construction, before SetUp, so this holds the creator in
    // place then; restoring it keeps a replaced creator from reaching the next test.
    int (*real_create)(const char*) = snapshot_create_new;

    bool screen_all(uint8_t v) const
    {
        for (int i = 0; i < FRAME_BYTES; ++i)
            if (video_memory[i] != v)
                return false;
        return true;
    }
};

TEST_F(snapshot_fixture, gallery_numbers_skip_every_existing_name)
{
    struct numbering_case {
        int32_t counter;
        std::vector<std::string> existing;
        const char* expected;
        int32_t counter_after;
    };
    // The name used is the counter plus one, wrapping from 99999999 to 00000000 and stepping past
    // each existing name; counter_after is the number written. For 99999998 with 99999999 and
    // 00000000 present, the search lands on 00000001.
    const numbering_case cases[] = {
        {-1, {}, "00000000.BMP", 0},
        {99999999, {}, "00000000.BMP", 0},
        {0, {"00000001.BMP", "00000002.BMP", "00000003.BMP"}, "00000004.BMP", 4},
        {99999998, {"99999999.BMP", "00000000.BMP"}, "00000001.BMP", 1},
        // Another spelling of the same name is the same picture.
        {-1, {"00000000.bmp"}, "00000001.BMP", 1},
        // Holes below the counter wait for the wrap.
        {5, {}, "00000006.BMP", 6},
    };
    for (const numbering_case& c : cases) {
        // The gallery is emptied through the shell between cases so each case sees only its own
        // existing names.
        std::system(("rm -f " + tree.path("GALLERY") + "/*").c_str());
        for (const std::string& name : c.existing)
            tree.write("GALLERY/" + name, "KEEP");
        snapshot_counter = c.counter;
        save_snapshot(0, 0);
        // 65078 bytes is a whole picture, and the existing files must still read KEEP, so no name
        // was overwritten.
        EXPECT_EQ(tree.read(std::string("GALLERY/") + c.expected).size(), 65078u) << c.expected;
        EXPECT_EQ(snapshot_counter, c.counter_after) << c.expected;
        for (const std::string& name : c.existing)
            EXPECT_EQ(tree.read("GALLERY/" + name), "KEEP") << name;
    }
}

TEST_F(snapshot_fixture, a_name_the_program_cannot_read_is_still_skipped)
{
    tree.write("GALLERY/00000000.BMP", "PRIVATE");
    // Mode 0 makes the file unreadable for a non-root user; the saver still counts the name as
    // taken and writes 00000001.
    ASSERT_EQ(0, chmod(tree.path("GALLERY/00000000.BMP").c_str(), 0));
    save_snapshot(0, 0);
    // Permissions go back so the tree helper can read the file.
    chmod(tree.path("GALLERY/00000000.BMP").c_str(), 0644);
    EXPECT_EQ(tree.read("GALLERY/00000000.BMP"), "PRIVATE");
    EXPECT_EQ(tree.read("GALLERY/00000001.BMP").size(), 65078u);
}

TEST_F(snapshot_fixture, the_picture_reads_back_as_the_frame_with_the_palette)
{
    save_snapshot(0, 0);
    const std::string bytes = tree.read("GALLERY/00000000.BMP");
    ASSERT_EQ(bytes.size(), 65078u);
    EXPECT_EQ(bytes.substr(0, 54), bmp_header_template());
    bmp_picture p;
    ASSERT_TRUE(read_bmp(bytes, p));
    EXPECT_EQ(p.width, 320u);
    EXPECT_EQ(p.height, 200u);
    EXPECT_EQ(p.pixels_at, 1078u);
    ASSERT_EQ(p.palette.size(), 256u);
    for (int i = 0; i < 256; ++i) {
        // palette_shadow[3i] is (21i+1)%64, [3i+1] is (21i+8)%64 and [3i+2] is (21i+15)%64; each
        // entry holds them reversed, times 4, then 0. For i=0 that is 60, 32, 4, 0.
        const std::array<uint8_t, 4> expected = {static_cast<uint8_t>((i * 21 + 15) % 64 * 4),
                                                 static_cast<uint8_t>((i * 21 + 8) % 64 * 4),
                                                 static_cast<uint8_t>((i * 21 + 1) % 64 * 4), 0};
        EXPECT_EQ(p.palette[i], expected) << i;
    }
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(p.pixels[y * 320 + x], static_cast<uint8_t>(x + 3 * y)) << x << "," << y;
    // The shutter is on the screen only.
    EXPECT_TRUE(screen_all(0));
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + FRAME_BYTES), original);
}

TEST_F(snapshot_fixture, without_the_pack_nothing_happens)
{
    ASSERT_EQ(0, unlink(tree.path("data/supports.qxt").c_str()));
    // Even with the second argument set, a missing pack stops the save before the counter moves,
    // the screen changes or frame is drawn on.
    save_snapshot(0, 1);
    EXPECT_FALSE(tree.exists("GALLERY/00000000.BMP"));
    EXPECT_EQ(snapshot_counter, -1);
    EXPECT_TRUE(screen_all(33));
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + FRAME_BYTES), original);
}

TEST_F(snapshot_fixture, all_names_taken_gives_too_many_snapshots)
{
    snapshot_create_new = always_taken;
    snapshot_counter = 4711;
    save_snapshot(0, 0);
    // When no number is free the status line says so and the counter keeps its value.
    EXPECT_STREQ(status_line_long, "TOO MANY SNAPSHOTS");
    EXPECT_EQ(snapshot_counter, 4711);
}

TEST_F(snapshot_fixture, a_picture_that_cannot_be_created_is_logged)
{
    // With the gallery folder gone creation fails, yet the counter has moved to 0; the log names
    // the path with backslashes relative to bin.
    ASSERT_EQ(0, rmdir(tree.path("GALLERY").c_str()));
    headless_key(0, ' ');
    save_snapshot(0, 0);
    EXPECT_EQ(snapshot_counter, 0);
    EXPECT_EQ(tree.read("ZEBdebug.log"), "Error. ih (-1) isn't valid. sn ..\\GALLERY\\00000000.BMP\r\n");
}

// A gallery the player's link refuses (another user's link, as root sees
// it, to root's folder) takes no picture, and a line says why, worded as
// every other refused file; the game's own line follows it unchanged.
TEST_F(snapshot_fixture, a_picture_refused_by_the_link_rule_says_why)
{
    // Giving a link another owner needs root, so elsewhere the test is skipped.
    if (geteuid() != 0)
        GTEST_SKIP() << "a link of another user's is set up as root";
    const std::string elsewhere = tree.path("elsewhere");
    ASSERT_EQ(0, mkdir(elsewhere.c_str(), 0755));
    ASSERT_EQ(0, rmdir(tree.path("GALLERY").c_str()));
    ASSERT_EQ(0, symlink(elsewhere.c_str(), tree.path("GALLERY").c_str()));
    // The link now belongs to uid 1 while its target is root's folder, the case the link rule
    // refuses.
    ASSERT_EQ(0, lchown(tree.path("GALLERY").c_str(), 1, 1));
    headless_key(0, ' ');
    save_snapshot(0, 0);
    EXPECT_FALSE(tree.exists("elsewhere/00000000.BMP"));
    EXPECT_EQ(tree.read("ZEBdebug.log"),
              "..\\GALLERY\\00000000.BMP is behind ../GALLERY, a link to " + elsewhere +
                  ", which is not the link owner's: the link is left as it is, not written.\r\n"
                  "Error. ih (-1) isn't valid. sn ..\\GALLERY\\00000000.BMP\r\n");
}

TEST_F(snapshot_fixture, movie_frames_replace_their_number_and_mark_the_screen)
{
    // With movie_recording set, frames go to MOVIES/ plus the deck as three digits, and the
    // gallery counter is left alone.
    movie_recording = 1;
    movie_deck = 7;
    movie_deck_state = 1;
    movie_no_flash = 1;
    movie_frame_number = 4;
    movie_frame_count = 10;
    // Deck state 1 with frame number 4 writes 00000005.BMP; afterwards the frame number is 5 and
    // the count has gone from 10 to 11.
    save_snapshot(0, 0);
    EXPECT_EQ(tree.read("MOVIES/007/00000005.BMP").size(), 65078u);
    EXPECT_EQ(movie_frame_number, 5);
    EXPECT_EQ(movie_frame_count, 11);
    EXPECT_EQ(snapshot_counter, -1);
    // No flash: the mark on row 198, columns 1..318, in 127 at brightness 16.
    for (int x = 0; x < 320; ++x)
        EXPECT_EQ(video_memory[198 * 320 + x], x == 0 || x == 319 ? 33 : 127) << x;
    // Rows other than 198 keep the marker 33.
    EXPECT_EQ(video_memory[197 * 320 + 5], 33);

    // Re-recording the deck: the old frame of the number is replaced; a
    // folder in the way is kept and its number skipped.
    tree.write("MOVIES/007/00000006.BMP", "OLD");
    ASSERT_EQ(0, mkdir(tree.path("MOVIES/007/00000007.BMP").c_str(), 0755));
    movie_deck_state = 0;
    movie_frame_number = 5;
    brightness = 39;
    // Frame 5 moves to 6 and replaces OLD; the next save meets a folder at 7, leaves it, and
    // writes 8.
    save_snapshot(0, 0);
    save_snapshot(0, 0);
    EXPECT_EQ(tree.read("MOVIES/007/00000006.BMP").size(), 65078u);
    EXPECT_EQ(tree.read("MOVIES/007/00000008.BMP").size(), 65078u);
    struct stat st;
    ASSERT_EQ(0, stat(tree.path("MOVIES/007/00000007.BMP").c_str(), &st));
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(movie_frame_number, 8);
    // At brightness 39 the mark uses colour 1 instead of 127.
    EXPECT_EQ(video_memory[198 * 320 + 1], 1);

    // With the flash, the whole screen goes black.
    movie_no_flash = 0;
    save_snapshot(0, 0);
    EXPECT_TRUE(screen_all(0));
    EXPECT_EQ(tree.read("MOVIES/007/00000009.BMP").size(), 65078u);
}

TEST_F(snapshot_fixture, the_capture_mark_turns_dark_above_brightness_38)
{
    movie_recording = 1;
    movie_deck = 3;
    movie_deck_state = 1;
    movie_no_flash = 1;
    struct mark_row {
        uint8_t brightness;
        uint8_t colour;
    };
    // Brightness 38 and below gives 127; 39 and above gives 1.
    const mark_row rows[] = {{10, 127}, {38, 127}, {39, 1}, {63, 1}};
    for (const mark_row& r : rows) {
        SCOPED_TRACE(static_cast<int>(r.brightness));
        std::memset(video_memory, 33, FRAME_BYTES);
        brightness = r.brightness;
        save_snapshot(0, 0);
        for (int x = 0; x < 320; ++x)
            EXPECT_EQ(video_memory[198 * 320 + x], x == 0 || x == 319 ? 33 : r.colour) << x;
        // Only that row: the picture itself is the frame's.
        EXPECT_EQ(video_memory[197 * 320 + 100], 33);
        EXPECT_EQ(video_memory[199 * 320 + 100], 33);
    }
    // Four saves starting from frame number 0 leave it at 4.
    EXPECT_EQ(movie_frame_number, 4);
}

TEST_F(snapshot_fixture, a_failing_movie_frame_ends_the_recording)
{
    movie_recording = 1;
    movie_deck = 12;  // no folder and none created
    headless_key(0, ' ');
    save_snapshot(0, 0);
    EXPECT_EQ(movie_recording, 0);
    // The frame number started at 0, so the attempted name is 00000001.BMP; the failed write
    // cleared movie_recording.
    EXPECT_NE(tree.read("ZEBdebug.log").find("sn ..\\MOVIES\\012\\00000001.BMP"), std::string::npos);
}

TEST_F(snapshot_fixture, a_wide_part_is_replaced_whole)
{
    tree.write("GALLERY/WIDE9998.BMP", "OLD PART");
    // A nonzero first argument names the file WIDE plus the number and leaves the gallery counter
    // at -1.
    save_snapshot(9998, 0);
    EXPECT_EQ(tree.read("GALLERY/WIDE9998.BMP").size(), 65078u);
    EXPECT_TRUE(save_leftovers(tree.path("GALLERY")).empty());
    EXPECT_EQ(snapshot_counter, -1);
    EXPECT_FALSE(tree.exists("GALLERY/00000000.BMP"));
}

// The caption as drawn by hand: the band, then each lit glyph pixel as 191
// minus what lies under it.
void stamp_by_hand(std::vector<uint8_t>& f, int x, int y, int w, int h, int tx, int ty, const std::string& text)
{
    // Fills the w by h band at (x,y) with 127. Glyphs are 3 by 5, five bytes per character, bit c
    // of row r lighting column c, and each character advances 4 pixels; every lit pixel becomes
    // 191 - 127 = 64 because it lies on the band.
    for (int r = y; r < y + h; ++r)
        for (int c = x; c < x + w; ++c)
            f[r * 320 + c] = 127;
    for (size_t i = 0; i < text.size(); ++i) {
        // Character code minus 32 picks the glyph, so a space is glyph 0.
        const uint8_t* glyph = &small_font[static_cast<size_t>(text[i] - 32) * 5];
        for (int r = 0; r < 5; ++r)
            for (int c = 0; c < 3; ++c)
                if (glyph[r] >> c & 1)
                    f[(ty + r) * 320 + tx + 4 * static_cast<int>(i) + c] = 191 - 127;
    }
}

TEST_F(snapshot_fixture, captions_name_the_location_and_the_target)
{
    // Body 2 is a moon of body 1; captions show body 1 as PLANET N@2 and moon number 4 as N@5, one
    // above the stored values.
    nearstar_body_count = 3;
    body_parent[0] = -1;
    body_parent[1] = -1;
    body_parent[2] = 1;
    body_moon_number[2] = 4;
    // Rounded to nearest, ties to even; y is shown growing upward.
    stardrifter_x = 1234.5;
    stardrifter_y = -20.5;
    stardrifter_z = -7.6;
    struct caption_case {
        int8_t local;
        const char* text;
    };
    const caption_case cases[] = {
        {-1, "LOCATION PARSIS: 1234;20;-8"},
        {1, "LOCATION PARSIS: 1234;20;-8 & TGT: PLANET N@2"},
        {2, "LOCATION PARSIS: 1234;20;-8 & TGT: MOON N@5 OF PLANET N@2"},
        // Last: moves the ship near the origin.
        {-2, "LOCATION PARSIS: 0;0;-2"},
    };
    for (const caption_case& c : cases) {
        std::memcpy(frame, original.data(), FRAME_BYTES);
        // -2 marks the last case: no target, and the ship moved so -0.4 and 0.3 show as 0 and -2.5
        // as -2.
        local_target = c.local == -2 ? -1 : c.local;
        if (c.local == -2) {
            stardrifter_x = -0.4;
            stardrifter_y = 0.3;
            stardrifter_z = -2.5;
        }
        save_snapshot(0, 1);
        EXPECT_STREQ(text_line, c.text);
        std::vector<uint8_t> expected = original;
        // Band at (2,191), 316 wide and 7 high, with text starting at (3,192).
        stamp_by_hand(expected, 2, 191, 316, 7, 3, 192, c.text);
        EXPECT_EQ(std::vector<uint8_t>(frame, frame + FRAME_BYTES), expected) << c.text;
        // The picture holds the caption.
        bmp_picture p;
        char name[32];
        std::snprintf(name, sizeof name, "GALLERY/%08d.BMP", snapshot_counter);
        ASSERT_TRUE(read_bmp(tree.read(name), p));
        // The saved picture equals the captioned frame, so the caption is drawn before the pixels
        // are written.
        EXPECT_EQ(p.pixels, expected);
    }
}

TEST_F(snapshot_fixture, captions_show_stored_labels_in_boxes)
{
    nearstar_body_count = 1;
    body_parent[0] = -1;
    local_target = 0;
    remote_target_kind = 1;
    remote_label_record = 12;
    local_label_record = 40;
    // Only the first twenty characters of each stored label appear in its box.
    std::strcpy(remote_label_text.data(), "ALPHA CENTRE  OF ALLS01");
    std::strcpy(local_label_text.data(), "HOMEWORLD OF THE KINP03");
    save_snapshot(0, 1);
    std::vector<uint8_t> expected = original;
    stamp_by_hand(expected, 2, 191, 316, 7, 3, 192, "LOCATION PARSIS: 0;0;0 & TGT: PLANET N@1");
    // The remote label box is at (14,14) and the local one 9 rows lower at (14,23), each 102 wide.
    stamp_by_hand(expected, 14, 14, 102, 7, 15, 15, "ALPHA CENTRE  OF ALL");
    stamp_by_hand(expected, 14, 23, 102, 7, 15, 24, "HOMEWORLD OF THE KIN");
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + FRAME_BYTES), expected);

    // A star without a stored label, a point target: no boxes.
    std::memcpy(frame, original.data(), FRAME_BYTES);
    // With both label records at -1, only the bottom caption is drawn.
    remote_label_record = local_label_record = -1;
    save_snapshot(0, 1);
    expected = original;
    stamp_by_hand(expected, 2, 191, 316, 7, 3, 192, "LOCATION PARSIS: 0;0;0 & TGT: PLANET N@1");
    EXPECT_EQ(std::vector<uint8_t>(frame, frame + FRAME_BYTES), expected);
}

TEST_F(snapshot_fixture, a_long_caption_is_cut_at_eighty_characters)
{
    nearstar_body_count = 3;
    body_parent[2] = 1;
    body_moon_number[2] = 9;
    local_target = 2;
    // Coordinates this large print in exponent form with 15 significant digits, and y again
    // appears with its sign flipped.
    stardrifter_x = -1.2345678901234567e300;
    stardrifter_y = 9.87654321e299;
    stardrifter_z = -5.5e288;
    save_snapshot(0, 1);
    const std::string full = "LOCATION PARSIS: -1.23456789012346e+300;-9.87654321e+299;-5.5e+288"
                             " & TGT: MOON N@10 OF PLANET N@2";
    // text_line keeps only the first 80 characters of the full caption.
    EXPECT_EQ(std::string(text_line), full.substr(0, 80));
}

} // namespace
