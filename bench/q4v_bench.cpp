/*
 * q4v_bench - runs the programs of a release build under private X servers
 * and prints what they cost: frames with and without their controls, CPU
 * while idle and while animating, time to the first frame, peak memory, and
 * how the controls' cost grows with their number.
 *
 * Usage: q4v_bench <build folder> [rounds]   (default 3 rounds)
 *
 * Every figure is measured once per round and the rounds alternate the
 * configurations (order of programs, controls shown or hidden first), so a
 * machine that slows down for a while shifts all of them alike; the table
 * quotes medians over the rounds, and the ratios are taken within a round.
 *
 * How each figure is read:
 *   - frames: Q4V_CONTINUOUS=1 makes the program redraw as fast as it can;
 *     Q4V_STATS_FILE gives every interval between frames. Within one launch
 *     the controls are shown and hidden in turn by typing Tab, the toolkit's
 *     own key, so both sides meet the same machine within a second; every
 *     other launch starts hidden through Q4V_HIDE_CONTROLS=1.
 *   - CPU: user plus system time of all the program's threads, from
 *     /proc/<pid>/stat, over a timed window, as a share of one core.
 *   - start-up: from just before fork to the first poll of the screen that
 *     finds a pixel that is not black. The server's root is black and the
 *     window, as large as the screen, covers it, so that pixel is the first
 *     frame on screen.
 *   - memory: VmHWM from /proc/<pid>/status just before the program is told
 *     to end.
 * Programs are ended with SIGTERM, which ends their loop normally so that
 * they write the statistics file.
 */
#include <GL/gl.h>
#include <GL/glx.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/types.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

namespace {

constexpr int kWidth = 768, kHeight = 512;
constexpr double kFrameWarmMs = 1500;  // frames get faster over the first second or two
constexpr int kPhases = 8;             // of controls shown or hidden, per launch
constexpr double kPhaseMs = 450;
constexpr int kPhaseSkipFrames = 2;  // the frame in flight at the switch, and one more
constexpr double kIdleSettleMs = 1000, kIdleMeasureMs = 10000;
constexpr double kAnimWarmMs = 1000, kAnimMeasureMs = 5000;
constexpr double kFirstFrameTimeoutMs = 15000;

// The targets the figures are held to.
constexpr double kMaxToolkitShare = 0.05;
constexpr double kMaxIdleCpuPct = 0.5;
constexpr double kMinAnimFps = 59.0;  // "holds 60": the timer's whole milliseconds allow 59.x
constexpr double kMaxP99Ms = 20.0;
constexpr double kMaxAnimCpuPct = 50.0;  // "far less than a busy loop", which takes 100%
constexpr double kMaxStartupMs = 300.0;
constexpr double kMaxGrowthExponent = 1.1;  // linear, with room for noise
// ... and against the bare baseline.
constexpr double kMaxControlsShare = 0.03;  // of showcase's frame time, nothing changing
constexpr double kMinFpsOfBare = 0.98;
constexpr double kMaxOfBare = 1.1;  // CPU per frame while animating, time to the first frame
constexpr double kMaxMemoryAboveBareMiB = 8.0;

struct Server {
    pid_t pid = -1;
    std::string name;  // ":N"
    Display *dpy = nullptr;
};

// One launch of one program and what was read from it.
struct Run {
    bool ok = false;
    std::string what;  // for messages
    pid_t pid = -1;
    Server *server = nullptr;
    std::string stats_path, log_path;
    double t_launch = 0, t_first = 0, startup_ms = -1;
    bool expect_controls = false;  // wait for them too, after the first frame
    double complete_ms = -1;       // start to the first frame that shows them
    double t_mark = 0, cpu_mark_ms = 0;
    double cpu_pct = -1, cpu_window_ms = -1;
    long hwm_kb = -1;
    long frames = -1;
    std::vector<double> intervals;  // after the warm-up, within the window
    std::vector<double> all;        // every interval, the first from the first frame
    double fps = -1, median_ms = -1, p99_ms = -1;
};

std::string g_build, g_tmp;
int g_rounds = 3;
Server g_servers[4];  // the idle round needs one per program
long g_clock_tick = 100;
int g_launches = 0;
std::vector<std::string> g_logs;
std::string g_renderer;

double now_ms() {
    timespec ts;
    clock_gettime(CLOCK_MONOTONIC, &ts);
    return ts.tv_sec * 1000.0 + ts.tv_nsec / 1e6;
}

void sleep_ms(double ms) {
    if (ms <= 0) return;
    timespec ts;
    ts.tv_sec = static_cast<time_t>(ms / 1000);
    ts.tv_nsec = static_cast<long>(std::fmod(ms, 1000.0) * 1e6);
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

[[noreturn]] void fail(const std::string &why) {
    std::fprintf(stderr, "q4v_bench: %s\n", why.c_str());
    for (Server &s : g_servers)
        if (s.pid > 0) kill(s.pid, SIGTERM);
    std::exit(1);
}

std::string read_file(const std::string &path) {
    std::ifstream in(path);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// --- X servers ------------------------------------------------------------

void start_server(Server &s) {
    int fds[2];
    if (pipe(fds) != 0) fail("pipe failed");
    std::string log = g_tmp + "/xvfb-" + std::to_string(&s - g_servers) + ".log";
    pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        close(fds[0]);
        int fd = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        setpgid(0, 0);  // a Ctrl+C meant for the benchmark reaches it through us
        std::string fd_arg = std::to_string(fds[1]);
        std::string screen = std::to_string(kWidth) + "x" + std::to_string(kHeight) + "x24";
        execlp("Xvfb", "Xvfb", "-displayfd", fd_arg.c_str(), "-screen", "0", screen.c_str(), "-dpi",
               "96", "-br", "-nolisten", "tcp", "-noreset", static_cast<char *>(nullptr));
        _exit(127);
    }
    close(fds[1]);
    s.pid = pid;
    std::string number;
    double deadline = now_ms() + 10000;
    while (number.find('\n') == std::string::npos) {
        pollfd p{fds[0], POLLIN, 0};
        int left = static_cast<int>(deadline - now_ms());
        if (left <= 0 || poll(&p, 1, left) <= 0) fail("Xvfb did not start (see " + log + ")");
        char buf[16];
        ssize_t n = read(fds[0], buf, sizeof buf);
        if (n <= 0) fail("Xvfb did not start (see " + log + ")");
        number.append(buf, static_cast<size_t>(n));
    }
    close(fds[0]);
    s.name = ":" + number.substr(0, number.find('\n'));
    s.dpy = XOpenDisplay(s.name.c_str());
    if (!s.dpy) fail("cannot open the display " + s.name);
}

void stop_server(Server &s) {
    if (s.dpy) XCloseDisplay(s.dpy);
    s.dpy = nullptr;
    if (s.pid > 0) {
        kill(s.pid, SIGTERM);
        waitpid(s.pid, nullptr, 0);
    }
    s.pid = -1;
}

// Two rows across the screen: does any pixel differ from the black root?
bool screen_shows_frame(Server &s) {
    Window root = DefaultRootWindow(s.dpy);
    const int rows[] = {kHeight / 8, kHeight / 2};
    for (int y : rows) {
        XImage *img = XGetImage(s.dpy, root, 0, y, kWidth, 1, AllPlanes, ZPixmap);
        if (!img) continue;
        bool lit = false;
        for (int x = 0; x < kWidth && !lit; ++x) lit = (XGetPixel(img, x, 0) & 0xFFFFFF) != 0;
        XDestroyImage(img);
        if (lit) return true;
    }
    return false;
}

// The renderer the programs get on these servers.
std::string renderer_name(Server &s) {
    int attrs[] = {GLX_RGBA, GLX_DOUBLEBUFFER, GLX_DEPTH_SIZE, 16, None};
    XVisualInfo *vi = glXChooseVisual(s.dpy, DefaultScreen(s.dpy), attrs);
    if (!vi) return "unknown (no GLX visual)";
    GLXContext ctx = glXCreateContext(s.dpy, vi, nullptr, True);
    XSetWindowAttributes swa{};
    swa.colormap = XCreateColormap(s.dpy, DefaultRootWindow(s.dpy), vi->visual, AllocNone);
    Window w = XCreateWindow(s.dpy, DefaultRootWindow(s.dpy), 0, 0, 8, 8, 0, vi->depth, InputOutput,
                             vi->visual, CWColormap, &swa);
    std::string name = "unknown";
    if (ctx && glXMakeCurrent(s.dpy, w, ctx)) {
        const char *r = reinterpret_cast<const char *>(glGetString(GL_RENDERER));
        const char *v = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        name = std::string(r ? r : "?") + ", OpenGL " + (v ? v : "?");
        glXMakeCurrent(s.dpy, None, nullptr);
    }
    if (ctx) glXDestroyContext(s.dpy, ctx);
    XDestroyWindow(s.dpy, w);
    XFreeColormap(s.dpy, swa.colormap);
    XFree(vi);
    XSync(s.dpy, False);
    return name;
}

// --- processes ------------------------------------------------------------

double cpu_ms(pid_t pid) {
    std::string stat = read_file("/proc/" + std::to_string(pid) + "/stat");
    size_t paren = stat.rfind(')');
    if (paren == std::string::npos) return -1;
    std::istringstream in(stat.substr(paren + 1));
    std::string field;
    long utime = 0, stime = 0;
    // After the name come the state (field 3) and then fields 4 to 15;
    // utime and stime are fields 14 and 15.
    for (int i = 3; i <= 15 && in >> field; ++i) {
        if (i == 14) utime = std::atol(field.c_str());
        if (i == 15) stime = std::atol(field.c_str());
    }
    return (utime + stime) * 1000.0 / g_clock_tick;
}

long vmhwm_kb(pid_t pid) {
    std::istringstream in(read_file("/proc/" + std::to_string(pid) + "/status"));
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("VmHWM:", 0) == 0) return std::atol(line.c_str() + 6);
    return -1;
}

bool exited(Run &r) {
    int status;
    return r.pid > 0 && waitpid(r.pid, &status, WNOHANG) == r.pid;
}

// The right-hand fifth of the screen's middle row, where the vertical
// scrollbars stand.
std::vector<unsigned long> right_of_middle_row(Server &server) {
    std::vector<unsigned long> out;
    int x0 = kWidth * 4 / 5;
    XImage *img = XGetImage(server.dpy, DefaultRootWindow(server.dpy), x0, kHeight / 2, kWidth - x0,
                            1, AllPlanes, ZPixmap);
    if (!img) return out;
    for (int x = 0; x < kWidth - x0; ++x) out.push_back(XGetPixel(img, x, 0) & 0xFFFFFF);
    XDestroyImage(img);
    return out;
}

// Starts `args[0]` (a path under the build) on `server` with `env` on top
// of a clean environment, and waits for its first frame on screen.
bool start(Run &r, Server &server, const std::vector<std::string> &args,
           const std::map<std::string, std::string> &env) {
    r.server = &server;
    int n = ++g_launches;
    std::string stem = args[0].substr(args[0].find_last_of('/') + 1) + "-" + std::to_string(n);
    r.stats_path = g_tmp + "/" + stem + ".stats";
    r.log_path = g_tmp + "/" + stem + ".log";
    g_logs.push_back(r.log_path);
    double deadline = now_ms() + 2000;
    while (screen_shows_frame(server) && now_ms() < deadline) sleep_ms(5);

    std::vector<std::string> keep_env;
    for (char **e = environ; *e; ++e)
        if (std::strncmp(*e, "Q4V_", 4) && std::strncmp(*e, "DISPLAY=", 8) &&
            std::strncmp(*e, "MESA_", 5) && std::strncmp(*e, "LIBGL_", 6))
            keep_env.push_back(*e);
    keep_env.push_back("DISPLAY=" + server.name);
    keep_env.push_back("Q4V_STATS_FILE=" + r.stats_path);
    keep_env.push_back("Q4V_CAPTURE_DIR=" + g_tmp);
    keep_env.push_back("MESA_SHADER_CACHE_DIR=" + g_tmp + "/shader-cache");
    for (const auto &kv : env) keep_env.push_back(kv.first + "=" + kv.second);
    std::vector<char *> envp, argv;
    for (std::string &e : keep_env) envp.push_back(e.data());
    envp.push_back(nullptr);
    std::vector<std::string> args_copy = args;
    for (std::string &a : args_copy) argv.push_back(a.data());
    argv.push_back(nullptr);

    r.t_launch = now_ms();
    pid_t pid = fork();
    if (pid < 0) fail("fork failed");
    if (pid == 0) {
        int fd = open(r.log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (fd >= 0) {
            dup2(fd, 1);
            dup2(fd, 2);
        }
        execve(argv[0], argv.data(), envp.data());
        _exit(127);
    }
    r.pid = pid;
    while (!screen_shows_frame(server)) {
        if (exited(r)) {
            r.pid = -1;
            std::fprintf(stderr, "q4v_bench: %s ended before its first frame (see %s)\n",
                         r.what.c_str(), r.log_path.c_str());
            return false;
        }
        if (now_ms() - r.t_launch > kFirstFrameTimeoutMs) {
            std::fprintf(stderr, "q4v_bench: %s showed no frame in %.0f s\n", r.what.c_str(),
                         kFirstFrameTimeoutMs / 1000);
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            r.pid = -1;
            return false;
        }
        sleep_ms(1);
    }
    r.t_first = now_ms();
    r.startup_ms = r.t_first - r.t_launch;
    // The toolkit shows the controls on the first frame; if a later frame
    // changes the right of the middle row (where the vertical scrollbars
    // stand) within a moment, they came late, and that is what counts.
    if (r.expect_controls) {
        std::vector<unsigned long> first = right_of_middle_row(server);
        r.complete_ms = r.startup_ms;
        while (now_ms() - r.t_first < 300 && !exited(r)) {
            if (right_of_middle_row(server) != first) {
                r.complete_ms = now_ms() - r.t_launch;
                break;
            }
            sleep_ms(1);
        }
    }
    return true;
}

// The start of the timed window.
void mark(Run &r) {
    r.t_mark = now_ms();
    r.cpu_mark_ms = cpu_ms(r.pid);
}

// The end of the timed window: CPU share over it and the peak memory so far.
void read_window(Run &r) {
    double t = now_ms(), cpu = cpu_ms(r.pid);
    r.cpu_window_ms = cpu - r.cpu_mark_ms;
    r.cpu_pct = r.cpu_window_ms / (t - r.t_mark) * 100.0;
    r.hwm_kb = vmhwm_kb(r.pid);
}

double percentile(std::vector<double> v, double q) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    size_t i = static_cast<size_t>(std::ceil(q * v.size()));
    return v[std::min(v.size() - 1, i > 0 ? i - 1 : 0)];
}

// Ends the program and reads its statistics: the intervals that ended
// after `from_ms` and by `to_ms`, counted from the first frame.
void finish(Run &r, double from_ms, double to_ms) {
    kill(r.pid, SIGTERM);
    double deadline = now_ms() + 10000;
    int status = 0;
    while (waitpid(r.pid, &status, WNOHANG) != r.pid) {
        if (now_ms() > deadline) {
            std::fprintf(stderr, "q4v_bench: %s did not end on SIGTERM\n", r.what.c_str());
            kill(r.pid, SIGKILL);
            waitpid(r.pid, &status, 0);
            break;
        }
        sleep_ms(2);
    }
    r.pid = -1;
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
        std::fprintf(stderr, "q4v_bench: %s ended with status %d\n", r.what.c_str(),
                     WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status));
        return;
    }
    std::istringstream in(read_file(r.stats_path));
    std::string word;
    if (!(in >> word) || word != "frames" || !(in >> r.frames) || !(in >> word) ||
        word != "intervals_ms") {
        std::fprintf(stderr, "q4v_bench: %s wrote no statistics\n", r.what.c_str());
        return;
    }
    double t = 0, v;
    while (in >> v) {
        r.all.push_back(v);
        t += v;
        if (t > from_ms && t <= to_ms) r.intervals.push_back(v);
    }
    double sum = 0;
    for (double x : r.intervals) sum += x;
    if (!r.intervals.empty() && sum > 0) r.fps = r.intervals.size() * 1000.0 / sum;
    r.median_ms = percentile(r.intervals, 0.5);
    r.p99_ms = percentile(r.intervals, 0.99);
    r.ok = true;
}

// --- the measurements -----------------------------------------------------

std::string program_path(const std::string &name) {
    bool in_bench = name == "manycontrols" || name.rfind("bare_", 0) == 0;
    return g_build + "/" + (in_bench ? std::string("bench") : name) + "/" + name;
}

// The bare baseline of a program: its own source on GLUT alone.
std::string bare_of(const std::string &program) { return "bare_" + program; }

// A configuration of the frame-cost table: program, arguments, label.
struct Subject {
    std::string label, program, arg;
    bool has_controls;
};

const std::vector<Subject> &frame_subjects() {
    static const std::vector<Subject> s = {
        {"primer", "primer", "", true},
        {"bistro", "bistro", "", false},
        {"showcase", "showcase", "", true},
        {"10 controls", "manycontrols", "10", true},
        {"100 controls", "manycontrols", "100", true},
        {"1000 controls", "manycontrols", "1000", true},
    };
    return s;
}

// One launch of the frame-cost measurement; side 0 is with the controls
// shown, side 1 with them hidden. A bare program has one side only, which
// both hold.
struct Pair {
    bool ok = false;
    double frame_ms[2] = {-1, -1};  // wall-clock time per frame
    double cpu_pct[2] = {-1, -1};   // CPU share while on that side
    long frames[2] = {0, 0};
    bool switched = true;  // did typing Tab change the picture?
    long hwm_kb = -1;
};

// Every vector below holds one entry per round, in the order of the rounds,
// whether or not that round's launch succeeded (see `ok`), so that the
// figures of one round can be set against each other.
std::map<std::string, std::vector<Pair>> g_frames;  // per subject label or bare program
std::vector<Run> g_idle[2];                         // primer, bistro
std::vector<Run> g_idle_bare[2];                    // their bare baselines
std::vector<Run> g_anim, g_anim_hidden, g_anim_bare;
std::map<std::string, std::vector<double>> g_startup;  // every launch, for min and max
std::map<std::string, std::map<int, std::vector<double>>> g_startup_round;
std::map<std::string, std::map<int, double>> g_memory;  // peak of the normal run, per round
std::map<std::string, std::vector<double>> g_complete;  // first frame with the controls
std::map<std::string, double> g_cold_startup;
int g_round = -1;  // the round being measured; -1 while warming up

void note_startup(const std::string &name, const Run &r) {
    if (r.startup_ms < 0) return;
    g_startup[name].push_back(r.startup_ms);
    g_startup_round[name][g_round].push_back(r.startup_ms);
    if (r.complete_ms >= 0) g_complete[name].push_back(r.complete_ms);
}

// Runs as the program normally runs: start-up and peak memory.
void note_normal_run(const std::string &name, const Run &r) {
    note_startup(name, r);
    if (r.hwm_kb > 0) g_memory[name][g_round] = r.hwm_kb / 1024.0;
}

// Types the toolkit's key that hides or shows the controls. Without a
// window manager the keyboard follows the pointer, which rests in the middle
// of the screen, over the window.
void type_tab(Server &server) {
    KeyCode code = XKeysymToKeycode(server.dpy, XK_Tab);
    XTestFakeKeyEvent(server.dpy, code, True, 0);
    XTestFakeKeyEvent(server.dpy, code, False, 0);
    XFlush(server.dpy);
}

// The side of phase i: shown, hidden, hidden, shown, hidden, shown, shown,
// hidden (the Thue-Morse order), so that a program that speeds up or slows
// down steadily during the launch favours neither side.
int phase_side(int i, bool start_hidden) {
    return (__builtin_popcount(static_cast<unsigned>(i)) % 2) ^ (start_hidden ? 1 : 0);
}

// Frame cost of one program: one launch redrawing continuously, in which
// Tab (the toolkit's own key) shows and hides the controls in phases of
// kPhaseMs, so that both sides meet the same machine within a second. Every
// other round starts hidden through Q4V_HIDE_CONTROLS=1. A bare program
// (`bare`) runs the same phases, untouched, and both sides get the figures
// of all of them.
Pair frame_run(const std::string &program, const std::string &arg, const std::string &label,
               bool has_controls, bool start_hidden, bool bare) {
    Pair p;
    Run r;
    r.what = label + " (frame cost)";
    std::vector<std::string> args = {program_path(program)};
    if (!arg.empty()) args.push_back(arg);
    std::map<std::string, std::string> env = {{"Q4V_CONTINUOUS", "1"}};
    if (start_hidden) env["Q4V_HIDE_CONTROLS"] = "1";
    if (!start(r, g_servers[0], args, env)) return p;
    if (bare || !start_hidden) note_startup(program, r);
    sleep_ms(kFrameWarmMs);
    double t_from[kPhases], t_to[kPhases], cpu_spent[2] = {0, 0}, time_spent[2] = {0, 0};
    std::vector<unsigned long> rows[2];
    for (int i = 0; i < kPhases; ++i) {
        int side = phase_side(i, start_hidden);
        double t0 = now_ms(), c0 = cpu_ms(r.pid);
        sleep_ms(kPhaseMs);
        double t1 = now_ms(), c1 = cpu_ms(r.pid);
        t_from[i] = t0 - r.t_first;
        t_to[i] = t1 - r.t_first;
        cpu_spent[side] += c1 - c0;
        time_spent[side] += t1 - t0;
        rows[side] = right_of_middle_row(*r.server);
        if (!bare && i + 1 < kPhases && phase_side(i + 1, start_hidden) != side)
            type_tab(*r.server);
    }
    p.hwm_kb = vmhwm_kb(r.pid);
    finish(r, 0, 1e300);
    if (!r.ok) return p;
    // Frames are counted by the time they were shown; in each phase the
    // first ones may still have begun on the other side.
    double sum[2] = {0, 0};
    size_t next = 0;
    double t = 0;
    for (int i = 0; i < kPhases; ++i) {
        int side = phase_side(i, start_hidden);
        int seen = 0;
        for (; next < r.all.size(); ++next) {
            double end = t + r.all[next];
            if (end > t_to[i]) break;
            t = end;
            if (end <= t_from[i] || ++seen <= kPhaseSkipFrames) continue;
            sum[side] += r.all[next];
            ++p.frames[side];
        }
    }
    if (bare) {
        sum[0] = sum[1] = sum[0] + sum[1];
        p.frames[0] = p.frames[1] = p.frames[0] + p.frames[1];
        cpu_spent[0] = cpu_spent[1] = cpu_spent[0] + cpu_spent[1];
        time_spent[0] = time_spent[1] = time_spent[0] + time_spent[1];
    }
    for (int side = 0; side < 2; ++side) {
        if (p.frames[side] == 0 || time_spent[side] <= 0) return p;
        p.frame_ms[side] = sum[side] / p.frames[side];
        p.cpu_pct[side] = cpu_spent[side] / time_spent[side] * 100.0;
    }
    p.switched = !has_controls || rows[0] != rows[1];
    p.ok = true;
    return p;
}

// primer and bistro and their bare baselines, each on its own server, left
// alone together; which pair starts first alternates with the rounds.
void idle_round(int round) {
    const char *names[2] = {"primer", "bistro"};
    Run runs[4];  // primer, bistro, bare primer, bare bistro
    for (int k = 0; k < 4; ++k) {
        int i = (k + 2 * (round % 2)) % 4;
        bool bare = i >= 2;
        std::string program = bare ? bare_of(names[i - 2]) : names[i];
        runs[i].what = program + " (idle)";
        runs[i].expect_controls = i == 0;
        if (!start(runs[i], g_servers[i], {program_path(program)}, {})) runs[i].pid = -1;
    }
    sleep_ms(kIdleSettleMs);
    for (Run &r : runs)
        if (r.pid > 0) mark(r);
    sleep_ms(kIdleMeasureMs);
    for (int i = 0; i < 4; ++i) {
        Run &r = runs[i];
        bool bare = i >= 2;
        if (r.pid > 0) {
            read_window(r);
            double from = r.t_mark - r.t_first;
            // Every frame drawn while left alone counts, however long it took.
            finish(r, from, 1e300);
            note_normal_run(bare ? bare_of(names[i - 2]) : names[i], r);
        }
        (bare ? g_idle_bare[i - 2] : g_idle[i]).push_back(r);
    }
}

// showcase as it normally runs, once more with its controls hidden to tell
// their share of the CPU, and its bare baseline, paced by the same 60 fps
// timer; the order turns with the rounds.
void anim_round(int round) {
    for (int j = 0; j < 3; ++j) {
        int which = (j + round) % 3;  // 0 shown, 1 hidden, 2 bare
        Run r;
        const char *what[3] = {"showcase (animating)", "showcase (animating, controls hidden)",
                               "bare_showcase (animating)"};
        r.what = what[which];
        r.expect_controls = which == 0;
        std::map<std::string, std::string> env;
        if (which == 1) env["Q4V_HIDE_CONTROLS"] = "1";
        std::string program = which == 2 ? bare_of("showcase") : "showcase";
        if (start(r, g_servers[0], {program_path(program)}, env)) {
            sleep_ms(kAnimWarmMs);
            mark(r);
            sleep_ms(kAnimMeasureMs);
            read_window(r);
            double from = r.t_mark - r.t_first;
            finish(r, from, from + kAnimMeasureMs);
            if (which != 1) note_normal_run(program, r);
        }
        (which == 0 ? g_anim : which == 1 ? g_anim_hidden : g_anim_bare).push_back(r);
    }
}

// Mesa keeps the shaders it compiles in a disk cache, here one of the
// benchmark's own that starts empty: the first launch of each program fills
// it, as a program's first run on a machine does, and is timed apart. The
// bare baselines come after the toolkit's programs and so find the cache
// filled by the same scenes.
void warm_up() {
    for (const char *name : {"primer", "bistro", "showcase", "bare_primer", "bare_bistro",
                             "bare_showcase", "bare_manycontrols"}) {
        Run r;
        r.what = std::string(name) + " (first launch)";
        r.expect_controls = !std::strcmp(name, "primer") || !std::strcmp(name, "showcase");
        if (!start(r, g_servers[0], {program_path(name)}, {})) continue;
        g_cold_startup[name] = r.startup_ms;
        sleep_ms(300);
        finish(r, 0, 1e300);
    }
    for (const Subject &s : frame_subjects()) {
        if (s.program != "manycontrols") continue;
        Run r;
        r.what = s.label + " (first launch)";
        if (start(r, g_servers[0], {program_path(s.program), s.arg}, {})) {
            sleep_ms(300);
            finish(r, 0, 1e300);
        }
    }
}

// Every subject once, and each program's bare baseline right before or right
// after it (before in odd rounds, after in even ones); the synthetic
// program's baseline is launched once, next to the first of its rows.
void frame_round(int round) {
    const std::vector<Subject> &subjects = frame_subjects();
    size_t n = subjects.size();
    std::map<std::string, bool> bare_done;
    for (size_t k = 0; k < n; ++k) {
        const Subject &s = subjects[(k + round) % n];
        std::string bare = bare_of(s.program);
        bool run_bare = !bare_done[bare];
        bare_done[bare] = true;
        auto measure_bare = [&] {
            g_frames[bare].push_back(frame_run(bare, s.arg, bare, false, false, true));
        };
        if (run_bare && round % 2 == 1) measure_bare();
        g_frames[s.label].push_back(
            frame_run(s.program, s.arg, s.label, s.has_controls, (round + k) % 2 == 1, false));
        if (run_bare && round % 2 == 0) measure_bare();
    }
}

// --- the table ------------------------------------------------------------

double median(std::vector<double> v) {
    if (v.empty()) return -1;
    std::sort(v.begin(), v.end());
    size_t n = v.size();
    return n % 2 ? v[n / 2] : (v[n / 2 - 1] + v[n / 2]) / 2;
}

// The value `get` takes over the rounds whose runs all succeeded.
template <class Get>
std::vector<double> over_rounds(const std::vector<Run> &runs, Get get) {
    std::vector<double> out;
    for (const Run &r : runs)
        if (r.ok) out.push_back(get(r));
    return out;
}

// f(pair) for every round in which the pair was measured.
template <class F>
std::vector<double> over_pairs(const std::string &label, F f) {
    std::vector<double> out;
    for (const Pair &p : g_frames[label])
        if (p.ok) out.push_back(f(p));
    return out;
}

// CPU time (all threads) per frame on one side.
double cpu_per_frame(const Pair &p, int side) { return p.cpu_pct[side] / 100.0 * p.frame_ms[side]; }

double ratio(double shown_ms, double hidden_ms) { return shown_ms / hidden_ms; }
double share(double shown_ms, double hidden_ms) { return (shown_ms - hidden_ms) / shown_ms; }
double cost(double shown_ms, double hidden_ms) { return shown_ms - hidden_ms; }

std::string verdict(bool met) { return met ? "met" : "SHORT"; }

std::string load_average() {
    std::string s = read_file("/proc/loadavg");
    std::istringstream in(s);
    std::string one;
    in >> one;
    return one;
}

// f(toolkit pair, bare pair) for every round in which both were measured.
template <class F>
std::vector<double> against_bare(const std::string &label, const std::string &bare, F f) {
    std::vector<double> out;
    const std::vector<Pair> &a = g_frames[label], &b = g_frames[bare];
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].ok && b[i].ok) out.push_back(f(a[i], b[i]));
    return out;
}

// f(run, bare run) for every round in which both succeeded.
template <class F>
std::vector<double> runs_against(const std::vector<Run> &a, const std::vector<Run> &b, F f) {
    std::vector<double> out;
    for (size_t i = 0; i < a.size() && i < b.size(); ++i)
        if (a[i].ok && b[i].ok) out.push_back(f(a[i], b[i]));
    return out;
}

// CPU time per frame drawn in a run's timed window.
double run_cpu_per_frame(const Run &r) {
    return r.intervals.empty() ? -1 : r.cpu_window_ms / r.intervals.size();
}

// Per round, the median start-up of `name` over that of its bare baseline.
std::vector<double> startup_ratios(const std::string &name) {
    std::vector<double> out;
    for (const auto &kv : g_startup_round[name]) {
        const auto &bare = g_startup_round[bare_of(name)];
        auto it = bare.find(kv.first);
        if (it != bare.end() && kv.first >= 0)
            out.push_back(median(kv.second) / median(it->second));
    }
    return out;
}

// Per round, the peak memory of `name` less that of its bare baseline.
std::vector<double> memory_differences(const std::string &name) {
    std::vector<double> out;
    for (const auto &kv : g_memory[name]) {
        const auto &bare = g_memory[bare_of(name)];
        auto it = bare.find(kv.first);
        if (it != bare.end()) out.push_back(kv.second - it->second);
    }
    return out;
}

std::vector<double> values(const std::map<int, double> &m) {
    std::vector<double> out;
    for (const auto &kv : m) out.push_back(kv.second);
    return out;
}

std::string range_of(const std::vector<double> &v, double scale, const char *unit) {
    if (v.empty()) return "";
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.*f..%.*f%s", scale > 1 ? 1 : 3,
                  scale * *std::min_element(v.begin(), v.end()), scale > 1 ? 1 : 3,
                  scale * *std::max_element(v.begin(), v.end()), unit);
    return buf;
}

// The targets against the bare baseline, gathered for the summary.
struct Target {
    std::string what, measured, wanted;
    bool met;
};
std::vector<Target> g_targets;

// A target's line; `value` is negative when it could not be measured (a
// memory difference, which may be negative, is marked by NaN instead).
void target(const std::string &what, double value, const char *format, const std::string &wanted,
            bool met, bool any_sign = false) {
    bool have = any_sign ? !std::isnan(value) : value >= 0;
    char buf[64] = "n/a";
    if (have) std::snprintf(buf, sizeof buf, format, value);
    g_targets.push_back({what, buf, wanted, have && met});
}

void print_table(const std::string &load_before) {
    std::printf("\nq4v benchmark: %s build in %s, Xvfb %dx%d, 96 DPI\n", "Release", g_build.c_str(),
                kWidth, kHeight);
    std::printf("renderer: %s; %ld processors; load average %s before, %s after\n",
                g_renderer.c_str(), sysconf(_SC_NPROCESSORS_ONLN), load_before.c_str(),
                load_average().c_str());
    std::printf("medians over %d rounds; ratios are taken within a round\n", g_rounds);
    std::printf(
        "bare: the same scene source on GLUT alone (bench/bare_<program>: the view, the light, "
        "the\n"
        "draw callback, swap; no controls), launched in the same round, before or after in turn\n");
    double cores = static_cast<double>(sysconf(_SC_NPROCESSORS_ONLN));
    if (std::atof(load_before.c_str()) > cores / 2 || std::atof(load_average().c_str()) > cores / 2)
        std::printf("NOTE: other work kept this machine busy; times are noisier than usual\n");

    std::printf(
        "\nFrame cost, redrawing continuously (Q4V_CONTINUOUS=1), controls shown and "
        "hidden (Q4V_HIDE_CONTROLS=1)\n");
    std::printf("  %-10s %9s %10s %13s %13s %13s %10s %10s %10s\n", "program", "fps shown",
                "fps hidden", "shown/hidden", "toolkit share", "share range", "CPU ms/fr",
                "CPU ms/fr", "CPU share");
    std::printf("  %-10s %9s %10s %13s %13s %13s %10s %10s %10s\n", "", "", "", "(frame time)",
                "of a frame", "over rounds", "shown", "hidden", "per frame");
    bool switched = true;
    for (const Subject &s : frame_subjects()) {
        if (s.program == "manycontrols") continue;
        const std::string &l = s.label;
        std::vector<double> shares =
            over_pairs(l, [](const Pair &p) { return share(p.frame_ms[0], p.frame_ms[1]); });
        for (const Pair &p : g_frames[l]) switched = switched && (!p.ok || p.switched);
        std::printf("  %-10s %9.1f %10.1f %13.3f %12.1f%% %13s %10.2f %10.2f %9.1f%%\n", l.c_str(),
                    median(over_pairs(l, [](const Pair &p) { return 1000 / p.frame_ms[0]; })),
                    median(over_pairs(l, [](const Pair &p) { return 1000 / p.frame_ms[1]; })),
                    median(over_pairs(
                        l, [](const Pair &p) { return ratio(p.frame_ms[0], p.frame_ms[1]); })),
                    100 * median(shares), range_of(shares, 100, "%").c_str(),
                    median(over_pairs(l, [](const Pair &p) { return cpu_per_frame(p, 0); })),
                    median(over_pairs(l, [](const Pair &p) { return cpu_per_frame(p, 1); })),
                    100 * median(over_pairs(l, [](const Pair &p) {
                        return share(cpu_per_frame(p, 0), cpu_per_frame(p, 1));
                    })));
    }
    std::printf(
        "  (one launch per program and round: %d phases of %.0f ms after %.0f ms of warm-up, the\n"
        "  controls shown or hidden as S H H S H S S H and switched by typing Tab)\n",
        kPhases, kPhaseMs, kFrameWarmMs);
    if (!switched)
        std::printf(
            "  WARNING: in some launch Tab did not change the picture; the figures above "
            "may compare a side with itself\n");
    double bistro_share = median(
        over_pairs("bistro", [](const Pair &p) { return share(p.frame_ms[0], p.frame_ms[1]); }));
    std::printf("  target: the toolkit's drawing at most %.0f%% of bistro's frame time: %s\n",
                kMaxToolkitShare * 100, verdict(bistro_share <= kMaxToolkitShare).c_str());

    std::printf(
        "\nFrame cost against the bare baseline, redrawing continuously (fps as a ratio: 1.000 "
        "is as fast as bare)\n");
    std::printf("  %-13s %8s %11s %12s %13s %10s %10s %10s\n", "program", "bare fps", "shown/bare",
                "hidden/bare", "hidden/bare", "CPU ms/fr", "CPU/fr", "CPU/fr");
    std::printf("  %-13s %8s %11s %12s %13s %10s %10s %10s\n", "", "", "(fps)", "(fps)",
                "over rounds", "bare", "shown/bare", "hidden/bare");
    for (const Subject &s : frame_subjects()) {
        const std::string &l = s.label, bare = bare_of(s.program);
        auto fps_ratio = [](int side) {
            return
                [side](const Pair &p, const Pair &b) { return b.frame_ms[0] / p.frame_ms[side]; };
        };
        auto cpu_ratio = [](int side) {
            return [side](const Pair &p, const Pair &b) {
                return cpu_per_frame(p, side) / cpu_per_frame(b, 0);
            };
        };
        std::vector<double> hidden = against_bare(l, bare, fps_ratio(1));
        std::printf("  %-13s %8.1f %11.3f %12.3f %13s %10.2f %10.3f %10.3f\n", l.c_str(),
                    median(over_pairs(bare, [](const Pair &p) { return 1000 / p.frame_ms[0]; })),
                    median(against_bare(l, bare, fps_ratio(0))), median(hidden),
                    range_of(hidden, 1, "").c_str(),
                    median(over_pairs(bare, [](const Pair &p) { return cpu_per_frame(p, 0); })),
                    median(against_bare(l, bare, cpu_ratio(0))),
                    median(against_bare(l, bare, cpu_ratio(1))));
    }
    std::printf(
        "  (each bare baseline one launch per round with the same warm-up and phases, untouched;\n"
        "  the synthetic program's rows share one launch of bare_manycontrols, whose scene is the "
        "cube)\n");

    std::printf("\nIdle cost, left alone for %.0f s after the first frame\n",
                kIdleMeasureMs / 1000);
    std::printf("  %-14s %15s %14s %15s %14s\n", "program", "CPU % of a core", "frames drawn",
                "bare CPU %", "bare frames");
    const char *idle_names[2] = {"primer", "bistro"};
    bool idle_met = true;
    for (int i = 0; i < 2; ++i) {
        double cpu = median(over_rounds(g_idle[i], [](const Run &r) { return r.cpu_pct; }));
        double frames = median(over_rounds(
            g_idle[i], [](const Run &r) { return static_cast<double>(r.intervals.size()); }));
        idle_met = idle_met && cpu < kMaxIdleCpuPct;
        std::printf("  %-14s %15.2f %14.0f %15.2f %14.0f\n", idle_names[i], cpu, frames,
                    median(over_rounds(g_idle_bare[i], [](const Run &r) { return r.cpu_pct; })),
                    median(over_rounds(g_idle_bare[i], [](const Run &r) {
                        return static_cast<double>(r.intervals.size());
                    })));
    }
    std::printf(
        "  (CPU is counted in clock ticks of %.0f ms: %.2f%% over the window; an idle bare\n"
        "  program draws nothing either, so the two are compared side by side, not as a ratio)\n",
        1000.0 / g_clock_tick, 100.0 * (1000.0 / g_clock_tick) / kIdleMeasureMs);
    std::printf("  target: under %.1f%% of a core: %s\n", kMaxIdleCpuPct,
                verdict(idle_met).c_str());

    std::printf("\nAnimation, showcase as it normally runs, over %.0f s\n", kAnimMeasureMs / 1000);
    double afps = median(over_rounds(g_anim, [](const Run &r) { return r.fps; }));
    double ap99 = median(over_rounds(g_anim, [](const Run &r) { return r.p99_ms; }));
    double acpu = median(over_rounds(g_anim, [](const Run &r) { return r.cpu_pct; }));
    // The same program redrawing as fast as it can is the busy loop to
    // compare with.
    double busy = median(over_pairs("showcase", [](const Pair &p) { return p.cpu_pct[0]; }));
    std::printf("  %-16s %6s %10s %8s %16s %7s %10s %12s\n", "", "fps", "median ms", "p99 ms",
                "worst round p99", "CPU %", "CPU ms/fr", "CPU/fr /bare");
    auto cpu_vs_bare = [](const Run &r, const Run &b) {
        return run_cpu_per_frame(r) / run_cpu_per_frame(b);
    };
    struct AnimRow {
        const char *name;
        const std::vector<Run> *runs;
    } anim_rows[3] = {
        {"controls shown", &g_anim}, {"controls hidden", &g_anim_hidden}, {"bare", &g_anim_bare}};
    for (const AnimRow &row : anim_rows) {
        double worst = 0;
        for (double v : over_rounds(*row.runs, [](const Run &r) { return r.p99_ms; }))
            worst = std::max(worst, v);
        std::printf("  %-16s %6.1f %10.1f %8.1f %16.1f %7.1f %10.3f %12.3f\n", row.name,
                    median(over_rounds(*row.runs, [](const Run &r) { return r.fps; })),
                    median(over_rounds(*row.runs, [](const Run &r) { return r.median_ms; })),
                    median(over_rounds(*row.runs, [](const Run &r) { return r.p99_ms; })), worst,
                    median(over_rounds(*row.runs, [](const Run &r) { return r.cpu_pct; })),
                    median(over_rounds(*row.runs, run_cpu_per_frame)),
                    median(runs_against(*row.runs, g_anim_bare, cpu_vs_bare)));
    }
    std::printf("  the same redrawing flat out (continuous) uses %.0f%% of a core\n", busy);
    std::printf(
        "  (intervals are whole milliseconds, as GLUT's clock gives them: 60 fps shows as "
        "16 and 17;\n  the bare baseline is paced by the same timer, one anim step per drawn "
        "frame)\n");
    std::printf(
        "  target: %.0f fps or more: %s; p99 under %.0f ms: %s; CPU under %.0f%% of a core "
        "(a busy loop takes 100%%): %s\n",
        kMinAnimFps, verdict(afps >= kMinAnimFps).c_str(), kMaxP99Ms,
        verdict(ap99 < kMaxP99Ms).c_str(), kMaxAnimCpuPct, verdict(acpu < kMaxAnimCpuPct).c_str());

    std::printf(
        "\nStart-up, process start to the first frame on screen (screen pixels polled "
        "every millisecond)\n");
    std::printf("  %-10s %10s %6s %6s %9s %15s %13s %9s %10s\n", "program", "median ms", "min",
                "max", "launches", "with controls", "first launch", "bare", "first");
    std::printf("  %-10s %10s %6s %6s %9s %15s %13s %9s %10s\n", "", "", "", "", "", "(median ms)",
                "empty cache", "median ms", "frame/bare");
    bool startup_met = true;
    for (const char *name : {"primer", "bistro", "showcase"}) {
        const std::vector<double> &v = g_startup[name];
        if (v.empty()) continue;
        double m = median(v);
        startup_met = startup_met && m <= kMaxStartupMs;
        char complete[32] = "no controls";
        if (!g_complete[name].empty())
            std::snprintf(complete, sizeof complete, "%.0f", median(g_complete[name]));
        std::printf("  %-10s %10.0f %6.0f %6.0f %9zu %15s %13.0f %9.0f %10.3f\n", name, m,
                    *std::min_element(v.begin(), v.end()), *std::max_element(v.begin(), v.end()),
                    v.size(), complete, g_cold_startup.count(name) ? g_cold_startup[name] : -1.0,
                    median(g_startup[bare_of(name)]), median(startup_ratios(name)));
    }
    std::printf(
        "  (every launch with the controls shown: idle, animation and frame-cost runs; the\n"
        "  controls are timed to the first frame that shows them; the first launch of each program "
        "found the\n"
        "  benchmark's own Mesa shader cache empty, as a first run on a machine does; the bare\n"
        "  baselines are timed in every launch of theirs, and the ratio is taken per round)\n");
    std::printf("  target: within %.0f ms: %s\n", kMaxStartupMs, verdict(startup_met).c_str());

    std::printf(
        "\nMemory, peak resident set (VmHWM) before the end, as the programs normally run\n");
    std::printf("  %-14s %10s %10s %12s\n", "program", "MiB", "bare MiB", "above bare");
    for (const char *name : {"primer", "bistro", "showcase"})
        std::printf("  %-14s %10.1f %10.1f %12.1f\n", name, median(values(g_memory[name])),
                    median(values(g_memory[bare_of(name)])), median(memory_differences(name)));
    std::printf(
        "  (primer and bistro left idle, showcase animating; the bare baselines the same way)\n");

    std::printf(
        "\nScale, the synthetic program with N controls (switches, vertical and "
        "horizontal scrollbars)\n");
    std::printf("  %-9s %10s %11s %17s %15s %15s %16s %12s\n", "controls", "fps shown",
                "fps hidden", "toolkit ms/frame", "us per control", "growth k (N^k)",
                "toolkit CPU ms", "hidden/bare");
    double last_cost = -1, last_n = 0, worst_k = -1e9;
    for (const Subject &s : frame_subjects()) {
        if (s.program != "manycontrols") continue;
        double n = std::atof(s.arg.c_str());
        const std::string &l = s.label;
        double fs = median(over_pairs(l, [](const Pair &p) { return 1000 / p.frame_ms[0]; }));
        double fh = median(over_pairs(l, [](const Pair &p) { return 1000 / p.frame_ms[1]; }));
        double c =
            median(over_pairs(l, [](const Pair &p) { return cost(p.frame_ms[0], p.frame_ms[1]); }));
        double cc = median(over_pairs(
            l, [](const Pair &p) { return cost(cpu_per_frame(p, 0), cpu_per_frame(p, 1)); }));
        char growth[32] = "";
        if (last_cost > 0 && c > 0) {
            double k = std::log(c / last_cost) / std::log(n / last_n);
            std::snprintf(growth, sizeof growth, "%.2f", k);
            // Below a tenth of a millisecond the difference is within the noise.
            if (last_cost >= 0.1) worst_k = std::max(worst_k, k);
        }
        std::printf("  %-9.0f %10.1f %11.1f %17.3f %15.1f %15s %16.3f %12.3f\n", n, fs, fh, c,
                    c * 1000.0 / n, growth, cc,
                    median(against_bare(l, bare_of(s.program), [](const Pair &p, const Pair &b) {
                        return b.frame_ms[0] / p.frame_ms[1];
                    })));
        last_cost = c;
        last_n = n;
    }
    std::printf(
        "  (growth k between a row and the one above; judged only where the smaller cost "
        "is at least 0.1 ms)\n");
    std::printf("  target: grows no faster than the number of controls (k <= %.1f): %s\n",
                kMaxGrowthExponent, verdict(worst_k <= kMaxGrowthExponent).c_str());

    // The targets against the bare baseline, each with its verdict.
    g_targets.clear();
    double share_showcase = median(
        over_pairs("showcase", [](const Pair &p) { return share(p.frame_ms[0], p.frame_ms[1]); }));
    target("controls' share of showcase's frame time, nothing changing", 100 * share_showcase,
           "%.1f%%", "<= 3%", share_showcase <= kMaxControlsShare);
    auto fps_vs_bare = [](const std::string &label, int side) {
        return median(against_bare(label, bare_of(label), [side](const Pair &p, const Pair &b) {
            return b.frame_ms[0] / p.frame_ms[side];
        }));
    };
    double sc_hidden = fps_vs_bare("showcase", 1);
    target("showcase, controls hidden, continuous: fps / bare", sc_hidden, "%.3f", ">= 0.98",
           sc_hidden >= kMinFpsOfBare);
    double anim_cpu = median(runs_against(g_anim, g_anim_bare, cpu_vs_bare));
    target("showcase animating at 60 fps: CPU per frame / bare", anim_cpu, "%.3f", "<= 1.1",
           anim_cpu > 0 && anim_cpu <= kMaxOfBare);
    for (const char *name : {"primer", "bistro", "showcase"}) {
        double r = median(startup_ratios(name));
        target(std::string("first frame, ") + name + " / bare", r, "%.3f", "<= 1.1",
               r > 0 && r <= kMaxOfBare);
    }
    for (const char *name : {"primer", "bistro", "showcase"}) {
        std::vector<double> d = memory_differences(name);
        double m = d.empty() ? std::nan("") : median(d);
        target(std::string("peak memory, ") + name + " above bare (MiB)", m, "%+.1f", "<= 8",
               m <= kMaxMemoryAboveBareMiB, true);
    }
    for (const char *name : {"bistro", "primer"}) {
        double r = fps_vs_bare(name, 0);
        target(std::string(name) + ", continuous, as it runs: fps / bare", r, "%.3f", ">= 0.98",
               r >= kMinFpsOfBare);
    }
    target("1000 controls: worst growth exponent k of the controls' cost",
           worst_k > -1e9 ? worst_k : std::nan(""), "%.2f", "<= 1.1", worst_k <= kMaxGrowthExponent,
           true);

    std::printf("\nTargets against the bare baseline\n");
    std::printf("  %-62s %10s %9s %8s\n", "", "measured", "target", "verdict");
    for (const Target &t : g_targets)
        std::printf("  %-62s %10s %9s %8s\n", t.what.c_str(), t.measured.c_str(), t.wanted.c_str(),
                    verdict(t.met).c_str());
}

// Lines the programs wrote on their streams, other than showcase's
// farewell, said once each.
void print_messages() {
    std::map<std::string, int> lines;
    for (const std::string &path : g_logs) {
        std::istringstream in(read_file(path));
        std::string line;
        while (std::getline(in, line))
            if (!line.empty() && line != "bye !") ++lines[line];
    }
    if (lines.empty()) {
        std::printf("\nThe programs printed nothing else.\n");
        return;
    }
    std::printf("\nThe programs also printed (times seen):\n");
    for (const auto &kv : lines) std::printf("  %4d  %s\n", kv.second, kv.first.c_str());
}

// Every launch, for whoever wants more than the medians.
void write_details() {
    std::ofstream out(g_tmp + "/runs.tsv");
    out << "what\tstartup_ms\twith_controls_ms\tcpu_pct\tfps\tmedian_ms\tp99_ms\tpeak_kb\n";
    auto line = [&out](const Run &r) {
        out << r.what << '\t' << r.startup_ms << '\t' << r.complete_ms << '\t' << r.cpu_pct << '\t'
            << r.fps << '\t' << r.median_ms << '\t' << r.p99_ms << '\t' << r.hwm_kb << '\n';
    };
    for (const std::vector<Run> *v : {&g_idle[0], &g_idle[1], &g_idle_bare[0], &g_idle_bare[1],
                                      &g_anim, &g_anim_hidden, &g_anim_bare})
        for (const Run &r : *v) line(r);
    out << "\nsubject\tround\tframe_ms_shown\tframe_ms_hidden\tcpu_pct_shown\tcpu_pct_hidden\t"
           "frames_shown\tframes_hidden\tswitched\tpeak_kb\n";
    for (const auto &kv : g_frames)
        for (size_t i = 0; i < kv.second.size(); ++i) {
            const Pair &p = kv.second[i];
            out << kv.first << '\t' << i + 1 << '\t' << p.frame_ms[0] << '\t' << p.frame_ms[1]
                << '\t' << p.cpu_pct[0] << '\t' << p.cpu_pct[1] << '\t' << p.frames[0] << '\t'
                << p.frames[1] << '\t' << p.switched << '\t' << p.hwm_kb << '\n';
        }
}

void on_interrupt(int) {
    for (Server &s : g_servers)
        if (s.pid > 0) kill(s.pid, SIGTERM);
    _exit(130);
}

}  // namespace

int main(int argc, char **argv) {
    if (argc < 2 || argc > 3) {
        std::fprintf(stderr, "usage: %s <build folder> [rounds]\n", argv[0]);
        return 2;
    }
    g_build = argv[1];
    if (argc == 3) {
        g_rounds = std::atoi(argv[2]);
        if (g_rounds < 1 || g_rounds > 50) {
            std::fprintf(stderr, "%s: rounds must be from 1 to 50\n", argv[0]);
            return 2;
        }
    }
    for (const char *p : {"primer", "bistro", "showcase", "manycontrols", "bare_primer",
                          "bare_bistro", "bare_showcase", "bare_manycontrols"}) {
        struct stat st;
        if (stat(program_path(p).c_str(), &st) != 0)
            fail(program_path(p) + " is missing: build first (bench/run.sh does)");
    }
    g_clock_tick = sysconf(_SC_CLK_TCK);
    char tmpl[] = "/tmp/q4v-bench-XXXXXX";
    if (!mkdtemp(tmpl)) fail("cannot make a temporary folder");
    g_tmp = tmpl;
    signal(SIGINT, on_interrupt);
    signal(SIGTERM, on_interrupt);

    std::string load_before = load_average();
    for (Server &s : g_servers) start_server(s);
    g_renderer = renderer_name(g_servers[0]);

    double t0 = now_ms();
    warm_up();
    for (int round = 0; round < g_rounds; ++round) {
        std::fprintf(stderr, "q4v_bench: round %d of %d\n", round + 1, g_rounds);
        g_round = round;
        frame_round(round);
        idle_round(round);
        anim_round(round);
    }
    for (Server &s : g_servers) stop_server(s);

    print_table(load_before);
    write_details();
    print_messages();
    std::printf("\n%d launches in %.0f s; logs, statistics and runs.tsv in %s\n", g_launches,
                (now_ms() - t0) / 1000, g_tmp.c_str());
    return 0;
}
