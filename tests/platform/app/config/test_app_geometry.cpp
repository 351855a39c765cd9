/* Where the studio window goes on a set of displays, and when its moves
 * are saved. */
#include "platform/app/config/app_config.h"

#include "tests/platform/app/app_test_fakes.h"

#include <gtest/gtest.h>

#include <stdint.h>

#include <string>
#include <vector>

namespace {

// One millisecond counted in nanoseconds, the unit of the times handed to the tracker; half a
// second is therefore 500 * ms, or 500,000,000.
const uint64_t ms = 1000000;

// One flag stands for both coordinates: fit() copies it to has_x and has_y, so these cases never
// store one without the other.
struct Window {
    int32_t w, h;
    bool has_position;
    int32_t x, y;
};

// Starts from a zeroed record, so the maximized and fullscreen flags stay 0. The result is left
// unset before the call, which means whatever text() prints has to come from app_fit_window.
AppWindowGeometry fit(const Window &win, const std::vector<AppRect> &displays, std::vector<int> ok = {})
{
    AppStoredGeometry stored = {};
    stored.width = win.w;
    stored.height = win.h;
    stored.has_x = stored.has_y = win.has_position;
    stored.x = win.x;
    stored.y = win.y;
    // An empty list means that each display can be read. With no displays it stays empty and the
    // count passed on is 0.
    if (ok.empty())
        ok.assign(displays.size(), 1);
    AppWindowGeometry out;
    app_fit_window(&stored, displays.data(), ok.data(), (int)displays.size(), &out);
    return out;
}

// Puts size, position and position_valid into one string, so a case can state its whole
// expectation at once. The maximized and fullscreen flags are not part of it and need checks of
// their own.
std::string text(const AppWindowGeometry &g)
{
    return std::to_string(g.width) + "x" + std::to_string(g.height) + "@" + std::to_string(g.x) + "," +
           std::to_string(g.y) + (g.position_valid ? " remembered" : " placed");
}

const std::vector<AppRect> one = {{0, 0, 1920, 1080}};
const std::vector<AppRect> two = {{0, 0, 1920, 1080}, {1920, 0, 1280, 1024}};
// The second display spans x from -1280 up to 0 and y from -200 up to 824, which makes negative
// positions valid ones.
const std::vector<AppRect> left = {{0, 0, 1920, 1080}, {-1280, -200, 1280, 1024}};

} // namespace

// A size below 480 x 360, or a position that shows too little of the window, falls back to 960 x
// 720 centred on the first display: (1920 - 960) / 2 = 480 and (1080 - 720) / 2 = 180. A usable
// position is kept, but the window is shrunk and shifted until it fits its display.
TEST(WindowFit, Cases)
{
    // Sums with this value leave the 32-bit range: big + big is 4294967294. For the far left case,
    // INT32_MIN + big is -1, so the window ends just left of the display and has to be placed
    // anew.
    const int32_t big = INT32_MAX;
    // On the second display, x 2500 becomes 1920 + 1280 - 1000 = 2200 and y 500 becomes 1024 - 800
    // = 224. At x 1856 and y 1016, 64 x 64 = 4096 pixels show; at 1857 and 1015 it is 63 x 65 =
    // 4095, and the position is dropped.
    struct Case {
        const char *what;
        Window window;
        std::vector<AppRect> displays;
        std::vector<int> ok;
        const char *expected;
    } cases[] = {
        {"too small", {400, 300, true, 10, 10}, one, {}, "960x720@480,180 placed"},
        {"too short", {1280, 359, true, 10, 10}, one, {}, "960x720@480,180 placed"},
        {"smallest kept", {480, 360, true, 10, 10}, one, {}, "480x360@10,10 remembered"},
        {"kept where it was", {1280, 960, true, 100, 50}, one, {}, "1280x960@100,50 remembered"},
        {"no position: centred", {1280, 960, false, 0, 0}, one, {}, "1280x960@320,60 placed"},
        {"off every display", {1280, 960, true, 5000, 5000}, one, {}, "960x720@480,180 placed"},
        {"mostly on the second display", {1000, 800, true, 2500, 500}, two, {}, "1000x800@2200,224 remembered"},
        {"larger than its display", {3000, 2000, true, 0, 0}, one, {}, "1920x1080@0,0 remembered"},
        {"64 x 64 pixels showing is enough", {1000, 800, true, 1856, 1016}, one, {}, "1000x800@920,280 remembered"},
        {"63 x 65 pixels is not", {1000, 800, true, 1857, 1015}, one, {}, "960x720@480,180 placed"},
        {"display left of and above the first", {800, 600, true, -1000, -100}, left, {},
         "800x600@-1000,-100 remembered"},
        {"first display unreadable, nothing else", {1280, 960, true, 0, 0}, one, {0}, "960x720@0,0 placed"},
        {"first display unreadable, window on the second", {800, 600, true, 2000, 100}, two, {0, 1},
         "800x600@2000,100 remembered"},
        {"no displays", {1280, 960, false, 0, 0}, {}, {}, "960x720@0,0 placed"},
        {"largest numbers", {big, big, true, big, big}, one, {}, "960x720@480,180 placed"},
        {"largest size at the origin", {big, big, true, 0, 0}, one, {}, "1920x1080@0,0 remembered"},
        {"largest size, no position", {big, big, false, 0, 0}, one, {}, "1920x1080@0,0 placed"},
        {"far left", {big, 800, true, INT32_MIN, 0}, one, {}, "960x720@480,180 placed"},
    };
    for (const Case &c : cases)
        EXPECT_EQ(text(fit(c.window, c.displays, c.ok)), c.expected) << c.what;
}

TEST(WindowFit, FlagsPassAsZeroOrOne)
{
    AppStoredGeometry stored = {};
    stored.width = 800;
    stored.height = 600;
    // Neither value is 0 or 1 and one is negative, so copying the flags through or testing for
    // greater than zero would fail here.
    stored.maximized = 5;
    stored.fullscreen = -1;
    AppRect display = {0, 0, 1920, 1080};
    int ok = 1;
    AppWindowGeometry out;
    app_fit_window(&stored, &display, &ok, 1, &out);
    EXPECT_EQ(out.maximized, 1);
    EXPECT_EQ(out.fullscreen, 1);
}

class StoredGeometry : public AppHooksTest {};

// A value counts only if the whole text is a number that fits in 32 bits. 99999999999 is above
// 2147483647 and reads as height 0; 12abc has letters after its digits and leaves has_y at 0,
// while -20 is accepted.
TEST_F(StoredGeometry, KeysMustBeWholeNumbers)
{
    FakeStore store;
    store.values = {{"window.width", "1280"},      {"window.height", "99999999999"}, {"window.x", "-20"},
                    {"window.y", "12abc"},         {"window.maximized", "1"}};
    store.install();
    AppStoredGeometry s;
    // The second argument is the fullscreen value to use when the store has no window.fullscreen
    // key.
    app_read_stored_geometry(&s, 1);
    EXPECT_EQ(s.width, 1280);
    EXPECT_EQ(s.height, 0);
    EXPECT_EQ(s.has_x, 1);
    EXPECT_EQ(s.x, -20);
    EXPECT_EQ(s.has_y, 0);
    EXPECT_EQ(s.maximized, 1);
    EXPECT_EQ(s.fullscreen, 1) << "absent: the caller's value";

    // Replaces the whole map, so the earlier window.maximized is gone too. Since 400 x 300 is
    // under the minimum, the saved position 5,5 is dropped with the size: (1280 - 960) / 2 = 160
    // and (1024 - 720) / 2 = 152.
    store.values = {{"window.width", "400"}, {"window.height", "300"}, {"window.x", "5"}, {"window.y", "5"}};
    app_read_stored_geometry(&s, 0);
    AppWindowGeometry out;
    AppRect display = {0, 0, 1280, 1024};
    int ok = 1;
    app_fit_window(&s, &display, &ok, 1, &out);
    EXPECT_EQ(text(out), "960x720@160,152 placed") << "a saved 400 x 300 window comes back 960 x 720, centred";
}

TEST_F(StoredGeometry, EmptyStoreWithoutFrontEnd)
{
    // Not initialised on purpose of the check: the read has to fill in the record even though this
    // test installs no store.
    AppStoredGeometry s;
    app_read_stored_geometry(&s, 0);
    AppWindowGeometry out;
    AppRect display = {0, 0, 1280, 1024};
    int ok = 1;
    app_fit_window(&s, &display, &ok, 1, &out);
    EXPECT_EQ(text(out), "960x720@160,152 placed");
}

class GeometryTracking : public AppHooksTest {
  protected:
    // The tracker is reached through free functions without a handle, so its state outlives a
    // test. Each test therefore starts by resetting it to a known window at 100,100 whose position
    // is valid.
    void SetUp() override
    {
        store.install();
        AppWindowGeometry start = {100, 100, 960, 720, 1, 0, 0};
        app_geometry_reset_tracker(&start);
    }
    AppWindowSample at(int32_t x, int32_t y, int32_t w = 960, int32_t h = 720)
    {
        AppWindowSample s = {};
        s.x = x;
        s.y = y;
        s.w = w;
        s.h = h;
        return s;
    }
    // Returns 1 when the call saved and 0 when it did not; the sample is taken by value so that
    // its address can be passed on.
    int track(AppWindowSample sample, uint64_t now, int force) { return app_geometry_track(&sample, now, force); }
    FakeStore store;
};

// The 125 frames of 16 ms cover 2000 ms, and the last one leaves the window at x = 224. The forced
// call repeats that position, so what it saves is the change still pending from the move.
TEST_F(GeometryTracking, AMovingWindowIsSavedOnlyOnceStillAndWhenForced)
{
    std::vector<uint64_t> saved_at;
    uint64_t now = 1000 * ms;
    /* two seconds of moving, a frame every 16 ms */
    for (int frame = 0; frame < 125; frame++, now += 16 * ms)
        if (track(at(100 + frame, 100), now, 0))
            saved_at.push_back(now);
    // These bounds limit saves during the move without requiring one: at least 500 ms apart gives
    // at most 2000 / 500 = 4.
    for (size_t i = 1; i < saved_at.size(); i++)
        EXPECT_GE(saved_at[i] - saved_at[i - 1], 500 * ms);
    EXPECT_LE(saved_at.size(), 4u);
    int during = store.saves;
    EXPECT_EQ(track(at(224, 100), now, 1), 1) << "closing forces the save";
    EXPECT_EQ(store.saves, during + 1);
    EXPECT_EQ(store.values["window.x"], "224");
    EXPECT_EQ(store.values["window.y"], "100");
    EXPECT_EQ(store.values["window.width"], "960");
    EXPECT_EQ(store.values["window.height"], "720");
    EXPECT_EQ(store.values["window.maximized"], "0");
    EXPECT_EQ(store.values["window.fullscreen"], "0");
    EXPECT_EQ(track(at(224, 100), now + 1000 * ms, 1), 0) << "nothing pending";
    EXPECT_EQ(store.saves, during + 1);
}

// The wait runs from the sample that first showed the new position. 499 ms is too early, 500 ms
// exactly is enough, and once saved the same position is not saved again.
TEST_F(GeometryTracking, SavedHalfASecondAfterTheLastChange)
{
    uint64_t t0 = 5000 * ms;
    EXPECT_EQ(track(at(300, 200), t0, 0), 0);
    EXPECT_EQ(track(at(300, 200), t0 + 499 * ms, 0), 0);
    EXPECT_EQ(track(at(300, 200), t0 + 500 * ms, 0), 1);
    EXPECT_EQ(track(at(300, 200), t0 + 2000 * ms, 0), 0);
    EXPECT_EQ(store.saves, 1);
    EXPECT_EQ(store.values["window.x"], "300");
}

TEST_F(GeometryTracking, ModifiedFlagKeptAsItWas)
{
    for (int before : {0, 1}) {
        store.modified = before;
        // The time and the x position both differ between the two passes, so the second pass has a
        // change of its own to save. The final count of 2 shows that the flag was tested across
        // real saves.
        uint64_t t = (uint64_t)(10 + before) * 1000 * ms;
        track(at(400 + before, 10), t, 1);
        EXPECT_EQ(store.modified, before);
    }
    EXPECT_EQ(store.saves, 2);
}

TEST_F(GeometryTracking, MaximizedAndFullscreen)
{
    // The sample carries an empty rectangle at 0,0; the stored x stays at 100, so a maximized
    // window's rectangle does not replace the normal one.
    AppWindowSample maximized = at(0, 0, 0, 0);
    maximized.maximized = 1;
    EXPECT_EQ(track(maximized, 1000 * ms, 1), 1);
    EXPECT_EQ(store.values["window.maximized"], "1");
    EXPECT_EQ(store.values["window.x"], "100") << "a maximized window keeps the size it had";

    AppWindowSample both = maximized;
    both.fullscreen = 1;
    EXPECT_EQ(track(both, 2000 * ms, 1), 1);
    EXPECT_EQ(store.values["window.maximized"], "0") << "maximized counts only outside fullscreen";
    EXPECT_EQ(store.values["window.fullscreen"], "1");

    // Width 0 makes the rectangle unusable, yet the flag change alone is enough to save. The
    // position 5,5 is ignored and x remains 100.
    EXPECT_EQ(track(at(5, 5, 0, 600), 3000 * ms, 1), 1)
        << "leaving fullscreen is a change";
    EXPECT_EQ(store.values["window.fullscreen"], "0");
    EXPECT_EQ(store.values["window.x"], "100") << "a window without a size is not taken";
}

TEST_F(GeometryTracking, UnknownPositionIsTakenAtOnce)
{
    // The numbers equal those of the sample below, so the 0 for position_valid is what makes that
    // sample a change.
    AppWindowGeometry placed = {100, 100, 960, 720, 0, 0, 0};
    app_geometry_reset_tracker(&placed);
    EXPECT_EQ(track(at(100, 100), 1000 * ms, 1), 1)
        << "a placed window's first position is news";
}
