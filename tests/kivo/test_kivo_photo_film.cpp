/* A saved photo film developed through the program "kivo": the test
 * disc's photo lab loads the first film of the user's save folder and
 * asks for it to be developed, Photo Outing loads the film's scene and
 * shows the preview page with the film's photograph: in the film's own
 * proportions inside the page's picture frame, through the film's
 * black-and-white filter. */
#include "game/game.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_film.h"
#include "tools/fixture/fixture_program.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

namespace {

/* The film of the disc's photo scene "ss_gion": its race car seen from
 * beside the road, one frame, four lens passes, black and white. */
FixtureFilm scene_film()
{
    FixtureFilm f;
    f.course = "ss_gion";
    f.cars[0].car = f.player_car = "fr_coupe_02";
    f.cars[0].model = f.cars[0].wheel = f.cars[0].wing = "";
    f.cars[0].colour = 1;
    f.lens_samples = 4;
    f.lens_aspect = 4.0f / 3.0f;
    f.film_filter = 2;
    FixtureFilmFrame &frame = f.frames[0];
    FixtureFilmFrameCar &car = frame.cars[0];
    car.position[0] = 40;
    car.position[1] = 0;
    car.position[2] = -63.66f;
    for (int w = 0; w < 4; w++) {
        float *wheel = car.wheels[w];
        wheel[3] = w & 1 ? 0.7f : -0.7f;
        wheel[5] = w < 2 ? 1.2f : -1.2f;
        wheel[6] = 0.3f;
        wheel[7] = 0.35f;
        wheel[8] = 0.2f;
    }
    const float eye[3] = {34, 3, -56}, target[3] = {40, 0.5f, -63.66f};
    for (int i = 0; i < 3; i++) {
        frame.eye[i] = eye[i];
        frame.target[i] = target[i];
    }
    frame.fov = 40;
    frame.aspect = 4.0f / 3.0f;
    frame.f_number = 8;
    frame.focal_length = 0.05f;
    frame.focus_distance = 10;
    return f;
}

/* The shot's pixels, 8-bit RGB rows, read with ImageMagick. */
std::vector<uint8_t> shot_rgb(FixtureTempDir &dir, const std::string &picture, int *w, int *h)
{
    std::string size = dir.file("size.txt"), raw = dir.file("shot.rgb");
    if (fixture_run("identify -format '%w %h' " + fixture_shell_word(picture) + " > " + fixture_shell_word(size)) !=
            0 ||
        fixture_run("convert " + fixture_shell_word(picture) + " -depth 8 rgb:" + fixture_shell_word(raw)) != 0)
        return {};
    std::vector<uint8_t> text = fixture_read_file(size);
    if (sscanf(std::string(text.begin(), text.end()).c_str(), "%d %d", w, h) != 2)
        return {};
    std::vector<uint8_t> rgb = fixture_read_file(raw);
    return rgb.size() == (size_t)*w * *h * 3 ? rgb : std::vector<uint8_t>{};
}

} // namespace

TEST(ProgramPhotoFilm, TheLabDevelopsASavedFilmOnThePreviewPage)
{
    FixtureTempDir dir;
    FixtureProgramOptions o;
    o.root = dir.file("run/");
    o.timeout_seconds = 120;
    o.env = {{"KIVO_ACTIVATE", "Develop"}};
    std::string films = fixture_program_user_root(o.root) + "saves/films";
    std::filesystem::create_directories(films);
    std::vector<uint8_t> film = fixture_film(scene_film());
    ASSERT_TRUE(save_write_container((films + "/roll.ovx8film").c_str(), film.data(), film.size()));
    std::string shot = dir.file("film.png");
    std::string settings = dir.write("keys-only.ini", std::string("controls.desktop_menu=0\n"));
    FixtureProgramRun r =
        fixture_run_program(KIVO_PROGRAM,
                            {KIVO_FIXTURE_DISC_IMAGE, "labomode", "PhotoRoot", "--config-file", settings, "--shot",
                             shot, "--shot-delay", "20"},
                            o);
    EXPECT_FALSE(r.timed_out);
    for (const char *bad : {"Sanitizer", "runtime error:", "Photo film: cannot develop", "script: "})
        EXPECT_EQ(r.err.find(bad), std::string::npos) << r.err;
    EXPECT_EQ(r.exit_code, 0) << r.out << r.err;
    size_t at = 0;
    for (const char *wanted : {"activate Develop: ok", "KIVO ENGINE - photo_save / PreviewRoot", "saved " })
        ASSERT_NE(at = r.out.find(wanted, at), std::string::npos) << wanted << "\n" << r.out << r.err;
    EXPECT_NE(r.err.find("showroom: fr_coupe_02 "), std::string::npos) << "the film's car: " << r.err;
#ifdef _WIN32
    GTEST_SKIP() << "the picture is read with the native build's ImageMagick";
#endif
    if (!fixture_have_tool("convert"))
        GTEST_SKIP() << "ImageMagick is not installed";
    int w = 0, h = 0;
    std::vector<uint8_t> rgb = shot_rgb(dir, shot, &w, &h);
    ASSERT_FALSE(rgb.empty()) << shot;
    /* the page's frame (40, 20) to (600, 400) of 640 x 480 holds the
     * film's 4:3 photograph 507 wide, centred: x 66.5 to 573.5 */
    auto at_page = [&](float x, float y) {
        const uint8_t *p = &rgb[((size_t)(y * h / 480) * w + (size_t)(x * w / 640)) * 3];
        return std::array<int, 3>{p[0], p[1], p[2]};
    };
    for (float x : {48.0f, 60.0f, 580.0f, 592.0f}) {
        std::array<int, 3> bg = at_page(x, 200);
        for (int k = 0; k < 3; k++)
            EXPECT_NEAR(bg[k], 16, 2) << "the page beside the photograph at x " << x;
    }
    int differing = 0;
    for (float y = 40; y <= 380; y += 20)
        for (float x = 80; x <= 560; x += 40) {
            std::array<int, 3> p = at_page(x, y);
            EXPECT_NEAR(p[0], p[1], 3) << "black and white at " << x << "," << y;
            EXPECT_NEAR(p[1], p[2], 3) << "black and white at " << x << "," << y;
            differing += abs(p[0] - 16) > 8;
        }
    EXPECT_GT(differing, 20) << "the photograph, not the page's background";
}
