/*
 * app_automation.cpp: the pure rules of the self-driving switches: input
 * names, scripted tokens, pointer positions, comma lists, KIVO_ values
 * and the frame benchmark's statistics.
 */
#include "platform/app/config/app_automation.h"
#include "platform/app/config/app_command_line.h"

#include <limits.h>
#include <math.h>
#include <stdlib.h>
#include <string.h>

// Turns scripted tokens and KIVO_ values into checked numbers, and computes benchmark statistics
// and a camera aim. app_read_input_token sorts a token by kind and looks up names, after a held
// prefix if there is one, in a constant table; the fractions of a mouse token are in the form
// app_pointer_pixel takes. The value readers rest on the parsers of the command line. No state is
// kept between calls: list position and results live with the caller.
typedef struct AppInputNameRow {
    const char *name;
    int32_t menu_input, game_key;
} AppInputNameRow;

// "back" and "east" share a game key and differ only in their navigation codes, 5 and 7.
static const AppInputNameRow app_input_names[] = {
    {"up", 0, 0xFF52},    {"down", 1, 0xFF54}, {"left", 2, 0xFF51},  {"right", 3, 0xFF53}, {"accept", 4, 0xFF0D},
    {"back", 5, 0xFF1B},  {"north", 6, 0xFF8D}, {"east", 7, 0xFF1B}, {"west", 8, 0xFF63},
};

int app_input_name(const char *name, int32_t *menu_input, int32_t *game_key)
{
    for (const AppInputNameRow &row : app_input_names)
        if (strcmp(row.name, name) == 0) {
            *menu_input = row.menu_input;
            *game_key = row.game_key;
            return 1;
        }
    // A miss leaves both outputs untouched, so app_read_input_token keeps the zeros it set.
    return 0;
}

/* "X:Y" as two numbers the way "%f:%f" reads them: each may be followed
 * by anything after the second. */
static int app_read_pointer_fractions(const char *text, double *x, double *y)
{
    char *end = nullptr;
    *x = strtod(text, &end);
    // "0.5" without a colon fails here with *x already 0.5; only the result tells whether the pair
    // is good.
    if (end == text || *end != ':')
        return 0;
    const char *second = end + 1;
    *y = strtod(second, &end);
    return end != second;
}

void app_read_input_token(const char *token, AppInputToken *out)
{
    // Zero is also the navigation code of "up", so `kind` has to be read before `menu_input`.
    memset(out, 0, sizeof *out);
    if (strcmp(token, "l1") == 0 || strcmp(token, "r1") == 0) {
        out->kind = APP_TOKEN_SHOULDER;
        out->game_key = token[0] == 'l' ? APP_KEY_L1 : APP_KEY_R1;
        return;
    }
    if (strcmp(token, "profiles") == 0) {
        out->kind = APP_TOKEN_PROFILES;
        return;
    }
    if (strncmp(token, "mouse:", 6) == 0) {
        out->kind = APP_TOKEN_MOUSE;
        out->mouse_ok = app_read_pointer_fractions(token + 6, &out->x, &out->y);
        return;
    }
    if (strcmp(token, "wait") == 0) {
        out->kind = APP_TOKEN_WAIT;
        return;
    }
    static const struct {
        const char *prefix;
        uint32_t held;
    } prefixes[] = {{"l1r1+", APP_HELD_L1R1}, {"l1+", APP_HELD_L1}, {"r1+", APP_HELD_R1}};
    // One prefix at most is taken off: "l1+up" holds L1 and looks up "up", while "l1+r1+up" looks
    // up "r1+up" and stays unknown.
    const char *name = token;
    for (const auto &p : prefixes) {
        size_t n = strlen(p.prefix);
        if (strncmp(token, p.prefix, n) == 0) {
            name = token + n;
            out->held = p.held;
            break;
        }
    }
    if (app_input_name(name, &out->menu_input, &out->game_key)) {
        out->kind = APP_TOKEN_INPUT;
        return;
    }
    // An unknown name must not leave the flags of its prefix behind.
    out->held = 0;
}

int app_pointer_pixel(double x, double y, int32_t w, int32_t h, int32_t *px, int32_t *py)
{
    double fx = x * (double)w, fy = y * (double)h;
    /* the conversion of a value outside int's range is undefined */
    if (!isfinite(fx) || !isfinite(fy) || fx <= (double)INT_MIN - 1.0 || fx >= (double)INT_MAX + 1.0 ||
        fy <= (double)INT_MIN - 1.0 || fy >= (double)INT_MAX + 1.0)
        return 0;
    *px = (int32_t)fx;
    *py = (int32_t)fy;
    return 1;
}

int app_next_list_token(const char *list, size_t *at, char *out, size_t size, size_t max)
{
    // A trailing comma yields no last empty token, but "a,,b" does yield an empty one in the
    // middle.
    if (!list || size == 0 || !list[*at])
        return 0;
    const char *start = list + *at;
    const char *comma = strchr(start, ',');
    size_t length = comma ? (size_t)(comma - start) : strlen(start);
    // Only the copy is cut; `*at` advances by the full length, so the tail of a long token is not
    // read as the next one.
    size_t kept = length < max ? length : max;
    if (kept > size - 1)
        kept = size - 1;
    memcpy(out, start, kept);
    out[kept] = 0;
    *at += length + (comma ? 1 : 0);
    return 1;
}

int app_env_seconds(const char *text, double *out)
{
    return app_parse_decimal(text, 0.0, 86400.0, 0, out);
}

int app_env_money(const char *text, int32_t *out)
{
    uint32_t value;
    // The INT32_MAX limit keeps the cast below from turning negative.
    if (!app_parse_uint(text, 0, (uint32_t)INT32_MAX, &value))
        return 0;
    *out = (int32_t)value;
    return 1;
}

int app_bench_stats(double *ms, int32_t count, AppBenchStats *out)
{
    memset(out, 0, sizeof *out);
    if (!ms || count <= 0)
        return 0;
    for (int32_t i = 1; i < count; i++) {
        double v = ms[i];
        int32_t j = i - 1;
        while (j >= 0 && ms[j] > v) {
            ms[j + 1] = ms[j];
            j--;
        }
        ms[j + 1] = v;
    }
    int32_t mid = count / 2;
    out->median = count % 2 ? ms[mid] : (ms[mid - 1] + ms[mid]) * 0.5;
    // The index is a tenth of count - 1, rounded down: 100 frames give 990 / 100 = 9 here and 8910
    // / 100 = 89 for p90.
    out->p10 = ms[(count * 10 - 10) / 100];
    out->p90 = ms[(count * 90 - 90) / 100];
    out->min = ms[0];
    out->max = ms[count - 1];
    // A median of 0 would divide by zero; both spread fields then stay 0.
    if (out->median > 0.0) {
        out->spread_percent = (out->p90 - out->p10) * 100.0 / out->median;
        out->spread_noted = (out->p90 - out->p10) / out->median > 0.05;
    }
    return 1;
}

void app_photo_aim_at_car(const float camera[3], const float car[3], float *heading, float *pitch)
{
    const double to_degrees = 57.29577951308232;
    // A car straight along -z gives heading 0, and a point below the camera gives a positive
    // pitch.
    double dx = (double)car[0] - camera[0], dy = (double)car[1] - camera[1], dz = (double)car[2] - camera[2];
    *heading = (float)(atan2(dx, -dz) * to_degrees);
    *pitch = (float)(-atan2(dy + 0.65, sqrt(dx * dx + dz * dz)) * to_degrees);
}
