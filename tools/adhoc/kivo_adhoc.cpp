/*
 * kivo-adhoc: runs and inspects compiled scripts.
 *
 *   kivo-adhoc FILE.adc                  run the top level in a fresh context
 *                                        with a `print` native; exit 1 on a
 *                                        script error
 *   kivo-adhoc --list FILE.adc           print the listing of the script
 *   kivo-adhoc --assemble LISTING OUT    write the compiled form of a listing
 */
#include "adhoc/adhoc.h"
#include "platform/host/host.h"
#include "tools/adhoc/adhoc_listing.h"
#include "tools/fixture/fixture_adhoc.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <new>
#include <string>
#include <vector>

/* Inputs are read whole; a compiled script or a listing beyond this is no
 * script (the game's largest are a few hundred kilobytes) and would only
 * exhaust memory. */
static const size_t kivo_adhoc_max_input = (size_t)256 << 20;

/* the tool reads and writes through stdio: it runs before the host file
 * layer is part of every build */
static bool kivo_adhoc_read(const char *path, std::string *bytes)
{
    FILE *file = fopen(path, "rb");
    if (!file) {
        fprintf(stderr, "kivo-adhoc: %s: cannot open file: %s\n", path, strerror(errno));
        return false;
    }
    char chunk[65536];
    size_t n;
    while ((n = fread(chunk, 1, sizeof chunk, file)) > 0) {
        if (bytes->size() + n > kivo_adhoc_max_input) {
            fprintf(stderr, "kivo-adhoc: %s: larger than %zu MiB\n", path, kivo_adhoc_max_input >> 20);
            fclose(file);
            return false;
        }
        bytes->append(chunk, n);
    }
    bool ok = !ferror(file);
    int reason = errno;
    fclose(file);
    if (!ok)
        fprintf(stderr, "kivo-adhoc: %s: cannot read: %s\n", path, strerror(reason));
    return ok;
}

static bool kivo_adhoc_write(const char *path, const std::vector<uint8_t> &bytes)
{
    FILE *file = fopen(path, "wb");
    if (!file)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
    return fclose(file) == 0 && ok;
}

static AdhocCodeUnit *kivo_adhoc_load(const char *path)
{
    std::string bytes;
    if (!kivo_adhoc_read(path, &bytes))
        return nullptr;
    char error[128];
    AdhocCodeUnit *unit = adhoc_load_script(bytes.data(), bytes.size(), error, sizeof error);
    if (!unit)
        fprintf(stderr, "kivo-adhoc: %s: %s\n", path, error);
    return unit;
}

static int32_t kivo_adhoc_print(AdhocContext *ctx, AdhocObject *receiver, void *data, int32_t argc,
                                AdhocValue *argv, AdhocValue *out)
{
    for (int32_t i = 0; i < argc; i++) {
        char buffer[64];
        const char *text = adhoc_value_to_text(&argv[i], buffer, sizeof buffer);
        fwrite(text, 1, adhoc_string_chars(&argv[i]) ? (size_t)adhoc_string_length(&argv[i]) : strlen(text), stdout);
        if (i + 1 < argc)
            fputc(' ', stdout);
    }
    fputc('\n', stdout);
    return 0;
}

static int kivo_adhoc_run(const char *path)
{
    AdhocCodeUnit *unit = kivo_adhoc_load(path);
    if (!unit)
        return 1;
    AdhocContext *ctx = adhoc_create();
    if (!ctx) {
        adhoc_free_script(unit);
        return 1;
    }
    AdhocValue print;
    adhoc_make_native(&print, ctx, "print", kivo_adhoc_print, nullptr);
    adhoc_set_member(ctx, adhoc_root_module(ctx), "print", &print);
    int rc = adhoc_run_script(ctx, unit);
    fflush(stdout);
    adhoc_destroy(ctx);
    return rc < 0 ? 1 : 0;
}

static int kivo_adhoc_list(const char *path)
{
    AdhocCodeUnit *unit = kivo_adhoc_load(path);
    if (!unit)
        return 1;
    std::string text = adhoc_listing(unit);
    fwrite(text.data(), 1, text.size(), stdout);
    adhoc_free_script(unit);
    return 0;
}

static int kivo_adhoc_assemble(const char *listing_path, const char *out_path)
{
    std::string listing;
    if (!kivo_adhoc_read(listing_path, &listing))
        return 1;
    std::string error;
    std::vector<uint8_t> bytes = fixture_adhoc_assemble(listing, &error);
    if (bytes.empty()) {
        fprintf(stderr, "kivo-adhoc: %s: %s\n", listing_path, error.c_str());
        return 1;
    }
    if (!kivo_adhoc_write(out_path, bytes)) {
        fprintf(stderr, "kivo-adhoc: %s: cannot write: %s\n", out_path, strerror(errno));
        return 1;
    }
    return 0;
}

/* What was printed reached standard output (a full disk or a closed pipe
 * makes the tool fail). */
static int kivo_adhoc_finish(int rc)
{
    if (fflush(stdout) != 0 || ferror(stdout)) {
        fprintf(stderr, "kivo-adhoc: standard output: %s\n", strerror(errno));
        return 1;
    }
    return rc;
}

static int kivo_adhoc_main(int argc, char **argv)
{
    if (argc == 2 && argv[1][0] != '-')
        return kivo_adhoc_finish(kivo_adhoc_run(argv[1]));
    if (argc == 3 && strcmp(argv[1], "--list") == 0)
        return kivo_adhoc_finish(kivo_adhoc_list(argv[2]));
    if (argc == 4 && strcmp(argv[1], "--assemble") == 0)
        return kivo_adhoc_assemble(argv[2], argv[3]);
    fprintf(stderr, "kivo-adhoc: usage: kivo-adhoc FILE.adc | --list FILE.adc | --assemble LISTING OUT.adc\n");
    return 2;
}

int main(int argc, char **argv)
{
    plat_utf8_arguments(&argc, &argv);
    try {
        return kivo_adhoc_main(argc, argv);
    } catch (const std::bad_alloc &) {
        fprintf(stderr, "kivo-adhoc: out of memory\n");
        return 1;
    }
}
