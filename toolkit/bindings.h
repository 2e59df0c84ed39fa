// The one registry of what every input does: the toolkit's own commands
// with their keys, the program's key actions (KeyTable), the mouse gestures
// and the controls. Input handling, the help panel and the tooltips all
// read it, so they cannot disagree.
#pragma once

#include <string>
#include <vector>

#include "keys.h"

namespace q4v {

// Special keys, numbered as GLUT numbers them.
namespace special {
constexpr int F1 = 1, F2 = 2, F3 = 3, F4 = 4, F5 = 5, F6 = 6, F7 = 7, F8 = 8, F9 = 9, F10 = 10,
              F11 = 11, F12 = 12;
constexpr int Left = 100, Up = 101, Right = 102, Down = 103, PageUp = 104, PageDown = 105,
              Home = 106, End = 107, Insert = 108, Delete = 111;
}  // namespace special

enum class Command {
    Quit,
    Help,
    CameraPanel,
    Stats,
    PrintCamera,
    ResetCamera,
    Pause,
    Step,
    Record,
    Fullscreen,
    Capture,
    CaptureWithControls,
    HideControls,
    PrintState,
    CopyState,
    PasteState,
    FrameAll,
    Orthographic,
    Aids,
};

struct CommandInfo {
    Command command;
    unsigned char key;  // printable or control character, 0 for none
    int special;        // special key, 0 for none
    bool shift;         // the special key needs Shift
    const char *name;   // short name for the help
    const char *help;
};

// Every toolkit command, in the order the help lists them.
const std::vector<CommandInfo> &commands();

// Printable keys are the program's first: the toolkit takes one only while
// the program binds no action to it.
const CommandInfo *command_for_key(const KeyTable &program, unsigned char key);
const CommandInfo *command_for_special(int special, bool shift);

// "F1", "Shift+F12", "Home", "Escape", "?".
std::string special_name(int special, bool shift);

// How a command is reached now, e.g. "F1 or ?" or, when the program took
// its printable key, "Home (r is taken by the program)".
std::string command_keys(const KeyTable &program, const CommandInfo &c);

struct Gesture {
    std::string what;
    std::string help;
};
// The mouse and the arrows as they act now: keys the program took are
// named as taken, as the viewer's keys name them.
std::vector<Gesture> gestures();

// The keys that store and recall views, for the help.
const std::vector<Gesture> &view_keys();

}  // namespace q4v
