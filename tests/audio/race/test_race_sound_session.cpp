/* The race sound of a running race on the race session's test disc: its
 * creation lines, the clock of frames and paused time, the delayed voices
 * of the menu sounds, and what the audio callback renders while the race
 * runs, once paused and after resuming. */
#include "audio/race/race_sound.h"

#include "tests/audio/race/race_sound_disc.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <vector>

namespace {

struct Race {
    RaceHooks hooks;
    RaceSoundDisc disc;
    RaceSession *session = nullptr;
    RaceSound *sound = nullptr;
    std::string created;
    Race()
    {
        RaceRequest r = disc.disc.request(6);
        char msg[256];
        session = race_session_create(disc.path.c_str(), &r, msg, sizeof msg);
        EXPECT_NE(session, nullptr) << msg;
        testing::internal::CaptureStdout();
        sound = session ? sound_race_create(disc.path.c_str(), session, nullptr, 0) : nullptr;
        created = testing::internal::GetCapturedStdout();
    }
    ~Race()
    {
        sound_race_destroy(sound);
        race_session_destroy(session);
    }
    void listen()
    {
        float eye[3], basis[9];
        ASSERT_TRUE(race_session_car_pose(session, 0, eye, basis, nullptr));
        sound_race_attach_listener(sound, session, eye, basis, 0, -1, 128);
    }
    void frames(int n)
    {
        for (int i = 0; i < n; i++) {
            race_session_step(session);
            listen();
            sound_race_update(sound, session);
        }
    }
    int peak(double seconds) { return race_sound_peak(sound, seconds); }
};

} // namespace

TEST(RaceSoundSession, ARaceSoundsAndFallsSilentWhenPaused)
{
    Race race;
    ASSERT_NE(race.sound, nullptr);
    for (int car = 0; car < 6; car++)
        EXPECT_NE(race.created.find("race audio: car " + std::to_string(car) + " engine=00000 variant=0 layers=2/2/2"),
                  std::string::npos)
            << race.created;

    sound_race_tick(race.sound, 1.0);
    EXPECT_EQ(sound_race_tick_count(race.sound), 0) << "no clock before the first listener";
    race.frames(1);
    EXPECT_EQ(sound_race_tick_count(race.sound), 4);
    race.frames(599);
    EXPECT_GT(race.peak(0.5), 2000) << "six engines at full mix";

    /* a paused second runs 15 ticks; the voices stop and the output falls
     * silent once their release has run */
    sound_race_set_paused(race.sound, 1);
    int32_t ticks = sound_race_tick_count(race.sound);
    sound_race_tick(race.sound, 1.0);
    EXPECT_EQ(sound_race_tick_count(race.sound), ticks + 15 * 4);
    race.peak(2.0);
    for (int i = 0; i < 10; i++)
        sound_race_tick(race.sound, 0.25);
    race.peak(2.0);
    EXPECT_EQ(race.peak(0.5), 0) << "silence while paused";

    /* resumed, the engines start afresh */
    sound_race_set_paused(race.sound, 0);
    race.frames(30);
    EXPECT_GT(race.peak(0.5), 2000);
}

TEST(RaceSoundSession, MenuSoundsQueueTheirNotesWhileRoomLasts)
{
    Race race;
    ASSERT_NE(race.sound, nullptr);
    race.frames(1);
    sound_race_play_menu_se(race.sound, "beep", 128);
    EXPECT_EQ(sound_race_queued(race.sound), 0) << "an unknown menu sound queues nothing";
    sound_race_play_menu_se(race.sound, "cursor", 128);
    EXPECT_EQ(sound_race_queued(race.sound), 1);
    for (int i = 0; i < 20; i++)
        sound_race_play_menu_se(race.sound, "cancel", 64);
    EXPECT_EQ(sound_race_queued(race.sound), 16) << "notes past the free entries are dropped";
    race.frames(1);
    EXPECT_EQ(sound_race_queued(race.sound), 0) << "due notes start on the next tick";
}
