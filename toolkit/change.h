// The program's change functions: what runs after a control changed one of
// its variables, before the next frame is drawn.
#pragma once

#include <vector>

#include "q4v.h"

namespace q4v {

struct ChangeFunctions {
    struct Entry {
        const void *variable;
        q4v_Function action;
    };
    std::vector<Entry> entries;         // one per variable
    std::vector<const void *> pending;  // changed through a control, not yet run
};

ChangeFunctions &change_functions();

// A control has just changed `variable`.
void note_change(const void *variable);

// Runs, once each, the change functions of the variables that controls
// changed since the last call, in the order of their first change.
void run_change_functions();

}  // namespace q4v
