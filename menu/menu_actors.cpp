/*
 * menu_actors.cpp: the scripts' widget animators (fade, move, blink,
 * scale, rotate, anchor and chase), their "actor" objects, and their step
 * in the host's widget step. An actor writes the widget's fields itself;
 * it does not go through the page transitions.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Slightly below 1, so that a phase which rounding leaves just short of a whole frame still counts
// as one. With an exact 1.0, a step of 1/60 s could now and then move nothing and the next step
// move twice.
#define MENU_FRAME_WHOLE 0.999999
#define MENU_DEGREE 0.017453292f

static const struct {
    const char *name;
    int32_t kind;
} menu_actor_classes[] = {
    {"MFadeActor", MENU_ACTOR_FADE},     {"MMoveActor", MENU_ACTOR_MOVE},     {"MBlinkActor", MENU_ACTOR_BLINK},
    {"MScaleActor", MENU_ACTOR_SCALE},   {"MRotateActor", MENU_ACTOR_ROTATE}, {"MAnchorActor", MENU_ACTOR_ANCHOR},
    {"MChaseActor", MENU_ACTOR_CHASE},
};

/* ------------------------------------------------------------------ */
/* The host's list                                                      */

static int menu_actor_link(MenuHost *host, MenuActor *actor)
{
    if (host->actor_count == host->actor_capacity) {
        int32_t capacity = host->actor_capacity ? host->actor_capacity * 2 : 16;
        MenuActor **grown = (MenuActor **)realloc(host->actors, (size_t)capacity * sizeof(*grown));
        // A failed realloc leaves the old array valid and still owned by the host; the list is
        // unchanged and the caller frees the actor.
        if (!grown)
            return 0;
        host->actors = grown;
        host->actor_capacity = capacity;
    }
    memmove(host->actors + 1, host->actors, (size_t)host->actor_count * sizeof(*host->actors));
    host->actors[0] = actor;
    host->actor_count++;
    return 1;
}

// Closes the gap and keeps the order of the rest. An actor that is not in the list, or has no
// host, is left alone, so a call after menu_release_actors does nothing.
static void menu_actor_unlink(MenuActor *actor)
{
    MenuHost *host = actor->host;
    for (int32_t i = 0; host && i < host->actor_count; i++) {
        if (host->actors[i] != actor)
            continue;
        memmove(host->actors + i, host->actors + i + 1, (size_t)(host->actor_count - i - 1) * sizeof(*host->actors));
        host->actor_count--;
        return;
    }
}

// Frees only the array of pointers. The actor records belong to their script objects and are freed
// in menu_actor_finalize; the zero count lets a later finalizer find nothing to unlink.
void menu_release_actors(MenuHost *host)
{
    free(host->actors);
    host->actors = nullptr;
    host->actor_count = host->actor_capacity = 0;
}

/* ------------------------------------------------------------------ */
/* Applying and stepping                                                */

void menu_actor_apply(MenuActor *actor)
{
    UiWidget *w = menu_self_widget(actor->widget);
    if (!w)
        return;
    switch (actor->kind) {
    case MENU_ACTOR_FADE:
    case MENU_ACTOR_BLINK:
        w->opacity = actor->current[0];
        break;
    case MENU_ACTOR_MOVE:
        w->x = actor->current[0];
        w->y = actor->current[1];
        w->zoom = actor->current[2];
        break;
    case MENU_ACTOR_SCALE:
        w->scale_x = actor->current[0];
        w->scale_y = actor->current[1];
        break;
    case MENU_ACTOR_ROTATE:
        w->rotation = actor->current[0];
        break;
    default:
        break;
    }
}

// The value the channel is heading for. The out flag alone chooses the end, so flipping it
// reverses the animation from wherever it stands.
static float menu_actor_target(const MenuActor *actor, int channel)
{
    return actor->out ? actor->out_value[channel] : actor->in_value[channel];
}

static void menu_actor_step_chase(MenuActor *actor, UiWidget *w, float dt)
{
    // While out is set the widget is written back to its base on every step, so nothing else can
    // move it for long until the actor is stopped or sent in again.
    if (actor->out) {
        w->x = actor->chase_base_x;
        w->y = actor->chase_base_y;
        return;
    }
    actor->chase_phase += (double)dt * 60.0;
    while (actor->chase_phase >= MENU_FRAME_WHOLE) {
        actor->chase_phase -= 1.0;
        actor->angle = (int32_t)fmodf((float)actor->angle + actor->step, 360.0f);
    }
    // x swings to both sides of the base, while the absolute sine lets y go only to smaller
    // values. With range_y 16, both 90 and 270 degrees give base - 16, so one turn makes two hops.
    float s = sinf((float)actor->angle * MENU_DEGREE);
    w->x = actor->chase_base_x + s * actor->range_x;
    w->y = actor->chase_base_y - fabsf(s) * actor->range_y;
}

// Keeps the offset the two widgets had at construction. If the widget began at x 100 and the
// anchor at 40, an anchor now at 55 puts the widget at 55 + 100 - 40 = 115. An axis without its
// follow flag is not written.
static void menu_actor_step_anchor(MenuActor *actor, UiWidget *w)
{
    UiWidget *anchor = actor->anchor ? menu_self_widget(actor->anchor) : nullptr;
    if (!anchor)
        return;
    if (actor->follow_x)
        w->x = anchor->x + actor->base_x - actor->anchor_base_x;
    if (actor->follow_y)
        w->y = anchor->y + actor->base_y - actor->anchor_base_y;
}

/* Scale and rotate ease toward the target by a share of the distance
 * that does not depend on the frame length. */
static void menu_actor_step_ease(MenuActor *actor, float dt)
{
    // What remains after n frames is (1 - ratio)^n of the distance. With ratio 0.3, one frame
    // covers 0.3 and a double-length frame 1 - 0.7 * 0.7 = 0.51, the same as two single ones.
    float k = 1.0f - powf(1.0f - actor->ratio, dt * 60.0f);
    for (int c = 0; c < 3; c++) {
        float target = menu_actor_target(actor, c);
        actor->current[c] += (target - actor->current[c]) * k;
        // Easing alone only creeps closer, so the last 0.001 is snapped. The equality test for the
        // repeat below depends on this.
        if (fabsf(target - actor->current[c]) < 0.001f)
            actor->current[c] = target;
    }
    // Only scale turns round here. For a rotate actor, repeat means the direction of turning, see
    // menu_actor_set_destination.
    if (actor->kind == MENU_ACTOR_SCALE && actor->repeat && actor->current[0] == menu_actor_target(actor, 0)) {
        actor->out = !actor->out;
        actor->pause = actor->over;
    }
}

/* Fade and move advance in whole 1/60 s frames; the phase keeps the rest
 * (and the frames of a pause that began in this step). */
static void menu_actor_step_frames(MenuActor *actor, float dt)
{
    actor->frame_phase += (double)dt * 60.0;
    while (actor->frame_phase >= MENU_FRAME_WHOLE) {
        actor->frame_phase -= 1.0;
        for (int c = 0; c < 3; c++) {
            float target = menu_actor_target(actor, c);
            float current = actor->current[c];
            if (actor->kind == MENU_ACTOR_MOVE) {
                // Covers a fixed share of what is left in each frame: with ratio 0.3 a distance of
                // 100 shrinks to 70, then to 49. The period plays no part in a move.
                actor->current[c] = current + (target - current) * actor->ratio;
                continue;
            }
            // Linear speed that crosses the whole in-out range in one period: from 0 to 1 in 0.25
            // s is 1/15 per frame. A fade reversed halfway keeps this speed and so takes half the
            // time.
            float step = fabsf(actor->in_value[c] - actor->out_value[c]) / (actor->period * 60.0f);
            if (current > target)
                step = -step;
            float next = current + step;
            // Clamps an overshoot: 0.95 plus 1/15 would pass 1 and becomes exactly 1. The repeat
            // test compares for equality and relies on it.
            if ((step >= 0 && next >= target) || (step < 0 && next <= target))
                next = target;
            actor->current[c] = next;
        }
        // Channel 0 alone decides that the end is reached. With no pause the loop goes on in the
        // other direction, using up the frames left in this step.
        if (actor->repeat && actor->current[0] == menu_actor_target(actor, 0)) {
            actor->pause = actor->over;
            actor->out = !actor->out;
            if (actor->pause > 0)
                break;
        }
    }
}

/* Fade and blink actors run only on widgets that were drawn in the latest
 * frame, so that an animation never passes unseen. */
static int menu_actor_advances(MenuHost *host, MenuActor *actor, UiWidget *w)
{
    if (actor->kind != MENU_ACTOR_FADE && actor->kind != MENU_ACTOR_BLINK)
        return 1;
    int32_t stamp = ui_frame_stamp(host->ui);
    // A stamp of 0 holds nothing back. Otherwise the widget must carry the stamp of the latest
    // frame.
    if (stamp == 0 || w->drawn_stamp == stamp)
        return 1;
    return actor->kind == MENU_ACTOR_FADE && menu_is_arrow_partner(host, actor);
}

static void menu_actor_step(MenuHost *host, MenuActor *actor, float dt)
{
    UiWidget *w = menu_self_widget(actor->widget);
    int32_t top = host->page_depth > 0 ? host->page_stack[host->page_depth - 1] : -1;
    // An actor moves only while its widget's page is on top of the stack. On a covered page it
    // keeps its values, phase and pause, and goes on from there when the page is on top again.
    if (!actor->running || !w || top < 0 || w->page != top)
        return;
    if (actor->kind == MENU_ACTOR_CHASE) {
        menu_actor_step_chase(actor, w, dt);
        return;
    }
    if (actor->kind == MENU_ACTOR_ANCHOR) {
        menu_actor_step_anchor(actor, w);
        return;
    }
    // An actor with a partner has no motion of its own: it mirrors the partner's value within its
    // own range. With in 1 and out 0, a partner at 0.3 gives 1 + 0 - 0.3 = 0.7, so the two stay
    // opposite without drifting apart.
    MenuActor *partner = menu_find_arrow_partner(host, actor);
    if (partner) {
        actor->out = !partner->out;
        for (int c = 0; c < 3; c++)
            actor->current[c] = actor->in_value[c] + actor->out_value[c] - partner->current[c];
        menu_actor_apply(actor);
        return;
    }
    if (!menu_actor_advances(host, actor, w))
        return;
    switch (actor->kind) {
    case MENU_ACTOR_BLINK:
        // Wraps at two periods: the first half shows the in value, the second the out value. With
        // period 0.25, an elapsed time of 0.3 shows out and 0.5 starts over.
        actor->elapsed = fmodf(dt + actor->elapsed, 2.0f * actor->period);
        actor->current[0] = actor->period > actor->elapsed ? actor->in_value[0] : actor->out_value[0];
        break;
    case MENU_ACTOR_SCALE:
    case MENU_ACTOR_ROTATE:
        menu_actor_step_ease(actor, dt);
        break;
    default:
        // The pause uses up whole steps, including the one in which it reaches 0, and adds nothing
        // to the frame phase. Clearing repeat makes the fade ignore what is left of it.
        if (actor->kind == MENU_ACTOR_FADE && actor->repeat && actor->pause > 0) {
            actor->pause = fmaxf(0.0f, actor->pause - dt);
            return;
        }
        menu_actor_step_frames(actor, dt);
        break;
    }
    menu_actor_apply(actor);
}

void menu_step_actors(MenuHost *host, float seconds)
{
    if (!host)
        return;
    // A long stall counts as 0.1 s at most, about six frames, so animations do not leap ahead.
    // Negative and NaN times fail both comparisons and become 0.
    float dt = seconds > 0.1f ? 0.1f : seconds > 0 ? seconds : 0.0f;
    for (int32_t i = 0; i < host->actor_count; i++)
        menu_actor_step(host, host->actors[i], dt);
}

/* ------------------------------------------------------------------ */
/* Methods                                                              */

static void menu_actor_jump(MenuActor *actor, int to_end)
{
    int use_out = to_end ? actor->out : !actor->out;
    for (int c = 0; c < 3; c++)
        actor->current[c] = use_out ? actor->out_value[c] : actor->in_value[c];
}

// One native serves all the method names; data carries the name that menu_actor_get bound. A name
// added here must also be listed in menu_actor_has_method, or scripts cannot reach it.
static int32_t menu_actor_method(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
{
    const char *name = (const char *)data;
    MenuActor *actor = self ? (MenuActor *)adhoc_object_user_data(self) : nullptr;
    adhoc_make_nil(out);
    if (!actor)
        return 0;
    // Jumps to the target at once but leaves the running flag as it was.
    if (strcmp(name, "warp") == 0) {
        menu_actor_jump(actor, 1);
        actor->pause = actor->over;
        menu_actor_apply(actor);
    } else if (strcmp(name, "start") == 0) {
        actor->elapsed = 0;
        actor->running = 1;
    } else if (strcmp(name, "stop") == 0) {
        actor->running = 0;
    } else if (strcmp(name, "reset") == 0 || strcmp(name, "restart") == 0) {
        actor->elapsed = 0;
        actor->running = 1;
        menu_actor_jump(actor, 0);
        menu_actor_apply(actor);
    } else if (strcmp(name, "doStart") == 0 || strcmp(name, "doStop") == 0) {
        actor->chase_phase = 0;
        actor->angle = 0;
        actor->running = 1;
        actor->out = strcmp(name, "doStop") == 0;
        UiWidget *w = menu_self_widget(actor->widget);
        if (actor->out && w) {
            w->x = actor->chase_base_x;
            w->y = actor->chase_base_y;
        }
    }
    return 0;
}

static int menu_actor_has_method(const MenuActor *actor, const char *name)
{
    static const char *const common[] = {"warp", "start", "stop", "reset", "restart"};
    for (const char *method : common)
        if (strcmp(name, method) == 0)
            return 1;
    return actor->kind == MENU_ACTOR_CHASE && (strcmp(name, "doStart") == 0 || strcmp(name, "doStop") == 0);
}

/* ------------------------------------------------------------------ */
/* Properties                                                           */

static int menu_finite_number(const AdhocValue *value, double *out)
{
    if (!adhoc_is_number(value))
        return 0;
    *out = adhoc_to_double(value);
    return isfinite(*out);
}

// Returns 0 for names it does not handle, which include "over" and "destination". The chase tests
// come first because "period" means something else for that kind.
int32_t menu_actor_get(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    MenuActor *actor = (MenuActor *)adhoc_object_user_data(object);
    if (!actor || !name)
        return 0;
    int chase = actor->kind == MENU_ACTOR_CHASE, move = actor->kind == MENU_ACTOR_MOVE;
    if (chase && strcmp(name, "floating_range_x") == 0)
        adhoc_make_float(out, actor->range_x);
    else if (chase && strcmp(name, "floating_range_y") == 0)
        adhoc_make_float(out, actor->range_y);
    else if (chase && strcmp(name, "period") == 0)
        adhoc_make_float(out, 360.0f / (actor->step * 60.0f));
    else if (move && strcmp(name, "destinationX") == 0)
        adhoc_make_float(out, actor->out_value[0]);
    else if (move && strcmp(name, "destinationY") == 0)
        adhoc_make_float(out, actor->out_value[1]);
    else if (strcmp(name, "out") == 0)
        adhoc_make_bool(out, actor->out);
    else if (strcmp(name, "repeat") == 0)
        adhoc_make_bool(out, actor->repeat);
    else if (strcmp(name, "period") == 0)
        adhoc_make_float(out, actor->period);
    else if (strcmp(name, "ratio") == 0)
        adhoc_make_float(out, actor->ratio);
    else if (menu_actor_has_method(actor, name)) {
        // Each read of a method name makes a new native bound to this object, with the interned
        // name as its data for menu_actor_method to compare.
        AdhocValue fn;
        adhoc_make_native(&fn, ctx, name, menu_actor_method, (void *)adhoc_intern(ctx, name));
        adhoc_bind_method(out, ctx, object, &fn);
    } else
        return 0;
    return 1;
}

/* A panel that a move actor slides off the screen takes the focus cursor
 * with it: park the cursor when the actor's widget holds the top page's
 * focus (itself or an ancestor of the focused widget). */
static void menu_actor_park_cursor(MenuActor *actor)
{
    MenuHost *host = actor->host;
    float y = actor->out_value[1];
    // Only a vertical target outside 0 to 479 counts as off the screen: 480 and -1 park the
    // cursor, 200 does not, and x is not looked at. It also needs at least two pages on the stack
    // and no page entry in progress.
    if (host->page_entry_depth != 0 || host->page_depth < 2 || !(y >= 480.0f || y < 0.0f))
        return;
    int32_t top = host->page_stack[host->page_depth - 1];
    UiWidget *w = menu_self_widget(actor->widget);
    UiWidget *focus = top >= 0 && top < host->page_count ? host->page_focus[top] : nullptr;
    for (UiWidget *up = focus; up && w; up = up->parent) {
        if (up == w) {
            ui_set_cursor_parked(host->ui, 1);
            return;
        }
    }
}

// Turns an angle into a target that is reached in one direction: upward with repeat, downward
// without. From 350 to 10 the remainder is -340; with repeat it becomes +20 and the target 370,
// without it the target is 10. The target may therefore lie outside 0 to 360.
static void menu_actor_set_destination(MenuActor *actor, double value)
{
    float current = actor->current[0];
    float d = fmodf((float)value - current, 360.0f);
    if (actor->repeat && d < 0)
        d += 360.0f;
    else if (!actor->repeat && d > 0)
        d -= 360.0f;
    actor->in_value[0] = current + d;
    actor->out = 0;
    actor->running = 1;
}

// A handled name returns 1 even when its value is refused; the old value then stays and the script
// sees no error.
int32_t menu_actor_set(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *value)
{
    MenuActor *actor = (MenuActor *)adhoc_object_user_data(object);
    if (!actor || !name || !value)
        return 0;
    int chase = actor->kind == MENU_ACTOR_CHASE, move = actor->kind == MENU_ACTOR_MOVE;
    double v = 0;
    int finite = menu_finite_number(value, &v);
    if (chase && (strcmp(name, "floating_range_x") == 0 || strcmp(name, "floating_range_y") == 0)) {
        // Index 15 is the letter after "floating_range_", as index 11 is the letter after
        // "destination" further down.
        if (finite)
            (name[15] == 'x' ? actor->range_x : actor->range_y) = menu_number_to_float(v);
    } else if (chase && strcmp(name, "period") == 0) {
        // Converts seconds per turn to degrees per frame: 0.5 s gives 360 / 30 = 12. The check
        // below refuses a period so small or so large that the step overflows or vanishes, since
        // the getter divides by it.
        float step = finite && v > 0 ? (float)(360.0 / (v * 60.0)) : 0.0f;
        if (isfinite(step) && step > 0)
            actor->step = step;
    } else if (move && (strcmp(name, "destinationX") == 0 || strcmp(name, "destinationY") == 0)) {
        if (finite)
            actor->out_value[name[11] == 'X' ? 0 : 1] = menu_number_to_float(v);
    } else if (strcmp(name, "out") == 0) {
        // Writing out also starts a stopped actor, even if the flag keeps its value.
        actor->out = adhoc_is_true(value);
        actor->running = 1;
        if (move && !actor->out)
            ui_set_cursor_parked(actor->host->ui, 0);
        else if (move)
            menu_actor_park_cursor(actor);
    } else if (strcmp(name, "repeat") == 0) {
        actor->repeat = adhoc_is_true(value);
    } else if (strcmp(name, "period") == 0) {
        if (finite && v > 0)
            actor->period = menu_number_to_float(v);
    } else if (strcmp(name, "ratio") == 0) {
        // The range keeps 1 - ratio between 0 and 1, as the power in menu_actor_step_ease needs; a
        // ratio above 1 would give a negative base and NaN.
        if (finite && v > 0 && v <= 1)
            actor->ratio = (float)v;
    } else {
        /* "over" and "destination" also stay plain members, read back as written */
        if (strcmp(name, "over") == 0 && finite && v >= 0 && v <= 60)
            actor->over = (float)v;
        else if (strcmp(name, "destination") == 0 && actor->kind == MENU_ACTOR_ROTATE && finite)
            menu_actor_set_destination(actor, v);
        return 0;
    }
    return 1;
}

/* ------------------------------------------------------------------ */
/* The type and the constructor                                         */

static void menu_actor_mark(AdhocContext *ctx, AdhocObject *object)
{
    MenuActor *actor = (MenuActor *)adhoc_object_user_data(object);
    if (!actor)
        return;
    AdhocValue v;
    AdhocObject *held[] = {actor->widget, actor->anchor};
    for (AdhocObject *o : held) {
        if (!o)
            continue;
        adhoc_make_object_value(&v, o);
        adhoc_mark_value(ctx, &v);
    }
}

// Unlinks before freeing, since menu_step_actors would otherwise follow a dangling pointer in the
// host's list.
static void menu_actor_finalize(AdhocObject *object)
{
    MenuActor *actor = (MenuActor *)adhoc_object_user_data(object);
    if (!actor)
        return;
    menu_actor_unlink(actor);
    free(actor);
}

const AdhocNativeType menu_actor_type = {
    "actor", menu_actor_get, menu_actor_set, menu_actor_mark, menu_actor_finalize, nullptr, nullptr,
};

// An explicit nil counts as missing, so a script can skip an argument and still give a later one.
static int menu_arg_given(int32_t argc, const AdhocValue *argv, int32_t index)
{
    return index < argc && adhoc_value_type(&argv[index]) != ADHOC_NIL;
}

static float menu_arg_or(int32_t argc, const AdhocValue *argv, int32_t index, float fallback)
{
    return menu_arg_given(argc, argv, index) ? menu_number_to_float(adhoc_to_double(&argv[index])) : fallback;
}

/* The out values of channels 0 and 1 of a move or scale actor: one value
 * serves for both. */
static void menu_actor_destination(MenuActor *actor, int32_t argc, const AdhocValue *argv)
{
    actor->out_value[0] = menu_arg_or(argc, argv, 1, 0.0f);
    // For a scale actor, one argument of 2 gives 2 on both axes; with no arguments both are 0.
    actor->out_value[1] = menu_arg_given(argc, argv, 2) ? menu_arg_or(argc, argv, 2, 0.0f) : actor->out_value[0];
}

static void menu_stop_license_moves(MenuHost *host, AdhocObject *widget)
{
    for (int32_t i = 0; i < host->actor_count; i++)
        if (host->actors[i]->kind == MENU_ACTOR_MOVE && host->actors[i]->widget == widget)
            host->actors[i]->running = 0;
}

// Reads the arguments by kind and takes the widget's present state as the starting point. Returns
// 0 only for an anchor actor without a second widget; the caller then frees the record.
static int menu_actor_fill(MenuActor *actor, int32_t argc, const AdhocValue *argv, UiWidget *w)
{
    for (int c = 0; c < 3; c++)
        actor->in_value[c] = actor->out_value[c] = 1.0f;
    switch (actor->kind) {
    case MENU_ACTOR_FADE:
    case MENU_ACTOR_BLINK:
        actor->in_value[0] = menu_arg_or(argc, argv, 1, 1.0f);
        actor->in_value[1] = 0;
        actor->out_value[0] = actor->out_value[1] = menu_arg_or(argc, argv, 2, 0.0f);
        break;
    case MENU_ACTOR_MOVE:
        // The in position is where the widget stands now, so clearing out later brings it back
        // here. The zoom keeps 1 as its in value, and a third argument that is not positive leaves
        // its out value at 1 too.
        actor->in_value[0] = w->x;
        actor->in_value[1] = w->y;
        menu_actor_destination(actor, argc, argv);
        if (menu_arg_given(argc, argv, 3) && adhoc_to_double(&argv[3]) > 0)
            actor->out_value[2] = menu_arg_or(argc, argv, 3, 1.0f);
        break;
    case MENU_ACTOR_SCALE:
        actor->in_value[0] = w->scale_x;
        actor->in_value[1] = w->scale_y;
        menu_actor_destination(actor, argc, argv);
        break;
    case MENU_ACTOR_ROTATE:
        actor->in_value[0] = actor->out_value[0] = menu_arg_or(argc, argv, 1, 1.0f);
        actor->in_value[1] = 0;
        actor->out_value[1] = menu_arg_or(argc, argv, 2, 0.0f);
        // Without a third argument a rotate actor turns upward.
        actor->repeat = argc > 2 ? adhoc_is_true(&argv[2]) : 1;
        break;
    case MENU_ACTOR_ANCHOR: {
        UiWidget *anchor = argc > 1 ? menu_widget_of(&argv[1]) : nullptr;
        if (!anchor)
            return 0;
        // The object is kept rather than the widget pointer, and menu_actor_step_anchor looks the
        // widget up again in each step.
        actor->anchor = adhoc_as_object(&argv[1], ADHOC_KIND_OBJECT);
        actor->base_x = w->x;
        actor->base_y = w->y;
        actor->anchor_base_x = anchor->x;
        actor->anchor_base_y = anchor->y;
        actor->follow_x = argc > 2 && adhoc_is_true(&argv[2]);
        actor->follow_y = argc > 3 && adhoc_is_true(&argv[3]);
        break;
    }
    default:
        actor->chase_base_x = w->x;
        actor->chase_base_y = w->y;
        // A chase actor starts at rest on its base and floats only after doStart or after out is
        // cleared. The default step of 8.5 degrees reads back as a period of about 0.71 s.
        actor->out = 1;
        actor->step = 8.5f;
        actor->range_x = 0;
        actor->range_y = 16;
        break;
    }
    // Starts at the in values. As out is clear except for chase, a new fade, move or scale actor
    // is already at its target and does not travel until out is set or it is reset.
    for (int c = 0; c < 3; c++)
        actor->current[c] = actor->in_value[c];
    return 1;
}

// Reports the name but returns an object with stub methods instead of an error, so a script that
// makes and drives such an actor can go on.
static int32_t menu_unsupported_actor(AdhocContext *ctx, const char *name, AdhocValue *out)
{
    adhoc_report(ctx, "unsupported actor: %s", name);
    AdhocObject *object = adhoc_new_object(ctx, name, nullptr, nullptr, nullptr);
    adhoc_make_object_value(out, object);
    static const char *const methods[] = {"warp", "reset", "start", "stop", "restart"};
    for (const char *method : methods)
        menu_store_bound_native(ctx, object, method, menu_native_nil, nullptr);
    return 0;
}

int32_t menu_new_actor(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                       AdhocValue *out)
{
    const char *name = data ? (const char *)data : "";
    int32_t kind = -1;
    for (const auto &c : menu_actor_classes)
        if (strcmp(c.name, name) == 0)
            kind = c.kind;
    if (kind < 0)
        return menu_unsupported_actor(ctx, name, out);
    MenuHost *host = menu_host_of(ctx);
    UiWidget *w = argc > 0 ? menu_widget_of(&argv[0]) : nullptr;
    if (!w || !host)
        return adhoc_error(ctx, "actor requires a widget");
    // The zeroed record gives the state not set below: out clear, no pause, no elapsed time and no
    // phase.
    MenuActor *actor = (MenuActor *)calloc(1, sizeof(*actor));
    if (!actor)
        return adhoc_error(ctx, "out of memory");
    actor->kind = kind;
    actor->host = host;
    actor->widget = adhoc_as_object(&argv[0], ADHOC_KIND_OBJECT);
    actor->running = 1;
    actor->period = 0.25f;
    actor->ratio = 0.3f;
    if (!menu_actor_fill(actor, argc, argv, w)) {
        free(actor);
        return adhoc_error(ctx, "MAnchorActor requires two widgets");
    }
    // Must run before the new actor is linked, or it would stop that one as well. Stopping the
    // earlier moves keeps them from writing the same position fields.
    if (kind == MENU_ACTOR_MOVE && menu_project_module_is(host, "LicenseProject") && ui_find_child(w, "Info"))
        menu_stop_license_moves(host, actor->widget);
    if (!menu_actor_link(host, actor)) {
        free(actor);
        return adhoc_error(ctx, "out of memory");
    }
    // From here the script object owns the record, and its finalizer unlinks and frees it. The
    // failure paths above free it by hand because no object exists yet.
    adhoc_make_object_value(out, adhoc_new_object(ctx, name, nullptr, &menu_actor_type, actor));
    return 0;
}
