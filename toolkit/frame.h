// How the parts of the toolkit meet during a frame and around input. Only
// window.cpp talks to GLUT's event API; the other parts are called from it.
#pragma once

namespace q4v {

// window.cpp: asks for a frame soon (a no-op before the loop runs).
void request_redraw();
// window.cpp: ends the main loop after the current event.
void leave_loop();

// camera.cpp: loads the projection and the camera's view.
void apply_view(int width, int height);

// light.cpp: places and colours the light under the current view.
void apply_light();

// controls.cpp: Dear ImGui's life and the per-frame widgets.
void ui_init();
void ui_shutdown();
void ui_frame(int width, int height);  // between NewFrame and Render
void ui_render();
bool ui_contains(int x, int y);  // is this window pixel on a control?
bool ui_typing();                // does a text field have the keyboard?

// input.cpp: what the user's keys and mouse do, beyond the controls.
void input_key(unsigned char key);
void input_special(int key);
void input_mouse(int button, bool down, int x, int y);
void input_motion(int x, int y);
void input_wheel(int direction, int x, int y);

}  // namespace q4v
