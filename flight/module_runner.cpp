#include "flight/module_runner.h"

#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "engine/arena.h"
#include "engine/frame.h"
#include "engine/game_files.h"
#include "engine/input.h"
#include "engine/saved_state.h"
#include "engine/status_line.h"
#include "engine/video.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"
#include "flight/planets_view.h"
#include "flight/keyboard.h"
#include "flight/vimana_flight.h"
#include "flight/cockpit_hud.h"
#include "galaxy/game_clock.h"
#include "galaxy/star_lattice.h"
#include "galaxy/star_system.h"
#include "galaxy/targets.h"
#include "platform/command.h"
#include "platform/file_names.h"
#include "platform/file_walk.h"
#include "platform/held_tree.h"
#include "platform/platform.h"

char goes_internal_command[GOES_INTERNAL_COMMAND_BYTES];
int16_t x_seen_calls = -1;
double x_seen_time = -1.0;

namespace {

const char* const OUTPUT_FILE = "..\\DATA\\GOESfile.TXT";
const char* const REQUEST_FILE = "..\\DATA\\COMM.BIN";
const char* const ERRORS_FILE = "..\\data\\errors.txt";
const char UNKNOWN_MODULE[] = "(UNKNOWN MODULE)";
constexpr size_t UNKNOWN_MODULE_BYTES = sizeof UNKNOWN_MODULE - 1;

// The shell's statuses for a command it could not find or not run.
constexpr int STATUS_NOT_RUNNABLE = 126;
constexpr int STATUS_NOT_FOUND = 127;

// Console rows the refill keeps: the screen's rows 0..187 become the
// frame's rows 2..189.
constexpr int REFILL_SHIFT_ROWS = 2;
constexpr int REFILL_ROWS = 188;
constexpr int REFILL_CLEARED_SCREEN_ROWS = 10;

// The galaxy's navigable range (sqrt(x² + z²) + |30 y|).
constexpr double NAVIGABLE_REACH = 2e9;

// When x could not be run: the game time before which it is not tried
// again, and whether that was reported.
double x_retry_time = -1.0;
bool x_failure_reported = false;

plat_command_result last_run{true, 0, 0};

// A program that others could have changed, or whose place they could
// choose, is not run, and the line says what to do. Said for every typed
// line that names one; for x once, until it runs again (it is tried once a
// game second).
void report_refused_program(bool console)
{
    if (last_run.refused_why.empty() || (!console && x_failure_reported))
        return;
    debug_log(0, "The program %s of the program's folder %s was not run: %s.", last_run.refused_program.c_str(),
              file_name_printable_host(file_walk_descriptor_path(plat_game_tree().program)).c_str(),
              last_run.refused_why.c_str());
}

void write_failure_text(int error)
{
    char text[320];
    switch (error) {
    case E2BIG: std::snprintf(text, sizeof text, "Argument list is too big.\n"); break;
    case ENOENT: std::snprintf(text, sizeof text, "Could not find command interpreter.\n"); break;
    case ENOEXEC:
        std::snprintf(text, sizeof text, "Command-interpreter file has invalid format and is not executable.\n");
        break;
    case ENOMEM:
        std::snprintf(text, sizeof text,
                      "Not enough memory is available to execute command; or available memory has been "
                      "corrupted; or invalid block exists, indicating that process making call was not "
                      "allocated properly.\n");
        break;
    default:
        std::snprintf(text, sizeof text, "System call didn't work, but we don't know why. Error number is %i.\n",
                      error);
        break;
    }
    for (char* c = text; *c; ++c)
        if (*c >= 'a' && *c <= 'z')
            *c = static_cast<char>(*c - 'a' + 'A');
    if (FILE* out = game_file_open(OUTPUT_FILE, "w")) {
        std::fputs(text, out);
        std::fclose(out);
    }
}

bool file_is_empty(const char* dos_path)
{
    FILE* f = game_file_open(dos_path);
    if (!f)
        return false;
    bool empty = std::fgetc(f) == EOF;
    std::fclose(f);
    return empty;
}

// The frame block is taken anew; every routine that addresses the frame
// follows it. Without memory the program cannot go on.
void take_back_frame()
{
    uint8_t* block = arena_allocate_frame();
    if (!block) {
        set_text_mode();
        dos_print("Sorry, DOVE Net crashed.\n");
        dos_print("System integrity compromised: any key to quit.\n\n");
        wait_key();
        plat_shutdown();
        std::exit(255);
    }
    set_frame_buffer(block);
    cache_frame_segment();
}

// The screen still shows the last presented picture. After a console
// command it comes back two rows lower, the top ten screen rows cleared
// first; after an internal command as it was.
void refill_frame(bool console)
{
    if (console) {
        std::memset(video_memory, 0, static_cast<size_t>(REFILL_CLEARED_SCREEN_ROWS) * FRAME_WIDTH);
        std::memset(frame, 0, static_cast<size_t>(REFILL_SHIFT_ROWS) * FRAME_WIDTH);
        std::memcpy(frame + REFILL_SHIFT_ROWS * FRAME_WIDTH, video_memory,
                    static_cast<size_t>(REFILL_ROWS) * FRAME_WIDTH);
    } else {
        std::memcpy(frame, video_memory, FRAME_BYTES);
    }
}

void note_x_run()
{
    const bool unrunnable =
        !last_run.started || last_run.status == STATUS_NOT_RUNNABLE || last_run.status == STATUS_NOT_FOUND;
    if (!unrunnable) {
        x_retry_time = -1.0;
        x_failure_reported = false;
        return;
    }
    x_retry_time = game_time + 1.0;
    if (!x_failure_reported) {
        x_failure_reported = true;
        debug_log(0, "The module x could not be run (%s %i); trying again once a game second.",
                  last_run.started ? "status" : "error", last_run.started ? last_run.status : last_run.error);
    }
}

// A module x that cannot be run is tried at most once per game second (a
// clock that went back counts as time up).
bool x_may_run()
{
    return x_retry_time < 0 || !(game_time < x_retry_time) || game_time < x_retry_time - 1.0;
}

void run_x()
{
    if (!x_may_run())
        return;
    goes_run_module("x");
    note_x_run();
}

void forget_x()
{
    x_seen_calls = -1;
    x_seen_time = -1.0;
}

// Appends "Invalid X command: ", every byte of x.txt and a line feed.
void log_stale_x_command()
{
    FILE* in = game_file_open(X_FILE);
    FILE* out = game_file_open(ERRORS_FILE, "ab");
    if (out) {
        std::fputs("Invalid X command: ", out);
        if (in) {
            char chunk[4096];
            size_t n;
            while ((n = std::fread(chunk, 1, sizeof chunk, in)) > 0)
                std::fwrite(chunk, 1, n, out);
        }
        std::fputc('\n', out);
        if (std::fclose(out) != 0)
            debug_log(0, "errors.txt could not be written.");
    } else if (errno == ENOENT) {
        // Any other cause has had its own line, with the reason.
        debug_log(0, "errors.txt could not be opened.");
    }
    if (in)
        std::fclose(in);
}

void request_local_target(uint8_t body_number)
{
    if (!remote_target_reached) {
        set_status_line("NEED RECAL", 75);
        return;
    }
    if (!(fcs_power > FCS_POWER_EMPTY))
        return;
    // The number comes from outside: a body the system does not have is
    // refused rather than approached.
    if (body_number < 1 || body_number > nearstar_body_count) {
        set_status_line("NOT EXTANT", 100);
        return;
    }
    local_target = static_cast<int8_t>(body_number - 1);
    fix_local_target();
    local_pick_pending = 0;
    local_target_reached = 0;
    fine_approach = 1;
}

void request_remote_target(double x, double y, double z)
{
    // A point that is not a number, or beyond the navigable range, would
    // carry the ship there through the flight step: refused.
    const double reach = std::sqrt(x * x + z * z) + std::fabs(30 * y);
    if (!(reach <= NAVIGABLE_REACH)) {
        set_status_line("OUTOFRANGE", 105);
        return;
    }
    remote_target_x = x;
    remote_target_y = y;
    remote_target_z = z;
    remote_cell_x = remote_cell_y = remote_cell_z = CELL_UNKNOWN;
    const int32_t found = locate_star(x, y, z, &remote_cell_x, &remote_cell_y, &remote_cell_z);
    if (found == -1)
        set_status_line("ACK! CAN'T FIND SYSTEM", 200);
    else if (found == -2)
        set_status_line("WARNING: CATNIP OVERDOSE! SYSTEM IMAGINARY.", 201);
    landing_site_set = 0;
    if (remote_pick_pending) {
        derive_remote_star();
        fix_remote_target();
        remote_pick_pending = 0;
    }
    if (lithium_scoping || parsis_input_active) {
        set_status_line("CONFLICT", 50);
        return;
    }
    if (fcs_power > FCS_POWER_EMPTY) {
        vimana_active = 1;
        if (remote_target_kind != 0) {
            arrival_system_pending = 1;
            remote_target_reached = 0;
            local_target_reached = 0;
            local_target = -1;
        }
    }
}

} // namespace

void goes_run_module(const char* format, ...)
{
    const bool console = format == nullptr;
    char line[GOES_INTERNAL_COMMAND_BYTES];
    const uint16_t saved_dwords = frame_dwords;

    save_game_state();

    arena_free_frame();
    set_frame_buffer(nullptr);
    frame_segment = nullptr;

    bool run = true;
    if (console) {
        std::memcpy(line, goes_command_line, GOES_COMMAND_LINE_SIZE);
        line[GOES_COMMAND_LINE_SIZE] = 0;
        if (std::strncmp(line, "CLR", 3) == 0) {
            game_file_remove(OUTPUT_FILE);
            run = false;
        } else {
            if (FILE* out = game_file_open(OUTPUT_FILE, "wb")) {
                std::fwrite(UNKNOWN_MODULE, 1, UNKNOWN_MODULE_BYTES, out);
                std::fclose(out);
            } else if (errno == EINVAL) {
                // A FIFO or a folder under the output's name: the command's
                // output would hold the game or be lost, so it is not run.
                run = false;
            }
            // The cursor goes: the line ends where the typing ended.
            const size_t typed = std::strlen(line);
            const size_t cut = goes_command_length < 0 ? 0 : static_cast<size_t>(goes_command_length);
            line[cut < typed ? cut : typed] = 0;
            if (!run)
                debug_log(0, "The command \"%s\" was not run: its output could not go to %s.", line, OUTPUT_FILE);
        }
    } else {
        va_list arguments;
        va_start(arguments, format);
        std::vsnprintf(goes_internal_command, sizeof goes_internal_command, format, arguments);
        va_end(arguments);
        std::snprintf(line, sizeof line, "%s", goes_internal_command);
    }

    const bool x_flag = (line[0] == 'x' || line[0] == 'X') && (line[1] == 0 || line[1] == ' ');
    if (run) {
        last_run = plat_run_command(line, plat_game_tree().program, console ? OUTPUT_FILE : nullptr,
                                    console ? plat_command_kind::typed : plat_command_kind::internal);
        report_refused_program(console);
        if (!last_run.started)
            write_failure_text(last_run.error);
        else if (console && last_run.status == STATUS_NOT_FOUND && file_is_empty(OUTPUT_FILE)) {
            // The shell found no such command and said so on standard
            // error: the viewer shows the module as unknown.
            if (FILE* out = game_file_open(OUTPUT_FILE, "wb")) {
                std::fwrite(UNKNOWN_MODULE, 1, UNKNOWN_MODULE_BYTES, out);
                std::fclose(out);
            }
        }
    }

    take_back_frame();
    refill_frame(console);

    if (console) {
        read_comm_file(0);
        goes_redraw = 1;
        goes_viewer_offset = 0;
    }
    frame_dwords = saved_dwords;
    if (x_flag)
        x_command_check();
}

void read_comm_file(uint16_t delete_after)
{
    // Only a regular file is a request. Anything else left under the name
    // (a FIFO would hold the frame until someone wrote to it) is neither
    // read nor deleted.
    FILE* f = game_file_open(REQUEST_FILE);
    if (!f)
        return;
    long length = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        length = std::ftell(f);
    std::fseek(f, 0, SEEK_SET);

    if (length == 1) {
        goes_redraw = 1;
        hud_corner_signal = 1;
        hud_corner_blink = 1;
    } else if (length == 2) {
        uint8_t request[2];
        if (std::fread(request, 1, sizeof request, f) == sizeof request)
            request_local_target(request[0]);
    } else if (length == 24) {
        // Three little-endian 64-bit floats, read as raw bytes.
        uint8_t request[24];
        if (std::fread(request, 1, sizeof request, f) == sizeof request) {
            double point[3];
            for (int i = 0; i < 3; ++i) {
                uint64_t bits = 0;
                for (int b = 7; b >= 0; --b)
                    bits = bits << 8 | request[i * 8 + b];
                std::memcpy(&point[i], &bits, sizeof bits);
            }
            request_remote_target(point[0], point[1], point[2]);
        }
    }
    std::fclose(f);
    if (delete_after)
        game_file_remove(REQUEST_FILE);
}

namespace {

// x's files count only as regular files the game can read: a FIFO, a
// folder or a file without read permission under x.txt is no command (it is
// neither copied into errors.txt nor deleted), and under xbuff.txt no work
// waiting for x (else x would be run at every frame).
bool x_file_present(const char* dos_path)
{
    FILE* f = game_file_open(dos_path);
    if (f == nullptr)
        return false;
    std::fclose(f);
    return true;
}

// x.txt holds the command x is working on.
bool x_command_pending() { return x_file_present(X_FILE); }

} // namespace

void x_command_check()
{
    if (x_command_pending()) {
        x_seen_calls = clock_calls_this_second;
        x_seen_time = game_time;
    }
}

void module_watchdog()
{
    const bool buffered = x_file_present(X_BUFFER_FILE);
    const bool pending = x_command_pending();
    if (!buffered) {
        if (!pending)
            forget_x();
        return;
    }
    if (!pending) {
        forget_x();
        run_x();
        return;
    }
    if (x_seen_calls == -1 || clock_calls_this_second < x_seen_calls || game_time < x_seen_time + 2.0)
        return;
    forget_x();
    log_stale_x_command();
    game_file_remove(X_FILE);
    set_status_line("INVAL XCMD", 200);
    forget_x();
    run_x();
}
