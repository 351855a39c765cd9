/*
 * ui_pointer_scroll.cpp: scrolling with the pointer: the wheel over the
 * area under the pointer (or the start menu's list in the arcade
 * project), and scrolling while the pointer rests near an area's edge.
 */
#include "ui/ui_local.h"

#include <string.h>

void ui_pointer_edge_scroll(UiProject *project, int32_t page, float seconds)
{
    if (!project)
        return;
    project->pointer_direction = 0;
    if (!project->pointer_active || !(seconds > 0))
        return;
    UiWidget *root = ui_page_root(project, page);
    if (root)
        ui_scroll_at_edges(project, root, project->pointer_x, project->pointer_y, seconds);
}

int ui_pointer_wheel(UiProject *project, int32_t page, float x, float y, float amount)
{
    if (!project)
        return 0;
    const char *page_name = ui_page_name(project, page);
    if (strcmp(project->name, "arcade") == 0 && project->start_list_mode && page_name &&
        strcmp(page_name, "TopRoot") == 0 && x >= 150 && x <= 490 && y >= 290 && y <= 430) {
        project->start_list_top -= (int32_t)amount;
        return 1;
    }
    if (amount == 0)
        return 0;
    UiWidget *root = ui_page_root(project, page);
    return root ? ui_scroll_by_wheel(project, root, x, y, amount) : 0;
}
