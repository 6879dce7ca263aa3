/*
 * Holds the state the backend draws and reads from: the text screen's cells and cursor, the
 * default DAC palette, and the ring of typed key codes. text_screen_put writes at the cursor,
 * wraps at the end of a row, and scrolls everything up once the last row is passed. The palette is
 * built on the first call and the same array is returned after that. Keys come out in the order
 * they were pushed, and an extended key is a 0 followed by its scan code.
 */
#include <cstring>

#include "platform/backend_common.h"

text_screen_state text_screen;

void text_screen_clear()
{
    text_screen.cells.fill(' ');
    text_screen.cursor_row = 0;
    text_screen.cursor_column = 0;
}

static void text_screen_new_line()
{
    text_screen.cursor_column = 0;
    // The increment happens before the test, so a cursor on the last row is moved to
    // PLAT_TEXT_ROWS and then put back on the last row after the scroll.
    if (++text_screen.cursor_row < PLAT_TEXT_ROWS)
        return;
    // Scroll everything up one row and blank the bottom one.
    std::memmove(text_screen.cells.data(), text_screen.cells.data() + PLAT_TEXT_COLUMNS,
                 PLAT_TEXT_COLUMNS * (PLAT_TEXT_ROWS - 1));
    std::memset(text_screen.cells.data() + PLAT_TEXT_COLUMNS * (PLAT_TEXT_ROWS - 1), ' ',
                PLAT_TEXT_COLUMNS);
    text_screen.cursor_row = PLAT_TEXT_ROWS - 1;
}

void text_screen_put(const char* text)
{
    for (; *text; ++text) {
        char c = *text;
        if (c == '\n') {
            text_screen_new_line();
        } else if (c == '\r') {
            text_screen.cursor_column = 0;
        } else {
            // Any character other than '\n' and '\r', control characters included, is stored as it
            // is.
            text_screen.cells[text_screen.cursor_row * PLAT_TEXT_COLUMNS + text_screen.cursor_column] = c;
            if (++text_screen.cursor_column == PLAT_TEXT_COLUMNS)
                text_screen_new_line();
        }
    }
}

const std::array<uint8_t, 768>& default_palette()
{
    // Sixteen text colours, a grey ramp, then hue wheels at three
    // saturations: enough that a frame drawn before the game loads its own
    // palette is still readable.
    static const std::array<uint8_t, 768> palette = [] {
        std::array<uint8_t, 768> p{};
        static const uint8_t base16[16][3] = {
            {0, 0, 0},    {0, 0, 42},   {0, 42, 0},   {0, 42, 42},  {42, 0, 0},   {42, 0, 42},
            {42, 21, 0},  {42, 42, 42}, {21, 21, 21}, {21, 21, 63}, {21, 63, 21}, {21, 63, 63},
            {63, 21, 21}, {63, 21, 63}, {63, 63, 21}, {63, 63, 63}};
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c)
                p[i * 3 + c] = base16[i][c];
        for (int i = 0; i < 16; ++i)
            for (int c = 0; c < 3; ++c)
                p[(16 + i) * 3 + c] = static_cast<uint8_t>(i * 63 / 15);
        // The 224 entries after the grey ramp come in runs of 72 hues, and each run's values are
        // divided by its run number plus one. For i=122, run 1 and hue 18 fall in sector 1 at step
        // 6, giving up=31 and down=32; (32,63,0) halved is (16,31,0).
        for (int i = 32; i < 256; ++i) {
            int ring = (i - 32) / 72;
            int hue = (i - 32) % 72;
            int sector = hue / 12, step = hue % 12;
            int up = step * 63 / 12, down = 63 - up;
            int rgb[3];
            switch (sector) {
            case 0: rgb[0] = 63; rgb[1] = up; rgb[2] = 0; break;
            case 1: rgb[0] = down; rgb[1] = 63; rgb[2] = 0; break;
            case 2: rgb[0] = 0; rgb[1] = 63; rgb[2] = up; break;
            case 3: rgb[0] = 0; rgb[1] = down; rgb[2] = 63; break;
            case 4: rgb[0] = up; rgb[1] = 0; rgb[2] = 63; break;
            default: rgb[0] = 63; rgb[1] = 0; rgb[2] = down; break;
            }
            for (int c = 0; c < 3; ++c)
                p[i * 3 + c] = static_cast<uint8_t>(rgb[c] / (ring + 1));
        }
        return p;
    }();
    return palette;
}

// The BIOS buffer holds 15 keys; extended keys take two bytes here.
static constexpr int KEY_BUFFER_SIZE = 32;
static std::array<uint8_t, KEY_BUFFER_SIZE> key_ring;
static int key_head = 0, key_count = 0;

void key_buffer_push(uint8_t code)
{
    if (key_count == KEY_BUFFER_SIZE)
        return;
    // The ring wraps around: with head 30 and count 3, the new code goes to slot 1.
    key_ring[(key_head + key_count) % KEY_BUFFER_SIZE] = code;
    ++key_count;
}

void key_buffer_push_extended(uint8_t scan)
{
    // Room for both bytes is checked first, so a 0 is never stored without its scan code.
    if (key_count > KEY_BUFFER_SIZE - 2)
        return;
    key_buffer_push(0);
    key_buffer_push(scan);
}

bool key_buffer_empty() { return key_count == 0; }

uint8_t key_buffer_pop()
{
    // An empty ring gives 0, the same value as an extended key's first byte.
    if (key_count == 0)
        return 0;
    uint8_t code = key_ring[key_head];
    key_head = (key_head + 1) % KEY_BUFFER_SIZE;
    --key_count;
    return code;
}

void key_buffer_clear() { key_head = key_count = 0; }
