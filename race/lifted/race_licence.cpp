/*
 * race_licence.cpp: the licence tests' ids and results: an id to its
 * index, the id of the next test of a class, the jingle of a result and
 * one attempt folded into the test's result record.
 */
#include "race/lifted/race_career.h"

#include <stdio.h>
#include <string.h>

namespace {

/* The seven classes in index order, with the index of their test 0. */
struct LicenceClass {
    const char *code;
    int32_t base;
};
const LicenceClass kClasses[] = {{"l0b", -1}, {"l0a", 15}, {"lib", 31}, {"lia", 47},
                                 {"l0s", 63}, {"l0c", 79}, {"l0m", 84}};

const int32_t kLicenceCount = 125;

/* The class number of an id (-1 none) and its test number. */
int licence_class(const char *id, int32_t *test)
{
    const char *start = strlen(id) >= 8 ? id + 2 : id;
    for (int k = 0; k < (int)(sizeof kClasses / sizeof kClasses[0]); k++) {
        if (strncmp(start, kClasses[k].code, 3) != 0)
            continue;
        int t = 0;
        if (sscanf(start + 3, "%04d", &t) != 1)
            t = 0;
        *test = t;
        return k;
    }
    return -1;
}

} // namespace

int race_licence_index(const char *id)
{
    if (!id)
        return -1;
    int32_t t = 0;
    int k = licence_class(id, &t);
    if (k < 0)
        return -1;
    /* unsigned, so that test 0 of the first five classes is no index */
    uint32_t index = (uint32_t)(kClasses[k].base + t);
    return index < (uint32_t)kLicenceCount ? (int)index : -1;
}

int race_licence_next_id(const char *id, char out[RACE_LICENCE_ID_SIZE])
{
    int index = race_licence_index(id);
    if (index < 0 || index > 79 || !out)
        return 0;
    size_t length = strlen(id);
    if (length >= RACE_LICENCE_ID_SIZE || length < 4)
        return 0;
    int n = 0;
    if (sscanf(id + length - 4, "%04d", &n) != 1 || n < 1 || n > 15)
        return 0;
    snprintf(out, RACE_LICENCE_ID_SIZE, "%.*s%04d", (int)(length - 4), id, n + 1);
    return 1;
}

int32_t race_music_slot(int32_t kind)
{
    if (kind <= 0)
        return 24;
    static const int32_t slots[] = {21, 21, 22, 23, 23};
    return kind <= 5 ? slots[kind - 1] : -1;
}

uint32_t race_licence_note_result(LicenceResult *result, int32_t kind, uint32_t time_ms)
{
    if (!result || kind < 2 || kind > 4)
        return RACE_LICENCE_NO_RESULT;
    uint32_t code = (uint32_t)(kind + 7);
    if (time_ms < result->best_time_ms) {
        result->result_code = code;
        result->best_time_ms = time_ms;
    }
    game_record_note_result(&result->record_word, 1, (int)code);
    return code;
}

int race_licence_best_result(const LicenceResult *result, uint8_t *code, int32_t *code_kind, uint32_t *time_ms)
{
    if (!result || result->result_code == RACE_LICENCE_NO_RESULT)
        return 0;
    if (code)
        *code = (uint8_t)result->result_code;
    if (code_kind)
        *code_kind = 14;
    if (time_ms)
        *time_ms = result->best_time_ms;
    return 1;
}
