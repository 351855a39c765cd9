/*
 * strb_support.h: what the strb player tests share: a drawing table
 * that records every call, a host that records movie calls ("out") and
 * element callbacks, and opening a fixture movie from memory.
 */
#ifndef KIVO_TESTS_STRB_TEST_SUPPORT_H
#define KIVO_TESTS_STRB_TEST_SUPPORT_H

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_strb.h"
#include "ui/strb/strb_testing.h"

/* One recorded call, with unused fields left at zero. "quad" and "sheared" fill the rectangle, uv
   and colors[0]; "gradient" fills the rectangle and all four colors but no uv; "fill" has only
   points and colors[0]. */
struct StrbDrawCall {
    std::string kind; /* "quad", "gradient", "sheared", "fill" */
    void *texture = nullptr;
    float x = 0, y = 0, w = 0, h = 0;
    float uv[4] = {0, 0, 0, 0};
    float points[8] = {0};
    uint8_t colors[4][4] = {{0}};
};

/* The static inside an inline function gives one list shared by all sources that include this
   header. It outlives a single test, so strb_install_recorder empties it. */
inline std::vector<StrbDrawCall> &strb_calls()
{
    static std::vector<StrbDrawCall> calls;
    return calls;
}

/* Unlike the call list, this count is not reset by strb_install_recorder, so compare it with a
   value taken beforehand. */
inline int &strb_textures_made()
{
    static int count = 0;
    return count;
}

inline void strb_install_recorder()
{
    StrbVideo v = {};
    /* These lambdas capture nothing, which lets them convert to plain function pointers; that is
       why they reach their state through the shared accessors. The fake texture is a malloc block
       holding width and height, so free_texture has to use free. */
    v.create_texture = [](int w, int h, const uint8_t *) -> VideoTexture * {
        strb_textures_made()++;
        int *t = (int *)malloc(2 * sizeof(int));
        t[0] = w;
        t[1] = h;
        return (VideoTexture *)t;
    };
    v.free_texture = [](VideoTexture *t) { free(t); };
    v.draw_quad = [](VideoTexture *t, float x, float y, float w, float h, float s0, float t0, float s1, float t1,
                     const uint8_t *c) {
        StrbDrawCall call;
        call.kind = "quad";
        call.texture = t;
        call.x = x, call.y = y, call.w = w, call.h = h;
        call.uv[0] = s0, call.uv[1] = t0, call.uv[2] = s1, call.uv[3] = t1;
        memcpy(call.colors[0], c, 4);
        strb_calls().push_back(call);
    };
    v.draw_quad_gradient = [](VideoTexture *t, float x, float y, float w, float h, float, float, float, float,
                              const uint8_t c[4][4]) {
        StrbDrawCall call;
        call.kind = "gradient";
        call.texture = t;
        call.x = x, call.y = y, call.w = w, call.h = h;
        /* Four corners of four bytes each; the other callbacks receive a single color and copy 4
           bytes. */
        memcpy(call.colors, c, 16);
        strb_calls().push_back(call);
    };
    /* The two unnamed floats after the height are not recorded, so a test cannot check them
       through StrbDrawCall. */
    v.draw_quad_sheared = [](VideoTexture *t, float x, float y, float w, float h, float, float, float s0, float t0,
                             float s1, float t1, const uint8_t *c) {
        StrbDrawCall call;
        call.kind = "sheared";
        call.texture = t;
        call.x = x, call.y = y, call.w = w, call.h = h;
        call.uv[0] = s0, call.uv[1] = t0, call.uv[2] = s1, call.uv[3] = t1;
        memcpy(call.colors[0], c, 4);
        strb_calls().push_back(call);
    };
    v.fill_quad_points = [](const float p[8], const uint8_t *c) {
        StrbDrawCall call;
        call.kind = "fill";
        memcpy(call.points, p, sizeof(call.points));
        memcpy(call.colors[0], c, 4);
        strb_calls().push_back(call);
    };
    strb_set_video(&v);
    strb_calls().clear();
}

/* What a movie told the host through CallFunction "out", and elements. */
struct StrbRecorder {
    /* Arguments of successive "out" calls are appended to one flat list, so a call with two
       arguments adds two elements. */
    std::vector<StrbValue> out;
    std::vector<std::string> calls;
    std::vector<std::string> elements, element_paths;
    /* Needed by the "restart" call. StrbRecordedMovie sets it after the open returns, so it is
       still null while the frame-0 actions run during opening. */
    StrbPlayer *player = nullptr;
    /* Stays -1 until the movie calls "restart", which tells "not called" from a returned 0. */
    int restart_result = -1;
};

/* Returning 1 means `result` was written; 0 means there is no value, and the script then sees
   undefined. The name is recorded before it is compared, so unknown calls show up in `calls` too. */
inline int strb_record_call(void *user, const char *name, const StrbValue *args, int count, StrbValue *result)
{
    StrbRecorder *r = (StrbRecorder *)user;
    r->calls.push_back(name);
    if (strcmp(name, "out") == 0) {
        for (int i = 0; i < count; i++)
            r->out.push_back(args[i]);
        return 0;
    }
    if (strcmp(name, "restart") == 0) {
        r->restart_result = strb_restart(r->player);
        return 0;
    }
    if (strcmp(name, "seven") == 0) {
        strb_value_number(result, 7);
        return 1;
    }
    return 0;
}

/* The host keeps `r` as its user pointer, so the recorder must outlive the player that uses it. */
inline StrbHost strb_recording_host(StrbRecorder *r)
{
    StrbHost host = {};
    host.call = strb_record_call;
    host.user = r;
    host.element = [](void *user, const char *name, float, float, float, float, const uint8_t *) {
        ((StrbRecorder *)user)->elements.push_back(name);
    };
    host.element_path = [](void *user, const char *path, float, float, float, float, const uint8_t *) {
        ((StrbRecorder *)user)->element_paths.push_back(path);
    };
    return host;
}

/* The game's limits (the tests change single ones). */
inline StrbLimits strb_game_limits()
{
    /* The values are matched by position, so their order must follow the fields of StrbLimits. */
    return StrbLimits{STRB_RUN_BUDGET, STRB_DRAW_BUDGET, STRB_MAX_CLIPS, STRB_MAX_SLOTS};
}

inline StrbPlayer *strb_open_bytes_limited(const std::vector<uint8_t> &bytes, const StrbLimits &limits,
                                           const StrbHost *host = nullptr, const TextTable *table = nullptr)
{
    /* The image must be a malloc block because the player keeps it as `bytes`, which one test
       grows with realloc; it is not freed here. Asking for at least 1 byte avoids a null result
       for an empty image, and memcpy is skipped then because data() may be null. */
    uint8_t *copy = (uint8_t *)malloc(bytes.size() ? bytes.size() : 1);
    if (!bytes.empty())
        memcpy(copy, bytes.data(), bytes.size());
    return strb_open_image_limited(copy, bytes.size(), nullptr, "test.strb", table, "RaceDisplay", host, &limits);
}

inline StrbPlayer *strb_open_bytes(const std::vector<uint8_t> &bytes, const StrbHost *host = nullptr,
                                   const TextTable *table = nullptr)
{
    return strb_open_bytes_limited(bytes, strb_game_limits(), host, table);
}

/* A movie opened from `f` with a recording host, closed with the object. */
struct StrbRecordedMovie {
    StrbRecorder recorder;
    StrbPlayer *player = nullptr;
    explicit StrbRecordedMovie(const StrbFixture &f)
    {
        StrbHost host = strb_recording_host(&recorder);
        player = strb_open_bytes(f.build(), &host);
        recorder.player = player;
    }
    /* The destructor body runs before the members are destroyed, so the recorder is still alive
       while the player closes. */
    ~StrbRecordedMovie() { strb_close(player); }
    /* A copy would close the same player twice, and its host would still point at the first
       object's recorder. */
    StrbRecordedMovie(const StrbRecordedMovie &) = delete;
    StrbRecordedMovie &operator=(const StrbRecordedMovie &) = delete;
};

/* A movie whose root runs `code` as its frame-0 action. */
inline StrbFixture strb_script_movie(const StrbActions &code)
{
    StrbFixture f;
    f.actions.push_back(code.bytes);
    StrbFixtureSprite root;
    /* Ties action 0, pushed just above, to frame 0 of the only sprite. */
    root.frame_actions.push_back({0, 0});
    f.sprites.push_back(root);
    return f;
}

/* out(value on the stack): CallFunction "out" with one argument. */
inline StrbActions &strb_emit_out(StrbActions &a)
{
    /* The value already on the stack becomes the argument; above it go the count 1 and then the
       name. The final 0x17 pops the call's result, so the sequence leaves nothing behind and can
       be repeated or looped. */
    return a.push_int(1).push_string("out").op(0x3D).op(0x17);
}

/* prefix followed by the decimal number */
inline std::string strb_test_name(const char *prefix, int n)
{
    char text[64];
    snprintf(text, sizeof(text), "%s%d", prefix, n);
    return text;
}

#endif
