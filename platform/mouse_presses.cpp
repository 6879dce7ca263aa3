#include "platform/mouse_presses.h"

namespace {

bool valid(int button) { return button >= 0 && button < MOUSE_BUTTON_COUNT; }

} // namespace

void mouse_presses_down(mouse_presses& m, int button)
{
    if (!valid(button))
        return;
    const uint16_t bit = static_cast<uint16_t>(1u << button);
    // A second down without an up in between is the same press.
    if (m.held & bit)
        return;
    m.held |= bit;
    if (m.unreported[button] < MOUSE_PRESSES_KEPT)
        ++m.unreported[button];
}

void mouse_presses_up(mouse_presses& m, int button)
{
    if (!valid(button))
        return;
    m.held &= static_cast<uint16_t>(~(1u << button));
}

uint16_t mouse_presses_poll(mouse_presses& m)
{
    uint16_t now = 0;
    for (int button = 0; button < MOUSE_BUTTON_COUNT; ++button) {
        const uint16_t bit = static_cast<uint16_t>(1u << button);
        bool down;
        if (m.reported & bit) {
            // Still the press the last poll reported, unless it was let go
            // since: then this poll shows the release, and a newer press
            // waits for the next one.
            down = (m.held & bit) && m.unreported[button] == 0;
        } else {
            down = m.unreported[button] > 0;
            if (down)
                --m.unreported[button];
        }
        if (down)
            now |= bit;
    }
    m.reported = now;
    return now;
}

void mouse_presses_clear(mouse_presses& m) { m = mouse_presses{}; }
