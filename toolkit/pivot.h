// Pivot where you click (pivot.cpp, which owns the double-click waiting
// for its frame's depth): the point under it becomes the target. Calls the
// pick's depth read and the flight.
#pragma once

namespace q4v {

void pivot_at(int x, int y);
void pivot_step();  // in the frame, right after the scene is drawn

}  // namespace q4v
