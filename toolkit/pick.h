// The scene under the pointer: clicks in the scene, the scene point under
// a click (read from the depth buffer of the frame drawn after it), and
// where a scene point shows in the window.
#pragma once

#include "q4v.h"

namespace q4v {

// Its state is state().pick.

// As the queue applies them (input.cpp): the left button pressed in the
// scene (not on a control), or released, in window coordinates. A `lost`
// release (made up for one that never came) ends the press with no click.
void pick_press(int x, int y, int modifiers);
void pick_release(int x, int y, bool lost);

// Right after the scene is drawn: reads the depth under a click.
void pick_read_depth();
// After the frame is shown: runs the click function for a click read.
void pick_run_click_function();

// Where `p` (scene coordinates) shows in the window under this frame's
// camera and projection: window coordinates, y down. False when the point
// is behind the camera.
bool project_to_window(const Point3 &p, double &x, double &y);

}  // namespace q4v
