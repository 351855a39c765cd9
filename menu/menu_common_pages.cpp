/*
 * menu_common_pages.cpp: the console's common pages as the scripts reach
 * them (`context.getCommonPage`): the cursor page, the confirmation
 * dialog with its `open`, and the progress dialog, which the front end
 * shows over everything until it is hidden.
 */
#include "menu/menu_local.h"

#include "platform/host/host.h"
#include "platform/video.h"

#include <stdlib.h>
#include <string.h>

// A script asks for a common page by name and gets a new object whose methods are natives; these
// act on the host or, for the progress dialog, on state shared by all hosts. That state belongs to
// one dialog project at a time: menu_progress_dialog opens, closes or advances the dialog, and
// menu_progress_dialog_shown reports the page to show. When the front end's dialog project
// changes, the page is looked up again and the dialog counts as hidden.
#define IS(a, b) (strcmp((a), (b)) == 0)

#define PROGRESS_DIALOG_Y 120.0f

/* The progress dialog's page is looked up once per dialog project. */
static UiProject *g_progress_project;
// Meaningful only together with g_progress_project; -1 stands for no page.
static int32_t g_progress_page = -1;
static int g_progress_shown;

static int32_t menu_progress_page(UiProject *dialog)
{
    // A failed lookup is remembered too, so a project without the page is not searched on every
    // call. The shown flag is dropped because it referred to the former project's page.
    if (dialog != g_progress_project) {
        g_progress_project = dialog;
        g_progress_page = menu_dialog_page(dialog, "ProgressDialog");
        g_progress_shown = 0;
    }
    return g_progress_page;
}

int menu_progress_dialog_shown(int32_t *out_page)
{
    UiProject *dialog = menu_front_state()->dialog_project;
    // The flag alone is not enough: after a change of dialog project the stored page index would
    // refer to another project. The output is written only when 1 is returned.
    if (!dialog || !g_progress_shown || dialog != g_progress_project)
        return 0;
    *out_page = g_progress_page;
    return 1;
}

// Kind 1 opens the dialog, kind 0 closes it, and any other kind only moves the bar to value.
// Without a dialog project or its page nothing happens.
void menu_progress_dialog(MenuHost *host, int32_t kind, const char *message, int32_t button, float value)
{
    UiProject *dialog = menu_front_state()->dialog_project;
    int32_t page = dialog ? menu_progress_page(dialog) : -1;
    if (page < 0)
        return;
    UiWidget *box = ui_find_child(ui_page_root(dialog, page), "Dialog");
    UiWidget *bar = ui_find_child(ui_find_child(ui_find_child(box, "Progress"), "Bar"), "progress");
    if (kind == 1) {
        if (box)
            box->y = PROGRESS_DIALOG_Y;
        // A null message is written as an empty text, so the wording of an earlier opening does
        // not remain.
        ui_set_widget_text(ui_find_child(ui_find_child(box, "Message"), "message"), message ? message : "");
        UiWidget *ok = ui_find_child(ui_find_child(box, "Button"), "OK");
        if (ok)
            ok->visible = button != 0;
        // The bar starts full and stays so until a call supplies a value.
        if (bar)
            bar->progress = 1.0f;
        g_progress_shown = 1;
    } else if (kind == 0) {
        const char *shot = getenv("KIVO_PROGRESS_SHOT");
        // The frame is drawn before the flag is cleared, while the dialog still counts as shown. A
        // second close takes no picture, because the flag is already 0.
        if (g_progress_shown && shot && host) {
            video_set_menu_pacing(1);
            video_set_ui_stretch(1);
            video_begin_frame();
            menu_draw(host, nullptr, nullptr);
            menu_save_screenshot(shot);
            video_end_frame();
        }
        g_progress_shown = 0;
    } else if (bar && value >= 0) {
        // Values above 1 are capped, so 1.7 fills the bar; negative ones never get here and leave
        // it as it is.
        bar->progress = value < 1.0f ? value : 1.0f;
    }
}

/* ------------------------------------------------------------------ */
/* Natives                                                              */

static const char *menu_string_argument(int32_t argc, const AdhocValue *argv, int32_t index)
{
    // Gives null for an argument that was not passed, which makes trailing arguments optional.
    return index < argc ? adhoc_string_chars(&argv[index]) : nullptr;
}

static int32_t menu_native_set_icon(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                    AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    ui_set_cursor_image(host->ui, menu_string_argument(argc, argv, 1));
    adhoc_make_nil(out);
    return 0;
}

static int32_t menu_native_confirm_open(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                        AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    // Argument 1 is the kind, 2 the message, 3 the title, 5 and 6 the button labels. Only the
    // first three arguments must be present; 0 and 4 are not read.
    if (argc < 3)
        return adhoc_error(ctx, "ConfirmDialog.open: missing message");
    const char *message = ui_storage_wording(menu_string_argument(argc, argv, 2));
    const char *title = ui_storage_wording(menu_string_argument(argc, argv, 3));
    const char *yes = menu_string_argument(argc, argv, 5), *no = menu_string_argument(argc, argv, 6);
    int32_t kind = menu_number_to_int(adhoc_to_double(&argv[1]));
    int answer;
    // A hook replaces the platform's dialog and receives the kind and both labels, with a title
    // that may be null. The platform's dialog learns only whether the kind is non-zero, and shows
    // "Info" when the title is missing or empty.
    if (host->dialog_hook)
        answer = host->dialog_hook(host, title, message ? message : "", kind, yes, no);
    else
        answer = plat_confirm(title && title[0] ? title : "Info", message ? message : "", kind != 0);
    // A negative answer means that no dialog could be shown; every other answer goes to the script
    // as it is.
    if (answer < 0)
        return adhoc_error(ctx, "could not display confirmation dialog");
    adhoc_make_int(out, answer);
    return 0;
}

static AdhocObject *menu_common_object(AdhocContext *ctx, const char *name)
{
    return adhoc_new_object(ctx, name, nullptr, nullptr, nullptr);
}

int32_t menu_native_get_common_page(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    const char *name = nullptr;
    // The first string among the arguments is the page name, wherever it stands, so objects passed
    // before it are ignored.
    for (int32_t i = 0; i < argc && !name; i++)
        name = adhoc_string_chars(&argv[i]);
    AdhocObject *page = nullptr;
    if (name && IS(name, "CursorRoot")) {
        page = menu_common_object(ctx, "CursorRoot");
        menu_store_native(ctx, page, "setIcon", menu_native_set_icon, host);
    } else if (name && IS(name, "ConfirmDialog")) {
        page = menu_common_object(ctx, "ConfirmDialog");
        menu_store_native(ctx, page, "open", menu_native_confirm_open, host);
    } else if (name && IS(name, "ProgressDialog")) {
        page = menu_common_object(ctx, "ProgressDialog");
        static const char *const methods[] = {"open", "close", "setProgress", "setRawMode"};
        for (const char *method : methods)
            menu_store_native(ctx, page, method, menu_progress_dialog_method, (void *)method);
    } else {
        return adhoc_error(ctx, "common page '%s' is not implemented", name ? name : "?");
    }
    adhoc_make_object_value(out, page);
    return 0;
}
