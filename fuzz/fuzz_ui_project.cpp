/* Widget trees built from hostile layout text: build, clone, move,
 * query, and free with the project. */
#include "ui/ui.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_project.h"

#include <stddef.h>
#include <stdint.h>
#include <string>

// LLVMFuzzerInitialize builds one small volume that serves every input, while each input loads its
// own project from it and destroys that project at the end. The widgets made from the text are
// cloned, linked, moved and scaled in between. None is freed singly: ui_destroy_project comes last
// and ends them all.
static DiscVolume *g_volume;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    // Static because g_volume stays in use after this call, on a file in this folder.
    static FixtureTempDir dir;
    FixtureVolume fv;
    FixtureProject p;
    p.name = "fuzz";
    p.layout = fixture_project_layout({{"Main", ""}, {"Other", ""}});
    p.add_to(fv);
    std::string path = dir.write("VX8.VOL", fv.build());
    g_volume = disc_open_volume(path.c_str(), nullptr);
    return 0;
}

static void fuzz_walk(UiProject *project, UiWidget *w)
{
    ui_widget_font(w);
    ui_align_is_left(project, w);
    for (int32_t i = 0; i < w->child_count; i++)
        fuzz_walk(project, w->children[i]);
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    UiProject *project = ui_load_project(g_volume, "fuzz", nullptr, 0);
    if (!project)
        return 0;
    // The copy adds the terminating zero the raw input lacks.
    std::string text((const char *)data, size);
    UiWidget *tree = ui_widget_from_text(project, 1, text.c_str());
    if (tree) {
        UiWidget *copy = ui_clone_widget(project, tree);
        ui_append_child(ui_page_root(project, 0), copy);
        // The child still hangs under copy here, so this append moves a widget that already has a
        // parent.
        if (copy && copy->child_count)
            ui_append_child(tree, copy->children[0]);
        ui_set_compact_car_items(project, 1);
        ui_set_tooltip_text(tree, "tip");
        ui_subtree_changes_with_focus(tree);
        UiScaleRecord records[64];
        int32_t count = 0;
        ui_scale_subtree(tree, 2, records, 64, &count);
        fuzz_walk(project, tree);
        ui_detach_widget(copy);
        ui_count_widgets(tree);
    }
    ui_destroy_project(project);
    return 0;
}
