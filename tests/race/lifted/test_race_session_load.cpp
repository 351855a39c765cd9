/*
 * The game image and the course in a session's guest image: CORE.VX8's
 * records copied where they name, and refused whole-heartedly when they
 * lie; the course's runway block and driving-line file placed where the
 * game keeps them.
 */
#include <cstdlib>
#include <cstring>
#include <vector>

#include <gtest/gtest.h>

#include "disc/data/disc_data.h"
#include "race/lifted/race_session_state.h"
#include "tests/race/lifted/race_session_test.h"
#include "tools/fixture/fixture_core.h"

namespace {

// Written by core_image as a little-endian address, a length and then `length` bytes of `fill`;
// the address is an offset into the guest image.
struct Record {
    uint32_t address, length;
    uint8_t fill;
};

/* An unpacked image: the header with its check word, then the records
 * and `stray` bytes after them. */
std::vector<uint8_t> core_image(const std::vector<Record> &records, size_t stray = 0, uint32_t magic = CORE_IMAGE_MAGIC)
{
    std::vector<uint8_t> image(CORE_RECORDS_START, 0);
    std::memcpy(image.data() + 256, &magic, 4);
    for (const Record &r : records) {
        // Kept as an offset, not a pointer, because the resize below may move the buffer.
        size_t at = image.size();
        image.resize(at + 8, 0);
        std::memcpy(image.data() + at, &r.address, 4);
        std::memcpy(image.data() + at + 4, &r.length, 4);
        /* the data of a lying length is only what the image holds */
        if (r.length < 0x10000)
            image.insert(image.end(), r.length, r.fill);
    }
    // With 7 stray bytes the tail is one short of a record's 8-byte address and length, so the
    // loader has to stop there and still succeed.
    image.insert(image.end(), stray, 0xEE);
    return image;
}

struct CoreCase {
    const char *name;
    std::vector<uint8_t> file; /* empty: no CORE.VX8 */
    const char *message;       /* null: loads */
};

TEST(RaceSessionCore, LoadsRecordsAndRefusesLyingOnes)
{
    // The second record ends at 0x1FFFFE0 + 0x20 = 0x2000000, the highest end that still loads;
    // the refused record at 0x1FFFFF0 ends 0x10 beyond it.
    std::vector<uint8_t> good = fixture_core_container(core_image({{0x1000, 16, 0x11}, {0x1FFFFE0, 0x20, 0x22}}, 7));
    std::vector<uint8_t> wrong_mark = good;
    wrong_mark[1] = 2;
    std::vector<uint8_t> short_stream = good;
    // The size field at the front still promises the whole image, so the stream now ends before
    // that many bytes have come out.
    short_stream.resize(short_stream.size() - 8);
    // The wrapping cases need care with 32-bit sums: 0xFFFFFFF0 + 0x20 comes to 0x10, and a length
    // of 0xFFFFFFF8 plus the 8 bytes before the data comes to 0. Both would look in range if only
    // the sum were compared.
    const CoreCase cases[] = {
        {"last record 7 bytes before the end", good, nullptr},
        {"no CORE.VX8", {}, "no CORE.VX8 on the disc"},
        {"5 bytes", {1, 1, 0, 0, 0}, "no CORE.VX8 on the disc"},
        {"bytes 0 and 1 not both 1", wrong_mark, "no CORE.VX8 on the disc"},
        {"size field one more", fixture_core_container(core_image({{0x1000, 16, 1}}), 0), nullptr},
        {"size field lies", fixture_core_container(core_image({{0x1000, 16, 1}}), 400), "CORE.VX8: cannot unpack (another disc?)"},
        {"short stream", short_stream, "CORE.VX8: cannot unpack (another disc?)"},
        {"wrong check word", fixture_core_container(core_image({}, 0, 0x176265B4u)),
         "CORE.VX8: cannot unpack (another disc?)"},
        {"below 300 bytes", fixture_core_container(std::vector<uint8_t>(299, 0)), "CORE.VX8: cannot unpack (another disc?)"},
        {"record past the image end", fixture_core_container(core_image({{0x1000, 16, 1}, {0x1FFFFF0, 0x20, 2}})),
         "CORE.VX8: record out of range"},
        {"record wrapping", fixture_core_container(core_image({{0xFFFFFFF0u, 0x20, 2}})), "CORE.VX8: record out of range"},
        {"record data past the unpacked size", fixture_core_container(core_image({{0x1000, 0xFFFFFFF8u, 0}})),
         "CORE.VX8: record out of range"},
    };
    std::vector<uint8_t> guest(GUEST_IMAGE_SIZE);
    for (const CoreCase &c : cases) {
        RaceDisc disc;
        disc.core = c.file;
        std::string path = disc.write();
        // One buffer serves all the cases, so it is cleared here; otherwise bytes copied by an
        // earlier case could satisfy the checks of a later one.
        std::fill(guest.begin(), guest.end(), 0);
        char msg[128] = "x";
        int ok = race_session_load_core(guest.data(), path.c_str(), msg, sizeof msg);
        if (!c.message) {
            EXPECT_EQ(ok, 1) << c.name << ": " << msg;
            // This compares the file's contents: `good` fills this record with 0x11, the size
            // field case with 1. 0x100F below is the last of the 16 bytes.
            EXPECT_EQ(guest[0x1000], c.file == good ? 0x11 : 1) << c.name;
            EXPECT_EQ(guest[0x100F], c.file == good ? 0x11 : 1) << c.name;
            if (c.file == good) {
                EXPECT_EQ(guest[0x1FFFFE0], 0x22) << c.name;
                EXPECT_EQ(guest[0x1FFFFFF], 0x22) << c.name;
            }
        } else {
            EXPECT_EQ(ok, 0) << c.name;
            EXPECT_STREQ(msg, c.message) << c.name;
        }
    }
}

TEST(RaceSessionCore, RecordsBeforeARefusedOneStayCopied)
{
    RaceDisc disc;
    // The loader copies as it goes and does not roll back: the record at 0x2000 is in the guest
    // image before the second is refused. After a 0 the image is partly filled.
    disc.core = fixture_core_container(core_image({{0x2000, 4, 0x5A}, {0x1FFFFF0, 0x20, 2}}));
    std::string path = disc.write();
    std::vector<uint8_t> guest(GUEST_IMAGE_SIZE);
    // Eight bytes hold seven characters and the terminator, so the message must arrive cut and
    // still terminated.
    char msg[8];
    EXPECT_EQ(race_session_load_core(guest.data(), path.c_str(), msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "CORE.VX") << "cut to the buffer";
    EXPECT_EQ(guest[0x2003], 0x5A);
    EXPECT_EQ(guest[0x1FFFFF0], 0);
}

/* The container as python3's zlib deflates it (raw, wbits -15) on an
 * image that xorriso makes, the records compared with the image's
 * slices. */
TEST(RaceSessionCore, LoadsAnOutsideToolsContainer)
{
#ifdef _WIN32
    GTEST_SKIP() << "python3 and xorriso are the Linux host's";
#else
    FixtureTempDir dir;
    // image.bin stays outside root/, so only the packed container and the README reach the disc.
    std::vector<uint8_t> image = core_image({{0x3000, 5000, 0x31}, {0x1FFFFE0, 0x20, 0x32}}, 3);
    dir.write("image.bin", image);
    dir.write("root/README", std::string("the game image alone\n"));
    std::string root = dir.path();
    // The container is two bytes of 1, the unpacked size as a little-endian word, then a raw
    // deflate stream without the zlib header.
    std::string cmd = "cd '" + root + "' && python3 -c \"import zlib,struct;d=open('image.bin','rb').read();"
                      "c=zlib.compressobj(9,zlib.DEFLATED,-15);"
                      "open('root/CORE.VX8','wb').write(bytes([1,1])+struct.pack('<I',len(d))+c.compress(d)+c.flush())\""
                      " && xorriso -as mkisofs -o tools.iso root >/dev/null 2>&1";
    if (std::system(cmd.c_str()) != 0)
        GTEST_SKIP() << "python3 or xorriso cannot run here";
    std::vector<uint8_t> guest(GUEST_IMAGE_SIZE);
    char msg[128];
    ASSERT_EQ(race_session_load_core(guest.data(), (root + "tools.iso").c_str(), msg, sizeof msg), 1) << msg;
    // The first record's data starts 8 bytes into the records, behind its address and length; the
    // second's lies 5000 bytes and another 8 further on.
    EXPECT_EQ(std::memcmp(guest.data() + 0x3000, image.data() + CORE_RECORDS_START + 8, 5000), 0);
    EXPECT_EQ(std::memcmp(guest.data() + 0x1FFFFE0, image.data() + CORE_RECORDS_START + 8 + 5000 + 8, 0x20), 0);
    EXPECT_EQ(guest[0x3000 + 5000], 0);
#endif
}

/* ------------------------------------------------------------------ */
/* The course                                                           */

uint32_t word_at(const std::vector<uint8_t> &b, size_t at)
{
    // Copied rather than cast, since the offset need not be aligned; the caller must see to it
    // that four bytes are there.
    uint32_t v;
    std::memcpy(&v, b.data() + at, 4);
    return v;
}

TEST(RaceSessionCourse, PlacesTheRunwayAndTheLineFile)
{
    RaceHooks hooks;
    RaceDisc disc;
    /* a second and a fourth table in the line file, the others absent */
    std::memcpy(disc.line_file.data() + 8, "\x08\x00\x00\x00", 4);
    // A table word holds an offset from the start of the file, and 0 means absent. The word at 16
    // names offset 16, so table 3 is expected at d + 16 below.
    std::memcpy(disc.line_file.data() + 16, "\x10\x00\x00\x00", 4);
    RaceSessionPtr s(disc.write(), disc.request(1));
    ASSERT_NE(s.s, nullptr) << s.msg;
    // The word at 220 is the runway block's offset in the course file, and the word 8 bytes into
    // that block is its length.
    uint32_t r = word_at(disc.course_file, 220), b = word_at(disc.course_file, r + 8);
    // The runway sits at its file offset from 0xCCD600, and the line file follows at the next
    // multiple of 16: an end of 0xCCE001 gives 0xCCE010, while 0xCCE000 stays. The word at
    // 0xCCD6DC is file offset 220, now holding an address instead of an offset.
    uint32_t c = 0xCCD600u + r, d = (c + b + 15u) & ~15u;
    EXPECT_EQ(guest_read_u32(0xCCD6DC), c);
    EXPECT_EQ(guest_read_u32(0xBCD184), 0xCCD600u);
    std::vector<uint8_t> placed(disc.line_file.size());
    guest_copy_out(placed.data(), d, placed.size());
    /* the file's head as it is; the line block behind it the course code
     * prepares in place */
    placed.resize(SIM_TEST_LINE_FILE_HEAD + 4);
    EXPECT_EQ(placed, std::vector<uint8_t>(disc.line_file.begin(), disc.line_file.begin() + SIM_TEST_LINE_FILE_HEAD + 4));
    EXPECT_EQ(guest_read_u32(d + (uint32_t)disc.line_file.size()), 0u) << "nothing behind the file";
    // Present tables become guest addresses, while absent ones stay 0 and do not turn into d + 0.
    const uint32_t tables[5] = {d + SIM_TEST_LINE_FILE_HEAD, d + 8, 0, d + 16, 0};
    for (int k = 0; k < 5; k++)
        EXPECT_EQ(guest_read_u32(0xBCD21C + 4u * k), tables[k]) << "table " << k;
    std::vector<uint8_t> magic(4);
    guest_copy_out(magic.data(), c, 4);
    EXPECT_EQ(std::memcmp(magic.data(), disc.course_file.data() + r, 4), 0) << "the runway block at C";
}

TEST(RaceSessionCourse, RefusesWhatDoesNotFit)
{
    RaceHooks hooks;
    struct Case {
        const char *name;
        // A plain function pointer is enough because none of the lambdas captures anything.
        void (*edit)(RaceDisc &);
        const char *message;
    };
    const Case cases[] = {
        {"no course file", [](RaceDisc &d) { d.course_file.clear(); }, "cannot read course oval"},
        {"no line file", [](RaceDisc &d) { d.line_file.clear(); }, "cannot read course oval"},
        {"line file of 23 bytes", [](RaceDisc &d) { d.line_file.resize(23); }, "cannot read course oval"},
        {"runway offset past the file",
         [](RaceDisc &d) {
             uint32_t past = (uint32_t)d.course_file.size() + 16;
             std::memcpy(d.course_file.data() + 220, &past, 4);
         },
         "cannot read course oval"},
        {"runway length past the file",
         [](RaceDisc &d) {
             // One byte more than is left: with a file of 1000 bytes and r = 400 the length
             // becomes 601, so the block would end at 1001.
             uint32_t r = word_at(d.course_file, 220), b = (uint32_t)(d.course_file.size() - r) + 1;
             std::memcpy(d.course_file.data() + r + 8, &b, 4);
         },
         "course oval too big"},
        {"line table past the file",
         [](RaceDisc &d) {
             // An offset equal to the size is already out of range, as no byte of the table would
             // lie inside the file.
             uint32_t past = (uint32_t)d.line_file.size();
             std::memcpy(d.line_file.data() + 12, &past, 4);
         },
         "cannot read course oval"},
        {"line block with a lying count",
         [](RaceDisc &d) {
             uint32_t huge = 0x7FFFFFFF;
             std::memcpy(d.line_file.data() + SIM_TEST_LINE_FILE_HEAD + 20, &huge, 4);
         },
         "cannot read course oval"},
        {"a line file of 262,145 bytes", [](RaceDisc &d) { d.line_file.resize(262145, 0); }, "course oval too big"},
    };
    for (const Case &c : cases) {
        // Each case edits a fresh disc, so the one change made is the only reason for the refusal.
        RaceDisc disc;
        c.edit(disc);
        RaceSessionPtr s(disc.write(), disc.request(1));
        EXPECT_EQ(s.s, nullptr) << c.name;
        EXPECT_STREQ(s.msg, c.message) << c.name;
        // The guest runtime is shared state outside the session; a base left set after a failed
        // start would point at freed memory.
        EXPECT_EQ(guest_runtime()->base, nullptr) << c.name << ": the freed image is not kept";
        EXPECT_EQ(guest_runtime()->spec_ops, nullptr) << c.name;
    }
    RaceDisc disc;
    // The largest size accepted; one byte more is the last refused case above. The padding is
    // zeros behind the valid content.
    disc.line_file.resize(262144, 0);
    RaceSessionPtr s(disc.write(), disc.request(1));
    EXPECT_NE(s.s, nullptr) << "a line file of 262,144 bytes: " << s.msg;
}

TEST(RaceSessionCourse, KeepsAtMost64GridSlots)
{
    RaceHooks hooks;
    RaceDisc disc;
    FixtureRnw4 surface = disc.oval.surface;
    // Each added point has its own x, so a slot filled from the wrong point shows up. Eighty
    // points leave 16 beyond the limit, which must be dropped without failing the load.
    for (int k = 0; (int)surface.points.size() < 80; k++)
        surface.points.push_back({1.0f * k, 0.0f, 2.0f * k, 0.5f});
    disc.course_file = fixture_course({}, {}, surface);
    RaceSessionPtr s(disc.write(), disc.request(1));
    ASSERT_NE(s.s, nullptr) << s.msg;
    ASSERT_EQ(s.s->slot_count, 64);
    for (int i = 0; i < 64; i++) {
        float p[4];
        // A slot is four floats, copied out as 16 bytes; the first and the last are compared.
        std::memcpy(p, s.s->slots[i], 16);
        EXPECT_EQ(p[0], surface.points[i][0]) << "slot " << i;
        EXPECT_EQ(p[3], surface.points[i][3]) << "slot " << i;
    }
}

} // namespace
