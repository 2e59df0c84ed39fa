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

// camera.cpp: loads the projection and the camera's view.
void apply_view(int width, int height);
// camera.cpp: loads the camera's view, as the frame loaded it, into the
// current matrix.
void load_frame_view();
// camera.cpp: the camera's view as the frame loaded it (column-major); read
// back from GL only in the frames where the camera moved.
const double *view_matrix();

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
// A field's paste answered: its Ctrl+V (`key`) typed again, before every
// event that waited for it; or, unanswered, dropped with those that
// waited behind it.
void events_repeat_paste(unsigned char key);
void events_drop_pastes(unsigned char key);
void events_clear();

// panels.cpp: the help, the camera panel and the frame-rate line.
void panels_frame(int width, int height);
// panels.cpp: registers the panels' own texts with the font atlas.
void panels_cover_texts();

// capture.cpp: saves the current GL read buffer as the next PNG; false
// when no picture was saved (and that was said).
bool capture_now();
// capture.cpp: saves the current GL read buffer as `name` in the capture
// folder, replacing a file of that name whole; false when nothing was saved
// (and that was said).
bool capture_as(const std::string &name);
// capture.cpp: where `name` lands in the capture folder.
std::string capture_path(const std::string &name);
void record_frame();
void set_recording(bool on);

// input.cpp: what the user's keys and mouse do beyond the controls, as
// the queue hands each event over.
void input_key(unsigned char key, int modifiers = 0);  // Q4V_MOD_ bits
void input_special(int key, bool shift, bool ctrl, bool alt = false);
// Dear ImGui's numbering; `lost`: a release the queue made up for one that
// never came, which ends a gesture but is no click.
void input_button(int button, bool down, int x, int y, Mods m, bool lost = false);
void input_motion(int x, int y);
void input_wheel(int direction, int x, int y);
void run_command(Command c);

// framing.cpp: the whole scene in view (F8). Measures what the draw
// function draws when a frame asked for it, before the frame's own drawing.
void frame_all();      // asks the next frame to fit the camera to the scene
void measure_scene();  // asks the next frame to find the scene's bounds
void framing_step();   // in the frame, before the scene: does what was asked
// Runs the draw function once to measure it: whether it drew any vertex
// of the scene, or drew only what cannot be measured (under a projection
// of its own, or while it set the render mode itself). With `centre` and
// `radius`, a scene seen also gives the sphere about what that one pass
// found: about the scene's size for a scene near the camera's target,
// coarser for others.
enum class SceneSeen { Nothing, Some, Unknown };
SceneSeen scene_seen(Point3 *centre = nullptr, double *radius = nullptr);

// flight.cpp: eased camera moves of about a third of a second.
void fly_to(const Orbit &to, const Projection &projection);
void fly_about(const Point3 &target);  // the eye stays, the view turns to `target`
void flight_step();                    // in the frame, after input: the camera's next place
void end_flight();                     // input came: the camera stays where it is
bool flight_under_way();

// pivot.cpp: a double-click on the scene makes the point under it the target.
void pivot_at(int x, int y);
void pivot_step();  // in the frame, right after the scene is drawn

// aids.cpp: the orthographic view (F9), the axes and the ground grid (F10).
void toggle_orthographic();
void toggle_axes_and_grid();
void draw_aids();  // in the frame, after the pictures without the controls

// in_view.cpp: whether the draw function's work lands in the window.
void view_check_read();   // in the frame, before framing_step: the last frame's count
void view_check_begin();  // around the draw function
void view_check_end();
// The line that says why nothing shows, or null (always null in a frame
// whose picture is saved with the controls).
const char *view_notice();

// views.cpp: Ctrl+1 .. Ctrl+9 store the view, Alt+1 .. Alt+9 fly back to it.
// True when the key was one of these.
bool views_key(int code, bool ctrl, bool alt);

}  // namespace q4v
