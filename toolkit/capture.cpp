// Pictures of the window as PNG files. Names come from the program's base
// name and a counter only, and files are created exclusively, so a capture
// never overwrites a file and never lands outside the chosen folder.
#include <GL/gl.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <string>
#include <vector>

#include "frame.h"
#include "messages.h"
#include "settings.h"
#include "state.h"
#include "video.h"

namespace q4v {
namespace {

constexpr int kMaxCounter = 99999;

// Creates `dir/name` only if no such file exists; -1 otherwise.
int create_new(const std::string &path) {
    return ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
}

bool write_png(int fd, int w, int h, const std::vector<unsigned char> &rgb, std::string &why) {
    FILE *f = fdopen(fd, "wb");
    if (!f) {
        why = std::strerror(errno);
        ::close(fd);
        return false;
    }
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        std::fclose(f);
        why = "out of memory";
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        std::fclose(f);
        why = "PNG encoding failed";
        return false;
    }
    png_init_io(png, f);
    png_set_IHDR(png, info, w, h, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    // GL's rows run bottom-up; PNG's run top-down.
    for (int y = h - 1; y >= 0; --y)
        png_write_row(png, const_cast<png_bytep>(rgb.data() + static_cast<size_t>(y) * w * 3));
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    if (std::fclose(f) != 0) {
        why = std::strerror(errno);
        return false;
    }
    return true;
}

bool save_current(const std::string &path, int fd) {
    State &s = state();
    std::vector<unsigned char> rgb(static_cast<size_t>(s.width) * s.height * 3);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, s.width, s.height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::string why;
    if (!write_png(fd, s.width, s.height, rgb, why)) {
        ::unlink(path.c_str());
        warn(Msg::SaveFailed, s.settings.capture_dir.c_str(), why.c_str());
        return false;
    }
    return true;
}

std::string in_dir(const std::string &name) {
    const std::string &dir = state().settings.capture_dir;
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

}  // namespace

void capture_now() {
    std::string stem = safe_file_stem(state().program);
    for (int i = 1; i <= kMaxCounter; ++i) {
        std::string path = in_dir(capture_file_name(stem, i));
        int fd = create_new(path);
        if (fd >= 0) {
            if (save_current(path, fd)) warn(Msg::Saved, path.c_str());
            return;
        }
        if (errno != EEXIST) {
            warn(Msg::SaveFailed, state().settings.capture_dir.c_str(), std::strerror(errno));
            return;
        }
    }
    warn(Msg::SaveFailed, state().settings.capture_dir.c_str(), "every file name is taken");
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
    std::string stem = safe_file_stem(s.program);
    // A take whose first frame's name is free; frames are still created
    // exclusively in case another program writes the same names.
    for (int take = 1; take <= 99; ++take) {
        if (::access(in_dir(record_file_name(stem, take, 0)).c_str(), F_OK) != 0) {
            s.record_take = take;
            s.record_frame = 0;
            s.recording = true;
            std::string pattern = in_dir(stem + "-rec" + (take < 10 ? "0" : "") +
                                         std::to_string(take) + "-NNNNNN.png");
            warn(Msg::RecordStarted, pattern.c_str());
            return;
        }
    }
    warn(Msg::SaveFailed, s.settings.capture_dir.c_str(), "every recording name is taken");
}

void record_frame() {
    if (video_take_frame()) return;
    State &s = state();
    std::string path =
        in_dir(record_file_name(safe_file_stem(s.program), s.record_take, s.record_frame));
    int fd = create_new(path);
    if (fd < 0) {
        warn(Msg::SaveFailed, s.settings.capture_dir.c_str(), std::strerror(errno));
        set_recording(false);
        return;
    }
    if (!save_current(path, fd)) {
        set_recording(false);
        return;
    }
    ++s.record_frame;
}

}  // namespace q4v
