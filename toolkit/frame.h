// How the parts of the toolkit meet during a frame and around input. Only
// window.cpp talks to GLUT's event API; controls.cpp and panels.cpp are the
// only parts that talk to Dear ImGui.
#pragma once

#include "bindings.h"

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

// light.cpp: places and colours the light under the current view.
void apply_light();

// controls.cpp: Dear ImGui's life and the per-frame widgets.
void ui_init(float scale);
void ui_shutdown();
void ui_frame(int width, int height);  // NewFrame, every widget, Render
void ui_render();
bool ui_contains(int x, int y);  // is this window pixel on a control or panel?
void ui_remember_panel();        // inside Begin/End: this window takes the mouse
bool ui_typing();                // does a text field have the keyboard?
int ui_arrow_target();           // control that arrow keys step, or -1
void ui_clear_focus();
// Dear ImGui polls keys and buttons once a frame, so a press and release
// that both arrive between two frames would be lost. Presses are noted; a
// release of something pressed since the last frame is held back until the
// next frame has seen the press (true: held, do not pass it on now). Keys
// are characters, or 256 + a special key; buttons are Dear ImGui's.
void ui_note_key_press(int key);
void ui_set_modifiers(bool shift, bool ctrl, bool alt);
void ui_note_button_press(int button);
bool ui_hold_key_release(int key);
bool ui_hold_button_release(int button);

// panels.cpp: the help, the camera panel and the frame-rate line.
void panels_frame(int width, int height);

// capture.cpp: saves the current GL read buffer as the next PNG.
void capture_now();
void record_frame();
void set_recording(bool on);

// input.cpp: what the user's keys and mouse do, beyond the controls.
void input_key(unsigned char key);
void input_special(int key, bool shift, bool ctrl);
void input_mouse(int button, bool down, int x, int y);
void input_motion(int x, int y);
void input_wheel(int direction, int x, int y);
void run_command(Command c);

}  // namespace q4v
