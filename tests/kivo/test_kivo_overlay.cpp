/* The performance overlay through the real program: with KIVO_PERF_OVERLAY
 * set, "--shot" of the boot page shows the panel in the top-left corner
 * in its colours, its labels and (where the system has no GPU counters)
 * the GPU value "n/a" in the built-in font, pixel for pixel where the font
 * squares cover pixel centres; the program reports the panel's cost on
 * standard error. Without the variable the corner is the plain page. */
#include "tools/fixture/fixture.h"
#include "platform/host/host.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <math.h>
#include <stdlib.h>

#include <string>

namespace {

/* The shot is the 640 x 480 layout at twice its size, from a window 960
 * pixels high: the panel's scale is 960 / 720. */
const int kShotWidth = 1280, kScale = 2;
const double kH = 960.0 / 720.0;
const uint8_t kPage[3] = {20, 28, 52};
const uint8_t kLabel[3] = {150, 156, 166}, kValue[3] = {238, 240, 245};

struct Shot {
    uint8_t *rgba = nullptr;
    int w = 0, h = 0;
    ~Shot() { free(rgba); }
    const uint8_t *at(int x, int y) const { return &rgba[((size_t)y * w + x) * 4]; }
};

std::string take_shot(FixtureTempDir &dir, const char *name, bool overlay, std::string *err)
{
    std::string shot = dir.file(name);
    FixtureProgramOptions o;
    o.root = dir.file(std::string(name) + "_run/");
    o.timeout_seconds = 240;
    if (overlay)
        o.env.push_back({"KIVO_PERF_OVERLAY", "1"});
    else
        o.unset.push_back("KIVO_PERF_OVERLAY");
    /* a second of frames before the shot: the panel's cost is known after
     * eight of them */
    FixtureProgramRun r = fixture_run_program(
        KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "boot", "--no-config", "--shot-delay", "1", "--shot", shot}, o);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    *err = r.err;
    return shot;
}

/* Rows of the font's glyphs the test reads: bit 4 the leftmost column. */
const uint8_t kGlyphN[7] = {0x11, 0x19, 0x15, 0x13, 0x11, 0x11, 0x11};
const uint8_t kGlyphSlash[7] = {0x01, 0x01, 0x02, 0x04, 0x08, 0x10, 0x10};
const uint8_t kGlyphA[7] = {0x0E, 0x11, 0x11, 0x1F, 0x11, 0x11, 0x11};
const uint8_t kGlyphF[7] = {0x1F, 0x10, 0x10, 0x1E, 0x10, 0x10, 0x10};
const uint8_t kGlyphP[7] = {0x1E, 0x11, 0x11, 0x1E, 0x10, 0x10, 0x10};
const uint8_t kGlyphS[7] = {0x0F, 0x10, 0x10, 0x0E, 0x01, 0x01, 0x1E};

/* Whether the pixel's centre lies in a font square of the text drawn at
 * virtual (x, y) with the panel's scale. */
bool in_text(const uint8_t *const glyphs[], int count, double x, double y, int px, int py)
{
    double vx = (px + 0.5) / kScale, vy = (py + 0.5) / kScale;
    int row = (int)floor((vy - y) / kH);
    if (row < 0 || row >= 7)
        return false;
    double along = (vx - x) / kH;
    int cell = (int)floor(along / 6.0), column = (int)floor(along) - cell * 6;
    if (along < 0 || cell >= count || column >= 5)
        return false;
    return (glyphs[cell][row] & (0x10 >> column)) != 0;
}

/* Compares the text's box: the colour where a font square covers the
 * centre, the panel over the page elsewhere. */
void expect_text(const Shot &s, const uint8_t *const glyphs[], int count, double x, double y, const uint8_t ink[3],
                 const char *what)
{
    const double a = 168.0 / 255.0, panel[3] = {10, 12, 16};
    int wrong = 0;
    for (int py = (int)floor(y * kScale); py < (int)ceil((y + 7 * kH) * kScale); py++)
        for (int px = (int)floor(x * kScale); px < (int)ceil((x + count * 6 * kH) * kScale); px++) {
            const uint8_t *p = s.at(px, py);
            bool set = in_text(glyphs, count, x, y, px, py);
            for (int c = 0; c < 3; c++) {
                double want = set ? ink[c] : kPage[c] * (1 - a) + panel[c] * a;
                if (fabs(p[c] - want) > 1.0 && wrong++ == 0)
                    ADD_FAILURE() << what << ": pixel " << px << "," << py << " channel " << c << " is " << (int)p[c]
                                  << ", want " << want;
            }
        }
    EXPECT_EQ(wrong, 0) << what;
}

} // namespace

TEST(ProgramOverlay, PanelOverTheBootPage)
{
    FixtureTempDir dir;
    std::string err_on, err_off;
    std::string on = take_shot(dir, "overlay.png", true, &err_on), off = take_shot(dir, "plain.png", false, &err_off);
    Shot with, without;
    with.rgba = plat_load_png(on.c_str(), &with.w, &with.h);
    without.rgba = plat_load_png(off.c_str(), &without.w, &without.h);
    ASSERT_NE(with.rgba, nullptr);
    ASSERT_NE(without.rgba, nullptr);
    ASSERT_EQ(with.w, kShotWidth);
    EXPECT_NE(err_on.find("overlay: draw "), std::string::npos) << err_on;
    EXPECT_EQ(err_off.find("overlay: "), std::string::npos) << err_off;

    /* the corner: the page without the variable */
    double margin = 8 * kH, pad = 4 * kH;
    for (int y = 0; y < 80; y += 7)
        for (int x = 0; x < 200; x += 9)
            ASSERT_EQ(memcmp(without.at(x, y), kPage, 3), 0) << x << "," << y;
    /* with it: between the first label and its value only the panel */
    const uint8_t *gap = with.at((int)((margin + pad + 36 * kH) * kScale), (int)((margin + pad + 3 * kH) * kScale));
    const double a = 168.0 / 255.0, panel[3] = {10, 12, 16};
    for (int c = 0; c < 3; c++)
        EXPECT_NEAR(gap[c], kPage[c] * (1 - a) + panel[c] * a, 1.0) << c;
    /* left of the panel's margin the page */
    EXPECT_EQ(memcmp(with.at(4, 4), kPage, 3), 0);
    /* the first label */
    const uint8_t *fps[3] = {kGlyphF, kGlyphP, kGlyphS};
    expect_text(with, fps, 3, margin + pad, margin + pad, kLabel, "FPS");
#ifndef _WIN32
    /* no GPU counters here: "n/a" on the second line */
    const uint8_t *na[3] = {kGlyphN, kGlyphSlash, kGlyphA};
    expect_text(with, na, 3, margin + pad + 48 * kH, margin + pad + 9.5 * kH, kValue, "GPU n/a");
#endif
}
