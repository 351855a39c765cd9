/*
 * strb_layout_local.h: the layout of a ".strb" file, shared by the movie
 * player and the flip-book reader: the header's table fields (each a u32
 * offset followed by a u32 row count) and the row size of every table.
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

/* Fill style kinds. */
#define STRB_FILL_BITMAP 4u

/* Placement event codes and button condition bits. */
#define STRB_EVENT_ENTER_FRAME 2u
#define STRB_EVENT_KEY_DOWN 64u
#define STRB_BUTTON_FOCUS 1u
#define STRB_BUTTON_PRESS 4u

#endif
