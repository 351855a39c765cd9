/*
 * custom_decoder.cpp: one track of the user's music turned into 48 kHz
 * 16-bit stereo frames. A WAV file already in that form is read as it
 * is; a disc track plays through the disc music's own decoder; anything
 * else goes through FFmpeg, which only ever opens plain files here (its
 * other protocols would reach the network or other programs).
 */
#include "audio/custom/custom_local.h"

#include <stdlib.h>
#include <string.h>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
}

enum {
    /* a RIFF file with more chunks before its data is handed to FFmpeg */
    RIFF_CHUNKS_MAX = 128,
    /* the rates music comes in; a header claiming 1 Hz or a gigahertz
     * would make the resampler's output or its filter enormous */
    INPUT_RATE_MIN = 4000,
    INPUT_RATE_MAX = 384000,
};

struct MusicLibav {
    AVFormatContext *format;
    AVCodecContext *codec;
    SwrContext *resampler;
    /* what the resampler was made for; a frame that differs remakes it */
    AVChannelLayout in_layout;
    int in_rate, in_format;
    AVPacket *packet;
    AVFrame *frame;
    int stream;
    int16_t *buffer; /* converted frames not yet handed out */
    int capacity, available, used;
    int ended;
};

static uint32_t music_le32(const uint8_t *p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}

static uint16_t music_le16(const uint8_t *p)
{
    return uint16_t(p[0] | p[1] << 8);
}

int music_riff_find_pcm(HostFile *file, uint64_t *data_offset, uint64_t *data_length)
{
    uint8_t header[12];
    if (plat_file_read_at(file, 0, header, 12) != 12 || memcmp(header, "RIFF", 4) || memcmp(header + 8, "WAVE", 4))
        return 0;
    uint64_t size = plat_file_size(file);
    uint64_t at = 12;
    int format_ok = 0;
    for (int chunk = 0; chunk < RIFF_CHUNKS_MAX; chunk++) {
        uint8_t head[8];
        if (plat_file_read_at(file, at, head, 8) != 8)
            return 0;
        uint32_t length = music_le32(head + 4);
        if (length & 0x80000000u)
            return 0;
        uint64_t body = at + 8;
        if (memcmp(head, "fmt ", 4) == 0) {
            uint8_t fmt[16];
            if (length < 16 || plat_file_read_at(file, body, fmt, 16) != 16)
                return 0;
            format_ok = music_le16(fmt) == 1 && music_le16(fmt + 2) == 2 && music_le32(fmt + 4) == MUSIC_RATE &&
                        music_le16(fmt + 14) == 16;
            if (!format_ok)
                return 0;
        } else if (memcmp(head, "data", 4) == 0) {
            /* a data chunk that claims more than the file holds is cut
             * to whole frames of what is there */
            if (!format_ok || length < 4 || length % 4 || body >= size)
                return 0;
            uint64_t have = size - body < length ? (size - body) & ~uint64_t(3) : length;
            if (have == 0)
                return 0;
            *data_offset = body;
            *data_length = have;
            return 1;
        }
        at = body + length + (length & 1);
        if (at >= size)
            return 0;
    }
    return 0;
}

static void music_libav_close(MusicLibav *l)
{
    if (!l)
        return;
    swr_free(&l->resampler);
    av_channel_layout_uninit(&l->in_layout);
    av_frame_free(&l->frame);
    av_packet_free(&l->packet);
    avcodec_free_context(&l->codec);
    avformat_close_input(&l->format);
    av_free(l->buffer);
    av_free(l);
}

/* A resampler from this input to 48 kHz 16-bit stereo. */
static int music_libav_resampler(MusicLibav *l, const AVChannelLayout *layout, int rate, int format)
{
    swr_free(&l->resampler);
    av_channel_layout_uninit(&l->in_layout);
    AVChannelLayout stereo = AV_CHANNEL_LAYOUT_STEREO;
    if (layout->nb_channels <= 0 || rate < INPUT_RATE_MIN || rate > INPUT_RATE_MAX ||
        av_channel_layout_copy(&l->in_layout, layout) < 0 ||
        swr_alloc_set_opts2(&l->resampler, &stereo, AV_SAMPLE_FMT_S16, MUSIC_RATE, &l->in_layout,
                            AVSampleFormat(format), rate, 0, nullptr) != 0 ||
        swr_init(l->resampler) != 0)
        return 0;
    l->in_rate = rate;
    l->in_format = format;
    return 1;
}

static MusicLibav *music_libav_open(const char *path)
{
    av_log_set_level(AV_LOG_QUIET);
    MusicLibav *l = (MusicLibav *)av_mallocz(sizeof *l);
    if (!l)
        return nullptr;
    /* "file:" keeps a name with a colon from reading as a protocol, the
     * list keeps nested opens (playlists, references) to plain files */
    size_t length = strlen(path) + 6;
    char *url = (char *)av_malloc(length);
    AVDictionary *options = nullptr;
    av_dict_set(&options, "protocol_whitelist", "file", 0);
    int opened = url && (snprintf(url, length, "file:%s", path), avformat_open_input(&l->format, url, nullptr,
                                                                                     &options) == 0);
    av_dict_free(&options);
    av_free(url);
    const AVCodec *decoder = nullptr;
    int ok = opened && avformat_find_stream_info(l->format, nullptr) >= 0 &&
             (l->stream = av_find_best_stream(l->format, AVMEDIA_TYPE_AUDIO, -1, -1, &decoder, 0)) >= 0 && decoder;
    if (ok) {
        for (unsigned i = 0; i < l->format->nb_streams; i++)
            if ((int)i != l->stream)
                l->format->streams[i]->discard = AVDISCARD_ALL;
        l->codec = avcodec_alloc_context3(decoder);
        ok = l->codec && avcodec_parameters_to_context(l->codec, l->format->streams[l->stream]->codecpar) >= 0;
    }
    if (ok) {
        l->codec->thread_count = 1;
        l->codec->pkt_timebase = l->format->streams[l->stream]->time_base;
        ok = avcodec_open2(l->codec, decoder, nullptr) == 0;
    }
    if (ok && l->codec->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&l->codec->ch_layout, l->codec->ch_layout.nb_channels);
    ok = ok && music_libav_resampler(l, &l->codec->ch_layout, l->codec->sample_rate, l->codec->sample_fmt) &&
         (l->packet = av_packet_alloc()) && (l->frame = av_frame_alloc());
    if (ok)
        return l;
    music_libav_close(l);
    return nullptr;
}

/* Room for `frames` more converted frames after the ones available. */
static int music_libav_reserve(MusicLibav *l, int frames)
{
    if (l->used > 0) {
        memmove(l->buffer, l->buffer + size_t(l->used) * 2, size_t(l->available - l->used) * 4);
        l->available -= l->used;
        l->used = 0;
    }
    if (frames <= 0 || l->available + frames <= l->capacity)
        return frames > 0;
    int capacity = l->available + frames;
    int16_t *grown = (int16_t *)av_realloc(l->buffer, size_t(capacity) * 4);
    if (!grown)
        return 0;
    l->buffer = grown;
    l->capacity = capacity;
    return 1;
}

/* Converts the decoded frame (null: drains the resampler). */
static int music_libav_convert(MusicLibav *l, AVFrame *frame)
{
    /* a stream may change its layout, rate or sample format midway */
    if (frame && frame->ch_layout.order == AV_CHANNEL_ORDER_UNSPEC)
        av_channel_layout_default(&frame->ch_layout, frame->ch_layout.nb_channels);
    if (frame && (frame->sample_rate != l->in_rate || frame->format != l->in_format ||
                  av_channel_layout_compare(&frame->ch_layout, &l->in_layout) != 0) &&
        !music_libav_resampler(l, &frame->ch_layout, frame->sample_rate, frame->format))
        return 0;
    int frames = swr_get_out_samples(l->resampler, frame ? frame->nb_samples : 0);
    if (frames <= 0)
        return frames == 0;
    if (!music_libav_reserve(l, frames))
        return 0;
    uint8_t *out = (uint8_t *)(l->buffer + size_t(l->available) * 2);
    int made = swr_convert(l->resampler, &out, frames, frame ? (const uint8_t **)frame->extended_data : nullptr,
                           frame ? frame->nb_samples : 0);
    if (made < 0)
        return 0;
    l->available += made;
    return 1;
}

/* Decodes until converted frames are waiting or the stream ended. */
static void music_libav_fill(MusicLibav *l)
{
    while (l->used == l->available && !l->ended) {
        int got = avcodec_receive_frame(l->codec, l->frame);
        if (got == 0) {
            int ok = music_libav_convert(l, l->frame);
            av_frame_unref(l->frame);
            if (!ok)
                l->ended = 1;
        } else if (got == AVERROR(EAGAIN)) {
            if (av_read_frame(l->format, l->packet) < 0) {
                avcodec_send_packet(l->codec, nullptr);
                continue;
            }
            /* a damaged packet is dropped; the next may decode */
            if (l->packet->stream_index == l->stream)
                avcodec_send_packet(l->codec, l->packet);
            av_packet_unref(l->packet);
        } else {
            music_libav_convert(l, nullptr);
            l->ended = 1;
        }
    }
}

static int32_t music_libav_read(MusicLibav *l, int16_t *out, int32_t frames)
{
    int32_t delivered = 0;
    while (delivered < frames) {
        music_libav_fill(l);
        int n = l->available - l->used;
        if (n <= 0)
            break;
        if (n > frames - delivered)
            n = frames - delivered;
        memcpy(out + size_t(delivered) * 2, l->buffer + size_t(l->used) * 2, size_t(n) * 4);
        l->used += n;
        delivered += n;
    }
    return delivered > 0 ? delivered : -1;
}

static int music_decoder_open_disc(MusicDecoder *decoder, uint32_t number, const char *disc_path)
{
    DiscVolume *disc = disc_path && disc_path[0] ? disc_open_volume(disc_path, nullptr) : nullptr;
    if (!disc)
        return 0;
    int32_t count = music_count_tracks(disc, "racing");
    decoder->disc = count > 0 ? bgm_track_load(disc, "racing", number % uint32_t(count)) : nullptr;
    disc_close_volume(disc);
    if (!decoder->disc)
        return 0;
    bgm_track_set_once(decoder->disc, 1);
    return 1;
}

int music_decoder_open(MusicDecoder *decoder, const char *path, const char *disc_path)
{
    memset(decoder, 0, sizeof *decoder);
    uint32_t number;
    if (music_disc_track_number(path, &number))
        return music_decoder_open_disc(decoder, number, disc_path);
    /* only regular files: a device, a pipe or a folder never reaches a
     * reader that could wait on it forever */
    HostDirInfo info;
    if (strstr(path, "://") || plat_path_info(path, 1, &info) != 1 || info.kind != PLAT_ENTRY_FILE)
        return 0;
    HostFile *file = plat_file_open(path);
    if (!file)
        return 0;
    if (music_riff_find_pcm(file, &decoder->wav_offset, &decoder->wav_left)) {
        decoder->wav = file;
        return 1;
    }
    plat_file_close(file);
    decoder->libav = music_libav_open(path);
    return decoder->libav != nullptr;
}

int32_t music_decoder_read(MusicDecoder *decoder, int16_t *out, int32_t frames)
{
    if (decoder->disc) {
        if (bgm_track_finished(decoder->disc))
            return -1;
        bgm_track_mix(out, frames, decoder->disc);
        return frames;
    }
    if (decoder->wav) {
        uint64_t want = decoder->wav_left < uint64_t(frames) * 4 ? decoder->wav_left : uint64_t(frames) * 4;
        uint64_t got = plat_file_read_at(decoder->wav, decoder->wav_offset, out, want) & ~uint64_t(3);
        decoder->wav_offset += got;
        decoder->wav_left = got < want ? 0 : decoder->wav_left - got;
        return got ? int32_t(got / 4) : -1;
    }
    return decoder->libav ? music_libav_read(decoder->libav, out, frames) : -1;
}

void music_decoder_close(MusicDecoder *decoder)
{
    plat_file_close(decoder->wav);
    if (decoder->disc)
        bgm_track_destroy(decoder->disc);
    music_libav_close(decoder->libav);
    memset(decoder, 0, sizeof *decoder);
}
