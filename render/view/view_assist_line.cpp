/*
 * view_assist_line.cpp: the driving line laid on the road during a race.
 * The ribbon follows the computer drivers' line of the running race, is
 * snapped onto the road surface once per course, and shades from blue
 * to red where the player is faster than the line's target speed; speed
 * changes only rewrite its colours.
 */
#include "render/view/view_local.h"

#include "platform/host/host.h"
#include "sim/ai/driver/driver.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Upper bound on samples read from the course line in one build; a count that reaches it is
// refused in view_update_assist_line_at.
const int SAMPLE_CAPACITY = 16384;
const float FULL = 1.9921875f; /* full intensity on the console's colour scale */
const float RIBBON_ALPHA = 0.1484375f;
const float RIBBON_HALF_WIDTH = 0.2f;
const float RIBBON_LIFT = 0.03f;
// When the last sample lies nearer than this to the first, the line is treated as a loop and gets
// a segment joining its ends.
const float CLOSE_DISTANCE = 30.0f;
const float MIN_LENGTH = 1e-4f;
// Least time between two recolours, in nanoseconds: 50 ms, so at most 20 a second.
const uint64_t RECOLOUR_NS = 50000000;
const float RECOLOUR_SPEED = 0.15f;
/* colour writes without alpha, blend 0x44, no depth write, depth test,
 * alpha test "always" at 32, no culling, nearer-or-equal, keep */
const uint8_t RIBBON_STATE[ASSET_STATE_BYTES] = {0, 0, 0, 255, 0x44, 0, 0, 1, 1, 1, 32, 0, 0, 0, 3, 0};
// Probes to each side of a point. With 0.5 m between them the search spans 15 m left and right, 61
// probes in total.
enum { SEARCH_STEPS = 30 };
const float SEARCH_STEP = 0.5f;

int assist_colours_printed;

// Height is left out, so a gap on a slope counts by its length on the map.
float plane_distance(const float a[3], const float b[3])
{
    return hypotf(b[0] - a[0], b[2] - a[2]);
}

// At or below the target speed the vertex is blue, and at a target of 60 % of the speed or less it
// is red. For target 40 and speed 50, ratio is 0.8, c is 0.5 and w is 0.5, an even mix. The floor
// of 1 on the speed keeps a standing car from dividing by zero.
void colour_vertex(AssetVertex *v, float target, float speed)
{
    float ratio = target / fmaxf(speed, 1.0f);
    float c = ratio < 1.0f ? (1.0f - ratio) / 0.4f : 0.0f;
    c = fminf(c, 1.0f);
    float w = (3.0f - 2.0f * c) * c * c;
    float position[3];
    // The memset clears the whole vertex, so the position has to be saved first and put back. This
    // is what lets a finished mesh be recoloured in place.
    memcpy(position, v->position, sizeof position);
    memset(v, 0, sizeof *v);
    memcpy(v->position, position, sizeof position);
    v->color[0] = w * FULL;
    v->color[2] = FULL - w * FULL;
    v->normal[1] = 1.0f;
    v->alpha = RIBBON_ALPHA;
}

/* The ground counts as road within 2 m of the line's height. */
int road_at(const RunwayGrid *grid, float x, float z, float y, float *height)
{
    float h;
    // A miss, a non-finite height or another level of ground more than 2 m off all count as no
    // road, and *height is then left untouched.
    if (!asset_grid_height(grid, x, z, y + 2.0f, &h, NULL) || !isfinite(h) || fabsf(h - y) > 2.0f)
        return 0;
    *height = h;
    return 1;
}

// Works in three stages: a speed for each sample on its own, a smoothing, then two sweeps that
// limit how fast the speed may change along the line. Results are in metres per second.
void target_speeds(const LineSample *samples, const float (*points)[3], int count, float *v)
{
    for (int i = 0; i < count; i++) {
        const LineSample *s = &samples[i];
        float t = 80.0f;
        // A negative byte1 takes precedence over the curve and cuts the top speed by that
        // percentage: -25 gives 0.75 * 80 = 60. Otherwise a turn is limited by v * v / radius =
        // 12, so a radius of 100 gives about 34.6.
        if (s->byte1 < 0)
            t = ((float)s->byte1 / 100.0f + 1.0f) * 80.0f;
        else if (s->turn != 0 && fabsf(s->radius) > 0.5f)
            t = sqrtf(12.0f * fabsf(s->radius));
        // The lower bound of 5 keeps a tight curve or a large cut from bringing the target to zero
        // or below.
        v[i] = fminf(fmaxf(t, 5.0f), 80.0f);
    }
    float *copy = (float *)malloc((size_t)count * sizeof(float));
    if (copy) {
        // Weights neighbours 1-2-1, with indices wrapping at both ends. The copy makes each pass
        // read the previous pass's values rather than ones already changed. If the copy can't be
        // allocated, the speeds go unsmoothed and the build carries on.
        for (int pass = 0; pass < 3; pass++) {
            memcpy(copy, v, (size_t)count * sizeof(float));
            for (int j = 0; j < count; j++)
                v[j] = (2.0f * copy[j] + copy[(j + count - 1) % count] + copy[(j + 1) % count]) / 4.0f;
        }
        free(copy);
    }
    // Braking limit from v * v = u * u + 2 * 9 * d. It must run backwards, so that a slow corner
    // lowers the samples well before it: with 20 at the next sample and 10 m between, this one may
    // be at most sqrt(580), about 24.1.
    for (int j = count - 2; j >= 0; j--)
        v[j] = fminf(v[j], sqrtf(v[j + 1] * v[j + 1] + 18.0f * plane_distance(points[j], points[j + 1])));
    // Acceleration limit, the same formula with 5 in place of 9: 20 at the previous sample and a
    // gap of 10 m allow sqrt(500), about 22.4. It lowers a sample no further than the speed before
    // it, so the braking limit set above still holds.
    for (int i = 1; i < count; i++)
        v[i] = fminf(v[i], sqrtf(v[i - 1] * v[i - 1] + 10.0f * plane_distance(points[i - 1], points[i])));
}

// Moves points in place while walking the line, so a point's direction is taken from a previous
// neighbour that may already have moved.
void pull_onto_road(const RunwayGrid *grid, float (*p)[3], int count, int closed)
{
    int pulled = 0;
    for (int i = 0; i < count; i++) {
        // At the ends of an open line the point stands in for its missing neighbour, which gives a
        // one-sided direction; a closed line wraps round.
        int prev = i > 0 ? i - 1 : (closed ? count - 1 : i);
        int next = i < count - 1 ? i + 1 : (closed ? 0 : i);
        float dx = p[next][0] - p[prev][0], dz = p[next][2] - p[prev][2];
        float len = hypotf(dx, dz);
        // Neighbours in the same place give no direction to search across, and dividing by their
        // distance would spoil the point.
        if (len < MIN_LENGTH)
            continue;
        float x, z, y;
        // Searches at right angles to the direction of travel. The lift is taken off first because
        // the road test compares ground heights, and is added back to the height found. Points
        // already on the road return 0 and stay put.
        if (view_search_road_sideways(grid, p[i][0], p[i][2], p[i][1] - RIBBON_LIFT, dz / len, -dx / len, &x, &z,
                                      &y)) {
            p[i][0] = x;
            p[i][1] = y + RIBBON_LIFT;
            p[i][2] = z;
            pulled++;
        }
    }
    printf("assist: %d of %d samples pulled onto the road\n", pulled, count);
}

// Corners get their colours for speed 0, which is blue for the targets built here. The real
// colours come from view_colour_assist_mesh, which needs the same targets in the same corner
// order.
int append_corner_triangle(AssetModel *m, const float a[3], const float b[3], const float c[3],
                           const float targets[3])
{
    AssetVertex v[3] = {};
    memcpy(v[0].position, a, sizeof v[0].position);
    memcpy(v[1].position, b, sizeof v[1].position);
    memcpy(v[2].position, c, sizeof v[2].position);
    for (int k = 0; k < 3; k++)
        colour_vertex(&v[k], targets[k], 0.0f);
    if (!asset_append_triangle(m, &v[0], &v[1], &v[2], -1))
        return 0;
    // The tag and state are set on the copy stored in the model, which is its last triangle once
    // the append has succeeded.
    AssetTriangle *t = &m->triangles[m->triangle_count - 1];
    t->tag = 1;
    memcpy(t->state, RIBBON_STATE, sizeof t->state);
    return 1;
}

// Drops the uploaded model and the mesh it was made from together. The course name and the built
// flag are left for the caller to reset.
void free_assist(RaceView *view)
{
    render_free_model(view->assist_model);
    view->assist_model = NULL;
    view_free_assist_mesh(&view->assist_mesh);
}

// The decoded model is kept for as long as its uploaded form, and both are released here.
void free_best_line(RaceView *view)
{
    render_free_model(view->best_line_model);
    view->best_line_model = NULL;
    asset_free_model(view->best_line_decoded);
    view->best_line_decoded = NULL;
}

} // namespace

// Returns 1 only when it has found a new place on the road. A point already on the road, no grid,
// no road in reach or a strip one probe wide return 0 and leave the outputs unwritten. The
// direction should have unit length, or the steps are not half a metre.
int view_search_road_sideways(const RunwayGrid *grid, float x, float z, float y, float dir_x, float dir_z,
                              float *out_x, float *out_z, float *out_y)
{
    float h;
    if (!grid || road_at(grid, x, z, y, &h))
        return 0;
    int best_lo = 0, best_hi = 0, found = 0, best_distance = 0;
    // Groups neighbouring road probes into runs and keeps the run whose nearer end is closest to
    // the point. On a tie the earlier run stays, which is the one on the negative side.
    for (int k = -SEARCH_STEPS; k <= SEARCH_STEPS; k++) {
        if (!road_at(grid, x + k * SEARCH_STEP * dir_x, z + k * SEARCH_STEP * dir_z, y, &h))
            continue;
        int lo = k, hi = k;
        while (lo > -SEARCH_STEPS &&
               road_at(grid, x + (lo - 1) * SEARCH_STEP * dir_x, z + (lo - 1) * SEARCH_STEP * dir_z, y, &h))
            lo--;
        while (hi < SEARCH_STEPS &&
               road_at(grid, x + (hi + 1) * SEARCH_STEP * dir_x, z + (hi + 1) * SEARCH_STEP * dir_z, y, &h))
            hi++;
        int distance = lo <= 0 && hi >= 0 ? 0 : (abs(lo) < abs(hi) ? abs(lo) : abs(hi));
        if (!found || distance < best_distance) {
            found = 1;
            best_distance = distance;
            best_lo = lo;
            best_hi = hi;
        }
        // Jumps to the end of the run just measured, so it isn't measured again.
        k = hi;
    }
    if (!found || best_lo == best_hi)
        return 0;
    // Aims for the middle of the run, with a margin of a quarter of its width, at most 0.75 m,
    // from either edge. A run from probe 4 to 10 spans 2 m to 5 m; its middle, 3.5, lies between
    // 2.75 and 4.25 and is used.
    float lo_m = best_lo * SEARCH_STEP, hi_m = best_hi * SEARCH_STEP;
    float shrink = fminf((hi_m - lo_m) / 4.0f, 0.75f);
    float t = fminf(fmaxf((lo_m + hi_m) * 0.5f, lo_m + shrink), hi_m - shrink);
    float nx = x + t * dir_x, nz = z + t * dir_z;
    // The target can fall between two probes, so it is tested itself; this also gives the height
    // to return.
    if (!road_at(grid, nx, nz, y, &h))
        return 0;
    *out_x = nx;
    *out_z = nz;
    *out_y = h;
    return 1;
}

// Clears out before anything else, so a failed build leaves it empty; whatever it held must be
// freed beforehand. On success out owns the model and the targets, to be released with
// view_free_assist_mesh.
int view_build_assist_mesh(const RunwayView *runway, const LineSample *samples, int count, AssistMesh *out)
{
    memset(out, 0, sizeof *out);
    if (!samples || count < 2)
        return 0;
    uint64_t t0 = plat_now_ns();
    if (!assist_colours_printed) {
        assist_colours_printed = 1;
        printf("assist: colours %.3f %.3f %.3f / %.3f %.3f %.3f (from usl0a0007)\n", 0.0, 0.0, (double)FULL,
               (double)FULL, 0.0, 0.0);
    }
    float(*p)[3] = (float(*)[3])malloc((size_t)count * sizeof *p);
    float *v = (float *)malloc((size_t)count * sizeof(float));
    AssetModel *m = (AssetModel *)calloc(1, sizeof(AssetModel));
    // Declared ahead of the first goto, since C++ does not let a jump to fail pass an initialised
    // variable in the same scope. The block around the grid serves the same purpose.
    int closed = 0, segments = 0;
    float *targets = NULL;
    if (!p || !v || !m)
        goto fail;
    {
        RunwayGrid *grid = runway ? asset_build_runway_grid(runway) : NULL;
        for (int i = 0; i < count; i++) {
            float y = samples[i].y, h;
            // Takes the ground height when it is within 10 m of the sample; otherwise, or without
            // a grid, the line's own height stays.
            if (grid && asset_grid_height(grid, samples[i].x, samples[i].z, y + 5.0f, &h, NULL) &&
                fabsf(h - y) <= 10.0f)
                y = h;
            p[i][0] = samples[i].x;
            p[i][1] = y + RIBBON_LIFT;
            p[i][2] = samples[i].z;
        }
        closed = plane_distance(p[count - 1], p[0]) < CLOSE_DISTANCE;
        segments = count - 1 + closed;
        if (grid) {
            pull_onto_road(grid, p, count, closed);
            asset_free_runway_grid(grid);
        }
    }
    target_speeds(samples, p, count, v);
    // Room for two triangles of three corners per segment. Skipped segments leave the tail of the
    // array unused.
    targets = (float *)malloc((size_t)segments * 6 * sizeof(float));
    if (!targets)
        goto fail;
    for (int i = 0; i < segments; i++) {
        int n = (i + 1) % count;
        float dx = p[n][0] - p[i][0], dz = p[n][2] - p[i][2];
        float len = hypotf(dx, dz);
        if (len < MIN_LENGTH)
            continue;
        // A vector across the segment, 0.2 m long, added and subtracted to give a ribbon 0.4 m
        // wide.
        float bx = dz / len * RIBBON_HALF_WIDTH, bz = -dx / len * RIBBON_HALF_WIDTH;
        const float a_minus[3] = {p[i][0] - bx, p[i][1], p[i][2] - bz}, a_plus[3] = {p[i][0] + bx, p[i][1], p[i][2] + bz};
        const float b_minus[3] = {p[n][0] - bx, p[n][1], p[n][2] - bz}, b_plus[3] = {p[n][0] + bx, p[n][1], p[n][2] + bz};
        // Targets are filed by triangle number, not by segment number, so they stay in step with
        // the model when a short segment is skipped. The number must be read before the two
        // appends.
        int t = (int)m->triangle_count;
        // In corner order: the first triangle has two corners at sample i and one at n, the second
        // one at i and two at n.
        const float a_targets[3] = {v[i], v[i], v[n]}, b_targets[3] = {v[i], v[n], v[n]};
        if (!append_corner_triangle(m, a_minus, a_plus, b_plus, a_targets) ||
            !append_corner_triangle(m, a_minus, b_plus, b_minus, b_targets))
            goto fail;
        memcpy(targets + 3 * t, a_targets, sizeof a_targets);
        memcpy(targets + 3 * (t + 1), b_targets, sizeof b_targets);
    }
    // Reached when the samples all sit on practically the same spot.
    if (m->triangle_count == 0)
        goto fail;
    out->model = m;
    out->sample_count = count;
    out->triangle_count = (int32_t)m->triangle_count;
    out->vertex_targets = targets;
    out->build_ms = (double)(plat_now_ns() - t0) / 1e6;
    free(p);
    free(v);
    return 1;
// Any of the buffers may still be null here, which free accepts. The caller's mesh is still as
// zeroed at the top.
fail:
    free(p);
    free(v);
    free(targets);
    asset_free_model(m);
    return 0;
}

// Takes the speed in metres per second and changes the mesh in memory only; the uploaded model
// follows when the caller passes the vertices on.
void view_colour_assist_mesh(AssistMesh *mesh, float speed)
{
    if (!mesh || !mesh->model)
        return;
    for (int32_t t = 0; t < mesh->triangle_count; t++)
        for (int k = 0; k < 3; k++)
            colour_vertex(&mesh->model->triangles[t].v[k], mesh->vertex_targets[3 * t + k], speed);
}

// Zeroing afterwards leaves a mesh that view_colour_assist_mesh ignores and that can be built into
// again.
void view_free_assist_mesh(AssistMesh *mesh)
{
    if (!mesh)
        return;
    asset_free_model(mesh->model);
    free(mesh->vertex_targets);
    memset(mesh, 0, sizeof *mesh);
}

// Only records the choice, which takes effect when a ribbon is next built. Table 0 means there is
// no line, and the next update removes the ribbon.
void view_set_assist_source(RaceView *view, uint32_t table, int32_t line)
{
    if (!view)
        return;
    view->assist_table = table;
    view->assist_line = line;
}

// Returns 1 while a ribbon is ready to draw. Switched off, it frees everything; on the same course
// it at most recolours; on a new course, or with no model yet, it builds. The caller supplies the
// time in nanoseconds.
int view_update_assist_line_at(RaceView *view, const char *course, int on, float speed_kmh, uint64_t now)
{
    if (!view)
        return 0;
    if (!on || !course || !course[0] || view->assist_table == 0) {
        free_assist(view);
        view->assist_course[0] = 0;
        view->assist_built = 0;
        return 0;
    }
    // The targets are in metres per second. Negative speeds count as standing still.
    float speed = speed_kmh > 0.0f ? speed_kmh / 3.6f : 0.0f;
    if (view->assist_model && strcmp(view->assist_course, course) == 0) {
        if (!view->assist_mesh.model)
            return 1;
        // Skips the rewrite for a small change or too soon after the last one. From 100 to 100.5
        // km/h is 0.14 m/s and is ignored. The comparison is with the speed last coloured, so a
        // slow drift adds up until it passes the threshold.
        if ((view->assist_built && fabsf(speed - view->assist_speed) < RECOLOUR_SPEED) ||
            (view->assist_time != 0 && now - view->assist_time < RECOLOUR_NS))
            return 1;
        view_colour_assist_mesh(&view->assist_mesh, speed);
        render_update_model_vertices(view->assist_model, view->assist_mesh.model);
        view->assist_speed = speed;
        view->assist_built = 1;
        view->assist_time = now;
        return 1;
    }
    free_assist(view);
    view->assist_built = 0;
    snprintf(view->assist_course, sizeof view->assist_course, "%s", course);
    // The model is null at this point, so once a scene exists the next call comes back to the
    // build.
    if (!view->scene)
        return 0;
    LineSample *samples = (LineSample *)malloc((size_t)SAMPLE_CAPACITY * sizeof(LineSample));
    if (!samples)
        return 0;
    int32_t active = -1;
    int n = sim_course_sample_line(view->assist_table, view->assist_line, samples, SAMPLE_CAPACITY, &active);
    /* a full buffer is a lap cut short: its ribbon would end mid-course */
    if (n > 1 && n < SAMPLE_CAPACITY && view_build_assist_mesh(&view->scene->runway, samples, n, &view->assist_mesh)) {
        free(samples);
        // Colours before uploading, so the ribbon shows the current speed from its first frame.
        view_colour_assist_mesh(&view->assist_mesh, speed);
        view->assist_model = render_upload_model(view->assist_mesh.model);
        view->assist_speed = speed;
        view->assist_built = 1;
        view->assist_time = now;
        printf("assist line: %s AI line %d, %d points, %d triangles, %.2f ms\n", view->assist_course, active, n,
               view->assist_mesh.triangle_count, view->assist_mesh.build_ms);
        return view->assist_model != NULL;
    }
    free(samples);
    fprintf(stderr, "assist line: no usable AI line for %s (active %d, %d points)\n", view->assist_course, active, n);
    return 0;
}

int view_update_assist_line(RaceView *view, const char *course, int on, float speed_kmh)
{
    return view_update_assist_line_at(view, course, on, speed_kmh, plat_now_ns());
}

// Returns 1 when the course's authored line is loaded. Both success and absence are remembered by
// course name, so repeated calls don't go back to the disc.
int view_load_best_line(RaceView *view, const char *course, int on)
{
    if (!view)
        return 0;
    if (!on || !course || !course[0]) {
        if (!view->best_line_model && !view->best_line_decoded && !view->best_line_course[0])
            return 0;
        free_best_line(view);
        view->best_line_course[0] = 0;
        view->best_line_missing = 0;
        return 0;
    }
    if (strcmp(view->best_line_course, course) == 0) {
        if (view->best_line_model)
            return 1;
        if (view->best_line_missing)
            return 0;
    }
    free_best_line(view);
    snprintf(view->best_line_course, sizeof view->best_line_course, "%s", course);
    view->best_line_missing = 0;
    /* the name becomes part of a disc path */
    int usable = !strchr(course, '/') && !strchr(course, '\\');
    // A disc that won't open returns without marking the line missing, so the next call tries
    // again. A name holding a slash skips the disc and ends up marked missing below.
    DiscVolume *disc = usable ? disc_open_volume(view->disc_path, NULL) : NULL;
    if (usable && !disc)
        return 0;
    // Tried in this order until one loads; a course named abc is looked for first as
    // /crs/bestline/usabc. A file that is absent, doesn't decode or can't be uploaded passes the
    // turn to the next prefix.
    static const char *const regions[] = {"us", "jp", "uk", "kr"};
    for (int r = 0; disc && r < 4 && !view->best_line_model; r++) {
        char path[96];
        snprintf(path, sizeof path, "/crs/bestline/%s%s", regions[r], view->best_line_course);
        uint64_t size = 0;
        void *data = disc_read_file(disc, path, &size);
        if (!data)
            continue;
        AssetDecodeReport report;
        memset(&report, 0, sizeof report);
        AssetModel *m = asset_load_model_report(data, size, -1, -1, &report);
        free(data);
        if (!m) {
            fprintf(stderr, "assist line: %s did not decode (op %d at 0x%zx)\n", path, report.unknown_command,
                   (size_t)report.unknown_position);
            continue;
        }
        view->best_line_model = render_upload_model(m);
        if (!view->best_line_model) {
            asset_free_model(m);
            continue;
        }
        view->best_line_decoded = m;
        printf("assist line: loaded %s, %d triangles\n", path, (int)m->triangle_count);
    }
    disc_close_volume(disc);
    if (view->best_line_model)
        return 1;
    view->best_line_missing = 1;
    fprintf(stderr, "assist line: no authored best line for %s\n", view->best_line_course);
    return 0;
}

// Clearing the names and flags as well makes a later call for the same course load it afresh.
void view_free_driving_lines(RaceView *view)
{
    free_assist(view);
    view->assist_course[0] = 0;
    view->assist_built = 0;
    free_best_line(view);
    view->best_line_course[0] = 0;
    view->best_line_missing = 0;
}
