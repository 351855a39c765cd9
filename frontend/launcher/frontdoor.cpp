/*
 * frontdoor.cpp: the front door, the program's plain launcher: one window
 * on SDL's 2D renderer with a dock of five items (DISC, MODS, OPTIONS,
 * START, EXIT), a disc-image browser, the mods manager, a note on the
 * options and a start page. It needs no game files. When the player
 * starts the game its window stays open and the game goes on in it.
 */
#include "frontend/launcher/launcher_local.h"

#include "disc/fs/disc_fs.h"
#include "platform/app/app.h"

#include <SDL2/SDL.h>

#include <stdlib.h>
#include <string.h>


// Indexed by page number, from DISC at 0 to START at 3. frontdoor_prepare matches the page asked
// for at launch against these names; EXIT has no page, so this table is one shorter than the
// dock's.
static const char *const frontdoor_page_names[4] = {"DISC", "MODS", "OPTIONS", "START"};
static const char *const frontdoor_dock_names[FRONTDOOR_DOCK_ITEMS] = {"DISC", "MODS", "OPTIONS", "START", "EXIT"};

/* ------------------------------------------------------------------ */
/* The DISC page's folder                                               */

void frontdoor_folder_of(const char *path, char *out, size_t size)
{
    // The path is copied before it is cut, so the caller's string stays whole and a null path
    // becomes an empty one. The two buffers must not overlap. "/games/a.iso" gives "/games",
    // "/a.iso" gives "/" and "C:\a.iso" gives "C:\".
    snprintf(out, size, "%s", path ? path : "");
    char *slash = strrchr(out, '/'), *back = strrchr(out, '\\');
    // The later of the two separators is the cut, so a mixed path such as "C:\games/a.iso" gives
    // "C:\games".
    char *last = slash > back ? slash : back;
    if (!last)
        return;
    /* the root keeps its separator */
    if (last == out || (last == out + 2 && out[1] == ':'))
        last[1] = 0;
    else
        *last = 0;
}

// Accepts "/", "\", "C:", "C:\" and "C:/". An empty folder is not a root, and the character before
// the colon is not checked.
static int frontdoor_is_root(const char *folder)
{
    size_t n = strlen(folder);
    if (n == 0)
        return 0;
    if ((n == 1 && (folder[0] == '/' || folder[0] == '\\')) || (n == 2 && folder[1] == ':'))
        return 1;
    return n == 3 && folder[1] == ':' && (folder[2] == '/' || folder[2] == '\\');
}

// Rebuilds entries from the browser folder. Cursor and scroll are left alone, so a caller that
// changes the folder has to reset them, as frontdoor_activate_disc does.
void frontdoor_list_folder(FrontdoorState *s)
{
    s->entry_count = 0;
    const char *folder = s->browser[0] ? s->browser : ".";
    // A root has no parent, so it gets no ".." row and its list can be empty.
    if (!frontdoor_is_root(folder)) {
        snprintf(s->entries[0].name, sizeof s->entries[0].name, "..");
        s->entries[0].folder = 1;
        s->entry_count = 1;
    }
    HostDir *dir = plat_dir_open(folder, nullptr);
    const char *name;
    // Room is tested before the next name is read, so entries is never overrun; the ".." row
    // counts towards the limit. A folder that does not open skips the loop.
    while (dir && s->entry_count < FRONTDOOR_ENTRIES_MAX && plat_dir_next(dir, &name) == 1) {
        size_t length = strlen(name);
        HostDirInfo info;
        // A name that would not fit with its terminator is skipped, not cut, because a cut name
        // would lead to another path.
        if (length == 0 || length >= FRONTDOOR_ENTRY_NAME_BYTES || plat_utf16_units(name) < 0 ||
            !plat_dir_info(dir, 1, &info))
            continue;
        int is_folder = info.kind == PLAT_ENTRY_FOLDER;
        // Five characters ask for at least one before the extension: "a.iso" is listed, a file
        // named just ".iso" is not.
        if (!is_folder && !(length >= 5 && launcher_ends_with_nocase(name, ".iso")))
            continue;
        FrontdoorEntry *e = &s->entries[s->entry_count++];
        memcpy(e->name, name, length + 1);
        e->folder = is_folder;
    }
    plat_dir_close(dir);
    // Folders come first, then byte order, so "B" sorts before "a" and a folder named "-old" even
    // before "..". The parent row is therefore recognised by its name, not by its position.
    qsort(s->entries, (size_t)s->entry_count, sizeof s->entries[0], [](const void *a, const void *b) {
        const FrontdoorEntry *x = (const FrontdoorEntry *)a, *y = (const FrontdoorEntry *)b;
        if (x->folder != y->folder)
            return y->folder - x->folder;
        return strcmp(x->name, y->name);
    });
}

// Pages without rows count as empty, which holds their cursor at 0 and makes clicks find no row.
static int frontdoor_list_length(const FrontdoorState *s)
{
    if (s->page == FRONTDOOR_DISC)
        return s->entry_count;
    if (s->page == FRONTDOOR_MODS)
        return s->mod_count;
    return 0;
}

// Has to run after a cursor moves or a list shrinks. It pulls the cursor into the list first and
// then moves the scroll just far enough to show it.
void frontdoor_clamp_cursor(FrontdoorState *s)
{
    // With no page open, page is -1 and would index before the arrays.
    if (s->page < 0 || s->page > FRONTDOOR_START)
        return;
    int n = frontdoor_list_length(s);
    // The upper bound goes first: an empty list gives -1, which the second step lifts to 0. A
    // cursor of 0 thus does not prove that a row exists, and users of the cursor test it against
    // the count.
    int *cursor = &s->cursor[s->page], *scroll = &s->scroll[s->page];
    *cursor = *cursor >= n ? n - 1 : *cursor;
    *cursor = *cursor < 0 ? 0 : *cursor;
    if (*cursor < *scroll)
        *scroll = *cursor;
    // The cursor's row becomes the bottom visible one, so stepping down past the edge scrolls by a
    // single row.
    if (*cursor >= *scroll + FRONTDOOR_ROWS)
        *scroll = *cursor - FRONTDOOR_ROWS + 1;
    *scroll = *scroll < 0 ? 0 : *scroll;
}

void frontdoor_open_page(FrontdoorState *s, int page)
{
    // The dock follows the page, so closing the page leaves the same item picked.
    s->dock = page;
    s->page = page;
    frontdoor_clamp_cursor(s);
    if (page == FRONTDOOR_MODS)
        frontdoor_print_mods(s);
}

static void frontdoor_activate_disc(FrontdoorState *s)
{
    int i = s->cursor[FRONTDOOR_DISC];
    // In an empty root folder the cursor is 0 with no entry behind it.
    if (i < 0 || i >= s->entry_count)
        return;
    const FrontdoorEntry *e = &s->entries[i];
    // The new path is built apart from s->browser, since snprintf may not read from the buffer it
    // writes. e points into the list that frontdoor_list_folder rewrites, so it must not be used
    // after that call.
    char path[LAUNCHER_PATH_BYTES];
    if (e->folder) {
        if (strcmp(e->name, "..") == 0)
            frontdoor_folder_of(s->browser, path, sizeof path);
        else if (!launcher_join_path(path, sizeof path, s->browser, e->name, "/"))
            return;
        snprintf(s->browser, sizeof s->browser, "%s", path);
        frontdoor_list_folder(s);
        s->cursor[FRONTDOOR_DISC] = s->scroll[FRONTDOOR_DISC] = 0;
        return;
    }
    if (!launcher_join_path(path, sizeof path, s->browser, e->name, "/"))
        return;
    // s->disc points at the config's own buffer, so the caller of frontdoor_run sees the choice.
    // Being a pointer, it needs its size spelled out; sizeof would give the size of the pointer.
    snprintf(s->disc, LAUNCHER_PATH_BYTES, "%s", path);
    char why[200];
    if (app_check_disc(s->disc, why, sizeof why))
        snprintf(s->message, sizeof s->message, "Disc: %.240s", e->name);
    else
        snprintf(s->message, sizeof s->message, "Not a Korvane 7 disc: %s", why);
}

// Enter and clicks both end here. With no page open it acts on the dock item: START there starts
// the game at once instead of opening its page.
void frontdoor_activate(FrontdoorState *s)
{
    if (s->page < 0) {
        if (s->dock == FRONTDOOR_EXIT)
            s->quit = 1;
        else if (s->dock == FRONTDOOR_START)
            frontdoor_start_game(s);
        else
            frontdoor_open_page(s, s->dock);
        return;
    }
    int i = s->cursor[s->page];
    // With no mods the cursor is still 0; the count test keeps it from reaching mods[0], and no
    // other branch matches.
    if (s->page == FRONTDOOR_MODS && i < s->mod_count) {
        if (s->mods[i].archive)
            frontdoor_install_mod(s, i);
        else
            frontdoor_toggle_mod(s, i);
    } else if (s->page == FRONTDOOR_START) {
        frontdoor_start_game(s);
    } else if (s->page == FRONTDOOR_DISC) {
        frontdoor_activate_disc(s);
    }
}

void frontdoor_handle_key(FrontdoorState *s, int32_t key)
{
    int open = s->page >= 0;
    // True when the cursor stands on a listed mod; it guards the three keys that hand a mod index
    // on.
    int mod = open && s->page == FRONTDOOR_MODS && s->cursor[FRONTDOOR_MODS] < s->mod_count;
    switch (key) {
    case SDLK_ESCAPE:
        // The first Escape closes the page, and one more on the bare dock quits.
        if (open) {
            s->page = -1;
        } else {
            s->message[0] = 0;
            s->quit = 1;
        }
        break;
    case SDLK_RIGHT:
    case SDLK_LEFT:
        if (!open) {
            s->message[0] = 0;
            // Adding one less than the item count steps left without going below zero: from item 0
            // of 5, (0 + 4) % 5 is 4, which is EXIT.
            s->dock = (s->dock + (key == SDLK_RIGHT ? 1 : FRONTDOOR_DOCK_ITEMS - 1)) % FRONTDOOR_DOCK_ITEMS;
        }
        break;
    case SDLK_DOWN:
    case SDLK_UP:
        if (open) {
            // The cursor may leave the list for a moment; the clamp brings it back, so it stops at
            // the ends and does not wrap.
            s->cursor[s->page] += key == SDLK_DOWN ? 1 : -1;
            frontdoor_clamp_cursor(s);
        }
        break;
    case SDLK_SPACE:
        if (mod)
            frontdoor_toggle_mod(s, s->cursor[FRONTDOOR_MODS]);
        break;
    case SDLK_d:
    case SDLK_F2:
        if (mod)
            frontdoor_show_mod_folder(s, s->cursor[FRONTDOOR_MODS]);
        break;
    case SDLK_DELETE:
        if (mod)
            frontdoor_delete_mod(s, s->cursor[FRONTDOOR_MODS]);
        break;
    case SDLK_RETURN:
    case SDLK_KP_ENTER:
        frontdoor_activate(s);
        break;
    default:
        break;
    }
}

// Centre of a dock item, shared by drawing and hit testing so that both agree. Four slots of 132
// make 528, and 66 is half a slot: at width 1280 the centres are 442, 574, 706 and 838, with EXIT
// apart at 1190.
int frontdoor_dock_x(const FrontdoorState *s, int item)
{
    if (item == FRONTDOOR_EXIT)
        return s->width - 90;
    return (s->width - 528) / 2 + 66 + 132 * item;
}

static void frontdoor_click(FrontdoorState *s, int x, int y)
{
    // The dock is tested before the panel because they overlap: its boxes start at height - 210
    // while the panel runs to height - 110, and the dock is also painted on top. The first click
    // picks an item and closes any page; a second one activates it.
    for (int j = 0; j < FRONTDOOR_DOCK_ITEMS; j++)
        if (abs(x - frontdoor_dock_x(s, j)) <= 58 && y >= s->height - 210 && y <= s->height - 82) {
            if (s->dock == j && s->page < 0) {
                frontdoor_activate(s);
            } else {
                s->dock = j;
                s->page = -1;
            }
            return;
        }
    int x0 = (s->width - 560) / 2;
    if (s->page < 0 || x < x0 || x >= x0 + 560 || y < 232 || y > s->height - 110)
        return;
    // The START page has no rows, so a click anywhere in its panel starts the game.
    if (s->page == FRONTDOOR_START) {
        frontdoor_start_game(s);
        return;
    }
    int row = (y - 232) / 34 + s->scroll[s->page];
    if (row < frontdoor_list_length(s)) {
        s->cursor[s->page] = row;
        frontdoor_clamp_cursor(s);
        frontdoor_activate(s);
    }
}

// Returns 1 for yes and 0 for no. An answer of 0 or more from plat_confirm is taken as it is, and
// no box is shown.
int frontdoor_confirm(FrontdoorState *s, const char *title, const char *text)
{
    int scripted = plat_confirm(title, text, 1);
    if (scripted >= 0)
        return scripted;
    const SDL_MessageBoxButtonData buttons[2] = {
        {SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT, 0, "No"},
        {SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT, 1, "Yes"},
    };
    SDL_MessageBoxData box = {SDL_MESSAGEBOX_WARNING, s->window, title, text, 2, buttons, nullptr};
    // A box that fails, or is closed without a button, counts as No, since nothing but an answer
    // of 1 passes.
    int answer = 0;
    return SDL_ShowMessageBox(&box, &answer) == 0 && answer == 1;
}

/* ------------------------------------------------------------------ */
/* The window                                                           */

static void frontdoor_handle_event(FrontdoorState *s, const SDL_Event *e)
{
    if (e->type == SDL_QUIT) {
        // Set here as well, so that closing the window overrides a result left by an earlier event
        // of the same batch.
        s->result = 0;
        s->quit = 1;
    } else if (e->type == SDL_KEYDOWN) {
        if (e->key.keysym.sym == SDLK_F11) {
            s->fullscreen = !s->fullscreen;
            SDL_SetWindowFullscreen(s->window, s->fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
        } else {
            frontdoor_handle_key(s, e->key.keysym.sym);
        }
    } else if (e->type == SDL_WINDOWEVENT && (e->window.event == SDL_WINDOWEVENT_RESIZED ||
                                              e->window.event == SDL_WINDOWEVENT_SIZE_CHANGED)) {
        // The layout and the click tests work from these two fields, so they have to follow each
        // change of size, whether the user or the program caused it.
        SDL_GetWindowSize(s->window, &s->width, &s->height);
    } else if (e->type == SDL_MOUSEBUTTONDOWN && e->button.button == SDL_BUTTON_LEFT) {
        frontdoor_click(s, e->button.x, e->button.y);
    }
}

/* The pixels of one frame: drawn into a picture of the renderer's own
 * (a window's pixels that another window covers cannot be read back),
 * then shown in the window. Null when that fails. */
static uint8_t *frontdoor_read_frame(FrontdoorState *s, int *w, int *h)
{
    // The output size is in renderer pixels and can differ from the window size. An empty output
    // makes no texture, and the frame is then drawn directly.
    SDL_GetRendererOutputSize(s->renderer, w, h);
    SDL_Texture *target = *w > 0 && *h > 0 ? SDL_CreateTexture(s->renderer, SDL_PIXELFORMAT_ABGR8888,
                                                               SDL_TEXTUREACCESS_TARGET, *w, *h)
                                           : nullptr;
    uint8_t *pixels = target ? (uint8_t *)malloc((size_t)*w * (size_t)*h * 4) : nullptr;
    if (pixels && SDL_SetRenderTarget(s->renderer, target) == 0) {
        frontdoor_draw(s);
        // The read has to come while the texture is still the target. Afterwards the target is
        // reset and the picture copied over, so the caller's present shows this frame. The caller
        // frees the pixels.
        if (SDL_RenderReadPixels(s->renderer, nullptr, SDL_PIXELFORMAT_ABGR8888, pixels, *w * 4) != 0) {
            free(pixels);
            pixels = nullptr;
        }
        SDL_SetRenderTarget(s->renderer, nullptr);
        SDL_RenderCopy(s->renderer, target, nullptr, nullptr);
    } else {
        free(pixels);
        pixels = nullptr;
        frontdoor_draw(s);
    }
    if (target)
        SDL_DestroyTexture(target);
    return pixels;
}

/* This frame drawn, and written as a PNG file. */
static void frontdoor_shot_frame(FrontdoorState *s, const char *path)
{
    int w = 0, h = 0;
    uint8_t *pixels = frontdoor_read_frame(s, &w, &h);
    if (!pixels) {
        fprintf(stderr, "launcher: could not read the frame back\n");
        return;
    }
    int ok = app_write_png(path, pixels, w, h);
    free(pixels);
    if (ok)
        fprintf(stderr, "launcher: wrote %s (%dx%d)\n", path, w, h);
    else
        fprintf(stderr, "launcher: could not write %s\n", path);
}

static void frontdoor_close_window(FrontdoorState *s)
{
    if (s->renderer)
        SDL_DestroyRenderer(s->renderer);
    s->renderer = nullptr;
    video_shutdown();
}

// The one way out when start-up fails. The format must take exactly one string. The SDL error is
// read before the clean-up, which could replace it. s is freed here, so callers return the -1 at
// once.
static int frontdoor_fail(FrontdoorState *s, const char *format)
{
    fprintf(stderr, format, SDL_GetError());
    frontdoor_font_free(s->body);
    frontdoor_font_free(s->title);
    frontdoor_close_window(s);
    free(s);
    return -1;
}

/* The state before the window: folders, the page asked for, the mods. */
static void frontdoor_prepare(FrontdoorState *s, LauncherConfig *config)
{
    s->config = config;
    s->disc = config->disc;
    // Zero is the DISC page and also the first mod, so both "none" values need -1; a 0 in
    // mod_picture_entry would keep the first mod's picture from loading.
    s->page = -1;
    s->mod_picture_entry = -1;
    // SDL ends this path with a separator, which frontdoor_load_background relies on when it
    // appends file names.
    char *base = SDL_GetBasePath();
    if (base)
        snprintf(s->program_folder, sizeof s->program_folder, "%s", base);
    SDL_free(base);
    if (mods_folder_path(s->mods_folder, sizeof s->mods_folder)) {
        // The parent of the mods folder with its separator kept: "/data/mods" gives "/data/".
        snprintf(s->user_root, sizeof s->user_root, "%s", s->mods_folder);
        char *slash = strrchr(s->user_root, '/'), *back = strrchr(s->user_root, '\\');
        char *last = slash > back ? slash : back;
        if (last)
            last[1] = 0;
    }
    frontdoor_folder_of(config->disc[0] ? config->disc : s->program_folder, s->browser, sizeof s->browser);
    const LauncherLaunch *launch = launcher_launch();
    // The page is set directly because the lists are not filled yet. A name that matches nothing
    // leaves the page closed and the dock on its first item.
    for (int i = 0; i < 4; i++)
        if (launcher_names_equal_nocase(launch->page, frontdoor_page_names[i]))
            s->dock = s->page = i;
    frontdoor_list_mods(s);
    if (launch->install) {
        frontdoor_install_all(s);
        frontdoor_list_mods(s);
    }
    if (s->page == FRONTDOOR_MODS)
        frontdoor_print_mods(s);
}

static int frontdoor_open_window(FrontdoorState *s)
{
    VideoConfig window = {};
    window.width = 1280;
    window.height = 800;
    s->window = video_open_window(&window);
    if (!s->window)
        return 0;
    SDL_SetWindowTitle(s->window, "KIVO ENGINE");
    SDL_SetWindowMinimumSize(s->window, 900, 560);
    // The window may not get the size asked for, so the real one is read back before the first
    // layout.
    SDL_GetWindowSize(s->window, &s->width, &s->height);
    return 1;
}

int frontdoor_run(LauncherConfig *config)
{
    FrontdoorState *s = (FrontdoorState *)calloc(1, sizeof *s);
    if (!s || !config) {
        free(s);
        return -1;
    }
    // Runs before SDL starts, so an install asked for at launch is done before a window opens.
    frontdoor_prepare(s, config);
    // Tells SDL that the program has its own main; it has to come before SDL_Init.
    SDL_SetMainReady();
    if (SDL_Init(SDL_INIT_VIDEO) != 0)
        return frontdoor_fail(s, "launcher: SDL_Init failed: %s\n");
    if (!frontdoor_open_window(s))
        return frontdoor_fail(s, "launcher: no window: %s\n");
    s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_ACCELERATED);
    if (!s->renderer)
        s->renderer = SDL_CreateRenderer(s->window, -1, SDL_RENDERER_SOFTWARE);
    if (!s->renderer)
        return frontdoor_fail(s, "launcher: no renderer: %s\n");
    s->body = frontdoor_font_load(launcher_face_body, (long)launcher_face_body_size);
    s->title = frontdoor_font_load(launcher_face_title, (long)launcher_face_title_size);
    // The precision of zero takes up the SDL error argument and prints nothing of it.
    if (!s->body || !s->title)
        return frontdoor_fail(s, "launcher: the embedded typefaces did not load%.0s\n");
    frontdoor_list_folder(s);
    frontdoor_list_mods(s);
    frontdoor_load_background(s);
    // One digit from 0 to 3 opens that page and wins over the page asked for at launch. This waits
    // until both lists are filled, because opening a page clamps its cursor and may print the
    // mods.
    const char *page = getenv("KIVO_LAUNCHER_PAGE");
    if (page && page[0] >= '0' && page[0] <= '3' && !page[1])
        frontdoor_open_page(s, page[0] - '0');
    fprintf(stderr, "launcher: KIVO ENGINE front door, %d folder entries, %d mods, dock %s, page %s\n",
            s->entry_count, s->mod_count, frontdoor_dock_names[s->dock],
            s->page >= 0 ? frontdoor_page_names[s->page] : "none");

    const char *shot = launcher_launch()->shot[0] ? launcher_launch()->shot : nullptr;
    for (int frame = 1; !s->quit; frame++) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            frontdoor_handle_event(s, &e);
        // Two ordinary frames are shown first; the third is written to the file, still presented,
        // and ends the loop.
        if (shot && frame == 3) {
            frontdoor_shot_frame(s, shot);
            s->quit = 1;
        } else {
            frontdoor_draw(s);
        }
        SDL_RenderPresent(s->renderer);
        SDL_Delay(16);
    }
    // Kept aside because s is freed before the return.
    int result = s->result;
    // The textures belong to the renderer and have to go before it does.
    if (s->background)
        SDL_DestroyTexture(s->background);
    if (s->mod_picture)
        SDL_DestroyTexture(s->mod_picture);
    frontdoor_font_free(s->body);
    frontdoor_font_free(s->title);
    SDL_DestroyRenderer(s->renderer);
    // With result 1 the renderer is released but the video shutdown is left out.
    if (result != 1)
        video_shutdown();
    free(s);
    return result;
}
