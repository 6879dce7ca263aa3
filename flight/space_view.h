// The main loop's own drawing in space: the scene up to the nearstar, the
// filters over the frame and the starfield, the target markers, presenting
// the frame (start-up hold, fade-in after a surface visit), the space
// palette by the nearstar's class and distance, and the animation of the
// star's surface.
#pragma once

#include <array>
#include <cstdint>

// The nearstar's globe was not drawn last time: the next globe first
// regenerates the star-surface map.
extern uint8_t star_globe_away;
// 0: a surface visit just ended; 1: the fade-in runs at this frame's
// presentation; 64 or 65: nothing.
extern int16_t space_fade_level;
// The space palette as it was when the surface was entered: the frame after
// the return fades it back in.
extern uint8_t space_palette_copy[768];
// The space palette's colours now, in 6-bit units (they may reach 64).
extern std::array<int32_t, 3> space_high_colour;
extern std::array<int32_t, 3> space_mid_colour;
extern uint8_t space_palette_settled;
// The nearstar globe's turn in degrees, advanced by nearstar_variation.
extern int16_t nearstar_rotation;

// Middle-colour targets by star class (class 9's is drawn per star).
extern const std::array<std::array<uint8_t, 3>, 12> space_mid_colour_by_class;
constexpr std::array<int32_t, 3> SPACE_FAR_HIGH_COLOUR = {48, 56, 64};
constexpr std::array<int32_t, 3> SPACE_FAR_MID_COLOUR = {24, 32, 40};
// The frame from row 9 on: the top rows belong to the HUD band.
constexpr uint16_t SPACE_VIEW_FIRST_BYTE = 9 * 320;
constexpr uint16_t SPACE_VIEW_FIRST_PARAGRAPH = SPACE_VIEW_FIRST_BYTE / 16;

// The scene behind everything: cleared (darkened during vimana flight),
// glows, companions, flare, then the globe near or a star point far.
void draw_space_scene();
// Antialiasing and light scaling, then the starfield.
void filter_space_view();
// The local-target cross, the remote bracket and the navigation pointers;
// remote_distance is the guarded distance to the remote target.
void draw_space_markers(double remote_distance);
// Presents the frame and runs the fade-in, the space palette and the
// star-surface animation.
void present_space_frame();
void update_space_palette();
void animate_star_surface();
