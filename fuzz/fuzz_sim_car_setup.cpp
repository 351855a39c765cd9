/* fuzz_sim_car_setup.cpp: a car's set-up road over hostile input: a setup
 * slot, the rule block, a wheel-layout row and spec-database rows all come
 * from the input, then the parameter block, the runtime spec, the gear
 * ratios and the peak power are built in both builds. Aborts when a build
 * writes outside its records or rates a car above 1.
 *
 * Input: 376 slot bytes, 384 rule bytes, 84 layout bytes, then rows as
 * {kind, id, width, bytes...}. A part code in the slot whose first byte
 * has its top bit set is -1; otherwise it names its part's kind and the
 * id (0 ... 7) in that byte, so that inputs find their rows. */
#include "sim/car/car.h"

#include <stddef.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

const uint32_t kSlot = 0x1E00000, kParams = 0x1E01000, kSpec = 0x1E01600, kWork = 0x1E04000, kRegulation = 0x6203C8;
const uint32_t kGuard = 0x800;

struct Row {
    uint32_t kind, id;
    std::vector<uint8_t> bytes;
};
std::vector<Row> rows;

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

const SpecDbOps ops = {read_row, nullptr, nullptr, nullptr};

/* The kind of the part whose code sits at each slot offset from +32. */
const uint8_t part_kinds[30] = {1, 2, 6, 12, 10, 11, 3, 24, 25, 26, 9, 8, 7, 15, 16,
                                17, 18, 13, 14, 22, 21, 23, 20, 19, 4, 5, 29, 27, 30, 28};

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
    guest_fill(kSlot, 0, 0x6000);
    size_t at = 0;
    auto take = [&](uint32_t dst, size_t n) {
        size_t k = size - at < n ? size - at : n;
        guest_copy_in(dst, data + at, k);
        at += k;
    };
    take(kSlot, GUEST_CAR_SETUP_SIZE);
    take(GUEST_RULE_BLOCK, GUEST_RULE_BLOCK_SIZE);
    take(GUEST_WHEEL_LAYOUTS, GUEST_WHEEL_LAYOUT_SIZE);
    guest_write_u64(kSlot, (uint64_t)guest_read_u8(kSlot) & 7);
    guest_write_u64(kSlot + 16, ((uint64_t)SPEC_CAR_VARIATION_american << 32) | (guest_read_u8(kSlot + 16) & 7));
    for (uint32_t p = 0; p < 30; p++) {
        uint32_t code = kSlot + 32 + 8 * p;
        uint8_t b = guest_read_u8(code);
        guest_write_u64(code, b & 0x80 ? SPEC_CODE_NONE : ((uint64_t)part_kinds[p] << 32) | (b & 7u));
    }
    rows.clear();
    while (at + 3 <= size) {
        Row r = {data[at] % DB_SPEC_KIND_COUNT, data[at + 1] & 7u, {}};
        size_t width = data[at + 2];
        at += 3;
        size_t k = size - at < width ? size - at : width;
        r.bytes.assign(data + at, data + at + k);
        at += k;
        rows.push_back(r);
    }

    guard(kSlot + GUEST_CAR_SETUP_SIZE, kParams - kSlot - GUEST_CAR_SETUP_SIZE);
    guard(kSpec + GUEST_CAR_SPEC_SIZE, kGuard);
    for (int nf = 0; nf < 2; nf++) {
        (nf ? sim_car_prepare_params_nf : sim_car_prepare_params)(kParams, kSlot, guest_read_u8(kSlot + 375) & 3, &ops);
        float rating = (nf ? sim_car_build_spec_nf : sim_car_build_spec)(kSpec, kParams, guest_read_u8(kSlot + 374) & 3, 0,
                                                                      kRegulation, kSlot + 200, kWork);
        if (rating > 1.0f)
            abort();
        (nf ? sim_car_compute_gear_ratios_nf : sim_car_compute_gear_ratios)(kParams, guest_read_u8(kSlot + 298) * 10,
                                                                          kWork + 0x100, 1, kWork);
        (nf ? sim_engine_peak_power_nf : sim_engine_peak_power)(kSpec, 0);
    }
    check(kSlot + GUEST_CAR_SETUP_SIZE, kParams - kSlot - GUEST_CAR_SETUP_SIZE);
    check(kSpec + GUEST_CAR_SPEC_SIZE, kGuard);
    return 0;
}
