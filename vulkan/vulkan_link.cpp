/*
 * vulkan_link.cpp: glLinkProgram on Vulkan: the translated sources through
 * glslang into SPIR-V (Vulkan 1.0, SPIR-V 1.0), the two shader modules,
 * the pipeline layout over the shared descriptor-set layout, the optional
 * dump of what was made (KIVO_DUMP_SHADERS), and the replay of the
 * program's recorded pipeline variants.
 */
#include "vulkan/vulkan_local.h"

#include "platform/host/host.h"

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <stdio.h>
#include <stdlib.h>

#include <mutex>

namespace kivo {

// Turns a program's two GLSL sources into Vulkan objects: Link has them translated, parses and
// links them as a pair, makes a module from each stage's SPIR-V and then the pipeline layout. The
// helpers report failure by throwing, and Link turns that into a false return with the text in
// info_log. The SPIR-V stays in the Program, where the dump reads it. Parsing and linking share
// these message flags, so both apply the same SPIR-V and Vulkan rules.
static const EShMessages kLinkMessages = (EShMessages)(EShMsgSpvRules | EShMsgVulkanRules);

/* Once per process; a failure stays a failure for every later link. */
static bool glslang_ready()
{
    static std::once_flag once;
    static bool ready;
    std::call_once(once, [] { ready = glslang::InitializeProcess(); });
    return ready;
}

static void parse_stage(glslang::TShader &shader, EShLanguage stage, const std::string &text)
{
    // glslang keeps these pointers without copying the text, so the array and the string must last
    // until parse returns.
    const char *strings[1] = {text.c_str()};
    shader.setStrings(strings, 1);
    shader.setEnvInput(glslang::EShSourceGlsl, stage, glslang::EShClientVulkan, 450);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    glslang::TShader::ForbidIncluder no_includes;
    // Version 450 is a default for text without a version line and is not forced on the source; an
    // include directive fails the parse.
    if (!shader.parse(GetDefaultResources(), 450, ENoProfile, false, false, kLinkMessages, no_includes))
        throw std::runtime_error(shader.getInfoLog());
}

void Program::CreateModule(glslang::TProgram &linked, int stage)
{
    std::vector<unsigned int> words;
    glslang::GlslangToSpv(*linked.getIntermediate((EShLanguage)stage), words);
    const bool vertex = stage == EShLangVertex;
    // Any stage but the vertex one is stored as the fragment stage, so those two are the values to
    // pass.
    std::vector<uint32_t> &spirv = vertex ? vertex_spirv : fragment_spirv;
    spirv.assign(words.begin(), words.end());
    VkShaderModuleCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan wants bytes, not words: 300 words give 1200. The pointer below refers to the member
    // vector, which outlives the call.
    info.codeSize = spirv.size() * sizeof(uint32_t);
    info.pCode = spirv.data();
    Renderer *r = Renderer::Instance();
    CheckVk(vkCreateShaderModule(r->device, &info, nullptr, vertex ? &vertex_module : &fragment_module),
            "vkCreateShaderModule");
}

static void write_dump(const std::string &path, const void *data, size_t size)
{
    if (FILE *f = plat_fopen(path.c_str(), "wb")) {
        fwrite(data, 1, size, f);
        fclose(f);
    }
}

/* Three files per link; failures to write are not the link's. */
static void dump_program(const char *folder, const Program &p)
{
    plat_make_folders(folder);
    // The link id names the files, so a dump under the same id overwrites the earlier one.
    std::string base = std::string(folder) + "/program-" + std::to_string(p.link_id);
    std::string text = "// vertex\n" + p.translated_vertex + "\n// fragment\n" + p.translated_fragment;
    write_dump(base + ".glsl", text.data(), text.size());
    write_dump(base + "-vs.spv", p.vertex_spirv.data(), p.vertex_spirv.size() * 4);
    write_dump(base + "-fs.spv", p.fragment_spirv.data(), p.fragment_spirv.size() * 4);
    fprintf(stderr, "shader dump: program=%u vert_words=%zu frag_words=%zu\n", (unsigned)p.link_id,
            p.vertex_spirv.size(), p.fragment_spirv.size());
}

bool Program::Link()
{
    try {
        Translate();
        Renderer *r = Renderer::Instance();
        // This check and the glslang start-up come before the old objects are released, so failing
        // either leaves those objects alone.
        if (uniform_shadow.size() > r->properties.limits.maxUniformBufferRange)
            throw std::runtime_error("Vulkan uniform block too large");
        if (!glslang_ready())
            throw std::runtime_error("glslang initialization failed");
        /* A program linked before lets go of what its old sources made. */
        if (vertex_module || fragment_module || layout)
            r->DestroyProgramObjects(*this);
        // The shaders are declared before the TProgram, which holds pointers to them, so that it
        // is destroyed first.
        glslang::TShader vertex(EShLangVertex), fragment(EShLangFragment);
        parse_stage(vertex, EShLangVertex, translated_vertex);
        parse_stage(fragment, EShLangFragment, translated_fragment);
        glslang::TProgram stages;
        stages.addShader(&vertex);
        stages.addShader(&fragment);
        if (!stages.link(kLinkMessages))
            throw std::runtime_error(stages.getInfoLog());
        CreateModule(stages, EShLangVertex);
        CreateModule(stages, EShLangFragment);

        VkPipelineLayoutCreateInfo info = {};
        info.sType = VK_STRUCTURE_TYPE_PIPELINE_LAYOUT_CREATE_INFO;
        // One set layout and no push constants: programs differ in their block and samplers, but
        // bind through the same descriptor-set shape.
        info.setLayoutCount = 1;
        info.pSetLayouts = &r->descriptor_set_layout;
        CheckVk(vkCreatePipelineLayout(r->device, &info, nullptr, &layout), "vkCreatePipelineLayout");
        linked = true;
        // A variable that is set but empty counts as off.
        if (const char *folder = getenv("KIVO_DUMP_SHADERS"))
            if (folder[0])
                dump_program(folder, *this);
        // Comes last because pipelines need both modules and the layout.
        r->PrepareVariants(*this);
        return true;
    } catch (const std::exception &e) {
        // The text is kept as well as printed, since Clear throws it again when its own program
        // fails to link.
        info_log = e.what();
        fprintf(stderr, "Vulkan shader: %s\n", info_log.c_str());
        return false;
    }
}

} // namespace kivo
