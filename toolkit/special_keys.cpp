// The program's actions on special keys (q4v_SetSpecialKeyAction), and
// what the toolkit does with each special key it is left.
#include "special_keys.h"

#include "bindings.h"
#include "messages.h"
#include "state.h"
#include "text.h"

namespace q4v {

// Recognises, describes and binds special keys: a binding enters the shared record only for a key
// that passes the check here, while the description depends on the key alone and ignores bindings.
bool is_special_key(int key) {
    switch (key) {
    case Q4V_KEY_LEFT:
    case Q4V_KEY_RIGHT:
    case Q4V_KEY_UP:
    case Q4V_KEY_DOWN:
    case Q4V_KEY_PAGE_UP:
    case Q4V_KEY_PAGE_DOWN:
    case Q4V_KEY_HOME:
    case Q4V_KEY_END:
    case Q4V_KEY_INSERT:
    case Q4V_KEY_DELETE: return true;
    // Relies on the F1 to F12 constants being consecutive values.
    default: return key >= Q4V_KEY_F1 && key <= Q4V_KEY_F12;
    }
}

const char *special_key_use(int key) {
    switch (key) {
    case Q4V_KEY_LEFT:
    case Q4V_KEY_RIGHT:
    case Q4V_KEY_UP:
    case Q4V_KEY_DOWN: return "orbit, or step a control";
    case Q4V_KEY_PAGE_UP:
    case Q4V_KEY_PAGE_DOWN: return "zoom";
    default: break;
    }
    // Shifted commands are passed over, and the first match in table order wins.
    for (const CommandInfo &c : commands())
        if (c.special == key && !c.shift) return c.name;
    return nullptr;
}

}  // namespace q4v

extern "C" Q4V_API void q4v_SetSpecialKeyAction(int key, q4v_Function action, const char *help) {
    using namespace q4v;
    if (!check_ready(__func__)) return;
    if (!is_special_key(key)) return warn(Msg::UnknownSpecialKey, __func__, key);
    auto &table = state().special_keys.table;
    // A null action unbinds the key; erasing one that was never bound changes nothing.
    if (!action) {
        table.erase(key);
        return;
    }
    // Looked up before the assignment, since operator[] creates the entry and a first binding
    // would then count as a replacement.
    bool replaced = table.count(key) > 0;
    table[key] = KeyBinding{action, cut_text(to_utf8(help))};
    if (replaced) warn(Msg::KeyRebound, __func__, special_name(key, false).c_str());
}
