/*
 * kivo_fixture_disc.cpp: `kivo-fixture-disc OUT.iso` writes the engine's
 * test disc. Its root files go into a staging folder, xorriso makes the
 * image of that folder under a temporary name beside OUT, and only a
 * finished image is renamed to OUT: a failed run leaves no partial image
 * under the output name (an image already there stays as it was).
 * xorriso is the host's, run through its shell, also from the Windows
 * build under wine.
 */
#include "platform/host/host.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_guest_race.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <unistd.h>
#endif

#include <filesystem>
#include <random>
#include <string>
#include <vector>

namespace fs = std::filesystem;

static const char kTool[] = "kivo-fixture-disc";

static int fail(const std::string &message)
{
    fprintf(stderr, "%s: %s\n", kTool, message.c_str());
    return 1;
}

static std::string reason(int error)
{
    return strerror(error);
}

static bool write_file(const std::string &path, const std::vector<uint8_t> &bytes)
{
    FILE *f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}

/* A name no one else has: `base` and random letters. */
static std::string unique_name(const std::string &base)
{
    static std::mt19937_64 rng{std::random_device{}()};
    static const char letters[] = "abcdefghijklmnopqrstuvwxyz0123456789";
    std::string name = base;
    for (int i = 0; i < 12; i++)
        name += letters[rng() % (sizeof letters - 1)];
    return name;
}

/* A new file under a fresh name, made only when nothing is there (the
 * mode as an ordinary file's, after the umask); 1, or 0 with errno set. */
static int make_new_file(const std::string &base, std::string &path)
{
    for (int tries = 0; tries < 100; tries++) {
        path = unique_name(base);
        int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0666);
        if (fd >= 0) {
            close(fd);
            return 1;
        }
        if (errno != EEXIST)
            return 0;
    }
    return 0;
}

/* A new folder under a fresh name, for this user only; 1, or 0 with errno set. */
static int make_new_folder(const std::string &base, std::string &path)
{
    for (int tries = 0; tries < 100; tries++) {
        path = unique_name(base);
        std::error_code ec;
        if (fs::create_directory(fs::u8path(path), ec)) {
            fs::permissions(fs::u8path(path), fs::perms::owner_all, ec);
            return 1;
        }
        if (ec) {
            errno = ec.value();
            return 0;
        }
    }
    errno = EEXIST;
    return 0;
}

/* rename() that replaces the file at `to` on both hosts; the reason, as
 * POSIX gives it, when a folder is in the way. */
static int replace_file(const std::string &from, const std::string &to)
{
#ifdef _WIN32
    std::error_code ec;
    if (fs::is_directory(fs::u8path(to), ec)) {
        errno = EISDIR;
        return 0;
    }
    if (MoveFileExW(fs::u8path(from).wstring().c_str(), fs::u8path(to).wstring().c_str(),
                    MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        return 1;
    errno = EACCES;
    return 0;
#else
    return rename(from.c_str(), to.c_str()) == 0;
#endif
}

/* The staging folder with its files and xorriso's log (kept out of the
 * folder, which goes into the image whole), removed however the run
 * ends. */
struct Staging {
    std::string folder;
    std::vector<std::string> files;
    std::string log_path;
    ~Staging()
    {
        std::error_code ec;
        for (const std::string &f : files)
            fs::remove(fs::u8path(f), ec);
        if (!folder.empty())
            fs::remove(fs::u8path(folder), ec);
        if (!log_path.empty())
            fs::remove(fs::u8path(log_path), ec);
    }
};

/* What xorriso said, shown only when it failed: its banner and notes
 * would fill every build's output. */
static void show_log(const std::string &log)
{
    std::vector<uint8_t> bytes = fixture_read_file(log);
    if (!bytes.empty())
        fwrite(bytes.data(), 1, bytes.size(), stderr);
}

/* The folder for staging: TMPDIR on POSIX, the user's temporary folder on
 * Windows. */
static std::string temporary_folder()
{
#ifdef _WIN32
    std::error_code ec;
    fs::path folder = fs::temp_directory_path(ec);
    std::u8string name = folder.generic_u8string();
    return ec ? std::string(".") : std::string(name.begin(), name.end());
#else
    const char *tmp = getenv("TMPDIR");
    return tmp && *tmp ? tmp : "/tmp";
#endif
}

/* Root files into a staging folder, then the image of it; 0 or the
 * failure's exit code. */
static int make_image(const std::string &image)
{
    std::vector<FixtureDiscFile> files;
    std::string error;
    const FixtureDiscRace race = fixture_disc_race();
    if (!fixture_disc_root_files(files, &error, &race))
        return fail(error);
    if (!fixture_have_tool("xorriso"))
        return fail("cannot run xorriso: " + reason(ENOENT));
    Staging staging;
    std::string base = temporary_folder();
    if (base.back() != '/')
        base += '/';
    base += "kivo-fixture-disc-";
    if (!make_new_folder(base, staging.folder))
        return fail("cannot make a staging folder in " + base + ": " + reason(errno));
    if (!make_new_file(base + "log-", staging.log_path))
        return fail("cannot make a log file in " + base + ": " + reason(errno));
    for (const FixtureDiscFile &f : files) {
        std::string path = staging.folder + "/" + f.name;
        staging.files.push_back(path);
        if (!write_file(path, f.data))
            return fail("cannot write " + path + ": " + reason(errno));
    }
    /* the names are the host's and quoted: the output's name is the user's */
    int status = fixture_run("xorriso -as mkisofs -quiet -V KIVO_TEST_DISC -o " +
                             fixture_shell_word(fixture_host_path(image)) + " " +
                             fixture_shell_word(fixture_host_path(staging.folder)) + " >" +
                             fixture_shell_word(fixture_host_path(staging.log_path)) + " 2>&1");
    if (status < 0)
        return fail("cannot run xorriso: the host's shell did not run it");
    if (status != 0) {
        show_log(staging.log_path);
        return fail("xorriso failed with status " + std::to_string(status) + "; no image written");
    }
    return 0;
}

int main(int argc, char **argv)
{
    plat_utf8_arguments(&argc, &argv);
    if (argc != 2 || !argv[1][0]) {
        fprintf(stderr, "usage: %s OUT.iso\n", kTool);
        return 2;
    }
    std::string out = argv[1];
    /* The temporary image comes first: an output folder that cannot be
     * written is refused before anything is made. */
    std::string image;
    if (!make_new_file(out + ".partial-", image))
        return fail("cannot write " + out + ": " + reason(errno));
    int result = make_image(image);
    if (result == 0 && !replace_file(image, out))
        result = fail("cannot write " + out + ": " + reason(errno));
    if (result != 0) {
        std::error_code ec;
        fs::remove(fs::u8path(image), ec);
    }
    return result;
}
