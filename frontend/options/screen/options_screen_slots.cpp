/*
 * options_screen_slots.cpp: the options screen's widget slots (each an
 * option menu with the label and choices of its option row), its seven
 * pages and the help line each row shows when it gets the focus.
 */
#include "frontend/options/screen/options_screen_local.h"

#include <stddef.h>

// The byte offset of an option field, which options_screen_set_widgets adds to the live settings
// to read the value. It lets one loop serve many options without a case for each.
#define AT(member) offsetof(AppOptionFields, member)
// Marks a slot without a field. Zero would not do, since it is the offset of the first member;
// options_screen_set_widgets tests for this same all-ones value before it reads.
#define NONE ((size_t)-1)

// Indexed by page number, in the same order as options_page_slots. The entry names in
// options_entry_page follow it too, shifted by one, so moving a page means changing all of these
// together with the page numbers in the slot sources.
const char *const options_page_titles[OPTIONS_SCREEN_PAGES] = {
    "Screen Settings", "Graphics", "Light & Shadow", "Controls", "Music", "Presets", "Tweaks"};

// The order within a list is the order of the rows on screen, and its first slot gets the focus
// when the page opens. Lists are read up to the -1, so it must stay: Tweaks, with 15 slots and the
// -1, already fills all 16 places. Ten slots appear in no list, among them 21, 22 and 40; their
// page in the source table is -1, and their rows stay hidden on every page.
const int32_t options_page_slots[OPTIONS_SCREEN_PAGES][16] = {
    {0, 1, 2, 5, 6, 3, 4, -1},
    {17, 18, 19, 20, 23, 12, 11, -1},
    {25, 26, 39, 56, -1},
    {7, 10, 14, 15, 13, 9, 16, 37, 38, -1},
    {34, 35, 36, -1},
    {8, 31, 32, -1},
    {41, 42, 43, 44, 45, 46, 47, 48, 49, 50, 51, 52, 53, 54, 55, -1},
};

// Takes the place of the option row's own choices. The first six must stand in the order that
// options_resolution_index counts them, and "Custom" must remain at index 6, which
// options_set_resolution uses for a size outside the list.
static const char *const options_resolution_choices[] = {"1280 x 720",  "1280 x 960",  "1600 x 900", "1920 x 1080",
                                                         "2560 x 1440", "3840 x 2160", "Custom"};

// The fixed part of a slot. The label and the choices are left out because they belong to the
// option row, and options_slot joins the two, so a row's wording is kept in one place.
typedef struct OptionsSlotSource {
    // Null for the Tweaks slots, which take the row's label as their name.
    const char *name;
    int32_t row; /* the option row whose label and choices it shows */
    // Decides how options_screen_set_widgets turns the stored value into a choice index, so it has
    // to suit the field beside it.
    OptionsSlotKind kind;
    // NONE where the value does not come from one option field: resolution needs two, while the
    // preset, the audio switches and the speed heading are read elsewhere.
    size_t field;
    // Set only for the three audio switches, whose values live in the store.
    const char *key;
    // Must agree with options_page_slots, which is what showing and laying out a page go by; a
    // change here alone moves nothing on the screen.
    int32_t page;
    // The line shown as the tooltip; entering the screen shows that of the page's first slot.
    const char *help;
} OptionsSlotSource;

// The position is the slot number, so the order must follow the SLOT_ constants: an entry put in
// the middle would shift all later slots against them and against options_page_slots. Row numbers
// run separately: slot 0 shows row 3, and slots 41 to 55 show rows 45 to 59. An entry left out at
// the end would not stop the build but give a zeroed slot, with row 0, page 0 and a field offset
// of 0.
static const OptionsSlotSource options_slot_sources[SLOT_TABLE] = {
    {"AspectRatio", 3, SLOT_PLAIN, AT(aspect_ratio), nullptr, 0,
     "Select the original 4:3 or widescreen 16:9 display ratio."},
    {"WindowMode", 1, SLOT_PLAIN, AT(fullscreen), nullptr, 0, "Select windowed or full-screen display."},
    {"Resolution", 2, SLOT_RESOLUTION, NONE, nullptr, 0,
     "Select the window resolution. Aspect Ratio controls the image proportions."},
    {"UIFilter", 6, SLOT_PLAIN, AT(ui_filter), nullptr, 0,
     "Sharp preserves image edges. Smooth softens pixels. Original uses nearest sampling."},
    {"TextSharpness", 7, SLOT_SHARPNESS, AT(text_sharpness), nullptr, 0,
     "Adjust text edge clarity independently of image filtering."},
    {"VSync", 4, SLOT_PLAIN, AT(vsync), nullptr, 0, "Synchronize presentation with the monitor refresh rate."},
    {"Upscaling", 5, SLOT_PLAIN, AT(upscaling), nullptr, 0,
     "Native renders at full resolution. FSR 1 improves 3D performance; the UI stays at full resolution."},
    {"DesktopInput", 11, SLOT_PLAIN, AT(desktop_menu), nullptr, 3,
     "Use mouse hover, left click, right click and wheel in menus. WASD also navigates. Classic keeps pad-style "
     "input."},
    {"PCPreset", 18, SLOT_PRESET, NONE, nullptr, 5,
     "Apply Classic, Enhanced or Performance defaults to the registered PC options. Performance is Enhanced with the "
     "Fast shadow filter, for less GPU time. Individual edits mark the preset as modified."},
    {"MapEdgePan", 12, SLOT_PLAIN, AT(vxmode_edge_pan), nullptr, 3,
     "Move the VX Mode map near its edges with the mouse. Off keeps the original icon-based navigation."},
    {"InputHints", 13, SLOT_PLAIN, AT(input_hints), nullptr, 3,
     "Show keyboard or controller prompts for the last device used. Off retains the original KZ7 symbols."},
    {"SpatialVisibility", 9, SLOT_PLAIN, AT(spatial_visibility), nullptr, 1,
     "Reject off-screen spatial blocks before individual draw groups. Off uses the retained flat visibility path; "
     "original course lists remain active."},
    {"ResidentReflections", 10, SLOT_PLAIN, AT(resident_reflections), nullptr, 1,
     "Keep reflection views and composition on the GPU. Off uses the retained CPU remap. Both use the same six scene "
     "views."},
    {"MainMenuOverview", 14, SLOT_PLAIN, AT(main_menu_overview), nullptr, 3,
     "Show five main menu entries in the original vertical style. Use the wheel to scroll. Off restores the original "
     "layout."},
    {"SmoothCursor", 15, SLOT_PLAIN, AT(smooth_mouse_cursor), nullptr, 3,
     "Add brief mouse position/angle easing and smooth cursor icon changes. Off follows the mouse immediately."},
    {"HoverFeedback", 16, SLOT_PLAIN, AT(mouse_hover_feedback), nullptr, 3,
     "Gently enlarge otherwise-static Options icons and labels. Existing game hover animations are preserved."},
    {"CompactCars", 17, SLOT_PLAIN, AT(compact_car_strip), nullptr, 3,
     "Use smaller car thumbnails in garage and dealer lists. Off retains the original layout."},
    {"AntiAliasing", 20, SLOT_PLAIN, AT(antialiasing), nullptr, 1,
     "Original retains the previous renderer. Off disables AA. Edge AA filters edges after HDR without changing UI. "
     "SSAA renders at 150% or 200% resolution; costs GPU time. Selecting AA resets FSR."},
    {"RenderScale", 21, SLOT_SCENE, AT(scene_scale), nullptr, 1,
     "Lower only the 3D resolution for performance. HUD and menus stay sharp. Selecting this disables SSAA and FSR."},
    {"TextureSmoothing", 22, SLOT_PLAIN, AT(texture_smoothing), nullptr, 1,
     "Smooth point-sampled model textures. Off keeps the authored texture sampling."},
    {"TextureFiltering", 23, SLOT_PLAIN, AT(texture_filtering), nullptr, 1,
     "Optional trilinear or anisotropic filtering preserves distant road detail. Original restores authored taps. "
     "Region-addressed textures retain their original rules."},
    {"CarShadows", 24, SLOT_PLAIN, AT(car_shadows), nullptr, -1,
     "Projected uses the car and wheel geometry on the local ground. Original retains the authored shadow volume."},
    {"MaterialShading", 25, SLOT_PLAIN, AT(material_shading), nullptr, -1,
     "Per-pixel highlights and reflections use authored material coefficients. Original keeps vertex lighting and "
     "reflection coordinates."},
    {"ReflectionQuality", 26, SLOT_PLAIN, AT(reflection_quality), nullptr, 1,
     "Original uses 128-pixel generated maps. High uses 256; Ultra 512. Larger targets cost GPU time; authored "
     "environment images are unchanged."},
    {"ShadowMaps", 27, SLOT_PLAIN, AT(shadow_maps), nullptr, -1,
     "Depth shadows from nearby cars onto the course and car. Off restores the retained shadows; higher resolutions "
     "cost GPU time."},
    {"Lighting", 28, SLOT_PLAIN, AT(modern_lighting), nullptr, 2,
     "Modern evaluates materials with GGX, sky fill and filmic highlights. Original retains the previous lighting. "
     "Course baked lighting remains authored."},
    {"Daylight", 29, SLOT_PLAIN, AT(daylight), nullptr, 2,
     "Realistic Skybox draws clouds, atmosphere, the sun, the night-sky disc and stars. Off restores the authored "
     "sky."},
    {"SolarTime", 30, SLOT_PLAIN, AT(solar_hour), nullptr, -1, "Choose solar time between 07:00 and 17:00."},
    {"DaylightCycle", 31, SLOT_PLAIN, AT(solar_cycle), nullptr, -1,
     "Advance daylight from simulation time; pause freezes it. No night."},
    {"HDR", 32, SLOT_PLAIN, AT(hdr), nullptr, -1, "Floating-point scene, filmic resolve and bloom; UI remains SDR."},
    {"SunRays", 33, SLOT_PLAIN, AT(sun_rays), nullptr, -1, "Depth-occluded sun shafts; requires HDR and Daylight."},
    {"PresetFiles", 34, SLOT_PLAIN, AT(preset_tools), nullptr, 5,
     "Show Import/Export preset file actions. Off hides the optional tools."},
    {"SaveTransfer", 35, SLOT_PLAIN, AT(save_transfer_tools), nullptr, 5,
     "Show Export on the player profiles screen. Off restores its previous footer."},
    {"AmbientOcclusion", 36, SLOT_PLAIN, AT(ambient_occlusion), nullptr, -1,
     "Screen-space contact and cavity shading. Requires HDR and Daylight."},
    {"CustomMusic", 38, SLOT_AUDIO, NONE, "audio.custom_music", 4,
     "Your own songs from the Music folder in the Jukebox, races and menus. Off keeps the disc's music only."},
    {"JukeboxFolders", 39, SLOT_AUDIO, NONE, "audio.jukebox_folders", 4,
     "Add Menu and Replay folders to the Jukebox, beside Race and Slideshow."},
    {"LibraryGroups", 40, SLOT_AUDIO, NONE, "audio.jukebox_groups", 4,
     "List your songs in the Jukebox Library by their folder in Music."},
    {"GraphicsSwapKey", 37, SLOT_PLAIN, AT(graphics_swap_key), nullptr, 3,
     "F7 in races and replays swaps between Classic graphics and yours. Nothing is saved."},
    {"ControllerTiles", 41, SLOT_PLAIN, AT(controller_tiles), nullptr, 3,
     "By Player: one button config tile per player for any controller or wheel. Original: one tile per device."},
    {"CarLamps", 42, SLOT_PLAIN, AT(car_lamps), nullptr, 2,
     "Realistic Car Lamps: headlights illuminate nearby surfaces with shadows; rear lenses brighten with the brake "
     "pedal. Off restores the original effect."},
    {"NightSky", 43, SLOT_PLAIN, AT(night_sky), nullptr, -1,
     "Twilight, the night-sky disc and stars follow the frame clock. Requires Daylight; Classic keeps the authored "
     "sky."},
    {nullptr, 45, SLOT_SPEED_OPEN, NONE, nullptr, 6,
     "Open Sense of Speed to show its individual switches. Collapsing hides them; it is not a master switch."},
    {nullptr, 46, SLOT_PLAIN, AT(speed_fov), nullptr, 6,
     "Widen the chase camera's lens with speed. Views on, ahead or behind the car keep the game's own lens."},
    {nullptr, 47, SLOT_FOV, AT(speed_fov_degrees), nullptr, 6, "Degrees added to the chase lens when Dynamic FOV is on."},
    {nullptr, 48, SLOT_PLAIN, AT(speed_cam_lag), nullptr, 6,
     "A small acceleration-driven trail layered on the game's own camera lag."},
    {nullptr, 49, SLOT_PLAIN, AT(speed_shake), nullptr, 6,
     "Rotational noise shake, never more than 0.15 degrees; the car's motion is untouched."},
    {nullptr, 50, SLOT_PLAIN, AT(speed_wind), nullptr, 6, "Synthesised wind from speed, mixed with the race's own sound."},
    {nullptr, 51, SLOT_PLAIN, AT(speed_road_roar), nullptr, 6,
     "Boost the disc's existing road-noise source. Nothing new is sampled."},
    {nullptr, 52, SLOT_PLAIN, AT(speed_blur), nullptr, 6,
     "A PC-only radial blur around the screen centre, after the scene resolve."},
    {nullptr, 53, SLOT_BLUR, AT(speed_blur_amount), nullptr, 6, "How far the radial blur reaches when it is on."},
    {nullptr, 54, SLOT_PLAIN, AT(speed_vignette), nullptr, 6,
     "A PC-only darkened frame edge. Off leaves the original image."},
    {nullptr, 55, SLOT_PLAIN, AT(discord_presence), nullptr, 6,
     "Show the current course and car on Discord. Off: nothing talks to Discord."},
    {nullptr, 56, SLOT_PLAIN, AT(skip_intro), nullptr, 6,
     "Skip the VX splash and the opening movie; boot straight to the main menu."},
    {nullptr, 57, SLOT_PLAIN, AT(assist_line), nullptr, 6, "Racing line with braking zones on every track and race."},
    {nullptr, 58, SLOT_PLAIN, AT(phantoms), nullptr, 6,
     "Off is the original six-car race. On adds extra cars in a second conductor; they can win."},
    {nullptr, 59, SLOT_FIELD, AT(field_size), nullptr, 6,
     "Total cars when Phantom Opponents is on, including the player's six-car conductor."},
    {"ShadowFilter", 44, SLOT_PLAIN, AT(shadow_filter), nullptr, 2,
     "Soft blends sixteen shadow-map samples. Fast blends four over the same width: much less GPU time, slightly "
     "harder edges on the car body."},
    {"PreviewMode", 60, SLOT_NONE, NONE, nullptr, -1, ""},
};

// Static storage, so a pointer handed out by options_slot stays valid for the whole run.
static OptionsSlot options_slots[SLOT_TABLE];
// Starts at zero and is set once, after the table is complete.
static int options_slots_built;

// Builds all 58 slots on the first valid request and afterwards only indexes the table. Callers
// get a pointer to the shared entry, not a copy.
const OptionsSlot *options_slot(int32_t slot)
{
    // Tested before the build, so a bad number returns null without filling the table. The extra
    // widget slots such as SLOT_FIELD_LABEL, at 65, also end here, because they have no option
    // row.
    if (slot < 0 || slot >= SLOT_TABLE)
        return nullptr;
    // The labels and choices come from a call to options_row, so they are fetched at run time and
    // cannot be part of the constant table above.
    if (!options_slots_built) {
        for (int32_t i = 0; i < SLOT_TABLE; i++) {
            const OptionsSlotSource *s = &options_slot_sources[i];
            // The result is used without a test, so each row number in the sources must be one
            // that options_row knows.
            const OptionRow *row = options_row(s->row);
            OptionsSlot *out = &options_slots[i];
            /* the Tweaks rows are named by their label */
            out->name = s->name ? s->name : row->label;
            // Only the pointers are taken over here and for the choices, so the option rows'
            // strings and arrays must live as long as this table.
            out->label = row->label;
            out->choices = row->choices;
            out->choice_count = row->choice_count;
            out->kind = s->kind;
            out->field = s->field;
            out->key = s->key;
            out->page = s->page;
            out->help = s->help;
        }
        // Has to come after the loop, which has just stored the row's own choices in this slot and
        // would otherwise overwrite the list with "Custom" in it.
        options_slots[SLOT_RESOLUTION_ROW].choices = options_resolution_choices;
        // The length of options_resolution_choices, six sizes and "Custom"; adding a size means
        // raising this and moving the fixed index 6 used for the Custom entry.
        options_slots[SLOT_RESOLUTION_ROW].choice_count = 7;
        // Set last, so that the flag stands for a table with the resolution choices already in
        // place.
        options_slots_built = 1;
    }
    return &options_slots[slot];
}
