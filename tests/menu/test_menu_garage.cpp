/* The career garage as the scripts see it: the riding car served from the
 * garage's cars, the stand-in car of an empty garage, and the car names
 * the race set-up shows. */
#include "menu_cars_support.h"

#include <cmath>

namespace {

class MenuGarageTest : public MenuCarsTest {
  protected:
    AdhocObject *garage() { return path({"main", "game", "garage"}); }

    AdhocObject *plain_car(const char *label)
    {
        AdhocObject *car = adhoc_new_object(host->vm, "car", nullptr, nullptr, nullptr);
        AdhocValue v;
        adhoc_make_string(&v, host->vm, label);
        adhoc_set_member(host->vm, car, "car_code", &v);
        return car;
    }

    void set_cars(const std::vector<AdhocObject *> &cars, const AdhocValue &riding_index)
    {
        AdhocObject *list = adhoc_new_array(host->vm);
        for (AdhocObject *car : cars) {
            AdhocValue v;
            if (car)
                adhoc_make_object_value(&v, car);
            else
                adhoc_make_nil(&v);
            adhoc_array_push(host->vm, list, &v);
        }
        AdhocValue v;
        adhoc_make_object_value(&v, list);
        adhoc_set_member(host->vm, garage(), "cars", &v);
        adhoc_set_member(host->vm, garage(), "riding_index", &riding_index);
    }

    void set_index(const AdhocValue &index) { adhoc_set_member(host->vm, garage(), "riding_index", &index); }

    AdhocObject *riding_car()
    {
        AdhocValue v;
        EXPECT_TRUE(adhoc_get_member(host->vm, garage(), "riding_car", &v));
        return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    }
};

TEST_F(MenuGarageTest, CarNamesFromTheNameTable)
{
    ASSERT_NE(open_career(), nullptr);
    EXPECT_STREQ(menu_lookup_car_name(host, "car_a"), "Full A");
    EXPECT_STREQ(menu_car_short_name(host, "car_a"), "Car A");
    EXPECT_EQ(menu_lookup_car_name(host, "no_such_car"), nullptr);
    EXPECT_EQ(menu_lookup_car_name(host, nullptr), nullptr);
    EXPECT_EQ(menu_lookup_car_name(nullptr, "car_a"), nullptr);
    EXPECT_STREQ(menu_car_short_name(host, "no_such_car"), "");
}

TEST_F(MenuGarageTest, RidingCarFollowsTheCarsAndTheIndex)
{
    ASSERT_NE(open_career(), nullptr);
    ASSERT_NE(garage(), nullptr);
    EXPECT_EQ(adhoc_object_type(garage()), &menu_garage_view_type);
    AdhocObject *a = plain_car("car_a"), *b = plain_car("car_b");
    set_cars({a, nullptr, b}, integer(0));
    EXPECT_EQ(riding_car(), a);
    set_index(num(2.9));
    EXPECT_EQ(riding_car(), b);

    /* the index converts as every script number does: NaN is 0 */
    set_index(num(std::nan("")));
    EXPECT_EQ(riding_car(), a);
    /* a nil item, an index past the end and a negative one give the one
     * stand-in car */
    AdhocObject *empty = nullptr;
    for (double index : {1.0, 3.0, -1.0}) {
        set_index(num(index));
        AdhocObject *car = riding_car();
        ASSERT_NE(car, nullptr) << index;
        if (!empty)
            empty = car;
        EXPECT_EQ(car, empty) << index;
    }
    EXPECT_STREQ(adhoc_object_name(empty), "empty riding car");
    EXPECT_EQ(as_text(member(empty, "garage_index")), "-1");
    EXPECT_EQ(as_text(member(empty, "car_code")), "");
    /* the game state's car-setting natives answer on it */
    AdhocValue v;
    EXPECT_TRUE(adhoc_get_own_member(host->vm, empty, "getCurrentPower", &v));

    /* a write of riding_car is dropped: the next read still follows the
     * cars and the index */
    set_index(integer(0));
    AdhocValue other;
    adhoc_make_object_value(&other, b);
    adhoc_set_member(host->vm, garage(), "riding_car", &other);
    EXPECT_FALSE(adhoc_get_own_member(host->vm, garage(), "riding_car", &v));
    EXPECT_EQ(riding_car(), a);
}

TEST_F(MenuGarageTest, AGarageWithoutCarsRidesTheStandInCar)
{
    ASSERT_NE(open_career(), nullptr);
    adhoc_remove_member(host->vm, garage(), "cars");
    AdhocObject *car = riding_car();
    ASSERT_NE(car, nullptr);
    EXPECT_EQ(as_text(member(car, "garage_index")), "-1");
}

} // namespace
