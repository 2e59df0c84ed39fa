// Recording a video: the frames are read back from GL and handed through a
// pipe to an `ffmpeg` process, which encodes them as H.264 into a file
// under a temporary name in the capture folder. Only a video that ffmpeg
// finished without an error is linked into place under its real name.
#pragma once

#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <deque>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "outcome.h"

namespace q4v {

// The full path of the executable `name` in one of PATH's folders, or ""
// when there is none. Empty entries (the current folder) are skipped.
std::string find_on_path(const char *name);

// What ffmpeg is asked to do, as an argument vector: raw RGB frames of
// width x height on its standard input at 60 per second, H.264 yuv420p
// into an MP4 on file descriptor 3.
std::vector<std::string> encoder_arguments(const std::string &ffmpeg, int width, int height);

// Whether the MP4 open at `fd` is whole: not empty, every box inside the
// file, and an index (the moov box, which ffmpeg writes last) that holds a
// stream. Otherwise a failure, with the reason.
Outcome whole_mp4(int fd);

// Where a file named `name` lands in the capture folder (Q4V_CAPTURE_DIR),
// for pictures and videos alike.
std::string in_capture_dir(const std::string &name);

// The size of a video of a window: each side rounded down to even, as
// H.264 in yuv420p needs.
inline int even_size(int n) { return n & ~1; }

class Video {
public:
    Video() = default;
    Video(const Video &) = delete;
    Video &operator=(const Video &) = delete;
    // A video still open here is given up: ffmpeg is stopped and the
    // temporary file removed.
    ~Video();

    // Starts `ffmpeg` (a full path) for frames of width x height (even)
    // writing into a new temporary file in `dir`. A failure, with the
    // reason, when nothing could be started; nothing is left behind then.
    Outcome start(const std::string &ffmpeg, const std::string &dir, int width, int height);

    // Reads the current frame from the back buffer and queues the frame
    // before it for the encoder (with pixel-buffer objects the read-back of
    // a frame completes while the next one is drawn). The window's picture
    // is placed at the video's top left; a window larger than the video is
    // cut at the right and bottom, a smaller one leaves the rest black.
    // Blocks while the encoder is behind, so that no frame is dropped, but
    // not for ever: an encoder that takes nothing for 10 s, or for a second
    // once a signal, Escape or the close button asks the program to end, is
    // ended. A failure, with the reason, once the encoder can take no more
    // frames.
    Outcome add_frame(int window_width, int window_height);

    // Hands over the last frame, closes the pipe and waits for ffmpeg to
    // finish the file, with the same limits as add_frame. Done when it
    // exited with status 0 and the file is a whole MP4: the file under the
    // temporary name is then a complete, playable video of frames() frames.
    // Otherwise (also for a take of no frame) the temporary file is removed.
    Outcome finish();

    // After a successful finish: links the video to `path`, which must not
    // exist (an existing file is never replaced), and removes the temporary
    // name. On a failure `taken` tells whether `path` exists already.
    Outcome link_as(const std::string &path, bool &taken);

    // Removes the temporary file (after a failed link, say).
    void discard();

    long frames() const { return frames_; }
    bool running() const { return pid_ > 0; }

private:
    struct Slot {
        unsigned buffer = 0;  // pixel-buffer object, 0 without them
        int w = 0, h = 0;     // what was read into it
        bool pending = false;
    };
    bool read_back(Slot &slot, int window_width, int window_height);
    Outcome hand_over(Slot &slot);
    void compose(const std::uint8_t *src, int w, int h, std::vector<std::uint8_t> &dst) const;
    Outcome queue(std::vector<std::uint8_t> &&frame);
    void writer();
    // With `wait_for_frames`, waits (within the limits) for the queued
    // frames to be written, abandoning the take when the encoder stalls;
    // without, only ends the thread.
    void stop_writer(bool wait_for_frames = false);
    void log_reader();
    void stop_log_reader();
    // Waits for ffmpeg's end, within the limits when `limited`; done when
    // it exited with status 0.
    Outcome reap(bool limited = false);
    std::string encoder_said() const;
    void release_buffers();

    // A wait for the encoder: what it had done, since when, and how many
    // requests to end the program had come when the wait began.
    struct Wait {
        long long mark;
        std::chrono::steady_clock::time_point since;
        unsigned quits;
    };
    long long progress_mark() const;
    Wait begin_wait() const;
    // A failure, with the reason, when the wait must end: `doing` says what
    // the encoder failed to do ("took no frame").
    Outcome keep_waiting(Wait &wait, const char *doing);
    // Ends the encoder at once; the take is lost, for the reason given.
    void abandon(const std::string &why);

    int width_ = 0, height_ = 0;
    pid_t pid_ = -1;
    int pipe_fd_ = -1;  // ffmpeg's standard input
    int out_fd_ = -1;   // the temporary file
    int log_fd_ = -1;   // ffmpeg's standard error and output, read by log_thread_
    std::string temp_path_;
    long frames_ = 0;  // frames handed to the encoder

    bool use_buffers_ = false;
    Slot slots_[2];
    int next_slot_ = 0;
    std::vector<std::uint8_t> read_;  // read-back without pixel-buffer objects

    // Frames waiting for the writer thread, and buffers to reuse.
    std::thread thread_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<std::vector<std::uint8_t>> waiting_;
    std::vector<std::vector<std::uint8_t>> spare_;
    bool closing_ = false;
    bool writer_done_ = false;
    int write_error_ = 0;                // errno of the write that failed
    std::atomic<long long> written_{0};  // bytes the encoder took
    bool abandoned_ = false;             // the encoder was ended: no video
    std::string abandon_why_;

    // The log's last lines, read as the encoder writes them.
    std::thread log_thread_;
    mutable std::mutex log_mutex_;
    std::string log_tail_;
    std::atomic<long long> log_bytes_{0};
    std::atomic<bool> log_stop_{false};
};

// The toolkit's video takes, on top of Video. Each returns false when the
// take is not a video, so that the caller goes on with numbered pictures.

// F7 (or Q4V_FRAMES with Q4V_RECORD=mp4) starts a take: true when a video
// take now runs. Says why not once when ffmpeg is missing.
bool video_take_start();
// Ends a running video take and says what was kept; false when none runs.
bool video_take_stop();
// Adds the current frame to the running video take; false when none runs.
bool video_take_frame();

// Q4V_FRAMES with Q4V_RECORD=mp4: called at every counted frame, starts the
// video at the first one; true while the counted frames are a video.
bool counted_video();
// False when the counted frames were to be a video and the video is missing
// or has fewer frames than asked for.
bool counted_video_ok();

}  // namespace q4v
