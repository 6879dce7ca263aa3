/*
 * Exercises the pack tool's checks and writers, both on the project's own assets and on broken
 * data made by hand. The helpers parse every source through project_sources, search the collected
 * problem texts for a phrase, and join those texts for failure messages. Each refusal test starts
 * from good data, usually the project's own, and changes one thing. It then expects the matching
 * check to report a problem naming that change, so the wording of the problems is part of what
 * these tests pin down. The layout tests read the packed bytes back at fixed offsets and compare
 * them with the writers' output for the same sources.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <limits>
#include <sstream>

#include "project_assets.h"

namespace {

// Parses every asset as the tool does. It fails the test when any parser complained, but still
// returns the sources.
pack_sources project_sources()
{
    pack_problems problems;
    pack_sources s = ::project_sources(problems);
    // EXPECT_TRUE builds its message only when the check fails, so front() is reached only when
    // problems holds at least one entry.
    EXPECT_TRUE(problems.empty()) << problems.front();
    return s;
}

// True when any problem text contains words as a substring; with no problems it is false.
bool mentions(const pack_problems& problems, const std::string& words)
{
    for (const std::string& p : problems)
        if (p.find(words) != std::string::npos)
            return true;
    return false;
}

// Each problem on its own line, for the failure messages; the result is empty when there are none.
std::string all(const pack_problems& problems)
{
    std::string out;
    for (const std::string& p : problems)
        out += p + "\n";
    return out;
}

TEST(pack_tool, the_projects_own_data_passes_every_check)
{
    const pack_sources s = project_sources();
    const pack_problems problems = check_pack_sources(s);
    EXPECT_TRUE(problems.empty()) << all(problems);
    // The hull may hold up to 116 polygons, and a 117th is refused further down. The flier must
    // have exactly 20, and the pack built from these sources has a fixed length of 60776 bytes.
    EXPECT_EQ(s.hull.polygons.size() <= 116, true);
    EXPECT_EQ(s.flier.polygons.size(), 20u);
    EXPECT_EQ(support_pack_bytes(s).size(), 60776u);
}

TEST(pack_tool, the_pack_holds_each_block_at_its_offset_from_the_end)
{
    const pack_sources s = project_sources();
    const std::vector<uint8_t> pack = support_pack_bytes(s);
    // Block offsets are counted back from the pack's end: at(offset) adds them to the end pointer,
    // so they are zero or negative.
    auto at = [&](int32_t offset) { return pack.data() + pack.size() + offset; };
    const std::vector<uint8_t> hull = model_file_bytes(s.hull);
    EXPECT_TRUE(std::equal(hull.begin(), hull.end(), at(STARDRIFTER_MODEL_OFFSET)));
    const std::vector<uint8_t> flier = model_file_bytes(s.flier);
    // The flier's model file must fill its block exactly, while the hull's is only compared where
    // it lies.
    EXPECT_EQ(flier.size(), FLIER_MODEL_BYTES);
    EXPECT_TRUE(std::equal(flier.begin(), flier.end(), at(FLIER_MODEL_OFFSET)));
    EXPECT_EQ(at(BMP_HEADER_OFFSET)[0], 'B');
    // The first sky cell entry is stored little-endian over two bytes, low byte first.
    EXPECT_EQ(at(SKY_CELL_LIST_OFFSET)[0] | at(SKY_CELL_LIST_OFFSET)[1] << 8, s.sky[0]);
    // Glyph 'I' (code 73) row 10: its stem, 6 columns in the middle of the
    // usable columns 4..31, is columns 15 to 20.
    const uint8_t* font = at(FONT_MASKS_OFFSET) + (73 - 32) * 144 + 10 * 4;
    // Assembles the row's four bytes, little-endian, into one 32-bit mask. Each glyph takes 144
    // bytes (36 rows of 4) and the glyphs start from code 32, so glyph 73 row 10 starts at 41 *
    // 144 + 40 = 5944.
    const uint32_t mask = font[0] | font[1] << 8 | font[2] << 16 | static_cast<uint32_t>(font[3]) << 24;
    // The expected mask sets exactly the bits that glyph_art_bit gives for art columns 15 to 20.
    // Any stray bit, or any missing stem column, fails the test.
    uint32_t bar = 0;
    for (int i = 15; i <= 20; ++i)
        bar |= 1u << glyph_art_bit(i);
    EXPECT_EQ(mask, bar);
}

TEST(pack_tool, model_files_keep_the_readers_layout)
{
    pack_problems problems;
    // One triangle in unit 2, whose coordinates the writer divides by 2.
    const pack_model m = parse_model_text("model t\nunit 2\npoly 0 colour 20\n v 2 4 6\n v 8 10 12\n v 0 2 0\n",
                                          "t", problems);
    ASSERT_TRUE(problems.empty());
    const std::vector<uint8_t> bytes = model_file_bytes(m);
    // The layout read back is three leading bytes, then four x, four y and four z floats, then the
    // colour byte: 3 + 48 + 1 = 52.
    ASSERT_EQ(bytes.size(), 52u);
    EXPECT_EQ(bytes[0], 1);
    EXPECT_EQ(bytes[2], 3);
    float x1, z0, x3;
    // x[1] lies at 3 + 4 and x[3] at 3 + 12. z[0] lies at 3 + 32, past the 16 bytes each of x and
    // y. So x1 is 8 / 2 = 4 and z0 is 6 / 2 = 3.
    std::memcpy(&x1, &bytes[3 + 4], 4);
    std::memcpy(&x3, &bytes[3 + 12], 4);
    std::memcpy(&z0, &bytes[3 + 32], 4);
    EXPECT_EQ(x1, 4.0f);   // divided by the unit
    EXPECT_EQ(x3, 0.0f);   // a triangle's fourth vertex
    EXPECT_EQ(z0, 3.0f);
    EXPECT_EQ(bytes[51], 20);
}

TEST(pack_tool, refuses_broken_polygons)
{
    const float nan = std::numeric_limits<float>::quiet_NaN();
    // Builds a four-vertex polygon from its coordinate columns.
    auto quad = [](std::array<float, 4> x, std::array<float, 4> y, std::array<float, 4> z, uint8_t colour) {
        pack_polygon p;
        p.count = 4;
        p.x = x;
        p.y = y;
        p.z = z;
        p.colour = colour;
        return p;
    };
    // A unit square in z = 0 with colour 20, which every rule accepts; each broken case is paired
    // with it.
    const pack_polygon square = quad({0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, 20);
    // Each case gives one bad polygon, the colour rule to check it under, and a phrase its problem
    // must contain. The bad polygons are: five vertices, a NaN, one corner lifted out of the
    // plane, a corner pulled inside, four points on a line, and colours 1 and 127, refused for
    // intensities 1 and 63. Colour 84 fails only under first_bank.
    struct {
        pack_polygon polygon;
        colour_rule rule;
        const char* problem;
    } cases[] = {
        {[&] { auto p = square; p.count = 5; return p; }(), colour_rule::any_bank, "5 vertices"},
        {quad({0, 1, nan, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, 20), colour_rule::any_bank, "not a finite"},
        {quad({0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0.5f}, 20), colour_rule::any_bank, "not planar"},
        {quad({0, 1, 0.2f, 0}, {0, 0, 0.2f, 1}, {0, 0, 0, 0}, 20), colour_rule::any_bank, "not convex"},
        {quad({0, 1, 2, 3}, {0, 1, 2, 3}, {0, 0, 0, 0}, 20), colour_rule::any_bank, "degenerate"},
        {quad({0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, 1), colour_rule::any_bank, "intensity 1"},
        {quad({0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, 127), colour_rule::any_bank, "intensity 63"},
        {quad({0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, 84), colour_rule::first_bank, "outside the first bank"},
    };
    for (const auto& c : cases) {
        pack_model m;
        m.name = "m";
        // The good square comes first, so any problem found must come from the case's polygon in
        // second place.
        m.polygons = {square, c.polygon};
        pack_problems problems;
        check_model_polygons(m, c.rule, HULL_LOAD_SCALE, problems);
        EXPECT_TRUE(mentions(problems, c.problem)) << c.problem << ": " << all(problems);
    }
    // Colour 84 under any_bank passes, which shows the last case failed only because of its rule.
    pack_model fine;
    fine.polygons = {square, quad({0, 1, 1, 0}, {0, 0, 1, 1}, {0, 0, 0, 0}, 84)};
    pack_problems none;
    check_model_polygons(fine, colour_rule::any_bank, HULL_LOAD_SCALE, none);
    EXPECT_TRUE(none.empty()) << all(none);

    // 4e37 is a finite float; times 15 it is 6e38, past the largest (3.4e38).
    pack_model wide;
    wide.name = "wide";
    wide.polygons = {quad({0, 4e37f, 4e37f, 0}, {0, 0, 4e37f, 4e37f}, {0, 0, 0, 0}, 20)};
    pack_problems at_one;
    // At scale 1 on every axis the corners stay finite, so the same model passes; only
    // HULL_LOAD_SCALE carries them past the float range.
    check_model_polygons(wide, colour_rule::any_bank, {1, 1, 1}, at_one);
    EXPECT_TRUE(at_one.empty()) << all(at_one);
    pack_problems at_hull;
    check_model_polygons(wide, colour_rule::any_bank, HULL_LOAD_SCALE, at_hull);
    EXPECT_TRUE(mentions(at_hull, "not a finite number at the load scale")) << all(at_hull);
    // Along z the walkers are stretched up to 1.25 times and the fliers up
    // to 1.75: 2.2e38 becomes 2.75e38 and 3.85e38.
    pack_model long_one;
    long_one.name = "long";
    long_one.polygons = {quad({0, 1e38f, 1e38f, 0}, {0, 0, 0, 0}, {0, 0, 2.2e38f, 2.2e38f}, 20)};
    pack_problems as_walker, as_flier;
    // The same model stays finite at walker scale and overflows at flier scale, so each animal
    // must be checked at its own scale.
    check_model_polygons(long_one, colour_rule::first_bank, WALKER_LOAD_SCALE, as_walker);
    check_model_polygons(long_one, colour_rule::first_bank, FLIER_LOAD_SCALE, as_flier);
    EXPECT_TRUE(as_walker.empty()) << all(as_walker);
    EXPECT_TRUE(mentions(as_flier, "not a finite")) << all(as_flier);
}

TEST(pack_tool, refuses_models_the_poses_cannot_address)
{
    // Each block changes one copy of a project model so that a pose list, a vertex or a block size
    // no longer fits, and expects the problem to name it.
    const pack_sources s = project_sources();
    {
        // The walker's lists reach polygon 51.
        pack_model walker = s.walker;
        // With 50 polygons the indices end at 49, so lists that reach polygon 51 point past the
        // model.
        walker.polygons.resize(50);
        pack_problems problems;
        check_walker(walker, problems);
        EXPECT_TRUE(mentions(problems, "walker_head_list moves polygon 51")) << all(problems);
    }
    {
        // Polygon 10 must be a quad: its vertex 3 moves with the leg.
        pack_model walker = s.walker;
        walker.polygons[10].count = 3;
        pack_problems problems;
        check_walker(walker, problems);
        EXPECT_TRUE(mentions(problems, "vertex 3 of polygon 10")) << all(problems);
    }
    {
        pack_model walker = s.walker;
        // Padding the model to 300 polygons with copies of polygon 0 makes its file larger than
        // the walker's block.
        walker.polygons.resize(300, walker.polygons[0]);
        pack_problems problems;
        check_walker(walker, problems);
        EXPECT_TRUE(mentions(problems, "do not fit its 14632-byte block")) << all(problems);
    }
    {
        pack_model flier = s.flier;
        // One polygon fewer than the 20 the flier needs. Both the count and the fold list's
        // reference to polygon 19, now gone, are reported.
        flier.polygons.pop_back();
        pack_problems problems;
        check_flier(flier, problems);
        EXPECT_TRUE(mentions(problems, "19 polygons")) << all(problems);
        EXPECT_TRUE(mentions(problems, "flier_fold_list moves polygon 19")) << all(problems);
    }
    {
        // A pivot the model lacks.
        pack_model critter1 = s.critter1;
        // Cut to 36 polygons, critter1 no longer has what the pivot 36:0 refers to.
        critter1.polygons.resize(36);
        pack_problems problems;
        check_critter1(critter1, s.walker, problems);
        EXPECT_TRUE(mentions(problems, "the pivot 36:0 does not exist")) << all(problems);
    }
    {
        // critter1 is posed in the walker-sized work slot.
        pack_model walker = s.walker;
        // The walker is cut to 39 polygons while critter1 keeps all of its own, so critter1 no
        // longer fits the work slot sized from the walker.
        walker.polygons.resize(39);
        pack_problems problems;
        check_critter1(s.critter1, walker, problems);
        EXPECT_TRUE(mentions(problems, "more than the walker's 39")) << all(problems);
    }
}

TEST(pack_tool, refuses_animals_that_overflow_the_store)
{
    const pack_sources s = project_sources();
    // 136 nW + 1360 + 68 n4 <= 20480: with n4 = 40, nW = 120 fits and 121 does not.
    pack_model walker = s.walker, critter1 = s.critter1;
    // The fixed 1360 matches 68 for each of the flier's 20 polygons. With 120 walker polygons,
    // 16320 + 1360 + 2720 = 20400 fits in 20480. With 121, 16456 + 1360 + 2720 = 20536, the figure
    // the problem reports.
    critter1.polygons.resize(40, critter1.polygons[0]);
    walker.polygons.resize(120, walker.polygons[0]);
    pack_problems fits;
    check_surface_budget(walker, s.flier, critter1, fits);
    EXPECT_TRUE(fits.empty()) << all(fits);
    walker.polygons.resize(121, walker.polygons[0]);
    pack_problems over;
    check_surface_budget(walker, s.flier, critter1, over);
    EXPECT_TRUE(mentions(over, "need 20536 bytes")) << all(over);
}

TEST(pack_tool, refuses_a_hull_that_closes_the_cabin_or_its_block)
{
    // Each intruder is a quad that blocks one area the hull must leave open, and each must be
    // reported by the name of that area.
    const pack_sources s = project_sources();
    struct {
        std::array<float, 4> x, y, z;   // cabin units
        const char* problem;
    } intruders[] = {
        {{-500, 500, 500, -500}, {100, 100, 300, 300}, {-2000, -2000, -2000, -2000}, "the cabin where the observer"},
        {{-500, 500, 500, -500}, {-100, -100, 100, 100}, {100, 100, 100, 100}, "the onboard display"},
        {{3400, 3400, 3400, 3400}, {-200, -200, 100, 100}, {-2000, -2200, -2200, -2000}, "the console screens"},
        {{-300, 300, 300, -300}, {-1000, -1000, -1000, -1000}, {-3400, -3400, -2800, -2800}, "the dome and the lift"},
    };
    for (const auto& c : intruders) {
        pack_model hull = s.hull;
        pack_polygon p;
        p.count = 4;
        for (int k = 0; k < 4; ++k) {
            // Cabin units are stored units times 15, the hull's load scale, so dividing by 15
            // places the quad where the cabin will see it.
            p.x[k] = c.x[k] / 15;
            p.y[k] = c.y[k] / 15;
            p.z[k] = c.z[k] / 15;
        }
        p.colour = 30;
        hull.polygons.push_back(p);
        pack_problems problems;
        check_hull(hull, problems);
        EXPECT_TRUE(mentions(problems, c.problem)) << c.problem << ": " << all(problems);
    }
    // A hull corner that only the cabin's scale of 15 takes past the float range.
    pack_model far = s.hull;
    // 4e37 is finite as stored; only at the load scale of 15 does the check find it is not.
    far.polygons[0].x[1] = 4e37f;
    pack_problems far_problems;
    check_hull(far, far_problems);
    EXPECT_TRUE(mentions(far_problems, "not a finite number")) << all(far_problems);

    pack_model big = s.hull;
    // One polygon past the hull's limit of 116.
    big.polygons.resize(117, big.polygons[0]);
    pack_problems problems;
    check_hull(big, problems);
    EXPECT_TRUE(mentions(problems, "117 polygons")) << all(problems);
}

TEST(pack_tool, refuses_glyphs_outside_the_letter_face)
{
    // Each pair sets one bit in glyph 65's art: rows 1 and 34, which lie outside the letter face;
    // art columns 1 and 3, which never show; and raw bit 0. Each must be refused with a problem
    // naming glyph 65.
    const pack_sources s = project_sources();
    // Columns 0..3 never show: the left edge's strip is lost to the pixels'
    // sampling one to their right.
    for (const auto& [row, bit] : {std::pair{1, glyph_art_bit(10)}, std::pair{34, glyph_art_bit(10)},
                                   std::pair{10, glyph_art_bit(1)}, std::pair{10, glyph_art_bit(3)},
                                   std::pair{10, 0}}) {
        font_masks_block font = s.font;
        font[static_cast<size_t>((65 - 32) * FONT_GLYPH_ROWS + row)] |= 1u << bit;
        pack_problems problems;
        check_font(font, problems);
        EXPECT_TRUE(mentions(problems, "glyph 65 row")) << row << " " << bit << ": " << all(problems);
    }
    font_masks_block blank = s.font;
    // Clearing every row of glyph 66 must be reported as an empty glyph.
    std::fill_n(blank.begin() + (66 - 32) * FONT_GLYPH_ROWS, FONT_GLYPH_ROWS, 0u);
    pack_problems problems;
    check_font(blank, problems);
    EXPECT_TRUE(mentions(problems, "glyph 66 is empty")) << all(problems);

    pack_problems parse;
    // Art with a single glyph whose one row is 36 columns wide. The too-wide row is refused, and
    // glyph 33, which must follow glyph 32, is reported missing.
    parse_glyph_art("glyph 32\n" + std::string(36, '.') + "\n", parse);
    EXPECT_TRUE(mentions(parse, "36 columns")) << all(parse);
    EXPECT_TRUE(mentions(parse, "glyph 33 is missing")) << all(parse);
}

TEST(pack_tool, refuses_sky_cells_that_leave_the_frame_or_the_map)
{
    // The generated list must pass unchanged; each case below breaks a copy of it.
    const sky_cell_block good = make_sky_cell_list();
    pack_problems none;
    check_sky_cell_list(good, none);
    EXPECT_TRUE(none.empty()) << all(none);

    sky_cell_block low = good;
    low[100] = 2246;   // the lowest frame offset would put it before the frame
    pack_problems problems;
    check_sky_cell_list(low, problems);
    EXPECT_TRUE(mentions(problems, "can leave the frame")) << all(problems);

    sky_cell_block high = good;
    high[100] = 62715;   // the highest offset would put its last row past the frame
    problems.clear();
    check_sky_cell_list(high, problems);
    EXPECT_TRUE(mentions(problems, "can leave the frame")) << all(problems);

    sky_cell_block greedy = good;
    // Entries from 3200 on become 65535, the largest 16-bit value, so the skips add up to more
    // than the sky bytes hold.
    for (size_t i = 3200; i < greedy.size(); ++i)
        greedy[i] = 65535;   // long skips read past the sky map's end
    problems.clear();
    check_sky_cell_list(greedy, problems);
    EXPECT_TRUE(mentions(problems, "sky bytes")) << all(problems);

    sky_cell_block holed = good;
    // Every entry below 64000 that equals the given value becomes 64001, and the check must find
    // the hole this leaves.
    for (size_t i = 0; i < holed.size(); ++i)
        if (holed[i] < 64000 && holed[i] == 643 + 102 * 320 + 5 * 30)
            holed[i] = 64001;
    problems.clear();
    check_sky_cell_list(holed, problems);
    EXPECT_TRUE(mentions(problems, "a hole")) << all(problems);
}

TEST(pack_tool, refuses_globe_points_that_leave_the_globe_or_the_map)
{
    // The globe's point list follows the same pattern: the good list passes, and each broken copy
    // must name its problem.
    const globe_point_block good = make_globe_point_list();
    pack_problems none;
    check_globe_point_list(good, none);
    EXPECT_TRUE(none.empty()) << all(none);

    globe_point_block outside = good;
    // The point {80, 100} lies beyond the globe's rim.
    outside[5000] = {80, 100};
    pack_problems problems;
    check_globe_point_list(outside, problems);
    EXPECT_TRUE(mentions(problems, "outside the globe's rim")) << all(problems);

    globe_point_block greedy = good;
    for (size_t i = 11000; i < greedy.size(); ++i)
        greedy[i] = {100, static_cast<int8_t>(-1)};   // 255 bytes each
    problems.clear();
    check_globe_point_list(greedy, problems);
    EXPECT_TRUE(mentions(problems, "map bytes")) << all(problems);

    globe_point_block early = good;
    early[0] = {0, 0};   // a point before the leading skip reads before the map
    problems.clear();
    check_globe_point_list(early, problems);
    EXPECT_TRUE(mentions(problems, "before the map")) << all(problems);

    globe_point_block holed = good;
    // Every entry that is not a 100 entry and lies within 5 of 0 on both axes becomes {100, 1}.
    // This leaves the middle of the globe without points.
    for (auto& e : holed)
        if (e[0] != 100 && std::abs(e[0]) < 6 && std::abs(e[1]) < 6)
            e = {100, 1};
    problems.clear();
    check_globe_point_list(holed, problems);
    EXPECT_TRUE(mentions(problems, "a hole")) << all(problems);
}

TEST(pack_tool, the_picture_header_and_the_label_file)
{
    const auto header = make_bmp_header();
    pack_problems none;
    check_bmp_header(header, none);
    EXPECT_TRUE(none.empty()) << all(none);
    // These are the standard BMP fields: the pixel data offset at byte 10, the width at 18 and the
    // height at 22, each read little-endian from its low two bytes. 1078 is the 14-byte file
    // header, plus the 40-byte info header, plus 256 palette entries of 4 bytes.
    EXPECT_EQ(header[18] | header[19] << 8, 320);
    EXPECT_EQ(header[22] | header[23] << 8, 200);
    EXPECT_EQ(header[10] | header[11] << 8, 1078);
    auto wide = header;
    wide[18] = 0x94;   // 916, as a wrong template would have it
    wide[19] = 0x03;
    pack_problems problems;
    check_bmp_header(wide, problems);
    EXPECT_TRUE(mentions(problems, "width is 916")) << all(problems);

    const auto labels = empty_star_label_file();
    EXPECT_EQ(labels[0], 1);
    EXPECT_TRUE(std::all_of(labels.begin() + 1, labels.end(), [](uint8_t b) { return b == 0; }));
}

} // namespace
