/* Colours for the scripts (MColorObject, interpolate, setColor and the
 * chips), ProgressFace bars, a car's colour variations from the database,
 * and the host's small services (catalogue, arrow pairing, option rows). */
#include "menu_page_support.h"

#include "tools/fixture/fixture_db.h"

#include <cmath>
#include <cstring>
#include <ctime>
#include <limits>

namespace {

// The bar sits inside a Composite, so the per-frame update has to reach below the page's direct
// children to move it.
const char *kPage = "children [3] {"
                    " ColorChipFace { name string {\"Chip\"} }"
                    " TextFace { name string {\"Title\"} }"
                    " Composite { name string {\"Bars\"} children [1] { ProgressFace { name string {\"Bar\"} } } }"
                    "}";

std::vector<uint8_t> u32(uint32_t v)
{
    // Low byte first, the byte order of the table rows built below.
    return {uint8_t(v), uint8_t(v >> 8), uint8_t(v >> 16), uint8_t(v >> 24)};
}

/* A 52-byte variation row: group string, number, name string, colour
 * with its style byte. */
FixtureDbRow variation(uint32_t id, uint32_t group, uint32_t number, uint32_t name, uint8_t r, uint8_t style)
{
    // Bytes not written below stay zero, among them the flags at 43 and 47.
    std::vector<uint8_t> b(52, 0);
    auto put = [&](size_t at, uint32_t v) {
        std::vector<uint8_t> w = u32(v);
        std::copy(w.begin(), w.end(), b.begin() + at);
    };
    put(0, group);
    put(4, number);
    put(12, name);
    b[36] = r;
    b[37] = 20;
    b[38] = 30;
    b[39] = style;
    // A marker in the row's last byte. The colour bytes are copied out from offset 36, so it must
    // turn up as raw[15] in the variations test.
    b[51] = 0xEE;
    return {id, b};
}

class MenuColorTest : public MenuPageTest {
  protected:
    void SetUp() override
    {
        MenuPageTest::SetUp();
        const std::string root = "/specdb/VX8_US2560/";
        // The database files are on the volume before open_pages runs, so the host meets them from
        // its first lookup.
        volume.add_path(root + "GENERIC_CAR.idi", fixture_vxid({{"car_a", 100}, {"car_b", 101}}), false);
        // The first word of a key row is a variation id: 7 for car_a and 9 for car_b. Four zero
        // bytes pad it to the row size of 8. No variation 9 exists, so car_b ends up with no
        // colours.
        std::vector<uint8_t> key_a = u32(7), key_b = u32(9), pad = u32(0);
        key_a.insert(key_a.end(), pad.begin(), pad.end());
        key_b.insert(key_b.end(), pad.begin(), pad.end());
        volume.add_path(root + "CAR_VARIATION_american.dbt", fixture_vxdb(8, {{100, key_a}, {101, key_b}}), false);
        // car_a enters at row 7, whose group is 0, and so gets rows 5, 7 and 8; row 6 is in group
        // 1. The ids are out of step with the numbers 3, 1 and 2, so a list in id order would
        // fail. Names are positions in the string table below, counted from 0: 2 is "Red".
        volume.add_path(root + "VARIATIONamerican.dbt",
                        fixture_vxdb(52, {variation(5, 0, 3, 2, 30, 0), variation(6, 1, 9, 3, 40, 2),
                                          variation(7, 0, 1, 3, 10, 2), variation(8, 0, 2, 4, 20, 0)}),
                        false);
        volume.add_path(root + "american_StrDB.sdb", fixture_vxst({"GROUP_A", "GROUP_B", "Red", "Blue", "Green"}),
                        false);
        open_pages("arcade", "ArcadeProject", {{"Page", kPage}});
    }

    AdhocObject *color_class() { return member_object(path({"main", "menu"}), "MColorObject"); }

    AdhocValue construct(const std::vector<AdhocValue> &args, int *rc = nullptr)
    {
        // The class object is called like a function, as a script would construct a colour. A
        // failing call is reported through rc alone, so a caller expecting failure must pass it
        // and leave the returned value unread.
        AdhocValue cls, out;
        adhoc_make_object_value(&cls, color_class());
        int r = adhoc_call(host->vm, &cls, (int32_t)args.size(), args.data(), &out);
        if (rc)
            *rc = r;
        return out;
    }

    std::vector<double> rgba(const AdhocValue &c)
    {
        std::vector<double> out;
        AdhocObject *o = adhoc_as_object(&c, ADHOC_KIND_OBJECT);
        for (const char *n : {"r", "g", "b", "a"}) {
            AdhocValue v = member(o, n);
            // A missing or non-numeric component becomes -99, a value outside 0..1 that no
            // expected colour holds, so the comparison fails visibly.
            out.push_back(adhoc_is_number(&v) ? adhoc_to_double(&v) : -99);
        }
        return out;
    }

    AdhocValue plain(double r, double g, double b, double a)
    {
        // Made from the C++ side, without going through the script class and its argument checks.
        AdhocValue out;
        menu_new_color_object(&out, host->vm, r, g, b, a);
        return out;
    }
};

} // namespace

TEST_F(MenuColorTest, ColorObjects)
{
    // Components are held to 0..1, so 2 becomes 1 and -1 becomes 0, and a missing alpha counts as
    // 1.
    EXPECT_EQ(rgba(construct({num(2), num(-1), num(0.5)})), (std::vector<double>{1, 0, 0.5, 1}));
    EXPECT_EQ(rgba(construct({num(0.25), num(0.5), num(0.75), integer(0)})), (std::vector<double>{0.25, 0.5, 0.75, 0}));
    // Finite values out of range are clamped, but infinity is an error, like text. The count must
    // be three or four.
    const struct {
        std::vector<AdhocValue> args;
        const char *error;
    } bad[] = {
        {{num(1), num(1)}, "color requires RGB and optional alpha"},
        {{num(1), num(1), num(1), num(1), num(1)}, "color requires RGB and optional alpha"},
        {{num(1), text("x"), num(0)}, "invalid color component"},
        {{num(1), num(std::numeric_limits<double>::infinity()), num(0)}, "invalid color component"},
    };
    for (const auto &b : bad) {
        int rc = 0;
        construct(b.args, &rc);
        EXPECT_LT(rc, 0) << b.error;
        EXPECT_TRUE(saw_script_line(b.error)) << b.error;
    }

    /* first x t + second x (1 - t), t held to 0..1 */
    AdhocValue red = construct({num(1), num(0), num(0)}), blue = plain(0, 0, 1, 0.5), out;
    // With t = 0.25 the blue is 1 x 0.75 = 0.75 and the alpha 1 x 0.25 + 0.5 x 0.75 = 0.625. These
    // fractions are exact in binary, so the results can be compared without a tolerance.
    const struct {
        double t;
        std::vector<double> rgba;
    } blends[] = {{0.25, {0.25, 0, 0.75, 0.625}}, {2, {1, 0, 0, 1}}, {-1, {0, 0, 1, 0.5}}};
    for (const auto &b : blends) {
        ASSERT_EQ(call(color_class(), "interpolate", {red, blue, num(b.t)}, &out), 0);
        EXPECT_EQ(rgba(out), b.rgba) << b.t;
        EXPECT_STREQ(adhoc_object_name(adhoc_as_object(&out, ADHOC_KIND_OBJECT)), "MColorObject");
    }
    /* a colour read from a widget is a plain object, without interpolate,
     * that interpolate takes */
    AdhocValue read = member(menu_widget_object(host, find("Title")), "color");
    EXPECT_EQ(member(adhoc_as_object(&read, ADHOC_KIND_OBJECT), "interpolate").tag, ADHOC_NIL);
    // At t = 1 the result is the first colour alone: the title's white, not red.
    ASSERT_EQ(call(color_class(), "interpolate", {read, red, num(1)}, &out), 0);
    EXPECT_EQ(rgba(out), (std::vector<double>{1, 1, 1, 1}));
    /* interpolate from an instance, through its class */
    ASSERT_EQ(call(adhoc_as_object(&red, ADHOC_KIND_OBJECT), "interpolate", {red, blue, num(1)}, &out), 0);
    EXPECT_EQ(rgba(out), (std::vector<double>{1, 0, 0, 1}));

    // The constructor fills in a missing alpha, but interpolate does not: an object with r, g and
    // b alone is refused.
    AdhocObject *partial = adhoc_new_object(host->vm, "c", nullptr, nullptr, nullptr);
    for (const char *n : {"r", "g", "b"}) {
        AdhocValue v = num(1);
        adhoc_set_member(host->vm, partial, n, &v);
    }
    AdhocValue no_alpha;
    adhoc_make_object_value(&no_alpha, partial);
    EXPECT_LT(call(color_class(), "interpolate", {red, no_alpha, num(0.5)}), 0);
    EXPECT_TRUE(saw_script_line("invalid color"));
    // In turn a missing t, a number in place of a colour, and a NaN t, which is refused rather
    // than held to 0..1. The return codes check each call; the message is looked for once after
    // all three.
    EXPECT_LT(call(color_class(), "interpolate", {red, blue}), 0);
    EXPECT_LT(call(color_class(), "interpolate", {red, integer(1), num(0.5)}), 0);
    EXPECT_LT(call(color_class(), "interpolate", {red, blue, num(std::nan(""))}), 0);
    EXPECT_TRUE(saw_script_line("invalid color interpolation"));
}

TEST_F(MenuColorTest, SetColorGivesChips)
{
    UiWidget *chip = find("Chip");
    /* a of 3/255 shows the chip in style 1, 1/255 in style 2, 0 hides it;
     * only the first four count */
    AdhocValue chips = array({plain(0, 0, 0, 0), plain(1, 0.5, 0, 3 / 255.0), plain(0, 1, 0, 1 / 255.0),
                              integer(4), plain(0.2, 0.2, 0.2, 1 / 255.0)});
    ASSERT_EQ(method(chip, "setColor", {chips}), 0);
    // The first entry is hidden, so the second sets both the mode and the main colour. It is also
    // the first stripe, and green is the second, four bytes on. The integer uses up the fourth
    // place without giving a chip, and the fifth entry is not looked at. A component of 0.5 is
    // 127.5 and rounds to 128.
    EXPECT_EQ(chip->chip_mode, 1);
    EXPECT_EQ(chip->stripe_count, 2);
    EXPECT_EQ(std::vector<int>(chip->chip_colors, chip->chip_colors + 3), (std::vector<int>{255, 128, 0}));
    EXPECT_EQ(std::vector<int>(chip->stripe_colors, chip->stripe_colors + 3), (std::vector<int>{255, 128, 0}));
    EXPECT_EQ(std::vector<int>(chip->stripe_colors + 4, chip->stripe_colors + 7), (std::vector<int>{0, 255, 0}));
    ASSERT_EQ(method(chip, "setColor", {array({plain(0, 0, 1, 1 / 255.0)})}), 0);
    EXPECT_EQ(chip->chip_mode, 2);
    EXPECT_EQ(chip->stripe_count, 1);
    /* components beyond 0..1 stay inside a byte */
    ASSERT_EQ(method(chip, "setColor", {array({plain(2, -1, 1e30, 1 / 255.0)})}), 0);
    // The limit has to be applied before the conversion to a byte, since 1e30 does not fit any
    // integer type.
    EXPECT_EQ(std::vector<int>(chip->chip_colors, chip->chip_colors + 3), (std::vector<int>{255, 0, 255}));
    ASSERT_EQ(method(chip, "setColor", {array({plain(0, 0, 1, 0)})}), 0);
    // With the one chip hidden, the mode and stripes of the call before are cleared rather than
    // left standing.
    EXPECT_EQ(chip->chip_mode, 0);
    EXPECT_EQ(chip->stripe_count, 0);

    /* one colour, on a chip or anything else, is the widget's colour */
    ASSERT_EQ(method(chip, "setColor", {plain(1, 0, 0, 1)}), 0);
    // A single colour goes to the widget's override, and the chip mode stays 0, so the argument's
    // type decides between chips and a plain colour.
    EXPECT_EQ(chip->color_set, 1);
    EXPECT_EQ(chip->chip_mode, 0);
    UiWidget *title = find("Title");
    ASSERT_EQ(method(title, "setColor", {array({plain(1, 0, 0, 1)})}), 0); /* not a colour: ignored */
    // The call succeeded although nothing was set: an array on a widget that is not a chip is no
    // error, whereas a missing argument is.
    EXPECT_EQ(title->color_set, 0);
    ASSERT_EQ(method(title, "setColor", {plain(0, 0, 1, 1)}), 0);
    EXPECT_EQ(std::vector<int>(title->color_override, title->color_override + 4), (std::vector<int>{0, 0, 255, 255}));
    EXPECT_LT(method(title, "setColor", {}), 0);
    EXPECT_TRUE(saw_script_line("setColor requires one color"));
}

TEST_F(MenuColorTest, ProgressBarsFollowTheirValue)
{
    UiWidget *bar = find("Bar");
    AdhocObject *progress = adhoc_new_object(host->vm, "MProgress", nullptr, nullptr, nullptr);
    AdhocValue v;
    adhoc_make_object_value(&v, progress);
    // The bar does not hold the number itself. It finds it through its "progress" member, so a
    // script changes "value" on that object and the bar follows at the next update.
    adhoc_set_member(host->vm, menu_widget_object(host, bar), "progress", &v);
    // The shown value is held to 0..1. The text row expects 1 and the NaN row 0, which are also
    // the figures left by the rows just before them; keep that in mind when reordering.
    const struct {
        AdhocValue value;
        float shown;
    } cases[] = {{num(0.25), 0.25f}, {num(1.5), 1}, {text("x"), 1}, {num(-3), 0}, {num(std::nan("")), 0}};
    for (const auto &c : cases) {
        adhoc_set_member(host->vm, progress, "value", &c.value);
        // One frame has to pass before the new value is visible on the widget.
        menu_update(host, 1.0f / 60);
        EXPECT_EQ(bar->progress, c.shown) << as_text(c.value);
    }
}

TEST_F(MenuColorTest, CarColourVariationsSortedByNumber)
{
    CarColorEntry entries[128];
    ASSERT_EQ(menu_car_color_list(host, "car_a", entries, 128), 3);
    // In order of number, not of row id. The style is translated on the way: a stored 2 becomes 1
    // (Blue) and a stored 0 becomes 2 (Green and Red).
    const struct {
        uint32_t number;
        const char *name;
        uint8_t r;
        int32_t style;
    } expected[] = {{1, "Blue", 10, 1}, {2, "Green", 20, 2}, {3, "Red", 30, 2}};
    for (int i = 0; i < 3; i++) {
        EXPECT_EQ(entries[i].number, expected[i].number);
        EXPECT_STREQ(entries[i].name, expected[i].name);
        EXPECT_EQ(entries[i].r, expected[i].r);
        EXPECT_EQ(entries[i].g, 20);
        EXPECT_EQ(entries[i].style, expected[i].style);
        EXPECT_EQ(entries[i].raw[15], 0xEE);
    }
    // A smaller capacity cuts the list short, and the return value is the count written, not the
    // count available.
    EXPECT_EQ(menu_car_color_list(host, "car_a", entries, 2), 2); /* capacity */
    EXPECT_EQ(menu_car_color_list(host, "car_b", entries, 128), 0); /* its variation is missing */
    EXPECT_EQ(menu_car_color_list(host, "nobody", entries, 128), 0);
    EXPECT_EQ(menu_car_color_list(host, nullptr, entries, 128), 0);
    // The tables count as loaded even though one of them is missing, so later calls do not go
    // looking for it again.
    EXPECT_EQ(host->car_tables.loaded, 1);
    EXPECT_NE(host->car_tables.image[MENU_CAR_STRINGS], nullptr);
    EXPECT_EQ(host->car_tables.image[MENU_CAR_NAMES], nullptr); /* missing, and stays so */
}

TEST_F(MenuColorTest, CatalogueIsSeededOnceFromTheClock)
{
    // The clock is read on both sides of the first call because the seed is taken from it in
    // between. If a second passes meanwhile, either time may be the right one.
    uint32_t before = (uint32_t)time(nullptr);
    CarCatalog *catalog = menu_get_catalog(host);
    uint32_t after = (uint32_t)time(nullptr);
    ASSERT_NE(catalog, nullptr);
    float drawn = db_catalog_random(catalog);
    // A second call must return the same catalogue; opening or seeding a new one would restart its
    // random sequence.
    EXPECT_EQ(menu_get_catalog(host), catalog);
    bool matched = false;
    for (uint32_t t = before; t <= after && !matched; t++) {
        // Drawing a number moves the generator on, so each candidate second gets a catalogue of
        // its own. The product wraps at 32 bits, which is well defined for unsigned values, and
        // equal seeds give equal draws, so the floats can be compared exactly.
        CarCatalog *fresh = db_catalog_open(disc);
        db_catalog_set_seed(fresh, t * 2654435761u);
        matched = db_catalog_random(fresh) == drawn;
        db_catalog_close(fresh);
    }
    EXPECT_TRUE(matched);
}

TEST_F(MenuColorTest, ScrollArrowPartnersAndOptionRows)
{
    // Both arrows have a child called "glow", and the name is what links them; "dim" exists under
    // the dec arrow alone, so it has no counterpart.
    UiWidget *box = ui_widget_from_text(host->ui, 0,
                                        "ScrollBox { children [2] {"
                                        " Composite { name string {\"inc_arrow\"} children [1] {"
                                        "   ImageFace { name string {\"glow\"} } } }"
                                        " Composite { name string {\"dec_arrow\"} children [2] {"
                                        "   ImageFace { name string {\"glow\"} } ImageFace { name string {\"dim\"} } } }"
                                        " } }");
    ASSERT_NE(box, nullptr);
    UiWidget *inc = ui_find_child(ui_find_child(box, "inc_arrow"), "glow");
    UiWidget *dec = ui_find_child(ui_find_child(box, "dec_arrow"), "glow");
    UiWidget *dim = ui_find_child(ui_find_child(box, "dec_arrow"), "dim");
    // Zeroed, so that fields other than kind and widget hold nothing. The search for a partner of
    // actor 1 has to pass over actor 0, whose name differs, and actor 2, which has the right
    // widget but the other kind, before it reaches actor 3.
    MenuActor actors[4] = {};
    const struct {
        int32_t kind;
        UiWidget *widget;
    } made[4] = {{0, dim}, {0, inc}, {1, dec}, {0, dec}};
    for (int i = 0; i < 4; i++) {
        actors[i].kind = made[i].kind;
        actors[i].widget = menu_widget_object(host, made[i].widget);
    }
    MenuActor *list[4] = {&actors[0], &actors[1], &actors[2], &actors[3]};
    // The host is lent arrays from this test's stack. They must be taken away again before the
    // fixture closes the host, which the two resets after the checks do.
    host->actors = list;
    host->actor_count = 4;
    EXPECT_EQ(menu_find_arrow_partner(host, &actors[1]), &actors[3]); /* the move actor does not pair */
    EXPECT_EQ(menu_find_arrow_partner(host, &actors[3]), nullptr);   /* only from the inc arrow */
    EXPECT_TRUE(menu_is_arrow_partner(host, &actors[3]));
    EXPECT_FALSE(menu_is_arrow_partner(host, &actors[0]));
    host->actors = nullptr;
    host->actor_count = 0;

    // The rows and the label are on the heap because the release call takes them over. The second
    // row keeps a null label from calloc, so the release also has to cope with a row that was
    // never filled.
    host->option_rows = (MenuOptionRow *)calloc(2, sizeof(MenuOptionRow));
    host->option_rows[0].label = heap_text("Sound");
    host->option_row_count = 2;
    host->option_row_container = box;
    menu_release_option_rows(host);
    EXPECT_EQ(host->option_rows, nullptr);
    EXPECT_EQ(host->option_row_count, 0);
    EXPECT_EQ(host->option_row_container, nullptr);
}
