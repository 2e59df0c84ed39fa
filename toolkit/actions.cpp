// Runs the program's actions with the modifiers that q4v_GetModifiers
// reports while they run, noting that the program's code ran
// (callbacks_ran.h). Owns the modifiers (g_actions).
#include "actions.h"

#include "callbacks_ran.h"
#include "messages.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

struct ActionsState {
    int modifiers = 0;  // what q4v_GetModifiers gives (0 outside every action)
};

ActionsState g_actions;
const bool g_actions_reset = on_reset([] { g_actions = ActionsState{}; });

}  // namespace

ActionScope::ActionScope(int modifiers) : outer_(g_actions.modifiers) {
    g_actions.modifiers = modifiers;
    // What it leaves in GL is repaired before the next frame draws.
    note_callbacks_ran();
}

ActionScope::~ActionScope() { g_actions.modifiers = outer_; }

void run_action(q4v_Function action, int modifiers) {
    if (!action) return;
    // An action may run another (a button's action calling a key's): each
    // sees its own, and the outer one gets its own back.
    ActionScope scope(modifiers);
    action();
}

}  // namespace q4v

extern "C" Q4V_API int q4v_GetModifiers(void) {
    using namespace q4v;
    if (!check_ready(__func__)) return 0;
    return g_actions.modifiers;
}
