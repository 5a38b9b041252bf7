/*
 * Starts a program found through PATH, waits for it and reduces its outcome to success or failure.
 */
#include "bench/engine_bench/tool.h"

#include <spawn.h>
#include <sys/wait.h>

extern char **environ;

bool runTool(const std::vector<std::string> &args)
{
    std::vector<char *> argv;
    for (const auto &a : args)
        argv.push_back(const_cast<char *>(a.c_str()));
    argv.push_back(nullptr);
    pid_t pid;
    if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;
    int status = 0;
    waitpid(pid, &status, 0);
    // A tool killed by a signal counts as failed.
    return WIFEXITED(status) && WEXITSTATUS(status) == 0;
}
