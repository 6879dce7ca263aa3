// Target labels: the 24-character texts shown under the remote target star
// and the local target body (the player's name from the star-label file, or
// a generated designation), and the galactic cartography items that write
// and remove those names in the file.
#pragma once

#include <array>
#include <cstdint>

// Characters 0-19 the name, 20 a blank (or "&" in a moon's designation),
// 21-23 the tag: "S" + the star's class, or "P" + the body's number.
constexpr uint32_t TARGET_LABEL_LENGTH = 24;
extern std::array<char, TARGET_LABEL_LENGTH + 1> remote_label_text, local_label_text;
// File offsets of the records behind the texts, -1 none.
extern int32_t remote_label_record, local_label_record;

// x/100000 * y/100000 * z/100000 of the remote target.
extern double remote_identity;
// The keys whose labels are loaded; TARGET_LABEL_RELOAD makes the next
// refresh read the file again.
extern double remote_label_loaded_key;
extern double local_label_key, local_label_loaded_key;
constexpr double TARGET_LABEL_NEVER_LOADED = 54321.0;
constexpr double TARGET_LABEL_RELOAD = 12345.0;

// Typing a name: the keyboard writes at the cursor (0..20) and calls the
// item again on Enter.
extern uint8_t star_label_input, body_label_input;
extern uint8_t star_label_cursor, body_label_cursor;

void update_remote_label();
void update_local_label();

// The galactic cartography items: label the remote star (which must be
// the star the ship is at) or the local body; a second use writes the
// typed name, or removes the label when there is one.
void star_label_action();
void body_label_action();

// Called before every open of the label file by the items above, with the
// running count of those opens (tests use it to take the file away between
// two opens); null in the game.
extern void (*label_file_before_open)(int32_t open_number);
