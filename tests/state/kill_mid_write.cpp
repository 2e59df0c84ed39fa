// Preloaded into a program to end it half way through writing its state
// file: the first write() into any other file of the state file's folder
// whose name mentions the state file's (its temporary file) writes half of
// its bytes, notes the file's name in $KILL_MID_WRITE_LOG and then kills
// the process with SIGKILL, which nothing can catch or clean up after.
#include <dlfcn.h>
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <string>

namespace {

using WriteFn = ssize_t (*)(int, const void *, size_t);

std::string fd_path(int fd) {
    char link[64], buf[4096];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    ssize_t n = readlink(link, buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

std::string folder(const std::string &p) {
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? "." : p.substr(0, slash);
}

std::string base(const std::string &p) {
    size_t slash = p.find_last_of('/');
    return slash == std::string::npos ? p : p.substr(slash + 1);
}

}  // namespace

extern "C" ssize_t write(int fd, const void *data, size_t size) {
    static WriteFn real = reinterpret_cast<WriteFn>(dlsym(RTLD_NEXT, "write"));
    const char *target = getenv("KILL_MID_WRITE_PATH");  // absolute
    if (target && *target && size > 1) {
        std::string path = fd_path(fd);
        if (!path.empty() && path != target && folder(path) == folder(target) &&
            base(path).find(base(target)) != std::string::npos) {
            real(fd, data, size / 2);
            if (const char *log = getenv("KILL_MID_WRITE_LOG")) {
                int out = open(log, O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
                if (out >= 0) {
                    real(out, path.data(), path.size());
                    close(out);
                }
            }
            raise(SIGKILL);
        }
    }
    return real(fd, data, size);
}
