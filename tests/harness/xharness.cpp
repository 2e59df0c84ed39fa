// The private X server, the launched programs and the fake input all live in
// this file. Normally no window manager runs on the private server, so the
// harness does the few things a window manager would: it finds the program's
// top-level window, gives it the keyboard focus and delivers the close
// button's WM_DELETE_WINDOW message. The tests of life under a window manager
// start a real one (start_window_manager); windows are then found inside its
// frames, and raising one is asked of it.
#include "xharness.h"

// GoogleTest before Xlib, whose macros (None, Bool, Status) break its headers.
#include <gtest/gtest.h>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <fcntl.h>
#include <grp.h>
#include <png.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <iterator>
#include <map>
#include <set>
#include <sstream>

#ifndef XH_BUILD_ROOT
#error "XH_BUILD_ROOT must name the build folder"
#endif
#ifndef XH_ARTIFACTS_DIR
#error "XH_ARTIFACTS_DIR must name the artifacts folder"
#endif

namespace xh {

Hsv hsv(Rgb c) {
    double mx = std::max({c.r, c.g, c.b}), mn = std::min({c.r, c.g, c.b});
    Hsv o{0, mx > 0 ? (mx - mn) / mx : 0, static_cast<double>(mx)};
    if (mx == mn) return o;
    double d = mx - mn;
    if (mx == c.r)
        o.h = 60 * std::fmod((c.g - c.b) / d + 6, 6);
    else if (mx == c.g)
        o.h = 60 * ((c.b - c.r) / d + 2);
    else
        o.h = 60 * ((c.r - c.g) / d + 4);
    return o;
}

const char *const kUnset = "\x01unset";

namespace {

// How long a button or key stays down. The on-screen controls read the input
// state once per frame, so a press and its release must not land in the same
// frame or the control never sees the press.
const int kHoldMs = 60;
// Pause after moving onto a spot before pressing there: whether the pointer is
// over a control is decided on the frame that follows the move.
const int kSettleMs = 60;
const int kDragStepMs = 25;

std::string g_display;
Display *g_dpy = nullptr;
std::set<unsigned long> g_claimed;  // windows that belong to a live App
int g_app_count = 0;
pid_t g_wm = -1;  // the window manager, if a test started one
std::string g_wm_name;
int g_tool_count = 0;
bool g_display_elsewhere = false;  // use_display: a server someone else manages

// Whether a window manager, ours or the foreign display's, manages windows.
bool managed() { return g_wm > 0 || g_display_elsewhere; }

// Who the Apps run as (run_programs_as); uid -1: the test's own user.
struct RunAs {
    uid_t uid = static_cast<uid_t>(-1);
    gid_t gid = static_cast<gid_t>(-1);
    std::string home;
    std::map<std::string, std::string> env;
} g_run_as;

void mkdirs(const std::string &path) {
    std::string part;
    std::stringstream ss(path);
    std::string item;
    if (!path.empty() && path[0] == '/') part = "/";
    while (std::getline(ss, item, '/')) {
        if (item.empty()) continue;
        part += item + "/";
        mkdir(part.c_str(), 0755);
    }
}

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// Name of the running test, usable in a file name.
std::string test_tag() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string tag = info ? std::string(info->test_suite_name()) + "." + info->name()
                           : "pid" + std::to_string(getpid());
    for (char &c : tag)
        if (c == '/' || c == ' ') c = '_';
    return tag;
}

// The default Xlib handler ends the process on any protocol error; a window
// that vanished between two requests is normal here (the program exited).
int on_x_error(Display *, XErrorEvent *) { return 0; }

void close_extra_fds() {
    long max = sysconf(_SC_OPEN_MAX);
    if (max < 0 || max > 65536) max = 65536;
    for (int fd = 3; fd < max; ++fd) close(fd);
}

XServer *g_server = nullptr;  // never destroyed: stop_xvfb ends it at exit

void stop_xvfb() {
    if (g_dpy) {
        XCloseDisplay(g_dpy);
        g_dpy = nullptr;
    }
    if (g_server) g_server->stop(SIGTERM);
}

void stop_window_manager() {
    if (g_wm <= 0) return;
    kill(g_wm, SIGTERM);
    double deadline = now_s() + 3.0;
    int st;
    while (waitpid(g_wm, &st, WNOHANG) == 0) {
        if (now_s() > deadline) {
            kill(g_wm, SIGKILL);
            waitpid(g_wm, &st, 0);
            break;
        }
        pause_ms(5);
    }
    g_wm = -1;
}

void start_xvfb() {
    std::string log = artifacts_dir() + "/logs/" + test_tag() + ".xvfb.log";
    g_server = new XServer;
    if (!g_server->start("1280x1024x24", log, SIGTERM)) {
        std::cerr << "xharness: Xvfb did not start, see " << log << "\n";
        std::abort();
    }
    std::atexit(stop_xvfb);
    g_display = g_server->display();
}

Display *dpy() {
    if (g_dpy) return g_dpy;
    const std::string &name = display();
    double deadline = now_s() + 10.0;
    while (!(g_dpy = XOpenDisplay(name.c_str())) && now_s() < deadline) pause_ms(20);
    if (!g_dpy) {
        std::cerr << "xharness: cannot connect to " << name << "\n";
        std::abort();
    }
    XSetErrorHandler(on_x_error);
    int ev, er, maj, min;
    if (!XTestQueryExtension(g_dpy, &ev, &er, &maj, &min)) {
        std::cerr << "xharness: the X server has no XTEST extension\n";
        std::abort();
    }
    // Fake input must get through even while a program grabs the pointer.
    XTestGrabControl(g_dpy, True);
    // A key held while the machine is loaded must not repeat: tests count
    // what each press does.
    XAutoRepeatOff(g_dpy);
    XFlush(g_dpy);
    return g_dpy;
}

long window_pid(Display *d, Window w) {
    Atom a = XInternAtom(d, "_NET_WM_PID", True);
    if (a == None) return -1;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long pid = -1;
    if (XGetWindowProperty(d, w, a, 0, 1, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32 && count == 1)
            pid = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return pid;
}

std::string window_name(Display *d, Window w) {
    char *name = nullptr;
    std::string s;
    if (XFetchName(d, w, &name) && name) {
        s = name;
        XFree(name);
    }
    return s;
}

bool viewable(Display *d, Window w) {
    XWindowAttributes a;
    return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
}

// The window that a window property of type WINDOW names, or 0.
Window window_property(Display *d, Window w, const char *name) {
    Atom a = XInternAtom(d, name, True);
    if (a == None) return 0;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    Window value = 0;
    if (XGetWindowProperty(d, w, a, 0, 1, False, XA_WINDOW, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        if (format == 32 && count == 1) value = *reinterpret_cast<Window *>(data);
        XFree(data);
    }
    return value;
}

std::string utf8_property(Display *d, Window w, const char *name) {
    Atom a = XInternAtom(d, name, True), utf8 = XInternAtom(d, "UTF8_STRING", True);
    if (a == None || utf8 == None) return {};
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    std::string value;
    if (XGetWindowProperty(d, w, a, 0, 1024, False, utf8, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (format == 8) value.assign(reinterpret_cast<char *>(data), count);
        XFree(data);
    }
    return value;
}

// A window manager puts WM_STATE on each window it manages (ICCCM 4.1.3.1).
bool has_wm_state(Display *d, Window w) {
    Atom a = XInternAtom(d, "WM_STATE", True);
    if (a == None) return false;
    Atom type = None;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    XGetWindowProperty(d, w, a, 0, 2, False, AnyPropertyType, &type, &format, &count, &after,
                       &data);
    if (data) XFree(data);
    return type != None;
}

// The managed window inside a window manager's frame `w`, or 0.
Window client_in(Display *d, Window w, int depth = 4) {
    if (has_wm_state(d, w)) return w;
    if (depth == 0) return 0;
    Window root, parent, *kids = nullptr, found = 0;
    unsigned int n = 0;
    if (!XQueryTree(d, w, &root, &parent, &kids, &n)) return 0;
    for (unsigned int i = 0; i < n && !found; ++i) found = client_in(d, kids[i], depth - 1);
    if (kids) XFree(kids);
    return found;
}

// The child of the root window that holds `w` (`w` itself when nothing
// reparented it).
Window toplevel_of(Display *d, Window w) {
    Window root = DefaultRootWindow(d);
    while (w) {
        Window r, parent, *kids = nullptr;
        unsigned int n = 0;
        if (!XQueryTree(d, w, &r, &parent, &kids, &n)) return 0;
        if (kids) XFree(kids);
        if (parent == root) return w;
        w = parent;
    }
    return 0;
}

// An EWMH request to the window manager about `w`, sent to the root window.
void send_wm_message(Display *d, Window w, const char *type, long l0, long l1 = 0, long l2 = 0) {
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = w;
    ev.xclient.message_type = XInternAtom(d, type, False);
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = l0;
    ev.xclient.data.l[1] = l1;
    ev.xclient.data.l[2] = l2;
    XSendEvent(d, DefaultRootWindow(d), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &ev);
    XSync(d, False);
}

int mask_shift(unsigned long mask) {
    int s = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++s;
    }
    return s;
}

int mask_bits(unsigned long mask) {
    int b = 0;
    mask >>= mask_shift(mask);
    while (mask & 1) {
        mask >>= 1;
        ++b;
    }
    return b;
}

int channel(unsigned long pixel, unsigned long mask) {
    int bits = mask_bits(mask);
    if (bits == 0) return 0;
    unsigned long v = (pixel & mask) >> mask_shift(mask);
    return bits >= 8 ? static_cast<int>(v >> (bits - 8))
                     : static_cast<int>(v * 255 / ((1ul << bits) - 1));
}

// The system calls in which an event loop waits for its next event, by the
// numbers of the architecture this is built for (each one exists only where
// the architecture has it: arm64 has no poll, select or epoll_wait).
const std::vector<long> &waiting_calls() {
    static const std::vector<long> calls = {
#ifdef SYS_poll
        SYS_poll,
#endif
#ifdef SYS_ppoll
        SYS_ppoll,
#endif
#ifdef SYS_ppoll_time64
        SYS_ppoll_time64,
#endif
#ifdef SYS_select
        SYS_select,
#endif
#ifdef SYS__newselect
        SYS__newselect,
#endif
#ifdef SYS_pselect6
        SYS_pselect6,
#endif
#ifdef SYS_pselect6_time64
        SYS_pselect6_time64,
#endif
#ifdef SYS_epoll_wait
        SYS_epoll_wait,
#endif
#ifdef SYS_epoll_pwait
        SYS_epoll_pwait,
#endif
#ifdef SYS_epoll_pwait2
        SYS_epoll_pwait2,
#endif
    };
    return calls;
}

// Said once per test process, the first time idleness cannot be told, so
// that slow input runs are explained instead of silently taking longer.
void cannot_tell_idle(const std::string &why) {
    static bool said = false;
    if (said) return;
    said = true;
    std::cerr << "xharness: cannot tell when a program waits for events (" << why << "); waiting "
              << kHoldMs << " ms after each event instead\n";
}

bool alarming(const std::string &line) {
    return line.find("Sanitizer") != std::string::npos ||
           line.find("runtime error") != std::string::npos ||
           line.find("GL_INVALID") != std::string::npos ||
           line.find("Mesa: User error") != std::string::npos;
}

}  // namespace

bool waits_for_events(long nr) {
    const std::vector<long> &calls = waiting_calls();
    return std::find(calls.begin(), calls.end(), nr) != calls.end();
}

// ---------------------------------------------------------------- Image

Rgb Image::at(int x, int y) const {
    if (x < 0 || y < 0 || x >= w || y >= h) return Rgb{};
    const std::uint8_t *p = &rgb[(static_cast<size_t>(y) * w + x) * 3];
    return Rgb{p[0], p[1], p[2]};
}

Image Image::crop(int x0, int y0, int cw, int ch) const {
    Image out;
    x0 = std::max(0, x0);
    y0 = std::max(0, y0);
    cw = std::max(0, std::min(cw, w - x0));
    ch = std::max(0, std::min(ch, h - y0));
    out.w = cw;
    out.h = ch;
    out.rgb.resize(static_cast<size_t>(cw) * ch * 3);
    for (int y = 0; y < ch; ++y)
        std::memcpy(&out.rgb[static_cast<size_t>(y) * cw * 3],
                    &rgb[(static_cast<size_t>(y0 + y) * w + x0) * 3], static_cast<size_t>(cw) * 3);
    return out;
}

bool Image::save_png(const std::string &path) const {
    if (empty()) return false;
    FILE *f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    for (int y = 0; y < h; ++y)
        png_write_row(png, const_cast<png_bytep>(&rgb[static_cast<size_t>(y) * w * 3]));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return std::fclose(f) == 0;
}

Image Image::load_png(const std::string &path, bool rgb8_only) {
    Image img;
    FILE *f = std::fopen(path.c_str(), "rb");
    if (!f) return img;
    png_structp png = png_create_read_struct(
        PNG_LIBPNG_VER_STRING, nullptr, [](png_structp p, png_const_charp) { png_longjmp(p, 1); },
        [](png_structp, png_const_charp) {});
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return Image{};
    }
    png_init_io(png, f);
    png_read_info(png, info);
    if (rgb8_only &&
        (png_get_color_type(png, info) != PNG_COLOR_TYPE_RGB || png_get_bit_depth(png, info) != 8))
        png_error(png, "not 8-bit RGB");
    png_set_strip_16(png);
    png_set_palette_to_rgb(png);
    png_set_gray_to_rgb(png);
    png_set_strip_alpha(png);
    png_read_update_info(png, info);
    int w = static_cast<int>(png_get_image_width(png, info));
    int h = static_cast<int>(png_get_image_height(png, info));
    if (png_get_rowbytes(png, info) != static_cast<size_t>(w) * 3) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return Image{};
    }
    img.w = w;
    img.h = h;
    img.rgb.resize(static_cast<size_t>(w) * h * 3);
    std::vector<png_bytep> rows(h);
    for (int y = 0; y < h; ++y) rows[y] = &img.rgb[static_cast<size_t>(y) * w * 3];
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return img;
}

long Image::diff(const Image &other, int tolerance) const {
    if (w != other.w || h != other.h)
        return std::max(static_cast<long>(w) * h, static_cast<long>(other.w) * other.h);
    long n = 0;
    for (size_t i = 0; i < rgb.size(); i += 3)
        if (std::abs(rgb[i] - other.rgb[i]) > tolerance ||
            std::abs(rgb[i + 1] - other.rgb[i + 1]) > tolerance ||
            std::abs(rgb[i + 2] - other.rgb[i + 2]) > tolerance)
            ++n;
    return n;
}

// ---------------------------------------------------------------- server

const std::string &display() {
    if (g_display.empty()) start_xvfb();
    return g_display;
}

bool start_window_manager(const std::vector<std::string> &command, double timeout_s) {
    if (g_wm > 0) return !g_wm_name.empty();
    if (command.empty()) return false;
    const std::string disp = display();
    Display *d = dpy();
    std::string base = artifacts_dir() + "/logs/" + test_tag() + ".wm";
    mkdirs(base + "/config");
    mkdirs(base + "/cache");
    std::string log = base + ".log";
    std::vector<std::string> argv_s = command;
    std::vector<char *> argv;
    for (std::string &a : argv_s) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGTERM);
        if (getppid() != parent) _exit(1);
        int in = open("/dev/null", O_RDONLY);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        close_extra_fds();
        setenv("DISPLAY", disp.c_str(), 1);
        // No user's settings: the system-wide defaults only, the same on every machine.
        setenv("XDG_CONFIG_HOME", (base + "/config").c_str(), 1);
        setenv("XDG_CACHE_HOME", (base + "/cache").c_str(), 1);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "xharness: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    if (pid < 0) return false;
    g_wm = pid;
    static bool registered = false;
    if (!registered) {
        // Registered after the server's own handler, so it runs first.
        std::atexit(stop_window_manager);
        registered = true;
    }
    // EWMH: the manager names a window of its own on the root window, and
    // that window names itself; both are set once it manages the screen.
    double deadline = now_s() + timeout_s;
    while (now_s() < deadline) {
        int st;
        if (waitpid(g_wm, &st, WNOHANG) == g_wm) {
            g_wm = -1;
            std::cerr << "xharness: " << command[0] << " ended at once, see " << log << "\n";
            return false;
        }
        Window check = window_property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK");
        if (check && window_property(d, check, "_NET_SUPPORTING_WM_CHECK") == check) {
            g_wm_name = utf8_property(d, check, "_NET_WM_NAME");
            if (g_wm_name.empty()) g_wm_name = command[0];
            return true;
        }
        pause_ms(20);
    }
    std::cerr << "xharness: " << command[0] << " did not take over the screen, see " << log << "\n";
    return false;
}

std::string window_manager_name() { return managed() ? g_wm_name : std::string(); }

unsigned long active_window() {
    Display *d = dpy();
    return window_property(d, DefaultRootWindow(d), "_NET_ACTIVE_WINDOW");
}

void close_display() {
    if (g_dpy) XCloseDisplay(g_dpy);
    g_dpy = nullptr;
}

void use_display(const std::string &name) {
    if (!g_display.empty()) {
        ADD_FAILURE() << "use_display(" << name << ") after " << g_display << " was in use";
        return;
    }
    g_display = name;
    g_display_elsewhere = true;
    Display *d = dpy();
    std::atexit(close_display);
    // The window manager that runs there names itself as EWMH asks.
    double deadline = now_s() + 5.0;
    while (g_wm_name.empty() && now_s() < deadline) {
        Window check = window_property(d, DefaultRootWindow(d), "_NET_SUPPORTING_WM_CHECK");
        if (check && window_property(d, check, "_NET_SUPPORTING_WM_CHECK") == check) {
            g_wm_name = utf8_property(d, check, "_NET_WM_NAME");
            if (g_wm_name.empty()) g_wm_name = window_name(d, check);
        }
        if (g_wm_name.empty()) pause_ms(20);
    }
}

void run_programs_as(uid_t uid, gid_t gid, const std::string &home,
                     const std::map<std::string, std::string> &env) {
    g_run_as = RunAs{uid, gid, home, env};
}

int run_on_display(const std::vector<std::string> &command, double timeout_s, std::string *output) {
    if (command.empty()) return -1;
    const std::string disp = display();
    // Whatever this process asked of the server comes before the tool's requests.
    XSync(dpy(), False);
    std::string log = artifacts_dir() + "/logs/" + test_tag() + "." +
                      command[0].substr(command[0].find_last_of('/') + 1) + "." +
                      std::to_string(++g_tool_count) + ".log";
    std::vector<std::string> argv_s = command;
    std::vector<char *> argv;
    for (std::string &a : argv_s) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    std::fflush(nullptr);
    pid_t pid = fork();
    if (pid == 0) {
        int in = open("/dev/null", O_RDONLY);
        int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(out, 2);
        close_extra_fds();
        setenv("DISPLAY", disp.c_str(), 1);
        execvp(argv[0], argv.data());
        std::fprintf(stderr, "xharness: cannot run %s: %s\n", argv[0], std::strerror(errno));
        _exit(127);
    }
    if (pid < 0) return -1;
    double deadline = now_s() + timeout_s;
    int st;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (now_s() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            if (output) *output = read_file(log);
            return -1;
        }
        pause_ms(5);
    }
    if (output) *output = read_file(log);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

Image grab_screen() {
    Display *d = dpy();
    Window root = DefaultRootWindow(d);
    XWindowAttributes a;
    Image img;
    if (!XGetWindowAttributes(d, root, &a)) return img;
    XImage *xi = XGetImage(d, root, 0, 0, a.width, a.height, AllPlanes, ZPixmap);
    if (!xi) return img;
    img.w = a.width;
    img.h = a.height;
    img.rgb.resize(static_cast<size_t>(img.w) * img.h * 3);
    std::uint8_t *p = img.rgb.data();
    for (int y = 0; y < img.h; ++y)
        for (int x = 0; x < img.w; ++x) {
            unsigned long px = XGetPixel(xi, x, y);
            *p++ = static_cast<std::uint8_t>(channel(px, a.visual->red_mask));
            *p++ = static_cast<std::uint8_t>(channel(px, a.visual->green_mask));
            *p++ = static_cast<std::uint8_t>(channel(px, a.visual->blue_mask));
        }
    XDestroyImage(xi);
    return img;
}

std::string program_path(const std::string &name) {
    const char *root = std::getenv("XH_BUILD_ROOT");
    return std::string(root && *root ? root : XH_BUILD_ROOT) + "/" + name + "/" + name;
}

std::string artifacts_dir() {
    static std::string dir;
    if (dir.empty()) {
        // A folder of one's own, for running one test many times at once.
        const char *own = std::getenv("XH_ARTIFACTS_DIR");
        dir = own && *own ? own : XH_ARTIFACTS_DIR;
        mkdirs(dir + "/logs");
    }
    return dir;
}

double now_s() {
    using namespace std::chrono;
    return duration<double>(steady_clock::now().time_since_epoch()).count();
}

std::vector<std::string> lines(const std::string &text) {
    std::vector<std::string> out;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) out.push_back(line);
    return out;
}

std::string artifact_path(const std::string &file) { return artifacts_dir() + "/" + file; }

long cpu_ticks(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string all((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    size_t close = all.rfind(')');
    if (close == std::string::npos) return -1;
    std::istringstream rest(all.substr(close + 2));
    std::string field;
    long utime = 0, stime = 0;
    for (int i = 3; i <= 15 && rest >> field; ++i) {
        if (i == 14) utime = std::stol(field);
        if (i == 15) stime = std::stol(field);
    }
    return utime + stime;
}

std::string test_name() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string name = info ? std::string(info->test_suite_name()) + "." + info->name() : "none";
    for (char &c : name)
        if (c == '/' || c == ' ') c = '_';
    return name;
}

std::string fresh_dir(const std::string &root) {
    static std::map<std::string, int> count;
    std::string name = test_name();
    std::string dir = root + "/" + name + "/" + std::to_string(++count[name]);
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    return dir;
}

std::string unused_display() {
    for (int n = 7000; n < 8000; ++n) {
        std::string sock = "/tmp/.X11-unix/X" + std::to_string(n);
        std::string lock = "/tmp/.X" + std::to_string(n) + "-lock";
        if (access(sock.c_str(), F_OK) != 0 && access(lock.c_str(), F_OK) != 0)
            return ":" + std::to_string(n);
    }
    return ":7999";
}

void pause_ms(int ms) {
    if (ms <= 0) return;
    timespec ts{ms / 1000, (ms % 1000) * 1000000L};
    while (nanosleep(&ts, &ts) != 0 && errno == EINTR) {
    }
}

// ---------------------------------------------------------------- App

App::App(const std::string &exe, const std::vector<std::string> &args,
         const std::map<std::string, std::string> &env) {
    const std::string disp = display();
    dpy();
    name_ = exe.substr(exe.find_last_of('/') + 1);
    std::string base =
        artifacts_dir() + "/logs/" + test_tag() + "." + name_ + "." + std::to_string(++g_app_count);
    out_path_ = base + ".stdout";
    err_path_ = base + ".stderr";

    std::vector<std::string> argv_s{exe};
    argv_s.insert(argv_s.end(), args.begin(), args.end());
    std::vector<char *> argv;
    for (std::string &s : argv_s) argv.push_back(&s[0]);
    argv.push_back(nullptr);

    // Emptied before the program starts, so that out() and err() never show
    // what a previous run of the same test left in these files.
    for (const std::string &path : {out_path_, err_path_}) ::truncate(path.c_str(), 0);
    std::fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        int in = open("/dev/null", O_RDONLY);
        int out = open(out_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int err = open(err_path_.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (in < 0 || out < 0 || err < 0) _exit(126);
        dup2(in, 0);
        dup2(out, 1);
        dup2(err, 2);
        close_extra_fds();
        setenv("DISPLAY", disp.c_str(), 1);
        // Mesa reports GL errors only when asked to; the stderr scan in the
        // destructor turns each report into a test failure.
        setenv("MESA_DEBUG", "1", 1);
        if (g_run_as.uid != static_cast<uid_t>(-1)) {
            // The streams are open already; the program itself runs as the
            // session's user, who gets its own death signal again (a change
            // of user clears it).
            for (const auto &kv : g_run_as.env) setenv(kv.first.c_str(), kv.second.c_str(), 1);
            setenv("HOME", g_run_as.home.c_str(), 1);
            bool other = g_run_as.uid != getuid();
            if ((other && (setgroups(0, nullptr) != 0 || setgid(g_run_as.gid) != 0 ||
                           setuid(g_run_as.uid) != 0)) ||
                chdir(g_run_as.home.c_str()) != 0) {
                std::fprintf(stderr, "xharness: cannot run as user %d: %s\n",
                             static_cast<int>(g_run_as.uid), std::strerror(errno));
                _exit(126);
            }
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            if (getppid() != parent) _exit(1);
        }
        for (const auto &kv : env) {
            if (kv.second == kUnset)
                unsetenv(kv.first.c_str());
            else
                setenv(kv.first.c_str(), kv.second.c_str(), 1);
        }
        execv(exe.c_str(), argv.data());
        std::fprintf(stderr, "xharness: cannot run %s: %s\n", exe.c_str(), std::strerror(errno));
        _exit(127);
    }
    if (pid < 0) ADD_FAILURE() << "fork failed: " << std::strerror(errno);
    pid_ = pid;
}

App::~App() {
    if (pid_ > 0 && !exited_) {
        kill(pid_, SIGTERM);
        if (wait_exit(3.0) == -1 && !exited_) {
            kill(pid_, SIGKILL);
            wait_exit(5.0);
        }
    }
    if (win_) {
        // The server drops a dead client's window a moment later; wait, so
        // that the next App cannot take it for its own.
        XWindowAttributes a;
        for (int i = 0; i < 100 && XGetWindowAttributes(dpy(), win_, &a); ++i) pause_ms(10);
        g_claimed.erase(win_);
    }
    // Copy alarming lines to our own stderr, where the test runner's failure
    // pattern sees them even when the test itself never looks at stderr.
    std::stringstream ss(read_file(err_path_));
    std::string line;
    while (std::getline(ss, line))
        if (alarming(line)) std::cerr << "[" << name_ << " stderr] " << line << "\n";
}

unsigned long App::find_window() {
    Display *d = dpy();
    Window root = DefaultRootWindow(d), parent, *kids = nullptr;
    unsigned int n = 0;
    if (!XQueryTree(d, root, &root, &parent, &kids, &n)) return 0;
    Window by_pid = 0, by_name = 0;
    for (unsigned int i = 0; i < n && !by_pid; ++i) {
        // Under a window manager the top-level windows are its frames, and
        // a program's window counts once the manager has taken it in.
        Window w = managed() ? client_in(d, kids[i]) : kids[i];
        if (!w || g_claimed.count(w)) continue;
        long p = window_pid(d, w);
        if (p == pid_)
            by_pid = w;
        else if (p < 0 && !by_name && window_name(d, w) == name_)
            by_name = w;
    }
    if (kids) XFree(kids);
    return by_pid ? by_pid : by_name;
}

bool App::wait_window(double timeout_s) {
    Display *d = dpy();
    double deadline = now_s() + timeout_s;
    bool drawn = false;
    while (!drawn && now_s() < deadline) {
        if (!running()) return false;
        if (!win_) {
            win_ = find_window();
            if (win_) g_claimed.insert(win_);
        }
        if (win_ && viewable(d, win_)) {
            // Without a window manager a window may sit partly off the
            // screen (GLUT asks for -1, -1); put it where it can be read.
            int rx = 0, ry = 0;
            Window child;
            XTranslateCoordinates(d, win_, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
            if (rx < 0 || ry < 0) {
                XMoveWindow(d, win_, std::max(0, rx), std::max(0, ry));
                flush();
            }
            raise_if_covered();
            Image img = grab_raw();
            drawn = img.count([](Rgb c) { return c.r + c.g + c.b > 0; }) > 0;
        }
        if (!drawn) pause_ms(20);
    }
    if (!drawn) return false;
    focus();
    grab_settled(std::max(0.5, std::min(3.0, deadline - now_s())));
    return running();
}

void App::focus() {
    if (!win_ || !viewable(dpy(), win_)) return;
    XSetInputFocus(dpy(), win_, RevertToPointerRoot, CurrentTime);
    flush();
}

std::string App::title() const { return win_ ? window_name(g_dpy, win_) : std::string(); }

int App::width() const {
    XWindowAttributes a;
    return win_ && XGetWindowAttributes(g_dpy, win_, &a) ? a.width : 0;
}

int App::height() const {
    XWindowAttributes a;
    return win_ && XGetWindowAttributes(g_dpy, win_, &a) ? a.height : 0;
}

App::Place App::place() const {
    Place p;
    XWindowAttributes a;
    if (!win_ || !XGetWindowAttributes(g_dpy, win_, &a)) return p;
    Window child;
    XTranslateCoordinates(g_dpy, win_, DefaultRootWindow(g_dpy), 0, 0, &p.x, &p.y, &child);
    p.w = a.width;
    p.h = a.height;
    return p;
}

unsigned long App::frame() const { return win_ ? toplevel_of(g_dpy, win_) : 0; }

bool App::visible() const { return win_ && viewable(g_dpy, win_); }

long App::wm_state() const {
    Atom a = XInternAtom(g_dpy, "WM_STATE", True);
    if (!win_ || a == None) return 0;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    long state = 0;
    if (XGetWindowProperty(g_dpy, win_, a, 0, 2, False, a, &type, &format, &count, &after, &data) ==
            Success &&
        data) {
        if (format == 32 && count >= 1)
            state = static_cast<long>(*reinterpret_cast<unsigned long *>(data));
        XFree(data);
    }
    return state;
}

std::vector<std::string> App::net_wm_state() const {
    std::vector<std::string> names;
    Atom a = XInternAtom(g_dpy, "_NET_WM_STATE", True);
    if (!win_ || a == None) return names;
    Atom type;
    int format;
    unsigned long count, after;
    unsigned char *data = nullptr;
    if (XGetWindowProperty(g_dpy, win_, a, 0, 64, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        data) {
        const Atom *atoms = reinterpret_cast<const Atom *>(data);
        for (unsigned long i = 0; format == 32 && i < count; ++i)
            if (char *name = XGetAtomName(g_dpy, atoms[i])) {
                names.push_back(name);
                XFree(name);
            }
        XFree(data);
    }
    return names;
}

// Reads the window's pixels as they are on the screen. Parts off the screen
// or under another window read as black.
Image App::grab_raw() {
    Image img;
    Display *d = dpy();
    XWindowAttributes a;
    if (!win_ || !XGetWindowAttributes(d, win_, &a) || a.map_state != IsViewable) return img;
    img.w = a.width;
    img.h = a.height;
    img.rgb.assign(static_cast<size_t>(img.w) * img.h * 3, 0);
    // Only the part on the screen can be read.
    int rx = 0, ry = 0;
    Window child;
    XTranslateCoordinates(d, win_, DefaultRootWindow(d), 0, 0, &rx, &ry, &child);
    int sw = DisplayWidth(d, DefaultScreen(d)), sh = DisplayHeight(d, DefaultScreen(d));
    int x0 = std::max(0, -rx), y0 = std::max(0, -ry);
    int x1 = std::min(a.width, sw - rx), y1 = std::min(a.height, sh - ry);
    if (x1 <= x0 || y1 <= y0) return img;
    XImage *xi = XGetImage(d, win_, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
    if (!xi) return Image{};
    unsigned long rm = xi->red_mask, gm = xi->green_mask, bm = xi->blue_mask;
    if (!rm || !gm || !bm) {
        rm = a.visual->red_mask;
        gm = a.visual->green_mask;
        bm = a.visual->blue_mask;
    }
    for (int y = y0; y < y1; ++y) {
        std::uint8_t *p = &img.rgb[(static_cast<size_t>(y) * img.w + x0) * 3];
        for (int x = x0; x < x1; ++x) {
            unsigned long px = XGetPixel(xi, x - x0, y - y0);
            *p++ = static_cast<std::uint8_t>(channel(px, rm));
            *p++ = static_cast<std::uint8_t>(channel(px, gm));
            *p++ = static_cast<std::uint8_t>(channel(px, bm));
        }
    }
    XDestroyImage(xi);
    return img;
}

// The server keeps no hidden contents: a window under another one reads as
// black there. Bring ours to the front and let the program redraw it.
bool App::raise_if_covered() {
    Display *d = dpy();
    Window root = DefaultRootWindow(d), parent, *kids = nullptr;
    unsigned int n = 0;
    if (!win_ || !XQueryTree(d, root, &root, &parent, &kids, &n)) return false;
    Window mine = toplevel_of(d, win_);
    XWindowAttributes m;
    if (!mine || !XGetWindowAttributes(d, mine, &m)) {
        if (kids) XFree(kids);
        return false;
    }
    // Children come bottom first: is a window above ours over any part of
    // it? (A window manager keeps small windows of its own mapped out of
    // sight, which cover nothing.)
    bool above = false, covered = false;
    for (unsigned int i = 0; i < n && !covered; ++i) {
        if (kids[i] == mine) {
            above = true;
            continue;
        }
        XWindowAttributes a;
        if (!above || !XGetWindowAttributes(d, kids[i], &a) || a.map_state != IsViewable) continue;
        covered = a.x < m.x + m.width && m.x < a.x + a.width && a.y < m.y + m.height &&
                  m.y < a.y + a.height;
    }
    if (kids) XFree(kids);
    if (!covered) return false;
    if (managed())
        send_wm_message(d, win_, "_NET_ACTIVE_WINDOW", 2, CurrentTime);  // 2: as a pager asks
    else
        XRaiseWindow(d, win_);
    flush();
    return true;
}

Image App::grab() {
    if (raise_if_covered()) {
        pause_ms(100);
        return grab_settled(2.0);
    }
    return grab_raw();
}

Image App::grab_after(int ms) {
    wait_idle();
    pause_ms(ms);
    return grab();
}

Image App::grab_settled(double timeout_s) {
    raise_if_covered();
    double deadline = now_s() + timeout_s;
    Image last = grab_raw();
    while (now_s() < deadline) {
        pause_ms(80);
        Image next = grab_raw();
        if (!next.empty() && next.w == last.w && next.h == last.h && next.diff(last) == 0)
            return next;
        last = std::move(next);
    }
    return last;
}

void App::wait_idle(double timeout_s) {
    // Two round trips: after the first the server has taken our requests, by
    // the end of the second it has passed the resulting events on.
    flush();
    flush();
    if (pid_ <= 0 || exited_) return;
    std::string path =
        "/proc/" + std::to_string(pid_) + "/task/" + std::to_string(pid_) + "/syscall";
    double deadline = now_s() + timeout_s;
    int calm = 0;
    if (waiting_calls().empty()) {
        cannot_tell_idle("no known waiting system call on this architecture");
        pause_ms(kHoldMs);
        return;
    }
    while (calm < 2 && now_s() < deadline && running()) {
        std::ifstream in(path);
        std::string word;
        if (!(in >> word)) {
            if (!running()) return;
            cannot_tell_idle(path + " cannot be read");
            pause_ms(kHoldMs);
            return;
        }
        // A number while the thread is in a system call; "running" or -1
        // otherwise.
        char *end = nullptr;
        long nr = std::strtol(word.c_str(), &end, 10);
        calm = end != word.c_str() && waits_for_events(nr) ? calm + 1 : 0;
        if (calm < 2) pause_ms(1);
    }
}

void App::move(int x, int y) {
    Display *d = dpy();
    if (!win_) {
        ADD_FAILURE() << "move() before the window was found";
        return;
    }
    int rx = x, ry = y;
    Window child;
    XTranslateCoordinates(d, win_, DefaultRootWindow(d), x, y, &rx, &ry, &child);
    XTestFakeMotionEvent(d, DefaultScreen(d), rx, ry, CurrentTime);
    wait_idle();
}

void App::press(int button) {
    XTestFakeButtonEvent(dpy(), button, True, CurrentTime);
    wait_idle();
}

void App::release(int button) {
    XTestFakeButtonEvent(dpy(), button, False, CurrentTime);
    wait_idle();
}

void App::click(int x, int y, int button) {
    move(x, y);
    pause_ms(kSettleMs);
    press(button);
    pause_ms(kHoldMs);
    release(button);
}

void App::double_click(int x, int y, int button) {
    move(x, y);
    pause_ms(kSettleMs);
    Display *d = dpy();
    for (int i = 0; i < 2; ++i) {
        XTestFakeButtonEvent(d, button, True, CurrentTime);
        XSync(d, False);
        pause_ms(40);
        XTestFakeButtonEvent(d, button, False, CurrentTime);
        XSync(d, False);
        pause_ms(40);
    }
    wait_idle();
}

void App::drag(int x0, int y0, int x1, int y1, int button, int steps) {
    steps = std::max(1, steps);
    move(x0, y0);
    pause_ms(kSettleMs);
    press(button);
    pause_ms(kHoldMs);
    for (int i = 1; i <= steps; ++i) {
        move(x0 + (x1 - x0) * i / steps, y0 + (y1 - y0) * i / steps);
        pause_ms(kDragStepMs);
    }
    pause_ms(kHoldMs);
    release(button);
}

void App::wheel(int x, int y, int clicks) {
    move(x, y);
    pause_ms(kSettleMs);
    int button = clicks > 0 ? 4 : 5;
    for (int i = 0; i < std::abs(clicks); ++i) {
        press(button);
        pause_ms(kHoldMs / 2);
        release(button);
        pause_ms(kHoldMs / 2);
    }
}

void App::key_sym(unsigned long keysym, bool shift, bool ctrl) {
    Display *d = dpy();
    KeyCode kc = XKeysymToKeycode(d, keysym);
    if (kc == 0) {
        ADD_FAILURE() << "no key on the keyboard gives keysym 0x" << std::hex << keysym;
        return;
    }
    if (XkbKeycodeToKeysym(d, kc, 0, 0) != keysym && XkbKeycodeToKeysym(d, kc, 0, 1) == keysym)
        shift = true;
    focus();
    KeyCode shift_kc = XKeysymToKeycode(d, XK_Shift_L);
    KeyCode ctrl_kc = XKeysymToKeycode(d, XK_Control_L);
    if (ctrl) XTestFakeKeyEvent(d, ctrl_kc, True, CurrentTime);
    if (shift) XTestFakeKeyEvent(d, shift_kc, True, CurrentTime);
    XTestFakeKeyEvent(d, kc, True, CurrentTime);
    wait_idle();
    pause_ms(kHoldMs);
    XTestFakeKeyEvent(d, kc, False, CurrentTime);
    if (shift) XTestFakeKeyEvent(d, shift_kc, False, CurrentTime);
    if (ctrl) XTestFakeKeyEvent(d, ctrl_kc, False, CurrentTime);
    wait_idle();
}

void App::key(const std::string &keysym, bool shift, bool ctrl) {
    dpy();
    KeySym ks = XStringToKeysym(keysym.c_str());
    if (ks == NoSymbol && keysym.size() == 1) ks = static_cast<unsigned char>(keysym[0]);
    if (ks == NoSymbol) {
        ADD_FAILURE() << "unknown keysym name \"" << keysym << "\"";
        return;
    }
    key_sym(ks, shift, ctrl);
}

static unsigned long named_keycode(const std::string &keysym) {
    KeySym ks = XStringToKeysym(keysym.c_str());
    KeyCode kc = ks == NoSymbol ? 0 : XKeysymToKeycode(dpy(), ks);
    if (kc == 0) ADD_FAILURE() << "no key gives keysym \"" << keysym << "\"";
    return kc;
}

void App::key_down(const std::string &keysym) {
    if (unsigned long kc = named_keycode(keysym)) {
        focus();
        XTestFakeKeyEvent(dpy(), static_cast<unsigned>(kc), True, CurrentTime);
        wait_idle();
    }
}

void App::key_up(const std::string &keysym) {
    if (unsigned long kc = named_keycode(keysym)) {
        XTestFakeKeyEvent(dpy(), static_cast<unsigned>(kc), False, CurrentTime);
        wait_idle();
    }
}

void App::type(const std::string &text) {
    dpy();
    for (char c : text) {
        // Printable ASCII keysyms are the characters' own codes.
        KeySym ks = c == '\n' ? XK_Return : c == '\t' ? XK_Tab : static_cast<unsigned char>(c);
        key_sym(ks, false, false);
        pause_ms(kHoldMs / 2);
    }
}

void App::close_button() {
    Display *d = dpy();
    if (!win_) {
        ADD_FAILURE() << "close_button() before the window was found";
        return;
    }
    Atom protocols = XInternAtom(d, "WM_PROTOCOLS", False);
    Atom del = XInternAtom(d, "WM_DELETE_WINDOW", False);
    Atom *list = nullptr;
    int n = 0;
    bool polite = false;
    if (XGetWMProtocols(d, win_, &list, &n)) {
        for (int i = 0; i < n; ++i) polite = polite || list[i] == del;
        XFree(list);
    }
    if (!polite) {
        // A window manager cuts off a client that does not take part in the
        // close protocol; do the same so that such a program fails visibly.
        XKillClient(d, win_);
        flush();
        return;
    }
    XEvent ev;
    std::memset(&ev, 0, sizeof ev);
    ev.xclient.type = ClientMessage;
    ev.xclient.window = win_;
    ev.xclient.message_type = protocols;
    ev.xclient.format = 32;
    ev.xclient.data.l[0] = static_cast<long>(del);
    ev.xclient.data.l[1] = CurrentTime;
    XSendEvent(d, win_, False, NoEventMask, &ev);
    flush();
}

void App::iconify() {
    if (!win_) {
        ADD_FAILURE() << "iconify() before the window was found";
        return;
    }
    Display *d = dpy();
    XIconifyWindow(d, win_, DefaultScreen(d));
    flush();
}

void App::resize(int w, int h) {
    if (!win_) {
        ADD_FAILURE() << "resize() before the window was found";
        return;
    }
    XResizeWindow(dpy(), win_, w, h);
    wait_idle();
}

bool App::running() {
    if (pid_ <= 0 || exited_) return false;
    int st;
    pid_t r = waitpid(pid_, &st, WNOHANG);
    if (r == pid_) {
        exited_ = true;
        status_ = WIFEXITED(st) ? WEXITSTATUS(st) : WIFSIGNALED(st) ? 128 + WTERMSIG(st) : -1;
    }
    return !exited_;
}

int App::wait_exit(double timeout_s) {
    double deadline = now_s() + timeout_s;
    while (running()) {
        if (now_s() > deadline) return -1;
        pause_ms(5);
    }
    return pid_ > 0 ? status_ : -1;
}

std::string App::out() { return read_file(out_path_); }
std::string App::err() { return read_file(err_path_); }

void App::flush() {
    if (g_dpy) XSync(g_dpy, False);
}

}  // namespace xh
