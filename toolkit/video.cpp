// Recording a video through ffmpeg (see video.h), and the takes of a run.
#include "video.h"

#include <GL/gl.h>
#include <GL/glext.h>
#include <GL/glx.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include "messages.h"
#include "settings.h"
#include "state.h"

namespace q4v {
namespace {

// Frames that may wait for the encoder before drawing waits for it.
constexpr size_t kQueueDepth = 3;
// The descriptors ffmpeg gets: 0 frames in, 1 and 2 its log, 3 the video.
constexpr int kVideoFd = 3, kExecStatusFd = 4, kFirstFreeFd = 5;

// The buffer-object calls, which a GL 1.x header does not declare.
struct BufferCalls {
    PFNGLGENBUFFERSPROC gen = nullptr;
    PFNGLDELETEBUFFERSPROC del = nullptr;
    PFNGLBINDBUFFERPROC bind = nullptr;
    PFNGLBUFFERDATAPROC data = nullptr;
    PFNGLMAPBUFFERPROC map = nullptr;
    PFNGLUNMAPBUFFERPROC unmap = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bind_framebuffer = nullptr;
};

template <class F>
void load(F &f, const char *name) {
    f = reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte *>(name)));
}

bool has_extension(const char *name) {
    const char *all = reinterpret_cast<const char *>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    size_t n = std::strlen(name);
    for (const char *p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Pixel-buffer objects: core since GL 2.1, else the extension.
const BufferCalls *buffer_calls() {
    // The GL's entry points, looked up once per process: what the driver
    // offers, not state of the toolkit's.
    static BufferCalls calls;
    static int known = -1;
    if (known < 0) {
        const char *version = reinterpret_cast<const char *>(glGetString(GL_VERSION));
        int major = 0, minor = 0;
        if (version) std::sscanf(version, "%d.%d", &major, &minor);
        bool core = major > 2 || (major == 2 && minor >= 1);
        load(calls.gen, "glGenBuffers");
        load(calls.del, "glDeleteBuffers");
        load(calls.bind, "glBindBuffer");
        load(calls.data, "glBufferData");
        load(calls.map, "glMapBuffer");
        load(calls.unmap, "glUnmapBuffer");
        if (major >= 3 || has_extension("GL_ARB_framebuffer_object"))
            load(calls.bind_framebuffer, "glBindFramebuffer");
        known = (core || has_extension("GL_ARB_pixel_buffer_object")) && calls.gen && calls.del &&
                calls.bind && calls.data && calls.map && calls.unmap;
    }
    return known ? &calls : nullptr;
}

// The state glReadPixels obeys, saved from whatever the draw function left
// and set to read tight RGB rows from the back buffer, then put back.
class ReadState {
public:
    explicit ReadState(const BufferCalls *calls) : calls_(calls) {
        for (size_t i = 0; i < kCount; ++i) glGetIntegerv(kNames[i], &saved_[i]);
        glGetIntegerv(GL_READ_BUFFER, &read_buffer_);
        if (calls_) glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &pack_buffer_);
        if (calls_ && calls_->bind_framebuffer) {
            glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &framebuffer_);
            calls_->bind_framebuffer(GL_READ_FRAMEBUFFER, 0);
        }
        for (size_t i = 0; i < kCount; ++i) glPixelStorei(kNames[i], i == 0 ? 1 : 0);
        glReadBuffer(GL_BACK);
        if (calls_) calls_->bind(GL_PIXEL_PACK_BUFFER, 0);
    }
    ~ReadState() {
        for (size_t i = 0; i < kCount; ++i) glPixelStorei(kNames[i], saved_[i]);
        glReadBuffer(static_cast<GLenum>(read_buffer_));
        if (calls_) calls_->bind(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(pack_buffer_));
        if (calls_ && calls_->bind_framebuffer)
            calls_->bind_framebuffer(GL_READ_FRAMEBUFFER, static_cast<GLuint>(framebuffer_));
    }
    ReadState(const ReadState &) = delete;
    ReadState &operator=(const ReadState &) = delete;

private:
    static constexpr size_t kCount = 8;
    static constexpr GLenum kNames[kCount] = {
        GL_PACK_ALIGNMENT,  GL_PACK_ROW_LENGTH, GL_PACK_SKIP_ROWS,    GL_PACK_SKIP_PIXELS,
        GL_PACK_SWAP_BYTES, GL_PACK_LSB_FIRST,  GL_PACK_IMAGE_HEIGHT, GL_PACK_SKIP_IMAGES};
    const BufferCalls *calls_;
    GLint saved_[kCount] = {};
    GLint read_buffer_ = GL_BACK, pack_buffer_ = 0, framebuffer_ = 0;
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

}  // namespace

std::string find_on_path(const char *name) {
    const char *path = std::getenv("PATH");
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
    discard();
    close_fd(log_fd_);
    release_buffers();
}

bool Video::start(const std::string &ffmpeg, const std::string &dir, int width, int height,
                  std::string &why) {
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
    if (out_fd_ < 0) {
        why = std::strerror(errno);
        return false;
    }

    int in[2] = {-1, -1}, status[2] = {-1, -1};
    log_fd_ = high_fd(memfd_create("ffmpeg-log", MFD_CLOEXEC));
    if (log_fd_ < 0 || pipe2(in, O_CLOEXEC) != 0 || pipe2(status, O_CLOEXEC) != 0) {
        why = std::strerror(errno);
        for (int fd : {in[0], in[1], status[0], status[1]})
            if (fd >= 0) ::close(fd);
        discard();
        return false;
    }
    in[0] = high_fd(in[0]);
    in[1] = high_fd(in[1]);
    status[0] = high_fd(status[0]);
    status[1] = high_fd(status[1]);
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
        if (dup2(in[0], 0) < 0 || dup2(log_fd_, 1) < 0 || dup2(log_fd_, 2) < 0 ||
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
    if (pid < 0) {
        ::close(in[1]);
        ::close(status[0]);
        why = std::string("cannot start ffmpeg: ") + std::strerror(fork_errno);
        discard();
        return false;
    }
    pid_ = pid;
    pipe_fd_ = in[1];
    int exec_errno = 0;
    ssize_t n;
    while ((n = ::read(status[0], &exec_errno, sizeof exec_errno)) < 0 && errno == EINTR) {
    }
    ::close(status[0]);
    if (n > 0) {
        why = std::string("cannot start ") + ffmpeg + ": " + std::strerror(exec_errno);
        close_fd(pipe_fd_);
        std::string ignored;
        reap(ignored);
        discard();
        return false;
    }

    use_buffers_ = false;
    if (const BufferCalls *gl = buffer_calls()) {
        use_buffers_ = true;
        GLint bound = 0;
        glGetIntegerv(GL_PIXEL_PACK_BUFFER_BINDING, &bound);
        for (Slot &slot : slots_) {
            gl->gen(1, &slot.buffer);
            gl->bind(GL_PIXEL_PACK_BUFFER, slot.buffer);
            gl->data(GL_PIXEL_PACK_BUFFER, static_cast<GLsizeiptr>(width) * height * 3, nullptr,
                     GL_STREAM_READ);
        }
        gl->bind(GL_PIXEL_PACK_BUFFER, static_cast<GLuint>(bound));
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
    pthread_sigmask(SIG_SETMASK, &old, nullptr);
    return true;
}

bool Video::read_back(Slot &slot, int window_width, int window_height) {
    // The top-left part of the window that fits the video.
    int w = std::min(window_width, width_), h = std::min(window_height, height_);
    if (w <= 0 || h <= 0) return false;
    int y0 = window_height - h;
    if (slot.buffer) {
        const BufferCalls *gl = buffer_calls();
        gl->bind(GL_PIXEL_PACK_BUFFER, slot.buffer);
        glReadPixels(0, y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, nullptr);
        gl->bind(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        read_.resize(static_cast<size_t>(w) * h * 3);
        glReadPixels(0, y0, w, h, GL_RGB, GL_UNSIGNED_BYTE, read_.data());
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

bool Video::hand_over(Slot &slot, std::string &why) {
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
        const BufferCalls *gl = buffer_calls();
        gl->bind(GL_PIXEL_PACK_BUFFER, slot.buffer);
        const void *p = gl->map(GL_PIXEL_PACK_BUFFER, GL_READ_ONLY);
        if (!p) {
            gl->bind(GL_PIXEL_PACK_BUFFER, 0);
            why = "cannot read the frame back from OpenGL";
            return false;
        }
        compose(static_cast<const std::uint8_t *>(p), slot.w, slot.h, frame);
        gl->unmap(GL_PIXEL_PACK_BUFFER);
        gl->bind(GL_PIXEL_PACK_BUFFER, 0);
    } else {
        compose(read_.data(), slot.w, slot.h, frame);
    }
    return queue(std::move(frame), why);
}

bool Video::add_frame(int window_width, int window_height, std::string &why) {
    if (pid_ <= 0) {
        why = "the video is not open";
        return false;
    }
    ReadState read_state(use_buffers_ ? buffer_calls() : nullptr);
    if (!use_buffers_) {
        return read_back(slots_[0], window_width, window_height) && hand_over(slots_[0], why);
    }
    // Read this frame into one buffer, then hand over the one read into the
    // other buffer a frame ago, whose transfer has had a frame to complete.
    Slot &now = slots_[next_slot_], &before = slots_[next_slot_ ^ 1];
    next_slot_ ^= 1;
    if (!read_back(now, window_width, window_height)) {
        why = "the window has no pixels";
        return false;
    }
    return !before.pending || hand_over(before, why);
}

bool Video::queue(std::vector<std::uint8_t> &&frame, std::string &why) {
    std::unique_lock<std::mutex> lock(mutex_);
    changed_.wait(lock, [this] { return waiting_.size() < kQueueDepth || write_error_ != 0; });
    if (write_error_ != 0) {
        why = write_error_ == EPIPE ? std::string("ffmpeg stopped reading frames")
                                    : std::string(std::strerror(write_error_));
        return false;
    }
    waiting_.push_back(std::move(frame));
    ++frames_;
    changed_.notify_all();
    return true;
}

void Video::writer() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        changed_.wait(lock, [this] { return !waiting_.empty() || closing_; });
        if (waiting_.empty()) return;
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
        }
        lock.lock();
        if (err && !write_error_) write_error_ = err;
        spare_.push_back(std::move(frame));
        changed_.notify_all();
    }
}

void Video::stop_writer() {
    if (!thread_.joinable()) return;
    {
        std::lock_guard<std::mutex> lock(mutex_);
        closing_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

void Video::release_buffers() {
    const BufferCalls *gl = use_buffers_ ? buffer_calls() : nullptr;
    for (Slot &slot : slots_) {
        if (slot.buffer && gl && glXGetCurrentContext()) gl->del(1, &slot.buffer);
        slot = Slot{};
    }
    use_buffers_ = false;
}

std::string Video::encoder_said() const {
    if (log_fd_ < 0) return "";
    struct stat st {};
    if (fstat(log_fd_, &st) != 0 || st.st_size <= 0) return "";
    // The last line ffmpeg wrote says what went wrong.
    off_t from = st.st_size > 4096 ? st.st_size - 4096 : 0;
    std::string text(static_cast<size_t>(st.st_size - from), '\0');
    ssize_t n = pread(log_fd_, text.data(), text.size(), from);
    text.resize(n > 0 ? static_cast<size_t>(n) : 0);
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r')) text.pop_back();
    size_t nl = text.find_last_of("\r\n");
    if (nl != std::string::npos) text = text.substr(nl + 1);
    for (char &c : text)
        if (static_cast<unsigned char>(c) < 32) c = ' ';
    return text;
}

bool Video::reap(std::string &why) {
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(pid_, &status, 0)) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    if (r < 0) {
        why = std::string("cannot wait for ffmpeg: ") + std::strerror(errno);
        return false;
    }
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    why = describe_exit(status);
    std::string said = encoder_said();
    if (!said.empty()) why += ": " + said;
    return false;
}

bool Video::finish(std::string &why) {
    if (pid_ <= 0) {
        why = "the video is not open";
        return false;
    }
    std::string ignored;
    // The last frame read waits in its buffer; it can only be mapped while
    // the window's GL context is still there.
    if (glXGetCurrentContext()) {
        ReadState read_state(use_buffers_ ? buffer_calls() : nullptr);
        for (Slot &slot : slots_)
            if (slot.pending) hand_over(slot, ignored);  // a frame it could not map is not counted
    }
    release_buffers();
    stop_writer();
    close_fd(pipe_fd_);  // ffmpeg sees the end of its input and ends the file
    std::string reap_why;
    bool ok = reap(reap_why) && write_error_ == 0;
    if (!ok) {
        why = !reap_why.empty() ? reap_why
              : write_error_ == EPIPE
                  ? std::string("ffmpeg stopped reading frames")
                  : std::string(std::strerror(write_error_ ? write_error_ : EIO));
        discard();
        return false;
    }
    if (fdatasync(out_fd_) != 0) {
        why = std::strerror(errno);
        discard();
        return false;
    }
    return true;
}

int Video::link_as(const std::string &path) {
    if (temp_path_.empty()) return ENOENT;
    if (::link(temp_path_.c_str(), path.c_str()) != 0) return errno;
    discard();
    return 0;
}

void Video::discard() {
    if (!temp_path_.empty()) ::unlink(temp_path_.c_str());
    temp_path_.clear();
    close_fd(out_fd_);
}

namespace {

constexpr int kMaxTakes = 99;

// The take under way. It stays outside the state record: it owns the
// writer thread and the ffmpeg process, whose type only this file knows.
std::unique_ptr<Video> g_video;

std::string in_capture_dir(const std::string &name) {
    const std::string &dir = state().settings.capture_dir;
    return dir.empty() || dir.back() == '/' ? dir + name : dir + "/" + name;
}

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
        warn(counted ? Msg::CountedVideoNeedsFfmpeg : Msg::VideoNeedsFfmpeg);
        return false;
    }
    const std::string &dir = s.settings.capture_dir;
    std::string why;
    int take = free_take(1);
    auto video = std::make_unique<Video>();
    if (take == 0) {
        why = "every recording name is taken";
    } else if (even_size(s.width) < 2 || even_size(s.height) < 2) {
        why = "the window is smaller than 2 x 2";
    } else if (video->start(ffmpeg, dir, even_size(s.width), even_size(s.height), why)) {
        g_video = std::move(video);
        s.record_take = take;
        s.record_frame = 0;
        s.recording = true;
        warn(Msg::RecordVideoStarted,
             in_capture_dir(video_file_name(safe_file_stem(s.program), take)).c_str());
        return true;
    }
    warn(Msg::VideoNotStarted, dir.c_str(), why.c_str());
    return false;
}

}  // namespace

bool video_take_start() { return start_take(false); }

bool video_take_stop() {
    if (!g_video) return false;
    State &s = state();
    s.recording = false;
    std::unique_ptr<Video> video = std::move(g_video);
    std::string why;
    long kept = 0;
    if (!video->finish(why)) {
        warn(Msg::VideoLost, s.record_frame, why.c_str());
    } else {
        // The take's name was free when it started; should another file
        // have taken it since, the next free one is used, never replaced.
        std::string stem = safe_file_stem(s.program);
        int err = EEXIST;
        std::string path;
        for (int take = s.record_take; take > 0 && err == EEXIST; take = free_take(take + 1)) {
            path = in_capture_dir(video_file_name(stem, take));
            err = video->link_as(path);
        }
        if (err == 0) {
            kept = video->frames();
            warn(Msg::RecordedVideo, kept, path.c_str());
        } else {
            video->discard();
            warn(Msg::VideoLost, video->frames(),
                 err == EEXIST ? "every recording name is taken" : std::strerror(err));
        }
    }
    if (s.video.counted == 1 && kept != s.settings.frames) s.video.counted_ok = false;
    return true;
}

bool video_take_frame() {
    if (!g_video) return false;
    State &s = state();
    std::string why;
    if (g_video->add_frame(s.width, s.height, why)) {
        ++s.record_frame;
    } else {
        warn(Msg::VideoInterrupted, s.record_frame, why.c_str());
        video_take_stop();
    }
    return true;
}

bool counted_video() {
    VideoState &v = state().video;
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

bool counted_video_ok() { return state().video.counted_ok; }

}  // namespace q4v
