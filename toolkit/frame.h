// How the parts of the toolkit meet during a frame and around input.
// The layers, from the top down; each part calls only parts below it, and
// any part may ask the window for a frame or the end of the loop:
//
//   window.cpp     GLUT's window, loop and callbacks, and the frame itself:
//                  on_display runs input, controls, the controls' actions,
//                  scene, capture, controls drawn, swap and the click
//                  function, in that order. The only part that talks to
//                  GLUT's event API.
//   events.cpp     the one queue of input. GLUT's callbacks only queue;
//                  the frame's first step hands each event, in order, to
//                  Dear ImGui and to input.cpp.
//   input.cpp      key actions (special_keys.cpp), the toolkit's commands,
//                  camera gestures and clicks in the scene (pick.cpp).
//   ui/            the controls, one module with its own header (ui/ui.h):
//                  Dear ImGui's life, the widgets, the toolkit's panels, the
//                  controls' cache, the font atlas and the scene's labels.
//   camera.cpp, light.cpp, capture.cpp (and video.cpp), gl_state.cpp,
//   background.cpp, pick.cpp
//                  the GL work of a frame; wake.cpp wakes the loop.
//   q4v_core       the one state record (state.h), the message table,
//                  settings, bindings, keys, scrollbar values, change
//                  functions, actions, the clock, camera maths and texts:
//                  no window, no GL.
//
// Dear ImGui is talked to inside ui/ only.
#pragma once

#include "bindings.h"
#include "state.h"

namespace q4v {

// window.cpp: asks for a frame soon (a no-op before the loop runs).
void request_redraw();
// window.cpp: asks for one frame, without the frames the controls take to
// settle after input; nothing more when one is coming.
void request_frame();
// window.cpp: ends the main loop after the current event.
void leave_loop();
// window.cpp: for a wait inside a frame (for the video encoder, say): how
// many times so far a signal, Escape (while it quits) or the window's close
// button asked the program to end. Escape and the close button are counted
// only with `look_at_x`: they are then taken out of X's queue, other events
// stay queued, and the loop ends after the current event.
unsigned quit_requests(bool look_at_x);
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
// camera.cpp: the camera's view as the frame loaded it (column-major); read
// back from GL only in the frames where the camera moved.
const double *view_matrix();

// light.cpp: enables and colours the light, once, when the window opens.
void init_light();
// light.cpp: places the light under the current view, at every frame.
void place_light();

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
