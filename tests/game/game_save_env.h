/*
 * game_save_env.h: a save folder of its own for each test, containers
 * built independently of the writer, and small readers of what ended up
 * on disk.
 */
#ifndef KIVO_TESTS_GAME_SAVE_ENV_H
#define KIVO_TESTS_GAME_SAVE_ENV_H

#include "game_test_env.h"
#include "platform/host/host.h"

#include <filesystem>

/* A container image: header (version, header size and CRCs as given or
 * correct) and payload. */
struct ContainerSpec {
    uint32_t version = 1;
    uint32_t header_size = 32;
    int64_t length = -1;      /* -1: the payload's */
    int64_t payload_crc = -1; /* -1: correct */
    int64_t header_crc = -1;  /* -1: correct */
};

inline std::vector<uint8_t> container_bytes(const std::vector<uint8_t> &payload, const ContainerSpec &spec = {})
{
    FixtureBuffer b;
    b.str("OVX8SAVE");
    b.u32le(spec.version);
    b.u32le(spec.header_size);
    b.u64le(spec.length >= 0 ? (uint64_t)spec.length : payload.size());
    b.u32le(spec.payload_crc >= 0 ? (uint32_t)spec.payload_crc : fixture_crc32(payload.data(), payload.size()));
    b.u32le(spec.header_crc >= 0 ? (uint32_t)spec.header_crc : fixture_crc32(b.data(), 28));
    b.raw(payload);
    return b.bytes;
}

inline std::vector<uint8_t> bytes_of(const std::string &text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

/* The code and payload of a container read. */
struct ReadResult {
    int code;
    std::vector<uint8_t> payload;
};

inline ReadResult read_container(const std::string &path)
{
    uint8_t *bytes = nullptr;
    uint64_t size = 0;
    ReadResult r;
    r.code = save_read_container_or_backup(path.c_str(), &bytes, &size, nullptr);
    if (bytes)
        r.payload.assign(bytes, bytes + size);
    std::free(bytes);
    return r;
}

inline bool exists(const std::string &path)
{
    std::error_code ec;
    return std::filesystem::exists(std::filesystem::u8path(path), ec);
}

/* the replays folder's name rule, as the race session registers it */
inline int replay_name_rule(void *, const char *name)
{
    size_t n = strlen(name);
    return n >= 6 && n <= 63 && strcmp(name + n - 5, ".ovx8") == 0 &&
           strspn(name, "abcdefghijklmnopqrstuvwxyz0123456789._") == n;
}

/* the save state opened on a fresh folder for each test */
class SaveFolderTest : public ::testing::Test {
  protected:
    FixtureTempDir dir;
    std::string folder;

    void SetUp() override
    {
        folder = dir.path().substr(0, dir.path().size() - 1);
        save_open_folder(folder.c_str());
    }
    void TearDown() override
    {
        save_reset();
        game_set_race_hooks(nullptr);
    }
    std::string path(const std::string &relative) const { return folder + "/" + relative; }
    std::vector<uint8_t> file(const std::string &relative) const { return fixture_read_file(path(relative)); }
    void put(const std::string &relative, const std::vector<uint8_t> &bytes) const { dir.write(relative, bytes); }
    std::string slot_file(int slot) const { return path("profile_" + std::to_string(slot) + ".ovx8"); }
    std::vector<uint8_t> slot_payload(int slot) const { return read_container(slot_file(slot)).payload; }
};

#endif
