/*
 * presence.cpp: chat presence's link to the Discord client: the pipe,
 * its handshake, the frames both ways and the pacing of the activity.
 *
 * There is no thread. Each poll does what it can without waiting: a read
 * that has nothing yet is given up, a write gets a millisecond. Anything
 * the client does wrong (a close, a frame too large, a pipe that stops
 * taking writes) drops the link, and the next attempt waits a minute.
 */
#include "frontend/integrations/integrations_local.h"

#include <stdio.h>
#include <string.h>
#include <time.h>

// The caller configures first and then polls. Each poll goes through connect, receive and send in
// that order, and ends at the first step that cannot go on. All steps share one static state
// without a lock, so calls must not overlap. A pipe failure in any step closes the pipe and sets a
// time before which polls do nothing. The handshake goes out on connecting, but an activity waits
// for the client's READY. Shutdown clears the shown activity and disables polling until the next
// configure.
uint64_t (*presence_clock_ms)(void) = presence_system_ms;
// Both pipe implementations append a number from 0 to 9 and take the first that opens.
const char *presence_pipe_prefix = "discord-ipc-";

/* Cleared by every configure. */
typedef struct PresenceState {
    // `connected` means a pipe is open, `ready` that the client has sent READY over it. `reported`
    // keeps the unavailable message to one per configure instead of one per failed attempt.
    int enabled, connected, ready, reported;
    PresencePipe *pipe;
    char app_id[PRESENCE_ID_BYTES];
    uint64_t retry_ms;
    // Bytes not yet parsed; the start of an incomplete frame waits here for a later poll.
    uint8_t receive[PRESENCE_RECEIVE];
    size_t received;
    // The last text sent and its time, for the pacing; presence_drop leaves them, so the pacing
    // carries over to the next link.
    char activity[PRESENCE_WRITE_MAX];
    int activity_sent;
    uint64_t activity_ms;
} PresenceState;

static PresenceState presence;
static uint64_t presence_start_time;
static uint64_t presence_nonce_state;
static PresenceLogFn presence_log_hook;

void presence_set_log_hook(PresenceLogFn hook)
{
    presence_log_hook = hook;
}

void presence_log(const char *format, ...)
{
    char text[PRESENCE_LOG_BYTES];
    va_list args;
    va_start(args, format);
    vsnprintf(text, sizeof text, format, args);
    va_end(args);
    if (presence_log_hook)
        presence_log_hook(text);
    else
        fprintf(stderr, "%s\n", text);
}

// Unlike presence_log, this writes to stderr even when a hook is set.
void presence_log_status(const char *text)
{
    fprintf(stderr, "%s\n", text);
    if (presence_log_hook)
        presence_log_hook(text);
}

/* ------------------------------------------------------------------ */
/* The link                                                             */

static void presence_drop(void)
{
    presence_pipe_close(presence.pipe);
    presence.pipe = nullptr;
    presence.connected = 0;
    presence.ready = 0;
    // Half a frame from the old pipe would be misread as the start of the next one's stream.
    presence.received = 0;
    presence.retry_ms = presence_clock_ms() + PRESENCE_RETRY_MS;
    if (!presence.reported) {
        presence.reported = 1;
        presence_log("discord presence: unavailable, retrying in 60 s");
    }
}

// The header is two little-endian 32-bit numbers, opcode then payload length: opcode 1 with 300
// bytes starts 01 00 00 00 2c 01 00 00. Header and payload go out in one write. Returns 0 on
// failure and leaves the drop to the caller.
static int presence_write_frame(uint32_t opcode, const void *payload, size_t length)
{
    if (!presence.connected || length > PRESENCE_WRITE_MAX)
        return 0;
    uint8_t frame[PRESENCE_HEADER + PRESENCE_WRITE_MAX];
    for (int i = 0; i < 4; i++) {
        frame[i] = (uint8_t)(opcode >> (8 * i));
        frame[4 + i] = (uint8_t)(length >> (8 * i));
    }
    memcpy(frame + PRESENCE_HEADER, payload, length);
    return presence_pipe_write(presence.pipe, frame, PRESENCE_HEADER + length);
}

// Hands each whole frame to `fn` and reports how many bytes were used up. With 30 bytes, a first
// frame of 8 + 12 is handled and `consumed` is 20; if the next header announces 40 bytes, its 10
// bytes stay for later. Returns 0 when a length is too large or `fn` asks to stop.
int presence_parse_frames(const uint8_t *bytes, size_t count, size_t *consumed, PresenceFrameFn fn, void *user)
{
    size_t at = 0;
    int up = 1;
    while (up && count - at >= PRESENCE_HEADER) {
        const uint8_t *h = bytes + at;
        uint32_t opcode = (uint32_t)h[0] | (uint32_t)h[1] << 8 | (uint32_t)h[2] << 16 | (uint32_t)h[3] << 24;
        uint32_t length = (uint32_t)h[4] | (uint32_t)h[5] << 8 | (uint32_t)h[6] << 16 | (uint32_t)h[7] << 24;
        // Tested before the payload is waited for, so an oversized length ends the link at once.
        if (length > PRESENCE_FRAME_MAX) {
            up = 0;
            break;
        }
        // The loop condition guarantees a whole header here, so the unsigned subtraction cannot
        // wrap.
        if (count - at - PRESENCE_HEADER < length)
            break;
        up = fn(user, opcode, h + PRESENCE_HEADER, length);
        at += PRESENCE_HEADER + length;
    }
    *consumed = at;
    return up;
}

// The result travels through the parser to presence_receive, where 0 drops the link. A ping that
// cannot be answered therefore drops it too.
static int presence_on_frame(void *, uint32_t opcode, const uint8_t *payload, uint32_t length)
{
    switch (opcode) {
    case PRESENCE_OP_FRAME: {
        int ready = 0;
        // The payload has no terminating zero, so the search is bounded by its length. Writing the
        // test as i + 5 <= length also copes with payloads under 5 bytes, where length - 5 would
        // wrap.
        for (uint32_t i = 0; i + 5 <= length && !ready; i++)
            ready = memcmp(payload + i, "READY", 5) == 0;
        if (ready) {
            presence.ready = 1;
            presence_log("discord presence: Discord READY");
        } else {
            presence_log("discord presence: Discord reply: %.*s", (int)length, (const char *)payload);
        }
        return 1;
    }
    case PRESENCE_OP_CLOSE:
        presence_log("discord presence: Discord closed the pipe");
        return 0;
    case PRESENCE_OP_PING:
        return presence_write_frame(PRESENCE_OP_PONG, payload, length);
    default:
        return 1;
    }
}

/* 0 when the link was dropped. */
static int presence_receive(void)
{
    size_t room = sizeof presence.receive - presence.received;
    int got = presence_pipe_read(presence.pipe, presence.receive + presence.received,
                                 room < (size_t)PRESENCE_READ ? room : (size_t)PRESENCE_READ);
    // Negative means the pipe is gone; 0 only means nothing has arrived yet, and the link stays
    // up.
    if (got < 0) {
        presence_drop();
        return 0;
    }
    presence.received += (size_t)got;
    size_t consumed = 0;
    if (!presence_parse_frames(presence.receive, presence.received, &consumed, presence_on_frame, nullptr)) {
        presence_drop();
        return 0;
    }
    memmove(presence.receive, presence.receive + consumed, presence.received - consumed);
    presence.received -= consumed;
    return 1;
}

static int presence_connect(void)
{
    char name[256];
    presence.pipe = presence_pipe_open(name, sizeof name);
    if (!presence.pipe) {
        presence_drop();
        return 0;
    }
    presence.connected = 1;
    presence_log("discord presence: connected to %s", name);
    char id[384], handshake[PRESENCE_WRITE_MAX];
    int n = presence_json_escape(presence.app_id, id, sizeof id);
    int length = n < 0 ? -1 : snprintf(handshake, sizeof handshake, "{\"v\":1,\"client_id\":\"%s\"}", id);
    // An id too long to escape or fit is handled like a failed write: the link drops and the retry
    // delay applies.
    if (length < 0 || length > 383 || !presence_write_frame(PRESENCE_OP_HANDSHAKE, handshake, (size_t)length)) {
        presence_drop();
        return 0;
    }
    return 1;
}

/* The set-activity command for an activity text ("null" clears). */
static int presence_send_activity(const char *activity)
{
    char nonce[PRESENCE_NONCE_BYTES], command[PRESENCE_WRITE_MAX + 1];
    presence_make_nonce(&presence_nonce_state, nonce);
    int n = snprintf(command, sizeof command,
                     "{\"cmd\":\"SET_ACTIVITY\",\"nonce\":\"%s\",\"args\":{\"pid\":%lu,\"activity\":%s}}", nonce,
                     (unsigned long)presence_process_id(), activity);
    // A command that is too long is skipped without dropping the link, and nothing is recorded as
    // sent.
    if (n < 0 || n > PRESENCE_WRITE_MAX)
        return 1;
    if (!presence_write_frame(PRESENCE_OP_FRAME, command, (size_t)n)) {
        presence_drop();
        return 0;
    }
    presence_log("discord presence: SET_ACTIVITY sent: %.300s", command);
    snprintf(presence.activity, sizeof presence.activity, "%s", activity);
    presence.activity_sent = 1;
    presence.activity_ms = presence_clock_ms();
    return 1;
}

void presence_poll(const PresenceStatus *status)
{
    // Without a status there is nothing to show, so no connection is opened merely to clear the
    // activity.
    if (!presence.enabled || (!status && !presence.connected) || presence_clock_ms() < presence.retry_ms)
        return;
    if (!presence.connected && !presence_connect())
        return;
    // Receiving comes before the ready test because READY itself arrives through it.
    if (!presence_receive() || !presence.ready)
        return;

    char activity[PRESENCE_ACTIVITY_MAX + 1];
    if (status) {
        if (presence_build_activity(status, presence_start_time, activity, sizeof activity) < 0)
            return;
    } else {
        snprintf(activity, sizeof activity, "null");
    }
    if (presence.activity_sent) {
        uint64_t since = presence_clock_ms() - presence.activity_ms;
        int same = strcmp(activity, presence.activity) == 0;
        // An unchanged activity is repeated only after PRESENCE_REPEAT_MS, and an unchanged "null"
        // not at all. A change waits for PRESENCE_CHANGE_MS since the last send; it is not queued,
        // as the next poll builds the text afresh from its own status.
        if (same ? !status || since < PRESENCE_REPEAT_MS : since < PRESENCE_CHANGE_MS)
            return;
    }
    presence_send_activity(activity);
}

int presence_is_ready(void)
{
    return presence.enabled && presence.connected && presence.ready;
}

/* ------------------------------------------------------------------ */
/* Configuration                                                        */

int presence_configure(int enabled, const char *app_id)
{
    // Closed before the memset wipes the only pointer to it; on the first call it is null, which
    // the close accepts.
    presence_pipe_close(presence.pipe);
    memset(&presence, 0, sizeof presence);
    uint64_t now = (uint64_t)time(nullptr);
    presence_start_time = now;
    presence_nonce_state = presence_nonce_seed((int64_t)now, presence_process_id(), presence_system_ms());
    snprintf(presence.app_id, sizeof presence.app_id, "%s", app_id ? app_id : "");
    presence.enabled = enabled && presence.app_id[0];
    if (enabled && !presence.app_id[0]) {
        presence.reported = 1;
        presence_log("discord presence: integrations.discord_app_id is empty");
    }
    return presence.enabled;
}

void presence_shutdown(void)
{
    // The clearing bypasses the pacing. If its write fails, presence_drop has already closed the
    // pipe and set it to null, so the close below does nothing.
    if (presence_is_ready())
        presence_send_activity("null");
    presence_pipe_close(presence.pipe);
    presence.pipe = nullptr;
    presence.connected = 0;
    presence.ready = 0;
    presence.received = 0;
    presence.enabled = 0;
}
