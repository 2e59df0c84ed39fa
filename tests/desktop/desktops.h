// The two kinds of desktop the programs are tried on, behind one face: a
// window manager (openbox, on the test's private X server) and a Wayland
// compositor (sway on its headless backend, the programs running through
// Xwayland). A test written against Desktop runs on each; what only one of
// them does lives in that one's own tests.
//
// openbox rather than xfwm4: it is one small program that needs no session,
// no settings daemon and no D-Bus, runs from its built-in and system-wide
// defaults, and implements the EWMH requests the tests send (close, full
// screen, move-resize, activate) as well as ICCCM iconifying.
//
// sway rather than weston: under weston's headless backend an X client
// cannot get the keyboard focus from the X side, so no key typed through
// XTEST reaches it and no close request is handled; sway gives the focus to
// the window it maps, takes its orders from swaymsg, and grim reads what its
// output shows. sway refuses to run as root, so a test run by root starts it
// as "nobody" and runs the programs as that user too (see sway.h).
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "desktop_checks.h"
#include "sway.h"
#include "xharness.h"

#ifndef OPENBOX_RC
#error "OPENBOX_RC must name the tests' openbox settings"
#endif

namespace desk {

using namespace xh::desk;

const int kWidth = 768, kHeight = 512;       // the programs' windows
const int kScreenW = 1280, kScreenH = 1024;  // the screen, or the output in logical pixels

struct Primer : xh::App {
    explicit Primer(const std::map<std::string, std::string> &env = {})
        : xh::App(xh::program_path("primer"), {}, env) {}
};

inline std::string hex(unsigned long id) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "0x%08lx", id);
    return buf;
}

// A desktop of the test's own: started by start(), gone with the test
// process.
class Desktop {
public:
    virtual ~Desktop() = default;
    virtual std::string name() const = 0;
    // Starts the server; fails (or skips, where it cannot run at all) the
    // current test.
    virtual void start() = 0;
    // What the desktop shows, in the screen's own pixels.
    virtual xh::Image screen() = 0;
    // The server lists the window as one it manages, under its title; says
    // what it has if not.
    virtual ::testing::AssertionResult lists(const xh::App &app) = 0;
    // The window's place when first shown.
    virtual void expect_first_place(const xh::App::Place &p) = 0;
    // The server's own ways of closing a window, of toggling full screen
    // and of resizing one to w x h.
    virtual void close(xh::App &app) = 0;
    virtual void toggle_full_screen(xh::App &app) = 0;
    virtual void resize(xh::App &app, int w, int h) = 0;

    void save(const xh::Image &img, const std::string &what) {
        EXPECT_TRUE(img.save_png(xh::artifact_path(name() + "-" + what + ".png"))) << what;
    }
};

// -------------------------------------------------------------- openbox

inline int wmctrl(const std::vector<std::string> &args, std::string *output = nullptr) {
    std::vector<std::string> command{"wmctrl"};
    command.insert(command.end(), args.begin(), args.end());
    return xh::run_on_display(command, 60.0, output);
}

class Openbox : public Desktop {
public:
    std::string name() const override { return "openbox"; }
    void start() override {
        ASSERT_TRUE(xh::start_window_manager(
            {"openbox", "--sm-disable", "--config-file", OPENBOX_RC}, 60.0));
        ASSERT_EQ(xh::window_manager_name(), "Openbox");
    }
    xh::Image screen() override { return xh::grab_screen(); }
    ::testing::AssertionResult lists(const xh::App &app) override {
        // Reparented into a frame, and listed among the managed windows.
        if (app.frame() == app.window()) return ::testing::AssertionFailure() << "not reparented";
        std::string list;
        if (wmctrl({"-l"}, &list) != 0) return ::testing::AssertionFailure() << "wmctrl -l failed";
        for (const std::string &line : xh::lines(list))
            if (line.rfind(hex(app.window()), 0) == 0 && line.size() > app.title().size() &&
                line.substr(line.size() - app.title().size()) == app.title())
                return ::testing::AssertionSuccess();
        return ::testing::AssertionFailure() << "not in wmctrl -l:\n" << list;
    }
    // Anywhere wholly on the screen below its title bar, as on every desktop.
    void expect_first_place(const xh::App::Place &) override {}
    // EWMH _NET_CLOSE_WINDOW to openbox, which then asks the program to close.
    void close(xh::App &app) override { EXPECT_EQ(wmctrl({"-i", "-c", hex(app.window())}), 0); }
    void toggle_full_screen(xh::App &app) override {
        EXPECT_EQ(wmctrl({"-i", "-r", hex(app.window()), "-b", "toggle,fullscreen"}), 0);
    }
    void resize(xh::App &app, int w, int h) override {
        std::string geometry = "0,-1,-1," + std::to_string(w) + "," + std::to_string(h);
        EXPECT_EQ(wmctrl({"-i", "-r", hex(app.window()), "-e", geometry}), 0);
    }
};

// ----------------------------------------------------------------- sway

// swaymsg with criteria that pick the App's window by its X id.
inline int swaymsg_on(const xh::App &app, const std::string &command,
                      std::string *reply = nullptr) {
    return xh::sway::msg({"[id=" + std::to_string(app.window()) + "] " + command}, reply, 60.0);
}

class Sway : public Desktop {
public:
    explicit Sway(int scale = 1) : scale_(scale) {}
    std::string name() const override { return scale_ == 1 ? "sway" : "sway-scale2"; }
    void start() override {
        xh::sway::Started s = xh::sway::start(scale_);
        if (s.cannot_run) GTEST_SKIP() << "sway cannot run here: " << s.why;
        ASSERT_TRUE(s.ok) << s.why;
        ASSERT_EQ(xh::window_manager_name(), "wlroots wm");
    }
    xh::Image screen() override { return xh::sway::screenshot(); }
    ::testing::AssertionResult lists(const xh::App &app) override {
        // An Xwayland window of that title, floating as the settings say,
        // and given the focus.
        if (swaymsg_on(app, "nop") != 0)
            return ::testing::AssertionFailure() << "sway knows no window " << app.window();
        std::string tree;
        if (xh::sway::msg({"-t", "get_tree"}, &tree, 60.0) != 0)
            return ::testing::AssertionFailure() << "swaymsg -t get_tree failed";
        for (const std::string &part :
             {"\"window\": " + std::to_string(app.window()) + ",",
              "\"name\": \"" + app.title() + "\"", std::string("\"shell\": \"xwayland\""),
              std::string("\"type\": \"floating_con\""), std::string("\"focused\": true,")})
            if (tree.find(part) == std::string::npos)
                return ::testing::AssertionFailure() << "no " << part << " in\n" << tree;
        return ::testing::AssertionSuccess();
    }
    void expect_first_place(const xh::App::Place &p) override {
        // Centred on the output.
        EXPECT_NEAR(p.x, (kScreenW - p.w) / 2, 40);
        EXPECT_NEAR(p.y, (kScreenH - p.h) / 2, 40);
    }
    // sway asks the window to close, through its X window manager
    // (WM_DELETE_WINDOW).
    void close(xh::App &app) override { EXPECT_EQ(swaymsg_on(app, "kill"), 0); }
    void toggle_full_screen(xh::App &app) override {
        EXPECT_EQ(swaymsg_on(app, "fullscreen toggle"), 0);
    }
    // By as much as asked: sway's "resize set" would give the size of the
    // frame, title bar and borders included.
    void resize(xh::App &app, int w, int h) override {
        auto by = [](const char *what, int from, int to) {
            return std::string("resize ") + (to < from ? "shrink " : "grow ") + what + " " +
                   std::to_string(std::abs(to - from)) + " px";
        };
        EXPECT_EQ(
            swaymsg_on(app, by("width", app.width(), w) + ", " + by("height", app.height(), h)), 0);
    }

private:
    int scale_;
};

// The desktops the shared cases run on, by name.
inline std::unique_ptr<Desktop> make_desktop(const std::string &kind) {
    if (kind == "openbox") return std::make_unique<Openbox>();
    return std::make_unique<Sway>();
}

inline const std::vector<std::string> &desktop_kinds() {
    static const std::vector<std::string> kinds{"openbox", "sway"};
    return kinds;
}

}  // namespace desk
