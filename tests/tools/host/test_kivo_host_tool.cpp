/*
 * kivo-host as a modder runs it: a folder listed, a PNG's size, and what
 * it says of a path that is not there or is not what was asked for; the
 * paths may be any UTF-8, also on Windows.
 */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_png.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Case {
    std::vector<std::string> args;
    int exit_code;
    std::string out, err; /* whole texts */
};

} // namespace

TEST(KivoHostTool, ListsFoldersReadsPngsAndSaysWhyNot)
{
    FixtureTempDir dir;
    /* a folder and a file whose names are not ASCII */
    std::string folder = dir.file("d\xc3\xadsc \xc3\xbc/");
    uint8_t pixels[2 * 3 * 4] = {};
    std::string png = dir.write("d\xc3\xadsc \xc3\xbc/two.png", fixture_png_file(fixture_png_chunks(pixels, 2, 3, 6, {0})));
    std::string text = dir.write("d\xc3\xadsc \xc3\xbc/notes.txt", std::string("not a picture"));
    std::string missing = dir.file("missing");
    folder.pop_back();
    const Case cases[] = {
        {{"list", folder, ".png"}, 0, "", ""},
        {{"list", missing}, 1, "", "kivo-host: " + missing + ": No such file or directory\n"},
        {{"list", text}, 1, "", "kivo-host: " + text + ": not a folder\n"},
        {{"png", png}, 0, "2 x 3 RGBA\n", ""},
        {{"png", missing + ".png"}, 1, "", "kivo-host: " + missing + ".png: No such file or directory\n"},
        {{"png", text}, 1, "", "kivo-host: " + text + ": not a PNG this reader takes\n"},
        {{"frob"}, 2, "", "usage: kivo-host [list FOLDER [SUFFIX] | png FILE]\n"},
    };
    for (const Case &c : cases) {
        FixtureProgramOptions options;
        options.timeout_seconds = 60;
        FixtureProgramRun r = fixture_run_program(KIVO_HOST_TOOL, c.args, options);
        std::string shown = c.args[0] + " " + (c.args.size() > 1 ? c.args[1] : "");
        EXPECT_EQ(r.exit_code, c.exit_code) << shown << "\n" << r.err;
        EXPECT_EQ(r.err, c.err) << shown;
        if (c.args[0] == "list" && c.exit_code == 0) {
            std::vector<std::string> lines = fixture_text_lines(r.out);
            ASSERT_EQ(lines.size(), 2u) << r.out;
            EXPECT_NE(lines[0].find("  two.png"), std::string::npos) << lines[0];
            EXPECT_EQ(lines[1], "1 file");
        } else {
            EXPECT_EQ(r.out, c.out) << shown;
        }
    }
}
