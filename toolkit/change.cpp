// The change functions of q4v_SetChangeFunction: a control's write notes
// the variable, the frame runs the functions. Owns the functions and the
// variables changed (g_change).
#include "change.h"

#include <algorithm>
#include <cmath>

#include "actions.h"
#include "messages.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

// The program's change functions, one per variable, and the variables a
// control changed whose functions are still to run.
struct ChangeState {
    struct Entry {
        const void *variable;
        q4v_Function action;
    };
    std::vector<Entry> entries;
    std::vector<const void *> pending;
    // What the check for functions no control runs last looked at.
    bool entries_changed = true;
    size_t controls_checked = 0;
};

ChangeState g_change;
const bool g_change_reset = on_reset([] { g_change = ChangeState{}; });

}  // namespace

void note_change(const void *variable) {
    ChangeState &c = g_change;
    if (std::find(c.pending.begin(), c.pending.end(), variable) == c.pending.end())
        c.pending.push_back(variable);
}

void change_value(const Control &c, double v) {
    if (write_value(c, v)) note_change(control_variable(c));
}

void change_component(const Control &c, int k, double v) {
    if (!c.colour || k < 0 || k > 3 || !std::isfinite(v)) return;
    float now = static_cast<float>(std::clamp(v, 0.0, 1.0));
    float *parts[4] = {&c.colour->r, &c.colour->g, &c.colour->b, &c.colour->a};
    if (!(*parts[k] == now)) note_change(c.colour);
    *parts[k] = now;
}

// What the program wrote that no control can show, and change functions
// that no control can run: said once each.
void check_bindings() {
    const State &s = state();
    static const char *const kParts[4] = {"R", "G", "B", "A"};
    for (const Control &c : s.controls) {
        if (c.kind == ControlKind::Colour && c.colour) {
            const float parts[4] = {c.colour->r, c.colour->g, c.colour->b, c.colour->a};
            for (int k = 0; k < 4; ++k)
                if (std::isnan(parts[k])) warn(Msg::ColourNotANumber, c.label.c_str(), kParts[k]);
        } else if ((c.kind == ControlKind::ScrollV || c.kind == ControlKind::ScrollH) && c.dvar &&
                   std::isnan(*c.dvar)) {
            warn(Msg::ScrollNotANumber, c.label.c_str(), c.min);
        }
    }
    // From the second frame on: a control made in the first one's draw
    // function is there by then. Looked at again only when the functions
    // or the controls changed: with thousands of both, not at every frame.
    ChangeState &change = g_change;
    if (s.frames < 2 || (!change.entries_changed && change.controls_checked == s.controls.size()))
        return;
    change.entries_changed = false;
    change.controls_checked = s.controls.size();
    for (const ChangeState::Entry &e : g_change.entries) {
        bool bound = std::any_of(s.controls.begin(), s.controls.end(), [&](const Control &c) {
            return control_variable(c) == e.variable;
        });
        if (!bound) warn(Msg::ChangeUnbound, e.variable);
    }
}

const std::vector<const void *> &changes_pending() { return g_change.pending; }

void run_change_functions() {
    check_bindings();
    // A change function may register or remove change functions, and
    // change variables itself: work on a copy, looked up at each run.
    std::vector<const void *> changed;
    changed.swap(g_change.pending);
    for (const void *variable : changed) {
        const auto &entries = g_change.entries;
        auto it =
            std::find_if(entries.begin(), entries.end(), [variable](const ChangeState::Entry &e) {
                return e.variable == variable;
            });
        if (it != entries.end()) run_action(it->action, 0);
    }
}

}  // namespace q4v

extern "C" Q4V_API void q4v_SetChangeFunction(const void *variable, q4v_Function action) {
    using namespace q4v;
    if (!check_ready(__func__)) return;
    if (!variable) return warn(Msg::NullArgument, __func__, "the variable pointer");
    auto &entries = g_change.entries;
    g_change.entries_changed = true;
    auto it = std::find_if(entries.begin(), entries.end(), [variable](const ChangeState::Entry &e) {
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
