/*
 * launcher_local.h: what the launcher's files share: the embedded faces
 * and logos, the front door's state with its mod list, and the small text
 * helpers.
 */
#ifndef KIVO_FRONTEND_LAUNCHER_LOCAL_H
#define KIVO_FRONTEND_LAUNCHER_LOCAL_H

#include "frontend/launcher/launcher.h"

#include "platform/host/host.h"

#include <stdio.h>

/* The embedded files (generated at build time). */
extern const unsigned char launcher_face_body[];  /* DejaVu Sans */
extern const size_t launcher_face_body_size;
extern const unsigned char launcher_face_title[]; /* DejaVu Sans Condensed Bold */
extern const size_t launcher_face_title_size;
extern const unsigned char launcher_logo_black[];
extern const size_t launcher_logo_black_size;
extern const unsigned char launcher_logo_white[];
extern const size_t launcher_logo_white_size;

/* ASCII case-blind comparisons. */
int launcher_names_equal_nocase(const char *a, const char *b);
int launcher_ends_with_nocase(const char *name, const char *suffix);
/* "<folder><separator><name>", no separator after one already there; 0
 * when it does not fit. */
int launcher_join_path(char *out, size_t size, const char *folder, const char *name, const char *separator);
/* An environment variable of this process, seen by getenv. */
int launcher_set_environment(const char *name, const char *value);

/* The glyphs of the launcher font without its texture; with `coverage`
 * (512 x 512 bytes) the baked coverage too. 1 when baked. */
int launcher_font_bake_glyphs(uint8_t *coverage);

/* ------------------------------------------------------------------ */
/* Front door text (SDL's 2D renderer)                                  */

typedef struct SDL_Renderer SDL_Renderer;
typedef struct SDL_Texture SDL_Texture;
typedef struct SDL_Window SDL_Window;

enum { FRONTDOOR_GLYPHS = 95, FRONTDOOR_SIZES_MAX = 8 };

typedef struct FrontdoorGlyph {
    int32_t x, y, width, height; /* the cell's bitmap in the atlas */
    int32_t x_offset, y_offset;  /* from the pen and the top of the line */
    int32_t advance;
} FrontdoorGlyph;

typedef struct FrontdoorSize {
    int32_t pixel_height;
    float scale;
    int32_t ascent, descent, line_height;
    FrontdoorGlyph glyphs[FRONTDOOR_GLYPHS];
    int32_t atlas_width, atlas_height;
    uint8_t *atlas; /* RGBA: white with the coverage as alpha */
    SDL_Texture *texture;
} FrontdoorSize;

typedef struct FrontdoorFace FrontdoorFace;

FrontdoorFace *frontdoor_font_load(const unsigned char *data, long length);
FrontdoorSize *frontdoor_font_size(FrontdoorFace *face, int pixel_height);
FrontdoorSize *frontdoor_font_bake(FrontdoorFace *face, int pixel_height);
int32_t frontdoor_font_size_count(const FrontdoorFace *face);
void frontdoor_text_draw(SDL_Renderer *renderer, FrontdoorSize *size, int x, int y, const char *text, int spacing,
                         uint32_t rgba);
int frontdoor_text_width(const FrontdoorSize *size, const char *text, int spacing);
/* The text cut to a width: the longest prefix that fits, its last two
 * bytes ".." (unchanged when it fits). */
void frontdoor_text_clip(const FrontdoorSize *size, const char *text, int spacing, int width, char *out,
                         size_t out_size);
void frontdoor_font_free(FrontdoorFace *face);

/* ------------------------------------------------------------------ */
/* Front door state                                                     */

enum {
    FRONTDOOR_ENTRIES_MAX = 256,
    FRONTDOOR_ENTRY_NAME_BYTES = 512,
    FRONTDOOR_MODS_MAX = 32,
    FRONTDOOR_MOD_NAME_BYTES = 256,
    FRONTDOOR_MOD_PATH_BYTES = 1400,
    FRONTDOOR_MESSAGE_BYTES = 256,
    FRONTDOOR_ROWS = 9,
    FRONTDOOR_DOCK_ITEMS = 5
};

enum { FRONTDOOR_DISC = 0, FRONTDOOR_MODS, FRONTDOOR_OPTIONS, FRONTDOOR_START, FRONTDOOR_EXIT };

typedef struct FrontdoorEntry {
    char name[FRONTDOOR_ENTRY_NAME_BYTES];
    int32_t folder;
} FrontdoorEntry;

typedef struct FrontdoorMod {
    char name[FRONTDOOR_MOD_NAME_BYTES];
    char path[FRONTDOOR_MOD_PATH_BYTES];
    int32_t on;
    int32_t archive; /* a ".zip" not installed yet */
} FrontdoorMod;

typedef struct FrontdoorState {
    SDL_Window *window;
    SDL_Renderer *renderer;
    int32_t width, height, fullscreen;
    FrontdoorFace *body, *title;
    SDL_Texture *background;
    int32_t background_width, background_height;
    SDL_Texture *mod_picture;
    int32_t mod_picture_entry; /* the entry it belongs to, -1 none */
    int32_t mod_picture_width, mod_picture_height;
    int32_t dock;              /* FRONTDOOR_DISC .. FRONTDOOR_EXIT */
    int32_t page;              /* -1 none, else FRONTDOOR_DISC .. FRONTDOOR_START */
    int32_t cursor[4], scroll[4];
    LauncherConfig *config;
    char *disc;                /* the config's disc field */
    char program_folder[LAUNCHER_PATH_BYTES];
    char mods_folder[LAUNCHER_PATH_BYTES]; /* "" without a user root */
    char user_root[LAUNCHER_PATH_BYTES];   /* with its trailing separator */
    char browser[LAUNCHER_PATH_BYTES];
    FrontdoorEntry entries[FRONTDOOR_ENTRIES_MAX];
    int32_t entry_count;
    FrontdoorMod mods[FRONTDOOR_MODS_MAX];
    int32_t mod_count;
    char message[FRONTDOOR_MESSAGE_BYTES];
    int32_t result;
    int32_t quit;
} FrontdoorState;

/* The mods manager (SDL-free but for the delete question). */
void frontdoor_list_mods(FrontdoorState *state);
void frontdoor_list_folder_mods(FrontdoorState *state, const char *folder);
/* The mods.ini rules over a file's text: every listed entry whose name
 * equals a line is switched on. */
void frontdoor_apply_mods_ini(FrontdoorState *state, const char *text, size_t length);
/* mods.ini's text for the entries that are on (malloc'd, with its length). */
char *frontdoor_mods_ini_text(const FrontdoorState *state, size_t *length);
void frontdoor_print_mods(const FrontdoorState *state);
int frontdoor_install_mod(FrontdoorState *state, int index);
void frontdoor_install_all(FrontdoorState *state);
void frontdoor_start_game(FrontdoorState *state);
int frontdoor_delete_tree(const char *path);
void frontdoor_delete_mod(FrontdoorState *state, int index);
void frontdoor_toggle_mod(FrontdoorState *state, int index);
void frontdoor_show_mod_folder(FrontdoorState *state, int index);
/* The mod's mod.txt value, or `fallback`. */
void frontdoor_mod_value(const FrontdoorMod *mod, const char *key, char *out, size_t size, const char *fallback);
/* The question before a delete: the scripted answer, else a real yes/no
 * box; 1 yes. */
int frontdoor_confirm(FrontdoorState *state, const char *title, const char *text);

/* The DISC page and the cursors. */
void frontdoor_list_folder(FrontdoorState *state);
void frontdoor_clamp_cursor(FrontdoorState *state);
void frontdoor_activate(FrontdoorState *state);
void frontdoor_handle_key(FrontdoorState *state, int32_t key);
void frontdoor_open_page(FrontdoorState *state, int page);
/* The folder part of a path (cut at its last '/' or '\'), kept whole when
 * it has none. */
void frontdoor_folder_of(const char *path, char *out, size_t size);

/* Drawing. */
void frontdoor_load_background(FrontdoorState *state);
void frontdoor_load_mod_image(FrontdoorState *state, int index);
void frontdoor_draw(FrontdoorState *state);
void frontdoor_draw_page(FrontdoorState *state);
void frontdoor_draw_mods_page(FrontdoorState *state, int x0);
void frontdoor_draw_dock(FrontdoorState *state);
void frontdoor_draw_pointer(FrontdoorState *state, int x, int y);
void frontdoor_fill_ring(SDL_Renderer *renderer, int cx, int cy, int outer, int inner);
void frontdoor_fill_polygon(SDL_Renderer *renderer, const float *xy, int points);
void frontdoor_draw_hline(SDL_Renderer *renderer, int x, int y, int width);
/* Text in a style (0..2 body 17/21/22, 3 title 24 spaced 2, 4 title 54). */
void frontdoor_text_style(FrontdoorState *state, int x, int y, const char *text, int style, uint8_t red,
                          uint8_t green, uint8_t blue);
void frontdoor_text_clipped(FrontdoorState *state, int x, int y, const char *text, int style, int width,
                            uint8_t red, uint8_t green, uint8_t blue);
int frontdoor_style_width(FrontdoorState *state, const char *text, int style);
/* The dock item's centre x. */
int frontdoor_dock_x(const FrontdoorState *state, int item);

#endif
