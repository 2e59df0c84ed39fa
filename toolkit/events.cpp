// The one route of input: every event from GLUT (keys, buttons, motion,
// the wheel) waits in this queue and is applied, in the order it came, by
// the frame that follows. Why a queue: the Dear ImGui we build on (1.86)
// polls its input once a frame, reading the mouse position and buttons as
// they stand when the frame starts, so a click whose press, release and the
// move away all arrive between two frames would be lost, and a key typed
// right after a click could reach a key action before the text field that
// the click opened. Each event is handed over in order at the start of a
// frame, each state change that Dear ImGui must see on a frame of its own
// ending that frame's share. Key actions, the toolkit's keys and the camera
// gestures (input.cpp) run as their event comes out of the queue, so they
// see the controls and the camera as the earlier input left them, and a
// press goes to the controls or to the camera by the panels of the last
// frame drawn, as Dear ImGui itself sees them. A paste's answer comes back
// through here too (events_paste_step): a state line goes to keep.h, a
// field's text to the field, in its turn among the events.
//
// It owns the queue and what it remembers between events; it calls
// input.h, views.h, held_keys.h, the controls, keep.h, paste.h, pointer.h
// and the loop's requests.
#include "events.h"

#include <algorithm>
#include <chrono>
#include <deque>
#include <vector>

#include "actions.h"
#include "flight.h"
#include "held_keys.h"
#include "input.h"
#include "keep.h"
#include "loop_requests.h"
#include "messages.h"
#include "paste.h"
#include "pointer.h"
#include "resets.h"
#include "state.h"
#include "ui/ui.h"
#include "views.h"

namespace q4v {
namespace {

// One event from GLUT, as it waits in the queue for its frame.
struct Event {
    enum Type { Move, Button, Wheel, Char, Special } type;
    int code = 0;  // button (Dear ImGui's numbering), character or special key
    bool down = false;
    int x = 0, y = 0;
    Mods mods;
    double seconds = 0;  // when it came in
    bool lost = false;   // a release made up for one that never came
};

// The queue and what it remembers between events.
struct EventsState {
    std::deque<Event> queue;
    // The buttons as the queue last heard of them, Dear ImGui's numbering.
    bool down[3] = {false, false, false};
    // Keys whose press went to the field being typed in.
    std::vector<int> keys_in_field;
    // The last left press, to tell a double click by when presses came in.
    double last_press = -1e9;
    int last_press_x = 0, last_press_y = 0;
    bool double_clicked = false;  // by the left button, in this frame
    bool pointer_on_ui = false;   // the last move with no button was over a control
    // Presses waiting in the queue, and the buttons whose press was dropped
    // (their release goes with it).
    int presses_waiting = 0;
    int keys_waiting = 0;  // key presses waiting in the queue
    bool drop_release[3] = {false, false, false};
    double last_drop = -1e9;  // when a press was last dropped
};

EventsState g_events;
const bool g_events_reset = on_reset([] { g_events = EventsState{}; });

EventsState &ev() { return g_events; }

constexpr unsigned char kCtrlV = 'v' - 'a' + 1;  // as GLUT gives Ctrl+V

double now_seconds() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

// Double clicks are told by when the presses came in, not by the frames
// that apply them: a slow frame must not split a quick double click.
void note_press(const Event &e) {
    EventsState &q = ev();
    double dx = e.x - q.last_press_x, dy = e.y - q.last_press_y;
    q.double_clicked = ui_double_click(dx, dy, e.seconds - q.last_press);
    // A third click starts a new pair, as it does in Dear ImGui.
    q.last_press = q.double_clicked ? -1e9 : e.seconds;
    q.last_press_x = e.x;
    q.last_press_y = e.y;
}

// Keys whose press went to the field being typed in (events.keys_in_field)
// have only their release follow them there. Every other key is the
// program's or the toolkit's, and Dear ImGui never sees it (Tab, say, would
// move its focus).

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

// Any press, turn of the wheel, drag or key ends a camera flight where it
// is; releases (of the key that started it, say) and hovering do not.
bool ends_flight(const Event &e) {
    switch (e.type) {
    case Event::Move: return ui_buttons_down();
    case Event::Wheel: return true;
    default: return e.down;
    }
}

// Applies one event; true when it was a key that went to the field being
// typed in.
bool apply(const Event &e) {
    if (ends_flight(e)) end_flight();
    ui_input_modifiers(e.mods.shift, e.mods.ctrl, e.mods.alt);
    switch (e.type) {
    case Event::Move:
        ui_input_pointer(e.x, e.y);
        // The pointer left the controls: the arrow keys go back to the
        // camera, unless a button still holds the bar being dragged.
        if (!ui_buttons_down() && !ui_contains(e.x, e.y)) ui_clear_focus();
        input_motion(e.x, e.y);
        break;
    case Event::Button:
        ui_input_pointer(e.x, e.y);
        if (e.code == 0 && e.down) note_press(e);  // the left button
        ui_input_button(e.code, e.down, ev().double_clicked);
        // A press the program's pointer function took is not the first
        // half of a double click for the next one either.
        if (input_button(e.code, e.down, e.x, e.y, e.mods, e.lost, ev().double_clicked) &&
            e.code == 0)
            ev().last_press = -1e9;
        break;
    case Event::Wheel:
        ui_input_pointer(e.x, e.y);
        ui_input_wheel(e.code);
        input_wheel(e.code, e.x, e.y);
        break;
    case Event::Char:
    case Event::Special: {
        int key = e.type == Event::Char ? e.code : 256 + e.code;
        if (!e.down || !ui_typing()) held_key_event(e.type == Event::Char, e.code, e.down);
        if (e.down && ui_typing()) {
            // A key held in the field repeats as presses with one release.
            std::vector<int> &in_field = ev().keys_in_field;
            if (std::find(in_field.begin(), in_field.end(), key) == in_field.end())
                in_field.push_back(key);
            ui_input_key(key, true);
            if (e.type == Event::Char && e.code >= 32 && e.code != 127)
                ui_input_character(static_cast<unsigned>(e.code));
            return true;
        } else if (e.down) {
            if (e.type == Event::Char) {
                if (!views_key(e.code, e.mods.ctrl, e.mods.alt))
                    input_key(static_cast<unsigned char>(e.code),
                              modifier_bits(e.mods.shift, e.mods.ctrl, e.mods.alt));
            } else {
                input_special(e.code, e.mods.shift, e.mods.ctrl, e.mods.alt);
            }
        } else {
            std::vector<int> &in_field = ev().keys_in_field;
            auto it = std::find(in_field.begin(), in_field.end(), key);
            if (it != in_field.end()) {
                in_field.erase(it);
                ui_input_key(key, false);
                return true;
            }
        }
        break;
    }
    }
    return false;
}

bool any_button_down() {
    const EventsState &q = ev();
    return q.down[0] || q.down[1] || q.down[2];
}

// Each press and each release takes a frame of its own, so clicks that come
// faster than frames are drawn wait in the queue. A hand never makes them
// wait long; a program sending input (XTest, a stuck button) may send far
// more, and every key typed after it would wait behind all of it. While
// the oldest press waiting has waited longer than kMaxPressWait, new
// presses are dropped with their releases; a key typed while clicks are
// being dropped goes before the clicks still waiting, which are dropped
// too.
constexpr double kMaxPressWait = 10.0;
// A drag's moves are kept one by one while few events wait; behind a long
// queue they are merged, as the gestures end where the last one ends.
constexpr size_t kMergeDragMovesPast = 16;
// How long after the last dropped press input still counts as a storm:
// longer than what may still wait then.
constexpr double kStormSeconds = kMaxPressWait + 1.0;
// Keys typed into a field take a frame each as well: beyond this many
// waiting (seconds of the fastest typing into slow frames) the oldest are
// dropped, but for Escape, which always has its turn.
constexpr int kMaxKeysWaiting = 32;

bool is_press(const Event &e) { return e.type == Event::Button && e.down; }
bool is_key_press(const Event &e) {
    return (e.type == Event::Char || e.type == Event::Special) && e.down;
}

// The presses the queue holds, counted again after it was cut.
void recount() {
    EventsState &q = ev();
    q.presses_waiting = static_cast<int>(std::count_if(q.queue.begin(), q.queue.end(), is_press));
    q.keys_waiting = static_cast<int>(std::count_if(q.queue.begin(), q.queue.end(), is_key_press));
}

// Drops every pointer event still waiting, each dropped press taking its
// release with it, whether that waits too or is still to come. Releases of
// presses already applied stay, in order.
void drop_waiting_pointer() {
    EventsState &q = ev();
    bool press_dropped[3] = {false, false, false};
    std::deque<Event> kept;
    for (const Event &e : q.queue) {
        bool button = e.type == Event::Button && e.code >= 0 && e.code < 3;
        bool keep = e.type == Event::Char || e.type == Event::Special;
        if (button && e.down) {
            press_dropped[e.code] = true;
        } else if (button) {
            // A release stays unless its press was dropped: then the pair is gone.
            keep = !press_dropped[e.code];
            press_dropped[e.code] = false;
        }
        if (keep) kept.push_back(e);
    }
    for (int b = 0; b < 3; ++b)
        if (press_dropped[b]) q.drop_release[b] = true;
    q.queue.swap(kept);
    recount();
}

// Whether `e` is dropped as input beyond what a hand makes.
bool beyond_a_hand(const Event &e) {
    EventsState &q = ev();
    // The oldest key waiting makes room for the newest, the one typed last
    // (after a storm, the key the user typed); Escape is never dropped.
    // Keys held behind a field's paste wait for its answer, not for frames.
    if (is_key_press(e) && q.keys_waiting >= kMaxKeysWaiting && !paste_holds_input()) {
        auto oldest = std::find_if(q.queue.begin(), q.queue.end(), [](const Event &w) {
            return is_key_press(w) && !(w.type == Event::Char && w.code == 27);
        });
        if (oldest != q.queue.end()) {
            q.queue.erase(oldest);  // its release finds no press to end, and does nothing
            --q.keys_waiting;
            warn(Msg::KeysDropped, kMaxKeysWaiting);
        }
    }
    if (e.type != Event::Button || e.code < 0 || e.code >= 3) return false;
    if (!e.down) {
        bool dropped = q.drop_release[e.code];
        q.drop_release[e.code] = false;
        return dropped;
    }
    if (q.presses_waiting == 0) return false;
    auto oldest = std::find_if(q.queue.begin(), q.queue.end(), is_press);
    if (oldest == q.queue.end() || e.seconds - oldest->seconds <= kMaxPressWait) return false;
    q.drop_release[e.code] = true;
    q.last_drop = e.seconds;
    warn(Msg::ClicksDropped, static_cast<int>(kMaxPressWait));
    return true;
}

// Every event asks for one frame, but for a move over the scene with no
// button down, which changes nothing on the screen.
void push(Event e, bool redraw = true) {
    e.seconds = now_seconds();
    EventsState &q = ev();
    std::deque<Event> &queue = q.queue;
    if (beyond_a_hand(e)) return;
    // Escape gives up a paste into the field it then leaves.
    if (e.type == Event::Char && e.code == 27 && e.down && paste_holds_input())
        paste_cancel_field();
    if ((e.type == Event::Char || e.type == Event::Special) && e.down &&
        e.seconds - q.last_drop <= kStormSeconds)
        drop_waiting_pointer();
    // With no button down, moves between two state changes only matter by
    // their last position; a drag keeps each of its moves, as the camera
    // gestures follow them step by step, unless many events wait.
    if (e.type == Event::Move && !queue.empty() && queue.back().type == Event::Move &&
        (!any_button_down() || queue.size() > kMergeDragMovesPast)) {
        queue.back() = e;
    } else {
        queue.push_back(e);
        if (is_press(e)) ++q.presses_waiting;
        if (is_key_press(e)) ++q.keys_waiting;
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
    // With Ctrl held, X gives Ctrl+3 as ESC: that stores a view.
    if (c != 27 || m.ctrl || ui_typing()) return false;
    const CommandInfo *command = command_for_key(state().keys, c);
    if (!command || command->command != Command::Quit) return false;
    std::deque<Event> &queue = ev().queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(), pointer_event), queue.end());
    while (!queue.empty() && !state().capture_requested) {
        Event e = queue.front();
        queue.pop_front();
        apply(e);
    }
    recount();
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

// A field's paste answered: its Ctrl+V (`key`) typed again, before every
// event that waited for it.
void repeat_paste(unsigned char key) {
    // A release first: the key may still be down as the field sees it.
    Mods ctrl{false, true, false};
    std::deque<Event> &queue = ev().queue;
    double now = now_seconds();
    for (bool down : {false, true, false}) {
        Event e{Event::Char, key, down, 0, 0, ctrl};
        e.seconds = now;
        queue.push_front(e);
    }
    recount();
    request_redraw();
}

// A field's paste unanswered: dropped with the pastes that waited behind it.
void drop_pastes(unsigned char key) {
    std::deque<Event> &queue = ev().queue;
    queue.erase(std::remove_if(queue.begin(), queue.end(),
                               [key](const Event &e) {
                                   // Releases stay: one may end a press applied before.
                                   return e.type == Event::Char && e.code == key && e.down;
                               }),
                queue.end());
    recount();
    request_redraw();
}

}  // namespace

void events_move(int x, int y) { push(Event{Event::Move, 0, false, x, y, {}}); }

void events_button(int button, bool down, int x, int y, Mods m) {
    if (button >= 0 && button < 3) ev().down[button] = down;
    push(Event{Event::Button, button, down, x, y, m});
}

void events_hover(int x, int y) {
    EventsState &q = ev();
    // GLUT reports this motion only with no button down: a button the queue
    // still holds (its release was lost, say while the window was unmapped)
    // is released here.
    for (int b = 0; b < 3; ++b) {
        if (!q.down[b]) continue;
        q.down[b] = false;
        Event release{Event::Button, b, false, x, y, {}};
        release.lost = true;
        push(release);
    }
    // Hovering the controls changes how they look; moving over the scene
    // changes nothing, and needs no frame.
    // The program's pointer function hears moves over the scene too.
    bool on_ui = ui_contains(x, y);
    push(Event{Event::Move, 0, false, x, y, {}}, on_ui || q.pointer_on_ui || pointer_wants_moves());
    q.pointer_on_ui = on_ui;
}

void events_wheel(int direction, int x, int y, Mods m) {
    push(Event{Event::Wheel, direction, false, x, y, m});
}
void events_char(unsigned char c, bool down, Mods m) {
    if (down && quit_at_once(c, m)) return;
    push(Event{Event::Char, c, down, 0, 0, m});
}
void events_special(int key, bool down, Mods m) { push(Event{Event::Special, key, down, 0, 0, m}); }

bool events_apply() {
    std::deque<Event> &queue = ev().queue;
    ev().double_clicked = false;
    ui_input_begin();
    bool keyed = false;
    while (!queue.empty()) {
        // What comes after a paste into a field waits for its text, but
        // for releases, which change nothing the paste could change.
        if (queue.front().down && paste_holds_input()) break;
        const Event &next = queue.front();
        // A click or a wheel turn after a key waits for a frame that shows
        // what the key did (a panel it opened, controls it hid): Dear ImGui
        // finds what is under the pointer in the last frame drawn.
        if (keyed && (next.type == Event::Button || next.type == Event::Wheel)) break;
        Event e = next;
        queue.pop_front();
        if (is_press(e) && ev().presses_waiting > 0) --ev().presses_waiting;
        if (is_key_press(e) && ev().keys_waiting > 0) --ev().keys_waiting;
        bool to_field = apply(e);
        if (needs_own_frame(e, to_field)) break;
        if (e.type == Event::Char || e.type == Event::Special) keyed = true;
    }
    return !queue.empty();
}

void events_clear() { ev() = EventsState{}; }

bool events_waiting() { return !ev().queue.empty(); }

bool events_paste_step() {
    PasteAnswer a = paste_step();
    if (a.came) {
        if (a.for_state) paste_state_text(a.state_text);
        // The field still being typed in gets the text as though Ctrl+V
        // had been typed again, now that it is there: Dear ImGui pastes it
        // in its own way (over the selection, each character filtered as
        // the field's typing is).
        if (a.for_field) {
            if (a.field_text && !a.field_text->empty() && ui_typing()) {
                paste_keep_for_field(std::move(*a.field_text));
                repeat_paste(kCtrlV);
            } else {
                // Pastes typed while this one waited met the same owner:
                // they are merged into its failure.
                drop_pastes(kCtrlV);
            }
        }
        request_redraw();
    }
    return a.asking;
}

}  // namespace q4v
