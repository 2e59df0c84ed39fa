// What the files of the controls share among themselves, and nothing
// outside this folder includes: the context that every kind of control
// draws with (base.cpp), the look that the controls' frame computes and
// hands to the cache, and each file's calls for the files above it.
//
// The files, from the top down; each calls only those below it:
//
//   controls.cpp    the controls' frame: Dear ImGui's life, the layout of
//                   the panels, switches and scrollbars, the look (what
//                   the controls show) handed to the cache, and the public
//                   calls that make switches, scrollbars and sections.
//   widgets.cpp     buttons, colours, choices and values.
//   panels.cpp      the help, the camera panel and the status lines.
//   cache.cpp       the controls' pixels kept in a texture; it is handed
//                   the look and never calls back.
//   scene_text.cpp  the draw function's labels.
//   base.cpp        the context: the one scale, label fitting, tooltip and
//                   typed-value editor, the hover, focus and hold notes,
//                   Dear ImGui's input, and the checks of every control's
//                   creation.
//   font.cpp        the font atlas.
#pragma once

#include <string>
#include <vector>

#include "camera_math.h"
#include "scroll.h"
#include "ui.h"

struct ImDrawData;

namespace q4v {

// The margin between a panel and the window's edge, in points.
constexpr float kMargin = 8.0f;

// A panel's rectangle in window pixels.
struct Rect {
    float x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

// base.cpp: what the controls remember from one frame to the next.
struct UiState {
    bool live = false;         // Dear ImGui's context exists
    std::vector<Rect> panels;  // each panel drawn last frame
    int hovered = -1;          // control under the pointer last frame
    bool text_active = false;  // a text field held the keyboard last frame
    int focused = -1;          // control last touched: the arrow keys step it
    // The control reset by a double-click: it ignores the rest of that
    // click, which would otherwise toggle it or drag it away again.
    int reset_hold = -1;
    int section_hovered = -1;     // section title under the pointer last frame
    int section_focused = -1;     // section title last clicked: the arrow keys fold it
    bool double_clicked = false;  // the left press of this frame's input made a pair
    // The one value being typed: its control, the colour component (-1 for
    // a scrollbar's value), and what the field holds.
    struct Editing {
        int control = -1, component = -1;
        bool started = false;
        double value = 0.0;
    } editing;
};
UiState &ui();

// The one scale of the controls (the screen's, or Q4V_SCALE's).
float ui_scale();

// What the controls showed when Dear ImGui last built them, beyond the
// input it was given: when any of it changes, the controls are built again.
// Parts that do not show hold their defaults.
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

// base.cpp: every kind of control fits its label and shows its tooltip
// with these. The label whole, or cut at a whole character with "\u2026"
// to fit in `room` pixels; the tooltip shows the help, and the whole label
// when it was cut, wrapped to fit inside the window. ui_tooltip applies to
// the last item.
std::string ui_fitted_label(const std::string &label, float room);
void ui_tooltip(const Control &c, bool cut = false);
// On the line of the last item: the label fitted into what is left of
// `room` (from the panel's left edge), with its tooltip.
void ui_label_after(const Control &c, float room);
// A frame around the last item: the one the arrow keys act on.
void ui_frame_item();

// base.cpp: the one field in which an exact value is typed, for control
// `control` (and colour component `component`, or -1). Enter sets it,
// Escape or a click elsewhere leaves the variable as it was.
void ui_start_edit(int control, int component, double value);
bool ui_editing(int control, int component = -1);
// Draws the field; true when Enter gave `value`. The edit ends then, or
// when the field is left.
bool ui_edit_field(float width, const char *format, double &value);
void ui_end_edit();

// base.cpp: the pointer is over control `index` (the arrow keys step it),
// or it was pressed on it (they keep stepping it); a double-click or
// right-click on the last item asks for its reset; the rest of that click
// is ignored by the control reset. On an item that a click already acts on
// (a stepper, a button) only the right-click resets: every click of a
// quick series counts there.
void ui_note_hover(int index, bool activated);
bool ui_reset_gesture(bool double_click = true);
void ui_hold_after_reset(int index);
bool ui_held(int index);
void ui_remember_panel();   // inside Begin/End: this window takes the mouse
void ui_note_text_field();  // after a text field: it may hold the keyboard
// A frame of the controls starts: the notes of the last one go.
void ui_notes_new_frame();

// base.cpp: the checks that every control's creation shares; says why a
// control cannot be made (`var_name` names the pointer) and returns false;
// also false, silently, for the same control made again.
bool acceptable(const char *what, ControlKind kind, const char *label, const void *var,
                const char *var_name);
Control &add_control(const char *label, const char *help, ControlKind kind);

// widgets.cpp: buttons, colours, choices and values, their labels fitted
// into `room` pixels from the panel's left edge.
void draw_widget(Control &c, int index, float room);

// panels.cpp: the help, the camera panel and the status lines; and the
// panels' own texts registered with the font atlas.
void panels_frame(int width, int height);
void panels_cover_texts();

// cache.cpp: the controls drawn only when they change. Dear ImGui's frame
// is built when there was input or something the controls show changed,
// its drawing is kept in a texture, and every frame blends that texture
// over the scene, one quad per panel.
//
// Chooses how the controls reach the screen, once the window's GL context
// exists: kept in a texture (an off-screen framebuffer), or drawn again
// from Dear ImGui's last frame at every frame (no framebuffers), or, with
// Q4V_UI_DIRECT=1, built and drawn at every frame as a debugging aid.
void ui_cache_init();
void ui_cache_release();
bool ui_cache_kept();  // the controls are kept in a texture
// Whether this frame must build the controls again, given what they would
// show now (`look`), whether the pointer is over a panel of the last build
// and whether a field has the keyboard: always with Q4V_UI_DIRECT=1, else
// when input came that reaches them, a field has the keyboard (its text
// cursor blinks), the look changed, or Dear ImGui is still settling.
bool ui_cache_must_build(bool input, const UiLook &look, bool on_panel, bool typing);
// Nothing of the controls shows: the next look differs from the last,
// whatever it is.
void ui_cache_forget();
// After a build: remembers the look it showed and the pointer's buttons,
// and whether the pointer is over a panel of this build.
void ui_cache_built(const UiLook &look, bool on_panel);
// With the texture: draws the controls' last build (`data`) into it where
// it changed, when this frame `built` them or the texture is new, then
// blends it over the back buffer. False when the controls are to be drawn
// directly this frame instead: in the first frame that shows them unless
// its picture is `saved` with them (the texture is made in the next), and
// when framebuffers turn out not to work (then from now on).
bool ui_cache_draw(ImDrawData &data, bool built, bool saved);

// scene_text.cpp: Dear ImGui's context ends: the labels' lists go.
void scene_text_shutdown();

// font.cpp: reads the font file and registers the toolkit's own
// characters; the atlas itself is built at the first frame, once the
// program's texts are known. font_generation counts the atlases built so
// far (a picture drawn with an older one is out of date); at the end of
// Dear ImGui's context the font data is released.
void font_init(float scale);
unsigned font_generation();
void font_shutdown();

}  // namespace q4v
