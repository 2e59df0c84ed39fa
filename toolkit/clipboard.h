// The X clipboard (the CLIPBOARD selection). Other programs ask the owner
// of a selection for its text whenever they paste, so the text copied here
// must be handed out for as long as the program runs, whatever its loop is
// busy with. A thread of the toolkit's own, with an X connection of its own
// (as the wake-up thread has), owns the selection and answers for it: as
// UTF8_STRING, as STRING (ISO-8859-1) and with the list of TARGETS.
#pragma once

#include <optional>
#include <string>

namespace q4v {

// Opens the connection and starts the thread; false (nothing started) when
// the display cannot be opened.
bool clipboard_start();

// Ends the thread and closes its connection, which gives up the selection.
void clipboard_stop();

// Makes `utf8` the clipboard's text, owned by this program from now on.
// Ignored when the thread does not run.
void clipboard_copy(const std::string &utf8);

// The clipboard's text as UTF-8: this program's own, or asked of its owner
// (UTF8_STRING, else STRING), waiting at most `timeout_ms`. Nothing when
// no one owns the clipboard, the owner refuses or does not answer in time.
std::optional<std::string> clipboard_paste(int timeout_ms = 1000);

}  // namespace q4v
