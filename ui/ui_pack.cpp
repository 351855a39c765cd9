/*
 * ui_pack.cpp: the packing layout. VBox and HBox stack their packed
 * children along one axis sharing free space among the expanding ones,
 * MBox places them in a grid, FBox wraps its content and centres or
 * stretches it. The pass runs before every draw of a page and overwrites
 * the geometry of the children it packs; a size a container gives a child
 * container reaches that child's own children in the next pass.
 */
#include "ui/ui_local.h"

#include <stdlib.h>
#include <string.h>

// Walks a widget tree from the leaves up and hands each container marked as packing to the routine
// for its kind. Options are read from the layout node, while sizes are read from and written back
// to the widgets, so one pass starts from what the last one left. Positions are relative to the
// container's own corner. VBox and HBox share one routine; MBox and FBox both end in
// ui_layout_fbox_children, which places the content of a wrapping box once its size is known.
#define UI_MBOX_MAX_COLUMNS 100

static float ui_pack_number(const UiWidget *w, const char *name, double fallback = 0)
{
    return (float)ui_node_number(w->node, name, fallback);
}

// An absent property reads as off, and any number other than 0 as on.
static int ui_pack_flag(const UiWidget *w, const char *name)
{
    return ui_node_number(w->node, name, 0) != 0;
}

/* A face by its kind name, as the box packers see it. */
static int ui_pack_kind_is_face(const UiWidget *w)
{
    size_t n = w->kind ? strlen(w->kind) : 0;
    return n >= 4 && strcmp(w->kind + n - 4, "Face") == 0;
}

/* A face by its `is_face` property, as the wrapping box sees it. */
static int ui_pack_is_face(const UiWidget *w)
{
    // The property wins over the kind name in both directions. A TextFace with `is_face` 0 counts
    // as content, which is how it reaches the measuring in ui_pack_wrap.
    return ui_node_number(w->node, "is_face", ui_pack_kind_is_face(w) ? 1 : 0) != 0;
}

// The height pass and both loops of ui_pack_box use this one test, so they agree on which children
// take up space.
static int ui_pack_in_box(const UiWidget *c)
{
    return c->visible && ui_pack_flag(c, "packing") && !ui_pack_kind_is_face(c);
}

static int ui_pack_has_geometry(const UiWidget *w, double out[4])
{
    return ui_node_numbers(w->node, "geometry", out, 4) == 4;
}

/* A VBox takes the height of its packed children; faces and unpacked
 * children with a geometry keep their margins to the box's edges. */
static int ui_pack_vbox_height(UiWidget *box)
{
    float total = 0;
    int32_t n = 0;
    for (int32_t i = 0; i < box->child_count; i++) {
        const UiWidget *c = box->children[i];
        if (ui_pack_in_box(c)) {
            total += c->h;
            n++;
        }
    }
    // Without packed children the box keeps its height, and the 0 tells ui_layout_tree to skip the
    // packing.
    if (n == 0)
        return 0;
    // Heights 20 and 30 with spacing 5 and pads of 10 give 10 + 50 + 5 + 10 = 75.
    box->h = ui_pack_number(box, "pad_top") + total + (float)(n - 1) * ui_pack_number(box, "spacing") +
             ui_pack_number(box, "pad_bottom");
    double own[4];
    if (!ui_pack_has_geometry(box, own))
        return 1;
    for (int32_t i = 0; i < box->child_count; i++) {
        UiWidget *c = box->children[i];
        double g[4];
        if ((ui_pack_kind_is_face(c) || !ui_pack_flag(c, "packing")) && ui_pack_has_geometry(c, g)) {
            // Works from the heights in the layout, not the current ones, so repeated passes do
            // not add up. A child of 90 in a box of 100 becomes 65 when the box is now 75.
            double h = (double)box->h + g[3] - own[3];
            c->h = (float)(h > 0 ? h : 0);
        }
    }
    return 1;
}

// Packs along the main axis, vertical or horizontal, by choosing the property names once; "cross"
// is the other axis. The first loop adds up the space needed, the second places the children.
static void ui_pack_box(UiWidget *box, int vertical)
{
    const char *lead_name = vertical ? "pad_top" : "pad_left";
    const char *trail_name = vertical ? "pad_bottom" : "pad_right";
    const char *cross_lead_name = vertical ? "pad_left" : "pad_top";
    const char *cross_trail_name = vertical ? "pad_right" : "pad_bottom";
    const char *expand_name = vertical ? "pack_expand_y" : "pack_expand_x";
    const char *fill_name = vertical ? "pack_fill_y" : "pack_fill_x";
    const char *cross_expand_name = vertical ? "pack_expand_x" : "pack_expand_y";
    const char *cross_fill_name = vertical ? "pack_fill_x" : "pack_fill_y";

    float lead = ui_pack_number(box, lead_name), trail = ui_pack_number(box, trail_name);
    float cross_lead = ui_pack_number(box, cross_lead_name);
    float cross_trail = ui_pack_number(box, cross_trail_name);
    float own_main = vertical ? box->h : box->w, own_cross = vertical ? box->w : box->h;

    int32_t n = 0, expanding = 0;
    float need = lead + trail;
    for (int32_t i = 0; i < box->child_count; i++) {
        const UiWidget *c = box->children[i];
        if (!ui_pack_in_box(c))
            continue;
        n++;
        if (ui_pack_flag(c, expand_name))
            expanding++;
        need += vertical ? c->h : c->w;
    }
    float gap = 0;
    if (n >= 2) {
        gap = ui_pack_number(box, "spacing");
        need += (float)(n - 1) * gap;
    }
    // The leftover is split evenly among expanding children: a width of 200 with 140 needed and
    // two expanding gives 30 each. It turns negative when the children need more than the box has.
    // In a VBox the height was just set to the need, so about 0 is left.
    float extra = expanding > 0 ? (own_main - need) / (float)expanding : 0;
    float cursor = lead, far = own_main - trail;
    float cross_space = own_cross - (cross_lead + cross_trail);

    for (int32_t i = 0; i < box->child_count; i++) {
        UiWidget *c = box->children[i];
        if (!ui_pack_in_box(c))
            continue;
        float v = vertical ? c->h : c->w, u = vertical ? c->w : c->h;
        float slot = v, offset = 0;
        if (ui_pack_flag(c, expand_name)) {
            // With an extra of 30, a child of 40 that fills becomes 70; one that does not stays 40
            // and moves by 15 to the middle of its slot.
            slot = v + extra;
            if (ui_pack_flag(c, fill_name))
                v = slot;
            else
                offset = extra * 0.5f;
        }
        // Across the axis each child stands alone: it starts at the leading pad, and only with
        // expand set does it fill the space or sit centred in it.
        float cross = cross_lead;
        if (ui_pack_flag(c, cross_expand_name)) {
            if (ui_pack_flag(c, cross_fill_name))
                u = cross_space;
            else
                cross = cross_lead + (cross_space - u) * 0.5f;
        }
        float main;
        // Reversed children are placed inward from the trailing edge, so the first one ends up
        // outermost. With far at 190, a slot of 50 and a gap of 5, it starts at 140 and far moves
        // to 135.
        if (ui_pack_flag(c, "pack_reverse")) {
            main = far - slot + offset;
            far -= slot + gap;
        } else {
            main = cursor + offset;
            cursor += slot + gap;
        }
        if (vertical) {
            c->x = cross;
            c->y = main;
            c->w = u;
            c->h = v;
        } else {
            c->x = main;
            c->y = cross;
            c->w = v;
            c->h = u;
        }
    }
}

static void ui_pack_grid(UiProject *project, UiWidget *box)
{
    double column_value = ui_node_number(box->node, "column", 2);
    // Written as a negated range so that NaN is refused too. The upper bound protects the fixed
    // column arrays below; a refused value leaves the children where they were.
    if (!(column_value >= 1 && column_value <= UI_MBOX_MAX_COLUMNS))
        return;
    int32_t columns = (int32_t)column_value;
    int32_t k = 0;
    // Unlike the box packers, the grid also gives cells to faces that have packing set. The loops
    // below must use the same test, since k fixes the number of rows allocated.
    for (int32_t i = 0; i < box->child_count; i++)
        if (box->children[i]->visible && ui_pack_flag(box->children[i], "packing"))
            k++;
    if (k == 0)
        return;
    // Rounds up, so 7 children in 3 columns need 3 rows.
    int32_t rows = (k + columns - 1) / columns;
    float column_w[UI_MBOX_MAX_COLUMNS] = {};
    int column_expands[UI_MBOX_MAX_COLUMNS] = {};
    // Zeroed memory matters, because the loop below takes maxima and sets flags starting from 0.
    float *row_h = (float *)calloc((size_t)rows, sizeof(float));
    int *row_expands = (int *)calloc((size_t)rows, sizeof(int));
    if (!row_h || !row_expands) {
        free(row_h);
        free(row_expands);
        return;
    }
    int32_t index = 0;
    for (int32_t i = 0; i < box->child_count; i++) {
        const UiWidget *c = box->children[i];
        if (!c->visible || !ui_pack_flag(c, "packing"))
            continue;
        // The index counts packed children only, so a hidden child leaves no empty cell. With 3
        // columns, index 4 is column 1 of row 1.
        int32_t j = index % columns, r = index / columns;
        index++;
        if (c->w > column_w[j])
            column_w[j] = c->w;
        if (c->h > row_h[r])
            row_h[r] = c->h;
        // One expanding child is enough to make its whole column expand, and likewise its row.
        if (ui_pack_flag(c, "pack_expand_x"))
            column_expands[j] = 1;
        if (ui_pack_flag(c, "pack_expand_y"))
            row_expands[r] = 1;
    }
    float column_spacing = ui_pack_number(box, "column_spacing");
    float row_spacing = ui_pack_number(box, "row_spacing");
    float pad_left = ui_pack_number(box, "pad_left"), pad_top = ui_pack_number(box, "pad_top");
    float natural_w = pad_left + ui_pack_number(box, "pad_right");
    int32_t expanding_columns = 0, expanding_rows = 0;
    for (int32_t j = 0; j < columns; j++) {
        natural_w += column_w[j];
        expanding_columns += column_expands[j];
    }
    natural_w += (float)(columns - 1) * column_spacing;
    float natural_h = pad_top + ui_pack_number(box, "pad_bottom");
    for (int32_t r = 0; r < rows; r++) {
        natural_h += row_h[r];
        expanding_rows += row_expands[r];
    }
    natural_h += (float)(rows - 1) * row_spacing;

    float minimum_w = ui_pack_number(box, "minimum_width"), minimum_h = ui_pack_number(box, "minimum_height");
    // The width only ever grows to the minimum, while the height is replaced by what the rows need
    // or the minimum. Rows therefore have space to share only when the minimum height is the
    // larger: 80 needed, 100 minimum and two expanding rows give 10 each.
    if (minimum_w > box->w)
        box->w = minimum_w;
    box->h = natural_h > minimum_h ? natural_h : minimum_h;
    float column_growth = expanding_columns ? (box->w - natural_w) / (float)expanding_columns : 0;
    float row_growth = expanding_rows ? (box->h - natural_h) / (float)expanding_rows : 0;
    // Columns and rows grow before any child is placed, because the offsets below add up the final
    // sizes.
    for (int32_t j = 0; j < columns; j++)
        if (column_expands[j])
            column_w[j] += column_growth;
    for (int32_t r = 0; r < rows; r++)
        if (row_expands[r])
            row_h[r] += row_growth;

    index = 0;
    for (int32_t i = 0; i < box->child_count; i++) {
        UiWidget *c = box->children[i];
        if (!c->visible || !ui_pack_flag(c, "packing"))
            continue;
        int32_t j = index % columns, r = index / columns;
        index++;
        float left = pad_left, top = pad_top;
        for (int32_t b = 0; b < j; b++)
            left += column_w[b] + column_spacing;
        for (int32_t b = 0; b < r; b++)
            top += row_h[b] + row_spacing;
        // Fill has an effect only where the column or row expands, though another child may be the
        // one that made it expand.
        int fill_x = column_expands[j] && ui_pack_flag(c, "pack_fill_x");
        int fill_y = row_expands[r] && ui_pack_flag(c, "pack_fill_y");
        float old_w = c->w, old_h = c->h;
        if (fill_x)
            c->w = column_w[j];
        if (fill_y)
            c->h = row_h[r];
        // A child that does not fill is centred in an expanded cell: a width of 40 in a column of
        // 60 moves 10 to the right.
        c->x = column_expands[j] && !fill_x ? left + (column_w[j] - old_w) * 0.5f : left;
        c->y = row_expands[r] && !fill_y ? top + (row_h[r] - old_h) * 0.5f : top;
    }
    free(row_h);
    free(row_expands);

    // The walk laid out these boxes' children before the grid sized the boxes, so they are placed
    // again to match the new size.
    for (int32_t i = 0; i < box->child_count; i++) {
        UiWidget *c = box->children[i];
        if (ui_kind_is(c, "FBox") && ui_pack_flag(c, "packing"))
            ui_layout_fbox_children(project, c);
    }
}

// Text whose line breaks depend on the width it is given; both FBox routines use this test.
static int ui_pack_breaks_text(const UiWidget *c)
{
    return ui_kind_is(c, "TextFace") && ui_pack_flag(c, "multiline") && ui_pack_flag(c, "pack_fill_x");
}

static void ui_pack_wrap(UiProject *project, UiWidget *box)
{
    float pad_x = ui_pack_number(box, "pad_left") + ui_pack_number(box, "pad_right");
    float pad_y = ui_pack_number(box, "pad_top") + ui_pack_number(box, "pad_bottom");
    // Starting from the minimums and not from the current size lets the box shrink as well as
    // grow.
    float width = ui_pack_number(box, "minimum_width"), height = ui_pack_number(box, "minimum_height");
    for (int32_t i = 0; i < box->child_count; i++) {
        UiWidget *c = box->children[i];
        if (!c->visible || ui_pack_is_face(c))
            continue;
        if (ui_kind_is(c, "TextFace")) {
            // Lines are broken before measuring, since the breaks decide the measured size. The
            // width used is the one the box had before this pass, and breaking is skipped when the
            // padding leaves none.
            if (ui_pack_breaks_text(c) && pad_x < box->w)
                ui_break_text_lines(project, c, box->w - pad_x);
            float size[2];
            ui_measure_text_face(project, c, size);
            float minimum_w = ui_pack_number(c, "minimum_width"), minimum_h = ui_pack_number(c, "minimum_height");
            c->w = size[0] > minimum_w ? size[0] : minimum_w;
            c->h = size[1] > minimum_h ? size[1] : minimum_h;
        }
        // Children share the same area instead of stacking, so the largest one decides the size.
        // Visible content counts here even without packing.
        if (pad_x + c->w > width)
            width = pad_x + c->w;
        if (pad_y + c->h > height)
            height = pad_y + c->h;
    }
    box->w = width;
    box->h = height;
    // Must follow the new size, because faces cover it and filling children take their size from
    // it.
    ui_layout_fbox_children(project, box);
}

// Places children inside a size that is already decided and never changes the box itself, so the
// grid can call it again after resizing a cell. Hidden children are placed too.
void ui_layout_fbox_children(UiProject *project, UiWidget *box)
{
    if (!project || !box)
        return;
    float pad_left = ui_pack_number(box, "pad_left"), pad_top = ui_pack_number(box, "pad_top");
    float inner_w = box->w - pad_left - ui_pack_number(box, "pad_right");
    float inner_h = box->h - pad_top - ui_pack_number(box, "pad_bottom");
    for (int32_t i = 0; i < box->child_count; i++) {
        UiWidget *c = box->children[i];
        int packing = ui_pack_flag(c, "packing");
        if (ui_pack_is_face(c)) {
            double g[4];
            // A face with its own four-number geometry and no packing stays where it is; other
            // faces cover the whole box, padding included.
            if (ui_pack_has_geometry(c, g) && !packing)
                continue;
            c->x = c->y = 0;
            c->w = box->w;
            c->h = box->h;
            continue;
        }
        if (!packing)
            continue;
        c->x = pad_left;
        c->y = pad_top;
        int fill_x = ui_pack_flag(c, "pack_fill_x"), fill_y = ui_pack_flag(c, "pack_fill_y");
        if (fill_x)
            c->w = inner_w;
        if (fill_y)
            c->h = inner_h;
        // Expand without fill centres the child: an inner width of 100, a child of 40 and a pad of
        // 10 give x = 40. With neither flag it stays at the padded corner.
        if (ui_pack_flag(c, "pack_expand_x") && !fill_x)
            c->x = pad_left + (inner_w - c->w) * 0.5f;
        if (ui_pack_flag(c, "pack_expand_y") && !fill_y)
            c->y = pad_top + (inner_h - c->h) * 0.5f;
        // Broken again at the final inner width, which can differ from the one used while
        // measuring.
        if (ui_pack_breaks_text(c))
            ui_break_text_lines(project, c, inner_w);
    }
}

void ui_layout_tree(UiProject *project, UiWidget *widget)
{
    if (!project || !widget)
        return;
    // Children go first because a VBox, MBox or FBox derives its own size from theirs. This also
    // runs when the widget itself is not packing, so packing containers nested deeper are still
    // reached.
    for (int32_t i = 0; i < widget->child_count; i++)
        ui_layout_tree(project, widget->children[i]);
    if (!ui_pack_flag(widget, "packing"))
        return;
    if (ui_kind_is(widget, "VBox")) {
        if (ui_pack_vbox_height(widget))
            ui_pack_box(widget, 1);
    } else if (ui_kind_is(widget, "HBox")) {
        // An HBox keeps its own width and height; only its children change.
        ui_pack_box(widget, 0);
    } else if (ui_kind_is(widget, "MBox")) {
        ui_pack_grid(project, widget);
    } else if (ui_kind_is(widget, "FBox")) {
        ui_pack_wrap(project, widget);
    }
}
