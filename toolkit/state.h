// The toolkit's shared record, `state()`: what several modules read or
// write and no one of them owns. A module's own working state lives in its
// own source file, reached through its header (resets.h puts it back for a
// fresh toolkit). What is here, and why it is shared:
// - the run's phase, the program's name and the window's size and buffers:
//   every public operation checks the phase; the pictures' file names, the
//   help and the state line use the name; the frame, the controls, the
//   pictures and the pointer use the size.
// - the program's callbacks (init, draw, anim, exit, click, pointer and
//   overlay): set by the public operations, run by the loop, the frame,
//   the measuring and picking passes and the pointer, named by the help.
// - the camera (projection, orbit, eye, target, the record q4v_GetCamera
//   hands out, the ones Home goes back to): set by the program, moved by
//   input, flights, stored views and the state line, loaded by camera.cpp.
// - the light and the background: set by the program, used by every frame.
// - the controls' registry (controls, sections, the open section, the
//   scrollbars' width, whether the init function runs, the late-control
//   warning): made by the program's calls, drawn by the controls, written
//   and read by the state line and the help.
// - the keys and special keys: bound by the program, read by input, the
//   held keys, the bindings and the help.
// - the settings: read once when the window opens, used everywhere.
// - the toolkit's toggles (help, camera panel, statistics, controls
//   hidden, paused, capture, recording) and the frames drawn with their
//   rate: switched by keys, shown by the panels, kept by the state line,
//   followed by the loop.
// - the keys whose being held the program asks about: taken from the
//   viewer by the held keys, listed by the help and the bindings.
// Every module's own working state lives in its own source file (see
// resets.h). Everything here lives on the thread that runs the loop; the few
// variables that must live elsewhere (flags a signal handler writes, the
// wake-up thread's own data, Dear ImGui's scratch draw lists) say why where
// they are defined.
#pragma once

#include <map>
#include <set>
#include <string>
#include <vector>

#include "camera_math.h"
#include "keys.h"
#include "messages.h"
#include "q4v.h"
#include "scroll.h"
#include "settings.h"

namespace q4v {

struct Light {
    float ambient[4] = {0.5f, 0.5f, 0.5f, 1.0f};
    float diffuse[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float specular[4] = {1.0f, 1.0f, 1.0f, 1.0f};
    float position[3] = {5.0f, 2.0f, 10.0f};
    float direction[3] = {0.0f, 0.0f, 0.0f};
};

enum class Phase { Before, Open, Running, Over };

// special_keys.cpp: the program's actions on special keys, by Q4V_KEY_
// value, in key order. A special key the program binds is the program's,
// with any modifiers: the toolkit's own use of it is given up.
struct SpecialKeys {
    std::map<int, KeyBinding> table;

    const KeyBinding *find(int key) const {
        auto it = table.find(key);
        return it == table.end() ? nullptr : &it->second;
    }
    bool bound(int key) const { return find(key) != nullptr; }
};

// The colour every frame is cleared to.
struct Background {
    float rgba[4] = {0.13f, 0.14f, 0.16f, 1.0f};
};

// The keys whose being held the program asks about (q4v_IsKeyDown), which
// it takes from the viewer, kept as the character of the key (a letter in
// lower case) or kSpecial + a special key; Ctrl+ and Alt+ that key stay the
// viewer's. held_keys.cpp fills it; the help and the bindings read it.
struct HeldKeysAsked {
    static constexpr int kSpecial = 0x2000;
    static int asked_character(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
    std::set<int> ids;
};

// The record hands out pointers into itself (the camera record's position
// and target), so it is never copied or assigned: there is one, made in
// place, and reset_state() makes it again in the same place.
struct State {
    State() = default;
    State(const State &) = delete;
    State &operator=(const State &) = delete;

    Phase phase = Phase::Before;
    std::string program;  // base name of the name given to q4v_InitWindow
    int width = 0, height = 0;
    int window_buffers = 0;   // Q4V_ buffer flags asked for before the window opened
    int granted_buffers = 0;  // those the window has

    q4v_Function init = nullptr;
    q4v_Function draw = nullptr;
    q4v_Function anim = nullptr;
    q4v_Function exit_function = nullptr;
    q4v_Function click_function = nullptr;           // pointer.cpp runs it, the help names it
    q4v_PointerFunction pointer_function = nullptr;  // pointer.cpp runs it, the help names it
    q4v_Function overlay_function = nullptr;         // pointer.cpp runs it

    Projection projection;
    Orbit orbit;
    Orbit initial_orbit;            // as the loop started, where Home goes back to
    Projection initial_projection;  // ... and its planes, when framing moved them
    Point3 eye{};
    Point3 target{};
    Camera record{&eye, &target, 0.0, 0.0, 0.0};

    Light light;

    std::vector<Control> controls;
    std::vector<ControlSection> sections;
    int open_section = -1;  // the section new controls join, -1 for none
    int scroll_width = 5;
    bool in_init = false;            // the init function is running
    bool said_late_control = false;  // a control was created from a later callback
    KeyTable keys;
    SpecialKeys special_keys;
    HeldKeysAsked held_asked;
    Background background;

    Settings settings;
    double initial_fovy = 40.0;
    // The one scale of the controls, their texts and the aids' lines.
    float ui_scale = 1.0f;

    // What the toolkit's own keys switched on or off.
    bool show_help = false;
    bool show_camera_panel = false;
    bool show_stats = false;
    bool controls_hidden = false;
    bool paused = false;
    bool capture_requested = false;
    bool capture_with_controls = false;
    bool recording = false;
    int record_take = 0;
    long record_frame = 0;

    long frames = 0;  // frames drawn so far
    double fps = 0.0;
};

// The one instance.
State &state();

// The program's name, as q4v_InitWindow takes it: in the record, and at the
// start of every line the toolkit says.
void set_program_name(const std::string &name);

// Puts every field back as it was when the library was loaded, and every
// module's own record too (resets.h), for tests that need a fresh toolkit in
// one process.
void reset_state();

// Brings the live camera record up to date with the orbit.
void sync_camera();

// True when the window is open and the loop has not ended; otherwise says
// why the call `what` is ignored and returns false.
bool check_ready(const char *what);

// The camera as the camera line and the camera setting give it.
View current_view();
void apply_view_setting(const View &v);

// Runs the program's init function, if any, noting that it runs.
void run_init_function();

// The loop is about to start, with the init function and the camera
// setting applied: takes the camera as the one Home goes back to and
// says what the program has left out.
void loop_starts();

// The most controls a program may create.
constexpr int kMaxControls = 4096;

}  // namespace q4v
