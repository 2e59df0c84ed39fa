// Recording videos: F7 and Q4V_FRAMES with Q4V_RECORD=mp4 write an H.264
// file through ffmpeg. The videos are read back with ffprobe and ffmpeg and
// compared with the pictures the same runs save, frame by frame where the
// probe spells its animation step in every picture.
#include <dirent.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "xharness.h"

namespace fs = std::filesystem;
using xh::Image;
using xh::Rgb;

namespace {

using xh::test_name;

constexpr int kWidth = 768, kHeight = 512;

// The viewer's probe, from the build under test.
std::string probe_program() {
    const char *root = std::getenv("XH_BUILD_ROOT");
    return root && *root ? std::string(root) + "/tests/viewer/viewer_probe" : VIEWER_PROBE;
}

std::string fresh_dir() { return xh::fresh_dir(VIDEO_SCRATCH); }

std::set<std::string> files_in(const std::string &dir) {
    std::set<std::string> names;
    for (const auto &e : fs::directory_iterator(dir)) names.insert(e.path().filename().string());
    return names;
}

// Runs a program and returns what it wrote on stdout (stderr is dropped).
std::string run(const std::vector<std::string> &args) {
    int fds[2];
    if (pipe(fds) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(fds[1], 1);
        int null = open("/dev/null", O_WRONLY);
        dup2(null, 2);
        close(fds[0]);
        std::vector<char *> argv;
        for (const std::string &a : args) argv.push_back(const_cast<char *>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(fds[1]);
    std::string out;
    char buf[1 << 16];
    for (ssize_t n; (n = read(fds[0], buf, sizeof buf)) > 0;) out.append(buf, n);
    close(fds[0]);
    int status;
    waitpid(pid, &status, 0);
    return out;
}

struct VideoInfo {
    std::string codec, pix_fmt, rate;
    int w = 0, h = 0;
    long frames = -1;
};

// What ffprobe reads from the file; the frames are counted by decoding them.
VideoInfo probe(const std::string &path) {
    std::string out =
        run({"ffprobe", "-v", "error", "-count_frames", "-select_streams", "v:0", "-show_entries",
             "stream=codec_name,pix_fmt,width,height,r_frame_rate,nb_read_frames", "-of",
             "default=noprint_wrappers=1", path});
    VideoInfo v;
    for (const std::string &l : xh::lines(out)) {
        size_t eq = l.find('=');
        if (eq == std::string::npos) continue;
        std::string key = l.substr(0, eq), value = l.substr(eq + 1);
        if (key == "codec_name") v.codec = value;
        if (key == "pix_fmt") v.pix_fmt = value;
        if (key == "r_frame_rate") v.rate = value;
        if (key == "width") v.w = std::atoi(value.c_str());
        if (key == "height") v.h = std::atoi(value.c_str());
        if (key == "nb_read_frames") v.frames = std::atol(value.c_str());
    }
    return v;
}

// Every frame of a w x h video, decoded to RGB.
std::vector<Image> decode(const std::string &path, int w, int h) {
    std::string raw =
        run({"ffmpeg", "-v", "error", "-i", path, "-f", "rawvideo", "-pix_fmt", "rgb24", "-"});
    std::vector<Image> frames;
    size_t size = static_cast<size_t>(w) * h * 3;
    for (size_t at = 0; size && at + size <= raw.size(); at += size) {
        Image img;
        img.w = w;
        img.h = h;
        img.rgb.assign(raw.begin() + at, raw.begin() + at + size);
        frames.push_back(std::move(img));
    }
    return frames;
}

// Mean absolute difference per channel, in levels of 255; pictures of
// different sizes differ completely.
double mean_difference(const Image &a, const Image &b) {
    if (a.w != b.w || a.h != b.h || a.rgb.empty()) return 255;
    double sum = 0;
    for (size_t i = 0; i < a.rgb.size(); ++i) sum += std::abs(a.rgb[i] - b.rgb[i]);
    return sum / a.rgb.size();
}

int distance(Rgb a, Rgb b) {
    return std::max({std::abs(a.r - b.r), std::abs(a.g - b.g), std::abs(a.b - b.b)});
}

// The step the probe's strip of twelve squares spells at the bottom of the
// picture (white one, grey zero, lowest bit on the left); -1 if none.
long shown_step(const Image &img) {
    int x0 = img.w / 2 - 72, y = img.h - 10;
    long v = 0;
    for (int bit = 0; bit < 12; ++bit) {
        Rgb c = img.at(x0 + bit * 12 + 4, y);
        if (distance(c, Rgb{255, 255, 255}) <= 30)
            v |= 1L << bit;
        else if (distance(c, Rgb{77, 77, 77}) > 30)
            return -1;
    }
    return v;
}

// The steps shown by every frame follow one another, from the first one's.
void expect_consecutive_steps(const std::vector<Image> &frames) {
    ASSERT_FALSE(frames.empty());
    long first = shown_step(frames[0]);
    ASSERT_GE(first, 0) << "the first frame shows no step";
    for (size_t i = 0; i < frames.size(); ++i)
        ASSERT_EQ(shown_step(frames[i]), (first + static_cast<long>(i)) % 4096) << "frame " << i;
}

std::vector<std::string> lines_with(const std::string &text, const std::string &part) {
    std::vector<std::string> out;
    for (const std::string &l : xh::lines(text))
        if (l.find(part) != std::string::npos) out.push_back(l);
    return out;
}

// The N of the one "recorded N frames into <path>" line, -1 if there is
// not exactly one such line for that path.
long recorded_into(const std::string &err, const std::string &program, const std::string &path) {
    long n = -1;
    int lines = 0;
    for (const std::string &l : xh::lines(err)) {
        std::string head = program + ": recorded ", tail = " frames into " + path;
        if (l.compare(0, head.size(), head) == 0 && l.size() > tail.size() &&
            l.compare(l.size() - tail.size(), tail.size(), tail) == 0) {
            n = std::atol(l.c_str() + head.size());
            ++lines;
        }
    }
    return lines == 1 ? n : -1;
}

std::map<std::string, std::string> settings(const std::string &dir,
                                            std::map<std::string, std::string> more = {}) {
    more.emplace("Q4V_CAPTURE_DIR", dir);
    more.emplace("Q4V_SCALE", "1");
    return more;
}

// Runs `program` headless to its end; returns the exit status.
int run_headless(xh::App &app) { return app.wait_exit(60); }

// The encoder the program started, as a child process named ffmpeg.
pid_t encoder_of(pid_t parent) {
    DIR *proc = opendir("/proc");
    pid_t found = -1;
    while (dirent *e = proc ? readdir(proc) : nullptr) {
        pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t close = stat.rfind(')');
        if (close == std::string::npos || stat.find("(ffmpeg)") == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char st;
        long ppid = 0;
        rest >> st >> ppid;
        if (ppid == parent) found = pid;
    }
    if (proc) closedir(proc);
    return found;
}

bool wait_for(const std::function<bool()> &done, double timeout_s = 30) {
    double end = xh::now_s() + timeout_s;
    while (!done()) {
        if (xh::now_s() > end) return false;
        xh::pause_ms(20);
    }
    return true;
}

}  // namespace

// ---------------------------------------------------------------- headless

TEST(HeadlessVideo, SixtyFramesAtSixtyPerSecondMatchThePicturesOfTheSameFrames) {
    std::string dir = fresh_dir();
    xh::App app(xh::program_path("showcase"), {},
                settings(dir, {{"Q4V_FRAMES", "60"}, {"Q4V_RECORD", "mp4"}}));
    ASSERT_EQ(run_headless(app), 0) << app.err();
    std::string path = dir + "/showcase-rec01.mp4";
    EXPECT_EQ(recorded_into(app.err(), "showcase", path), 60) << app.err();
    EXPECT_EQ(files_in(dir), std::set<std::string>{"showcase-rec01.mp4"})
        << "the video instead of the last picture, no temporary file left";
    VideoInfo v = probe(path);
    EXPECT_EQ(v.codec, "h264");
    EXPECT_EQ(v.pix_fmt, "yuv420p");
    EXPECT_EQ(v.rate, "60/1");
    EXPECT_EQ(v.w, kWidth);
    EXPECT_EQ(v.h, kHeight);
    EXPECT_EQ(v.frames, 60);
    std::vector<Image> frames = decode(path, kWidth, kHeight);
    ASSERT_EQ(frames.size(), 60u);

    // The same runs as pictures: frame 1 and frame 60.
    Image first, last;
    for (const char *n : {"1", "60"}) {
        std::string pdir = fresh_dir();
        xh::App still(xh::program_path("showcase"), {}, settings(pdir, {{"Q4V_FRAMES", n}}));
        ASSERT_EQ(run_headless(still), 0) << still.err();
        (std::string(n) == "1" ? first : last) = xh::Image::load_png(pdir + "/showcase-0001.png");
    }
    ASSERT_FALSE(first.empty());
    ASSERT_FALSE(last.empty());
    frames[0].save_png(xh::artifact_path("video-showcase-frame0.png"));
    frames[59].save_png(xh::artifact_path("video-showcase-frame59.png"));
    // Within what H.264 at this quality and yuv420p's half-size colour lose.
    EXPECT_LT(mean_difference(frames[0], first), 2.5);
    EXPECT_LT(mean_difference(frames[59], last), 2.5);
    EXPECT_GT(mean_difference(first, last), 0.5) << "the animation moved between them";
    EXPECT_LT(mean_difference(frames[0], first), mean_difference(frames[0], last));
    EXPECT_LT(mean_difference(frames[59], last), mean_difference(frames[59], first));
}

TEST(HeadlessVideo, EveryStepIsOneFrame) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir, {{"Q4V_FRAMES", "90"}, {"Q4V_RECORD", "mp4"}}));
    ASSERT_EQ(run_headless(app), 0) << app.err();
    std::string path = dir + "/viewer_probe-rec01.mp4";
    EXPECT_EQ(recorded_into(app.err(), "viewer_probe", path), 90) << app.err();
    std::vector<Image> frames = decode(path, kWidth, kHeight);
    ASSERT_EQ(frames.size(), 90u);
    EXPECT_EQ(shown_step(frames[0]), 0);
    expect_consecutive_steps(frames);
}

TEST(HeadlessVideo, EndsWithAnErrorWhenTheVideoIsIncomplete) {
    // Stopped long before its frames are done: the frames so far are kept
    // as a playable video, and the status says it is not what was asked for.
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {},
                settings(dir, {{"Q4V_FRAMES", "1000000"}, {"Q4V_RECORD", "mp4"}}));
    ASSERT_TRUE(wait_for([&] { return !lines_with(app.err(), "recording a video").empty(); }));
    xh::pause_ms(500);
    kill(app.pid(), SIGTERM);
    EXPECT_NE(app.wait_exit(30), 0) << app.err();
    std::string path = dir + "/viewer_probe-rec01.mp4";
    long n = recorded_into(app.err(), "viewer_probe", path);
    ASSERT_GT(n, 0) << app.err();
    EXPECT_LT(n, 1000000);
    EXPECT_EQ(probe(path).frames, n);
    EXPECT_EQ(files_in(dir), std::set<std::string>{"viewer_probe-rec01.mp4"});
}

// ---------------------------------------------------------------- F7

TEST(RecordKey, F7TwiceGivesAPlayableVideoOfEveryStep) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir));
    ASSERT_TRUE(app.wait_window());
    app.key("F7");
    std::string path = dir + "/viewer_probe-rec01.mp4";
    ASSERT_TRUE(wait_for([&] {
        return !lines_with(app.err(), "viewer_probe: recording a video into " + path).empty();
    })) << app.err();
    xh::pause_ms(700);
    Image during = app.grab();
    during.save_png(xh::artifact_path("video-recording.png"));
    app.key("F7");
    ASSERT_TRUE(wait_for([&] { return recorded_into(app.err(), "viewer_probe", path) >= 0; }))
        << app.err();
    long n = recorded_into(app.err(), "viewer_probe", path);
    EXPECT_GE(n, 5);
    VideoInfo v = probe(path);
    EXPECT_EQ(v.frames, n);
    EXPECT_EQ(v.w, kWidth);
    EXPECT_EQ(v.h, kHeight);
    EXPECT_EQ(v.rate, "60/1");
    std::vector<Image> frames = decode(path, kWidth, kHeight);
    ASSERT_EQ(static_cast<long>(frames.size()), n);
    expect_consecutive_steps(frames);
    // The window says it records, and for how long; the video does not.
    const char *font = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    Image top = during.crop(kWidth / 4, 0, kWidth / 2, 60);
    EXPECT_GT(xh::find_text(top, "recording", font, 11, 16).score, 0.85);
    Image top_video = frames.back().crop(kWidth / 4, 0, kWidth / 2, 60);
    EXPECT_LT(xh::find_text(top_video, "recording", font, 11, 16).score, 0.8);

    // A second take gets the next name.
    app.key("F7");
    xh::pause_ms(300);
    app.key("F7");
    std::string second = dir + "/viewer_probe-rec02.mp4";
    ASSERT_TRUE(wait_for([&] { return recorded_into(app.err(), "viewer_probe", second) >= 0; }))
        << app.err();
    EXPECT_EQ(probe(second).frames, recorded_into(app.err(), "viewer_probe", second));
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(10), 0);
    EXPECT_EQ(files_in(dir),
              (std::set<std::string>{"viewer_probe-rec01.mp4", "viewer_probe-rec02.mp4"}));
}

TEST(RecordKey, AnOddWindowGivesAVideoOfTheEvenSizeBelow) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir));
    ASSERT_TRUE(app.wait_window());
    app.resize(401, 301);
    ASSERT_TRUE(wait_for([&] { return app.width() == 401 && app.height() == 301; }));
    xh::pause_ms(200);
    app.key("F7");
    xh::pause_ms(500);
    app.key("F7");
    std::string path = dir + "/viewer_probe-rec01.mp4";
    ASSERT_TRUE(wait_for([&] { return recorded_into(app.err(), "viewer_probe", path) >= 0; }))
        << app.err();
    VideoInfo v = probe(path);
    EXPECT_EQ(v.w, 400);
    EXPECT_EQ(v.h, 300);
    EXPECT_EQ(v.frames, recorded_into(app.err(), "viewer_probe", path));
    std::vector<Image> frames = decode(path, 400, 300);
    ASSERT_FALSE(frames.empty());
    expect_consecutive_steps(frames);
}

// A take cut short by the end of the program keeps the frames so far as a
// playable video under its name, and says so.
struct Ending {
    const char *name;
    void (*end)(xh::App &);
};

class TakeEnds : public ::testing::TestWithParam<Ending> {};

TEST_P(TakeEnds, KeepAPlayableVideoOfTheFramesSoFar) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir));
    ASSERT_TRUE(app.wait_window());
    app.key("F7");
    ASSERT_TRUE(wait_for([&] { return !lines_with(app.err(), "recording a video").empty(); }));
    xh::pause_ms(600);
    GetParam().end(app);
    EXPECT_EQ(app.wait_exit(20), 0) << app.err();
    std::string path = dir + "/viewer_probe-rec01.mp4";
    long n = recorded_into(app.err(), "viewer_probe", path);
    ASSERT_GT(n, 0) << app.err();
    EXPECT_EQ(probe(path).frames, n);
    std::vector<Image> frames = decode(path, kWidth, kHeight);
    ASSERT_EQ(static_cast<long>(frames.size()), n);
    expect_consecutive_steps(frames);
    // The last frame drawn is in the video: the animation stepped once
    // after it.
    std::vector<std::string> exit_line = lines_with(app.out(), "exit pas=");
    ASSERT_EQ(exit_line.size(), 1u) << app.out();
    long steps = std::atol(exit_line[0].c_str() + exit_line[0].find('=') + 1);
    EXPECT_EQ(shown_step(frames.back()), (steps - 1) % 4096);
    EXPECT_EQ(files_in(dir), std::set<std::string>{"viewer_probe-rec01.mp4"});
}

INSTANTIATE_TEST_SUITE_P(
    , TakeEnds,
    ::testing::Values(Ending{"SIGTERM", [](xh::App &a) { kill(a.pid(), SIGTERM); }},
                      Ending{"SIGINT", [](xh::App &a) { kill(a.pid(), SIGINT); }},
                      Ending{"Escape", [](xh::App &a) { a.key("Escape"); }},
                      Ending{"CloseButton", [](xh::App &a) { a.close_button(); }}),
    [](const auto &info) { return std::string(info.param.name); });

TEST(RecordKey, AnEncoderThatDiesLeavesNoFileAndSaysSo) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir));
    ASSERT_TRUE(app.wait_window());
    app.key("F7");
    ASSERT_TRUE(wait_for([&] { return !lines_with(app.err(), "recording a video").empty(); }));
    xh::pause_ms(300);
    pid_t encoder = encoder_of(app.pid());
    ASSERT_GT(encoder, 0) << "no ffmpeg under the program";
    kill(encoder, SIGKILL);
    ASSERT_TRUE(wait_for([&] { return !lines_with(app.err(), "no video was kept").empty(); }))
        << app.err();
    std::vector<std::string> said = lines_with(app.err(), "no video was kept");
    ASSERT_EQ(said.size(), 1u);
    EXPECT_NE(said[0].find("ffmpeg"), std::string::npos) << said[0];
    EXPECT_TRUE(files_in(dir).empty()) << "a partial video is not left behind";
    // The program goes on, and records again.
    app.key("F7");
    xh::pause_ms(300);
    app.key("F7");
    std::string path = dir + "/viewer_probe-rec01.mp4";
    ASSERT_TRUE(wait_for([&] { return recorded_into(app.err(), "viewer_probe", path) > 0; }))
        << app.err();
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(10), 0);
}

// ---------------------------------------------------------------- choice

TEST(RecordChoice, WithoutFfmpegF7WritesNumberedPicturesAndSaysSoOnce) {
    std::string dir = fresh_dir();
    std::string bin = dir + "/empty-bin";
    fs::create_directories(bin);
    std::string pictures = dir + "/pictures";
    fs::create_directories(pictures);
    xh::App app(probe_program(), {}, settings(pictures, {{"PATH", bin}}));
    ASSERT_TRUE(app.wait_window());
    for (int take = 1; take <= 2; ++take) {
        app.key("F7");
        xh::pause_ms(300);
        app.key("F7");
        ASSERT_TRUE(wait_for([&] {
            return lines_with(app.err(), "viewer_probe: recorded ").size() ==
                   static_cast<size_t>(take);
        })) << app.err();
    }
    EXPECT_EQ(lines_with(app.err(), "viewer_probe: ").size(), 5u) << app.err();
    EXPECT_EQ(lines_with(app.err(),
                         "viewer_probe: a video needs ffmpeg on the PATH; recording "
                         "numbered PNG files instead")
                  .size(),
              1u)
        << app.err();
    std::set<std::string> names = files_in(pictures);
    EXPECT_TRUE(names.count("viewer_probe-rec01-000000.png")) << app.err();
    EXPECT_TRUE(names.count("viewer_probe-rec02-000000.png")) << app.err();
    for (const std::string &n : names) EXPECT_EQ(n.substr(n.size() - 4), ".png") << n;
}

TEST(RecordChoice, PngChosenWithFfmpegThere) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir, {{"Q4V_RECORD", "png"}}));
    ASSERT_TRUE(app.wait_window());
    app.key("F7");
    xh::pause_ms(300);
    app.key("F7");
    ASSERT_TRUE(wait_for([&] { return !lines_with(app.err(), ": recorded ").empty(); }));
    EXPECT_TRUE(lines_with(app.err(), "ffmpeg").empty()) << app.err();
    EXPECT_TRUE(files_in(dir).count("viewer_probe-rec01-000000.png")) << app.err();
}

TEST(RecordChoice, HeadlessVideoWithoutFfmpegEndsWithAnError) {
    std::string dir = fresh_dir();
    std::string bin = dir + "/empty-bin";
    fs::create_directories(bin);
    std::string out = dir + "/out";
    fs::create_directories(out);
    xh::App app(probe_program(), {},
                settings(out, {{"PATH", bin}, {"Q4V_FRAMES", "3"}, {"Q4V_RECORD", "mp4"}}));
    EXPECT_NE(run_headless(app), 0) << app.err();
    EXPECT_EQ(lines_with(app.err(),
                         "viewer_probe: Q4V_RECORD=mp4: a video needs ffmpeg on the "
                         "PATH; saving the last picture instead")
                  .size(),
              1u)
        << app.err();
    EXPECT_EQ(files_in(out), std::set<std::string>{"viewer_probe-0001.png"});
}

TEST(RecordChoice, AnUnknownFormatIsRefused) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir, {{"Q4V_RECORD", "avi"}, {"Q4V_FRAMES", "2"}}));
    EXPECT_EQ(run_headless(app), 0) << app.err();
    EXPECT_EQ(lines_with(app.err(), "Q4V_RECORD").size(), 1u) << app.err();
    EXPECT_EQ(files_in(dir), std::set<std::string>{"viewer_probe-0001.png"});
}

// ---------------------------------------------------------------- faulty encoders

namespace {

// The real encoder, for the stand-ins that run it.
std::string real_ffmpeg() {
    for (const char *dir : {"/usr/bin", "/usr/local/bin", "/bin"}) {
        std::string p = std::string(dir) + "/ffmpeg";
        if (access(p.c_str(), X_OK) == 0) return p;
    }
    return "ffmpeg";
}

// A folder `bin` holding an `ffmpeg` that runs `script` (a shell script's
// body; $REAL is the real ffmpeg), put first on the PATH.
std::map<std::string, std::string> stand_in(const std::string &dir, const std::string &script,
                                            std::map<std::string, std::string> more = {}) {
    std::string bin = dir + "/bin";
    fs::create_directories(bin);
    std::ofstream(bin + "/ffmpeg") << "#!/bin/bash\nREAL='" << real_ffmpeg() << "'\n"
                                   << script << "\n";
    fs::permissions(bin + "/ffmpeg", fs::perms::owner_all | fs::perms::group_read |
                                         fs::perms::group_exec | fs::perms::others_read |
                                         fs::perms::others_exec);
    const char *path = std::getenv("PATH");
    more.emplace("PATH", bin + ":" + (path ? path : "/usr/bin:/bin"));
    return more;
}

// Every process whose parent is `parent`.
std::vector<pid_t> children_of(pid_t parent) {
    std::vector<pid_t> found;
    DIR *proc = opendir("/proc");
    while (dirent *e = proc ? readdir(proc) : nullptr) {
        pid_t pid = std::atoi(e->d_name);
        if (pid <= 0) continue;
        std::ifstream in("/proc/" + std::string(e->d_name) + "/stat");
        std::string stat((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        size_t close = stat.rfind(')');
        if (close == std::string::npos) continue;
        std::istringstream rest(stat.substr(close + 2));
        char st;
        long ppid = 0;
        rest >> st >> ppid;
        if (ppid == parent) found.push_back(pid);
    }
    if (proc) closedir(proc);
    return found;
}

bool alive(pid_t pid) { return kill(pid, 0) == 0; }

// The program's files with no name: hidden temporaries count as files in
// the folder already, so this is every entry of the folder.
std::set<std::string> left_in(const std::string &dir) {
    std::set<std::string> names = files_in(dir);
    names.erase("bin");
    names.erase("disk");
    return names;
}

}  // namespace

// An encoder that exits 0 without a whole file (ffmpeg does so when the
// disk fills while it writes its index): no file is kept, one line says
// why, and a counted run ends with status 1.
struct BrokenFile {
    const char *name;
    const char *script;
    const char *reason;  // a part of the line
};

void PrintTo(const BrokenFile &c, std::ostream *os) { *os << c.name; }

class IncompleteVideo : public ::testing::TestWithParam<BrokenFile> {};

TEST_P(IncompleteVideo, LeavesNoFileAndEndsWithAnError) {
    const BrokenFile &c = GetParam();
    std::string dir = fresh_dir();
    xh::App app(
        probe_program(), {},
        settings(dir, stand_in(dir, c.script, {{"Q4V_FRAMES", "30"}, {"Q4V_RECORD", "mp4"}})));
    EXPECT_EQ(run_headless(app), 1) << app.err();
    std::vector<std::string> said = lines_with(app.err(), "no video was kept");
    ASSERT_EQ(said.size(), 1u) << app.err();
    EXPECT_NE(said[0].find("of the 30 frames recorded: "), std::string::npos) << said[0];
    EXPECT_NE(said[0].find(c.reason), std::string::npos) << said[0];
    EXPECT_TRUE(lines_with(app.err(), "recorded 30 frames into").empty()) << app.err();
    EXPECT_TRUE(left_in(dir).empty()) << "no video and no temporary file";
}

INSTANTIATE_TEST_SUITE_P(
    , IncompleteVideo,
    ::testing::Values(
        BrokenFile{"NothingWritten", "cat >/dev/null\nexit 0", "ffmpeg wrote an empty file"},
        // The real video, cut where a full disk cut it, with no index.
        BrokenFile{
            "CutShort",
            "args=(\"$@\")\ntmp=$(mktemp)\nargs[$#-1]=$tmp\n\"$REAL\" \"${args[@]}\" || "
            "exit $?\nhead -c $(($(stat -c %s \"$tmp\") / 2)) \"$tmp\" >&3\nrm -f \"$tmp\"\nexit 0",
            "the disk may be full"},
        // The real video without its index box, as ffmpeg leaves it when it
        // cannot write the trailer.
        BrokenFile{"NoIndex",
                   "args=(\"$@\")\ntmp=$(mktemp)\nargs[$#-1]=$tmp\n\"$REAL\" \"${args[@]}\" || "
                   "exit $?\npython3 - \"$tmp\" <<'PY' >&3\nimport struct, sys\n"
                   "d = open(sys.argv[1], 'rb').read()\nout = b''\ni = 0\n"
                   "while i < len(d):\n    n, = struct.unpack('>I', d[i:i+4])\n"
                   "    if d[i+4:i+8] != b'moov': out += d[i:i+n]\n    i += n\n"
                   "sys.stdout.buffer.write(out)\nPY\nrm -f \"$tmp\"\nexit 0",
                   "no index"}),
    [](const auto &info) { return std::string(info.param.name); });

// A real full disk: a small file system of the test's own as the capture
// folder (this needs the right to mount, which a root test run has).
TEST(FullDisk, AVideoThatDoesNotFitLeavesNoFile) {
    std::string dir = fresh_dir();
    std::string disk = dir + "/disk";
    fs::create_directories(disk);
    if (xh::run_on_display({"mount", "-t", "tmpfs", "-o", "size=8k", "tmpfs", disk}) != 0)
        GTEST_SKIP() << "cannot mount a small file system here";
    struct Unmount {
        std::string path;
        ~Unmount() { xh::run_on_display({"umount", "-l", path}); }
    } unmount{disk};
    xh::App app(probe_program(), {},
                settings(disk, {{"Q4V_FRAMES", "120"}, {"Q4V_RECORD", "mp4"}}));
    EXPECT_EQ(run_headless(app), 1) << app.err();
    EXPECT_EQ(lines_with(app.err(), "no video was kept").size(), 1u) << app.err();
    EXPECT_TRUE(lines_with(app.err(), "recorded 120 frames into").empty()) << app.err();
    EXPECT_TRUE(files_in(disk).empty()) << app.err();
}

// F7 twice in one frame: a take of no frame leaves no file, and says so.
TEST(RecordKey, ATakeOfNoFrameLeavesNoFile) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir));
    ASSERT_TRUE(app.wait_window());
    app.focus();
    int takes = 10;
    for (int i = 0; i < takes; ++i) {
        // Both presses reach the program together; most land in one frame.
        ASSERT_EQ(xh::run_on_display({"xdotool", "key", "--delay", "0", "F7", "F7"}), 0);
        xh::pause_ms(50);
    }
    app.wait_idle(10);
    ASSERT_TRUE(wait_for(
        [&] {
            return lines_with(app.err(), "recorded ").size() +
                       lines_with(app.err(), "no frame was recorded; no video kept").size() ==
                   static_cast<size_t>(takes);
        },
        60))
        << app.err();
    size_t empty = lines_with(app.err(), "no frame was recorded; no video kept").size();
    std::printf("takes of no frame: %zu of %d\n", empty, takes);
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(20), 0) << app.err();
    // Every file left is a video of the frames its line says.
    for (const std::string &name : left_in(dir)) {
        std::string path = dir + "/" + name;
        long n = recorded_into(app.err(), "viewer_probe", path);
        EXPECT_GT(n, 0) << name << "\n" << app.err();
        EXPECT_EQ(probe(path).frames, n) << name;
    }
    EXPECT_EQ(left_in(dir).size(), takes - empty) << app.err();
}

// An encoder that stops taking frames, or takes them and never ends, does
// not freeze the program: Escape, a signal or the close button end it at
// once, the encoder is ended with it and no file stays behind; left alone,
// the take ends by itself after the time limit and the window goes on.
struct Stuck {
    const char *name;
    const char *script;
    bool stop_take;  // F7 again before the ending (the wait for the encoder's end)
    void (*end)(xh::App &);
};

void PrintTo(const Stuck &c, std::ostream *os) { *os << c.name; }

class StuckEncoder : public ::testing::TestWithParam<Stuck> {};

const char *const kNeverReads = "exec sleep 1000";
const char *const kNeverEnds = "cat >/dev/null\nexec sleep 1000";

TEST_P(StuckEncoder, NeverHoldsTheProgram) {
    const Stuck &c = GetParam();
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir, stand_in(dir, c.script)));
    ASSERT_TRUE(app.wait_window());
    app.key("F7");
    ASSERT_TRUE(wait_for([&] { return !lines_with(app.err(), "recording a video").empty(); }));
    std::vector<pid_t> encoders;
    ASSERT_TRUE(wait_for([&] { return !(encoders = children_of(app.pid())).empty(); }));
    xh::pause_ms(1500);  // long enough for the frames to fill the pipe
    if (c.stop_take) {
        app.key("F7");
        xh::pause_ms(1500);
    }
    double t0 = xh::now_s();
    c.end(app);
    int status = app.wait_exit(60);
    double took = xh::now_s() - t0;
    std::printf("%s: ended %.2f s after it was asked\n", c.name, took);
    EXPECT_EQ(status, 0) << app.err();
    EXPECT_LT(took, 8.0) << "within the time limit, not after it";
    for (pid_t p : encoders) {
        EXPECT_FALSE(alive(p)) << "the encoder " << p << " is left running";
        if (alive(p)) kill(p, SIGKILL);  // not left to outlive the test
    }
    EXPECT_EQ(lines_with(app.err(), "no video was kept").size(), 1u) << app.err();
    EXPECT_TRUE(left_in(dir).empty()) << app.err();
}

INSTANTIATE_TEST_SUITE_P(
    , StuckEncoder,
    ::testing::Values(
        Stuck{"NeverReadsEscape", kNeverReads, false, [](xh::App &a) { a.key("Escape"); }},
        Stuck{"NeverReadsSIGTERM", kNeverReads, false, [](xh::App &a) { kill(a.pid(), SIGTERM); }},
        Stuck{"NeverReadsCloseButton", kNeverReads, false, [](xh::App &a) { a.close_button(); }},
        Stuck{"NeverEndsEscape", kNeverEnds, true, [](xh::App &a) { a.key("Escape"); }},
        Stuck{"NeverEndsSIGTERM", kNeverEnds, true, [](xh::App &a) { kill(a.pid(), SIGTERM); }}),
    [](const auto &info) { return std::string(info.param.name); });

// Left alone, a take whose encoder takes no frame ends by itself; the
// program then answers again and records with the next take.
TEST(StuckTake, EndsByItselfAfterTheTimeLimit) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir, stand_in(dir, kNeverReads)));
    ASSERT_TRUE(app.wait_window());
    double t0 = xh::now_s();
    app.key("F7");
    std::vector<pid_t> encoders;
    wait_for([&] { return !(encoders = children_of(app.pid())).empty(); });
    struct EndLeftOvers {
        std::vector<pid_t> &pids;
        ~EndLeftOvers() {
            for (pid_t p : pids)
                if (alive(p)) kill(p, SIGKILL);
        }
    } end_left_overs{encoders};
    ASSERT_TRUE(wait_for([&] { return !lines_with(app.err(), "no video was kept").empty(); }, 60))
        << app.err();
    std::printf("the take ended %.1f s after F7\n", xh::now_s() - t0);
    std::vector<std::string> said = lines_with(app.err(), "ffmpeg took no frame for 10 s");
    EXPECT_FALSE(said.empty()) << app.err();
    EXPECT_TRUE(children_of(app.pid()).empty()) << "the encoder was ended";
    EXPECT_TRUE(left_in(dir).empty());
    app.key("Escape");
    EXPECT_EQ(app.wait_exit(10), 0) << app.err();
}

// A stopped encoder (SIGSTOP) holds SIGTERM until it is continued; the
// program ends it all the same.
TEST(StuckTake, AStoppedEncoderIsEndedWithTheProgram) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {}, settings(dir));
    ASSERT_TRUE(app.wait_window());
    app.key("F7");
    ASSERT_TRUE(wait_for([&] { return !lines_with(app.err(), "recording a video").empty(); }));
    pid_t encoder = -1;
    ASSERT_TRUE(wait_for([&] { return (encoder = encoder_of(app.pid())) > 0; }));
    xh::pause_ms(300);
    kill(encoder, SIGSTOP);
    xh::pause_ms(1500);
    double t0 = xh::now_s();
    kill(app.pid(), SIGTERM);
    int status = app.wait_exit(60);
    double took = xh::now_s() - t0;
    std::printf("ended %.2f s after SIGTERM\n", took);
    EXPECT_FALSE(alive(encoder)) << "the stopped encoder is left behind";
    if (alive(encoder)) kill(encoder, SIGKILL);
    EXPECT_EQ(status, 0) << app.err();
    EXPECT_LT(took, 8.0);
    EXPECT_TRUE(left_in(dir).empty()) << app.err();
}

// An encoder that writes without end to its log: the program keeps only
// the log's tail, and its last line says what went wrong.
TEST(RecordKey, AnEncoderLogWithoutEndKeepsOnlyItsTail) {
    std::string dir = fresh_dir();
    xh::App app(probe_program(), {},
                settings(dir, stand_in(dir,
                                       "cat >/dev/null &\n"
                                       "yes 'frame= 1 fps=0.0 q=0.0 size= 0kB time=00:00:00.00' "
                                       "| head -c 800M >&2\n"
                                       "echo 'the last line of the log' >&2\nwait\nexit 1",
                                       {{"Q4V_FRAMES", "600"}, {"Q4V_RECORD", "mp4"}})));
    // Memory the program holds: what it has resident, and files with no
    // name on its descriptors (a log kept in memory).
    long most_kb = 0;
    while (app.running()) {
        long kb = 0;
        std::ifstream status("/proc/" + std::to_string(app.pid()) + "/status");
        for (std::string line; std::getline(status, line);)
            if (line.rfind("VmRSS:", 0) == 0) kb += std::atol(line.c_str() + 6);
        std::string fds = "/proc/" + std::to_string(app.pid()) + "/fd";
        std::error_code ec;
        for (const auto &e : fs::directory_iterator(fds, ec)) {
            struct stat st {};
            std::string target = fs::read_symlink(e.path(), ec).string();
            if (target.find("memfd:") != std::string::npos && stat(e.path().c_str(), &st) == 0)
                kb += st.st_size / 1024;
        }
        most_kb = std::max(most_kb, kb);
        xh::pause_ms(20);
    }
    std::printf("the program held at most %ld MiB\n", most_kb / 1024);
    EXPECT_EQ(app.wait_exit(60), 1) << app.err();
    if (xh::kMemoryBounds) {
        EXPECT_LT(most_kb, 300 * 1024);
    }
    std::vector<std::string> said = lines_with(app.err(), "no video was kept");
    ASSERT_EQ(said.size(), 1u) << app.err().substr(0, 2000);
    EXPECT_NE(said[0].find("ffmpeg ended with status 1: the last line of the log"),
              std::string::npos)
        << said[0];
    EXPECT_TRUE(left_in(dir).empty());
}
