// The toolkit's shared record, `state()`: what several modules read or
// write and no one of them owns. A module's own working state lives in its
// own source file, reached through its header (resets.h puts it back for a
// fresh toolkit). What is here, and why it is shared:
// - the run's phase, the program's name and the window's size and buffers:
//   every public operation checks the phase; the pictures' file names, the
//   help and the state line use the name; the frame, the controls, the
//   pictures and the pointer use the size.
// - the program's callbacks (init, draw, anim, exit): set by the public
//   operations, run by the loop, the frame and the measuring and picking
//   passes.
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
// The module records still defined below (window, events, input, video,
// gl, framing, flight, pivot, aids, in view, views, pick, pointer, held
// keys) are their modules' and leave for their own files. Everything here
// lives on the thread that runs the loop; the few variables that must live
// elsewhere (flags a signal handler writes, the wake-up thread's own data,
// caches of GL entry points, Dear ImGui's scratch draw lists) say why where
// they are defined.
#pragma once

#include <signal.h>

#include <deque>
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

// window.cpp: the window, the loop's pacing and the frame statistics.
struct WindowState {
    struct sigaction old_int {
    }, old_term{}, old_hup{}, old_pipe{};
    // Frames still to draw after an event: Dear ImGui settles its layout
    // (auto sizes, hover states) over a frame or two.
    int extra_frames = 0;
    bool timer_running = false;
    bool frame_since_anim = true;  // a frame was drawn since the last anim step
    double next_tick_ms = 0.0;
    bool blink_pending = false;          // the text cursor's timer is set
    bool step_frame_pending = false;     // a fixed-step frame's timer is set
    bool window_gone = false;            // GLUT destroyed the window (the close button)
    bool paste_watch = false;            // a timer looks for a paste's answer
    bool frames_saved = false;           // the picture that Q4V_FRAMES asks for was saved
    bool end_requested = false;          // q4v_MainEnd: the frame under way is the last
    bool in_frame = false;               // on_display is running
    int end_status = 0;                  // what q4v_MainStart then returns
    unsigned gl_errors_said = 0;         // one bit per kind of GL error already said
    std::vector<double> frame_times_ms;  // the last second or so
    std::vector<float> intervals_ms;     // every interval, when a statistics file is wanted
    double last_frame_ms = -1.0;
    unsigned long window_xid = 0;
    // GLUT keeps the argument vector it was given.
    std::string argv0;
    char *argv[2] = {nullptr, nullptr};
};

// Modifier keys as an event found them.
struct Mods {
    bool shift = false, ctrl = false, alt = false;
};

// One event from GLUT, as it waits in the queue for its frame.
struct InputEvent {
    enum Type { Move, Button, Wheel, Char, Special } type;
    int code = 0;  // button (Dear ImGui's numbering), character or special key
    bool down = false;
    int x = 0, y = 0;
    Mods mods;
    double seconds = 0;  // when it came in
    bool lost = false;   // a release made up for one that never came
};

// events.cpp: the queue and what it remembers between events.
struct EventsState {
    std::deque<InputEvent> queue;
    // The buttons as the queue last heard of them, Dear ImGui's numbering.
    bool down[3] = {false, false, false};
    // Keys whose press went to the field being typed in.
    std::vector<int> keys_in_field;
    // The last left press, to tell a double click by when presses came in.
    double last_press = -1e9;
    int last_press_x = 0, last_press_y = 0;
    bool double_clicked = false;  // by the left button, in this frame
    bool pointer_on_ui = false;   // the last move with no button was over a control
    // Presses waiting in the queue, and the buttons whose press was dropped
    // (their release goes with it).
    int presses_waiting = 0;
    int keys_waiting = 0;  // key presses waiting in the queue
    bool drop_release[3] = {false, false, false};
    double last_drop = -1e9;  // when a press was last dropped
};

// input.cpp: the camera gesture under way, or the program's (Program).
enum class Drag { Idle, Orbit, Zoom, Pan, Program };
struct InputState {
    Drag gesture = Drag::Idle;
    int button = -1;  // Dear ImGui's numbering
    int last_x = 0, last_y = 0;
    int buttons_down = 0;  // pressed and not yet released, on the scene or not
};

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

// pick.cpp: the program's click function and the click under way.
struct PickState {
    q4v_Function action = nullptr;
    bool pressed = false;  // a left press in the scene, not yet released
    int press_x = 0, press_y = 0, press_modifiers = 0;
    double press_theta = 0, press_phi = 0;  // the orbit at the press
    bool to_read = false;                   // a click whose depth the next frame reads
    bool to_run = false;                    // a click whose function runs after this frame
    int click_x = 0, click_y = 0, click_modifiers = 0;
    bool hit = false;  // the last click found a surface
    Point3 point{};
};

// pointer.cpp: the program's pointer and overlay functions, and the
// pointer of the callback running now.
struct PointerState {
    q4v_PointerFunction function = nullptr;
    q4v_Function overlay = nullptr;
    bool in_overlay = false;
    int gesture_modifiers = 0;  // held at the press of the gesture the program took
    // Inside the pointer function (Pointer) or the click function (Click):
    // where the pointer is, and what was already found under it.
    enum class Context { Outside, Pointer, Click } context = Context::Outside;
    int x = 0, y = 0;
    bool picked = false;  // the pass below ran for this event
    int name = 0;
    bool hit = false;
    Point3 point{};
};

// pick.cpp: the names of the objects drawn, and the pass that finds the one
// under the pointer.
struct PickNameState {
    bool pass = false;                                // the draw function runs for a pick now
    int name = 0;                                     // the name of what is drawn now, in a pass
    std::vector<unsigned> queries;                    // one occlusion query per run of a name
    std::vector<int> names;                           // the name of each run
    size_t runs = 0;                                  // runs in this pass
    unsigned framebuffer = 0, colour = 0, depth = 0;  // one pixel, off the screen
    int support = -1;                                 // -1 not asked yet, 0 no, 1 yes
};

// held_keys.cpp: the keys down now and the keys the program asks about.
struct HeldKeysState {
    // The keys asked about are kept as the character of the key (a letter in
    // lower case) or kSpecial + a special key; Ctrl+ and Alt+ that key stay
    // the viewer's.
    static constexpr int kSpecial = 0x2000;
    static int asked_character(int c) { return c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c; }
    std::set<int> down;       // by key number (held_keys.cpp)
    std::set<int> asked;      // the keys q4v_IsKeyDown was called for
    long focus_checked = -1;  // the frame whose focus was last checked
};

// video.cpp: whether the counted frames (Q4V_FRAMES) are a video.
struct VideoState {
    int counted = -1;  // -1 not decided yet, 0 no, 1 yes
    bool counted_ok = true;
};

// gl_state.cpp and camera.cpp: what the frame's GL work remembers.
struct GlState {
    bool in_draw = false;              // the draw function is running
    unsigned drained_error = 0;        // a program's GL error a repair took out of GL's flag
    Point3 view_eye{}, view_target{};  // the camera as the frame loaded its view
    // That view's matrix (column-major), read from GL when the camera moved.
    double view[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    bool view_read = false;
    // The projection's matrix as the frame loaded it, read from GL only when
    // what makes it (the size, the perspective, the orthographic view and its
    // distance) changed.
    double projection[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
    double projection_made_of[7] = {-1, 0, 0, 0, 0, 0, 0};
};

// framing.cpp: the scene's bounding sphere, found from what the draw
// function draws, and what the next frame is asked to do with it.
struct FramingState {
    bool fit_requested = false;     // frame the whole scene (F8)
    bool bounds_requested = false;  // only measure it (for the ground grid)
    bool have_bounds = false;
    Point3 centre{};
    double radius = 0.0;
    bool planes_from_program = false;  // q4v_SetPerspective was called
    bool planes_from_draw = false;     // ... from the draw function, so at every frame
    bool planes_adapted = false;       // near and far were set by framing
    Projection initial_projection;     // as the loop started, where Home goes back to
    // q4v_SetSceneBounds: the scene as the program gives it (radius 0: none).
    Point3 given_centre{};
    double given_radius = 0.0;
    // The measuring pass's shader and buffer; support -1 while unknown.
    int support = -1;
    unsigned program = 0, buffer = 0;
    int marker_location = -1, guess_location = -1;
    bool barrier = false;     // glMemoryBarrier is there
    bool statistics = false;  // pipeline statistics are there
    // The feedback buffer that last sufficed, where measuring falls back to
    // feedback mode (floats).
    int feedback_floats = 0;
};

// flight.cpp: the camera's eased move under way.
struct FlightState {
    bool active = false;
    bool keep_eye = false;  // a pivot: the eye stays, the view turns
    Orbit from, to;
    Projection from_projection, to_projection;
    Point3 eye{};
    double start_ms = 0.0;
    long start_frame = 0;
    int steps = 0;  // fixed-step frames flown so far
};

// pivot.cpp: a double-click on the scene, waiting for its frame's depth.
struct PivotState {
    bool pending = false;
    int x = 0, y = 0;
};

// aids.cpp: the orthographic view and the axes with the ground grid.
struct AidsState {
    bool orthographic = false;
    bool axes_and_grid = false;
};

// in_view.cpp: whether the last frames drew anything into the window.
enum class Notice { Clear, OutOfView, BelowAPixel, NothingDrawn };
struct InViewState {
    unsigned queries[2] = {0, 0};
    bool pending[2] = {false, false};
    int next = 0;
    int support = -1;         // -1 not asked yet, 0 no occlusion queries, 1 yes
    unsigned target = 0;      // what the queries count
    bool unmeasured = false;  // the last measure could not tell
    Notice notice = Notice::Clear;
    long checked_frame = -1000;  // when the draw function was last run for a count
    bool waiting = false;        // the last query's answer is not in: no new one until it is
};

// views.cpp: the views stored with Ctrl+1 .. Ctrl+9.
struct StoredView {
    bool set = false;
    Orbit orbit;
    Projection projection;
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
    int window_id = 0;    // GLUT's number for the window
    int width = 0, height = 0;
    int window_buffers = 0;   // Q4V_ buffer flags asked for before the window opened
    int granted_buffers = 0;  // those the window has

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
    std::vector<ControlSection> sections;
    int open_section = -1;  // the section new controls join, -1 for none
    int scroll_width = 5;
    bool in_init = false;            // the init function is running
    bool said_late_control = false;  // a control was created from a later callback
    KeyTable keys;
    SpecialKeys special_keys;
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

    WindowState window;
    EventsState events;
    InputState input;
    VideoState video;
    GlState gl;
    FramingState framing;
    FlightState flight;
    PivotState pivot;
    AidsState aids;
    InViewState in_view;
    StoredView stored_views[9];
    PickState pick;
    PointerState pointer;
    PickNameState pick_names;
    HeldKeysState held;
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
