#include "actions.h"

#include "state.h"

namespace q4v {
namespace {

struct ActionModifiers {
    int current = 0;
};

ActionModifiers &action_modifiers() {
    static ActionModifiers m;
    return m;
}

}  // namespace

void run_action(q4v_Function action, int modifiers) {
    if (!action) return;
    ActionModifiers &m = action_modifiers();
    // An action may run another (a button's action calling a key's): each
    // sees its own, and the outer one gets its own back.
    int outer = m.current;
    m.current = modifiers;
    action();
    m.current = outer;
}

}  // namespace q4v

extern "C" Q4V_API int q4v_GetModifiers(void) {
    using namespace q4v;
    if (!check_ready("q4v_GetModifiers")) return 0;
    return action_modifiers().current;
}
