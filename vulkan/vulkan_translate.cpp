/*
 * vulkan_translate.cpp: the rewrite of the renderer's GLSL 330 shaders into
 * Vulkan GLSL 450, before glslang sees them: the loose uniforms become one
 * std140 block at binding 0 (with the program's uniform list and shadow
 * laid out beside it) and the 2D samplers bindings 1 to 8; every in and
 * out declaration gets an explicit location, varyings shared by name
 * between the stages; the version lines go and gl_VertexID becomes
 * gl_VertexIndex. The rewrite is plain text substitution: it takes the
 * declaration shapes the renderer writes and leaves everything else as it
 * is, for glslang to accept or refuse.
 */
#include "vulkan/vulkan_local.h"

#include <regex>

namespace kivo {

/* Every link attempt of any program takes the next number. */
static int32_t next_link_id;

/* A block larger than this cannot be bound on any device; the limit keeps
 * the layout's arithmetic far from overflowing. */
static const int64_t kMaxBlockBytes = (int64_t)1 << 30;

uint64_t Fnv1a(const void *data, size_t size, uint64_t hash)
{
    const uint8_t *p = (const uint8_t *)data;
    for (size_t i = 0; i < size; i++) {
        hash ^= p[i];
        hash *= 1099511628211ull;
    }
    return hash;
}

uint64_t Program::ComputeKey() const
{
    uint64_t h = Fnv1a(vertex_source.c_str(), vertex_source.size() + 1);
    return Fnv1a(fragment_source.data(), fragment_source.size(), h);
}

void UniformElementLayout(const std::string &type, int32_t *size, int32_t *alignment)
{
    if (type.find("vec") != std::string::npos) {
        int n = type.back() - '0';
        *size = 4 * n;
        *alignment = n == 2 ? 8 : 16;
    } else if (type == "mat3" || type == "mat4") {
        int n = type.back() - '0';
        *size = 16 * n;
        *alignment = 16;
    } else {
        *size = 4;
        *alignment = 4;
    }
}

static int64_t align_up(int64_t v, int64_t a)
{
    return (v + a - 1) / a * a;
}

std::string Program::ExtractUniforms(const std::string &source)
{
    static const std::regex declaration(R"(uniform\s+(\w+)\s+([^;]+);)");
    static const std::regex name_list(R"((\w+)\s*(?:\[\s*(\d+)\s*\])?)");
    /* the text without the declarations, built in the same pass */
    std::string rest;
    auto last = source.cbegin();
    for (std::sregex_iterator d(source.begin(), source.end(), declaration), end; d != end; ++d) {
        rest.append(last, (*d)[0].first);
        last = (*d)[0].second;
        const std::string type = (*d)[1].str(), names = (*d)[2].str();
        for (std::sregex_iterator n(names.begin(), names.end(), name_list); n != end; ++n) {
            const std::string name = (*n)[1].str();
            bool known = false;
            for (const Uniform &u : uniforms)
                known = known || u.name == name;
            if (known)
                continue;
            Uniform u;
            u.name = name;
            u.type = type;
            u.array_count = (*n)[2].matched ? std::stoi((*n)[2].str()) : 1;
            uniforms.push_back(u);
        }
    }
    rest.append(last, source.cend());
    return rest;
}

/* The Part's declaration shape, widened to a list of names (in vec3 a, b;
 * declares two), each of which gets its own declaration and location. */
std::string Program::AssignLocations(const std::string &text, bool vertex_stage,
                                     std::map<std::string, int> &varyings)
{
    static const std::regex declaration(
        R"((?:layout\s*\(\s*location\s*=\s*(\d+)\s*\)\s*)?\b(in|out)\s+(\w+)\s+(\w+(?:\s*,\s*\w+)*)\s*;)");
    static const std::regex word(R"(\w+)");
    std::string out;
    int next_input = 0;
    auto last = text.cbegin();
    for (std::sregex_iterator d(text.begin(), text.end(), declaration), end; d != end; ++d) {
        const std::smatch &m = *d;
        out.append(last, m[0].first);
        last = m[0].second;
        const std::string direction = m[2].str(), type = m[3].str(), names = m[4].str();
        const bool input = direction == "in";
        int explicit_location = m[1].matched ? std::stoi(m[1].str()) : -1;
        for (std::sregex_iterator n(names.begin(), names.end(), word); n != end; ++n) {
            const std::string name = n->str();
            int location;
            if (vertex_stage && input) {
                if (explicit_location >= 0)
                    location = explicit_location < (int)kVertexAttribs ? explicit_location++ : (int)kVertexAttribs;
                else
                    location = next_input++;
                if (location >= (int)kVertexAttribs)
                    throw std::runtime_error("Vulkan vertex input limit exceeded");
                used_inputs[location] = true;
            } else if (vertex_stage || input) {
                auto found = varyings.find(name);
                location = found != varyings.end() ? found->second : (varyings[name] = (int)varyings.size());
            } else {
                location = 0;
            }
            out += "layout(location=" + std::to_string(location) + ") " + direction + " " + type + " " + name + ";";
        }
    }
    out.append(last, text.cend());
    return out;
}

void Program::Translate()
{
    key = ComputeKey();
    link_id = next_link_id++;
    uses_vertex_id = vertex_source.find("gl_VertexID") != std::string::npos;

    std::string vertex_body = ExtractUniforms(vertex_source);
    std::string fragment_body = ExtractUniforms(fragment_source);

    std::string block = "layout(std140,set=0,binding=0) uniform KivoUniforms {\n", samplers;
    int64_t cursor = 0;
    uint32_t slots = 0;
    for (size_t i = 0; i < uniforms.size(); i++) {
        Uniform &u = uniforms[i];
        if (u.type == "sampler2D") {
            if (slots == kSamplerSlots)
                throw std::runtime_error("Vulkan sampler limit exceeded");
            u.sampler_slot = (int32_t)slots;
            sampler_table[slots] = (uint32_t)i;
            samplers += "layout(set=0,binding=" + std::to_string(slots + 1) + ") uniform sampler2D " + u.name + ";\n";
            slots++;
            continue;
        }
        int32_t size, alignment;
        UniformElementLayout(u.type, &size, &alignment);
        int64_t offset, stride;
        if (u.array_count < 2) {
            offset = align_up(cursor, alignment);
            stride = size;
        } else {
            offset = align_up(cursor, 16);
            stride = align_up(size, 16);
        }
        cursor = offset + (int64_t)(u.array_count < 1 ? 1 : u.array_count) * stride;
        if (cursor > kMaxBlockBytes)
            throw std::out_of_range("Vulkan uniform block too large");
        u.offset = (int32_t)offset;
        u.stride = (int32_t)stride;
        u.size = size;
        block += "layout(offset=" + std::to_string(offset) + ") " + u.type + " " + u.name;
        if (u.array_count >= 2)
            block += "[" + std::to_string(u.array_count) + "]";
        block += ";\n";
    }
    if (cursor == 0) {
        block += "vec4 kivo_unused;\n";
        cursor = 16;
    }
    block += "};\n";
    sampler_count = slots;
    uniform_shadow.assign((size_t)align_up(cursor, 16), 0);

    std::map<std::string, int> varyings;
    vertex_body = AssignLocations(vertex_body, true, varyings);
    fragment_body = AssignLocations(fragment_body, false, varyings);

    static const std::regex version("#version[^\\n]*\\n");
    static const std::regex vertex_id(R"(\bgl_VertexID\b)");
    /* (a text without the words has nothing to replace) */
    if (vertex_body.find("#version") != std::string::npos)
        vertex_body = std::regex_replace(vertex_body, version, "");
    if (fragment_body.find("#version") != std::string::npos)
        fragment_body = std::regex_replace(fragment_body, version, "");
    if (vertex_body.find("gl_VertexID") != std::string::npos)
        vertex_body = std::regex_replace(vertex_body, vertex_id, "gl_VertexIndex");

    const std::string header = "#version 450 core\n" + block + samplers;
    translated_vertex = header + vertex_body;
    translated_fragment = header + fragment_body;
}

} // namespace kivo
