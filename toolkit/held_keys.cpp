// Keys held down (see held_keys.h). Keys are told by the key they are on,
// not by the character they give: 'w' pressed and 'W' released (Shift let
// go in between, or pressed) are one key, as are '1' and '!'. It owns the
// keys down now; it calls special_keys.h and X for the focus.
#include "held_keys.h"

#include <set>

#include "loop_requests.h"
#include "messages.h"
#include "platform/platform.h"
#include "resets.h"
#include "special_keys.h"
#include "state.h"

namespace q4v {
namespace {

// The keys down now, and when the focus was last checked; the keys asked
// about are shared (state().held_asked: the help and the bindings read them).
struct HeldKeysState {
    std::set<int> down;       // by key number
    long focus_checked = -1;  // the frame whose focus was last checked
};
HeldKeysState g_held;
const bool g_held_reset = on_reset([] { g_held = HeldKeysState{}; });

HeldKeysState &held() { return g_held; }
std::set<int> &asked_ids() { return state().held_asked.ids; }

// Numbers of held keys: X's key code for a character that a key gives,
// else the character; special keys beyond both.
constexpr int kByCode = 0x1000, kSpecial = HeldKeysAsked::kSpecial;

// GLUT gives Ctrl+letter as 1..26, and letters in the case Shift made.
int plain_character(int c) {
    if (c >= 1 && c <= 26 && c != 8 && c != '\t' && c != '\r') return 'a' + c - 1;
    if (c >= 'A' && c <= 'Z') return c - 'A' + 'a';
    return c;
}

int character_number(int c) {
    c = plain_character(c);
    if (int code = platform_key_code(c)) return kByCode + code;
    return c;
}

bool printable(int key) { return key >= ' ' && key <= '~'; }

// The key q4v_IsKeyDown names as the id that `asked` keeps (a plain
// character, or kSpecial + a special key), or -1 for no key.
int asked_id(int key) {
    if (printable(key)) return HeldKeysAsked::asked_character(key);
    int special = key & ~Q4V_SPECIAL(0);
    if ((key & Q4V_SPECIAL(0)) && (key & ~0x1FF) == 0 && is_special_key(special))
        return kSpecial + special;
    if (key >= Q4V_KEY_F1 && key <= Q4V_KEY_F12) return kSpecial + key;
    return -1;
}

// A key held while the window lost the keyboard focus is released where
// the focus went, so the window hears no release: whether the window has
// the focus is asked of the X server, at most once a frame and only while a
// key is held.
void check_focus() {
    HeldKeysState &h = held();
    const State &s = state();
    if (h.down.empty() || h.focus_checked == s.frames) return;
    h.focus_checked = s.frames;
    if (!platform_window_focused()) h.down.clear();
}

}  // namespace

void held_keys_start() { platform_detectable_auto_repeat(); }

void held_key_event(bool character, int code, bool down) {
    int number = character ? character_number(code) : kSpecial + code;
    // GLUT gives the Delete key as the character 127.
    if (character && code == 127) number = kSpecial + Q4V_KEY_DELETE;
    if (down)
        held().down.insert(number);
    else
        held().down.erase(number);
}

bool held_key_taken(unsigned char character) {
    const auto &asked = asked_ids();
    return !asked.empty() && asked.count(HeldKeysAsked::asked_character(character)) > 0;
}

bool held_special_taken(int key) {
    const auto &asked = asked_ids();
    return !asked.empty() && asked.count(kSpecial + key) > 0;
}

}  // namespace q4v

extern "C" Q4V_API int q4v_IsKeyDown(int key) {
    using namespace q4v;
    if (!check_ready(__func__)) return 0;
    int id = asked_id(key);
    if (id < 0) return warn(Msg::UnknownKey, __func__, key), 0;
    HeldKeysState &h = held();
    if (asked_ids().insert(id).second) request_redraw();  // the help lists it
    check_focus();
    int number = id >= kSpecial ? id : character_number(id);
    return h.down.count(number) > 0 ? 1 : 0;
}
