/*
 * bench_game: one pull of a whole career from a script machine's game
 * object into the save game tree (rebuilding it) followed by serializing
 * the tree, on a career of about 1 MiB: 200 cars with their record blobs,
 * parts lists and oil states, 768 race records and 125 licence records,
 * 100 course records and a calendar. The reference walks the very same
 * objects through the script machine's member accessors without copying
 * anything. Goals: within 3 x the walk, and under one frame (16.7 ms).
 */
#include "adhoc/adhoc.h"
#include "bench/bench_ratio.h"
#include "game/game.h"

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

// Builds one synthetic career in a script machine and times two passes over it: a pull into the
// save tree with serialization, and a read-only recursive walk. build_career assembles the object
// graph through the small setters, then pulls and serializes it once to prove that it works and to
// record the payload size. career keeps that single result for the whole process, so both
// benchmarks read the same objects. timed_best does the timing for both, and main pairs their
// names so that the pull is judged against the walk.
struct Career {
    AdhocContext *vm = nullptr;
    AdhocObject *game = nullptr;
    size_t payload = 0;
};

void set_int(AdhocContext *vm, AdhocObject *o, const char *name, int64_t n)
{
    AdhocValue v;
    adhoc_make_int(&v, n);
    adhoc_set_member(vm, o, name, &v);
}

void set_str(AdhocContext *vm, AdhocObject *o, const char *name, const char *text)
{
    AdhocValue v;
    adhoc_make_string(&v, vm, text);
    adhoc_set_member(vm, o, name, &v);
}

// The parent given to adhoc_new_object is not relied on to make an object reachable: the objects
// built here are also stored through this helper or push_obj, and walk gets to them by those
// members and items.
void set_obj(AdhocContext *vm, AdhocObject *o, const char *name, AdhocObject *value)
{
    AdhocValue v;
    adhoc_make_object_value(&v, value);
    adhoc_set_member(vm, o, name, &v);
}

void push_obj(AdhocContext *vm, AdhocObject *array, AdhocObject *value)
{
    AdhocValue v;
    adhoc_make_object_value(&v, value);
    adhoc_array_push(vm, array, &v);
}

// Items count up from base, so a count of 6 with base -2 holds -2, -1, 0, 1, 2, 3.
AdhocObject *int_array(AdhocContext *vm, int count, int64_t base)
{
    AdhocObject *a = adhoc_new_array(vm);
    for (int i = 0; i < count; i++) {
        AdhocValue v;
        adhoc_make_int(&v, base + i);
        adhoc_array_push(vm, a, &v);
    }
    return a;
}

// Fills the blob with a repeatable pattern truncated to bytes: seed 2 at index 3 gives 62 + 21 =
// 83. The first byte differs for each of the 200 car numbers used as seeds, because 31 is odd and
// the seeds stay below 256. Blobs of one car share their seed and so begin with the same bytes.
void blob(AdhocContext *vm, AdhocObject *o, const char *key, size_t size, unsigned seed)
{
    std::vector<uint8_t> bytes(size);
    for (size_t i = 0; i < size; i++)
        bytes[i] = (uint8_t)(seed * 31 + i * 7);
    game_write_blob(vm, o, key, bytes.data(), bytes.size());
}

AdhocObject *entry(AdhocContext *vm, AdhocObject *parent, int i)
{
    AdhocObject *e = adhoc_new_object(vm, "entry", parent, nullptr, nullptr);
    set_int(vm, e, "time", 60000 + i * 17);
    // Shifts bind tighter than the ors, so 2005 sits in the low 16 bits, 5 in the next byte and a
    // number from 1 to 28 in the top byte. With i = 9 the top byte is 10; the modulo keeps it
    // within 28 for larger i.
    set_int(vm, e, "date", 2005 | 5 << 16 | (i % 28 + 1) << 24);
    set_str(vm, e, "car", "nsx_r_02");
    set_str(vm, e, "passcode", "A1B2C3D4E5F6G7H8J9K0L1M2N3P4Q5R6");
    return e;
}

Career build_career()
{
    Career c;
    c.vm = adhoc_create();
    AdhocContext *vm = c.vm;
    AdhocObject *main = adhoc_new_object(vm, "main", adhoc_root_module(vm), nullptr, nullptr);
    set_obj(vm, adhoc_root_module(vm), "main", main);
    c.game = adhoc_new_object(vm, "game", main, nullptr, nullptr);
    set_obj(vm, main, "game", c.game);
    set_str(vm, c.game, "username", "Racer");
    set_int(vm, c.game, "money", 1234567);

    AdhocObject *option = adhoc_new_object(vm, "option", c.game, nullptr, nullptr);
    set_obj(vm, c.game, "option", option);
    // The temporary string lives until the end of the statement, so the name pointer is valid only
    // during the call.
    for (int i = 0; i < 72; i++)
        set_int(vm, option, ("option_" + std::to_string(i)).c_str(), i);
    set_obj(vm, option, "pad_buttons_1p", int_array(vm, 16, -1));
    set_obj(vm, option, "pad_analog_1p", int_array(vm, 6, -2));

    // This must come before the lookups below: garage, race_record and calendar are fetched from
    // the game object, and nothing in this function creates them.
    game_register_natives(vm, c.game);
    AdhocValue v;
    adhoc_get_member(vm, c.game, "garage", &v);
    AdhocObject *garage = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    AdhocObject *cars = adhoc_new_array(vm);
    set_obj(vm, garage, "cars", cars);
    for (int i = 0; i < 200; i++) {
        AdhocObject *car = adhoc_new_object(vm, "car", garage, nullptr, nullptr);
        set_str(vm, car, "car_code", ("car_" + std::to_string(i) + "_03").c_str());
        set_int(vm, car, "color_index", i % 8);
        set_int(vm, car, "odometer", 1000 * i);
        set_int(vm, car, "garage_index", i);
        set_int(vm, car, "acquisition_word", 1918 + i);
        blob(vm, car, "full_car_kz7", FULL_CAR_RECORD_SIZE, (unsigned)i);
        blob(vm, car, "compact_unit_kz7", GAME_COMPACT_UNIT_SIZE, (unsigned)i);
        // The size works out at 8 + 1280 = 1288 bytes per car.
        blob(vm, car, "_setting_car_parts_kz7", 8 + 16 * 80, (unsigned)i);
        set_obj(vm, car, "oil_state", int_array(vm, 32, 100));
        game_register_car_setting_natives(vm, car);
        push_obj(vm, cars, car);
    }
    set_int(vm, garage, "riding_index", 0);

    adhoc_get_member(vm, c.game, "race_record", &v);
    AdhocObject *race_record = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    AdhocObject *records = adhoc_new_array(vm);
    set_obj(vm, race_record, "records", records);
    for (int i = 0; i < 768; i++) {
        AdhocObject *unit = adhoc_new_object(vm, "race_record_unit", race_record, nullptr, nullptr);
        set_str(vm, unit, "label", ("race_" + std::to_string(i)).c_str());
        set_int(vm, unit, "original_record", 0x332);
        set_int(vm, unit, "best_position", i % 6);
        set_int(vm, unit, "best_score", i % 255);
        set_int(vm, unit, "best_time", 90000 + i);
        // Only the first 125 of the 768 units get a licence list. Each list has 10 entries, 1250
        // in all, whose result cycles through 9, 10 and 11.
        if (i < 125) {
            AdhocObject *list = adhoc_new_array(vm);
            for (int k = 0; k < 10; k++) {
                AdhocObject *e = adhoc_new_object(vm, "entry", unit, nullptr, nullptr);
                set_int(vm, e, "time", 60000 + k);
                set_int(vm, e, "date", 2005 | 5 << 16 | 1 << 24);
                set_int(vm, e, "result", 9 + k % 3);
                push_obj(vm, list, e);
            }
            set_obj(vm, unit, "license_record", list);
        }
        push_obj(vm, records, unit);
    }

    AdhocObject *course_record = adhoc_new_object(vm, "course_record", c.game, nullptr, nullptr);
    set_obj(vm, c.game, "course_record", course_record);
    AdhocObject *ranking = adhoc_new_array(vm);
    set_obj(vm, course_record, "ranking", ranking);
    for (int i = 0; i < 100; i++) {
        AdhocObject *unit = adhoc_new_object(vm, "MCourseRecordUnit", course_record, nullptr, nullptr);
        set_str(vm, unit, "course", ("course_" + std::to_string(i)).c_str());
        set_int(vm, unit, "best_score", i);
        AdhocObject *entries = adhoc_new_array(vm);
        for (int k = 0; k < 10; k++)
            push_obj(vm, entries, entry(vm, unit, k));
        set_obj(vm, unit, "entries", entries);
        push_obj(vm, ranking, unit);
    }

    adhoc_get_member(vm, c.game, "calendar", &v);
    AdhocObject *calendar = adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    set_obj(vm, calendar, "today", int_array(vm, 3, 2005));
    AdhocObject *diary = adhoc_new_array(vm);
    for (int i = 0; i < 300; i++) {
        AdhocObject *e = adhoc_new_object(vm, "entry", calendar, nullptr, nullptr);
        set_int(vm, e, "date", 2005 | 5 << 16 | 1 << 24);
        set_obj(vm, e, "data", int_array(vm, 16, 0));
        push_obj(vm, diary, e);
    }
    set_obj(vm, calendar, "entries", diary);

    save_open_folder(nullptr);
    // This untimed pull ends the program if the career cannot be pulled, before any figure is
    // reported. It also fills the tree that the serialization below measures.
    if (!save_pull_game_from_vm(vm, c.game, SAVE_PULL_REPLACE)) {
        fprintf(stderr, "bench_game: the career does not pull\n");
        exit(1);
    }
    uint8_t *bytes = nullptr;
    // Only the size is kept, for the payload_bytes counter; the buffer belongs to the caller and
    // is freed at once.
    save_serialize_value(save_game_tree(), &bytes, &c.payload);
    free(bytes);
    return c;
}

Career &career()
{
    // Built on the first call and reused afterwards. Both benchmarks call career before entering
    // timed_best, so the construction stays outside the measured time.
    static Career c = build_career();
    return c;
}

/* the reference: every member, item and string length, nothing copied */
uint64_t walk(AdhocContext *vm, const AdhocValue *v, int depth)
{
    // A value that is not an object adds just its tag and ends the recursion.
    AdhocObject *o = v->tag == ADHOC_OBJECT ? v->payload.object : nullptr;
    if (!o)
        return v->tag;
    switch (adhoc_object_kind(o)) {
    case ADHOC_KIND_STRING:
        return adhoc_string_length(v) + (uint8_t)adhoc_string_chars(v)[0];
    case ADHOC_KIND_ARRAY: {
        uint64_t sum = 1;
        for (int32_t i = 0, n = adhoc_array_length(o); i < n; i++) {
            AdhocValue item;
            adhoc_array_get(&item, o, i);
            sum += walk(vm, &item, depth + 1);
        }
        return sum;
    }
    case ADHOC_KIND_OBJECT: {
        uint64_t sum = 2;
        // Nested values are followed with no record of those already visited, so the members must
        // form a tree; one leading back to an ancestor would never finish. A member "money"
        // holding an integer adds 109 for its 'm' plus the integer's tag.
        for (int32_t i = 0, n = adhoc_count(o); i < n; i++) {
            AdhocValue item;
            adhoc_item_at(&item, o, i);
            sum += (uint8_t)adhoc_member_name_at(o, i)[0] + walk(vm, &item, depth + 1);
        }
        return sum;
    }
    // Objects of other kinds add a constant and are not entered.
    default:
        return 3;
    }
}

/* The machine is shared: each iteration reports the best of a few runs,
 * so that another process's burst does not land on one side only. */
enum { BEST_OF = 5 };

// Each benchmark iteration calls run five times and reports the shortest time in seconds: runs of
// 9, 7, 8, 12 and 10 ms count as 7 ms. The reported time replaces the library's own clock only for
// benchmarks registered with UseManualTime. The starting value of 1e9 seconds just has to exceed
// any real run.
template <typename Run>
void timed_best(benchmark::State &state, Run run)
{
    for (auto _ : state) {
        double best = 1e9;
        for (int i = 0; i < BEST_OF; i++) {
            auto t0 = std::chrono::steady_clock::now();
            run();
            best = std::min(best, std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count());
        }
        state.SetIterationTime(best);
    }
    state.counters["payload_bytes"] = (double)career().payload;
}

void BM_PullAndSerialize(benchmark::State &state)
{
    Career &c = career();
    // The release of the output buffer falls inside the timed run, so each run pays for the whole
    // life of that buffer and none piles up between runs.
    timed_best(state, [&] {
        if (!save_pull_game_from_vm(c.vm, c.game, SAVE_PULL_REPLACE))
            state.SkipWithError("pull failed");
        uint8_t *bytes = nullptr;
        size_t size = 0;
        if (!save_serialize_value(save_game_tree(), &bytes, &size))
            state.SkipWithError("serialize failed");
        benchmark::DoNotOptimize(bytes);
        free(bytes);
    });
}

void BM_Walk(benchmark::State &state)
{
    Career &c = career();
    AdhocValue game;
    adhoc_make_object_value(&game, c.game);
    // The sum has no other use, so handing it to DoNotOptimize keeps the compiler from dropping
    // the walk's result as dead.
    timed_best(state, [&] { benchmark::DoNotOptimize(walk(c.vm, &game, 0)); });
}

} // namespace

// UseManualTime also appends "/manual_time" to the benchmark's name, which the pair in main has to
// spell out exactly. Renaming a function or adding options that change its name means updating
// that pair.
BENCHMARK(BM_PullAndSerialize)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Walk)->UseManualTime()->Unit(benchmark::kMillisecond);

int main(int argc, char **argv)
{
    return bench_main_with_ratios(argc, argv, {{"BM_PullAndSerialize/manual_time", "BM_Walk/manual_time"}});
}
