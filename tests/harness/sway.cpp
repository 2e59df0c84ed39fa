// sway headless with Xwayland, started and stopped by the test process (see
// sway.h). Everything sway, swaymsg and grim do runs as the session's user,
// with the session's runtime folder and a clean environment, so that no
// setting of the machine's own desktop can leak in.
#include "sway.h"

// GoogleTest before Xlib, whose macros (None, Bool, Status) break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <fcntl.h>
#include <ftw.h>
#include <grp.h>
#include <pwd.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>

namespace xh {
namespace sway {
namespace {

const int kLogicalW = 1280, kLogicalH = 1024;

struct Session {
    pid_t pid = -1;
    uid_t uid = 0;
    gid_t gid = 0;
    std::string user, runtime, display, wayland, ipc, log;
    int shots = 0, tools = 0;
} g;

std::string read_file(const std::string &path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

std::string tag() {
    const ::testing::TestInfo *info = ::testing::UnitTest::GetInstance()->current_test_info();
    std::string t = info ? std::string(info->test_suite_name()) + "." + info->name()
                         : "pid" + std::to_string(getpid());
    for (char &c : t)
        if (c == '/' || c == ' ') c = '_';
    return t;
}

// The last few lines of a log, to say why something failed.
std::string tail(const std::string &path, size_t count = 4) {
    std::vector<std::string> all = lines(read_file(path));
    std::string out;
    for (size_t i = all.size() > count ? all.size() - count : 0; i < all.size(); ++i)
        out += (out.empty() ? "" : " | ") + all[i];
    return out;
}

bool in_path(const std::string &name) {
    const char *path = std::getenv("PATH");
    std::stringstream ss(path ? path : "/usr/bin:/bin");
    for (std::string dir; std::getline(ss, dir, ':');)
        if (!dir.empty() && access((dir + "/" + name).c_str(), X_OK) == 0) return true;
    return false;
}

// In a child just forked: streams to `log`, the session's user, a clean
// environment with `env`, then `argv`. Never returns.
[[noreturn]] void become(const std::vector<std::string> &argv_s, const std::string &log,
                         const std::vector<std::pair<std::string, std::string>> &env, pid_t parent,
                         int death_signal) {
    int in = open("/dev/null", O_RDONLY);
    int out = open(log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (in < 0 || out < 0) _exit(126);
    dup2(in, 0);
    dup2(out, 1);
    dup2(out, 2);
    long max = sysconf(_SC_OPEN_MAX);
    if (max < 0 || max > 65536) max = 65536;
    for (int fd = 3; fd < max; ++fd) close(fd);
    if (getuid() != g.uid &&
        (setgroups(0, nullptr) != 0 || setgid(g.gid) != 0 || setuid(g.uid) != 0)) {
        std::fprintf(stderr, "xharness: cannot become %s: %s\n", g.user.c_str(),
                     std::strerror(errno));
        _exit(126);
    }
    // Set after the change of user, which clears it.
    if (death_signal) {
        prctl(PR_SET_PDEATHSIG, death_signal);
        if (getppid() != parent) _exit(1);
    }
    if (chdir(g.runtime.c_str()) != 0) _exit(126);
    clearenv();
    setenv("PATH", "/usr/local/bin:/usr/bin:/bin", 1);
    setenv("HOME", g.runtime.c_str(), 1);
    setenv("XDG_RUNTIME_DIR", g.runtime.c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g.runtime + "/config").c_str(), 1);
    setenv("XDG_CACHE_HOME", (g.runtime + "/cache").c_str(), 1);
    for (const auto &kv : env) setenv(kv.first.c_str(), kv.second.c_str(), 1);
    std::vector<std::string> copy = argv_s;
    std::vector<char *> argv;
    for (std::string &a : copy) argv.push_back(&a[0]);
    argv.push_back(nullptr);
    execvp(argv[0], argv.data());
    std::fprintf(stderr, "xharness: cannot run %s: %s\n", argv[0], std::strerror(errno));
    _exit(127);
}

// Runs a tool of the session to its end; its exit status, or -1.
int run(const std::vector<std::string> &argv,
        const std::vector<std::pair<std::string, std::string>> &env, double timeout_s,
        std::string *output) {
    std::string log = artifacts_dir() + "/logs/" + tag() + "." + argv[0] + "." +
                      std::to_string(++g.tools) + ".log";
    std::fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) become(argv, log, env, parent, SIGKILL);
    if (pid < 0) return -1;
    double deadline = now_s() + timeout_s;
    int st = 0;
    while (waitpid(pid, &st, WNOHANG) == 0) {
        if (now_s() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &st, 0);
            st = -1;
            break;
        }
        pause_ms(5);
    }
    if (output) *output = read_file(log);
    return st != -1 && WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

int remove_entry(const char *path, const struct stat *, int, FTW *) { return remove(path); }

// Ends sway (and with it its Xwayland), by its process id.
void end_sway() {
    if (g.pid <= 0) return;
    kill(g.pid, SIGTERM);
    double deadline = now_s() + 3.0;
    int st;
    while (waitpid(g.pid, &st, WNOHANG) == 0) {
        if (now_s() > deadline) {
            kill(g.pid, SIGKILL);
            waitpid(g.pid, &st, 0);
            break;
        }
        pause_ms(5);
    }
    g.pid = -1;
}

void stop() {
    if (g.pid <= 0) return;
    end_sway();
    // sway ends its Xwayland on the way out; Xwayland removes its socket
    // last. Wait for that, so that a display number is free again when the
    // test process ends.
    if (!g.display.empty()) {
        std::string sock = "/tmp/.X11-unix/X" + g.display.substr(1);
        for (int i = 0; i < 200 && access(sock.c_str(), F_OK) == 0; ++i) pause_ms(10);
    }
    if (!g.runtime.empty()) nftw(g.runtime.c_str(), remove_entry, 16, FTW_DEPTH | FTW_PHYS);
}

// Lets the test's own user into Xwayland, which admits only sway's user: a
// client of that user adds the test's user to the server's access list.
bool admit_test_user(std::string *why) {
    if (getuid() == g.uid) return true;
    const passwd *me = getpwuid(getuid());
    if (!me) return *why = "the test's own user has no name", false;
    std::string name = me->pw_name;
    std::fflush(nullptr);
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        if (setgroups(0, nullptr) != 0 || setgid(g.gid) != 0 || setuid(g.uid) != 0) _exit(2);
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent) _exit(1);
        Display *d = nullptr;
        double deadline = now_s() + 15.0;
        while (!(d = XOpenDisplay(g.display.c_str())) && now_s() < deadline) pause_ms(50);
        if (!d) _exit(3);
        XServerInterpretedAddress si;
        si.type = const_cast<char *>("localuser");
        si.typelength = 9;
        si.value = &name[0];
        si.valuelength = static_cast<int>(name.size());
        XHostAddress host;
        host.family = FamilyServerInterpreted;
        host.length = sizeof si;
        host.address = reinterpret_cast<char *>(&si);
        XAddHost(d, &host);
        XSync(d, False);
        XCloseDisplay(d);
        _exit(0);
    }
    if (pid < 0) return *why = "fork failed", false;
    int st = 0;
    waitpid(pid, &st, 0);
    if (WIFEXITED(st) && WEXITSTATUS(st) == 0) return true;
    *why = "Xwayland on " + g.display + " did not let " + g.user + " in, see " + g.log + ": " +
           tail(g.log);
    return false;
}

}  // namespace

Started start(int scale) {
    static Started started;
    static int running_scale = 0;
    if (running_scale && running_scale != scale) {
        Started other;
        other.why = "sway runs at scale " + std::to_string(running_scale) + " already";
        return other;
    }
    running_scale = scale;
    if (started.ok || started.cannot_run || !started.why.empty()) return started;
    for (const char *tool : {"sway", "swaymsg", "Xwayland", "grim"})
        if (!in_path(tool)) {
            started.cannot_run = true;
            started.why = std::string(tool) + " is not installed";
            return started;
        }
    // sway will not run as root; root runs it as the unprivileged "nobody".
    g.uid = getuid();
    g.gid = getgid();
    if (g.uid == 0) {
        const passwd *nobody = getpwnam("nobody");
        if (!nobody) {
            started.cannot_run = true;
            started.why = "running as root, and there is no user \"nobody\" to run sway as";
            return started;
        }
        g.uid = nobody->pw_uid;
        g.gid = nobody->pw_gid;
    }
    const passwd *pw = getpwuid(g.uid);
    g.user = pw ? pw->pw_name : std::to_string(g.uid);

    char folder[] = "/tmp/xh-sway-XXXXXX";
    if (!mkdtemp(folder)) return started.why = "cannot make a runtime folder", started;
    g.runtime = folder;
    std::atexit(stop);
    for (const char *sub : {"/config", "/cache"}) mkdir((g.runtime + sub).c_str(), 0700);
    std::string config = g.runtime + "/config/sway";
    {
        std::ofstream out(config);
        out << "# One headless output; every X window floats at the size it asks for.\n"
            << "output HEADLESS-1 resolution " << kLogicalW * scale << "x" << kLogicalH * scale
            << " position 0 0 scale " << scale << "\n"
            << "xwayland force\n"
            << "for_window [shell=\"xwayland\"] floating enable\n"
            << "focus_on_window_activation focus\n"
            << "exec printf '%s\\n%s\\n%s\\n' \"$DISPLAY\" \"$WAYLAND_DISPLAY\" \"$SWAYSOCK\""
               " > \"$XDG_RUNTIME_DIR/session.part\" && mv \"$XDG_RUNTIME_DIR/session.part\""
               " \"$XDG_RUNTIME_DIR/session\"\n";
    }
    for (const std::string &path : {g.runtime, g.runtime + "/config", g.runtime + "/cache", config})
        if (chown(path.c_str(), g.uid, g.gid) != 0 && getuid() == 0)
            return started.why = "cannot give " + path + " to " + g.user, started;
    chmod(g.runtime.c_str(), 0700);

    g.log = artifacts_dir() + "/logs/" + tag() + ".sway.log";
    std::string session = g.runtime + "/session";
    // wlroots gives Xwayland one of the display numbers 0 to 32 and no
    // other: on a machine running many X servers at once (other tests' own)
    // all of them may be taken for a while. sway is then started again until
    // one is free, within a ceiling that only a machine that never frees one
    // reaches.
    int attempts = 0;
    for (double give_up = now_s() + 90;;) {
        ++attempts;
        std::remove(session.c_str());
        std::fflush(nullptr);
        pid_t parent = getpid();
        pid_t pid = fork();
        if (pid == 0)
            become({"sway", "--config", config}, g.log,
                   {{"WLR_BACKENDS", "headless"},
                    {"WLR_RENDERER", "pixman"},
                    {"WLR_LIBINPUT_NO_DEVICES", "1"}},
                   parent, SIGTERM);
        if (pid < 0) return started.why = "fork failed", started;
        g.pid = pid;

        // The session file appears once sway runs its settings' exec lines,
        // with the names sway and Xwayland picked for themselves.
        double deadline = now_s() + 60.0;
        std::vector<std::string> names;
        while (names.size() < 3) {
            int st;
            if (waitpid(g.pid, &st, WNOHANG) == g.pid) {
                g.pid = -1;
                started.cannot_run = true;
                started.why = "sway ended at once, see " + g.log + ": " + tail(g.log);
                return started;
            }
            if (now_s() > deadline) {
                started.why = "sway did not come up within 60 s, see " + g.log + ": " + tail(g.log);
                return started;
            }
            pause_ms(20);
            names = lines(read_file(session));
        }
        g.display = names[0];
        g.wayland = names[1];
        g.ipc = names[2];
        if (!g.display.empty() && g.display[0] == ':') break;
        bool numbers_taken = read_file(g.log).find("No display available") != std::string::npos;
        if (!numbers_taken || now_s() > give_up)
            return started.why = "sway started no Xwayland, see " + g.log + ": " + tail(g.log),
                   started;
        end_sway();
        pause_ms(500);
    }
    if (attempts > 1)
        std::printf("sway: Xwayland found a free display number at attempt %d\n", attempts);
    if (!admit_test_user(&started.why)) return started;

    use_display(g.display);
    run_programs_as(g.uid, g.gid, g.runtime,
                    {{"XDG_RUNTIME_DIR", g.runtime},
                     {"WAYLAND_DISPLAY", g.wayland},
                     {"XDG_CACHE_HOME", g.runtime + "/cache"}});
    started.ok = true;
    return started;
}

int msg(const std::vector<std::string> &args, std::string *reply, double timeout_s) {
    if (g.pid <= 0) return -1;
    std::vector<std::string> argv{"swaymsg"};
    argv.insert(argv.end(), args.begin(), args.end());
    return run(argv, {{"SWAYSOCK", g.ipc}}, timeout_s, reply);
}

Image screenshot() {
    if (g.pid <= 0) return Image{};
    std::string path = g.runtime + "/shot-" + std::to_string(++g.shots) + ".png";
    if (run({"grim", path}, {{"WAYLAND_DISPLAY", g.wayland}}, 20.0, nullptr) != 0) return Image{};
    Image img = Image::load_png(path);
    std::remove(path.c_str());
    return img;
}

std::string user() { return g.user; }

}  // namespace sway
}  // namespace xh
