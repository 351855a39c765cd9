/* The race view's scene loader: the names it refuses, the scene it builds
 * from a course on a game volume, the damaged courses it turns down, and
 * its thread: polled while it runs, discarded, ended with the view. */
#include "tests/render/view/view_test_course.h"

#include <gtest/gtest.h>

namespace {

// Owns the view, so it is destroyed even when an ASSERT leaves the test early. The default disc
// path does not exist: loads start normally and then fail.
struct ViewPtr {
    RaceView *v;
    explicit ViewPtr(const std::string &path = "/no/such/disc.iso") : v(view_create(path.c_str())) {}
    ~ViewPtr() { view_destroy(v); }
};

// Runs view_load_scene directly on the calling thread, with no view or loader involved. The
// defaults ask for a race on "oval" without cars. The caller owns the returned scene and frees it
// with view_free_scene; a failed load gives null.
struct SceneLoad {
    std::string disc;
    const char *course = "oval";
    const char *car = "";
    int mode = 0;
    CourseScene *load() const
    {
        // Zeroed tables stand for an empty field: blank codes and no wheel geometry set. The
        // request only points at them, and being static they outlast the call.
        static const char empty[VIEW_SLOT_COUNT][VIEW_CODE_SIZE] = {};
        static const int32_t colours[VIEW_FIELD_COUNT] = {};
        static const float geometry[VIEW_SLOT_COUNT][4][3] = {};
        static const uint8_t set[VIEW_SLOT_COUNT] = {};
        ViewLoadRequest r = {};
        r.disc_path = disc.c_str();
        r.course = course;
        r.car = car;
        r.wheel = r.wing = "";
        r.field_codes = r.field_wheels = r.field_wings = empty;
        r.field_colours = colours;
        r.mode = mode;
        r.wheel_geometry = geometry;
        r.geometry_set = set;
        r.model_codes = empty;
        return view_load_scene(&r);
    }
};

class ViewLoader : public ::testing::Test {
  protected:
    // The hooks and the semaphore pointer are global, so they are cleared here even after a failed
    // assertion; otherwise the next test would inherit them.
    void TearDown() override
    {
        view_set_model_hooks(nullptr);
        ViewTestCars::hold = nullptr;
    }
    FixtureTempDir dir;
};

} // namespace

TEST_F(ViewLoader, RefusesNamesThatCannotBeFilesAndASecondLoader)
{
    // Pairs on either side of the limits: 80 for a race course, 95 for a film course or a car. s95
    // counts its "ss_" prefix, 3 + 92 = 95.
    const std::string c80(80, 'c'), c81(81, 'c'), c95(95, 'c'), c96(96, 'c'), s95 = "ss_" + std::string(92, 's');
    // The three start functions share one signature, so one table drives them all. A race accepts
    // a null car, while films and photos refuse it.
    const struct {
        int (*start)(RaceView *, const char *, const char *, int32_t);
        const char *name, *car;
        int started;
        const char *what;
    } cases[] = {
        {view_start_load, c80.c_str(), nullptr, 1, "race course of 80"},
        {view_start_load, c81.c_str(), "car", 0, "race course of 81"},
        {view_start_load, "", "car", 0, "empty course"},
        {view_start_load, nullptr, "car", 0, "no course"},
        {view_start_load, "a/b", "car", 0, "course with /"},
        {view_start_load, "a\\b", "car", 0, "course with \\"},
        {view_start_load, "oval", c95.c_str(), 1, "car of 95"},
        {view_start_load, "oval", c96.c_str(), 0, "car of 96"},
        {view_start_film_load, c95.c_str(), "car", 1, "film course of 95"},
        {view_start_film_load, c96.c_str(), "car", 0, "film course of 96"},
        {view_start_film_load, "oval", nullptr, 0, "film without car"},
        {view_start_film_load, "oval", "", 0, "film with empty car"},
        {view_start_photo_load, "ss_beach", "car", 1, "photo scene"},
        {view_start_photo_load, s95.c_str(), "car", 1, "photo scene of 95"},
        {view_start_photo_load, "beach", "car", 0, "photo scene without ss_"},
        {view_start_photo_load, "ss_a/b", "car", 0, "photo scene with /"},
        {view_start_photo_load, "ss_beach", nullptr, 0, "photo without car"},
    };
    for (const auto &c : cases) {
        // A new view for each case, so no loader is carried over from the one before.
        ViewPtr view;
        EXPECT_EQ(c.start(view.v, c.name, c.car, 3), c.started) << c.what;
        if (!c.started) {
            // -1 means no loader as well as a failed load, so this shows that the refusal left
            // nothing behind.
            EXPECT_EQ(view_poll_loader(view.v, 0), -1) << c.what;
            continue;
        }
        // The loader has not been polled yet, so it still occupies the view even if its thread has
        // already failed.
        EXPECT_EQ(view_start_load(view.v, "other", "car", 0), 0) << c.what << ": a second loader";
        EXPECT_EQ(view_set_player_parts(view.v, "w001", "p001"), 0) << c.what << ": the request is in use";
        /* the disc does not exist: the load fails and the view stays empty */
        EXPECT_EQ(view_test_poll(view.v, 0), -1) << c.what;
        EXPECT_EQ(view_get_course(view.v), nullptr);
        EXPECT_EQ(view_poll_loader(view.v, 0), -1) << c.what << ": no loader left";
    }
    EXPECT_EQ(view_start_load(nullptr, "oval", "car", 0), 0);
    EXPECT_EQ(view_poll_loader(nullptr, 0), -1);
}

TEST_F(ViewLoader, BuildsTheSceneOfACourseOnTheDisc)
{
    FixtureEnv0 env;
    env.fog_colour[0] = 0.5f;
    env.fog_start = 12.0f;
    env.fog_floor = 0.25f;
    ViewTestCourse c;
    c.env0 = env;
    SceneLoad l;
    // The name on the disc must match SceneLoad's default course, "oval".
    l.disc = view_test_disc(dir, {{"oval", view_test_course(c)}});
    CourseScene *s = l.load();
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->runway.point_count, 2u);
    ASSERT_NE(s->world_model, nullptr);
    EXPECT_EQ(s->world_model->triangle_count, 2);
    EXPECT_FLOAT_EQ(s->world_model->triangles[0].v[0].color[0], 0.25f);
    EXPECT_NE(s->runway_grid, nullptr);
    EXPECT_EQ(s->fog_on, 1);
    EXPECT_FLOAT_EQ(s->fog_start, 12.0f);
    // The stored 0.5 comes back as about 1.0: the fog colour is rescaled on loading, unlike the
    // fog start.
    EXPECT_NEAR(s->fog_colour[0], 1.0f, 0.01f);
    EXPECT_EQ(s->gadgets, nullptr); /* the course has no gadget block */
    EXPECT_EQ(s->cars[0], nullptr); /* a car was asked for by no one */
    EXPECT_EQ(s->sky_model, nullptr);
    EXPECT_EQ(s->particle_texture_count, 0);
    view_free_scene(s);

    // One fault at a time: first a good disc without the course, then the good course name with no
    // disc.
    l.course = "missing";
    EXPECT_EQ(l.load(), nullptr);
    l.course = "oval";
    l.disc = dir.file("nothing.iso");
    EXPECT_EQ(l.load(), nullptr);
}

TEST_F(ViewLoader, RefusesDamagedCoursesAndCoursesWithoutGridForRaces)
{
    // Two empty lists make the file carry two offset entries, at bytes 8 and 12, which are then
    // overwritten.
    ViewTestCourse bad_vision;
    bad_vision.visions = {{}, {}};
    std::vector<uint8_t> vision_file = view_test_course(bad_vision);
    /* list 0 is absent (offset 0); list 1 points past the end */
    plat_write_u32le(vision_file.data() + 8, 0);
    plat_write_u32le(vision_file.data() + 12, (uint32_t)vision_file.size() + 64);
    ViewTestCourse no_grid;
    no_grid.grid = false;
    std::vector<uint8_t> short_file = view_test_course();
    short_file.resize(200);
    SceneLoad l;
    l.disc = view_test_disc(dir, {{"vision", vision_file}, {"nogrid", view_test_course(no_grid)}, {"short", short_file}});

    l.course = "vision";
    testing::internal::CaptureStdout();
    CourseScene *s = l.load();
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s, nullptr);
    // The message names list 1, so the absent list 0 was accepted and the load got past it.
    EXPECT_EQ(out, "invalid course vision list 1\n");

    l.course = "short";
    EXPECT_EQ(l.load(), nullptr);

    /* a race needs a grid position; a photo film does not, but it needs
     * the player's car */
    l.course = "nogrid";
    // Mode is still 0, a race, so the missing grid alone is enough to refuse it.
    EXPECT_EQ(l.load(), nullptr);
    l.mode = 2;
    EXPECT_EQ(l.load(), nullptr) << "a film without a player car";
    // Supplies the fake car build, so car_a needs no data on the disc.
    ViewTestCars::install();
    l.car = "car_a";
    s = l.load();
    ASSERT_NE(s, nullptr);
    ASSERT_NE(s->cars[0], nullptr);
    EXPECT_STREQ(s->cars[0]->label, "car_a");
    // A film is accepted with an empty runway, where the race scene above had 2 points.
    EXPECT_EQ(s->runway.point_count, 0u);
    view_free_scene(s);
}

TEST_F(ViewLoader, PollsWhileTheThreadBuildsAndDiscardsOrEndsWithTheView)
{
    std::string disc = view_test_disc(dir, {{"oval", view_test_course()}});
    ViewTestCars::install();
    // Starting at 0, the semaphore blocks each car build until a post, so every load below needs
    // exactly one.
    ViewTestCars::hold = SDL_CreateSemaphore(0);
    {
        ViewPtr view(disc);
        ASSERT_EQ(view_start_load(view.v, "oval", "car_b", 1), 1);
        /* the fake build holds the thread: nothing to take yet */
        EXPECT_EQ(view_poll_loader(view.v, 0), 0);
        EXPECT_EQ(view_poll_loader(view.v, 0), 0);
        SDL_SemPost(ViewTestCars::hold);
        // The second argument of 1 discards the scene, yet the result still reports a finished
        // load. The loader is gone afterwards, which lets the next start succeed.
        EXPECT_EQ(view_test_poll(view.v, 1), 1);
        EXPECT_EQ(view_get_course(view.v), nullptr) << "a discarded scene is not installed";
        /* a view ended while its loader runs waits for it and frees the scene */
        ASSERT_EQ(view_start_load(view.v, "oval", "car_b", 1), 1);
        // Must come before the closing brace: the view's destructor waits for the thread, which
        // would otherwise stay blocked on the semaphore.
        SDL_SemPost(ViewTestCars::hold);
    }
    // Only after the view has ended, since its thread waits on this semaphore until then.
    SDL_DestroySemaphore(ViewTestCars::hold);
}

namespace {

/* Figure services whose figures parse from any bytes and have no model. */
int figures_parsed = 0;
// Ignores the bytes and counts the calls. Each call returns its own allocation, so equal pointers
// in two slots prove sharing; free_figure releases it with the matching free.
DriverFigure *parse_figure(void *, const uint8_t *, uint64_t)
{
    figures_parsed++;
    return (DriverFigure *)malloc(16);
}
void free_figure(void *, DriverFigure *figure) { free(figure); }
int figure_counts(void *, const DriverFigure *, ViewFigureCounts *out)
{
    *out = ViewFigureCounts{};
    // Printed as slots=3 in the log lines checked below; the other counts stay 0, which is what
    // makes the figure one without a model.
    out->palette_slots = 3;
    return 1;
}

} // namespace

TEST_F(ViewLoader, DriverFiguresAreSharedBySourceAndTheCacheHoldsAHundred)
{
    ViewModelHooks h = {};
    h.figure_parse_mdls = parse_figure;
    h.figure_free = free_figure;
    h.figure_read_counts = figure_counts;
    view_set_model_hooks(&h);
    // Built by hand with calloc, because view_free_scene releases it at the end; zeroed entries
    // are empty ones.
    CourseScene *s = (CourseScene *)calloc(1, sizeof(CourseScene));
    s->figures = (FigureCacheEntry *)calloc(VIEW_FIGURE_CACHE, sizeof(FigureCacheEntry));
    s->drivers = (DriverSlot *)calloc(VIEW_SLOT_COUNT, sizeof(DriverSlot));
    // The same four bytes serve every car, so it is the label, not the data, that separates the
    // sources.
    uint8_t embedded[4] = {1, 2, 3, 4};
    CarModel car = {};
    car.driver_data = embedded;
    car.driver_size = sizeof embedded;
    figures_parsed = 0;
    testing::internal::CaptureStdout();
    snprintf(car.label, sizeof car.label, "twin");
    figure_load_driver(nullptr, s, &car, 1);
    figure_load_driver(nullptr, s, &car, 2);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_EQ(s->figure_count, 1);
    EXPECT_EQ(figures_parsed, 1);
    EXPECT_EQ(s->drivers[1].figure, s->drivers[2].figure);
    EXPECT_EQ(s->drivers[1].posed, 0) << "a figure without a model is not posed";
    // The line is printed for each slot, also when the figure comes from the cache.
    EXPECT_EQ(out, "race driver: twin source=twin seated=0 slots=3\nrace driver: twin source=twin seated=0 slots=3\n");

    testing::internal::CaptureStdout();
    // With "twin" in entry 0, car0 to car98 fill entries 1 to 99 and car99 finds the cache full.
    for (int i = 0; i < 100; i++) {
        snprintf(car.label, sizeof car.label, "car%d", i);
        figure_load_driver(nullptr, s, &car, 3);
    }
    testing::internal::GetCapturedStdout();
    EXPECT_EQ(s->figure_count, 100);
    EXPECT_EQ(figures_parsed, 100) << "the 101st source is not loaded";
    EXPECT_STREQ(s->figures[99].source, "car98");
    /* no car, no driver model, or a slot past the field: nothing */
    CarModel bare = {};
    figure_load_driver(nullptr, s, &bare, 4);
    figure_load_driver(nullptr, s, nullptr, 4);
    figure_load_driver(nullptr, s, &car, 100);
    EXPECT_EQ(s->drivers[4].figure, nullptr);
    // Done while the figure hooks are still set; TearDown clears them afterwards.
    view_free_scene(s);
}
