/* FlashFace flip-books: what the strict reader takes, what it refuses,
 * the items it builds and the frame chosen for a time. */
#include <gtest/gtest.h>

#include <math.h>
#include <string.h>

#include <functional>
#include <string>
#include <vector>

#include "tools/fixture/fixture_flash.h"
#include "ui/ui.h"

namespace {

std::vector<uint8_t> tex1_set(uint32_t w, uint32_t h, int textures = 1)
{
    return fixture_flash_tex1(w, h, textures);
}

StrbFixturePath rectangle_path(float x0, float y0, float x1, float y1)
{
    return fixture_flash_rectangle(x0, y0, x1, y1);
}

StrbFixture flipbook(int frames, bool loop)
{
    return fixture_flash_book(frames, loop);
}

// Puts the bytes together low byte first, whatever the host's own order. There is no range check:
// at + 3 has to be inside b.
uint32_t rd32(const std::vector<uint8_t> &b, size_t at)
{
    return (uint32_t)b[at] | (uint32_t)b[at + 1] << 8 | (uint32_t)b[at + 2] << 16 | (uint32_t)b[at + 3] << 24;
}

// The counterpart of rd32: 513 is written as 1, 2, 0, 0.
void wr32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

void wrf(std::vector<uint8_t> &b, size_t at, float f)
{
    uint32_t v;
    // Copies the float's bits; a cast would turn 0.002 into the integer 0.
    memcpy(&v, &f, 4);
    wr32(b, at, v);
}

/* Offset of keyframe `k` of placement 0 of sprite 0. */
size_t keyframe_at(const std::vector<uint8_t> &b, uint32_t k)
{
    // Follows the file's offsets: word 48 of the header to the sprite row, its first word to the
    // placement row, and word 24 of that to the keyframes, which are 36 bytes each. Keyframe 1 is
    // thus 36 bytes after keyframe 0.
    uint32_t sprite = rd32(b, 48);
    uint32_t placement = rd32(b, sprite);
    return rd32(b, placement + 24) + 36u * k;
}

// Tells whether the reader takes the bytes, and checks on the way that a refusal leaves nothing in
// the set that a caller could use or free by mistake.
bool opens(const std::vector<uint8_t> &bytes)
{
    FlashFrameSet set;
    // The pattern makes sure that the zeros found after a refusal were written by the reader and
    // were not there before.
    memset(&set, 0xAB, sizeof set);
    int ok = flash_frames_open(bytes.data(), bytes.size(), &set);
    if (!ok) {
        FlashFrameSet zero;
        // memset clears the padding as well, which the byte comparison below includes.
        memset(&zero, 0, sizeof zero);
        EXPECT_EQ(memcmp(&set, &zero, sizeof set), 0) << "a refused set stays zeroed";
        return false;
    }
    flash_frames_free(&set);
    return true;
}

} // namespace

TEST(FlashFrames, BuildsItemsFromKeyframesAndColours)
{
    StrbFixture f = flipbook(3, false);
    // Only frame 1 is changed; frames 0 and 2 keep what the fixture gives them, so item 1 can be
    // compared on its own.
    StrbFixtureKeyframe &key = f.sprites[0].placements[0].keyframes[1];
    key.sx = 2.0f;
    key.sy = 0.5f;
    key.tx = 5.0f;
    key.ty = 7.0f;
    key.multiply = {{0x80, 0x40, 0x7F, 0x00}};
    std::vector<uint8_t> bytes = f.build();

    FlashFrameSet set;
    ASSERT_EQ(flash_frames_open(bytes.data(), bytes.size(), &set), 1);
    EXPECT_EQ(set.width, 100.0f);
    EXPECT_EQ(set.height, 50.0f);
    EXPECT_EQ(set.frame_rate, 30.0f);
    EXPECT_EQ(set.frame_count, 3u);
    EXPECT_EQ(set.image_count, 1u);
    // Three frames with one placement each give three items.
    EXPECT_EQ(set.item_count, 3u);
    // 0 stands for a book without a loop action.
    EXPECT_EQ(set.loop_length, 0u);
    EXPECT_EQ(set.images[0].used_width, 4u);
    // A frame does not hold items itself but names a run in the shared item array: frame 1 is the
    // single item at index 1.
    ASSERT_EQ(set.frames[1].first, 1u);
    ASSERT_EQ(set.frames[1].count, 1u);
    const FlashFrameItem &it = set.items[1];
    // The shape is 10 x 20 units, so the scales give 10 x 2 = 20 wide and 20 x 0.5 = 10 high,
    // placed at (5, 7).
    EXPECT_FLOAT_EQ(it.x, 5.0f);
    EXPECT_FLOAT_EQ(it.y, 7.0f);
    EXPECT_FLOAT_EQ(it.w, 20.0f);
    EXPECT_FLOAT_EQ(it.h, 10.0f);
    EXPECT_FLOAT_EQ(it.u0, 0.0f);
    EXPECT_FLOAT_EQ(it.u1, 1.0f);
    EXPECT_FLOAT_EQ(it.v0, 0.0f);
    EXPECT_FLOAT_EQ(it.v1, 1.0f);
    EXPECT_EQ(it.image, 0u);
    // File colours have 128 as full strength and are doubled with a cap at 255: 0x80 gives 256 and
    // is capped, 0x40 gives 128, 0x7F gives 254 and 0 stays 0.
    EXPECT_EQ(it.color[0], 255);
    EXPECT_EQ(it.color[1], 128);
    EXPECT_EQ(it.color[2], 254);
    EXPECT_EQ(it.color[3], 0);
    /* frame 2 keeps the default transform moved 2 units: colour 128 is full */
    EXPECT_FLOAT_EQ(set.items[2].x, 2.0f);
    EXPECT_EQ(set.items[2].color[3], 255);
    flash_frames_free(&set);
    // Freeing also clears the set, so it holds no pointer to released memory and reads as an empty
    // book.
    EXPECT_EQ(set.items, nullptr);
    EXPECT_EQ(set.frame_count, 0u);
}

TEST(FlashFrames, TextureCoordinatesScaleByTheUsedRegion)
{
    /* a 3 x 2 picture in a 4 x 2 texture: the matrix maps onto the full size */
    StrbFixture f = flipbook(1, false);
    f.bitmaps[0] = tex1_set(3, 2);
    std::vector<uint8_t> bytes = f.build();
    FlashFrameSet set;
    ASSERT_EQ(flash_frames_open(bytes.data(), bytes.size(), &set), 1);
    const AssetTexture &image = set.images[0];
    float fw = (float)image.width, uw = (float)image.used_width;
    float fh = (float)image.height, uh = (float)image.used_height;
    // Coordinates are counted in used widths, and the shape's right edge falls on the full width.
    // With a full width of 4 and a used width of 3 that is 4 / 3, which is more than 1.
    EXPECT_FLOAT_EQ(set.items[0].u1, fw / uw);
    EXPECT_FLOAT_EQ(set.items[0].v1, fh / uh);
    flash_frames_free(&set);
}

TEST(FlashFrames, FrameAtTime)
{
    std::vector<uint8_t> plain = flipbook(10, false).build();
    std::vector<uint8_t> looped = flipbook(10, true).build();
    FlashFrameSet a, b;
    ASSERT_EQ(flash_frames_open(plain.data(), plain.size(), &a), 1);
    ASSERT_EQ(flash_frames_open(looped.data(), looped.size(), &b), 1);
    // The last of the 10 frames carries the action that jumps back to the start and is not shown,
    // so the loop is 9 frames long.
    EXPECT_EQ(b.loop_length, 9u);

    // Times are turned into frames at 30 a second and then wrapped. Negative, NaN and infinite
    // times give frame 0. For 1e12 seconds the frame number is 3e13, far above what 32 bits hold,
    // so the remainder has to be taken in floating point before the result is narrowed; 3e13 is
    // still exact in a double.
    struct Case {
        double t;
        uint32_t plain, looped;
    } cases[] = {
        {1.0, 0, 3},        /* 30 mod 10, 30 mod 9 */
        {0.0, 0, 0},        {-1.0, 0, 0},    {NAN, 0, 0}, {INFINITY, 0, 0},
        {0.1, 3, 3},        {9.5 / 30, 9, 0}, /* frame 9 is only shown without the loop */
        {8.5 / 30, 8, 8},   {1e12, (uint32_t)fmod(3e13, 10), (uint32_t)fmod(3e13, 9)},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(flash_frames_frame_at(&a, c.t), c.plain) << c.t;
        EXPECT_EQ(flash_frames_frame_at(&b, c.t), c.looped) << c.t;
    }
    /* the looping book shows 0..8 in turn, the plain one 0..9 */
    for (int k = 0; k < 20; k++) {
        // Samples the middle of each frame, so that rounding in k / 30 cannot tip the time into
        // the frame before.
        double t = (k + 0.5) / 30.0;
        EXPECT_EQ(flash_frames_frame_at(&a, t), (uint32_t)(k % 10));
        EXPECT_EQ(flash_frames_frame_at(&b, t), (uint32_t)(k % 9));
    }
    EXPECT_EQ(flash_frames_frame_at(nullptr, 1.0), 0u);
    // A zeroed set has no frames, so taking a remainder by its frame count would divide by 0; the
    // answer has to be 0 before that.
    FlashFrameSet empty = {};
    EXPECT_EQ(flash_frames_frame_at(&empty, 1.0), 0u);
    flash_frames_free(&a);
    flash_frames_free(&b);
}

// The tolerance is about 0.001: a difference of 0.0009 is equal, one of 0.0011 is not.
TEST(FlashFrames, ApproxEqual)
{
    EXPECT_EQ(flash_approx_equal(1.0f, 1.0009f), 1);
    EXPECT_EQ(flash_approx_equal(1.0f, 1.0011f), 0);
    EXPECT_EQ(flash_approx_equal(NAN, NAN), 0);
    // Infinity minus infinity is NaN, and NaN is not below any tolerance, so even two equal
    // infinities count as different.
    EXPECT_EQ(flash_approx_equal(INFINITY, INFINITY), 0);
}

TEST(FlashFrames, AcceptsTheLoopActionAndPlainBooks)
{
    EXPECT_TRUE(opens(flipbook(1, false).build()));
    // Two frames are the fewest a looping book can have: one to show and one to carry the jump.
    EXPECT_TRUE(opens(flipbook(2, true).build()));
}

// Every case starts from a three-frame looping book that breaks no rule and spoils it in one
// respect, so a case that is accepted points straight at the check that failed.
TEST(FlashFrames, RefusesEveryBrokenRule)
{
    using Fix = std::function<void(StrbFixture &)>;
    using Patch = std::function<void(std::vector<uint8_t> &)>;
    struct Case {
        // A fix changes the fixture before it is built. A patch changes the finished bytes, for
        // values that the builder works out by itself or that the fixture has no field for.
        const char *what;
        Fix fix;
        Patch patch;
    };
    // The return type has to be spelled out as a reference; a deduced one would be a copy, and the
    // edits in the cases would be lost.
    auto seg = [](StrbFixture &f, int i) -> StrbFixtureSegment & { return f.shapes[0].layers[0][0].paths[0].segments[i]; };
    std::vector<Case> cases = {
        {"curve segment", [&](StrbFixture &f) { seg(f, 1).kind = 1; }, nullptr},
        {"control off the midpoint", [&](StrbFixture &f) { seg(f, 1).cx += 0.5f; }, nullptr},
        {"diagonal edge",
         [&](StrbFixture &f) {
             /* (10,0) -> (0,20) straight across */
             StrbFixturePath p;
             // All four corners are visited once and the path ends where it began, so only the two
             // diagonal edges are wrong.
             float pts[4][2] = {{10, 0}, {0, 20}, {10, 20}, {0, 0}};
             float px = 0, py = 0;
             for (auto &c : pts) {
                 // The control point is set to the middle of the edge, so the midpoint rule holds
                 // and cannot be what refuses the path.
                 p.segments.push_back({0, (px + c[0]) / 2, (py + c[1]) / 2, c[0], c[1]});
                 px = c[0], py = c[1];
             }
             f.shapes[0].layers[0][0].paths[0] = p;
         },
         nullptr},
        {"corner visited twice",
         [&](StrbFixture &f) {
             StrbFixturePath p;
             // Each edge runs along an axis here, but the path goes back and forth between two
             // corners and leaves the other two out.
             float pts[4][2] = {{10, 0}, {0, 0}, {10, 0}, {0, 0}};
             float px = 0, py = 0;
             for (auto &c : pts) {
                 p.segments.push_back({0, (px + c[0]) / 2, (py + c[1]) / 2, c[0], c[1]});
                 px = c[0], py = c[1];
             }
             f.shapes[0].layers[0][0].paths[0] = p;
         },
         nullptr},
        {"end point off the bounds", [&](StrbFixture &f) { f.shapes[0].bounds[2] = 12.0f; }, nullptr},
        {"three segments", [&](StrbFixture &f) { f.shapes[0].layers[0][0].paths[0].segments.pop_back(); }, nullptr},
        {"two paths",
         [&](StrbFixture &f) { f.shapes[0].layers[0][0].paths.push_back(f.shapes[0].layers[0][0].paths[0]); },
         nullptr},
        {"two layers", [&](StrbFixture &f) { f.shapes[0].layers.push_back(f.shapes[0].layers[0]); }, nullptr},
        {"two fill records",
         [&](StrbFixture &f) { f.shapes[0].layers[0].push_back(f.shapes[0].layers[0][0]); }, nullptr},
        {"solid fill", [](StrbFixture &f) { f.fill_styles[0].kind = 0; }, nullptr},
        {"bitmap index past the images", [](StrbFixture &f) { f.fill_styles[0].index = 1; }, nullptr},
        {"matrix index past the matrices", [](StrbFixture &f) { f.fill_styles[0].matrix = 1; }, nullptr},
        {"rotated matrix", [](StrbFixture &f) { f.matrices[0][1] = 0.01f; }, nullptr},
        {"empty bounds", [](StrbFixture &f) { f.shapes[0].bounds[2] = 0.0f; }, nullptr},
        {"bounds too large",
         [&](StrbFixture &f) {
             f.shapes[0].bounds[2] = 9000.0f;
             // The path is redrawn to match the new bounds; otherwise the corner check would
             // refuse the shape and its size would go untested.
             f.shapes[0].layers[0][0].paths[0] = rectangle_path(0, 0, 9000, 20);
         },
         nullptr},
        {"two textures in a bitmap", [](StrbFixture &f) { f.bitmaps[0] = tex1_set(4, 4, 2); }, nullptr},
        {"no bitmaps", [](StrbFixture &f) { f.bitmaps.clear(); }, nullptr},
        {"bitmap that is not Tex1", [](StrbFixture &f) { f.bitmaps[0] = std::vector<uint8_t>(64, 1); }, nullptr},
        {"two sprites", [](StrbFixture &f) { f.sprites.push_back(f.sprites[0]); }, nullptr},
        {"frame rate 0", [](StrbFixture &f) { f.frame_rate = 0.0f; }, nullptr},
        {"frame rate 241", [](StrbFixture &f) { f.frame_rate = 241.0f; }, nullptr},
        {"stage 8193 wide", [](StrbFixture &f) { f.width = 8193.0f; }, nullptr},
        {"stage height NaN", [](StrbFixture &f) { f.height = NAN; }, nullptr},
        {"frame lists short", [](StrbFixture &f) { f.sprites[0].frame_lists.pop_back(); }, nullptr},
        {"index past the placements", [](StrbFixture &f) { f.sprites[0].frame_lists[1] = {1}; }, nullptr},
        {"sprite placement", [](StrbFixture &f) { f.sprites[0].placements[0].kind = 2; }, nullptr},
        {"placement not live", [](StrbFixture &f) { f.sprites[0].placements[0].first = 1; }, nullptr},
        {"placement with an event", [](StrbFixture &f) { f.sprites[0].placements[0].events.push_back({2, 0}); },
         nullptr},
        {"placement without keyframes", [](StrbFixture &f) { f.sprites[0].placements[0].keyframes.clear(); },
         nullptr},
        {"scale x 0", [](StrbFixture &f) { f.sprites[0].placements[0].keyframes[2].sx = 0.0f; }, nullptr},
        {"scale y negative", [](StrbFixture &f) { f.sprites[0].placements[0].keyframes[0].sy = -1.0f; }, nullptr},
        {"translation infinite",
         [](StrbFixture &f) { f.sprites[0].placements[0].keyframes[0].tx = INFINITY; }, nullptr},
        {"depth falling",
         [](StrbFixture &f) {
             // The copy gets depth 4 and is listed after the original at depth 5, so the depths
             // fall along the list of frame 0.
             StrbFixturePlacement back = f.sprites[0].placements[0];
             f.sprites[0].placements[0].depth = 5;
             back.depth = 4;
             f.sprites[0].placements.push_back(back);
             f.sprites[0].frame_lists[0] = {0, 1};
         },
         nullptr},
        {"frame action at the wrong frame", [](StrbFixture &f) { f.sprites[0].frame_actions[0].first = 1; },
         nullptr},
        {"frame action without an action", [](StrbFixture &f) { f.actions.clear(); }, nullptr},
        {"action without a frame action", [](StrbFixture &f) { f.sprites[0].frame_actions.clear(); }, nullptr},
        {"loop action that stops", [](StrbFixture &f) { f.actions[0][5] = 0x07; }, nullptr},
        {"loop action one byte longer", [](StrbFixture &f) { f.actions[0].push_back(0); }, nullptr},
        {"two actions", [](StrbFixture &f) { f.actions.push_back(f.actions[0]); }, nullptr},
        {"second keyframe leading float 0.002", nullptr,
         [](std::vector<uint8_t> &b) { wrf(b, keyframe_at(b, 1), 0.002f); }},
        {"keyframe second float 1", nullptr, [](std::vector<uint8_t> &b) { wrf(b, keyframe_at(b, 0) + 4, 1.0f); }},
        {"file size field past the end", nullptr, [](std::vector<uint8_t> &b) { wr32(b, 8, (uint32_t)b.size() + 1); }},
        {"word at 4 not zero", nullptr, [](std::vector<uint8_t> &b) { wr32(b, 4, 1); }},
        {"bad magic", nullptr, [](std::vector<uint8_t> &b) { b[0] = 'X'; }},
        {"truncated", nullptr, [](std::vector<uint8_t> &b) {
             // The size field is lowered along with the data, so it agrees with the length and the
             // reader has to notice the missing bytes themselves.
             b.resize(b.size() - 8);
             wr32(b, 8, (uint32_t)b.size());
         }},
        {"shorter than 208 bytes", nullptr, [](std::vector<uint8_t> &b) { b.resize(200); }},
        {"frame list of 513 indexes", nullptr, [](std::vector<uint8_t> &b) {
             // Only the count of frame 0's list is changed: the sprite's word at 24 leads to the
             // list table, whose first row has its count at byte 4.
             uint32_t sprite = rd32(b, 48);
             wr32(b, rd32(b, sprite + 24) + 4, 513);
         }},
        {"frame count 0", nullptr, [](std::vector<uint8_t> &b) {
             // Byte 32 holds the frame count and byte 28 the number of frame lists. Both become 0
             // so that they still agree and the zero itself is what gets refused.
             uint32_t sprite = rd32(b, 48);
             wr32(b, sprite + 32, 0);
             wr32(b, sprite + 28, 0);
         }},
    };
    for (const Case &c : cases) {
        // A fresh book for each case keeps the breaks from adding up.
        StrbFixture f = flipbook(3, true);
        if (c.fix)
            c.fix(f);
        std::vector<uint8_t> bytes = f.build();
        if (c.patch)
            c.patch(bytes);
        EXPECT_FALSE(opens(bytes)) << c.what;
    }
    EXPECT_FALSE(opens({}));
    FlashFrameSet set;
    // A null pointer with a length has to be refused before anything is read. It is called
    // directly because opens() takes a vector and cannot pass this pair.
    EXPECT_EQ(flash_frames_open(nullptr, 100, &set), 0);
}

// One frame less one for the jump would leave a loop of length 0, with nothing to show and the
// value that otherwise means "no loop".
TEST(FlashFrames, LoopActionNeedsTwoFrames)
{
    StrbFixture f = flipbook(1, true);
    EXPECT_FALSE(opens(f.build()));
}
