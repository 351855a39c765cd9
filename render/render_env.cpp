/*
 * render_env.cpp: sphere-mapped environment images made on the GPU
 * without a read-back: six cube faces copied side by side into a strip
 * and folded into the sphere map by one full-screen triangle (the race
 * reflections), or four prepared images mixed by weights (the studio's).
 * The result is a VideoTexture the caller hands to the renderer as its
 * reflection source.
 */
#include "render/render_local.h"

#include <stdlib.h>
#include <string.h>

// Two kinds of EnvTarget share one output path. An atlas target has its strip filled by
// render_env_atlas_store_face, once for each face drawn, and render_env_atlas_compose then folds
// the strip into the output; a blend target gets its four images at creation and render_env_blend
// mixes them on each call. Both draw between env_pass, which redirects drawing to the output, and
// env_pass_end, which draws and goes back to the caller's framebuffer. The two programs are built
// on first need and shared by all targets through the static env.
const char render_env_vertex_text[] =
    "#version 330 core\nvoid main(){vec2 p=vec2((gl_VertexID<<1)&2,gl_VertexID&2);gl_Position=vec4(p*2.-1.,0.,1.);}\n";

// Each output pixel is a point on a mirror ball; R is the view direction reflected there and D the
// same direction in world axes. The centre gives R = (0,0,1), so D = -forward; points outside the
// disc are pulled to the rim, which keeps the square root real and gives D = forward. The face
// with the largest dot product wins, the lower index on a tie. Filtering is done by hand and
// clamped inside that face, so neighbours in the strip never mix: with face_size 4 and qx = 0, fx
// is 1.5 and texels 1 and 2 count half each.
const char render_env_atlas_fragment_text[] =
    "#version 330 core\nuniform sampler2D atlas; uniform vec3 right,up,forward; uniform int face_size,map_size;out vec4 "
    "color;const vec3 "
    "F[6]=vec3[6](vec3(1,0,0),vec3(-1,0,0),vec3(0,0,1),vec3(0,0,-1),vec3(0,1,0),vec3(0,-1,0));const vec3 "
    "U[6]=vec3[6](vec3(0,1,0),vec3(0,1,0),vec3(0,1,0),vec3(0,1,0),vec3(0,0,-1),vec3(0,0,1));vec3 get(int face,int "
    "x,int y){return texelFetch(atlas,ivec2(face*face_size+x,face_size-1-y),0).rgb*255.;}void main(){vec2 "
    "p=gl_FragCoord.xy; float mx=(p.x/float(map_size)-.5)*2.;float my=-(p.y/float(map_size)-.5)*2.; float "
    "m2=mx*mx+my*my;if(m2>1.){float k=1./sqrt(m2);mx*=k;my*=k;m2=1.;}float nz=sqrt(1.-m2);vec3 "
    "R=vec3(2.*nz*mx,2.*nz*my,2.*nz*nz-1.);vec3 D=R.x*right+R.y*up-R.z*forward;int best=0;float big=-1.;for(int "
    "i=0;i<6;i++){float q=dot(D,F[i]);if(q>big){big=q;best=i;}}vec3 rr=cross(F[best],U[best]);float "
    "qx=dot(D,rr)/big,qy=dot(D,U[best])/big;float halfsize=float(face_size)/2.;float "
    "fx=clamp(halfsize+qx*halfsize-.5,0.,float(face_size-1));float fy=clamp(halfsize-qy*halfsize-.5,0.,float(face_size-"
    "1));int x0=int(fx),y0=int(fy),x1=min(x0+1,face_size-1),y1=min(y0+1,face_size-1);float "
    "wx=fx-float(x0),wy=fy-float(y0);vec3 a=get(best,x0,y0)*(1.-wx)+get(best,x1,y0)*wx;vec3 "
    "b=get(best,x0,y1)*(1.-wx)+get(best,x1,y1)*wx;color=vec4(floor(clamp(a*(1.-wy)+b*wy+.5,0.,255.))/255.,1.);}\n";

// The sum is cut down, not rounded as in the atlas program: 101 and 100 at weights 0.5 each give
// 100.5 and are stored as 100. Weights are not normalised, so a total above 1 can saturate at 255,
// and an image with a weight of zero or less is not read.
const char render_env_blend_fragment_text[] =
    "#version 330 core\nuniform sampler2D a,b,c,d; uniform vec4 weights; out vec4 color;void main(){ivec2 "
    "p=ivec2(gl_FragCoord.xy); vec3 "
    "v=vec3(0.);if(weights.x>0.)v+=texelFetch(a,p,0).rgb*255.*weights.x;if(weights.y>0.)v+=texelFetch(b,p,0).rgb*255.*"
    "weights.y;if(weights.z>0.)v+=texelFetch(c,p,0).rgb*255.*weights.z;if(weights.w>0.)v+=texelFetch(d,p,0).rgb*255.*"
    "weights.w;color=vec4(floor(clamp(v,0.,255.))/255.,1.);}\n";

typedef struct EnvPrograms {
    GLuint blend, atlas;
    GLint blend_images[4], blend_weights;
    GLint atlas_image, atlas_right, atlas_up, atlas_forward, atlas_face_size, atlas_map_size;
    // Set after one failed build and never cleared, so later calls give up at once instead of
    // compiling again.
    int failed;
} EnvPrograms;

static EnvPrograms env;

int render_init_env_programs(void)
{
    if (env.blend && env.atlas)
        return 1;
    if (env.failed)
        return 0;
    env.blend = video_build_program(render_env_vertex_text, render_env_blend_fragment_text);
    env.atlas = env.blend ? video_build_program(render_env_vertex_text, render_env_atlas_fragment_text) : 0;
    // Both programs exist or neither does: if the atlas program fails, the finished blend program
    // is deleted too, and blend targets are then refused as well.
    if (!env.atlas) {
        if (env.blend)
            gl.glDeleteProgram(env.blend);
        env.blend = 0;
        env.failed = 1;
        return 0;
    }
    static const char *const names[4] = {"a", "b", "c", "d"};
    for (int i = 0; i < 4; i++)
        env.blend_images[i] = gl.glGetUniformLocation(env.blend, names[i]);
    env.blend_weights = gl.glGetUniformLocation(env.blend, "weights");
    env.atlas_image = gl.glGetUniformLocation(env.atlas, "atlas");
    env.atlas_right = gl.glGetUniformLocation(env.atlas, "right");
    env.atlas_up = gl.glGetUniformLocation(env.atlas, "up");
    env.atlas_forward = gl.glGetUniformLocation(env.atlas, "forward");
    env.atlas_face_size = gl.glGetUniformLocation(env.atlas, "face_size");
    env.atlas_map_size = gl.glGetUniformLocation(env.atlas, "map_size");
    return 1;
}

// Reads the pointer stored at the very start of the record, so it is valid only for a record whose
// first member is a pointer.
void *render_first_member(const void *record)
{
    return record ? *(void *const *)record : NULL;
}

// With pixels NULL the storage is allocated but its contents are undefined until something is
// drawn or copied in. Otherwise pixels must hold width * height * 4 bytes. The new texture stays
// bound on unit 0, and the caller owns the name; 0 means a size below 1.
uint32_t render_create_rgba_texture(int width, int height, const uint8_t *pixels)
{
    if (width < 1 || height < 1)
        return 0;
    GLuint name = 0;
    gl.kivo_glGenTextures(1, &name);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, name);
    gl.kivo_glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    gl.kivo_glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels);
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    // There is only level 0, and the default minifying filter expects mipmaps; without this the
    // texture would be incomplete.
    gl.kivo_glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    return name;
}

/* A colour framebuffer on one texture, the one bound before rebound; 1
 * when complete. */
static int attach(GLuint *framebuffer, GLuint texture)
{
    GLint draw = 0, read = 0;
    // Draw and read bindings can differ and GL_FRAMEBUFFER replaces both, so each is saved and put
    // back by itself.
    gl.kivo_glGetIntegerv(GL_DRAW_FRAMEBUFFER_BINDING, &draw);
    gl.kivo_glGetIntegerv(GL_READ_FRAMEBUFFER_BINDING, &read);
    gl.glGenFramebuffers(1, framebuffer);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, *framebuffer);
    gl.glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, texture, 0);
    int complete = gl.glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    gl.glBindFramebuffer(GL_DRAW_FRAMEBUFFER, (GLuint)draw);
    gl.glBindFramebuffer(GL_READ_FRAMEBUFFER, (GLuint)read);
    return complete;
}

// Releases blend targets as well as atlases, and also half-built ones: calloc leaves every handle
// not yet made at zero. The output texture belongs to the target, so the caller must stop using it
// as a reflection source first.
void render_free_env_atlas(EnvTarget *t)
{
    if (!t)
        return;
    video_free_texture(t->output);
    if (t->output_framebuffer)
        gl.glDeleteFramebuffers(1, &t->output_framebuffer);
    if (t->strip_framebuffer)
        gl.glDeleteFramebuffers(1, &t->strip_framebuffer);
    for (GLuint &source : t->sources)
        if (source)
            gl.kivo_glDeleteTextures(1, &source);
    free(t);
}

EnvTarget *render_create_env_target(int width, int height)
{
    if (!render_init_env_programs() || width < 1 || height < 1)
        return NULL;
    EnvTarget *t = (EnvTarget *)calloc(1, sizeof *t);
    if (!t)
        return NULL;
    t->width = width;
    t->height = height;
    t->output = video_create_texture(width, height, NULL);
    if (!t->output || !attach(&t->output_framebuffer, video_texture_name(t->output))) {
        render_free_env_atlas(t);
        return NULL;
    }
    return t;
}

EnvTarget *render_create_env_atlas(int face_size, int map_size)
{
    if (face_size < 1)
        return NULL;
    EnvTarget *t = render_create_env_target(map_size, map_size);
    if (!t)
        return NULL;
    t->face_size = face_size;
    // The strip holds the faces in the order of the shader's F table, +x, -x, +z, -z, +y, -y. With
    // face_size 128 it is 768 x 128 and face 2 starts at x = 256.
    t->sources[0] = render_create_rgba_texture(6 * face_size, face_size, NULL);
    if (!t->sources[0] || !attach(&t->strip_framebuffer, t->sources[0])) {
        render_free_env_atlas(t);
        return NULL;
    }
    return t;
}

// All four images must have the output's size, since the shader fetches them at the output's own
// pixel coordinates without scaling.
EnvTarget *render_create_env_blend(int width, int height, const uint8_t *images[4])
{
    if (!images)
        return NULL;
    EnvTarget *t = render_create_env_target(width, height);
    if (!t)
        return NULL;
    for (int i = 0; i < 4; i++) {
        t->sources[i] = render_create_rgba_texture(width, height, images[i]);
        if (!t->sources[i]) {
            render_free_env_atlas(t);
            return NULL;
        }
    }
    return t;
}

void render_env_atlas_store_face(EnvTarget *t, int face)
{
    if (!t || !t->strip_framebuffer || face < 0 || face > 5)
        return;
    // Call this while the face is still open, in place of render_end_face. The open face must have
    // been begun with the target's face_size, because the copy is as wide as the open face while
    // its position comes from the target. The copy changes the framebuffer bindings, and
    // render_end_face then restores the saved target.
    render_blit_face(t->strip_framebuffer, face * t->face_size);
    render_end_face(NULL);
}

/* One full-screen triangle into the output with the bound program. */
static void env_pass(EnvTarget *t, GLuint program)
{
    // Quads still queued belong to the caller's framebuffer, so they are flushed before the
    // binding changes.
    video_flush_quads();
    t->saved_framebuffer = (int32_t)video_current_framebuffer();
    gl.glBindFramebuffer(GL_FRAMEBUFFER, t->output_framebuffer);
    gl.kivo_glViewport(0, 0, t->width, t->height);
    gl.kivo_glDisable(GL_SCISSOR_TEST);
    gl.kivo_glDisable(GL_DEPTH_TEST);
    gl.kivo_glDisable(GL_BLEND);
    gl.kivo_glDisable(GL_CULL_FACE);
    gl.kivo_glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    // Uniform calls act on the current program, so the callers set theirs after env_pass and
    // before env_pass_end.
    gl.glUseProgram(program);
    gl.glBindVertexArray(render_empty_vertex_array());
}

// Draws without vertex data: ids 0, 1 and 2 become (-1,-1), (3,-1) and (-1,3), a triangle that
// covers the whole viewport. Only the framebuffer and the active unit are put back; viewport,
// program, vertex array and the disabled tests stay as the pass left them.
static void env_pass_end(EnvTarget *t)
{
    gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.glBindFramebuffer(GL_FRAMEBUFFER, (GLuint)t->saved_framebuffer);
}

void render_env_atlas_compose(EnvTarget *t, const float right[3], const float up[3], const float forward[3])
{
    // A blend target also has sources[0], but its face_size is 0, so it is turned away here.
    if (!t || !t->sources[0] || !t->face_size || !right || !up || !forward || !render_init_env_programs())
        return;
    env_pass(t, env.atlas);
    gl.kivo_glActiveTexture(GL_TEXTURE0);
    gl.kivo_glBindTexture(GL_TEXTURE_2D, t->sources[0]);
    gl.glUniform1i(env.atlas_image, 0);
    gl.glUniform3fv(env.atlas_right, 1, right);
    gl.glUniform3fv(env.atlas_up, 1, up);
    gl.glUniform3fv(env.atlas_forward, 1, forward);
    gl.glUniform1i(env.atlas_face_size, t->face_size);
    gl.glUniform1i(env.atlas_map_size, t->width);
    env_pass_end(t);
}

void render_env_blend(EnvTarget *t, const float weights[4])
{
    // The images are made in order, so a fourth one means all four are there; an atlas target
    // fills only the first.
    if (!t || !weights || !t->sources[3] || !render_init_env_programs())
        return;
    env_pass(t, env.blend);
    for (int i = 0; i < 4; i++) {
        gl.kivo_glActiveTexture(GL_TEXTURE0 + (GLenum)i);
        gl.kivo_glBindTexture(GL_TEXTURE_2D, t->sources[i]);
        gl.glUniform1i(env.blend_images[i], i);
    }
    gl.glUniform4fv(env.blend_weights, 1, weights);
    env_pass_end(t);
}
