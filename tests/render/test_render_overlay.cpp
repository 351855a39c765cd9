/*
 * The performance overlay: on a clock of the test's at 60 frames a second
 * the frame line reads "60  16.7/16.7 ms"; a clock that stands or runs
 * back breaks nothing; the race values and the panel's own cost show as
 * their lines; the memory line agrees with /proc/meminfo (or, under
 * Windows, with the total the system reports); the GPU line is "n/a"
 * where no counter library exists. On screen the panel darkens what lies
 * under it by its alpha and the font's '8' has exactly its rows.
 */
#include "tests/render/render_test_support.h"

#include <stdio.h>

#include <map>

namespace {

uint64_t fake_now;
uint64_t fake_clock(void)
{
    return fake_now;
}

std::map<std::string, std::string> panel_lines()
{
    int n = 0;
    const OverlayLine *lines = render_overlay_lines(&n);
    std::map<std::string, std::string> out;
    for (int i = 0; i < n; i++)
        out[lines[i].label] = lines[i].value;
    return out;
}

std::vector<std::string> panel_labels()
{
    int n = 0;
    const OverlayLine *lines = render_overlay_lines(&n);
    std::vector<std::string> out;
    for (int i = 0; i < n; i++)
        out.push_back(lines[i].label);
    return out;
}

/* MemTotal and MemAvailable in units of 2^30 bytes, or false. */
bool proc_meminfo(double *total, double *available)
{
    FILE *f = fopen("/proc/meminfo", "r");
    if (!f)
        return false;
    char line[256];
    *total = *available = -1;
    while (fgets(line, sizeof line, f)) {
        unsigned long long kib;
        if (sscanf(line, "MemTotal: %llu", &kib) == 1)
            *total = (double)kib / 1048576.0;
        if (sscanf(line, "MemAvailable: %llu", &kib) == 1)
            *available = (double)kib / 1048576.0;
    }
    fclose(f);
    return *total > 0 && *available >= 0;
}

class RenderOverlay : public RenderWindow {
  protected:
    void TearDown() override
    {
        render_overlay_set_testing(0, nullptr);
        render_set_overlay_race(-1, 0, 0);
    }
};

} // namespace

TEST_F(RenderOverlay, LinesOnAClockOfTheTests)
{
    render_overlay_set_testing(1, fake_clock);
    fake_now = 5000000000ull;
    const uint8_t back[3] = {0, 0, 0};
    double proc_total = -1, proc_available[2] = {-1, -1};
    bool proc = proc_meminfo(&proc_total, &proc_available[0]);
    frame(back, [&] {
        /* two seconds at 60 frames a second */
        for (int i = 0; i < 120; i++) {
            fake_now += 16666667ull;
            render_draw_overlay();
        }
    }, false);
    proc = proc && proc_meminfo(&proc_total, &proc_available[1]);
    std::map<std::string, std::string> lines = panel_lines();
    EXPECT_EQ(panel_labels(), (std::vector<std::string>{"FPS", "GPU", "CPU", "VRAM", "RAM", "draws", "scene", "km/h",
                                                         "assist", "ovl"}));
    EXPECT_EQ(lines["FPS"], "60  16.7/16.7 ms");
    /* the clock stands still while the panel draws */
    EXPECT_EQ(lines["ovl"], "0.00 ms");
    EXPECT_EQ(lines["km/h"], "n/a");
    EXPECT_EQ(lines["assist"], "n/a");
    EXPECT_EQ(lines["scene"].find("out 320x240"), lines["scene"].size() - 11) << lines["scene"];
#ifndef _WIN32
    EXPECT_EQ(lines["GPU"], "n/a");
    EXPECT_EQ(lines["VRAM"], "n/a");
#endif
    EXPECT_NE(lines["CPU"], "") << "a percentage or n/a";

    /* the memory line: used and total in GB; the total within 0.1 of what
     * the kernel says (the line shows tenths), the used memory within 1 GB
     * of what it said just before and after, as the other tests running
     * beside this one take and give back memory all the while */
    double used = -1, total = -1;
    ASSERT_EQ(sscanf(lines["RAM"].c_str(), "%lf/%lf GB", &used, &total), 2) << lines["RAM"];
    if (proc) {
        EXPECT_NEAR(total, proc_total, 0.1);
#ifndef _WIN32
        double low = proc_total - fmax(proc_available[0], proc_available[1]);
        double high = proc_total - fmin(proc_available[0], proc_available[1]);
        EXPECT_GE(used, low - 1.0) << "used " << used << " kernel " << low << ".." << high;
        EXPECT_LE(used, high + 1.0) << "used " << used << " kernel " << low << ".." << high;
#endif
    }
    EXPECT_GE(used, 0.0);
    EXPECT_LE(used, total);

    /* race values */
    const struct {
        float speed;
        int on, level;
        const char *kmh, *assist;
    } races[] = {{123.4f, 1, 150, "123", "on  speed 1.50"}, {50.0f, 0, 0, "50", "off"}, {-1.0f, 1, 80, "n/a", "n/a"}};
    for (const auto &r : races) {
        render_set_overlay_race(r.speed, r.on, r.level);
        frame(back, [&] {
            fake_now += 16666667ull;
            render_draw_overlay();
        }, false);
        lines = panel_lines();
        EXPECT_EQ(lines["km/h"], r.kmh);
        EXPECT_EQ(lines["assist"], r.assist);
    }

    /* a clock that stands, then one that runs back: the last second holds
     * no frame then */
    frame(back, [&] {
        for (int i = 0; i < 3; i++)
            render_draw_overlay();
    }, false);
    EXPECT_EQ(panel_lines()["FPS"].substr(0, 2), "60");
    fake_now -= 3000000000ull;
    frame(back, [&] { render_draw_overlay(); }, false);
    EXPECT_EQ(panel_lines()["FPS"], "n/a");
    fake_now += 16666667ull;
    frame(back, [&] { render_draw_overlay(); }, false);
    EXPECT_EQ(panel_lines()["FPS"], "60  16.7/16.7 ms") << "one frame since";
}

TEST_F(RenderOverlay, PanelAndFontOnScreen)
{
    /* the window is 320 x 240: two virtual units a pixel, the panel's
     * scale 1 */
    const uint8_t page[3] = {200, 120, 40};
    render_overlay_set_testing(1, fake_clock);
    Capture shown = frame(page, [&] { render_draw_overlay(); }, false);
    /* between the "FPS" label (ending at 12 + 18) and its value (at 12 +
     * 48), on the first line (y 12..19): only the panel */
    const uint8_t *p = shown.at(22, 8);
    const double a = 168.0 / 255.0, panel[3] = {10, 12, 16};
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(p[c], page[c] * (1 - a) + panel[c] * a, 1.0) << c;
    /* outside the panel the page */
    EXPECT_EQ(rgb_text(shown.at(300, 200)), rgb_text(page));

    /* an '8' at (40, 40) with font pixels of 4 units: 2 x 2 screen pixels */
    const uint8_t white[4] = {255, 255, 255, 255};
    Capture eight = frame(page, [&] {
        video_set_virtual_screen(640, 480);
        overlay_draw_text("8", 40, 40, 4, white);
    }, false);
    const uint8_t rows[7] = {0x0E, 0x11, 0x11, 0x0E, 0x11, 0x11, 0x0E};
    for (int row = 0; row < 7; row++)
        for (int column = 0; column < 6; column++)
            for (int k = 0; k < 4; k++) {
                int x = 20 + column * 2 + (k & 1), y = 20 + row * 2 + (k >> 1);
                bool set = column < 5 && (rows[row] & (0x10 >> column));
                EXPECT_EQ(rgb_text(eight.at(x, y)), set ? "255,255,255" : rgb_text(page)) << row << "," << column;
            }
}
