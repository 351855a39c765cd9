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
    if (!text || !*text)
        return 0;
    uint64_t value = 0;
    for (const char *p = text; *p; p++) {
        if (*p < '0' || *p > '9')
            return 0;
        value = value * 10 + (uint64_t)(*p - '0');
        if (value > UINT32_MAX)
            return 0;
    }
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
    if (digits == 0)
        return 0;
    double value = strtod(text, nullptr);
    if (above ? !(value > min) : !(value >= min))
        return 0;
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
    const char *x = app_scan_size_part(text, 'x', &w);
    if (!x || !app_scan_size_part(x + 1, 0, &h))
        return 0;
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
        const char *arg = argv[i] ? argv[i] : "";
        size_t room = size - 1 - used;
        size_t need = (i > 1 ? 1 : 0) + strlen(arg);
        size_t take = need < room ? need : room;
        if (i > 1 && take > 0) {
            out[used++] = ' ';
            take--;
        }
        memcpy(out + used, arg, take);
        used += take;
        out[used] = 0;
        if (need > room)
            break;
    }
}

/* ------------------------------------------------------------------ */
/* Option tables                                                        */

void app_command_line_init(CommandLineOptions *options)
{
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

typedef struct AppChoice {
    const char *word;
    int32_t value;
} AppChoice;

static const AppChoice app_on_off[] = {{"on", 1}, {"off", 0}, {nullptr, 0}};
static const AppChoice app_upscale[] = {{"off", 0},      {"ultra-quality", 1}, {"fsr", 2},          {"quality", 2},
                                        {"balanced", 3}, {"performance", 4},   {nullptr, 0}};
static const AppChoice app_ui_filter[] = {{"smooth", 0}, {"sharp", 1}, {"nearest", 2}, {nullptr, 0}};
static const AppChoice app_yes_no[] = {{"yes", 1}, {"no", 0}, {nullptr, 0}};
static const AppChoice app_renderer[] = {{"opengl", 0}, {"vulkan", 1}, {nullptr, 0}};

typedef struct AppOptionRow {
    const char *name;
    AppOptionKind kind;
    int32_t needs_value; /* standing last it prints "<option> needs a value" instead of turning positional */
    int32_t direct;      /* sets the direct-race flag */
    int32_t CommandLineOptions::*number; /* flags, whole numbers, choices */
    double CommandLineOptions::*decimal;
    const char *CommandLineOptions::*text;
    int32_t set;         /* the value a flag sets */
    uint32_t min, max;   /* whole numbers */
    double dmin, dmax;   /* decimals */
    int32_t above;
    const AppChoice *choices;
    const char *bad;     /* printed for a bad value, null: silent */
    int32_t code;        /* exit code of a bad value */
} AppOptionRow;

typedef CommandLineOptions O;

static AppOptionRow app_flag(const char *name, int32_t O::*field, int32_t set = 1, int direct = 0)
{
    AppOptionRow r = {};
    r.name = name;
    r.kind = OPT_FLAG;
    r.number = field;
    r.set = set;
    r.direct = direct;
    r.code = APP_EXIT_USAGE;
    return r;
}

static AppOptionRow app_text(const char *name, AppOptionKind kind, const char *O::*field, int needs_value = 0,
                             const char *bad = nullptr, int direct = 0)
{
    AppOptionRow r = {};
    r.name = name;
    r.kind = kind;
    r.text = field;
    r.needs_value = needs_value;
    r.bad = bad;
    r.direct = direct;
    r.code = APP_EXIT_USAGE;
    return r;
}

static AppOptionRow app_uint(const char *name, int32_t O::*field, uint32_t min, uint32_t max, int needs_value = 0,
                             const char *bad = nullptr, int direct = 0)
{
    AppOptionRow r = {};
    r.name = name;
    r.kind = OPT_UINT;
    r.number = field;
    r.min = min;
    r.max = max;
    r.needs_value = needs_value;
    r.bad = bad;
    r.direct = direct;
    r.code = APP_EXIT_USAGE;
    return r;
}

static AppOptionRow app_decimal(const char *name, double O::*field, double min, double max, int above,
                                int needs_value = 0, const char *bad = nullptr)
{
    AppOptionRow r = {};
    r.name = name;
    r.kind = OPT_DECIMAL;
    r.decimal = field;
    r.dmin = min;
    r.dmax = max;
    r.above = above;
    r.needs_value = needs_value;
    r.bad = bad;
    r.code = APP_EXIT_USAGE;
    return r;
}

static AppOptionRow app_choice(const char *name, int32_t O::*field, const AppChoice *choices, int needs_value = 0,
                               const char *bad = nullptr, int32_t code = APP_EXIT_USAGE)
{
    AppOptionRow r = {};
    r.name = name;
    r.kind = OPT_CHOICE;
    r.number = field;
    r.choices = choices;
    r.needs_value = needs_value;
    r.bad = bad;
    r.code = code;
    return r;
}

static AppOptionRow app_size(const char *name)
{
    AppOptionRow r = {};
    r.name = name;
    r.kind = OPT_SIZE;
    r.code = APP_EXIT_USAGE;
    return r;
}

static const char app_label_message[] = "race option needs a label (up to 80 characters)";

static const AppOptionRow *app_option_rows(size_t *count)
{
    static const AppOptionRow rows[] = {
        /* files and settings */
        app_text("--config-file", OPT_CONFIG, &O::config_file),
        app_flag("--no-config", nullptr),
        app_text("--save-dir", OPT_TEXT, &O::save_dir),
        app_text("--player-name", OPT_TEXT, &O::player_name),
        app_choice("--renderer", &O::renderer, app_renderer, 1, APP_RENDERER_MESSAGE, APP_EXIT_FAILURE),
        /* video */
        app_size("--window"),
        app_flag("--fullscreen", &O::fullscreen),
        app_choice("--vsync", &O::vsync, app_on_off),
        app_choice("--upscale", &O::upscaling, app_upscale),
        app_choice("--ui-filter", &O::ui_filter, app_ui_filter),
        app_uint("--text-sharpness", &O::text_sharpness, 0, 100),
        /* start of the menus */
        app_flag("--intro", &O::intro, 1),
        app_flag("--skip-intro", &O::intro, 0),
        app_flag("--first-run", &O::first_run),
        app_flag("--video-settings", &O::video_settings),
        app_flag("--preview-courses", &O::preview_courses),
        app_decimal("--music-tempo", &O::music_tempo, 0.5, 1.5, 0, 1, "--music-tempo expects 0.5..1.5"),
        app_uint("--loading-logo", &O::loading_logo, 0, 1),
        /* direct races */
        app_flag("--race-preview", &O::race_preview, 1, 1),
        app_flag("--drive", &O::drive, 1, 1),
        app_flag("--split-screen", &O::split_screen, 1, 1),
        app_flag("--time-trial", &O::time_trial, 1, 1),
        app_flag("--pre-race", &O::pre_race, 1, 1),
        app_text("--race-course", OPT_LABEL, &O::race_course, 0, app_label_message, 1),
        app_text("--race-car", OPT_LABEL, &O::race_car, 0, app_label_message, 1),
        app_text("--race-car-2p", OPT_LABEL, &O::race_car_2p, 0, nullptr, 1),
        app_uint("--color", &O::color, 0, 127, 1, nullptr, 1),
        /* studio */
        app_text("--studio", OPT_TEXT, &O::studio_car),
        app_text("--preview", OPT_TEXT, &O::preview_car),
        app_size("--preview-size"),
        /* automation and screenshots */
        app_text("--shot", OPT_TEXT, &O::shot, 1),
        app_decimal("--shot-delay", &O::shot_delay, 0, 300, 0, 1),
        app_flag("--with-music", &O::with_music),
        app_text("--loading-shot", OPT_TEXT, &O::loading_shot),
        app_flag("--loading-preview", &O::loading_preview),
        app_text("--dialog-shot", OPT_TEXT, &O::dialog_shot),
        app_text("--dialog-shot-scripted", OPT_TEXT, &O::dialog_shot),
        app_text("--input", OPT_TEXT, &O::input, 1),
        app_decimal("--input-interval", &O::input_interval, 0, 2, 0, 1),
        app_uint("--select", &O::select, 0, 1000, 1, "--select expects 0..1000 preview steps"),
        app_text("--quick-input", OPT_TEXT, &O::quick_input, 1),
        app_choice("--dialog-answer", &O::dialog_answer, app_yes_no, 1, "--dialog-answer needs yes or no"),
        /* measurement */
        app_uint("--bench-frames", &O::bench_frames, 0, 100000),
        app_decimal("--bench-throughput", &O::bench_throughput, 0, 600, 1),
    };
    *count = sizeof rows / sizeof rows[0];
    return rows;
}

static const AppOptionRow *app_find_option(const char *arg)
{
    size_t count;
    const AppOptionRow *rows = app_option_rows(&count);
    for (size_t i = 0; i < count; i++)
        if (strcmp(rows[i].name, arg) == 0)
            return &rows[i];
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
        if (n < 1 || n > APP_LABEL_MAX)
            return 0;
        o->*row->text = value;
        return 1;
    }
    case OPT_CONFIG:
        if (strlen(value) >= APP_CONFIG_PATH_MAX)
            return 0;
        o->config_file = value;
        return 1;
    case OPT_UINT: {
        uint32_t v;
        if (!app_parse_uint(value, row->min, row->max, &v))
            return 0;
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
        for (const AppChoice *c = row->choices; c->word; c++)
            if (strcmp(c->word, value) == 0) {
                o->*row->number = c->value;
                return 1;
            }
        return 0;
    case OPT_SIZE:
        return app_parse_window_size(value, &o->width, &o->height);
    case OPT_FLAG:
        break;
    }
    return 0;
}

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
            if (row->needs_value)
                return app_refuse(message, size, row->code == APP_EXIT_FAILURE ? row->bad : "%s needs a value",
                                  row->name, row->code);
            row = nullptr; /* a value-taking option standing last is positional */
        }
        if (!row) {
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
        const char *value = argv[++i];
        if (!app_apply_value(row, value, o))
            return app_refuse(message, size, row->bad, row->name, row->code);
        if (strcmp(row->name, "--dialog-shot-scripted") == 0)
            o->dialog_shot_scripted = 1;
        else if (strcmp(row->name, "--dialog-shot") == 0)
            o->dialog_shot_scripted = 0;
    }
    o->positional = positional;
    if (positional < argc)
        argv[positional] = nullptr;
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
    o->use_files = config || !off;
}

int app_scan_renderer(int argc, char **argv, CommandLineOptions *o)
{
    for (int i = 1; i < argc; i++) {
        if (!argv[i] || strcmp(argv[i], "--renderer") != 0)
            continue;
        const char *value = i + 1 < argc ? argv[i + 1] : nullptr;
        int backend = video_backend_from_name(value);
        if (backend < 0)
            return 0;
        o->renderer = backend;
        i++;
    }
    return 1;
}

void app_scan_save_options(int argc, char **argv, CommandLineOptions *o)
{
    for (int i = 1; i + 1 < argc; i++) {
        if (!argv[i])
            continue;
        if (strcmp(argv[i], "--save-dir") == 0)
            o->save_dir = argv[++i];
        else if (strcmp(argv[i], "--player-name") == 0)
            o->player_name = argv[++i];
    }
}
