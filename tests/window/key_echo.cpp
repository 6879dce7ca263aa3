// The window's keyboard on its own, for the key test: opens the window,
// then, busy for a while between polls like a slow frame, prints every
// byte the platform's key buffer hands out, one per line, until Esc.
#include <chrono>
#include <cstdio>
#include <thread>

#include "platform/platform.h"

int main()
{
    plat_init();
    plat_set_video_mode(plat_video_mode::graphics);
    std::printf("ready\n");
    std::fflush(stdout);
    for (;;) {
        // No events are taken meanwhile: whatever is typed now is handled
        // in one batch at the next poll.
        std::this_thread::sleep_for(std::chrono::milliseconds(400));
        while (plat_key_waiting()) {
            const uint8_t code = plat_key_take();
            std::printf("%u\n", code);
            std::fflush(stdout);
            if (code == 27) {
                plat_shutdown();
                return 0;
            }
        }
    }
}
