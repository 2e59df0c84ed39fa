// The scene under the pointer: clicks in the scene, the scene point under
// a click (read from the depth buffer of the frame drawn after it), and
// where a scene point shows in the window.
#pragma once

#include "q4v.h"

namespace q4v {

struct Picking {
    q4v_Function action = nullptr;
    bool pressed = false;  // a left press in the scene, not yet released
    int press_x = 0, press_y = 0, press_modifiers = 0;
    double press_theta = 0, press_phi = 0;  // the orbit at the press
    bool to_read = false;                   // a click whose depth the next frame reads
    bool to_run = false;                    // a click whose function runs after this frame
    int click_x = 0, click_y = 0, click_modifiers = 0;
    bool hit = false;  // the last click found a surface
    Point3 point{};
};

Picking &picking();

// Left button pressed in the scene (not on a control) or released, in
// window coordinates.
void pick_press(int x, int y, int modifiers);
void pick_release(int x, int y);
void pick_cancel();

// Right after the scene is drawn: reads the depth under a click.
void pick_read_depth();
// After the frame is shown: runs the click function for a click read.
void pick_run_click_function();

// Where `p` (scene coordinates) shows in the window under this frame's
// camera and projection: window coordinates, y down. False when the point
// is behind the camera.
bool project_to_window(const Point3 &p, double &x, double &y);

}  // namespace q4v
