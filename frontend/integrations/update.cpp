/*
 * update.cpp: the self-update's state and its thread. At start-up the
 * program folder is found and an earlier update finished or cleaned up;
 * with updates.auto on, a thread asks the release feed for the latest
 * release and, when it is newer than this program, downloads the
 * platform's archive, checks its size and SHA-256 digest against the
 * feed, and stages its files. The main thread only reads the state word
 * and, at a normal exit, installs what was staged.
 *
 * Trust: the digest comes from the same document that names the URL, so
 * it guards the transfer, not the origin; the origin rests on TLS with
 * the peer's certificate and host name verified, which no setting turns
 * off (the test switch KIVO_UPDATE_CA adds one trusted certificate).
 *
 * Nobody waits for the thread. Everything it touches is plain static data
 * or its own memory, so a check still running when the program ends
 * touches nothing that the exit tears down; once the exit has begun it
 * writes nothing more and its transfers stop.
 */
#include "frontend/integrations/integrations_testing.h"

#include "platform/app/config/app_config.h"
#include "platform/host/host.h"

#include <atomic>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static std::atomic<int> update_state_word{UPDATE_IDLE};
static std::atomic<int> update_exit_flag{0};
static char update_folder[UPDATE_FOLDER_BYTES];
static char update_name[UPDATE_HOST_BYTES];
static UpdateFeed update_feed;
static UpdateRelease update_release;
static char update_status[UPDATE_STATUS_BYTES];
UpdateNet update_net;

enum { UPDATE_CA_LIMIT = 65536 };

static const char update_default_api_host[] = "api.github.com";
static const char update_default_web_host[] = "github.com";
static const char update_default_owner[] = "KivoEngine";

#ifdef _WIN32
static const char update_archive_suffix[] = "-win64.zip";
#else
static const char update_archive_suffix[] = "-linux-x86_64.zip";
#endif

const char *update_program_folder(void)
{
    return update_folder;
}

const char *update_program_name(void)
{
    return update_name;
}

int update_exiting(void)
{
    return update_exit_flag.load();
}

int update_state(void)
{
    return update_state_word.load();
}

/* Only the thread and update_start set it, each step a later state than
 * the one before, so it only moves forward within a run. */
static void update_set_state(int state)
{
    update_state_word.exchange(state);
}

const char *update_status_text(void)
{
    int state = update_state_word.load();
    const char *format = state == UPDATE_DOWNLOADING ? "Downloading update %s"
                         : state == UPDATE_STAGED    ? "Update %s installs when you quit"
                         : state == UPDATE_FAILED    ? "Update %s available on GitHub"
                                                     : nullptr;
    if (!format)
        return nullptr;
    snprintf(update_status, sizeof update_status, format, update_release.version);
    return update_status;
}

/* ------------------------------------------------------------------ */
/* The thread                                                           */

static int update_digest_matches(const uint8_t *bytes, size_t length, const char *hex)
{
    uint8_t digest[32];
    if (!update_sha256(bytes, length, digest))
        return 0;
    static const char digits[] = "0123456789abcdef";
    for (int i = 0; i < 32; i++)
        if (hex[2 * i] != digits[digest[i] >> 4] || hex[2 * i + 1] != digits[digest[i] & 15])
            return 0;
    return 1;
}

/* Steps 5 to 7: 1 when the archive is staged. */
static int update_fetch_archive(const UpdateRelease *release)
{
    if (release->size > UPDATE_ARCHIVE_LIMIT)
        return 0;
    char error[UPDATE_ERROR_BYTES];
    uint64_t length = 0;
    uint8_t *archive = update_download(release->url, release->size, &length, error, sizeof error);
    int ok = archive && length == release->size && !update_exiting() &&
             update_digest_matches(archive, (size_t)length, release->digest) && update_unpack(archive, (size_t)length);
    free(archive);
    return ok;
}

static void update_check(void)
{
    char url[UPDATE_URL_BYTES];
    snprintf(url, sizeof url, "https://%s/repos/%s/KivoEngine/releases/latest", update_feed.api_host, update_feed.owner);
    char error[UPDATE_ERROR_BYTES];
    uint64_t length = 0;
    uint8_t *body = update_download(url, UPDATE_FEED_LIMIT, &length, error, sizeof error);
    if (!body) {
        if (!update_exiting())
            fprintf(stderr, "update: release feed unreachable (%s)\n", error);
        update_set_state(UPDATE_NOTHING);
        return;
    }
    UpdateRelease release;
    uint32_t theirs[3], ours[3];
    int newer = update_parse_release((const char *)body, (size_t)length, &update_feed, &release) &&
                update_parse_version(release.version, theirs) && update_parse_version(update_program_version, ours) &&
                update_version_newer(theirs, ours);
    free(body);
    if (!newer || update_exiting()) {
        update_set_state(UPDATE_NOTHING);
        return;
    }
    update_release = release;
    update_set_state(UPDATE_DOWNLOADING);
    if (update_fetch_archive(&update_release)) {
        update_set_state(UPDATE_STAGED);
        return;
    }
    if (!update_exiting())
        update_apply(UPDATE_DISCARD);
    update_set_state(UPDATE_FAILED);
}

/* ------------------------------------------------------------------ */
/* Start and exit                                                       */

/* Host names, "host:port" and bracketed addresses; nothing that could
 * change what the URL means. */
static int update_host_ok(const char *text)
{
    size_t n = strlen(text);
    if (n == 0 || n >= UPDATE_HOST_BYTES)
        return 0;
    for (size_t i = 0; i < n; i++) {
        char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == ':' || c == '[' || c == ']'))
            return 0;
    }
    return 1;
}

static int update_owner_ok(const char *text)
{
    size_t n = strlen(text);
    if (n == 0 || n >= UPDATE_OWNER_BYTES || strstr(text, ".."))
        return 0;
    for (size_t i = 0; i < n; i++) {
        char c = text[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '.' || c == '-' ||
              c == '_'))
            return 0;
    }
    return 1;
}

/* The hosts and owner from the settings, or both hosts from the test
 * switch; 0 when one of them is not a plain name. */
static int update_read_feed(void)
{
    const char *test_host = getenv("KIVO_UPDATE_HOST");
    int test = test_host && test_host[0];
    const char *api = test ? test_host : app_options_get("updates.api_host", update_default_api_host);
    const char *web = test ? test_host : app_options_get("updates.web_host", update_default_web_host);
    const char *owner = app_options_get("updates.owner", update_default_owner);
    if (!update_host_ok(api) || !update_host_ok(web) || !update_owner_ok(owner))
        return 0;
    snprintf(update_feed.api_host, sizeof update_feed.api_host, "%s", api);
    snprintf(update_feed.web_host, sizeof update_feed.web_host, "%s", web);
    snprintf(update_feed.owner, sizeof update_feed.owner, "%s", owner);
    update_feed.archive_suffix = update_archive_suffix;
    update_net.loopback = test;
    return 1;
}

/* The extra trusted certificate of KIVO_UPDATE_CA, when named. */
static void update_read_extra_ca(void)
{
    free(update_net.extra_ca);
    update_net.extra_ca = nullptr;
    update_net.extra_ca_length = 0;
    const char *path = getenv("KIVO_UPDATE_CA");
    HostFile *file = path && path[0] ? plat_file_open(path) : nullptr;
    uint64_t size = plat_file_size(file);
    if (file && size > 0 && size <= UPDATE_CA_LIMIT) {
        char *pem = (char *)malloc((size_t)size + 1);
        if (pem && plat_file_read_at(file, 0, pem, size) == size) {
            pem[size] = 0;
            update_net.extra_ca = pem;
            update_net.extra_ca_length = (size_t)size;
        } else {
            free(pem);
        }
    }
    plat_file_close(file);
}

/* State 1 with the feed and the trust read; 0 (state 5) when the check
 * cannot run. */
static int update_prepare_check(void)
{
    update_set_state(UPDATE_CHECKING);
    update_read_extra_ca();
    if (update_read_feed() && update_net_init())
        return 1;
    update_set_state(UPDATE_NOTHING);
    return 0;
}

/* The program folder (with its trailing separator) and the program's
 * file name, from the program's own path. */
static int update_find_program(void)
{
    char path[UPDATE_FOLDER_BYTES];
    if (!update_program_path(path, sizeof path))
        return 0;
    const char *cut = strrchr(path, update_separator);
    size_t folder_length = cut ? (size_t)(cut - path) + 1 : 0;
    if (!cut || !cut[1] || strlen(cut + 1) >= sizeof update_name)
        return 0;
    memcpy(update_folder, path, folder_length);
    update_folder[folder_length] = 0;
    snprintf(update_name, sizeof update_name, "%s", cut + 1);
    return 1;
}

void update_start(int auto_check)
{
    if (update_folder[0] || !update_find_program())
        return;
    update_apply(UPDATE_CLEAN_UP);
    if (auto_check && update_prepare_check() && !update_start_thread(update_check))
        update_set_state(UPDATE_NOTHING);
}

void update_install_at_exit(void)
{
    update_exit_flag.exchange(1);
    if (update_state_word.load() == UPDATE_STAGED)
        update_apply(UPDATE_INSTALL);
}

/* ------------------------------------------------------------------ */
/* Tests                                                                */

void update_testing_reset(const char *folder, const char *name)
{
    update_state_word.exchange(UPDATE_IDLE);
    update_exit_flag.exchange(0);
    snprintf(update_folder, sizeof update_folder, "%s", folder ? folder : "");
    snprintf(update_name, sizeof update_name, "%s", name ? name : "");
    memset(&update_release, 0, sizeof update_release);
}

void update_testing_check(void)
{
    if (update_prepare_check())
        update_check();
}
