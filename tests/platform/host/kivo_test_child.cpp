/*
 * kivo_test_child: the child the process tests start. What it does comes
 * from KIVO_TEST_CHILD (an environment variable, so that it survives any
 * command line its parent forms):
 *   "exit:N"     ends with code N
 *   "hang"       runs until it is killed (after writing "<shot>.started"
 *                when there is a "--shot" argument)
 *   "echo:FILE"  writes its arguments, a line "--", its environment, one
 *                per line, and last "priority=" its scheduling priority
 *                (the nice value, or the Windows priority class) to FILE,
 *                and ends with 3
 *   "shot:W:H"   writes a W x H picture to the "--shot" argument's path and
 *                its arguments and environment to that path + ".txt"
 * and ends with 2 without one.
 */
#include "platform/host/host.h"
#include "platform/host/host_testing.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

static int write_echo(const char *path, int argc, char **argv)
{
    FILE *f = plat_fopen(path, "wb");
    if (!f)
        return 0;
    for (int i = 0; i < argc; i++)
        fprintf(f, "%s\n", argv[i]);
    fprintf(f, "--\n");
    char *block = plat_environment_block();
    for (const char *at = block; at && *at; at += strlen(at) + 1)
        fprintf(f, "%s\n", at);
    free(block);
    /* a POSIX parent lowers the priority just after the start */
    plat_sleep_ms(50);
#ifdef _WIN32
    fprintf(f, "priority=%lu\n", (unsigned long)GetPriorityClass(GetCurrentProcess()));
#else
    fprintf(f, "priority=%d\n", getpriority(PRIO_PROCESS, 0));
#endif
    return fclose(f) == 0;
}

static const char *shot_path(int argc, char **argv)
{
    for (int i = 1; i + 1 < argc; i++)
        if (strcmp(argv[i], "--shot") == 0)
            return argv[i + 1];
    return nullptr;
}

static int write_shot(const char *path, int width, int height)
{
    if (width < 1 || height < 1 || width > 4096 || height > 4096)
        return 0;
    uint8_t *rgba = (uint8_t *)malloc((size_t)width * (size_t)height * 4);
    if (!rgba)
        return 0;
    for (int y = 0; y < height; y++)
        for (int x = 0; x < width; x++) {
            uint8_t *p = rgba + 4 * ((size_t)y * (size_t)width + (size_t)x);
            p[0] = (uint8_t)x;
            p[1] = (uint8_t)y;
            p[2] = (uint8_t)(x ^ y);
            p[3] = 255;
        }
    int length = 0;
    uint8_t *png = plat_png_encode_rgba(rgba, width, height, &length);
    free(rgba);
    int ok = png && plat_write_file(path, png, (uint64_t)length);
    free(png);
    return ok;
}

int main(int argc, char **argv)
{
    plat_utf8_arguments(&argc, &argv);
    const char *mode = getenv("KIVO_TEST_CHILD");
    if (!mode)
        return 2;
    if (strncmp(mode, "exit:", 5) == 0)
        return atoi(mode + 5);
    const char *shot = shot_path(argc, argv);
    if (strcmp(mode, "hang") == 0) {
        if (shot) {
            char started[1200];
            snprintf(started, sizeof started, "%s.started", shot);
            plat_write_file(started, "1", 1);
        }
        for (;;)
            plat_sleep_ms(100);
    }
    if (strncmp(mode, "echo:", 5) == 0)
        return write_echo(mode + 5, argc, argv) ? 3 : 4;
    int width = 0, height = 0;
    if (sscanf(mode, "shot:%d:%d", &width, &height) == 2 && shot) {
        char text[1200];
        snprintf(text, sizeof text, "%s.txt", shot);
        return write_shot(shot, width, height) && write_echo(text, argc, argv) ? 0 : 4;
    }
    return 2;
}
