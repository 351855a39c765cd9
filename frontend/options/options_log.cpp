/*
 * options_log.cpp: the front end's own log files in the user root
 * (wizard.log, presence.log, guide.log). One line a message, stamped with
 * the local date and time; a file past 64 KiB is emptied before the next
 * line, so none grows without bound. Each line is flushed and the file
 * closed at once, so a crash loses nothing written before it.
 */
#include "frontend/options/options.h"

#include "platform/host/host.h"

#include <stdarg.h>
#include <stdio.h>
#include <time.h>

enum {
    OPTIONS_LOG_LIMIT = 65536,
    /* a message is cut to this many bytes */
    OPTIONS_LOG_MESSAGE = 512,
    OPTIONS_LOG_PATH = 4200
};

static uint64_t options_log_size(const char *path)
{
    HostFile *file = plat_file_open(path);
    uint64_t size = plat_file_size(file);
    plat_file_close(file);
    return size;
}

void options_log_line_v(const char *file_name, const char *format, va_list args)
{
    char root[OPTIONS_LOG_PATH], path[OPTIONS_LOG_PATH];
    if (!file_name || !format || !plat_user_root_env(root, sizeof root))
        return;
    int n = snprintf(path, sizeof path, "%s%s", root, file_name);
    if (n < 0 || (size_t)n >= sizeof path)
        return;
    char message[OPTIONS_LOG_MESSAGE];
    vsnprintf(message, sizeof message, format, args);
    FILE *file = plat_fopen(path, options_log_size(path) > OPTIONS_LOG_LIMIT ? "wb" : "ab");
    if (!file)
        return;
    int64_t now = (int64_t)time(nullptr);
    int32_t year, month, day, hour, minute;
    if (plat_local_date(now, &year, &month, &day) && plat_local_clock(now, &hour, &minute))
        fprintf(file, "%04d-%02d-%02d %02d:%02d:%02d %s\n", year, month, day, hour, minute, /* local seconds are the clock's own */
                (int)(now % 60), message);
    else
        fprintf(file, "%s\n", message);
    fflush(file);
    fclose(file);
}

void options_log_line(const char *file_name, const char *format, ...)
{
    va_list args;
    va_start(args, format);
    options_log_line_v(file_name, format, args);
    va_end(args);
}
