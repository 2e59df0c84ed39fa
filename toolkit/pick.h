// The scene under the pointer: clicks in the scene, the scene point under
// a click (read from the depth buffer of the frame drawn after it), the
// object under a pixel, and where a scene point shows in the window.
// pick.cpp owns the click under way, the pick names and the off-screen
// pass's GL objects (the click function is the shared record's); it calls the camera,
// the light and the GL door. The click function itself is run by the
// pointer (pointer.h), which sets what the pointer queries answer in it.
#pragma once

#include "q4v.h"

namespace q4v {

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
// After the frame is shown: a click whose depth was read, handed over once
// so that its function runs (the pointer runs it); false when none waits.
struct Click {
    q4v_Function action = nullptr;
    int x = 0, y = 0, modifiers = 0;
};
bool pick_take_click(Click &click);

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
