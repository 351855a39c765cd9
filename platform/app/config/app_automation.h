/*
 * app_automation.h: the pure rules of the program's self-driving switches:
 * the input names of scripted and timed inputs with their navigation
 * codes and game keys, the reading of one scripted token, the pointer
 * position of a "mouse:" token, the comma lists of the timed inputs, the
 * KIVO_ values, and the statistics of a frame benchmark.
 *
 * SDL-free. Pure functions over their inputs.
 */
#ifndef KIVO_PLATFORM_APP_APP_AUTOMATION_H
#define KIVO_PLATFORM_APP_APP_AUTOMATION_H

#include <stddef.h>
#include <stdint.h>

enum {
    /* the game key codes of the two shoulder buttons */
    APP_KEY_L1 = 0xFFC8,
    APP_KEY_R1 = 0xFFD2,
    /* held flags of the "l1+", "r1+" and "l1r1+" prefixes */
    APP_HELD_L1 = 256,
    APP_HELD_R1 = 2048,
    APP_HELD_L1R1 = 2304,
    /* the longest token a timed input compares */
    APP_QUICK_TOKEN_MAX = 15,
    APP_WIDGET_TOKEN_MAX = 63
};

/* An input name's navigation code and the game key sent with it; 0 when
 * the name is none of the nine. */
int app_input_name(const char *name, int32_t *menu_input, int32_t *game_key);

/* What one scripted token asks for. */
enum {
    APP_TOKEN_UNKNOWN = 0,
    APP_TOKEN_SHOULDER,  /* "l1" or "r1": `game_key` */
    APP_TOKEN_PROFILES,  /* the profile chooser */
    APP_TOKEN_MOUSE,     /* "mouse:X:Y": `x`, `y` as fractions (malformed: `mouse_ok` 0) */
    APP_TOKEN_WAIT,
    APP_TOKEN_INPUT      /* an input name, with held flags */
};

typedef struct AppInputToken {
    int32_t kind;
    int32_t menu_input, game_key;
    uint32_t held;
    int32_t mouse_ok;
    double x, y;
} AppInputToken;

void app_read_input_token(const char *token, AppInputToken *out);

/* The window pixel of a pointer at fractions (x, y) of a w x h window,
 * truncated toward zero. 0 when either value is not finite or the pixel
 * does not fit an int. */
int app_pointer_pixel(double x, double y, int32_t w, int32_t h, int32_t *px, int32_t *py);

/* The next token of a comma list from `*at`: the text up to the next
 * comma, cut to `max` characters (the rest of the token skipped), into
 * `out` (size > max); `*at` moves past the comma. 0 at the end of the
 * list. */
int app_next_list_token(const char *list, size_t *at, char *out, size_t size, size_t max);

/* A KIVO_ number of seconds (0 to a day) or of money (a whole number
 * that fits 32 bits): 0 when unset or it does not fit. */
int app_env_seconds(const char *text, double *out);
int app_env_money(const char *text, int32_t *out);

/* The statistics of a frame benchmark over `count` frame times (ms),
 * which are sorted in place (insertion sort). */
typedef struct AppBenchStats {
    double p10, median, p90, min, max;
    int32_t spread_noted;   /* (p90 - p10) / median > 5 % */
    double spread_percent;  /* (p90 - p10) x 100 / median */
} AppBenchStats;

int app_bench_stats(double *ms, int32_t count, AppBenchStats *out);

/* The aim from a camera at a point 0.65 above a car, in degrees:
 * heading = atan2(dx, -dz), pitch = -atan2(dy + 0.65, horizontal
 * distance), with d = car - camera. */
void app_photo_aim_at_car(const float camera[3], const float car[3], float *heading, float *pitch);

#endif
