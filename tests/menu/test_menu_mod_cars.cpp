/* Mod cars filed into the dealers' lists of a project, and the opponent
 * picks of PickUpEnemyCars over a test rating. */
#include "menu_cars_support.h"

#include <set>

namespace {

class MenuModCarsTest : public MenuCarsTest {
  protected:
    // Static because the rating function is static too. It counts over the whole run, so a test
    // that reads it sets it to 0 first.
    static int rating_calls;

    /* higher ids rate higher; a car's tuned key rates as its id */
    static int test_rating(void *evaluator, const uint64_t *codes, int32_t count, float *out)
    {
        // Counted before the evaluator is looked at, so a call that fails counts as well.
        rating_calls++;
        // A non-null evaluator is the tests' way to ask for a failed rating.
        if (evaluator)
            return 0;
        // Only the low 32 bits modulo 1000 count, so ratings lie between 0 and 0.999: the code
        // 1234 rates 0.234.
        for (int32_t i = 0; i < count; i++)
            out[i] = float(uint32_t(codes[i]) % 1000) / 1000.0f;
        return 1;
    }

    AdhocObject *car_data() { return path({"main", "menu", "MCarData"}); }

    // Builds a script array of labels. A null item becomes the integer 7, an entry that is not a
    // label.
    AdhocValue labels(const std::vector<const char *> &items)
    {
        AdhocObject *list = adhoc_new_array(host->vm);
        AdhocValue v;
        adhoc_make_object_value(&v, list);
        // So far only C++ refers to the array, so it is pinned before more script values are made.
        adhoc_pin(host->vm, &v);
        for (const char *item : items) {
            AdhocValue s = item ? text(item) : integer(7);
            adhoc_array_push(host->vm, list, &s);
        }
        return v;
    }

    /* the answer's pairs as "label:colour,..." */
    std::string picks(const std::vector<AdhocValue> &args)
    {
        AdhocValue out;
        // A negative return means a script error. The last script line then follows "error: ",
        // which is why the tests compare only the end of the answer.
        if (call(car_data(), "PickUpEnemyCars", args, &out) < 0)
            return "error: " + (script_lines.empty() ? std::string("?") : script_lines.back());
        AdhocObject *array = adhoc_as_object(&out, ADHOC_KIND_ARRAY);
        // An answer that is no array and has no text reads as "nil", while an empty array gives
        // "". The two stay distinguishable.
        if (!array)
            return as_text(out).empty() ? "nil" : as_text(out);
        std::string s;
        for (int32_t i = 0; i < adhoc_array_length(array); i++) {
            AdhocValue pair, label, colour;
            adhoc_array_get(&pair, array, i);
            AdhocObject *p = adhoc_as_object(&pair, ADHOC_KIND_ARRAY);
            EXPECT_EQ(p ? adhoc_array_length(p) : 0, 2);
            adhoc_array_get(&label, p, 0);
            adhoc_array_get(&colour, p, 1);
            s += (i ? "," : "") + as_text(label) + ":" + as_text(colour);
        }
        return s;
    }
};

int MenuModCarsTest::rating_calls = 0;

bool ends_with(const std::string &s, const std::string &tail)
{
    // The size check comes first, because the unsigned subtraction would wrap for a tail longer
    // than the string.
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

// The three cars cover a new car with a maker, a car the dealer already lists, and a car without a
// maker, which cannot be filed.
TEST_F(MenuModCarsTest, ModCarsJoinTheirMakersLists)
{
    dir.write("mods/m/mod.txt", std::string("car mod_car maker=Works\ncar car_a maker=Works\ncar lone\n"));
    fixture_set_env("KIVO_OVERLAY", dir.file("mods/m").c_str());
    // The overlay roots have to be read again after the variable changes, and before the project
    // opens.
    mods_reset_overlay_roots();
    ASSERT_NE(open_career(), nullptr);
    AdhocObject *module = host->project_module;
    AdhocObject *new_cars = adhoc_new_object(host->vm, "NewCarData", nullptr, nullptr, nullptr);
    AdhocValue v;
    adhoc_make_object_value(&v, new_cars);
    adhoc_set_member(host->vm, module, "NewCarData", &v);
    AdhocValue list = labels({"car_a", "car_b"});
    adhoc_set_member(host->vm, new_cars, "Works_carlist", &list);
    adhoc_set_member(host->vm, new_cars, "Works_carnum", &(v = integer(2)));

    testing::internal::CaptureStdout();
    menu_add_mod_cars(host);
    std::string printed = testing::internal::GetCapturedStdout();
    EXPECT_EQ(printed, "menu: NewCarData.Works_carlist gains \"mod_car\" (a mod's car), list now 3\n"
                       "menu: NewCarData.Works_carlist gains \"car_a\" (a mod's car), list now 3\n");
    AdhocObject *items = adhoc_as_object(&list, ADHOC_KIND_ARRAY);
    // Three, not four: car_a was in the list already, so only mod_car is appended, at index 2, and
    // Works_carnum goes from 2 to 3 with it.
    ASSERT_EQ(adhoc_array_length(items), 3);
    adhoc_array_get(&v, items, 2);
    EXPECT_EQ(as_text(v), "mod_car");
    EXPECT_EQ(as_text(member(new_cars, "Works_carnum")), "3");

    /* again: nothing appended, so the one line about the catalog */
    testing::internal::CaptureStdout();
    menu_add_mod_cars(host);
    printed = testing::internal::GetCapturedStdout();
    EXPECT_TRUE(ends_with(printed, "menu: a mod's car could not be filed in the dealership catalog (no maker, or the "
                                   "project declares no new-car list)\n"))
        << printed;
    EXPECT_EQ(adhoc_array_length(items), 3);
}

// The order of the checks matters: without a candidate list the answer is nil, hook or no hook,
// and no rating is asked for. With candidates but no hook it is an error.
TEST_F(MenuModCarsTest, OpponentsByRatingNeverThePlayersCar)
{
    ASSERT_NE(open_career(), nullptr);
    rating_calls = 0;
    EXPECT_EQ(picks({text("car_a")}), "nil");
    EXPECT_TRUE(ends_with(picks({text("car_a"), labels({"car_b"})}), "PickUpEnemyCars: no car ratings (the game's data)"));
    menu_set_car_rating_hook(host, test_rating, nullptr);
    EXPECT_EQ(picks({text("car_a")}), "nil");
    EXPECT_EQ(rating_calls, 0);

    AdhocValue all = labels({"car_a", "car_b", "both", "tuned_x", nullptr});
    int picked = 0;
    // The count may come as a number or as text; 10 is above the limit of six and 0 asks for no
    // cars.
    for (AdhocValue count : {integer(10), text("3"), integer(1), integer(0)}) {
        // A single answer may hold fewer cars than asked for, even none, so each round checks only
        // the upper bound, and the sum over all rounds must be above 0.
        for (int round = 0; round < 10; round++) {
            std::string answer = picks({text("car_a"), all, num(0), num(1.0), count});
            ASSERT_EQ(answer.find("error"), std::string::npos) << answer;
            std::set<std::string> seen;
            int n = 0;
            size_t at = 0;
            // Walks the pairs by their commas. In "both:0,tuned_x:1" the first pair ends at 6 and
            // the next starts at 7; the last pair has no comma and moves at to the end.
            while (at < answer.size()) {
                size_t end = answer.find(',', at);
                std::string pair = answer.substr(at, end == std::string::npos ? std::string::npos : end - at);
                std::string label = pair.substr(0, pair.find(':'));
                EXPECT_NE(label, "car_a");
                EXPECT_TRUE(seen.insert(label).second) << answer;
                n++;
                at = end == std::string::npos ? answer.size() : end + 1;
            }
            // The text "3" has no integer payload to read, so its value is written out here.
            int wanted = count.tag == ADHOC_INT ? int(count.payload.i) : 3;
            picked += n;
            EXPECT_LE(n, wanted < 6 ? wanted : 6) << answer;
        }
    }
    EXPECT_GT(picked, 0);
    /* a single candidate never enters the window */
    EXPECT_EQ(picks({text("car_a"), labels({"car_b"})}), "");

    // The host serves only as a non-null evaluator, which makes test_rating return 0.
    menu_set_car_rating_hook(host, test_rating, host);
    EXPECT_TRUE(ends_with(picks({text("car_a"), all}), "PickUpEnemyCars: the cars' ratings failed"));
}

} // namespace
