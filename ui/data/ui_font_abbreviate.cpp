/*
 * ui_font_abbreviate.cpp: shortening a text that does not fit its width
 * to a prefix ending in "...".
 *
 * The console computes the first guess of the prefix length under round
 * toward zero, and which guess is taken decides the text shown, so the
 * whole routine, the caller's measure calls included, runs in that mode.
 * Built with -frounding-math -ffp-contract=off.
 */
#include "ui/data/ui_data.h"
#include "platform/host/host.h"

#include <math.h>
#include <string.h>

static const char ui_ellipsis[] = "...";

/* The prefix of about k code points, the ellipsis and the NUL. Stops after
 * k code points, or right after one whose length + 1 reaches k. The buffer
 * holds the whole text plus four bytes, so it never overflows. */
static void abbreviate_build(const char *text, char *out, int k)
{
    const char *p = text;
    int taken = 0;
    while (k > 0) {
        const char *before = p;
        if (font_utf8_next(&p) == 0)
            break;
        taken++;
        int length = (int)(p - before);
        if (taken >= k || length + 1 >= k)
            break;
    }
    size_t n = (size_t)(p - text);
    memcpy(out, text, n);
    memcpy(out + n, ui_ellipsis, sizeof(ui_ellipsis));
}

static int abbreviate_count(const char *text)
{
    int n = 0;
    while (font_utf8_next(&text) != 0)
        n++;
    return n;
}

static int abbreviate_in_mode(const char *text, char *out, size_t out_size, float width,
                              UiMeasureFn measure, void *user)
{
    if (strlen(text) + 3 >= out_size || !isfinite(width))
        return 0;
    float w = measure(user, text);
    /* A measure that gives no finite width cannot be shortened against. */
    if (!isfinite(w) || width > w || w <= 0.0f)
        return 0;
    int n = abbreviate_count(text);
    volatile float guess = width / w * (float)n;
    float g = guess;
    /* width <= w, so the guess is at most n; a negative width starts at 0
     * so that the buffer always ends up holding at least the ellipsis. */
    int k = g > 0.0f ? (int)g : 0;
    /* Ends holding "..." alone when even that is too wide. */
    for (; k >= 0; k--) {
        abbreviate_build(text, out, k);
        if (width > measure(user, out))
            break;
    }
    return 1;
}

int font_abbreviate(const char *text, char *out, size_t out_size, float width, UiMeasureFn measure,
                    void *user)
{
    if (!text || !out || !measure)
        return 0;
    int saved = plat_fpu_round_zero();
    int result = abbreviate_in_mode(text, out, out_size, width, measure, user);
    plat_fpu_restore(saved);
    return result;
}
