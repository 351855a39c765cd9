/*
 * vulkan_backend.h: the Vulkan back end as the rest of the program reaches
 * it: the entry functions the video layer calls (through its hook table),
 * the statistics block the overlay and the profile lines read, and the
 * registration the process entry makes.
 *
 * (The folder's header is not called vulkan.h: that name would hide the
 * system's <vulkan/vulkan.h> from every file that has the source root on
 * its include path.)
 *
 * No exception and no renderer object crosses these functions; all of
 * them run on the thread that owns the window.
 */
#ifndef KIVO_VULKAN_BACKEND_H
#define KIVO_VULKAN_BACKEND_H

#include <stddef.h>
#include <stdint.h>

#include <SDL2/SDL.h>

/* The back end's counters, all counting up from 0 since vulkan_init unless
 * a comment says otherwise; 434 64-bit fields in this order. */
typedef struct VulkanStats {
    uint64_t submits;
    uint64_t render_passes;
    uint64_t draws;
    uint64_t readbacks;
    uint64_t vertex_upload_bytes;
    uint64_t uniform_upload_bytes;
    uint64_t streamed_draws;
    uint64_t resident_draws;
    uint64_t descriptor_writes;
    uint64_t framebuffers_created;
    uint64_t pipeline_binds;
    uint64_t dynamic_state_commands;
    uint64_t vertex_buffer_binds;
    uint64_t variants_prepared;
    /* CPU time of draws in four parts while draw timing is on: before the
     * descriptor set, the descriptor set, render pass and pipeline, the
     * commands */
    uint64_t draw_cpu_ns[4];
    uint64_t two_slot_presents;
    uint64_t pipeline_cache_bytes; /* set, not added */
    uint64_t gpu_frame_ns;
    uint64_t gpu_frame_samples;
    uint64_t fence_wait_ns;
    uint64_t pipeline_build_ns;
    uint64_t pipelines_built;
    uint64_t pipeline_lookups;
    uint64_t pipeline_misses;
    uint64_t descriptor_set_allocs;
    uint64_t barriers;
    uint64_t buffer_updates;
    uint64_t device_waits;
    uint64_t memory_flushes; /* stays 0: the memory is coherent */
    uint64_t submit_ns;      /* the last present's submit call; set, not added */
    uint64_t present_ns;     /* the last present call; set, not added */
    uint64_t bucket_draws[5]; /* track, car, shadow, ui, other */
    uint64_t frame_draw_cpu_ns; /* draw time since the previous retirement */
    /* the command-count line's fields, reset by it */
    uint64_t count_bind_pipeline;
    uint64_t count_bind_descriptors;
    uint64_t count_bind_vertices;
    uint64_t count_set_viewport;
    uint64_t count_set_scissor;
    uint64_t count_draw;
    uint64_t count_barrier; /* stays 0 */
    uint64_t count_pipeline_barrier;
    uint64_t count_push_constants; /* stays 0: no push constants */
    uint64_t count_batches;
    /* per program index below 64; buckets other, track, car, shadow, ui */
    uint64_t program_draws[64];
    uint64_t program_bucket_draws[64][5];
} VulkanStats;

/* Creates the renderer on the window (replacing any earlier one); 1 ready,
 * 0 failed with SDL's error "Vulkan: %s". */
int vulkan_init(SDL_Window *window, int vsync);
void vulkan_shutdown(void);
int vulkan_is_active(void);
/* Shows the default framebuffer; a failure is reported once per text. */
void vulkan_present(void);
void vulkan_get_drawable_size(SDL_Window *window, int *width, int *height);
/* A copy of the statistics; zeros without a renderer. Returns `out`. */
VulkanStats *vulkan_get_stats(VulkanStats *out);
void vulkan_request_swapchain_rebuild(void);
int vulkan_set_vsync(int on);
void vulkan_set_discard_next_clear(int on);
/* Names the pass that follows: "track", "car", "shadow", "ui" and their
 * "_end" marks sort draws into buckets; with pass timestamps on, every
 * name becomes a timestamp. */
void vulkan_mark_pass(const char *name);
/* Submits what is recorded and waits until the GPU is idle. */
void vulkan_flush(void);
void vulkan_flush_set_low_latency(int on);
/* Device-local copies of every static vertex buffer; 1, or 0 with SDL's
 * error "Vulkan geometry preparation: %s". */
int vulkan_prepare_geometry(void);
/* The emulated GL entry point of that name (the renderer's GL 3.3
 * subset), or null: for a null name, "glMemoryBarrier" and any name the
 * back end does not emulate. */
void *vulkan_get_gl_proc(const char *name);

/* Registers the back end with the video layer: start-up, the GL entry
 * points, the capability probe, the frame, geometry and statistics
 * entries. */
void vulkan_register_hooks(void);

#endif
