// Pictures of the window as PNG files, and the recording of numbered
// pictures (capture.cpp); a recording in video goes to video.h.
#pragma once

#include <string>

namespace q4v {

// Saves the current GL read buffer as the next numbered PNG; false when no
// picture was saved (and that was said).
bool capture_now();
// Saves the current GL read buffer as `name` in the capture folder,
// replacing a file of that name whole; false when nothing was saved (and
// that was said).
bool capture_as(const std::string &name);
// F7: starts or ends a take, in video when Q4V_RECORD asks for one, else
// as numbered pictures; what was kept is said.
void set_recording(bool on);
// Adds the current frame to the take under way.
void record_frame();

}  // namespace q4v
