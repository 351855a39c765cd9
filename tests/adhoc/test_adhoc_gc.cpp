/*
 * Checks when the collector runs, what it keeps and in which order it finalizes what it frees, and
 * also how the name table grows. The tests build objects straight through the host interface, hold
 * some of them by the root module, a pin or the value stack, and then compare object counts and
 * finalizer records. A collection does nothing below the context's gc_threshold, so a test either
 * makes enough garbage to pass the starting value of 20000 or sets the field to 0.
 */
#include "adhoc/adhoc_testing.h"
#include "adhoc_test_machine.h"

namespace {

struct Owned {
    // A count rather than a flag, so that finalizing one object twice would show.
    int finalized = 0;
    AdhocValue kept{};
};

// kept lives in host memory, which the collector does not walk by itself; without this call the
// object it refers to would be freed while its owner lives.
void owned_mark(AdhocContext *ctx, AdhocObject *object)
{
    Owned *o = static_cast<Owned *>(adhoc_object_user_data(object));
    adhoc_mark_value(ctx, &o->kept);
}

void owned_finalize(AdhocObject *object)
{
    static_cast<Owned *>(adhoc_object_user_data(object))->finalized++;
}

const AdhocNativeType owned_type = {"Owned", nullptr, nullptr, owned_mark, owned_finalize, nullptr, nullptr};

void make_garbage(AdhocContext *ctx, int n)
{
    for (int i = 0; i < n; i++)
        adhoc_new_array(ctx);
}

/* keeps n arrays alive from one root member */
void keep(AdhocContext *ctx, int n)
{
    // The holder is one of the n, hence the loop from 1: n = 5 makes the holder and 4 elements.
    AdhocObject *holder = adhoc_new_array(ctx);
    for (int i = 1; i < n; i++) {
        AdhocValue v;
        adhoc_make_object_value(&v, adhoc_new_array(ctx));
        adhoc_array_push(ctx, holder, &v);
    }
    AdhocValue hv;
    adhoc_make_object_value(&hv, holder);
    adhoc_set_member(ctx, adhoc_root_module(ctx), "kept", &hv);
}

} // namespace

TEST(AdhocGc, Threshold)
{
    struct Case {
        int kept;
        uint64_t threshold;
    } cases[] = {{15000, 30000}, {5000, 20000}};
    for (const Case &c : cases) {
        TestMachine m;
        EXPECT_EQ(adhoc_gc_threshold(m.ctx), 20000u);
        uint64_t base = adhoc_object_count(m.ctx);
        // The objects a new context already has are subtracted, so that c.kept survive in total.
        // With 20000 garbage arrays on top, the counts before collecting are 35000 and 25000, both
        // past 20000. The new threshold is twice the survivors but not under 20000: 15000 gives
        // 30000, while 5000 would give 10000 and stays at 20000.
        keep(m.ctx, c.kept - (int)base);
        make_garbage(m.ctx, 20000);
        adhoc_collect_garbage(m.ctx);
        EXPECT_EQ(adhoc_object_count(m.ctx), (uint64_t)c.kept);
        EXPECT_EQ(adhoc_gc_threshold(m.ctx), c.threshold);
    }
    /* below the threshold nothing happens */
    TestMachine m;
    make_garbage(m.ctx, 100);
    uint64_t n = adhoc_object_count(m.ctx);
    adhoc_collect_garbage(m.ctx);
    EXPECT_EQ(adhoc_object_count(m.ctx), n);
}

TEST(AdhocGc, PinsHooksAndFinalize)
{
    TestMachine m;
    Owned a, b;
    AdhocObject *pinned = adhoc_new_object(m.ctx, "pinned", nullptr, &owned_type, &a);
    AdhocObject *loose = adhoc_new_object(m.ctx, "loose", nullptr, &owned_type, &b);
    (void)loose;
    AdhocObject *held = adhoc_new_array(m.ctx);
    adhoc_make_object_value(&a.kept, held);
    AdhocValue pv;
    adhoc_make_object_value(&pv, pinned);
    adhoc_pin(m.ctx, &pv);
    // Pins are counted: two pins and one unpin leave one, enough to keep the object through the
    // first collection.
    adhoc_pin(m.ctx, &pv);
    adhoc_unpin(m.ctx, &pv);
    make_garbage(m.ctx, 20000);
    adhoc_collect_garbage(m.ctx);
    EXPECT_EQ(a.finalized, 0);
    EXPECT_EQ(b.finalized, 1);
    /* root module, the "Array" native, pinned object and what its hook marks */
    EXPECT_EQ(adhoc_object_count(m.ctx), 4u);
    adhoc_unpin(m.ctx, &pv);
    // Too few objects are left to reach the threshold, so it is set to 0 to make the collection
    // run.
    m.ctx->gc_threshold = 0;
    adhoc_collect_garbage(m.ctx);
    EXPECT_EQ(a.finalized, 1);
    EXPECT_EQ(b.finalized, 1);
    EXPECT_EQ(adhoc_object_count(m.ctx), 2u);
}

TEST(AdhocGc, FinalizeOnDestroyAndDuringScripts)
{
    // Declared outside the block because destroying the context runs the finalizer, which still
    // writes to it.
    Owned a;
    {
        TestMachine m;
        adhoc_new_object(m.ctx, "o", nullptr, &owned_type, &a);
    }
    EXPECT_EQ(a.finalized, 1);

    /* a collection asked for inside a script call does nothing */
    TestMachine m;
    // Static because the lambda is passed as a plain function pointer and so cannot capture a
    // local.
    static uint64_t seen;
    AdhocValue collect;
    adhoc_make_native(&collect, m.ctx, "collect",
                      [](AdhocContext *ctx, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *) -> int32_t {
                          ctx->gc_threshold = 0;
                          adhoc_collect_garbage(ctx);
                          seen = adhoc_object_count(ctx);
                          return 0;
                      },
                      nullptr);
    adhoc_set_member(m.ctx, adhoc_root_module(m.ctx), "collect", &collect);
    make_garbage(m.ctx, 50);
    uint64_t before = adhoc_object_count(m.ctx);
    ASSERT_EQ(m.run_body("VARIABLE_EVAL [collect] -1\nCALL 0\nPOP"), 0);
    // Had the nested collection run, the 50 unreachable arrays would be missing from this count.
    EXPECT_GE(seen, before);
}

TEST(AdhocGc, StackValuesAndDeepGraphs)
{
    TestMachine m;
    /* a member reference on the value stack keeps its container alive; a
     * variable reference keeps nothing */
    AdhocObject *container = adhoc_new_object(m.ctx, "c", nullptr, nullptr, nullptr);
    AdhocValue ref;
    // Nil first gives the value a defined state; the fields set next turn it into a reference to
    // member x of the container. No such member exists, yet the reference is enough to hold the
    // container.
    adhoc_make_nil(&ref);
    ref.tag = ADHOC_MEMBER_REF;
    ref.container = container;
    ref.member = adhoc_intern(m.ctx, "x");
    adhoc_push(m.ctx, &ref);
    /* a nesting far deeper than any native stack would take */
    AdhocObject *outer = adhoc_new_array(m.ctx);
    AdhocObject *cur = outer;
    for (int i = 0; i < 200000; i++) {
        AdhocObject *next = adhoc_new_map(m.ctx);
        AdhocValue k, v;
        adhoc_make_int(&k, i);
        adhoc_make_object_value(&v, next);
        // The first step goes into the array, the later ones into the map made just before.
        if (cur->kind == ADHOC_KIND_ARRAY)
            adhoc_array_push(m.ctx, cur, &v);
        else
            adhoc_map_insert(m.ctx, cur, &k, &v);
        cur = next;
    }
    AdhocValue ov;
    adhoc_make_object_value(&ov, outer);
    // The chain is pinned only after it is built. A collection started by allocation would have
    // lost it, so the count below also shows that creating objects does not collect by itself.
    adhoc_pin(m.ctx, &ov);
    m.ctx->gc_threshold = 0;
    adhoc_collect_garbage(m.ctx);
    /* root, Array, container, the array and its 200000 maps */
    EXPECT_EQ(adhoc_object_count(m.ctx), 200004u);
    // Emptying the stack drops the reference that held the container.
    m.ctx->stack_count = 0;
    adhoc_unpin(m.ctx, &ov);
    m.ctx->gc_threshold = 0;
    adhoc_collect_garbage(m.ctx);
    EXPECT_EQ(adhoc_object_count(m.ctx), 2u);
}

TEST(AdhocGc, Interning)
{
    AdhocNameTable table = {};
    int added = 0;
    const char *a = adhoc_intern_table_get(&table, "alpha", &added);
    EXPECT_EQ(added, 1);
    EXPECT_EQ(table.capacity, 1024u);
    EXPECT_EQ(adhoc_intern_table_get(&table, "alpha", &added), a);
    EXPECT_EQ(added, 0);
    // 511 names join alpha, which makes 512: half of 1024, still without growth. The 513th name
    // then doubles the table.
    for (int i = 1; i < 512; i++)
        adhoc_intern_table_get(&table, ("name" + std::to_string(i)).c_str(), nullptr);
    EXPECT_EQ(table.count, 512u);
    EXPECT_EQ(table.capacity, 1024u);
    adhoc_intern_table_get(&table, "one more", nullptr);
    EXPECT_EQ(table.capacity, 2048u);
    // This compares pointers, not text: a name must keep its address when the table grows, since
    // references hold the interned pointer.
    EXPECT_EQ(adhoc_intern_table_get(&table, "alpha", nullptr), a);
    adhoc_intern_table_free(&table);
}

namespace {

std::vector<std::string> finalized;

void named_finalize(AdhocObject *object)
{
    finalized.push_back(adhoc_object_name(object));
}

const AdhocNativeType named_type = {"Named", nullptr, nullptr, nullptr, named_finalize, nullptr, nullptr};

} // namespace

TEST(AdhocGc, ObjectsThatDieTogetherAreFinalizedNewestFirst)
{
    finalized.clear();
    {
        TestMachine m;
        /* a type given after creation counts from the object's creation */
        adhoc_new_object(m.ctx, "a", nullptr, &named_type, nullptr);
        AdhocObject *d = adhoc_new_object(m.ctx, "d", nullptr, nullptr, nullptr);
        adhoc_new_object(m.ctx, "b", nullptr, &named_type, nullptr);
        make_garbage(m.ctx, 5000);
        adhoc_new_object(m.ctx, "c", nullptr, &named_type, nullptr);
        // d was made between a and b, so it is finalized between b and a although its type came
        // after c.
        EXPECT_EQ(adhoc_set_object_type(d, &named_type), 1);
        AdhocObject *kept = adhoc_new_object(m.ctx, "kept", nullptr, &named_type, nullptr);
        AdhocValue kv;
        adhoc_make_object_value(&kv, kept);
        adhoc_pin(m.ctx, &kv);
        adhoc_new_object(m.ctx, "e", nullptr, &named_type, nullptr);
        make_garbage(m.ctx, 20000);
        adhoc_collect_garbage(m.ctx);
        EXPECT_EQ(finalized, (std::vector<std::string>{"e", "c", "b", "d", "a"}));
        /* the records of the dead are made again; what lives at the end is
         * finalized with the context, newest first as well */
        finalized.clear();
        adhoc_new_object(m.ctx, "f", nullptr, &named_type, nullptr);
        adhoc_new_object(m.ctx, "g", nullptr, &named_type, nullptr);
    }
    EXPECT_EQ(finalized, (std::vector<std::string>{"g", "f", "kept"}));
}
