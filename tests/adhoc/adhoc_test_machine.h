/*
 * adhoc_test_machine.h: a context with a capturing error sink, and
 * helpers to run listings and read what they left in the root module.
 */
#ifndef KIVO_TESTS_ADHOC_MACHINE_H
#define KIVO_TESTS_ADHOC_MACHINE_H

#include "adhoc/adhoc.h"
#include "tools/fixture/fixture_adhoc.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/* Gives a test a fresh script context whose diagnostics land in a vector, and runs assembler
   listings in it. A listing is assembled to bytes, loaded as a unit and run against the context;
   results come back as members of the root module, which the getters read by name. A listing
   therefore has to store there what a test wants to see, and set_root builds the lines for that. */
struct TestMachine {
    AdhocContext *ctx;
    std::vector<std::string> log;

    TestMachine()
    {
        ctx = adhoc_create();
        adhoc_set_error_sink(ctx, [](void *user, const char *text) {
            static_cast<TestMachine *>(user)->log.push_back(text);
        }, this);
    }
    ~TestMachine() { adhoc_destroy(ctx); }
    /* The error sink holds the address of this object, so a copy's messages would go to the first
       one and the context would be destroyed twice. */
    TestMachine(const TestMachine &) = delete;
    TestMachine &operator=(const TestMachine &) = delete;

    static AdhocCodeUnit *load(const std::string &listing)
    {
        std::string error;
        std::vector<uint8_t> bytes = fixture_adhoc_assemble(listing, &error);
        EXPECT_FALSE(bytes.empty()) << error;
        char message[128] = "";
        AdhocCodeUnit *unit = adhoc_load_script(bytes.data(), bytes.size(), message, sizeof message);
        EXPECT_NE(unit, nullptr) << message;
        return unit;
    }

    /* runs the instructions as the body of a top unit named "main" */
    int run_body(const std::string &body, uint32_t locals = 4)
    {
        return run("unit main [] locals " + std::to_string(locals) + " {\n" + body + "\n}\n");
    }

    int run(const std::string &listing)
    {
        AdhocCodeUnit *unit = load(listing);
        /* load records a failure without ending the test; -99 then tells a listing that did not
           load from the 0 of a finished run and the -1 of a failed one. */
        return unit ? adhoc_run_script(ctx, unit) : -99;
    }

    AdhocValue get(const char *name)
    {
        AdhocValue v;
        adhoc_get_own_member(ctx, adhoc_root_module(ctx), name, &v);
        return v;
    }

    AdhocObject *obj(const char *name, int kind)
    {
        AdhocValue v = get(name);
        return adhoc_as_object(&v, kind);
    }

    int64_t get_int(const char *name) { return get(name).payload.i; }
    int tag(const char *name) { return get(name).tag; }
    std::string text(const char *name)
    {
        AdhocValue v = get(name);
        char buffer[64];
        const char *t = adhoc_value_to_text(&v, buffer, sizeof buffer);
        /* A string is copied by its stored length, so a zero byte inside does not cut it short. */
        return adhoc_string_chars(&v) ? std::string(t, (size_t)adhoc_string_length(&v)) : std::string(t);
    }

    bool saw(const std::string &text) const
    {
        for (const std::string &line : log)
            if (line == text)
                return true;
        return false;
    }
    int count(const std::string &text) const
    {
        int n = 0;
        for (const std::string &line : log)
            n += line == text;
        return n;
    }
    std::string all() const
    {
        std::string s;
        for (const std::string &line : log)
            s += line + "\n";
        return s;
    }
};

/* `name = <instructions leaving one value>` as listing lines */
inline std::string set_root(const std::string &name, const std::string &value_code)
{
    /* With -1 the name is a root member; a slot number would make it a local, which get cannot
       see. */
    return "VARIABLE_PUSH [" + name + "] -1\n" + value_code + "\nASSIGN_POP\n";
}

#endif
