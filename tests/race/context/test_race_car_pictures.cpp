/*
 * The car pictures the screens ask the race for, against a view that
 * records the single-car drawings it is asked for: the race display's icon
 * beside a gap message, the native result table's row cars (phantoms at
 * their own slots) and the race monitor's large current car.
 */
#include "tests/race/context/race_context_start.h"

#include "sim/ai/driver/control_layout.h"
#include "sim/ai/driver/driver_control.h"
#include "sim/core/guest_car_layout.h"
#include "sim/core/guest_runtime.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

struct Picture {
    std::string kind;
    int32_t slot;
    float x, y, w, h;
    bool operator==(const Picture &o) const
    {
        return kind == o.kind && slot == o.slot && x == o.x && y == o.y && w == o.w && h == o.h;
    }
};

std::ostream &operator<<(std::ostream &os, const Picture &p)
{
    return os << p.kind << " " << p.slot << " (" << p.x << ", " << p.y << ", " << p.w << " x " << p.h << ")";
}

struct PictureFake {
    std::vector<Picture> drawn;
    std::vector<uint8_t> course = std::vector<uint8_t>(256, 0);
    /* the display */
    int hud = 0;
    void (*icon)(void *, int32_t, float, float, float, float, float) = nullptr;
    void *icon_owner = nullptr;
    /* the monitor */
    int monitor = 0;
    int32_t selected = 1;
    void (*widget)(void *, const char *, float, float, float, float, const uint8_t *) = nullptr;
    void *widget_owner = nullptr;
};
PictureFake fake;

struct PictureHooks {
    PictureHooks()
    {
        fake = PictureFake{};
        RaceViewHooks v = {};
        race_test_drawing_view(&v, &fake.course);
        v.view_draw_car_icon = [](void *, RaceView *, int32_t slot, float x, float y, float w, float h) {
            fake.drawn.push_back({"icon", slot, x, y, w, h});
        };
        v.view_draw_car_portrait_opaque = [](void *, RaceView *, int32_t slot, float x, float y, float w, float h) {
            fake.drawn.push_back({"large", slot, x, y, w, h});
        };
        v.view_draw_car_portrait = [](void *, RaceView *, int32_t slot, float x, float y, float w, float h, float) {
            fake.drawn.push_back({"faded", slot, x, y, w, h});
        };
        race_set_view_hooks(&v);
        RacePresentHooks h = {};
        h.hud_create = [](void *, DiscVolume *) { return (RaceHud *)&fake.hud; };
        h.hud_set_car_icon_callback = [](void *, RaceHud *hud,
                                         void (*icon)(void *, int32_t, float, float, float, float, float),
                                         void *owner) {
            EXPECT_EQ(hud, (RaceHud *)&fake.hud);
            fake.icon = icon;
            fake.icon_owner = owner;
        };
        h.raceui_monitor_create = [](void *, DiscVolume *, void (*)(void *, int32_t, int32_t),
                                     void (*)(void *, int32_t),
                                     void (*draw)(void *, const char *, float, float, float, float, const uint8_t *),
                                     void *owner, int32_t) {
            fake.widget = draw;
            fake.widget_owner = owner;
            return (RaceMonitor *)&fake.monitor;
        };
        h.raceui_monitor_selected_car = [](void *, RaceMonitor *) { return fake.selected; };
        race_set_present_hooks(&h);
    }
    ~PictureHooks()
    {
        race_set_present_hooks(nullptr);
        race_set_view_hooks(nullptr);
    }
};

} // namespace

/* The display made for the race gets the icon callback with the context
 * as owner; the icon it asks for is the view's icon of that car in the
 * display's rectangle while it shows at all. */
TEST(RaceCarPictures, TheDisplaysGapIconIsTheViewsIconOfThatCar)
{
    RaceFlowDisc disc;
    PictureHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c);
    testing::internal::CaptureStdout();
    race_draw_overlay(c.c);
    testing::internal::GetCapturedStdout();
    ASSERT_NE(fake.icon, nullptr) << "the display has its car icon callback";
    EXPECT_EQ(fake.icon_owner, (void *)c.c);
    fake.drawn.clear();
    fake.icon(fake.icon_owner, 1, 215.0f, 209.0f, 64.0f, 32.0f, 0.5f);
    fake.icon(fake.icon_owner, 0, 215.0f, 209.0f, 64.0f, 32.0f, 0.0f);
    fake.icon(fake.icon_owner, -1, 215.0f, 209.0f, 64.0f, 32.0f, 1.0f);
    fake.icon(nullptr, 0, 215.0f, 209.0f, 64.0f, 32.0f, 1.0f);
    EXPECT_EQ(fake.drawn, (std::vector<Picture>{{"icon", 1, 215.0f, 209.0f, 64.0f, 32.0f}}))
        << "a faded-out icon, no car and no race draw nothing";
}

/* Every row of the native table shows its car's icon at 80, y, 64 x 32:
 * the official cars at their own slots, the phantoms at theirs after
 * them (the entry id). */
TEST(RaceCarPictures, TheNativeResultRowsShowEachCarAtItsSlot)
{
    RaceFlowDisc disc;
    PictureHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c);
    std::vector<RacePositionEntry> rows(8);
    const int32_t ids[] = {3, 0, 1, 7, 4, 5, 6, 8};
    for (size_t i = 0; i < rows.size(); i++) {
        rows[i].id = ids[i];
        rows[i].official = ids[i] < 2;
        rows[i].finished = 1;
        rows[i].finish_time = 80000 + (int32_t)i;
    }
    fake.drawn.clear();
    testing::internal::CaptureStdout();
    race_draw_native_result(c.c, rows.data(), 8, 1);
    testing::internal::GetCapturedStdout();
    std::vector<Picture> expected;
    for (int k = 0; k < 7; k++)
        expected.push_back({"icon", ids[k + 1], 80.0f, 135.0f + 40.0f * (float)k, 64.0f, 32.0f});
    EXPECT_EQ(fake.drawn, expected) << "scrolled by one: rows 2 to 8";
}

/* The monitor's native widgets: "current_car" (whatever path leads to
 * it) is the selected car drawn large into the widget; other widgets
 * draw no car. */
TEST(RaceCarPictures, TheMonitorsCurrentCarIsTheSelectedCarDrawnLarge)
{
    RaceFlowDisc disc;
    PictureHooks hooks;
    RaceContextPtr c(disc.path);
    start_race(c);
    {
        EnvSwitch press("KIVO_RACE_VUVID_MONITOR", "1");
        uint32_t race = race_session_guest_race(race_session_of(c.c));
        uint32_t car = race_session_car_address(race_session_of(c.c), 0);
        ASSERT_EQ(sim_ai_request_race_signal(race, guest_get(car, CAR_SLOT), SIGNAL_HAND_OVER, 1), 1);
        race_step(c.c, 1.0 / 60.0);
    }
    ASSERT_NE(fake.widget, nullptr) << "the monitor was made with the widget callback";
    EXPECT_EQ(fake.widget_owner, (void *)c.c);
    fake.drawn.clear();
    struct {
        const char *name;
        int32_t selected;
        bool drawn;
    } cases[] = {{"current_car", 1, true},      {"Root.Panel.current_car", 0, true}, {"Root.current_car", -1, false},
                 {"Root.current_carx", 1, false}, {"Root.tire", 1, false}};
    for (const auto &k : cases) {
        fake.drawn.clear();
        fake.selected = k.selected;
        fake.widget(fake.widget_owner, k.name, 400.0f, 60.0f, 200.0f, 100.0f, nullptr);
        if (k.drawn)
            EXPECT_EQ(fake.drawn, (std::vector<Picture>{{"large", k.selected, 400.0f, 60.0f, 200.0f, 100.0f}}))
                << k.name;
        else
            EXPECT_TRUE(fake.drawn.empty()) << k.name;
    }
    fake.widget(fake.widget_owner, nullptr, 0.0f, 0.0f, 1.0f, 1.0f, nullptr);
    EXPECT_TRUE(fake.drawn.empty());
}
