// Orientation aids (aids.cpp, which owns the axes-and-grid switch): the
// orthographic view (F9, kept by the camera) and the axes with the ground
// grid (F10). Calls framing, the camera and the GL door.
#pragma once

namespace q4v {

void toggle_orthographic();
void toggle_axes_and_grid();
void draw_aids();  // in the frame, after the pictures without the controls

// Both switches, as a take saves them at its start and puts them back.
struct AidsState {
    bool orthographic = false;
    bool axes_and_grid = false;
};
AidsState aids_state();
void set_aids_state(const AidsState &a);

}  // namespace q4v
