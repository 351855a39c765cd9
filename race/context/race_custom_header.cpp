/*
 * race_custom_header.cpp: the header of the Custom Modes page, kept up to
 * date every frame: the player's car with its colour chip, the money
 * right-aligned before its "cr" icon, and the career date. The page is a
 * copy of a page that shows none of these of its own accord.
 */
#include "race/context/race_custom_mode_local.h"

#include "game/game.h"

#include <initializer_list>
#include <math.h>
#include <stdio.h>
#include <string.h>

namespace {

// Slots of g_custom.header_logged, one latch per diagnostic line. The header is updated every
// frame, so without the latches the same geometry would be printed each time.
enum { LOGGED_AUTHORED = 0, LOGGED_OURS = 1, LOGGED_MONEY = 2 };

const char *const kMonths[12] = {"JAN", "FEB", "MAR", "APR", "MAY", "JUN",
                                 "JUL", "AUG", "SEP", "OCT", "NOV", "DEC"};

void print_box(const char *name, const UiWidget *w)
{
    // A missing widget is printed as -1,-1,-1,-1, which keeps the column in the log line.
    if (w)
        printf(" %s=%.0f,%.0f,%.0f,%.0f", name, w->x, w->y, w->w, w->h);
    else
        printf(" %s=-1,-1,-1,-1", name);
}

void log_geometry(int32_t which, const char *title, const UiWidget *header, const UiWidget *car,
                  const UiWidget *label, const UiWidget *chip)
{
    // The latch is per slot, so the authored boxes and the final ones are each printed once, from
    // the first update that finds a header.
    if (g_custom.header_logged[which])
        return;
    g_custom.header_logged[which] = 1;
    printf("custom modes: header %s", title);
    print_box("Header", header);
    print_box("Car", car);
    print_box("label", label);
    print_box("chip", chip);
    printf("\n");
    fflush(stdout);
}

/* A text set only when it changed: setting it drops the wrapped form. */
void set_text_once(UiProject *ui, UiWidget *w, const char *text)
{
    if (w && strcmp(ui_widget_text(ui, w), text) != 0)
        custom_set_text(w, text);
}

// The label falls back in steps: the car's name, then its code if the name is null or empty, then
// "--" if there is no code either. The chip is made visible only at the very end, so each early
// return leaves it as the caller set it, hidden.
void update_car(MenuHost *host, UiProject *ui, UiWidget *label, UiWidget *chip)
{
    const char *code = custom_player_car(host);
    if (label) {
        const char *name = code[0] ? menu_get_car_name(host, code) : nullptr;
        set_text_once(ui, label, name && name[0] ? name : code[0] ? code : "--");
        label->scale_x = label->scale_y = 1.0f;
        // Wrapping is redone on every call, since a changed text has just lost its wrapped form.
        ui_break_text_lines(ui, label, label->w);
    }
    if (!chip || !code[0])
        return;
    uint8_t main_colour[3], chips[4][3];
    int32_t chip_count = 0, paint_type = 0;
    if (!menu_get_car_color_variation(host, code, menu_get_garage_car_color(host), main_colour, chips, &chip_count,
                                      &paint_type))
        return;
    chip->chip_mode = paint_type;
    memcpy(chip->chip_colors, main_colour, sizeof main_colour);
    // chips has room for four colours, so a larger count is cut to 4 before the loop reads from
    // it.
    chip->stripe_count = chip_count < 4 ? chip_count : 4;
    for (int32_t k = 0; k < chip->stripe_count; k++) {
        // The source colours are 3 bytes apart but the widget's are 4 apart, with the fourth byte
        // set to 1. For k = 1, chips[1] goes to bytes 4 to 6 and byte 7 gets the 1.
        memcpy(&chip->stripe_colors[4 * k], chips[k], 3);
        chip->stripe_colors[4 * k + 3] = 1;
    }
    chip->visible = 1;
}

/* The money, right-aligned before the "cr" icon of its slot. */
void update_money(MenuHost *host, UiProject *ui, UiWidget *money)
{
    UiWidget *label = ui_find_child(money, "label");
    UiWidget *icon = ui_find_child(money, "cr");
    if (!money || !label)
        return;
    char text[32];
    // NAN is the default passed for the money; if the formatter reports failure, the slot shows
    // "--" instead of a number.
    if (!game_format_thousands(menu_get_game_number(host, "money", NAN), text, sizeof text))
        custom_copy_text(text, sizeof text, "--");
    set_text_once(ui, label, text);
    // Fallback sizes apply when the slot or icon has no usable width. The icon's width is reserved
    // even when there is no icon widget.
    float slot_w = money->w > 1 ? money->w : 99.0f;
    float icon_w = icon && icon->w > 1 ? icon->w : 22.0f;
    float icon_h = icon && icon->h > 22 ? icon->h : 22.0f;
    custom_place(icon, slot_w - icon_w, 0, icon_w, icon_h);
    float size[2] = {0, 0};
    // Measured after the text is set, because the label's position depends on the width of the
    // current text.
    ui_measure_text_face(ui, label, size);
    float text_w = size[0];
    // The label ends 2 units before the icon. With a slot of 99, an icon of 22 and a text of 40,
    // the icon starts at 77 and the label at 35, ending at 75.
    custom_place(label, slot_w - icon_w - 2 - text_w, 0, text_w > 0 ? text_w : 1.0f, money->h > 1 ? money->h : icon_h);
    if (!g_custom.header_logged[LOGGED_MONEY]) {
        g_custom.header_logged[LOGGED_MONEY] = 1;
        printf("custom modes: money slot=%.0f,%.0f,%.0f,%.0f text=%.0f icon=%.0f,%.0f label=%.0f,%.0f,%.0f,%.0f\n",
               money->x, money->y, slot_w, money->h, text_w, icon_w, icon_h, label->x, label->y, label->w, label->h);
        fflush(stdout);
    }
}

void update_date(MenuHost *host, UiProject *ui, UiWidget *header)
{
    int32_t today[3];
    // Without a date, both date widgets stay as they were.
    if (!menu_get_today(host, today))
        return;
    custom_show(custom_find_widget(header, "DateJP"), 0);
    UiWidget *us = custom_find_widget(header, "DateUS");
    custom_show(us, 1);
    // Months count from 1, so 1 picks "JAN". A month out of range keeps the previous text, while
    // the day is still updated.
    if (today[1] >= 1 && today[1] <= 12)
        set_text_once(ui, ui_find_child(us, "month"), kMonths[today[1] - 1]);
    char day[16];
    snprintf(day, sizeof day, "%d", today[2]);
    set_text_once(ui, ui_find_child(us, "day"), day);
}

} // namespace

void custom_update_header(MenuHost *host)
{
    UiProject *ui = host ? menu_get_ui_project(host) : nullptr;
    UiWidget *templ = ui ? custom_page_root(ui, g_custom.custom_page) : nullptr;
    UiWidget *header = custom_find_widget(ui_find_child(templ, "Common"), "Header");
    if (!header)
        return;
    UiWidget *car = custom_find_widget(header, "Car");
    UiWidget *label = ui_find_child(car, "label");
    UiWidget *chip = custom_find_widget(car, "chip");
    // Must come before the updates below, which move widgets, or the authored boxes would be lost
    // to the log.
    log_geometry(LOGGED_AUTHORED, "authored", header, car, label, chip);
    for (UiWidget *w : {car, label, chip})
        if (w)
            w->has_geometry = 1; /* kept as authored */
    // Hidden first on every call, so a car whose colours can't be fetched doesn't keep the
    // previous car's chip; update_car shows it again on success.
    custom_show(chip, 0);
    update_car(host, ui, label, chip);
    update_money(host, ui, custom_find_widget(header, "Money"));
    update_date(host, ui, header);
    log_geometry(LOGGED_OURS, "ours", header, car, label, chip);
}
