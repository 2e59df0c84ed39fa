// Pastes answered while frames go on (paste.h).
#include "paste.h"

#include <optional>

#include "frame.h"
#include "keep.h"
#include "messages.h"
#include "ui/ui.h"

namespace q4v {
namespace {

// The answer that came for a field, until the field's repeated Ctrl+V
// takes it. Only the loop's thread touches it.
std::optional<std::string> g_for_field;
std::string g_given;         // what paste_for_field last returned, kept alive
bool g_field_waits = false;  // a field's paste was asked and not answered yet

constexpr unsigned char kCtrlV = 'v' - 'a' + 1;  // as GLUT gives Ctrl+V

}  // namespace

bool paste_ask(PasteFor who) {
    if (!clipboard_ask(who)) return false;
    paste_watch_start();
    return true;
}

bool paste_step() {
    std::optional<Pasted> answer = clipboard_answer();
    if (answer) {
        if (answer->too_long) warn(Msg::PasteTooLong, kMaxPasteMiB);
        if (answer->for_state) paste_state_text(answer->too_long ? std::nullopt : answer->text);
        // The field still being typed in gets the text as though Ctrl+V
        // had been typed again, now that it is there: Dear ImGui pastes it
        // in its own way (over the selection, each character filtered as
        // the field's typing is). Asks made meanwhile were merged into one.
        if (answer->for_field && g_field_waits) {
            g_field_waits = false;
            if (answer->text && !answer->text->empty() && ui_typing()) {
                g_for_field = std::move(answer->text);
                events_repeat_paste(kCtrlV);
            } else {
                // Pastes typed while this one waited met the same owner:
                // they are merged into its failure.
                events_drop_pastes(kCtrlV);
            }
        }
        request_redraw();
    }
    return clipboard_asking();
}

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
