/* fuzz_sim_car_slot.cpp: the setup slot builder, the surface tyres and the
 * paint list over hostile rows (in the fixtures' fake spec database, a
 * kind's rows as wide as its first) and a hostile parts file of the car. Aborts when one
 * of them writes outside the slot and the builder's work area, or lists
 * more than 32 colours.
 *
 * Input: one flag byte (bits 0-1 race kind, bit 2 the tuned builder, bit 3
 * the native-float build, bit 4 the drop flag, bits 5-7 the code's id),
 * 376 slot bytes, a 16-bit parts-file length and the file, then rows as
 * {kind, id, width, bytes...}. Every 8-byte position of the rows that hold
 * codes (car, parts, tuned-entry and variation rows) is made a code of a
 * table kind and an id 0 ... 7 (or -1 when its last byte has the top bit
 * set), so that inputs find their rows. */
#include "sim/car/car.h"
#include "tools/fixture/fixture_guest_world.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

const uint32_t kSlot = 0x1E11000, kWork = 0x1E12000, kGuard = 0x800;

bool holds_codes(uint32_t kind)
{
    return kind == SPEC_GENERIC_CAR || kind == SPEC_DEFAULT_PARTS || kind == SPEC_ENEMY_CARS ||
           kind == SPEC_CAR_VARIATION_american;
}

void code_positions(std::vector<uint8_t> &b)
{
    for (size_t at = 0; at + 8 <= b.size(); at += 8) {
        uint64_t code = b[at + 7] & 0x80 ? SPEC_CODE_NONE : ((uint64_t)(b[at] % DB_SPEC_KIND_COUNT) << 32) | (b[at + 1] & 7u);
        memcpy(b.data() + at, &code, 8);
    }
}

void guard(uint32_t at, uint32_t n) { guest_fill(at, 0x5A, n); }
void check(uint32_t at, uint32_t n)
{
    for (uint32_t i = 0; i < n; i++)
        if (guest_read_u8(at + i) != 0x5A)
            abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static uint8_t *image = (uint8_t *)calloc(GUEST_IMAGE_SIZE, 1);
    guest_runtime()->base = image;
    if (size < 1)
        return 0;
    const uint8_t flags = data[0];
    size_t at = 1;
    guest_fill(kSlot, 0, GUEST_CAR_SETUP_SIZE);
    size_t k = size - at < GUEST_CAR_SETUP_SIZE ? size - at : GUEST_CAR_SETUP_SIZE;
    guest_copy_in(kSlot, data + at, (uint32_t)k);
    at += k;
    size_t file = 0;
    if (at + 2 <= size) {
        file = (size_t)data[at] | (size_t)data[at + 1] << 8;
        at += 2;
    }
    file = size - at < file ? size - at : file;
    FakeSpecDb db;
    db.add_car_file(((uint64_t)SPEC_GENERIC_CAR << 32) | (uint32_t)(flags >> 5),
                    std::vector<uint8_t>(data + at, data + at + file));
    at += file;
    while (at + 3 <= size) {
        uint32_t kind = data[at] % DB_SPEC_KIND_COUNT, id = data[at + 1] & 7u;
        size_t width = data[at + 2];
        at += 3;
        size_t n = size - at < width ? size - at : width;
        std::vector<uint8_t> bytes(data + at, data + at + n);
        at += n;
        if (holds_codes(kind))
            code_positions(bytes);
        db.add_row(kind, id, bytes);
    }
    const SpecDbOps &ops = *db.ops();

    guard(kSlot - kGuard, kGuard);
    guard(kSlot + GUEST_CAR_SETUP_SIZE, kWork - kSlot - GUEST_CAR_SETUP_SIZE);
    guard(kWork + SIM_CAR_SETUP_WORK_SIZE, kGuard);
    const bool nf = (flags & 8) != 0, tuned = (flags & 4) != 0;
    const uint64_t code = ((uint64_t)(tuned ? SPEC_ENEMY_CARS : SPEC_GENERIC_CAR) << 32) | (uint32_t)(flags >> 5);
    if (tuned)
        (nf ? sim_car_apply_tuned_setup_nf : sim_car_apply_tuned_setup)(kSlot, code, &ops, kWork);
    else
        (nf ? sim_car_apply_setup_nf : sim_car_apply_setup)(kSlot, code, &ops, kWork);
    const int32_t race_kind = flags & 3;
    sim_car_fit_surface_tyres(kSlot, race_kind, &ops);
    sim_car_fit_or_restore_tyres(kSlot, race_kind, &ops);
    uint32_t paint[32];
    if (sim_car_read_paint_list(kSlot, &ops, (flags >> 4) & 1, paint) > 32)
        abort();
    check(kSlot - kGuard, kGuard);
    check(kSlot + GUEST_CAR_SETUP_SIZE, kWork - kSlot - GUEST_CAR_SETUP_SIZE);
    check(kWork + SIM_CAR_SETUP_WORK_SIZE, kGuard);
    return 0;
}
