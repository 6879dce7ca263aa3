#include "engine/program_directory.h"

#include <fcntl.h>
#include <unistd.h>

#include "engine/palette.h"
#include "engine/video.h"
#include "platform/file_walk.h"
#include "platform/held_tree.h"
#include "platform/file_names.h"
#include "platform/platform.h"

uint16_t copy_path_to_scratch(const char* text)
{
    char* scratch = reinterpret_cast<char*>(palette_shadow);
    for (uint16_t i = 0; i < PALETTE_BYTES; ++i) {
        scratch[i] = text[i];
        if (text[i] == 0)
            return i;
    }
    return 0;
}

bool enter_program_directory()
{
    const char* own_path = plat_program_path();
    if (own_path[0] == 0) {
        // The system tells a program its own path (/proc/self/exe); without
        // it there is no telling which game tree is this program's.
        dos_print("\nThe program could not learn its own path from the system (is /proc mounted?): it cannot "
                  "find its game tree.\n");
        return false;
    }
    char* scratch = reinterpret_cast<char*>(palette_shadow);
    uint16_t length = copy_path_to_scratch(own_path);
    if (length == 0) {
        // A path that does not fit the scratch would be used unterminated.
        dos_printf("\nThe program's path is too long to use: %.60s...\n", file_name_printable_host(own_path).c_str());
        return false;
    }
    int i = length - 1;
    while (i >= 0 && scratch[i] != '/')
        --i;
    if (i == 0)
        scratch[1] = 0; // started from the root: keep the root itself
    else if (i > 0)
        scratch[i] = 0; // cut the separator and the file name
    // (no separator: the path is used whole)

    // The folder the start holds (platform/held_tree.h): whatever stands at
    // its path by now is not entered. Without a held tree (a tool, a test
    // that takes no lock) the folder is walked to once, every link on the
    // way judged, and entered by the handle the walk opened.
    int folder = plat_game_tree().program;
    file_walk_descriptor walked;
    if (folder < 0) {
        walked = file_walk_descriptor(file_walk_open_folder(AT_FDCWD, scratch));
        folder = walked.fd;
    }
    if (folder < 0 || fchdir(folder) != 0) {
        dos_printf("\nCannot enter the program's directory %s.\n", file_name_printable_host(scratch).c_str());
        return false;
    }
    return true;
}
