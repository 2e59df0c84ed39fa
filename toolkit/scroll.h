// What a control is and how a scrollbar maps, clamps and steps its value,
// apart from how it is drawn.
#pragma once

#include <string>
#include <vector>

#include "outcome.h"
#include "q4v.h"

namespace q4v {

enum class ControlKind { Switch, ScrollV, ScrollH, Button, Colour, Choice, Value };

// Where a kind of control stands: switches, buttons, colours, choices and
// values in the column at the top left, the scrollbars along the right edge
// and the bottom.
enum class Column { Left, Right, Bottom };
Column column_of(ControlKind kind);

struct Control {
    ControlKind kind = ControlKind::Switch;
    bool is_int = false;
    std::string label;  // UTF-8, shown as given
    std::string help;   // UTF-8, the tooltip
    int *ivar = nullptr;
    double *dvar = nullptr;
    double min = 0.0, max = 1.0;
    double factor = 1.0;
    double initial = 0.0;  // the variable's value when the control was made
    int width = 5;         // thickness, in steps of four pixels at scale 1

    // Buttons, colours, choices and read-only values (widgets.cpp). A
    // choice keeps its variable in ivar, from 0 (min) to its last name (max).
    q4v_Function action = nullptr;
    Color *colour = nullptr;
    Color initial_colour{};
    std::vector<std::string> names;  // UTF-8, a choice's
    const double *shown_d = nullptr;
    const int *shown_i = nullptr;

    // How the program lays it out and shows it.
    int section = -1;     // index into the sections, -1 outside every section
    bool shown = true;    // a hidden control takes no room
    bool enabled = true;  // a disabled one is dimmed and takes no input
    std::string format;   // a checked printf format for its number, empty for the default
};

// A titled group of controls that folds and unfolds.
struct ControlSection {
    std::string title;  // UTF-8, shown as given
    bool open = true;
};

// Whether `format` holds exactly one conversion that suits a number of the
// given kind (d or i for an int; f, F, e, E, g, G, a or A for a double),
// with only flags, a width and a precision of at most two digits each, and
// any other text, "%%" for a percent sign. Otherwise a failure that says
// why ("it has no conversion").
Outcome check_format(const std::string &format, bool integer);

// The value a typed number writes: admit()ted, on the decimal grid of the
// finest arrow step.
double admit_typed(const Control &c, double v);

// The variable (or, for a button, the action) that makes a control the
// same control when created again.
const void *control_variable(const Control &c);

// The value to show: the variable's, kept within the range. NaN shows min.
double clamp_value(const Control &c, double v);

// The value a user's move writes: within the range, whole for ints.
double admit(const Control &c, double v);

// Arrow-key steps: a hundredth of the range times the factor; fine steps a
// tenth of that, coarse steps ten times it. Ints move by at least 1.
enum class StepSize { Fine, Normal, Coarse };

// The value `steps` steps away from `v`, within the range, on the decimal
// grid of the step: with no more decimals than the step and min need (0.1
// steps from 1 give 0.9, not 0.8999999999999999).
double step_value(const Control &c, double v, int steps, StepSize size);

// Where a value sits along a scrollbar, from 0 at min to 1 at max, and the
// value at such a place. Both hold for every finite range, even one whose
// span is too large for a double (-1e308 to 1e308); the slider itself only
// ever moves between 0 and 1.
double position_of(const Control &c, double v);
double value_at(const Control &c, double t);

// The text a scrollbar shows for `v`: rounded for reading only, never for
// what is written into the variable; through the control's format when it
// has one.
std::string value_text(const Control &c, double v);

// Reads and writes the variable behind a scrollbar, switch or choice; the
// write says whether the value changed. (What a control's move writes goes
// through change_value, change.h, for the program's change functions.)
double read_value(const Control &c);
bool write_value(const Control &c, double v);

}  // namespace q4v
