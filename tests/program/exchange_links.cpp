// Exchanges two names in a folder over and over (as another user's loop
// would, to swap one of their links for another while a program follows
// them), until SIGTERM or at most a number of seconds, then says how many
// exchanges it made.
// Usage: exchange_links FOLDER NAME NAME SECONDS
#include <fcntl.h>
#include <stdio.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>

namespace {

volatile std::sig_atomic_t stop = 0;

void on_term(int) { stop = 1; }

} // namespace

int main(int argc, char** argv)
{
    if (argc != 5) {
        std::fprintf(stderr, "usage: exchange_links FOLDER NAME NAME SECONDS\n");
        return 2;
    }
    // The test ends the loop once its runs have raced it enough; the
    // seconds only bound a loop whose test is gone.
    std::signal(SIGTERM, on_term);
    const int folder = open(argv[1], O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        std::perror(argv[1]);
        return 2;
    }
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(std::atoi(argv[4]));
    long exchanges = 0;
    while (!stop && std::chrono::steady_clock::now() < end) {
        for (int i = 0; i < 1000; ++i)
            if (renameat2(folder, argv[2], folder, argv[3], RENAME_EXCHANGE) == 0)
                ++exchanges;
    }
    std::printf("%ld\n", exchanges);
    return exchanges > 0 ? 0 : 1;
}
