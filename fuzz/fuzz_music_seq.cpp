/* fuzz_music_seq.cpp: a hostile instrument bank and sequence file (the
 * first four bytes give the bank's length) built into a player, timed
 * when it is short, then a few render blocks and mixes. */
#include "audio/sound/sound.h"

#include <stdlib.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 4)
        return 0;
    size_t bank_size = plat_read_u32le(data) % (size - 3);
    const uint8_t *bank = data + 4, *sequences = data + 4 + bank_size;
    size_t sequences_size = size - 4 - bank_size;
    SequencePlayer *player = music_seq_build(bank, bank_size, sequences, sequences_size, 0);
    if (!player)
        return 0;
    if (music_seq_loop_start(player) >= music_seq_length(player))
        abort();
    /* a tempo only for a short piece: its buffer is the whole piece */
    if (music_seq_length(player) <= 96000 && music_seq_set_tempo(player, 1.0)) {
        for (int block = 0; block < 4 && music_seq_render(player, nullptr, nullptr); block++) {
        }
        int16_t out[1024 * 2];
        for (int i = 0; i < 3; i++)
            music_seq_mix(out, 1024, player, (int32_t)music_seq_rendered(player));
        SequencePlayer *list[2] = {player, player};
        music_seq_mix_list(out, 1024, list, nullptr, 2, 1);
    }
    music_seq_destroy(player);
    return 0;
}
