/* The boot page's ModelFace through the real program: "--shot" shows its
 * textured square lit by the icon's default light, as ImageMagick draws
 * the square's four quadrants where the icon camera projects them, in the
 * colours the light gives the texture. The default settings filter the
 * texture (anisotropic 8x), which blends the quadrants where they meet. */
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_disc.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <math.h>

#include <array>
#include <string>
#include <vector>

namespace {

/* The shot is the 640 x 480 layout at twice its size. */
const int kShotWidth = 1280, kShotHeight = 960, kScale = 2;
const uint8_t kPage[3] = {20, 28, 52};

struct Point {
    double x, y; /* shot pixels, y from the top */
};

/* A model point on the shot: the icon camera at (0, 7.2, 14) turned -25
 * degrees about x, a 30 degree view, focal lengths of a 320 x 224 screen,
 * in a viewport four times the face around it. */
Point project(const float p[3])
{
    const double deg = 3.14159265358979 / 180.0;
    const double pitch = -25.0 * deg, c = cos(pitch), s = sin(pitch);
    /* the menu's rows Rx(-25) with the third column negated */
    const double right[3] = {1, 0, 0}, up[3] = {0, c, s}, forward[3] = {0, s, -c};
    const double cam[3] = {0, 7.2, 14};
    const float *box = kFixtureDiscModelFace.box;
    double f = tan(15.0 * deg);
    double focal_x = box[3] * 160.0 * 0.93333334 / (2.0 * box[2] * f) / 320.0, focal_y = 112.0 / (2.0 * f) / 224.0;
    double d[3] = {p[0] - cam[0], p[1] - cam[1], p[2] - cam[2]};
    double x = d[0] * right[0] + d[1] * right[1] + d[2] * right[2];
    double y = d[0] * up[0] + d[1] * up[1] + d[2] * up[2];
    double z = d[0] * forward[0] + d[1] * forward[1] + d[2] * forward[2];
    double vx = (box[0] - 1.5 * box[2]) * kScale, vy = (box[1] - 1.5 * box[3]) * kScale, size = 4 * box[2] * kScale;
    return {vx + (focal_x * x / z + 1) * 0.5 * size, vy + (1 - focal_y * y / z) * 0.5 * size};
}

/* The projection of the point halfway between two corners. */
Point mid(int a, int b)
{
    float m[3];
    for (int k = 0; k < 3; k++)
        m[k] = (kFixtureDiscModelFace.corners[a][k] + kFixtureDiscModelFace.corners[b][k]) * 0.5f;
    return project(m);
}

double segment_distance(Point p, Point a, Point b)
{
    double dx = b.x - a.x, dy = b.y - a.y;
    double t = ((p.x - a.x) * dx + (p.y - a.y) * dy) / (dx * dx + dy * dy);
    t = t < 0 ? 0 : (t > 1 ? 1 : t);
    double ex = a.x + t * dx - p.x, ey = a.y + t * dy - p.y;
    return sqrt(ex * ex + ey * ey);
}

std::string colour(const uint8_t c[3])
{
    char b[40];
    snprintf(b, sizeof b, "rgb(%d,%d,%d)", c[0], c[1], c[2]);
    return b;
}

} // namespace

TEST(ProgramModelFace, ShotShowsTheModelLit)
{
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    FixtureTempDir dir;
    std::string shot = dir.file("shot.png");
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 240;
    FixtureProgramRun r = fixture_run_program(KIVO_PROGRAM, {KIVO_FIXTURE_DISC_IMAGE, "boot", "--no-config", "--shot", shot}, o);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(r.err.find("ui: cannot render model"), std::string::npos) << r.err;
    EXPECT_NE(r.out.find("model TitleRoot/Model mode=1"), std::string::npos) << r.out;

    /* the square's corners and the middles of its quadrant lines */
    Point c[4];
    for (int i = 0; i < 4; i++)
        c[i] = project(kFixtureDiscModelFace.corners[i]);
    Point left = mid(0, 2), right = mid(1, 3), bottom = mid(0, 1), top = mid(2, 3), centre = mid(0, 3);
    /* top-left, top-right, bottom-left, bottom-right quadrants */
    const std::array<std::array<Point, 4>, 4> quads = {{{left, centre, top, c[2]},
                                                         {centre, right, c[3], top},
                                                         {c[0], bottom, centre, left},
                                                         {bottom, c[1], right, centre}}};
    /* the square faces the light (0, 0.629, 0.777): its ambient 50/255
     * and diffuse 1 x 0.777245 on a white surface */
    const double light = 50.0 / 255.0 + 0.777245;
    std::string command = "convert -size " + std::to_string(kShotWidth) + "x" + std::to_string(kShotHeight) + " " +
                          fixture_shell_word("xc:" + colour(kPage));
    for (int q = 0; q < 4; q++) {
        uint8_t lit[3];
        for (int k = 0; k < 3; k++) {
            double v = kFixtureDiscModelFace.quadrants[q][k] * light;
            lit[k] = (uint8_t)floor((v > 255 ? 255 : v) + 0.5);
        }
        /* the corners around the quadrant, at ImageMagick's pixel centres */
        const Point *p = quads[q].data();
        char polygon[256];
        snprintf(polygon, sizeof polygon, "polygon %.3f,%.3f %.3f,%.3f %.3f,%.3f %.3f,%.3f", p[0].x - 0.5, p[0].y - 0.5,
                 p[1].x - 0.5, p[1].y - 0.5, p[2].x - 0.5, p[2].y - 0.5, p[3].x - 0.5, p[3].y - 0.5);
        command += " \\( -size 1280x960 " + fixture_shell_word("xc:" + colour(lit)) +
                   " \\) \\( -size 1280x960 xc:black -fill white -draw " + fixture_shell_word(polygon) +
                   " -threshold 50% \\) -composite";
    }
    std::string expected = dir.file("expected.rgb"), got = dir.file("shot.rgb");
    std::string expected_png = dir.file("expected.png");
    ASSERT_EQ(fixture_run(command + " -depth 8 " + fixture_shell_word("PNG24:" + fixture_host_path(expected_png))), 0);
    ASSERT_EQ(fixture_run("convert " + fixture_shell_word(fixture_host_path(expected_png)) + " -depth 8 " +
                          fixture_shell_word("rgb:" + fixture_host_path(expected))),
              0);
    ASSERT_EQ(fixture_run("convert " + fixture_shell_word(fixture_host_path(shot)) + " -alpha off -depth 8 " +
                          fixture_shell_word("rgb:" + fixture_host_path(got))),
              0);
    std::vector<uint8_t> want = fixture_read_file(expected), have = fixture_read_file(got);
    ASSERT_EQ(want.size(), (size_t)kShotWidth * kShotHeight * 3);
    ASSERT_EQ(have.size(), want.size());

    /* the outline's pixels are left out, and so is the band around the
     * quadrant lines that filtered sampling blends (half a texel of some
     * 18 pixels each way) */
    /* the square with a margin of page around it (the rest of its viewport
     * holds the page's texts) */
    double lo_x = 1e9, hi_x = -1e9, lo_y = 1e9, hi_y = -1e9;
    for (const Point &p : c) {
        lo_x = fmin(lo_x, p.x), hi_x = fmax(hi_x, p.x), lo_y = fmin(lo_y, p.y), hi_y = fmax(hi_y, p.y);
    }
    int x0 = (int)lo_x - 12, x1 = (int)hi_x + 12, y0 = (int)lo_y - 12, y1 = (int)hi_y + 12;
    x0 = x0 < 0 ? 0 : x0, y0 = y0 < 0 ? 0 : y0;
    x1 = x1 > kShotWidth ? kShotWidth : x1, y1 = y1 > kShotHeight ? kShotHeight : y1;
    const Point edges[6][2] = {{c[0], c[1]}, {c[1], c[3]}, {c[3], c[2]}, {c[2], c[0]}, {left, right}, {bottom, top}};
    size_t compared = 0, beyond = 0, lit_pixels = 0;
    for (int y = y0; y < y1; y++)
        for (int x = x0; x < x1; x++) {
            Point p = {x + 0.5, y + 0.5};
            bool near_edge = false;
            for (int e = 0; e < 6; e++)
                near_edge = near_edge || segment_distance(p, edges[e][0], edges[e][1]) < (e < 4 ? 2.0 : 16.0);
            if (near_edge)
                continue;
            size_t i = ((size_t)y * kShotWidth + x) * 3;
            compared++;
            lit_pixels += want[i] != kPage[0] || want[i + 1] != kPage[1] || want[i + 2] != kPage[2];
            for (int k = 0; k < 3; k++)
                if (abs(have[i + k] - want[i + k]) > 2) {
                    beyond++;
                    break;
                }
        }
    EXPECT_GT(lit_pixels, 5000u) << "the square is large enough to see";
    EXPECT_LE(beyond, compared / 500) << "pixels of " << compared << " beyond 2 of the expected picture";
    if (beyond > compared / 500) {
        /* kept beside the test for a person to look at */
        fixture_run("cp " + fixture_shell_word(fixture_host_path(shot)) + " model_face_shot.png; cp " +
                    fixture_shell_word(fixture_host_path(expected_png)) + " model_face_expected.png; compare -metric AE " +
                    "model_face_shot.png model_face_expected.png model_face_diff.png 2>/dev/null");
    }
}
