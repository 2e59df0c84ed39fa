// Recording a video through ffmpeg (see video.h), and the takes of a run.
// It owns the take under way and whether the counted frames are a video; it
// calls the GL door to read pixels, and asks the loop how many times the
// program was asked to end while it waits for the encoder.
#define GL_GLEXT_PROTOTYPES 1
#include "video.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "gl_state.h"
#include "messages.h"
#include "platform/platform.h"
#include "resets.h"
#include "settings.h"
#include "state.h"

namespace q4v {
namespace {

// Frames that may wait for the encoder before drawing waits for it.
constexpr size_t kQueueDepth = 3;
// How long the encoder may make no progress (take no frame, write nothing,
// use no processor time) before it is taken for stuck and ended; and after
// how long a stuck one gives way to a signal, Escape or the close button.
constexpr double kStallSeconds = 10.0, kGraceSeconds = 1.0;
constexpr std::chrono::milliseconds kWaitSlice{20};
// The part of the encoder's log that is kept: its last lines.
constexpr size_t kLogTail = 8192;
// The descriptors ffmpeg gets: 0 frames in, 1 and 2 its log, 3 the video.
constexpr int kVideoFd = 3, kExecStatusFd = 4, kFirstFreeFd = 5;

// Pixel-buffer objects, core since GL 2.1, let a frame's read-back complete
// while the next one is drawn. Their binding is saved and put back around
// every use, as the program may have its own bound.
class PackBinding {
public:
    PackBinding() { glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &saved_); }
    ~PackBinding() { glBindBuffer(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(saved_)); }
    PackBinding(const PackBinding &) = delete;
    PackBinding &operator=(const PackBinding &) = delete;

private:
    GLint saved_ = 0;
};

// A descriptor at kFirstFreeFd or above, so that none of the ones the child
// places at 0..4 is overwritten before it is used.
int high_fd(int fd) {
    if (fd < 0 || fd >= kFirstFreeFd) return fd;
    int moved = fcntl(fd, F_DUPFD_CLOEXEC, kFirstFreeFd);
    int saved = errno;
    ::close(fd);
    errno = saved;
    return moved;
}

void close_fd(int &fd) {
    if (fd >= 0) ::close(fd);
    fd = -1;
}

std::string describe_exit(int status) {
    if (WIFSIGNALED(status)) {
        const char *name = strsignal(WTERMSIG(status));
        return std::string("ffmpeg was killed (") + (name ? name : "a signal") + ")";
    }
    return "ffmpeg ended with status " + std::to_string(WEXITSTATUS(status));
}

std::uint64_t big_endian(const unsigned char *p, int n) {
    std::uint64_t v = 0;
    for (int i = 0; i < n; ++i) v = v << 8 | p[i];
    return v;
}

// Walks the boxes of an MP4 between `from` and `to`, calling f(type, start
// of the contents, end); false when a box runs past `to`.
template <class F>
bool for_each_box(int fd, std::uint64_t from, std::uint64_t to, F &&f) {
    for (std::uint64_t at = from; at < to;) {
        unsigned char head[16];
        if (to - at < 8 || ::pread(fd, head, 8, static_cast<off_t>(at)) != 8) return false;
        std::uint64_t size = big_endian(head, 4), head_size = 8;
        if (size == 1) {
            if (to - at < 16 || ::pread(fd, head + 8, 8, static_cast<off_t>(at + 8)) != 8)
                return false;
            size = big_endian(head + 8, 8);
            head_size = 16;
        } else if (size == 0) {
            size = to - at;  // to the end
        }
        if (size < head_size || size > to - at) return false;
        f(std::string(reinterpret_cast<const char *>(head + 4), 4), at + head_size, at + size);
        at += size;
    }
    return true;
}

}  // namespace

Outcome whole_mp4(int fd) {
    struct stat st {};
    if (fstat(fd, &st) != 0) return Outcome::failed(std::strerror(errno));
    if (st.st_size <= 0) return Outcome::failed("ffmpeg wrote an empty file");
    bool index = false, stream = false;
    bool whole =
        for_each_box(fd, 0, static_cast<std::uint64_t>(st.st_size),
                     [&](const std::string &type, std::uint64_t begin, std::uint64_t end) {
                         if (type != "moov") return;
                         index = true;
                         for_each_box(fd, begin, end,
                                      [&](const std::string &inner, std::uint64_t, std::uint64_t) {
                                          if (inner == "trak") stream = true;
                                      });
                     });
    if (!whole) return Outcome::failed("the file ffmpeg wrote is cut short (the disk may be full)");
    if (!index)
        return Outcome::failed(
            "the file ffmpeg wrote has no index (no moov box; the disk may be full)");
    if (!stream) return Outcome::failed("the file ffmpeg wrote holds no video stream");
    return {};
}

std::string find_on_path(const char *name) {
    const char *path = environment("PATH");
    std::string dirs;
    if (path) {
        dirs = path;
    } else {
        size_t n = confstr(_CS_PATH, nullptr, 0);
        dirs.resize(n);
        if (n) confstr(_CS_PATH, dirs.data(), n);
        dirs.resize(n ? n - 1 : 0);
    }
    size_t start = 0;
    while (start <= dirs.size()) {
        size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        std::string dir = dirs.substr(start, end - start);
        start = end + 1;
        if (dir.empty()) continue;
        std::string candidate = dir + "/" + name;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return candidate;
    }
    return "";
}

std::vector<std::string> encoder_arguments(const std::string &ffmpeg, int width, int height) {
    std::string size = std::to_string(width) + "x" + std::to_string(height);
    return {ffmpeg, "-hide_banner", "-nostdin", "-nostats", "-loglevel", "error",
            // What comes through the pipe: top row first, as the toolkit
            // flips GL's bottom-up rows while handing them over.
            "-f", "rawvideo", "-pixel_format", "rgb24", "-video_size", size, "-framerate", "60",
            "-i", "pipe:0",
            // sRGB pictures: BT.709 primaries, so the matrix and the tags say so.
            "-vf", "scale=out_color_matrix=bt709:out_range=tv,format=yuv420p", "-an", "-c:v",
            "libx264", "-preset", "veryfast", "-crf", "18", "-pix_fmt", "yuv420p", "-colorspace",
            "bt709", "-color_primaries", "bt709", "-color_trc", "bt709", "-color_range", "tv", "-f",
            "mp4", "-y", "/dev/fd/" + std::to_string(kVideoFd)};
}

Video::~Video() {
    if (pid_ > 0) {
        ::kill(pid_, SIGKILL);  // also ends a write the writer is blocked in
        stop_writer();
        close_fd(pipe_fd_);
        int status;
        while (::waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
        }
        pid_ = -1;
    }
    stop_writer();
    stop_log_reader();
    discard();
    release_buffers();
}

Outcome Video::start(const std::string &ffmpeg, const std::string &dir, int width, int height) {
    width_ = width;
    height_ = height;
    // A hidden name, so a file left by a crash does not pass for a video;
    // created exclusively, with the mode (and umask) of the pictures.
    std::string prefix = (dir.empty() || dir.back() == '/' ? dir : dir + "/") + ".q4v-video-";
    for (int attempt = 0; attempt < 100 && out_fd_ < 0; ++attempt) {
        unsigned long r = 0;
        if (getentropy(&r, sizeof r) != 0)
            r = static_cast<unsigned long>(getpid()) * 7919 + attempt;
        char suffix[24];
        std::snprintf(suffix, sizeof suffix, "%012lx.mp4", r & 0xffffffffffffUL);
        std::string path = prefix + suffix;
        out_fd_ = high_fd(::open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0644));
        if (out_fd_ >= 0)
            temp_path_ = path;
        else if (errno != EEXIST)
            break;
    }
    if (out_fd_ < 0) return Outcome::failed(std::strerror(errno));

    int in[2] = {-1, -1}, status[2] = {-1, -1}, log[2] = {-1, -1};
    if (pipe2(in, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0 || pipe2(log, O_CLOEXEC) != 0) {
        Outcome failed = Outcome::failed(std::strerror(errno));
        for (int fd : {in[0], in[1], status[0], status[1], log[0], log[1]})
            if (fd >= 0) ::close(fd);
        discard();
        return failed;
    }
    in[0] = high_fd(in[0]);
    in[1] = high_fd(in[1]);
    status[0] = high_fd(status[0]);
    status[1] = high_fd(status[1]);
    log[0] = high_fd(log[0]);
    log[1] = high_fd(log[1]);
    // A larger pipe lets a whole frame go over in one write where allowed.
    fcntl(in[1], F_SETPIPE_SZ, 1 << 20);

    std::vector<std::string> args = encoder_arguments(ffmpeg, width, height);
    std::vector<char *> argv;
    argv.reserve(args.size() + 1);
    for (std::string &a : args) argv.push_back(a.data());
    argv.push_back(nullptr);

    pid_t pid = fork();
    if (pid == 0) {
        // Only calls that are safe between fork and exec from here on.
        // ffmpeg gets a process group of its own, so that Ctrl+C in the
        // terminal reaches the program, which then ends the video cleanly.
        setpgid(0, 0);
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigemptyset(&dfl.sa_mask);
        sigaction(SIGPIPE, &dfl, nullptr);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        if (dup2(in[0], 0) < 0 || dup2(log[1], 1) < 0 || dup2(log[1], 2) < 0 ||
            dup2(out_fd_, kVideoFd) < 0 || dup3(status[1], kExecStatusFd, O_CLOEXEC) < 0)
            _exit(127);
        close_range(kFirstFreeFd, ~0U, 0);
        execv(argv[0], argv.data());
        int err = errno;
        ssize_t ignored = write(kExecStatusFd, &err, sizeof err);
        (void)ignored;
        _exit(127);
    }
    int fork_errno = errno;
    ::close(in[0]);
    ::close(status[1]);
    ::close(log[1]);
    if (pid < 0) {
        ::close(in[1]);
        ::close(status[0]);
        ::close(log[0]);
        discard();
        return Outcome::failed(std::string("cannot start ffmpeg: ") + std::strerror(fork_errno));
    }
    pid_ = pid;
    pipe_fd_ = in[1];
    log_fd_ = log[0];
    int exec_errno = 0;
    ssize_t n;
    while ((n = ::read(status[0], &exec_errno, sizeof exec_errno)) < 0 && errno == EINTR) {
    }
    ::close(status[0]);
    if (n > 0) {
        close_fd(pipe_fd_);
        (void)reap();  // it could not start: how it ended adds nothing
        discard();
        return Outcome::failed(std::string("cannot start ") + ffmpeg + ": " +
                               std::strerror(exec_errno));
    }

    use_buffers_ = gl_version() >= 21;
    if (use_buffers_) {
        PackBinding keep;
        for (Slot &slot : slots_) {
            slot.buffer = own_gl_name(GlObject::Buffer);
            glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
            glBufferData(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 3, nullptr,
                         GL_STREAM_READ);
        }
    }
    next_slot_ = 0;
    frames_ = 0;
    closing_ = false;
    write_error_ = 0;

    // The writer takes no signal: they are the loop's to handle.
    sigset_t all, old;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, &old);
    thread_ = std::thread([this] { writer(); });
    log_thread_ = std::thread([this] { log_reader(); });
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return Outcome();
}

bool Video::read_back(Slot &slot, int window_width, int window_height) {
    // The top-left part of the window that fits the video.
    int w = std::min(window_width, width_), h = std::min(window_height, height_);
    if (w <= 0 || h <= 0) return false;
    int y0 = window_height - h;
    // The same neutral read-back as pictures, whatever pack, transfer or
    // read state the draw function left.
    if (slot.buffer) {
        read_back_pixels(0, y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, nullptr, 0, slot.buffer);
    } else {
        read_.resize(static_cast<size_t>(w) * h * 3);
        read_back_pixels(0, y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, read_.data());
    }
    slot.w = w;
    slot.h = h;
    slot.pending = true;
    return true;
}

void Video::compose(const std::uint8_t *src, int w, int h, std::vector<std::uint8_t> &dst) const {
    size_t row = static_cast<size_t>(width_) * 3, src_row = static_cast<size_t>(w) * 3;
    if (w < width_ || h < height_)
        dst.assign(row * height_, 0);
    else
        dst.resize(row * height_);
    // GL's rows run bottom-up; the video's top-down.
    for (int y = 0; y < h; ++y)
        std::memcpy(dst.data() + y * row, src + (h - 1 - y) * src_row, src_row);
}

Outcome Video::hand_over(Slot &slot) {
    slot.pending = false;
    std::vector<std::uint8_t> frame;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        if (!spare_.empty()) {
            frame = std::move(spare_.back());
            spare_.pop_back();
        }
    }
    if (slot.buffer) {
        PackBinding keep;
        glBindBuffer(GL_PIXEL_PACK_BUFFER, slot.buffer);
        const void *p = glMapBuffer(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        if (!p) return Outcome::failed("cannot read the frame back from OpenGL");
        compose(static_cast<const std::uint8_t *>(p), slot.w, slot.h, frame);
        glUnmapBuffer(GL_PIXEL_PACK_BUFFER);
    } else {
        compose(read_.data(), slot.w, slot.h, frame);
    }
    return queue(std::move(frame));
}

Outcome Video::add_frame(int window_width, int window_height) {
    if (pid_ <= 0) return Outcome::failed("the video is not open");
    // Without buffers the frame is handed over as soon as it is read; with
    // them, this frame is read into one buffer and the one read into the
    // other buffer a frame ago, whose transfer has had a frame to
    // complete, is handed over.
    Slot &now = use_buffers_ ? slots_[next_slot_] : slots_[0];
    Slot &before = use_buffers_ ? slots_[next_slot_ ^ 1] : slots_[0];
    if (use_buffers_) next_slot_ ^= 1;
    if (!read_back(now, window_width, window_height))
        return Outcome::failed("the window has no pixels");
    return before.pending ? hand_over(before) : Outcome();
}

Outcome Video::queue(std::vector<std::uint8_t> &&frame) {
    std::unique_lock<std::mutex> lock(mutex_);
    auto room = [this] { return waiting_.size() < kQueueDepth || write_error_ != 0; };
    Wait wait = begin_wait();
    while (!changed_.wait_for(lock, kWaitSlice, room)) {
        lock.unlock();
        Outcome go_on = keep_waiting(wait, "took no frame");
        lock.lock();
        if (!go_on) {
            abandon(go_on.reason());
            return go_on;
        }
    }
    if (write_error_ != 0)
        return Outcome::failed(write_error_ == EPIPE ? std::string("ffmpeg stopped reading frames")
                                                     : std::string(std::strerror(write_error_)));
    waiting_.push_back(std::move(frame));
    ++frames_;
    changed_.notify_all();
    return Outcome();
}

void Video::writer() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
        if (waiting_.empty()) {
            writer_done_ = true;
            changed_.notify_all();
            return;
        }
        std::vector<std::uint8_t> frame = std::move(waiting_.front());
        waiting_.pop_front();
        bool failed = write_error_ != 0;
        lock.unlock();
        int err = 0;
        for (size_t done = 0; !failed && done < frame.size();) {
            ssize_t n = ::write(pipe_fd_, frame.data() + done, frame.size() - done);
            if (n < 0 && errno == EINTR) continue;
            if (n <= 0) {
                err = n < 0 ? errno : EIO;
                break;
            }
            done += static_cast<size_t>(n);
            written_ += n;
        }
        lock.lock();
        if (err && !write_error_) write_error_ = err;
        spare_.push_back(std::move(frame));
        changed_.notify_all();
    }
}

void Video::stop_writer(bool wait_for_frames) {
    if (!thread_.joinable()) return;
    {
        std::unique_lock<std::mutex> lock(mutex_);
        closing_ = true;
        changed_.notify_all();
        // The frames still queued go to the encoder first, unless it takes
        // none for too long: it is then ended, which ends the write.
        if (wait_for_frames) {
            Wait wait = begin_wait();
            while (!changed_.wait_for(lock, kWaitSlice, [this] { return writer_done_; })) {
                lock.unlock();
                Outcome go_on = keep_waiting(wait, "took no frame");
                lock.lock();
                if (!go_on) {
                    abandon(go_on.reason());
                    break;
                }
            }
        }
    }
    thread_.join();
}

void Video::log_reader() {
    char buf[1 << 14];
    for (int after_stop = 0; after_stop < 64;) {
        bool stopping = log_stop_.load();
        if (stopping) ++after_stop;
        pollfd p{log_fd_, POLLIN, 0};
        int r = ::poll(&p, 1, stopping ? 0 : 100);
        if (r < 0 && errno == EINTR) continue;
        if (r < 0) return;
        if (r == 0) {
            if (stopping) return;
            continue;
        }
        ssize_t n = ::read(log_fd_, buf, sizeof buf);
        if (n < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (n <= 0) return;  // every copy of the pipe's other end is closed
        log_bytes_ += n;
        std::lock_guard<std::mutex> lock(log_mutex_);
        // Only the log's tail is kept: what it ends with says what went
        // wrong, and an encoder may write without end.
        log_tail_.append(buf, static_cast<size_t>(n));
        if (log_tail_.size() > 2 * kLogTail) log_tail_.erase(0, log_tail_.size() - kLogTail);
    }
}

void Video::stop_log_reader() {
    if (log_thread_.joinable()) {
        log_stop_ = true;
        log_thread_.join();
    }
    close_fd(log_fd_);
}

long long Video::progress_mark() const {
    // Bytes the encoder took or wrote, and the processor time it used: a
    // stopped or hung encoder changes none of them.
    long long mark = written_.load() + log_bytes_.load();
    struct stat st {};
    if (out_fd_ >= 0 && fstat(out_fd_, &st) == 0) mark += st.st_size;
    if (pid_ > 0) {
        char path[64];
        std::snprintf(path, sizeof path, "/proc/%d/stat", static_cast<int>(pid_));
        if (FILE *f = std::fopen(path, "re")) {
            char line[1024];
            size_t n = std::fread(line, 1, sizeof line - 1, f);
            std::fclose(f);
            line[n] = '\0';
            // After the name in parentheses: state, then fields 4 to 13,
            // then the user and system times.
            if (const char *p = std::strrchr(line, ')')) {
                long long user = 0, system = 0;
                if (std::sscanf(p + 2, "%*c %*d %*d %*d %*d %*d %*u %*u %*u %*u %*u %lld %lld",
                                &user, &system) == 2)
                    mark += user + system;
            }
        }
    }
    return mark;
}

Video::Wait Video::begin_wait() const {
    return Wait{progress_mark(), std::chrono::steady_clock::now(), quit_requests(false)};
}

Outcome Video::keep_waiting(Wait &wait, const char *doing) {
    auto now = std::chrono::steady_clock::now();
    long long mark = progress_mark();
    if (mark != wait.mark) {
        wait.mark = mark;
        wait.since = now;
        return Outcome();
    }
    double idle = std::chrono::duration<double>(now - wait.since).count();
    char text[160];
    if (idle >= kStallSeconds) {
        std::snprintf(text, sizeof text, "ffmpeg %s for %.0f s; it was ended", doing,
                      kStallSeconds);
        return Outcome::failed(text);
    }
    // A healthy encoder is never still this long; a stuck one gives way to
    // a signal, Escape or the close button at once.
    if (idle >= kGraceSeconds && quit_requests(true) != wait.quits) {
        std::snprintf(text, sizeof text,
                      "the program was asked to end while ffmpeg %s; it was ended", doing);
        return Outcome::failed(text);
    }
    return Outcome();
}

void Video::abandon(const std::string &why) {
    if (!abandoned_) abandon_why_ = why;
    abandoned_ = true;
    // SIGKILL also ends a stopped encoder, and the write it blocks.
    if (pid_ > 0) ::kill(pid_, SIGKILL);
}

void Video::release_buffers() {
    for (Slot &slot : slots_) {
        if (slot.buffer && gl_context_current()) glDeleteBuffers(1, &slot.buffer);
        slot = Slot{};
    }
    use_buffers_ = false;
}

std::string Video::encoder_said() const {
    std::string text;
    {
        std::lock_guard<std::mutex> lock(log_mutex_);
        text = log_tail_.size() > kLogTail ? log_tail_.substr(log_tail_.size() - kLogTail)
                                           : log_tail_;
    }
    // The last line ffmpeg wrote says what went wrong.
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t nl = text.find_last_of("\r\n");
    if (nl != std::string::npos) text = text.substr(nl + 1);
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

Outcome Video::reap(bool limited) {
    int status = 0;
    pid_t r;
    Outcome stalled;
    Wait wait = begin_wait();
    while ((r = ::waitpid(pid_, &status, limited ? WNOHANG : 0)) == 0 ||
           (r < 0 && errno == EINTR)) {
        if (r != 0) continue;
        if (Outcome go_on = keep_waiting(wait, "made no progress finishing the video"); !go_on) {
            stalled = go_on;
            abandon(stalled.reason());
            limited = false;  // SIGKILL ends it now
            continue;
        }
        std::this_thread::sleep_for(kWaitSlice);
    }
    int wait_errno = errno;
    pid_ = -1;
    stop_log_reader();
    if (!stalled && r >= 0) return stalled;
    if (r < 0)
        return Outcome::failed(std::string("cannot wait for ffmpeg: ") + std::strerror(wait_errno));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return Outcome();
    std::string why = describe_exit(status);
    std::string said = encoder_said();
    if (!said.empty()) why += ": " + said;
    return Outcome::failed(why);
}

Outcome Video::finish() {
    if (pid_ <= 0) return Outcome::failed("the video is not open");
    // The last frame read waits in its buffer; it can only be mapped while
    // the window's GL context is still there. A frame it could not map is
    // not counted, and the encoder's own failure is found below.
    if (gl_context_current() && !abandoned_) {
        for (Slot &slot : slots_)
            if (slot.pending) (void)hand_over(slot);
    }
    release_buffers();
    // A take of no frame is no video: the encoder is ended without a file.
    if (frames_ == 0) abandon("no frame was recorded");
    stop_writer(!abandoned_);  // a stall abandons the take
    close_fd(pipe_fd_);        // ffmpeg sees the end of its input and ends the file
    Outcome reaped = reap(!abandoned_);
    if (!reaped || write_error_ != 0 || abandoned_) {
        Outcome failed =
            Outcome::failed(!abandon_why_.empty() ? abandon_why_
                            : !reaped             ? reaped.reason()
                            : write_error_ == EPIPE
                                ? std::string("ffmpeg stopped reading frames")
                                : std::string(std::strerror(write_error_ ? write_error_ : EIO)));
        discard();
        return failed;
    }
    if (fdatasync(out_fd_) != 0) {
        Outcome failed = Outcome::failed(std::strerror(errno));
        discard();
        return failed;
    }
    // ffmpeg may end with status 0 having written nothing, or without the
    // index it writes last (it does so when the disk fills): only a whole
    // file is a video.
    if (Outcome whole = whole_mp4(out_fd_); !whole) {
        discard();
        return whole;
    }
    return Outcome();
}

Outcome Video::link_as(const std::string &path, bool &taken) {
    taken = false;
    if (temp_path_.empty()) return Outcome::failed(std::strerror(ENOENT));
    if (::link(temp_path_.c_str(), path.c_str()) != 0) {
        taken = errno == EEXIST;
        return Outcome::failed(std::strerror(errno));
    }
    discard();
    return Outcome();
}

void Video::discard() {
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
    close_fd(out_fd_);
}

std::string in_capture_dir(const std::string &name) {
    const std::string &dir = state().settings.capture_dir;
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

namespace {

constexpr int kMaxTakes = 99;

// The take under way. It stays outside the state record: it owns the
// writer thread and the ffmpeg process, whose type only this file knows.
std::unique_ptr<Video> g_video;

// Whether the counted frames (Q4V_FRAMES) are a video.
struct VideoState {
    int counted = -1;  // -1 not decided yet, 0 no, 1 yes
    bool counted_ok = true;
};
VideoState g_counted;
const bool g_counted_reset = on_reset([] { g_counted = VideoState{}; });

// A take whose video name is free (a dangling symlink takes it too), from
// `first` on; 0 when all are taken.
int free_take(int first) {
    std::string stem = safe_file_stem(state().program);
    for (int take = first; take <= kMaxTakes; ++take) {
        struct stat st {};
        if (::lstat(in_capture_dir(video_file_name(stem, take)).c_str(), &st) != 0 &&
            errno == ENOENT)
            return take;
    }
    return 0;
}

bool start_take(bool counted) {
    State &s = state();
    if (s.settings.record == RecordFormat::Png) return false;
    if (counted && s.settings.record != RecordFormat::Mp4) return false;
    std::string ffmpeg = find_on_path("ffmpeg");
    if (ffmpeg.empty()) {
        if (counted)
            warn(Msg::CountedVideoNeedsFfmpeg);
        else
            warn(Msg::VideoNeedsFfmpeg);
        return false;
    }
    const std::string &dir = s.settings.capture_dir;
    Outcome started;
    int take = free_take(1);
    auto video = std::make_unique<Video>();
    if (take == 0) {
        started = Outcome::failed("every recording name is taken");
    } else if (even_size(s.width) < 2 || even_size(s.height) < 2) {
        started = Outcome::failed("the window is smaller than 2 x 2");
    } else if ((started = video->start(ffmpeg, dir, even_size(s.width), even_size(s.height)))) {
        g_video = std::move(video);
        s.record_take = take;
        s.record_frame = 0;
        s.recording = true;
        warn(Msg::RecordVideoStarted,
             in_capture_dir(video_file_name(safe_file_stem(s.program), take)).c_str());
        return true;
    }
    warn(Msg::VideoNotStarted, dir.c_str(), started.reason().c_str());
    return false;
}

}  // namespace

bool video_take_start() { return start_take(false); }

bool video_take_stop() {
    if (!g_video) return false;
    State &s = state();
    s.recording = false;
    std::unique_ptr<Video> video = std::move(g_video);
    long kept = 0;
    if (Outcome finished = video->finish(); !finished) {
        if (video->frames() == 0)
            warn(Msg::VideoEmpty);
        else
            warn(Msg::VideoLost, s.record_frame, finished.reason().c_str());
    } else {
        // The take's name was free when it started; should another file
        // have taken it since, the next free one is used, never replaced.
        std::string stem = safe_file_stem(s.program);
        Outcome linked = Outcome::failed("every recording name is taken");
        bool taken = true;
        std::string path;
        for (int take = s.record_take; take > 0 && taken; take = free_take(take + 1)) {
            path = in_capture_dir(video_file_name(stem, take));
            linked = video->link_as(path, taken);
        }
        if (linked) {
            kept = video->frames();
            warn(Msg::RecordedVideo, kept, path.c_str());
        } else {
            video->discard();
            warn(Msg::VideoLost, video->frames(),
                 taken ? "every recording name is taken" : linked.reason().c_str());
        }
    }
    if (g_counted.counted == 1 && kept != s.settings.frames) g_counted.counted_ok = false;
    return true;
}

bool video_take_frame() {
    if (!g_video) return false;
    State &s = state();
    if (Outcome added = g_video->add_frame(s.width, s.height); added) {
        ++s.record_frame;
    } else {
        warn(Msg::VideoInterrupted, s.record_frame, added.reason().c_str());
        video_take_stop();
    }
    return true;
}

bool counted_video() {
    VideoState &v = g_counted;
    if (v.counted < 0) {
        const State &s = state();
        v.counted = 0;
        if (s.settings.frames > 0 && s.settings.record == RecordFormat::Mp4) {
            v.counted = start_take(true) ? 1 : 0;
            if (!v.counted) v.counted_ok = false;
        }
    }
    return v.counted == 1;
}

bool counted_video_ok() { return g_counted.counted_ok; }

}  // namespace q4v
