// Making the program's own directory the current one, so that every
// relative data path (..\DATA, ..\GALLERY, ..\ZEBdebug.log) resolves from it.
#pragma once

#include <cstdint>

// Copies a NUL-terminated text into the path scratch (palette_shadow, 768
// bytes); returns its length, or 0 when it does not fit.
uint16_t copy_path_to_scratch(const char* text);
// Cuts the file name off the program's path and changes into that directory
// by a handle: the program's folder the start holds (platform/held_tree.h)
// when there is one, else the folder the path walks to (every link on the
// way judged). Returns false when the directory could not be entered, or
// the program's own path is unknown (reported on the text screen); the
// current directory then stays where it was.
bool enter_program_directory();
