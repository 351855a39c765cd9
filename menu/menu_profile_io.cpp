/*
 * menu_profile_io.cpp: profile loads, saves and operations with the
 * storage indicator on the current page. Every file read or write of the
 * save layer runs on the "profile I/O" thread while the menu thread keeps
 * drawing whole frames; the menu thread never touches the job until the
 * thread has set its done flag.
 */
#include "menu/menu_local.h"

#include <SDL.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

typedef struct ProfileIoJob {
    const char *path;
    const void *payload;
    uint64_t payload_size;
    uint8_t **out_bytes; /* given: a read */
    uint64_t *out_size;
    SDL_atomic_t done;
    int result;
} ProfileIoJob;

static void menu_profile_io_perform(ProfileIoJob *job)
{
    if (job->out_bytes)
        job->result = menu_game_read_container_or_backup(job->path, job->out_bytes, job->out_size);
    else
        job->result = menu_game_write_container(job->path, job->payload, job->payload_size);
}

static int SDLCALL menu_profile_io_thread(void *data)
{
    ProfileIoJob *job = (ProfileIoJob *)data;
    menu_profile_io_perform(job);
    SDL_AtomicSet(&job->done, 1);
    return 0;
}

/* The thread starts before the frame that puts the indicator on screen,
 * so that a short write ends within that frame. */
static int menu_run_profile_io(MenuHost *host, ProfileIoJob *job)
{
    SDL_AtomicSet(&job->done, 0);
    SDL_Thread *thread = SDL_CreateThread(menu_profile_io_thread, "profile I/O", job);
    menu_wait(host, 0, nullptr);
    const char *shot = getenv("KIVO_STORAGE_SHOT");
    if (shot && shot[0])
        menu_save_screenshot(shot);
    if (!thread) {
        menu_profile_io_perform(job);
        SDL_AtomicSet(&job->done, 1);
    }
    while (!SDL_AtomicGet(&job->done))
        menu_wait(host, 1.0f / 60.0f, nullptr);
    if (thread)
        SDL_WaitThread(thread, nullptr);
    return job->result;
}

int menu_profile_read_file(const char *path, uint8_t **out_bytes, uint64_t *out_size, void *user)
{
    ProfileIoJob job = {};
    job.path = path;
    job.out_bytes = out_bytes;
    job.out_size = out_size;
    return menu_run_profile_io((MenuHost *)user, &job);
}

int menu_profile_write_file(const char *path, const void *bytes, uint64_t size, void *user)
{
    ProfileIoJob job = {};
    job.path = path;
    job.payload = bytes;
    job.payload_size = size;
    return menu_run_profile_io((MenuHost *)user, &job);
}

/* ------------------------------------------------------------------ */
/* The front end's profile hooks                                        */

int menu_profile_load_hook(MenuHost *host, int32_t slot)
{
    return menu_game_load_slot_ex(slot, menu_profile_read_file, menu_profile_write_file, host);
}

int menu_profile_save_hook(MenuHost *host)
{
    return menu_game_write_slot(menu_profile_write_file, host);
}

static void menu_package_progress_frame(void *user)
{
    menu_wait((MenuHost *)user, 0, nullptr);
}

/* The slot operations (new, rename, import) through a writer; null
 * writes directly. -1 for another operation. */
static int menu_profile_slot_operation(int32_t operation, int32_t slot, const char *text, MenuProfileWriteFn writer,
                                       void *user)
{
    switch (operation) {
    case MENU_PROFILE_NEW:
        return menu_game_new_profile(slot, text, writer, user);
    case MENU_PROFILE_RENAME:
        return menu_game_rename_profile(text, writer, user);
    case MENU_PROFILE_IMPORT:
        return menu_game_import_to_slot(slot, text, writer, user);
    default:
        return -1;
    }
}

int menu_profile_operation_hook(MenuHost *host, int32_t operation, int32_t slot, const char *text)
{
    char status[MENU_PACKAGE_STATUS_SIZE] = "";
    int ok = menu_profile_slot_operation(operation, slot, text, menu_profile_write_file, host);
    if (ok >= 0)
        return ok;
    switch (operation) {
    case MENU_PROFILE_EXPORT_PACKAGE:
        ok = menu_game_export_player(slot, text, menu_package_progress_frame, host, status);
        break;
    case MENU_PROFILE_IMPORT_PACKAGE:
        ok = menu_game_import_player(slot, text, menu_profile_write_file, menu_package_progress_frame, host, status);
        break;
    default:
        return 0;
    }
    /* the package has set the save layer's status text itself */
    status[MENU_PACKAGE_STATUS_SIZE - 1] = 0;
    if (!ok)
        fprintf(stderr, "player package: %s\n", status);
    return ok;
}

/* ------------------------------------------------------------------ */
/* Menu-side calls                                                      */

int menu_load_profile(MenuHost *host, int32_t slot)
{
    if (!host || !host->profile_load_hook)
        return menu_game_load_slot(slot);
    menu_show_storage_busy(host, MENU_STORAGE_LOADING);
    int ok = host->profile_load_hook(host, slot);
    menu_show_storage_busy(host, MENU_STORAGE_HIDDEN);
    return ok;
}

int menu_save_profile(MenuHost *host)
{
    if (!host || !host->save_hook)
        return menu_game_write_now();
    menu_show_storage_busy(host, MENU_STORAGE_SAVING);
    int ok = host->save_hook(host);
    menu_show_storage_busy(host, MENU_STORAGE_HIDDEN);
    return ok;
}

int menu_profile_io(MenuHost *host, int32_t operation, int32_t slot, const char *text)
{
    if (host && host->profile_operation_hook) {
        menu_show_storage_busy(host, MENU_STORAGE_SAVING);
        int ok = host->profile_operation_hook(host, operation, slot, text);
        menu_show_storage_busy(host, MENU_STORAGE_HIDDEN);
        if (ok && operation == MENU_PROFILE_IMPORT_PACKAGE) {
            menu_forget_replay_playlist();
            menu_forget_photo_playlist();
        }
        return ok;
    }
    int ok = menu_profile_slot_operation(operation, slot, text, nullptr, nullptr);
    return ok < 0 ? 0 : ok;
}

/* The boot project's loading page for one load (slot above 0) or one save
 * (slot 0) of the main loop, with the indicator; the host lives only for
 * that. */
int menu_open_profile_load_screen(DiscVolume *disc, int32_t slot)
{
    char error[256] = "";
    MenuHost *host = menu_open_project_plain(disc, "boot", error, sizeof error);
    if (!host) {
        fprintf(stderr, "Profile load screen: %s\n", error);
        return 0;
    }
    int32_t page = -1;
    for (int32_t i = 0; i < ui_page_count(host->ui); i++)
        if (strcmp(ui_page_name(host->ui, i), "LoadRoot") == 0)
            page = i;
    int result = 0;
    if (page >= 0) {
        menu_start_page(host, page);
        menu_set_profile_load_hook(host, menu_profile_load_hook);
        menu_set_save_hook(host, menu_profile_save_hook);
        result = slot != 0 ? menu_load_profile(host, slot) : menu_save_profile(host);
    }
    menu_close(host);
    return result;
}

/* ------------------------------------------------------------------ */
/* The storage indicator                                                */

UiWidget *menu_find_memorycard(UiWidget *root)
{
    return menu_find_widget(root, "Memorycard");
}

/* The running blink actors of a label's object stop before a new one
 * starts, so that one blink shows at a time. */
static void menu_stop_label_blinks(MenuHost *host, AdhocObject *object)
{
    for (int32_t i = 0; i < host->actor_count; i++)
        if (host->actors[i]->kind == MENU_ACTOR_BLINK && host->actors[i]->widget == object)
            host->actors[i]->running = 0;
}

static void menu_storage_label(MenuHost *host, UiWidget *label, int shown)
{
    ui_set_image_path(label, "image/labo/memory_header.png");
    AdhocObject *object = menu_widget_object(host, label);
    menu_stop_label_blinks(host, object);
    AdhocValue nil;
    adhoc_make_nil(&nil);
    adhoc_set_member(host->vm, object, "actor", &nil);
    label->visible = shown;
    if (!shown)
        return;
    AdhocValue arg, actor;
    adhoc_make_object_value(&arg, object);
    if (menu_new_actor(host->vm, nullptr, (void *)"MBlinkActor", 1, &arg, &actor) < 0)
        return;
    AdhocValue period;
    adhoc_make_float(&period, 0.1);
    adhoc_set_member(host->vm, adhoc_as_object(&actor, ADHOC_KIND_OBJECT), "period", &period);
    adhoc_set_member(host->vm, object, "actor", &actor);
    label->opacity = 1;
}

void menu_show_storage_busy(MenuHost *host, int mode)
{
    int32_t page = menu_get_current_page(host);
    UiWidget *root = host ? menu_page_root(host, page) : nullptr;
    if (!root)
        return;
    UiWidget *card = menu_find_memorycard(root);
    if (!card) {
        if (mode == MENU_STORAGE_HIDDEN)
            return;
        UiWidget *boot = ui_import_page(host->ui, page, "boot", "LoadRoot");
        card = boot ? menu_find_memorycard(boot) : nullptr;
        if (!card)
            return;
        ui_detach_widget(card);
        ui_append_child(root, card);
    }
    card->visible = 1;
    const struct {
        const char *name;
        int mode;
    } labels[] = {{"save", MENU_STORAGE_SAVING}, {"load", MENU_STORAGE_LOADING}};
    for (const auto &l : labels) {
        UiWidget *label = ui_find_child(card, l.name);
        if (label)
            menu_storage_label(host, label, mode == l.mode);
    }
}
