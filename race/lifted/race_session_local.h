/*
 * race_session_local.h: what the race session's files share: the session
 * record, the fixed guest addresses of a race image, and the steps of
 * creation and of the frame that live in files of their own.
 *
 * Routines marked as twins are written once in a .inc and compiled for
 * both builds (sim/core/sim_twin.h); SIM_DECLARE_TWIN declares both.
 */
#ifndef KIVO_RACE_LIFTED_RACE_SESSION_LOCAL_H
#define KIVO_RACE_LIFTED_RACE_SESSION_LOCAL_H

#include <fenv.h>
#include <stdarg.h>

#include "race/lifted/race_session.h"
#include "race/lifted/race_session_state.h"
#include "sim/core/guest_layout.h"
#include "sim/core/manager/race_manager.h"
#include "sim/core/sim_twin.h"

/* ------------------------------------------------------------------ */
/* Where a race image keeps its records                                 */

#define RACE_GUEST_RACE 0x1CF8ED0u       /* GuestRace */
#define RACE_GUEST_CONTEXT 0x1C3F620u    /* GuestRaceContext */
#define RACE_GUEST_EVENTS (RACE_GUEST_CONTEXT + GUEST_CONTEXT_EVENTS)
#define RACE_GUEST_CAR_LIST 0xA47CB0u
#define RACE_GUEST_ENTRY_ARRAY 0xA47CD4u
#define RACE_GUEST_MODE_OBJECT 0x1CE6910u
#define RACE_GUEST_SETTINGS 0xBCD010u    /* the race-settings record: a raw RACE row */
#define RACE_GUEST_COURSE 0xBCD180u      /* the course object */
#define RACE_GUEST_CONVERSION 0x1D086E8u /* the race-settings conversion record */
#define RACE_GUEST_PLAYER_DRIVER 0x1CF8CDCu
#define RACE_GUEST_SECOND_DRIVER 0x1E31000u /* the second player's or the ghost's */
#define RACE_GUEST_SETUP_WORK 0x1E32000u
#define RACE_GUEST_QUICK_PARAMS 0x1E42000u
#define RACE_GUEST_QUICK_RATIOS 0x1E46000u
#define RACE_GUEST_QUICK_WORK 0x1E42600u
#define RACE_GUEST_INIT_STACK 0x1EEF900u
/* The course file is placed as if it lay here. */
#define RACE_GUEST_COURSE_FILE 0xCCD600u
#define RACE_GUEST_COURSE_END 0x1B00000u
/* The course object's five driving-line tables. */
#define RACE_GUEST_LINE_TABLES (RACE_GUEST_COURSE + 156u)

/* Driver objects: the class word and the word beside it. */
#define RACE_DRIVER_CLASS_WORD 0xD0u
#define RACE_DRIVER_ON_WORD 0x1CCu

/* The race-settings record's fields the set-up writes. */
#define RACE_SETTINGS_MARK 0x40u      /* byte */
#define RACE_SETTINGS_COURSE_ID 0xA0u /* u32 */

/* The official entries' addresses, entry i for car i. */
extern const uint32_t kRaceGuestEntries[RACE_OFFICIAL_MAX];

/* Game routines the unlifted-call hook answers itself. */
#define RACE_FN_ANSWER_ZERO 0x35AF10u
#define RACE_FN_ORDINARY_RACE 0x38B980u /* answers its object's word +0xE408 */

/* Race-mode classes and mode handlers the set-up chooses from. */
#define RACE_CLASS_ORDINARY 0x679CE8u
#define RACE_CLASS_SPLIT 0x679988u
#define RACE_CLASS_TIME_TRIAL SIM_CLASS_TIME_TRIAL
#define RACE_CLASS_PRACTICE 0x6856E0u
#define RACE_CLASS_MACHINE_TEST SIM_CLASS_FULL_PASS
#define RACE_CLASS_LICENCE 0x685A40u
#define RACE_CLASS_LICENCE_SIX 0x685F50u
#define RACE_CLASS_MISSION 0x685DA0u
#define RACE_MODE_HANDLER_ORDINARY 0x67BAD8u

/* Start countdown of car 0 ... 5 as the race shows it. */
int32_t race_session_countdown_of(uint32_t race, int32_t car);

/* ------------------------------------------------------------------ */
/* Messages and the float environment                                   */

/* Writes a message into the caller's buffer (cut to its size). */

/* The host floating-point environment saved, rounding toward zero, and
 * the environment put back when it goes out of scope or on restore(). */
struct RaceFpuScope {
    fenv_t saved;
    bool active = false;
    void enter()
    {
        fegetenv(&saved);
        guest_fpu_round_to_zero();
        active = true;
    }
    void restore()
    {
        if (active)
            fesetenv(&saved);
        active = false;
    }
    ~RaceFpuScope() { restore(); }
};

/* ------------------------------------------------------------------ */
/* Creation's steps                                                     */

/* The native-float builds that creation and the step forward to. */
RaceSession *race_session_create_nf(const char *disc_path, const RaceRequest *request, char *msg, size_t size);
int race_session_step_nf(RaceSession *session);

/* Phantom places of this build. */
#define RACE_PHANTOM_SLOTS RACE_PHANTOM_MAX

/* The missing-function record of each build: the first game routine
 * reached that was not carried over, 0 none. */
uint32_t race_session_missing_function(void);
uint32_t race_session_missing_function_nf(void);
SIM_DECLARE_TWIN(void, race_session_clear_missing_function, (void));
/* Puts back a record saved by code that borrowed the runtime. */
SIM_DECLARE_TWIN(void, race_session_restore_missing_function, (uint32_t fn));

/* Car `car` of the race put into a recorded 4,256-byte state: its links,
 * its two control bytes and its record addresses kept, its view follower
 * reset and its timing base placed by the tick offset on the race clock
 * (replay keyframes and the time trial's ghost). */
void race_place_car_state(uint32_t race, int32_t car, const uint8_t *state, uint32_t tick_offset);
/* The lifted frame of a session: with its ghost's hooks in a time trial
 * of two cars, else as the hooks stand. */
SIM_DECLARE_TWIN(void, race_ghost_step, (RaceSession * session));

/* The teardown, also of a failed creation from the game image on. */
void race_session_teardown(RaceSession *session);

/* The set-up's two phases; 1, or 0 with a message. The second is a twin
 * (it builds the cars' setups). */
int race_setup_first_phase(RaceSession *session, const RaceRequest *request, char *msg, size_t size);
SIM_DECLARE_TWIN(int, race_setup_second_phase, (RaceSession * session, const RaceRequest *request, char *msg, size_t size));

#endif
