/*
 * car_surface_tyres.cpp: before a race, the dirt and snow tyres of the
 * race kind fitted from the car's own parts file (or the tyres saved in
 * the slot put back), and the car's paint list from its colour
 * variations. Integer work only: one build serves both.
 */
#include "sim/car/car.h"

#include <stdlib.h>
#include <string.h>

#include "sim/car/car_local.h"

#define SIM_TYRE_KIND_DIRT 11u
#define SIM_TYRE_KIND_SNOW 12u
#define SIM_TYRE_NONE 0xFFFFFFFFu
#define SIM_FRONT_TYRE_KIND_BYTE 58u
#define SIM_REAR_TYRE_KIND_BYTE 56u
#define SIM_PARTS_FILE_HEADER 8u
#define SIM_PARTS_FILE_ENTRY 16u
#define SIM_PAINT_ROW 52u
#define SIM_PAINT_CAR_ROW 24u
#define SIM_PAINT_DROP_BYTE 18u
#define SIM_PAINT_DROP_BIT 0x02u

/* The tyre kind a race kind wants: dirt tyres for 2, snow tyres for 3. */
static uint32_t sim_race_tyre_kind(int32_t race_kind)
{
    return race_kind == 2 ? SIM_TYRE_KIND_DIRT : race_kind == 3 ? SIM_TYRE_KIND_SNOW : SIM_TYRE_NONE;
}

static uint32_t sim_slot_front_tyre_kind(const SpecDbOps *ops, uint32_t slot)
{
    return sim_car_read_part_byte(ops, slot, SLOT_PART_FRONTTIRE, SIM_FRONT_TYRE_KIND_BYTE);
}
static uint32_t sim_slot_rear_tyre_kind(const SpecDbOps *ops, uint32_t slot)
{
    return sim_car_read_part_byte(ops, slot, SLOT_PART_REARTIRE, SIM_REAR_TYRE_KIND_BYTE);
}

/* One pass over the parts file's entries, sorted by code: the first part
 * of table kind `kind` whose stage byte is `stage` goes into the slot. */
static void sim_tyre_search_pass(const uint8_t *file, uint64_t size, int32_t n, uint32_t slot, uint32_t kind,
                                 uint32_t stage, uint32_t code_offset)
{
    for (int32_t i = 0; i < n; i++) {
        uint64_t end = SIM_PARTS_FILE_HEADER + SIM_PARTS_FILE_ENTRY * (uint64_t)(i + 1);
        if (size < end)
            return;
        const uint8_t *entry = file + end - SIM_PARTS_FILE_ENTRY;
        uint64_t code = sim_car_row_u64(entry, 0);
        uint32_t k = (uint32_t)(code >> 32);
        if (k < kind)
            continue;
        if (k > kind)
            return;
        if (entry[8] == stage) {
            guest_write_u32(slot + code_offset, (uint32_t)code);
            guest_write_u32(slot + code_offset + 4, kind);
            return;
        }
    }
}

/* The car's parts file, read through the database when it can, searched
 * for the wanted front and rear kinds, and released. */
static void sim_tyre_search(const SpecDbOps *ops, uint32_t slot, uint32_t front, uint32_t rear)
{
    if (!ops || !ops->read_car_file)
        return;
    uint64_t size = 0;
    uint8_t *file = (uint8_t *)ops->read_car_file(ops->db, guest_read_u64(slot + SLOT_CAR_CODE.offset), &size);
    if (file && size > 7) {
        int32_t n = (int32_t)sim_car_row_u32(file, 0);
        if (n > 0) {
            sim_tyre_search_pass(file, size, n, slot, SPEC_FRONTTIRE, front, SLOT_PART_FRONTTIRE);
            sim_tyre_search_pass(file, size, n, slot, SPEC_REARTIRE, rear, SLOT_PART_REARTIRE);
        }
    }
    free(file);
}

void sim_car_fit_surface_tyres(uint32_t slot, int32_t race_kind, const SpecDbOps *ops)
{
    const uint32_t w = sim_race_tyre_kind(race_kind);
    if (w == SIM_TYRE_NONE)
        return;
    if (sim_slot_front_tyre_kind(ops, slot) == w && sim_slot_rear_tyre_kind(ops, slot) == w)
        return;
    sim_tyre_search(ops, slot, w, w);
}

void sim_car_fit_or_restore_tyres(uint32_t slot, int32_t race_kind, const SpecDbOps *ops)
{
    const uint32_t w = sim_race_tyre_kind(race_kind);
    const bool restore = guest_get(slot, SLOT_TYRE_RESTORE) != 0;
    uint32_t front, rear;
    if (!restore) {
        front = sim_slot_front_tyre_kind(ops, slot);
        rear = sim_slot_rear_tyre_kind(ops, slot);
    } else {
        front = guest_get(slot, SLOT_SAVED_TYRE_KIND, 0);
        rear = guest_get(slot, SLOT_SAVED_TYRE_KIND, 1);
    }
    const uint32_t wf = w != SIM_TYRE_NONE ? w : front, wr = w != SIM_TYRE_NONE ? w : rear;
    if (front == wf && rear == wr && !restore)
        return;
    guest_set(slot, SLOT_TYRE_RESTORE, 0);
    sim_tyre_search(ops, slot, wf, wr);
}

int32_t sim_car_read_paint_list(uint32_t slot, const SpecDbOps *ops, int32_t drop, uint32_t out[32])
{
    const uint64_t v = guest_read_u64(slot + SLOT_VARIATION_CODE.offset);
    uint8_t row[SIM_PAINT_ROW];
    if (sim_car_read_row_n(ops, v, 0, row, SIM_PAINT_ROW) <= 0)
        return 0;
    uint32_t rows = 1;
    while (rows <= SIM_CAR_PAINT_MAX && sim_car_read_row_n(ops, v, rows, row, SIM_PAINT_ROW) > 0)
        rows++;
    if (rows > SIM_CAR_PAINT_MAX)
        return 0;
    uint32_t m = rows;
    if (drop != 0) {
        uint8_t car[SIM_PAINT_CAR_ROW];
        if (sim_car_read_row_n(ops, guest_read_u64(slot + SLOT_CAR_CODE.offset), 0, car, SIM_PAINT_CAR_ROW) !=
            (int32_t)SIM_PAINT_CAR_ROW)
            return 0;
        if (car[SIM_PAINT_DROP_BYTE] & SIM_PAINT_DROP_BIT)
            m = rows - 1;
    }
    memset(out, 0, sizeof(uint32_t) * SIM_CAR_PAINT_MAX);
    for (uint32_t j = 0; j < m; j++) {
        for (uint32_t n = 0; n < rows; n++) {
            if (sim_car_read_row_n(ops, v, n, row, SIM_PAINT_ROW) != (int32_t)SIM_PAINT_ROW)
                return 0;
            if (sim_car_row_u32(row, 4) == j + 1 || n == rows - 1)
                break;
        }
        out[j] = sim_car_row_u32(row, 36) & 0x00FFFFFFu;
    }
    return (int32_t)m;
}
