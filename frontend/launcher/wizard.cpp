/*
 * wizard.cpp: the setup wizard, the studio front-end's first-run setup in
 * the program's own window before any disc is opened. Page 1 chooses the
 * disc image (a file dialog, or a file or folder dropped on the window)
 * and shows which check a refused image failed; page 2 chooses the
 * renderer after a quiet Vulkan check. CONTINUE on page 2 writes
 * launcher.ini, and a changed renderer restarts the program with it.
 *
 * KIVOSTUDIO_SETUP_SHOT (a file-name prefix) walks the pages by itself
 * and writes a screenshot of each; KIVOSTUDIO_SETUP_DROP drops a path on
 * page 1 instead; KIVOSTUDIO_ISO is the disc the walk chooses.
 */
#include "frontend/launcher/launcher_local.h"

#include "frontend/options/options.h"
#include "platform/app/app.h"
#include "platform/input.h"

#include <SDL2/SDL.h>

#include <math.h>
#include <stdlib.h>
#include <string.h>

// Runs a blocking loop over one heap-allocated state record until the player finishes or leaves.
// Each pass lays the page out for the current window, takes events and pad input against that
// layout, and then draws. Keyboard, pad and pointer presses all end in one activate step, which
// turns away disabled buttons and otherwise opens the dialog, changes the page or selection, or
// sets an end flag. The result is 0 for leaving or failing to start, 1 for finishing with the
// renderer unchanged and 2 after asking for a restart.
enum { WIZARD_REASON_BYTES = 256, WIZARD_PAD_STATES = 6 };

// RGBA colours: upper and lower are the two ends of the background blend, primary the strong text
// and secondary the quiet text.
typedef struct WizardColours {
    uint8_t upper[4], lower[4], primary[4], secondary[4];
} WizardColours;

static const WizardColours wizard_light = {
    {254, 254, 253, 255}, {242, 242, 245, 255}, {38, 40, 45, 255}, {110, 113, 120, 255}};
static const WizardColours wizard_dark = {
    {24, 24, 27, 255}, {46, 46, 49, 255}, {228, 230, 235, 255}, {150, 153, 160, 255}};
static const uint8_t wizard_error[4] = {200, 70, 70, 255}, wizard_green[4] = {40, 170, 80, 255},
                     wizard_red[4] = {205, 50, 45, 255}, wizard_later[4] = {190, 190, 194, 255};

// Indexed by page, then slot. The slot numbers are fixed in wizard_activate, wizard_enabled and
// wizard_hint too, so moving a label means changing all of them.
static const char *const wizard_labels[2][4] = {{"CHOOSE DISC", "CONTINUE", "EXIT", nullptr},
                                                {"VULKAN", "OPENGL", "BACK", "CONTINUE"}};
// In the order of wizard_failing_row's results: a result of 2 marks the third row as the failed
// one.
static const char *const wizard_check_rows[4] = {"Disc image found", "Korvane 7 disc image",
                                                 "Velar Xenith 8, NTSC-U (TVKU-48106)", "Game files readable"};

// Starts zero-filled, so the disc page, its first button, an unprobed Vulkan state and no end flag
// are the initial values.
typedef struct Wizard {
    LauncherConfig *config;
    AppSettings *settings;
    int page, focus;
    char disc[LAUNCHER_PATH_BYTES];
    char reason[WIZARD_REASON_BYTES];
    // Belongs to the text in disc and must be renewed whenever that changes; CONTINUE, the header
    // and the check rows all rely on it.
    int disc_valid;
    // 1 is Vulkan and 0 is OpenGL, the same numbering as live.renderer, with which it is compared.
    int selection;
    int probe_done, vulkan_available;
    char probe_text[256];
    float highlight[4];
    int pad_before[WIZARD_PAD_STATES];
    // frames times the steps of the walk and is set back to 0 by it; frames_total only grows and
    // delays the pad at the start.
    int frames, frames_total;
    // Width, height, target width, target height and fullscreen flag. A first entry of -1 means
    // nothing is recorded yet, so the first frame logs nothing.
    int last_drawable[5];
    LauncherLayout layout;
    float y0;
    int finished; /* CONTINUE on page 2, or the walk's end */
    int left;     /* the player left: the result is 0 */
    /* automation */
    const char *shot, *drop, *iso;
} Wizard;

static int wizard_count(const Wizard *w)
{
    return w->page == 0 ? 3 : 4;
}

// VULKAN stays enabled until the probe has run and is disabled only if that failed. Slot 3 also
// reports 1 on the disc page, which has no such button, so wizard_activate tests the count first.
static int wizard_enabled(const Wizard *w, int slot)
{
    if (w->page == 0)
        return slot != 1 || w->disc_valid;
    return slot != 0 || !w->probe_done || w->vulkan_available;
}

static void wizard_check(Wizard *w)
{
    // An empty path is invalid without a call to the check, and reason keeps its old text; the
    // disc page tests disc[0] before it shows a reason.
    w->disc_valid = w->disc[0] && app_check_disc(w->disc, w->reason, sizeof w->reason);
    if (w->disc_valid)
        w->reason[0] = 0;
}

// A valid disc moves the focus to CONTINUE, so the next press goes on; a refused one leaves the
// focus where it was.
static void wizard_choose_disc(Wizard *w, const char *path)
{
    snprintf(w->disc, sizeof w->disc, "%s", path);
    wizard_check(w);
    if (w->disc_valid)
        w->focus = 1;
}

static void wizard_drop(Wizard *w, const char *dropped)
{
    char resolved[LAUNCHER_PATH_BYTES];
    if (launcher_resolve_disc_path(dropped, resolved, sizeof resolved)) {
        wizard_choose_disc(w, resolved);
        return;
    }
    // The dropped path is kept although it gave no disc, so that the page can show its name with
    // the message.
    snprintf(w->disc, sizeof w->disc, "%s", dropped);
    w->disc_valid = 0;
    snprintf(w->reason, sizeof w->reason, "No Velar Xenith 8 disc in that folder.");
}

// Reached from EXIT, from Escape or B on the disc page, and from closing the window.
static void wizard_leave(Wizard *w)
{
    app_track_window_geometry(1);
    w->left = 1;
}

static void wizard_activate(Wizard *w, int slot)
{
    // The one gate for button presses, whichever device they come from. Escape and B pass a fixed
    // slot, so the range must be tested against the page now shown.
    if (slot < 0 || slot >= wizard_count(w) || !wizard_enabled(w, slot))
        return;
    if (w->page == 0) {
        if (slot == 0) {
            char chosen[LAUNCHER_PATH_BYTES];
            // A zero from the dialog call leaves the current disc and its check result alone.
            if (app_choose_disc_image(chosen, sizeof chosen))
                wizard_choose_disc(w, chosen);
        } else if (slot == 1) {
            w->page = 1;
            // Opens the graphics page on the button of the current selection. Slots and selection
            // run opposite ways: selection 1 is slot 0, VULKAN, and selection 0 is slot 1, OPENGL.
            w->focus = w->selection == 1 ? 0 : 1;
        } else {
            wizard_leave(w);
        }
        return;
    }
    if (slot == 0)
        w->selection = 1;
    else if (slot == 1)
        w->selection = 0;
    else if (slot == 2) {
        w->page = 0;
        // BACK lands on CONTINUE, which is enabled because the graphics page is entered only with
        // a valid disc.
        w->focus = 1;
    } else {
        w->finished = 1;
    }
}

static void wizard_move_focus(Wizard *w, int step)
{
    int n = wizard_count(w);
    // Adding n keeps the left side from going negative: on the disc page, slot 0 with step -1
    // gives (0 - 1 + 3) % 3 = 2. Disabled buttons are not skipped, so CONTINUE can take the focus
    // and its hint can say why it is refused.
    w->focus = (w->focus + step + n) % n;
}

static void wizard_toggle_fullscreen(void)
{
    SDL_Window *window = video_get_window();
    if (!window)
        return;
    Uint32 desktop = SDL_WINDOW_FULLSCREEN_DESKTOP;
    // The desktop flag is made of several bits and contains SDL_WINDOW_FULLSCREEN, so the whole
    // mask is compared; a test for any set bit would also match exclusive fullscreen.
    SDL_SetWindowFullscreen(window, (SDL_GetWindowFlags(window) & desktop) == desktop ? 0 : desktop);
}

static void wizard_pointer(Wizard *w, int wx, int wy, int press)
{
    int ww = 1, wh = 1;
    SDL_Window *window = video_get_window();
    if (window)
        SDL_GetWindowSize(window, &ww, &wh);
    // Keeps the divisions below defined for a window that reports no size.
    ww = ww < 1 ? 1 : ww;
    wh = wh < 1 ? 1 : wh;
    // The mouse is reported in window units and the layout is in pixels, which differ on a
    // high-density display. In a window 800 units and 1600 pixels wide, wx = 200 becomes x = 400.
    float x = (float)wx * w->layout.width / (float)ww, y = (float)wy * w->layout.height / (float)wh;
    int slot = launcher_button_at(&w->layout, x, y);
    if (slot < 0)
        return;
    // Motion and the other mouse buttons arrive with press at 0, so they move the focus without
    // activating anything.
    w->focus = slot;
    if (press)
        wizard_activate(w, slot);
}

static void wizard_key(Wizard *w, const SDL_KeyboardEvent *key)
{
    SDL_Keycode sym = key->keysym.sym;
    int enter = sym == SDLK_RETURN || sym == SDLK_KP_ENTER;
    if (!key->repeat && (sym == SDLK_F11 || (enter && (key->keysym.mod & KMOD_ALT)))) {
        wizard_toggle_fullscreen();
        return;
    }
    // Slot 2 is EXIT on the disc page and BACK on the graphics page, so Escape always goes one
    // step back.
    if (sym == SDLK_ESCAPE)
        wizard_activate(w, 2);
    else if (sym == SDLK_LEFT || sym == SDLK_RIGHT)
        wizard_move_focus(w, sym == SDLK_LEFT ? -1 : 1);
    else if (enter)
        wizard_activate(w, w->focus);
}

static void wizard_events(Wizard *w)
{
    SDL_Event e;
    // The end flags are tested before each poll, so events behind the one that ended the wizard
    // stay in the queue.
    while (!w->left && !w->finished && SDL_PollEvent(&e)) {
        if (e.type == SDL_QUIT) {
            wizard_leave(w);
        } else if (e.type == SDL_DROPFILE) {
            if (w->page == 0 && e.drop.file)
                wizard_drop(w, e.drop.file);
            // SDL leaves the file name to the receiver, so it is freed even when the graphics page
            // ignores the drop.
            SDL_free(e.drop.file);
        } else if (e.type == SDL_MOUSEMOTION) {
            wizard_pointer(w, e.motion.x, e.motion.y, 0);
        } else if (e.type == SDL_MOUSEBUTTONDOWN) {
            wizard_pointer(w, e.button.x, e.button.y, e.button.button == SDL_BUTTON_LEFT);
        } else if (e.type == SDL_KEYDOWN) {
            wizard_key(w, &e.key);
        }
    }
}

// Acts only on the change from released to held, by comparing with the state of the previous
// frame. With no pad every state reads 0, so a button held while a pad is connected counts as a
// new press.
static void wizard_pad(Wizard *w)
{
    SDL_GameController *pad = input_get_pad(0);
    int now[WIZARD_PAD_STATES] = {0};
    if (pad) {
        int x = SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_LEFTX);
        // The stick counts as a direction beyond 16000 of about 32767, roughly half its travel, so
        // small drift does not move the focus.
        now[0] = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_LEFT) || x < -16000;
        now[1] = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_RIGHT) || x > 16000;
        now[2] = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_UP);
        now[3] = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_DPAD_DOWN);
        now[4] = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_A);
        now[5] = SDL_GameControllerGetButton(pad, SDL_CONTROLLER_BUTTON_B);
    }
    /* a button held while the wizard opens does not act at once */
    if (w->frames_total >= 2) {
        if (now[0] && !w->pad_before[0])
            wizard_move_focus(w, -1);
        if (now[1] && !w->pad_before[1])
            wizard_move_focus(w, 1);
        if (now[4] && !w->pad_before[4])
            wizard_activate(w, w->focus);
        if (now[5] && !w->pad_before[5])
            wizard_activate(w, 2);
    }
    // Recorded in the first two frames as well, which is what makes an already held button look
    // old once the delay is over.
    memcpy(w->pad_before, now, sizeof now);
}

/* ------------------------------------------------------------------ */
/* Drawing                                                              */

static const WizardColours *wizard_colours(const Wizard *w)
{
    return w->config->theme ? &wizard_dark : &wizard_light;
}

static void wizard_text_centred(const Wizard *w, const char *text, float y, float k, const uint8_t colour[4])
{
    // k is a text size relative to the layout scale. The width must be measured at the same s the
    // text is drawn with, or the line would sit off centre.
    float s = w->layout.scale * k / 1.5f;
    launcher_draw_text(text, w->layout.width / 2.0f - launcher_text_width(text, s) / 2.0f, y, s, colour);
}

static void wizard_draw_background(const Wizard *w)
{
    const WizardColours *c = wizard_colours(w);
    float W = w->layout.width, H = w->layout.height;
    // The blend runs between 250/448 and 400/448 of the height, with flat colour above and below.
    // For H = 896, a is 500 and b is 800. Both come from the full height, so the three quads cover
    // a window of any shape.
    float a = 250.0f / 448.0f * H, b = 400.0f / 448.0f * H;
    video_draw_quad(nullptr, 0, 0, W, a, 0, 0, 1, 1, c->upper);
    const uint8_t band[4][4] = {{c->upper[0], c->upper[1], c->upper[2], 255},
                                {c->upper[0], c->upper[1], c->upper[2], 255},
                                {c->lower[0], c->lower[1], c->lower[2], 255},
                                {c->lower[0], c->lower[1], c->lower[2], 255}};
    video_draw_quad_gradient(nullptr, 0, a, W, b - a, 0, 0, 1, 1, band);
    video_draw_quad(nullptr, 0, b, W, H - b, 0, 0, 1, 1, c->lower);
}

static void wizard_draw_header(const Wizard *w)
{
    const WizardColours *c = wizard_colours(w);
    float o = w->layout.scale;
    int lw = 0, lh = 0;
    VideoTexture *logo = launcher_logo_texture(w->config->theme ? 1 : 0, &lw, &lh);
    float version_s = o * 0.36f / 1.5f;
    if (logo && lh > 0) {
        // The width follows the proportions of the picture: at scale 1, one of 400 by 100 is drawn
        // 176 by 44. The test on lh guards this division, and a missing logo falls back to the
        // name as text.
        float h = 44.0f * o, width = h * (float)lw / (float)lh;
        static const uint8_t white[4] = {255, 255, 255, 255};
        video_draw_quad(logo, 16.0f * o, 12.0f * o, width, h, 0, 0, 1, 1, white);
        launcher_draw_text("v0.4.0", 16.0f * o + width + 6.0f * o, 54.0f * o, version_s, c->secondary);
    } else {
        launcher_draw_text("KIVO ENGINE", 16.0f * o, 38.0f * o, o * 0.9f / 1.5f, c->primary);
        launcher_draw_text("v0.4.0", 17.0f * o, 52.0f * o, version_s, c->secondary);
    }
    const char *status = w->disc_valid ? "Velar Xenith 8 disc ready (TVKU-48106)" : "No disc chosen";
    // Right-aligned by subtracting the measured width; the coloured marker is then placed from
    // this x, so it keeps its distance whichever status is shown.
    float s = o * 0.42f / 1.5f, x = w->layout.width - 16.0f * o - launcher_text_width(status, s);
    launcher_draw_text(status, x, 28.0f * o, s, c->primary);
    video_draw_quad(nullptr, x - 12.0f * o, 21.0f * o, 7.0f * o, 7.0f * o, 0, 0, 1, 1,
                    w->disc_valid ? wizard_green : wizard_red);
    const char *step = w->page == 0 ? "Setup  1 of 2  -  Disc" : "Setup  2 of 2  -  Graphics";
    s = o * 0.36f / 1.5f;
    launcher_draw_text(step, w->layout.width - 16.0f * o - launcher_text_width(step, s), 43.0f * o, s,
                       c->secondary);
}

/* The check row the disc failed, from the disc check's reason. */
static int wizard_failing_row(const Wizard *w)
{
    // One past the last row, so the drawing loop finds no failed row and marks all four green.
    if (w->disc_valid)
        return 4;
    // These phrases have to match the reason text filled in by app_check_disc. A reason with none
    // of them counts against the last row, so rewording one there would move the red mark.
    if (strstr(w->reason, "could not be found"))
        return 0;
    if (strstr(w->reason, "not a KZ7 disc image"))
        return 1;
    if (strstr(w->reason, "not the NTSC-U"))
        return 2;
    return 3;
}

static void wizard_draw_disc_page(const Wizard *w)
{
    const WizardColours *c = wizard_colours(w);
    float o = w->layout.scale, y0 = w->y0;
    wizard_text_centred(w, "Find your Velar Xenith 8 disc.", 120.0f * o + y0, 0.66f, c->primary);
    if (!w->disc[0]) {
        wizard_text_centred(w, "Choose the .iso, or drop it (or its folder) on this window.", 142.0f * o + y0, 0.42f,
                            c->secondary);
        return;
    }
    const char *slash = strrchr(w->disc, '/'), *back = strrchr(w->disc, '\\');
    // The name starts after the later of the two separators, so a path that mixes them, such as
    // C:\discs/a.iso, shows a.iso; a path with neither is shown whole.
    const char *name = slash > back ? slash + 1 : back ? back + 1 : w->disc;
    wizard_text_centred(w, name, 142.0f * o + y0, 0.46f, c->secondary);
    int failing = wizard_failing_row(w);
    float mx = w->layout.width / 2.0f - 120.0f * o, s = o * 0.42f / 1.5f;
    // Rows before the failed one are green, that one is red and later ones are grey, since they
    // were not decided. With failing = 1 the markers are green, red, grey, grey.
    for (int i = 0; i < 4; i++) {
        float y = (172.0f + 18.0f * (float)i) * o + y0;
        const uint8_t *marker = i < failing ? wizard_green : i == failing ? wizard_red : wizard_later;
        video_draw_quad(nullptr, mx, y - 8.0f * o, 7.0f * o, 7.0f * o, 0, 0, 1, 1, marker);
        launcher_draw_text(wizard_check_rows[i], mx + 14.0f * o, y, s, i <= failing ? c->primary : c->secondary);
    }
    if (!w->disc_valid && w->reason[0])
        wizard_text_centred(w, w->reason, 252.0f * o + y0, 0.42f, wizard_error);
}

static void wizard_draw_graphics_page(const Wizard *w)
{
    const WizardColours *c = wizard_colours(w);
    float o = w->layout.scale, y0 = w->y0;
    char line[400];
    wizard_text_centred(w, "Choose the graphics.", 120.0f * o + y0, 0.66f, c->primary);
    // wizard_frame runs the probe before this page is first drawn, so its result is ready here.
    if (w->vulkan_available)
        snprintf(line, sizeof line, "Graphics card: %s", w->probe_text);
    else
        snprintf(line, sizeof line, "Vulkan is not available here (%s).", w->probe_text);
    wizard_text_centred(w, line, 148.0f * o + y0, 0.44f, w->vulkan_available ? c->secondary : wizard_error);
    snprintf(line, sizeof line, "Selected:  %s%s", w->selection ? "Vulkan" : "OpenGL",
             w->selection ? "  (recommended)" : "");
    wizard_text_centred(w, line, 190.0f * o + y0, 0.56f, c->primary);
    // The same comparison as in wizard_finish, so the notice appears exactly when CONTINUE would
    // ask for a restart.
    if (w->settings && w->selection != w->settings->live.renderer)
        wizard_text_centred(w, "Kivo Engine will reopen with it.", 212.0f * o + y0, 0.38f, c->secondary);
}

// The focus indexes the hint table directly and must lie within the page's buttons. The disc page
// has three hints, so each change of page also sets the focus.
static const char *wizard_hint(const Wizard *w)
{
    static const char *const disc_hints[3] = {
        "Choose disc: Find the Velar Xenith 8 disc image (.iso) on your computer.", "Continue: Next, the graphics.",
        "Exit: Close Kivo Engine."};
    static const char *const graphics_hints[4] = {
        "Vulkan: The modern renderer, recommended when your card supports it.",
        "OpenGL: The compatible renderer, for older graphics cards.", "Back: Choose another disc.",
        "Continue: Save and open Kivo Engine."};
    if (w->page == 0)
        return w->focus == 1 && !w->disc_valid ? "Continue: Choose a valid disc first." : disc_hints[w->focus];
    return graphics_hints[w->focus];
}

/* The size of the drawable, the frame target and the fullscreen flag,
 * logged when one changes. */
static void wizard_log_drawable(Wizard *w)
{
    int target_w = 0, target_h = 0;
    video_get_frame_size(&target_w, &target_h);
    SDL_Window *window = video_get_window();
    int fullscreen = window && (SDL_GetWindowFlags(window) & SDL_WINDOW_FULLSCREEN) != 0;
    int now[5] = {(int)w->layout.width, (int)w->layout.height, target_w, target_h, fullscreen};
    if (w->last_drawable[0] >= 0 && memcmp(now, w->last_drawable, sizeof now) != 0)
        wizard_log("wizard: drawable %dx%d -> %dx%d fullscreen=%d renderer=%s target=%dx%d font=512x512",
                   w->last_drawable[0], w->last_drawable[1], now[0], now[1], fullscreen,
                   video_backend_name(w->settings ? w->settings->live.renderer : 0), target_w, target_h);
    memcpy(w->last_drawable, now, sizeof now);
}

static void wizard_draw(Wizard *w)
{
    wizard_draw_background(w);
    wizard_log_drawable(w);
    wizard_draw_header(w);
    if (w->page == 0)
        wizard_draw_disc_page(w);
    else
        wizard_draw_graphics_page(w);
    int enabled[4];
    for (int i = 0; i < 4; i++)
        enabled[i] = wizard_enabled(w, i);
    launcher_draw_button_row(&w->layout, wizard_labels[w->page], enabled, w->focus, wizard_hint(w), 1.0f);
    video_render_draw_overlay();
}

/* ------------------------------------------------------------------ */
/* The walk of the screenshot runs                                      */

/* The picture of this frame at "<prefix>-<suffix>.png"; an unreadable
 * frame or a file that cannot be written only skips the picture. */
static void wizard_shot(const Wizard *w, const char *suffix, char *path, size_t size)
{
    // A name too long for the buffer skips the picture, because the cut name would be a different
    // file. The caller's buffer also serves as output, for the progress line it prints.
    if (snprintf(path, size, "%s-%s.png", w->shot, suffix) < (int)size)
        app_save_screenshot(path);
}

// Called after the page is drawn and before the frame ends, with frames already raised, so a
// picture shows the current page. A drop run returns early and never reaches the page steps.
static void wizard_walk(Wizard *w)
{
    if (w->drop) {
        if (w->frames == 4) {
            SDL_Event e = {};
            e.type = SDL_DROPFILE;
            // A real event is queued, so the path takes the same way as a player's drop.
            // wizard_events frees the name with SDL_free, which is why it is copied with
            // SDL_strdup; if the push fails, it is freed here.
            e.drop.file = SDL_strdup(w->drop);
            e.drop.windowID = video_get_window() ? SDL_GetWindowID(video_get_window()) : 0;
            if (SDL_PushEvent(&e) != 1)
                SDL_free(e.drop.file);
        } else if (w->frames == 9) {
            char path[LAUNCHER_PATH_BYTES + 16];
            wizard_shot(w, "drop", path, sizeof path);
            fprintf(stderr, "wizard: dropped %s -> %s (%s)\n", w->drop, w->disc, w->disc_valid ? "valid" : w->reason);
            wizard_log("wizard: dropped %s -> %s (%s)", w->drop, w->disc, w->disc_valid ? "valid" : w->reason);
            // The value 2 ends the loop like a player leaving, but tells wizard_run that the
            // geometry call of wizard_leave is still to be made.
            w->left = 2;
        }
        return;
    }
    if (w->page == 0) {
        if (w->frames == 4) {
            char path[LAUNCHER_PATH_BYTES + 16];
            wizard_shot(w, "1", path, sizeof path);
            fprintf(stderr, "wizard: disc step -> %s\n", path);
        } else if (w->frames >= 8) {
            if (w->iso && w->iso[0]) {
                snprintf(w->disc, sizeof w->disc, "%s", w->iso);
                wizard_check(w);
            }
            // Restarts the step count for either outcome: the graphics page gets its own steps,
            // or, without a valid disc, this page goes through its picture and check again.
            w->frames = 0;
            if (w->disc_valid) {
                w->page = 1;
                w->focus = 0;
            }
        }
        return;
    }
    if (w->frames == 4) {
        char path[LAUNCHER_PATH_BYTES + 16];
        wizard_shot(w, "2", path, sizeof path);
        fprintf(stderr, "wizard: api step -> %s\n", path);
    } else if (w->frames >= 8) {
        // Puts back the running renderer, which the probe may have replaced, so wizard_finish sees
        // no change and the walk does not restart the program.
        w->selection = w->settings ? w->settings->live.renderer : 0;
        w->finished = 1;
    }
}

/* ------------------------------------------------------------------ */
/* The wizard                                                           */

static void wizard_layout(Wizard *w)
{
    int W = 0, H = 0;
    SDL_Window *window = video_get_window();
    if (window)
        SDL_GetWindowSizeInPixels(window, &W, &H);
    // A missing or empty window is laid out at the 640 by 448 design size, which gives scale 1.
    W = W < 1 ? 640 : W;
    H = H < 1 ? 448 : H;
    // The smaller ratio makes the whole design area fit. At 1280 by 720 the ratios are 2 and about
    // 1.607, so the scale is 1.607 and x_offset is about 126 pixels on each side.
    float o = fminf((float)W / 640.0f, (float)H / 448.0f);
    LauncherLayout *l = &w->layout;
    l->scale = o;
    l->x_offset = ((float)W - 640.0f * o) / 2.0f;
    // Spare height all goes above the design area, and y0 moves the page text down with it. At
    // 1280 by 1120 the scale is 2 and y0 is 1120 - 896 = 224.
    l->y_offset = w->y0 = (float)H - 448.0f * o;
    l->width = (float)W;
    l->height = (float)H;
    l->count = wizard_count(w);
    video_set_virtual_screen((float)W, (float)H);
}

// Switched on by wizard_run before anything can fail, so each later way out of it has to switch it
// off again.
static void wizard_touch_mouse(int on)
{
    SDL_SetHint("SDL_TOUCH_MOUSE_EVENTS", on ? "1" : "0");
    fprintf(stderr, "launcher: touch-mouse synthesis %s\n", on ? "on" : "off");
}

static int wizard_finish(Wizard *w)
{
    app_track_window_geometry(1);
    snprintf(w->config->disc, sizeof w->config->disc, "%s", w->disc);
    snprintf(w->config->api, sizeof w->config->api, "%s", video_backend_name(w->selection));
    // A failed write is only reported; the choices are already in config, so this run can still
    // use them.
    if (!settings_write_launcher_ini(w->config))
        fprintf(stderr, "wizard: launcher.ini could not be written\n");
    // Without settings there is no running renderer to compare with, so no restart is asked for.
    // The new renderer is set before the restart, while this process still holds the settings.
    if (w->settings && w->selection != w->settings->live.renderer) {
        options_set_renderer(w->settings, w->selection);
        launcher_restart_self();
        return 2;
    }
    return 1;
}

static void wizard_frame(Wizard *w)
{
    // Comes before the events because wizard_pointer scales and hit-tests with this layout.
    wizard_layout(w);
    wizard_events(w);
    // Returns before video_begin_frame, so no frame is begun without being ended.
    if (w->left || w->finished)
        return;
    wizard_pad(w);
    // Waits until the graphics page is reached and runs once; going back and forth keeps the
    // result. It sits after the input and before the drawing, so the page is never shown unprobed.
    if (w->page == 1 && !w->probe_done) {
        w->vulkan_available = video_vulkan_check_quiet(w->probe_text, sizeof w->probe_text);
        w->probe_done = 1;
        // Keeps the selection off a button that has just become disabled.
        if (!w->vulkan_available && w->selection == 1)
            w->selection = 0;
    }
    // Each frame closes a quarter of the gap to the target, so a newly focused button goes 0,
    // 0.25, 0.4375 and on towards 1 while the old one fades.
    for (int i = 0; i < 4; i++)
        w->highlight[i] += ((i == w->focus ? 1.0f : 0.0f) - w->highlight[i]) * 0.25f;
    memcpy(w->layout.highlight, w->highlight, sizeof w->highlight);
    // Input may have switched the page since wizard_layout took the count, and the button row must
    // match the page drawn now.
    w->layout.count = wizard_count(w);
    video_begin_frame();
    wizard_draw(w);
    w->frames++;
    w->frames_total++;
    if (w->shot)
        wizard_walk(w);
    video_end_frame();
    app_track_window_geometry(0);
    app_presence_update("Launcher", "", nullptr, "", -1, -1);
    plat_sleep_ms(16);
}

int wizard_run(LauncherConfig *config)
{
    if (!config)
        return 0;
    wizard_touch_mouse(1);
    if (!launcher_font_load()) {
        wizard_touch_mouse(0);
        return 0;
    }
    Wizard *w = (Wizard *)calloc(1, sizeof *w);
    if (!w) {
        wizard_touch_mouse(0);
        return 0;
    }
    w->config = config;
    w->settings = app_settings();
    w->shot = getenv("KIVOSTUDIO_SETUP_SHOT");
    // A drop is read only together with a screenshot prefix, since the walk that performs it runs
    // only then.
    w->drop = w->shot ? getenv("KIVOSTUDIO_SETUP_DROP") : nullptr;
    w->iso = getenv("KIVOSTUDIO_ISO");
    w->last_drawable[0] = -1;
    snprintf(w->disc, sizeof w->disc, "%s", config->disc);
    // Checks the disc carried over from the configuration, so a good one enables CONTINUE from the
    // first frame.
    wizard_check(w);
    w->selection = w->settings ? w->settings->live.renderer : 0;
    launcher_reset_disc_search();
    video_set_fit_width(1);
    SDL_ShowCursor(SDL_ENABLE);
    SDL_EventState(SDL_DROPFILE, SDL_ENABLE);
    while (!w->left && !w->finished)
        wizard_frame(w);
    if (w->left == 2)
        app_track_window_geometry(1);
    // Only wizard_finish writes to config, so leaving keeps the caller's values. It still reads
    // the record, which is therefore freed afterwards.
    int result = w->left ? 0 : wizard_finish(w);
    free(w);
    wizard_touch_mouse(0);
    return result;
}
