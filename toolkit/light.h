// The scene's one light, GL_LIGHT0 (light.cpp): its colours, given once
// when the window opens and again when a q4v_SetLight* call changes one,
// and its place under the camera's view at every frame. The light's values
// are the shared record's (state.h). Calls the camera and the GL door.
#pragma once

namespace q4v {

// Enables and colours the light, once, when the window opens (and when a
// take puts the light back).
void init_light();
// Places the light under the current view, at every frame.
void place_light();

}  // namespace q4v
