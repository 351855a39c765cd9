/*
 * menu_icon.cpp: the 3D model icons of ModelFace widgets, as the
 * toolkit's model hooks: a disc model uploaded with its ground quad
 * centred under it and its pivot, and each icon drawn lit with the camera
 * and lights its layout node describes, in a viewport four times the face
 * so that models may reach beyond their box.
 */
#include "menu/menu_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Loads a model once into a GPU copy with a pivot, then draws it as often as asked from the values
// of a layout node. Loading sorts the triangles into flat ground ones and the rest, moves a badly
// placed ground quad and uploads the result, so the CPU copy is gone before the first draw.
// Drawing keeps no state between calls: camera, rotation, projection and lights are gathered into
// a fresh MenuModelDraw each time. Layout values that are absent fall back to defaults given here.
// Matrices are 3x3, row by row, and multiply column vectors.
typedef struct MenuIcon {
    GpuModel *model;
    float pivot[3];
} MenuIcon;

/* A triangle lying in the ground plane has every |y| below this. */
#define MENU_ICON_FLAT_Y 0.00001f
// Assumes that model coordinates stay well within plus or minus this value.
#define MENU_ICON_BOX_START 1e9f
#define MENU_DEG_TO_RAD 0.017453292f
#define MENU_HISTORIC_CAR "image/vxmode/map/car_old_timer.mdl"

// An axis-aligned box around a group of triangles, valid once at least one triangle has been
// added.
typedef struct MenuBox {
    float low[3], high[3];
} MenuBox;

static void menu_box_reset(MenuBox *box)
{
    // Starts inside out, low at +1e9 and high at -1e9, so the first vertex added sets both ends.
    // Until then the centre and size mean nothing, which is why the loader tests its counts first.
    for (int i = 0; i < 3; i++) {
        box->low[i] = MENU_ICON_BOX_START;
        box->high[i] = -MENU_ICON_BOX_START;
    }
}

static void menu_box_add(MenuBox *box, const AssetTriangle *t)
{
    for (int v = 0; v < 3; v++)
        for (int i = 0; i < 3; i++) {
            box->low[i] = fminf(box->low[i], t->v[v].position[i]);
            box->high[i] = fmaxf(box->high[i], t->v[v].position[i]);
        }
}

static int menu_is_flat(const AssetTriangle *t)
{
    for (int v = 0; v < 3; v++)
        if (!(fabsf(t->v[v].position[1]) < MENU_ICON_FLAT_Y))
            return 0;
    return 1;
}

// Returns an icon to be released with menu_icon_free, or null when the bytes do not load, memory
// runs out or the upload fails. The bytes are only read.
void *menu_icon_load(const uint8_t *bytes, uint64_t size)
{
    AssetModel *model = asset_load_model(bytes, size, 0, 0);
    if (!model)
        return nullptr;
    MenuBox flat, other;
    menu_box_reset(&flat);
    menu_box_reset(&other);
    int32_t flat_count = 0, other_count = 0;
    for (int32_t i = 0; i < model->triangle_count; i++) {
        if (menu_is_flat(&model->triangles[i])) {
            menu_box_add(&flat, &model->triangles[i]);
            flat_count++;
        } else {
            menu_box_add(&other, &model->triangles[i]);
            other_count++;
        }
    }
    /* a ground quad of two triangles is centred under the model */
    if (flat_count == 2 && other_count > 0)
        for (int axis = 0; axis < 3; axis += 2) {
            // Works on x and z alone (axis 0 and 2), leaving heights as they are. A quad spanning
            // x from -1 to 3 under a model from -1 to 1 has centres 1 and 0, so d is 1; the limit
            // is 0.25 * 2 = 0.5, and the quad moves to -2 to 2. Offsets up to a quarter of the
            // model's width are kept.
            float d = (flat.low[axis] + flat.high[axis]) * 0.5f - (other.low[axis] + other.high[axis]) * 0.5f;
            if (!(fabsf(d) > 0.25f * (other.high[axis] - other.low[axis])))
                continue;
            // Testing for flatness again is sound here because the move changes x or z and never
            // y.
            for (int32_t i = 0; i < model->triangle_count; i++)
                if (menu_is_flat(&model->triangles[i]))
                    for (int v = 0; v < 3; v++)
                        model->triangles[i].v[v].position[axis] -= d;
        }
    MenuIcon *icon = (MenuIcon *)calloc(1, sizeof(MenuIcon));
    if (icon)
        icon->model = menu_render_upload_model(model);
    // The pivot is the centre of the raised part in x and z, so the ground quad does not pull it
    // aside. Its y stays 0, and a model made only of flat triangles keeps its pivot at the origin.
    if (icon && other_count > 0) {
        icon->pivot[0] = (other.low[0] + other.high[0]) * 0.5f;
        icon->pivot[2] = (other.low[2] + other.high[2]) * 0.5f;
    }
    asset_free_model(model);
    // An icon without a GPU model would be useless to the drawing code, so the load fails as a
    // whole.
    if (icon && !icon->model) {
        free(icon);
        return nullptr;
    }
    return icon;
}

void menu_icon_free(void *icon)
{
    MenuIcon *i = (MenuIcon *)icon;
    if (!i)
        return;
    menu_render_free_model(i->model);
    free(i);
}

/* ------------------------------------------------------------------ */
/* Drawing                                                              */

static void menu_matrix_multiply(const float a[9], const float b[9], float out[9])
{
    // The product is built in a local array because out may be one of the inputs, as in the second
    // multiplication of menu_model_rotation.
    float r[9];
    for (int row = 0; row < 3; row++)
        for (int col = 0; col < 3; col++)
            r[row * 3 + col] = a[row * 3] * b[col] + a[row * 3 + 1] * b[3 + col] + a[row * 3 + 2] * b[6 + col];
    memcpy(out, r, sizeof r);
}

static void menu_rotation_x(float degrees, float out[9])
{
    // Positive angles turn +y towards +z: at 90 degrees the vector (0, 1, 0) becomes (0, 0, 1).
    float s = sinf(degrees * MENU_DEG_TO_RAD), c = cosf(degrees * MENU_DEG_TO_RAD);
    const float m[9] = {1, 0, 0, 0, c, -s, 0, s, c};
    memcpy(out, m, sizeof m);
}

static void menu_rotation_y(float degrees, float out[9])
{
    // Here 90 degrees takes (0, 0, 1) to (1, 0, 0).
    float s = sinf(degrees * MENU_DEG_TO_RAD), c = cosf(degrees * MENU_DEG_TO_RAD);
    const float m[9] = {c, 0, s, 0, 1, 0, -s, 0, c};
    memcpy(out, m, sizeof m);
}

static void menu_rotation_z(float degrees, float out[9])
{
    // Here 90 degrees takes (1, 0, 0) to (0, 1, 0).
    float s = sinf(degrees * MENU_DEG_TO_RAD), c = cosf(degrees * MENU_DEG_TO_RAD);
    const float m[9] = {c, -s, 0, s, c, 0, 0, 0, 1};
    memcpy(out, m, sizeof m);
}

/* Rz(z) . Rx(x) . Ry(y) of model angles in degrees. */
static void menu_model_rotation(const float angles[3], float out[9])
{
    // With column vectors the rightmost matrix acts first: the model turns about its own y axis,
    // then tilts about x, then rolls about z. Changing the order changes the pose.
    float x[9], y[9], z[9];
    menu_rotation_x(angles[0], x);
    menu_rotation_y(angles[1], y);
    menu_rotation_z(angles[2], z);
    menu_matrix_multiply(z, x, out);
    menu_matrix_multiply(out, y, out);
}

static void menu_node_vector(const UiLayoutNode *node, const char *name, int n, const double *defaults, float *out)
{
    // Holds four numbers, so n must not exceed 4, and defaults must have at least n entries. The
    // defaults are put in before the node is asked.
    double v[4] = {0, 0, 0, 0};
    memcpy(v, defaults, sizeof(double) * n);
    ui_node_numbers(node, name, v, n);
    for (int i = 0; i < n; i++)
        out[i] = (float)v[i];
}

// Layout colours run from 0 to 255 and are scaled to 0 to 1, so 127 becomes about 0.498. The
// fourth component is read but not passed on.
static void menu_node_color(const UiLayoutNode *node, const char *name, const double *defaults, float out[3])
{
    float v[4];
    menu_node_vector(node, name, 4, defaults, v);
    for (int i = 0; i < 3; i++)
        out[i] = v[i] / 255.0f;
}

static void menu_icon_lights(const UiLayoutNode *node, MenuModelDraw *in)
{
    static const double position0[4] = {0, 0.629198, 0.777245, 0};
    static const double ambient0[4] = {50, 50, 50, 255};
    static const double diffuse0[4] = {255, 255, 255, 255};
    static const double specular0[4] = {127, 127, 127, 255};
    static const double zero[4] = {0, 0, 0, 0};
    // Light 0 is always on and has usable defaults, so a node that says nothing about lights still
    // gives a lit icon.
    MenuModelLight *l = &in->lights[0];
    float p[4];
    menu_node_vector(node, "l0_pos", 4, position0, p);
    memcpy(l->position, p, sizeof l->position);
    menu_node_color(node, "l0_amb", ambient0, l->ambient);
    menu_node_color(node, "l0_dif", diffuse0, l->diffuse);
    menu_node_color(node, "l0_spe", specular0, l->specular);
    in->light_count = 1;
    for (int i = 1; i <= 3; i++) {
        char name[16];
        snprintf(name, sizeof name, "l%d_enable", i);
        if (ui_node_number(node, name, 0) == 0)
            continue;
        // Enabled lights are packed without gaps: with l1 off and l2 on, l2 lands in lights[1] and
        // light_count is 2. An enabled light takes zeros for what its node leaves out, so it adds
        // no colour by default.
        l = &in->lights[in->light_count++];
        snprintf(name, sizeof name, "l%d_%s", i, "pos");
        menu_node_vector(node, name, 4, zero, p);
        memcpy(l->position, p, sizeof l->position);
        snprintf(name, sizeof name, "l%d_%s", i, "amb");
        menu_node_color(node, name, zero, l->ambient);
        snprintf(name, sizeof name, "l%d_%s", i, "dif");
        menu_node_color(node, name, zero, l->diffuse);
        snprintf(name, sizeof name, "l%d_%s", i, "spe");
        menu_node_color(node, name, zero, l->specular);
    }
}

/* The historic car turns about its own centre, which stays where its
 * layout rotation puts it. */
static void menu_icon_historic_pivot(const MenuIcon *icon, const UiLayoutNode *node, const float rotate[3],
                                     MenuModelDraw *in)
{
    static const double zero[3] = {0, 0, 0};
    float angles[3], placed[9];
    menu_node_vector(node, "model_rotate", 3, zero, angles);
    menu_model_rotation(angles, placed);
    // The translation makes up for the difference between the layout's rotation and the current
    // one at the pivot, so the car turns in place instead of swinging round the model's origin.
    ui_vector_difference(placed, in->rotation, icon->pivot, in->translation);
    // Setting the variable to any value, even an empty one, prints a line at each draw. The
    // printed centre is rotation times pivot plus translation and should hold still while yaw
    // changes.
    if (!getenv("KIVO_ICON_PIVOT_TRACE"))
        return;
    const float *r = in->rotation, *p = icon->pivot, *t = in->translation;
    float c[3];
    for (int row = 0; row < 3; row++)
        c[row] = r[row * 3] * p[0] + r[row * 3 + 1] * p[1] + r[row * 3 + 2] * p[2] + t[row];
    printf("historic pivot: yaw=%.3f center=%.6f,%.6f,%.6f\n", rotate[1], c[0], c[1], c[2]);
}

void menu_icon_draw(void *icon, const UiLayoutNode *node, const float rotate[3], float x, float y, float w, float h,
                    const UiImage *target)
{
    const MenuIcon *i = (const MenuIcon *)icon;
    // The negated tests also reject NaN. Both sizes must be positive, since the projection divides
    // by w.
    if (!i || !(w > 0) || !(h > 0))
        return;
    static const double camera_trans[3] = {0, 7.2, 14};
    static const double camera_rotate[3] = {-25, 0, 0};
    MenuModelDraw in = {};
    menu_node_vector(node, "camera_trans", 3, camera_trans, in.camera_translation);
    float camera_angles[3], rx[9], ry[9];
    menu_node_vector(node, "camera_rotate", 3, camera_rotate, camera_angles);
    menu_rotation_x(camera_angles[0], rx);
    menu_rotation_y(camera_angles[1], ry);
    menu_matrix_multiply(rx, ry, in.camera_rotation);
    // Negates the third column, which reverses the z axis going into the camera rotation.
    for (int row = 0; row < 3; row++)
        in.camera_rotation[row * 3 + 2] = -in.camera_rotation[row * 3 + 2];
    menu_model_rotation(rotate, in.rotation);
    double view_angle = ui_node_number(node, "view_angle", 30);
    // Keeps the tangent below finite and above zero; a NaN fails the test too and becomes 30.
    if (!(view_angle >= 1 && view_angle <= 170))
        view_angle = 30;
    float f = tanf((float)view_angle * MENU_DEG_TO_RAD * 0.5f);
    // At 30 degrees f is about 0.268, so the vertical scale is about 209. The horizontal one is
    // that times 4/3 times h/w: about 279 for a square face, and equal to the vertical for a face
    // 4 wide by 3 high.
    in.projection[0] = h * 160.0f * 0.93333334f / (2.0f * w * f);
    in.projection[1] = 112.0f / (2.0f * f);
    const char *set = ui_node_string(node, "model_set_path");
    // Other models keep the zero translation from the initializer and turn about their origin.
    if (set && strcmp(set, MENU_HISTORIC_CAR) == 0)
        menu_icon_historic_pivot(i, node, rotate, &in);
    menu_icon_lights(node, &in);
    // The enlarged viewport keeps the face's centre: for x = 100 and w = 40 it runs from 40 to
    // 200, and both have their middle at 120.
    menu_render_begin_3d_clipped(x - 1.5f * w, y - 1.5f * h, 4 * w, 4 * h, target);
    menu_render_draw_model_lit(i->model, &in);
    menu_render_end_3d();
}
