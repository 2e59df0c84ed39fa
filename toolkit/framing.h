// The whole scene in view (F8): the scene's bounding sphere, measured from
// what the draw function draws when a frame asked for it, before the
// frame's own drawing, or given by the program (framing.cpp, which owns
// the sphere, the requests and the measuring pass's GL objects). Calls the
// flight, the camera and the GL door.
#pragma once

#include "camera_math.h"

namespace q4v {

void frame_all();      // asks the next frame to fit the camera to the scene
void measure_scene();  // asks the next frame to find the scene's bounds
void framing_step();   // in the frame, before the scene: does what was asked

// Runs the draw function once to measure it: whether it drew any vertex
// of the scene, or drew only what cannot be measured (under a projection
// of its own, or while it set the render mode itself). With `centre` and
// `radius`, a scene seen also gives the sphere about what that one pass
// found: about the scene's size for a scene near the camera's target,
// coarser for others.
enum class SceneSeen { Nothing, Some, Unknown };
SceneSeen scene_seen(Point3 *centre = nullptr, double *radius = nullptr);

// The scene's sphere as last measured or given; false while none is known.
bool scene_bounds(Point3 &centre, double &radius);

// Home: near and far planes that framing chose go back to those the loop
// started with, in `p`; planes of the program's stay.
void planes_for_home(Projection &p);

}  // namespace q4v
