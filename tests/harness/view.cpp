// The toolkit's view as arithmetic: where a scene point lands in the window,
// so that a test knows where to look for it.
#include <cmath>

#include "xharness.h"

namespace xh {

namespace {

P3 sub(P3 a, P3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
double dot(P3 a, P3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
P3 cross(P3 a, P3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
P3 unit(P3 a) {
    double l = std::sqrt(dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

}  // namespace

P3 spheric_eye(double theta, double phi, double d, P3 target) {
    return {target.x + d * std::cos(phi) * std::cos(theta),
            target.y + d * std::cos(phi) * std::sin(theta), target.z + d * std::sin(phi)};
}

P2 project(const LookAt &c, P3 p) {
    // The look-at frame: forward, side = forward x up (+z), true up.
    P3 f = unit(sub(c.target, c.eye)), s = unit(cross(f, {0, 0, 1})), u = cross(s, f);
    P3 q = sub(p, c.eye);
    double depth = dot(q, f), t = std::tan(c.fovy_deg * M_PI / 360.0);
    double aspect = static_cast<double>(c.w) / c.h;
    double nx = dot(q, s) / depth / (t * aspect), ny = dot(q, u) / depth / t;
    return {(nx + 1) / 2 * c.w, (1 - ny) / 2 * c.h};
}

}  // namespace xh
