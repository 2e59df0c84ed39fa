// How the parts of the toolkit meet during a frame and around input. Only
// window.cpp talks to GLUT's event API; controls.cpp, widgets.cpp,
// panels.cpp, scene_text.cpp and events.cpp are the only parts that talk
// to Dear ImGui.
#pragma once

#include "bindings.h"
#include "scroll.h"

namespace q4v {

// window.cpp: asks for a frame soon (a no-op before the loop runs).
void request_redraw();
// window.cpp: ends the main loop after the current event.
void leave_loop();
// window.cpp: the animation was paused, resumed or re-registered.
void animation_changed();
// window.cpp: runs the anim function once now (the step key).
void step_animation();
void toggle_fullscreen();

// camera.cpp: loads the projection and the camera's view.
void apply_view(int width, int height);
// camera.cpp: the camera's view as the frame loaded it (column-major).
const double *view_matrix();

// light.cpp: enables and colours the light, once, when the window opens.
void init_light();
// light.cpp: places the light under the current view, at every frame.
void place_light();

// controls.cpp: Dear ImGui's life and the per-frame widgets.
void ui_init(float scale);
void ui_shutdown();
void ui_frame(int width, int height);  // NewFrame, every widget, Render
void ui_render();
bool ui_contains(int x, int y);  // is this window pixel on a control or panel?
void ui_remember_panel();        // inside Begin/End: this window takes the mouse
void ui_note_text_field();       // after a text field: it may hold the keyboard
bool ui_typing();                // does a text field have the keyboard?
int ui_arrow_target();           // control that arrow keys step, or -1
void ui_clear_focus();
// Used by widgets.cpp, the other controls: the pointer is over control
// `index` (the arrow keys step it), or it was pressed on it (they keep
// stepping it); a double-click or right-click on the last item asks for
// its reset; the rest of that click is ignored by the control reset.
void ui_note_hover(int index, bool activated);
bool ui_reset_gesture();
void ui_hold_after_reset(int index);
bool ui_held(int index);

// widgets.cpp: buttons, colours, choices and values.
void draw_widget(Control &c, int index);
bool ui_step_colour(int index, int steps, StepSize size);  // false: no component in reach
bool widgets_typing();                                     // a colour component is being typed
void run_button_actions();                                 // clicked since the last call
// events.cpp: input waits in one queue and is handed to Dear ImGui, the
// key actions and the toolkit's keys at the start of each frame.
struct Mods {
    bool shift = false, ctrl = false, alt = false;
};
// A move that needs no frame of its own (the pointer over the scene) waits
// for the next one.
void events_move(int x, int y, bool redraw = true);
void events_button(int button, bool down, int x, int y, Mods m);  // Dear ImGui's numbering
void events_wheel(int direction, int x, int y, Mods m);
void events_char(unsigned char c, bool down, Mods m);
void events_special(int key, bool down, Mods m);
bool events_apply();           // true when events are left for the next frame
bool events_double_clicked();  // did this frame's left press make a double click?
void events_clear();
// Releases every button the queue still holds down, at (x, y).
void events_release_held(int x, int y);

// panels.cpp: the help, the camera panel and the frame-rate line.
void panels_frame(int width, int height);

// capture.cpp: saves the current GL read buffer as the next PNG; false
// when no picture was saved (and that was said).
bool capture_now();
void record_frame();
void set_recording(bool on);

// input.cpp: what the user's keys and mouse do, beyond the controls.
void input_key(unsigned char key, int modifiers = 0);  // Q4V_MOD_ bits
void input_special(int key, bool shift, bool ctrl, bool alt = false);
void input_mouse(int button, bool down, int x, int y);
void input_motion(int x, int y);
void input_wheel(int direction, int x, int y);
// The pointer moved with no button down: any button still held (its
// release was lost, say while the window was unmapped) is released.
void release_held_buttons(int x, int y);
void run_command(Command c);

}  // namespace q4v
