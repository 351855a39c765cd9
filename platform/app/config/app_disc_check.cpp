/*
 * app_disc_check.cpp: is this file the supported disc? The boot text
 * SYSTEM.KZB names the boot file and the disc's version; the boot file,
 * the game image and the game volume must then all be readable.
 *
 * Each outcome has its own message, because the setup wizard shows it to
 * the player as the reason a disc was refused.
 */
#include "platform/app/config/app_config.h"

#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#define DISC_BOOT_NAME "TVKU_481.06"

enum { DISC_VERSION_MAX = 15 };

/* The text after the first "VER": tabs, blanks and '=' skipped, then up
 * to 15 characters ending at a line end, a carriage return or a blank.
 * Empty when there is none. */
static void disc_boot_version(const char *text, char *version)
{
    version[0] = 0;
    const char *p = strstr(text, "VER");
    if (!p)
        return;
    p += 3;
    while (*p == '\t' || *p == ' ' || *p == '=')
        p++;
    size_t n = 0;
    while (n < DISC_VERSION_MAX && p[n] && p[n] != '\n' && p[n] != '\r' && p[n] != ' ')
        n++;
    memcpy(version, p, n);
    version[n] = 0;
}

static int disc_root_file_readable(const char *image_path, const char *name)
{
    uint64_t size = 0;
    void *bytes = disc_iso_read_root_file(image_path, name, &size);
    free(bytes);
    return bytes != nullptr;
}

static const char *const disc_message_missing = "The disc image could not be found. Please locate it again.";
static const char *const disc_message_not_kz7 = "This file is not a KZ7 disc image, or it could not be read.";
static const char *const disc_message_other_disc = "This is not the NTSC-U Velar Xenith 8 disc (TVKU-48106).";
static const char *const disc_message_damaged =
    "TVKU-48106, but the game's files could not be read: the image looks damaged.";

static int disc_check_fail(char *message, size_t size, const char *text)
{
    if (message && size > 0)
        snprintf(message, size, "%s", text);
    return 0;
}

/* SYSTEM.KZB as a C string: it must exist, hold a line end and no NUL. */
static char *disc_read_boot_text(const char *image_path)
{
    uint64_t length = 0;
    char *boot = (char *)disc_iso_read_root_file(image_path, "SYSTEM.KZB", &length);
    if (!boot || length == 0 || !memchr(boot, '\n', length) || memchr(boot, 0, length)) {
        free(boot);
        return nullptr;
    }
    char *text = (char *)realloc(boot, length + 1);
    if (!text) {
        free(boot);
        return nullptr;
    }
    text[length] = 0;
    return text;
}

int app_check_disc(const char *image_path, char *message, size_t size)
{
    HostFile *file = image_path && image_path[0] ? plat_file_open(image_path) : nullptr;
    if (!file)
        return disc_check_fail(message, size, disc_message_missing);
    plat_file_close(file);

    char *text = disc_read_boot_text(image_path);
    if (!text)
        return disc_check_fail(message, size, disc_message_not_kz7);
    char version[DISC_VERSION_MAX + 1];
    disc_boot_version(text, version);
    int named = strstr(text, DISC_BOOT_NAME) != nullptr;
    free(text);
    if (!named)
        return disc_check_fail(message, size, disc_message_other_disc);

    int readable =
        disc_root_file_readable(image_path, DISC_BOOT_NAME) && disc_root_file_readable(image_path, "CORE.VX8");
    if (readable) {
        DiscVolume *volume = disc_open_volume(image_path, nullptr);
        readable = volume != nullptr;
        disc_close_volume(volume);
    }
    if (!readable)
        return disc_check_fail(message, size, disc_message_damaged);
    if (message && size > 0)
        snprintf(message, size, "Velar Xenith 8 - NTSC-U / TVKU-48106 / v%s", version[0] ? version : "?");
    return 1;
}
