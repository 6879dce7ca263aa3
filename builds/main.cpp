#include "builds/main.h"

#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <string>

#include "engine/arena.h"
#include "engine/build_variant.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/game_files.h"
#include "engine/input.h"
#include "engine/model_store.h"
#include "engine/palette.h"
#include "engine/program_directory.h"
#include "engine/status_line.h"
#include "engine/support_pack.h"
#include "engine/texture_mapper.h"
#include "engine/trig.h"
#include "engine/video.h"
#include "flight/cockpit_hud.h"
#include "flight/cockpit_readings.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"
#include "flight/module_runner.h"
#include "flight/observer.h"
#include "flight/planets_view.h"
#include "flight/space_view.h"
#include "flight/target_labels.h"
#include "flight/window_hud.h"
#include "galaxy/star_physics.h"
#include "galaxy/surface_map.h"
#include "galaxy/targets.h"
#include "platform/file_changes.h"
#include "platform/file_names.h"
#include "platform/file_reads.h"
#include "platform/platform.h"
#include "platform/run_as.h"
#include "platform/tree_lock.h"
#include "surface/surface_file.h"
#include "surface/surface_mode.h"
#include "surface/surface_pictures.h"

std::array<uint16_t, 200> grid_row_offset;
bool kestro_may_change_user = false;
uint8_t* grid_b_alias;


namespace {

const char* const RESTART_MARKER = "..\\data\\restart.txt";

bool allocate_buffers()
{
    bool all = allocate_start_up_buffers();
    grid_b_alias = grid_b;
    texture_base = planet_map;
    font_masks = support_data ? support_data + FONT_MASKS_BYTE : nullptr;
    return all;
}

void check_game_tree()
{
    // Not one of the start-up steps proper: a player who starts
    // the program outside its tree is told why nothing loads.
    if (!file_read_exists("..\\data"))
        dos_print("\nThe data directory ..\\data next to the program's directory is missing.\n");
}

// After a surface visit (or a stale surface file): the capsule climbs back.
void after_surface()
{
    capsule_counter = 86;
    capsule_motion = -2;
    capsule_away = 1;
    hud_gravity_target = 1.0f;
    frame_dwords = FRAME_DWORDS_FULL;
    clear_frame(frame, 0);
    clear_frame(video_memory, 0);
    frame_dwords = FRAME_DWORDS_VIEW;
}

// Returns true when the player quit on foot (shut-down keeps Surface.BIN).
bool surface_resume_step()
{
    surface_bin_record record;
    surface_file_verdict verdict = read_surface_file(record);
    if (verdict == surface_file_verdict::missing)
        return false;
    if (verdict == surface_file_verdict::bad_site) {
        if (surface_file_kept()) {
            // The position may well be good: the saved game it goes with
            // could not be used. It stays for that game, and the run starts
            // in space.
            debug_log(0, "%s is kept for the saved game that could not be used.", SURFACE_FILE_PATH);
            return false;
        }
        // Nowhere to resume: the run starts in space.
        game_file_remove(SURFACE_FILE_PATH);
        after_surface();
        return surface_quit != 0;
    }
    // A damaged position still lands on the site; the surface mode reads
    // the file again and puts the pod down at the area's centre.
    landing_longitude = record.landing_longitude;
    landing_latitude = record.landing_latitude;
    update_remote_label();
    update_local_label();
    if (!prepare_landing_site(1)) {
        // The preparation said why in the debug log; the file stays as it
        // is for a look at it, and the game goes on in space.
        return false;
    }
    surface_resume = 1;
    planet_surface_loop();
    after_surface();
    return surface_quit != 0;
}

// A start that ends before the game: its text screen is all the player
// has, so it stays in view for a while and says that a key ends it.
int failed_start()
{
    plat_hold_text_screen();
    return KESTRO_EXIT_START_FAILED;
}

// A fixed program quits when the player switches its setting away; the
// player needs to know which program to start next.
void name_program_for_new_setting()
{
    const char* program = fixed_program_for(temperature_model != TEMPERATURE_MODEL_OLD, flying_lander != 0);
    const char* own_path = plat_program_path();
    const char* name = std::strrchr(own_path, '/');
    const std::string folder = name ? std::string(own_path, name) : "";
    std::fprintf(stderr, "The setting now asks for %s: start %s%s%s.\n", program,
                 file_name_printable_host(folder).c_str(), name ? "/" : "", program);
    std::fflush(stderr);
}

// Returns whether the game was saved.
bool shut_down(bool keep_surface_file)
{
    // A surface position left with a saved game that could not be used is
    // that game's, not stale.
    if (!keep_surface_file && !surface_file_kept())
        game_file_remove(SURFACE_FILE_PATH);
    set_text_mode();
    if (restart_requested) {
        if (FILE* marker = game_file_open(RESTART_MARKER, "w")) {
            std::fputc('Y', marker);
            std::fclose(marker);
        }
        name_program_for_new_setting();
    }
    return save_game_state();
}

} // namespace

int kestro_main()
{
    // Before anything that could change a file: a second program on the
    // tree would empty the first one's debug log, remove the watchdog files
    // of its module and save over its game. Held until the run ends.
    plat_tree_lock tree_lock;
    const plat_tree_lock_result locked = plat_lock_game_tree(tree_lock);
    if (locked == plat_tree_lock_result::taken) {
        const std::string notice = "Another Kestro program is already running on the game tree " +
                                   plat_tree_lock_place(tree_lock) +
                                   ".\nOnly one can run on a game tree at a time; this one ends here.\n";
        plat_show_notice(notice.c_str());
        return 1;
    }
    // A data folder behind a link to what is not the link owner's: nothing
    // there is the game's to use, so nothing is changed at all.
    if (locked == plat_tree_lock_result::refused) {
        dos_print(("\nThe data folder lies " + game_file_refused_link() +
                   ": the link is left as it is, and this run ends here without changing anything.\n")
                      .c_str());
        return failed_start();
    }
    // A run by root on a tree whose data folder (or the link to it) is a
    // third user's would act for someone the tree does not name: it is that
    // user's to run, and nothing is changed.
    uid_t foreign = 0, owner = 0;
    if (kestro_may_change_user && plat_foreign_data_owner(tree_lock, foreign, owner)) {
        const std::string whose = plat_user_name(foreign);
        const std::string told = owner == 0 ? ", not to root: " + whose + " runs the game there"
                                            : ", not to the tree's owner " + plat_user_name(owner) +
                                                  ": a run by root there would act for " + whose;
        dos_print(("\nThe data folder " + file_name_printable_host(tree_lock.data) + " of the game tree " +
                   file_name_printable_host(tree_lock.root) + ", or the link to it, belongs to " + whose + told +
                   ", and this run by root ends here without changing anything.\n")
                      .c_str());
        return failed_start();
    }
    // Root on a player's tree runs as the player before it changes
    // anything; the window is opened first, as whoever started the program
    // (the display may admit only them).
    if (kestro_may_change_user && geteuid() == 0) {
        plat_pump_events();
        std::string who;
        int error = 0;
        const plat_run_as_result as = plat_run_as_tree_owner(tree_lock, who, error);
        if (as == plat_run_as_result::failed) {
            const std::string owner = file_name_printable_host(who);
            dos_print(("\nThe game tree " + file_name_printable_host(tree_lock.root) + " belongs to " + owner +
                       ", and this run by root could not run as " + owner + " (" + std::strerror(error) +
                       "): it ends here, so that nothing in the tree becomes root's.\n")
                          .c_str());
            return failed_start();
        }
        if (as == plat_run_as_result::tree_owner)
            std::fprintf(stderr, "Kestro runs as %s, the owner of the game tree %s.\n",
                         file_name_printable_host(who).c_str(), file_name_printable_host(tree_lock.root).c_str());
    }
    // Of this run alone (tests run the game more than once in a process):
    // its own log, its own reports told once.
    surface_position_unsaved = 0;
    debug_log_reset();
    // 1. The planet-type names of the local-target data window.
    for (int type = 0; type < 11; ++type)
        std::snprintf(planet_type_name_copy[type].data(), PLANET_TYPE_NAME_BYTES, "%s", PLANET_TYPE_NAMES[type]);
    // 2. The critical-error handler: on this platform a failing file call
    // simply returns its error, so there is nothing to install.
    // 3.
    for (int i = 0; i < 200; ++i)
        grid_row_offset[i] = static_cast<uint16_t>(i * 200);
    // 4.
    if (!init_mouse()) {
        dos_print("\nMouse not present or mouse driver not installed.\n");
        return failed_start();
    }
    // 5.
    bool buffers = allocate_buffers();
    // 6. Carrying on elsewhere would delete the watchdog files and the
    // restart marker of whatever tree the current directory belongs to.
    if (!enter_program_directory())
        return failed_start();
    check_game_tree();
    // A missing data folder has just been reported.
    if (locked == plat_tree_lock_result::unavailable && tree_lock.error != ENOENT)
        debug_log(0, "The data folder %s could not be locked (%s): a second program on this tree is not kept out.",
                  file_name_printable_host(tree_lock.data).c_str(), std::strerror(tree_lock.error));
    // Saves killed before their end left their temporaries behind, and so
    // did wide pictures. Those that a running program (of another tree,
    // through a link) still writes are held locked by it and stay; without
    // the data folder's lock, a second program on this tree might be
    // writing any of them, and none is touched.
    if (locked == plat_tree_lock_result::held)
        for (const char* saved : {GAME_STATE_FILE, SURFACE_FILE_PATH, WIDE_PART_NAMES[0], WIDE_PART_NAMES[1],
                                  WIDE_PART_NAMES[2]})
            file_change_remove_abandoned_temporaries(saved);
    // 7. The module's own files only: what else stands under their names
    // is the player's.
    game_file_remove(X_BUFFER_FILE);
    game_file_remove(X_FILE);
    // 8.
    if (FILE* marker = game_file_open(RESTART_MARKER)) {
        std::fclose(marker);
        game_file_remove(RESTART_MARKER);
        set_status_line("RESTARTED", 100);
    }
    // 9.
    if (!buffers || !build_trig_tables()) {
        dos_print("\nNot enough free conventional memory to run.");
        dos_print("\nType MEM and hit ENTER to check it out.");
        dos_print("\nA lot of free conventional memory is needed to run Kestro.\n");
        dos_print("\nSee troubleshooting.txt.\n");
        dos_print("Press any key to exit.\n");
        read_key();
        return 1;
    }
    // 10. The stardrifter's hull, in the cabin's scale and in the scale of
    // the space outside.
    int8_t loaded = pv_load_support(0, STARDRIFTER_MODEL_OFFSET, 15, 15, 15, 0, 0, 0, 0, 1);
    if (loaded < 1) {
        dos_print("\nLoad error.\n");
        return failed_start();
    }
    pv_load_support(1, STARDRIFTER_MODEL_OFFSET, 0.000015f, 0.000015f, 0.000015f, 0, 0, 0.00305f, 0, 1);
    // 11.
    load_support_blocks();
    generate_star_surface_map();
    load_font_masks();
    // 12.
    set_graphics_mode();
    init_row_table();
    cache_frame_segment();
    // 13.
    load_game_state();
    keep_surface_file_with_saved_game();
    // 14.
    clear_frame(frame, 0);
    frame_dwords = static_cast<uint16_t>(frame_dwords - 1440);
    // 15.
    poll_mouse();
    mouse_buttons = 0;
    right_press_tick = 0;
    // 16.
    projection_distance = 210.0;
    update_projection_scale();
    // 17. The cabin's greys tinted blue, then the whole palette uploaded.
    set_palette_range(grey_ramp.data(), 0, 64, 16, 32, 63);
    set_palette_range(palette_shadow, 0, 256, 64, 64, 64);
    // 18.
    space_fade_level = 64;
    goes_redraw = 1;
    // 19.
    note_speed_sample();
    // 20.
    bool quit_on_surface = surface_resume_step();
    // 21.
    if (!quit_on_surface)
        quit_on_surface = space_main_loop();
    const bool saved = shut_down(quit_on_surface);
    return saved && !surface_position_unsaved ? 0 : KESTRO_EXIT_NOT_SAVED;
}
