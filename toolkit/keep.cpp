// The state line applied and kept: Q4V_STATE, Q4V_STATE_FILE, Shift+F4,
// Ctrl+C and Ctrl+V (keep.h), each value through the path of a user's change.
#include "keep.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <vector>

#include "clipboard.h"
#include "frame.h"
#include "messages.h"
#include "state.h"
#include "state_line.h"

namespace q4v {
namespace {

ToolkitState toolkit_now() {
    const State &s = state();
    ToolkitState t;
    t.view = current_view();
    t.controls_hidden = s.controls_hidden;
    t.paused = s.paused;
    t.sections = s.sections;
    return t;
}

void report(const char *source, const StateError &e) {
    std::string value = shown_value(e.value.c_str());
    std::string name = shown_value(e.name.c_str());
    switch (e.problem) {
    case StateProblem::Unreadable: warn(Msg::StateUnreadable, source, name.c_str()); break;
    case StateProblem::Unknown:
        warn(Msg::StateUnknown, source, name.c_str(), name.c_str(), value.c_str());
        break;
    case StateProblem::WrongKind:
        warn(Msg::StateWrongKind, source, name.c_str(), value.c_str(), e.expected.c_str());
        break;
    case StateProblem::OutOfRange:
        warn(Msg::StateOutOfRange, source, name.c_str(), value.c_str(), e.expected.c_str());
        break;
    }
}

// Applies what can be applied of `line`, each control's value as a user's
// change writes it, and says in one line each what was skipped. A line
// that is no state or camera line at all (nothing in it was understood)
// applies nothing and, when `strict`, says nothing of its parts: false.
// A camera the user pasted is flown to, as Home flies; one given at the
// start is placed at once.
bool apply_state(const char *source, const std::string &line, bool strict, bool fly = false) {
    State &s = state();
    ParsedState p = parse_state(line, s.controls, toolkit_now());
    if (strict && !p.recognised) return false;
    for (const StateError &e : p.errors) report(source, e);
    if (p.camera_set && fly) {
        const View &v = p.toolkit.view;
        Projection to = s.projection;
        to.fovy = v.fovy;
        fly_to(Orbit{v.theta, v.phi, v.d, v.target}, to);
    } else if (p.camera_set) {
        apply_view_setting(p.toolkit.view);
    }
    s.controls_hidden = p.toolkit.controls_hidden;
    if (p.toolkit.paused != s.paused) {
        s.paused = p.toolkit.paused;
        animation_changed();
    }
    for (size_t k = 0; k < s.sections.size() && k < p.toolkit.sections.size(); ++k)
        s.sections[k].open = p.toolkit.sections[k].open;
    for (const Assignment &a : p.assignments) apply_assignment(s.controls, a);
    request_redraw();
    return true;
}

// The whole file, or false with errno set; a missing file is no error.
bool read_file(const std::string &path, std::string &text, bool &exists) {
    exists = false;
    int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT;
    exists = true;
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            errno = error;
            return false;
        }
        if (n == 0) break;
        text.append(buf, static_cast<size_t>(n));
    }
    ::close(fd);
    return true;
}

bool write_all(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

int write_file_atomically(const std::string &path, const std::string &text) {
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string temp =
        (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + "." + base + ".XXXXXX";
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return errno;
    // A new file is made with the old one's permissions, or as the umask
    // would have it, not mkostemp's private 0600.
    struct stat st {};
    if (::stat(path.c_str(), &st) == 0) {
        ::fchmod(fd, st.st_mode & 07777);
    } else {
        mode_t mask = ::umask(0);
        ::umask(mask);
        ::fchmod(fd, 0666 & ~mask);
    }
    int error = 0;
    if (!write_all(fd, text) || ::fsync(fd) != 0) error = errno ? errno : EIO;
    if (::close(fd) != 0 && !error) error = errno;
    if (!error && ::rename(name.data(), path.c_str()) != 0) error = errno;
    if (error) {
        ::unlink(name.data());
        return error;
    }
    // The rename itself reaches the disk with the folder.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return 0;
}

std::string current_state_line() {
    const State &s = state();
    return s.program + ": " + format_state(toolkit_now(), s.controls);
}

void keep_start() {
    if (!clipboard_start()) warn(Msg::ClipboardUnavailable);
    const Settings &set = state().settings;
    if (!set.state_file.empty()) {
        std::string text;
        bool exists = false;
        if (!read_file(set.state_file, text, exists))
            warn(Msg::StateFileUnread, set.state_file.c_str(), std::strerror(errno));
        else if (exists && !apply_state(set.state_file.c_str(), text, true))
            warn(Msg::StateFileNotState, set.state_file.c_str());
    }
    // Given for this run: each part that cannot be applied is named.
    if (!set.state.empty()) apply_state("Q4V_STATE", set.state, false);
}

void keep_end() {
    const Settings &set = state().settings;
    if (!set.state_file.empty()) {
        int error = write_file_atomically(set.state_file, current_state_line() + "\n");
        if (error) warn(Msg::StateFileFailed, set.state_file.c_str(), std::strerror(error));
    }
    clipboard_stop();
}

void print_state() {
    const State &s = state();
    warn(Msg::StateLine, format_state(toolkit_now(), s.controls).c_str());
}

void copy_state() { clipboard_copy(current_state_line()); }

void paste_state() {
    std::optional<std::string> text = clipboard_paste();
    if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos)
        return warn(Msg::PasteEmpty);
    if (!apply_state("Ctrl+V", *text, true, true))
        warn(Msg::PasteNotState, shown_value(text->c_str()).c_str());
}

}  // namespace q4v
