// Drives real programs in a real X server for the windowed tests: starts a
// private Xvfb, launches a program with its streams captured, sends real
// pointer and key events through XTest and reads the window's pixels back.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace xh {

// Under AddressSanitizer or ThreadSanitizer a program keeps freed memory in
// quarantine and shadow, so its memory figures are printed but held to no
// bound there; the plain build holds them.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
inline constexpr bool kMemoryBounds = false;
#else
inline constexpr bool kMemoryBounds = true;
#endif

struct Rgb {
    int r = 0, g = 0, b = 0;
};

// A colour as hue in degrees, saturation 0..1 and value 0..255.
struct Hsv {
    double h, s, v;
};
Hsv hsv(Rgb c);

// A picture of a window, top row first.
struct Image {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgb;  // w * h * 3 bytes

    Rgb at(int x, int y) const;
    bool empty() const { return w == 0 || h == 0; }
    bool save_png(const std::string &path) const;
    // Reads a PNG as 8-bit RGB (grey or colour, any alpha dropped); an empty
    // picture if the file is missing or not a whole PNG (a truncated file
    // never ends the test). With `rgb8_only`, also empty unless the file is
    // stored as 8-bit RGB, as the toolkit writes its pictures.
    static Image load_png(const std::string &path, bool rgb8_only = false);
    // The w x h rectangle at (x, y), cut down to what lies inside the picture.
    Image crop(int x, int y, int w, int h) const;
    // Number of pixels that differ by more than `tolerance` in any channel;
    // pictures of different sizes differ everywhere.
    long diff(const Image &other, int tolerance = 0) const;
    // Number of pixels in the rectangle for which pred(Rgb) holds.
    template <class Pred>
    long count(Pred pred, int x0 = 0, int y0 = 0, int x1 = -1, int y1 = -1) const {
        if (x1 < 0) x1 = w;
        if (y1 < 0) y1 = h;
        long n = 0;
        for (int y = y0; y < y1; ++y)
            for (int x = x0; x < x1; ++x)
                if (pred(at(x, y))) ++n;
        return n;
    }
};

// Dear ImGui's dark style, as the toolkit's controls show it.
namespace imgui {
constexpr Rgb kFrame{34, 53, 81};        // a scrollbar's track or a switch's box, not hovered
constexpr Rgb kGrab{61, 133, 224};       // a scrollbar's handle
constexpr Rgb kCheckMark{66, 150, 250};  // the mark of a switch that is on, a held handle
}  // namespace imgui

// Where a scene point shows in the window: the toolkit's camera looks from
// `eye` at `target` with z up, with a vertical field of view of `fovy_deg`
// over the whole w x h window.
struct P3 {
    double x = 0, y = 0, z = 0;
};
struct P2 {
    double x = 0, y = 0;
};
struct LookAt {
    P3 eye, target;
    double fovy_deg = 40;
    int w = 0, h = 0;
};
// The eye of a camera at azimuth `theta` (from +x towards +y), elevation
// `phi` (radians) and distance `d` from `target`.
P3 spheric_eye(double theta, double phi, double d, P3 target = {});
// Window coordinates of `p`, continuous: the window's top-left corner is
// (0, 0) and pixel (i, j) covers [i, i + 1) x [j, j + 1).
P2 project(const LookAt &camera, P3 p);

// Where a line of text shows best in a picture: `score` is the normalised
// correlation (1 is a perfect match) of the text, drawn with the TrueType
// `font_file` at pixel height `px`, placed at (x, y) with size w x h.
struct TextMatch {
    double score = -1;
    int x = 0, y = 0, w = 0, h = 0;
    float px = 0;
};
// Searches `img` (light text on a darker ground) for `utf8` drawn at every
// pixel height from px_min to px_max. To tell what a picture says, compare the
// score of the expected text with those of look-alikes.
// Where one line of `utf8` at `px` pixels shows best in `img`, in the
// picture's coordinates. Only the bands of rows that hold light pixels are
// searched, one text line each, which is much faster than find_text over
// the whole picture.
TextMatch locate_text(const Image &img, const std::string &utf8, const std::string &font_file,
                      float px);
TextMatch find_text(const Image &img, const std::string &utf8, const std::string &font_file,
                    float px_min, float px_max, float px_step = 1.0f);

// An X server of one's own (Xvfb), on a display number it picks itself.
class XServer {
public:
    XServer() = default;
    XServer(const XServer &) = delete;
    XServer &operator=(const XServer &) = delete;
    ~XServer() { stop(SIGKILL); }

    // Starts it with one screen of `screen` (e.g. "1024x768x24"), its output
    // in `log_path` (nowhere if empty). It gets `parent_death_signal` if this
    // process dies first. False if it did not come up within 20 s.
    bool start(const std::string &screen, const std::string &log_path = "",
               int parent_death_signal = SIGKILL);
    // Sends `sig` and waits for the server to end (SIGKILL after 3 s); a lock
    // and socket it left behind are removed while they are still its own.
    void stop(int sig = SIGTERM);

    pid_t pid() const { return pid_; }
    const std::string &display() const { return display_; }  // ":<number>"
    int number() const { return number_; }

private:
    pid_t pid_ = -1;
    int number_ = -1;
    std::string display_;
};

// The private X server of this test process, started on first use with a
// free display number and stopped when the process ends.
const std::string &display();

// Path of a built program ("primer", "bistro", "showcase"), from the build
// (or from the folder in $XH_BUILD_ROOT, to try the tests on other builds).
std::string program_path(const std::string &name);

// Folder where tests leave screenshots (created if needed). The programs'
// captured streams go to its logs/ subfolder.
std::string artifacts_dir();
// artifacts_dir() + "/" + file.
std::string artifact_path(const std::string &file);

// Name of the running test as "Suite.name", usable in a file name ('/' and
// ' ' become '_').
std::string test_name();
// CPU time (user + system) a process has used so far, in clock ticks; -1 if
// it cannot be read.
long cpu_ticks(pid_t pid);
// A folder of its own for the running test, empty at the start:
// root/<test name>/<n>, n counting the folders this test asked for.
std::string fresh_dir(const std::string &root);

double now_s();                                           // a steady clock, in seconds
std::vector<std::string> lines(const std::string &text);  // split at newlines

// Whether system call `nr` (as /proc/<pid>/syscall shows it) is one in which
// an event loop waits for its next event, on the architecture built for.
bool waits_for_events(long nr);

// A display name that no X server on this machine answers to.
std::string unused_display();

// A window manager on the private display, for the tests of how programs
// behave under one: `command` (e.g. {"openbox", "--sm-disable"}) is started
// once per test process, with its settings and cache folders pointed at empty
// ones of its own so that no user's settings apply (the command may name a
// settings file of the test's own), and is stopped
// by its process id before the display. Returns once it manages the screen
// (it has set _NET_SUPPORTING_WM_CHECK on the root window), false if it does
// not within the timeout. While one runs, Apps find their windows inside its
// frames and ask it to raise them.
bool start_window_manager(const std::vector<std::string> &command, double timeout_s = 10.0);
// The name the running window manager gives itself (its _NET_WM_NAME), or "".
std::string window_manager_name();
// The window the window manager says has the focus (the root window's
// _NET_ACTIVE_WINDOW), or 0.
unsigned long active_window();

// Makes `name` the private display instead of an Xvfb of the test's own:
// an X server that the test started some other way (Xwayland under a
// compositor), already managed by a window manager. Call it before anything
// else uses the display; the connection to it is closed at exit, before
// handlers registered earlier (which may stop the server) run.
void use_display(const std::string &name);

// Apps started from now on run as this user and group (the test itself stays
// who it is), in the folder `home` and with `env` added to their environment:
// for a desktop session that belongs to an unprivileged user.
void run_programs_as(uid_t uid, gid_t gid, const std::string &home,
                     const std::map<std::string, std::string> &env);

// Runs `command` on the private display (output into the test's log folder,
// and into `output` if given) and returns its exit status; -1 if it could not
// run or did not end in time.
int run_on_display(const std::vector<std::string> &command, double timeout_s = 10.0,
                   std::string *output = nullptr);

// The whole screen, window manager's decorations and all.
Image grab_screen();

// As a value in App's `env`: remove the variable instead of setting it.
extern const char *const kUnset;

class App {
public:
    // Starts `exe` on the private display with `args` and extra environment.
    // The program gets DISPLAY and MESA_DEBUG=1 (GL errors are then printed
    // and fail the test, see the destructor); `env` may override both.
    explicit App(const std::string &exe, const std::vector<std::string> &args = {},
                 const std::map<std::string, std::string> &env = {});
    // Kills the program if it still runs (SIGTERM, then SIGKILL), then copies
    // every line of its stderr that mentions "Sanitizer", "runtime error",
    // "GL_INVALID" or "Mesa: User error" to the test's own stderr.
    ~App();
    App(const App &) = delete;
    App &operator=(const App &) = delete;

    // Waits until the program's window is mapped and shows a first frame
    // (not all black), raises it, gives it the keyboard focus and waits for
    // the picture to settle. False if the program exits or time runs out.
    // The window is the top-level one whose _NET_WM_PID is the program's or,
    // as GLUT sets none, the first one of the program's name that no other
    // App holds: of two Apps of one program, wait for the first one's window
    // before starting the second.
    bool wait_window(double timeout_s = 60.0);
    unsigned long window() const { return win_; }
    std::string title() const;  // the window's WM_NAME
    int width() const;
    int height() const;

    // Where the window's inside is on the screen, and its size.
    struct Place {
        int x = 0, y = 0, w = 0, h = 0;
    };
    Place place() const;
    // The top-level window that holds the program's: the window manager's
    // frame, or the program's own window when no window manager runs.
    unsigned long frame() const;
    bool visible() const;  // mapped, and so on the screen
    // The ICCCM WM_STATE that the window manager gave the window: 1 normal,
    // 3 iconic, 0 none (not managed, or withdrawn).
    long wm_state() const;
    // The atoms in the window's EWMH _NET_WM_STATE, by name
    // ("_NET_WM_STATE_FULLSCREEN", ...).
    std::vector<std::string> net_wm_state() const;

    // The window's pixels as the screen shows them; parts off the screen
    // read as black. A window covered by another App's is raised first.
    Image grab();
    // Waits `ms` milliseconds so the program can redraw, then grabs.
    Image grab_after(int ms = 300);
    // Grabs until two pictures in a row are equal (or the timeout passes).
    Image grab_settled(double timeout_s = 3.0);

    // Waits until the program has handled every event sent so far and drawn
    // what they asked for: until its main thread waits for events again (as
    // /proc shows). Every input call below ends with it, so that each event
    // gets its own frame even on a loaded machine.
    void wait_idle(double timeout_s = 2.0);

    // Pointer, in window coordinates. Buttons: 1 left, 2 middle, 3 right,
    // 4/5 wheel up/down.
    void move(int x, int y);
    void press(int button);
    void release(int button);
    void click(int x, int y, int button = 1);
    // Two clicks as a hand makes them, 40 ms apart, whatever the program's
    // frames take: the events go out together and only then is it awaited.
    void double_click(int x, int y, int button = 1);
    void drag(int x0, int y0, int x1, int y1, int button = 1, int steps = 12);
    void wheel(int x, int y, int clicks);  // > 0 up (zoom in), < 0 down

    // Keys by X keysym name: "g", "G" (shift is added for upper-case and
    // shifted signs), "Escape", "F1", "Home", "space", "Tab", "Up".
    void key(const std::string &keysym, bool shift = false, bool ctrl = false);
    void type(const std::string &text);  // printable ASCII only
    // Holds a key down (e.g. "Control_L" around a click) until key_up.
    void key_down(const std::string &keysym);
    void key_up(const std::string &keysym);

    void close_button();  // what a window manager sends for the close button
    // Asks the window manager to iconify (minimise) the window, as a task bar
    // does: the ICCCM WM_CHANGE_STATE message to the root window.
    void iconify();
    void resize(int w, int h);
    void focus();  // gives the window the keyboard focus (key() does it too)

    bool running();
    // Exit status, 128 + signal if killed by one, -1 on timeout.
    int wait_exit(double timeout_s = 60.0);
    std::string out();  // standard output so far
    std::string err();  // standard error so far
    pid_t pid() const { return pid_; }

private:
    void flush();
    unsigned long find_window();
    Image grab_raw();
    bool raise_if_covered();
    void key_sym(unsigned long keysym, bool shift, bool ctrl);
    std::string name_;
    pid_t pid_ = -1;
    int status_ = -1;
    bool exited_ = false;
    unsigned long win_ = 0;
    std::string out_path_, err_path_;
};

// Sleeps for `ms` milliseconds.
void pause_ms(int ms);

}  // namespace xh
