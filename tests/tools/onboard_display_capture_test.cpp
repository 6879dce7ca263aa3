// The onboard display as the window shows it: the project's own glyphs,
// frames of the loop in space from the seat, the presented screen through
// the DAC. The window test's threshold for "the display glows in the middle
// of the view" comes from the counts this prints.
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>

#include "engine/saved_state.h"
#include "engine/support_pack.h"
#include "project_assets.h"
#include "support/space_fixture.h"

namespace {

// Pixels of the middle of the view (columns 64..255, rows 60..149) whose
// grey level, as the window shows the 6-bit DAC value (v << 2 | v >> 4), is
// above 4% of white: the window test's own measure.
int lit_in_the_middle(const headless_capture& capture)
{
    int lit = 0;
    for (int y = 60; y < 150; ++y)
        for (int x = 64; x < 256; ++x) {
            const uint8_t index = capture.screen[static_cast<size_t>(y * 320 + x)];
            double grey = 0;
            const double weights[3] = {0.2126, 0.7152, 0.0722};
            for (int c = 0; c < 3; ++c) {
                const int v = capture.dac[static_cast<size_t>(index * 3 + c)];
                grey += weights[c] * ((v << 2) | (v >> 4));
            }
            lit += grey > 0.04 * 255;
        }
    return lit;
}

struct display_capture : space_fixture {
    void SetUp() override
    {
        space_fixture::SetUp();
        ASSERT_TRUE(load_project_font());
        menus_always_onscreen = 1;
        menu_page = 0;
    }

    int lit_after_frames(uint16_t menu)
    {
        active_menu = previous_menu = menu;
        run(25);
        return lit_in_the_middle(headless_captures().back());
    }
};

TEST_F(display_capture, the_flight_control_page_lights_the_middle_of_the_view_far_beyond_the_stars)
{
    const int stars_only = lit_after_frames(4);
    const int with_page = lit_after_frames(1);
    std::printf("lit in the middle: display off %d, flight control page %d\n", stars_only, with_page);
    EXPECT_LT(stars_only, 60);
    EXPECT_GT(with_page, 600);
}

} // namespace
