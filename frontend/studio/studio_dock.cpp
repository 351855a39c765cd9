/*
 * studio_dock.cpp: the band of four actions at the bottom of the studio,
 * its pictures from the disc, the pointer's hit test and the arrow that
 * eases from slot to slot in 1/60 s ticks.
 */
#include "frontend/studio/studio_local.h"

#include "ui/ui.h"

#include <math.h>
#include <stdio.h>

// Positions are kept on a 640 by 448 canvas and turned into pixels with the scale and offset in
// StudioUi. The hit test and the drawing take their columns from studio_dock_slot_x, so what is
// clicked matches what is seen. A hit on a new slot sets the arrow's target,
// studio_dock_cursor_step moves the cursor towards it in fixed ticks, and studio_draw_dock shows
// the result. The pictures are shared by the whole file and must be loaded before drawing; a
// missing one is skipped or, for the wall, replaced by a plain fill.
typedef struct StudioDockSlot {
    const char *name, *hint, *package, *entry;
    // The arrow's angle when it rests at this slot.
    float angle;
} StudioDockSlot;

// The row number is the slot number used for the column, the icon and the weight, so moving a row
// moves the button too. A row short of STUDIO_DOCK_SLOTS would leave null strings that the drawing
// and logging use.
static const StudioDockSlot studio_slots[STUDIO_DOCK_SLOTS] = {
    {"START", "Start: Begin Velar Xenith 8.", "/projects/vxmode/US/CourseEntryRoot.gpb",
     "image/vxmode/course/icon_freerun.png", 22.5f},
    {"OPTIONS", "Options: Video, sound and controller settings.", "/projects/vxmode/US/CarViewRoot.gpb",
     "image/vxmode/home/assessment.png", 0.0f},
    {"MODS", "Mods: Choose the cars and courses to load with the game.", "/projects/vxmode/US/LicenseDetailRoot.gpb",
     "image/vxmode/license/coffee_gold.png", -22.5f},
    {"EXIT", "Exit: Close Kivo Engine.", "/projects/quick-arcade/US/ArcadeRoot.gpb", "image/quick/JP/quick_exit.png",
     -45.0f},
};

static const char studio_arrow_entry[] = "image/cursor/cursor.png";

static StudioImage studio_icons[STUDIO_DOCK_SLOTS];
static StudioImage studio_arrow;
static StudioImage studio_wall; /* kept for the process */
// Set on the first attempt, found or not, so later loads do not search for the wall again.
static int studio_wall_tried;

static int studio_slot_valid(int slot)
{
    return slot >= 0 && slot < STUDIO_DOCK_SLOTS;
}

// A number outside the table gives an empty string, so callers may pass "no slot" without a check.
const char *studio_dock_name(int slot)
{
    return studio_slot_valid(slot) ? studio_slots[slot].name : "";
}

const char *studio_dock_hint(int slot)
{
    return studio_slot_valid(slot) ? studio_slots[slot].hint : "";
}

float studio_dock_angle(int slot)
{
    return studio_slot_valid(slot) ? studio_slots[slot].angle : 0.0f;
}

// The centre of a column 128 wide, after a margin of 64: slots 0 to 3 give 128, 256, 384 and 512.
float studio_dock_slot_x(int slot)
{
    return 64.0f + 128.0f * (float)slot + 64.0f;
}

// Overwrites the texture without freeing it, so the callers free the image first. The bounds start
// as the whole picture and are fractions from 0 to 1.
static void studio_image_load(StudioImage *image, DiscVolume *disc, const char *package, const char *entry)
{
    float bounds[4] = {0, 0, 1, 1};
    image->texture = studio_load_disc_image(disc, package, entry, &image->width, &image->height, bounds);
    image->left = bounds[0];
    image->top = bounds[1];
    image->right = bounds[2];
    image->bottom = bounds[3];
}

static void studio_image_free(StudioImage *image)
{
    if (image->texture)
        video_free_texture(image->texture);
    *image = StudioImage{};
}

// May be called again with another disc: icons and arrow are replaced, while the wall stays from
// the first call.
void studio_dock_load_images(DiscVolume *disc)
{
    for (int i = 0; i < STUDIO_DOCK_SLOTS; i++) {
        studio_image_free(&studio_icons[i]);
        studio_image_load(&studio_icons[i], disc, studio_slots[i].package, studio_slots[i].entry);
        int loaded = studio_icons[i].texture != nullptr;
        printf("studio: dock %s icon %s%s\n", studio_slots[i].name, loaded ? "loaded from the disc" : "MISSING",
               loaded ? "" : " - check the asset name");
    }
    studio_image_free(&studio_arrow);
    studio_image_load(&studio_arrow, disc, "/projects/cursor/US/CursorRoot.gpb", studio_arrow_entry);
    printf("studio: dock arrow %s %s\n", studio_arrow_entry,
           studio_arrow.texture ? "loaded from the disc" : "MISSING - check the asset name");
    if (!studio_wall_tried) {
        studio_wall_tried = 1;
        studio_image_load(&studio_wall, disc, "/projects/vxmode/US/DealerRoot.gpb",
                          "image/vxmode/dealer/wall_usa.png");
    }
    fflush(stdout);
}

void studio_dock_free_images(void)
{
    for (int i = 0; i < STUDIO_DOCK_SLOTS; i++)
        studio_image_free(&studio_icons[i]);
    studio_image_free(&studio_arrow);
}

// Sets only the goal; the cursor itself moves in studio_dock_cursor_step.
void studio_dock_set_target(StudioUi *ui, int slot)
{
    ui->target_x = studio_dock_slot_x(slot);
    ui->target_y = 404.0f;
    ui->target_angle = studio_dock_angle(slot);
}

// Returns 1 whenever the pointer is over a slot, changed or not, and 0 elsewhere with *slot
// untouched.
int studio_dock_hit(StudioUi *ui, int *slot, float window_x, float window_y)
{
    int ww, wh, dw, dh;
    if (!studio_window_sizes(&ww, &wh, &dw, &dh) || ww < 1 || wh < 1 || dw < 1 || dh < 1)
        return 0;
    float px, py, s = studio_ui_scale(ui);
    studio_window_to_pixels(window_x, window_y, &px, &py);
    // Undoes the offset and scale of the drawing, so the tests below work in canvas units.
    float cx = (px - ui->offset_x) / s, cy = (py - ui->offset_y) / s;
    // Higher than the band's top at 363, because the icons stick out: at full weight one can reach
    // up to about 328.5. There is no lower limit.
    if (cy < 328.0f)
        return 0;
    for (int i = 0; i < STUDIO_DOCK_SLOTS; i++) {
        float centre = studio_dock_slot_x(i);
        // The right edge belongs to the next slot, so 191.9 is slot 0 and 192 is slot 1, with no
        // overlap.
        if (cx < centre - 64.0f || cx >= centre + 64.0f)
            continue;
        // Staying on the same slot neither resets the target nor prints again.
        if (*slot == i)
            return 1;
        *slot = i;
        studio_dock_set_target(ui, i);
        printf("studio: dock %s\n", studio_slots[i].name);
        fflush(stdout);
        return 1;
    }
    return 0;
}

void studio_dock_cursor_step(StudioUi *ui, double seconds)
{
    // Written this way round so that a NaN is turned away as well as zero and negative times.
    if (!(seconds > 0))
        return;
    ui->tick_accumulator += 60.0 * seconds;
    // The unused part of a tick carries over: two steps of 0.025 s give one tick, then two. The
    // limit is a little under 1 so that a 1/60 s step that rounds low still counts as a tick.
    while (ui->tick_accumulator >= 0.999999) {
        ui->tick_accumulator -= 1.0;
        ui_ease_toward(&ui->cursor_x, &ui->cursor_y, &ui->cursor_angle, ui->target_x, ui->target_y,
                       ui->target_angle, 1.0f, 0, 1, 1);
    }
}

static void studio_fill(float x, float y, float w, float h, uint8_t r, uint8_t g, uint8_t b, uint8_t a)
{
    const uint8_t colour[4] = {r, g, b, a};
    video_draw_quad(nullptr, x, y, w, h, 0, 0, 1, 1, colour);
}

void studio_draw_dock(const StudioUi *ui, int selected, int draw_arrow, const char *hint)
{
    float s = studio_ui_scale(ui);
    // Without a known window size the right edge is the canvas plus an equal margin on both sides:
    // offset 100 and scale 1.5 give 1160.
    float e = ui->width > 0 ? ui->width : 2.0f * ui->offset_x + 640.0f * s;
    float bottom = ui->height > 0 ? ui->height : ui->offset_y + 448.0f * s;
    float top = ui->offset_y + 363.0f * s, base = ui->offset_y + 418.0f * s;
    if (studio_wall.texture) {
        const uint8_t white[4] = {255, 255, 255, 240};
        // Only a strip of the wall's height, from 0.3 to 0.62, is stretched across the band.
        video_draw_quad(studio_wall.texture, 0, top, e, base - top, 0.0f, 0.3f, 1.0f, 0.62f, white);
    } else {
        studio_fill(0, top, e, base - top, 38, 40, 44, 230);
    }
    // Thin lines scale with the canvas but never drop below one pixel.
    studio_fill(0, top, e, fmaxf(1.0f, 0.7f * s), 255, 255, 255, 110);
    studio_fill(0, base, e, bottom - base, 0, 0, 0, 240);
    studio_fill(0, base, e, fmaxf(1.0f, 0.5f * s), 70, 72, 76, 255);
    /* the icons, then every text: one texture change for all the names */
    for (int i = 0; i < STUDIO_DOCK_SLOTS; i++) {
        // The weight makes the icon larger, higher and brighter and its name more opaque. It has
        // to stay within 0 to 1: at 1.02 the grey below would reach 256 and wrap to 0.
        float w = ui->slot_weights[i];
        float centre = ui->offset_x + studio_dock_slot_x(i) * s;
        const StudioImage *icon = &studio_icons[i];
        if (icon->texture) {
            float pw = (icon->right - icon->left) * (float)icon->width;
            float ph = (icon->bottom - icon->top) * (float)icon->height;
            float s0 = icon->left, t0 = icon->top, s1 = icon->right, t1 = icon->bottom;
            // Bounds covering less than a pixel would divide by almost nothing below, so the whole
            // picture is used.
            if (pw < 1 || ph < 1) {
                pw = (float)icon->width;
                ph = (float)icon->height;
                s0 = t0 = 0;
                s1 = t1 = 1;
            }
            float k = (1.0f + 0.14f * w) * 48.0f * s;
            // Gives icons of different shapes the same area, k squared, unless that makes them
            // wider than 1.5 k or taller than 1.15 k. With k at 48, a 100 by 50 picture becomes
            // about 68 by 34, and a 200 by 50 one is held to 72 by 18.
            float q = fminf(fminf(1.5f * k / pw, 1.15f * k / ph), k / sqrtf(pw * ph));
            uint8_t grey = (uint8_t)(200 + (int)(55.0f * w));
            const uint8_t tint[4] = {grey, grey, grey, 255};
            float cy = ui->offset_y + (364.0f - 4.0f * w) * s;
            video_draw_quad(icon->texture, centre - pw * q / 2.0f, cy - ph * q / 2.0f, pw * q, ph * q, s0, t0, s1, t1,
                            tint);
        }
    }
    for (int i = 0; i < STUDIO_DOCK_SLOTS; i++) {
        float w = ui->slot_weights[i];
        float centre = ui->offset_x + studio_dock_slot_x(i) * s;
        if (ui->face_loaded) {
            float y = ui->offset_y + 408.0f * s;
            const uint8_t near_shadow[4] = {6, 7, 9, 120}, far_shadow[4] = {6, 7, 9, 70};
            const uint8_t ink[4] = {255, 255, 255, (uint8_t)(170 + (int)(85.0f * w))};
            float left = centre - studio_text_width(ui, studio_slots[i].name) * 0.8f * s / 2.0f;
            // The shadows go first, offset by one and two canvas units, so the ink lies on top.
            studio_draw_text_left(ui, studio_slots[i].name, left, y, s, s, near_shadow, 1.0f);
            studio_draw_text_left(ui, studio_slots[i].name, left, y, 2.0f * s, 2.0f * s, far_shadow, 1.0f);
            studio_draw_text_left(ui, studio_slots[i].name, left, y, 0, 0, ink, 1.0f);
        }
    }
    if (studio_slot_valid(selected)) {
        static const uint8_t hint_ink[4] = {214, 216, 220, 255};
        // A hint from the caller replaces the slot's own; without a valid selection neither is
        // drawn.
        studio_draw_dock_hint(ui, hint ? hint : studio_slots[selected].hint, e / 2.0f, ui->offset_y + 436.0f * s,
                              hint_ink);
    }
    if (draw_arrow) {
        // The pointer is already in pixels and gets no scale or offset, while the eased cursor is
        // in canvas units and needs both.
        if (ui->pointer_mode)
            studio_draw_arrow(ui, ui->pointer_x, ui->pointer_y, 0);
        else
            studio_draw_arrow(ui, ui->offset_x + ui->cursor_x * s, ui->offset_y + ui->cursor_y * s, ui->cursor_angle);
    }
}

// The point (x, y) is the middle of the picture's top edge and also the pivot, so that spot stays
// put at any angle.
void studio_draw_arrow(const StudioUi *ui, float x, float y, float angle)
{
    if (!studio_arrow.texture)
        return;
    static const uint8_t white[4] = {255, 255, 255, 255};
    float size = 32.0f * studio_ui_scale(ui);
    video_draw_quad_rotated(studio_arrow.texture, x - size / 2.0f, y, size, size, x, y, angle, white);
}
