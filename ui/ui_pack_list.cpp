/*
 * ui_pack_list.cpp: where the items of a list rest: the offset of the
 * first item of a row or column with the current item centred, and the
 * length of a carousel's row. Drawing and the cursor both place items by
 * these, so the cursor finds an item where it is drawn.
 */
#include "ui/ui_local.h"

/* Items of car lists may be drawn smaller than their own size. */
static float ui_list_item_factor(const UiWidget *list)
{
    return list->item_scale > 0 ? list->item_scale : 1.0f;
}

static int32_t ui_list_current(const UiWidget *list)
{
    int32_t sel = list->selection;
    if (sel >= list->child_count)
        sel = list->child_count - 1;
    return sel < 0 ? 0 : sel;
}

float ui_list_start_offset(const UiWidget *list, int32_t axis)
{
    if (!list || list->child_count <= 0)
        return 0;
    const UiWidget *first = list->children[0];
    float c = (axis == 0 ? first->w : first->h) * ui_list_item_factor(list);
    float s = (float)ui_node_number(list->node, "spacing", 0);
    float g = (float)ui_node_number(list->node, "magnify_ratio", 1);
    float length = axis == 0 ? list->w : list->h;
    double alignment = ui_node_number(list->node, "alignment", 0);
    float row = (float)(list->child_count - 1) * (s + c) + c * g;
    if (length > row) {
        if (alignment == 0)
            return (length - row) / 2;
        return alignment == 1 ? s : 0;
    }
    float margin = alignment == 0 ? 0.29999998f * c : 0;
    float centred = length / 2 - ((float)ui_list_current(list) * (s + c) + c * g / 2);
    float inner = margin < centred ? margin : centred;
    float lowest = length - margin - row;
    return lowest > inner ? lowest : inner;
}

/* The summed scaled widths of the items with their spacing. */
static float ui_list_row_length(const UiWidget *list)
{
    float f = ui_list_item_factor(list);
    float s = (float)ui_node_number(list->node, "spacing", 0);
    float total = 0;
    for (int32_t i = 0; i < list->child_count; i++)
        total += f * list->children[i]->w + s;
    return total - s;
}

float ui_list_extent(const UiWidget *list)
{
    if (!list || list->child_count <= 0)
        return 0;
    float total = ui_list_row_length(list);
    if (ui_kind_is(list, "SelectBox"))
        total += ui_list_item_factor(list) * list->children[0]->w *
                 ((float)ui_node_number(list->node, "magnify_ratio", 1) - 1);
    return total;
}

float ui_list_selected_offset(const UiWidget *list)
{
    if (!list || list->child_count <= 0)
        return 0;
    float total = ui_list_row_length(list);
    if (list->w >= total)
        return total / 2;
    float s = (float)ui_node_number(list->node, "spacing", 0);
    int32_t sel = ui_list_current(list);
    float offset = 0;
    for (int32_t i = 0; i < sel; i++)
        offset += list->children[i]->w + s;
    return offset + list->children[sel]->w / 2;
}

int ui_is_carousel(const UiWidget *widget)
{
    if (!widget || widget->child_count <= 0)
        return 0;
    if (ui_kind_is(widget, "SelectBox"))
        return ui_node_number(widget->node, "direction", 0) == 0;
    return ui_kind_is(widget, "ListBox") && ui_node_property(widget->node, "spacing") != nullptr;
}
