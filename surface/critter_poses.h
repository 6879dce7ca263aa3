// The parts of the animal models that their poses move: the vertex lists
// (pv_selection) and the pivots, by polygon and vertex number. The game poses
// the animals with these and the pack tool refuses a model that lacks
// anything they name; both read this one definition.
#pragma once

#include <cstdint>

#include "engine/model_store.h"

// One list entry: polygon | one bit per vertex named in `vertices`.
constexpr uint16_t pose_entry(uint16_t polygon, const char* vertices)
{
    // Starts from the polygon number and ORs in one bit per character of `vertices`, each read as
    // a digit: pose_entry(18, "2") is 18 | pv_vertex_bit(2). A repeated digit sets the same bit
    // again, and an empty string gives the bare polygon. The polygon must lie within the bits of
    // PV_SELECTION_END and clear of every vertex bit, because pose_polygon recovers it by masking
    // with that value.
    uint16_t bits = polygon;
    for (const char* v = vertices; *v; ++v)
        bits = static_cast<uint16_t>(bits | pv_vertex_bit(*v - '0'));
    return bits;
}

// Masking with PV_SELECTION_END drops every vertex bit and leaves the polygon number given to
// pose_entry.
constexpr uint16_t pose_polygon(uint16_t entry) { return static_cast<uint16_t>(entry & PV_SELECTION_END); }
// True when the entry's digits named this vertex.
constexpr bool pose_moves_vertex(uint16_t entry, int vertex) { return (entry & pv_vertex_bit(vertex)) != 0; }

// The flier (slot 0).
inline constexpr uint16_t flier_wing_a[] = {pose_entry(0, "012"), pose_entry(1, "012"), PV_SELECTION_END};
// Each list is closed by PV_SELECTION_END, and named_pose_list stores only a pointer, so the
// terminator is a list's only length.
inline constexpr uint16_t flier_wing_b[] = {pose_entry(2, "012"), pose_entry(3, "012"), PV_SELECTION_END};
// FLIER_FOLD_PIVOT is vertex 1 of polygon 18, which this list does not name; it names polygon 18's
// vertex 2.
inline constexpr uint16_t flier_fold_list[] = {pose_entry(18, "2"), pose_entry(19, "1"), PV_SELECTION_END};

// The walker (slot 1).
inline constexpr uint16_t walker_variation_list[] = {pose_entry(42, "1"), pose_entry(45, "2"), pose_entry(43, "0"),
                                                     pose_entry(44, "2"), PV_SELECTION_END};
// The last six entries, polygons 46 to 51, are walker_head_list in the same order. Polygons 8 to
// 15 also appear in the leg lists, some with other vertices (8 is "0123" here and "23" in
// walker_leg_a).
inline constexpr uint16_t walker_front_list[] = {
    pose_entry(7, "23"),    pose_entry(8, "0123"),  pose_entry(9, "0123"),  pose_entry(14, "0123"),
    pose_entry(18, "12"),   pose_entry(12, "0123"), pose_entry(19, "03"),   pose_entry(21, "23"),
    pose_entry(10, "0123"), pose_entry(15, "0123"), pose_entry(13, "0123"), pose_entry(11, "0123"),
    pose_entry(46, "0123"), pose_entry(47, "0123"), pose_entry(50, "0123"), pose_entry(51, "0123"),
    pose_entry(48, "012"),  pose_entry(49, "012"),  PV_SELECTION_END};
// Exactly walker_leg_c, walker_leg_d, walker_leg_a and walker_leg_b laid end to end, entry for
// entry; a change to any of the four leg lists must be repeated here.
inline constexpr uint16_t walker_legs_list[] = {
    pose_entry(0, "0123"), pose_entry(2, "01"),    pose_entry(22, "0"),  pose_entry(1, "0123"),
    pose_entry(3, "01"),   pose_entry(23, "1"),    pose_entry(8, "23"),  pose_entry(10, "0123"),
    pose_entry(14, "12"),  pose_entry(15, "0123"), pose_entry(12, "23"), pose_entry(13, "0123"),
    pose_entry(9, "23"),   pose_entry(11, "0123"), PV_SELECTION_END};
// WALKER_LEG_A_PIVOT is vertex 0 of polygon 14, which this list does not name ("12"); the same
// holds for legs B, C and D with their pivots.
inline constexpr uint16_t walker_leg_a[] = {pose_entry(8, "23"), pose_entry(10, "0123"), pose_entry(14, "12"),
                                            pose_entry(15, "0123"), PV_SELECTION_END};
inline constexpr uint16_t walker_leg_b[] = {pose_entry(12, "23"), pose_entry(13, "0123"), pose_entry(9, "23"),
                                            pose_entry(11, "0123"), PV_SELECTION_END};
inline constexpr uint16_t walker_leg_c[] = {pose_entry(0, "0123"), pose_entry(2, "01"), pose_entry(22, "0"),
                                            PV_SELECTION_END};
inline constexpr uint16_t walker_leg_d[] = {pose_entry(1, "0123"), pose_entry(3, "01"), pose_entry(23, "1"),
                                            PV_SELECTION_END};
// The two foot lists are the whole-polygon entries 10 and 15 of walker_leg_a, and 13 and 11 of
// walker_leg_b.
inline constexpr uint16_t walker_foot_a[] = {pose_entry(10, "0123"), pose_entry(15, "0123"), PV_SELECTION_END};
inline constexpr uint16_t walker_foot_b[] = {pose_entry(13, "0123"), pose_entry(11, "0123"), PV_SELECTION_END};
inline constexpr uint16_t walker_head_list[] = {pose_entry(46, "0123"), pose_entry(47, "0123"),
                                                pose_entry(50, "0123"), pose_entry(51, "0123"),
                                                pose_entry(48, "012"),  pose_entry(49, "012"),
                                                PV_SELECTION_END};

// The subtype-4 walker of critter1.qxc (slot 2).
inline constexpr uint16_t walker4_limb_a[] = {pose_entry(13, "01"),  pose_entry(14, "012"), pose_entry(15, "012"),
                                              pose_entry(16, "012"), pose_entry(17, "012"), pose_entry(36, "01"),
                                              PV_SELECTION_END};
// Each limb's pivot polygon (36, 35, 28 and 24 for limbs A to D) is one of that limb's own
// entries, all numbered in critter1's model.
inline constexpr uint16_t walker4_limb_b[] = {pose_entry(18, "012"), pose_entry(11, "01"),  pose_entry(12, "012"),
                                              pose_entry(35, "01"),  pose_entry(20, "012"), pose_entry(19, "012"),
                                              PV_SELECTION_END};
inline constexpr uint16_t walker4_limb_c[] = {pose_entry(25, "012"), pose_entry(26, "012"), pose_entry(27, "012"),
                                              pose_entry(28, "1"),   pose_entry(29, "12"),  pose_entry(30, "02"),
                                              pose_entry(31, "2"),   PV_SELECTION_END};
inline constexpr uint16_t walker4_limb_d[] = {pose_entry(21, "012"), pose_entry(22, "012"), pose_entry(23, "012"),
                                              pose_entry(24, "1"),   pose_entry(34, "2"),   pose_entry(33, "2"),
                                              pose_entry(32, "2"),   PV_SELECTION_END};

// A model point named by a polygon number and a vertex number within it, counted as pose_entry's
// digits count.
struct pose_pivot {
    int16_t polygon;
    int16_t vertex;
};

// Flier: the wings turn about the body's wing root, the tail folds.
inline constexpr pose_pivot FLIER_BODY_PIVOT = {1, 0};
inline constexpr pose_pivot FLIER_FOLD_PIVOT = {18, 1};
// Walker: the belly's turning point, the legs' hips and shoulders, the feet, the neck.
inline constexpr pose_pivot WALKER_BODY_PIVOT = {16, 2};
inline constexpr pose_pivot WALKER_LEG_A_PIVOT = {14, 0};
inline constexpr pose_pivot WALKER_LEG_B_PIVOT = {12, 0};
inline constexpr pose_pivot WALKER_LEG_C_PIVOT = {22, 2};
inline constexpr pose_pivot WALKER_LEG_D_PIVOT = {23, 0};
inline constexpr pose_pivot WALKER_HEAD_PIVOT = {46, 1};
inline constexpr pose_pivot WALKER_FOOT_A_PIVOT = {15, 1};
// WALKER_UPRIGHT_PIVOT copies this value, so moving the front foot's pivot moves the upright
// walker's too.
inline constexpr pose_pivot WALKER_FOOT_B_PIVOT = {11, 1};
// The upright walker (subtype 3) turns about its front foot.
inline constexpr pose_pivot WALKER_UPRIGHT_PIVOT = WALKER_FOOT_A_PIVOT;
// critter1: the body and its four limbs.
inline constexpr pose_pivot WALKER4_BODY_PIVOT = {7, 0};
inline constexpr pose_pivot WALKER4_LIMB_A_PIVOT = {36, 0};
inline constexpr pose_pivot WALKER4_LIMB_B_PIVOT = {35, 1};
inline constexpr pose_pivot WALKER4_LIMB_C_PIVOT = {28, 2};
inline constexpr pose_pivot WALKER4_LIMB_D_PIVOT = {24, 2};

// Everything each model must carry, for the pack tool's checks.
struct named_pose_list {
    // Text that matches the array's identifier.
    const char* name;
    // First entry of a PV_SELECTION_END-terminated list; no length is stored.
    const uint16_t* selection;
};

// Three flier lists and two flier pivots.
inline constexpr named_pose_list FLIER_POSE_LISTS[] = {
    {"flier_wing_a", flier_wing_a}, {"flier_wing_b", flier_wing_b}, {"flier_fold_list", flier_fold_list}};
inline constexpr pose_pivot FLIER_PIVOTS[] = {FLIER_BODY_PIVOT, FLIER_FOLD_PIVOT};

inline constexpr named_pose_list WALKER_POSE_LISTS[] = {
    {"walker_variation_list", walker_variation_list},
    {"walker_front_list", walker_front_list},
    {"walker_legs_list", walker_legs_list},
    {"walker_leg_a", walker_leg_a},
    {"walker_leg_b", walker_leg_b},
    {"walker_leg_c", walker_leg_c},
    {"walker_leg_d", walker_leg_d},
    {"walker_foot_a", walker_foot_a},
    {"walker_foot_b", walker_foot_b},
    {"walker_head_list", walker_head_list}};
// Eight pivots for ten lists; WALKER_UPRIGHT_PIVOT is not listed separately, being the same point
// as WALKER_FOOT_A_PIVOT.
inline constexpr pose_pivot WALKER_PIVOTS[] = {WALKER_BODY_PIVOT,  WALKER_LEG_A_PIVOT,  WALKER_LEG_B_PIVOT,
                                               WALKER_LEG_C_PIVOT, WALKER_LEG_D_PIVOT,  WALKER_HEAD_PIVOT,
                                               WALKER_FOOT_A_PIVOT, WALKER_FOOT_B_PIVOT};

inline constexpr named_pose_list WALKER4_POSE_LISTS[] = {{"walker4_limb_a", walker4_limb_a},
                                                         {"walker4_limb_b", walker4_limb_b},
                                                         {"walker4_limb_c", walker4_limb_c},
                                                         {"walker4_limb_d", walker4_limb_d}};
// Five pivots, the body's and one per limb.
inline constexpr pose_pivot WALKER4_PIVOTS[] = {WALKER4_BODY_PIVOT, WALKER4_LIMB_A_PIVOT, WALKER4_LIMB_B_PIVOT,
                                                WALKER4_LIMB_C_PIVOT, WALKER4_LIMB_D_PIVOT};
