// The animation clock behind q4v_GetTime; owns its record (g_clock).
#include "clock.h"

#include <chrono>

#include "messages.h"
#include "resets.h"
#include "state.h"

namespace q4v {
namespace {

constexpr double kStepsPerSecond = 60.0;

struct ClockState {
    bool started = false;
    bool running = false;  // following the steady clock
    double banked = 0.0;   // real seconds gathered before the last stop
    double since = 0.0;    // steady clock when it last started running
    long steps = 0;        // whole steps of 1/60 s
};

ClockState g_clock;
const bool g_clock_reset = on_reset([] { g_clock = ClockState{}; });

double steady_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

}  // namespace

void clock_start(bool stopped) {
    ClockState &c = g_clock;
    c = ClockState{};
    c.started = true;
    clock_sync(stopped);
}

void clock_sync(bool stopped) {
    ClockState &c = g_clock;
    if (!c.started || c.running == !stopped) return;
    double now = steady_seconds();
    if (c.running)
        c.banked += now - c.since;
    else
        c.since = now;
    c.running = !stopped;
}

void clock_step() {
    ClockState &c = g_clock;
    if (c.started) ++c.steps;
}

// Steps are counted apart from real time, so that a fixed-step run reads
// exact multiples of 1/60 (30 steps are 0.5, not 0.49999999999999994).
double clock_seconds() {
    const ClockState &c = g_clock;
    double real = c.banked + (c.running ? steady_seconds() - c.since : 0.0);
    double stepped = c.steps / kStepsPerSecond;
    return real == 0.0 ? stepped : real + stepped;
}

}  // namespace q4v

extern "C" Q4V_API double q4v_GetTime(void) {
    using namespace q4v;
    // The exit function may still read how long the loop ran.
    if (state().phase == Phase::Before) return warn(Msg::NotInitialised, __func__), 0.0;
    return clock_seconds();
}
