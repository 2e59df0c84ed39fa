// The toolkit's one instance of state. Everything lives on the thread that
// runs the loop; nothing here is shared with another thread.
#pragma once

#include <string>
#include <vector>

#include "camera_math.h"
#include "keys.h"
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

struct State {
    Phase phase = Phase::Before;
    std::string program;  // base name of the name given to q4v_InitWindow
    int window = 0;
    int width = 0, height = 0;

    q4v_Function init = nullptr;
    q4v_Function draw = nullptr;
    q4v_Function anim = nullptr;
    q4v_Function exit_function = nullptr;

    Projection projection;
    Orbit orbit;
    Orbit initial_orbit;  // as the loop started, where Home goes back to
    Point3 eye{};
    Point3 target{};
    Camera record{&eye, &target, 0.0, 0.0, 0.0};

    Light light;

    std::vector<Control> controls;
    int scroll_width = 5;
    bool in_init = false;            // the init function is running
    bool said_late_control = false;  // a control was created from a later callback
    KeyTable keys;

    Settings settings;
    double initial_fovy = 40.0;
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

State &state();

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
