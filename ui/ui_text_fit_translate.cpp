/*
 * ui_text_fit_translate.cpp: what text a widget shows. Keys resolve
 * through the built-in wording of this engine's storage messages before
 * the project's text table; the console's memory-card wording becomes
 * the wording of local storage; prompt tokens "%B<letter>" become key or
 * button names when the player does not see the console's glyphs.
 */
#include "ui/ui_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <strings.h>

// Both strings are literals, so a looked-up text stays valid for the whole run and must not be
// freed.
typedef struct UiBuiltinText {
    const char *key;
    const char *text;
} UiBuiltinText;

/* The console's storage messages, reworded for profiles on the hard disk. */
static const UiBuiltinText ui_builtin_texts[] = {
    {"exist vx7 data on slot n. inherit license?", "VX7 data found in local imports.%_\nTransfer credits?"},
    {"exist vx8p data on slot n. inherit license?", "VX7 data found in local imports.%_\nImport earlier licenses?"},
    {"Do you load trade data?", "Choose a local player profile to browse its garage?"},
    {"no_memory_card", "No player profile selected.\nCreate or load a profile to save your progress."},
    {"no_memorycard", "No player profile selected.\nCreate or load a profile to save your progress."},
    {"no_memorycard_slot_n", "No player profile selected.\nCreate or load a profile to play VX Mode."},
    {"no_memory_card_retry?", "Select a player profile and try again?"},
    {"no_memory_card_retry_confirm", "Select Player Profile"},
    {"different_card", "The selected player profile has changed."},
    {"different_card_retry?", "The selected player profile has changed. Try again?"},
    {"different_card_retry?_2", "The selected player profile has changed. Try again?"},
    {"different_card_retry_confirm", "Player Profile Changed"},
    {"create_game_data_need_n_byte_confirm", "Create a player profile to save your progress?"},
    {"not_enough_space_slot_to_create_game_need_more_n_byte", "Not enough free disk space to create the profile."},
    {"not_enough_space_slot_to_create_game_need_n_byte", "Not enough free disk space to create the profile."},
    {"slot1 card changed try save?", "The selected player profile has changed. Save your progress?"},
    {"n_kbfree_slot_n", "%K free : Hard Disk%_"},
    {"create_full_replay_need_n_byte_confirm",
     "Full Lap Replay data will now be created on the\r\nhard disk.%_\r\n%K of free space is required to create data."},
    {"create_best_replay_need_n_byte_confirm",
     "Best lap replay data will now be created on the\r\nhard disk.%_\r\n%K of free space is required to create data."},
    {"broken playlist slot n create?",
     "The playlist data on the hard disk is corrupted.%_\r\nDo you wish to create a new one?"},
    {"no playlist slot n create?", "No playlist data found on the hard disk.%_\r\nDo you wish to create a new one?"},
    {"no_card", "The hard disk could not be read."},
    {"no_card_slot_n", "The hard disk could not be read.%_"},
    {"access_error", "An error occurred while loading data from the hard disk."},
    {"LabelQuality_image", "Image Quality"},
    {"TOOLTIP|Quality_image", "Set image quality when saving. Higher quality means larger file size."},
    {"not_enough_space_slot_to_create_best_replay_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\n%K of free space is required to save Best Lap Replay data."},
    {"not_enough_space_slot_to_create_best_replay_more_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\nAdditional %K of free space is required to overwrite Best Lap "
     "Replay data."},
    {"not_enough_space_slot_to_create_full_replay_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\n%K of free space is required to save Full Lap Replay data."},
    {"not_enough_space_slot_to_create_full_replay_more_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\nAdditional %K of free space is required to overwrite Full Lap "
     "Replay data."},
    {"not_enough_space_slot_to_create_film_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\n%K of free space is required to save Film data."},
    {"not_enough_space_slot_to_create_film_more_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\nAdditional %K of free space is required to overwrite Film data."},
    {"not_enough_space_slot_to_create_photo_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\n%K of free space is required to save Photo data."},
    {"not_enough_space_slot_to_create_photo_more_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\nAdditional %K of free space is required to overwrite Photo data."},
    {"not_enough_space_slot_to_create_replaylist_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\n%K of free space is required to create a playlist."},
    {"not_enough_space_slot_to_create_replaylist_more_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\nAdditional %K of free space is required to overwrite playlist "
     "data."},
    {"not_enough_space_slot_to_create_slideshow_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\n%K of free space is required to create a slideshow."},
    {"not_enough_space_slot_to_create_slideshow_more_need_n_byte",
     "Insufficient free space on the hard disk.%_\r\nAdditional %K of free space is required to overwrite slideshow "
     "data."},
    {"create_film_need_n_byte_confirm",
     "Film data will now be created on the hard disk.%_\r\n%K of free space is required to create film data."},
    {"create_photo_need_n_byte_confirm",
     "Photo data will now be created on the hard disk.%_\r\n%K of free space is required to create photo data."},
    {"create_replaylist_need_n_byte_confirm",
     "A playlist will now be created on the hard disk.%_\r\n%K of free space is required to create a playlist."},
    {"create_slideshow_need_n_byte_confirm",
     "A slideshow will now be created on the hard disk.%_\r\n%K of free space is required to create a slideshow."},
};

#define UI_WORDING_BUFFERS 32
// Size of one result including its terminator. All the buffers together take 256 KB of static
// memory.
#define UI_WORDING_SIZE 8192

static const char ui_local_storage[] = "local storage";
static const char ui_console_suffix[] = " (KZ7)";

// Keys must match exactly, including case and punctuation. Null means the key has no built-in
// wording, and the caller goes on to the project's table.
const char *ui_builtin_text(const char *key)
{
    if (!key)
        return nullptr;
    for (const UiBuiltinText &b : ui_builtin_texts)
        if (strcmp(b.key, key) == 0)
            return b.text;
    return nullptr;
}

// Returns the very pointer it was given when there is nothing to reword, null and empty included.
// ui_translate relies on this to tell by comparing pointers whether a text was changed.
const char *ui_storage_wording(const char *text)
{
    if (!text || !*text)
        return text;
    const char *p = text;
    // Looks ahead first, so a text without the memory-card phrase uses up no ring buffer. Such a
    // text also keeps its suffix, as the suffix is dropped only in the copying loop.
    while (*p && !ui_match_memory_card(p))
        p++;
    if (!*p)
        return text;

    /* Results stay valid for 31 further calls, enough for a caller that
     * reworks a text it got from another reworded text. */
    static char ring[UI_WORDING_BUFFERS][UI_WORDING_SIZE];
    // The position is shared by all callers, so any call that rewords a text brings the reuse of
    // older results closer. Code that keeps a result for longer must copy it.
    static int next;
    char *out = ring[next];
    next = (next + 1) % UI_WORDING_BUFFERS;

    // Leaves one byte for the terminator. A longer text is cut at 8191 bytes.
    const size_t limit = UI_WORDING_SIZE - 1;
    const size_t suffix_length = sizeof(ui_console_suffix) - 1;
    const size_t phrase_length = sizeof(ui_local_storage) - 1;
    size_t n = 0;
    p = text;
    while (*p && n < limit) {
        int match = ui_match_memory_card(p);
        if (match) {
            // The phrase goes in whole or not at all; when it no longer fits, the text ends before
            // it.
            if (n + phrase_length > limit)
                break;
            memcpy(out + n, ui_local_storage, phrase_length);
            n += phrase_length;
            // The match is the number of bytes the phrase takes in the source, which need not
            // equal the length written.
            p += match;
            continue;
        }
        // Dropped with its leading blank and in any case of letters, so "A (KZ7) B" becomes "A B"
        // with a single blank.
        if (strncasecmp(p, ui_console_suffix, suffix_length) == 0) {
            p += suffix_length;
            continue;
        }
        out[n++] = *p++;
    }
    out[n] = 0;
    return out;
}

/* "<project name>::<page name>", the category of a page's texts. */
static void ui_page_category(const UiProject *project, int32_t page, char *out, size_t size)
{
    const char *project_name = ui_node_string(project->layout, "name");
    const char *page_name = ui_page_name(project, page);
    // A missing name becomes an empty part, because passing null for %s is undefined. A category
    // too long for the buffer is cut, still terminated.
    snprintf(out, size, "%s::%s", project_name ? project_name : "", page_name ? page_name : "");
}

// Without a category the page's own is used. The result belongs to the built-in table, the text
// table or the ring, so the caller must not free it; null means a bad argument or a key that was
// not found.
const char *ui_translate(const UiProject *project, int32_t page, const char *category, const char *key)
{
    if (!project || !key || page < 0 || page >= project->page_count)
        return nullptr;
    // Asked before the category is even considered, so a built-in wording wins on every page and
    // in every category.
    const char *builtin = ui_builtin_text(key);
    if (builtin)
        return builtin;
    // Declared outside the branch because `category` may point into it until the lookup is done.
    char page_category[1024];
    if (!category) {
        ui_page_category(project, page, page_category, sizeof(page_category));
        category = page_category;
    }
    const char *found = ui_text_lookup(&project->text_table, category, key);
    const char *worded = ui_storage_wording(found);
    // Differing pointers mean the found text spoke of a memory card. For tooltips and the two slot
    // keys the whole sentence is then replaced, not just the phrase. A key that was not found
    // gives null on both sides and does not get here.
    if (worded != found && (strstr(key, "TOOLTIP") || strcmp(key, "Slot1") == 0 || strcmp(key, "Slot2") == 0))
        return "Load a garage from a saved local player profile.";
    return worded;
}

// A text set on the widget wins over its key. The result is never null, so callers can test its
// first character at once. It may be the widget's own string or a ring buffer, so it has to be
// used before either changes.
const char *ui_widget_text(const UiProject *project, const UiWidget *widget)
{
    if (!project || !widget)
        return "";
    if (widget->text)
        return ui_storage_wording(widget->text);
    if (widget->key && widget->resource_page >= 0 && widget->resource_page < project->page_count) {
        // ui_translate returns built-in texts before its own storage wording, so this outer call
        // is the one that covers them.
        const char *text = ui_storage_wording(ui_translate(project, widget->resource_page, nullptr, widget->key));
        if (text)
            return text;
    }
    return "";
}

/* The bracketed name of a prompt letter, or null for a letter without one. */
static const char *ui_prompt_name(char letter, int32_t style)
{
    static const char *const keyboard[] = {"[Pause]", "[Delete]", "[F4]", "[Esc]", "[Enter]", "[Insert]"};
    static const char *const pad[] = {"[Menu]", "[Back]", "[Y]", "[B]", "[A]", "[X]"};
    // Guards the table index: both tables hold six names in the order a to f, and any other letter
    // would read outside them.
    if (letter < 'a' || letter > 'f')
        return nullptr;
    // Style 2 picks the pad names and any other value the keyboard's, so letter c gives "[Y]" or
    // "[F4]".
    return style == 2 ? pad[letter - 'a'] : keyboard[letter - 'a'];
}

// Builds the shown text in stages: the widget's text, then its wrapped form, then the prompt
// names. The result may be a cache owned by the widget, valid until that cache is rebuilt or
// freed.
const char *ui_display_text(const UiProject *project, UiWidget *widget)
{
    const char *text = ui_widget_text(project, widget);
    if (!project || !widget)
        return text;
    // Wrapped text counts only while its source equals the current text. After a change the plain
    // text shows until ui_break_text_lines runs again.
    if (widget->wrapped_text && widget->wrap_source && strcmp(widget->wrap_source, text) == 0)
        text = widget->wrapped_text;
    int32_t style = project->prompt_style;
    // Style 0 leaves the tokens in the text. Texts without a token return here too and need no
    // cache.
    if (style == 0 || !strstr(text, "%B"))
        return text;
    // The source is compared after wrapping, so new line breaks rebuild the prompt text as well,
    // and so does a switch between keyboard and pad names.
    if (widget->prompt_text && widget->prompt_source && widget->prompt_style_used == style &&
        strcmp(widget->prompt_source, text) == 0)
        return widget->prompt_text;

    size_t length = strlen(text);
    // The longest names, such as "[Delete]", put 8 bytes in place of a 3 byte token, so three
    // times the length is always enough. "%Bb%Bb" needs 16 of the 18 bytes.
    char *built = (char *)malloc(length * 3 + 1);
    char *source = ui_strdup(text);
    if (!built || !source) {
        free(built);
        free(source);
        // Out of memory shows the raw tokens for now; the old cache is untouched and the next call
        // tries again.
        return text;
    }
    size_t n = 0;
    for (const char *p = text; *p;) {
        // The tests run left to right and stop at the terminator, so a text ending in "%B" is not
        // read past its end. A letter without a name, as in "%Bz", is copied unchanged.
        const char *name = p[0] == '%' && p[1] == 'B' && p[2] ? ui_prompt_name(p[2], style) : nullptr;
        if (name) {
            size_t name_length = strlen(name);
            memcpy(built + n, name, name_length);
            n += name_length;
            p += 3;
            continue;
        }
        built[n++] = *p++;
    }
    built[n] = 0;
    // Freed only after the new text is finished. `text` never points at the old prompt text, so
    // nothing still in use is released.
    free(widget->prompt_text);
    free(widget->prompt_source);
    widget->prompt_text = built;
    widget->prompt_source = source;
    widget->prompt_style_used = style;
    return built;
}
