/*
 * Opens a media source through libavformat, describes its streams in the repackager's header and
 * turns demuxed packets into PES packets. LibavInput::Open comes first, because FillHeader and
 * StreamPlans::Build both read the context it probed. FillHeader gives the streams their numbers,
 * and Build uses those numbers to match a header's streams back to libavformat's. The plan that
 * Find returns for a packet's stream index tells ElementaryBytes how to reframe the packet, and
 * AppendPes wraps bytes under that plan's PES id. Plans point into the context's extradata, so the
 * context has to outlive them.
 */
#include "repackage_libav.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>
#include <string_view>
#include <utility>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavcodec/bsf.h>
#include <libavformat/avformat.h>
#include <libavutil/avutil.h>
#include <libavutil/log.h>
#include <libavutil/mem.h>
}

#include "decoder/bmedia.h"
#include "repackage_ebml.h"
#include "repackage_object.h"
#include "repackage_text_records.h"

namespace standin {
namespace {

constexpr int kIoBufferBytes = 32 * 1024;
// Comes to 65526. The 16-bit PES length also counts 3 bytes of flags and header length, 5 bytes of
// PTS and the sub-stream id. Pieces without a stamp or sub-stream id keep to the same bound, so
// one limit fits them all.
constexpr u32 kMaxPesPayload = 0xFFFF - 3 - 5 - 1;  // the length field, less the header and a sub-stream id

// libavformat's own messages would say what the repackager's answers say,
// on standard error and in another form: our callers log the failures.
void Quiet(void*, int, const char*, va_list) {}

void SilenceLibav() {
    // The log callback belongs to the whole process, so it is set once, and call_once keeps inputs
    // opened on different threads from racing to set it.
    static std::once_flag once;
    std::call_once(once, [] { av_log_set_callback(Quiet); });
}

struct ContainerRow {
    // Compared whole with the demuxer's name, so a comma-joined list has to be spelled exactly as
    // libavformat spells it. A demuxer without a row counts as bdvd_repackage_media_none, and
    // FillHeader refuses its file.
    std::string_view name;  // libavformat's demuxer
    bdvd_repackage_media_type type;
};
constexpr ContainerRow kContainers[] = {
    {"avi", bdvd_repackage_media_avi},
    {"asf", bdvd_repackage_media_asf},
    {"mov,mp4,m4a,3gp,3g2,mj2", bdvd_repackage_media_mp4},
    {"matroska,webm", bdvd_repackage_media_mkv},
    {"mpeg", bdvd_repackage_media_mpeg_7},
    {"mpegts", bdvd_repackage_media_mpeg_8},
    {"mp3", bdvd_repackage_media_mp3},
    {"aac", bdvd_repackage_media_mp3},  // an MPEG audio elementary stream, as MP3
    {"wav", bdvd_repackage_media_pcm_wav},
};

// A caller that names the type accepts these kinds of file for it.
bool TypeAccepts(bdvd_repackage_media_type wanted, bdvd_repackage_media_type found) {
    if (wanted == bdvd_repackage_media_none || wanted == found) return true;
    // kContainers has no row that yields mpeg_6 or mpeg_9, so a caller naming either could open
    // nothing without these substitutions. Both accept a program stream, and mpeg_9 also accepts
    // MPEG audio.
    const bool mpegFile = wanted == bdvd_repackage_media_mpeg_6 || wanted == bdvd_repackage_media_mpeg_9;
    return (mpegFile && found == bdvd_repackage_media_mpeg_7) ||
           (wanted == bdvd_repackage_media_mpeg_9 && found == bdvd_repackage_media_mp3);
}

struct VideoRow {
    AVCodecID id;
    bdvd_video_codec_e codec;
};
constexpr VideoRow kVideo[] = {
    {AV_CODEC_ID_MPEG1VIDEO, bdvd_video_codec_mpeg1}, {AV_CODEC_ID_MPEG2VIDEO, bdvd_video_codec_mpeg2},
    {AV_CODEC_ID_MPEG4, bdvd_video_codec_divx_a},     {AV_CODEC_ID_MSMPEG4V3, bdvd_video_codec_divx_b},
    {AV_CODEC_ID_H264, bdvd_video_codec_avc},         {AV_CODEC_ID_VC1, bdvd_video_codec_vc1},
    {AV_CODEC_ID_WMV3, bdvd_video_codec_vc1_2},
};

struct AudioRow {
    AVCodecID id;
    bdvd_audio_format_e format;
};
constexpr AudioRow kAudio[] = {
    {AV_CODEC_ID_MP3, bdvd_audio_format_mp3},       {AV_CODEC_ID_MP2, bdvd_audio_format_mpeg},
    {AV_CODEC_ID_MP1, bdvd_audio_format_mpeg},      {AV_CODEC_ID_WMAV1, bdvd_audio_format_wma},
    {AV_CODEC_ID_WMAV2, bdvd_audio_format_wma},     {AV_CODEC_ID_WMAPRO, bdvd_audio_format_wma_2},
    {AV_CODEC_ID_EAC3, bdvd_audio_format_ac3_plus}, {AV_CODEC_ID_TRUEHD, bdvd_audio_format_truehd},
    {AV_CODEC_ID_AAC, bdvd_audio_format_aac},       {AV_CODEC_ID_AC3, bdvd_audio_format_ac3},
    {AV_CODEC_ID_DTS, bdvd_audio_format_dts},       {AV_CODEC_ID_PCM_S16LE, bdvd_audio_format_pcm},
    {AV_CODEC_ID_PCM_S24LE, bdvd_audio_format_pcm}, {AV_CODEC_ID_PCM_U8, bdvd_audio_format_pcm},
};

struct SubtitleRow {
    AVCodecID id;
    bdvd_repackage_subtitle_format format;
};
constexpr SubtitleRow kSubtitles[] = {
    {AV_CODEC_ID_ASS, bdvd_repackage_subtitle_ssa_1},   {AV_CODEC_ID_SSA, bdvd_repackage_subtitle_ssa_1},
    {AV_CODEC_ID_SUBRIP, bdvd_repackage_subtitle_utf8}, {AV_CODEC_ID_TEXT, bdvd_repackage_subtitle_utf8},
    {AV_CODEC_ID_XSUB, bdvd_repackage_subtitle_xsub},
};

// One search serves the video, audio and subtitle tables. A codec without a row gives `none`, so
// its stream still appears in the header, only without a known format.
template <typename Row, typename Value>
Value Lookup(const Row& rows, AVCodecID id, Value none) {
    for (const auto& row : rows)
        if (row.id == id) {
            // The member's name is tested at compile time. A new row type must call its value
            // codec or format, or each lookup in it falls through to `none`.
            if constexpr (requires { row.codec; })
                return row.codec;
            else if constexpr (requires { row.format; })
                return row.format;
        }
    return none;
}

// The host's language numbers of the languages the platform knows, by their
// ISO 639-2 codes (bibliographic forms too).
struct LanguageRow {
    std::string_view code;
    u32 id;
};
constexpr LanguageRow kLanguages[] = {
    {"eng", 1},   {"fra", 2},   {"fre", 2},   {"spa", 3},   {"ita", 4},   {"deu", 5},   {"ger", 5},
    {"nld", 6},   {"dut", 6},   {"por", 7},   {"zho", 8},   {"chi", 8},   {"jpn", 9},   {"tha", 10},
    {"swe", 11},  {"nor", 12},  {"dan", 13},  {"fin", 14},  {"heb", 15},  {"ara", 20},  {"aze", 24},
    {"bul", 27},  {"ben", 30},  {"ces", 35},  {"cze", 35},  {"ell", 38},  {"gre", 38},  {"est", 40},
    {"fas", 42},  {"per", 42},  {"gle", 46},  {"guj", 50},  {"hau", 51},  {"hin", 52},  {"hrv", 53},
    {"hun", 54},  {"jav", 62},  {"kan", 67},  {"kor", 68},  {"lit", 75},  {"lav", 76},  {"mal", 80},
    {"mar", 83},  {"msa", 84},  {"may", 84},  {"mlt", 85},  {"mya", 86},  {"bur", 86},  {"ori", 91},
    {"pan", 92},  {"pol", 93},  {"ron", 99},  {"rum", 99},  {"rus", 100}, {"snd", 103}, {"slk", 107},
    {"slo", 107}, {"slv", 108}, {"srp", 113}, {"sun", 116}, {"tam", 118}, {"tel", 119}, {"tur", 126},
    {"ukr", 130}, {"urd", 131}, {"vie", 133}, {"yor", 137},
};

// A missing language tag and a code outside the table both give 0. The comparison is exact, so a
// two-letter tag such as "en" gives 0 as well.
u32 LanguageOf(const AVStream* st) {
    const AVDictionaryEntry* e = av_dict_get(st->metadata, "language", nullptr, 0);
    if (!e || !e->value) return 0;
    for (const LanguageRow& row : kLanguages)
        if (row.code == e->value) return row.id;
    return 0;
}

// Saturates instead of wrapping: 0x100000005 becomes 0xFFFFFFFF where a plain cast would give 5,
// and negative values become 0.
u32 Clamp32(i64 v) { return v <= 0 ? 0 : v >= 0xFFFFFFFFll ? 0xFFFFFFFFu : static_cast<u32>(v); }

// libavformat also notes the key frames it met while probing any file; only
// these containers carry an index of their own.
bool HasIndex(const AVFormatContext* ctx, const AVStream* st) {
    const bdvd_repackage_media_type t = MediaTypeOf(ctx);
    const bool carriesIndex =
        t == bdvd_repackage_media_avi || t == bdvd_repackage_media_mp4 || t == bdvd_repackage_media_mkv;
    // The right container is not enough: an AVI, MP4 or Matroska stream without a single index
    // entry counts as having no index.
    return carriesIndex && avformat_index_get_entries_count(st) > 0;
}

// Stream numbers are libavformat's stream index + 1 (so that a WAV file's
// one stream is 1, with PES id 193, as the engine's default record has it),
// or the PID in a transport stream. PES ids: video E0 + n, MPEG and AAC
// audio C0 + n, subtitles D0 + n, AC-3 and DTS private stream 1 with a
// DVD-style sub-stream id 80 + n; n is the stream number's low four bits.
// A subtitle track needs a PES id of its own: the engine binds its packet
// channel by PES id alone, so a track sharing private stream 1 with another
// would receive the other's packets too.
void Identify(const AVFormatContext* ctx, const AVStream* st, bdvd_repackage_stream_kind kind,
              bdvd_repackage_sub_stream_info* info) {
    const bool ts = MediaTypeOf(ctx) == bdvd_repackage_media_mpeg_8;
    // Build repeats this rule to find the stream again, so the two must change together. Stream
    // index 2 becomes number 3, hence video PES id E3; PID 0x1011 in a transport stream stays
    // 4113, and its video PES id is E1.
    const u32 number = ts ? static_cast<u32>(st->id) : static_cast<u32>(st->index) + 1;
    info->stream_number = number;
    const AVCodecID id = st->codecpar->codec_id;
    if (kind == bdvd_repackage_stream_video) {
        info->pes_id = 0xE0 + (number & 0x0F);
    } else if (kind == bdvd_repackage_stream_audio &&
               (id == AV_CODEC_ID_MP3 || id == AV_CODEC_ID_MP2 || id == AV_CODEC_ID_MP1 ||
                id == AV_CODEC_ID_AAC || id == AV_CODEC_ID_PCM_S16LE || id == AV_CODEC_ID_PCM_S24LE ||
                id == AV_CODEC_ID_PCM_U8 || id == AV_CODEC_ID_WMAV1 || id == AV_CODEC_ID_WMAV2 ||
                id == AV_CODEC_ID_WMAPRO)) {
        info->pes_id = 0xC0 + (number & 0x0F);
    } else if (kind == bdvd_repackage_stream_subtitle) {
        info->pes_id = 0xD0 + (number & 0x0F);
    } else {
        // Everything not matched above lands here: besides AC-3 and DTS also E-AC-3, TrueHD, audio
        // of unknown codec and streams of other kinds. The sub-stream id keeps five bits of the
        // number, not four, so number 18 gives 0x92.
        info->pes_id = 0xBD;
        info->pes_sub_stream_id = 0x80 + (number & 0x1F);
    }
}

// Tests only that the stream is an attachment, whatever it holds. Such streams get no header entry
// and no plan; AddFonts finds the fonts by reading the file itself.
bool IsFontAttachment(const AVStream* st) { return st->codecpar->codec_type == AVMEDIA_TYPE_ATTACHMENT; }

// The header's font segments of the file's attached fonts; the fonts, for
// the text tracks' keys.
std::vector<TextTrackFont> AddFonts(MediaSource* source, bdvd_repackage_header* h) {
    std::vector<TextTrackFont> fonts;
    const i64 size = source->Size();
    // The scan for attachments is bounded by the file's size, so a source of unknown or zero size
    // gives no fonts.
    if (size <= 0) return fonts;
    // Read may return less than asked, so the loop goes on until n bytes have come. Pieces are
    // capped at 1 MiB to fit Read's int count. A failed seek or read shows up as a short count,
    // not as an error.
    const EbmlReadAt read = [source](u64 offset, u8* out, size_t n) -> size_t {
        if (source->Seek(static_cast<i64>(offset)) != static_cast<i64>(offset)) return 0;
        size_t got = 0;
        while (got < n) {
            const int r = source->Read(out + got, static_cast<int>(std::min<size_t>(n - got, 1 << 20)));
            if (r <= 0) break;
            got += static_cast<size_t>(r);
        }
        return got;
    };
    std::vector<EbmlAttachment> found;
    if (!EbmlFindAttachments(read, static_cast<u64>(size), BDVD_REPACKAGE_MAX_SEGMENTS, &found)) return fonts;
    for (const EbmlAttachment& a : found) {
        // The header has a fixed number of segments. A font that finds no slot is left out of the
        // returned list too, so a font key cannot name a font the header lacks.
        if (!a.font || h->segment_count >= BDVD_REPACKAGE_MAX_SEGMENTS) continue;
        bdvd_repackage_segment& s = h->segments[h->segment_count++];
        s.type = bdvd_repackage_segment_3;
        s.value[0] = a.uid;
        s.value[1] = a.offset;
        s.value[2] = a.size;
        fonts.push_back({a.name, a.uid});
    }
    return fonts;
}

}  // namespace

// ---- LibavInput ---------------------------------------------------------------

LibavInput::~LibavInput() {
    // The context goes first because it still refers to io_. Closing it leaves io_ alone, as the
    // custom I/O flag asks, so io_ is freed here. The buffer is taken from io_ rather than
    // remembered from Open, because libavformat may have replaced it in the meantime.
    if (context_) avformat_close_input(&context_);
    if (io_) {
        av_freep(&io_->buffer);
        avio_context_free(&io_);
    }
}

int LibavInput::ReadPacket(void* opaque, u8* buffer, int size) {
    const int n = static_cast<LibavInput*>(opaque)->source_->Read(buffer, size);
    // libavformat expects an error code at the end of the data, not 0. The source's 0 therefore
    // becomes AVERROR_EOF and a negative result becomes an I/O error.
    return n > 0 ? n : n == 0 ? AVERROR_EOF : AVERROR(EIO);
}

i64 LibavInput::SeekTo(void* opaque, i64 offset, int whence) {
    MediaSource* s = static_cast<LibavInput*>(opaque)->source_;
    // AVSEEK_FORCE is a flag that may be combined with the real request; left in, it would send a
    // valid seek to the default case.
    switch (whence & ~AVSEEK_FORCE) {
        case AVSEEK_SIZE:
            return s->Size() >= 0 ? s->Size() : -1;
        case SEEK_SET:
            return s->Seek(offset);
        case SEEK_END:
            // Turned into an absolute position: offset -128 in a source of 1000 bytes seeks to
            // 872. Without a known size there is no end to count from.
            return s->Size() >= 0 ? s->Seek(s->Size() + offset) : -1;
        default:
            return -1;  // libavformat keeps its own position and asks SEEK_SET
    }
}

// To be called once per object, as it overwrites io_ and context_. After a false return either may
// still be set, and the destructor frees what is there. The source is only pointed to, so it must
// live as long as libavformat may read from it.
bool LibavInput::Open(MediaSource* source) {
    SilenceLibav();
    source_ = source;
    u8* buffer = static_cast<u8*>(av_malloc(kIoBufferBytes));
    if (!buffer) return false;
    io_ = avio_alloc_context(buffer, kIoBufferBytes, 0, this, ReadPacket, nullptr, SeekTo);
    if (!io_) {
        // The buffer belongs to the I/O context only once that exists, so here it has to be freed
        // by hand.
        av_free(buffer);
        return false;
    }
    // A source of unknown size is declared unseekable. FillHeader reads the same flag when it
    // decides whether the file can be sought by bytes.
    io_->seekable = source->Size() >= 0 ? AVIO_SEEKABLE_NORMAL : 0;
    context_ = avformat_alloc_context();
    if (!context_) return false;
    context_->pb = io_;
    context_->flags |= AVFMT_FLAG_CUSTOM_IO;
    if (avformat_open_input(&context_, nullptr, nullptr, nullptr) < 0) {
        context_ = nullptr;  // freed by the failed open
        return false;
    }
    // Opening may settle little more than the container's own header. This pass reads packets to
    // fill in codec parameters, frame rates and durations, which FillHeader copies.
    return avformat_find_stream_info(context_, nullptr) >= 0;
}

bdvd_repackage_media_type MediaTypeOf(const AVFormatContext* context) {
    if (!context || !context->iformat) return bdvd_repackage_media_none;
    for (const ContainerRow& row : kContainers)
        if (row.name == context->iformat->name) return row.type;
    return bdvd_repackage_media_none;
}

namespace {

// The first video stream's width and height; 0 x 0 without one.
std::pair<u16, u16> VideoSize(const AVFormatContext* ctx) {
    for (unsigned i = 0; i < ctx->nb_streams; ++i) {
        const AVCodecParameters* par = ctx->streams[i]->codecpar;
        // A video stream whose size is unknown is passed over, so the result comes from the first
        // one with both dimensions. Larger values saturate at 65535.
        if (par->codec_type == AVMEDIA_TYPE_VIDEO && par->width > 0 && par->height > 0)
            return {static_cast<u16>(std::min(par->width, 0xFFFF)),
                    static_cast<u16>(std::min(par->height, 0xFFFF))};
    }
    return {0, 0};
}

}  // namespace

// Needs an input whose Open succeeded. Returns -1 for an unknown container or one the wanted type
// does not accept, with the header untouched. It also returns -1 when no stream can be listed, and
// by then the header has been cleared.
int FillHeader(const LibavInput& input, MediaSource* source, bdvd_repackage_media_type wanted,
               bdvd_repackage_header* h) {
    const AVFormatContext* ctx = input.context();
    const bdvd_repackage_media_type found = MediaTypeOf(ctx);
    if (found == bdvd_repackage_media_none || !TypeAccepts(wanted, found)) return -1;
    std::memset(h, 0, sizeof *h);
    // The caller's type is what gets reported, while the choices below follow the type found. A
    // program stream opened as mpeg_9 is reported as mpeg_9 and still gets the program stream
    // type.
    h->media_type = wanted == bdvd_repackage_media_none ? found : wanted;
    h->stream_type = found == bdvd_repackage_media_mpeg_8 ? bdvd_playback_stream_type_transport
                                                          : bdvd_playback_stream_type_program;
    h->max_bitrate = Clamp32(ctx->bit_rate);
    // libavformat counts in microseconds and the header in milliseconds: 90500000 becomes 90500.
    // An unknown duration becomes 0, which also rules out seeking by bytes further down.
    h->duration = ctx->duration == AV_NOPTS_VALUE ? 0 : Clamp32(ctx->duration / 1000);

    bool video = false, indexed = false;
    // Script tracks are remembered because their font keys need the attached fonts, which are read
    // only after all streams are listed. The pointers go straight to the entries in the caller's
    // header.
    std::vector<std::pair<bdvd_repackage_sub_stream_info*, const AVCodecParameters*>> scripts;
    for (unsigned i = 0; i < ctx->nb_streams && h->stream_count < BDVD_REPACKAGE_MAX_STREAMS; ++i) {
        const AVStream* st = ctx->streams[i];
        const AVCodecParameters* par = st->codecpar;
        // Skipped streams take no header slot but keep their libavformat index, so stream numbers
        // can have gaps and need not equal the slot plus one.
        if (IsFontAttachment(st) || par->codec_type == AVMEDIA_TYPE_DATA) continue;
        bdvd_repackage_sub_stream_info& s = h->streams[h->stream_count];
        switch (par->codec_type) {
            case AVMEDIA_TYPE_VIDEO:
                s.kind = bdvd_repackage_stream_video;
                s.u.video.codec = Lookup(kVideo, par->codec_id, bdvd_video_codec_none);
                s.u.video.value_a = static_cast<u16>(std::clamp(par->width, 0, 0xFFFF));
                s.u.video.value_b = static_cast<u16>(std::clamp(par->height, 0, 0xFFFF));
                // Thousandths of a frame per second: 30000/1001 is stored as 29970. An unknown
                // rate stays at the 0 left by the memset.
                if (st->avg_frame_rate.num > 0 && st->avg_frame_rate.den > 0)
                    s.u.video.frame_rate =
                        Clamp32(static_cast<i64>(std::llround(av_q2d(st->avg_frame_rate) * 1000)));
                // AVI carries no presentation stamps: its frames come in decode order.
                s.u.video.timestamp_mode = found == bdvd_repackage_media_avi ? bdvd_timestamp_mode_decode
                                                                             : bdvd_timestamp_mode_display;
                ++h->video_count;
                video = true;
                // One indexed video or audio stream makes the whole file count as indexed;
                // subtitle tracks are not asked.
                indexed = indexed || HasIndex(ctx, st);
                break;
            case AVMEDIA_TYPE_AUDIO:
                s.kind = bdvd_repackage_stream_audio;
                s.u.audio.format = Lookup(kAudio, par->codec_id, bdvd_audio_format_none);
                s.u.audio.channels = static_cast<u8>(std::clamp(par->ch_layout.nb_channels, 0, 255));
                // The raw sample depth wins when libavformat knows it, otherwise the coded depth
                // is used.
                s.u.audio.bits_per_sample = static_cast<u8>(std::clamp(
                    par->bits_per_raw_sample ? par->bits_per_raw_sample : par->bits_per_coded_sample, 0,
                    255));
                s.u.audio.sampling_frequency = Clamp32(par->sample_rate);
                s.u.audio.endianness =
                    par->codec_id == AV_CODEC_ID_PCM_S16LE || par->codec_id == AV_CODEC_ID_PCM_S24LE
                        ? bdvd_repackage_endianness_1
                        : bdvd_repackage_endianness_0;
                s.audio_word_a = Clamp32(par->bit_rate);
                ++h->audio_count;
                indexed = indexed || HasIndex(ctx, st);
                break;
            case AVMEDIA_TYPE_SUBTITLE:
                s.kind = bdvd_repackage_stream_subtitle;
                s.u.subtitle.format = Lookup(kSubtitles, par->codec_id, bdvd_repackage_subtitle_none);
                if (par->codec_id == AV_CODEC_ID_ASS || par->codec_id == AV_CODEC_ID_SSA)
                    scripts.push_back({&s, par});
                if (par->codec_id == AV_CODEC_ID_XSUB) {
                    // Whether the packets carry alpha bytes is in the track's
                    // code alone; the bitmaps are placed against the video's size.
                    if (par->codec_tag == MKTAG('D', 'X', 'S', 'A'))
                        s.u.subtitle.format = bdvd_repackage_subtitle_xsub_alpha;
                    // A file without video may still size the track itself.
                    auto [width, height] = VideoSize(ctx);
                    if (width == 0 && par->width > 0 && par->height > 0) {
                        width = static_cast<u16>(std::min(par->width, 0xFFFF));
                        height = static_cast<u16>(std::min(par->height, 0xFFFF));
                    }
                    s.u.subtitle.value_a = width;
                    s.u.subtitle.value_b = height;
                }
                ++h->subtitle_count;
                break;
            default:
                s.kind = bdvd_repackage_stream_other;
                break;
        }
        // Has to follow the switch, because the PES id depends on the kind set there.
        Identify(ctx, st, s.kind, &s);
        s.language = LanguageOf(st);
        ++h->stream_count;
    }
    if (h->stream_count == 0) return -1;

    // Seeking: by the container's index when it has one, else by bytes in a
    // file that can seek and says how long it plays. Key-frame play needs
    // the index to step back.
    const bool byBytes = (ctx->pb && (ctx->pb->seekable & AVIO_SEEKABLE_NORMAL)) && h->duration > 0;
    h->seek_support = indexed   ? bdvd_repackage_seek_2
                      : byBytes ? bdvd_repackage_seek_1
                                : bdvd_repackage_seek_0;
    // Trick play needs video as well as a way to seek. An indexed Matroska film gets seek_2 with
    // trick_3, a seekable transport stream of known duration seek_1 with trick_1, and a WAV file
    // of known duration seek_1 with trick_0.
    h->trick_support = !video    ? bdvd_repackage_trick_0
                       : indexed ? bdvd_repackage_trick_3
                       : byBytes ? bdvd_repackage_trick_1
                                 : bdvd_repackage_trick_0;
    h->index_type = indexed ? bdvd_repackage_index_1 : bdvd_repackage_index_0;
    // A script track's font key names the attached font its first style
    // asks for; every other track keeps 0, the player's default font.
    if (found == bdvd_repackage_media_mkv) {
        // Called even when there are no script tracks, since it also writes the header's font
        // segments.
        const std::vector<TextTrackFont> fonts = AddFonts(source, h);
        for (const auto& [stream, par] : scripts) {
            const size_t n = par->extradata_size > 0 ? static_cast<size_t>(par->extradata_size) : 0;
            WriteTextTrackFontKey(TextTrackFontKey({par->extradata, n}, fonts), stream->u.subtitle.setup);
        }
    }
    return 0;
}

// ---- StreamPlans ----------------------------------------------------------------

StreamPlans::~StreamPlans() {
    // Copying a StreamPlan copies the filter's pointer, not the filter, so each filter is freed
    // once, through the entry in plans_.
    for (StreamPlan& p : plans_)
        if (p.annexB) av_bsf_free(&p.annexB);
}

// trackIds holds stream numbers as the header gives them, and a trackCount of 0 selects every
// stream. False means a bitstream filter could not be set up; plans added before that stay and are
// cleaned up by the destructor.
bool StreamPlans::Build(const AVFormatContext* ctx, const bdvd_repackage_header& h, const u32* trackIds,
                        u32 trackCount) {
    const bool ts = MediaTypeOf(ctx) == bdvd_repackage_media_mpeg_8;
    const u32 count = std::min<u32>(h.stream_count, BDVD_REPACKAGE_MAX_STREAMS);
    for (u32 i = 0; i < count; ++i) {
        const bdvd_repackage_sub_stream_info& s = h.streams[i];
        if (trackCount &&
            std::find(trackIds, trackIds + std::min<u32>(trackCount, BDVD_REPACKAGE_MAX_STREAMS),
                      s.stream_number) == trackIds + std::min<u32>(trackCount, BDVD_REPACKAGE_MAX_STREAMS))
            continue;
        // The header may come from the caller: its streams are matched by
        // number, and one libavformat does not have is left out.
        const AVStream* st = nullptr;
        for (unsigned k = 0; k < ctx->nb_streams && !st; ++k) {
            // The same numbering as in Identify: the PID in a transport stream, otherwise the
            // index plus one.
            const u32 number = ts ? static_cast<u32>(ctx->streams[k]->id) : k + 1;
            if (number == s.stream_number) st = ctx->streams[k];
        }
        if (!st || IsFontAttachment(st)) continue;
        StreamPlan p;
        p.index = st->index;
        p.kind = s.kind;
        p.number = s.stream_number;
        p.pesId = static_cast<u8>(s.pes_id);
        // Only private stream 1 carries a sub-stream id. 0 means none, and AppendPes then writes
        // no extra byte.
        p.subId = p.pesId == 0xBD ? static_cast<u8>(s.pes_sub_stream_id) : 0;
        p.video = st->codecpar->codec_type == AVMEDIA_TYPE_VIDEO;
        const AVCodecParameters* par = st->codecpar;
        // MP4-style configuration records begin with version byte 1, while Annex B data begins
        // with a start code's zero byte. A 1 therefore means the packets have length prefixes and
        // need the filter to put start codes in.
        const bool avcc = par->extradata_size > 0 && par->extradata[0] == 1;
        if ((par->codec_id == AV_CODEC_ID_H264 || par->codec_id == AV_CODEC_ID_HEVC) && avcc) {
            const AVBitStreamFilter* f = av_bsf_get_by_name(
                par->codec_id == AV_CODEC_ID_H264 ? "h264_mp4toannexb" : "hevc_mp4toannexb");
            if (!f || av_bsf_alloc(f, &p.annexB) < 0) return false;
            if (avcodec_parameters_copy(p.annexB->par_in, par) < 0 || av_bsf_init(p.annexB) < 0) {
                // This plan is not in plans_ yet, so the destructor would not reach its filter.
                av_bsf_free(&p.annexB);
                return false;
            }
        }
        // AudioSpecificConfig: object type (5 bits), rate index (4), channels (4).
        if (par->codec_id == AV_CODEC_ID_AAC && par->extradata_size >= 2 &&
            MediaTypeOf(ctx) != bdvd_repackage_media_mp3 && !ts) {
            // Bytes 12 10 give object type 2, rate index 4 and 2 channels. Raw AAC files and
            // transport streams are kept out above because their packets are not the bare frames
            // this header is meant for.
            const u8* e = par->extradata;
            const u8 object = e[0] >> 3;
            // The ADTS profile field has two bits and holds the object type less one, so only
            // types 1 to 4 can be written. Packets of other types go out without a header.
            p.adts = object >= 1 && object <= 4;
            p.adtsProfile = static_cast<u8>(object - 1);
            p.adtsRate = static_cast<u8>((e[0] & 7) << 1 | e[1] >> 7);
            p.adtsChannels = static_cast<u8>(e[1] >> 3 & 0x0F);
        }
        if (s.kind == bdvd_repackage_stream_subtitle &&
            (par->codec_id == AV_CODEC_ID_ASS || par->codec_id == AV_CODEC_ID_SSA ||
             par->codec_id == AV_CODEC_ID_SUBRIP || par->codec_id == AV_CODEC_ID_TEXT)) {
            p.textRecords = true;
            // A caller's header could place the track on private stream 1; clearing the id keeps a
            // sub-stream byte from being put before the text records.
            p.subId = 0;
            // Points into the stream's extradata without copying it.
            p.textHeader = par->extradata;
            p.textHeaderSize = par->extradata_size > 0 ? static_cast<size_t>(par->extradata_size) : 0;
            p.timeBaseNum = st->time_base.num;
            p.timeBaseDen = st->time_base.den;
        }
        p.xsub = s.kind == bdvd_repackage_stream_subtitle && par->codec_id == AV_CODEC_ID_XSUB;
        plans_.push_back(p);
    }
    return true;
}

// Null means the packet's stream was not selected. The pointer leads into plans_, so it does not
// survive a later Build that adds entries.
StreamPlan* StreamPlans::Find(int index) {
    for (StreamPlan& p : plans_)
        if (p.index == index) return &p;
    return nullptr;
}

int StreamPlans::VideoIndex() const {
    // Goes by libavformat's codec type, not by the kind in the header, and gives the first planned
    // video stream.
    for (const StreamPlan& p : plans_)
        if (p.video) return p.index;
    return -1;
}

// True with an empty `out` means there is nothing to send for this packet, while false means it
// could not be converted. With a bitstream filter the packet's contents move into the filter, so
// the caller has to read its timestamps beforehand.
bool ElementaryBytes(StreamPlan& plan, AVPacket* packet, std::vector<u8>* out) {
    out->clear();
    if (plan.textRecords) {
        const AVRational base{plan.timeBaseNum, plan.timeBaseDen};
        // Converted from the stream's time base: 180000 ticks of 1/90000 second make 2000 ms. An
        // unknown duration is passed on as 0.
        const i64 ms = packet->duration > 0 ? av_rescale_q(packet->duration, base, AVRational{1, 1000}) : 0;
        AppendTextRecords({plan.textHeader, plan.textHeaderSize},
                          static_cast<u32>(std::clamp<i64>(ms, 0, UINT32_MAX)),
                          {packet->data, static_cast<size_t>(packet->size)}, out);
        return true;
    }
    if (plan.xsub && static_cast<u32>(packet->size) > kMaxPesPayload) {
        // The subtitle manager takes a bitmap packet as one PES payload; cut
        // in two, neither half would parse. Such a packet is left out.
        RepackageLog("bdvd_repackage: XSUB packet of %d bytes does not fit one PES packet; left out\n",
                     packet->size);
        return true;
    }
    if (plan.annexB) {
        if (av_bsf_send_packet(plan.annexB, packet) < 0) return false;
        AVPacket* filtered = av_packet_alloc();
        if (!filtered) return false;
        bool ok = true;
        int r;
        // One packet may give several filtered ones or none, so the filter is drained each time.
        // Ending on EAGAIN only means that it wants more input; any other error except end of
        // stream is a failure.
        while ((r = av_bsf_receive_packet(plan.annexB, filtered)) == 0) {
            out->insert(out->end(), filtered->data, filtered->data + filtered->size);
            av_packet_unref(filtered);
        }
        ok = r == AVERROR(EAGAIN) || r == AVERROR_EOF;
        av_packet_free(&filtered);
        return ok;
    }
    if (plan.adts) {
        const u32 frame = static_cast<u32>(packet->size) + 7;
        // The length counts the 7 header bytes too, so the largest packet that fits is 8184 bytes.
        if (frame > 0x1FFF) return false;  // the header's 13-bit length
        // For profile 1, rate index 4, 2 channels and a 200-byte packet the frame length is 207
        // and the header reads FF F1 50 80 19 FF FC.
        const u8 header[7] = {
            0xFF,
            0xF1,  // MPEG-4, layer 0, no CRC
            static_cast<u8>(plan.adtsProfile << 6 | plan.adtsRate << 2 | plan.adtsChannels >> 2),
            static_cast<u8>((plan.adtsChannels & 3) << 6 | frame >> 11),
            static_cast<u8>(frame >> 3),
            static_cast<u8>((frame & 7) << 5 | 0x1F),
            0xFC,  // buffer fullness all ones (variable rate), one raw data block
        };
        out->insert(out->end(), header, header + 7);
    }
    out->insert(out->end(), packet->data, packet->data + packet->size);
    return true;
}

// Adds to `out` without clearing it, so several packets can be gathered in one buffer.
void AppendPes(const StreamPlan& plan, const u8* payload, size_t length, bool hasPts, u32 pts90k,
               std::vector<u8>* out) {
    bool first = true;
    size_t at = 0;
    // The body runs at least once, so an empty payload still gives one PES header. 70000 bytes
    // become two packets, with payloads of 65526 and 4474 bytes.
    do {
        const size_t room = kMaxPesPayload;
        const size_t piece = std::min(room, length - at);
        bmedia_pes_info info;
        bmedia_pes_info_init(&info, plan.pesId);
        // The stamp belongs to the start of the payload, so later pieces carry none.
        info.pts_valid = first && hasPts;
        info.pts = pts90k;
        u8 header[BMEDIA_PES_HEADER_MAX];
        const size_t sub = plan.subId ? 1 : 0;
        // The sub-stream id travels as the first payload byte, so the length has to include it.
        // Each piece repeats it, because a receiver sorts private stream 1 packets by that byte.
        const size_t n = bmedia_pes_header_init(header, piece + sub, &info);
        out->insert(out->end(), header, header + n);
        if (sub) out->push_back(plan.subId);
        out->insert(out->end(), payload + at, payload + at + piece);
        at += piece;
        first = false;
    } while (at < length);
}

}  // namespace standin
