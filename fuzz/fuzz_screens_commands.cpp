/* fuzz_screens_commands.cpp: the race screens' commands as a hostile
 * movie could call them (any name, up to eight arguments of any kind,
 * numbers NaN or huge), and the race session's records as they reach the
 * result screen and the race monitor (counts, ids and markers out of
 * range), and Photo Outing's shot record as the photo read-out reads it.
 * Byte 0 picks the screen, then come the command or the record. */
#include "disc/fs/disc_fs.h"
#include "game/game.h"
#include "present/screens/screens_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_strb.h"
#include "tools/fixture/fixture_strb_screens.h"
#include "tools/fixture/fixture_volume.h"

#include <stddef.h>
#include <stdint.h>
#include <string.h>

#include <string>

namespace {

// Built once and kept for the whole run, so what one input does to a screen is still there for the
// next, and a failure may need the inputs before it to show again.
struct Screens {
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    ResultScreen *race = nullptr, *licence = nullptr;
    PauseScreen *pause = nullptr;
    PitMenu *pit = nullptr;
    RaceMonitor *monitor = nullptr;
    // Passed by address to raceui_photo_create and refilled in place for each photo input, so this
    // struct must stay where it was built.
    PhotoShot shot = {};
    RacePhotoScreen *photo = nullptr;

    Screens()
    {
        FixtureVolume fv;
        StrbFixture movie;
        movie.sprites.push_back(StrbFixtureSprite());
        std::vector<uint8_t> bytes = movie.build();
        for (const char *path : {"/menu/common/result.strb", "/menu/US/result_license.strb",
                                 "/menu/common/pause.strb", "/menu/common/pitmenu.strb", "/menu/common/racephoto.strb"})
            fv.add_path(path, bytes, false);
        fv.add_path("/menu/common/racemonitor.strb", fixture_strb_monitor_movie(4, 3, 3), false);
        volume = disc_open_volume(dir.write("VX8.VOL", fv.build()).c_str(), nullptr);
        save_open_folder(nullptr);
        race = raceui_result_create_race(volume, nullptr, nullptr);
        licence = raceui_result_create_licence(volume, 3, 1000, "l0b01", 0, nullptr);
        pause = raceui_pause_create(volume, 1, 1, 1, nullptr, nullptr);
        pit = raceui_pitmenu_create(volume, nullptr, nullptr);
        PitRequest request = {1, 1, 1, 7, 2, 0, 0, 0, 0};
        raceui_pitmenu_open(pit, &request);
        monitor = raceui_monitor_create(volume, nullptr, 0);
        const float apertures[RACEUI_PHOTO_APERTURES] = {1.4f, 2.0f, 2.8f, 4.0f, 5.6f, 8.0f, 11.0f, 16.0f, 22.0f};
        // The extremes are deliberate: zero, negatives, and INT32_MIN, whose negation does not fit
        // an int32_t.
        const int32_t shutters[RACEUI_PHOTO_SHUTTERS] = {-250, 50, 0, INT32_MIN, INT32_MAX, -1, 1};
        photo = raceui_photo_create(volume, &shot, apertures, shutters);
    }
};

Screens &screens()
{
    static Screens s;
    return s;
}

// The input's pick byte indexes this table: 0 to 37 choose a name here, 38 and up spell one out.
// Reordering or inserting names changes what saved inputs call.
const char *const kNames[] = {
    "cb_stable", "cb_playerrank", "cb_gettime", "cb_getname", "cb_isvisible", "cb_EnableExit", "cb_raceexit",
    "isChampionship", "play_sound", "PRIZELEVEL", "GETTIME", "GETTIMEDIF", "GETTITLE", "GETLECTURE", "EXIT_MENU",
    "PLAY_SOUND", "SETVAL", "DEFAULTVAL", "RETRYENABLE", "NAVIGATEVERTICAL", "NAVIGATEALL", "PROGRESS", "EXIT",
    "ITEM", "NITEM", "RETURNVAL", "getZoom", "getIris", "getShutter", "getExposure", "getCurCam", "getNCam",
    "getBlink", "getFilter", "getMF", "isPortrait", "isWide", "isFocusTrigger"};

// The position never passes size, so size - at cannot wrap. Reads past the end give zeros or empty
// text instead of failing, which lets an input of any length drive every case.
struct Reader {
    const uint8_t *data;
    size_t size, at = 0;
    uint8_t byte() { return at < size ? data[at++] : 0; }
    // Takes the raw bytes as a double, which is how NaN, infinities and huge values get in. With
    // fewer than eight bytes left, the others stay zero.
    double number()
    {
        double v = 0.0;
        size_t n = size - at < sizeof(v) ? size - at : sizeof(v);
        memcpy(&v, data + at, n);
        at += n;
        return v;
    }
    // The length byte is cut first to the buffer, then to what is left: length 200 with a capacity
    // of 64 and 10 bytes remaining copies 10. Capacity must be at least 1 for the terminator.
    void text(char *out, size_t capacity)
    {
        size_t n = byte();
        n = n < capacity - 1 ? n : capacity - 1;
        n = n < size - at ? n : size - at;
        memcpy(out, data + at, n);
        out[n] = '\0';
        at += n;
    }
};

void call(Reader &r, StrbCallFn fn, void *user)
{
    char name[STRB_STRING_SIZE];
    uint8_t pick = r.byte();
    if (pick < sizeof(kNames) / sizeof(kNames[0]))
        snprintf(name, sizeof(name), "%s", kNames[pick]);
    else
        r.text(name, sizeof(name));
    StrbValue args[8];
    memset(args, 0, sizeof(args));
    // The remainder gives 0 to 8, exactly what args can hold; a larger divisor would overrun it.
    int count = r.byte() % 9;
    for (int i = 0; i < count; i++) {
        args[i].kind = r.byte() % 6;
        if (args[i].kind == STRB_STRING)
            r.text(args[i].string, sizeof(args[i].string));
        else
            args[i].number = r.number();
    }
    StrbValue out;
    fn(user, name, args, count, &out);
}

// Copies over the record's raw bytes, so T must be trivially copyable. A short input sets only the
// front of the record and the tail keeps its old contents, which is why the standings are cleared
// before each fill.
template <typename T> void fill(Reader &r, T *record)
{
    size_t n = r.size - r.at < sizeof(T) ? r.size - r.at : sizeof(T);
    memcpy((void *)record, r.data + r.at, n);
    r.at += n;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    Screens &s = screens();
    Reader r{data, size};
    // Remainder 6 has no case of its own and goes to default: a first byte of 14 places text, 15
    // runs the photo screen.
    switch (r.byte() % 8) {
    case 0:
        call(r, raceui_result_command, s.race);
        break;
    case 1:
        call(r, raceui_result_command, s.licence);
        break;
    case 2:
        call(r, raceui_pause_command, s.pause);
        break;
    case 3:
        call(r, raceui_pitmenu_command, s.pit);
        if (r.byte() & 1) {
            PitRequest request;
            fill(r, &request);
            // The pit menu is shared, so it is closed before it opens again with the input's
            // request, and later inputs find it in that state.
            raceui_pitmenu_close(s.pit);
            raceui_pitmenu_open(s.pit, &request);
        }
        break;
    case 4: {
        static MonitorStandings snapshot;
        // Fills bits 12 to 19 and 0 to 7; bits 8 to 11 are never set.
        uint32_t pressed = (uint32_t)r.byte() << 12 | r.byte();
        uint32_t held = r.byte();
        memset(&snapshot, 0, sizeof(snapshot));
        fill(r, &snapshot);
        /* counts past the few entries an input can fill only repeat zero
         * entries (the tests cover 100 and more); negative ones stay */
        if (snapshot.count > 8)
            snapshot.count %= 9;
        raceui_monitor_update(s.monitor, &snapshot, pressed, held, 1.0 / 60.0);
        raceui_monitor_draw(s.monitor);
        break;
    }
    case 5: {
        static ResultStandings standings;
        memset(&standings, 0, sizeof(standings));
        fill(r, &standings);
        // The fill also wrote input bytes over these pointers, so each must be replaced before the
        // screen reads a name.
        for (const char *&name : standings.name)
            name = "car";
        raceui_result_update(s.race, &standings, 1.0 / 60.0);
        break;
    }
    case 7:
        // Filled before the command so that both the command and the frame work on this input's
        // shot; a short input leaves the last shot's tail in place.
        fill(r, &s.shot);
        call(r, raceui_photo_command_entry, s.photo);
        raceui_photo_frame(s.photo, r.number(), r.byte() & 1);
        break;
    default: {
        char place[STRB_STRING_SIZE];
        r.text(place, sizeof(place));
        raceui_result_place(s.race, place, 1, 2, 3, 4, nullptr);
        raceui_result_place(s.licence, place, 1, 2, 3, 4, nullptr);
        break;
    }
    }
    return 0;
}
