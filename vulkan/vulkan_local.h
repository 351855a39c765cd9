/*
 * vulkan_local.h: the Vulkan back end's one object, kivo::Renderer, with
 * the records it holds (frame slots, buffers, images, the emulated GL
 * state and objects, the cache keys), shared by the back end's files.
 *
 * This is the program's only object-oriented code. Failures inside it are
 * exceptions (std::runtime_error, from kivo::CheckVk or with a fixed text);
 * every entry function catches them, so none leaves the back end.
 * Single-threaded: everything runs on the thread that owns the window.
 */
#ifndef KIVO_VULKAN_LOCAL_H
#define KIVO_VULKAN_LOCAL_H

#include "vulkan/vulkan_backend.h"

#include "platform/video.h"

#include <volk.h>

#include <SDL2/SDL_vulkan.h>

#include <array>
#include <map>
#include <memory>
#include <set>
#include <stdexcept>
#include <string>
#include <vector>

/* Sized formats and parameters the back end names that the platform's GL
 * header may lack. */
#ifndef GL_DEPTH_COMPONENT32F
#define GL_DEPTH_COMPONENT32F 0x8CAC
#endif
#ifndef GL_DEPTH32F_STENCIL8
#define GL_DEPTH32F_STENCIL8 0x8CAD
#endif
#ifndef GL_FLOAT_32_UNSIGNED_INT_24_8_REV
#define GL_FLOAT_32_UNSIGNED_INT_24_8_REV 0x8DAD
#endif
#ifndef GL_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_TEXTURE_MAX_ANISOTROPY_EXT 0x84FE
#endif
#ifndef GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT
#define GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT 0x84FF
#endif

namespace glslang {
class TProgram;
}

namespace kivo {

/* Throws "label: result" for any result but VK_SUCCESS. */
void CheckVk(VkResult result, const char *label);

enum : VkDeviceSize {
    /* One frame's uploads, streamed vertices and uniform blocks. */
    kStagingBytes = 134217728,
};
enum : uint32_t {
    /* Sets one frame slot's descriptor pool holds; AllocateStaging submits
     * early once a frame has taken more than kFrameDescriptorSets. */
    kDescriptorPoolSets = 8192,
    kFrameDescriptorSets = 7999,
    kPoolUniformBuffers = 8192,
    kPoolImageSamplers = 65536,
    /* Pass timestamps: one pool for the renderer; one query stays free so
     * that at most 4095 are written per frame. */
    kPassQueries = 4096,
    kPassTimestampsPerFrame = 4095,
    kSamplerSlots = 8,
    kTextureUnits = 16,
    kVertexAttribs = 16,
    kProgramStats = 64,
    /* Recipes a run adds at most, and so a recipe file holds at most. */
    kMaxRecipes = 4096,
};
/* The largest pipeline-cache file that is read or written. */
enum : uint64_t { kMaxPipelineCacheBytes = 67108864 };

/* 64-bit FNV-1a, continued from `hash`. */
uint64_t Fnv1a(const void *data, size_t size, uint64_t hash = 14695981039346656037ull);

/* Pass buckets of the draw statistics. */
enum PassBucket { kBucketOther = 0, kBucketTrack = 1, kBucketCar = 2, kBucketShadow = 3, kBucketUi = 4 };

struct GpuBuffer {
    VkBuffer buffer = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    void *mapped = nullptr; /* the whole allocation; null when device-local */
    VkDeviceSize size = 0;  /* as asked for */
};

/* Minification filter, magnification filter, wrap S, wrap T, maximum
 * level, mip levels of the image, maximum anisotropy. */
using SamplerKey = std::array<int32_t, 7>;

struct Image {
    VkImage image = VK_NULL_HANDLE;
    VkDeviceMemory memory = VK_NULL_HANDLE;
    VkImageView sampled_view = VK_NULL_HANDLE;    /* all levels; depth aspect for depth-stencil */
    VkImageView attachment_view = VK_NULL_HANDLE; /* level 0 */
    int32_t format = VK_FORMAT_UNDEFINED;
    int32_t layout = VK_IMAGE_LAYOUT_UNDEFINED; /* after the last recorded command */
    VkImageAspectFlags aspect = VK_IMAGE_ASPECT_COLOR_BIT;
    int32_t width = 0, height = 0;
    int32_t levels = 1;
    int32_t min_filter = GL_NEAREST_MIPMAP_LINEAR, mag_filter = GL_LINEAR;
    int32_t wrap_s = GL_REPEAT, wrap_t = GL_REPEAT;
    int32_t max_level = 1000;
    int32_t max_anisotropy = 1;
    VkSampler sampler = VK_NULL_HANDLE; /* the one last made for this image */
    SamplerKey sampler_key = {};
};
using ImageRef = std::shared_ptr<Image>;

/* The per-frame descriptor-set cache key: the uniform shadow's size, then
 * (sampler, sampled view) for the eight sampler slots. */
using DescriptorKey = std::array<uint64_t, 17>;

struct FrameSlot {
    VkCommandPool command_pool = VK_NULL_HANDLE;
    VkCommandBuffer command_buffer = VK_NULL_HANDLE;
    VkFence fence = VK_NULL_HANDLE;
    VkSemaphore acquire_semaphore = VK_NULL_HANDLE;
    VkDescriptorPool descriptor_pool = VK_NULL_HANDLE;
    VkQueryPool timestamp_pool = VK_NULL_HANDLE; /* frame begin and end; only with timestamps */
    GpuBuffer staging;
    std::vector<VkFramebuffer> retired_framebuffers;
    std::vector<ImageRef> retired_images;
    std::vector<GpuBuffer> retired_buffers;
    std::map<DescriptorKey, VkDescriptorSet> descriptor_sets;
    bool fence_pending = false;
    bool timestamps_written = false;
};

/* Where the current frame stands in its slot's arena and pool. */
struct FrameCursor {
    VkDeviceSize staging_offset = 0;
    uint32_t descriptor_sets = 0;
    int64_t constant_attribute = -1; /* staging offset of the constant vertex attribute, -1 none */
};

/* What the current command buffer has bound, so that draws skip what
 * would not change. */
struct BoundState {
    VkPipeline pipeline = VK_NULL_HANDLE;
    float viewport[6] = {};
    int32_t scissor[4] = {};
    float blend_constants[4] = {};
    VkBuffer vertex_buffers[kVertexAttribs] = {};
    VkDeviceSize vertex_offsets[kVertexAttribs] = {};
    uint32_t vertex_bindings = 0;
    /* the index buffer of indexed draws; null until one is bound */
    VkBuffer index_buffer = VK_NULL_HANDLE;
    VkDeviceSize index_offset = 0;
    VkIndexType index_type = VK_INDEX_TYPE_UINT16;
    bool valid = false;
};

/* The emulated GL state with its values after vulkan_init. */
struct GlState {
    uint32_t active_unit = 0;
    uint32_t buffer = 0; /* one binding for every buffer target */
    uint32_t vertex_array = 0;
    uint32_t program = 0;
    uint32_t renderbuffer = 0;
    uint32_t read_framebuffer = 0, draw_framebuffer = 0;
    uint32_t textures[kTextureUnits] = {};
    int32_t viewport[4] = {0, 0, 640, 480};
    int32_t scissor[4] = {0, 0, 640, 480};
    float clear_colour[4] = {};
    float blend_colour[4] = {};
    float clear_depth = 1.0f;
    bool blend = false, depth_test = false, cull_face = false, scissor_test = false;
    bool depth_mask = true;
    bool colour_mask[4] = {true, true, true, true};
    uint32_t depth_func = GL_LESS;
    uint32_t cull_mode = GL_BACK;
    uint32_t front_face = GL_CCW;
    uint32_t blend_src_rgb = GL_ONE, blend_dst_rgb = GL_ZERO, blend_src_alpha = GL_ONE, blend_dst_alpha = GL_ZERO;
    uint32_t blend_eq_rgb = GL_FUNC_ADD, blend_eq_alpha = GL_FUNC_ADD;
    int32_t pack_alignment = 4, unpack_alignment = 4;
};

struct Shader {
    uint32_t type = 0;
    std::string source;
};

/* A GL buffer's bytes as the program last gave them, and the largest
 * index of the last index range an indexed draw read from it (forgotten
 * whenever the bytes change). */
struct Buffer {
    std::vector<uint8_t> bytes;
    bool max_index_known = false;
    uint64_t max_index_offset = 0;
    int32_t max_index_count = 0;
    uint32_t max_index_type = 0;
    uint32_t max_index = 0;
};

struct VertexAttrib {
    int32_t size = 0;
    int32_t stride = 0;
    uint32_t type = 0;
    bool normalized = false;
    bool integer = false;
    bool enabled = false;
    uint64_t offset = 0; /* the pointer argument, a byte offset into the buffer */
    uint32_t buffer = 0;
};

/* The element-array binding belongs to the vertex array, as in GL; the
 * renderer's one buffer binding serves every other target. */
struct VertexArray {
    VertexAttrib attribs[kVertexAttribs];
    uint32_t element_buffer = 0;
};

struct Framebuffer {
    uint32_t colour = 0, depth = 0;
    bool colour_is_texture = false, depth_is_texture = false;
};

struct Uniform {
    std::string name;
    std::string type;
    int32_t array_count = 1;
    int32_t offset = 0;
    int32_t stride = 0;
    int32_t sampler_slot = -1;
    uint32_t texture_unit = 0;
    int32_t size = 0; /* bytes of one element in the block: a value never writes more */
};

/* Render pass, primitive, blend, depth, cull and mask state, then per
 * vertex location the enabled flag, format and stride. */
using PipelineKey = std::array<uint64_t, 67>;
/* A pipeline variant as recorded for the next run. */
using PipelineRecipe = std::array<uint64_t, 117>;

struct Program {
    std::string vertex_source, fragment_source;
    std::string translated_vertex, translated_fragment;
    std::string info_log;
    std::vector<uint32_t> vertex_spirv, fragment_spirv;
    VkShaderModule vertex_module = VK_NULL_HANDLE, fragment_module = VK_NULL_HANDLE;
    VkPipelineLayout layout = VK_NULL_HANDLE;
    std::vector<Uniform> uniforms;
    uint32_t sampler_table[kSamplerSlots] = {};
    uint32_t sampler_count = 0;
    std::vector<uint8_t> uniform_shadow;
    std::map<PipelineKey, VkPipeline> pipelines;
    PipelineKey last_key = {};
    VkPipeline last_pipeline = VK_NULL_HANDLE;
    uint64_t key = 0;
    int32_t link_id = -1;
    bool linked = false;
    bool uses_vertex_id = false;
    bool used_inputs[kVertexAttribs] = {};

    /* FNV-1a of the vertex source, its terminating zero and the fragment
     * source. */
    uint64_t ComputeKey() const;
    /* The body of glLinkProgram: true when the program can draw. */
    bool Link();
    /* Steps of the link without glslang or a device: the uniform list
     * and layout, the block and sampler declarations, explicit locations
     * and the two translated sources. Throws what ends a link. */
    void Translate();
    /* Records the uniform declarations of `source` and returns it
     * without them. */
    std::string ExtractUniforms(const std::string &source);
    /* `text` with an explicit location on every in and out declaration;
     * `varyings` is shared by both stages of one link. */
    std::string AssignLocations(const std::string &text, bool vertex_stage, std::map<std::string, int> &varyings);
    void CreateModule(glslang::TProgram &linked, int stage);
};

/* One element of a uniform of `type` in the program's block: its size
 * and alignment (std140 as the translator lays it out). */
void UniformElementLayout(const std::string &type, int32_t *size, int32_t *alignment);

struct RenderPassKey {
    uint32_t colour_format = 0;
    uint32_t depth_format = 0; /* 0: no depth attachment */
    uint32_t discard = 0;
    bool operator<(const RenderPassKey &o) const
    {
        if (colour_format != o.colour_format)
            return colour_format < o.colour_format;
        if (depth_format != o.depth_format)
            return depth_format < o.depth_format;
        return discard < o.discard;
    }
};

struct FramebufferKey {
    uint64_t colour_view = 0, depth_view = 0, render_pass = 0;
    bool operator<(const FramebufferKey &o) const
    {
        if (colour_view != o.colour_view)
            return colour_view < o.colour_view;
        if (depth_view != o.depth_view)
            return depth_view < o.depth_view;
        return render_pass < o.render_pass;
    }
};

/* The recipe file: header and records, little-endian. */
enum : size_t { kRecipeHeaderBytes = 40, kRecipeBytes = 117 * 8 };
/* The records of a recipe-file image, or false (and nothing appended)
 * when the image is not a complete, unchanged recipe file. */
bool ParseRecipes(const uint8_t *data, size_t size, std::vector<PipelineRecipe> &out);
/* A recipe file's image of `recipes`. */
std::vector<uint8_t> SerializeRecipes(const std::set<PipelineRecipe> &recipes);
/* True when a pipeline-cache image was written by this device and driver:
 * 32 bytes to 64 MiB, a version-one header of at least 32 bytes within
 * the image, the device's vendor, device and cache UUID. */
bool PipelineCacheUsable(const uint8_t *data, size_t size, const VkPhysicalDeviceProperties &device);
/* "pipelines-vvvvvvvv-dddddddd-rrrrrrrr.bin" of a device. */
std::string PipelineCacheFileName(const VkPhysicalDeviceProperties &device);

/* GL values of the pipeline state as Vulkan takes them; the unsupported
 * ones throw. */
VkBlendFactor BlendFactorToVk(uint32_t factor);
VkBlendOp BlendEquationToVk(uint32_t equation);
/* The 17 values of blending, depth, culling and the colour mask that a
 * pipeline key and a recipe both carry, in this order: blend, depth test,
 * cull face, depth mask, depth function, cull mode, front face, the four
 * blend factors, the two equations, the four mask flags. */
void FixedFunctionState(const GlState &gl, uint64_t out[17]);
/* The vertex format of a read location's record. */
VkFormat VertexFormatOf(const VertexAttrib &attrib);
/* Bytes between vertices: the stride, or the packed size when 0. */
int64_t EffectiveStride(const VertexAttrib &attrib);
/* The Vulkan format of a renderbuffer's or a texture's GL format. */
VkFormat RenderbufferFormat(uint32_t internal_format);
VkFormat TextureFormat(uint32_t internal_format);

/* A pass's summed GPU time and its draws since the last GPU profile. */
struct PassTotal {
    double ns = 0;
    uint64_t draws = 0;
};

/* The environment switches; each is on when its variable exists. */
struct Switches {
    bool transient_targets = false;
    bool split_present = false;
    bool uncached_descriptors = false;
    bool low_latency = false;
    bool repeat_commands = false;
    bool draw_timing = false;
    bool gpu_profile = false;
    bool counts = false;
    bool profile_passes = false;
    bool stream_geometry = false;
};

/* --- the choices of swapchain set-up, free of any surface --- */
VkPresentModeKHR ChoosePresentMode(const VkPresentModeKHR *modes, uint32_t count, bool vsync);
const char *PresentModeName(VkPresentModeKHR mode);
uint32_t ChooseImageCount(const VkSurfaceCapabilitiesKHR &caps);
VkExtent2D ChooseExtent(const VkSurfaceCapabilitiesKHR &caps, int drawable_width, int drawable_height);
VkCompositeAlphaFlagBitsKHR ChooseCompositeAlpha(VkCompositeAlphaFlagsKHR supported);
VkSurfaceTransformFlagBitsKHR ChooseTransform(const VkSurfaceCapabilitiesKHR &caps);
VkSurfaceFormatKHR ChooseSurfaceFormat(const VkSurfaceFormatKHR *formats, uint32_t count);

/* --- resources --- */
/* Clips one blit axis of source [s0, s1] in an image of size S and the
 * matching destination [d0, d1] in one of size D, keeping the mapping;
 * false when nothing is left. */
bool ClipBlitAxis(int32_t &s0, int32_t &s1, int32_t S, int32_t &d0, int32_t &d1, int32_t D);
VkAccessFlags LayoutAccess(VkImageLayout layout);
VkPipelineStageFlags LayoutStages(VkImageLayout layout);
/* One side of mip level `level` of an image `size` pixels wide or high. */
int32_t MipExtent(int32_t size, int32_t level);

/* --- profiling --- */
/* Ticks between two timestamps of a queue with `valid_bits` bits, across
 * a wrap of the counter. */
uint64_t TimestampTicks(uint64_t begin, uint64_t end, uint32_t valid_bits);
/* Adds the intervals between `count` timestamps to the totals of the
 * names that open them (interval i belongs to names[i]). */
void AddPassIntervals(const std::vector<std::string> &names, const std::vector<uint32_t> &draws,
                      const uint64_t *timestamps, size_t count, uint32_t valid_bits, float period,
                      std::map<std::string, PassTotal> &totals);
/* The bucket a pass mark sets, or -1 when it leaves the bucket alone. */
int PassBucketOf(const char *name);

class Renderer {
  public:
    Renderer();
    ~Renderer();
    Renderer(const Renderer &) = delete;
    Renderer &operator=(const Renderer &) = delete;

    /* The one renderer, or null. */
    static Renderer *Instance();

    void Init(SDL_Window *window, int vsync);
    void DestroyDevice();

    /* --- frames (the slots, commands, presentation) --- */
    void BeginCommands();
    void EndRenderPass();
    void EndPassWithBarrier();
    void SubmitAndRetire();
    void RetireFrame();
    void SwapFrames();
    void Drain();
    void CreateFrameResources();
    void DestroyFrameResources();
    void DestroyRetired();
    bool EnsureSwapchain();
    bool RecreateSurface();
    void Present();
    /* The colour image of a framebuffer: 0's is the default image (null
     * while the drawable is empty); others' is their colour attachment. */
    ImageRef ColorImageOf(uint32_t framebuffer);
    ImageRef DepthImageOf(uint32_t framebuffer);
    /* An attachment's image from the texture or the renderbuffer map. */
    ImageRef AttachmentImage(uint32_t name, bool is_texture);
    /* The image of the texture bound on the active unit, or null. */
    ImageRef BoundTexture();
    void DrawableSize(int *width, int *height) const;

    /* --- memory, buffers, images --- */
    uint32_t FindMemoryType(uint32_t type_bits, VkMemoryPropertyFlags required);
    GpuBuffer CreateBuffer(VkDeviceSize size, VkBufferUsageFlags usage, bool host_visible, bool prefer_cached);
    void DestroyBuffer(GpuBuffer &buffer);
    ImageRef CreateImage(int32_t width, int32_t height, VkFormat format, int32_t levels);
    void ReleaseImage(Image &image);
    void TransitionImage(Image &image, VkImageLayout layout);
    VkDeviceSize AllocateStaging(VkDeviceSize size, VkDeviceSize alignment);
    uint8_t *StagingPointer(VkDeviceSize offset) { return (uint8_t *)current.staging.mapped + offset; }
    void UploadImage(Image &image, int32_t level, int32_t x, int32_t y, int32_t width, int32_t height,
                     uint32_t format, const void *pixels);
    void ReadImage(Image &image, int32_t x, int32_t y, int32_t width, int32_t height, uint32_t format, void *out);
    bool BlitImage(Image &source, Image &destination, int32_t sx0, int32_t sy0, int32_t sx1, int32_t sy1,
                   int32_t dx0, int32_t dy0, int32_t dx1, int32_t dy1, bool linear, bool depth);
    void GenerateMipmaps(Image &image);
    GpuBuffer *StaticVertexBuffer(uint32_t name);
    void RetireDeviceBuffer(uint32_t name);
    /* The number of device-local copies made. */
    size_t PrepareGeometry();

    /* --- the draw path --- */
    /* The binding glBindBuffer sets for `target`: the vertex array's
     * element buffer, or the one binding of every other target. */
    uint32_t &BufferBinding(uint32_t target);
    void BufferData(uint32_t target, int64_t size, const void *data, uint32_t usage);
    void BufferSubData(uint32_t target, int64_t offset, int64_t size, const void *data);
    void DeleteBuffer(uint32_t name);
    /* `integer` 1 or 0 sets the record's flag, -1 leaves it. */
    void VertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int integer,
                             int32_t stride, uint64_t pointer);
    void Draw(uint32_t mode, int32_t first, int32_t count);
    /* glDrawRangeElements: `count` indices of `type` at byte `offset` of
     * the bound vertex array's element buffer. */
    void DrawIndexed(uint32_t mode, int32_t count, uint32_t type, uint64_t offset);
    VkDescriptorSet AcquireDescriptorSet(Program &program);
    void BindDrawState(VkPipeline pipeline, const float viewport[6], const int32_t scissor[4], uint32_t bindings,
                       const VkBuffer buffers[kVertexAttribs], const VkDeviceSize offsets[kVertexAttribs]);
    /* The program's uniform shadow from a glUniform call on the current
     * program. */
    void SetUniform(int32_t location, int32_t count, int32_t components, const void *values, bool matrix);
    Program *CurrentProgram();
    VertexArray &BoundVertexArray() { return vertex_arrays[gl.vertex_array]; }

    /* --- pipelines, render passes, framebuffers, samplers --- */
    PipelineKey BuildPipelineKey(const Program &program, VkRenderPass render_pass, uint32_t mode);
    VkPipeline GetPipeline(Program &program, VkRenderPass render_pass, uint32_t mode);
    VkRenderPass GetRenderPass(uint32_t colour_format, uint32_t depth_format, bool discard);
    VkFramebuffer GetFramebuffer(Image &colour, Image *depth, VkRenderPass render_pass);
    VkSampler GetSampler(Image &image);
    void DestroyProgramObjects(Program &program);

    /* --- clears, copies, textures and renderbuffers --- */
    void Clear(uint32_t mask);
    void CopyTexSubImage(int32_t level, int32_t xoffset, int32_t yoffset, int32_t x, int32_t y, int32_t width,
                         int32_t height);
    void TexImage(int32_t level, uint32_t internal_format, int32_t width, int32_t height, uint32_t format,
                  uint32_t type, const void *data);
    void TexParameter(uint32_t name, int32_t value);
    void RenderbufferStorage(uint32_t internal_format, int32_t width, int32_t height);
    /* The GL scissor box clamped to the image, or all of it without the
     * scissor test. */
    VkRect2D ScissorRect(const Image &colour) const;
    /* Begins a render pass over the whole colour image, without clear
     * values. */
    void BeginPass(VkRenderPass pass, VkFramebuffer framebuffer, const Image &colour);
    /* An image that recorded commands may still use, let go once its
     * frame slot is retired. */
    void RetireImage(ImageRef image);

    /* --- pipeline cache and variant recipes --- */
    void LoadPipelineCache();
    void SavePipelineCache();
    void LoadRecipes();
    void SaveRecipes();
    void RecordRecipe(const Program &program, VkRenderPass render_pass, uint32_t mode);
    void PrepareVariants(Program &program);
    void ApplyRecipe(const PipelineRecipe &recipe, VertexArray &vertex_array);

    /* --- statistics and pass marks --- */
    void MarkPass(const char *name);
    void WriteTimestamp(const std::string &name);
    double PassTotalMs(const std::string &name, uint64_t *draws) const;
    /* The GL entries' report of a failure: stored as the GL error,
     * "Vulkan command failed: %s", SDL's error and a quit request. */
    void ReportCommandFailure(const char *label, const char *what);

    /* --- platform handles --- */
    SDL_Window *window = nullptr;
    VkInstance instance = VK_NULL_HANDLE;
    VkPhysicalDevice physical_device = VK_NULL_HANDLE;
    VkDevice device = VK_NULL_HANDLE;
    VkQueue queue = VK_NULL_HANDLE;
    uint32_t queue_family = 0;
    VkSurfaceKHR surface = VK_NULL_HANDLE;
    VkPhysicalDeviceProperties properties = {};
    uint32_t timestamp_valid_bits = 0;
    bool anisotropy_enabled = false;

    /* --- swapchain and frame slots --- */
    VkSwapchainKHR swapchain = VK_NULL_HANDLE;
    VkExtent2D swapchain_extent = {};
    VkSurfaceFormatKHR surface_format = {};
    std::vector<VkImage> swapchain_images;
    std::vector<VkSemaphore> present_semaphores; /* one per swapchain image */
    bool dirty = true;
    bool surface_lost = false;
    bool warned = false; /* a rebuild warning was printed */
    bool vsync = true;
    bool low_latency = false;
    FrameSlot current, spare;
    bool recording = false;
    FrameCursor cursor;

    /* --- the draw path's recording state --- */
    VkImageView active_colour_view = VK_NULL_HANDLE, active_depth_view = VK_NULL_HANDLE;
    VkRenderPass last_render_pass = VK_NULL_HANDLE;
    VkFramebuffer last_framebuffer = VK_NULL_HANDLE;
    BoundState bound;
    VkDescriptorSet last_descriptor_set = VK_NULL_HANDLE;
    DescriptorKey last_descriptor_key = {};
    /* the command-count line's memory of the previous draw */
    VkPipeline batch_pipeline = VK_NULL_HANDLE;
    VkDescriptorSet batch_descriptor_set = VK_NULL_HANDLE;
    bool discard_next_clear = false;

    VkDescriptorSetLayout descriptor_set_layout = VK_NULL_HANDLE;
    Switches switches;

    /* --- statistics and profiling --- */
    VulkanStats stats = {};
    int bucket = kBucketOther;
    VkQueryPool pass_pool = VK_NULL_HANDLE;
    std::vector<std::string> pass_names;
    std::vector<uint32_t> pass_draws;
    std::map<std::string, PassTotal> pass_totals;
    uint64_t profiled_frames = 0;
    uint64_t previous_draw_cpu_ns = 0;

    /* --- the emulated GL --- */
    GlState gl;
    std::map<uint32_t, Shader> shaders;
    std::map<uint32_t, Program> programs;
    std::map<uint32_t, Buffer> buffers;
    std::map<uint32_t, bool> static_flags;
    std::map<uint32_t, GpuBuffer> device_buffers;
    std::map<uint32_t, VertexArray> vertex_arrays;
    std::map<uint32_t, Framebuffer> framebuffers;
    std::map<uint32_t, ImageRef> textures;
    std::map<uint32_t, ImageRef> renderbuffers;
    uint32_t next_name = 1;
    std::string last_error;
    uint32_t texture_generation = 0;
    /* per texture unit: the name and image last resolved, and under which
     * generation */
    uint32_t unit_names[kTextureUnits] = {};
    ImageRef unit_images[kTextureUnits];
    uint32_t unit_generation = 0;
    uint32_t clear_program = 0;

    /* --- caches --- */
    std::map<RenderPassKey, VkRenderPass> render_passes;
    std::map<FramebufferKey, VkFramebuffer> framebuffer_cache;
    std::map<SamplerKey, VkSampler> samplers;
    VkPipelineCache pipeline_cache = VK_NULL_HANDLE;
    std::string cache_path;
    std::set<PipelineRecipe> recipes;
    bool preparing_variants = false;

    ImageRef white_texture;
    ImageRef default_image; /* framebuffer 0 */
    GpuBuffer readback;

  private:
    /* The one body of both draw entries; `indices` null for glDrawArrays. */
    struct IndexRange;
    void RecordDraw(uint32_t mode, int32_t first, int32_t count, const IndexRange *indices);
    uint32_t MaxIndex(Buffer &buffer, uint64_t offset, int32_t count, uint32_t type);
    void ReadSwitches();
    void CreateInstance();
    void ChooseDevice();
    void CreateDevice();
    void CreateDescriptorSetLayout();
    void CreateWhiteTexture();
    void EndTimestamps();
    void Submit(const VkSubmitInfo &submit, const char *label);
    void ReadFrameTimings();
    void CountCommands();
    void PrintGpuProfile();
    bool WaitDeviceIdle(const char *warning);
};

} // namespace kivo

/* The video layer's counters from the back end's statistics. */
void vulkan_stats_to_counters(const VulkanStats *stats, VideoVulkanCounters *out);

#endif
