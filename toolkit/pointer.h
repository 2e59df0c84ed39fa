// The pointer in the scene for the program (q4v_SetPointerFunction and
// what may be asked inside it and the click function) and the program's
// drawing on top of the scene (q4v_SetOverlayFunction). pointer.cpp owns
// what the pointer queries answer while one of the program's pointer or
// click functions runs (the functions themselves are the shared record's); it
// runs the click function of a click that pick.cpp read. Calls pick, the
// scene's labels, the controls (is a pixel on one) and the GL door.
#pragma once

namespace q4v {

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

// After the frame is shown: runs the click function for a click read,
// with the pointer queries answering for the click's pixel.
void run_click_function();

// In the frame, after the scene and its labels and before any picture:
// runs the overlay function, then draws the texts it gave.
void overlay_draw(int width, int height);

}  // namespace q4v
