/* The disc music index ads.inf: its playlists by name and slot, and the
 * texts of its track records, against hand-made and broken indexes. */
#include "music_test_support.h"

#include "tools/fixture/fixture.h"

#include <string.h>

namespace
{

// Writes `v` least significant byte first, over bytes that must already exist: `at` + 4 may not
// exceed the size.
void put32(std::vector<uint8_t> &b, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; i++)
        b[at + i] = (uint8_t)(v >> (8 * i));
}

/* the slot of "racing" (third in the name list) */
const size_t kRacingSlot = 20 + 2 * 8;

} // namespace

TEST(BgmIndex, PlaylistsAreFoundByTheirSlot)
{
    // Each broken index below is a copy of this one with a single rule broken, so a refusal points
    // to that rule.
    std::vector<uint8_t> good = fixture_mads({racing_playlist(3), {"last_goal", {{"z.ads", "", "", ""}}}});
    std::vector<uint8_t> version = good, few_slots = good, zero = good, many = good, past = good, magic = good;
    put32(version, 4, 3);
    put32(few_slots, 12, 2); /* "racing" is slot 2 */
    put32(zero, kRacingSlot + 4, 0);
    put32(many, kRacingSlot + 4, 257);
    // Three records of 24 bytes take 72 bytes; starting 71 before the end, the last one runs a
    // single byte over.
    put32(past, kRacingSlot, (uint32_t)good.size() - 3 * 24 + 1);
    magic[0] = 'X';
    std::vector<uint8_t> two_slots = good;
    // The 28 bytes left hold the 20-byte header and slot 0, while the slot of "racing" starts at
    // 36. The slot count is set high enough to pass, which leaves the size check to refuse it.
    two_slots.resize(20 + 8);
    put32(two_slots, 12, 27); /* slot 2's bytes lie past the end */
    const struct {
        const char *what;
        const std::vector<uint8_t> *index;
        const char *name;
        uint32_t count;
    } cases[] = {
        {"racing", &good, "racing", 3},
        {"the last name", &good, "last_goal", 1},
        {"an empty slot", &good, "goal", 0},
        {"a name not in the list", &good, "racer", 0},
        {"version 3", &version, "racing", 0},
        {"its slot beyond the count", &few_slots, "racing", 0},
        {"its slot past the end", &two_slots, "racing", 0},
        {"count 0", &zero, "racing", 0},
        {"count 257", &many, "racing", 0},
        {"records past the end", &past, "racing", 0},
        {"another magic", &magic, "racing", 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.what);
        // Starting from 99 shows that a failed search sets the count to 0 itself and doesn't leave
        // the caller's value.
        uint32_t count = 99, records = 99;
        int found = bgm_index_find_playlist(c.index->data(), c.index->size(), c.name, &count, &records);
        EXPECT_EQ(found, c.count > 0);
        EXPECT_EQ(count, c.count);
    }
    uint32_t count, records;
    // One byte short of the 20-byte header.
    EXPECT_FALSE(bgm_index_find_playlist(good.data(), 19, "racing", &count, &records));
    EXPECT_FALSE(bgm_index_find_playlist(good.data(), good.size(), nullptr, &count, &records));
}

TEST(BgmIndex, TextsMustEndInsideTheIndex)
{
    std::vector<uint8_t> index = fixture_mads({{"racing", {{"a.ads", "Title", "", "Third"}}}});
    uint32_t count, records;
    ASSERT_TRUE(bgm_index_find_playlist(index.data(), index.size(), "racing", &count, &records));
    // `records` is a byte offset from the start of the index. In a record the offsets of the texts
    // stand at 4 (file), 8 (title), 12 (artist) and 16 (third).
    const uint8_t *record = index.data() + records;
    EXPECT_STREQ(bgm_index_text(index.data(), index.size(), plat_read_u32le(record + 4)), "a.ads");
    EXPECT_EQ(bgm_index_text(index.data(), index.size(), 0), nullptr) << "offset 0: no text";
    // An offset equal to the size is the first one outside, with no byte left even for a NUL.
    EXPECT_EQ(bgm_index_text(index.data(), index.size(), (uint32_t)index.size()), nullptr);
    /* the last text without its NUL */
    std::vector<uint8_t> cut(index.begin(), index.end() - 1);
    EXPECT_EQ(bgm_index_text(cut.data(), cut.size(), plat_read_u32le(cut.data() + records + 16)), nullptr);
    // The cut harms only the text it touches; the title ends earlier and is still found.
    EXPECT_STREQ(bgm_index_text(cut.data(), cut.size(), plat_read_u32le(cut.data() + records + 8)), "Title");
}

TEST(BgmIndex, TrackInfoOfTheRacingPlaylist)
{
    std::vector<uint8_t> index = fixture_mads({{"racing", {{"a.ads", "Title", "", "Third"}}}});
    /* the title's offset pointed past the end: that text is left empty */
    uint32_t count, records;
    ASSERT_TRUE(bgm_index_find_playlist(index.data(), index.size(), "racing", &count, &records));
    // The record itself stays whole, so the call succeeds and "Third" still arrives. A bad offset
    // costs one text, not the track.
    put32(index, records + 8, 0x7FFFFFF0u);
    FixtureVolume v;
    v.add_path("/bgm/us/ads.inf", index, false);
    MusicDisc d(v);
    char texts[3][BGM_TRACK_INFO_TEXT];
    ASSERT_TRUE(music_get_track_info(d.disc, 0, texts));
    EXPECT_STREQ(texts[0], "");
    EXPECT_STREQ(texts[1], "");
    EXPECT_STREQ(texts[2], "Third");

    // The same index under another file name: without ads.inf the count is 0 and the track info
    // fails.
    FixtureVolume none;
    none.add_path("/bgm/us/other.inf", index, false);
    MusicDisc missing(none);
    EXPECT_EQ(music_count_tracks(missing.disc, "racing"), 0);
    EXPECT_FALSE(music_get_track_info(missing.disc, 0, texts));
}
