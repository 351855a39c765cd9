/*
 * vulkan_cache.cpp: what makes a later run start faster. The pipeline-cache
 * file keeps the driver's own cache data for this device and driver; the
 * recipe file ("KVRECEP1") keeps, for every pipeline a run created, the
 * program's key and the GL state that led to it, so that the next run
 * creates those pipelines when the program links, before a draw needs
 * them. Both are written to a temporary file that then replaces the old
 * one, so a failed save leaves the previous file.
 */
#include "vulkan/vulkan_local.h"

#include "platform/host/host.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace kivo {

// Carries pipeline knowledge from one run to the next along two paths that share cache_path.
// LoadPipelineCache settles that path, creates the driver's cache object and then reads the
// recipes from the same name with ".variants" added. While the program runs, RecordRecipe adds
// states to the recipes set and PrepareVariants replays those of one program through GetPipeline.
// SavePipelineCache writes both files. An empty cache_path turns off recording and both saves.
static const char kRecipeMagic[8] = {'K', 'V', 'R', 'E', 'C', 'E', 'P', '1'};

static bool skip_variants()
{
    // Being set is what counts, so a value of "0" also skips recipes; the driver's cache file is
    // still used.
    return getenv("KIVO_VK_SKIP_VARIANTS") != nullptr;
}

std::string PipelineCacheFileName(const VkPhysicalDeviceProperties &device)
{
    // The longest result is 40 characters plus the terminator: 10 for "pipelines-", three times 8
    // hex digits, two dashes and 4 for ".bin". With the driver version in the name, a driver
    // update starts a new file.
    char name[64];
    snprintf(name, sizeof name, "pipelines-%08x-%08x-%08x.bin", device.vendorID, device.deviceID,
             device.driverVersion);
    return name;
}

bool PipelineCacheUsable(const uint8_t *data, size_t size, const VkPhysicalDeviceProperties &device)
{
    // 32 bytes are Vulkan's version-one header: four 32-bit fields and the 16-byte UUID. The size
    // test must come before the reads below, which reach up to byte 32.
    if (!data || size < 32 || size > kMaxPipelineCacheBytes)
        return false;
    const uint32_t header = plat_read_u32le(data), version = plat_read_u32le(data + 4);
    return header >= 32 && header <= size && version == VK_PIPELINE_CACHE_HEADER_VERSION_ONE &&
           plat_read_u32le(data + 8) == device.vendorID && plat_read_u32le(data + 12) == device.deviceID &&
           memcmp(data + 16, device.pipelineCacheUUID, VK_UUID_SIZE) == 0;
}

// Appends to `out` only after every check has passed, so a refused file leaves it untouched.
bool ParseRecipes(const uint8_t *data, size_t size, std::vector<PipelineRecipe> &out)
{
    if (!data || size < kRecipeHeaderBytes || memcmp(data, kRecipeMagic, 8) != 0)
        return false;
    const uint64_t version = plat_read_u64le(data + 8), record = plat_read_u64le(data + 16);
    const uint64_t count = plat_read_u64le(data + 24), hash = plat_read_u64le(data + 32);
    // The count is limited before it is multiplied, so a huge value in the file cannot wrap the
    // product. The size must match exactly, which refuses a truncated file as well as one with
    // extra bytes.
    if (version != 1 || record != kRecipeBytes || count > kMaxRecipes || size != kRecipeHeaderBytes + count * kRecipeBytes)
        return false;
    const uint8_t *records = data + kRecipeHeaderBytes;
    if (Fnv1a(records, (size_t)count * kRecipeBytes) != hash)
        return false;
    for (uint64_t i = 0; i < count; i++) {
        PipelineRecipe r;
        for (size_t v = 0; v < r.size(); v++)
            r[v] = plat_read_u64le(records + i * kRecipeBytes + v * 8);
        out.push_back(r);
    }
    return true;
}

static void put_u64(std::vector<uint8_t> &out, uint64_t v)
{
    // Low byte first, whatever the host's byte order, to match plat_read_u64le: 0x0102 is stored
    // as 02 01 and six zero bytes.
    for (int b = 0; b < 8; b++)
        out.push_back((uint8_t)(v >> (8 * b)));
}

std::vector<uint8_t> SerializeRecipes(const std::set<PipelineRecipe> &recipes)
{
    // The records are built first because the header holds their hash. The set iterates in sorted
    // order, so equal sets give identical files.
    std::vector<uint8_t> records;
    records.reserve(recipes.size() * kRecipeBytes);
    for (const PipelineRecipe &r : recipes)
        for (uint64_t v : r)
            put_u64(records, v);
    std::vector<uint8_t> file(kRecipeMagic, kRecipeMagic + 8);
    put_u64(file, 1);
    put_u64(file, kRecipeBytes);
    put_u64(file, recipes.size());
    put_u64(file, Fnv1a(records.data(), records.size()));
    file.insert(file.end(), records.begin(), records.end());
    return file;
}

/* The whole file in one read, when its size is within `low`..`high`. */
static std::vector<uint8_t> read_whole(const std::string &path, uint64_t low, uint64_t high)
{
    std::vector<uint8_t> data;
    SDL_RWops *rw = SDL_RWFromFile(path.c_str(), "rb");
    if (!rw)
        return data;
    const Sint64 size = SDL_RWsize(rw);
    // SDL reports an unknown size as a negative number, which fails the lower bound. The caller
    // gets an empty vector for that, as for a missing file or a short read.
    if (size >= (Sint64)low && size <= (Sint64)high) {
        data.resize((size_t)size);
        if (size == 0 || SDL_RWread(rw, data.data(), (size_t)size, 1) != 1)
            data.clear();
    }
    SDL_RWclose(rw);
    return data;
}

/* Writes the parts to a temporary sibling and moves it over `path` once
 * every write and the close succeeded; the temporary never stays. */
static void replace_file(const std::string &path, const std::vector<std::pair<const void *, size_t>> &parts)
{
    // The counter value keeps the name apart from leftovers of other saves, and staying in the
    // same folder lets the rename work within one file system.
    const std::string temporary = path + "." + std::to_string(SDL_GetPerformanceCounter()) + ".tmp";
    SDL_RWops *rw = SDL_RWFromFile(temporary.c_str(), "wb");
    if (!rw)
        return;
    bool written = true;
    // Empty parts are skipped, since writing zero bytes would not return 1 and would count as a
    // failure. An empty recipe set has such a part after its header.
    for (const auto &part : parts)
        if (part.second && SDL_RWwrite(rw, part.first, part.second, 1) != 1)
            written = false;
    // The close comes first in the condition so that it also runs after a failed write; buffered
    // data may fail only here.
    if (SDL_RWclose(rw) == 0 && written)
        plat_rename_file(temporary.c_str(), path.c_str());
    plat_remove_file(temporary.c_str());
}

void Renderer::LoadPipelineCache()
{
    if (getenv("KIVO_VK_NO_PIPELINE_CACHE"))
        return;
    std::string folder;
    if (const char *dir = getenv("KIVO_VK_CACHE_DIR")) {
        folder = dir;
    } else if (char *pref = SDL_GetPrefPath("KivoEngine", "KivoEngine")) {
        folder = pref;
        SDL_free(pref);
    }
    std::string path;
    if (!folder.empty()) {
        if (folder.back() != '/' && folder.back() != '\\')
            folder += '/';
        folder += "vulkan";
        // If the folder cannot be made, path stays empty: the cache object is still created, but
        // nothing is loaded or saved.
        if (plat_make_folders(folder.c_str()))
            path = folder + "/" + PipelineCacheFileName(properties);
    }
    std::vector<uint8_t> data;
    if (!path.empty())
        data = read_whole(path, 32, kMaxPipelineCacheBytes);
    if (!PipelineCacheUsable(data.data(), data.size(), properties))
        data.clear();
    VkPipelineCacheCreateInfo info = {};
    info.sType = VK_STRUCTURE_TYPE_PIPELINE_CACHE_CREATE_INFO;
    info.initialDataSize = data.size();
    info.pInitialData = data.empty() ? nullptr : data.data();
    VkResult result = vkCreatePipelineCache(device, &info, nullptr, &pipeline_cache);
    // The driver may refuse data whose header looked right. A second attempt without data follows,
    // so a bad file costs only the head start.
    if (result != VK_SUCCESS && !data.empty()) {
        data.clear();
        info.initialDataSize = 0;
        info.pInitialData = nullptr;
        result = vkCreatePipelineCache(device, &info, nullptr, &pipeline_cache);
    }
    CheckVk(result, "pipeline cache");
    /* Only now is there something to save: a start that failed before
     * must not write its empty recipe set over the file. */
    cache_path = path;
    // Needs cache_path, so it must follow the assignment above.
    LoadRecipes();
    stats.pipeline_cache_bytes = data.size();
    fprintf(stderr, "Vulkan pipeline cache: loaded %zu bytes\n", data.size());
}

void Renderer::SavePipelineCache()
{
    // Recipes go first because the returns below concern the driver's data alone.
    SaveRecipes();
    if (!pipeline_cache || cache_path.empty())
        return;
    size_t size = 0;
    if (vkGetPipelineCacheData(device, pipeline_cache, &size, nullptr) != VK_SUCCESS || size > kMaxPipelineCacheBytes)
        return;
    std::vector<uint8_t> data(size);
    // The second call sets size to the bytes actually written, so size, not data.size(), decides
    // how much is saved. Data that grew between the calls gives VK_INCOMPLETE, and the old file
    // stays.
    if (vkGetPipelineCacheData(device, pipeline_cache, &size, data.data()) != VK_SUCCESS)
        return;
    replace_file(cache_path, {{data.data(), size}});
}

void Renderer::LoadRecipes()
{
    if (cache_path.empty() || skip_variants())
        return;
    std::vector<uint8_t> file =
        read_whole(cache_path + ".variants", kRecipeHeaderBytes, kRecipeHeaderBytes + (uint64_t)kMaxRecipes * kRecipeBytes);
    std::vector<PipelineRecipe> loaded;
    if (ParseRecipes(file.data(), file.size(), loaded))
        recipes.insert(loaded.begin(), loaded.end());
    fprintf(stderr, "Vulkan variants: loaded %zu recipes\n", recipes.size());
}

void Renderer::SaveRecipes()
{
    if (cache_path.empty() || skip_variants())
        return;
    // The set still contains what LoadRecipes read, so recipes this run never used are kept for
    // later ones.
    std::vector<uint8_t> file = SerializeRecipes(recipes);
    replace_file(cache_path + ".variants", {{file.data(), kRecipeHeaderBytes},
                                            {file.data() + kRecipeHeaderBytes, file.size() - kRecipeHeaderBytes}});
}

// Packs the state into 64-bit words: 0 the program key, 1 and 2 the pass formats, 3 the mode, 4 to
// 20 the fixed-function state, then six words per vertex attribute from 21 on. Attribute 2, for
// example, takes words 33 to 38. ApplyRecipe reads the same positions, so a layout change must be
// made in both and needs a new file version.
void Renderer::RecordRecipe(const Program &program, VkRenderPass render_pass, uint32_t mode)
{
    if (preparing_variants || recipes.size() >= kMaxRecipes || cache_path.empty() || skip_variants())
        return;
    PipelineRecipe r = {};
    r[0] = program.key;
    // Finds the formats from the pass handle. Without a match both words stay 0, and
    // PrepareVariants refuses such a recipe because 0 is no known colour format.
    for (const auto &pass : render_passes)
        if (pass.second == render_pass) {
            r[1] = (uint64_t)(int64_t)(int32_t)pass.first.colour_format;
            r[2] = pass.first.depth_format;
            break;
        }
    r[3] = mode;
    FixedFunctionState(gl, &r[4]);
    const VertexArray &va = BoundVertexArray();
    for (int k = 0; k < (int)kVertexAttribs; k++) {
        const VertexAttrib &a = va.attribs[k];
        // Sign-extended, so that the cast back to 32 bits in ApplyRecipe restores negative values
        // too.
        r[21 + 6 * k] = (uint64_t)(int64_t)a.size;
        r[22 + 6 * k] = (uint64_t)(int64_t)a.stride;
        r[23 + 6 * k] = a.type;
        r[24 + 6 * k] = a.normalized;
        r[25 + 6 * k] = a.integer;
        r[26 + 6 * k] = a.enabled;
    }
    recipes.insert(r);
}

// Overwrites the live gl state and `va`; the caller must save and restore gl around it.
void Renderer::ApplyRecipe(const PipelineRecipe &r, VertexArray &va)
{
    gl.blend = r[4] != 0;
    gl.depth_test = r[5] != 0;
    gl.cull_face = r[6] != 0;
    gl.depth_mask = r[7] != 0;
    gl.depth_func = (uint32_t)r[8];
    gl.cull_mode = (uint32_t)r[9];
    gl.front_face = (uint32_t)r[10];
    gl.blend_src_rgb = (uint32_t)r[11];
    gl.blend_dst_rgb = (uint32_t)r[12];
    gl.blend_src_alpha = (uint32_t)r[13];
    gl.blend_dst_alpha = (uint32_t)r[14];
    gl.blend_eq_rgb = (uint32_t)r[15];
    gl.blend_eq_alpha = (uint32_t)r[16];
    for (int c = 0; c < 4; c++)
        gl.colour_mask[c] = r[17 + c] != 0;
    for (int k = 0; k < (int)kVertexAttribs; k++) {
        VertexAttrib &a = va.attribs[k];
        a.size = (int32_t)r[21 + 6 * k];
        a.stride = (int32_t)r[22 + 6 * k];
        a.type = (uint32_t)r[23 + 6 * k];
        a.normalized = r[24 + 6 * k] != 0;
        a.integer = r[25 + 6 * k] != 0;
        a.enabled = r[26 + 6 * k] != 0;
    }
}

/* A recipe names render-pass formats: only those the back end itself
 * makes reach the driver. */
static bool known_pass_formats(uint64_t colour, uint64_t depth)
{
    const bool colour_ok = colour == VK_FORMAT_R8G8B8A8_UNORM || colour == VK_FORMAT_R16G16B16A16_SFLOAT;
    // Depth format 0 stands for a pass without depth.
    const bool depth_ok = depth == 0 || depth == VK_FORMAT_D24_UNORM_S8_UINT || depth == VK_FORMAT_D32_SFLOAT_S8_UINT;
    return colour_ok && depth_ok;
}

void Renderer::PrepareVariants(Program &program)
{
    if (recipes.empty() || skip_variants())
        return;
    const GlState saved = gl;
    const uint32_t name = next_name++;
    // Binding a temporary vertex array under a fresh name lets recipes set attributes without
    // touching the program's own arrays.
    gl.vertex_array = name;
    VertexArray &va = vertex_arrays[name];
    for (VertexAttrib &a : va.attribs) {
        a.size = 4;
        a.type = GL_FLOAT;
    }
    preparing_variants = true;
    const size_t before = program.pipelines.size();
    // Recipes sort by their first word, and zeros elsewhere make this the smallest possible one
    // for the key. With keys 5, 7, 7, 9 and program key 7, the loop starts at the first 7 and ends
    // at 9.
    PipelineRecipe first = {};
    first[0] = program.key;
    for (auto it = recipes.lower_bound(first); it != recipes.end() && (*it)[0] == program.key; ++it) {
        // Caught per recipe, so one that fails does not keep the rest from being prepared.
        try {
            if (!known_pass_formats((*it)[1], (*it)[2]))
                throw std::runtime_error("Unsupported Vulkan variant format");
            ApplyRecipe(*it, va);
            VkRenderPass pass = GetRenderPass((uint32_t)(*it)[1], (uint32_t)(*it)[2], false);
            GetPipeline(program, pass, (uint32_t)(*it)[3]);
        } catch (const std::exception &e) {
            fprintf(stderr, "Vulkan variant preparation skipped: %s\n", e.what());
        }
    }
    // Restoring gl also brings back the earlier vertex array binding before the temporary array is
    // erased.
    gl = saved;
    vertex_arrays.erase(name);
    preparing_variants = false;
    // Counts growth of the pipeline map, so a recipe whose pipeline already existed adds nothing.
    const size_t gained = program.pipelines.size() - before;
    stats.variants_prepared += gained;
    if (gained)
        fprintf(stderr, "Vulkan variants: prepared %zu pipelines\n", gained);
}

} // namespace kivo
