/*
 * race_prepare.cpp: every race, replay and restart goes through one
 * preparation, which turns names (course, car, opponents) or a prepared
 * RaceRequest into a running RaceSession and starts loading its scene.
 * On the way it settles the field: at most six official cars, which the
 * game's race manager runs, and phantom opponents up to a field of 100.
 */
#include <ctype.h>
#include <stdlib.h>
#include <string.h>

#include "disc/data/disc_data.h"
#include "platform/app/config/app_hooks.h"
#include "platform/input.h"
#include "race/context/race_context_local.h"
#include "race/lifted/race_ratings.h"
#include "sim/ai/driver/driver.h"

// Field used when phantoms are switched off, when no size is configured and when the configured
// one is refused; the refusal message also prints it as the number of cars the conductor holds.
#define RACE_DEFAULT_FIELD 6
#define RACE_LABEL_INDEX DB_SPEC_DEFAULT_ROOT "/GENERIC_CAR.idi"
#define RACE_CAR_NAMES DB_SPEC_DEFAULT_ROOT "/CAR_NAME_american.dbt"
#define RACE_STRINGS DB_SPEC_DEFAULT_ROOT "/american_StrDB.sdb"
// Ids 0 to 4095 are scanned for phantom candidates. The same number sizes the candidate array, so
// one entry per id cannot overflow it.
#define RACE_LABEL_IDS 4096u
// Longest label, in characters, that a prepared request's car id may resolve to; a longer one is
// refused as an unknown car.
#define RACE_LABEL_MAX 95u
#define RACE_AI_AUTOPILOT 5

namespace {

// Field size for races started by name. 0 means none was set, and the field is then just the
// official cars. Preparing a race does not reset it, so a value holds until the next
// race_set_next_field_size.
int32_t next_field_size;

/* A disc file read whole; freed with the struct. */
struct DiscBytes {
    void *bytes = nullptr;
    uint64_t size = 0;
    // A null volume leaves bytes null, so the struct can be built even when the disc did not open;
    // users test bytes before reading.
    DiscBytes(DiscVolume *volume, const char *path) { bytes = volume ? disc_read_file(volume, path, &size) : nullptr; }
    ~DiscBytes() { free(bytes); }
    // Copying is forbidden because two structs would free the same buffer.
    DiscBytes(const DiscBytes &) = delete;
    DiscBytes &operator=(const DiscBytes &) = delete;
};

/* The field being settled: the official cars' labels and ids, then the
 * phantoms'. */
struct Field {
    const char *label_of[RACE_OFFICIAL_MAX];
    char labels[RACE_OFFICIAL_MAX][RACE_NAME_SIZE];
    // Runs parallel to labels: entry k of both is the same car, and entry 0 is the player's.
    uint32_t ids[RACE_OFFICIAL_MAX];
    int32_t official;
    char phantom_label[RACE_PHANTOM_MAX][RACE_NAME_SIZE];
    int32_t phantom_colour[RACE_PHANTOM_MAX];
    // Stays 0 until pick_phantoms has found every phantom it wants, so code that runs during the
    // picking carries its own count.
    int32_t phantoms;
};

// Tests a label against the official cars and the first phantoms_so_far phantoms. The count is a
// parameter because f.phantoms is not yet set while phantoms are being picked; 0 compares with the
// official cars alone.
int name_taken(const Field &f, const char *label, int32_t phantoms_so_far)
{
    for (int32_t i = 0; i < f.official; i++)
        if (strcmp(f.labels[i], label) == 0)
            return 1;
    for (int32_t j = 0; j < phantoms_so_far; j++)
        if (strcmp(f.phantom_label[j], label) == 0)
            return 1;
    return 0;
}

/* The ratings of one pick, for its log lines: 1 with the car's rating. */
int rate_label(CarCatalog *cat, CarRatings *ratings, const char *label, float *rating)
{
    SpecCode code = label && label[0] ? db_catalog_car_code(cat, label) : SPEC_CODE_NONE;
    return code != SPEC_CODE_NONE && race_ratings_rate(ratings, &code, 1, rating);
}

// Adapter that lets db_pick_rival_cars rate cars through a plain callback; user is the CarRatings
// handed over beside it.
int rate_cars(void *user, const SpecCode *codes, int count, float *out)
{
    return race_ratings_rate((CarRatings *)user, codes, count, out);
}

/* The phantoms the catalogue picks around the player's rating, the
 * window widened to every rating when it supplies too few; their ratings
 * logged. The number picked (0 without catalogue or ratings). */
int32_t pick_rated_phantoms(Field &f, const char *disc_path, const char *const *candidates, int32_t count,
                            int32_t wanted)
{
    // The first attempt's narrow window. If it yields too few cars, the second attempt below uses
    // offset 0 and range 1 instead.
    const float offset = -0.025f, range = 0.005f;
    DiscVolume *volume = disc_open_volume(disc_path, nullptr);
    CarCatalog *cat = volume ? db_catalog_open(volume) : nullptr;
    CarRatings *ratings = cat ? race_ratings_create(disc_path) : nullptr;
    int32_t got = 0;
    // Without catalogue or ratings this is no failure: got stays 0 and pick_phantoms fills the
    // places in id order.
    if (!cat || !ratings) {
        fprintf(stderr, "race: phantom ratings unavailable\n");
    } else {
        RivalPick picks[DB_RIVAL_PICKS_MAX];
        const char *player = f.official > 0 ? f.labels[0] : "";
        int n = db_pick_rival_cars(cat, rate_cars, ratings, player, candidates, count, offset, range, wanted, 0, picks);
        if (n < wanted) {
            fprintf(stderr,
                    "race: rated phantom pool supplied %d of %d at offset %.3f range %.3f; widening to the nearest "
                    "ratings\n",
                    n < 0 ? 0 : n, wanted, (double)offset, (double)range);
            // The second pick starts over in the same array and its count replaces the first one,
            // so the two results are not added together.
            n = db_pick_rival_cars(cat, rate_cars, ratings, player, candidates, count, 0.0f, 1.0f, wanted, 0, picks);
        }
        // A negative n skips the loop, so a failed pick simply counts as no phantoms.
        for (int i = 0; i < n && got < wanted; i++) {
            snprintf(f.phantom_label[got], RACE_NAME_SIZE, "%s", picks[i].label);
            f.phantom_colour[got] = picks[i].colour;
            got++;
        }
        if (got > 0) {
            // Index 0 is the official cars, index 1 the phantoms. The limits start reversed, so
            // the first rating found replaces both; a group with no rated car prints these start
            // values.
            float rating = 0.0f, lo[2] = {1e30f, 1e30f}, hi[2] = {-1e30f, -1e30f};
            if (!rate_label(cat, ratings, player, &rating))
                rating = 0.0f;
            fprintf(stderr, "race: phantom ratings: player=%s %.6f offset=%.3f range=%.3f\n", player[0] ? player : "-",
                    (double)rating, (double)offset, (double)range);
            for (int pass = 0; pass < 2; pass++)
                for (int32_t i = 0; i < (pass ? got : f.official); i++) {
                    const char *label = pass ? f.phantom_label[i] : f.labels[i];
                    if (!rate_label(cat, ratings, label, &rating))
                        continue;
                    fprintf(stderr, "race: phantom ratings: %s[%d]=%s %.6f\n", pass ? "phantom" : "official", i,
                            label, (double)rating);
                    lo[pass] = rating < lo[pass] ? rating : lo[pass];
                    hi[pass] = rating > hi[pass] ? rating : hi[pass];
                }
            fprintf(stderr, "race: phantom ratings spread: official %.6f..%.6f phantom %.6f..%.6f\n", (double)lo[0],
                    (double)hi[0], (double)lo[1], (double)hi[1]);
        }
    }
    // Released in the reverse order of opening, since the catalogue was opened from the volume.
    race_ratings_destroy(ratings);
    db_catalog_close(cat);
    disc_close_volume(volume);
    return got;
}

/* Phantom opponents, wanted of them: the catalogue's picks by car rating,
 * then the first unused labels of the label index in id order. */
int pick_phantoms(Field &f, const char *disc_path, const DiscBytes &index, int32_t field, int32_t wanted,
                  RaceRequest *request, char *msg, size_t size)
{
    /* the candidates: labels in id order that are no official car */
    static const char *candidates[RACE_LABEL_IDS];
    int32_t count = 0;
    for (uint32_t id = 0; id < RACE_LABEL_IDS; id++) {
        const char *label = db_id_to_label(index.bytes, index.size, id);
        // A label too long for RACE_NAME_SIZE is left out because its copy in phantom_label would
        // be cut short, and the cut text could not be turned back into an id below.
        if (!label || !label[0] || strlen(label) >= RACE_NAME_SIZE || name_taken(f, label, 0))
            continue;
        int official_id = 0;
        // Official cars are excluded by id as well as by label, in case the name given for a car
        // is spelled differently from the label the index returns for its id.
        for (int32_t i = 0; i < f.official; i++)
            official_id |= f.ids[i] == id;
        if (!official_id)
            candidates[count++] = label;
    }
    int32_t got = count > 0 ? pick_rated_phantoms(f, disc_path, candidates, count, wanted) : 0;
    // Fills what the rated pick left open. Candidates already hold no official car, so the check
    // with got is there to skip phantoms picked a moment ago.
    for (int32_t i = 0; i < count && got < wanted; i++) {
        if (name_taken(f, candidates[i], got))
            continue;
        snprintf(f.phantom_label[got], RACE_NAME_SIZE, "%s", candidates[i]);
        // Colours run through 0 to 11 by place, starting at 6: place 0 gets 6, place 5 gets 11,
        // place 6 gets 0. If the rated pick filled three places, the first car added here gets 9.
        f.phantom_colour[got] = (got + 6) % 12;
        got++;
    }
    // A shortfall refuses the whole race instead of shrinking the field: a field of 20 with 6
    // official cars needs all 14 phantoms.
    if (got < wanted) {
        race_message(msg, size,
                             "race.field_size=%d refused: %d phantoms requested, %d distinct opponents available", field,
                             wanted, got);
        return 0;
    }
    f.phantoms = got;
    for (int32_t j = 0; j < got; j++) {
        uint32_t id = 0;
        // The request carries ids, not labels, so each chosen label has to map back to one.
        if (!db_label_to_id(index.bytes, index.size, f.phantom_label[j], &id)) {
            race_message(msg, size, "race: phantom car %s has no GENERIC_CAR id", f.phantom_label[j]);
            return 0;
        }
        request->phantom_car[j] = id;
        request->phantom_paint[j] = (uint32_t)f.phantom_colour[j];
    }
    return 1;
}

/* The car-name table's strings of the official cars and the phantoms'
 * names (their label where the table has none). */
void read_names(RaceContext *c, DiscVolume *volume, const Field &f, RaceRequest *request)
{
    DiscBytes names(volume, RACE_CAR_NAMES), strings(volume, RACE_STRINGS);
    // Both names are emptied for every slot first, so a slot this race leaves unused, or whose
    // tables are missing, does not keep the name from an earlier race.
    for (int32_t k = 0; k < RACE_OFFICIAL_MAX; k++) {
        c->car_names[k][0] = 0;
        c->entry_names[k][0] = 0;
        if (k >= f.official || !names.bytes || !strings.bytes)
            continue;
        uint8_t row[64] = {};
        // The row holds string indices: one at byte 0 for the car name and one at byte 8 for the
        // entry name. The second therefore needs a width of 12; a row 8 bytes wide would give the
        // car name alone.
        uint32_t width = db_row_by_id(names.bytes, names.size, f.ids[k], row, sizeof row);
        uint32_t first, second;
        memcpy(&first, row, 4);
        memcpy(&second, row + 8, 4);
        const char *s;
        if (width >= 4 && (s = db_string_by_index(strings.bytes, strings.size, first)))
            snprintf(c->car_names[k], RACE_NAME_SIZE, "%s", s);
        if (width >= 12 && (s = db_string_by_index(strings.bytes, strings.size, second)))
            snprintf(c->entry_names[k], RACE_ENTRY_NAME_SIZE, "%s", s);
    }
    for (int32_t j = 0; j < f.phantoms; j++) {
        const char *s = NULL;
        uint8_t row[64] = {};
        uint32_t second;
        if (names.bytes && strings.bytes &&
            db_row_by_id(names.bytes, names.size, request->phantom_car[j], row, sizeof row) >= 12) {
            memcpy(&second, row + 8, 4);
            s = db_string_by_index(strings.bytes, strings.size, second);
        }
        snprintf(request->phantom_name[j], RACE_NAME_SIZE, "%s", s && s[0] ? s : f.phantom_label[j]);
    }
}

// Tests presence, not value: a variable set to "0" or to nothing still counts as set.
int env_set(const char *name) { return getenv(name) != NULL; }

/* The field as the names or the request give it: car labels and ids, the
 * request filled in; 0 with the reason. */
int settle_field(RaceContext *c, const DiscBytes &index, const char *course, const char *car,
                 const char *const *opponents, int32_t opponent_count, const RaceRequest *given, RaceRequest *r,
                 Field &f, int32_t *field_size, char *msg, size_t size)
{
    // A prepared request is taken whole, and its pointers still refer to the caller's data. The
    // labels are looked up from its car ids, and a missing index refuses the first car. A
    // field_size of 0 means the official cars alone, without phantoms.
    if (given) {
        *r = *given;
        for (int32_t k = 0; k < r->official_count; k++) {
            const char *label = index.bytes ? db_id_to_label(index.bytes, index.size, r->car_code[k]) : NULL;
            if (!label || strlen(label) > RACE_LABEL_MAX) {
                race_message(msg, size, "unknown prepared car %u", r->car_code[k]);
                return 0;
            }
            snprintf(f.labels[k], RACE_NAME_SIZE, "%s", label);
            f.ids[k] = r->car_code[k];
        }
        f.official = r->official_count;
        snprintf(c->course_map_name, sizeof c->course_map_name, "%s", r->course);
        *field_size = r->field_size ? r->field_size : r->official_count;
        return 1;
    }
    // The request is static in race_prepare, so without this it would carry fields and pointers
    // over from the previous race.
    memset(r, 0, sizeof *r);
    snprintf(r->course, sizeof r->course, "%s", course ? course : "");
    snprintf(c->course_map_name, sizeof c->course_map_name, "%s", r->course);
    // The environment overrides the context's laps; text that does not begin with a number gives
    // 0.
    const char *laps = getenv("KIVO_RACE_LAPS");
    r->laps = laps ? atoi(laps) : c->laps;
    if (c->has_player_car_record)
        r->owned_car[0] = &c->player_car_record;
    r->tyre_choice = c->tyre;
    r->time_trial = c->time_trial;
    r->mode_code = c->race_mode;
    if (c->split_battle) {
        r->tyre_choice_2p = c->request_2p.tyre_choice_2p;
        r->manual_2p = c->request_2p.manual_2p;
        r->assist_asm_2p = c->request_2p.assist_asm_2p;
        r->assist_tcs_2p = c->request_2p.assist_tcs_2p;
        r->split_boost_level = c->request_2p.split_boost_level;
        r->split_handicap = c->request_2p.split_handicap;
        r->split_tire_damage = c->request_2p.split_tire_damage;
        /* the players' car records where the battle gave them (they
         * point into split_car_records); a player without one drives
         * the car's own setup */
        r->owned_car[0] = c->request_2p.owned_car[0];
        r->owned_car[1] = c->request_2p.owned_car[1];
        r->split_battle = 1;
        r->time_trial = 0;
    }
    // This sets the context's own flag, which stays on for later races too; a split battle ignores
    // it.
    if (env_set("KIVO_RACE_VUVID"))
        c->spectator = 1;
    r->spectator = c->split_battle ? 0 : c->spectator;
    r->manual = c->manual;
    r->assist_asm = c->asm_aid;
    r->assist_tcs = c->tcs;
    r->quick_tune = c->quick_tune[0];
    r->quick_power_level = c->quick_tune[1];
    r->quick_weight_level = c->quick_tune[2];
    r->quick_front_tyre = c->quick_tune[3];
    r->quick_rear_tyre = c->quick_tune[4];
    r->quick_gear_top_speed = c->quick_tune[5];
    r->ordinary_race = 1;
    // Car 0 is the player and car k is opponents[k - 1], so the loop makes opponent_count + 1
    // passes. race_prepare has already limited the count to what the arrays hold.
    for (int32_t k = 0; k <= opponent_count; k++) {
        const char *name = k == 0 ? car : opponents[k - 1];
        uint32_t id = 0;
        if (!name || !index.bytes || !db_label_to_id(index.bytes, index.size, name, &id)) {
            race_message(msg, size, "unknown car %s", name ? name : "");
            return 0;
        }
        snprintf(f.labels[k], RACE_NAME_SIZE, "%s", name);
        f.ids[k] = id;
        r->car_code[k] = id;
    }
    f.official = opponent_count + 1;
    r->official_count = f.official;
    // Two kinds of race ignore next_field_size. A split battle has a field of 2. A time trial with
    // one car also asks for 2, which makes race_prepare pick one phantom; with more cars it takes
    // just those.
    if (c->split_battle)
        *field_size = 2;
    else if (r->time_trial)
        *field_size = f.official == 1 ? 2 : f.official;
    else
        *field_size = next_field_size ? next_field_size : f.official;
    return 1;
}

/* The field size's refusals, in their order. */
int check_field(int32_t field, int32_t opponents, int32_t official, int arcade, char *msg, size_t size)
{
    if (field < 1 || field > RACE_FIELD_MAX) {
        race_message(msg, size, "race.field_size=%d refused: allowed 1..%d", field, RACE_FIELD_MAX);
        return 0;
    }
    // race_prepare passes opponents as official - 1, so this is the same limit as the next check;
    // coming first, it gives a race started by name a message about the chosen opponents.
    if (arcade && field < opponents + 1) {
        race_message(msg, size, "race.field_size=%d refused: %d opponents selected, but the field has %d cars",
                             field, opponents, field);
        return 0;
    }
    if (field < official) {
        race_message(msg, size, "race.field_size=%d refused: the prepared field has %d cars", field, official);
        return 0;
    }
    // The limit is on phantoms, not on the field: a field of 100 needs 94 phantoms behind six
    // official cars but 99 behind one.
    if (field - official > RACE_PHANTOM_MAX) {
        race_message(msg, size, "race.field_size=%d refused: %d phantoms, this build has %d slots", field,
                             field - official, RACE_PHANTOM_MAX);
        return 0;
    }
    return 1;
}

/* The prepared request kept for restarts, its references pointed at the
 * context's own copies. */
void keep_restart(RaceContext *c, const RaceRequest *r, const Field &f, const char *course, const int32_t *colours,
                  int has_opponent_colours)
{
    // Not limited to requests: a race started by name also counts as prepared when a player has a
    // car record. Without a row or record, just the names and colours at the end are kept.
    c->prepared = r->race_row || r->owned_car[0] || r->owned_car[1];
    if (c->prepared) {
        // The copy still points at the caller's row, records and seed. Each pointer that is set is
        // redirected below to the context's own copy, so that it stays valid once the caller's
        // data is gone.
        c->prepared_request = *r;
        if (r->race_row) {
            memcpy(c->prepared_race_row, r->race_row, RACE_ROW_SIZE);
            c->prepared_request.race_row = c->prepared_race_row;
        }
        for (int k = 0; k < RACE_OFFICIAL_MAX; k++)
            if (r->owned_car[k] && r->owned_car[k] != &c->prepared_cars[k]) {
                // Reached when the record lies elsewhere; a request that already points at this
                // slot needs no copy.
                c->prepared_cars[k] = *r->owned_car[k];
                c->prepared_request.owned_car[k] = &c->prepared_cars[k];
            }
        if (r->rng_state) {
            c->prepared_seed = *r->rng_state;
            c->prepared_request.rng_state = &c->prepared_seed;
        }
    }
    // The pit scene looks up its course by this code, so it must be stored before the scene's load
    // gets there.
    snprintf(c->course_code, sizeof c->course_code, "%s", course);
    snprintf(c->car_code, sizeof c->car_code, "%s", f.labels[0]);
    c->car_colour = colours[0];
    c->opponent_count = f.official - 1;
    c->has_opponent_colours = has_opponent_colours;
    for (int32_t i = 0; i + 1 < f.official && i < RACE_OPPONENTS_MAX; i++) {
        snprintf(c->opponent_names[i], RACE_NAME_SIZE, "%s", f.labels[i + 1]);
        c->opponent_colours[i] = colours[i + 1];
    }
}

/* The race view's field: the opponents and phantoms behind the player,
 * or the player's own car alone as the ghost's in a lone time trial or
 * licence test; and the wheels and wings of the cars with a record. */
void set_view_field(RaceContext *c, const RaceRequest *r, const Field &f, const int32_t *official_colours, int given)
{
    // Static like the Field in race_prepare whose labels they point to, so the pointers outlast
    // this call; the next preparation overwrites both.
    static const char *cars[RACE_FIELD_MAX];
    static int32_t colours[RACE_FIELD_MAX];
    int32_t opponents = f.official - 1, count = 0;
    // An exam_kind of 1 counts only with a given request, and either case needs a field without
    // official opponents.
    int one_car = (r->time_trial || (given && r->exam_kind == 1)) && opponents == 0;
    if (one_car) {
        cars[count] = f.labels[0];
        colours[count++] = official_colours[0];
    } else {
        // The order is fixed by race_update_view_poses, which poses official car i at view index i
        // - 1 and phantom j at opponent_slots + j. With five opponents the first phantom must be
        // entry 5.
        for (int32_t i = 0; i < opponents; i++) {
            cars[count] = f.labels[i + 1];
            colours[count++] = official_colours[i + 1];
        }
        for (int32_t j = 0; j < f.phantoms; j++) {
            cars[count] = f.phantom_label[j];
            colours[count++] = f.phantom_colour[j];
        }
    }
    race_view_set_field_cars(c->view, cars, colours, count);
    // Slots count from the player at 0, unlike the list above, which starts behind the player.
    // With one car, slots 0 and 1 both take the player's record, so the ghost wears the same
    // wheels and wing.
    for (int32_t slot = 0; slot < (one_car ? 2 : f.official); slot++) {
        const FullCarRecord *car = one_car ? r->owned_car[0] : r->owned_car[slot];
        char wheel[DB_FILE_LABEL_SIZE], wing[DB_FILE_LABEL_SIZE];
        if (car && db_wheel_wing_labels(c->disc, car, wheel, wing))
            race_view_set_slot_parts(c->view, slot, wheel, wing);
    }
}

} // namespace

// The count is stored unchecked; check_field refuses a bad one when a race is prepared.
void race_set_next_field_size(int32_t count) { next_field_size = count; }

int32_t race_next_field_size(void) { return next_field_size; }

// Works out the configured size without putting it in force; that takes race_set_next_field_size.
// The phantom option is off by default and overrides everything else, and the environment variable
// comes before the stored option.
int32_t race_read_field_size(void)
{
    if (!app_options_get_int("race.phantoms", 0, 0, 1)) {
        fprintf(stderr, "race: phantom opponents off; field_size=%d\n", RACE_DEFAULT_FIELD);
        return RACE_DEFAULT_FIELD;
    }
    const char *text = getenv("KIVO_RACE_FIELD_SIZE");
    if (!text)
        text = app_options_get("race.field_size", "");
    if (!text || !text[0])
        return RACE_DEFAULT_FIELD;
    char *end = NULL;
    // The first character is tested because strtol would skip leading spaces. "+20" is accepted; "
    // 20" leaves end null, "20x" leaves text behind the number and "-" has no digits, so all three
    // are refused as not an integer.
    long value = isdigit((unsigned char)text[0]) || text[0] == '-' || text[0] == '+' ? strtol(text, &end, 10) : 0;
    int integer = end && end != text && *end == 0;
    if (integer && value >= 1 && value <= RACE_FIELD_MAX)
        return (int32_t)value;
    fprintf(stderr, "race.field_size=%s refused: allowed 1..%d (%s; the conductor holds %d, phantoms fill the rest)\n",
            text, RACE_FIELD_MAX, integer ? "outside the allowed range" : "not an integer", RACE_DEFAULT_FIELD);
    return RACE_DEFAULT_FIELD;
}

// Starts a race from names. It leaves the context's split battle, time trial and spectator
// settings as they are, and settle_field reads them from there. A null context is passed on and
// refused by race_prepare.
int race_start_arcade(RaceContext *c, const char *course, const char *car, int32_t colour,
                      const char *const *opponents, const int32_t *opponent_colours, int32_t opponent_count,
                      char *msg, size_t size)
{
    if (c)
        c->licence_held = 1;
    return race_prepare(c, course, car, colour, opponents, opponent_colours, opponent_count, NULL, msg, size);
}

int race_start_prepared(RaceContext *c, const RaceRequest *request, char *msg, size_t size)
{
    if (msg && size)
        msg[0] = 0;
    if (!c || !request)
        return 0;
    // A race row is needed in every case. With exam_kind 0 the random state and the player's car
    // record are needed as well, while other kinds may come without them. The count is checked
    // here because settle_field indexes fixed arrays with it.
    if (!request->race_row || (request->exam_kind == 0 && (!request->rng_state || !request->owned_car[0])) ||
        request->official_count < 1 || request->official_count > RACE_OFFICIAL_MAX) {
        race_message(msg, size, "incomplete prepared career race");
        return 0;
    }
    // Clears what an earlier battle left; race_prepare sets the flag again from the request once
    // the field is settled.
    c->split_battle = 0;
    memset(&c->request_2p, 0, sizeof c->request_2p);
    c->licence_held = 1;
    // No car name or colours are passed: the cars come from the request's ids, and the paint is
    // read back from the session after it is created.
    return race_prepare(c, request->course, NULL, 0, NULL, NULL, request->official_count - 1, request, msg, size);
}

// Returns 1 once the scene's load has started, not when it is done. The running race is ended
// before anything is checked, so a refused race leaves none running. Failures after the session
// exists go through race_end, which earlier ones do not need.
int race_prepare(RaceContext *c, const char *course, const char *car, int32_t colour,
                 const char *const *opponents, const int32_t *opponent_colours, int32_t opponent_count,
                 const RaceRequest *request, char *msg, size_t size)
{
    if (c && (!request || !request->owned_car[0] || request->exam_kind != 0))
        c->host_project = NULL;
    if (msg && size)
        msg[0] = 0;
    if (!c)
        return 0;
    race_end(c);
    race_units_read(c, NULL, 1);
    c->finish_time = -1.0;
    c->result_screen_tried = 0;
    c->shown_speed_valid = 0;
    c->countdown_seen = 0;
    // With nine names given, the first five race as official opponents. Phantoms are chosen
    // separately by pick_phantoms, as many as the field size asks for.
    if (opponent_count > RACE_OFFICIAL_MAX - 1) {
        fprintf(stderr,
                "race: %d opponents requested; the conductor takes %d official opponents, the rest are phantoms\n",
                opponent_count, RACE_OFFICIAL_MAX - 1);
        opponent_count = RACE_OFFICIAL_MAX - 1;
    }
    if (opponent_count < 0 || (!request && opponent_count > 0 && !opponents)) {
        race_message(msg, size, "no opponents given");
        return 0;
    }

    static RaceRequest r; /* 10 KB: one preparation at a time, on the main thread */
    static Field f;
    // Clears the last race's field, which the static struct still holds; the request itself is
    // cleared or overwritten in settle_field.
    memset(&f, 0, sizeof f);
    int32_t field = 0;
    {
        const char *why = NULL;
        DiscVolume *volume = disc_open_volume(c->disc_path, &why);
        DiscBytes index(volume, RACE_LABEL_INDEX);
        int ok = settle_field(c, index, course, car, opponents, opponent_count, request, &r, f, &field, msg, size);
        if (ok) {
            // From here on the count follows the settled field, and it later becomes
            // opponent_slots.
            opponent_count = f.official - 1;
            int arcade = !request && !c->split_battle && !r.time_trial;
            ok = check_field(field, opponent_count, f.official, arcade, msg, size);
        }
        if (ok && field > f.official)
            ok = pick_phantoms(f, c->disc_path, index, field, field - f.official, &r, msg, size);
        if (ok) {
            r.field_size = field;
            // Has to follow pick_phantoms, because it looks names up by the phantom ids stored
            // there. The names it fills in are given to the session as entrants below.
            read_names(c, volume, f, &r);
            for (int k = 0; k < RACE_OFFICIAL_MAX; k++)
                c->car_ids[k] = k < f.official ? (int32_t)f.ids[k] : 0;
        }
        disc_close_volume(volume);
        if (!ok)
            return 0;
    }

    c->split_battle = r.split_battle;
    // The stored choice is meant for a replay, so any other race drops it. It must be settled in
    // the request before the session is created from it.
    if (!c->replay_requested)
        c->replay_native_float = 0;
    r.native_float = c->replay_requested && !c->demonstration && c->replay_native_float;

    c->native_float = r.native_float;
    c->session = race_session_create(c->disc_path, &r, msg, size);
    if (!c->session)
        return 0;
    int32_t colours[RACE_OFFICIAL_MAX];
    // The player takes colour and opponent k takes opponent_colours[k - 1], or 0 when no colours
    // were given.
    for (int32_t k = 0; k < f.official; k++) {
        colours[k] = k == 0 ? colour : opponent_colours ? opponent_colours[k - 1] : 0;
        race_session_set_entrant(c->session, k, c->entry_names[k], colours[k]);
    }
    // The session numbers phantoms straight after the official cars: with six of those, phantom 0
    // is entrant 6.
    for (int32_t j = 0; j < f.phantoms; j++)
        race_session_set_entrant(c->session, f.official + j, r.phantom_name[j], f.phantom_colour[j]);
    // Kept for the autopilot calls below, which address the cars directly; 0 stands for no second
    // player.
    race_human_car[0] = race_session_car_address(c->session, 0);
    race_human_car[1] = c->split_battle ? race_session_car_address(c->session, 1) : 0;
    memset(race_pending, 0, sizeof race_pending);

    if (r.exam_kind == 3 && !c->replay_requested) {
        if (const char *pad = getenv("KIVO_MISSION_TEST_PAD"))
            c->pad_capture = fopen(pad, "rb");
    }
    c->view_2p = 1;
    c->view_key_2p = 0;
    c->look_back_2p = 0;

    /* cars with a record of their own are painted as the race set them up */
    if (request || r.owned_car[0] || r.owned_car[1])
        for (int32_t k = 0; k < f.official; k++) {
            // A car without a record in a race started by name gives -1 and keeps the chosen
            // colour. This runs before keep_restart and set_view_field, which both use the
            // corrected colours.
            int32_t paint = request || r.owned_car[k] ? race_session_entry_colour(c->session, k) : -1;
            if (paint >= 0) {
                colours[k] = paint;
                // Stored one higher, so paint 0 becomes 1 and differs from an entry left at zero.
                r.entry_paint[k] = (uint64_t)paint + 1;
            }
        }
    // An unreadable snapshot is logged and the race goes on from its normal start.
    if (const char *snapshot = getenv("KIVO_RACE_SNAPSHOT"))
        if (!race_session_load_snapshot(c->session, snapshot))
            fprintf(stderr, "race: cannot read the capture %s\n", snapshot);
    // The setter has to match the kind of session created above, hence the choice by native_float.
    if (env_set("KIVO_RACE_AUTOPILOT"))
        r.native_float ? sim_ai_set_mode_nf(race_human_car[0], RACE_AI_AUTOPILOT)
                       : sim_ai_set_mode(race_human_car[0], RACE_AI_AUTOPILOT);
    if (c->split_battle && env_set("KIVO_RACE_AUTOPILOT_2P"))
        r.native_float ? sim_ai_set_mode_nf(race_human_car[1], RACE_AI_AUTOPILOT)
                       : sim_ai_set_mode(race_human_car[1], RACE_AI_AUTOPILOT);
    if (const char *view = getenv("KIVO_RACE_VIEW"))
        c->view_1p = atoi(view);
    c->spectator_race = r.spectator;

    if (!race_logger_setup(c, &r, msg, size)) {
        race_end(c);
        return 0;
    }
    race_install_kept_ghost(c, r.course, f.labels[0], r.time_trial, r.exam_kind);
    race_licence_scene_prepare(c, &r);
    // Skipped for a replay, so that watching one does not replace what a restart would use.
    if (!c->replay_requested)
        keep_restart(c, &r, f, r.course, colours, opponent_colours != NULL);
    // The request for a replay is used up here and becomes the playing state. Every test of
    // replay_requested has to stay above this point, and the next preparation is an ordinary race
    // unless a replay is asked for again.
    c->replay_playing = c->replay_requested;
    c->replay_end_time = -1.0;
    c->replay_requested = 0;
    // Both command lists are rewound in any case, but emptied further down only for a new race,
    // since a replay plays what they hold.
    c->commands.cursor = 0;
    c->commands_2p.cursor = 0;
    c->licence_pose_count = 0;
    /* a new race keeps no console replay's keyframes */
    for (RaceKeyframes &keys : c->keyframes) {
        keys.cursor = 0;
        if (!c->replay_playing)
            keys.count = 0;
    }
    c->step_count = 0;
    c->start_camera_end = -1;
    c->race_held = 0;
    c->best_line_shown = 0;
    c->best_line_key = 0;
    /* every replay starts with its controls as they come */
    c->replay_bgm_toggle = c->replay_fast = c->replay_onboard = c->replay_car = c->replay_speed_on = 0;
    c->replay_caption = NULL;
    c->replay_caption_timer = 0.0;
    c->replay_caption_strength = 0.0f;
    if (!c->replay_playing) {
        race_commands_clear(&c->commands);
        race_commands_clear(&c->commands_2p);
        c->thumbnail_kind = 0;
    }

    race_install_input_hooks(c);
    // Tells race_update_view_poses where the official opponents end and the phantoms begin, so it
    // must agree with the order set_view_field uses.
    c->opponent_slots = opponent_count;
    race_hook_context = c;

    set_view_field(c, &r, f, colours, request != NULL);
    if (!race_view_start_load(c->view, r.course, f.labels[0], colours[0])) {
        race_message(msg, size, "cannot load course %s", r.course);
        race_end(c);
        return 0;
    }
    c->scene_loading = 1;
    c->step_time = 0;
    c->pad_1p = input_get_pad(0);
    return 1;
}
