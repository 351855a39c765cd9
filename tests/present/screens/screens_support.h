/*
 * screens_support.h: what the race screens' tests share: a test volume
 * holding the screens' movies and the race text, movies whose frame
 * actions call the screens' commands and keep the answers in root
 * variables, and argument tables for calling the handlers directly.
 */
#ifndef KIVO_TESTS_PRESENT_SCREENS_SUPPORT_H
#define KIVO_TESTS_PRESENT_SCREENS_SUPPORT_H

#include "disc/fs/disc_fs.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_hud.h"
#include "tools/fixture/fixture_strb.h"
#include "tools/fixture/fixture_volume.h"
#include "ui/strb/strb_testing.h"

#include <gtest/gtest.h>

#include <string.h>

#include <string>
#include <utility>
#include <vector>

/* One argument of a command called from a movie or a table. */
struct ScreenArg {
    int kind; /* STRB_NUMBER, STRB_STRING, STRB_BOOLEAN, STRB_UNDEFINED */
    double number;
    std::string text;
};

inline ScreenArg arg_number(double v) { return {STRB_NUMBER, v, ""}; }
inline ScreenArg arg_text(const std::string &s) { return {STRB_STRING, 0.0, s}; }
inline ScreenArg arg_bool(int v) { return {STRB_BOOLEAN, v ? 1.0 : 0.0, ""}; }

inline StrbValue screen_value(const ScreenArg &a)
{
    StrbValue v;
    memset(&v, 0, sizeof(v));
    v.kind = a.kind;
    v.number = a.number;
    snprintf(v.string, sizeof(v.string), "%s", a.text.c_str());
    return v;
}

/* Calls a handler with an argument table; `handled` gets its answer. */
inline StrbValue screen_call(StrbCallFn fn, void *user, const char *name, const std::vector<ScreenArg> &args,
                             int *handled = nullptr)
{
    std::vector<StrbValue> values;
    for (const ScreenArg &a : args)
        values.push_back(screen_value(a));
    StrbValue out;
    memset(&out, 0xAB, sizeof(out));
    int h = fn(user, name, values.data(), (int)values.size(), &out);
    if (handled)
        *handled = h;
    return out;
}

/* `variable = name(args...)` in action records. */
inline void movie_call(StrbActions &a, const std::string &variable, const std::string &name,
                       const std::vector<ScreenArg> &args)
{
    a.push_string(variable);
    for (size_t i = args.size(); i-- > 0;) {
        if (args[i].kind == STRB_STRING)
            a.push_string(args[i].text);
        else if (args[i].kind == STRB_BOOLEAN)
            a.push_bool(args[i].number != 0.0);
        else if (args[i].kind == STRB_UNDEFINED)
            a.push_undefined();
        else
            a.push_double(args[i].number);
    }
    a.push_int((int32_t)args.size());
    a.push_string(name);
    a.op(0x3D).op(0x1D);
}

/* A movie of `frames` frames at `rate` whose root runs `first` on frame 0
 * and `later` (when not empty) on every later frame. */
inline std::vector<uint8_t> movie_with_actions(const StrbActions &first, const StrbActions &later = StrbActions(),
                                               int frames = 1, float rate = 60.0f)
{
    StrbFixture f;
    f.frame_rate = rate;
    f.actions.push_back(first.bytes);
    StrbFixtureSprite root;
    root.frames = frames;
    root.frame_actions.push_back({0, 0});
    if (!later.bytes.empty()) {
        f.actions.push_back(later.bytes);
        for (int i = 1; i < frames; i++)
            root.frame_actions.push_back({(int16_t)i, 1});
    }
    f.sprites.push_back(root);
    return f.build();
}

/* A root variable of the movie (undefined when missing). */
inline StrbValue movie_variable(StrbPlayer *player, const char *name)
{
    StrbValue root = strb_resolve_path(player, "");
    return strb_get_member(player, &root, name);
}

/* A volume written to a temporary folder and opened. */
struct ScreenVolume {
    FixtureTempDir dir;
    FixtureVolume files;
    DiscVolume *volume = nullptr;

    void add(const std::string &path, const std::vector<uint8_t> &bytes) { files.add_path(path, bytes, false); }
    void add_race_text(const std::vector<std::pair<std::string, std::string>> &entries)
    {
        add("/rtext/raceUS.rt2", fixture_hud_race_text(entries));
    }
    DiscVolume *open()
    {
        if (files.entries.empty())
            add("/placeholder", {0});
        std::string path = dir.write("VX8.VOL", files.build());
        volume = disc_open_volume(path.c_str(), nullptr);
        return volume;
    }
    ~ScreenVolume() { disc_close_volume(volume); }
};

#endif
