/*
 * pages_rows.cpp: the options page's model: which rows each tab lists,
 * their labels, value texts and hints, and what a step of each does.
 * Option rows go through the program's option rows; the room's rows
 * keep launcher.ini up to date; the volume and controller rows edit the
 * studio's video.ini record.
 */
#include "frontend/studio/pages/pages.h"

#include "frontend/launcher/launcher.h"
#include "frontend/options/options.h"
#include "platform/app/app.h"

#include <stdio.h>
#include <string.h>

// Turns a tab number into a list of row ids, and each id into its label, value text, hint and
// step. Ids from 0 up to the option row count index the program's option table; the studio's own
// rows use STUDIO_ROW_ ids and are handled by switches and range tests. Volume and controller rows
// share the pad settings record, loaded before each use here, while theme, light and scene change
// through studio_room_step rather than studio_row_step. Texts are built into the caller's buffer.
static const char *const studio_titles[STUDIO_CATEGORIES] = {"GENERAL", "VIDEO",    "INTERFACE", "SOUND",
                                                               "CONTROLS", "QUALITY", "TWEAKS",    "ADVANCED"};

// Indexed by id minus STUDIO_ROW_VOLUME, the same index that picks the entry in the pad settings'
// volumes, so the order here must match that array.
static const char *const studio_volume_names[SETTINGS_VOLUME_COUNT] = {
    "Menu Music", "Menu Effects", "Race Music", "Race Effects", "Replay Music", "Replay Effects", "Slide Show Music"};

/* ADVANCED's graphics rows, by label, before the Interface rows. */
static const char *const studio_advanced_labels[] = {
    "3D Resolution", "Realistic Lighting", "Material Shading", "Shadow Maps", "Car Shadows", "Reflection Quality",
    "Anti-Aliasing", "HDR",           "Sun Rays",         "Ambient Occlusion", "Night Sky"};

static OptionsFrontend *studio_front(void)
{
    return options_frontend(app_settings());
}

const char *studio_category_title(int category)
{
    return category >= 0 && category < STUDIO_CATEGORIES ? studio_titles[category] : "";
}

// Returns the new count, so calls chain. Once the list is full, further ids are dropped silently
// and the count stays at STUDIO_CATEGORY_ROWS, which keeps the writes inside the caller's array.
static int studio_add(int32_t ids[STUDIO_CATEGORY_ROWS], int count, int32_t id)
{
    if (count < STUDIO_CATEGORY_ROWS)
        ids[count++] = id;
    return count;
}

// Appends the matching rows in option table order, comparing the category text exactly; a category
// that no row carries leaves the count unchanged.
static int studio_add_category(int32_t ids[STUDIO_CATEGORY_ROWS], int count, const char *category)
{
    for (int32_t row = 0; row < options_row_count(); row++)
        if (strcmp(options_row(row)->category, category) == 0)
            count = studio_add(ids, count, row);
    return count;
}

// Fills ids in display order and returns how many were written; a category outside 0..7 gives 0
// and leaves ids untouched.
int studio_category_rows(int category, int32_t ids[STUDIO_CATEGORY_ROWS])
{
    AppSettings *settings = app_settings();
    OptionsFrontend *front = studio_front();
    int count = 0;
    switch (category) {
    case 0:
        count = studio_add(ids, count, STUDIO_ROW_THEME);
        count = studio_add(ids, count, STUDIO_ROW_LIGHT);
        count = studio_add(ids, count, STUDIO_ROW_SCENE);
        if (settings && settings->live.preset_tools) {
            count = studio_add(ids, count, STUDIO_ROW_IMPORT);
            count = studio_add(ids, count, STUDIO_ROW_EXPORT);
        }
        return studio_add_category(ids, count, "General");
    case 1: return studio_add_category(ids, count, "Video");
    case 2: return studio_add_category(ids, count, "Interface");
    case 3:
        for (int32_t i = 0; i < SETTINGS_VOLUME_COUNT; i++)
            count = studio_add(ids, count, STUDIO_ROW_VOLUME + i);
        count = studio_add(ids, count, STUDIO_ROW_MUSIC);
        return studio_add_category(ids, count, "Sound");
    case 4:
        // The inclusive bound adds BINDING_FUNCTIONS + 1 ids: the player row, then one per
        // function. This relies on the binding ids following STUDIO_ROW_PLAYER without a gap.
        for (int32_t i = 0; i <= BINDING_FUNCTIONS; i++)
            count = studio_add(ids, count, STUDIO_ROW_PLAYER + i);
        return count;
    case 5: return studio_add_category(ids, count, "Quality");
    case 6: {
        // Without a front-end the group counts as open, so every tweak is listed. While it is
        // closed, only OPTIONS_ROW_SPEED itself and the rows beyond the nine after it pass the
        // test below.
        int closed = front && !front->screen.speed_open;
        for (int32_t row = OPTIONS_TWEAKS_FIRST; row < OPTIONS_TWEAKS_FIRST + OPTIONS_TWEAKS_COUNT; row++)
            if (!closed || row == OPTIONS_ROW_SPEED || row > OPTIONS_ROW_SPEED + 9)
                count = studio_add(ids, count, row);
        return count;
    }
    case 7:
        // The label table is the outer loop, so its order decides the display order, not the
        // option table's. The first row with a label wins, and a label without a row is skipped.
        for (const char *label : studio_advanced_labels)
            for (int32_t row = 0; row < options_row_count(); row++)
                if (strcmp(options_row(row)->label, label) == 0) {
                    count = studio_add(ids, count, row);
                    break;
                }
        return studio_add_category(ids, count, "Interface");
    default: return 0;
    }
}

// The functions below test this before their own ids, so a STUDIO_ROW_ id must lie outside
// 0..count - 1 or it would be taken for an option row.
static int studio_is_option_row(int32_t id)
{
    return id >= 0 && id < options_row_count();
}

const char *studio_row_label(int32_t id)
{
    if (studio_is_option_row(id))
        return options_row(id)->label;
    switch (id) {
    case STUDIO_ROW_THEME: return "Theme";
    case STUDIO_ROW_LIGHT: return "Light Colour";
    case STUDIO_ROW_SCENE: return "Scene";
    case STUDIO_ROW_MUSIC: return "Open Music Folder";
    case STUDIO_ROW_PLAYER: return "Controller";
    case STUDIO_ROW_IMPORT: return "Import preset...";
    case STUDIO_ROW_EXPORT: return "Export preset...";
    default: break;
    }
    if (studio_row_is_volume(id))
        return studio_volume_names[id - STUDIO_ROW_VOLUME];
    if (studio_row_is_binding(id))
        return binding_function_name(id - STUDIO_ROW_BINDING);
    return "";
}

static const char *studio_option_value(int32_t id, char *out, size_t size)
{
    AppSettings *settings = app_settings();
    OptionsFrontend *front = studio_front();
    const OptionRow *row = options_row(id);
    if (!settings) {
        snprintf(out, size, "-");
        return out;
    }
    int32_t index = options_row_get(settings, id);
    if (strcmp(row->label, "3D Resolution") == 0) {
        static const int32_t percent[6] = {35, 50, 65, 75, 100, 125}, frames[6] = {143, 119, 99, 88, 65, 0};
        // The index is clamped to the tables: below 0 reads as entry 0 (35%), above 5 as entry 4
        // (100%). Entry 5 has a frame count of 0, which selects the plain "125%" text without an
        // estimate.
        int i = index < 0 ? 0 : index > 5 ? 4 : index;
        if (frames[i])
            snprintf(out, size, "%d%%  (about %d fps on the reference card)", percent[i], frames[i]);
        else
            snprintf(out, size, "%d%%", percent[i]);
        return out;
    }
    // The preset row shows the stored preset name instead of a choice text, so that it can also
    // tell when settings have been modified.
    if (id == OPTIONS_ROW_PRESET && front) {
        snprintf(out, size, "%s%s", front->store.preset, front->store.modified ? " (modified)" : "");
        return out;
    }
    // An index outside the row's choices shows "-" rather than reading past the array.
    snprintf(out, size, "%s", index >= 0 && index < row->choice_count ? row->choices[index] : "-");
    return out;
}

const char *studio_row_value_text(int32_t id, int dark, int light, char *out, size_t size)
{
    if (studio_is_option_row(id))
        return studio_option_value(id, out, size);
    const char *text = "";
    // Declared outside the switch because text may point into it until the final snprintf.
    char number[32];
    switch (id) {
    case STUDIO_ROW_THEME: text = dark ? "Dark" : "Light"; break;
    case STUDIO_ROW_LIGHT: text = studio_light_name(light); break;
    case STUDIO_ROW_SCENE: text = scene_name(scene_selected()); break;
    case STUDIO_ROW_MUSIC: text = "Open Folder..."; break;
    case STUDIO_ROW_PLAYER: text = studio_picker_player() ? "Player 2" : "Player 1"; break;
    case STUDIO_ROW_IMPORT: text = "Choose File..."; break;
    case STUDIO_ROW_EXPORT: text = "Save As..."; break;
    default:
        if (studio_row_is_volume(id)) {
            studio_load_pad_settings();
            int32_t volume = studio_pad_settings()->volumes[id - STUDIO_ROW_VOLUME];
            // Volumes run 0..128, and adding 64, half the divisor, rounds to the nearest percent:
            // 24 gives (2400 + 64) / 128 = 19, where plain division would give 18.
            snprintf(number, sizeof number, "%d%%", (volume * 100 + 64) / 128);
            text = number;
        } else if (studio_row_is_binding(id)) {
            studio_load_pad_settings();
            // The map is rebuilt from the selected player's pad on each call, so switching player
            // or changing a mapping shows at once.
            BindingMap map;
            binding_map_from_pad(&map, &studio_pad_settings()->pads[studio_picker_player()]);
            int function = id - STUDIO_ROW_BINDING;
            text = binding_choice_name(function, binding_current_choice(&map, function));
        }
        break;
    }
    snprintf(out, size, "%s", text);
    return out;
}

// Option rows and most studio rows prefix the hint with their label. An id that nothing matches
// yields an empty string, still written to out.
const char *studio_row_hint_text(int32_t id, char *out, size_t size)
{
    OptionsFrontend *front = studio_front();
    if (studio_is_option_row(id)) {
        snprintf(out, size, "%s: %s", options_row(id)->label, options_row(id)->hint);
        return out;
    }
    const char *text = "";
    switch (id) {
    case STUDIO_ROW_MUSIC:
        text = "Open Music Folder: Add WAV, MP3, FLAC, OGG or M4A files here, then reopen Jukebox.";
        break;
    case STUDIO_ROW_IMPORT:
    case STUDIO_ROW_EXPORT:
        // A message left in the front-end replaces the standing hint for both preset rows until it
        // is emptied.
        text = front && front->message[0]
                   ? front->message
                   : "Import or export a personal preset file. Display and save paths stay local.";
        break;
    case STUDIO_ROW_THEME: text = "Theme: The room in light or dark."; break;
    case STUDIO_ROW_LIGHT: text = "Light Colour: The room's light; it shows on the car and the floor."; break;
    case STUDIO_ROW_SCENE:
        text = "Scene: What stands behind the car: the room, a Photo Outing place or a course from the disc.";
        break;
    case STUDIO_ROW_PLAYER: text = "Controller: Whose buttons the list below sets."; break;
    default:
        if (studio_row_is_binding(id)) {
            snprintf(out, size, "%s: Open the list, choose a button and confirm. Cancel keeps the current mapping.",
                     binding_function_name(id - STUDIO_ROW_BINDING));
            return out;
        }
        if (studio_row_is_volume(id)) {
            snprintf(out, size, "%s: The game's own volume for it.", studio_volume_names[id - STUDIO_ROW_VOLUME]);
            return out;
        }
        break;
    }
    snprintf(out, size, "%s", text);
    return out;
}

/* The Music folder beside the settings file, shown in the file manager;
 * a failure lands in the settings' message. */
static void studio_open_music_folder(void)
{
    OptionsFrontend *front = studio_front();
    const char *settings_path = app_settings_path();
    char folder[1400];
    const char *failure = nullptr;
    // An empty settings path is passed as null. Opening is tried only after creation succeeded,
    // since folder is filled by that first call.
    if (!app_music_create_folder(settings_path && settings_path[0] ? settings_path : nullptr, folder, sizeof folder))
        failure = "Could not create the Music folder. Check folder permissions.";
    else if (!launcher_open_folder(folder))
        failure = "Could not open the Music folder.";
    // Either failure goes to stderr even when there is no front-end to hold the message.
    if (failure) {
        fprintf(stderr, "studio: %s\n", failure);
        if (front)
            snprintf(front->message, sizeof front->message, "%s", failure);
    }
}

// A step moves option and volume rows by its amount; for the other rows handled here it only
// triggers their action, whatever its sign or size. Theme, light and scene ids fall through
// without effect.
void studio_row_step(int32_t id, int step)
{
    AppSettings *settings = app_settings();
    if (studio_is_option_row(id)) {
        if (settings)
            options_row_set(settings, id, options_row_get(settings, id) + step);
        return;
    }
    if (studio_row_is_volume(id)) {
        studio_load_pad_settings();
        int32_t *volume = &studio_pad_settings()->volumes[id - STUDIO_ROW_VOLUME];
        // One step is 8 of 128, so 16 steps go from silent to full. The result is clamped: 124
        // plus one step is 132 and becomes 128. The mark is set even when the value did not move.
        int32_t next = *volume + 8 * step;
        *volume = next < 0 ? 0 : next > 128 ? 128 : next;
        *studio_pad_marks() |= BINDING_MARK_VOLUMES;
        return;
    }
    if (id == STUDIO_ROW_PLAYER) {
        studio_load_pad_settings();
        studio_picker_toggle_player();
    } else if (studio_row_is_binding(id)) {
        // The step changes no mapping by itself; it opens the picker for this function.
        binding_picker_open(id - STUDIO_ROW_BINDING);
    } else if (id == STUDIO_ROW_IMPORT || id == STUDIO_ROW_EXPORT) {
        if (settings)
            preset_choose_file(settings, id == STUDIO_ROW_EXPORT, 0);
    } else if (id == STUDIO_ROW_MUSIC) {
        studio_open_music_folder();
    }
}

// Changes one part of the room's look, applies it to the running studio and then records it. Other
// ids return before anything is applied or written.
void studio_room_step(int32_t id, int step)
{
    int32_t dark, light;
    studio_room_look(&dark, &light);
    if (id == STUDIO_ROW_THEME)
        dark = !dark;
    else if (id == STUDIO_ROW_LIGHT)
        light = (light + 10 + step % 10) % 10;
    else if (id == STUDIO_ROW_SCENE)
        scene_select(nullptr, scene_selected() + step);
    else
        return;
    studio_set_room_look(dark, light);
    studio_apply_room_backdrop();
    LauncherConfig *config = studio_launcher_config();
    // Without a launcher record or a path the look still changes, but it is not saved. The scene
    // is stored by its code rather than its index.
    if (config && config->path[0]) {
        config->theme = dark;
        config->mood = light;
        snprintf(config->scene, sizeof config->scene, "%s", scene_code(scene_selected()));
        settings_write_launcher_ini(config);
    }
}
