/*
 * strb_object.cpp: the objects the actions see: name and path lookup,
 * members and methods of clips, text fields, the Key object and arrays,
 * frame labels, and the placement events.
 *
 * Names compare ignoring ASCII case. References to clips are checked
 * against the live clips before use, so a variable that outlived its clip
 * reads as undefined instead of touching freed memory.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include "ui/strb/strb_local.h"

// The members of the Key object and the numbers they read as; strb_get_member scans this table
// ignoring case, and a movie compares the result with what Key.getCode returns.
static const struct {
    const char *name;
    int code;
} g_keys[] = {{"LEFT", 37}, {"UP", 38}, {"RIGHT", 39}, {"DOWN", 40}, {"ENTER", 13}, {"SPACE", 32}, {"ESCAPE", 27}};

/* The clip a value refers to (clip or text-field holder), or null. */
static StrbClip *value_clip(const StrbPlayer *player, const StrbValue *value)
{
    // An object reference is a clip pointer plus an id: either STRB_ID_CLIP, or a placement index
    // from 0 up, which names a text field inside that clip. Other ids, such as arrays and Key,
    // have no clip behind them and give null.
    if (value->kind != STRB_OBJECT || (value->object_id != STRB_ID_CLIP && value->object_id < 0))
        return NULL;
    // The pointer may be stale, so it is checked against the live clips before anyone reads
    // through it.
    return strb_clip_alive(player, value->object) ? (StrbClip *)value->object : NULL;
}

// Callers test for STRB_ID_ARRAY before calling, which is why they use the result without a null
// check.
static StrbArray *value_array(const StrbValue *value)
{
    return value->kind == STRB_OBJECT && value->object_id == STRB_ID_ARRAY ? (StrbArray *)value->object : NULL;
}

// A null clip becomes undefined, so the root's _parent reads as undefined and path lookups can go
// on without a special case.
static StrbValue clip_ref(StrbClip *clip)
{
    StrbValue v;
    if (clip)
        strb_value_object(&v, clip, STRB_ID_CLIP);
    else
        strb_value_undefined(&v);
    return v;
}

static StrbValue undefined_value(void)
{
    StrbValue v;
    strb_value_undefined(&v);
    return v;
}

/* A name that is wholly a decimal number below `limit`, else -1. */
static int decimal_index(const char *name, int limit)
{
    // Without this test an empty name would pass the loop untouched and come back as index 0.
    if (!name[0])
        return -1;
    long n = 0;
    for (const char *p = name; *p; p++) {
        if (*p < '0' || *p > '9')
            return -1;
        // The limit is tested after every digit, so n cannot overflow however long the name is.
        // With limit 32, "31" goes 3, 31 and is returned, while "32" is refused at its second
        // digit. Leading zeros are accepted, so "07" is 7.
        n = n * 10 + (*p - '0');
        if (n >= limit)
            return -1;
    }
    return (int)n;
}

static const char *clip_instance_name(const StrbPlayer *player, const StrbClip *clip)
{
    // The root has index -1 and no parent whose placement list could name it.
    if (!clip->parent)
        return "";
    return strb_placement_name(player, strb_clip_placement(clip->parent, (uint32_t)clip->index));
}

/* 1 when placement i is a live clip or text field named `name`. */
static int child_at(StrbPlayer *player, StrbClip *clip, uint32_t i, const char *name)
{
    // The match depends on the clip's current frame, so it is worked out on each lookup and cannot
    // be kept in the name index.
    if (!strb_placement_live(player, clip, i))
        return 0;
    uint64_t placement = strb_clip_placement(clip, i);
    if (!strb_name_equal(strb_placement_name(player, placement), name))
        return 0;
    // A sprite placement counts once its child clip exists, while a text placement has no clip of
    // its own. Callers rely on this: an index found here whose kind is sprite has a non-null
    // child.
    uint32_t kind = strb_read_u16(player, placement);
    return (kind == STRB_KIND_SPRITE && clip->children[i]) || kind == STRB_KIND_TEXT;
}

/* The placement of the first live clip or text field named `name`, or -1. */
static int64_t find_child_index(StrbPlayer *player, StrbClip *clip, const char *name)
{
    // The first lookup may build the index, which is then shared by the clips with the same
    // placement list.
    const StrbNameIndex *names = strb_clip_names(player, clip);
    if (names) {
        const uint32_t *order, *hashes;
        uint32_t hash = strb_name_hash(name);
        uint32_t count = strb_names_bucket(names, hash, &order, &hashes);
        // A bucket can hold several names, so the full hash is compared first to skip most
        // strangers cheaply, and child_at then compares the names themselves, since different
        // names can share a hash. Placements ascend within a bucket, so the first hit is the
        // lowest matching placement.
        for (uint32_t k = 0; k < count; k++)
            if (hashes[k] == hash && child_at(player, clip, order[k], name))
                return order[k];
        return -1;
    }
    // Without an index every placement is tried in order, which finds the same placement more
    // slowly.
    for (uint32_t i = 0; i < clip->placement_count; i++)
        if (child_at(player, clip, i, name))
            return i;
    return -1;
}

// Meant for an index from find_child_index, where a placement that is not a sprite must be a text
// field.
static int child_is_clip(const StrbPlayer *player, const StrbClip *clip, int64_t i)
{
    return strb_read_u16(player, strb_clip_placement(clip, (uint32_t)i)) == STRB_KIND_SPRITE;
}

static StrbValue child_value(const StrbPlayer *player, StrbClip *clip, int64_t i)
{
    StrbValue v;
    if (i < 0)
        return undefined_value();
    if (child_is_clip(player, clip, i))
        return clip_ref(clip->children[i]);
    // A text field is referred to by its holder clip with the placement index as the id;
    // value_clip and the member functions take that pair apart again.
    strb_value_object(&v, clip, (int32_t)i);
    return v;
}

StrbValue strb_find_child(StrbPlayer *player, StrbClip *clip, const char *name)
{
    return child_value(player, clip, find_child_index(player, clip, name));
}

// For a clip the order of the tests decides what a name means: built-in properties first, then
// variables, then children. A variable therefore hides a child clip of the same name.
StrbValue strb_get_member(StrbPlayer *player, const StrbValue *object, const char *name)
{
    StrbValue v;
    if (object->kind != STRB_OBJECT)
        return undefined_value();
    if (object->object_id == STRB_ID_KEY) {
        for (size_t i = 0; i < sizeof(g_keys) / sizeof(g_keys[0]); i++) {
            if (strb_name_equal(name, g_keys[i].name)) {
                strb_value_number(&v, g_keys[i].code);
                return v;
            }
        }
        return undefined_value();
    }
    if (object->object_id == STRB_ID_ARRAY) {
        StrbArray *array = value_array(object);
        if (strb_name_equal(name, "length")) {
            strb_value_number(&v, array->count);
            return v;
        }
        // The limit is the current count, so an index at or past the end reads as undefined.
        int n = decimal_index(name, array->count);
        return n >= 0 ? array->elements[n] : undefined_value();
    }
    StrbClip *clip = value_clip(player, object);
    if (!clip)
        return undefined_value();
    // From here an id of 0 or more is a text field's placement index in its holder clip, and
    // "text" is the one member it has.
    if (object->object_id >= 0) {
        uint32_t index = (uint32_t)object->object_id;
        if (!strb_name_equal(name, "text"))
            return undefined_value();
        // The text arrays are filled by setting a text, so a field whose text was not set reads as
        // "", even if it shows a text from the movie.
        strb_value_string(&v, index < clip->slot_count && clip->text_set[index] && clip->texts ? clip->texts[index] : "");
        return v;
    }
    if (strb_name_equal(name, "_visible")) {
        strb_value_boolean(&v, clip->visible != 0);
        return v;
    }
    if (strb_name_equal(name, "_parent"))
        return clip_ref(clip->parent);
    if (strb_name_equal(name, "_name")) {
        strb_value_string(&v, clip_instance_name(player, clip));
        return v;
    }
    if (strb_name_equal(name, "_currentframe")) {
        // Frames count from 0 in the player and from 1 in the actions; goto_method converts the
        // other way.
        strb_value_number(&v, clip->frame + 1);
        return v;
    }
    if (strb_name_equal(name, "_totalframes")) {
        strb_value_number(&v, strb_sprite_frame_count(player, clip->sprite));
        return v;
    }
    for (int i = 0; i < clip->variable_count; i++)
        if (strb_name_equal(clip->variables[i].name, name))
            return clip->variables[i].value;
    return strb_find_child(player, clip, name);
}

void strb_set_member(StrbPlayer *player, const StrbValue *object, const char *name, const StrbValue *value)
{
    if (object->kind != STRB_OBJECT)
        return;
    if (object->object_id == STRB_ID_ARRAY) {
        StrbArray *array = value_array(object);
        // Writing may extend the array, so the limit here is its capacity of 32 and not its count.
        // Names that are not such an index, "length" among them, are ignored.
        int n = decimal_index(name, STRB_ARRAY_SIZE);
        if (n < 0)
            return;
        // Fills the gap a write past the end leaves. With count 2, setting element 5 makes 2, 3
        // and 4 undefined and the count 6, so every element below the count holds a value.
        for (int i = array->count; i < n; i++)
            strb_value_undefined(&array->elements[i]);
        array->elements[n] = *value;
        if (array->count < n + 1)
            array->count = n + 1;
        return;
    }
    // A dead clip or a value without a clip ignores the write, as actions have no error to raise.
    StrbClip *clip = value_clip(player, object);
    if (!clip)
        return;
    if (object->object_id >= 0) {
        if (strb_name_equal(name, "text")) {
            char text[STRB_STRING_SIZE];
            strb_value_to_string(value, text);
            strb_clip_set_text(clip, (uint32_t)object->object_id, text);
        }
        return;
    }
    if (strb_name_equal(name, "_visible")) {
        clip->visible = strb_value_truthy(value) ? 1u : 0u;
        return;
    }
    for (int i = 0; i < clip->variable_count; i++) {
        if (strb_name_equal(clip->variables[i].name, name)) {
            clip->variables[i].value = *value;
            return;
        }
    }
    // A clip holds at most STRB_MAX_VARIABLES variables. When they are used up a new name is
    // dropped silently, while existing ones can still be changed.
    if (clip->variable_count >= STRB_MAX_VARIABLES)
        return;
    StrbVariable *variable = &clip->variables[clip->variable_count++];
    strb_copy_name(variable->name, name);
    variable->value = *value;
}

// Resolves a dotted path for the actions. "Key" and then the locals are matched against the whole
// path; otherwise it is walked from the activation's clip, one member per part. "_root.menu.title"
// goes to the root, then its member menu, then that one's title. An empty path gives the clip
// itself.
StrbValue strb_get_variable(StrbPlayer *player, StrbActivation *activation, const char *path)
{
    StrbValue v;
    if (strb_name_equal(path, "Key")) {
        strb_value_object(&v, NULL, STRB_ID_KEY);
        return v;
    }
    for (int i = 0; i < activation->local_count; i++)
        if (strb_name_equal(activation->locals[i].name, path))
            return activation->locals[i].value;
    StrbValue current = clip_ref(activation->self);
    const char *p = path;
    int first = 1;
    while (*p) {
        const char *dot = strchr(p, '.');
        size_t n = dot ? (size_t)(dot - p) : strlen(p);
        char part[STRB_STRING_SIZE];
        // A part longer than the buffer is cut to fit.
        snprintf(part, sizeof(part), "%.*s", (int)(n < sizeof(part) - 1 ? n : sizeof(part) - 1), p);
        // "this" has its meaning as the first part alone, while "_root" restarts from the root at
        // any position.
        if (first && strb_name_equal(part, "this")) {
            /* keeps this */
        } else if (strb_name_equal(part, "_root")) {
            current = clip_ref(player->root);
        } else {
            // A missing part makes current undefined, and members of undefined are undefined too,
            // so the walk needs no early exit.
            current = strb_get_member(player, &current, part);
        }
        first = 0;
        if (!dot)
            break;
        p = dot + 1;
    }
    return current;
}

void strb_set_variable(StrbPlayer *player, StrbActivation *activation, const char *path, const StrbValue *value)
{
    for (int i = 0; i < activation->local_count; i++) {
        if (strb_name_equal(activation->locals[i].name, path)) {
            activation->locals[i].value = *value;
            return;
        }
    }
    // Splits at the last dot: "_root.menu.x" resolves "_root.menu" and sets its member x. If the
    // head resolves to nothing, strb_set_member ignores the write.
    const char *dot = strrchr(path, '.');
    if (dot) {
        char head[STRB_STRING_SIZE];
        size_t n = (size_t)(dot - path);
        snprintf(head, sizeof(head), "%.*s", (int)(n < sizeof(head) - 1 ? n : sizeof(head) - 1), path);
        StrbValue target = strb_get_variable(player, activation, head);
        strb_set_member(player, &target, dot + 1, value);
        return;
    }
    // A plain name that is no local becomes a member of the clip; new locals are made by
    // strb_define_local.
    StrbValue self = clip_ref(activation->self);
    strb_set_member(player, &self, path, value);
}

// Picks the object an action works on: an object stands for itself, a non-empty string is a path,
// and anything else means the activation's own clip.
StrbValue strb_value_target(StrbPlayer *player, StrbActivation *activation, const StrbValue *value)
{
    if (value->kind == STRB_OBJECT)
        return *value;
    if (value->kind == STRB_STRING && value->string[0])
        return strb_get_variable(player, activation, value->string);
    return clip_ref(activation->self);
}

// Lookup from the root through clips and text fields. Unlike strb_get_variable it sees no
// variables, built-in properties, "this" or "_root". A null or empty path gives the root.
StrbValue strb_resolve_path(StrbPlayer *player, const char *path)
{
    if (!player || !player->root)
        return undefined_value();
    StrbValue current = clip_ref(player->root);
    if (!path || !path[0])
        return current;
    /* clips and placement indices all the way, a value only at the end */
    StrbClip *clip = player->root;
    const char *p = path;
    for (;;) {
        const char *dot = strchr(p, '.');
        size_t n = dot ? (size_t)(dot - p) : strlen(p);
        // An overlong part fails rather than being cut, since a cut name could match a different
        // clip.
        if (n > 63)
            return undefined_value();
        char part[64];
        memcpy(part, p, n);
        part[n] = 0;
        int64_t i = find_child_index(player, clip, part);
        // Ends at the last part or the first one not found; child_value turns -1 into undefined.
        if (i < 0 || !dot)
            return child_value(player, clip, i);
        if (!child_is_clip(player, clip, i))
            return undefined_value(); /* a text field holds nothing */
        clip = clip->children[i];
        p = dot + 1;
    }
}

int32_t strb_find_label(const StrbPlayer *player, const StrbClip *clip, const char *name)
{
    // The sprite row holds the offset of its label list at 16 and the count at 20. Each label is
    // 12 bytes: the frame, then the offset and the length of its name.
    uint64_t row = strb_table_row(player, STRB_H_SPRITES, (uint32_t)clip->sprite, STRB_SPRITE_ROW);
    uint64_t list = strb_read_u32(player, row + 16);
    uint32_t count = strb_clamp_count(player, list, strb_read_u32(player, row + 20), 12);
    for (uint32_t i = 0; i < count; i++) {
        uint64_t entry = list + (uint64_t)i * 12u;
        uint64_t offset = strb_read_u32(player, entry + 4);
        uint32_t length = strb_read_u32(player, entry + 8);
        // The copy below reads the file's bytes directly, without the checked read functions, so
        // the range must be proved first; the length limit leaves room for the terminator in
        // label.
        if (length > 63 || !strb_list_ok(player, offset, length, 1))
            continue;
        char label[64];
        memcpy(label, player->bytes + offset, length);
        label[length] = 0;
        // A name with a zero byte inside would compare as its shorter front part, so it is
        // rejected.
        if (strlen(label) == length && strb_name_equal(label, name))
            return (int32_t)strb_read_u32(player, entry);
    }
    return -1;
}

static StrbValue goto_method(StrbPlayer *player, StrbClip *clip, const StrbValue *args, int count, int play)
{
    if (count < 1)
        return undefined_value();
    int32_t frame = -1;
    if (args[0].kind == STRB_NUMBER || args[0].kind == STRB_BOOLEAN) {
        // Turns a frame number counted from 1 into one counted from 0: 3 gives 2, and 2.9 also
        // gives 1 after truncation to 2. Numbers below 1 and NaN give -1, and huge ones are capped
        // before the cast, which would be undefined out of range.
        double n = args[0].number;
        frame = n >= 1.0 ? (n > 2147483647.0 ? 2147483646 : (int32_t)n - 1) : -1;
    } else if (args[0].kind == STRB_STRING) {
        frame = strb_find_label(player, clip, args[0].string);
    }
    // An unknown label or bad number leaves both the frame and the playing state as they were.
    if (frame >= 0)
        strb_clip_goto(player, clip, frame, play);
    return undefined_value();
}

StrbValue strb_call_method(StrbPlayer *player, const StrbValue *object, const char *name, const StrbValue *args,
                           int count)
{
    StrbValue v;
    if (object->kind != STRB_OBJECT)
        return undefined_value();
    if (object->object_id == STRB_ID_KEY) {
        if (!strb_name_equal(name, "getCode"))
            return undefined_value();
        strb_value_number(&v, player->last_key);
        return v;
    }
    if (object->object_id == STRB_ID_ARRAY) {
        StrbArray *array = value_array(object);
        // Elements beyond the array's capacity are dropped. The result is the count afterwards,
        // and any other method name on an array returns it as well.
        if (strb_name_equal(name, "push"))
            for (int i = 0; i < count && array->count < STRB_ARRAY_SIZE; i++)
                array->elements[array->count++] = args[i];
        strb_value_number(&v, array->count);
        return v;
    }
    if (object->object_id != STRB_ID_CLIP)
        return undefined_value();
    StrbClip *clip = value_clip(player, object);
    if (!clip)
        return undefined_value();
    // Looked up before the built-in names, so a movie's own function called "play" replaces the
    // built-in one for that clip.
    StrbValue member = strb_get_member(player, object, name);
    if (member.kind == STRB_FUNCTION)
        return strb_call_function(player, &member, clip, args, count);
    // Stepping a frame goes through strb_clip_goto with play 0. The two button methods switch a
    // flag of the whole player, whichever clip they are called on. Unknown names do nothing.
    if (strb_name_equal(name, "play"))
        clip->playing = 1;
    else if (strb_name_equal(name, "stop"))
        clip->playing = 0;
    else if (strb_name_equal(name, "gotoAndStop"))
        return goto_method(player, clip, args, count, 0);
    else if (strb_name_equal(name, "gotoAndPlay"))
        return goto_method(player, clip, args, count, 1);
    else if (strb_name_equal(name, "nextFrame"))
        strb_clip_goto(player, clip, clip->frame + 1, 0);
    else if (strb_name_equal(name, "prevFrame"))
        strb_clip_goto(player, clip, clip->frame - 1, 0);
    else if (strb_name_equal(name, "inactivateButton"))
        player->buttons_active = 0;
    else if (strb_name_equal(name, "activateButton"))
        player->buttons_active = 1;
    return undefined_value();
}

// Runs the actions that the clip's child clips have registered for an event code. The handler list
// belongs to the child's placement, with its offset at 16 and count at 20; each entry is a code
// and an action number, and the action runs on the child.
void strb_clip_event(StrbPlayer *player, StrbClip *clip, uint32_t code)
{
    // Actions may remove clips, even this one. The bracket keeps freed clips allocated, so the
    // loop can go on reading clip.
    strb_enter(player);
    for (uint32_t i = 0; i < clip->placement_count; i++) {
        if (!clip->children[i])
            continue;
        uint64_t placement = strb_clip_placement(clip, i);
        uint64_t list = strb_read_u32(player, placement + 16);
        uint32_t count = strb_clamp_count(player, list, strb_read_u32(player, placement + 20), 8);
        // Leaves the loop instead of returning, so that strb_leave still balances strb_enter.
        if (!strb_charge(player, count))
            break;
        // The child is tested again before each entry, since the previous action may have removed
        // it.
        for (uint32_t e = 0; e < count && clip->children[i]; e++) {
            uint64_t entry = list + (uint64_t)e * 8u;
            if (strb_read_u32(player, entry) == code)
                strb_run_action(player, clip->children[i], strb_read_u32(player, entry + 4));
        }
    }
    strb_leave(player);
}

void strb_key_event(StrbPlayer *player, StrbClip *clip)
{
    strb_enter(player);
    // Serves the children of this clip before going deeper. The loop then reads the children
    // afresh, so clips removed by these handlers are not visited.
    strb_clip_event(player, clip, STRB_EVENT_KEY_DOWN);
    for (uint32_t i = 0; i < clip->placement_count; i++)
        if (clip->children[i])
            strb_key_event(player, clip->children[i]);
    strb_leave(player);
}

// Runs a button's actions whose condition shares at least one bit with bits: a condition of 5,
// focus and press together, runs for a press (4). The actions run on the clip that holds the
// button.
void strb_button_event(StrbPlayer *player, StrbClip *clip, uint32_t placement, uint32_t bits)
{
    uint32_t button = strb_read_u16(player, strb_clip_placement(clip, placement) + 6);
    if (button >= strb_table_count(player, STRB_H_BUTTONS))
        return;
    uint64_t row = strb_table_row(player, STRB_H_BUTTONS, button, STRB_BUTTON_ROW);
    uint64_t list = strb_read_u32(player, row + 12);
    uint32_t count = strb_clamp_count(player, list, strb_read_u32(player, row + 16), 4);
    // Charged before strb_enter, so this return has no bracket to close.
    if (!strb_charge(player, count))
        return;
    strb_enter(player);
    for (uint32_t i = 0; i < count; i++) {
        uint64_t entry = list + (uint64_t)i * 4u;
        if (strb_read_u16(player, entry) & bits)
            strb_run_action(player, clip, strb_read_u16(player, entry + 2));
    }
    strb_leave(player);
}

void strb_press_all_buttons(StrbPlayer *player, StrbClip *clip)
{
    if (!player)
        return;
    // A null clip means the whole movie.
    if (!clip)
        clip = player->root;
    // The caller may hold a clip that has since been freed, so it is checked before its fields are
    // read.
    if (!clip || !strb_clip_alive(player, clip))
        return;
    strb_enter(player);
    for (uint32_t i = 0; i < clip->placement_count; i++) {
        // Tested afresh for each placement, because the actions of an earlier button may have
        // moved the clip to another frame.
        if (!strb_placement_live(player, clip, i))
            continue;
        uint32_t kind = strb_read_u16(player, strb_clip_placement(clip, i));
        if (kind == STRB_KIND_BUTTON)
            strb_button_event(player, clip, i, STRB_BUTTON_PRESS);
        else if (clip->children[i])
            strb_press_all_buttons(player, clip->children[i]);
    }
    strb_leave(player);
}
