// Plants a game in a game tree for the window test: a game state, written by
// the game's own writer, whose local target is a planet that can be landed
// on, and a surface position file beside it, so that the program starts on
// that planet's surface.
#include <unistd.h>

#include <cstdio>
#include <ctime>

#include "engine/arena.h"
#include "flight/game_state.h"
#include "flight/planets_view.h"
#include "engine/saved_state.h"
#include "galaxy/game_clock.h"
#include "galaxy/orbits.h"
#include "galaxy/surface_map.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "surface/surface_file.h"
#include "surface/surface_state.h"
#include "support/landable_body.h"

namespace {

// The longitude in the middle of the body's day side now, by the real
// clock the program will read: the test looks at sky and ground in daylight
// whatever the hour it runs. The night moves one degree in a minute or more,
// and the middle of the day lies 115 degrees from either end of the night.
int16_t daylit_longitude(int16_t body)
{
    const std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    game_time = clock_seconds_since_1984(static_cast<int16_t>(utc.tm_year + 1900),
                                         static_cast<uint8_t>(utc.tm_mon + 1), static_cast<uint8_t>(utc.tm_mday),
                                         static_cast<uint8_t>(utc.tm_hour), static_cast<uint8_t>(utc.tm_min),
                                         static_cast<uint8_t>(utc.tm_sec));
    body_position(body);
    generate_surface_map(body, body_type[body], body_map_seed(body), MAP_NO_PALETTE);
    return static_cast<int16_t>((body_night_end[body] + 115) % 360);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || chdir(argv[1]) != 0 || chdir("bin") != 0) {
        std::fprintf(stderr, "usage: plant_surface_visit GAME_DIR (with GAME_DIR/bin)\n");
        return 2;
    }
    // Quartz or thin air, whose ground stands apart from the sky; a thick
    // atmosphere's haze looks much like its sky.
    int16_t body = find_landable_system(8, 5);
    if (body < 0)
        body = find_landable_system(2, 2);
    if (body < 0) {
        std::fprintf(stderr, "no landable body near the start\n");
        return 1;
    }
    local_target = static_cast<int8_t>(body);
    if (!allocate_start_up_buffers()) {
        std::fprintf(stderr, "no memory for the surface map\n");
        return 1;
    }
    const int16_t longitude = daylit_longitude(body);
    // The ship waits well away from the star.
    stardrifter_x = nearstar_x;
    stardrifter_y = nearstar_y;
    stardrifter_z = nearstar_z - 1e6;
    save_game_state();

    surface_bin_record r{};
    r.landing_longitude = longitude;
    r.landing_latitude = 60;
    r.pod_position = {100, 102, 0, 0};
    r.observer_x = AREA_CENTRE;
    r.observer_y = 0; // below any ground: it is stood on the ground at once
    r.observer_z = AREA_CENTRE;
    r.observer_pitch = -20;
    r.observer_yaw = 0;
    r.hud_bar_position = 180;
    r.hud_bar_lowered = 1;
    uint8_t bytes[SURFACE_FILE_BYTES];
    encode_surface_record(r, bytes);
    FILE* f = std::fopen("../data/Surface.BIN", "wb");
    if (!f || std::fwrite(bytes, 1, sizeof bytes, f) != sizeof bytes || std::fclose(f) != 0) {
        std::fprintf(stderr, "cannot write Surface.BIN\n");
        return 1;
    }
    std::printf("planted: star %.0f %.0f %.0f, body %d of type %d, longitude %d in daylight\n", nearstar_x,
                nearstar_y, nearstar_z, body, body_type[body], longitude);
    return 0;
}
