/*
 * collide_layout.h: the collision system's records in guest memory, field
 * by field (decimal offsets, the game's own):
 *   GuestCollisionManager  at race +55916 (MANAGER_);
 *   GuestContact           one per car, 1264 bytes, behind the manager
 *                          (CT_), with eight 68-byte outline vertices
 *                          (VX_) and eight 44-byte outline edges (EG_);
 *   the game image's constants and tables used in place.
 * The car's, its spec's, its driver's and the race's fields it reads or
 * writes are those records' own (sim/core/guest_layout.h).
 */
#ifndef KIVO_SIM_AI_COLLIDE_LAYOUT_H
#define KIVO_SIM_AI_COLLIDE_LAYOUT_H

#include <stdint.h>

#include "sim/ai/course/course_layout.h"

/* ================================================================== */
/* GuestCollisionManager and GuestContact                              */

#define GUEST_CONTACT_SIZE 1264u
/* Raising this limit takes more than a new number: the two pair-reach arrays in a contact are
   sized by a literal 6 and packed against CT_STEP, and a seventh contact would overlap the
   regulation block. */
#define COLLIDE_CARS_MAX 6
#define COLLIDE_VERTICES 8

inline constexpr GuestField<uint32_t> MANAGER_RACE{0};
/* The clamp to 0 ... 6 in sim_collide_car_count applies to the race's own RACE_CAR_COUNT, not to
   this word. */
inline constexpr GuestField<int32_t> MANAGER_COUNT{4};
inline constexpr GuestField<uint32_t> MANAGER_COURSE{8};
/* The contacts follow the three manager words directly, with no padding: the last word starts at 8
   and takes 4 bytes. */
#define MANAGER_CONTACTS_AT 12u

inline constexpr GuestField<float> CT_INV_MASS{0};
inline constexpr GuestField<float> CT_INV_INERTIA{4};
#define CT_VERTICES_AT 8u
#define CT_VERTEX_SIZE 68u
#define CT_EDGES_AT 552u
#define CT_EDGE_SIZE 44u
inline constexpr GuestField<float> CT_RADIUS{904};
inline constexpr GuestField<float> CT_TIME{908};
inline constexpr GuestArray<float> CT_POS{912, 3};
inline constexpr GuestField<float> CT_HEADING{924};
inline constexpr GuestField<float> CT_END_TIME{928};
inline constexpr GuestArray<float> CT_END_POS{932, 3};
inline constexpr GuestField<float> CT_END_HEADING{944};
inline constexpr GuestArray<float> CT_MOVE{948, 3};
inline constexpr GuestField<float> CT_TURN{960};
inline constexpr GuestArray<float> CT_VEL{964, 3};
inline constexpr GuestField<float> CT_RATE{976};
inline constexpr GuestArray<float> CT_BOX_MIN{980, 2};
inline constexpr GuestArray<float> CT_BOX_MAX{988, 2};
inline constexpr GuestField<float> CT_BOX_WIDTH{996};
inline constexpr GuestField<float> CT_BOX_HEIGHT{1000};
inline constexpr GuestField<int32_t> CT_PLACED{1004};
inline constexpr GuestField<int32_t> CT_HIT_CAR{1008};
inline constexpr GuestField<int32_t> CT_HIT_VERTEX_WALL{1012};
inline constexpr GuestField<int32_t> CT_HIT_WALL_POINT{1016};
inline constexpr GuestField<float> CT_HIT_TIME{1020};
inline constexpr GuestField<int32_t> CT_HIT_EDGE{1032};
inline constexpr GuestField<int32_t> CT_HIT_OTHER{1036};
inline constexpr GuestField<int32_t> CT_HIT_OTHER_VERTEX{1040};
inline constexpr GuestArray<float> CT_HIT_POINT{1044, 2};
inline constexpr GuestField<int32_t> CT_HIT_VERTEX{1052};
inline constexpr GuestArray<float> CT_HIT_WALL_DIR{1056, 2};
inline constexpr GuestField<uint32_t> CT_HIT_WALL{1064};
inline constexpr GuestField<int32_t> CT_HIT_WALL_EDGE{1068};
/* Change this through sim_collide_set_car_contact. It drops VX_ON_CAR from the vertices only when
   the stored value goes from nonzero to 0, so a 0 written here directly would leave the flags set,
   and a later call with 0 would skip the clearing. */
inline constexpr GuestField<int32_t> CT_CAR_CONTACT{1072};
inline constexpr GuestField<int32_t> CT_FRAME_FRONT{1076};
inline constexpr GuestField<int32_t> CT_FRAME_REAR{1080};
inline constexpr GuestField<int32_t> CT_FRAME_WALL{1084};
inline constexpr GuestField<int32_t> CT_FRAME_CAR{1088};
inline constexpr GuestField<float> CT_FRAME_STRENGTH{1096};
inline constexpr GuestField<int32_t> CT_INDEX{1100};
inline constexpr GuestField<uint32_t> CT_CAR{1104};
/* The CT_COPY_ fields are the landing area of sim_collide_read_cars, which copies the car's values
   unconverted and leaves CT_POS, CT_VEL and CT_HEADING as they were. */
inline constexpr GuestArray<float> CT_COPY_POS{1108, 3};
inline constexpr GuestArray<float> CT_COPY_VEL{1120, 3};
inline constexpr GuestField<float> CT_COPY_HEADING{1140};
inline constexpr GuestField<float> CT_COPY_RATE{1152};
inline constexpr GuestField<uint32_t> CT_COPY_WORD{1156};
inline constexpr GuestField<uint32_t> CT_COURSE{1160};
inline constexpr GuestField<float> CT_FRONT{1164};
inline constexpr GuestField<float> CT_REAR{1168};
inline constexpr GuestField<float> CT_HALF_WIDTH{1172};
inline constexpr GuestField<float> CT_MASS{1176};
inline constexpr GuestField<float> CT_INERTIA{1180};
inline constexpr GuestArray<float> CT_CHAMFER{1184, 2};
inline constexpr GuestField<uint32_t> CT_FIRST_CONTACT{1192};
/* Six floats take 24 bytes, so this table ends at 1220, where the squares begin, and those end at
   1244, where CT_STEP begins. Neither has room for another entry. */
inline constexpr GuestArray<float> CT_PAIR_REACH{1196, 6};
inline constexpr GuestArray<float> CT_PAIR_REACH_SQ{1220, 6};
inline constexpr GuestField<float> CT_STEP{1244};
inline constexpr GuestField<int32_t> CT_HOLD{1248};
inline constexpr GuestField<float> CT_HELD{1252};

/* This checks the field with the highest offset, which ends at 1256 and leaves 8 bytes of the
   record. A field added after it needs the check moved to it. */
static_assert(CT_HELD.offset + 4 <= GUEST_CONTACT_SIZE, "inside a contact");
/* 8 + 8 x 68 = 552. */
static_assert(CT_VERTICES_AT + COLLIDE_VERTICES * CT_VERTEX_SIZE == CT_EDGES_AT, "vertices, then edges");
/* 552 + 8 x 44 = 904. */
static_assert(CT_EDGES_AT + COLLIDE_VERTICES * CT_EDGE_SIZE == CT_RADIUS.offset, "edges, then the radius");
/* 55916 + 12 + 6 x 1264 = 63512. A larger contact or car limit fails here instead of overwriting
   race data at run time. */
static_assert(RACE_COLLISION_AT + MANAGER_CONTACTS_AT + COLLIDE_CARS_MAX * GUEST_CONTACT_SIZE == 63512u,
              "six contacts end where the regulation block begins");

/* ContactVertex */
inline constexpr GuestArray<float> VX_BODY{0, 2};
inline constexpr GuestArray<float> VX_DIR{8, 2};
inline constexpr GuestArray<float> VX_NOW{16, 2};
inline constexpr GuestArray<float> VX_END{24, 2};
inline constexpr GuestField<int32_t> VX_FLAGS{32};
inline constexpr GuestField<int32_t> VX_WALL_HIT{36};
inline constexpr GuestField<float> VX_WALL_TIME{40};
inline constexpr GuestField<uint32_t> VX_WALL{44};
inline constexpr GuestArray<float> VX_WALL_DIR{48, 2};
/* Releasing a car link clears only VX_ON_CAR and leaves this word and VX_LINK_EDGE with their old
   values, so neither shows by itself that a link is still held. */
inline constexpr GuestField<int32_t> VX_LINK_CAR{60};
inline constexpr GuestField<int32_t> VX_LINK_EDGE{64};

/* The two flags are separate bits, so a vertex can carry both: flags 3 with VX_ON_CAR removed
   become 1, and the wall contact stays. */
#define VX_ON_WALL 1
#define VX_ON_CAR 2

/* ContactEdge */
inline constexpr GuestArray<float> EG_START{0, 2};
inline constexpr GuestArray<float> EG_END{8, 2};
inline constexpr GuestArray<float> EG_NORMAL{16, 2};
inline constexpr GuestField<float> EG_OFFSET{24};
inline constexpr GuestField<int32_t> EG_WALL_HIT{32};
inline constexpr GuestField<float> EG_WALL_TIME{36};
inline constexpr GuestField<uint32_t> EG_WALL{40};

/* The index is not checked. Car 2 is at race + 55928 + 2528 = race + 58456, while index 6 would
   give race + 63512, the start of the regulation block. Callers keep i below the count from
   sim_collide_car_count. */
static inline uint32_t collide_contact(uint32_t race, int i)
{
    return race + RACE_COLLISION_AT + MANAGER_CONTACTS_AT + GUEST_CONTACT_SIZE * (uint32_t)i;
}
static inline uint32_t collide_vertex(uint32_t contact, int k) { return contact + CT_VERTICES_AT + CT_VERTEX_SIZE * (uint32_t)k; }
/* Edge 7 starts at 552 + 308 = 860 and ends at 904; an index of 8 would address CT_RADIUS and the
   fields after it. */
static inline uint32_t collide_edge(uint32_t contact, int k) { return contact + CT_EDGES_AT + CT_EDGE_SIZE * (uint32_t)k; }

/* ================================================================== */
/* The game image's values                                              */

#define GUEST_CAR_RESTITUTION 0x846630u  /* written by the initialisation */
#define GUEST_WALL_RESTITUTION 0x846634u
#define GUEST_INERTIA_FACTOR 0x846638u
#define GUEST_WALL_FRICTION 0x84663Cu
/* A single byte at an address that is not a multiple of four; a word-sized access would take in
   its neighbours. */
#define GUEST_KICK_ON 0x6202BAu          /* byte */
#define GUEST_KICK_THRESHOLD 0x6202E8u
#define GUEST_KICK_CAP 0x6202ECu
#define GUEST_KICK_BASE 0x6202F0u
/* Not adjacent to the base: the four bytes at 0x6202F4 lie between them, so the kick values cannot
   be read as one packed array. */
#define GUEST_KICK_GAIN 0x6202F8u
/* Valid indices are 0 ... 15. The table ends at 0x620890, 16 bytes before the flag table, so the
   two are not one continuous block. */
#define GUEST_REACTION_HOLD_TABLE 0x620880u /* 16 bytes */
#define GUEST_REACTION_FLAG_TABLE 0x6208A0u /* 16 bytes */
/* Row r starts at 16 x r, so the last row is at 0x6A3AB8 and the table ends at 0x6A3AC8. */
#define GUEST_CAR_BOX_NORMALS 0x6A3A78u  /* five 16-byte rows */

#endif
