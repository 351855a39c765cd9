/* Tests of the race screens' glue: Esc's pause screen, the keys it
 * takes, its answers, and its reuse, with the presentation faked. */
#include "tests/race/context/race_context_start.h"

#include "platform/app/app_loop.h"
#include "platform/input.h"
#include "platform/video.h"
#include "tests/ui/ui_window.h"
#include "sim/core/guest_layout.h"
#include "sim/core/guest_race_layout.h"
#include "sim/core/guest_runtime.h"

#include <SDL2/SDL.h>
#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <vector>

namespace {

// The tests send keys, pad buttons, frames and draws to a race and read what arrived at a faked
// presentation. Small structs install their hooks through race_set_present_hooks or
// race_set_view_hooks when built and take them away when destroyed; in most, the user pointer or
// static members lead the callbacks to the counters the checks read. They are declared before the
// RaceContext, because the scene load already calls them and the context, destroyed first, may
// still need them. Printed lines are captured around the calls, and a capture has to be ended
// before the next begins.
struct PauseFake {
    int created = 0, reopened = 0, destroyed = 0;
    int prepared = 0, prepare_left = 0; /* calls, and those still unfinished */
    // Minus one marks an option that no creation has passed yet, apart from the real values 0 and
    // 1.
    int flags[3] = {-1, -1, -1};
    std::vector<int> keys;
    int32_t answer = 0;
    // Only the address matters: it is handed out as the opaque PauseScreen pointer, and the fakes
    // never look behind it.
    int screen = 0; /* the one screen's storage */
};

// Pause hooks that count the calls and keep the keys. The race holds the address of fake while
// they are installed, so the object has to stay in place for that time.
struct PauseHooks {
    PauseFake fake;
    PauseHooks()
    {
        // Hooks not filled in below stay null, so this fake presentation has a pause screen and
        // nothing else.
        RacePresentHooks h = {};
        h.user = &fake;
        h.raceui_pause_create = [](void *u, DiscVolume *, int retry, int settings, int confirm,
                                   void (*)(void *, const char *), void *) {
            PauseFake *f = (PauseFake *)u;
            f->created++;
            // The order of the flags is retry, settings, confirm, and the option checks index them
            // by it.
            f->flags[0] = retry, f->flags[1] = settings, f->flags[2] = confirm;
            return (PauseScreen *)&f->screen;
        };
        h.raceui_pause_prepare = [](void *u, PauseScreen *) {
            PauseFake *f = (PauseFake *)u;
            f->prepared++;
            // The old value is compared and then lowered: with 2 left the answers are 0, 0, 1.
            // From the default 0 the first call already answers ready, and so do later ones as the
            // number goes negative.
            return f->prepare_left-- > 0 ? 0 : 1;
        };
        h.raceui_pause_reopen = [](void *u, PauseScreen *, void (*)(void *, const char *), void *) {
            ((PauseFake *)u)->reopened++;
            return 1;
        };
        h.raceui_pause_key = [](void *u, PauseScreen *, int key) { ((PauseFake *)u)->keys.push_back(key); };
        h.raceui_pause_result = [](void *u, PauseScreen *) { return ((PauseFake *)u)->answer; };
        h.raceui_pause_destroy = [](void *u, PauseScreen *) { ((PauseFake *)u)->destroyed++; };
        race_set_present_hooks(&h);
    }
    ~PauseHooks() { race_set_present_hooks(nullptr); }
};

// Reports the view loader as finished at each poll, so a scene load waits only for what a test
// holds back on purpose.
struct LoadedView {
    LoadedView()
    {
        RaceViewHooks h = {};
        h.view_poll_loader = [](void *, RaceView *, int) { return 1; };
        race_set_view_hooks(&h);
    }
    ~LoadedView() { race_set_view_hooks(nullptr); }
};

} // namespace

TEST(RaceScreens, EscapeOpensThePauseScreenWhichTakesTheMenuKeys)
{
    RaceFlowDisc disc;
    LoadedView view;
    PauseHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c);
    /* the scene load made the screen, not open yet: the menu keys go
     * nowhere */
    ASSERT_EQ(hooks.fake.created, 1);
    race_screen_key(c.c, SDLK_RETURN, 0);
    EXPECT_TRUE(hooks.fake.keys.empty());
    // The last argument is 1 for a key's release and 0 for its press.
    race_screen_key(c.c, SDLK_ESCAPE, 1);
    EXPECT_EQ(hooks.fake.reopened, 0) << "a release opens nothing";
    testing::internal::CaptureStdout();
    race_screen_key(c.c, SDLK_ESCAPE, 0);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "race: paused\n");
    EXPECT_EQ(hooks.fake.created, 1);
    EXPECT_EQ(hooks.fake.reopened, 1) << "the scene load's screen opened";
    /* a single-player race: no retry, the settings, an exit unconfirmed */
    EXPECT_EQ(hooks.fake.flags[0], 0);
    EXPECT_EQ(hooks.fake.flags[1], 1);
    EXPECT_EQ(hooks.fake.flags[2], 0);
    // Seven keys go in and six codes come out: Return and keypad Enter both become 13, the arrows
    // 37 to 40, and the letter is dropped.
    for (int32_t key : {SDLK_RETURN, SDLK_KP_ENTER, SDLK_RIGHT, SDLK_LEFT, SDLK_DOWN, SDLK_UP, SDLK_a})
        race_screen_key(c.c, key, 0);
    EXPECT_EQ(hooks.fake.keys, (std::vector<int>{13, 13, 39, 37, 40, 38}));
    /* Esc again sets the screen aside for the next pause, which reuses it */
    testing::internal::CaptureStdout();
    // The first press closes the open screen without destroying it and the second opens it again,
    // which is why reopened reaches 2 while created stays at 1.
    race_screen_key(c.c, SDLK_ESCAPE, 0);
    race_screen_key(c.c, SDLK_ESCAPE, 0);
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(hooks.fake.created, 1);
    EXPECT_EQ(hooks.fake.reopened, 2);
    EXPECT_EQ(hooks.fake.destroyed, 0);
}

/* A licence test's pause offers the retry; a career event's asks before
 * leaving; neither race has the settings taken away. */
TEST(RaceScreens, ThePauseScreensOptionsFollowTheRace)
{
    // Kinds 1 and 2 are licence tests and give the retry without a confirmation; kind 0 is the
    // career event and gives the reverse.
    const struct {
        int32_t exam_kind;
        int retry, settings, confirm;
    } cases[] = {{1, 1, 1, 0}, {2, 1, 1, 0}, {0, 0, 1, 1}};
    RaceFlowDisc disc;
    LoadedView view;
    for (const auto &k : cases) {
        // Fresh hooks and a fresh context for each case keep the counts and the screen of one kind
        // of race out of the next.
        PauseHooks hooks;
        RaceContextPtr c(disc.path);
        uint8_t row[RACE_ROW_SIZE];
        RaceRequest request = licence_request(disc, row, "l0b0001");
        request.exam_kind = k.exam_kind;
        /* a career event races the player's own car: the test car's setup */
        FullCarRecord owned;
        memset(&owned, 0, sizeof owned);
        // This first race is started only to read the test car's setup out of its session, and is
        // ended before the race under test begins.
        start_race(c);
        ASSERT_EQ(race_session_copy_car_setup(race_session_of(c.c), 0, &owned.setups[0]), 1);
        race_end(c.c);
        // The first race's scene load has already created a pause screen, so the counters start
        // over. Assigning in place keeps the address that the hooks were given.
        hooks.fake = PauseFake();
        uint32_t rng = 1;
        request.owned_car[0] = &owned;
        request.rng_state = &rng;
        char msg[256] = "";
        testing::internal::CaptureStderr();
        // The scene is loaded only if the start succeeded. The outcome is kept in a variable so
        // that the stderr capture is closed before an assertion can leave the test.
        int started = race_start_prepared(c.c, &request, msg, sizeof msg) && race_load_scene(c.c) == 1;
        testing::internal::GetCapturedStderr();
        ASSERT_TRUE(started) << msg;
        testing::internal::CaptureStdout();
        race_screen_key(c.c, SDLK_ESCAPE, 0);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(hooks.fake.created, 1) << "kind " << k.exam_kind;
        EXPECT_EQ(hooks.fake.flags[0], k.retry) << "kind " << k.exam_kind;
        EXPECT_EQ(hooks.fake.flags[1], k.settings) << "kind " << k.exam_kind;
        EXPECT_EQ(hooks.fake.flags[2], k.confirm) << "kind " << k.exam_kind;
    }
}

/* The scene load makes the pause screen ahead and waits for it to be
 * prepared; a replay has none. */
TEST(RaceScreens, TheSceneLoadMakesThePauseScreenAndWaitsForItsPreparation)
{
    RaceFlowDisc disc;
    LoadedView view;
    PauseHooks hooks;
    // Set before the race starts, because the scene load is what uses it up.
    hooks.fake.prepare_left = 2;
    RaceContextPtr c(disc.path);
    std::string msg;
    ASSERT_EQ(start_arcade(c.c, 1, &msg), 1) << msg;
    // Two polls find the screen unprepared and the third finishes, hence three preparations of a
    // screen created once.
    EXPECT_EQ(race_load_scene(c.c), 0);
    EXPECT_EQ(race_load_scene(c.c), 0);
    EXPECT_EQ(race_load_scene(c.c), 1);
    EXPECT_EQ(hooks.fake.created, 1);
    EXPECT_EQ(hooks.fake.prepared, 3);
    // These ten steps are the recording that the replay then plays.
    for (int i = 0; i < 10; i++)
        race_step(c.c, 1.0 / 60.0);
    char buffer[256];
    ASSERT_EQ(race_start_replay(c.c, buffer, sizeof buffer), 1) << buffer;
    // The replay loads without waiting for a pause screen, and the one kept from the race is
    // destroyed on the way.
    ASSERT_EQ(race_load_scene(c.c), 1);
    EXPECT_EQ(hooks.fake.created, 1) << "a pause screen for the replay";
    EXPECT_EQ(hooks.fake.destroyed, 1) << "the race's kept after it";
}

TEST(RaceScreens, ThePauseScreensAnswers)
{
    // Answer 0 leaves the screen open, 3 goes on with the race, 4 asks to quit and 5 asks for a
    // retry.
    const struct {
        int32_t answer;
        int open, quit, retry;
    } cases[] = {{0, 1, 0, 0}, {3, 0, 0, 0}, {4, 0, 1, 0}, {5, 0, 0, 1}};
    RaceFlowDisc disc;
    LoadedView view;
    for (const auto &k : cases) {
        PauseHooks hooks;
        RaceContextPtr c(disc.path);
        start_race(c);
        testing::internal::CaptureStdout();
        race_screen_key(c.c, SDLK_ESCAPE, 0);
        // The answer is given after the screen opened and takes effect in race_draw_screens, which
        // asks the screen for its result.
        hooks.fake.answer = k.answer;
        race_draw_screens(c.c);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(hooks.fake.destroyed, 1 - k.open) << "answer " << k.answer;
        EXPECT_EQ(race_quit_requested(c.c), k.quit) << "answer " << k.answer;
        EXPECT_EQ(race_take_retry(c.c), k.retry) << "answer " << k.answer;
        /* an answered screen is gone: Esc makes a new one */
        testing::internal::CaptureStdout();
        // With answer 0 the screen is still open, so this press merely sets it aside and created
        // stays at 1. After the other answers it was destroyed, and the press creates a second
        // one.
        race_screen_key(c.c, SDLK_ESCAPE, 0);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(hooks.fake.created, 2 - k.open) << "answer " << k.answer;
    }
}

/* KIVO_RACE_PAUSE "T,k1,k2": the pause opens T s into the race frames,
 * holds the race, and takes each key half a second after the one
 * before; once answered the race runs on and is not paused again. */
TEST(RaceScreens, TheScriptedPauseOpensAtItsTimeAndSendsItsKeysInTurn)
{
    RaceFlowDisc disc;
    LoadedView view;
    PauseHooks hooks;
    // The script reads as a pause at 0.5 s, key 40 at 1.0 s and key 13 at 1.5 s. Set before the
    // context is made, it is there for the whole race.
    EnvSwitch script("KIVO_RACE_PAUSE", "0.5,40,13");
    RaceContextPtr c(disc.path);
    start_race(c);
    testing::internal::CaptureStdout();
    // Frames of a quarter second are exact in binary, so the sums meet 0.5, 1.0 and 1.5 without
    // rounding.
    race_step(c.c, 0.25);
    EXPECT_EQ(hooks.fake.reopened, 0) << "opened before its time";
    race_step(c.c, 0.25);
    EXPECT_EQ(hooks.fake.reopened, 1);
    // The first frame ran 0.25 x 60 = 15 steps; the frame on which the pause opened added none.
    EXPECT_EQ(race_step_count(c.c), 15u) << "the race ran on the frame the pause opened";
    // Each entry gives the keys received up to that time. The entries between two key times and
    // the one long after the last show that no key comes early or twice.
    const struct {
        double clock;
        std::vector<int> keys;
    } timeline[] = {{0.75, {}}, {1.0, {40}}, {1.25, {40}}, {1.5, {40, 13}}, {2.5, {40, 13}}};
    double clock = 0.5;
    for (const auto &k : timeline) {
        // The frames go on counting time while the race stands still, and the script's keys depend
        // on that.
        while (clock < k.clock) {
            race_step(c.c, 0.25);
            clock += 0.25;
        }
        EXPECT_EQ(hooks.fake.keys, k.keys) << "at " << k.clock << " s";
    }
    EXPECT_EQ(race_step_count(c.c), 15u) << "the paused race stepped";
    hooks.fake.answer = 3;
    race_draw_screens(c.c);
    // Eight frames are 2 s, or 120 steps. They lie well past the script's 0.5 s, so a script that
    // could fire again would show in the step count and in reopened.
    for (int i = 0; i < 8; i++)
        race_step(c.c, 0.25);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "race: paused\nrace: pause screen answered 3\n");
    EXPECT_EQ(hooks.fake.reopened, 1) << "paused a second time";
    EXPECT_EQ(hooks.fake.created, 1);
    EXPECT_EQ(race_step_count(c.c), 15u + 120u);
}

namespace {

/* The result screens faked: what was created with which values, the keys
 * they got, and the answer the test gives them. */
struct ResultFake {
    // Separate counters tell which of the two result screens was opened, and whether a pause
    // screen was created as well.
    int licence_created = 0, race_created = 0, pause_created = 0;
    int32_t level = 0;
    uint32_t time_ms = 0, reference_ms = 0;
    std::string label;
    std::vector<int> keys;
    // The test sets done and retry to play the user's choice; drawn counts the frames in which the
    // race's result screen was drawn.
    int done = 0, retry = 0, drawn = 0;
    int screen = 0;
    ResultScreenInfo info = {};
    // The callback and owner handed over when the race's result opens are kept, so a test can see
    // that the rows lead back to its context.
    void (*row)(void *, int32_t, float, float, float, float, const uint8_t *) = nullptr;
    void *row_owner = nullptr;
};

// Hooks for both result screens and for creating a pause screen, since whether Esc made a pause is
// part of what the tests ask.
struct ResultHooks {
    ResultFake fake;
    ResultHooks()
    {
        RacePresentHooks h = {};
        h.user = &fake;
        h.raceui_licence_result_create = [](void *u, DiscVolume *, int32_t level, uint32_t time_ms, const char *code,
                                            uint32_t reference_ms, void *) {
            ResultFake *f = (ResultFake *)u;
            f->licence_created++;
            f->level = level, f->time_ms = time_ms, f->reference_ms = reference_ms;
            // A null code becomes an empty label, because a std::string must not be built from a
            // null pointer.
            f->label = code ? code : "";
            return (ResultScreen *)&f->screen;
        };
        h.raceui_result_open = [](void *u, DiscVolume *, void (*row)(void *, int32_t, float, float, float, float,
                                                                    const uint8_t *),
                                  void *owner) {
            ((ResultFake *)u)->race_created++;
            ((ResultFake *)u)->row = row;
            ((ResultFake *)u)->row_owner = owner;
            return (ResultScreen *)&((ResultFake *)u)->screen;
        };
        h.raceui_result_key = [](void *u, ResultScreen *, int key) { ((ResultFake *)u)->keys.push_back(key); };
        // The standings are copied at each update, so a test can read them after the draw has
        // returned.
        h.raceui_result_update = [](void *u, ResultScreen *, const ResultScreenInfo *info, float) {
            ((ResultFake *)u)->info = *info;
        };
        h.raceui_result_done = [](void *u, ResultScreen *) { return ((ResultFake *)u)->done; };
        h.raceui_result_draw = [](void *u, ResultScreen *) { ((ResultFake *)u)->drawn++; };
        h.raceui_result_retry_chosen = [](void *u, ResultScreen *) { return ((ResultFake *)u)->retry; };
        // A screen counts as ready as soon as it exists, so opening needs no further polls.
        h.result_screen_ready = [](void *, ResultScreen *s) { return s != nullptr ? 1 : 0; };
        h.raceui_pause_create = [](void *u, DiscVolume *, int, int, int, void (*)(void *, const char *), void *) {
            ((ResultFake *)u)->pause_created++;
            return (PauseScreen *)&((ResultFake *)u)->screen;
        };
        race_set_present_hooks(&h);
    }
    ~ResultHooks() { race_set_present_hooks(nullptr); }
};

/* A one-lap licence test of kind 1 on the oval on the computer driver,
 * run to the player's finish; its examination then decided with `award`
 * and 65,432 ms. */
void decide_licence(RaceContext *c, int32_t award)
{
    // The examination lives in the simulation's own memory: the race structure leads to its
    // context, where the award and the best lap are written directly in place of the game's own
    // decision.
    uint32_t context = guest_get(race_session_guest_race(race_session_of(c)), RACE_CONTEXT);
    guest_write_i32(context + GUEST_CONTEXT_EXAM, award);
    guest_write_i32(context + GUEST_CONTEXT_BEST_LAP, 65432);
}

// An assertion that fails in here leaves only this helper, and the calling test goes on. The row
// is static so that it stays valid after the helper returns, while the race is still going.
void finish_licence_test(RaceFlowDisc &disc, RaceContext *c, int32_t award)
{
    static uint8_t row[RACE_ROW_SIZE];
    RaceRequest request = licence_request(disc, row, "l0a01");
    char msg[256];
    ASSERT_EQ(race_start_prepared(c, &request, msg, sizeof msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c), 1);
    run_to_finish(c);
    decide_licence(c, award);
}

} // namespace

/* A decided licence test opens its licence result, which then takes Esc
 * and the arrows before the pause, and plays the scripted keys. */
TEST(RaceScreens, TheLicenceResultTakesEscapeAndItsScriptedKeys)
{
    EnvSwitch autopilot("KIVO_RACE_AUTOPILOT", "1");
    EnvSwitch speed("KIVO_RACE_SPEED", "8");
    // Pairs of seconds and key code: 38 at 0.5 s and 40 at 2 s after the result opened.
    EnvSwitch script("KIVO_LICENSE_RESULT_KEYS", "0.5:38,2:40");
    RaceFlowDisc disc;
    LoadedView view;
    ResultHooks hooks;
    RaceContextPtr c(disc.path);
    // An award of -2 leaves the test undecided, so the player's finish alone opens no screen.
    finish_licence_test(disc, c.c, -2);
    testing::internal::CaptureStdout();
    race_draw_screens(c.c);
    EXPECT_EQ(hooks.fake.licence_created, 0) << "an undecided test waits";
    // Award 3 decides the same finished race, and the next draw opens the screen with 3 as its
    // level.
    decide_licence(c.c, 3);
    race_draw_screens(c.c);
    std::string out = testing::internal::GetCapturedStdout();
    ASSERT_EQ(hooks.fake.licence_created, 1) << out;
    EXPECT_EQ(hooks.fake.race_created, 0);
    EXPECT_EQ(hooks.fake.level, 3);
    EXPECT_EQ(hooks.fake.time_ms, 65432u);
    EXPECT_EQ(hooks.fake.label, "l0a01");
    EXPECT_NE(out.find("race: licence result screen open\n"), std::string::npos) << out;

    // Unlike the pause screen, this one gets Esc, as 27, and does not get Return: of the seven
    // keys sent, five arrive.
    for (int32_t key : {SDLK_ESCAPE, SDLK_RETURN, SDLK_RIGHT, SDLK_LEFT, SDLK_DOWN, SDLK_UP, SDLK_a})
        race_screen_key(c.c, key, 0);
    EXPECT_EQ(hooks.fake.keys, (std::vector<int>{27, 39, 37, 40, 38}));
    EXPECT_EQ(hooks.fake.pause_created, 1) << "Esc went to the licence result (one screen: the scene load's)";

    /* the script's two pairs, each once, as its time comes */
    hooks.fake.keys.clear();
    MainLoopState loop = {};
    testing::internal::CaptureStdout();
    // Twelve frames of 0.25 s make 3 s, which passes both of the script's times. Two keys and no
    // more show that a pair is played once.
    for (int i = 0; i < 12; i++) {
        race_run_frame(c.c, &loop, 0.25f, nullptr);
        race_draw_screens(c.c);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(hooks.fake.keys, (std::vector<int>{38, 40}));
    /* the list is read anew each frame: a malformed one plays nothing, a
     * longer one its next pair once */
    const struct {
        // The screen has been up for over 2.5 s by now, so the third pair would be due at once.
        // The first five lists each have one error: a stray letter, a missing key, a wrong
        // separator, a negative time, a trailing comma. The good list plays only 39, as its first
        // two pairs were played already.
        const char *script;
        std::vector<int> keys;
    } scripts[] = {{"0.5:38,2:40,2.5:x39", {}}, {"0.5:38,2:40,2.5", {}},   {"0.5:38;2:40,2.5:39", {}},
                   {"0.5:38,2:40,-1:39", {}},    {"0.5:38,2:40,2.5:39,", {}}, {"0.5:38,2:40,2.5:39", {39}}};
    for (const auto &k : scripts) {
        hooks.fake.keys.clear();
        EnvSwitch again("KIVO_LICENSE_RESULT_KEYS", k.script);
        testing::internal::CaptureStdout();
        race_run_frame(c.c, &loop, 0.25f, nullptr);
        race_draw_screens(c.c);
        // The second frame reads the same list again and must add no key.
        race_run_frame(c.c, &loop, 0.25f, nullptr);
        race_draw_screens(c.c);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(hooks.fake.keys, k.keys) << k.script;
    }

    /* the main loop retries only a result left by RETRY */
    EXPECT_EQ(race_result_screen_shown(c.c), 1);
    EXPECT_EQ(race_licence_result_showing(c.c), 1) << "still open";
    // Done without retry means the screen was left by EXIT and no longer counts as showing; with
    // retry set as well it counts again, which is how the main loop learns of the RETRY.
    hooks.fake.done = 1;
    EXPECT_EQ(race_licence_result_showing(c.c), 0) << "left by EXIT";
    hooks.fake.retry = 1;
    EXPECT_EQ(race_licence_result_showing(c.c), 1) << "left by RETRY";
}

namespace {

/* A virtual game controller, detached with the object. */
struct VirtualPad {
    // Stays negative when no device was attached; the tests check it, and the destructor detaches
    // only a real one.
    int device = -1;
    VirtualPad()
    {
        SDL_VirtualJoystickDesc desc;
        SDL_zero(desc);
        // SDL reads the version to know the layout of the descriptor, so it is filled in after the
        // structure is zeroed.
        desc.version = SDL_VIRTUAL_JOYSTICK_DESC_VERSION;
        desc.type = SDL_JOYSTICK_TYPE_GAMECONTROLLER;
        // The full sets of axes and buttons let the tests use SDL_CONTROLLER_BUTTON values
        // directly as the stick's button numbers.
        desc.naxes = SDL_CONTROLLER_AXIS_MAX;
        desc.nbuttons = SDL_CONTROLLER_BUTTON_MAX;
        desc.vendor_id = 0x045e;
        desc.product_id = 0x028e;
        desc.name = "Virtual Controller";
        device = SDL_JoystickAttachVirtualEx(&desc);
    }
    ~VirtualPad()
    {
        if (device >= 0)
            SDL_JoystickDetachVirtual(device);
        // The pads are closed after the detach, so the input code does not carry a handle to the
        // vanished device into the next test.
        input_close_pads();
    }
    /* the stick of the pad in `slot` (null without one) */
    static SDL_Joystick *stick(int slot)
    {
        SDL_GameController *pad = input_get_pad(slot);
        // The stick belongs to the controller returned for the slot, so callers use it but do not
        // close it.
        return pad ? SDL_GameControllerGetJoystick(pad) : nullptr;
    }
};

} // namespace

namespace {

// One call of the plate hook. The overlay may draw a plate without a key, which is kept with an
// empty one and sorted out by captions().
struct PlateCall {
    std::string key;
    float strength;
    int logo;
};

/* The race display faked: the replay plates drawn and the car the
 * followed-car name names. */
struct ReplayDisplay {
    // Static because the hooks capture nothing and their user pointer is taken up by the display's
    // storage. Only one ReplayDisplay may be in use at a time, and its constructor clears what the
    // last one left.
    static std::vector<PlateCall> plates;
    static int32_t named_car;
    int hud = 0;
    ReplayDisplay()
    {
        plates.clear();
        named_car = -1;
        RacePresentHooks h = {};
        h.user = &hud;
        // The user pointer doubles as the display handle; it only has to be non-null and is not
        // looked into.
        h.hud_create = [](void *u, DiscVolume *) { return (RaceHud *)u; };
        h.hud_draw_replay_plate = [](void *, RaceHud *, const char *key, float strength, int logo) {
            plates.push_back({key ? key : "", strength, logo});
        };
        h.hud_draw_followed_car_name = [](void *, RaceHud *, const char *, int32_t car, int32_t, uint32_t, int,
                                          float) { named_car = car; };
        race_set_present_hooks(&h);
    }
    ~ReplayDisplay() { race_set_present_hooks(nullptr); }
    /* the captions drawn by one overlay */
    static std::vector<PlateCall> captions(RaceContext *c)
    {
        // Emptying the list first limits the result to this one overlay. The draw also updates
        // named_car, and the tests use that side effect.
        plates.clear();
        race_draw_overlay(c);
        std::vector<PlateCall> out;
        for (const PlateCall &p : plates)
            if (!p.key.empty())
                out.push_back(p);
        return out;
    }
};
std::vector<PlateCall> ReplayDisplay::plates;
int32_t ReplayDisplay::named_car;

} // namespace

/* The replay keys: the camera mode and music captions fade in, hold and
 * are gone after 2.75 s; Up and Down pick the followed car among the two. */
TEST(RaceScreens, TheReplayKeysShowTheirCaptionsAndPickTheFollowedCar)
{
    RaceFlowDisc disc;
    LoadedView view;
    ReplayDisplay display;
    RaceContextPtr c(disc.path);
    start_race(c);
    // The race runs 400 steps, about 6.7 s, to have a recording for the replay.
    for (int i = 0; i < 400; i++)
        race_step(c.c, 1.0 / 60.0);
    char msg[256];
    ASSERT_EQ(race_start_replay(c.c, msg, sizeof msg), 1) << msg;
    ASSERT_EQ(race_load_scene(c.c), 1);
    testing::internal::CaptureStdout();
    EXPECT_TRUE(ReplayDisplay::captions(c.c).empty());

    race_screen_key(c.c, SDLK_d, 0);
    EXPECT_TRUE(ReplayDisplay::captions(c.c).empty()) << "a caption starts unseen";
    // Six steps are 0.1 s, and 0.1 / 0.25 gives the strength of 0.4 expected below.
    for (int i = 0; i < 6; i++)
        race_step(c.c, 1.0 / 60.0);
    std::vector<PlateCall> shown = ReplayDisplay::captions(c.c);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].key, "ReplayModeDive");
    EXPECT_NEAR(shown[0].strength, 0.4f, 1e-3) << "0.1 s into its quarter second fade";
    EXPECT_EQ(shown[0].logo, 0);

    // The camera key has three modes in turn, and the music and speed keys two states each. With
    // the press above, the list brings all three back to where they began, and the pad's expected
    // captions further down count on that.
    const struct {
        int32_t key;
        const char *caption;
    } cases[] = {{SDLK_d, "ReplayModeNormalDisplay"}, {SDLK_d, "ReplayModeNormal"}, {SDLK_m, "ReplayModeBGMOff"},
                 {SDLK_m, "ReplayModeBGMOn"},         {SDLK_f, "ReplayModeAccelerate"}, {SDLK_f, "ReplayModeNormalSpeed"}};
    for (const auto &k : cases) {
        race_screen_key(c.c, k.key, 0);
        // Half a second is past the fade and well inside the hold, so the strength is full. One
        // caption in the list means that the new one has replaced the one before.
        for (int i = 0; i < 30; i++)
            race_step(c.c, 1.0 / 60.0);
        shown = ReplayDisplay::captions(c.c);
        ASSERT_EQ(shown.size(), 1u) << k.caption;
        EXPECT_EQ(shown[0].key, k.caption);
        EXPECT_FLOAT_EQ(shown[0].strength, 1.0f) << k.caption;
    }
    // With the 30 steps already run since the last key, this makes 170 steps or 2.83 s, just past
    // the end of the caption.
    for (int i = 0; i < 140; i++)
        race_step(c.c, 1.0 / 60.0);
    EXPECT_TRUE(ReplayDisplay::captions(c.c).empty()) << "gone after 2.75 s";

    /* Up and Down wrap over the two official cars; the others show nothing */
    const struct {
        int32_t key, car;
    } picks[] = {{SDLK_DOWN, 1}, {SDLK_DOWN, 0}, {SDLK_UP, 1}, {SDLK_z, 1}, {SDLK_RETURN, 1}};
    for (const auto &p : picks) {
        race_screen_key(c.c, p.key, 0);
        // Called only for the overlay it draws, which names the followed car.
        ReplayDisplay::captions(c.c);
        EXPECT_EQ(ReplayDisplay::named_car, p.car) << p.key;
    }
    EXPECT_TRUE(ReplayDisplay::captions(c.c).empty());

    /* the pad's X, B and D-pad down: camera mode, music, next car */
    {
        // The pad lives in a block of its own, so it is gone again before the Esc check at the
        // end.
        VirtualPad virtual_pad;
        ASSERT_GE(virtual_pad.device, 0) << SDL_GetError();
        SDL_Joystick *stick = VirtualPad::stick(0);
        ASSERT_NE(stick, nullptr);
        // The third button picks a car and has no caption. Music off still shows then: its press
        // lies 62 steps back, about one second, inside the caption's 2.75 s.
        const struct {
            SDL_GameControllerButton button;
            const char *caption;
            int32_t car;
        } buttons[] = {{SDL_CONTROLLER_BUTTON_X, "ReplayModeDive", 1},
                       {SDL_CONTROLLER_BUTTON_B, "ReplayModeBGMOff", 1},
                       {SDL_CONTROLLER_BUTTON_DPAD_DOWN, "ReplayModeBGMOff", 0}};
        for (const auto &k : buttons) {
            SDL_JoystickSetVirtualButton(stick, k.button, 1);
            SDL_GameControllerUpdate();
            // The button is held over 30 steps. If each step counted as a press, the mode would
            // run on past the caption expected here.
            for (int i = 0; i < 30; i++)
                race_step(c.c, 1.0 / 60.0);
            SDL_JoystickSetVirtualButton(stick, k.button, 0);
            SDL_GameControllerUpdate();
            race_step(c.c, 1.0 / 60.0);
            shown = ReplayDisplay::captions(c.c);
            ASSERT_EQ(shown.size(), 1u) << k.caption;
            EXPECT_EQ(shown[0].key, k.caption);
            EXPECT_EQ(ReplayDisplay::named_car, k.car) << k.caption;
        }
        // B also serves as a back button elsewhere, but here it has only switched the music.
        EXPECT_EQ(race_quit_requested(c.c), 0);
    }
    // In a replay Esc asks to quit directly, with no pause screen in between.
    race_screen_key(c.c, SDLK_ESCAPE, 0);
    EXPECT_EQ(race_quit_requested(c.c), 1);
    testing::internal::GetCapturedStdout();
}

/* The standings handed to a race's result screen: times in ordinary
 * races, and in the machine test the score kind of its test (5 for tests
 * 1 and 2, else 4 with the cars' top speeds) and the speed unit. */
TEST(RaceScreens, TheResultScreensScoreKindFollowsTheMachineTest)
{
    EnvSwitch autopilot("KIVO_RACE_AUTOPILOT", "1");
    EnvSwitch speed("KIVO_RACE_SPEED", "8");
    RaceFlowDisc disc;
    LoadedView view;
    ResultHooks hooks;
    RaceContextPtr c(disc.path);
    race_set_laps(c.c, 1);
    start_race(c);
    run_to_finish(c.c);
    const RaceSession *s = race_session_of(c.c);
    uint32_t car[2] = {race_session_car_address(s, 0), race_session_car_address(s, 1)};
    // Two distinct values are placed in the cars' memory for the standings to pick up. In score
    // kind 4 they come back as the speeds, and in the other kinds the current speed is shown.
    guest_write_f32(car[0] + 1740, 61.5f);
    guest_write_f32(car[1] + 1740, 58.25f);
    // In mode 15 laps 1 and 2 are scored as kind 5, laps 3 and 0 as kind 4, and both with the
    // speed unit set. Mode 0 gives kind 0 without it.
    const struct {
        int32_t mode, laps, kind, mph;
    } cases[] = {{0, 1, 0, 0}, {15, 1, 5, 1}, {15, 2, 5, 1}, {15, 3, 4, 1}, {15, 0, 4, 1}};
    testing::internal::CaptureStdout();
    for (const auto &k : cases) {
        // Mode and laps are changed on the race already finished: each draw hands the open screen
        // new standings, so one race serves the five cases and only one screen is created.
        race_set_mode(c.c, k.mode);
        race_set_laps(c.c, k.laps);
        race_draw_screens(c.c);
        const ResultScreenInfo &info = hooks.fake.info;
        EXPECT_EQ(info.count, 2);
        EXPECT_EQ(info.mode, k.kind) << k.mode << " " << k.laps;
        EXPECT_EQ(info.mph, k.mph) << k.mode << " " << k.laps;
        RaceCarStatus st;
        ASSERT_EQ(race_player_status(c.c, &st), 1);
        EXPECT_EQ(info.finished[0], 1);
        EXPECT_EQ(info.time_ms[0], st.lap_start) << "the total time once finished";
        if (k.kind == 4) {
            EXPECT_FLOAT_EQ(info.speed[0], 61.5f);
            EXPECT_FLOAT_EQ(info.speed[1], 58.25f);
        } else {
            EXPECT_FLOAT_EQ(info.speed[0], st.speed);
        }
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(hooks.fake.race_created, 1);
    EXPECT_NE(hooks.fake.row, nullptr) << "the rows draw their cars through the race";
    EXPECT_EQ(hooks.fake.row_owner, (void *)c.c);
    race_screen_key(c.c, SDLK_ESCAPE, 0);
    EXPECT_EQ(hooks.fake.pause_created, 1) << "no pause once the player finished (one screen: the scene load's)";
}


/* Player 1's pad: Start pauses, the D-pad, A and B reach the pause
 * screen, each on its press; a button held over the frames counts once. */
TEST(RaceScreens, PlayerOnesPadTakesEachButtonOnItsPress)
{
    RaceFlowDisc disc;
    LoadedView view;
    PauseHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c);
    VirtualPad virtual_pad;
    ASSERT_GE(virtual_pad.device, 0) << SDL_GetError();
    SDL_Joystick *stick = VirtualPad::stick(0);
    ASSERT_NE(stick, nullptr);
    // The order matters: the button is set, SDL takes over the new state, and only then does the
    // race step read it. Without the update the step would still see the previous state.
    auto frame = [&](SDL_GameControllerButton button, int down) {
        SDL_JoystickSetVirtualButton(stick, button, (Uint8)down);
        SDL_GameControllerUpdate();
        race_step(c.c, 1.0 / 60.0);
    };
    testing::internal::CaptureStdout();
    frame(SDL_CONTROLLER_BUTTON_START, 1);
    frame(SDL_CONTROLLER_BUTTON_START, 1);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "race: paused\n") << "held Start pauses once";
    EXPECT_EQ(hooks.fake.created, 1);
    // Start is released before the other buttons are tried, so that none of the frames below
    // contains a second press of it.
    frame(SDL_CONTROLLER_BUTTON_START, 0);
    // A and B both arrive as 13, the code that Return gives on the keyboard.
    const struct {
        SDL_GameControllerButton button;
        int code;
    } cases[] = {{SDL_CONTROLLER_BUTTON_DPAD_DOWN, 40}, {SDL_CONTROLLER_BUTTON_DPAD_UP, 38},
                 {SDL_CONTROLLER_BUTTON_DPAD_LEFT, 37}, {SDL_CONTROLLER_BUTTON_DPAD_RIGHT, 39},
                 {SDL_CONTROLLER_BUTTON_A, 13},         {SDL_CONTROLLER_BUTTON_B, 13}};
    for (const auto &k : cases) {
        // Down, down, up, down, up: the held second frame adds nothing and the press after the
        // release counts again, which makes two codes for each button.
        hooks.fake.keys.clear();
        frame(k.button, 1);
        frame(k.button, 1);
        frame(k.button, 0);
        frame(k.button, 1);
        frame(k.button, 0);
        EXPECT_EQ(hooks.fake.keys, (std::vector<int>{k.code, k.code})) << k.button;
    }
    EXPECT_EQ(hooks.fake.created, 1);
}


namespace {

// The arguments of one text draw. The byte pointer passed along with them is not kept.
struct TableText {
    std::string font, text;
    float x, y;
    int32_t align;
};

/* A race display that keeps the texts drawn on it. */
struct TableDisplay {
    // Shared by the capture-free hooks as the plates above are, so the constructor empties it for
    // each new display.
    static std::vector<TableText> texts;
    int hud = 0;
    TableDisplay()
    {
        texts.clear();
        RacePresentHooks h = {};
        h.user = &hud;
        h.hud_create = [](void *u, DiscVolume *) { return (RaceHud *)u; };
        h.hud_draw_text = [](void *, RaceHud *, const char *font, float x, float y, int32_t align, const uint8_t *,
                             const char *text) {
            texts.push_back({font, text, x, y, align});
            return 1;
        };
        race_set_present_hooks(&h);
    }
    ~TableDisplay() { race_set_present_hooks(nullptr); }
    /* the time column's texts from the top row down */
    static std::vector<std::string> times()
    {
        std::vector<std::string> out;
        // The time column is recognised by its font string alone, so a change of that font in the
        // table has to be made here too.
        for (const TableText &t : texts)
            if (t.font == "hc_20#1*91,91")
                out.push_back(t.text);
        return out;
    }
};
std::vector<TableText> TableDisplay::texts;

// Builds one line of the standings. A car still out is given finished 0 and a time of 0, and the
// table must not show that time.
RacePositionEntry row(int32_t id, int32_t official, const char *name, int32_t finished, int32_t ms)
{
    RacePositionEntry r = {};
    r.id = id;
    r.official = official;
    snprintf(r.name, sizeof r.name, "%s", name);
    r.finished = finished;
    r.finish_time = ms;
    return r;
}

} // namespace

/* The native result table: seven rows at a time, the winner's time and
 * the others' gaps, "Running..." for a car still out; the scroll clamped
 * to rows - 7, and a change of rows or scroll printed once. */
TEST(RaceScreens, TheNativeResultTableShowsSevenRowsWithTheirGaps)
{
    RaceFlowDisc disc;
    LoadedView view;
    TableDisplay display;
    RaceContextPtr c(disc.path);
    start_race(c);
    // The rows are in place order and the table keeps that order: the fourth has a far longer time
    // than the fifth and still prints as place 4.
    std::vector<RacePositionEntry> rows = {
        row(3, 0, "phantom_a", 1, 83456),  row(0, 1, "testcar", 1, 84456),   row(1, 1, "testcar", 1, 90000),
        row(7, 0, "phantom_b", 1, 3723456), row(4, 0, "phantom_c", 1, 95000), row(5, 0, "phantom_d", 1, 96001),
        row(6, 0, "phantom_e", 1, 97000),  row(8, 0, "phantom_f", 0, 0)};
    testing::internal::CaptureStdout();
    race_draw_native_result(c.c, rows.data(), 8, 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(out, "native result: rows=8 scroll=0 visible=7\n"
                   "native result row: place=1 id=3 official=0 time=83456 gap=0 name=phantom_a\n"
                   "native result row: place=2 id=0 official=1 time=84456 gap=1000 name=testcar\n"
                   "native result row: place=3 id=1 official=1 time=90000 gap=6544 name=testcar\n"
                   "native result row: place=4 id=7 official=0 time=3723456 gap=3640000 name=phantom_b\n"
                   "native result row: place=5 id=4 official=0 time=95000 gap=11544 name=phantom_c\n"
                   "native result row: place=6 id=5 official=0 time=96001 gap=12545 name=phantom_d\n"
                   "native result row: place=7 id=6 official=0 time=97000 gap=13544 name=phantom_e\n");
    // Times split into minutes, seconds and milliseconds: 83456 is 1'23.456. The gap 3723456 -
    // 83456 = 3640000 reads +60'40.000, since minutes run past 59 and no hours are split off.
    EXPECT_EQ(TableDisplay::times(), (std::vector<std::string>{"1'23.456", "+0'01.000", "+0'06.544", "+60'40.000",
                                                               "+0'11.544", "+0'12.545", "+0'13.544"}));
    ASSERT_FALSE(TableDisplay::texts.empty());
    EXPECT_EQ(TableDisplay::texts[0].text, "Results");
    EXPECT_EQ(TableDisplay::texts[0].align, 3);

    /* the same table again prints nothing; a scroll past the end stops at
     * rows - 7, which shows the car still out */
    const struct {
        // The order of the cases counts, because printing depends on the table shown before.
        // Scroll 5 is cut to 8 - 7 = 1, so the following scroll 1 is no change and prints nothing;
        // with 7 rows or fewer the scroll is always 0, and a negative one becomes 0 too.
        int32_t count, scroll;
        const char *printed;
    } cases[] = {{8, 0, ""},
                 {8, 5, "native result: rows=8 scroll=1 visible=7\n"},
                 {8, 1, ""},
                 {7, 3, "native result: rows=7 scroll=0 visible=7\n"},
                 {3, -2, "native result: rows=3 scroll=0 visible=3\n"}};
    for (const auto &k : cases) {
        TableDisplay::texts.clear();
        testing::internal::CaptureStdout();
        race_draw_native_result(c.c, rows.data(), k.count, k.scroll);
        out = testing::internal::GetCapturedStdout();
        // Only the first line is compared. When nothing was printed, find returns npos, npos + 1
        // wraps to 0, and the empty string is compared.
        EXPECT_EQ(out.substr(0, out.find('\n') + 1), k.printed) << k.count << " " << k.scroll;
    }
    TableDisplay::texts.clear();
    testing::internal::CaptureStdout();
    race_draw_native_result(c.c, rows.data(), 8, 1);
    testing::internal::GetCapturedStdout();
    std::vector<std::string> times = TableDisplay::times();
    ASSERT_EQ(times.size(), 7u);
    EXPECT_EQ(times[0], "+0'01.000") << "the winner's row scrolled away, the gaps stay";
    EXPECT_EQ(times[6], "Running...");
}

/* The table on llvmpipe: the dark panel, the player's row lit grey and
 * the others darkened, on the 640 x 448 screen (shown in a 640 x 480
 * window). */
TEST(RaceScreens, TheNativeResultTablesPanelAndRows)
{
    // The window is opened outside the inner block and closed after it, so the context is
    // destroyed while the window still exists.
    ASSERT_EQ(ui_test_window_open(), 0);
    {
        RaceFlowDisc disc;
        LoadedView view;
        // No presentation hooks are installed in this test, so the panel and rows are drawn by the
        // real video code.
        RaceContextPtr c(disc.path);
        ASSERT_NE(c.c, nullptr);
        std::vector<RacePositionEntry> rows;
        // The second row gets id 0 and the official flag, which makes it the player's; the other
        // ids are i + 1, so none of them is 0.
        for (int32_t i = 0; i < 8; i++)
            rows.push_back(row(i == 1 ? 0 : i + 1, i == 1, "car", 1, 90000 + i));
        video_begin_frame();
        video_set_virtual_screen(640.0f, 448.0f);
        testing::internal::CaptureStdout();
        race_draw_native_result(c.c, rows.data(), 8, 0);
        testing::internal::GetCapturedStdout();
        // The drawn quads are flushed before the pixels are read, and the pixels are read before
        // the frame ends; an earlier read could miss the table.
        video_flush_quads();
        int w = 0, h = 0;
        uint8_t *pixels = video_read_frame(&w, &h);
        video_end_frame();
        ASSERT_NE(pixels, nullptr);
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
        // Points are given on the 448-line screen and scaled to the window's 480 lines: y 190
        // becomes 203.57 and reads pixel row 203. The width is 640 in both, so x needs no scaling.
        // A pixel is four bytes, of which the first three are compared.
        auto at = [&](float x, float y) {
            const uint8_t *p = &pixels[((size_t)(y * 480.0f / 448.0f) * 640 + (size_t)x) * 4];
            return std::vector<int>{p[0], p[1], p[2]};
        };
        const struct {
            float x, y;
            std::vector<int> rgb;
            const char *what;
        } where[] = {{300, 100, {6, 6, 8}, "panel above the rows"},
                     {300, 150, {6, 6, 8}, "first row, not the player's"},
                     {300, 190, {28, 28, 30}, "second row, the player's"},
                     {300, 430, {6, 6, 8}, "panel below the rows"},
                     {30, 200, {0, 0, 0}, "outside the panel"}};
        for (const auto &k : where) {
            std::vector<int> got = at(k.x, k.y);
            // A tolerance of 2 per channel allows for rounding in the blending and still separates
            // the lit row's 28 from the dark panel's 6.
            for (int ch = 0; ch < 3; ch++)
                EXPECT_NEAR(got[ch], k.rgb[ch], 2) << k.what << " channel " << ch;
        }
        // The pixel buffer belongs to the caller and comes from malloc, so it is released with
        // free.
        free(pixels);
    }
    ui_test_window_close();
}

/* A field of eight (the player and seven phantoms) run to its end: the
 * result movie is never drawn, nor the table while a car is still out;
 * once every car finished the table shows seven of the eight rows. */
TEST(RaceScreens, ALargeFieldShowsTheNativeTableOnceEveryCarFinished)
{
    EnvSwitch autopilot("KIVO_RACE_AUTOPILOT", "1");
    EnvSwitch speed("KIVO_RACE_SPEED", "8");
    RaceHooks race_hooks;
    RaceDisc disc;
    std::string path = race_disc_with_phantoms(disc, 8);
    /* the table's quads are drawn for real */
    ASSERT_EQ(ui_test_window_open(), 0);
    struct WindowClose {
        // Closes the window on each way out, a failed assertion included. Declared before the
        // context, it is destroyed after it, so the window outlasts the race.
        ~WindowClose() { ui_test_window_close(); }
    } window;
    PhantomsOn on;
    LoadedView view;
    // The result hooks carry no text or quad drawing, so the native table goes to the open window
    // while the movie's draws are only counted.
    ResultHooks hooks;
    RaceContextPtr c(path);
    race_set_laps(c.c, 1);
    start_phantom_field(c, 8);
    std::string out;
    int frames = 0, player_finished = -1;
    // The loop ends with the first printed table. The limit of 20000 frames turns a race that
    // never finishes into a failed check in place of an endless run.
    for (; frames < 20000 && out.find("native result: rows=") == std::string::npos; frames++) {
        race_step(c.c, 1.0 / 60.0);
        // The time since the finish is negative until the player crosses the line; the first frame
        // at which it is not is remembered.
        if (player_finished < 0 && race_time_since_finish(c.c) >= 0.0)
            player_finished = frames;
        video_begin_frame();
        testing::internal::CaptureStdout();
        race_draw_screens(c.c);
        out += testing::internal::GetCapturedStdout();
        video_end_frame();
    }
    // The race's result screen is still opened once, though a field of eight never has it drawn.
    EXPECT_EQ(hooks.fake.race_created, 1);
    EXPECT_EQ(hooks.fake.drawn, 0) << "the movie is not drawn for eight rows";
    ASSERT_GE(player_finished, 0);
    // frames has been raised once more after the frame that printed, so frames - 1 is the frame of
    // the table and the player must have finished before it.
    EXPECT_LT(player_finished, frames - 1) << "the phantoms finished after the player";
    RacePositionEntry rows[RACE_RESULT_CARS];
    int32_t count = race_session_copy_positions(race_session_of(c.c), rows, RACE_RESULT_CARS);
    ASSERT_EQ(count, 8);
    for (int32_t i = 0; i < count; i++)
        EXPECT_EQ(rows[i].finished, 1) << i;
    ASSERT_NE(out.find("native result: rows=8 scroll=0 visible=7\nnative result row: place=1 "), std::string::npos)
        << frames << " frames\n" << out;
    // One more frame with the same rows and scroll: the table is drawn again but prints nothing,
    // because neither has changed.
    video_begin_frame();
    testing::internal::CaptureStdout();
    race_draw_screens(c.c);
    EXPECT_EQ(testing::internal::GetCapturedStdout(), "") << "printed once";
    video_end_frame();
}
