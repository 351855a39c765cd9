/* Child processes: every argument reaches the child as it was given
 * (spaces, quotes, backslashes, shell words, non-ASCII text), the child
 * sees exactly the environment it was handed, its exit code comes back,
 * and a child that hangs is killed and reaped. The child is
 * kivo_test_child. */
#include "platform/host/host.h"

#include "tools/fixture/fixture.h"

#include <gtest/gtest.h>

#ifdef _WIN32
#include <windows.h>
#else
#include <sys/resource.h>
#endif

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace {

std::string child_program()
{
    // The error_code overload does not throw; on failure it returns an empty path. The UTF-8 bytes
    // are then copied one by one, because a u8string does not convert to a std::string.
    std::error_code ignored;
    std::u8string path = std::filesystem::absolute(std::filesystem::u8path(KIVO_TEST_CHILD), ignored).u8string();
    return std::string(path.begin(), path.end());
}

/* The environment block of these texts. */
std::string block_of(const std::vector<std::string> &vars)
{
    // Each text ends in a zero byte and one more zero ends the block: {"A=1", "B=2"} becomes
    // A=1\0B=2\0\0. An empty text in the list would therefore end the block early.
    std::string block;
    for (const std::string &v : vars)
        block += v + '\0';
    return block + '\0';
}

/* Runs the child to its end; its exit code, or -100 when it could not be
 * started or did not end within 30 s. */
int run_child(const std::vector<std::string> &args, const std::vector<std::string> &env,
              int flags = PLAT_PROCESS_HIDDEN | PLAT_PROCESS_BELOW_NORMAL)
{
    std::string program = child_program();
    // Holds bare pointers into program and args, which must stay alive and unchanged until the
    // process has been started. The closing nullptr marks the end of the list.
    std::vector<const char *> argv = {program.c_str()};
    for (const std::string &a : args)
        argv.push_back(a.c_str());
    argv.push_back(nullptr);
    std::string block = block_of(env);
    HostProcess *p = plat_process_start(argv.data(), block.c_str(), flags);
    if (!p)
        return -100;
    int code = -100;
    // 1 means the child has ended. Otherwise it is killed and waited for once more, so that no
    // running or unreaped child outlives the test, and the result is set back to -100, which none
    // of the tests expects from a child.
    if (plat_process_wait(p, 30000, &code) != 1) {
        plat_process_kill(p);
        plat_process_wait(p, 5000, nullptr);
        code = -100;
    }
    plat_process_close(p);
    return code;
}

std::string read_text(const std::string &path)
{
    std::vector<uint8_t> bytes = fixture_read_file(path);
    return std::string(bytes.begin(), bytes.end());
}

/* The echo file's arguments (after the program) and environment. */
void read_echo(const std::string &path, std::vector<std::string> *args, std::vector<std::string> *env)
{
    // The file holds one text per line: the program, its arguments, "--", the environment and
    // finally "priority=N". The first "--" splits it, so no argument may be exactly that, nor
    // contain a line break. A failed ASSERT leaves just this helper; the caller then goes on with
    // empty lists and fails its own comparison.
    std::vector<std::string> lines = fixture_text_lines(read_text(path));
    auto split = std::find(lines.begin(), lines.end(), "--");
    ASSERT_NE(split, lines.end());
    ASSERT_NE(lines.begin(), split);
    args->assign(lines.begin() + 1, split);
    ASSERT_EQ(lines.back().rfind("priority=", 0), 0u);
    env->assign(split + 1, lines.end() - 1);
}

/* The scheduling priority the child saw. */
long child_priority(const std::string &path)
{
    std::vector<std::string> lines = fixture_text_lines(read_text(path));
    // -1000 stands for an empty file; it is neither a POSIX nice value (-20 to 19) nor a Windows
    // priority class.
    return lines.empty() ? -1000 : atol(lines.back().c_str() + strlen("priority="));
}

bool has(const std::vector<std::string> &list, const std::string &text)
{
    return std::find(list.begin(), list.end(), text) != list.end();
}

TEST(HostProcess, ArgumentsAndEnvironmentArriveAsGiven)
{
    FixtureTempDir dir;
    std::string echo = dir.file("echo.txt");
    // Windows passes a single command line, so quotes and backslashes must survive being joined
    // and split again. A quoted argument that ends in a backslash is the hard case: undoubled, it
    // would escape the closing quote.
    const std::vector<std::string> args = {
        "plain",
        "two words",
        "a \"quoted\" word",
        "C:\\folder with space\\",
        "back\\\\slashes\\\"quote",
        "$(touch never) ; `x` | & > out",
        "%PATH%",
        "*",
        "caf\xC3\xA9 \xE6\x97\xA5",
        "--shot",
        "x.png",
    };
    // KIVO_TEST_CHILD tells the child what to do, here to write its echo file. The value with a
    // second '=' must not be cut there.
    std::vector<std::string> env = {"KIVO_TEST_CHILD=echo:" + echo, "KIVO_PLAIN=1", "KIVO_SPACED=two words = here",
                                    "KIVO_UTF8=caf\xC3\xA9"};
    // In echo mode the child ends with 3, so this also shows that it got as far as its normal end.
    ASSERT_EQ(run_child(args, env), 3);
    std::vector<std::string> seen_args, seen_env;
    read_echo(echo, &seen_args, &seen_env);
    EXPECT_EQ(seen_args, args);
    for (const std::string &v : env)
        EXPECT_TRUE(has(seen_env, v)) << v;
    for (const std::string &v : seen_env)
        EXPECT_NE(v.rfind("HOME=", 0), 0u) << "a variable that was not handed over: " << v;
    // Would have appeared in the working directory if a shell had run the $(touch never) argument.
    EXPECT_FALSE(std::filesystem::exists("never"));
}

TEST(HostProcess, BelowNormalRunsLowerThanTheParent)
{
    FixtureTempDir dir;
    std::string low = dir.file("low.txt"), normal = dir.file("normal.txt");
    ASSERT_EQ(run_child({}, {"KIVO_TEST_CHILD=echo:" + low}, PLAT_PROCESS_BELOW_NORMAL), 3);
    ASSERT_EQ(run_child({}, {"KIVO_TEST_CHILD=echo:" + normal}, 0), 3);
#ifdef _WIN32
    EXPECT_EQ(child_priority(normal), (long)NORMAL_PRIORITY_CLASS);
    /* wine starts every process in the normal class, whatever it is asked */
    bool wine = GetProcAddress(GetModuleHandleW(L"ntdll.dll"), "wine_get_version") != nullptr;
    if (!wine) {
        EXPECT_EQ(child_priority(low), (long)BELOW_NORMAL_PRIORITY_CLASS);
    }
#else
    long own = getpriority(PRIO_PROCESS, 0);
    EXPECT_EQ(child_priority(normal), own);
    // A higher nice value means a lower priority, and 19 is the limit: a parent at 0 gives 5, one
    // at 16 gives 19 and not 21.
    EXPECT_EQ(child_priority(low), own >= 14 ? 19 : own + 5);
#endif
}

TEST(HostProcess, ExitCodesComeBack)
{
    // All within 0 to 255, as POSIX hands the parent just the low 8 bits; 200 would turn negative
    // if it were read as a signed byte.
    for (int code : {0, 1, 7, 200})
        EXPECT_EQ(run_child({}, {"KIVO_TEST_CHILD=exit:" + std::to_string(code)}), code);
}

TEST(HostProcess, AHangingChildIsKilledAndReaped)
{
    std::string program = child_program();
    const char *argv[] = {program.c_str(), nullptr};
    std::string block = block_of({"KIVO_TEST_CHILD=hang"});
    HostProcess *p = plat_process_start(argv, block.c_str(), PLAT_PROCESS_HIDDEN);
    ASSERT_NE(p, nullptr);
    int code = -100;
    // 0 means the time ran out. The exit code is then not written, so the marker -100 stays.
    EXPECT_EQ(plat_process_wait(p, 50, &code), 0) << "it is still running";
    EXPECT_EQ(code, -100);
    EXPECT_TRUE(plat_process_kill(p));
    uint64_t before = plat_now_ns();
    EXPECT_EQ(plat_process_wait(p, 5000, &code), 1);
    // 4 s in nanoseconds, less than the 5 s allowed: the wait has to return once the child is
    // gone, not at its time limit.
    EXPECT_LT(plat_now_ns() - before, 4000000000ull);
#ifdef _WIN32
    EXPECT_EQ(code, 1);
#else
    // The shell's convention for death by a signal, 128 plus the signal number: SIGKILL is 9, so
    // 137.
    EXPECT_EQ(code, 128 + 9);
#endif
    EXPECT_TRUE(plat_process_kill(p)) << "killing an ended child is no failure";
    plat_process_close(p);
    plat_process_close(nullptr);
}

TEST(HostProcess, BadStartsAndOwnPathAndEnvironment)
{
    FixtureTempDir dir;
    // A program that does not exist has to be reported by the start itself as nullptr, not later
    // as an exit code.
    std::string missing = dir.file("no-such-program");
    const char *argv[] = {missing.c_str(), nullptr};
    EXPECT_EQ(plat_process_start(argv, nullptr, 0), nullptr);
    const char *empty[] = {nullptr};
    EXPECT_EQ(plat_process_start(empty, nullptr, 0), nullptr);
    EXPECT_EQ(plat_process_start(nullptr, nullptr, 0), nullptr);

    char self[1024];
    ASSERT_TRUE(plat_program_path(self, sizeof self));
    std::u8string file = std::filesystem::u8path(self).filename().u8string();
    std::string name(file.begin(), file.end());
    EXPECT_TRUE(name == "test_kivo_host" || name == "test_kivo_host.exe") << self;
    // Too small for any path to the program: the call must fail and not return a shortened path.
    char tiny[4];
    EXPECT_FALSE(plat_program_path(tiny, sizeof tiny));

#ifdef _WIN32
    _putenv_s("KIVO_PROCESS_SEEN", "yes it is");
#else
    setenv("KIVO_PROCESS_SEEN", "yes it is", 1);
#endif
    char *block = plat_environment_block();
    ASSERT_NE(block, nullptr);
    bool seen = false;
    // The same layout as block_of builds: each step skips a text and its zero byte, and an empty
    // text ends the walk. The caller owns the block and frees it afterwards.
    for (const char *at = block; *at; at += strlen(at) + 1)
        seen = seen || strcmp(at, "KIVO_PROCESS_SEEN=yes it is") == 0;
    free(block);
    EXPECT_TRUE(seen);
}

} // namespace
