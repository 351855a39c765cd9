/*
 * ui_widget_text.cpp: the text choices of a widget that need no font
 * loaded: which font a face is drawn with, whether it aligns left, and
 * the matcher of memory-card wording.
 */
#include "ui/ui_local.h"

#include <ctype.h>
#include <string.h>
#include <strings.h>

// Answers text questions from layout properties and the widget's place in its tree. An explicit
// font or alignment wins; otherwise names, the parent's kind or the project's compactness decide.
// ui_widget_font returns null when the widget implies no font.
const char *ui_default_font_name(const UiProject *project)
{
    return ui_project_is_compact(project) ? "hn_14" : "hm_16";
}

static int ui_name_is(const UiWidget *w, const char *name)
{
    return w && w->name && strcmp(w->name, name) == 0;
}

const char *ui_widget_font(const UiWidget *widget)
{
    if (!widget)
        return nullptr;
    const char *font = ui_node_string(widget->node, "font");
    if (font)
        return font;
    const UiWidget *parent = widget->parent;
    if (ui_name_is(widget, "info") && parent) {
        // The 14 font applies only when both the tree's root and the direct parent have the
        // expected names.
        const UiWidget *top = widget;
        while (top->parent)
            top = top->parent;
        if ((ui_name_is(top, "MakerRoot") || ui_name_is(top, "HistoryRoot")) &&
            (ui_name_is(parent, "Maker") || ui_name_is(parent, "History") || ui_name_is(parent, "Favorite")))
            return "hn_14";
    }
    if (ui_kind_is(parent, "FBox"))
        return "hn_14";
    return nullptr;
}

int ui_align_is_left(const UiProject *project, const UiWidget *widget)
{
    if (!widget)
        return 0;
    int32_t align;
    if (widget->align_set) {
        align = widget->align_override;
    } else {
        double v = ui_node_number(widget->node, "align", ui_project_is_compact(project) ? 4 : 1);
        align = v > -2147483648.0 && v < 2147483648.0 ? (int32_t)v : 1;
    }
    // Multiples of 3 are left: 0, 3 and 6. Neither default, 4 or 1, is.
    return align % 3 == 0;
}

// Returns the length of the matched prefix, or 0. "Memory - Card 1" gives 13, and text after the
// match is ignored.
int ui_match_memory_card(const char *text)
{
    if (!text)
        return 0;
    if (strncasecmp(text, "memcard", 7) == 0)
        return 7;
    if (strncasecmp(text, "memory", 6) != 0)
        return 0;
    const char *p = text + 6;
    while (*p && (isspace((unsigned char)*p) || *p == '_' || *p == '-'))
        p++;
    if (strncasecmp(p, "card", 4) != 0)
        return 0;
    return (int)(p + 4 - text);
}
