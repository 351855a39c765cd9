/*
 * app_settings.h: the program's single settings record, which every
 * subsystem reads, and the main loop's state that the menu front end
 * reads. Start-up owns both instances; the front end fills the settings
 * from options.ini, the menus read the front-end state by the address
 * they are given when they register.
 *
 * SDL-free. Main thread only.
 */
#ifndef KIVO_PLATFORM_APP_APP_SETTINGS_H
#define KIVO_PLATFORM_APP_APP_SETTINGS_H

#include <stdint.h>

/* Records of the subsystems above, seen here only by address. */
typedef struct DiscVolume DiscVolume;
typedef struct UiProject UiProject;
typedef struct MenuHost MenuHost;
typedef struct RaceContext RaceContext;
typedef struct Showroom Showroom;
typedef struct PhotoOuting PhotoOuting;
typedef struct RaceView RaceView;
typedef struct MusicPlayer MusicPlayer;

/* The live option fields, one signed 32-bit integer per option in the
 * order of options.ini's table (the comment gives its key). The options
 * screen keeps a second block of the same layout as its working copy. */
typedef struct AppOptionFields {
    int32_t width;                /* graphics.width */
    int32_t height;               /* graphics.height */
    int32_t fullscreen;           /* graphics.fullscreen */
    int32_t vsync;                /* graphics.vsync */
    int32_t upscaling;            /* graphics.upscaling: 0 native, 1..4 upscaler levels */
    int32_t ui_filter;            /* graphics.ui_filter: 0 smooth, 1 sharp, 2 original */
    int32_t text_sharpness;       /* graphics.text_sharpness, percent */
    int32_t aspect_ratio;         /* graphics.aspect_ratio: 1 = 16:9 */
    int32_t renderer;             /* graphics.renderer: 0 OpenGL, 1 Vulkan */
    int32_t low_latency;          /* graphics.low_latency */
    int32_t fps_limit;            /* graphics.fps_limit: 0 off, 1000 the display's */
    int32_t desktop_menu;         /* controls.desktop_menu */
    int32_t vxmode_edge_pan;      /* controls.vxmode_edge_pan */
    int32_t input_hints;          /* interface.input_hints */
    int32_t main_menu_overview;   /* interface.main_menu_overview */
    int32_t smooth_mouse_cursor;  /* interface.smooth_mouse_cursor */
    int32_t mouse_hover_feedback; /* interface.mouse_hover_feedback */
    int32_t car_lamps;            /* graphics.car_lamps */
    int32_t night_sky;            /* graphics.night_sky */
    int32_t compact_car_strip;    /* interface.compact_car_strip */
    int32_t preset_tools;         /* interface.preset_tools */
    int32_t save_transfer_tools;  /* interface.save_transfer_tools: the Save Games screen shows "Export" */
    int32_t graphics_swap_key;    /* interface.graphics_swap_key */
    int32_t controller_tiles;     /* interface.controller_tiles: controller rows by player */
    int32_t spatial_visibility;   /* graphics.spatial_visibility */
    int32_t resident_reflections; /* graphics.resident_reflections */
    int32_t antialiasing;         /* graphics.antialiasing */
    int32_t render_scale;         /* graphics.render_scale: step index, 2 full size */
    int32_t texture_smoothing;    /* graphics.texture_smoothing */
    int32_t texture_filtering;    /* graphics.texture_filtering */
    int32_t car_shadows;          /* graphics.car_shadows */
    int32_t material_shading;     /* graphics.material_shading */
    int32_t reflection_quality;   /* graphics.reflection_quality */
    int32_t shadow_maps;          /* graphics.shadow_maps */
    int32_t modern_lighting;      /* graphics.modern_lighting */
    int32_t daylight;             /* graphics.daylight */
    int32_t solar_hour;           /* graphics.solar_hour: choice index, 24 the course's own time */
    int32_t solar_cycle;          /* graphics.solar_cycle */
    int32_t hdr;                  /* graphics.hdr */
    int32_t sun_rays;             /* graphics.sun_rays */
    int32_t ambient_occlusion;    /* graphics.ambient_occlusion */
    int32_t shadow_filter;        /* graphics.shadow_filter */
    int32_t speed_fov;            /* tweaks.speed_fov */
    int32_t speed_fov_degrees;    /* tweaks.speed_fov_degrees */
    int32_t speed_cam_lag;        /* tweaks.speed_cam_lag */
    int32_t speed_shake;          /* tweaks.speed_shake */
    int32_t speed_wind;           /* tweaks.speed_wind */
    int32_t speed_road_roar;      /* tweaks.speed_road_roar */
    int32_t speed_blur;           /* tweaks.speed_blur */
    int32_t speed_blur_amount;    /* tweaks.speed_blur_amount, percent */
    int32_t speed_vignette;       /* tweaks.speed_vignette */
    int32_t skip_intro;           /* tweaks.skip_intro */
    int32_t assist_line;          /* tweaks.assist_line */
    int32_t phantoms;             /* race.phantoms */
    int32_t field_size;           /* race.field_size */
    int32_t discord_presence;     /* integrations.discord_presence */
    int32_t benchmark;            /* interface.preview_mode is "benchmark" */
    int32_t scene_scale;          /* graphics.scene_scale, percent */
} AppOptionFields;

/* The window start-up asked for (size, fullscreen, vsync, upscaling and
 * back end as the video layer was opened with them; position and
 * maximized as the studio window restored them). */
typedef struct AppWindowRequest {
    int32_t width, height;
    int32_t fullscreen;
    int32_t vsync;
    int32_t upscaling;
    int32_t graphics_api; /* 0 OpenGL, 1 Vulkan */
    int32_t x, y;
    int32_t position_valid;
    int32_t maximized;
} AppWindowRequest;

typedef struct AppSettings {
    AppOptionFields live;
    AppWindowRequest window;
    /* the front end's own parts of the record (the options screen's
     * working copy, the options store, presets, the options screen, the
     * settings path and its last message); null without a front end */
    void *frontend;
} AppSettings;

/* The record start-up loaded, null before it loaded the settings (and
 * after the run). Every subsystem reads its options from here. */
AppSettings *app_settings(void);
/* Start-up publishes its one instance once the settings are loaded; null
 * withdraws it. */
void app_publish_settings(AppSettings *settings);

/* The values before any file is read, which hold for the whole run when
 * no settings files are used: 1280 x 960 windowed with vsync, the
 * enhanced look, every interface switch on, no tweaks. `frontend` is
 * kept. */
void app_settings_preload(AppSettings *settings);

/* The main loop's state that the menu front end reads (it gets the
 * record's address when it registers). */
typedef struct MainMenuFrontState {
    const char *automation_inputs; /* comma-separated words of "--input", null: none */
    double automation_step_seconds;
    const char *dialog_shot_path;  /* taken once */
    int32_t dialog_shot_scripted;  /* taken when the scripted input says "shot" */
    const char *loading_shot_path; /* "--loading-shot", taken once */
    RaceContext *race_context;
    int32_t backdrop_allowed;      /* set every frame: a quick-race selector is open */
    RaceContext *logger_race_context;
    void *car_evaluator;           /* the race context's car rating, or null */
    int32_t licence_run_ms;
    int32_t licence_run_flags[2];
    Showroom *showroom;            /* the main showroom */
    const char *disc_image_path;   /* the split-screen showrooms are made from it */
    UiProject *dialog_project;     /* "cursor", opened at start-up */
    float music_tempo;             /* 0.5 to 1.5 */
    int32_t music_output_allowed;
    void *movie_state;             /* the menus' movie record (second layer, loader thread), null none */
    /* reads the current frame back and writes it as PNG (1/0); null
     * saves nothing */
    int (*save_screenshot)(const char *path);
} MainMenuFrontState;

#endif
