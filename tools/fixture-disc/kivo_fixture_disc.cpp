/*
 * kivo_fixture_disc.cpp: `kivo-fixture-disc OUT.iso` writes the engine's
 * test disc. Its root files go into a staging folder, xorriso makes the
 * image of that folder under a temporary name beside OUT, and only a
 * finished image is renamed to OUT: a failed run leaves no partial image
 * under the output name (an image already there stays as it was).
 */
#include "tools/fixture/fixture_disc.h"

#include <errno.h>
#include <spawn.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <string>
#include <vector>

extern char **environ;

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

/* The staging folder with its files and xorriso's log (kept out of the
 * folder, which goes into the image whole), removed however the run
 * ends. */
struct Staging {
    std::string folder;
    std::vector<std::string> files;
    std::string log_path;
    int log = -1;
    ~Staging()
    {
        for (const std::string &f : files)
            unlink(f.c_str());
        if (!folder.empty())
            rmdir(folder.c_str());
        if (log >= 0) {
            close(log);
            unlink(log_path.c_str());
        }
    }
};

/* What xorriso said, shown only when it failed: its banner and notes
 * would fill every build's output. */
static void show_log(int log)
{
    char buffer[4096];
    ssize_t n;
    lseek(log, 0, SEEK_SET);
    while ((n = read(log, buffer, sizeof buffer)) > 0)
        fwrite(buffer, 1, size_t(n), stderr);
}

/* xorriso by argument vector, found on PATH, its output going to `log`;
 * its exit status, or -1 with errno set when it could not start, or
 * 128 + n when signal n ended it. */
static int run_xorriso(const std::string &image, const std::string &folder, int log)
{
    std::vector<std::string> args = {"xorriso", "-as", "mkisofs", "-quiet", "-V", "KIVO_TEST_DISC",
                                     "-o",      image, folder};
    std::vector<char *> argv;
    for (std::string &a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, log, 1);
    posix_spawn_file_actions_adddup2(&actions, log, 2);
    pid_t pid;
    int rc = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    if (rc != 0) {
        errno = rc;
        return -1;
    }
    int status = 0;
    while (waitpid(pid, &status, 0) < 0)
        if (errno != EINTR)
            return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

/* Root files into a staging folder, then the image of it; 0 or the
 * failure's exit code. */
static int make_image(const std::string &image)
{
    std::vector<FixtureDiscFile> files;
    std::string error;
    if (!fixture_disc_root_files(files, &error))
        return fail(error);
    Staging staging;
    const char *tmp = getenv("TMPDIR");
    std::string base = std::string(tmp && *tmp ? tmp : "/tmp") + "/kivo-fixture-disc-";
    std::string folder = base + "XXXXXX";
    if (!mkdtemp(folder.data()))
        return fail("cannot make a staging folder " + folder + ": " + reason(errno));
    staging.folder = folder;
    staging.log_path = base + "log-XXXXXX";
    staging.log = mkstemp(staging.log_path.data());
    if (staging.log < 0)
        return fail("cannot make a log file " + staging.log_path + ": " + reason(errno));
    for (const FixtureDiscFile &f : files) {
        std::string path = folder + "/" + f.name;
        staging.files.push_back(path);
        if (!write_file(path, f.data))
            return fail("cannot write " + path + ": " + reason(errno));
    }
    int status = run_xorriso(image, folder, staging.log);
    if (status < 0)
        return fail("cannot run xorriso: " + reason(errno));
    if (status != 0) {
        show_log(staging.log);
        return fail("xorriso failed with status " + std::to_string(status) + "; no image written");
    }
    return 0;
}

int main(int argc, char **argv)
{
    if (argc != 2 || !argv[1][0]) {
        fprintf(stderr, "usage: %s OUT.iso\n", kTool);
        return 2;
    }
    std::string out = argv[1];
    /* The temporary image comes first: an output folder that cannot be
     * written is refused before anything is made. */
    std::string image = out + ".partial-XXXXXX";
    int fd = mkstemp(image.data());
    if (fd < 0)
        return fail("cannot write " + out + ": " + reason(errno));
    /* an ordinary file once renamed, not mkstemp's private one */
    mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
    close(fd);
    int result = make_image(image);
    if (result == 0 && rename(image.c_str(), out.c_str()) != 0)
        result = fail("cannot write " + out + ": " + reason(errno));
    if (result != 0)
        unlink(image.c_str());
    return result;
}
