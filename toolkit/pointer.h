// The pointer in the scene for the program (q4v_SetPointerFunction and
// what may be asked inside it and the click function) and the program's
// drawing on top of the scene (q4v_SetOverlayFunction).
#pragma once

#include "state.h"

namespace q4v {

// Its state is state().pointer.

// As the queue applies them (input.cpp), in window pixels; buttons in
// Dear ImGui's numbering. A press in the scene: true when the program's
// pointer function took the gesture.
bool pointer_press(int button, int x, int y, int modifiers);
// A move during a gesture the program took, and its release (`lost`: one
// made up for a release that never came).
void pointer_drag(int button, int x, int y);
void pointer_release(int button, int x, int y);
// A move with no button down, over the scene.
void pointer_move(int x, int y);
// Whether moves with no button down are wanted (they then ask for a frame).
bool pointer_wants_moves();

// Around the click function (pick.cpp): what the pointer queries answer.
void pointer_context_begin(PointerState::Context context, int x, int y);
void pointer_context_end();

// In the frame, after the scene and its labels and before any picture:
// runs the overlay function, then draws the texts it gave.
void overlay_draw(int width, int height);

}  // namespace q4v
