/*
 * The race display's pictures read back from the frame at the layout
 * rectangles: the analogue panel, dial faces, fuel gauges and bars, pedal
 * heights, the g-meter point, tyre cells, the rev bar, the held sign,
 * map markers, the refuelling bar and the monitor's chips and bars. The
 * pictures are solid, so a flat rectangle is exact; edges are left out.
 */
#include "tests/present/hud/hud_support.h"

namespace {

class HudPictures : public HudTest {
  protected:
    void SetUp() override
    {
        HudTest::SetUp();
        if (HasFatalFailure())
            return;
        create();
    }
    HudFrame analog()
    {
        HudFrame f = {};
        f.meter_style = 1;
        f.extras = 1;
        f.fuel_capacity = 100.0f;
        f.rev_limit = 6000.0f;
        return f;
    }
};

const uint8_t black[3] = {0, 0, 0};

} // namespace

TEST_F(HudPictures, AnaloguePanelAndFaces)
{
    HudFrame f = analog();
    f.rev_dial_max = 7500;
    f.fuel = 24.0f;
    frame([&] { hud_draw_analog_meters(hud, &f); });
    /* the panel 152..488 x 350..452, its top rows above the dials */
    expect_element(22, 153, 350, 487, 352);
    expect_element(22, 284, 352, 306, 400);
    expect_rect(148, 349, 151, 352, black);
    expect_rect(489, 349, 492, 352, black);
    expect_rect(300, 347, 340, 349, black);
    /* a rev maximum of 7500 draws face 33; a speed maximum of 0 face 25 */
    expect_element(33, 359, 353, 372, 362);
    expect_element(25, 153, 353, 165, 362);
    /* fuel at 24 %: two segments in red */
    const uint8_t red[3] = {200, 0, 0};
    expect_tinted(39, red, 131, 422, 167, 434);
    expect_element(38, 131, 372, 167, 419);
}

TEST_F(HudPictures, AnalogueFuelPedalsGMeterAndTyres)
{
    HudFrame f = analog();
    f.fuel = 25.0f;
    f.brake = 0.5f;
    f.throttle = 1.0f;
    f.lateral_g = 1.0f;
    const uint8_t tyres[12] = {10, 200, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120};
    memcpy(f.tyre_colours, tyres, 12);
    frame([&] { hud_draw_analog_meters(hud, &f); });
    /* 25 %: three segments in blue, from 371 + 44.4 */
    const uint8_t blue[3] = {150, 184, 227};
    expect_tinted(39, blue, 131, 417, 167, 434);
    expect_element(38, 131, 372, 167, 414);
    /* pedal bars 58 b high, bottoms at 431.5 */
    const uint8_t brake[3] = {240, 0, 0};
    expect_tinted(14, brake, 274, 404, 292, 431);
    expect_element(22, 284, 396, 292, 401);
    expect_tinted(14, blue, 348, 375, 366, 431);
    /* the g-meter point at 320 + 101.008 t for t = 0.5 */
    expect_tinted(12, blue, 364, 441, 377, 455);
    expect_element(11, 214, 441, 360, 463);
    /* the tyre panel and its four cells */
    const uint8_t grey[3] = {128, 123, 135};
    expect_tinted(48, grey, 27, 398, 29, 404);
    for (int i = 0; i < 4; i++) {
        int cx = 26 + (i % 2 ? 30 : 4), cy = 397 + (i < 2 ? 8 : 50);
        expect_rect(cx + 1, cy + 1, cx + 5, cy + 10, tyres + 3 * i);
    }
}

TEST_F(HudPictures, CompactFuelBarRevBarAndHeldSign)
{
    HudFrame f = {};
    f.extras = 1;
    f.fuel_capacity = 80.0f;
    f.fuel = 0.0f;
    f.rev_limit = 7000.0f;
    f.engine_speed = 7000.0f;
    f.sign2_level = 2;
    const uint8_t blue[3] = {150, 184, 227}, red[3] = {200, 0, 0};
    frame([&] { hud_draw_compact_meters(hud, &f); });
    /* fuel bar box 107..193 x 423..434: 15 units at 0 % */
    expect_tinted(19, blue, 108, 424, 121, 433);
    expect_element(18, 123, 424, 192, 433);
    /* rev bar at the limit: 112 of 160 units, the rest in black */
    expect_element(8, 455, 455, 565, 463);
    expect_rect(568, 455, 613, 463, black);
    /* sign 2 lit */
    expect_tinted(17, red, 165, 442, 185, 462);

    f.fuel = 80.0f;
    f.sign2_level = 0;
    frame([&] { hud_draw_compact_meters(hud, &f); });
    expect_tinted(19, blue, 108, 424, 177, 433);
    expect_element(18, 179, 424, 192, 433);
    /* a sign going dark stays lit one more frame */
    expect_tinted(17, red, 165, 442, 185, 462);
    frame([&] { hud_draw_compact_meters(hud, &f); });
    expect_rect(165, 442, 185, 462, black);
}

TEST_F(HudPictures, CourseMapMarkers)
{
    hud_load_course_map(hud, "oval");
    HudFrame f = {};
    f.map_cars = 4;
    /* rotation 90, scale 1: +10 x is map (0, 10), +10 z is (-10, 0) */
    f.car_x[0] = 10.0f, f.car_z[0] = 0.0f, f.car_state[0] = 3;
    f.car_x[1] = 0.0f, f.car_z[1] = 10.0f, f.car_state[1] = 3;
    f.car_x[2] = 0.0f, f.car_z[2] = -10.0f, f.car_state[2] = 2;
    f.car_x[3] = -20.0f, f.car_z[3] = 0.0f, f.car_state[3] = 1;
    frame([&] { hud_draw_course_map(hud, &f, 1.0f); });
    /* map 64 x 32 centred on (60 + 24, 50 + 96) */
    const uint8_t grey[3] = {90, 90, 90};
    expect_rect(53, 131, 64, 137, grey);
    expect_element(20, 77, 149, 91, 163);  /* own car at (84, 156) */
    expect_element(21, 67, 139, 75, 147);  /* car 1 at (74, 146) */
    uint8_t rival[3];
    fixture_hud_element_colour(21, rival);
    uint8_t half[3];
    for (int i = 0; i < 3; i++)
        half[i] = uint8_t((rival[i] + 90 + 1) / 2);
    expect_rect(88, 139, 101, 145, half, 3); /* car 2, state 2 dimmed */
    expect_rect(77, 119, 91, 128, black);    /* car 3, state 1: not drawn */

    /* widescreen moves the map 96 units left, to 60 - 72 */
    hud_set_widescreen(1);
    frame([&] { hud_draw_course_map(hud, &f, 1.0f); });
    expect_rect(1, 131, 19, 137, grey);
    expect_rect(22, 131, 64, 137, black);
}

TEST_F(HudPictures, RefuelBarAndPlainRectanglesWithoutPictures)
{
    const uint8_t orange[3] = {242, 168, 94};
    frame([&] { hud_draw_refuel_gauge(hud, 50.0f, 100.0f); });
    expect_tinted(50, orange, 208, 46, 284, 51); /* 155 x 0.5 from 207 */
    expect_element(49, 287, 46, 447, 51);
    expect_element(51, 207, 53, 362, 63);
    video_free_texture(hud->elements[50].texture);
    hud->elements[50].texture = nullptr;
    frame([&] { hud_draw_refuel_gauge(hud, 100.0f, 100.0f); });
    expect_rect(208, 46, 361, 51, orange);
}

TEST_F(HudPictures, MonitorChipsAndBars)
{
    const uint32_t red = 0x810000FFu, green = 0x8000FF00u, blue = 0x80FF0000u;
    const uint8_t r[3] = {255, 0, 0}, g[3] = {0, 255, 0}, b[3] = {0, 0, 255};
    uint32_t three[4] = {red | 0x1000000u, green | 0x1000000u, blue | 0x1000000u, 0};
    frame([&] { hud_draw_color_chips(three, 0, 0, 100, 100, 1.0f); });
    expect_rect(1, 1, 99, 49, r);
    expect_rect(1, 51, 99, 74, g);
    expect_rect(1, 76, 99, 99, b);
    three[0] |= 0x8000000u;
    frame([&] { hud_draw_color_chips(three, 0, 0, 100, 100, 1.0f); });
    expect_rect(1, 51, 99, 99, r);
    expect_rect(1, 26, 99, 49, g);
    expect_rect(1, 1, 99, 24, b);
    /* an absent second entry ends the list */
    uint32_t gap[4] = {red | 0x1000000u, green, blue | 0x1000000u, 0};
    frame([&] { hud_draw_color_chips(gap, 0, 0, 100, 100, 1.0f); });
    expect_rect(1, 1, 99, 99, r);
    /* two blended: one band from the first into the second */
    uint32_t blend[4] = {red | 0x5000000u, green | 0x1000000u, 0, 0};
    frame([&] { hud_draw_color_chips(blend, 0, 0, 100, 100, 1.0f); });
    expect_rect(1, 0, 99, 1, r, 8);
    expect_rect(1, 99, 99, 100, g, 8);

    uint32_t bar[6] = {red, green, blue, red, green, blue};
    frame([&] { hud_draw_color_bar(bar, 6, 2, 10, 10, 120, 50, 1.0f); });
    expect_rect(11, 11, 29, 59, r);
    expect_rect(51, 11, 69, 49, b);
    const uint8_t light[3] = {200, 200, 200};
    expect_rect(51, 51, 69, 59, light);
    expect_rect(71, 51, 89, 59, r);
}

TEST_F(HudPictures, WholeFrameDrawsTheClusterAndHidesWhatItsFlagsHide)
{
    hud_load_course_map(hud, "oval");
    HudFrame f = analog();
    f.position = 2;
    f.lap = 1;
    f.total_laps = 3;
    f.best_time = f.last_time = 359999999;
    f.map_cars = 1;
    f.car_state[0] = 3;
    frame([&] { hud_draw(hud, &f, 1.0f / 60.0f); });
    expect_element(22, 153, 350, 487, 352);
    expect_element(4, 36, 42, 48, 85); /* position box 56 - 21 .. 77 x 41 .. 86 */
    expect_element(0, 49, 22, 62, 36); /* position label centred on 56 */
    const uint8_t grey[3] = {90, 90, 90};
    expect_rect(53, 131, 64, 137, grey);

    /* meters, map, position, laps and times hidden */
    HudFrame hidden = f;
    hidden.display_flags = 0x02 | 0x04 | 0x08 | 0x10 | 0x20 | 0x40 | 0x100 | 0x200;
    frame([&] { hud_draw(hud, &hidden, 1.0f / 60.0f); });
    expect_rect(153, 350, 487, 352, black);
    expect_rect(36, 42, 48, 85, black);
    expect_rect(53, 131, 64, 137, black);

    /* before the start fade the display is invisible */
    HudFrame early = f;
    early.prestart_frames = 270;
    frame([&] { hud_draw(hud, &early, 1.0f / 60.0f); });
    expect_rect(153, 350, 487, 352, black);
}

TEST_F(HudPictures, PositionRollsTowardTheNewPlace)
{
    HudPlacement p = {56, 86, 42, 45, 6, 1};
    frame([&] {
        hud_draw_position_counter(hud, 3, &p);
        EXPECT_FLOAT_EQ(hud->position_shown, 3.0f);
        float expected = 3.0f;
        for (int i = 0; i < 40; i++) {
            hud_draw_position_counter(hud, 1, &p);
            float step = fmaxf((expected - 1.0f) * 0.2f, 0.01f);
            expected = expected - 1.0f <= step ? 1.0f : expected - step;
            EXPECT_NEAR(hud->position_shown, expected, 1e-5) << i;
            EXPECT_GE(hud->position_shown, 1.0f);
        }
    });
    EXPECT_FLOAT_EQ(hud->position_shown, 1.0f);
}

namespace {

std::string magick_colour(const uint8_t rgb[3])
{
    return "'rgb(" + std::to_string(rgb[0]) + "," + std::to_string(rgb[1]) + "," + std::to_string(rgb[2]) + ")'";
}

/* An element's colour modulated by a tint, as the quad shader gives it. */
void tinted(int element, const uint8_t tint[3], uint8_t out[3])
{
    fixture_hud_element_colour(element, out);
    for (int i = 0; i < 3; i++)
        out[i] = uint8_t((out[i] * tint[i] + 127) / 255);
}

} // namespace

/* The refuelling gauge and three monitor chips against a frame that
 * ImageMagick composes from the same colours at the layout rectangles:
 * inside a flat area each pixel within 3 per channel, on an edge within 3
 * of a colour next to it in the expected image. */
TEST_F(HudPictures, ComposedFrameMatchesImageMagick)
{
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick's convert is not available";
    const uint8_t orange[3] = {242, 168, 94};
    uint8_t bg[3], bar[3], scale[3];
    fixture_hud_element_colour(49, bg);
    tinted(50, orange, bar);
    fixture_hud_element_colour(51, scale);
    const uint8_t r[3] = {255, 0, 0}, g[3] = {0, 255, 0}, b[3] = {0, 0, 255};
    std::string path = dir.file("expected.png");
    /* rectangles are inclusive of both corners */
    std::string command = "convert -size 640x480 xc:black -fill " + magick_colour(bg) + " -draw 'rectangle 192,45 447,70'" +
                          " -fill " + magick_colour(bar) + " -draw 'rectangle 207,45 284,70'" + " -fill " +
                          magick_colour(scale) + " -draw 'rectangle 206,52 362,63'" + " -fill " + magick_colour(r) +
                          " -draw 'rectangle 20,200 119,249'" + " -fill " + magick_colour(g) +
                          " -draw 'rectangle 20,250 119,274'" + " -fill " + magick_colour(b) +
                          " -draw 'rectangle 20,275 119,299' -depth 8 PNG32:'" + path + "' 2>/dev/null";
    ASSERT_EQ(fixture_run(command), 0) << command;
    int ew = 0, eh = 0;
    uint8_t *expected = plat_load_png(path.c_str(), &ew, &eh);
    ASSERT_NE(expected, nullptr);
    ASSERT_EQ(ew, 640);
    ASSERT_EQ(eh, 480);

    const uint32_t chips[4] = {0x810000FFu, 0x8100FF00u, 0x81FF0000u, 0};
    frame([&] {
        hud_draw_refuel_gauge(hud, 50.0f, 100.0f);
        hud_draw_color_chips(chips, 20, 200, 100, 100, 1.0f);
    });
    auto close_to = [](const uint8_t *p, const uint8_t *q) {
        return abs(p[0] - q[0]) <= 3 && abs(p[1] - q[1]) <= 3 && abs(p[2] - q[2]) <= 3;
    };
    int bad = 0;
    std::string first;
    for (int y = 0; y < 480; y++)
        for (int x = 0; x < 640; x++) {
            /* the gauge's text lies at 433, 63 in a font of boxes: not composed */
            if (x >= 380 && x < 440 && y >= 50 && y < 66)
                continue;
            const uint8_t *got = at(x, y);
            bool ok = false;
            for (int dy = -1; dy <= 1 && !ok; dy++)
                for (int dx = -1; dx <= 1 && !ok; dx++) {
                    int nx = x + dx, ny = y + dy;
                    bool centre = dx == 0 && dy == 0;
                    if (nx < 0 || ny < 0 || nx >= 640 || ny >= 480)
                        continue;
                    const uint8_t *want = expected + ((size_t)ny * 640 + nx) * 4;
                    ok = close_to(got, want) && (centre || memcmp(want, expected + ((size_t)y * 640 + x) * 4, 3) != 0);
                }
            if (!ok && !bad++)
                first = std::to_string(x) + "," + std::to_string(y) + " is " + std::to_string(got[0]) + " " +
                        std::to_string(got[1]) + " " + std::to_string(got[2]);
        }
    EXPECT_EQ(bad, 0) << "first at " << first;
    if (bad) {
        std::string name =
            std::string("hud_") + testing::UnitTest::GetInstance()->current_test_info()->name() + ".png";
        stbi_write_png(name.c_str(), width, height, 4, pixels, width * 4);
    }
    free(expected);
}

/* Frames the race should never send still draw without a fault (the
 * sanitizers watch every conversion): NaN and huge floats, counts past
 * the arrays, codes and digits out of range. */
TEST_F(HudPictures, HostileFramesDrawWithoutFault)
{
    hud_load_course_map(hud, "oval");
    const float odd[] = {NAN, INFINITY, -INFINITY, 3e38f, -3e38f};
    for (float v : odd)
        for (int32_t count : {150, -3, 100}) {
            HudFrame f = {};
            f.speed = f.engine_speed = f.throttle = f.brake = f.lateral_g = f.steering = v;
            f.fuel = f.boost = f.rev_limit = f.speed_dial_max = f.start_clock = v;
            f.fuel_capacity = 80.0f;
            f.refuelling = 1;
            f.turbo = f.extras = 1;
            f.map_cars = count;
            for (int i = 0; i < HUD_MAP_CARS; i++) {
                f.car_x[i] = v;
                f.car_z[i] = 1.0f;
                f.car_state[i] = 3;
            }
            f.rev_dial_max = INT32_MAX;
            f.position = INT32_MAX;
            f.lap = f.total_laps = INT32_MIN;
            f.gear = 99;
            f.hint_digit = 50;
            f.state_code = 77;
            f.penalty_frames = INT32_MAX;
            f.countdown_frames = INT32_MAX;
            f.prestart_frames = INT32_MIN;
            f.start_length = INT32_MAX;
            f.odometer = UINT32_MAX;
            f.total_time = UINT32_MAX;
            f.sign0_code = -7;
            for (int32_t style : {0, 1})
                for (int32_t mode : {0, 1}) {
                    f.meter_style = style;
                    f.total_time_mode = mode;
                    frame([&] { hud_draw(hud, &f, 1.0f / 60.0f); });
                }
            frame([&] {
                hud_draw_car_condition(hud, &f, 10, 10, 100, 100, 1.0f);
                hud_draw_monitor_map(hud, &f, 320, 240, 200, nullptr, 3, 1.0f);
                hud_post_speed(hud, v, 0);
                hud_draw_refuel_gauge(hud, v, 80.0f);
            });
        }
}

/* A split view draws on a 640 x 240 screen (twice as tall on the frame):
 * no labels, the position counter at its split place. */
TEST_F(HudPictures, SplitViewPlacesTheCounterAndDropsTheLabels)
{
    HudFrame f = {};
    f.split_screen = 1;
    f.position = 1;
    f.display_flags = 0x08 | 0x10; /* meters and times off */
    frame([&] { hud_draw(hud, &f, 1.0f / 60.0f); });
    expect_element(4, 26, 18, 36, 104); /* box 24..66 x 8..53, doubled */
    expect_rect(36, 110, 76, 120, black); /* nothing of the full-screen box 35..77 x 41..86 below it */
    expect_rect(120, 40, 150, 76, black); /* no lap label centred on 135 */
}
