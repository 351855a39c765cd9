/*
 * menu_page_support.h: what the tests of navigation, pointer, text and
 * tree natives share on top of MenuTest: one project of pages written as
 * layout text, widgets by name, handlers that log their calls with their
 * arguments and answer a chosen value, rectangles "drawn" in the latest
 * frame, widget methods called as scripts call them, and an audio table
 * that records the cues.
 */
#ifndef KIVO_TESTS_MENU_PAGE_SUPPORT_H
#define KIVO_TESTS_MENU_PAGE_SUPPORT_H

#include "menu_test_support.h"

#include <cstdlib>
#include <cstring>
#include <deque>
#include <map>
#include <string>
#include <vector>

class MenuPageTest : public MenuTest {
  public:
    /* answers of logged handlers by "<widget>.<handler>" (nil when absent) */
    std::map<std::string, AdhocValue> answers;
    std::vector<std::string> cues;
    static int fake_sound; /* the MenuSound the recording audio table hands out */

    void TearDown() override
    {
        MenuTest::TearDown();
        menu_set_audio_hooks(nullptr);
    }

    /* Opens project `name` with layout name `layout_name` and the pages
     * (name, body) and starts the first page. */
    void open_pages(const std::string &name, const std::string &layout_name,
                    const std::vector<std::pair<std::string, std::string>> &pages,
                    const std::vector<FixtureRt03Category> &texts = {})
    {
        FixtureMenuProject p;
        p.name = name;
        p.layout_name = layout_name;
        for (const auto &page : pages)
            p.pages.push_back({page.first, page.second, {}});
        p.texts = texts;
        add(p);
        ASSERT_NE(open(name), nullptr);
        menu_start_page(host, 0);
    }

    UiWidget *find(const char *name, int32_t page_index = -1)
    {
        int32_t p = page_index >= 0 ? page_index : menu_get_current_page(host);
        UiWidget *w = menu_find_widget(ui_page_root(host->ui, p), name);
        EXPECT_NE(w, nullptr) << name;
        return w;
    }

    UiWidget *focus() { return host->page_focus[menu_get_current_page(host)]; }
    std::string focus_name()
    {
        UiWidget *f = focus();
        return f && f->name ? f->name : f ? "(unnamed)" : "(none)";
    }

    /* --- logged handlers --- */

    static int32_t answer_native(AdhocContext *ctx, AdhocObject *self, void *data, int32_t argc, AdhocValue *argv,
                                 AdhocValue *out)
    {
        MenuPageTest *t = static_cast<MenuPageTest *>(current);
        std::string line = (const char *)data;
        for (int32_t i = 1; i < argc; i++) {
            AdhocObject *o = adhoc_as_object(&argv[i], ADHOC_KIND_OBJECT);
            AdhocValue keysym;
            if (o && adhoc_get_own_member(ctx, o, "keysym", &keysym))
                line += " key=" + std::to_string(keysym.payload.i);
            else
                line += " " + t->as_text(argv[i]);
        }
        t->calls.push_back(line);
        auto found = t->answers.find((const char *)data);
        if (found != t->answers.end())
            *out = found->second;
        else
            adhoc_make_nil(out);
        return 0;
    }

    /* Binds handler `handler` of widget `name` to a logging native; its
     * log lines read "<name>.<handler> <arguments after context>". */
    void log_handler(UiWidget *w, const char *handler)
    {
        labels.push_back(std::string(w->name ? w->name : w->kind) + "." + handler);
        menu_bind_native(host, w, handler, answer_native, (void *)labels.back().c_str());
    }

    void answer(const std::string &label, const AdhocValue &v) { answers[label] = v; }

    /* --- drawn rectangles --- */

    void drawn(UiWidget *w, float x, float y, float width, float height)
    {
        w->drawn_x = x;
        w->drawn_y = y;
        w->drawn_w = width;
        w->drawn_h = height;
        w->drawn_stamp = ui_frame_stamp(host->ui);
    }

    /* --- widget methods as scripts call them --- */

    int method(UiWidget *w, const char *name, const std::vector<AdhocValue> &args, AdhocValue *out = nullptr)
    {
        return call(menu_widget_object(host, w), name, args, out);
    }

    AdhocValue widget_value(UiWidget *w)
    {
        AdhocValue v;
        adhoc_make_object_value(&v, menu_widget_object(host, w));
        return v;
    }

    AdhocValue array(const std::vector<AdhocValue> &items)
    {
        AdhocObject *a = adhoc_new_array(host->vm);
        for (const AdhocValue &v : items)
            adhoc_array_push(host->vm, a, &v);
        AdhocValue v;
        adhoc_make_object_value(&v, a);
        return v;
    }

    /* a heap copy that the widget or host record frees */
    static char *heap_text(const char *text)
    {
        size_t n = strlen(text) + 1;
        char *copy = (char *)malloc(n);
        memcpy(copy, text, n);
        return copy;
    }

    static AdhocValue truth(bool b)
    {
        AdhocValue v;
        adhoc_make_bool(&v, b);
        return v;
    }

    /* --- the recording audio table --- */

    void record_cues()
    {
        MenuAudioHooks hooks = {};
        hooks.user = this;
        hooks.sound_create = [](void *, DiscVolume *) { return (MenuSound *)&fake_sound; };
        hooks.sound_play = [](void *user, MenuSound *, const char *effect) {
            static_cast<MenuPageTest *>(user)->cues.push_back(effect);
            return 1;
        };
        menu_set_audio_hooks(&hooks);
    }

  private:
    std::deque<std::string> labels; /* stable addresses for the natives' user data */
};

inline int MenuPageTest::fake_sound = 0;

#endif
