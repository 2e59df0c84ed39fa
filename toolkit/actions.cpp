// Runs the program's actions with the modifiers that q4v_GetModifiers
// reports while they run (state().actions).
#include "actions.h"

#include "callbacks_ran.h"
#include "messages.h"
#include "state.h"

namespace q4v {

void run_action(q4v_Function action, int modifiers) {
    if (!action) return;
    ActionsState &m = state().actions;
    // An action may run another (a button's action calling a key's): each
    // sees its own, and the outer one gets its own back.
    int outer = m.modifiers;
    m.modifiers = modifiers;
    // What it leaves in GL is repaired before the next frame draws.
    note_callbacks_ran();
    action();
    state().actions.modifiers = outer;
}

}  // namespace q4v

extern "C" Q4V_API int q4v_GetModifiers(void) {
    using namespace q4v;
    if (!check_ready(__func__)) return 0;
    return state().actions.modifiers;
}
