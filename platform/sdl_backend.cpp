// The platform in a real window: the mode 13h screen shown through the DAC
// at 4:3, the text screen drawn with the program's own font, DOS key codes,
// the mouse in relative mode and the 18.2 Hz tick on a monotonic clock.
#include <SDL.h>

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include "platform/backend_common.h"
#include "platform/mouse_presses.h"

namespace {

// The window is 640x480 at the start: 320x200 doubled, stretched to 4:3.
constexpr int WINDOW_WIDTH = 640;
constexpr int WINDOW_HEIGHT = 480;
// The text screen is drawn at 8x16 pixels a cell, each font row doubled.
constexpr int TEXT_WIDTH = PLAT_TEXT_COLUMNS * 8;
constexpr int TEXT_HEIGHT = PLAT_TEXT_ROWS * 16;
// Fewer refreshes than this per second would make the window feel stuck
// while the game waits for a key.
constexpr auto REFRESH_INTERVAL = std::chrono::milliseconds(15);

struct sdl_state {
    bool started = false;
    bool window_tried = false;
    SDL_Window* window = nullptr;
    SDL_Renderer* renderer = nullptr;
    SDL_Texture* screen_texture = nullptr;
    SDL_Texture* text_texture = nullptr;
    plat_video_mode mode = plat_video_mode::text;
    std::array<uint8_t, PLAT_VIDEO_SEGMENT_BYTES> video{};
    std::array<uint8_t, 768> dac{};
    std::array<uint32_t, PLAT_SCREEN_BYTES> rgba{};
    std::array<uint32_t, TEXT_WIDTH * TEXT_HEIGHT> text_rgba{};
    // What the window shows now, to redraw only when something changed.
    std::array<uint8_t, PLAT_SCREEN_BYTES> shown_video{};
    std::array<uint8_t, 768> shown_dac{};
    bool shown_valid = false;
    int32_t mickeys_x = 0, mickeys_y = 0;
    mouse_presses buttons;
    // The modifiers as the last key event carried them.
    Uint16 key_event_mod = 0;
    bool mouse_present = true;
    std::chrono::steady_clock::time_point start;
    std::chrono::steady_clock::time_point last_refresh;
    char program_path[4096] = {};
};

sdl_state sdl;
volatile std::sig_atomic_t quit_signal = 0;
bool quit_requested = false;

void on_signal(int) { quit_signal = 1; }

// The ways the system asks the program to leave; each ends the run through
// its shut-down, which saves, as closing the window does.
void catch_quit_signals()
{
    sigset_t caught;
    sigemptyset(&caught);
    sigaddset(&caught, SIGINT);
    sigaddset(&caught, SIGTERM);
    // Caught even when the launcher ignores them (a script's background job
    // starts with SIGINT ignored): nothing asked the game to outlive them,
    // and ending it through the save loses nothing.
    std::signal(SIGINT, on_signal);
    std::signal(SIGTERM, on_signal);
    // The terminal closed or the session dropped. A hang-up ignored from the
    // start (nohup) stays ignored: the game was asked to outlive its
    // terminal.
    struct sigaction hangup {};
    if (sigaction(SIGHUP, nullptr, &hangup) != 0 || hangup.sa_handler != SIG_IGN) {
        std::signal(SIGHUP, on_signal);
        sigaddset(&caught, SIGHUP);
    }
    // A launcher may have left them blocked (the mask is inherited): held
    // back for good, they would leave only SIGKILL to end the game, which
    // loses the session. Every thread started later inherits this mask.
    pthread_sigmask(SIG_UNBLOCK, &caught, nullptr);
    // Every line of the text screen also goes to standard error. With nobody
    // reading it any more (a log viewer closed, a pipe into head) the write
    // fails; it must not end the game before the report reaches the debug
    // log and the game is saved.
    std::signal(SIGPIPE, SIG_IGN);
}

void request_quit_once()
{
    if (quit_requested)
        return;
    quit_requested = true;
    // Whoever waits for a key gets Esc, so that every wait ends and the
    // program reaches its shut-down.
    key_buffer_push(27);
}

// Extended keys: the PC scan code that follows the 0.
uint8_t extended_scan(SDL_Keycode key, bool ctrl, bool shift, bool alt)
{
    switch (key) {
    case SDLK_UP: return ctrl ? 0x8D : 0x48;
    case SDLK_DOWN: return ctrl ? 0x91 : 0x50;
    case SDLK_LEFT: return ctrl ? 0x73 : 0x4B;
    case SDLK_RIGHT: return ctrl ? 0x74 : 0x4D;
    case SDLK_HOME: return ctrl ? 0x77 : 0x47;
    case SDLK_END: return ctrl ? 0x75 : 0x4F;
    case SDLK_PAGEUP: return ctrl ? 0x84 : 0x49;
    case SDLK_PAGEDOWN: return ctrl ? 0x76 : 0x51;
    case SDLK_INSERT: return ctrl ? 0x92 : 0x52;
    case SDLK_DELETE: return ctrl ? 0x93 : 0x53;
    case SDLK_KP_MINUS: return ctrl ? 0x8E : 0;
    case SDLK_KP_PLUS: return ctrl ? 0x90 : 0;
    case SDLK_KP_MULTIPLY: return ctrl ? 0x96 : 0;
    case SDLK_F11: return static_cast<uint8_t>(ctrl ? 0x89 : shift ? 0x87 : alt ? 0x8B : 0x85);
    case SDLK_F12: return static_cast<uint8_t>(ctrl ? 0x8A : shift ? 0x88 : alt ? 0x8C : 0x86);
    default: break;
    }
    if (key >= SDLK_F1 && key <= SDLK_F10) {
        int n = key - SDLK_F1;
        if (ctrl) return static_cast<uint8_t>(0x5E + n);
        if (shift) return static_cast<uint8_t>(0x54 + n);
        if (alt) return static_cast<uint8_t>(0x68 + n);
        return static_cast<uint8_t>(0x3B + n);
    }
    if (alt && key >= SDLK_a && key <= SDLK_z) {
        // Alt with a letter: the letter's own scan code.
        static const uint8_t letter_scan[26] = {0x1E, 0x30, 0x2E, 0x20, 0x12, 0x21, 0x22, 0x23, 0x17,
                                                0x24, 0x25, 0x26, 0x32, 0x31, 0x18, 0x19, 0x10, 0x13,
                                                0x1F, 0x14, 0x16, 0x2F, 0x11, 0x2D, 0x15, 0x2C};
        return letter_scan[key - SDLK_a];
    }
    return 0;
}

// Translates a key-down with the modifiers it carries.
void handle_key_down(const SDL_KeyboardEvent& event)
{
    SDL_Keycode key = event.keysym.sym;
    Uint16 mod = event.keysym.mod;
    bool ctrl = mod & KMOD_CTRL, shift = mod & KMOD_SHIFT, alt = mod & KMOD_ALT;
    // Keypad keys with Num Lock on type their characters as text.
    bool keypad_text = (mod & KMOD_NUM) && key >= SDLK_KP_1 && key <= SDLK_KP_PERIOD;

    if (uint8_t scan = keypad_text ? 0 : extended_scan(key, ctrl, shift, alt)) {
        key_buffer_push_extended(scan);
        return;
    }
    switch (key) {
    case SDLK_ESCAPE: key_buffer_push(27); return;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: key_buffer_push(13); return;
    case SDLK_BACKSPACE: key_buffer_push(8); return;
    case SDLK_TAB: key_buffer_push(9); return;
    default: break;
    }
    if (ctrl && key >= SDLK_a && key <= SDLK_z) {
        key_buffer_push(static_cast<uint8_t>(key - SDLK_a + 1));
        return;
    }
    if (!keypad_text) {
        // Keypad cursor keys with Num Lock off.
        static const struct { SDL_Keycode key; uint8_t scan; } keypad[] = {
            {SDLK_KP_8, 0x48}, {SDLK_KP_2, 0x50}, {SDLK_KP_4, 0x4B}, {SDLK_KP_6, 0x4D},
            {SDLK_KP_7, 0x47}, {SDLK_KP_1, 0x4F}, {SDLK_KP_9, 0x49}, {SDLK_KP_3, 0x51},
            {SDLK_KP_0, 0x52}, {SDLK_KP_PERIOD, 0x53}};
        for (const auto& k : keypad)
            if (k.key == key) {
                key_buffer_push_extended(k.scan);
                return;
            }
    }
}

// The window delivers a key's character as a text event right behind its
// key-down. A text event is judged by the modifiers of the key events
// before it in the queue, not by those at the time it is handled: when a
// slow frame leaves a burst of events to be handled together, Ctrl or Alt
// may already be released (a stray '+' after Ctrl with keypad +, a letter
// after Alt with it) or pressed (a letter typed just before Ctrl lost).
// Ctrl and Alt combinations came as key-downs; keys translated without
// them (Esc, Enter, Backspace, Tab) type no printable text.
void handle_text(const char* text)
{
    if (sdl.key_event_mod & (KMOD_CTRL | KMOD_ALT))
        return;
    for (const unsigned char* p = reinterpret_cast<const unsigned char*>(text); *p; ++p)
        if (*p >= 32 && *p < 127)
            key_buffer_push(*p);
}

// The driver's bit for a window button; -1 for the others.
int driver_button(Uint8 button)
{
    switch (button) {
    case SDL_BUTTON_LEFT: return 0;
    case SDL_BUTTON_RIGHT: return 1;
    case SDL_BUTTON_MIDDLE: return 2;
    default: return -1;
    }
}

void update_mouse_capture()
{
    Uint32 flags = SDL_GetWindowFlags(sdl.window);
    bool focused = flags & SDL_WINDOW_INPUT_FOCUS;
    bool want = focused && sdl.mode == plat_video_mode::graphics;
    if (static_cast<bool>(SDL_GetRelativeMouseMode()) != want) {
        SDL_SetRelativeMouseMode(want ? SDL_TRUE : SDL_FALSE);
        // A button held when the pointer goes may never report its release.
        if (!want)
            mouse_presses_clear(sdl.buttons);
    }
}

uint32_t dac_rgba(int index)
{
    // 6-bit DAC values widened to 8 bits.
    uint32_t r = sdl.dac[index * 3], g = sdl.dac[index * 3 + 1], b = sdl.dac[index * 3 + 2];
    r = (r << 2) | (r >> 4);
    g = (g << 2) | (g >> 4);
    b = (b << 2) | (b >> 4);
    return 0xFF000000u | (r << 16) | (g << 8) | b;
}

// One character of the text screen's font, 8x16 pixels (each font row
// doubled), at out in a picture stride pixels wide.
void draw_character(uint32_t* out, int stride, char code)
{
    const uint32_t ink = 0xFFAAAAAA, paper = 0xFF000000;
    const uint8_t* glyph = text_font_glyph(static_cast<uint8_t>(code));
    for (int y = 0; y < 16; ++y) {
        uint8_t bits = glyph[y / 2];
        for (int x = 0; x < 8; ++x)
            out[y * stride + x] = (bits & (0x80 >> x)) ? ink : paper;
    }
}

void draw_text_screen()
{
    for (int row = 0; row < PLAT_TEXT_ROWS; ++row)
        for (int column = 0; column < PLAT_TEXT_COLUMNS; ++column)
            draw_character(&sdl.text_rgba[row * 16 * TEXT_WIDTH + column * 8], TEXT_WIDTH,
                           text_screen.cells[row * PLAT_TEXT_COLUMNS + column]);
}

void refresh_window()
{
    if (!sdl.window)
        return;
    SDL_RenderClear(sdl.renderer);
    if (sdl.mode == plat_video_mode::graphics) {
        std::array<uint32_t, 256> lookup;
        for (int i = 0; i < 256; ++i)
            lookup[i] = dac_rgba(i);
        for (int i = 0; i < PLAT_SCREEN_BYTES; ++i)
            sdl.rgba[i] = lookup[sdl.video[i]];
        SDL_UpdateTexture(sdl.screen_texture, nullptr, sdl.rgba.data(), PLAT_SCREEN_WIDTH * 4);
        SDL_RenderCopy(sdl.renderer, sdl.screen_texture, nullptr, nullptr);
    } else {
        draw_text_screen();
        SDL_UpdateTexture(sdl.text_texture, nullptr, sdl.text_rgba.data(), TEXT_WIDTH * 4);
        SDL_RenderCopy(sdl.renderer, sdl.text_texture, nullptr, nullptr);
    }
    SDL_RenderPresent(sdl.renderer);
    sdl.last_refresh = std::chrono::steady_clock::now();
    std::copy_n(sdl.video.begin(), PLAT_SCREEN_BYTES, sdl.shown_video.begin());
    sdl.shown_dac = sdl.dac;
    sdl.shown_valid = true;
}

bool screen_changed()
{
    return !sdl.shown_valid || !std::equal(sdl.shown_video.begin(), sdl.shown_video.end(), sdl.video.begin()) ||
           sdl.shown_dac != sdl.dac;
}

// A renderer for the window, drawn by the graphics card when one can (with
// the flags asked for), else by the processor.
SDL_Renderer* create_renderer(SDL_Window* window, Uint32 flags)
{
    SDL_Renderer* renderer = SDL_CreateRenderer(window, -1, flags);
    return renderer ? renderer : SDL_CreateRenderer(window, -1, SDL_RENDERER_SOFTWARE);
}

// The window opens at the first poll, wait or print, not at plat_init: a
// start that ends before it shows anything (another program runs on the
// tree) opens no game window.
void open_window()
{
    if (sdl.window_tried)
        return;
    sdl.window_tried = true;
    SDL_SetHint(SDL_HINT_RENDER_SCALE_QUALITY, "0");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        std::fprintf(stderr, "No window could be opened: %s\n", SDL_GetError());
        return;
    }
    sdl.window = SDL_CreateWindow("Kestro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, WINDOW_WIDTH,
                                  WINDOW_HEIGHT, SDL_WINDOW_RESIZABLE);
    if (sdl.window)
        sdl.renderer = create_renderer(sdl.window, SDL_RENDERER_PRESENTVSYNC);
    if (!sdl.renderer) {
        std::fprintf(stderr, "No window could be opened: %s\n", SDL_GetError());
        if (sdl.window)
            SDL_DestroyWindow(sdl.window);
        sdl.window = nullptr;
        return;
    }
    // Whatever the window's shape, the picture keeps 4:3 with bars around.
    SDL_RenderSetLogicalSize(sdl.renderer, WINDOW_WIDTH, WINDOW_HEIGHT);
    SDL_SetRenderDrawColor(sdl.renderer, 0, 0, 0, 255);
    sdl.screen_texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                           PLAT_SCREEN_WIDTH, PLAT_SCREEN_HEIGHT);
    sdl.text_texture = SDL_CreateTexture(sdl.renderer, SDL_PIXELFORMAT_ARGB8888, SDL_TEXTUREACCESS_STREAMING,
                                         TEXT_WIDTH, TEXT_HEIGHT);
    SDL_StartTextInput();
    refresh_window();
}

// Every poll and wait of the program passes through here: the events are
// pumped and the window redrawn from video memory.
void pump(bool force_refresh = false)
{
    plat_init();
    open_window();
    if (quit_signal)
        request_quit_once();
    if (!sdl.window)
        return;
    SDL_Event event;
    while (SDL_PollEvent(&event)) {
        switch (event.type) {
        case SDL_QUIT: request_quit_once(); break;
        case SDL_KEYDOWN:
            sdl.key_event_mod = event.key.keysym.mod;
            handle_key_down(event.key);
            break;
        case SDL_KEYUP: sdl.key_event_mod = event.key.keysym.mod; break;
        case SDL_TEXTINPUT: handle_text(event.text.text); break;
        case SDL_MOUSEMOTION:
            if (SDL_GetRelativeMouseMode()) {
                sdl.mickeys_x += event.motion.xrel;
                sdl.mickeys_y += event.motion.yrel;
            }
            break;
        // Only clicks made on the captured pointer belong to the game (not the
        // one that gives the window its focus).
        case SDL_MOUSEBUTTONDOWN:
            if (SDL_GetRelativeMouseMode())
                mouse_presses_down(sdl.buttons, driver_button(event.button.button));
            break;
        case SDL_MOUSEBUTTONUP: mouse_presses_up(sdl.buttons, driver_button(event.button.button)); break;
        case SDL_WINDOWEVENT: sdl.shown_valid = false; break;
        default: break;
        }
    }
    update_mouse_capture();
    if (force_refresh ||
        (std::chrono::steady_clock::now() - sdl.last_refresh >= REFRESH_INTERVAL && screen_changed()))
        refresh_window();
}

} // namespace

void plat_init()
{
    if (sdl.started)
        return;
    sdl.started = true;
    sdl.start = std::chrono::steady_clock::now();
    catch_quit_signals();

    ssize_t n = readlink("/proc/self/exe", sdl.program_path, sizeof sdl.program_path - 1);
    sdl.program_path[n > 0 ? n : 0] = 0;

    text_screen_clear();
    sdl.dac = default_palette();
}

void plat_shutdown()
{
    if (!sdl.window)
        return;
    SDL_SetRelativeMouseMode(SDL_FALSE);
    SDL_DestroyTexture(sdl.screen_texture);
    SDL_DestroyTexture(sdl.text_texture);
    SDL_DestroyRenderer(sdl.renderer);
    SDL_DestroyWindow(sdl.window);
    sdl.window = nullptr;
    SDL_Quit();
}

void plat_hold_text_screen()
{
    // Nobody is left to press a key once the player has asked to leave.
    if (!sdl.window || sdl.mode != plat_video_mode::text || plat_quit_requested())
        return;
    plat_text_write("Press any key to exit.\n");
    auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < until && key_buffer_empty() && !quit_requested)
        plat_idle();
}

namespace {

// The notice window: lines of at most this many characters, shown for at
// most this long, so that a start that did not happen always ends by itself.
constexpr size_t NOTICE_COLUMNS = 76;
constexpr auto NOTICE_TIME = std::chrono::seconds(15);

// The text in lines that fit the window: broken at its line feeds, and a
// longer line at its last blank that fits (or, without one, where it must).
std::vector<std::string> notice_lines(const char* text)
{
    std::vector<std::string> lines;
    std::string rest;
    for (const char* c = text;; ++c) {
        if (*c != '\n' && *c != 0) {
            rest += *c;
            continue;
        }
        while (rest.size() > NOTICE_COLUMNS) {
            size_t cut = rest.rfind(' ', NOTICE_COLUMNS);
            if (cut == std::string::npos || cut == 0)
                cut = NOTICE_COLUMNS;
            lines.push_back(rest.substr(0, cut));
            rest.erase(0, rest[cut] == ' ' ? cut + 1 : cut);
        }
        if (*c == 0) {
            if (!rest.empty())
                lines.push_back(rest);
            break;
        }
        lines.push_back(rest);
        rest.clear();
    }
    return lines;
}

void show_notice_window(const std::vector<std::string>& lines)
{
    size_t columns = 1;
    for (const std::string& line : lines)
        columns = std::max(columns, line.size());
    // A character's margin all round.
    const int width = static_cast<int>(columns + 2) * 8;
    const int height = static_cast<int>(lines.size() + 2) * 16;
    std::vector<uint32_t> pixels(static_cast<size_t>(width) * height, 0xFF000000);
    for (size_t row = 0; row < lines.size(); ++row)
        for (size_t column = 0; column < lines[row].size(); ++column)
            draw_character(&pixels[(row + 1) * 16 * width + (column + 1) * 8], width, lines[row][column]);

    SDL_Window* window =
        SDL_CreateWindow("Kestro", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, width, height, 0);
    if (!window)
        return;
    SDL_Renderer* renderer = create_renderer(window, 0);
    SDL_Texture* texture = renderer ? SDL_CreateTexture(renderer, SDL_PIXELFORMAT_ARGB8888,
                                                        SDL_TEXTUREACCESS_STATIC, width, height)
                                    : nullptr;
    if (texture) {
        SDL_UpdateTexture(texture, nullptr, pixels.data(), width * 4);
        const auto until = std::chrono::steady_clock::now() + NOTICE_TIME;
        bool closed = false;
        while (!closed && !quit_signal && std::chrono::steady_clock::now() < until) {
            SDL_RenderCopy(renderer, texture, nullptr, nullptr);
            SDL_RenderPresent(renderer);
            SDL_Event event;
            if (!SDL_WaitEventTimeout(&event, 100))
                continue;
            switch (event.type) {
            case SDL_KEYDOWN:
            case SDL_MOUSEBUTTONDOWN:
            case SDL_QUIT: closed = true; break;
            case SDL_WINDOWEVENT: closed = event.window.event == SDL_WINDOWEVENT_CLOSE; break;
            default: break;
            }
        }
        SDL_DestroyTexture(texture);
    }
    if (renderer)
        SDL_DestroyRenderer(renderer);
    SDL_DestroyWindow(window);
}

} // namespace

void plat_show_notice(const char* text)
{
    plat_init();
    std::fputs(text, stderr);
    std::fflush(stderr);
    // Without a display standard error is all there is.
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0)
        return;
    // Nobody sees the windows of these drivers, and a window waiting for a
    // key there would only hold the program for its full time.
    const char* driver = SDL_GetCurrentVideoDriver();
    if (driver && std::strcmp(driver, "dummy") != 0 && std::strcmp(driver, "offscreen") != 0)
        show_notice_window(notice_lines(text));
    SDL_QuitSubSystem(SDL_INIT_VIDEO);
}

void plat_set_video_mode(plat_video_mode mode)
{
    plat_init();
    sdl.mode = mode;
    if (mode == plat_video_mode::graphics) {
        sdl.video.fill(0);
        sdl.dac = default_palette();
    } else {
        text_screen_clear();
    }
    pump(true);
}

plat_video_mode plat_current_video_mode() { return sdl.mode; }

uint8_t* plat_video_memory() { return sdl.video.data(); }

void plat_dac_upload(const uint8_t* rgb, int bytes)
{
    if (bytes > 768)
        bytes = 768;
    for (int i = 0; i < bytes; ++i)
        sdl.dac[i] = rgb[i] & 63;
}

const uint8_t* plat_dac() { return sdl.dac.data(); }

void plat_text_write(const char* text)
{
    plat_init();
    text_screen_put(text);
    std::fputs(text, stderr);
    std::fflush(stderr);
    pump(true);
}

bool plat_key_waiting()
{
    pump();
    return !key_buffer_empty();
}

uint8_t plat_key_take() { return key_buffer_pop(); }

void plat_idle()
{
    pump();
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
}

void plat_pump_events() { pump(); }

bool plat_mouse_reset()
{
    plat_init();
    sdl.mickeys_x = sdl.mickeys_y = 0;
    mouse_presses_clear(sdl.buttons);
    return sdl.mouse_present;
}

void plat_mouse_motion(int16_t& dx, int16_t& dy)
{
    pump();
    // The driver's counters are 16 bits wide.
    dx = static_cast<int16_t>(sdl.mickeys_x);
    dy = static_cast<int16_t>(sdl.mickeys_y);
    sdl.mickeys_x = sdl.mickeys_y = 0;
}

uint16_t plat_mouse_buttons()
{
    pump();
    if (!SDL_GetRelativeMouseMode())
        return 0;
    return mouse_presses_poll(sdl.buttons);
}

int32_t plat_tick_count()
{
    plat_init();
    auto elapsed = std::chrono::steady_clock::now() - sdl.start;
    int64_t ns = std::chrono::duration_cast<std::chrono::nanoseconds>(elapsed).count();
    // ticks = seconds * 1193182 / 65536
    return static_cast<int32_t>(static_cast<__int128>(ns) * 1193182 / (static_cast<int64_t>(65536) * 1000000000));
}

void plat_wait_tick_after(int32_t mark)
{
    pump();
    while (plat_tick_count() == mark && !quit_requested) {
        // Sleep until the next tick is due, in short steps so that the
        // window stays responsive.
        auto tick_ns = static_cast<int64_t>(1e9 / PLAT_TICKS_PER_SECOND);
        auto next = sdl.start + std::chrono::nanoseconds(static_cast<int64_t>(mark + 1) * tick_ns);
        auto now = std::chrono::steady_clock::now();
        auto step = std::chrono::milliseconds(20);
        std::this_thread::sleep_for(next > now ? std::min<std::chrono::nanoseconds>(next - now, step)
                                               : std::chrono::nanoseconds(100000));
        pump();
    }
}

plat_clock_reading plat_read_clock()
{
    std::time_t now = std::time(nullptr);
    std::tm utc{};
    gmtime_r(&now, &utc);
    plat_clock_reading r{};
    r.year = static_cast<int16_t>(utc.tm_year + 1900);
    r.month = static_cast<uint8_t>(utc.tm_mon + 1);
    r.day = static_cast<uint8_t>(utc.tm_mday);
    r.hour = static_cast<uint8_t>(utc.tm_hour);
    r.minute = static_cast<uint8_t>(utc.tm_min);
    r.second = static_cast<uint8_t>(utc.tm_sec > 59 ? 59 : utc.tm_sec);
    return r;
}

const char* plat_program_path()
{
    plat_init();
    return sdl.program_path;
}

bool plat_quit_requested()
{
    if (quit_signal)
        request_quit_once();
    return quit_requested;
}

void plat_request_quit() { request_quit_once(); }
