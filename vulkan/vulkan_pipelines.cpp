/*
 * vulkan_pipelines.cpp: the emulated GL state as Vulkan objects, each made
 * on first need and cached: graphics pipelines per program (keyed by the
 * fixed-function state and the vertex layout the program reads), render
 * passes (attachment formats, and whether old contents may go), cached
 * framebuffers (attachment views) and samplers (a texture's GL sampling
 * parameters).
 */
#include "vulkan/vulkan_local.h"

#include "platform/host/host.h"

#include <string.h>

namespace kivo {

// Turns the current GL state into Vulkan handles through lookup tables whose keys hold what the
// built object depends on. GetRenderPass comes first in the chain, because its handle is part of
// both the pipeline key and the framebuffer key. GetPipeline then reads the shared gl state and
// the bound vertex array, translates them through the small helpers, and builds only when the
// program has no matching entry. GetSampler stands apart and works from one image's parameters.
// Some helpers throw std::runtime_error on a value they cannot translate, while others fall back
// to a default.
VkBlendFactor BlendFactorToVk(uint32_t factor)
{
    switch (factor) {
    case GL_ZERO:
        return VK_BLEND_FACTOR_ZERO;
    case GL_ONE:
        return VK_BLEND_FACTOR_ONE;
    case GL_SRC_COLOR:
        return VK_BLEND_FACTOR_SRC_COLOR;
    case GL_ONE_MINUS_SRC_COLOR:
        return VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR;
    case GL_SRC_ALPHA:
        return VK_BLEND_FACTOR_SRC_ALPHA;
    case GL_ONE_MINUS_SRC_ALPHA:
        return VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA;
    case GL_DST_ALPHA:
        return VK_BLEND_FACTOR_DST_ALPHA;
    case GL_ONE_MINUS_DST_ALPHA:
        return VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA;
    case GL_DST_COLOR:
        return VK_BLEND_FACTOR_DST_COLOR;
    case GL_ONE_MINUS_DST_COLOR:
        return VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR;
    case GL_CONSTANT_COLOR:
        return VK_BLEND_FACTOR_CONSTANT_COLOR;
    case GL_ONE_MINUS_CONSTANT_COLOR:
        return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR;
    case GL_CONSTANT_ALPHA:
        return VK_BLEND_FACTOR_CONSTANT_ALPHA;
    case GL_ONE_MINUS_CONSTANT_ALPHA:
        return VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_ALPHA;
    default:
        // GetPipeline translates the four factors even when blending is off, so an unlisted factor
        // such as GL_SRC_ALPHA_SATURATE stops the build in that case too.
        throw std::runtime_error("Unsupported Vulkan blend factor");
    }
}

// Unlike the blend factors, an unknown equation does not throw: GL_FUNC_ADD and every unlisted
// value share the default and become an add.
VkBlendOp BlendEquationToVk(uint32_t equation)
{
    switch (equation) {
    case GL_FUNC_SUBTRACT:
        return VK_BLEND_OP_SUBTRACT;
    case GL_FUNC_REVERSE_SUBTRACT:
        return VK_BLEND_OP_REVERSE_SUBTRACT;
    case GL_MIN:
        return VK_BLEND_OP_MIN;
    case GL_MAX:
        return VK_BLEND_OP_MAX;
    default:
        return VK_BLEND_OP_ADD;
    }
}

// Accepts one to four floats, or four normalized unsigned bytes; any other enabled layout throws.
// BuildPipelineKey calls this for each input the program reads, so an unsupported layout fails
// before any cache lookup.
VkFormat VertexFormatOf(const VertexAttrib &a)
{
    static const VkFormat floats[4] = {VK_FORMAT_R32_SFLOAT, VK_FORMAT_R32G32_SFLOAT, VK_FORMAT_R32G32B32_SFLOAT,
                                       VK_FORMAT_R32G32B32A32_SFLOAT};
    // A disabled array ignores its type and size and reads as four floats. GetPipeline pairs this
    // with a stride of 0, so every vertex fetches the same 16 bytes from whatever buffer is bound
    // there.
    if (!a.enabled)
        return VK_FORMAT_R32G32B32A32_SFLOAT;
    if (a.type == GL_FLOAT && a.size >= 1 && a.size <= 4)
        return floats[a.size - 1];
    if (a.type == GL_UNSIGNED_BYTE && a.size == 4 && a.normalized)
        return VK_FORMAT_R8G8B8A8_UNORM;
    throw std::runtime_error("Unsupported Vulkan vertex format");
}

// In GL a stride of 0 means tightly packed, but in Vulkan it means that every vertex reads the
// same element, so the packed size has to be worked out here. Three floats give 3 * 4 = 12 bytes
// and four unsigned bytes give 4. The signed 64-bit result lets GetPipeline catch a negative
// stride.
int64_t EffectiveStride(const VertexAttrib &a)
{
    if (a.stride != 0)
        return a.stride;
    return (int64_t)a.size * (a.type == GL_FLOAT ? 4 : 1);
}

// Widening each field to 64 bits leaves no padding, so equal states give equal key words. Any
// further gl state that GetPipeline bakes into a pipeline must be added here, or a lookup would
// return a pipeline built for another state. A change in the count of 17 also moves the vertex
// words in BuildPipelineKey.
void FixedFunctionState(const GlState &gl, uint64_t out[17])
{
    const uint64_t values[17] = {gl.blend,         gl.depth_test,    gl.cull_face,     gl.depth_mask,
                                 gl.depth_func,    gl.cull_mode,     gl.front_face,    gl.blend_src_rgb,
                                 gl.blend_dst_rgb, gl.blend_src_alpha, gl.blend_dst_alpha, gl.blend_eq_rgb,
                                 gl.blend_eq_alpha, gl.colour_mask[0], gl.colour_mask[1], gl.colour_mask[2],
                                 gl.colour_mask[3]};
    memcpy(out, values, sizeof values);
}

// Key layout: word 0 is the render pass, word 1 the draw mode, words 2 to 18 the fixed-function
// state, then three words per attribute starting at 19. Attribute 2, for example, fills words 25,
// 26 and 27.
PipelineKey Renderer::BuildPipelineKey(const Program &program, VkRenderPass render_pass, uint32_t mode)
{
    PipelineKey k = {};
    k[0] = (uint64_t)render_pass;
    k[1] = mode;
    FixedFunctionState(gl, &k[2]);
    const VertexArray &va = BoundVertexArray();
    for (int i = 0; i < (int)kVertexAttribs; i++) {
        // Inputs the program does not read keep their zero words, so changing those arrays does
        // not lead to another pipeline.
        if (!program.used_inputs[i])
            continue;
        const VertexAttrib &a = va.attribs[i];
        k[19 + 3 * i] = a.enabled;
        k[20 + 3 * i] = (uint64_t)VertexFormatOf(a);
        // The raw stride is enough even when it is 0: the packed size follows from the format
        // stored in the word before it.
        k[21 + 3 * i] = (uint32_t)a.stride;
    }
    return k;
}

// GL keeps the cull mode separate from the enable flag, so the flag is tested first. A mode that
// is neither GL_BACK nor GL_FRONT_AND_BACK is taken as front.
static VkCullModeFlags cull_mode_of(const GlState &gl)
{
    if (!gl.cull_face)
        return VK_CULL_MODE_NONE;
    if (gl.cull_mode == GL_BACK)
        return VK_CULL_MODE_BACK_BIT;
    /* GL culls every polygon for GL_FRONT_AND_BACK */
    if (gl.cull_mode == GL_FRONT_AND_BACK)
        return VK_CULL_MODE_FRONT_AND_BACK;
    return VK_CULL_MODE_FRONT_BIT;
}

static VkCompareOp compare_op_of(uint32_t func)
{
    if (func < GL_NEVER || func > GL_ALWAYS)
        throw std::runtime_error("Unsupported Vulkan depth function");
    // Both APIs number the eight comparisons in the same order, so subtracting the first GL value
    // is the whole translation. GL_LEQUAL is GL_NEVER + 3, and 3 is VK_COMPARE_OP_LESS_OR_EQUAL.
    // The range check above keeps the cast within the enum.
    return (VkCompareOp)(func - GL_NEVER);
}

// Looks in three places of rising cost: the program's last pipeline, its map of pipelines, then a
// full build. The program owns the map, so its shaders and layout need no place in the key. The
// key and the build both read gl and the bound vertex array, so neither may change during the
// call.
VkPipeline Renderer::GetPipeline(Program &program, VkRenderPass render_pass, uint32_t mode)
{
    const PipelineKey key = BuildPipelineKey(program, render_pass, mode);
    stats.pipeline_lookups++;
    // Consecutive draws with unchanged state end here after one key comparison, without a map
    // search. The null test keeps a program with no pipeline yet from matching on its initial key.
    if (program.last_pipeline && key == program.last_key)
        return program.last_pipeline;
    auto found = program.pipelines.find(key);
    if (found != program.pipelines.end()) {
        program.last_key = key;
        program.last_pipeline = found->second;
        return found->second;
    }
    stats.pipeline_misses++;

    VkPipelineShaderStageCreateInfo stages[2] = {};
    for (int s = 0; s < 2; s++) {
        stages[s].sType = VK_STRUCTURE_TYPE_PIPELINE_SHADER_STAGE_CREATE_INFO;
        stages[s].stage = s == 0 ? VK_SHADER_STAGE_VERTEX_BIT : VK_SHADER_STAGE_FRAGMENT_BIT;
        stages[s].module = s == 0 ? program.vertex_module : program.fragment_module;
        stages[s].pName = "main";
    }
    // Only the first `inputs` entries are filled, and only that many are passed on. Inputs 0 and 3
    // alone would take entries 0 and 1 while keeping binding numbers 0 and 3.
    VkVertexInputBindingDescription bindings[kVertexAttribs];
    VkVertexInputAttributeDescription attributes[kVertexAttribs];
    uint32_t inputs = 0;
    const VertexArray &va = BoundVertexArray();
    for (uint32_t i = 0; i < (int)kVertexAttribs; i++) {
        if (!program.used_inputs[i])
            continue;
        const VertexAttrib &a = va.attribs[i];
        const int64_t stride = a.enabled ? EffectiveStride(a) : 0;
        // The check runs on the signed 64-bit value, before the cast to uint32_t could turn a
        // negative stride into a large positive one.
        if (stride < 0 || stride > (int64_t)properties.limits.maxVertexInputBindingStride)
            throw std::runtime_error("Unsupported Vulkan vertex format");
        // Each attribute gets its own binding, with the binding number equal to the shader
        // location. The attribute offset is fixed at 0, so any start offset has to be given when
        // the vertex buffer is bound.
        bindings[inputs] = {i, (uint32_t)stride, VK_VERTEX_INPUT_RATE_VERTEX};
        attributes[inputs] = {i, i, (VkFormat)key[20 + 3 * i], 0};
        inputs++;
    }
    VkPipelineVertexInputStateCreateInfo vertex_input = {};
    vertex_input.sType = VK_STRUCTURE_TYPE_PIPELINE_VERTEX_INPUT_STATE_CREATE_INFO;
    vertex_input.vertexBindingDescriptionCount = inputs;
    vertex_input.pVertexBindingDescriptions = bindings;
    vertex_input.vertexAttributeDescriptionCount = inputs;
    vertex_input.pVertexAttributeDescriptions = attributes;

    VkPipelineInputAssemblyStateCreateInfo assembly = {};
    assembly.sType = VK_STRUCTURE_TYPE_PIPELINE_INPUT_ASSEMBLY_STATE_CREATE_INFO;
    // Every mode other than strip and fan is drawn as a triangle list; no error is raised for it.
    assembly.topology = mode == GL_TRIANGLE_STRIP ? VK_PRIMITIVE_TOPOLOGY_TRIANGLE_STRIP
                        : mode == GL_TRIANGLE_FAN ? VK_PRIMITIVE_TOPOLOGY_TRIANGLE_FAN
                                                  : VK_PRIMITIVE_TOPOLOGY_TRIANGLE_LIST;

    VkPipelineViewportStateCreateInfo viewport = {};
    viewport.sType = VK_STRUCTURE_TYPE_PIPELINE_VIEWPORT_STATE_CREATE_INFO;
    // Only the counts are given, since the rectangles themselves are dynamic state.
    viewport.viewportCount = 1;
    viewport.scissorCount = 1;

    /* The viewport is not flipped, so GL's winding reads mirrored. */
    VkPipelineRasterizationStateCreateInfo raster = {};
    raster.sType = VK_STRUCTURE_TYPE_PIPELINE_RASTERIZATION_STATE_CREATE_INFO;
    raster.polygonMode = VK_POLYGON_MODE_FILL;
    raster.cullMode = cull_mode_of(gl);
    // Only the winding is swapped. The cull mode stays as GL has it, because front and back are
    // decided after the winding is known.
    raster.frontFace = gl.front_face == GL_CCW ? VK_FRONT_FACE_CLOCKWISE : VK_FRONT_FACE_COUNTER_CLOCKWISE;
    raster.lineWidth = 1.0f;

    VkPipelineMultisampleStateCreateInfo multisample = {};
    multisample.sType = VK_STRUCTURE_TYPE_PIPELINE_MULTISAMPLE_STATE_CREATE_INFO;
    multisample.rasterizationSamples = VK_SAMPLE_COUNT_1_BIT;

    VkPipelineDepthStencilStateCreateInfo depth = {};
    depth.sType = VK_STRUCTURE_TYPE_PIPELINE_DEPTH_STENCIL_STATE_CREATE_INFO;
    depth.depthTestEnable = gl.depth_test;
    depth.depthWriteEnable = gl.depth_test && gl.depth_mask;
    depth.depthCompareOp = compare_op_of(gl.depth_func);
    depth.minDepthBounds = 0.0f;
    depth.maxDepthBounds = 1.0f;

    VkPipelineColorBlendAttachmentState attachment = {};
    attachment.blendEnable = gl.blend;
    attachment.srcColorBlendFactor = BlendFactorToVk(gl.blend_src_rgb);
    attachment.dstColorBlendFactor = BlendFactorToVk(gl.blend_dst_rgb);
    attachment.colorBlendOp = BlendEquationToVk(gl.blend_eq_rgb);
    attachment.srcAlphaBlendFactor = BlendFactorToVk(gl.blend_src_alpha);
    attachment.dstAlphaBlendFactor = BlendFactorToVk(gl.blend_dst_alpha);
    attachment.alphaBlendOp = BlendEquationToVk(gl.blend_eq_alpha);
    attachment.colorWriteMask = (gl.colour_mask[0] ? VK_COLOR_COMPONENT_R_BIT : 0) |
                                (gl.colour_mask[1] ? VK_COLOR_COMPONENT_G_BIT : 0) |
                                (gl.colour_mask[2] ? VK_COLOR_COMPONENT_B_BIT : 0) |
                                (gl.colour_mask[3] ? VK_COLOR_COMPONENT_A_BIT : 0);
    VkPipelineColorBlendStateCreateInfo blend = {};
    blend.sType = VK_STRUCTURE_TYPE_PIPELINE_COLOR_BLEND_STATE_CREATE_INFO;
    blend.attachmentCount = 1;
    blend.pAttachments = &attachment;

    // These three stay out of the pipeline, and so out of the key: moving the viewport or changing
    // the blend colour needs no new pipeline. In return, they must be set in the command buffer
    // before a draw that uses them.
    const VkDynamicState dynamic_states[3] = {VK_DYNAMIC_STATE_VIEWPORT, VK_DYNAMIC_STATE_SCISSOR,
                                              VK_DYNAMIC_STATE_BLEND_CONSTANTS};
    VkPipelineDynamicStateCreateInfo dynamic = {};
    dynamic.sType = VK_STRUCTURE_TYPE_PIPELINE_DYNAMIC_STATE_CREATE_INFO;
    dynamic.dynamicStateCount = 3;
    dynamic.pDynamicStates = dynamic_states;

    VkGraphicsPipelineCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_GRAPHICS_PIPELINE_CREATE_INFO;
    info.stageCount = 2;
    info.pStages = stages;
    info.pVertexInputState = &vertex_input;
    info.pInputAssemblyState = &assembly;
    info.pViewportState = &viewport;
    info.pRasterizationState = &raster;
    info.pMultisampleState = &multisample;
    info.pDepthStencilState = &depth;
    info.pColorBlendState = &blend;
    info.pDynamicState = &dynamic;
    info.layout = program.layout;
    info.renderPass = render_pass;
    info.subpass = 0;
    VkPipeline pipeline = VK_NULL_HANDLE;
    const uint64_t start = plat_now_ns();
    CheckVk(vkCreateGraphicsPipelines(device, pipeline_cache, 1, &info, nullptr, &pipeline),
            "vkCreateGraphicsPipelines");
    stats.pipeline_build_ns += plat_now_ns() - start;
    stats.pipelines_built++;

    // The entry is stored only after creation has been checked, and the last-used pair is updated
    // with it so that the next identical draw takes the short path. The recipe is recorded once
    // per build, not on cache hits.
    program.pipelines[key] = pipeline;
    program.last_key = key;
    program.last_pipeline = pipeline;
    RecordRecipe(program, render_pass, mode);
    return pipeline;
}

// A depth_format of 0, which is VK_FORMAT_UNDEFINED, means there is no depth attachment. The
// discard flag covers colour and depth together. Equal arguments return the same handle, which
// keeps the pipeline and framebuffer keys built on it stable.
VkRenderPass Renderer::GetRenderPass(uint32_t colour_format, uint32_t depth_format, bool discard)
{
    const RenderPassKey key = {colour_format, depth_format, discard ? 1u : 0u};
    auto found = render_passes.find(key);
    if (found != render_passes.end())
        return found->second;
    const VkAttachmentLoadOp load = discard ? VK_ATTACHMENT_LOAD_OP_DONT_CARE : VK_ATTACHMENT_LOAD_OP_LOAD;
    VkAttachmentDescription attachments[2] = {};
    attachments[0].format = (VkFormat)colour_format;
    attachments[0].samples = VK_SAMPLE_COUNT_1_BIT;
    attachments[0].loadOp = load;
    attachments[0].storeOp = VK_ATTACHMENT_STORE_OP_STORE;
    // The stencil operations have no effect on a colour format; they matter because attachments[1]
    // is copied from this entry.
    attachments[0].stencilLoadOp = load;
    attachments[0].stencilStoreOp = VK_ATTACHMENT_STORE_OP_STORE;
    // Initial and final layouts are equal, so the pass does no layout change of its own. The
    // images must already be in these layouts when it begins, and they are left in them.
    attachments[0].initialLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachments[0].finalLayout = VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL;
    attachments[1] = attachments[0];
    attachments[1].format = (VkFormat)depth_format;
    attachments[1].initialLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    attachments[1].finalLayout = VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL;
    const VkAttachmentReference colour_ref = {0, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL};
    const VkAttachmentReference depth_ref = {1, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL};
    VkSubpassDescription subpass = {};
    subpass.pipelineBindPoint = VK_PIPELINE_BIND_POINT_GRAPHICS;
    subpass.colorAttachmentCount = 1;
    subpass.pColorAttachments = &colour_ref;
    subpass.pDepthStencilAttachment = depth_format ? &depth_ref : nullptr;
    VkRenderPassCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_RENDER_PASS_CREATE_INFO;
    info.attachmentCount = depth_format ? 2 : 1;
    info.pAttachments = attachments;
    info.subpassCount = 1;
    info.pSubpasses = &subpass;
    VkRenderPass pass = VK_NULL_HANDLE;
    CheckVk(vkCreateRenderPass(device, &info, nullptr, &pass), "vkCreateRenderPass");
    render_passes[key] = pass;
    return pass;
}

// The render pass must have been made with a depth format exactly when depth is non-null, since
// the attachment counts have to agree. The size comes from the colour image, so a depth image must
// be at least that large. Cache keys are raw handles, whose values may be reused after
// destruction, so an entry must not outlive its views or pass.
VkFramebuffer Renderer::GetFramebuffer(Image &colour, Image *depth, VkRenderPass render_pass)
{
    const FramebufferKey key = {(uint64_t)colour.attachment_view, depth ? (uint64_t)depth->attachment_view : 0,
                                (uint64_t)render_pass};
    const bool transient = switches.transient_targets;
    if (!transient) {
        auto found = framebuffer_cache.find(key);
        if (found != framebuffer_cache.end())
            return found->second;
    }
    VkImageView views[2] = {colour.attachment_view, depth ? depth->attachment_view : VK_NULL_HANDLE};
    VkFramebufferCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_FRAMEBUFFER_CREATE_INFO;
    info.renderPass = render_pass;
    info.attachmentCount = depth ? 2 : 1;
    info.pAttachments = views;
    info.width = (uint32_t)colour.width;
    info.height = (uint32_t)colour.height;
    info.layers = 1;
    VkFramebuffer framebuffer = VK_NULL_HANDLE;
    CheckVk(vkCreateFramebuffer(device, &info, nullptr, &framebuffer), "vkCreateFramebuffer");
    stats.framebuffers_created++;
    // In transient mode every call creates a new framebuffer and hands it to the retired list of
    // `current` instead of the cache. In both modes the caller only borrows the handle.
    if (transient)
        current.retired_framebuffers.push_back(framebuffer);
    else
        framebuffer_cache[key] = framebuffer;
    return framebuffer;
}

// The image remembers its last sampler with the key it was made for, so a changed parameter is
// noticed by comparison and needs no explicit reset. Behind that, the map lets images with equal
// parameters share one sampler, which therefore must not be destroyed along with a single image.
VkSampler Renderer::GetSampler(Image &image)
{
    const SamplerKey key = {image.min_filter, image.mag_filter, image.wrap_s, image.wrap_t,
                            image.max_level,  image.levels,     image.max_anisotropy};
    if (image.sampler && image.sampler_key == key)
        return image.sampler;
    auto found = samplers.find(key);
    if (found != samplers.end()) {
        image.sampler = found->second;
        image.sampler_key = key;
        return found->second;
    }
    auto address = [](int32_t wrap) {
        switch (wrap) {
        case GL_REPEAT:
            return VK_SAMPLER_ADDRESS_MODE_REPEAT;
        case GL_MIRRORED_REPEAT:
            return VK_SAMPLER_ADDRESS_MODE_MIRRORED_REPEAT;
        case GL_CLAMP_TO_BORDER:
            return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_BORDER;
        default:
            return VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
        }
    };
    const int32_t min = image.min_filter;
    VkSamplerCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_SAMPLER_CREATE_INFO;
    // GL packs two choices into the minifying filter, which Vulkan keeps apart: filtering within a
    // level and between levels. GL_LINEAR_MIPMAP_NEAREST, for example, becomes a linear minFilter
    // with a nearest mipmapMode.
    info.magFilter = image.mag_filter == GL_NEAREST ? VK_FILTER_NEAREST : VK_FILTER_LINEAR;
    info.minFilter = min == GL_NEAREST || min == GL_NEAREST_MIPMAP_NEAREST || min == GL_NEAREST_MIPMAP_LINEAR
                         ? VK_FILTER_NEAREST
                         : VK_FILTER_LINEAR;
    info.mipmapMode = min == GL_NEAREST_MIPMAP_LINEAR || min == GL_LINEAR_MIPMAP_LINEAR
                          ? VK_SAMPLER_MIPMAP_MODE_LINEAR
                          : VK_SAMPLER_MIPMAP_MODE_NEAREST;
    info.addressModeU = address(image.wrap_s);
    info.addressModeV = address(image.wrap_t);
    info.addressModeW = VK_SAMPLER_ADDRESS_MODE_CLAMP_TO_EDGE;
    if (anisotropy_enabled && image.max_anisotropy >= 2) {
        info.anisotropyEnable = VK_TRUE;
        // The request is capped at the device limit: asking for 16 where the limit is 8 gives 8.
        // Requests below 2 leave anisotropic filtering off.
        info.maxAnisotropy = std::min((float)image.max_anisotropy, properties.limits.maxSamplerAnisotropy);
    } else {
        info.maxAnisotropy = 1.0f;
    }
    info.minLod = 0.0f;
    if (min == GL_NEAREST || min == GL_LINEAR)
        info.maxLod = 0.0f;
    else
        info.maxLod = (float)std::max(0, std::min(image.max_level, image.levels - 1));
    // Matches GL's initial border colour, and is seen only with GL_CLAMP_TO_BORDER. It is the same
    // for every sampler, so it is not part of the key.
    info.borderColor = VK_BORDER_COLOR_FLOAT_TRANSPARENT_BLACK;
    VkSampler sampler = VK_NULL_HANDLE;
    CheckVk(vkCreateSampler(device, &info, nullptr, &sampler), "vkCreateSampler");
    samplers[key] = sampler;
    image.sampler = sampler;
    image.sampler_key = key;
    return sampler;
}

} // namespace kivo
