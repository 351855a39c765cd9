/*
 * options_screen_pages.cpp: entering the options screen (every widget
 * set from the live settings, the page chosen from the entry of
 * "OptionRoot" that opened it), showing and laying out a page, the Sense
 * of Speed group, the Field Size marking and the scrolling that keeps the
 * focused row in view.
 */
#include "frontend/options/screen/options_screen_local.h"

#include "platform/video.h"

#include <stdlib.h>
#include <string.h>

/* Rows the Tweaks page shows at once; the rest scrolls. */
enum { TWEAKS_VISIBLE_ROWS = 9 };
// Distance between the tops of two neighbouring rows: the third visible row sits at y 44, and the
// nine rows of the Tweaks page take 198.
static const float row_step = 22;
// Copied as four bytes into the Field Size label's color_override; color_set is raised only while
// the chosen size is experimental.
static const uint8_t experimental_colour[4] = {235, 54, 54, 255};
/* The scroll offset moves only for a change of at least this. */
static const float scroll_threshold = 0.5f;

// The limit named in this text is decided by options_field_size_experimental, so a change to one
// needs the same change to the other.
static const char experimental_label[] = "Field Size - Experimental above 20 cars";

// Compares pointers over slots 0 to 57 only, so the Field Size label and bars, whose slots lie
// above the table, give -1. The null test on the widget matters because an empty slot holds null
// and would otherwise match it.
int32_t options_screen_slot_of(const UiWidget *widget)
{
    OptionsScreenState *s = options_screen_state();
    for (int32_t slot = 0; s && widget && slot < SLOT_TABLE; slot++)
        if (s->widgets[slot] == widget)
            return slot;
    return -1;
}

// A slot out of range or without a widget reads as 0, which a caller cannot tell from the first
// choice being selected.
int32_t options_screen_value(int32_t slot)
{
    OptionsScreenState *s = options_screen_state();
    UiWidget *w = s && slot >= 0 && slot < SLOT_TABLE ? s->widgets[slot] : nullptr;
    return w ? w->selection : 0;
}

// Writes the selection directly, and does nothing for a slot without a widget, so callers can run
// over the whole table unchecked.
void options_screen_set_value(int32_t slot, int32_t index)
{
    OptionsScreenState *s = options_screen_state();
    UiWidget *w = s && slot >= 0 && slot < SLOT_TABLE ? s->widgets[slot] : nullptr;
    if (!w)
        return;
    int32_t count = ui_option_menu_count(w);
    // With 7 choices, index 9 becomes 6 and -3 becomes 0; a menu with no choices also gets 0.
    w->selection = index < 0 || count <= 0 ? 0 : index >= count ? count - 1 : index;
}

OptionsFrontend *options_screen_built(AdhocValue *out)
{
    // The result is set before the check, so a callback that returns early on null still leaves a
    // defined 0.
    adhoc_make_int(out, 0);
    OptionsFrontend *front = options_frontend(options_screen_settings());
    return front && front->screen.root ? front : nullptr;
}

// A null widget is ignored, which lets options_screen_show_page pass the first row's widget
// without testing it.
void options_screen_focus(UiWidget *widget)
{
    OptionsScreenState *s = options_screen_state();
    if (s && widget)
        menu_set_focus(s->host, widget);
}

void options_screen_set_tooltip(const char *text)
{
    OptionsScreenState *s = options_screen_state();
    if (s)
        ui_set_tooltip_text(s->root, text);
}

void options_screen_label_modified(void)
{
    OptionsFrontend *front = options_frontend(options_screen_settings());
    OptionsScreenState *s = options_screen_state();
    // The built-in presets take the indexes below OPTIONS_PRESET_MODIFIED, so this is the entry
    // right after them.
    UiWidget *item = s ? ui_option_menu_item(s->widgets[SLOT_PRESET_ROW], OPTIONS_PRESET_MODIFIED) : nullptr;
    if (!item)
        return;
    // The 16 extra bytes cover the 11 characters of " (modified)" and the terminator; a longer
    // text would be cut by snprintf, not overrun.
    char text[OPTIONS_PRESET_BYTES + 16];
    // A personal preset "Rain" shows as "Rain", and as "Rain (modified)" once personal_modified is
    // set; an empty name gives "Modified".
    if (front->personal_name[0])
        snprintf(text, sizeof text, "%s%s", front->personal_name, front->personal_modified ? " (modified)" : "");
    else
        snprintf(text, sizeof text, "%s", "Modified");
    UiWidget *label = ui_find_child(item, "label");
    ui_set_widget_text(label ? label : item, text);
}

/* ------------------------------------------------------------------ */
/* The widgets from the settings                                        */

static int32_t options_scene_index(int32_t scale)
{
    // The position in this list is the choice index, so its order has to match the choices of the
    // RenderScale row.
    static const int32_t steps[6] = {35, 50, 65, 75, 100, 125};
    for (int32_t i = 0; i < 6; i++)
        if (steps[i] == scale)
            return i;
    // A scale that is not listed, such as 80, is shown as index 4, which is 100 %.
    return 4;
}

/* Resolution: one of the listed sizes, or "Custom" showing the size. */
static void options_set_resolution(OptionsScreenState *s, const AppOptionFields *f)
{
    // A negative index means the size is not in the list. The Custom entry then becomes visible
    // and carries the size as its text, for example "1366 x 768"; for a listed size it is hidden
    // and gets its plain name back.
    int32_t index = options_resolution_index(f->width, f->height);
    UiWidget *custom = ui_option_menu_item(s->widgets[SLOT_RESOLUTION_ROW], 6);
    if (custom) {
        custom->visible = index < 0;
        char text[32];
        snprintf(text, sizeof text, "%d x %d", f->width, f->height);
        UiWidget *label = ui_find_child(custom, "label");
        ui_set_widget_text(label ? label : custom, index < 0 ? text : "Custom");
    }
    options_screen_set_value(SLOT_RESOLUTION_ROW, index < 0 ? 6 : index);
}

// Fills the widgets from settings->live, the store and the screen state. The preset slot also
// depends on personal_name, so options_screen_enter_steps sets that name before calling this.
void options_screen_set_widgets(AppSettings *settings)
{
    OptionsFrontend *front = options_frontend(settings);
    OptionsScreenState *s = &front->screen;
    const AppOptionFields *f = &settings->live;
    for (int32_t slot = 0; slot < SLOT_TABLE; slot++) {
        const OptionsSlot *o = options_slot(slot);
        // The field is reached by its byte offset and read as an int32_t, so each option field
        // named in the slots' table must have that type. Slots without a field get 0 and take
        // their value from elsewhere in the switch.
        int32_t value = o->field != (size_t)-1 ? *(const int32_t *)((const char *)f + o->field) : 0;
        switch (o->kind) {
        case SLOT_PLAIN: options_screen_set_value(slot, value); break;
        case SLOT_RESOLUTION: options_set_resolution(s, f); break;
        // Adding 12 rounds to the nearest step of 25: 62 gives 74 / 25 = 2, while 63 gives 75 / 25
        // = 3.
        case SLOT_SHARPNESS: options_screen_set_value(slot, (value + 12) / 25); break;
        case SLOT_SCENE: options_screen_set_value(slot, options_scene_index(value)); break;
        case SLOT_FOV: options_screen_set_value(slot, options_step_index(options_fov_steps, 12, value)); break;
        case SLOT_BLUR: options_screen_set_value(slot, options_step_index(options_blur_steps, 10, value)); break;
        // The first choice stands for OPTIONS_FIELD_MIN cars, so the minimum is taken off here and
        // added back wherever the index is turned into a size.
        case SLOT_FIELD: options_screen_set_value(slot, value - OPTIONS_FIELD_MIN); break;
        case SLOT_AUDIO:
            // Audio switches come from the store by key, not from the live fields. Custom Music
            // passes 0 as the third argument whatever the preset; the other two pass 1, or 0 when
            // the preset is "Classic".
            options_screen_set_value(slot, slot == SLOT_CUSTOM_MUSIC ? options_get_int(&front->store, o->key, 0, 0, 1)
                                                                     : options_get_int(&front->store, o->key,
                                                                                       strcmp(front->store.preset,
                                                                                              "Classic") != 0,
                                                                                       0, 1));
            break;
        case SLOT_PRESET: {
            // Modified is the answer unless a built-in name matches. The loop condition stops the
            // search at once when there is a personal name or the store is marked as modified.
            int32_t index = OPTIONS_PRESET_MODIFIED;
            for (int32_t i = 0; i < OPTIONS_PRESET_MODIFIED && !front->personal_name[0] && !front->store.modified; i++)
                if (strcmp(front->store.preset, options_preset_name(i)) == 0)
                    index = i;
            options_screen_set_value(slot, index);
            break;
        }
        // Whether the group is open belongs to the screen state, not to the saved options, so it
        // survives a refresh of the widgets from the settings.
        case SLOT_SPEED_OPEN: options_screen_set_value(slot, s->speed_open); break;
        case SLOT_NONE: options_screen_set_value(slot, f->benchmark); break;
        }
    }
    options_screen_label_modified();
}

/* Steps 1 to 4 of an entry: the window's state, the snapshot, the
 * personal preset, the widgets, the live look. */
void options_screen_enter_steps(AppSettings *settings)
{
    OptionsFrontend *front = options_frontend(settings);
    SDL_Window *window = video_get_window();
    // The window's real state replaces the stored flag before the snapshot is taken, so the
    // snapshot and the WindowMode row both start from what is on display.
    if (window)
        settings->live.fullscreen = (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    // A copy by value: later edits to the live settings leave it as it was on entry.
    front->snapshot = settings->live;
    front->applied_preset = -1;
    int builtin = 0;
    for (int32_t i = 0; i < OPTIONS_PRESET_MODIFIED; i++)
        builtin |= strcmp(front->store.preset, options_preset_name(i)) == 0;
    // Only a name that is not built in is kept: "Classic" leaves personal_name empty, "Rain" is
    // copied. The preset slot and the label of the fifth choice both rely on this, so it comes
    // before the widgets are set.
    snprintf(front->personal_name, sizeof front->personal_name, "%s", builtin ? "" : front->store.preset);
    front->personal_modified = front->store.modified;
    front->message[0] = 0;
    options_screen_set_widgets(settings);
    options_apply_renderer(&settings->live);
}

/* ------------------------------------------------------------------ */
/* Pages                                                                */

static int options_on_page(int32_t slot, int32_t page)
{
    // Relies on the -1 that ends each list; without it the loop would read on into the next page.
    for (const int32_t *p = options_page_slots[page]; *p >= 0; p++)
        if (*p == slot)
            return 1;
    return 0;
}

static UiWidget *options_first_row(int32_t page)
{
    OptionsScreenState *s = options_screen_state();
    int32_t slot = options_page_slots[page][0];
    return s->widgets[slot];
}

void options_screen_update_preset_buttons(void)
{
    OptionsScreenState *s = options_screen_state();
    const OptionsFrontend *front = options_frontend(options_screen_settings());
    // The flag is read from the entry snapshot, not from the live settings, and the buttons stay
    // hidden on the other pages.
    int shown = front->snapshot.preset_tools && s->page == OPTIONS_PAGE_PRESETS;
    if (s->load_preset)
        s->load_preset->visible = shown;
    if (s->save_preset)
        s->save_preset->visible = shown;
}

// Places rows first, then derives the buttons, the pane and the scroll area from the height they
// take. It reads each row's visible flag, so it must run after any change to visibility.
void options_screen_layout_page(void)
{
    OptionsScreenState *s = options_screen_state();
    int32_t shown = 0;
    for (const int32_t *p = options_page_slots[s->page]; *p >= 0; p++) {
        UiWidget *row = s->rows[*p];
        if (!row || !row->visible)
            continue;
        // The counter advances only for visible rows, so hidden ones leave no gap.
        row->y = row_step * (float)shown++;
    }
    int tweaks = s->page == OPTIONS_PAGE_TWEAKS;
    // Tweaks reserves nine rows whatever is visible, so the pane keeps its size when the speed
    // group opens or closes.
    float g = row_step * (float)(tweaks ? TWEAKS_VISIBLE_ROWS : shown);
    if (s->load_preset)
        s->load_preset->y = g + 50;
    if (s->save_preset)
        s->save_preset->y = g + 50;
    // Presets leaves 36 more for the load and save buttons above. Its three rows give g = 66:
    // those buttons go to 116, this group to 152, and the pane becomes 190 high.
    s->buttons->y = s->page == OPTIONS_PAGE_PRESETS ? g + 86 : g + 50;
    UiWidget *pane = s->pane;
    pane->h = s->buttons->y + 38;
    // Centres the pane on pane_centre, but a pane too tall for that starts at 0 instead of above
    // the top.
    pane->y = s->pane_centre - pane->h / 2 > 0 ? s->pane_centre - pane->h / 2 : 0;
    if (s->bg)
        s->bg->h = pane->h;
    if (s->body)
        s->body->h = pane->h - 22;
    if (s->scroll) {
        s->scroll->y = 38;
        s->scroll->w = 560;
        s->scroll->h = g + 6;
        float content = row_step * (float)shown;
        // The content is never shorter than its viewport. With all 15 Tweaks rows it is 330
        // against 204, so it scrolls; with the speed group closed, six rows need only 132 and it
        // becomes 204.
        s->space->h = g + 6 > content ? g + 6 : content;
        // Other pages do not scroll and are put back to the top, while Tweaks keeps its offset so
        // that a new layout does not lose the player's place.
        if (!tweaks) {
            s->space->y = 0;
            s->space->moving = 0;
        }
    }
}

void options_screen_update_field_size(void)
{
    OptionsScreenState *s = options_screen_state();
    UiWidget *row = s->rows[SLOT_FIELD_SIZE], *menu = s->widgets[SLOT_FIELD_SIZE];
    UiWidget *label = s->widgets[SLOT_FIELD_LABEL];
    if (!row || !menu)
        return;
    // Field Size has an effect only with Phantom Opponents on, so otherwise its menu takes no
    // input and the row is dimmed.
    int phantoms = options_screen_value(SLOT_PHANTOMS) != 0;
    menu->insensitive = !phantoms;
    row->opacity = phantoms ? 1.0f : 0.4f;
    int experimental = options_field_size_experimental(options_screen_value(SLOT_FIELD_SIZE) + OPTIONS_FIELD_MIN);
    for (int32_t i = 0; i < 4; i++)
        if (s->widgets[SLOT_FIELD_BARS + i])
            s->widgets[SLOT_FIELD_BARS + i]->visible = experimental;
    if (!label)
        return;
    ui_set_widget_text(label, experimental ? experimental_label : options_slot(SLOT_FIELD_SIZE)->label);
    memcpy(label->color_override, experimental_colour, 4);
    label->color_set = experimental;
    // The stored scale goes back in before each fit, so both texts are fitted from the same
    // starting scale and not from an earlier result.
    label->scale_x = s->field_label_scale;
    ui_fit_text_width(menu_get_ui_project(s->host), label);
}

void options_screen_update_speed_group(void)
{
    OptionsScreenState *s = options_screen_state();
    // The loop below sets visibility from speed_open alone, so on another page it would bring
    // Tweaks rows into view.
    if (s->page != OPTIONS_PAGE_TWEAKS)
        return;
    // Slots 42 to 50, the nine rows under the Sense of Speed heading.
    for (int32_t slot = SLOT_DYNAMIC_FOV; slot <= SLOT_DYNAMIC_FOV + 8; slot++)
        if (s->rows[slot])
            s->rows[slot]->visible = s->speed_open;
    // Each pair is an amount row and the switch it depends on; with the switch off the amount is
    // dimmed and takes no input.
    const int32_t pairs[2][2] = {{SLOT_FOV_AMOUNT, SLOT_DYNAMIC_FOV}, {SLOT_BLUR_STRENGTH, SLOT_RADIAL_BLUR}};
    for (const auto &p : pairs) {
        int on = options_screen_value(p[1]) != 0;
        if (s->widgets[p[0]])
            s->widgets[p[0]]->insensitive = !on;
        if (s->rows[p[0]])
            s->rows[p[0]]->opacity = on ? 1.0f : 0.4f;
    }
    options_screen_layout_page();
    options_screen_update_field_size();
}

static int options_is_text(const UiWidget *w)
{
    return w->kind && strcmp(w->kind, "TextFace") == 0;
}

// Page membership sets visibility first, then the speed group hides its collapsed rows and lays
// the page out again. Focus comes last, when the rows are in place.
void options_screen_show_page(int32_t page)
{
    OptionsScreenState *s = options_screen_state();
    s->page = page;
    // Forgets the last row followed, so options_scroll_focus treats the next focused one as new.
    s->last_scrolled = -1;
    for (int32_t slot = 0; slot < SLOT_TABLE; slot++)
        if (s->rows[slot])
            s->rows[slot]->visible = options_on_page(slot, page);
    // The title may be a text widget itself or a group holding text widgets; both forms are
    // handled.
    if (s->title) {
        if (options_is_text(s->title))
            ui_set_widget_text(s->title, options_page_titles[page]);
        for (int32_t i = 0; i < s->title->child_count; i++)
            if (options_is_text(s->title->children[i]))
                ui_set_widget_text(s->title->children[i], options_page_titles[page]);
    }
    // The layout leaves the Tweaks offset alone, so a fresh page has to be reset to the top here.
    if (s->space) {
        s->space->y = 0;
        s->space->moving = 0;
    }
    options_screen_layout_page();
    options_screen_update_speed_group();
    options_screen_update_field_size();
    options_screen_focus(options_first_row(page));
}

/* The page the entry of "OptionRoot" asks for. */
static int32_t options_entry_page(OptionsScreenState *s)
{
    static const char *const entries[] = {"PcGraphics", "PcLighting", "PcControls", "PcMusic", "PcPresets",
                                          "PcTweaks"};
    const char *name = s->option_root_page >= 0 ? menu_get_page_title(s->host, s->option_root_page) : "";
    int32_t page = 0;
    // Entry i opens page i + 1, so "PcControls" at 2 opens page 3; a name that matches nothing
    // leaves page 0.
    for (int32_t i = 0; i < 6; i++)
        if (name && strcmp(name, entries[i]) == 0)
            page = i + 1;
    const char *forced = getenv("KIVO_SETTINGS_PAGE");
    int32_t value;
    // Wraps any number into the seven pages: 9 gives 2, and -3 gives 3. Widening to 64 bits keeps
    // the negation of the smallest int32_t from overflowing.
    if (forced && options_parse_int(forced, &value))
        page = (int32_t)(value < 0 ? -(int64_t)value % OPTIONS_SCREEN_PAGES : value % OPTIONS_SCREEN_PAGES);
    return page;
}

int32_t options_screen_enter(AdhocContext *, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *out)
{
    OptionsFrontend *front = options_screen_built(out);
    if (!front)
        return 0;
    OptionsScreenState *s = &front->screen;
    options_screen_enter_steps(options_screen_settings());
    int32_t page = options_entry_page(s);
    fprintf(stderr, "video settings: page %s\n", options_page_titles[page]);
    // This has to follow the entry steps, which set the widget from speed_open, and precede
    // showing the page, which hides rows by it.
    if (getenv("KIVO_SETTINGS_TWEAKS_CLOSED")) {
        s->speed_open = 0;
        options_screen_set_value(SLOT_SPEED, 0);
    }
    options_screen_show_page(page);
    const char *row = getenv("KIVO_SETTINGS_ROW");
    int32_t slot;
    // A requested row takes the focus only if it exists and is visible on the chosen page;
    // otherwise the page's first row keeps it.
    if (row && options_parse_int(row, &slot) && slot >= 0 && slot <= 63 && slot < SLOT_TABLE && s->widgets[slot] &&
        s->rows[slot] && s->rows[slot]->visible)
        options_screen_focus(s->widgets[slot]);
    options_screen_update_preset_buttons();
    options_screen_set_tooltip(options_slot(options_page_slots[page][0])->help);
    adhoc_make_int(out, 2);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Scrolling                                                            */

void options_scroll_focus(void)
{
    OptionsScreenState *s = options_screen_state();
    // Nothing scrolls unless the content is taller than its viewport, which the layout allows only
    // on Tweaks.
    if (!s || !s->root || !s->space || !s->scroll || !(s->space->h > s->scroll->h))
        return;
    int32_t found = -1;
    for (const int32_t *p = options_page_slots[s->page]; *p >= 0 && found < 0; p++) {
        UiWidget *row = s->rows[*p], *menu = s->widgets[*p];
        if (row && row->visible && (row->focused || (menu && menu->focused)))
            found = *p;
    }
    // Acts only when the focus reaches another row, so the offset is not forced back while the
    // focus stays put.
    if (found < 0 || found == s->last_scrolled)
        return;
    s->last_scrolled = found;
    UiWidget *row = s->rows[found];
    float offset = s->space->y;
    // The offset is zero or negative. A row above the viewport is brought to its top edge, one
    // below it to its bottom edge. For the last Tweaks row at y 308, with a height of 22 and a
    // viewport of 204, that gives 204 - 308 - 22 = -126.
    if (row->y + offset < 0)
        offset = -row->y;
    else if (row->y + row->h + offset > s->scroll->h)
        offset = s->scroll->h - row->y - row->h;
    float lowest = s->scroll->h - s->space->h;
    // Keeps the content from leaving a gap at either end: with 330 in a viewport of 204 the offset
    // stays between -126 and 0.
    offset = offset < lowest ? lowest : offset > 0 ? 0 : offset;
    float change = offset - s->space->y;
    if (change >= scroll_threshold || change <= -scroll_threshold) {
        s->space->y = offset;
        s->space->moving = 0;
    }
}
