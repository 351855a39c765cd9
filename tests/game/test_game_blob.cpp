/* Blobs: base64 pieces in a script array (RFC 4648 vectors), the option
 * blobs of the tree and the records kept as blobs on car objects. */
#include "game_test_env.h"

#include <cmath>
#include <cstring>

namespace {

// Stores bytes as base64 strings in script arrays and reads them back, first on bare objects, then
// through the save tree's option functions, then as car records built on the same blobs. The plain
// tests each make their own GameMachine, while the SaveStateTest ones work on the save tree that
// the save_ functions share, filling it by option calls or by a pull. A failed game_read_blob
// shows as a size of 0. This helper cuts the buffer to the returned size, so a failed read becomes
// an empty string.
std::string read_text(GameMachine &m, AdhocObject *o, const char *key, size_t capacity = 64)
{
    std::vector<uint8_t> out(capacity);
    size_t n = game_read_blob(m.vm, o, key, out.data(), out.size());
    return std::string(out.begin(), out.begin() + (long)n);
}

} // namespace

TEST(GameBlob, WriterStoresOnePieceOfStandardBase64)
{
    // Lengths 0 to 6 cover each remainder modulo 3: one byte left over ends in two '=' signs, two
    // bytes in one, none in no fill. "foob" is the full group "Zm9v" plus "Yg==" for the last
    // byte.
    static const struct {
        const char *bytes, *text;
    } kVectors[] = {
        {"", ""},         {"f", "Zg=="},         {"fo", "Zm8="},         {"foo", "Zm9v"},
        {"foob", "Zm9vYg=="}, {"fooba", "Zm9vYmE="}, {"foobar", "Zm9vYmFy"},
    };
    GameMachine m;
    AdhocObject *o = m.object("holder");
    // Each round writes to the same member, so a writer that appended to the old array would fail
    // the length check. Empty input must also leave one piece, an empty string, and not an empty
    // array.
    for (const auto &v : kVectors) {
        ASSERT_EQ(game_write_blob(m.vm, o, "b", v.bytes, strlen(v.bytes)), 1);
        AdhocObject *pieces = m.get_array(o, "b");
        ASSERT_EQ(adhoc_array_length(pieces), 1);
        AdhocValue piece;
        adhoc_array_get(&piece, pieces, 0);
        EXPECT_STREQ(adhoc_string_chars(&piece), v.text);
        EXPECT_EQ(read_text(m, o, "b"), v.bytes);
    }
    /* all byte values survive */
    uint8_t all[256], back[256];
    // Counting down puts the zero byte last and makes no byte equal to its index.
    for (int i = 0; i < 256; i++)
        all[i] = (uint8_t)(255 - i);
    ASSERT_EQ(game_write_blob(m.vm, o, "all", all, sizeof all), 1);
    ASSERT_EQ(game_read_blob(m.vm, o, "all", back, sizeof back), sizeof back);
    EXPECT_EQ(memcmp(all, back, sizeof all), 0);
}

TEST(GameBlob, ReaderTakesPiecesInOrderWithFillOnlyAtTheEnd)
{
    GameMachine m;
    AdhocObject *o = m.object("holder");
    const struct {
        std::vector<std::string> pieces;
        const char *bytes; /* null: the read fails */
    } kCases[] = {
        {{"Zm9v", "YmE="}, "fooba"},
        {{"Zm9v", "", "YmFy"}, "foobar"},
        {{}, ""},
        {{"Zm8=", "YmE="}, nullptr}, /* '=' before the last piece's end */
        {{"Zm=v"}, nullptr},
        {{"Z==="}, nullptr},
        {{"Zm9"}, nullptr},          /* not a multiple of 4 */
        {{"Zm9*"}, nullptr},         /* outside the alphabet */
        {{"Zm9v", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy",
          "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy", "YmFy"},
         nullptr},                   /* more bytes than the capacity */
    };
    for (const auto &c : kCases) {
        std::vector<AdhocValue> values;
        for (const std::string &p : c.pieces)
            values.push_back(m.str(p));
        m.set_obj(o, "b", m.array(values));
        // At 3 bytes a piece this buffer takes 21 pieces, 63 bytes; the last case has more, so the
        // read must fail and not return the part that fits.
        uint8_t out[64];
        size_t n = game_read_blob(m.vm, o, "b", out, sizeof out);
        // The empty array also gives n = 0, so the size alone does not tell an empty blob from a
        // failed read.
        if (c.bytes)
            EXPECT_EQ(std::string((const char *)out, n), c.bytes);
        else
            EXPECT_EQ(n, 0u) << c.pieces[0];
    }
    /* a piece that is not a string, or no array at all */
    m.set_obj(o, "b", m.array({m.str("Zm9v"), GameMachine::int_value(5)}));
    // "Zm9v" alone would fit these 8 bytes; the integer after it fails the whole read, so a good
    // first piece is not returned by itself.
    uint8_t out[8];
    EXPECT_EQ(game_read_blob(m.vm, o, "b", out, sizeof out), 0u);
    m.set_str(o, "b", "Zm9v");
    EXPECT_EQ(game_read_blob(m.vm, o, "b", out, sizeof out), 0u);
}

TEST_F(SaveStateTest, OptionBlobsDecodeToExactlyTheirCapacity)
{
    uint8_t playlist[2064];
    // An odd factor makes the low byte run through all 256 values before it repeats, so shifted or
    // lost bytes show in the comparison.
    for (size_t i = 0; i < sizeof playlist; i++)
        playlist[i] = (uint8_t)(i * 7);
    ASSERT_EQ(save_set_option_blob("bgm_playlist_kz7", playlist, sizeof playlist), 1);
    EXPECT_EQ(save_has_unsaved_changes(), 1);
    uint8_t back[2064];
    ASSERT_EQ(save_get_option_blob("bgm_playlist_kz7", back, sizeof back), 1);
    EXPECT_EQ(memcmp(back, playlist, sizeof back), 0);
    uint8_t shorter[2063], longer[2065];
    // Unlike game_read_blob, which returns the size it found, the option read needs the capacity
    // to equal the stored size: 2063 and 2065 both fail for 2064 bytes.
    EXPECT_EQ(save_get_option_blob("bgm_playlist_kz7", shorter, sizeof shorter), 0);
    EXPECT_EQ(save_get_option_blob("bgm_playlist_kz7", longer, sizeof longer), 0);
    EXPECT_EQ(save_get_option_blob("slide_playlist_kz7", back, sizeof back), 0);
    /* the tree holds it as the scripts do: one base64 piece under option */
    TreeView view;
    AdhocObject *option = view.m.get_obj(view.m.game, "option");
    ASSERT_NE(option, nullptr);
    EXPECT_EQ(game_read_blob(view.m.vm, option, "bgm_playlist_kz7", back, sizeof back), sizeof back);

    /* blobs as large as a tree string may hold; four of them pass 4 MiB
     * with their headers, which the writer refuses */
    std::vector<uint8_t> big((1u << 20) / 4 * 3);
    // The vector holds 1048576 / 4 * 3 = 786432 bytes, which encode to exactly 1048576 characters.
    // One byte more needs another group of four and passes the string limit.
    EXPECT_EQ(save_set_option_blob("too_big", big.data(), big.size() + 1), 0);
    for (const char *key : {"b1", "b2", "b3"})
        ASSERT_EQ(save_set_option_blob(key, big.data(), big.size()), 1);
    EXPECT_FALSE(serialized(save_game_tree()).empty());
    // The fourth set still succeeds because the total is not checked here but when the tree is
    // serialized, where an empty result means refusal.
    ASSERT_EQ(save_set_option_blob("b4", big.data(), big.size()), 1);
    EXPECT_TRUE(serialized(save_game_tree()).empty());

    save_reset();
    EXPECT_EQ(save_set_option_blob("bgm_playlist_kz7", playlist, sizeof playlist), 0);
}

TEST_F(SaveStateTest, OptionNumbersAndIntLists)
{
    const int32_t pads[16] = {9, -1, 15, 17, 16, 1, -1, 0, 2, 3, 10, 8, 7, 6, 4, 5};
    ASSERT_EQ(save_set_option_ints("pad_buttons_1p", pads, 16), 1);
    int32_t out[16] = {0};
    // The count must match the stored length, and a refused read leaves the buffer alone: out[0]
    // is still 0, not 9.
    EXPECT_EQ(save_get_option_ints("pad_buttons_1p", out, 15), 0);
    EXPECT_EQ(out[0], 0);
    ASSERT_EQ(save_get_option_ints("pad_buttons_1p", out, 16), 1);
    EXPECT_EQ(memcmp(out, pads, sizeof pads), 0);
    // pads has 16 numbers, so the refusal must come before the list is read, or the call would run
    // past its end.
    EXPECT_EQ(save_set_option_ints("big", pads, 100001), 0);
    EXPECT_EQ(save_set_option_ints(nullptr, pads, 1), 0);
    EXPECT_EQ(save_get_option_number("missing", 7.5), 7.5);
    EXPECT_EQ(save_auto_save_enabled(), 1);

    /* numbers of every kind, truncated and saturated as ints */
    GameMachine m;
    AdhocObject *option = m.child(m.game, "option");
    m.set(option, "auto_save", GameMachine::int_value(0));
    m.set(option, "menu_bgm_volume_raw", GameMachine::float_value(96.75));
    m.set(option, "vibration_1p", GameMachine::nil_value());
    // Read as ints, -2.9 loses its fraction and gives -2, 1e300 stops at INT32_MAX, -5000000000
    // stops at INT32_MIN and NaN gives 0. A plain cast of the out-of-range doubles would be
    // undefined behaviour.
    m.set_obj(option, "mixed", m.array({GameMachine::double_value(-2.9), GameMachine::double_value(1e300),
                                        GameMachine::long_value(-5000000000LL), GameMachine::double_value(NAN)}));
    m.set_obj(option, "with_text", m.array({GameMachine::int_value(1), m.str("2")}));
    ASSERT_EQ(save_pull_game_from_vm(m.vm, m.game, 0), 1);
    EXPECT_EQ(save_auto_save_enabled(), 0);
    EXPECT_EQ(save_get_option_number("menu_bgm_volume_raw", 120), 96.75);
    // The member is present but nil, which counts as no number, so the caller's fallback comes
    // back.
    EXPECT_EQ(save_get_option_number("vibration_1p", 1), 1);
    int32_t mixed[4];
    ASSERT_EQ(save_get_option_ints("mixed", mixed, 4), 1);
    EXPECT_EQ(mixed[0], -2);
    EXPECT_EQ(mixed[1], INT32_MAX);
    EXPECT_EQ(mixed[2], INT32_MIN);
    EXPECT_EQ(mixed[3], 0);
    EXPECT_EQ(save_get_option_ints("with_text", mixed, 2), 0);
}

TEST(GameBlob, FullCarRecordAndItsOilState)
{
    GameMachine m;
    AdhocObject *car = m.object("car");
    FullCarRecord record, back;
    for (size_t i = 0; i < sizeof record; i++)
        ((uint8_t *)&record)[i] = (uint8_t)(i ^ 0x5A);
    EXPECT_EQ(game_read_full_car(m.vm, car, &back), 0);
    ASSERT_EQ(game_write_blob(m.vm, car, "full_car_kz7", &record, sizeof record), 1);
    ASSERT_EQ(game_read_full_car(m.vm, car, &back), 1);
    EXPECT_EQ(memcmp(&back, &record, sizeof record), 0);

    /* a present oil_state of 32 numbers lies over the last 32 bytes */
    std::vector<int64_t> oil(32);
    for (int i = 0; i < 32; i++)
        oil[i] = 200 + i;
    m.set_obj(car, "oil_state", m.int_array(oil));
    ASSERT_EQ(game_read_full_car(m.vm, car, &back), 1);
    // The values 200 to 231 each fit a byte; the first lands at the offset and the last, 200 + 31,
    // in the record's final byte.
    EXPECT_EQ(((uint8_t *)&back)[GAME_OIL_STATE_OFFSET], 200);
    EXPECT_EQ(((uint8_t *)&back)[FULL_CAR_RECORD_SIZE - 1], 231);
    EXPECT_EQ(memcmp(&back, &record, GAME_OIL_STATE_OFFSET), 0);
    oil.pop_back();
    m.set_obj(car, "oil_state", m.int_array(oil)); /* 31 numbers: ignored */
    // The overlay is applied to the result and not to the stored blob, so the original last 32
    // bytes come back once the list is too short.
    ASSERT_EQ(game_read_full_car(m.vm, car, &back), 1);
    EXPECT_EQ(memcmp(&back, &record, sizeof record), 0);

    /* one byte short is no record */
    ASSERT_EQ(game_write_blob(m.vm, car, "full_car_kz7", &record, sizeof record - 1), 1);
    EXPECT_EQ(game_read_full_car(m.vm, car, &back), 0);
}

TEST(GameBlob, CompactUnitWithItsMembersLaidOver)
{
    GameMachine m;
    AdhocObject *car = m.object("car");
    uint8_t unit[32];
    // A car without the blob is no failure here, unlike the full record: the result is 1 and 32
    // zero bytes.
    ASSERT_EQ(game_read_compact_unit(m.vm, car, unit), 1);
    for (uint8_t b : unit)
        EXPECT_EQ(b, 0);
    uint8_t stored[32];
    // Each stored byte is 0xA0 plus its offset, so a later 0xA4 at index 4 shows that it came from
    // the blob.
    for (int i = 0; i < 32; i++)
        stored[i] = (uint8_t)(0xA0 + i);
    game_write_blob(m.vm, car, "compact_unit_kz7", stored, sizeof stored);
    m.set_int(car, "code", 0x12345678);
    m.set(car, "flags", GameMachine::long_value(0x0102030405060708LL));
    m.set_int(car, "odometer", 4000);
    m.set(car, "history", GameMachine::float_value(5)); /* not an int: not laid over */
    ASSERT_EQ(game_read_compact_unit(m.vm, car, unit), 1);
    // Members are laid over low byte first: code ends with 0x12 at index 3, flags fills 8 to 15,
    // and 4000, or 0x0FA0, puts 0xA0 at 20 and 0x0F at 21.
    EXPECT_EQ(unit[0], 0x78);
    EXPECT_EQ(unit[3], 0x12);
    EXPECT_EQ(unit[4], 0xA4); /* table kept */
    EXPECT_EQ(unit[8], 0x08);
    EXPECT_EQ(unit[15], 0x01);
    EXPECT_EQ(unit[20] | unit[21] << 8, 4000);
    EXPECT_EQ(unit[24], 0xB8);
    EXPECT_EQ(unit[31], 0xBF);
}
