/* Chat presence: the texts it sends checked against the worked examples,
 * the frame reader, and the protocol against a stand-in client on the
 * real pipe back end, with the millisecond clock driven by the test. */
#include "frontend/integrations/integrations_testing.h"
#include "tests/frontend/integrations/chat_standin.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#endif

namespace {

uint64_t test_clock;
uint64_t test_clock_ms(void)
{
    return test_clock;
}

std::vector<std::string> log_lines;
void test_log(const char *text)
{
    log_lines.push_back(text);
}

int test_allowed(void)
{
    return 1;
}

size_t count_lines(const std::string &line)
{
    size_t n = 0;
    for (const std::string &l : log_lines)
        n += l == line;
    return n;
}

/* A fresh presence with a stand-in client's folder (POSIX: the runtime
 * folder) and a pipe name of this process's own. */
class Presence : public ::testing::Test {
  protected:
    FixtureTempDir dir;
    std::string prefix;

    void SetUp() override
    {
#ifdef _WIN32
        prefix = "kivo-test-" + std::to_string(GetCurrentProcessId()) + "-ipc-";
#else
        prefix = "discord-ipc-";
        fixture_set_env("XDG_RUNTIME_DIR", dir.path().c_str());
#endif
        presence_pipe_prefix = prefix.c_str();
        presence_clock_ms = test_clock_ms;
        presence_allowed = test_allowed;
        presence_set_log_hook(test_log);
        presence_update_reset();
        log_lines.clear();
        test_clock = 100000;
    }
    void TearDown() override
    {
        presence_configure(0, nullptr);
        presence_set_log_hook(nullptr);
        presence_clock_ms = presence_system_ms;
        presence_update_reset();
        presence_pipe_prefix = "discord-ipc-";
    }
    /* Polls until the stand-in has taken the connection and got the
     * handshake. */
    ChatFrame handshake(ChatStandIn &client, const PresenceStatus *status)
    {
        presence_poll(status);
        EXPECT_TRUE(client.connected());
        std::vector<ChatFrame> frames = client.frames();
        EXPECT_EQ(frames.size(), 1u);
        return frames.empty() ? ChatFrame{99, ""} : frames[0];
    }
    /* READY from the client, then one poll at `ms` later. */
    void ready(ChatStandIn &client, const PresenceStatus *status)
    {
        client.send(1, "{\"cmd\":\"DISPATCH\",\"evt\":\"READY\",\"data\":{\"v\":1}}");
        test_clock += 1000;
        presence_poll(status);
        EXPECT_TRUE(presence_is_ready());
    }
    static std::string activity_of(const ChatFrame &frame)
    {
        size_t at = frame.payload.find("\"activity\":");
        return at == std::string::npos ? "" : frame.payload.substr(at + 11, frame.payload.size() - at - 13);
    }
};

} // namespace

TEST(PresenceTexts, EscapeSlugAndActivity)
{
    char out[64];
    struct Escape {
        const char *in;
        const char *out;
    } escapes[] = {
        {"plain", "plain"},
        {"a\"b\\c", "a\\\"b\\\\c"},
        {"\b\t\n\f\r", "\\b\\t\\n\\f\\r"},
        {"\x01\x1f", "\\u0001\\u001f"},
        {"caf\xc3\xa9", "caf\xc3\xa9"},
    };
    for (const Escape &e : escapes) {
        ASSERT_EQ(presence_json_escape(e.in, out, sizeof out), (int)strlen(e.out)) << e.in;
        EXPECT_STREQ(out, e.out);
    }
    EXPECT_EQ(presence_json_escape("abc", out, 4), 3);
    EXPECT_EQ(presence_json_escape("abcd", out, 4), -1) << "a text that does not fit fails";
    EXPECT_EQ(presence_json_escape("\x01", out, 6), -1);

    struct Slug {
        const char *course;
        const char *slug;
    } slugs[] = {
        {"Tsukuba Circuit (Wet)", "tsukuba-circuit-wet"},
        {"  --Harbor Loop--  ", "harbor-loop"},
        {"Ridge Pass Raceway II", "ridge-pass-raceway-ii"},
        {"caf\xc3\xa9 2", "caf-2"},
        {"!!!", ""},
    };
    char slug[192];
    for (const Slug &s : slugs) {
        ASSERT_EQ(presence_course_slug(s.course, slug, sizeof slug), (int)strlen(s.slug)) << s.course;
        EXPECT_STREQ(slug, s.slug);
    }
    std::string long_name(191, 'a');
    EXPECT_EQ(presence_course_slug(long_name.c_str(), slug, sizeof slug), 191);
    EXPECT_EQ(presence_course_slug((long_name + "b").c_str(), slug, sizeof slug), -1);

    struct Activity {
        PresenceStatus status;
        const char *body;
    } activities[] = {
        {{"Tsukuba", "Arcade", "Vela"},
         "{\"details\":\"Arcade \xc2\xb7 Tsukuba\",\"state\":\"Vela\",\"assets\":{\"large_image\":\"track-tsukuba\","
         "\"large_text\":\"Tsukuba\",\"small_image\":\"kivoengine\",\"small_text\":\"Kivo Engine\"},"
         "\"timestamps\":{\"start\":1700000000},\"instance\":false}"},
        {{nullptr, "Arcade", nullptr},
         "{\"details\":\"Arcade\",\"assets\":{\"large_image\":\"kivoengine\",\"large_text\":\"Kivo Engine\"},"
         "\"timestamps\":{\"start\":1700000000},\"instance\":false}"},
        {{"Tsukuba Circuit (Wet)", "", nullptr},
         "{\"details\":\"Tsukuba Circuit (Wet)\",\"assets\":{\"large_image\":\"track-tsukuba-circuit-wet\","
         "\"large_text\":\"Tsukuba Circuit (Wet)\",\"small_image\":\"kivoengine\",\"small_text\":\"Kivo Engine\"},"
         "\"timestamps\":{\"start\":1700000000},\"instance\":false}"},
        {{nullptr, "", "Say \"hi\""},
         "{\"state\":\"Say \\\"hi\\\"\",\"assets\":{\"large_image\":\"kivoengine\",\"large_text\":\"Kivo Engine\"},"
         "\"timestamps\":{\"start\":1700000000},\"instance\":false}"},
    };
    char body[1701];
    for (const Activity &a : activities) {
        int n = presence_build_activity(&a.status, 1700000000u, body, sizeof body);
        EXPECT_EQ(n, (int)strlen(a.body));
        EXPECT_STREQ(body, a.body);
    }
    /* texts past their escaping limits, or an activity past 1,700 bytes */
    std::string quotes(400, '"'), car(500, 'c'), course(700, 'r');
    PresenceStatus too_long[] = {{nullptr, quotes.c_str(), nullptr}, {course.c_str(), "Arcade", car.c_str()}};
    for (const PresenceStatus &s : too_long)
        EXPECT_EQ(presence_build_activity(&s, 1, body, sizeof body), -1);
}

TEST(PresenceTexts, NonceIsAVersionFourUuid)
{
    uint64_t state = presence_nonce_seed(1700000000, 1234, 5678);
    EXPECT_EQ(state, 1700000000ull ^ (1234ull << 32) ^ 0x9e3779b97f4a7c15ull ^ 5678ull);
    EXPECT_EQ(presence_nonce_seed(0, 0, 0x9e3779b97f4a7c15ull), 1u) << "a zero seed becomes 1";
    char a[37], b[37];
    presence_make_nonce(&state, a);
    presence_make_nonce(&state, b);
    EXPECT_STRNE(a, b);
    for (const char *n : {a, b}) {
        ASSERT_EQ(strlen(n), 36u);
        for (int i : {8, 13, 18, 23})
            EXPECT_EQ(n[i], '-');
        EXPECT_EQ(n[14], '4');
        EXPECT_TRUE(strchr("89ab", n[19])) << n;
    }
    /* the first byte is bits 24..31 after one xorshift64 step of seed 1 */
    uint64_t one = 1, x = 1;
    x ^= x << 13;
    x ^= x >> 7;
    x ^= x << 17;
    presence_make_nonce(&one, a);
    char first[3];
    snprintf(first, sizeof first, "%02x", (unsigned)((x >> 24) & 0xff));
    EXPECT_EQ(std::string(a, 2), first);
}

namespace {
struct Seen {
    std::vector<ChatFrame> frames;
    int stop_at = -1;
};
int seen_frame(void *user, uint32_t opcode, const uint8_t *payload, uint32_t length)
{
    Seen *s = (Seen *)user;
    s->frames.push_back({opcode, std::string((const char *)payload, length)});
    return (int)s->frames.size() != s->stop_at;
}
} // namespace

TEST(PresenceFrames, CompleteFramesOnlyAndNothingTooLarge)
{
    std::string two = ChatStandIn::frame_bytes(1, "{\"a\":1}") + ChatStandIn::frame_bytes(3, std::string("p\0q", 3));
    struct Case {
        std::string bytes;
        int up;
        size_t consumed, frames;
    } cases[] = {
        {"", 1, 0, 0},
        {two.substr(0, 7), 1, 0, 0},
        {two.substr(0, 12), 1, 0, 0},
        {two, 1, two.size(), 2},
        {two + two.substr(0, 9), 1, two.size(), 2},
        {ChatStandIn::frame_bytes(9, ""), 1, 8, 1},
        {ChatStandIn::frame_bytes(1, std::string(6144, 'x')), 1, 6152, 1},
        {std::string("\x01\0\0\0\x01\x18\0\0", 8), 0, 0, 0},   /* 6,145 bytes announced */
        {std::string("\x01\0\0\0\xff\xff\xff\xff", 8), 0, 0, 0}, /* 0xFFFFFFFF */
    };
    for (const Case &c : cases) {
        Seen seen;
        size_t consumed = 99;
        int up = presence_parse_frames((const uint8_t *)c.bytes.data(), c.bytes.size(), &consumed, seen_frame, &seen);
        EXPECT_EQ(up, c.up);
        EXPECT_EQ(consumed, c.consumed);
        EXPECT_EQ(seen.frames.size(), c.frames);
    }
    Seen seen;
    seen.stop_at = 1;
    size_t consumed = 0;
    EXPECT_EQ(presence_parse_frames((const uint8_t *)two.data(), two.size(), &consumed, seen_frame, &seen), 0);
    EXPECT_EQ(seen.frames.size(), 1u) << "a handler that dropped the link ends the parse";
}

TEST_F(Presence, HandshakeReadyActivityPacingPingAndShutdown)
{
    ChatStandIn client(dir.path(), prefix);
    ASSERT_TRUE(client.listening());
    ASSERT_EQ(presence_configure(1, "1234567890"), 1);
    PresenceStatus launcher = {nullptr, "Launcher", nullptr};

    ChatFrame hello = handshake(client, &launcher);
    EXPECT_EQ(hello.opcode, 0u);
    EXPECT_EQ(hello.payload, "{\"v\":1,\"client_id\":\"1234567890\"}");
    EXPECT_FALSE(presence_is_ready());

    /* a reply split over two reads is parsed once it is whole */
    std::string reply = ChatStandIn::frame_bytes(1, "{\"evt\":\"READY\"}");
    client.send_bytes(reply.substr(0, 5));
    presence_poll(&launcher);
    EXPECT_FALSE(presence_is_ready());
    client.send_bytes(reply.substr(5));
    test_clock += 1000;
    presence_poll(&launcher);
    EXPECT_TRUE(presence_is_ready());
    EXPECT_EQ(count_lines("discord presence: Discord READY"), 1u);

    std::vector<ChatFrame> sent = client.frames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opcode, 1u);
    std::string pid = std::to_string(presence_process_id());
    EXPECT_EQ(sent[0].payload.find("{\"cmd\":\"SET_ACTIVITY\",\"nonce\":\""), 0u);
    EXPECT_NE(sent[0].payload.find("\"args\":{\"pid\":" + pid + ",\"activity\":{\"details\":\"Launcher\","),
              std::string::npos)
        << sent[0].payload;
    std::string first = activity_of(sent[0]);

    /* the same activity again only after a minute */
    test_clock += 59000;
    presence_poll(&launcher);
    EXPECT_TRUE(client.frames().empty());
    test_clock += 1000;
    presence_poll(&launcher);
    sent = client.frames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(activity_of(sent[0]), first);

    /* a change two seconds later waits until five have passed */
    PresenceStatus race = {"Tsukuba Circuit (Wet)", "Arcade", "Vela GT"};
    test_clock += 2000;
    presence_poll(&race);
    EXPECT_TRUE(client.frames().empty());
    test_clock += 3000;
    presence_poll(&race);
    sent = client.frames();
    ASSERT_EQ(sent.size(), 1u);
    std::string racing = activity_of(sent[0]);
    EXPECT_NE(racing.find("\"details\":\"Arcade \xc2\xb7 Tsukuba Circuit (Wet)\",\"state\":\"Vela GT\","),
              std::string::npos);
    EXPECT_NE(racing.find("\"large_image\":\"track-tsukuba-circuit-wet\""), std::string::npos);

    /* a ping gets a pong with the same bytes; other replies are logged */
    std::string ping("ping \0\xff bytes", 13);
    client.send(3, ping);
    client.send(1, "{\"cmd\":\"SET_ACTIVITY\",\"data\":{}}");
    client.send(7, "an opcode nobody knows");
    presence_poll(&race);
    sent = client.frames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent[0].opcode, 4u);
    EXPECT_EQ(sent[0].payload, ping);
    EXPECT_EQ(count_lines("discord presence: Discord reply: {\"cmd\":\"SET_ACTIVITY\",\"data\":{}}"), 1u);
    EXPECT_TRUE(presence_is_ready());

    /* a null status clears once and is not repeated */
    test_clock += 5000;
    presence_poll(nullptr);
    sent = client.frames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(activity_of(sent[0]), "null");
    test_clock += 61000;
    presence_poll(nullptr);
    EXPECT_TRUE(client.frames().empty());

    presence_poll(&race);
    test_clock += 5000;
    presence_poll(&race);
    EXPECT_EQ(client.frames().size(), 1u);
    presence_shutdown();
    sent = client.frames();
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(activity_of(sent[0]), "null");
    EXPECT_FALSE(presence_is_ready());
    EXPECT_EQ(count_lines("discord presence: unavailable, retrying in 60 s"), 0u);
}

TEST_F(Presence, DropsOnCloseHugeFramesAndHangUpsThenRetriesAMinuteLater)
{
    ChatStandIn client(dir.path(), prefix);
    ASSERT_TRUE(client.listening());
    ASSERT_EQ(presence_configure(1, "42"), 1);
    PresenceStatus status = {nullptr, "Launcher", nullptr};
    const std::string unavailable = "discord presence: unavailable, retrying in 60 s";

    struct Fault {
        const char *what;
        std::string bytes; /* sent by the client; empty: it hangs up */
        const char *line;  /* logged besides "unavailable" */
    } faults[] = {
        {"close frame", ChatStandIn::frame_bytes(2, "{\"code\":1000}"), "discord presence: Discord closed the pipe"},
        {"frame of 0xFFFFFFFF bytes", std::string("\x01\0\0\0\xff\xff\xff\xff", 8) + "junk", nullptr},
        {"6,145-byte frame", ChatStandIn::frame_bytes(1, std::string(6145, 'x')).substr(0, 4096), nullptr},
        {"hang-up", "", nullptr},
    };
    for (const Fault &f : faults) {
        SCOPED_TRACE(f.what);
        handshake(client, &status);
        ready(client, &status);
        client.frames();
        if (f.bytes.empty())
            client.hang_up();
        else
            client.send_bytes(f.bytes);
        test_clock += 1000;
        presence_poll(&status);
        EXPECT_FALSE(presence_is_ready());
        if (f.line) {
            EXPECT_EQ(count_lines(f.line), 1u);
        }
        EXPECT_EQ(count_lines(unavailable), 1u) << "logged once per configure";
        if (!f.bytes.empty())
            client.hang_up();
        /* nothing is tried for a minute */
        test_clock += 59000;
        presence_poll(&status);
        EXPECT_FALSE(client.connected());
        test_clock += 1000;
    }
    EXPECT_EQ(count_lines("discord presence: connected to " +
#ifdef _WIN32
                          std::string("\\\\?\\pipe\\") + prefix + "0"),
#else
                          dir.path() + prefix + "0"),
#endif
              4u);
}

TEST_F(Presence, NoClientAndEmptyIdAreLoggedOnce)
{
    ASSERT_EQ(presence_configure(1, "77"), 1);
    PresenceStatus status = {nullptr, "Launcher", nullptr};
    for (int i = 0; i < 4; i++) {
        presence_poll(&status);
        test_clock += 30000;
    }
    EXPECT_EQ(log_lines, std::vector<std::string>{"discord presence: unavailable, retrying in 60 s"});

    log_lines.clear();
    EXPECT_EQ(presence_configure(1, ""), 0);
    EXPECT_EQ(presence_configure(1, nullptr), 0);
    EXPECT_EQ(presence_configure(0, ""), 0);
    presence_poll(&status);
    EXPECT_EQ(log_lines, std::vector<std::string>(2, "discord presence: integrations.discord_app_id is empty"));

    /* presence_update names the mode and logs the link, once a second */
    log_lines.clear();
    ASSERT_EQ(presence_configure(1, "77"), 1);
    presence_update("In the menus", "", nullptr, nullptr, 0, -1);
    presence_update("In the menus", "", nullptr, nullptr, 0, -1);
    test_clock += 1000;
    presence_update("Arcade", "Tsukuba", nullptr, "vx_c01", 2, 0);
    EXPECT_EQ(log_lines, (std::vector<std::string>{
                             "discord presence: driving=0 mode=Launcher course=- car=-",
                             "discord presence: unavailable, retrying in 60 s",
                             "discord presence: link not connected",
                             "discord presence: driving=2 mode=Arcade course=Tsukuba car=vx_c01",
                         }));
    log_lines.clear();
    presence_allowed = []() { return 0; };
    test_clock += 5000;
    presence_update("Arcade", "Tsukuba", nullptr, "other", 2, 0);
    EXPECT_TRUE(log_lines.empty()) << "nothing while the program does not allow presence";
}

TEST_F(Presence, UpdateShowsLauncherAfterReady)
{
    ChatStandIn client(dir.path(), prefix);
    ASSERT_TRUE(client.listening());
    ASSERT_EQ(presence_configure(1, "55"), 1);
    presence_update("Launcher", nullptr, nullptr, nullptr, -1, -1);
    ASSERT_TRUE(client.connected());
    std::vector<ChatFrame> frames = client.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_EQ(frames[0].payload, "{\"v\":1,\"client_id\":\"55\"}");
    client.send(1, "{\"evt\":\"READY\"}");
    test_clock += 1000;
    presence_update("Launcher", nullptr, nullptr, nullptr, -1, -1);
    frames = client.frames();
    ASSERT_EQ(frames.size(), 1u);
    EXPECT_NE(frames[0].payload.find("\"activity\":{\"details\":\"Launcher\",\"assets\":{\"large_image\":\"kivoengine\""),
              std::string::npos)
        << frames[0].payload;
    EXPECT_EQ(count_lines("discord presence: link ready"), 1u);
}

TEST_F(Presence, CarNamesFromTheDiscsSpecTables)
{
    /* a volume of its own with the three tables: label index, 16-byte
     * name rows whose first word is a string index, and the strings */
    FixtureVolume volume;
    std::vector<uint8_t> row(16, 0), other(8, 0);
    row[0] = 2;
    volume.add_path("/specdb/VX8_US2560/GENERIC_CAR.idi", fixture_vxid({{"vx_c01", 7}, {"vx_c02", 8}, {"vx_c03", 9}}),
                    false);
    volume.add_path("/specdb/VX8_US2560/CAR_NAME_american.dbt", fixture_vxdb(16, {{7, row}, {8, {16, 0}}}), false);
    volume.add_path("/specdb/VX8_US2560/american_StrDB.sdb", fixture_vxst({"", "x", "Vela Coupe RS"}), false);
    std::string image = dir.write("VX8.VOL", volume.build());
    struct Case {
        const char *code;
        const char *name; /* null: the tables do not name it */
    } cases[] = {{"vx_c01", "Vela Coupe RS"}, {"vx_c02", nullptr}, {"vx_c03", nullptr}, {"vx_none", nullptr}};
    for (const Case &c : cases) {
        const char *name = presence_disc_car_name(image.c_str(), c.code);
        if (c.name)
            EXPECT_STREQ(name, c.name) << c.code;
        else
            EXPECT_EQ(name, nullptr) << c.code;
    }
}

#ifndef _WIN32
TEST_F(Presence, SharedFolderSocketsOfOtherUsersAreLeftAlone)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to listen as another user";
    /* outside the runtime folder: TMPDIR, world-writable as /tmp is */
    fixture_set_env("XDG_RUNTIME_DIR", nullptr);
    fixture_set_env("TMPDIR", dir.path().c_str());
    chmod(dir.path().c_str(), 01777);
    int ready_pipe[2], done_pipe[2];
    ASSERT_EQ(pipe(ready_pipe), 0);
    ASSERT_EQ(pipe(done_pipe), 0);
    pid_t child = fork();
    if (child == 0) {
        /* another user's client on pipe 0 */
        if (setgid(65534) != 0 || setuid(65534) != 0)
            _exit(1);
        ChatStandIn theirs(dir.path(), prefix, 0);
        char c = theirs.listening() ? 'y' : 'n';
        if (write(ready_pipe[1], &c, 1) != 1 || read(done_pipe[0], &c, 1) < 0)
            _exit(1);
        _exit(0);
    }
    char c = 0;
    ASSERT_EQ(read(ready_pipe[0], &c, 1), 1);
    ASSERT_EQ(c, 'y');
    {
        ChatStandIn ours(dir.path(), prefix, 1);
        ASSERT_TRUE(ours.listening());
        ASSERT_EQ(presence_configure(1, "9"), 1);
        PresenceStatus status = {nullptr, "Launcher", nullptr};
        presence_poll(&status);
        EXPECT_TRUE(ours.connected());
        EXPECT_EQ(count_lines("discord presence: connected to " + dir.path() + prefix + "1"), 1u);
        presence_configure(0, nullptr);
    }
    EXPECT_EQ(write(done_pipe[1], "x", 1), 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    fixture_set_env("TMPDIR", nullptr);
}
#endif
