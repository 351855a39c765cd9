/*
 * movie_decoder.cpp: one movie's FFmpeg state: a demuxer reading the
 * bytes in memory through custom I/O, the single-threaded video decoder,
 * and the filter chain that turns its pictures into 640 x 448 RGBA at the
 * movie's picture rate. Field movies store each frame's two fields one
 * above the other: the chain interleaves them again and de-interlaces to
 * one picture per field.
 *
 * The last step, to 640 x 448 RGBA (bicubic, full range in and out, the
 * picture's own colour matrix), is the scaler's own straight into the
 * caller's picture: as a filter it would give each picture a zeroed
 * frame of 1.1 MiB from its pool, to be copied out again. A closed
 * movie's scaler is kept for the next movie, which mostly has pictures
 * of the same size and format and then skips the scaler's set-up.
 */
#include "audio/movie/movie_local.h"

#include <stdio.h>
#include <string.h>

#include <atomic>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswscale/swscale.h>
}

enum { IO_BUFFER = 32768 };

/* The filters between the buffer source and the sink, each with its
 * options, up to FILTER_COUNT. Each name is looked up once per process:
 * a look-up compares it with every filter FFmpeg has. */
enum { FILTER_BUFFER, FILTER_BUFFERSINK, FILTER_IL, FILTER_SETFIELD, FILTER_YADIF, FILTER_FPS, FILTER_COUNT };
static const char *const kFilterNames[FILTER_COUNT] = {"buffer", "buffersink", "il", "setfield", "yadif", "fps"};

struct MovieFilterStep {
    int filter;
    const char *options;
};
static const MovieFilterStep kChainIpu[] = {{FILTER_COUNT, nullptr}};
static const MovieFilterStep kChainFields[] = {{FILTER_IL, "l=i:c=i"},
                                               {FILTER_SETFIELD, "tff"},
                                               {FILTER_YADIF, "mode=send_field:parity=tff"},
                                               {FILTER_FPS, "60000/1001"},
                                               {FILTER_COUNT, nullptr}};
static const MovieFilterStep kChainFrames[] = {{FILTER_FPS, "30000/1001"}, {FILTER_COUNT, nullptr}};

/* the picture rate of a stream that names none, and the step of frames
 * that carry no time stamp */
static const AVRational kDefaultRate = {30000, 1001};
static const AVRational kFrameStep = {1001, 30000};

struct MovieDecoder {
    const uint8_t *bytes;
    size_t size, position;
    AVIOContext *io;
    AVFormatContext *format;
    AVCodecContext *codec;
    AVPacket *packet;
    AVFrame *decoded, *filtered;
    AVFilterGraph *graph;
    AVFilterContext *source, *sink;
    /* the filtered pictures to 640 x 448 RGBA, and the colour space its
     * matrix was set for */
    SwsContext *scaler;
    int scaler_colorspace;
    int stream;
    int fields, loop, ipu;
    int64_t frame_counter;
    /* where the last frame pushed into the filters ends */
    int64_t end_pts;
    /* the pictures the filters were built for */
    int graph_width, graph_height, graph_format;
    int input_drained, end_flushed;
    /* pictures given since the movie (last) started at its beginning */
    int64_t pass_pictures;
};

/* The scaler of the movie closed last, for the next one to take. */
static std::atomic<SwsContext *> g_spare_scaler;

static int movie_io_read(void *opaque, uint8_t *buffer, int size)
{
    MovieDecoder *d = (MovieDecoder *)opaque;
    size_t left = d->size - d->position;
    if (left == 0)
        return AVERROR_EOF;
    size_t n = (size_t)size < left ? (size_t)size : left;
    memcpy(buffer, d->bytes + d->position, n);
    d->position += n;
    return (int)n;
}

static int64_t movie_io_seek(void *opaque, int64_t offset, int whence)
{
    MovieDecoder *d = (MovieDecoder *)opaque;
    if (whence & AVSEEK_SIZE)
        return (int64_t)d->size;
    whence &= ~AVSEEK_FORCE;
    int64_t base;
    if (whence == SEEK_SET)
        base = 0;
    else if (whence == SEEK_CUR)
        base = (int64_t)d->position;
    else if (whence == SEEK_END)
        base = (int64_t)d->size;
    else
        return AVERROR(EINVAL);
    if ((offset < 0 && -offset > base) || (offset > 0 && offset > (int64_t)d->size - base))
        return AVERROR(EINVAL);
    d->position = (size_t)(base + offset);
    return (int64_t)d->position;
}

void movie_decoder_close(MovieDecoder *d)
{
    if (!d)
        return;
    avfilter_graph_free(&d->graph);
    if (d->scaler)
        sws_freeContext(g_spare_scaler.exchange(d->scaler));
    av_frame_free(&d->filtered);
    av_frame_free(&d->decoded);
    av_packet_free(&d->packet);
    avcodec_free_context(&d->codec);
    avformat_close_input(&d->format);
    if (d->io) {
        av_freep(&d->io->buffer);
        avio_context_free(&d->io);
    }
    av_free(d);
}

/* The demuxer over the bytes and the video stream; the failing step for
 * the IPU line, null when it opened. */
static const char *movie_decoder_demux(MovieDecoder *d)
{
    uint8_t *buffer = (uint8_t *)av_malloc(IO_BUFFER);
    if (!buffer)
        return "AVIO";
    d->io = avio_alloc_context(buffer, IO_BUFFER, 0, d, movie_io_read, nullptr, movie_io_seek);
    if (!d->io) {
        av_free(buffer);
        return "AVIO";
    }
    d->format = avformat_alloc_context();
    if (!d->format)
        return "AVIO";
    d->format->pb = d->io;
    d->format->flags |= AVFMT_FLAG_CUSTOM_IO;
    /* looked up once: a look-up matches the name against every demuxer */
    static const AVInputFormat *const ipu = av_find_input_format("ipu"), *const mpeg = av_find_input_format("mpeg");
    const AVInputFormat *input = d->ipu ? ipu : mpeg;
    if (!input || avformat_open_input(&d->format, nullptr, input, nullptr) < 0 ||
        avformat_find_stream_info(d->format, nullptr) < 0)
        return "demux";
    d->stream = av_find_best_stream(d->format, AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    return d->stream < 0 ? "video stream" : nullptr;
}

/* The stream's single-threaded decoder; the failing step, null when open. */
static const char *movie_decoder_codec(MovieDecoder *d)
{
    const AVStream *stream = d->format->streams[d->stream];
    if (stream->codecpar->codec_id != (d->ipu ? AV_CODEC_ID_IPU : AV_CODEC_ID_MPEG2VIDEO))
        return "codec id";
    const AVCodec *decoder = avcodec_find_decoder(stream->codecpar->codec_id);
    if (!decoder || !(d->codec = avcodec_alloc_context3(decoder)) ||
        avcodec_parameters_to_context(d->codec, stream->codecpar) < 0)
        return "decoder";
    d->codec->pkt_timebase = stream->time_base;
    d->codec->thread_count = 1;
    if (avcodec_open2(d->codec, decoder, nullptr) < 0 || !(d->packet = av_packet_alloc()) ||
        !(d->decoded = av_frame_alloc()) || !(d->filtered = av_frame_alloc()))
        return "codec open";
    fprintf(stderr, "movie: linked libav %s decoder %s (in-process, no child process)\n", d->ipu ? "IPU" : "MPEG-2",
            decoder->name);
    return nullptr;
}

MovieDecoder *movie_decoder_open(const uint8_t *bytes, size_t size, int fields, int loop)
{
    if (!bytes || size < 1 || size > MOVIE_SIZE_MAX)
        return nullptr;
    av_log_set_level(AV_LOG_ERROR);
    MovieDecoder *d = (MovieDecoder *)av_mallocz(sizeof *d);
    if (!d)
        return nullptr;
    d->bytes = bytes;
    d->size = size;
    d->ipu = size > 15 && memcmp(bytes, "ipum", 4) == 0;
    d->fields = fields ? 1 : 0;
    d->loop = loop ? 1 : 0;
    const char *failed = movie_decoder_demux(d);
    if (!failed)
        failed = movie_decoder_codec(d);
    if (!failed)
        return d;
    if (d->ipu)
        fprintf(stderr, "movie: linked libav IPU: open failed at %s\n", failed);
    movie_decoder_close(d);
    return nullptr;
}

static const AVFilter *movie_filter(int which)
{
    struct Filters {
        const AVFilter *filter[FILTER_COUNT];
    };
    static const Filters filters = [] {
        Filters f;
        for (int i = 0; i < FILTER_COUNT; i++)
            f.filter[i] = avfilter_get_by_name(kFilterNames[i]);
        return f;
    }();
    return filters.filter[which];
}

/* A frame's colour fields as the plain integers they are stored as: a
 * broken stream can leave any number there, outside the enumeration. */
template <typename E> static int movie_enum_value(const E *field)
{
    static_assert(sizeof(E) == sizeof(int), "the field is stored as an int");
    int value;
    memcpy(&value, field, sizeof value);
    return value;
}

/* FFmpeg 5's buffer source has no colour options; its frames carry their
 * colour space and range to the scaler themselves. */
static int movie_source_takes_colour(void)
{
    static const int takes = [] {
        const AVFilter *buffer = movie_filter(FILTER_BUFFER);
        return buffer && buffer->priv_class &&
               av_opt_find((void *)&buffer->priv_class, "colorspace", nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ) != nullptr;
    }();
    return takes;
}

/* The scaler for pictures of the first one's size and format, which the
 * filters keep; the one this movie had, or the spare one, when it fits. */
static int movie_decoder_build_scaler(MovieDecoder *d, const AVFrame *frame)
{
    if (!sws_isSupportedInput((AVPixelFormat)frame->format))
        return AVERROR(EINVAL);
    if (!d->scaler)
        d->scaler = g_spare_scaler.exchange(nullptr);
    d->scaler = sws_getCachedContext(d->scaler, frame->width, frame->height, (AVPixelFormat)frame->format, MOVIE_WIDTH,
                                     MOVIE_HEIGHT, AV_PIX_FMT_RGBA, SWS_BICUBIC, nullptr, nullptr, nullptr);
    d->scaler_colorspace = -1;
    return d->scaler ? 0 : AVERROR(EINVAL);
}

static int movie_decoder_build_filters(MovieDecoder *d, const AVFrame *frame)
{
    const AVStream *stream = d->format->streams[d->stream];
    AVRational aspect = frame->sample_aspect_ratio;
    if (aspect.num == 0 || aspect.den == 0)
        aspect = AVRational{1, 1};
    AVRational rate = av_guess_frame_rate(d->format, (AVStream *)stream, (AVFrame *)frame);
    if (rate.num <= 0 || rate.den <= 0)
        rate = kDefaultRate;
    char args[320];
    int n =
        snprintf(args, sizeof args, "video_size=%dx%d:pix_fmt=%d:time_base=%d/%d:pixel_aspect=%d/%d:frame_rate=%d/%d",
                 frame->width, frame->height, frame->format, stream->time_base.num, stream->time_base.den, aspect.num,
                 aspect.den, rate.num, rate.den);
    if (movie_source_takes_colour())
        snprintf(args + n, sizeof args - (size_t)n, ":colorspace=%d:range=%d", movie_enum_value(&frame->colorspace),
                 movie_enum_value(&frame->color_range));

    d->graph = avfilter_graph_alloc();
    if (!d->graph)
        return AVERROR(ENOMEM);
    d->graph->nb_threads = 1;
    int r = avfilter_graph_create_filter(&d->source, movie_filter(FILTER_BUFFER), "source", args, nullptr, d->graph);
    if (r >= 0)
        r = avfilter_graph_create_filter(&d->sink, movie_filter(FILTER_BUFFERSINK), "sink", nullptr, nullptr, d->graph);
    AVFilterContext *last = d->source;
    for (const MovieFilterStep *step = d->ipu ? kChainIpu : d->fields ? kChainFields : kChainFrames;
         r >= 0 && step->filter != FILTER_COUNT; step++) {
        AVFilterContext *next = nullptr;
        r = avfilter_graph_create_filter(&next, movie_filter(step->filter), kFilterNames[step->filter], step->options,
                                         nullptr, d->graph);
        if (r >= 0)
            r = avfilter_link(last, 0, next, 0);
        last = next;
    }
    if (r >= 0)
        r = avfilter_link(last, 0, d->sink, 0);
    if (r >= 0)
        r = avfilter_graph_config(d->graph, nullptr);
    if (r >= 0)
        r = movie_decoder_build_scaler(d, frame);
    if (r < 0)
        avfilter_graph_free(&d->graph);
    return r;
}

/* The filtered frame as 448 rows of 640 RGBA pixels. The matrix is the
 * frame's colour space's (an unknown or reserved one: BT.601), full
 * range on both sides. */
static int movie_scale_picture(MovieDecoder *d, const AVFrame *frame, uint8_t *out)
{
    if (frame->width != d->graph_width || frame->height != d->graph_height || frame->format != d->graph_format)
        return AVERROR(EINVAL);
    int colorspace = movie_enum_value(&frame->colorspace);
    if (colorspace < 1 || colorspace > 10 || colorspace == 8)
        colorspace = AVCOL_SPC_BT470BG;
    if (colorspace != d->scaler_colorspace) {
        const int *matrix = sws_getCoefficients(colorspace);
        if (sws_setColorspaceDetails(d->scaler, matrix, 1, matrix, 1, 0, 1 << 16, 1 << 16) < 0)
            return AVERROR(EINVAL);
        d->scaler_colorspace = colorspace;
    }
    uint8_t *planes[4] = {out, nullptr, nullptr, nullptr};
    int strides[4] = {MOVIE_WIDTH * 4, 0, 0, 0};
    int rows = sws_scale(d->scaler, frame->data, frame->linesize, 0, frame->height, planes, strides);
    return rows == MOVIE_HEIGHT ? 1 : AVERROR(EINVAL);
}

/* A decoded frame into the filters, stamped with its time and duration.
 * The filters are built for the first picture: a broken movie whose
 * pictures change their size or format midway ends there (the filters
 * would read past the smaller pictures), as does a field movie of an odd
 * height (its two fields are of one height, or the field filter reads
 * past the last line). */
static int movie_push_frame(MovieDecoder *d)
{
    AVFrame *f = d->decoded;
    int r = d->fields && (f->height & 1) ? AVERROR_INVALIDDATA : 0;
    if (r == 0 && !d->graph) {
        r = movie_decoder_build_filters(d, f);
        d->graph_width = f->width;
        d->graph_height = f->height;
        d->graph_format = f->format;
    } else if (r == 0 && (f->width != d->graph_width || f->height != d->graph_height || f->format != d->graph_format)) {
        r = AVERROR_INVALIDDATA;
    }
    if (r < 0) {
        av_frame_unref(f);
        return r;
    }
    const AVStream *stream = d->format->streams[d->stream];
    int64_t pts = f->best_effort_timestamp;
    if (pts == AV_NOPTS_VALUE)
        pts = av_rescale_q(d->frame_counter, kFrameStep, stream->time_base);
    f->pts = pts;
    AVRational rate = av_guess_frame_rate(d->format, (AVStream *)stream, f);
    if (rate.num <= 0 || rate.den <= 0)
        rate = kDefaultRate;
#if LIBAVUTIL_VERSION_INT >= AV_VERSION_INT(57, 30, 100)
    int64_t *duration = &f->duration;
#else
    int64_t *duration = &f->pkt_duration;
#endif
    if (*duration <= 0)
        *duration = av_rescale_q(1, av_inv_q(rate), stream->time_base);
    d->end_pts = pts + *duration;
    d->frame_counter++;
    r = av_buffersrc_add_frame_flags(d->source, f, AV_BUFFERSRC_FLAG_KEEP_REF);
    av_frame_unref(f);
    return r;
}

/* Packets until one of the video stream went to the decoder; the end of
 * the input sends the decoder its end. */
static int movie_feed_packet(MovieDecoder *d)
{
    int r;
    while ((r = av_read_frame(d->format, d->packet)) >= 0) {
        int ours = d->packet->stream_index == d->stream;
        if (ours)
            r = avcodec_send_packet(d->codec, d->packet);
        av_packet_unref(d->packet);
        if (ours)
            return r == AVERROR(EAGAIN) ? 0 : r;
    }
    if (r != AVERROR_EOF)
        return r;
    d->input_drained = 1;
    return avcodec_send_packet(d->codec, nullptr);
}

/* Back to the first picture, for a looping movie. */
static int movie_restart(MovieDecoder *d)
{
    int r = av_seek_frame(d->format, d->stream, 0, AVSEEK_FLAG_BACKWARD);
    if (r < 0)
        return r;
    avcodec_flush_buffers(d->codec);
    avfilter_graph_free(&d->graph);
    d->frame_counter = 0;
    d->input_drained = 0;
    d->end_flushed = 0;
    d->pass_pictures = 0;
    return 0;
}

int movie_decoder_next_frame(MovieDecoder *d, uint8_t *out)
{
    for (;;) {
        if (d->graph) {
            int r = av_buffersink_get_frame(d->sink, d->filtered);
            if (r >= 0) {
                r = movie_scale_picture(d, d->filtered, out);
                av_frame_unref(d->filtered);
                d->pass_pictures++;
                return r;
            }
            if (r != AVERROR(EAGAIN) && r != AVERROR_EOF)
                return r;
        }
        /* a looping movie whose pass gave no picture would start again
         * for ever: it ends as a movie that does not loop */
        if (d->end_flushed) {
            if (!d->loop || d->pass_pictures == 0)
                return 0;
            int r = movie_restart(d);
            if (r < 0)
                return r;
            continue;
        }
        int r = avcodec_receive_frame(d->codec, d->decoded);
        if (r >= 0) {
            r = movie_push_frame(d);
            if (r < 0)
                return r;
            continue;
        }
        /* a decoder that wants input once the input is spent has ended;
         * the end goes into the filters at the last frame's end, so that
         * the rate filter gives that frame its time too */
        if (r == AVERROR_EOF || (r == AVERROR(EAGAIN) && d->input_drained)) {
            if (!d->graph)
                return 0;
            r = av_buffersrc_close(d->source, d->end_pts, 0);
            if (r < 0)
                return r;
            d->end_flushed = 1;
            continue;
        }
        if (r != AVERROR(EAGAIN))
            return r;
        r = movie_feed_packet(d);
        if (r < 0)
            return r;
    }
}
