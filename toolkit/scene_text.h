// Labels the draw function puts in the scene (q4v_DrawText): gathered while
// it draws, shown over the scene in the controls' font before the controls.
#pragma once

namespace q4v {

// A frame's drawing starts: the last frame's labels go.
void scene_text_begin();
// Draws this frame's labels over the scene.
void scene_text_render(int width, int height);
void scene_text_shutdown();

}  // namespace q4v
