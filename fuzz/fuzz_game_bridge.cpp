/* fuzz_game_bridge.cpp: a hostile payload onto a script machine's game
 * object, then pulled back into the save game tree: whatever the object
 * holds afterwards, the tree written from it must read back. */
#include "game/game.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>

static void fuzz_silent_sink(void *, const char *) {}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    AdhocContext *vm = adhoc_create();
    adhoc_set_error_sink(vm, fuzz_silent_sink, nullptr);
    AdhocObject *game = adhoc_new_object(vm, "game", adhoc_root_module(vm), nullptr, nullptr);
    save_open_folder(nullptr);
    if (save_replace_game(vm, game, data, size)) {
        static const int kFlags[2] = {0, SAVE_PULL_REPLACE};
        for (int flags : kFlags) {
            if (!save_pull_game_from_vm(vm, game, flags))
                continue;
            uint8_t *bytes = nullptr;
            size_t length = 0;
            if (!save_serialize_value(save_game_tree(), &bytes, &length))
                abort();
            SaveValue *back = save_parse_value(bytes, length);
            if (!back)
                abort();
            save_value_free(back);
            free(bytes);
        }
        /* and the tree onto a fresh object of another machine */
        AdhocContext *other = adhoc_create();
        adhoc_set_error_sink(other, fuzz_silent_sink, nullptr);
        save_push_game_to_vm(other, adhoc_new_object(other, "game", nullptr, nullptr, nullptr));
        adhoc_destroy(other);
    }
    save_reset();
    adhoc_destroy(vm);
    return 0;
}
