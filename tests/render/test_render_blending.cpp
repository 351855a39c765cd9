/*
 * The console's pixel state on a real context: the blend equation
 * (A - B) x C + D for every selector GL's factors express, against the
 * equation in double; the eight alpha-test functions with the pass/fail
 * split; the four alpha-fail modes; and the destination-alpha test, whose
 * copy reads a multisampled scene target.
 */
#include "tests/render/render_test_support.h"

#include <math.h>

namespace {

class PicturesBlending : public RenderWindow {
  protected:
    /* The model's triangles drawn in their own colours over the background;
     * the scene target, alpha included, into *target. */
    Capture draw_flat(TestModel &m, const uint8_t background[3], Capture *target)
    {
        make_flat(m);
        GpuModel *gpu = m.upload();
        EXPECT_NE(gpu, nullptr);
        ModelDraw draw = test_camera();
        Capture got = frame(background, [&] {
            render_draw_model(gpu, &draw);
            *target = read_target();
        });
        render_free_model(gpu);
        return got;
    }
};

/* Cell k of an n x n grid over the picture: its square, a margin left. */
void cell(int k, int n, float *x0, float *y0, float *x1, float *y1)
{
    float size = 2.0f / (float)n;
    int cx = k % n, cy = k / n;
    *x0 = -1.0f + (float)cx * size + size * 0.25f;
    *x1 = *x0 + size * 0.5f;
    *y1 = 1.0f - (float)cy * size - size * 0.25f;
    *y0 = *y1 - size * 0.5f;
}

/* Cell corners snapped to whole pixels, so that no edge cuts a pixel. */
float snap_x(float v)
{
    return roundf((v + 1.0f) * 0.5f * (float)TEST_WIDTH) / (float)TEST_WIDTH * 2.0f - 1.0f;
}

float snap_y(float v)
{
    return roundf((v + 1.0f) * 0.5f * (float)TEST_HEIGHT) / (float)TEST_HEIGHT * 2.0f - 1.0f;
}

void snapped_cell(int k, int n, float r[4])
{
    cell(k, n, &r[0], &r[1], &r[2], &r[3]);
    r[0] = snap_x(r[0]), r[2] = snap_x(r[2]), r[1] = snap_y(r[1]), r[3] = snap_y(r[3]);
}

/* A rectangle of one state: the two triangles from `first`. */
void set_state(TestModel &m, size_t first, const std::function<void(AssetTriangle &)> &f)
{
    f(m.triangles[first]);
    f(m.triangles[first + 1]);
}

void set_alpha(TestModel &m, size_t first, float alpha)
{
    for (size_t t = first; t < first + 2; t++)
        for (AssetVertex &v : m.triangles[t].v)
            v.alpha = alpha;
}

uint8_t to_byte(double v)
{
    v = v < 0 ? 0 : (v > 1 ? 1 : v);
    return (uint8_t)floor(v * 255.0 + 0.5);
}

const uint8_t kBackground[3] = {77, 128, 204};

} // namespace

TEST_F(PicturesBlending, SelectorsAgainstTheConsoleEquation)
{
    FixtureTempDir dir;
    const float source[3] = {153 / 255.0f, 102 / 255.0f, 51 / 255.0f};
    const double As = 32 / 128.0, Ad = 153 / 255.0, Fixed = 64 / 128.0;
    TestModel m;
    std::vector<std::pair<std::string, std::string>> shapes;
    int k = 0;
    for (int c = 0; c < 3; c++)
        for (int d = 0; d < 3; d++)
            for (int b = 0; b < 3; b++)
                for (int a = 0; a < 3; a++, k++) {
                    int s = (a == 0) - (b == 0), t = (a == 1) - (b == 1);
                    if ((s == 1 && d == 0) || (t == 1 && d == 1))
                        continue; /* the two forms GL's factors cannot give (checked without a context) */
                    float r[4];
                    snapped_cell(k, 9, r);
                    size_t first = screen_rect(m, r[0], r[1], r[2], r[3], 3.0f, source);
                    uint8_t selector = (uint8_t)(a | b << 2 | c << 4 | d << 6);
                    set_state(m, first, [&](AssetTriangle &tri) {
                        tri.tag = 1;
                        tri.state[RENDER_STATE_BLEND] = selector;
                        tri.state[RENDER_STATE_FIXED_ALPHA] = 64;
                    });
                    set_alpha(m, first, 0.25f);
                    double alpha = c == 0 ? As : (c == 1 ? Ad : Fixed);
                    uint8_t want[3];
                    for (int ch = 0; ch < 3; ch++) {
                        double cs = source[ch], cd = kBackground[ch] / 255.0;
                        auto term = [&](int kind) { return kind == 0 ? cs : (kind == 1 ? cd : 0.0); };
                        want[ch] = to_byte((term(a) - term(b)) * alpha + term(d));
                    }
                    shapes.push_back(im_rect(r[0], r[1], r[2], r[3], want));
                }
    make_flat(m);
    GpuModel *gpu = m.upload();
    ASSERT_NE(gpu, nullptr);
    ModelDraw draw = test_camera();
    Capture got = frame(kBackground, [&] {
        render_clear_alpha(0.6f);
        render_draw_model(gpu, &draw);
    });
    expect_picture(got, im_expected(dir, kBackground, shapes), 1, "selectors");
    render_free_model(gpu);
}

TEST_F(PicturesBlending, AlphaTestsAndFailModes)
{
    FixtureTempDir dir;
    const float white[3] = {1, 1, 1};
    const uint8_t white_byte[3] = {255, 255, 255};
    /* c = 32 against references 31, 32 and 33 for each function */
    const bool passes[8][3] = {{0, 0, 0}, {1, 1, 1}, {0, 0, 1}, {0, 1, 1}, {0, 1, 0}, {1, 1, 0}, {1, 0, 0}, {1, 0, 1}};
    for (int fail_mode : {0, 3}) {
        SCOPED_TRACE(fail_mode);
        TestModel m;
        std::vector<std::pair<std::string, std::string>> shapes;
        std::vector<std::pair<int, bool>> alpha_cells;
        for (int f = 0; f < 8; f++)
            for (int r = 0; r < 3; r++) {
                int k = f * 3 + r;
                float c[4];
                snapped_cell(k, 5, c);
                size_t first = screen_rect(m, c[0], c[1], c[2], c[3], 3.0f, white);
                set_state(m, first, [&](AssetTriangle &tri) {
                    tri.state[RENDER_STATE_ALPHA_TEST] = 1;
                    tri.state[RENDER_STATE_ALPHA_FUNC] = (uint8_t)f;
                    tri.state[RENDER_STATE_ALPHA_REF] = (uint8_t)(31 + r);
                    tri.state[RENDER_STATE_ALPHA_FAIL] = (uint8_t)fail_mode;
                });
                set_alpha(m, first, 0.25f);
                /* fail mode 3 draws the failing fragments' colour too */
                if (passes[f][r] || fail_mode == 3)
                    shapes.push_back(im_rect(c[0], c[1], c[2], c[3], white_byte));
                alpha_cells.push_back({k, passes[f][r]});
            }
        Capture target;
        Capture got = draw_flat(m, kBackground, &target);
        expect_picture(got, im_expected(dir, kBackground, shapes), 0, "alpha functions");
        /* the passing fragments alone wrote their alpha (0.25) */
        for (const auto &cell_pass : alpha_cells) {
            float c[4];
            snapped_cell(cell_pass.first, 5, c);
            const uint8_t *p = target.at_ndc((c[0] + c[2]) * 0.5f, (c[1] + c[3]) * 0.5f);
            EXPECT_EQ((int)p[3], cell_pass.second ? 64 : 255) << "cell " << cell_pass.first;
        }
    }

    /* every fragment fails ("never"): mode 0 keeps nothing, 1 colour and
     * alpha, 2 depth only, 3 colour only; a far square drawn after them
     * shows where no depth was written */
    for (int far_after = 0; far_after < 2; far_after++) {
        TestModel m;
        const uint8_t far_byte[3] = {0, 255, 0};
        const float far_colour[3] = {0, 1, 0};
        std::vector<std::pair<std::string, std::string>> shapes;
        if (far_after)
            shapes.push_back(im_rect(-1, -1, 1, 1, far_byte));
        for (int mode = 0; mode < 4; mode++) {
            float c[4];
            snapped_cell(mode, 2, c);
            size_t first = screen_rect(m, c[0], c[1], c[2], c[3], 3.0f, white);
            set_state(m, first, [&](AssetTriangle &tri) {
                tri.state[RENDER_STATE_ALPHA_TEST] = 1;
                tri.state[RENDER_STATE_ALPHA_FUNC] = 0;
                tri.state[RENDER_STATE_ALPHA_FAIL] = (uint8_t)mode;
            });
            set_alpha(m, first, 0.25f);
            if (mode == 1 || mode == 3)
                shapes.push_back(im_rect(c[0], c[1], c[2], c[3], far_after ? far_byte : white_byte));
            if (mode == 2 && far_after)
                shapes.push_back(im_rect(c[0], c[1], c[2], c[3], kBackground));
        }
        if (far_after)
            screen_rect(m, -1, -1, 1, 1, 6.0f, far_colour);
        Capture target;
        Capture got = draw_flat(m, kBackground, &target);
        expect_picture(got, im_expected(dir, kBackground, shapes), 0, far_after ? "fail modes, far after" : "fail modes");
        if (!far_after)
            for (int mode = 0; mode < 4; mode++) {
                float c[4];
                snapped_cell(mode, 2, c);
                EXPECT_EQ((int)target.at_ndc((c[0] + c[2]) * 0.5f, (c[1] + c[3]) * 0.5f)[3], mode == 1 ? 64 : 255)
                    << "mode " << mode;
            }
    }
}

TEST_F(PicturesBlending, DestinationAlphaOfAMultisampledScene)
{
    FixtureTempDir dir;
    video_set_antialiasing(0, 2); /* four samples where the driver has them */
    TestModel m;
    /* alpha 1 written into a square, colour left alone */
    const float square[4] = {snap_x(-0.4f), snap_y(-0.3f), snap_x(0.2f), snap_y(0.5f)};
    size_t mark = screen_rect(m, square[0], square[1], square[2], square[3], 2.0f);
    set_state(m, mark, [](AssetTriangle &t) {
        t.state[0] = t.state[1] = t.state[2] = 255;
        t.state[RENDER_STATE_DEPTH_WRITE] = 0;
    });
    const float green[3] = {0, 1, 0}, blue[3] = {0, 0, 1};
    size_t inside = screen_rect(m, -1, -1, 1, 1, 3.0f, green);
    set_state(m, inside, [](AssetTriangle &t) {
        t.state[RENDER_STATE_DATE] = 1;
        t.state[RENDER_STATE_DATE_BIT] = 1;
    });
    size_t outside = screen_rect(m, -1, -1, 1, 1, 3.0f, blue);
    set_state(m, outside, [](AssetTriangle &t) {
        t.state[RENDER_STATE_DATE] = 1;
        t.state[RENDER_STATE_DATE_BIT] = 0;
    });
    make_flat(m);
    GpuModel *gpu = m.upload();
    ASSERT_NE(gpu, nullptr);
    ModelDraw draw = test_camera();
    Capture got = frame(kBackground, [&] {
        render_clear_alpha(0.0f);
        render_draw_model(gpu, &draw);
    });
    video_set_antialiasing(1, 2);
    const uint8_t green_byte[3] = {0, 255, 0}, blue_byte[3] = {0, 0, 255};
    expect_picture(got,
                   im_expected(dir, kBackground,
                               {im_rect(-1, -1, 1, 1, blue_byte),
                                im_rect(square[0], square[1], square[2], square[3], green_byte)}),
                   0, "destination alpha");
    render_free_model(gpu);
}
