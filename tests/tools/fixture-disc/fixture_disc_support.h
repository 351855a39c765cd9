/*
 * fixture_disc_support.h: what the test disc's tests share: the image the
 * build made, an outside tool's standard output, and this process's
 * standard error while a reader runs.
 */
#ifndef KIVO_TESTS_TOOLS_FIXTURE_DISC_SUPPORT_H
#define KIVO_TESTS_TOOLS_FIXTURE_DISC_SUPPORT_H

#include "tools/fixture/fixture.h"

#include <stdio.h>
#include <unistd.h>

#include <string>
#include <vector>

inline const std::string &fixture_disc_image()
{
    static const std::string image = KIVO_FIXTURE_DISC_IMAGE;
    return image;
}

/* A shell command's exit status, its standard output in `out`. */
inline int fixture_disc_command(const FixtureTempDir &dir, const std::string &command, std::string &out)
{
    std::string file = dir.file("command.out");
    int rc = fixture_run(command + " >'" + file + "' 2>/dev/null");
    std::vector<uint8_t> bytes = fixture_read_file(file);
    out.assign(bytes.begin(), bytes.end());
    return rc;
}

/* Everything written to standard error between its making and text(). */
class StderrCapture {
  public:
    explicit StderrCapture(const FixtureTempDir &dir) : path(dir.file("stderr.txt"))
    {
        fflush(stderr);
        saved = dup(2);
        FILE *f = fopen(path.c_str(), "wb");
        if (f) {
            dup2(fileno(f), 2);
            fclose(f);
        }
    }
    ~StderrCapture() { restore(); }
    std::string text()
    {
        restore();
        std::vector<uint8_t> bytes = fixture_read_file(path);
        return std::string(bytes.begin(), bytes.end());
    }

  private:
    void restore()
    {
        if (saved < 0)
            return;
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        saved = -1;
    }
    std::string path;
    int saved = -1;
};

#endif
