// A thread of the toolkit's own, owned by one object: it starts the thread
// with every signal blocked (signals are the loop's thread's, so that they
// cut its wait short), joins it, and, should the program end through
// exit() while the thread runs, has the module stop it as static objects
// are destroyed, rather than destroy it while it can still be joined. Each
// module documents the one channel its thread's data goes through.
#pragma once

#include <signal.h>

#include <thread>
#include <utility>

namespace q4v {

class ThreadOwner {
public:
    // `stop` tells the thread to end and joins it (the module's own stop).
    explicit ThreadOwner(void (*stop)()) : stop_(stop) {}
    ThreadOwner(const ThreadOwner &) = delete;
    ThreadOwner &operator=(const ThreadOwner &) = delete;
    ~ThreadOwner() {
        if (thread_.joinable() && !is_current()) stop_();
        if (thread_.joinable()) thread_.detach();
    }

    template <class F, class... Args>
    void start(F &&f, Args &&...args) {
        sigset_t all, old;
        sigfillset(&all);
        pthread_sigmask(SIG_BLOCK, &all, &old);
        thread_ = std::thread(std::forward<F>(f), std::forward<Args>(args)...);
        pthread_sigmask(SIG_SETMASK, &old, nullptr);
    }
    bool running() const { return thread_.joinable(); }
    bool is_current() const { return thread_.get_id() == std::this_thread::get_id(); }
    void join() { thread_.join(); }
    void detach() { thread_.detach(); }

private:
    std::thread thread_;
    void (*stop_)();
};

}  // namespace q4v
