// Pastes answered while frames go on (paste.h).
#include "paste.h"

#include <optional>

#include "frame.h"
#include "messages.h"

namespace q4v {
namespace {

// The answer that came for a field, until the field's repeated Ctrl+V
// takes it. Only the loop's thread touches it.
std::optional<std::string> g_for_field;
std::string g_given;         // what paste_for_field last returned, kept alive
bool g_field_waits = false;  // a field's paste was asked and not answered yet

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
        if (answer->for_field && g_field_waits) {
            g_field_waits = false;
            a.for_field = true;
            a.field_text = std::move(answer->text);
        }
    }
    a.asking = clipboard_asking();
    return a;
}

void paste_keep_for_field(std::string text) { g_for_field = std::move(text); }

bool paste_holds_input() { return g_field_waits; }

void paste_cancel_field() { g_field_waits = false; }

const char *paste_for_field() {
    if (std::optional<std::string> own = clipboard_own_text()) {
        g_given = std::move(*own);
    } else if (g_for_field) {
        g_given = std::move(*g_for_field);
        g_for_field.reset();
    } else {
        g_given.clear();
        g_field_waits = paste_ask(PasteFor::Field);
    }
    return g_given.c_str();
}

}  // namespace q4v
