// Preloaded into the sanitizer runs (LD_PRELOAD): in a process with a sanitizer's run-time, dlclose keeps the
// library loaded to the end. What a library allocated before it was unloaded is otherwise reported "from <unknown
// module>", with no library name a suppression could match, and whether one is unloaded depends on the packages
// a machine has installed. Kept loaded, the library's own globals still reach what it keeps, and a report names
// it. Elsewhere (the shell, ffmpeg, the sound server the tests start) dlclose is passed on. Built uninstrumented,
// so that it loads into any process.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <stddef.h>

static int sanitizerPresent(void)
{
    // Every sanitizer's run-time exports it; an uninstrumented process has none.
    static int present = -1;
    if (present < 0)
        present = dlsym(RTLD_DEFAULT, "__sanitizer_print_stack_trace") != NULL;
    return present;
}

__attribute__((visibility("default"))) int dlclose(void *handle)
{
    if (sanitizerPresent())
        return 0;
    static int (*next)(void *) = NULL;
    if (!next)
        next = (int (*)(void *))dlsym(RTLD_NEXT, "dlclose");
    return next ? next(handle) : -1;
}
