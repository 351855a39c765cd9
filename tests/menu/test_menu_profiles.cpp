/*
 * Profiles through the game state's own container: loads and saves on
 * the profile I/O thread with the storage indicator on screen, the Save
 * button, the VX Mode auto-save, the front entries that leave the
 * career, and the inheritance of the earlier games' data.
 */
#include "tests/menu/menu_front_support.h"

#include "game/game.h"
#include "game/profile/profile.h"

#include <sys/stat.h>

#include <fstream>

namespace {

// Sets up an arcade page with a Save button, a boot project holding the storage indicator, and the
// dialog project, with the saves in a folder of the test's own. Dialogs are answered by a hook
// that logs them in told and returns dialog_answer, so no test waits for a player unless it takes
// the hook away.
class MenuProfileTest : public MenuFrontTest {
  protected:
    std::vector<std::string> told; /* "<title>|<message>" of the dialog hook */
    int dialog_answer = 1;
    // The dialog hook is a plain function pointer and cannot capture the fixture, so it reaches
    // the running test through this pointer. It is set first in SetUp and cleared last in
    // TearDown, because the hook stays on the host in between.
    static MenuProfileTest *self;

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        self = this;
        profile_register_menu_hooks();
        save_open_folder(dir.file("saves").c_str());
        FixtureMenuProject arcade;
        arcade.name = "arcade";
        arcade.layout_name = "ArcadeProject";
        arcade.pages.push_back({"Top", layout_children({layout_widget("Button", "Save")}), {}});
        add(arcade);
        // The boot project is added but not opened here. Its Memorycard composite, with one face
        // for saving and one for loading, is what the load test later finds on the arcade page.
        FixtureMenuProject boot;
        boot.name = "boot";
        boot.pages.push_back(
            {"LoadRoot",
             layout_children({layout_widget("Composite", "Memorycard",
                                            layout_children({layout_widget("ImageFace", "save"),
                                                             layout_widget("ImageFace", "load")}))}),
             {{"card.bin", {1, 2, 3}, false}}});
        add(boot);
        add_dialog_project();
        ASSERT_NE(open("arcade"), nullptr);
        open_dialog_project();
        menu_start_page(host, 0);
        menu_set_dialog_hook(host, [](MenuHost *, const char *title, const char *message, int32_t, const char *,
                                      const char *) {
            self->told.push_back(std::string(title) + "|" + message);
            return self->dialog_answer;
        });
    }

    void TearDown() override
    {
        // The game hooks come off before the save state is reset, so the teardown of the host
        // cannot call through them into a state that is gone.
        menu_set_game_hooks(nullptr);
        save_reset();
        MenuFrontTest::TearDown();
        self = nullptr;
    }

    // Kept out of SetUp so that each test chooses when loads and saves go through the profile
    // hooks. Several tests afterwards replace the save hook alone with one that returns 0, to play
    // a failing write.
    void use_profile_io()
    {
        menu_set_profile_load_hook(host, menu_profile_load_hook);
        menu_set_save_hook(host, menu_profile_save_hook);
    }

    /* a new career in `slot`, loaded and in main.game with its natives */
    void new_career(int slot, const char *name)
    {
        // A fatal assertion in a helper returns from the helper only; the calling test goes on
        // with no career in the VM, and its later checks fail too.
        ASSERT_EQ(save_new_profile(slot, name, nullptr, nullptr), 1) << save_status_text();
        AdhocObject *game = menu_game_object(host);
        // The game object is filled first and the natives are registered on it afterwards, so that
        // they sit on the object as the scripts will see it.
        save_push_game_to_vm(host->vm, game);
        menu_game_register_natives(host->vm, game);
    }

    std::string slot_file(int slot)
    {
        char path[1200];
        EXPECT_TRUE(save_slot_path(slot, path, sizeof path));
        return path;
    }

    // Returns the first n bytes of the file, or an empty string when it is missing or shorter than
    // n, since a short read sets the stream's fail state. A comparison with the eight-byte mark
    // therefore fails in those cases too.
    static std::string head(const std::string &path, size_t n)
    {
        std::ifstream f(path, std::ios::binary);
        std::string s(n, '\0');
        f.read(&s[0], (std::streamsize)n);
        return f ? s : "";
    }

    // member returns a value, but adhoc_string_chars needs the address of one that outlives the
    // call. The copy is parked in held, so the reference and text read from it are good until the
    // next member_at.
    AdhocValue &member_at(AdhocObject *o, const char *name)
    {
        held = member(o, name);
        return held;
    }
    AdhocValue held;

    // Reads through double so that the member may be an integer or a float in the VM. Whole
    // numbers are exact up to 2 to the 53rd, far above the sums used here.
    int64_t game_int(const char *name)
    {
        AdhocValue v = member(menu_game_object(host), name);
        return (int64_t)adhoc_to_double(&v);
    }

    // Calls a native directly, without a script. data is handed over as the native's user data,
    // which is how one function serves several method names. The answer starts as nil, so a native
    // that sets no string gives an empty one, and the arguments are copied because the native
    // takes a mutable pointer.
    std::string native_answer(AdhocNativeFn fn, const char *data, const std::vector<AdhocValue> &args = {},
                              int *rc = nullptr)
    {
        AdhocValue out;
        adhoc_make_nil(&out);
        std::vector<AdhocValue> a = args;
        int r = fn(host->vm, nullptr, (void *)data, (int32_t)a.size(), a.data(), &out);
        if (rc)
            *rc = r;
        const char *s = adhoc_string_chars(&out);
        return s ? s : "";
    }

    /* the earlier game's file in the imports folder */
    void write_inherit_file(const std::vector<uint8_t> &bytes)
    {
        // The folder and the file in it bear the same name. The file is truncated on each write,
        // so a short case after a long one leaves no old tail behind.
        std::string folder = dir.file("saves") + "/imports/BATVKU-30517GAMEDATA";
        ASSERT_TRUE(save_make_folders(folder.c_str()));
        std::ofstream f(folder + "/BATVKU-30517GAMEDATA", std::ios::binary | std::ios::trunc);
        f.write((const char *)bytes.data(), (std::streamsize)bytes.size());
    }

    // Stores the least significant byte first: 0x11223344 becomes 44 33 22 11. The caller must
    // have sized the vector to hold at + 4 bytes, as nothing is checked here.
    static void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
    {
        for (int i = 0; i < 4; i++)
            b[at + i] = (uint8_t)(v >> (8 * i));
    }
    // The low word goes first, so the eight bytes together are in little-endian order as well.
    static void put64(std::vector<uint8_t> &b, size_t at, uint64_t v)
    {
        put32(b, at, (uint32_t)v);
        put32(b, at + 4, (uint32_t)(v >> 32));
    }
};

MenuProfileTest *MenuProfileTest::self;

TEST_F(MenuProfileTest, LoadShowsTheBlinkingLoadLabelWhileTheThreadReads)
{
    new_career(2, "Ann");
    ASSERT_TRUE(save_write_now());
    use_profile_io();
    UiWidget *top = root("Top");
    ASSERT_EQ(menu_find_memorycard(top), nullptr);
    int frames_with_label = 0;
    // The load waits for the thread by sleeping on the test clock, so this runs in the middle of
    // the load and sees the page as it stands then. A frame counts when the card and its load face
    // are visible and the save face is hidden.
    clock.on_sleep = [&] {
        UiWidget *card = menu_find_memorycard(top);
        UiWidget *load = card ? ui_find_child(card, "load") : nullptr;
        UiWidget *save = card ? ui_find_child(card, "save") : nullptr;
        if (card && card->visible && load && load->visible && save && !save->visible)
            frames_with_label++;
    };
    EXPECT_EQ(menu_load_profile(host, 2), 1) << save_status_text();
    // The callback refers to locals of this test, so it is taken off as soon as the load is done.
    clock.on_sleep = nullptr;
    // How many waits occur depends on the speed of the thread, so only a lower bound can be
    // checked.
    EXPECT_GE(frames_with_label, 1);
    EXPECT_EQ(menu_game_current_slot(), 2);

    /* the boot project's indicator now belongs to the page; its labels hide */
    UiWidget *card = menu_find_memorycard(top);
    ASSERT_NE(card, nullptr);
    EXPECT_EQ(card->parent, top);
    UiWidget *load = ui_find_child(card, "load");
    EXPECT_EQ(load->visible, 0);
    EXPECT_STREQ(load->image_path, "image/labo/memory_header.png");
    /* one blink at a time: the stopped one and no running blink left */
    int running = 0;
    // The sum gains one for each blink actor that still runs. An actor that was stopped may stay
    // in the host's list, so the test looks at the running flag and not at the number of actors.
    for (int32_t i = 0; i < host->actor_count; i++)
        running += host->actors[i]->kind == MENU_ACTOR_BLINK && host->actors[i]->running;
    EXPECT_EQ(running, 0);

    /* a second load blinks a new actor of period 0.1 */
    menu_show_storage_busy(host, MENU_STORAGE_LOADING);
    AdhocObject *actor = member_object(menu_widget_object(host, load), "actor");
    ASSERT_NE(actor, nullptr);
    EXPECT_FLOAT_EQ(((MenuActor *)adhoc_object_user_data(actor))->period, 0.1f);
    EXPECT_EQ(load->visible, 1);
    // Ends the blink started above, so that no indicator is left running for the teardown.
    menu_show_storage_busy(host, MENU_STORAGE_HIDDEN);
}

TEST_F(MenuProfileTest, SaveButtonWritesTheSlotAndKeepsTheBackup)
{
    /* no career loaded: the Save Games screen */
    EXPECT_EQ(native_answer(menu_native_save_button, nullptr), "");
    EXPECT_STREQ(host->route, "save");
    // Empties the route that the first press requested, so it does not linger into the saves
    // below.
    host->route[0] = 0;

    new_career(3, "Bea");
    use_profile_io();
    AdhocValue out;
    ASSERT_EQ(menu_native_save_button(host->vm, nullptr, nullptr, 0, nullptr, &out), 0);
    EXPECT_EQ(out.payload.i, 2);
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Save Game|Game saved.");
    EXPECT_EQ(head(slot_file(3), 8), "OVX8SAVE");
    // The second save has a finished file to set aside. The backup must begin with the same mark
    // as a slot file, which shows that it holds save data and is not empty.
    ASSERT_EQ(menu_native_save_button(host->vm, nullptr, nullptr, 0, nullptr, &out), 0);
    EXPECT_EQ(head(slot_file(3) + ".bak", 8), "OVX8SAVE");

    /* a failing write says why */
    menu_set_save_hook(host, [](MenuHost *) { return 0; });
    ASSERT_EQ(menu_native_save_button(host->vm, nullptr, nullptr, 0, nullptr, &out), 0);
    ASSERT_EQ(told.size(), 3u);
    // Each of the three presses showed one dialog. The last must differ from the success message;
    // its exact words are left open.
    EXPECT_NE(told[2], "Save Game|Game saved.");
}

TEST_F(MenuProfileTest, AutoSaveImplReportsThroughItsArguments)
{
    new_career(1, "Cy");
    use_profile_io();
    // The second argument is an owner whose progress member is another object, and the native
    // writes the outcome into that object's value member.
    AdhocObject *owner = adhoc_new_object(host->vm, "owner", nullptr, nullptr, nullptr);
    AdhocObject *progress = adhoc_new_object(host->vm, "progress", nullptr, nullptr, nullptr);
    AdhocValue pv, ov;
    adhoc_make_object_value(&pv, progress);
    adhoc_set_member(host->vm, owner, "progress", &pv);
    adhoc_make_object_value(&ov, owner);
    AdhocValue out;
    struct Case {
        MenuSaveHook hook;
        double value;
    } cases[] = {{menu_profile_save_hook, 1.0}, {[](MenuHost *) { return 0; }, 0.0}};
    for (const Case &c : cases) {
        menu_set_save_hook(host, c.hook);
        AdhocValue args[2] = {integer(0), ov};
        ASSERT_EQ(menu_native_auto_save_impl(host->vm, nullptr, nullptr, 2, args, &out), 0);
        // The return value is true for a good and for a failed write alike. A script has to read
        // progress.value, 1 or 0, to tell them apart.
        EXPECT_TRUE(adhoc_is_true(&out));
        AdhocValue v = member(progress, "value");
        EXPECT_EQ(adhoc_to_double(&v), c.value);
    }
    EXPECT_TRUE(saw_script_line("native Auto Save:"));
}

TEST_F(MenuProfileTest, FrontEntriesWriteFirstAndStayWhenTheWriteFails)
{
    new_career(4, "Dee");
    use_profile_io();
    save_mark_unsaved_changes();
    // answer is what the dialog returns, with 0 for cancel. A career request of -1 means none, 1
    // comes from NewCareer and 0 from ManageSaves. Cancelled and failed entries must leave the
    // quit flag, the request and the route as they were reset.
    struct Case {
        const char *entry;
        int answer;
        bool write_fails;
        int quit, career;
        const char *route;
    } cases[] = {
        {"QuitGame", 0, false, 0, -1, ""},      /* cancelled */
        {"QuitGame", 1, true, 0, -1, ""},       /* the write failed: stay */
        {"NewCareer", 1, true, 0, -1, ""},
        {"NewCareer", 1, false, 0, 1, "save"},
        {"ManageSaves", 1, false, 0, 0, "save"},
        {"QuitGame", 1, false, 1, -1, ""},
    };
    for (const Case &c : cases) {
        // Requests stay on the host once made, so each case starts from cleared ones. Without this
        // the route of one case would show up in the next.
        host->quit_request = 0;
        host->new_career_request = -1;
        host->route[0] = 0;
        dialog_answer = c.answer;
        // A successful write in an earlier case may have cleared the mark, and the entries are to
        // be tried with changes still to be written.
        save_mark_unsaved_changes();
        menu_set_save_hook(host, c.write_fails ? MenuSaveHook([](MenuHost *) { return 0; }) : menu_profile_save_hook);
        AdhocValue out;
        ASSERT_EQ(menu_native_front_action(host->vm, nullptr, (void *)c.entry, 0, nullptr, &out), 0);
        EXPECT_EQ(out.payload.i, 2);
        EXPECT_EQ(host->quit_request, c.quit) << c.entry << c.write_fails;
        EXPECT_EQ(host->new_career_request, c.career) << c.entry << c.write_fails;
        EXPECT_STREQ(host->route, c.route) << c.entry;
        if (c.write_fails) {
            // Searching backwards from position 0 can match at the start only, so this tests that
            // the last dialog's title is Save Game.
            EXPECT_EQ(told.back().rfind("Save Game|", 0), 0u) << told.back();
        }
    }
}

TEST_F(MenuProfileTest, InheritingMoneyAddsAtMostOneHundredThousandOnce)
{
    std::vector<uint8_t> file(200, 0);
    // The amount is stored as its bitwise complement, eight bytes at offset 80. 250,000 lies above
    // the cap, so the career gains 100,000.
    put64(file, 80, ~(uint64_t)250000);
    write_inherit_file(file);
    new_career(5, "Eve");
    use_profile_io();
    int64_t before = game_int("money");
    EXPECT_EQ(native_answer(menu_native_inherit_data, "isExistVX7Data"), "OK");
    EXPECT_EQ(native_answer(menu_native_inherit_data, "inheritVX7Data"), "OK");
    EXPECT_EQ(game_int("money"), before + 100000);
    EXPECT_EQ(game_int("withdrawn"), 1);
    // A repeated call still answers OK, but withdrawn is already 1 and the money does not grow
    // again.
    EXPECT_EQ(native_answer(menu_native_inherit_data, "inheritVX7Data"), "OK");
    EXPECT_EQ(game_int("money"), before + 100000);
}

TEST_F(MenuProfileTest, AFailedWriteAfterInheritingRestoresTheGame)
{
    std::vector<uint8_t> file(200, 0);
    put64(file, 80, ~(uint64_t)5000);
    write_inherit_file(file);
    new_career(6, "Fay");
    use_profile_io();
    // Taken before the attempt, so that the same figure serves for the rollback and for the retry.
    int64_t before = game_int("money");
    menu_set_save_hook(host, [](MenuHost *) { return 0; });
    EXPECT_EQ(native_answer(menu_native_inherit_data, "inheritVX7Data"), "DEVICE_ERROR");
    // The money and the withdrawn flag go back together. If the flag alone stayed at 1, the retry
    // below would add nothing.
    EXPECT_EQ(game_int("money"), before);
    EXPECT_EQ(game_int("withdrawn"), 0);
    /* and the career natives are back on the restored object */
    menu_set_save_hook(host, menu_profile_save_hook);
    EXPECT_EQ(native_answer(menu_native_inherit_data, "inheritVX7Data"), "OK");
    // 5,000 is under the cap, so it is added in full, and once, despite the failed first attempt.
    EXPECT_EQ(game_int("money"), before + 5000);
}

TEST_F(MenuProfileTest, InheritanceFilesThatDoNotFit)
{
    new_career(7, "Gus");
    use_profile_io();
    /* a 32-bit offset would wrap round to 1,000 here, well inside the file */
    std::vector<uint8_t> wrapping(7000, 0xFF);
    // These words are stored complemented too, so the file names 0 at offset 112 and 884,257,982
    // at offset 116.
    put32(wrapping, 112, ~0u);
    put32(wrapping, 116, ~884257982u);
    std::vector<uint8_t> plain(6000, 0);
    put32(plain, 112, ~0u);
    put32(plain, 116, ~0u);
    // Bytes of 0xFF are the complement of zero, so this file is long enough to be read but holds
    // no money.
    std::vector<uint8_t> zero_money(200, 0xFF);
    // 2,097,152 bytes is the largest size accepted, and one byte more is refused. At the other end
    // 100 bytes are too few for the VX7 data although the money field would fit, while the 200
    // bytes used in the money tests are enough.
    struct Case {
        std::vector<uint8_t> bytes;
        const char *method;
        const char *answer;
    } cases[] = {
        {wrapping, "inheritVX8pData", "DEVICE_ERROR"},
        {plain, "inheritVX8pData", "NO_DATA"}, /* block 0 not complete */
        {std::vector<uint8_t>(100, 0), "isExistVX7Data", "DEVICE_ERROR"},
        {std::vector<uint8_t>(2097153, 0), "isExistVX8pData", "DEVICE_ERROR"},
        {std::vector<uint8_t>(2097152, 0), "isExistVX8pData", "OK"},
        {zero_money, "inheritVX7Data", "NO_DATA"},
    };
    // Compared again after the loop: no case in the table may change the money or set either
    // withdrawn flag.
    int64_t money = game_int("money");
    for (const Case &c : cases) {
        write_inherit_file(c.bytes);
        EXPECT_EQ(native_answer(menu_native_inherit_data, c.method), c.answer) << c.method << " " << c.bytes.size();
    }
    EXPECT_EQ(game_int("money"), money);
    EXPECT_EQ(game_int("withdrawn"), 0);
    EXPECT_EQ(game_int("withdrawnVX8p"), 0);
    // A file that is not there gets an answer of its own, apart from DEVICE_ERROR for one that is
    // there but cannot be used.
    remove((dir.file("saves") + "/imports/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA").c_str());
    EXPECT_EQ(native_answer(menu_native_inherit_data, "isExistVX7Data"), "FILE_NOT_FOUND");
}

TEST_F(MenuProfileTest, InheritingLicencesMarksTheCompleteBlocks)
{
    new_career(8, "Hal");
    use_profile_io();
    std::vector<uint8_t> file(6000, 0);
    put32(file, 112, ~0u);
    put32(file, 116, ~0u);
    // Eight entries lie 340 bytes apart from offset 368, the last at 368 + 7 * 340 = 2748, well
    // inside the 6,000 bytes.
    for (int k = 0; k < 8; k++)
        file[368 + k * 340] = 0x80; /* block 0 ("b") complete, block 1 not */
    write_inherit_file(file);
    EXPECT_EQ(native_answer(menu_native_inherit_data, "inheritVX8pData"), "OK");
    EXPECT_EQ(game_int("withdrawnVX8p"), 1);
    AdhocObject *records = member_object(menu_game_object(host), "race_record");
    ASSERT_NE(records, nullptr);
    for (const char *label : {"l0b0001", "l0b0016", "l0a0001"}) {
        AdhocValue name, unit;
        adhoc_make_string(&name, host->vm, label);
        // adhoc_call_method answers 1 on success here, unlike adhoc_call and the natives, which
        // answer 0.
        ASSERT_EQ(adhoc_call_method(host->vm, records, "getUnit", 1, &name, &unit), 1);
        AdhocValue word = member(adhoc_as_object(&unit, ADHOC_KIND_OBJECT), "original_record");
        uint32_t w = (uint32_t)adhoc_to_double(&word);
        if (label[3] == 'b')
            EXPECT_EQ((w >> 4) & 15u, 12u) << label;
        else
            EXPECT_NE((w >> 4) & 15u, 12u) << label;
    }
}

TEST_F(MenuProfileTest, ProfileManagerListsTheReadableSlots)
{
    // The higher slot is made first on purpose. The list below comes in slot order and not in
    // order of creation, and slot 2, made last, is the loaded one.
    new_career(5, "Eve");
    new_career(2, "Ann");
    AdhocObject *cls = member_object(path({"main", "menu"}), "MMemoryCardManager");
    ASSERT_NE(cls, nullptr);
    AdhocValue cls_value, manager_value;
    adhoc_make_object_value(&cls_value, cls);
    AdhocValue args[2];
    adhoc_make_string(&args[0], host->vm, "MODE_SAVE_GAME");
    args[1] = integer(0);
    // Calling the class value builds an instance. The first argument is the mode, which decides
    // the storage kind checked below.
    ASSERT_EQ(adhoc_call(host->vm, &cls_value, 2, args, &manager_value), 0) << all_script_lines();
    AdhocObject *manager = adhoc_as_object(&manager_value, ADHOC_KIND_OBJECT);
    ASSERT_NE(manager, nullptr);
    EXPECT_EQ(member(manager, "count").payload.i, 2);
    EXPECT_EQ(member(manager, "_native_save_manager").payload.i, 1);
    EXPECT_STREQ(adhoc_string_chars(&member_at(manager, "_storage_kind")), "profiles");
    AdhocValue out;
    ASSERT_EQ(call(manager, "isUseNewFile", {}, &out), 0);
    EXPECT_TRUE(adhoc_is_true(&out));
    ASSERT_EQ(call(manager, "isNoFile", {}, &out), 0);
    EXPECT_FALSE(adhoc_is_true(&out));
    // An index past the end is no script error: the call succeeds and gives nil.
    ASSERT_EQ(call(manager, "getFile", {integer(7)}, &out), 0);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    ASSERT_EQ(call(manager, "getFile", {integer(1)}, &out), 0);
    AdhocObject *file = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    ASSERT_NE(file, nullptr);
    EXPECT_EQ(member(file, "_slot").payload.i, 5);
    EXPECT_STREQ(adhoc_string_chars(&member_at(file, "title")), "Eve");
    ASSERT_EQ(call(file, "isExist", {}, &out), 0);
    // isExist answers 0 for a slot that holds a profile and -1 for an empty one, so its result
    // must not be taken as a truth value.
    EXPECT_EQ(out.payload.i, 0);

    /* the loaded slot's file, and one of a slot that holds nothing */
    ASSERT_EQ(call(manager, "getNewFile", {}, &out), 0);
    AdhocObject *loaded = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(member(loaded, "_slot").payload.i, 2);
    EXPECT_GT(member(loaded, "size").payload.i, 0);
    AdhocObject *empty = menu_new_profile_file(host, 7);
    EXPECT_STREQ(adhoc_string_chars(&member_at(empty, "title")), "New Player Profile");
    ASSERT_EQ(call(empty, "isExist", {}, &out), 0);
    EXPECT_EQ(out.payload.i, -1);
    ASSERT_EQ(call(empty, "loadInstance", {}, &out), 0);
    // loadInstance answers with an array: the status string at index 0 and, when that is OK, the
    // instance object at index 1.
    AdhocObject *pair = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
    AdhocValue status;
    adhoc_array_get(&status, pair, 0);
    EXPECT_STREQ(adhoc_string_chars(&status), "FILE_NOT_FOUND");

    /* loading the other slot through its file object */
    use_profile_io();
    ASSERT_EQ(call(file, "load", {}, &out), 0);
    EXPECT_STREQ(adhoc_string_chars(&out), "OK");
    // load makes the slot of this file the current one, in place of slot 2.
    EXPECT_EQ(menu_game_current_slot(), 5);
    ASSERT_EQ(call(file, "loadInstance", {}, &out), 0);
    pair = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
    adhoc_array_get(&status, pair, 0);
    EXPECT_STREQ(adhoc_string_chars(&status), "OK");
    AdhocValue instance;
    adhoc_array_get(&instance, pair, 1);
    ASSERT_NE(adhoc_as_object(&instance, ADHOC_KIND_OBJECT), nullptr);
    ASSERT_EQ(call(file, "saveNew", {}, &out), 0);
    EXPECT_STREQ(adhoc_string_chars(&out), "OK");

    /* the storage kind by mode */
    struct Kind {
        const char *mode, *kind;
    } kinds[] = {{"MODE_PHOTO_LOAD", "photos"}, {"MODE_REPLAY_SAVE", "replays"},
                 {"MODE_DEMONSTRATION", "replays"}, {"MODE_LOAD_GAME", "profiles"}};
    for (const Kind &k : kinds) {
        // Here the class is called with the mode alone, so the second argument may be left out.
        adhoc_make_string(&args[0], host->vm, k.mode);
        ASSERT_EQ(adhoc_call(host->vm, &cls_value, 1, args, &manager_value), 0);
        AdhocObject *m = adhoc_as_object(&manager_value, ADHOC_KIND_OBJECT);
        EXPECT_STREQ(adhoc_string_chars(&member_at(m, "_storage_kind")), k.kind) << k.mode;
        EXPECT_EQ(member(m, "count").tag == ADHOC_NIL, false) << k.mode;
    }
}

TEST_F(MenuProfileTest, CheckGameDataPointsTheFileAtTheLoadedSlot)
{
    new_career(3, "Bea");
    AdhocValue out;
    ASSERT_EQ(menu_native_check_game_data(host->vm, nullptr, nullptr, 0, nullptr, &out), 0);
    AdhocObject *manager = adhoc_as_object(&out, ADHOC_KIND_OBJECT);
    ASSERT_NE(manager, nullptr);
    EXPECT_STREQ(adhoc_string_chars(&member_at(manager, "_mode")), "MODE_LOAD_GAME");
    AdhocObject *file = member_object(manager, "_file");
    ASSERT_NE(file, nullptr);
    // The file object is already tied to the career in slot 3, without a choice by the player.
    EXPECT_EQ(member(file, "_slot").payload.i, 3);
}

TEST_F(MenuProfileTest, ReplayPlaylistIsReadOnceUntilAnImportForgetsIt)
{
    // The hooks below are plain function pointers and cannot capture locals, so the count is
    // static. It is set to 0 on each run because a static keeps its value when the test is
    // repeated.
    static int reads;
    reads = 0;
    MenuRaceHooks race = {};
    race.replay_read_playlist = [](void *, char (*names)[64], int32_t) {
        reads++;
        snprintf(names[0], 64, "r1");
        return 1;
    };
    // Succeeds only for exactly the one name the reader supplied, so an OK from save shows that
    // the list came through unchanged.
    race.replay_write_playlist = [](void *, const char (*names)[64], int32_t count) {
        return count == 1 && strcmp(names[0], "r1") == 0 ? 1 : 0;
    };
    AdhocObject *manager = adhoc_new_object(host->vm, "m", nullptr, nullptr, nullptr);
    menu_setup_media_manager(host->vm, manager, "MODE_REPLAY_LOAD");
    AdhocObject *playlist = member_object(manager, "autoloadPlayList");
    ASSERT_NE(playlist, nullptr);
    AdhocValue out;
    menu_forget_replay_playlist();
    ASSERT_EQ(call(playlist, "save", {}, &out), 0);
    EXPECT_STREQ(adhoc_string_chars(&out), "DEVICE_ERROR"); /* nothing writes it */
    menu_set_race_hooks(&race);
    // Drops whatever the attempt without hooks left remembered, so that the next save has to read
    // through the new hook.
    menu_forget_replay_playlist();
    for (int i = 0; i < 2; i++) {
        ASSERT_EQ(call(playlist, "save", {}, &out), 0);
        EXPECT_STREQ(adhoc_string_chars(&out), "OK");
    }
    EXPECT_EQ(reads, 1);
    menu_forget_replay_playlist();
    ASSERT_EQ(call(playlist, "save", {}, &out), 0);
    EXPECT_EQ(reads, 2);
    // The remembered list is not part of this fixture, so it is dropped lest r1 reach a later
    // test.
    menu_forget_replay_playlist();
}

TEST_F(MenuProfileTest, ChangeRidingCarPassesTheCarAloneForAProfileManager)
{
    static int32_t seen_argc;
    AdhocObject *garage = adhoc_new_object(host->vm, "garage", nullptr, nullptr, nullptr);
    // This native plays the script's own method: it notes how many arguments reach it and answers
    // SCRIPT, so an answer of OK must come from the bound version.
    menu_store_bound_native(host->vm, garage, "changeRidingCar",
                            [](AdhocContext *ctx, AdhocObject *, void *, int32_t argc, AdhocValue *, AdhocValue *out) {
                                seen_argc = argc;
                                adhoc_make_string(out, ctx, "SCRIPT");
                                return 0;
                            },
                            nullptr);
    menu_bind_garage(host, garage);
    // If the second binding took the first one for the script's method, a call would lead back to
    // itself and never reach the function above.
    menu_bind_garage(host, garage); /* bound again: the script's own stays kept */
    AdhocObject *manager = adhoc_new_object(host->vm, "native_profile_manager", nullptr, nullptr, nullptr);
    AdhocValue one = integer(1);
    adhoc_set_member(host->vm, manager, "_native_save_manager", &one);
    AdhocValue manager_value, out;
    adhoc_make_object_value(&manager_value, manager);
    // The call is altered only when there are exactly two arguments and the second is a manager
    // marked with _native_save_manager. The car then goes on alone and the answer becomes OK.
    // Another second value, or a third argument, passes through untouched.
    struct Case {
        std::vector<AdhocValue> args;
        int32_t argc;
        const char *answer;
    } cases[] = {
        {{integer(7), manager_value}, 1, "OK"},
        {{integer(7), integer(5)}, 2, "SCRIPT"},
        {{integer(7), manager_value, integer(1)}, 3, "SCRIPT"},
    };
    for (const Case &c : cases) {
        // -1 is no possible count, so a call that never reaches the script's method cannot pass on
        // the value of the case before.
        seen_argc = -1;
        ASSERT_EQ(call(garage, "changeRidingCar", c.args, &out), 0) << all_script_lines();
        EXPECT_EQ(seen_argc, c.argc);
        EXPECT_STREQ(adhoc_string_chars(&out), c.answer);
    }
    // This garage was never bound, so there is no script method to go on to. The native returns a
    // negative code and logs a line.
    AdhocObject *bare = adhoc_new_object(host->vm, "garage", nullptr, nullptr, nullptr);
    AdhocValue args[1] = {integer(1)};
    EXPECT_LT(menu_native_change_riding_car(host->vm, bare, nullptr, 1, args, &out), 0);
    EXPECT_TRUE(saw_script_line("native selection unavailable"));
}

TEST_F(MenuProfileTest, ProfileLoadScreenLoadsAndSavesOnTheBootPage)
{
    new_career(2, "Ann");
    ASSERT_TRUE(save_write_now());
    // Leaves slot 3 loaded, so that the next call has to change the current slot to 2 for its
    // check to hold.
    new_career(3, "Bea");
    EXPECT_EQ(menu_open_profile_load_screen(disc, 2), 1);
    EXPECT_EQ(menu_game_current_slot(), 2);
    // With the file gone, the mark found after the next call can only come from a new write.
    remove(slot_file(2).c_str());
    EXPECT_EQ(menu_open_profile_load_screen(disc, 0), 1); /* the loaded slot written again */
    EXPECT_EQ(head(slot_file(2), 8), "OVX8SAVE");
    EXPECT_EQ(menu_open_profile_load_screen(disc, 6), 0); /* nothing in that slot */
    // The failed load of slot 6 leaves the loaded career in place.
    EXPECT_EQ(menu_game_current_slot(), 2);
}

TEST_F(MenuProfileTest, ChooserWalksTheRowsWithAutomationWords)
{
    new_career(5, "Eve");
    new_career(2, "Ann");
    static const char words[] = "down,down,accept";
    menu_front_state()->automation_inputs = words;
    // A way out if the words do not end the chooser: after 2,000 sleeps a quit event is pushed, so
    // the test fails and does not hang.
    clock.on_sleep = [this] {
        if (clock.sleeps == 2000) /* never reached when the words work */
            push_quit();
    };
    testing::internal::CaptureStdout();
    int32_t slot = menu_choose_profile(host);
    std::string out = testing::internal::GetCapturedStdout();
    // With two rows, down goes from the first to the second and then round to the first, which is
    // slot 2 because the rows are in slot order.
    EXPECT_EQ(slot, 2); /* down twice wraps back to the first row */
    EXPECT_NE(out.find("local profile selected: 2"), std::string::npos) << out;
    UiWidget *profiles = dialog_widget({"Dialog", "Profiles"});
    ASSERT_NE(profiles, nullptr);
    EXPECT_EQ(profiles->visible, 0);
    EXPECT_STREQ(ui_find_child(profiles->children[0], "label")->text, "2: Ann");
    EXPECT_STREQ(ui_find_child(profiles->children[1], "label")->text, "5: Eve");
    // Two profiles fill two rows, and a row without a profile is hidden.
    EXPECT_EQ(profiles->children[2]->visible, 0);
    EXPECT_EQ(dialog_widget({"Dialog", "Buttons"})->visible, 1); /* restored */
    menu_front_state()->automation_inputs = nullptr;
}

TEST_F(MenuProfileTest, ChooserWithoutProfilesShowsTheNotice)
{
    // Without the hook the notice goes to the platform's dialog, whose answer is set in advance.
    // The notice then shows up in the captured output.
    menu_set_dialog_hook(host, nullptr);
    plat_set_dialog_answer(1);
    testing::internal::CaptureStdout();
    EXPECT_EQ(menu_choose_profile(host), 0);
    std::string out = testing::internal::GetCapturedStdout();
    EXPECT_NE(out.find("Player Profiles"), std::string::npos) << out;
    EXPECT_EQ(out.find("local profile selected"), std::string::npos);
}

TEST_F(MenuProfileTest, ProfileOperationsWithAndWithoutTheHook)
{
    // The cases share one state and must run in this order. The rename passes slot 0 and reaches
    // the loaded career, slot 4, made by the case before it, which is why Ida reads Ivy at the
    // end. An unknown operation, 9, answers 0.
    struct Case {
        bool hook;
        int32_t operation, slot;
        const char *text;
        int ok;
    } cases[] = {
        {true, MENU_PROFILE_NEW, 4, "Ida", 1},
        {true, MENU_PROFILE_RENAME, 0, "Ivy", 1},
        {true, MENU_PROFILE_NEW, 4, "Again", 0}, /* the slot is taken */
        {true, 9, 1, "x", 0},
        {false, MENU_PROFILE_NEW, 6, "Jo", 1},
        {false, MENU_PROFILE_EXPORT_PACKAGE, 6, "/nowhere.zip", 0},
        {false, MENU_PROFILE_IMPORT_PACKAGE, 6, "/nowhere.zip", 0},
    };
    for (const Case &c : cases) {
        menu_set_profile_operation_hook(host, c.hook ? menu_profile_operation_hook : nullptr);
        EXPECT_EQ(menu_profile_io(host, c.operation, c.slot, c.text), c.ok) << c.operation << " " << c.text;
    }
    MenuSlotSummary summary = {};
    ASSERT_GT(menu_game_slot_summary(4, &summary), 0);
    EXPECT_STREQ(summary.name, "Ivy");
    // The failed import named slot 6 as its target, and the profile there must still be readable
    // and loaded.
    EXPECT_GT(menu_game_slot_summary(6, &summary), 0);
    EXPECT_EQ(menu_game_current_slot(), 6);
}

} // namespace
