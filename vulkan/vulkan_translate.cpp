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

#include <utility>
#include <vector>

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

/* The character classes of the declaration shapes, in the C locale's
 * meaning whatever the process's locale (shader text is ASCII). */
static bool is_space(char c)
{
    return c == ' ' || c == '\t' || c == '\n' || c == '\v' || c == '\f' || c == '\r';
}
static bool is_digit(char c)
{
    return c >= '0' && c <= '9';
}
static bool is_word(char c)
{
    return is_digit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_';
}
static size_t skip_spaces(const std::string &s, size_t i)
{
    while (i < s.size() && is_space(s[i]))
        i++;
    return i;
}
static size_t skip_words(const std::string &s, size_t i)
{
    while (i < s.size() && is_word(s[i]))
        i++;
    return i;
}
static size_t skip_digits(const std::string &s, size_t i)
{
    while (i < s.size() && is_digit(s[i]))
        i++;
    return i;
}
/* A word boundary before position i (the text's start counts as one). */
static bool word_starts(const std::string &s, size_t i)
{
    return i == 0 || !is_word(s[i - 1]);
}

/* Declarations read "uniform TYPE NAMES;" with any space between the
 * words; NAMES is everything up to the semicolon, a list of names each
 * with an optional "[count]". The scan is single-pass and keeps the text
 * between declarations. */
std::string Program::ExtractUniforms(const std::string &source)
{
    std::string rest;
    size_t last = 0, from = 0;
    for (;;) {
        const size_t at = source.find("uniform", from);
        if (at == std::string::npos)
            break;
        from = at + 1;
        const size_t type_begin = skip_spaces(source, at + 7);
        if (type_begin == at + 7)
            continue;
        const size_t type_end = skip_words(source, type_begin);
        if (type_end == type_begin)
            continue;
        const size_t names_begin = skip_spaces(source, type_end);
        if (names_begin == type_end)
            continue;
        const size_t semicolon = source.find(';', names_begin);
        if (semicolon == std::string::npos)
            break; /* no later declaration can end either */
        size_t first = names_begin;
        if (semicolon == names_begin) {
            /* the names need one character: a second space is it */
            if (names_begin - type_end < 2)
                continue;
            first = names_begin - 1;
        }
        rest.append(source, last, at - last);
        last = from = semicolon + 1;
        const std::string type = source.substr(type_begin, type_end - type_begin);
        const std::string names = source.substr(first, semicolon - first);
        size_t i = 0;
        for (;;) {
            while (i < names.size() && !is_word(names[i]))
                i++;
            if (i == names.size())
                break;
            const size_t name_end = skip_words(names, i);
            const std::string name = names.substr(i, name_end - i);
            i = skip_spaces(names, name_end);
            int32_t count = 1;
            if (i < names.size() && names[i] == '[') {
                const size_t digits = skip_spaces(names, i + 1), digits_end = skip_digits(names, digits);
                const size_t close = skip_spaces(names, digits_end);
                if (digits_end > digits && close < names.size() && names[close] == ']') {
                    count = std::stoi(names.substr(digits, digits_end - digits));
                    i = close + 1;
                }
            }
            bool known = false;
            for (const Uniform &u : uniforms)
                known = known || u.name == name;
            if (known)
                continue;
            Uniform u;
            u.name = name;
            u.type = type;
            u.array_count = count;
            uniforms.push_back(u);
        }
    }
    rest.append(source, last, std::string::npos);
    return rest;
}

/* One in or out declaration at position at: an optional
 * "layout(location = N)" before "in|out TYPE NAME[, NAME...];". Fills
 * the parts and answers the declaration's end, or 0 when none starts
 * there. */
struct InterfaceDeclaration {
    size_t location_begin, location_end; /* digits, empty without a layout */
    bool input;
    size_t type_begin, type_end;
    std::vector<std::pair<size_t, size_t>> names;
};

static size_t interface_rest_at(const std::string &t, size_t at, InterfaceDeclaration *d)
{
    size_t i;
    if (t.compare(at, 2, "in") == 0 && at + 2 < t.size() && is_space(t[at + 2]))
        d->input = true, i = at + 2;
    else if (t.compare(at, 3, "out") == 0 && at + 3 < t.size() && is_space(t[at + 3]))
        d->input = false, i = at + 3;
    else
        return 0;
    d->type_begin = skip_spaces(t, i);
    d->type_end = skip_words(t, d->type_begin);
    if (d->type_end == d->type_begin)
        return 0;
    i = skip_spaces(t, d->type_end);
    if (i == d->type_end)
        return 0;
    d->names.clear();
    size_t end = skip_words(t, i);
    if (end == i)
        return 0;
    d->names.push_back({i, end});
    for (;;) {
        const size_t comma = skip_spaces(t, end);
        if (comma == t.size() || t[comma] != ',')
            break;
        const size_t word = skip_spaces(t, comma + 1), word_end = skip_words(t, word);
        if (word_end == word)
            break;
        d->names.push_back({word, word_end});
        end = word_end;
    }
    i = skip_spaces(t, end);
    return i < t.size() && t[i] == ';' ? i + 1 : 0;
}

static size_t interface_declaration_at(const std::string &t, size_t at, InterfaceDeclaration *d)
{
    if (t.compare(at, 6, "layout") == 0) {
        size_t i = skip_spaces(t, at + 6);
        if (i < t.size() && t[i] == '(') {
            i = skip_spaces(t, i + 1);
            if (t.compare(i, 8, "location") == 0) {
                i = skip_spaces(t, i + 8);
                if (i < t.size() && t[i] == '=') {
                    const size_t digits = skip_spaces(t, i + 1), digits_end = skip_digits(t, digits);
                    i = skip_spaces(t, digits_end);
                    if (digits_end > digits && i < t.size() && t[i] == ')') {
                        size_t end = interface_rest_at(t, skip_spaces(t, i + 1), d);
                        if (end) {
                            d->location_begin = digits, d->location_end = digits_end;
                            return end;
                        }
                    }
                }
            }
        }
    }
    if (!word_starts(t, at))
        return 0;
    d->location_begin = d->location_end = 0;
    return interface_rest_at(t, at, d);
}

/* Each declaration, also a list of names (in vec3 a, b; declares two),
 * becomes one declaration per name with its location. */
std::string Program::AssignLocations(const std::string &text, bool vertex_stage,
                                     std::map<std::string, int> &varyings)
{
    std::string out;
    int next_input = 0;
    size_t last = 0;
    InterfaceDeclaration d;
    for (size_t at = 0; at < text.size();) {
        const size_t end = interface_declaration_at(text, at, &d);
        if (!end) {
            at++;
            continue;
        }
        out.append(text, last, at - last);
        last = at = end;
        const char *direction = d.input ? "in" : "out";
        const std::string type = text.substr(d.type_begin, d.type_end - d.type_begin);
        int explicit_location = d.location_end > d.location_begin
                                    ? std::stoi(text.substr(d.location_begin, d.location_end - d.location_begin))
                                    : -1;
        for (const std::pair<size_t, size_t> &n : d.names) {
            const std::string name = text.substr(n.first, n.second - n.first);
            int location;
            if (vertex_stage && d.input) {
                if (explicit_location >= 0)
                    location = explicit_location < (int)kVertexAttribs ? explicit_location++ : (int)kVertexAttribs;
                else
                    location = next_input++;
                if (location >= (int)kVertexAttribs)
                    throw std::runtime_error("Vulkan vertex input limit exceeded");
                used_inputs[location] = true;
            } else if (vertex_stage || d.input) {
                auto found = varyings.find(name);
                location = found != varyings.end() ? found->second : (varyings[name] = (int)varyings.size());
            } else {
                location = 0;
            }
            out += "layout(location=" + std::to_string(location) + ") " + direction + " " + type + " " + name + ";";
        }
    }
    out.append(text, last, std::string::npos);
    return out;
}

/* Every "#version ...\n" line goes (one without its newline stays). */
static std::string drop_version_lines(const std::string &s)
{
    std::string out;
    size_t from = 0;
    for (size_t at; (at = s.find("#version", from)) != std::string::npos;) {
        const size_t newline = s.find('\n', at + 8);
        if (newline == std::string::npos)
            break;
        out.append(s, from, at - from);
        from = newline + 1;
    }
    out.append(s, from, std::string::npos);
    return out;
}

/* gl_VertexID as a whole word becomes gl_VertexIndex. */
static std::string rename_vertex_id(const std::string &s)
{
    static const char word[] = "gl_VertexID";
    const size_t length = sizeof word - 1;
    std::string out;
    size_t from = 0;
    for (size_t at = 0; (at = s.find(word, at)) != std::string::npos;) {
        if (!word_starts(s, at) || (at + length < s.size() && is_word(s[at + length]))) {
            at++;
            continue;
        }
        out.append(s, from, at - from);
        out += "gl_VertexIndex";
        from = at = at + length;
    }
    out.append(s, from, std::string::npos);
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
            block += '[' + std::to_string(u.array_count) + ']';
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

    vertex_body = drop_version_lines(vertex_body);
    fragment_body = drop_version_lines(fragment_body);
    vertex_body = rename_vertex_id(vertex_body);

    std::string header = "#version 450 core\n";
    header += block;
    header += samplers;
    translated_vertex = header + vertex_body;
    translated_fragment = header + fragment_body;
}

} // namespace kivo
