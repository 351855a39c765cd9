/*
 * app_startup_log.cpp: startup.log in the user root, the record of what
 * start-up found and chose. It is only appended to, and starts afresh
 * once it has passed 64 KiB, so it never grows without bound.
 */
#include "platform/app/config/app_config.h"

#include "platform/host/host.h"

#include <stdarg.h>
#include <stdio.h>
#include <string.h>

enum {
    STARTUP_LOG_LIMIT = 65536,
    /* a line is cut to this many characters */
    STARTUP_LOG_LINE = 511,
    STARTUP_LOG_PATH = 4200
};

/* The log's size, 0 when it cannot be opened or measured. */
static uint64_t startup_log_size(const char *path)
{
    HostFile *file = plat_file_open(path);
    uint64_t size = plat_file_size(file);
    plat_file_close(file);
    return size;
}

void app_log_startup(const char *format, ...)
{
    char root[STARTUP_LOG_PATH], path[STARTUP_LOG_PATH];
    if (!format || !plat_user_root_env(root, sizeof root))
        return;
    int n = snprintf(path, sizeof path, "%sstartup.log", root);
    if (n < 0 || (size_t)n >= sizeof path)
        return;
    char line[STARTUP_LOG_LINE + 1];
    va_list args;
    va_start(args, format);
    vsnprintf(line, sizeof line, format, args);
    va_end(args);
    FILE *file = plat_fopen(path, startup_log_size(path) > STARTUP_LOG_LIMIT ? "wb" : "ab");
    if (!file)
        return;
    fputs(line, file);
    fputc('\n', file);
    fflush(file);
    fclose(file);
}
