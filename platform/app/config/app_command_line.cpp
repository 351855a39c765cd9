/*
 * app_command_line.cpp: the option tables of the command line, the early
 * passes that look for a few options before the settings are loaded, and
 * the option loop that reads them all and leaves the positional arguments
 * at the front of argv.
 */
#include "platform/app/config/app_config.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* ------------------------------------------------------------------ */
/* Values                                                               */

int app_parse_uint(const char *text, uint32_t min, uint32_t max, uint32_t *out)
{
    // Empty text would pass the digit loop untouched and come out as 0, so it is refused along
    // with null.
    if (!text || !*text)
        return 0;
    uint64_t value = 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        value = value * 10 + (uint64_t)(*p - '0');
        // Checking after each digit keeps the 64-bit value from wrapping however long the text is:
        // it is at most 4294967295 before a step and 42949672959 after it.
        if (value > UINT32_MAX)
            return 0;
    }
    // `*out` is written only after this test, so a refused text leaves the caller's value alone.
    if (value < min || value > max)
        return 0;
    *out = (uint32_t)value;
    return 1;
}

int app_parse_decimal(const char *text, double min, double max, int above, double *out)
{
    if (!text || !*text)
        return 0;
    /* digits, at most one point, at least one digit: the forms strtod
     * would also take in other ways (blanks, signs, exponents, "inf",
     * "nan", hexadecimal) are refused before it sees the text */
    int digits = 0, points = 0;
    for (const char *p = text; *p; p++) {
        if (*p >= '0' && *p <= '9')
            digits++;
        else if (*p == '.' && points == 0)
            points++;
        else
            return 0;
    }
    // Only the text "." gets this far without a digit; ".5" and "5." are both accepted.
    if (digits == 0)
        return 0;
    double value = strtod(text, nullptr);
    // With min 0 and `above` set, as for "--bench-throughput", "0" is refused and "0.01" passes.
    if (above ? !(value > min) : !(value >= min))
        return 0;
    // A digit string too long for a double becomes infinity in strtod and is refused here.
    if (!(value <= max))
        return 0;
    *out = value;
    return 1;
}

/* One whole number of a size, ending at `stop` (0: the end of the text). */
static const char *app_scan_size_part(const char *text, char stop, uint32_t *out)
{
    uint64_t value = 0;
    const char *p = text;
    for (; *p && *p != stop; p++) {
        if (*p < '0' || *p > '9')
            return nullptr;
        value = value * 10 + (uint64_t)(*p - '0');
        if (value > UINT32_MAX)
            return nullptr;
    }
    // Refuses an empty number, as in "x480", and a text that ends before `stop`, as in "640". With
    // `stop` 0 the end of the text is the stop itself.
    if (p == text || *p != stop)
        return nullptr;
    *out = (uint32_t)value;
    return p;
}

int app_parse_window_size(const char *text, int32_t *width, int32_t *height)
{
    if (!text)
        return 0;
    uint32_t w = 0, h = 0;
    // The returned pointer stands on the 'x', so the height starts one past it. A second 'x', as
    // in "640x480x2", fails there as a character that is no digit.
    const char *x = app_scan_size_part(text, 'x', &w);
    if (!x || !app_scan_size_part(x + 1, 0, &h))
        return 0;
    // Both sides are checked before either output is written, so the caller gets a whole size or
    // none.
    if (w < 320 || w > 7680 || h < 240 || h > 4320)
        return 0;
    *width = (int32_t)w;
    *height = (int32_t)h;
    return 1;
}

void app_join_arguments(int argc, char **argv, char *out, size_t size)
{
    if (!out || size == 0)
        return;
    size_t used = 0;
    out[0] = 0;
    for (int i = 1; i < argc; i++) {
        // A null entry counts as an empty argument and still gets its separating blank.
        const char *arg = argv[i] ? argv[i] : "";
        // `used` never grows past size - 1, so this unsigned subtraction cannot wrap and one byte
        // stays for the terminator. With size 8, "ab" and "cdefgh" become "ab cdef".
        size_t room = size - 1 - used;
        size_t need = (i > 1 ? 1 : 0) + strlen(arg);
        size_t take = need < room ? need : room;
        // The blank is part of `need` and `take`, so it is written only when there is room for it.
        if (i > 1 && take > 0) {
            out[used++] = ' ';
            take--;
        }
        memcpy(out + used, arg, take);
        used += take;
        out[used] = 0;
        // After a cut the buffer is full and no later argument could add a character.
        if (need > room)
            break;
    }
}

/* ------------------------------------------------------------------ */
/* Option tables                                                        */

void app_command_line_init(CommandLineOptions *options)
{
    // Zero serves as "not given" for the texts, counts of seconds and plain switches. Where 0 is
    // itself a choice, such as "opengl" or vsync "off", the field gets -1 below.
    memset(options, 0, sizeof *options);
    options->use_files = 1;
    options->renderer = -1;
    options->fullscreen = -1;
    options->vsync = -1;
    options->upscaling = -1;
    options->ui_filter = -1;
    options->text_sharpness = -1;
    options->intro = -1;
    options->music_tempo = 1.0;
    options->loading_logo = -1;
    options->color = -1;
    options->select = -1;
    options->dialog_answer = -1;
    options->bench_frames = -1;
}

// The kind decides how app_apply_value checks the text and which member pointer of the row it
// writes through. OPT_CONFIG and OPT_SIZE write fixed fields instead, so their rows carry no
// pointer.
enum AppOptionKind {
    OPT_FLAG,    /* no value: the int field becomes `set` */
    OPT_TEXT,    /* any text */
    OPT_LABEL,   /* 1..80 bytes */
    OPT_CONFIG,  /* a path shorter than 1,024 bytes */
    OPT_UINT,    /* whole number in min..max */
    OPT_DECIMAL, /* decimal in min..max (above min with `above`) */
    OPT_CHOICE,  /* one of the option's words */
    OPT_SIZE     /* "<w>x<h>" within the window limits */
};

// A list of these ends with a null `word`, which is what stops the search in app_apply_value.
typedef struct AppChoice {
    const char *word;
    int32_t value;
} AppChoice;

static const AppChoice app_on_off[] = {{"on", 1}, {"off", 0}, {nullptr, 0}};
// "fsr" and "quality" are two words for the same value.
static const AppChoice app_upscale[] = {{"off", 0},      {"ultra-quality", 1}, {"fsr", 2},          {"quality", 2},
                                        {"balanced", 3}, {"performance", 4},   {nullptr, 0}};
static const AppChoice app_ui_filter[] = {{"smooth", 0}, {"sharp", 1}, {"nearest", 2}, {nullptr, 0}};
static const AppChoice app_yes_no[] = {{"yes", 1}, {"no", 0}, {nullptr, 0}};
static const AppChoice app_renderer[] = {{"opengl", 0}, {"vulkan", 1}, {nullptr, 0}};

typedef CommandLineOptions O;

/* One option; rows are written with designated fields, the rest keep
 * their defaults. */
typedef struct AppOptionRow {
    const char *name;
    AppOptionKind kind;
    int32_t needs_value = 0; /* standing last it prints "<option> needs a value" instead of turning positional */
    // Set on a row, it makes the mere presence of the option ask for a direct race, whatever its
    // value.
    int32_t direct = 0;      /* sets the direct-race flag */
    // The pointer that fits the kind must be set: app_apply_value follows it without a check. Only
    // a flag may leave it null.
    int32_t O::*number = nullptr; /* flags, whole numbers, choices */
    double O::*decimal = nullptr;
    const char *O::*text = nullptr;
    int32_t set = 1;         /* the value a flag sets */
    uint32_t min = 0, max = 0;   /* whole numbers */
    double dmin = 0, dmax = 0;   /* decimals */
    int32_t above = 0;
    const AppChoice *choices = nullptr;
    // Goes to snprintf as the format, with the option name as its argument, so a literal percent
    // sign would have to be doubled.
    const char *bad = nullptr;   /* printed for a bad value, null: silent */
    int32_t code = APP_EXIT_USAGE; /* exit code of a bad value */
} AppOptionRow;

static const char app_label_message[] = "race option needs a label (up to 80 characters)";

// Names must be unique, since the search stops at the first match, and designated fields must keep
// the order of the struct. "--no-config" has no field to set: its row keeps it from being taken as
// positional, while its effect comes from app_scan_settings_options.
static const AppOptionRow app_rows[] = {
    /* files and settings */
    {.name = "--config-file", .kind = OPT_CONFIG},
    {.name = "--no-config", .kind = OPT_FLAG},
    {.name = "--save-dir", .kind = OPT_TEXT, .text = &O::save_dir},
    {.name = "--player-name", .kind = OPT_TEXT, .text = &O::player_name},
    {.name = "--renderer", .kind = OPT_CHOICE, .needs_value = 1, .number = &O::renderer, .choices = app_renderer,
     .bad = APP_RENDERER_MESSAGE, .code = APP_EXIT_FAILURE},
    /* video */
    {.name = "--window", .kind = OPT_SIZE},
    {.name = "--fullscreen", .kind = OPT_FLAG, .number = &O::fullscreen},
    {.name = "--vsync", .kind = OPT_CHOICE, .number = &O::vsync, .choices = app_on_off},
    {.name = "--upscale", .kind = OPT_CHOICE, .number = &O::upscaling, .choices = app_upscale},
    {.name = "--ui-filter", .kind = OPT_CHOICE, .number = &O::ui_filter, .choices = app_ui_filter},
    {.name = "--text-sharpness", .kind = OPT_UINT, .number = &O::text_sharpness, .max = 100},
    /* start of the menus */
    {.name = "--intro", .kind = OPT_FLAG, .number = &O::intro},
    {.name = "--skip-intro", .kind = OPT_FLAG, .number = &O::intro, .set = 0},
    {.name = "--first-run", .kind = OPT_FLAG, .number = &O::first_run},
    {.name = "--video-settings", .kind = OPT_FLAG, .number = &O::video_settings},
    {.name = "--preview-courses", .kind = OPT_FLAG, .number = &O::preview_courses},
    {.name = "--music-tempo", .kind = OPT_DECIMAL, .needs_value = 1, .decimal = &O::music_tempo, .dmin = 0.5,
     .dmax = 1.5, .bad = "--music-tempo expects 0.5..1.5"},
    {.name = "--loading-logo", .kind = OPT_UINT, .number = &O::loading_logo, .max = 1},
    /* direct races */
    {.name = "--race-preview", .kind = OPT_FLAG, .direct = 1, .number = &O::race_preview},
    {.name = "--drive", .kind = OPT_FLAG, .direct = 1, .number = &O::drive},
    {.name = "--split-screen", .kind = OPT_FLAG, .direct = 1, .number = &O::split_screen},
    {.name = "--time-trial", .kind = OPT_FLAG, .direct = 1, .number = &O::time_trial},
    {.name = "--pre-race", .kind = OPT_FLAG, .direct = 1, .number = &O::pre_race},
    {.name = "--race-course", .kind = OPT_LABEL, .direct = 1, .text = &O::race_course, .bad = app_label_message},
    {.name = "--race-car", .kind = OPT_LABEL, .direct = 1, .text = &O::race_car, .bad = app_label_message},
    {.name = "--race-car-2p", .kind = OPT_LABEL, .direct = 1, .text = &O::race_car_2p},
    {.name = "--color", .kind = OPT_UINT, .needs_value = 1, .direct = 1, .number = &O::color, .max = 127},
    /* studio */
    {.name = "--studio", .kind = OPT_TEXT, .text = &O::studio_car},
    {.name = "--preview", .kind = OPT_TEXT, .text = &O::preview_car},
    {.name = "--preview-size", .kind = OPT_SIZE},
    /* automation and screenshots */
    {.name = "--shot", .kind = OPT_TEXT, .needs_value = 1, .text = &O::shot},
    {.name = "--shot-delay", .kind = OPT_DECIMAL, .needs_value = 1, .decimal = &O::shot_delay, .dmax = 300},
    {.name = "--with-music", .kind = OPT_FLAG, .number = &O::with_music},
    {.name = "--loading-shot", .kind = OPT_TEXT, .text = &O::loading_shot},
    {.name = "--loading-preview", .kind = OPT_FLAG, .number = &O::loading_preview},
    {.name = "--dialog-shot", .kind = OPT_TEXT, .text = &O::dialog_shot},
    {.name = "--dialog-shot-scripted", .kind = OPT_TEXT, .text = &O::dialog_shot},
    {.name = "--input", .kind = OPT_TEXT, .needs_value = 1, .text = &O::input},
    {.name = "--input-interval", .kind = OPT_DECIMAL, .needs_value = 1, .decimal = &O::input_interval, .dmax = 2},
    {.name = "--select", .kind = OPT_UINT, .needs_value = 1, .number = &O::select, .max = 1000,
     .bad = "--select expects 0..1000 preview steps"},
    {.name = "--quick-input", .kind = OPT_TEXT, .needs_value = 1, .text = &O::quick_input},
    {.name = "--dialog-answer", .kind = OPT_CHOICE, .needs_value = 1, .number = &O::dialog_answer,
     .choices = app_yes_no, .bad = "--dialog-answer needs yes or no"},
    /* measurement */
    {.name = "--bench-frames", .kind = OPT_UINT, .number = &O::bench_frames, .max = 100000},
    {.name = "--bench-throughput", .kind = OPT_DECIMAL, .decimal = &O::bench_throughput, .dmax = 600, .above = 1},
};

// The whole argument has to match, so "--vsync=on" is no option and ends up among the positional
// arguments.
static const AppOptionRow *app_find_option(const char *arg)
{
    for (const AppOptionRow &row : app_rows)
        if (strcmp(row.name, arg) == 0)
            return &row;
    return nullptr;
}

/* Applies a value-taking row; 1 when the value is good. */
static int app_apply_value(const AppOptionRow *row, const char *value, CommandLineOptions *o)
{
    switch (row->kind) {
    case OPT_TEXT:
        o->*row->text = value;
        return 1;
    case OPT_LABEL: {
        size_t n = strlen(value);
        // Counts bytes, not characters: 80 bytes pass and 81 fail, so a label in a multibyte
        // encoding holds fewer characters.
        if (n < 1 || n > APP_LABEL_MAX)
            return 0;
        o->*row->text = value;
        return 1;
    }
    case OPT_CONFIG:
        // The same limit as in app_scan_settings_options, so a path that pass ignored as too long
        // is refused here.
        if (strlen(value) >= APP_CONFIG_PATH_MAX)
            return 0;
        o->config_file = value;
        return 1;
    case OPT_UINT: {
        uint32_t v;
        if (!app_parse_uint(value, row->min, row->max, &v))
            return 0;
        // The largest `max` in the table is 100000, so the cast to a signed field loses nothing.
        o->*row->number = (int32_t)v;
        return 1;
    }
    case OPT_DECIMAL: {
        double v;
        if (!app_parse_decimal(value, row->dmin, row->dmax, row->above, &v))
            return 0;
        o->*row->decimal = v;
        return 1;
    }
    case OPT_CHOICE:
        // Words are compared exactly, case included; an unlisted word falls out of the loop and is
        // refused.
        for (const AppChoice *c = row->choices; c->word; c++)
            if (strcmp(c->word, value) == 0) {
                o->*row->number = c->value;
                return 1;
            }
        return 0;
    case OPT_SIZE:
        // "--window" and "--preview-size" fill the same two fields, so the later one on the line
        // wins.
        return app_parse_window_size(value, &o->width, &o->height);
    // Flags are handled by the option loop and do not come here.
    case OPT_FLAG:
        break;
    }
    return 0;
}

// Hands `code` back so that a caller can fill the message and leave in one statement. A null
// `text` gives an empty message, the silent refusal.
static int app_refuse(char *message, size_t size, const char *text, const char *name, int code)
{
    if (message && size)
        snprintf(message, size, text ? text : "", name);
    return code;
}

int app_parse_command_line(int argc, char **argv, CommandLineOptions *o, char *message, size_t size)
{
    if (message && size)
        message[0] = 0;
    int positional = argc > 0 ? 1 : 0;
    for (int i = 1; i < argc; i++) {
        const char *arg = argv[i];
        const AppOptionRow *row = arg ? app_find_option(arg) : nullptr;
        if (row && row->kind != OPT_FLAG && i + 1 >= argc) {
            // Three outcomes for an option standing last: "--color" is refused with "--color needs
            // a value" and code 2, "--renderer" with its own message and code 1, and "--vsync"
            // passes as positional.
            if (row->needs_value)
                return app_refuse(message, size, row->code == APP_EXIT_FAILURE ? row->bad : "%s needs a value",
                                  row->name, row->code);
            row = nullptr; /* a value-taking option standing last is positional */
        }
        if (!row) {
            // `positional` never runs ahead of `i`, so the write can only land on an entry already
            // read.
            argv[positional++] = argv[i];
            continue;
        }
        if (row->direct)
            o->direct = 1;
        if (row->kind == OPT_FLAG) {
            if (row->number)
                o->*row->number = row->set;
            continue;
        }
        // The next argument is taken as the value even when it looks like an option: "--shot
        // --vsync" stores "--vsync" as the text.
        const char *value = argv[++i];
        if (!app_apply_value(row, value, o))
            return app_refuse(message, size, row->bad, row->name, row->code);
        // Both options store their text in `dialog_shot`; the name alone tells them apart. Setting
        // the field both ways lets the last one given decide.
        if (strcmp(row->name, "--dialog-shot-scripted") == 0)
            o->dialog_shot_scripted = 1;
        else if (strcmp(row->name, "--dialog-shot") == 0)
            o->dialog_shot_scripted = 0;
    }
    o->positional = positional;
    // Ends the shortened vector with null, as argv normally ends. When nothing was removed there
    // is no entry to overwrite.
    if (positional < argc)
        argv[positional] = nullptr;
    // The count includes the program name, so below 2 means that no disc image was given.
    if (positional < 2)
        return app_refuse(message, size, "usage: %s <disc.iso|VX8.VOL> [project] [screen]",
                          argc > 0 && argv[0] ? argv[0] : "kivo", APP_EXIT_USAGE);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Early passes                                                         */

int app_is_vulkan_check(int argc, char **argv)
{
    return argc == 2 && argv[1] && strcmp(argv[1], "--vulkan-check") == 0;
}

// argv[1] is not tested here, as the image path may be any text.
int app_is_launcher_gallery(int argc, char **argv)
{
    return argc == 4 && argv[2] && strcmp(argv[2], "--launcher-gallery") == 0;
}

void app_scan_settings_options(int argc, char **argv, CommandLineOptions *o)
{
    const char *config = nullptr;
    int off = 0;
    for (int i = 1; i < argc; i++) {
        if (!argv[i])
            continue;
        if (strcmp(argv[i], "--shot") == 0 || strcmp(argv[i], "--no-config") == 0)
            off = 1;
        else if (strcmp(argv[i], "--config-file") == 0 && i + 1 < argc && argv[i + 1] &&
                 strlen(argv[i + 1]) < APP_CONFIG_PATH_MAX)
            config = argv[i + 1];
    }
    o->config_file = config;
    // A named file wins over "--shot" and "--no-config" in either order, because the two findings
    // are combined only after the whole line was read.
    o->use_files = config || !off;
}

int app_scan_renderer(int argc, char **argv, CommandLineOptions *o)
{
    for (int i = 1; i < argc; i++) {
        if (!argv[i] || strcmp(argv[i], "--renderer") != 0)
            continue;
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        int backend = video_backend_from_name(value);
        // Stops at the first bad value, even if a good "--renderer" follows it.
        if (backend < 0)
            return 0;
        o->renderer = backend;
        // Steps over the value so it is not read as an option. The loop goes on, so the last of
        // several good values stays.
        i++;
    }
    return 1;
}

void app_scan_save_options(int argc, char **argv, CommandLineOptions *o)
{
    // Stopping one short of the end guarantees a following entry for `++i`. An option standing
    // last is left to the option loop, which treats it as positional.
    for (int i = 1; i + 1 < argc; i++) {
        if (!argv[i])
            continue;
        // The value is skipped once taken, as the option loop does: in "--save-dir --player-name"
        // the second word is the directory, not an option.
        if (strcmp(argv[i], "--save-dir") == 0)
            o->save_dir = argv[++i];
        else if (strcmp(argv[i], "--player-name") == 0)
            o->player_name = argv[++i];
    }
}
