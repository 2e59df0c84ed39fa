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
// The module records still defined below (ui, widgets, scene text) are their
// modules' and leave for their own files. Everything here lives on
// the thread that runs the loop; the few variables that must live
// elsewhere (flags a signal handler writes, the wake-up thread's own data,
// caches of GL entry points, Dear ImGui's scratch draw lists) say why where
// they are defined.
#pragma once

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

// A panel's rectangle in window pixels.
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// font.cpp: the characters the controls' font atlas holds, and the font.
struct AtlasState {
    // The font file (null: Dear ImGui's own font), in Dear ImGui's memory:
    // its atlas owns it once built, and keeps it through every rebuild.
    unsigned char *ttf = nullptr;
    int ttf_size = 0;
    float pixels = 15.0f;        // the glyphs' height
    std::set<char32_t> wanted;   // every character a text on screen uses
    std::set<char32_t> missing;  // characters the font lacks, said once each
    std::vector<unsigned short>
        ranges;               // what the atlas was built from (Dear ImGui keeps a pointer)
    bool stale = true;        // a character in `wanted` is not in the atlas yet
    unsigned generation = 0;  // atlases built so far
    unsigned texture = 0;     // the atlas's GL texture, under one of the toolkit's names
};

// What the controls showed when Dear ImGui last built them, beyond the
// input it was given: when any of it changes, the controls are built again.
struct UiLook {
    int width = -1, height = -1;
    bool hidden = false, help = false, camera_panel = false, stats = false, paused = false,
         recording = false;
    long frames = 0, record_seconds = 0;  // in the status line, while it shows them
    double fps = 0.0;
    Orbit orbit;  // in the camera panel, while it shows
    double fovy = 0.0;
    size_t controls = 0;
    unsigned keys = 0;             // the program's keys in the help, while it shows
    unsigned atlas = 0;            // the font atlas's generation
    int arrow_target = -1;         // the bar highlighted as the arrow keys'
    const char *notice = nullptr;  // the line saying why nothing of the scene shows
    std::vector<double> values;    // each number the controls show, in order
    size_t layout = 0;             // the sections' states, what is shown, enabled, formatted
};

// ui_cache.cpp: the controls' pixels, kept in a texture between the frames
// that change them and blended over each frame's scene.
struct UiCache {
    enum class Mode { Unknown, Cached, Replay, Direct } mode = Mode::Unknown;
    unsigned framebuffer = 0, texture = 0;
    int width = 0, height = 0;  // the texture's size
    std::vector<Rect> rects;    // where it holds pixels, in window pixels; no two overlap
    // Each draw list of the last fill, by what it draws and where: a list
    // found again unchanged is not drawn again.
    struct Drawn {
        unsigned long long sum = 0;
        Rect box;
    };
    std::vector<Drawn> drawn;
    long builds = 0;                   // Dear ImGui frames built so far
    unsigned long long filled_px = 0;  // texture pixels drawn again so far
    UiLook look;                       // as the controls were last built
    int settle = 0;                    // frames still to build after a change
    bool built = false;                // Dear ImGui built this frame's controls
    bool shown = false;                // the last controls built draw anything
    // The first picture of the controls was drawn directly: the texture is
    // made from the next frame on (see ui_cache_draw).
    bool drew_direct = false;
    // The buttons as Dear ImGui last saw them, and whether the pointer was
    // over a panel or Dear ImGui held it (a hovered panel, a press it owns).
    bool mouse_down[3] = {false, false, false};
    bool mouse_on_controls = false;
};

// controls.cpp: what the controls remember from one frame to the next.
struct UiState {
    bool live = false;  // Dear ImGui's context exists
    float scale = 1.0f;
    std::vector<Rect> panels;  // each panel drawn last frame
    int hovered = -1;          // scrollbar under the pointer last frame
    bool text_active = false;  // a text field held the keyboard last frame
    int focused = -1;          // scrollbar last touched
    int editing = -1;          // scrollbar whose value is being typed
    bool edit_started = false;
    // The control just reset by a double-click: it ignores the rest of that
    // click, which would otherwise toggle it or drag it away again.
    int reset_hold = -1;
    double edit_value = 0.0;
    float camera_bottom = 0;    // lower edge of the camera panel last frame, 0 when closed
    int section_hovered = -1;   // section title under the pointer last frame
    int section_focused = -1;   // section title last clicked: the arrow keys fold it
    bool said_crowded = false;  // the panels were first cut to their share of the window
    AtlasState atlas;
    UiCache cache;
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

// scene_text.cpp: the labels the draw function gave in this frame, where
// they show in the window (y down).
struct SceneTextState {
    struct Label {
        double x, y;
        std::string text;
        // How the text stands at (x, y) on each axis: 0 centred, 1 its left
        // (top) edge there, -1 its right (bottom) edge there.
        int align_x = 0, align_y = 0;
    };
    std::vector<Label> labels;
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

// widgets.cpp: what buttons and colours remember between frames.
struct WidgetsState {
    struct Click {
        int index, modifiers;
    };
    std::vector<Click> clicks;  // buttons clicked, their actions still to run
    // The colour component the pointer was over in the last frame, and the
    // one last pressed: the arrow keys step it.
    int hover_frame = -1, hover_control = -1, hover_component = -1;
    int focus_control = -1, focus_component = -1;
    // The component whose exact value is being typed.
    int edit_control = -1, edit_component = -1;
    bool edit_started = false;
    double edit_value = 0.0;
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

    UiState ui;
    WidgetsState widgets;
    SceneTextState scene_text;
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
