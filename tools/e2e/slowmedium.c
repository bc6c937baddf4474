// A slow removable disk for the end-to-end run, loaded into the station with LD_PRELOAD: a
// flush of a file whose path holds $NORVALE_E2E_SLOW_PATH takes $NORVALE_E2E_SLOW_MS longer,
// as a USB stick's does, so a person has time to look at a backup while it runs. Other files
// are untouched.
#define _GNU_SOURCE
#include <dlfcn.h>
#include <limits.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <time.h>
#include <unistd.h>

enum
{
    kMostDelayMs = 5000 // a typo in the setting must not hang the run
};

static void PauseIfSlow(int fd)
{
    const char* part = getenv("NORVALE_E2E_SLOW_PATH");
    const char* ms = getenv("NORVALE_E2E_SLOW_MS");
    if (!part || !*part || !ms)
        return;
    char link[64], path[PATH_MAX];
    snprintf(link, sizeof link, "/proc/self/fd/%d", fd);
    const ssize_t n = readlink(link, path, sizeof path - 1);
    if (n <= 0)
        return;
    path[n] = '\0';
    long delay = strtol(ms, NULL, 10);
    if (!strstr(path, part) || delay <= 0)
        return;
    if (delay > kMostDelayMs)
        delay = kMostDelayMs;
    struct timespec t = {delay / 1000, (delay % 1000) * 1000000L};
    while (nanosleep(&t, &t) != 0)
        ;
}

int fdatasync(int fd)
{
    static int (*real)(int) = NULL;
    if (!real)
        real = (int (*)(int))dlsym(RTLD_NEXT, "fdatasync");
    PauseIfSlow(fd);
    return real ? real(fd) : -1;
}
