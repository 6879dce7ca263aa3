#include "flight/console.h"

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstring>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/game_files.h"
#include "engine/input.h"
#include "engine/lines.h"
#include "engine/model_store.h"
#include "engine/polygon.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/texture_mapper.h"
#include "flight/cockpit_hud.h"
#include "flight/dome.h"
#include "flight/main_loop.h"
#include "flight/module_runner.h"
#include "flight/onboard_display.h"
#include "flight/planets_view.h"
#include "galaxy/biomes.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"

std::array<std::array<char, GOES_WINDOW_CELLS + 1>, 2> goes_window_text{};
std::array<int16_t, 2> goes_cursor_x{}, goes_cursor_y{};
int16_t goes_forwarded_char = -1, goes_forwarded_scan = -1;
uint8_t landing_confirmed;

namespace {

// Wall geometry, world units: the screens stand in the plane x 3540; the
// first spans z -1560..-2310 and y -300..210, each further one lies 810
// farther along -z.
constexpr float WALL_X = 3540;
constexpr float SCREEN_TOP = -300, SCREEN_BOTTOM = 210;
constexpr float SCREEN_NEAR = -1560, SCREEN_FAR = -2310;
constexpr float SCREEN_PITCH = 810;
constexpr float LAMP_LOW = -330, LAMP_HIGH = -345, LAMP_FAR = -1620;
constexpr float TEXT_COLUMN_PITCH = 35.25f, TEXT_ROW_PITCH = 67.5f, TEXT_TOP = -270;
constexpr float TEXT_LEFT = 1575;
// The domes stand over the lift, 3100 toward -z; the capsule's hangs 550
// below the cabin's.
constexpr float DOME_Z = 3100;
constexpr float CAPSULE_Y = 550;
constexpr float CABIN_LIGHT_Y = 500;

constexpr uint8_t SCREEN_COLOUR = 68;
constexpr uint8_t NO_SITE_COLOUR = 4;
constexpr uint8_t LAMP_ON = 63;
constexpr uint8_t TEXT_COLOUR = 152, BRACKET_COLOUR = 191, SIGN_COLOUR = 138;
constexpr float TEXT_SIZE = 5.5f, SIGN_SIZE = 6.5f;

// The landing-map image: 48 x 32 texels at grid_a + (r + 9) x 256 + c + 14,
// which the texture mapper's paragraph origin puts at texture rows 1..32 and
// columns 2..49 behind texture_base = grid_a + 2064.
constexpr int32_t MAP_IMAGE_BASE = 2064;
constexpr int MAP_COLUMNS = 48, MAP_ROWS = 32;
constexpr int MAP_SITE_COLUMN = 22, MAP_SITE_ROW = 14;
constexpr uint8_t MAP_OUTSIDE = 4;
constexpr uint8_t MOON_BANK = 0x80, PLANET_BANK = 0xC0;
// The cross-hair around the site, in the screen's own coordinates.
constexpr float CROSS_Z1 = -1951, CROSS_Z2 = -1929, CROSS_Y1 = -65, CROSS_Y2 = -45;

constexpr uint16_t VIEWER_STEP_LINE = 21;
constexpr uint16_t VIEWER_STEP_PAGE = GOES_WINDOW_CELLS;
constexpr uint16_t SCAN_CTRL_PAGE_UP = 132, SCAN_CTRL_UP = 141, SCAN_CTRL_PAGE_DOWN = 118, SCAN_CTRL_DOWN = 145;
constexpr uint16_t SCAN_CTRL_LEFT = 115, SCAN_CTRL_RIGHT = 116;

void quad_at(float x[4], float y[4], float z[4], float top, float bottom, float near_z, float far_z)
{
    x[0] = x[1] = x[2] = x[3] = WALL_X;
    y[0] = top;
    z[0] = near_z;
    y[1] = bottom;
    z[1] = near_z;
    y[2] = bottom;
    z[2] = far_z;
    y[3] = top;
    z[3] = far_z;
}

void draw_screen_face(uint8_t colour)
{
    float x[4], y[4], z[4];
    quad_at(x, y, z, SCREEN_TOP, SCREEN_BOTTOM, SCREEN_NEAR, SCREEN_FAR);
    draw_polygon(x, y, z, 4, colour);
}

void draw_lamp(bool lit)
{
    float x[4], y[4], z[4];
    quad_at(x, y, z, LAMP_LOW, LAMP_HIGH, SCREEN_NEAR, LAMP_FAR);
    draw_polygon(x, y, z, 4, lit ? LAMP_ON : 0);
}

void draw_domes_in_lines(float vscale)
{
    draw_dome_shell(vscale, 0);
    push_fill_mode(0);
    draw_dome_lines(vscale, 8);
    pop_fill_mode();
}

// ---- Keys of the command screen ----

char* command_line() { return goes_command_line; }

void clear_command_line()
{
    std::memset(command_line(), 0, sizeof goes_command_line);
    command_line()[0] = '_';
    goes_command_length = 0;
}

// After a command the line is cleared, except that a "CAST" line keeps its
// text up to and including its first colon, so the next cast only needs
// its new argument.
void clear_after_command()
{
    const int8_t length = std::clamp<int8_t>(goes_command_length, 0, GOES_COMMAND_MAX);
    if (length >= 4 && std::strncmp(command_line(), "CAST", 4) == 0) {
        const char* colon = static_cast<const char*>(std::memchr(command_line(), ':', static_cast<size_t>(length)));
        if (colon != nullptr) {
            const auto kept = static_cast<int8_t>(colon - command_line() + 1);
            std::memset(command_line() + kept, 0, sizeof goes_command_line - static_cast<size_t>(kept));
            command_line()[kept] = '_';
            goes_command_length = kept;
            return;
        }
    }
    clear_command_line();
}

void command_key(uint16_t key)
{
    if (key == KEY_EXTENDED) {
        const uint16_t scan = read_key();
        goes_forwarded_scan = static_cast<int16_t>(scan);
        if (scan == SCAN_HOME) {
            clear_command_line();
            goes_forwarded_scan = -1;
        }
        return;
    }
    if (key == KEY_BACKSPACE) {
        if (goes_command_length > 0) {
            --goes_command_length;
            command_line()[goes_command_length] = '_';
            command_line()[goes_command_length + 1] = 0;
        }
        return;
    }
    if (key == KEY_ENTER) {
        goes_run_module(nullptr);
        clear_after_command();
        return;
    }
    if (key == KEY_ESC) {
        goes_forwarded_char = static_cast<int16_t>(key);
        return;
    }
    if (key == '"')
        key = '\'';
    if (key >= 'a' && key <= 'z')
        key = static_cast<uint16_t>(key - 'a' + 'A');
    if (key == '$' || key == '&' || key == '<' || key == '>')
        return;
    if (key == '_' || (key >= 32 && key <= 90)) {
        if (goes_command_length < GOES_COMMAND_MAX) {
            command_line()[goes_command_length] = static_cast<char>(key);
            ++goes_command_length;
            command_line()[goes_command_length] = '_';
            command_line()[goes_command_length + 1] = 0;
        }
        return;
    }
    // Tab and the other keys this screen has no use for go on to the
    // keyboard step.
    goes_forwarded_char = static_cast<int16_t>(key);
}

// A line whose length does not fit it (a damaged state file) starts
// afresh rather than being written past its end.
void check_command_line()
{
    if (goes_command_length < 0 || goes_command_length > GOES_COMMAND_MAX)
        clear_command_line();
}

void show_command_line()
{
    std::memset(goes_window_text[0].data() + 3 * GOES_COLUMNS, 0, 4 * GOES_COLUMNS);
    goes_set_cursor(0, 0, 3);
    // At most the line's 84 characters, whether it is terminated or not.
    std::array<char, GOES_COMMAND_MAX + 2> shown{};
    std::memcpy(shown.data(), command_line(), GOES_COMMAND_MAX + 1);
    goes_print(0, shown.data());
}

// ---- Keys of the viewer ----

// The output file's length, or -1 when it does not open.
int64_t output_file_length()
{
    FILE* f = game_file_open(GOES_OUTPUT_FILE);
    if (f == nullptr)
        return -1;
    int64_t length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = ftello(f);
    std::fclose(f);
    return length;
}

// The offset never leaves 0..2^31 - 1, however far a file reaches or the
// player scrolls.
int32_t saturated_offset(int64_t offset) { return static_cast<int32_t>(std::clamp<int64_t>(offset, 0, INT32_MAX)); }

bool viewer_scan(uint16_t scan)
{
    const int64_t offset = goes_viewer_offset;
    switch (scan) {
    case SCAN_HOME:
    case SCAN_CTRL_PAGE_UP:
    case SCAN_CTRL_UP:
        goes_viewer_offset = 0;
        return true;
    case SCAN_UP:
        goes_viewer_offset = saturated_offset(offset - VIEWER_STEP_LINE);
        return true;
    case SCAN_PAGE_UP:
        goes_viewer_offset = saturated_offset(offset - VIEWER_STEP_PAGE);
        return true;
    case SCAN_DOWN:
        goes_viewer_offset = saturated_offset(offset + VIEWER_STEP_LINE);
        return true;
    case SCAN_PAGE_DOWN:
        goes_viewer_offset = saturated_offset(offset + VIEWER_STEP_PAGE);
        return true;
    case SCAN_END:
    case SCAN_CTRL_PAGE_DOWN:
    case SCAN_CTRL_DOWN: {
        const int64_t length = output_file_length();
        if (length >= 0)
            goes_viewer_offset = saturated_offset(length - VIEWER_STEP_PAGE);
        return true;
    }
    default:
        return false;
    }
}

void reload_viewer()
{
    std::array<char, GOES_WINDOW_CELLS + 1>& window = goes_window_text[1];
    std::memset(window.data(), 0, GOES_WINDOW_CELLS);
    FILE* f = game_file_open(GOES_OUTPUT_FILE);
    if (f == nullptr)
        return;
    if (goes_viewer_offset >= 0 && fseeko(f, goes_viewer_offset, SEEK_SET) == 0) {
        const size_t got = std::fread(window.data(), 1, GOES_WINDOW_CELLS, f);
        window[got] = 0;
    }
    std::fclose(f);
}

// ---- Keys of the landing map ----

void landing_key(uint16_t key)
{
    if (key == KEY_EXTENDED) {
        const uint16_t scan = read_key();
        goes_forwarded_char = -1;
        goes_forwarded_scan = static_cast<int16_t>(scan);
        if (landing_site_set != 1)
            return;
        int16_t lon_step = 0, lat_step = 0;
        switch (scan) {
        case SCAN_LEFT: lon_step = -1; break;
        case SCAN_RIGHT: lon_step = 1; break;
        case SCAN_CTRL_LEFT: lon_step = -3; break;
        case SCAN_CTRL_RIGHT: lon_step = 3; break;
        case SCAN_UP: lat_step = -1; break;
        case SCAN_DOWN: lat_step = 1; break;
        case SCAN_CTRL_UP: lat_step = -3; break;
        case SCAN_CTRL_DOWN: lat_step = 3; break;
        default: return;
        }
        goes_forwarded_scan = -1;
        landing_longitude = static_cast<int16_t>(((landing_longitude + lon_step) % 360 + 360) % 360);
        landing_latitude = static_cast<int16_t>(std::clamp(landing_latitude + lat_step, 1, 119));
        return;
    }
    goes_forwarded_char = static_cast<int16_t>(key);
    if (landing_site_set != 1)
        return;
    if (key == KEY_ENTER) {
        landing_confirmed = 1;
        goes_forwarded_char = -1;
    } else if (key == KEY_ESC) {
        landing_site_set = 0;
        set_status_line("CANCELLED", 50);
        goes_forwarded_char = -1;
    }
}

// ---- Screens ----

bool local_target_known() { return local_target >= 0 && local_target < nearstar_body_count && local_target < MAX_BODIES; }

// The map of the local target: a moon's lives in aux_map, a planet's in
// planet_map.
const uint8_t* local_target_map(uint8_t& bank)
{
    const bool moon = body_parent[local_target] != -1;
    bank = moon ? MOON_BANK : PLANET_BANK;
    return moon ? aux_map : planet_map;
}

void draw_screen_text(int screen)
{
    const float old_x = camera_x, old_z = camera_z, old_yaw = camera_yaw;
    camera_yaw += 90;
    if (camera_yaw >= 360)
        camera_yaw -= 360;
    update_camera_trig();
    uint8_t colour = TEXT_COLOUR;
    const std::array<char, GOES_WINDOW_CELLS + 1>& window = goes_window_text[static_cast<size_t>(screen)];
    for (int r = 0; r < GOES_ROWS; ++r) {
        for (int c = 0; c < GOES_COLUMNS; ++c) {
            const auto ch = static_cast<uint8_t>(window[static_cast<size_t>(r * GOES_COLUMNS + c)]);
            // The font has letters for 33..96 only.
            if (ch < 33 || ch > 96)
                continue;
            camera_z = old_x - WALL_X;
            camera_x = static_cast<float>(-static_cast<double>(old_z) - TEXT_LEFT - TEXT_COLUMN_PITCH * c);
            const float y = TEXT_TOP + TEXT_ROW_PITCH * static_cast<float>(r);
            if (ch == '(')
                colour = BRACKET_COLOUR;
            if (ch == '$' || ch == '[' || ch == ']' || ch == '*' || ch == '&' || ch == '_') {
                draw_3d_char(ch, 0, y, SIGN_SIZE, SIGN_COLOUR, 0);
            } else if (ch == ')') {
                draw_3d_char(ch, 0, y, TEXT_SIZE, BRACKET_COLOUR, 0);
                colour = TEXT_COLOUR;
            } else {
                draw_3d_char(ch, 0, y, TEXT_SIZE, colour, 0);
            }
        }
    }
    camera_x = old_x;
    camera_z = old_z;
    camera_yaw = old_yaw;
    update_camera_trig();
}

// Felisian terrain classes as the filtered map paints them (byte - 8),
// turned into the names' type numbers.
int8_t terrain_of_class(int value)
{
    switch (value) {
    case 1: return 1;
    case 2: return 13;
    case 3: return 2;
    case 4: return 10;
    case 5: return 3;
    case 6: return 4;
    default: return 1;
    }
}

void show_landing_caption()
{
    char caption[64];
    const int8_t type = body_type[local_target];
    if (type == 3 && terrain_filter) {
        uint8_t bank = 0;
        const uint8_t* map = local_target_map(bank);
        const int value = map[landing_latitude * 360 + landing_longitude] - 8;
        terrain_type_name(terrain_of_class(value), 1);
        std::snprintf(caption, sizeof caption, "z%s LQ %03d:%03d", terrain_name_text, landing_longitude,
                      landing_latitude);
    } else {
        std::snprintf(caption, sizeof caption, "T%i LQ %03d:%03d", type, landing_longitude, landing_latitude);
    }
    set_status_line(caption, 10);
}

void draw_landing_screen()
{
    texture_repeat_u = 3;
    texture_repeat_v = 2;
    update_texture_scale();
    if (landing_site_set == 1 && local_target_known()) {
        draw_landing_map();
        float x[4], y[4], z[4];
        quad_at(x, y, z, SCREEN_TOP, SCREEN_BOTTOM, SCREEN_NEAR, SCREEN_FAR);
        draw_textured_polygon(x, y, z, 4, 0);
        show_landing_caption();
    } else {
        draw_screen_face(NO_SITE_COLOUR);
    }
    push_fill_mode(2);
    draw_line_3d(WALL_X, SCREEN_TOP, CROSS_Z1, WALL_X, SCREEN_BOTTOM, CROSS_Z1);
    draw_line_3d(WALL_X, SCREEN_TOP, CROSS_Z2, WALL_X, SCREEN_BOTTOM, CROSS_Z2);
    draw_line_3d(WALL_X, CROSS_Y1, SCREEN_NEAR, WALL_X, CROSS_Y1, SCREEN_FAR);
    draw_line_3d(WALL_X, CROSS_Y2, SCREEN_NEAR, WALL_X, CROSS_Y2, SCREEN_FAR);
    pop_fill_mode();
    draw_lamp(goes_panel == 2);
}

} // namespace

void goes_set_cursor(uint16_t window, uint16_t column, uint16_t row)
{
    if (window > 1)
        return;
    goes_cursor_x[window] = static_cast<int16_t>(column);
    goes_cursor_y[window] = static_cast<int16_t>(row);
}

void goes_print(uint16_t window, const char* text)
{
    if (window > 1 || text == nullptr)
        return;
    int16_t& x = goes_cursor_x[window];
    int16_t& y = goes_cursor_y[window];
    std::array<char, GOES_WINDOW_CELLS + 1>& cells = goes_window_text[window];
    for (; *text != 0; ++text) {
        const auto ch = static_cast<uint8_t>(*text);
        if (ch >= 32 && ch <= 96) {
            // Whatever a line or a file holds, nothing lands past the window.
            const int32_t at = y * GOES_COLUMNS + x;
            if (at >= 0 && at < static_cast<int32_t>(GOES_WINDOW_CELLS) && x >= 0)
                cells[static_cast<size_t>(at)] = static_cast<char>(ch);
            x = static_cast<int16_t>(x + 1);
            if (x >= GOES_COLUMNS) {
                x = 0;
                y = static_cast<int16_t>(y + 1);
            }
        } else if (ch == KEY_TAB) {
            x = static_cast<int16_t>((x / 12 + 1) * 12);
            if (x >= GOES_COLUMNS) {
                x = 0;
                y = static_cast<int16_t>(y + 1);
            }
        } else if (ch == KEY_ENTER) {
            x = 0;
            y = static_cast<int16_t>(y + 1);
        }
    }
}

void draw_landing_map()
{
    if (!local_target_known())
        return;
    uint8_t bank = 0;
    const uint8_t* map = local_target_map(bank);
    for (int r = 0; r < MAP_ROWS; ++r) {
        const int lat = landing_latitude - MAP_SITE_ROW + r;
        for (int c = 0; c < MAP_COLUMNS; ++c) {
            const int lon = ((landing_longitude - MAP_SITE_COLUMN + c) % 360 + 360) % 360;
            uint8_t texel = MAP_OUTSIDE;
            if (lat >= 1 && lat <= 119)
                texel = static_cast<uint8_t>(map[lat * 360 + lon] + bank);
            grid_a[(r + 9) * 256 + c + 14] = texel;
        }
    }
}

void goes_console(float capsule_depth)
{
    const float entry_x = camera_x, entry_y = camera_y, entry_z = camera_z, entry_yaw = camera_yaw;
    const int32_t entry_repeat_u = texture_repeat_u, entry_repeat_v = texture_repeat_v;
    if (systems_off) {
        std::memset(goes_window_text[0].data(), 0, GOES_WINDOW_CELLS);
        std::memset(goes_window_text[1].data(), 0, GOES_WINDOW_CELLS);
    }

    if (capsule_depth == 0) {
        camera_z = entry_z + DOME_Z;
        camera_y = entry_y - CAPSULE_Y;
        draw_domes_in_lines(0);
        camera_y = entry_y;
        if (!on_roof)
            draw_domes_in_lines(1);
        camera_z = entry_z;
    }
    if (!invisible_stardrifter) {
        if (polarize) {
            push_fill_mode(2);
            pv_draw(0, 2, 3, 0, 0, 0, 1);
            pop_fill_mode();
        } else {
            pv_draw(0, 2, 2, 0, 0, 0, 1);
        }
    }
    if (on_roof) {
        camera_z = entry_z + DOME_Z;
        draw_domes_in_lines(1);
        camera_z = entry_z;
        return;
    }

    if (goes_redraw || (goes_panel == 0 && key_waiting())) {
        check_command_line();
        if (!goes_redraw) {
            goes_forwarded_char = -1;
            command_key(read_key());
        }
        show_command_line();
    }
    if (goes_redraw || (goes_panel == 1 && key_waiting())) {
        while (!goes_redraw && key_waiting()) {
            const uint16_t key = read_key();
            if (key != KEY_EXTENDED) {
                goes_forwarded_char = static_cast<int16_t>(key);
                continue;
            }
            const uint16_t scan = read_key();
            goes_forwarded_scan = static_cast<int16_t>(scan);
            if (viewer_scan(scan))
                goes_forwarded_scan = -1;
        }
        reload_viewer();
    }
    if (goes_panel == 2) {
        while (key_waiting())
            landing_key(read_key());
    }
    if (goes_panel == 0 || goes_panel == 1)
        hud_corner_signal = 0;

    texture_repeat_u = 6;
    texture_repeat_v = 3;
    update_texture_scale();
    texture_base = grid_a + MAP_IMAGE_BASE;
    for (int screen = 0; screen < 2; ++screen) {
        draw_screen_face(SCREEN_COLOUR);
        draw_screen_text(screen);
        draw_lamp(goes_panel == screen);
        camera_z += SCREEN_PITCH;
    }
    draw_landing_screen();
    camera_z -= 2 * SCREEN_PITCH;
    texture_base = planet_map;
    texture_repeat_u = entry_repeat_u;
    texture_repeat_v = entry_repeat_v;
    update_texture_scale();
    goes_redraw = 0;

    camera_y = entry_y - CABIN_LIGHT_Y;
    camera_z = entry_z + DOME_Z;
    draw_cabin_light();
    camera_y = entry_y;
    camera_z = entry_z;

    if (capsule_depth != 0) {
        camera_z = entry_z + DOME_Z;
        camera_y = static_cast<float>(entry_y + 9.55 * capsule_depth - CAPSULE_Y);
        draw_domes_in_lines(-capsule_depth / 85);
        camera_y = static_cast<float>(entry_y - 9.55 * capsule_depth);
        if (!on_roof)
            draw_domes_in_lines(1);
    }
    camera_x = entry_x;
    camera_y = entry_y;
    camera_z = entry_z;
    camera_yaw = entry_yaw;
    update_camera_trig();
}
