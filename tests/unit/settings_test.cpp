/*
 * Checks how text becomes settings, file names and key commands, with no window open. The settings
 * tests fill g_env, clear the record of complaints, then call read_settings with a lookup over
 * that map and a callback that notes each refused value. That state is shared between tests, so a
 * test has to set it before it reads. The rest call the helpers directly: camera lines, file
 * stems, take numbers, values shown on one line, and the lookup of commands by key.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bindings.h"
#include "settings.h"

using namespace q4v;

TEST(Settings, TheCameraLineReadsBackExactly) {
    // These values show lost digits: 15.000000000000002 is the double just above 15, and printing
    // it with fifteen digits would read back as 15. Hence the exact comparisons below.
    View v{{0.1, -2.5, 1e-9}, 0.7853981633974483, -1.2345678901234567, 15.000000000000002, 37.5};
    std::string line = format_view(v);
    EXPECT_EQ(line.rfind("camera target=", 0), 0u) << line;
    // One view is read in three forms: as written, behind a program's name, and bare, since
    // substr(7) drops the seven characters of "camera ".
    for (const std::string &text : {line, "bistro: " + line, line.substr(7)}) {
        Result<View> read = parse_view(text);
        ASSERT_TRUE(read) << text << ": " << read.reason();
        const View &back = *read;
        EXPECT_EQ(back.target.x, v.target.x);
        EXPECT_EQ(back.target.y, v.target.y);
        EXPECT_EQ(back.target.z, v.target.z);
        EXPECT_EQ(back.theta, v.theta);
        EXPECT_EQ(back.phi, v.phi);
        EXPECT_EQ(back.d, v.d);
        EXPECT_EQ(back.fovy, v.fovy);
    }
}

// Each malformed line is a failure that says what is wrong with it.
TEST(Settings, MalformedCameraLinesFailWithTheirReason) {
    struct {
        const char *line, *reason;
    } bad[] = {
        {"", "target is missing"},
        {"camera", "target is missing"},
        {"camera theta=0 phi=0 d=5", "target is missing"},
        {"camera target=0,0 theta=0 phi=0 d=5", "target is not three finite numbers X,Y,Z"},
        {"camera target=0,0,0 theta=x phi=0 d=5", "theta is not a finite number"},
        {"camera target=0,0,0 theta=0 phi=0 d=-5", "d is not a positive number"},
        {"camera target=0,0,0 theta=0 phi=0 d=5 fovy=180",
         "fovy is not a number between 0 and 180"},
        {"camera target=0,0,0 theta=nan phi=0 d=5", "theta is not a finite number"},
        {"camera target=0,0,0 theta=0 d=5", "phi is missing"},
        {"camera target=0,0,0 theta=0 phi=0 d=5 zoom=2", "zoom is not a field of the camera"},
        {"camera target=0,0,0 theta=0 phi=0 d=5 trailing", "trailing is not name=value"},
    };
    for (const auto &row : bad) {
        // The fallback view has a target and a phi, yet lines that leave these out must still
        // fail: it does not fill in for them.
        Result<View> read = parse_view(row.line, View{{1, 2, 3}, 4, 0.5, 6, 30});
        EXPECT_FALSE(read) << row.line;
        EXPECT_EQ(read.reason(), row.reason) << row.line;
    }
    Result<View> keep =
        parse_view("target=1,2,3 theta=0.5 phi=0.25 d=9", View{{0, 0, 0}, 0, 0, 1, 25});
    ASSERT_TRUE(keep) << keep.reason();
    EXPECT_EQ(keep->fovy, 25) << "fovy stays when the line leaves it out";
    EXPECT_TRUE(keep.reason().empty());
}

namespace {
// What fake_getenv looks names up in. The callbacks are plain functions that capture nothing, so
// their data has to be global.
std::map<std::string, std::string> g_env;
std::vector<std::string> g_bad;
// An absent name gives null, as getenv does, while a name set to "" gives an empty string; the
// tests tell the two apart. The pointer leads into g_env and is good only until that entry is
// changed or removed.
const char *fake_getenv(const char *name) {
    auto it = g_env.find(name);
    return it == g_env.end() ? nullptr : it->second.c_str();
}
// Keeps the names in the order they are reported, repeats included, so a value reported twice
// would show.
void note_bad(const char *name, const char *, const char *) { g_bad.push_back(name); }
}  // namespace

TEST(Settings, EnvironmentIsReadAndBadValuesAreReported) {
    g_env = {{"Q4V_CAMERA", "camera target=0,0,0 theta=1 phi=0.5 d=7"},
             {"Q4V_SCALE", "2"},
             {"Q4V_CAPTURE_DIR", "/tmp/shots"},
             {"Q4V_FRAMES", "12"},
             {"Q4V_FRAMES_CONTROLS", "1"},
             {"Q4V_CONTINUOUS", "yes"},
             {"Q4V_HIDE_CONTROLS", "0"},
             {"Q4V_STATS_FILE", "/tmp/stats.txt"}};
    g_bad.clear();
    Settings s = read_settings(fake_getenv, note_bad);
    EXPECT_TRUE(g_bad.empty());
    ASSERT_TRUE(s.camera.has_value());
    EXPECT_EQ(s.camera->d, 7);
    EXPECT_EQ(s.scale.value_or(0), 2);
    EXPECT_EQ(s.capture_dir, "/tmp/shots");
    EXPECT_EQ(s.frames, 12);
    EXPECT_TRUE(s.frames_controls);
    EXPECT_TRUE(s.continuous);
    EXPECT_FALSE(s.hide_controls);
    EXPECT_EQ(s.stats_file, "/tmp/stats.txt");

    // Each value here is refused: 9 is above the largest scale, -3 is below the smallest frame
    // count, and a folder may not be empty.
    g_env = {{"Q4V_CAMERA", "somewhere"},
             {"Q4V_SCALE", "9"},
             {"Q4V_FRAMES", "-3"},
             {"Q4V_CONTINUOUS", "maybe"},
             {"Q4V_CAPTURE_DIR", ""}};
    g_bad.clear();
    Settings d = read_settings(fake_getenv, note_bad);
    // The order is the one in which read_settings reports, neither the map's alphabetical order
    // nor the order above, so reading the variables in another order breaks this check. Unset
    // variables are not reported.
    EXPECT_EQ(g_bad, (std::vector<std::string>{"Q4V_CAMERA", "Q4V_SCALE", "Q4V_CAPTURE_DIR",
                                               "Q4V_FRAMES", "Q4V_CONTINUOUS"}));
    // A refused value leaves its setting as if it were unset: no camera, no scale, 0 frames, and
    // "." as the folder.
    EXPECT_FALSE(d.camera.has_value());
    EXPECT_FALSE(d.scale.has_value());
    EXPECT_EQ(d.frames, 0);
    EXPECT_FALSE(d.continuous);
    EXPECT_EQ(d.capture_dir, ".");
}

TEST(Settings, FileNamesNeverLeaveTheFolder) {
    // The stem is what follows the last slash. A blank, a semicolon or a byte outside ASCII
    // becomes one underscore each, and a stem that is empty or starts with a dot gets q4v in
    // front, so ".." gives "q4v..".
    struct Case {
        const char *program, *stem;
    } cases[] = {
        {"bistro", "bistro"},           {"./build/bistro/bistro", "bistro"},
        {"../../etc/passwd", "passwd"}, {"..", "q4v.."},
        {".hidden", "q4v.hidden"},      {"", "q4v"},
        {"a b;rm -rf", "a_b_rm_-rf"},   {"r\xe9sum\xe9", "r_sum_"},
    };
    for (const Case &c : cases) {
        std::string stem = safe_file_stem(c.program);
        EXPECT_EQ(stem, c.stem) << c.program;
        EXPECT_EQ(stem.find('/'), std::string::npos);
    }
    // Four digits are the least width, not a limit: 12345 is written whole, so later pictures do
    // not reuse an earlier name.
    EXPECT_EQ(capture_file_name("bistro", 1), "bistro-0001.png");
    EXPECT_EQ(capture_file_name("bistro", 12345), "bistro-12345.png");
    EXPECT_EQ(record_file_name("showcase", 3, 42), "showcase-rec03-000042.png");
}

TEST(Settings, RecordFormatAndVideoNames) {
    struct Case {
        const char *value;
        RecordFormat format;
        bool bad;
    } cases[] = {{nullptr, RecordFormat::Auto, false}, {"mp4", RecordFormat::Mp4, false},
                 {"png", RecordFormat::Png, false},    {"MP4", RecordFormat::Auto, true},
                 {"", RecordFormat::Auto, true},       {"mp4 ", RecordFormat::Auto, true}};
    for (const Case &c : cases) {
        g_env.clear();
        // A null value stays out of the map, so the variable is unset and gives Auto without
        // complaint; an empty value is set, and is reported.
        if (c.value) g_env["Q4V_RECORD"] = c.value;
        g_bad.clear();
        Settings s = read_settings(fake_getenv, note_bad);
        EXPECT_EQ(s.record, c.format) << (c.value ? c.value : "(unset)");
        EXPECT_EQ(g_bad.size(), c.bad ? 1u : 0u) << (c.value ? c.value : "(unset)");
    }
    EXPECT_EQ(video_file_name("showcase", 3), "showcase-rec03.mp4");
    EXPECT_EQ(video_file_name("q4v..", 99), "q4v..-rec99.mp4");
}

TEST(Bindings, ProgramKeysWinAndTheHelpSaysWhereTheCommandWent) {
    KeyTable program;
    const CommandInfo *reset = command_for_key(program, 'r');
    ASSERT_NE(reset, nullptr);
    EXPECT_EQ(reset->command, Command::ResetCamera);
    EXPECT_EQ(command_keys(program, *reset), "Home or r");

    program.bind(
        'r', [] {}, "rotation");
    // Null has two causes: here the program has bound the key, while for the keys tried further
    // down no command uses them.
    EXPECT_EQ(command_for_key(program, 'r'), nullptr) << "the program's r wins";
    EXPECT_EQ(command_keys(program, *reset), "Home (r is taken by the program)");
    EXPECT_EQ(command_for_special(special::Home, false)->command, Command::ResetCamera);

    // Letters and digits the toolkit does not use stay the program's.
    KeyTable none;
    for (unsigned char k : {'a', 'g', 'G', 'c', 'z', '0', '9', '+'})
        EXPECT_EQ(command_for_key(none, k), nullptr) << k;
    // F12 carries two commands, and the flag chooses between them.
    EXPECT_EQ(command_for_special(special::F12, true)->command, Command::CaptureWithControls);
    EXPECT_EQ(command_for_special(special::F12, false)->command, Command::Capture);
    EXPECT_EQ(command_for_special(special::Left, false), nullptr) << "arrows are not commands";
}

TEST(Bindings, EveryCommandHasAKeyAndNoKeyServesTwo) {
    const auto &all = commands();
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(all[i].key || all[i].special) << all[i].name;
        for (size_t j = i + 1; j < all.size(); ++j) {
            // A zero key means the command has none, so two commands without a letter key must not
            // count as a clash.
            if (all[i].key) {
                EXPECT_NE(all[i].key, all[j].key) << all[i].name << " " << all[j].name;
            }
            if (all[i].special) {
                // A special key may serve two commands if shift differs, as F12 does, so only the
                // pair of key and shift has to be unique.
                EXPECT_FALSE(all[i].special == all[j].special && all[i].shift == all[j].shift)
                    << all[i].name << " " << all[j].name;
            }
        }
    }
}

namespace {
// The expected text by setting name; a second report for the same name replaces the first.
std::map<std::string, std::string> g_expected;
void note_expected(const char *name, const char *, const char *expected) {
    g_expected[name] = expected;
}
}  // namespace

// A bad value's line says what the setting takes.
TEST(Settings, DirectControlsTakeWhatEverySwitchTakes) {
    struct Case {
        const char *value;
        bool direct, bad;
    } cases[] = {{nullptr, false, false}, {"1", true, false},    {"yes", true, false},
                 {"on", true, false},     {"0", false, false},   {"no", false, false},
                 {"off", false, false},   {"true", false, true}, {"", false, true},
                 {"2", false, true},      {"1 ", false, true}};
    for (const Case &c : cases) {
        g_env.clear();
        if (c.value) g_env["Q4V_UI_DIRECT"] = c.value;
        g_bad.clear();
        Settings s = read_settings(fake_getenv, note_bad);
        const char *shown = c.value ? c.value : "(unset)";
        EXPECT_EQ(s.ui_direct, c.direct) << shown;
        // Comparing the whole list asks for exactly one report of a bad value, under its own name,
        // and for silence on a good one.
        EXPECT_EQ(g_bad,
                  c.bad ? std::vector<std::string>{"Q4V_UI_DIRECT"} : std::vector<std::string>{})
            << shown;
    }
}

TEST(Settings, BadValuesSayWhatIsExpected) {
    g_env = {{"Q4V_CAMERA", "theta=1"},  {"Q4V_SCALE", "0.4"},        {"Q4V_FRAMES", "1e3"},
             {"Q4V_HIDE_CONTROLS", "2"}, {"Q4V_STATS_FILE", ""},      {"Q4V_CAPTURE_DIR", ""},
             {"Q4V_CONTINUOUS", "true"}, {"Q4V_FRAMES_CONTROLS", "Y"}};
    g_expected.clear();
    Settings s = read_settings(fake_getenv, note_expected);
    EXPECT_EQ(s.stats_file, "");
    std::map<std::string, std::vector<std::string>> wanted = {
        {"Q4V_CAMERA", {"target=X,Y,Z", "theta=T", "phi=P", "d=D", "fovy=F", "0 < fovy < 180"}},
        {"Q4V_SCALE", {"a number from 0.5 to 4"}},
        {"Q4V_FRAMES", {"a whole number from 1 to 100000000"}},
        {"Q4V_HIDE_CONTROLS", {"1 or 0, yes or no, on or off"}},
        {"Q4V_CONTINUOUS", {"1 or 0, yes or no, on or off"}},
        {"Q4V_FRAMES_CONTROLS", {"1 or 0, yes or no, on or off"}},
        {"Q4V_STATS_FILE", {"a file name"}},
        {"Q4V_CAPTURE_DIR", {"a folder"}}};
    // This count comes before the loop because g_expected[name] adds an empty entry for a missing
    // name, which would hide that nothing was reported.
    EXPECT_EQ(g_expected.size(), wanted.size());
    for (const auto &[name, parts] : wanted)
        for (const std::string &p : parts)
            EXPECT_NE(g_expected[name].find(p), std::string::npos) << name << ": " << p;
    // Twenty digits do not fit in 64 bits; the value must be refused, not wrapped round or cut to
    // the largest count.
    g_env = {{"Q4V_FRAMES", "99999999999999999999"}};
    g_expected.clear();
    EXPECT_EQ(read_settings(fake_getenv, note_expected).frames, 0) << "out of range";
    EXPECT_EQ(g_expected.count("Q4V_FRAMES"), 1u);
}

TEST(Settings, ValuesAreShownOnOneShortLine) {
    EXPECT_EQ(shown_value("plain"), "plain");
    EXPECT_EQ(shown_value("a\nb\tc\x01"), "a\\nb\\tc\\x01");
    std::string huge(100000, 'x');
    std::string shown = shown_value(huge.c_str());
    // The default limit keeps 60 bytes, and the number in brackets is the length of the whole
    // value.
    EXPECT_EQ(shown, std::string(60, 'x') + "... (100000 bytes)");
    // A cut never splits a UTF-8 character.
    std::string accents;
    for (int i = 0; i < 40; ++i) accents += "\xc3\xa9";
    // Each é takes two bytes, so 40 of them make 80. A limit of 7 would end inside the fourth, and
    // the cut falls back to three characters, 6 bytes.
    std::string cut = shown_value(accents.c_str(), 7);
    EXPECT_EQ(cut, "\xc3\xa9\xc3\xa9\xc3\xa9... (80 bytes)");
}

TEST(Settings, ARecordingTakeHasEveryNameFree) {
    EXPECT_EQ(record_file_prefix("bistro", 7), "bistro-rec07-");
    EXPECT_EQ(free_record_take("bistro", {}), 1);
    // Near misses do not use up take 1: another program's name, a take of one digit, and rec010,
    // which lacks the dash after "rec01".
    EXPECT_EQ(free_record_take("bistro", {".", "..", "bistro-0001.png", "primer-rec01-000000.png",
                                          "bistro-rec1-000000.png", "bistro-rec010-000000.png"}),
              1);
    EXPECT_EQ(free_record_take("bistro", {"bistro-rec01-000000.png"}), 2);
    // The prefix alone takes a number: "bistro-rec02-x" is no picture's name, yet take 2 counts as
    // used.
    EXPECT_EQ(free_record_take("bistro", {"bistro-rec01-000123.png", "bistro-rec02-x"}), 3);
    std::vector<std::string> all;
    for (int t = 1; t <= 99; ++t) all.push_back(record_file_name("bistro", t, 5));
    // With takes 1 to 99 all used, 0 says that none is free.
    EXPECT_EQ(free_record_take("bistro", all), 0);
}
