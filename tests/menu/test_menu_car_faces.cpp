/* The car on a CarFace and the extra models of a face: the car chosen by
 * code or garage car, its car data, the CarModel pose object and the
 * model, motion and camera-motion loaders. */
#include "menu_cars_support.h"

#include "tools/fixture/fixture_mot1.h"

#include <cmath>
#include <cstring>

namespace {

// Fixture around one HomeRoot page holding a CarFace "car" and a ModelFace "model". Both widgets
// share that page's car.mdl, cam.mot and pose.mot, so a loader called on either can be compared
// with what the page itself returns.
class MenuCarFaceTest : public MenuCarsTest {
  protected:
    // Each widget is held twice: the AdhocObject takes script calls and member writes, the
    // UiWidget shows what those did to the native fields. The tests write through the first and
    // check the second.
    AdhocObject *car_face = nullptr, *model_face = nullptr;
    UiWidget *car = nullptr, *model = nullptr;

    void SetUp() override
    {
        MenuCarsTest::SetUp();
        // Four magic bytes and zeros are enough for loadModelSet to accept the file. The length of
        // 128 matters, because a later test compares it with the size stored in the car record.
        std::vector<uint8_t> mdl(128, 0);
        memcpy(mdl.data(), "MDLS", 4);
        // The two motions differ in their tracks: this one has 11, 10 and 0, the pose has 5 and 0.
        // loadModelOptionMotion takes the first and refuses the second, so changing the tracks
        // changes what CameraMotionPlaysAndLoops proves.
        FixtureMot1 camera;
        camera.end_time = 1;
        fixture_mot1_track(camera, 11, std::vector<FixtureMot1Value>(9));
        fixture_mot1_track(camera, 10, {FixtureMot1Value{}});
        fixture_mot1_track(camera, 0);
        FixtureMot1 pose;
        pose.end_time = 1;
        fixture_mot1_track(pose, 5, std::vector<FixtureMot1Value>(3));
        fixture_mot1_track(pose, 0);
        FixtureMenuProject p;
        p.name = "vxmode";
        p.layout_name = "VXmodeProject";
        p.pages = {{"HomeRoot",
                    "children [2] { CarFace { name string {\"car\"} } ModelFace { name string {\"model\"} } }",
                    {{"car.mdl", mdl, false},
                     {"cam.mot", fixture_mot1_write(camera), false},
                     {"pose.mot", fixture_mot1_write(pose), false}}}};
        p.script = "unit main [] { NOP }";
        add(p);
        ASSERT_NE(open_career_project(), nullptr);
        car = ui_find_child(root("HomeRoot"), "car");
        model = ui_find_child(root("HomeRoot"), "model");
        ASSERT_NE(car, nullptr);
        ASSERT_NE(model, nullptr);
        car_face = menu_widget_object(host, car);
        model_face = menu_widget_object(host, model);
    }

    // Writes through a local copy, so const table rows and temporaries can be passed in and stay
    // unchanged.
    void set(AdhocObject *object, const char *name, const AdhocValue &value)
    {
        AdhocValue v = value;
        adhoc_set_member(host->vm, object, name, &v);
    }

    AdhocObject *car_data() { return member_object(car_face, "car_data"); }

    // Reading this member has side effects: the first read zeroes the widget's view and car_state.
    // A test that prepares those fields must therefore decide whether to do so before or after
    // this call.
    AdhocObject *car_model()
    {
        AdhocValue v;
        EXPECT_TRUE(adhoc_get_member(host->vm, car_face, "car_model", &v));
        return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    }

    /* a garage car with a readable record */
    AdhocObject *garage_car(const char *label, uint64_t wheel, uint32_t active, uint64_t wing)
    {
        // Builds the car in two parts: the code is an ordinary member, while wheel, active setup
        // and wing go into a FullCarRecord blob. Active indexes 0 to 2 also place the wing in that
        // setup.
        AdhocObject *c = adhoc_new_object(host->vm, "car", nullptr, nullptr, nullptr);
        AdhocValue v;
        adhoc_make_object_value(&v, c);
        // Until a test stores it somewhere, the object is known to a C++ local alone, so it is
        // pinned before the further calls into the VM.
        adhoc_pin(host->vm, &v);
        set(c, "car_code", text(label));
        // Every setup starts with a wing code of all 0xFF bytes, which equals the UINT64_MAX the
        // tests pass for no wing. Reading a setup other than the active one therefore yields no
        // wing instead of a lucky match.
        FullCarRecord record = {};
        for (CarSetupSlot &slot : record.setups)
            memset(slot.bytes + CAR_SETUP_WING_CODE, 0xFF, 8);
        // An index of 3 names no setup here, so no wing is written, yet the index itself still
        // goes into the record below. That gives the "no active setup" row its input.
        if (active < 3)
            memcpy(record.setups[active].bytes + CAR_SETUP_WING_CODE, &wing, 8);
        uint8_t *bytes = reinterpret_cast<uint8_t *>(&record);
        memcpy(bytes + FULL_CAR_WHEEL_CODE, &wheel, 8);
        memcpy(bytes + FULL_CAR_ACTIVE_SETUP, &active, 4);
        EXPECT_TRUE(menu_game_write_blob(host->vm, c, "full_car_kz7", &record, sizeof record));
        return c;
    }

    static int type_of(const AdhocValue &v) { return adhoc_value_type(&v); }
    static double number_of(const AdhocValue &v) { return adhoc_to_double(&v); }

    // Slots are raw bytes, so the value is copied out with memcpy instead of through a cast
    // pointer. The index is not checked; callers assert motion_slot_count or load a motion first.
    static int32_t slot_int(const UiWidget *w, int32_t index, size_t at)
    {
        int32_t v;
        memcpy(&v, w->motion_slots + size_t(index) * UI_MOTION_SLOT_SIZE + at, 4);
        return v;
    }

    static float slot_float(const UiWidget *w, int32_t index, size_t at)
    {
        float v;
        memcpy(&v, w->motion_slots + size_t(index) * UI_MOTION_SLOT_SIZE + at, 4);
        return v;
    }

    // Used with offset 0 for the model's address, 8 for its size and 16 for its load serial. The
    // record at that index must exist, so car_record_count is asserted before.
    static uint64_t record_word(const UiWidget *w, int32_t index, size_t at)
    {
        uint64_t v;
        memcpy(&v, w->car_records + size_t(index) * UI_CAR_RECORD_SIZE + at, 8);
        return v;
    }
};

// Each row first gives the widget a model, a colour and a wheel, then writes the code and expects
// all of them gone. Without that preparation the checks would pass on a widget that was empty
// anyway.
TEST_F(MenuCarFaceTest, CarCodeWritesRebuildTheCarData)
{
    // The expectations split three ways: an unknown code is still copied to the widget but has no
    // name, and integer 7 gives no widget code while getCarLabel still answers "7".
    struct Case {
        AdhocValue value;
        const char *code; /* the face's copy */
        const char *name;
        std::string label; /* getCarLabel */
    };
    const Case cases[] = {
        {text("car_a"), "car_a", "Full A", "car_a"},
        {text("car_a"), "car_a", "Full A", "car_a"}, /* the same code again still rebuilds */
        {text("no_such_car"), "no_such_car", "", "no_such_car"},
        {text(""), nullptr, "", ""},
        {integer(7), nullptr, "", "7"},
    };
    AdhocObject *previous = nullptr;
    for (const Case &c : cases) {
        ASSERT_EQ(call(car_face, "loadModelSet", {text("car.mdl")}), 0) << all_script_lines();
        car->car_color_index = 4;
        host->car_face_color = 4;
        // The widget's strings are heap memory, so the old one is freed and the new one comes from
        // strdup; a literal here would break the next free.
        free(car->car_wheel);
        car->car_wheel = strdup("w1");
        set(car_face, "car_code", c.value);
        SCOPED_TRACE(as_text(c.value));
        if (c.code)
            EXPECT_STREQ(car->car_code, c.code);
        else
            EXPECT_EQ(car->car_code, nullptr);
        EXPECT_EQ(car->car_record_count, 0);
        EXPECT_EQ(car->car_records, nullptr);
        EXPECT_EQ(car->car_primary_model, nullptr);
        EXPECT_EQ(car->car_wheel, nullptr);
        EXPECT_EQ(car->car_color_index, -1);
        // The colour is kept on the host as well as on the widget, and a new code has to reset
        // both to -1.
        EXPECT_EQ(host->car_face_color, -1);
        AdhocObject *data = car_data();
        ASSERT_NE(data, nullptr);
        // The data object must be a new one for each write. The second row repeats "car_a" to show
        // that an equal code is not skipped.
        EXPECT_NE(data, previous);
        previous = data;
        EXPECT_EQ(member_text(data, "name"), c.name);
        AdhocValue label;
        ASSERT_EQ(call(data, "getCarLabel", {}, &label), 0);
        EXPECT_EQ(as_text(label), c.label);
        // These natives are checked for being bound, not for their answers, and that holds even
        // for the unknown and empty codes.
        for (const char *native : {"getCatPs", "getDTrainType", "getColors", "getColorName"})
            EXPECT_NE(type_of(member(data, native)), ADHOC_NIL) << native;
        /* the hook answers 0: the value is kept as a plain member */
        EXPECT_EQ(as_text(member(car_face, "car_code")), as_text(c.value));
    }
}

// Follows wheel and wing from the numeric keys in a garage car's record to the text labels on the
// widget. A key that finds no label must leave a null pointer, not the label of the row before.
TEST_F(MenuCarFaceTest, GarageCarsBringTheirWheelWingAndColour)
{
    struct Case {
        uint64_t wheel;
        uint32_t active;
        uint64_t wing;
        bool colour;
        const char *wheel_label, *wing_label;
    };
    // By the rows, spec_key(20, 3) resolves to "w1" and spec_key(21, 4) to "g1". With active 3 the
    // wheel still resolves but the wing does not, since the wheel code sits outside the setups.
    const Case cases[] = {
        {spec_key(20, 3), 1, spec_key(21, 4), true, "w1", "g1"},
        {UINT64_MAX, 2, UINT64_MAX, false, nullptr, nullptr},
        {spec_key(20, 3), 3, spec_key(21, 4), true, "w1", nullptr}, /* no active setup */
        {spec_key(20, 99), 0, spec_key(21, 99), true, nullptr, nullptr}, /* not in the indexes */
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(c.active);
        AdhocObject *g = garage_car("car_a", c.wheel, c.active, c.wing);
        // The value is cut, not rounded: 5.7 becomes colour 5. Rows without the member expect -1,
        // which also shows that the earlier row's colour does not linger.
        if (c.colour)
            set(g, "color_index", num(5.7));
        set(car_face, "car_code", text("car_b"));
        AdhocValue v;
        adhoc_make_object_value(&v, g);
        set(car_face, "car_garage", v);
        // car_code was just set to "car_b", so finding "car_a" here proves that the garage write
        // replaced it.
        EXPECT_STREQ(car->car_code, "car_a");
        if (c.wheel_label)
            EXPECT_STREQ(car->car_wheel, c.wheel_label);
        else
            EXPECT_EQ(car->car_wheel, nullptr);
        if (c.wing_label)
            EXPECT_STREQ(car->car_wing, c.wing_label);
        else
            EXPECT_EQ(car->car_wing, nullptr);
        EXPECT_EQ(car->car_color_index, c.colour ? 5 : -1);
        EXPECT_EQ(host->car_face_color, c.colour ? 5 : -1);
        EXPECT_EQ(member_text(car_data(), "code"), "car_a");
        EXPECT_EQ(member_text(car_data(), "name"), "Full A");
    }
    /* the inner code step stores no "car_code" member */
    adhoc_remove_member(host->vm, car_face, "car_code");
    set(car_face, "car_garage", text("car_b"));
    // The loop's direct car_code writes left a plain member behind, which is why it is removed
    // first. Now nil shows that car_garage changes the widget and car_data without storing
    // car_code on the face.
    EXPECT_EQ(type_of(member(car_face, "car_code")), ADHOC_NIL);
    EXPECT_EQ(member_text(car_data(), "code"), "car_b");
    EXPECT_STREQ(car->car_code, "car_b");
    /* an object without a record: labels cleared, the colour still taken */
    AdhocObject *plain = adhoc_new_object(host->vm, "car", nullptr, nullptr, nullptr);
    set(plain, "code", text("car_a"));
    set(plain, "color_index", integer(2));
    // This car has its label under "code" instead of "car_code" and carries no blob, so it also
    // covers the other name for the label.
    AdhocValue pv;
    adhoc_make_object_value(&pv, plain);
    set(car_face, "car_garage", pv);
    EXPECT_STREQ(car->car_code, "car_a");
    EXPECT_EQ(car->car_wheel, nullptr);
    EXPECT_EQ(car->car_color_index, 2);
}

// Each row writes one member and checks the native field behind it, then that the script still
// reads back exactly what it wrote, even where the native side dropped the value.
TEST_F(MenuCarFaceTest, WingWheelAndActionType)
{
    struct Case {
        const char *name;
        AdhocValue value;
        const char *wing, *wheel;
        int32_t normal;
    };
    // "default" is treated differently by the two parts: for the wing it means none and gives
    // null, for the wheel it is kept as a label. A number or empty text also gives null.
    const Case cases[] = {
        {"wing", text("g1"), "g1", nullptr, 0},
        {"wing", text("default"), nullptr, nullptr, 0},
        {"wing", integer(3), nullptr, nullptr, 0},
        {"wheel", text("default"), nullptr, "default", 0},
        {"wheel", text(""), nullptr, nullptr, 0},
        {"action_type", text("normal"), nullptr, nullptr, 1},
        {"action_type", text("spin"), nullptr, nullptr, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " " + as_text(c.value));
        free(car->car_wing);
        free(car->car_wheel);
        car->car_wing = car->car_wheel = nullptr;
        // Starts from the opposite of the expected value, so a write that did nothing would fail:
        // for "normal" the field goes from 0 to 1, for "spin" from 1 to 0.
        car->action_normal = 1 - c.normal;
        set(car_face, c.name, c.value);
        if (!strcmp(c.name, "action_type")) {
            EXPECT_EQ(car->action_normal, c.normal);
        }
        // For action_type rows this picks the wheel, which has no meaning there; the check below
        // skips those rows.
        const char *got = !strcmp(c.name, "wing") ? car->car_wing : car->car_wheel;
        const char *want = !strcmp(c.name, "wing") ? c.wing : c.wheel;
        if (strcmp(c.name, "action_type") != 0) {
            if (want)
                EXPECT_STREQ(got, want);
            else
                EXPECT_EQ(got, nullptr);
        }
        EXPECT_EQ(as_text(member(car_face, c.name)), as_text(c.value));
    }
}

// Covers the pose object's creation, then how the motion mode decides whether a written component
// shows at once or waits for warp. The fields are set to 9 first so that the reset on creation is
// visible.
TEST_F(MenuCarFaceTest, CarModelPosesTheCar)
{
    for (int i = 0; i < 3; i++) {
        car->view_rotation[i] = car->view_offset_goal[i] = car->view_offset[i] = car->model_rotate[i] = 9;
    }
    car->car_state = 2;
    AdhocObject *m = car_model();
    ASSERT_NE(m, nullptr);
    EXPECT_STREQ(adhoc_object_type(m)->type_name, "car_model");
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(car->view_rotation[i], 0);
        EXPECT_EQ(car->view_offset_goal[i], 0);
        EXPECT_EQ(car->view_offset[i], 0);
        EXPECT_EQ(car->model_rotate[i], 0);
    }
    EXPECT_EQ(car->car_state, 0);
    EXPECT_EQ(car->car_pose_dirty, 0);
    // Handing back the same object matters because creation resets the pose; a second object would
    // throw away what the script had already set.
    EXPECT_EQ(car_model(), m) << "later reads give the same object";

    /* mode 0 places at once; mode 1 turns at once but only aims the
     * translation; mode 2 only aims both */
    struct Case {
        int mode;
        const char *name;
        double value;
        // For turns the pair is view_rotation and model_rotate, for translations view_offset_goal
        // and view_offset. In mode 1, "tx" 5 gives target 5 with 0 still drawn, while "ry" 30
        // gives 30 in both.
        float target, now; /* the target and the drawn component */
    };
    const Case cases[] = {
        {0, "tx", 5, 5, 5}, {1, "tx", 5, 5, 0}, {2, "ty", 5, 5, 0},
        {0, "ry", 30, 30, 30}, {1, "ry", 30, 30, 30}, {2, "rz", 30, 30, 0},
    };
    for (const Case &c : cases) {
        SCOPED_TRACE(std::string(c.name) + " mode " + std::to_string(c.mode));
        set(m, "motion", integer(0));
        set(m, c.name, num(0));
        AdhocValue none;
        // Clears what the last row left: in mode 0 the component goes to 0, and warp brings the
        // drawn values level with their targets before the row's own mode is set.
        ASSERT_EQ(call(m, "warp", {}, &none), 0);
        car->car_spin_tick = 0.5;
        set(m, "motion", num(c.mode + 0.9));
        // The mode is cut to an integer, so 1.9 selects mode 1. Writing it also restarts
        // car_spin_tick, which was set to 0.5 just above to make that visible.
        EXPECT_EQ(car->car_state, c.mode);
        EXPECT_EQ(car->car_spin_tick, 0);
        car->car_pose_dirty = 0;
        set(m, c.name, num(c.value));
        // The second letter gives the axis, x to 0 and z to 2, and a leading 'r' marks a turn.
        // "ry" thus checks index 1 of the rotation arrays.
        int axis = c.name[1] - 'x';
        bool turn = c.name[0] == 'r';
        EXPECT_EQ((turn ? car->view_rotation : car->view_offset_goal)[axis], c.target);
        EXPECT_EQ((turn ? car->model_rotate : car->view_offset)[axis], c.now);
        EXPECT_EQ(car->car_pose_dirty, 1);
        EXPECT_EQ(number_of(member(m, c.name)), c.value) << "kept as a plain member";
        // A second non-zero tick, because warp has to clear it separately from the motion write.
        car->car_spin_tick = 0.25;
        ASSERT_EQ(call(m, "warp", {}, &none), 0);
        EXPECT_EQ(adhoc_value_type(&none), ADHOC_NIL);
        EXPECT_EQ((turn ? car->model_rotate : car->view_offset)[axis], c.target) << "warp moves it there";
        EXPECT_EQ(car->car_spin_tick, 0);
    }

    set(m, "posInterpolateSpeed", num(0.5));
    EXPECT_EQ(car->car_follow_ratio, 0.5f);
    // Setting a speed also switches following on; there is no separate member for it in this test.
    EXPECT_EQ(car->car_follow, 1);
    set(m, "posInterpolateSpeed", num(std::nan("")));
    EXPECT_EQ(car->car_follow_ratio, 0.5f) << "not finite: ignored";
    set(m, "additionalModelScale", num(2.5));
    EXPECT_EQ(car->car_model_scale, 2.5f);
}

// Walks the loaders in the order they need: motions are refused until a model set is loaded, then
// models add up as records and motions as slots.
TEST_F(MenuCarFaceTest, ModelsAndMotionsLoadInOrder)
{
    struct Failure {
        const char *method;
        std::vector<AdhocValue> args;
        const char *line;
    };
    /* before any model set */
    const Failure before[] = {
        {"loadModelMotion", {text("pose.mot")}, "loadModelMotion requires a loaded model and path"},
        {"loadModelSet", {}, "loadModelSet requires model path"},
        {"loadModelSet", {text("car.mdl"), integer(1)}, "loadModelSet requires model path"},
        {"loadModelSet", {text("missing.mdl")}, "additional model unavailable: missing.mdl"},
        {"loadModelSet", {text("cam.mot")}, "additional model unavailable: cam.mot"},
    };
    for (const Failure &f : before) {
        // Two neighbouring rows expect the same text, so old lines must go or the second could
        // match the first one's message.
        script_lines.clear();
        EXPECT_NE(call(car_face, f.method, f.args), 0) << f.line;
        EXPECT_TRUE(saw_script_line(f.line)) << all_script_lines();
        EXPECT_EQ(car->car_record_count, 0);
    }

    ASSERT_EQ(call(car_face, "loadModelSet", {text("car.mdl")}), 0) << all_script_lines();
    uint64_t size = 0;
    const uint8_t *bytes = ui_find_model_data(host->ui, car->page, "car.mdl", &size);
    ASSERT_EQ(car->car_record_count, 1);
    // The widget points at the page's own model bytes and holds no copy, so those bytes have to
    // outlive the record.
    EXPECT_EQ(car->car_primary_model, bytes);
    EXPECT_EQ(car->car_primary_model_size, 128u);
    EXPECT_EQ(record_word(car, 0, 0), uint64_t(uintptr_t(bytes)));
    EXPECT_EQ(record_word(car, 0, 8), 128u);
    EXPECT_EQ(record_word(car, 0, 16), car->car_primary_model_serial);
    EXPECT_EQ(car->car_model_scale, 1.0f);
    EXPECT_EQ(car->car_motions_loop, 1);
    // Loading the same path again is not merged: it adds a second record with the next serial. If
    // the first has serial n, the second has n + 1 and the primary stays n.
    ASSERT_EQ(call(car_face, "loadModelSet", {text("car.mdl")}), 0);
    ASSERT_EQ(car->car_record_count, 2);
    EXPECT_EQ(record_word(car, 1, 16), car->car_primary_model_serial + 1) << "each load counts";
    EXPECT_EQ(car->car_primary_model_serial, record_word(car, 0, 16)) << "the first stays primary";

    // The last row passes six arguments, one more than the five the loader takes. A failed call
    // must leave the slot count at 0, so the checks come before any motion is added.
    const Failure after[] = {
        {"loadModelMotion", {text("pose.mot"), integer(-1)}, "negative additional model index"},
        {"loadModelMotion", {text("missing.mot")}, "additional motion unavailable: missing.mot"},
        {"loadModelMotion", {integer(1)}, "loadModelMotion requires a loaded model and path"},
        {"loadModelMotion",
         {text("pose.mot"), integer(0), num(0), integer(0), num(0), num(0)},
         "loadModelMotion requires a loaded model and path"},
    };
    for (const Failure &f : after) {
        script_lines.clear();
        EXPECT_NE(call(car_face, f.method, f.args), 0) << f.line;
        EXPECT_TRUE(saw_script_line(f.line)) << all_script_lines();
        EXPECT_EQ(car->motion_slot_count, 0) << "nothing half added";
    }

    /* (path, model index, value 3, flag 4, value 5) */
    struct Load {
        std::vector<AdhocValue> args;
        int32_t model;
        float value3, value5;
        int32_t flag4;
    };
    // Two models are loaded, so 0 and 1 are valid. Index 3 falls back to model 0, unlike -1, which
    // is an error; omitted values become 0.
    const Load loads[] = {
        {{text("pose.mot")}, 0, 0, 0, 0},
        {{text("pose.mot"), integer(1), num(0.5), integer(1), num(2.5)}, 1, 0.5f, 2.5f, 1},
        {{text("pose.mot"), integer(3)}, 0, 0, 0, 0}, /* past the models: model 0 */
    };
    // Loading the path directly returns the same pointer that the slots hold, so three slots share
    // one motion instead of three copies.
    AssetMotion *pose = ui_load_motion(host->ui, car->page, "pose.mot");
    for (size_t i = 0; i < std::size(loads); i++) {
        ASSERT_EQ(call(car_face, "loadModelMotion", loads[i].args), 0) << all_script_lines();
        ASSERT_EQ(car->motion_slot_count, int32_t(i + 1));
        void *motion;
        memcpy(&motion, car->motion_slots + i * UI_MOTION_SLOT_SIZE, sizeof motion);
        EXPECT_EQ(motion, pose);
        EXPECT_EQ(slot_int(car, int32_t(i), 8), 0);
        // The stored order is not the argument order: value 5 sits at offset 12, ahead of the
        // model index at 16, value 3 at 20 and flag 4 at 24.
        EXPECT_EQ(slot_float(car, int32_t(i), 12), loads[i].value5);
        EXPECT_EQ(slot_int(car, int32_t(i), 16), loads[i].model);
        EXPECT_EQ(slot_float(car, int32_t(i), 20), loads[i].value3);
        EXPECT_EQ(slot_int(car, int32_t(i), 24), loads[i].flag4);
        EXPECT_EQ(slot_int(car, int32_t(i), 28), 0) << "not playing";
        EXPECT_EQ(slot_int(car, int32_t(i), 32), 1) << "looping";
    }
    EXPECT_EQ(car->motion2, pose);
    EXPECT_EQ(car->motion2_time, 0);
}

// Playback needs a model set, a model motion and then a camera motion. Loading them starts
// nothing; playModelMotion does, and it marks both the widget and its slot as playing.
TEST_F(MenuCarFaceTest, CameraMotionPlaysAndLoops)
{
    AdhocObject *m = car_model();
    AdhocValue playing;
    ASSERT_EQ(call(m, "isPlayingModelMotion", {}, &playing), 0);
    EXPECT_FALSE(adhoc_is_true(&playing)) << "nothing loaded";

    ASSERT_EQ(call(car_face, "loadModelSet", {text("car.mdl")}), 0);
    ASSERT_EQ(call(car_face, "loadModelMotion", {text("pose.mot")}), 0);
    ASSERT_EQ(call(car_face, "loadModelOptionMotion", {text("cam.mot")}), 0) << all_script_lines();
    EXPECT_EQ(car->motion, ui_load_motion(host->ui, car->page, "cam.mot"));
    EXPECT_EQ(car->motion_loop, 1);
    ASSERT_EQ(call(m, "isPlayingModelMotion", {}, &playing), 0);
    EXPECT_FALSE(adhoc_is_true(&playing));
    ASSERT_EQ(call(m, "playModelMotion", {}), 0);
    ASSERT_EQ(call(m, "isPlayingModelMotion", {}, &playing), 0);
    EXPECT_TRUE(adhoc_is_true(&playing));
    EXPECT_EQ(car->car_motions_playing, 1);
    EXPECT_EQ(slot_int(car, 0, 28), 1);

    struct Loop {
        std::vector<AdhocValue> args;
        int32_t flag;
    };
    // No argument means loop, and a number counts as true when it is not zero. 0.25 gives 1, so it
    // is not cut to an integer as the motion mode is.
    const Loop loops[] = {{{integer(0)}, 0}, {{}, 1}, {{num(0)}, 0}, {{num(0.25)}, 1}};
    for (const Loop &l : loops) {
        ASSERT_EQ(call(m, "setModelMotionLoop", l.args), 0);
        EXPECT_EQ(car->car_motions_loop, l.flag);
        EXPECT_EQ(car->motion_loop, l.flag);
        // One call has to reach three places: the widget's flag for car motions, the camera's flag
        // and the slot's own.
        EXPECT_EQ(slot_int(car, 0, 32), l.flag);
    }

    /* a motion that is not a camera: refused, the old one gone */
    script_lines.clear();
    // The new camera is not swapped in on success alone: a refused file still drops the one loaded
    // before. isPlayingModelMotion then answers false although playModelMotion had been called.
    EXPECT_NE(call(car_face, "loadModelOptionMotion", {text("pose.mot")}), 0);
    EXPECT_TRUE(saw_script_line("original option camera unavailable: pose.mot")) << all_script_lines();
    EXPECT_EQ(car->motion, nullptr);
    ASSERT_EQ(call(m, "isPlayingModelMotion", {}, &playing), 0);
    EXPECT_FALSE(adhoc_is_true(&playing));
    script_lines.clear();
    EXPECT_NE(call(car_face, "loadModelOptionMotion", {integer(1)}), 0);
    EXPECT_TRUE(saw_script_line("loadModelOptionMotion requires widget/path")) << all_script_lines();
}

TEST_F(MenuCarFaceTest, ModelSetPathAndSyncLoading)
{
    // Both kinds of face accept the call and keep the request as members, but model_path on the
    // widget is filled for the ModelFace alone.
    for (AdhocObject *face : {model_face, car_face}) {
        ASSERT_EQ(call(face, "setModelSetPath", {text("a/b.mdl"), integer(1), integer(0), text("x")}), 0)
            << all_script_lines();
        EXPECT_EQ(member_text(face, "requested_model_path"), "a/b.mdl");
        AdhocValue list = member(face, "requested_model_flags");
        AdhocObject *flags = adhoc_as_object(&list, ADHOC_KIND_ARRAY);
        ASSERT_NE(flags, nullptr);
        ASSERT_EQ(adhoc_array_length(flags), 3);
        AdhocValue last;
        adhoc_array_get(&last, flags, 2);
        EXPECT_EQ(as_text(last), "x") << "the flags as given";
    }
    EXPECT_STREQ(model->model_path, "a/b.mdl");
    EXPECT_EQ(car->model_path, nullptr) << "only a ModelFace takes the path";
    // Covers too few arguments, a path that is not text with the right count, and one argument too
    // many.
    for (const std::vector<AdhocValue> &args :
         {std::vector<AdhocValue>{text("a")}, {integer(1), integer(1), integer(1), integer(1)},
          {text("a"), integer(1), integer(1), integer(1), integer(1)}}) {
        script_lines.clear();
        EXPECT_NE(call(model_face, "setModelSetPath", args), 0);
        EXPECT_TRUE(saw_script_line("setModelSetPath requires path and three flags")) << all_script_lines();
    }

    /* no car code: nothing to wait for */
    AdhocValue out;
    EXPECT_EQ(call(car_face, "syncLoading", {}, &out), 0);
    /* no showroom shows the car */
    set(car_face, "car_code", text("car_a"));
    script_lines.clear();
    EXPECT_NE(call(car_face, "syncLoading", {}), 0);
    EXPECT_TRUE(saw_script_line("CarFace model loading failed: car_a")) << all_script_lines();
    // The hook answers 1 for a face with a car code, standing in for a showroom that has the car
    // ready. The same syncLoading call that just failed must now succeed.
    menu_set_showroom_wait_hook(host, [](MenuHost *, UiWidget *face) { return face->car_code ? 1 : 0; }, 0);
    EXPECT_EQ(call(car_face, "syncLoading", {}), 0);
}

// Loading a motion copies the riding car's model values to the widget. The garage gets a single
// car with riding_index 0, so there is no doubt which car is meant.
TEST_F(MenuCarFaceTest, MotionsTakeTheRidingCarsModelValues)
{
    AdhocObject *g = garage_car("car_a", UINT64_MAX, 0, UINT64_MAX);
    AdhocObject *list = adhoc_new_array(host->vm);
    AdhocValue v;
    adhoc_make_object_value(&v, g);
    adhoc_array_push(host->vm, list, &v);
    adhoc_make_object_value(&v, list);
    AdhocObject *garage = member_object(game(), "garage");
    ASSERT_NE(garage, nullptr);
    set(garage, "cars", v);
    set(garage, "riding_index", integer(0));

    float want[12] = {};
    int ok = game_car_model_values(host->vm, g, want);
    // The expected result is taken from game_car_model_values itself, and the field starts at its
    // opposite. If that gives 1 the field begins at 0, so a load that leaves it alone fails.
    car->car_model_values_ok = 1 - ok;
    ASSERT_EQ(call(car_face, "loadModelSet", {text("car.mdl")}), 0);
    ASSERT_EQ(call(car_face, "loadModelMotion", {text("pose.mot")}), 0) << all_script_lines();
    EXPECT_EQ(car->car_model_values_ok, ok);
    if (ok) {
        EXPECT_EQ(memcmp(car->car_model_values, want, sizeof want), 0);
    }
    set(car_face, "car_code", text("car_a"));
    EXPECT_EQ(car->car_model_values_ok, 0) << "a new car clears them";

    /* without the game state's hook the values are never ok */
    menu_set_game_hooks(nullptr);
    ASSERT_EQ(call(car_face, "loadModelSet", {text("car.mdl")}), 0);
    // Set to 1 by hand so that the 0 expected after the load must have been written by it.
    car->car_model_values_ok = 1;
    ASSERT_EQ(call(car_face, "loadModelMotion", {text("pose.mot")}), 0) << all_script_lines();
    EXPECT_EQ(car->car_model_values_ok, 0);
    // The game hooks are global, not part of the host, so they are registered again here for the
    // tests that run later in the same process.
    profile_register_menu_hooks();
}

} // namespace
