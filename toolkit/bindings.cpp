// The registry of commands, gestures and key names that bindings.h describes.
#include "bindings.h"

#include "state.h"

namespace q4v {

// Keeps one table of commands and answers from it which command a pressed key runs and which of
// its keys are still free. A key press goes through command_for_key or command_for_special, which
// hand back a row of the table or null. The help texts come from command_keys and gestures, which
// read the program's bindings at each call, so their wording follows what is bound at that moment.
// The program's keys come before the toolkit's: command_for_key checks that itself, while
// command_for_special looks only at the table.
const std::vector<CommandInfo> &commands() {
    // Built on the first call and kept until exit, so the row pointers that the lookups return
    // stay valid. A 0 in the key or special column means the row has no key of that kind.
    // Characters 3, 22 and 27 are what Ctrl+C, Ctrl+V and Escape type. F4 and F12 each have two
    // rows, told apart only by the shift flag.
    static const std::vector<CommandInfo> table = {
        {Command::Help, '?', special::F1, false, "help", "show or hide this help"},
        {Command::HideControls, '\t', 0, false, "controls", "hide or show every control"},
        {Command::ResetCamera, 'r', special::Home, false, "reset view",
         "back to the initial camera"},
        {Command::CameraPanel, 0, special::F2, false, "camera panel",
         "show and edit the camera exactly"},
        {Command::Stats, 0, special::F3, false, "frame rate", "show the frame counter and rate"},
        {Command::PrintCamera, 0, special::F4, false, "print camera",
         "print the camera on stderr as one line"},
        {Command::PrintState, 0, special::F4, true, "print state",
         "print the camera, every control's value and the toolkit's toggles on stderr as one line"},
        {Command::CopyState, 3, 0, false, "copy state", "copy that state line to the clipboard"},
        {Command::PasteState, 22, 0, false, "paste state",
         "apply a state or camera line from the clipboard"},
        {Command::Pause, ' ', special::F5, false, "pause", "pause or resume the animation"},
        {Command::Step, 0, special::F6, false, "step", "advance the paused animation by one frame"},
        {Command::Record, 0, special::F7, false, "record",
         "start or stop recording a video (PNG frames without ffmpeg)"},
        {Command::FrameAll, 'f', special::F8, false, "frame all",
         "fly to a view of the whole scene, near and far moved to hold it (Home puts them back)"},
        {Command::Orthographic, 0, special::F9, false, "orthographic",
         "orthographic view of the same framing, or back to perspective"},
        {Command::Aids, 0, special::F10, false, "axes and grid",
         "show or hide the axes at the target and a ground grid"},
        {Command::Fullscreen, 0, special::F11, false, "full screen", "toggle full screen"},
        {Command::Capture, 0, special::F12, false, "capture", "save the picture as PNG"},
        {Command::CaptureWithControls, 0, special::F12, true, "capture all",
         "save the picture with the controls as PNG"},
        {Command::Quit, 27, 0, false, "quit", "end the program"},
    };
    return table;
}

const CommandInfo *command_for_key(const KeyTable &program, unsigned char key) {
    // Zero has to be turned away before the search: rows without a character hold 0, so it would
    // match the first of them, the camera panel.
    if (key == 0 || program.bound(key)) return nullptr;
    for (const CommandInfo &c : commands())
        if (c.key == key) return &c;
    return nullptr;
}

// Shift must match exactly: Shift+F12 finds the capture with controls, but Shift+F5 finds nothing,
// since no row has that pair. The test against 0 keeps out rows that have only a character, such
// as quit.
const CommandInfo *command_for_special(int special, bool shift) {
    for (const CommandInfo &c : commands())
        if (c.special == special && c.special != 0 && c.shift == shift) return &c;
    return nullptr;
}

std::string special_name(int key, bool shift) {
    std::string name;
    // The key's code is printed as the F number, so this relies on special::F1 to special::F12
    // being 1 to 12.
    if (key >= special::F1 && key <= special::F12)
        name = "F" + std::to_string(key);
    else if (key == special::Home)
        name = "Home";
    else if (key == special::Left)
        name = "Left";
    else if (key == special::Right)
        name = "Right";
    else if (key == special::Up)
        name = "Up";
    else if (key == special::Down)
        name = "Down";
    else if (key == special::PageUp)
        name = "PageUp";
    else if (key == special::PageDown)
        name = "PageDown";
    else if (key == special::End)
        name = "End";
    else if (key == special::Insert)
        name = "Insert";
    else if (key == special::Delete)
        name = "Delete";
    else
        name = "key " + std::to_string(key);
    return shift ? "Shift+" + name : name;
}

namespace {

// Control characters as typed: Ctrl+C is character 3.
std::string typed_key_name(unsigned char key) {
    if (key >= 1 && key <= 26 && key != 8 && key != '\t' && key != '\r')
        return std::string("Ctrl+") + static_cast<char>('A' + key - 1);
    return key_name(key);
}

}  // namespace

std::string command_keys(const KeyTable &program, const CommandInfo &c) {
    // A special key the program binds is the program's, with or without
    // Shift; so is a key whose being held it asks about.
    const std::set<int> &held = state().held_asked.ids;
    // Held special keys are stored shifted by kSpecial, so they share one set with the characters
    // without being mixed up with them.
    bool special_taken = state().special_keys.bound(c.special) ||
                         held.count(HeldKeysAsked::kSpecial + c.special) > 0;
    bool key_taken = program.bound(c.key) || held.count(HeldKeysAsked::asked_character(c.key)) > 0;
    // Each list gets at most two names, the special key before the character. A row's missing key
    // is skipped below, whatever its taken flag says.
    std::vector<std::string> free, taken;
    if (c.special) (special_taken ? taken : free).push_back(special_name(c.special, c.shift));
    if (c.key) (key_taken ? taken : free).push_back(typed_key_name(c.key));
    // With F4 bound by the program, the print state row reads "none (Shift+F4 is taken by the
    // program)".
    std::string keys = free.empty() ? "none" : free[0];
    for (size_t i = 1; i < free.size(); ++i) keys += " or " + free[i];
    if (!taken.empty()) {
        keys += " (" + taken[0];
        for (size_t i = 1; i < taken.size(); ++i) keys += " and " + taken[i];
        keys += taken.size() > 1 ? " are taken by the program)" : " is taken by the program)";
    }
    return keys;
}

namespace {

// "A, B" for what is left of `keys`, and " (C is taken by the program)"
// for what the program bound.
void split_taken(std::initializer_list<int> keys, std::string &free, std::string &taken) {
    // Both lists keep the order of `keys`. The results are appended to the output strings, so
    // callers pass them in empty.
    std::vector<std::string> f, t;
    for (int k : keys) (state().special_keys.bound(k) ? t : f).push_back(special_name(k, false));
    for (size_t i = 0; i < f.size(); ++i) free += (i ? ", " : "") + f[i];
    // The last name is joined with "and": Left, Right and Up give "Left, Right and Up are taken by
    // the program". With nothing bound `taken` stays empty, which gestures tests for.
    for (size_t i = 0; i < t.size(); ++i)
        taken += (i == 0 ? "" : i + 1 == t.size() ? " and " : ", ") + t[i];
    if (!t.empty())
        taken += t.size() > 1 ? " are taken by the program" : " is taken by the program";
}

}  // namespace

// Returned by value because the rows depend on the current bindings, unlike the fixed table of
// view_keys.
std::vector<Gesture> gestures() {
    std::string paging, paging_taken;
    split_taken({special::PageUp, special::PageDown}, paging, paging_taken);
    std::string zoom = "zoom";
    if (!paging.empty() || !paging_taken.empty()) {
        // With only PageUp bound this gives "PageDown; PageUp is taken by the program"; with
        // neither bound, "PageUp, PageDown".
        std::string both = paging.empty()         ? paging_taken
                           : paging_taken.empty() ? paging
                                                  : paging + "; " + paging_taken;
        zoom += " (" + both + ")";
    }
    std::string arrows, arrows_taken;
    split_taken({special::Left, special::Right, special::Up, special::Down}, arrows, arrows_taken);
    std::vector<Gesture> table = {
        {"Left-drag", "orbit the camera around its target"},
        {"Wheel, right-drag", zoom},
        {"Middle-drag", "pan the target in the view plane"},
    };
    // The arrows keep a row even when all four are bound, so the help still accounts for them.
    // With Left and Right bound, the row is headed "Up, Down" and its text ends with "(Left and
    // Right are taken by the program)".
    const std::string arrow_use = "orbit; over a scrollbar, step it (Shift coarse, Ctrl fine)";
    if (arrows_taken.empty())
        table.push_back({"Arrows", arrow_use});
    else if (arrows.empty())
        table.push_back({"Arrows", "taken by the program"});
    else
        table.push_back({arrows, arrow_use + " (" + arrows_taken + ")"});
    table.push_back(
        {"Ctrl+click a scrollbar", "type an exact value (Enter sets it, Escape cancels)"});
    table.push_back({"Double-click a control",
                     "back to its initial value (right-click too; on a choice's arrows and name, "
                     "where every click steps, right-click only)"});
    table.push_back(
        {"Double-click the scene", "turn about the point under the pointer from then on"});
    return table;
}

const std::vector<Gesture> &view_keys() {
    static const std::vector<Gesture> table = {
        {"Ctrl+1 .. Ctrl+9", "store the current view (kept until the program ends)"},
        {"Alt+1 .. Alt+9", "fly back to that stored view"},
    };
    return table;
}

}  // namespace q4v
