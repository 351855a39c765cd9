/* fuzz_race_field.cpp: the whole field's stages of a session's step (the
 * phantoms, the running order and the elimination mode) over race, car
 * and phantom records partly from the input, in one of the two builds.
 *
 * Input, in order: a flags byte (bit 0 the native-float build, bit 1
 * native phantoms instead of the guest ones, bit 2 the elimination armed,
 * bit 3 the steps less one, bit 5 the start count-down running),
 * then patches to the end: a target byte (0 the main race, 1 ... 2
 * official car 0 ... 1, 3 ... 6 guest phantom car 0 ... 1 (3 ... 4; 5 and 6
 * the race copy's cars beyond them), 7 the native
 * phantom records, 8 the elimination's per-car flags, 9 an entrant name,
 * other values taken modulo 10), a little-endian 16-bit offset (modulo the
 * record's size), a length byte and that many bytes (cut at the record's
 * end).
 *
 * A session of two official cars and two phantoms on the test disc's
 * oval is made once, with the native phantoms' line chosen; every input
 * starts from its guest image and field records again. */
#include <cfenv>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "fuzz/fuzz_guest_image.h"
#include "fuzz/fuzz_options.h"
#include "race/lifted/race_session_state.h"
#include "tests/race/lifted/race_session_test.h"

namespace {

struct Start {
    RaceHooks hooks;
    RaceDisc disc;
    RaceSession *s = nullptr;
    FuzzGuestImage image;
    GuestRuntime runtime;
    RacePhantoms ph;
    RacePositions pos;
    RaceElimination elim;
    NativePhantom native[2];
};

Start *make_start()
{
    Start *st = new Start;
    RaceRequest r = st->disc.request(2);
    r.field_size = 4;
    char msg[256];
    st->s = race_session_create(st->disc.write().c_str(), &r, msg, sizeof msg);
    if (!st->s)
        abort();
    RaceSession *s = st->s;
    for (int i = 0; i < 4; i++)
        race_session_set_entrant(s, i, i % 2 ? "" : "Driver", i);
    /* the native form's records and line, for inputs that ask for it */
    s->ph.native = 1;
    for (int j = 0; j < 2; j++) {
        s->ph.native_phantom[j].dist = 100.0f - 7.0f * (float)j;
        s->ph.native_phantom[j].lateral = j % 2 ? 1.8f : -1.8f;
    }
    const int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    race_phantom_drive(s);
    std::fesetround(saved);
    memcpy(st->native, s->ph.native_phantom, sizeof st->native);
    s->ph.native = 0;
    st->ph = s->ph;
    st->pos = s->pos;
    st->elim = s->elim;
    st->image = fuzz_guest_image_create(s->guest);
    guest_runtime()->base = st->image.base;
    st->runtime = *guest_runtime();
    return st;
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    fuzz_use_plain_schedule(argc, argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size < 1)
        return 0;
    static Start *st = make_start();
    RaceSession *s = st->s;
    fuzz_guest_image_reset(&st->image);
    *guest_runtime() = st->runtime;
    s->ph = st->ph;
    s->pos = st->pos;
    s->elim = st->elim;

    const int nf = data[0] & 1, steps = ((data[0] >> 3) & 1) + 1;
    s->native_float = nf;
    if (data[0] & 2) {
        s->ph.native = 1;
        memcpy(s->ph.native_phantom, st->native, sizeof st->native);
    }
    if (data[0] & 4)
        custom_arm_elimination(s, 1);
    guest_write_u32(0x1C3F620u + 0xBC, data[0] & 32 ? 60u : 0u);
    for (size_t i = 1; i + 4 <= size;) {
        int target = data[i] % 10;
        uint32_t offset = (uint32_t)(data[i + 1] | data[i + 2] << 8), n = data[i + 3];
        i += 4;
        if (n > size - i)
            n = (uint32_t)(size - i);
        const uint8_t *bytes = data + i;
        i += n;
        uint8_t *host = nullptr;
        uint32_t guest = 0, record = 0;
        if (target == 0) {
            guest = s->race;
            record = GUEST_RACE_SIZE;
        } else if (target <= 2) {
            guest = guest_race_car(s->race, target - 1);
            record = GUEST_CAR_SIZE;
        } else if (target <= 6) {
            guest = 0x1D16698u + GUEST_CAR_SIZE * (uint32_t)(target - 3);
            record = GUEST_CAR_SIZE;
        } else if (target == 7) {
            host = (uint8_t *)s->ph.native_phantom;
            record = sizeof st->native;
        } else if (target == 8) {
            host = (uint8_t *)s->elim.eliminated;
            record = sizeof s->elim.eliminated;
        } else {
            char name[RACE_NAME_SIZE * 2] = {};
            memcpy(name, bytes, n < sizeof name - 1 ? n : sizeof name - 1);
            race_session_set_entrant(s, (int32_t)(offset % 101), name, (int32_t)offset);
            continue;
        }
        uint32_t at = offset % record;
        if (n > record - at)
            n = record - at;
        if (host)
            memcpy(host + at, bytes, n);
        else
            guest_copy_in(guest + at, bytes, n);
    }

    const int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    for (int k = 0; k < steps; k++) {
        (nf ? race_session_step_field_nf : race_session_step_field)(s, race_session_start_countdown(s, 0));
        s->frame++;
    }
    std::fesetround(saved);
    RacePositionEntry rows[RACE_FIELD_MAX];
    race_session_copy_positions(s, rows, RACE_FIELD_MAX);
    EliminationStatus status;
    race_session_elimination_status(s, &status);
    race_session_request_fail(s);
    race_session_request_strike(s);
    return 0;
}
