/*
 * Draws the animals as the game's own pose routines leave them. The walker, flier and critter1
 * models are loaded into their store slots through a scratch file, critter1 is turned upright, and
 * a work slot is made from the walker slot. For each pose, animal 0's state is set in the shared
 * critter arrays and the game's pose routine runs. The posed work slot is then read back into a
 * model and rendered from three sides into a BMP. The loads, the upright turn and the work slot
 * must all come before any pose.
 */
#include "tools/animal_previews.h"

#include <fcntl.h>
#include <unistd.h>

#include <cstdio>

#include "engine/arena.h"
#include "engine/model_store.h"
#include "surface/critters.h"
#include "surface/structures.h"
#include "surface/surface_state.h"

namespace {

// Loads a model into a store slot through a file. The writer's bytes go to the scratch path, which
// is opened read-only and handed to pv_load by descriptor, then removed whether or not the load
// worked. A descriptor above INT16_MAX cannot be passed, so it counts as no data.
bool load_model(int16_t slot, const pack_model& model, const std::string& scratch)
{
    const std::vector<uint8_t> bytes = model_file_bytes(model);
    FILE* file = std::fopen(scratch.c_str(), "wb");
    if (!file)
        return false;
    const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    if (std::fclose(file) != 0 || !written)
        return false;
    const int handle = ::open(scratch.c_str(), O_RDONLY);
    const int8_t result = handle < 0 || handle > INT16_MAX
                              ? PV_NO_DATA
                              : pv_load(slot, static_cast<int16_t>(handle), 1, 1, 1, 0, 0, 0, 0, 1);
    std::remove(scratch.c_str());
    return result == PV_LOADED;
}

// The posed work slot read back as a model.
pack_model posed_model(const std::string& name)
{
    // Copies every polygon of the work slot, taking all four vertex places whatever the polygon's
    // vertex count.
    pack_model m;
    m.name = name;
    for (uint16_t p = 0; p < pv_slots[CRITTER_WORK_SLOT].polygon_count; ++p) {
        pack_polygon polygon;
        polygon.count = pv_vertex_count(CRITTER_WORK_SLOT, p);
        polygon.colour = pv_colour(CRITTER_WORK_SLOT, p);
        for (int v = 0; v < 4; ++v) {
            polygon.x[static_cast<size_t>(v)] = pv_vertex(CRITTER_WORK_SLOT, p, v, 0);
            polygon.y[static_cast<size_t>(v)] = pv_vertex(CRITTER_WORK_SLOT, p, v, 1);
            polygon.z[static_cast<size_t>(v)] = pv_vertex(CRITTER_WORK_SLOT, p, v, 2);
        }
        m.polygons.push_back(polygon);
    }
    return m;
}

bool write_views(const std::string& directory, const std::string& name)
{
    int w = 0, h = 0;
    const std::vector<uint8_t> pixels = model_views_pixels(posed_model(name), w, h);
    return write_preview_bmp(directory + "/" + name + ".bmp", w, h, pixels);
}

// One animal, number 0, of the typical size, facing +z (heading 180).
void set_animal(int8_t kind, uint8_t subtype, float speed, float altitude)
{
    // Current and target values are set alike for heading, speed and altitude.
    critter_count = 1;
    critter_kind[0] = kind;
    critter_subtype[0] = subtype;
    critter_size[0] = 10;
    critter_heading[0] = critter_target_heading[0] = 180;
    critter_speed[0] = critter_target_speed[0] = speed;
    critter_altitude[0] = critter_target_altitude[0] = altitude;
    critter_capture[0] = 0;
}

} // namespace

bool write_animal_previews(const pack_sources& sources, const std::string& directory)
{
    arena_reset();
    if (!allocate_start_up_buffers())
        return false;
    pv_reset();
    const std::string scratch = directory + "/animal.tmp";
    // The three loads run in order and stop at the first failure.
    bool ok = load_model(WALKER_SLOT, sources.walker, scratch) && load_model(FLIER_SLOT, sources.flier, scratch) &&
              load_model(WALKER4_SLOT, sources.critter1, scratch);
    if (!ok)
        return false;
    // critter1 is turned upright once, right after its load and before the work slot is made.
    turn_walker4_upright();
    pv_make_work_slot(CRITTER_WORK_SLOT, WALKER_SLOT);
    settled_area = 0;

    // Standing at rest, and mid-stride (a fifth of a second into the step).
    const char* bodies[4] = {"walker0", "walker1", "walker2", "walker3"};
    for (uint8_t subtype = 0; subtype < 4; ++subtype) {
        double y = 0;
        set_animal(CRITTER_WALKER, subtype, 0, 0);
        // ok comes last in each chain, so one failed picture does not stop the later ones. A
        // failed pose skips only its own picture.
        ok = pose_walker(0, 0.5, 0, false, y) && write_views(directory, std::string(bodies[subtype]) + "_standing") && ok;
        set_animal(CRITTER_WALKER, subtype, 300, 0);
        ok = pose_walker(0, 0.2, 0, false, y) && write_views(directory, std::string(bodies[subtype]) + "_stride") && ok;
    }
    for (int16_t variant = 0; variant < 4; ++variant) {
        double y = 0;
        walker_variant = variant;
        // Variant 0 is posed at half scale and the others at full scale.
        walker_variant_scale = variant == 0 ? 0.5f : 1.0f;
        set_animal(CRITTER_WALKER, 4, 300, 0);
        ok = pose_walker(0, 0.2, 0, false, y) &&
             write_views(directory, "critter1_variant" + std::to_string(variant)) && ok;
    }
    // Folded on the ground; in the air with the wings at their lowest.
    set_animal(CRITTER_FLIER, 0, 0, 0);
    pose_flier(0, 0, true);
    ok = write_views(directory, "flier_folded") && ok;
    set_animal(CRITTER_FLIER, 0, 800, 1000);
    pose_flier(0, 0, false);
    ok = write_views(directory, "flier_flap") && ok;
    return ok;
}
