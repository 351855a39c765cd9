/*
 * The console course records of an imported save: the input is stored as
 * the career's `records_kz7` blob, the course units are made afresh and
 * seeded from it, and every unit method reads each slot. A unit always
 * keeps ten entries, passcodes are at most 32 characters and the shown
 * texts stay short.
 *
 * One "vxmode" host serves every input. Units are made once per career:
 * an input leaves them in `course_record.ranking`, with its blob beside
 * them, so each input ends by dropping both (and collecting what it
 * made): the next one builds and seeds the units anew, as in a fresh
 * host.
 */
#include "fuzz/fuzz_script_heap.h"
#include "fuzz/fuzz_temp_folder.h"
#include "game/profile/profile.h"
#include "menu/menu_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_db.h"
#include "tools/fixture/fixture_menu.h"

#include <stdlib.h>
#include <string.h>

#include <string>
#include <vector>

static DiscVolume *g_disc;
static MenuHost *g_host;

extern "C" int LLVMFuzzerInitialize(int *, char ***)
{
    profile_register_menu_hooks();
    const std::string root = "/specdb/VX8_US2560/";
    FixtureVolume volume;
    volume.add_path(root + "GENERIC_CAR.idi", fixture_vxid({{"car_a", 0}, {"car_b", 1}}), false);
    volume.add_path(root + "GENERIC_CAR.dbt", fixture_vxdb(24, {{0, std::vector<uint8_t>(24, 0)}}), false);
    std::vector<uint8_t> name(16, 0);
    volume.add_path(root + "CAR_NAME_american.dbt", fixture_vxdb(16, {{0, name}, {1, name}}), false);
    volume.add_path(root + "american_StrDB.sdb", fixture_vxst({"Car"}), false);
    volume.add_path(root + "COURSE.idi", fixture_vxid({{"course_a", 0}, {"course_b", 1}, {"course_c", 7}}), false);
    FixtureMenuProject p;
    p.name = "vxmode";
    p.layout_name = "VXmodeProject";
    p.pages = {{"HomeRoot", "", {}}};
    p.script = "unit main [] { NOP }";
    p.add_to(volume);
    std::string folder = fuzz_temp_folder("fuzz_menu_records");
    std::vector<uint8_t> image = volume.build();
    if (folder.empty())
        return 0;
    g_disc = disc_open_volume(fuzz_folder_file(folder, "VX8.VOL", image.data(), image.size()).c_str(), nullptr);
    g_host = g_disc ? menu_open_project_plain(g_disc, "vxmode", nullptr, 0) : nullptr;
    if (g_host)
        fuzz_script_heap_settle(menu_get_script_machine(g_host));
    return 0;
}

static void check_text(AdhocContext *vm, AdhocObject *unit, const char *method, int32_t argc, AdhocValue *argv)
{
    AdhocValue out;
    if (adhoc_call_method(vm, unit, method, argc, argv, &out) != 1)
        abort();
    const char *text = adhoc_string_chars(&out);
    if (text && strlen(text) > 64)
        abort();
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    MenuHost *host = g_host;
    if (!host)
        return 0;
    AdhocContext *vm = menu_get_script_machine(host);
    AdhocObject *holder = menu_member_object(vm, menu_game_object(host), "course_record");
    if (!holder)
        abort();
    menu_game_write_blob(vm, holder, "records_kz7", data, size);
    for (const char *label : {"course_a", "course_b", "course_c"}) {
        AdhocObject *unit = menu_course_unit(host, label);
        AdhocObject *entries = menu_unit_entries(vm, unit);
        if (!unit || adhoc_array_length(entries) != 10)
            abort();
        AdhocValue arg, wrapper;
        adhoc_make_string(&arg, vm, label);
        AdhocValue get_unit;
        if (!adhoc_get_member(vm, holder, "getUnit", &get_unit) || adhoc_call(vm, &get_unit, 1, &arg, &wrapper) < 0)
            abort();
        AdhocObject *w = adhoc_as_object(&wrapper, ADHOC_KIND_OBJECT);
        if (!w)
            abort();
        for (int32_t slot = 0; slot < 10; slot++) {
            AdhocValue args[2];
            adhoc_make_int(&args[0], slot);
            AdhocValue item, passcode;
            adhoc_array_get(&item, entries, slot);
            AdhocObject *entry = adhoc_as_object(&item, ADHOC_KIND_OBJECT);
            if (!entry || !adhoc_get_own_member(vm, entry, "passcode", &passcode) ||
                adhoc_string_length(&passcode) > 32)
                abort();
            for (const char *method : {"getBestTime", "getDate", "getCarName"})
                check_text(vm, w, method, 1, args);
            for (int32_t group = 0; group < 4; group++) {
                adhoc_make_int(&args[1], group);
                check_text(vm, w, "getPassCode", 2, args);
            }
        }
    }
    AdhocValue none;
    adhoc_make_nil(&none);
    adhoc_set_member(vm, holder, "ranking", &none);
    adhoc_set_member(vm, holder, "records_kz7", &none);
    fuzz_script_heap_settle(vm);
    return 0;
}
