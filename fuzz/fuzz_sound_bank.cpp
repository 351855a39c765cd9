/* fuzz_sound_bank.cpp: a hostile bank through its readers (tones, the
 * sequence stream) and the sound-effect index, then through the three
 * renderers for a sequence number taken from the first byte (whose top
 * bits choose the renderer). The renders run only when
 * the notes' own lengths bound their work, so that one input never takes
 * long. */
#include "audio/sound/sound.h"

#include "tools/fixture/fixture_sound.h"

#include <math.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

/* The frames the plain and accurate renderers could spend on the notes,
 * from their tones' samples (a note-off only shortens them). */
double render_work(const uint8_t *bank, size_t size, const SoundSeqEvent *events, uint32_t count)
{
    double work = 0;
    for (uint32_t i = 0; i < count; i++) {
        if (events[i].slide || !events[i].velocity)
            continue;
        SoundTone tone;
        if (!sound_tone_load(&tone, bank, size, events[i].program, events[i].key))
            continue;
        double ratio = pow(2.0, (events[i].key - tone.root + tone.fine / 16.0) / 12.0) * 0.91875;
        work += tone.sample.loops ? 2880000.0 : (double)tone.sample.count / ratio;
        sound_tone_free(&tone);
    }
    return work;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    uint32_t sequence = data[0] % 4;
    const uint8_t *bank = data + 1;
    size--;
    for (uint32_t key = 0; key < 128; key += 31) {
        SoundTone tone;
        if (sound_tone_load(&tone, bank, size, data[0] % 8, key) && (tone.volume > 255 * 255 || !tone.sample.count))
            abort();
        sound_tone_free(&tone);
    }
    uint32_t version = 0;
    uint32_t entries = sound_index_count(bank, size, &version);
    for (uint32_t i = 0; i < entries && i < 64; i++) {
        SoundIndexEntry e;
        if (sound_index_entry(bank, size, i, &e) && strlen(e.name) >= size)
            abort();
    }

    SoundSeqEvent events[SOUND_SEQ_MAX_EVENTS];
    uint64_t end = 0;
    uint32_t count = sound_seq_parse(bank, size, sequence, events, &end);
    if (count >= SOUND_SEQ_MAX_EVENTS || (count && end >= SOUND_SEQ_MAX_FRAMES))
        abort();
    if (!count || render_work(bank, size, events, count) > 48000)
        return 0;
    static const std::vector<uint8_t> tables = fixture_console_tables();
    int16_t *pcm = nullptr;
    uint64_t frames = 0;
    /* one renderer an input, by the first byte's top bits: the plain, the
     * fast (its reverb's tail is a second of work) and the accurate one,
     * without its reverb (fuzz_svoice_reverb runs that) */
    int ok;
    switch (data[0] >> 6) {
    case 0:
        ok = sound_render_sequence_plain(bank, size, sequence, &pcm, &frames);
        break;
    case 1:
        ok = sound_render_sequence(bank, size, sequence, &pcm, &frames);
        break;
    default:
        ok = svoice_render_sequence(bank, size, sequence, tables.data(), nullptr, 0, &pcm, &frames);
        break;
    }
    if (ok && (!pcm || !frames || frames > SOUND_SEQ_MAX_FRAMES))
        abort();
    free(pcm);
    return 0;
}
