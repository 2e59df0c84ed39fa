// The orbit camera's maths, free of any window so that it can be tested
// alone: spherical placement around a target, and the mouse gestures.
#pragma once

#include "q4v.h"

namespace q4v {

struct Projection {
    double fovy = 40.0;  // vertical field of view, degrees
    double zfar = 100.0;
    double znear = 1.0;
};

struct Orbit {
    double theta = 0.0;  // azimuth from +x towards +y
    double phi = 0.0;    // elevation above the xy plane
    double d = 10.0;     // distance to the target
    Point3 target{0.0, 0.0, 0.0};
};

// Closest that phi gets to either pole, so that "up" stays defined.
constexpr double kPoleMargin = 1e-3;

Point3 eye_position(const Orbit &o);

// Keeps phi short of the poles and d strictly between the near and far
// distances, so the target always stays inside the view volume.
void constrain(Orbit &o, const Projection &p);

// Left-drag: `dx`, `dy` in pixels (y down). Dragging right turns the scene
// right, dragging down lifts the eye.
void orbit_drag(Orbit &o, double dx, double dy);

// Wheel and right-drag: steps > 0 move closer. Proportional to d, so the
// zoom feels the same at any distance.
void zoom(Orbit &o, double steps);

// Middle-drag: moves the target in the view plane so the point under the
// pointer follows it. `viewport_h` is the window height in pixels.
void pan_drag(Orbit &o, const Projection &p, double dx, double dy, int viewport_h);

}  // namespace q4v
