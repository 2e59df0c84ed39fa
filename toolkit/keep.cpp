// The state line applied and kept: Q4V_STATE, Q4V_STATE_FILE, Shift+F4,
// Ctrl+C and Ctrl+V (keep.h), each value through the path of a user's change.
// It owns whether the state file was refused; it calls state_line.h, the
// clipboard, paste.h (the ask), the camera's flight and the loop's requests.
#include "keep.h"

#include <dirent.h>
#include <fcntl.h>
#include <limits.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <vector>

#include "platform/clipboard.h"
#include "flight.h"
#include "loop_requests.h"
#include "messages.h"
#include "outcome.h"
#include "paste.h"
#include "resets.h"
#include "state.h"
#include "state_line.h"

namespace q4v {
namespace {

// A state line longer than this, pasted or in the file, is no line the
// toolkit wrote (4096 controls with long labels stay well below it).
constexpr size_t kMaxStateLine = 1 << 20;
constexpr size_t kMostNamedSkips = 20;
// A temporary of ours older than this was left by a run that was killed
// while writing: a write takes milliseconds.
constexpr time_t kStaleSeconds = 600;
// Temporaries are named ".<name>.q4v.XXXXXX", or ".q4v-state.XXXXXX" when
// that would be longer than a file name may be.
const char kTempInfix[] = ".q4v.";
const char kShortTemp[] = ".q4v-state.";

// Set at the start when the state file is no regular file: left alone.
bool g_refused = false;
const bool g_refused_reset = on_reset([] { g_refused = false; });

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
    case StateProblem::ReadOnly:
        warn(Msg::StateReadOnly, source, name.c_str(), name.c_str(), value.c_str());
        break;
    case StateProblem::Button:
        warn(Msg::StateButton, source, name.c_str(), name.c_str(), value.c_str());
        break;
    case StateProblem::WrongKind:
        warn(Msg::StateWrongKind, source, name.c_str(), value.c_str(), e.expected.c_str());
        break;
    case StateProblem::OutOfRange:
        warn(Msg::StateOutOfRange, source, name.c_str(), value.c_str(), e.expected.c_str());
        break;
    }
}

// Why a part was not applied, in words of its own: "no control is
// labelled foo (foo=1)".
std::string problem_text(const StateError &e) {
    std::string value = shown_value(e.value.c_str());
    std::string name = shown_value(e.name.c_str());
    switch (e.problem) {
    case StateProblem::Unreadable: return "cannot read \"" + name + "\" (needs label=value)";
    case StateProblem::Unknown:
        return "no control is labelled " + name + " (" + name + "=" + value + ")";
    case StateProblem::ReadOnly: return name + " is a read-only value (" + name + "=" + value + ")";
    case StateProblem::Button:
        return name + " is a button and holds no value (" + name + "=" + value + ")";
    case StateProblem::WrongKind:
        return name + "=" + value + " is not a value it takes (" + e.expected + ")";
    case StateProblem::OutOfRange:
        return name + "=" + value + " is outside its range (" + e.expected + ")";
    }
    return name;
}

// Applies what can be applied of `line`, each control's value as a user's
// change writes it, and says in one line each what was skipped. A line
// that is no state or camera line at all (nothing in it was understood)
// applies nothing and, when `strict`, says nothing of its parts: false.
// A camera the user pasted is flown to, as Home flies; one given at the
// start is placed at once.
bool apply_state(const char *source, const std::string &line, bool strict, bool fly = false,
                 std::vector<std::string> *problems = nullptr) {
    State &s = state();
    if (line.size() > kMaxStateLine) {
        if (problems)
            problems->push_back("the state line is longer than " + std::to_string(kMaxStateLine) +
                                " bytes; nothing applied");
        else
            warn(Msg::StateTooLong, source, static_cast<long>(kMaxStateLine));
        return true;
    }
    ParsedState p = parse_state(line, s.controls, toolkit_now());
    if (strict && !p.recognised) return false;
    if (problems) {
        for (const StateError &e : p.errors) problems->push_back(problem_text(e));
    } else {
        // A line of thousands of bad parts is no line to read through on
        // the terminal: the first ones are named, the rest counted.
        size_t named = std::min(p.errors.size(), kMostNamedSkips);
        for (size_t i = 0; i < named; ++i) report(source, p.errors[i]);
        if (p.errors.size() > named)
            warn(Msg::StateMoreSkipped, source, static_cast<long>(p.errors.size() - named));
    }
    if (p.camera_set && fly) {
        const View &v = p.toolkit.view;
        Projection to = s.projection;
        to.fovy = v.fovy;
        fly_to(Orbit{v.theta, v.phi, v.d, v.target}, to);
    } else if (p.camera_set) {
        end_flight();  // placed at once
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

const char *file_kind(mode_t mode) {
    if (S_ISDIR(mode)) return "a folder";
    if (S_ISFIFO(mode)) return "a FIFO";
    if (S_ISCHR(mode)) return "a character device";
    if (S_ISBLK(mode)) return "a block device";
    if (S_ISSOCK(mode)) return "a socket";
    return "not a regular file";
}

enum class FileRead { Absent, Read, NotRegular, TooLong, Failed };

// What reading the state file found.
struct StateFile {
    FileRead read = FileRead::Absent;
    std::string text;
    const char *kind = "";  // what else the path is (NotRegular)
    Outcome failure;        // why it could not be read (Failed)

    StateFile &failed(int error) {
        read = FileRead::Failed;
        failure = Outcome::failed(std::strerror(error));
        return *this;
    }
};

// The state file's text, read only from a regular file, without blocking
// (a FIFO or a device is never opened) and up to the longest line kept.
StateFile read_state_file(const std::string &path) {
    StateFile f;
    struct stat st {};
    if (::stat(path.c_str(), &st) != 0) return errno == ENOENT ? f : f.failed(errno);
    f.kind = file_kind(st.st_mode);
    if (!S_ISREG(st.st_mode)) {
        f.read = FileRead::NotRegular;
        return f;
    }
    int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT ? f : f.failed(errno);
    // What was opened may not be what was looked at.
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        f.kind = file_kind(st.st_mode);
        ::close(fd);
        f.read = FileRead::NotRegular;
        return f;
    }
    char buf[65536];
    for (;;) {
        ssize_t n = ::read(fd, buf, sizeof buf);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            int error = errno;
            ::close(fd);
            return f.failed(error);
        }
        if (n == 0) break;
        f.text.append(buf, static_cast<size_t>(n));
        if (f.text.size() > kMaxStateLine + 1) {
            ::close(fd);
            f.read = FileRead::TooLong;
            return f;
        }
    }
    ::close(fd);
    f.read = FileRead::Read;
    return f;
}

// Where writing `path` lands: through any symbolic links to the file they
// name (which need not exist yet), so that a link stays a link.
std::string link_target(std::string path) {
    for (int hops = 0; hops < 40; ++hops) {
        struct stat st {};
        if (::lstat(path.c_str(), &st) != 0 || !S_ISLNK(st.st_mode)) return path;
        std::vector<char> buf(PATH_MAX + 1);
        ssize_t n = ::readlink(path.c_str(), buf.data(), PATH_MAX);
        if (n <= 0) return path;
        std::string to(buf.data(), static_cast<size_t>(n));
        size_t slash = path.find_last_of('/');
        if (to[0] != '/' && slash != std::string::npos) to.insert(0, path, 0, slash + 1);
        path = to;
    }
    return path;
}

bool random_suffix(const std::string &name, size_t from) {
    if (name.size() != from + 6) return false;
    for (size_t i = from; i < name.size(); ++i) {
        char c = name[i];
        bool ok = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
        if (!ok) return false;
    }
    return true;
}

// Temporaries that a run killed while writing left in `dir`: ours by
// their name and owner, and old. Others' files are never touched.
void clean_stale_temporaries(const std::string &dir, const std::string &base) {
    DIR *d = ::opendir(dir.c_str());
    if (!d) return;
    std::string own = "." + base + kTempInfix;
    time_t now = std::time(nullptr);
    while (const dirent *e = ::readdir(d)) {
        std::string name = e->d_name;
        bool ours = (name.compare(0, own.size(), own) == 0 && random_suffix(name, own.size())) ||
                    (name.compare(0, sizeof kShortTemp - 1, kShortTemp) == 0 &&
                     random_suffix(name, sizeof kShortTemp - 1));
        if (!ours) continue;
        struct stat st {};
        if (::fstatat(::dirfd(d), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) continue;
        if (!S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
        if (now - st.st_mtime < kStaleSeconds) continue;
        ::unlinkat(::dirfd(d), name.c_str(), 0);
    }
    ::closedir(d);
}

Outcome write_all(int fd, const std::string &text) {
    size_t done = 0;
    while (done < text.size()) {
        ssize_t n = ::write(fd, text.data() + done, text.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return Outcome::failed(std::strerror(n < 0 ? errno : EIO));
        done += static_cast<size_t>(n);
    }
    return Outcome();
}

}  // namespace

Outcome write_file_atomically(const std::string &path, const std::string &text) {
    size_t slash = path.find_last_of('/');
    std::string dir = slash == std::string::npos ? "." : slash == 0 ? "/" : path.substr(0, slash);
    std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
    std::string name_part = "." + base + kTempInfix + "XXXXXX";
    if (name_part.size() > NAME_MAX) name_part = std::string(kShortTemp) + "XXXXXX";
    std::string temp = (slash == std::string::npos ? "" : path.substr(0, slash + 1)) + name_part;
    clean_stale_temporaries(dir, base);
    std::vector<char> name(temp.begin(), temp.end());
    name.push_back('\0');
    int fd = ::mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) return Outcome::failed(std::strerror(errno));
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
    Outcome written = write_all(fd, text);
    if (written && ::fsync(fd) != 0) written = Outcome::failed(std::strerror(errno));
    if (::close(fd) != 0 && written) written = Outcome::failed(std::strerror(errno));
    if (written && ::rename(name.data(), path.c_str()) != 0)
        written = Outcome::failed(std::strerror(errno));
    if (!written) {
        ::unlink(name.data());
        return written;
    }
    // The rename itself reaches the disk with the folder.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return Outcome();
}

std::string current_state_line() {
    const State &s = state();
    return s.program + ": " + format_state(toolkit_now(), s.controls);
}

void keep_start() {
    if (!clipboard_start()) warn(Msg::ClipboardUnavailable);
    const Settings &set = state().settings;
    g_refused = false;
    if (!set.state_file.empty()) {
        const char *path = set.state_file.c_str();
        StateFile f = read_state_file(set.state_file);
        switch (f.read) {
        case FileRead::Absent: break;
        case FileRead::Read:
            if (!apply_state(path, f.text, true)) warn(Msg::StateFileNotState, path);
            break;
        case FileRead::NotRegular:
            g_refused = true;
            warn(Msg::StateFileNotRegular, path, f.kind);
            break;
        case FileRead::TooLong:
            warn(Msg::StateTooLong, path, static_cast<long>(kMaxStateLine));
            break;
        case FileRead::Failed: warn(Msg::StateFileUnread, path, f.failure.reason().c_str()); break;
        }
    }
    // Given for this run: each part that cannot be applied is named.
    if (!set.state.empty()) apply_state("Q4V_STATE", set.state, false);
}

bool keep_end() {
    const Settings &set = state().settings;
    bool kept = true;
    if (!set.state_file.empty() && !g_refused) {
        std::string target = link_target(set.state_file);
        struct stat st {};
        if (::stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
            warn(Msg::StateFileNotRegular, set.state_file.c_str(), file_kind(st.st_mode));
        } else if (Outcome written = write_file_atomically(target, current_state_line() + "\n");
                   !written) {
            warn(Msg::StateFileFailed, set.state_file.c_str(), written.reason().c_str());
            kept = false;
        }
    }
    clipboard_stop();
    return kept;
}

std::vector<std::string> apply_state_line(const std::string &line) {
    std::vector<std::string> problems;
    apply_state("", line, false, false, &problems);
    return problems;
}

void print_state() {
    const State &s = state();
    warn(Msg::StateLine, format_state(toolkit_now(), s.controls).c_str());
}

void copy_state() { clipboard_copy(current_state_line()); }

void paste_state() {
    if (!paste_ask(PasteFor::State)) paste_state_text(std::nullopt);
}

void paste_state_text(const std::optional<std::string> &text) {
    if (!text || text->find_first_not_of(" \t\r\n") == std::string::npos)
        return warn(Msg::PasteEmpty);
    if (text->size() > kMaxStateLine)
        return warn(Msg::StateTooLong, "Ctrl+V", static_cast<long>(kMaxStateLine));
    if (!apply_state("Ctrl+V", *text, true, true))
        warn(Msg::PasteNotState, shown_value(text->c_str()).c_str());
}

}  // namespace q4v
