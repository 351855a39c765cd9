/*
 * ui_layout.h: layout text, the syntax of menu projects and of the widget
 * snippets the engine builds at run time, parsed into a node tree.
 *
 * The tree lives as long as the project: widgets point into it and read
 * their properties from it at each use.
 */
#ifndef KIVO_UI_LAYOUT_H
#define KIVO_UI_LAYOUT_H

#include <stddef.h>
#include <stdint.h>

enum {
    UI_NODE_OBJECT = 0,
    UI_NODE_PROPERTY = 1,
    UI_NODE_LIST = 2,
    UI_NODE_NUMBER = 3,
    UI_NODE_STRING = 4
};

typedef struct UiLayoutNode {
    int32_t kind;
    char *name;      /* objects, properties and lists */
    char *type_name; /* properties */
    double number;   /* numbers */
    char *string;    /* strings, NUL-terminated copy of the quoted bytes */
    struct UiLayoutNode **children;
    int32_t child_count;
} UiLayoutNode;

/* The top-level object, or null with "line %d: %s" in `error`. */
UiLayoutNode *ui_layout_parse(const char *text, uint64_t length, char *error, size_t error_size);
void ui_layout_free(UiLayoutNode *node);

/* Items of the node's `children` list (null and 0 when there is none). */
int ui_node_children(const UiLayoutNode *node, UiLayoutNode *const **out_children);
const UiLayoutNode *ui_node_property(const UiLayoutNode *node, const char *name);
double ui_node_number(const UiLayoutNode *node, const char *name, double fallback);
int ui_node_numbers(const UiLayoutNode *node, const char *name, double *out, int max);
const char *ui_node_string(const UiLayoutNode *node, const char *name);
/* Up to four RGBA colours, in the corner order of a gradient quad. */
int ui_node_colors(const UiLayoutNode *node, const char *name, uint8_t out[4][4]);
const UiLayoutNode *ui_node_find_named(const UiLayoutNode *node, const char *kind, const char *name);

#endif
