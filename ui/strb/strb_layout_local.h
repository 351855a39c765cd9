/*
 * strb_layout_local.h: the layout of a ".strb" file, shared by the movie
 * player and the flip-book reader: the header's table fields (each a u32
 * offset followed by a u32 row count), the row size of every table, and
 * the codes of the action records.
 */
#ifndef KIVO_UI_STRB_STRB_LAYOUT_LOCAL_H
#define KIVO_UI_STRB_STRB_LAYOUT_LOCAL_H

/* Row sizes of the movie's tables. */
#define STRB_HEADER_SIZE 192u
#define STRB_SPRITE_ROW 36u
#define STRB_PLACEMENT_ROW 40u
#define STRB_KEYFRAME_ROW 36u
#define STRB_SHAPE_ROW 24u
#define STRB_LAYER_ROW 8u
#define STRB_FONT_ROW 24u
#define STRB_TEXT_ROW 52u
#define STRB_FILL_STYLE_ROW 8u
#define STRB_LINE_STYLE_ROW 8u
#define STRB_GRADIENT_ROW 12u
#define STRB_MATRIX_ROW 64u
#define STRB_BUTTON_ROW 20u
#define STRB_ACTION_ROW 8u
#define STRB_BITMAP_ROW 16u
#define STRB_ELEMENT_ROW 24u
#define STRB_FILL_RECORD_ROW 12u
#define STRB_PATH_ROW 20u
#define STRB_SEGMENT_ROW 20u
#define STRB_GLYPH_ROW 12u
#define STRB_FRAME_LIST_ROW 8u   /* a sprite's per-frame action lists */
#define STRB_FRAME_ACTION_ROW 4u /* one entry of such a list */

/* Header fields. */
#define STRB_H_SIZE 8u /* the file's own size */
#define STRB_H_WIDTH 16u
#define STRB_H_HEIGHT 20u
#define STRB_H_FRAME_RATE 28u
#define STRB_H_SPRITES 48u
#define STRB_H_SHAPES 56u
#define STRB_H_FONTS 80u
#define STRB_H_TEXTS 96u
#define STRB_H_FILL_STYLES 104u
#define STRB_H_LINE_STYLES 112u
#define STRB_H_GRADIENTS 120u
#define STRB_H_MATRICES 152u
#define STRB_H_BUTTONS 160u
#define STRB_H_ACTIONS 168u
#define STRB_H_BITMAPS 176u
#define STRB_H_ELEMENTS 184u

/* Placement kinds. */
#define STRB_KIND_SHAPE 0u
#define STRB_KIND_SPRITE 2u
#define STRB_KIND_TEXT 5u
#define STRB_KIND_BUTTON 6u
#define STRB_KIND_ELEMENT 7u

/* Fill style kinds; other kinds draw nothing. */
#define STRB_FILL_SOLID 0u
#define STRB_FILL_GRADIENT 1u
#define STRB_FILL_GRADIENT_2 2u /* drawn as STRB_FILL_GRADIENT */
#define STRB_FILL_BITMAP 4u

/* Action codes of the movie's action records: the byte-coded stack
 * machine of SWF action records, the subset the movies use. */
typedef enum StrbActionCode {
    STRB_ACTION_END = 0x00,
    STRB_ACTION_NEXT_FRAME = 0x04,
    STRB_ACTION_PREVIOUS_FRAME = 0x05,
    STRB_ACTION_PLAY = 0x06,
    STRB_ACTION_STOP = 0x07,
    STRB_ACTION_ADD = 0x0A,
    STRB_ACTION_SUBTRACT = 0x0B,
    STRB_ACTION_MULTIPLY = 0x0C,
    STRB_ACTION_DIVIDE = 0x0D,
    STRB_ACTION_EQUALS = 0x0E,
    STRB_ACTION_LESS = 0x0F,
    STRB_ACTION_AND = 0x10,
    STRB_ACTION_OR = 0x11,
    STRB_ACTION_NOT = 0x12,
    STRB_ACTION_POP = 0x17,
    STRB_ACTION_GET_VARIABLE = 0x1C,
    STRB_ACTION_SET_VARIABLE = 0x1D,
    STRB_ACTION_STRING_ADD = 0x21,
    STRB_ACTION_GET_PROPERTY = 0x22,
    STRB_ACTION_SET_PROPERTY = 0x23,
    STRB_ACTION_DEFINE_LOCAL = 0x3C,
    STRB_ACTION_CALL_FUNCTION = 0x3D,
    STRB_ACTION_RETURN = 0x3E,
    STRB_ACTION_MODULO = 0x3F,
    STRB_ACTION_DEFINE_LOCAL2 = 0x41,
    STRB_ACTION_INIT_ARRAY = 0x42,
    STRB_ACTION_TYPE_OF = 0x44,
    STRB_ACTION_ADD2 = 0x47,
    STRB_ACTION_LESS2 = 0x48,
    STRB_ACTION_EQUALS2 = 0x49,
    STRB_ACTION_TO_NUMBER = 0x4A,
    STRB_ACTION_TO_STRING = 0x4B,
    STRB_ACTION_PUSH_DUPLICATE = 0x4C,
    STRB_ACTION_STACK_SWAP = 0x4D,
    STRB_ACTION_GET_MEMBER = 0x4E,
    STRB_ACTION_SET_MEMBER = 0x4F,
    STRB_ACTION_INCREMENT = 0x50,
    STRB_ACTION_DECREMENT = 0x51,
    STRB_ACTION_CALL_METHOD = 0x52,
    STRB_ACTION_STRICT_EQUALS = 0x66,
    STRB_ACTION_GREATER = 0x67,
    STRB_ACTION_GOTO_FRAME = 0x81,
    STRB_ACTION_STORE_REGISTER = 0x87,
    STRB_ACTION_CONSTANT_POOL = 0x88,
    STRB_ACTION_GOTO_LABEL = 0x8C,
    STRB_ACTION_PUSH = 0x96,
    STRB_ACTION_JUMP = 0x99,
    STRB_ACTION_DEFINE_FUNCTION = 0x9B,
    STRB_ACTION_IF = 0x9D,
    STRB_ACTION_GOTO_FRAME2 = 0x9F,
} StrbActionCode;

/* Codes from here on are followed by a u16 length and that many bytes of
 * operands; the codes below stand alone. */
#define STRB_ACTION_WITH_DATA 0x80u

/* Operand types of a Push record: each a type byte, then its data. */
typedef enum StrbPushType {
    STRB_PUSH_STRING = 0,    /* NUL-terminated */
    STRB_PUSH_FLOAT = 1,     /* f32 */
    STRB_PUSH_NULL = 2,      /* no data */
    STRB_PUSH_UNDEFINED = 3, /* no data */
    STRB_PUSH_REGISTER = 4,  /* register number byte */
    STRB_PUSH_BOOLEAN = 5,   /* one byte */
    STRB_PUSH_DOUBLE = 6,    /* two u32, high half first */
    STRB_PUSH_INTEGER = 7,   /* i32 */
    STRB_PUSH_CONSTANT8 = 8, /* constant-pool index byte */
    STRB_PUSH_CONSTANT16 = 9 /* u16 constant-pool index */
} StrbPushType;

/* Clip properties of GetProperty and SetProperty. */
typedef enum StrbProperty {
    STRB_PROPERTY_CURRENT_FRAME = 4,
    STRB_PROPERTY_TOTAL_FRAMES = 5,
    STRB_PROPERTY_VISIBLE = 7,
    STRB_PROPERTY_NAME = 13
} StrbProperty;

/* Placement event codes and button condition bits. */
#define STRB_EVENT_ENTER_FRAME 2u
#define STRB_EVENT_KEY_DOWN 64u
#define STRB_BUTTON_FOCUS 1u
#define STRB_BUTTON_PRESS 4u

#endif
