/*
 * ui_image_preload.cpp: loading the fonts and images of a page or of the
 * dialog pages before they are shown, so that opening them later does not
 * stall on decoding and atlas enlargement.
 */
#include "ui/ui_local.h"

#include <string.h>

static const char *const ui_frame_border_images[] = {"tl_image_path", "tr_image_path", "bl_image_path",
                                                     "br_image_path", "t_image_path",  "b_image_path",
                                                     "l_image_path",  "r_image_path"};

/* The widget's own model, font and images; models only for visible
 * widgets (pages), not for the all-widget preload of the dialogs. */
static void ui_preload_own(UiProject *project, UiWidget *w, int32_t all)
{
    if (!all && ui_kind_is(w, "ModelFace")) {
        ui_model(project, w->resource_page, ui_model_face_path(w));
        ui_env_image(project, w->resource_page, w->node);
    }
    if (ui_kind_is(w, "TextFace") || ui_kind_is(w, "ToolTipFace"))
        ui_font(project, ui_widget_font(w));
    int frame = ui_kind_is(w, "FrameImageFace");
    if ((frame || ui_kind_is(w, "ImageFace")) && w->image_path)
        ui_image(project, w->resource_page, w->image_path);
    if (frame) {
        for (const char *property : ui_frame_border_images) {
            const char *path = ui_node_string(w->node, property);
            if (path)
                ui_image(project, w->resource_page, path);
        }
    }
}

void ui_preload_widget(UiProject *project, UiWidget *widget, int32_t all, UiProgressFn progress, void *user)
{
    if (!project || !widget || (!all && !widget->visible))
        return;
    if (progress)
        progress(user);
    ui_preload_own(project, widget, all);
    if (progress)
        progress(user);
    for (int32_t i = 0; i < widget->child_count; i++)
        ui_preload_widget(project, widget->children[i], all, progress, user);
}

void ui_preload_page(UiProject *project, int32_t page, UiProgressFn progress, void *user)
{
    UiWidget *root = ui_page_root(project, page);
    if (root)
        ui_preload_widget(project, root, 0, progress, user);
}

void ui_preload_dialogs(UiProject *project, UiProgressFn progress, void *user)
{
    if (!project)
        return;
    for (int32_t page = 0; page < project->page_count; page++) {
        UiWidget *root = ui_page_root(project, page);
        if (!root || !root->name || (!strstr(root->name, "Popup") && !strstr(root->name, "Dialog")))
            continue;
        if (progress)
            progress(user);
        ui_preload_own(project, root, 1);
        if (progress)
            progress(user);
        for (int32_t i = 0; i < root->child_count; i++)
            ui_preload_widget(project, root->children[i], 1, progress, user);
    }
}
