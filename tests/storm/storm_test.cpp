// Input storms: each real program gets thousands of real X events from a
// seeded generator (pointer motion, presses and drags that start on the
// controls or in the scene and end anywhere, the wheel, every printable key,
// the function, editing and modifier keys, and window sizes from 1 x 1 to
// far beyond the screen). Afterwards it must still run and answer keys,
// every control's variable must have stayed within its range all along, no
// GL error or other complaint may have been printed, and Escape must end it
// with status 0.
//
// The seed is printed; Q4V_STORM_SEED=<seed> replays a storm and
// Q4V_STORM_EVENTS=<n> changes its length.
#include <gtest/gtest.h>
// After GoogleTest, whose headers Xlib's macros break.
#include <X11/XKBlib.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cctype>
#include <cstring>
#include <map>
#include <random>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "xharness.h"

#ifndef STORM_WATCH_LIBRARY
#error "STORM_WATCH_LIBRARY must name the control watcher"
#endif

namespace {

constexpr int kWidth = 768, kHeight = 512;
constexpr long kDefaultEvents = 6000;
// Far beyond the 1280 x 1024 screen of the test server.
constexpr int kHugeWidth = 4096, kHugeHeight = 3072;

using xh::lines;
using xh::now_s;

long count_of(const std::string &text, const std::string &part) {
    long n = 0;
    for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
    return n;
}

std::string last_line_with(const std::string &text, const std::string &part) {
    std::string found;
    for (const std::string &l : lines(text))
        if (l.find(part) != std::string::npos) found = l;
    return found;
}

std::uint64_t storm_seed() {
    if (const char *s = std::getenv("Q4V_STORM_SEED")) return std::strtoull(s, nullptr, 10);
    std::random_device rd;
    return (static_cast<std::uint64_t>(rd()) << 32) ^ rd();
}

long storm_events() {
    if (const char *s = std::getenv("Q4V_STORM_EVENTS")) return std::max(1L, std::atol(s));
    return kDefaultEvents;
}

// ---------------------------------------------------------------- the generator

// The keys of the storm: every printable character, the function keys, the
// editing and keypad keys and the modifiers. Escape is left out: it ends
// the program.
std::vector<KeySym> key_pool() {
    std::vector<KeySym> keys;
    for (KeySym c = 0x20; c <= 0x7e; ++c) keys.push_back(c);  // their keysyms are their codes
    for (KeySym f = XK_F1; f <= XK_F12; ++f) keys.push_back(f);
    for (KeySym k : {XK_Tab, XK_Return, XK_BackSpace, XK_Delete, XK_Insert, XK_Home, XK_End,
                     XK_Prior, XK_Next, XK_Left, XK_Right, XK_Up, XK_Down, XK_KP_Enter, XK_KP_Add,
                     XK_KP_Subtract, XK_KP_1, XK_KP_5, XK_Menu})
        keys.push_back(k);
    for (KeySym k : {XK_Shift_L, XK_Shift_R, XK_Control_L, XK_Control_R, XK_Alt_L, XK_Alt_R,
                     XK_Super_L, XK_Caps_Lock, XK_Num_Lock})
        keys.push_back(k);
    return keys;
}

bool is_modifier(KeySym k) {
    return k == XK_Shift_L || k == XK_Shift_R || k == XK_Control_L || k == XK_Control_R ||
           k == XK_Alt_L || k == XK_Alt_R || k == XK_Super_L;
}

// Where the controls are, found in a picture of the window at its first
// size: the handles of the scrollbars and the marks of the switches, in
// Dear ImGui's colours. Each is kept relative to the edges the toolkit
// lays it out from, so that it can be found again at any size.
enum class Spot { Switch, Vertical, Horizontal };
struct Anchor {
    Spot spot;
    int x, y;  // in the first picture
};

std::vector<Anchor> find_anchors(const xh::Image &img) {
    const xh::Rgb grab = xh::imgui::kGrab, mark = xh::imgui::kCheckMark;
    auto near = [](xh::Rgb a, xh::Rgb b) {
        return std::abs(a.r - b.r) <= 6 && std::abs(a.g - b.g) <= 6 && std::abs(a.b - b.b) <= 6;
    };
    struct Blob {
        int x0, y0, x1, y1;
        bool is_mark;
    };
    std::vector<Blob> blobs;
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            xh::Rgb c = img.at(x, y);
            bool m = near(c, mark), g = !m && near(c, grab);
            if (!m && !g) continue;
            auto hit = std::find_if(blobs.begin(), blobs.end(), [&](const Blob &b) {
                return b.is_mark == m && x >= b.x0 - 4 && x <= b.x1 + 4 && y >= b.y0 - 4 &&
                       y <= b.y1 + 4;
            });
            if (hit == blobs.end()) {
                blobs.push_back({x, y, x, y, m});
            } else {
                hit->x0 = std::min(hit->x0, x), hit->x1 = std::max(hit->x1, x);
                hit->y0 = std::min(hit->y0, y), hit->y1 = std::max(hit->y1, y);
            }
        }
    std::vector<Anchor> out;
    for (const Blob &b : blobs) {
        int cx = (b.x0 + b.x1) / 2, cy = (b.y0 + b.y1) / 2;
        if (b.is_mark && cx < img.w / 3 && cy < img.h / 2)
            out.push_back({Spot::Switch, cx, cy});
        else if (!b.is_mark && cx > img.w * 2 / 3)
            out.push_back({Spot::Vertical, cx, cy});
        else if (!b.is_mark && cy > img.h / 2)
            out.push_back({Spot::Horizontal, cx, cy});
        else if (!b.is_mark && cx < img.w / 2)  // a colour's slider, beside the switches
            out.push_back({Spot::Switch, cx, cy});
    }
    return out;
}

struct Counts {
    long motion = 0, buttons = 0, wheel = 0, keys = 0, resizes = 0;
    long total() const { return motion + buttons + wheel + keys + resizes; }
};

struct Storm {
    xh::App &app;
    Display *d;
    Window win;
    std::mt19937_64 rng;
    Counts sent;
    int w = kWidth, h = kHeight;  // the window's size as last set
    int ox = 0, oy = 0;           // its origin on the screen
    int sw = 0, sh = 0;           // the screen
    std::vector<KeySym> pool, deck;
    std::set<KeySym> pressed_once;  // every key the storm has typed
    std::map<KeyCode, int> held;    // modifiers from the deck: actions left before release
    std::set<KeyCode> keys_down;
    std::set<int> buttons_down;
    std::set<std::string> sizes;  // which kinds of size were set
    bool recording_seen = false;

    ~Storm() {
        if (trace) std::fclose(trace);
    }
    Storm(const Storm &) = delete;
    Storm &operator=(const Storm &) = delete;

    Storm(xh::App &a, Display *dpy, std::uint64_t seed)
        : app(a), d(dpy), win(a.window()), rng(seed), pool(key_pool()) {
        if (const char *t = std::getenv("Q4V_STORM_TRACE")) trace = std::fopen(t, "w");
        sw = DisplayWidth(d, DefaultScreen(d));
        sh = DisplayHeight(d, DefaultScreen(d));
        where();
    }

    // From lo to hi; at sizes too small for the range, lo.
    int uniform(int lo, int hi) {
        return hi <= lo ? lo : std::uniform_int_distribution<int>(lo, hi)(rng);
    }
    bool chance(double p) { return std::uniform_real_distribution<double>(0, 1)(rng) < p; }

    void where() {
        Window child;
        XTranslateCoordinates(d, win, DefaultRootWindow(d), 0, 0, &ox, &oy, &child);
        XWindowAttributes a;
        if (XGetWindowAttributes(d, win, &a)) w = a.width, h = a.height;
    }

    void sync() { XSync(d, False); }
    void rest(int ms) {
        sync();
        xh::pause_ms(ms);
    }

    // Q4V_STORM_TRACE=<file> writes every event there, for a replay that
    // needs explaining.
    FILE *trace = nullptr;
    void note(const char *what, long a, long b = 0) {
        if (trace) std::fprintf(trace, "%ld %s %ld %ld\n", sent.total(), what, a, b);
    }

    // ------------------------------------------------ single events
    void motion(int x, int y) {
        XTestFakeMotionEvent(d, DefaultScreen(d), ox + x, oy + y, CurrentTime);
        note("motion", x, y);
        ++sent.motion;
    }
    void button(int b, bool down) {
        if (down == (buttons_down.count(b) > 0)) return;
        note(down ? "press" : "release", b);
        XTestFakeButtonEvent(d, b, down, CurrentTime);
        if (b >= 4 && b <= 7)
            ++sent.wheel;
        else
            ++sent.buttons;
        if (down)
            buttons_down.insert(b);
        else
            buttons_down.erase(b);
    }
    // With Ctrl held, X types the keys of '[' and '3' as the Escape
    // character, which would end the program: Ctrl is let go first.
    bool escapes_with_ctrl(KeyCode kc) {
        for (int level : {0, 1}) {
            KeySym k = XkbKeycodeToKeysym(d, kc, 0, level);
            if (k == XK_bracketleft || k == XK_braceleft || k == XK_3) return true;
        }
        return false;
    }

    void key(KeyCode kc, bool down) {
        if (kc == 0 || down == (keys_down.count(kc) > 0)) return;
        if (down && escapes_with_ctrl(kc))
            for (KeySym ctrl : {XK_Control_L, XK_Control_R}) key(code(ctrl), false);
        XTestFakeKeyEvent(d, kc, down, CurrentTime);
        if (trace) {
            const char *name = XKeysymToString(XkbKeycodeToKeysym(d, kc, 0, 0));
            std::fprintf(trace, "%ld key %s %s\n", sent.total(), down ? "down" : "up",
                         name ? name : "?");
        }
        ++sent.keys;
        if (down)
            keys_down.insert(kc);
        else
            keys_down.erase(kc);
    }
    KeyCode code(KeySym k) { return XKeysymToKeycode(d, k); }
    void resize(int nw, int nh) {
        // Recording writes every frame as a picture; keep those small.
        if (recording_seen) nw = std::min(nw, 800), nh = std::min(nh, 600);
        XResizeWindow(d, win, nw, nh);
        note("resize", nw, nh);
        ++sent.resizes;
        sync();
        where();
    }

    // ------------------------------------------------ places
    std::vector<Anchor> anchors;  // the controls seen at the first size

    // Somewhere on a control: mostly on one of the anchors, else where the
    // toolkit lays controls out at this size (switches top left, vertical
    // scrollbars along the right edge, horizontal ones along the bottom,
    // panels at the top and in the middle).
    std::pair<int, int> on_controls() {
        int mw = std::max(1, w), mh = std::max(1, h);
        if (!anchors.empty() && chance(0.6)) {
            const Anchor &a = anchors[uniform(0, static_cast<int>(anchors.size()) - 1)];
            switch (a.spot) {
            case Spot::Switch: return {a.x + uniform(-4, 40), a.y + uniform(-3, 3)};
            case Spot::Vertical:
                // Along its track, which runs down most of the height.
                return {mw - (kWidth - a.x) + uniform(-3, 3), uniform(30, std::max(31, mh - 100))};
            case Spot::Horizontal: {
                int length = std::clamp(mw * 3 / 10, 40, 360);
                return {uniform(12, 16 + length), mh - (kHeight - a.y) + uniform(-2, 2)};
            }
            }
        }
        switch (uniform(0, 4)) {
        case 0: return {uniform(8, std::min(mw, 140)), uniform(8, std::min(mh, 130))};
        case 1: return {uniform(std::max(0, mw - 240), mw - 1), uniform(0, mh - 1)};
        case 2:
            return {uniform(0, std::min(mw - 1, 8 + mw * 3 / 10 + 60)),
                    uniform(std::max(0, mh - 140), mh - 1)};
        case 3: return {uniform(mw / 4, mw * 3 / 4), uniform(0, std::min(mh - 1, 240))};
        default: return {uniform(mw / 5, mw * 4 / 5), uniform(mh / 5, mh * 4 / 5)};
        }
    }
    std::pair<int, int> in_scene() {
        return {uniform(0, std::max(0, w - 1)), uniform(0, std::max(0, h - 1))};
    }
    // Anywhere at all: in the window, beside it, or at the screen's edges.
    std::pair<int, int> anywhere() {
        double p = std::uniform_real_distribution<double>(0, 1)(rng);
        if (p < 0.6) return in_scene();
        if (p < 0.85) return {uniform(-300, w + 300), uniform(-300, h + 300)};
        return {chance(0.5) ? -ox : sw - ox - 1, chance(0.5) ? -oy : sh - oy - 1};
    }

    // ------------------------------------------------ gestures
    void wander() {
        int n = uniform(1, 30);
        auto [x, y] = anywhere();
        for (int i = 0; i < n; ++i) {
            if (chance(0.2))
                std::tie(x, y) = anywhere();
            else
                x += uniform(-40, 40), y += uniform(-40, 40);
            motion(x, y);
            if (chance(0.1)) rest(uniform(0, 4));
        }
    }

    KeyCode chord_key() {
        double p = std::uniform_real_distribution<double>(0, 1)(rng);
        if (p < 0.15) return code(XK_Control_L);
        if (p < 0.25) return code(XK_Shift_L);
        if (p < 0.28) return code(XK_Alt_L);
        return 0;
    }

    int pick_button() {
        double p = std::uniform_real_distribution<double>(0, 1)(rng);
        return p < 0.6 ? 1 : p < 0.8 ? 3 : 2;
    }

    // Now and then a drag is made the way a person makes it, with time for
    // the frames to see the pointer arrive, the press and every step, so
    // that the controls are moved for sure even when the program lags.
    void careful_drag() {
        auto [x, y] = on_controls();
        motion(x, y);
        rest(60);
        KeyCode mod = chance(0.2) ? code(XK_Shift_L) : 0;
        key(mod, true);
        button(1, true);
        rest(60);
        auto [ex, ey] = chance(0.5) ? on_controls() : anywhere();
        int steps = uniform(4, 10);
        for (int i = 1; i <= steps; ++i) {
            motion(x + (ex - x) * i / steps, y + (ey - y) * i / steps);
            rest(15);
        }
        rest(40);
        button(1, false);
        key(mod, false);
    }

    void drag() {
        if (chance(0.12)) return careful_drag();
        auto [x, y] = chance(0.7) ? on_controls() : in_scene();
        KeyCode mod = chord_key();
        int b = pick_button();
        motion(x, y);
        if (chance(0.7)) rest(uniform(10, 40));  // let a frame see the hover
        key(mod, true);
        button(b, true);
        if (chance(0.7)) rest(uniform(10, 40));  // and the press
        auto [ex, ey] = anywhere();
        int steps = uniform(1, 25);
        for (int i = 1; i <= steps; ++i) {
            motion(x + (ex - x) * i / steps + uniform(-3, 3),
                   y + (ey - y) * i / steps + uniform(-3, 3));
            if (chance(0.3)) rest(uniform(0, 10));
        }
        if (chance(0.05)) random_resize();  // the window changes under the drag
        if (chance(0.05)) type_one();       // and a key comes in the middle of it
        button(b, false);
        key(mod, false);
    }

    void click() {
        auto [x, y] = chance(0.7) ? on_controls() : in_scene();
        int b = chance(0.8) ? 1 : 3;
        KeyCode mod = chord_key();
        motion(x, y);
        if (chance(0.5)) rest(uniform(10, 40));
        key(mod, true);
        int times = chance(0.3) ? 2 : 1;  // a double click now and then
        for (int i = 0; i < times; ++i) {
            button(b, true);
            if (chance(0.6)) rest(uniform(5, 40));
            button(b, false);
            if (chance(0.6)) rest(uniform(5, 40));
        }
        key(mod, false);
    }

    void scroll_wheel() {
        auto [x, y] = chance(0.5) ? on_controls() : anywhere();
        motion(x, y);
        int b = chance(0.9) ? (chance(0.5) ? 4 : 5) : (chance(0.5) ? 6 : 7);
        for (int i = uniform(1, 6); i > 0; --i) {
            button(b, true);
            button(b, false);
            if (chance(0.3)) rest(uniform(0, 8));
        }
    }

    KeySym next_key() {
        if (deck.empty()) {
            deck = pool;
            std::shuffle(deck.begin(), deck.end(), rng);
        }
        KeySym k = deck.back();
        deck.pop_back();
        return k;
    }

    // Types one key of the deck, with Shift when the key needs it, and now
    // and then with Ctrl or Alt held, or overlapping with the next key.
    // Keys that switch a state of the viewer on (help, hidden controls,
    // camera panel, frame rate, pause, recording, full screen) come back a
    // few gestures later to switch it off again, so that the storm spends
    // most of its time with the controls in reach.
    static bool toggles(KeySym k) {
        return k == XK_F1 || k == XK_question || k == XK_Tab || k == XK_F2 || k == XK_F3 ||
               k == XK_F5 || k == XK_space || k == XK_F7 || k == XK_F11;
    }
    std::vector<std::pair<int, KeySym>> again;  // actions left, key

    void type_one() { type(next_key(), true); }

    // The echoes still due when the storm ends, so that it leaves every
    // state of the viewer as it found it.
    void echo_toggles() {
        for (const auto &a : again) type(a.second, false);
        again.clear();
    }

    void type(KeySym k, bool first_time) {
        if (first_time && toggles(k)) again.push_back({uniform(1, 8), k});
        KeyCode kc = code(k);
        if (kc == 0) return;
        pressed_once.insert(k);
        if (is_modifier(k)) {
            // Held over the next few gestures, then let go.
            key(kc, true);
            held[kc] = uniform(1, 6);
            return;
        }
        bool shifted = XkbKeycodeToKeysym(d, kc, 0, 0) != k && XkbKeycodeToKeysym(d, kc, 0, 1) == k;
        // A toggle and its echo must do the same thing, and with Shift they
        // do nothing (Shift+Tab is another key to X, Shift+F1 is unbound):
        // they come without any modifier, a held one let go first.
        if (toggles(k)) {
            std::vector<KeyCode> mods;
            for (KeyCode down : keys_down)
                if (is_modifier(XkbKeycodeToKeysym(d, down, 0, 0))) mods.push_back(down);
            for (KeyCode m : mods) key(m, false);
            held.clear();
        }
        KeyCode mod = shifted ? code(XK_Shift_L) : toggles(k) ? 0 : chord_key();
        key(mod, true);
        key(kc, true);
        if (chance(0.3)) rest(uniform(0, 30));
        if (chance(0.1)) {
            KeySym other = next_key();
            if (!is_modifier(other) && !toggles(other) && code(other) && code(other) != kc) {
                pressed_once.insert(other);
                key(code(other), true);
                key(kc, false);
                key(code(other), false);
            }
        }
        key(kc, false);
        key(mod, false);
    }

    void random_resize() {
        double p = std::uniform_real_distribution<double>(0, 1)(rng);
        int nw, nh;
        const char *kind;
        if (p < 0.12)
            nw = nh = 1, kind = "1x1";
        else if (p < 0.3)
            nw = uniform(1, 16), nh = uniform(1, 16), kind = "tiny";
        else if (p < 0.4)
            nw = chance(0.5) ? 1 : uniform(1000, 3000), nh = nw == 1 ? uniform(500, 3000) : 1,
            kind = "sliver";
        else if (p < 0.8)
            nw = uniform(17, sw), nh = uniform(17, sh), kind = "on screen";
        else
            nw = uniform(sw + 1, kHugeWidth), nh = uniform(sh + 1, kHugeHeight),
            kind = "beyond the screen";
        resize(nw, nh);
        sizes.insert(kind);
        // An odd size lasts a few gestures, then the window gets a usable
        // one again, so that the controls stay in reach most of the time.
        if (std::strcmp(kind, "on screen") != 0) back_to_normal = uniform(1, 8);
    }
    int back_to_normal = 0;  // actions left at an odd size

    // Recording starts and stops on F7; a take left running would write a
    // picture per frame, so every so often it is stopped again.
    bool recording() {
        std::string err = app.err();
        return count_of(err, ": recording frames as ") > count_of(err, ": recorded ");
    }

    // The F7 that follows every F7 of the deck ends a take; should a text
    // field have taken it, a take still running a few seconds later is
    // stopped here, once: a program that lags shows a take as running for a
    // while after its stop has been sent, and a second stop would start a
    // new take.
    long take = 0, take_stopped = 0;
    double take_since = 0;

    void upkeep() {
        XSetInputFocus(d, win, RevertToPointerRoot, CurrentTime);
        where();
        std::string err = app.err();
        long started = count_of(err, ": recording frames as ");
        recording_seen = started > count_of(err, ": recorded ");
        if (!recording_seen) return;
        if (started != take) take = started, take_since = now_s();
        if (now_s() - take_since > 3 && take_stopped != take) {
            // A text field would take the F7: click away from it first.
            motion(std::min(3, w - 1), h / 2);
            rest(20);
            button(1, true);
            rest(30);
            button(1, false);
            rest(20);
            key(code(XK_F7), true);
            key(code(XK_F7), false);
            take_stopped = take;
        }
    }

    void run(long events, double budget_s) {
        double start = now_s();
        XSetInputFocus(d, win, RevertToPointerRoot, CurrentTime);
        // The extremes come once for sure; the rest is left to chance.
        long tiny_at = uniform(1, std::max(2L, events / 2)),
             huge_at = uniform(1, std::max(2L, events / 2));
        bool tiny_done = false, huge_done = false;
        long actions = 0;
        while (sent.total() < events) {
            if (!tiny_done && sent.total() >= tiny_at) {
                resize(1, 1);
                sizes.insert("1x1");
                tiny_done = true;
                back_to_normal = uniform(1, 8);
            }
            if (!huge_done && sent.total() >= huge_at) {
                resize(kHugeWidth, kHugeHeight);
                sizes.insert("beyond the screen");
                huge_done = true;
                back_to_normal = uniform(1, 8);
            }
            double p = std::uniform_real_distribution<double>(0, 1)(rng);
            if (p < 0.22)
                wander();
            else if (p < 0.44)
                drag();
            else if (p < 0.54)
                click();
            else if (p < 0.62)
                scroll_wheel();
            else if (p < 0.95)
                type_one();
            else if (p < 0.98)
                random_resize();
            else
                rest(uniform(20, 80));
            if (back_to_normal > 0 && --back_to_normal == 0)
                resize(uniform(320, sw), uniform(240, sh));
            for (auto it = again.begin(); it != again.end();) {
                if (--it->first > 0) {
                    ++it;
                    continue;
                }
                KeySym k = it->second;
                it = again.erase(it);
                type(k, false);
            }
            for (auto it = held.begin(); it != held.end();) {
                if (--it->second > 0) {
                    ++it;
                    continue;
                }
                key(it->first, false);
                it = held.erase(it);
            }
            if (++actions % 10 == 0) {
                upkeep();
                if (!app.running()) return;
            }
            if (now_s() - start < budget_s && chance(0.5))
                rest(uniform(1, 12));
            else if (actions % 8 == 0)
                sync();
        }
        // Whatever keys chance left out come last.
        for (KeySym k : pool)
            if (!pressed_once.count(k) && code(k)) type(k, false);
        for (auto &[left, k] : again) type(k, false);
        again.clear();
        sync();
    }

    // Lets go of everything and takes the locks off.
    void calm() {
        for (int b : std::vector<int>(buttons_down.begin(), buttons_down.end())) button(b, false);
        for (KeyCode kc : std::vector<KeyCode>(keys_down.begin(), keys_down.end())) key(kc, false);
        sync();
        XkbStateRec st;
        if (XkbGetState(d, XkbUseCoreKbd, &st) == Success) {
            if (st.locked_mods & LockMask)
                key(code(XK_Caps_Lock), true), key(code(XK_Caps_Lock), false);
            unsigned num = XkbKeysymToModifiers(d, XK_Num_Lock);
            if (num && (st.locked_mods & num))
                key(code(XK_Num_Lock), true), key(code(XK_Num_Lock), false);
        }
        sync();
    }
};

// ---------------------------------------------------------------- what the program printed

struct WatchLine {
    std::string kind, label;
    double value = 0, min = 0, max = 0, initial = 0, lowest = 0, highest = 0;
    bool is_int = false;
    long changes = 0;
};

bool parse_watch(const std::string &l, WatchLine &w) {
    char kind[8] = {}, label[64] = {};
    int is_int = 0, used = 0;
    if (std::sscanf(
            l.c_str(),
            "watch %7s \"%63[^\"]\" value=%lf min=%lf max=%lf int=%d initial=%lf lowest=%lf "
            "highest=%lf changes=%ld%n",
            kind, label, &w.value, &w.min, &w.max, &is_int, &w.initial, &w.lowest, &w.highest,
            &w.changes, &used) != 10 ||
        used != static_cast<int>(l.size()))
        return false;
    w.kind = kind;
    w.label = label;
    w.is_int = is_int == 1;
    return true;
}

// Whether `s` is of the form `pattern`, in which '#' stands for one digit,
// '~' for a number (digits, '-' and '.') and '*' for a word (no blanks);
// everything else stands for itself.
bool like(const char *s, const char *pattern) {
    if (!*pattern) return !*s;
    auto number = [](char c) {
        return std::isdigit(static_cast<unsigned char>(c)) || c == '-' || c == '.';
    };
    auto word = [](char c) { return c && c != ' '; };
    switch (*pattern) {
    case '#': return std::isdigit(static_cast<unsigned char>(*s)) && like(s + 1, pattern + 1);
    case '~':
    case '*':
        for (const char *e = s; (*pattern == '~' ? number(*e) : word(*e)); ++e)
            if (like(e + 1, pattern + 1)) return true;
        return false;
    default: return *s == *pattern && like(s + 1, pattern + 1);
    }
}

bool like(const std::string &s, const std::string &pattern) {
    return like(s.c_str(), pattern.c_str());
}

std::vector<std::string> files_in(const std::string &dir) {
    std::vector<std::string> out;
    if (DIR *dp = opendir(dir.c_str())) {
        while (dirent *e = readdir(dp))
            if (std::strcmp(e->d_name, ".") && std::strcmp(e->d_name, ".."))
                out.push_back(e->d_name);
        closedir(dp);
    }
    return out;
}

// ---------------------------------------------------------------- the test

struct Program {
    const char *name;
    int controls;                // switches, scrollbars, choices and colour components it makes
    bool camera_report;          // has the c key of showcase
    const char *farewell;        // its whole standard output, or null when it prints as it goes
    const char *path = nullptr;  // when it is not one of the programs
    std::vector<std::string> args = {};
};

void PrintTo(const Program &p, std::ostream *os) { *os << p.name; }

class InputStorm : public ::testing::TestWithParam<Program> {};

std::map<std::string, std::string> storm_env(const std::string &capture_dir) {
    // The watcher goes in front of whatever the environment preloads
    // already; a sanitized program must be told not to mind the order.
    std::string preload = STORM_WATCH_LIBRARY;
    if (const char *p = std::getenv("LD_PRELOAD"); p && *p)
        preload = std::string(p) + " " + preload;
    std::string asan = "verify_asan_link_order=0";
    if (const char *a = std::getenv("ASAN_OPTIONS"); a && *a) asan = std::string(a) + ":" + asan;
    // Takes are recorded as numbered pictures, which the checks count.
    return {{"Q4V_CAPTURE_DIR", capture_dir},
            {"LD_PRELOAD", preload},
            {"ASAN_OPTIONS", asan},
            {"Q4V_RECORD", "png"}};
}

TEST_P(InputStorm, TheProgramSurvivesAndEveryVariableStaysInRange) {
    const Program &prog = GetParam();
    const std::string name = prog.name;
    const std::uint64_t seed = storm_seed();
    const long wanted = storm_events();
    std::printf("storm %s: seed %llu (replay with Q4V_STORM_SEED=%llu)\n", prog.name,
                static_cast<unsigned long long>(seed), static_cast<unsigned long long>(seed));
    std::fflush(stdout);
    SCOPED_TRACE("Q4V_STORM_SEED=" + std::to_string(seed));

    char dir_template[] = "/tmp/q4v-storm-XXXXXX";
    ASSERT_NE(mkdtemp(dir_template), nullptr);
    const std::string capture_dir = dir_template;
    // The pictures go with the folder however the test ends.
    struct Cleanup {
        std::string dir;
        ~Cleanup() {
            for (const std::string &f : files_in(dir)) unlink((dir + "/" + f).c_str());
            rmdir(dir.c_str());
        }
    } cleanup{capture_dir};

    xh::App app(prog.path ? prog.path : xh::program_path(name), prog.args, storm_env(capture_dir));
    ASSERT_TRUE(app.wait_window()) << app.err();
    app.move(2, kHeight / 2);
    app.key("F4");
    for (double end = now_s() + 30;
         last_line_with(app.err(), ": camera target=").empty() && now_s() < end;)
        xh::pause_ms(20);
    const std::string first_camera = last_line_with(app.err(), ": camera target=");
    ASSERT_FALSE(first_camera.empty()) << "F4 printed nothing before the storm";
    const xh::Image before = app.grab_settled(1.0);
    before.save_png(xh::artifact_path("storm-" + name + "-before.png"));

    Display *d = XOpenDisplay(xh::display().c_str());
    ASSERT_NE(d, nullptr);
    Storm storm(app, d, seed);
    storm.anchors = find_anchors(before);
    std::printf("storm %s: %zu controls found on the screen to aim at\n", prog.name,
                storm.anchors.size());
    double t0 = now_s();
    storm.run(wanted, 30.0);
    double took = now_s() - t0;
    storm.echo_toggles();
    storm.calm();
    const Counts &n = storm.sent;
    std::printf(
        "storm %s: %ld events in %.1f s: %ld motion, %ld button, %ld wheel, %ld key, %ld resize\n",
        prog.name, n.total(), took, n.motion, n.buttons, n.wheel, n.keys, n.resizes);
    std::fflush(stdout);
    ASSERT_TRUE(app.running()) << "the program died in the storm; stderr:\n" << app.err();
    EXPECT_GE(n.total(), wanted);
    // The storm did what it says: every key of the pool, and the window
    // from 1 x 1 to beyond the screen.
    std::vector<KeySym> missed;
    for (KeySym k : key_pool())
        if (storm.code(k) && !storm.pressed_once.count(k)) missed.push_back(k);
    std::string missed_names;
    for (KeySym k : missed)
        missed_names += std::string(" ") + (XKeysymToString(k) ? XKeysymToString(k) : "?");
    EXPECT_TRUE(missed.empty() || wanted < kDefaultEvents) << "never typed:" << missed_names;
    EXPECT_TRUE(storm.sizes.count("1x1") && storm.sizes.count("beyond the screen"));

    // Let the program catch up: a click away from any text field, then F4,
    // whose line shows that every event before it has been handled. The
    // window may have lost the keyboard focus (unmapped at a full-screen
    // toggle, say, with nothing to give it back as a window manager would).
    storm.where();
    XSetInputFocus(d, app.window(), RevertToPointerRoot, CurrentTime);
    storm.motion(std::min(3, storm.w - 1), storm.h / 2);
    storm.rest(60);
    storm.button(1, true);
    storm.rest(60);
    storm.button(1, false);
    storm.rest(60);
    long before_sync = count_of(app.err(), ": camera target=");
    storm.key(storm.code(XK_F4), true);
    storm.key(storm.code(XK_F4), false);
    storm.sync();
    for (int i = 0; i < 2250 && count_of(app.err(), ": camera target=") == before_sync; ++i)
        xh::pause_ms(20);
    EXPECT_GT(count_of(app.err(), ": camera target="), before_sync)
        << "the program never caught up";

    // Back to a normal window with nothing held and no text field taking the
    // keys, then the program must answer.
    storm.resize(kWidth, kHeight);
    XMoveWindow(d, app.window(), 0, 0);
    storm.rest(300);
    app.click(3, kHeight / 2);
    xh::pause_ms(300);
    if (storm.recording()) {
        app.key("F7");
        for (double end = xh::now_s() + 30; (storm.recording()) && xh::now_s() < end;)
            xh::pause_ms(20);
    }
    XCloseDisplay(d);

    long cameras = count_of(app.err(), ": camera target=");
    app.key("F4");
    for (int i = 0; i < 500 && count_of(app.err(), ": camera target=") == cameras; ++i)
        xh::pause_ms(20);
    EXPECT_GT(count_of(app.err(), ": camera target="), cameras) << "F4 no longer answers";
    const std::string after = last_line_with(app.err(), ": camera target=");
    // The camera line must be sane whatever the storm did to the camera.
    double phi = 0, d_ = 0;
    ASSERT_EQ(std::sscanf(after.substr(after.find(" phi=")).c_str(), " phi=%lf d=%lf", &phi, &d_),
              2)
        << after;
    EXPECT_TRUE(std::isfinite(phi) && std::fabs(phi) < M_PI / 2) << after;
    EXPECT_TRUE(std::isfinite(d_) && d_ > 0) << after;
    // Home brings back the camera the program started with.
    app.key("Home");
    xh::pause_ms(700);  // Home flies back over a third of a second
    cameras = count_of(app.err(), ": camera target=");
    app.key("F4");
    for (int i = 0; i < 500 && count_of(app.err(), ": camera target=") == cameras; ++i)
        xh::pause_ms(20);
    EXPECT_EQ(last_line_with(app.err(), ": camera target="), first_camera);
    if (prog.camera_report) {
        long reports = count_of(app.err(), "coord. spheriques (d:");
        app.key("c");
        for (int i = 0; i < 500 && count_of(app.err(), "coord. spheriques (d:") == reports; ++i)
            xh::pause_ms(20);
        EXPECT_EQ(count_of(app.err(), "coord. spheriques (d:"), reports + 1)
            << "c no longer answers";
    }
    xh::Image last = app.grab_after(300);
    last.save_png(xh::artifact_path("storm-" + name + "-after.png"));
    EXPECT_EQ(last.w, kWidth);
    EXPECT_EQ(last.h, kHeight);

    app.key("Escape");
    EXPECT_EQ(app.wait_exit(20.0), 0) << "Escape did not end it cleanly";
    if (prog.farewell) {
        EXPECT_EQ(app.out(), prog.farewell);
    }

    // Everything on stderr is something the storm asked for; anything else
    // (a GL error, a GLUT or Mesa complaint, a sanitizer report) fails.
    const std::string &dir = capture_dir, &p = name;
    const std::vector<std::string> expected = {
        p + ": camera target=* theta=* phi=* d=* fovy=*",
        p + ": saved " + dir + "/" + p + "-####.png",
        p + ": recording frames as " + dir + "/" + p + "-rec##-NNNNNN.png",
        p + ": recorded ~ frames",
        "position (x:~,y:~,z:~)",
        "cible    (x:~,y:~,z:~)",
        "coord. spheriques (d:~,theta:~,phi:~)",
        "watch frames=~",
        // Clicks come faster here than a hand makes them.
        p + ": clicks came faster than a hand makes them; new ones are dropped while older ones "
            "wait 10 s",
        p + ": keys came faster than a hand types them; beyond 32 waiting the oldest are dropped",
    };
    std::vector<WatchLine> watched;
    long saved = 0, recorded = 0, frames = 0;
    for (const std::string &l : lines(app.err())) {
        WatchLine w;
        if (parse_watch(l, w)) {
            watched.push_back(w);
            continue;
        }
        // Shift+F4's state line (labels may be quoted, with blanks), and
        // what Ctrl+V says of the clipboard.
        bool known = std::any_of(expected.begin(), expected.end(),
                                 [&](const std::string &form) { return like(l, form); }) ||
                     l.rfind(p + ": state camera target=", 0) == 0 ||
                     l.rfind(p + ": Ctrl+V: ", 0) == 0;
        EXPECT_TRUE(known) << "unexpected on stderr: " << l;
        if (l.find(": saved ") != std::string::npos) ++saved;
        if (l.find(": recorded ") != std::string::npos)
            recorded += std::atol(l.c_str() + l.find(": recorded ") + 11);
        if (l.rfind("watch frames=", 0) == 0) frames = std::atol(l.c_str() + 13);
    }
    EXPECT_GT(frames, 100) << "frames drawn during the storm";

    // Every variable stayed within its range at every frame, ints whole.
    ASSERT_EQ(static_cast<int>(watched.size()), prog.controls) << "controls seen by the watcher";
    long moved = 0;
    for (const WatchLine &w : watched) {
        SCOPED_TRACE(w.kind + " \"" + w.label + "\"");
        EXPECT_GE(w.lowest, w.min);
        EXPECT_LE(w.highest, w.max);
        EXPECT_TRUE(w.value >= w.min && w.value <= w.max) << w.value;
        if (w.is_int) {
            EXPECT_EQ(w.value, std::floor(w.value));
        }
        if (w.kind == "switch") {
            EXPECT_TRUE(w.value == 0 || w.value == 1) << w.value;
        }
        moved += w.changes > 0;
        std::printf("storm %s: %s \"%s\" went from %g to %g, between %g and %g, %ld changes\n",
                    prog.name, w.kind.c_str(), w.label.c_str(), w.initial, w.value, w.lowest,
                    w.highest, w.changes);
    }
    if (prog.controls > 0) {
        EXPECT_GT(moved, 0) << "the storm never moved a control";
    }

    // Pictures landed in the capture folder only, named as the toolkit
    // names them, one per "saved" line and one per recorded frame.
    long pictures = 0, takes = 0;
    const std::string picture = p + "-####.png", take = p + "-rec##-######.png";
    for (const std::string &f : files_in(capture_dir)) {
        if (like(f, picture)) {
            ++pictures;
        } else if (like(f, take)) {
            ++takes;
        } else {
            ADD_FAILURE() << "unexpected file " << f;
        }
    }
    EXPECT_EQ(pictures, saved);
    EXPECT_EQ(takes, recorded);
    std::printf("storm %s: %ld pictures, %ld recorded frames, %ld frames drawn\n", prog.name,
                pictures, takes, frames);
}

INSTANTIATE_TEST_SUITE_P(Programs, InputStorm,
                         ::testing::Values(Program{"primer", 1, false, ""},
                                           Program{"bistro", 0, false, ""},
                                           Program{"showcase", 11, true, "\nbye !\n"},
                                           // Every newer kind of control, change functions,
                                           // a click function and a label.
                                           Program{"operations_probe",
                                                   6,
                                                   false,
                                                   nullptr,
                                                   STORM_OPERATIONS_PROBE,
                                                   {"switch", "colour", "choice", "button",
                                                    "values", "click", "label=0,0,1.3"}}),
                         [](const ::testing::TestParamInfo<Program> &info) {
                             return std::string(info.param.name);
                         });

// Thousands of drags with every button on a program whose pointer function
// takes every other press: each press in the scene reaches it once, each
// one it took ends with one release and hears its moves in between, one it
// left is heard of no more (its drag moves the camera), and the program
// still answers and ends normally.
TEST(PointerStorm, ThousandsOfDragsEveryOtherOneTaken) {
    xh::App app(STORM_POINTER_PROBE, {"claim=odd", "light"}, {{"Q4V_SCALE", "1"}});
    ASSERT_TRUE(app.wait_window()) << app.err();
    Display *d = XOpenDisplay(xh::display().c_str());
    ASSERT_NE(d, nullptr);
    std::uint64_t seed = storm_seed();
    std::printf("pointer storm seed %llu\n", static_cast<unsigned long long>(seed));
    std::mt19937_64 rng(seed);
    auto uniform = [&rng](int lo, int hi) {
        return std::uniform_int_distribution<int>(lo, hi)(rng);
    };
    xh::App::Place at = app.place();
    const long drags = std::max(200L, storm_events() / 3);
    const int buttons[] = {1, 1, 1, 2, 3};
    double t0 = now_s();
    for (long i = 0; i < drags; ++i) {
        int b = buttons[uniform(0, 4)];
        int x = uniform(0, at.w - 1), y = uniform(0, at.h - 1);
        XTestFakeMotionEvent(d, DefaultScreen(d), at.x + x, at.y + y, CurrentTime);
        XTestFakeButtonEvent(d, b, True, CurrentTime);
        for (int m = uniform(0, 6); m > 0; --m) {
            // Now and then beyond the window's edges.
            x = uniform(-40, at.w + 40), y = uniform(-40, at.h + 40);
            XTestFakeMotionEvent(d, DefaultScreen(d), at.x + x, at.y + y, CurrentTime);
        }
        XTestFakeButtonEvent(d, b, False, CurrentTime);
        if (i % 40 == 39) {
            XSync(d, False);
            app.wait_idle(10);
        }
    }
    XSync(d, False);
    XCloseDisplay(d);
    double sent_s = now_s() - t0;
    // Each press and release has a frame of its own: wait for the last
    // release, with a ceiling only a hang reaches.
    auto heard = [&app](const char *what) { return count_of(app.out(), what); };
    while (heard("pointer phase=1") < drags && app.running() && now_s() - t0 < 90) xh::pause_ms(50);
    app.wait_idle(10);
    std::printf("[ figure ] %ld drags sent in %.1f s, handled in %.1f s\n", drags, sent_s,
                now_s() - t0);
    ASSERT_TRUE(app.running()) << app.err();

    // Each press, in order: taken ones are followed by their drags and one
    // release before anything else; no drag or release follows one left.
    long presses = 0, releases = 0, drags_heard = 0, bad = 0;
    bool in_gesture = false;
    for (const std::string &l : lines(app.out())) {
        if (l.compare(0, 14, "pointer phase=") != 0) continue;
        int phase = l[14] - '0';
        if (phase == 1) {
            if (in_gesture) ++bad;
            ++presses;
            in_gesture = presses % 2 == 1;
        } else if (phase == 2) {
            ++drags_heard;
            if (!in_gesture) ++bad;
        } else if (phase == 3) {
            ++releases;
            if (!in_gesture) ++bad;
            in_gesture = false;
        } else if (phase == 4 && in_gesture) {
            ++bad;
        }
    }
    EXPECT_EQ(presses, drags);
    EXPECT_EQ(releases, (drags + 1) / 2);
    EXPECT_GT(drags_heard, 0);
    EXPECT_EQ(bad, 0) << "pointer calls out of order";
    EXPECT_FALSE(in_gesture);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(20), 0) << app.err();
    EXPECT_EQ(app.err(), "");
}

}  // namespace
