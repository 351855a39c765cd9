/*
 * vulkan_images.cpp: the emulated GL calls that make, fill, copy and clear
 * images: framebuffer attachments, textures and renderbuffers (each a
 * shared image or none), their sampling parameters, copies from the read
 * framebuffer, and glClear: depth and stencil with a clear inside a render
 * pass of their own, colour as a draw of a full-screen triangle, so that
 * it obeys the scissor and the colour mask and batches with the draws
 * after it.
 */
#include "vulkan/vulkan_local.h"

namespace kivo {

// Emulates GL image calls by mapping GL names to shared Vulkan images in the renderer's texture
// and renderbuffer maps. Storage calls replace a map entry and pass the old image to the current
// frame slot; clears and copies find their images through the framebuffer and texture bindings,
// then record into the current command buffer. A colour clear goes through Draw under temporarily
// changed GL state. Unsupported renderbuffer formats and mip levels out of range throw, while a
// missing image makes a clear, copy or parameter call return quietly.
VkFormat RenderbufferFormat(uint32_t internal_format)
{
    switch (internal_format) {
    case GL_RGBA8:
    case GL_RGB8:
        return VK_FORMAT_R8G8B8A8_UNORM;
    // A depth-only request shares the packed format and so gains stencil bits it did not ask for;
    // the 32-bit float pair below does the same.
    case GL_DEPTH_COMPONENT24:
    case GL_DEPTH24_STENCIL8:
        return VK_FORMAT_D24_UNORM_S8_UINT;
    case GL_DEPTH_COMPONENT32F:
    case GL_DEPTH32F_STENCIL8:
        return VK_FORMAT_D32_SFLOAT_S8_UINT;
    case GL_RGBA16F:
        return VK_FORMAT_R16G16B16A16_SFLOAT;
    default:
        throw std::runtime_error("Unsupported Vulkan renderbuffer format: " + std::to_string(internal_format));
    }
}

// An unlisted format falls back to four-byte RGBA here, where RenderbufferFormat would throw;
// GL_RGB8 therefore takes an alpha channel too.
VkFormat TextureFormat(uint32_t internal_format)
{
    switch (internal_format) {
    case GL_RGBA16F:
        return VK_FORMAT_R16G16B16A16_SFLOAT;
    case GL_DEPTH_COMPONENT32F:
    case GL_DEPTH32F_STENCIL8:
        return VK_FORMAT_D32_SFLOAT_S8_UINT;
    case GL_DEPTH24_STENCIL8:
        return VK_FORMAT_D24_UNORM_S8_UINT;
    default:
        return VK_FORMAT_R8G8B8A8_UNORM;
    }
}

ImageRef Renderer::AttachmentImage(uint32_t name, bool is_texture)
{
    if (name == 0)
        return nullptr;
    // Textures and renderbuffers number their names separately, so texture 5 and renderbuffer 5
    // are different images. The lookup uses find, which adds no entry for an unknown name.
    std::map<uint32_t, ImageRef> &map = is_texture ? textures : renderbuffers;
    auto found = map.find(name);
    return found == map.end() ? nullptr : found->second;
}

ImageRef Renderer::DepthImageOf(uint32_t framebuffer)
{
    // Framebuffer 0 reports no depth image, so Clear skips its depth and stencil part there.
    if (framebuffer == 0)
        return nullptr;
    const Framebuffer &f = framebuffers[framebuffer];
    return AttachmentImage(f.depth, f.depth_is_texture);
}

ImageRef Renderer::BoundTexture()
{
    // Name 0 gets no special treatment: an image that TexImage made with nothing bound sits under
    // key 0 and is found here.
    auto found = textures.find(gl.textures[gl.active_unit]);
    return found == textures.end() ? nullptr : found->second;
}

void Renderer::RetireImage(ImageRef image)
{
    // Moving the reference into the slot keeps the image alive after its map entry is replaced; a
    // null one is ignored, so callers need not test.
    if (image)
        current.retired_images.push_back(std::move(image));
}

VkRect2D Renderer::ScissorRect(const Image &colour) const
{
    VkRect2D r = {{0, 0}, {(uint32_t)colour.width, (uint32_t)colour.height}};
    if (!gl.scissor_test)
        return r;
    // The sums are taken in 64 bits so that a huge box cannot overflow. A box {-10, 20, 50, 30} on
    // a 640x480 image gives offset (0, 20) and extent 40x30.
    const int64_t x0 = std::max<int64_t>(gl.scissor[0], 0), y0 = std::max<int64_t>(gl.scissor[1], 0);
    const int64_t x1 = std::min<int64_t>((int64_t)gl.scissor[0] + gl.scissor[2], colour.width);
    const int64_t y1 = std::min<int64_t>((int64_t)gl.scissor[1] + gl.scissor[3], colour.height);
    // Vulkan takes no negative offset or extent. A box starting at x = 700 on a 640-wide image
    // ends up at offset 640 with width 0, since 640 - 700 is raised to 0.
    r.offset = {(int32_t)std::min<int64_t>(x0, colour.width), (int32_t)std::min<int64_t>(y0, colour.height)};
    r.extent = {(uint32_t)std::max<int64_t>(x1 - x0, 0), (uint32_t)std::max<int64_t>(y1 - y0, 0)};
    return r;
}

void Renderer::BeginPass(VkRenderPass pass, VkFramebuffer framebuffer, const Image &colour)
{
    VkRenderPassBeginInfo begin = {};
    begin.sType = VK_STRUCTURE_TYPE_RENDER_PASS_BEGIN_INFO;
    begin.renderPass = pass;
    begin.framebuffer = framebuffer;
    // The area ignores the scissor box, which the clear rectangle or the draw applies instead. The
    // caller must have closed any earlier pass and must end this one itself.
    begin.renderArea = {{0, 0}, {(uint32_t)colour.width, (uint32_t)colour.height}};
    vkCmdBeginRenderPass(current.command_buffer, &begin, VK_SUBPASS_CONTENTS_INLINE);
    stats.render_passes++;
}

// Vertices 0, 1 and 2 give p = (0,0), (2,0) and (0,2), hence positions (-1,-1), (3,-1) and (-1,3):
// one triangle that covers the whole viewport without a vertex buffer.
static const char *const clear_vertex_text =
    "#version 330 core\nvoid main(){vec2 p=vec2((gl_VertexID<<1)&2,gl_VertexID&2);gl_Position=vec4(p*2.-1.,0.,1.);}";
static const char *const clear_fragment_text =
    "#version 330 core\nuniform vec4 clear_value;out vec4 color;void main(){color=clear_value;}";

void Renderer::Clear(uint32_t mask)
{
    ImageRef colour = ColorImageOf(gl.draw_framebuffer);
    // The clear rectangle and the render area are sized from the colour image, so without one even
    // a depth clear does nothing.
    if (!colour)
        return;
    ImageRef depth = DepthImageOf(gl.draw_framebuffer);
    if (depth && (mask & (GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT))) {
        VkImageAspectFlags aspect = 0;
        // As in GL, a depth mask that is off protects depth from the clear. GlState holds no
        // stencil mask, so stencil is cleared to 0 whenever it is asked for.
        if ((mask & GL_DEPTH_BUFFER_BIT) && gl.depth_mask)
            aspect |= VK_IMAGE_ASPECT_DEPTH_BIT;
        if (mask & GL_STENCIL_BUFFER_BIT)
            aspect |= VK_IMAGE_ASPECT_STENCIL_BIT;
        const VkRect2D rect = ScissorRect(*colour);
        /* an empty box clears nothing, and must not discard either */
        if (aspect && rect.extent.width && rect.extent.height) {
            // The open pass has to end first, because these layout changes cannot be recorded
            // inside it.
            EndPassWithBarrier();
            TransitionImage(*colour, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
            TransitionImage(*depth, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
            VkRenderPass pass = GetRenderPass((uint32_t)colour->format, (uint32_t)depth->format, discard_next_clear);
            BeginPass(pass, GetFramebuffer(*colour, depth.get(), pass), *colour);
            // The request serves one clear. A clear that was skipped for an empty box or a masked
            // depth leaves it set for the next.
            discard_next_clear = false;
            VkClearAttachment attachment = {};
            attachment.aspectMask = aspect;
            attachment.clearValue.depthStencil = {gl.clear_depth, 0};
            const VkClearRect clear = {rect, 0, 1};
            vkCmdClearAttachments(current.command_buffer, 1, &attachment, 1, &clear);
            vkCmdEndRenderPass(current.command_buffer);
        }
    }
    if (!(mask & GL_COLOR_BUFFER_BIT))
        return;
    if (!clear_program) {
        // The program is built on the first colour clear and kept in the ordinary program map, so
        // Draw finds it by name like any other.
        clear_program = next_name++;
        Program &p = programs[clear_program];
        p.vertex_source = clear_vertex_text;
        p.fragment_source = clear_fragment_text;
        if (!p.Link())
            throw std::runtime_error(p.info_log);
    }
    // The whole state is copied so that both ways out, the normal one and the rethrow, put back
    // exactly what the caller had set.
    const GlState saved = gl;
    try {
        gl.program = clear_program;
        // The scissor test and colour mask are left as they are because a clear must obey them.
        // With the depth test off, the triangle leaves depth untouched.
        gl.blend = gl.depth_test = gl.cull_face = false;
        gl.viewport[0] = gl.viewport[1] = 0;
        gl.viewport[2] = colour->width;
        gl.viewport[3] = colour->height;
        // SetUniform writes to the current program, so this must follow the change of gl.program;
        // location 0 is the shader's single uniform.
        SetUniform(0, 1, 4, saved.clear_colour, false);
        Draw(GL_TRIANGLES, 0, 3);
    } catch (...) {
        gl = saved;
        throw;
    }
    gl = saved;
}

void Renderer::CopyTexSubImage(int32_t level, int32_t xoffset, int32_t yoffset, int32_t x, int32_t y, int32_t width,
                               int32_t height)
{
    ImageRef src = ColorImageOf(gl.read_framebuffer);
    ImageRef dst = BoundTexture();
    if (!src || !dst || width <= 0 || height <= 0)
        return;
    int32_t sx0 = x, sx1 = x + width, dx0 = xoffset, dx1 = xoffset + width;
    int32_t sy0 = y, sy1 = y + height, dy0 = yoffset, dy1 = yoffset + height;
    // Clipping moves both sides together: x = -8, width 32 and xoffset 0 on large enough images
    // become source 0..24 and destination 8..32.
    if (!ClipBlitAxis(sx0, sx1, src->width, dx0, dx1, MipExtent(dst->width, level)) ||
        !ClipBlitAxis(sy0, sy1, src->height, dy0, dy1, MipExtent(dst->height, level)))
        return;
    // vkCmdCopyImage does not convert between formats, so differing ones need a blit. BlitImage
    // takes no level, which is why a converted copy is limited to the base mip.
    if (src->format != dst->format) {
        if (level != 0)
            throw std::runtime_error("Converted framebuffer copy requires base mip");
        BlitImage(*src, *dst, sx0, sy0, sx1, sy1, dx0, dy0, dx1, dy1, false, false);
        return;
    }
    // Tested before anything is recorded, so a bad level throws with the open pass undisturbed.
    if (level < 0 || level >= dst->levels)
        throw std::runtime_error("Vulkan texture level out of range");
    EndPassWithBarrier();
    VkImageLayout src_layout = VK_IMAGE_LAYOUT_TRANSFER_SRC_OPTIMAL, dst_layout = VK_IMAGE_LAYOUT_TRANSFER_DST_OPTIMAL;
    // An image copied onto itself has one tracked layout, which must serve as source and
    // destination at once; GENERAL allows both.
    if (src->image == dst->image) {
        src_layout = dst_layout = VK_IMAGE_LAYOUT_GENERAL;
        TransitionImage(*src, VK_IMAGE_LAYOUT_GENERAL);
    } else {
        TransitionImage(*src, src_layout);
        TransitionImage(*dst, dst_layout);
    }
    VkImageCopy region = {};
    region.srcSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, 0, 0, 1};
    region.srcOffset = {sx0, sy0, 0};
    region.dstSubresource = {VK_IMAGE_ASPECT_COLOR_BIT, (uint32_t)level, 0, 1};
    region.dstOffset = {dx0, dy0, 0};
    // Clipping kept the copy at one to one, so the source's extent is also the destination's.
    region.extent = {(uint32_t)(sx1 - sx0), (uint32_t)(sy1 - sy0), 1};
    vkCmdCopyImage(current.command_buffer, src->image, src_layout, dst->image, dst_layout, 1, &region);
}

// Counts halvings of the longer side down to 1: 300x200 goes 300, 150, 75, 37, 18, 9, 4, 2, 1 and
// so has 9 levels.
static int32_t full_chain(int32_t width, int32_t height)
{
    int32_t levels = 1;
    for (int32_t side = std::max(width, height); side > 1; side >>= 1)
        levels++;
    return levels;
}

void Renderer::TexImage(int32_t level, uint32_t internal_format, int32_t width, int32_t height, uint32_t format,
                        uint32_t type, const void *data)
{
    ImageRef &entry = textures[gl.textures[gl.active_unit]];
    // Raising the generation marks images remembered per texture unit as out of date, since this
    // call may put another image behind the same name.
    texture_generation++;
    /* the video layer makes textures of no size: a texture without an image */
    if (width < 1 || height < 1) {
        RetireImage(std::move(entry));
        entry.reset();
        return;
    }
    /* Without data nothing is read, so any pixel type will do (the scene
     * targets give GL_FLOAT for their float and depth formats). */
    if (type != GL_UNSIGNED_BYTE && data)
        throw std::runtime_error("Unsupported Vulkan texture input type");
    const VkFormat vk_format = TextureFormat(internal_format);
    // A level other than 0 fills the image already there; level 0 reuses it only when size and
    // format match, and otherwise replaces it.
    const bool keep = entry && (level != 0 || (entry->width == width && entry->height == height &&
                                                entry->format == (int32_t)vk_format));
    if (!keep) {
        const int32_t levels = vk_format == VK_FORMAT_R8G8B8A8_UNORM ? full_chain(width, height) : 1;
        ImageRef made = CreateImage(width, height, vk_format, levels);
        if (entry) {
            // In GL the filters and wrap modes belong to the texture name, so they must outlive
            // the image being replaced.
            made->min_filter = entry->min_filter;
            made->mag_filter = entry->mag_filter;
            made->wrap_s = entry->wrap_s;
            made->wrap_t = entry->wrap_t;
        }
        RetireImage(std::move(entry));
        entry = made;
    }
    if (!data)
        return;
    if (vk_format != VK_FORMAT_R8G8B8A8_UNORM)
        throw std::runtime_error("HDR/depth textures are GPU-only targets");
    if (level < 0 || level >= entry->levels)
        throw std::runtime_error("Vulkan texture level out of range");
    // A smaller upload than the level is accepted, a larger one is not: level 2 of a 256-wide
    // image takes at most 64 pixels across.
    if (width > MipExtent(entry->width, level) || height > MipExtent(entry->height, level))
        throw std::runtime_error("Vulkan texture update bounds");
    UploadImage(*entry, level, 0, 0, width, height, format, data);
}

void Renderer::TexParameter(uint32_t name, int32_t value)
{
    ImageRef image = BoundTexture();
    if (!image)
        return;
    switch (name) {
    case GL_TEXTURE_MIN_FILTER:
        image->min_filter = value;
        break;
    case GL_TEXTURE_MAG_FILTER:
        image->mag_filter = value;
        break;
    case GL_TEXTURE_WRAP_S:
        image->wrap_s = value;
        break;
    case GL_TEXTURE_WRAP_T:
        image->wrap_t = value;
        break;
    case GL_TEXTURE_MAX_LEVEL:
        image->max_level = value;
        break;
    case GL_TEXTURE_MAX_ANISOTROPY_EXT:
        // Vulkan's sampler limit starts at 1, so zero and negative values are raised to it.
        image->max_anisotropy = std::max(value, 1);
        break;
    default:
        break;
    }
}

void Renderer::RenderbufferStorage(uint32_t internal_format, int32_t width, int32_t height)
{
    const VkFormat format = RenderbufferFormat(internal_format);
    ImageRef &entry = renderbuffers[gl.renderbuffer];
    // The new image is made before the old one is retired, so a failed creation leaves the old
    // storage in place. Framebuffers refer to it by name and pick up the replacement at their next
    // lookup.
    ImageRef made = CreateImage(width, height, format, 1);
    RetireImage(std::move(entry));
    entry = made;
}

} // namespace kivo
