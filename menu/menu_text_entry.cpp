/*
 * menu_text_entry.cpp: editing the text of an InputTextFace byte by byte
 * at its cursor, the help texts that the page's ToolTipFace widgets show
 * for the focused or hovered widget, and the network entries, which
 * cannot be used and say so.
 */
#include "menu/menu_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

// Edits a widget's text at its caret and picks the help text for a page. The text native runs one
// command per call, building the result in a stack buffer and then swapping it in as a fresh heap
// copy owned by the widget. For tooltips, a key found on the widget is translated and set on the
// page root, unless the widget is a network entry, whose message is replaced.
#define IS(a, b) (strcmp((a), (b)) == 0)

/* What a script hands to putString is cut to this, the edited text to
 * the second; tooltip keys and messages to the third. */
enum { MENU_ENTRY_INPUT_MAX = 128, MENU_ENTRY_TEXT_MAX = 256, MENU_TOOLTIP_MAX = 160 };
/* Entered texts are at most this long unless the layout says otherwise. */
enum { MENU_ENTRY_LENGTH_DEFAULT = 16 };

// Copies before freeing, so text may point into the old w->text, and a failed allocation keeps the
// old text.
static void menu_replace_text(UiWidget *w, const char *text)
{
    size_t n = strlen(text) + 1;
    char *copy = (char *)malloc(n);
    if (!copy)
        return;
    memcpy(copy, text, n);
    free(w->text);
    w->text = copy;
}

int32_t menu_native_text_entry(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                               AdhocValue *out)
{
    adhoc_make_nil(out);
    UiWidget *w = menu_self_widget(self);
    const char *name = (const char *)data;
    if (!w || !name)
        return 0;
    const char *text = w->text ? w->text : "";
    int32_t length = (int32_t)strlen(text);
    // The text may have been changed since the last call; a caret outside it goes to the end,
    // which keeps the slicing below in bounds.
    if (w->caret < 0 || w->caret > length)
        w->caret = length;
    char edited[MENU_ENTRY_TEXT_MAX];
    if (IS(name, "left")) {
        if (w->caret > 0)
            w->caret--;
    } else if (IS(name, "right")) {
        if (w->caret < length)
            w->caret++;
    } else if (IS(name, "backspace")) {
        if (w->caret == 0)
            return 0;
        // Joins what lies before the deleted byte to what follows the caret: "abcd" with the caret
        // at 2 becomes "acd", caret 1.
        snprintf(edited, sizeof edited, "%.*s%s", (int)(w->caret - 1), text, text + w->caret);
        menu_replace_text(w, edited);
        w->caret--;
    } else if (IS(name, "putString")) {
        char input[MENU_ENTRY_INPUT_MAX];
        const char *s = argc > 0 ? menu_script_text(&argv[0], input, sizeof input) : "";
        // Room is what the limit leaves: with 16 allowed and 14 present, "xyz" is cut to "xy". A
        // text already at or over the limit gives zero or less, and nothing is inserted.
        int64_t room = (int64_t)menu_number_to_int(ui_node_number(w->node, "max_input_length",
                                                                  MENU_ENTRY_LENGTH_DEFAULT)) -
                       length;
        int64_t count = (int64_t)strlen(s) < room ? (int64_t)strlen(s) : room;
        if (count <= 0)
            return 0;
        // With the caret at 2, putting "xy" into "abcd" gives "abxycd" and moves the caret to 4,
        // behind the insertion.
        snprintf(edited, sizeof edited, "%.*s%.*s%s", (int)w->caret, text, (int)count, s, text + w->caret);
        menu_replace_text(w, edited);
        w->caret += (int32_t)count;
    }
    return 0;
}

/* ------------------------------------------------------------------ */
/* Tooltips                                                             */

const char *menu_find_tooltip_text(UiWidget *widget)
{
    // Searches depth first. A ToolTipFace without text does not end the search, which goes on with
    // the next sibling.
    if (!widget)
        return nullptr;
    if (menu_kind_is(widget, "ToolTipFace"))
        return widget->text;
    for (int32_t i = 0; i < widget->child_count; i++) {
        const char *text = menu_find_tooltip_text(widget->children[i]);
        if (text)
            return text;
    }
    return nullptr;
}

const char *menu_tooltip_text(MenuHost *host, int32_t page, UiWidget *w)
{
    if (!host)
        return nullptr;
    const char *key = nullptr;
    if (w) {
        // The key set on the widget beats the layout's, and the widget's name is the last resort.
        key = w->tooltip_key;
        if (!key)
            key = ui_node_string(w->node, "tooltip_key");
        if (!key)
            key = w->name;
    }
    char full[MENU_TOOLTIP_MAX];
    snprintf(full, sizeof full, "TOOLTIP|%s", key ? key : "");
    return ui_translate(host->ui, page, nullptr, full);
}

void menu_show_tooltip(MenuHost *host, int32_t page, UiWidget *w)
{
    UiWidget *root = host ? menu_page_root(host, page) : nullptr;
    if (!root)
        return;
    const char *text = menu_tooltip_text(host, page, w);
    char message[MENU_TOOLTIP_MAX];
    if (menu_is_network_entry(host, w)) {
        // Keeps the title before the colon: "LAN: Play together" becomes "LAN: Coming soon".
        const char *colon = text ? strchr(text, ':') : nullptr;
        if (colon)
            snprintf(message, sizeof message, "%.*s: Coming soon", (int)(colon - text), text);
        else
            snprintf(message, sizeof message, "Coming soon");
        text = message;
    } else if (!text && w) {
        // A widget without a help text leaves the shown one alone, whereas no widget at all passes
        // the null on.
        return;
    }
    ui_set_tooltip_text(root, text);
}

// The arcade layout knows its entry by widget name; the option layout goes by the title of the
// page its script object refers to. Other layouts have none.
int menu_is_network_entry(MenuHost *host, UiWidget *w)
{
    const char *layout = host && w ? ui_node_string(ui_project_layout(host->ui), "name") : nullptr;
    if (!layout)
        return 0;
    if (IS(layout, "ArcadeProject"))
        return w->name && IS(w->name, "LANBattle");
    if (!IS(layout, "OptionProject") || !w->script_object)
        return 0;
    AdhocValue page, title;
    AdhocObject *object = (AdhocObject *)w->script_object;
    if (!adhoc_get_member(host->vm, object, "page", &page) || !adhoc_as_object(&page, ADHOC_KIND_OBJECT) ||
        !adhoc_get_member(host->vm, adhoc_as_object(&page, ADHOC_KIND_OBJECT), "title", &title))
        return 0;
    const char *text = adhoc_string_chars(&title);
    return text && (IS(text, "LAN") || IS(text, "Network"));
}
