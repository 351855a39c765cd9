/* The command line: the early passes, the option loop's values, messages
 * and exit codes, the positional arguments, and the launcher's log of the
 * arguments. */
#include "platform/app/config/app_config.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

/* An argument vector the passes may rearrange, with "kivo" in front. */
struct Args {
    // Owns the characters that `argv`, and the options parsed from it, point to, so it must not
    // change afterwards.
    std::vector<std::string> text;
    // The passes may reorder these pointers; `text` keeps the order as given.
    std::vector<char *> argv;
    // The program name is inserted before any pointer is taken, since the insert moves the strings
    // and would leave earlier pointers dangling. A copied Args would still point into its source,
    // so Parsed holds it through a shared pointer.
    explicit Args(std::vector<std::string> args) : text(std::move(args))
    {
        text.insert(text.begin(), "kivo");
        for (std::string &t : text)
            argv.push_back(t.data());
        // Ends the vector with a null as main receives it; argc() counts `text` and so leaves it
        // out.
        argv.push_back(nullptr);
    }
    int argc() const { return (int)text.size(); }
};

struct Parsed {
    std::shared_ptr<Args> args; /* the options point into it */
    // 0 when the line was accepted, 1 for a bad renderer and 2 for the other refusals in the table
    // below.
    int code;
    std::string message;
    CommandLineOptions options;
    // Filled only after an accepted line, so an empty list with a code other than 0 says nothing
    // about the arguments.
    std::vector<std::string> positional;
};

Parsed parse(std::vector<std::string> args)
{
    Parsed p;
    p.args = std::make_shared<Args>(std::move(args));
    Args &a = *p.args;
    app_command_line_init(&p.options);
    char message[256];
    p.code = app_parse_command_line(a.argc(), a.argv.data(), &p.options, message, sizeof message);
    p.message = message;
    // `positional` is the index after the last positional argument, with the program name counted:
    // for "kivo d.iso vxmode" it is 3, and the loop takes indexes 1 and 2.
    if (p.code == 0)
        for (int i = 1; i < p.options.positional; i++)
            p.positional.push_back(a.argv[(size_t)i]);
    return p;
}

const char usage[] = "usage: kivo <disc.iso|VX8.VOL> [project] [screen]";
// Given for --race-car and --race-course; --race-car-2p refuses a bad label with the code alone.
const char label_message[] = "race option needs a label (up to 80 characters)";

} // namespace

TEST(CommandLine, RefusalsGiveTheirCodeAndMessage)
{
    // Both are one character over the limit: labels may have 80, the settings path 1023.
    std::string long_label(81, 'c'), long_path(1024, 'p');
    // An empty message means that the code is all the caller gets. Many rows lie one step outside
    // a range, such as 319 for a width that starts at 320. 4294967296 is 2^32, which would wrap to
    // colour 0 in 32 bits and pass. A line with options but no disc gets the usage, like an empty
    // one.
    struct Case {
        std::vector<std::string> args;
        int code;
        std::string message;
    } cases[] = {
        {{"--no-config"}, 2, usage},
        {{}, 2, usage},
        {{"d.iso", "--renderer"}, 1, "--renderer expects opengl or vulkan"},
        {{"d.iso", "--renderer", "metal"}, 1, "--renderer expects opengl or vulkan"},
        {{"d.iso", "--window", "319x240"}, 2, ""},
        {{"d.iso", "--window", "800"}, 2, ""},
        {{"d.iso", "--window", "800x"}, 2, ""},
        {{"d.iso", "--window", "8000x600"}, 2, ""},
        {{"d.iso", "--window", "800x4321"}, 2, ""},
        {{"d.iso", "--window", " 800x600"}, 2, ""},
        {{"d.iso", "--window", "-800x600"}, 2, ""},
        {{"d.iso", "--preview-size", "800x600x2"}, 2, ""},
        {{"d.iso", "--text-sharpness", "-1"}, 2, ""},
        {{"d.iso", "--text-sharpness", "101"}, 2, ""},
        {{"d.iso", "--color", "128"}, 2, ""},
        {{"d.iso", "--color", "4294967296"}, 2, ""},
        {{"d.iso", "--color"}, 2, "--color needs a value"},
        {{"d.iso", "--shot"}, 2, "--shot needs a value"},
        {{"d.iso", "--input"}, 2, "--input needs a value"},
        {{"d.iso", "--quick-input"}, 2, "--quick-input needs a value"},
        {{"d.iso", "--shot-delay", "301"}, 2, ""},
        {{"d.iso", "--input-interval", "2.5"}, 2, ""},
        {{"d.iso", "--music-tempo", "2"}, 2, "--music-tempo expects 0.5..1.5"},
        {{"d.iso", "--music-tempo", "0.49"}, 2, "--music-tempo expects 0.5..1.5"},
        {{"d.iso", "--music-tempo", "1e0"}, 2, "--music-tempo expects 0.5..1.5"},
        {{"d.iso", "--music-tempo", "nan"}, 2, "--music-tempo expects 0.5..1.5"},
        {{"d.iso", "--music-tempo", ""}, 2, "--music-tempo expects 0.5..1.5"},
        {{"d.iso", "--music-tempo"}, 2, "--music-tempo needs a value"},
        {{"d.iso", "--select", "1001"}, 2, "--select expects 0..1000 preview steps"},
        {{"d.iso", "--select", "ten"}, 2, "--select expects 0..1000 preview steps"},
        {{"d.iso", "--dialog-answer", "maybe"}, 2, "--dialog-answer needs yes or no"},
        {{"d.iso", "--dialog-answer"}, 2, "--dialog-answer needs a value"},
        {{"d.iso", "--race-car", long_label}, 2, label_message},
        {{"d.iso", "--race-course", ""}, 2, label_message},
        {{"d.iso", "--race-car-2p", ""}, 2, ""},
        {{"d.iso", "--loading-logo", "2"}, 2, ""},
        {{"d.iso", "--upscale", "bogus"}, 2, ""},
        {{"d.iso", "--ui-filter", "Smooth"}, 2, ""},
        {{"d.iso", "--vsync", "yes"}, 2, ""},
        {{"d.iso", "--bench-frames", "100001"}, 2, ""},
        {{"d.iso", "--bench-throughput", "0"}, 2, ""},
        {{"d.iso", "--bench-throughput", "600.5"}, 2, ""},
        {{"d.iso", "--config-file", long_path}, 2, ""},
        {{"d.iso", "--window", std::string(100000, '9') + "x600"}, 2, ""},
    };
    for (const Case &c : cases) {
        Parsed p = parse(c.args);
        // Names the row by its last argument, cut to 40 characters because one row holds 100000
        // digits. The empty row is caught first, since back() on an empty vector is undefined.
        std::string shown = c.args.empty() ? "(none)" : c.args.back().substr(0, 40);
        EXPECT_EQ(p.code, c.code) << shown;
        EXPECT_EQ(p.message, c.message) << shown;
    }
}

TEST(CommandLine, AcceptedValues)
{
    // Nearly every number here is an end of its range that still counts: 320x240 is the smallest
    // window, 127 the highest colour, 0.5 the slowest tempo and 600 the longest throughput run.
    Parsed p = parse({"d.iso", "--window", "320x240", "--text-sharpness", "100", "--color", "127", "--upscale", "fsr",
                      "--ui-filter", "nearest", "--vsync", "off", "--music-tempo", "0.5", "--shot-delay", "300",
                      "--input-interval", "2", "--select", "0", "--bench-frames", "0", "--bench-throughput", "600",
                      "--dialog-answer", "no", "--loading-logo", "1", "--config-file", std::string(1023, 'p')});
    // A refusal ends the test here, as the values below are meaningful only after a complete
    // parse.
    ASSERT_EQ(p.code, 0) << p.message;
    const CommandLineOptions &o = p.options;
    EXPECT_EQ(o.width, 320);
    EXPECT_EQ(o.height, 240);
    EXPECT_EQ(o.text_sharpness, 100);
    EXPECT_EQ(o.color, 127);
    // The words are stored as numbers: "fsr" and "quality" are both 2, as the table at the end
    // shows.
    EXPECT_EQ(o.upscaling, 2);
    EXPECT_EQ(o.ui_filter, 2);
    EXPECT_EQ(o.vsync, 0);
    EXPECT_DOUBLE_EQ(o.music_tempo, 0.5);
    EXPECT_DOUBLE_EQ(o.shot_delay, 300);
    EXPECT_DOUBLE_EQ(o.input_interval, 2);
    EXPECT_EQ(o.select, 0);
    EXPECT_EQ(o.bench_frames, 0);
    EXPECT_DOUBLE_EQ(o.bench_throughput, 600);
    EXPECT_EQ(o.dialog_answer, 0);
    EXPECT_EQ(o.loading_logo, 1);
    EXPECT_EQ(o.direct, 1) << "--color belongs to the direct-race options";
    EXPECT_EQ(std::string(o.config_file).size(), 1023u);

    struct Upscale {
        const char *word;
        int mode;
    } upscales[] = {{"off", 0}, {"ultra-quality", 1}, {"fsr", 2}, {"quality", 2}, {"balanced", 3}, {"performance", 4}};
    for (const Upscale &u : upscales)
        EXPECT_EQ(parse({"d.iso", "--upscale", u.word}).options.upscaling, u.mode) << u.word;
}

TEST(CommandLine, RepeatsFlagsAndDirectRaces)
{
    // Options are taken from left to right, so of two that set the same field the last one counts.
    EXPECT_EQ(parse({"d.iso", "--intro", "--skip-intro"}).options.intro, 0);
    EXPECT_EQ(parse({"d.iso", "--skip-intro", "--intro"}).options.intro, 1);
    EXPECT_EQ(parse({"d.iso", "--color", "3", "--color", "9"}).options.color, 9);
    EXPECT_EQ(parse({"d.iso"}).options.direct, 0);
    // Each of these is enough by itself to set `direct`.
    for (const char *option : {"--race-preview", "--drive", "--split-screen", "--time-trial", "--pre-race"})
        EXPECT_EQ(parse({"d.iso", option}).options.direct, 1) << option;
    // Kept in a variable because `dialog_shot` points into the arguments that the Parsed owns.
    // Both options fill that one path, and the scripted one sets its flag as well.
    Parsed scripted = parse({"d.iso", "--dialog-shot", "a.png", "--dialog-shot-scripted", "b.png"});
    EXPECT_STREQ(scripted.options.dialog_shot, "b.png");
    EXPECT_EQ(scripted.options.dialog_shot_scripted, 1);
}

TEST(CommandLine, PositionalArgumentsMoveToTheFront)
{
    // --vsync takes "on" with it, while --fullscreen and --intro take no value. The four arguments
    // left over move to argv[1] to argv[4] in their order. --loading-shot comes last with no value
    // and stays positional, where --shot in the same place is refused.
    Parsed p = parse({"--fullscreen", "d.iso", "--vsync", "on", "vxmode", "--intro", "TopRoot", "--loading-shot"});
    ASSERT_EQ(p.code, 0);
    // Four positional arguments and the program name.
    EXPECT_EQ(p.options.positional, 5);
    EXPECT_EQ(p.positional, (std::vector<std::string>{"d.iso", "vxmode", "TopRoot", "--loading-shot"}));
    EXPECT_EQ(p.options.fullscreen, 1);
    EXPECT_EQ(p.options.vsync, 1);

    /* options the loop does not know stay positional, also with dashes */
    EXPECT_EQ(parse({"d.iso", "--no-such-option"}).positional, (std::vector<std::string>{"d.iso", "--no-such-option"}));
    // The option loop does not know this word, which only the early pass looks for, so here it
    // stays an ordinary argument.
    EXPECT_EQ(parse({"--vulkan-check", "d.iso"}).positional, (std::vector<std::string>{"--vulkan-check", "d.iso"}));
    // Bytes that are not valid UTF-8 come through unchanged, and neither a positional argument nor
    // --save-dir has a length limit that 100000 characters would reach.
    std::string odd = "\xff\xfe\xc3(", huge(100000, 'z');
    EXPECT_EQ(parse({odd}).positional, (std::vector<std::string>{odd}));
    EXPECT_EQ(parse({huge, "--save-dir", huge}).positional, (std::vector<std::string>{huge}));
}

TEST(CommandLine, EarlyPasses)
{
    // Both temporary Args live until the whole expression is done, so the pointers hold during the
    // call. The check is true only when this is the sole argument.
    EXPECT_TRUE(app_is_vulkan_check(Args({"--vulkan-check"}).argc(), Args({"--vulkan-check"}).argv.data()));
    {
        Args a({"--vulkan-check", "x"});
        EXPECT_FALSE(app_is_vulkan_check(a.argc(), a.argv.data()));
    }
    {
        // The gallery needs its option in this place with one path after it; a further argument
        // makes it an ordinary command line.
        Args a({"d.iso", "--launcher-gallery", "out.png"});
        EXPECT_TRUE(app_is_launcher_gallery(a.argc(), a.argv.data()));
        Args b({"d.iso", "--launcher-gallery", "out.png", "x"});
        EXPECT_FALSE(app_is_launcher_gallery(b.argc(), b.argv.data()));
    }

    // --no-config and --shot turn the settings files off, while a --config-file with a usable path
    // turns them on wherever it stands, and the last path counts. A missing path or one of 1024
    // characters is passed over without an error, so in the last row the files stay off.
    struct Settings {
        std::vector<std::string> args;
        int use_files;
        const char *config;
    } settings[] = {
        {{"d.iso"}, 1, nullptr},
        {{"d.iso", "--no-config"}, 0, nullptr},
        {{"d.iso", "--shot", "x.png"}, 0, nullptr},
        {{"--config-file", "a.ini", "d.iso", "--no-config"}, 1, "a.ini"},
        {{"--config-file", "a.ini", "--shot", "x", "--config-file", "b.ini"}, 1, "b.ini"},
        {{"d.iso", "--config-file"}, 1, nullptr},
        {{"d.iso", "--no-config", "--config-file", std::string(1024, 'p')}, 0, nullptr},
    };
    for (const Settings &s : settings) {
        Args a(s.args);
        CommandLineOptions o;
        app_command_line_init(&o);
        app_scan_settings_options(a.argc(), a.argv.data(), &o);
        EXPECT_EQ(o.use_files, s.use_files) << s.args.back();
        // EXPECT_STREQ treats null as equal to null only, so a null in the table demands that no
        // path was set.
        EXPECT_STREQ(o.config_file, s.config) << s.args.back();
    }

    // 0 is opengl, 1 vulkan and -1 no choice made. The names are case-sensitive, so "Vulkan" is
    // refused, and the last of several choices counts.
    struct Renderer {
        std::vector<std::string> args;
        int ok, renderer;
    } renderers[] = {
        {{"d.iso"}, 1, -1},
        {{"--renderer", "vulkan", "d.iso"}, 1, 1},
        {{"--renderer", "vulkan", "--renderer", "opengl"}, 1, 0},
        {{"d.iso", "--renderer"}, 0, -1},
        {{"--renderer", "Vulkan"}, 0, -1},
    };
    for (const Renderer &r : renderers) {
        Args a(r.args);
        CommandLineOptions o;
        app_command_line_init(&o);
        EXPECT_EQ(app_scan_renderer(a.argc(), a.argv.data(), &o), r.ok) << r.args.back();
        // After a refusal the field is not compared, so the -1 in those rows is only a filler.
        if (r.ok) {
            EXPECT_EQ(o.renderer, r.renderer) << r.args.back();
        }
    }

    // The last --save-dir has no value; the pass skips it and "/s" stays. The Args has a name
    // because both results point into it.
    Args saves({"--save-dir", "/s", "d.iso", "--player-name", "Mika", "--save-dir"});
    CommandLineOptions o;
    app_command_line_init(&o);
    app_scan_save_options(saves.argc(), saves.argv.data(), &o);
    EXPECT_STREQ(o.save_dir, "/s");
    EXPECT_STREQ(o.player_name, "Mika");
}

TEST(CommandLine, JoinedArgumentsAreCutAt511)
{
    // Room for 511 characters and the terminating zero.
    char out[512];
    {
        Args a({"d.iso", "--shot", "x.png"});
        app_join_arguments(a.argc(), a.argv.data(), out, sizeof out);
        EXPECT_STREQ(out, "d.iso --shot x.png");
    }
    {
        /* 500 + 1 + 20 > 511: the second is cut at the limit, the third left out */
        Args a({std::string(500, 'a'), std::string(20, 'b'), "c"});
        app_join_arguments(a.argc(), a.argv.data(), out, sizeof out);
        // After 500 letters and the space, 511 - 501 = 10 characters are left for the second
        // argument.
        EXPECT_EQ(std::string(out), std::string(500, 'a') + " " + std::string(10, 'b'));
    }
    {
        // The first argument fills the buffer alone, so not even the separating space follows.
        Args a({std::string(100000, 'a'), "b"});
        app_join_arguments(a.argc(), a.argv.data(), out, sizeof out);
        EXPECT_EQ(std::string(out), std::string(511, 'a'));
    }
    {
        // The program name is not joined, so nothing is left to write. The buffer still holds the
        // 511 letters from before, and the call must empty it.
        Args a({});
        app_join_arguments(a.argc(), a.argv.data(), out, sizeof out);
        EXPECT_STREQ(out, "");
    }
}

TEST(CommandLine, ValueReaders)
{
    // Digits only, with no sign, blank or hex prefix, and within 0 to 300; 99999999999 does not
    // fit 32 bits at all.
    struct Whole {
        const char *text;
        int ok;
        uint32_t value;
    } wholes[] = {{"0", 1, 0}, {"300", 1, 300}, {"301", 0, 0}, {"-1", 0, 0}, {"+1", 0, 0}, {"1 ", 0, 0},
                  {"", 0, 0},  {"0x10", 0, 0},  {"99999999999", 0, 0}};
    for (const Whole &w : wholes) {
        // No accepted row expects 7, so a call that succeeds without writing is noticed.
        uint32_t v = 7;
        EXPECT_EQ(app_parse_uint(w.text, 0, 300, &v), w.ok) << w.text;
        if (w.ok) {
            EXPECT_EQ(v, w.value) << w.text;
        }
    }
    // With `above` set the lower limit itself is refused: "0" passes in the first row and fails in
    // the second. A point may stand first or last but not alone, and signs, exponents and words
    // are refused even when the number would fit.
    struct Decimal {
        const char *text;
        int above, ok;
    } decimals[] = {{"0", 0, 1}, {"0", 1, 0}, {".5", 0, 1}, {"2.", 0, 1}, {"2.0", 0, 1}, {"2.01", 0, 0},
                    {".", 0, 0}, {"1.2.3", 0, 0}, {"-0", 0, 0}, {"inf", 0, 0}, {"1e1", 0, 0}, {"0x1p1", 0, 0}};
    for (const Decimal &d : decimals) {
        double v;
        EXPECT_EQ(app_parse_decimal(d.text, 0, 2, d.above, &v), d.ok) << d.text;
    }
    int32_t w = 0, h = 0;
    // A null text is refused without being read.
    EXPECT_EQ(app_parse_window_size(nullptr, &w, &h), 0);
    // The largest window accepted; the refusals above include 8000 wide and 4321 high.
    EXPECT_EQ(app_parse_window_size("7680x4320", &w, &h), 1);
    EXPECT_EQ(w, 7680);
    EXPECT_EQ(h, 4320);
}
