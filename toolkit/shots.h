// Pictures at named states (Q4V_SHOTS): the program starts once and, for
// each line of the file, the toolkit is put back to its start, the line's
// state is applied as a user's change, a fixed number of frames is drawn
// and the last one is saved as "<name>.png" in the capture folder.
//
// The file: one shot a line, "name: <state line>", the state line as
// Shift+F4 prints it, whole or in part; a "frames=N" part says how many
// frames to draw (N - 1 steps of the animation, default 1 frame). '#' at the
// start of a line or after a blank, outside quotes, starts a comment.
#pragma once

#include <string>
#include <vector>

namespace q4v {

// One line of the file, as read.
struct Shot {
    int line = 0;         // from 1
    std::string name;     // the picture is "<name>.png"
    std::string state;    // the state line without the frames part
    long frames = 1;      // frames drawn, the last one saved
    std::string refusal;  // why the line itself cannot be a shot, if it cannot
};

// Reads the text of a shots file: every line that holds a shot (or tries
// to), comments and blank lines left out. Names are checked here: a name
// must be a plain file name (letters, digits, '.', '_', '-' and '+', not
// starting with '.' or '-', at most 200 bytes) and used once.
std::vector<Shot> parse_shots(const std::string &text);

// After keep_start, before the loop: when Q4V_SHOTS is set, reads the
// file, takes the toolkit as it is now as the start every shot goes back
// to, and sets the first shot up. Does nothing without Q4V_SHOTS.
void shots_start();

// Q4V_SHOTS is set and its shots are being drawn.
bool shots_running();

// The frame's picture: in a shots run, saved as the current shot's picture
// (a shot that failed saves nothing and leaves no old picture of its name
// behind); otherwise the next numbered picture (capture_now). False when
// no picture was saved.
bool shots_capture();

// The current shot's last frame has been drawn: sets the next one up and
// returns true, or returns false when every shot is done.
bool shots_next();

// False when any shot failed or the file could not be read.
bool shots_ok();

}  // namespace q4v
