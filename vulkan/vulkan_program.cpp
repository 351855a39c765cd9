/*
 * vulkan_program.cpp: emulated GL programs: uniform values written into
 * the program's uniform shadow (the byte image of its block that every
 * draw copies), sampler uniforms choosing texture units, and the Vulkan
 * objects a program owns.
 */
#include "vulkan/vulkan_local.h"

#include <string.h>

namespace kivo {

Program *Renderer::CurrentProgram()
{
    auto found = programs.find(gl.program);
    return found == programs.end() ? nullptr : &found->second;
}

/* A value never reaches past its member's element, nor past the shadow:
 * a form wider than the declared type (glUniform4f on a float) writes
 * what fits. */
static void put_clamped(std::vector<uint8_t> &shadow, int64_t at, int64_t limit, const uint8_t *from, int64_t bytes)
{
    if (limit > (int64_t)shadow.size())
        limit = (int64_t)shadow.size();
    if (at < 0 || at >= limit)
        return;
    if (bytes > limit - at)
        bytes = limit - at;
    memcpy(shadow.data() + at, from, (size_t)bytes);
}

void Renderer::SetUniform(int32_t location, int32_t count, int32_t components, const void *values, bool matrix)
{
    Program *p = CurrentProgram();
    if (!p || location < 0 || (size_t)location >= p->uniforms.size() || !values)
        return;
    Uniform &u = p->uniforms[(size_t)location];
    const uint8_t *in = (const uint8_t *)values;
    if (u.sampler_slot >= 0) {
        int32_t unit;
        memcpy(&unit, in, 4);
        u.texture_unit = (uint32_t)unit;
        return;
    }
    const int32_t n = count < u.array_count ? count : u.array_count;
    for (int32_t i = 0; i < n; i++) {
        const int64_t element = (int64_t)u.offset + (int64_t)u.stride * i;
        const int64_t element_end = element + u.size;
        if (!matrix) {
            put_clamped(p->uniform_shadow, element, element_end, in + (size_t)i * components * 4, components * 4);
            continue;
        }
        for (int32_t j = 0; j < components; j++)
            put_clamped(p->uniform_shadow, element + 16 * j, element_end,
                        in + ((size_t)i * components * components + (size_t)j * components) * 4, components * 4);
    }
}

void Renderer::DestroyProgramObjects(Program &p)
{
    Drain();
    for (auto &pipeline : p.pipelines)
        vkDestroyPipeline(device, pipeline.second, nullptr);
    p.pipelines.clear();
    p.last_pipeline = VK_NULL_HANDLE;
    p.last_key = {};
    vkDestroyShaderModule(device, p.vertex_module, nullptr);
    vkDestroyShaderModule(device, p.fragment_module, nullptr);
    vkDestroyPipelineLayout(device, p.layout, nullptr);
    p.vertex_module = p.fragment_module = VK_NULL_HANDLE;
    p.layout = VK_NULL_HANDLE;
    batch_pipeline = VK_NULL_HANDLE;
}

} // namespace kivo
