/*
 * strb_clip.cpp: clip instances and their timelines: creation and
 * (deferred) freeing, display lists that follow the frame, frame steps,
 * gotos, keyframe transforms with in-between interpolation, and the
 * drawing walk in depth order.
 *
 * A clip freed while actions run or while a player operation walks the
 * tree is only unlinked; it is freed when the outermost run or operation
 * ends, so no caller up the stack touches freed memory. Values that name
 * clips are checked against the set of live clips before use.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ui/strb/strb_local.h"

/* ---- the set of live clips (open addressing on the pointer) ---- */

#define LIVE_CAPACITY 16384u /* a power of two, well above STRB_MAX_CLIPS */
// Marks a slot whose clip was removed. Probes go on past it, whereas NULL ends them; no allocated
// clip can have this address.
#define LIVE_TOMBSTONE ((StrbClip *)1)

// Heap pointers share their low bits through alignment, so higher bits are mixed down before the
// mask picks a slot. The mask works only while LIVE_CAPACITY is a power of two.
static uint32_t live_hash(const void *p)
{
    uint64_t v = (uint64_t)(uintptr_t)p;
    v ^= v >> 29;
    v *= 0xBF58476D1CE4E5B9ull;
    v ^= v >> 32;
    return (uint32_t)v & (LIVE_CAPACITY - 1u);
}

// Creates the table on first use. It does not look for duplicates, so a clip must go in only once.
// Returns 0 when allocation fails or the table is full.
static int live_insert(StrbPlayer *player, StrbClip *clip)
{
    if (!player->live) {
        player->live = (StrbClip **)calloc(LIVE_CAPACITY, sizeof(StrbClip *));
        if (!player->live)
            return 0;
    }
    for (uint32_t i = live_hash(clip), n = 0; n < LIVE_CAPACITY; i = (i + 1u) & (LIVE_CAPACITY - 1u), n++) {
        if (player->live[i] == NULL || player->live[i] == LIVE_TOMBSTONE) {
            player->live[i] = clip;
            return 1;
        }
    }
    return 0;
}

static void live_remove(StrbPlayer *player, StrbClip *clip)
{
    if (!player->live)
        return;
    for (uint32_t i = live_hash(clip), n = 0; n < LIVE_CAPACITY; i = (i + 1u) & (LIVE_CAPACITY - 1u), n++) {
        if (player->live[i] == NULL)
            return;
        if (player->live[i] == clip) {
            player->live[i] = LIVE_TOMBSTONE;
            player->live_tombstones++;
            break;
        }
    }
    if (player->live_tombstones > LIVE_CAPACITY / 4u) {
        /* Rebuild without tombstones so that probes stay short. */
        StrbClip **old = player->live;
        player->live = (StrbClip **)calloc(LIVE_CAPACITY, sizeof(StrbClip *));
        player->live_tombstones = 0;
        if (!player->live) {
            player->live = old;
            return;
        }
        for (uint32_t i = 0; i < LIVE_CAPACITY; i++)
            if (old[i] && old[i] != LIVE_TOMBSTONE)
                live_insert(player, old[i]);
        free(old);
    }
}

// Compares the pointer by value and never reads through it. A clip waiting on the deferred list
// still counts as alive, because release_clip is what takes it out of the set.
int strb_clip_alive(const StrbPlayer *player, const void *clip)
{
    if (!player || !clip || !player->live || clip == LIVE_TOMBSTONE)
        return 0;
    for (uint32_t i = live_hash(clip), n = 0; n < LIVE_CAPACITY; i = (i + 1u) & (LIVE_CAPACITY - 1u), n++) {
        if (player->live[i] == NULL)
            return 0;
        if (player->live[i] == clip)
            return 1;
    }
    return 0;
}

/* ---- creation and freeing ---- */

StrbClip *strb_new_clip(StrbPlayer *player, int32_t sprite, StrbClip *parent, int32_t index)
{
    // The limits are checked before anything is allocated, so a sprite that contains itself ends
    // here with NULL. The caller must store the result in the parent's slot; only the parent
    // pointer is set here.
    int32_t level = parent ? parent->level + 1 : 0;
    if (level >= STRB_MAX_NESTING || player->clip_count >= player->limits.clips)
        return NULL;
    uint32_t placements = strb_sprite_placement_count(player, sprite);
    // At least one slot, since calloc with a size of zero may return NULL and would look like a
    // failure.
    uint32_t slots = placements ? placements : 1u;
    if (player->slot_total + slots > player->limits.slots)
        return NULL;
    StrbClip *clip = (StrbClip *)calloc(1, sizeof(StrbClip));
    if (!clip)
        return NULL;
    clip->children = (StrbClip **)calloc(slots, sizeof(StrbClip *));
    clip->text_set = (uint8_t *)calloc(slots, 1);
    if (!clip->children || !clip->text_set || !live_insert(player, clip)) {
        free(clip->children);
        free(clip->text_set);
        free(clip);
        return NULL;
    }
    clip->sprite = sprite;
    clip->placements = strb_placement_offset(player, sprite, 0);
    clip->playing = 1;
    clip->visible = 1;
    // A clip made while its parent steps must not be stepped in the same pass; strb_step_clip
    // clears this flag only on children that existed when it began.
    clip->stepped = 1;
    clip->parent = parent;
    clip->index = index;
    clip->slot_count = slots;
    clip->placement_count = placements;
    clip->level = level;
    player->clip_count++;
    player->tree_serial++;
    player->slot_total += slots;
    return clip;
}

// The slot may already be empty or hold another clip, so it is cleared only if it still names this
// one.
static void unlink_clip(StrbClip *clip)
{
    StrbClip *parent = clip->parent;
    if (parent && clip->index >= 0 && (uint32_t)clip->index < parent->slot_count &&
        parent->children[clip->index] == clip)
        parent->children[clip->index] = NULL;
}

// Frees a clip and its whole subtree at once, children first, and gives back its share of the clip
// and slot limits. It is reached only when no run or walk is active.
static void release_clip(StrbPlayer *player, StrbClip *clip)
{
    for (uint32_t i = 0; i < clip->slot_count; i++) {
        StrbClip *child = clip->children[i];
        if (child) {
            clip->children[i] = NULL;
            release_clip(player, child);
        }
    }
    // focused_clip is the clip that holds the focused button and must not outlive it; the next
    // strb_update_focus then picks a new button.
    if (player->focused_clip == clip) {
        player->focused_clip = NULL;
        player->focused_placement = -1;
    }
    live_remove(player, clip);
    player->clip_count--;
    player->tree_serial++;
    player->slot_total -= clip->slot_count;
    free(clip->children);
    free(clip->texts);
    free(clip->text_set);
    free(clip);
}

void strb_free_clip(StrbPlayer *player, StrbClip *clip)
{
    if (!clip)
        return;
    unlink_clip(clip);
    if (player->run_depth > 0 || player->walk_depth > 0) {
        // The parent may be released before this clip, so the link to it is cut now. Children stay
        // attached and go with the clip; until then it still counts against the limits.
        clip->parent = NULL;
        clip->next_deferred = player->deferred;
        player->deferred = clip;
        return;
    }
    release_clip(player, clip);
}

void strb_free_deferred(StrbPlayer *player)
{
    while (player->deferred && player->run_depth == 0 && player->walk_depth == 0) {
        StrbClip *clip = player->deferred;
        player->deferred = clip->next_deferred;
        release_clip(player, clip);
    }
}

// Must be paired with strb_leave. Only the outermost call refills the budget, and not from within
// an action, so nested work keeps drawing on what is left.
void strb_enter(StrbPlayer *player)
{
    if (player->walk_depth++ == 0 && player->run_depth == 0)
        player->budget = player->limits.run_budget;
}

void strb_leave(StrbPlayer *player)
{
    if (--player->walk_depth == 0)
        strb_free_deferred(player);
}

/* ---- timeline ---- */

int strb_placement_live(const StrbPlayer *player, const StrbClip *clip, uint32_t index)
{
    uint64_t placement = strb_clip_placement(clip, index);
    int32_t first = strb_read_i16(player, placement + 2);
    int32_t end = strb_read_i16(player, placement + 4);
    // The end frame is not included: first 2 and end 5 show the placement on frames 2, 3 and 4.
    return first <= clip->frame && clip->frame < end;
}

static void start_child(StrbPlayer *player, StrbClip *clip, uint32_t index, int32_t sprite)
{
    StrbClip *child = strb_new_clip(player, sprite, clip, (int32_t)index);
    clip->children[index] = child;
    if (child) {
        strb_update_display_list(player, child);
        strb_run_frame_actions(player, child);
    }
}

/* Work that actions cause (gotos, frame action lists) draws from the
 * instruction budget too, so nested gotos cannot multiply without end.
 * 0 when the budget is spent. */
int strb_charge(StrbPlayer *player, uint32_t cost)
{
    if (player->run_depth == 0)
        return 1;
    if (player->budget == 0)
        return 0;
    // A cost above the rest is still granted once: with 3 left, a cost of 10 returns 1 and leaves
    // 0, and the next charge is refused. Outside of actions nothing is charged.
    player->budget = cost < player->budget ? player->budget - cost : 0;
    return 1;
}

// Brings the children in line with clip->frame: live sprite and button placements get a clip, the
// others lose theirs. With the budget spent, the list is left as it was.
void strb_update_display_list(StrbPlayer *player, StrbClip *clip)
{
    uint32_t sprites = strb_table_count(player, STRB_H_SPRITES);
    uint32_t buttons = strb_table_count(player, STRB_H_BUTTONS);
    if (!strb_charge(player, clip->placement_count))
        return;
    strb_enter(player);
    for (uint32_t i = 0; i < clip->placement_count; i++) {
        uint64_t placement = strb_clip_placement(clip, i);
        uint32_t kind = strb_read_u16(player, placement);
        uint32_t id = strb_read_u16(player, placement + 6);
        if (strb_placement_live(player, clip, i)) {
            // A child that is already there is kept, so its timeline runs on from frame to frame
            // and a button keeps the look strb_set_button_state gave it.
            if (clip->children[i])
                continue;
            if (kind == STRB_KIND_BUTTON && id < buttons) {
                uint32_t sprite = strb_read_u16(player, strb_table_row(player, STRB_H_BUTTONS, id, STRB_BUTTON_ROW));
                if (sprite < sprites)
                    start_child(player, clip, i, (int32_t)sprite);
            } else if (kind == STRB_KIND_SPRITE) {
                start_child(player, clip, i, (int32_t)id);
            }
        } else {
            StrbClip *child = clip->children[i];
            clip->children[i] = NULL;
            strb_free_clip(player, child);
            // A text set by strb_clip_set_text lasts only while its placement is live; if the
            // placement returns, it shows its own text again.
            clip->text_set[i] = 0;
        }
    }
    strb_leave(player);
}

// An entry is 4 bytes, a frame number and an action id, and entries that match the clip's current
// frame run in list order. The walk opened by strb_enter keeps the clip allocated even if one of
// its actions frees it.
void strb_run_frame_actions(StrbPlayer *player, StrbClip *clip)
{
    uint64_t row = strb_table_row(player, STRB_H_SPRITES, (uint32_t)clip->sprite, STRB_SPRITE_ROW);
    uint64_t list = strb_read_u32(player, row + 8);
    uint32_t count = strb_clamp_count(player, list, strb_read_u32(player, row + 12), 4);
    if (!strb_charge(player, count))
        return;
    strb_enter(player);
    for (uint32_t i = 0; i < count; i++) {
        uint64_t entry = list + (uint64_t)i * 4u;
        if (strb_read_i16(player, entry) == clip->frame)
            strb_run_action(player, clip, strb_read_u16(player, entry + 2));
    }
    strb_leave(player);
}

// Out-of-range frames are clamped: in a sprite of 10 frames, 12 lands on 9 and -1 on 0. Going to
// the frame already shown still runs its actions again. The display list is updated first so that
// the actions find the new frame's children in place.
void strb_clip_goto(StrbPlayer *player, StrbClip *clip, int32_t frame, int play)
{
    int32_t frames = strb_sprite_frame_count(player, clip->sprite);
    if (frame < 0)
        frame = 0;
    if (frame >= frames)
        frame = frames - 1;
    if (clip->frame != frame)
        player->tree_serial++; /* placements live at the frame name the children */
    clip->frame = frame;
    clip->playing = play;
    strb_enter(player);
    strb_update_display_list(player, clip);
    strb_run_frame_actions(player, clip);
    strb_leave(player);
}

// Moves a clip one frame on, then its children, and sends the enter-frame event last, when the
// subtree has already stepped.
void strb_step_clip(StrbPlayer *player, StrbClip *clip)
{
    strb_enter(player);
    for (uint32_t i = 0; i < clip->slot_count; i++)
        if (clip->children[i])
            clip->children[i]->stepped = 0;
    int32_t frames = strb_sprite_frame_count(player, clip->sprite);
    // The last frame wraps to 0: with 3 frames the order is 0, 1, 2, 0. A stopped or single-frame
    // clip does not repeat its frame actions.
    if (clip->playing && frames > 1) {
        clip->frame = clip->frame + 1 < frames ? clip->frame + 1 : 0;
        player->tree_serial++;
        strb_update_display_list(player, clip);
        strb_run_frame_actions(player, clip);
    } else {
        strb_update_display_list(player, clip);
    }
    for (uint32_t i = 0; i < clip->slot_count; i++) {
        // Read anew from the slot, because actions run for an earlier child may have replaced or
        // freed this one.
        StrbClip *child = clip->children[i];
        if (child && !child->stepped)
            strb_step_clip(player, child);
    }
    strb_clip_event(player, clip, STRB_EVENT_ENTER_FRAME);
    strb_leave(player);
}

/* ---- transforms ---- */

void strb_identity_transform(StrbTransform *out)
{
    memset(out, 0, sizeof(*out));
    out->scale_x = out->scale_y = 1.0f;
    for (int c = 0; c < 4; c++)
        out->multiply[c] = 1.0f;
}

// Returns 0 for a placement without keyframes. Rows count from the placement's first frame, and
// the last one holds: with first 5 and 3 keyframes, frame 9 gives 4, cut to 2, the third row.
uint64_t strb_keyframe_offset(const StrbPlayer *player, uint64_t placement, int32_t frame)
{
    uint32_t count = strb_read_u32(player, placement + 28);
    if (count == 0)
        return 0;
    int64_t h = (int64_t)frame - strb_read_i16(player, placement + 2);
    if (h < 0)
        h = 0;
    if (h >= (int64_t)count)
        h = (int64_t)count - 1;
    return (uint64_t)strb_read_u32(player, placement + 24) + (uint64_t)h * STRB_KEYFRAME_ROW;
}

static float lerp(float a, float b, float d)
{
    return a * (1.0f - d) + b * d;
}

void strb_placement_transform(const StrbPlayer *player, const StrbClip *clip, uint32_t index,
                              const StrbTransform *parent, StrbTransform *out)
{
    uint64_t placement = strb_clip_placement(clip, index);
    uint32_t count = strb_read_u32(player, placement + 28);
    if (count == 0) {
        *out = *parent;
        return;
    }
    int64_t h = (int64_t)clip->frame - strb_read_i16(player, placement + 2);
    if (h < 0)
        h = 0;
    if (h >= (int64_t)count)
        h = (int64_t)count - 1;
    uint64_t a = (uint64_t)strb_read_u32(player, placement + 24) + (uint64_t)h * STRB_KEYFRAME_ROW;
    uint64_t b = a;
    float d = 0.0f;
    // Only a playing clip with a next keyframe blends; otherwise b equals a and the keyframe shows
    // exactly. At a frame rate of 30, time 0.01 gives d 0.3, and the clamp keeps a late step from
    // overshooting the next keyframe.
    if (clip->playing && h + 1 < (int64_t)count) {
        b = a + STRB_KEYFRAME_ROW;
        d = (float)(player->frame_rate * player->time);
        d = d < 0.0f ? 0.0f : d > 1.0f ? 1.0f : d;
    }
    float sx = lerp(strb_read_f32(player, a + 8), strb_read_f32(player, b + 8), d);
    float sy = lerp(strb_read_f32(player, a + 12), strb_read_f32(player, b + 12), d);
    float tx = lerp(strb_read_f32(player, a + 16), strb_read_f32(player, b + 16), d);
    float ty = lerp(strb_read_f32(player, a + 20), strb_read_f32(player, b + 20), d);
    uint32_t kind = strb_read_u16(player, placement);
    const StrbClip *child = index < clip->slot_count ? clip->children[index] : NULL;
    // The override stands in for the keyframe's x before the parent's scale and offset apply, so
    // it is in the parent's coordinates; y and the scales still follow the keyframes.
    if ((kind == STRB_KIND_SPRITE || kind == STRB_KIND_BUTTON) && child && child->x_override_set)
        tx = child->x_override;
    out->scale_x = parent->scale_x * sx;
    out->scale_y = parent->scale_y * sy;
    out->translate_x = parent->scale_x * tx + parent->translate_x;
    out->translate_y = parent->scale_y * ty + parent->translate_y;
    for (int c = 0; c < 4; c++) {
        float mul = lerp((float)strb_read_u8(player, a + 24 + c), (float)strb_read_u8(player, b + 24 + c), d);
        float add = lerp((float)strb_read_u8(player, a + 28 + c), (float)strb_read_u8(player, b + 28 + c), d);
        // A keyframe byte of 128 means factor 1, so 64 under a parent factor of 1 gives 0.5. The
        // added part is scaled by the parent's factor first: 20 under a parent with factor 0.5 and
        // add 10 gives 20.
        out->multiply[c] = mul * parent->multiply[c] / 128.0f;
        out->add[c] = add * parent->multiply[c] + parent->add[c];
    }
}

/* ---- texts ---- */

void strb_clip_set_text(StrbClip *clip, uint32_t index, const char *text)
{
    if (index >= clip->slot_count)
        return;
    if (!clip->texts) {
        clip->texts = (char(*)[STRB_STRING_SIZE])calloc(clip->slot_count, STRB_STRING_SIZE);
        if (!clip->texts)
            return;
    }
    /* hosts set hundreds of texts a frame: a bounded copy, cut like the
     * field's size */
    size_t length = text ? strnlen(text, STRB_STRING_SIZE - 1) : 0;
    if (length)
        memcpy(clip->texts[index], text, length);
    clip->texts[index][length] = 0;
    // Set even for NULL or empty text, so an empty string hides the placement's own text instead
    // of bringing it back.
    clip->text_set[index] = 1;
}

const char *strb_placement_text(const StrbPlayer *player, const StrbClip *clip, uint32_t index,
                                char key[STRB_STRING_SIZE])
{
    // A set text wins. Otherwise the text's own string serves as a lookup key and is shown itself
    // if the lookup finds nothing. The result may point into key, so the caller's buffer must last
    // as long as the result is used.
    if (index < clip->slot_count && clip->text_set[index] && clip->texts)
        return clip->texts[index];
    uint64_t placement = strb_clip_placement(clip, index);
    uint32_t text = strb_read_u16(player, placement + 6);
    uint64_t row = strb_table_row(player, STRB_H_TEXTS, text, STRB_TEXT_ROW);
    snprintf(key, STRB_STRING_SIZE, "%s", strb_string(player, strb_read_u32(player, row + 36)));
    if (player->text_table && key[0]) {
        const char *found = strb_lookup_text(player, key);
        if (found)
            return found;
    }
    return key;
}

/* ---- drawing ---- */

typedef struct DrawEntry {
    uint32_t index;
    uint32_t depth;
} DrawEntry;

// Lower depth is drawn first. qsort is not stable, so equal depths fall back to placement order,
// which keeps the drawing order the same from frame to frame.
static int compare_depth(const void *a, const void *b)
{
    const DrawEntry *x = (const DrawEntry *)a, *y = (const DrawEntry *)b;
    if (x->depth != y->depth)
        return x->depth < y->depth ? -1 : 1;
    return x->index < y->index ? -1 : x->index > y->index ? 1 : 0;
}

static void draw_element(StrbPlayer *player, const StrbClip *clip, uint32_t id, const StrbTransform *t)
{
    if (id >= strb_table_count(player, STRB_H_ELEMENTS))
        return;
    uint8_t color[4];
    for (int c = 0; c < 3; c++)
        color[c] = strb_clamp_color(t->multiply[c] * 255.0f + t->add[c]);
    // Alpha has another scale than the colours: factor 1 gives 255 for a colour, while alpha works
    // on 128 and is then doubled, so factor 0.5 with no add gives 64, then 128.
    color[3] = strb_clamp_color((t->multiply[3] * 128.0f + t->add[3]) * 2.0f);
    if (color[3] == 0)
        return;
    uint64_t row = strb_table_row(player, STRB_H_ELEMENTS, id, STRB_ELEMENT_ROW);
    float x0 = strb_read_f32(player, row), y0 = strb_read_f32(player, row + 4);
    float x1 = strb_read_f32(player, row + 8), y1 = strb_read_f32(player, row + 12);
    const char *own = strb_string(player, strb_read_u32(player, row + 16));
    float x = x0 * t->scale_x + t->translate_x, y = y0 * t->scale_y + t->translate_y;
    float w = (x1 - x0) * t->scale_x, h = (y1 - y0) * t->scale_y;
    const StrbHost *host = &player->host;
    if (host->element) {
        const char *name = "";
        if (clip->parent)
            name = strb_placement_name(player, strb_clip_placement(clip->parent, (uint32_t)clip->index));
        host->element(host->user, name[0] ? name : own, x, y, w, h, color);
    }
    if (host->element_path) {
        const char *names[16];
        int count = 0;
        // Names are gathered from the inside out, at most the 16 nearest, and written in reverse:
        // clips a and b around an element c give a.b.c. Unnamed placements are left out.
        for (const StrbClip *c = clip; c && c->parent && count < 16; c = c->parent) {
            const char *n = strb_placement_name(player, strb_clip_placement(c->parent, (uint32_t)c->index));
            if (n[0])
                names[count++] = n;
        }
        char path[160];
        size_t used = 0;
        path[0] = 0;
        for (int i = count - 1; i >= 0; i--) {
            int n = snprintf(path + used, sizeof(path) - used, "%s%s", used ? "." : "", names[i]);
            // snprintf returns the length it wanted, not what fitted. Capping used at 159 leaves
            // one byte, so later calls write only the terminator and the remaining size cannot
            // wrap.
            used = n < 0 ? used : used + (size_t)n >= sizeof(path) ? sizeof(path) - 1 : used + (size_t)n;
        }
        snprintf(path + used, sizeof(path) - used, "%s%s", used ? "." : "", own);
        host->element_path(host->user, path, x, y, w, h, color);
    }
}

// Each placement's own transform becomes the parent transform one level down. NULL is accepted, as
// a slot may have no clip, and a hidden clip hides its whole subtree.
void strb_draw_clip(StrbPlayer *player, StrbClip *clip, const StrbTransform *transform)
{
    if (!clip || !clip->visible || clip->placement_count == 0)
        return;
    DrawEntry *entries = (DrawEntry *)malloc(sizeof(DrawEntry) * clip->placement_count);
    if (!entries)
        return;
    uint32_t count = 0;
    for (uint32_t i = 0; i < clip->placement_count; i++) {
        if (strb_placement_live(player, clip, i)) {
            entries[count].index = i;
            entries[count].depth = strb_read_u16(player, strb_clip_placement(clip, i) + 8);
            count++;
        }
    }
    qsort(entries, count, sizeof(DrawEntry), compare_depth);
    for (uint32_t e = 0; e < count; e++) {
        uint32_t i = entries[e].index;
        uint64_t placement = strb_clip_placement(clip, i);
        uint32_t kind = strb_read_u16(player, placement);
        uint32_t id = strb_read_u16(player, placement + 6);
        StrbTransform t;
        strb_placement_transform(player, clip, i, transform, &t);
        switch (kind) {
        case STRB_KIND_SHAPE:
            strb_draw_shape(player, &t, id);
            break;
        case STRB_KIND_SPRITE:
        case STRB_KIND_BUTTON:
            strb_draw_clip(player, clip->children[i], &t);
            break;
        case STRB_KIND_TEXT: {
            char key[STRB_STRING_SIZE];
            strb_draw_text(player, &t, id, strb_placement_text(player, clip, i, key));
            break;
        }
        case STRB_KIND_ELEMENT:
            draw_element(player, clip, id, &t);
            break;
        default:
            break;
        }
    }
    free(entries);
}
