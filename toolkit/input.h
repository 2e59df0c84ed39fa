// What the user's keys and mouse do beyond the controls (input.cpp), as the
// queue (events.h) hands each event over: the program's key actions, the
// toolkit's commands and the camera gestures. The gesture under way is
// input.cpp's own.
#pragma once

#include "bindings.h"

namespace q4v {

// Modifier keys as an event found them.
struct Mods {
    bool shift = false, ctrl = false, alt = false;
};

void input_key(unsigned char key, int modifiers = 0);  // Q4V_MOD_ bits
void input_special(int key, bool shift, bool ctrl, bool alt = false);
// Dear ImGui's numbering; `lost`: a release the queue made up for one that
// never came, which ends a gesture but is no click; `double_click`: a left
// press that is the second of a double click (the queue tells them by when
// the presses came in). True when the program's pointer function took the
// press.
bool input_button(int button, bool down, int x, int y, Mods m, bool lost = false,
                  bool double_click = false);
void input_motion(int x, int y);
void input_wheel(int direction, int x, int y);
void run_command(Command c);

}  // namespace q4v
