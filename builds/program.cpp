// Entry of the five programs; the build fixes what each one has built in.
#include "engine/build_variant.h"
#include "builds/main.h"
#include "platform/platform.h"
#include "platform/run_as.h"

#define BUILD_TEMPERATURE_CHOSEN build_temperature::chosen
#define BUILD_TEMPERATURE_NEW build_temperature::new_model
#define BUILD_TEMPERATURE_OLD build_temperature::old_model
#define BUILD_LANDER_CHOSEN build_lander::chosen
#define BUILD_LANDER_FLYING build_lander::flying
#define BUILD_LANDER_ORIGINAL build_lander::original

int main()
{
    // Before anything is opened: a file must never take the number of a
    // standard descriptor the program was started without.
    plat_open_standard_descriptors();
    build_variant = {KESTRO_PROGRAM_NAME, KESTRO_TEMPERATURE, KESTRO_LANDER};
    kestro_may_change_user = true;
    plat_init();
    // A failed start holds its text screen itself (or waits for its key); a
    // run that ended unsaved has said so, and its window may be closed.
    int status = kestro_main();
    plat_shutdown();
    return status;
}
