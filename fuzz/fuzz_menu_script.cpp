/* A small menu project whose compiled script is the input: the project
 * opens (running the script with the host's environment), its first page
 * starts, and the host runs ticks, frames, held directions and page
 * entries, with a wait hook that keeps pages moving inside natives. Then
 * every navigation input, keys and pointer events (positions taken from
 * the input's last bytes, NaN and extreme values among them, and wheels)
 * go to the page, whose widgets cover the kinds with methods of their
 * own, so that what the script did to the tree meets the focus search,
 * the pointer and the value widgets.
 *
 * The game volume with the project's layout is made and opened once; the
 * input reaches the host as the project's script through the mod overlay
 * (a folder in memory), which the host reads afresh at every open. */
#include "fuzz/fuzz_options.h"
#include "fuzz/fuzz_temp_file.h"
#include "fuzz/fuzz_temp_folder.h"
#include "menu/menu.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"

#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>
#include <string>

static DiscVolume *g_disc;
static std::string g_script;

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_use_plain_schedule(argc, argv);
    const char *body =
        "navigate_wraparound digit {1} children [14] {"
        " ScaleBar { name string {\"Scale\"} geometry rectangle {0 0 100 20} }"
        " ListBox { name string {\"List\"} can_focus digit {1} geometry rectangle {0 30 200 20} children [2] {"
        "   Button { } Button { } } }"
        " TextFace { name string {\"Title\"} text string {\"t\"} }"
        " Composite { name string {\"x\"} }"
        " VBox { name string {\"Stack\"} geometry rectangle {300 0 100 200} children [2] {"
        "   Button { name string {\"A\"} geometry rectangle {0 0 80 20} }"
        "   ImageFace { name string {\"Bg\"} } } }"
        " Composite { name string {\"Item\"} geometry rectangle {0 0 50 10} children [1] {"
        "   TextFace { name string {\"label\"} text string {\"i\"} } } }"
        " SliderBar { name string {\"Slider\"} popup digit {1} geometry rectangle {0 60 200 20} }"
        " OptionMenu { name string {\"Menu\"} geometry rectangle {0 90 100 20} children [1] {"
        "   Composite { name string {\"popup\"} children [1] { VBox { name string {\"vbox\"} children [2] {"
        "   Button { name string {\"O0\"} } Button { name string {\"O1\"} } } } } } } }"
        " SelectBox { name string {\"Select\"} geometry rectangle {0 120 300 20} children [2] {"
        "   Button { geometry rectangle {0 0 50 20} } Button { geometry rectangle {60 0 50 20} } } }"
        " InputTextFace { name string {\"Entry\"} max_input_length digit {8} }"
        " ToolTipFace { name string {\"Tip\"} }"
        " ColorChipFace { name string {\"Chip\"} }"
        " ScrollWindow { name string {\"Scroll\"} geometry rectangle {0 200 200 100} children [1] {"
        "   Composite { name string {\"clip\"} clip digit {1} geometry rectangle {0 0 200 100} children [1] {"
        "   Composite { name string {\"space\"} geometry rectangle {0 0 200 400} children [1] {"
        "   Button { name string {\"Deep\"} geometry rectangle {0 300 80 20} } } } } } } }"
        " ProgressFace { name string {\"Bar\"} }"
        "}";
    std::string layout = fixture_menu_layout("FuzzProject", {{"Main", body, {}}, {"Other", body, {}}, {"MovieRoot", "", {}}});
    FixtureVolume volume;
    volume.add_path("/projects/fuzz/fuzz.mproject", std::vector<uint8_t>(layout.begin(), layout.end()), false);
    /* an empty input finds the volume's empty script, as a script on the
     * volume would (the overlay serves no empty file) */
    volume.add_path("/projects/fuzz/fuzz.adc", {}, false);
    std::vector<uint8_t> image = volume.build();
    g_disc = disc_open_volume(fuzz_temp_file("fuzz_menu_script", image.data(), image.size()).c_str(), nullptr);
    std::string folder = fuzz_temp_folder("fuzz_menu_script");
    if (folder.empty())
        return 0;
    std::error_code ec;
    std::filesystem::create_directories(folder + "projects/fuzz", ec);
    g_script = folder + "projects/fuzz/fuzz.adc";
    fixture_set_env("KIVO_OVERLAY", folder.c_str());
    mods_reset_overlay_roots();
    return 0;
}

/* A float from four input bytes: any bit pattern, NaN and infinities
 * included. */
static float fuzz_float(const uint8_t *data, size_t size, size_t at)
{
    uint32_t bits = 0;
    for (size_t i = 0; i < 4 && at + i < size; i++)
        bits |= (uint32_t)data[at + i] << (8 * i);
    float f;
    memcpy(&f, &bits, sizeof f);
    return f;
}

/* Inputs after the script ran: every navigation code, keys, and pointer
 * events at positions from the input (the drawn rectangles are those of
 * the page's first frame, which tests do not draw: set from the layout). */
static void fuzz_inputs(MenuHost *host, const uint8_t *data, size_t size)
{
    UiProject *ui = menu_get_ui_project(host);
    int32_t page = menu_get_current_page(host);
    UiWidget *root = page >= 0 ? ui_page_root(ui, page) : nullptr;
    for (int32_t i = 0; root && i < root->child_count; i++) {
        UiWidget *w = root->children[i];
        w->drawn_x = w->x, w->drawn_y = w->y, w->drawn_w = w->w, w->drawn_h = w->h;
        w->drawn_stamp = ui_frame_stamp(ui);
    }
    for (int32_t code = 0; code <= 8; code++)
        menu_input(host, code);
    menu_key_event(host, 0xFF52, 0);
    menu_key_event(host, 0xFF52, 1);
    /* wheels of a few steps either way: one past the host's step limit
     * repeats one action 32 times, and each may switch pages */
    const int32_t wheels[] = {0, 1, -3, 2, -4, -1};
    size_t tail = size > 32 ? size - 32 : 0;
    for (int32_t i = 0; i < 8; i++) {
        float x = fuzz_float(data, size, tail + 4 * (size_t)i), y = fuzz_float(data, size, tail + 4 * (size_t)i + 2);
        menu_pointer_input(host, 1, x, y, i % 5, wheels[i % 6]);
    }
    menu_pointer_input(host, 1, NAN, INFINITY, 3, 0);
    menu_pointer_input(host, 1, 50, 70, 3, 0);
    menu_pointer_input(host, 1, 400, 70, 4, 0);
    menu_pointer_input(host, 1, 50, 70, 1, 0);
    menu_pointer_input(host, 0, 0, 0, 0, 0);
    menu_activate_widget(host, "Deep");
    menu_activate_focus(host);
}

/* A wait inside a native moves the page on by one frame, for the first
 * few waits of an input: a page switch waits twice, and a script can
 * switch pages from every event, sixteen times for each time the host
 * applies what is pending. */
static int g_waits;

static void fuzz_wait(MenuHost *host, float seconds, void *user)
{
    if (g_waits++ < 8)
        menu_update(host, seconds > 1.0f / 60.0f ? 1.0f / 60.0f : seconds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (!g_disc || g_script.empty())
        return 0;
    FILE *f = fopen(g_script.c_str(), "wb");
    if (!f)
        return 0;
    size_t written = size ? fwrite(data, 1, size, f) : 0;
    if (fclose(f) != 0 || written != size)
        return 0;
    g_waits = 0;
    MenuHost *host = menu_open_project_plain(g_disc, "fuzz", nullptr, 0);
    if (host) {
        adhoc_set_error_sink(menu_get_script_machine(host), [](void *, const char *) {}, nullptr);
        menu_set_wait_hook(host, fuzz_wait, nullptr);
        menu_start_page(host, 0);
        for (int i = 0; i < 4; i++)
            menu_tick(host);
        menu_set_held_directions(host, 2);
        menu_advance(host, 0.4);
        menu_request_start_page(host, 1);
        menu_apply_pending(host);
        menu_advance(host, 1.0 / 60.0);
        menu_enter_start_page(host);
        menu_start_page(host, 2);
        menu_set_held_directions(host, 0);
        menu_tick(host);
        menu_start_page(host, 0);
        fuzz_inputs(host, data, size);
        menu_tick(host);
    }
    menu_close(host);
    return 0;
}
