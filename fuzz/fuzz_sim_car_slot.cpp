/* fuzz_sim_car_slot.cpp: the setup slot builder, the surface tyres and the
 * paint list over hostile rows and a hostile parts file. Aborts when one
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

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

const uint32_t kSlot = 0x1E11000, kWork = 0x1E12000, kGuard = 0x800;

struct Row {
    uint32_t kind, id;
    std::vector<uint8_t> bytes;
};
std::vector<Row> rows;
std::vector<uint8_t> parts_file;

int32_t read_row(SpecDb *, uint32_t kind, uint32_t id, uint32_t n, void *out, uint32_t capacity)
{
    if (kind >= DB_SPEC_KIND_COUNT)
        return 0;
    uint32_t seen = 0;
    for (const Row &r : rows) {
        if (r.kind != kind || r.id != id || seen++ != n)
            continue;
        if (!out)
            return 1;
        if (capacity < r.bytes.size())
            return 0;
        if (!r.bytes.empty())
            memcpy(out, r.bytes.data(), r.bytes.size());
        return (int32_t)r.bytes.size();
    }
    return 0;
}

void *read_car_file(SpecDb *, SpecCode code, uint64_t *size)
{
    if ((code >> 32) != SPEC_GENERIC_CAR)
        return nullptr;
    void *copy = malloc(parts_file.empty() ? 1 : parts_file.size());
    if (copy && !parts_file.empty())
        memcpy(copy, parts_file.data(), parts_file.size());
    *size = parts_file.size();
    return copy;
}

const SpecDbOps ops = {read_row, nullptr, nullptr, read_car_file};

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
    parts_file.assign(data + at, data + at + file);
    at += file;
    rows.clear();
    while (at + 3 <= size) {
        Row r = {data[at] % DB_SPEC_KIND_COUNT, data[at + 1] & 7u, {}};
        size_t width = data[at + 2];
        at += 3;
        size_t n = size - at < width ? size - at : width;
        r.bytes.assign(data + at, data + at + n);
        at += n;
        if (holds_codes(r.kind))
            code_positions(r.bytes);
        rows.push_back(r);
    }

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
