/*
 * video_frame.cpp: the frame: the off-screen frame target, pacing at the
 * start of the frame on an integer-deadline schedule, the end of the
 * frame (copy to the window, finish, profile, present), the native
 * capture stream with its times file, and frame read-back.
 */
#include "platform/platform_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

/* --- frame target --- */
static GLuint frame_fbo, frame_colour, frame_depth;
// Size of the storage last built. Zero means no usable target, and since requested sizes are at
// least 1, zero never matches and forces a rebuild.
static int frame_w, frame_h;
static int frame_presented;
static void restart_schedule(void);
int video_scene_ended_this_frame;

/* --- pacing --- */
static FramePacer pacer;
// Frames per second applied when neither menu pacing nor capture decides the rate; 0 means no
// waiting.
static int frame_limit;
static int menu_pacing;
// Rate and reason of the last logged line, so pace_frame logs changes only. UINT32_MAX stands for
// nothing logged yet.
static uint32_t paced_rate = UINT32_MAX;
static const char *paced_reason;

/* --- timing and profile --- */
static uint64_t frame_start_ns, frame_end_ns, last_frame_ns;
static uint64_t gpu_finish_total_ns;
static int gpu_finish;
static uint64_t profile_buckets[VIDEO_BUCKET_COUNT];
static uint64_t profile_gap_ns, profile_sleep_calls, profile_sleep_ns, profile_frame_ns;
// Start time and batch counters sampled at the first frame of a 30-frame profile window;
// print_profile subtracts them to get the window's own totals.
static uint64_t profile_first_start_ns, profile_draws_base, profile_quads_base;
static int profile_frames;

/* --- capture --- */
static FILE *capture_stream, *capture_times;
static uint8_t *capture_buffer;
// Frame size when the capture opened. capture_buffer is allocated for exactly this size.
static int capture_w, capture_h;
static uint64_t capture_frames;
// Set once opening the outputs has been attempted, so a failed or ended capture is not reopened
// before video_capture_close.
static int capture_tried;

// Returns 0, the window's own framebuffer in OpenGL, until video_ensure_frame_target has created
// the target.
GLuint video_frame_framebuffer(void)
{
    return frame_fbo;
}

int video_frame_presented(void)
{
    return frame_presented;
}

// Gives 0 x 0 when there is no window; callers that need a real size clamp it themselves.
void video_drawable_size(int *width, int *height)
{
    *width = *height = 0;
    if (!video_state.window)
        return;
    if (vk_active())
        vk_get_drawable_size(video_state.window, width, height);
    else
        SDL_GL_GetDrawableSize(video_state.window, width, height);
}

// Makes the off-screen target match the wanted size and returns 1 if it is usable. The GL names
// are created once; a new size only respecifies their storage. After a rebuild the target stays
// bound to GL_FRAMEBUFFER.
int video_ensure_frame_target(void)
{
    int w, h;
    video_drawable_size(&w, &h);
    // A capture size replaces the window size, so the recorded resolution does not depend on the
    // window. The blit in video_end_frame scales between the two.
    if (video_state.capture_width > 0) {
        w = video_state.capture_width;
        h = video_state.capture_height;
    }
    w = w < 1 ? 1 : w;
    h = h < 1 ? 1 : h;
    if (!frame_fbo) {
        gl.glGenFramebuffers(1, &frame_fbo);
        gl.glGenRenderbuffers(1, &frame_colour);
        gl.glGenRenderbuffers(1, &frame_depth);
    } else if (w == frame_w && h == frame_h) {
        return 1;
    }
    gl.glBindRenderbuffer(GL_RENDERBUFFER, frame_colour);
    gl.glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    gl.glBindRenderbuffer(GL_RENDERBUFFER, frame_depth);
    // Reversed depth uses a 32-bit float format without stencil, the other case a packed depth and
    // stencil format. The attachment point below must follow the same choice, or the framebuffer
    // is incomplete.
    gl.glRenderbufferStorage(GL_RENDERBUFFER, video_reversed_depth ? GL_DEPTH_COMPONENT32F : GL_DEPTH24_STENCIL8,
                             w, h);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, frame_colour);
    gl.glFramebufferRenderbuffer(GL_FRAMEBUFFER, video_reversed_depth ? GL_DEPTH_ATTACHMENT : GL_DEPTH_STENCIL_ATTACHMENT,
                                 GL_RENDERBUFFER, frame_depth);
    if (gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        fprintf(stderr, "OpenGL: incomplete frame target\n");
        // Forgetting the size makes the next call try again instead of taking the early return.
        frame_w = frame_h = 0;
        return 0;
    }
    frame_w = w;
    frame_h = h;
    video_set_target_size(w, h);
    return 1;
}

// Drops the target and the frame timing. The zeroed names make video_ensure_frame_target generate
// new ones, and a zero frame_end_ns keeps the next frame from counting a gap since the old one.
// Capture files are left to video_capture_close.
void video_frame_release(void)
{
    if (frame_fbo) {
        gl.glDeleteFramebuffers(1, &frame_fbo);
        gl.glDeleteRenderbuffers(1, &frame_colour);
        gl.glDeleteRenderbuffers(1, &frame_depth);
    }
    frame_fbo = frame_colour = frame_depth = 0;
    frame_w = frame_h = 0;
    frame_presented = 0;
    frame_start_ns = frame_end_ns = last_frame_ns = 0;
    paced_rate = UINT32_MAX;
    paced_reason = NULL;
    restart_schedule();
}

GLuint video_current_framebuffer(void)
{
    GLint bound = 0;
    gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &bound);
    return (GLuint)bound;
}

// Returns the time at which the next frame should start. Each deadline is computed from the base,
// not from the previous deadline, so rounding never accumulates: at rate 60 the offsets are
// 16666666, 33333333 and then exactly 50000000 ns. Rate 0 returns the current time, which means no
// wait.
uint64_t plat_next_frame_deadline(FramePacer *p, uint64_t now_ns, uint32_t rate)
{
    if (rate == 0) {
        p->rate = 0;
        return now_ns;
    }
    if (rate == p->rate) {
        uint64_t deadline = p->base + p->frames * 1000000000ull / rate;
        // A frame up to one period late keeps the schedule, so the following frames can catch up.
        // Anything later falls through and starts again from now, which avoids a burst of unpaced
        // frames after a long stall.
        if (deadline + 1000000000ull / rate >= now_ns) {
            p->frames++;
            return deadline;
        }
    }
    p->base = now_ns;
    // The frame that starts the schedule runs at once as frame 0, so the next deadline is one
    // period after the base.
    p->frames = 1;
    p->rate = rate;
    return now_ns;
}

// Rate 0 never equals a real rate, so the next paced frame takes a new base and does not wait.
static void restart_schedule(void)
{
    pacer.rate = 0;
    pacer.frames = 0;
}

void video_set_frame_limit(int low_latency, int fps)
{
    const char *source;
    // 1000 is a special value for following the display. If the refresh rate is unknown or
    // reported as 0, 60 is used. Otherwise 1 to 500 is taken as given, and the rest, such as 0 or
    // 501, turns the limit off.
    if (fps == 1000) {
        SDL_DisplayMode mode;
        int display = video_state.window ? SDL_GetWindowDisplayIndex(video_state.window) : 0;
        int refresh = 0;
        if (SDL_GetCurrentDisplayMode(display < 0 ? 0 : display, &mode) == 0)
            refresh = mode.refresh_rate;
        frame_limit = refresh > 0 ? refresh : 60;
        source = "display";
    } else if (fps <= 0 || fps > 500) {
        frame_limit = 0;
        source = "off";
    } else {
        frame_limit = fps;
        source = "setting";
    }
    fprintf(stderr, "pacing: fps_limit=%d source=%s\n", frame_limit, source);
    restart_schedule();
    vk_flush_set_low_latency(low_latency);
}

void video_reset_frame_settings(void)
{
    frame_limit = 0;
    menu_pacing = 0;
    gpu_finish = 0;
    gpu_finish_total_ns = 0;
    restart_schedule();
}

void video_set_menu_pacing(int flag)
{
    // Normalised to 0 or 1 so that different non-zero values compare equal. The early return
    // matters if this is called every frame: restarting the schedule each time would make every
    // deadline equal to now and remove the pacing.
    flag = flag != 0;
    if (flag == menu_pacing)
        return;
    menu_pacing = flag;
    restart_schedule();
}

// Picks the rate, waits for the deadline and stamps the frame start. Menu pacing comes before
// capture, and capture before the user's limit.
static void pace_frame(void)
{
    uint32_t rate;
    const char *reason, *source;
    if (menu_pacing) {
        rate = 60;
        reason = "menu";
        source = "menu_pacing";
    } else if (video_state.capture_pipe) {
        rate = 60;
        reason = "capture";
        source = "capture_pipe";
    } else {
        rate = (uint32_t)frame_limit;
        reason = "limit";
        source = "frame_limit";
    }
    // Comparing the reason by pointer is enough, because each branch assigns its own literal. A
    // change of reason at the same rate is logged too.
    if (rate != paced_rate || reason != paced_reason) {
        fprintf(stderr, "render: pacing rate=%u reason=%s source=%s\n", rate, reason, source);
        paced_rate = rate;
        paced_reason = reason;
    }
    uint64_t now = plat_now_ns();
    if (video_state.profiling && frame_end_ns)
        profile_gap_ns += now - frame_end_ns;
    uint64_t deadline = plat_next_frame_deadline(&pacer, now, rate);
    while (now < deadline) {
        uint64_t remaining = deadline - now;
        // Sleeps in whole milliseconds but aims about half a millisecond short, since SDL_Delay
        // may oversleep. With 16666666 ns left it asks for 16 ms; from 1.5 ms down it passes 0 and
        // polls the clock until the deadline.
        Uint32 ms = remaining <= 1500000u ? 0 : (Uint32)((remaining - 500000u) / 1000000u);
        uint64_t before = plat_now_ns();
        SDL_Delay(ms);
        now = plat_now_ns();
        profile_sleep_calls++;
        profile_sleep_ns += now - before;
    }
    // Taken after the wait, so frame times measured from here exclude the sleep.
    frame_start_ns = now;
    if (video_state.profiling && profile_frames == 0) {
        profile_first_start_ns = now;
        video_batch_counters(&profile_draws_base, &profile_quads_base);
    }
}

// Waits first and sizes the target afterwards, so a window resized during the wait is picked up by
// this frame.
void video_begin_frame(void)
{
    pace_frame();
    video_ensure_frame_target();
    video_scene_ended_this_frame = 0;
    // The target may have failed to build and left a size of 0, hence the minimum of 1.
    video_set_target_size(frame_w ? frame_w : 1, frame_h ? frame_h : 1);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
    // glClear obeys the scissor test and the depth mask, so state left by the previous frame must
    // be reset or parts of the target would keep old contents.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glViewport(0, 0, frame_w, frame_h);
    gl.kivo_glClearColor(0.0f, 0.0f, 0.0f, 1.0f);
    gl.kivo_glDepthMask(GL_TRUE);
    // With reversed depth the far plane is at 0, so that is the cleared value.
    gl.kivo_glClearDepth(video_reversed_depth ? 0.0 : 1.0);
    gl.kivo_glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
}

/* --- profile --- */

void video_profile_add(int bucket, uint64_t ns)
{
    // Buckets outside the table are ignored, as is everything while profiling is off.
    if (video_state.profiling && bucket >= 0 && bucket < VIDEO_BUCKET_COUNT)
        profile_buckets[bucket] += ns;
}

void video_set_gpu_finish(int flag)
{
    gpu_finish = flag != 0;
}

uint64_t video_gpu_finish_ns(void)
{
    return gpu_finish_total_ns;
}

void video_reset_gpu_finish_ns(void)
{
    gpu_finish_total_ns = 0;
}

uint64_t video_last_frame_ns(void)
{
    return last_frame_ns;
}

// The 30 is the length of the profile window and must match the count tested in video_end_frame.
static double ms_per_frame(uint64_t ns)
{
    return (double)ns / 1e6 / 30.0;
}

// Prints the averages of one window and clears the sums. Resetting profile_frames to 0 makes the
// next pace_frame sample new start values.
static void print_profile(void)
{
    uint64_t draws, quads;
    video_batch_counters(&draws, &quads);
    VideoVulkanCounters vk;
    vk_get_stats(&vk);
    uint64_t span = frame_start_ns - profile_first_start_ns;
    // From the first to the thirtieth frame start there are 29 intervals, not 30. A span of 483.3
    // ms therefore gives 60 fps.
    double fps = span ? 29.0 * 1e9 / (double)span : 0.0;
    fprintf(stderr,
            "video profile: %.3f ms/frame, %.1f draws/frame, %.1f quads/frame, %.1f fps, cars=%d car_draws=%d "
            "pipeline_lookups=%llu pipeline_misses=%llu descriptor_builds=%llu submits=%llu barriers=%llu "
            "update_buffer=%llu queue_waits=%llu mem_flushes=%llu uploads: vert=%.1f MB uni=%.1f MB "
            "streamed_draws=%llu resident_draws=%llu gap=%.2f submit_ms=%.2f present_ms=%.2f sleep_calls=%.1f "
            "sleep_ms=%.2f events_ms=%.2f\n",
            ms_per_frame(profile_frame_ns), (double)(draws - profile_draws_base) / 30.0,
            (double)(quads - profile_quads_base) / 30.0, fps, render_hook_car_count(), render_hook_car_draw_count(),
            (unsigned long long)vk.pipeline_lookups, (unsigned long long)vk.pipeline_misses,
            (unsigned long long)vk.descriptor_builds, (unsigned long long)vk.submits,
            (unsigned long long)vk.barriers, (unsigned long long)vk.update_buffer,
            (unsigned long long)vk.queue_waits, (unsigned long long)vk.mem_flushes,
            (double)vk.uploaded_vertex_bytes / 1048576.0 / 30.0, (double)vk.uploaded_uniform_bytes / 1048576.0 / 30.0,
            (unsigned long long)vk.streamed_draws, (unsigned long long)vk.resident_draws,
            ms_per_frame(profile_gap_ns), (double)vk.submit_ns / 1e6, (double)vk.present_ns / 1e6,
            (double)profile_sleep_calls / 30.0, ms_per_frame(profile_sleep_ns),
            ms_per_frame(profile_buckets[VIDEO_BUCKET_EVENTS]));
    fprintf(stderr,
            "frame buckets: track=%.1f car=%.1f (shadow=%.1f body=%.1f wheels=%.1f) lights=%.1f guest=%.1f "
            "ui=%.1f present=%.1f ms\n",
            ms_per_frame(profile_buckets[0]), ms_per_frame(profile_buckets[1]), ms_per_frame(profile_buckets[2]),
            ms_per_frame(profile_buckets[3]), ms_per_frame(profile_buckets[4]), ms_per_frame(profile_buckets[5]),
            ms_per_frame(profile_buckets[6]), ms_per_frame(profile_buckets[7]), ms_per_frame(profile_buckets[8]));
    memset(profile_buckets, 0, sizeof profile_buckets);
    profile_gap_ns = profile_sleep_calls = profile_sleep_ns = profile_frame_ns = 0;
    profile_frames = 0;
}

/* --- capture --- */

/* The open capture files and the frame buffer. */
static void capture_release_files(void)
{
    // Opening can fail halfway, so any of the three may be missing; fclose does not accept NULL,
    // while free does.
    if (capture_stream)
        fclose(capture_stream);
    if (capture_times)
        fclose(capture_times);
    free(capture_buffer);
    // A NULL capture_stream is also what tells video_capture_fixed_step and video_end_frame that
    // no capture is running.
    capture_stream = capture_times = NULL;
    capture_buffer = NULL;
}

// Full reset: unlike capture_stop it clears capture_tried and the settings too, so a capture
// configured later can open.
void video_capture_close(void)
{
    capture_release_files();
    capture_w = capture_h = 0;
    capture_frames = 0;
    capture_tried = 0;
    video_state.capture_pipe = video_state.capture_gate = video_state.capture_times = NULL;
    video_state.capture_width = video_state.capture_height = 0;
}

/* Ends the capture for the rest of the run. */
static void capture_stop(const char *line)
{
    // capture_tried stays set and capture_pipe is kept, so no reopening happens and pace_frame
    // continues at the capture rate.
    fputs(line, stderr);
    capture_release_files();
}

// Fills the buffer with frame_w * frame_h * 4 bytes, bottom row first as OpenGL delivers them. The
// read framebuffer stays bound to the target; callers that care must restore it.
static void read_frame_rows(uint8_t *pixels)
{
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_fbo);
    // Rows must be packed without padding. An alignment of 8, for example, would pad odd widths
    // and write past the buffer.
    gl.kivo_glPixelStorei(GL_PACK_ALIGNMENT, 1);
    gl.kivo_glReadPixels(0, 0, frame_w, frame_h, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
}

// Writes one raw RGBA frame to the stream and one matching line to the times file. The outputs are
// opened lazily on the first frame that is allowed to record.
static void capture_frame(void)
{
    if (!video_state.capture_pipe)
        return;
    if (!capture_stream) {
        if (capture_tried)
            return;
        // While the gate file cannot be opened the capture waits and checks again next frame. This
        // comes before capture_tried is set, so waiting does not use up the single attempt.
        if (video_state.capture_gate) {
            FILE *gate = fopen(video_state.capture_gate, "rb");
            if (!gate)
                return;
            fclose(gate);
        }
        capture_tried = 1;
        capture_stream = fopen(video_state.capture_pipe, "wb");
        // Whole frames are written at once, so stdio buffering is turned off and each frame goes
        // out without lingering in a buffer.
        if (capture_stream)
            setvbuf(capture_stream, NULL, _IONBF, 0);
        capture_times = video_state.capture_times ? fopen(video_state.capture_times, "wb") : NULL;
        capture_buffer = (uint8_t *)malloc((size_t)frame_w * (size_t)frame_h * 4);
        capture_w = frame_w;
        capture_h = frame_h;
        // All three are required; a missing times path ends the capture just like a failed open.
        if (!capture_stream || !capture_times || !capture_buffer) {
            capture_stop("native capture: cannot open output\n");
            return;
        }
        fputs("frame,time_ns,width,height,upscale,ui_filter,text_sharpness\n", capture_times);
    }
    // Raw frames carry no size of their own and the buffer is fixed, so a new size would break the
    // stream's layout and could overrun the buffer.
    if (frame_w != capture_w || frame_h != capture_h) {
        capture_stop("native capture: resized output rejected\n");
        return;
    }
    // Stamped before the read-back, which can block, so its cost does not shift this frame's time.
    uint64_t now = plat_now_ns();
    read_frame_rows(capture_buffer);
    size_t bytes = (size_t)frame_w * (size_t)frame_h * 4;
    if (fwrite(capture_buffer, 1, bytes, capture_stream) != bytes) {
        capture_stop("native capture: output closed\n");
        return;
    }
    fprintf(capture_times, "%llu,%llu,%d,%d,%d,%d,%.2f\n", (unsigned long long)capture_frames,
            (unsigned long long)now, frame_w, frame_h, video_state.upscaling, video_screen.filter_mode,
            (double)video_screen.text_sharpness);
    // Keeps the times file in step with the stream even if the run ends abruptly.
    fflush(capture_times);
    capture_frames++;
}

int video_capture_fixed_step(void)
{
    // True only while the stream is open; the variable just has to exist, its value is not looked
    // at.
    return capture_stream && getenv("KIVO_CAPTURE_FIXED_STEP");
}

/* --- frame end --- */

void video_end_frame(void)
{
    // Batched quads must reach the target before it is captured or copied, or they would be absent
    // from both.
    video_flush_quads();
    capture_frame();

    uint64_t blit_start = plat_now_ns();
    int dw, dh;
    video_drawable_size(&dw, &dh);
    vk_mark_pass("blit");
    // The scissor test also clips blits, so a leftover rectangle would cut the copied picture.
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, frame_fbo);
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    gl.glBlitFramebuffer(0, 0, frame_w, frame_h, 0, 0, dw, dh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    vk_mark_pass("blit_end");
    video_profile_add(VIDEO_BUCKET_PRESENT, plat_now_ns() - blit_start);

    // glFinish blocks until the GPU has completed the work, so its time lands in this frame's
    // present bucket. Profiling forces it even when gpu_finish is off.
    if (gpu_finish || video_state.profiling) {
        uint64_t t = plat_now_ns();
        gl.kivo_glFinish();
        uint64_t spent = plat_now_ns() - t;
        gpu_finish_total_ns += spent;
        video_profile_add(VIDEO_BUCKET_PRESENT, spent);
    }
    if (video_state.profiling) {
        // Measured before presenting, so the profile's frame time leaves out the swap, whereas
        // last_frame_ns below includes it.
        profile_frame_ns += plat_now_ns() - frame_start_ns;
        if (++profile_frames == 30)
            print_profile();
    }

    // With both variables set, a running capture shows only every 60th frame. capture_frame has
    // already counted the current one, so the first shown is the frame that brings the count to
    // 60.
    int skip_present = capture_stream && getenv("KIVO_CAPTURE_FIXED_STEP") && getenv("KIVO_CAPTURE_SPARSE_PREVIEW") &&
                       capture_frames % 60 != 0;
    if (!skip_present) {
        if (vk_active())
            vk_present();
        else if (video_state.window)
            SDL_GL_SwapWindow(video_state.window);
    }
    frame_presented = 1;
    // Draws issued before the next video_begin_frame then go to the target and not to the window.
    gl.glBindFramebuffer(GL_FRAMEBUFFER, frame_fbo);
    frame_end_ns = plat_now_ns();
    last_frame_ns = frame_end_ns - frame_start_ns;
}

/* --- read-back --- */

uint8_t *video_read_frame(int *out_width, int *out_height)
{
    // Returns a top-row-first RGBA copy that the caller must free, or NULL without touching the
    // outputs when there is no target or no memory.
    if (frame_w <= 0 || frame_h <= 0)
        return NULL;
    /* the quads still batched belong to the frame too */
    video_flush_quads();
    size_t row = (size_t)frame_w * 4;
    uint8_t *pixels = (uint8_t *)malloc(row * (size_t)frame_h);
    uint8_t *flipped = (uint8_t *)malloc(row * (size_t)frame_h);
    if (!pixels || !flipped) {
        free(pixels);
        free(flipped);
        return NULL;
    }
    // The read binding is saved and restored so that a read-back in the middle of a frame does not
    // disturb the caller's state.
    GLint read_binding = 0;
    gl.kivo_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read_binding);
    read_frame_rows(pixels);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)read_binding);
    // Reverses the row order: with a height of 720, output row 0 comes from row 719.
    for (int y = 0; y < frame_h; y++)
        memcpy(flipped + (size_t)y * row, pixels + (size_t)(frame_h - 1 - y) * row, row);
    free(pixels);
    *out_width = frame_w;
    *out_height = frame_h;
    return flipped;
}

// Returns the frame cropped to the picture area, leaving out the borders. The caller frees the
// result; the full frame is either handed over or freed here.
uint8_t *video_read_picture(int *out_width, int *out_height)
{
    int w, h;
    uint8_t *frame = video_read_frame(&w, &h);
    if (!frame)
        return NULL;
    int pw = (int)(video_screen.picture_w + 0.5f);
    float ratio = video_screen.widescreen ? 9.0f / 16.0f : 3.0f / 4.0f;
    float tall = video_screen.picture_w * ratio;
    // The height follows from the picture width and aspect ratio, limited to the frame. A
    // widescreen picture 1280 wide in a 1280 x 800 frame is 720 tall, which gives a crop of 40 and
    // 720 rows.
    int ph = (float)h < tall ? h : (int)tall;
    int crop = (int)((float)(h - ph) * 0.5f + 0.5f);
    // Removes the same number of rows at top and bottom, so after rounding the result can differ
    // from ph by one: 721 rows with ph 720 give a crop of 1 and 719 rows.
    int rows = h - 2 * crop;
    int x0 = (int)(video_screen.picture_x + 0.5f);
    // If the rectangle is empty or does not fit inside the frame, the whole frame is returned,
    // which keeps the copy below within bounds.
    if (pw <= 0 || rows <= 0 || x0 < 0 || x0 + pw > w || crop < 0) {
        *out_width = w;
        *out_height = h;
        return frame;
    }
    uint8_t *picture = (uint8_t *)malloc((size_t)pw * (size_t)rows * 4);
    if (!picture) {
        free(frame);
        return NULL;
    }
    for (int y = 0; y < rows; y++)
        memcpy(picture + (size_t)y * pw * 4, frame + ((size_t)(y + crop) * w + x0) * 4, (size_t)pw * 4);
    free(frame);
    *out_width = pw;
    *out_height = rows;
    return picture;
}
