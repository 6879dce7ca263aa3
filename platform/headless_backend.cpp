// The platform without a window: input from a script, a virtual clock that
// moves when the program waits, and a record of what was shown.
#include <algorithm>
#include <cstring>
#include <deque>
#include <utility>

#include "platform/backend_common.h"
#include "platform/headless.h"

namespace {

// One entry of the script, due once the tick reaches frame: code is read for keys only, dx, dy and
// buttons for mouse events only, and a quit carries nothing.
struct scripted_event {
    int32_t frame;
    enum { key, mouse, quit } kind;
    uint8_t code;
    int16_t dx, dy;
    uint16_t buttons;
};

// Everything the backend keeps besides the key buffer and the text screen; headless_reset replaces
// it whole, so a field added here is reset with the rest.
struct headless_state {
    plat_video_mode mode = plat_video_mode::text;
    std::array<uint8_t, PLAT_VIDEO_SEGMENT_BYTES> video{};
    std::array<uint8_t, 768> dac{};
    std::deque<scripted_event> script;
    int32_t tick = 0;
    // Motion summed since the last plat_mouse_motion or plat_mouse_reset, in 32 bits so that many
    // scripted moves add up before a read narrows them.
    int32_t mickeys_x = 0, mickeys_y = 0;
    uint16_t buttons = 0;
    bool mouse_present = true;
    bool quit = false;
    std::function<bool()> quit_condition;
    plat_clock_reading clock{2026, 12, 12, 12, 0, 0};
    std::string program_path = "/kestro/bin/kestro";
    headless_capture_ring captures;
    bool capturing = true;
    std::vector<std::vector<uint8_t>> uploads;
    std::string text;
    std::string notices;
    std::vector<plat_video_mode> modes;
};

// The one state every function below reads and writes.
headless_state hl;

// As in the window: whoever waits for a key gets Esc.
void note_quit()
{
    // Only the first quit pushes Esc: a scripted quit, a quit condition and plat_request_quit
    // together still leave a single 27 in the key buffer.
    if (hl.quit)
        return;
    hl.quit = true;
    key_buffer_push(27);
}

void deliver_due_events()
{
    // The script stays sorted by frame (insert_event), so stopping at the first event not yet due
    // leaves every later one queued; at tick 5, events at frames 3, 5 and 8 deliver the first two.
    while (!hl.script.empty() && hl.script.front().frame <= hl.tick) {
        scripted_event e = hl.script.front();
        hl.script.pop_front();
        switch (e.kind) {
        case scripted_event::key: key_buffer_push(e.code); break;
        // Motion adds up across events, while the button word is replaced whole by each one.
        case scripted_event::mouse:
            hl.mickeys_x += e.dx;
            hl.mickeys_y += e.dy;
            hl.buttons = e.buttons;
            break;
        case scripted_event::quit: note_quit(); break;
        }
    }
}

void capture_if_changed()
{
    // Only graphics mode is captured; text output is recorded in hl.text instead.
    if (!hl.capturing || hl.mode != plat_video_mode::graphics)
        return;
    headless_capture_ring& ring = hl.captures;
    if (!ring.empty()) {
        const headless_capture& last = ring.back();
        // Only the first PLAT_SCREEN_BYTES of the segment are compared and copied, so bytes
        // written past the screen never make a capture.
        if (std::equal(last.screen.begin(), last.screen.end(), hl.video.begin()) && last.dac == hl.dac)
            return;
    }
    headless_capture* shot;
    if (ring.slots.size() < HEADLESS_CAPTURES_KEPT) {
        // All the slots at once: a vector that grew would move every capture.
        ring.slots.reserve(HEADLESS_CAPTURES_KEPT);
        shot = &ring.slots.emplace_back();
    } else {
        // With the ring full the oldest slot is reused and oldest moves on: the 257th capture
        // overwrites slot 0, oldest becomes 1, and operator[](0) then reads slot 1.
        shot = &ring.slots[ring.oldest];
        ring.oldest = (ring.oldest + 1) % HEADLESS_CAPTURES_KEPT;
    }
    shot->tick = hl.tick;
    std::copy_n(hl.video.begin(), PLAT_SCREEN_BYTES, shot->screen.begin());
    shot->dac = hl.dac;
}

void pump()
{
    deliver_due_events();
    // The condition is checked after this tick's events are delivered, so it sees their effect; it
    // is dropped before note_quit so that it fires once.
    if (hl.quit_condition && hl.quit_condition()) {
        hl.quit_condition = nullptr;
        note_quit();
    }
    capture_if_changed();
}

void insert_event(const scripted_event& e)
{
    // upper_bound places the new event after every event of the same frame, so one frame's events
    // are delivered in the order they were added, as headless_extended_key needs for its 0 before
    // the scan code.
    auto at = std::upper_bound(hl.script.begin(), hl.script.end(), e.frame,
                               [](int32_t f, const scripted_event& s) { return f < s.frame; });
    hl.script.insert(at, e);
}

} // namespace

void headless_reset()
{
    // The key buffer and text screen live outside hl and are cleared on their own; the DAC starts
    // with the default palette.
    hl = headless_state{};
    key_buffer_clear();
    text_screen_clear();
    hl.dac = default_palette();
}

void headless_key(int32_t frame, uint8_t code) { insert_event({frame, scripted_event::key, code, 0, 0, 0}); }

void headless_extended_key(int32_t frame, uint8_t scan)
{
    headless_key(frame, 0);
    headless_key(frame, scan);
}

void headless_mouse(int32_t frame, int16_t dx, int16_t dy, uint16_t buttons)
{
    insert_event({frame, scripted_event::mouse, 0, dx, dy, buttons});
}

void headless_quit_at(int32_t frame) { insert_event({frame, scripted_event::quit, 0, 0, 0, 0}); }
void headless_quit_when(std::function<bool()> condition) { hl.quit_condition = std::move(condition); }
void headless_set_mouse_present(bool present) { hl.mouse_present = present; }
void headless_set_clock(const plat_clock_reading& clock) { hl.clock = clock; }
void headless_set_program_path(const std::string& path) { hl.program_path = path; }

void headless_advance_ticks(int32_t ticks)
{
    hl.tick += ticks;
    pump();
}

const headless_capture_ring& headless_captures() { return hl.captures; }
void headless_set_capturing(bool on) { hl.capturing = on; }
const std::vector<std::vector<uint8_t>>& headless_dac_uploads() { return hl.uploads; }
const std::string& headless_text_output() { return hl.text; }
const std::vector<plat_video_mode>& headless_mode_changes() { return hl.modes; }
const std::string& headless_notices() { return hl.notices; }

void plat_init() {}
void plat_shutdown() {}
// As in the window, which is there from the first line printed: the
// text screen says that a key ends the wait (no wait here).
void plat_hold_text_screen()
{
    if (hl.mode == plat_video_mode::text)
        plat_text_write("Press any key to exit.\n");
}
void plat_show_notice(const char* text) { hl.notices += text; }

void plat_set_video_mode(plat_video_mode mode)
{
    hl.mode = mode;
    hl.modes.push_back(mode);
    if (mode == plat_video_mode::graphics) {
        // The whole 65536-byte segment is cleared and the palette reset without an entry in
        // hl.uploads, which records only the program's own uploads.
        hl.video.fill(0);
        hl.dac = default_palette();
    } else {
        text_screen_clear();
    }
}

plat_video_mode plat_current_video_mode() { return hl.mode; }
uint8_t* plat_video_memory() { return hl.video.data(); }

void plat_dac_upload(const uint8_t* rgb, int bytes)
{
    // A negative count uploads nothing and one above 768 is cut to the DAC's size; the DAC keeps
    // each byte's low six bits, while hl.uploads records the bytes unmasked.
    bytes = std::clamp(bytes, 0, 768);
    for (int i = 0; i < bytes; ++i)
        hl.dac[i] = rgb[i] & 63;
    hl.uploads.emplace_back(rgb, rgb + bytes);
}

const uint8_t* plat_dac() { return hl.dac.data(); }

void plat_text_write(const char* text)
{
    text_screen_put(text);
    hl.text += text;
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
    if (!key_buffer_empty())
        return;
    // Nothing to read: time passes until the next scripted key.
    auto next_key = std::find_if(hl.script.begin(), hl.script.end(), [](const scripted_event& e) {
        // Quit events count as well as keys, since a quit pushes Esc; mouse events alone never end
        // a wait.
        return e.kind != scripted_event::mouse;
    });
    if (next_key == hl.script.end())
        throw headless_out_of_input();
    // The tick jumps to the next key's frame: at tick 10 with a key at frame 40 the tick becomes
    // 40, and the next pump delivers that key with any mouse events of frames 11 to 40.
    hl.tick = std::max(hl.tick, next_key->frame);
    pump();
}

void plat_pump_events() { pump(); }

bool plat_mouse_reset()
{
    // The button word is left as it was; the result is whether the script says a mouse is there.
    hl.mickeys_x = hl.mickeys_y = 0;
    return hl.mouse_present;
}

void plat_mouse_motion(int16_t& dx, int16_t& dy)
{
    pump();
    // Totals are cut to int16_t and then zeroed, so each read gives the motion since the previous
    // one.
    dx = static_cast<int16_t>(hl.mickeys_x);
    dy = static_cast<int16_t>(hl.mickeys_y);
    hl.mickeys_x = hl.mickeys_y = 0;
}

uint16_t plat_mouse_buttons()
{
    pump();
    return hl.buttons;
}

int32_t plat_tick_count()
{
    pump();
    return hl.tick;
}

void plat_wait_tick_after(int32_t mark)
{
    // The tick moves only when it still equals mark: with mark 7 a tick of 7 becomes 8, while a
    // tick of 9 stays and the wait returns at once.
    if (hl.tick == mark)
        ++hl.tick;
    pump();
}

plat_clock_reading plat_read_clock() { return hl.clock; }
const char* plat_program_path() { return hl.program_path.c_str(); }

bool plat_quit_requested()
{
    pump();
    return hl.quit;
}

void plat_request_quit() { note_quit(); }
