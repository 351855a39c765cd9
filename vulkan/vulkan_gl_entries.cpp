/*
 * vulkan_gl_entries.cpp: the OpenGL entry points the video layer's table
 * takes from vulkan_get_gl_proc. Each behaves like the GL 3.3 function of
 * its name as far as the renderer uses it: state calls store into the
 * emulated GL state, object calls make and change records kept by GL
 * name, queries answer from both, and drawing, clearing and copying go to
 * the draw path and the image code. No entry lets an error out: a failure
 * becomes the stored GL error, a line on stderr, SDL's error and a quit
 * request (Renderer::ReportCommandFailure), under the name the entry was
 * handed out by.
 */
#include "vulkan/vulkan_local.h"

#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <mutex>

using kivo::Renderer;

namespace {

/* Every entry in the order of the video layer's table. */
#define KIVO_VK_GL_ENTRIES(X)                                                                                        \
    X(glActiveTexture) X(glAttachShader) X(glBindBuffer) X(glBindFramebuffer) X(glBindRenderbuffer)                  \
    X(glBindVertexArray) X(glBlendColor) X(glBlitFramebuffer) X(glBlendEquationSeparate) X(glBlendFuncSeparate)     \
    X(glBufferData) X(glBufferSubData) X(glCheckFramebufferStatus) X(glCompileShader) X(glCreateProgram)             \
    X(glCreateShader) X(glDeleteBuffers) X(glDeleteFramebuffers) X(glDeleteProgram) X(glDeleteRenderbuffers)        \
    X(glDeleteShader) X(glDeleteVertexArrays) X(glEnableVertexAttribArray) X(glFramebufferRenderbuffer)             \
    X(glFramebufferTexture2D) X(glGenBuffers) X(glGenFramebuffers) X(glGenerateMipmap) X(glGenRenderbuffers)        \
    X(glGenVertexArrays) X(glGetProgramInfoLog) X(glGetProgramiv) X(glGetShaderInfoLog) X(glGetShaderiv)            \
    X(glGetUniformLocation) X(glLinkProgram) X(glRenderbufferStorage) X(glRenderbufferStorageMultisample)           \
    X(glShaderSource) X(glUniform1f) X(glUniform1i) X(glUniform2f) X(glUniform2i) X(glUniform3f) X(glUniform2fv)     \
    X(glUniform3fv) X(glUniform4fv) X(glUniform4f) X(glUniform4i) X(glUniform4ui) X(glUniformMatrix3fv)              \
    X(glUniformMatrix4fv) X(glUseProgram) X(glVertexAttribIPointer) X(glVertexAttribPointer) X(glEnable)             \
    X(glBindTexture) X(glClear) X(glClearColor) X(glClearDepth) X(glColorMask) X(glCopyTexSubImage2D) X(glCullFace) \
    X(glDeleteTextures) X(glDepthFunc) X(glDepthMask) X(glDisable) X(glDrawArrays) X(glDrawRangeElements)           \
    X(glFinish) X(glFrontFace) X(glGenTextures) X(glGetError) X(glGetFloatv) X(glGetIntegerv) X(glGetString)         \
    X(glGetTexImage) X(glGetTexLevelParameteriv) X(glGetTexParameteriv) X(glIsEnabled) X(glPixelStorei)             \
    X(glReadPixels) X(glScissor) X(glTexImage2D) X(glTexParameterf) X(glTexParameteri) X(glTexSubImage2D)           \
    X(glViewport)

// The ids, the names and the function pointers are all expanded from the one list above, so an id
// indexes all three tables alike. A new entry needs its X(name) in the list and a function e_name;
// leaving out the function breaks the build instead of shifting the tables. kEntryCount comes last
// and so equals the number of entries.
enum EntryId {
#define KIVO_VK_ENTRY_ID(name) id_##name,
    KIVO_VK_GL_ENTRIES(KIVO_VK_ENTRY_ID)
#undef KIVO_VK_ENTRY_ID
        kEntryCount
};

/* Set once an entry was handed out under its name; until then its
 * failures are labelled "command". */
bool handed_out[kEntryCount];

// entry_names[i] is the GL name of the entry with id i; vulkan_get_gl_proc searches this table and
// label_of reads it.
const char *const entry_names[kEntryCount] = {
#define KIVO_VK_ENTRY_NAME(name) #name,
    KIVO_VK_GL_ENTRIES(KIVO_VK_ENTRY_NAME)
#undef KIVO_VK_ENTRY_NAME
};

// Called only after a failure, so an entry that succeeds never pays for the lookup.
const char *label_of(int id)
{
    return handed_out[id] ? entry_names[id] : "command";
}

/* The work of one entry, with the wrapper's report of a failure. */
template <typename Work> void run(int id, Work &&work)
{
    // The renderer is looked up anew on each call, so an entry called while there is none does
    // nothing and reports nothing.
    Renderer *r = Renderer::Instance();
    if (!r)
        return;
    // Only exceptions derived from std::exception stop here, so the work must throw no other kind.
    // State the work changed before it threw stays changed; nothing is rolled back.
    try {
        work(*r);
    } catch (const std::exception &e) {
        r->ReportCommandFailure(label_of(id), e.what());
    }
}

/* The same for an entry with a result: `failed` when the work throws. */
template <typename T, typename Work> T run_value(int id, T failed, Work &&work)
{
    // With no renderer the caller gets the same `failed` value as after an exception, but no
    // failure is reported.
    Renderer *r = Renderer::Instance();
    if (!r)
        return failed;
    try {
        // T is named by the caller and not deduced from the lambda, so the work's result is
        // converted to the entry's own return type.
        return work(*r);
    } catch (const std::exception &e) {
        r->ReportCommandFailure(label_of(id), e.what());
        return failed;
    }
}

// One counter serves shaders, programs, buffers, vertex arrays, framebuffers, textures and
// renderbuffers, so a texture and a renderbuffer do not get the same number. Deleting an object
// does not hand its name back.
uint32_t take_name(Renderer &r)
{
    return r.next_name++;
}

// Gives the address of the flag inside the emulated state, so glEnable and glDisable write through
// it and glIsEnabled reads it. A capability that is not kept gives null, which each of the three
// has to test for.
bool *capability(kivo::GlState &gl, GLenum cap)
{
    switch (cap) {
    case GL_BLEND:
        return &gl.blend;
    case GL_DEPTH_TEST:
        return &gl.depth_test;
    case GL_CULL_FACE:
        return &gl.cull_face;
    case GL_SCISSOR_TEST:
        return &gl.scissor_test;
    default:
        return nullptr;
    }
}

/* --- state --- */

void APIENTRY e_glActiveTexture(GLenum texture)
{
    run(id_glActiveTexture, [&](Renderer &r) {
        // The subtraction is unsigned: a value below GL_TEXTURE0 wraps to a huge number and is
        // clamped like one that is too large. GL_TEXTURE0 + 2 gives unit 2. active_unit therefore
        // stays below kTextureUnits, which e_glBindTexture and the binding query rely on when they
        // index gl.textures with it.
        const uint32_t unit = texture - GL_TEXTURE0;
        r.gl.active_unit = unit < kivo::kTextureUnits ? unit : kivo::kTextureUnits - 1;
    });
}

void APIENTRY e_glBindBuffer(GLenum target, GLuint buffer)
{
    // BufferBinding returns a reference to the slot for the target, and the assignment changes
    // that slot. Only the name is stored; the buffer record is not touched.
    run(id_glBindBuffer, [&](Renderer &r) { r.BufferBinding(target) = buffer; });
}

void APIENTRY e_glBindFramebuffer(GLenum target, GLuint framebuffer)
{
    run(id_glBindFramebuffer, [&](Renderer &r) {
        // The two tests are written as exclusions so that GL_FRAMEBUFFER, which is neither value,
        // passes both and sets both bindings. GL_READ_FRAMEBUFFER passes only this one,
        // GL_DRAW_FRAMEBUFFER only the next.
        if (target != GL_DRAW_FRAMEBUFFER)
            r.gl.read_framebuffer = framebuffer;
        if (target != GL_READ_FRAMEBUFFER)
            r.gl.draw_framebuffer = framebuffer;
    });
}

void APIENTRY e_glBindRenderbuffer(GLenum, GLuint renderbuffer)
{
    run(id_glBindRenderbuffer, [&](Renderer &r) { r.gl.renderbuffer = renderbuffer; });
}

// The target is not looked at, because each unit has a single texture slot. The slot changed is
// that of the unit last chosen with glActiveTexture, so that call has to come first.
void APIENTRY e_glBindTexture(GLenum, GLuint texture)
{
    run(id_glBindTexture, [&](Renderer &r) { r.gl.textures[r.gl.active_unit] = texture; });
}

void APIENTRY e_glBindVertexArray(GLuint array)
{
    run(id_glBindVertexArray, [&](Renderer &r) { r.gl.vertex_array = array; });
}

// Only the name is stored, with no lookup, so a program may be made current before it is linked.
void APIENTRY e_glUseProgram(GLuint program)
{
    run(id_glUseProgram, [&](Renderer &r) { r.gl.program = program; });
}

void APIENTRY e_glBlendColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    run(id_glBlendColor, [&](Renderer &r) {
        const float c[4] = {red, green, blue, alpha};
        memcpy(r.gl.blend_colour, c, sizeof c);
    });
}

void APIENTRY e_glBlendEquationSeparate(GLenum rgb, GLenum alpha)
{
    run(id_glBlendEquationSeparate, [&](Renderer &r) {
        r.gl.blend_eq_rgb = rgb;
        r.gl.blend_eq_alpha = alpha;
    });
}

void APIENTRY e_glBlendFuncSeparate(GLenum src_rgb, GLenum dst_rgb, GLenum src_alpha, GLenum dst_alpha)
{
    run(id_glBlendFuncSeparate, [&](Renderer &r) {
        r.gl.blend_src_rgb = src_rgb;
        r.gl.blend_dst_rgb = dst_rgb;
        r.gl.blend_src_alpha = src_alpha;
        r.gl.blend_dst_alpha = dst_alpha;
    });
}

// The clear colour is only remembered here. e_glClear passes on nothing but the mask, so the
// values have to be in the state before it is called.
void APIENTRY e_glClearColor(GLfloat red, GLfloat green, GLfloat blue, GLfloat alpha)
{
    run(id_glClearColor, [&](Renderer &r) {
        const float c[4] = {red, green, blue, alpha};
        memcpy(r.gl.clear_colour, c, sizeof c);
    });
}

void APIENTRY e_glClearDepth(GLdouble depth)
{
    // GL passes a double, while the state keeps a float.
    run(id_glClearDepth, [&](Renderer &r) { r.gl.clear_depth = (float)depth; });
}

void APIENTRY e_glColorMask(GLboolean red, GLboolean green, GLboolean blue, GLboolean alpha)
{
    // GLboolean is an integer type, so any nonzero value counts as true and is turned into a real
    // bool, in the order red, green, blue, alpha.
    run(id_glColorMask, [&](Renderer &r) {
        r.gl.colour_mask[0] = red != 0;
        r.gl.colour_mask[1] = green != 0;
        r.gl.colour_mask[2] = blue != 0;
        r.gl.colour_mask[3] = alpha != 0;
    });
}

void APIENTRY e_glDepthMask(GLboolean flag)
{
    run(id_glDepthMask, [&](Renderer &r) { r.gl.depth_mask = flag != 0; });
}

void APIENTRY e_glDepthFunc(GLenum func)
{
    // Comparison, cull and winding modes are kept as the GL constants they came as; no translation
    // to Vulkan values happens in these entries.
    run(id_glDepthFunc, [&](Renderer &r) { r.gl.depth_func = func; });
}

void APIENTRY e_glCullFace(GLenum mode)
{
    run(id_glCullFace, [&](Renderer &r) { r.gl.cull_mode = mode; });
}

void APIENTRY e_glFrontFace(GLenum mode)
{
    run(id_glFrontFace, [&](Renderer &r) { r.gl.front_face = mode; });
}

void APIENTRY e_glEnable(GLenum cap)
{
    // A capability outside the four that are kept is ignored without an error, so the caller may
    // switch on others harmlessly to the state.
    run(id_glEnable, [&](Renderer &r) {
        if (bool *flag = capability(r.gl, cap))
            *flag = true;
    });
}

void APIENTRY e_glDisable(GLenum cap)
{
    run(id_glDisable, [&](Renderer &r) {
        if (bool *flag = capability(r.gl, cap))
            *flag = false;
    });
}

void APIENTRY e_glPixelStorei(GLenum pname, GLint param)
{
    // The two alignments are the only pixel-store settings kept; any other pname leaves the state
    // as it was.
    run(id_glPixelStorei, [&](Renderer &r) {
        if (pname == GL_PACK_ALIGNMENT)
            r.gl.pack_alignment = param;
        else if (pname == GL_UNPACK_ALIGNMENT)
            r.gl.unpack_alignment = param;
    });
}

void APIENTRY e_glScissor(GLint x, GLint y, GLsizei width, GLsizei height)
{
    run(id_glScissor, [&](Renderer &r) {
        // The order x, y, width, height is also the order glGetIntegerv copies out for
        // GL_SCISSOR_BOX, so the two must change together. The viewport follows the same rule.
        const int32_t box[4] = {x, y, width, height};
        memcpy(r.gl.scissor, box, sizeof box);
    });
}

void APIENTRY e_glViewport(GLint x, GLint y, GLsizei width, GLsizei height)
{
    run(id_glViewport, [&](Renderer &r) {
        const int32_t box[4] = {x, y, width, height};
        memcpy(r.gl.viewport, box, sizeof box);
    });
}

/* --- shaders and programs --- */

GLuint APIENTRY e_glCreateShader(GLenum type)
{
    Renderer *r = Renderer::Instance();
    if (!r)
        return 0;
    // The name is taken outside the guarded work so that it can be returned from here; 0 comes
    // back only when there is no renderer.
    const GLuint name = take_name(*r);
    run(id_glCreateShader, [&](Renderer &rr) { rr.shaders[name] = kivo::Shader{type, std::string()}; });
    return name;
}

void APIENTRY e_glShaderSource(GLuint shader, GLsizei count, const GLchar *const *strings, const GLint *lengths)
{
    // The pieces are joined into one string that replaces any earlier source. A null array or a
    // count of zero leaves the source empty.
    run(id_glShaderSource, [&](Renderer &r) {
        std::string &source = r.shaders[shader].source;
        source.clear();
        for (GLsizei i = 0; strings && i < count; i++) {
            if (!strings[i])
                continue;
            // A piece with a length of zero or more is taken by that length and needs no
            // terminator; without lengths, or with a negative one, it runs to its terminator. The
            // pieces "abcdef" and "xy" with lengths 3 and -1 give "abcxy".
            if (lengths && lengths[i] >= 0)
                source.append(strings[i], (size_t)lengths[i]);
            else
                source.append(strings[i]);
        }
    });
}

// Nothing is compiled at this point: e_glShaderSource has kept the text, e_glAttachShader copies
// it into the program, and a failure can first show when the program is linked.
void APIENTRY e_glCompileShader(GLuint)
{
}

// Every query about a shader is answered with 1. For the compile status that means success, and as
// a log length it matches the lone terminator that e_glGetShaderInfoLog writes.
void APIENTRY e_glGetShaderiv(GLuint, GLenum, GLint *params)
{
    run(id_glGetShaderiv, [&](Renderer &) {
        if (params)
            *params = 1;
    });
}

void APIENTRY e_glGetShaderInfoLog(GLuint, GLsizei size, GLsizei *length, GLchar *log)
{
    run(id_glGetShaderInfoLog, [&](Renderer &) {
        if (length)
            *length = 0;
        // The log is always empty, but the terminator is still written when there is room, so the
        // caller can print its buffer.
        if (log && size > 0)
            log[0] = 0;
    });
}

void APIENTRY e_glDeleteShader(GLuint shader)
{
    // The record goes at once, even if the shader is attached. Programs hold their own copy of the
    // source, so linking after this still works.
    run(id_glDeleteShader, [&](Renderer &r) { r.shaders.erase(shader); });
}

// A failure gives 0, the value GL itself uses for a program that could not be created.
GLuint APIENTRY e_glCreateProgram(void)
{
    return run_value<GLuint>(id_glCreateProgram, 0, [&](Renderer &r) {
        const GLuint name = take_name(r);
        r.programs[name] = kivo::Program();
        return name;
    });
}

void APIENTRY e_glAttachShader(GLuint program, GLuint shader)
{
    // The source text is copied, not referenced, so glShaderSource has to come before this call
    // for its text to reach the program. The program has one slot for each of two stages: a second
    // shader of the same stage replaces the first, and any type but GL_VERTEX_SHADER lands in the
    // fragment slot.
    run(id_glAttachShader, [&](Renderer &r) {
        kivo::Program &p = r.programs[program];
        const kivo::Shader &s = r.shaders[shader];
        (s.type == GL_VERTEX_SHADER ? p.vertex_source : p.fragment_source) = s.source;
    });
}

void APIENTRY e_glLinkProgram(GLuint program)
{
    // Link works from the two copied sources, so both shaders must be attached by now. Its outcome
    // is read back through `linked`, `info_log` and `uniforms` by the queries below.
    run(id_glLinkProgram, [&](Renderer &r) { r.programs[program].Link(); });
}

void APIENTRY e_glGetProgramiv(GLuint program, GLenum, GLint *params)
{
    // The pname is ignored, and the answer is the link flag as 0 or 1.
    run(id_glGetProgramiv, [&](Renderer &r) {
        if (params)
            *params = r.programs[program].linked ? 1 : 0;
    });
}

void APIENTRY e_glGetProgramInfoLog(GLuint program, GLsizei size, GLsizei *length, GLchar *log)
{
    run(id_glGetProgramInfoLog, [&](Renderer &r) {
        const std::string &text = r.programs[program].info_log;
        // One byte is kept back for the terminator, and the reported length leaves it out. With
        // size 8 and a text of 20 characters, 7 are copied, log[7] is the terminator and the
        // length is 7. Size 1 writes only the terminator; size 0 or less writes nothing to the log
        // and reports 0. Testing for 2 or more also keeps a negative size from becoming a huge
        // size_t.
        size_t n = size >= 2 ? (size_t)size - 1 : 0;
        n = std::min(n, text.size());
        if (length)
            *length = (GLsizei)n;
        if (size > 0 && log) {
            memcpy(log, text.data(), n);
            log[n] = 0;
        }
    });
}

void APIENTRY e_glDeleteProgram(GLuint program)
{
    run(id_glDeleteProgram, [&](Renderer &r) {
        auto found = r.programs.find(program);
        if (found == r.programs.end())
            return;
        // The Vulkan objects have to be destroyed before the erase, because the record passed here
        // is what leads to them. A name with no record, such as 0, has already returned.
        r.DestroyProgramObjects(found->second);
        r.programs.erase(found);
    });
}

GLint APIENTRY e_glGetUniformLocation(GLuint program, const GLchar *name)
{
    // A location is the index of the uniform in the program's own list, so it means nothing for
    // another program. A missing name gives -1, as does a failure.
    return run_value<GLint>(id_glGetUniformLocation, -1, [&](Renderer &r) -> GLint {
        if (!name)
            return -1;
        std::string wanted = name;
        // GL lets the first element of an array be named with or without its index, while the list
        // is searched by the bare name: "lights[0]" is looked up as "lights". The minimum of 4
        // characters leaves at least one character of name after the suffix is cut.
        if (wanted.size() >= 4 && wanted.compare(wanted.size() - 3, 3, "[0]") == 0)
            wanted.resize(wanted.size() - 3);
        const std::vector<kivo::Uniform> &list = r.programs[program].uniforms;
        for (size_t i = 0; i < list.size(); i++)
            if (list[i].name == wanted)
                return (GLint)i;
        return -1;
    });
}

// The array's length gives the number of components and its element type gives the type handed to
// SetUniform, so each glUniform entry below only has to declare an array of the right type and
// size. The count is one value, and the last argument marks it as not being a matrix.
template <typename T, size_t N> void set_values(int id, GLint location, const T (&values)[N])
{
    run(id, [&](Renderer &r) { r.SetUniform(location, 1, (int32_t)N, values, false); });
}

void APIENTRY e_glUniform1f(GLint location, GLfloat x)
{
    const float v[1] = {x};
    set_values(id_glUniform1f, location, v);
}

void APIENTRY e_glUniform2f(GLint location, GLfloat x, GLfloat y)
{
    const float v[2] = {x, y};
    set_values(id_glUniform2f, location, v);
}

void APIENTRY e_glUniform3f(GLint location, GLfloat x, GLfloat y, GLfloat z)
{
    const float v[3] = {x, y, z};
    set_values(id_glUniform3f, location, v);
}

void APIENTRY e_glUniform4f(GLint location, GLfloat x, GLfloat y, GLfloat z, GLfloat w)
{
    const float v[4] = {x, y, z, w};
    set_values(id_glUniform4f, location, v);
}

void APIENTRY e_glUniform1i(GLint location, GLint x)
{
    const int32_t v[1] = {x};
    set_values(id_glUniform1i, location, v);
}

void APIENTRY e_glUniform2i(GLint location, GLint x, GLint y)
{
    const int32_t v[2] = {x, y};
    set_values(id_glUniform2i, location, v);
}

void APIENTRY e_glUniform4i(GLint location, GLint x, GLint y, GLint z, GLint w)
{
    const int32_t v[4] = {x, y, z, w};
    set_values(id_glUniform4i, location, v);
}

void APIENTRY e_glUniform4ui(GLint location, GLuint x, GLuint y, GLuint z, GLuint w)
{
    // The array stays unsigned so that SetUniform is given uint32_t values, unlike the signed
    // e_glUniform4i.
    const uint32_t v[4] = {x, y, z, w};
    set_values(id_glUniform4ui, location, v);
}

void APIENTRY e_glUniform2fv(GLint location, GLsizei count, const GLfloat *v)
{
    // The count is in vectors, not floats, so v must hold count * 2 values here, and count * 3 or
    // count * 4 in the next two entries.
    run(id_glUniform2fv, [&](Renderer &r) { r.SetUniform(location, count, 2, v, false); });
}

void APIENTRY e_glUniform3fv(GLint location, GLsizei count, const GLfloat *v)
{
    run(id_glUniform3fv, [&](Renderer &r) { r.SetUniform(location, count, 3, v, false); });
}

void APIENTRY e_glUniform4fv(GLint location, GLsizei count, const GLfloat *v)
{
    run(id_glUniform4fv, [&](Renderer &r) { r.SetUniform(location, count, 4, v, false); });
}

/* Transposed input becomes column-major first: element (row r, column k)
 * of each matrix moves to (column r, row k). */
void set_matrices(Renderer &r, GLint location, GLsizei count, GLboolean transpose, const GLfloat *v, int c)
{
    // Input that is already column-major goes straight through. Null or empty input goes the same
    // way, leaving the decision to SetUniform; it must not reach the vector below, where a
    // negative count would turn into an enormous size.
    if (!transpose || !v || count < 1) {
        r.SetUniform(location, count, c, v, true);
        return;
    }
    // Room for every matrix, so two 3x3 matrices take 18 floats. The caller's array is const and
    // is left as it is.
    std::vector<float> columns((size_t)count * c * c);
    // With c = 3, the element in row 0, column 2 of matrix 1 is read from v[9 + 0 + 2] = v[11] and
    // written to columns[9 + 6 + 0] = columns[15].
    for (size_t m = 0; m < (size_t)count; m++)
        for (int row = 0; row < c; row++)
            for (int k = 0; k < c; k++)
                columns[m * c * c + (size_t)k * c + row] = v[m * c * c + (size_t)row * c + k];
    // The reordered copy lives only until this function returns, unlike the caller's own array in
    // the direct case.
    r.SetUniform(location, count, c, columns.data(), true);
}

void APIENTRY e_glUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *v)
{
    run(id_glUniformMatrix3fv, [&](Renderer &r) { set_matrices(r, location, count, transpose, v, 3); });
}

void APIENTRY e_glUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat *v)
{
    run(id_glUniformMatrix4fv, [&](Renderer &r) { set_matrices(r, location, count, transpose, v, 4); });
}

/* --- buffers and vertex arrays --- */

void APIENTRY e_glGenBuffers(GLsizei n, GLuint *names)
{
    run(id_glGenBuffers, [&](Renderer &r) {
        // A null array or a count of zero or less does nothing. The same loop condition guards the
        // other entries that generate or delete names.
        for (GLsizei i = 0; names && i < n; i++) {
            names[i] = take_name(r);
            // The record exists from here on, but the contents come later, through glBufferData on
            // the target the name is bound to.
            r.buffers[names[i]] = kivo::Buffer();
        }
    });
}

void APIENTRY e_glBufferData(GLenum target, GLsizeiptr size, const void *data, GLenum usage)
{
    run(id_glBufferData, [&](Renderer &r) { r.BufferData(target, (int64_t)size, data, usage); });
}

void APIENTRY e_glBufferSubData(GLenum target, GLintptr offset, GLsizeiptr size, const void *data)
{
    run(id_glBufferSubData, [&](Renderer &r) { r.BufferSubData(target, (int64_t)offset, (int64_t)size, data); });
}

void APIENTRY e_glDeleteBuffers(GLsizei n, const GLuint *names)
{
    run(id_glDeleteBuffers, [&](Renderer &r) {
        // Buffers are deleted through the renderer, whereas vertex arrays and framebuffers below
        // are simply erased from their tables.
        for (GLsizei i = 0; names && i < n; i++)
            r.DeleteBuffer(names[i]);
    });
}

void APIENTRY e_glGenVertexArrays(GLsizei n, GLuint *names)
{
    run(id_glGenVertexArrays, [&](Renderer &r) {
        for (GLsizei i = 0; names && i < n; i++) {
            names[i] = take_name(r);
            kivo::VertexArray va;
            // A new array starts with GL's initial attribute format of four floats; the other
            // fields keep the defaults of their type. The finished value is then copied into the
            // table.
            for (kivo::VertexAttrib &a : va.attribs) {
                a.size = 4;
                a.type = GL_FLOAT;
            }
            r.vertex_arrays[names[i]] = va;
        }
    });
}

void APIENTRY e_glDeleteVertexArrays(GLsizei n, const GLuint *names)
{
    run(id_glDeleteVertexArrays, [&](Renderer &r) {
        for (GLsizei i = 0; names && i < n; i++)
            r.vertex_arrays.erase(names[i]);
    });
}

void APIENTRY e_glVertexAttribPointer(GLuint index, GLint size, GLenum type, GLboolean normalized, GLsizei stride,
                                      const void *pointer)
{
    // The pointer is not followed: it is handed on as a number, which in core GL is a byte offset
    // into the buffer bound to GL_ARRAY_BUFFER. That buffer therefore has to be bound before this
    // call.
    run(id_glVertexAttribPointer, [&](Renderer &r) {
        r.VertexAttribPointer(index, size, type, normalized != 0, -1, stride, (uint64_t)(uintptr_t)pointer);
    });
}

void APIENTRY e_glVertexAttribIPointer(GLuint index, GLint size, GLenum type, GLsizei stride, const void *pointer)
{
    // Integer attributes have no normalizing, so false is fixed here. The 1 stands where the float
    // form passes -1, and must stay different from it for VertexAttribPointer to tell the two
    // calls apart.
    run(id_glVertexAttribIPointer,
        [&](Renderer &r) { r.VertexAttribPointer(index, size, type, false, 1, stride, (uint64_t)(uintptr_t)pointer); });
}

void APIENTRY e_glEnableVertexAttribArray(GLuint index)
{
    run(id_glEnableVertexAttribArray, [&](Renderer &r) {
        // The index is tested before the array is touched, since an index of kVertexAttribs or
        // more would write past its end. The throw ends in run, which reports it under this
        // entry's name.
        if (index >= kivo::kVertexAttribs)
            throw std::out_of_range("Vulkan vertex attribute index");
        r.BoundVertexArray().attribs[index].enabled = true;
    });
}

/* --- framebuffers --- */

void APIENTRY e_glGenFramebuffers(GLsizei n, GLuint *names)
{
    run(id_glGenFramebuffers, [&](Renderer &r) {
        for (GLsizei i = 0; names && i < n; i++) {
            names[i] = take_name(r);
            r.framebuffers[names[i]] = kivo::Framebuffer();
        }
    });
}

void APIENTRY e_glDeleteFramebuffers(GLsizei n, const GLuint *names)
{
    run(id_glDeleteFramebuffers, [&](Renderer &r) {
        for (GLsizei i = 0; names && i < n; i++)
            r.framebuffers.erase(names[i]);
    });
}

// Only GL_READ_FRAMEBUFFER picks the read binding. GL_FRAMEBUFFER falls to the draw binding, as GL
// defines for attachment calls, so the framebuffer must be bound before anything is attached to
// it.
kivo::Framebuffer &target_framebuffer(Renderer &r, GLenum target)
{
    return r.framebuffers[target == GL_READ_FRAMEBUFFER ? r.gl.read_framebuffer : r.gl.draw_framebuffer];
}

void APIENTRY e_glFramebufferTexture2D(GLenum target, GLenum attachment, GLenum, GLuint texture, GLint)
{
    // The texture target and mip level are not kept; the framebuffer remembers just a name for
    // each of its two slots. Attachments other than colour 0, depth and depth-stencil are ignored.
    run(id_glFramebufferTexture2D, [&](Renderer &r) {
        kivo::Framebuffer &f = target_framebuffer(r, target);
        if (attachment == GL_COLOR_ATTACHMENT0) {
            f.colour = texture;
            // Textures and renderbuffers live in separate tables, so the name alone does not say
            // where to look. Name and flag have to be set together.
            f.colour_is_texture = true;
        } else if (attachment == GL_DEPTH_ATTACHMENT || attachment == GL_DEPTH_STENCIL_ATTACHMENT) {
            f.depth = texture;
            f.depth_is_texture = true;
        }
    });
}

void APIENTRY e_glFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum, GLuint renderbuffer)
{
    run(id_glFramebufferRenderbuffer, [&](Renderer &r) {
        kivo::Framebuffer &f = target_framebuffer(r, target);
        if (attachment == GL_COLOR_ATTACHMENT0) {
            f.colour = renderbuffer;
            f.colour_is_texture = false;
        } else {
            // There is no separate stencil slot: depth, stencil and combined attachments all use
            // this one.
            f.depth = renderbuffer;
            f.depth_is_texture = false;
        }
    });
}

GLenum APIENTRY e_glCheckFramebufferStatus(GLenum target)
{
    return run_value<GLenum>(id_glCheckFramebufferStatus, 0, [&](Renderer &r) -> GLenum {
        const uint32_t fb = target == GL_READ_FRAMEBUFFER ? r.gl.read_framebuffer : r.gl.draw_framebuffer;
        // Complete means here that the framebuffer has a colour image. Depth is not examined, so a
        // framebuffer with only a depth attachment is answered as incomplete.
        return r.ColorImageOf(fb) ? GL_FRAMEBUFFER_COMPLETE : GL_FRAMEBUFFER_INCOMPLETE_ATTACHMENT;
    });
}

/* --- textures and renderbuffers --- */

void APIENTRY e_glGenTextures(GLsizei n, GLuint *names)
{
    run(id_glGenTextures, [&](Renderer &r) {
        for (GLsizei i = 0; names && i < n; i++) {
            names[i] = take_name(r);
            // The name is reserved with no image behind it. Until storage is made with
            // glTexImage2D the entry stays null, which is why the entries that use the bound
            // texture test for null first.
            r.textures[names[i]] = nullptr;
            // The generation goes up with every name added to or removed from the table, so
            // whoever remembers the number can tell that the table has changed since.
            r.texture_generation++;
        }
    });
}

void APIENTRY e_glDeleteTextures(GLsizei n, const GLuint *names)
{
    run(id_glDeleteTextures, [&](Renderer &r) {
        for (GLsizei i = 0; names && i < n; i++) {
            auto found = r.textures.find(names[i]);
            // Unknown names are skipped, and so is a name listed twice, which is gone by its
            // second turn. The generation changes only for a real removal.
            if (found == r.textures.end())
                continue;
            // The image is handed over to the renderer instead of being released here, because
            // commands already recorded may still use it. The reference is null when the texture
            // never got storage, so RetireImage has to accept that.
            r.RetireImage(std::move(found->second));
            r.textures.erase(found);
            r.texture_generation++;
        }
    });
}

void APIENTRY e_glTexImage2D(GLenum, GLint level, GLint internal, GLsizei width, GLsizei height, GLint, GLenum format,
                             GLenum type, const void *pixels)
{
    // GL passes the internal format as a signed integer, though it is one of the unsigned format
    // constants; the cast restores that. The target and the border are not used.
    run(id_glTexImage2D,
        [&](Renderer &r) { r.TexImage(level, (uint32_t)internal, width, height, format, type, pixels); });
}

void APIENTRY e_glGenRenderbuffers(GLsizei n, GLuint *names)
{
    run(id_glGenRenderbuffers, [&](Renderer &r) {
        for (GLsizei i = 0; names && i < n; i++) {
            names[i] = take_name(r);
            // As with textures, a new name has no image until glRenderbufferStorage is called for
            // it.
            r.renderbuffers[names[i]] = nullptr;
        }
    });
}

void APIENTRY e_glDeleteRenderbuffers(GLsizei n, const GLuint *names)
{
    run(id_glDeleteRenderbuffers, [&](Renderer &r) {
        for (GLsizei i = 0; names && i < n; i++) {
            auto found = r.renderbuffers.find(names[i]);
            if (found == r.renderbuffers.end())
                continue;
            // The image is moved out before the erase, for the same reason as in
            // e_glDeleteTextures.
            r.RetireImage(std::move(found->second));
            r.renderbuffers.erase(found);
        }
    });
}

void APIENTRY e_glRenderbufferStorage(GLenum, GLenum format, GLsizei width, GLsizei height)
{
    run(id_glRenderbufferStorage, [&](Renderer &r) { r.RenderbufferStorage(format, width, height); });
}

void APIENTRY e_glRenderbufferStorageMultisample(GLenum, GLsizei samples, GLenum format, GLsizei width, GLsizei height)
{
    run(id_glRenderbufferStorageMultisample, [&](Renderer &r) {
        // Sample counts of 0 and 1 both mean ordinary single-sample storage. Asking for more is a
        // reported failure, in line with the GL_MAX_SAMPLES of 1 that glGetIntegerv answers.
        if (samples > 1)
            throw std::runtime_error("Vulkan multisample attachments are not available");
        r.RenderbufferStorage(format, width, height);
    });
}

void APIENTRY e_glTexParameteri(GLenum, GLenum pname, GLint param)
{
    run(id_glTexParameteri, [&](Renderer &r) { r.TexParameter(pname, param); });
}

void APIENTRY e_glTexParameterf(GLenum, GLenum pname, GLfloat param)
{
    run(id_glTexParameterf, [&](Renderer &r) {
        /* truncated toward zero; beyond the integers, their ends */
        int32_t value = 0;
        // Converting a float that does not fit an int is undefined in C++, so the ends are tested
        // first. The constant rounds to 2147483648 as a float, so the test catches each value that
        // is too large; the next float below it, 2147483520, still converts. 2.9 gives 2 and -2.9
        // gives -2. NaN fails all three tests and stays 0.
        if (param >= 2147483647.0f)
            value = INT32_MAX;
        else if (param <= -2147483648.0f)
            value = INT32_MIN;
        else if (param == param)
            value = (int32_t)param;
        r.TexParameter(pname, value);
    });
}

/* Uploads and read-backs reach only what the image holds. */
void check_rect(const kivo::Image &image, GLint level, GLint x, GLint y, GLsizei width, GLsizei height,
                const char *what)
{
    // The level is tested first, so MipExtent is asked only about levels the image has. The sums
    // are made in 64 bits because x + width can pass the end of an int. On a level 64 pixels wide,
    // x = 60 with width 8 reaches 68 and throws, while x = 56 just fits. An empty rectangle inside
    // the image passes.
    if (level < 0 || level >= image.levels || x < 0 || y < 0 || width < 0 || height < 0 ||
        (int64_t)x + width > kivo::MipExtent(image.width, level) ||
        (int64_t)y + height > kivo::MipExtent(image.height, level))
        throw std::runtime_error(what);
}

void APIENTRY e_glTexSubImage2D(GLenum, GLint level, GLint x, GLint y, GLsizei width, GLsizei height, GLenum format,
                                GLenum, const void *pixels)
{
    run(id_glTexSubImage2D, [&](Renderer &r) {
        kivo::ImageRef image = r.BoundTexture();
        if (!image)
            return;
        // Only RGBA8 images take pixels from the caller here, which is also why the type argument
        // can be ignored.
        if (image->format != VK_FORMAT_R8G8B8A8_UNORM)
            throw std::runtime_error("HDR/depth textures are GPU-only targets");
        // The bounds must be checked before the upload, so a bad rectangle leaves the image
        // unchanged.
        check_rect(*image, level, x, y, width, height, "Vulkan texture update bounds");
        r.UploadImage(*image, level, x, y, width, height, format, pixels);
    });
}

void APIENTRY e_glGenerateMipmap(GLenum)
{
    run(id_glGenerateMipmap, [&](Renderer &r) {
        // A texture without storage has nothing to build levels from and is passed over without an
        // error.
        if (kivo::ImageRef image = r.BoundTexture())
            r.GenerateMipmaps(*image);
    });
}

void APIENTRY e_glGetTexParameteriv(GLenum, GLenum pname, GLint *params)
{
    run(id_glGetTexParameteriv, [&](Renderer &r) {
        if (!params)
            return;
        *params = 0;
        // The result is already 0 by now, so a texture without storage and an unknown pname both
        // leave the caller a defined value.
        kivo::ImageRef image = r.BoundTexture();
        if (!image)
            return;
        switch (pname) {
        case GL_TEXTURE_MAG_FILTER:
            *params = image->mag_filter;
            break;
        case GL_TEXTURE_MIN_FILTER:
            *params = image->min_filter;
            break;
        case GL_TEXTURE_WRAP_S:
            *params = image->wrap_s;
            break;
        case GL_TEXTURE_WRAP_T:
            *params = image->wrap_t;
            break;
        case GL_TEXTURE_MAX_LEVEL:
            *params = image->max_level;
            break;
        case GL_TEXTURE_MAX_ANISOTROPY_EXT:
            *params = image->max_anisotropy;
            break;
        default:
            break;
        }
    });
}

void APIENTRY e_glGetTexLevelParameteriv(GLenum, GLint level, GLenum pname, GLint *params)
{
    run(id_glGetTexLevelParameteriv, [&](Renderer &r) {
        if (!params)
            return;
        *params = 0;
        kivo::ImageRef image = r.BoundTexture();
        if (!image)
            return;
        // Shifting an int by a negative amount, or by 32 or more, is undefined, so the level is
        // held to 0..31. A width of 300 at level 3 gives 37. Very high levels shift the size down
        // to 0, which the std::max calls below raise to 1, the smallest size a mip level has.
        const int shift = level < 0 ? 0 : (level > 31 ? 31 : level);
        if (pname == GL_TEXTURE_INTERNAL_FORMAT) {
            // The Vulkan format the image really has is translated back, so the answer can differ
            // from the format the caller asked for.
            switch (image->format) {
            case VK_FORMAT_D32_SFLOAT_S8_UINT:
                *params = GL_DEPTH32F_STENCIL8;
                break;
            case VK_FORMAT_D24_UNORM_S8_UINT:
                *params = GL_DEPTH24_STENCIL8;
                break;
            case VK_FORMAT_R16G16B16A16_SFLOAT:
                *params = GL_RGBA16F;
                break;
            default:
                *params = GL_RGBA8;
                break;
            }
        } else if (pname == GL_TEXTURE_WIDTH) {
            *params = std::max(1, image->width >> shift);
        } else {
            *params = std::max(1, image->height >> shift);
        }
    });
}

/* A read-back takes four bytes a pixel: RGBA8 colour, or depth. */
void check_readable(const kivo::Image &image, GLenum format)
{
    // A 16-bit float colour image has eight bytes a pixel, so it is refused here before anything
    // is written to the caller's buffer.
    if (format != GL_DEPTH_COMPONENT && image.format != VK_FORMAT_R8G8B8A8_UNORM)
        throw std::runtime_error("Unsupported Vulkan read-back format");
}

// The level is not used: the whole of level 0 is read. The caller's buffer must hold four bytes a
// pixel, so 64 by 64 pixels need 16384 bytes.
void APIENTRY e_glGetTexImage(GLenum, GLint, GLenum format, GLenum, void *pixels)
{
    run(id_glGetTexImage, [&](Renderer &r) {
        kivo::ImageRef image = r.BoundTexture();
        if (!image || !pixels)
            return;
        check_readable(*image, format);
        r.ReadImage(*image, 0, 0, image->width, image->height, format, pixels);
    });
}

/* --- drawing and transfers --- */

void APIENTRY e_glClear(GLbitfield mask)
{
    run(id_glClear, [&](Renderer &r) { r.Clear(mask); });
}

void APIENTRY e_glCopyTexSubImage2D(GLenum, GLint level, GLint xoffset, GLint yoffset, GLint x, GLint y, GLsizei width,
                                    GLsizei height)
{
    // The source is not named in the call; in GL it is the framebuffer bound for reading, so that
    // binding has to be set first.
    run(id_glCopyTexSubImage2D,
        [&](Renderer &r) { r.CopyTexSubImage(level, xoffset, yoffset, x, y, width, height); });
}

/* KIVO_VK_SYNC (read once): every draw is submitted and waited for. */
bool sync_draws()
{
    // call_once lets getenv run a single time even if several threads ask, and later changes to
    // the variable have no effect. Only its presence counts, so setting it to 0 also switches it
    // on.
    static std::once_flag once;
    static bool on;
    std::call_once(once, [] { on = getenv("KIVO_VK_SYNC") != nullptr; });
    return on;
}

void APIENTRY e_glDrawArrays(GLenum mode, GLint first, GLsizei count)
{
    run(id_glDrawArrays, [&](Renderer &r) {
        // The inner handler adds the arguments of the draw to the log, then rethrows the same
        // exception so that run still records the failure under the entry's name.
        try {
            r.Draw(mode, first, count);
            // The submit stands inside the try block, so a failure it raises is printed with the
            // numbers of the draw that led to it and not of some later one.
            if (sync_draws())
                r.SubmitAndRetire();
        } catch (const std::exception &e) {
            fprintf(stderr, "Vulkan draw failed: %s (first=%d count=%d)\n", e.what(), (int)first, (int)count);
            throw;
        }
    });
}

void APIENTRY e_glDrawRangeElements(GLenum mode, GLuint start, GLuint end, GLsizei count, GLenum type,
                                    const void *indices)
{
    // The start and end of the index range serve only the failure message. As with attributes, the
    // index pointer is passed on as a number, in core GL a byte offset into the bound element
    // buffer.
    run(id_glDrawRangeElements, [&](Renderer &r) {
        try {
            r.DrawIndexed(mode, count, type, (uint64_t)(uintptr_t)indices);
            if (sync_draws())
                r.SubmitAndRetire();
        } catch (const std::exception &e) {
            fprintf(stderr, "Vulkan draw failed: %s (start=%u end=%u count=%d)\n", e.what(), (unsigned)start,
                    (unsigned)end, (int)count);
            throw;
        }
    });
}

void APIENTRY e_glBlitFramebuffer(GLint sx0, GLint sy0, GLint sx1, GLint sy1, GLint dx0, GLint dy0, GLint dx1,
                                  GLint dy1, GLbitfield mask, GLenum filter)
{
    run(id_glBlitFramebuffer, [&](Renderer &r) {
        // One call copies one kind of image: depth when the depth bit is set, and colour
        // otherwise, whatever other bits the mask has.
        const bool depth = (mask & GL_DEPTH_BUFFER_BIT) != 0;
        kivo::ImageRef src = depth ? r.DepthImageOf(r.gl.read_framebuffer) : r.ColorImageOf(r.gl.read_framebuffer);
        kivo::ImageRef dst = depth ? r.DepthImageOf(r.gl.draw_framebuffer) : r.ColorImageOf(r.gl.draw_framebuffer);
        // The variable is looked up on every blit, and while it is set one call in 60 is printed,
        // starting with the first.
        if (getenv("KIVO_SPEED_TRACE")) {
            static uint64_t calls;
            if (calls++ % 60 == 0)
                fprintf(stderr,
                        "vulkan handoff: last_pass=%p last_fb=%p src_img=%p dst_img=%p read_fb=%u draw_fb=%u "
                        "pass_active=%d\n",
                        (void *)r.last_render_pass, (void *)r.last_framebuffer, src ? (void *)src->image : nullptr,
                        dst ? (void *)dst->image : nullptr, r.gl.read_framebuffer, r.gl.draw_framebuffer,
                        r.active_colour_view || r.active_depth_view ? 1 : 0);
        }
        // A blit with no image on either side is dropped without an error. The corners go on
        // unsorted, so the order that tells GL to mirror the picture is kept.
        if (src && dst)
            r.BlitImage(*src, *dst, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, filter == GL_LINEAR, depth);
    });
}

void APIENTRY e_glReadPixels(GLint x, GLint y, GLsizei width, GLsizei height, GLenum format, GLenum, void *pixels)
{
    run(id_glReadPixels, [&](Renderer &r) {
        const uint32_t fb = r.gl.read_framebuffer;
        // The requested format picks the attachment of the read framebuffer: depth for
        // GL_DEPTH_COMPONENT, colour for anything else.
        kivo::ImageRef image = format == GL_DEPTH_COMPONENT ? r.DepthImageOf(fb) : r.ColorImageOf(fb);
        if (!image || !pixels)
            return;
        check_readable(*image, format);
        // A framebuffer read is always from level 0. Both checks come before ReadImage, so a
        // refused request writes nothing to the caller's buffer.
        check_rect(*image, 0, x, y, width, height, "Vulkan read-back bounds");
        r.ReadImage(*image, x, y, width, height, format, pixels);
    });
}

void APIENTRY e_glFinish(void)
{
    // The same submit-and-wait step that KIVO_VK_SYNC adds after every draw, here at the caller's
    // request.
    run(id_glFinish, [&](Renderer &r) { r.SubmitAndRetire(); });
}

/* --- queries --- */

GLenum APIENTRY e_glGetError(void)
{
    // Whatever went wrong, the caller sees GL_INVALID_OPERATION; the text itself stays in
    // last_error, which this query only reads.
    return run_value<GLenum>(id_glGetError, GL_NO_ERROR, [&](Renderer &r) -> GLenum {
        return r.last_error.empty() ? GL_NO_ERROR : GL_INVALID_OPERATION;
    });
}

// The text has static storage, so the pointer stays valid after the call and can be returned even
// when there is no renderer.
const char kVendorString[] = "Kivo Engine native Vulkan";

const GLubyte *APIENTRY e_glGetString(GLenum name)
{
    return run_value<const GLubyte *>(id_glGetString, (const GLubyte *)kVendorString, [&](Renderer &r) {
        // Only GL_RENDERER gets the name of the Vulkan device; every other query gets the fixed
        // string. The device name sits in the renderer's own properties, so that pointer is good
        // only while the renderer exists.
        return (const GLubyte *)(name == GL_RENDERER ? r.properties.deviceName : kVendorString);
    });
}

GLboolean APIENTRY e_glIsEnabled(GLenum cap)
{
    return run_value<GLboolean>(id_glIsEnabled, GL_FALSE, [&](Renderer &r) -> GLboolean {
        const bool *flag = capability(r.gl, cap);
        // A capability that is not tracked is answered as disabled.
        return flag && *flag ? GL_TRUE : GL_FALSE;
    });
}

void APIENTRY e_glGetIntegerv(GLenum pname, GLint *data)
{
    run(id_glGetIntegerv, [&](Renderer &r) {
        if (!data)
            return;
        const kivo::GlState &gl = r.gl;
        // The viewport and the scissor box write four integers; the other cases write one. The
        // caller's array has to be large enough for the pname it asks for.
        switch (pname) {
        case GL_VIEWPORT:
            memcpy(data, gl.viewport, sizeof gl.viewport);
            break;
        case GL_SCISSOR_BOX:
            memcpy(data, gl.scissor, sizeof gl.scissor);
            break;
        case GL_TEXTURE_BINDING_2D:
            data[0] = (GLint)gl.textures[gl.active_unit];
            break;
        case GL_MAJOR_VERSION:
            data[0] = 4;
            break;
        case GL_MINOR_VERSION:
            data[0] = 5;
            break;
        case GL_ACTIVE_TEXTURE:
            data[0] = (GLint)(GL_TEXTURE0 + gl.active_unit);
            break;
        case GL_MAX_RENDERBUFFER_SIZE:
            // GL has one limit for both directions, so the smaller of the two Vulkan limits is
            // given: 16384 by 8192 would be answered as 8192.
            data[0] = (GLint)std::min(r.properties.limits.maxFramebufferWidth, r.properties.limits.maxFramebufferHeight);
            break;
        case GL_VERTEX_ARRAY_BINDING:
            data[0] = (GLint)gl.vertex_array;
            break;
        case GL_CURRENT_PROGRAM:
            data[0] = (GLint)gl.program;
            break;
        case GL_DRAW_FRAMEBUFFER_BINDING:
            data[0] = (GLint)gl.draw_framebuffer;
            break;
        case GL_READ_FRAMEBUFFER_BINDING:
            data[0] = (GLint)gl.read_framebuffer;
            break;
        case GL_MAX_SAMPLES:
            // Agrees with e_glRenderbufferStorageMultisample, which refuses more than one sample;
            // the two have to change together.
            data[0] = 1;
            break;
        default:
            data[0] = 0;
            break;
        }
    });
}

void APIENTRY e_glGetFloatv(GLenum pname, GLfloat *data)
{
    run(id_glGetFloatv, [&](Renderer &r) {
        if (!data)
            return;
        // The clear colour writes four floats, the other answers one. The device's anisotropy
        // limit applies only when the feature was enabled; otherwise the answer is 1, meaning no
        // anisotropic filtering. An unknown pname gives 1 as well, where glGetIntegerv gives 0.
        if (pname == GL_COLOR_CLEAR_VALUE)
            memcpy(data, r.gl.clear_colour, sizeof r.gl.clear_colour);
        else if (pname == GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT)
            data[0] = r.anisotropy_enabled ? r.properties.limits.maxSamplerAnisotropy : 1.0f;
        else
            data[0] = 1.0f;
    });
}

// Expanded from the same list as entry_names, so the index found by name there is the index of the
// function here.
const void *const entry_points[kEntryCount] = {
#define KIVO_VK_ENTRY_POINT(name) (const void *)&e_##name,
    KIVO_VK_GL_ENTRIES(KIVO_VK_ENTRY_POINT)
#undef KIVO_VK_ENTRY_POINT
};

} // namespace

// The match is exact and case-sensitive, and a name outside the list gives null, so the caller can
// tell that the entry is not provided. The search is linear, which suits a table filled once but
// not a lookup on each call.
void *vulkan_get_gl_proc(const char *name)
{
    if (!name)
        return nullptr;
    for (int i = 0; i < kEntryCount; i++)
        if (strcmp(name, entry_names[i]) == 0) {
            // From now on a failure in this entry is reported under its own name by label_of.
            handed_out[i] = true;
            return (void *)entry_points[i];
        }
    return nullptr;
}
