// Whether the draw function's work lands in the window (in_view.cpp, which
// owns its queries and the line it shows): the line that says why nothing
// of the scene shows. Calls framing, the camera and the GL door.
#pragma once

namespace q4v {

void view_check_read();   // in the frame, before framing_step: the last frame's count
void view_check_begin();  // around the draw function
void view_check_end();
// The line that says why nothing shows, or null (always null in a frame
// whose picture is saved with the controls).
const char *view_notice();

}  // namespace q4v
