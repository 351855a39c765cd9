/*
 * The third-party libraries as the engine will use them. Natively these
 * are Debian's packages; in the Windows build they are the static
 * libraries that tools/windeps/windeps.sh builds with a reduced FFmpeg
 * configuration, so these cases catch a component the engine needs that
 * the cross build left out, or a library that does not work under Windows.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

#include <glslang/Public/ResourceLimits.h>
#include <glslang/Public/ShaderLang.h>
#include <glslang/SPIRV/GlslangToSpv.h>

#include <volk.h>

#include <zip.h>

namespace {

// The checks use EXPECT, so one run names every missing component instead of stopping at the
// first.
TEST(ThirdParty, FfmpegHasTheMovieAndMusicComponents)
{
    /* "mpegvideo": the program-stream demuxer probes its video streams with it */
    for (const char *name : {"mpeg", "mpegvideo", "ipu", "wav", "mp3", "flac", "ogg", "mov", "aac"})
        EXPECT_NE(av_find_input_format(name), nullptr) << "demuxer " << name;
    // Looking up by id accepts whichever decoder is registered for the codec, so the test does not
    // depend on one implementation's name.
    const AVCodecID decoders[] = {
        AV_CODEC_ID_MPEG1VIDEO, AV_CODEC_ID_MPEG2VIDEO, AV_CODEC_ID_IPU,       AV_CODEC_ID_MP2,
        AV_CODEC_ID_MP3,        AV_CODEC_ID_FLAC,       AV_CODEC_ID_VORBIS,    AV_CODEC_ID_OPUS,
        AV_CODEC_ID_AAC,        AV_CODEC_ID_ALAC,       AV_CODEC_ID_PCM_S16LE, AV_CODEC_ID_PCM_U8,
        AV_CODEC_ID_PCM_S24LE,  AV_CODEC_ID_PCM_F32LE};
    for (AVCodecID id : decoders)
        EXPECT_NE(avcodec_find_decoder(id), nullptr) << "decoder " << avcodec_get_name(id);
    for (const char *name : {"buffer", "buffersink", "il", "setfield", "yadif", "fps", "scale", "format"})
        EXPECT_NE(avfilter_get_by_name(name), nullptr) << "filter " << name;
}

/* The de-interlacing chain of field movies, fed flat grey pictures whose
 * two fields are stored one above the other: every picture out is the
 * display size in RGBA and still grey. */
TEST(ThirdParty, FfmpegFieldMovieFilterChainRuns)
{
    // The graph owns the filter contexts created in it, so src and sink are never freed on their
    // own and must not be used after avfilter_graph_free.
    AVFilterGraph *graph = avfilter_graph_alloc();
    ASSERT_NE(graph, nullptr);
    AVFilterContext *src = nullptr, *sink = nullptr;
    // With a time base of 1001/30000 one tick lasts one frame, so the loop below can use the frame
    // number as pts.
    ASSERT_GE(avfilter_graph_create_filter(&src, avfilter_get_by_name("buffer"), "in",
                                           "video_size=640x448:pix_fmt=yuv420p:time_base=1001/30000:pixel_aspect=1/1",
                                           nullptr, graph),
              0);
    ASSERT_GE(avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr, graph),
              0);
    // The names look swapped because they are seen from outside the chain: the source's open
    // output feeds the chain's input "in", and the chain's output "out" feeds the sink. The names
    // are copied with av_strdup because avfilter_inout_free frees them.
    AVFilterInOut *outputs = avfilter_inout_alloc(), *inputs = avfilter_inout_alloc();
    outputs->name = av_strdup("in");
    outputs->filter_ctx = src;
    inputs->name = av_strdup("out");
    inputs->filter_ctx = sink;
    // The order matters: il weaves the two stored halves back into alternating lines, setfield
    // marks the top field as first, and only then can yadif make one picture from each field. Full
    // range on both sides of the scale keeps grey 128 near 128 in RGB.
    const char *chain = "il=l=i:c=i,setfield=tff,yadif=mode=send_field:parity=tff,fps=60000/1001,"
                        "scale=640:448:in_range=full:out_range=full,format=rgba";
    ASSERT_GE(avfilter_graph_parse_ptr(graph, chain, &inputs, &outputs, nullptr), 0);
    // Parsing leaves in these pointers only the pads it did not link, so whatever remains is freed
    // here.
    avfilter_inout_free(&inputs);
    avfilter_inout_free(&outputs);
    // Formats and sizes are negotiated between the linked filters here, which has to happen before
    // the first frame is sent.
    ASSERT_GE(avfilter_graph_config(graph, nullptr), 0);

    AVFrame *in = av_frame_alloc();
    AVFrame *out = av_frame_alloc();
    for (int i = 0; i < 4; i++) {
        // The buffer source takes over the frame's data and resets the frame, so size and format
        // must be set again on each pass before av_frame_get_buffer.
        in->width = 640;
        in->height = 448;
        in->format = AV_PIX_FMT_YUV420P;
        ASSERT_GE(av_frame_get_buffer(in, 0), 0);
        // A row can be padded beyond the picture width, so the fill uses linesize. In yuv420p the
        // two chroma planes have half the rows, 224 for 448.
        memset(in->data[0], 128, (size_t)in->linesize[0] * 448);
        memset(in->data[1], 128, (size_t)in->linesize[1] * 224);
        memset(in->data[2], 128, (size_t)in->linesize[2] * 224);
        in->pts = i;
        ASSERT_GE(av_buffersrc_add_frame(src, in), 0);
    }
    // A null frame marks the end of the stream; without it the filters would hold back pictures
    // while waiting for more input.
    ASSERT_GE(av_buffersrc_add_frame(src, nullptr), 0);
    int pictures = 0;
    while (av_buffersink_get_frame(sink, out) >= 0) {
        EXPECT_EQ(out->width, 640);
        EXPECT_EQ(out->height, 448);
        EXPECT_EQ(out->format, AV_PIX_FMT_RGBA);
        // Samples the pixel at column 300, row 200, with four bytes per RGBA pixel.
        const uint8_t *p = out->data[0] + (size_t)out->linesize[0] * 200 + 4 * 300;
        EXPECT_NEAR(p[0], 128, 2);
        EXPECT_NEAR(p[1], 128, 2);
        EXPECT_NEAR(p[2], 128, 2);
        EXPECT_EQ(p[3], 255);
        pictures++;
        av_frame_unref(out);
    }
    /* four pictures of two fields each give one picture per field */
    EXPECT_GE(pictures, 6);
    av_frame_free(&in);
    av_frame_free(&out);
    avfilter_graph_free(&graph);
}

/* A user's 44.1 kHz mono track becomes 48 kHz signed 16-bit stereo, the
 * one channel spread to both at -3 dB. */
TEST(ThirdParty, SwresampleMakes48kStereo)
{
    AVChannelLayout mono, stereo;
    av_channel_layout_default(&mono, 1);
    av_channel_layout_default(&stereo, 2);
    SwrContext *swr = nullptr;
    ASSERT_EQ(swr_alloc_set_opts2(&swr, &stereo, AV_SAMPLE_FMT_S16, 48000, &mono, AV_SAMPLE_FMT_S16, 44100, 0,
                                  nullptr),
              0);
    ASSERT_EQ(swr_init(swr), 0);
    // One second of a constant level, so the expected output is 48000 frames of a constant level
    // too.
    std::vector<int16_t> input(44100, 1000);
    // Stereo samples are interleaved, two per frame; room for 49000 frames leaves a margin over
    // the expected 48000.
    std::vector<int16_t> output(2 * 49000);
    const uint8_t *in_planes[1] = {reinterpret_cast<const uint8_t *>(input.data())};
    uint8_t *out_planes[1] = {reinterpret_cast<uint8_t *>(output.data())};
    int frames = swr_convert(swr, out_planes, 49000, in_planes, 44100);
    ASSERT_GT(frames, 0);
    uint8_t *rest[1] = {reinterpret_cast<uint8_t *>(output.data() + 2 * frames)};
    // The resampler keeps some input back for its filter. A null input drains it, and the result
    // is appended after the 2 * frames samples already written.
    int flushed = swr_convert(swr, rest, 49000 - frames, nullptr, 0);
    ASSERT_GE(flushed, 0);
    EXPECT_NEAR(frames + flushed, 48000, 2);
    // Frame 24000 lies mid-track, away from the filter's edges: 1000 at -3 dB is 1000 * 0.7071,
    // about 707. The next sample is the other channel of the same frame.
    EXPECT_NEAR(output[2 * 24000], 707, 1);
    EXPECT_EQ(output[2 * 24000], output[2 * 24000 + 1]);
    swr_free(&swr);
}

/* A deflated member written to and read back from a zip in memory. */
TEST(ThirdParty, LibzipRoundTripInMemory)
{
    zip_error_t error;
    zip_error_init(&error);
    zip_source_t *store = zip_source_buffer_create(nullptr, 0, 0, &error);
    ASSERT_NE(store, nullptr);
    // Creation gives one reference and this adds a second. zip_close uses up one, so the store and
    // the written bytes survive to be opened again; the last zip_source_free drops the final one.
    zip_source_keep(store);
    zip_t *archive = zip_open_from_source(store, ZIP_TRUNCATE, &error);
    ASSERT_NE(archive, nullptr);
    std::string text(4096, 'k');
    text += "name=mod\n";
    // The final 0 leaves ownership of the bytes with the caller, and libzip reads them only in
    // zip_close, so text must stay alive and unchanged until then.
    zip_source_t *member = zip_source_buffer(archive, text.data(), text.size(), 0);
    zip_int64_t index = zip_file_add(archive, "mod.txt", member, ZIP_FL_ENC_UTF_8);
    ASSERT_GE(index, 0);
    ASSERT_EQ(zip_set_file_compression(archive, (zip_uint64_t)index, ZIP_CM_DEFLATE, 9), 0);
    // Compression and writing happen here, not when the member is added.
    ASSERT_EQ(zip_close(archive), 0);

    /* each archive opened on the store releases it when closed */
    zip_source_keep(store);
    archive = zip_open_from_source(store, ZIP_RDONLY, &error);
    ASSERT_NE(archive, nullptr);
    zip_stat_t st;
    ASSERT_EQ(zip_stat(archive, "mod.txt", 0, &st), 0);
    EXPECT_EQ(st.size, text.size());
    EXPECT_EQ(st.comp_method, ZIP_CM_DEFLATE);
    EXPECT_LT(st.comp_size, st.size);
    zip_file_t *file = zip_fopen(archive, "mod.txt", 0);
    ASSERT_NE(file, nullptr);
    std::string back(text.size(), '\0');
    EXPECT_EQ(zip_fread(file, back.data(), back.size()), (zip_int64_t)text.size());
    EXPECT_EQ(back, text);
    zip_fclose(file);
    // Nothing was changed, so the archive is closed without writing.
    zip_discard(archive);
    zip_source_free(store);
}

// Returns an empty vector and fills log when parsing or linking fails. glslang::InitializeProcess
// must have been called first.
std::vector<uint32_t> compile_vertex_shader(const char *source, std::string *log)
{
    glslang::TShader shader(EShLangVertex);
    shader.setStrings(&source, 1);
    shader.setEnvInput(glslang::EShSourceGlsl, EShLangVertex, glslang::EShClientVulkan, 100);
    shader.setEnvClient(glslang::EShClientVulkan, glslang::EShTargetVulkan_1_0);
    shader.setEnvTarget(glslang::EShTargetSpv, glslang::EShTargetSpv_1_0);
    std::vector<uint32_t> spirv;
    if (!shader.parse(GetDefaultResources(), 450, false, EShMsgDefault)) {
        *log = shader.getInfoLog();
        return spirv;
    }
    // Declared after the shader so that it is destroyed first; the program refers to the shader
    // and must not outlive it.
    glslang::TProgram program;
    program.addShader(&shader);
    if (!program.link(EShMsgDefault)) {
        *log = program.getInfoLog();
        return spirv;
    }
    glslang::GlslangToSpv(*program.getIntermediate(EShLangVertex), spirv);
    return spirv;
}

// Maps positions from -1..1 to uv 0..1: -1 * 0.5 + 0.5 is 0 and 1 * 0.5 + 0.5 is 1.
const char *kVertexShader = "#version 450\n"
                            "layout(location = 0) in vec2 pos;\n"
                            "layout(location = 0) out vec2 uv;\n"
                            "void main() { uv = pos * 0.5 + 0.5; gl_Position = vec4(pos, 0.0, 1.0); }\n";

/* glslang's SPIR-V goes through volk to the Vulkan driver (lavapipe here),
 * which accepts it as a shader module; a broken shader is refused with a
 * log. */
TEST(ThirdParty, GlslangSpirvReachesVulkanThroughVolk)
{
    ASSERT_TRUE(glslang::InitializeProcess());
    std::string log;
    std::vector<uint32_t> spirv = compile_vertex_shader(kVertexShader, &log);
    ASSERT_FALSE(spirv.empty()) << log;
    // The first word of every SPIR-V module is this magic number.
    EXPECT_EQ(spirv[0], 0x07230203u);
    // The semicolon after vec4(1.0) is left out on purpose, so parsing fails and the log is
    // filled.
    EXPECT_TRUE(compile_vertex_shader("#version 450\nvoid main() { gl_Position = vec4(1.0) }\n", &log).empty());
    EXPECT_NE(log.find("ERROR"), std::string::npos) << log;
    glslang::FinalizeProcess();

    // volk's function pointers are filled in stages: the loader here, instance functions after
    // vkCreateInstance, device functions after vkCreateDevice. Calling a function before its stage
    // would go through a null pointer.
    ASSERT_EQ(volkInitialize(), VK_SUCCESS) << "no Vulkan loader";
    VkApplicationInfo app = {};
    app.sType = VK_STRUCTURE_TYPE_APPLICATION_INFO;
    app.apiVersion = VK_API_VERSION_1_0;
    VkInstanceCreateInfo ici = {};
    ici.sType = VK_STRUCTURE_TYPE_INSTANCE_CREATE_INFO;
    ici.pApplicationInfo = &app;
    VkInstance instance = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateInstance(&ici, nullptr, &instance), VK_SUCCESS);
    volkLoadInstance(instance);
    uint32_t count = 0;
    // The first call only asks for the count, which sizes the array for the second.
    ASSERT_EQ(vkEnumeratePhysicalDevices(instance, &count, nullptr), VK_SUCCESS);
    ASSERT_GE(count, 1u) << "no Vulkan device";
    std::vector<VkPhysicalDevice> devices(count);
    ASSERT_EQ(vkEnumeratePhysicalDevices(instance, &count, devices.data()), VK_SUCCESS);

    float priority = 1.0f;
    VkDeviceQueueCreateInfo qci = {};
    qci.sType = VK_STRUCTURE_TYPE_DEVICE_QUEUE_CREATE_INFO;
    // A Vulkan device has at least one queue family, and no work is submitted, so family 0 serves
    // whatever its kind.
    qci.queueFamilyIndex = 0;
    qci.queueCount = 1;
    qci.pQueuePriorities = &priority;
    VkDeviceCreateInfo dci = {};
    dci.sType = VK_STRUCTURE_TYPE_DEVICE_CREATE_INFO;
    dci.queueCreateInfoCount = 1;
    dci.pQueueCreateInfos = &qci;
    VkDevice device = VK_NULL_HANDLE;
    ASSERT_EQ(vkCreateDevice(devices[0], &dci, nullptr, &device), VK_SUCCESS);
    volkLoadDevice(device);
    VkShaderModuleCreateInfo sci = {};
    sci.sType = VK_STRUCTURE_TYPE_SHADER_MODULE_CREATE_INFO;
    // Vulkan wants the size in bytes, while the vector counts 32-bit words.
    sci.codeSize = spirv.size() * sizeof(uint32_t);
    sci.pCode = spirv.data();
    VkShaderModule module = VK_NULL_HANDLE;
    EXPECT_EQ(vkCreateShaderModule(device, &sci, nullptr, &module), VK_SUCCESS);
    // Objects go in reverse order of creation. If the module was not created its handle is null,
    // which Vulkan ignores here.
    vkDestroyShaderModule(device, module, nullptr);
    vkDestroyDevice(device, nullptr);
    vkDestroyInstance(instance, nullptr);
}

} // namespace
