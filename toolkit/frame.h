// How the parts of the toolkit meet during a frame and around input.
// The layers, from the top down; each part calls only parts below it, and
// any part may ask the window for a frame or the end of the loop:
//
//   window.cpp     GLUT's window, loop and callbacks, and the frame itself:
//                  on_display runs input, controls, scene, capture,
//                  controls drawn and swap, in that order. The only part
//                  that talks to GLUT's event API.
//   events.cpp     the one queue of input. GLUT's callbacks only queue;
//                  the frame's first step hands each event, in order, to
//                  Dear ImGui and to input.cpp.
//   input.cpp      key actions, the toolkit's commands, camera gestures.
//   controls.cpp   Dear ImGui's life, the controls' widgets and their
//   + panels.cpp   drawing; panels.cpp adds the toolkit's own panels.
//   camera.cpp, light.cpp, capture.cpp (and video.cpp), gl_state.cpp
//                  the GL work of a frame; wake.cpp wakes the loop.
//   q4v_core       the one state record (state.h), the message table,
//                  settings, bindings, keys, scrollbar values, camera
//                  maths and texts: no window, no GL.
//
// Dear ImGui is talked to by events.cpp (its input), controls.cpp and
// panels.cpp only.
#pragma once

#include "bindings.h"
#include "state.h"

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
// camera.cpp: loads the camera's view, as the frame loaded it, into the
// current matrix.
void load_frame_view();

// light.cpp: enables and colours the light, once, when the window opens.
void init_light();
// light.cpp: places the light under the current view, at every frame.
void place_light();

// controls.cpp: Dear ImGui's life and the per-frame widgets.
void ui_init(float scale);
void ui_shutdown();
// NewFrame, every widget, Render; only when `input` came or what the
// controls show changed (ui_cache.h).
void ui_frame(int width, int height, bool input);
void ui_render();
bool ui_contains(int x, int y);  // is this window pixel on a control or panel?
void ui_remember_panel();        // inside Begin/End: this window takes the mouse
void ui_note_text_field();       // after a text field: it may hold the keyboard
bool ui_typing();                // does a text field have the keyboard?
int ui_arrow_target();           // control that arrow keys step, or -1
void ui_clear_focus();
// events.cpp: the one route of input. GLUT's callbacks put every event
// here; the frame applies them, in order, before the controls are built.
// A move with a button down (a drag).
void events_move(int x, int y);
// A move with no button down: releases any button still held, and asks
// for a frame only over the controls.
void events_hover(int x, int y);
void events_button(int button, bool down, int x, int y, Mods m);  // Dear ImGui's numbering
void events_wheel(int direction, int x, int y, Mods m);
void events_char(unsigned char c, bool down, Mods m);
void events_special(int key, bool down, Mods m);
bool events_apply();  // true when events are left for the next frame
void events_clear();

// panels.cpp: the help, the camera panel and the frame-rate line.
void panels_frame(int width, int height);

// capture.cpp: saves the current GL read buffer as the next PNG; false
// when no picture was saved (and that was said).
bool capture_now();
void record_frame();
void set_recording(bool on);

// input.cpp: what the user's keys and mouse do beyond the controls, as
// the queue hands each event over.
void input_key(unsigned char key);
void input_special(int key, bool shift, bool ctrl);
void input_button(int button, bool down, int x, int y);  // Dear ImGui's numbering
void input_motion(int x, int y);
void input_wheel(int direction, int x, int y);
void run_command(Command c);

}  // namespace q4v
