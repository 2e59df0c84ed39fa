// The state line on the real programs: values set with the controls by hand
// come back pixel for pixel from Q4V_STATE, Q4V_STATE_FILE keeps them across
// runs (and a run killed while writing leaves the old file whole), skipped
// parts are named, and the X clipboard carries the line between programs and
// text from another X client into a typed value.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "xharness.h"

namespace {

using xh::Image;
using xh::Rgb;

bool near_rgb(Rgb a, Rgb b, int tol) {
    return std::abs(a.r - b.r) <= tol && std::abs(a.g - b.g) <= tol && std::abs(a.b - b.b) <= tol;
}

struct Box {
    int x0 = 1 << 30, y0 = 1 << 30, x1 = -1, y1 = -1;
    long n = 0;
    int cx() const { return (x0 + x1) / 2; }
    int cy() const { return (y0 + y1) / 2; }
};

// Boxes of one colour in a rectangle, split where a gap of more than 3
// pixels runs across x (split_on_x) or y.
std::vector<Box> boxes(const Image &img, Rgb colour, int tol, int x0, int y0, int x1, int y1,
                       bool split_on_x) {
    std::vector<std::pair<int, int>> pts;
    for (int y = y0; y < y1; ++y)
        for (int x = x0; x < x1; ++x)
            if (near_rgb(img.at(x, y), colour, tol)) pts.push_back({x, y});
    std::sort(pts.begin(), pts.end(),
              [&](auto a, auto b) { return split_on_x ? a.first < b.first : a.second < b.second; });
    std::vector<Box> out;
    int last = -1000;
    for (auto [x, y] : pts) {
        int key = split_on_x ? x : y;
        if (out.empty() || key - last > 3) out.push_back(Box{});
        last = key;
        Box &b = out.back();
        b.x0 = std::min(b.x0, x), b.y0 = std::min(b.y0, y);
        b.x1 = std::max(b.x1, x), b.y1 = std::max(b.y1, y);
        ++b.n;
    }
    out.erase(std::remove_if(out.begin(), out.end(), [](const Box &b) { return b.n < 10; }),
              out.end());
    return out;
}

// Switches (their marks, top to bottom) and vertical handles (left to right).
std::vector<Box> switch_marks(const Image &img) {
    return boxes(img, xh::imgui::kCheckMark, 10, 0, 0, img.w / 4, img.h / 3, false);
}
std::vector<Box> vertical_handles(const Image &img) {
    return boxes(img, xh::imgui::kGrab, 4, img.w * 3 / 4, 0, img.w, img.h * 4 / 5, true);
}

// The last line of `err` that starts with `prefix`.
std::string last_line(const std::string &err, const std::string &prefix) {
    std::string found;
    for (const std::string &l : xh::lines(err))
        if (l.compare(0, prefix.size(), prefix) == 0) found = l;
    return found;
}

// Types Shift+F4 and waits for the state line it prints.
std::string state_line(xh::App &app) {
    size_t before = xh::lines(app.err()).size();
    app.key("F4", true);
    for (double end = xh::now_s() + 30; xh::now_s() < end; xh::pause_ms(50)) {
        std::vector<std::string> all = xh::lines(app.err());
        for (size_t i = before; i < all.size(); ++i)
            if (all[i].rfind("showcase: state ", 0) == 0 || all[i].rfind("primer: state ", 0) == 0)
                return all[i];
    }
    return "";
}

// The value a line gives `name` (as the line writes it, quotes and all), or
// "" when it has none.
std::string value_in(const std::string &line, const std::string &name) {
    size_t at = line.find(" " + name + "=");
    if (at == std::string::npos) return "";
    size_t start = at + name.size() + 2;
    return line.substr(start, line.find(' ', start) - start);
}

// Where the pointer rests before a picture, over the scene's background.
void rest_pointer(xh::App &app) {
    app.move(30, app.height() / 2);
    app.wait_idle();
}

Image still(xh::App &app, const std::string &name) {
    Image img = app.grab_settled();
    img.save_png(xh::artifact_path("state-" + name + ".png"));
    return img;
}

std::string scratch(const std::string &name) {
    mkdir(STATE_SCRATCH, 0755);
    std::string path = std::string(STATE_SCRATCH) + "/" + name;
    return path;
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST(StateWindow, ValuesSetByHandComeBackPixelForPixel) {
    std::string line;
    Image first;
    {
        // Paused from the start, so that the ring stands still in both runs.
        xh::App app(xh::program_path("showcase"), {}, {{"Q4V_STATE", "paused=1"}});
        ASSERT_TRUE(app.wait_window());
        Image start = still(app, "by-hand-start");
        std::vector<Box> marks = switch_marks(start);
        std::vector<Box> handles = vertical_handles(start);
        ASSERT_EQ(marks.size(), 4u);
        ASSERT_EQ(handles.size(), 3u);            // ray, ang, alf
        app.click(marks[1].cx(), marks[1].cy());  // the torus off
        app.drag(handles[0].cx(), handles[0].cy(), handles[0].cx(), handles[0].cy() - 60);
        // A typed value for ang.
        app.move(handles[1].cx(), handles[1].cy());
        app.key_down("Control_L");
        app.click(handles[1].cx(), handles[1].cy());
        app.key_up("Control_L");
        app.type("123.25");
        app.key("Return");
        // And the camera turned by the mouse.
        app.drag(300, 300, 360, 270);
        rest_pointer(app);
        first = still(app, "by-hand");
        EXPECT_GT(first.diff(start), 1000);
        line = state_line(app);
        ASSERT_FALSE(line.empty()) << app.err();
        EXPECT_EQ(value_in(line, "\"torus \""), "0") << line;
        EXPECT_EQ(value_in(line, "ang"), "123.25") << line;
        EXPECT_NE(value_in(line, "ray"), "0.66") << line;
        EXPECT_NE(value_in(line, "theta"), "0.7853981633974483") << line;
        EXPECT_EQ(value_in(line, "paused"), "1") << line;
        app.key("Escape");
        EXPECT_EQ(app.wait_exit(), 0);
    }
    xh::App again(xh::program_path("showcase"), {}, {{"Q4V_STATE", line}});
    ASSERT_TRUE(again.wait_window());
    rest_pointer(again);
    Image second = still(again, "from-line");
    EXPECT_EQ(second.diff(first), 0);
    EXPECT_EQ(state_line(again), line);
    // Nothing was skipped.
    EXPECT_EQ(again.err().find("skipped"), std::string::npos) << again.err();
}

TEST(StateWindow, SkippedPartsAreNamedAndTheRestApplies) {
    xh::App app(xh::program_path("showcase"), {},
                {{"Q4V_STATE", "state nosuch=1 ray=7 alf=0 \"torus \"=0 paused=1"}});
    ASSERT_TRUE(app.wait_window());
    std::string line = state_line(app);
    EXPECT_EQ(value_in(line, "alf"), "0") << line;
    EXPECT_EQ(value_in(line, "\"torus \""), "0") << line;
    EXPECT_EQ(value_in(line, "ray"), "0.66") << line;
    EXPECT_EQ(value_in(line, "paused"), "1") << line;
    // Asked for again, printed again.
    EXPECT_EQ(state_line(app), line);
    std::string err = app.err();
    EXPECT_NE(err.find("showcase: Q4V_STATE: no control is labelled nosuch; nosuch=1 skipped\n"),
              std::string::npos)
        << err;
    EXPECT_NE(err.find("showcase: Q4V_STATE: ray=7 is outside its range (a number from 0.1 to 2); "
                       "skipped\n"),
              std::string::npos)
        << err;
    size_t skipped = 0;
    for (const std::string &l : xh::lines(err)) skipped += l.find("skipped") != std::string::npos;
    EXPECT_EQ(skipped, 2u) << err;
}

TEST(StateWindow, StateFileKeepsTheValuesAcrossRunsAndSurvivesAKill) {
    std::string path = scratch("showcase.state");
    unlink(path.c_str());
    std::string written;
    {
        xh::App app(xh::program_path("showcase"), {}, {{"Q4V_STATE_FILE", path}});
        ASSERT_TRUE(app.wait_window());
        std::vector<Box> marks = switch_marks(still(app, "file-start"));
        ASSERT_EQ(marks.size(), 4u);
        app.click(marks[0].cx(), marks[0].cy());  // the teapot off
        app.key("space");                         // paused
        written = state_line(app);
        app.key("Escape");
        EXPECT_EQ(app.wait_exit(), 0);
        EXPECT_EQ(value_in(written, "teapot"), "0") << written;
        EXPECT_EQ(read_file(path), written + "\n");
    }
    {
        xh::App app(xh::program_path("showcase"), {}, {{"Q4V_STATE_FILE", path}});
        ASSERT_TRUE(app.wait_window());
        EXPECT_EQ(switch_marks(still(app, "file-again")).size(), 3u);
        EXPECT_EQ(state_line(app), written);
        app.key("Escape");
        EXPECT_EQ(app.wait_exit(), 0);
        EXPECT_EQ(read_file(path), written + "\n");
    }
    // Killed half way through writing the next state: the file stays as it
    // was, whole, and the half-written one was another file of its folder.
    std::string log = scratch("killed-at");
    unlink(log.c_str());
    xh::App app(xh::program_path("showcase"), {},
                {{"Q4V_STATE_FILE", path},
                 {"Q4V_STATE", "ray=1.5"},
                 {"LD_PRELOAD", KILL_MID_WRITE},
                 {"KILL_MID_WRITE_PATH", path},
                 {"KILL_MID_WRITE_LOG", log}});
    ASSERT_TRUE(app.wait_window());
    EXPECT_EQ(value_in(state_line(app), "ray"), "1.5");
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 128 + SIGKILL);
    std::string temp = read_file(log);
    ASSERT_FALSE(temp.empty());
    EXPECT_EQ(temp.substr(0, temp.find_last_of('/')), path.substr(0, path.find_last_of('/')));
    EXPECT_NE(temp, path);
    EXPECT_EQ(read_file(path), written + "\n");
    unlink(temp.c_str());
}

std::string xclip_paste(const std::string &target = "UTF8_STRING") {
    std::string out;
    int rc = xh::run_on_display({XCLIP, "-o", "-selection", "clipboard", "-t", target}, 10, &out);
    return rc == 0 ? out : "(xclip failed)";
}

// xclip, on the private display, serving `text` for `loops` requests. xclip
// returns before its background half owns the selection, so this waits
// until a paste of its own reads the text (one request more is served for
// that one).
void xclip_copy(const std::string &text, int loops = 1) {
    std::string file = scratch("clip.txt");
    std::ofstream(file, std::ios::binary) << text;
    ASSERT_EQ(xh::run_on_display({XCLIP, "-selection", "clipboard", "-loops",
                                  std::to_string(loops + 1), "-i", file}),
              0);
    bool served = false;
    for (double end = xh::now_s() + 30; !served && xh::now_s() < end; xh::pause_ms(20))
        served = xclip_paste() == text;
    ASSERT_TRUE(served) << "xclip never served the text";
}

// The lines starting with "changed " that the probe printed, once at least
// `n` of them are there.
std::vector<std::string> changes(xh::App &app, size_t n) {
    std::vector<std::string> found;
    for (double end = xh::now_s() + 30; xh::now_s() < end; xh::pause_ms(50)) {
        found.clear();
        for (const std::string &l : xh::lines(app.out()))
            if (l.rfind("changed ", 0) == 0) found.push_back(l);
        if (found.size() >= n) break;
    }
    return found;
}

// Values a state line applies, from Q4V_STATE or pasted with Ctrl+V, are
// changes made through their controls: the change function of each value
// that moved runs once (a choice also by its name), and none runs for a
// value that stayed.
TEST(StateWindow, AppliedValuesRunTheChangeFunctions) {
    xh::App app(OPERATIONS_PROBE, {"switch", "colour", "choice"},
                {{"Q4V_STATE", "flag=1 tint=0.5,0.25,1,1 shape=torus"}});
    ASSERT_TRUE(app.wait_window()) << app.err();
    EXPECT_EQ(changes(app, 3),
              (std::vector<std::string>{"changed flag=1", "changed tint=0.5,0.25,1,1",
                                        "changed shape=2"}));
    rest_pointer(app);
    xclip_copy("state flag=1 tint=0.5,0.25,1,0.5 shape=0");
    app.key("v", false, true);  // Ctrl+V
    EXPECT_EQ(changes(app, 5), (std::vector<std::string>{
                                   "changed flag=1", "changed tint=0.5,0.25,1,1", "changed shape=2",
                                   "changed tint=0.5,0.25,1,0.5", "changed shape=0"}));
    xh::pause_ms(300);
    EXPECT_EQ(changes(app, 5).size(), 5u) << app.out();
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(10), 0);
    EXPECT_EQ(app.err(), "");
}

TEST(StateWindow, CopyInOneProgramPasteInAnotherCarriesTheView) {
    xh::App showcase(xh::program_path("showcase"), {},
                     {{"Q4V_STATE", "paused=1 target=0.5,0,0.25 theta=1.25 phi=0.5 d=9"}});
    ASSERT_TRUE(showcase.wait_window());
    rest_pointer(showcase);
    showcase.key("c", false, true);  // Ctrl+C
    std::string line = state_line(showcase);
    // Served to every client, as UTF-8, as ISO-8859-1 and with its targets.
    std::string copied;
    for (double end = xh::now_s() + 30; xh::now_s() < end && copied != line; xh::pause_ms(100))
        copied = xclip_paste();
    EXPECT_EQ(copied, line);
    EXPECT_EQ(xclip_paste("STRING"), line);
    std::string targets = xclip_paste("TARGETS");
    EXPECT_NE(targets.find("UTF8_STRING"), std::string::npos) << targets;
    EXPECT_NE(targets.find("STRING"), std::string::npos) << targets;

    xh::App primer(xh::program_path("primer"));
    ASSERT_TRUE(primer.wait_window());
    primer.key("v", false, true);  // Ctrl+V
    xh::pause_ms(1000);            // a pasted camera is flown to over a third of a second
    primer.key("F4");
    std::string camera;
    for (double end = xh::now_s() + 30; xh::now_s() < end && camera.empty(); xh::pause_ms(50))
        camera = last_line(primer.err(), "primer: camera ");
    EXPECT_EQ(camera, "primer: camera target=0.5,0,0.25 theta=1.25 phi=0.5 d=9 fovy=40");
    // Showcase's controls are not primer's: each is named once.
    EXPECT_NE(primer.err().find("primer: Ctrl+V: no control is labelled teapot; teapot=1 skipped"),
              std::string::npos)
        << primer.err();
    // The showcase still holds the clipboard after the other program read it.
    EXPECT_EQ(xclip_paste(), line);

    // Text that is no state line is said to be none, and changes nothing.
    xclip_copy("hello there");
    primer.key("v", false, true);
    std::string said;
    for (double end = xh::now_s() + 30; xh::now_s() < end && said.empty(); xh::pause_ms(50))
        said = last_line(primer.err(), "primer: Ctrl+V: the clipboard holds no state");
    EXPECT_EQ(said,
              "primer: Ctrl+V: the clipboard holds no state or camera line (\"hello there\"); "
              "nothing applied");
}

TEST(StateWindow, TypedValueFieldCopiesAndPastesThroughTheClipboard) {
    xh::App app(xh::program_path("primer"));
    ASSERT_TRUE(app.wait_window());
    std::vector<Box> handles = vertical_handles(still(app, "primer-field"));
    ASSERT_EQ(handles.size(), 1u);
    auto open_field = [&] {
        app.move(handles[0].cx(), handles[0].cy());
        app.key_down("Control_L");
        app.click(handles[0].cx(), handles[0].cy());
        app.key_up("Control_L");
    };
    // Copy: the field opens with its value selected.
    open_field();
    app.key("c", false, true);
    EXPECT_EQ(xclip_paste(), "50");
    app.key("Escape");
    // Paste: text copied by xclip replaces the selected value.
    xclip_copy("17");
    open_field();
    app.key("v", false, true);
    app.key("Return");
    EXPECT_EQ(value_in(state_line(app), "n"), "17");
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

// A line of many bad parts names the first twenty and counts the rest.
TEST(StateWindow, ManySkippedPartsAreCounted) {
    std::string line = "state";
    for (int i = 0; i < 500; ++i) line += " no" + std::to_string(i) + "=1";
    xh::App app(xh::program_path("showcase"), {}, {{"Q4V_STATE", line + " paused=1"}});
    ASSERT_TRUE(app.wait_window()) << app.err();
    EXPECT_EQ(value_in(state_line(app), "paused"), "1");
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
    std::vector<std::string> err;
    for (const std::string &l : xh::lines(app.err()))
        if (l.rfind("showcase: state ", 0) != 0) err.push_back(l);
    ASSERT_EQ(err.size(), 21u) << app.err();
    EXPECT_EQ(err[0], "showcase: Q4V_STATE: no control is labelled no0; no0=1 skipped");
    EXPECT_EQ(err[19], "showcase: Q4V_STATE: no control is labelled no19; no19=1 skipped");
    EXPECT_EQ(err[20], "showcase: Q4V_STATE: 480 more parts skipped");
}

// A read-only value or a button named in a line is said as such, not as
// a label no control has.
TEST(StateWindow, ReadOnlyValuesAndButtonsAreSaidAsSuch) {
    xh::App app(OPERATIONS_PROBE, {"values", "button"}, {{"Q4V_STATE", "time=4 reset=1 nosuch=2"}});
    ASSERT_TRUE(app.wait_window()) << app.err();
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
    EXPECT_EQ(xh::lines(app.err()),
              (std::vector<std::string>{
                  "operations_probe: Q4V_STATE: time is a read-only value; time=4 skipped",
                  "operations_probe: Q4V_STATE: reset is a button and holds no value; reset=1 "
                  "skipped",
                  "operations_probe: Q4V_STATE: no control is labelled nosuch; nosuch=2 skipped"}));
}

// A paste longer than any line the toolkit writes is refused in one line,
// at once, and the program goes on answering.
TEST(StateWindow, APasteTooLongIsRefusedInOneLine) {
    xh::App app(xh::program_path("showcase"), {}, {{"Q4V_STATE", "paused=1"}});
    ASSERT_TRUE(app.wait_window()) << app.err();
    rest_pointer(app);
    std::string line = state_line(app);
    std::string pasted = "state ";
    while (pasted.size() < (1u << 20) + 100) pasted += "\"\\";
    xclip_copy(pasted);
    double start = xh::now_s();
    app.key("v", false, true);  // Ctrl+V
    const std::string said =
        "showcase: Ctrl+V: the state line is longer than 1048576 bytes; nothing applied";
    std::string err;
    for (double end = xh::now_s() + 60; xh::now_s() < end; xh::pause_ms(20)) {
        err = app.err();
        if (err.find(said) != std::string::npos) break;
    }
    std::printf("refused after %.2f s\n", xh::now_s() - start);
    EXPECT_NE(err.find(said + "\n"), std::string::npos) << err;
    EXPECT_EQ(state_line(app), line);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(), 0);
}

// ---------------------------------------------------------------- the file itself

struct FileCase {
    const char *name;
    // Makes what the state file's path names in `dir`; returns the path.
    std::string (*make)(const std::string &dir);
    const char *said;  // the start of the one line said, or "" for none
    int status;
};
void PrintTo(const FileCase &c, std::ostream *os) { *os << c.name; }

std::string fresh_scratch(const std::string &name) {
    std::string dir = scratch(name);
    std::system(("rm -rf '" + dir + "'").c_str());
    mkdir(dir.c_str(), 0755);
    return dir;
}

std::string file_kind(const std::string &path) {
    struct stat st {};
    if (lstat(path.c_str(), &st) != 0) return "none";
    if (S_ISLNK(st.st_mode)) return "link";
    if (S_ISREG(st.st_mode)) return "file";
    if (S_ISFIFO(st.st_mode)) return "fifo";
    if (S_ISCHR(st.st_mode)) return "device";
    return "other";
}

const FileCase kFileCases[] = {
    {"fifo",
     [](const std::string &d) {
         std::string p = d + "/state";
         mkfifo(p.c_str(), 0644);
         return p;
     },
     "showcase: the state file ", 0},
    {"device",
     [](const std::string &d) {
         std::string p = d + "/state";
         mknod(p.c_str(), S_IFCHR | 0666, makedev(1, 3));  // as /dev/null
         return p;
     },
     "showcase: the state file ", 0},
    {"link_to_an_endless_device",
     [](const std::string &d) {
         std::string zero = d + "/zero";
         mknod(zero.c_str(), S_IFCHR | 0666, makedev(1, 5));  // as /dev/zero
         std::string p = d + "/state";
         symlink(zero.c_str(), p.c_str());
         return p;
     },
     "showcase: the state file ", 0},
    {"too_long",
     [](const std::string &d) {
         std::string p = d + "/state";
         std::ofstream(p) << "state " << std::string(2 << 20, 'x');
         return p;
     },
     "showcase: ", 0},
    {"missing_folder", [](const std::string &d) { return d + "/missing/state"; },
     "showcase: cannot write the state to ", 1},
};

class StateFile : public ::testing::TestWithParam<FileCase> {};

// What is not a regular file is said in one line and left as it was; the
// program starts at once and ends normally. A file too long is no line
// the toolkit wrote, and a state that cannot be written ends the run with
// status 1.
TEST_P(StateFile, OnlyARegularFileIsReadAndReplaced) {
    const FileCase &c = GetParam();
    std::string dir = fresh_scratch(std::string("file-") + c.name);
    std::string path = c.make(dir);
    std::string kind = file_kind(path);
    double start = xh::now_s();
    xh::App app(xh::program_path("showcase"), {}, {{"Q4V_STATE_FILE", path}});
    ASSERT_TRUE(app.wait_window(60)) << app.err();
    std::printf("the window opened after %.2f s\n", xh::now_s() - start);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(60), c.status) << app.err();
    std::vector<std::string> err = xh::lines(app.err());
    ASSERT_EQ(err.size(), 1u) << app.err();
    EXPECT_EQ(err[0].rfind(c.said, 0), 0u) << err[0];
    if (std::string(c.name) == "too_long") {
        EXPECT_EQ(err[0], "showcase: " + path +
                              ": the state line is longer than 1048576 bytes; nothing applied");
    } else if (c.status == 0) {
        EXPECT_NE(err[0].find("not a regular file; it is neither read nor replaced"),
                  std::string::npos)
            << err[0];
        EXPECT_EQ(file_kind(path), kind);
    }
    if (std::string(c.name) == "link_to_an_endless_device") {
        EXPECT_EQ(file_kind(dir + "/zero"), "device");
    }
}

INSTANTIATE_TEST_SUITE_P(, StateFile, ::testing::ValuesIn(kFileCases),
                         [](const auto &info) { return std::string(info.param.name); });

// A state file that is a link is followed: the file it names gets the
// line and the link stays; a name as long as a file name may be still
// saves; temporaries of ours that a killed run left behind go once they are
// old, and nothing else in the folder is touched.
TEST(StateFileKept, LinksLongNamesAndLeftTemporaries) {
    std::string dir = fresh_scratch("file-kept");
    std::string target = dir + "/kept.state", link = dir + "/link.state";
    ASSERT_EQ(symlink("kept.state", link.c_str()), 0);
    std::string longest = dir + "/" + std::string(255 - 6, 'n') + ".state";
    std::string stale = dir + "/.kept.state.q4v.abc123", young = dir + "/.kept.state.q4v.xyz789";
    std::string foreign = dir + "/.kept.state.backup", short_stale = dir + "/.q4v-state.Q1w2E3";
    for (const std::string &p : {stale, young, foreign, short_stale}) std::ofstream(p) << "x";
    timespec old[2] = {{std::time(nullptr) - 86400, 0}, {std::time(nullptr) - 86400, 0}};
    for (const std::string &p : {stale, foreign, short_stale})
        utimensat(AT_FDCWD, p.c_str(), old, 0);
    for (const std::string &path : {link, longest}) {
        xh::App app(xh::program_path("showcase"), {},
                    {{"Q4V_STATE_FILE", path}, {"Q4V_STATE", "paused=1"}});
        ASSERT_TRUE(app.wait_window()) << app.err();
        std::string line = state_line(app);
        app.key("Escape");
        EXPECT_EQ(app.wait_exit(), 0) << app.err();
        EXPECT_EQ(app.err().find("cannot"), std::string::npos) << app.err();
        EXPECT_EQ(read_file(path), line + "\n") << path;
    }
    EXPECT_EQ(file_kind(link), "link");
    EXPECT_EQ(file_kind(target), "file");
    EXPECT_EQ(file_kind(stale), "none");
    EXPECT_EQ(file_kind(short_stale), "none");
    EXPECT_EQ(file_kind(young), "file");
    EXPECT_EQ(file_kind(foreign), "file");
}

}  // namespace
