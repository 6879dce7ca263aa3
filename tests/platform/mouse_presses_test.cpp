/*
 * Tests the mouse press record: window button events go in through down, up and clear, and each
 * poll gives a word with bit 1 for left, 2 for right and 4 for middle. A script player turns
 * letters into those calls and collects each poll's word. A table of scripts with their expected
 * words checks that a press made between polls still shows at the next poll, and its release at
 * the poll after. Buttons numbered outside 0 to 2 leave the word at 0.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/mouse_presses.h"

namespace {

// Plays a script of window events and polls: L, R, M press the left, right
// and middle buttons, l, r, m let them go, c forgets everything (the pointer
// is released), | polls. Gives the button word of each poll.
std::vector<uint16_t> play(const std::string& script)
{
    // A fresh record for each script, so no case inherits another's presses.
    mouse_presses m;
    std::vector<uint16_t> polls;
    for (char c : script) {
        switch (c) {
        case 'L': mouse_presses_down(m, 0); break;
        case 'R': mouse_presses_down(m, 1); break;
        case 'M': mouse_presses_down(m, 2); break;
        case 'l': mouse_presses_up(m, 0); break;
        case 'r': mouse_presses_up(m, 1); break;
        case 'm': mouse_presses_up(m, 2); break;
        case 'c': mouse_presses_clear(m); break;
        case '|': polls.push_back(mouse_presses_poll(m)); break;
        // A bad letter fails the case, but the rest of the script still plays.
        default: ADD_FAILURE() << "unknown script letter " << c;
        }
    }
    return polls;
}

TEST(mouse_presses, every_press_reaches_a_poll_and_every_release_the_next)
{
    struct press_case {
        const char* what;
        const char* script;
        std::vector<uint16_t> polls;
    };
    // For example "RrRrR||||||r|" gives 2 then 0 for each of the two clicks, then 2 at two polls
    // while the third is held, then 0 after its release.
    const press_case cases[] = {
        {"no button", "||", {0, 0}},
        {"a click between two polls", "Rr|||", {2, 0, 0}},
        {"a press held across polls", "R||r||", {2, 2, 0, 0}},
        {"a press made and held since the poll", "|R|r|", {0, 2, 0}},
        {"two clicks between two polls", "RrRr|||||", {2, 0, 2, 0, 0}},
        {"two clicks and a held third between two polls", "RrRrR||||||r|",
         {2, 0, 2, 0, 2, 2, 0}},
        {"let go and pressed again between two polls", "R|rR||r||", {2, 0, 2, 0, 0}},
        {"let go and clicked twice while a press was shown", "R|rRrRr|||||", {2, 0, 2, 0, 2, 0}},
        {"left and right at once", "LlR||r|", {3, 2, 0}},
        {"middle", "Mm||", {4, 0}},
        {"a repeated down without an up is one press", "RR||r||", {2, 2, 0, 0}},
        {"an up without a down", "r||", {0, 0}},
        {"six clicks between two polls: four are kept", "RrRrRrRrRrRr|||||||||||",
         {2, 0, 2, 0, 2, 0, 2, 0, 0, 0, 0}},
        {"forgotten when the pointer is released", "RrRc|R|r|", {0, 2, 0}},
        {"a held press forgotten gives no release later", "R|c|r|", {2, 0, 0}},
    };
    for (const press_case& c : cases)
        EXPECT_EQ(play(c.script), c.polls) << c.what;
}

TEST(mouse_presses, buttons_outside_the_three_are_ignored)
{
    mouse_presses m;
    mouse_presses_down(m, -1);
    mouse_presses_down(m, 3);
    mouse_presses_down(m, 15);
    EXPECT_EQ(mouse_presses_poll(m), 0);
    mouse_presses_up(m, 3);
    EXPECT_EQ(mouse_presses_poll(m), 0);
}

} // namespace
