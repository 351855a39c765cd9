/*
 * showroom_context.cpp: the showroom record, its "3D asset loader" thread
 * and the request protocol. The main thread writes requests and takes
 * finished cars under the one mutex, by generation: every change of the
 * request counts one up, the loader builds the newest generation it sees
 * and stores the car only when no newer request came meanwhile; a car
 * replaced on screen goes back to the loader to be freed. The loader
 * holds the lock only to copy and to swap: reading files, building and
 * freeing happen outside it. GPU objects are the main thread's.
 */
#include "models/showroom/showroom_local.h"

#include "disc/fs/disc_fs.h"
#include "platform/host/host.h"
#include "ui/data/ui_data.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

static const char kCarRootPackage[] = "/projects/arcade/US/CarRoot.gpb";
static const char kEnvTextureEntry[] = "image/arcade/car/env0.png";
static const char kRoomFile[] = "/menu/select/bg.mdl";
static const char kEnvFile[] = "/menu/select/env.mdl";
static const char kCameraFile[] = "/menu/select/camera.mot";
static const char kLightFile[] = "/menu/select/light.mot";

// Fits the menu's car builder to the hook signature; the user pointer is not needed here.
static CarModel *showroom_menu_build(void *user, DiscVolume *disc, const CarSpecTables *tables, const char *code,
                                     int32_t colour, const char *wheel, const char *wing)
{
    return model_build_car_menu(disc, tables, code, colour, wheel, wing);
}

// One setting for all showrooms. The loader reads it without the lock, so hooks have to be in
// place before a showroom is created.
static ShowroomBuildHooks g_build = {nullptr, showroom_menu_build};

void showroom_set_build_hooks(const ShowroomBuildHooks *hooks)
{
    // Null, or hooks without a build function, put the menu builder back.
    g_build = hooks && hooks->build ? *hooks : ShowroomBuildHooks{nullptr, showroom_menu_build};
}

void showroom_lock(Showroom *s)
{
    SDL_LockMutex(s->lock);
}

void showroom_unlock(Showroom *s)
{
    SDL_UnlockMutex(s->lock);
}

static void copy_code(char *out, const char *code)
{
    // Cuts long codes to SHOWROOM_CODE_SIZE - 1 characters. The comparisons below look at that
    // many characters too, so a long code still matches its stored copy and does not start a new
    // request on every call.
    snprintf(out, SHOWROOM_CODE_SIZE, "%s", code ? code : "");
}

static void showroom_new_request(Showroom *s)
{
    // The caller holds the lock. Every field of the request must be written before it is released,
    // since the loader copies them together with the generation.
    s->request_gen++;
    SDL_CondBroadcast(s->wake);
}

// The caller holds the lock. The wheel and wing codes are left alone, so the next car is built
// with the parts already chosen.
void showroom_request_code(Showroom *s, const char *code, int32_t colour)
{
    copy_code(s->car_code, code);
    copy_code(s->load_code, code);
    s->car_shown = 0;
    s->request_colour = colour;
    showroom_new_request(s);
}

// Puts the finished car on screen, with the lock held by the caller. A failed build leaves
// next_car null, so the old car stays up.
int showroom_swap_cars(Showroom *s)
{
    // There is only one slot for a retired car. Until the loader has emptied it the swap waits for
    // a later call, as overwriting it would lose a car that still has to be freed.
    if (s->finished_gen != s->request_gen || !s->next_car || s->retired_car)
        return 0;
    s->retired_car = s->shown_car;
    s->shown_car = s->next_car;
    s->next_car = nullptr;
    s->shown_gen = s->request_gen;
    // An armed shop fade starts its clock here, when the new car is really on screen, and not when
    // the part was requested.
    if (s->shop_state != SHOWROOM_SHOP_IDLE) {
        s->shop_state = SHOWROOM_SHOP_FADING;
        s->shop_time = 0;
    }
    // Wakes the loader to free the retired car, even when there is nothing new to build.
    SDL_CondBroadcast(s->wake);
    return 1;
}

/* ------------------------------------------------------------------ */
/* The loader                                                           */

int showroom_read_levels(DiscVolume *disc, const char *path, AssetModel *out[SHOWROOM_LEVELS])
{
    // Loads all levels of one file or none. The caller must pass an array of nulls, because after
    // a failure every slot is freed, including those the loop never reached.
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(disc, path, &size);
    int loaded = 0;
    if (bytes)
        for (; loaded < SHOWROOM_LEVELS; loaded++) {
            out[loaded] = asset_load_model(bytes, size, 0, loaded);
            if (!out[loaded])
                break;
        }
    free(bytes);
    if (loaded == SHOWROOM_LEVELS)
        return 1;
    for (int i = 0; i < SHOWROOM_LEVELS; i++) {
        asset_free_model(out[i]);
        out[i] = nullptr;
    }
    return 0;
}

AssetMotion *showroom_read_motion(DiscVolume *disc, const char *path)
{
    uint64_t size = 0;
    uint8_t *bytes = (uint8_t *)disc_read_file(disc, path, &size);
    AssetMotion *motion = bytes ? asset_parse_mot1(bytes, size) : nullptr;
    free(bytes);
    return motion;
}

/* The studio's reflection textures, a Tex1 set inside the car page's
 * package despite its name. */
static int load_env_textures(DiscVolume *disc, AssetTexture **out)
{
    uint64_t size = 0, entry_size = 0;
    uint8_t *package = (uint8_t *)disc_read_file(disc, kCarRootPackage, &size);
    uint8_t *entry = package ? ui_package_read(package, size, kEnvTextureEntry, &entry_size) : nullptr;
    int count = entry ? asset_decode_tex1(entry, entry_size, out) : 0;
    free(entry);
    free(package);
    // An empty or failed decode leaves a null pointer with a count of 0, so the two always agree
    // when they are stored and later freed.
    if (count <= 0) {
        *out = nullptr;
        return 0;
    }
    return count;
}

// The caller holds the lock. Phase 1 means that reading is over, even if the studio was not
// usable; -1 means the disc did not open.
static void publish_assets_phase(Showroom *s, int32_t phase)
{
    s->assets_phase = phase;
    SDL_CondBroadcast(s->wake);
}

/* Steps 2 to 5: the studio's files, read once. */
static void loader_read_studio(Showroom *s, DiscVolume *disc)
{
    AssetTexture *env = nullptr;
    int env_count = load_env_textures(disc, &env);
    // The reflection textures are handed over before the slower room files, and do not depend on
    // whether those load.
    showroom_lock(s);
    s->env_textures = env;
    s->env_texture_count = env_count;
    int plain = s->plain_backdrop;
    showroom_unlock(s);

    AssetModel *room[SHOWROOM_LEVELS] = {};
    // A plain showroom skips the room model but still reads the light and camera motions.
    int room_ok = plain || showroom_read_levels(disc, kRoomFile, room);
    AssetMotion *light = showroom_read_motion(disc, kLightFile);
    AssetMotion *camera_motion = showroom_read_motion(disc, kCameraFile);
    ShowroomCamera camera;
    int usable = room_ok && light && camera_motion && showroom_eval_camera_motion(camera_motion, &camera);
    asset_free_motion(camera_motion);
    // The room, its light and its camera go together: if one is missing, the others are freed and
    // the plain backdrop is used. The camera motion is needed for just this one evaluation.
    if (!usable) {
        for (AssetModel *&m : room) {
            asset_free_model(m);
            m = nullptr;
        }
        asset_free_motion(light);
        light = nullptr;
        fprintf(stderr, "showroom: studio assets unavailable, using the plain backdrop\n");
    }
    AssetModel *env_levels[SHOWROOM_LEVELS] = {};
    int env_ok = usable && showroom_read_levels(disc, kEnvFile, env_levels);

    // Everything is stored in one locked step with the phase, so a main thread that sees phase 1
    // also sees the models and motions. loaded_camera is meaningful only when camera_pending is 1.
    showroom_lock(s);
    memcpy(s->room_models, room, sizeof room);
    s->room_count = usable ? SHOWROOM_LEVELS : 0;
    s->light_motion = light;
    s->loaded_camera = camera;
    s->camera_pending = usable ? 1 : 2;
    memcpy(s->env_models, env_levels, sizeof env_levels);
    s->env_count = env_ok ? SHOWROOM_LEVELS : 0;
    publish_assets_phase(s, 1);
    showroom_unlock(s);
}

/* Step 6: one car per request generation. */
static void loader_serve_requests(Showroom *s, DiscVolume *disc, const CarSpecTables *tables)
{
    // Generations start at 0 in the zeroed record, so the loader sleeps until the first request.
    // One made while the studio files were being read is not lost, because its number already
    // differs.
    int32_t built_gen = 0;
    for (;;) {
        showroom_lock(s);
        // The condition is shared by all events and waits may end early, so the reason to wake is
        // tested again each time. The wait releases the lock while it sleeps.
        while (!s->stop && s->request_gen == built_gen && !s->retired_car)
            SDL_CondWait(s->wake, s->lock);
        CarModel *taken = s->retired_car;
        // Emptying the slot lets the next swap go ahead; the car itself is freed after unlocking,
        // so the main thread does not wait for it.
        s->retired_car = nullptr;
        if (s->stop) {
            showroom_unlock(s);
            model_free_car(taken);
            return;
        }
        int32_t colour = s->request_colour, gen = s->request_gen;
        char code[SHOWROOM_CODE_SIZE], wheel[SHOWROOM_CODE_SIZE], wing[SHOWROOM_CODE_SIZE];
        // Private copies, because the main thread may rewrite the codes during the build.
        memcpy(code, s->load_code, sizeof code);
        memcpy(wheel, s->wheel_code, sizeof wheel);
        memcpy(wing, s->wing_code, sizeof wing);
        showroom_unlock(s);
        model_free_car(taken);
        // Woken only to free a retired car.
        if (gen == built_gen)
            continue;

        // Runs without the lock and may take long. A null result is stored like a car, which marks
        // the generation as finished and lets showroom_poll_car answer -1.
        CarModel *car = g_build.build(g_build.user, disc, tables, code, colour, wheel, wing);
        CarModel *unstored = nullptr;
        showroom_lock(s);
        // Set even when the car came too late. If generation 5 is being built while requests reach
        // 7, that car is dropped and the loop goes straight on to 7, never building 6.
        built_gen = gen;
        if (gen == s->request_gen) {
            // A car finished earlier but not yet swapped in is displaced by the newer one and
            // freed.
            unstored = s->next_car;
            s->next_car = car;
            s->finished_gen = gen;
        } else {
            unstored = car;
        }
        showroom_unlock(s);
        model_free_car(unstored);
    }
}

static int showroom_loader_main(void *data)
{
    Showroom *s = (Showroom *)data;
    const char *why = nullptr;
    // The loader opens its own volume and is the only one to use it, so disc reads need no lock.
    DiscVolume *disc = disc_open_volume(s->disc_path, &why);
    if (!disc) {
        fprintf(stderr, "showroom: cannot open the disc %s (%s); no car will be shown\n", s->disc_path,
                why ? why : "unknown reason");
        showroom_lock(s);
        // The thread ends here, and showroom_poll_car answers -1 from then on; showroom_destroy
        // still joins it.
        publish_assets_phase(s, -1);
        showroom_unlock(s);
        return 0;
    }
    CarSpecTables *tables = model_open_specdb(disc);
    loader_read_studio(s, disc);
    loader_serve_requests(s, disc, tables);
    // The tables were opened from the volume, so they are closed first.
    model_close_specdb(tables);
    disc_close_volume(disc);
    return 0;
}

/* ------------------------------------------------------------------ */
/* Creation and destruction                                             */

Showroom *showroom_create_mode(const char *disc_path, int plain)
{
    // Zeroing matters: the generations must start equal, and showroom_destroy has to cope with a
    // record that is only partly set up.
    Showroom *s = (Showroom *)calloc(1, sizeof(Showroom));
    if (!s)
        return nullptr;
    showroom_reset_camera(s);
    s->plain_backdrop = plain != 0;
    s->screen_width = 640;
    for (float &t : s->backdrop_tint)
        t = 1.0f;
    const char *renderer = getenv("KIVO_RENDERER");
    // Only the exact value "software" turns the GPU off; unset or any other value keeps it.
    s->gpu = !(renderer && strcmp(renderer, "software") == 0);
    s->disc_path = disc_path ? strdup(disc_path) : nullptr;
    s->lock = SDL_CreateMutex();
    s->wake = SDL_CreateCond();
    // The thread starts last, since it uses the path, the mutex and the condition at once. Without
    // a disc path there is no showroom, and the caller gets null.
    if (s->disc_path && s->lock && s->wake) {
        s->loader_thread = SDL_CreateThread(showroom_loader_main, "3D asset loader", s);
        if (s->loader_thread)
            return s;
    }
    showroom_destroy(s);
    return nullptr;
}

Showroom *showroom_create(const char *disc_path)
{
    return showroom_create_mode(disc_path, 0);
}

Showroom *showroom_create_plain(const char *disc_path)
{
    return showroom_create_mode(disc_path, 1);
}

void showroom_destroy(Showroom *s)
{
    if (!s)
        return;
    if (s->loader_thread) {
        // The loader looks at stop only between builds, so this waits for a running build or the
        // studio read to end. After the join nothing else uses the record, and the rest needs no
        // lock.
        showroom_lock(s);
        s->stop = 1;
        SDL_CondBroadcast(s->wake);
        showroom_unlock(s);
        SDL_WaitThread(s->loader_thread, nullptr);
    }
    if (s->frames > 0)
        fprintf(stderr, "showroom render: frames=%llu mean=%.2f ms max=%.2f ms\n", (unsigned long long)s->frames,
                (double)s->total_ns / 1e6 / (double)s->frames, (double)s->max_ns / 1e6);
    // A car sits in just one of the three slots, so none is freed twice.
    model_free_car(s->shown_car);
    model_free_car(s->next_car);
    model_free_car(s->retired_car);
    asset_free_textures(s->env_textures, s->env_texture_count);
    showroom_free_gpu_objects(s);
    showroom_free_face_models(s);
    for (int i = 0; i < SHOWROOM_LEVELS; i++) {
        asset_free_model(s->room_models[i]);
        asset_free_model(s->env_models[i]);
    }
    showroom_free_room_images(s);
    showroom_free_env_maps(s);
    asset_free_motion(s->light_motion);
    free(s->backdrop_image);
    if (s->wake)
        SDL_DestroyCond(s->wake);
    if (s->lock)
        SDL_DestroyMutex(s->lock);
    free(s->disc_path);
    free(s);
}

/* ------------------------------------------------------------------ */
/* Requests                                                             */

void showroom_set_car(Showroom *s, const char *code, int32_t colour)
{
    if (!s || !code)
        return;
    showroom_lock(s);
    // Another car with a negative colour starts at colour 0. For the same car, an unchanged or
    // negative colour makes no request, so this can be called every frame.
    if (strncmp(code, s->car_code, SHOWROOM_CODE_SIZE - 1) != 0) {
        showroom_request_code(s, code, colour >= 0 ? colour : 0);
    } else if (colour >= 0 && colour != s->request_colour) {
        s->request_colour = colour;
        showroom_new_request(s);
    }
    showroom_unlock(s);
}

void showroom_set_color(Showroom *s, int32_t colour)
{
    if (!s || colour < 0)
        return;
    showroom_lock(s);
    if (colour != s->request_colour) {
        s->request_colour = colour;
        showroom_new_request(s);
    }
    showroom_unlock(s);
}

void showroom_step_color(Showroom *s, int32_t delta)
{
    if (!s)
        return;
    showroom_lock(s);
    // The sum is not wrapped here, and each call makes a request, even with a delta of 0.
    s->request_colour += delta;
    showroom_new_request(s);
    showroom_unlock(s);
}

static void showroom_set_part(Showroom *s, char *field, const char *code)
{
    if (!s)
        return;
    const char *value = code ? code : "";
    showroom_lock(s);
    // Only a real change rebuilds the car and arms the fade; null counts as the empty code.
    if (strncmp(value, field, SHOWROOM_CODE_SIZE - 1) != 0) {
        copy_code(field, value);
        showroom_new_request(s);
        showroom_arm_shop_fade(s);
    }
    showroom_unlock(s);
}

void showroom_set_wheel(Showroom *s, const char *code)
{
    // Checked here because the field's address is taken from the record before the call.
    if (s)
        showroom_set_part(s, s->wheel_code, code);
}

void showroom_set_wing(Showroom *s, const char *code)
{
    if (s)
        showroom_set_part(s, s->wing_code, code);
}

// Polling also moves things along: it takes over loaded assets, requests the car if another code
// was set, and swaps in a finished one. The answer describes the state after that.
int showroom_poll_car(Showroom *s, const char *code)
{
    if (!s || !code)
        return -1;
    showroom_lock(s);
    showroom_take_assets(s);
    if (strncmp(code, s->car_code, SHOWROOM_CODE_SIZE - 1) != 0)
        showroom_request_code(s, code, 0);
    showroom_swap_cars(s);
    int result;
    // Shown means that the newest request is finished, is the one on screen, and carries this
    // code.
    if (s->finished_gen == s->request_gen && s->request_gen == s->shown_gen && s->shown_car &&
        strncmp(s->shown_car->label, code, SHOWROOM_CODE_SIZE - 1) == 0)
        result = 1;
    else if (s->assets_phase < 0)
        result = -1;
    else if (s->finished_gen != s->request_gen || s->next_car)
        result = 0;
    else
        result = -1;
    showroom_unlock(s);
    return result;
}

const char *showroom_get_color_name(Showroom *s)
{
    return s ? s->colour_label : "";
}

int32_t showroom_get_car_colour(Showroom *s)
{
    if (!s)
        return 0;
    showroom_lock(s);
    // The colour of the car on screen, which can lag behind the requested one while a build runs.
    int32_t colour = s->shown_car ? s->shown_car->colour_index : 0;
    showroom_unlock(s);
    return colour;
}

void showroom_reset_presentation(Showroom *s)
{
    if (!s)
        return;
    // The request and its generation stay, so the car is not built again; only the way it is
    // presented starts over.
    showroom_lock(s);
    s->shop_state = SHOWROOM_SHOP_IDLE;
    s->car_shown = 0;
    s->shop_grab_valid = 0;
    s->noted_code[0] = 0;
    s->light_restart = 1;
    showroom_unlock(s);
}

void showroom_set_solid_backdrop(Showroom *s, int on, const uint8_t rgb[3])
{
    if (!s)
        return;
    s->solid_backdrop = on != 0;
    // A null colour keeps the one set before.
    if (rgb)
        memcpy(s->solid_rgb, rgb, 3);
}

int showroom_last_drawn(Showroom *s)
{
    return s ? s->last_drawn : 0;
}
