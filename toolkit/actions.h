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

// For the program's code that is not a plain action (the pointer function):
// while one lives, q4v_GetModifiers gives `modifiers`, and the outer one's
// come back after it; making one notes that the program's code ran.
class ActionScope {
public:
    explicit ActionScope(int modifiers);
    ~ActionScope();
    ActionScope(const ActionScope &) = delete;
    ActionScope &operator=(const ActionScope &) = delete;

private:
    int outer_;
};

}  // namespace q4v
