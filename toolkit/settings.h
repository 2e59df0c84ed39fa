// The settings that change the toolkit's behaviour, read from the
// environment once when the window opens. A normal run needs none of them.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "outcome.h"
#include "q4v.h"

namespace q4v {

// One view, as the camera line prints it and the camera setting reads it.
struct View {
    Point3 target{0, 0, 0};
    double theta = 0, phi = 0, d = 1, fovy = 40;
};

// "camera target=0,0,0 theta=0.785 phi=0.785 d=6 fovy=40", each number
// written so that reading it back gives the same double.
std::string format_view(const View &v);

// Reads a line that format_view wrote, also as the toolkit prints it (with
// the program's name and a colon first); the leading "camera" may be left
// out. target, theta, phi and d are required; fovy keeps `base`'s value
// when absent. On anything malformed, a failure that says what is wrong
// ("theta is not a finite number").
Result<View> parse_view(const std::string &line, const View &base = View{});

// What F7 records: a video when ffmpeg is there (Auto), or always one kind.
enum class RecordFormat { Auto, Mp4, Png };

// The shortest text that reads back as the same double.
std::string number(double v);
// `s`, whole, as a finite double; false (and `out` left alone) otherwise.
bool read_number(const std::string &s, double &out);

struct Settings {
    std::optional<View> camera;     // Q4V_CAMERA
    std::optional<double> scale;    // Q4V_SCALE
    std::string capture_dir = ".";  // Q4V_CAPTURE_DIR
    long frames = 0;                // Q4V_FRAMES: draw this many, save, end
    bool frames_controls = false;   // Q4V_FRAMES_CONTROLS
    bool continuous = false;        // Q4V_CONTINUOUS
    bool hide_controls = false;     // Q4V_HIDE_CONTROLS
    bool ui_direct = false;         // Q4V_UI_DIRECT: controls drawn afresh at every frame
    std::string stats_file;         // Q4V_STATS_FILE
    RecordFormat record{};          // Q4V_RECORD (Auto when unset)
    std::string state;              // Q4V_STATE: a state line to start from
    std::string state_file;         // Q4V_STATE_FILE: read at the start, written at the end
    std::string shots;              // Q4V_SHOTS: a file of named states to take pictures of
};

// The one place the toolkit reads its environment: the variable `name`, or
// null when it is not set. The Q4V_ settings are read through it by
// read_settings, and so are DISPLAY (named when there is no display) and
// PATH (where ffmpeg is looked for).
const char *environment(const char *name);

// Reads every setting through `get` (environment in the toolkit); a malformed
// value is reported through `bad(name, value, expected)`, where `expected`
// says what the setting takes, and left at its default.
Settings read_settings(const char *(*get)(const char *),
                       void (*bad)(const char *name, const char *value, const char *expected));

// A setting's value as a message shows it: on one line (control characters
// written as \n, \t or \xNN) and cut to about `limit` bytes, at a whole
// UTF-8 character, with "..." and the full length after a cut.
std::string shown_value(const char *value, size_t limit = 60);

// The part of a file name that comes from the program: its base name with
// every character outside [A-Za-z0-9._-] replaced, never starting with a
// dot, never empty, so that no program name can lead outside the folder.
std::string safe_file_stem(const std::string &program);

// "<stem>-0001.png" and so on.
std::string capture_file_name(const std::string &stem, int counter);
// "<stem>-rec01-000000.png" and so on.
std::string record_file_name(const std::string &stem, int take, long frame);
// "<stem>-rec01-": how every name of a take starts.
std::string record_file_prefix(const std::string &stem, int take);
// The first take, 1 to 99, that no name in `names` (a folder's entries)
// starts with, so that each of its frames is free; 0 if there is none.
int free_record_take(const std::string &stem, const std::vector<std::string> &names);
// "<stem>-rec01.mp4" and so on.
std::string video_file_name(const std::string &stem, int take);

}  // namespace q4v
