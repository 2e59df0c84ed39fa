// Pastes answered while frames go on (paste.h). It owns what a field's
// paste waits for; it calls the clipboard and the loop's timer only.
#include "paste.h"

#include <optional>

#include "loop_requests.h"
#include "messages.h"
#include "resets.h"

namespace q4v {
namespace {

// Only the loop's thread touches these.
struct PasteState {
    // The answer that came for a field, until the field's repeated Ctrl+V
    // takes it.
    std::optional<std::string> for_field;
    std::string given;         // what paste_for_field last returned, kept alive
    bool field_waits = false;  // a field's paste was asked and not answered yet
};
PasteState g_paste;
const bool g_paste_reset = on_reset([] { g_paste = PasteState{}; });

}  // namespace

bool paste_ask(PasteFor who) {
    if (!clipboard_ask(who)) return false;
    paste_watch_start();
    return true;
}

PasteAnswer paste_step() {
    PasteAnswer a;
    std::optional<Pasted> answer = clipboard_answer();
    if (answer) {
        a.came = true;
        if (answer->too_long) warn(Msg::PasteTooLong, kMaxPasteMiB);
        if (answer->for_state) {
            a.for_state = true;
            if (!answer->too_long) a.state_text = answer->text;
        }
        // Asks made meanwhile were merged into one: the field still being
        // typed in gets the one answer.
        if (answer->for_field && g_paste.field_waits) {
            g_paste.field_waits = false;
            a.for_field = true;
            a.field_text = std::move(answer->text);
        }
    }
    a.asking = clipboard_asking();
    return a;
}

void paste_keep_for_field(std::string text) { g_paste.for_field = std::move(text); }

bool paste_holds_input() { return g_paste.field_waits; }

void paste_cancel_field() { g_paste.field_waits = false; }

const char *paste_for_field() {
    if (std::optional<std::string> own = clipboard_own_text()) {
        g_paste.given = std::move(*own);
    } else if (g_paste.for_field) {
        g_paste.given = std::move(*g_paste.for_field);
        g_paste.for_field.reset();
    } else {
        g_paste.given.clear();
        g_paste.field_waits = paste_ask(PasteFor::Field);
    }
    return g_paste.given.c_str();
}

}  // namespace q4v
