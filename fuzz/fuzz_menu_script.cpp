/* A small menu project whose compiled script is the input: the project
 * opens (running the script with the host's environment), its first page
 * starts, and the host runs ticks, frames, held directions and page
 * entries, with a wait hook that keeps pages moving inside natives. */
#include "menu/menu.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"

#include <stddef.h>
#include <stdint.h>
#include <string>

/* the reader takes volumes of at least this size */
static const size_t kVolumeSize = 1 << 20;
static FixtureTempDir *g_dir;
static std::string g_layout;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    g_dir = new FixtureTempDir();
    const char *body = "children [4] {"
                       " ScaleBar { name string {\"Scale\"} }"
                       " ListBox { name string {\"List\"} children [2] { Button { } Button { } } }"
                       " TextFace { name string {\"Title\"} text string {\"t\"} }"
                       " Composite { name string {\"x\"} }"
                       "}";
    g_layout = fixture_menu_layout("FuzzProject", {{"Main", body, {}}, {"Other", body, {}}, {"MovieRoot", "", {}}});
    return 0;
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
    image.resize(kVolumeSize);
    std::string path = g_dir->write("VX8.VOL", image);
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
    }
    menu_close(host);
    disc_close_volume(disc);
    return 0;
}
