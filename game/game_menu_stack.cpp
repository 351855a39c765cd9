/*
 * game_menu_stack.cpp: the game's menu stack, kept only inside the blob
 * `_menu_stack_kz7` of the game object in the game's own 584-byte layout:
 * the used length (int32, valid below 256) at 0, the names at 4 (each
 * NUL-terminated, oldest first, 256 bytes), then at 324 the saved length
 * (-1 for no saved copy) and at 328 the saved names. Bytes 324 to 583 are
 * also kept as the championship's `menu_stack_kz7`. Every operation
 * decodes the blob, changes it and writes it back.
 */
#include "game/game_local.h"
#include "platform/host/host.h"

#include <string.h>

// One entry point, game_menu_stack_op, takes the operation by name and works on a local copy of
// the blob. stack_read fills and checks that copy, stack_names splits it into start offsets, and
// the chosen branch then answers from them or edits the copy for storing. A branch that returns
// early, such as a peek, a refused push or a pop of an empty stack, leaves the stored blob as it
// was. Saving and clearing also write the saved half to the championship, which is where a load
// looks first.
enum {
    STACK_USED = 0,
    STACK_NAMES = 4,
    STACK_NAMES_SIZE = 256,
    STACK_SAVED = 324,
    STACK_SAVED_SIZE = GAME_MENU_STACK_SIZE - STACK_SAVED, /* 260: length and names */
    STACK_PUSH_LIMIT = 255,
};

// The signed cast turns a stored 0xFFFFFFFF into -1, the mark for no saved copy.
static int32_t stack_length(const uint8_t *at)
{
    return (int32_t)plat_read_u32le(at);
}

/* 0 when a present blob does not decode or holds a bad length */
static int stack_read(AdhocContext *vm, AdhocObject *game, uint8_t stack[GAME_MENU_STACK_SIZE])
{
    memset(stack, 0, GAME_MENU_STACK_SIZE);
    AdhocValue v;
    if (!adhoc_get_member(vm, game, "_menu_stack_kz7", &v) || v.tag == ADHOC_NIL) {
        // Zero bytes already mean an empty stack, but a saved length of 0 would count as a saved
        // empty stack and make loadMenuStack answer true, so the mark is set here.
        plat_write_u32le(stack + STACK_SAVED, (uint32_t)-1);
        return 1;
    }
    if (game_read_blob(vm, game, "_menu_stack_kz7", stack, GAME_MENU_STACK_SIZE) != GAME_MENU_STACK_SIZE)
        return 0;
    int32_t used = stack_length(stack + STACK_USED);
    return used >= 0 && used < STACK_NAMES_SIZE;
}

/* Start offsets (from STACK_NAMES) of the names, oldest first. */
static int stack_names(const uint8_t *stack, int32_t starts[STACK_NAMES_SIZE])
{
    int32_t used = stack_length(stack + STACK_USED);
    int count = 0;
    for (int32_t at = 0; at < used;) {
        starts[count++] = at;
        // The search stops at the used length, so a last name without a terminator ends there.
        // With "top", "race" and their terminators used is 9, and the starts are 0 and 4.
        const uint8_t *end = (const uint8_t *)memchr(stack + STACK_NAMES + at, 0, (size_t)(used - at));
        at = end ? (int32_t)(end - (stack + STACK_NAMES)) + 1 : used;
    }
    return count;
}

static void stack_name_value(AdhocContext *vm, const uint8_t *stack, int32_t start, AdhocValue *out)
{
    int32_t used = stack_length(stack + STACK_USED);
    const char *name = (const char *)stack + STACK_NAMES + start;
    adhoc_new_string_n(out, vm, name, strnlen(name, (size_t)(used - start)));
}

static int stack_store_copy(AdhocContext *vm, AdhocObject *game, const uint8_t *stack)
{
    AdhocObject *championship = game_made_object(vm, game, "championship");
    if (!game_write_blob(vm, championship, "menu_stack_kz7", stack + STACK_SAVED, STACK_SAVED_SIZE))
        return adhoc_error(vm, "cannot save original menu stack");
    game_mark_dirty(vm, game);
    return 0;
}

int game_menu_stack_op(AdhocContext *vm, AdhocObject *game, const char *operation, int32_t argc,
                       const AdhocValue *argv, AdhocValue *out)
{
    adhoc_make_nil(out);
    if (!vm || !game || !operation)
        return vm ? adhoc_error(vm, "unknown menu stack operation") : -1;
    uint8_t stack[GAME_MENU_STACK_SIZE];
    if (!stack_read(vm, game, stack))
        return adhoc_error(vm, "invalid original menu stack");
    int32_t used = stack_length(stack + STACK_USED);
    int32_t starts[STACK_NAMES_SIZE];
    int count = stack_names(stack, starts);

    if (strcmp(operation, "menuRef") == 0) {
        int64_t depth = argc > 0 ? game_value_i64(&argv[0]) : 0;
        // Depth 0 is the newest name, hence the count from the end; a depth outside the stack
        // leaves the answer nil.
        if (depth >= 0 && depth < count)
            stack_name_value(vm, stack, starts[count - 1 - depth], out);
        return 0;
    }
    if (strcmp(operation, "menuPush") == 0) {
        AdhocValue nil;
        adhoc_make_nil(&nil);
        char buffer[STACK_NAMES_SIZE + 1];
        const char *text = adhoc_value_to_text(argc > 0 ? &argv[0] : &nil, buffer, sizeof buffer);
        size_t length = strnlen(text, STACK_NAMES_SIZE);
        // The terminator needs a byte too, so used never passes 255. At used 250 a name of 4 bytes
        // fits and gives 255; one of 5 is dropped without an error.
        if (length + (size_t)used >= STACK_PUSH_LIMIT)
            return 0;
        memcpy(stack + STACK_NAMES + used, text, length);
        stack[STACK_NAMES + used + length] = 0;
        plat_write_u32le(stack + STACK_USED, (uint32_t)(used + (int32_t)length + 1));
    } else if (strcmp(operation, "menuPop") == 0) {
        if (count == 0)
            return 0;
        stack_name_value(vm, stack, starts[count - 1], out);
        // Only the length shrinks: the popped name's bytes stay until a push overwrites them.
        plat_write_u32le(stack + STACK_USED, (uint32_t)starts[count - 1]);
    } else if (strcmp(operation, "menuClearStack") == 0) {
        plat_write_u32le(stack + STACK_USED, 0);
        plat_write_u32le(stack + STACK_SAVED, (uint32_t)-1);
    } else if (strcmp(operation, "saveMenuStack") == 0) {
        // Length and names move as one 260-byte piece, from bytes 0 to 259 into 324 to 583, so the
        // two ranges do not overlap.
        memcpy(stack + STACK_SAVED, stack, STACK_SAVED_SIZE);
    } else if (strcmp(operation, "loadMenuStack") == 0) {
        uint8_t saved[STACK_SAVED_SIZE];
        AdhocObject *championship = game_object_member(vm, game, "championship");
        // The blob's own saved half serves only when the championship has no copy of the exact
        // size. A championship copy marked -1 still wins and makes the load answer false.
        if (!championship || game_read_blob(vm, championship, "menu_stack_kz7", saved, sizeof saved) != sizeof saved)
            memcpy(saved, stack + STACK_SAVED, sizeof saved);
        int32_t length = stack_length(saved);
        if (length == -1) {
            adhoc_make_bool(out, 0);
            return 0;
        }
        // The saved length comes from a blob that stack_read did not check, so it gets the same
        // range check before it becomes the used length.
        if (length < 0 || length >= STACK_NAMES_SIZE)
            return adhoc_error(vm, "invalid original menu stack");
        memcpy(stack, saved, STACK_SAVED_SIZE);
        adhoc_make_bool(out, 1);
    } else {
        return adhoc_error(vm, "unknown menu stack operation");
    }

    if (!game_write_blob(vm, game, "_menu_stack_kz7", stack, GAME_MENU_STACK_SIZE))
        return adhoc_error(vm, "cannot store original menu stack");
    // This runs after the main blob is stored, so an error here leaves the game's own stack
    // already changed.
    if (strcmp(operation, "menuClearStack") == 0 || strcmp(operation, "saveMenuStack") == 0)
        return stack_store_copy(vm, game, stack);
    return 0;
}
