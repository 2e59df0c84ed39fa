// How every kind of control is made: the checks all share (controls.cpp)
// and the creation of buttons, colours, choices and values (widgets.cpp).
#pragma once

#include "scroll.h"

namespace q4v {

// Says why a control cannot be made (`var_name` names the pointer) and
// returns false; also false, silently, for the same control made again.
bool acceptable(const char *what, ControlKind kind, const char *label, const void *var,
                const char *var_name);
Control &add_control(const char *label, const char *help, ControlKind kind);

}  // namespace q4v
