/*
 * disc_model_program.cpp: the model command programs. A program walks
 * the model's objects with a matrix stack, picks alternatives through its
 * switches and sets render state; the walker runs it once at load time
 * and bakes what it draws into placed, stamped triangles.
 */
#include "disc/asset/disc_model_local.h"
#include "platform/host/host.h"

#include <math.h>
#include <string.h>

// A drawn triangle is stamped with the level byte of the stack top, so the byte travels with the
// matrix: a push copies both and a pop brings back the outer pair.
typedef struct MatrixLevel {
    float m[16];
    uint8_t level;
} MatrixLevel;

/* What the two-case pass of car files saves and restores. */
typedef struct WalkerSave {
    // Depth and the top entry are all that is kept of the stack. Entries below the top, and state
    // bytes other than 13, carry over from case 0 into case 1.
    int depth;
    MatrixLevel top;
    int set, set2;
    int side_flag, side;
    uint8_t side_byte;
    uint32_t state_word;
} WalkerSave;

// State of one program run, held on the C stack of asset_run_model_program. A called record gets
// its own Run, so nothing here leaks between caller and callee except the texture set passed in.
typedef struct Run {
    uint64_t pos;
    // Counts commands of this run alone, against ASSET_MAX_STEPS; the work budget spent through
    // asset_work sits with the walker and spans nested calls.
    uint32_t steps;
    MatrixLevel stack[ASSET_STACK_LEVELS];
    int depth;
    // Texture set in use and the alternative set beside it; -1 means none. Commands that choose a
    // set always rewrite both, so a stale set2 never pairs with a new set.
    int set, set2;
    // side is 1 or 2 and is tracked even while side_flag is off, so that turning the flag on later
    // picks the right value for state byte 13.
    int side_flag, side;
    // Entry k holds render-state byte 240 + k, so command STATE_247_ON writes state[7].
    uint8_t state[ASSET_STATE_BYTES];
    uint32_t state_word, saved_word;
    // 0 outside a two-case stretch, 1 while case 0 runs, 2 while case 1 runs. Triangles are
    // stamped with it.
    int pass;
    // Variable of the latest plain switch, or -1 before the first; it is recorded only when w->x
    // is set, and a later texture-kind command turns it into a set number.
    int last_var;
    // case1 is where case 1 starts, resume is where case 0 came out behind it. resume has meaning
    // only in pass 2.
    uint64_t case1, resume;
    WalkerSave before, after;
} Run;

/* Command codes of model programs. A code with a byte operand and its
 * twin with a u16 operand (_LONG) do the same. State commands are named
 * after the render-state byte of a triangle they set (240..255). */
enum ModelCommand {
    MODEL_CMD_END = 0,
    MODEL_CMD_CALL = 2,
    MODEL_CMD_CALL_LONG = 3,
    MODEL_CMD_DRAW = 4,
    MODEL_CMD_DRAW_LONG = 5,
    MODEL_CMD_SWITCH = 6,
    MODEL_CMD_SKIP_BLOCK = 7,
    MODEL_CMD_JUMP = 8,
    MODEL_CMD_JUMP_LONG = 9,
    MODEL_CMD_SKIP_LIST = 10,
    MODEL_CMD_PUSH = 12,
    MODEL_CMD_POP = 13,
    MODEL_CMD_LOAD_MATRIX = 15,
    MODEL_CMD_MULTIPLY_MATRIX = 16,
    MODEL_CMD_TRANSLATE = 17,
    MODEL_CMD_SCALE = 18,
    MODEL_CMD_ROTATE = 19,
    MODEL_CMD_ROTATE_X = 20,
    MODEL_CMD_ROTATE_Y = 21,
    MODEL_CMD_ROTATE_Z = 22,
    MODEL_CMD_STATE_247_ON = 23,
    MODEL_CMD_STATE_247_OFF = 24,
    MODEL_CMD_STATE_254 = 25,
    MODEL_CMD_STATE_248_ON = 26,
    MODEL_CMD_STATE_248_OFF = 27,
    MODEL_CMD_STATE_249 = 28, /* bytes 249 and 250 */
    MODEL_CMD_STATE_251_ON = 29,
    MODEL_CMD_STATE_251_OFF = 30,
    MODEL_CMD_STATE_252 = 31,
    MODEL_CMD_STATE_244 = 32, /* bytes 244 and 245 */
    MODEL_CMD_STATE_WORD = 33,
    MODEL_CMD_SAVE_STATE_WORD = 34,
    MODEL_CMD_RESTORE_STATE_WORD = 35,
    MODEL_CMD_STATE_240 = 36, /* bytes 240 to 243 */
    MODEL_CMD_STATE_246_OFF = 37,
    MODEL_CMD_STATE_246_ON = 38,
    MODEL_CMD_TEXTURE_SET = 43,
    MODEL_CMD_TEXTURE_SET_LONG = 44,
    MODEL_CMD_SIDE_ON = 45,
    MODEL_CMD_SIDE_OFF = 46,
    MODEL_CMD_STATE_255 = 47,
    MODEL_CMD_SIDE_FLIP = 64,
    MODEL_CMD_FIGURE_ID = 76,
    MODEL_CMD_FIGURE_SWITCH = 77,
    MODEL_CMD_SIDE_TWO = 78,
    MODEL_CMD_SIDE_ONE = 79,
    MODEL_CMD_TEXTURE_KIND = 80,
    MODEL_CMD_TEXTURE_KIND_LONG = 81
};

/* Switch variables the car-file pass acts on (command 6 in a car file);
 * any other variable is an ordinary switch. */
enum ModelCarVariable {
    MODEL_VAR_TWO_CASE = 0, /* with two or more cases: case 0, then case 1 over the same stretch */
    MODEL_VAR_WHEEL = 7,    /* case W, the wheel selector */
    MODEL_VAR_PART = 8,     /* captures the current matrix as a movable part */
    MODEL_VAR_LEVEL_1 = 11, /* 11 to 14: the level byte becomes the variable - MODEL_VAR_LEVEL_BASE */
    MODEL_VAR_LEVEL_2 = 12,
    MODEL_VAR_LEVEL_3 = 13,
    MODEL_VAR_LEVEL_4 = 14,
    MODEL_VAR_PAINT = 47 /* case Y, the paint selector */
};
#define MODEL_VAR_LEVEL_BASE 10
/* Captured part k gets level byte k + 5, above the four levels the
 * variables 11 to 14 set. */
#define MODEL_PART_LEVEL_BASE 5

/* Operand bytes after each code. Switches, skipped blocks and lists carry
 * their own lengths; codes the table does not list are unknown. The codes
 * given by number have no effect here and are only stepped over. */
enum { MODEL_OPERANDS_OWN = -1, MODEL_OPERANDS_UNKNOWN = -2 };

// Every command handled in run_command needs its row here too: the shared end of that function
// steps by this length, and a missing row would step over the code byte but not its operands.
static constexpr struct {
    uint8_t code;
    int8_t bytes;
} model_operand_layout[] = {
    {MODEL_CMD_END, 0},
    {MODEL_CMD_CALL, 1},
    {MODEL_CMD_CALL_LONG, 2},
    {MODEL_CMD_DRAW, 1},
    {MODEL_CMD_DRAW_LONG, 2},
    {MODEL_CMD_SWITCH, MODEL_OPERANDS_OWN},
    {MODEL_CMD_SKIP_BLOCK, MODEL_OPERANDS_OWN},
    {MODEL_CMD_JUMP, 1},
    {MODEL_CMD_JUMP_LONG, 2},
    {MODEL_CMD_SKIP_LIST, MODEL_OPERANDS_OWN},
    {MODEL_CMD_PUSH, 0},
    {MODEL_CMD_POP, 0},
    {MODEL_CMD_LOAD_MATRIX, 64},
    {MODEL_CMD_MULTIPLY_MATRIX, 64},
    {MODEL_CMD_TRANSLATE, 12},
    {MODEL_CMD_SCALE, 12},
    {MODEL_CMD_ROTATE, 16},
    {MODEL_CMD_ROTATE_X, 4},
    {MODEL_CMD_ROTATE_Y, 4},
    {MODEL_CMD_ROTATE_Z, 4},
    {MODEL_CMD_STATE_247_ON, 0},
    {MODEL_CMD_STATE_247_OFF, 0},
    {MODEL_CMD_STATE_254, 1},
    {MODEL_CMD_STATE_248_ON, 0},
    {MODEL_CMD_STATE_248_OFF, 0},
    {MODEL_CMD_STATE_249, 2},
    {MODEL_CMD_STATE_251_ON, 0},
    {MODEL_CMD_STATE_251_OFF, 0},
    {MODEL_CMD_STATE_252, 1},
    {MODEL_CMD_STATE_244, 2},
    {MODEL_CMD_STATE_WORD, 4},
    {MODEL_CMD_SAVE_STATE_WORD, 0},
    {MODEL_CMD_RESTORE_STATE_WORD, 0},
    {MODEL_CMD_STATE_240, 4},
    {MODEL_CMD_STATE_246_OFF, 0},
    {MODEL_CMD_STATE_246_ON, 0},
    {MODEL_CMD_TEXTURE_SET, 1},
    {MODEL_CMD_TEXTURE_SET_LONG, 2},
    {MODEL_CMD_SIDE_ON, 0},
    {MODEL_CMD_SIDE_OFF, 0},
    {MODEL_CMD_STATE_255, 1},
    {MODEL_CMD_SIDE_FLIP, 0},
    {MODEL_CMD_FIGURE_ID, 2},
    {MODEL_CMD_FIGURE_SWITCH, MODEL_OPERANDS_OWN},
    {MODEL_CMD_SIDE_TWO, 0},
    {MODEL_CMD_SIDE_ONE, 0},
    {MODEL_CMD_TEXTURE_KIND, 1},
    {MODEL_CMD_TEXTURE_KIND_LONG, 2},
    {11, 0}, {67, 0}, {86, 0}, {87, 0}, {88, 0},
    {14, 1}, {41, 1}, {42, 1}, {89, 1},
    {68, 2}, {72, 2}, {73, 2}, {74, 2}, {75, 2}, {90, 2},
    {39, 4}, {49, 4}, {50, 4}, {52, 4}, {54, 4},
    {69, 6}, {70, 6},
    {84, 8}, {85, 8},
    {40, 16}, {51, 16}, {55, 16}, {82, 16}, {83, 16},
};

/* The layout by code, every byte value answered. */
struct ModelOperandTable {
    int8_t bytes[256];
};

// Marks all 256 entries unknown first, then lets the layout overwrite the listed ones. Without the
// first loop an unlisted code would read as 0, a valid command without operands.
static constexpr ModelOperandTable model_operand_table()
{
    ModelOperandTable t = {};
    for (int8_t &b : t.bytes)
        b = MODEL_OPERANDS_UNKNOWN;
    for (const auto &entry : model_operand_layout)
        t.bytes[entry.code] = entry.bytes;
    return t;
}

// Built at compile time. A program byte is 0 to 255, so it can index the table without a check.
static constexpr ModelOperandTable model_operands = model_operand_table();

static const float identity[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};

// Compares exactly, with no tolerance: -0.0 counts as 0, while a NaN entry makes the answer 0.
int asset_matrix_is_identity(const float m[16])
{
    for (int i = 0; i < 16; i++)
        if (m[i] != identity[i])
            return 0;
    return 1;
}

// Stores b x a in row order. Points are row vectors here, so the product applies b first and then
// a. The result is gathered in a local array, which lets out be the same array as a or b.
void asset_multiply_matrix(float out[16], const float a[16], const float b[16])
{
    float r[16];
    for (int i = 0; i < 4; i++)
        for (int j = 0; j < 4; j++)
            r[i * 4 + j] = b[i * 4 + 0] * a[0 * 4 + j] + b[i * 4 + 1] * a[1 * 4 + j] + b[i * 4 + 2] * a[2 * 4 + j] +
                           b[i * 4 + 3] * a[3 * 4 + j];
    memcpy(out, r, sizeof r);
}

// Builds a rotation about an axis of any length, for row vectors. 90 degrees about z gives out[0]
// = 0, out[1] = 1 and out[4] = -1, so the point (1, 0, 0) turns to (0, 1, 0).
void asset_rotation_matrix(float out[16], float degrees, float x, float y, float z)
{
    memcpy(out, identity, sizeof identity);
    float length = sqrtf(x * x + y * y + z * z);
    // Written as a negated comparison so that a NaN length also ends here. A zero axis or a
    // non-finite angle leaves the identity already stored in out.
    if (!(length > 1e-12f) || !isfinite(degrees))
        return;
    x /= length;
    y /= length;
    z /= length;
    // Degrees to radians, pi / 180.
    float a = degrees * 0.017453292f;
    float c = cosf(a), s = sinf(a), t = 1.0f - c;
    out[0] = t * x * x + c;
    out[1] = t * x * y + s * z;
    out[2] = t * x * z - s * y;
    out[4] = t * x * y - s * z;
    out[5] = t * y * y + c;
    out[6] = t * y * z + s * x;
    out[8] = t * x * z + s * y;
    out[9] = t * y * z - s * x;
    out[10] = t * z * z + c;
}

// Row vector times matrix, with the translation in m[12] to m[14]. The fourth column is ignored
// and nothing is divided by w, so projective matrices are not supported.
static void transform_point(float p[3], const float m[16])
{
    // The inputs are copied first because p is overwritten one component at a time.
    float x = p[0], y = p[1], z = p[2];
    for (int j = 0; j < 3; j++)
        p[j] = x * m[j] + y * m[4 + j] + z * m[8 + j] + m[12 + j];
}

static void transform_normal(float n[3], const float c[9], float sign)
{
    float x = n[0], y = n[1], z = n[2];
    float r[3];
    for (int j = 0; j < 3; j++)
        r[j] = x * c[j] + y * c[3 + j] + z * c[6 + j];
    float length = sqrtf(r[0] * r[0] + r[1] * r[1] + r[2] * r[2]);
    // A normal that collapses to almost nothing is only multiplied by the sign, which avoids
    // dividing by zero; it then does not have unit length.
    float k = length > 1e-12f ? sign / length : sign;
    for (int j = 0; j < 3; j++)
        n[j] = r[j] * k;
}

// Transforms the triangles from first to the end of the model in place, with the weight and skin
// entries that run parallel to them. Callers note triangle_count before decoding and pass it as
// first, so only the new triangles move.
void asset_transform_triangles(AssetModel *model, int32_t first, const float m[16])
{
    /* normals go through the cofactor matrix of the 3 x 3 part, which is
     * the inverse transpose up to the determinant's scale */
    float c[9];
    c[0] = m[5] * m[10] - m[6] * m[9];
    c[1] = -(m[4] * m[10] - m[6] * m[8]);
    c[2] = m[4] * m[9] - m[5] * m[8];
    c[3] = -(m[1] * m[10] - m[2] * m[9]);
    c[4] = m[0] * m[10] - m[2] * m[8];
    c[5] = -(m[0] * m[9] - m[1] * m[8]);
    c[6] = m[1] * m[6] - m[2] * m[5];
    c[7] = -(m[0] * m[6] - m[2] * m[4]);
    c[8] = m[0] * m[5] - m[1] * m[4];
    float det = m[0] * c[0] + m[1] * c[1] + m[2] * c[2];
    // The cofactor matrix is the inverse transpose times det, so a negative det would turn normals
    // round. For a scale of (-1, 1, 1) the cofactor diagonal is (1, -1, -1); times sign -1 it
    // becomes (-1, 1, 1), and a normal along y stays as it was.
    float sign = det < 0.0f ? -1.0f : 1.0f;
    for (int32_t i = first < 0 ? 0 : first; i < model->triangle_count; i++) {
        AssetTriangle *t = &model->triangles[i];
        for (int k = 0; k < 3; k++) {
            transform_point(t->v[k].position, m);
            transform_normal(t->v[k].normal, c, sign);
            if (model->skins)
                transform_point(model->skins[i].v[k].position, m);
        }
        // A mirroring matrix reverses the winding, so corners 1 and 2 are exchanged to keep the
        // front face in front. Weights and skin vertices must swap with them, or they would belong
        // to the wrong corner.
        if (det < 0.0f) {
            AssetVertex v = t->v[1];
            t->v[1] = t->v[2];
            t->v[2] = v;
            if (model->weights) {
                AssetVertexWeight wv = model->weights[i].v[1];
                model->weights[i].v[1] = model->weights[i].v[2];
                model->weights[i].v[2] = wv;
            }
            if (model->skins) {
                AssetSkinVertex sv = model->skins[i].v[1];
                model->skins[i].v[1] = model->skins[i].v[2];
                model->skins[i].v[2] = sv;
            }
        }
    }
}

/* ---- walker state ---- */

static void run_start(Run *r, uint64_t program, int set)
{
    memset(r, 0, sizeof *r);
    r->pos = program;
    memcpy(r->stack[0].m, identity, sizeof identity);
    r->set = set;
    r->set2 = -1;
    r->side = 2;
    memcpy(r->state, asset_state_start, ASSET_STATE_BYTES);
    r->last_var = -1;
}

// Pairs with run_restore: a field added to one must be added to the other and to WalkerSave, or
// case 1 would start with what case 0 left in it.
static void run_save(const Run *r, WalkerSave *s)
{
    s->depth = r->depth;
    s->top = r->stack[r->depth];
    s->set = r->set;
    s->set2 = r->set2;
    s->side_flag = r->side_flag;
    s->side = r->side;
    s->side_byte = r->state[13];
    s->state_word = r->state_word;
}

static void run_restore(Run *r, const WalkerSave *s)
{
    // depth has to be restored first, since the next line uses it to choose the stack entry to
    // overwrite.
    r->depth = s->depth;
    r->stack[r->depth] = s->top;
    r->set = s->set;
    r->set2 = s->set2;
    r->side_flag = s->side_flag;
    r->side = s->side;
    r->state[13] = s->side_byte;
    r->state_word = s->state_word;
}

/* ---- operands ---- */

static int read_floats(AssetWalker *w, uint64_t at, int n, float *out, int short_code, int value_code)
{
    for (int i = 0; i < n; i++)
        out[i] = 0.0f;
    if (!plat_range_ok(w->size, at, (uint64_t)n * 4))
        return asset_fail(w, short_code);
    for (int i = 0; i < n; i++) {
        out[i] = plat_read_f32le(w->bytes + at + 4 * (uint64_t)i);
        if (!isfinite(out[i]))
            return asset_fail(w, value_code);
    }
    return 1;
}

// Keeps the first eight transforms for the report and drops later ones. Element 0 is the command
// code and the operands follow, so a matrix command fills 17 floats.
static void record_transform(AssetWalker *w, int code, const float *operands, int n)
{
    AssetDecodeReport *rep = w->report;
    if (rep->transform_count >= 8)
        return;
    float *t = rep->transforms[rep->transform_count++];
    t[0] = (float)code;
    for (int i = 0; i < n; i++)
        t[1 + i] = operands[i];
}

/* top = m x top */
static int apply_matrix(AssetWalker *w, Run *r, const float m[16], int code)
{
    float *top = r->stack[r->depth].m;
    float out[16];
    asset_multiply_matrix(out, top, m);
    // Two finite matrices can still overflow when multiplied, so the product is checked before it
    // replaces the top.
    for (int i = 0; i < 16; i++)
        if (!isfinite(out[i]))
            return asset_fail(w, code);
    memcpy(top, out, sizeof out);
    return 1;
}

/* ---- drawing ---- */

static void stamp_alt_texture(AssetWalker *w, const Run *r, AssetTriangle *t)
{
    if (r->set2 < 0 || r->set2 >= w->set_count || r->set < 0 || r->set >= w->set_count || t->texture < 0)
        return;
    int32_t f = w->set_map[r->set], g = w->set_map[r->set2];
    if (f < 0 || g < 0)
        return;
    // The alternative set ends where the next mapped set begins, or at the last texture when no
    // mapped set follows. Negative map entries are unmapped sets and are passed over.
    int32_t limit = w->model->texture_count;
    for (int s = r->set2 + 1; s < w->set_count; s++)
        if (w->set_map[s] >= 0) {
            limit = w->set_map[s];
            break;
        }
    int32_t i = t->texture + g - f;
    // A set with fewer textures than the other has no partner for the later ones; those triangles
    // keep the alt_texture they had.
    if (i >= g && i < limit)
        t->alt_texture = i + 1;
}

// Decodes one object with the current set, stamps the triangles this added with the walker state,
// and then moves them by the stack top.
static int draw_object(AssetWalker *w, Run *r, uint32_t index)
{
    if (index >= w->object_count)
        return asset_fail(w, ASSET_ERR_OBJECT_INDEX);
    // -1 is allowed and means no set. The set commands store their number unchecked, so a number
    // out of range fails only here, when something is drawn with it.
    if (r->set < -1 || r->set >= w->set_count)
        return asset_fail(w, ASSET_ERR_TEXTURE_SET);
    uint64_t table = plat_read_u32le(w->bytes + MDLS_OBJECTS);
    uint64_t object = plat_read_u32le(w->bytes + table + 4 * (uint64_t)index);
    AssetModel *m = w->model;
    int32_t first = m->triangle_count;
    if (!asset_decode_object(w, object, r->set))
        return asset_fail(w, ASSET_ERR_OBJECT_FAILED);
    const MatrixLevel *top = &r->stack[r->depth];
    for (int32_t i = first; i < m->triangle_count; i++) {
        AssetTriangle *t = &m->triangles[i];
        t->level = top->level;
        t->pass = (uint8_t)r->pass;
        memcpy(t->state, r->state, ASSET_STATE_BYTES);
        t->state_word = r->state_word;
        stamp_alt_texture(w, r, t);
    }
    // Skipping the identity leaves the decoded values untouched; a transform would also normalise
    // the normals again.
    if (!asset_matrix_is_identity(top->m))
        asset_transform_triangles(m, first, top->m);
    return 1;
}

// Runs another record's program from identity and default state, then moves all it drew by the
// caller's top matrix. Matrices of nested calls therefore combine from the inside out, while
// level, pass and state stamps stay as the callee set them.
static int call_record(AssetWalker *w, Run *r, uint32_t index)
{
    if (index >= w->record_count)
        return asset_fail(w, ASSET_ERR_RECORD_INDEX);
    // Each nested call puts a whole Run with its matrix stack on the C stack, and a record may
    // call itself, so the depth has to be limited.
    if (w->nesting >= ASSET_MAX_NESTING)
        return asset_fail(w, ASSET_ERR_NESTING);
    /* a call sets up a whole fresh walker state */
    if (!asset_work(w, ASSET_CALL_WORK))
        return asset_fail(w, ASSET_ERR_RUNAWAY);
    uint64_t records = plat_read_u32le(w->bytes + MDLS_RECORDS);
    uint64_t program = plat_read_u32le(w->bytes + records + (uint64_t)index * MDLS_RECORD_SIZE + 24);
    // The callee gets a copy of the set. Whatever set it ends with is dropped, and the caller goes
    // on with its own.
    int set = r->set;
    int32_t first = w->model->triangle_count;
    w->nesting++;
    int ok = asset_run_model_program(w, program, &set);
    // Lowered before the result is looked at, so the count stays balanced when the call fails.
    w->nesting--;
    if (!ok)
        return asset_fail(w, ASSET_ERR_CALL_FAILED);
    if (!asset_matrix_is_identity(r->stack[r->depth].m))
        asset_transform_triangles(w->model, first, r->stack[r->depth].m);
    return 1;
}

/* ---- switches ---- */

typedef struct SwitchTable {
    uint64_t table, end;
    uint32_t n;
} SwitchTable;

/* Target of case k; it must lie past the table and inside the model. */
static int case_target(AssetWalker *w, const SwitchTable *s, uint32_t k, int code, uint64_t *next)
{
    // An offset counts from its own entry, not from the start of the table. With the table at 100,
    // case 2 sits at 104, and a value of 10 there leads to 114.
    uint64_t at = s->table + 2 * (uint64_t)k;
    uint64_t target = at + plat_read_u16le(w->bytes + at);
    // Targets inside or before the table are refused, so a switch can only move forward.
    if (target < s->end || target >= w->size)
        return asset_fail(w, code);
    *next = target;
    return 1;
}

/* Case 0 when there is one, else right after the table. */
static int first_case(AssetWalker *w, const SwitchTable *s, uint64_t *next)
{
    if (s->n == 0) {
        *next = s->end;
        return 1;
    }
    return case_target(w, s, 0, ASSET_ERR_FIRST_CASE, next);
}

// Looks for an equal matrix among the captured parts and adds one only when none matches, so
// repeated captures of the same matrix share a level byte. The matrix stays on the stack, and what
// is drawn under it is still transformed.
static int capture_part(AssetWalker *w, Run *r)
{
    AssetModel *m = w->model;
    MatrixLevel *top = &r->stack[r->depth];
    int index = -1;
    for (int i = 0; i < m->part_count; i++)
        if (memcmp(m->parts[i], top->m, sizeof top->m) == 0) {
            index = i;
            break;
        }
    if (index < 0) {
        if (m->part_count >= ASSET_MODEL_MAX_PARTS)
            return asset_fail(w, ASSET_ERR_PARTS);
        index = m->part_count++;
        memcpy(m->parts[index], top->m, sizeof top->m);
    }
    top->level = (uint8_t)(index + MODEL_PART_LEVEL_BASE);
    return 1;
}

// Handles both switch commands and sets next to the chosen case or to the code right after the
// table. The operands are a u16 variable, a u8 case count and one u16 offset for each case.
static int do_switch(AssetWalker *w, Run *r, int code, uint64_t *next)
{
    const uint8_t *b = w->bytes;
    uint64_t op = r->pos + 1;
    if (!plat_range_ok(w->size, op, 3))
        return asset_fail(w, ASSET_ERR_SWITCH_SHORT);
    uint32_t var = plat_read_u16le(b + op);
    SwitchTable s;
    s.n = b[op + 2];
    s.table = op + 3;
    if (!plat_range_ok(w->size, s.table, 2 * (uint64_t)s.n))
        return asset_fail(w, ASSET_ERR_SWITCH_TABLE);
    s.end = s.table + 2 * (uint64_t)s.n;
    // The variable can exceed 255, so larger ones share a counter with their low byte.
    w->report->switch_counts[var & 0xFF]++;

    // want_id1 comes from asset_check_figure_program, which therefore has to run before a program
    // is walked in these two modes.
    if ((w->mode == ASSET_MODE_DRIVER || w->mode == ASSET_MODE_CREW) && code == MODEL_CMD_FIGURE_SWITCH) {
        if (var != w->want_id1 || s.n < 1 || (w->mode == ASSET_MODE_DRIVER && s.n != 1))
            return asset_fail(w, ASSET_ERR_FIGURE_SWITCH);
        // A negative z turns into a huge unsigned number and is refused by the check below.
        uint32_t k = w->mode == ASSET_MODE_DRIVER ? 0 : (uint32_t)w->z;
        if (k >= s.n)
            return asset_fail(w, ASSET_ERR_FIGURE_CASE);
        return case_target(w, &s, k, ASSET_ERR_FIGURE_TARGET, next);
    }
    if (w->x && code == MODEL_CMD_SWITCH)
        r->last_var = (int)var;
    if (w->car && code == MODEL_CMD_SWITCH) {
        switch (var) {
        case MODEL_VAR_PART:
            if (!capture_part(w, r))
                return 0;
            return first_case(w, &s, next);
        case MODEL_VAR_PAINT:
            // A value outside the cases leaves the inner switch and takes the general rule at the
            // end of the function.
            if (w->y >= 0 && (uint32_t)w->y < s.n)
                return case_target(w, &s, (uint32_t)w->y, ASSET_ERR_PAINT_CASE, next);
            break;
        case MODEL_VAR_LEVEL_1:
        case MODEL_VAR_LEVEL_2:
        case MODEL_VAR_LEVEL_3:
        case MODEL_VAR_LEVEL_4:
            r->stack[r->depth].level = (uint8_t)(var - MODEL_VAR_LEVEL_BASE);
            return first_case(w, &s, next);
        case MODEL_VAR_TWO_CASE:
            // Only a switch met in pass 0 starts the double run. One met inside either case takes
            // its first case, as there is a single set of before, after, case1 and resume.
            if (s.n >= 2 && r->pass == 0) {
                uint64_t t0, t1;
                // Both targets are checked before any state changes, so the later jump back to
                // case1 needs no check of its own.
                if (!case_target(w, &s, 0, ASSET_ERR_TWO_CASE, &t0) || !case_target(w, &s, 1, ASSET_ERR_TWO_CASE, &t1))
                    return 0;
                run_save(r, &r->before);
                r->case1 = t1;
                r->pass = 1;
                *next = t0;
                return 1;
            }
            return first_case(w, &s, next);
        case MODEL_VAR_WHEEL:
            if (w->w >= 1) {
                // A selected case that does not exist draws nothing from the switch: the walk goes
                // on after the table instead of falling back to case 0.
                if ((uint32_t)w->w < s.n)
                    return case_target(w, &s, (uint32_t)w->w, ASSET_ERR_WHEEL_CASE, next);
                *next = s.end;
                return 1;
            }
            return first_case(w, &s, next);
        default:
            break;
        }
    } else if (code == MODEL_CMD_SWITCH && w->z >= 0) {
        if ((uint32_t)w->z < s.n)
            return case_target(w, &s, (uint32_t)w->z, ASSET_ERR_CASE, next);
    }
    // General rule when nothing above chose a case: take the first case for these walks, otherwise
    // run on after the table.
    if ((code == MODEL_CMD_SWITCH && w->x) || (code == MODEL_CMD_FIGURE_SWITCH && w->mode == ASSET_MODE_SKINNED))
        return first_case(w, &s, next);
    *next = s.end;
    return 1;
}

/* ---- the program loop ---- */

static int run_command(AssetWalker *w, Run *r, int code, uint64_t *next)
{
    const uint8_t *b = w->bytes;
    uint64_t op = r->pos + 1;
    uint64_t size = w->size;
// Returns from run_command itself when fewer than n operand bytes are left, so it must come before
// any read of the operands.
#define NEED(n, err)                                                                                                   \
    do {                                                                                                               \
        if (!plat_range_ok(size, op, (n)))                                                                             \
            return asset_fail(w, (err));                                                                               \
    } while (0)
    float f[16];
    int8_t layout = model_operands.bytes[code];
    uint64_t skip = layout > 0 ? (uint64_t)layout : 0;
    switch (code) {
    case MODEL_CMD_CALL:
        NEED(1, ASSET_ERR_OPERANDS);
        if (!call_record(w, r, b[op]))
            return 0;
        break;
    case MODEL_CMD_CALL_LONG:
        NEED(2, ASSET_ERR_OPERANDS);
        if (!call_record(w, r, plat_read_u16le(b + op)))
            return 0;
        break;
    case MODEL_CMD_DRAW:
        NEED(1, ASSET_ERR_OPERANDS);
        if (!draw_object(w, r, b[op]))
            return 0;
        break;
    case MODEL_CMD_DRAW_LONG:
        NEED(2, ASSET_ERR_OPERANDS);
        if (!draw_object(w, r, plat_read_u16le(b + op)))
            return 0;
        break;
    case MODEL_CMD_SWITCH:
    case MODEL_CMD_FIGURE_SWITCH:
        return do_switch(w, r, code, next);
    case MODEL_CMD_SKIP_BLOCK:
        // The u16 length sits 18 bytes after the code and counts from its own place. For a code at
        // 100 holding 12 at 118, the walk continues at 130.
        NEED(19, ASSET_ERR_SKIP_BLOCK);
        *next = r->pos + 18 + plat_read_u16le(b + r->pos + 18);
        return 1;
    case MODEL_CMD_JUMP:
        NEED(1, ASSET_ERR_OPERANDS);
        // The distance counts from the operand, so 1 is the smallest that clears it: a code at 50
        // with operand 6 goes to 51 + 6 = 57. The long form needs at least 2 for the same reason.
        if (b[op] < 1)
            return asset_fail(w, ASSET_ERR_JUMP_SHORT);
        *next = op + b[op];
        return 1;
    case MODEL_CMD_JUMP_LONG:
        NEED(2, ASSET_ERR_OPERANDS);
        if (plat_read_u16le(b + op) < 2)
            return asset_fail(w, ASSET_ERR_JUMP_LONG);
        *next = op + plat_read_u16le(b + op);
        return 1;
    case MODEL_CMD_SKIP_LIST:
        NEED(1, ASSET_ERR_SKIP_LIST);
        // A count byte, that many 12-byte entries and two closing bytes: a count of 3 gives 1 + 36
        // + 2 = 39 bytes. The count itself is checked first, since it has to be read to know the
        // rest.
        skip = 1 + (uint64_t)b[op] * 12 + 2;
        NEED(skip, ASSET_ERR_SKIP_LIST);
        break;
    case MODEL_CMD_PUSH:
        // The copy goes to depth + 1, which must still be inside the array.
        if (r->depth + 1 >= ASSET_STACK_LEVELS)
            return asset_fail(w, ASSET_ERR_PUSH);
        r->stack[r->depth + 1] = r->stack[r->depth];
        r->depth++;
        break;
    case MODEL_CMD_POP:
        // A pop with nothing pushed is ignored and keeps the base matrix.
        if (r->depth > 0)
            r->depth--;
        break;
    case MODEL_CMD_LOAD_MATRIX:
        if (!read_floats(w, op, 16, f, ASSET_ERR_LOAD_SHORT, ASSET_ERR_LOAD_VALUE))
            return 0;
        record_transform(w, code, f, 16);
        memcpy(r->stack[r->depth].m, f, sizeof f);
        // A loaded matrix has no tie to the old one, so the level starts again at 0. Multiplying,
        // moving, scaling and rotating keep the level.
        r->stack[r->depth].level = 0;
        break;
    case MODEL_CMD_MULTIPLY_MATRIX:
        if (!read_floats(w, op, 16, f, ASSET_ERR_LOAD_SHORT, ASSET_ERR_LOAD_VALUE))
            return 0;
        record_transform(w, code, f, 16);
        if (!apply_matrix(w, r, f, ASSET_ERR_LOAD_VALUE))
            return 0;
        break;
    case MODEL_CMD_TRANSLATE:
    case MODEL_CMD_SCALE: {
        float v[3];
        if (!read_floats(w, op, 3, v, ASSET_ERR_TRANSLATE_SHORT, ASSET_ERR_TRANSLATE_VALUE))
            return 0;
        record_transform(w, code, v, 3);
        float m[16];
        memcpy(m, identity, sizeof m);
        if (code == MODEL_CMD_TRANSLATE) {
            m[12] = v[0];
            m[13] = v[1];
            m[14] = v[2];
        } else {
            m[0] = v[0];
            m[5] = v[1];
            m[10] = v[2];
        }
        if (!apply_matrix(w, r, m, ASSET_ERR_TRANSLATE_VALUE))
            return 0;
        break;
    }
    case MODEL_CMD_ROTATE: {
        float v[4];
        if (!read_floats(w, op, 4, v, ASSET_ERR_ROTATE, ASSET_ERR_ROTATE))
            return 0;
        record_transform(w, code, v, 4);
        float m[16];
        // The operands are the angle in degrees and then the axis. A zero axis gives the identity,
        // so the command has no effect instead of failing.
        asset_rotation_matrix(m, v[0], v[1], v[2], v[3]);
        if (!apply_matrix(w, r, m, ASSET_ERR_ROTATE))
            return 0;
        break;
    }
    case MODEL_CMD_ROTATE_X:
    case MODEL_CMD_ROTATE_Y:
    case MODEL_CMD_ROTATE_Z: {
        float a;
        if (!read_floats(w, op, 1, &a, ASSET_ERR_ROTATE_AXIS, ASSET_ERR_ROTATE_AXIS))
            return 0;
        record_transform(w, code, &a, 1);
        float m[16];
        asset_rotation_matrix(m, a, code == MODEL_CMD_ROTATE_X ? 1.0f : 0.0f, code == MODEL_CMD_ROTATE_Y ? 1.0f : 0.0f,
                              code == MODEL_CMD_ROTATE_Z ? 1.0f : 0.0f);
        if (!apply_matrix(w, r, m, ASSET_ERR_ROTATE_AXIS))
            return 0;
        break;
    }
    case MODEL_CMD_STATE_247_ON:
    case MODEL_CMD_STATE_247_OFF:
        r->state[7] = code == MODEL_CMD_STATE_247_ON;
        break;
    case MODEL_CMD_STATE_248_ON:
    case MODEL_CMD_STATE_248_OFF:
        r->state[8] = code == MODEL_CMD_STATE_248_ON;
        break;
    case MODEL_CMD_STATE_251_ON:
    case MODEL_CMD_STATE_251_OFF:
        r->state[11] = code == MODEL_CMD_STATE_251_ON;
        break;
    case MODEL_CMD_STATE_246_OFF:
    case MODEL_CMD_STATE_246_ON:
        r->state[6] = code == MODEL_CMD_STATE_246_ON;
        break;
    case MODEL_CMD_STATE_254:
        NEED(1, ASSET_ERR_STATE_254);
        r->state[14] = b[op];
        break;
    case MODEL_CMD_STATE_255:
        NEED(1, ASSET_ERR_STATE_255);
        r->state[15] = b[op];
        break;
    case MODEL_CMD_STATE_249:
        NEED(2, ASSET_ERR_STATE_249);
        r->state[9] = b[op];
        r->state[10] = b[op + 1];
        break;
    case MODEL_CMD_STATE_244:
        NEED(2, ASSET_ERR_STATE_244);
        r->state[4] = b[op];
        r->state[5] = b[op + 1];
        break;
    case MODEL_CMD_STATE_252:
        NEED(1, ASSET_ERR_STATE_252);
        // Only operand 5 turns the byte on; any other value stores 0.
        r->state[12] = b[op] == 5;
        break;
    case MODEL_CMD_STATE_WORD:
        NEED(4, ASSET_ERR_STATE_WORD);
        // The low byte is always 1, the u16 fills bits 8 to 23 and the third byte the top. Operand
        // bytes 34 12 56 (hex) give 0x56123401; the fourth is stepped over unread.
        r->state_word = 1u | (plat_read_u16le(b + op) << 8) | ((uint32_t)b[op + 2] << 24);
        break;
    case MODEL_CMD_SAVE_STATE_WORD:
        // There is one slot, not a stack: a second save overwrites the first, and a restore
        // without a save gives 0.
        r->saved_word = r->state_word;
        break;
    case MODEL_CMD_RESTORE_STATE_WORD:
        r->state_word = r->saved_word;
        break;
    case MODEL_CMD_STATE_240:
        NEED(4, ASSET_ERR_STATE_240);
        memcpy(r->state, b + op, 4);
        break;
    case MODEL_CMD_TEXTURE_SET:
        NEED(1, ASSET_ERR_SET_SHORT);
        r->set = b[op];
        r->set2 = -1;
        break;
    case MODEL_CMD_TEXTURE_SET_LONG:
        NEED(2, ASSET_ERR_SET_SHORT);
        r->set = (int)plat_read_u16le(b + op);
        r->set2 = -1;
        break;
    case MODEL_CMD_SIDE_ON:
        r->side_flag = 1;
        // With the flag on, byte 13 is 1 for side 2 and 2 for side 1; with it off, it is 0. The
        // flip and side commands below keep the same rule.
        r->state[13] = r->side == 2 ? 1 : 2;
        break;
    case MODEL_CMD_SIDE_OFF:
        r->side_flag = 0;
        r->state[13] = 0;
        break;
    case MODEL_CMD_SIDE_FLIP: {
        int old = r->side;
        r->side = 3 - r->side;
        // Tests the old side: if it was 1 the new one is 2, which stores 1. With the flag off the
        // byte is already 0 and only side changes.
        if (r->side_flag)
            r->state[13] = old == 1 ? 1 : 2;
        break;
    }
    case MODEL_CMD_SIDE_TWO:
    case MODEL_CMD_SIDE_ONE:
        r->side = code == MODEL_CMD_SIDE_TWO ? 2 : 1;
        r->state[13] = r->side_flag ? (code == MODEL_CMD_SIDE_TWO ? 1 : 2) : 0;
        break;
    case MODEL_CMD_FIGURE_ID:
        NEED(2, ASSET_ERR_FIGURE_ID_SHORT);
        // Only these two modes insist on the id found by asset_check_figure_program; in others any
        // id is accepted, and the flag is raised all the same.
        if ((w->mode == ASSET_MODE_DRIVER || w->mode == ASSET_MODE_CREW) && plat_read_u16le(b + op) != w->want_id2)
            return asset_fail(w, ASSET_ERR_FIGURE_ID);
        w->figure_flag = 1;
        break;
    case MODEL_CMD_TEXTURE_KIND:
    case MODEL_CMD_TEXTURE_KIND_LONG: {
        uint32_t kind;
        if (code == MODEL_CMD_TEXTURE_KIND) {
            NEED(1, ASSET_ERR_KIND_SHORT);
            kind = b[op];
        } else {
            NEED(2, ASSET_ERR_KIND_SHORT);
            kind = plat_read_u16le(b + op);
        }
        r->set = -1;
        r->set2 = -1;
        // Kind 2 takes the last switch variable as the set and the next number as its alternative.
        // With 5 sets, variable 3 gives sets 3 and 4, while variable 4 gives set 4 and no
        // alternative.
        if (w->x && kind == 2) {
            if (r->last_var < 0 || r->last_var >= w->set_count)
                return asset_fail(w, ASSET_ERR_KIND_SET);
            r->set = r->last_var;
            r->set2 = r->last_var + 1 < w->set_count ? r->last_var + 1 : -1;
        }
        break;
    }
    default:
        // Codes that are in the table but have no case above end here and are stepped over like
        // the rest.
        if (layout != MODEL_OPERANDS_UNKNOWN)
            break;
        w->model->skipped++;
        // Only the first unknown code is kept with its position; -1 means none has been seen.
        if (w->report->unknown_command == -1) {
            w->report->unknown_command = code;
            w->report->unknown_position = r->pos;
        }
        return asset_fail(w, ASSET_ERR_UNKNOWN);
    }
#undef NEED
    // For codes without a case this is the only range check on their operands.
    if (!plat_range_ok(size, op, skip))
        return asset_fail(w, ASSET_ERR_OPERANDS);
    *next = op + skip;
    return 1;
}

// Runs one program to its end command and returns 1, or 0 after a failure. texture_set is read at
// the start and written back only on success. Triangles already drawn are not taken back here when
// a later command fails.
int asset_run_model_program(AssetWalker *w, uint64_t program, int *texture_set)
{
    Run run;
    Run *r = &run;
    run_start(r, program, *texture_set);
    for (;;) {
        /* the two-case pass of car files: case 0, then case 1 up to where
         * case 0 left the switch, then on with case 0's state */
        if (r->pass == 1 && r->pos == r->case1) {
            r->pass = 0;
        } else if (r->pass == 1 && r->pos > r->case1) {
            r->resume = r->pos;
            run_save(r, &r->after);
            run_restore(r, &r->before);
            r->pass = 2;
            r->pos = r->case1;
        } else if (r->pass == 2 && r->pos == r->resume) {
            run_restore(r, &r->after);
            r->pass = 0;
        }
        // The position is tested before the byte is read. Running off the model, too many steps
        // and a spent work budget all end in the same error.
        if (r->pos >= w->size || r->steps >= ASSET_MAX_STEPS || !asset_work(w, 1)) {
            // -2 marks a program that ran away, unless an unknown command was noted before it.
            if (w->report->unknown_command == -1)
                w->report->unknown_command = -2;
            return asset_fail(w, ASSET_ERR_RUNAWAY);
        }
        int code = w->bytes[r->pos];
        w->report->command_counts[code]++;
        r->steps++;
        if (code == MODEL_CMD_END) {
            *texture_set = r->set;
            return 1;
        }
        uint64_t next;
        if (!run_command(w, r, code, &next))
            return 0;
        r->pos = next;
    }
}

/* ---- figure programs ---- */

/* The NUL-terminated name at `offset`, or NULL when it runs off the model. */
static const char *model_name(const AssetWalker *w, uint64_t offset)
{
    if (offset >= w->size || !memchr(w->bytes + offset, 0, w->size - offset))
        return NULL;
    return (const char *)w->bytes + offset;
}

// Checks that a record's figure program has the one accepted shape, then takes from it the two ids
// the walker will demand and the blend or time factor. Returns 0 when anything differs. The record
// number is used as given, so the caller must pass a valid one.
int asset_check_figure_program(AssetWalker *w, uint32_t record)
{
    const uint8_t *b = w->bytes;
    uint64_t records = plat_read_u32le(b + MDLS_RECORDS);
    uint32_t offset = plat_read_u32le(b + records + (uint64_t)record * MDLS_RECORD_SIZE + 36);
    // All bits set means the record has no figure program.
    if (offset == 0xFFFFFFFFu)
        return 0;
    uint64_t p = (uint64_t)plat_read_u32le(b + MDLS_FIGURE_AREA) + offset;
    if (!plat_range_ok(w->size, p, 35))
        return 0;
    const uint8_t *f = b + p;
    // at and want run in parallel: byte at[i] of the program must equal want[i]. The bytes left
    // out are the values checked or read below, so both lists must keep the same length.
    static const uint8_t at[] = {0, 1, 2, 5, 10, 11, 14, 17, 18, 21, 24, 29, 30, 33, 34};
    static const uint8_t want[] = {32, 1, 18, 17, 130, 19, 16, 140, 20, 16, 17, 132, 20, 35, 0};
    for (size_t i = 0; i < sizeof at; i++)
        if (f[at[i]] != want[i])
            return 0;
    if (plat_read_u16le(f + 12) != 2 || plat_read_u16le(f + 15) != 2 || plat_read_u16le(f + 22) != 2)
        return 0;
    // The check on f[4] requires the top two bits of the u16 at offset 3 to be set; the mask then
    // drops them. Bytes 05 C1 (hex) give 0xC105 and so node 0x105.
    if (plat_read_f32le(f + 25) != 1.0f || f[4] < 0xC0)
        return 0;
    uint32_t node = (((uint32_t)f[4] << 8) | f[3]) & 0x3FFF;

    uint32_t names = plat_read_u16le(b + MDLS_NODE_COUNT);
    uint64_t table = plat_read_u32le(b + MDLS_NODES);
    if (!plat_range_ok(w->size, table, (uint64_t)names * 8))
        return 0;
    const char *last = NULL;
    int has_time = 0;
    // Goes through all the entries even after a match: one unreadable name refuses the program,
    // and when several entries carry the node number the last one counts.
    for (uint32_t i = 0; i < names; i++) {
        const uint8_t *e = b + table + (uint64_t)i * 8;
        const char *name = model_name(w, plat_read_u32le(e));
        if (!name)
            return 0;
        if (plat_read_u16le(e + 6) == node)
            last = name;
        if (strcmp(name, "time") == 0)
            has_time = 1;
    }
    // A driver program has to hang on one of the two grasp nodes. Any other mode needs node 0 and
    // a node named time somewhere in the table.
    if (w->load_mode == ASSET_MODE_DRIVER) {
        if (!last || (strcmp(last, "leftGrasp") != 0 && strcmp(last, "rightGrasp") != 0))
            return 0;
    } else if (node != 0 || !has_time) {
        return 0;
    }
    float factor = plat_read_f32le(f + 6);
    // The accepted range is above 0 and up to 4; a driver's factor must also stay below 1.
    if (!isfinite(factor) || !(factor > 0.0f) || factor > 4.0f)
        return 0;
    if (w->load_mode == ASSET_MODE_DRIVER && !(factor < 1.0f))
        return 0;
    uint32_t bound = plat_read_u16le(b + MDLS_ID_BOUND);
    // Stored for do_switch and the figure-id command, which compare them while the program runs.
    w->want_id1 = plat_read_u16le(f + 19);
    w->want_id2 = plat_read_u16le(f + 31);
    if (w->want_id1 >= bound || w->want_id2 >= bound)
        return 0;
    AssetModel *m = w->model;
    // The same number serves as time factor for a crew model, with blending fixed at 1, and as
    // blend factor otherwise, with the time factor at 0.
    m->blend_factor = w->load_mode == ASSET_MODE_CREW ? 1.0f : factor;
    m->time_factor = w->load_mode == ASSET_MODE_CREW ? factor : 0.0f;
    return asset_model_start_skins(m);
}
