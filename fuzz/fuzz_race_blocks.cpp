/*
 * The career's race blocks over a game database from the input: RACE.idi,
 * RACE.dbt, COURSE.idi, the RACES list of race id 1 and the ENEMY_CARS
 * table are served from an overlay folder over a disc image of our own,
 * and the input's codes and championship context go to the event, round,
 * restore and examination builders.
 *
 * Input: seven little-endian u16 lengths (the four tables, the list, the
 * context, the codes), then the pieces in that order; the codes are
 * newline-separated. A piece of length 0 is a missing file. The folder
 * lies in /dev/shm, so that an input costs no disc writes.
 */
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>

#include <string>
#include <vector>

#include "race/lifted/race_career.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_iso.h"
#include "tools/fixture/fixture_volume.h"

namespace {

const char *const kFiles[5] = {"RACE.idi", "RACE.dbt", "COURSE.idi", "RACES/0000002300000001", "ENEMY_CARS.dbt"};

struct Target;
Target *g_target;

struct Target {
    std::string root, disc, folder;
    Target()
    {
        char tmpl[] = "/dev/shm/fuzz_race_blocks.XXXXXX";
        root = mkdtemp(tmpl);
        FixtureVolume volume;
        volume.pad_to = 2048;
        volume.add_path("/placeholder", {1}, false);
        disc = root + "/disc.iso";
        std::vector<uint8_t> iso = fixture_iso_layer({{"VX8.VOL;1", volume.build()}});
        FILE *f = fopen(disc.c_str(), "wb");
        fwrite(iso.data(), 1, iso.size(), f);
        fclose(f);
        std::string overlay = root + "/overlay";
        folder = overlay + DB_SPEC_DEFAULT_ROOT;
        mkdir(overlay.c_str(), 0700);
        mkdir((overlay + "/specdb").c_str(), 0700);
        mkdir(folder.c_str(), 0700);
        mkdir((folder + "/RACES").c_str(), 0700);
        setenv("KIVO_OVERLAY", overlay.c_str(), 1);
        mods_reset_overlay_roots();
        g_target = this;
        atexit([] { g_target->remove_all(); });
    }
    /* The folder in memory goes with the process. */
    void remove_all()
    {
        for (int i = 0; i < 5; i++)
            put(i, nullptr, 0);
        for (const std::string &d : {folder + "/RACES", folder, root + "/overlay/specdb", root + "/overlay", disc, root})
            remove(d.c_str());
    }
    void put(int i, const uint8_t *bytes, size_t n)
    {
        std::string path = folder + "/" + kFiles[i];
        if (!n) {
            remove(path.c_str());
            return;
        }
        FILE *f = fopen(path.c_str(), "wb");
        fwrite(bytes, 1, n, f);
        fclose(f);
    }
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    static Target *t = new Target;
    if (size < 14)
        return 0;
    size_t lengths[7], at = 14;
    for (int i = 0; i < 7; i++)
        lengths[i] = (size_t)data[2 * i] | (size_t)data[2 * i + 1] << 8;
    const uint8_t *piece[7];
    for (int i = 0; i < 7; i++) {
        size_t n = lengths[i] < size - at ? lengths[i] : size - at;
        piece[i] = data + at;
        lengths[i] = n;
        at += n;
    }
    for (int i = 0; i < 5; i++)
        t->put(i, piece[i], lengths[i]);
    uint8_t context[RACE_CHAMPIONSHIP_CONTEXT_SIZE] = {};
    memcpy(context, piece[5], lengths[5] < sizeof context ? lengths[5] : sizeof context);
    std::string text((const char *)piece[6], lengths[6]);
    std::string codes[3];
    for (int i = 0, from = 0; i < 3; i++) {
        size_t end = text.find('\n', (size_t)from);
        codes[i] = text.substr((size_t)from, end == std::string::npos ? std::string::npos : end - (size_t)from);
        from = end == std::string::npos ? (int)text.size() : (int)end + 1;
    }
    FullCarRecord car;
    memset(&car, 0, sizeof car);
    car.setups[0].bytes[0] = 1;
    static const char prefixes[6] = {'A', 'B', 0, 'C', 'D', 0};
    static RaceBlock block;
    uint32_t state = 0x12345678u;
    char msg[160], round[32];
    int32_t count = 0;
    int flags = lengths[5] ? context[35] : 0;
    race_prepare_event_block(&block, t->disc.c_str(), prefixes, codes[0].c_str(), &car, flags & 1, &state, msg,
                             sizeof msg);
    if (race_next_round_code(codes[2].c_str(), flags >> 4, round, &count))
        race_load_championship_round(&block, t->disc.c_str(), prefixes, round, &block.request, msg, sizeof msg);
    race_restore_championship_block(&block, t->disc.c_str(), prefixes, context, &car, &state, msg, sizeof msg);
    race_prepare_examination_block(&block, t->disc.c_str(), prefixes, codes[1].c_str(), flags & 2, msg, sizeof msg);
    return 0;
}
