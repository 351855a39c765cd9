/*
 * options_rows.cpp: the 61 option rows, the program's one description of
 * its user-facing options. Each row turns the settings record into a
 * choice index and a choice back into settings; setting one applies it
 * at once, keeps the applied snapshot equal to the live fields and saves
 * options.ini.
 */
#include "frontend/options/options_local.h"

#include <string.h>

// Marks a row that has no field in AppOptionFields. Offset 0 belongs to a real member, so the
// marker has to be a value that no offset can take.
#define NO_FIELD ((size_t)-1)
// Rows find their field by byte offset, and options_row_get and options_row_apply access it as
// int32_t, so a field named here has to be an int32_t.
#define AT(member) offsetof(AppOptionFields, member)

// Degrees behind the FOV Amount choices, in the order of c_fov. The steps must stay ascending,
// because options_step_index keeps the last one that is not above the value.
const int32_t options_fov_steps[12] = {0, 2, 4, 6, 8, 10, 12, 16, 20, 24, 28, 30};
// Percentages paired by position with c_blur and ascending for the same reason. The presets' 35 is
// index 4.
const int32_t options_blur_steps[10] = {0, 10, 20, 30, 35, 40, 50, 60, 75, 100};
// Paired by position with c_frames: 0 is Off, 1000 is the entry shown as Match Display. The lookup
// wants an exact match, so a limit of 90 shows as Off.
const int32_t options_frame_limits[9] = {0, 30, 60, 72, 120, 144, 165, 240, 1000};
// Width and height pairs in the order of c_resolution. A new size needs an entry in both lists and
// a higher loop bound in options_resolution_index.
const int32_t options_resolutions[6][2] = {{1280, 720}, {1280, 960}, {1600, 900}, {1920, 1080}, {2560, 1440},
                                           {3840, 2160}};
/* The 3D resolution's steps in percent. */
static const int32_t options_scene_steps[6] = {35, 50, 65, 75, 100, 125};

static const char *const c_off_on[] = {"Off", "On"};
static const char *const c_api[] = {"OpenGL", "Vulkan"};
static const char *const c_window[] = {"Windowed", "Full Screen"};
static const char *const c_resolution[] = {"1280 x 720",  "1280 x 960",  "1600 x 900",
                                           "1920 x 1080", "2560 x 1440", "3840 x 2160"};
static const char *const c_aspect[] = {"4:3", "16:9"};
static const char *const c_upscaling[] = {"Native", "FSR Ultra Quality", "FSR Quality", "FSR Balanced",
                                          "FSR Performance"};
static const char *const c_ui_filter[] = {"Smooth", "Sharp", "Original"};
static const char *const c_percent5[] = {"0%", "25%", "50%", "75%", "100%"};
static const char *const c_preset[] = {"Classic", "Enhanced", "Performance", "Toaster", "Modified"};
static const char *const c_frames[] = {"Off",     "30 FPS",  "60 FPS",  "72 FPS",       "120 FPS",
                                       "144 FPS", "165 FPS", "240 FPS", "Match Display"};
// The index goes into the antialiasing field as it stands, so reordering these texts changes what
// existing values mean, among them the 4 that options_fill_preset writes for Edge AA.
static const char *const c_aa[] = {"Original", "Off", "SSAA 150%", "SSAA 200%", "Edge AA"};
static const char *const c_scene[] = {"35%", "50%", "65%", "75%", "100%", "125%"};
static const char *const c_filtering[] = {"Original", "Trilinear", "Anisotropic 4x", "Anisotropic 8x",
                                          "Anisotropic 16x"};
static const char *const c_shadows[] = {"Original", "Projected"};
static const char *const c_material[] = {"Original", "Per-Pixel"};
static const char *const c_reflection[] = {"Original 128", "High 256", "Ultra 512"};
static const char *const c_shadow_maps[] = {"Off (Original)", "Low 512", "High 1024", "Ultra 2048"};
// Entry h below 24 stands for the hour (7 + h) % 24: 5 is 12:00 and 17 is 00:00. Entry 24,
// "Course", names no hour.
static const char *const c_solar[] = {"07:00", "08:00", "09:00", "10:00", "11:00", "12:00", "13:00",
                                      "14:00", "15:00", "16:00", "17:00", "18:00", "19:00", "20:00",
                                      "21:00", "22:00", "23:00", "00:00", "01:00", "02:00", "03:00",
                                      "04:00", "05:00", "06:00", "Course"};
static const char *const c_cycle[] = {"Fixed", "Real Time", "60x"};
static const char *const c_sun_rays[] = {"Off", "Screen Space", "Volumetric"};
static const char *const c_tiles[] = {"Original", "By Player"};
static const char *const c_shadow_filter[] = {"Soft", "Fast"};
static const char *const c_open[] = {"Closed", "Open"};
static const char *const c_fov[] = {"0°", "2°", "4°", "6°", "8°", "10°", "12°", "16°", "20°", "24°", "28°", "30°"};
static const char *const c_blur[] = {"0%", "10%", "20%", "30%", "35%", "40%", "50%", "60%", "75%", "100%"};
static const char *const c_preview[] = {"Before & After", "Benchmark"};

/* Row 59's texts "6" .. "100", written once. */
enum { OPTIONS_FIELD_CHOICES = OPTIONS_FIELD_MAX - OPTIONS_FIELD_MIN + 1 };
static char options_field_texts[OPTIONS_FIELD_CHOICES][8];
// A row takes its choices as an array of pointers, so each entry here points at its text in
// options_field_texts. Both are empty until options_rows_init has run.
static const char *options_field_choices[OPTIONS_FIELD_CHOICES];

// A row as callers see it, together with the place of the field it edits. Only the row part is
// copied to options_table; the offset is read from the template.
typedef struct OptionRowTemplate {
    OptionRow row;
    size_t field; /* the option field the plain rules read and write, NO_FIELD none */
} OptionRowTemplate;

// Expands to two initialisers, the entry count and the list. The count comes from sizeof, so the
// argument has to be a real array; a pointer would give a wrong count.
#define N(list) (int32_t)(sizeof(list) / sizeof((list)[0])), list
// Puts the arguments into the member order of OptionRow, where the hint comes before the count and
// the choices.
#define ROW(category, label, choices, field, hint) {{category, label, hint, N(choices)}, field}

// A row's position is its number. The switches of options_row_get and options_row_apply, the range
// in options_row_in_speed_group and the OPTIONS_ROW_ constants all rely on these numbers, so
// inserting or moving a row means adjusting each of them. Field Size is listed with no choices and
// receives them in options_rows_init.
static const OptionRowTemplate options_template[OPTIONS_ROW_COUNT] = {
    ROW("Video", "Graphics API", c_api, AT(renderer), "The renderer. Applies the next time Kivo Engine opens."),
    ROW("Video", "Window Mode", c_window, AT(fullscreen), "A window, or the whole screen."),
    ROW("Video", "Resolution", c_resolution, AT(width), "The window's size."),
    ROW("Video", "Aspect Ratio", c_aspect, AT(aspect_ratio), "The game's picture: the original 4:3 or widescreen."),
    ROW("Video", "VSync", c_off_on, AT(vsync), "Wait for the display's refresh."),
    ROW("Video", "Upscaling", c_upscaling, AT(upscaling), "Render below the window's size and sharpen it back (FSR)."),
    ROW("Video", "UI Filter", c_ui_filter, AT(ui_filter), "How the menus' pictures are scaled."),
    ROW("Video", "Text Clarity", c_percent5, AT(text_sharpness), "Sharpen the menus' text."),
    ROW("Video", "Low Latency", c_off_on, AT(low_latency), "Shorter frame queue: quicker input, less margin."),
    ROW("Video", "Spatial Visibility", c_off_on, AT(spatial_visibility), "Skip drawing what the camera cannot see."),
    ROW("Video", "GPU Reflections", c_off_on, AT(resident_reflections), "Course reflections kept on the graphics card."),
    ROW("Interface", "Desktop Input", c_off_on, AT(desktop_menu), "Mouse and keyboard in the menus."),
    ROW("Interface", "Map Edge Pan", c_off_on, AT(vxmode_edge_pan), "The VX Mode map scrolls at the screen's edge."),
    ROW("Interface", "Input Hints", c_off_on, AT(input_hints), "Show the buttons of the device in use."),
    ROW("Interface", "Main Menu", c_off_on, AT(main_menu_overview), "The PC main menu overview."),
    ROW("Interface", "Smooth Cursor", c_off_on, AT(smooth_mouse_cursor), "The menu cursor glides to the mouse."),
    ROW("Interface", "Hover Feedback", c_off_on, AT(mouse_hover_feedback), "Menu items react under the mouse."),
    ROW("Interface", "Compact Car Strip", c_off_on, AT(compact_car_strip), "A tighter car list in the garage and dealers."),
    ROW("General", "PC Preset", c_preset, NO_FIELD,
        "Classic: the KZ7 game. Enhanced: the recommended improvements. Performance: Enhanced with the Fast shadow "
        "filter. Any change makes it Modified."),
    ROW("Video", "Frame Limit", c_frames, AT(fps_limit), "The most frames drawn a second."),
    ROW("Quality", "Anti-Aliasing", c_aa, AT(antialiasing), "Edge AA smooths the final 3D image; SSAA renders extra pixels."),
    ROW("Quality", "3D Resolution", c_scene, AT(scene_scale), "Scene resolution; menus and HUD keep their output resolution."),
    ROW("Quality", "Texture Smoothing", c_off_on, AT(texture_smoothing), "Smooth model surfaces that use point sampling."),
    ROW("Quality", "Texture Filtering", c_filtering, AT(texture_filtering),
        "Optional trilinear/anisotropic filtering. Original preserves authored sampling."),
    ROW("Legacy", "Car Shadows", c_shadows, AT(car_shadows),
        "Project the car geometry onto the local ground. Original keeps the authored shadow volume."),
    ROW("Legacy", "Material Shading", c_material, AT(material_shading),
        "Evaluate authored lighting and reflection normals per pixel. Original retains vertex sampling."),
    ROW("Quality", "Reflection Quality", c_reflection, AT(reflection_quality),
        "Resolution of generated race/replay and studio reflections; higher levels cost GPU time."),
    ROW("Legacy", "Shadow Maps", c_shadow_maps, AT(shadow_maps),
        "Nearby car depth shadows on the course and car; higher levels cost GPU time."),
    ROW("Quality", "Realistic Lighting", c_off_on, AT(modern_lighting),
        "Sun/sky illumination, material response, contact shading and HDR. Off restores original lighting."),
    ROW("Quality", "Realistic Skybox", c_off_on, AT(daylight),
        "Clouds, atmosphere, sun, night-sky disc and stars work as one system. Off restores the disc sky."),
    ROW("Legacy", "Solar Time", c_solar, AT(solar_hour),
        "Course uses the authored day/night flag. Explicit hours override it. Night Sky enables all 24 hours."),
    ROW("Legacy", "Sun & Night Sky Cycle", c_cycle, AT(solar_cycle),
        "The sun and the night-sky disc stay fixed, run in real time or 60 times faster. Night Sky enables the "
        "full 24 hours."),
    ROW("Legacy", "HDR", c_off_on, AT(hdr), "Floating-point scene, filmic highlights and restrained bloom."),
    ROW("Legacy", "Sun Rays", c_sun_rays, AT(sun_rays),
        "Screen-space or shadow-mapped world scattering. Requires HDR and Daylight."),
    ROW("Interface", "Preset Files", c_off_on, AT(preset_tools),
        "Show optional named-preset file actions. Off preserves the screen without them."),
    ROW("Interface", "Save Transfer", c_off_on, AT(save_transfer_tools),
        "Show Export in the player profiles screen. Native imports remain available alongside KZ7 imports."),
    ROW("Legacy", "Ambient Occlusion", c_off_on, AT(ambient_occlusion),
        "Depth-based contact and cavity shading. Requires HDR and Daylight."),
    ROW("Interface", "Graphics Swap Key", c_off_on, AT(graphics_swap_key),
        "F7 in races and replays swaps Classic and your graphics live."),
    ROW("Sound", "Custom Music", c_off_on, NO_FIELD, "Your own songs from the Music folder. Off: the disc's music only."),
    ROW("Sound", "Jukebox Folders", c_off_on, NO_FIELD, "Menu and Replay folders in the Jukebox, beside Race and Slideshow."),
    ROW("Sound", "Library Groups", c_off_on, NO_FIELD, "The Jukebox Library lists your songs by their folder in Music."),
    ROW("Interface", "Controller Tiles", c_tiles, AT(controller_tiles),
        "By Player: one button config tile per player. Original: a tile per device and port."),
    ROW("Quality", "Realistic Car Lamps", c_off_on, AT(car_lamps),
        "Headlights illuminate nearby surfaces with occlusion; rear and brake lenses emit light. Off restores the KZ7 "
        "effect."),
    ROW("Legacy", "Night Sky", c_off_on, AT(night_sky),
        "Twilight, the night-sky disc and stars; night courses start at 22:00. Requires Daylight."),
    ROW("Legacy", "Shadow Filter", c_shadow_filter, AT(shadow_filter),
        "Soft: sixteen samples for wide shadow edges. Fast: four samples, much less GPU time, slightly harder edges."),
    ROW("Tweaks", "Sense of Speed", c_open, NO_FIELD,
        "Open to show its individual switches. Collapsing hides them; it is not a master switch."),
    ROW("Tweaks", "Dynamic FOV", c_off_on, AT(speed_fov),
        "Widen the chase lens with speed. Other cameras keep the original lens."),
    ROW("Tweaks", "FOV Amount", c_fov, AT(speed_fov_degrees), "Degrees added to the chase lens when Dynamic FOV is on."),
    ROW("Tweaks", "Camera Dynamics", c_off_on, AT(speed_cam_lag),
        "A small acceleration-driven camera trail on top of the original lag."),
    ROW("Tweaks", "Camera Shake", c_off_on, AT(speed_shake), "Rotational shake from speed and acceleration; no physics change."),
    ROW("Tweaks", "Wind Audio", c_off_on, AT(speed_wind), "Synthesised wind in the race mix, driven by speed."),
    ROW("Tweaks", "Road Roar Boost", c_off_on, AT(speed_road_roar), "More of the existing road-noise source; no new sample."),
    ROW("Tweaks", "Radial Blur", c_off_on, AT(speed_blur), "A PC-only post pass around the screen centre. Off is the original image."),
    ROW("Tweaks", "Blur Strength", c_blur, AT(speed_blur_amount), "Strength of the radial blur when it is on."),
    ROW("Tweaks", "Vignette", c_off_on, AT(speed_vignette), "A PC-only darkened frame edge. Off is the original image."),
    ROW("Tweaks", "Discord Rich Presence", c_off_on, AT(discord_presence),
        "Show the current course and car on Discord. The Application ID is fixed."),
    ROW("Tweaks", "Skip Intro", c_off_on, AT(skip_intro),
        "Skip the VX splash and the opening movie; boot straight to the main menu."),
    ROW("Tweaks", "Assist Line", c_off_on, AT(assist_line), "Racing line with braking zones on every track and race."),
    ROW("Tweaks", "Phantom Opponents", c_off_on, AT(phantoms),
        "Off is the original six-car race. On adds extra cars in a second conductor; they can win."),
    {{"Tweaks", "Field Size", "Total cars when Phantom Opponents is on, including the player's six-car conductor.", 0,
      nullptr},
     AT(field_size)},
    ROW("Interface", "Preview Mode", c_preview, AT(benchmark),
        "Before & After compares two clips. Benchmark shows the live scene and current FPS."),
};

// The rows handed out to callers. This is a writable copy because the Field Size choices are
// filled in at run time; pointers from options_row stay valid for the whole run.
static OptionRow options_table[OPTIONS_ROW_COUNT];
static int options_rows_built;

// Builds the table on the first call and returns at once on later ones. The functions that read
// the table call it first, so callers need no start-up step of their own.
void options_rows_init(void)
{
    if (options_rows_built)
        return;
    for (int32_t i = 0; i < OPTIONS_ROW_COUNT; i++)
        options_table[i] = options_template[i].row;
    for (int32_t i = 0; i < OPTIONS_FIELD_CHOICES; i++) {
        // Choice i is the field size OPTIONS_FIELD_MIN + i. With sizes 6 to 100, i = 0 gives "6"
        // and i = 94 gives "100", which fits the 8 bytes with its terminator.
        snprintf(options_field_texts[i], sizeof options_field_texts[i], "%d", OPTIONS_FIELD_MIN + i);
        options_field_choices[i] = options_field_texts[i];
    }
    options_table[OPTIONS_ROW_FIELD_SIZE].choice_count = OPTIONS_FIELD_CHOICES;
    options_table[OPTIONS_ROW_FIELD_SIZE].choices = options_field_choices;
    options_rows_built = 1;
}

// Gives null for a number outside the table. The row belongs to the table, so the caller must not
// free it.
const OptionRow *options_row(int32_t row)
{
    options_rows_init();
    return row >= 0 && row < OPTIONS_ROW_COUNT ? &options_table[row] : nullptr;
}

int32_t options_row_count(void)
{
    return OPTIONS_ROW_COUNT;
}

int options_row_is_field_size(int32_t row)
{
    return row == OPTIONS_ROW_FIELD_SIZE;
}

int32_t options_tweaks_first_row(void)
{
    return OPTIONS_TWEAKS_FIRST;
}

int32_t options_tweaks_row_count(void)
{
    return OPTIONS_TWEAKS_COUNT;
}

// Rows 46 to 54 run from Dynamic FOV to Vignette. The Sense of Speed row that opens and closes
// them, row 45, is not counted.
int options_row_in_speed_group(int32_t row)
{
    return row >= 46 && row <= 54;
}

// 20 cars still count as ordinary; 21 is the first experimental size.
int options_field_size_experimental(int32_t field_size)
{
    return field_size > 20;
}

// Finds the last step not above the value, for settings that may lie between two steps: with the
// FOV steps, 18 gives index 7, which is 16 degrees. A value below the first step gives 0. The loop
// runs to the end without stopping early, so the result is only right for ascending steps.
int32_t options_step_index(const int32_t *steps, int32_t count, int32_t value)
{
    int32_t at = 0;
    for (int32_t i = 0; i < count; i++)
        if (steps[i] <= value)
            at = i;
    return at;
}

// Width and height must both match. An unlisted window size gives -1, which options_row_get shows
// as the first choice.
int32_t options_resolution_index(int32_t width, int32_t height)
{
    for (int32_t i = 0; i < 6; i++)
        if (options_resolutions[i][0] == width && options_resolutions[i][1] == height)
            return i;
    return -1;
}

// Unlike options_step_index this takes exact matches only: a value between two entries gives -1,
// and the caller picks its own fallback.
static int32_t options_list_index(const int32_t *list, int32_t count, int32_t value)
{
    for (int32_t i = 0; i < count; i++)
        if (list[i] == value)
            return i;
    return -1;
}

/* The 3D resolution's index of a scene scale: an unlisted scale shows as
 * 100 %. */
static int32_t options_scene_index(int32_t scale)
{
    int32_t at = options_list_index(options_scene_steps, 6, scale);
    // 4 is the position of 100 in options_scene_steps and has to follow if steps are added before
    // it.
    return at < 0 ? 4 : at;
}

// Store keys of rows 38 to 40, indexed by row - 38. These options live in the front end's store
// and not in AppOptionFields, which is why their rows carry NO_FIELD.
static const char *const options_audio_keys[3] = {"audio.custom_music", "audio.jukebox_folders", "audio.jukebox_groups"};

// Turns the current settings into a row's choice index. Null settings or an unknown row give 0.
// Settings without a front end are accepted too: the preset then reads as Modified, and the audio
// and Sense of Speed rows as 0.
int32_t options_row_get(const AppSettings *settings, int32_t row)
{
    options_rows_init();
    if (!settings || row < 0 || row >= OPTIONS_ROW_COUNT)
        return 0;
    const AppOptionFields *f = &settings->live;
    const OptionsFrontend *front = (const OptionsFrontend *)settings->frontend;
    size_t at = options_template[row].field;
    // Read by offset for the rows that have no conversion of their own. The marker has to be
    // checked first, since adding NO_FIELD to the record would not lead to a member.
    int32_t value = at == NO_FIELD ? 0 : *(const int32_t *)((const char *)f + at);
    switch (row) {
    case 0: return f->renderer == 1;
    case 2: {
        int32_t index = options_resolution_index(f->width, f->height);
        return index < 0 ? 0 : index;
    }
    case 5: return f->upscaling >= 0 && f->upscaling < 5 ? f->upscaling : 0;
    case 6: return f->ui_filter >= 0 && f->ui_filter < 3 ? f->ui_filter : 0;
    // Steps of 25, rounded down: a sharpness of 60 gives index 2, shown as 50%. From 125 up the
    // division would pass the last of the five choices, so the index is held at 4.
    case 7: return f->text_sharpness > 124 ? 4 : f->text_sharpness / 25;
    case OPTIONS_ROW_PRESET: {
        if (!front)
            return OPTIONS_PRESET_MODIFIED;
        // A set modified flag skips the search altogether. Otherwise the stored name is looked up
        // among the built-in presets, and a name that matches none ends up as Modified too.
        for (int32_t i = 0; i < OPTIONS_PRESET_MODIFIED && !front->store.modified; i++)
            if (strcmp(front->store.preset, options_preset_name(i)) == 0)
                return i;
        return OPTIONS_PRESET_MODIFIED;
    }
    case 19: {
        int32_t index = options_list_index(options_frame_limits, 9, f->fps_limit);
        return index < 0 ? 0 : index;
    }
    case 21: return options_scene_index(f->scene_scale);
    case 38: return front ? options_store_custom_music(&front->store) : 0;
    case 39:
    case 40: return front ? options_store_jukebox_flag(&front->store, options_audio_keys[row - 38]) : 0;
    case OPTIONS_ROW_SPEED: return front ? front->screen.speed_open : 0;
    case 47: return options_step_index(options_fov_steps, 12, f->speed_fov_degrees);
    case 53: return options_step_index(options_blur_steps, 10, f->speed_blur_amount);
    case OPTIONS_ROW_FIELD_SIZE: {
        int32_t index = f->field_size - OPTIONS_FIELD_MIN;
        // Held to the ends of the list: with sizes 6 to 100, a field size of 3 shows as 6 and one
        // of 120 shows as 100, index 94.
        return index < 0 ? 0 : index > OPTIONS_FIELD_CHOICES - 1 ? OPTIONS_FIELD_CHOICES - 1 : index;
    }
    // Rows with two choices: any nonzero field counts as the second one, so the index stays within
    // the list.
    case 1: case 3: case 4: case 8: case 9: case 10: case 11: case 12: case 13: case 14: case 15: case 16:
    case 17: case 37: case 41: case 58: case 60:
        return value != 0;
    // The remaining fields hold the choice index itself.
    default: return value;
    }
}

/* The field changes of a row's choice d (e: d is not the first choice). */
static void options_row_apply(AppSettings *settings, int32_t row, int32_t d)
{
    AppOptionFields *f = &settings->live;
    int e = d != 0;
    size_t at = options_template[row].field;
    // Null for the rows without a field, and none of them reaches the writes through this pointer:
    // options_row_set handles the preset and Sense of Speed rows before calling here, and the
    // audio rows have their own case.
    int32_t *field = at == NO_FIELD ? nullptr : (int32_t *)((char *)f + at);
    switch (row) {
    case 0: f->renderer = e; break;
    case 2:
        f->width = options_resolutions[d][0];
        f->height = options_resolutions[d][1];
        break;
    // Upscaling and anti-aliasing exclude each other, so each row clears the other's field and the
    // one set last wins. This happens for the first choice as well: going to Native also clears
    // anti-aliasing.
    case 5:
        f->upscaling = d;
        f->antialiasing = 0;
        f->render_scale = 2;
        break;
    case 7: f->text_sharpness = 25 * d; break;
    case 19: f->fps_limit = options_frame_limits[d]; break;
    case 20:
        f->antialiasing = d;
        f->upscaling = 0;
        f->render_scale = 2;
        break;
    // A new scene scale drops both of the others. Picking 75% (d = 3) while SSAA is on leaves
    // scene_scale 75, antialiasing 0 and upscaling 0.
    case 21:
        f->scene_scale = options_scene_steps[d];
        f->antialiasing = 0;
        f->upscaling = 0;
        f->render_scale = 2;
        break;
    case 28: options_derive_lighting(f, e); break;
    case 29: options_derive_daylight(f, e); break;
    case 33:
        f->sun_rays = d;
        // Volumetric brings daylight and HDR with it, while Screen Space leaves them alone. Going
        // back to a lower choice does not turn them off again.
        if (d == 2)
            f->daylight = f->hdr = 1;
        break;
    case 36:
        f->ambient_occlusion = d;
        if (e)
            f->daylight = f->hdr = 1;
        break;
    case 43:
        f->night_sky = d;
        // The night sky depends on daylight and switches it on. Turning the night sky off leaves
        // daylight on.
        if (e)
            f->daylight = 1;
        break;
    case 38:
    case 39:
    // Goes to the store as text under the row's key; no live field changes.
    case 40: options_set(&options_front_of(settings)->store, options_audio_keys[row - 38], e ? "1" : "0"); break;
    case 47: f->speed_fov_degrees = options_fov_steps[d]; break;
    case 53: f->speed_blur_amount = options_blur_steps[d]; break;
    // The reverse of the Field Size case in options_row_get: choice 0 is the smallest field,
    // OPTIONS_FIELD_MIN.
    case OPTIONS_ROW_FIELD_SIZE: f->field_size = d + OPTIONS_FIELD_MIN; break;
    case 46: case 48: case 49: case 50: case 51: case 52: case 54: case 55: case 56: case 57: case 58: case 60:
        *field = e;
        break;
    default: *field = d; break;
    }
}

// Applies a choice, copies the result to the snapshot, saves and returns what
// options_configure_presence reports. It returns 0 without changes when there is no front end or
// the row is unknown. The preset row is passed on to options_choose_preset, which does its own
// snapshot and saving.
int options_row_set(AppSettings *settings, int32_t row, int32_t index)
{
    options_rows_init();
    OptionsFrontend *front = options_frontend(settings);
    if (!front || row < 0 || row >= OPTIONS_ROW_COUNT)
        return 0;
    // Field Size has a count of 0 in the template, so the table must be built before this count is
    // used as a divisor.
    int32_t count = options_table[row].choice_count;
    // Wraps the index in both directions, so a caller can step past either end. With 5 choices, 5
    // becomes 0 and -1 becomes 4; the added count makes up for the negative remainder C gives for
    // a negative index.
    int32_t d = (count + index % count) % count;
    if (row == OPTIONS_ROW_PRESET)
        return options_choose_preset(settings, d);
    // Opening or closing the group is screen state and not a setting, so it returns before the
    // snapshot and the save and does not mark a personal preset as modified.
    if (row == OPTIONS_ROW_SPEED) {
        front->screen.speed_open = d != 0;
        return 0;
    }
    options_row_apply(settings, row, d);
    // Taken after the row is applied, so that it also holds fields changed along with it, such as
    // daylight when Night Sky is turned on.
    front->snapshot = settings->live;
    // An empty name means no personal preset is in use. options_choose_preset empties it, so
    // changes made after a built-in preset do not set this flag.
    if (front->personal_name[0])
        front->personal_modified = 1;
    // Has to come before the save, just as options_choose_preset sets its index before saving: a
    // single change is not the application of a preset.
    front->applied_preset = -1;
    options_store_settings(settings);
    return options_configure_presence(settings);
}
