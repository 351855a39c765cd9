/*
 * app_automation_loop.cpp: what the self-driving switches do in the main
 * loop's pass: the timed inputs, the "--shot" presentation wait and its
 * completion, the frame and throughput benchmarks around the frame end,
 * the test injections and the loading, reveal and strike shots.
 */
#include "platform/app/app_automation_local.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* the first benchmark frames settle clocks and caches and are not kept */
static const int32_t app_bench_warm_up = 30;
/* the time-outs of the presentation wait: a race or an opening movie
 * may take long to show; anything else has long had its first frame */
static const double app_shot_timeout_long = 30.0;
static const double app_shot_timeout_short = 5.0;

/* One of the comma lists fed in over time. */
typedef struct AppTimedList {
    // The text is borrowed, not copied, so it has to outlive the loop. Null stands for an absent
    // or an empty list.
    const char *list;
    // Offset of the next token. The list is used up when the character at this offset is the
    // closing zero.
    size_t at;
    double first_seconds, every_seconds;
    uint64_t eligible_ns; /* the first eligible frame, 0 not yet */
    uint64_t last_ns;     /* the last token, 0 none */
} AppTimedList;

// Everything the switches remember during one main loop. The reset writes zeros over the whole
// record, so zero has to mean "not started" or "not set" in each field, including new ones.
typedef struct AppAutomation {
    AppTimedList quick, logger, activate;
    const char *quick_command;
    int32_t quick_command_done;
    /* "--shot" */
    uint64_t wait_start_ns;
    uint64_t due_ns;          /* the shot first became due, 0 not yet */
    // Set when the shot may be taken, and also when the wait times out. After that the wait is no
    // longer evaluated.
    int32_t due;
    int32_t taken;
    /* benchmarks */
    int32_t bench_started, bench_frames_run, bench_stored;
    // Owned here: one slot per kept frame, allocated at the benchmark start and freed by
    // app_automation_finish. It stays null in a throughput run or when the allocation failed.
    double *bench_ms;
    uint64_t frame_start_ns;
    double gpu_first_ms, gpu_last_ms;
    // Readings taken when the throughput run starts. The report subtracts them, so work done
    // before the start is not counted.
    double throughput_cpu, throughput_clock;
    uint64_t throughput_frames, throughput_gpu_ns;
    VideoVulkanCounters throughput_vk;
    /* injections and shots */
    double racing_seconds;
    int32_t swap_injected;
    double strike_test_seconds;
    uint64_t photo_start_ns;
    int32_t photo_aimed, photo_shot;
    int32_t reveal_frames;
    const char *reveal_path;
    const char *strike_prefix;
    uint32_t strike_taken;    /* bits of app_strike_names */
    // 1 while a strike runs. It lets the first pass after the strike be told from the passes long
    // after it.
    int32_t strike_showing;
    // Asks for the end of the loop. app_automation_end_frame turns it into its return value.
    int32_t end_loop;
} AppAutomation;

static AppAutomation g_auto;

// Gives 0 when the second time is not later than the first, since the unsigned difference would
// otherwise wrap to a huge wait. 1500000000 ns gives 1.5.
static double app_seconds_between(uint64_t from, uint64_t to)
{
    return to > from ? (double)(to - from) / 1e9 : 0.0;
}

static void app_timed_list_init(AppTimedList *t, const char *list, double first, double every)
{
    memset(t, 0, sizeof *t);
    t->list = list && list[0] ? list : nullptr;
    t->first_seconds = first;
    t->every_seconds = every;
}

/* The next token once its time has come, 0 otherwise. */
static int app_timed_list_next(AppTimedList *t, int eligible, char *out, size_t size, size_t max)
{
    // A pass that is not eligible leaves the list as it is: no token is consumed and no time is
    // stamped.
    if (!t->list || !eligible || !t->list[t->at])
        return 0;
    uint64_t now = plat_now_ns();
    // The first delay counts from the first eligible frame, not from the loop's start. The stamp
    // stays when eligibility lapses, so the clock keeps running meanwhile.
    if (!t->eligible_ns)
        t->eligible_ns = now;
    // With delays of 1.5 and 1.0, the first token comes 1.5 s after the first eligible frame and
    // the second at least 1.0 s after the first.
    double since = t->last_ns ? app_seconds_between(t->last_ns, now) : app_seconds_between(t->eligible_ns, now);
    if (since < (t->last_ns ? t->every_seconds : t->first_seconds))
        return 0;
    // Stamped with the actual time, not the planned one. A late token therefore pushes back the
    // following ones instead of letting them come in a burst.
    t->last_ns = now;
    return app_next_list_token(t->list, &t->at, out, size, max);
}

// Ends the automation state and may be called repeatedly. The frame benchmark's GPU finish has to
// be switched off before the reset, because bench_started is what tells that it was on.
void app_automation_finish(void)
{
    if (g_auto.bench_started > 0)
        video_set_gpu_finish(0);
    free(g_auto.bench_ms);
    g_auto = AppAutomation{};
}

// Has to run before the other steps of a loop, since it clears what an earlier loop left, then
// reads the switches again. It also starts the clock of the shot's time-out.
void app_automation_begin_loop(AppRun *run)
{
    app_automation_finish();
    app_timed_list_init(&g_auto.quick, run->options.quick_input, 1.5, 1.0);
    app_timed_list_init(&g_auto.logger, getenv("KIVO_LOGGER_INPUT"), 3.0, 1.5);
    app_timed_list_init(&g_auto.activate, getenv("KIVO_ACTIVATE"), 4.0, 4.0);
    g_auto.quick_command = getenv("KIVO_QUICK_COMMAND");
    g_auto.reveal_path = getenv("KIVO_LOADING_REVEAL_SHOT");
    g_auto.strike_prefix = getenv("KIVO_STRIKE_SHOT");
    g_auto.wait_start_ns = plat_now_ns();
}

/* --- step 7: timed inputs --- */

/* A token naming an input is sent with a host tick; 1 when it was one. */
static int app_timed_input(MainLoopState *loop, const char *token)
{
    int32_t code, key;
    if (!app_input_name(token, &code, &key))
        return 0;
    app_menu_input(loop->host, code);
    app_menu_tick(loop->host);
    return 1;
}

// Feeds the three timed lists and the one quick command into the menu host. Each list keeps its
// own clock, so one pass can send a token from more than one of them.
void app_automation_timed_inputs(AppRun *run, MainLoopState *loop)
{
    (void)run;
    if (!loop->host)
        return;
    char token[APP_WIDGET_TOKEN_MAX + 1];
    int labo = loop->project == app_project_index("labomode");
    // The race itself is excluded: its tokens wait in the list until the state changes.
    int quick_eligible = (app_is_quick_project(loop->project) || loop->settings_kind != 0 || labo) &&
                         loop->state != APP_LOOP_RACING;
    // The token is taken off the list before its name is looked up. An unknown name is thus used
    // up without an input or a printed line.
    if (app_timed_list_next(&g_auto.quick, quick_eligible, token, sizeof token, APP_QUICK_TOKEN_MAX) &&
        app_timed_input(loop, token)) {
        printf("quick input %s -> %s\n", token, app_automation_focus_name(loop->host));
        fflush(stdout);
    }
    int logger_eligible = loop->project == app_project_index("logger") || (labo && loop->logger_slot >= 0);
    if (app_timed_list_next(&g_auto.logger, logger_eligible, token, sizeof token, APP_QUICK_TOKEN_MAX) &&
        app_timed_input(loop, token)) {
        printf("logger input %s -> %s\n", token, app_automation_focus_name(loop->host));
        fflush(stdout);
    }
    // Widgets are activated when a page is current and the loading fade is fully gone (state 0),
    // so a token is not spent on a screen in transition.
    int activate_eligible = app_menu_current_page(loop->host) >= 0 && app_loading_fade_state() == 0;
    if (app_timed_list_next(&g_auto.activate, activate_eligible, token, sizeof token, APP_WIDGET_TOKEN_MAX)) {
        // BACK goes in as menu input 5. Any other token is looked up as a widget name on the host,
        // and a miss is printed but does not stop the list.
        if (strcmp(token, "BACK") == 0) {
            app_menu_input(loop->host, 5);
            printf("activate BACK: ok\n");
        } else {
            printf("activate %s: %s\n", token, app_menu_activate_widget(loop->host, token) ? "ok" : "not found");
        }
        fflush(stdout);
    }
    // Posted once per loop, on the first pass after a race with no fade showing. The done flag is
    // set before the post, so later passes in the same state do not repeat it.
    if (g_auto.quick_command && !g_auto.quick_command_done && app_is_quick_project(loop->project) &&
        loop->state == APP_LOOP_AFTER_RACE && app_loading_fade_state() == 0) {
        g_auto.quick_command_done = 1;
        app_menu_post_command(loop->host, g_auto.quick_command);
    }
}

/* --- steps 15 and 29: benchmarks --- */

void app_automation_bench_start(AppRun *run, MainLoopState *loop)
{
    const CommandLineOptions *o = &run->options;
    int frames = o->bench_frames > 0;
    // Starts once per loop and not before the race runs. When both benchmark switches are given,
    // the frame count wins.
    if (g_auto.bench_started || loop->state != APP_LOOP_RACING || (!frames && !(o->bench_throughput > 0.0)))
        return;
    // The sign selects the kind of benchmark at each frame end: a positive value is the number of
    // frames to keep, -1 is a throughput run.
    g_auto.bench_started = frames ? o->bench_frames : -1;
    app_race_freeze_step(1);
    if (frames) {
        g_auto.bench_ms = (double *)calloc((size_t)o->bench_frames, sizeof(double));
        // Stays on until app_bench_report or app_automation_finish switches it off. A throughput
        // run leaves it alone.
        video_set_gpu_finish(1);
    }
    // Zeroed here so that the total read in the report covers the benchmark's own frames.
    video_reset_gpu_finish_ns();
    if (frames) {
        printf("bench: start frames=%d\n", o->bench_frames);
    } else {
        g_auto.throughput_cpu = app_process_cpu_seconds();
        g_auto.throughput_clock = app_bench_clock_seconds();
        g_auto.throughput_gpu_ns = video_vulkan_gpu_time_ns();
        video_vulkan_counters(&g_auto.throughput_vk);
        printf("bench: start throughput seconds=%.2f\n", o->bench_throughput);
    }
    fflush(stdout);
}

// Marks the point from which app_bench_frame measures. Work done in a pass before this call is
// missing from the frame's time.
void app_automation_frame_start(void)
{
    g_auto.frame_start_ns = plat_now_ns();
}

/* The report of a frame count that was reached. */
static void app_bench_report(int32_t count)
{
    AppBenchStats s;
    app_bench_stats(g_auto.bench_ms, count, &s);
    // The GPU total includes the warm-up frames, so it is divided by all frames run, not by the
    // frames kept. With 100 kept frames the divisor is 130.
    double gpu_finish = (double)video_gpu_finish_ns() / 1e6 / (double)g_auto.bench_frames_run;
    printf("bench: frames=%d p10=%.3f median=%.3f p90=%.3f min=%.3f max=%.3f draws=%u gpu_finish=%.3f "
           "gpu_first=%.3f gpu_last=%.3f\n",
           count, s.p10, s.median, s.p90, s.min, s.max, app_race_draw_count(), gpu_finish, g_auto.gpu_first_ms,
           g_auto.gpu_last_ms);
    if (s.spread_noted)
        printf("bench: spread=%.1f%% note=clock/swapchain/caches still vary\n", s.spread_percent);
    fflush(stdout);
    video_set_gpu_finish(0);
}

static void app_bench_frame(MainLoopState *loop, uint64_t gpu_before)
{
    int32_t count = g_auto.bench_started;
    // gpu_before was read just before video_end_frame, so the difference is what this one frame
    // end added to the running total.
    double gpu_ms = (double)(video_gpu_finish_ns() - gpu_before) / 1e6;
    double ms = (double)(plat_now_ns() - g_auto.frame_start_ns) / 1e6;
    // With a warm-up of 30, frames 1 to 30 return here and frame 31 is the first one stored.
    if (++g_auto.bench_frames_run <= app_bench_warm_up)
        return;
    if (!g_auto.bench_ms) {
        /* without room for the times nothing can be reported */
        g_auto.end_loop = 1;
        return;
    }
    // The array has exactly as many slots as frames were asked for, so the loop has to stop once
    // the report has set end_loop.
    g_auto.bench_ms[g_auto.bench_stored++] = ms;
    if (g_auto.bench_stored == 1)
        g_auto.gpu_first_ms = gpu_ms;
    g_auto.gpu_last_ms = gpu_ms;
    if (g_auto.bench_stored == count) {
        app_bench_report(count);
        g_auto.end_loop = 1;
    }
    (void)loop;
}

// Counts frames until the asked time has passed, then reports once. No per-frame time is kept
// here.
static void app_throughput_frame(const CommandLineOptions *o)
{
    g_auto.throughput_frames++;
    double seconds = app_bench_clock_seconds() - g_auto.throughput_clock;
    if (seconds < o->bench_throughput)
        return;
    VideoVulkanCounters vk;
    video_vulkan_counters(&vk);
    double frames = (double)g_auto.throughput_frames;
    double cpu = app_process_cpu_seconds() - g_auto.throughput_cpu;
    // The frame count is at least 1 here, so the CPU division has no zero case. 1200 frames in 10
    // s with 3 s of CPU time give fps=120.0 and cpu_per_frame=2.500, in milliseconds.
    printf("throughput: frames=%llu seconds=%.3f fps=%.1f cpu_per_frame=%.3f gpu_total=%.3f submits=%llu waits=0\n",
           (unsigned long long)g_auto.throughput_frames, seconds, seconds > 0.0 ? frames / seconds : 0.0,
           cpu * 1000.0 / frames, (double)(video_vulkan_gpu_time_ns() - g_auto.throughput_gpu_ns) / 1e6,
           (unsigned long long)(vk.submits - g_auto.throughput_vk.submits));
    fflush(stdout);
    g_auto.end_loop = 1;
}

// Presents the frame, then does the benchmark's accounting, so that the measured time includes the
// presentation. Returns 0 when the main loop should end and 1 otherwise.
int app_automation_end_frame(MainLoopState *loop)
{
    uint64_t gpu_before = video_gpu_finish_ns();
    video_end_frame();
    int racing = loop->state == APP_LOOP_RACING;
    if (g_auto.bench_started > 0 && racing)
        app_bench_frame(loop, gpu_before);
    else if (g_auto.bench_started < 0 && racing)
        app_throughput_frame(app_command_line());
    // While a shot still waits for its content, each pass gives up at least 10 ms, which keeps the
    // waiting loop under about 100 passes a second. The sleep stops once the shot is due.
    if (loop->shot_path && !g_auto.due && !g_auto.taken)
        plat_sleep_ms(10);
    return !g_auto.end_loop;
}

/* --- step 22: test injections --- */

static void app_push_key(SDL_Keycode key)
{
    SDL_Event e = {};
    e.type = SDL_KEYDOWN;
    e.key.state = SDL_PRESSED;
    e.key.keysym.sym = key;
    // Both the key symbol and its scancode are filled in, so a handler that looks at either one
    // sees the key.
    e.key.keysym.scancode = SDL_GetScancodeFromKey(key);
    if (SDL_Window *window = video_get_window())
        e.key.windowID = SDL_GetWindowID(window);
    // The key goes through SDL's event queue and takes effect when the queue is next read, not
    // inside this call.
    SDL_PushEvent(&e);
}

/* Photo Outing's test shot: aimed a second before, then the shutter. */
static void app_photo_injection(AppRun *run, MainLoopState *loop)
{
    double after;
    // A shot already made, another project, a showing fade or an unset switch ends the step here.
    // The delay therefore starts at the first pass that meets all conditions.
    if (g_auto.photo_shot || loop->project != app_project_index("photo_shoot") || app_loading_fade_state() != 0 ||
        !app_env_seconds(getenv("KIVO_PHOTO_SHOOT_AFTER"), &after))
        return;
    uint64_t now = plat_now_ns();
    if (!g_auto.photo_start_ns)
        g_auto.photo_start_ns = now;
    double since = app_seconds_between(g_auto.photo_start_ns, now);
    float camera[3], car[3];
    // With a delay of 3 s the camera is aimed from 2 s on. If the positions are not available yet,
    // the aim is tried again on the next pass.
    if (!g_auto.photo_aimed && since >= after - 1.0 && app_photo_positions(run->photo, camera, car)) {
        float heading, pitch;
        app_photo_aim_at_car(camera, car, &heading, &pitch);
        app_photo_aim(run->photo, heading, pitch);
        g_auto.photo_aimed = 1;
    }
    // The shutter does not wait for a successful aim. When both fall in one pass, the aim above
    // comes first and the shutter follows.
    if (since >= after) {
        app_photo_shutter(run->photo);
        g_auto.photo_shot = 1;
    }
}

void app_automation_injections(AppRun *run, MainLoopState *loop)
{
    app_photo_injection(run, loop);
    if (loop->state != APP_LOOP_RACING)
        return;
    // Adds up the time of racing passes only, and is not cleared between races of the same loop.
    g_auto.racing_seconds += loop->dt;
    double swap_after;
    if (!g_auto.swap_injected && app_env_seconds(getenv("KIVO_TEST_GRAPHICS_SWAP_AFTER"), &swap_after) &&
        g_auto.racing_seconds >= swap_after) {
        g_auto.swap_injected = 1;
        app_push_key(SDLK_F7);
    }
    double every;
    // The interval advances only while no strike is showing, since a running strike has a time of
    // 0 or more. An interval of 5 s thus gives a new key after 5 s of racing without a strike,
    // again and again.
    if (app_env_seconds(getenv("KIVO_STRIKE_TEST_AFTER"), &every) && every > 0.0 && app_race_strike_seconds() < 0.0f) {
        g_auto.strike_test_seconds += loop->dt;
        if (g_auto.strike_test_seconds >= every) {
            g_auto.strike_test_seconds = 0.0;
            app_push_key(SDLK_l);
            printf("custom modes: strike test key injected\n");
            fflush(stdout);
        }
    }
}

/* --- steps 25 and 27: loading, reveal and strike shots --- */

void app_automation_loading_shots(void)
{
    MainMenuFrontState *front = app_front_state();
    // The path is cleared before the picture is saved, so a covered screen gives one picture and
    // not one per pass.
    if (front->loading_shot_path && app_loading_fade_covered()) {
        const char *path = front->loading_shot_path;
        front->loading_shot_path = nullptr;
        app_save_screenshot(path);
    }
    // The counter moves only on passes in fade state 2, because the earlier conditions are tested
    // first. The fifth such pass is saved, and clearing the path stops the count.
    if (g_auto.reveal_path && app_loading_fade_state() == 2 && ++g_auto.reveal_frames == 5) {
        app_save_screenshot(g_auto.reveal_path);
        g_auto.reveal_path = nullptr;
    }
}

static const double app_strike_black_from = 2.0, app_strike_black_to = 2.7;

// Each name is its own bit, so strike_taken can hold any combination of shots already made.
enum { APP_STRIKE_THUNDER = 1, APP_STRIKE_PEAK = 2, APP_STRIKE_BLACK = 4, APP_STRIKE_FADE = 8, APP_STRIKE_MENU = 16 };

// The bit is set first, so a shot counts as made even when its path is too long or the saving
// fails. It is not tried again in this loop.
static void app_strike_shot(uint32_t bit, const char *name)
{
    g_auto.strike_taken |= bit;
    char path[APP_PATH_BYTES];
    if (snprintf(path, sizeof path, "%s-%s.png", g_auto.strike_prefix, name) >= (int)sizeof path)
        return;
    app_save_screenshot(path);
    printf("strike shot: %s\n", name);
    fflush(stdout);
}

// Takes at most one picture per pass, each in its own time window of the strike. The bits last for
// the whole loop, so a window missed by a slow frame can still be caught in a later strike.
void app_automation_strike_shots(MainLoopState *loop)
{
    (void)loop;
    if (!g_auto.strike_prefix)
        return;
    double t = app_race_strike_seconds();
    uint32_t taken = g_auto.strike_taken;
    // A negative time means that no strike is running. The menu picture belongs to the first such
    // pass after a strike, and only if the fade was already pictured.
    if (t < 0.0) {
        if (g_auto.strike_showing && (taken & APP_STRIKE_FADE) && !(taken & APP_STRIKE_MENU))
            app_strike_shot(APP_STRIKE_MENU, "menu");
        g_auto.strike_showing = 0;
        return;
    }
    g_auto.strike_showing = 1;
    /* the screen is black from 2 s to 2.7 s of the strike */
    int black = t >= app_strike_black_from && t < app_strike_black_to;
    // The thunder and peak windows overlap, and the order decides. If the first pass in the window
    // comes at 0.2 s it takes the thunder, and the peak has to wait for another pass up to 0.3 s.
    if (!(taken & APP_STRIKE_THUNDER) && !black && t >= 0.1 && t <= 0.34)
        app_strike_shot(APP_STRIKE_THUNDER, "thunder");
    else if ((taken & APP_STRIKE_THUNDER) && !(taken & APP_STRIKE_PEAK) && t >= 0.2 && t <= 0.3)
        app_strike_shot(APP_STRIKE_PEAK, "peak");
    else if (!(taken & APP_STRIKE_BLACK) && black)
        app_strike_shot(APP_STRIKE_BLACK, "black");
    else if (!(taken & APP_STRIKE_FADE) && t >= 3.25 && t <= 4.1)
        app_strike_shot(APP_STRIKE_FADE, "fade");
}

/* --- steps 26 and 28: "--shot" --- */

/* What the shot still waits for, 0 when it may be taken. */
static int app_shot_waits(const AppRun *run, const MainLoopState *loop, int race_drawn)
{
    // Normally the fade must be gone. For a loading preview the covered screen is itself the
    // wanted picture, so only a partial fade holds the shot back.
    if (run->options.loading_preview ? app_loading_fade_state() != 0 && !app_loading_fade_covered()
                                     : app_loading_fade_state() != 0)
        return 1;
    if (loop->preview_pending || (loop->state == APP_LOOP_LOADING && loop->straight_on) || app_movie_waiting())
        return 1;
    // The race state alone is not enough: until a race picture has been drawn, the shot would show
    // none of it.
    if (loop->state == APP_LOOP_RACING && !race_drawn)
        return 1;
    // On the CarRoot page the shot also waits for the showroom's drawing, which is asked for
    // separately from the page.
    return app_loop_on_page(loop, "CarRoot") && !app_showroom_drawn(run->showroom);
}

void app_automation_shot_wait(AppRun *run, MainLoopState *loop, int race_drawn)
{
    if (!loop->shot_path || g_auto.due || g_auto.taken)
        return;
    if (!app_shot_waits(run, loop, race_drawn)) {
        g_auto.due = 1;
        g_auto.due_ns = plat_now_ns();
        return;
    }
    // A direct start, or a movie whose name begins with "opening", gets 30 s; anything else gets 5
    // s. The time counts from app_automation_begin_loop.
    int long_wait = run->options.direct || strncmp(app_movie_name(), "opening", 7) == 0;
    double limit = long_wait ? app_shot_timeout_long : app_shot_timeout_short;
    if (app_seconds_between(g_auto.wait_start_ns, plat_now_ns()) < limit)
        return;
    printf("presentation: timed out waiting for requested asset\n");
    fflush(stdout);
    // A time-out fails the run but still makes the shot due, so a picture can be written of
    // whatever is on the screen.
    loop->result = APP_EXIT_FAILURE;
    g_auto.due = 1;
    g_auto.due_ns = plat_now_ns();
}

static void app_shot_report(AppRun *run, MainLoopState *loop)
{
    const AppOptionFields *f = &run->settings.live;
    printf("video settings: filter=%d text=%d vsync=%d fullscreen=%d size=%dx%d upscaling=%d aspect=%d\n",
           f->ui_filter, f->text_sharpness, f->vsync, f->fullscreen, f->width, f->height, f->upscaling,
           f->aspect_ratio);
    if (loop->preview_shown)
        printf("race preview: course=%s car=%s\n", loop->course, loop->car);
    if (app_loop_on_page(loop, "CarRoot"))
        printf("car color=%s\n", app_showroom_colour_name(run->showroom));
    uint64_t movie_frames;
    if (app_movie_frames(&movie_frames))
        printf("movie frames=%llu\n", (unsigned long long)movie_frames);
    // The page name is asked for only when the host has pages. No page and an empty name are both
    // printed as "?".
    const char *page = app_menu_page_count(loop->host) ? app_loop_page_name(loop) : "?";
    printf("%s / %s: drawn %d, not yet drawn %d\n", app_project_name(loop->project), page[0] ? page : "?",
           loop->drawn, loop->not_drawn);
    char car[APP_REQUEST_NAME_BYTES], course[APP_REQUEST_NAME_BYTES];
    int32_t colour;
    if (app_menu_current_car(loop->host, car, sizeof car, &colour))
        printf("selected car=%s\n", car);
    if (app_menu_current_course(loop->host, course, sizeof course))
        printf("selected course=%s\n", course);
    fflush(stdout);
    // The presence of the variable is what counts, so an empty value or "0" also asks for the
    // tree.
    app_menu_dump_page(loop->host, getenv("KIVO_UI_TREE") != nullptr);
    fflush(stdout);
}

/* A menu frame with no page, scene, movie or loading picture in it: a
 * black picture, not a screenshot. */
static int app_shot_drew_nothing(const MainLoopState *loop)
{
    uint64_t movie_frames = 0;
    // These contents can fill the picture while the page's own count is zero, so they are ruled
    // out before that count is trusted.
    if (loop->state != APP_LOOP_MENU || app_loading_fade_state() != 0 || loop->preview_shown ||
        app_loop_photo_draws_page(loop) || app_loop_on_page(loop, "CarRoot") ||
        (app_movie_frames(&movie_frames) && movie_frames > 0))
        return 0;
    return loop->drawn == 0;
}

/* The picture, or why there is none: a failed shot ends the run with 1. */
static void app_write_shot(AppRun *run, MainLoopState *loop)
{
    const char *path = loop->shot_path;
    const char *reason = nullptr;
    // The refusals come before the save, so nothing is written in these cases. The comparison with
    // the disc image keeps the shot from overwriting the file being played.
    if (app_shot_drew_nothing(loop))
        reason = "nothing was drawn";
    else if (!path[0])
        reason = "no file named";
    else if (plat_same_file(path, run->image_path))
        reason = "that is the disc image being played";
    if (!reason) {
        // Cleared so that an error left by an earlier call is not reported as the reason of this
        // failure.
        errno = 0;
        if (app_save_screenshot(path))
            return;
        reason = errno ? strerror(errno) : "the picture could not be made";
    }
    fprintf(stderr, "shot: no picture written to %s: %s\n", path, reason);
    loop->result = APP_EXIT_FAILURE;
}

void app_automation_shot_complete(AppRun *run, MainLoopState *loop)
{
    if (!loop->shot_path || !g_auto.due || g_auto.taken || app_jukebox_fixture_running())
        return;
    // The delay runs from the moment the shot became due, so the time spent waiting for the
    // content does not shorten it.
    if (app_seconds_between(g_auto.due_ns, plat_now_ns()) < run->options.shot_delay)
        return;
    // There is one attempt: report, picture, then the end of the loop, even when the picture
    // fails. The failure shows in the loop's result.
    g_auto.taken = 1;
    app_shot_report(run, loop);
    app_write_shot(run, loop);
    g_auto.end_loop = 1;
}

/* --- the direct race's switches --- */

int app_automation_direct_race(void)
{
    char message[256];
    const char *import = getenv("KIVO_REPLAY_IMPORT"), *play = getenv("KIVO_REPLAY_PLAY");
    const char *elimination = getenv("KIVO_ELIM_TEST");
    // "2" passes 0 and any other text passes 1. An unset or empty switch arms nothing.
    if (elimination && elimination[0])
        app_race_arm_elimination(strcmp(elimination, "2") != 0);
    const char *paths[2] = {import, play};
    // The import is installed before the replay to play, and the index doubles as the flag that
    // tells the two apart. Index 0 imports, index 1 plays.
    for (int play_it = 0; play_it < 2; play_it++) {
        const char *path = paths[play_it];
        if (!path || !path[0])
            continue;
        if (!app_race_install_replay(path, play_it, message, sizeof message)) {
            if (message[0])
                fprintf(stderr, "replay: %s\n", message);
            else
                fprintf(stderr, "replay: cannot read %s\n", path);
            // The first replay that fails ends the work, so after a failed import the other file
            // is not tried.
            return 0;
        }
    }
    return 1;
}
