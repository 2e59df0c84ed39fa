// Pastes from the X clipboard, asked for and answered while frames go on:
// Ctrl+V for a state line and Ctrl+V in a text field both ask the
// clipboard's thread (clipboard.h) and return at once; a timer of the
// loop's takes the answer when it comes and hands it over on the loop's
// own thread.
#pragma once

#include <string>

#include "platform/clipboard.h"

namespace q4v {

// Asks for the clipboard's text for `who`, and has the loop look for the
// answer until it comes; false when there is no clipboard to ask.
bool paste_ask(PasteFor who);

// The loop's timer: hands over an answer that came; false once nothing
// waits any more.
bool paste_step();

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
