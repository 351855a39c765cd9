/* fuzz_sim_race.cpp: a few steps of the oval race with its race, context
 * and car-entry records partly from the input, in one of the two builds.
 *
 * Input, in order: a flags byte (bit 0 the native-float build, bits 1 ... 3
 * the steps less one), then patches to the end: a target byte (low three
 * bits: 0 the race, 1 the context, 2 ... 7 the entry of car 0 ... 5; bit 7
 * set: applied after the race start, else before it), a little-endian
 * 16-bit offset (taken modulo the record's size), a length byte and that
 * many bytes (cut at the record's end).
 *
 * The oval and its cars are set up once; each input starts from that
 * image again (fuzz_guest_image.h). The race start prepares every line
 * point with a handful of ground queries in the console's float
 * arithmetic, which is most of an input's time: the oval's surface gets a
 * k-d tree of a few levels, as a game course has (in one leaf each query
 * would test every road section), and its two racing lines a point every
 * 40 m instead of every 10 m. An input that patches nothing before the
 * start would start the same race every time: each build's started race
 * is kept as an image of its own, made at the first such input, and
 * those inputs start from it. */
#include <cfenv>
#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include "fuzz/fuzz_guest_image.h"
#include "fuzz/fuzz_options.h"
#include "tests/sim/core/manager/race_test.h"

namespace {

struct Patch {
    uint8_t target;
    uint32_t offset;
    const uint8_t *bytes;
    uint32_t size;
};

uint32_t record_size(int kind)
{
    return kind == 0 ? GUEST_RACE_SIZE : kind == 1 ? GUEST_CONTEXT_EVENTS + RACE_EVENT_LIST_SIZE : GUEST_CAR_ENTRY_SIZE;
}

void apply(const GuestWorld &w, const Patch &p)
{
    int kind = p.target & 7;
    uint32_t base = kind == 0 ? w.race : kind == 1 ? w.context : w.entry(kind - 2);
    uint32_t size = record_size(kind), at = p.offset % size, n = p.size;
    if (n > size - at)
        n = size - at;
    guest_copy_in(base + at, p.bytes, n);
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
    const int nf = data[0] & 1, steps = ((data[0] >> 1) & 7) + 1;
    Patch patches[64];
    int count = 0;
    for (size_t i = 1; i + 4 <= size && count < 64;) {
        Patch p{data[i], (uint32_t)(data[i + 1] | data[i + 2] << 8), data + i + 4, data[i + 3]};
        i += 4;
        if (p.size > size - i)
            p.size = (uint32_t)(size - i);
        i += p.size;
        patches[count++] = p;
    }

    const int saved = std::fegetround();
    std::fesetround(FE_TOWARDZERO);
    /* the set-up every input starts from, made once */
    static OvalCars *race;
    static FuzzGuestImage image;
    static GuestRuntime runtime;
    if (!race) {
        race = new OvalCars();
        SimTestOval oval = sim_test_write_oval();
        oval.surface.depth = 6;
        oval.file = fixture_course({}, {}, oval.surface);
        for (int kind : {3, 6}) {
            std::vector<FixtureLinePoint> &points = oval.lines.lines[kind].points, every;
            for (size_t i = 0; i < points.size(); i += 4)
                every.push_back(points[i]);
            points = every;
        }
        oval.line_block = fixture_adln(oval.lines);
        guest_fill(GUEST_WORLD_COURSE_FILE, 0, GUEST_WORLD_COURSE_END - GUEST_WORLD_COURSE_FILE);
        race->world.load_course(oval.file, oval.line_block);
        image = fuzz_guest_image_create(race->world.image.data());
        std::vector<uint8_t>().swap(race->world.image);
        guest_runtime()->base = image.base;
        runtime = *guest_runtime();
    }
    static FuzzGuestImage started[2];
    static GuestRuntime started_runtime[2];
    GuestWorld &w = race->world;
    w.unlifted_calls.clear();
    w.lap_events.clear();
    w.rumble_cars.clear();
    w.effect_posts.clear();

    int before = 0;
    for (int k = 0; k < count; k++)
        before |= !(patches[k].target & 0x80);
    if (before || !started[nf].base) {
        fuzz_guest_image_reset(&image);
        *guest_runtime() = runtime;
        for (int k = 0; k < count; k++)
            if (!(patches[k].target & 0x80))
                apply(w, patches[k]);
        race->start(nf);
        if (!before) {
            started[nf] = fuzz_guest_image_create(image.base);
            started_runtime[nf] = *guest_runtime();
            started_runtime[nf].base = started[nf].base;
        }
    }
    if (!before) {
        fuzz_guest_image_reset(&started[nf]);
        *guest_runtime() = started_runtime[nf];
    }
    for (int k = 0; k < count; k++)
        if (patches[k].target & 0x80)
            apply(w, patches[k]);
    for (int s = 0; s < steps; s++)
        (nf ? sim_race_step_nf : sim_race_step)(w.race, 0, GUEST_RACE_STACK);
    sim_race_order_cars(w.context);
    (nf ? sim_race_rate_field_nf : sim_race_rate_field)(w.context, 0, race->db.ops());
    std::fesetround(saved);
    return 0;
}
