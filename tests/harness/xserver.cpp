// Private X servers: Xvfb started with -displayfd, so that the server itself
// picks a display number no other server on the machine holds.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>

#include "xharness.h"

namespace xh {

bool XServer::start(const std::string &screen, const std::string &log_path,
                    int parent_death_signal) {
    if (pid_ > 0) return true;
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return false;
    pid_t parent = getpid();
    pid_t pid = fork();
    if (pid == 0) {
        // The server must not outlive a test process that gets killed.
        prctl(PR_SET_PDEATHSIG, parent_death_signal);
        if (getppid() != parent) _exit(1);
        int out = log_path.empty() ? open("/dev/null", O_WRONLY)
                                   : open(log_path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        int in = open("/dev/null", O_RDONLY);
        if (in >= 0) dup2(in, 0);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        dup2(fds[1], 3);
        fcntl(3, F_SETFD, 0);
        long max = sysconf(_SC_OPEN_MAX);
        if (max < 0 || max > 65536) max = 65536;
        for (int fd = 4; fd < max; ++fd) close(fd);
        execlp("Xvfb", "Xvfb", "-displayfd", "3", "-screen", "0", screen.c_str(), "-nolisten",
               "tcp", "-br", "-noreset", (char *)nullptr);
        std::perror("xharness: exec Xvfb");
        _exit(127);
    }
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return false;
    }
    pid_ = pid;

    // Xvfb writes the display number once it accepts connections.
    std::string text;
    double deadline = now_s() + 20.0;
    while (text.find('\n') == std::string::npos && now_s() < deadline) {
        pollfd p{fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) > 0) {
            char buf[32];
            ssize_t n = read(fds[0], buf, sizeof buf);
            if (n <= 0) break;
            text.append(buf, n);
        }
    }
    close(fds[0]);
    while (!text.empty() && (text.back() == '\n' || text.back() == ' ')) text.pop_back();
    if (text.empty() || text.find_first_not_of("0123456789") != std::string::npos) {
        stop(SIGKILL);
        return false;
    }
    number_ = std::atoi(text.c_str());
    display_ = ":" + text;
    return true;
}

void XServer::stop(int sig) {
    if (pid_ <= 0) return;
    kill(pid_, sig);
    kill(pid_, SIGCONT);  // a server a test stopped takes the signal once it runs
    double deadline = now_s() + 3.0;
    int st;
    while (waitpid(pid_, &st, WNOHANG) == 0) {
        if (now_s() > deadline) {
            kill(pid_, SIGKILL);
            waitpid(pid_, &st, 0);
            break;
        }
        pause_ms(5);
    }
    // A server killed outright leaves its lock and socket behind; they are
    // removed only while the lock still names this server, so that another
    // server's are never touched.
    if (number_ >= 0) {
        std::string lock = "/tmp/.X" + std::to_string(number_) + "-lock";
        long owner = -1;
        std::ifstream in(lock);
        if (!(in >> owner)) owner = -1;
        if (owner == pid_) {
            unlink(("/tmp/.X11-unix/X" + std::to_string(number_)).c_str());
            unlink(lock.c_str());
        }
    }
    pid_ = -1;
}

}  // namespace xh
