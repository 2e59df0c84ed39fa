// The orbit camera's maths (see camera_math.h): placement and gestures.
#include "camera_math.h"

#include <algorithm>
#include <cmath>

namespace q4v {

namespace {
constexpr double kPi = 3.14159265358979323846;
constexpr double kRadiansPerPixel = 0.008;
constexpr double kZoomPerStep = 0.1;
}  // namespace

Point3 eye_position(const Orbit &o) {
    double cp = std::cos(o.phi), sp = std::sin(o.phi);
    double ct = std::cos(o.theta), st = std::sin(o.theta);
    return Point3{o.target.x + o.d * cp * ct, o.target.y + o.d * cp * st, o.target.z + o.d * sp};
}

void constrain(Orbit &o, const Projection &p) {
    const double limit = kPi / 2 - kPoleMargin;
    o.phi = std::clamp(o.phi, -limit, limit);
    // Wrap theta so a long orbit does not lose precision.
    o.theta = std::remainder(o.theta, 2 * kPi);
    // The max covers planes nearly touching: with 1 and 1.01, hi (0.9999) falls below lo (1.01),
    // and std::clamp is undefined for reversed bounds.
    double lo = p.znear * 1.01, hi = p.zfar * 0.99;
    o.d = std::clamp(o.d, lo, std::max(lo, hi));
}

// phi can pass a pole here; constrain has to run afterwards to bring it back.
void orbit_drag(Orbit &o, double dx, double dy) {
    o.theta -= dx * kRadiansPerPixel;
    o.phi += dy * kRadiansPerPixel;
}

// One step scales d by exp(-0.1), about 0.905, so opposite steps cancel out.
void zoom(Orbit &o, double steps) { o.d *= std::exp(-steps * kZoomPerStep); }

void pan_drag(Orbit &o, const Projection &p, double dx, double dy, int viewport_h) {
    if (viewport_h <= 0) return;
    // Scene units per pixel at the target's depth: d 10 and fovy 40 show about 7.28 units, so 728
    // pixels give 0.01 each.
    double per_pixel = 2.0 * o.d * std::tan(p.fovy * kPi / 360.0) / viewport_h;
    double ct = std::cos(o.theta), st = std::sin(o.theta);
    double cp = std::cos(o.phi), sp = std::sin(o.phi);
    // Screen right and screen up, in scene coordinates.
    double rx = -st, ry = ct;
    double ux = -sp * ct, uy = -sp * st, uz = cp;
    // The target moves against the pointer, which makes the scene follow it; dy counts downwards,
    // hence its plus sign.
    o.target.x += (-dx * rx + dy * ux) * per_pixel;
    o.target.y += (-dx * ry + dy * uy) * per_pixel;
    o.target.z += (dy * uz) * per_pixel;
}

}  // namespace q4v
