// Preloaded into a program, makes every thread it starts begin late, as on
// a machine too busy to run a new thread at once: the thread's function
// runs only LATE_THREADS_MS milliseconds (default 300) after its creation
// returned. What a thread reads of shared state when it starts is then
// what the state has become meanwhile.
#include <dlfcn.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

namespace {

struct Start {
    void *(*function)(void *);
    void *argument;
};

void *start_late(void *p) {
    Start start = *static_cast<Start *>(p);
    delete static_cast<Start *>(p);
    const char *ms = std::getenv("LATE_THREADS_MS");
    usleep((ms ? std::atoi(ms) : 300) * 1000);
    return start.function(start.argument);
}

}  // namespace

extern "C" int pthread_create(pthread_t *thread, const pthread_attr_t *attributes,
                              void *(*function)(void *), void *argument) {
    using Create = int (*)(pthread_t *, const pthread_attr_t *, void *(*)(void *), void *);
    static Create real = reinterpret_cast<Create>(dlsym(RTLD_NEXT, "pthread_create"));
    if (!real) return EAGAIN;
    auto *start = new Start{function, argument};
    int error = real(thread, attributes, start_late, start);
    if (error) delete start;
    return error;
}
