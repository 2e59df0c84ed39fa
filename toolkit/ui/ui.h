// The on-screen controls, as the rest of the toolkit reaches them: Dear
// ImGui's life and frame, the input it is given, what the keys may ask of
// the controls, the font atlas of the texts they show, and the labels the
// draw function puts in the scene. Dear ImGui is talked to only inside
// this folder (ui/); its own files share ui/internal.h besides.
#pragma once

#include <string>

#include "scroll.h"

namespace q4v {

// Dear ImGui's life, once the window's GL context exists, at the
// controls' one scale (state().ui_scale, set before).
void ui_init();
void ui_shutdown();
// The controls' frame: NewFrame, every widget, Render; only when `input`
// came or what the controls show changed.
void ui_frame(int width, int height, bool input);
// Draws the controls over the back buffer, whatever the draw function left
// on in GL (and still on afterwards); `saved` when this frame's picture is
// read with them, which then shows them as every later frame does.
void ui_render(bool saved);

// The input of the controls, as the queue hands each event over (in
// order, before the controls' frame): the modifiers held, where the
// pointer is, a button (Dear ImGui's numbering: left, right, middle) and
// whether a left press made a double click with the one before, a turn of
// the wheel, a key of Dear ImGui's key map going to a field (a character,
// or 256 + a special key) and a character typed into it.
void ui_input_begin();  // this frame's input starts
void ui_input_modifiers(bool shift, bool ctrl, bool alt);
void ui_input_pointer(int x, int y);
void ui_input_button(int button, bool down, bool double_click);
void ui_input_wheel(int direction);
void ui_input_key(int key, bool down);
void ui_input_character(unsigned c);
// Whether any button is down as the controls see it.
bool ui_buttons_down();
// Whether a press `dx`, `dy` pixels and `seconds` from the last one makes
// a double click with it.
bool ui_double_click(double dx, double dy, double seconds);

bool ui_contains(int x, int y);  // is this window pixel on a control or panel?
bool ui_typing();                // does a text field have the keyboard?
int ui_arrow_target();           // control that arrow keys step, or -1
int ui_section_target();         // section that arrow keys fold, or -1
void ui_fold_section(int index, bool open);
void ui_clear_focus();
// The arrow keys on a colour: steps the component under the pointer or
// last pressed; false when no component is in reach.
bool ui_step_colour(int index, int steps, StepSize size);
// Runs the actions of the buttons clicked since the last call.
void run_button_actions();

// How often the controls were built, and how many pixels of their texture
// were drawn again, since the program started.
long ui_cache_builds();
unsigned long long ui_cache_filled_pixels();

// The font atlas holds only the characters that the texts on screen use,
// and is rebuilt between frames when a text brings characters it lacks.
// font_cover registers the characters of a UTF-8 text (a character the
// font lacks is said once, and shows as the replacement mark); it costs
// one set look-up per character when nothing is new. font_update, between
// two frames (never inside one), builds the atlas again if a text brought
// new characters; true when it did. font_stale: a text registered since
// then brings characters the atlas does not hold yet.
void font_cover(const std::string &utf8);
bool font_update();
bool font_stale();

// Labels the draw function (q4v_DrawText) or the overlay function
// (q4v_DrawTextAt, `overlay`) puts over the scene: a drawing starts and
// the last one's labels go; then its labels are drawn over the scene in
// the controls' font.
void scene_text_begin(bool overlay = false);
void scene_text_render(int width, int height);

}  // namespace q4v
