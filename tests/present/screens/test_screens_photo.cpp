/* The photo camera read-out: each read-out the movie asks for from the
 * live shot record, hostile shot values, the movie's clock, the
 * viewfinder rectangle, missing movies, and the test disc's read-out
 * movie drawn on Mesa. */
#include "present/screens/screens_testing.h"
#include "tests/present/screens/screens_picture.h"
#include "tests/present/screens/screens_support.h"
#include "tools/fixture/fixture_strb_screens.h"

#include <math.h>
#include <stb/stb_image_write.h>
#include <stdint.h>

#include <array>
#include <functional>

namespace {

/* Entry 3 (2.25) and 16 (22) show the cut to tenths: printf's own
 * rounding would give 2.2 for 2.25. */
const float kApertures[RACEUI_PHOTO_APERTURES] = {1.4f, 2.0f, 2.83f, 2.25f, 4.0f,  4.5f,  5.6f,  6.3f, 8.0f,
                                                   9.0f, 10.f, 11.f,  13.f,  14.f,  16.f,  19.f,  22.f};
// A negative code -n is 1/n second, a positive one counts hundredths of a second, and 0 is one
// second. The entries are not sorted, so the tests pick them by index: entry 1 is 50, half a
// second, and entry 13 is 1, a hundredth.
const int32_t kShutters[RACEUI_PHOTO_SHUTTERS] = {-250, 50, 0, -1000, -4000, -60, -30, -15, -8, -4,
                                                  -2,   100, 200, 1, -3, -125, -500, -2000, -8000};

// Sends one command without arguments straight to the screen's entry point, so no movie action is
// needed to reach a read-out. handled may stay null when a test looks at the value alone.
StrbValue ask(RacePhotoScreen *s, const char *name, int *handled = nullptr)
{
    return screen_call(raceui_photo_command_entry, s, name, {}, handled);
}

// Gives each test a screen over a movie without actions, so the only commands are those the test
// sends itself. The screen holds the address of shot, which is why a test can change a field after
// create and see it in the next answer.
class PhotoTest : public ::testing::Test {
  protected:
    // TearDown runs before the members are destroyed, so the screen goes away while the volume and
    // the shot still exist.
    ScreenVolume disc;
    PhotoShot shot = {};
    RacePhotoScreen *screen = nullptr;
    void SetUp() override
    {
        disc.add_race_text({{"Photo", "Photo"}});
        disc.add("/menu/common/racephoto.strb", movie_with_actions(StrbActions()));
        // A fatal failure here skips the test body but not TearDown; screen is then still null,
        // which raceui_photo_destroy accepts.
        ASSERT_NE(disc.open(), nullptr);
        shot.focal = 50.0f;
        // aperture is a table index held as a float, not an f-number: 1.0 selects entry 1, F 2.0.
        // shutter_index stays 0 from the initializer and selects entry 0, 1/250.
        shot.aperture = 1.0f;
        screen = raceui_photo_create(disc.volume, &shot, kApertures, kShutters);
        ASSERT_NE(screen, nullptr);
    }
    void TearDown() override { raceui_photo_destroy(screen); }
};

} // namespace

// Table indexes are clamped to the ends: shutter -7 reads entry 0 and INT32_MAX reads entry 18.
// Exposure is brightness / 8 to one decimal, with halves going away from zero: 2 gives 0.25 and
// shows +0.3, -3 gives -0.375 and shows -0.4. A brightness that is not finite shows +0.0.
TEST_F(PhotoTest, TextReadOutsFromTheShot)
{
    // The aperture index is cut, not rounded, before the lookup: 2.9 picks entry 2 (2.83) and
    // shows 2.8, while 3.0 picks entry 3 (2.25) and shows 2.3. The focal length is rounded
    // instead, 35.5 to 36, and a huge one is held at INT32_MAX. Camera numbers start at 1, so the
    // last preset index needs more than an int32_t can hold.
    const struct {
        std::function<void(PhotoShot &)> set;
        const char *name;
        const char *text;
    } cases[] = {
        {[](PhotoShot &p) { p.shutter_index = 0; }, "getShutter", "1/250''"},
        {[](PhotoShot &p) { p.shutter_index = 1; }, "getShutter", "1/2''"},
        {[](PhotoShot &p) { p.shutter_index = 2; }, "getShutter", "1/1''"},
        {[](PhotoShot &p) { p.shutter_index = 12; }, "getShutter", "1/1''"}, /* 2 s: 0.5 + 0.5 */
        {[](PhotoShot &p) { p.shutter_index = 13; }, "getShutter", "1/100''"},
        {[](PhotoShot &p) { p.shutter_index = -7; }, "getShutter", "1/250''"},
        {[](PhotoShot &p) { p.shutter_index = INT32_MAX; }, "getShutter", "1/8000''"},
        {[](PhotoShot &p) { p.brightness = -3.0f; }, "getExposure", "-0.4 EV"},
        {[](PhotoShot &p) { p.brightness = 0.0f; }, "getExposure", "+0.0 EV"},
        {[](PhotoShot &p) { p.brightness = 12.0f; }, "getExposure", "+1.5 EV"},
        {[](PhotoShot &p) { p.brightness = 2.0f; }, "getExposure", "+0.3 EV"},
        {[](PhotoShot &p) { p.brightness = -2.0f; }, "getExposure", "-0.3 EV"},
        {[](PhotoShot &p) { p.brightness = -0.0f; }, "getExposure", "+0.0 EV"},
        {[](PhotoShot &p) { p.brightness = NAN; }, "getExposure", "+0.0 EV"},
        {[](PhotoShot &p) { p.brightness = -INFINITY; }, "getExposure", "+0.0 EV"},
        {[](PhotoShot &p) { p.aperture = 20.7f; }, "getIris", "F 22.0"},
        {[](PhotoShot &p) { p.aperture = -1.0f; }, "getIris", "F 1.4"},
        {[](PhotoShot &p) { p.aperture = 2.9f; }, "getIris", "F 2.8"},
        {[](PhotoShot &p) { p.aperture = 3.0f; }, "getIris", "F 2.3"},
        {[](PhotoShot &p) { p.aperture = NAN; }, "getIris", "F 1.4"},
        {[](PhotoShot &p) { p.aperture = 1e30f; }, "getIris", "F 22.0"},
        {[](PhotoShot &p) { p.focal = 35.4f; }, "getZoom", "f = 35mm"},
        {[](PhotoShot &p) { p.focal = 35.5f; }, "getZoom", "f = 36mm"},
        {[](PhotoShot &p) { p.focal = NAN; }, "getZoom", "f = 0mm"},
        {[](PhotoShot &p) { p.focal = 1e30f; }, "getZoom", "f = 2147483647mm"},
        {[](PhotoShot &p) { p.preset_index = 0; }, "getCurCam", "1"},
        {[](PhotoShot &p) { p.preset_index = INT32_MAX; }, "getCurCam", "2147483648"},
        {[](PhotoShot &p) { p.preset_count = 6; }, "getNCam", "6"},
    };
    for (const auto &c : cases) {
        // shot is restored by assignment, since the screen keeps pointing at this same object.
        // Without the copy, one row's hostile value would leak into the rows after it.
        PhotoShot saved = shot;
        c.set(shot);
        // Starts at 0 so that the call itself has to set it.
        int handled = 0;
        StrbValue v = ask(screen, c.name, &handled);
        EXPECT_EQ(handled, 1) << c.name << " " << c.text;
        EXPECT_EQ(v.kind, STRB_STRING) << c.name << " " << c.text;
        EXPECT_STREQ(v.string, c.text) << c.name;
        shot = saved;
    }
}

// Portrait goes by the size of the roll in either direction: 90 counts, 89.99 does not, and NaN
// fails the comparison and so is landscape. The filter number follows the sign of white_balance:
// -6 gives 0, 0 gives 1 and 4 gives 2.
TEST_F(PhotoTest, NumberReadOutsAndTheFocusLatch)
{
    const struct {
        std::function<void(PhotoShot &)> set;
        const char *name;
        double number;
    } cases[] = {
        {[](PhotoShot &p) { p.white_balance = -6; }, "getFilter", 0},
        {[](PhotoShot &p) { p.white_balance = 0; }, "getFilter", 1},
        {[](PhotoShot &p) { p.white_balance = 4; }, "getFilter", 2},
        {[](PhotoShot &p) { p.manual_focus = 1; }, "getMF", 1},
        {[](PhotoShot &p) { p.roll = 90.0f; }, "isPortrait", 1},
        {[](PhotoShot &p) { p.roll = -90.0f; }, "isPortrait", 1},
        {[](PhotoShot &p) { p.roll = 89.99f; }, "isPortrait", 0},
        {[](PhotoShot &p) { p.roll = NAN; }, "isPortrait", 0},
        {[](PhotoShot &) {}, "getBlink", -1},
        {[](PhotoShot &) {}, "isWide", 0},
        {[](PhotoShot &p) { p.focus_request = 1; }, "isFocusTrigger", 1},
        {[](PhotoShot &) {}, "isFocusTrigger", 0},
    };
    for (const auto &c : cases) {
        PhotoShot saved = shot;
        c.set(shot);
        // Each row asks once, because reading isFocusTrigger can change the state behind it. The
        // last row shows that a request withdrawn from the shot leaves nothing behind.
        StrbValue v = ask(screen, c.name);
        EXPECT_EQ(v.kind, STRB_NUMBER) << c.name;
        EXPECT_EQ(v.number, c.number) << c.name;
        shot = saved;
    }
    /* the latch answers once; a standing request answers every time */
    raceui_photo_trigger_focus(screen);
    // Asking is what clears the latch, so the second question gets 0 although no frame has run in
    // between.
    EXPECT_EQ(ask(screen, "isFocusTrigger").number, 1.0);
    EXPECT_EQ(ask(screen, "isFocusTrigger").number, 0.0);
    shot.focus_request = 1;
    // Latch and request are set together here. The first answer uses up the latch, the second 1
    // comes from the request alone, and nothing is left once that is withdrawn.
    raceui_photo_trigger_focus(screen);
    EXPECT_EQ(ask(screen, "isFocusTrigger").number, 1.0);
    EXPECT_EQ(ask(screen, "isFocusTrigger").number, 1.0);
    shot.focus_request = 0;
    EXPECT_EQ(ask(screen, "isFocusTrigger").number, 0.0) << "the latch was cleared by the standing request's answer";

    // getBlink gives back the value set last; the -1 in the rows above is what it holds before any
    // set.
    raceui_photo_set_blink(screen, 2);
    EXPECT_EQ(ask(screen, "getBlink").number, 2.0);
    // No time passes, yet the third argument is taken over as the wide flag, so isWide does not
    // depend on the movie moving.
    raceui_photo_frame(screen, 0.0, 1);
    EXPECT_EQ(ask(screen, "isWide").number, 1.0);
}

// Names are compared whole but without case: getZoo is too short and getZoomX too long, so both go
// unhandled and yield an undefined value.
TEST_F(PhotoTest, NamesInAnyCaseArgumentsIgnoredOthersUnhandled)
{
    shot.focal = 28.0f;
    EXPECT_STREQ(ask(screen, "GETZOOM").string, "f = 28mm");
    EXPECT_STREQ(ask(screen, "getzoom").string, "f = 28mm");
    EXPECT_STREQ(screen_call(raceui_photo_command_entry, screen, "getZoom", {arg_number(99), arg_text("x")}).string,
                 "f = 28mm");
    // Starts at 1 so that the first unhandled name has to clear the flag, not merely leave it
    // alone.
    int handled = 1;
    for (const char *name : {"getZoo", "getZoomX", "", "PLAY_SOUND"}) {
        StrbValue v = ask(screen, name, &handled);
        EXPECT_EQ(handled, 0) << name;
        EXPECT_EQ(v.kind, STRB_UNDEFINED) << name;
    }
    /* no screen, or a screen without its shot, handles nothing */
    handled = 1;
    screen_call(raceui_photo_command_entry, nullptr, "getZoom", {}, &handled);
    EXPECT_EQ(handled, 0);
    // Creating without a shot or tables succeeds, but commands go unhandled until a shot is
    // attached, even getBlink, whose value is set on the screen itself.
    RacePhotoScreen *bare = raceui_photo_create(disc.volume, nullptr, nullptr, nullptr);
    ASSERT_NE(bare, nullptr);
    handled = 1;
    ask(bare, "getBlink", &handled);
    EXPECT_EQ(handled, 0);
    /* without tables every entry is 0: F 0.0, and a code 0 of one second */
    bare->shot = &shot;
    EXPECT_STREQ(ask(bare, "getIris").string, "F 0.0");
    EXPECT_STREQ(ask(bare, "getShutter").string, "1/1''");
    raceui_photo_frame(bare, 1.0 / 60.0, 0);
    raceui_photo_destroy(bare);
    // These calls accept a null screen, so a caller whose create failed can go on making them
    // without a check of its own.
    raceui_photo_destroy(nullptr);
    raceui_photo_frame(nullptr, 1.0, 1);
    raceui_photo_set_blink(nullptr, 1);
    raceui_photo_trigger_focus(nullptr);
}

TEST_F(PhotoTest, TheTablesAreCopied)
{
    float apertures[RACEUI_PHOTO_APERTURES];
    int32_t shutters[RACEUI_PHOTO_SHUTTERS];
    memcpy(apertures, kApertures, sizeof(apertures));
    memcpy(shutters, kShutters, sizeof(shutters));
    RacePhotoScreen *s = raceui_photo_create(disc.volume, &shot, apertures, shutters);
    ASSERT_NE(s, nullptr);
    // These are the two entries the fixture's shot selects. Had the screen kept the pointers, the
    // answers would be F 99.0 and, for code 1, 1/100''.
    apertures[1] = 99.0f;
    shutters[0] = 1;
    EXPECT_STREQ(ask(s, "getIris").string, "F 2.0");
    EXPECT_STREQ(ask(s, "getShutter").string, "1/250''");
    raceui_photo_destroy(s);
}

// Here the commands travel from the movie's own actions to the entry point, and the answers land
// in movie variables. The variable f tells which frame ran last, which makes the clock measurable.
TEST(PhotoMovie, TheMovieAsksWhileItOpensAndRunsFiveTimesAsFast)
{
    /* frame 0 reads the record as the movie opens; every later frame k
     * stores k in "f" */
    StrbFixture f;
    f.frame_rate = 8.0f;
    StrbActions first;
    movie_call(first, "zoom", "getZoom", {});
    movie_call(first, "shutter", "GetShutter", {arg_number(3)});
    movie_call(first, "blink", "getBlink", {});
    movie_call(first, "trigger", "isFocusTrigger", {});
    // The name is pushed first, then the value, then comes the operation that stores it.
    first.push_string("f").push_int(0).op(0x1D);
    f.actions.push_back(first.bytes);
    StrbFixtureSprite root;
    // The steps below get as far as frame 11, so 40 frames keep the movie from reaching its end
    // during the test.
    root.frames = 40;
    root.frame_actions.push_back({0, 0});
    // Starts at 1 because frame 0 already has its block. Blocks are pushed in frame order, so
    // frame i is paired with block i.
    for (int i = 1; i < root.frames; i++) {
        StrbActions later;
        later.push_string("f").push_int(i).op(0x1D);
        f.actions.push_back(later.bytes);
        root.frame_actions.push_back({(int16_t)i, (uint16_t)i});
    }
    f.sprites.push_back(root);
    ScreenVolume disc;
    disc.add("/menu/common/racephoto.strb", f.build());
    ASSERT_NE(disc.open(), nullptr);
    PhotoShot shot = {};
    // The shot must be filled before create, which already runs frame 0 and with it the four
    // questions.
    shot.focal = 85.0f;
    shot.focus_request = 1;
    RacePhotoScreen *s = raceui_photo_create(disc.volume, &shot, kApertures, kShutters);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(movie_variable(s->player, "zoom").string, "f = 85mm");
    EXPECT_STREQ(movie_variable(s->player, "shutter").string, "1/250''");
    EXPECT_EQ(movie_variable(s->player, "blink").number, -1.0);
    EXPECT_EQ(movie_variable(s->player, "trigger").number, 1.0);
    EXPECT_EQ(movie_variable(s->player, "f").number, 0.0);
    /* 1/8 s of the wall clock is five frames at 8 per second */
    const struct {
        double seconds;
        double frame;
    } steps[] = {{0.125, 5.0}, {0.0625, 7.0}, {NAN, 7.0}, {-INFINITY, 7.0}, {-1e308, 7.0}, {0.0, 7.0}, {0.1, 11.0}};
    // Movie time is five times the wall clock: 0.0625 s becomes 0.3125 s, 2.5 frames, which leads
    // from frame 5 to 7. NaN, negative and zero times leave it there. The last 0.1 s adds four
    // frames and reaches 11, so the clock still counts after the bad values.
    for (const auto &step : steps) {
        raceui_photo_frame(s, step.seconds, 0);
        EXPECT_EQ(movie_variable(s->player, "f").number, step.frame) << step.seconds;
    }
    raceui_photo_destroy(s);
}

TEST(PhotoMovie, MissingMovieOrTextGivesNoScreenOrAPlainOne)
{
    ScreenVolume empty;
    ASSERT_NE(empty.open(), nullptr);
    PhotoShot shot = {};
    // GoogleTest allows one stderr capture at a time, so each is read back, which ends it, before
    // the next begins.
    testing::internal::CaptureStderr();
    EXPECT_EQ(raceui_photo_create(empty.volume, &shot, kApertures, kShutters), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: cannot read /menu/common/racephoto.strb\n");
    ScreenVolume broken;
    // This file is found but does not open as a movie; the caller gets the same null and the same
    // message as for an absent one.
    broken.add("/menu/common/racephoto.strb", {'S', 'T', 'R', 'B', 0, 0, 0, 0});
    ASSERT_NE(broken.open(), nullptr);
    testing::internal::CaptureStderr();
    EXPECT_EQ(raceui_photo_create(broken.volume, &shot, kApertures, kShutters), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "strb: cannot read /menu/common/racephoto.strb\n");
    /* no race text: the movie still opens and answers */
    ScreenVolume textless;
    textless.add("/menu/common/racephoto.strb", movie_with_actions(StrbActions()));
    ASSERT_NE(textless.open(), nullptr);
    RacePhotoScreen *s = raceui_photo_create(textless.volume, &shot, kApertures, kShutters);
    ASSERT_NE(s, nullptr);
    EXPECT_STREQ(ask(s, "getNCam").string, "0");
    raceui_photo_destroy(s);
}

// Portrait swaps 410 by 308 to 308 by 410. Wide cuts the width to three quarters, 410 to 307.5 and
// 308 to 231, and leaves the height. In portrait the result is centred, 20 + (308 - 231) / 2 =
// 58.5; in landscape it starts at 72.48, not at the 71.25 the same sum would give.
TEST(PhotoViewRect, TheViewfinderOnTheScreen)
{
    const struct {
        int portrait, wide;
        float x, y, w, h;
    } cases[] = {
        {0, 0, 20.0f, 20.0f, 410.0f, 308.0f},
        {0, 1, 72.48f, 20.0f, 307.5f, 308.0f},
        {1, 0, 20.0f, 20.0f, 308.0f, 410.0f},
        {1, 1, 58.5f, 20.0f, 231.0f, 410.0f},
    };
    for (const auto &c : cases) {
        // No row expects -1, so an output the call leaves unwritten fails its check.
        float x = -1, y = -1, w = -1, h = -1;
        raceui_photo_view_rect(c.portrait, c.wide, &x, &y, &w, &h);
        EXPECT_FLOAT_EQ(x, c.x) << c.portrait << c.wide;
        EXPECT_FLOAT_EQ(y, c.y) << c.portrait << c.wide;
        EXPECT_FLOAT_EQ(w, c.w) << c.portrait << c.wide;
        EXPECT_FLOAT_EQ(h, c.h) << c.portrait << c.wide;
    }
    float w = 0;
    // Outputs are optional: null pointers are skipped and w is still filled.
    raceui_photo_view_rect(1, 1, nullptr, nullptr, &w, nullptr);
    EXPECT_FLOAT_EQ(w, 231.0f);
}

// TEST_F takes the suite name from the class, so this empty one gives the drawing test its own
// name on top of the shared fixture.
class PhotoPicture : public ScreenPictureTest {};

// The same movie is drawn with a shot and without one. In the second round create still succeeds,
// but the movie's question goes unhandled and the box stays black.
TEST_F(PhotoPicture, TheReadOutIsDrawnOnlyWhenTheScreenAnswers)
{
    ScreenVolume disc;
    disc.add("/menu/common/racephoto.strb", fixture_strb_photo_movie({{230, 180, 30}}));
    ASSERT_NE(disc.open(), nullptr);
    PhotoShot shot = {};
    const struct {
        const PhotoShot *shot;
        std::array<int, 3> box, outside;
    } cases[] = {{&shot, {230, 180, 30}, {0, 0, 0}}, {nullptr, {0, 0, 0}, {0, 0, 0}}};
    for (const auto &c : cases) {
        RacePhotoScreen *s = raceui_photo_create(disc.volume, c.shot, kApertures, kShutters);
        ASSERT_NE(s, nullptr);
        // The callback does the drawing; the returned buffer belongs to this test, which frees it
        // at the end of the round.
        uint8_t *pixels = frame([&] { raceui_photo_frame(s, 1.0 / 60.0, 0); });
        ASSERT_NE(pixels, nullptr);
        const struct {
            int x, y;
            std::array<int, 3> rgb;
        } points[] = {{535, 60, c.box}, {452, 32, c.box}, {300, 200, c.outside}, {625, 60, c.outside}};
        for (const auto &p : points) {
            // Rows are 640 pixels of four bytes: (535, 60) is pixel 60 * 640 + 535 = 38935, at
            // byte 155740.
            const uint8_t *px = pixels + ((size_t)p.y * 640 + p.x) * 4;
            // Red, green and blue may each be off by 2; the fourth byte is not compared.
            for (int i = 0; i < 3; i++)
                EXPECT_NEAR(px[i], p.rgb[i], 2) << p.x << "," << p.y << (c.shot ? " shot" : " none");
        }
        // A failed check leaves the picture on disk for a look, which has to happen before the
        // buffer is freed.
        if (HasFailure())
            stbi_write_png("screens_photo_readout.png", 640, 480, 4, pixels, 640 * 4);
        free(pixels);
        raceui_photo_destroy(s);
    }
}
