// Reading the Q4V_* settings from the environment, the one reader of the
// environment, the camera line, and the names of the files the toolkit
// writes (see settings.h). Calls nothing of the toolkit.
#include "settings.h"

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>

namespace q4v {
namespace {

// The Q4V_FRAMES message in read_settings spells this limit out as text, so the two have to change
// together.
constexpr long kMaxFrames = 100000000;

// Matches exact lower-case words only; `out` is written only on a match, so a caller's default
// survives a rejected value.
bool read_flag(const char *value, bool &out) {
    if (!std::strcmp(value, "1") || !std::strcmp(value, "yes") || !std::strcmp(value, "on")) {
        out = true;
        return true;
    }
    if (!std::strcmp(value, "0") || !std::strcmp(value, "no") || !std::strcmp(value, "off")) {
        out = false;
        return true;
    }
    return false;
}

}  // namespace

const char *environment(const char *name) { return std::getenv(name); }

// std::to_chars without a precision picks the shortest round-trip form and ignores the locale. It
// writes no terminator, so the string is built from the end pointer; 64 bytes hold any double in
// that form.
std::string number(double v) {
    char buf[64];
    auto r = std::to_chars(buf, buf + sizeof buf, v);
    return std::string(buf, r.ptr);
}

// std::from_chars skips no blanks and takes no leading '+'. "1.5x" stops before the end and fails,
// and "inf" parses but is turned down by isfinite.
bool read_number(const std::string &s, double &out) {
    const char *b = s.data(), *e = s.data() + s.size();
    double v;
    auto r = std::from_chars(b, e, v);
    if (r.ec != std::errc() || r.ptr != e || !std::isfinite(v)) return false;
    out = v;
    return true;
}

std::string format_view(const View &v) {
    return "camera target=" + number(v.target.x) + "," + number(v.target.y) + "," +
           number(v.target.z) + " theta=" + number(v.theta) + " phi=" + number(v.phi) +
           " d=" + number(v.d) + " fovy=" + number(v.fovy);
}

// Fields may come in any order and a repeated one overwrites the earlier. They are written to a
// copy of `base`, which is dropped at the first failure.
Result<View> parse_view(const std::string &line, const View &base) {
    std::istringstream in(line);
    std::string word;
    View out = base;
    bool target = false, theta = false, phi = false, d = false, first = true;
    while (in >> word) {
        // The line as printed starts with the program's name.
        if (first && word.size() > 1 && word.back() == ':') continue;
        // Accepted only ahead of the first field: once `first` is false, another "camera" falls
        // through to the '=' test and fails.
        if (first && word == "camera") {
            first = false;
            continue;
        }
        first = false;
        size_t eq = word.find('=');
        if (eq == std::string::npos) return Result<View>::failed(word + " is not name=value");
        std::string key = word.substr(0, eq), value = word.substr(eq + 1);
        if (key == "target") {
            // With no first comma, npos is passed on as it is, since npos + 1 would wrap to 0 and
            // search from the start. "1,2,3" gives c1 = 1 and c2 = 3; a third comma stays in the
            // last piece, which read_number then refuses.
            size_t c1 = value.find(','),
                   c2 = value.find(',', c1 == std::string::npos ? c1 : c1 + 1);
            if (c1 == std::string::npos || c2 == std::string::npos ||
                !read_number(value.substr(0, c1), out.target.x) ||
                !read_number(value.substr(c1 + 1, c2 - c1 - 1), out.target.y) ||
                !read_number(value.substr(c2 + 1), out.target.z)) {
                return Result<View>::failed("target is not three finite numbers X,Y,Z");
            }
            target = true;
        } else if (key == "theta") {
            theta = read_number(value, out.theta);
            if (!theta) return Result<View>::failed("theta is not a finite number");
        } else if (key == "phi") {
            phi = read_number(value, out.phi);
            if (!phi) return Result<View>::failed("phi is not a finite number");
        } else if (key == "d") {
            // The number has to be read before the comparison, which tests the value just stored
            // in out.d.
            d = read_number(value, out.d) && out.d > 0;
            if (!d) return Result<View>::failed("d is not a positive number");
        } else if (key == "fovy") {
            if (!read_number(value, out.fovy) || out.fovy <= 0 || out.fovy >= 180)
                return Result<View>::failed("fovy is not a number between 0 and 180");
        } else {
            return Result<View>::failed(key + " is not a field of the camera");
        }
    }
    // fovy has no flag because `base` supplies it. Of several missing fields only the first is
    // named, in the order target, theta, phi, d.
    if (!(target && theta && phi && d))
        return Result<View>::failed(std::string(!target  ? "target"
                                                : !theta ? "theta"
                                                : !phi   ? "phi"
                                                         : "d") +
                                    " is missing");
    return out;
}

// Each setting is handled by itself, so one bad value does not stop the rest from being read. Null
// from `get` means unset and keeps the default silently, while an empty string counts as a
// malformed value and is reported.
Settings read_settings(const char *(*get)(const char *),
                       void (*bad)(const char *name, const char *value, const char *expected)) {
    Settings s;
    if (const char *v = get("Q4V_CAMERA")) {
        if (Result<View> view = parse_view(v))
            s.camera = *view;
        else
            bad("Q4V_CAMERA", v,
                "needs target=X,Y,Z theta=T phi=P d=D, may add fovy=F, as F4 prints it; "
                "d > 0 and 0 < fovy < 180");
    }
    if (const char *v = get("Q4V_SCALE")) {
        double scale;
        if (read_number(v, scale) && scale >= 0.5 && scale <= 4.0)
            s.scale = scale;
        else
            bad("Q4V_SCALE", v, "needs a number from 0.5 to 4");
    }
    if (const char *v = get("Q4V_CAPTURE_DIR")) {
        if (*v)
            s.capture_dir = v;
        else
            bad("Q4V_CAPTURE_DIR", v, "needs a folder");
    }
    if (const char *v = get("Q4V_FRAMES")) {
        char *end = nullptr;
        // strtol signals overflow through errno and does not clear it on success, so a leftover
        // error would reject a good number.
        errno = 0;
        long n = std::strtol(v, &end, 10);
        // `*v` catches the empty string, for which `*end` is also zero; `*end` catches trailing
        // text, as in "12x".
        if (*v && end && !*end && errno == 0 && n >= 1 && n <= kMaxFrames)
            s.frames = n;
        else
            bad("Q4V_FRAMES", v, "needs a whole number from 1 to 100000000");
    }
    // Each entry points straight into `s`, so a new switch needs only a line here and a field in
    // Settings.
    struct Flag {
        const char *name;
        bool *out;
    } flags[] = {{"Q4V_FRAMES_CONTROLS", &s.frames_controls},
                 {"Q4V_CONTINUOUS", &s.continuous},
                 {"Q4V_HIDE_CONTROLS", &s.hide_controls},
                 {"Q4V_UI_DIRECT", &s.ui_direct}};
    for (const Flag &f : flags)
        if (const char *v = get(f.name))
            if (!read_flag(v, *f.out)) bad(f.name, v, "needs 1 or 0, yes or no, on or off");
    if (const char *v = get("Q4V_STATS_FILE")) {
        if (*v)
            s.stats_file = v;
        else
            bad("Q4V_STATS_FILE", v, "needs a file name");
    }
    if (const char *v = get("Q4V_RECORD")) {
        if (!std::strcmp(v, "mp4"))
            s.record = RecordFormat::Mp4;
        else if (!std::strcmp(v, "png"))
            s.record = RecordFormat::Png;
        else
            bad("Q4V_RECORD", v, "needs mp4 or png");
    }
    // The line's parts are checked against the controls once they exist.
    if (const char *v = get("Q4V_STATE")) {
        // strspn gives the index of the first character that is no blank or tab; for two blanks
        // that is 2, the terminator, so a blank line is refused.
        if (v[std::strspn(v, " \t")])
            s.state = v;
        else
            bad("Q4V_STATE", v, "needs a state line, as Shift+F4 prints it");
    }
    if (const char *v = get("Q4V_STATE_FILE")) {
        if (*v)
            s.state_file = v;
        else
            bad("Q4V_STATE_FILE", v, "needs a file name");
    }
    if (const char *v = get("Q4V_SHOTS")) {
        if (*v)
            s.shots = v;
        else
            bad("Q4V_SHOTS", v, "needs a file of shots, one \"name: state line\" a line");
    }
    return s;
}

std::string shown_value(const char *value, size_t limit) {
    std::string out;
    size_t i = 0;
    // The limit is tested before each character, so an escape can overrun it: with 59 bytes
    // written and a limit of 60, a four-byte \x1b ends at 63.
    for (; value[i] && out.size() < limit; ++i) {
        // Where char is signed, UTF-8 bytes would be negative and pass the `< 0x20` test below, so
        // they are compared unsigned.
        unsigned char c = static_cast<unsigned char>(value[i]);
        if (c == '\n') {
            out += "\\n";
        } else if (c == '\t') {
            out += "\\t";
        } else if (c < 0x20 || c == 0x7f) {
            char buf[8];
            std::snprintf(buf, sizeof buf, "\\x%02x", c);
            out += buf;
        } else {
            out += static_cast<char>(c);
        }
    }
    // Reaching the terminator means nothing was cut, even when the text fills the limit exactly.
    if (!value[i]) return out;
    // Cut before any UTF-8 continuation bytes, so the character stays whole.
    while (i > 0 && (static_cast<unsigned char>(value[i]) & 0xC0) == 0x80) {
        // The index and the output step back together, as these bytes were copied one for one. If
        // a two-byte character starts at 59 and the limit is 60, value[60] is its second byte, so
        // 59 bytes stay.
        --i;
        out.pop_back();
    }
    // Counts the bytes of the original value, not of the escaped text.
    size_t length = i + std::strlen(value + i);
    return out + "... (" + std::to_string(length) + " bytes)";
}

// "/usr/bin/my prog" becomes "my_prog". Replacement goes byte by byte, so a two-byte UTF-8
// character turns into two underscores.
std::string safe_file_stem(const std::string &program) {
    std::string base = program;
    size_t slash = base.find_last_of('/');
    if (slash != std::string::npos) base = base.substr(slash + 1);
    std::string out;
    for (char c : base) {
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                  c == '.' || c == '_' || c == '-';
        out += ok ? c : '_';
    }
    // A name ending in '/' leaves nothing and becomes "q4v"; ".demo" becomes "q4v.demo".
    if (out.empty() || out[0] == '.') out = "q4v" + out;
    return out;
}

std::string capture_file_name(const std::string &stem, int counter) {
    char buf[32];
    // Four digits are a minimum width: counter 10000 gives "-10000.png", which no longer sorts
    // after "-9999.png" by name.
    std::snprintf(buf, sizeof buf, "-%04d.png", counter);
    return stem + buf;
}

std::string record_file_prefix(const std::string &stem, int take) {
    char buf[16];
    std::snprintf(buf, sizeof buf, "-rec%02d-", take);
    return stem + buf;
}

std::string record_file_name(const std::string &stem, int take, long frame) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%06ld.png", frame);
    // Built on record_file_prefix, the same prefix free_record_take searches for, so the two
    // cannot drift apart.
    return record_file_prefix(stem, take) + buf;
}

// Gaps are reused: with takes 1 and 3 present it returns 2. The prefix ends in a dash, so a name
// from video_file_name, "-rec01.mp4", does not mark a take as used.
int free_record_take(const std::string &stem, const std::vector<std::string> &names) {
    for (int take = 1; take <= 99; ++take) {
        std::string prefix = record_file_prefix(stem, take);
        bool used = false;
        // A name shorter than the prefix simply compares unequal.
        for (const std::string &n : names) used = used || n.compare(0, prefix.size(), prefix) == 0;
        if (!used) return take;
    }
    return 0;
}

std::string video_file_name(const std::string &stem, int take) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "-rec%02d.mp4", take);
    return stem + buf;
}

}  // namespace q4v
