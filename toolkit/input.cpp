// What keys and mouse gestures do outside the controls: the program's key
// actions first, then the toolkit's own commands and the camera gestures,
// all looked up in the one registry of bindings. Everything here runs as
// its event comes out of the queue (events.cpp), at the start of a frame.
// It owns the gesture under way; it calls keep.h, capture.h, the controls,
// pick.h, pointer.h, the camera's moves and the loop's requests.
#include "input.h"

#include <GL/freeglut.h>

#include <cstdio>

#include "actions.h"
#include "bindings.h"
#include "change.h"
#include "aids.h"
#include "flight.h"
#include "framing.h"
#include "pivot.h"
#include "capture.h"
#include "held_keys.h"
#include "keep.h"
#include "loop_requests.h"
#include "messages.h"
#include "pick.h"
#include "pointer.h"
#include "resets.h"
#include "special_keys.h"
#include "state.h"
#include "text.h"
#include "ui/ui.h"

namespace q4v {

static_assert(special::F1 == GLUT_KEY_F1 && special::F12 == GLUT_KEY_F12 &&
                  special::Home == GLUT_KEY_HOME && special::Left == GLUT_KEY_LEFT &&
                  special::Down == GLUT_KEY_DOWN && special::PageDown == GLUT_KEY_PAGE_DOWN,
              "special keys are numbered as GLUT numbers them");

namespace {

// The camera gesture under way, or the program's (Program).
enum class Drag { Idle, Orbit, Zoom, Pan, Program };
struct InputState {
    Drag gesture = Drag::Idle;
    int button = -1;  // Dear ImGui's numbering
    int last_x = 0, last_y = 0;
    int buttons_down = 0;  // pressed and not yet released, on the scene or not
};

InputState g_input;
const bool g_input_reset = on_reset([] { g_input = InputState{}; });

constexpr double kPixelsPerZoomStep = 20.0;
constexpr double kArrowOrbitPixels = 12.0;

void camera_moved() {
    sync_camera();
    request_redraw();
}

}  // namespace

void run_command(Command c) {
    State &s = state();
    switch (c) {
    case Command::Quit: leave_loop(); break;
    case Command::Help: s.show_help = !s.show_help; break;
    case Command::HideControls: s.controls_hidden = !s.controls_hidden; break;
    case Command::CameraPanel: s.show_camera_panel = !s.show_camera_panel; break;
    case Command::Stats: s.show_stats = !s.show_stats; break;
    case Command::ResetCamera: {
        Projection p = s.projection;
        p.fovy = s.initial_fovy;
        // Planes that framing chose go back to the program's.
        planes_for_home(p);
        fly_to(s.initial_orbit, p);
        break;
    }
    case Command::FrameAll: frame_all(); break;
    case Command::Orthographic: toggle_orthographic(); break;
    case Command::Aids: toggle_axes_and_grid(); break;
    case Command::PrintCamera: warn(Msg::CameraLine, format_view(current_view()).c_str()); break;
    case Command::PrintState: print_state(); break;
    case Command::CopyState: copy_state(); break;
    case Command::PasteState: paste_state(); break;
    case Command::Pause:
        s.paused = !s.paused;
        animation_changed();
        break;
    case Command::Step:
        if (s.paused) step_animation();
        break;
    case Command::Record:
        set_recording(!s.recording);
        animation_changed();
        break;
    case Command::Fullscreen: toggle_fullscreen(); break;
    case Command::Capture:
    case Command::CaptureWithControls:
        s.capture_requested = true;
        s.capture_with_controls = c == Command::CaptureWithControls;
        break;
    }
    request_redraw();
}

void input_key(unsigned char key, int modifiers) {
    if (ui_typing()) return;  // the text field takes every key
    State &s = state();
    // GLUT gives the Delete key as the character 127.
    const KeyBinding *b = key == 127 ? s.special_keys.find(Q4V_KEY_DELETE) : nullptr;
    if (!b) b = s.keys.find(key);
    if (b) {
        run_action(b->action, modifiers);
        request_redraw();
        return;
    }
    // A key the program watches being held is not the viewer's.
    if (modifiers == 0 && held_key_taken(key)) return;
    if (const CommandInfo *c = command_for_key(s.keys, key)) run_command(c->command);
}

void input_special(int key, bool shift, bool ctrl, bool alt) {
    if (ui_typing()) return;
    State &s = state();
    if (const KeyBinding *b = s.special_keys.find(key)) {
        run_action(b->action, modifier_bits(shift, ctrl, alt));
        request_redraw();
        return;
    }
    if (held_special_taken(key)) return;
    bool arrow = key == special::Left || key == special::Right || key == special::Up ||
                 key == special::Down;
    if (arrow) {
        int steps = (key == special::Right || key == special::Up) ? 1 : -1;
        int section = ui_section_target();
        if (section >= 0 && (key == special::Left || key == special::Right)) {
            ui_fold_section(section, key == special::Right);
            return;
        }
        int target = ui_arrow_target();
        StepSize size = shift ? StepSize::Coarse : ctrl ? StepSize::Fine : StepSize::Normal;
        bool valid = target >= 0 && target < static_cast<int>(s.controls.size());
        ControlKind kind = valid ? s.controls[target].kind : ControlKind::Switch;
        if (kind == ControlKind::ScrollV || kind == ControlKind::ScrollH ||
            kind == ControlKind::Choice) {
            Control &c = s.controls[target];
            change_value(c, step_value(c, read_value(c), steps, size));
            request_redraw();
            return;
        }
        if (kind == ControlKind::Colour && ui_step_colour(target, steps, size)) {
            request_redraw();
            return;
        }
        double px = shift ? kArrowOrbitPixels * 5 : kArrowOrbitPixels;
        if (key == special::Left || key == special::Right)
            orbit_drag(s.orbit, -steps * px, 0);
        else
            orbit_drag(s.orbit, 0, steps * px);
        camera_moved();
        return;
    }
    if (key == special::PageUp || key == special::PageDown) {
        zoom(s.orbit, key == special::PageUp ? 1.0 : -1.0);
        camera_moved();
        return;
    }
    if (const CommandInfo *c = command_for_special(key, shift)) run_command(c->command);
}

bool input_button(int button, bool down, int x, int y, Mods m, bool lost, bool double_click) {
    InputState &in = g_input;
    if (!down) {
        if (in.buttons_down > 0) --in.buttons_down;
        int still_down = in.buttons_down;
        if (in.gesture == Drag::Program && button == in.button) {
            in = InputState{};
            in.buttons_down = still_down;
            pointer_release(button, x, y);
            return false;
        }
        if (button == 0) pick_release(x, y, lost);
        if (button == in.button) {
            in = InputState{};
            in.buttons_down = still_down;
        }
        return false;
    }
    ++in.buttons_down;
    // A press over a panel of the last frame drawn is the controls'.
    if (in.gesture != Drag::Idle || ui_contains(x, y)) return false;
    // The program's pointer function may take the gesture from the camera.
    if (pointer_press(button, x, y, modifier_bits(m.shift, m.ctrl, m.alt))) {
        ui_clear_focus();
        in.gesture = Drag::Program;
        in.button = button;
        in.last_x = x;
        in.last_y = y;
        return true;
    }
    // The second press of a double-click is the pivot's; its first press
    // was a click of its own, so the click function runs once for it.
    bool pivot = button == 0 && double_click;
    if (pivot) pivot_at(x, y);
    switch (button) {
    case 0: in.gesture = Drag::Orbit; break;  // left
    case 1: in.gesture = Drag::Zoom; break;   // right
    case 2: in.gesture = Drag::Pan; break;    // middle
    default: return false;
    }
    ui_clear_focus();
    if (button == 0 && !pivot) pick_press(x, y, modifier_bits(m.shift, m.ctrl, m.alt));
    in.button = button;
    in.last_x = x;
    in.last_y = y;
    return false;
}

void input_motion(int x, int y) {
    State &s = state();
    InputState &in = g_input;
    if (in.gesture == Drag::Idle) {
        if (in.buttons_down == 0) pointer_move(x, y);
        return;
    }
    if (in.gesture == Drag::Program) {
        if (x == in.last_x && y == in.last_y) return;
        in.last_x = x;
        in.last_y = y;
        pointer_drag(in.button, x, y);
        return;
    }
    double dx = x - in.last_x, dy = y - in.last_y;
    in.last_x = x;
    in.last_y = y;
    switch (in.gesture) {
    case Drag::Orbit: orbit_drag(s.orbit, dx, dy); break;
    case Drag::Zoom: zoom(s.orbit, -dy / kPixelsPerZoomStep); break;
    case Drag::Pan: pan_drag(s.orbit, s.projection, dx, dy, s.height); break;
    case Drag::Idle:
    case Drag::Program: break;
    }
    camera_moved();
}

void input_wheel(int direction, int x, int y) {
    if (ui_contains(x, y)) return;
    zoom(state().orbit, direction > 0 ? 1.0 : -1.0);
    camera_moved();
}

}  // namespace q4v

extern "C" Q4V_API void q4v_SetKeyAction(char key, q4v_Function action, const char *help) {
    using namespace q4v;
    if (!check_ready(__func__)) return;
    auto k = static_cast<unsigned char>(key);
    State &s = state();
    if (!action) {
        s.keys.unbind(k);
        return;
    }
    std::string shown = cut_text(to_utf8(help));
    font_cover(shown);
    font_cover(key_name(k));
    if (s.keys.bind(k, action, shown)) warn(Msg::KeyRebound, __func__, key_name(k).c_str());
    // A toolkit key that has no other key: say what the user loses. Keys
    // with another one (r beside Home) need no word; the help shows it.
    for (const CommandInfo &c : commands()) {
        if (c.key != k || c.special != 0) continue;
        if (c.command == Command::Quit) warn(Msg::EscapeTaken, __func__);
        if (c.command == Command::HideControls) warn(Msg::TabTaken, __func__);
    }
}
