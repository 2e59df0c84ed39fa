// A Wayland desktop of the test's own: sway on its headless backend with
// Xwayland, so that the programs (X clients) run the way they do on most
// current Linux desktops. sway refuses to run as root, and its Xwayland lets
// in only the user it runs as: a test run by root starts it as the
// unprivileged user "nobody", runs the programs under test as that user too,
// and is itself let in by that user.
#pragma once

#include <string>
#include <vector>

#include "xharness.h"

namespace xh {
namespace sway {

struct Started {
    bool ok = false;
    // sway cannot run on this machine at all (not installed, or it ends at
    // once): the test should skip, saying `why`.
    bool cannot_run = false;
    std::string why;
};

// Starts sway once per test process, with its own runtime folder, its
// settings in that folder, one headless output of 1280x1024 logical pixels
// at output scale `scale` (so 1280 * scale by 1024 * scale pixels), every X
// window floating at its own size, and Xwayland running. Xwayland's display
// becomes the private display (see use_display) and Apps run as sway's user.
// sway is stopped by its process id when the test process ends.
Started start(int scale = 1);

// Runs swaymsg with `args` against the running sway, as its user; its exit
// status (-1 if it could not run in time), its output in `reply`.
int msg(const std::vector<std::string> &args, std::string *reply = nullptr,
        double timeout_s = 10.0);

// The whole output as the compositor shows it (grim), in the output's own
// pixels; empty if grim failed.
Image screenshot();

// The user sway and the programs run as.
std::string user();

}  // namespace sway
}  // namespace xh
