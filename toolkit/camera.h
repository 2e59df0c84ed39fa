// The camera as each frame loads it into GL (camera.cpp). The orbit, the
// eye, the target and the projection are the shared record's (state.h);
// this module owns what GL was given from them (the view and projection
// matrices, read back only when they change), whether the projection is
// orthographic, where the clipping planes came from, and how often the
// program placed the camera itself. Calls the GL door and the core only.
#pragma once

namespace q4v {

// Loads the projection and the camera's view.
void apply_view(int width, int height);
// Loads the camera's view, as the frame loaded it, into the current matrix.
void load_frame_view();
// The camera's view as the frame loaded it (column-major); read back from
// GL only in the frames where the camera moved.
const double *view_matrix();
// The projection's matrix as the frame loaded it (column-major).
const double *projection_matrix();

// The same framing shown orthographically (F9) or in perspective.
bool orthographic();
void set_orthographic(bool on);

// q4v_SetPerspective was called, and called from the draw function (so
// at every frame): framing then leaves the program's planes be.
bool planes_from_program();
bool planes_from_draw();

// How many times the program placed the camera itself (q4v_SetCameraSpheric):
// a flight started before the last one is over.
long camera_placements();

}  // namespace q4v
