// The X clipboard (the CLIPBOARD selection). Other programs ask the owner
// of a selection for its text whenever they paste, so the text copied here
// must be handed out for as long as the program runs, whatever its loop is
// busy with. A thread of the toolkit's own, with an X connection of its own
// (as the wake-up thread has), owns the selection and answers for it: as
// UTF8_STRING, as STRING (ISO-8859-1) and with the list of TARGETS.
#pragma once

#include <cstddef>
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

// Pastes are asked for and answered without waiting: the loop goes on
// drawing while the owner of the clipboard takes its time (or never
// answers), and takes the answer once it is there (clipboard_answer).
// Asks made while one is under way are answered with it.

// Who asked: Ctrl+V for a state line, or a text field.
enum class PasteFor { State = 0, Field = 1 };

// Pastes longer than this end unread: an owner may send pieces for ever.
constexpr size_t kMaxPaste = size_t{64} << 20;
constexpr int kMaxPasteMiB = 64;

struct Pasted {
    // The text as UTF-8; nothing when no one owns the clipboard, the owner
    // refuses, does not answer in time (a second, and as long again for
    // each piece of a long text) or sends more than kMaxPaste.
    std::optional<std::string> text;
    bool too_long = false;  // ended past kMaxPaste
    bool for_state = false, for_field = false;
};

// Asks for the clipboard's text (UTF8_STRING, else STRING) for `who`.
// This program's own text is the answer at once. False (nothing asked)
// when the thread does not run.
bool clipboard_ask(PasteFor who);
// Whether an ask waits for its answer, or an answer waits to be taken.
bool clipboard_asking();
// The answer to the asks made so far, once; nothing while none came.
std::optional<Pasted> clipboard_answer();
// The clipboard's text when it is this program's own; nothing otherwise.
std::optional<std::string> clipboard_own_text();

}  // namespace q4v
