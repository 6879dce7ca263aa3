#include "flight/onboard_display.h"

#include <algorithm>
#include <cstring>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/random.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "engine/texture_mapper.h"
#include "flight/main_loop.h"
#include "flight/onboard_menus.h"
#include "flight/onboard_options.h"
#include "flight/vimana_flight.h"
#include "flight/console.h"

std::array<uint8_t, DISPLAY_TEXT_BYTES> display_text;
uint8_t* const menu_item_labels = display_text.data() + DISPLAY_MENU_COLUMNS;
uint16_t description_end;

namespace {

// Copies up to the terminator, stopping at the end of the text block.
// Returns the position behind the last character written.
uint16_t copy_text_at(uint32_t position, const char* text)
{
    while (*text && position < DISPLAY_TEXT_BYTES)
        display_text[position++] = static_cast<uint8_t>(*text++);
    return static_cast<uint16_t>(std::min<uint32_t>(position, DISPLAY_TEXT_BYTES));
}

// The letter's glyph texture: 16 bytes into grid_a, rows of 256 texels.
constexpr uint32_t LETTER_TEXTURE_OFFSET = 16;
// Mask bit k of glyph row j lands at 256j - 5 + k; the texel in front of
// the row and the one at 9210 are cleared so that no stale texel of an
// earlier letter shows at the quad's spread border.
constexpr int32_t LETTER_ROW_START = -5;
constexpr int32_t LETTER_ROW_GUARD = -6;
constexpr int32_t LETTER_LAST_GUARD = 9210;
// 32 columns and 36 rows across the spread quad.
constexpr int32_t LETTER_STEP_U = 512;
constexpr int32_t LETTER_STEP_V = 576;
// The texel adds to the intensity below and keeps its bank.
constexpr uint8_t LETTER_FILL_MODE = 2;
// While the boot countdown is above this, every letter is dimmed by the
// excess.
constexpr int16_t LETTER_DIM_ABOVE = 100;

uint32_t glyph_row_mask(uint8_t character, int32_t row)
{
    uint32_t mask;
    std::memcpy(&mask, font_masks + ((character - 32) * FONT_GLYPH_ROWS + row) * 4, sizeof mask);
    return mask;
}

// Eight mask bits spread into eight bytes of 0xFF or 0, bit k into byte k
// (the texels run in memory order); up to 640 letters a frame rebuild
// their glyph, so a row is written eight texels at a time.
constexpr std::array<uint64_t, 256> make_bit_spread()
{
    std::array<uint64_t, 256> table{};
    for (uint32_t bits = 0; bits < 256; ++bits)
        for (uint32_t k = 0; k < 8; ++k)
            if (bits >> k & 1)
                table[bits] |= uint64_t{0xFF} << (8 * k);
    return table;
}
constexpr std::array<uint64_t, 256> BIT_SPREAD = make_bit_spread();

void write_glyph_row(uint8_t* texels, uint32_t mask, uint8_t intensity)
{
    const uint64_t fill = intensity * uint64_t{0x0101010101010101};
    for (int32_t part = 0; part < 4; ++part) {
        const uint64_t eight = BIT_SPREAD[mask >> (8 * part) & 0xFF] & fill;
        std::memcpy(texels + 8 * part, &eight, sizeof eight);
    }
}

} // namespace

void clear_display_text() { display_text.fill(0); }

void set_menu_bar_row(int16_t row, const char* text)
{
    if (row < 1 || row > DISPLAY_ROWS)
        return;
    copy_text_at(static_cast<uint32_t>((row - 1) * DISPLAY_COLUMNS), text);
}

void set_menu_item(int16_t item, const char* text)
{
    if (item < 1 || item > MENU_ITEM_COUNT)
        return;
    uint8_t* label = menu_item_labels + (item - 1) * MENU_ITEM_LENGTH;
    int32_t k = 0;
    for (; k < MENU_ITEM_LENGTH && text[k]; ++k)
        label[k] = static_cast<uint8_t>(text[k]);
    for (; k < MENU_ITEM_LENGTH; ++k)
        label[k] = ' ';
}

void set_description_line(int16_t row, const char* text)
{
    if (row < 1 || row >= DISPLAY_ROWS)
        return;
    description_end = copy_text_at(static_cast<uint32_t>(row * DISPLAY_COLUMNS + DISPLAY_MENU_COLUMNS), text);
}

void append_description(const char* text) { description_end = copy_text_at(description_end, text); }

void draw_3d_char(uint8_t character, float x, float y, float size, uint8_t colour, uint8_t fade)
{
    int32_t intensity = colour & 63;
    const uint8_t bank = colour & 0xC0;
    if (onboard_countdown > LETTER_DIM_ABOVE)
        intensity = std::max(0, intensity - (onboard_countdown - LETTER_DIM_ABOVE));
    if (character <= 32 || character > 96)
        return;

    uint8_t* base = grid_a + LETTER_TEXTURE_OFFSET;
    for (int32_t j = 0; j < FONT_GLYPH_ROWS; ++j) {
        write_glyph_row(base + 256 * j + LETTER_ROW_START, glyph_row_mask(character, j),
                        static_cast<uint8_t>(intensity));
        base[256 * j + LETTER_ROW_GUARD] = 0;
        if (fade && intensity > 0)
            --intensity;
    }
    base[LETTER_LAST_GUARD] = 0;

    uint8_t* const saved_base = texture_base;
    const int32_t saved_step_u = texture_step_u, saved_step_v = texture_step_v;
    const uint8_t saved_mode = fill_mode;
    texture_base = base;
    texture_step_u = LETTER_STEP_U;
    texture_step_v = LETTER_STEP_V;
    fill_mode = LETTER_FILL_MODE;
    const auto back = static_cast<float>(x - 1.5 * size);
    float qx[4] = {x + 4 * size, x + 4 * size, back, back};
    float qy[4] = {y - 2 * size, y + 8 * size, y + 8 * size, y - 2 * size};
    float qz[4] = {0, 0, 0, 0};
    draw_textured_polygon(qx, qy, qz, 4, bank);
    texture_base = saved_base;
    texture_step_u = saved_step_u;
    texture_step_v = saved_step_v;
    fill_mode = saved_mode;
}

namespace {

constexpr uint8_t HIGHLIGHT_COLOUR = 1;
constexpr uint8_t HIGHLIGHT_FLAT_COLOUR = 68;
constexpr float HIGHLIGHT_HALO = 10;
constexpr uint16_t DISPLAY_OFF_MENU = 4;
// The divider: dim red in vimana flight, dark with the cabin light on,
// bright in the dark.
constexpr uint8_t DIVIDER_VIMANA = 32;
constexpr uint8_t DIVIDER_LIT_CABIN = 8;
constexpr uint8_t DIVIDER_DARK_CABIN = 80;

void highlight_bar(float left, float top, float right, float bottom)
{
    const float x[4] = {left, right, right, left};
    const float y[4] = {top, top, bottom, bottom};
    const float z[4] = {0, 0, 0, 0};
    draw_highlight_poly(x, y, z, 4, HIGHLIGHT_COLOUR);
}

} // namespace

void draw_highlight_poly(const float* x, const float* y, const float* z, int32_t count, uint8_t colour)
{
    // Top-left, top-right, bottom-right, bottom-left, each pushed outward.
    constexpr float grow_x[4] = {-HIGHLIGHT_HALO, HIGHLIGHT_HALO, HIGHLIGHT_HALO, -HIGHLIGHT_HALO};
    constexpr float grow_y[4] = {-HIGHLIGHT_HALO, -HIGHLIGHT_HALO, HIGHLIGHT_HALO, HIGHLIGHT_HALO};
    float hx[4], hy[4];
    for (int k = 0; k < 4; ++k) {
        hx[k] = x[k] + grow_x[k];
        hy[k] = y[k] + grow_y[k];
    }
    const uint8_t saved_mode = fill_mode;
    fill_mode = 1;
    draw_polygon(hx, hy, z, count, colour);
    fill_mode = 0;
    draw_polygon(x, y, z, count, HIGHLIGHT_FLAT_COLOUR);
    fill_mode = saved_mode;
}

void draw_display_highlights()
{
    if (remote_pick_pending || local_pick_pending)
        return;
    const float saved_clip = clip_x_min_f;
    clip_x_min_f += 1;
    fill_mode = internal_light_level != 0 ? 1 : 0;

    if (pointed_menu != 0) {
        const float centre = 50.0f * static_cast<float>(pointed_menu - 3);
        highlight_bar(-1990, centre - 30, -1380, centre + 25);
    }
    if (active_menu != DISPLAY_OFF_MENU) {
        const uint8_t colour = vimana_active ? DIVIDER_VIMANA
                               : internal_light_level != 0 ? DIVIDER_LIT_CABIN
                                                           : DIVIDER_DARK_CABIN;
        const float x[4] = {-1369.5f, -1363.5f, -1363.5f, -1369.5f};
        const float y[4] = {-125, -125, 75, 75};
        const float z[4] = {0, 0, 0, 0};
        draw_polygon(x, y, z, 4, colour);
        if (pointed_item != 0) {
            const float k = static_cast<float>(pointed_item);
            highlight_bar(810 * k - 2150, -130, 810 * k - 1360, -75);
        }
    }

    clip_x_min_f = saved_clip;
    fill_mode = 0;
}

namespace {

constexpr std::array<const char*, MENU_COUNT> MENU_NAMES = {"flight control drive", "onboard devices", "preferences",
                                                            "disable display", "extended"};
constexpr std::array<const char*, MENU_COUNT> ACTIVE_MENU_NAMES = {"FLIGHT CONTROL DRIVE", "ONBOARD DEVICES",
                                                                   "PREFERENCES", "DISABLE DISPLAY", "EXTENDED"};
constexpr std::array<const char*, MENU_COUNT> MENU_CHANGE_STATUS = {"FCS MENU", "SELECT SUB", "PREFS MENU",
                                                                    "SCREEN OFF", "SELECT SUB"};

bool valid_menu(uint16_t menu) { return menu >= 1 && menu <= MENU_COUNT; }

// Letters on the display: 30 units apart, rows 50 apart; the menu column
// sits 50 further left, the description rows close up to 46 when shown on
// their own.
constexpr float LETTER_ADVANCE = 30;
constexpr float MENU_COLUMN_SHIFT = 50;
constexpr float ROW_PITCH = 50;
constexpr float DESCRIPTION_PITCH = 46;
constexpr float DESCRIPTION_SHIFT = 12;
constexpr int32_t FIRST_ITEM_COLUMN = DISPLAY_MENU_COLUMNS - 64;
constexpr uint8_t LETTER_COLOUR = 127;
// Capitals pulse over six ticks, 12 intensity steps each.
constexpr int32_t PULSE_TICKS = 6;
constexpr int32_t PULSE_STEP = 12;

// Below this charge with no lithium, the display flickers.
constexpr int16_t DISPLAY_LOW_POWER = 15000;

} // namespace

void refresh_display_pages()
{
    clear_display_text();
    for (int16_t n = 1; n <= MENU_COUNT; ++n)
        set_menu_bar_row(n, MENU_NAMES[static_cast<size_t>(n - 1)]);
    if (valid_menu(active_menu))
        set_menu_bar_row(static_cast<int16_t>(active_menu), ACTIVE_MENU_NAMES[active_menu - 1u]);
    if (active_menu != previous_menu && valid_menu(active_menu))
        set_status_line(MENU_CHANGE_STATUS[active_menu - 1u], 50);
    switch (active_menu) {
    case 1:
        fcs_page();
        break;
    case 2:
        devices_page();
        break;
    case 3:
        prefs_page();
        break;
    case 5:
        extended_page();
        break;
    default:
        break;
    }
    previous_menu = active_menu;
}

void draw_display_text()
{
    if (remote_pick_pending)
        return;
    if (fcs_power <= DISPLAY_LOW_POWER && lithium == 0) {
        // The same k for a whole game second.
        fast_srand(trunc_to<uint32_t>(game_time));
        const int32_t k = static_cast<int32_t>(fast_random(3)) + 2;
        if (frame_tick_mark % k != 0)
            return;
    }

    const float saved_x = camera_x, saved_y = camera_y;
    const bool always = menus_always_onscreen != 0;
    const uint8_t capital_colour = static_cast<uint8_t>(LETTER_COLOUR - PULSE_STEP * (frame_tick_mark % PULSE_TICKS));
    for (int32_t r = -2; r <= 2; ++r) {
        bool rest_shown = false;
        float rest_y = 0;
        for (int32_t c = -64; c < 64; ++c) {
            float x = LETTER_ADVANCE * static_cast<float>(c);
            float y;
            if (c < FIRST_ITEM_COLUMN) {
                if (pointed_menu == 0 && !always)
                    continue;
                x -= MENU_COLUMN_SHIFT;
                y = ROW_PITCH * static_cast<float>(r);
            } else {
                if (c == FIRST_ITEM_COLUMN) {
                    if (pointed_item != 0 || always) {
                        rest_shown = r == -2 || always;
                        rest_y = ROW_PITCH * static_cast<float>(r);
                    } else {
                        rest_shown = r != -2 && pointed_description != 0;
                        rest_y = DESCRIPTION_PITCH * static_cast<float>(r) + DESCRIPTION_SHIFT;
                    }
                }
                if (!rest_shown)
                    break;
                y = rest_y;
            }
            camera_x = saved_x - x;
            camera_y = saved_y - y;
            uint8_t code = display_text[static_cast<size_t>((r + 2) * DISPLAY_COLUMNS + c + 64)];
            uint8_t colour = LETTER_COLOUR;
            if (code >= 'A' && code <= 'Z')
                colour = capital_colour;
            else if (code >= 'a' && code <= 'z')
                code = static_cast<uint8_t>(code - 32);
            draw_3d_char(code, -6, -16, 4, colour, 1);
        }
    }
    camera_x = saved_x;
    camera_y = saved_y;
}
