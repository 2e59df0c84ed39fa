// How the parts of the toolkit meet during a frame and around input.
// The layers, from the top down; each part calls only parts below it, and
// any part may ask the loop for a frame or its end (loop_requests.h):
//
//   loop.cpp       the loop and the frame itself: on_display runs input,
//                  controls, the controls' actions, scene, capture,
//                  controls drawn, swap and the click function, in that
//                  order.
//   events.cpp     the one queue of input. The platform's callbacks only queue;
//                  the frame's first step hands each event, in order, to
//                  Dear ImGui and to input.cpp.
//   input.cpp      key actions (special_keys.cpp), the toolkit's commands,
//                  camera gestures and clicks in the scene (pick.cpp).
//   controls.cpp   Dear ImGui's life, the controls' widgets and their
//   + widgets.cpp  drawing; widgets.cpp draws buttons, colours, choices and
//   + panels.cpp   values, panels.cpp the toolkit's own panels, font.cpp
//   + font.cpp     the font atlas of the characters the texts use.
//   camera.cpp, light.cpp, capture.cpp (and video.cpp), gl_state.cpp,
//   background.cpp, pick.cpp, scene_text.cpp
//                  the GL work of a frame.
//   platform/      the platform door (platform.h): GLUT's window, its
//                  callbacks, X, signals, the wake-up and the clipboard's
//                  threads. The only part that talks to GLUT and X.
//   q4v_core       the one state record (state.h), the message table,
//                  settings, bindings, keys, scrollbar values, change
//                  functions, actions, the clock, camera maths and texts:
//                  no window, no GL.
//
// Dear ImGui is talked to by events.cpp (its input), controls.cpp,
// widgets.cpp, panels.cpp, font.cpp and scene_text.cpp only.
#pragma once

#include "bindings.h"
#include "state.h"

namespace q4v {

// controls.cpp: Dear ImGui's life and the per-frame widgets.
void ui_init(float scale);
void ui_shutdown();
// NewFrame, every widget, Render; only when `input` came or what the
// controls show changed (ui_cache.h).
void ui_frame(int width, int height, bool input);
// The controls over the back buffer; `saved` when this frame's picture is
// read with them, which then shows them as every later frame does.
void ui_render(bool saved);
bool ui_contains(int x, int y);  // is this window pixel on a control or panel?
void ui_remember_panel();        // inside Begin/End: this window takes the mouse
void ui_note_text_field();       // after a text field: it may hold the keyboard
bool ui_typing();                // does a text field have the keyboard?
int ui_arrow_target();           // control that arrow keys step, or -1
int ui_section_target();         // section that arrow keys fold, or -1
void ui_fold_section(int index, bool open);
void ui_clear_focus();
// events.cpp, once a frame's events are applied: whether its left press was
// the second of a double click (told by when the presses came in).
void ui_note_double_click(bool double_clicked);
// What decides the controls' layout besides their number: the sections'
// states and each control's shown, enabled and format.
size_t ui_layout_signature();
// Used by widgets.cpp, the other controls: the pointer is over control
// `index` (the arrow keys step it), or it was pressed on it (they keep
// stepping it); a double-click or right-click on the last item asks for
// its reset; the rest of that click is ignored by the control reset. On
// an item that a click already acts on (a stepper, a button) only the
// right-click resets: every click of a quick series counts there.
void ui_note_hover(int index, bool activated);
bool ui_reset_gesture(bool double_click = true);
void ui_hold_after_reset(int index);
bool ui_held(int index);
// The one label fitting and the one tooltip of every kind of control: the
// label whole, or cut at a whole character with "\u2026" to fit in `room`
// pixels; the tooltip shows the help, and the whole label when it was cut,
// wrapped to fit inside the window. ui_tooltip applies to the last item.
std::string ui_fitted_label(const std::string &label, float room);
void ui_tooltip(const Control &c, bool cut = false);

// widgets.cpp: buttons, colours, choices and values, their labels fitted
// into `room` pixels from the panel's left edge.
void draw_widget(Control &c, int index, float room);
bool ui_step_colour(int index, int steps, StepSize size);  // false: no component in reach
bool widgets_typing();                                     // a colour component is being typed
void run_button_actions();                                 // clicked since the last call

// panels.cpp: the help, the camera panel and the frame-rate line.
void panels_frame(int width, int height);
// panels.cpp: registers the panels' own texts with the font atlas.
void panels_cover_texts();

}  // namespace q4v
