/* The self-update over the network, against a loopback HTTPS stand-in
 * started by the test (its certificate signed by a CA of the test's own):
 * the download's checks of scheme, redirects, certificate, host name and
 * limit, and whole checks from the feed to the staged files. Nothing
 * leaves the machine. */
#include "frontend/integrations/integrations_testing.h"
#include "tests/frontend/integrations/integrations_support.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_https.h"
#include "tools/fixture/fixture_zip.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Runs the update's network code against a local HTTPS server: one test calls update_download
// directly, the others drive whole checks through update_testing_check. The direct test has to
// call trust() first, because the download works with the CA and loopback setting held in the
// shared update_net. The whole checks take their host and CA from the two environment variables
// set in SetUp. Each then reads the outcome from update_state and, as the case needs, from the
// status text, the program folder, standard error or the server's request log.
const char *const program = kivo_program_name;
const char *const suffix = kivo_archive_suffix;

/* The downloads' trust as update_start sets it: the test CA, loopback. */
void trust(const std::string &ca_path)
{
    // update_net outlives a single call, so the previous CA is released and its pointer cleared
    // first; an empty path then leaves no extra CA at all.
    free(update_net.extra_ca);
    update_net.extra_ca = nullptr;
    update_net.extra_ca_length = 0;
    std::string pem = ca_path.empty() ? std::string() : text_of(ca_path);
    if (!pem.empty()) {
        // Allocated with malloc because the free() above releases it on the next call. The extra
        // byte holds the NUL, which extra_ca_length does not count.
        update_net.extra_ca = (char *)malloc(pem.size() + 1);
        memcpy(update_net.extra_ca, pem.c_str(), pem.size() + 1);
        update_net.extra_ca_length = pem.size();
    }
    update_net.loopback = 1;
    // A failed ASSERT returns from this function only: the test is marked failed, but the caller
    // runs on.
    ASSERT_EQ(update_net_init(), 1);
}

class UpdateOnline : public ::testing::Test {
  protected:
    FixtureHttps https;
    FixtureTempDir outside;
    // Ends in a slash, so the tests append file names to it directly.
    std::string folder;

    void SetUp() override
    {
        // The skip returns before the environment is touched. googletest still runs TearDown
        // afterwards, so that has to work without the rest of this setup.
        if (!https.reason().empty())
            GTEST_SKIP() << https.reason();
        folder = outside.file("program/");
        outside.write("program/" + std::string(program), std::string("old program"));
        update_testing_reset(folder.c_str(), program);
        fixture_set_env("KIVO_UPDATE_HOST", https.host().c_str());
        fixture_set_env("KIVO_UPDATE_CA", https.ca_path().c_str());
    }
    void TearDown() override
    {
        fixture_set_env("KIVO_UPDATE_HOST", nullptr);
        fixture_set_env("KIVO_UPDATE_CA", nullptr);
        update_testing_reset(nullptr, nullptr);
    }
    std::string url(const std::string &path) const { return "https://" + https.host() + path; }
    /* the body, or "!" and the reason */
    std::string download(const std::string &address, uint64_t limit)
    {
        char error[256];
        uint64_t length = 0;
        // A null return signals failure and leaves the reason in error; a body that is returned
        // belongs to the caller, who frees it.
        uint8_t *body = update_download(address.c_str(), limit, &length, error, sizeof error);
        if (!body)
            return std::string("!") + error;
        std::string text((const char *)body, length);
        EXPECT_EQ(body[length], 0) << "the body is NUL-terminated";
        free(body);
        return text;
    }

    /* A release of 0.4.1 at the stand-in; its archive's bytes. */
    std::vector<uint8_t> release_archive()
    {
        // Both names sit below one top folder that the staged paths lack:
        // KivoEngine-0.4.1/data/readme.txt is listed and installed as data/readme.txt.
        std::vector<FixtureZipEntry> entries = {
            {"KivoEngine-0.4.1/" + std::string(program), std::vector<uint8_t>(30000, 'P'), true},
            {"KivoEngine-0.4.1/data/readme.txt", {'n', 'e', 'w'}},
        };
        return fixture_zip(entries);
    }
    // Only the folder follows the tag; the file name stays at 0.4.1.
    std::string archive_path(const std::string &tag) const
    {
        return "/KivoEngine/KivoEngine/releases/download/" + tag + "/KivoEngine-0.4.1" + suffix;
    }
    /* The feed naming an archive, with its tag, size and digest. */
    void serve_feed(const std::string &tag, const std::string &archive_url, uint64_t size, const std::string &digest)
    {
        // The asset name carries the version without its leading v, so v0.4.1 gives
        // KivoEngine-0.4.1 plus the suffix, while a tag such as 1.2 goes in unchanged.
        std::string name = "KivoEngine-" + std::string(tag[0] == 'v' ? tag.substr(1) : tag) + suffix;
        // The arguments enter the JSON unescaped, so none may hold a quote or a backslash.
        std::string feed = "{\"tag_name\":\"" + tag + "\",\"draft\":false,\"prerelease\":false,\"assets\":[{\"name\":\"" +
                           name + "\",\"browser_download_url\":\"" + archive_url + "\",\"size\":" +
                           std::to_string(size) + ",\"digest\":\"sha256:" + digest + "\"}]}";
        https.serve("/repos/KivoEngine/KivoEngine/releases/latest", feed);
    }
};

} // namespace

// The limit is inclusive: 100 bytes pass under a limit of 100, 101 do not. A redirect may be
// absolute or relative but may not lead to plain HTTP, and a page that redirects to itself has to
// end in a failure.
TEST_F(UpdateOnline, DownloadsAreHttpsVerifiedAndBounded)
{
    trust(https.ca_path());
    https.serve("/feed", std::string("{\"hello\":1}"));
    https.serve("/exact", std::string(100, 'e'));
    https.serve("/over", std::string(101, 'o'));
    https.redirect("/moved", url("/feed"));
    https.redirect("/relative", "/feed");
    https.redirect("/to-http", "http://" + https.host() + "/feed");
    https.redirect("/loop", url("/loop"));
    https.status("/gone", 404);
    struct Case {
        std::string url;
        uint64_t limit;
        std::string body; /* "!" a failure */
    } cases[] = {
        {url("/feed"), 1000, "{\"hello\":1}"},
        {url("/exact"), 100, std::string(100, 'e')},
        {url("/over"), 100, "!"},
        {url("/moved"), 1000, "{\"hello\":1}"},
        {url("/relative"), 1000, "{\"hello\":1}"},
        {url("/to-http"), 1000, "!"},
        {url("/loop"), 1000, "!"},
        {url("/gone"), 1000, "!"},
        {"http://" + https.host() + "/feed", 1000, "!"},
        {"https://localhost:" + https.host().substr(10) + "/feed", 1000, "!"}, /* the name is not the certificate's */
        {"https://127.0.0.1:1/feed", 1000, "!"},
        {"ftp://127.0.0.1/feed", 1000, "!"},
    };
    for (const Case &c : cases) {
        std::string got = download(c.url, c.limit);
        if (c.body == "!")
            EXPECT_EQ(got.substr(0, 1), "!") << c.url;
        else
            EXPECT_EQ(got, c.body) << c.url;
    }
    EXPECT_EQ(download(url("/over"), 100), "!body too long");
    EXPECT_EQ(download(url("/gone"), 100), "!HTTP status 404");

    /* without the test CA the stand-in is not trusted: nothing turns the
     * verification off */
    trust("");
    // The first case above fetched this URL with this limit, so the missing CA is the only
    // difference.
    EXPECT_EQ(download(url("/feed"), 1000).substr(0, 1), "!");
}

TEST_F(UpdateOnline, ANewerReleaseIsStaged)
{
    std::vector<uint8_t> archive = release_archive();
    std::string copy = outside.write("archive.zip", archive);
    std::string digest = fixture_sha256sum(copy);
    // A SHA-256 in hex has 64 digits; stopping here keeps a failed digest helper from looking like
    // an updater fault.
    ASSERT_EQ(digest.size(), 64u);
    https.serve(archive_path("v0.4.1"), archive);
    serve_feed("v0.4.1", url(archive_path("v0.4.1")), archive.size(), digest);

    update_testing_check();
    ASSERT_EQ(update_state(), UPDATE_STAGED);
    EXPECT_STREQ(update_status_text(), "Update 0.4.1 installs when you quit");
    // One path a line, relative to the program folder. Until the install, the new program waits
    // beside the old one under the added ending .kivo-new.
    EXPECT_EQ(text_of(folder + "kivo-update.list"), std::string(program) + "\ndata/readme.txt\n");
    EXPECT_EQ(text_of(folder + program + ".kivo-new"), std::string(30000, 'P'));
    EXPECT_EQ(https.requests(),
              (std::vector<std::string>{"/repos/KivoEngine/KivoEngine/releases/latest", archive_path("v0.4.1")}));

    update_install_at_exit();
    EXPECT_EQ(text_of(folder + program), std::string(30000, 'P'));
    EXPECT_EQ(text_of(folder + "data/readme.txt"), "new");
}

// The two end states mark how far a check got. UPDATE_FAILED means the release was accepted but
// its archive did not match the feed, so the user is still told of 0.4.1; UPDATE_NOTHING means the
// archive was never requested and there is no status text.
TEST_F(UpdateOnline, MismatchesAndRefusedReleasesStageNothing)
{
    std::vector<uint8_t> archive = release_archive();
    std::string digest = fixture_sha256sum(outside.write("archive.zip", archive));
    ASSERT_EQ(digest.size(), 64u);
    https.serve(archive_path("v0.4.1"), archive);
    std::string good_url = url(archive_path("v0.4.1"));
    // Reversing keeps the length and the hex digits, so the digest is well formed and simply
    // differs.
    std::string other_digest = std::string(digest.rbegin(), digest.rend());

    struct Case {
        const char *what;
        std::string tag, url;
        uint64_t size;
        std::string digest;
        int state;
    } cases[] = {
        {"a size one byte larger", "v0.4.1", good_url, archive.size() + 1, digest, UPDATE_FAILED},
        {"a size one byte smaller", "v0.4.1", good_url, archive.size() - 1, digest, UPDATE_FAILED},
        {"another digest", "v0.4.1", good_url, archive.size(), other_digest, UPDATE_FAILED},
        {"tag 0.04.1", "0.04.1", good_url, archive.size(), digest, UPDATE_NOTHING},
        {"tag 1.2", "1.2", good_url, archive.size(), digest, UPDATE_NOTHING},
        {"tag 1.2.3.4", "1.2.3.4", good_url, archive.size(), digest, UPDATE_NOTHING},
        {"tag 1000001.0.0", "1000001.0.0", good_url, archive.size(), digest, UPDATE_NOTHING},
        {"this program's own version", "v0.4.0", good_url, archive.size(), digest, UPDATE_NOTHING},
        {"an older version", "v0.3.9", good_url, archive.size(), digest, UPDATE_NOTHING},
        {"a URL with ..", "v0.4.1",
         url("/KivoEngine/KivoEngine/releases/download/v0.4.1/../v0.4.1/KivoEngine-0.4.1" + std::string(suffix)),
         archive.size(), digest, UPDATE_NOTHING},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        update_testing_reset(folder.c_str(), program);
        // The server's log keeps growing over the cases, so only the difference counts: one more
        // request is the feed alone.
        size_t before = https.requests().size();
        serve_feed(c.tag, c.url, c.size, c.digest);
        update_testing_check();
        EXPECT_EQ(update_state(), c.state);
        if (c.state == UPDATE_FAILED) {
            EXPECT_STREQ(update_status_text(), "Update 0.4.1 available on GitHub");
        } else {
            EXPECT_EQ(update_status_text(), nullptr);
            EXPECT_EQ(https.requests().size(), before + 1) << "no archive request";
        }
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(folder + "kivo-update.list")));
        EXPECT_FALSE(std::filesystem::exists(std::filesystem::u8path(folder + program + ".kivo-new")));
    }
}

TEST_F(UpdateOnline, UnreachableAndUnusableFeedsEndTheCheck)
{
    std::string feed = "/repos/KivoEngine/KivoEngine/releases/latest";
    // The NUL case passes 23 bytes: 21 of JSON, the written NUL and the literal's own terminator.
    // The length is explicit because a plain string constructor would stop at the first NUL and
    // serve valid JSON.
    struct Case {
        const char *what;
        std::string body; /* empty: nothing listens */
        const char *line; /* the start of the line on standard error, null none */
    } cases[] = {
        {"nothing listening", "", "update: release feed unreachable ("},
        {"a feed of 1 MiB + 1 byte", std::string(UPDATE_FEED_LIMIT + 1, ' '),
         "update: release feed unreachable (body too long)"},
        {"a feed with a NUL byte", std::string("{\"tag_name\":\"v0.4.1\"}\0", 23), nullptr},
        {"a feed that is no JSON", "<html>", nullptr},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.what);
        update_testing_reset(folder.c_str(), program);
        if (c.body.empty())
            fixture_set_env("KIVO_UPDATE_HOST", "127.0.0.1:1");
        else
            https.serve(feed, c.body);
        testing::internal::CaptureStderr();
        update_testing_check();
        std::string err = testing::internal::GetCapturedStderr();
        fixture_set_env("KIVO_UPDATE_HOST", https.host().c_str());
        EXPECT_EQ(update_state(), UPDATE_NOTHING);
        // Position 0 means the output starts with the line; the first case leaves the reason in
        // the brackets open. A feed that arrives but cannot be used prints nothing.
        if (c.line)
            EXPECT_EQ(err.find(c.line), 0u) << err;
        else
            EXPECT_EQ(err, "");
    }
}
