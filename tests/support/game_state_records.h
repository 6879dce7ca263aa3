// Hand-written images of the game-state record: what a new player's
// program writes, and one with a distinctive value in every field (every
// width, negatives), with helpers to patch fields little-endian.
#pragma once

#include <bit>
#include <type_traits>
#include <cstdint>
#include <string>

inline std::string zeros(int count)
{
    std::string hex;
    for (int i = 0; i < count; ++i)
        hex += "00";
    return hex;
}

// Hex pairs, spaces ignored.
inline std::string record_bytes(const std::string& hex)
{
    std::string bytes;
    int high = -1;
    for (char c : hex) {
        int v = c >= '0' && c <= '9' ? c - '0' : c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
        if (v < 0)
            continue;
        if (high < 0) {
            high = v;
        } else {
            bytes += static_cast<char>(high << 4 | v);
            high = -1;
        }
    }
    return bytes;
}

template <typename T>
std::string le_bytes(T value)
{
    using U = std::conditional_t<sizeof(T) == 1, uint8_t,
                                 std::conditional_t<sizeof(T) == 2, uint16_t,
                                                    std::conditional_t<sizeof(T) == 4, uint32_t, uint64_t>>>;
    U bits = std::bit_cast<U>(value);
    std::string bytes;
    for (size_t i = 0; i < sizeof(T); ++i, bits = static_cast<U>(static_cast<uint64_t>(bits) >> 8))
        bytes += static_cast<char>(bits & 0xFF);
    return bytes;
}

inline void put_le(std::string& record, size_t offset, const std::string& bytes) { record.replace(offset, bytes.size(), bytes); }

template <typename T>
void put_le(std::string& record, size_t offset, T value)
{
    put_le(record, offset, le_bytes(value));
}

// Written by a program that started without a file: the table's defaults
// (game_time 0).
const std::string DEFAULT_RECORD_HEX = std::string() +
    "01" +  // 0 drive_tracking_mode
    "01" +  // 1 force_radiation_limit
    "00" +  // 2 planet_finder
    "00" +  // 3 starfield_amplifier
    "3f" +  // 4 internal_light_level
    "01" +  // 5 internal_light_switch
    "03" +  // 6 lithium
    "00" +  // 7 reverse_pitch_controls
    "00" +  // 8 remote_pick_pending
    "00" +  // 9 remote_target_kind
    "00" +  // 10 local_pick_pending
    "ff" +  // 11 local_target
    "00" +  // 12 fine_approach
    "00" +  // 13 local_target_reached
    "00" +  // 14 remote_star_variation
    "00 00 00" +  // 15 remote_star_rgb
    "00" +  // 18 nearstar_variation
    "00 00 00" +  // 19 nearstar_rgb
    "00" +  // 22 help_signal
    "01" +  // 23 menus_always_onscreen
    "00" +  // 24 polarize
    "04 00" +  // 25 active_menu
    "20 4e" +  // 27 fcs_power
    "00 00" +  // 29 menu_page
    "00 00" +  // 31 remote_star_class
    "00 00" +  // 33 unused
    "00 00" +  // 35 nearstar_class
    "00 00" +  // 37 nearstar_planet_count
    "00 00 00 00" +  // 39 observer_x
    "00 00 00 00" +  // 43 observer_y
    "00 00 fa c3" +  // 47 observer_z
    "00 00 00 00" +  // 51 observer_pitch
    "00 00 00 00" +  // 55 observer_yaw
    "00 00 00 00" +  // 59 stardrifter_pitch
    "00 00 7a 44" +  // 63 remote_star_radius
    "00 00 7a 44" +  // 67 nearstar_radius
    "00 00 00 00 40 f8 4c 41" +  // 71 stardrifter_x
    "00 00 00 00 1c 9a 50 c1" +  // 79 stardrifter_y
    "00 00 00 00 b4 3a 2c c1" +  // 87 stardrifter_z
    "00 00 00 00 00 00 00 00" +  // 95 remote_target_x
    "00 00 00 00 84 d7 97 41" +  // 103 remote_target_y
    "00 00 00 00 00 00 00 00" +  // 111 remote_target_z
    "00 00 00 00 00 00 00 00" +  // 119 nearstar_x
    "00 00 00 00 84 d7 97 41" +  // 127 nearstar_y
    "00 00 00 00 00 00 00 00" +  // 135 nearstar_z
    "00 00 00 00 00 00 00 00" +  // 143 help_arrival_time
    "00 00 00 00 84 d7 97 41" +  // 151 approach_fix_distance
    "00 00 00 00 00 00 f0 3f" +  // 159 approach_divisor_target
    "00 00 00 00 00 00 f0 3f" +  // 167 approach_divisor
    "7b 14 ae 47 e1 7a 84 3f" +  // 175 approach_rate
    "53 54 41 4e 44 42 59 00 00 00 00" +  // 183 status_line_short
    "00 00" +  // 194 status_line_priority
    "04 00" +  // 196 previous_menu
    "00 00 00 00 84 d7 97 41" +  // 198 vimana_fix_distance
    "00 00 00 00 00 00 f0 3f" +  // 206 vimana_divisor_target
    "00 00 00 00 00 00 f0 3f" +  // 214 vimana_divisor
    "7b 14 ae 47 e1 7a 84 3f" +  // 222 vimana_rate
    "00" +  // 230 lithium_scoping
    "00" +  // 231 auto_screen_sleep
    "00" +  // 232 remote_target_reached
    "00 00" +  // 233 lift_counter
    "00 00 00 00 00 00 00 00" +  // 235 game_time
    "00" +  // 243 data_window
    "10" +  // 244 brightness
    "00" +  // 245 goes_command_length
    "00 00 00 00" +  // 246 goes_viewer_offset
    "5f" + zeros(119) +  // 250 goes_command_line
    "00" +  // 370 speedup
    "01" +  // 371 temperature_model
    "00 00 00 00 00 00 f0 bf" +  // 372 nearstar_mass_cache
    "00 00 00 00 00 00 f0 bf" +  // 380 nearstar_temperature_cache
    "00 00 00 00 00 00 f0 bf" +  // 388 nearstar_luminosity_cache
    "00" +  // 396 temperature_units
    "01" +  // 397 flying_lander
    "01" +  // 398 antialiasing
    "00" +  // 399 centre_pointer
    "00" +  // 400 x_axis_pointer
    "00" +  // 401 y_axis_pointer
    "00" +  // 402 z_axis_pointer
    "00" +  // 403 spare_option
    "00" +  // 404 invisible_stardrifter
    "01" +  // 405 moving_sun
    "ff ff ff ff" +  // 406 snapshot_counter
    "00" +  // 410 mouselook
    "ff ff ff 7f" +  // 411 remote_cell_x
    "ff ff ff 7f" +  // 415 remote_cell_y
    "ff ff ff 7f" +  // 419 remote_cell_z
    "ff ff ff 7f" +  // 423 nearstar_cell_x
    "ff ff ff 7f" +  // 427 nearstar_cell_y
    "ff ff ff 7f" +  // 431 nearstar_cell_z
    "00";  // 435 brackets_3d

// A distinctive value in every field.
const std::string DISTINCT_RECORD_HEX = std::string() +
    "06" +  // 0 drive_tracking_mode
    "00" +  // 1 force_radiation_limit
    "01" +  // 2 planet_finder
    "01" +  // 3 starfield_amplifier
    "28" +  // 4 internal_light_level
    "ff" +  // 5 internal_light_switch
    "f9" +  // 6 lithium
    "01" +  // 7 reverse_pitch_controls
    "01" +  // 8 remote_pick_pending
    "ff" +  // 9 remote_target_kind
    "01" +  // 10 local_pick_pending
    "02" +  // 11 local_target
    "01" +  // 12 fine_approach
    "01" +  // 13 local_target_reached
    "09" +  // 14 remote_star_variation
    "0b 16 21" +  // 15 remote_star_rgb
    "0d" +  // 18 nearstar_variation
    "2c 37 3f" +  // 19 nearstar_rgb
    "ff" +  // 22 help_signal
    "00" +  // 23 menus_always_onscreen
    "01" +  // 24 polarize
    "02 00" +  // 25 active_menu
    "c1 43" +  // 27 fcs_power
    "03 00" +  // 29 menu_page
    "0b 00" +  // 31 remote_star_class
    "00 00" +  // 33 unused
    "07 00" +  // 35 nearstar_class
    "fd ff" +  // 37 nearstar_planet_count
    "00 00 f7 c2" +  // 39 observer_x
    "00 80 3b c4" +  // 43 observer_y
    "00 44 1c c5" +  // 47 observer_z
    "00 00 48 41" +  // 51 observer_pitch
    "00 00 07 c2" +  // 55 observer_yaw
    "00 c0 87 43" +  // 59 stardrifter_pitch
    "00 00 30 40" +  // 63 remote_star_radius
    "00 00 00 3f" +  // 67 nearstar_radius
    "00 00 00 20 87 d6 32 c1" +  // 71 stardrifter_x
    "00 00 00 60 ec 32 5d 41" +  // 79 stardrifter_y
    "00 00 00 00 00 00 80 bf" +  // 87 stardrifter_z
    "00 00 00 80 82 84 2e 41" +  // 95 remote_target_x
    "00 00 00 80 82 84 3e c1" +  // 103 remote_target_y
    "00 00 00 e0 61 e3 46 41" +  // 111 remote_target_z
    "00 00 00 00 82 84 4e c1" +  // 119 nearstar_x
    "00 00 00 60 d1 12 53 41" +  // 127 nearstar_y
    "00 00 00 90 61 e3 56 c1" +  // 135 nearstar_z
    "00 00 00 00 65 cd cd 41" +  // 143 help_arrival_time
    "00 00 00 00 20 86 ea 40" +  // 151 approach_fix_distance
    "00 00 00 00 00 60 53 40" +  // 159 approach_divisor_target
    "00 00 00 00 00 10 56 40" +  // 167 approach_divisor
    "9a 99 99 99 99 99 99 3f" +  // 175 approach_rate
    "54 52 41 43 4b 49 4e 47 00 00 00" +  // 183 status_line_short
    "fe ff" +  // 194 status_line_priority
    "05 00" +  // 196 previous_menu
    "00 00 00 00 ac 1e 62 41" +  // 198 vimana_fix_distance
    "00 00 00 00 00 c0 67 40" +  // 206 vimana_divisor_target
    "00 00 00 00 00 89 a3 40" +  // 214 vimana_divisor
    "7b 14 ae 47 e1 7a 64 3f" +  // 222 vimana_rate
    "01" +  // 230 lithium_scoping
    "01" +  // 231 auto_screen_sleep
    "01" +  // 232 remote_target_reached
    "9c ff" +  // 233 lift_counter
    "00 00 00 20 5f a0 d2 41" +  // 235 game_time
    "05" +  // 243 data_window
    "3f" +  // 244 brightness
    "03" +  // 245 goes_command_length
    "45 23 01 00" +  // 246 goes_viewer_offset
    "44 49 52 5f" + zeros(116) +  // 250 goes_command_line
    "02" +  // 370 speedup
    "02" +  // 371 temperature_model
    "00 00 00 00 00 00 f8 3f" +  // 372 nearstar_mass_cache
    "00 00 00 00 00 92 b6 40" +  // 380 nearstar_temperature_cache
    "00 00 00 00 00 00 c0 3f" +  // 388 nearstar_luminosity_cache
    "02" +  // 396 temperature_units
    "00" +  // 397 flying_lander
    "00" +  // 398 antialiasing
    "01" +  // 399 centre_pointer
    "01" +  // 400 x_axis_pointer
    "01" +  // 401 y_axis_pointer
    "01" +  // 402 z_axis_pointer
    "4d" +  // 403 spare_option
    "01" +  // 404 invisible_stardrifter
    "00" +  // 405 moving_sun
    "4e 61 bc 00" +  // 406 snapshot_counter
    "02" +  // 410 mouselook
    "fb ff ff ff" +  // 411 remote_cell_x
    "01 00 00 80" +  // 415 remote_cell_y
    "00 00 01 00" +  // 419 remote_cell_z
    "30 fe fe ff" +  // 423 nearstar_cell_x
    "7b 00 00 00" +  // 427 nearstar_cell_y
    "ff ff ff ff" +  // 431 nearstar_cell_z
    "01";  // 435 brackets_3d
