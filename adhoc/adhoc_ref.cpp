/*
 * adhoc_ref.cpp: the machine's places. Name resolution, the three
 * reference kinds (variable, member, element), resolving a reference to
 * its value, storing through it, and imports.
 */
#include "adhoc/adhoc_local.h"

#include <math.h>
#include <string.h>

// Turns names and keys into reference values, and loads or stores through them. A reference is a
// tag plus a slot address, a container with a member name, or a container with a key;
// adhoc_variable_ref and adhoc_make_element_ref build one, adhoc_deref reads it and adhoc_assign
// writes it. Names are sought in the frame's imports, then in self, then along the scope chain.
// That chain starts at the top of the context's scope stack if the frame has pushed a scope above
// its scope_base, else at the frame's own scope.
AdhocObject *adhoc_innermost_scope(AdhocContext *ctx, const AdhocFrame *frame)
{
    if (ctx->scope_count > frame->scope_base)
        return ctx->scopes[ctx->scope_count - 1];
    return frame->scope;
}

// Answers 2 for an import (slot_out set), 1 for a member (scope_out set) and 0 for a miss. The
// output that does not belong to the answer is left untouched, so callers start both as null.
int adhoc_resolve_name(AdhocContext *ctx, AdhocFrame *frame, const char *name, AdhocObject **scope_out,
                       AdhocValue **slot_out, AdhocValue *value_out, int bind)
{
    int (*lookup)(AdhocContext *, AdhocObject *, const char *, AdhocValue *) =
        bind ? adhoc_lookup_member : adhoc_lookup_member_unbound;
    for (int32_t i = 0; i < frame->import_count; i++) {
        // Names are compared by address, so both sides must be the same shared name pointer; an
        // equal text stored elsewhere does not match.
        if (frame->import_names[i] == name) {
            *slot_out = &frame->import_values[i];
            *value_out = frame->import_values[i];
            return 2;
        }
    }
    if (frame->self && lookup(ctx, frame->self, name, value_out)) {
        *scope_out = frame->self;
        return 1;
    }
    int steps = 0;
    // The step limit ends the walk even if the parent links form a loop. A scope of another kind
    // is searched but ends the chain.
    for (AdhocObject *s = adhoc_innermost_scope(ctx, frame); s && steps < ADHOC_MAX_CLASS_CHAIN;
         s = s->kind == ADHOC_KIND_OBJECT ? s->scope.parent : nullptr, steps++) {
        if (lookup(ctx, s, name, value_out)) {
            *scope_out = s;
            return 1;
        }
    }
    // A miss leaves nil in value_out, so a caller may use the value without testing the answer, as
    // adhoc_class_define does.
    adhoc_value_zero(value_out);
    return 0;
}

static void adhoc_member_ref(AdhocValue *out, AdhocObject *container, const char *name)
{
    adhoc_value_set(out, ADHOC_MEMBER_REF, 0, 0, container, name);
}

// The slot's address travels in the payload, so the storage must stay where it is for as long as
// the reference is used.
static void adhoc_slot_ref(AdhocValue *out, AdhocValue *slot)
{
    adhoc_value_set(out, ADHOC_VARIABLE_REF, 0, (int64_t)(intptr_t)slot, nullptr, nullptr);
}

// With more than one name, the last entry is no path component and serves only as the text for
// warnings. Three names give two components: the first is resolved, and the second becomes the
// member name in the reference.
void adhoc_variable_ref(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins, AdhocValue *out)
{
    // A single name with a valid slot number is a local of the frame and needs no lookup; an
    // out-of-range slot falls through to lookup by name.
    if (ins->name_count == 1 && ins->slot >= 0 && ins->slot < frame->unit->slot_count) {
        adhoc_slot_ref(out, &frame->locals[ins->slot]);
        return;
    }
    const char *empty = ctx->name_empty;
    int32_t count = ins->name_count;
    const char *display = count ? ins->inames[count - 1] : empty;
    const char *first = count ? ins->inames[0] : empty;
    int32_t components = count > 1 ? count - 1 : 1;
    AdhocObject *scope = nullptr;
    AdhocValue *slot = nullptr;
    AdhocValue current;
    /* one component names a place: its value is not wanted */
    int answer = adhoc_resolve_name(ctx, frame, first, &scope, &slot, &current, components > 1);
    // A name found nowhere still gets a place in the innermost scope, so that an assignment has a
    // target. The warning about an undefined name is left to adhoc_deref.
    if (components == 1) {
        if (answer == 2)
            adhoc_slot_ref(out, slot);
        else if (answer == 1)
            adhoc_member_ref(out, scope, first);
        else
            adhoc_member_ref(out, adhoc_innermost_scope(ctx, frame), first);
        return;
    }
    if (answer == 0) {
        adhoc_warn(ctx, "undefined '%s'", display);
        // The null container makes a later read yield nil and a later assignment warn, so the
        // instruction can go on with a valid reference.
        adhoc_member_ref(out, nullptr, first);
        return;
    }
    // At the top of each round, current holds the value of component k - 1. The last component is
    // never looked up: it may not exist yet, and only its container is needed.
    for (int32_t k = 1; k < components; k++) {
        AdhocObject *o = adhoc_obj(&current);
        if (!o) {
            adhoc_warn(ctx, "undefined '%s'", display);
            adhoc_member_ref(out, nullptr, first);
            return;
        }
        const char *component = ins->inames[k];
        if (k == components - 1) {
            adhoc_member_ref(out, o, component);
            return;
        }
        if (!adhoc_lookup_member(ctx, o, component, &current)) {
            adhoc_warn(ctx, "undefined '%s'", display);
            adhoc_member_ref(out, nullptr, component);
            return;
        }
    }
}

void adhoc_make_element_ref(AdhocContext *ctx, const AdhocValue *container, const AdhocValue *key, AdhocValue *out)
{
    AdhocObject *o = adhoc_obj(container);
    if (!o) {
        adhoc_warn(ctx, "indexing nil or a number");
        adhoc_member_ref(out, nullptr, ctx->name_index);
        return;
    }
    if (o->kind == ADHOC_KIND_OBJECT) {
        // Objects have named members rather than elements, so the key is turned into a name and
        // the read goes through the member rules, hooks included.
        adhoc_member_ref(out, o, adhoc_key_name(ctx, key));
        return;
    }
    // The key's 64 payload bits are carried unchanged, whatever its type; the key tag beside them
    // says how to read them, and adhoc_ref_key puts the two together again.
    adhoc_value_set(out, ADHOC_ELEMENT_REF, key->tag, key->payload.i, o, nullptr);
}

static AdhocValue adhoc_ref_key(const AdhocValue *ref)
{
    AdhocValue key;
    adhoc_value_set(&key, ref->key_tag, 0, ref->payload.i, nullptr, nullptr);
    return key;
}

/* The index an element key names: its integer, or its number truncated
 * toward zero; 0 for a non-number. A value that is not finite or does not
 * fit 64 bits answers 0 and saturates *index, so it is out of range. */
static int adhoc_key_index(const AdhocValue *key, int64_t *index)
{
    if (adhoc_tag_is_integer(key->tag)) {
        *index = key->payload.i;
        return 1;
    }
    // A key that is no number, such as nil or a string, selects element 0.
    if (key->tag != ADHOC_FLOAT && key->tag != ADHOC_DOUBLE) {
        *index = 0;
        return 1;
    }
    // 2.9 gives 2. If the conversion fails, 1e300 saturates to INT64_MAX, while NaN fails the
    // comparison with 0 and ends up as INT64_MIN.
    if (adhoc_double_to_int64(key->payload.d, index))
        return 1;
    *index = key->payload.d > 0 ? INT64_MAX : INT64_MIN;
    return 0;
}

// For a member reference, out must not be the same object as ref: out may be cleared before
// ref->member is read. Callers that resolve in place copy the reference first.
void adhoc_deref(AdhocContext *ctx, const AdhocValue *ref, AdhocValue *out)
{
    switch (ref->tag) {
    case ADHOC_VARIABLE_REF:
        *out = *ref->payload.slot;
        return;
    case ADHOC_MEMBER_REF: {
        AdhocObject *c = ref->container;
        if (!c) {
            adhoc_value_zero(out);
            return;
        }
        // A scope type's read hook is asked before the ordinary lookup. If it answers 0, the
        // member is looked up as usual.
        if (c->kind == ADHOC_KIND_OBJECT && c->scope.type && c->scope.type->read) {
            adhoc_value_zero(out);
            if (c->scope.type->read(ctx, c, ref->member, out))
                return;
        }
        if (adhoc_lookup_member(ctx, c, ref->member, out))
            return;
        const char *where = c->kind == ADHOC_KIND_OBJECT && c->scope.name && c->scope.name[0] ? c->scope.name : "value";
        adhoc_warn(ctx, "undefined '%s' in %s", ref->member, where);
        adhoc_value_zero(out);
        return;
    }
    case ADHOC_ELEMENT_REF: {
        AdhocObject *c = ref->container;
        AdhocValue key = adhoc_ref_key(ref);
        int64_t index;
        adhoc_value_zero(out);
        switch (c->kind) {
        case ADHOC_KIND_ARRAY:
            // When the conversion fails, index is already saturated, so the warning has a defined
            // value to print.
            if (!adhoc_key_index(&key, &index) || index < 0 || index >= c->list.count) {
                adhoc_warn(ctx, "array index %lld out of range (size %d)", (long long)index, (int)c->list.count);
                return;
            }
            *out = c->list.items[index];
            return;
        case ADHOC_KIND_MAP: {
            // A missing key yields nil without a warning, unlike an array index out of range.
            int32_t at = adhoc_map_find(c, &key);
            if (at >= 0)
                *out = c->list.items[at];
            return;
        }
        case ADHOC_KIND_STRING:
            // Yields a new string of one byte; an index outside the string silently leaves nil.
            if (adhoc_key_index(&key, &index) && index >= 0 && (uint64_t)index < c->str.length)
                adhoc_new_string_n(out, ctx, c->str.bytes + index, 1);
            return;
        default:
            return;
        }
    }
    // A value that is no reference stands for itself, so callers may pass plain values.
    default:
        *out = *ref;
        return;
    }
}

void adhoc_assign(AdhocContext *ctx, const AdhocValue *ref, const AdhocValue *value)
{
    switch (ref->tag) {
    case ADHOC_VARIABLE_REF:
        *ref->payload.slot = *value;
        return;
    case ADHOC_MEMBER_REF:
        if (!ref->container)
            adhoc_warn(ctx, "assignment to a member of nil ('%s')", ref->member);
        else
            adhoc_store_member(ctx, ref->container, ref->member, value);
        return;
    case ADHOC_ELEMENT_REF: {
        AdhocObject *c = ref->container;
        AdhocValue key = adhoc_ref_key(ref);
        if (c->kind == ADHOC_KIND_ARRAY) {
            int64_t index;
            // The cast turns a negative index into a huge unsigned one, so one comparison rejects
            // both ends. The limit also bounds how far the loop below can grow the array.
            if (!adhoc_key_index(&key, &index) || (uint64_t)index > ADHOC_MAX_ARRAY_INDEX) {
                adhoc_warn(ctx, "bad array index %lld", (long long)index);
                return;
            }
            AdhocValue nil;
            adhoc_value_zero(&nil);
            // Storing past the end fills the gap with nil: index 5 in an array of 2 appends four
            // nils, making the count 6, and then overwrites the last.
            while (c->list.count <= index)
                adhoc_list_append(ctx, &c->list, &nil, 0, nullptr);
            c->list.items[index] = *value;
        } else if (c->kind == ADHOC_KIND_MAP) {
            // An existing key keeps its position and only its value changes; a new key is appended
            // together with its value.
            int32_t at = adhoc_map_find(c, &key);
            if (at >= 0)
                c->list.items[at] = *value;
            else
                adhoc_list_append(ctx, &c->list, value, 1, &key);
        } else {
            // Strings end up here too: their bytes can be read by index but not replaced.
            adhoc_warn(ctx, "element assignment on a non-container");
        }
        return;
    }
    default:
        adhoc_warn(ctx, "assignment to a value that is not a variable");
        return;
    }
}

// Answers 0, without a warning, if there is no reference to store through. An answer of 1 means
// the store was tried; adhoc_assign may still have refused it with a warning.
int adhoc_assign_ref(AdhocContext *ctx, const AdhocValue *reference, const AdhocValue *value)
{
    if (!reference || !adhoc_tag_is_ref(reference->tag))
        return 0;
    adhoc_assign(ctx, reference, value);
    return 1;
}

static void adhoc_import_one(AdhocContext *ctx, AdhocFrame *frame, AdhocObject *target, const char *name,
                             const AdhocValue *value, int warn_full)
{
    if (frame->top_level) {
        adhoc_define_member(target, name, value);
        return;
    }
    if (frame->import_count >= ADHOC_MAX_IMPORTS) {
        if (warn_full)
            adhoc_warn(ctx, "too many imports in one function");
        return;
    }
    // Both arrays are allocated once at full size and never grow, so slot references that
    // adhoc_variable_ref makes to imported values stay valid as more imports arrive.
    if (!frame->import_names) {
        frame->import_names = (const char **)adhoc_alloc(ADHOC_MAX_IMPORTS * sizeof(char *));
        frame->import_values = (AdhocValue *)adhoc_alloc(ADHOC_MAX_IMPORTS * sizeof(AdhocValue));
    }
    frame->import_names[frame->import_count] = name;
    frame->import_values[frame->import_count] = *value;
    frame->import_count++;
}

void adhoc_import(AdhocContext *ctx, AdhocFrame *frame, const AdhocInstruction *ins)
{
    int32_t count = ins->name_count;
    const char *first = count ? ins->inames[0] : ctx->name_empty;
    const char *last = count ? ins->inames[count - 1] : ctx->name_empty;
    AdhocObject *scope = nullptr;
    AdhocValue *slot = nullptr;
    AdhocValue current;
    if (!adhoc_resolve_name(ctx, frame, first, &scope, &slot, &current, 1)) {
        adhoc_warn(ctx, "import: no module '%s'", first);
        return;
    }
    int32_t components = count > 1 ? count - 1 : 1;
    // The names are laid out as in adhoc_variable_ref, with the last one used for display. A
    // failed step leaves nil in current, which ends the walk and fails the module test below.
    for (int32_t k = 1; k < components; k++) {
        AdhocObject *o = adhoc_obj(&current);
        if (!o)
            break;
        if (!adhoc_lookup_member(ctx, o, ins->inames[k], &current))
            adhoc_value_zero(&current);
    }
    AdhocObject *module = adhoc_obj(&current);
    if (!module || module->kind != ADHOC_KIND_OBJECT) {
        adhoc_warn(ctx, "import: '%s' is not a module", last);
        return;
    }
    // Only a top-level frame defines its imports as members. In a function the target stays null
    // and the names go to the frame's own list.
    AdhocObject *target = frame->top_level ? adhoc_innermost_scope(ctx, frame) : nullptr;
    const char *member = ins->itext ? ins->itext : ctx->name_empty;
    if (strcmp(member, "*") != 0) {
        AdhocValue value;
        if (!adhoc_lookup_member(ctx, module, member, &value))
            adhoc_warn(ctx, "import: no '%s' in '%s'", member, module->scope.name ? module->scope.name : "");
        adhoc_import_one(ctx, frame, target, member, &value, 1);
        return;
    }
    /* the module's own list is read by index: defining into the innermost
     * scope may grow it when that scope is the module itself */
    for (int32_t i = 0; i < module->scope.member_count; i++) {
        // The value is copied out first, because defining a member may move the array it sits in.
        // Here a full import list is not reported, which spares one warning per remaining member.
        AdhocValue value = module->scope.member_values[i];
        adhoc_import_one(ctx, frame, target, adhoc_member_names(module)[i], &value, 0);
    }
}
