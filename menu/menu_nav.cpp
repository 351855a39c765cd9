/*
 * menu_nav.cpp: the widget a direction key moves the focus to. Every
 * focusable widget of the page becomes a candidate with a source and a
 * target rectangle (clipped to scroll areas), turned into a frame in
 * which the move goes toward larger x; the nearest candidate ahead that
 * overlaps the focused widget across the move wins, with the widgets of
 * the focused widget's navigate box first. When nothing lies ahead the
 * search can wrap around to the widgets behind.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <string.h>

/* Bounds in the direction frame stay within this. */
#define MENU_NAV_BOUND 999999.0f
/* Widgets behind the focus count as lying this far ahead when wrapping. */
#define MENU_NAV_WRAP_SHIFT 10000.0f

typedef struct MenuRect {
    float x0, y0, x1, y1;
} MenuRect;

typedef struct NavCandidate {
    int32_t serial; /* 1-based, in collection order */
    int32_t depth;  /* 1 inside the focused widget's navigate box */
    MenuRect source, target;
    UiWidget *widget;
} NavCandidate;

typedef struct NavQuery {
    float clip_angle;
    int32_t start_front;
    int32_t wraparound;
    int32_t serial;
    MenuRect source;
} NavQuery;

typedef struct NavCollection {
    NavCandidate items[MENU_FOCUS_LIST_MAX];
    int32_t count;
    const UiWidget *box;
    int32_t direction;
    int no_clip;
} NavCollection;

static int menu_rect_empty(const MenuRect *r)
{
    return !(r->x1 > r->x0) || !(r->y1 > r->y0);
}

static MenuRect menu_rect_intersect(MenuRect a, const MenuRect *c)
{
    MenuRect r = {fmaxf(a.x0, c->x0), fmaxf(a.y0, c->y0), fminf(a.x1, c->x1), fminf(a.y1, c->y1)};
    return r;
}

/* An empty intersection keeps only its top-left corner. */
static MenuRect menu_rect_clip(MenuRect a, const MenuRect *c)
{
    MenuRect r = menu_rect_intersect(a, c);
    if (menu_rect_empty(&r))
        r.x1 = r.x0, r.y1 = r.y0;
    return r;
}

/* A rectangle property {left, top, right, bottom} relative to the widget
 * ({0, 0, w, h} without one), moved to where the widget lies on the page. */
static MenuRect menu_nav_rect(const UiWidget *w, const char *property)
{
    double r[4] = {0, 0, w->w, w->h};
    if (property)
        ui_node_numbers(w->node, property, r, 4);
    float ox = 0, oy = 0;
    for (const UiWidget *a = w; a; a = a->parent) {
        ox += a->x;
        oy += a->y;
    }
    MenuRect out = {(float)r[0] + ox, (float)r[1] + oy, (float)r[2] + ox, (float)r[3] + oy};
    return out;
}

static float menu_nav_limit(float v)
{
    return v < -MENU_NAV_BOUND ? -MENU_NAV_BOUND : v > MENU_NAV_BOUND ? MENU_NAV_BOUND : v;
}

/* The bounding box of the four edge midpoints, in the frame where the
 * move goes toward larger x. */
static MenuRect menu_nav_rotate_rect(const MenuRect *r, int32_t direction)
{
    static const float dirs[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
    float a = dirs[direction & 3][0], b = dirs[direction & 3][1];
    float mx = (r->x0 + r->x1) / 2, my = (r->y0 + r->y1) / 2;
    const float points[4][2] = {{mx, r->y0}, {mx, r->y1}, {r->x0, my}, {r->x1, my}};
    MenuRect out = {INFINITY, INFINITY, -INFINITY, -INFINITY};
    for (const auto &p : points) {
        float along = a * p[0] + b * p[1], across = a * p[1] - b * p[0];
        out.x0 = fminf(out.x0, along);
        out.x1 = fmaxf(out.x1, along);
        out.y0 = fminf(out.y0, across);
        out.y1 = fmaxf(out.y1, across);
    }
    out.x0 = menu_nav_limit(out.x0);
    out.y0 = menu_nav_limit(out.y0);
    out.x1 = menu_nav_limit(out.x1);
    out.y1 = menu_nav_limit(out.y1);
    return out;
}

static void menu_nav_collect(NavCollection *c, UiWidget *w, const MenuRect *clip, int32_t depth)
{
    if (!w->visible || w->insensitive || c->count >= MENU_FOCUS_LIST_MAX)
        return;
    MenuRect own = menu_nav_rect(w, nullptr);
    if (menu_widget_can_focus(w)) {
        MenuRect source = menu_nav_rect(w, "navigate_source"), target = menu_nav_rect(w, "navigate_target");
        int candidate = 1;
        if (!c->no_clip && clip && !menu_rect_empty(clip)) {
            source = menu_rect_clip(source, clip);
            target = menu_rect_clip(target, clip);
            MenuRect clipped = menu_rect_intersect(own, clip);
            candidate = !menu_rect_empty(&clipped);
        }
        if (candidate) {
            NavCandidate *n = &c->items[c->count];
            n->serial = c->count + 1;
            n->depth = depth;
            n->source = menu_nav_rotate_rect(&source, c->direction);
            n->target = menu_nav_rotate_rect(&target, c->direction);
            n->widget = w;
            c->count++;
            return;
        }
    }
    MenuRect inner;
    const MenuRect *child_clip = clip;
    int32_t child_depth = depth;
    if (w == c->box) {
        inner = own;
        child_clip = &inner;
        child_depth = depth + 1;
    }
    if (ui_node_number(w->node, "clip", 0) != 0) {
        inner = child_clip ? menu_rect_clip(own, child_clip) : own;
        child_clip = &inner;
    }
    for (int32_t i = 0; i < w->child_count; i++)
        menu_nav_collect(c, w->children[i], child_clip, child_depth);
}

static const NavCandidate *menu_nav_find(const NavCollection *c, const UiWidget *w)
{
    const NavCandidate *found = nullptr;
    for (int32_t i = 0; i < c->count; i++)
        if (c->items[i].widget == w)
            found = &c->items[i];
    return found;
}

typedef struct NavScore {
    float distance, angle;
} NavScore;

static int menu_nav_test(const NavQuery *q, MenuRect s, MenuRect t, float shift, NavScore *score)
{
    s.x0 += shift, s.x1 += shift, t.x0 += shift, t.x1 += shift;
    const MenuRect *r = &q->source;
    if (!((s.x0 + s.x1) / 2 > (r->x0 + r->x1) / 2))
        return 0;
    float edge = q->start_front ? r->x1 : r->x0;
    float e = t.x0 - edge + 1, f = t.x1 - edge + 1;
    if (!(r->y0 >= t.y1 || t.y0 >= r->y1)) {
        if (e < 0 && f < 0)
            return 0;
        score->distance = e < 0 ? f : f < 0 ? e : fminf(e, f);
        score->angle = 0;
        return 1;
    }
    float gap = r->y0 >= t.y1 ? r->y0 - t.y1 : t.y0 - r->y1;
    float along = fabsf(f) <= fabsf(e) ? f : e;
    score->distance = sqrtf(gap * gap + along * along);
    score->angle = atan2f(gap, along) * (180.0f / 3.14159265358979f);
    return score->angle < q->clip_angle;
}

static float menu_nav_across_offset(const NavQuery *q, const NavCandidate *n)
{
    return fabsf((n->source.y0 + n->source.y1) / 2 - (q->source.y0 + q->source.y1) / 2);
}

/* 1 when the candidate beats the best so far. */
static int menu_nav_better(const NavQuery *q, const NavCandidate *cand, const NavCandidate *best)
{
    for (float shift = 0;; shift = MENU_NAV_WRAP_SHIFT) {
        NavScore a = {0, 0}, b = {0, 0};
        int cand_ok = cand->serial != q->serial && menu_nav_test(q, cand->source, cand->target, shift, &a);
        int best_ok = best->serial != q->serial && menu_nav_test(q, best->source, best->target, shift, &b);
        if (cand_ok && best_ok) {
            if (cand->depth != best->depth)
                return cand->depth > best->depth;
            if (a.angle != b.angle)
                return a.angle < b.angle;
            if (a.distance != b.distance)
                return a.distance < b.distance;
            float ca = menu_nav_across_offset(q, cand), cb = menu_nav_across_offset(q, best);
            if (ca != cb)
                return ca < cb;
            return cand->serial < best->serial;
        }
        if (cand_ok || best_ok)
            return cand_ok;
        if (!q->wraparound || shift != 0)
            return 0;
    }
}

int32_t menu_nav_search(UiWidget *page_root, UiWidget **list, int32_t count, int32_t current, int32_t direction)
{
    if (!page_root || !list || current < 0 || current >= count || direction < 0 || direction > 3)
        return current;
    NavCollection c;
    c.count = 0;
    c.box = nullptr;
    c.direction = direction;
    c.no_clip = 0;
    for (const UiWidget *w = list[current]; w && !c.box; w = w->parent)
        if (ui_node_number(w->node, "navigate_box", 0) != 0)
            c.box = w;
    menu_nav_collect(&c, page_root, nullptr, 0);
    const NavCandidate *mine = menu_nav_find(&c, list[current]);
    if (!mine)
        return current;
    UiWidget *bg = ui_find_child(list[current], "bg");
    if (menu_rect_empty(&mine->source) || menu_kind_is(bg, "ModelFace")) {
        c.count = 0;
        c.no_clip = 1;
        menu_nav_collect(&c, page_root, nullptr, 0);
        mine = menu_nav_find(&c, list[current]);
        if (!mine)
            return current;
    }
    NavQuery q;
    q.clip_angle = (float)ui_node_number(page_root->node, "navigate_clip_angle", 0);
    q.start_front = menu_number_to_int(ui_node_number(page_root->node, "navigate_start_front", 0));
    q.wraparound = menu_number_to_int(ui_node_number(page_root->node, "navigate_wraparound", 1));
    q.serial = mine->serial;
    q.source = mine->source;
    const NavCandidate *best = mine;
    for (int32_t i = 0; i < c.count; i++)
        if (&c.items[i] != mine && menu_nav_better(&q, &c.items[i], best))
            best = &c.items[i];
    for (int32_t i = 0; i < count; i++)
        if (list[i] == best->widget)
            return i;
    return current;
}
