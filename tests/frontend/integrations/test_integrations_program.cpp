/* Chat presence and the self-update through the program "kivo" on the
 * test disc: a copy of the program in a folder of its own finds a newer
 * release at a loopback HTTPS stand-in, stages it, installs it when it is
 * asked to quit and is cleaned up at the next start, while it shows its
 * menus to a stand-in chat client; and an install cut off between its
 * moves still leaves a program that starts and finishes the install. */
#include "tests/frontend/integrations/chat_standin.h"
#include "tests/frontend/integrations/integrations_support.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_https.h"
#include "tools/fixture/fixture_program.h"
#include "tools/fixture/fixture_zip.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace fs = std::filesystem;

namespace {

const char *const program_name = kivo_program_name;
const char *const suffix = kivo_archive_suffix;

const std::string marker = "\nKIVO-RELEASE-0.4.1\n";

bool ends_with(const std::vector<uint8_t> &bytes, const std::string &tail)
{
    return bytes.size() >= tail.size() && std::equal(tail.begin(), tail.end(), bytes.end() - (long)tail.size());
}

class IntegrationsProgram : public ::testing::Test {
  protected:
    FixtureTempDir dir;
    std::string folder, program;
    std::vector<uint8_t> release; /* the program as the release has it */

    void SetUp() override
    {
        folder = dir.file("install/");
        program = folder + program_name;
        std::error_code ec;
#ifndef _WIN32
        /* a second name of the built program, where the file system allows
         * (not on Windows: no name of a file that a running program maps may
         * go, and other tests run the built program meanwhile) */
        fs::create_hard_link(fs::u8path(KIVO_PROGRAM), fs::u8path(program), ec);
        if (ec)
#endif
            fs::copy_file(fs::u8path(KIVO_PROGRAM), fs::u8path(program), fs::copy_options::overwrite_existing, ec);
        ASSERT_FALSE(ec) << ec.message();
        /* trailing bytes change the file but not the program */
        release = fixture_read_file(KIVO_PROGRAM);
        ASSERT_FALSE(release.empty());
        release.insert(release.end(), marker.begin(), marker.end());
    }
    FixtureProgramOptions options(const std::string &name)
    {
        FixtureProgramOptions o;
        o.root = dir.file(name + "/");
        o.timeout_seconds = 240;
        return o;
    }
    static void expect_clean(const FixtureProgramRun &r)
    {
        EXPECT_FALSE(r.timed_out);
        for (const char *bad : {"Sanitizer", "runtime error:"})
            EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    }
};

} // namespace

TEST_F(IntegrationsProgram, UpdateInstallsAtQuitWhilePresenceShowsTheMenus)
{
    FixtureHttps https;
    if (!https.reason().empty())
        GTEST_SKIP() << https.reason();
    FixtureZipEntry exe = {"KivoEngine-0.4.1/" + std::string(program_name), release};
    exe.unix_mode = 0100755;
    std::vector<uint8_t> archive =
        fixture_zip({exe, {"KivoEngine-0.4.1/data/readme.txt", {'0', '.', '4', '.', '1'}, true}});
    std::string digest = fixture_sha256sum(dir.write("archive.zip", archive));
    ASSERT_EQ(digest.size(), 64u);
    std::string archive_path = "/KivoEngine/KivoEngine/releases/download/v0.4.1/KivoEngine-0.4.1" + std::string(suffix);
    https.serve(archive_path, archive);
    https.serve("/repos/KivoEngine/KivoEngine/releases/latest",
                "{\"tag_name\":\"v0.4.1\",\"draft\":false,\"prerelease\":false,\"assets\":[{\"name\":\"KivoEngine-0.4.1" +
                    std::string(suffix) + "\",\"browser_download_url\":\"https://" + https.host() + archive_path +
                    "\",\"size\":" + std::to_string(archive.size()) + ",\"digest\":\"sha256:" + digest + "\"}]}");

    /* presence on, with a stand-in client */
    FixtureProgramOptions o = options("first");
    dir.write("first/data/KivoEngine/KivoEngine/options.ini",
              std::string("integrations.discord_presence=1\nintegrations.discord_app_id=424242\n"));
    std::string runtime = dir.file("runtime/");
    ChatStandIn client(runtime, "discord-ipc-");
    ASSERT_TRUE(client.listening());
    o.env = {{"KIVO_UPDATE_HOST", https.host()}, {"KIVO_UPDATE_CA", https.ca_path()}, {"XDG_RUNTIME_DIR", runtime}};

    std::vector<ChatFrame> frames;
    bool readied = false, asked = false;
    int after_staging = 0;
    o.while_running = [&](FixtureRunning *running, const std::string &, const std::string &) {
        if (client.connected())
            for (const ChatFrame &f : client.frames()) {
                frames.push_back(f);
                if (f.opcode == 0 && !readied) {
                    client.send(1, "{\"cmd\":\"DISPATCH\",\"evt\":\"READY\"}");
                    readied = true;
                }
            }
        bool shown = false;
        for (const ChatFrame &f : frames)
            shown = shown || f.payload.find("\"SET_ACTIVITY\"") != std::string::npos;
        /* the last file staged, and a moment for the state to follow */
        if (text_of(folder + "data/readme.txt.kivo-new") == "0.4.1")
            after_staging++;
        if (!asked && shown && after_staging > 10)
            asked = fixture_stop_program(running);
    };
    FixtureProgramRun r = fixture_run_program(program, {KIVO_FIXTURE_DISC_IMAGE}, o);
    expect_clean(r);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(asked);
    for (const ChatFrame &f : client.frames())
        frames.push_back(f);

    /* installed at the normal exit, the old copy kept until the next start */
    std::vector<uint8_t> installed = fixture_read_file(program);
    EXPECT_EQ(installed.size(), release.size());
    EXPECT_TRUE(ends_with(installed, marker));
    EXPECT_EQ(text_of(folder + "data/readme.txt"), "0.4.1");
    EXPECT_TRUE(exists(folder + std::string(program_name) + ".kivo-old"));
    EXPECT_TRUE(exists(folder + "kivo-update.list"));
#ifndef _WIN32
    struct stat st;
    ASSERT_EQ(stat(program.c_str(), &st), 0);
    EXPECT_TRUE(st.st_mode & S_IXUSR);
#endif
    EXPECT_EQ(https.requests(), (std::vector<std::string>{"/repos/KivoEngine/KivoEngine/releases/latest", archive_path}));

    /* presence: the handshake, the menu's activity after READY, and the
     * activity cleared on the way out */
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[0].opcode, 0u);
    EXPECT_EQ(frames[0].payload, "{\"v\":1,\"client_id\":\"424242\"}");
    EXPECT_EQ(frames[1].opcode, 1u);
    std::string log = text_of(fixture_program_user_root(o.root) + "presence.log");
    size_t mode_at = log.find("mode=");
    ASSERT_NE(mode_at, std::string::npos) << log;
    std::string mode = log.substr(mode_at + 5, log.find(' ', mode_at) - mode_at - 5);
    EXPECT_NE(frames[1].payload.find("\"activity\":{\"details\":\"" + mode + "\","), std::string::npos)
        << frames[1].payload;
    EXPECT_NE(frames.back().payload.find("\"activity\":null}}"), std::string::npos) << frames.back().payload;
    for (const char *line : {"discord presence: Discord READY", "discord presence: SET_ACTIVITY sent: ",
                             "discord presence: link ready"})
        EXPECT_NE(log.find(line), std::string::npos) << line << "\n" << log;

    /* the next start removes the kept copies and the list */
    FixtureProgramRun next =
        fixture_run_program(program, {KIVO_FIXTURE_DISC_IMAGE, "--shot", dir.file("shot.png"), "--shot-delay", "0.2"},
                            options("second"));
    expect_clean(next);
    EXPECT_EQ(next.exit_code, 0) << next.err;
    EXPECT_FALSE(exists(folder + std::string(program_name) + ".kivo-old"));
    EXPECT_FALSE(exists(folder + "kivo-update.list"));
    EXPECT_TRUE(ends_with(fixture_read_file(program), marker));
}

TEST_F(IntegrationsProgram, AnInstallCutOffBetweenMovesLeavesAProgramThatStarts)
{
    /* killed after the program file moved in and before the data file
     * did: the old copies kept, the data file missing, its new one staged */
    std::error_code ec;
    fs::rename(fs::u8path(program), fs::u8path(program + ".kivo-old"), ec);
    ASSERT_FALSE(ec);
    dir.write("install/" + std::string(program_name), release);
#ifndef _WIN32
    chmod(program.c_str(), 0755);
#endif
    dir.write("install/data/readme.txt.kivo-old", std::string("0.4.0"));
    dir.write("install/data/readme.txt.kivo-new", std::string("0.4.1"));
    dir.write("install/kivo-update.list", std::string(program_name) + "\ndata/readme.txt\n");

    FixtureProgramRun r =
        fixture_run_program(program, {KIVO_FIXTURE_DISC_IMAGE, "--shot", dir.file("shot.png"), "--shot-delay", "0.2"},
                            options("run"));
    expect_clean(r);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(exists(dir.file("shot.png")));
    EXPECT_TRUE(ends_with(fixture_read_file(program), marker));
    EXPECT_EQ(text_of(folder + "data/readme.txt"), "0.4.1") << "the install is finished";
    for (const std::string &left : {std::string(program_name) + ".kivo-old", std::string("data/readme.txt.kivo-old"),
                                    std::string("data/readme.txt.kivo-new"), std::string("kivo-update.list")})
        EXPECT_FALSE(exists(folder + left)) << left;
}
