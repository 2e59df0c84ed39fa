// The state line: the camera, every control's value and the toolkit's own
// toggles as one line of text that reads back exactly.
//
//   showcase: state camera target=0,0,0 theta=0.785 phi=0.785 d=6 fovy=40
//             hidden=0 paused=0 teapot=1 "torus "=0 ray=0.66 ...
//
// (one line). After "camera" come the camera's fields as the camera line
// writes them, then the toolkit's toggles, then one `<label>=<value>` per
// control that holds a value, in the order they were made. A label is
// written bare when it is plain ASCII without blanks, quotes, '#', '=' or a
// backslash and is not one of the toolkit's own names; otherwise it is
// quoted, with \" \\ and \xNN escapes. The second and later controls with
// one label carry their place among them: `ray#2=0.5`. Numbers are written
// with the fewest digits that read back to the same double. Switches write
// 0 or 1, scrollbars their number, colours `r,g,b,a` (each from 0 to 1, the
// fewest digits that read back to the same float), choices their index
// (and read an index or one of their names); buttons and read-only values
// hold no value and are not in the line.
#pragma once

#include <string>
#include <vector>

#include "scroll.h"
#include "settings.h"

namespace q4v {

// What the toolkit itself keeps in the line besides the controls.
struct ToolkitState {
    View view;
    bool controls_hidden = false;
    bool paused = false;
};

// The line without the program's name: "state camera ... label=value ...".
std::string format_state(const ToolkitState &toolkit, const std::vector<Control> &controls);

// A control's label as the line writes it, quoted when it must be, and
// with "#n" when it is the n-th control of that label (n > 1).
std::string state_name(const std::vector<Control> &controls, size_t index);

// Why a part of a line was skipped.
enum class StateProblem {
    Unreadable,  // not name=value, an unclosed quote, a bad escape or order
    Unknown,     // no control (or toolkit field) has that name
    ReadOnly,    // the name is a read-only value's, which the line cannot set
    Button,      // the name is a button's, which holds no value
    WrongKind,   // the value is not the kind of value the control takes
    OutOfRange,  // a number outside the control's range
};

struct StateError {
    StateProblem problem;
    std::string name;      // as written in the line
    std::string value;     // as written in the line
    std::string expected;  // what the control or field takes
};

// One control's new value.
struct Assignment {
    size_t control = 0;          // index into the controls
    std::vector<double> values;  // one number per component
};

struct ParsedState {
    bool recognised = false;  // starts with "state" or "camera", or set anything
    ToolkitState toolkit;     // the toolkit's part, the line's fields over the current ones
    bool camera_set = false;  // any camera field was in the line
    std::vector<Assignment> assignments;
    std::vector<StateError> errors;
};

// Reads a line as format_state writes it, also with the program's name and
// a colon first, and without "state" (a camera line is one). Each part that
// cannot be applied gives one error; the rest is still read. `current` is
// the toolkit's state that the line's fields replace.
ParsedState parse_state(const std::string &line, const std::vector<Control> &controls,
                        const ToolkitState &current);

// Writes an assignment into its control's variable as a user's change
// does: through admit(), within the range.
void apply_assignment(const std::vector<Control> &controls, const Assignment &a);

}  // namespace q4v
