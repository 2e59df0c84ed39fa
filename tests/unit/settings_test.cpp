#include <gtest/gtest.h>

#include <cmath>
#include <map>
#include <string>
#include <vector>

#include "bindings.h"
#include "settings.h"

using namespace q4v;

TEST(Settings, TheCameraLineReadsBackExactly) {
    View v{{0.1, -2.5, 1e-9}, 0.7853981633974483, -1.2345678901234567, 15.000000000000002, 37.5};
    std::string line = format_view(v);
    EXPECT_EQ(line.rfind("camera target=", 0), 0u) << line;
    for (const std::string &text : {line, "bistro: " + line, line.substr(7)}) {
        View back;
        ASSERT_TRUE(parse_view(text, back)) << text;
        EXPECT_EQ(back.target.x, v.target.x);
        EXPECT_EQ(back.target.y, v.target.y);
        EXPECT_EQ(back.target.z, v.target.z);
        EXPECT_EQ(back.theta, v.theta);
        EXPECT_EQ(back.phi, v.phi);
        EXPECT_EQ(back.d, v.d);
        EXPECT_EQ(back.fovy, v.fovy);
    }
}

TEST(Settings, MalformedCameraLinesChangeNothing) {
    const char *bad[] = {
        "",
        "camera",
        "camera theta=0 phi=0 d=5",                // no target
        "camera target=0,0 theta=0 phi=0 d=5",     // two coordinates
        "camera target=0,0,0 theta=x phi=0 d=5",   // not a number
        "camera target=0,0,0 theta=0 phi=0 d=-5",  // distance not positive
        "camera target=0,0,0 theta=0 phi=0 d=5 fovy=180",
        "camera target=0,0,0 theta=nan phi=0 d=5",       // not finite
        "camera target=0,0,0 theta=0 phi=0 d=5 zoom=2",  // unknown field
        "camera target=0,0,0 theta=0 phi=0 d=5 trailing",
    };
    for (const char *line : bad) {
        View v{{1, 2, 3}, 4, 0.5, 6, 30};
        EXPECT_FALSE(parse_view(line, v)) << line;
        EXPECT_EQ(v.target.x, 1) << line;
        EXPECT_EQ(v.d, 6) << line;
        EXPECT_EQ(v.fovy, 30) << line;
    }
    View keep{{0, 0, 0}, 0, 0, 1, 25};
    ASSERT_TRUE(parse_view("target=1,2,3 theta=0.5 phi=0.25 d=9", keep));
    EXPECT_EQ(keep.fovy, 25) << "fovy stays when the line leaves it out";
}

namespace {
std::map<std::string, std::string> g_env;
std::vector<std::string> g_bad;
const char *fake_getenv(const char *name) {
    auto it = g_env.find(name);
    return it == g_env.end() ? nullptr : it->second.c_str();
}
void note_bad(const char *name, const char *) { g_bad.push_back(name); }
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

    g_env = {{"Q4V_CAMERA", "somewhere"},
             {"Q4V_SCALE", "9"},
             {"Q4V_FRAMES", "-3"},
             {"Q4V_CONTINUOUS", "maybe"},
             {"Q4V_CAPTURE_DIR", ""}};
    g_bad.clear();
    Settings d = read_settings(fake_getenv, note_bad);
    EXPECT_EQ(g_bad, (std::vector<std::string>{"Q4V_CAMERA", "Q4V_SCALE", "Q4V_CAPTURE_DIR",
                                               "Q4V_FRAMES", "Q4V_CONTINUOUS"}));
    EXPECT_FALSE(d.camera.has_value());
    EXPECT_FALSE(d.scale.has_value());
    EXPECT_EQ(d.frames, 0);
    EXPECT_FALSE(d.continuous);
    EXPECT_EQ(d.capture_dir, ".");
}

TEST(Settings, FileNamesNeverLeaveTheFolder) {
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
    EXPECT_EQ(command_for_key(program, 'r'), nullptr) << "the program's r wins";
    EXPECT_EQ(command_keys(program, *reset), "Home (r is taken by the program)");
    EXPECT_EQ(command_for_special(special::Home, false)->command, Command::ResetCamera);

    // Letters and digits the toolkit does not use stay the program's.
    KeyTable none;
    for (unsigned char k : {'a', 'g', 'G', 'c', 'z', '0', '9', '+'})
        EXPECT_EQ(command_for_key(none, k), nullptr) << k;
    EXPECT_EQ(command_for_special(special::F12, true)->command, Command::CaptureWithControls);
    EXPECT_EQ(command_for_special(special::F12, false)->command, Command::Capture);
    EXPECT_EQ(command_for_special(special::Left, false), nullptr) << "arrows are not commands";
}

TEST(Bindings, EveryCommandHasAKeyAndNoKeyServesTwo) {
    const auto &all = commands();
    for (size_t i = 0; i < all.size(); ++i) {
        EXPECT_TRUE(all[i].key || all[i].special) << all[i].name;
        for (size_t j = i + 1; j < all.size(); ++j) {
            if (all[i].key) {
                EXPECT_NE(all[i].key, all[j].key) << all[i].name << " " << all[j].name;
            }
            if (all[i].special) {
                EXPECT_FALSE(all[i].special == all[j].special && all[i].shift == all[j].shift)
                    << all[i].name << " " << all[j].name;
            }
        }
    }
}
