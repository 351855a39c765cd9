/*
 * fuzz_vulkan_shader_text: the Vulkan back end's rewrite of GLSL 330 text
 * (uniform extraction and the block layout, explicit locations, the
 * version and vertex-id substitutions) over any text, without glslang.
 * The input up to its first zero byte is the vertex stage, the rest the
 * fragment stage. Inputs are kept to 2 KiB, room for every declaration
 * shape many times over.
 */
#include "vulkan/vulkan_testing.h"

#include <string.h>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    if (size > 2048)
        return 0;
    const uint8_t *zero = (const uint8_t *)memchr(data, 0, size);
    const size_t split = zero ? (size_t)(zero - data) : size;
    kivo::Program p;
    p.vertex_source.assign((const char *)data, split);
    if (zero)
        p.fragment_source.assign((const char *)zero + 1, size - split - 1);
    try {
        p.Translate();
    } catch (const std::exception &) {
        /* what ends a link: limits and conversions */
    }
    return 0;
}
