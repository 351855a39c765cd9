/*
 * view_strike.cpp: the elimination's lightning strike on the race view.
 * The bolt comes down from high above and a little behind the focus car
 * onto its roof, with side branches and three sparks off the roof. Its
 * shape is drawn from the seed and the strike's progress alone, so one
 * progress always gives one picture, and the shape changes 60 times over
 * the strike. Widths are chosen in screen pixels and turned into world
 * units at the car's depth so the bolt is as thick near as far. The 18
 * tubes are uploaded once, sized for their polylines; a frame only
 * rewrites their positions.
 */
#include "render/view/view_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

const float HALO_RGB[3] = {0.65f, 0.80f, 1.00f};
const float CORE_RGB[3] = {0.97f, 0.99f, 1.00f};
enum { BLEND_ALPHA = 0x44, BLEND_ADD = 0x48 };
enum { BOLT_SEGMENTS = VIEW_STRIKE_TUBE_POINTS - 1, SHORT_SEGMENTS = VIEW_STRIKE_BRANCH_POINTS - 1 };
// A segment has four sides of two triangles, so 8 triangles and 24 corners. MAX_CORNERS is enough
// for the longest tube, the bolt.
enum { CORNERS_PER_SEGMENT = 24, MAX_CORNERS = BOLT_SEGMENTS * CORNERS_PER_SEGMENT };
/* mesh slots */
const int BOLT_HALO = 0, BOLT_CORE = 1, BRANCH_HALO = 2, BRANCH_CORE = BRANCH_HALO + (int)VIEW_STRIKE_BRANCHES,
          SPARK_HALO = BRANCH_CORE + (int)VIEW_STRIKE_BRANCHES, SPARK_CORE = SPARK_HALO + (int)VIEW_STRIKE_SPARKS;
// The slots run bolt halo, bolt core, branch halos, branch cores, spark halos, spark cores. The
// check stops the build if the array size and this layout drift apart.
static_assert(SPARK_CORE + (int)VIEW_STRIKE_SPARKS == (int)VIEW_STRIKE_MESHES, "eighteen strike meshes");

const float ROOF_HEIGHT = 1.35f;
const double FADE_FROM = 0.15;

int glerror_logged; /* once a run */

/* A jitter in [-a, a] in steps of a / 100. */
float jitter(uint32_t r, float a)
{
    // r % 201 runs from 0 to 200, so 0 gives -a, 100 gives 0 and 200 gives +a. With a = 4 a
    // remainder of 150 gives 2.
    return ((float)(r % 201u) / 100.0f - 1.0f) * a;
}

int tracing(void)
{
    // The variable merely has to exist; its value is not read.
    return getenv("KIVO_STRIKE_TRACE") != NULL;
}

// Spreads the tube's points evenly by index along the bolt and interpolates between neighbours.
void resample_bolt(const float (*bolt)[3], int count, float out[VIEW_STRIKE_TUBE_POINTS][3])
{
    for (int i = 0; i < VIEW_STRIKE_TUBE_POINTS; i++) {
        float u = (float)i * (float)(count - 1) / (float)(VIEW_STRIKE_TUBE_POINTS - 1);
        int a = (int)floorf(u);
        // The last sample falls on the last bolt point, where reading bolt[a + 1] would run past
        // the end. It is copied exactly, so the tube still ends on the roof.
        if (count < 2 || a >= count - 1) {
            memcpy(out[i], bolt[count - 1], sizeof out[i]);
            continue;
        }
        float f = u - (float)a;
        for (int k = 0; k < 3; k++)
            out[i][k] = bolt[a][k] + (bolt[a + 1][k] - bolt[a][k]) * f;
    }
}

void spark_points(uint32_t *s, const float base[3], int i, float out[VIEW_STRIKE_BRANCH_POINTS][3])
{
    uint32_t r1 = view_strike_next(s);
    // One random number sets both the length, 2.5 to 5.5, and the turn. The turn adds up to 0.99
    // radians to a third of a circle per spark, so the sparks keep apart.
    float length = (float)((r1 - 1u) % 4u) + 2.5f;
    float angle = (float)(r1 % 100u) * 0.01f + (float)i * 2.0943952f;
    // This number is thrown away but still moves the state on. Dropping the call would change this
    // spark's rise and everything drawn after it.
    view_strike_next(s);
    uint32_t r3 = view_strike_next(s);
    float rise = (float)(r3 % 60u) * 0.01f + 0.4f;
    const float step[3] = {cosf(angle) * length, rise * length, sinf(angle) * length};
    for (int p = 0; p < VIEW_STRIKE_BRANCH_POINTS; p++) {
        float f = (float)p / (float)(VIEW_STRIKE_BRANCH_POINTS - 1);
        for (int k = 0; k < 3; k++)
            out[p][k] = base[k] + step[k] * f;
    }
}

// Clearing both pointers makes view_draw_strike_tube skip the mesh from then on.
void free_mesh(StrikeMesh *mesh)
{
    render_free_model(mesh->gpu);
    asset_free_model(mesh->model);
    mesh->gpu = NULL;
    mesh->model = NULL;
}

float dot3(const float a[3], const float b[3])
{
    return a[0] * b[0] + a[1] * b[1] + a[2] * b[2];
}

} // namespace

// A linear congruential step that wraps at 32 bits. All parts of the strike draw from one state,
// so the order and number of calls decide the picture, and one extra call alters everything after
// it.
uint32_t view_strike_next(uint32_t *state)
{
    *state = *state * 1664525u + 1013904223u;
    return *state;
}

// Full brightness up to 0.15, then a four step flicker under a fade that reaches 0 at t = 1. At t
// = 0.5 the step is 8 % 4 = 0, so 0.35 x 0.588 gives about 0.21.
float view_strike_brightness(double t)
{
    if (t < FADE_FROM)
        return 1.0f;
    double fade = fmax(0.0, 1.0 - (t - FADE_FROM) / 0.85);
    static const double flicker[4] = {0.35, 0.8, 0.55, 1.0};
    return (float)(flicker[(int)(t * 17.0) % 4] * fade);
}

void view_set_strike(RaceView *view, double t, int32_t seed)
{
    if (!view)
        return;
    view->strike_time = t;
    // A NaN or negative time turns the strike off. The flag lasts until 1.05, while
    // view_draw_strike stops drawing at 1.0.
    view->strike_active = t >= 0.0 && t < 1.05;
    // Seed 0 is replaced by 1, so both give the same strike.
    view->strike_seed = seed ? (uint32_t)seed : 1u;
}

// Fixes the two ends, then fills the bolt by repeatedly halving it and pushing each midpoint
// aside. The base end stays exactly on the roof, and only the top end is shifted by up to 3 in x
// and z.
void view_strike_bolt(uint32_t *s, const float top[3], const float base[3], float p[VIEW_STRIKE_BOLT_POINTS][3])
{
    float amplitude = (float)(view_strike_next(s) % 4u) + 5.0f;
    p[0][0] = top[0] + jitter(view_strike_next(s), 3.0f);
    p[0][1] = top[1];
    p[0][2] = top[2] + jitter(view_strike_next(s), 3.0f);
    memcpy(p[VIEW_STRIKE_BOLT_POINTS - 1], base, sizeof p[0]);
    // Each pass needs the points of the one before, so the step must shrink from 8 to 1. In a bolt
    // of 17 points it fills 8, then 4 and 12, then 2, 6, 10 and 14, then the odd ones.
    for (int d = 8; d >= 1; d /= 2) {
        for (int i = d; i < VIEW_STRIKE_BOLT_POINTS - 1; i += 2 * d) {
            // Two separate statements fix which random number goes to x and which to z. y gets no
            // jitter, so the heights stay evenly spaced between the two ends.
            float jx = jitter(view_strike_next(s), amplitude);
            float jz = jitter(view_strike_next(s), amplitude);
            for (int k = 0; k < 3; k++)
                p[i][k] = (p[i - d][k] + p[i + d][k]) / 2.0f;
            p[i][0] += jx;
            p[i][2] += jz;
        }
        // Halving the sway with the step gives large bends first and small kinks last. A start of
        // 8 goes to 4, 2 and 1.
        amplitude /= 2.0f;
    }
}

// Returns how many branches were made, 3 to 5 within the array's limit. Entries of out from that
// count on are not written, so the caller must not read them.
int view_strike_branches(uint32_t *s, const float bolt[VIEW_STRIKE_BOLT_POINTS][3], float height,
                         float out[VIEW_STRIKE_BRANCHES][VIEW_STRIKE_BRANCH_POINTS][3])
{
    int n = (int)(view_strike_next(s) % 3u) + 3;
    if (n > VIEW_STRIKE_BRANCHES)
        n = VIEW_STRIKE_BRANCHES;
    static const float fractions[3] = {0.33333334f, 0.6666667f, 1.0f};
    static const float scales[3] = {0.6666666f, 0.3333333f, 0.0f};
    for (int b = 0; b < n; b++) {
        // Branches leave from points 4 to 12, the middle of the bolt, so none starts at the cloud
        // end or on the roof.
        const float *start = bolt[view_strike_next(s) % 9u + 4u];
        float length = ((float)(view_strike_next(s) % 21u) * 0.01f + 0.2f) * height;
        float angle = (float)(view_strike_next(s) % 628u) * 0.01f;
        // The direction has 0.8 sideways for 1 down, so q is about 1.28 and each branch drops by
        // about 0.78 of its length. The length itself is 0.2 to 0.4 of the strike's height.
        float c = 0.8f * cosf(angle), sn = 0.8f * sinf(angle);
        float q = sqrtf(c * c + 1.0f + sn * sn);
        const float dir[3] = {c / q * length, -1.0f / q * length, sn / q * length};
        memcpy(out[b][0], start, sizeof out[b][0]);
        for (int f = 0; f < 3; f++) {
            // The sway shrinks towards the tip and is 0 at the last point, which stays on the
            // straight line. The random numbers are drawn there all the same, so each branch uses
            // up the same count.
            float a = ((float)(view_strike_next(s) % 100u) * 0.02f + 1.0f) * scales[f];
            float jx = jitter(view_strike_next(s), a);
            float jz = jitter(view_strike_next(s), a);
            out[b][f + 1][0] = start[0] + dir[0] * fractions[f] + jx;
            out[b][f + 1][1] = start[1] + dir[1] * fractions[f];
            out[b][f + 1][2] = start[2] + dir[2] * fractions[f] + jz;
        }
    }
    return n;
}

// Puts a ring of four points around each polyline point and joins neighbouring rings with
// triangles, leaving the ends open. Returns the corners written, 24 x (n - 1), or 0 when n is
// under 2 or over the limit. The caller provides the room in out.
int view_strike_tube_geometry(const float points[][3], int n, float start_width, float end_width, float (*out)[3])
{
    if (n < 2)
        return 0;
    /* cos and sin of q x pi / 2, exact */
    static const float ring_cos[4] = {1.0f, 0.0f, -1.0f, 0.0f}, ring_sin[4] = {0.0f, 1.0f, 0.0f, -1.0f};
    float rings[VIEW_STRIKE_TUBE_POINTS][4][3];
    if (n > VIEW_STRIKE_TUBE_POINTS)
        return 0;
    for (int i = 0; i < n; i++) {
        // The direction at a point runs from its previous to its next neighbour, which turns the
        // ring halfway between two segments. The end points use their single segment.
        const float *a = points[i > 0 ? i - 1 : 0], *b = points[i < n - 1 ? i + 1 : n - 1];
        float t[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
        float len = sqrtf(dot3(t, t));
        // Neighbours that coincide have no direction, so the tube is taken as upright there
        // instead of dividing by almost zero.
        if (len < 1e-5f) {
            t[0] = t[2] = 0.0f;
            t[1] = 1.0f;
        } else {
            for (float &c : t)
                c /= len;
        }
        float r[3] = {0.0f, 1.0f, 0.0f};
        // The cross product needs a reference axis that isn't nearly parallel to the tube. y
        // serves until the tube is steep, then x takes over.
        if (fabsf(t[1]) > 0.9f) {
            r[0] = 1.0f;
            r[1] = 0.0f;
        }
        float u[3] = {t[1] * r[2] - t[2] * r[1], t[2] * r[0] - t[0] * r[2], t[0] * r[1] - t[1] * r[0]};
        float ul = sqrtf(dot3(u, u));
        if (ul < 1e-5f) {
            u[0] = 1.0f;
            u[1] = u[2] = 0.0f;
        } else {
            for (float &c : u)
                c /= ul;
        }
        const float v[3] = {u[1] * t[2] - u[2] * t[1], u[2] * t[0] - u[0] * t[2], u[0] * t[1] - u[1] * t[0]};
        // w is the distance from the centre line, so the tube is 2w across. From 0.5 to 1.0 over 5
        // points, the middle one gets 0.75.
        float w = start_width + (end_width - start_width) * (float)i / (float)(n - 1);
        for (int q = 0; q < 4; q++)
            for (int k = 0; k < 3; k++)
                rings[i][q][k] = points[i][k] + (u[k] * ring_cos[q] + v[k] * ring_sin[q]) * w;
    }
    int corners = 0;
    for (int i = 0; i + 1 < n; i++) {
        for (int q = 0; q < 4; q++) {
            int q1 = (q + 1) % 4;
            // The two triangles share the edge from corner q1 of this ring to corner q of the
            // next. q1 wraps from 3 to 0 to close the tube.
            const float *tri[6] = {rings[i][q], rings[i][q1], rings[i + 1][q], rings[i][q1], rings[i + 1][q1],
                                   rings[i + 1][q]};
            for (const float *c : tri)
                memcpy(out[corners++], c, sizeof out[0]);
        }
    }
    return corners;
}

// Makes a mesh with the right number of triangles for a tube of this many segments, and uploads
// it. Models already in mesh are overwritten without being freed, so it must be empty. Returns 0
// with nothing kept on failure.
int view_build_strike_mesh(StrikeMesh *mesh, int segments, int blend_byte, int depth_write, const float colour[3])
{
    if (!mesh || segments < 1 || segments > BOLT_SEGMENTS || !colour)
        return 0;
    AssetModel *m = (AssetModel *)calloc(1, sizeof *m);
    int count = segments * 8;
    AssetTriangle *tris = m ? (AssetTriangle *)calloc((size_t)count, sizeof *tris) : NULL;
    // tris is also null when m could not be allocated, so this one test covers both, and
    // free(NULL) does nothing.
    if (!tris) {
        free(m);
        return 0;
    }
    m->triangles = tris;
    m->triangle_count = m->triangle_capacity = count;
    m->record_count = 1;
    /* a straight upright tube until the first frame moves it */
    float line[VIEW_STRIKE_TUBE_POINTS][3] = {};
    for (int i = 0; i <= segments; i++)
        line[i][1] = (float)i;
    float corners[MAX_CORNERS][3];
    view_strike_tube_geometry(line, segments + 1, 0.1f, 0.1f, corners);
    for (int t = 0; t < count; t++) {
        AssetTriangle *tri = &tris[t];
        for (int c = 0; c < 3; c++) {
            AssetVertex *v = &tri->v[c];
            memcpy(v->position, corners[t * 3 + c], sizeof v->position);
            memcpy(v->color, colour, sizeof v->color);
            v->normal[1] = 1.0f;
            v->alpha = 1.0f;
        }
        tri->texture = -1;
        tri->kind = 1;
        tri->tag = 1;
        /* red, green and blue written, destination alpha kept */
        tri->state[RENDER_STATE_COLOR_MASK + 3] = 255;
        tri->state[RENDER_STATE_BLEND] = (uint8_t)blend_byte;
        tri->state[RENDER_STATE_FIXED_ALPHA] = 0;
        tri->state[RENDER_STATE_DEPTH_WRITE] = depth_write ? 1 : 0;
        tri->state[RENDER_STATE_DEPTH_TEST] = 1;
        tri->state[RENDER_STATE_DEPTH_FUNC] = 2;
    }
    mesh->model = m;
    mesh->gpu = render_upload_model(m);
    // The model is already in the mesh at this point, so free_mesh releases it and clears the
    // pointer.
    if (!mesh->gpu) {
        free_mesh(mesh);
        return 0;
    }
    return 1;
}

void view_free_strike_meshes(RaceView *view)
{
    if (!view)
        return;
    for (StrikeMesh &mesh : view->strike_meshes)
        free_mesh(&mesh);
    // Lets the next view_prepare_strike_meshes build the meshes anew.
    view->strike_meshes_ready = 0;
}

// Builds the meshes once per view and returns at once when they are ready. It is all or nothing:
// the first failure ends the loop and everything built so far is released.
int view_prepare_strike_meshes(RaceView *view)
{
    if (!view)
        return 0;
    if (view->strike_meshes_ready)
        return 1;
    int ok = 1;
    for (int i = 0; i < VIEW_STRIKE_MESHES && ok; i++) {
        int bolt = i < BRANCH_HALO;
        int halo = bolt ? i == BOLT_HALO : (i < BRANCH_CORE || (i >= SPARK_HALO && i < SPARK_CORE));
        // Halos are alpha blended and write no depth, so a halo drawn first doesn't block the core
        // inside it. Cores are added on top and do write depth.
        ok = view_build_strike_mesh(&view->strike_meshes[i], bolt ? BOLT_SEGMENTS : SHORT_SEGMENTS,
                                    halo ? BLEND_ALPHA : BLEND_ADD, !halo, halo ? HALO_RGB : CORE_RGB);
    }
    if (!ok) {
        view_free_strike_meshes(view);
        return 0;
    }
    if (!view->strike_mesh_logged) {
        view->strike_mesh_logged = 1;
        int tris = 0;
        for (const StrikeMesh &mesh : view->strike_meshes)
            tris += (int)mesh.model->triangle_count;
        printf("custom modes: strike mesh verts=%d tris=%d\n", tris * 3, tris);
    }
    view->strike_meshes_ready = 1;
    return 1;
}

// Rebuilds the tube around new points, sends the positions to the uploaded mesh and draws it in
// one flat colour. The mesh never changes size, only shape.
void view_draw_strike_tube(RaceView *view, const ModelDraw *strike_draw, StrikeMesh *mesh, const float points[][3],
                           int count, float start_width, float end_width, float alpha)
{
    if (!view || !strike_draw || !mesh || !mesh->gpu || !mesh->model || !points || count < 2 ||
        count > VIEW_STRIKE_TUBE_POINTS)
        return;
    float corners[MAX_CORNERS][3];
    int n = view_strike_tube_geometry(points, count, start_width, end_width, corners);
    AssetModel *m = mesh->model;
    // The polyline must have the segment count the mesh was built for. A mismatch is dropped
    // before the copy, which would otherwise run over one of the arrays.
    if (n != (int)m->triangle_count * 3)
        return;
    for (int t = 0; t < (int)m->triangle_count; t++)
        for (int c = 0; c < 3; c++)
            memcpy(m->triangles[t].v[c].position, corners[t * 3 + c], sizeof corners[0]);
    // The vertices are not sent if the points fail, and the draw is skipped unless both updates
    // succeed.
    int updated = render_update_model_points(mesh->gpu, &corners[0][0], (uint32_t)n, alpha) &&
                  render_update_model_vertices(mesh->gpu, m);
    // All corners of a mesh were given the same colour when it was built, so the first one stands
    // for the tube.
    const float *rgb = m->triangles[0].v[0].color;
    ModelDraw d = *strike_draw;
    d.unlit = 1;
    d.color_op = 1;
    d.color_mul[1] = d.color_mul[2] = 0.0f;
    memcpy(d.color_add, rgb, sizeof d.color_add);
    d.vertex_alpha_on = 1;
    d.vertex_alpha = alpha;
    PassStats before = {}, after = {};
    render_get_pass_stats(&before);
    if (updated) {
        render_draw_model(mesh->gpu, &d);
        if (!glerror_logged) {
            glerror_logged = 1;
            printf("custom modes: strike glerror=%u\n", (unsigned)gl.kivo_glGetError());
        }
    }
    if (tracing()) {
        render_get_pass_stats(&after);
        printf("custom modes: strike draw mesh=%p verts=%d first=(%.2f,%.2f,%.2f) rgb=(%.2f,%.2f,%.2f) unlit=%d "
               "authored=%d cscale=%.1f update=%d draws=%u tris=%u\n",
               (void *)mesh, n, (double)corners[0][0], (double)corners[0][1], (double)corners[0][2], (double)rgb[0],
               (double)rgb[1], (double)rgb[2], d.unlit, d.color_op, (double)d.color_scale, updated,
               after.draw_calls - before.draw_calls, after.triangles - before.triangles);
    }
}

// Works out the strike for the current progress and draws it as tubes. It needs view_set_strike
// and view_prepare_strike_meshes to have run, and draws nothing for a NaN time or a roof that
// isn't at least 0.1 in front of the camera.
void view_draw_strike(RaceView *view, const ModelDraw *camera_draw, const float car_pos[3], const float car_basis[9])
{
    if (!view || !camera_draw || !car_pos || !car_basis || !view->strike_active || !(view->strike_time >= 0.0) ||
        !(view->strike_time < 1.0) || !view->strike_meshes_ready)
        return;
    double t = view->strike_time;
    const float up[3] = {car_basis[1], car_basis[4], car_basis[7]};
    const float fwd[3] = {car_basis[2], car_basis[5], car_basis[8]};
    float base[3], d[3];
    for (int k = 0; k < 3; k++) {
        // The strike point follows the car's own up axis, so it stays on the roof when the car
        // leans or rolls.
        base[k] = car_pos[k] + ROOF_HEIGHT * up[k];
        d[k] = base[k] - camera_draw->cam[k];
    }
    float x = dot3(d, camera_draw->right), y = dot3(d, camera_draw->up), z = dot3(d, camera_draw->forward);
    float k_px = camera_draw->focal_x / 320.0f * video_aspect_factor();
    if (!(z >= 0.1f) || !(k_px >= 0.001f))
        return;

    // The state depends on a step number and the seed alone. t = 0.5 gives step 31, and the shape
    // holds until the next sixtieth. Adding 1 keeps step 0 from multiplying to 0.
    uint32_t s = (uint32_t)((uint32_t)((int)(t * 60.0) + 1) * 2654435761u) ^ view->strike_seed;
    // The ranges are 18 to 30 pixels for the core, 60 to 110 for the halo, 45 to 70 for the height
    // and 12 to 20 for the distance behind the car.
    float core_px = (float)(view_strike_next(&s) % 13u + 18u);
    float halo_px = (float)(view_strike_next(&s) % 51u + 60u);
    float height = (float)(view_strike_next(&s) % 26u + 45u);
    float back = (float)(view_strike_next(&s) % 9u + 12u);
    // Turns a width in pixels on a 1280 wide screen into a tube radius at the roof's depth. For 24
    // pixels, z = 10 and k_px = 1.5 the radius is 0.125, which projects to 12 pixels on each side
    // of the centre line.
    float core = core_px * z / (k_px * 1280.0f), halo = halo_px * z / (k_px * 1280.0f);
    float top[3];
    for (int k = 0; k < 3; k++)
        top[k] = base[k] + height * up[k] - back * fwd[k];

    float bolt[VIEW_STRIKE_BOLT_POINTS][3];
    // Bolt, branches and sparks must be generated in this order, since each continues the random
    // state the one before has left. The branches also start from the finished bolt.
    view_strike_bolt(&s, top, base, bolt);
    float branches[VIEW_STRIKE_BRANCHES][VIEW_STRIKE_BRANCH_POINTS][3];
    int branch_count = view_strike_branches(&s, bolt, height, branches);
    float sparks[VIEW_STRIKE_SPARKS][VIEW_STRIKE_BRANCH_POINTS][3];
    for (int i = 0; i < VIEW_STRIKE_SPARKS; i++)
        spark_points(&s, base, i, sparks[i]);

    if (tracing()) {
        float fy = camera_draw->focal_y > 0.0f ? camera_draw->focal_y : camera_draw->focal_x;
        float roof[3], gap[3];
        for (int k = 0; k < 3; k++) {
            roof[k] = car_pos[k] + ROOF_HEIGHT * up[k];
            gap[k] = base[k] - roof[k];
        }
        printf("custom modes: strike trace base_car_dist=%.2f base_depth=%.1f core_px=%.1f halo_px=%.1f "
               "base_px=(%.1f,%.1f)\n",
               (double)sqrtf(dot3(gap, gap)), (double)z, (double)core_px, (double)halo_px,
               (double)(x * k_px / z * 640.0f + 640.0f), (double)((1.0f - fy / 224.0f * y / z) * 480.0f));
    }

    float b = view_strike_brightness(t);
    if (b <= 0.01f)
        return;
    float tube[VIEW_STRIKE_TUBE_POINTS][3];
    resample_bolt(bolt, VIEW_STRIKE_BOLT_POINTS, tube);

    // Keeps the camera values but sets an identity rotation at the origin, because the tube points
    // are already in world space.
    ModelDraw strike = *camera_draw;
    memset(strike.rot, 0, sizeof strike.rot);
    strike.rot[0] = strike.rot[4] = strike.rot[8] = 1.0f;
    memset(strike.pos, 0, sizeof strike.pos);
    strike.unlit = 1;
    strike.color_scale = 1.0f;
    strike.palette = NULL;
    strike.spin_steps = 0;
    strike.pass_mode = 0;

    /* halo, then core: meshes, alpha, and the widths at each end as parts
     * of the pass's width */
    static const struct {
        int bolt, branch, spark;
        float alpha, bolt_top, branch_from, branch_to, spark_from, spark_to;
    } passes[2] = {{BOLT_HALO, BRANCH_HALO, SPARK_HALO, 0.78f, 0.55f, 0.35f, 0.18f, 0.8f, 0.25f},
                   {BOLT_CORE, BRANCH_CORE, SPARK_CORE, 0.95f, 0.55f, 0.3f, 0.15f, 0.8f, 0.2f}};
    StrikeMesh *m = view->strike_meshes;
    // All halos are drawn before the first core, so the bright cores end up on top.
    for (int p = 0; p < 2; p++) {
        float w = p == 0 ? halo : core, a = passes[p].alpha * b;
        // Point 0 is the top, so the bolt starts at 0.55 of the width and is thickest at the roof.
        view_draw_strike_tube(view, &strike, &m[passes[p].bolt], tube, VIEW_STRIKE_TUBE_POINTS,
                              passes[p].bolt_top * w, w, a);
        // Stops at branch_count because the remaining branch points were never filled. The unused
        // meshes are not drawn in this frame.
        for (int i = 0; i < branch_count; i++)
            view_draw_strike_tube(view, &strike, &m[passes[p].branch + i], branches[i], VIEW_STRIKE_BRANCH_POINTS,
                                  passes[p].branch_from * w, passes[p].branch_to * w, a);
        for (int i = 0; i < VIEW_STRIKE_SPARKS; i++)
            view_draw_strike_tube(view, &strike, &m[passes[p].spark + i], sparks[i], VIEW_STRIKE_BRANCH_POINTS,
                                  passes[p].spark_from * w, passes[p].spark_to * w, a);
    }
}
