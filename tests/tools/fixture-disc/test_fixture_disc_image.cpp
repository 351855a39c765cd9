/*
 * The test disc the build made, read first by outside tools (xorriso,
 * osirrox, gzip) and then by the engine's own readers the way start-up
 * reads it: the disc check, every volume file, the boot notices, the
 * game image's tables, the loading pictures and mark, both projects with
 * their fonts and images, and the boot script run by the menu host.
 */
#include "adhoc/adhoc.h"
#include "disc/asset/disc_asset.h"
#include "disc/boot/disc_boot.h"
#include "disc/data/disc_data.h"
#include "disc/fs/disc_fs.h"
#include "menu/menu.h"
#include "platform/app/config/app_config.h"
#include "platform/video.h"
#include "ui/ui.h"
#ifdef KIVO_FIXTURE_DISC_PROFILES
#include "game/profile/profile.h"
#endif

#include "tests/tools/fixture-disc/fixture_disc_support.h"
#include "tests/ui/ui_window.h"
#include "tools/fixture/fixture_disc.h"

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <map>
#include <set>

namespace {

/* The decoded textures of a Tex1 file on the volume; empty when it does
 * not decode. */
struct Textures {
    // The destructor frees `list`, so an object of this type must not be copied: both copies would
    // free the same textures. Null bytes give a count of -1 without calling the decoder, and only
    // a count above zero is ever freed.
    AssetTexture *list = nullptr;
    int count = 0;
    Textures(const uint8_t *bytes, uint64_t size) { count = bytes ? asset_decode_tex1(bytes, size, &list) : -1; }
    ~Textures()
    {
        if (count > 0)
            asset_free_textures(list, count);
    }
};

class FixtureDiscImage : public ::testing::Test {
  protected:
    /* Reads see the disc alone: no mods of the user's folder or of
     * KIVO_OVERLAY lie over it. */
    void SetUp() override
    {
        // The old values are taken before anything is changed. The flag keeps an unset variable
        // apart from one set to an empty string, since both are saved with the value "" and
        // TearDown must unset the first and set the second.
        for (const char *name : {"XDG_DATA_HOME", "KIVO_OVERLAY"}) {
            const char *value = getenv(name);
            saved_env.push_back({name, value ? value : "", value != nullptr});
        }
        fixture_set_env("XDG_DATA_HOME", dir.file("data").c_str());
        fixture_set_env("KIVO_OVERLAY", nullptr);
        // The reset follows the change of both variables and comes before the volume is opened, so
        // that no overlay root from the earlier environment is in force for the reads. TearDown
        // resets again once the old values are back.
        mods_reset_overlay_roots();
        volume = disc_open_volume(fixture_disc_image().c_str(), nullptr);
        // A fatal failure here makes GoogleTest skip the test's body but still call TearDown, so
        // the environment is put back even when the image does not open.
        ASSERT_NE(volume, nullptr) << fixture_disc_image();
    }
    void TearDown() override
    {
        disc_close_volume(volume);
        for (const SavedEnv &e : saved_env)
            fixture_set_env(e.name.c_str(), e.set ? e.value.c_str() : nullptr);
        mods_reset_overlay_roots();
    }

    // Copies the file into a vector and frees the reader's buffer, so callers own nothing. A file
    // that cannot be read comes back empty, just as a file of no bytes would; tests that must tell
    // the two apart call disc_read_file themselves.
    std::vector<uint8_t> read(const std::string &path)
    {
        uint64_t size = 0;
        uint8_t *bytes = (uint8_t *)disc_read_file(volume, path.c_str(), &size);
        std::vector<uint8_t> out;
        if (bytes)
            out.assign(bytes, bytes + size);
        free(bytes);
        return out;
    }

    struct SavedEnv {
        std::string name, value;
        bool set;
    };
    std::vector<SavedEnv> saved_env;
    FixtureTempDir dir;
    // Open from SetUp to TearDown. A class derived from this one has to call both of the base's
    // methods, and must close whatever it loaded from the volume before the base's TearDown runs.
    DiscVolume *volume = nullptr;
};

/* The project's page names in order. */
std::vector<std::string> page_names(UiProject *project)
{
    std::vector<std::string> names;
    for (int32_t page = 0; page < ui_page_count(project); page++) {
        const char *name = ui_page_name(project, page);
        // A page without a name still takes a place as "", so an index into the result is also the
        // page's number.
        names.push_back(name ? name : "");
    }
    return names;
}

} // namespace

TEST_F(FixtureDiscImage, OutsideToolsReadTheImage)
{
    if (!fixture_have_tool("xorriso") || !fixture_have_tool("osirrox") || !fixture_have_tool("gzip"))
        GTEST_SKIP() << "xorriso or gzip is not installed";
    const std::string image = fixture_disc_image();
    std::string out;
    ASSERT_EQ(fixture_disc_command(dir, "xorriso -indev '" + image + "' -find / -type f", out), 0);
    // The whole listing is compared, so an extra file, a missing one or another order in xorriso's
    // output fails the test.
    EXPECT_EQ(out, "'/CORE.VX8'\n'/SYSTEM.KZB'\n'/TVKU_481.06'\n'/VX8.VOL'\n");

    /* the volume taken out of the image opens on its own, as a bare file */
    std::string bare = dir.file("VX8.VOL");
    ASSERT_EQ(fixture_disc_command(dir, "osirrox -indev '" + image + "' -extract /VX8.VOL '" + bare + "'", out), 0);
    DiscVolume *own = disc_open_volume(bare.c_str(), nullptr);
    ASSERT_NE(own, nullptr);
    // In the bare file the volume starts at byte 0, while in the image it lies further in. Equal
    // entry counts and an equal font file then show that reads take that base into account.
    EXPECT_EQ(own->volume_base, 0u);
    EXPECT_GT(volume->volume_base, 0u);
    EXPECT_EQ(own->entry_count, volume->entry_count);
    uint64_t size = 0;
    void *font = disc_read_file(own, "/font/system.fnt", &size);
    EXPECT_NE(font, nullptr);
    EXPECT_EQ(std::vector<uint8_t>((uint8_t *)font, (uint8_t *)font + size), read("/font/system.fnt"));
    free(font);
    disc_close_volume(own);

    /* gzip itself reads the legal notice from its member's start to the
     * end of the boot executable, and gives what the engine finds */
    std::string boot = dir.file("TVKU_481.06");
    ASSERT_EQ(fixture_disc_command(dir, "osirrox -indev '" + image + "' -extract /TVKU_481.06 '" + boot + "'", out), 0);
    std::vector<uint8_t> executable = fixture_read_file(boot);
    // The start of a gzip member: two identifying bytes, the deflate method, and flags saying only
    // that a file name is stored. The name follows the ten-byte header and ends in a zero byte,
    // which is why the check below can read it as a C string at offset 10.
    const uint8_t header[] = {0x1F, 0x8B, 0x08, 0x08};
    auto member = std::search(executable.begin(), executable.end(), header, header + 4);
    ASSERT_NE(member, executable.end());
    EXPECT_EQ(std::string((const char *)&*member + 10), "notice2005.img");
    dir.write("notice.gz", std::vector<uint8_t>(member, executable.end()));
    // Status 0 is required, so the bytes after the member must not make gzip warn about trailing
    // garbage, which it reports as status 2.
    ASSERT_EQ(fixture_disc_command(dir, "gzip -dc '" + dir.file("notice.gz") + "'", out), 0);
    void *found = boot_notice_find(image.c_str(), &size);
    ASSERT_NE(found, nullptr);
    // The engine's notice is compared by its length, not as a C string, so zero bytes inside the
    // picture count too.
    EXPECT_EQ(out, std::string((const char *)found, size));
    free(found);
}

TEST_F(FixtureDiscImage, DiscCheckAcceptsIt)
{
    char message[256] = "";
    EXPECT_EQ(app_check_disc(fixture_disc_image().c_str(), message, sizeof message), 1);
    // The message buffer is filled on success as well: it then describes the disc that was
    // recognised.
    EXPECT_STREQ(message, "Velar Xenith 8 - NTSC-U / TVKU-48106 / v1.00");
}

TEST_F(FixtureDiscImage, EveryVolumeFileReadsByPath)
{
    // The root maps to an empty string so that each path starts with a single slash: a folder
    // "font" under the root becomes "/font", and its file "system.fnt" becomes "/font/system.fnt".
    // The first pass relies on a folder's entry coming after its parent's, because looking up an
    // unknown parent yields an empty path. Files wait for the second pass, so they may stand
    // anywhere in the table.
    std::map<uint32_t, std::string> folders = {{DISC_ROOT_DIRECTORY_ID, ""}};
    for (uint64_t i = 0; i < volume->entry_count; i++) {
        const DiscEntry &e = volume->entries[i];
        if (e.kind == DISC_ENTRY_DIRECTORY)
            folders[e.child_id] = folders[e.parent_id] + "/" + e.name;
    }
    std::set<std::string> files;
    for (uint64_t i = 0; i < volume->entry_count; i++) {
        const DiscEntry &e = volume->entries[i];
        if (e.kind == DISC_ENTRY_DIRECTORY)
            continue;
        std::string path = folders[e.parent_id] + "/" + e.name;
        files.insert(path);
        uint64_t size = 0;
        void *bytes = disc_read_file(volume, path.c_str(), &size);
        EXPECT_NE(bytes, nullptr) << path;
        // The number of bytes handed back has to agree with the size in the file's own entry.
        EXPECT_EQ(size, e.size) << path;
        free(bytes);
    }
    for (const char *path : {"/projects/boot/boot.mproject", "/projects/boot/boot.adc",
                             "/projects/boot/US/rtext.rt2", "/projects/boot/US/TitleRoot.gpb",
                             "/projects/cursor/cursor.mproject", "/projects/cursor/US/CursorRoot.gpb",
                             "/projects/option/option.mproject", "/projects/option/option.adc",
                             "/projects/arcade/arcade.mproject", "/projects/arcade/arcade.adc",
                             "/specdb/VX8_US2560/COURSE.idi", "/specdb/VX8_US2560/COURSE.dbt",
                             "/font/system.fnt", "/advertise/vxloading.img", "/advertise/us/main.img",
                             "/bgm/us/ads.inf", "/bgm/us/tone_a.ads", "/bgm/us/tone_b.ads",
                             "/projects/event/event.mproject", "/projects/event/event.adc",
                             "/projects/vxmode/US/CourseEntryRoot.gpb", "/projects/vxmode/US/CarViewRoot.gpb",
                             "/projects/vxmode/US/LicenseDetailRoot.gpb", "/projects/vxmode/US/DealerRoot.gpb",
                             "/projects/quick-arcade/US/ArcadeRoot.gpb", "/projects/quick-event/quick-event.adc",
                             "/projects/quick-license/quick-license.adc",
                             "/projects/quick-championship/quick-championship.adc", "/specdb/VX8_US2560/RACE.idi",
                             "/specdb/VX8_US2560/RACE.dbt"})
        EXPECT_EQ(files.count(path), 1u) << path;
    // The prefix "/projects/" is 10 characters long. In "/projects/boot/boot.adc" the next slash
    // is at 14, so 4 characters from 10 on give "boot". A file lying directly in the folder would
    // show up under its own name and fail the comparison.
    std::set<std::string> projects;
    for (const std::string &path : files)
        if (path.rfind("/projects/", 0) == 0)
            projects.insert(path.substr(10, path.find('/', 10) - 10));
    /* vxmode and quick-arcade hold only the studio dock's pictures */
    EXPECT_EQ(projects, (std::set<std::string>{"arcade", "boot", "cursor", "event", "labomode", "option",
                                               "photo_save", "photo_shoot", "quick-arcade", "quick-championship",
                                               "quick-event", "quick-license", "slide", "vxmode"}));
}

TEST_F(FixtureDiscImage, BootNoticesAndGameImage)
{
    const std::string image = fixture_disc_image();
    BootNotices notices;
    boot_notice_load(&notices, image.c_str(), volume);
    EXPECT_EQ(notices.legal_count, 1);
    EXPECT_EQ(notices.presents_count, 3);
    // One index runs over both groups, the legal notice first: with one legal picture, index 1 is
    // already a presents picture. Both pointers are used only before boot_notice_free.
    const AssetTexture *legal = boot_notice_picture(&notices, 0);
    const AssetTexture *presents = boot_notice_picture(&notices, 1);
    ASSERT_NE(legal, nullptr);
    ASSERT_NE(presents, nullptr);
    EXPECT_EQ(legal->used_width, 512u);
    EXPECT_EQ(presents->used_width, 256u);
    boot_notice_free(&notices);

    EXPECT_EQ(core_load_start_tables(image.c_str()), 1);
    // These setters take no handle, so the tables they set are shared by the whole process. Each
    // is set back to null to keep this disc's tables out of tests that run later in the same
    // process.
    core_set_calendar(nullptr);
    core_set_event_tables(nullptr);
    core_set_oil_table(nullptr);
    core_set_used_prices(nullptr);
    core_set_race_tables(nullptr);
    core_set_name_tables(nullptr);

    /* the two loading pictures, and the loading mark: a Tex1 set at guest
     * address 0x68C080, decoded with the rest of its record */
    std::vector<uint8_t> pictures = read("/advertise/vxloading.img");
    Textures loading(pictures.data(), pictures.size());
    EXPECT_EQ(loading.count, 2);
    uint64_t file_size = 0, size = 0;
    void *file = disc_iso_read_root_file(image.c_str(), "CORE.VX8", &file_size);
    ASSERT_NE(file, nullptr);
    uint8_t *unpacked = core_unpack_image(file, file_size, &size);
    // Freed before the result is checked, so a failed assertion does not leak it; the unpacked
    // image is a buffer of its own, freed at the end of the test.
    free(file);
    ASSERT_NE(unpacked, nullptr);
    const uint32_t mark_address = 0x68C080;
    const uint8_t *mark = nullptr;
    uint64_t mark_size = 0;
    // Walks the records from byte 300. Each is a four-byte address, a four-byte length and then
    // that many bytes, so a record at 300 with length 100 holds its data at 308 to 407 and the
    // next one starts at 408.
    for (uint64_t at = 300; at + 8 <= size;) {
        // Copied with memcpy because a record's length need not be a multiple of four, which can
        // leave the next header unaligned.
        uint32_t address, length;
        memcpy(&address, unpacked + at, 4);
        memcpy(&length, unpacked + at + 4, 4);
        // A record running past the end stops the walk, and the mark then stays null unless it was
        // found earlier. The sum is made in 64 bits, so a huge length cannot wrap round.
        if (at + 8 + length > size)
            break;
        // The mark may begin inside a record. With a record at 0x68C000 of length 0x200, the mark
        // is 0x80 bytes into the data and 0x180 bytes remain for it. The end address itself is
        // outside the record.
        if (address <= mark_address && mark_address < address + length) {
            mark = unpacked + at + 8 + (mark_address - address);
            mark_size = length - (mark_address - address);
            break;
        }
        at += 8 + uint64_t(length);
    }
    ASSERT_NE(mark, nullptr);
    // Checked before the first bytes are compared, so the comparison stays inside the record.
    ASSERT_GE(mark_size, 16u);
    EXPECT_EQ(memcmp(mark, "Tex1", 4), 0);
    Textures marks(mark, mark_size);
    ASSERT_GE(marks.count, 1);
    EXPECT_EQ(marks.list[0].used_width, 32u);
    // `mark` points into this buffer, so it can be freed only after the textures are decoded.
    free(unpacked);
}

TEST_F(FixtureDiscImage, CompiledScriptLoads)
{
    std::vector<uint8_t> script = read("/projects/boot/boot.adc");
    char error[256] = "";
    // This only loads the compiled script; MenuHostRunsTheBootScript is the test that runs it.
    AdhocCodeUnit *unit = adhoc_load_script(script.data(), script.size(), error, sizeof error);
    EXPECT_NE(unit, nullptr) << error;
    adhoc_free_script(unit);
}

/* Both projects loaded, preloaded and drawn in a hidden window: fonts and
 * images all found, nothing reported, every widget drawn. */
class FixtureDiscProjects : public FixtureDiscImage {
  protected:
    void SetUp() override
    {
        FixtureDiscImage::SetUp();
        ASSERT_EQ(ui_test_window_open(), 0);
        // Set only once the window is open, so TearDown does not shut down video that never
        // started.
        video_up = true;
    }
    void TearDown() override
    {
        if (video_up)
            video_shutdown();
        // Cleared after video is shut down, so later tests do not inherit them. They are not among
        // the variables the base class saves, so an earlier value does not return.
        fixture_set_env("KIVO_CAPTURE_SIZE", nullptr);
        fixture_set_env("KIVO_WINDOW_HIDDEN", nullptr);
        FixtureDiscImage::TearDown();
    }

    /* One frame of the page; its pixels. */
    std::vector<uint8_t> draw(UiProject *project, int32_t page, int32_t &not_drawn)
    {
        int32_t drawn = 0;
        // Advances the page by a sixtieth of a second before drawing it, so what is drawn is the
        // state after one step.
        ui_update(project, page, 1.0f / 60);
        video_begin_frame();
        ui_draw_frame(project, page, &drawn, &not_drawn);
        // Queued quads must reach the frame before its pixels are read, and the reading has to
        // happen before the frame ends.
        video_flush_quads();
        int width = 0, height = 0;
        uint8_t *pixels = video_read_frame(&width, &height);
        std::vector<uint8_t> out;
        if (pixels)
            out.assign(pixels, pixels + size_t(width) * height * 4);
        free(pixels);
        video_end_frame();
        EXPECT_EQ(width, 640);
        return out;
    }

    bool video_up = false;
};

TEST_F(FixtureDiscProjects, BothProjectsLoadWithoutAMessage)
{
    // Made before the first load so that messages from loading are caught too. If an assertion
    // leaves the test early, its destructor gives standard error back.
    StderrCapture err(dir);
    char error[256] = "";
    UiProject *boot = ui_load_project(volume, "boot", error, sizeof error);
    ASSERT_NE(boot, nullptr) << error;
    UiProject *cursor = ui_load_project(volume, "cursor", error, sizeof error);
    ASSERT_NE(cursor, nullptr) << error;

    // The order matters as well as the names: page 0 of the boot project and page 2 of the cursor
    // project are used by number below.
    EXPECT_EQ(page_names(boot), (std::vector<std::string>{"TitleRoot", "LoadRoot"}));
    EXPECT_EQ(page_names(cursor), (std::vector<std::string>{"ConfirmDialog", "ProgressDialog", "CursorRoot"}));
    for (UiProject *project : {boot, cursor})
        for (int32_t page = 0; page < ui_page_count(project); page++)
            ui_preload_page(project, page, nullptr, nullptr);
    ui_preload_dialogs(cursor, nullptr, nullptr);
    for (const char *font : {"hm_16", "hn_14"})
        EXPECT_NE(ui_font(boot, font)->texture, nullptr) << font;

    UiWidget *title_page = ui_page_root(boot, 0);
    UiWidget *title = ui_find_child(title_page, "Title");
    ASSERT_NE(title, nullptr);
    // No script has run here, so the title is still the one from the text table. The menu host's
    // test expects the script's title on the same widget.
    EXPECT_STREQ(ui_widget_text(boot, title), kFixtureDiscTableTitle);
    EXPECT_EQ(ui_widget_font(title), nullptr) << "the project's default font";
    UiImage *picture = ui_image(boot, 0, ui_find_child(title_page, "Picture")->image_path);
    EXPECT_NE(picture->texture, nullptr);
    UiImage *arrow = ui_image(cursor, 2, "image/cursor/cursor.png");
    EXPECT_NE(arrow->texture, nullptr);

    // Starts at -1, a value no expected count has, so a draw that left it untouched would fail.
    int32_t not_drawn = -1;
    std::vector<uint8_t> frame = draw(boot, 0, not_drawn);
    /* all but the ModelFace, whose model the menu host's hooks load and
     * the renderer draws (the program's run shows it) */
    EXPECT_EQ(not_drawn, 1);
    ASSERT_EQ(frame.size(), 640u * 480 * 4);
    /* the picture's amber frame at its top left corner (192, 88), the
     * page's own colour beside it */
    auto pixel = [&](int x, int y) { return &frame[(size_t(y) * 640 + x) * 4]; };
    // Four bytes make a pixel and rows are 640 wide, so (193, 89) starts at byte (89 * 640 + 193)
    // * 4 = 228612. The first point is one pixel inside the picture's corner, the second 12 pixels
    // to the left of its edge; only the first colour channel is compared.
    EXPECT_GT(pixel(193, 89)[0], 200);
    EXPECT_LT(pixel(180, 89)[0], 40);
    for (int32_t page = 0; page < ui_page_count(cursor); page++) {
        draw(cursor, page, not_drawn);
        EXPECT_EQ(not_drawn, 0) << page_names(cursor)[size_t(page)];
    }
    // Both projects are destroyed before the captured text is taken, so messages written while
    // they are torn down count as well.
    ui_destroy_project(cursor);
    ui_destroy_project(boot);
    std::string text = err.text();
    EXPECT_EQ(text.find("ui: "), std::string::npos) << text;
}

TEST_F(FixtureDiscProjects, MenuHostRunsTheBootScript)
{
    StderrCapture err(dir);
    char error[256] = "";
    MenuHost *host = menu_open_project_plain(volume, "boot", error, sizeof error);
    ASSERT_NE(host, nullptr) << error;
    UiWidget *title = ui_find_child(ui_page_root(menu_get_ui_project(host), 0), "Title");
    ASSERT_NE(title, nullptr);
    // No frame is updated or drawn before this, so opening the project must itself have run the
    // script far enough to change the title. The widget is looked at before the host that holds
    // its project is closed.
    EXPECT_STREQ(ui_widget_text(menu_get_ui_project(host), title), kFixtureDiscScriptTitle);
    menu_close(host);
    std::string text = err.text();
    EXPECT_EQ(text, "") << "no menu:, script: or ui: lines";
}

#ifdef KIVO_FIXTURE_DISC_PROFILES
/* The project "save" (the boot project with the Save Games screen on its
 * "LoadRoot" page), opened as start-up opens it when no profile is
 * loaded, and drawn. */
TEST_F(FixtureDiscProjects, SaveGamesScreenBuildsOnTheBootProject)
{
    // Registered before the project is opened, so the hooks are already in place while its pages
    // are built.
    profile_register_menu_hooks();
    StderrCapture err(dir);
    MenuHost *host = menu_open_project_by_index(volume, MENU_PROJECT_SAVE);
    ASSERT_NE(host, nullptr);
    UiProject *ui = menu_get_ui_project(host);
    ASSERT_EQ(page_names(ui)[1], "LoadRoot");
    EXPECT_NE(ui_find_child(ui_page_root(ui, 1), "SaveGames"), nullptr);
    int32_t not_drawn = -1;
    draw(ui, 1, not_drawn);
    EXPECT_EQ(not_drawn, 0);
    menu_close(host);
    // The hooks are shared by the process, so they are taken out again before other tests open a
    // project.
    menu_set_game_hooks(nullptr);
    std::string text = err.text();
    // Only lines from these areas fail the test; other output on standard error is let through.
    for (const char *area : {"profile: ", "ui: ", "project save: ", "menu: ", "script: "})
        EXPECT_EQ(text.find(area), std::string::npos) << text;
}
#endif
