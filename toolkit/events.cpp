// The queue between GLUT's input events and everything that reads Dear
// ImGui's state. Dear ImGui polls its input once a frame, so a click whose
// press, release and the move away all arrive between two frames would be
// lost, and a key typed right after a click could reach a key action before
// the text field that the click opened. Events therefore wait here and are
// handed over in order at the start of each frame, each state change that
// Dear ImGui must see on a frame of its own ending that frame's share. Key
// actions and the toolkit's keys run as their key comes out of the queue,
// so they always see the controls as the earlier input left them.
#include <imgui.h>

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "actions.h"
#include "frame.h"
#include "state.h"

namespace q4v {
namespace {

struct Event {
    enum Type { Move, Button, Wheel, Char, Special } type;
    int code = 0;  // button, character or special key
    bool down = false;
    int x = 0, y = 0;
    Mods mods;
    double seconds = 0;  // when it came in
};

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Double clicks are told by when the presses came in, not by the frames
// that apply them: a slow frame must not split a quick double click.
double g_last_press = -1e9;
int g_last_press_x = 0, g_last_press_y = 0;
bool g_double_clicked = false;  // by the left button, in this frame

void note_press(const Event &e) {
    const ImGuiIO &io = ImGui::GetIO();
    double dx = e.x - g_last_press_x, dy = e.y - g_last_press_y;
    bool near = dx * dx + dy * dy <= io.MouseDoubleClickMaxDist * io.MouseDoubleClickMaxDist;
    g_double_clicked = near && e.seconds - g_last_press <= io.MouseDoubleClickTime;
    // A third click starts a new pair, as it does in Dear ImGui.
    g_last_press = g_double_clicked ? -1e9 : e.seconds;
    g_last_press_x = e.x;
    g_last_press_y = e.y;
}

std::deque<Event> g_queue;
// The buttons as the queue last heard of them, Dear ImGui's numbering.
bool g_down[3] = {false, false, false};
// Keys whose press went to the field being typed in: only their release
// follows them there. Every other key is the program's or the toolkit's,
// and Dear ImGui never sees it (Tab, say, would move its focus).
std::vector<int> g_keys_in_field;

// What must be seen on a frame of its own: button changes, the keys of
// Dear ImGui's key map going to a field (it acts on them while they are
// down; plain characters go through with the text), and a key that asked
// for a picture of this frame. Keys that go to key actions and the
// toolkit's commands need no frame of their own, so that a slow frame
// (recording, a heavy scene) never makes typed keys wait in a queue.
bool needs_own_frame(const Event &e, bool to_field) {
    switch (e.type) {
    case Event::Button: return true;
    case Event::Special: return to_field || state().capture_requested;
    case Event::Char:
        if (!to_field) return state().capture_requested;
        if (e.code < 32 || e.code == 127 || e.code == ' ') return true;
        return e.mods.ctrl;  // Ctrl+A, C, V, X, Y, Z edit text
    default: return false;
    }
}

void set_key(int index, bool down) {
    ImGuiIO &io = ImGui::GetIO();
    if (index >= 0 && index < IM_ARRAYSIZE(io.KeysDown)) io.KeysDown[index] = down;
}

// A character key (or 256 + a special key) as Dear ImGui's key map names it.
// GLUT gives Ctrl+letter as 1..26; the map names letters in upper case.
void set_keys(int c, bool down) {
    if (c >= 1 && c <= 26) {
        set_key('a' + c - 1, down);
        set_key('A' + c - 1, down);
    } else if (c >= 'a' && c <= 'z') {
        set_key(c - 'a' + 'A', down);
    } else if (c >= 'A' && c <= 'Z') {
        set_key(c - 'A' + 'a', down);
    }
    set_key(c, down);
}

// Applies one event; true when it was a key that went to the field being
// typed in.
bool apply(const Event &e) {
    ImGuiIO &io = ImGui::GetIO();
    io.KeyShift = e.mods.shift;
    io.KeyCtrl = e.mods.ctrl;
    io.KeyAlt = e.mods.alt;
    switch (e.type) {
    case Event::Move: io.MousePos = ImVec2(static_cast<float>(e.x), static_cast<float>(e.y)); break;
    case Event::Button:
        io.MousePos = ImVec2(static_cast<float>(e.x), static_cast<float>(e.y));
        if (e.code >= 0 && e.code < IM_ARRAYSIZE(io.MouseDown)) io.MouseDown[e.code] = e.down;
        if (e.code == ImGuiMouseButton_Left && e.down) note_press(e);
        break;
    case Event::Wheel:
        io.MousePos = ImVec2(static_cast<float>(e.x), static_cast<float>(e.y));
        io.MouseWheel += e.code > 0 ? 1.0f : -1.0f;
        break;
    case Event::Char:
    case Event::Special: {
        int key = e.type == Event::Char ? e.code : 256 + e.code;
        if (e.down && ui_typing()) {
            g_keys_in_field.push_back(key);
            set_keys(key, true);
            if (e.type == Event::Char && e.code >= 32 && e.code != 127)
                io.AddInputCharacter(static_cast<unsigned>(e.code));
            return true;
        } else if (e.down) {
            if (e.type == Event::Char)
                input_key(static_cast<unsigned char>(e.code),
                          modifier_bits(e.mods.shift, e.mods.ctrl, e.mods.alt));
            else
                input_special(e.code, e.mods.shift, e.mods.ctrl, e.mods.alt);
        } else {
            auto it = std::find(g_keys_in_field.begin(), g_keys_in_field.end(), key);
            if (it != g_keys_in_field.end()) {
                g_keys_in_field.erase(it);
                set_keys(key, false);
                return true;
            }
        }
        break;
    }
    }
    return false;
}

void push(Event e, bool redraw = true) {
    e.seconds = now_seconds();
    // Moves between two state changes only matter by their last position.
    if (e.type == Event::Move && !g_queue.empty() && g_queue.back().type == Event::Move) {
        g_queue.back() = e;
    } else {
        g_queue.push_back(e);
    }
    if (redraw) request_redraw();
}

bool pointer_event(const Event &e) {
    return e.type == Event::Move || e.type == Event::Button || e.type == Event::Wheel;
}

// Escape quits at once rather than after everything queued before it: a
// slow frame makes every queued click cost a frame, and whoever presses
// Escape has given up on the clicks and drags still waiting. Those are
// dropped; keys typed before Escape still run, in order. When a field has
// the keyboard, Escape is the field's (it cancels the typing) and waits its
// turn, as does a program's own action bound to Escape.
bool quit_at_once(unsigned char c, Mods m) {
    if (c != 27 || ui_typing()) return false;
    const CommandInfo *command = command_for_key(state().keys, c);
    if (!command || command->command != Command::Quit) return false;
    g_queue.erase(std::remove_if(g_queue.begin(), g_queue.end(), pointer_event), g_queue.end());
    while (!g_queue.empty() && !state().capture_requested) {
        Event e = g_queue.front();
        g_queue.pop_front();
        apply(e);
    }
    // A picture asked for before Escape is taken first: Escape then waits
    // for its frame.
    if (state().capture_requested) {
        push(Event{Event::Char, c, true, 0, 0, m});
        return true;
    }
    events_clear();
    leave_loop();
    return true;
}

}  // namespace

void events_move(int x, int y, bool redraw) {
    push(Event{Event::Move, 0, false, x, y, {}}, redraw);
}
void events_button(int button, bool down, int x, int y, Mods m) {
    if (button >= 0 && button < 3) g_down[button] = down;
    push(Event{Event::Button, button, down, x, y, m});
}

void events_release_held(int x, int y) {
    for (int b = 0; b < 3; ++b)
        if (g_down[b]) events_button(b, false, x, y, Mods{});
}
void events_wheel(int direction, int x, int y, Mods m) {
    push(Event{Event::Wheel, direction, false, x, y, m});
}
void events_char(unsigned char c, bool down, Mods m) {
    if (down && quit_at_once(c, m)) return;
    push(Event{Event::Char, c, down, 0, 0, m});
}
void events_special(int key, bool down, Mods m) { push(Event{Event::Special, key, down, 0, 0, m}); }

bool events_double_clicked() { return g_double_clicked; }

bool events_apply() {
    g_double_clicked = false;
    bool keyed = false;
    while (!g_queue.empty()) {
        const Event &next = g_queue.front();
        // A click or a wheel turn after a key waits for a frame that shows
        // what the key did (a panel it opened, controls it hid): Dear ImGui
        // finds what is under the pointer in the last frame drawn.
        if (keyed && (next.type == Event::Button || next.type == Event::Wheel)) break;
        Event e = next;
        g_queue.pop_front();
        bool to_field = apply(e);
        if (needs_own_frame(e, to_field)) break;
        if (e.type == Event::Char || e.type == Event::Special) keyed = true;
    }
    return !g_queue.empty();
}

void events_clear() {
    g_queue.clear();
    g_double_clicked = false;
    g_last_press = -1e9;
    g_keys_in_field.clear();
    for (bool &d : g_down) d = false;
}

}  // namespace q4v
