/*
 * pages_film.cpp: the comparison films of the options page's graphics
 * rows. The course is loaded through a race view of its own; once it
 * shows, 16 frames are captured with the option at its original value
 * and 16 with the user's while the camera sweeps across the car, and
 * the panel plays them back and forth split by a line. A finished film
 * goes to the clip cache (pages_clip.cpp) and is read from there the
 * next time the same comparison is asked for at the same window size.
 *
 * Main thread only; the clip jobs run on their own threads.
 */
#include "frontend/studio/pages/pages.h"

#include "frontend/options/options.h"
#include "frontend/options/screen/options_screen.h"
#include "platform/app/app.h"
#include "platform/app/config/app_command_line.h"
#include "platform/host/host.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <memory>

// The one record behind all the comparison functions: the sides being compared, the course, the
// frames and the jobs. comparison_update moves it on a step per call, and comparison_reset empties
// it. Clip threads get jobs with their own copies and do not touch it.
static ComparisonState comparison_state_record;
static int comparison_state_ready;

// The first call fills in the values that are not zero. Row -1 stands for no row yet, so the first
// real row counts as a change in comparison_update.
ComparisonState *comparison_state(void)
{
    if (!comparison_state_ready) {
        comparison_state_ready = 1;
        comparison_state_record.row = -1;
        comparison_state_record.split = 0.5f;
    }
    return &comparison_state_record;
}

// Either the saved option or the environment variable is enough to turn the benchmark preview on.
int studio_preview_is_benchmark(void)
{
    const AppSettings *settings = app_settings();
    if (settings && settings->live.benchmark == 1)
        return 1;
    const char *mode = getenv("KIVO_PREVIEW_MODE");
    return mode && strcmp(mode, "benchmark") == 0;
}

// Sets one row in fields and leaves the user's settings alone. Without a frontend, or with a
// negative row, fields stay as they are.
void comparison_set_value(const AppSettings *settings, AppOptionFields *fields, int32_t row, int32_t value)
{
    const OptionsFrontend *front = options_frontend(const_cast<AppSettings *>(settings));
    if (!front || row < 0)
        return;
    /* the options screen's own setter, on a scratch record whose store
     * saves nothing, so that master rows re-derive their fields */
    std::unique_ptr<OptionsFrontend> copy(new OptionsFrontend(*front));
    copy->use_files = 0;
    // The scratch settings point at the copied frontend, which is freed on return, so nothing may
    // keep a pointer to scratch.
    AppSettings scratch = *settings;
    scratch.live = *fields;
    scratch.frontend = copy.get();
    options_row_set(&scratch, row, value);
    *fields = scratch.live;
    const OptionRow *option = options_row(row);
    // Overrides what the row's setter left in these two fields, so an anti-aliasing side set here
    // is filmed at a fixed render scale without upscaling.
    if (option && option->label && strcmp(option->label, "Anti-Aliasing") == 0) {
        fields->render_scale = 2;
        fields->upscaling = 0;
    }
}

// Reads a row's value from loose fields by placing them in a copy of the settings, as
// options_row_get takes a whole settings record.
int32_t comparison_value(const AppSettings *settings, const AppOptionFields *fields, int32_t row)
{
    AppSettings scratch = *settings;
    scratch.live = *fields;
    return options_row_get(&scratch, row);
}

// The left side has the row at 0, the right side the user's value. If that is 0 as well, the right
// side takes the enhanced preset's value and 1 is returned: a user value of 3 gives 0 against 3,
// and 0 with a preset of 2 gives 0 against 2. Left must not be the same record as config, which is
// read again after left is changed.
int comparison_build_sides(const AppSettings *settings, const AppOptionFields *config, int32_t row,
                           AppOptionFields *left, AppOptionFields *right)
{
    AppOptionFields enhanced = *config;
    options_fill_preset(&enhanced, OPTIONS_PRESET_ENHANCED);
    *left = *config;
    comparison_set_value(settings, left, row, 0);
    *right = *config;
    if (comparison_value(settings, config, row) != 0)
        return 0;
    comparison_set_value(settings, right, row, comparison_value(settings, &enhanced, row));
    return 1;
}

/* ------------------------------------------------------------------ */
/* Capture                                                              */

/* The options whose change rebuilds render targets: the first frame
 * after one is not yet the finished picture. */
static int comparison_heavy_change(const AppOptionFields *a, const AppOptionFields *b)
{
    return a->hdr != b->hdr || a->antialiasing != b->antialiasing || a->render_scale != b->render_scale ||
           a->upscaling != b->upscaling || a->shadow_maps != b->shadow_maps ||
           a->reflection_quality != b->reflection_quality || a->daylight != b->daylight;
}

// Films one frame into slot and returns 1, or returns -1 when the caller should try again later.
// The renderer is left on config, noted in last_applied, so the caller has to put the user's
// settings back afterwards.
int comparison_capture(VideoTexture **slot, Showroom *showroom, const char *car, int32_t capture_width,
                       const AppOptionFields *config, RaceView *view, AppOptionFields *last_applied,
                       int32_t expected_width, int32_t expected_height)
{
    static int32_t previous_width = -1, previous_height = -1;
    int dw = 0, dh = 0;
    video_drawable_size(&dw, &dh);
    // The window has changed size since the caller measured it. A frame taken now would not match
    // the size in the clip's key.
    if (dw > 0 && dh > 0 && (dw != expected_width || dh != expected_height))
        return -1;
    // The first call at a new size drops the old texture and films nothing, so the first frame
    // after a resize takes at least two tries. The sizes start at -1, which makes the very first
    // call one of these.
    if (expected_width != previous_width || expected_height != previous_height) {
        previous_width = expected_width;
        previous_height = expected_height;
        video_free_texture(*slot);
        *slot = nullptr;
        return -1;
    }
    int passes = comparison_heavy_change(config, last_applied) ? 2 : 1;
    // Width fitting is off while filming so that the frame fills the virtual screen as set below.
    // The old setting is put back before returning, and the early returns above come before it is
    // touched.
    int fit = video_fit_width_enabled();
    video_set_fit_width(0);
    options_apply_renderer(config);
    int32_t width = view ? 640 : capture_width;
    // After a heavy change the scene is drawn twice and the second picture is the one read, since
    // the first is drawn while the targets are being rebuilt.
    for (int pass = 0; pass < passes; pass++) {
        video_begin_frame();
        video_begin_scene();
        video_set_virtual_screen((float)width, 448.0f);
        if (view)
            view_draw(view);
        else
            app_showroom_draw(showroom, car, 0.0f);
        video_end_scene();
        *last_applied = *config;
    }
    int fw = 0, fh = 0, brightest = 0;
    uint64_t sum = 0;
    uint8_t *pixels = video_read_frame(&fw, &fh);
    size_t count = pixels ? (size_t)fw * (size_t)fh : 0;
    for (size_t i = 0; i < count; i++) {
        const uint8_t *p = pixels + 4 * i;
        // The weights add up to 256, so the shift brings white back to 255 and the result stays
        // within a byte.
        int luma = (77 * p[0] + 150 * p[1] + 29 * p[2]) >> 8;
        sum += (uint64_t)luma;
        brightest = luma > brightest ? luma : brightest;
    }
    free(pixels);
    // A frame with no pixel brighter than 4 is taken for a black one and refused; a single
    // brighter pixel is enough to pass. If the frame cannot be read, count is 0, which also ends
    // in a refusal without dividing by zero.
    int mean = count ? (int)(sum / count) : 0, accepted = brightest > 4;
    options_log_line("guide.log", "guide: drawable %dx%d capture=%dx%d mean=%d accepted=%d", expected_width,
                     expected_height, width, 448, mean, accepted);
    if (accepted)
        *slot = video_grab_region(*slot, 0, 0, (float)width, 448.0f);
    video_set_fit_width(fit);
    return accepted ? 1 : -1;
}

/* ------------------------------------------------------------------ */
/* The course                                                           */

static const char *comparison_disc_path(void)
{
    const char *disc = app_image_path();
    const LauncherConfig *config = studio_launcher_config();
    // The image already in use comes first, then the disc from the launcher's configuration. With
    // neither the result is an empty string, which comparison_start_course takes as no course.
    return disc && disc[0] ? disc : config ? config->disc : "";
}

// Begins loading and returns at once; the course can be drawn only after comparison_poll_course
// reports 1. The caller owns the view. Null means there is no disc, or the view or its loading
// could not be started.
RaceView *comparison_start_course(void)
{
    const char *disc = comparison_disc_path();
    RaceView *view = disc[0] ? view_create(disc) : nullptr;
    if (!view)
        return nullptr;
    view_set_player_parts(view, "", "");
    if (!view_start_load(view, "tsukuba", app_default_car, 0)) {
        view_destroy(view);
        return nullptr;
    }
    return view;
}

// Sets the pose from which the filming sweep counts its turns, so it runs once, after loading and
// before the first frame.
void comparison_course_settle(RaceView *view)
{
    /* the car where the course starts, the orbit camera turned onto its
     * side and a little further out, the course's clock at its start */
    view_set_player_pose(view, nullptr, nullptr);
    view_set_camera(view, nullptr, nullptr, 0, 0, 0.2f);
    view_orbit_camera(view, 2.4f, 2.0f);
    view_set_clock(view, 0);
}

/* 1 once the course shows, 0 while it loads, -1 when it cannot. */
static int comparison_poll_course(ComparisonState *c)
{
    if (c->loaded)
        return 1;
    int r = view_poll_loader(c->view, 0);
    if (r < 0) {
        // Stays set until comparison_reset, so a course that failed to load is not tried again on
        // every frame.
        c->unavailable = 1;
        return -1;
    }
    if (r != 1)
        return 0;
    c->loaded = 1;
    comparison_course_settle(c->view);
    return 1;
}

/* ------------------------------------------------------------------ */
/* The per-frame driver                                                 */

static void comparison_free_textures(ComparisonState *c)
{
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < CLIP_FRAMES_PER_SIDE; i++) {
            video_free_texture(c->textures[side][i]);
            c->textures[side][i] = nullptr;
        }
}

// Clears the pointers as well, so it can be called again, also after comparison_start_writer has
// taken the frames over.
void comparison_free_pixels(ComparisonState *c)
{
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < CLIP_FRAMES_PER_SIDE; i++) {
            free(c->pixels[side][i]);
            c->pixels[side][i] = nullptr;
        }
}

// Returns 0 while the thread is still reading and 1 once the job has been dealt with, whether or
// not the clip could be used. c->ready tells the two apart.
static int comparison_take_reader(ComparisonState *c, const char *row)
{
    ClipJob *job = c->reader;
    if (!SDL_AtomicGet(&job->done))
        return 0;
    // The job is freed below, so the thread has to be over first. It set done as its last act, so
    // this wait is short.
    SDL_WaitThread(job->thread, nullptr);
    c->reader = nullptr;
    // The user may have moved to another row while the file was being read. The job carries the
    // key it was started for, and a result for another key is thrown away.
    if (job->result == 1 && job->key == c->key) {
        for (int side = 0; side < 2; side++)
            for (int i = 0; i < CLIP_FRAMES_PER_SIDE; i++) {
                video_free_texture(c->textures[side][i]);
                c->textures[side][i] = video_create_texture_ex((int)job->width, (int)job->height,
                                                               job->pixels[side][i], (int)job->full_width);
            }
        c->ready = 1;
        c->warm_up = 0;
        c->phase = 0;
        c->try_cache = 0;
        printf("studio options: comparison %s from the cache\n", row);
        fflush(stdout);
    }
    clip_job_free(job);
    return 1;
}

// Clears try_cache first, so each comparison looks for its clip once and is filmed if that fails.
// Opening the file here avoids starting a thread for a clip that does not exist.
static void comparison_start_reader(ComparisonState *c)
{
    c->try_cache = 0;
    FILE *file = plat_fopen(c->clip_path, "rb");
    if (!file)
        return;
    fclose(file);
    ClipJob *job = clip_job_create();
    if (!job)
        return;
    // The job gets its own path and key because the state may change to another row while the
    // thread runs.
    snprintf(job->path, sizeof job->path, "%s", c->clip_path);
    job->key = c->key;
    job->max_width = (uint32_t)c->width;
    job->max_height = (uint32_t)c->height;
    job->thread = SDL_CreateThread(clip_read_thread, "launcher comparison", job);
    if (!job->thread) {
        clip_job_free(job);
        return;
    }
    c->reader = job;
}

// Hands a complete film to a detached writer thread. If a single frame is missing no clip is
// written; the film still plays from its textures.
static void comparison_start_writer(ComparisonState *c)
{
    for (int side = 0; side < 2; side++)
        for (int i = 0; i < CLIP_FRAMES_PER_SIDE; i++)
            if (!c->pixels[side][i])
                return;
    ClipJob *job = clip_job_create();
    if (!job)
        return;
    snprintf(job->path, sizeof job->path, "%s", c->clip_path);
    job->key = c->key;
    job->width = (uint32_t)c->pixel_width;
    job->height = (uint32_t)c->pixel_height;
    job->full_width = (uint32_t)c->full_width;
    // Only the pointers move, not the pixels. Clearing them in the state leaves the job as the one
    // owner; otherwise both would free the same memory.
    memcpy(job->pixels, c->pixels, sizeof job->pixels);
    memset(c->pixels, 0, sizeof c->pixels);
    // Counted before the thread exists, as the thread lowers the count itself and could finish
    // before a later increment. If it cannot start, the count is taken back.
    clip_writers_add(1);
    SDL_Thread *thread = SDL_CreateThread(clip_write_thread, "launcher comparison", job);
    if (!thread) {
        clip_job_free(job);
        clip_writers_add(-1);
        return;
    }
    SDL_DetachThread(thread);
}

/* The filmed frame kept for the clip; frames of another size than the
 * first are dropped, and with them the clip. */
static void comparison_keep_pixels(ComparisonState *c, int side, int frame)
{
    int w = 0, h = 0, full = 0;
    uint8_t *pixels = video_read_texture(c->textures[side][frame], &w, &h, &full);
    if (!pixels)
        return;
    // The first frame of the left side sets the size that the rest must match, since a clip stores
    // one size for all its frames.
    if (side == 0 && frame == 0) {
        c->pixel_width = w;
        c->pixel_height = h;
        c->full_width = full;
    } else if (w != c->pixel_width || h != c->pixel_height) {
        free(pixels);
        return;
    }
    free(c->pixels[side][frame]);
    c->pixels[side][frame] = pixels;
}

// In benchmark mode no film is made. This loads the course and keeps the user's settings applied,
// and comparison_draw_backdrop shows it live. With active at 0, comparison_preparing reports
// nothing to wait for.
static void comparison_benchmark(ComparisonState *c, AppSettings *settings)
{
    c->active = 0;
    options_apply_renderer(&settings->live);
    if (c->unavailable)
        return;
    if (!c->view && !(c->view = comparison_start_course())) {
        c->unavailable = 1;
        return;
    }
    if (!c->loaded && comparison_poll_course(c) == 1)
        c->last_applied = settings->live;
}

int comparison_backdrop_loading(void)
{
    const ComparisonState *c = comparison_state();
    return studio_preview_is_benchmark() && c->view && !c->loaded && !c->unavailable;
}

// Returns 1 when the course was drawn and 0 when the caller needs another background: outside
// benchmark mode, before loading is done, or when there is no course.
int comparison_draw_backdrop(void)
{
    ComparisonState *c = comparison_state();
    if (!studio_preview_is_benchmark() || !c->view || !c->loaded || c->unavailable)
        return 0;
    video_set_virtual_screen(640.0f, 448.0f);
    view_draw(c->view);
    return 1;
}

// Called once a frame, it moves the film on by at most one step: notice a change, try the clip
// cache, load the course, wait a little, then film one frame per call. Each stage returns early
// until it is done, so their order is the order of the work.
void comparison_update(Showroom *, const char *, int32_t, int32_t row, int32_t width, int32_t height)
{
    ComparisonState *c = comparison_state();
    AppSettings *settings = app_settings();
    if (!settings)
        return;
    if (studio_preview_is_benchmark()) {
        comparison_benchmark(c, settings);
        return;
    }
    int has_film = 0;
    const ComparisonRow *comparison = comparison_find_row(row, &has_film);
    // A row without a film just pauses the work. The state is kept, so going back to the same row
    // with the same settings carries on where it stopped.
    if (!has_film) {
        c->active = 0;
        return;
    }
    c->active = 1;
    AppOptionFields left, right;
    comparison_build_sides(settings, &settings->live, row, &left, &right);
    if (row != c->row || width != c->width || height != c->height || memcmp(&left, &c->left, sizeof left) != 0 ||
        memcmp(&right, &c->right, sizeof right) != 0) {
        // Textures are dropped only for a new size. For another row they stay in their slots and
        // are filled again one by one.
        if (width != c->width || height != c->height)
            comparison_free_textures(c);
        c->row = row;
        c->width = width;
        c->height = height;
        c->left = left;
        c->right = right;
        // Filming starts on the eighth call after this, once the course is there. Moving quickly
        // through the rows therefore begins no films.
        c->warm_up = 8;
        c->phase = c->frame = c->ready = c->retry_wait = 0;
        comparison_free_pixels(c);
        c->key = clip_key(comparison->row, &left, &right, width, height);
        const LauncherConfig *config = studio_launcher_config();
        c->try_cache = config && clip_path(c->clip_path, sizeof c->clip_path, config->path, comparison->row);
        // An empty path also tells the filming below to keep no pixels and write no clip.
        if (!c->try_cache)
            c->clip_path[0] = 0;
    }
    // Stops here while the reader is busy, or when it has just supplied the film. A finished
    // reader without a usable clip lets the work go on in the same call.
    if (c->reader && (!comparison_take_reader(c, comparison->row) || c->ready))
        return;
    if (c->try_cache) {
        comparison_start_reader(c);
        if (c->reader)
            return;
    }
    if (c->ready || c->unavailable)
        return;
    if (!c->view && !(c->view = comparison_start_course())) {
        c->unavailable = 1;
        printf("studio options: the comparison course is unavailable\n");
        fflush(stdout);
        return;
    }
    if (!c->loaded) {
        int r = comparison_poll_course(c);
        if (r != 1)
            return;
        // Up to now the renderer has run on the user's settings, so the first capture compares
        // against those to decide whether it needs two passes.
        c->last_applied = settings->live;
    }
    if (c->warm_up > 0 && --c->warm_up == 0)
        c->phase = 1;
    if (c->phase == 0)
        return;
    if (c->retry_wait > 0) {
        c->retry_wait--;
        return;
    }
    // Sweeps from -0.3 to 0.3 in 16 frames of 0.04 each; frame 5 is at -0.1. Both sides use the
    // same angles, so their frames line up at the split.
    float target = (float)c->frame * 0.6f / 15.0f - 0.3f;
    // The camera takes a turn relative to where it is, so the turn already made is subtracted. On
    // a retry the difference is 0 and the view stays still.
    view_orbit_camera(c->view, target - c->yaw, 0);
    c->yaw = target;
    // Phase 1 films the left side, phase 2 the right; phase 0 means no filming.
    int side = c->phase - 1;
    VideoTexture **slot = &c->textures[side][c->frame];
    if (comparison_capture(slot, nullptr, nullptr, 640, side ? &c->right : &c->left, c->view, &c->last_applied,
                           c->width, c->height) < 0) {
        // The next four calls do nothing, and the fifth tries the same frame again.
        c->retry_wait = 4;
        return;
    }
    if (c->clip_path[0])
        comparison_keep_pixels(c, side, c->frame);
    if (++c->frame >= CLIP_FRAMES_PER_SIDE) {
        c->frame = 0;
        if (++c->phase > 2) {
            c->phase = 0;
            c->ready = 1;
            printf("studio options: comparison %s (%d frames)\n", comparison->row, CLIP_FRAMES_PER_SIDE);
            fflush(stdout);
            // The writer takes the pixels before comparison_free_pixels clears whatever is left,
            // as when a frame was missing.
            if (c->clip_path[0])
                comparison_start_writer(c);
            comparison_free_pixels(c);
        }
    }
    // The page itself is drawn with the user's settings, so they go back on after each filmed
    // frame. last_applied follows, or the next capture would misjudge its passes.
    options_apply_graphics(settings, 0);
    c->last_applied = settings->live;
}

int comparison_preparing(void)
{
    const ComparisonState *c = comparison_state();
    return c->active && !c->ready && !c->unavailable;
}

// Lets go of everything but the position of the split. The reader's thread is joined before its
// job is freed, because it writes into that job.
void comparison_reset(void)
{
    ComparisonState *c = comparison_state();
    view_destroy(c->view);
    if (c->reader) {
        SDL_WaitThread(c->reader->thread, nullptr);
        clip_job_free(c->reader);
    }
    comparison_free_pixels(c);
    /* a clip being written is finished before the page lets go */
    for (int waited = 0; clip_writers_pending() > 0 && waited < 20000; waited += 10)
        plat_sleep_ms(10);
    comparison_free_textures(c);
    float split = c->split;
    *c = ComparisonState{};
    c->split = split;
    // The whole record has just been zeroed, and 0 could be a real row; -1 makes the next update
    // start afresh.
    c->row = -1;
}

/* ------------------------------------------------------------------ */
/* Playback                                                             */

int comparison_playback_frame(uint64_t ms)
{
    const char *fixed = getenv("KIVOSTUDIO_CLIP_FRAME");
    if (fixed && fixed[0])
        return abs(atoi(fixed)) % CLIP_FRAMES_PER_SIDE;
    int n = (int)(ms * 10 / 1000 % 30);
    return n < CLIP_FRAMES_PER_SIDE ? n : 30 - n;
}

// Draws the left picture up to the split and the right one after it, fitted into the box with its
// proportions kept. The crop is left, top, right and bottom as fractions of the source. If nothing
// can be drawn, out is left untouched.
void comparison_draw_split(VideoTexture *left, VideoTexture *right, float source_width, float source_height,
                           const float crop[4], float x, float y, float w, float h, float split, float out[4])
{
    if (!left || !right || source_width < 1 || source_height < 1)
        return;
    float cw = (crop[2] - crop[0]) * source_width, ch = (crop[3] - crop[1]) * source_height;
    if (cw <= 0 || ch <= 0)
        return;
    // The smaller factor makes the whole crop fit, and the rest is shared evenly at the sides. A
    // full 640 by 448 picture in a 320 by 320 box is scaled by 0.5 to 320 by 224, with 48 free
    // above and below.
    float scale = fminf(w / cw, h / ch), pw = cw * scale, ph = ch * scale;
    float px = x + (w - pw) / 2.0f, py = y + (h - ph) / 2.0f;
    // The cut is made at the same fraction of the crop as of the screen, so both halves continue
    // one picture across the line.
    float f = fminf(1.0f, fmaxf(0.0f, split)), cut = crop[0] + (crop[2] - crop[0]) * f;
    const uint8_t white[4] = {255, 255, 255, 255}, line[4] = {255, 255, 255, 200};
    // The captured textures are drawn with v running upwards, so a crop starting at the top, 0,
    // becomes 1.
    float v0 = 1.0f - crop[1], v1 = 1.0f - crop[3];
    if (f > 0)
        video_draw_quad(left, px, py, pw * f, ph, crop[0], v0, cut, v1, white);
    if (f < 1)
        video_draw_quad(right, px + pw * f, py, pw * (1.0f - f), ph, cut, v0, crop[2], v1, white);
    // Two units wide and centred on the cut, drawn last so that it lies over both halves.
    video_draw_quad(nullptr, px + pw * f - 1.0f, py, 2.0f, ph, 0, 0, 1, 1, line);
    if (out) {
        out[0] = px;
        out[1] = py;
        out[2] = pw;
        out[3] = ph;
    }
}
