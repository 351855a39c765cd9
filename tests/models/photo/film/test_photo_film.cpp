/*
 * Developing a photo film: car bases that are rotations built as the
 * film's angles say, the wheels swapped within each axle, the recorded
 * camera as a view basis (degenerate cameras refused), the nearest
 * aperture, the developing shot and the course's environment block.
 */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <memory>
#include <vector>

#include "models/photo/film/photo_film.h"

namespace {

// Degrees to radians. It differs from pi / 180 by about 1e-10, far below the tolerances used here.
const double kRad = 0.0174532924;

TEST(PhotoFilm, CarBasesAreTheRecordedRotations)
{
    // Angles in degrees about x, y and z. The 90 in the second row makes the cosine of the first
    // angle zero, where the other two turn about the same line.
    const float cases[][3] = {{0, 0, 0}, {90, 0, 0}, {12.5f, -40, 170}, {-75, 200, 33}};
    for (const auto &a : cases) {
        float b[9];
        photo_film_car_basis(a, b);
        double e = cos(a[0] * kRad), f = sin(a[0] * kRad), g = cos(a[1] * kRad), h = sin(a[1] * kRad);
        double l = cos(a[2] * kRad), m = sin(a[2] * kRad);
        // Three rows of three, written out in double from the sines and cosines above, so the
        // check does not lean on the function's own float arithmetic.
        const double want[9] = {h * f * m + l * g, h * f * l - m * g, h * e, m * e, l * e, -f,
                                g * f * m - l * h, g * f * l + m * h, g * e};
        for (int i = 0; i < 9; i++)
            EXPECT_NEAR(b[i], want[i], 1e-5) << a[0] << " " << a[1] << " " << a[2] << " [" << i << "]";
        /* rows of a rotation: unit length, at right angles */
        for (int r = 0; r < 3; r++)
            for (int s = 0; s < 3; s++) {
                // Rows r and s multiplied together: 1 for a row with itself, 0 for two different
                // rows. This catches scale or skew.
                double dot = b[3 * r] * b[3 * s] + b[3 * r + 1] * b[3 * s + 1] + b[3 * r + 2] * b[3 * s + 2];
                EXPECT_NEAR(dot, r == s ? 1 : 0, 1e-5);
            }
    }
    float b[9];
    const float pitched[3] = {90, 0, 0};
    photo_film_car_basis(pitched, b);
    // Written by hand, independent of the formula above: a first angle of 90 keeps x, sends the
    // second row to -z and the third to y.
    const float want[9] = {1, 0, 0, 0, 0, -1, 0, 1, 0};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(b[i], want[i], 1e-6) << i;
}

TEST(PhotoFilm, WheelsComeInTheViewsOrder)
{
    FilmFrameCar car = {};
    for (int w = 0; w < 4; w++) {
        FilmWheel &f = car.wheels[w];
        for (int i = 0; i < 3; i++) {
            // Each number names its source: 301 can only be component 1 of wheel 2's position. A
            // swapped wheel, field or component therefore fails with a telling value.
            f.angles[i] = 10.0f * (w + 1) + i;
            f.position[i] = 100.0f * (w + 1) + i;
            f.dimensions[i] = 1000.0f * (w + 1) + i;
        }
        f.fourth_angle = -5.0f * (w + 1);
    }
    float rows[4][8], dims[4][3];
    photo_film_wheel_rows(&car, rows);
    photo_film_wheel_geometry(&car, dims);
    // The film wheel behind each view wheel. The swap stays within a pair, 0 with 1 and 2 with 3,
    // and is its own inverse.
    const int film_of[4] = {1, 0, 3, 2};
    for (int v = 0; v < 4; v++) {
        SCOPED_TRACE(v);
        const FilmWheel &f = car.wheels[film_of[v]];
        EXPECT_EQ(photo_film_wheel(v), film_of[v]);
        for (int i = 0; i < 3; i++) {
            // Positions and dimensions are copied unchanged, so they are compared exactly; the
            // angles go from degrees to radians and get a tolerance.
            EXPECT_EQ(rows[v][i], f.position[i]);
            EXPECT_EQ(dims[v][i], f.dimensions[i]);
        }
        EXPECT_NEAR(rows[v][3], f.angles[0] * kRad, 1e-6);
        EXPECT_NEAR(rows[v][4], f.angles[1] * kRad, 1e-6);
        // The view's wheel number decides the sign, not the film's. View wheel 0 takes film wheel
        // 1, whose third angle is 22 degrees, and shows -0.38397.
        EXPECT_NEAR(rows[v][5], (v % 2 == 0 ? -1 : 1) * f.angles[2] * kRad, 1e-6) << "negated on wheels 0 and 2";
        EXPECT_NEAR(rows[v][6], f.fourth_angle * kRad, 1e-6);
        EXPECT_EQ(rows[v][7], f.dimensions[1]);
    }
}

TEST(PhotoFilm, TheRecordedCamera)
{
    auto frame = std::make_unique<FilmFrame>();
    // Rebuilds the whole frame on each call, so nothing from an earlier case, such as a NaN,
    // carries over to the next.
    auto set = [&](float ex, float ey, float ez, float tx, float ty, float tz, float ux, float uy, float uz,
                   float fov, float aspect, float n, float f) {
        *frame = FilmFrame{};
        const float v[9] = {ex, ey, ez, tx, ty, tz, ux, uy, uz};
        memcpy(frame->eye, v, 12);
        memcpy(frame->target, v + 3, 12);
        memcpy(frame->up, v + 6, 12);
        frame->fov_degrees = fov;
        frame->aspect = aspect;
        frame->near_plane = n;
        frame->far_plane = f;
    };
    float basis[9], fx = 0, fy = 0;

    set(0, 0, 10, 0, 0, 0, 0, 1, 0, 90, 2, 0.1f, 1000);
    ASSERT_EQ(photo_film_camera(frame.get(), basis, &fx, &fy), 1);
    // The eye on +z looking at the origin has its back along +z, so right, up and back are the
    // plain axes.
    const float level[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(basis[i], level[i], 1e-6) << i;
    // The field of view is the vertical one: 1 / tan(45 degrees) = 1 for fy, and fx is that
    // divided by the aspect of 2.
    EXPECT_NEAR(fy, 1, 1e-6);
    EXPECT_NEAR(fx, 0.5, 1e-6);

    /* looking down the x axis from above, up tilted: rows right, up, back */
    set(5, 3, 0, 0, 3, 0, 0.2f, 2, 0, 60, 1.5f, 1, 2);
    ASSERT_EQ(photo_film_camera(frame.get(), basis, &fx, &fy), 1);
    // Back is +x, from the target to the eye. The tilted up is straightened to y, and right, up
    // crossed with back, is -z.
    const float along_x[9] = {0, 0, -1, 0, 1, 0, 1, 0, 0};
    for (int i = 0; i < 9; i++)
        EXPECT_NEAR(basis[i], along_x[i], 1e-6) << i;
    EXPECT_NEAR(fy, 1 / tan(30 * kRad), 1e-5);
    EXPECT_NEAR(fx, 1 / tan(30 * kRad) / 1.5, 1e-5);

    // Each row spoils one property of a good camera: eye 10 away, up along y, 60 degrees, aspect
    // 1, near 1, far 2. The limits themselves are refused too, so near must be below far and the
    // angle strictly between 0 and 180.
    struct Refused {
        const char *what;
        float eye_z, up_y, up_z, fov, aspect, n, f;
    } refused[] = {
        {"eye on the target", 0, 1, 0, 60, 1, 1, 2},
        {"up along the view", 10, 0, 1, 60, 1, 1, 2},
        {"no up", 10, 0, 0, 60, 1, 1, 2},
        {"field of view 180", 10, 1, 0, 180, 1, 1, 2},
        {"field of view 0", 10, 1, 0, 0, 1, 1, 2},
        {"NaN field of view", 10, 1, 0, NAN, 1, 1, 2},
        {"no aspect", 10, 1, 0, 60, 0, 1, 2},
        {"near at far", 10, 1, 0, 60, 1, 2, 2},
        {"near 0", 10, 1, 0, 60, 1, 0, 2},
        {"NaN eye", NAN, 1, 0, 60, 1, 1, 2},
    };
    for (const Refused &r : refused) {
        set(0, 0, r.eye_z, 0, 0, 0, 0, r.up_y, r.up_z, r.fov, r.aspect, r.n, r.f);
        EXPECT_EQ(photo_film_camera(frame.get(), basis, &fx, &fy), 0) << r.what;
    }
}

TEST(PhotoFilm, TheDevelopingShot)
{
    // Entry 0 is not a stop that can be chosen: an f-number of 0 matches it exactly and still
    // gives 1. Values past the table's end give 16, and NaN gives the first stop.
    float apertures[17] = {0, 1.5f, 2, 3, 4, 5.5f, 8, 11, 16, 22, 24, 26, 28, 30, 32, 34, 36};
    struct Case {
        float f_number;
        int32_t want;
    } nearest[] = {
        {2.5f, 2}, /* between 2 and 3: the lower */
        {2.9f, 3}, {0, 1}, {100, 16}, {NAN, 1}, {22, 9},
    };
    for (const Case &c : nearest)
        EXPECT_EQ(photo_nearest_aperture(apertures, c.f_number), c.want) << c.f_number;

    auto film = std::make_unique<FilmRecord>();
    film->frame_count = 2;
    film->exposure = -0.75f;
    // Frame 0 holds different numbers on purpose, so a shot built from the first frame instead of
    // the last would fail below.
    film->frames[0].focal_length = 0.2f;
    film->frames[0].f_number = 16;
    film->frames[1].focal_length = 0.035f;
    film->frames[1].f_number = 5.6f;
    film->frames[1].focus_distance = 12.5f;
    PhotoShot shot;
    // Filled with a pattern so that the fields expected to be zero must really have been written.
    memset(&shot, 0x55, sizeof shot);
    photo_film_shot(&shot, film.get(), apertures);
    // The film's 0.035 becomes 35, a factor of 1000. The f-number 5.6 is nearest to 5.5, entry 5
    // of the table.
    EXPECT_NEAR(shot.focal, 35, 1e-4) << "the last frame's";
    EXPECT_EQ(shot.aperture, 5);
    EXPECT_EQ(shot.focus_distance, 12.5f);
    // The exposure is scaled by eight: -0.75 * 8 = -6.
    EXPECT_EQ(shot.brightness, -6);
    EXPECT_EQ(shot.replay, 1);
    EXPECT_EQ(shot.active, 1);
    EXPECT_EQ(shot.image_scale, 1);
    EXPECT_STREQ(shot.colour_filter, "none");
    EXPECT_EQ(shot.yaw, 0);
    EXPECT_EQ(shot.can_shoot, 0);
    EXPECT_EQ(shot.operate_mode[0], 0);
}

/* The film's numbers divide the photograph and size its passes. */
TEST(PhotoFilm, OnlyAPhotographThatCanBeMadeIsDeveloped)
{
    // The limits are inclusive: sides from 1 to 16384 and samples from 1 to 127, tested on both
    // edges and one step outside. The aspect must be finite and above zero, however small.
    struct Case {
        const char *what;
        uint32_t width, height, samples;
        float aspect;
        int ok;
    } cases[] = {
        {"usual", 640, 480, 16, 1.5f, 1},
        {"smallest", 1, 1, 1, 1e-6f, 1},
        {"largest", 16384, 16384, 127, 4, 1},
        {"no width", 0, 480, 16, 1.5f, 0},
        {"no height", 640, 0, 16, 1.5f, 0},
        {"too wide", 16385, 480, 16, 1.5f, 0},
        {"too tall", 640, 16385, 16, 1.5f, 0},
        {"no samples", 640, 480, 0, 1.5f, 0},
        {"too many samples", 640, 480, 128, 1.5f, 0},
        {"zero aspect", 640, 480, 16, 0, 0},
        {"negative aspect", 640, 480, 16, -1.5f, 0},
        {"NaN aspect", 640, 480, 16, NAN, 0},
        {"infinite aspect", 640, 480, 16, INFINITY, 0},
    };
    auto film = std::make_unique<FilmRecord>();
    for (const Case &c : cases) {
        film->width = c.width;
        film->height = c.height;
        film->lens_samples = c.samples;
        film->lens_aspect = c.aspect;
        EXPECT_EQ(photo_film_usable(film.get()), c.ok) << c.what;
    }
    EXPECT_EQ(photo_film_usable(nullptr), 0);
}

TEST(PhotoFilm, TheCoursesEnvironment)
{
    struct Case {
        uint64_t size;
        uint32_t offset;
        int ok;
    } cases[] = {{132, 100, 0}, {133, 100, 1}, {400, 0, 0}, {400, 400, 0}, {400, 399, 1}};
    for (const Case &c : cases) {
        std::vector<uint8_t> course(c.size, 0);
        memcpy(course.data() + 128, &c.offset, 4);
        const uint8_t *block = nullptr;
        uint64_t bytes = 0;
        ASSERT_EQ(photo_course_environment(course.data(), course.size(), &block, &bytes), c.ok)
            << c.size << " bytes, at " << c.offset;
        if (c.ok) {
            // The block points into the course's own bytes and is not a copy, so it lasts as long
            // as that buffer. It runs to the course's end: 133 - 100 = 33 bytes.
            EXPECT_EQ(block, course.data() + c.offset);
            EXPECT_EQ(bytes, c.size - c.offset);
        }
    }
}

} // namespace
