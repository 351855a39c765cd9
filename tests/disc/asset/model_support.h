/*
 * model_support.h: what the model tests share: loading a fixture
 * model with a report, and reading triangle positions.
 */
#ifndef KIVO_TESTS_DISC_MODEL_SUPPORT_H
#define KIVO_TESTS_DISC_MODEL_SUPPORT_H

#include "disc/asset/disc_asset.h"
#include "tools/fixture/fixture_model.h"

#include <array>
#include <memory>
#include <vector>

/* Lets unique_ptr release a model through asset_free_model. The deleter is not run for a null
   pointer, so a refused load needs no special case. */
struct ModelFree {
    void operator()(AssetModel *m) const { asset_free_model(m); }
};
using ModelPtr = std::unique_ptr<AssetModel, ModelFree>;

/* Keeps the report beside the model, so a test can read the error code when the model is null. */
struct LoadResult {
    ModelPtr model;
    AssetDecodeReport report;
};

/* The returned pointer is owned by the result from the moment it is loaded. The trailing arguments
   go to the loader unchanged. */
inline LoadResult load_ex(const std::vector<uint8_t> &file, int variant, int record, int mode, int x = 0, int y = 0,
                          int z = -1, int w = 0, float scale = ASSET_MODEL_SCALE)
{
    LoadResult r;
    r.model.reset(asset_load_model_ex(file.data(), file.size(), variant, record, &r.report, scale, mode, x, y, z, w));
    return r;
}

inline LoadResult load_plain(const std::vector<uint8_t> &file)
{
    return load_ex(file, -1, -1, ASSET_MODE_PLAIN);
}

/* A model of the given objects and one program per entry. */
inline std::vector<uint8_t> model_of(const std::vector<FixtureObject> &objects,
                                     const std::vector<std::vector<uint8_t>> &programs)
{
    FixtureMdls m;
    m.objects = objects;
    m.programs = programs;
    return fixture_mdls(m);
}

/* A flat square at height z0 with its corners in strip order: (x0, y0), then +x, then +y, then
   both. With x0 = 20 and size 1 it spans 20 to 21 in x. */
inline FixtureObject quad_object(float x0, float y0, float z0, float size = 1.0f)
{
    FixtureObject o;
    o.packets.push_back(fixture_quad_packet(
        {x0, y0, z0, x0 + size, y0, z0, x0, y0 + size, z0, x0 + size, y0 + size, z0}));
    return o;
}

/* The indices are not checked: t must be below triangle_count and v from 0 to 2. */
inline std::array<float, 3> pos(const AssetModel *m, int t, int v)
{
    const float *p = m->triangles[t].v[v].position;
    return {p[0], p[1], p[2]};
}

/* Geometric normal (b - a) x (c - a) of a triangle. */
inline std::array<float, 3> face_normal(const AssetModel *m, int t)
{
    auto a = pos(m, t, 0), b = pos(m, t, 1), c = pos(m, t, 2);
    float e1[3] = {b[0] - a[0], b[1] - a[1], b[2] - a[2]};
    float e2[3] = {c[0] - a[0], c[1] - a[1], c[2] - a[2]};
    /* Not normalised. The points (0,0,0), (1,0,0), (0,1,0) give (0, 0, 1), and swapping the last
       two turns the sign, which is what the mirroring test relies on. */
    return {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
}

#endif
