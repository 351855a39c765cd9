/* The pipeline-cache and recipe files on lavapipe: where they go, the
 * recipes one program's variants record and their replay when it links
 * in the next run, files that are short, oversize, of another device or
 * damaged (ignored, then replaced), a save that fails, and a run that
 * reads and writes neither. */
#include "tests/vulkan/vulkan_gl_env.h"

#include "platform/host/host.h"

#include <algorithm>

namespace {

// Takes x and y alone from the attribute and sets z and w itself, so a layout of two floats and
// one of four draw the same triangle.
const char *const kVertex = "#version 330 core\nlayout(location = 0) in vec4 p;\n"
                            "void main() { gl_Position = vec4(p.xy, 0.0, 1.0); }\n";
const char *const kFragment = "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(1.0, 0.5, 0.0, 1.0); }\n";

// The assertion leaves this helper, not the test that called it: after a failed write the caller
// still runs on, with the failure recorded.
void write(const std::string &path, const std::vector<uint8_t> &bytes)
{
    ASSERT_EQ(plat_write_file(path.c_str(), bytes.data(), bytes.size()), 1) << path;
}

// A folder that cannot be opened gives an empty list. Sorting matters because a directory has no
// fixed order, and the callers compare whole lists and take the first name.
std::vector<std::string> files_of(const std::string &folder)
{
    std::vector<std::string> names;
    if (HostDir *d = plat_dir_open(folder.c_str(), nullptr)) {
        const char *name = nullptr;
        while (plat_dir_next(d, &name) == 1)
            names.push_back(name);
        plat_dir_close(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

} // namespace

class VulkanCache : public VulkanGl {
  protected:
    // The folder lies under the base fixture's dir, so the base has to be set up first.
    void SetUp() override
    {
        VulkanGl::SetUp();
        folder = dir.file("cache");
        fixture_set_env("KIVO_VK_CACHE_DIR", folder.c_str());
    }
    /* The renderer started again on the same window, with its lines. */
    std::string restart()
    {
        // Shutting down also saves the files, so the new start reads what the run before it
        // recorded. The stderr capture begins afterwards and holds the lines of the start alone.
        vulkan_shutdown();
        testing::internal::CaptureStderr();
        EXPECT_EQ(vulkan_init(window, 1), 1) << SDL_GetError();
        // The old renderer is gone after the shutdown, so r has to be fetched again; ids and
        // pointers taken from it earlier no longer hold.
        r = kivo::Renderer::Instance();
        return testing::internal::GetCapturedStderr();
    }
    std::string cache_file()
    {
        // The recipe file sits beside it under the same name with ".variants" added.
        return folder + "/vulkan/" + kivo::PipelineCacheFileName(r->properties);
    }
    /* The one program (built here unless given) drawn with two vertex
     * layouts into two colour formats. */
    GLuint draw_four_variants(GLuint program = 0)
    {
        // Passing a program in lets a test draw with one whose pipelines were prepared at link
        // time.
        if (!program)
            program = video_build_program(kVertex, kFragment);
        GLuint vao = 0, vbo = 0;
        gl.glGenVertexArrays(1, &vao);
        gl.glBindVertexArray(vao);
        gl.glGenBuffers(1, &vbo);
        gl.glBindBuffer(GL_ARRAY_BUFFER, vbo);
        // Three corners of x, y, 0, 1. The triangle reaches to 3 on both axes, so it covers the
        // whole target.
        const float corners[12] = {-1, -1, 0, 1, 3, -1, 0, 1, -1, 3, 0, 1};
        gl.glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
        gl.glEnableVertexAttribArray(0);
        gl.glUseProgram(program);
        // Two formats by two layouts make four pipelines for one program; the tests count on that
        // 4.
        for (GLenum format : {GL_RGBA8, GL_RGBA16F}) {
            TestTarget t = test_target(8, 8, false, format);
            gl.glVertexAttribPointer(0, 4, GL_FLOAT, GL_FALSE, 16, nullptr);
            gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
            // The stride stays 16 and the buffer stays the same. Reading two floats instead of
            // four is the whole difference, and it is enough for a second pipeline.
            gl.glVertexAttribPointer(0, 2, GL_FLOAT, GL_FALSE, 16, nullptr);
            gl.kivo_glDrawArrays(GL_TRIANGLES, 0, 3);
            test_target_free(t);
        }
        gl.glDeleteBuffers(1, &vbo);
        gl.glDeleteVertexArrays(1, &vao);
        return program;
    }
    std::string folder;
};

TEST_F(VulkanCache, RecipesOfOneRunPrepareTheNext)
{
    VULKAN_GL_OR_SKIP(8, 8);
    EXPECT_EQ(r->cache_path, cache_file());
    GLuint program = draw_four_variants();
    ASSERT_NE(program, 0u);
    // Copied out now because the restart below ends the renderer that owns the program table. The
    // first word of each recipe is this key and the second is the colour format.
    const uint64_t key = r->programs[program].key;
    EXPECT_EQ(r->recipes.size(), 4u);
    for (const kivo::PipelineRecipe &recipe : r->recipes)
        EXPECT_EQ(recipe[0], key);
    std::set<uint64_t> formats;
    for (const kivo::PipelineRecipe &recipe : r->recipes)
        formats.insert(recipe[1]);
    EXPECT_EQ(formats, (std::set<uint64_t>{VK_FORMAT_R8G8B8A8_UNORM, VK_FORMAT_R16G16B16A16_SFLOAT}));

    std::string lines = restart();
    EXPECT_NE(lines.find("Vulkan variants: loaded 4 recipes\n"), std::string::npos) << lines;
    std::vector<uint8_t> saved = fixture_read_file(cache_file());
    EXPECT_TRUE(kivo::PipelineCacheUsable(saved.data(), saved.size(), r->properties));
    // A header of 40 bytes and 936 per recipe: 3784 bytes for four.
    EXPECT_EQ(fixture_read_file(cache_file() + ".variants").size(), 40u + 4 * 936u);

    testing::internal::CaptureStderr();
    // The same sources give the same key in the new run, so linking finds the four recipes and
    // makes their pipelines before anything is drawn.
    GLuint again = video_build_program(kVertex, kFragment);
    lines = testing::internal::GetCapturedStderr();
    EXPECT_NE(lines.find("Vulkan variants: prepared 4 pipelines\n"), std::string::npos) << lines;
    VulkanStats s;
    // vulkan_get_stats returns its own argument, so s is filled by this line and can be read
    // afterwards.
    EXPECT_EQ(vulkan_get_stats(&s)->variants_prepared, 4u);
    EXPECT_EQ(r->programs[again].pipelines.size(), 4u);
    // Taken after the link, so the prepared pipelines are already counted and any growth would
    // come from the draws.
    const uint64_t built = s.pipelines_built;
    draw_four_variants(again);
    EXPECT_EQ(vulkan_get_stats(&s)->pipelines_built, built) << "the draws found the prepared pipelines";
    EXPECT_EQ(r->recipes.size(), 4u) << "nothing new to record";

    /* another source is another key: the recipes stay, unused */
    GLuint other = video_build_program(kVertex, "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.0); }\n");
    EXPECT_EQ(r->programs[other].pipelines.size(), 0u);

    /* the set stops at 4096 records; pipelines are still made */
    for (uint64_t k = 1; r->recipes.size() < 4096; k++) {
        // Made-up keys fill the set from 4 up to the limit. The loop goes by the size, so a key
        // that was already there costs one more turn and nothing else.
        kivo::PipelineRecipe filler = {};
        filler[0] = k;
        r->recipes.insert(filler);
    }
    GLuint fourth = video_build_program(kVertex, "#version 330 core\nout vec4 c;\nvoid main() { c = vec4(0.5); }\n");
    draw_four_variants(fourth);
    // The set was full, so the four draws above recorded nothing, yet the program has its four
    // pipelines.
    EXPECT_EQ(r->recipes.size(), 4096u);
    EXPECT_EQ(r->programs[fourth].pipelines.size(), 4u);

    // Set before the restart, so the start loads no recipes and the link after it prepares none,
    // although the run before saved a full set.
    fixture_set_env("KIVO_VK_SKIP_VARIANTS", "1");
    lines = restart();
    EXPECT_EQ(lines.find("Vulkan variants:"), std::string::npos) << lines;
    video_build_program(kVertex, kFragment);
    EXPECT_EQ(vulkan_get_stats(&s)->variants_prepared, 0u);
}

TEST_F(VulkanCache, DamagedFilesAreIgnoredAndReplaced)
{
    VULKAN_GL_OR_SKIP(8, 8);
    draw_four_variants();
    // Writes both files, which are then kept as the good copies every row starts from.
    restart();
    const std::string bin = cache_file(), variants = bin + ".variants";
    const std::vector<uint8_t> good_bin = fixture_read_file(bin), good_variants = fixture_read_file(variants);
    // A Vulkan pipeline cache begins with a header of 32 bytes: length, version, vendor id and
    // device id at 4 bytes each, then a UUID of 16. So 31 bytes are one short, byte 12 lies in the
    // device id and byte 20 in the UUID.
    ASSERT_GE(good_bin.size(), 32u);
    ASSERT_EQ(good_variants.size(), 40u + 4 * 936u);
    struct Case {
        const char *what;
        bool recipes; /* the recipe file is the damaged one */
        // Null marks the oversize row, which is grown on disk instead of being built in memory. In
        // the recipe rows byte 100 lies past the 40-byte header, inside the first record, so there
        // the hash has to catch it.
        std::function<void(std::vector<uint8_t> &)> spoil;
    } cases[] = {
        {"short cache", false, [](std::vector<uint8_t> &f) { f.resize(31); }},
        {"cache over 64 MiB", false, nullptr},
        {"another device's cache", false, [](std::vector<uint8_t> &f) { f[12] ^= 0x55; }},
        {"another driver's cache", false, [](std::vector<uint8_t> &f) { f[20] ^= 0x55; }},
        {"recipes: magic", true, [](std::vector<uint8_t> &f) { f[0] = 'X'; }},
        {"recipes: version", true, [](std::vector<uint8_t> &f) { f[8] = 2; }},
        {"recipes: record size", true, [](std::vector<uint8_t> &f) { f[16] = 1; }},
        {"recipes: count", true, [](std::vector<uint8_t> &f) { f[24] = 5; }},
        {"recipes: length", true, [](std::vector<uint8_t> &f) { f.resize(f.size() - 8); }},
        {"recipes: hash", true, [](std::vector<uint8_t> &f) { f[100] ^= 1; }},
    };
    for (const Case &c : cases) {
        // The renderer must be down before the file is spoiled, or its own save at shutdown would
        // overwrite the damage.
        vulkan_shutdown();
        std::vector<uint8_t> bad = c.recipes ? good_variants : good_bin;
        if (c.spoil)
            c.spoil(bad);
        write(c.recipes ? variants : bin, bad);
        if (!c.spoil) {
            // 67108865 is 64 MiB and one byte, the smallest size over the limit; a sparse file
            // reaches it without writing that much data.
            ASSERT_EQ(fixture_grow_sparse(bin, 67108865), 1);
        }
        std::string lines = restart();
        if (c.recipes) {
            EXPECT_NE(lines.find("Vulkan variants: loaded 0 recipes\n"), std::string::npos) << c.what << lines;
        } else {
            EXPECT_NE(lines.find("Vulkan pipeline cache: loaded 0 bytes\n"), std::string::npos) << c.what << lines;
            // The two files are judged apart: a bad cache does not cost the recipes.
            EXPECT_NE(lines.find("Vulkan variants: loaded 4 recipes\n"), std::string::npos) << c.what << lines;
        }
        // The save at shutdown is what replaces the damaged file.
        vulkan_shutdown();
        std::vector<uint8_t> now = fixture_read_file(c.recipes ? variants : bin);
        if (c.recipes) {
            std::vector<kivo::PipelineRecipe> parsed;
            // Nothing was loaded or drawn in this run, so the new file need not equal the old one;
            // it has to be well formed.
            EXPECT_TRUE(kivo::ParseRecipes(now.data(), now.size(), parsed)) << c.what << ": replaced";
        } else {
            EXPECT_EQ(now, good_bin) << c.what << ": replaced";
        }
        // A recipe row leaves a file without the four recipes, while the cache rows expect to load
        // 4, so the good one is put back while the renderer is down.
        write(variants, good_variants);
        restart();
    }

    /* a save that cannot replace the file leaves what is there, and no
     * temporary file */
    vulkan_shutdown();
    plat_remove_file(variants.c_str());
    // A folder with a file in it now stands where the recipe file belongs, so moving a new file
    // into that place must fail.
    ASSERT_TRUE(plat_make_folder(variants.c_str()));
    write(variants + "/kept", std::vector<uint8_t>{1, 2, 3});
    restart();
    vulkan_shutdown();
    EXPECT_EQ(fixture_read_file(variants + "/kept"), (std::vector<uint8_t>{1, 2, 3}));
    for (const std::string &name : files_of(folder + "/vulkan"))
        EXPECT_EQ(name.find(".tmp"), std::string::npos) << name;
    restart();
}

TEST_F(VulkanCache, NoPipelineCacheReadsAndWritesNothing)
{
    VULKAN_GL_OR_SKIP(8, 8);
    draw_four_variants();
    vulkan_shutdown();
    const std::vector<std::string> before = files_of(folder + "/vulkan");
    // Just the cache and its ".variants". The shorter name sorts first, so before[0] is the cache.
    ASSERT_EQ(before.size(), 2u);
    const std::string bin = folder + "/vulkan/" + before[0];
    // Three bytes no save would produce: if they are still there at the end, the file was not
    // written.
    write(bin, std::vector<uint8_t>{9, 9, 9});
    fixture_set_env("KIVO_VK_NO_PIPELINE_CACHE", "1");
    std::string lines = restart();
    EXPECT_EQ(lines.find("Vulkan pipeline cache"), std::string::npos) << lines;
    EXPECT_EQ(lines.find("Vulkan variants"), std::string::npos) << lines;
    EXPECT_EQ(r->pipeline_cache, VK_NULL_HANDLE);
    // An empty path stands for a run without files.
    EXPECT_EQ(r->cache_path, "");
    draw_four_variants();
    EXPECT_EQ(r->recipes.size(), 0u) << "nothing recorded";
    VulkanStats s;
    // The draws still have to work: two formats by two layouts, each built anew.
    EXPECT_EQ(vulkan_get_stats(&s)->pipelines_built, 4u) << "pipelines made without a cache";
    vulkan_shutdown();
    // The list of names shows that no file was added or removed, the bytes below that the cache
    // was not rewritten.
    EXPECT_EQ(files_of(folder + "/vulkan"), before);
    EXPECT_EQ(fixture_read_file(bin), (std::vector<uint8_t>{9, 9, 9}));
    restart();
}
