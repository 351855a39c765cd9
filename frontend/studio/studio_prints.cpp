/*
 * studio_prints.cpp: the launcher prints. Next to six option rows the
 * studio shows the game's own option menu as it looks with two values of
 * the row. The pictures are taken by the program itself: a hidden child
 * run opens the option menu with a prepared settings file, waits, writes
 * a screenshot and exits. The thread "launcher prints" takes them one at
 * a time (the row the user looks at first), keeps the PNG files in
 * "launcher-prints" next to launcher.ini, and hands the cropped and
 * reduced pictures to the main thread, which makes the textures.
 */
#include "frontend/studio/studio_testing.h"

#include "frontend/options/options.h"
#include "game/game.h"
#include "platform/app/app.h"
#include "platform/host/host.h"

#include <SDL2/SDL.h>

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Makes, caches and serves the option pictures through a fixed array of slots, two for each table
// entry. prints_request, called with the current row, starts the worker thread on its first call
// and later turns finished pixels into textures. The worker picks a slot, reuses its PNG or runs a
// child for it, and stores the reduced pixels under the lock. A slot's state goes from 0 (not
// made) to 1 (pixels ready) to 2 (texture ready), or to -1 when it failed. prints_stop joins the
// worker and clears everything, after which a new request can start again.
enum {
    PRINTS_PATH_BYTES = 1024,
    PRINTS_RENDERER_BYTES = 16,
    PRINTS_COMMAND_CHARS = 4352,
    PRINTS_WAIT_STEP_MS = 200,
    PRINTS_CHILD_LIMIT_MS = 120000,
    PRINTS_KILL_WAIT_MS = 5000,
    PRINTS_REDUCED_WIDTH = 640,
    PRINTS_VERSION_CHARS = 15
};

static const char prints_project[] = "option";
static const char prints_screen[] = "OptionRoot";
// Cached files are found by label and image alone, so a change to an entry's settings, input or
// delay shows only once this text changes too. A new crop needs no change here, because it is
// applied at each load.
static const char prints_version[] = "1";

// Labels must equal the option rows' labels exactly. The last four numbers are the crop's left,
// top, right and bottom as fractions of the screenshot; the texts before them are the child's
// input, input interval and shot delay, where an empty input or interval leaves its argument out.
static const PrintEntry prints_table[PRINTS_ENTRIES] = {
    {"Aspect Ratio", {"4:3", "16:9"}, {0, 1}, {"graphics.aspect_ratio=0", "graphics.aspect_ratio=1"}, "", "", "1.5",
     {0, 0, 1, 1}},
    {"Controller Tiles",
     {"ORIGINAL", "BY PLAYER"},
     {0, 1},
     {"interface.controller_tiles=0", "interface.controller_tiles=1"},
     "down,down,down,down,down",
     "0.5",
     "1.5",
     {0, 0.4, 0.8, 1}},
    {"Desktop Input", {"OFF", "ON"}, {0, 1}, {"controls.desktop_menu=0", "controls.desktop_menu=1"}, "mouse:0.4:0.45",
     "", "2", {0.22, 0.27, 0.6, 0.62}},
    {"Hover Feedback",
     {"OFF", "ON"},
     {0, 1},
     {"interface.mouse_hover_feedback=0\ncontrols.desktop_menu=1",
      "interface.mouse_hover_feedback=1\ncontrols.desktop_menu=1"},
     "mouse:0.3:0.45",
     "",
     "2",
     {0.08, 0.3, 0.46, 0.65}},
    {"UI Filter", {"ORIGINAL", "SMOOTH"}, {2, 0}, {"graphics.ui_filter=2", "graphics.ui_filter=0"}, "", "", "1.5",
     {0.03, 0.2, 0.19, 0.37}},
    {"Text Clarity", {"0%", "100%"}, {0, 4}, {"graphics.text_sharpness=0", "graphics.text_sharpness=100"}, "", "",
     "1.5", {0.03, 0.2, 0.19, 0.37}},
};

/* The variables a child does not inherit (their text's start, any case). */
static const char *const prints_dropped[] = {"KIVO_WINDOW_HIDDEN=", "SDL_AUDIODRIVER=", "KIVO_OVERLAY=", "KIVOSTUDIO_"};

// The paths and the renderer are written before the thread starts and only read while it runs, so
// they need no lock. The slots are shared by both threads, and wanted and stop are atomic.
static struct {
    PrintSlot slots[PRINTS_SLOTS]; /* entry * 2 + image, under the lock */
    SDL_atomic_t wanted;           /* the entry the user looks at, -1 none */
    SDL_atomic_t stop;
    SDL_mutex *lock;
    SDL_Thread *thread;
    int32_t started;
    char program[PRINTS_PATH_BYTES];
    char disc[PRINTS_PATH_BYTES];
    char renderer[PRINTS_RENDERER_BYTES];
    char folder[PRINTS_PATH_BYTES];
} prints;

static char prints_test_program[PRINTS_PATH_BYTES];
// Zero selects the standard limit, see prints_limit_ms.
static uint32_t prints_test_limit_ms;

void studio_prints_set_program(const char *path)
{
    snprintf(prints_test_program, sizeof prints_test_program, "%s", path ? path : "");
}

void studio_prints_set_child_limit_ms(uint32_t milliseconds)
{
    prints_test_limit_ms = milliseconds;
}

const PrintEntry *prints_entry(int entry)
{
    return entry >= 0 && entry < PRINTS_ENTRIES ? &prints_table[entry] : nullptr;
}

// Rows are matched by label text, not by position, so reordering the options does no harm, but a
// renamed row gets no print until the table follows.
int prints_slot_for_row(int32_t row)
{
    if (row < 0 || row >= options_row_count())
        return -1;
    const OptionRow *option = options_row(row);
    if (!option || !option->label)
        return -1;
    for (int i = 0; i < PRINTS_ENTRIES; i++)
        if (strcmp(prints_table[i].label, option->label) == 0)
            return i;
    return -1;
}

// The pointer leads into the shared array and the lock is not held on return.
const PrintSlot *prints_slot(int entry, int image)
{
    if (entry < 0 || entry >= PRINTS_ENTRIES || image < 0 || image > 1)
        return nullptr;
    return &prints.slots[entry * 2 + image];
}

/* "<folder>/<label in lower case>-<image>.png"; 0 when it does not fit. */
static int prints_png_path(char *out, size_t size, int entry, int image)
{
    char label[64];
    size_t i = 0;
    // Only A to Z are lowered and spaces stay: "UI Filter", image 1, becomes "ui filter-1.png".
    for (const char *c = prints_table[entry].label; *c && i + 1 < sizeof label; c++)
        label[i++] = (*c >= 'A' && *c <= 'Z') ? (char)(*c - 'A' + 'a') : *c;
    label[i] = 0;
    int n = snprintf(out, size, "%s/%s-%d.png", prints.folder, label, image);
    return n > 0 && (size_t)n < size;
}

// A folder of that name does not count.
static int prints_file_exists(const char *path)
{
    HostDirInfo info;
    return plat_path_info(path, 1, &info) == 1 && info.kind == PLAT_ENTRY_FILE;
}

// Copies a block of zero-terminated strings, closed by one more zero, without the dropped
// variables and with the child's own added at the end. The caller frees the result; it is null
// when the overlay text does not fit or memory runs out.
char *studio_prints_environment(const char *parent, const char *no_mods)
{
    char overlay[PRINTS_PATH_BYTES + 16];
    int n = snprintf(overlay, sizeof overlay, "KIVO_OVERLAY=%s", no_mods ? no_mods : "");
    if (n < 0 || (size_t)n >= sizeof overlay)
        return nullptr;
    const char *added[] = {"KIVO_WINDOW_HIDDEN=1", "SDL_AUDIODRIVER=dummy", overlay};
    // The 1 is for the closing zero. Dropped strings are counted as well, so the block may be
    // larger than needed but never too small.
    size_t total = 1;
    for (const char *at = parent; at && *at; at += strlen(at) + 1)
        total += strlen(at) + 1;
    for (const char *a : added)
        total += strlen(a) + 1;
    char *block = (char *)malloc(total);
    if (!block)
        return nullptr;
    char *out = block;
    for (const char *at = parent; at && *at; at += strlen(at) + 1) {
        int dropped = 0;
        // Prefixes that end in = match one variable; the one without it drops every variable whose
        // name starts that way.
        for (const char *prefix : prints_dropped)
            dropped |= strncasecmp(at, prefix, strlen(prefix)) == 0;
        if (dropped)
            continue;
        size_t length = strlen(at) + 1;
        memcpy(out, at, length);
        out += length;
    }
    for (const char *a : added) {
        size_t length = strlen(a) + 1;
        memcpy(out, a, length);
        out += length;
    }
    *out = 0;
    return block;
}

// Cuts out the crop and shrinks it by a whole factor, averaging each square of source pixels. The
// caller frees the result; on failure it is null and both sizes stay 0.
uint8_t *studio_prints_reduce(const uint8_t *rgba, int width, int height, const double crop[4], int *out_width,
                              int *out_height)
{
    *out_width = *out_height = 0;
    if (!rgba || width < 1 || height < 1)
        return nullptr;
    int left = (int)(crop[0] * width), top = (int)(crop[1] * height);
    int crop_width = (int)((crop[2] - crop[0]) * width), crop_height = (int)((crop[3] - crop[1]) * height);
    if (left < 0 || top < 0 || left >= width || top >= height || crop_width < 1 || crop_height < 1)
        return nullptr;
    // Keeps a crop that reaches past the right or bottom edge inside the source, so the sums below
    // read no foreign memory.
    if (crop_width > width - left)
        crop_width = width - left;
    if (crop_height > height - top)
        crop_height = height - top;
    // Rounded up so the result is never wider than 640: 1920 gives 3 and a width of 640, 1000
    // gives 2 and 500.
    int factor = crop_width <= PRINTS_REDUCED_WIDTH ? 1 : (crop_width + PRINTS_REDUCED_WIDTH - 1) / PRINTS_REDUCED_WIDTH;
    // Rows and columns that do not fill a whole square are dropped: a width of 641 has factor 2
    // and gives 320.
    int w = crop_width / factor, h = crop_height / factor;
    if (w < 1 || h < 1)
        return nullptr;
    uint8_t *out = (uint8_t *)malloc((size_t)w * (size_t)h * 4);
    if (!out)
        return nullptr;
    uint32_t box = (uint32_t)factor * (uint32_t)factor;
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int sy = 0; sy < factor; sy++) {
                const uint8_t *row = rgba + 4 * ((size_t)(top + y * factor + sy) * (size_t)width +
                                                 (size_t)(left + x * factor));
                for (int sx = 0; sx < 4 * factor; sx += 4)
                    for (int c = 0; c < 4; c++)
                        sum[c] += row[sx + c];
            }
            uint8_t *p = out + 4 * ((size_t)y * (size_t)w + (size_t)x);
            for (int c = 0; c < 4; c++)
                p[c] = (uint8_t)(sum[c] / box);
        }
    *out_width = w;
    *out_height = h;
    return out;
}

uint8_t *studio_prints_load(const char *path, const double crop[4], int *out_width, int *out_height)
{
    *out_width = *out_height = 0;
    int width = 0, height = 0;
    uint8_t *rgba = plat_load_png(path, &width, &height);
    if (!rgba)
        return nullptr;
    uint8_t *reduced = studio_prints_reduce(rgba, width, height, crop, out_width, out_height);
    // The full picture is freed whether or not the reduction worked.
    free(rgba);
    return reduced;
}

static int prints_limit_ms(void)
{
    return prints_test_limit_ms ? (int)prints_test_limit_ms : PRINTS_CHILD_LIMIT_MS;
}

/* One child run for a slot: 1 when its PNG exists afterwards. */
static int prints_run_child(int entry, int image, const char *png)
{
    const PrintEntry *e = &prints_table[entry];
    char ini[PRINTS_PATH_BYTES + 16], no_mods[PRINTS_PATH_BYTES + 16], text[512];
    // Every child run writes the same settings file again, which works because the worker runs one
    // child at a time.
    snprintf(ini, sizeof ini, "%s/options.ini", prints.folder);
    snprintf(no_mods, sizeof no_mods, "%s/no-mods", prints.folder);
    int length = snprintf(text, sizeof text, "preset=Enhanced\ngraphics.renderer=%s\n%s\n",
                          prints.renderer[0] ? prints.renderer : "opengl", e->settings[image]);
    if (length < 0 || (size_t)length >= sizeof text || !plat_write_file(ini, text, (uint64_t)length))
        return 0;
    // With the old file gone, a PNG found after the run must come from this child; that check, not
    // the exit code, decides the result.
    plat_remove_file(png);

    /* the command line as Windows would be handed it is kept within bounds */
    int line = snprintf(nullptr, 0, "\"%s\" \"%s\" %s %s --config-file \"%s\" --shot \"%s\" --shot-delay %s",
                        prints.program, prints.disc, prints_project, prints_screen, ini, png, e->delay);
    if (e->input[0])
        line += (int)strlen(" --input ") + (int)strlen(e->input);
    if (e->interval[0])
        line += (int)strlen(" --input-interval ") + (int)strlen(e->interval);
    if (line < 0 || line >= PRINTS_COMMAND_CHARS)
        return 0;
    // Ten fixed arguments, up to four optional ones and the closing null make 15 of the 16 places.
    const char *argv[16] = {prints.program, prints.disc, prints_project, prints_screen, "--config-file", ini, "--shot",
                            png, "--shot-delay", e->delay};
    int argc = 10;
    if (e->input[0]) {
        argv[argc++] = "--input";
        argv[argc++] = e->input;
    }
    if (e->interval[0]) {
        argv[argc++] = "--input-interval";
        argv[argc++] = e->interval;
    }
    argv[argc] = nullptr;

    char *parent = plat_environment_block();
    char *environment = parent ? studio_prints_environment(parent, no_mods) : nullptr;
    free(parent);
    if (!environment)
        return 0;
    HostProcess *child = plat_process_start(argv, environment, PLAT_PROCESS_HIDDEN | PLAT_PROCESS_BELOW_NORMAL);
    free(environment);
    if (!child)
        return 0;
    uint64_t started = plat_now_ns();
    // Waiting in steps of 200 ms lets the loop notice a stop request or the time limit soon,
    // instead of blocking until the child ends.
    while (plat_process_wait(child, PRINTS_WAIT_STEP_MS, nullptr) == 0) {
        // The cast comes first because 120000 ms is 120000000000 ns, more than 32 bits hold.
        if (SDL_AtomicGet(&prints.stop) || plat_now_ns() - started > (uint64_t)prints_limit_ms() * 1000000u) {
            plat_process_kill(child);
            plat_process_wait(child, PRINTS_KILL_WAIT_MS, nullptr);
            break;
        }
    }
    plat_process_close(child);
    return prints_file_exists(png);
}

static void prints_set_state(int slot, int32_t state)
{
    SDL_LockMutex(prints.lock);
    prints.slots[slot].state = state;
    SDL_UnlockMutex(prints.lock);
}

/* The next slot to make: the wanted entry's two first, then every entry
 * in table order, image A before B; -1 when none is left. */
static int prints_next_slot(void)
{
    int wanted = SDL_AtomicGet(&prints.wanted);
    int order[2 + PRINTS_SLOTS], count = 0;
    if (wanted >= 0 && wanted < PRINTS_ENTRIES) {
        order[count++] = wanted * 2;
        order[count++] = wanted * 2 + 1;
    }
    // The wanted slots come up a second time here, which is harmless since the first open one is
    // chosen; hence the array's two extra places.
    for (int i = 0; i < PRINTS_SLOTS; i++)
        order[count++] = i;
    int chosen = -1;
    SDL_LockMutex(prints.lock);
    for (int i = 0; i < count && chosen < 0; i++)
        if (prints.slots[order[i]].state == 0 && !prints.slots[order[i]].pixels)
            chosen = order[i];
    SDL_UnlockMutex(prints.lock);
    return chosen;
}

/* A cache of another version is taken again. */
static void prints_check_version(void)
{
    char path[PRINTS_PATH_BYTES + 16], version[PRINTS_VERSION_CHARS + 1] = "";
    snprintf(path, sizeof path, "%s/version", prints.folder);
    FILE *f = plat_fopen(path, "rb");
    if (f) {
        if (fgets(version, sizeof version, f))
            version[strcspn(version, "\r\n")] = 0;
        fclose(f);
    }
    // A missing version file leaves the text empty, which also counts as another version.
    if (strcmp(version, prints_version) == 0)
        return;
    for (int slot = 0; slot < PRINTS_SLOTS; slot++) {
        char png[PRINTS_PATH_BYTES + 80];
        if (prints_png_path(png, sizeof png, slot / 2, slot % 2))
            plat_remove_file(png);
    }
    // Written after the old pictures are removed, so a run that breaks off in between finds the
    // mismatch again next time.
    if (!plat_write_file(path, prints_version, strlen(prints_version)))
        fprintf(stderr, "studio: the prints' cache version could not be written\n");
}

static int prints_thread(void *)
{
    save_make_folders(prints.folder);
    prints_check_version();
    for (;;) {
        if (SDL_AtomicGet(&prints.stop))
            break;
        // Asked anew for every slot, so a change of row takes effect after the current picture.
        // With no slot left the thread ends, and later requests only make textures.
        int slot = prints_next_slot();
        if (slot < 0)
            break;
        int entry = slot / 2, image = slot % 2;
        const PrintEntry *e = &prints_table[entry];
        char png[PRINTS_PATH_BYTES + 80];
        int cached = prints_png_path(png, sizeof png, entry, image) && prints_file_exists(png);
        if (!cached && !(png[0] && prints_run_child(entry, image, png))) {
            /* a child ended by the studio's close leaves its slot unmade */
            if (SDL_AtomicGet(&prints.stop))
                break;
            printf("studio: no print for %s (%s)\n", e->label, e->caption[image]);
            fflush(stdout);
            prints_set_state(slot, -1);
            continue;
        }
        printf("studio: print %s (%s) %s\n", e->label, e->caption[image], cached ? "from the cache" : "taken");
        fflush(stdout);
        int width = 0, height = 0;
        // Loading and reducing happen outside the lock, so the main thread waits only for the few
        // writes below.
        uint8_t *pixels = studio_prints_load(png, e->crop, &width, &height);
        SDL_LockMutex(prints.lock);
        PrintSlot *s = &prints.slots[slot];
        if (pixels) {
            s->pixels = pixels;
            s->width = width;
            s->height = height;
            s->state = 1;
        } else {
            s->state = -1;
        }
        SDL_UnlockMutex(prints.lock);
    }
    return 0;
}

// Takes no lock, as it is called only while no worker exists.
static void prints_fail_all(void)
{
    for (int i = 0; i < PRINTS_SLOTS; i++)
        prints.slots[i].state = -1;
}

/* The job's settings, taken once; every slot fails when one is missing. */
static void prints_start(void)
{
    LauncherConfig *config = studio_launcher_config();
    const char *disc = app_image_path();
    if (!disc[0] && config)
        disc = config->disc;
    const char *ini = config ? config->path : "";
    // An empty ini path also covers a missing config, so config can be used below. A disc path
    // that is too long fails here rather than being cut.
    if (!disc[0] || !ini[0] || strlen(disc) >= sizeof prints.disc) {
        prints_fail_all();
        return;
    }
    snprintf(prints.disc, sizeof prints.disc, "%s", disc);
    snprintf(prints.renderer, sizeof prints.renderer, "%s", config->api);
    const char *cut = nullptr;
    for (const char *c = ini; *c; c++)
        if (*c == '/' || *c == '\\')
            cut = c;
    // The folder replaces the file name: "data/launcher.ini" gives "data/launcher-prints". A path
    // without a separator uses the current folder.
    int n = cut ? snprintf(prints.folder, sizeof prints.folder, "%.*s/launcher-prints", (int)(cut - ini), ini)
                : snprintf(prints.folder, sizeof prints.folder, "./launcher-prints");
    int program = prints_test_program[0]
                      ? snprintf(prints.program, sizeof prints.program, "%s", prints_test_program) > 0
                      : plat_program_path(prints.program, sizeof prints.program);
    if (n <= 0 || (size_t)n >= sizeof prints.folder || !program || !prints.program[0]) {
        prints_fail_all();
        return;
    }
    prints.lock = SDL_CreateMutex();
    if (prints.lock)
        prints.thread = SDL_CreateThread(prints_thread, "launcher prints", nullptr);
    // No mutex or no thread ends the same way: the lock is null again, which prints_request takes
    // as nothing to do.
    if (!prints.thread) {
        if (prints.lock)
            SDL_DestroyMutex(prints.lock);
        prints.lock = nullptr;
        prints_fail_all();
    }
}

void prints_request(int32_t row)
{
    // Set before the start, so the worker's first pick is already the current row. A row without
    // prints gives -1, and the table order applies.
    SDL_AtomicSet(&prints.wanted, prints_slot_for_row(row));
    if (!prints.started) {
        // Set even if the start fails, so a failed start is not tried again until prints_stop.
        prints.started = 1;
        SDL_AtomicSet(&prints.stop, 0);
        prints_start();
    }
    if (!prints.lock)
        return;
    SDL_LockMutex(prints.lock);
    for (PrintSlot &s : prints.slots) {
        if (s.state != 1)
            continue;
        // Textures are made here on the caller's thread, not by the worker. The pixels are freed
        // either way, and a failed texture marks the slot -1.
        s.texture = video_create_texture(s.width, s.height, s.pixels);
        free(s.pixels);
        s.pixels = nullptr;
        s.state = s.texture ? 2 : -1;
    }
    SDL_UnlockMutex(prints.lock);
}

void prints_stop(void)
{
    SDL_AtomicSet(&prints.stop, 1);
    // The join must come first: the worker still uses the lock and the slots until it returns. A
    // running child is ended by the stop flag.
    if (prints.thread)
        SDL_WaitThread(prints.thread, nullptr);
    for (PrintSlot &s : prints.slots) {
        free(s.pixels);
        if (s.texture)
            video_free_texture(s.texture);
    }
    if (prints.lock)
        SDL_DestroyMutex(prints.lock);
    memset(&prints, 0, sizeof prints);
    // After the memset wanted is 0, which would name the first entry, so it is set to none.
    SDL_AtomicSet(&prints.wanted, -1);
}
