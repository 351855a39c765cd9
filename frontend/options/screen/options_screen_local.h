/*
 * options_screen_local.h: what the files of the options screen share: its
 * widget slots with their options, its pages, and the steps of entering,
 * laying out and editing.
 */
#ifndef KIVO_FRONTEND_OPTIONS_SCREEN_LOCAL_H
#define KIVO_FRONTEND_OPTIONS_SCREEN_LOCAL_H

#include "frontend/options/screen/options_screen.h"

/* How a slot's choice index maps onto its option. */
typedef enum OptionsSlotKind {
    SLOT_NONE,       /* shown, but no option behind it */
    SLOT_PLAIN,      /* the field is the index */
    SLOT_RESOLUTION, /* the six sizes; index 6 keeps the size */
    SLOT_SHARPNESS,  /* index x 25 */
    SLOT_SCENE,      /* 35, 50, 65, 75, 100, 125 % */
    SLOT_FOV,        /* through the FOV Amount steps */
    SLOT_BLUR,       /* through the Blur Strength steps */
    SLOT_FIELD,      /* index + 6 */
    SLOT_PRESET,     /* the preset choice */
    SLOT_AUDIO,      /* a store switch, written at OK */
    SLOT_SPEED_OPEN  /* the Sense of Speed open flag */
} OptionsSlotKind;

typedef struct OptionsSlot {
    const char *name;  /* the widget's name; null for a slot no row uses */
    const char *label;
    const char *const *choices;
    int32_t choice_count;
    OptionsSlotKind kind;
    size_t field;      /* SLOT_PLAIN and the stepped kinds: the option field */
    const char *key;   /* SLOT_AUDIO: the store key */
    int32_t page;      /* -1: on no page */
    const char *help;
} OptionsSlot;

enum {
    SLOT_ASPECT = 0, SLOT_WINDOW = 1, SLOT_RESOLUTION_ROW = 2, SLOT_UI_FILTER = 3, SLOT_TEXT = 4, SLOT_VSYNC = 5,
    SLOT_UPSCALING = 6, SLOT_PRESET_ROW = 8, SLOT_AA = 17, SLOT_SCENE_ROW = 18, SLOT_LIGHTING = 25,
    SLOT_SKYBOX = 26, SLOT_SOLAR = 27, SLOT_CYCLE = 28, SLOT_HDR = 29, SLOT_SUN_RAYS = 30, SLOT_AO = 33,
    SLOT_CUSTOM_MUSIC = 34, SLOT_NIGHT_SKY = 40, SLOT_SPEED = 41, SLOT_DYNAMIC_FOV = 42, SLOT_FOV_AMOUNT = 43,
    SLOT_RADIAL_BLUR = 48, SLOT_BLUR_STRENGTH = 49, SLOT_ASSIST = 53, SLOT_PHANTOMS = 54, SLOT_FIELD_SIZE = 55,
    SLOT_SHADOW_FILTER = 56, SLOT_PREVIEW = 57, SLOT_FIELD_ROW = 64, SLOT_FIELD_LABEL = 65, SLOT_FIELD_BARS = 66,
    SLOT_TABLE = 58,          /* slots 0..57 carry a row */
    SLOT_TWEAKS_FIRST = 41,   /* slots 41..55 are option rows 45..59 */
    SLOT_TWEAKS_LAST = 55
};

/* The slots' table, filled on first use (slots 41..55 from the rows). */
const OptionsSlot *options_slot(int32_t slot);

/* The pages: their titles and slots in order (-1 ends a list). */
extern const char *const options_page_titles[OPTIONS_SCREEN_PAGES];
extern const int32_t options_page_slots[OPTIONS_SCREEN_PAGES][16];
enum { OPTIONS_PAGE_PRESETS = 5, OPTIONS_PAGE_TWEAKS = 6 };

/* The record the screen works on (the published one). */
AppSettings *options_screen_settings(void);
OptionsScreenState *options_screen_state(void);

/* A callback's start: the script result 0, and the record's front-end
 * part while the screen is built (else null). */
OptionsFrontend *options_screen_built(AdhocValue *out);

/* The slot of an option menu of the screen, -1 for any other widget. */
int32_t options_screen_slot_of(const UiWidget *widget);
/* A slot's option menu: its choice index, set clamped to its choices. */
int32_t options_screen_value(int32_t slot);
void options_screen_set_value(int32_t slot, int32_t index);

/* Entering and showing (options_screen_pages.cpp). */
void options_screen_set_widgets(AppSettings *settings);
void options_screen_enter_steps(AppSettings *settings);
void options_screen_show_page(int32_t page);
void options_screen_layout_page(void);
void options_screen_update_speed_group(void);
void options_screen_update_field_size(void);
void options_screen_update_preset_buttons(void);
void options_screen_set_tooltip(const char *text);
/* The fifth preset choice: the personal name with " (modified)", or
 * "Modified". */
void options_screen_label_modified(void);
/* The page of the option project whose root has that name, -1 none. */
int32_t options_screen_page_named(UiProject *project, const char *name);
void options_screen_focus(UiWidget *widget);

/* Editing (options_screen_edit.cpp). */
void options_screen_read_widgets(AppSettings *settings);
int32_t options_screen_value_changed(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out);
int32_t options_screen_focus_enter(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                   AdhocValue *argv, AdhocValue *out);
int32_t options_screen_enter(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                             AdhocValue *out);
int32_t options_screen_ok(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                          AdhocValue *out);
int32_t options_screen_cancel(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out);
int32_t options_screen_finalize(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                AdhocValue *out);
int32_t options_screen_noop(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                            AdhocValue *out);
int32_t options_screen_key_press(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out);
int32_t options_screen_preset_button(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                     AdhocValue *argv, AdhocValue *out);
int32_t options_screen_preset_key(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc,
                                  AdhocValue *argv, AdhocValue *out);

#endif
