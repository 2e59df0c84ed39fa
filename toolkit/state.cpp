// The shared record (state.h) and what reads or changes several of its
// parts: the camera record kept in step with the orbit, the phase checked,
// the init function run, the loop's start. Calls the camera's maths, the
// log and the reset list (resets.h), nothing above them.
#include "state.h"

#include <new>

#include "messages.h"
#include "resets.h"

namespace q4v {

State &state() {
    static State s;
    return s;
}

void set_program_name(const std::string &name) {
    state().program = name;
    set_log_program(name);
}

// Destroyed and made again where it lives, so that every pointer the record
// holds into itself (and every pointer the program holds into it) stays right.
void reset_state() {
    State &s = state();
    s.~State();
    new (&s) State();
    run_resets();
}

void sync_camera() {
    State &s = state();
    constrain(s.orbit, s.projection);
    s.eye = eye_position(s.orbit);
    s.target = s.orbit.target;
    s.record.theta = s.orbit.theta;
    s.record.phi = s.orbit.phi;
    s.record.d = s.orbit.d;
}

View current_view() {
    const State &s = state();
    return View{s.orbit.target, s.orbit.theta, s.orbit.phi, s.orbit.d, s.projection.fovy};
}

void apply_view_setting(const View &v) {
    State &s = state();
    s.flight.active = false;  // placed at once
    s.orbit = Orbit{v.theta, v.phi, v.d, v.target};
    s.projection.fovy = v.fovy;
    sync_camera();
}

void run_init_function() {
    State &s = state();
    if (!s.init) return;
    s.in_init = true;
    s.init();
    s.in_init = false;
}

void loop_starts() {
    State &s = state();
    s.initial_orbit = s.orbit;
    s.initial_fovy = s.projection.fovy;
    s.framing.initial_projection = s.projection;
    if (!s.draw) warn(Msg::NoDrawFunction);
    if (s.open_section >= 0) {
        warn(Msg::SectionLeftOpen, s.sections[static_cast<size_t>(s.open_section)].title.c_str());
        s.open_section = -1;
    }
}

bool check_ready(const char *what) {
    switch (state().phase) {
    case Phase::Before: warn(Msg::NotInitialised, what); return false;
    case Phase::Over: warn(Msg::LoopOver, what); return false;
    default: return true;
    }
}

}  // namespace q4v
