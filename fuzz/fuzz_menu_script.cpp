/* A small menu project whose compiled script is the input: the project
 * opens (running the script with the host's environment), its first page
 * starts, and the host runs ticks, frames, held directions and page
 * entries, with a wait hook that keeps pages moving inside natives. Then
 * every navigation input, keys and pointer events (positions and wheels
 * taken from the input's last bytes, NaN and extreme values among them)
 * go to the page, whose widgets cover the kinds with methods of their
 * own, so that what the script did to the tree meets the focus search,
 * the pointer and the value widgets. */
#include "fuzz/fuzz_options.h"
#include "fuzz/fuzz_temp_file.h"
#include "menu/menu.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"

#include <limits.h>
#include <math.h>
#include <stddef.h>
#include <stdint.h>
#include <string.h>
#include <string>

/* the reader takes volumes of at least this size */
static const size_t kVolumeSize = 1 << 20;
static std::string g_layout;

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
    g_layout = fixture_menu_layout("FuzzProject", {{"Main", body, {}}, {"Other", body, {}}, {"MovieRoot", "", {}}});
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
    const int32_t wheels[] = {0, 1, -3, 40, INT_MIN, INT_MAX};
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

static void fuzz_wait(MenuHost *host, float seconds, void *user)
{
    menu_update(host, seconds > 0.1f ? 0.1f : seconds);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FixtureVolume volume;
    volume.pad_to = 0; /* padded below at once, not byte by byte */
    volume.add_path("/projects/fuzz/fuzz.mproject", std::vector<uint8_t>(g_layout.begin(), g_layout.end()), false);
    volume.add_path("/projects/fuzz/fuzz.adc", std::vector<uint8_t>(data, data + size), false);
    std::vector<uint8_t> image = volume.build();
    /* an in-memory file, padded with zeros by its size alone */
    std::string path = fuzz_temp_file("fuzz_menu_script", image.data(), image.size());
    if (image.size() < kVolumeSize && ftruncate(fuzz_temp_fd, (off_t)kVolumeSize) != 0)
        return 0;
    DiscVolume *disc = disc_open_volume(path.c_str(), nullptr);
    if (!disc)
        return 0;
    MenuHost *host = menu_open_project_plain(disc, "fuzz", nullptr, 0);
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
    disc_close_volume(disc);
    return 0;
}
