// Views to come back to: Ctrl+1 .. Ctrl+9 store the camera as it is,
// Alt+1 .. Alt+9 fly back to it exactly, for as long as the program runs.
// X hands Ctrl with some digits over as control characters (Ctrl+2 is NUL,
// Ctrl+3 to Ctrl+7 are ESC to US, Ctrl+8 is DEL); they are read back as
// their digits here, before any of them could quit or reach a key action.
// Plain digits stay the program's. It owns the stored views; it calls the
// camera's flight.
#include "views.h"

#include "flight.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

// A view stored with Ctrl+1 .. Ctrl+9.
struct StoredView {
    bool set = false;
    Orbit orbit;
    Projection projection;
};

StoredView g_stored[9];
const bool g_stored_reset = on_reset([] {
    for (StoredView &v : g_stored) v = StoredView{};
});

int digit_of(int code, bool ctrl) {
    if (code >= '1' && code <= '9') return code - '0';
    if (!ctrl) return 0;
    switch (code) {
    case 0: return 2;
    case 27: return 3;
    case 28: return 4;
    case 29: return 5;
    case 30: return 6;
    case 31: return 7;
    case 127: return 8;
    default: return 0;
    }
}

}  // namespace

bool views_key(int code, bool ctrl, bool alt) {
    if (!ctrl && !alt) return false;
    int digit = digit_of(code, ctrl);
    if (digit == 0) return false;
    State &s = state();
    StoredView &v = g_stored[digit - 1];
    if (ctrl) {
        v.set = true;
        v.orbit = s.orbit;
        v.projection = s.projection;
    } else if (v.set) {
        fly_to(v.orbit, v.projection);
    }
    return true;
}

}  // namespace q4v
