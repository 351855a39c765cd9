/* The pause screen: its commands and the race colour correction, the
 * navigation asked for while the movie opens, the pointer, a movie
 * written apart from our writer (write_pause.py), and the cursor drawn. */
#include "present/screens/screens_testing.h"
#include "tests/present/screens/screens_support.h"

#include "game/game.h"
#include "platform/video.h"
#include "tests/present/screens/screens_picture.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_strb_screens.h"
#include "ui/ui.h"

#include <math.h>
#include <stb/stb_image_write.h>

namespace {

// Calls the screen's command handler the way a movie would, with the command's name and arguments.
// The optional handled tells an unknown command apart from one that answers undefined.
StrbValue command(PauseScreen *s, const char *name, const std::vector<ScreenArg> &args, int *handled = nullptr)
{
    return screen_call(raceui_pause_command, s, name, args, handled);
}

// Reads the stored option rather than the screen's own state. An unreadable option gives an empty
// vector, which cannot equal the four expected words, and -99 would show a word that was left
// unwritten.
std::vector<int32_t> race_words()
{
    std::vector<int32_t> words(4, -99);
    if (!save_get_option_ints("race_color_correction", words.data(), 4))
        words.clear();
    return words;
}

/* One preload step per loading frame until the screen is ready. */
bool preload(PauseScreen *s)
{
    // The limit keeps a screen that never gets ready from hanging the test; it returns false
    // instead.
    for (int frame = 0; frame < 70; frame++)
        if (raceui_pause_preload(s))
            return true;
    return false;
}

// Gives each test an empty save, a pause movie without actions and a recorder for the sounds.
class PauseTest : public ::testing::Test {
  protected:
    ScreenVolume disc;
    PauseScreen *screen = nullptr;
    std::vector<std::string> sounds;

    void SetUp() override
    {
        // Comes before the screen is created, because the colour correction commands read and
        // write the options of the open save.
        save_open_folder(nullptr);
        disc.add_race_text({{"Resume", "RESUME"}});
        disc.add("/menu/common/pause.strb", movie_with_actions(StrbActions()));
        ASSERT_NE(disc.open(), nullptr);
        // The flags 1, 0, 1 come back as the answers to the movie's questions: the 0 belongs to
        // screenSettingEnable, the others to RETRYENABLE and CONFIRMEXIT.
        screen = raceui_pause_create(disc.volume, 1, 0, 1, record_sound, &sounds);
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override
    {
        // The screen goes first, while the save is still open, and then the save is reset so the
        // next test starts without it.
        raceui_pause_destroy(screen);
        save_reset();
    }
    // Static, so it can be passed as a plain function pointer. The owner is the fixture's list of
    // sounds.
    static void record_sound(void *owner, const char *name)
    {
        ((std::vector<std::string> *)owner)->push_back(name);
    }
};

} // namespace

TEST_F(PauseTest, ColourCorrectionItemsAreStoredAsTheRaceOption)
{
    int handled = 0;
    // Brightness is word 0 of the option. Names of commands and items match in any case, as the
    // mixed spellings in this test show.
    command(screen, "SETVAL", {arg_text("brightness"), arg_number(5)}, &handled);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(race_words(), std::vector<int32_t>({5, 0, 0, 0}));
    // Fractions are cut off towards zero: 7.9 is stored as 7, and -4.5 below as -4.
    command(screen, "setval", {arg_text("contrast"), arg_number(7.9)});
    EXPECT_EQ(race_words(), std::vector<int32_t>({5, 7, 0, 0}));
    /* one argument: handled, nothing changes */
    command(screen, "SetVal", {arg_text("BRIGHTNESS")}, &handled);
    EXPECT_EQ(handled, 1);
    EXPECT_EQ(race_words(), std::vector<int32_t>({5, 7, 0, 0}));
    /* NaN and a numeric text; the item is the text field whatever its kind */
    command(screen, "SETVAL", {arg_text("BrightNess"), arg_number(NAN)});
    // The first argument is a number, so its text does not say brightness and the value goes to
    // word 1. The second is a text, which is read as a number. The NaN stored just before became
    // 0.
    command(screen, "SETVAL", {arg_number(3), arg_text("-4.5")});
    EXPECT_EQ(race_words(), std::vector<int32_t>({0, -4, 0, 0}));

    // Any item other than brightness answers word 1, even an unknown name such as "other". With no
    // argument the answer is the number 0.
    const struct {
        std::vector<ScreenArg> args;
        double value;
    } defaults[] = {{{arg_text("BRIGHTNESS")}, 0}, {{arg_text("other")}, -4}, {{}, 0}};
    for (const auto &c : defaults) {
        StrbValue v = command(screen, "DEFAULTVAL", c.args);
        EXPECT_EQ(v.kind, STRB_NUMBER);
        EXPECT_EQ(v.number, c.value);
    }

    /* words 2 and 3 stay as read */
    const int32_t stored[4] = {1, 2, 30, 40};
    ASSERT_EQ(save_set_option_ints("race_color_correction", stored, 4), 1);
    command(screen, "SETVAL", {arg_text("brightness"), arg_number(9)});
    EXPECT_EQ(race_words(), std::vector<int32_t>({9, 2, 30, 40}));
    int32_t out[4];
    // The result 1 says that the words came from the stored option; the next test shows 0 when
    // they did not.
    EXPECT_EQ(raceui_load_color_correction(out), 1);
    EXPECT_EQ(out[3], 40);
}

// The last words set are also kept in memory, outside the screen, since the load function is
// called without one. They are used when the option cannot be read, and the return value 0 tells
// the caller so.
TEST_F(PauseTest, RememberedWordsStandInForAnUnreadableOption)
{
    command(screen, "SETVAL", {arg_text("brightness"), arg_number(6)});
    /* a wrong shape, then no tree at all */
    const int32_t three[3] = {1, 2, 3};
    // Three words are not accepted as the four that are expected, so the stored 1, 2, 3 must not
    // show up in the result.
    ASSERT_EQ(save_set_option_ints("race_color_correction", three, 3), 1);
    int32_t out[4] = {-1, -1, -1, -1};
    EXPECT_EQ(raceui_load_color_correction(out), 0);
    // The array started at -1, so 6 proves that the remembered words are written out even though
    // the call returns 0.
    EXPECT_EQ(out[0], 6);
    save_reset();
    EXPECT_EQ(raceui_load_color_correction(out), 0);
    EXPECT_EQ(out[0], 6);
    EXPECT_EQ(command(screen, "DEFAULTVAL", {arg_text("BRIGHTNESS")}).number, 6.0);
    // With no save open the value cannot be stored, yet DEFAULTVAL still answers it from memory.
    command(screen, "SETVAL", {arg_text("x"), arg_number(2)});
    EXPECT_EQ(command(screen, "DEFAULTVAL", {arg_text("x")}).number, 2.0);
    /* the replay set is its own */
    EXPECT_EQ(raceui_load_color_correction_for(1, out), 0);
    // The replay words were never set here, so they are 0 and not the 6 remembered for the race.
    EXPECT_EQ(out[0], 0);
    // An open save is needed again before an option can be stored.
    save_open_folder(nullptr);
    const int32_t replay[4] = {4, 3, 2, 1};
    ASSERT_EQ(save_set_option_ints("replay_color_correction", replay, 4), 1);
    EXPECT_EQ(raceui_load_color_correction_for(1, out), 1);
    EXPECT_EQ(out[0], 4);
}

TEST_F(PauseTest, ChoicesFlagsAndSounds)
{
    // The choice itself is compared with its case, unlike the command's name: "EXIT" is not "exit"
    // and resumes. A number or a missing argument resumes too, so exit and retry need the exact
    // word.
    const struct {
        std::vector<ScreenArg> args;
        int32_t result;
    } exits[] = {
        {{arg_text("exit")}, PAUSE_RESULT_EXIT},
        {{arg_text("retry")}, PAUSE_RESULT_RETRY},
        {{arg_text("EXIT")}, PAUSE_RESULT_RESUME},
        {{arg_text("resume")}, PAUSE_RESULT_RESUME},
        {{arg_number(4)}, PAUSE_RESULT_RESUME},
        {{}, PAUSE_RESULT_RESUME},
    };
    EXPECT_EQ(raceui_pause_result(screen), PAUSE_RESULT_NONE);
    for (const auto &c : exits) {
        // The same screen is used throughout, so each choice replaces the one before it.
        command(screen, "Exit_Menu", c.args);
        EXPECT_EQ(raceui_pause_result(screen), c.result);
    }
    // The whole name has to match: CONFIRMEXITS is not taken for CONFIRMEXIT. Unknown commands
    // report 0 for handled and answer undefined.
    const struct {
        const char *name;
        int handled, kind;
        double number;
    } flags[] = {
        {"RETRYENABLE", 1, STRB_BOOLEAN, 1},
        {"screenSettingEnable", 1, STRB_BOOLEAN, 0},
        {"CONFIRMEXIT", 1, STRB_BOOLEAN, 1},
        {"CONFIRMEXITS", 0, STRB_UNDEFINED, 0},
        {"cb_gettime", 0, STRB_UNDEFINED, 0},
    };
    for (const auto &c : flags) {
        // Starts at -1, so a handler that leaves it unwritten is not mistaken for one that answers
        // 0.
        int handled = -1;
        StrbValue v = command(screen, c.name, {}, &handled);
        EXPECT_EQ(handled, c.handled) << c.name;
        EXPECT_EQ(v.kind, c.kind) << c.name;
        EXPECT_EQ(v.number, c.number) << c.name;
    }
    command(screen, "play_sound", {arg_text("cursor")});
    command(screen, "PLAY_SOUND", {arg_number(3)});
    command(screen, "PLAY_SOUND", {});
    // Of the three calls just the one with a text plays a sound. The number and the empty call are
    // ignored.
    EXPECT_EQ(sounds, std::vector<std::string>({"cursor"}));
    // A missing screen answers resume rather than none, so a caller that waits for a choice gets
    // one.
    EXPECT_EQ(raceui_pause_result(nullptr), PAUSE_RESULT_RESUME);
}

// The first frame runs while the screen is being created, so a request in it arrives before the
// caller has the screen. It must still decide the side keys, which are on when nothing is asked.
TEST(PauseNavigation, RequestsWhileOpeningDecideTheSideKeys)
{
    save_open_folder(nullptr);
    const struct {
        const char *request; /* null: none */
        uint32_t side_keys;
    } cases[] = {{nullptr, 1}, {"NAVIGATEVERTICAL", 0}, {"navigateAll", 1}};
    for (const auto &c : cases) {
        StrbActions first;
        // Writes the request into the movie's first frame as a call. With null the movie stays
        // silent and shows the default.
        if (c.request)
            movie_call(first, "nav", c.request, {});
        ScreenVolume disc;
        disc.add("/menu/common/pause.strb", movie_with_actions(first));
        ASSERT_NE(disc.open(), nullptr);
        PauseScreen *s = raceui_pause_create(disc.volume, 0, 0, 0, nullptr, nullptr);
        ASSERT_NE(s, nullptr);
        EXPECT_EQ(s->player->buttons_active, 1u);
        EXPECT_EQ(s->player->side_keys, c.side_keys) << (c.request ? c.request : "none");
        /* a request on a running movie acts at once */
        command(s, "NavigateVertical", {});
        EXPECT_EQ(s->player->side_keys, 0u);
        command(s, "NAVIGATEALL", {});
        EXPECT_EQ(s->player->side_keys, 1u);
        /* reopening runs the first frame again and asks the same way */
        command(s, "EXIT_MENU", {arg_text("exit")});
        // Set by hand, together with the exit choice above, so there is something for the
        // reopening to clear.
        s->pointer_shown = 1;
        ASSERT_EQ(raceui_pause_reopen(s, nullptr, nullptr), 1);
        EXPECT_EQ(raceui_pause_result(s), PAUSE_RESULT_NONE);
        EXPECT_EQ(s->pointer_shown, 0);
        // The last request before reopening turned the side keys on, so the 0 of the vertical case
        // can come from nothing but the first frame running again.
        EXPECT_EQ(s->player->side_keys, c.side_keys);
        raceui_pause_destroy(s);
    }
    // This test has no fixture to do it, so it resets the save itself.
    save_reset();
}

TEST_F(PauseTest, PointerAndKeys)
{
    /* hidden: nothing */
    EXPECT_EQ(raceui_pause_pointer(screen, 0, 100, 100, 1), 0);
    EXPECT_EQ(screen->pointer_shown, 0);
    /* the right button cancels before the hit test */
    EXPECT_EQ(raceui_pause_pointer(screen, 1, 120, 80, 2), 0);
    // The right button, 2, is passed to the movie as key 27, the same as Escape. The call still
    // returns 0, as no button of the movie was hit.
    EXPECT_EQ(screen->player->last_key, 27);
    EXPECT_EQ(screen->pointer_shown, 1);
    EXPECT_EQ(screen->pointer_x, 120.0f);
    // Using a key hides the pointer, and the next shown pointer brings it back.
    raceui_pause_key(screen, 40);
    EXPECT_EQ(screen->pointer_shown, 0);
    EXPECT_EQ(screen->player->last_key, 40);
    /* no cursor project: ready once the fonts are, the pointer still works */
    EXPECT_TRUE(preload(screen));
    EXPECT_EQ(screen->cursor, nullptr);
    // A null screen counts as ready, so a loading loop around it ends.
    EXPECT_EQ(raceui_pause_preload(nullptr), 1);
    raceui_pause_advance(screen, 1.0);
    raceui_pause_draw(nullptr);
    raceui_pause_key(nullptr, 13);
    EXPECT_EQ(raceui_pause_pointer(nullptr, 1, 0, 0, 1), 0);
    EXPECT_EQ(raceui_pause_reopen(nullptr, nullptr, nullptr), 0);
    raceui_pause_destroy(nullptr);
}

TEST(PauseMissing, NoMovieGivesNoScreen)
{
    ScreenVolume disc;
    ASSERT_NE(disc.open(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(raceui_pause_create(disc.volume, 1, 1, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: cannot read /menu/common/pause.strb\n");
    ScreenVolume broken;
    // The file is there but holds just eight bytes. The message is the same as for a missing file,
    // so it does not tell the two cases apart.
    broken.add("/menu/common/pause.strb", {'S', 'T', 'R', 'B', 0, 0, 0, 0});
    ASSERT_NE(broken.open(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(raceui_pause_create(broken.volume, 1, 1, 1, nullptr, nullptr), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: cannot read /menu/common/pause.strb\n");
}

TEST(PauseMovieFromPython, FirstFrameCommandsReachTheScreen)
{
    // The script is found through the source folder named in the environment. Without it, or
    // without python3, the test is skipped and not failed.
    const char *source = std::getenv("KIVO_TEST_SOURCE_DIR");
    if (!source)
        GTEST_SKIP() << "KIVO_TEST_SOURCE_DIR not set";
    if (!fixture_have_tool("python3"))
        GTEST_SKIP() << "python3 is not available";
    FixtureTempDir dir;
    std::string script = std::string(source) + "/tests/present/screens/write_pause.py";
    // Drops the last character of the path, which is taken to be the closing separator, before the
    // folder is given to the script.
    std::string root = dir.path().substr(0, dir.path().size() - 1);
    // Both words are quoted for the shell, so folders with spaces work. A result other than 0 ends
    // the test here, before a file that may not exist is read.
    ASSERT_EQ(fixture_run("python3 " + fixture_shell_word(script) + " " + fixture_shell_word(fixture_host_path(root))),
              0);
    std::vector<uint8_t> movie = fixture_read_file(dir.file("pause.strb"));
    ASSERT_FALSE(movie.empty());

    save_open_folder(nullptr);
    ScreenVolume disc;
    disc.add("/menu/common/pause.strb", movie);
    ASSERT_NE(disc.open(), nullptr);
    PauseScreen *s = raceui_pause_create(disc.volume, 1, 0, 0, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    // All the values below are checked right after creation with no step in between, so the
    // movie's first frame must have made its calls by then.
    EXPECT_EQ(s->player->side_keys, 0u);
    EXPECT_EQ(movie_variable(s->player, "retry").kind, STRB_BOOLEAN);
    EXPECT_EQ(movie_variable(s->player, "retry").number, 1.0);
    EXPECT_EQ(movie_variable(s->player, "bright").number, 5.0);
    EXPECT_EQ(race_words(), std::vector<int32_t>({5, 0, 0, 0}));
    // The movie has already made its choice in the first frame, and that choice must survive the
    // creation of the screen.
    EXPECT_EQ(raceui_pause_result(s), PAUSE_RESULT_RESUME);
    raceui_pause_destroy(s);
    save_reset();
}

namespace {

using PausePicture = ScreenPictureTest;

/* The cursor picture: 32 x 32, green with a blue top row. */
FixtureRgbaPicture cursor_picture()
{
    FixtureRgbaPicture p;
    p.width = p.height = 32;
    for (uint32_t y = 0; y < 32; y++)
        for (uint32_t x = 0; x < 32; x++) {
            // The channels are red, green, blue and alpha. The one blue row at the top shows
            // whether the picture is drawn upside down or a row too high or low.
            uint8_t px[4] = {0, (uint8_t)(y ? 255 : 0), (uint8_t)(y ? 0 : 255), 255};
            p.rgba.insert(p.rgba.end(), px, px + 4);
        }
    return p;
}

} // namespace

TEST_F(PausePicture, CursorHangsFromThePointer)
{
    ScreenVolume disc;
    disc.add("/menu/common/pause.strb", movie_with_actions(StrbActions()));
    FixtureProject cursor;
    cursor.name = "cursor";
    cursor.layout = fixture_project_layout({{"Top", "geometry rectangle {0 0 640 480}"}});
    FixtureProjectPage page;
    page.name = "Top";
    page.package.push_back({"image/cursor/cursor.png", fixture_tex1_rgba_set({cursor_picture()})});
    cursor.pages.push_back(page);
    // The project's files join the disc's list before the disc is opened.
    cursor.add_to(disc.files);
    ASSERT_NE(disc.open(), nullptr);
    PauseScreen *s = raceui_pause_create(disc.volume, 1, 1, 1, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    // The cursor is loaded by the preload steps and not by the creation, so the check for it has
    // to follow them.
    ASSERT_TRUE(preload(s));
    ASSERT_NE(s->cursor, nullptr);
    // The pointer is at the middle of the picture's top edge: 200, 100 covers x from 184 to 215
    // and y from 100 to 131.
    raceui_pause_pointer(s, 1, 200, 100, 0);

    uint8_t *pixels = frame([&] { raceui_pause_draw(s); });
    ASSERT_NE(pixels, nullptr);
    const int w = 640, h = 480;
    /* expected: black, the picture at (x - 16, y, 32, 32) */
    std::vector<uint8_t> expected((size_t)w * h * 4, 0);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint8_t *e = &expected[((size_t)y * w + x) * 4];
            e[3] = 255;
            if (x >= 184 && x < 216 && y >= 100 && y < 132) {
                // Row 100 is the picture's blue top row, and the 31 rows below it are green.
                e[1] = y > 100 ? 255 : 0;
                e[2] = y > 100 ? 0 : 255;
            }
        }
    int wrong = 0;
    // Steps through single channels and leaves out each fourth one, the alpha. A difference of up
    // to 2 is allowed for rounding while drawing.
    for (size_t i = 0; i < expected.size(); i++)
        if ((i & 3) != 3 && abs(pixels[i] - expected[i]) > 2)
            wrong++;
    if (wrong) {
        // The frame is kept just when it is wrong, so it can be looked at after the run.
        stbi_write_png("screens_pause_cursor.png", w, h, 4, pixels, w * 4);
        ADD_FAILURE() << wrong << " channels differ; frame kept as screens_pause_cursor.png";
    }
    free(pixels);
    /* hidden after a key: nothing drawn over the movie */
    raceui_pause_key(s, 38);
    pixels = frame([&] { raceui_pause_draw(s); });
    ASSERT_NE(pixels, nullptr);
    // Pixel 200, 110 lies in the green part of the cursor, so its green channel would be 255 if
    // the picture were still drawn.
    EXPECT_EQ(pixels[((size_t)110 * w + 200) * 4 + 1], 0);
    free(pixels);
    raceui_pause_destroy(s);
}

void command_pit(PitMenu *m, const char *name) { screen_call(raceui_pitmenu_command, m, name, {}); }

// Goes through the hook table alone for the screens' work, with hooks.user as the first argument
// of each call. It checks that the entries used here reach a working function and pass their
// arguments and results through.
TEST(ScreensRegistration, TheRaceSessionReachesTheScreensThroughItsTable)
{
    RacePresentHooks hooks = {};
    screens_fill_race_present_hooks(&hooks);
    save_open_folder(nullptr);
    ScreenVolume disc;
    disc.add("/menu/common/pause.strb", movie_with_actions(StrbActions()));
    disc.add("/menu/common/result.strb", movie_with_actions(StrbActions()));
    ASSERT_NE(disc.open(), nullptr);

    PauseScreen *pause = hooks.raceui_pause_create(hooks.user, disc.volume, 1, 1, 0, nullptr, nullptr);
    ASSERT_NE(pause, nullptr);
    int frames = 0;
    // Does one preparing step per turn. The limit of 70 ends the loop if the screen never gets
    // ready, and the check after it then fails.
    while (!hooks.raceui_pause_prepare(hooks.user, pause) && frames < 70)
        frames++;
    EXPECT_LT(frames, 70);
    command(pause, "EXIT_MENU", {});
    EXPECT_EQ(hooks.raceui_pause_result(hooks.user, pause), PAUSE_RESULT_RESUME);
    EXPECT_EQ(hooks.raceui_pause_reopen(hooks.user, pause, nullptr, nullptr), 1);
    EXPECT_EQ(hooks.raceui_pause_result(hooks.user, pause), PAUSE_RESULT_NONE);
    hooks.raceui_pause_destroy(hooks.user, pause);

    ResultScreen *result = hooks.raceui_result_open(hooks.user, disc.volume, nullptr, nullptr);
    ASSERT_NE(result, nullptr);
    EXPECT_EQ(hooks.result_screen_ready(hooks.user, result), 1);
    // A result screen that does not exist is not ready, unlike the pause screen, whose preload
    // reports ready for null.
    EXPECT_EQ(hooks.result_screen_ready(hooks.user, nullptr), 0);
    ResultScreenInfo info = {};
    info.count = 1;
    info.finished[0] = 1;
    hooks.raceui_result_update(hooks.user, result, &info, 1.0f / 60.0f);
    EXPECT_EQ(hooks.raceui_result_done(hooks.user, result), 0);
    hooks.raceui_result_destroy(hooks.user, result);

    /* the pit menu's answer word by word, the monitor's queries */
    disc.add("/menu/common/pitmenu.strb", movie_with_actions(StrbActions()));
    disc.add("/menu/common/racemonitor.strb", movie_with_actions(StrbActions(), StrbActions(), 2));
    ScreenVolume more;
    // The disc was opened before the last two movies were added, so its files are copied into a
    // second volume that is opened with all of them.
    more.files = disc.files;
    ASSERT_NE(more.open(), nullptr);
    PitMenu *pit = hooks.raceui_pitmenu_create(hooks.user, more.volume, nullptr, nullptr);
    ASSERT_NE(pit, nullptr);
    PitMenuParams params = {1, 1, 0, 7, 13, 0, 0, 0, 0};
    hooks.raceui_pitmenu_open(hooks.user, pit, &params);
    EXPECT_EQ(hooks.raceui_pitmenu_is_open(hooks.user, pit), 1);
    command_pit(pit, "EXIT");
    // Started at -1, so the checks below show that the hook wrote each of the four words.
    int32_t front = -1, rear = -1, refuel = -1, mode = -1;
    ASSERT_EQ(hooks.raceui_pitmenu_take_answer(hooks.user, pit, &front, &rear, &refuel, &mode), 1);
    // The 7 from the parameters comes back as the front tyre, while the 13 beside it turns into
    // PIT_NO_CHANGE.
    EXPECT_EQ(front, 7);
    EXPECT_EQ(rear, PIT_NO_CHANGE);
    EXPECT_EQ(refuel, 1);
    EXPECT_EQ(mode, PIT_NO_CHANGE);
    // An answer is handed out once. Asking again returns 0 until the menu gives a new one.
    EXPECT_EQ(hooks.raceui_pitmenu_take_answer(hooks.user, pit, &front, &rear, &refuel, &mode), 0);
    hooks.raceui_pitmenu_destroy(hooks.user, pit);
    // The last argument is the followed car. It matches the single entry in the snapshot, so the
    // selection and the first row both answer 4.
    RaceMonitor *monitor = hooks.raceui_monitor_create(hooks.user, more.volume, nullptr, nullptr, nullptr, nullptr, 4);
    ASSERT_NE(monitor, nullptr);
    MonitorSnapshot snapshot = {};
    snapshot.count = 1;
    snapshot.entries[0].car = 4;
    hooks.raceui_monitor_update(hooks.user, monitor, &snapshot, 0, 0, 1.0f / 60.0f);
    EXPECT_EQ(hooks.raceui_monitor_selected_car(hooks.user, monitor), 4);
    EXPECT_EQ(hooks.raceui_monitor_bar_car(hooks.user, monitor, 0), 4);
    // The hooks have other names than the functions of the monitor, but answer as a new monitor
    // does: overlay mode 2, camera 2, speed 1, full strength and the overlay's caption.
    EXPECT_EQ(hooks.raceui_monitor_state(hooks.user, monitor), 2);
    EXPECT_EQ(hooks.raceui_monitor_view_mode(hooks.user, monitor), 2);
    EXPECT_EQ(hooks.raceui_monitor_time_factor(hooks.user, monitor), 1);
    EXPECT_EQ(hooks.raceui_monitor_strength(hooks.user, monitor), 1.0f);
    EXPECT_STREQ(hooks.raceui_monitor_caption(hooks.user, monitor), "Tool Tip1");
    hooks.raceui_monitor_destroy(hooks.user, monitor);

    EXPECT_EQ(hooks.race_mission_next_state(hooks.user, 2), 3);
    int32_t words[4];
    // Nothing has been stored in the save opened above, so the words are not read from it and the
    // answer is 0.
    EXPECT_EQ(hooks.raceui_load_race_color_correction(hooks.user, 0, words), 0);
    save_reset();
}

/* The panel movie of the test disc's race screens draws its panel. */
TEST_F(PausePicture, PanelMovieDrawsItsPanel)
{
    ScreenVolume disc;
    disc.add("/menu/common/pause.strb", fixture_strb_panel_movie({{40, 200, 60}}, 0));
    ASSERT_NE(disc.open(), nullptr);
    PauseScreen *s = raceui_pause_create(disc.volume, 1, 1, 1, nullptr, nullptr);
    ASSERT_NE(s, nullptr);
    /* the race's frames are long on a slow machine */
    for (int i = 0; i < 3; i++)
        raceui_pause_advance(s, 0.6);
    // The size has to be set before the frame is drawn, since it decides how the movie's
    // coordinates fall on the 640 x 480 picture.
    video_set_virtual_screen(640.0f, 448.0f);
    uint8_t *pixels = frame([&] { raceui_pause_draw(s); });
    ASSERT_NE(pixels, nullptr);
    // One pixel near the middle must have the panel's exact colour. The one at 40, 40 lies outside
    // it and must have no green, the panel's strongest channel.
    const uint8_t *inside = &pixels[((size_t)240 * 640 + 320) * 4], *outside = &pixels[((size_t)40 * 640 + 40) * 4];
    EXPECT_EQ(inside[0], 40);
    EXPECT_EQ(inside[1], 200);
    EXPECT_EQ(inside[2], 60);
    EXPECT_EQ(outside[1], 0);
    free(pixels);
    raceui_pause_destroy(s);
}
