/* The disc check on disc images made by xorriso from the fixture writers
 * (the in-tree ISO writer where xorriso cannot run, as under wine). */
#include "platform/app/config/app_config.h"

#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_core.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace {

// The root directory's files by name. The order matters, because tests reach SYSTEM.KZB through
// index 0.
typedef std::vector<std::pair<std::string, std::vector<uint8_t>>> DiscFiles;

std::vector<uint8_t> bytes_of(const std::string &text) { return std::vector<uint8_t>(text.begin(), text.end()); }

// The checks below depend on two parts: the boot file's name, which identifies the disc, and the
// VER line, which gives the version shown.
const char *const boot_text = "BOOT2 = cdrom0:\\TVKU_481.06;1\nVER = 1.00\nVMODE = NTSC\n";

// The tests compare these four texts in full, so a changed wording in the check has to be changed
// here too.
const char *const msg_missing = "The disc image could not be found. Please locate it again.";
const char *const msg_not_kz7 = "This file is not a KZ7 disc image, or it could not be read.";
const char *const msg_other = "This is not the NTSC-U Velar Xenith 8 disc (TVKU-48106).";
const char *const msg_damaged = "TVKU-48106, but the game's files could not be read: the image looks damaged.";

/* The supported disc's root files, with SYSTEM.KZB holding `boot`. */
DiscFiles full_disc(const std::string &boot)
{
    FixtureCore core;
    fixture_core_supported(core);
    FixtureVolume volume;
    volume.add_path("/projects/arcade/arcade.mproject", bytes_of("Project {}\n"), true);
    // SYSTEM.KZB has to stay first: the boot text test overwrites element 0.
    return {{"SYSTEM.KZB", bytes_of(boot)},
            {"TVKU_481.06", std::vector<uint8_t>(4096, 0x7F)},
            {"CORE.VX8", core.file()},
            {"VX8.VOL", volume.build()}};
}

// Works on its own copy. A name that is not in the list returns all files, so a misspelt one would
// test a complete disc.
DiscFiles without(DiscFiles files, const std::string &name)
{
    for (auto it = files.begin(); it != files.end(); ++it)
        if (it->first == name) {
            // Erasing makes the iterator invalid, so the loop has to end here.
            files.erase(it);
            break;
        }
    return files;
}

// Every test gets a temporary folder of its own: image() writes a disc into it, and check() runs
// the disc check on a path and hands back the message.
class DiscCheck : public ::testing::Test {
  protected:
    /* An ISO image of `files` at dir/<name>; xorriso when it is there. */
    std::string image(const std::string &name, const DiscFiles &files, bool need_xorriso = false)
    {
        std::string path = dir.file(name);
        if (fixture_have_tool("xorriso")) {
            // The folder is named after the image, so the files of "full.iso" and "novol.iso" do
            // not mix.
            std::string src = dir.file(name + ".src/");
            for (const auto &f : files)
                dir.write(name + ".src/" + f.first, f.second);
            // EXPECT rather than ASSERT, because ASSERT returns without a value and cannot be used
            // in a function that returns a string.
            EXPECT_EQ(fixture_run("xorriso -as mkisofs -quiet -o '" + path + "' '" + src + "' >/dev/null 2>&1"), 0);
            return path;
        }
        // Records a failure for an image that must come from xorriso, and then still builds one
        // with the in-tree writer.
        EXPECT_FALSE(need_xorriso) << "xorriso is needed for this image";
        std::vector<FixtureIsoFile> root;
        // The in-tree writer is given the names with their ";1" version; xorriso gets plain files.
        for (const auto &f : files)
            root.push_back({f.first + ";1", f.second});
        return dir.write(name, fixture_iso_layer(root));
    }
    // Compares the result, 1 for the supported disc and 0 for a refusal, and leaves the message to
    // the caller.
    std::string check(const std::string &path, int expected)
    {
        char message[256];
        EXPECT_EQ(app_check_disc(path.c_str(), message, sizeof message), expected) << path;
        return message;
    }
    FixtureTempDir dir;
};

} // namespace

TEST_F(DiscCheck, FourOutcomesAndTheirMessages)
{
    EXPECT_EQ(check(image("full.iso", full_disc(boot_text)), 1), "Velar Xenith 8 - NTSC-U / TVKU-48106 / v1.00");
    EXPECT_EQ(check(image("nover.iso", full_disc("BOOT2 = cdrom0:\\TVKU_481.06;1\nVMODE = NTSC\n")), 1),
              "Velar Xenith 8 - NTSC-U / TVKU-48106 / v?");
    // All game files are present and only the boot name differs, so the disc counts as another one
    // and not as damaged.
    EXPECT_EQ(check(image("other.iso", full_disc("BOOT2 = cdrom0:\\SLUS_123.45;1\nVER = 1.00\n")), 0), msg_other);
    EXPECT_EQ(check(image("novol.iso", without(full_disc(boot_text), "VX8.VOL")), 0), msg_damaged);
    EXPECT_EQ(check(image("nocore.iso", without(full_disc(boot_text), "CORE.VX8")), 0), msg_damaged);
    EXPECT_EQ(check(image("noboot.iso", without(full_disc(boot_text), "TVKU_481.06")), 0), msg_damaged);
    EXPECT_EQ(check(dir.write("x.iso", std::string("just some text\nin a file\n")), 0), msg_not_kz7);
    // A path that leads to no file is "missing", while the text file above exists and is therefore
    // "not a KZ7 disc image".
    EXPECT_EQ(check("", 0), msg_missing);
    EXPECT_EQ(check(dir.file("absent.iso"), 0), msg_missing);
    EXPECT_EQ(check(dir.path() + "bad\xff.iso", 0), msg_missing);
}

TEST_F(DiscCheck, BootTextThatIsNoBootText)
{
    DiscFiles no_line_end = full_disc("");
    no_line_end[0].second = bytes_of("BOOT2 = cdrom0:\\TVKU_481.06;1 VER = 1.00");
    // The padding follows the text directly, so the boot name and VER are both there, but on a
    // line that never ends.
    no_line_end[0].second.resize(3 * 1024 * 1024, 'A'); /* megabytes without a line end */
    EXPECT_EQ(check(image("noeol.iso", no_line_end), 0), msg_not_kz7);

    DiscFiles zero = full_disc("");
    zero[0].second = bytes_of(boot_text);
    // Byte 5 is the space after "BOOT2", so the zero stands before the boot file's name.
    zero[0].second[5] = 0;
    EXPECT_EQ(check(image("zero.iso", zero), 0), msg_not_kz7);

    EXPECT_EQ(check(image("noboot.iso", without(full_disc(boot_text), "SYSTEM.KZB")), 0), msg_not_kz7);
    // The image with an empty SYSTEM.KZB is tried only where xorriso can make it.
    if (fixture_have_tool("xorriso")) {
        EXPECT_EQ(check(image("empty.iso", full_disc(""), true), 0), msg_not_kz7);
    }
}

TEST_F(DiscCheck, VersionText)
{
    // The first "VER" anywhere in the text counts, even inside "VERSION", which gives "SION".
    // Blanks, tabs and equals signs after it are skipped; the version then runs to a space or line
    // end, or to 15 characters, and a tab inside it is kept. With nothing there it is "?".
    struct Case {
        const char *boot;
        const char *version;
    } cases[] = {
        {"TVKU_481.06\nVER=1.01\r\n", "1.01"},
        {"TVKU_481.06\nVER \t = \t1.00 extra\n", "1.00"},
        {"TVKU_481.06\nVER = 1.00\tNTSC\n", "1.00\tNTSC"},
        {"TVKU_481.06\nVER = 0123456789abcdefgh\n", "0123456789abcde"},
        {"TVKU_481.06\nVER = \n", "?"},
        {"TVKU_481.06\nVERSION = 2\n", "SION"},
        {"VER = 3.0\nBOOT2 = cdrom0:\\TVKU_481.06;1\nVER = 1.00\n", "3.0"},
        {"TVKU_481.06\nVER = 9", "9"},
    };
    for (const Case &c : cases) {
        std::vector<FixtureIsoFile> root;
        for (const auto &f : full_disc(c.boot))
            root.push_back({f.first + ";1", f.second});
        // All rows share one path, so each image must be checked before the next replaces it.
        std::string path = dir.write("version.iso", fixture_iso_layer(root));
        EXPECT_EQ(check(path, 1), std::string("Velar Xenith 8 - NTSC-U / TVKU-48106 / v") + c.version) << c.boot;
    }
}

TEST_F(DiscCheck, MessageCutToTheBufferAndTruncatedImages)
{
    std::string full = image("full.iso", full_disc(boot_text));
    // The nine letters are there to be overwritten: ten bytes hold "Velar Xen" and the terminating
    // zero.
    char small[10] = "xxxxxxxxx";
    EXPECT_EQ(app_check_disc(full.c_str(), small, sizeof small), 1);
    EXPECT_STREQ(small, "Velar Xen");
    // The result does not depend on the message, so a caller may pass no buffer at all.
    EXPECT_EQ(app_check_disc(full.c_str(), nullptr, 0), 1);
    // One byte has room for the terminating zero only, so the refusal's text becomes empty.
    EXPECT_EQ(app_check_disc("", small, 1), 0);
    EXPECT_STREQ(small, "");

    /* a cut image reads as far as it goes: a refusal with its message,
     * or (a cut in the padding) the disc */
    std::vector<uint8_t> bytes = fixture_read_file(full);
    // The first volume descriptor of an ISO image is in sector 16, at byte 32768. A cut at 100
    // ends before it, and one at 17 x 2048 = 34816 just after it.
    for (size_t cut : {size_t(100), size_t(17 * 2048), size_t(40 * 1024), bytes.size() / 2, bytes.size() - 1}) {
        // The image must be at least as long as the cut, here 40960 bytes or more, or the iterator
        // would run past its end.
        std::vector<uint8_t> part(bytes.begin(), bytes.begin() + (long)cut);
        std::string path = dir.write("cut.iso", part);
        char message[256];
        int result = app_check_disc(path.c_str(), message, sizeof message);
        std::string text = message;
        // Either result is allowed, because what a cut removes depends on how the image was laid
        // out.
        if (result) {
            // Searching backwards from position 0 can match only there, so this tests how the text
            // begins.
            EXPECT_EQ(text.rfind("Velar Xenith 8 - NTSC-U", 0), 0u) << cut;
        } else {
            EXPECT_TRUE(text == msg_not_kz7 || text == msg_damaged) << cut << ": " << text;
        }
        if (cut == 100) {
            EXPECT_EQ(text, msg_not_kz7);
        }
    }
}
