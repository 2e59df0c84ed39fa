// Every module keeps its working state in its own source file, as a record
// whose members carry their defaults. reset_state() (state.h) puts the shared
// record and every module's own back as they were when the library was
// loaded, for tests that need a fresh toolkit in one process. A module joins
// it once, as the library loads:
//
//     namespace {
//     EventsState g_events;
//     const bool g_events_reset = on_reset([] { g_events = EventsState{}; });
//     }
//
// A reset function runs on the loop's thread, with no window open, and
// touches only its own module's record.
#pragma once

namespace q4v {

using ResetFunction = void (*)();

// Adds `reset` to what reset_state() runs, in the order the modules joined;
// returns true, for the static initialiser above.
bool on_reset(ResetFunction reset);

// Runs every reset function joined so far, in that order (reset_state()).
void run_resets();

}  // namespace q4v
