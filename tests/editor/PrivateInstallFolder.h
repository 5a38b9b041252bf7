#pragma once

// The program looks up its data (images, languages, shortcut tables) beside its executable. A test that lays such
// data out runs itself again from a folder of its own, so that tests running at the same time never see it:
// a hard link of the test executable in a new folder of the build tree, removed when the run ends.

#include <cstdlib>
#include <filesystem>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char **environ;

// -1 in the run that is already inside its own folder (go on testing); otherwise the exit code of that run.
inline int rerunFromPrivateInstallFolder(int argc, char **argv)
{
    if (std::getenv("CB_TEST_PRIVATE_FOLDER"))
        return -1;
    namespace fs = std::filesystem;
    char folder[] = CB_BINARY_DIR "/tests/editor/install-XXXXXX";
    if (!mkdtemp(folder))
        return 2;
    std::error_code error;
    const fs::path self = fs::read_symlink("/proc/self/exe", error);
    const fs::path copy = fs::path(folder) / self.filename();
    if (!error)
        fs::create_hard_link(self, copy, error);
    if (error) {
        error.clear();
        fs::copy_file(self, copy, error);
    }
    int code = 2;
    if (!error) {
        setenv("CB_TEST_PRIVATE_FOLDER", folder, 1);
        std::vector<char *> args(argv, argv + argc);
        std::string program = copy.string();
        args[0] = program.data();
        args.push_back(nullptr);
        pid_t child = 0;
        int status = 0;
        if (posix_spawn(&child, program.c_str(), nullptr, nullptr, args.data(), environ) == 0
            && waitpid(child, &status, 0) == child)
            code = WIFEXITED(status) ? WEXITSTATUS(status) : 3;
    }
    fs::remove_all(folder, error);
    return code;
}
