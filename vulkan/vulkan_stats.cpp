/*
 * vulkan_stats.cpp: what the back end counts and times: pass marks and
 * their buckets, pass timestamps summed per name, the frame GPU time from
 * each slot's pair of timestamps, draw timing, and the periodic GPU
 * profile and command-count lines.
 */
#include "vulkan/vulkan_local.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace kivo {

// Turns the marks a frame leaves in its command buffer into GPU time and draw counts per pass
// name. A mark picks the draw bucket and writes one timestamp, while its name and a zero draw
// count are appended at the same index; the stretch up to the next mark is that name's interval.
// ReadFrameTimings later reads the queries back, adds the intervals to pass_totals and empties
// both lists. The profile and command-count lines print sums, then zero the draw or command counts
// behind them. The remaining functions copy the statistics out for callers.
static_assert(sizeof(VulkanStats) == 434 * sizeof(uint64_t), "VulkanStats is 434 64-bit fields");
// The size check alone would miss two fields trading places. A field inserted ahead of a checked
// one shifts it by 8 bytes and stops the build here.
static_assert(offsetof(VulkanStats, draw_cpu_ns) == 14 * 8 && offsetof(VulkanStats, gpu_frame_ns) == 20 * 8 &&
                  offsetof(VulkanStats, bucket_draws) == 34 * 8 && offsetof(VulkanStats, count_batches) == 49 * 8 &&
                  offsetof(VulkanStats, program_bucket_draws) == 114 * 8,
              "VulkanStats fields in their order");

/* The GPU profile line every 30 profiled frames; the command counts every
 * 60 retirements. */
enum { kProfileFrames = 30, kCountFrames = 60, kPassOrderFrame = 100 };

// Unsigned subtraction under the mask survives one wrap of the counter: with 8 valid bits, begin
// 250 and end 5 give (5 - 250) & 255 = 11 ticks. 64 bits is a case of its own because shifting a
// 64-bit value by 64 is undefined.
uint64_t TimestampTicks(uint64_t begin, uint64_t end, uint32_t valid_bits)
{
    const uint64_t mask = valid_bits >= 64 ? ~0ull : (1ull << valid_bits) - 1;
    return (end - begin) & mask;
}

// An interval takes the name and draws of the mark that opens it. Marks track at 100, car at 250
// and car_end at 400 with a period of 1 add 150 ns to track and 150 ns to car; car_end comes last
// and adds nothing. A name that occurs twice is summed, and a count of 0 or 1 adds nothing.
void AddPassIntervals(const std::vector<std::string> &names, const std::vector<uint32_t> &draws,
                      const uint64_t *timestamps, size_t count, uint32_t valid_bits, float period,
                      std::map<std::string, PassTotal> &totals)
{
    for (size_t i = 0; i + 1 < count; i++) {
        PassTotal &t = totals[names[i]];
        t.ns += (double)TimestampTicks(timestamps[i], timestamps[i + 1], valid_bits) * period;
        t.draws += draws[i];
    }
}

// Matches the whole name, case included. The "_end" marks map to kBucketOther, so draws between
// two passes are not charged to the pass before. -1 means the name is not in the table.
int PassBucketOf(const char *name)
{
    static const struct {
        const char *name;
        int bucket;
    } marks[] = {
        {"track", kBucketTrack},     {"car", kBucketCar},         {"shadow", kBucketShadow}, {"ui", kBucketUi},
        {"track_end", kBucketOther}, {"car_end", kBucketOther},   {"shadow_end", kBucketOther},
        {"ui_end", kBucketOther},    {"post", kBucketOther},      {"post_end", kBucketOther},
        {"blit", kBucketOther},      {"blit_end", kBucketOther},
    };
    for (const auto &m : marks)
        if (strcmp(name, m.name) == 0)
            return m.bucket;
    return -1;
}

// A name without a bucket still gets its timestamp, but draws go on counting in the bucket already
// set. BeginCommands has to come first, since WriteTimestamp does nothing unless a command buffer
// is recording.
void Renderer::MarkPass(const char *name)
{
    int b = PassBucketOf(name);
    if (b >= 0)
        bucket = b;
    BeginCommands();
    WriteTimestamp(name);
}

/* At most 4095 a frame, so "end" finds no query once a frame has used
 * them all; the last interval then ends at the last one written. */
void Renderer::WriteTimestamp(const std::string &name)
{
    if (!pass_pool || !recording || pass_names.size() >= kPassTimestampsPerFrame)
        return;
    // The query index is the length of pass_names, so query i, name i and draw count i belong
    // together; a push to one list without the other would break that. Bottom of pipe makes the
    // timestamp wait for the commands before it to finish.
    vkCmdWriteTimestamp(current.command_buffer, VK_PIPELINE_STAGE_BOTTOM_OF_PIPE_BIT, pass_pool,
                        (uint32_t)pass_names.size());
    pass_names.push_back(name);
    pass_draws.push_back(0);
}

// Gives the total gathered since pass_totals was last cleared, not one frame's time. A name never
// seen yields 0 ms and 0 draws, and find() keeps the lookup from adding an entry. draws may be
// null.
double Renderer::PassTotalMs(const std::string &name, uint64_t *draws) const
{
    auto it = pass_totals.find(name);
    if (it == pass_totals.end()) {
        if (draws)
            *draws = 0;
        return 0;
    }
    if (draws)
        *draws = it->second.draws;
    return it->second.ns / 1000000.0;
}

/* After the slot's fence: the queries are complete, so nothing waits. */
void Renderer::ReadFrameTimings()
{
    if (current.timestamp_pool && current.timestamps_written) {
        uint64_t t[2] = {};
        // Without the wait flag, queries that are not ready return VK_NOT_READY, and the sample is
        // dropped instead of stalling.
        if (vkGetQueryPoolResults(device, current.timestamp_pool, 0, 2, sizeof t, t, sizeof t[0],
                                  VK_QUERY_RESULT_64_BIT) == VK_SUCCESS) {
            // timestampPeriod is nanoseconds per tick, so 1000 ticks at 2.5 add 2500 ns. The sum
            // and the sample count grow together, so their quotient is the mean frame time.
            stats.gpu_frame_ns +=
                (uint64_t)((double)TimestampTicks(t[0], t[1], timestamp_valid_bits) * properties.limits.timestampPeriod);
            stats.gpu_frame_samples++;
        }
    }
    // One mark alone bounds no interval, so such a frame does not count as profiled.
    if (!pass_pool || pass_names.size() < 2)
        return;
    const size_t n = pass_names.size();
    std::vector<uint64_t> t(n);
    if (vkGetQueryPoolResults(device, pass_pool, 0, (uint32_t)n, n * sizeof(uint64_t), t.data(), sizeof(uint64_t),
                              VK_QUERY_RESULT_64_BIT) == VK_SUCCESS) {
        AddPassIntervals(pass_names, pass_draws, t.data(), n, timestamp_valid_bits, properties.limits.timestampPeriod,
                         pass_totals);
        // Tested before the increment below, so this is the 101st frame counted since
        // profiled_frames was last zero. It prints the intervals in recorded order, which the
        // per-name totals lose.
        if (profiled_frames == kPassOrderFrame && getenv("KIVO_VK_PROFILE_ORDER")) {
            for (size_t i = 0; i + 1 < n; i++)
                fprintf(stderr, "pass order: %8.3f ms %5u draws  %s\n",
                        (double)TimestampTicks(t[i], t[i + 1], timestamp_valid_bits) *
                            properties.limits.timestampPeriod / 1000000.0,
                        pass_draws[i], pass_names[i].c_str());
        }
    }
    profiled_frames++;
    if (getenv("KIVO_GPU_PROFILE") && profiled_frames % kProfileFrames == 0)
        PrintGpuProfile();
    // The next mark must start again at query 0, and the per-frame limit is measured on this
    // length.
    pass_names.clear();
    pass_draws.clear();
}

// Times and draws are sums over the profiled frames, not averages. The total adds just the six
// named passes, so time under the "_end" marks is left out.
void Renderer::PrintGpuProfile()
{
    static const char *const passes[6] = {"shadow", "track", "car", "ui", "post", "blit"};
    double ms[6], total = 0;
    for (int i = 0; i < 6; i++) {
        ms[i] = PassTotalMs(passes[i], nullptr);
        total += ms[i];
    }
    // The labels printed below fix the order track, car, shadow, ui, other; renumbering the bucket
    // constants would mislabel the figures.
    const uint64_t *b = stats.bucket_draws;
    const uint64_t draws = b[0] + b[1] + b[2] + b[3] + b[4];
    const double cpu = (double)stats.frame_draw_cpu_ns / 1000000.0;
    fprintf(stderr,
            "gpu: shadow=%.3f track=%.3f car=%.3f ui=%.3f post=%.3f blit=%.3f total=%.3f | draws track=%llu car=%llu "
            "shadow=%llu ui=%llu other=%llu total=%llu cpu_draw=%.3f cpu_per_draw=%.4f\n",
            ms[0], ms[1], ms[2], ms[3], ms[4], ms[5], total, (unsigned long long)b[0], (unsigned long long)b[1],
            (unsigned long long)b[2], (unsigned long long)b[3], (unsigned long long)b[4], (unsigned long long)draws,
            cpu, draws ? cpu / (double)draws : 0.0);
    fprintf(stderr, "gpu programs:");
    for (int p = 0; p < (int)kProgramStats; p++) {
        if (!stats.program_draws[p])
            continue;
        const uint64_t *pb = stats.program_bucket_draws[p];
        fprintf(stderr, " p%d=%llu[t=%llu c=%llu s=%llu u=%llu o=%llu]", p, (unsigned long long)stats.program_draws[p],
                (unsigned long long)pb[kBucketTrack], (unsigned long long)pb[kBucketCar],
                (unsigned long long)pb[kBucketShadow], (unsigned long long)pb[kBucketUi],
                (unsigned long long)pb[kBucketOther]);
    }
    fprintf(stderr, "\n");
    // These fields live in the shared stats, so a caller of vulkan_get_stats sees them fall back
    // to zero after each profile line.
    memset(stats.program_draws, 0, sizeof stats.program_draws);
    memset(stats.program_bucket_draws, 0, sizeof stats.program_bucket_draws);
    memset(stats.bucket_draws, 0, sizeof stats.bucket_draws);
    pass_totals.clear();
    profiled_frames = 0;
}

// The variable is tested before the increment, so only retirements that happen while it is set are
// counted.
void Renderer::CountCommands()
{
    if (!getenv("KIVO_VK_COUNTS"))
        return;
    /* process-wide, as the line is about the program's run */
    static uint64_t retirements;
    if (++retirements % kCountFrames != 0)
        return;
    fprintf(stderr,
            "vk calls: bindPipeline=%llu bindDescriptors=%llu bindVertices=%llu setViewport=%llu setScissor=%llu "
            "pushConstants=%llu draw=%llu barrier=%llu pipelineBarrier=%llu batches=%llu cpu_draw=%.3fms\n",
            (unsigned long long)stats.count_bind_pipeline, (unsigned long long)stats.count_bind_descriptors,
            (unsigned long long)stats.count_bind_vertices, (unsigned long long)stats.count_set_viewport,
            (unsigned long long)stats.count_set_scissor, (unsigned long long)stats.count_push_constants,
            (unsigned long long)stats.count_draw, (unsigned long long)stats.count_barrier,
            (unsigned long long)stats.count_pipeline_barrier, (unsigned long long)stats.count_batches,
            (double)stats.frame_draw_cpu_ns / 1000000.0);
    // The next line then covers its own 60 retirements. The remembered batch pipeline and set are
    // dropped together with the batch count.
    stats.count_bind_pipeline = stats.count_bind_descriptors = stats.count_bind_vertices = 0;
    stats.count_set_viewport = stats.count_set_scissor = stats.count_draw = stats.count_barrier = 0;
    stats.count_pipeline_barrier = stats.count_push_constants = stats.count_batches = 0;
    batch_pipeline = VK_NULL_HANDLE;
    batch_descriptor_set = VK_NULL_HANDLE;
}

} // namespace kivo

using kivo::Renderer;

// The result is a snapshot that later draws do not change. Without a renderer it is all zeros, and
// a null out is handed straight back.
VulkanStats *vulkan_get_stats(VulkanStats *out)
{
    if (!out)
        return out;
    Renderer *r = Renderer::Instance();
    if (r)
        *out = r->stats;
    else
        memset(out, 0, sizeof *out);
    return out;
}

// A null name must stop here because PassBucketOf passes it to strcmp. A standard exception raised
// while marking goes to ReportCommandFailure and does not reach the caller.
void vulkan_mark_pass(const char *name)
{
    Renderer *r = Renderer::Instance();
    if (!r || !name)
        return;
    try {
        r->MarkPass(name);
    } catch (const std::exception &e) {
        r->ReportCommandFailure("vulkan_mark_pass", e.what());
    }
}

// Both pointers must be valid. Clearing out first leaves any counter not assigned below at its
// default. None of the fields read here is zeroed by the profile or command-count lines, so
// printing those does not disturb these counters.
void vulkan_stats_to_counters(const VulkanStats *s, VideoVulkanCounters *out)
{
    *out = VideoVulkanCounters{};
    out->pipeline_lookups = s->pipeline_lookups;
    out->pipeline_misses = s->pipeline_misses;
    out->descriptor_builds = s->descriptor_set_allocs;
    out->submits = s->submits;
    out->barriers = s->barriers;
    out->update_buffer = s->buffer_updates;
    out->queue_waits = s->device_waits;
    out->mem_flushes = s->memory_flushes;
    out->uploaded_vertex_bytes = s->vertex_upload_bytes;
    out->uploaded_uniform_bytes = s->uniform_upload_bytes;
    out->streamed_draws = s->streamed_draws;
    out->resident_draws = s->resident_draws;
    out->submit_ns = s->submit_ns;
    out->present_ns = s->present_ns;
}
