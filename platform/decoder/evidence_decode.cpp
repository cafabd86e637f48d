// The evidence recorder's decode: a stream's file read back as ffmpeg reads a
// raw stream of its codec (libavcodec's parser cuts the packets, its decoder
// decodes them), audio converted by libswresample into a WAV, pictures by
// libswscale into PNGs. The one decoding the stand-in platform does.
extern "C" {
#include <libavcodec/avcodec.h>
#include <libavutil/imgutils.h>
#include <libavutil/opt.h>
#include <libswresample/swresample.h>
#include <libswscale/swscale.h>
}

#include <cmath>
#include <cstdio>
#include <memory>

#include "decode_internal.h"
#include "decoder/bdvd.h"
#include "decoder/standin_graphics.h"
#include "decoder/standin_wav.h"
#include "evidence_internal.h"

namespace standin::evidence {
namespace {

// One row ties a platform codec number to the file extension and to the libavcodec decoder, if the
// raw bytes can be decoded.
struct Codec {
    u32 value;
    const char* ext;
    AVCodecID id;  // AV_CODEC_ID_NONE: its bytes alone cannot be decoded
};

// WMV 3, WMA and DivX 3 come framed by their container and have no parser;
// PCM and LPCM lose the sample format with their headers.
constexpr Codec kVideo[] = {
    {bdvd_video_codec_mpeg1, "m1v", AV_CODEC_ID_MPEG1VIDEO},
    {bdvd_video_codec_mpeg2, "m2v", AV_CODEC_ID_MPEG2VIDEO},
    {bdvd_video_codec_divx_a, "m4v", AV_CODEC_ID_MPEG4},
    {bdvd_video_codec_divx_b, "divx", AV_CODEC_ID_NONE},
    {bdvd_video_codec_divx_c, "divx", AV_CODEC_ID_NONE},
    {bdvd_video_codec_avc, "h264", AV_CODEC_ID_H264},
    {bdvd_video_codec_stereo, "h264", AV_CODEC_ID_H264},
    {bdvd_video_codec_vc1, "vc1", AV_CODEC_ID_VC1},
    {bdvd_video_codec_vc1_2, "wmv", AV_CODEC_ID_NONE},
};
// Several formats may share a row's codec: the four DTS formats all go to the one DTS decoder,
// under the same extension.
constexpr Codec kAudio[] = {
    {bdvd_audio_format_mp3, "mp3", AV_CODEC_ID_MP3},
    {bdvd_audio_format_mpeg, "mp2", AV_CODEC_ID_MP2},
    {bdvd_audio_format_mpeg_mc, "mp2", AV_CODEC_ID_MP2},
    {bdvd_audio_format_wma, "wma", AV_CODEC_ID_NONE},
    {bdvd_audio_format_wma_2, "wma", AV_CODEC_ID_NONE},
    {bdvd_audio_format_ac3, "ac3", AV_CODEC_ID_AC3},
    {bdvd_audio_format_ac3_plus, "eac3", AV_CODEC_ID_EAC3},
    {bdvd_audio_format_truehd, "thd", AV_CODEC_ID_TRUEHD},
    {bdvd_audio_format_truehd_bd, "thd", AV_CODEC_ID_TRUEHD},
    {bdvd_audio_format_aac, "aac", AV_CODEC_ID_AAC},
    {bdvd_audio_format_aac_2, "aac", AV_CODEC_ID_AAC},
    {bdvd_audio_format_aac_plus, "aac", AV_CODEC_ID_AAC},
    {bdvd_audio_format_aac_plus_2, "aac", AV_CODEC_ID_AAC},
    {bdvd_audio_format_dts, "dts", AV_CODEC_ID_DTS},
    {bdvd_audio_format_dts_hd, "dts", AV_CODEC_ID_DTS},
    {bdvd_audio_format_dts_hd_ma, "dts", AV_CODEC_ID_DTS},
    {bdvd_audio_format_dts_hd_lbr, "dts", AV_CODEC_ID_DTS},
    {bdvd_audio_format_pcm, "pcm", AV_CODEC_ID_NONE},
    {bdvd_audio_format_lpcm_bd, "lpcm", AV_CODEC_ID_NONE},
    {bdvd_audio_format_lpcm_dvd, "lpcm", AV_CODEC_ID_NONE},
};
// The fallback for numbers in neither table, so that unknown data still gets an extension and is
// never decoded.
constexpr Codec kUnnamed = {0, "bin", AV_CODEC_ID_NONE};

// The two tables have separate numbering, so `video` must match the origin of `value`. The result
// refers to a constant and stays valid.
const Codec& Find(bool video, u32 value) {
    // The spans give two arrays of different length a common type, which the conditional needs.
    for (const Codec& c : video ? std::span<const Codec>(kVideo) : std::span<const Codec>(kAudio))
        if (c.value == value) return c;
    return kUnnamed;
}

std::string AvError(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE]{};
    av_strerror(code, text, sizeof text);
    return text;
}

// These FFmpeg functions take the address of a pointer and set it to null; the parameter p is a
// local copy whose address can be given.
template <class T, void (*Free)(T**)>
struct AvDeleter {
    void operator()(T* p) const { Free(&p); }
};
using CodecContext = std::unique_ptr<AVCodecContext, AvDeleter<AVCodecContext, avcodec_free_context>>;
using Packet = std::unique_ptr<AVPacket, AvDeleter<AVPacket, av_packet_free>>;
using Frame = std::unique_ptr<AVFrame, AvDeleter<AVFrame, av_frame_free>>;
using Resampler = std::unique_ptr<SwrContext, AvDeleter<SwrContext, swr_free>>;
// av_parser_close takes the plain pointer, so the template above does not fit.
struct ParserDeleter {
    void operator()(AVCodecParserContext* p) const { av_parser_close(p); }
};
struct ScalerDeleter {
    void operator()(SwsContext* p) const { sws_freeContext(p); }
};

// What becomes of the decoded frames: the WAV or the PNGs.
class Sink {
public:
    // Keeps references, so the job and both lists must outlive the sink.
    Sink(const DecodeJob& job, std::vector<std::string>& written, std::vector<std::string>& lines)
        : job_{job}, written_{written}, lines_{lines} {}
    // Closes the WAV if finish() has not done so, and frees the two channel layouts, which are
    // copies owned here. A copied Sink would free them twice, hence the deleted copy operations
    // below.
    ~Sink() {
        std::string error;
        if (wav_.open() && !wav_.Close(error)) lines_.push_back(error);
        av_channel_layout_uninit(&layout_);
        av_channel_layout_uninit(&in_layout_);
    }
    Sink(const Sink&) = delete;
    Sink& operator=(const Sink&) = delete;

    void frame(const AVCodecContext& ctx, const AVFrame& f) {
        if (job_.video)
            picture(ctx, f);
        else
            samples(f);
    }
    // After the last frame; false when nothing came out.
    bool finish() {
        // Video is judged by the PNGs written, audio by the frames that held samples.
        if (job_.video) return pictures_ > 0;
        std::string error;
        if (wav_.open() && !wav_.Close(error)) lines_.push_back(error);
        return frames_ > 0;
    }
    u64 frames() const { return frames_; }

private:
    void picture(const AVCodecContext& ctx, const AVFrame& f) {
        const u64 index = frames_++;
        // Timed from the first picture at the stream's rate, as a raw stream has no time stamps.
        const AVRational rate =
            ctx.framerate.num > 0 && ctx.framerate.den > 0 ? ctx.framerate : AVRational{25, 1};
        // Frame 50 at 25/1 is at 2 seconds; frame 30 at 30000/1001 is at 1.001 seconds.
        const double seconds = static_cast<double>(index) * rate.den / rate.num;
        // The first picture is always taken. An interval of 0 means that it is the only one.
        if (index != 0 && (job_.picture_every_seconds == 0 || seconds < next_)) return;
        const u32 mark = index == 0 ? 0 : static_cast<u32>(next_);
        // The next due time is the first multiple of the interval after this picture. With an
        // interval of 10 at 25 frames a second, frame 250 is at 10 s, is named -0010, and moves
        // next_ to 20. It moves even if the PNG fails, so a failure is not repeated on the next
        // frame.
        next_ = job_.picture_every_seconds == 0
                    ? 0
                    : (std::floor(seconds / job_.picture_every_seconds) + 1) * job_.picture_every_seconds;
        char name[32];
        std::snprintf(name, sizeof name, "-%04u.png", mark);
        const std::string path = job_.stem + name;
        if (writePng(f, path)) {
            written_.push_back(path);
            ++pictures_;
        }
    }

    bool writePng(const AVFrame& f, const std::string& path) {
        const auto format = static_cast<AVPixelFormat>(f.format);
        // sws_getCachedContext either returns the old context or frees it and makes a new one. The
        // old pointer is therefore released first; if the unique_ptr still owned it, it would be
        // freed twice.
        scaler_.reset(sws_getCachedContext(scaler_.release(), f.width, f.height, format, f.width, f.height,
                                           AV_PIX_FMT_RGB24, SWS_BICUBIC, nullptr, nullptr, nullptr));
        if (!scaler_) {
            lines_.push_back(path + ": no conversion from " + av_get_pix_fmt_name(format) + " to RGB");
            return false;
        }
        // The picture's own matrix and range, as ffmpeg's scaler takes them.
        const int space = f.colorspace == AVCOL_SPC_UNSPECIFIED ? SWS_CS_DEFAULT : f.colorspace;
        // The YUVJ formats say full range by their very name, even when color_range is not set.
        const int full = f.color_range == AVCOL_RANGE_JPEG || format == AV_PIX_FMT_YUVJ420P ||
                         format == AV_PIX_FMT_YUVJ422P || format == AV_PIX_FMT_YUVJ444P;
        // The output is full-range RGB; 0, 1 << 16 and 1 << 16 are neutral brightness, contrast
        // and saturation in 16.16 fixed point.
        sws_setColorspaceDetails(scaler_.get(), sws_getCoefficients(space), full,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        // Three bytes a pixel with no padding between rows: a width of 1920 gives 5760. Packed RGB
        // needs only the first plane.
        const size_t stride = static_cast<size_t>(f.width) * 3;
        std::vector<u8> rgb(stride * static_cast<size_t>(f.height));
        u8* planes[4] = {rgb.data(), nullptr, nullptr, nullptr};
        int strides[4] = {static_cast<int>(stride), 0, 0, 0};
        sws_scale(scaler_.get(), f.data, f.linesize, 0, f.height, planes, strides);
        std::string why;
        if (!graphics::WriteRgbPng(path, static_cast<u32>(f.width), static_cast<u32>(f.height), rgb.data(),
                                   stride, why)) {
            lines_.push_back(path + ": " + why);
            return false;
        }
        return true;
    }

    void samples(const AVFrame& f) {
        if (f.nb_samples <= 0) return;
        // Only the first frame with samples opens the file. If that fails, it is not tried again,
        // and later frames end at the open() test below.
        if (frames_++ == 0) {
            // The file takes the first frame's rate and channels; a later
            // frame of others is converted to them.
            rate_ = f.sample_rate;
            if (av_channel_layout_copy(&layout_, &f.ch_layout) < 0) return;
            const std::string path = job_.stem + ".wav";
            std::string error;
            if (!wav_.Open(path, error)) {
                lines_.push_back(error);
                return;
            }
            wav_.SetFormat(static_cast<u32>(rate_), static_cast<u16>(layout_.nb_channels), 16);
            written_.push_back(path);
        }
        if (!wav_.open()) return;
        // A resampler fits one input rate, sample format and channel layout, so a change in one of
        // them calls for a new one. The output side stays as the first frame set it.
        if (!resampler_ || f.sample_rate != in_rate_ || f.format != in_format_ ||
            av_channel_layout_compare(&f.ch_layout, &in_layout_) != 0) {
            av_channel_layout_uninit(&in_layout_);
            if (av_channel_layout_copy(&in_layout_, &f.ch_layout) < 0) return;
            SwrContext* s = nullptr;
            if (swr_alloc_set_opts2(&s, &layout_, AV_SAMPLE_FMT_S16, rate_, &in_layout_,
                                    static_cast<AVSampleFormat>(f.format), f.sample_rate, 0, nullptr) < 0 ||
                swr_init(s) < 0) {
                // The half-made context is freed and the old one dropped, as it does not fit this
                // input; with resampler_ empty, the next frame tries again.
                swr_free(&s);
                lines_.push_back(wav_.path() + ": no conversion of the audio to 16 bits");
                resampler_.reset();
                return;
            }
            resampler_.reset(s);
            in_rate_ = f.sample_rate;
            in_format_ = f.format;
        }
        // This is an upper bound that includes samples still buffered in the resampler;
        // swr_convert returns the true count, and only that much is appended. Room for 1024 stereo
        // samples takes 1024 * 2 * 2 = 4096 bytes.
        const int room = swr_get_out_samples(resampler_.get(), f.nb_samples);
        std::vector<u8> out(static_cast<size_t>(room > 0 ? room : 0) * layout_.nb_channels * 2);
        u8* planes[1] = {out.data()};
        // extended_data is used because planar audio with more than eight channels does not fit in
        // the frame's data array.
        const int n = swr_convert(resampler_.get(), planes, room, const_cast<const u8**>(f.extended_data),
                                  f.nb_samples);
        if (n > 0) wav_.Append(out.data(), static_cast<size_t>(n) * layout_.nb_channels * 2);
    }

    const DecodeJob& job_;
    std::vector<std::string>& written_;
    std::vector<std::string>& lines_;
    u64 frames_ = 0;
    u64 pictures_ = 0;
    // Time in seconds at which the next picture is due.
    double next_ = 0;
    std::unique_ptr<SwsContext, ScalerDeleter> scaler_;
    WavFile wav_;
    Resampler resampler_;
    // rate_ and layout_ describe the WAV and are set once; the in_ fields below describe the input
    // that resampler_ was built for.
    int rate_ = 0;
    AVChannelLayout layout_{};
    int in_rate_ = 0;
    int in_format_ = -1;
    AVChannelLayout in_layout_{};
};

}  // namespace

const char* Extension(bool video, u32 codec) { return Find(video, codec).ext; }

// Needs both a decoder and a parser, because Decode cuts packets out of raw bytes. The parser is
// opened only to see if there is one; av_parser_close accepts null.
bool Decodable(bool video, u32 codec) {
    const AVCodecID id = Find(video, codec).id;
    if (id == AV_CODEC_ID_NONE || !avcodec_find_decoder(id)) return false;
    AVCodecParserContext* parser = av_parser_init(id);
    av_parser_close(parser);
    return parser != nullptr;
}

// Reads the stream's file in chunks, lets the parser cut packets, and passes the decoded frames to
// the sink. Failures do not reach the caller as a result; they are added to `lines`, and the files
// made are added to `written`.
void Decode(const DecodeJob& job, std::vector<std::string>& written, std::vector<std::string>& lines) {
    const Codec& c = Find(job.video, job.codec);
    const AVCodec* codec = c.id == AV_CODEC_ID_NONE ? nullptr : avcodec_find_decoder(c.id);
    // Without a codec both the parser and the context stay null, so the single test below covers
    // every way the setup can fail.
    std::unique_ptr<AVCodecParserContext, ParserDeleter> parser(codec ? av_parser_init(c.id) : nullptr);
    CodecContext ctx(codec ? avcodec_alloc_context3(codec) : nullptr);
    if (ctx) ctx->thread_count = 1;  // a shared machine; the pictures are the same
    if (!parser || !ctx || avcodec_open2(ctx.get(), codec, nullptr) < 0) {
        lines.push_back(job.bytes + ": libavcodec cannot decode " +
                        (job.video ? "video codec " : "audio format ") + std::to_string(job.codec) + " (" +
                        c.ext + ") from its bytes alone: kept as bytes only");
        return;
    }
    std::FILE* in = std::fopen(job.bytes.c_str(), "rb");
    if (!in) {
        lines.push_back(job.bytes + ": cannot be read back");
        return;
    }
    Sink sink(job, written, lines);
    Packet packet(av_packet_alloc());
    Frame frame(av_frame_alloc());
    u64 errors = 0;
    std::string first_error;
    // Takes out all frames that are ready, since one packet may give none or several. EAGAIN
    // (wants more input) and EOF (flushed) are normal ends and not counted as errors.
    const auto drain = [&] {
        for (;;) {
            const int r = avcodec_receive_frame(ctx.get(), frame.get());
            if (r < 0) {
                if (r != AVERROR(EAGAIN) && r != AVERROR_EOF && errors++ == 0) first_error = AvError(r);
                return;
            }
            sink.frame(*ctx, *frame);
            av_frame_unref(frame.get());
        }
    };
    // Draining after each packet leaves the decoder ready for the next one. A packet it rejects is
    // counted and decoding goes on; only the text of the first error is kept.
    const auto send = [&](const AVPacket* p) {
        const int r = avcodec_send_packet(ctx.get(), p);
        if (r < 0 && r != AVERROR_EOF && errors++ == 0) first_error = AvError(r);
        drain();
    };
    constexpr size_t kChunk = 1u << 16;
    // libavcodec may read somewhat past the end of its input, so the buffer has the padding it
    // asks for beyond the part that is filled.
    std::vector<u8> buffer(kChunk + AV_INPUT_BUFFER_PADDING_SIZE);
    for (bool end = false; !end;) {
        const size_t got = std::fread(buffer.data(), 1, kChunk, in);
        // The pass that reads nothing still runs the loop body, with left at 0, and is the last.
        end = got == 0;
        const u8* at = buffer.data();
        int left = static_cast<int>(got);
        // At the end one call with no bytes gives the parser's last packet.
        do {
            // The parser may use only part of the input and gives size 0 while a packet is
            // incomplete. The packet's data is only borrowed until the next parse call, so it is
            // sent at once.
            const int used = av_parser_parse2(parser.get(), ctx.get(), &packet->data, &packet->size, at, left,
                                              AV_NOPTS_VALUE, AV_NOPTS_VALUE, 0);
            if (used < 0) break;
            at += used;
            left -= used;
            if (packet->size > 0) send(packet.get());
        } while (left > 0);
    }
    std::fclose(in);
    // A null packet flushes the decoder, which may still hold frames back for reordering.
    send(nullptr);
    if (errors)
        lines.push_back(job.bytes + ": " + std::to_string(errors) +
                        " decode errors, the first: " + first_error);
    // Closes the WAV here, so that an error in closing is reported before the function ends.
    if (!sink.finish()) lines.push_back(job.bytes + ": nothing decoded");
}

}  // namespace standin::evidence
