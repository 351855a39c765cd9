/*
 * The car of a CarFace as the showroom is asked to show it (split-screen
 * previews, the studio view with its camera, lights and the option
 * motion's time handed over multiplied by itself, the plain view), the
 * ModelFace icons (ground quad, pivot, camera, projection, lights), and
 * the hooks that opening a project of the table installs.
 */
#include "tests/menu/menu_front_support.h"

#include "tools/fixture/fixture_model.h"

#include <string.h>

namespace {

// One request to the showroom. The colour is written into the text, as in "car 3", and only a
// "shop" call carries a filled view; for the others it stays zero.
struct ShowroomCall {
    std::string what;
    Showroom *showroom;
    std::string code;
    float step;
    MenuShopView view;
};

// The times given to apply_face_motion are kept apart from the calls, so the indexes the tests use
// into calls are not shifted by them.
struct ShowroomRecorder {
    std::vector<ShowroomCall> calls;
    int created = 0;
    std::string created_from;
    std::vector<float> applied_times;
};
// The hooks are lambdas without captures, as plain function pointers require, so they find the
// recorder through this pointer. It is set only while a MenuPreviewTest runs.
ShowroomRecorder *g_rec;

// A made-up address that is compared and never followed. The created showrooms count up from
// 0x2001, so they cannot be mistaken for the main one.
Showroom *const kMain = (Showroom *)(uintptr_t)0x1000;

// Each hook notes its call and draws nothing. Null strings are written as "" or "-", which lets a
// test tell a missing wheel or wing from an empty one.
MenuShowroomHooks recording_hooks()
{
    MenuShowroomHooks h = {};
    h.create = [](void *, const char *path) {
        g_rec->created++;
        g_rec->created_from = path ? path : "";
        return (Showroom *)(uintptr_t)(0x2000 + g_rec->created);
    };
    h.draw = [](void *, Showroom *s, const char *code, float step) {
        g_rec->calls.push_back({"draw", s, code ? code : "", step, {}});
    };
    h.draw_shop = [](void *, Showroom *s, const char *code, float step, const MenuShopView *view) {
        // The view is copied, since the pointer is only good for the length of the call.
        g_rec->calls.push_back({"shop", s, code ? code : "", step, *view});
    };
    h.set_car = [](void *, Showroom *s, const char *code, int32_t color) {
        g_rec->calls.push_back({"car " + std::to_string(color), s, code ? code : "", 0, {}});
    };
    h.set_wheel = [](void *, Showroom *s, const char *wheel) {
        g_rec->calls.push_back({"wheel", s, wheel ? wheel : "-", 0, {}});
    };
    h.set_wing = [](void *, Showroom *s, const char *wing) {
        g_rec->calls.push_back({"wing", s, wing ? wing : "-", 0, {}});
    };
    h.set_color = [](void *, Showroom *s, int32_t color) {
        g_rec->calls.push_back({"color " + std::to_string(color), s, "", 0, {}});
    };
    h.apply_face_motion = [](void *, MenuShopView *view, const AssetMotion *, float time) {
        g_rec->applied_times.push_back(time);
        // Leaves a mark in the view. If the later "shop" call carries 0.5, the motion was applied
        // to that same view before it was drawn.
        view->shade = 0.5f;
    };
    return h;
}

class MenuPreviewTest : public MenuFrontTest {
  public:
    ShowroomRecorder rec;

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        g_rec = &rec;
        MenuShowroomHooks hooks = recording_hooks();
        menu_set_showroom_hooks(&hooks);
        menu_front_state()->showroom = kMain;
        menu_front_state()->disc_image_path = "disc.iso";
    }

    void TearDown() override
    {
        // The recorder is a member of the fixture, so the global pointer to it is dropped before
        // the fixture goes away.
        g_rec = nullptr;
        MenuFrontTest::TearDown();
    }

    // Gives the face a car on its first use and leaves it alone afterwards, so a test may fetch
    // the same face again and again.
    UiWidget *face(const char *page_name, const char *name)
    {
        UiWidget *w = ui_find_child(root(page_name), name);
        EXPECT_NE(w, nullptr);
        if (w && !w->car_code)
            w->car_code = strdup("car_a");
        return w;
    }

    // Forgets earlier calls before drawing, so index 0 is the first request of this preview. The
    // fixed box of 10, 20, 300 and 200 is what the view checks refer to.
    std::vector<ShowroomCall> preview(UiWidget *w)
    {
        rec.calls.clear();
        menu_draw_split_preview(host, w, 10, 20, 300, 200, 1);
        return rec.calls;
    }
};

std::string car_face(const std::string &name, const std::string &body = "")
{
    return "CarFace { name string {\"" + name + "\"} " + body + " }";
}

TEST_F(MenuPreviewTest, SplitScreenShowroomsAndClocks)
{
    FixtureMenuProject p;
    p.name = "vxmode";
    // A child named "P1" or "P2" decides which showroom a face uses, wherever it stands among the
    // children; "alone" has neither and goes to the main one.
    p.pages = {{"SplitRoot",
                layout_children({car_face("left", layout_children({layout_widget("Composite", "P1")})),
                                 car_face("right", layout_children({layout_widget("Composite", "x"),
                                                                    layout_widget("Composite", "P2")})),
                                 car_face("alone")}),
                {}},
               {"CarRoot", layout_children({car_face("main")}), {}}};
    add(p);
    ASSERT_NE(open("vxmode"), nullptr);
    std::vector<ShowroomCall> calls = preview(face("SplitRoot", "right"));
    EXPECT_EQ(rec.created, 1);
    EXPECT_EQ(rec.created_from, "disc.iso");
    Showroom *second = calls[0].showroom;
    EXPECT_NE(second, kMain);
    ASSERT_EQ(calls.size(), 4u);
    // The parts come before the car and the car before the drawing. A face with no colour chosen
    // asks for -1.
    EXPECT_EQ(calls[0].what, "wheel");
    EXPECT_EQ(calls[1].what, "wing");
    EXPECT_EQ(calls[2].what, "car -1");
    EXPECT_EQ(calls[3].what, "draw");
    EXPECT_EQ(calls[3].step, 0.0f); /* its first frame */
    // The clock counts nanoseconds, so this is a quarter of a second and should come back as a
    // step of 0.25.
    clock.now += 250000000;
    calls = preview(face("SplitRoot", "right"));
    EXPECT_EQ(rec.created, 1);
    EXPECT_EQ(calls[3].showroom, second);
    EXPECT_FLOAT_EQ(calls[3].step, 0.25f);

    /* "P1" has its own showroom and clock; the main one keeps its own */
    clock.now += 100000000;
    calls = preview(face("SplitRoot", "left"));
    // A further showroom is created for the other side, and its first frame has step 0 although
    // time has passed for the "P2" one.
    EXPECT_EQ(rec.created, 2);
    EXPECT_NE(calls[3].showroom, second);
    EXPECT_EQ(calls[3].step, 0.0f);
    calls = preview(face("SplitRoot", "alone"));
    EXPECT_EQ(calls[3].showroom, kMain);
    EXPECT_EQ(calls[3].step, 0.0f);
    // The main showroom was last drawn on another page by another face. The step is still the full
    // 0.5 s, so the time belongs to the showroom and not to the face.
    clock.now += 500000000;
    calls = preview(face("CarRoot", "main"));
    EXPECT_EQ(calls[3].showroom, kMain);
    EXPECT_FLOAT_EQ(calls[3].step, 0.5f);

    /* the arcade hook only draws on "SplitRoot" */
    rec.calls.clear();
    menu_draw_arcade_split_preview(host, face("CarRoot", "main"), 0, 0, 10, 10, 1);
    EXPECT_TRUE(rec.calls.empty());
    menu_draw_arcade_split_preview(host, face("SplitRoot", "alone"), 0, 0, 10, 10, 1);
    // The same four requests as a full preview: wheel, wing, car and draw.
    EXPECT_EQ(rec.calls.size(), 4u);

    /* no showroom: nothing asked */
    menu_front_state()->showroom = nullptr;
    EXPECT_TRUE(preview(face("CarRoot", "main")).empty());
}

// Checks what sends a face to the studio view and which values it gets there, first with the
// defaults and then with those from the layout.
TEST_F(MenuPreviewTest, StudioOrPlainView)
{
    FixtureMenuProject p;
    p.name = "vxmode";
    p.pages = {{"ShopRoot",
                layout_children({car_face("plain"),
                                 car_face("lit", "camera_trans vector {1 2 3} camera_rotate vector {-5 10} view_angle "
                                                 "digit {40} world_ambient vector {10 20 30 255} l1_enable digit {1} "
                                                 "l1_pos vector {4 5 6 0} l1_dif vector {255 0 0 255} "
                                                 "l2_amb vector {1 1 1 1}")}),
                {}},
               {"BuyCarRoot", layout_children({car_face("dirty")}), {}}};
    add(p);
    ASSERT_NE(open("vxmode"), nullptr);

    UiWidget *plain = face("ShopRoot", "plain");
    plain->car_wheel = strdup("w012");
    plain->car_color_index = 3;
    std::vector<ShowroomCall> calls = preview(plain);
    EXPECT_EQ(calls[0].code, "w012");
    EXPECT_EQ(calls[2].what, "car 3");
    EXPECT_EQ(calls.back().what, "draw");

    /* "normal" action: the studio view with the defaults */
    plain->action_normal = 1;
    plain->view_offset[0] = 1;
    plain->view_offset[2] = 2;
    plain->model_rotate[1] = 90;
    calls = preview(plain);
    ASSERT_EQ(calls.back().what, "shop");
    // A reference into calls, so it may be read only until the next preview is assigned to that
    // vector.
    const MenuShopView &v = calls.back().view;
    EXPECT_EQ(v.x, 10);
    EXPECT_EQ(v.h, 200);
    EXPECT_STREQ(v.page, "ShopRoot");
    EXPECT_EQ(v.position[2], 2);
    // model_rotate is in degrees and the view wants radians.
    EXPECT_FLOAT_EQ(v.turn, 90 * 0.017453292f);
    EXPECT_EQ(v.camera_translation[1], 0.98f);
    EXPECT_EQ(v.camera_translation[2], 9.0f);
    EXPECT_EQ(v.camera_rotation[0], -3.0f);
    EXPECT_EQ(v.view_angle, 25.0f);
    ASSERT_EQ(v.light_count, 1);
    // Layout colours run to 255 and the view's to 1, so the default ambient is 0.3 and the default
    // diffuse 0.5.
    EXPECT_FLOAT_EQ(v.lights[0].ambient[0], 76.5f / 255);
    EXPECT_FLOAT_EQ(v.lights[0].diffuse[1], 127.5f / 255);
    EXPECT_EQ(v.lights[0].position[1], 1.0f);
    EXPECT_EQ(v.shade, 0.18f);

    /* a dirty pose off the car shop: the studio view turned about */
    UiWidget *lit = face("ShopRoot", "lit");
    lit->car_pose_dirty = 1;
    lit->view_offset[2] = 2;
    calls = preview(lit);
    ASSERT_EQ(calls.back().what, "shop");
    const MenuShopView &l = calls.back().view;
    // Turned about means that the offset of 2 changes its sign and half a turn is added, so the
    // unrotated face stands at 180 degrees.
    EXPECT_EQ(l.position[2], -2);
    EXPECT_FLOAT_EQ(l.turn, 180 * 0.017453292f);
    EXPECT_EQ(l.camera_translation[0], 1.0f);
    EXPECT_EQ(l.camera_rotation[1], 10.0f);
    // The layout gives camera_rotate only two numbers; the third is taken as 0.
    EXPECT_EQ(l.camera_rotation[2], 0.0f);
    EXPECT_EQ(l.view_angle, 40.0f);
    /* light 0 with the world ambient, light 1 enabled, light 2 not */
    ASSERT_EQ(l.light_count, 2);
    // The world ambient is added to the light's own: (76.5 + 20) / 255, about 0.378. Light 1 names
    // no ambient and keeps the default 76.5 without that addition.
    EXPECT_FLOAT_EQ(l.lights[0].ambient[1], (76.5f + 20) / 255);
    EXPECT_FLOAT_EQ(l.lights[1].ambient[1], 76.5f / 255);
    EXPECT_EQ(l.lights[1].position[2], 6.0f);
    EXPECT_EQ(l.lights[1].diffuse[0], 1.0f);
    EXPECT_EQ(l.lights[1].diffuse[1], 0.0f);

    /* a dirty pose on the car shop: the plain view */
    UiWidget *dirty = face("BuyCarRoot", "dirty");
    dirty->car_pose_dirty = 1;
    // This page is left out of the dirty-pose rule, so the face is drawn plainly although the flag
    // is set.
    EXPECT_EQ(preview(dirty).back().what, "draw");
}

TEST_F(MenuPreviewTest, OptionMotionTimesHandedOver)
{
    FixtureMenuProject p;
    p.name = "vxmode";
    p.pages = {{"ShopRoot", layout_children({car_face("face")}), {}}};
    add(p);
    ASSERT_NE(open("vxmode"), nullptr);
    UiWidget *w = face("ShopRoot", "face");
    // Sends the face to the studio view, the only call that carries the fields checked here.
    w->action_normal = 1;

    AssetMotionTrack tracks[3] = {};
    tracks[0].kind = ASSET_TRACK_CAMERA;
    tracks[0].component_count = 9;
    tracks[1].kind = ASSET_TRACK_SCALAR;
    tracks[1].component_count = 1;
    tracks[1].constants[0] = 0.5f;
    tracks[2].kind = ASSET_TRACK_NAMED_SCALAR;
    snprintf(tracks[2].name, sizeof tracks[2].name, "lift");
    tracks[2].component_count = 1;
    tracks[2].constants[0] = 0.75f;
    // With -1 there is no curve to read and the track gives its constant, as the 0.5 and 0.75
    // expected below show. Zero would name the first curve, and this motion has none.
    for (AssetMotionTrack &t : tracks)
        for (int32_t &c : t.curves)
            c = -1;
    AssetMotion camera = {};
    camera.end_time = 10;
    camera.tracks = tracks;
    camera.track_count = 3;
    // The motion and its tracks live in this function, while the widget lives on until the project
    // is closed, so the pointer is taken back at the end.
    w->motion = &camera;
    w->motion_time = 2.0f;
    w->motion2_time = 3.0f;

    /* option motion alone: its view angle and lift, the first motion's time as it is */
    std::vector<ShowroomCall> calls = preview(w);
    // Copied rather than referenced, because calls is assigned again further down.
    MenuShopView v = calls.back().view;
    // The scalar track is in radians and the view in degrees: 0.5 becomes about 28.6.
    EXPECT_FLOAT_EQ(v.view_angle, 0.5f * 57.29578f);
    EXPECT_FLOAT_EQ(v.lift, 0.75f);
    // motion2_time is passed on unchanged as long as the face has no motion slots.
    EXPECT_EQ(v.first_motion_time, 3.0f);
    EXPECT_TRUE(rec.applied_times.empty());

    /* with additional motions: applied at its time, the copy squared */
    uint8_t slot[UI_MOTION_SLOT_SIZE] = {};
    w->motion_slots = (uint8_t *)malloc(sizeof slot);
    memcpy(w->motion_slots, slot, sizeof slot);
    // One zeroed slot is enough to count as an additional motion.
    w->motion_slot_count = 1;
    calls = preview(w);
    v = calls.back().view;
    // 3 * 3 = 9, while the option motion is applied at its plain time of 2.
    EXPECT_EQ(v.first_motion_time, 9.0f);
    EXPECT_EQ(v.motion_count, 1);
    ASSERT_EQ(rec.applied_times.size(), 1u);
    EXPECT_EQ(rec.applied_times[0], 2.0f);
    // 0.5 is the value left by the recording hook, in place of the default 0.18.
    EXPECT_EQ(v.shade, 0.5f);
    w->motion = nullptr;
}

/* --- model icons --- */

struct RenderRecorder {
    int uploads = 0, frees = 0;
    // Both lists get one entry per upload, so the same index speaks of the same model.
    std::vector<std::array<float, 3>> flat_centres, other_centres;
    std::vector<MenuModelDraw> draws;
    std::vector<std::array<float, 4>> viewports;
    int ends = 0;
};
// Serves the render hooks as g_rec serves the showroom ones; each icon test points it at its own
// local recorder and clears it at the end.
RenderRecorder *g_render;

// Finds the middle of the box around either the triangles lying on the ground or all the others.
// With no such triangle the start values cancel out and the result is 0, 0, 0.
void centre_of(const AssetModel *m, bool flat, std::array<float, 3> *out)
{
    float lo[3] = {1e9f, 1e9f, 1e9f}, hi[3] = {-1e9f, -1e9f, -1e9f};
    for (int32_t t = 0; t < m->triangle_count; t++) {
        // All three corners must be at height 0. The upright quad has its lower edge on the ground
        // too, and testing single corners would count it as flat.
        bool is_flat = true;
        for (int v = 0; v < 3; v++)
            is_flat = is_flat && fabsf(m->triangles[t].v[v].position[1]) < 0.00001f;
        if (is_flat != flat)
            continue;
        for (int v = 0; v < 3; v++)
            for (int i = 0; i < 3; i++) {
                lo[i] = fminf(lo[i], m->triangles[t].v[v].position[i]);
                hi[i] = fmaxf(hi[i], m->triangles[t].v[v].position[i]);
            }
    }
    for (int i = 0; i < 3; i++)
        (*out)[i] = (lo[i] + hi[i]) * 0.5f;
}

MenuRenderHooks recording_render()
{
    MenuRenderHooks h = {};
    // The centres are measured at the moment of the upload, when loading has already shifted the
    // vertices, and the model pointer is not kept.
    h.upload_model = [](void *, const AssetModel *m) {
        g_render->uploads++;
        std::array<float, 3> flat, other;
        centre_of(m, true, &flat);
        centre_of(m, false, &other);
        g_render->flat_centres.push_back(flat);
        g_render->other_centres.push_back(other);
        return (GpuModel *)(uintptr_t)0x3000;
    };
    h.free_model = [](void *, GpuModel *) { g_render->frees++; };
    h.begin_3d_clipped = [](void *, float x, float y, float w, float hh, const UiImage *) {
        g_render->viewports.push_back({x, y, w, hh});
    };
    h.draw_model_lit = [](void *, GpuModel *, const MenuModelDraw *in) { g_render->draws.push_back(*in); };
    h.end_3d = [](void *) { g_render->ends++; };
    return h;
}

/* A quad lying on the ground (y 0) from (x0, z0) to (x0 + 2, z0 + 2) and
 * an upright unit quad at the origin. */
std::vector<uint8_t> model_with_ground(float x0, float z0)
{
    // The ground's middle is at x0 + 1 and z0 + 1, that of the upright quad at 0.5 and 0, so the
    // two start apart and loading has something to correct.
    FixtureObject ground, box;
    ground.packets.push_back(
        fixture_quad_packet({x0, 0, z0, x0 + 2, 0, z0, x0, 0, z0 + 2, x0 + 2, 0, z0 + 2}));
    box.packets.push_back(fixture_quad_packet({0, 0, 0, 1, 0, 0, 0, 1, 0, 1, 1, 0}));
    FixtureMdls m;
    m.objects = {ground, box};
    m.programs = {{4, 0, 4, 1, 0}};
    return fixture_mdls(m);
}

// The caller owns the tree and frees it with ui_layout_free.
UiLayoutNode *parse_node(const std::string &text)
{
    char error[128] = "";
    UiLayoutNode *node = ui_layout_parse(text.data(), text.size(), error, sizeof error);
    EXPECT_NE(node, nullptr) << error;
    return node;
}

TEST(MenuIcon, LoadCentresTheGroundQuad)
{
    RenderRecorder rec;
    g_render = &rec;
    std::vector<uint8_t> bytes = model_with_ground(10, 0);
    /* no renderer: no icons */
    EXPECT_EQ(menu_icon_load(bytes.data(), bytes.size()), nullptr);
    MenuRenderHooks hooks = recording_render();
    menu_set_render_hooks(&hooks);
    // Data that is no model must be refused before anything is uploaded.
    const uint8_t junk[64] = {1, 2, 3};
    EXPECT_EQ(menu_icon_load(junk, sizeof junk), nullptr);
    EXPECT_EQ(rec.uploads, 0);

    void *icon = menu_icon_load(bytes.data(), bytes.size());
    ASSERT_NE(icon, nullptr);
    ASSERT_EQ(rec.uploads, 1);
    /* moved on x (far off) and on z (the upright quad has no depth) */
    EXPECT_FLOAT_EQ(rec.flat_centres[0][0], rec.other_centres[0][0]);
    EXPECT_FLOAT_EQ(rec.flat_centres[0][2], rec.other_centres[0][2]);
    menu_icon_free(icon);
    // Freeing null is allowed and reaches no hook, so the count stays at one.
    menu_icon_free(nullptr);
    EXPECT_EQ(rec.frees, 1);
    // The recorder is local, so the hooks must be taken out before the test returns.
    menu_set_render_hooks(nullptr);
    g_render = nullptr;
}

TEST(MenuIcon, DrawCameraProjectionAndLights)
{
    RenderRecorder rec;
    g_render = &rec;
    MenuRenderHooks hooks = recording_render();
    menu_set_render_hooks(&hooks);
    std::vector<uint8_t> bytes = model_with_ground(0.25f, 0);
    void *icon = menu_icon_load(bytes.data(), bytes.size());
    ASSERT_NE(icon, nullptr);

    // A view angle of 0 cannot be used and 30 degrees take its place; the 171 further down is
    // replaced in the same way, which is why both expect the same projection.
    UiLayoutNode *plain = parse_node("ModelFace { view_angle digit {0} }");
    const float rotate[3] = {0, 90, 0};
    menu_icon_draw(icon, plain, rotate, 100, 50, 40, 20, nullptr);
    ASSERT_EQ(rec.draws.size(), 1u);
    // This reference is valid only until the next draw adds to the vector.
    const MenuModelDraw &d = rec.draws[0];
    float f = tanf(15 * 0.017453292f);
    // Half of 30 degrees gives f of about 0.268. The box's height over its width, 20 / 40, enters
    // the horizontal scale alone: about 139.3 across and 209.0 down.
    EXPECT_FLOAT_EQ(d.projection[0], 20 * 160 * 0.93333334f / (2 * 40 * f));
    EXPECT_FLOAT_EQ(d.projection[1], 112 / (2 * f));
    EXPECT_EQ(d.camera_translation[1], 7.2f);
    /* Rx(-25) with its third column negated */
    EXPECT_FLOAT_EQ(d.camera_rotation[4], cosf(-25 * 0.017453292f));
    EXPECT_FLOAT_EQ(d.camera_rotation[8], -cosf(-25 * 0.017453292f));
    /* Ry(90): x goes to -z */
    EXPECT_NEAR(d.rotation[0], 0, 1e-6);
    // The matrix is stored row by row, so element 6 is what x adds to z.
    EXPECT_NEAR(d.rotation[6], -1, 1e-6);
    ASSERT_EQ(d.light_count, 1);
    EXPECT_FLOAT_EQ(d.lights[0].position[1], 0.629198f);
    EXPECT_FLOAT_EQ(d.lights[0].ambient[0], 50.0f / 255);
    EXPECT_FLOAT_EQ(d.lights[0].specular[2], 127.0f / 255);
    // The viewport is four times the box and keeps its middle: 40 + 80 and 20 + 40 are the same
    // 120, 60 as 100 + 20 and 50 + 10.
    EXPECT_EQ(rec.viewports[0], (std::array<float, 4>{40, 20, 160, 80}));
    EXPECT_EQ(rec.ends, 1);

    /* light 2 without light 1 takes the second slot */
    UiLayoutNode *lit = parse_node("ModelFace { view_angle digit {171} l2_enable digit {1} l2_pos vector {1 2 3 0} "
                                   "l2_dif vector {255 51 0 255} l1_pos vector {9 9 9 0} }");
    menu_icon_draw(icon, lit, rotate, 0, 0, 10, 10, nullptr);
    const MenuModelDraw &l = rec.draws[1];
    EXPECT_FLOAT_EQ(l.projection[1], 112 / (2 * f));
    ASSERT_EQ(l.light_count, 2);
    // 1 comes from "l2_pos"; the 9 of "l1_pos" is ignored because light 1 was not enabled.
    EXPECT_EQ(l.lights[1].position[0], 1.0f);
    EXPECT_FLOAT_EQ(l.lights[1].diffuse[1], 0.2f);
    // An enabled light without an ambient colour adds none, unlike the default light in the first
    // slot.
    EXPECT_EQ(l.lights[1].ambient[0], 0.0f);

    /* an empty box draws nothing */
    menu_icon_draw(icon, plain, rotate, 0, 0, 0, 10, nullptr);
    menu_icon_draw(icon, plain, rotate, 0, 0, 10, -1, nullptr);
    EXPECT_EQ(rec.draws.size(), 2u);
    ui_layout_free(plain);
    ui_layout_free(lit);
    menu_icon_free(icon);
    menu_set_render_hooks(nullptr);
    g_render = nullptr;
}

TEST(MenuIcon, HistoricCarTurnsAboutItsCentre)
{
    RenderRecorder rec;
    g_render = &rec;
    MenuRenderHooks hooks = recording_render();
    menu_set_render_hooks(&hooks);
    std::vector<uint8_t> bytes = model_with_ground(0.25f, 0);
    void *icon = menu_icon_load(bytes.data(), bytes.size());
    ASSERT_NE(icon, nullptr);
    // The layout turns the model by 30 degrees and the caller by 75, so the two placements of the
    // centre can be told apart.
    UiLayoutNode *node = parse_node("ModelFace { model_set_path string {\"image/vxmode/map/car_old_timer.mdl\"} "
                                    "model_rotate vector {0 30 0} }");
    // With this set the draw prints its pivot, so the capture has to begin before it. The variable
    // is cleared right after, or later draws would print as well.
    fixture_set_env("KIVO_ICON_PIVOT_TRACE", "1");
    testing::internal::CaptureStdout();
    const float rotate[3] = {0, 75, 0};
    menu_icon_draw(icon, node, rotate, 0, 0, 10, 10, nullptr);
    std::string out = testing::internal::GetCapturedStdout();
    fixture_set_env("KIVO_ICON_PIVOT_TRACE", nullptr);
    ASSERT_EQ(rec.draws.size(), 1u);
    /* R.p + t = M.p: the centre stays where the layout rotation puts it */
    const MenuModelDraw &d = rec.draws[0];
    // The pivot is the middle of the upright part. Its height is left at 0, as a turn about the y
    // axis does not change it, and the translation must then be 0 in y too.
    float p[3] = {rec.other_centres[0][0], 0, rec.other_centres[0][2]};
    float c = cosf(30 * 0.017453292f), s = sinf(30 * 0.017453292f);
    float mp[3] = {c * p[0] + s * p[2], 0, -s * p[0] + c * p[2]};
    float rp[3];
    for (int r = 0; r < 3; r++)
        rp[r] = d.rotation[r * 3] * p[0] + d.rotation[r * 3 + 1] * p[1] + d.rotation[r * 3 + 2] * p[2];
    for (int i = 0; i < 3; i++)
        EXPECT_NEAR(rp[i] + d.translation[i], mp[i], 1e-6) << i;
    char expected[128];
    // The trace names the yaw that was passed in, 75, and the centre after both rotation and
    // translation.
    snprintf(expected, sizeof expected, "historic pivot: yaw=75.000 center=%.6f,%.6f,%.6f\n", rp[0] + d.translation[0],
             rp[1] + d.translation[1], rp[2] + d.translation[2]);
    EXPECT_EQ(out, expected);
    ui_layout_free(node);
    menu_icon_free(icon);
    menu_set_render_hooks(nullptr);
    g_render = nullptr;
}

/* --- hooks installed on opening --- */

TEST_F(MenuPreviewTest, OpeningByIndexInstallsTheFrontEndHooks)
{
    add_pages("vxmode", "VXmodeProject", {"Top"});
    add_pages("arcade", "ArcadeProject", {"Top"});
    add_pages("option", "OptionProject", {"Top"});
    // Any pointer other than null will do, as the hook only passes it on; the recorder's address
    // is easy to recognise.
    menu_front_state()->car_evaluator = &rec;
    // The index picks an entry of the front end's own table and has nothing to do with the order
    // in which the projects were added above. Only index 1 gets the showroom wait, and index 3
    // gets no car hook.
    const struct {
        int32_t index;
        UiCarHook car;
        int showroom_wait;
    } cases[] = {
        {1, menu_draw_split_preview, 1},
        {0, menu_draw_arcade_split_preview, 0},
        {3, nullptr, 0},
    };
    for (const auto &c : cases) {
        ASSERT_NE(open_by_index(c.index), nullptr) << c.index;
        EXPECT_EQ(host->wait_hook, menu_wait);
        EXPECT_EQ(host->dialog_hook, menu_show_dialog);
        EXPECT_EQ(host->progress_hook, menu_progress_dialog);
        EXPECT_EQ(host->event_loop_hook, menu_event_loop_step);
        EXPECT_EQ(host->car_rating_hook, menu_rate_cars);
        EXPECT_EQ(host->car_evaluator, &rec);
        EXPECT_EQ(host->showroom_wait_hook != nullptr, c.showroom_wait != 0);
        EXPECT_EQ(host->ui->hooks.car, c.car);
        EXPECT_EQ(host->ui->hooks.car_user, c.car ? host : nullptr);
        EXPECT_EQ(host->ui->hooks.model.load, menu_icon_load);
        EXPECT_EQ(host->ui->hooks.model.draw, menu_icon_draw);
        EXPECT_EQ(host->ui->hooks.model.free, menu_icon_free);
    }
    /* without an evaluator no rating hook */
    menu_front_state()->car_evaluator = nullptr;
    // The project is opened again because the evaluator is looked at when the hooks are installed.
    ASSERT_NE(open_by_index(0), nullptr);
    EXPECT_EQ(host->car_rating_hook, nullptr);
    /* drawing a page installs the backdrop as the scene-view hook */
    menu_start_page(host, 0);
    video_begin_frame();
    menu_draw(host, nullptr, nullptr);
    video_end_frame();
    EXPECT_EQ(host->ui->hooks.scene_view, menu_draw_race_backdrop);
}

TEST_F(MenuPreviewTest, CarRatingForwardsToTheRaceSession)
{
    // Static, so that the lambda can write to them without a capture.
    static void *seen_evaluator;
    static int32_t seen_count;
    MenuRaceHooks race = {};
    const uint64_t codes[2] = {7, 8};
    float ratings[2] = {};
    // The race hooks are still empty, so nothing is rated and the result is 0.
    EXPECT_EQ(menu_rate_cars(&rec, codes, 2, ratings), 0);
    race.rate_cars = [](void *, void *evaluator, const uint64_t *c, int32_t count, float *out) {
        seen_evaluator = evaluator;
        seen_count = count;
        for (int32_t i = 0; i < count; i++)
            out[i] = (float)c[i] / 2;
        return 1;
    };
    // From here on the result and the ratings are those of the hook: it returns 1 and halves each
    // code, which makes 4 of the 8.
    menu_set_race_hooks(&race);
    EXPECT_EQ(menu_rate_cars(&rec, codes, 2, ratings), 1);
    EXPECT_EQ(seen_evaluator, &rec);
    EXPECT_EQ(seen_count, 2);
    EXPECT_EQ(ratings[1], 4.0f);
}

TEST_F(MenuPreviewTest, LoggerBeginReportsItsMessage)
{
    testing::internal::CaptureStderr();
    // Beginning returns 0 even with no session and only prints the reason; the failure comes back
    // from the first step as a negative value. Step and finish print nothing, as the captured text
    // is a single line.
    EXPECT_EQ(menu_logger_begin(nullptr), 0);
    float progress = 0;
    EXPECT_LT(menu_logger_step(nullptr, &progress), 0);
    menu_logger_finish(nullptr, 1);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "logger: no race session\n");
    MenuRaceHooks race = {};
    race.begin_logger_analysis = [](void *, RaceContext *, char *message, size_t size) {
        // The hook's own message takes the place of the standard one and is printed behind the
        // same "logger: " prefix.
        snprintf(message, size, "replay missing");
        return 0;
    };
    menu_set_race_hooks(&race);
    testing::internal::CaptureStderr();
    EXPECT_EQ(menu_logger_begin(nullptr), 0);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "logger: replay missing\n");
}

} // namespace
