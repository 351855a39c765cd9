/* The GL layer's parts that need no device: the shader rewrite and the
 * uniform block layout, program keys, uniform values in the shadow, the
 * GL-to-Vulkan tables, the entry-point names, and the readers of the
 * pipeline-cache and recipe files. */
#include "tests/vulkan/vulkan_device_env.h"

#include <gtest/gtest.h>

#include <string.h>

#include <functional>
#include <string>
#include <vector>

using kivo::Program;
using kivo::Uniform;

namespace {

// Builds a program from the two sources and returns it by value after the rewrite. An exception
// from Translate passes straight through, which is what lets the limit cases wrap this call in
// error_of.
Program translated(const std::string &vertex, const std::string &fragment)
{
    Program p;
    p.vertex_source = vertex;
    p.fragment_source = fragment;
    p.Translate();
    return p;
}

// Returns the first uniform of that name, or null. The pointer aims into p.uniforms, so it lasts
// only while p lives and that vector isn't rebuilt. Callers that dereference it at once must ask
// for a name the shader declares.
const Uniform *find_uniform(const Program &p, const std::string &name)
{
    for (const Uniform &u : p.uniforms)
        if (u.name == name)
            return &u;
    return nullptr;
}

// A fragment stage with no uniforms, inputs or samplers, so whatever a case finds in p.uniforms or
// in the shadow came from its vertex source.
const char *const kFragmentOut = "#version 330 core\nout vec4 c;\nvoid main(){c=vec4(1.0);}\n";

} // namespace

TEST(VulkanTranslate, TheWorkedVertexShader)
{
    const std::string vertex = "#version 330 core\nin vec3 pos; in vec2 uv; out vec2 v_uv; uniform mat4 mvp;\n"
                               "void main() { v_uv = uv; gl_Position = mvp * vec4(pos, 1.0); }\n";
    Program p = translated(vertex, kFragmentOut);
    const std::string header = "#version 450 core\nlayout(std140,set=0,binding=0) uniform KivoUniforms {\n"
                               "layout(offset=0) mat4 mvp;\n};\n";
    // Compared in full, so spacing counts too: the uniform declaration leaves an empty gap before
    // the newline, and the block moves to the top, ahead of the numbered inputs and outputs.
    EXPECT_EQ(p.translated_vertex,
              header + "layout(location=0) in vec3 pos; layout(location=1) in vec2 uv; layout(location=0) out vec2 "
                       "v_uv; \nvoid main() { v_uv = uv; gl_Position = mvp * vec4(pos, 1.0); }\n");
    // The fragment source names no uniform and still gets the same block. Both stages read one
    // buffer at binding 0, so they must agree on its layout.
    EXPECT_EQ(p.translated_fragment, header + "layout(location=0) out vec4 c;\nvoid main(){c=vec4(1.0);}\n");
    // Inputs are numbered in the order of declaration: pos takes 0, uv takes 1, and location 2
    // stays unused.
    EXPECT_TRUE(p.used_inputs[0] && p.used_inputs[1] && !p.used_inputs[2]);
    EXPECT_EQ(p.uniform_shadow.size(), 64u);
}

TEST(VulkanTranslate, BlockLayoutOfTheListedUniforms)
{
    Program p = translated("#version 330 core\nuniform float a; uniform vec3 b; uniform float c; uniform vec2 d;\n"
                           "uniform float e[3];\nvoid main(){}\n",
                           kFragmentOut);
    // Worked offsets: a fills 0 to 4; b, a vec3, needs a multiple of 16 and fills 16 to 28; c fits
    // in the gap at 28; d, aligned to 8, starts at 32 and ends at 40; e is an array, so it starts
    // at 48. Stride equals the size except in the array, whose floats lie 16 bytes apart.
    struct Want {
        const char *name;
        int offset, stride, size;
    } want[] = {{"a", 0, 4, 4}, {"b", 16, 12, 12}, {"c", 28, 4, 4}, {"d", 32, 8, 8}, {"e", 48, 16, 4}};
    // An assertion that stops the case, because the loop below indexes five entries.
    ASSERT_EQ(p.uniforms.size(), 5u);
    for (size_t i = 0; i < 5; i++) {
        EXPECT_EQ(p.uniforms[i].name, want[i].name);
        EXPECT_EQ(p.uniforms[i].offset, want[i].offset) << want[i].name;
        EXPECT_EQ(p.uniforms[i].stride, want[i].stride) << want[i].name;
        EXPECT_EQ(p.uniforms[i].size, want[i].size) << want[i].name;
    }
    EXPECT_EQ(p.uniforms[4].array_count, 3);
    // e starts at 48 and has three elements of 16 bytes, so the block ends at 96, already a
    // multiple of 16.
    EXPECT_EQ(p.uniform_shadow.size(), 96u);
    EXPECT_NE(p.translated_vertex.find("layout(offset=48) float e[3];\n"), std::string::npos);

    /* the other rows of the layout table */
    struct Row {
        const char *type;
        int size, alignment;
    } rows[] = {{"vec4", 16, 16}, {"ivec2", 8, 8},  {"uvec4", 16, 16}, {"mat3", 48, 16},
                {"mat4", 64, 16}, {"int", 4, 4},    {"bool", 4, 4},    {"mat2", 4, 4}};
    for (const Row &r : rows) {
        // Both start at zero, which no row expects, so a type that left its outputs unwritten
        // would fail here.
        int32_t size = 0, alignment = 0;
        kivo::UniformElementLayout(r.type, &size, &alignment);
        EXPECT_EQ(size, r.size) << r.type;
        EXPECT_EQ(alignment, r.alignment) << r.type;
    }
}

TEST(VulkanTranslate, SamplersAndTheFillerMember)
{
    Program p = translated("#version 330 core\nvoid main(){gl_Position=vec4(0.0);}\n",
                           "#version 330 core\nuniform sampler2D image;\nout vec4 c;\nvoid main(){c=texture(image, "
                           "vec2(0.5));}\n");
    // A sampler is listed among the uniforms but takes no bytes in the block. With nothing else
    // declared the block would have no member, which GLSL doesn't allow, so a filler vec4 stands
    // in it and accounts for the 16 shadow bytes. Sampler slot 0 becomes binding 1, since binding
    // 0 is the block.
    EXPECT_EQ(p.sampler_count, 1u);
    EXPECT_EQ(p.uniforms[0].sampler_slot, 0);
    EXPECT_EQ(p.uniform_shadow.size(), 16u);
    EXPECT_NE(p.translated_fragment.find("uniform KivoUniforms {\nvec4 kivo_unused;\n};\n"
                                         "layout(set=0,binding=1) uniform sampler2D image;\n"),
              std::string::npos);

    // Eight samplers are the most a program may have. They are declared in one comma list, so this
    // also shows that each name in a list is counted separately.
    std::string eight = "#version 330 core\nuniform sampler2D s0, s1, s2, s3, s4, s5, s6, s7;\nout vec4 c;\n"
                        "void main(){c=vec4(0.0);}\n";
    EXPECT_EQ(translated("#version 330 core\nvoid main(){}\n", eight).sampler_count, 8u);
    std::string nine = eight;
    // Extends the list by one name, s8, and leaves the rest of the source alone, so the ninth
    // sampler is the only reason for the refusal.
    nine.replace(nine.find("s7;"), 3, "s7, s8;");
    EXPECT_EQ(error_of([&] { translated("#version 330 core\nvoid main(){}\n", nine); }),
              "Vulkan sampler limit exceeded");
}

TEST(VulkanTranslate, LocationsOfInputsVaryingsAndOutputs)
{
    // Varyings are matched by name and not by position: the vertex stage numbers v_one 0, v_two 1
    // and v_fog 2, while the fragment stage lists v_fog first and omits v_one. Counting afresh in
    // the fragment stage would connect the wrong values.
    Program p = translated("#version 330 core\nlayout(location = 3) in vec4 a;\nin vec2 b;\nout vec3 v_one, v_two;\n"
                           "noperspective out float v_fog;\nvoid main(){}\n",
                           "#version 330 core\nnoperspective in float v_fog;\nin vec3 v_two;\n"
                           "layout(location = 5) out vec4 colour;\nvoid main(){colour=vec4(v_two,v_fog);}\n");
    // The explicit location 3 of a is kept, and b, which has none, gets the lowest number, 0. A
    // list such as v_one, v_two is split into one declaration per name, because each needs its own
    // location.
    EXPECT_NE(p.translated_vertex.find("layout(location=3) in vec4 a;\nlayout(location=0) in vec2 b;\n"
                                       "layout(location=0) out vec3 v_one;layout(location=1) out vec3 v_two;\n"
                                       "noperspective layout(location=2) out float v_fog;"),
              std::string::npos)
        << p.translated_vertex;
    // The colour output ends at location 0 although the source asked for 5; a qualifier such as
    // noperspective stays in front of the new layout.
    EXPECT_NE(p.translated_fragment.find("noperspective layout(location=2) in float v_fog;\n"
                                         "layout(location=1) in vec3 v_two;\nlayout(location=0) out vec4 colour;"),
              std::string::npos)
        << p.translated_fragment;
    // The flags follow the final locations: 0 for b, 3 for a, nothing in between.
    EXPECT_TRUE(p.used_inputs[0] && p.used_inputs[3] && !p.used_inputs[1]);

    // Valid locations run from 0 to 15, so 16 is the first one refused, even with a single input
    // declared.
    EXPECT_EQ(error_of([] { translated("#version 330 core\nlayout(location=16) in vec4 a;\nvoid main(){}\n", kFragmentOut); }),
              "Vulkan vertex input limit exceeded");
    // The same limit reached by counting: a0 to a15 take locations 0 to 15 and a16 has none left.
    std::string seventeen = "#version 330 core\n";
    for (int i = 0; i < 17; i++)
        seventeen += "in float a" + std::to_string(i) + ";\n";
    EXPECT_EQ(error_of([&] { translated(seventeen + "void main(){}\n", kFragmentOut); }),
              "Vulkan vertex input limit exceeded");
    // The array count doesn't fit in 32 bits. The case asks only that the rewrite throws, not for
    // a particular text.
    EXPECT_NE(error_of([] { translated("#version 330 core\nuniform vec4 x[99999999999];\nvoid main(){}\n", kFragmentOut); }),
              "");
}

TEST(VulkanTranslate, UniformsDeclaredTwiceAndVertexIds)
{
    // tint appears in both stages and must stay one member, or the two stages would read different
    // bytes. The fragment stage's own uniform, extra, is appended after the vertex stage's: tint
    // fills 0 to 16, lights four times 16 up to 80, so extra lands at 80.
    Program p = translated("#version 330 core\nuniform vec4 tint, lights[4];\nout float gl_VertexIDx;\n"
                           "void main(){gl_Position=tint*float(gl_VertexID);}\n",
                           "#version 330 core\nuniform vec4 tint;\nuniform float extra;\nout vec4 c;\n"
                           "void main(){c=tint*float(gl_VertexID);}\n");
    ASSERT_EQ(p.uniforms.size(), 3u) << "tint once, with the vertex stage's place";
    EXPECT_EQ(p.uniforms[0].name, "tint");
    EXPECT_EQ(p.uniforms[1].name, "lights");
    EXPECT_EQ(p.uniforms[1].array_count, 4);
    EXPECT_EQ(p.uniforms[2].offset, 80);
    EXPECT_TRUE(p.uses_vertex_id);
    // The built-in is renamed only as a whole word: gl_VertexID becomes gl_VertexIndex, the name
    // Vulkan's GLSL uses, while the longer identifier gl_VertexIDx is left as it is.
    EXPECT_NE(p.translated_vertex.find("float(gl_VertexIndex)"), std::string::npos);
    EXPECT_NE(p.translated_vertex.find("gl_VertexIDx"), std::string::npos);
    EXPECT_NE(p.translated_fragment.find("float(gl_VertexID)"), std::string::npos) << "only the vertex stage";
    EXPECT_EQ(p.translated_vertex.find("#version 330"), std::string::npos);
}

/* Declaration shapes with unusual spacing and broken ones: what is
 * rewritten, what stays as written for glslang to judge. */
TEST(VulkanTranslate, DeclarationShapesAtTheirEdges)
{
    // Each row is a fragment of source, not a whole shader, since the rewrite works on text and
    // needs no valid program. In the first row tabs, newlines and spaces around the brackets are
    // accepted, b counts as one element and c as two, and the x after the semicolon survives. In
    // "pin vec3 z;" the letters "in" end a longer word and must not be taken for the qualifier.
    struct Case {
        const char *vertex;
        const char *uniforms; /* name:count ... */
        const char *kept;     /* text that must survive as written, or "" */
        const char *made;     /* text the rewrite must produce, or "" */
    } cases[] = {
        {"uniform\tvec3\nb , c [ 2 ] ;x", "b:1 c:2 ", "x", ""},
        {"uniform vec4 a[x];", "a:1 x:1 ", "", ""},
        {"uniform float  ;y", "", "y", ""},
        {"uniform float ;", "", "uniform float ;", ""},
        {"uniform float q", "", "uniform float q", ""},
        {"layout ( location = 2 ) in vec3 p ;", "", "", "layout(location=2) in vec3 p;"},
        {"in vec3 a, ;", "", "in vec3 a, ;", ""},
        {"in  vec2 s ,t;", "", "", "layout(location=0) in vec2 s;layout(location=1) in vec2 t;"},
        {"pin vec3 z;", "", "pin vec3 z;", ""},
        {"#version 330", "", "#version 330", ""},
        {"int x=gl_VertexID+_gl_VertexID;", "", "_gl_VertexID", "gl_VertexIndex+"},
    };
    for (const Case &c : cases) {
        Program p = translated(c.vertex, kFragmentOut);
        // Joins the uniforms as "name:count " in their stored order, so one comparison catches a
        // missing, additional or reordered entry.
        std::string names;
        for (const Uniform &u : p.uniforms)
            names += u.name + ":" + std::to_string(u.array_count) + " ";
        EXPECT_EQ(names, c.uniforms) << c.vertex;
        EXPECT_NE(p.translated_vertex.find(c.kept), std::string::npos) << c.vertex << "\n" << p.translated_vertex;
        EXPECT_NE(p.translated_vertex.find(c.made), std::string::npos) << c.vertex << "\n" << p.translated_vertex;
    }
}

/* FNV-1a over the vertex source, its zero and the fragment source. */
TEST(VulkanTranslate, ProgramKeys)
{
    Program p;
    // With both sources empty only the separating zero is hashed, so the key is the FNV-1a result
    // for a single zero byte.
    EXPECT_EQ(p.ComputeKey(), 0xaf63bd4c8601b7dfull) << "one zero byte";
    p.vertex_source = "a";
    p.fragment_source = "";
    // A fixed value for the hash function itself, so a failure in the keys can be told apart from
    // a failure in the hash.
    EXPECT_EQ(kivo::Fnv1a("a", 1), 0xaf63dc4c8601ec8cull);
    const uint64_t a = p.ComputeKey();
    Program q = p;
    EXPECT_EQ(q.ComputeKey(), a);
    // q has already computed a key once. Changing its source must change the next result, so a key
    // may not be kept from the earlier call.
    q.fragment_source = "b";
    EXPECT_NE(q.ComputeKey(), a);
    // The first program hashes the bytes 'a', 0 and this one 0, 'a'. Without the zero both would
    // hash just 'a' and share a key.
    Program moved;
    moved.vertex_source = "";
    moved.fragment_source = "a";
    EXPECT_NE(moved.ComputeKey(), a) << "the zero keeps the stages apart";
}

/* Values reach the shadow as the Part lays them out; a form wider than the
 * member writes only the member. */
TEST(VulkanTranslate, UniformValuesInTheShadow)
{
    // A renderer with no window or device is enough, because SetUniform is checked only through
    // the program's shadow bytes. It writes to the program named by r.gl.program, which therefore
    // must be set before the first call.
    kivo::Renderer r;
    Program &p = r.programs[7];
    p.vertex_source = "#version 330 core\nuniform vec4 x[4]; uniform vec3 v[2]; uniform mat3 m; uniform int k;\n"
                      "uniform float last;\nvoid main(){}\n";
    p.fragment_source = "#version 330 core\nuniform sampler2D image;\nout vec4 c;\nvoid main(){c=vec4(0.0);}\n";
    p.Translate();
    r.gl.program = 7;
    // These references point into p.uniforms, so p must not be translated again below. The
    // locations given to SetUniform are the indexes in that list: x 0, v 1, m 2, k 3, last 4 and
    // the sampler 5.
    const Uniform &x = *find_uniform(p, "x"), &v = *find_uniform(p, "v"), &m = *find_uniform(p, "m");
    const Uniform &k = *find_uniform(p, "k"), &last = *find_uniform(p, "last");
    // x fills 0 to 64, v two strides of 16 up to 96, m three columns up to 144, k 144 to 148 and
    // last 148 to 152. The size is then rounded up to a multiple of 16, giving 160.
    ASSERT_EQ(p.uniform_shadow.size(), 160u);
    ASSERT_EQ(last.offset, 148) << "the last member, 8 bytes before the shadow's end";

    std::vector<float> many(40);
    for (size_t i = 0; i < many.size(); i++)
        many[i] = (float)i + 1;
    // Offers ten vec4 to an array of four: only the first 16 floats belong in x. v begins right
    // behind it, so a copy of the full count would run into the next members.
    r.SetUniform(0, 10, 4, many.data(), false);
    float got[16];
    memcpy(got, p.uniform_shadow.data() + x.offset, sizeof got);
    EXPECT_EQ(std::vector<float>(got, got + 16), std::vector<float>(many.begin(), many.begin() + 16));
    EXPECT_EQ(v.offset, x.offset + 64);

    // The caller's vec3 values are packed, 12 bytes each, but the elements in the block are 16
    // bytes apart. The second one therefore shows up at float 4, and the four padding bytes at
    // offset 12 must keep their old content.
    const float three[6] = {1, 2, 3, 4, 5, 6};
    std::vector<uint8_t> before = p.uniform_shadow;
    r.SetUniform(1, 2, 3, three, false);
    float at[8];
    memcpy(at, p.uniform_shadow.data() + v.offset, sizeof at);
    EXPECT_EQ(std::vector<float>(at, at + 3), std::vector<float>(three, three + 3));
    EXPECT_EQ(std::vector<float>(at + 4, at + 7), std::vector<float>(three + 3, three + 6));
    EXPECT_EQ(memcmp(p.uniform_shadow.data() + v.offset + 12, before.data() + v.offset + 12, 4), 0);

    // Nine packed floats spread over three columns of 16 bytes: the third column, source floats 6
    // to 8, starts at float 8 of the member. A plain copy of the nine floats would put 1 there
    // instead of 5.
    const float columns[9] = {1, 0, 0, 0, 1, 0, 5, 6, 1};
    r.SetUniform(2, 1, 3, columns, true);
    float mat[12];
    memcpy(mat, p.uniform_shadow.data() + m.offset, sizeof mat);
    EXPECT_EQ(mat[8], 5.0f);
    EXPECT_EQ(mat[9], 6.0f);
    EXPECT_EQ(mat[3], 0.0f) << "the column's fourth float is left alone";

    // The integer must arrive with its bits unchanged. A conversion to float on the way would give
    // a different pattern when read back as int32_t.
    const int32_t bits[1] = {-3};
    r.SetUniform(3, 1, 1, bits, false);
    int32_t back;
    memcpy(&back, p.uniform_shadow.data() + k.offset, 4);
    EXPECT_EQ(back, -3);

    /* glUniform4f on the last float: four bytes, the tail untouched */
    before = p.uniform_shadow;
    const float wide[4] = {9, 9, 9, 9};
    r.SetUniform(4, 1, 4, wide, false);
    float one;
    memcpy(&one, p.uniform_shadow.data() + last.offset, 4);
    EXPECT_EQ(one, 9.0f);
    // The member ends at 152 and the shadow at 160, so these 8 bytes are the padding that the
    // other three floats would have reached.
    EXPECT_EQ(memcmp(p.uniform_shadow.data() + last.offset + 4, before.data() + last.offset + 4, 8), 0);
    /* glUniformMatrix4fv on the mat3 stays in its 48 bytes */
    const float sixteen[16] = {7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7};
    before = p.uniform_shadow;
    r.SetUniform(2, 1, 4, sixteen, true);
    // m ends at 144, so the 16 bytes compared are k, last and the padding, up to the very end of
    // the shadow.
    EXPECT_EQ(memcmp(p.uniform_shadow.data() + m.offset + 48, before.data() + m.offset + 48, 16), 0);

    /* the sampler takes a unit and no shadow byte; bad locations nothing */
    before = p.uniform_shadow;
    const int32_t unit[1] = {3};
    r.SetUniform(5, 1, 1, unit, false);
    EXPECT_EQ(p.uniforms[5].texture_unit, 3u);
    // Location -1 is what GL gives for an unknown name and is ignored when set. Location 6 is one
    // past the last of the six uniforms, the nearest index that must be rejected.
    r.SetUniform(-1, 1, 4, wide, false);
    r.SetUniform(6, 1, 4, wide, false);
    EXPECT_EQ(p.uniform_shadow, before);
}

TEST(VulkanTranslate, StateTables)
{
    const uint32_t factors[][2] = {
        {GL_ZERO, VK_BLEND_FACTOR_ZERO},
        {GL_ONE, VK_BLEND_FACTOR_ONE},
        {GL_SRC_COLOR, VK_BLEND_FACTOR_SRC_COLOR},
        {GL_ONE_MINUS_SRC_COLOR, VK_BLEND_FACTOR_ONE_MINUS_SRC_COLOR},
        {GL_SRC_ALPHA, VK_BLEND_FACTOR_SRC_ALPHA},
        {GL_ONE_MINUS_SRC_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_SRC_ALPHA},
        {GL_DST_ALPHA, VK_BLEND_FACTOR_DST_ALPHA},
        {GL_ONE_MINUS_DST_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_DST_ALPHA},
        {GL_DST_COLOR, VK_BLEND_FACTOR_DST_COLOR},
        {GL_ONE_MINUS_DST_COLOR, VK_BLEND_FACTOR_ONE_MINUS_DST_COLOR},
        {GL_CONSTANT_COLOR, VK_BLEND_FACTOR_CONSTANT_COLOR},
        {GL_ONE_MINUS_CONSTANT_COLOR, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_COLOR},
        {GL_CONSTANT_ALPHA, VK_BLEND_FACTOR_CONSTANT_ALPHA},
        {GL_ONE_MINUS_CONSTANT_ALPHA, VK_BLEND_FACTOR_ONE_MINUS_CONSTANT_ALPHA},
    };
    for (const auto &f : factors)
        EXPECT_EQ((uint32_t)kivo::BlendFactorToVk(f[0]), f[1]) << f[0];
    // An unlisted blend factor throws, whereas the unknown blend equation 12345 below falls back
    // to addition.
    EXPECT_EQ(error_of([] { kivo::BlendFactorToVk(GL_SRC_ALPHA_SATURATE); }), "Unsupported Vulkan blend factor");
    EXPECT_EQ(kivo::BlendEquationToVk(GL_FUNC_REVERSE_SUBTRACT), VK_BLEND_OP_REVERSE_SUBTRACT);
    EXPECT_EQ(kivo::BlendEquationToVk(GL_MAX), VK_BLEND_OP_MAX);
    EXPECT_EQ(kivo::BlendEquationToVk(12345), VK_BLEND_OP_ADD);

    // Formats are compared as numeric VkFormat values. A disabled attribute still yields its
    // format, as the first row shows, and the packed stride is checked for refused formats as
    // well.
    struct Vertex {
        int size;
        uint32_t type;
        bool normalized, enabled;
        int format; /* -1 refused */
        int64_t packed_stride;
    } vertices[] = {
        {4, GL_FLOAT, false, false, 109, 16}, {1, GL_FLOAT, false, true, 100, 4},
        {2, GL_FLOAT, false, true, 103, 8},   {3, GL_FLOAT, true, true, 106, 12},
        {4, GL_FLOAT, false, true, 109, 16},  {4, GL_UNSIGNED_BYTE, true, true, 37, 4},
        {4, GL_UNSIGNED_BYTE, false, true, -1, 4}, {3, GL_UNSIGNED_BYTE, true, true, -1, 3},
        {5, GL_FLOAT, false, true, -1, 20},   {2, GL_INT, false, true, -1, 2},
    };
    for (const Vertex &c : vertices) {
        kivo::VertexAttrib a;
        a.size = c.size;
        a.type = c.type;
        a.normalized = c.normalized;
        a.enabled = c.enabled;
        if (c.format < 0)
            EXPECT_EQ(error_of([&] { kivo::VertexFormatOf(a); }), "Unsupported Vulkan vertex format") << c.size;
        else
            EXPECT_EQ((int)kivo::VertexFormatOf(a), c.format) << c.size;
        // The stride hasn't been set yet, so the elements count as packed: three floats give 12
        // bytes, four unsigned bytes give 4. Once a stride of 20 is set, it wins whatever the size
        // and type.
        EXPECT_EQ(kivo::EffectiveStride(a), c.packed_stride);
        a.stride = 20;
        EXPECT_EQ(kivo::EffectiveStride(a), 20);
    }

    // Several GL formats share one Vulkan format: GL_RGB8 is stored like GL_RGBA8, and a
    // depth-only format like its depth and stencil partner.
    const uint32_t renderbuffers[][2] = {{GL_RGBA8, 37}, {GL_RGB8, 37}, {GL_DEPTH_COMPONENT24, 129},
                                         {GL_DEPTH24_STENCIL8, 129}, {GL_DEPTH_COMPONENT32F, 130},
                                         {GL_DEPTH32F_STENCIL8, 130}, {GL_RGBA16F, 97}};
    for (const auto &f : renderbuffers)
        EXPECT_EQ((uint32_t)kivo::RenderbufferFormat(f[0]), f[1]) << f[0];
    // The message carries the GL enum in decimal. The same GL_RGBA4 is accepted as a texture
    // format further down, so the two tables differ in how they treat unlisted formats.
    const std::string rgba4 = error_of([] { kivo::RenderbufferFormat(GL_RGBA4); });
    EXPECT_EQ(rgba4, "Unsupported Vulkan renderbuffer format: 32854");
    EXPECT_EQ(kivo::TextureFormat(GL_RGBA16F), VK_FORMAT_R16G16B16A16_SFLOAT);
    EXPECT_EQ(kivo::TextureFormat(GL_DEPTH_COMPONENT32F), VK_FORMAT_D32_SFLOAT_S8_UINT);
    EXPECT_EQ(kivo::TextureFormat(GL_DEPTH24_STENCIL8), VK_FORMAT_D24_UNORM_S8_UINT);
    EXPECT_EQ(kivo::TextureFormat(GL_RGBA4), VK_FORMAT_R8G8B8A8_UNORM) << "a texture format is never refused";
}

/* The table the video layer fills: every name it asks for but
 * glMemoryBarrier. */
TEST(VulkanTranslate, EntryPointNames)
{
// Turns each row of the entry table into its name as a string, so this list follows the table
// without being kept by hand.
#define KIVO_TEST_NAME(ret, name, params) #name,
    const char *const names[] = {KIVO_GL_ENTRIES(KIVO_TEST_NAME)};
#undef KIVO_TEST_NAME
    ASSERT_EQ(sizeof names / sizeof names[0], (size_t)KIVO_GL_REQUIRED_ENTRIES);
    std::vector<void *> seen;
    for (const char *n : names) {
        // Some table names carry the prefix "kivo_", which isn't part of the GL name; skipping its
        // five characters gives the name to look up.
        const char *gl_name = strncmp(n, "kivo_", 5) == 0 ? n + 5 : n;
        void *proc = vulkan_get_gl_proc(gl_name);
        EXPECT_NE(proc, nullptr) << gl_name;
        // Compares with every earlier address, so two names wired to the same function are caught.
        for (void *s : seen)
            EXPECT_NE(s, proc) << gl_name;
        seen.push_back(proc);
    }
    EXPECT_EQ(vulkan_get_gl_proc("glMemoryBarrier"), nullptr);
    EXPECT_EQ(vulkan_get_gl_proc("glDrawElements"), nullptr);
    EXPECT_EQ(vulkan_get_gl_proc("gldrawarrays"), nullptr) << "names compare exactly";
    EXPECT_EQ(vulkan_get_gl_proc(nullptr), nullptr);
    /* without a renderer the entries answer nothing and do nothing */
    auto get_error = (GLenum(APIENTRY *)(void))vulkan_get_gl_proc("glGetError");
    EXPECT_EQ(get_error(), (GLenum)GL_NO_ERROR);
    auto create_shader = (GLuint(APIENTRY *)(GLenum))vulkan_get_gl_proc("glCreateShader");
    EXPECT_EQ(create_shader(GL_VERTEX_SHADER), 0u);
}

namespace {

// The key is the first word, so it decides the order in a set, and the seed settles ties. The
// other words depend on the seed and their index: seed 2 gives 263 at index 1 and 264 at index 2.
kivo::PipelineRecipe recipe_with(uint64_t key, uint64_t seed)
{
    kivo::PipelineRecipe r = {};
    r[0] = key;
    for (size_t i = 1; i < r.size(); i++)
        r[i] = seed * 131 + i;
    return r;
}

// Writes v with its lowest byte first, whatever the host's byte order. The vector must already
// hold at + 8 bytes, as it isn't grown here.
void put64(std::vector<uint8_t> &f, size_t at, uint64_t v)
{
    for (int b = 0; b < 8; b++)
        f[at + b] = (uint8_t)(v >> (8 * b));
}

} // namespace

TEST(VulkanRecipes, FileImageAndItsChecks)
{
    // Two recipes share key 5 and differ only in the seed; both must be stored, so the key alone
    // doesn't identify a record.
    std::set<kivo::PipelineRecipe> set = {recipe_with(5, 1), recipe_with(3, 2), recipe_with(5, 0)};
    std::vector<uint8_t> file = kivo::SerializeRecipes(set);
    // The header takes 40 bytes: magic at 0, version at 8, record size at 16, record count at 24
    // and hash at 32. Three records of 936 bytes follow, 2848 bytes in all.
    ASSERT_EQ(file.size(), 40u + 3 * 936u);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 8), "KVRECEP1");
    EXPECT_EQ(plat_read_u64le(&file[8]), 1u);
    EXPECT_EQ(plat_read_u64le(&file[16]), 936u);
    EXPECT_EQ(plat_read_u64le(&file[24]), 3u);
    // The hash covers the records only, so the header fields need checks of their own, which the
    // spoilt files below exercise one by one.
    EXPECT_EQ(plat_read_u64le(&file[32]), kivo::Fnv1a(&file[40], 3 * 936));
    EXPECT_EQ(plat_read_u64le(&file[40]), 3u) << "records in the set's order";
    std::vector<kivo::PipelineRecipe> back;
    ASSERT_TRUE(kivo::ParseRecipes(file.data(), file.size(), back));
    EXPECT_EQ(std::set<kivo::PipelineRecipe>(back.begin(), back.end()), set);

    std::vector<uint8_t> empty = kivo::SerializeRecipes({});
    EXPECT_EQ(empty.size(), 40u);
    // Emptied first so that the result can't be left over from the previous parse.
    back.clear();
    EXPECT_TRUE(kivo::ParseRecipes(empty.data(), empty.size(), back));
    EXPECT_TRUE(back.empty());

    // Each entry changes one thing in a copy of the valid file. The changed record byte lies at 40
    // + 936 + 17, inside the second record, where only the hash can notice it.
    struct Bad {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> spoil;
    } bad[] = {
        {"magic", [](std::vector<uint8_t> &f) { f[7] = '2'; }},
        {"version", [](std::vector<uint8_t> &f) { put64(f, 8, 2); }},
        {"record size", [](std::vector<uint8_t> &f) { put64(f, 16, 928); }},
        {"count beyond the records", [](std::vector<uint8_t> &f) { put64(f, 24, 4); }},
        {"count over 4096", [](std::vector<uint8_t> &f) { put64(f, 24, 4097); }},
        {"hash", [](std::vector<uint8_t> &f) { f[32] ^= 1; }},
        {"a record's byte", [](std::vector<uint8_t> &f) { f[40 + 936 + 17] ^= 0x40; }},
        {"one byte more", [](std::vector<uint8_t> &f) { f.push_back(0); }},
        {"one byte less", [](std::vector<uint8_t> &f) { f.pop_back(); }},
        {"header only in part", [](std::vector<uint8_t> &f) { f.resize(39); }},
    };
    for (const Bad &b : bad) {
        std::vector<uint8_t> spoilt = file;
        b.spoil(spoilt);
        back.clear();
        EXPECT_FALSE(kivo::ParseRecipes(spoilt.data(), spoilt.size(), back)) << b.what;
        // A refused file must yield no records, not even those ahead of the damage.
        EXPECT_TRUE(back.empty()) << b.what;
    }
}

TEST(VulkanRecipes, PipelineCacheHeaders)
{
    VkPhysicalDeviceProperties device = {};
    device.vendorID = 0x10005;
    device.deviceID = 0;
    device.driverVersion = 0x1;
    for (uint32_t i = 0; i < VK_UUID_SIZE; i++)
        device.pipelineCacheUUID[i] = (uint8_t)(i * 7);
    // Vendor, device and driver version appear as eight hex digits each, so 0x10005 is padded to
    // 00010005. The UUID isn't in the name and has to be checked in the file's header.
    EXPECT_EQ(kivo::PipelineCacheFileName(device), "pipelines-00010005-00000000-00000001.bin");

    // Vulkan's pipeline-cache header in 32 bytes: its length, version 1, vendor, device and the
    // 16-byte UUID, the numbers with the lowest byte first. The remaining 16 bytes stand for the
    // driver's data and aren't interpreted.
    std::vector<uint8_t> good(48, 0xEE);
    plat_write_u32le(&good[0], 32);
    plat_write_u32le(&good[4], 1);
    plat_write_u32le(&good[8], device.vendorID);
    plat_write_u32le(&good[12], device.deviceID);
    memcpy(&good[16], device.pipelineCacheUUID, VK_UUID_SIZE);
    EXPECT_TRUE(kivo::PipelineCacheUsable(good.data(), good.size(), device));
    EXPECT_TRUE(kivo::PipelineCacheUsable(good.data(), 32, device)) << "a header alone";

    // The bounds are tried one step outside: a file of 31 bytes, a header length of 31, and one of
    // 49 in a file of 48. Byte 31 is the last of the UUID, so a comparison that stopped early
    // would miss it.
    struct Bad {
        const char *what;
        std::function<void(std::vector<uint8_t> &)> spoil;
    } bad[] = {
        {"short", [](std::vector<uint8_t> &f) { f.resize(31); }},
        {"over 64 MiB", [](std::vector<uint8_t> &f) { f.resize(67108865); }},
        {"header under 32", [](std::vector<uint8_t> &f) { plat_write_u32le(&f[0], 31); }},
        {"header beyond the file", [](std::vector<uint8_t> &f) { plat_write_u32le(&f[0], 49); }},
        {"version 2", [](std::vector<uint8_t> &f) { plat_write_u32le(&f[4], 2); }},
        {"another vendor", [](std::vector<uint8_t> &f) { f[8] ^= 1; }},
        {"another device", [](std::vector<uint8_t> &f) { f[12] ^= 1; }},
        {"another cache", [](std::vector<uint8_t> &f) { f[31] ^= 1; }},
    };
    for (const Bad &b : bad) {
        std::vector<uint8_t> spoilt = good;
        b.spoil(spoilt);
        EXPECT_FALSE(kivo::PipelineCacheUsable(spoilt.data(), spoilt.size(), device)) << b.what;
    }
    // Exactly 64 MiB is still accepted, one byte less than the refused size above. Growing the
    // vector leaves its header intact, so only the length is tested.
    std::vector<uint8_t> largest = good;
    largest.resize(67108864);
    EXPECT_TRUE(kivo::PipelineCacheUsable(largest.data(), largest.size(), device));
}
