/*
 * The confirmation dialog over a host's page: scripted answers with their
 * output lines and timing, the slide read back from the frames, the keys
 * and clicks that answer (and the half second in which they are
 * dropped), a quit inside the dialog, a dialog project lacking pages or
 * parts, long and huge messages, and the shared page put back afterwards.
 */
#include "tests/menu/menu_front_support.h"

namespace {

class MenuDialogTest : public MenuFrontTest {
  public:
    std::vector<std::string> sounds;

    void SetUp() override
    {
        MenuFrontTest::SetUp();
        if (HasFatalFailure())
            return;
        add_pages("arcade", "ArcadeProject", {"Top"});
    }

    /* The host, the dialog project, and the sounds the dialog plays. */
    void open_all()
    {
        add_dialog_project();
        ASSERT_NE(open("arcade"), nullptr);
        menu_start_page(host, 0);
        open_dialog_project();
        AdhocValue play;
        adhoc_make_native(&play, host->vm, "play", log_sound, this);
        adhoc_set_member(host->vm, path({"main", "sound"}), "play", &play);
    }

    static int32_t log_sound(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out)
    {
        const char *name = argc > 0 ? adhoc_string_chars(&argv[0]) : nullptr;
        static_cast<MenuDialogTest *>(data)->sounds.push_back(name ? name : "?");
        adhoc_make_nil(out);
        return 0;
    }

    /* Shows the dialog with its standard output captured. */
    int show(const char *title, const char *message, int32_t kind, std::string *out_text,
             const char *label1 = nullptr, const char *label2 = nullptr)
    {
        testing::internal::CaptureStdout();
        int r = menu_show_dialog(host, title, message, kind, label1, label2);
        *out_text = testing::internal::GetCapturedStdout();
        return r;
    }

    /* Pushes the keys once the dialog has run `frames` frames. */
    void keys_at(int frames, std::vector<SDL_Keycode> keys)
    {
        clock.on_sleep = [this, frames, keys] {
            if (clock.sleeps == frames)
                for (SDL_Keycode k : keys)
                    push_key(k);
        };
    }

    std::string motion_line(float exit, int result)
    {
        char text[96];
        snprintf(text, sizeof text, "dialog motion: entry=480 exit=%.1f result=%d close=0.5", exit, result);
        return text;
    }
};

TEST_F(MenuDialogTest, ScriptedAnswers)
{
    open_all();
    menu_front_state()->dialog_shot_path = "dialog.png";
    plat_set_dialog_answer(0);
    std::string out;
    uint64_t start = clock.now;
    EXPECT_EQ(show("t", "m", 1, &out), 0);
    EXPECT_NEAR(clock.seconds_since(start), 1.0, 0.05);
    EXPECT_EQ(out.rfind("in-game dialog: t / m\n", 0), 0u) << out;
    EXPECT_NE(out.find(motion_line(480, 0)), std::string::npos) << out;
    EXPECT_EQ(screenshots, std::vector<std::string>{"dialog.png"});
    EXPECT_EQ(sounds, std::vector<std::string>{"ok"});

    /* "yes": the dialog leaves upward by its own height */
    plat_set_dialog_answer(1);
    EXPECT_EQ(show("t", "m", 1, &out), 1);
    float height = dialog_widget({"Dialog"})->h;
    EXPECT_EQ(height, 152.0f);
    EXPECT_NE(out.find(motion_line(-height, 1)), std::string::npos) << out;

    /* a notice answers 1 whatever was scripted; no labels give OK and Cancel */
    plat_set_dialog_answer(0);
    EXPECT_EQ(show(nullptr, nullptr, 0, &out), 1);
    EXPECT_EQ(out.rfind("in-game dialog:  / \n", 0), 0u) << out;
    EXPECT_STREQ(dialog_widget({"Dialog", "Buttons", "YesNo", "Yes", "label"})->text, "OK");
    EXPECT_STREQ(dialog_widget({"Dialog", "Buttons", "YesNo", "No", "label"})->text, "Cancel");
    EXPECT_EQ(dialog_widget({"Dialog", "Buttons", "OK"})->visible, 1);
    EXPECT_EQ(dialog_widget({"Dialog", "Buttons", "YesNo"})->visible, 0);
    /* the shared page is back as laid out, at its centred place */
    EXPECT_EQ(dialog_widget({"Dialog"})->y, (480 - height) * 0.5f);
    EXPECT_EQ(dialog_widget({})->opacity, 1.0f);
}

TEST_F(MenuDialogTest, SlidesInAndOutReadBack)
{
    open_all();
    struct Seen {
        float y, opacity;
        int row;
    };
    std::vector<Seen> seen;
    clock.on_sleep = [this, &seen] {
        read_frame();
        seen.push_back({dialog_widget({"Dialog"})->y, dialog_widget({})->opacity, first_blue_row(320)});
        if (clock.sleeps == 45)
            push_key(SDLK_RETURN);
    };
    std::string out;
    EXPECT_EQ(show("t", "m", 1, &out), 1);
    ASSERT_GT(seen.size(), 70u);
    float target = (480 - 152) * 0.5f;
    /* in: from 480 toward the centre, each tick a fifth of the way (the
     * first frame takes no time) */
    EXPECT_EQ(seen[0].y, 480.0f);
    EXPECT_NEAR(seen[1].y, 480 + (target - 480) * 0.2f, 0.01);
    for (size_t i = 1; i < 45; i++)
        EXPECT_LT(seen[i].y, seen[i - 1].y + 0.001f) << i;
    EXPECT_NEAR(seen[44].y, target, 0.5);
    /* what was drawn follows: the blue box's top row is the dialog's y */
    for (size_t i = 10; i < 45; i++)
        EXPECT_NEAR(seen[i].row, seen[i].y, 1.01) << i;
    EXPECT_LT(seen[29].opacity, 1.0f);
    EXPECT_EQ(seen[30].opacity, 1.0f);
    /* out: confirmed, so upward past the top, fading */
    size_t last = seen.size() - 1;
    EXPECT_LT(seen[last].y, -100);
    EXPECT_LT(seen[last].opacity, 0.05f);
    for (size_t i = 47; i < 60; i++)
        if (seen[i].opacity > 0.3f && seen[i].y > 0) {
            EXPECT_NEAR(seen[i].row, seen[i].y, 1.01) << i;
        }
    EXPECT_NE(out.find(motion_line(-152, 1)), std::string::npos) << out;
}

TEST_F(MenuDialogTest, KeysAnswerAfterHalfASecond)
{
    open_all();
    const struct {
        const char *name;
        int32_t kind;
        std::vector<SDL_Keycode> keys;
        int result;
        const char *sound;
    } cases[] = {
        {"return takes the preselected Yes", 1, {SDLK_RETURN}, 1, "ok"},
        {"kind 3 preselects No", 3, {SDLK_KP_ENTER}, 0, "ok"},
        {"an arrow flips the choice", 4, {SDLK_RIGHT, SDLK_RETURN}, 0, "ok"},
        {"two arrows flip it back", 1, {SDLK_UP, SDLK_DOWN, SDLK_RETURN}, 1, "ok"},
        {"escape cancels", 1, {SDLK_ESCAPE}, 0, "cancel"},
        {"F4 cancels", 0, {SDLK_F4}, 0, "cancel"},
        {"keyboard insert is ignored", 1, {SDLK_INSERT, SDLK_a, SDLK_RETURN}, 1, "ok"},
        {"a notice's arrows do nothing", 0, {SDLK_LEFT, SDLK_RETURN}, 1, "ok"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        sounds.clear();
        keys_at(clock.sleeps + 35, c.keys);
        std::string out;
        EXPECT_EQ(show("t", "m", c.kind, &out), c.result);
        ASSERT_FALSE(sounds.empty());
        EXPECT_EQ(sounds.back(), c.sound);
    }
}

TEST_F(MenuDialogTest, KeysOfTheFirstHalfSecondAreDropped)
{
    open_all();
    push_key(SDLK_RETURN);
    clock.on_sleep = [this] {
        if (clock.sleeps == 20)
            push_key(SDLK_RETURN);
        if (clock.sleeps == 40)
            push_key(SDLK_ESCAPE);
    };
    std::string out;
    EXPECT_EQ(show("t", "m", 1, &out), 0);
    EXPECT_NE(out.find(motion_line(480, 0)), std::string::npos) << out;
}

TEST_F(MenuDialogTest, ClicksThroughTheFrontEnd)
{
    open_all();
    static int32_t pick_index, pick_click;
    static std::vector<int32_t> counts;
    MenuFrontendHooks hooks = {};
    hooks.options_dialog_pick = [](void *, UiProject *, int, UiWidget *const *buttons, int32_t count,
                                   const InputEvent *, int32_t *click) {
        counts.push_back(count);
        *click = pick_click;
        return pick_index;
    };
    menu_set_frontend_hooks(&hooks);
    auto click_at = [this](int frame) {
        clock.on_sleep = [this, frame] {
            if (clock.sleeps == frame) {
                SDL_Event e = {};
                e.type = SDL_MOUSEBUTTONUP;
                e.button.button = SDL_BUTTON_LEFT;
                e.button.x = e.button.y = 10;
                SDL_PushEvent(&e);
            }
        };
    };
    std::string out;
    /* a left click on Yes with No preselected: the hover selects, the click answers */
    pick_index = 1;
    pick_click = 1;
    click_at(clock.sleeps + 35);
    EXPECT_EQ(show("t", "m", 3, &out), 1);
    EXPECT_EQ(sounds, (std::vector<std::string>{"cursor", "ok"}));
    EXPECT_EQ(counts.back(), 2);
    /* a right click anywhere cancels */
    pick_index = -1;
    pick_click = 2;
    click_at(clock.sleeps + 35);
    EXPECT_EQ(show("t", "m", 1, &out), 0);
    EXPECT_EQ(sounds.back(), "cancel");
    /* a notice offers one button */
    pick_click = 1;
    click_at(clock.sleeps + 35);
    EXPECT_EQ(show("t", "m", 2, &out), 1);
    EXPECT_EQ(counts.back(), 1);
}

TEST_F(MenuDialogTest, CautionStyleAndTitleKeys)
{
    FixtureMenuProject cursor;
    cursor.name = "cursor";
    cursor.layout_name = "CursorProject";
    cursor.pages = {confirm_dialog_page()};
    cursor.texts = {{"CursorProject::ConfirmDialog", {{"Confirm", "Please confirm"}, {"Incomplete", "Not done"}}}};
    add(cursor);
    ASSERT_NE(open("arcade"), nullptr);
    open_dialog_project();
    plat_set_dialog_answer(1);
    std::string out;
    EXPECT_EQ(show(nullptr, "m", 2, &out), 1);
    EXPECT_EQ(out.rfind("in-game dialog: Not done / m\n", 0), 0u) << out;
    EXPECT_STREQ(dialog_widget({"Dialog", "Title", "titleE"})->text, "Not done");
    EXPECT_EQ(dialog_widget({"Dialog", "Title", "title"})->visible, 0);
    EXPECT_EQ(dialog_widget({"Dialog", "Title", "bgE"})->visible, 1);
    EXPECT_EQ(dialog_widget({"Dialog", "Message", "caution"})->visible, 1);
    EXPECT_EQ(show("", "m", 0, &out), 1);
    EXPECT_EQ(out.rfind("in-game dialog: Please confirm / m\n", 0), 0u) << out;
    EXPECT_EQ(dialog_widget({"Dialog", "Title", "title"})->visible, 1);
    EXPECT_EQ(dialog_widget({"Dialog", "Message", "caution"})->visible, 0);
    /* a question without a text for "Dialog" has an empty title */
    EXPECT_EQ(show(nullptr, "m", 1, &out), 1);
    EXPECT_EQ(out.rfind("in-game dialog:  / m\n", 0), 0u) << out;
}

TEST_F(MenuDialogTest, QuitInsideTheDialog)
{
    open_all();
    clock.on_sleep = [this] {
        if (clock.sleeps == 10)
            push_quit();
    };
    std::string out;
    EXPECT_EQ(show("t", "m", 1, &out), 0);
    EXPECT_EQ(out.find("dialog motion"), std::string::npos);
    EXPECT_EQ(clock.sleeps, 10);
}

TEST_F(MenuDialogTest, MessagesLongEmptyAndHuge)
{
    open_all();
    plat_set_dialog_answer(1);
    std::string out;
    std::string words;
    for (int i = 0; i < 120; i++)
        words += "word ";
    EXPECT_EQ(show("t", words.c_str(), 1, &out), 1);
    float grown = dialog_widget({"Dialog", "Message"})->h;
    EXPECT_GT(grown, 82.0f);
    float h = dialog_widget({"Dialog"})->h;
    EXPECT_EQ(h, 30 + grown + 40);
    EXPECT_EQ(dialog_widget({"Dialog"})->y, (480 - h) * 0.5f);
    EXPECT_EQ(dialog_widget({"Dialog", "bg"})->h, h);

    EXPECT_EQ(show("t", "", 1, &out), 1);
    EXPECT_EQ(dialog_widget({"Dialog", "Message"})->h, 82.0f);
    EXPECT_EQ(dialog_widget({"Dialog"})->y, 164.0f);

    /* a megabyte: laid out as its first 4,096 bytes, cut before a whole
     * UTF-8 sequence, and printed whole */
    std::string huge(1 << 20, 'x');
    for (size_t i = 7; i < huge.size(); i += 8)
        huge[i] = ' ';
    huge.replace(4095, 2, "\xC3\xA9");
    EXPECT_EQ(show("t", huge.c_str(), 1, &out), 1);
    EXPECT_EQ(strlen(dialog_widget({"Dialog", "Message", "message"})->text), 4095u);
    EXPECT_NE(out.find(huge), std::string::npos);
}

TEST_F(MenuDialogTest, MissingProjectPagesOrParts)
{
    ASSERT_NE(open("arcade"), nullptr);
    std::string out;
    EXPECT_EQ(show("t", "m", 1, &out), -1);

    auto reopen = [this](const std::vector<FixtureMenuPage> &pages) {
        menu_close(host);
        host = nullptr;
        ui_destroy_project(dialog_project);
        dialog_project = nullptr;
        disc_close_volume(disc);
        disc = nullptr;
        volume = FixtureVolume();
        fixture_menu_add_font(volume);
        add_pages("arcade", "ArcadeProject", {"Top"});
        add_dialog_project(pages);
        ASSERT_NE(open("arcade"), nullptr);
        open_dialog_project();
    };
    reopen({progress_dialog_page()});
    EXPECT_EQ(show("t", "m", 1, &out), -1);
    reopen({{"ConfirmDialog", "", {}}});
    EXPECT_EQ(show("t", "m", 1, &out), -1);
    EXPECT_EQ(out, "");

    /* a dialog box without title, message or buttons still answers */
    reopen({{"ConfirmDialog", layout_children({layout_widget("Composite", "Dialog", geometry(0, 0, 300, 100))}), {}}});
    plat_set_dialog_answer(1);
    EXPECT_EQ(show("t", "m", 1, &out), 1);
    EXPECT_NE(out.find("exit=-100.0 result=1"), std::string::npos) << out;
}

} // namespace
