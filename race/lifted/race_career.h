/*
 * race_career.h: the race session's work outside a race: the licence
 * tests' ids and results, and the career's races built from the game's
 * database as prepared blocks (a RaceRequest with the RACE row and the
 * player's car or the examination's label behind it).
 *
 * Main thread only. The builders open and close the disc volume
 * themselves and write a failure text into a caller buffer (null or size
 * 0: none).
 */
#ifndef KIVO_RACE_LIFTED_RACE_CAREER_H
#define KIVO_RACE_LIFTED_RACE_CAREER_H

#include <stddef.h>
#include <stdint.h>

#include "game/game.h"
#include "race/lifted/race_session.h"

/* ================================================================== */
/* Licence tests                                                       */

#define RACE_LICENCE_ID_SIZE 32
#define RACE_LICENCE_NO_RESULT 13u

/* 0 ... 124, or -1 for null, an unknown class or an index out of range.
 * Ids of eight or more characters carry a two-character region prefix. */
int race_licence_index(const char *id);
/* The id of the next test of the same class (the first five classes,
 * tests 1 ... 15): 1, or 0. */
int race_licence_next_id(const char *id, char out[RACE_LICENCE_ID_SIZE]);
/* The race music's jingle index of a result kind, -1 none. */
int32_t race_music_slot(int32_t kind);
/* One attempt folded into the record: its result code (9 ... 11), or 13
 * for a kind that records nothing (the record then stays). */
uint32_t race_licence_note_result(LicenceResult *result, int32_t kind, uint32_t time_ms);
/* The best result (code, its kind 14, its time): 1, or 0 when none. */
int race_licence_best_result(const LicenceResult *result, uint8_t *code, int32_t *code_kind, uint32_t *time_ms);

/* ================================================================== */
/* Career races from the game database                                 */

#define RACE_CHAMPIONSHIP_CONTEXT_SIZE 136
#define RACE_EXAM_LABEL_SIZE 32

/* One contiguous record: the request, then the event's RACE row, then
 * the player's car (career events and championship rounds) or the
 * examination's label (licence tests and missions). The request's
 * race_row and owned_car[0] point into the block. */
typedef struct RaceBlock {
    RaceRequest request;
    uint8_t race_row[RACE_ROW_SIZE];
    union {
        FullCarRecord car;
        char label[RACE_EXAM_LABEL_SIZE];
    } tail;
} RaceBlock;

/* The event random state from the game image: 1 with it set, or 0 with
 * the state as it was. */
int race_init_event_rng(const char *image_path, uint32_t *state);
/* A championship code's round code (its last two characters round + 1)
 * and round count: 1, or 0 for an invalid code or a round past its
 * last. */
int race_next_round_code(const char *code, int32_t round, char out[32], int32_t *round_count);

/* A single career event, or (championship nonzero, the round-1 code) a
 * championship's first round. The random state advances only on
 * success. */
int race_prepare_event_block(RaceBlock *out, const char *image_path, const char *prefixes, const char *code,
                             const FullCarRecord *car, int championship, uint32_t *rng_state, char *msg,
                             size_t size);
/* A later round from the first round's request (cars, paints and state
 * carried over). */
int race_load_championship_round(RaceBlock *out, const char *image_path, const char *prefixes,
                                 const char *round_code, const RaceRequest *first, char *msg, size_t size);
/* The current round of a saved championship context (136 bytes). */
int race_restore_championship_block(RaceBlock *out, const char *image_path, const char *prefixes,
                                    const uint8_t context[RACE_CHAMPIONSHIP_CONTEXT_SIZE], const FullCarRecord *car,
                                    uint32_t *rng_state, char *msg, size_t size);
/* A licence test (mission 0) or a mission (1) by its label. */
int race_prepare_examination_block(RaceBlock *out, const char *image_path, const char *prefixes, const char *label,
                                   int mission, char *msg, size_t size);
int race_prepare_licence_block(RaceBlock *out, const char *image_path, const char *prefixes, const char *label,
                               char *msg, size_t size);
int race_prepare_mission_block(RaceBlock *out, const char *image_path, const char *prefixes, const char *label,
                               char *msg, size_t size);

#endif
