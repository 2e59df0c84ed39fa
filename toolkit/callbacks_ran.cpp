// Whether the program's code ran since the frame last looked
// (callbacks_ran.h). Owns one flag, on the loop's thread; calls nothing.
#include "callbacks_ran.h"

#include "resets.h"

namespace q4v {
namespace {

bool g_callbacks_ran = true;  // the init function runs before the first frame
const bool g_callbacks_ran_reset = on_reset([] { g_callbacks_ran = true; });

}  // namespace

void note_callbacks_ran() { g_callbacks_ran = true; }

bool take_callbacks_ran() {
    bool ran = g_callbacks_ran;
    g_callbacks_ran = false;
    return ran;
}

}  // namespace q4v
