// Keeping and sharing the state line: Q4V_STATE and Q4V_STATE_FILE at the
// start, the file again at the end, and the keys that print, copy and
// paste the line.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outcome.h"

namespace q4v {

// After the init function and the camera setting, before the first frame:
// starts the clipboard, then applies the state file (when it exists) and
// then Q4V_STATE, so that the line given for this run wins.
void keep_start();

// After the loop: writes the state file, when one is set, and gives up the
// clipboard. False when the file could not be written (and was said): the
// run then ends with status 1. A state file that is no regular file (a
// device, a FIFO) is never read nor replaced; a symbolic link is followed
// and stays a link.
bool keep_end();

// "<program>: state camera ..." as things stand now.
std::string current_state_line();

// Applies `line` as Q4V_STATE is applied (the camera placed at once, each
// control's value written as a user's change writes it, so its change
// function runs before the next frame), saying nothing: returns, in words,
// each part that could not be applied and was skipped.
std::vector<std::string> apply_state_line(const std::string &line);

void print_state();  // Shift+F4: on stderr
void copy_state();   // Ctrl+C: to the clipboard
void paste_state();  // Ctrl+V: asks the clipboard for a state or camera line
// ... and applies the answer when it comes (nothing: none came).
void paste_state_text(const std::optional<std::string> &text);

// Writes `text` to `path` so that the file is either the old one or the
// new one, whole, whatever happens meanwhile: into a temporary file in the
// same folder, flushed to the disk, then renamed over `path`; a failure
// says what failed. Temporaries of ours that a killed run left in that
// folder, and that are old, are removed on the way.
Outcome write_file_atomically(const std::string &path, const std::string &text);

}  // namespace q4v
