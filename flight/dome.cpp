#include "flight/dome.h"

#include <algorithm>
#include <cmath>

#include "engine/camera.h"
#include "engine/lines.h"
#include "engine/model_store.h"
#include "engine/numbers.h"
#include "engine/polygon.h"
#include "engine/texture_mapper.h"
#include "flight/celestial.h"
#include "flight/game_state.h"
#include "flight/main_loop.h"

namespace {

// The help beacon's lights ride the meridians: at a full signal (63) they
// sit on the dome's lowest ring, 72 degrees from the top.
constexpr int8_t BEACON_SIGNAL_FULL = 63;
constexpr double BEACON_LOWEST_POLAR = 72;

// A rescue ship within this height of the viewer shows both hub halves
// behind its hull.
constexpr double RESCUE_HUB_HALF_HEIGHT = 375;

// The shell's colour: intensity 0 of the second bank, which fill mode 2
// replaces by the tint of what lies behind.
constexpr uint8_t DOME_SHELL_COLOUR = 64;

double sin_deg(double degrees) { return std::sin(degrees * DEG_TO_RAD); }
double cos_deg(double degrees) { return std::cos(degrees * DEG_TO_RAD); }

// A point of the dome at longitude a and polar angle t.
struct dome_point {
    double x, y, z;
};

dome_point dome_at(double a, double t, double vscale)
{
    const double r = DOME_RADIUS * sin_deg(t);
    return {r * cos_deg(a), -DOME_HEIGHT * vscale * cos_deg(t), r * sin_deg(a)};
}

void line_between(const dome_point& p, const dome_point& q)
{
    draw_line_3d(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z), static_cast<float>(q.x),
                 static_cast<float>(q.y), static_cast<float>(q.z));
}

// The flares of the beacon, the rescue ship's lights and the cabin light:
// big ghosted star-bursts seen from the current camera position.
void flare_at(double x, double y, double z, double size, uint16_t step, uint8_t occlusion)
{
    draw_flare(camera_x, camera_y, camera_z, x, y, z, size, step, 1, occlusion, 1, 1);
}

void set_quad(float* qx, float* qy, float* qz, int k, const dome_point& p)
{
    qx[k] = static_cast<float>(p.x);
    qy[k] = static_cast<float>(p.y);
    qz[k] = static_cast<float>(p.z);
}

} // namespace

void draw_dome_lines(float vscale, float detail)
{
    for (int a = 0; a < 360; a += DOME_LONGITUDE_STEP) {
        for (int t = DOME_POLAR_STEP; t < DOME_POLAR_STEP * detail; t += DOME_POLAR_STEP) {
            const dome_point p = dome_at(a, t, vscale);
            line_between(p, dome_at(a, t + DOME_POLAR_STEP, vscale));
            line_between(p, dome_at(a + DOME_LONGITUDE_STEP, t, vscale));
        }
        if (help_signal > 1) {
            // The lights are placed on the full dome whatever its squash.
            const double t = BEACON_LOWEST_POLAR * help_signal / BEACON_SIGNAL_FULL;
            const dome_point p = dome_at(a, t, 1.0);
            flare_at(p.x, p.y, p.z, -50000, 10, 0);
            set_fill_mode(0);
        }
    }
}

void draw_dome_shell(float vscale, uint8_t mode)
{
    push_fill_mode(mode != 0 ? 4 : 2);
    float qx[4], qy[4], qz[4];
    for (int a = 0; a < 360; a += DOME_LONGITUDE_STEP) {
        for (int t = DOME_POLAR_STEP; t <= DOME_SHELL_LAST_POLAR; t += DOME_POLAR_STEP) {
            const dome_point p1 = dome_at(a, t, vscale);
            const dome_point p2 = dome_at(a + DOME_LONGITUDE_STEP, t, vscale);
            const dome_point p3 = dome_at(a + DOME_LONGITUDE_STEP, t + DOME_POLAR_STEP, vscale);
            const dome_point p4 = dome_at(a, t + DOME_POLAR_STEP, vscale);
            const double mid_x = (p1.x + p2.x) / 2;
            const double mid_z = (p1.z + p2.z) / 2;
            const float saved_y = camera_y;
            if (on_roof && vscale == 1.0f) {
                // The observer stands on the dome: the quads near his feet
                // bulge up so that he does not look through them. A larger
                // camera y shows the quad that much higher (y grows downward).
                const double dx = camera_x - mid_x, dz = camera_z - mid_z;
                const double lift = std::clamp(1000 - std::sqrt(dx * dx + dz * dz), 0.0, 600.0);
                camera_y = static_cast<float>(camera_y + lift);
                set_quad(qx, qy, qz, 0, p1);
                set_quad(qx, qy, qz, 1, p2);
                set_quad(qx, qy, qz, 2, p3);
                set_quad(qx, qy, qz, 3, p4);
                draw_polygon(qx, qy, qz, 4, DOME_SHELL_COLOUR);
                camera_y = saved_y;
            } else if (mode != 0) {
                const double dx = camera_x - mid_x, dz = camera_z - mid_z;
                const double dy = camera_y - (p1.y + p4.y) / 2;
                const double lift = std::clamp(500 - std::sqrt(dx * dx + dy * dy + dz * dz), 0.0, 500.0);
                camera_y = static_cast<float>(camera_y + 4 * lift * vscale);
                set_quad(qx, qy, qz, 0, p4);
                set_quad(qx, qy, qz, 1, p1);
                set_quad(qx, qy, qz, 2, p2);
                set_quad(qx, qy, qz, 3, p3);
                draw_textured_polygon(qx, qy, qz, 4, 0);
                camera_y = saved_y;
            } else {
                set_quad(qx, qy, qz, 0, p1);
                set_quad(qx, qy, qz, 1, p2);
                set_quad(qx, qy, qz, 2, p3);
                set_quad(qx, qy, qz, 3, p4);
                draw_polygon(qx, qy, qz, 4, DOME_SHELL_COLOUR);
            }
        }
    }
    pop_fill_mode();
}

namespace {

// Both hub halves from a camera put so that the hub sits at the origin;
// before_hull chooses the tests of the pass before or after the hull.
void draw_rescue_hub(double x, double y, double z, bool before_hull)
{
    camera_x = static_cast<float>(-x);
    camera_y = static_cast<float>(-y);
    camera_z = static_cast<float>(-z + RESCUE_SHIP_HUB_OFFSET);
    push_fill_mode(2);
    const bool upper = before_hull ? y > -RESCUE_HUB_HALF_HEIGHT : y > RESCUE_HUB_HALF_HEIGHT;
    const bool lower = before_hull ? y < RESCUE_HUB_HALF_HEIGHT : y < -RESCUE_HUB_HALF_HEIGHT;
    if (upper)
        draw_dome_lines(1, 8);
    if (lower)
        draw_dome_lines(-1, 8);
    pop_fill_mode();
    camera_z = static_cast<float>(-z);
}

} // namespace

void draw_rescue_ship(double x, double y, double z)
{
    draw_rescue_hub(x, y, z, true);
    camera_x = camera_y = camera_z = 0;
    pv_draw(RESCUE_SHIP_MODEL_SLOT, 0, 0, static_cast<float>(x), static_cast<float>(y), static_cast<float>(z), 1);
    // The half facing the viewer covers the hull when the ship is well
    // above or below.
    draw_rescue_hub(x, y, z, false);
    // The lights at the hull's four corners show only over the hull (second
    // bank and above), so the hull hides those behind it.
    static constexpr double lights[4][3] = {
        {3225, 0, 0}, {-3225, 0, 0}, {3225, 0, -6150}, {-3225, 0, -6150}};
    for (const auto& p : lights)
        flare_at(p[0], p[1], p[2], -500000, 3, 1);
}

void draw_cabin_light()
{
    // Fewer segments from afar.
    double step = 36;
    const double far = std::fabs(static_cast<double>(camera_z));
    if (far > 1500)
        step *= far / 1500;
    int colour = std::min(internal_light_switch + 72, 100);
    float tx[4], ty[4], tz[4];
    // A tilted ring of shaded segments around the bulb at (-10, 10, -10).
    for (double a = 0; a < 360 - step / 2; a += step) {
        const double s0 = 15 * sin_deg(a), c0 = 15 * cos_deg(a);
        const double s1 = 15 * sin_deg(a + step), c1 = 15 * cos_deg(a + step);
        tx[0] = static_cast<float>(s0);
        ty[0] = static_cast<float>(c0);
        tz[0] = static_cast<float>((c0 - s0) / 2);
        tx[1] = static_cast<float>(s1);
        ty[1] = static_cast<float>(c1);
        tz[1] = static_cast<float>((c1 - s1) / 2);
        tx[2] = -10;
        ty[2] = 10;
        tz[2] = -10;
        draw_polygon(tx, ty, tz, 3, narrow<uint8_t>(colour));
        colour += 2;
    }
    if (internal_light_switch == 1 && systems_off == 0)
        flare_at(-10, 10, -10, -50000, 2, 0);
}
