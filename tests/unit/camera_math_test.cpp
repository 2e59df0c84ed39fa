/*
 * Checks the orbit camera's arithmetic on plain numbers, without opening a window. An Orbit holds
 * two angles, a distance and a target; eye_position turns it into a point, while constrain, zoom,
 * orbit_drag and pan_drag change it in place. Each test sets up an orbit by hand, applies one
 * operation and reads back the fields or the eye.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "camera_math.h"

using namespace q4v;

namespace {
constexpr double kPi = 3.14159265358979323846;

double dist(const Point3 &a, const Point3 &b) {
    return std::sqrt((a.x - b.x) * (a.x - b.x) + (a.y - b.y) * (a.y - b.y) +
                     (a.z - b.z) * (a.z - b.z));
}
}  // namespace

TEST(CameraMath, EyeIsOnTheSphereAroundTheTarget) {
    struct Case {
        double theta, phi, d;
        Point3 target, eye;
    } cases[] = {
        {0, 0, 2, {0, 0, 0}, {2, 0, 0}},
        {kPi / 2, 0, 3, {1, 1, 1}, {1, 4, 1}},
        {0, kPi / 4, 15, {0, 0, 0}, {15 / std::sqrt(2.0), 0, 15 / std::sqrt(2.0)}},
        {kPi / 4, kPi / 4, 6, {0, 0, 0}, {3, 3, 6 / std::sqrt(2.0)}},
        {kPi, -kPi / 6, 2, {0, 0, 5}, {-std::sqrt(3.0), 0, 4}},
    };
    // The fourth case by hand: at phi 45 degrees, distance 6 gives a height of 6 / sqrt(2) and the
    // same horizontal reach, which theta 45 degrees splits into 3 and 3.
    for (const Case &c : cases) {
        Orbit o{c.theta, c.phi, c.d, c.target};
        Point3 e = eye_position(o);
        EXPECT_NEAR(e.x, c.eye.x, 1e-12);
        EXPECT_NEAR(e.y, c.eye.y, 1e-12);
        EXPECT_NEAR(e.z, c.eye.z, 1e-12);
        EXPECT_NEAR(dist(e, c.target), c.d, 1e-12);
    }
}

TEST(CameraMath, ConstrainKeepsPolesAndViewVolume) {
    // The far plane, 100, stands before the near plane, 1.
    Projection p{40, 100, 1};
    Orbit o{0, 10.0, 1000.0, {0, 0, 0}};
    constrain(o, p);
    EXPECT_LT(o.phi, kPi / 2);
    EXPECT_GT(o.d, p.znear);
    EXPECT_LT(o.d, p.zfar);

    o.phi = -10.0;
    o.d = 0.0;
    constrain(o, p);
    EXPECT_GT(o.phi, -kPi / 2);
    EXPECT_GT(o.d, p.znear);

    Orbit inside{1.0, 0.5, 6.0, {0, 0, 0}};
    constrain(inside, p);
    EXPECT_DOUBLE_EQ(inside.d, 6.0);
    EXPECT_DOUBLE_EQ(inside.phi, 0.5);
}

TEST(CameraMath, ZoomIsProportionalToDistance) {
    // One step must scale both distances by the same ratio, and the opposite step must undo it.
    Orbit near{0, 0, 2, {0, 0, 0}}, far{0, 0, 50, {0, 0, 0}};
    zoom(near, 1);
    zoom(far, 1);
    EXPECT_NEAR(near.d / 2, far.d / 50, 1e-12);
    EXPECT_LT(near.d, 2);
    zoom(near, -1);
    EXPECT_NEAR(near.d, 2, 1e-12);
}

TEST(CameraMath, OrbitTurnsAroundTheTarget) {
    Orbit o{0, 0, 5, {1, 2, 3}};
    orbit_drag(o, 100, -50);
    EXPECT_LT(o.theta, 0);  // dragging right turns the scene right
    EXPECT_LT(o.phi, 0);    // dragging up lowers the eye
    EXPECT_NEAR(dist(eye_position(o), o.target), 5, 1e-12);
    EXPECT_DOUBLE_EQ(o.target.x, 1);
}

TEST(CameraMath, PanMovesTheTargetInTheViewPlane) {
    Projection p{40, 100, 1};
    Orbit o{0.3, 0.4, 10, {0, 0, 0}};
    Point3 eye = eye_position(o);
    // Taken before the pan. The target starts at the origin, so its new position is also its
    // displacement, and a zero dot product means no movement towards the eye.
    Point3 view{o.target.x - eye.x, o.target.y - eye.y, o.target.z - eye.z};
    pan_drag(o, p, 40, -25, 512);
    Point3 moved = o.target;
    double along_view = moved.x * view.x + moved.y * view.y + moved.z * view.z;
    EXPECT_NEAR(along_view, 0, 1e-9);
    // The point under the pointer follows it: 40 pixels sideways at distance
    // 10 with a 40 degree field of view over 512 pixels.
    double per_pixel = 2 * 10 * std::tan(20 * kPi / 180) / 512;
    // About 0.01422 per pixel times 47.17 pixels, so the target moves about 0.671.
    EXPECT_NEAR(std::hypot(std::hypot(moved.x, moved.y), moved.z), per_pixel * std::hypot(40, 25),
                1e-9);
    EXPECT_DOUBLE_EQ(o.d, 10);
}
