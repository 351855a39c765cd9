/*
 * crew_draw.cpp: the licence staff and one car's pit crew drawn into the
 * race view's frame, after the cars: each figure skinned from its motion
 * channel (or, far away, as a baked pose), its head and prop carried by
 * their bones, a flat shadow on the ground, lit like the course under
 * it; the tyre men's air hoses; the pit box's bystanders as walk or
 * crouch frames. Guest memory is only read.
 */
#include "models/crew/crew.h"

#include "models/driver/driver.h"
#include "platform/host/host.h"
#include "present/pit/pit.h"
#include "sim/core/guest_runtime.h"

#include <math.h>
#include <string.h>

// Offsets into two kinds of data: the COURSE_ values index the course file's bytes, where 132 is
// offset 128 plus the four bytes of the word read there, while the RACE_ and RECORD_ values are
// added to guest addresses.
enum {
    COURSE_ENV_OFFSET = 128,
    COURSE_MIN_SIZE = 132,
    RACE_RECORD = 4,
    RECORD_COURSE = 220,
    RECORD_CAMERA_MODE = 63648,
    /* names evaluated per figure: the bones, then the props */
    STAFF_NAMES_MAX = FIGURE_BONES + 2,
    CREW_NAMES = FIGURE_BONES + 1,
    // Props follow the bones in the name list, so track PROP_TRACK + k belongs to prop k. The
    // order of names and the order of prop models must therefore agree.
    PROP_TRACK = FIGURE_BONES,
    LOD_HIDDEN = 2,
    // Levels below this one are skinned from evaluated tracks, and from here on a baked model
    // stands in. Level 2 falls in the skinned range, but the caller filters it out before
    // draw_member.
    LOD_BAKED = 3,
};

#define CREW_SCALE 0.94f
#define CREW_SHADOW_DEPTH_OFFSET 0.01f
#define BYSTANDER_MUL 0.1f
#define BYSTANDER_ADD 0.079f
#define BYSTANDER_ANGLE 0.025f
#define BYSTANDER_FACTOR 224.0f
#define HEADING_SCALE (57.32484f * 3.1415925f / 180.0f)
#define HOSE_SHADE 0.8f

// Track names by crew member. member_prop picks the model for the same index, so the two have to
// change together.
static const char *const CREW_PROPS[PIT_CREW_MEMBERS] = {"gun", "gun", "gun", "gun", "fuel", "LoliPop"};
// The position in this list is the index into the scene's baked models.
static const char *const BAKED_NAMES[CREW_BAKED_POSES] = {"BAKE_FUEL", "BAKE_LOLI", "BAKE_GUN", "BAKE_GUN2"};

/* What every figure of one call shares. */
typedef struct FigurePass {
    const CrewScene *scene;
    // Points into the caller's course buffer, so a pass must not outlive the call that opened it.
    const uint8_t *env;
    // Counts from the block to the end of the course file, not just the block's own length.
    size_t env_size;
    uint32_t course; /* the lifted course object: light table and ground */
    float shadow[3];
} FigurePass;

/* The common entry checks; 1 with the pass filled. */
static int pass_open(FigurePass *p, const CrewScene *scene, const ModelDraw *templ, uint32_t race,
                     const uint8_t *course, size_t course_size)
{
    if (!scene || !templ || race == 0 || !course || course_size < COURSE_MIN_SIZE)
        return 0;
    uint32_t offset = plat_read_u32le(course + COURSE_ENV_OFFSET);
    // The offset is compared with the size before the subtraction, which is unsigned and would
    // otherwise wrap. In a file of 5,000 bytes an offset of 1,200 leaves 3,800, under the 3,840
    // needed, and is refused.
    if (offset == 0 || offset > course_size || course_size - offset < CREW_ENV_SIZE ||
        memcmp(course + offset, "Env0", 4) != 0)
        return 0;
    // Two steps through guest memory: the race record's word at 4 gives another record's address,
    // and that record's word at 220 gives the course object.
    uint32_t object = guest_read_u32(guest_read_u32(race + RACE_RECORD) + RECORD_COURSE);
    if (object == 0)
        return 0;
    p->scene = scene;
    p->env = course + offset;
    p->env_size = course_size - offset;
    p->course = object;
    return figure_shadow_direction(p->env, p->env_size, p->shadow);
}

// Writes a row-major turn about y with uniform scale. A quarter turn (s = 1, c = 0) takes the
// model's +z to +x. draw_member and box_point turn their points by the same convention, which
// keeps figures and positions aligned.
static void set_heading(ModelDraw *d, float heading, float scale)
{
    float s, c;
    pose_sincos(heading, &s, &c);
    const float rot[9] = {c * scale, 0.0f, s * scale, 0.0f, scale, 0.0f, -s * scale, 0.0f, c * scale};
    memcpy(d->rot, rot, sizeof rot);
}

/* The skinned figure's shadow: the heading first, then the flat
 * projection along the world's shadow direction. */
static void draw_shadow(const FigurePass *p, const ModelDraw *figure, const float (*tracks)[16], float heading,
                        float scale, const CourseHit *ground)
{
    // The shadow body has its own skeleton, so the same tracks are composed again here instead of
    // reusing the palette of the visible skin.
    float palette[FIGURE_BONES][16];
    if (!p->scene->shadow_skin || !figure_compose_palette(&p->scene->shadow_skeleton, tracks, palette))
        return;
    float m[16];
    // Only the 3x3 part of this matrix is used below; the shadow's position stays that of the
    // figure.
    figure_planar_shadow_matrix(p->shadow[0], p->shadow[1], p->shadow[2], ground->nx, ground->ny, ground->nz, m);
    float s, c;
    pose_sincos(heading, &s, &c);
    ModelDraw d = *figure;
    for (int k = 0; k < 3; k++) {
        /* column 0, 1, 2 of the transform */
        d.rot[3 * k + 0] = (c * m[k] - s * m[8 + k]) * scale;
        // The heading leaves y alone, so this column holds just the projection's y row. It is what
        // slides higher points further along the shadow direction.
        d.rot[3 * k + 1] = m[4 + k] * scale;
        d.rot[3 * k + 2] = (s * m[k] + c * m[8 + k]) * scale;
    }
    d.palette = &palette[0][0];
    d.shadow = 1;
    d.shadow_alpha = 1.0f;
    d.shadow_rgb[0] = d.shadow_rgb[1] = d.shadow_rgb[2] = 0.0f;
    d.depth_offset = CREW_SHADOW_DEPTH_OFFSET;
    render_draw_model(p->scene->shadow_skin, &d);
}

/* Skin, head and props of a figure whose bones are tracks 0..19 and
 * whose props follow; the palette is the one already composed. The
 * props' draws are returned in prop_draws when not null. */
static void draw_skinned(const FigurePass *p, const ModelDraw *figure, const float (*tracks)[16],
                         const float (*palette)[16], GpuModel *const *props, int prop_count,
                         const SceneLights *lights, ModelDraw *prop_draws)
{
    ModelDraw d = *figure;
    d.palette = &palette[0][0];
    render_draw_model_lit(p->scene->skin, &d, lights);
    d.palette = NULL;
    ModelDraw carried;
    // The head follows the evaluated track of its bone, not the palette entry, which is composed
    // for the skin's vertices.
    figure_attach_draw(&carried, figure, tracks[FIGURE_CRANIUM]);
    render_draw_model_lit(p->scene->head, &carried, lights);
    for (int k = 0; k < prop_count; k++) {
        figure_attach_draw(&carried, figure, tracks[PROP_TRACK + k]);
        render_draw_model_lit(props[k], &carried, lights);
        if (prop_draws)
            prop_draws[k] = carried;
    }
}

static void pass_close(int saved)
{
    render_end_3d();
    plat_fpu_restore(saved);
}

void figure_draw_licence_staff(const CrewScene *scene, const ModelDraw *templ, const PitStand staff[3],
                               uint32_t race, const uint8_t *course, size_t course_size, const CourseHit ground[3])
{
    static const char *const names[STAFF_NAMES_MAX] = {
        FIGURE_BONE_NAMES[0],  FIGURE_BONE_NAMES[1],  FIGURE_BONE_NAMES[2],  FIGURE_BONE_NAMES[3],
        FIGURE_BONE_NAMES[4],  FIGURE_BONE_NAMES[5],  FIGURE_BONE_NAMES[6],  FIGURE_BONE_NAMES[7],
        FIGURE_BONE_NAMES[8],  FIGURE_BONE_NAMES[9],  FIGURE_BONE_NAMES[10], FIGURE_BONE_NAMES[11],
        FIGURE_BONE_NAMES[12], FIGURE_BONE_NAMES[13], FIGURE_BONE_NAMES[14], FIGURE_BONE_NAMES[15],
        FIGURE_BONE_NAMES[16], FIGURE_BONE_NAMES[17], FIGURE_BONE_NAMES[18], FIGURE_BONE_NAMES[19],
        "pen",                 "board"};
    FigurePass p;
    // Every check comes before the rounding mode is changed, so this return has nothing to restore
    // and does not end the 3D drawing.
    if (!staff || !ground || !scene || !scene->motion || !pass_open(&p, scene, templ, race, course, course_size))
        return;
    int saved = plat_fpu_round_zero();
    for (int i = 0; i < 3; i++) {
        // Staff 0 evaluates 22 names and the others 20. The evaluated count must match exactly, so
        // asking the others for pen and board tracks they lack would drop the whole figure.
        int count = i == 0 ? STAFF_NAMES_MAX : FIGURE_BONES;
        float tracks[STAFF_NAMES_MAX][16];
        float palette[FIGURE_BONES][16];
        // Staff member i plays motion channel i. A failed evaluation skips that one figure, and
        // the loop still reaches pass_close.
        if (cam_motion_eval_tracks_plain(scene->motion, i, names, count, tracks) != count ||
            !figure_compose_palette(&scene->skeleton, tracks, palette))
            continue;
        ModelDraw figure = *templ;
        set_heading(&figure, staff[i].heading, 1.0f);
        figure.pos[0] = staff[i].x;
        figure.pos[1] = staff[i].y;
        figure.pos[2] = staff[i].z;
        draw_shadow(&p, &figure, tracks, staff[i].heading, 1.0f, &ground[i]);
        SceneLights lights;
        figure_light_record(p.env, p.env_size, p.course, &ground[i], staff[i].x, staff[i].y, staff[i].z, &lights);
        GpuModel *const props[2] = {scene->pen, scene->board};
        draw_skinned(&p, &figure, tracks, palette, props, i == 0 ? 2 : 0, &lights, NULL);
    }
    pass_close(saved);
}

static int baked_index(const char *name)
{
    for (int k = 0; name && k < CREW_BAKED_POSES; k++)
        if (strcmp(name, BAKED_NAMES[k]) == 0)
            return k;
    return -1;
}

static GpuModel *member_prop(const CrewScene *s, int member)
{
    return member < PIT_TYRE_MEN ? s->gun : member == 4 ? s->fuel : s->lollipop;
}

static void draw_hose(const FigurePass *p, const ModelDraw *templ, const PitCrew *crew, int member,
                      const float gun[3])
{
    float points[PIT_HOSE_VERTICES][3];
    GpuModel *hose = p->scene->hose;
    // One hose model serves all tyre men and its vertices are overwritten here, so each upload
    // must be followed by its draw before the next member's hose is built.
    if (!hose || !pit_build_hose(crew, member, gun, points) ||
        !render_update_model_points(hose, &points[0][0], PIT_HOSE_VERTICES, HOSE_SHADE))
        return;
    ModelDraw d = *templ;
    const float identity[9] = {1, 0, 0, 0, 1, 0, 0, 0, 1};
    // The hose points are already in world space, so the template's turn and position are replaced
    // by identity and zero.
    memcpy(d.rot, identity, sizeof identity);
    d.pos[0] = d.pos[1] = d.pos[2] = 0.0f;
    d.unlit = 1;
    d.palette = NULL;
    render_draw_model(hose, &d);
}

static void draw_member(const FigurePass *p, const ModelDraw *templ, const PitCrew *crew, int i, int32_t lod)
{
    const CrewScene *s = p->scene;
    const char *names[CREW_NAMES];
    for (int b = 0; b < FIGURE_BONES; b++)
        names[b] = FIGURE_BONE_NAMES[b];
    names[PROP_TRACK] = CREW_PROPS[i];
    float tracks[CREW_NAMES][16];
    float palette[FIGURE_BONES][16];
    // Tracks and palette stay unfilled for baked levels. The same test guards their use further
    // down, and the two must stay alike.
    if (lod < LOD_BAKED) {
        float variation = i < PIT_TYRE_MEN ? crew->tyre_size_blend[i] : 0.0f;
        if (cam_motion_eval_tracks(crew->motion, i, variation, names, CREW_NAMES, tracks) != CREW_NAMES ||
            !figure_compose_palette(&s->skeleton, tracks, palette))
            return;
    }
    const PitStand *stand = &crew->stands[i];
    float stop_heading = crew->stop_position[3];
    float heading = pit_prop_yaw(lod) + stand->heading + stop_heading;
    float s0, c0;
    pose_sincos(stop_heading, &s0, &c0);
    // The stand is given relative to the stop, so it is turned by the stop heading and then moved.
    // The height is raised by 1 for the ground query only and taken off again for the drawn
    // position.
    float point[3] = {c0 * stand->x + s0 * stand->z + crew->stop_position[0], stand->y + crew->stop_position[1] + 1.0f,
                      crew->stop_position[2] - s0 * stand->x + c0 * stand->z};
    CourseHit ground;
    if (!sim_course_ground_query(p->course, &ground, point))
        return;
    float pos[3] = {point[0], point[1] - 1.0f, point[2]};
    // The last member, with the lollipop, is set on the ground found by the query; the others keep
    // the height of the stop plus their stand.
    if (i == 5)
        pos[1] = ground.y;
    ModelDraw figure = *templ;
    set_heading(&figure, heading, CREW_SCALE);
    memcpy(figure.pos, pos, sizeof pos);
    SceneLights lights;
    figure_light_record(p->env, p->env_size, p->course, &ground, pos[0], pos[1], pos[2], &lights);
    ModelDraw prop;
    if (lod < LOD_BAKED) {
        draw_shadow(p, &figure, tracks, heading, CREW_SCALE, &ground);
        GpuModel *const props[1] = {member_prop(s, i)};
        draw_skinned(p, &figure, tracks, palette, props, 1, &lights, &prop);
    } else {
        int k = baked_index(pit_bake_name(lod));
        if (k < 0)
            return;
        render_draw_model_lit(s->baked[k], &figure, &lights);
        float offset[3];
        pit_prop_offset(lod, offset);
        const float moved[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, offset[0], offset[1], offset[2], 1};
        // No separate prop is drawn for a baked pose. This record is built only for its position,
        // where the hose of a tyre man ends.
        figure_attach_draw(&prop, &figure, moved);
    }
    if (i < PIT_TYRE_MEN)
        draw_hose(p, templ, crew, i, prop.pos);
}

/* The box as wide as it shows: bystanders are drawn only when it spans
 * more than a sliver of the view. */
static int box_in_view(const ModelDraw *templ, const PitCrew *crew)
{
    float depth = 0.0f;
    for (int k = 0; k < 3; k++)
        depth += (crew->box[k] - templ->cam[k]) * templ->forward[k];
    if (depth == 0.0f)
        return 0;
    float size = templ->focal_y > 0.0f ? templ->focal_y : templ->focal_x;
    // With a focal value of 448 the quotient is 2 / depth, so the box counts as visible up to a
    // depth of just under 80. A box behind the camera has negative depth, hence a negative angle,
    // and fails too.
    return atanf(size / (depth * BYSTANDER_FACTOR)) > BYSTANDER_ANGLE;
}

/* A box-frame point (x, z) in the world, turned by `heading` about the
 * box. */
static void box_point(const PitCrew *crew, float heading, float x, float z, float y, float out[3])
{
    float s, c;
    pose_sincos(heading, &s, &c);
    out[0] = c * x + s * z + crew->box[0];
    out[1] = y;
    out[2] = c * z - s * x + crew->box[2];
}

static void draw_bystander(const FigurePass *p, const ModelDraw *templ, const PitCrew *crew, int k)
{
    const CrewScene *s = p->scene;
    const PitBystander *b = &crew->bystanders[k];
    int32_t frame;
    float fraction;
    float length = b->acting ? s->squat_length : s->walk_length;
    // The frame indexes the walk models, so it must lie in 0 to 3. The check also applies to a
    // crouching bystander, who uses a single model and needs only the fraction.
    if (!pit_split_position(b->motion_position, length, &frame, &fraction) || frame < 0 ||
        frame >= CREW_WALK_FRAMES)
        return;
    GpuModel *model = b->acting ? s->squat : s->walk[frame];
    float box_heading = crew->box[3] * HEADING_SCALE;
    float turn = box_heading + b->heading * HEADING_SCALE;
    ModelDraw d = *templ;
    set_heading(&d, turn, 1.0f);
    box_point(crew, box_heading, b->x, b->z, crew->box[1], d.pos);

    float stop_heading = crew->stop_position[3];
    float home[3], place[3];
    // The two points sampled for shade are turned by the stop heading, unlike the drawn position,
    // which uses the box heading.
    box_point(crew, stop_heading, b->home_x, b->home_z, crew->box[1] + 1.0f, home);
    box_point(crew, stop_heading, b->places[1].x, b->places[1].z, crew->box[1] + 1.0f, place);
    CourseHit at_home, at_place;
    if (!sim_course_ground_query(p->course, &at_home, home) || !sim_course_ground_query(p->course, &at_place, place))
        return;
    const float a[2] = {b->home_x, b->home_z}, bb[2] = {b->places[1].x, b->places[1].z}, q[2] = {b->x, b->z};
    // Ground shade is sampled at the two ends of the bystander's path and blended by his current
    // place, instead of querying under him.
    float shade = pit_blend_two_points(a, bb, q, at_home.shade_a, at_place.shade_a);
    if (!isfinite(shade))
        return;
    d.unlit = 1;
    d.color_op = 1;
    for (int c = 0; c < 3; c++) {
        // Shade scales only the multiplier: 0.5 gives 0.05, while the added 0.079 remains even at
        // shade 0.
        d.color_mul[c] = BYSTANDER_MUL * shade;
        d.color_add[c] = BYSTANDER_ADD;
    }
    d.morph_amount = fraction;
    d.palette = NULL;
    render_draw_model(model, &d);
}

void figure_draw_pit_crew(const CrewScene *scene, const ModelDraw *templ, const PitCrew *crew, uint32_t race,
                          const uint8_t *course, size_t course_size, int draw_crew)
{
    FigurePass p;
    if (!crew || !crew->motion || !crew->set_up ||
        !pass_open(&p, scene, templ, race, course, course_size))
        return;
    int saved = plat_fpu_round_zero();
    int32_t camera_mode = guest_read_i32(guest_read_u32(crew->car + RACE_RECORD) + RECORD_CAMERA_MODE);
    int32_t lods[PIT_CREW_MEMBERS];
    // Levels are worked out for all members up front, because the bystander loop needs them even
    // when no crew is drawn.
    for (int i = 0; i < PIT_CREW_MEMBERS; i++)
        lods[i] = pit_get_crew_lod(crew, i, camera_mode);
    if (draw_crew && crew->phase != 0)
        for (int i = 0; i < PIT_CREW_MEMBERS; i++)
            if (crew->active[i] && lods[i] != LOD_HIDDEN)
                draw_member(&p, templ, crew, i, lods[i]);
    // A bystander's index is also used for lods, so there may be no more bystanders than crew
    // members. With draw_crew set, only the level decides: a member left out because he is
    // inactive does not bring his bystander in.
    if (box_in_view(templ, crew))
        for (int k = 0; k < PIT_BYSTANDERS; k++)
            if (crew->bystanders[k].present && (!draw_crew || lods[k] == LOD_HIDDEN))
                draw_bystander(&p, templ, crew, k);
    pass_close(saved);
}
