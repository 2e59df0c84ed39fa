// Eased camera moves of about a third of a second (flight.cpp, which owns
// the flight under way): Home, framing, a pivot, the camera panel's edits
// and the stored views fly there instead of jumping. Calls the camera and
// the core only.
#pragma once

#include "camera_math.h"

namespace q4v {

void fly_to(const Orbit &to, const Projection &projection);
void fly_about(const Point3 &target);  // the eye stays, the view turns to `target`
void flight_step();                    // in the frame, after input: the camera's next place
void end_flight();                     // input came: the camera stays where it is
bool flight_under_way();

}  // namespace q4v
