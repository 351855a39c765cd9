/*
 * The photo filters on Mesa under Xvfb: a frame of known colour cells is
 * grabbed and redrawn through a shot's colour lookup the way the live view
 * and the photograph redraw theirs, and every cell is compared with the
 * picture the filter's formulas give computed in double here (exposure
 * gains, white balance, contrast, the colour filters; the tone curve as
 * the exact power, the matrix per channel). Within 2 a channel; on a
 * mismatch the frame and the expected picture are kept as PNGs in the
 * test's working folder.
 */
#include "models/photo/outing/photo_outing_testing.h"
#include "tests/ui/ui_window.h"

#include <gtest/gtest.h>
#include <stb/stb_image_write.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

namespace {

/* The test frame: 64 x 12 cells of 8 x 8 pixels in the top left corner,
 * a grey ramp over all 256 levels, then two rows of 256 mixed colours. */
enum { CELL = 8, COLUMNS = 64, ROWS = 12, CELLS = COLUMNS * ROWS, AREA_W = COLUMNS * CELL, AREA_H = ROWS * CELL };

void cell_colour(int k, uint8_t rgb[3])
{
    if (k < 256) {
        rgb[0] = rgb[1] = rgb[2] = (uint8_t)k;
    } else if (k < 512) {
        rgb[0] = (uint8_t)k;
        rgb[1] = (uint8_t)(255 - k);
        rgb[2] = (uint8_t)(k * 7);
    } else {
        rgb[0] = (uint8_t)(k * 37);
        rgb[1] = (uint8_t)(k * 101);
        rgb[2] = (uint8_t)(k * 13);
    }
}

struct FilterCase {
    const char *what;
    float brightness;
    int32_t white_balance;
    float contrast;
    const char *colour_filter;
    int32_t replay;
    float wb_kelvin;
};

/* The filter values of a shot, in double. */
struct Filter {
    double gain[3], white, saturation;
};

Filter expected_filter(const FilterCase &c)
{
    double g = pow(2.0, c.brightness / 8.0);
    double kelvin = c.replay ? c.wb_kelvin : c.white_balance * 2000.0 / 5.0 + 5500.0;
    double t = (kelvin - 5500.0) * 0.199999988 / 2000.0;
    Filter f = {{(1 - t) * g, g, (1 + t) * g}, 1 - c.contrast * 0.099999994, 1};
    if (strcmp(c.colour_filter, "monochrome") == 0) {
        f.saturation = 0;
    } else if (strcmp(c.colour_filter, "mature") == 0) {
        f.saturation = 0.29999998;
        f.gain[0] *= 1.5;
        f.gain[1] *= 0.949999988;
        f.gain[2] *= 0.599999964;
    }
    return f;
}

/* One input colour through the curve (level^(1/gain) over the white level,
 * as a byte) and the saturation matrix (rows of 128 = 1.0 between grey
 * and full colour, each term divided on its own). */
void expected_colour(const Filter &f, const uint8_t in[3], uint8_t out[3])
{
    int level[3];
    for (int c = 0; c < 3; c++) {
        double x = in[c] / 255.0, y = 0;
        if (x > 0) {
            double u = f.white != 0 ? fmin(x / f.white, 1.0) : 0.0;
            y = f.gain[c] > 0 ? pow(u, 1.0 / f.gain[c]) : 0.0;
        }
        /* a whole level stays whole: the exact power of the formula, not
         * the last bit of the library's pow (one level less here turns
         * into three in the grey's three truncated terms) */
        level[c] = (int)fmin(fmax(y * 255.0 + 1e-7, 0.0), 255.0);
    }
    const double weight[3] = {0.29999998, 0.59, 0.11};
    double l = fmin(fmax(f.saturation, -1.0), 1.0), b = 128 * l, grey = fmax(128 - b, 0.0);
    int matrix[3][3];
    for (int i = 0; i < 3; i++)
        for (int j = 0; j < 3; j++)
            matrix[i][j] = (int)fmin(fmax((i == j ? b : 0.0) + grey * weight[i], 0.0), 255.0);
    for (int j = 0; j < 3; j++) {
        int sum = 0;
        for (int i = 0; i < 3; i++)
            sum += level[i] * matrix[i][j] / 128;
        out[j] = (uint8_t)(sum < 255 ? sum : 255);
    }
}

/* The frame after the cells were drawn, grabbed and redrawn through the
 * shot's lookup (top row first). */
std::vector<uint8_t> filtered_frame(const PhotoShot &shot, int *width, int *height)
{
    uint8_t curve[256 * 3], matrix[9];
    photo_filter_tables(&shot, nullptr, curve, matrix);
    video_begin_frame();
    video_set_virtual_screen(640.0f, 480.0f);
    for (int k = 0; k < CELLS; k++) {
        uint8_t rgba[4] = {0, 0, 0, 255};
        cell_colour(k, rgba);
        video_draw_quad(nullptr, (float)(k % COLUMNS * CELL), (float)(k / COLUMNS * CELL), CELL, CELL, 0, 0, 1, 1,
                        rgba);
    }
    VideoTexture *grabbed = video_grab_region(nullptr, 0, 0, AREA_W, AREA_H);
    std::vector<uint8_t> frame;
    if (grabbed) {
        video_draw_clut_image(grabbed, 0, 0, AREA_W, AREA_H, curve, matrix);
        video_flush_quads();
        uint8_t *pixels = video_read_frame(width, height);
        if (pixels)
            frame.assign(pixels, pixels + (size_t)*width * *height * 4);
        free(pixels);
        video_free_texture(grabbed);
    }
    video_end_frame();
    return frame;
}

class PhotoFilterPictures : public testing::Test {
  protected:
    void SetUp() override { ASSERT_EQ(ui_test_window_open(), 0); }
    void TearDown() override { ui_test_window_close(); }
};

TEST_F(PhotoFilterPictures, TheFilteredFrameMatchesTheFilterFormulas)
{
    const FilterCase cases[] = {
        {"neutral", 0, 0, 0, "none", 0, 0},
        {"one stop brighter", 8, 0, 0, "none", 0, 0},
        {"one stop darker", -8, 0, 0, "none", 0, 0},
        {"warm white balance", 0, 4, 0, "none", 0, 0},
        {"cold white balance", 0, -6, 0, "none", 0, 0},
        {"more contrast", 0, 0, 3, "none", 0, 0},
        {"less contrast", 0, 0, -2, "none", 0, 0},
        {"monochrome", 0, 0, 0, "monochrome", 0, 0},
        {"mature", 0, 0, 0, "mature", 0, 0},
        /* replay shots take the kelvin value, not the white-balance step */
        {"replay at 7500 K", 0, -6, 0, "none", 1, 7500},
        {"replay at 4000 K", 2, 0, 0, "none", 1, 4000},
        {"everything at once", 4, -3, 1.5f, "mature", 0, 0},
        {"monochrome darker", -5, 2, -1, "monochrome", 0, 0},
        /* a white level just above black: every lit level becomes white */
        {"contrast at its end", 0, 0, 10, "none", 0, 0},
        /* a red gain below 0: the red curve is 0 throughout */
        {"replay at 20000 K", 0, 0, 0, "none", 1, 20000},
    };
    for (const FilterCase &c : cases) {
        SCOPED_TRACE(c.what);
        PhotoShot shot = {};
        shot.brightness = c.brightness;
        shot.white_balance = c.white_balance;
        shot.contrast = c.contrast;
        shot.replay = c.replay;
        shot.wb_kelvin = c.wb_kelvin;
        snprintf(shot.colour_filter, sizeof shot.colour_filter, "%s", c.colour_filter);
        int w = 0, h = 0;
        std::vector<uint8_t> got = filtered_frame(shot, &w, &h);
        ASSERT_EQ(w, 640);
        ASSERT_EQ(h, 480);
        ASSERT_EQ(got.size(), (size_t)w * h * 4);

        Filter f = expected_filter(c);
        std::vector<uint8_t> want(got.size(), 0);
        for (int y = 0; y < h; y++)
            for (int x = 0; x < w; x++)
                want[((size_t)y * w + x) * 4 + 3] = got[((size_t)y * w + x) * 4 + 3];
        int bad = 0;
        std::string first;
        for (int k = 0; k < CELLS; k++) {
            uint8_t in[3], out[3];
            cell_colour(k, in);
            expected_colour(f, in, out);
            int x0 = k % COLUMNS * CELL, y0 = k / COLUMNS * CELL;
            for (int y = y0; y < y0 + CELL; y++)
                for (int x = x0; x < x0 + CELL; x++)
                    memcpy(&want[((size_t)y * w + x) * 4], out, 3);
            /* the cell's centre pixel */
            const uint8_t *p = &got[((size_t)(y0 + CELL / 2) * w + x0 + CELL / 2) * 4];
            if (abs(p[0] - out[0]) > 2 || abs(p[1] - out[1]) > 2 || abs(p[2] - out[2]) > 2) {
                if (!bad++)
                    first = "cell " + std::to_string(k) + " (" + std::to_string(in[0]) + "," + std::to_string(in[1]) +
                            "," + std::to_string(in[2]) + "): got " + std::to_string(p[0]) + "," +
                            std::to_string(p[1]) + "," + std::to_string(p[2]) + " want " + std::to_string(out[0]) +
                            "," + std::to_string(out[1]) + "," + std::to_string(out[2]);
            }
        }
        EXPECT_EQ(bad, 0) << first;
        if (bad) {
            std::string base = std::string("photo_filter_") + c.what;
            for (char &ch : base)
                if (ch == ' ')
                    ch = '_';
            stbi_write_png((base + ".png").c_str(), w, AREA_H, 4, got.data(), w * 4);
            stbi_write_png((base + "_expected.png").c_str(), w, AREA_H, 4, want.data(), w * 4);
        }
    }
}

} // namespace
