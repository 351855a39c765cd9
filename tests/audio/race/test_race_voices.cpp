/* The race's voice bank: voice stealing by priority and age, program
 * slots kept by their handles, one-shot slots ending with their voices,
 * engine-layer sides moving between voices, and the register block with
 * its serials and ended flags. */
#include "audio/race/race_sound.h"

#include "tools/fixture/fixture_sound.h"

#include <gtest/gtest.h>

#include <string.h>

#include <memory>
#include <vector>

namespace {

// The sample is encoded with loop start 0, so a voice on this tone sounds until it is released or
// marked ended. Key 60 plays at the root, and pan 64 is the middle of 0..127.
struct Tone {
    SoundTone tone{};
    Tone()
    {
        std::vector<uint8_t> frames = fixture_adpcm_encode(fixture_sine(500, 48000, 280, 8000), 0);
        EXPECT_TRUE(sound_sample_load(&tone.sample, frames.data(), frames.size()));
        tone.root = 60;
        tone.volume = 16129;
        tone.pan = 64;
        tone.bend_range = 2;
        tone.envelope1 = 0x00FF;
        tone.envelope2 = 0x1FC0;
    }
    ~Tone() { sound_tone_free(&tone); }
};

// Keeps the two halves of the exchange: the bank writes serials and parameters into block, and
// ended carries flags back. Both start at zero, so a serial still 0 means that event has never
// happened to the voice.
struct Bank {
    RaceVoiceBank *bank;
    std::unique_ptr<RaceVoiceBlock> block{new RaceVoiceBlock{}};
    uint8_t ended[RACE_VOICES] = {};
    Bank()
    {
        std::vector<uint8_t> tables = fixture_console_tables();
        bank = race_voices_create(tables.data(), tables.data() + 256, kRaceGroupVolumes, 1);
    }
    ~Bank() { race_voices_destroy(bank); }
    // Starts and requests reach the registers here, so a test ticks before it reads the block.
    void tick() { race_voices_service(bank, ended, block.get()); }
    /* the audio side having finished voice v on its current key-on */
    void finish(int v)
    {
        // The ended flag alone is not enough: acted must also equal the voice's present key_on
        // serial, or race_voices_mark_ended ignores it. The bank itself learns of the end on the
        // following tick().
        block->ended[v] = 1;
        block->acted[v] = block->voices[v].key_on;
        race_voices_mark_ended(block.get(), ended);
    }
};

} // namespace

TEST(RaceVoices, StealingByPriorityThenAge)
{
    Tone t;
    Bank b;
    ASSERT_NE(b.bank, nullptr);
    ASSERT_TRUE(race_voices_start(b.bank, &t.tone, 60, 127, 1, 1, 1, 5, 64));
    // This tick between the first start and the rest makes voice 0 one tick older than the others,
    // which is what the steal below relies on.
    b.tick();
    for (int i = 1; i < RACE_VOICES; i++)
        ASSERT_TRUE(race_voices_start(b.bank, &t.tone, 60, 127, 1, 1, 1, 5, 64));
    b.tick();
    // key_on and key_off are serials, so comparing them tells which event came later. Saving this
    // one shows that the key-off follows the first start.
    int32_t key_on0 = b.block->voices[0].key_on;
    EXPECT_FALSE(race_voices_start(b.bank, &t.tone, 60, 127, 1, 1, 1, 4, 64)) << "all busy above 4";
    // Priority 5 against voices of priority 5 succeeds where 4 failed: an equal priority is enough
    // to steal a voice, unlike a program slot.
    EXPECT_TRUE(race_voices_start(b.bank, &t.tone, 60, 127, 1, 1, 1, 5, 64));
    b.tick();
    EXPECT_GT(b.block->voices[0].key_off, key_on0) << "the oldest was stolen: keyed off";
    EXPECT_GT(b.block->voices[0].key_on, b.block->voices[0].key_off) << "and keyed on again after";
    for (int v = 1; v < RACE_VOICES; v++)
        EXPECT_EQ(b.block->voices[v].key_off, 0) << v;
    /* at equal age the later voice goes first */
    EXPECT_TRUE(race_voices_start(b.bank, &t.tone, 60, 127, 1, 1, 1, 5, 64));
    b.tick();
    // Voice 0 was restarted by the first steal and is now the youngest. Voices 1 to RACE_VOICES -
    // 1 share one age, so the tie falls to the highest index.
    EXPECT_NE(b.block->voices[RACE_VOICES - 1].key_off, 0);
}

TEST(RaceVoices, AStartedVoiceEndsOnTheTickAfterItsStart)
{
    Tone t;
    Bank b;
    ASSERT_TRUE(race_voices_start(b.bank, &t.tone, 72, 100, 1, 1, 1, 5, 64));
    b.tick();
    const RaceVoiceRegister &r = b.block->voices[0];
    EXPECT_EQ(r.frames, t.tone.sample.frames);
    EXPECT_GT(r.key_on, 0);
    EXPECT_EQ(r.pitch, 7526) << "an octave above the root: the table's first step >> 11";
    EXPECT_GT(r.left, 0);
    EXPECT_EQ(r.left & 0x8000, 0);
    b.finish(0);
    /* a stale flag from an older key-on does not count */
    uint8_t stale[RACE_VOICES];
    // Works on a copy so that the altered acted serial does not undo the valid end that finish()
    // has just recorded for the real block.
    RaceVoiceBlock copy = *b.block;
    copy.acted[0] = r.key_on - 1;
    // stale is uninitialised, so the 0 expected for voice 0 has to be written by this call.
    race_voices_mark_ended(&copy, stale);
    EXPECT_EQ(stale[0], 0);
    b.tick();
    EXPECT_EQ(b.bank->voices[0].state, RACE_VOICE_FREE) << "age 1 and ended: freed";
}

TEST(RaceVoices, ProgramSlotsKeepTheirVoiceThroughTheirHandle)
{
    Tone t;
    Bank b;
    RaceSlotHandle h;
    race_slot_handle_clear(&h);
    // The 0 after the tone asks for a looping slot; the later request with 1 asks for a one-shot.
    // Levels 1.0 and 0.5 are what put left above right.
    ASSERT_TRUE(race_voices_request(b.bank, &h, &t.tone, 0, 1.0f, 0.5f, 1.0f, 100, 64));
    b.tick();
    int32_t voice = b.bank->slots[h.slot].voice;
    ASSERT_GE(voice, 0);
    int32_t key_on = b.block->voices[voice].key_on;
    uint16_t left = b.block->voices[voice].left, right = b.block->voices[voice].right;
    EXPECT_GT(left, right);
    // The same handle updates its slot instead of taking another: the left level halves, and a
    // pitch of 2.0 becomes 2 x 4096 = 8192 in pitch_scale.
    ASSERT_TRUE(race_voices_request(b.bank, &h, &t.tone, 0, 0.5f, 0.5f, 2.0f, 100, 64));
    b.tick();
    EXPECT_EQ(b.bank->slots[h.slot].voice, voice) << "the same voice";
    EXPECT_EQ(b.block->voices[voice].key_on, key_on) << "not restarted";
    EXPECT_LT(b.block->voices[voice].left, left);
    EXPECT_EQ(b.bank->voices[voice].params.pitch_scale, 8192);

    /* a looping slot whose voice ended gets a fresh one; a one-shot ends */
    b.finish(voice);
    b.tick();
    EXPECT_GE(b.bank->slots[h.slot].voice, 0);
    // The fresh voice may have the same index as the old one, so the proof of a restart is the
    // larger serial, not a different number.
    EXPECT_GT(b.block->voices[b.bank->slots[h.slot].voice].key_on, key_on);
    RaceSlotHandle once;
    race_slot_handle_clear(&once);
    ASSERT_TRUE(race_voices_request(b.bank, &once, &t.tone, 1, 1, 1, 1, 100, 64));
    b.tick();
    int32_t once_voice = b.bank->slots[once.slot].voice;
    // This extra tick lets the one-shot's voice reach age 1 before it is reported as ended.
    b.tick();
    b.finish(once_voice);
    b.tick();
    EXPECT_EQ(b.bank->slots[once.slot].state, RACE_SLOT_FREE);

    // The handle is cleared at once, but the key-off reaches the register block only with the next
    // tick.
    race_voices_release(b.bank, &h);
    EXPECT_EQ(h.slot, -1);
    b.tick();
    EXPECT_GT(b.block->voices[voice].key_off, b.block->voices[voice].key_on) << "released: keyed off";

    SoundTone silent{};
    RaceSlotHandle none;
    race_slot_handle_clear(&none);
    EXPECT_FALSE(race_voices_request(b.bank, &none, &silent, 0, 1, 1, 1, 100, 64)) << "a tone without sample";
}

TEST(RaceVoices, FullSlotsGiveWayOnlyToAHigherPriority)
{
    Tone t;
    Bank b;
    std::vector<RaceSlotHandle> handles(RACE_PROGRAM_SLOTS);
    for (int i = 0; i < RACE_PROGRAM_SLOTS; i++) {
        // Each handle is cleared before use so that it owns no slot yet. Slots 7 and 9 get
        // priority 10 and the others 50, which makes two equal candidates for replacement.
        race_slot_handle_clear(&handles[i]);
        ASSERT_TRUE(race_voices_request(b.bank, &handles[i], &t.tone, 0, 1, 1, 1, i == 7 || i == 9 ? 10 : 50, 64));
    }
    RaceSlotHandle h;
    race_slot_handle_clear(&h);
    // A slot needs a strictly higher priority: 10 against the lowest 10 is refused, while 11 takes
    // slot 7.
    EXPECT_FALSE(race_voices_request(b.bank, &h, &t.tone, 0, 1, 1, 1, 10, 64)) << "not above the lowest";
    EXPECT_TRUE(race_voices_request(b.bank, &h, &t.tone, 0, 1, 1, 1, 11, 64));
    EXPECT_EQ(h.slot, 7) << "the first of the lowest";
    b.tick();
    // handles[7] still holds the number 7, but that slot now belongs to h. The request therefore
    // counts as a new one, and priority 1 is not above the lowest left, the 10 in slot 9.
    EXPECT_FALSE(race_voices_request(b.bank, &handles[7], &t.tone, 0, 1, 1, 1, 1, 64))
        << "the old handle no longer owns the slot";
}

TEST(RaceVoices, LayerSidesMoveBetweenVoices)
{
    std::vector<FixtureEngineLayer> l(2);
    // The ranges 200..1999 and 2000..4000 do not overlap, so 1000 and 3000 each select a single
    // layer and side 1 stays at -1.
    l[0] = {1000, 200, 1999, 0x3FFF, 0x1000, 0};
    l[1] = {3000, 2000, 4000, 0x3FFF, 0x1000, 0};
    std::vector<uint8_t> file = fixture_engine_layers(l, {fixture_adpcm_encode(fixture_sine(500, 48000, 56, 8000), 0)});
    EngineLayerSet *set = sound_engine_layers_parse(file.data(), file.size(), 0);
    ASSERT_NE(set, nullptr);
    // A flat curve gives the same value wherever it is read, so the results do not depend on the
    // position in it.
    std::vector<int16_t> curve(ENGINE_CURVE_VALUES, 4096);
    Bank b;
    RaceLayerObject layer;
    race_layer_object_reset(&layer, set);
    race_voices_layers(b.bank, &layer, 1000, 0x3FFF, 0x3FFF, 4096, 77, 0, curve.data());
    b.tick();
    int32_t first = layer.voice[0];
    ASSERT_GE(first, 0);
    EXPECT_EQ(layer.voice[1], -1);
    const RaceVoiceRegister &r = b.block->voices[first];
    EXPECT_EQ(r.envelope1, 0x0003);
    EXPECT_EQ(r.envelope2, 0x000A);
    EXPECT_EQ(r.pitch, 0x1000);
    EXPECT_EQ(r.reverb, 1);
    EXPECT_EQ(b.bank->voices[first].params.mode, 4);
    int32_t key_on = r.key_on;

    // The argument before the curve is 1 here and was 0 above; the reverb register shows the
    // opposite, 1 first and 0 now.
    race_voices_layers(b.bank, &layer, 3000, 0x3FFF, 0x3FFF, 4096, 77, 1, curve.data());
    b.tick();
    ASSERT_GE(layer.voice[0], 0);
    EXPECT_GT(b.block->voices[first].key_off, key_on) << "the old layer's voice released";
    // Serial order is release first, start second: the old voice's key_off lies between its own
    // key_on and the new voice's key_on.
    EXPECT_GT(b.block->voices[layer.voice[0]].key_on, b.block->voices[first].key_off)
        << "and the new one keyed on in the same tick";
    EXPECT_EQ(b.block->voices[layer.voice[0]].reverb, 0);

    // Stopping resets the voice and the layer of the side at once, without a tick, so the layer
    // set is freed only after the object has let go of it.
    race_voices_layers_stop(b.bank, &layer);
    EXPECT_EQ(layer.voice[0], -1);
    EXPECT_EQ(layer.pair.side[0].layer, -1);
    sound_engine_layers_free(set);
}
