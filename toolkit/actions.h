// Running the program's actions (keys, buttons, clicks, change functions)
// with the modifiers that q4v_GetModifiers reports while they run.
#pragma once

#include "q4v.h"

namespace q4v {

// Q4V_MOD_SHIFT, Q4V_MOD_CTRL and Q4V_MOD_ALT as held.
inline int modifier_bits(bool shift, bool ctrl, bool alt) {
    return (shift ? Q4V_MOD_SHIFT : 0) | (ctrl ? Q4V_MOD_CTRL : 0) | (alt ? Q4V_MOD_ALT : 0);
}

// Runs `action` (if not null) with q4v_GetModifiers giving `modifiers`;
// outside every action it gives 0.
void run_action(q4v_Function action, int modifiers);

}  // namespace q4v
