// Eased camera flights: Home, framing the scene, a pivot, the camera
// panel's edits and the stored views move the camera over about a third
// of a second instead of jumping, so the eye can follow where it went. The
// flight advances once per frame, by the clock, or by whole animation steps
// while frames are recorded or counted so that a recording is the same at
// every run; any input ends it where it is. Once it lands no more frames
// are asked for, and a camera the program places itself ends it at once.
// Owns the flight under way; calls the camera and the core.
#include "flight.h"

#include <cmath>

#include "camera.h"
#include "clock.h"
#include "loop_requests.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kFlightMs = 1000.0 / 3.0;
constexpr int kFlightSteps = 20;  // a third of a second at 60 steps a second

// The camera's eased move under way.
struct FlightState {
    bool active = false;
    bool keep_eye = false;  // a pivot: the eye stays, the view turns
    Orbit from, to;
    Projection from_projection, to_projection;
    Point3 eye{};
    double start_ms = 0.0;
    long start_frame = 0;
    int steps = 0;        // fixed-step frames flown so far
    long placements = 0;  // the program's placements of the camera at the start
};
FlightState g_flight;
const bool g_flight_reset = on_reset([] { g_flight = FlightState{}; });

FlightState &fl() { return g_flight; }

// A flight is over once the program placed the camera itself.
bool active() {
    FlightState &f = fl();
    if (f.active && f.placements != camera_placements()) f.active = false;
    return f.active;
}

double lerp(double a, double b, double t) { return a + (b - a) * t; }

// Distances and planes change by factors (a flight may go from 10 units
// to a micrometre), so they move evenly on a log scale.
double log_lerp(double a, double b, double t) {
    if (a == b) return a;  // an unchanged distance stays exactly as it was
    if (a <= 0 || b <= 0) return lerp(a, b, t);
    return std::exp(lerp(std::log(a), std::log(b), t));
}

Point3 lerp(const Point3 &a, const Point3 &b, double t) {
    return Point3{lerp(a.x, b.x, t), lerp(a.y, b.y, t), lerp(a.z, b.z, t)};
}

// Slow start, slow landing.
double ease(double t) { return t * t * (3.0 - 2.0 * t); }

// The orbit whose eye is `eye`, looking at `target`; false when they meet.
bool orbit_from_eye(const Point3 &eye, const Point3 &target, Orbit &o) {
    double dx = eye.x - target.x, dy = eye.y - target.y, dz = eye.z - target.z;
    double d = std::sqrt(dx * dx + dy * dy + dz * dz);
    if (!(d > 0) || !std::isfinite(d)) return false;
    o.target = target;
    o.d = d;
    o.theta = std::atan2(dy, dx);
    o.phi = std::asin(std::fmax(-1.0, std::fmin(1.0, dz / d)));
    return true;
}

void start(const Orbit &to, const Projection &projection, bool keep_eye) {
    State &s = state();
    FlightState &f = fl();
    f.active = true;
    f.keep_eye = keep_eye;
    f.from = s.orbit;
    f.to = to;
    f.from_projection = s.projection;
    f.to_projection = projection;
    f.eye = s.eye;
    f.start_ms = now_ms();
    f.start_frame = s.frames;
    f.steps = 0;
    f.placements = camera_placements();
    request_redraw();
}

}  // namespace

void fly_to(const Orbit &to, const Projection &projection) { start(to, projection, false); }

void fly_about(const Point3 &target) {
    State &s = state();
    Orbit to = s.orbit;
    if (!orbit_from_eye(s.eye, target, to)) return;
    start(to, s.projection, true);
}

void flight_step() {
    State &s = state();
    FlightState &f = fl();
    if (!active()) return;
    double t;
    if (fixed_step()) {
        if (s.frames > f.start_frame) ++f.steps;
        t = static_cast<double>(f.steps) / kFlightSteps;
    } else {
        t = (now_ms() - f.start_ms) / kFlightMs;
    }
    if (t >= 1.0) {
        s.orbit = f.to;
        s.projection = f.to_projection;
        f.active = false;
        sync_camera();
        return;
    }
    double e = ease(t < 0 ? 0 : t);
    Orbit o = f.from;
    if (f.keep_eye) {
        if (!orbit_from_eye(f.eye, lerp(f.from.target, f.to.target, e), o)) o = f.to;
    } else {
        o.target = lerp(f.from.target, f.to.target, e);
        o.theta = f.from.theta + std::remainder(f.to.theta - f.from.theta, 2 * kPi) * e;
        o.phi = lerp(f.from.phi, f.to.phi, e);
        o.d = log_lerp(f.from.d, f.to.d, e);
    }
    Projection p;
    p.fovy = lerp(f.from_projection.fovy, f.to_projection.fovy, e);
    p.znear = log_lerp(f.from_projection.znear, f.to_projection.znear, e);
    p.zfar = log_lerp(f.from_projection.zfar, f.to_projection.zfar, e);
    s.orbit = o;
    s.projection = p;
    sync_camera();
}

void end_flight() { fl().active = false; }

bool flight_under_way() { return active(); }

}  // namespace q4v
