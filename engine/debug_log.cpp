#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "engine/game_files.h"
#include "engine/input.h"
#include "engine/status_line.h"
#include "engine/video.h"
#include "platform/file_changes.h"

uint8_t debug_log_first_call = 1;
bool debug_log_written = false;

static const char* const debug_log_file = "..\\ZEBdebug.log";

void debug_log_reset()
{
    debug_log_first_call = 1;
    game_file_forget_reports();
}

int16_t debug_log(int16_t show, const char* format, ...)
{
    char message[1024];
    va_list args;
    va_start(args, format);
    // A longer message is cut at the buffer's end.
    int formatted = std::vsnprintf(message, sizeof message, format, args);
    va_end(args);
    if (formatted < 0)
        message[0] = 0;

    if (show) {
        set_text_mode();
        dos_print(message);
        dos_print("\n");
    } else {
        // The text screen copies what it shows to standard error; a line that
        // is only logged goes there from here, so that standard error has
        // every report once.
        std::fputs(message, stderr);
        std::fputc('\n', stderr);
        std::fflush(stderr);
    }

    const char* mode = debug_log_first_call ? "w" : "a";
    debug_log_first_call = 0;
    // A FIFO or a folder under the log's name is never waited on nor written.
    FILE* log = file_change_fopen(debug_log_file, mode);
    bool written = false;
    if (log) {
        // Written as a text-mode file was under DOS: every line feed, those
        // inside the message too, goes to disk as CR LF.
        written = true;
        for (const char* c = message; *c; ++c)
            written = (*c == '\n' ? std::fputs("\r\n", log) : std::fputc(*c, log)) != EOF && written;
        written = std::fputs("\r\n", log) != EOF && written;
        written = std::fclose(log) == 0 && written;
    }
    debug_log_written = written;
    if (!written) {
        if (show)
            dos_print("(The debug log ..\\ZEBdebug.log could not be written.)\n");
        else
            std::fprintf(stderr, "The debug log ..\\ZEBdebug.log could not be written.\n");
    }

    if (show) {
        // Without a word the wait looks like a hang.
        dos_print("Press any key to continue.\n");
        wait_key();
        set_graphics_mode();
    }
    return static_cast<int16_t>(std::strlen(message));
}
