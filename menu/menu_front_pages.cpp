/*
 * menu_front_pages.cpp: what the program changes on three of the game's
 * pages the first time each is entered: the maker page's second tab
 * becomes "Player Profiles", the arcade top page gains "New Career" and
 * "Exit Game" beside the career entry, and the option page gains "Save
 * Games" and the PC settings entries. The new entries are copies of the
 * pages' own buttons, so they look and move like the game's. Each change
 * looks for its own result first, so a page whose tree survives is not
 * changed twice; a page missing a part it needs stays as it is.
 */
#include "menu/menu_local.h"

#include <stdlib.h>
#include <string.h>

// Picks an editor by the name of a page's root widget and changes that page's widget tree in
// place. New entries go through menu_clone_entry, which copies a button with its script members
// and gives it a new name and label. The arcade page then orders its entries by child index, while
// the option page opens a gap by moving y coordinates and sets the copies into it. That gap has to
// be opened before the copies are added, or they would be moved along with the old entries.
#define IS(a, b) (strcmp((a), (b)) == 0)

// There is one more PC entry than there are labelled buttons to take columns from, so the last
// entry starts a second row.
enum { MENU_PC_LABELS = 5, MENU_PC_ENTRIES = 6 };

static const char *menu_label_text(MenuHost *host, UiWidget *entry)
{
    UiWidget *label = ui_find_child(entry, "label");
    return label ? ui_widget_text(host->ui, label) : nullptr;
}

/* A copy of `source` with its script members, renamed and relabelled. */
static UiWidget *menu_clone_entry(MenuHost *host, UiWidget *source, const char *name, const char *label)
{
    UiWidget *copy = ui_clone_widget(host->ui, source);
    if (!copy)
        return nullptr;
    menu_copy_script_state(host, source, copy);
    // Only the pointer is stored, so `name` must outlive the widget; the callers pass string
    // literals.
    copy->name = name;
    ui_set_widget_text(ui_find_child(copy, "label"), label);
    return copy;
}

/* ------------------------------------------------------------------ */
/* Maker page                                                           */

static void menu_adjust_maker_page(MenuHost *host, UiWidget *root)
{
    UiWidget *tab = ui_find_child(root, "Tab2p");
    UiWidget *slot1 = ui_find_child(tab, "Slot1"), *slot2 = ui_find_child(tab, "Slot2");
    if (!slot1 || !slot2)
        return;
    // Slot2 is hidden but stays in the tree, so the lookups above still succeed on a later call.
    // The sizes set here are absolute, so running this twice gives the same page.
    slot2->visible = 0;
    slot1->w = 224;
    UiWidget *bg = ui_find_child(slot1, "bg"), *label = ui_find_child(slot1, "label");
    if (bg)
        bg->w = 224;
    if (label) {
        label->w = 224;
        ui_set_widget_text(label, "Player Profiles");
    }
}

/* ------------------------------------------------------------------ */
/* Arcade top page                                                      */

static void menu_add_front_entry(MenuHost *host, UiWidget *root, UiWidget *list, UiWidget *model, const char *name,
                                 const char *label)
{
    UiWidget *entry = menu_clone_entry(host, model, name, label);
    if (!entry)
        return;
    AdhocValue arg, out;
    adhoc_make_object_value(&arg, menu_widget_object(host, entry));
    adhoc_call_method(host->vm, menu_widget_object(host, root), "setButtonActor", 1, &arg, &out);
    ui_append_child(list, entry);
    // Bound last, after the copied script members and the page's own setButtonActor. `name` also
    // travels as the native's data, which is how one shared handler can tell the entries apart.
    menu_bind_native(host, entry, "onActivate", menu_native_front_action, (void *)name);
}

/* Moves `entry` (a child of `list`) to the place just after `after`. */
static void menu_move_after(UiWidget *list, UiWidget *entry, UiWidget *after)
{
    // Detaching and appending puts `entry` in the last slot and leaves the child count as it was;
    // the loop below then only has to move pointers inside the array.
    ui_detach_widget(entry);
    ui_append_child(list, entry);
    // Taken after the detach, because removing an entry that stood before `after` changes the
    // index. With [VXmode, A, Save] and Save to follow VXmode, the target is 1: A moves from slot
    // 1 to 2 and Save lands in slot 1.
    int32_t target = menu_widget_index_in_parent(after) + 1;
    for (int32_t i = list->child_count - 1; i > target; i--)
        list->children[i] = list->children[i - 1];
    list->children[target] = entry;
}

static void menu_adjust_arcade_top(MenuHost *host, UiWidget *root)
{
    UiWidget *list = ui_find_child(menu_find_widget(root, "StartScroll"), "SelectBox");
    // The copies are made from the VXmode under "hidden"; the VXmode inside the list serves only
    // as the anchor for the order below.
    UiWidget *model = ui_find_child(menu_find_widget(root, "hidden"), "VXmode");
    if (!list || !model || ui_find_child(list, "NewCareer"))
        return;
    menu_add_front_entry(host, root, list, model, "NewCareer", "New Career");
    menu_add_front_entry(host, root, list, model, "QuitGame", "Exit Game");
    UiWidget *after = ui_find_child(list, "VXmode");
    if (!after)
        return;
    // Each moved entry becomes the next anchor, giving VXmode, Save, NewCareer. A missing Save is
    // skipped and NewCareer then follows VXmode directly. QuitGame is not moved and stays last.
    const char *order[] = {"Save", "NewCareer"};
    for (const char *name : order) {
        UiWidget *entry = ui_find_child(list, name);
        if (!entry)
            continue;
        menu_move_after(list, entry, after);
        after = entry;
    }
}

/* ------------------------------------------------------------------ */
/* Option page                                                          */

static void menu_shift_below(UiWidget *list, float from_y, float by)
{
    // The top edge decides: an entry that starts above from_y stays where it is, even if it
    // reaches below it.
    for (int32_t i = 0; i < list->child_count; i++)
        if (list->children[i]->y >= from_y)
            list->children[i]->y += by;
    // The list grows by the same amount even when no child moved, which leaves room for entries
    // placed at its end.
    list->h += by;
}

static UiWidget *menu_place_clone(MenuHost *host, UiWidget *list, UiWidget *model, const char *name,
                                  const char *label, float x, float y)
{
    UiWidget *entry = menu_clone_entry(host, model, name, label);
    if (!entry)
        return nullptr;
    entry->x = x;
    entry->y = y;
    ui_append_child(list, entry);
    return entry;
}

// Passes the focus from the copied button to the new entry when the label kept for the page names
// that entry. The focus must still be on the template, so a focus that has moved elsewhere is left
// alone.
static void menu_focus_pc_entry(MenuHost *host, UiWidget *template_entry, UiWidget *entry)
{
    int32_t page = template_entry->page;
    if (page < 0 || page >= host->page_count || host->page_focus[page] != template_entry ||
        strcmp(host->page_labels[page], entry->name) != 0)
        return;
    // On the current page the focus goes through menu_change_focus; for another page only the
    // remembered widget is replaced.
    if (page == menu_get_current_page(host))
        menu_change_focus(host, entry);
    else
        host->page_focus[page] = entry;
    menu_scroll_into_view(entry, 1);
}

static void menu_add_pc_settings(MenuHost *host, UiWidget *list, UiWidget *header)
{
    static const char *const labels[MENU_PC_LABELS] = {"Race", "Replay", "Screen", "Picture Quality", "Sound"};
    static const struct {
        const char *name, *label, *image;
    } entries[MENU_PC_ENTRIES] = {
        {"PcGraphics", "Graphics", "image/option/Camera.png"},
        {"PcLighting", "Light & Shadow", "image/option/Album.png"},
        {"PcControls", "Controls", "image/option/Steering.png"},
        {"PcMusic", "Music", "image/labo/folder_mus.png"},
        {"PcPresets", "Presets", "image/option/Misc.png"},
        {"PcTweaks", "Tweaks", "image/option/Screen.png"},
    };
    UiWidget *found[MENU_PC_LABELS], *screen = nullptr;
    int32_t count = 0;
    float bottom = 0;
    // Matches by visible text, not by widget name. All five matches are needed, otherwise the
    // function returns before it has changed anything.
    for (int32_t i = 0; i < list->child_count && count < MENU_PC_LABELS; i++) {
        UiWidget *child = list->children[i];
        const char *text = menu_label_text(host, child);
        for (int32_t k = 0; text && k < MENU_PC_LABELS; k++)
            if (IS(text, labels[k])) {
                found[count++] = child;
                bottom = count == 1 || child->y + child->h > bottom ? child->y + child->h : bottom;
                if (k == 2)
                    screen = child;
                break;
            }
    }
    if (count < MENU_PC_LABELS || !screen || !header)
        return;
    // Insertion sort by x, so found[0] to found[4] give the columns from left to right whatever
    // the order of the children.
    for (int32_t i = 1; i < count; i++)
        for (int32_t j = i; j > 0 && found[j]->x < found[j - 1]->x; j--) {
            UiWidget *t = found[j];
            found[j] = found[j - 1];
            found[j - 1] = t;
        }
    // `c` is the header height, `d` the pitch of one row and `b` the top of the new block. With a
    // header of 24, buttons of 96 and a bottom of 300, the header goes to 304, the rows to 328 and
    // 432, and the old entries move by 232, to 536 or lower.
    float c = header->h, d = screen->h + 8, b = bottom + 4;
    menu_shift_below(list, b, 2 * d + c);
    ui_add_package(host->ui, "/projects/slide", "MusicRoot");
    menu_place_clone(host, list, header, "PcSettings", "PC Settings", 0, b);
    for (int32_t i = 0; i < MENU_PC_ENTRIES; i++) {
        // Entries 0 to 4 reuse the sorted columns; entry 5 goes back to the first column, one row
        // further down.
        float x = i < MENU_PC_LABELS ? found[i]->x : found[0]->x;
        float y = i < MENU_PC_LABELS ? b + c : b + c + screen->h + 8;
        UiWidget *entry = menu_place_clone(host, list, screen, entries[i].name, entries[i].label, x, y);
        if (!entry)
            continue;
        ui_fit_text_width(host->ui, ui_find_child(entry, "label"));
        ui_set_image_path(ui_find_child(entry, "bg"), entries[i].image);
        menu_focus_pc_entry(host, screen, entry);
    }
}

static void menu_adjust_option_page(MenuHost *host, UiWidget *root)
{
    UiWidget *list = ui_find_child(ui_find_child(menu_find_widget(root, "ScrollWindow"), "clip"), "space");
    // ManageSaves is the mark that this page has been changed already.
    if (!list || ui_find_child(list, "ManageSaves") || list->child_count == 0)
        return;
    UiWidget *model = nullptr, *photo = nullptr;
    float bottom = 0;
    for (int32_t i = 0; i < list->child_count; i++) {
        UiWidget *child = list->children[i];
        bottom = i == 0 || child->y + child->h > bottom ? child->y + child->h : bottom;
        // The first labelled child narrower than 120 becomes the pattern for the new button, which
        // keeps wide rows from being copied.
        if (!model && ui_find_child(child, "label") && child->w < 120)
            model = child;
        const char *text = menu_label_text(host, child);
        if (text && IS(text, "Photo Lab"))
            photo = child;
    }
    if (!model)
        return;
    UiWidget *header = ui_find_child(menu_find_widget(root, "hidden"), "Group");
    // Without a header widget, 24 still keeps the spacing, but no heading is placed and
    // menu_add_pc_settings returns without adding its entries.
    float c = header ? header->h : 24;
    float d = c + model->h + 8;
    // The block goes right under Photo Lab if there is one, otherwise under the lowest child.
    float b = (photo ? photo->y + photo->h : bottom) + 4;
    menu_shift_below(list, b, d);
    if (header)
        menu_place_clone(host, list, header, "PlayerProfiles", "Player Profiles", 0, b);
    UiWidget *saves = menu_place_clone(host, list, model, "ManageSaves", "Save Games", 0, b + c);
    ui_add_package(host->ui, "/projects/vxmode", "HomeRoot");
    if (saves) {
        ui_set_image_path(ui_find_child(saves, "bg"), "image/vxmode/home/garage.png");
        menu_bind_native(host, saves, "onActivate", menu_native_front_action, (void *)"ManageSaves");
    }
    // Runs after the first shift, so it reads the positions the buttons have now.
    menu_add_pc_settings(host, list, header);
    // The rows are released and updated only after the last insertion, so the update works on the
    // final positions.
    menu_release_option_rows(host);
    menu_update_option_rows(host, root);
}

void menu_adjust_front_pages(MenuHost *host, int32_t page)
{
    UiWidget *root = menu_page_root(host, page);
    if (!root || !root->name)
        return;
    // TopRoot and OptionRoot count only together with the matching project module; MakerRoot is
    // accepted by name alone.
    if (IS(root->name, "MakerRoot"))
        menu_adjust_maker_page(host, root);
    else if (IS(root->name, "TopRoot") && menu_project_module_is(host, "ArcadeProject"))
        menu_adjust_arcade_top(host, root);
    else if (IS(root->name, "OptionRoot") && menu_project_module_is(host, "OptionProject"))
        menu_adjust_option_page(host, root);
}
