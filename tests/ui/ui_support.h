/*
 * ui_support.h: what the toolkit's tests share: loading a project
 * from a fixture volume (the drawing tests' window is in
 * ui_window.h).
 */
#ifndef KIVO_TESTS_UI_SUPPORT_H
#define KIVO_TESTS_UI_SUPPORT_H

#include "ui/ui.h"
#include "tools/fixture/fixture.h"
#include "tools/fixture/fixture_project.h"
#include "tools/fixture/fixture_volume.h"

#include <gtest/gtest.h>

#include <string>

/* Writes fv as "VX8.VOL" into dir, opens it into *volume and loads the
 * project `name` from it; null (with the reader's message reported) when
 * either step fails. */
inline UiProject *ui_test_load_project(const FixtureTempDir &dir, FixtureVolume &fv, const std::string &name,
                                       DiscVolume **volume)
{
    std::string path = dir.write("VX8.VOL", fv.build());
    *volume = disc_open_volume(path.c_str(), nullptr);
    EXPECT_NE(*volume, nullptr);
    if (!*volume)
        return nullptr;
    char error[256] = "";
    UiProject *project = ui_load_project(*volume, name.c_str(), error, sizeof error);
    EXPECT_NE(project, nullptr) << error;
    return project;
}

/* A project "vxmode" with one empty page, and widgets built into it. */
class UiPageTest : public ::testing::Test {
  protected:
    void SetUp() override
    {
        FixtureProject p;
        p.name = "vxmode";
        p.layout = fixture_project_layout({{"Top", ""}});
        FixtureVolume fv;
        p.add_to(fv);
        project = ui_test_load_project(dir, fv, "vxmode", &volume);
        ASSERT_NE(project, nullptr);
    }
    void TearDown() override
    {
        ui_destroy_project(project);
        disc_close_volume(volume);
    }
    UiWidget *build(const std::string &text)
    {
        UiWidget *w = ui_widget_from_text(project, 0, text.c_str());
        EXPECT_NE(w, nullptr) << text;
        return w;
    }
    FixtureTempDir dir;
    DiscVolume *volume = nullptr;
    UiProject *project = nullptr;
};

#endif
