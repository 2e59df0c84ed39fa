// The controls drawn only when they change: Dear ImGui's frame is built
// when there was input or something the controls show changed, its
// drawing is kept in a texture, and every frame blends that texture over
// the scene, one quad per panel.
#pragma once

struct ImDrawData;

namespace q4v {

// Chooses how the controls reach the screen, once the window's GL context
// exists: kept in a texture (an off-screen framebuffer), or drawn again
// from Dear ImGui's last frame at every frame (no framebuffers), or, with
// Q4V_UI_DIRECT=1, built and drawn at every frame as a debugging aid.
void ui_cache_init();
void ui_cache_release();
bool ui_cache_kept();  // the controls are kept in a texture

// Whether any control or panel would show at all; when none would, Dear
// ImGui is not run and nothing of it is drawn.
bool ui_cache_anything_to_show();

// Whether this frame must build the controls again: always with
// Q4V_UI_DIRECT=1, else when input came, a field
// has the keyboard (its text cursor blinks), something they show changed
// (a control's value, the window's size, the toolkit's panels and what
// they show), or Dear ImGui is still settling after a change.
bool ui_cache_must_build(bool input);
// After a build: remembers what the controls now show.
void ui_cache_built();

// How often the controls were built, and how many of the texture's pixels
// were drawn again, since the program started.
long ui_cache_builds();
unsigned long long ui_cache_filled_pixels();

// With the texture: draws the controls' last build (`data`) into it where
// it changed, when this frame `built` them or the texture is new, then
// blends it over the back buffer. False when the controls are to be drawn
// directly this frame instead: in the first frame that shows them unless
// its picture is `saved` with them (the texture is made in the next), and
// when framebuffers turn out not to work (then from now on).
bool ui_cache_draw(ImDrawData &data, bool built, bool saved);

}  // namespace q4v
