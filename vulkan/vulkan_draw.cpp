/*
 * vulkan_draw.cpp: the draw path. One glDrawArrays or glDrawRangeElements
 * becomes commands in the current frame slot's command buffer: buffer
 * storage and vertex arrays as GL keeps them, the per-draw copy of the
 * program's uniform shadow into the staging arena (addressed by the
 * dynamic offset), vertex data from device-local copies of static buffers
 * or streamed through the arena, the descriptor set of the block and the
 * bound textures, the render pass continued or begun, and the command
 * buffer's state bound only where it changes.
 */
#include "vulkan/vulkan_local.h"

#include <string.h>

namespace kivo {

// Carries an element range from DrawIndexed to RecordDraw, which takes a null pointer to mean an
// array draw. DrawIndexed checks the range against the buffer's size before passing it on, so
// RecordDraw copies from it without a second check.
struct Renderer::IndexRange {
    uint32_t buffer;  /* GL name of the element buffer */
    uint64_t offset;  /* bytes into it */
    int32_t count;    /* indices */
    VkIndexType type;
    uint32_t size;    /* bytes of one index */
};

// Rounds up to the next multiple of 16 by adding 15 and clearing the low four bits: 0 stays 0, 16
// stays 16 and 17 becomes 32.
static VkDeviceSize align16(VkDeviceSize v)
{
    return (v + 15) & ~(VkDeviceSize)15;
}

static int64_t element_size(const VertexAttrib &a)
{
    return a.type == GL_FLOAT ? 4 : 1;
}

/* --- buffers and vertex arrays --- */

uint32_t &Renderer::BufferBinding(uint32_t target)
{
    if (target == GL_ELEMENT_ARRAY_BUFFER)
        return BoundVertexArray().element_buffer;
    return gl.buffer;
}

// Replaces the whole storage. The device copy is retired first because it holds the old bytes; the
// usage hint is only noted here, and draws ask StaticVertexBuffer for a copy later. Null data
// leaves the new storage zeroed.
void Renderer::BufferData(uint32_t target, int64_t size, const void *data, uint32_t usage)
{
    if (size < 0)
        throw std::runtime_error("Vulkan buffer size");
    const uint32_t name = BufferBinding(target);
    RetireDeviceBuffer(name);
    static_flags[name] = usage == GL_STATIC_DRAW;
    Buffer &b = buffers[name];
    b.bytes.assign((size_t)size, 0);
    if (data && size > 0)
        memcpy(b.bytes.data(), data, (size_t)size);
    // The cached largest index was computed from the old bytes, so MaxIndex has to scan again.
    b.max_index_known = false;
}

void Renderer::BufferSubData(uint32_t target, int64_t offset, int64_t size, const void *data)
{
    const uint32_t name = BufferBinding(target);
    Buffer &b = buffers[name];
    // Both values are known to be non-negative when they are added, so the unsigned 64-bit sum
    // cannot wrap.
    if (offset < 0 || size < 0 || (uint64_t)offset + (uint64_t)size > b.bytes.size())
        throw std::runtime_error("Vulkan buffer update bounds");
    // An update after a device copy was made drops the copy and clears the static flag until the
    // next BufferData sets it again. An update before any copy exists leaves the flag alone, so a
    // buffer created with null data and then filled in pieces still counts as static.
    if (device_buffers.count(name)) {
        RetireDeviceBuffer(name);
        static_flags[name] = false;
    }
    if (data && size > 0)
        memcpy(b.bytes.data() + offset, data, (size_t)size);
    b.max_index_known = false;
}

// Vertex arrays may still hold the name afterwards. RecordDraw then finds no entry and treats the
// attribute's storage as empty, and DrawIndexed sees an element buffer of zero bytes.
void Renderer::DeleteBuffer(uint32_t name)
{
    if (!buffers.count(name) && !static_flags.count(name))
        return;
    RetireDeviceBuffer(name);
    buffers.erase(name);
    static_flags.erase(name);
}

// Records the layout together with the buffer bound at this moment, as GL does; binding another
// buffer later does not move the attribute. The enabled flag is not touched.
void Renderer::VertexAttribPointer(uint32_t index, int32_t size, uint32_t type, bool normalized, int integer,
                                   int32_t stride, uint64_t pointer)
{
    if (index >= kVertexAttribs)
        throw std::out_of_range("Vulkan vertex attribute index");
    VertexAttrib &a = BoundVertexArray().attribs[index];
    a.size = size;
    a.stride = stride;
    a.type = type;
    a.normalized = normalized;
    // A negative value means the caller has nothing to say about integer input, and the earlier
    // setting stays.
    if (integer >= 0)
        a.integer = integer != 0;
    a.offset = pointer;
    a.buffer = gl.buffer;
}

/* --- drawing --- */

void Renderer::Draw(uint32_t mode, int32_t first, int32_t count)
{
    // RecordDraw computes count - 1 and relies on count being at least 1.
    if (count < 1)
        return;
    RecordDraw(mode, first, count, nullptr);
}

// Returns the largest index of a range and remembers the answer for one range per buffer, so
// repeating the same indexed draw costs no scan. The caller must have checked the bounds and the
// type: nothing is checked here, and a type other than GL_UNSIGNED_SHORT is read as 32 bits. For
// the indices 0, 1, 2, 2, 1, 3 the result is 3.
uint32_t Renderer::MaxIndex(Buffer &b, uint64_t offset, int32_t count, uint32_t type)
{
    if (b.max_index_known && b.max_index_offset == offset && b.max_index_count == count && b.max_index_type == type)
        return b.max_index;
    uint32_t top = 0;
    const uint8_t *p = b.bytes.data() + offset;
    if (type == GL_UNSIGNED_SHORT) {
        for (int32_t i = 0; i < count; i++) {
            uint16_t v;
            // The offset need not be a multiple of the index size, so the value is copied out
            // instead of being read through a cast pointer.
            memcpy(&v, p + 2 * (size_t)i, 2);
            top = v > top ? v : top;
        }
    } else {
        for (int32_t i = 0; i < count; i++) {
            uint32_t v;
            memcpy(&v, p + 4 * (size_t)i, 4);
            top = v > top ? v : top;
        }
    }
    b.max_index_known = true;
    b.max_index_offset = offset;
    b.max_index_count = count;
    b.max_index_type = type;
    b.max_index = top;
    return top;
}

/* The vertices the indices reach, 0 to the largest index, go through the
 * same path as an array draw of that many from vertex 0. */
void Renderer::DrawIndexed(uint32_t mode, int32_t count, uint32_t type, uint64_t offset)
{
    if (count < 1)
        return;
    if (type != GL_UNSIGNED_SHORT && type != GL_UNSIGNED_INT)
        throw std::runtime_error("Unsupported Vulkan index type");
    IndexRange range;
    range.buffer = BoundVertexArray().element_buffer;
    range.offset = offset;
    range.count = count;
    range.type = type == GL_UNSIGNED_SHORT ? VK_INDEX_TYPE_UINT16 : VK_INDEX_TYPE_UINT32;
    range.size = type == GL_UNSIGNED_SHORT ? 2 : 4;
    // A missing buffer counts as zero bytes. Since count is at least 1, the check below then
    // throws, which is why found can be dereferenced after it.
    auto found = buffers.find(range.buffer);
    const uint64_t have = found == buffers.end() ? 0 : found->second.bytes.size();
    const uint64_t bytes = (uint64_t)count * range.size;
    // Testing offset first keeps have - offset from wrapping below zero. With 100 bytes and an
    // offset of 88, six 16-bit indices fit exactly and seven do not.
    if (offset > have || have - offset < bytes)
        throw std::runtime_error("Vulkan index buffer bounds");
    const uint32_t top = MaxIndex(found->second, offset, count, type);
    // The vertex count passed on is top + 1 and has to fit in an int32_t.
    if (top >= (uint32_t)INT32_MAX)
        throw std::runtime_error("Vulkan vertex attribute bounds");
    RecordDraw(mode, 0, (int32_t)top + 1, &range);
}

// Turns one draw into commands. The order of the steps matters: whatever can throw on bad bounds
// comes before the staging reservation, and whatever can end the render pass comes before the pass
// is continued or begun.
void Renderer::RecordDraw(uint32_t mode, int32_t first, int32_t count, const IndexRange *indices)
{
    /* 1. statistics of the request */
    Program *program = CurrentProgram();
    {
        // Buckets outside 0 to 4 are counted as kBucketOther. The index into bucket_draws is
        // rotated, so bucket 1 lands in element 0 and bucket 0 in element 4, while
        // program_bucket_draws uses the bucket unrotated.
        const int b = bucket >= 0 && bucket <= 4 ? bucket : kBucketOther;
        stats.bucket_draws[(b + 4) % 5]++;
        if (program && program->link_id >= 0 && program->link_id < (int32_t)kProgramStats) {
            stats.program_draws[program->link_id]++;
            stats.program_bucket_draws[program->link_id][b]++;
        }
    }
    const bool timing = switches.draw_timing;
    uint64_t t0 = timing ? SDL_GetPerformanceCounter() : 0;

    /* 2. nothing to draw with, or into */
    if (!program || !program->linked)
        return;
    // For framebuffer 0 this may drain both slots and replace the default image after a size
    // change, so it has to run before this draw reserves or records anything.
    ImageRef colour = ColorImageOf(gl.draw_framebuffer);
    if (!colour)
        return;
    ImageRef depth = DepthImageOf(gl.draw_framebuffer);
    /* GL draws nothing through an empty viewport; Vulkan takes none */
    if (gl.viewport[2] <= 0 || gl.viewport[3] <= 0)
        return;

    VertexArray &va = BoundVertexArray();
    // With repeat_commands set, the shortcuts that skip redundant binds and reuse the constant
    // attribute are turned off.
    const bool repeat = switches.repeat_commands;
    // Only inputs the program reads matter below; an enabled attribute it ignores is neither
    // checked nor uploaded. The highest one read decides how many bindings are bound.
    bool read[kVertexAttribs];
    int highest = -1;
    for (int k = 0; k < (int)kVertexAttribs; k++) {
        read[k] = program->used_inputs[k];
        if (read[k])
            highest = k;
    }

    /* 3. device-local copies of static buffers */
    GpuBuffer *copies[kVertexAttribs] = {};
    for (int k = 0; k < (int)kVertexAttribs; k++) {
        if (!read[k] || !va.attribs[k].enabled)
            continue;
        // Attributes that share a buffer share one lookup: the first of them asks for the copy and
        // the later ones take its answer, even when that is null.
        int earlier = -1;
        for (int j = 0; j < k && earlier < 0; j++)
            if (read[j] && va.attribs[j].enabled && va.attribs[j].buffer == va.attribs[k].buffer)
                earlier = j;
        copies[k] = earlier >= 0 ? copies[earlier] : StaticVertexBuffer(va.attribs[k].buffer);
    }

    /* 4. first-vertex mode and the streamed/resident counts */
    bool first_vertex = !repeat && !program->uses_vertex_id && !indices;
    bool any_enabled = false, all_resident = true;
    for (int k = 0; k < (int)kVertexAttribs; k++) {
        if (!read[k] || !va.attribs[k].enabled)
            continue;
        any_enabled = true;
        // One streamed attribute rules the mode out for the whole draw, because a streamed copy
        // begins at vertex first and not at vertex 0.
        if (!copies[k]) {
            all_resident = false;
            first_vertex = false;
        }
    }
    // A draw that reads no enabled attribute is counted in neither group.
    if (!all_resident)
        stats.streamed_draws++;
    else if (any_enabled)
        stats.resident_draws++;

    /* 5. bounds (before anything is reserved, in 64 bits) and aliases of
     * streamed attributes; a streamed copy holds every byte its
     * attributes read */
    int alias[kVertexAttribs];
    int64_t copy_bytes[kVertexAttribs] = {};
    const Buffer *storage[kVertexAttribs] = {};
    static const Buffer empty;
    for (int k = 0; k < (int)kVertexAttribs; k++) {
        alias[k] = -1;
        if (!read[k] || !va.attribs[k].enabled)
            continue;
        const VertexAttrib &a = va.attribs[k];
        auto found = buffers.find(a.buffer);
        storage[k] = found == buffers.end() ? &empty : &found->second;
        const int64_t S = (int64_t)storage[k]->bytes.size(), stride = EffectiveStride(a);
        // Once offset is known to be no larger than the storage, it can join the signed sums below
        // without changing value.
        if (first < 0 || stride < 0 || a.size < 0 || a.offset > (uint64_t)S)
            throw std::runtime_error("Vulkan vertex attribute bounds");
        // F is where vertex first begins, and reach is how far past F the last vertex is read.
        // With first 10, count 3, stride 20 and three floats at offset 8, F is 200 and reach is 40
        // + 12 + 8 = 60, so the buffer needs at least 260 bytes.
        const int64_t F = (int64_t)first * stride;
        const int64_t reach = (int64_t)(count - 1) * stride + (int64_t)a.size * element_size(a) + (int64_t)a.offset;
        if (S < F || S - F < reach)
            throw std::runtime_error("Vulkan vertex attribute bounds");
        // Attributes with the same buffer and stride are interleaved parts of one block and share
        // a single copy. The search takes the lowest match, so an alias always points at an
        // attribute that is not itself an alias.
        for (int j = 0; j < k && alias[k] < 0; j++)
            if (read[j] && va.attribs[j].enabled && va.attribs[j].buffer == a.buffer &&
                EffectiveStride(va.attribs[j]) == stride)
                alias[k] = j;
        if (copies[k])
            continue;
        const int root = alias[k] >= 0 ? alias[k] : k;
        // The root's copy grows to the largest need among its aliases. Whole strides are asked
        // for, but the buffer may end right after the last vertex's data: with stride 32, count 4
        // and 108 bytes left, 128 is cut to 108. The bounds check guarantees that the cut never
        // goes below a reach.
        copy_bytes[root] = std::max(copy_bytes[root], std::max((int64_t)count * stride, reach));
        copy_bytes[root] = std::min(copy_bytes[root], S - F);
    }

    /* 6. one staging reservation: the uniform block, then the vertices */
    const size_t shadow = program->uniform_shadow.size();
    // The total must cover every piece written below. Each piece is followed by at most 15 bytes
    // of padding, which the extra 16 per attribute and for the indices pays for. New data written
    // in step 7 needs its share added here.
    VkDeviceSize reserve = shadow + 512;
    for (int k = 0; k < (int)kVertexAttribs; k++) {
        if (!read[k])
            continue;
        reserve += 16;
        if (!va.attribs[k].enabled)
            reserve += 16;
        else if (!copies[k] && alias[k] < 0)
            reserve += (VkDeviceSize)copy_bytes[k];
    }
    GpuBuffer *index_copy = nullptr;
    bool stream_indices = false;
    if (indices) {
        // Vulkan wants the index buffer offset to be a multiple of the index size. A range that
        // breaks this is streamed instead, which puts it at an aligned place in the arena.
        index_copy = indices->offset % indices->size == 0 ? StaticVertexBuffer(indices->buffer) : nullptr;
        stream_indices = !index_copy;
        if (stream_indices)
            reserve += (VkDeviceSize)indices->count * indices->size + 16;
    }
    // O becomes the dynamic offset of the uniform block, so it has to meet the device's limit as
    // well as the 16 bytes the vertex data is laid out with.
    const VkDeviceSize alignment = std::max<VkDeviceSize>(16, properties.limits.minUniformBufferOffsetAlignment);
    const VkDeviceSize O = AllocateStaging(reserve, alignment);
    uint8_t *arena = StagingPointer(0);
    memcpy(arena + O, program->uniform_shadow.data(), shadow);
    stats.buffer_updates++;
    stats.uniform_upload_bytes += shadow;
    VkDeviceSize at = O + align16(shadow);

    /* 7. vertex bindings */
    VkBuffer vertex_buffers[kVertexAttribs];
    VkDeviceSize offsets[kVertexAttribs] = {};
    // Bindings are bound as one run from 0 to the highest input, so a gap in between needs a real
    // buffer too. Gaps get the staging buffer at offset 0.
    for (int k = 0; k < (int)kVertexAttribs; k++)
        vertex_buffers[k] = current.staging.buffer;
    for (int k = 0; k < (int)kVertexAttribs; k++) {
        if (!read[k])
            continue;
        offsets[k] = at;
        const VertexAttrib &a = va.attribs[k];
        if (!a.enabled) {
            // Disabled attributes read (0, 0, 0, 1). One copy in the arena serves later draws as
            // well, until RetireFrame resets the cursor and the arena starts over.
            if (cursor.constant_attribute >= 0 && !repeat) {
                offsets[k] = (VkDeviceSize)cursor.constant_attribute;
            } else {
                static const float constant[4] = {0.0f, 0.0f, 0.0f, 1.0f};
                memcpy(arena + at, constant, 16);
                stats.buffer_updates++;
                cursor.constant_attribute = (int64_t)at;
                at += 16;
            }
            continue;
        }
        const int64_t F = (int64_t)first * EffectiveStride(a);
        if (copies[k]) {
            vertex_buffers[k] = copies[k]->buffer;
            // Without first-vertex mode the offset itself moves on to vertex first, and the draw
            // starts at 0.
            offsets[k] = a.offset + (first_vertex ? 0 : (VkDeviceSize)F);
        } else if (alias[k] < 0) {
            const size_t n = (size_t)copy_bytes[k];
            // The copy starts at F, so vertex first of the source becomes vertex 0 of the copy.
            memcpy(arena + at, storage[k]->bytes.data() + F, n);
            stats.buffer_updates++;
            stats.vertex_upload_bytes += n;
            offsets[k] = at + a.offset;
            at += align16(n);
        } else {
            // The root has a lower number, so its offset is already set. Taking the root's own
            // offset off gives the start of the shared copy: a root with offset 4 placed at 1028
            // means a start of 1024, and an alias with offset 12 reads from 1036.
            const int j = alias[k];
            offsets[k] = offsets[j] - va.attribs[j].offset + a.offset;
        }
    }
    VkBuffer index_buffer = VK_NULL_HANDLE;
    VkDeviceSize index_offset = 0;
    if (indices) {
        if (stream_indices) {
            const size_t n = (size_t)indices->count * indices->size;
            memcpy(arena + at, buffers[indices->buffer].bytes.data() + indices->offset, n);
            stats.buffer_updates++;
            stats.vertex_upload_bytes += n;
            index_buffer = current.staging.buffer;
            index_offset = at;
        } else {
            index_buffer = index_copy->buffer;
            index_offset = indices->offset;
        }
    }

    /* 8. the descriptor set */
    uint64_t t1 = timing ? SDL_GetPerformanceCounter() : 0;
    // This may end the render pass to change the layout of a sampled image, so it must come before
    // the test of the active attachments below, which then begins a new pass.
    VkDescriptorSet set = AcquireDescriptorSet(*program);
    uint64_t t2 = timing ? SDL_GetPerformanceCounter() : 0;

    /* 9. the render pass: continued while the attachments stay */
    VkRenderPass render_pass = GetRenderPass((uint32_t)colour->format, depth ? (uint32_t)depth->format : 0, false);
    const VkImageView depth_view = depth ? depth->attachment_view : VK_NULL_HANDLE;
    // EndRenderPass clears both active views, so a pass ended for any reason is begun again here
    // even when the attachments are the same.
    if (colour->attachment_view != active_colour_view || depth_view != active_depth_view) {
        // This also makes sure a command buffer is being recorded. The layout changes have to be
        // recorded between the two passes, not inside one.
        EndPassWithBarrier();
        TransitionImage(*colour, VK_IMAGE_LAYOUT_COLOR_ATTACHMENT_OPTIMAL);
        if (depth)
            TransitionImage(*depth, VK_IMAGE_LAYOUT_DEPTH_STENCIL_ATTACHMENT_OPTIMAL);
        VkFramebuffer framebuffer = GetFramebuffer(*colour, depth.get(), render_pass);
        last_render_pass = render_pass;
        last_framebuffer = framebuffer;
        if (pass_pool) {
            // The label gives size, formats and program, as in "pass 640x480 f37 p5" for a pass
            // without depth.
            std::string label = "pass " + std::to_string(colour->width) + "x" + std::to_string(colour->height) + " f" +
                                std::to_string(colour->format);
            if (depth)
                label += " d" + std::to_string(depth->format);
            label += " p" + std::to_string(gl.program);
            WriteTimestamp(label);
        }
        BeginPass(render_pass, framebuffer, *colour);
        active_colour_view = colour->attachment_view;
        active_depth_view = depth_view;
    }

    /* 10. the pipeline */
    VkPipeline pipeline = GetPipeline(*program, render_pass, mode);
    uint64_t t3 = timing ? SDL_GetPerformanceCounter() : 0;

    /* 11. viewport (not flipped) and scissor */
    const float viewport[6] = {(float)gl.viewport[0], (float)gl.viewport[1], (float)gl.viewport[2],
                               (float)gl.viewport[3], 0.0f, 1.0f};
    const VkRect2D box = ScissorRect(*colour);
    const int32_t scissor[4] = {box.offset.x, box.offset.y, (int32_t)box.extent.width, (int32_t)box.extent.height};

    /* 12. commands */
    const uint32_t dynamic_offset = (uint32_t)O;
    // Bound for every draw, because the dynamic offset moves with each reservation even when the
    // set is the same.
    vkCmdBindDescriptorSets(current.command_buffer, VK_PIPELINE_BIND_POINT_GRAPHICS, program->layout, 0, 1, &set, 1,
                            &dynamic_offset);
    stats.count_bind_descriptors++;
    BindDrawState(pipeline, viewport, scissor, (uint32_t)(highest + 1), vertex_buffers, offsets);
    if (indices) {
        // Streamed indices sit at a new arena offset each time and are bound again; repeated draws
        // of one range in a static buffer skip the bind.
        if (repeat || bound.index_buffer != index_buffer || bound.index_offset != index_offset ||
            bound.index_type != indices->type) {
            vkCmdBindIndexBuffer(current.command_buffer, index_buffer, index_offset, indices->type);
            bound.index_buffer = index_buffer;
            bound.index_offset = index_offset;
            bound.index_type = indices->type;
        }
        // The first index is 0 because the range's start is already in the bound offset, and the
        // vertex offset is 0 because the vertex data starts at vertex 0.
        vkCmdDrawIndexed(current.command_buffer, (uint32_t)indices->count, 1, 0, 0, 0);
    } else {
        vkCmdDraw(current.command_buffer, (uint32_t)count, 1, first_vertex ? (uint32_t)first : 0, 0);
    }

    /* 13. statistics of what was recorded */
    stats.count_draw++;
    // A batch is a run of consecutive draws with the same pipeline and descriptor set.
    if (pipeline != batch_pipeline || set != batch_descriptor_set) {
        stats.count_batches++;
        batch_pipeline = pipeline;
        batch_descriptor_set = set;
    }
    if (!pass_draws.empty())
        pass_draws.back()++;
    if (timing) {
        uint64_t t4 = SDL_GetPerformanceCounter();
        const double to_ns = 1e9 / (double)SDL_GetPerformanceFrequency();
        // The four parts are the preparation and copying, the descriptor set, the render pass with
        // the pipeline, and the recording of commands. They add up over time; RetireFrame takes
        // the difference per frame.
        stats.draw_cpu_ns[0] += (uint64_t)((double)(t1 - t0) * to_ns);
        stats.draw_cpu_ns[1] += (uint64_t)((double)(t2 - t1) * to_ns);
        stats.draw_cpu_ns[2] += (uint64_t)((double)(t3 - t2) * to_ns);
        stats.draw_cpu_ns[3] += (uint64_t)((double)(t4 - t3) * to_ns);
    }
    stats.draws++;
}

// Returns a set that fits the program's block size and the textures bound to its sampler units.
// The block's position is not part of the set but comes from the dynamic offset, so draws with
// different uniforms can share one.
VkDescriptorSet Renderer::AcquireDescriptorSet(Program &program)
{
    // The unit cache spares a texture lookup per sampler. It holds references to images, so a
    // change of texture_generation drops them all.
    if (unit_generation != texture_generation) {
        for (int u = 0; u < (int)kTextureUnits; u++) {
            unit_names[u] = 0;
            unit_images[u].reset();
        }
        unit_generation = texture_generation;
    }
    // The key is the block size followed by a sampler and view pair for each slot: slot 0 fills
    // elements 1 and 2, slot 2 fills 5 and 6. Slots the program does not use stay zero. The
    // staging buffer is left out because each frame slot keeps its own map.
    DescriptorKey key = {};
    key[0] = program.uniform_shadow.size();
    VkDescriptorImageInfo images[kSamplerSlots] = {};
    const uint32_t slots = std::min<uint32_t>(program.sampler_count, kSamplerSlots);
    for (uint32_t i = 0; i < slots; i++) {
        const uint32_t unit = program.uniforms[program.sampler_table[i]].texture_unit;
        const bool valid = unit < kTextureUnits;
        const uint32_t name = valid ? gl.textures[unit] : 0;
        Image *image;
        if (valid && unit_names[unit] == name && unit_images[unit]) {
            image = unit_images[unit].get();
        } else {
            auto found = textures.find(name);
            // A name without an image is sampled as the white texture, and so is a unit out of
            // range.
            ImageRef chosen = found != textures.end() && found->second ? found->second : white_texture;
            if (valid) {
                unit_names[unit] = name;
                unit_images[unit] = chosen;
            }
            image = chosen.get();
        }
        // Layout changes are recorded outside a render pass, so an open one is ended first;
        // RecordDraw begins it again afterwards.
        if (image->layout != VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL) {
            if (active_colour_view || active_depth_view)
                EndPassWithBarrier();
            TransitionImage(*image, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL);
        }
        images[i] = {GetSampler(*image), image->sampled_view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
        key[1 + 2 * i] = (uint64_t)images[i].sampler;
        key[2 + 2 * i] = (uint64_t)images[i].imageView;
    }

    const bool cached = !switches.uncached_descriptors;
    if (cached) {
        // Consecutive draws with the same textures stop here, without a search of the map.
        if (last_descriptor_set && last_descriptor_key == key)
            return last_descriptor_set;
        auto found = current.descriptor_sets.find(key);
        if (found != current.descriptor_sets.end()) {
            last_descriptor_set = found->second;
            last_descriptor_key = key;
            return found->second;
        }
    }
    VkDescriptorSetAllocateInfo alloc = {};
    alloc.sType = VK_STRUCTURE_TYPE_DESCRIPTOR_SET_ALLOCATE_INFO;
    alloc.descriptorPool = current.descriptor_pool;
    alloc.descriptorSetCount = 1;
    alloc.pSetLayouts = &descriptor_set_layout;
    VkDescriptorSet set = VK_NULL_HANDLE;
    CheckVk(vkAllocateDescriptorSets(device, &alloc, &set), "vkAllocateDescriptorSets");
    cursor.descriptor_sets++;
    stats.descriptor_set_allocs++;

    // The range starts at 0, and the dynamic offset given at bind time is added to it.
    VkDescriptorBufferInfo block = {current.staging.buffer, 0, program.uniform_shadow.size()};
    VkWriteDescriptorSet writes[1 + kSamplerSlots] = {};
    /* Every binding of the set is written, the slots the program does not
     * sample with the white texture: lavapipe reads all of a bound set's
     * descriptors and fails on ones never written. */
    for (uint32_t i = slots; i < kSamplerSlots; i++)
        images[i] = {GetSampler(*white_texture), white_texture->sampled_view, VK_IMAGE_LAYOUT_SHADER_READ_ONLY_OPTIMAL};
    // Binding 0 is the uniform block and binding w is sampler slot w - 1.
    for (uint32_t w = 0; w <= kSamplerSlots; w++) {
        writes[w].sType = VK_STRUCTURE_TYPE_WRITE_DESCRIPTOR_SET;
        writes[w].dstSet = set;
        writes[w].dstBinding = w;
        writes[w].descriptorCount = 1;
        if (w == 0) {
            writes[w].descriptorType = VK_DESCRIPTOR_TYPE_UNIFORM_BUFFER_DYNAMIC;
            writes[w].pBufferInfo = &block;
        } else {
            writes[w].descriptorType = VK_DESCRIPTOR_TYPE_COMBINED_IMAGE_SAMPLER;
            writes[w].pImageInfo = &images[w - 1];
        }
    }
    vkUpdateDescriptorSets(device, kSamplerSlots + 1, writes, 0, nullptr);
    stats.descriptor_writes++;
    if (cached) {
        // The set lives until RetireFrame resets the pool, which also clears this map and the last
        // set.
        current.descriptor_sets[key] = set;
        last_descriptor_set = set;
        last_descriptor_key = key;
    }
    return set;
}

// Compares the wanted state with bound, which mirrors what the current command buffer has been
// given, and records only the differences. BeginCommands resets the mirror, so any command that
// sets such state elsewhere must keep it up to date.
void Renderer::BindDrawState(VkPipeline pipeline, const float viewport[6], const int32_t scissor[4], uint32_t count,
                             const VkBuffer vertex_buffers[kVertexAttribs], const VkDeviceSize offsets[kVertexAttribs])
{
    const bool repeat = switches.repeat_commands;
    VkCommandBuffer commands = current.command_buffer;
    if (repeat || pipeline != bound.pipeline) {
        vkCmdBindPipeline(commands, VK_PIPELINE_BIND_POINT_GRAPHICS, pipeline);
        bound.pipeline = pipeline;
        stats.pipeline_binds++;
        stats.count_bind_pipeline++;
    }
    // Until the first draw of a command buffer the mirrored viewport, scissor and blend constants
    // mean nothing, so all three are set then.
    const bool valid = bound.valid && !repeat;
    if (!valid || memcmp(bound.viewport, viewport, sizeof bound.viewport) != 0) {
        VkViewport v = {viewport[0], viewport[1], viewport[2], viewport[3], viewport[4], viewport[5]};
        vkCmdSetViewport(commands, 0, 1, &v);
        memcpy(bound.viewport, viewport, sizeof bound.viewport);
        stats.count_set_viewport++;
        stats.dynamic_state_commands++;
    }
    if (!valid || memcmp(bound.scissor, scissor, sizeof bound.scissor) != 0) {
        VkRect2D s = {{scissor[0], scissor[1]}, {(uint32_t)scissor[2], (uint32_t)scissor[3]}};
        vkCmdSetScissor(commands, 0, 1, &s);
        memcpy(bound.scissor, scissor, sizeof bound.scissor);
        stats.count_set_scissor++;
        stats.dynamic_state_commands++;
    }
    if (!valid || memcmp(bound.blend_constants, gl.blend_colour, sizeof bound.blend_constants) != 0) {
        vkCmdSetBlendConstants(commands, gl.blend_colour);
        memcpy(bound.blend_constants, gl.blend_colour, sizeof bound.blend_constants);
        stats.dynamic_state_commands++;
    }
    bound.valid = true;
    // A program that reads no attributes has nothing to bind, and Vulkan does not accept a binding
    // count of 0.
    if (count == 0)
        return;
    bool same = !repeat && count == bound.vertex_bindings;
    for (uint32_t i = 0; same && i < count; i++)
        same = bound.vertex_buffers[i] == vertex_buffers[i] && bound.vertex_offsets[i] == offsets[i];
    if (same)
        return;
    vkCmdBindVertexBuffers(commands, 0, count, vertex_buffers, offsets);
    // The whole arrays are copied, not just count entries, so the caller has to fill all
    // kVertexAttribs elements, as RecordDraw does with its defaults.
    memcpy(bound.vertex_buffers, vertex_buffers, sizeof bound.vertex_buffers);
    memcpy(bound.vertex_offsets, offsets, sizeof bound.vertex_offsets);
    bound.vertex_bindings = count;
    stats.vertex_buffer_binds++;
    stats.count_bind_vertices++;
}

} // namespace kivo
