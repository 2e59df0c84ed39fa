// Pastes from the X clipboard, asked for and answered while frames go on:
// Ctrl+V for a state line and Ctrl+V in a text field both ask the
// clipboard's thread (clipboard.h) and return at once; a timer of the
// loop's takes the answer when it comes, on the loop's own thread, and
// hands it up to whoever applies it (events.h): this module calls only the
// clipboard and the loop's timer.
#pragma once

#include <optional>
#include <string>

#include "platform/clipboard.h"

namespace q4v {

// Asks for the clipboard's text for `who`, and has the loop look for the
// answer until it comes; false when there is no clipboard to ask.
bool paste_ask(PasteFor who);

// What one look for an answer found.
struct PasteAnswer {
    bool came = false;  // an answer came in this look
    // Ctrl+V for a state line: its text, nothing when none came or the
    // text was too long (which was said).
    bool for_state = false;
    std::optional<std::string> state_text;
    // A field's paste that was waiting: the text that came, if any. The
    // field no longer waits; the text is the field's through
    // paste_keep_for_field() while it still has the keyboard.
    bool for_field = false;
    std::optional<std::string> field_text;
    bool asking = false;  // an ask is still open: look again
};

// The loop's timer: takes an answer that came.
PasteAnswer paste_step();

// Keeps the text that came for a field until the field's repeated Ctrl+V
// asks for it (paste_for_field).
void paste_keep_for_field(std::string text);

// For a text field's paste (Dear ImGui asks for the clipboard's text when
// Ctrl+V is typed in a field): this program's own text, else the answer
// that came for an earlier Ctrl+V, else "" while the text is asked for.
const char *paste_for_field();

// While a field's paste waits for its answer, the keys and clicks after
// it wait too (they would otherwise reach the field before the text).
bool paste_holds_input();
// Escape typed meanwhile gives up the field's paste.
void paste_cancel_field();

}  // namespace q4v
