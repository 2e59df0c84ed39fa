// Pictures at named states (shots.h): Q4V_SHOTS read, the toolkit's start
// kept and put back before each shot, each shot's picture saved under its
// name. It owns the shots of the run; it calls keep.h (a line applied),
// capture.h (the picture), the change functions, the clock and the light.
#include "shots.h"

#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

#include "capture.h"
#include "change.h"
#include "clock.h"
#include "aids.h"
#include "flight.h"
#include "light.h"
#include "keep.h"
#include "loop_requests.h"
#include "messages.h"
#include "outcome.h"
#include "resets.h"
#include "same_bits.h"
#include "state.h"
#include "video.h"

namespace q4v {
namespace {

constexpr size_t kMaxNameBytes = 200;
constexpr long kMaxShotFrames = 100000;

// What a shot goes back to: the toolkit as the loop was about to start.
struct Start {
    Orbit orbit;
    Projection projection;
    Light light;
    Background background;
    AidsState aids;
    bool show_help = false, show_camera_panel = false, show_stats = false;
    bool controls_hidden = false, paused = false;
    std::vector<double> values;  // per control with a number
    std::vector<Color> colours;  // per control with a colour
    size_t controls = 0;
};

struct Shots {
    bool on = false;
    bool ok = true;
    std::string file;
    std::vector<Shot> list;
    size_t current = 0;  // list.size(): none (nothing to save)
    bool current_failed = false;
    int failed = 0;
    Start start;
};

Shots g_shots;
const bool g_shots_reset = on_reset([] { g_shots = Shots{}; });

Shots &shots() { return g_shots; }

bool plain_name(const std::string &name) {
    if (name.empty() || name.size() > kMaxNameBytes || name[0] == '.' || name[0] == '-')
        return false;
    for (unsigned char c : name)
        if (!std::isalnum(c) && c != '.' && c != '_' && c != '-' && c != '+') return false;
    return true;
}

// The line without its comment: '#' at the start or after a blank, outside
// quotes (a label's "#2" and a quoted '#' stay).
std::string without_comment(const std::string &line) {
    bool quoted = false;
    for (size_t i = 0; i < line.size(); ++i) {
        char c = line[i];
        if (quoted) {
            if (c == '\\')
                ++i;
            else if (c == '"')
                quoted = false;
        } else if (c == '"') {
            quoted = true;
        } else if (c == '#' && (i == 0 || line[i - 1] == ' ' || line[i - 1] == '\t')) {
            return line.substr(0, i);
        }
    }
    return line;
}

std::string trimmed(const std::string &s) {
    size_t a = s.find_first_not_of(" \t\r");
    if (a == std::string::npos) return std::string();
    size_t b = s.find_last_not_of(" \t\r");
    return s.substr(a, b - a + 1);
}

// Splits the state line at blanks outside quotes and takes the frames part
// out of it; a failure when that part is malformed.
Outcome take_frames(Shot &shot) {
    std::vector<std::string> parts;
    std::string part;
    bool quoted = false;
    const std::string &s = shot.state;
    for (size_t i = 0; i < s.size(); ++i) {
        char c = s[i];
        if (!quoted && (c == ' ' || c == '\t')) {
            if (!part.empty()) parts.push_back(part);
            part.clear();
            continue;
        }
        part += c;
        if (quoted && c == '\\' && i + 1 < s.size())
            part += s[++i];
        else if (c == '"')
            quoted = !quoted;
    }
    if (!part.empty()) parts.push_back(part);
    std::string rest;
    bool seen = false;
    for (const std::string &p : parts) {
        if (p.compare(0, 7, "frames=") != 0) {
            rest += (rest.empty() ? "" : " ") + p;
            continue;
        }
        std::string v = p.substr(7);
        char *end = nullptr;
        errno = 0;
        long n = std::strtol(v.c_str(), &end, 10);
        if (seen || v.empty() || *end || errno || n < 1 || n > kMaxShotFrames) {
            return Outcome::failed(seen ? "frames is given twice"
                                        : "frames=" + shown_value(v.c_str()) +
                                              " needs a whole number from 1 to " +
                                              std::to_string(kMaxShotFrames));
        }
        seen = true;
        shot.frames = n;
    }
    shot.state = rest;
    return Outcome();
}

Start take_start() {
    const State &s = state();
    Start t;
    t.orbit = s.orbit;
    t.projection = s.projection;
    t.light = s.light;
    t.background = s.background;
    t.aids = aids_state();
    t.show_help = s.show_help;
    t.show_camera_panel = s.show_camera_panel;
    t.show_stats = s.show_stats;
    t.controls_hidden = s.controls_hidden;
    t.paused = s.paused;
    t.controls = s.controls.size();
    for (const Control &c : s.controls) {
        t.values.push_back(c.ivar ? *c.ivar : c.dvar ? *c.dvar : 0.0);
        t.colours.push_back(c.colour ? *c.colour : Color{});
    }
    return t;
}

template <size_t N>
bool same_floats(const float (&a)[N], const float (&b)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (!same_bits(a[i], b[i])) return false;
    return true;
}

bool same_colour(const Color &a, const Color &b) {
    return same_bits(a.r, b.r) && same_bits(a.g, b.g) && same_bits(a.b, b.b) && same_bits(a.a, b.a);
}

bool same_light(const Light &a, const Light &b) {
    return same_floats(a.ambient, b.ambient) && same_floats(a.diffuse, b.diffuse) &&
           same_floats(a.specular, b.specular) && same_floats(a.position, b.position) &&
           same_floats(a.direction, b.direction);
}

// Every control's variable back to its start, as it was, not through the
// range (a program may start a value outside it); a variable that changed
// gets its change function run before the next frame, as a user's change
// would.
void put_back_controls(const Start &t) {
    const std::vector<Control> &controls = state().controls;
    for (size_t i = 0; i < t.controls && i < controls.size(); ++i) {
        const Control &c = controls[i];
        double v = t.values[i];
        if (c.ivar && *c.ivar != static_cast<int>(v)) {
            *c.ivar = static_cast<int>(v);
            note_change(control_variable(c));
        } else if (c.dvar && !same_bits(*c.dvar, v)) {
            *c.dvar = v;
            note_change(control_variable(c));
        } else if (c.colour && !same_colour(*c.colour, t.colours[i])) {
            *c.colour = t.colours[i];
            note_change(c.colour);
        }
    }
}

void put_back(const Start &t) {
    State &s = state();
    end_flight();
    s.orbit = t.orbit;
    s.projection = t.projection;
    sync_camera();
    bool light_changed = !same_light(s.light, t.light);
    s.light = t.light;
    if (light_changed) init_light();
    s.background = t.background;
    set_aids_state(t.aids);
    s.show_help = t.show_help;
    s.show_camera_panel = t.show_camera_panel;
    s.show_stats = t.show_stats;
    s.controls_hidden = t.controls_hidden;
    s.paused = t.paused;
    put_back_controls(t);
}

// Sets shot `i` up: the start put back, its line applied, the clock at 0.
void set_up(size_t i) {
    Shots &sh = shots();
    State &s = state();
    sh.current = i;
    sh.current_failed = false;
    s.frames = 0;
    s.settings.frames = 1;
    if (i >= sh.list.size()) return;
    const Shot &shot = sh.list[i];
    put_back(sh.start);
    std::vector<std::string> problems = apply_state_line(shot.state);
    if (!problems.empty()) {
        std::string why = problems[0];
        for (size_t k = 1; k < problems.size(); ++k) why += "; " + problems[k];
        warn(Msg::ShotFailed, sh.file.c_str(), shot.line, shot.name.c_str(), why.c_str());
        sh.current_failed = true;
        ++sh.failed;
        sh.ok = false;
        // No picture of this name may pass for this run's.
        ::unlink(in_capture_dir(shot.name + ".png").c_str());
    } else {
        s.settings.frames = shot.frames;
    }
    clock_start(true);
    request_redraw();
}

// The first shot from `i` on whose line is a shot; the others are said
// and counted as failed.
size_t next_takeable(size_t i) {
    Shots &sh = shots();
    for (; i < sh.list.size(); ++i) {
        const Shot &shot = sh.list[i];
        if (shot.refusal.empty()) break;
        warn(Msg::ShotLineFailed, sh.file.c_str(), shot.line, shot.refusal.c_str());
        // An old picture of its name goes, unless another shot takes the name.
        bool named_elsewhere = false;
        for (const Shot &other : sh.list)
            named_elsewhere |= other.refusal.empty() && other.name == shot.name;
        if (plain_name(shot.name) && !named_elsewhere)
            ::unlink(in_capture_dir(shot.name + ".png").c_str());
        ++sh.failed;
        sh.ok = false;
    }
    return i;
}

}  // namespace

std::vector<Shot> parse_shots(const std::string &text) {
    std::vector<Shot> list;
    std::istringstream in(text);
    std::string raw;
    int number = 0;
    while (std::getline(in, raw)) {
        ++number;
        std::string line = trimmed(without_comment(raw));
        if (line.empty()) continue;
        Shot shot;
        shot.line = number;
        size_t colon = line.find(':');
        if (colon == std::string::npos) {
            shot.refusal = "needs \"name: state line\", got \"" + shown_value(line.c_str()) + "\"";
            list.push_back(shot);
            continue;
        }
        shot.name = trimmed(line.substr(0, colon));
        shot.state = trimmed(line.substr(colon + 1));
        Outcome frames;
        if (!plain_name(shot.name)) {
            shot.refusal = "\"" + shown_value(shot.name.c_str()) +
                           "\" is not a plain file name (letters, digits, '.', '_', '-', '+', "
                           "not starting with '.' or '-')";
        } else if (!(frames = take_frames(shot))) {
            shot.refusal = "shot " + shot.name + ": " + frames.reason();
        } else {
            for (const Shot &earlier : list)
                if (earlier.name == shot.name && earlier.refusal.empty())
                    shot.refusal =
                        "shot " + shot.name + " is already on line " + std::to_string(earlier.line);
        }
        list.push_back(shot);
    }
    return list;
}

void shots_start() {
    State &s = state();
    Shots &sh = shots();
    if (s.settings.shots.empty()) return;
    sh = Shots{};
    sh.on = true;
    sh.file = s.settings.shots;
    // Every shot is a picture, never a video.
    if (s.settings.record == RecordFormat::Mp4) s.settings.record = RecordFormat::Png;
    std::ifstream in(sh.file, std::ios::binary);
    std::ostringstream text;
    if (in) text << in.rdbuf();
    if (!in || in.bad()) {
        warn(Msg::ShotsUnread, sh.file.c_str(), std::strerror(errno ? errno : EIO));
        sh.ok = false;
    } else {
        sh.list = parse_shots(text.str());
        if (sh.list.empty()) {
            warn(Msg::ShotsEmpty, sh.file.c_str());
            sh.ok = false;
        }
    }
    sh.start = take_start();
    set_up(next_takeable(0));
}

bool shots_running() { return shots().on && state().phase == Phase::Running; }

bool shots_capture() {
    if (!shots_running()) return capture_now();
    Shots &sh = shots();
    if (sh.current >= sh.list.size() || sh.current_failed) return false;
    if (capture_as(sh.list[sh.current].name + ".png")) return true;
    ++sh.failed;
    sh.ok = false;
    return false;
}

bool shots_next() {
    Shots &sh = shots();
    if (!sh.on) return false;
    size_t i = sh.current >= sh.list.size() ? sh.list.size() : next_takeable(sh.current + 1);
    if (i >= sh.list.size()) {
        if (sh.failed > 0)
            warn(Msg::ShotsSummary, sh.failed, static_cast<int>(sh.list.size()), sh.file.c_str());
        return false;
    }
    set_up(i);
    return true;
}

bool shots_ok() { return !shots().on || shots().ok; }

}  // namespace q4v
