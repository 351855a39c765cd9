/* The bridge between the save game tree and a script machine's game
 * object: pulls (merge and replace), push, snapshot and replace, and the
 * data rule on cyclic, shared, deep and odd values. */
#include "game_test_env.h"

namespace {

// Moves game data between script machines and the save tree, and checks what arrives, what stays
// and what is refused. Several tests fill a GameMachine, pull its game into the tree and inspect
// the result through a TreeView; the push test writes the tree into a machine that already has
// content, and the snapshot test goes through bytes instead. The tree is shared state behind the
// save_ functions, so the order of pulls within a test matters: SAVE_PULL_REPLACE rebuilds it, a
// flag of 0 merges into it. This native only returns nil and serves as a member that is code, not
// data.
int32_t nil_native(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    adhoc_make_nil(out);
    return 0;
}

/* a career in the machine: username, garage with one car, options */
void fill_career(GameMachine &m)
{
    m.set_str(m.game, "username", "Racer");
    m.set_int(m.game, "money", 10000);
    AdhocObject *garage = m.child(m.game, "garage");
    AdhocObject *car = m.object("car", garage);
    m.set_str(car, "car_code", "nsx_r_02");
    m.set_obj(garage, "cars", m.array({GameMachine::obj_value(car)}));
    AdhocObject *option = m.child(m.game, "option");
    m.set_int(option, "menu_bgm_volume_raw", 120);
    m.set_int(option, "race_laps", 2);
    AdhocValue apply;
    // A native among plain options lets the tests see whether code leaks into the tree on a pull.
    adhoc_make_native(&apply, m.vm, "apply", nil_native, nullptr);
    m.set(option, "apply", apply);
}

} // namespace

TEST_F(SaveStateTest, PullWithoutReplaceMergesAndWithReplaceRebuilds)
{
    GameMachine career;
    fill_career(career);
    // Replacing on the first pull makes the tree hold just this career, so the merge below starts
    // from a known state.
    ASSERT_EQ(save_pull_game_from_vm(career.vm, career.game, SAVE_PULL_REPLACE), 1);
    EXPECT_EQ(save_has_unsaved_changes(), 1);

    /* an object holding only option.menu_bgm_volume_raw */
    GameMachine partial;
    AdhocObject *option = partial.child(partial.game, "option");
    partial.set_int(option, "menu_bgm_volume_raw", 64);
    // The merge overwrites what partial holds and leaves the rest: the volume goes from 120 to 64,
    // while race_laps stays 2 and the garage keeps its car.
    ASSERT_EQ(save_pull_game_from_vm(partial.vm, partial.game, 0), 1);
    {
        TreeView view;
        AdhocObject *garage = view.m.get_obj(view.m.game, "garage");
        ASSERT_NE(garage, nullptr);
        EXPECT_EQ(adhoc_array_length(view.m.get_array(garage, "cars")), 1);
        AdhocObject *o = view.m.get_obj(view.m.game, "option");
        EXPECT_EQ(view.m.get_int(o, "menu_bgm_volume_raw"), 64);
        EXPECT_EQ(view.m.get_int(o, "race_laps"), 2);
        EXPECT_FALSE(view.m.has_own(o, "apply")); /* natives are never data */
    }
    // The same object with replace drops whatever it lacks. race_laps goes although option itself
    // is present, so the rebuild reaches into nested objects and not just the top level.
    ASSERT_EQ(save_pull_game_from_vm(partial.vm, partial.game, SAVE_PULL_REPLACE), 1);
    TreeView view;
    EXPECT_EQ(view.m.get_obj(view.m.game, "garage"), nullptr);
    EXPECT_FALSE(view.m.has_own(view.m.get_obj(view.m.game, "option"), "race_laps"));
}

TEST_F(SaveStateTest, MergeMarksChangesOnlyWhenAStoredValueDiffers)
{
    GameMachine m;
    // Nothing has been put into this game yet, so the pull succeeds without giving the tree
    // anything to save.
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, 0), 1);
    EXPECT_EQ(save_has_unsaved_changes(), 0);
    AdhocObject *option = m.child(m.game, "option");
    m.set_obj(option, "list", m.int_array({1, 2, 3}));
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, 0), 1);
    EXPECT_EQ(save_has_unsaved_changes(), 1);
    /* arrays replace as a whole */
    m.set_obj(option, "list", m.int_array({4}));
    // Merging by index would turn [1, 2, 3] and [4] into [4, 2, 3], and the read of three numbers
    // would work. The list must have length 1 instead.
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, 0), 1);
    int32_t out[3];
    EXPECT_EQ(save_get_option_ints("list", out, 3), 0);
    EXPECT_EQ(save_get_option_ints("list", out, 1), 1);
    EXPECT_EQ(out[0], 4);
}

TEST_F(SaveStateTest, PushOfAProfileMirrorsTheCareerAndMergesTheRest)
{
    GameMachine career;
    fill_career(career);
    ASSERT_EQ(save_pull_game_from_vm(career.vm, career.game, SAVE_PULL_REPLACE), 1);

    /* a long-lived host that holds another career */
    GameMachine host;
    AdhocObject *option = host.child(host.game, "option");
    AdhocValue apply;
    adhoc_make_native(&apply, host.vm, "apply", nil_native, nullptr);
    // The career's own apply was dropped by the pull, so the tree has nothing to put here; the
    // push must leave the host's native in place, or scripts would lose the function.
    host.set(option, "apply", apply);
    host.set_int(option, "narration", 1); /* a default the tree lacks */
    host.set_int(option, "race_laps", 5);
    AdhocObject *championship = host.child(host.game, "championship");
    // context_kz7, riding_index and withdrawn are career data the tree lacks. The push has to
    // clear them, or parts of the old career would show through the new one. Options are merged
    // instead, which is why narration stays.
    host.set_str(championship, "context_kz7", "old");
    AdhocObject *garage = host.child(host.game, "garage");
    host.set_int(garage, "riding_index", 3);
    host.set_int(host.game, "withdrawn", 1);
    host.set_str(host.game, "need_save", "kept");

    save_push_game_to_vm(host.vm, host.game);
    AdhocObject *o = host.get_obj(host.game, "option");
    // The push updates existing objects in place. Comparing pointers matters, because a script may
    // hold a reference to option, championship or garage, and a new object would leave it with a
    // stale one.
    EXPECT_EQ(o, option);
    AdhocValue v = host.get(o, "apply");
    EXPECT_EQ(adhoc_object_kind(adhoc_as_object(&v, ADHOC_KIND_NATIVE)), ADHOC_KIND_NATIVE);
    EXPECT_EQ(host.get_int(o, "narration"), 1);
    EXPECT_EQ(host.get_int(o, "race_laps"), 2);
    EXPECT_EQ(host.get_obj(host.game, "championship"), championship);
    EXPECT_FALSE(host.has_own(championship, "context_kz7"));
    EXPECT_EQ(host.get_obj(host.game, "garage"), garage);
    EXPECT_FALSE(host.has_own(garage, "riding_index"));
    EXPECT_EQ(adhoc_array_length(host.get_array(garage, "cars")), 1);
    // At the top level the stale member reads as nil, while inside garage and championship the
    // stale members are gone altogether, as the has_own checks show.
    EXPECT_EQ(host.get(host.game, "withdrawn").tag, ADHOC_NIL);
    // need_save lies outside the mirrored members, so the host's value is neither cleared nor
    // replaced.
    EXPECT_EQ(host.get_str(host.game, "need_save"), "kept");
    EXPECT_EQ(host.get_str(host.game, "username"), "Racer");

    /* without a profile in the tree nothing is mirrored */
    save_open_folder(nullptr);
    // The tree is open but holds no career now; clearing the host to match it would wipe the
    // garage, so the car must still be there.
    save_push_game_to_vm(host.vm, host.game);
    EXPECT_EQ(adhoc_array_length(host.get_array(garage, "cars")), 1);
    save_reset();
    // The value 1 differs from the 10000 pushed before, so a write from the closed state would be
    // noticed.
    host.set_int(host.game, "money", 1);
    save_push_game_to_vm(host.vm, host.game); /* closed: nothing */
    EXPECT_EQ(host.get_int(host.game, "money"), 1);
}

TEST(SaveBridge, SnapshotHoldsTheTwentyOneCareerMembersInOrder)
{
    GameMachine m;
    fill_career(m);
    m.set_int(m.game, "need_save", 1); /* not a career member */
    uint8_t *bytes = nullptr;
    size_t size = 0;
    ASSERT_EQ(save_snapshot_game(m.vm, m.game, &bytes, &size), 1);
    // Parsing the bytes and serializing the result must give the same bytes again, which shows
    // that the reader drops nothing the writer put in.
    SaveValue *snapshot = save_parse_value(bytes, size);
    ASSERT_NE(snapshot, nullptr);
    std::vector<uint8_t> again = serialized(snapshot);
    save_value_free(snapshot);
    /* the root: map "snapshot" of 21 members, username first */
    std::vector<uint8_t> head = {9, 8, 's', 'n', 'a', 'p', 's', 'h', 'o', 't', 21, 0, 0, 0, 8};
    // fill_career sets four top-level members, yet the root counts 21: absent members are recorded
    // too, which lets a replay clear one that appeared later. The size is checked first because
    // the comparison would otherwise read past the end.
    ASSERT_GE(size, 8 + head.size());
    EXPECT_EQ(std::vector<uint8_t>(bytes + 8, bytes + 8 + head.size()), head);
    EXPECT_EQ(again, std::vector<uint8_t>(bytes, bytes + size));

    /* replaying it on a game that has gained a `withdrawn` sets it to nil */
    m.set_int(m.game, "withdrawn", 3);
    m.set_int(m.game, "money", 1);
    ASSERT_EQ(save_replace_game(m.vm, m.game, bytes, size), 1);
    // withdrawn was absent when the snapshot was taken, so the replay clears it, and money goes
    // from 1 back to 10000. need_save is not part of the snapshot and keeps its current value.
    EXPECT_EQ(m.get(m.game, "withdrawn").tag, ADHOC_NIL);
    EXPECT_EQ(m.get_int(m.game, "money"), 10000);
    EXPECT_EQ(m.get_int(m.game, "need_save"), 1);
    std::free(bytes);

    EXPECT_EQ(save_replace_game(m.vm, m.game, bytes, 3), 0);
}

TEST_F(SaveStateTest, DataRuleKeepsKindsAndSkipsCode)
{
    GameMachine m;
    m.set_str(m.game, "username", "Racer");
    AdhocObject *data = m.child(m.game, "presents");
    m.set(data, "long", GameMachine::long_value(7));
    // 0.1 as a float is not the same number as 0.1 as a double, so the two expected values below
    // differ. A tree that stored both in one width would fail one of them.
    m.set(data, "float", GameMachine::float_value(0.1));
    m.set(data, "double", GameMachine::double_value(0.1));
    AdhocValue v;
    adhoc_make_bool(&v, 1);
    m.set(data, "bool", v);
    v.tag = ADHOC_VOID;
    m.set(data, "void", v);
    AdhocValue native;
    adhoc_make_native(&native, m.vm, "f", nil_native, nullptr);
    m.set(data, "native", native);
    // The native sits between two data items: if it were removed instead of replaced by nil, "x"
    // would move from index 2 to 1 and the length would be 2.
    m.set_obj(data, "items", m.array({GameMachine::int_value(1), native, m.str("x")}));
    AdhocObject *cls = adhoc_new_native_class(m.vm, "Cls", nil_native, nullptr);
    m.set_obj(data, "class", cls);
    AdhocObject *map = adhoc_new_map(m.vm);
    AdhocValue key = m.str("named"), number_key = GameMachine::int_value(4), value = GameMachine::int_value(9);
    adhoc_map_insert(m.vm, map, &key, &value);
    adhoc_map_insert(m.vm, map, &number_key, &value); /* no payload key can hold it */
    AdhocValue long_key = m.str(std::string(256, 'k'));
    adhoc_map_insert(m.vm, map, &long_key, &value);
    m.set_obj(data, "map", map);
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, SAVE_PULL_REPLACE), 1);

    TreeView view;
    AdhocObject *p = view.m.get_obj(view.m.game, "presents");
    ASSERT_NE(p, nullptr);
    EXPECT_EQ(view.m.get(p, "long").tag, ADHOC_LONG);
    EXPECT_EQ(view.m.get(p, "float").tag, ADHOC_FLOAT);
    EXPECT_EQ(view.m.get(p, "float").payload.d, (double)0.1f);
    EXPECT_EQ(view.m.get(p, "double").payload.d, 0.1);
    EXPECT_EQ(view.m.get(p, "bool").tag, ADHOC_BOOL);
    // A void member keeps its name and comes back as nil, whereas the native and the class lose
    // their names as well.
    EXPECT_TRUE(view.m.has_own(p, "void"));
    EXPECT_EQ(view.m.get(p, "void").tag, ADHOC_NIL);
    EXPECT_FALSE(view.m.has_own(p, "native"));
    EXPECT_FALSE(view.m.has_own(p, "class"));
    AdhocObject *items = view.m.get_array(p, "items");
    ASSERT_EQ(adhoc_array_length(items), 3);
    adhoc_array_get(&v, items, 1);
    EXPECT_EQ(v.tag, ADHOC_NIL); /* a skipped item keeps its place */
    AdhocObject *pushed_map = view.m.get_obj(p, "map");
    ASSERT_NE(pushed_map, nullptr);
    // One of three entries is left: the integer key and the 256-character key are dropped without
    // failing the pull.
    EXPECT_EQ(adhoc_count(pushed_map), 1);
    EXPECT_EQ(view.m.get_int(pushed_map, "named"), 9);
}

TEST_F(SaveStateTest, CyclesAreSkippedOnceAndSharedGraphsStopAtTheLimit)
{
    GameMachine m;
    AdhocObject *garage = m.child(m.game, "garage");
    // One link leads up to the parent and one to the object itself. Both must be cut, or the copy
    // would not end, but the pull still succeeds and keeps riding_index.
    m.set_obj(garage, "owner", m.game);
    m.set_obj(garage, "self", garage);
    m.set_int(garage, "riding_index", 0);
    testing::internal::CaptureStderr();
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, SAVE_PULL_REPLACE), 1);
    std::string err = testing::internal::GetCapturedStderr();
    // There are two cyclic members but one message: owner is reported, and self is skipped
    // silently.
    EXPECT_EQ(err, "save: cyclic member owner skipped\n");
    {
        TreeView view;
        AdhocObject *g = view.m.get_obj(view.m.game, "garage");
        EXPECT_EQ(view.m.get_int(g, "riding_index"), 0);
        EXPECT_FALSE(view.m.has_own(g, "owner"));
    }

    /* one object shared by two members on each level below the game: 2^30 copies */
    GameMachine shared;
    AdhocObject *level = shared.object("leaf");
    shared.set_str(level, "text", "x");
    // Each level points twice at the one below, so 30 small objects unfold to 2^30, over a
    // billion, copies of the leaf. Nothing is cyclic, and game, 30 levels and leaf make 32 levels,
    // the depth the next test accepts, so it is the amount of data that has to stop the pull.
    for (int i = 0; i < 30; i++) {
        AdhocObject *up = shared.object("level");
        shared.set_obj(up, "a", level);
        shared.set_obj(up, "b", level);
        level = up;
    }
    shared.set_obj(shared.game, "graph", level);
    // Both refused pulls are compared with these bytes: a failure, with replace or without, must
    // not leave a half-built tree.
    std::vector<uint8_t> before = serialized(save_game_tree());
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_pull_game_from_vm(shared.vm, shared.game, SAVE_PULL_REPLACE), 0);
    EXPECT_EQ(save_pull_game_from_vm(shared.vm, shared.game, 0), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_STREQ(save_status_text(), "The current game state could not be serialized.");
    EXPECT_EQ(serialized(save_game_tree()), before);
}

TEST_F(SaveStateTest, PullRefusesWhatThePayloadCannotHold)
{
    GameMachine deep;
    AdhocObject *o = deep.game;
    // The game is level 1 and the 31 children bring it to 32, the deepest accepted. o ends at the
    // lowest child, so one more below it makes 33.
    for (int i = 0; i < 31; i++)
        o = deep.child(o, "down");
    ASSERT_EQ(save_pull_game_from_vm(deep.vm, deep.game, SAVE_PULL_REPLACE), 1); /* 32 levels */
    deep.child(o, "down");
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_pull_game_from_vm(deep.vm, deep.game, SAVE_PULL_REPLACE), 0);
    EXPECT_NE(testing::internal::GetCapturedStderr().find("deeper than 32"), std::string::npos);

    GameMachine big;
    big.set_str(big.game, "text", std::string((1u << 20) + 1, 'x'));
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_pull_game_from_vm(big.vm, big.game, SAVE_PULL_REPLACE), 0);
    testing::internal::GetCapturedStderr();
    // 1048576 characters is the longest accepted string; the pull above had one more and was
    // refused.
    big.set_str(big.game, "text", std::string(1u << 20, 'x'));
    ASSERT_EQ(save_pull_game_from_vm(big.vm, big.game, SAVE_PULL_REPLACE), 1);
    /* merging four such strings would pass 4 MiB */
    for (const char *key : {"b", "c", "d"})
        big.set_str(big.game, key, std::string(1u << 20, 'y'));
    // Each of the four strings is allowed by itself, but 4 * 1 MiB already fills the 4 MiB before
    // headers are counted. The merge must fail as a whole, leaving the tree with text alone.
    std::vector<uint8_t> before = serialized(save_game_tree());
    ASSERT_FALSE(before.empty());
    testing::internal::CaptureStderr();
    EXPECT_EQ(save_pull_game_from_vm(big.vm, big.game, 0), 0);
    testing::internal::GetCapturedStderr();
    EXPECT_EQ(serialized(save_game_tree()), before);

    save_reset();
    EXPECT_EQ(save_pull_game_from_vm(big.vm, big.game, 0), 0);
}

TEST_F(SaveStateTest, SavedOptionsNeedALoadedSlot)
{
    GameMachine m;
    fill_career(m);
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, SAVE_PULL_REPLACE), 1);
    // The pull filled the tree, but no slot was loaded or created, so there are no saved options
    // to copy.
    EXPECT_EQ(save_copy_saved_options(m.vm, m.game), 0);
    // The tree did receive a username from the pull, yet the getter returns an empty string while
    // no slot is current.
    EXPECT_STREQ(save_get_username(), "");
    save_mark_unsaved_changes();
    EXPECT_EQ(save_current_slot(), 0);
}
