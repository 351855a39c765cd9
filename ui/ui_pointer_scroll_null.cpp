/*
 * ui_pointer_scroll_null.cpp: scrolling of clip areas and lists under the
 * pointer as the pointer code sees it before the container code exists:
 * nothing scrolls. The container code's own definitions replace these.
 */
#include "ui/ui.h"

int ui_scroll_by_wheel(UiProject *project, UiWidget *root, float x, float y, float amount)
{
    return 0;
}

int ui_scroll_at_edges(UiProject *project, UiWidget *root, float x, float y, float seconds)
{
    return 0;
}
