/*
 * course_layout.h: the course records in guest memory, field by field, as
 * the course queries and the driving lines read and write them.
 *
 * The records are the game's own, at the game's offsets (decimal):
 *   GuestCourse         the race's course record (COURSE_), and the course
 *                       data record it points to (the course file's
 *                       header as loaded: COURSE_DATA_);
 *   GuestCourseSurface  the course's RNW4 block (SURFACE_) with its
 *                       vertices, triangles, k-d tree leaves and split
 *                       bytes, road sections, wall points, pit positions
 *                       and layout variants;
 *   GuestLineHolder     the race's driving-line holder (HOLDER_);
 *   GuestLineBlock      the course's driving lines, in the ADLN form
 *                       (ADLN_) or the older untagged form (OLDLINES_),
 *                       with their lines (LINE_) and points (POINT_).
 *
 * Fields are GuestField / GuestArray values (sim/core/guest_field.h),
 * read with guest_get and written with guest_set. Address words hold
 * guest addresses once the block is relocated; 0 is "absent". A car's
 * wheel contacts, which the ground queries fill, are the car record's
 * (sim/core/guest_car_wheel_layout.h).
 */
#ifndef KIVO_SIM_AI_COURSE_LAYOUT_H
#define KIVO_SIM_AI_COURSE_LAYOUT_H

#include <stdint.h>

#include "sim/car/car_layout.h"

/* ================================================================== */
/* GuestCourse and its course data record                              */

inline constexpr GuestField<uint32_t> COURSE_DATA{4};        /* course data record */
inline constexpr GuestField<uint32_t> COURSE_LINE_BLOCK{156}; /* GuestLineBlock */
inline constexpr GuestField<int32_t> COURSE_VARIANT{176};    /* layout variant, -1 none */
inline constexpr GuestField<uint32_t> COURSE_DATA_SURFACE{220}; /* GuestCourseSurface */

/* ================================================================== */
/* GuestCourseSurface (RNW4)                                           */

#define SURFACE_TAG_WORD 0x34574E52u /* "RNW4" */
#define SURFACE_HEADER_SIZE 160u

inline constexpr GuestField<uint32_t> SURFACE_TAG{0};
inline constexpr GuestField<uint32_t> SURFACE_BASE{4};       /* 0 as stored, own address once relocated */
inline constexpr GuestField<uint32_t> SURFACE_SIZE{8};       /* bytes the loader copies */
inline constexpr GuestField<float> SURFACE_LENGTH{20};       /* course distance of one lap, m */
inline constexpr GuestArray<float> SURFACE_BOX{32, 6};       /* min x, y, z, max x, y, z */
inline constexpr GuestField<uint16_t> SURFACE_RECORD_COUNT{56};
inline constexpr GuestField<uint16_t> SURFACE_GRID_COUNT{58};
inline constexpr GuestField<uint16_t> SURFACE_SECTION_COUNT{60};
inline constexpr GuestField<uint16_t> SURFACE_GADGET_COUNT{68};
inline constexpr GuestField<uint16_t> SURFACE_VERTEX_COUNT{70};
inline constexpr GuestField<uint16_t> SURFACE_TRIANGLE_COUNT{72};
inline constexpr GuestField<uint16_t> SURFACE_LEAF_COUNT{74};
inline constexpr GuestField<uint16_t> SURFACE_DEPTH{76};     /* split levels; 2^depth leaves */
inline constexpr GuestField<uint16_t> SURFACE_WALL_COUNT{78};
inline constexpr GuestField<uint16_t> SURFACE_PIT_COUNT{82};
inline constexpr GuestField<uint16_t> SURFACE_VARIANT_COUNT{84};
inline constexpr GuestField<uint32_t> SURFACE_RECORDS{88};   /* 8-byte records, address word at +4 */
inline constexpr GuestField<uint32_t> SURFACE_GRID{92};      /* 16-byte grid slots */
inline constexpr GuestField<uint32_t> SURFACE_SECTIONS{96};
inline constexpr GuestField<uint32_t> SURFACE_SECTION_INDEX{100}; /* int16 entries */
inline constexpr GuestField<uint32_t> SURFACE_FURTHER_0{104};
inline constexpr GuestField<uint32_t> SURFACE_FURTHER_1{108};
inline constexpr GuestField<uint32_t> SURFACE_GADGETS{112};  /* 32-byte placements of every layout */
inline constexpr GuestField<uint32_t> SURFACE_VERTICES{116};
inline constexpr GuestField<uint32_t> SURFACE_TRIANGLES{120};
inline constexpr GuestField<uint32_t> SURFACE_LEAVES{124};
inline constexpr GuestField<uint32_t> SURFACE_SPLITS{128};   /* 2^depth - 1 bytes */
inline constexpr GuestField<uint32_t> SURFACE_WALLS{132};
inline constexpr GuestField<uint32_t> SURFACE_WALL_INDEX{140}; /* int16 entries */
inline constexpr GuestField<uint32_t> SURFACE_PITS{144};
inline constexpr GuestField<uint32_t> SURFACE_VARIANTS{156};

/* The address words, in the order the relocation adds to them. */
inline constexpr uint32_t SURFACE_ADDRESS_WORDS[] = {88, 92, 96, 100, 104, 108, 112, 116,
                                                     120, 124, 128, 132, 140, 144, 156};

#define SURFACE_RECORD_SIZE 8u
#define SURFACE_GRID_SLOT_SIZE 16u
#define SURFACE_SECTION_SIZE 40u
#define SURFACE_GADGET_SIZE 32u
#define SURFACE_VERTEX_SIZE 16u
#define SURFACE_TRIANGLE_SIZE 12u
#define SURFACE_LEAF_SIZE 16u
#define SURFACE_WALL_SIZE 16u
#define SURFACE_PIT_SIZE 16u
#define SURFACE_VARIANT_SIZE 32u

inline constexpr GuestField<uint32_t> RECORD_ADDRESS{4};

/* Vertex */
inline constexpr GuestArray<float> VERTEX_POSITION{0, 3};
inline constexpr GuestField<uint8_t> VERTEX_SHADE_A{14};     /* 0 ... 255 */
inline constexpr GuestField<uint8_t> VERTEX_SHADE_B{15};     /* low 7 bits: 0 ... 127 */

/* Triangle */
inline constexpr GuestArray<uint16_t> TRIANGLE_CORNERS{0, 3};
inline constexpr GuestField<uint8_t> TRIANGLE_SURFACE{6};    /* low 5 bits: surface kind */
inline constexpr GuestField<uint8_t> TRIANGLE_FLAGS{7};
inline constexpr GuestField<uint32_t> TRIANGLE_WALLS{8};     /* first entry (24 bits), count (8 bits) */

#define TRIANGLE_SURFACE_MASK 31u
#define TRIANGLE_WALL_FIRST_MASK 0xFFFFFFu
#define TRIANGLE_WALL_COUNT_SHIFT 24

/* Leaf */
inline constexpr GuestField<int16_t> LEAF_TRIANGLE_COUNT{0};
inline constexpr GuestField<int16_t> LEAF_SECTION_COUNT{2};
inline constexpr GuestField<int16_t> LEAF_SECTION_FIRST{4};  /* entry of the section index list */
inline constexpr GuestField<uint32_t> LEAF_TRIANGLES{8};     /* uint16 triangle indices */

/* Split byte: axis in bits 7..6, position in the cell in bits 5..0. */
#define SPLIT_AXIS_SHIFT 6
#define SPLIT_POSITION_MASK 63u

/* Road section: three points, then the section's course distance. */
inline constexpr GuestArray<float> SECTION_POINT_0{0, 3};
inline constexpr GuestArray<float> SECTION_POINT_1{12, 3};
inline constexpr GuestArray<float> SECTION_POINT_2{24, 3};
inline constexpr GuestField<float> SECTION_DISTANCE{36};

/* Wall point, in course coordinates. */
inline constexpr GuestField<float> WALL_X{0};
inline constexpr GuestField<float> WALL_Z{8};
inline constexpr GuestField<int16_t> WALL_LINK{12};          /* >= 0 next record, < 0 back to the polyline's start */
inline constexpr GuestField<uint16_t> WALL_FLAGS{14};

/* Pit position */
inline constexpr GuestArray<float> PIT_POSITION{0, 3};
inline constexpr GuestField<float> PIT_HEADING{12};

/* Layout-variant record */
inline constexpr GuestField<uint16_t> VARIANT_LIST_COUNT{8}; /* entries of the list at +20 */
inline constexpr GuestField<uint16_t> VARIANT_GADGET_COUNT{12};
inline constexpr GuestField<uint32_t> VARIANT_WORD_16{16};
inline constexpr GuestField<uint32_t> VARIANT_LIST{20};
inline constexpr GuestField<uint32_t> VARIANT_GRID{24};
inline constexpr GuestField<uint32_t> VARIANT_GADGETS{28};

/* ================================================================== */
/* Driving lines                                                        */

/* GuestLineHolder (GuestRace +55888) */
inline constexpr GuestField<uint32_t> HOLDER_COURSE{0};
inline constexpr GuestField<uint32_t> HOLDER_COUNT{4};       /* the block's count word */
inline constexpr GuestField<uint32_t> HOLDER_SET{8};         /* line addresses by line kind */
inline constexpr GuestField<int16_t> HOLDER_VALID{12};       /* 1 with lines of kinds 3 and 4 */

/* ADLN form */
#define ADLN_TAG_WORD 0x4E4C4441u /* "ADLN" */
#define ADLN_HEADER_SIZE 28u
inline constexpr GuestField<uint32_t> ADLN_TAG{0};
inline constexpr GuestField<uint32_t> ADLN_BASE{4};          /* 0 as stored, own address once relocated */
inline constexpr GuestField<uint32_t> ADLN_SET_COUNT{20};
inline constexpr GuestField<uint32_t> ADLN_SET{24};

/* Older form: a mark word, the count word and the set of eight lines. */
#define OLDLINES_HEADER_SIZE 40u
#define OLDLINES_SET_AT 8u
#define OLDLINES_SET_SIZE 8u
inline constexpr GuestField<int32_t> OLDLINES_MARK{0};       /* not negative as stored, negative once converted */
inline constexpr GuestField<uint32_t> OLDLINES_COUNT{4};

/* GuestLine */
inline constexpr GuestField<int32_t> LINE_POINT_COUNT{0};
#define LINE_ADLN_POINTS_AT 64u
#define LINE_ADLN_POINT_SIZE 64u
#define LINE_OLD_POINTS_AT 4u
#define LINE_OLD_POINT_SIZE 40u

/* The points of a line that a walk may visit: its count, or 0 for a count
 * below 1 and for one whose points do not end inside the guest image. A
 * lying count would otherwise walk over the image end, every read taking
 * the wrapping path, or round and round the image; a course the loader
 * checked keeps every line inside its block. */
static inline int32_t course_line_walk_points(uint32_t line, uint32_t points_at, uint32_t stride)
{
    int32_t n = guest_get(line, LINE_POINT_COUNT);
    uint64_t end = (uint64_t)(line & GUEST_ADDRESS_MASK) + points_at + (uint64_t)(uint32_t)n * stride;
    return n >= 1 && end <= GUEST_IMAGE_SIZE ? n : 0;
}

/* GuestLinePoint. The older form's 40-byte points end before +40. */
inline constexpr GuestField<uint8_t> POINT_TURN{0};          /* 0 straight, 1 or 2 an arc */
inline constexpr GuestField<int8_t> POINT_BYTE_1{1};
inline constexpr GuestField<int8_t> POINT_SPEED_OFFSET{2};   /* km/h */
inline constexpr GuestField<float> POINT_X{4};
inline constexpr GuestField<float> POINT_V{8};               /* course z = -v */
inline constexpr GuestField<float> POINT_HEIGHT{12};
inline constexpr GuestField<int16_t> POINT_VALUE{16};
inline constexpr GuestField<uint8_t> POINT_SURFACE{18};
inline constexpr GuestField<uint8_t> POINT_BYTE_19{19};
inline constexpr GuestField<float> POINT_DISTANCE{20};
inline constexpr GuestField<float> POINT_RADIUS{24};         /* signed, m */
inline constexpr GuestField<float> POINT_PITCH{28};
inline constexpr GuestField<float> POINT_BANK{32};
inline constexpr GuestField<float> POINT_HEADING{36};        /* travel along (-sin a, cos a) */
inline constexpr GuestField<uint32_t> POINT_WORD_40{40};
inline constexpr GuestField<uint8_t> POINT_CREST{40};
inline constexpr GuestField<float> POINT_SEGMENT_LENGTH{44};
inline constexpr GuestField<float> POINT_RISE{48};           /* height change to the next point */
inline constexpr GuestField<float> POINT_SEGMENT_PITCH{52};
inline constexpr GuestArray<uint32_t> POINT_WORK{56, 2};     /* the computer drivers' work words */

/* Line kinds with fixed roles */
#define LINE_KIND_PIT 4        /* the pit lane: snaps to the pit positions, distances run on */
#define LINE_KIND_MARKED 5     /* no slopes; its work words are reset at every race start */
#define LINE_SET_SCAN 32       /* entries counted by sim_course_count_lines */

/* ================================================================== */
/* Game image data read in place                                       */

#define GUEST_LINE_KIND_ORDER 0x624018u /* eight line kinds, the preparation order */
#define GUEST_LINE_KIND_ORDER_COUNT 8

#endif
