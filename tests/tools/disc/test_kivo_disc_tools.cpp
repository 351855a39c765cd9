/*
 * kivo-disc and kivo-db on a volume inside an xorriso image and bare, and
 * their failures: unreadable files, cut tables, output that cannot be
 * written.
 */
#include "disc/fs/disc_fs.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

/* What the tools print as text: their output streams are in text mode, so
 * lines end as the host's text files do. */
static std::string text(const std::string &lines)
{
#ifdef _WIN32
    std::string crlf;
    for (char c : lines)
        crlf += c == '\n' ? std::string("\r\n") : std::string(1, c);
    return crlf;
#else
    return lines;
#endif
}

class DiscTools : public ::testing::Test {
  protected:
    void SetUp() override
    {
        FixtureVolume fv;
        fv.add_path("/specdb/R/GENERIC_CAR.dbt",
                    fixture_vxdb_packed(2, {{0xAB, 0xCD}}, {{5, {0xAB, 0xCD}}, {6, {1, 2}}}), true);
        fv.add_path("/specdb/R/GENERIC_CAR.idi", fixture_vxid({{"car_a", 5}, {"car_b", 6}}), false);
        fv.add_path("/specdb/R/UnistrDB.sdb", fixture_vxst({"Hello", "World"}), true);
        /* a line end in the bytes: extracted files are copied exactly */
        fv.add_path("/top.bin", {'t', 'o', 'p', '\n'}, false);
        volume = dir.write("src/VX8.VOL", fv.build());
        dir.write("src/SYSTEM.KZB", std::string("kzb bytes"));
        image = dir.file("disc.iso");
        have_iso = fixture_have_tool("xorriso") &&
                   fixture_run("xorriso -as mkisofs -quiet -o '" + image + "' '" + dir.file("src") + "' >/dev/null 2>&1") == 0;
    }
    /* runs a tool; its standard output comes back in out, both streams
     * as it wrote them */
    int run(const std::string &tool, const std::vector<std::string> &args, std::string &out,
            FixtureProgramOptions options = {})
    {
        options.keep_line_ends = true;
        options.timeout_seconds = 60;
        FixtureProgramRun r = fixture_run_program(tool, args, options);
        EXPECT_FALSE(r.timed_out) << tool;
        out = r.out;
        err = r.err;
        return r.exit_code;
    }
    FixtureTempDir dir;
    std::string volume, image, err;
    bool have_iso = false;
};

TEST_F(DiscTools, DiscListsCatsAndRootFiles)
{
    std::string out;
    for (const std::string &source : {volume, image}) {
        if (source == image && !have_iso)
            continue;
        ASSERT_EQ(run(KIVO_DISC_TOOL, {"ls", source}, out), 0) << err;
        EXPECT_EQ(out, text("dir             0 specdb\nfile            4 top.bin\n"));
        ASSERT_EQ(run(KIVO_DISC_TOOL, {"ls", source, "/specdb/R"}, out), 0);
        EXPECT_EQ(out, text("packed       2104 GENERIC_CAR.dbt\nfile           48 GENERIC_CAR.idi\n"
                            "packed         40 UnistrDB.sdb\n"));
        ASSERT_EQ(run(KIVO_DISC_TOOL, {"cat", source, "/top.bin"}, out), 0);
        EXPECT_EQ(out, "top\n");
        EXPECT_EQ(run(KIVO_DISC_TOOL, {"cat", source, "/missing"}, out), 1);
        EXPECT_EQ(run(KIVO_DISC_TOOL, {"ls", source, "/top.bin"}, out), 1);
    }
    if (have_iso) {
        ASSERT_EQ(run(KIVO_DISC_TOOL, {"root", image, "SYSTEM.KZB"}, out), 0);
        EXPECT_EQ(out, "kzb bytes");
    }
    std::string junk = dir.write("junk.bin", std::vector<uint8_t>(4096, 1));
    EXPECT_EQ(run(KIVO_DISC_TOOL, {"ls", junk}, out), 1);
    EXPECT_EQ(err, text("kivo-disc: " + junk + ": not a disc image of this game\n"));
    EXPECT_EQ(run(KIVO_DISC_TOOL, {"frob", "x"}, out), 2);
    EXPECT_EQ(run(KIVO_DISC_TOOL, {}, out), 2);
}

/* Paths in any language reach the tools whole, also on Windows. */
TEST_F(DiscTools, NonAsciiPaths)
{
    std::string folder = "d\xc3\xadsc \xc3\xbc/";
    std::vector<uint8_t> bytes = fixture_read_file(volume);
    std::string copy = dir.write(folder + "VX8.VOL", bytes);
    std::string out;
    ASSERT_EQ(run(KIVO_DISC_TOOL, {"ls", copy, "/specdb/R"}, out), 0) << err;
    EXPECT_EQ(out, text("packed       2104 GENERIC_CAR.dbt\nfile           48 GENERIC_CAR.idi\n"
                        "packed         40 UnistrDB.sdb\n"));
    ASSERT_EQ(run(KIVO_DB_TOOL, {copy + ":/specdb/R/GENERIC_CAR.idi"}, out), 0) << err;
    EXPECT_EQ(out, text("5 car_a\n6 car_b\n"));
}

TEST_F(DiscTools, DbPrintsTheThreeFormats)
{
    std::string source = have_iso ? image : volume;
    std::string out;
    ASSERT_EQ(run(KIVO_DB_TOOL, {source + ":/specdb/R/GENERIC_CAR.dbt"}, out), 0) << err;
    EXPECT_EQ(out, text("5 abcd\n6 0102\n"));
    ASSERT_EQ(run(KIVO_DB_TOOL, {source + ":/specdb/R/GENERIC_CAR.idi"}, out), 0);
    EXPECT_EQ(out, text("5 car_a\n6 car_b\n"));
    ASSERT_EQ(run(KIVO_DB_TOOL, {source + ":/specdb/R/UnistrDB.sdb"}, out), 0);
    EXPECT_EQ(out, text("0 Hello\n1 World\n"));
    std::string file = dir.write("t.sdb", fixture_vxst({"x"}));
    ASSERT_EQ(run(KIVO_DB_TOOL, {file}, out), 0);
    EXPECT_EQ(out, text("0 x\n"));
    EXPECT_EQ(run(KIVO_DB_TOOL, {source + ":/top.bin"}, out), 1);
    EXPECT_EQ(run(KIVO_DB_TOOL, {}, out), 2);
}

/* Failures a modder meets: files that cannot be opened give the system's
 * reason, every message names the tool, and usage goes to standard error. */
TEST_F(DiscTools, OpenFailuresGiveTheReason)
{
    std::string out;
    std::string missing = dir.file("missing.iso");
    struct Case {
        std::string tool;
        std::vector<std::string> args;
        std::string err;
    } cases[] = {
        {KIVO_DISC_TOOL, {"root", missing, "SYSTEM.KZB"},
         "kivo-disc: " + missing + ": cannot open file: No such file or directory\n"},
        {KIVO_DISC_TOOL, {"ls", missing}, "kivo-disc: " + missing + ": cannot open file: No such file or directory\n"},
        {KIVO_DISC_TOOL, {"ls", dir.path()}, "kivo-disc: " + dir.path() + ": cannot open file: Is a directory\n"},
        {KIVO_DB_TOOL, {missing}, "kivo-db: " + missing + ": cannot open file: No such file or directory\n"},
        {KIVO_DB_TOOL, {missing + ":/specdb/R/GENERIC_CAR.dbt"},
         "kivo-db: " + missing + ": cannot open file: No such file or directory\n"},
        {KIVO_DB_TOOL, {volume + ":/specdb/R/NONE.dbt"},
         "kivo-db: " + volume + ":/specdb/R/NONE.dbt: cannot read: no such file in the volume, or its data is damaged\n"},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(run(c.tool, c.args, out), 1) << c.args.back();
        EXPECT_EQ(err, text(c.err));
        EXPECT_EQ(out, "");
    }
    EXPECT_EQ(run(KIVO_DISC_TOOL, {}, out), 2);
    EXPECT_EQ(err.rfind("kivo-disc: usage: ", 0), 0u) << err;
    EXPECT_EQ(run(KIVO_DB_TOOL, {}, out), 2);
    EXPECT_EQ(err.rfind("kivo-db: usage: ", 0), 0u) << err;
}

/* A table cut short is an error on standard error, not lines of output. */
TEST_F(DiscTools, CutTablesFail)
{
    std::vector<uint8_t> rows = fixture_vxdb(2, {{5, {0xAB, 0xCD}}, {6, {1, 2}}});
    std::vector<uint8_t> labels = fixture_vxid({{"car_a", 5}, {"car_b", 6}});
    std::vector<uint8_t> strings = fixture_vxst({"Hello", "World"});
    struct Case {
        const std::vector<uint8_t> *table;
        size_t keep;
        const char *err;
    } cases[] = {
        {&rows, 16, "the table lists 2 entries but ends after 16 bytes"},
        {&rows, 24, "the table lists 2 entries but ends after 24 bytes"},
        {&rows, 33, "row 0 (id 5) cannot be read"},
        {&labels, 20, "the table lists 2 entries but ends after 20 bytes"},
        {&labels, 33, "label 0 (id 5) cannot be read"},
        {&strings, 16, "the table lists 2 entries but ends after 16 bytes"},
        {&strings, 25, "string 0 cannot be read"},
    };
    std::string out;
    for (const Case &c : cases) {
        std::string file = dir.write("cut.bin", std::vector<uint8_t>(c.table->begin(), c.table->begin() + c.keep));
        EXPECT_EQ(run(KIVO_DB_TOOL, {file}, out), 1) << c.err;
        EXPECT_EQ(err.find(text("kivo-db: " + file + ": " + c.err + "\n")), 0u) << err;
        EXPECT_EQ(out.find("unavailable"), std::string::npos) << out;
    }
    /* a huge file that is no table is refused by its magic, without reading it */
    std::string huge = dir.write("huge.bin", std::string("not a table at all"));
    ASSERT_TRUE(fixture_grow_sparse(huge, uint64_t(1) << 40));
    EXPECT_EQ(run(KIVO_DB_TOOL, {huge}, out), 1);
    EXPECT_EQ(err, text("kivo-db: " + huge + ": not a database table\n"));
}

/* Output that cannot be written makes the tool fail: a full disk, and a
 * pipe whose reader has gone (with SIGPIPE ignored, as some callers do). */
TEST_F(DiscTools, FailedOutputFails)
{
    struct Case {
        std::string tool;
        std::vector<std::string> args;
        std::string prefix;
    } cases[] = {
        {KIVO_DISC_TOOL, {"cat", volume, "/top.bin"}, "kivo-disc: standard output: "},
        {KIVO_DISC_TOOL, {"ls", volume}, "kivo-disc: standard output: "},
        {KIVO_DB_TOOL, {volume + ":/specdb/R/GENERIC_CAR.idi"}, "kivo-db: standard output: "},
    };
    for (const Case &c : cases) {
        std::string out;
        FixtureProgramOptions full;
        full.out_file = "/dev/full"; /* under wine on the drive that maps the host's root */
        EXPECT_EQ(run(c.tool, c.args, out, full), 1) << c.args[0];
        EXPECT_EQ(err.rfind(c.prefix, 0), 0u) << c.args[0];

        FixtureProgramOptions gone;
        gone.out_closed_pipe = true;
        EXPECT_EQ(run(c.tool, c.args, out, gone), 1) << c.args[0];
    }
}
