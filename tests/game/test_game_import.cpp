/* Console sources and media imports: the name rule (Windows devices,
 * trailing dots and blanks, repeats that differ in case), what a source
 * lists of hostile folders, recognised card images, the raw copies and
 * sorted photos and films of a media import, and the replay decoder's
 * checks. */
#include "game_save_env.h"
#include "tools/fixture/fixture_film.h"

#ifndef _WIN32
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace fs = std::filesystem;

namespace {

// Copies the names into strings, so the list stays valid after the source is closed. The order is
// the source's own, and the tests use positions in it as folder indexes.
std::vector<std::string> folders_of(KzSource *source)
{
    std::vector<std::string> out;
    for (int i = 0; i < import_source_folder_count(source); i++)
        out.push_back(import_source_folder_name(source, i));
    return out;
}

// The folder argument is an index into the list that folders_of returns, and a position in the
// result is the file index for reading and sizes.
std::vector<std::string> files_of(KzSource *source, int folder)
{
    std::vector<std::string> out;
    for (int i = 0; i < import_source_file_count(source, folder); i++)
        out.push_back(import_source_file_name(source, folder, i));
    return out;
}


} // namespace

TEST(ImportNames, SafeOnEveryHost)
{
    // Each name is tried under two rules: at most 31 bytes of plain ASCII, and at most 127 bytes
    // of UTF-8. So 32 digits or an accented name pass only the second. Device names are compared
    // without case and without the extension or the blanks before it: "con .txt" counts as CON,
    // while CONSOLE and COM10 are ordinary names. The UTF-8 rule still refuses stray bytes,
    // overlong forms and control characters.
    struct Case {
        const char *name;
        int ascii_safe, utf8_safe;
    } cases[] = {
        {"BATVKU-30517GAMEDATA", 1, 1},
        {"photo 1.jpg", 1, 1},
        {"a", 1, 1},
        {"1234567890123456789012345678901", 1, 1}, /* 31 bytes */
        {"12345678901234567890123456789012", 0, 1},
        {"", 0, 0},
        {".", 0, 0},
        {"..", 0, 0},
        {"...x", 1, 1},
        {"a/b", 0, 0},
        {"a\\b", 0, 0},
        {"a:b", 0, 0},
        {"a*", 0, 0},
        {"a?", 0, 0},
        {"\"a\"", 0, 0},
        {"<a>", 0, 0},
        {"a|b", 0, 0},
        {"tab\there", 0, 0},
        {"del\x7f", 0, 0},
        {"trailing.", 0, 0},
        {"trailing ", 0, 0},
        {" leading", 1, 1},
        {"CON", 0, 0},
        {"con", 0, 0},
        {"Con.txt", 0, 0},
        {"con .txt", 0, 0},
        {"NUL.tar.gz", 0, 0},
        {"prn", 0, 0},
        {"AUX.ovx8", 0, 0},
        {"COM1", 0, 0},
        {"com9.png", 0, 0},
        {"COM0", 0, 0},
        {"LPT5.ovx8film", 0, 0},
        {"CONIN$", 0, 0},
        {"conout$.x", 0, 0},
        {"COM\xc2\xb9.png", 0, 0},
        {"CONSOLE", 1, 1},
        {"COM10", 1, 1},
        {"LPT", 1, 1},
        {"COMA", 1, 1},
        {"nul_file", 1, 1},
        {"r\xc3\xa9sum\xc3\xa9.png", 0, 1},
        {"bad\xff", 0, 0},
        {"over\xc0\xaflong", 0, 0},
        {"c1\xc2\x85", 0, 0},
    };
    for (const Case &c : cases) {
        EXPECT_EQ(import_name_safe(c.name, 31, 0), c.ascii_safe) << c.name;
        EXPECT_EQ(import_name_safe(c.name, 127, 1), c.utf8_safe) << c.name;
    }
    // A null name is refused like an empty one, without a crash.
    EXPECT_EQ(import_name_safe(nullptr, 31, 0), 0);
    // This comparison ignores case, as needed to spot two names that would land on one file on a
    // case-blind disk. A shorter name that is merely a prefix is not equal.
    EXPECT_TRUE(import_names_equal("GameData", "gAMEdATA"));
    EXPECT_FALSE(import_names_equal("GameData", "GameDat"));
}

// Builds a folder tree with entries that should and should not be listed, then checks names,
// sizes, reading and indexes out of range.
TEST(ImportSource, ListsSaveFoldersOfAnExtractedFolder)
{
    FixtureTempDir dir;
    dir.write("X/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA", std::string("career"));
    dir.write("X/BATVKU-30517GAMEDATA/icon.sys", std::string("icon"));
    dir.write("X/PHOTOS/p1.jpg", std::string("jpeg"));
    dir.write("X/PHOTOS/deeper/ignored", std::string("folders inside save folders are not files"));
    dir.write("X/loose file", std::string("files beside the save folders are not save folders"));
    dir.write("X/trailing./x", std::string("x"));
    // Forty bytes is over the 31 that the plain name rule allows, so this folder is missing from
    // the expected list.
    dir.write("X/" + std::string(40, 'n') + "/x", std::string("x"));
    char msg[256];
    KzSource *source = import_open_source(dir.file("X").c_str(), msg, sizeof msg);
    ASSERT_NE(source, nullptr) << msg;
    EXPECT_EQ(import_source_kind(source), KZ_SOURCE_FOLDERS);
#ifdef _WIN32
    /* Windows itself drops the trailing dot when the fixture makes it */
    std::vector<std::string> expected = {"BATVKU-30517GAMEDATA", "PHOTOS", "trailing"};
#else
    std::vector<std::string> expected = {"BATVKU-30517GAMEDATA", "PHOTOS"};
#endif
    EXPECT_EQ(folders_of(source), expected);
    // The expected lists are in name order, not in the order of creation, so the indexes used
    // below are stable.
    EXPECT_EQ(files_of(source, 0), (std::vector<std::string>{"BATVKU-30517GAMEDATA", "icon.sys"}));
    EXPECT_EQ(files_of(source, 1), (std::vector<std::string>{"p1.jpg"}));
    // "career" is 6 bytes long; the size is known from the listing before the file is read.
    EXPECT_EQ(import_source_file_size(source, 0, 0), 6u);
    uint64_t size = 0;
    uint8_t *bytes = import_source_read_file(source, 0, 0, &size);
    ASSERT_NE(bytes, nullptr);
    // The length is passed explicitly because the buffer holds raw file bytes and need not end in
    // a zero.
    EXPECT_EQ(std::string((const char *)bytes, size), "career");
    // The caller owns the buffer and gives it back with free, not delete.
    std::free(bytes);
    // Folder 0 has files 0 and 1, so index 2 is just past the end. A bad file or folder index
    // gives null.
    EXPECT_EQ(import_source_read_file(source, 0, 2, &size), nullptr);
    EXPECT_EQ(import_source_read_file(source, 5, 0, &size), nullptr);
    EXPECT_EQ(import_source_folder_name(source, 2 + (int)expected.size()), nullptr);
    import_source_close(source);

    /* a file of no known kind: its own folder is the one save folder */
    source = import_open_source(dir.file("X/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA").c_str(), msg, sizeof msg);
    ASSERT_NE(source, nullptr) << msg;
    // Opening one file lists its whole folder, which is why icon.sys appears although it was not
    // named.
    EXPECT_EQ(folders_of(source), (std::vector<std::string>{"BATVKU-30517GAMEDATA"}));
    EXPECT_EQ(files_of(source, 0), (std::vector<std::string>{"BATVKU-30517GAMEDATA", "icon.sys"}));
    import_source_close(source);
    // Closing null is allowed. The card image test below depends on this, since it closes the
    // source after a refused open too.
    import_source_close(nullptr);
}

TEST(ImportSource, CardImagesAndKzsFilesAreOnlyRecognised)
{
    FixtureTempDir dir;
    // A null message marks the case that must open as an ordinary file. The others must fail with
    // exactly the given text.
    struct Case {
        std::string file;
        std::string bytes;
        const char *message;
    } cases[] = {
        {"card.bin", "Tavo KZ7 Memory Card Format 1.2.0.7", "memory card images cannot be read yet (their layout is not known)"},
        {"CAREER.KZS", "anything", ".kzs files cannot be read yet (their layout is not known)"},
        {"nearly.bin", "Tavo KZ7 Memory Card Format", nullptr}, /* 27 bytes: no card */
    };
    // The card is known by its opening bytes, although it is called .bin, and the .kzs file by its
    // extension in either case, whatever it contains.
    for (const Case &c : cases) {
        std::string path = dir.write("in/" + c.file, c.bytes);
        char msg[256] = "";
        KzSource *source = import_open_source(path.c_str(), msg, sizeof msg);
        if (c.message) {
            EXPECT_EQ(source, nullptr) << c.file;
            EXPECT_STREQ(msg, c.message);
        } else {
            EXPECT_NE(source, nullptr) << c.file;
        }
        import_source_close(source);
    }
    char msg[256];
    EXPECT_EQ(import_open_source(dir.file("missing").c_str(), msg, sizeof msg), nullptr);
    EXPECT_NE(std::string(msg).find("does not exist"), std::string::npos);
    EXPECT_EQ(import_open_source("", msg, sizeof msg), nullptr);
    // Without a message buffer the refusal must still work, so the error text may not be written
    // blindly.
    EXPECT_EQ(import_open_source(nullptr, nullptr, 0), nullptr);
}

#ifndef _WIN32
// Covers what a plain folder listing would trip over: links, pipes, names that differ in case,
// device names and files that change after the listing.
TEST(ImportSource, PosixHostileFoldersAreSkippedOrBounded)
{
    FixtureTempDir dir;
    dir.write("outside/secret", std::string("not a save"));
    dir.write("X/SAVE/data", std::string("data"));
    // Needs a disk that tells Data from data. In byte order the capital D sorts first, so Data is
    // kept and data is the repeat that is dropped.
    dir.write("X/SAVE/Data", std::string("a repeat on a case-blind disk"));
    dir.write("X/save/other", std::string("a repeated folder"));
    dir.write("X/CON/x", std::string("a device on Windows"));
    dir.write("X/SAVE/nul.txt", std::string("a device on Windows"));
    dir.write("X/bad:name/x", std::string("x"));
    // Both links lead outside X. The lists below must contain neither the linked folder nor the
    // linked file.
    ASSERT_EQ(symlink(dir.file("outside").c_str(), dir.file("X/LINKED").c_str()), 0);
    ASSERT_EQ(symlink(dir.file("outside/secret").c_str(), dir.file("X/SAVE/link").c_str()), 0);
    // Opening a pipe for reading normally blocks until a writer comes, so the listing has to look
    // at the type of an entry before opening it.
    ASSERT_EQ(mkfifo(dir.file("X/SAVE/pipe").c_str(), 0600), 0);
    /* a sparse file just over 8 MiB */
    std::string big = dir.file("X/SAVE/big");
    dir.write("X/SAVE/big", std::string());
    // One byte over the limit is left out of the list, while the edge file of exactly the limit
    // stays in. Growing a file with truncate avoids writing all those bytes.
    ASSERT_EQ(truncate(big.c_str(), KZ_FILE_BYTES_MAX + 1), 0);
    std::string edge = dir.file("X/SAVE/edge");
    dir.write("X/SAVE/edge", std::string());
    ASSERT_EQ(truncate(edge.c_str(), KZ_FILE_BYTES_MAX), 0);

    char msg[256];
    // Skipped names are reported on stderr. The capture has to start before the source is opened,
    // as the listing is made then.
    testing::internal::CaptureStderr();
    KzSource *source = import_open_source(dir.file("X").c_str(), msg, sizeof msg);
    std::string said = testing::internal::GetCapturedStderr();
    ASSERT_NE(source, nullptr) << msg;
    EXPECT_EQ(folders_of(source), (std::vector<std::string>{"SAVE"}));
    EXPECT_EQ(files_of(source, 0), (std::vector<std::string>{"Data", "edge"}));
    EXPECT_NE(said.find("import: skipped unsafe name CON"), std::string::npos) << said;
    EXPECT_NE(said.find("import: skipped unsafe name nul.txt"), std::string::npos) << said;
    // The folder save is refused as a repeat of SAVE, with the same message that a device name
    // gets.
    EXPECT_NE(said.find("import: skipped unsafe name save"), std::string::npos) << said;
    uint64_t size = 0;
    uint8_t *bytes = import_source_read_file(source, 0, 1, &size);
    EXPECT_NE(bytes, nullptr);
    EXPECT_EQ(size, (uint64_t)KZ_FILE_BYTES_MAX);
    std::free(bytes);
    /* a file that grows past the bound after the listing is not read */
    ASSERT_EQ(truncate(edge.c_str(), KZ_FILE_BYTES_MAX + 10), 0);
    // File index 1 still means edge, since the listing is not redone. The size must therefore be
    // checked again when the file is read.
    EXPECT_EQ(import_source_read_file(source, 0, 1, &size), nullptr);
    /* one swapped for a pipe is not opened */
    fs::remove(fs::u8path(edge));
    ASSERT_EQ(mkfifo(edge.c_str(), 0600), 0);
    EXPECT_EQ(import_source_read_file(source, 0, 1, &size), nullptr);
    import_source_close(source);

    /* more save folders than the bound */
    FixtureTempDir many;
    // Twenty folders more than the limit. The list is cut at KZ_FOLDER_MAX, and the open still
    // succeeds.
    for (int i = 0; i < KZ_FOLDER_MAX + 20; i++)
        fs::create_directories(fs::u8path(many.file("F" + std::to_string(1000 + i))));
    testing::internal::CaptureStderr();
    source = import_open_source(many.path().c_str(), msg, sizeof msg);
    // The text is not checked, but the capture has to be ended.
    testing::internal::GetCapturedStderr();
    ASSERT_NE(source, nullptr);
    EXPECT_EQ(import_source_folder_count(source), KZ_FOLDER_MAX);
    import_source_close(source);

    /* a pipe given as the source itself */
    EXPECT_EQ(import_open_source(dir.file("X/SAVE/pipe").c_str(), msg, sizeof msg), nullptr);
}
#endif

TEST_F(SaveFolderTest, MediaImportCopiesRawFilesAndSortsFilmsAndPhotos)
{
    // The pattern runs 7, 38, 69 and so on, so neighbouring bytes differ and a lost or shifted
    // byte shows in the comparison.
    std::vector<uint8_t> career(50000);
    for (size_t i = 0; i < career.size(); i++)
        career[i] = (uint8_t)(i * 31 + 7);
    FixtureTempDir source;
    source.write("X/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA", career);
    std::vector<uint8_t> film = fixture_film(FixtureFilm());
    source.write("X/BAFILM/FILM01", film);
    // The photo is made only where the convert tool exists and works. Without it the expected
    // counts below are one lower and the photo checks are left out.
    bool have_jpeg = fixture_have_tool("convert") &&
                     fixture_run("convert -size 8x8 xc:red \"" + source.file("X/BAPHOTO/PIC 1.JPG") + "\"") == 0;

    ImportCounts counts;
    ASSERT_EQ(import_console_media(nullptr, source.file("X").c_str(), &counts), 1);
    EXPECT_EQ(file("imports/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA"), career);
    EXPECT_EQ(file("imports/BAFILM/FILM01"), film);
    EXPECT_EQ(counts.folders, have_jpeg ? 3 : 2);
    EXPECT_EQ(counts.films, 1);
    EXPECT_EQ(counts.replays, 0);
    EXPECT_EQ(counts.skipped, 0);
    // The sorted name is built from folder and file in lower case with a prefix: BAFILM and FILM01
    // become kz7_bafilm_film01. A blank turns into an underscore, as in pic_1. The raw copy under
    // imports keeps its own names.
    ReadResult stored = read_container(path("films/kz7_bafilm_film01.ovx8film"));
    EXPECT_EQ(stored.code, 1);
    // The stored film is wrapped in a container, so the comparison is made on the payload and not
    // on the file.
    EXPECT_EQ(stored.payload, film);
    if (have_jpeg) {
        EXPECT_EQ(counts.photos, 1);
        std::vector<uint8_t> png = file("photos/kz7_baphoto_pic_1.jpg.png");
        // Guards the index below. Byte 1 of a PNG file is the letter P, which shows the JPEG was
        // converted and not just renamed.
        ASSERT_GE(png.size(), 8u);
        EXPECT_EQ(png[1], 'P');
    }

    /* again: raw copies are replaced, sorted ones skipped and counted */
    career[0] ^= 0xFF;
    source.write("X/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA", career);
    ASSERT_EQ(import_console_media(nullptr, source.file("X").c_str(), &counts), 1);
    EXPECT_EQ(file("imports/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA"), career);
    // The counts start again with each import: the film is already stored, so it adds to skipped
    // and not to films.
    EXPECT_EQ(counts.films, 0);
    EXPECT_EQ(counts.skipped, have_jpeg ? 2 : 1);

    /* the file itself as the source */
    FixtureTempDir other;
    other.write("Y/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA", std::string("inherit me"));
    ASSERT_EQ(import_console_media(nullptr, other.file("Y/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA").c_str(),
                                   &counts),
              1);
    EXPECT_EQ(file("imports/BATVKU-30517GAMEDATA/BATVKU-30517GAMEDATA"), bytes_of("inherit me"));
    // With a single file as the source, its parent folder is the one folder counted, and the
    // earlier raw copy is overwritten.
    EXPECT_EQ(counts.folders, 1);

    /* a card image fails with its message and changes no slot */
    ASSERT_EQ(save_new_profile(3, "Racer", nullptr, nullptr), 1);
    std::vector<uint8_t> slot = file("profile_3.ovx8");
    std::string card = source.write("card.ps2", std::string("Tavo KZ7 Memory Card Format \x01\x02\x03"));
    EXPECT_EQ(import_console_media(nullptr, card.c_str(), &counts), 0);
    EXPECT_STREQ(save_status_text(), "memory card images cannot be read yet (their layout is not known)");
    EXPECT_EQ(file("profile_3.ovx8"), slot);
    EXPECT_EQ(save_current_slot(), 3);

    // With no save folder there is nowhere to write, so even a source that imported well before is
    // refused.
    save_open_folder(nullptr);
    EXPECT_EQ(import_console_media(nullptr, source.file("X").c_str(), &counts), 0);
    EXPECT_STREQ(save_status_text(), "Saving is off: no save folder.");
}

// Goes through the checks one after another: path or name, reading the file, its framing, and last
// the layout message.
TEST_F(SaveFolderTest, ReplayDecoderChecksBeforeItsUnknownLayout)
{
    EXPECT_EQ(import_open_replay_decoder(nullptr), nullptr);
    // An all-zero volume is enough, because these calls are expected to fail before the disc has
    // to deliver data.
    DiscVolume volume;
    memset(&volume, 0, sizeof volume);
    ConsoleReplayDecoder *decoder = import_open_replay_decoder(&volume);
    ASSERT_NE(decoder, nullptr);
    // The decoder keeps the pointer and no copy, so the volume has to outlive it.
    EXPECT_EQ(decoder->disc, &volume);
    char msg[128];
    // The four paths are: another folder, a step to the parent, no leading slash, and an empty
    // path.
    for (const char *bad : {"/movie/x.rpl", "/replay/../secret", "replay/a/b", ""}) {
        EXPECT_EQ(import_decode_disc_replay(decoder, bad, nullptr, msg, sizeof msg), 0);
        EXPECT_NE(std::string(msg).find("is not a disc replay path"), std::string::npos) << bad;
    }

    /* stored console replays: the name rule comes from the race session */
    std::vector<uint8_t> framed = bytes_of("KZ7R");
    append_u32(framed, 4);
    append_text(framed, "data");
    put("replays/replay_kz7_a_b.ovx8", container_bytes(framed));
    put("replays/replay_kz7_bad.ovx8", container_bytes(bytes_of("KZ7R\x09\x00\x00\x00data")));
    // Without a name hook every stored name is refused, even one that is accepted a few lines
    // later.
    EXPECT_EQ(import_decode_stored_replay(decoder, "replay_kz7_a_b.ovx8", nullptr, msg, sizeof msg), 0);
    EXPECT_NE(std::string(msg).find("is not a replay name"), std::string::npos) << msg;
    GameRaceHooks hooks{};
    hooks.replay_check_name = replay_name_rule;
    game_set_race_hooks(&hooks);
    // The same call now passes the name and framing checks and stops at the layout, which shows
    // that the hook made the difference.
    EXPECT_EQ(import_decode_stored_replay(decoder, "replay_kz7_a_b.ovx8", nullptr, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "console replays cannot be decoded yet (their layout is not known)");
    EXPECT_EQ(import_decode_stored_replay(decoder, "replay_kz7_bad.ovx8", nullptr, msg, sizeof msg), 0);
    EXPECT_STREQ(msg, "not a stored console replay");
    // The name follows the rule but there is no such file, so the failure moves on to the reading
    // step.
    EXPECT_EQ(import_decode_stored_replay(decoder, "replay_kz7_none.ovx8", nullptr, msg, sizeof msg), 0);
    EXPECT_NE(std::string(msg).find("cannot read"), std::string::npos) << msg;
    EXPECT_EQ(import_decode_stored_replay(decoder, "../profile_1.ovx8", nullptr, msg, sizeof msg), 0);
    EXPECT_EQ(import_list_demo_replays(&volume, nullptr, 10, 0), 0);
    // Frees the decoder only; the volume is a local of this test.
    std::free(decoder);
}
