/*
 * race_ratings.cpp: the car ratings: per car code, the rating, peak power
 * and weight that the game's own car code computes from the car's
 * spec-database rows, cached for the run. A missing figure is computed in
 * a ratings image of its own (the game image CORE.VX8 in a fresh 32 MiB
 * guest image, made for one call and freed after it).
 */
#include "race/lifted/race_ratings.h"

#include <stdlib.h>
#include <string.h>

#include "platform/host/host.h"
#include "race/lifted/race_eval_local.h"
#include "sim/car/car.h"
#include "sim/core/race_core.h"

namespace {

const uint32_t kParams = 0x1D00000u;
const uint32_t kParamsClear = 6144u;
const uint32_t kSpec = 0x1D00600u;
const uint32_t kSetup = 0x1D02000u;
const uint32_t kWork = 0x1D02800u;
const uint32_t kWorkSize = 32u;
const uint32_t kBuildWork = 0x1D03000u;
const uint32_t kSetupWork = 0x1E32000u;
const uint32_t kRatingsWorkArea = 0x1EE0000u;
const uint32_t kRegulation = 0x6203C8u;
const uint32_t kSpecRating = 4064u;
const uint32_t kSpecMass = 72u;

} // namespace

struct CarRatingEntry {
    SpecCode code;
    float rating;
    int32_t power;
    int32_t weight;
};

struct CarRatings {
    char *disc_path;
    int32_t count;
    int32_t capacity;
    CarRatingEntry *entries;
};

/* One call's guest image with its volume and spec database. */
struct RatingsImage {
    uint8_t *image;
    DiscVolume *volume;
    SpecDb *db;
    SpecDbOps ops;
    RaceGuestBorrow borrow;
};

CarRatings *race_ratings_create(const char *disc_path)
{
    CarRatings *r = (CarRatings *)calloc(1, sizeof(CarRatings));
    if (!r)
        return NULL;
    r->disc_path = strdup(disc_path ? disc_path : "");
    if (!r->disc_path) {
        free(r);
        return NULL;
    }
    return r;
}

void race_ratings_destroy(CarRatings *r)
{
    if (!r)
        return;
    free(r->disc_path);
    free(r->entries);
    free(r);
}

int race_ratings_open_image(CarRatings *r, RatingsImage *im)
{
    im->image = NULL;
    im->volume = NULL;
    im->db = NULL;
    im->ops = SpecDbOps{};
    im->borrow = RaceGuestBorrow{};
    if (!r)
        return 0;
    im->image = (uint8_t *)calloc(1, GUEST_IMAGE_SIZE);
    if (!im->image)
        return 0;
    im->borrow.begin(im->image, NULL, kRatingsWorkArea);
    char msg[160] = "";
    const char *why = NULL;
    /* The game image is read through the volume's open disc image (one
     * open and one directory read fewer); the messages are those of
     * loading it by the disc's path first: the load's when it fails, else
     * the volume's. */
    im->volume = disc_open_volume(r->disc_path, &why);
    int loaded = 0;
    if (im->volume) {
        uint64_t core_size = 0;
        uint8_t *core = (uint8_t *)disc_volume_read_root_file(im->volume, "CORE.VX8", &core_size);
        loaded = race_session_place_core(im->image, core, core_size, msg, sizeof msg);
        free(core);
    } else if (!race_session_load_core(im->image, r->disc_path, msg, sizeof msg)) {
        why = NULL;
    }
    if (!loaded) {
        fprintf(stderr, "car ratings: %s\n", why ? why : msg);
        return 0;
    }
    im->db = db_specdb_open(im->volume, NULL);
    if (!im->db) {
        fprintf(stderr, "car ratings: out of memory\n");
        return 0;
    }
    im->ops = SpecDbOps{db_specdb_row, im->db, db_specdb_string, db_read_car_file};
    guest_runtime()->spec_ops = &im->ops;
    im->borrow.enter_fpu();
    return 1;
}

void race_ratings_close_image(RatingsImage *im)
{
    if (!im->image)
        return;
    im->borrow.end("car ratings");
    db_specdb_close(im->db);
    disc_close_volume(im->volume);
    free(im->image);
    im->image = NULL;
    im->db = NULL;
    im->volume = NULL;
}

namespace {

/* The setup at kSetup made into parameters and a spec; the rule block
 * swapped for its alternative around the parameters when asked. */
void build_spec(const SpecDbOps *ops, int swap_rules)
{
    guest_fill(kWork, 0, kWorkSize);
    guest_write_u8(kWork + 20, 1);
    guest_fill(kParams, 0, kParamsClear);
    race_eval_build_params(ops, kParams, kSetup, swap_rules);
    GuestRuntime *rt = guest_runtime();
    rt->a4 = kRegulation;
    rt->a5 = kWork;
    sim_car_build_spec(kSpec, kParams, 0, 0, kRegulation, kWork, kBuildWork);
}

void evaluate_code(RatingsImage *im, SpecCode code, CarRatingEntry *out)
{
    out->code = code;
    out->rating = 0.0f;
    out->power = 0;
    out->weight = 0;
    guest_fill(kSetup, 0, SIM_CAR_SETUP_WORK_SIZE);
    guest_fill(kSetupWork, 0, SIM_CAR_SETUP_WORK_SIZE);
    if (!sim_car_apply_setup(kSetup, code, &im->ops, kSetupWork))
        return;
    build_spec(&im->ops, 0);
    out->rating = guest_read_f32(kSpec + kSpecRating);
    out->power = race_ftoi(sim_engine_peak_power(kSpec, kWork));
    out->weight = race_ftoi(guest_read_f32(kSpec + kSpecMass)) - 70;
}

const CarRatingEntry *find_entry(const CarRatings *r, SpecCode code)
{
    for (int32_t i = 0; i < r->count; i++)
        if (r->entries[i].code == code)
            return &r->entries[i];
    return NULL;
}

/* Appends to the cache; 0 when it cannot grow (the figures are then
 * only answered). */
int append_entry(CarRatings *r, const CarRatingEntry &e)
{
    if (r->count == r->capacity) {
        int32_t capacity = r->capacity ? r->capacity * 2 : 256;
        CarRatingEntry *grown = (CarRatingEntry *)realloc(r->entries, sizeof(CarRatingEntry) * (size_t)capacity);
        if (!grown)
            return 0;
        r->entries = grown;
        r->capacity = capacity;
    }
    r->entries[r->count++] = e;
    return 1;
}

} // namespace

int race_ratings_lookup(CarRatings *r, const SpecCode *codes, int n, float *rating, int32_t *power, int32_t *weight)
{
    if (!r || n < 0 || (n > 0 && !codes))
        return 0;
    RatingsImage im = {};
    int opened = 0, ok = 1;
    for (int i = 0; i < n && ok; i++) {
        CarRatingEntry fresh;
        const CarRatingEntry *e = find_entry(r, codes[i]);
        if (!e) {
            if (!opened) {
                opened = 1;
                if (!race_ratings_open_image(r, &im)) {
                    ok = 0;
                    break;
                }
            }
            evaluate_code(&im, codes[i], &fresh);
            e = &fresh;
            if (append_entry(r, fresh))
                e = &r->entries[r->count - 1];
        }
        if (rating)
            rating[i] = e->rating;
        if (power)
            power[i] = e->power;
        if (weight)
            weight[i] = e->weight;
    }
    if (opened)
        race_ratings_close_image(&im);
    return ok;
}

int race_ratings_rate(CarRatings *r, const SpecCode *codes, int n, float *rating)
{
    return race_ratings_lookup(r, codes, n, rating, NULL, NULL);
}

int race_ratings_figures(CarRatings *r, SpecCode code, int32_t *power, int32_t *weight)
{
    return race_ratings_lookup(r, &code, 1, NULL, power, weight);
}

int race_ratings_evaluate_setup(CarRatings *r, const CarSetupSlot *setup, float *power, uint32_t *front_tyre,
                                uint32_t *rear_tyre)
{
    if (!r || !setup)
        return 0;
    RatingsImage im = {};
    if (!race_ratings_open_image(r, &im)) {
        race_ratings_close_image(&im);
        return 0;
    }
    guest_fill(kSetup, 0, SIM_CAR_SETUP_WORK_SIZE);
    guest_copy_in(kSetup, setup->bytes, sizeof setup->bytes);
    build_spec(&im.ops, 1);
    float p = race_fadd(sim_engine_peak_power(kSpec, kWork), race_eval_power_bonus(kSpec));
    uint8_t row[256] = {};
    int32_t width = im.ops.read_row(im.ops.db, SPEC_GENERIC_CAR, plat_read_u32le(setup->bytes), 0, row, 24);
    if (width > 18 && (row[18] & 8))
        p = -1.0f;
    uint32_t front = UINT32_MAX, rear = UINT32_MAX;
    uint64_t code = plat_read_u64le(setup->bytes + 96);
    if (code != UINT64_MAX && im.ops.read_row(im.ops.db, (uint32_t)(code >> 32), (uint32_t)code, 0, row, 256) > 58)
        front = row[58];
    code = plat_read_u64le(setup->bytes + 104);
    if (code != UINT64_MAX && im.ops.read_row(im.ops.db, (uint32_t)(code >> 32), (uint32_t)code, 0, row, 256) > 56)
        rear = row[56];
    race_ratings_close_image(&im);
    if (power)
        *power = p;
    if (front_tyre)
        *front_tyre = front;
    if (rear_tyre)
        *rear_tyre = rear;
    return 1;
}
