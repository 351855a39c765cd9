/*
 * Exercises the interface between host code and scripts: native functions and classes, the hooks
 * of native types, member lookup, arrays, maps and diagnostics. Natives are called from small
 * listings or through adhoc_call, and what they and the hooks saw is left in a Calls or HookLog
 * record that the test then checks. record finds its Calls through the context's host pointer and
 * the logging hooks find theirs through a global, so these must be set before the first call. The
 * last test lets a hook run a script of its own in the middle of an instruction.
 */
#include "adhoc/adhoc_testing.h"
#include "adhoc_test_machine.h"

#include <cstring>

namespace {

// Apart from count, which adds up, the fields describe the latest call alone.
struct Calls {
    int count = 0;
    AdhocObject *receiver = nullptr;
    void *data = nullptr;
    std::vector<int> tags;
};

int32_t record(AdhocContext *ctx, AdhocObject *receiver, void *data, int32_t argc, AdhocValue *argv, AdhocValue *out)
{
    Calls *calls = static_cast<Calls *>(adhoc_host(ctx));
    calls->count++;
    calls->receiver = receiver;
    calls->data = data;
    calls->tags.clear();
    for (int32_t i = 0; i < argc; i++)
        calls->tags.push_back(argv[i].tag);
    adhoc_make_int(out, argc);
    return 0;
}

/* stores 99 through its fourth argument */
int32_t store_fourth(AdhocContext *ctx, AdhocObject *receiver, void *data, int32_t argc, AdhocValue *argv,
                     AdhocValue *out)
{
    AdhocValue v;
    adhoc_make_int(&v, 99);
    // With fewer than four arguments the result is -1, otherwise it is what the store answered.
    // The write reaches the caller's variable because argv[3] arrives as a reference.
    adhoc_make_int(out, argc >= 4 ? adhoc_assign_ref(ctx, &argv[3], &v) : -1);
    return 0;
}

int32_t failing(AdhocContext *ctx, AdhocObject *, void *, int32_t, AdhocValue *, AdhocValue *)
{
    // The result of adhoc_error is passed on as the native's own, which is how the failure reaches
    // the caller.
    return adhoc_error(ctx, "native refused");
}

} // namespace

TEST(AdhocHost, NativesReceiversAndByRef)
{
    TestMachine m;
    Calls calls;
    adhoc_set_host(m.ctx, &calls);
    AdhocObject *root = adhoc_root_module(m.ctx);
    AdhocValue fn, byref, bound, cls_value;
    adhoc_make_native(&fn, m.ctx, "rec", record, &calls);
    adhoc_set_member(m.ctx, root, "rec", &fn);
    adhoc_make_native_byref(&byref, m.ctx, "store4", store_fourth, nullptr, 8);
    adhoc_set_member(m.ctx, root, "store4", &byref);
    AdhocObject *cls = adhoc_new_object(m.ctx, "Holder", nullptr, nullptr, nullptr);
    cls->sub_kind = ADHOC_SUB_CLASS;
    adhoc_set_member(m.ctx, cls, "plain", &fn);
    // Binding fixes cls as the receiver. The same native stored as plain stays unbound and is
    // called with no receiver, even when reached through an instance.
    adhoc_bind_method(&bound, m.ctx, cls, &fn);
    adhoc_set_member(m.ctx, cls, "bound", &bound);
    adhoc_make_object_value(&cls_value, cls);
    adhoc_set_member(m.ctx, root, "Holder", &cls_value);

    // target is slot 1 in both the call and the later read, so got copies what the native stored.
    // h is made by calling the class object. x in slot 2 is left unset, which is why record sees
    // nil.
    ASSERT_EQ(m.run_body(R"(
        1: VARIABLE_EVAL [store4] -1
        1: INT_CONST 1
        1: INT_CONST 2
        1: VARIABLE_PUSH [three] 0
        1: VARIABLE_PUSH [target] 1
        1: CALL 4
        1: POP
    )" + set_root("got", "VARIABLE_EVAL [target] 1") + set_root("h", "VARIABLE_EVAL [Holder] -1\nCALL 0") + R"(
        2: VARIABLE_EVAL [h] -1
        2: ATTRIBUTE_EVAL [plain]
        2: VARIABLE_PUSH [x] 2
        2: CALL 1
        2: POP
    )"),
              0)
        << m.all();
    EXPECT_EQ(m.get_int("got"), 99);
    // Neither store4 nor the making of the Holder instance goes through record, so one call is
    // right.
    EXPECT_EQ(calls.count, 1);
    EXPECT_EQ(calls.receiver, nullptr);
    EXPECT_EQ(calls.data, &calls);
    ASSERT_EQ(calls.tags.size(), 1u);
    EXPECT_EQ(calls.tags[0], ADHOC_NIL); /* resolved, not the reference */

    EXPECT_EQ(m.run_body("3: VARIABLE_EVAL [h] -1\n3: ATTRIBUTE_EVAL [bound]\n3: CALL 0\n3: POP"), 0);
    EXPECT_EQ(calls.count, 2);
    EXPECT_EQ(calls.receiver, cls);

    /* adhoc_assign_ref refuses plain values */
    AdhocValue one;
    adhoc_make_int(&one, 1);
    EXPECT_EQ(adhoc_assign_ref(m.ctx, &one, &one), 0);
}

TEST(AdhocHost, NativeClassAndFailingNatives)
{
    TestMachine m;
    Calls calls;
    adhoc_set_host(m.ctx, &calls);
    AdhocObject *cls = adhoc_new_native_class(m.ctx, "Widget", record, nullptr);
    AdhocValue cv, bad;
    adhoc_make_object_value(&cv, cls);
    adhoc_set_member(m.ctx, adhoc_root_module(m.ctx), "Widget", &cv);
    adhoc_make_native(&bad, m.ctx, "bad", failing, nullptr);
    adhoc_set_member(m.ctx, adhoc_root_module(m.ctx), "bad", &bad);
    // Calling the class makes the instance, which is both the receiver and the result: the
    // argument count of 2 that record writes to out does not end up in w.
    ASSERT_EQ(m.run_body(set_root("w", "VARIABLE_EVAL [Widget] -1\nINT_CONST 5\nSTRING_CONST s\nCALL 2")), 0);
    AdhocObject *w = m.obj("w", ADHOC_KIND_OBJECT);
    ASSERT_NE(w, nullptr);
    EXPECT_EQ(adhoc_object_sub_kind(w), ADHOC_SUB_INSTANCE);
    EXPECT_EQ(calls.receiver, w);
    // The string argument comes tagged as an object, not with a string tag.
    EXPECT_EQ(calls.tags, (std::vector<int>{ADHOC_INT, ADHOC_OBJECT}));

    // The 4: in front of an instruction sets its source line, which the message repeats. The error
    // ends the run before the last store, hence -1 and a nil member.
    EXPECT_EQ(m.run_body("4: VARIABLE_EVAL [bad] -1\n4: CALL 0\n" + set_root("after", "INT_CONST 1")), -1);
    EXPECT_TRUE(m.saw("main:4: error: native refused"));
    EXPECT_EQ(m.tag("after"), ADHOC_NIL);

    /* before any run a native reports at "?" line 0 */
    TestMachine fresh;
    AdhocValue f, out;
    adhoc_make_native(&f, fresh.ctx, "bad", failing, nullptr);
    EXPECT_EQ(adhoc_call(fresh.ctx, &f, 0, nullptr, &out), -1);
    EXPECT_TRUE(fresh.saw("?:0: error: native refused")) << fresh.all();

    /* calls of things that are not functions only warn */
    AdhocValue nil, module, str;
    adhoc_make_nil(&nil);
    EXPECT_EQ(adhoc_call(fresh.ctx, &nil, 0, nullptr, &out), 0);
    adhoc_make_object_value(&module, adhoc_new_object(fresh.ctx, "mod", nullptr, nullptr, nullptr));
    EXPECT_EQ(adhoc_call(fresh.ctx, &module, 0, nullptr, &out), 0);
    adhoc_make_string(&str, fresh.ctx, "s");
    EXPECT_EQ(adhoc_call(fresh.ctx, &str, 0, nullptr, &out), 0);
    EXPECT_TRUE(fresh.saw("?:0: call of nil (engine function not provided?)"));
    EXPECT_TRUE(fresh.saw("?:0: call of module 'mod'"));
    EXPECT_TRUE(fresh.saw("?:0: call of a value that is not a function"));
}

namespace {

struct HookLog {
    std::vector<std::string> events;
};

// Points at a local of the test that uses the hooks, so it holds for that test alone and must be
// set before the first lookup or store.
HookLog *hook_log;

// 1 means out holds the value; 0 lets the lookup go on elsewhere. The name is logged first, so
// declined lookups show up too.
int32_t hook_get(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    hook_log->events.push_back(std::string("get ") + name);
    if (strcmp(name, "virtual") != 0)
        return 0;
    adhoc_make_int(out, 7);
    return 1;
}

// Answering 1 claims the store and the member is not written; 0 leaves the store to the runtime.
// The suffix shows which object is handed over: the instance being written to, not the class that
// carries the type.
int32_t hook_set(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *value)
{
    hook_log->events.push_back(std::string("set ") + name + (object->sub_kind == ADHOC_SUB_INSTANCE ? " instance" : ""));
    return strcmp(name, "taken") == 0;
}

// Logs and declines, so that resolving a reference goes on to hook_get and the log shows the order
// of the two.
int32_t hook_read(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    hook_log->events.push_back(std::string("read ") + name);
    return 0;
}

// The fields are positional: name, get, set, mark, finalize, one left null here, and read. get,
// set and read share a signature, so the compiler would not notice a swap.
const AdhocNativeType hook_type = {"Hooked", hook_get, hook_set, nullptr, nullptr, nullptr, hook_read};
const AdhocNativeType other_type = {"Other", nullptr, nullptr, nullptr, nullptr, nullptr, nullptr};

} // namespace

TEST(AdhocHost, MemberLookupAndStore)
{
    TestMachine m;
    HookLog log;
    hook_log = &log;
    AdhocObject *cls = adhoc_new_object(m.ctx, "Cls", nullptr, &hook_type, nullptr);
    cls->sub_kind = ADHOC_SUB_CLASS;
    AdhocObject *inst = adhoc_new_object(m.ctx, "Cls", nullptr, nullptr, nullptr);
    inst->sub_kind = ADHOC_SUB_INSTANCE;
    // inst has no type of its own; this link is what leads its lookups and stores to the hooks of
    // cls.
    inst->scope.class_link = cls;
    AdhocValue v, out, fn;
    adhoc_make_int(&v, 5);

    adhoc_set_member(m.ctx, inst, "taken", &v);
    EXPECT_FALSE(adhoc_get_own_member(m.ctx, inst, "taken", &out));
    adhoc_set_member(m.ctx, inst, "kept", &v);
    EXPECT_TRUE(adhoc_get_own_member(m.ctx, inst, "kept", &out));
    EXPECT_EQ(log.events, (std::vector<std::string>{"set taken instance", "set kept instance"}));

    EXPECT_TRUE(adhoc_get_member(m.ctx, inst, "virtual", &out));
    EXPECT_EQ(out.payload.i, 7);
    EXPECT_FALSE(adhoc_get_member(m.ctx, inst, "absent", &out));
    EXPECT_EQ(out.tag, ADHOC_NIL);
    // Nothing here stores this name and the hook declines it, so the runtime itself has to supply
    // it.
    EXPECT_TRUE(adhoc_get_member(m.ctx, inst, "defined", &out));

    /* methods come back bound to the object the lookup started at */
    AdhocObject *f = adhoc_new_object_record(m.ctx, ADHOC_KIND_FUNCTION);
    f->is_method = 1;
    adhoc_make_object_value(&fn, f);
    adhoc_define_member(cls, adhoc_intern(m.ctx, "method"), &fn);
    ASSERT_TRUE(adhoc_get_member(m.ctx, inst, "method", &out));
    ASSERT_NE(adhoc_as_object(&out, ADHOC_KIND_BOUND_METHOD), nullptr);
    EXPECT_EQ(out.payload.object->bound.self, inst);
    ASSERT_TRUE(adhoc_get_member(m.ctx, cls, "method", &out));
    EXPECT_EQ(out.payload.object->bound.self, cls);

    /* the read hook is asked first when a member reference is resolved */
    AdhocValue ref;
    adhoc_make_nil(&ref);
    ref.tag = ADHOC_MEMBER_REF;
    ref.container = cls;
    ref.member = adhoc_intern(m.ctx, "virtual");
    log.events.clear();
    adhoc_deref(m.ctx, &ref, &out);
    EXPECT_EQ(out.payload.i, 7);
    EXPECT_EQ(log.events, (std::vector<std::string>{"read virtual", "get virtual"}));

    // Setting the type an object already has is accepted; a different one is refused and the old
    // one stays.
    EXPECT_EQ(adhoc_set_object_type(cls, &hook_type), 1);
    EXPECT_EQ(adhoc_set_object_type(cls, &other_type), 0);
    EXPECT_EQ(adhoc_object_type(cls), &hook_type);

    AdhocValue str;
    adhoc_make_string(&str, m.ctx, "x");
    adhoc_set_member(m.ctx, str.payload.object, "a", &v);
    EXPECT_TRUE(m.saw("?:0: cannot set 'a' on a non-object"));

    /* order-keeping removal and copying */
    AdhocObject *a = adhoc_new_object(m.ctx, "a", nullptr, nullptr, nullptr);
    for (const char *name : {"p", "q", "r"})
        adhoc_set_member(m.ctx, a, name, &v);
    adhoc_remove_member(m.ctx, a, "p");
    EXPECT_STREQ(adhoc_member_name_at(a, 0), "q");
    EXPECT_STREQ(adhoc_member_name_at(a, 1), "r");
    AdhocObject *b = adhoc_new_object(m.ctx, "b", nullptr, nullptr, nullptr);
    // b already has a string under r, so copying q and r from a must overwrite it: two members,
    // not three, and r reads 5.
    adhoc_set_member(m.ctx, b, "r", &str);
    adhoc_copy_members(m.ctx, b, a);
    EXPECT_EQ(adhoc_count(b), 2);
    EXPECT_TRUE(adhoc_get_own_member(m.ctx, b, "r", &out));
    EXPECT_EQ(out.payload.i, 5);
}

TEST(AdhocHost, ArraysAndMaps)
{
    TestMachine m;
    AdhocObject *array = adhoc_new_array(m.ctx);
    AdhocValue one, d1, s, out;
    adhoc_make_int(&one, 1);
    adhoc_make_double(&d1, 1.0);
    adhoc_make_string(&s, m.ctx, "abc");
    adhoc_array_push(m.ctx, array, &one);
    // Index 1 is one past the end of a one-element array; set refuses it instead of appending.
    EXPECT_EQ(adhoc_array_set(array, 1, &one), 0);
    adhoc_array_get(&out, array, 1);
    EXPECT_EQ(out.tag, ADHOC_NIL);
    EXPECT_EQ(adhoc_array_set(array, 0, &s), 1);
    EXPECT_EQ(adhoc_array_length(array), 1);

    AdhocObject *map = adhoc_new_map(m.ctx);
    EXPECT_EQ(adhoc_map_insert(m.ctx, map, &d1, &s), 1);
    // 1.0 and 1 are the same key, so this insert answers 0 and the stored value stays "abc".
    EXPECT_EQ(adhoc_map_insert(m.ctx, map, &one, &one), 0);
    adhoc_item_at(&out, map, 0);
    EXPECT_STREQ(adhoc_string_chars(&out), "abc");
    EXPECT_EQ(adhoc_count(s.payload.object), 0);
    AdhocValue length;
    // length is answered by the lookup although the string has no stored members, as the count of
    // 0 shows.
    ASSERT_TRUE(adhoc_get_member(m.ctx, s.payload.object, "length", &length));
    EXPECT_EQ(length.payload.i, 3);
}

TEST(AdhocHost, Diagnostics)
{
    TestMachine m;
    // Longer than both limits: a report is cut to 511 characters, a warning's text to 399 besides
    // the position in front.
    std::string longer(600, 'x');
    adhoc_report(m.ctx, "%s", longer.c_str());
    ASSERT_EQ(m.log.size(), 1u);
    EXPECT_EQ(m.log[0].size(), 511u);
    adhoc_warn(m.ctx, "%s", longer.c_str());
    EXPECT_EQ(m.log.back(), "?:0: " + std::string(399, 'x'));
    // A warning with the same text was already given, so this one is dropped and the log stays at
    // 2 lines.
    adhoc_warn(m.ctx, "%s", longer.c_str());
    EXPECT_EQ(m.log.size(), 2u);

    /* varying warning texts never grow the table without end */
    for (int i = 0; i < 10000; i++)
        adhoc_warn(m.ctx, "index %d", i);
    EXPECT_LE(m.ctx->reported.count, (uint64_t)ADHOC_REPORTED_LIMIT);
    // Two earlier lines plus 10000 different ones: limiting the table must not cost a warning.
    EXPECT_EQ(m.log.size(), 10002u);

    AdhocContext *plain = adhoc_create();
    // A context without a sink writes its reports to standard error, with a prefix and a newline
    // added.
    testing::internal::CaptureStderr();
    adhoc_report(plain, "hello %d", 5);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "adhoc: hello 5\n");
    adhoc_destroy(plain);
}

namespace {

/* a get hook that runs script code itself, pushing far past the current
 * stack so that the value stack has to move */
int32_t reentrant_get(AdhocContext *ctx, AdhocObject *object, const char *name, AdhocValue *out)
{
    if (strcmp(name, "deep") != 0)
        return 0;
    std::string body = "unit inner [] {";
    // Nothing pops these constants, so the stack has to hold 3000 of them at once.
    for (int i = 0; i < 3000; i++)
        body += " INT_CONST 1";
    body += " }";
    std::vector<uint8_t> bytes = fixture_adhoc_assemble(body);
    AdhocCodeUnit *unit = adhoc_load_script(bytes.data(), bytes.size(), nullptr, 0);
    AdhocValue fn;
    AdhocObject *f = adhoc_new_object_record(ctx, ADHOC_KIND_FUNCTION);
    f->fn.unit = unit;
    f->fn.scope = adhoc_root_module(ctx);
    adhoc_prepare_unit(ctx, unit);
    adhoc_make_object_value(&fn, f);
    AdhocValue ignored;
    adhoc_call(ctx, &fn, 0, nullptr, &ignored);
    // The unit can go now that the call is over; f still points at it and must not be run again.
    adhoc_free_script(unit);
    // out is written after the stack may have moved, so whoever calls the hook must not pass a
    // pointer into the stack.
    adhoc_make_int(out, 42);
    return 1;
}

const AdhocNativeType reentrant_type = {"Reentrant", reentrant_get, nullptr, nullptr, nullptr, nullptr, nullptr};

} // namespace

TEST(AdhocHost, HooksThatRunScriptsWhileValuesAreResolved)
{
    TestMachine m;
    AdhocObject *o = adhoc_new_object(m.ctx, "re", nullptr, &reentrant_type, nullptr);
    AdhocValue ov;
    adhoc_make_object_value(&ov, o);
    adhoc_set_member(m.ctx, adhoc_root_module(m.ctx), "re", &ov);
    // ATTRIBUTE_PUSH leaves a reference, not a value, so the hook runs while ARRAY_CONST_OLD or
    // STRING_PUSH is resolving its operands. An instruction that kept a pointer into the old stack
    // across the hook would work on stale memory; getting 42, as a number and as text, shows that
    // the operands are found again.
    ASSERT_EQ(m.run_body(set_root("a", "VARIABLE_EVAL [re] -1\nATTRIBUTE_PUSH deep\nINT_CONST 1\nARRAY_CONST_OLD 2") +
                         set_root("s", "VARIABLE_EVAL [re] -1\nATTRIBUTE_PUSH deep\nSTRING_PUSH 1")),
              0)
        << m.all();
    AdhocValue first;
    adhoc_array_get(&first, m.obj("a", ADHOC_KIND_ARRAY), 0);
    EXPECT_EQ(first.payload.i, 42);
    EXPECT_EQ(m.text("s"), "42");
}
