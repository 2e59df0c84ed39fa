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
// The scene point drawn under window pixel (x, y), y down, in the frame
// just drawn: the depth there, unprojected with that frame's own view and
// projection (orthographic or not). False on the background. The one read
// of the depth under a pixel, for clicks and for the pivot alike.
bool scene_point_under(int x, int y, Point3 &point);
// After the frame is shown: runs the click function for a click read.
void pick_run_click_function();

// The name of the object drawn front-most at window pixel (x, y), y down,
// under the last frame's camera (0 for none or an unnamed one), and the
// scene point there: runs the draw function once, off the screen. False
// (point left) on the background.
bool pick_under(int x, int y, int &name, Point3 &point);
// Whether the GL can make that pass (framebuffer objects, GL 3.0).
bool pick_available();
// The pass's GL objects go with the context.
void pick_shutdown();

// Where `p` (scene coordinates) shows in the window under this frame's
// camera and projection (as loaded, orthographic or not): window coordinates, y down. False when
// the point is behind the camera.
bool project_to_window(const Point3 &p, double &x, double &y);

}  // namespace q4v
