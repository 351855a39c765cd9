/*
 * game_test_env.h: a script machine with a capturing error sink and a
 * game object, with helpers to build script values, call members as the
 * scripts do, run assembled listings and look at payloads.
 */
#ifndef KIVO_TESTS_GAME_ENV_H
#define KIVO_TESTS_GAME_ENV_H

#include "adhoc/adhoc.h"
#include "game/game.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_adhoc.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

/* Gives each test a script machine of its own, with helpers that build values, call members, run
   listings and read results back, followed by byte builders for payloads and a fixture for the
   save state. Errors raised in the machine are collected in log, which saw() and all() search or
   print. Values made with str(), object() or array() are created in this machine's context, which
   lives only as long as the GameMachine. TreeView pairs such a machine with the save state's tree,
   so the same readers work on it. */
struct GameMachine {
    AdhocContext *vm;
    AdhocObject *game;
    std::vector<std::string> log;

    GameMachine()
    {
        vm = adhoc_create();
        /* The sink is given this object's address, so the machine must stay where it was built for
           as long as the context lives. */
        adhoc_set_error_sink(vm, [](void *user, const char *text) {
            static_cast<GameMachine *>(user)->log.push_back(text);
        }, this);
        /* The root module is the parent here, and the next step also stores the object as a
           member, so that scripts find it by name. */
        game = adhoc_new_object(vm, "game", adhoc_root_module(vm), nullptr, nullptr);
        set(adhoc_root_module(vm), "game", obj_value(game));
    }
    ~GameMachine() { adhoc_destroy(vm); }
    /* A copy would destroy the same context a second time, and its errors would still land in the
       first object's log. */
    GameMachine(const GameMachine &) = delete;
    GameMachine &operator=(const GameMachine &) = delete;

    /* --- values --- */
    static AdhocValue int_value(int64_t n)
    {
        AdhocValue v;
        adhoc_make_int(&v, n);
        return v;
    }
    /* Built as an int and then retagged, so the number stays in the integer payload and only the
       type seen by the callee differs. */
    static AdhocValue long_value(int64_t n)
    {
        AdhocValue v;
        adhoc_make_int(&v, n);
        v.tag = ADHOC_LONG;
        return v;
    }
    static AdhocValue float_value(double d)
    {
        AdhocValue v;
        adhoc_make_float(&v, d);
        return v;
    }
    static AdhocValue double_value(double d)
    {
        AdhocValue v;
        adhoc_make_double(&v, d);
        return v;
    }
    static AdhocValue nil_value()
    {
        AdhocValue v;
        adhoc_make_nil(&v);
        return v;
    }
    static AdhocValue obj_value(AdhocObject *o)
    {
        AdhocValue v;
        adhoc_make_object_value(&v, o);
        return v;
    }
    /* The length is passed along, so a zero byte inside the text does not end the string here. */
    AdhocValue str(const std::string &s)
    {
        AdhocValue v;
        adhoc_new_string_n(&v, vm, s.data(), s.size());
        return v;
    }
    /* Only creates the object; it becomes reachable by name once it is stored with set_obj(),
       which child() does in one step. */
    AdhocObject *object(const char *name, AdhocObject *parent = nullptr)
    {
        return adhoc_new_object(vm, name, parent, nullptr, nullptr);
    }
    AdhocObject *array(const std::vector<AdhocValue> &items)
    {
        AdhocObject *a = adhoc_new_array(vm);
        for (const AdhocValue &v : items)
            adhoc_array_push(vm, a, &v);
        return a;
    }
    AdhocObject *int_array(const std::vector<int64_t> &items)
    {
        std::vector<AdhocValue> values;
        for (int64_t n : items)
            values.push_back(int_value(n));
        return array(values);
    }
    void set(AdhocObject *o, const char *name, const AdhocValue &v) { adhoc_set_member(vm, o, name, &v); }
    void set_int(AdhocObject *o, const char *name, int64_t n) { set(o, name, int_value(n)); }
    void set_str(AdhocObject *o, const char *name, const std::string &s) { set(o, name, str(s)); }
    void set_obj(AdhocObject *o, const char *name, AdhocObject *value) { set(o, name, obj_value(value)); }
    /* a new plain object stored as a member */
    AdhocObject *child(AdhocObject *parent, const char *name)
    {
        AdhocObject *o = object(name, parent);
        set_obj(parent, name, o);
        return o;
    }

    /* --- reading --- */
    AdhocValue get(AdhocObject *o, const char *name)
    {
        AdhocValue v;
        adhoc_get_member(vm, o, name, &v);
        return v;
    }
    /* Only the return code counts; the value read is dropped. */
    bool has_own(AdhocObject *o, const char *name)
    {
        AdhocValue v;
        return adhoc_get_own_member(vm, o, name, &v) != 0;
    }
    AdhocObject *get_obj(AdhocObject *o, const char *name)
    {
        AdhocValue v = get(o, name);
        return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    }
    AdhocObject *get_array(AdhocObject *o, const char *name)
    {
        AdhocValue v = get(o, name);
        return adhoc_as_object(&v, ADHOC_KIND_ARRAY);
    }
    /* Reads the integer payload without looking at the tag, so the member must hold an integer
       value. */
    int64_t get_int(AdhocObject *o, const char *name) { return get(o, name).payload.i; }
    /* Anything that has no characters gives a marker text, so a comparison fails with a readable
       message instead of reading a null pointer. */
    std::string get_str(AdhocObject *o, const char *name)
    {
        AdhocValue v = get(o, name);
        return adhoc_string_chars(&v) ? std::string(adhoc_string_chars(&v), (size_t)adhoc_string_length(&v))
                                      : std::string("<not a string>");
    }
    /* Like get_int(), this takes the elements to be integers and does not check their tags. */
    std::vector<int64_t> ints(AdhocObject *array)
    {
        std::vector<int64_t> out;
        for (int32_t i = 0; i < adhoc_array_length(array); i++) {
            AdhocValue v;
            adhoc_array_get(&v, array, i);
            out.push_back(v.payload.i);
        }
        return out;
    }

    /* --- calling --- */
    /* calls the member as a script does; the result code of the call */
    int call(AdhocObject *o, const char *name, const std::vector<AdhocValue> &args, AdhocValue *out = nullptr)
    {
        /* Takes the return value when the caller passes no place for it. */
        AdhocValue result;
        int rc = adhoc_call_method(vm, o, name, (int32_t)args.size(), args.data(), out ? out : &result);
        return rc;
    }
    /* Matches a part of a logged message, so tests need not repeat its whole text. */
    bool saw(const std::string &text) const
    {
        for (const std::string &line : log)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }
    std::string all() const
    {
        std::string s;
        for (const std::string &line : log)
            s += line + "\n";
        return s;
    }

    /* runs a listing whose top unit sees `game` in the root module */
    int run(const std::string &listing)
    {
        std::string error;
        std::vector<uint8_t> bytes = fixture_adhoc_assemble(listing, &error);
        /* EXPECT is used because the fatal ASSERT forms cannot stand in a function that returns a
           value. Execution therefore goes on after a failure, and a unit that did not load ends in
           -99 below. */
        EXPECT_FALSE(bytes.empty()) << error;
        char message[128] = "";
        AdhocCodeUnit *unit = adhoc_load_script(bytes.data(), bytes.size(), message, sizeof message);
        EXPECT_NE(unit, nullptr) << message;
        return unit ? adhoc_run_script(vm, unit) : -99;
    }
    AdhocValue root(const char *name) { return get(adhoc_root_module(vm), name); }
};

/* The scripts' race record index for tests: a label's trailing number;
 * licence labels ("l0b0001"...) sit from 100 on. */
inline int32_t game_test_record_index(AdhocContext *vm, AdhocObject *, void *, int32_t argc, AdhocValue *argv,
                                      AdhocValue *out)
{
    const char *label = argc > 0 ? adhoc_string_chars(&argv[0]) : nullptr;
    if (!label)
        return adhoc_error(vm, "label required");
    /* Steps back over the trailing digits, leaving n at the first of them, or at the terminator
       when there are none. For "l0b0001" it stops after the "b", and "0001" is the number. */
    size_t n = std::strlen(label);
    while (n > 0 && label[n - 1] >= '0' && label[n - 1] <= '9')
        n--;
    /* A label starting with "l" counts as a licence unless its second letter is "a". So "l0b0001"
       gives 1 + 100 = 101, while a label without trailing digits gives -1 with no offset added. */
    int licence = label[0] == 'l' && label[1] != 'a';
    adhoc_make_int(out, label[n] ? std::atoi(label + n) + (licence ? 100 : 0) : -1);
    return 0;
}

/* payload bytes: "VX8G", version 1, then the value bytes */
inline std::vector<uint8_t> payload(const std::vector<uint8_t> &value)
{
    /* The version takes four bytes, low byte first, so the value bytes start at offset 8. */
    std::vector<uint8_t> p = {'V', 'X', '8', 'G', 1, 0, 0, 0};
    p.reserve(p.size() + value.size());
    for (uint8_t b : value)
        p.push_back(b);
    return p;
}

/* Adds the characters alone, with no length and no terminator; a caller that needs either must add
   it. */
inline void append_text(std::vector<uint8_t> &b, const std::string &s)
{
    for (char c : s)
        b.push_back((uint8_t)c);
}

/* Low byte first: 0x12345678 becomes 78 56 34 12. */
inline void append_u32(std::vector<uint8_t> &b, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b.push_back((uint8_t)(v >> (8 * i)));
}

/* the payload of a tree, or empty when the writer refuses it */
inline std::vector<uint8_t> serialized(const SaveValue *value)
{
    uint8_t *bytes = nullptr;
    size_t size = 0;
    if (!save_serialize_value(value, &bytes, &size))
        return {};
    /* The bytes are copied out so that the writer's buffer can be freed here and the caller owns
       nothing but the vector. */
    std::vector<uint8_t> out(bytes, bytes + size);
    std::free(bytes);
    return out;
}

/* the save state's tree pushed onto a fresh game object of another machine */
struct TreeView {
    GameMachine m;
    /* The push runs once, after m has built its game object, which is the object that receives the
       tree. */
    explicit TreeView() { save_push_game_to_vm(m.vm, m.game); }
};

/* the save state, opened for each test and reset after it */
class SaveStateTest : public ::testing::Test {
  protected:
    /* Opened with a null folder, so these tests name no place on disk. */
    void SetUp() override { save_open_folder(nullptr); }
    void TearDown() override
    {
        /* The save state and the race hooks are shared by the whole program, so both are cleared
           after each test, whether or not it set any hooks. */
        save_reset();
        game_set_race_hooks(nullptr);
    }
};

#endif
