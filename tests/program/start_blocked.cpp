// Starts a program with signals blocked, as some service managers and
// wrappers start what they run: the blocked set is kept across the exec.
// Usage: start_blocked SIGNAL... -- PROGRAM [ARGUMENT...], each signal by
// its name without SIG (INT, TERM, HUP).
#include <signal.h>
#include <unistd.h>

#include <cstdio>
#include <cstring>

int main(int argc, char** argv)
{
    struct named {
        const char* name;
        int number;
    };
    const named signals[] = {{"INT", SIGINT}, {"TERM", SIGTERM}, {"HUP", SIGHUP}};
    sigset_t blocked;
    sigemptyset(&blocked);
    int i = 1;
    for (; i < argc && std::strcmp(argv[i], "--") != 0; ++i) {
        bool known = false;
        for (const named& s : signals)
            if (std::strcmp(argv[i], s.name) == 0) {
                sigaddset(&blocked, s.number);
                known = true;
            }
        if (!known) {
            std::fprintf(stderr, "start_blocked: unknown signal %s\n", argv[i]);
            return 126;
        }
    }
    if (i + 1 >= argc) {
        std::fprintf(stderr, "usage: start_blocked SIGNAL... -- PROGRAM [ARGUMENT...]\n");
        return 126;
    }
    if (sigprocmask(SIG_BLOCK, &blocked, nullptr) != 0) {
        std::perror("start_blocked: sigprocmask");
        return 126;
    }
    execv(argv[i + 1], argv + i + 1);
    std::perror("start_blocked: exec");
    return 127;
}
