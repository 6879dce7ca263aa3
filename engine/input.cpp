#include "engine/input.h"

#include "platform/platform.h"

int16_t mouse_dx, mouse_dy;
int16_t mouse_sum_x, mouse_sum_y;
uint16_t mouse_buttons;

uint16_t read_key()
{
    while (!plat_key_waiting())
        plat_idle();
    return plat_key_take();
}

uint16_t key_waiting() { return plat_key_waiting() ? 1 : 0; }

uint16_t wait_key()
{
    // A report that waits for a key must not hold a player who has asked
    // to leave (the window closed, SIGINT, SIGTERM): the quit ends the wait
    // as Esc would, the report stays in the log, and the program goes on
    // to leave.
    while (!key_waiting()) {
        if (plat_quit_requested())
            return KEY_ESC;
        plat_idle();
    }
    return read_key();
}

uint16_t init_mouse()
{
    if (!plat_mouse_reset())
        return 0;
    // Read the motion and press counters once so both start from zero.
    int16_t dx, dy;
    plat_mouse_motion(dx, dy);
    (void)plat_mouse_buttons();
    return 1;
}

void poll_mouse()
{
    plat_mouse_motion(mouse_dx, mouse_dy);
    mouse_sum_x = static_cast<int16_t>(mouse_sum_x + mouse_dx);
    mouse_sum_y = static_cast<int16_t>(mouse_sum_y + mouse_dy);
    uint16_t buttons = plat_mouse_buttons();
    // A poll with no button down keeps the last press until it is consumed.
    if (buttons != 0)
        mouse_buttons = buttons;
}
