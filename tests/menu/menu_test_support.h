/*
 * menu_test_support.h: what the menu host's tests share: a volume of
 * fixture projects opened into hosts, the host's script lines captured,
 * natives that log their calls, a wait hook that records its seconds,
 * and calls of `context` natives from the test.
 */
#ifndef KIVO_TESTS_MENU_TEST_SUPPORT_H
#define KIVO_TESTS_MENU_TEST_SUPPORT_H

#include "menu/menu_testing.h"
#include "platform/platform_testing.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_menu.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

/* Holds one test's world: projects are added to a volume in memory, the first open writes that
   volume to the temporary directory and opens it as a disc, and one host at a time runs a project
   from it. Projects must therefore be added before the first open. Natives, the error sink and the
   wait hook write into plain vectors that the test reads afterwards, and nothing clears these
   between hosts. The helpers that look up members, call natives or make strings work on the
   current host's script machine and need it open. */
class MenuTest : public ::testing::Test {
  public:
    FixtureTempDir dir;
    FixtureVolume volume;
    DiscVolume *disc = nullptr;
    MenuHost *host = nullptr;
    std::vector<std::string> script_lines; /* the script machine's error sink */
    std::vector<std::string> calls;        /* "<object>.<handler>" of logged natives */
    std::vector<float> waits;              /* seconds handed to the wait hook */

    /* log_native gets the handler's name as its user data, which leaves no room for the fixture,
       so it finds the log through this pointer. */
    static MenuTest *current;

    void SetUp() override
    {
        platform_reset_for_tests();
        current = this;
    }
    void TearDown() override
    {
        /* The host goes before the disc it was opened from. Both pointers are still null here in a
           test that opened nothing. */
        menu_close(host);
        disc_close_volume(disc);
        current = nullptr;
    }

    void add(const FixtureMenuProject &project)
    {
        std::string error;
        ASSERT_TRUE(project.add_to(volume, &error)) << error;
    }

    /* A project of pages with empty bodies and an optional script. */
    void add_pages(const std::string &name, const std::string &layout_name, const std::vector<std::string> &pages,
                   const std::string &script = "")
    {
        FixtureMenuProject p;
        p.name = name;
        p.layout_name = layout_name;
        for (const std::string &page : pages)
            p.pages.push_back({page, "", {}});
        p.script = script;
        add(p);
    }

    void open_disc()
    {
        /* The volume is built and written once. A project added after this point is in `volume`
           but not in the open disc. */
        if (disc)
            return;
        std::string path = dir.write("VX8.VOL", volume.build());
        disc = disc_open_volume(path.c_str(), nullptr);
        ASSERT_NE(disc, nullptr);
    }

    /* Opens `name` as the test's host, its script lines captured. */
    MenuHost *open(const std::string &name)
    {
        open_disc();
        char error[256] = "";
        /* The old host is closed first, so widgets and script objects taken from it must not be
           used after a second open(). */
        menu_close(host);
        host = menu_open_project_plain(disc, name.c_str(), error, sizeof error);
        EXPECT_NE(host, nullptr) << error;
        if (host)
            capture_script_lines(host);
        return host;
    }

    void capture_script_lines(MenuHost *h)
    {
        /* The fixture travels as the sink's user pointer, so lines from every host opened in one
           test gather in the same list. */
        adhoc_set_error_sink(menu_get_script_machine(h), [](void *user, const char *text) {
            static_cast<MenuTest *>(user)->script_lines.push_back(text);
        }, this);
    }

    bool saw_script_line(const std::string &text) const
    {
        /* A part of a line is enough, so a test can name the message without whatever text the
           script machine puts around it. */
        for (const std::string &line : script_lines)
            if (line.find(text) != std::string::npos)
                return true;
        return false;
    }

    std::string all_script_lines() const
    {
        std::string s;
        for (const std::string &line : script_lines)
            s += line + "\n";
        return s;
    }

    int32_t page(const std::string &name) const
    {
        for (int32_t i = 0; i < ui_page_count(host->ui); i++)
            if (name == ui_page_name(host->ui, i))
                return i;
        /* The failure is recorded but the test goes on, and the caller receives -1 as the page
           index. */
        ADD_FAILURE() << "no page " << name;
        return -1;
    }

    UiWidget *root(const std::string &name) { return ui_page_root(host->ui, page(name)); }

    AdhocValue root_object(const std::string &name)
    {
        AdhocValue v;
        adhoc_make_object_value(&v, menu_widget_object(host, root(name)));
        return v;
    }

    /* --- logging natives --- */

    static int32_t log_native(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                              AdhocValue *out)
    {
        /* A call without an object, or on one without a name, is still logged: handler "start"
           then reads "?.start". */
        const char *name = self ? adhoc_object_name(self) : "?";
        current->calls.push_back(std::string(name ? name : "?") + "." + (const char *)data);
        adhoc_make_nil(out);
        return 0;
    }

    static int32_t failing_native(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                  AdhocValue *out)
    {
        /* The call is logged before the error is raised, so a test can tell a handler that ran and
           refused from one that was not called. */
        log_native(ctx, self, data, argc, argv, out);
        return adhoc_error(ctx, "handler refused");
    }

    /* Each handler of each page logs "<page>.<handler>". */
    void log_page_handlers(const std::vector<std::string> &pages, const std::vector<const char *> &handlers)
    {
        /* The handler's name is handed over as a bare pointer and read again when the handler
           runs, so it must outlive the binding, as a string literal does. */
        for (const std::string &p : pages)
            for (const char *h : handlers)
                menu_bind_native(host, root(p), h, log_native, (void *)h);
    }

    static void record_wait(MenuHost *h, float seconds, void *user)
    {
        static_cast<MenuTest *>(user)->waits.push_back(seconds);
    }

    /* The hook is set on the present host, so this comes after open() and again after each later
       open. */
    void install_wait_hook() { menu_set_wait_hook(host, record_wait, this); }

    /* --- calling into the environment --- */

    AdhocObject *member_object(AdhocObject *object, const char *name)
    {
        AdhocValue v;
        if (!adhoc_get_member(host->vm, object, name, &v))
            return nullptr;
        return adhoc_as_object(&v, ADHOC_KIND_OBJECT);
    }

    /* an object reached from the root module by member names */
    AdhocObject *path(const std::vector<const char *> &names)
    {
        /* Each name is looked up in the object found before it: {"main", "menu"} takes "main" from
           the root module, then "menu" from that. Once a step finds nothing, the remaining names
           are passed over and the result is null. */
        AdhocObject *o = adhoc_root_module(host->vm);
        for (const char *n : names)
            o = o ? member_object(o, n) : nullptr;
        return o;
    }

    AdhocValue member(AdhocObject *object, const char *name)
    {
        AdhocValue v;
        adhoc_get_member(host->vm, object, name, &v);
        return v;
    }

    /* calls `object.name(args)`; the native's or script's return code */
    int call(AdhocObject *object, const char *name, const std::vector<AdhocValue> &args, AdhocValue *out = nullptr)
    {
        /* The function is fetched as a member first and then called as a value. Without `out` the
           answer goes to a local, so the callee has a place to write either way. */
        AdhocValue f = member(object, name), result;
        int rc = adhoc_call(host->vm, &f, (int32_t)args.size(), args.data(), out ? out : &result);
        return rc;
    }

    int context_call(const char *name, const std::vector<AdhocValue> &args, AdhocValue *out = nullptr)
    {
        return call(host->context_module, name, args, out);
    }

    /* a new plain object, pinned for the test's life */
    AdhocObject *pinned_object(const char *kind)
    {
        AdhocObject *o = adhoc_new_object(host->vm, kind, nullptr, nullptr, nullptr);
        AdhocValue v = object_value(o);
        /* A pointer held by the test does not keep an object from the collector; the pin does. */
        adhoc_pin(host->vm, &v);
        return o;
    }

    static AdhocValue object_value(AdhocObject *object)
    {
        AdhocValue v;
        adhoc_make_object_value(&v, object);
        return v;
    }

    static AdhocValue num(double v)
    {
        AdhocValue out;
        adhoc_make_double(&out, v);
        return out;
    }

    static AdhocValue integer(int64_t v)
    {
        AdhocValue out;
        adhoc_make_int(&out, v);
        return out;
    }

    /* Unlike num() and integer(), this needs an open host, because the string is made in its
       script machine. */
    AdhocValue text(const char *s)
    {
        AdhocValue out;
        adhoc_make_string(&out, host->vm, s);
        return out;
    }

    std::string as_text(const AdhocValue &v)
    {
        char buffer[256];
        return menu_value_text(&v, buffer, sizeof buffer);
    }
};

inline MenuTest *MenuTest::current = nullptr;

#endif
