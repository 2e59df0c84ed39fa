// Pictures of the window as PNG files. Names come from the program's base
// name and a counter, or are a shot's plain file name, so a capture never
// lands outside the chosen folder. A picture is written whole under a hidden temporary name in the
// same folder and only then linked to its final name: a final name never
// shows a partial file, even if the program dies while writing, and a name
// that exists already is never overwritten, except by a shot's picture,
// which has the shot's name and replaces an older one whole. It calls the
// GL door for the pixels and video.h for takes in video; shots.h hands it
// a shot's name.
#include "capture.h"

#include <GL/gl.h>
#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <vector>

#include "gl_state.h"
#include "messages.h"
#include "outcome.h"
#include "settings.h"
#include "state.h"
#include "video.h"

namespace q4v {
namespace {

constexpr int kMaxCounter = 99999;

// What went wrong while libpng wrote, said by the toolkit instead of
// libpng's own lines on stderr.
struct PngSink {
    int fd = -1;
    int error = 0;  // errno of a failed write
    std::string message;
};

void png_write_fd(png_structp png, png_bytep data, size_t size) {
    auto *sink = static_cast<PngSink *>(png_get_io_ptr(png));
    while (size > 0) {
        ssize_t n = ::write(sink->fd, data, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            sink->error = n < 0 ? errno : EIO;
            png_error(png, "write failed");
        }
        data += n;
        size -= static_cast<size_t>(n);
    }
}

void png_flush_fd(png_structp) {}

[[noreturn]] void png_fail(png_structp png, png_const_charp message) {
    auto *sink = static_cast<PngSink *>(png_get_error_ptr(png));
    if (sink->message.empty()) sink->message = message ? message : "PNG encoding failed";
    png_longjmp(png, 1);
}

void png_ignore_warning(png_structp, png_const_charp) {}

// Writes the picture to `fd` and closes it.
Outcome write_png(int fd, int w, int h, const std::vector<unsigned char> &rgb) {
    PngSink sink;
    sink.fd = fd;
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, &sink, png_fail, png_ignore_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        ::close(fd);
        return Outcome::failed(std::strerror(ENOMEM));
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        ::close(fd);
        return Outcome::failed(sink.error ? std::strerror(sink.error) : sink.message);
    }
    png_set_write_fn(png, &sink, png_write_fd, png_flush_fd);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL's rows run bottom-up; PNG's run top-down.
    for (int y = h - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * w * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (::close(fd) != 0) return Outcome::failed(std::strerror(errno));
    return Outcome();
}

// A folder that is not there is said as such: it is a mistyped setting far
// more often than a fault of the disk.
void say_failed(const std::string &why) {
    const std::string &dir = state().settings.capture_dir;
    struct stat st {};
    if (!dir.empty() && ::stat(dir.c_str(), &st) != 0 && errno == ENOENT)
        return warn(Msg::CaptureDirMissing, dir.c_str());
    warn(Msg::SaveFailed, dir.c_str(), why.c_str());
}

// The current picture, written whole under a temporary name in the capture
// folder; nothing when that failed (and was said).
std::optional<std::string> save_current() {
    State &s = state();
    std::vector<unsigned char> rgb(static_cast<size_t>(s.width) * s.height * 3);
    read_back_buffer(s.width, s.height, rgb.data());

    std::string temp = in_capture_dir(".q4v-picture-XXXXXX");
    int fd = ::mkostemp(temp.data(), O_CLOEXEC);
    if (fd < 0) {
        say_failed(std::strerror(errno));
        return std::nullopt;
    }
    // mkostemp makes the file private; a picture gets the usual mode.
    mode_t mask = ::umask(0);
    ::umask(mask);
    ::fchmod(fd, 0644 & ~mask);
    if (Outcome written = write_png(fd, s.width, s.height, rgb); !written) {
        ::unlink(temp.c_str());
        say_failed(written.reason());
        return std::nullopt;
    }
    return temp;
}

// Gives the written picture its final name unless that name exists; on a
// failure `taken` tells whether it does.
Outcome place(const std::string &temp, const std::string &path, bool &taken) {
    taken = false;
    if (::link(temp.c_str(), path.c_str()) == 0) return Outcome();
    // Folders without hard links (FAT) still rename without replacing.
    if ((errno == EPERM || errno == EOPNOTSUPP) &&
        ::renameat2(AT_FDCWD, temp.c_str(), AT_FDCWD, path.c_str(), RENAME_NOREPLACE) == 0)
        return Outcome();
    taken = errno == EEXIST;
    return Outcome::failed(std::strerror(errno));
}

// Every name in the capture folder; false (and said) when it cannot be read.
bool folder_names(std::vector<std::string> &names) {
    DIR *dir = ::opendir(state().settings.capture_dir.c_str());
    if (!dir) {
        say_failed(std::strerror(errno));
        return false;
    }
    while (const dirent *e = ::readdir(dir)) names.emplace_back(e->d_name);
    ::closedir(dir);
    return true;
}

}  // namespace

bool capture_now() {
    std::optional<std::string> saved_as = save_current();
    if (!saved_as) return false;
    const std::string &temp = *saved_as;
    std::string stem = safe_file_stem(state().program);
    bool saved = false, taken = true;
    for (int i = 1; i <= kMaxCounter && !saved && taken; ++i) {
        std::string path = in_capture_dir(capture_file_name(stem, i));
        if (Outcome placed = place(temp, path, taken); placed) {
            warn(Msg::Saved, path.c_str());
            saved = true;
        } else if (!taken) {
            say_failed(placed.reason());
        }
    }
    if (!saved && taken) say_failed("every file name is taken");
    ::unlink(temp.c_str());
    return saved;
}

bool capture_as(const std::string &name) {
    std::optional<std::string> saved_as = save_current();
    if (!saved_as) return false;
    const std::string &temp = *saved_as;
    std::string path = in_capture_dir(name);
    if (::rename(temp.c_str(), path.c_str()) != 0) {
        say_failed(std::strerror(errno));
        ::unlink(temp.c_str());
        return false;
    }
    warn(Msg::Saved, path.c_str());
    return true;
}

void set_recording(bool on) {
    State &s = state();
    if (on == s.recording) return;
    if (on ? video_take_start() : video_take_stop()) return;
    if (!on) {
        s.recording = false;
        warn(Msg::RecordStopped, s.record_frame);
        return;
    }
    // A take of which no name is used yet, not even by a dangling link, so
    // that every one of its frames is free when the take starts; frames are
    // still placed exclusively in case another program writes the same names.
    std::vector<std::string> names;
    if (!folder_names(names)) return;
    std::string stem = safe_file_stem(s.program);
    int take = free_record_take(stem, names);
    if (take == 0) return say_failed("every recording name is taken");
    s.record_take = take;
    s.record_frame = 0;
    s.recording = true;
    warn(Msg::RecordStarted, in_capture_dir(record_file_prefix(stem, take) + "NNNNNN.png").c_str());
}

void record_frame() {
    if (video_take_frame()) return;
    State &s = state();
    std::string path =
        in_capture_dir(record_file_name(safe_file_stem(s.program), s.record_take, s.record_frame));
    std::optional<std::string> saved_as = save_current();
    if (!saved_as) {
        set_recording(false);
        return;
    }
    bool taken = false;
    Outcome placed = place(*saved_as, path, taken);
    ::unlink(saved_as->c_str());
    if (!placed) {
        if (taken)
            warn(Msg::RecordNameTaken, path.c_str());
        else
            say_failed(placed.reason());
        set_recording(false);
        return;
    }
    ++s.record_frame;
}

}  // namespace q4v
