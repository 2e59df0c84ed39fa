/*
 * Reads the frame's pixels from GL into memory once, then looks for a free numbered name and
 * encodes them there as an 8-bit RGB PNG. It needs the GL context current and must run before the
 * buffer swap, while the back buffer still holds the frame. Failures are only reported on stderr;
 * the caller gets no result.
 */
#include "bare_capture.h"

#include <GL/gl.h>
#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <vector>

namespace {

bool write_png(FILE *f, int w, int h, const std::vector<unsigned char> &rgb) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    if (!png || !info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // libpng reports errors by jumping back here, so a failure in any png_ call below lands in
    // this branch.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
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
    return true;
}

}  // namespace

void bare_save_frame(const std::string &program, const std::string &dir, int width, int height) {
    std::vector<unsigned char> rgb(static_cast<size_t>(width) * height * 3);
    // GL pads rows to 4 bytes by default: a 5-pixel row would take 16 bytes, not 15, and overrun
    // the buffer.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, rgb.data());
    std::string folder = dir.empty() || dir.back() == '/' ? dir : dir + "/";
    for (int i = 1; i <= 9999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "-%04d.png", i);
        std::string path = folder + program + name;
        // O_EXCL makes the existence check and the creation one step, so an existing picture is
        // never overwritten.
        int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd < 0 && errno == EEXIST) continue;
        FILE *f = fd >= 0 ? fdopen(fd, "wb") : nullptr;
        bool ok = f && write_png(f, width, height, rgb);
        // fclose comes first so that it runs even after a failed encode; its flush can fail too.
        if (f)
            ok = std::fclose(f) == 0 && ok;
        else if (fd >= 0)
            ::close(fd);
        if (!ok) {
            if (fd >= 0) ::unlink(path.c_str());
            std::fprintf(stderr, "%s: cannot save a picture in %s: %s\n", program.c_str(),
                         dir.c_str(), fd < 0 ? std::strerror(errno) : "PNG encoding failed");
            return;
        }
        std::fprintf(stderr, "%s: saved %s\n", program.c_str(), path.c_str());
        return;
    }
    std::fprintf(stderr, "%s: cannot save a picture in %s: every file name is taken\n",
                 program.c_str(), dir.c_str());
}
