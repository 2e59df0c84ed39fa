#include "change.h"

#include <algorithm>

#include "actions.h"
#include "messages.h"
#include "state.h"

namespace q4v {

ChangeFunctions &change_functions() {
    static ChangeFunctions c;
    return c;
}

void note_change(const void *variable) {
    ChangeFunctions &c = change_functions();
    if (std::find(c.pending.begin(), c.pending.end(), variable) == c.pending.end())
        c.pending.push_back(variable);
}

void run_change_functions() {
    ChangeFunctions &c = change_functions();
    // A change function may itself move nothing through a control, but it
    // may register or remove change functions: work on a copy.
    std::vector<const void *> changed;
    changed.swap(c.pending);
    for (const void *variable : changed) {
        auto it = std::find_if(
            c.entries.begin(), c.entries.end(),
            [variable](const ChangeFunctions::Entry &e) { return e.variable == variable; });
        if (it != c.entries.end()) run_action(it->action, 0);
    }
}

}  // namespace q4v

extern "C" Q4V_API void q4v_SetChangeFunction(const void *variable, q4v_Function action) {
    using namespace q4v;
    if (!check_ready("q4v_SetChangeFunction")) return;
    if (!variable) return warn(Msg::NullArgument, "q4v_SetChangeFunction", "the variable pointer");
    auto &entries = change_functions().entries;
    auto it =
        std::find_if(entries.begin(), entries.end(), [variable](const ChangeFunctions::Entry &e) {
            return e.variable == variable;
        });
    if (!action) {
        if (it != entries.end()) entries.erase(it);
        return;
    }
    if (it != entries.end())
        it->action = action;
    else
        entries.push_back({variable, action});
}
