#include "flight/main_loop.h"

#include "engine/frame.h"
#include "engine/input.h"
#include "engine/status_line.h"
#include "engine/video.h"
#include "platform/platform.h"

int16_t capsule_counter;
int16_t capsule_motion;
uint8_t capsule_away;
float hud_gravity_target;
int16_t space_fade_level = 64;
uint8_t goes_redraw;
int32_t right_press_tick;
uint8_t restart_requested;

// PLACEHOLDER for the frame of the main loop in space: it clears, presents
// and paces frames until Esc, and nothing else of the frame runs yet.
void space_main_loop()
{
    for (;;) {
        mark_clock_tick();
        age_status_line();
        poll_mouse();
        mouse_buttons = 0;

        clear_frame(frame, 0);
        frame_dwords = FRAME_DWORDS_FULL;
        copy_frame(video_memory, frame);
        frame_dwords = FRAME_DWORDS_VIEW;

        wait_clock_tick();

        while (key_waiting()) {
            uint16_t key = read_key();
            if (key == KEY_EXTENDED) {
                (void)read_key();
                continue;
            }
            if (key == KEY_ESC)
                return;
        }
        if (plat_quit_requested())
            return;
    }
}
