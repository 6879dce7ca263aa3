// The onboard computer's first two menus, the ship's controls: the flight
// control drive (menu 1: targets, vimana flight, the fine approach, the
// landing request) and the onboard devices (menu 2: instruments, tracking,
// data windows, labels, targets in range, typed coordinates, emergencies).
// Each has a page that writes its item labels and description lines into
// the display text at every refresh, and an action for the pointed item.
#pragma once

#include <array>
#include <cstdint>

// By a planet's body index.
constexpr int PLANET_ORDINAL_COUNT = 20;
extern const std::array<const char*, PLANET_ORDINAL_COUNT> planet_ordinal_text;

// A click on an item or an item key: the action of the active menu.
void menu_action();

void fcs_page();
void fcs_action();
void devices_page();
void devices_action();
