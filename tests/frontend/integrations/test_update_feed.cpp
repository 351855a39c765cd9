/* The self-update's readers of outside text: versions, the release feed's
 * latest-release document and the list of staged files. */
#include "frontend/integrations/integrations_testing.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

namespace {

// The two constants hold the same 64 digits, upper-case here and lower-case below. Doc sends the
// first and the test expects the second in r.digest, so the parser has to fold the case. Change
// both together.
const std::string digest_hex = "9F86D081884C7D659A2FEAA0C55AD015A3BF4F1B2B0B822CD15D6C15B0F00A08";
const std::string digest_lower = "9f86d081884c7d659a2feaa0c55ad015a3bf4f1b2b0b822cd15d6c15b0f00a08";

UpdateFeed test_feed()
{
    // Value-initialised, so a field that is not set below is zero and what follows each copied
    // string is zero too. archive_suffix only points at a literal, which outlives the struct.
    UpdateFeed feed = {};
    strcpy(feed.api_host, "api.example.test");
    strcpy(feed.web_host, "example.test");
    strcpy(feed.owner, "KivoEngine");
    feed.archive_suffix = "-win64.zip";
    return feed;
}

std::string url_for(const std::string &version, const std::string &name)
{
    // The "v" before the version is written here, so a caller passes "0.4.1" and gets
    // ".../download/v0.4.1/name". The owner segment has to match the owner in test_feed().
    return "https://example.test/KivoEngine/KivoEngine/releases/download/v" + version + "/" + name;
}

std::string quoted(const std::string &text)
{
    // Nothing is escaped: text holding a quote or a backslash would give broken JSON.
    std::string out = "\"";
    out += text;
    out += '"';
    return out;
}

/* A release document with one archive asset, its parts replaceable. */
struct Doc {
    // Each member is raw JSON, quotes included, so a case can put a number, null or an object
    // where a string belongs. The version stands in the tag, the name and the URL, and a case that
    // changes one leaves the other two at 0.4.1.
    std::string tag = "\"v0.4.1\"";
    std::string draft = "false", prerelease = "false";
    std::string name = "\"KivoEngine-0.4.1-win64.zip\"";
    std::string url = quoted(url_for("0.4.1", "KivoEngine-0.4.1-win64.zip"));
    std::string digest = quoted("sha256:" + digest_hex);
    std::string size = "1234";
    // Goes directly before the archive's object, so a value here must end with its own comma. The
    // member below is the reverse: it follows a finished value and must begin with one.
    std::string before_assets; /* assets listed before the archive */
    std::string extra;         /* more top-level members */

    std::string text() const
    {
        // The author object carries a tag_name of v9.9.9 ahead of the real one. A reader that took
        // the key at any depth would report 9.9.9, so only the top-level member may count. The
        // uploader object gives the same kind of nested text to skip inside an asset.
        return "{\"url\":\"https://api.example.test/x\",\"author\":{\"login\":\"k\",\"tag_name\":\"v9.9.9\"},"
               "\"tag_name\":" +
               tag + ",\"draft\":" + draft + ",\"prerelease\":" + prerelease + extra + ",\"assets\":[" +
               before_assets + "{\"name\":" + name + ",\"browser_download_url\":" + url + ",\"digest\":" + digest +
               ",\"size\":" + size + ",\"uploader\":{\"id\":5,\"list\":[1,2,{\"a\":null}]}}],\"body\":\"notes\"}";
    }
};

int parse(const std::string &text, UpdateRelease *out)
{
    // The length goes along with the pointer, so a NUL inside the text reaches the parser instead
    // of ending it. The result is 1 for a usable release and 0 for everything else.
    UpdateFeed feed = test_feed();
    return update_parse_release(text.data(), text.size(), &feed, out);
}

} // namespace

TEST(UpdateVersions, ThreeNumbersWithoutLeadingZeros)
{
    // Each number may run from 0 to 1000000 inclusive: 1000000.0.10 passes and 1000001.0.0 does
    // not. A lone 0 is fine, but 04 and 01 are refused for their leading zero. The expected parts
    // matter only where ok is 1.
    struct Case {
        const char *text;
        int ok;
        uint32_t parts[3];
    } cases[] = {
        {"0.4.1", 1, {0, 4, 1}},       {"1000000.0.10", 1, {1000000, 0, 10}}, {"0.0.0", 1, {0, 0, 0}},
        {"0.04.1", 0, {}},             {"1.2", 0, {}},                        {"1.2.3.4", 0, {}},
        {"1000001.0.0", 0, {}},        {"1.2.3-beta", 0, {}},                 {"1..2", 0, {}},
        {"", 0, {}},                   {" 1.2.3", 0, {}},                     {"1.2.", 0, {}},
        {"+1.2.3", 0, {}},             {"99999999999.0.0", 0, {}},            {"01.0.0", 0, {}},
    };
    for (const Case &c : cases) {
        // Preset to 7 so that 0.0.0 passes only if the function really wrote its zeros.
        uint32_t parts[3] = {7, 7, 7};
        ASSERT_EQ(update_parse_version(c.text, parts), c.ok) << c.text;
        for (int i = 0; c.ok && i < 3; i++)
            EXPECT_EQ(parts[i], c.parts[i]) << c.text;
    }
    // The first number that differs decides, and it is compared as a number: 0.10.0 is newer than
    // 0.9.0 although "10" sorts before "9" as text. Equal versions are not newer, so an update to
    // the same version is not offered by this comparison.
    struct Order {
        uint32_t a[3], b[3];
        int newer;
    } orders[] = {{{0, 4, 1}, {0, 4, 0}, 1}, {{0, 4, 0}, {0, 4, 0}, 0}, {{0, 3, 99}, {0, 4, 0}, 0},
                  {{1, 0, 0}, {0, 99, 99}, 1}, {{0, 10, 0}, {0, 9, 0}, 1}};
    for (const Order &o : orders)
        EXPECT_EQ(update_version_newer(o.a, o.b), o.newer);
}

TEST(UpdateFeed, TheArchiveOfANewerReleaseIsTaken)
{
    UpdateRelease r;
    Doc doc;
    // ASSERT rather than EXPECT, because r is only worth reading after a 1. The version comes back
    // without the "v" of the tag, and no installed version takes part in the call.
    ASSERT_EQ(parse(doc.text(), &r), 1);
    EXPECT_STREQ(r.version, "0.4.1");
    EXPECT_EQ(r.url, url_for("0.4.1", "KivoEngine-0.4.1-win64.zip"));
    EXPECT_EQ(r.digest, digest_lower);
    EXPECT_EQ(r.size, 1234u);

    /* blanks between tokens, an upper-case V, escapes in skipped text */
    Doc spaced;
    spaced.tag = "\"V0.4.1\"";
    // The extra "name" is a top-level member and must not be mistaken for an asset's name. The
    // number with sign, fraction and exponent is legal in a skipped value, though size accepts no
    // such form.
    spaced.extra = " ,\n\t\"name\" : \"a \\\"quoted\\\" \\u00e9 name\\n\" , \"n\":-1.5e+3";
    ASSERT_EQ(parse(spaced.text(), &r), 1);
    EXPECT_STREQ(r.version, "0.4.1");

    /* a signature beside the archive is not taken in its place */
    Doc signed_first;
    // The signature's name contains the whole archive name and comes first, so a search for the
    // name as a substring would stop here. Its size of 64 against the archive's 1234 shows which
    // asset was chosen.
    signed_first.before_assets = "{\"name\":\"KivoEngine-0.4.1-win64.zip.sig\",\"browser_download_url\":\"" +
                                 url_for("0.4.1", "KivoEngine-0.4.1-win64.zip.sig") +
                                 "\",\"digest\":\"sha256:" + std::string(64, '0') + "\",\"size\":64},";
    ASSERT_EQ(parse(signed_first.text(), &r), 1);
    EXPECT_EQ(r.size, 1234u);

    /* the largest size the feed may give */
    Doc largest;
    // This is 2^31, one more than a signed 32-bit integer can hold. The next test refuses
    // 2147483649, so the pair pins the limit to the byte.
    largest.size = "2147483648";
    ASSERT_EQ(parse(largest.text(), &r), 1);
    EXPECT_EQ(r.size, 2147483648u);
}

TEST(UpdateFeed, UnusableDocumentsAndReleases)
{
    // Starts from the default document, which the test above shows to be accepted, so the change
    // made by the case is what turns the result to 0.
    auto with = [](auto change) {
        Doc d;
        change(d);
        return d.text();
    };
    std::string deep(10000, '[');
    struct Case {
        const char *what;
        std::string text;
    } cases[] = {
        {"draft", with([](Doc &d) { d.draft = "true"; })},
        {"prerelease", with([](Doc &d) { d.prerelease = "true"; })},
        {"draft \"yes\"", with([](Doc &d) { d.draft = "\"yes\""; })},
        {"prerelease 1", with([](Doc &d) { d.prerelease = "1"; })},
        {"size \"12a\"", with([](Doc &d) { d.size = "\"12a\""; })},
        {"size 12a", with([](Doc &d) { d.size = "12a"; })},
        {"size -1", with([](Doc &d) { d.size = "-1"; })},
        {"size 1.5", with([](Doc &d) { d.size = "1.5"; })},
        {"size 0", with([](Doc &d) { d.size = "0"; })},
        {"size past 2 GiB", with([](Doc &d) { d.size = "2147483649"; })},
        {"size null", with([](Doc &d) { d.size = "null"; })},
        {"tag 0.04.1", with([](Doc &d) { d.tag = "\"0.04.1\""; })},
        {"tag 1.2", with([](Doc &d) { d.tag = "\"v1.2\""; })},
        {"tag 1.2.3.4", with([](Doc &d) { d.tag = "\"v1.2.3.4\""; })},
        {"tag 1000001.0.0", with([](Doc &d) { d.tag = "\"1000001.0.0\""; })},
        {"tag 0.0.0", with([](Doc &d) { d.tag = "\"v0.0.0\""; })},
        {"tag vv0.4.1", with([](Doc &d) { d.tag = "\"vv0.4.1\""; })},
        {"tag of 64 bytes", with([](Doc &d) { d.tag = "\"" + std::string(64, '1') + "\""; })},
        {"tag not a string", with([](Doc &d) { d.tag = "41"; })},
        {"name of 160 bytes", with([](Doc &d) { d.name = "\"" + std::string(160, 'n') + "\""; })},
        {"another platform", with([](Doc &d) { d.name = "\"KivoEngine-0.4.1-win32.zip\""; })},
        {"a longer name ending the same",
         with([](Doc &d) { d.name = "\"xKivoEngine-0.4.1-win64.zip\""; })},
        {"URL with ..", with([](Doc &d) {
             // Host, owner and file name are all as expected, and only the ".." segments in the
             // path are wrong.
             d.url = "\"https://example.test/KivoEngine/KivoEngine/releases/download/../../x/KivoEngine-0.4.1-win64.zip\"";
         })},
        {"URL elsewhere", with([](Doc &d) {
             // The expected host is merely the beginning of this one, so a comparison has to
             // include the slash that ends the host.
             d.url = "\"https://example.test.evil/KivoEngine/KivoEngine/releases/download/v0.4.1/a.zip\"";
         })},
        {"URL of another owner", with([](Doc &d) {
             d.url = "\"https://example.test/Other/KivoEngine/releases/download/v0.4.1/a.zip\"";
         })},
        {"plain HTTP", with([](Doc &d) {
             d.url = "\"http://example.test/KivoEngine/KivoEngine/releases/download/v0.4.1/a.zip\"";
         })},
        {"URL of 1,024 bytes",
         with([](Doc &d) { d.url = "\"" + url_for("0.4.1", std::string(1024, 'u')) + "\""; })},
        {"digest of sha1", with([](Doc &d) { d.digest = "\"sha1:" + std::string(40, 'a') + "\""; })},
        {"digest of 63 digits", with([](Doc &d) { d.digest = "\"sha256:" + std::string(63, 'a') + "\""; })},
        {"digest of 65 digits", with([](Doc &d) { d.digest = "\"sha256:" + std::string(65, 'a') + "\""; })},
        {"digest not hex", with([](Doc &d) { d.digest = "\"sha256:" + std::string(64, 'g') + "\""; })},
        {"digest of 80 bytes", with([](Doc &d) { d.digest = "\"sha256:" + std::string(73, 'a') + "\""; })},
        {"digest not a string", with([](Doc &d) { d.digest = "{\"sha256\":1}"; })},
        {"an unclosed string", "{\"tag_name\":\"v0.4.1"},
        {"a key of 64 bytes", "{\"" + std::string(64, 'k') + "\":1}"},
        {"nested 10,000 deep", "{\"x\":" + deep + "}"},
        {"nested 33 deep", "{\"x\":" + std::string(33, '[') + std::string(33, ']') + "}"},
        {"trailing comma", "{\"a\":1,}"},
        {"text after the object", with([](Doc &) {}) + "x"},
        {"not an object", "[]"},
        {"a bad escape", "{\"a\":\"\\u12g4\"}"},
        {"empty", ""},
    };
    for (const Case &c : cases) {
        UpdateRelease r;
        EXPECT_EQ(parse(c.text, &r), 0) << c.what;
    }
    /* 32 levels of skipped nesting are fine */
    Doc nested;
    // The 31 arrays plus the object around them make the 32 levels. The rest of the document is
    // complete, so depth alone could refuse it.
    nested.extra = ",\"x\":" + std::string(31, '[') + std::string(31, ']');
    UpdateRelease r;
    EXPECT_EQ(parse(nested.text(), &r), 1);

    /* a document with a NUL byte, and one past 1 MiB */
    std::string text = Doc().text();
    std::string with_nul = text;
    // Index 10 falls inside the value of the leading "url" member, a string the parser otherwise
    // skips.
    with_nul[10] = '\0';
    EXPECT_EQ(parse(with_nul, &r), 0);
    std::string padded = text;
    // Inserted right after the opening brace. The member costs 9 bytes besides its filling, 7 for
    // "pad":" and 2 for the closing quote and comma, hence the 9 in the sum. The text then has
    // exactly UPDATE_FEED_LIMIT bytes.
    padded.insert(1, "\"pad\":\"" + std::string(UPDATE_FEED_LIMIT - text.size() - 9, 'p') + "\",");
    ASSERT_EQ(padded.size(), (size_t)UPDATE_FEED_LIMIT);
    EXPECT_EQ(parse(padded, &r), 1);
    // Index 8 is the first byte of the filling (the brace is 0, the member's opening takes 1 to
    // 7). One more p keeps the JSON valid, so the refusal is due to length alone.
    padded.insert(8, "p");
    EXPECT_EQ(parse(padded, &r), 0);
}

TEST(UpdateList, PathsBelowTheProgramFolderOnly)
{
    // A path may have 400 bytes but not 401, and ".." is refused even inside a name such as a..b.
    // The list's own name is refused in any letter case at the top, yet allowed in a sub-folder.
    // The last case gives its length because the literal would otherwise end at the NUL.
    struct Case {
        std::string path;
        int valid;
    } cases[] = {
        {"kivo", 1},
        {"data/fonts/a.ttf", 1},
        {"caf\xc3\xa9.txt", 1},
        {".hidden", 1},
        {"a.b", 1},
        {std::string(400, 'a'), 1},
        {std::string(401, 'a'), 0},
        {"", 0},
        {"../x", 0},
        {"a/../b", 0},
        {"a..b", 0},
        {"C:/x", 0},
        {"/x", 0},
        {"dir/", 0},
        {"a\\b", 0},
        {"kivo-update.list", 0},
        {"KIVO-Update.LIST", 0},
        {"sub/kivo-update.list", 1},
        {"tab\tname", 0},
        {std::string("nul\0x", 5), 0},
    };
    for (const Case &c : cases)
        EXPECT_EQ(update_list_path_valid(c.path.data(), c.path.size()), c.valid) << c.path;

    // A bad line is skipped and reading goes on. data/a.pak drops out because its line still ends
    // in a carriage return, a control character, and \xff\xfe because it is not UTF-8. The last
    // line counts without a newline.
    std::string list = "kivo\n../x\nC:/x\n/x\ndir/\nkivo-update.list\ndata/a.pak\r\n\xff\xfe\ndata/b.pak";
    std::vector<std::string> seen;
    // The callback captures nothing and reaches the vector through its user pointer. push_back
    // makes a copy, so the path need not outlive the call. The return value counts the paths
    // passed on, not the lines.
    int n = update_list_paths(list.data(), list.size(),
                              [](void *user, const char *path) { ((std::vector<std::string> *)user)->push_back(path); },
                              &seen);
    EXPECT_EQ(n, 2);
    EXPECT_EQ(seen, (std::vector<std::string>{"kivo", "data/b.pak"}));
}
