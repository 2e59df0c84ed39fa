// Runs the program named by $FD_CLOSER_EXEC with stdout and stderr closed,
// as "program >&- 2>&-" does. Started through a link named like that
// program, so that the test harness finds the program's window by name.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

int main(int, char **argv) {
    const char *exe = std::getenv("FD_CLOSER_EXEC");
    if (!exe) return 127;
    close(1);
    close(2);
    argv[0] = const_cast<char *>(exe);
    execv(exe, argv);
    return 127;
}
