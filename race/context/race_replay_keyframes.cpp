/*
 * race_replay_keyframes.cpp: the car states a console replay carries,
 * put back into the replay race at the steps they were taken. A replay
 * is otherwise its commands alone; the keyframes set car 0 (against the
 * player's commands) and car 1 (against the second player's) back on the
 * recorded course where the console's race and the lifted one part.
 */
#include <string.h>

#include "race/context/race_context_local.h"
#include "race/lifted/race_replay.h"

int race_keyframes_valid(const ReplayRecord *r)
{
    for (int car = 0; car < 2; car++) {
        uint32_t count = r->keyframe_count[car];
        if (count == 0)
            continue;
        if (count > REPLAY_KEYFRAMES_MAX || !r->console_data)
            return 0;
        for (uint32_t k = 0; k < count; k++) {
            if ((uint64_t)r->keyframe_offset[car][k] + REPLAY_KEYFRAME_BYTES > r->console_size)
                return 0;
            /* the playback looks only at the next one: a step out of order
             * would hold back every later keyframe */
            if (k > 0 && r->keyframe_frame[car][k] <= r->keyframe_frame[car][k - 1])
                return 0;
        }
    }
    return 1;
}

void race_take_keyframes(RaceContext *c, const ReplayRecord *r)
{
    for (int car = 0; car < 2; car++) {
        RaceKeyframes *list = &c->keyframes[car];
        list->count = r->keyframe_count[car];
        list->cursor = 0;
        for (uint32_t k = 0; k < list->count; k++) {
            list->frame[k] = r->keyframe_frame[car][k];
            memcpy(list->state[k], r->console_data + r->keyframe_offset[car][k], REPLAY_KEYFRAME_BYTES);
        }
    }
}

void race_restore_due_keyframes(RaceContext *c)
{
    const RaceCommands *played[2] = {&c->commands, &c->commands_2p};
    for (int car = 0; car < 2; car++) {
        RaceKeyframes *list = &c->keyframes[car];
        if (list->cursor >= list->count || list->frame[list->cursor] != (uint64_t)played[car]->cursor)
            continue;
        /* the console's clock starts over at the first of car 0's */
        int first = car == 0 && list->cursor == 0;
        race_session_restore_keyframe(c->session, car, list->state[list->cursor], first);
        list->cursor++;
    }
}
