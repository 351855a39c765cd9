/* Console photo films: what the parser reads of a fixture film, every
 * way a film can break, and the picture filter of the film's values. */
#include "game_test_env.h"
#include "tools/fixture/fixture_film.h"

#include <cmath>
#include <functional>
#include <memory>

namespace {

// The record is handed back even when parsing fails, so a caller can check what a refusal leaves
// in it. The parser's verdict travels through ok, since the return value is taken by the record.
std::unique_ptr<FilmRecord> parse(const std::vector<uint8_t> &bytes, int *ok)
{
    std::unique_ptr<FilmRecord> film(new FilmRecord);
    *ok = import_parse_film(bytes.data(), bytes.size(), film.get());
    return film;
}

// Two cars in two frames, with distinctive values placed late in the data: in car 1, wheel 2 and
// frame 1. A parser that steps by a wrong block size then reads a wrong number. Width, height,
// environment and field of view keep the fixture's defaults, which the test below expects as well.
FixtureFilm two_car_film()
{
    FixtureFilm f;
    f.course = "r_tokyo_night";
    f.player_car = "nsx_r_02";
    f.cars.resize(2);
    f.cars[0].car = "nsx_r_02";
    f.cars[1].car = "gtr_99";
    f.cars[1].colour = 5;
    f.lens_samples = 48;
    f.exposure = 1;
    f.frames.resize(2);
    for (FixtureFilmFrame &frame : f.frames) {
        frame.cars.resize(2);
        // Only car 1 carries a pose, so the parser has to cope with a car without one followed by
        // a car with one.
        frame.cars[1].pose = true;
        frame.cars[1].pose_fill = 0xAB;
        // Float 9 of a wheel block comes back as fourth_angle and float 6 as dimensions[0]. Using
        // wheel 2 also brings in the distance between wheel blocks.
        frame.cars[1].wheels[2][9] = 12.5f;
        frame.cars[1].wheels[2][6] = 0.33f;
        frame.gadget = {1, 2, 3};
        // Only the counts are set here; the fixture fills in the records themselves, and the parse
        // test expects element 1 of the third particle to be 2.
        frame.particle_count = 3;
        frame.emitter_count = 2;
    }
    f.frames[1].eye[0] = 1.25f;
    return f;
}

} // namespace

TEST(ImportFilm, ParsesTheFixtureFilm)
{
    int ok = 0;
    auto film = parse(fixture_film(two_car_film()), &ok);
    // Stops the test here on a refusal, because the fields below mean nothing then.
    ASSERT_EQ(ok, 1);
    EXPECT_STREQ(film->course, "r_tokyo_night");
    EXPECT_STREQ(film->player_car, "nsx_r_02");
    EXPECT_EQ(film->car_count, 2u);
    EXPECT_EQ(film->frame_count, 2u);
    EXPECT_EQ(film->width, 640u);
    EXPECT_EQ(film->height, 480u);
    EXPECT_EQ(film->lens_samples, 48u);
    EXPECT_EQ(film->exposure, 1.0f);
    EXPECT_EQ(film->environment[0], 'E');
    EXPECT_STREQ(film->cars[1].car_code, "gtr_99");
    EXPECT_EQ(film->cars[1].colour, 5u);
    // The last frame is checked because reaching it means the parser got past the gadget bytes and
    // the particle and emitter records of frame 0.
    const FilmFrame &last = film->frames[1];
    EXPECT_EQ(last.eye[0], 1.25f);
    EXPECT_EQ(last.fov_degrees, 45.0f);
    EXPECT_EQ(last.car_count, 2u);
    EXPECT_EQ(last.cars[1].pose_present, 1u);
    // Index 1439 lies at the far end of the pose, so a copy that is cut short shows up here.
    EXPECT_EQ(last.cars[1].pose[1439], 0xAB);
    EXPECT_EQ(last.cars[1].wheels[2].fourth_angle, 12.5f); /* byte 40 of the block */
    EXPECT_EQ(last.cars[1].wheels[2].dimensions[0], 0.33f);
    EXPECT_EQ(last.gadget_length, 3u);
    EXPECT_EQ(last.gadget[2], 3);
    EXPECT_EQ(last.particle_count, 3u);
    EXPECT_EQ(last.particles[2][1], 2);
    EXPECT_EQ(last.emitter_count, 2u);
}

// Three groups: fields of a film pushed outside their range, the largest values that are still
// accepted, and edits to the finished bytes.
TEST(ImportFilm, RefusesBrokenFilms)
{
    using Edit = std::function<void(FixtureFilm &)>;
    // Each edit starts from a fresh default film with one car and one frame. That is why a
    // car_count or frame_count of 2 already claims more than is there. The text in what names the
    // case when a check fails.
    struct Case {
        const char *what;
        Edit edit;
    } cases[] = {
        {"no frame", [](FixtureFilm &f) { f.frames.clear(); }},
        {"three frames", [](FixtureFilm &f) { f.frames.resize(3); }},
        {"frame count above the frames", [](FixtureFilm &f) { f.frame_count = 2; }},
        {"no car", [](FixtureFilm &f) { f.cars.clear(); }},
        {"seventeen cars", [](FixtureFilm &f) { f.cars.resize(17); }},
        {"car count above the cars", [](FixtureFilm &f) { f.car_count = 2; }},
        {"no lens sample", [](FixtureFilm &f) { f.lens_samples = 0; }},
        {"128 lens samples", [](FixtureFilm &f) { f.lens_samples = 128; }},
        {"no width", [](FixtureFilm &f) { f.width = 0; }},
        {"frame with more cars than the film",
         [](FixtureFilm &f) { f.frames[0].cars.resize(2); }},
        {"frame car count that lies", [](FixtureFilm &f) { f.frames[0].car_count = 3; }},
        {"NaN exposure", [](FixtureFilm &f) { f.exposure = std::nanf(""); }},
        {"infinite focus", [](FixtureFilm &f) { f.frames[0].focus_distance = INFINITY; }},
        {"NaN wheel angle", [](FixtureFilm &f) { f.frames[0].cars[0].wheels[3][9] = std::nanf(""); }},
        {"unterminated course", [](FixtureFilm &f) { f.course = std::string(128, 'c'); }},
        {"unterminated wing code", [](FixtureFilm &f) { f.cars[0].wing = std::string(96, 'w'); }},
        {"gadget over 4096 bytes", [](FixtureFilm &f) { f.frames[0].gadget.assign(4097, 1); }},
        {"257 smoke records", [](FixtureFilm &f) { f.frames[0].particle_count = 257; }},
        {"129 flake records", [](FixtureFilm &f) { f.frames[0].emitter_count = 129; }},
    };
    for (const Case &c : cases) {
        FixtureFilm f;
        c.edit(f);
        // Starts at 1 so that a parser which returned without a verdict of 0 would fail the check.
        int ok = 1;
        auto film = parse(fixture_film(f), &ok);
        EXPECT_EQ(ok, 0) << c.what;
        EXPECT_EQ(film->car_count, 0u) << c.what; /* nothing half filled */
    }
    /* the edges that still parse */
    FixtureFilm edge;
    // Sixteen cars is one below the refused seventeen. The frame's own car list is emptied further
    // down, as a frame may show fewer cars than the film has.
    edge.cars.resize(16);
    edge.lens_samples = 127;
    // 127 characters and the closing zero fill 128 bytes. The refused course of 128 characters
    // leaves no room for that zero.
    edge.course = std::string(127, 'c');
    edge.frames[0].gadget.assign(4096, 1);
    edge.frames[0].particle_count = 256;
    edge.frames[0].emitter_count = 128;
    edge.frames[0].cars.clear();
    int ok = 0;
    parse(fixture_film(edge), &ok);
    EXPECT_EQ(ok, 1);

    /* byte-level breakage of a good film */
    const std::vector<uint8_t> good = fixture_film(two_car_film());
    // Edits a copy, so one breakage does not carry over into the next check.
    auto with = [&](const std::function<void(std::vector<uint8_t> &)> &edit) {
        std::vector<uint8_t> b = good;
        edit(b);
        int ok = 1;
        parse(b, &ok);
        return ok;
    };
    // The unedited bytes must pass; otherwise the zeros below would prove nothing about the edits.
    EXPECT_EQ(with([](std::vector<uint8_t> &) {}), 1);
    EXPECT_EQ(with([](std::vector<uint8_t> &b) { b.push_back(0); }), 0);                 /* trailing byte */
    EXPECT_EQ(with([](std::vector<uint8_t> &b) { b.pop_back(); }), 0);                   /* short */
    // Offsets used here: the FILM tag is at byte 0, its length at 4, the RHDR tag at 8 and its
    // length at 12.
    EXPECT_EQ(with([](std::vector<uint8_t> &b) { b[0] = 'f'; }), 0);                     /* FILM tag */
    EXPECT_EQ(with([](std::vector<uint8_t> &b) { b[8] = 'X'; }), 0);                     /* RHDR tag */
    // Flipping the lowest bit gives a wrong length whatever the right one is.
    EXPECT_EQ(with([](std::vector<uint8_t> &b) { b[12] ^= 1; }), 0);                     /* RHDR length */
    EXPECT_EQ(with([](std::vector<uint8_t> &b) { b[4] = 0xFF, b[5] = 0xFF; }), 0);       /* FILM length */
    EXPECT_EQ(with([](std::vector<uint8_t> &b) { b.resize(100); }), 0);
    EXPECT_EQ(with([](std::vector<uint8_t> &b) { b.clear(); }), 0);
    /* a chunk of another kind after the frames */
    std::vector<uint8_t> extra_chunk = fixture_film_chunk("JUNK", {1, 2, 3});
    // Drops the outer tag and length, 8 bytes in all. The chunk is then wrapped again with a
    // length that covers the extra chunk, so the refusal comes from the chunk itself and not from
    // a size mismatch.
    std::vector<uint8_t> body(good.begin() + 8, good.end());
    body.insert(body.end(), extra_chunk.begin(), extra_chunk.end());
    int extra_ok = 1;
    parse(fixture_film_chunk("FILM", body), &extra_ok);
    EXPECT_EQ(extra_ok, 0);
}

TEST(ImportFilm, FilterOfTheFilmsValues)
{
    // The expected values are the three gains, the black offset, contrast and saturation. The rows
    // show the rules: exposure 1 doubles the gains and -1 halves them; 7500 is 2000 above 5500 and
    // moves the first and third gain by 0.2 in opposite directions; contrast 5 gives 0.5. Filters
    // 1, 2 and 4 change saturation, and 4 also tints the gains, while 3 leaves all six values
    // alone.
    struct Case {
        float exposure, temperature, contrast, saturation;
        uint32_t filter;
        float expected[6];
    } cases[] = {
        {0, 5500, 0, 1, 0, {1, 1, 1, 0, 1, 1}},
        {1, 5500, 0, 1, 0, {2, 2, 2, 0, 1, 1}},
        {-1, 5500, 0, 0.5f, 0, {0.5f, 0.5f, 0.5f, 0, 1, 0.5f}},
        {0, 7500, 0, 1, 0, {0.8f, 1, 1.2f, 0, 1, 1}},
        {0, 3500, 10, 1, 0, {1.2f, 1, 0.8f, 0, 0.00000006f, 1}},
        {0, 5500, 5, 1, 1, {1, 1, 1, 0, 0.5f, 0.59999996f}},
        {0, 5500, 0, 1, 2, {1, 1, 1, 0, 1, 0}},
        {0, 5500, 0, 1, 4, {1.5f, 0.95f, 0.59999996f, 0, 1, 0.29999998f}},
        {0, 5500, 0, 1, 3, {1, 1, 1, 0, 1, 1}},
    };
    for (const Case &c : cases) {
        FilmRecord film;
        // Clears the fields that the table does not set, so the result depends on the five inputs
        // of the row.
        memset(&film, 0, sizeof film);
        film.exposure = c.exposure;
        film.colour_temperature = c.temperature;
        film.contrast = c.contrast;
        film.saturation = c.saturation;
        film.film_filter = c.filter;
        PhotoFilterParams p;
        film_filter_params(&film, &p);
        const float got[6] = {p.gain[0], p.gain[1], p.gain[2], p.black_offset, p.contrast, p.saturation};
        // The tolerance absorbs float rounding, and the loop index in the message tells which of
        // the six values is off.
        for (int i = 0; i < 6; i++)
            EXPECT_NEAR(got[i], c.expected[i], 1e-6) << "case exposure " << c.exposure << " temperature "
                                                     << c.temperature << " filter " << c.filter << " value " << i;
    }
    /* the first case exactly, as Photo Outing compares */
    FilmRecord neutral;
    // Exposure, contrast and filter stay zero from this call, which gives the same input as the
    // first row of the table.
    memset(&neutral, 0, sizeof neutral);
    neutral.colour_temperature = 5500;
    neutral.saturation = 1;
    PhotoFilterParams p;
    film_filter_params(&neutral, &p);
    EXPECT_EQ(p.gain[0], 1.0f);
    EXPECT_EQ(p.gain[1], 1.0f);
    EXPECT_EQ(p.gain[2], 1.0f);
    EXPECT_EQ(p.black_offset, 0.0f);
    EXPECT_EQ(p.contrast, 1.0f);
    EXPECT_EQ(p.saturation, 1.0f);
}
