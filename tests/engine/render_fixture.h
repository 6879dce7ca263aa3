// A fresh frame and drawing state for the renderer tests, with the camera
// placed so that a world point (x, y, 0) lands on screen pixel (x, y): at
// (158, 100, -210), looking along +z, focal distance 210.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <vector>

#include "engine/arena.h"
#include "engine/camera.h"
#include "engine/frame.h"
#include "engine/lines.h"
#include "engine/polygon.h"
#include "engine/texture_mapper.h"

// Every test starts from a reset arena and fixed drawing state, so no test sees the frame, texture
// or options that an earlier one left behind.
struct render_test : ::testing::Test {
    void SetUp() override
    {
        arena_reset();
        // The frame buffer and the planet map are both taken from the freshly reset arena, and
        // texture_base then points at the start of the planet map.
        set_frame_buffer(arena_allocate(arena_buffer::frame_buffer));
        planet_map = arena_allocate(arena_buffer::planet_map);
        init_row_table();
        cache_frame_segment();
        fill_mode = 0;
        saved_fill_mode = 0;
        gradient_step = 1;
        texture_base = planet_map;
        texture_half_width = 0;
        texture_line_double = 0;
        relief_offset = 224;
        texture_repeat_u = texture_repeat_v = 16;
        // Called after the repeat counts are set, as the tests do each time they change them.
        update_texture_scale();
        subdivision_shades = {30, 31, 32, 33};
        screen_camera();
    }

    static void screen_camera()
    {
        camera_x = 158.0f;
        camera_y = 100.0f;
        camera_z = -210.0f;
        camera_yaw = camera_pitch = camera_roll = 0.0f;
        projection_distance = 210.0f;
        // Called after projection_distance is set, like update_texture_scale above.
        update_projection_scale();
    }

    // Frame bytes are row-major with FRAME_WIDTH bytes per row, so callers keep x and y inside the
    // frame.
    static uint8_t& pixel(int32_t x, int32_t y) { return frame[y * FRAME_WIDTH + x]; }
    static void clear(uint8_t value) { std::memset(frame, value, FRAME_BYTES); }
    static std::vector<uint8_t> snapshot() { return std::vector<uint8_t>(frame, frame + FRAME_BYTES); }

    // Vertices in the screen plane z = 0 given as screen points.
    struct screen_points {
        // Holds up to four points; z stays 0, which is the screen plane.
        float x[4] = {}, y[4] = {}, z[4] = {};
        int32_t count = 0;
    };
    static screen_points points(std::initializer_list<std::pair<float, float>> list)
    {
        screen_points p;
        for (auto [px, py] : list) {
            p.x[p.count] = px;
            p.y[p.count] = py;
            ++p.count;
        }
        return p;
    }
    static void polygon(std::initializer_list<std::pair<float, float>> list, uint8_t colour)
    {
        screen_points p = points(list);
        draw_polygon(p.x, p.y, p.z, p.count, colour);
    }
    static void textured(std::initializer_list<std::pair<float, float>> list, uint8_t colour)
    {
        screen_points p = points(list);
        // The textured call takes its count as a uint8_t, while draw_polygon takes it as an
        // int32_t.
        draw_textured_polygon(p.x, p.y, p.z, static_cast<uint8_t>(p.count), colour);
    }
};
