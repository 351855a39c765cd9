/*
 * menu_translate.cpp: two natives of the `context` module: the project's
 * translated texts by widget or by category, and the widget highlighted
 * now (the one under an active pointer, else the keyboard focus).
 */
#include "menu/menu_local.h"

/* Keys and categories are cut to this. */
enum { MENU_TEXT_KEY_MAX = 128 };

// A text without a translation is answered with the key itself, so the script gets a string either
// way.
static void menu_answer_translation(MenuHost *host, int32_t page, const char *category, const char *key,
                                    AdhocValue *out)
{
    const char *text = ui_translate(host->ui, page, category, key);
    adhoc_make_string(out, host->vm, text ? text : key);
}

// The first object decides the reading: (widget, key), (widget, category, key) or (project module,
// category, key). Every other shape answers an empty string and raises no error.
int32_t menu_native_translate(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    char key[MENU_TEXT_KEY_MAX], category[MENU_TEXT_KEY_MAX];
    AdhocObject *first = argc >= 2 ? adhoc_as_object(&argv[0], ADHOC_KIND_OBJECT) : nullptr;
    UiWidget *widget = first ? menu_widget_of(&argv[0]) : nullptr;
    if (first && widget && argc <= 3) {
        // The key is the last argument: index 1 of two, index 2 of three. With two there is no
        // category and null is passed on.
        menu_script_text(&argv[argc - 1], key, sizeof key);
        const char *cat = argc == 3 ? menu_script_text(&argv[1], category, sizeof category) : nullptr;
        menu_answer_translation(host, widget->page, cat, key, out);
        return 0;
    }
    if (first && first == host->project_module && argc == 3) {
        menu_script_text(&argv[1], category, sizeof category);
        menu_script_text(&argv[2], key, sizeof key);
        // The module belongs to no page, so the current page is used, or page 0 when there is
        // none.
        int32_t page = menu_get_current_page(host);
        menu_answer_translation(host, page < 0 ? 0 : page, category, key, out);
        return 0;
    }
    adhoc_make_string(out, ctx, "");
    return 0;
}

int32_t menu_native_prelight_widget(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                    AdhocValue *argv, AdhocValue *out)
{
    MenuHost *host = (MenuHost *)data;
    int32_t page = menu_get_current_page(host);
    // The page index is checked at both ends before it reaches page_focus.
    UiWidget *w = page >= 0 && page < host->page_count ? host->page_focus[page] : nullptr;
    // The hovered widget wins only while a pointer is active; the null outputs show that its
    // position is not needed.
    if (host->hover_widget && ui_get_pointer(host->ui, nullptr, nullptr))
        w = host->hover_widget;
    if (w)
        adhoc_make_object_value(out, menu_widget_object(host, w));
    else
        adhoc_make_nil(out);
    return 0;
}
