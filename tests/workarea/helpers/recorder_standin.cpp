// Stands in for the Recorder program in tests: appends one line to the file named by CB_STANDIN_LOG (its pid,
// then its arguments, tab-separated), then stays alive until that file's name plus ".quit" exists, or for
// CB_STANDIN_LIFE seconds (30 by default), so a test can see it outlive the program that started it.

#include <chrono>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

int main(int argc, char **argv)
{
    // Let go of the starter's output: a test runner waits for every holder of its pipes.
    const int null = open("/dev/null", O_RDWR);
    for (int fd = 0; fd < 3 && null >= 0; ++fd)
        dup2(null, fd);

    const char *log = std::getenv("CB_STANDIN_LOG");
    if (!log)
        return 1;
    std::string line = std::to_string(getpid());
    for (int i = 1; i < argc; ++i)
        line += std::string("\t") + argv[i];
    line += "\n";
    // One write in append mode: lines of launches close together never mix.
    const int fd = open(log, O_WRONLY | O_APPEND | O_CREAT, 0600);
    if (fd < 0 || write(fd, line.data(), line.size()) != ssize_t(line.size()))
        return 1;
    close(fd);

    const char *life = std::getenv("CB_STANDIN_LIFE");
    const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(life ? std::atoi(life) : 30);
    const std::string quit = std::string(log) + ".quit";
    struct stat st;
    while (std::chrono::steady_clock::now() < end && stat(quit.c_str(), &st) != 0)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    return 0;
}
