/*
 * The race display's record, fonts and texts, and the primitives that
 * need no picture: placement, measuring, time formats, blinks, race texts
 * used as formats, messages and the frame's start values.
 */
#include "tests/present/hud/hud_support.h"

#include <math.h>

namespace {

using HudResources = HudTest;

// Leaves the volume with one system font file and nothing else, so the hud is created without a
// display package.
class HudWithoutFiles : public HudTest {
  protected:
    void add_files(FixtureVolume &fv) override
    {
        fv.add_path("/font/race.fnt", fixture_ft01_write({fixture_hud_font("FC_26")}), false);
    }
};

// Turns off the second switch of the helper, which leaves out the race texts but keeps the display
// package: the test below still finds element 22 with its width of 16.
class HudWithoutTexts : public HudTest {
  protected:
    void add_files(FixtureVolume &fv) override { hud_test_add_files(fv, true, false); }
};

// Lets expected strings be written with readable dashes, while the display's placeholder is the
// byte 127 (0x7F). Each '-' is swapped, so "-'--.---" becomes 7F 27 7F 7F 2E 7F 7F 7F. A layout
// that needs a real minus sign can't go through here.
std::string dashes(const char *layout)
{
    std::string s = layout;
    for (char &c : s)
        if (c == '-')
            c = 127;
    return s;
}

} // namespace

TEST_F(HudWithoutFiles, NoPackageGivesARecordAndOneLine)
{
    testing::internal::CaptureStderr();
    create();
    std::string log = testing::internal::GetCapturedStderr();
    // The whole log is compared, so the missing package must be the single complaint; a further
    // line about pictures or race texts would fail here.
    EXPECT_EQ(log, "hud: no display.gpb\n");
    EXPECT_STREQ(hud_text(hud, "RaceStart"), "");
    for (int i = 0; i < HUD_ELEMENT_COUNT; i++)
        EXPECT_EQ(hud->elements[i].texture, nullptr);
    /* nothing to draw with, nothing drawn, no fault */
    HudFrame frame = {};
    frame.position = 1;
    frame.meter_style = 1;
    hud_draw(hud, &frame, 1.0f / 60.0f);
}

TEST_F(HudWithoutTexts, NoRaceTextIsLoggedAndTextsAreEmpty)
{
    testing::internal::CaptureStderr();
    create();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "hud: no race text\n");
    EXPECT_STREQ(hud_text(hud, "RaceStart"), "");
    EXPECT_EQ(hud->elements[22].width, 16);
}

TEST_F(HudResources, MissingPictureIsLoggedByEntryName)
{
    FixtureVolume fv;
    // The package is the volume's sole file and lacks the pictures of entries 3 and 40, which
    // gives the two image lines and the race text line expected below.
    fv.add_path("/race_display/vx8/US/display.gpb", fixture_hud_display_gpb(16, 16, {3, 40}), false);
    std::string path = dir.write("SKIP.VOL", fv.build());
    DiscVolume *other = disc_open_volume(path.c_str(), nullptr);
    ASSERT_NE(other, nullptr);
    testing::internal::CaptureStderr();
    RaceHud *h = hud_create(other);
    std::string log = testing::internal::GetCapturedStderr();
    // The logged path is the element's name between "image/" and ".png": element 3 is named
    // "JP/last_time". No font is reported although this volume has none, since fonts are looked up
    // on request and not at creation.
    EXPECT_EQ(log, "hud: no image image/JP/last_time.png\nhud: no image image/VX8_meter_texture_wrongway.png\n"
                   "hud: no race text\n");
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(h->elements[3].texture, nullptr);
    EXPECT_STREQ(h->elements[3].name, "JP/last_time");
    // A missing picture must not stop the entries after it from loading.
    EXPECT_NE(h->elements[4].texture, nullptr);
    // This hud and this volume belong to the test and not to the fixture, so both are released
    // here, the hud before the volume it was created from.
    hud_destroy(h);
    disc_close_volume(other);
}

TEST_F(HudResources, TextsAndStartValues)
{
    create();
    EXPECT_STREQ(hud_text(hud, "RaceStart"), "START");
    EXPECT_STREQ(hud_text(hud, "NoSuchKey"), "");
    EXPECT_EQ(hud->icon_car, -1);
    EXPECT_FLOAT_EQ(hud->display_alpha, 1.0f);
    for (float a : hud->needle_angles)
        EXPECT_FLOAT_EQ(a, -1.0f);
    EXPECT_FLOAT_EQ(hud->map_blink.period, 0.5f);
    EXPECT_EQ(hud->map_blink.cycles, -1);
    EXPECT_FLOAT_EQ(hud->warning_blink.value, 1.0f);
    // The off rate is 1 / 0.06 per second, so a value of 1 falls to 0 in 0.06 s.
    EXPECT_FLOAT_EQ(hud->hint_blink.off_rate, 16.666668f);
    EXPECT_EQ(hud->hint_blink.steady, 1);
}

// Preloading is spread over twelve calls so that a caller can repeat it until it returns 1. Calls
// after the twelfth return 1 as well and add no further font.
TEST_F(HudResources, PreloadTakesTwelveCalls)
{
    create();
    testing::internal::CaptureStderr();
    for (int i = 0; i < 11; i++)
        EXPECT_EQ(hud_preload_font(hud), 0) << i;
    EXPECT_EQ(hud_preload_font(hud), 1);
    EXPECT_EQ(hud_preload_font(hud), 1);
    // The log is captured and dropped because its content doesn't matter here. A failed lookup
    // still takes a font node, so the count of 12 holds even for fonts the fixture lacks.
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(hud->font_count, 12);
    // A null hud counts as finished, so a loop that waits for 1 ends.
    EXPECT_EQ(hud_preload_font(nullptr), 1);
}

// A spec is a font name with an optional "#variant" and an optional "*x,y" scale in percent, in
// either order: "hm_16*90,90#1" gives variant 1 and 0.9 by 0.9. A single number narrows the width
// alone, so "FC_26*50" gives 0.5 by 1.0. Without the suffixes the variant is 0 and both scales are
// 1.
TEST_F(HudResources, FontSpecs)
{
    create();
    struct Case {
        const char *spec;
        int32_t variant;
        float sx, sy;
    } cases[] = {
        {"hb_24#1*130,130", 1, 1.3f, 1.3f}, {"FC_26", 0, 1.0f, 1.0f},      {"FC_26*50", 0, 0.5f, 1.0f},
        {"hm_16*90,90#1", 1, 0.9f, 0.9f},   {"hn_14#1*100,107", 1, 1.0f, 1.07f},
    };
    for (const Case &c : cases) {
        HudFont *f = hud_get_font(hud, c.spec);
        ASSERT_NE(f, nullptr) << c.spec;
        EXPECT_EQ(f->variant, c.variant) << c.spec;
        EXPECT_FLOAT_EQ(f->scale_x, c.sx) << c.spec;
        EXPECT_FLOAT_EQ(f->scale_y, c.sy) << c.spec;
        EXPECT_EQ(hud_get_font(hud, c.spec), f) << "one node per font name";
    }
    // Each of the five specs was looked up twice, so a count above 5 would mean that a lookup
    // added a second node for the same spec.
    EXPECT_EQ(hud->font_count, 5);
    /* two specs of one font draw from one pair of textures, converted once
     * and freed once (ASan sees a double free at the end otherwise) */
    HudFont *plain = hud_get_font(hud, "FC_26"), *narrow = hud_get_font(hud, "FC_26*50");
    ASSERT_NE(plain->face, nullptr);
    EXPECT_EQ(narrow->face, plain->face);
    EXPECT_EQ(narrow->outline, plain->outline);
    EXPECT_NE(hud_get_font(hud, "hm_16*90,90#1")->face, plain->face);
    /* a font with one atlas picture draws its outline from that picture too */
    if (plain->font.atlas_count == 1) {
        EXPECT_EQ(plain->outline, plain->face);
    }
    /* a font only the system file has is found there */
    EXPECT_NE(hud_get_font(hud, "only_system"), nullptr);
}

// A failed lookup is remembered as a node without a usable font. That is why the second call
// returns null silently and font_count is 1, not 0. Without the node, a missing font would be
// searched for and logged again on each use.
TEST_F(HudResources, UnknownFontIsLoggedOnceAndNotRetried)
{
    create();
    testing::internal::CaptureStderr();
    EXPECT_EQ(hud_get_font(hud, "X"), nullptr);
    EXPECT_EQ(hud_get_font(hud, "X"), nullptr);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "hud: no font X\n");
    EXPECT_EQ(hud->font_count, 1);
    // Drawing with the missing font reports a width of 0 instead of failing.
    EXPECT_EQ(hud_draw_text(hud, "X", 0, 0, 0, (const uint8_t[4]){255, 255, 255, 255}, "A"), 0);
}

// The flags combine an alignment and a widescreen edge. Of the low bits, 1 takes off the full size
// (100 - 30 = 70), while 2 or 3 takes off half (100 - 15 = 85). In widescreen, bit 4 alone moves
// the result 96 to the left (24 - 96 = -72) and 4 with 8 moves it 96 to the right. Flags 14 at x
// 550 with size 82 therefore give 550 - 41 + 96 = 605, or 509 without widescreen.
TEST(HudPlace, EdgeShiftThenAlignment)
{
    struct Case {
        uint8_t flags;
        float x, size;
        int widescreen;
        float expected;
    } cases[] = {
        {14, 550, 82, 0, 509}, {14, 550, 82, 1, 605}, {6, 56, 82, 1, 56 - 41 - 96}, {6, 56, 82, 0, 15},
        {13, 608, 50, 1, 654}, {13, 608, 50, 0, 558}, {0, 10, 82, 1, 10},           {4, 24, 0, 1, -72},
        {1, 100, 30, 0, 70},   {3, 100, 30, 0, 85},
    };
    for (const Case &c : cases) {
        hud_set_widescreen(c.widescreen);
        EXPECT_FLOAT_EQ(hud_place(c.flags, c.x, c.size), c.expected) << int(c.flags) << " " << c.x;
    }
    // The widescreen setting is passed without a hud and outlasts this test, so it is put back for
    // the tests that follow.
    hud_set_widescreen(0);
}

// Lap times are held at 59'59.999, so 60000000 ms shows the same as 3599999. From 359999999 up,
// the value means "no time" and gives the placeholder. An ordinary value splits as 61234 = 60000 +
// 1000 + 234, or 1'01.234.
TEST(HudFormat, LapAndTotalTimes)
{
    struct Case {
        uint32_t ms;
        std::string lap;
    } laps[] = {
        {0, "0'00.000"},          {61234, "1'01.234"},       {3599999, "59'59.999"},
        {60000000, "59'59.999"},  {359999998, "59'59.999"},  {359999999, dashes("-'--.---")},
        {0xFFFFFFFFu, dashes("-'--.---")},
    };
    for (const Case &c : laps) {
        char out[16];
        hud_format_time(c.ms, out);
        EXPECT_EQ(std::string(out), c.lap) << c.ms;
    }
    // The placeholder is spelled out byte by byte here, so that a mistake in dashes() can't hide a
    // wrong character.
    const unsigned char placeholder[] = {0x7F, 0x27, 0x7F, 0x7F, 0x2E, 0x7F, 0x7F, 0x7F, 0};
    char out[16];
    hud_format_time(359999999, out);
    EXPECT_STREQ(out, (const char *)placeholder);

    // Totals add an hour digit: 3723004 = 3600000 + 2 * 60000 + 3000 + 4 gives 1:02'03.004. They
    // are held at 9:59'59.999, and their placeholder starts at 359999998, one millisecond earlier
    // than for laps.
    Case totals[] = {
        {0, "0:00'00.000"},
        {36000000, "9:59'59.999"},
        {3723004, "1:02'03.004"},
        {359999997, "9:59'59.999"},
        {359999998, dashes("-:--'--.---")},
    };
    for (const Case &c : totals) {
        char text[32];
        hud_format_total_time(c.ms, text);
        EXPECT_EQ(std::string(text), c.lap) << c.ms;
    }
}

// Arguments are strings even for %d and %u, so a text from the data can't make the formatter read
// a wrong type. Flags and width still work: "7" becomes "007" with %03d. Unknown conversions and a
// lone % at the end are copied and take no argument. A conversion without an argument left gives
// nothing, so "%d %d %s" with just "1" becomes "1" and two spaces.
TEST(HudFormat, RaceTextsAsFormatsTakeOnlyTheirArguments)
{
    struct Case {
        const char *format;
        std::vector<const char *> args;
        const char *expected;
    } cases[] = {
        {"%d sec. penalty", {"2"}, "2 sec. penalty"},
        {"%s|%s|%s", {"220kW", "SH/SM", "-"}, "220kW|SH/SM|-"},
        {"Keep %u", {"3"}, "Keep 3"},
        {"%3d", {"7"}, "  7"},
        {"%-3d|", {"7"}, "7  |"},
        {"%03d", {"7"}, "007"},
        {"100%%", {}, "100%"},
        {"%n%x%p%", {"1"}, "%n%x%p%"},
        {"%d %d %s", {"1"}, "1  "},
        {"", {"1"}, ""},
    };
    for (const Case &c : cases) {
        char out[64];
        hud_format_text(out, sizeof out, c.format, c.args.data(), (int32_t)c.args.size());
        EXPECT_STREQ(out, c.expected) << c.format;
    }
    // Five bytes hold four characters and the terminator, so "longer" is cut to "long".
    char small[5];
    hud_format_text(small, sizeof small, "%s", (const char *const[]){"longer"}, 1);
    EXPECT_STREQ(small, "long");
}

// In C++ it is undefined to convert a NaN or an out-of-range float to an integer, so these cases
// must be caught before the conversion. 2147483520 is the largest float below 2^31 and converts
// exactly; the next one, 2147483648, is the first to be held at INT32_MAX.
TEST(HudFormat, FrameValuesSaturate)
{
    EXPECT_EQ(hud_trunc(NAN), 0);
    EXPECT_EQ(hud_trunc(1e30f), INT32_MAX);
    EXPECT_EQ(hud_trunc(-1e30f), INT32_MIN);
    EXPECT_EQ(hud_trunc(12.9f), 12);
    EXPECT_EQ(hud_trunc(-12.9f), -12);
    EXPECT_EQ(hud_trunc(2147483520.0f), 2147483520);
    EXPECT_EQ(hud_trunc(2147483648.0f), INT32_MAX);
}

TEST(HudBlink, FiveCyclesThenSteady)
{
    HudBlink b;
    hud_blink_set(&b, 1.0f, 0.2f, 0.3f, 20.0f, 10.0f, 5, 0);
    /* on for the first 0.06 s of each 0.2 s period: rising while on */
    const float dt = 0.01f;
    float on_time = 0.0f;
    // 100 steps of 0.01 s are the five periods of 0.2 s, so cycles that ran out too late would
    // leave the count above 0.
    for (int i = 0; i < 100 && b.cycles != 0; i++) {
        hud_blink_step(&b, dt);
        if (b.phase < 0.06f)
            on_time += dt;
    }
    EXPECT_EQ(b.cycles, 0);
    // The tolerance is two and a half steps, for steps that land on either side of the 0.06 s edge
    // over the five periods.
    EXPECT_NEAR(on_time, 5 * 0.06f, 0.025f);
    /* stopped: the steady state (off) fades it out at 10 per second */
    float v = b.value;
    hud_blink_step(&b, 0.05f);
    // 0.05 s at 10 per second lowers the value by 0.5, held at 0. The full second after it would
    // lower it by 10 and must stop at 0 too.
    EXPECT_FLOAT_EQ(b.value, fmaxf(v - 0.5f, 0.0f));
    hud_blink_step(&b, 1.0f);
    EXPECT_FLOAT_EQ(b.value, 0.0f);
    /* dt 0 holds it */
    hud_blink_set(&b, 0.5f, 0.2f, 0.3f, 20.0f, 10.0f, -1, 0);
    hud_blink_step(&b, 0.0f);
    EXPECT_FLOAT_EQ(b.value, 0.5f);
    EXPECT_EQ(b.cycles, -1);
}

TEST_F(HudResources, MeasuringKeepsDigitsMonospaced)
{
    create();
    HudFont *f = hud_get_font(hud, "hn_20R");
    ASSERT_NE(f, nullptr);
    /* '0' advances 7, '1' 3, ':' and letters 6: every digit takes 7 */
    EXPECT_FLOAT_EQ(hud_measure_string(f, "1:11"), hud_measure_string(f, "0:00"));
    // Each digit counts 7 and the colon 6, which makes 27. A running time thus keeps its width,
    // although the glyph of '1' alone advances 3.
    EXPECT_FLOAT_EQ(hud_measure_string(f, "0:00"), 7 + 6 + 7 + 7);
    EXPECT_FLOAT_EQ(hud_measure_string(f, "AV"), 12);
    EXPECT_FLOAT_EQ(hud_measure_string(f, "\x7f"), 6);
    /* a code point without glyph takes the default advance */
    EXPECT_FLOAT_EQ(hud_measure_string(f, "A\xc3\xa9"), 12);
    hud_state.spacing = 1.2f;
    EXPECT_FLOAT_EQ(hud_measure_string(f, "AV"), 14.4f);
    // The spacing factor is global state, so it must be reset before the next measurement. A value
    // of 0 leaves the advances as they are: the half-width font below measures 27 * 0.5 = 13.5.
    hud_state.spacing = 0.0f;
    HudFont *scaled = hud_get_font(hud, "hn_20R*50,100");
    EXPECT_FLOAT_EQ(hud_measure_string(scaled, "0:00"), 13.5f);
    EXPECT_FLOAT_EQ(hud_measure_string(nullptr, "0"), 0.0f);
}

// "%F" takes a font name up to the next space, and that space isn't drawn. "%B" draws the next
// character from the Gaiji font and then returns to the current font, so "!" counts 6 again. With
// an unknown font the rest is dropped: "AB%Fnothere CD" measures 12, not 24. An escape that is
// incomplete or unknown is drawn as plain text, so "A%F" measures 18.
TEST_F(HudResources, RichTextSwitchesFontsAndDrawsButtons)
{
    create();
    HudFont *f = hud_get_font(hud, "hn_20R");
    HudFont *big = hud_get_font(hud, "hb_24#1*200,200");
    HudFont *gaiji = hud_get_font(hud, "Gaiji");
    const uint8_t white[4] = {255, 255, 255, 255};
    struct Case {
        const char *text;
        float expected;
    } cases[] = {
        {"AB", 12},
        {"A%Fhb_24#1*200,200 GO", 6 + hud_measure_string(big, "GO")},
        {"AB%Fnothere CD", 12},
        {"50%", 7 + 7 + 6},
        {"A%F", 18},
        {"A%B", 18},
        {"A%Bc!", 6 + hud_measure_string(gaiji, "c") + 6},
        {"%Q", 12},
    };
    testing::internal::CaptureStderr();
    for (const Case &c : cases) {
        EXPECT_FLOAT_EQ(hud_draw_rich_text(hud, f, 0, 0, white, c.text, 0), c.expected) << c.text;
        // The last argument must not change the returned width.
        EXPECT_FLOAT_EQ(hud_draw_rich_text(hud, f, 0, 0, white, c.text, 1), c.expected) << c.text;
    }
    // The unknown font is used in two calls but logged once, because its failed lookup is
    // remembered.
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "hud: no font nothere\n");
    /* a run over 255 bytes measures its first 255 */
    std::string run(300, 'A');
    EXPECT_FLOAT_EQ(hud_draw_rich_text(hud, f, 0, 0, white, run.c_str(), 0), 255 * 6);
    video_flush_quads();
}

TEST_F(HudResources, MessagesQueueJoinAndRunOut)
{
    create();
    // The return value is the message's start time. Messages that aren't joined queue up behind
    // each other: with 3 s each, the first three start at 0, 3 and 6.
    EXPECT_FLOAT_EQ(hud_post_message(hud, "a", 0x80C8C8C8u, 0, 0, 3.0f, 0), 0.0f);
    hud_post_lap_time(hud, 61234);
    hud_post_lap_time(hud, 359999999);
    EXPECT_FLOAT_EQ(hud->messages[1].start, 3.0f);
    EXPECT_FLOAT_EQ(hud->messages[2].start, 6.0f);
    EXPECT_STREQ(hud->messages[1].text, "1'01.234");
    EXPECT_EQ(std::string(hud->messages[2].text), dashes("-'--.---"));
    /* a joined gap shows with the message posted before it, lower and,
     * with a car picture, to the right */
    hud->effective_alpha = 1.0f;
    hud_post_gap(hud, -1500, 0, 4);
    const HudMessage &gap = hud->messages[3];
    EXPECT_FLOAT_EQ(gap.start, 6.0f);
    EXPECT_FLOAT_EQ(gap.x, 352.0f);
    EXPECT_FLOAT_EQ(gap.y, 164.0f);
    // The minus sign of a gap is the 0x7F glyph, the same byte as the placeholder dash.
    EXPECT_EQ(std::string(gap.text), "\x7f 0'01.500");
    EXPECT_EQ(gap.colour, 0x80E3B896u);
    EXPECT_EQ(hud->icon_car, 4);
    EXPECT_FLOAT_EQ(hud->icon_x, 231.0f);
    hud_post_lap_gap(hud, -2, -1);
    // The literal is split because a hex escape takes in all hex digits that follow, so "\x7f2"
    // would be read as one escape.
    EXPECT_STREQ(hud->messages[4].text, "\x7f" "2 Laps");
    EXPECT_EQ(hud->messages[4].colour, 0x80FF8080u);
    EXPECT_FLOAT_EQ(hud->messages[4].x, 320.0f);
    hud_post_speed(hud, 0.0f, 0);
    // A speed of 0 counts as no speed and gives the placeholder. The next call shows the upper
    // end, where 1234.5 is held at 999.9.
    EXPECT_EQ(std::string(hud->messages[5].text), dashes("---.-km/h"));
    hud_post_speed(hud, 1234.5f, 1);
    EXPECT_STREQ(hud->messages[6].text, "999.9mph");
    hud_post_section_time(hud, 2, 1500);
    EXPECT_STREQ(hud->messages[7].text, "S2   0'01.500");
    /* all eight busy: the ninth is dropped */
    EXPECT_FLOAT_EQ(hud_post_message(hud, "ninth", 0x80C8C8C8u, 0, 0, 3.0f, 0), -1.0f);
    /* a joined message after the others ended starts at once */
    hud_draw_messages(hud, 40.0f);
    EXPECT_FLOAT_EQ(hud_post_message(hud, "late", 0x80C8C8C8u, 0, 0, 3.0f, 1), 40.0f);
    video_flush_quads();
}

// A gap posted while the display isn't fully faded in is dropped rather than delayed: the queue's
// next free time stays 0 and no car picture is set. The first gap after that therefore lands in
// slot 0.
TEST_F(HudResources, GapsWaitForTheDisplayToFadeIn)
{
    create();
    hud->effective_alpha = 0.5f;
    hud_post_gap(hud, 100, 2, 1);
    hud_post_lap_gap(hud, 1, 1);
    EXPECT_FLOAT_EQ(hud->message_next_free, 0.0f);
    EXPECT_EQ(hud->icon_car, -1);
    hud->effective_alpha = 1.0f;
    hud_post_gap(hud, 100, 0, -1);
    EXPECT_EQ(hud->messages[0].colour, 0x800000C8u);
    EXPECT_FLOAT_EQ(hud->messages[0].x, 320.0f);
    hud_post_lap_gap(hud, 1, 2);
    EXPECT_STREQ(hud->messages[1].text, "+1 Lap");
    EXPECT_FLOAT_EQ(hud->icon_x, 238.0f);
}

// The number is the seconds left at 60 frames each, rounded up: 150 / 60 = 2.5 gives 3, and 115
// gives 2. The strength drops towards the end of each second: with 30, 15 and 5 frames left of it,
// the results are 1, 1/3 and 0.
TEST(HudFrameRules, CountdownAndStartFade)
{
    HudFrame f = {};
    struct Case {
        int32_t frames;
        int32_t number;
        float strength;
    } cases[] = {{150, 3, 1.0f}, {135, 3, 1.0f / 3.0f}, {125, 3, 0.0f}, {115, 2, 1.0f}, {0, 0, 0.0f}};
    for (const Case &c : cases) {
        f.countdown_frames = c.frames;
        int32_t w;
        EXPECT_NEAR(hud_countdown_strength(&f, 1.0f, &w), c.strength, 1e-4) << c.frames;
        EXPECT_EQ(w, c.number) << c.frames;
    }
    /* four seconds and more: full only when apart from the pre-start
     * frames and the display is fully faded in */
    f.countdown_frames = 300;
    f.prestart_frames = 0;
    int32_t w;
    EXPECT_FLOAT_EQ(hud_countdown_strength(&f, 1.0f, &w), 1.0f);
    EXPECT_FLOAT_EQ(hud_countdown_strength(&f, 0.5f, &w), 0.0f);
    f.prestart_frames = 300;
    EXPECT_FLOAT_EQ(hud_countdown_strength(&f, 1.0f, &w), 0.0f);
    f.licence = 1;
    f.pylon_total = 3;
    f.countdown_frames = 100;
    // With a licence test and pylons set, no countdown shows, although 100 frames are well inside
    // the range that counts.
    EXPECT_FLOAT_EQ(hud_countdown_strength(&f, 1.0f, &w), 0.0f);

    HudFrame g = {};
    g.prestart_frames = 270;
    EXPECT_FLOAT_EQ(hud_start_fade(&g), 0.0f);
    g.prestart_frames = 240;
    EXPECT_FLOAT_EQ(hud_start_fade(&g), 1.0f);
    g.prestart_frames = 255;
    // The fade runs evenly over the 30 frames from 270 to 240, so 255 lies halfway: (270 - 255) /
    // 30 = 0.5.
    EXPECT_FLOAT_EQ(hud_start_fade(&g), 0.5f);
}

TEST_F(HudResources, RaceIntroTexts)
{
    create();
    struct Case {
        float power;
        int32_t unit, front, rear;
        const char *mode;
        int32_t number;
        const char *power_text, *tyres, *mode_text;
    } cases[] = {
        {300, 4, 1, 2, "ARCADE_SINGLE_RACE", 0, "220kW", "SH/SM", "Single"},
        {300, 7, 13, 1, "ARCADE_SINGLE_RACE", 3, "295HP", "-/SH", "Single3"},
        {300, 0, 3, 14, "VXMODE_EVENT_RACE", 0, "300PS", "/-", "-"},
        {0, 6, 1, 1, "ARCADE_TIME_TRIAL", 0, "--PF", "SH/SH", "-"},
    };
    for (const Case &c : cases) {
        HudIntro intro = {"Oval", c.power, c.unit, c.front, c.rear, c.mode, c.number};
        char power[32], tyres[64], mode[96];
        hud_intro_texts(hud, &intro, power, tyres, mode);
        EXPECT_STREQ(power, c.power_text);
        EXPECT_STREQ(tyres, c.tyres);
        EXPECT_STREQ(mode, c.mode_text);
    }
    HudIntro intro = {"Oval", 300, 4, 1, 2, "ARCADE_SINGLE_RACE", 0};
    // The intro is driven by the time passed in: nothing is drawn yet at 0.05 s and nothing any
    // more at 6.2 s.
    EXPECT_EQ(hud_draw_race_intro(hud, &intro, 0.05f), 0);
    EXPECT_NE(hud_draw_race_intro(hud, &intro, 3.0f), 0);
    EXPECT_EQ(hud_draw_race_intro(hud, &intro, 6.2f), 0);
    EXPECT_EQ(hud_draw_race_intro(hud, nullptr, 3.0f), 0);
    video_flush_quads();
}

TEST_F(HudResources, CourseFilesGoodShortAndBroken)
{
    create();
    testing::internal::CaptureStderr();
    hud_load_course_map(hud, "oval");
    EXPECT_NE(hud->map_texture, nullptr);
    EXPECT_NE(hud->course_picture, nullptr);
    EXPECT_EQ(hud->map_width, 64);
    EXPECT_EQ(hud->picture_width, 32);
    EXPECT_EQ(hud->frame_width, 120);
    EXPECT_FLOAT_EQ(hud->map_rotation, 90.0f);
    hud_load_course_map(hud, "tiny");
    // The map from "oval" must be gone: a failed load may not leave the previous course's map on
    // the display.
    EXPECT_EQ(hud->map_texture, nullptr);
    hud_load_course_map(hud, "missing");
    hud_load_course_map(hud, "late");
    EXPECT_EQ(hud->map_texture, nullptr);
    EXPECT_NE(hud->course_picture, nullptr);
    std::string log = testing::internal::GetCapturedStderr();
    // The whole log is compared, so "tiny" and "missing" have to fail silently.
    EXPECT_EQ(log, "hud: no map in /crs/late\n");
    /* loading starts the display's race afresh */
    hud->display_alpha = 0.0f;
    hud->display_fade_rate = 4.0f;
    hud_post_lap_time(hud, 1000);
    hud_load_course_map(hud, nullptr);
    EXPECT_FLOAT_EQ(hud->display_alpha, 1.0f);
    EXPECT_FLOAT_EQ(hud->display_fade_rate, 0.0f);
    // A start time of 0 shows that the queue was emptied too; otherwise this message would wait
    // for the lap time posted above.
    EXPECT_FLOAT_EQ(hud_post_message(hud, "x", 0x80C8C8C8u, 0, 0, 3.0f, 0), 0.0f);
    hud_load_course_map(nullptr, "oval");
}

TEST_F(HudResources, FinishStartsTheBannerOnceAndFadesTheDisplay)
{
    create();
    hud_load_course_map(hud, nullptr);
    HudFrame f = {};
    f.finished = 1;
    // A step of 0 separates what the finish starts from what time then changes.
    hud_draw(hud, &f, 0.0f);
    EXPECT_NE(hud->banner_text, nullptr);
    EXPECT_FLOAT_EQ(hud->banner_hold, 3.7f);
    EXPECT_FLOAT_EQ(hud->display_fade_rate, 4.0f);
    /* dt 0 holds every fade */
    EXPECT_FLOAT_EQ(hud->display_alpha, 1.0f);
    EXPECT_FLOAT_EQ(hud->banner_time, 0.0f);
    // 15 frames are 0.25 s, just enough for the fade at 4 per second to go from 1 to 0.
    for (int i = 0; i < 15; i++)
        hud_draw(hud, &f, 1.0f / 60.0f);
    EXPECT_NEAR(hud->display_alpha, 0.0f, 1e-5); /* gone within 0.25 s */
    EXPECT_NEAR(hud->banner_time, 0.25f, 1e-4);  /* the same banner, not restarted */
    // 240 more frames bring the total to 4.25 s, past the 4.0 s the banner lasts.
    for (int i = 0; i < 240; i++)
        hud_draw(hud, &f, 1.0f / 60.0f);
    EXPECT_EQ(hud->banner_text, nullptr); /* 3.7 s held, 0.3 s faded */
    /* a licence test fades without a banner */
    hud_load_course_map(hud, nullptr);
    f.licence = 1;
    hud_draw(hud, &f, 1.0f / 60.0f);
    EXPECT_EQ(hud->banner_text, nullptr);
    EXPECT_FLOAT_EQ(hud->display_fade_rate, 4.0f);
    hud_show_race_start(hud);
    EXPECT_STREQ(hud->banner_text, "START");
    EXPECT_FLOAT_EQ(hud->banner_fade, 0.15f);
    video_flush_quads();
}
