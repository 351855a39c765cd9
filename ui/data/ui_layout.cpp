/*
 * ui_layout.cpp: the layout-text reader (recursive descent) and the node
 * queries the whole toolkit reads widget properties with.
 *
 * Only white space separates items; the first error wins and is reported
 * with the line the reader stood on; bad text never yields a partial tree.
 */
#include "ui/data/ui_data.h"

#include <ctype.h>
#include <limits.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* The deepest level of items: the game's deepest pages are far shallower,
 * and the limit keeps hostile text from exhausting the stack. */
#define UI_LAYOUT_MAX_DEPTH 64

// The state shared by all reading functions during one parse. The position only moves forward and
// the text needs no terminating NUL, because each read is checked against the end first. Once the
// failed flag is set it stays set, and the callers unwind, freeing what they hold.
typedef struct UiLayoutReader {
    const char *pos;
    const char *end;
    int line;
    char *error;
    size_t error_size;
    int failed;
} UiLayoutReader;

// Later calls are ignored, so an outer level may report its own error without hiding the inner
// cause. The flag is set even when the caller gave no message buffer.
static void ui_layout_fail(UiLayoutReader *r, const char *message)
{
    if (r->failed)
        return;
    r->failed = 1;
    if (r->error && r->error_size)
        snprintf(r->error, r->error_size, "line %d: %s", r->line, message);
}

// Newlines can be passed only here, inside strings and inside list brackets; each of these places
// must count them or the reported line drifts.
static void ui_layout_skip_space(UiLayoutReader *r)
{
    // The cast matters: isspace is undefined for negative char values.
    while (r->pos < r->end && isspace((unsigned char)*r->pos)) {
        if (*r->pos == '\n')
            r->line++;
        r->pos++;
    }
}

static int ui_layout_name_start(char c) { return isalpha((unsigned char)c) || c == '_'; }
static int ui_layout_name_char(char c) { return isalnum((unsigned char)c) || c == '_'; }

static char *ui_layout_copy(const char *p, size_t n)
{
    char *s = (char *)malloc(n + 1);
    if (!s)
        return nullptr;
    memcpy(s, p, n);
    s[n] = 0;
    return s;
}

// Zeroed memory gives null pointers and no children, so ui_layout_free can take the node at any
// stage of filling.
static UiLayoutNode *ui_layout_new_node(UiLayoutReader *r, int kind)
{
    UiLayoutNode *node = (UiLayoutNode *)calloc(1, sizeof(UiLayoutNode));
    if (!node)
        ui_layout_fail(r, "out of memory");
    else
        node->kind = kind;
    return node;
}

// Takes ownership of the child only on success; on failure the caller still has to free it.
static int ui_layout_append(UiLayoutReader *r, UiLayoutNode *parent, UiLayoutNode *child)
{
    /* Capacity is 4, then doubles, so child_count alone tells when to grow. */
    int32_t n = parent->child_count;
    // Stops below 2^30 children, where doubling the capacity would overflow int32_t.
    if (n == INT32_MAX / 2) {
        ui_layout_fail(r, "out of memory");
        return 0;
    }
    // Grows at 0, 4, 8, 16 and so on. The test n & (n - 1) is zero only for powers of two, and n
    // >= 4 keeps 1 and 2 from growing early.
    if (n == 0 || (n >= 4 && (n & (n - 1)) == 0)) {
        int32_t capacity = n == 0 ? 4 : n * 2;
        // The result is kept apart from parent->children, so that a failed realloc leaves the old
        // array in place to be freed with the tree.
        UiLayoutNode **grown = (UiLayoutNode **)realloc(parent->children, sizeof(UiLayoutNode *) * (size_t)capacity);
        if (!grown) {
            ui_layout_fail(r, "out of memory");
            return 0;
        }
        parent->children = grown;
    }
    parent->children[n] = child;
    parent->child_count = n + 1;
    return 1;
}

static char *ui_layout_read_name(UiLayoutReader *r)
{
    const char *start = r->pos;
    while (r->pos < r->end && ui_layout_name_char(*r->pos))
        r->pos++;
    char *name = ui_layout_copy(start, (size_t)(r->pos - start));
    if (!name)
        ui_layout_fail(r, "out of memory");
    return name;
}

// Expects the position on the opening quote. There are no escapes: a backslash is an ordinary
// character and the next quote ends the string.
static UiLayoutNode *ui_layout_read_string(UiLayoutReader *r)
{
    const char *start = ++r->pos;
    while (r->pos < r->end && *r->pos != '"') {
        if (*r->pos == '\n')
            r->line++;
        r->pos++;
    }
    // The line reported is the one where the text ran out, not the one where the string began.
    if (r->pos >= r->end) {
        ui_layout_fail(r, "unterminated string");
        return nullptr;
    }
    UiLayoutNode *node = ui_layout_new_node(r, UI_NODE_STRING);
    if (node && !(node->string = ui_layout_copy(start, (size_t)(r->pos - start)))) {
        ui_layout_fail(r, "out of memory");
        free(node);
        return nullptr;
    }
    r->pos++;
    return node;
}

static int ui_layout_number_char(char c)
{
    return !isspace((unsigned char)c) && c != '{' && c != '}' && c != '[' && c != ']' && c != '"';
}

static UiLayoutNode *ui_layout_read_number(UiLayoutReader *r)
{
    /* strtod needs a terminated copy; the token cannot reach past the next
     * delimiter, and strtod itself decides where inside it the number ends. */
    const char *stop = r->pos;
    while (stop < r->end && ui_layout_number_char(*stop))
        stop++;
    size_t length = (size_t)(stop - r->pos);
    /* Plain integers, nearly every number of the game's pages, are exact
     * in a double and need no strtod. */
    const char *p = r->pos;
    int negative = 0;
    if (p < stop && (*p == '-' || *p == '+'))
        negative = *p++ == '-';
    size_t digits = (size_t)(stop - p);
    // Fifteen digits stay below 2^53, so each step is exact: "-120" runs through 1, 12 and 120,
    // then is negated.
    if (digits > 0 && digits <= 15) {
        double whole = 0.0;
        const char *q = p;
        while (q < stop && *q >= '0' && *q <= '9')
            whole = whole * 10.0 + (double)(*q++ - '0');
        // Anything left over, such as the point in "1.5", drops the partial value and hands the
        // whole token to strtod.
        if (q == stop) {
            r->pos = stop;
            UiLayoutNode *node = ui_layout_new_node(r, UI_NODE_NUMBER);
            if (node)
                node->number = negative ? -whole : whole;
            return node;
        }
    }
    char small[64];
    char *token = length < sizeof small ? small : (char *)malloc(length + 1);
    if (!token) {
        ui_layout_fail(r, "out of memory");
        return nullptr;
    }
    memcpy(token, r->pos, length);
    token[length] = 0;
    char *after = token;
    double value = strtod(token, &after);
    size_t used = (size_t)(after - token);
    if (token != small)
        free(token);
    // A lone sign or point gets here, since strtod consumes nothing.
    if (used == 0) {
        ui_layout_fail(r, "bad number");
        return nullptr;
    }
    // Advances only past what strtod used: from "12px" the number is 12, and "px" is read next as
    // a name.
    r->pos += used;
    UiLayoutNode *node = ui_layout_new_node(r, UI_NODE_NUMBER);
    if (node)
        node->number = value;
    return node;
}

// Declared ahead because items and named nodes call each other, one level deeper each time.
static void ui_layout_parse_items(UiLayoutReader *r, UiLayoutNode *parent, int depth);

/* After a name: an object, a list or a property, with its braced items. */
static UiLayoutNode *ui_layout_read_named(UiLayoutReader *r, int depth)
{
    char *name = ui_layout_read_name(r);
    if (!name)
        return nullptr;
    ui_layout_skip_space(r);
    if (r->pos >= r->end) {
        free(name);
        ui_layout_fail(r, "unexpected token after name");
        return nullptr;
    }
    UiLayoutNode *node = nullptr;
    char c = *r->pos;
    if (c == '{') {
        node = ui_layout_new_node(r, UI_NODE_OBJECT);
    } else if (c == '[') {
        // The text in the brackets is skipped unread; the length of a list comes from the items
        // actually found in its braces.
        while (r->pos < r->end && *r->pos != ']') {
            if (*r->pos == '\n')
                r->line++;
            r->pos++;
        }
        if (r->pos < r->end)
            r->pos++;
        ui_layout_skip_space(r);
        if (r->pos >= r->end || *r->pos != '{')
            ui_layout_fail(r, "expected '{' after list size");
        else
            node = ui_layout_new_node(r, UI_NODE_LIST);
    } else if (ui_layout_name_start(c)) {
        char *type_name = ui_layout_read_name(r);
        if (type_name) {
            ui_layout_skip_space(r);
            if (r->pos >= r->end || *r->pos != '{')
                ui_layout_fail(r, "expected '{' after property type");
            else if ((node = ui_layout_new_node(r, UI_NODE_PROPERTY)))
                node->type_name = type_name, type_name = nullptr;
        }
        // Null by now if the node took the string over; otherwise this releases it on the error
        // paths.
        free(type_name);
    } else {
        ui_layout_fail(r, "unexpected token after name");
    }
    // Every path that leaves node null has already recorded an error.
    if (!node) {
        free(name);
        return nullptr;
    }
    // From here the node owns the name, so the error path below frees only the node.
    node->name = name;
    r->pos++; /* the '{' */
    ui_layout_parse_items(r, node, depth + 1);
    if (!r->failed) {
        ui_layout_skip_space(r);
        if (r->pos >= r->end || *r->pos != '}')
            ui_layout_fail(r, "expected '}'");
        else
            r->pos++;
    }
    if (r->failed) {
        ui_layout_free(node);
        return nullptr;
    }
    return node;
}

// Returns at the end of the text, at a '}' it leaves unread, or after a failure. The caller tells
// these apart: a nested level requires the '}', the top level rejects it.
static void ui_layout_parse_items(UiLayoutReader *r, UiLayoutNode *parent, int depth)
{
    // The root is parsed at depth 0 and the items of the top object at depth 1, so 64 nested pairs
    // of braces pass and the 65th fails.
    if (depth > UI_LAYOUT_MAX_DEPTH) {
        ui_layout_fail(r, "nesting too deep");
        return;
    }
    for (;;) {
        ui_layout_skip_space(r);
        if (r->pos >= r->end || r->failed || *r->pos == '}')
            return;
        char c = *r->pos;
        UiLayoutNode *item;
        if (c == '"')
            item = ui_layout_read_string(r);
        else if (isdigit((unsigned char)c) || c == '+' || c == '-' || c == '.')
            item = ui_layout_read_number(r);
        else if (ui_layout_name_start(c))
            item = ui_layout_read_named(r, depth);
        else {
            ui_layout_fail(r, "unexpected character");
            item = nullptr;
        }
        if (!item)
            return;
        if (!ui_layout_append(r, parent, item)) {
            ui_layout_free(item);
            return;
        }
    }
}

// Collects the items in a temporary root list, then returns its single object. The caller releases
// the result with ui_layout_free. Empty or null text fails, as there is no object.
UiLayoutNode *ui_layout_parse(const char *text, uint64_t length, char *error, size_t error_size)
{
    UiLayoutReader r = {text, text + (text ? length : 0), 1, error, error_size, 0};
    if (error && error_size)
        error[0] = 0;
    UiLayoutNode *root = ui_layout_new_node(&r, UI_NODE_LIST);
    if (!root)
        return nullptr;
    ui_layout_parse_items(&r, root, 0);
    ui_layout_skip_space(&r);
    if (!r.failed) {
        // Without a failure, item parsing stops early only at a '}', so that is what any remaining
        // text starts with.
        if (r.pos < r.end)
            ui_layout_fail(&r, "unexpected '}'");
        else if (root->child_count != 1 || root->children[0]->kind != UI_NODE_OBJECT)
            ui_layout_fail(&r, "expected one top-level object");
    }
    if (r.failed) {
        ui_layout_free(root);
        return nullptr;
    }
    UiLayoutNode *object = root->children[0];
    // Hides the object from ui_layout_free, which would otherwise free it along with the temporary
    // root.
    root->child_count = 0;
    ui_layout_free(root);
    return object;
}

// Frees the whole subtree, so a child must not be freed on its own while it is still attached.
void ui_layout_free(UiLayoutNode *node)
{
    if (!node)
        return;
    for (int32_t i = 0; i < node->child_count; i++)
        ui_layout_free(node->children[i]);
    free(node->children);
    free(node->name);
    free(node->type_name);
    free(node->string);
    free(node);
}

// Looks at direct children only and returns the first match. Objects are passed over even if they
// bear the name.
const UiLayoutNode *ui_node_property(const UiLayoutNode *node, const char *name)
{
    if (!node || !name)
        return nullptr;
    for (int32_t i = 0; i < node->child_count; i++) {
        const UiLayoutNode *c = node->children[i];
        if ((c->kind == UI_NODE_PROPERTY || c->kind == UI_NODE_LIST) && c->name && strcmp(c->name, name) == 0)
            return c;
    }
    return nullptr;
}

// The array still belongs to the tree and is valid only as long as the tree is. A plain property
// called "children" counts as having none.
int ui_node_children(const UiLayoutNode *node, UiLayoutNode *const **out_children)
{
    const UiLayoutNode *list = ui_node_property(node, "children");
    if (!list || list->kind != UI_NODE_LIST) {
        if (out_children)
            *out_children = nullptr;
        return 0;
    }
    if (out_children)
        *out_children = list->children;
    return list->child_count;
}

// Flattens one level of objects: items 10, Pair { 20 30 } and 40 with max 3 give 10, 20, 30.
// Strings and deeper nesting are skipped, and slots past the returned count are left untouched.
int ui_node_numbers(const UiLayoutNode *node, const char *name, double *out, int max)
{
    const UiLayoutNode *p = ui_node_property(node, name);
    int n = 0;
    if (!p || !out)
        return 0;
    for (int32_t i = 0; i < p->child_count && n < max; i++) {
        const UiLayoutNode *item = p->children[i];
        if (item->kind == UI_NODE_NUMBER) {
            out[n++] = item->number;
        } else if (item->kind == UI_NODE_OBJECT) {
            for (int32_t j = 0; j < item->child_count && n < max; j++)
                if (item->children[j]->kind == UI_NODE_NUMBER)
                    out[n++] = item->children[j]->number;
        }
    }
    return n;
}

double ui_node_number(const UiLayoutNode *node, const char *name, double fallback)
{
    double value;
    return ui_node_numbers(node, name, &value, 1) == 1 ? value : fallback;
}

// Returns the first string item; the pointer belongs to the tree.
const char *ui_node_string(const UiLayoutNode *node, const char *name)
{
    const UiLayoutNode *p = ui_node_property(node, name);
    if (!p)
        return nullptr;
    for (int32_t i = 0; i < p->child_count; i++)
        if (p->children[i]->kind == UI_NODE_STRING)
            return p->children[i]->string;
    return nullptr;
}

/* A colour channel as written (0..255 in the game's files), cut to a byte. */
static uint8_t ui_layout_channel(const UiLayoutNode *item)
{
    double v = item->kind == UI_NODE_NUMBER ? item->number : 0.0;
    // Written as a negated range test so that NaN fails it too; converting such values to int
    // would be undefined.
    if (!(v > (double)INT_MIN && v < (double)INT_MAX))
        return 0;
    // Drops the fraction and keeps the low eight bits: 127.9 gives 127, 300 gives 44 and -1 gives
    // 255.
    return (uint8_t)(int)v;
}

// Returns how many colours were read, up to four. With none, out is left as it was; otherwise all
// four corners are filled.
int ui_node_colors(const UiLayoutNode *node, const char *name, uint8_t out[4][4])
{
    const UiLayoutNode *p = ui_node_property(node, name);
    int n = 0;
    if (!p || !out)
        return 0;
    for (int32_t i = 0; i < p->child_count && n < 4; i++) {
        const UiLayoutNode *item = p->children[i];
        if (item->kind != UI_NODE_OBJECT || !item->name || strcmp(item->name, "RGBA") != 0 || item->child_count < 4)
            continue;
        for (int k = 0; k < 4; k++)
            out[n][k] = ui_layout_channel(item->children[k]);
        n++;
    }
    if (n == 0)
        return 0;
    // Missing corners repeat the last colour read: one colour fills the quad, and two give the
    // second to the last three corners.
    for (int i = n; i < 4; i++)
        memcpy(out[i], out[n - 1], 4);
    // With fewer than four colours the last two slots are equal, so the swap would change nothing.
    if (n == 4) {
        /* clockwise corners in the file; the gradient quad wants TL, TR, BL, BR */
        uint8_t t[4];
        memcpy(t, out[2], 4);
        memcpy(out[2], out[3], 4);
        memcpy(out[3], t, 4);
    }
    return n;
}

// Searches depth first, the node before its children, so the earliest match in the text wins. The
// name is compared with the string in the node's "name" property, while kind is compared with the
// word before its brace; a null kind accepts any object.
const UiLayoutNode *ui_node_find_named(const UiLayoutNode *node, const char *kind, const char *name)
{
    if (!node || !name)
        return nullptr;
    if (node->kind == UI_NODE_OBJECT && (!kind || (node->name && strcmp(node->name, kind) == 0))) {
        const char *own = ui_node_string(node, "name");
        if (own && strcmp(own, name) == 0)
            return node;
    }
    for (int32_t i = 0; i < node->child_count; i++) {
        const UiLayoutNode *found = ui_node_find_named(node->children[i], kind, name);
        if (found)
            return found;
    }
    return nullptr;
}
