// The stand-in repackager against libav's own tools on the media fixtures:
// the header it parses agrees with ffprobe's streams, and what it hands out
// per stream is ffprobe's packets, with their time stamps, carrying the bytes
// of ffmpeg's stream copy (H.264 in Annex B, AAC in ADTS frames).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <map>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "decoder/repackage_text_records.h"
#include "fixtures/media_files.h"
#include "oracles/ffprobe_media.h"
#include "oracles/ffprobe_text_packets.h"
#include "oracles/outside_programs.h"
#include "repackage_rig.h"

using namespace repackage_rig;

namespace {

using ffmedia::Compact;
using ffmedia::DumpField;
using ffmedia::Fields;
using ffmedia::ParseRational;
using ffmedia::ProbeDurationMicros;
using ffmedia::ProbeStreams;
using ffmedia::Rational;
using ffmedia::To90k;

// An empty result means the program is there. Callers compare with "", so any other text appears
// in the failure message.
std::string Need(const std::string& program) {
    const std::string missing = outside::Missing(program);
    return missing;
}

// The header's codec numbers for ffprobe's codec names: the platform's
// values, as the engine's conversions read them.
u32 ExpectedCodec(const std::string& name) {
    // Video, audio and subtitle values share one table and may coincide as numbers, so the header
    // test checks the stream's kind separately. wmv2 is expected to carry the "none" codec.
    static const std::map<std::string, u32> kCodecs = {
        {"h264", bdvd_video_codec_avc},         {"mpeg2video", bdvd_video_codec_mpeg2},
        {"mpeg4", bdvd_video_codec_divx_a},     {"wmv2", bdvd_video_codec_none},
        {"mp3", bdvd_audio_format_mp3},         {"mp2", bdvd_audio_format_mpeg},
        {"aac", bdvd_audio_format_aac},         {"ac3", bdvd_audio_format_ac3},
        {"wmav2", bdvd_audio_format_wma},       {"pcm_s16le", bdvd_audio_format_pcm},
        {"ass", bdvd_repackage_subtitle_ssa_1},
    };
    const auto it = kCodecs.find(name);
    // Differs from the value CodecOf gives for an unknown kind, so two unknowns never compare as
    // equal.
    return it == kCodecs.end() ? 0xFFFFFFFFu : it->second;
}

struct MediaCase {
    const char* file;
    bdvd_repackage_media_type type;
    bool indexed;  // the container has an index libavformat reads
};

// The media type need not match the file's extension: tone.aac is expected as the mp3 type, and
// both wma and wmv as asf. The indexed flag also decides the seek and trick support expected
// below.
const MediaCase kMedia[] = {
    {"music/tone.mp3", bdvd_repackage_media_mp3, false},
    {"music/tone.aac", bdvd_repackage_media_mp3, false},
    {"music/tone.m4a", bdvd_repackage_media_mp4, true},
    {"music/tone.wav", bdvd_repackage_media_pcm_wav, false},
    {"music/tone.wma", bdvd_repackage_media_asf, false},
    {"video/clip.avi", bdvd_repackage_media_avi, true},
    {"video/clip.mkv", bdvd_repackage_media_mkv, true},
    {"video/clip.mp4", bdvd_repackage_media_mp4, true},
    {"video/clip.wmv", bdvd_repackage_media_asf, false},
    {"video/clip.mpg", bdvd_repackage_media_mpeg_7, false},
    {"video/clip.ts", bdvd_repackage_media_mpeg_8, false},
};

// Searches by the stream's own number, because that need not be its place in the array. Returns
// null when no stream has it, so callers check before use.
const bdvd_repackage_sub_stream_info* StreamNumbered(const bdvd_repackage_header& h, u32 number) {
    for (u32 i = 0; i < h.stream_count; ++i)
        if (h.streams[i].stream_number == number) return &h.streams[i];
    return nullptr;
}

// The details sit in a union, so kind decides which member may be read.
u32 CodecOf(const bdvd_repackage_sub_stream_info& s) {
    switch (s.kind) {
        case bdvd_repackage_stream_video:
            return s.u.video.codec;
        case bdvd_repackage_stream_audio:
            return s.u.audio.format;
        case bdvd_repackage_stream_subtitle:
            return s.u.subtitle.format;
        default:
            return 0xFFFFFFFEu;
    }
}

class RepackageMedia : public ::testing::TestWithParam<MediaCase> {
protected:
    // A fatal failure in SetUp keeps the test body from running, so a missing program is reported
    // by name and not as a string of odd mismatches.
    void SetUp() override {
        for (const char* p : {"ffprobe", "ffmpeg"}) ASSERT_EQ(Need(p), "");
    }
};

TEST_P(RepackageMedia, HeaderAgreesWithFfprobe) {
    const MediaCase& c = GetParam();
    const std::string path = Media(c.file);
    Session s(path);
    ASSERT_EQ(s.parseResult, 0) << path;
    const bdvd_repackage_header& h = s.header;
    EXPECT_EQ(h.media_type, c.type);
    // Only the transport stream case expects the transport type. The others, plain audio files
    // included, expect the program type.
    EXPECT_EQ(h.stream_type, c.type == bdvd_repackage_media_mpeg_8 ? bdvd_playback_stream_type_transport
                                                                   : bdvd_playback_stream_type_program);
    // Microseconds become whole milliseconds by truncation: 2999999 gives 2999.
    EXPECT_EQ(h.duration, static_cast<u32>(ProbeDurationMicros(path) / 1000));
    EXPECT_EQ(h.index_type, c.indexed ? bdvd_repackage_index_1 : bdvd_repackage_index_0);
    const bool ts = c.type == bdvd_repackage_media_mpeg_8;
    u32 listed = 0, audio = 0, video = 0, subtitles = 0;
    for (const Fields& f : ProbeStreams(path)) {
        const std::string type = f.at("codec_type");
        // ffprobe lists attached fonts as streams, but the header carries them as segments, so
        // they must not enter the counts.
        if (type == "attachment") continue;
        ++listed;
        // Transport streams are numbered by PID, which ffprobe prints in hex: base 0 reads "0x100"
        // as 256. Elsewhere the number is ffprobe's index plus one, so index 0 is stream 1.
        const u32 number =
            ts ? static_cast<u32>(std::stoul(f.at("id"), nullptr, 0)) : std::stoul(f.at("index")) + 1;
        const bdvd_repackage_sub_stream_info* st = StreamNumbered(h, number);
        ASSERT_NE(st, nullptr) << c.file << " stream " << number;
        SCOPED_TRACE(std::string(c.file) + " stream " + f.at("index"));
        EXPECT_EQ(CodecOf(*st), ExpectedCodec(f.at("codec_name")));
        if (type == "video") {
            ++video;
            EXPECT_EQ(st->kind, bdvd_repackage_stream_video);
            EXPECT_EQ(st->u.video.value_a, std::stoul(f.at("width")));
            EXPECT_EQ(st->u.video.value_b, std::stoul(f.at("height")));
            const Rational fr = ParseRational(f.at("avg_frame_rate"));
            // The header holds frames per 1000 seconds, rounded: 30000/1001 gives 29970.
            EXPECT_EQ(st->u.video.frame_rate, static_cast<u32>(std::llround(1000.0 * fr.num / fr.den)));
            // Video PES ids lie in 0xE0 to 0xEF, so the low four bits are free to differ.
            EXPECT_EQ(st->pes_id & 0xF0, 0xE0u);
        } else if (type == "audio") {
            ++audio;
            EXPECT_EQ(st->kind, bdvd_repackage_stream_audio);
            EXPECT_EQ(st->u.audio.sampling_frequency, std::stoul(f.at("sample_rate")));
            EXPECT_EQ(st->u.audio.channels, std::stoul(f.at("channels")));
        } else if (type == "subtitle") {
            ++subtitles;
            EXPECT_EQ(st->kind, bdvd_repackage_stream_subtitle);
            EXPECT_EQ(st->pes_id & 0xF0, 0xD0u);
        }
    }
    // The loop finds each ffprobe stream in the header. Comparing the totals also catches a header
    // stream that ffprobe does not list.
    EXPECT_EQ(h.stream_count, listed);
    EXPECT_EQ(h.audio_count, audio);
    EXPECT_EQ(h.video_count, video);
    EXPECT_EQ(h.subtitle_count, subtitles);
    // Seeking and key-frame play follow the index.
    EXPECT_EQ(h.seek_support, c.indexed ? bdvd_repackage_seek_2 : bdvd_repackage_seek_1);
    // Without video there are no key frames to play, so that case is tested before the index.
    EXPECT_EQ(h.trick_support, !video      ? bdvd_repackage_trick_0
                               : c.indexed ? bdvd_repackage_trick_3
                                           : bdvd_repackage_trick_1);
}

// ffmpeg's stream copy of one stream, as the decoders want it.
std::vector<u8> Extract(const std::string& path, const Fields& stream, bool adtsInput,
                        const std::string& scratch) {
    int status = 0;
    // The scratch name carries the stream index, so copies of several streams do not overwrite
    // each other.
    std::vector<u8> bytes =
        ffmedia::Extract(path, stream, adtsInput, scratch + "/stream" + stream.at("index"), &status);
    // ASSERT cannot be used in a function that returns a value, so the failure is recorded and the
    // caller compares whatever bytes there are.
    EXPECT_EQ(status, 0) << "ffmpeg could not copy stream " << stream.at("index") << " of " << path;
    return bytes;
}

// A text subtitle track as the repackager hands it out: per packet, the
// records of the track's header, the packet's duration and its text.
std::vector<u8> TextRecordsOf(const std::string& path, const Fields& stream, const std::vector<u8>& texts) {
    const std::string index = stream.at("index");
    // The track's header is its extradata, which ffprobe prints only as a hex dump and only with
    // -show_data.
    const std::vector<u8> header = DumpField(outside::Run("ffprobe -v error -select_streams " + index +
                                                          " -show_streams -show_data '" + path + "'"),
                                             "extradata");
    const Rational tb = ParseRational(stream.at("time_base"));
    std::vector<u8> out;
    // ffmpeg's copy runs the packets' texts together without separators. This offset, moved on by
    // each packet's size, finds them again.
    size_t at = 0;
    for (const Fields& p :
         Compact(outside::Run("ffprobe -v error -select_streams " + index +
                              " -show_entries packet=size,duration -of compact=p=0 '" + path + "'"))) {
        const size_t size = std::stoul(p.at("size"));
        // Multiplies before dividing, as the time base alone would truncate to 0. A duration of
        // 180000 at 1/90000 gives 2000 ms.
        const u32 ms = static_cast<u32>(std::stoll(p.at("duration")) * 1000 * tb.num / tb.den);
        EXPECT_LE(at + size, texts.size());
        // EXPECT_LE above only records the failure. Without this break, subspan would be called
        // beyond its range, which is undefined.
        if (at + size > texts.size()) break;
        standin::AppendTextRecords(header, ms, std::span<const u8>(texts).subspan(at, size), &out);
        at += size;
    }
    return out;
}

// Plays the whole file once, then compares it stream by stream with ffprobe's time stamps and
// ffmpeg's bytes. The transport stream case compares the whole file and returns early.
TEST_P(RepackageMedia, PlaysFfprobesPacketsWithFfmpegsBytes) {
    const MediaCase& c = GetParam();
    const std::string path = Media(c.file);
    Session s(path);
    ASSERT_EQ(s.parseResult, 0);
    ASSERT_NE(s.api, nullptr);
    ASSERT_EQ(s.api->start(s.api), 0);
    ASSERT_TRUE(s.player.Play(s.api, path)) << "the repackager did not reach the end of " << path;
    EXPECT_EQ(s.player.inputErrors, 0);
    // Stops before the check of outstanding, so that buffers released by the stop count as
    // returned.
    s.api->stop(s.api);
    EXPECT_TRUE(s.player.outstanding.empty()) << "buffers not released";

    if (c.type == bdvd_repackage_media_mpeg_8) {
        // A transport stream passes as its own whole packets.
        const std::vector<u8> file = media::ReadFile(path);
        // Transport packets are 188 bytes long. A fixture with a partial packet at its end could
        // not be expected back whole.
        ASSERT_EQ(file.size() % 188, 0u);
        EXPECT_EQ(s.player.output, file);
        return;
    }
    std::vector<Pes> pes;
    ASSERT_TRUE(SplitPes(s.player.output, &pes)) << "the output is not a run of PES packets";

    char scratch[] = "/tmp/repackage_test.XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    // One run lists the packets of all streams in file order, and the loop below picks out each
    // stream's by its index.
    const std::vector<Fields> packets = Compact(outside::Run(
        "ffprobe -v error -show_entries packet=stream_index,pts,dts -of compact=p=0 '" + path + "'"));
    for (const Fields& st : ProbeStreams(path)) {
        if (st.at("codec_type") == "attachment") continue;
        const u32 index = std::stoul(st.at("index"));
        // Transport streams have returned by now, so the numbering is index plus one for every
        // file that gets here.
        const bdvd_repackage_sub_stream_info* info = StreamNumbered(s.header, index + 1);
        ASSERT_NE(info, nullptr);
        SCOPED_TRACE(std::string(c.file) + " stream " + st.at("index") + " " + st.at("codec_name"));
        const Rational tb = ParseRational(st.at("time_base"));
        // Signed 64-bit, so a stamp before 0 can be masked to what the PES field shows: -1 becomes
        // 4294967295.
        std::vector<i64> expected;
        for (const Fields& p : packets) {
            if (std::stoul(p.at("stream_index")) != index) continue;
            const std::string stamp = p.at("pts") != "N/A" ? p.at("pts") : p.at("dts");
            // The PES field holds the stamp's low 32 bits: AAC's priming
            // frames start before 0.
            if (stamp != "N/A") expected.push_back(To90k(std::stoll(stamp), tb) & 0xFFFFFFFF);
        }
        // A text track's payloads are its records alone, without a sub-stream byte.
        const bool text = st.at("codec_type") == "subtitle" &&
                          (st.at("codec_name") == "ass" || st.at("codec_name") == "subrip");
        std::vector<i64> got;
        std::vector<u8> bytes;
        for (const Pes& p : pes) {
            // Several streams can share private stream id 0xBD, where only the sub-stream id tells
            // them apart. Other ids need no second check.
            if (p.id != info->pes_id || (p.id == 0xBD && p.sub != info->pes_sub_stream_id)) continue;
            // A PES packet without a time stamp still adds its bytes, but no entry to the stamps.
            if (p.hasPts) got.push_back(static_cast<i64>(p.pts));
            bytes.insert(bytes.end(), p.payload.begin(), p.payload.end());
        }
        // Compared as ordered lists, so a missing, repeated or reordered stamp fails as well as a
        // wrong one.
        EXPECT_EQ(got, expected) << "PES time stamps";
        // Only a bare .aac file already holds ADTS frames, so the extraction is told which kind of
        // input it has.
        std::vector<u8> copy = Extract(path, st, std::string(c.file).ends_with(".aac"), scratch);
        if (text) copy = TextRecordsOf(path, st, copy);
        EXPECT_EQ(bytes.size(), copy.size());
        // Compares inside EXPECT_TRUE, so a mismatch prints the message and not two long byte
        // lists.
        EXPECT_TRUE(bytes == copy) << "elementary bytes differ from ffmpeg's copy";
    }
    outside::Run(std::string("rm -rf '") + scratch + "'");
}

INSTANTIATE_TEST_SUITE_P(Fixtures, RepackageMedia, ::testing::ValuesIn(kMedia),
                         [](const ::testing::TestParamInfo<MediaCase>& i) {
                             // GoogleTest takes only letters, digits and underscores in these
                             // names, so "video/clip.mp4" becomes "video_clip_mp4".
                             std::string n = i.param.file;
                             for (char& ch : n)
                                 if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                             return n;
                         });

}  // namespace

namespace {

// The video packets' stamps (pts, else dts) at 90 kHz and whether each is a key frame.
struct VideoFrame {
    i64 stamp;
    bool key;
};
// Gives the frames in ffprobe's packet order, which is decoding order, so the stamps need not rise
// from one to the next.
std::vector<VideoFrame> VideoFrames(const std::string& path) {
    const std::vector<Fields> streams = ProbeStreams(path);
    // Takes the time base from stream 0, so the video must be the file's first stream. The tests
    // that use this read streams[0] of the header on the same condition.
    const Rational tb = ParseRational(streams.at(0).at("time_base"));
    std::vector<VideoFrame> frames;
    for (const Fields& p :
         Compact(outside::Run("ffprobe -v error -select_streams v -show_entries packet=pts,dts,flags "
                              "-of compact=p=0 '" +
                              path + "'"))) {
        const std::string stamp = p.at("pts") != "N/A" ? p.at("pts") : p.at("dts");
        // ffprobe marks a key frame with a K in the packet's flags.
        frames.push_back({To90k(std::stoll(stamp), tb), p.at("flags").find('K') != std::string::npos});
    }
    return frames;
}

// Collects the stamps carrying the video id, in output order. Any other id clears onlyVideo, which
// lets the key-frame test show that no audio or subtitles came along.
std::vector<u64> VideoStamps(const std::vector<u8>& output, u8 videoId, bool* onlyVideo) {
    std::vector<Pes> pes;
    EXPECT_TRUE(SplitPes(output, &pes));
    std::vector<u64> stamps;
    *onlyVideo = true;
    for (const Pes& p : pes) {
        if (p.id != videoId)
            *onlyVideo = false;
        else if (p.hasPts)
            stamps.push_back(p.pts);
    }
    return stamps;
}

// Opens, applies a position (ms) and a read interval, plays to the end.
std::vector<u8> PlayFrom(const std::string& path, u32 position, i32 interval, bdvd_repackage_header* header) {
    Session s(path);
    EXPECT_EQ(s.parseResult, 0);
    // After a refused open the output is empty and header is left untouched, so callers pass in a
    // zeroed one.
    if (!s.api) return {};
    // Interval and position are both set before start, so they apply from the first packet on.
    EXPECT_EQ(s.api->set_read_interval(s.api, interval), 0);
    EXPECT_EQ(s.api->set_position(s.api, position), 0);
    EXPECT_EQ(s.api->start(s.api), 0);
    EXPECT_TRUE(s.player.Play(s.api, path));
    *header = s.header;
    return s.player.output;
}

// The expected start is the last key frame at or before the position, since decoding can only
// begin at a key frame.
TEST(RepackageSeek, PositionStartsAtTheKeyFrameBefore) {
    for (const char* file : {"video/clip.mp4", "video/clip.mkv", "video/clip.avi"}) {
        SCOPED_TRACE(file);
        const std::string path = Media(file);
        const std::vector<VideoFrame> frames = VideoFrames(path);
        ASSERT_FALSE(frames.empty());
        i64 keyBefore = -1;
        // The position of 2500 ms is 2 * 90000 + 45000 = 225000 ticks at 90 kHz, counted from the
        // first frame's stamp and not from 0.
        for (const VideoFrame& f : frames)
            if (f.key && f.stamp <= frames.front().stamp + 2 * 90000 + 45000)
                keyBefore = std::max(keyBefore, f.stamp);
        bdvd_repackage_header h{};
        const std::vector<u8> out = PlayFrom(path, 2500, 0, &h);
        bool onlyVideo = false;
        const std::vector<u64> stamps = VideoStamps(out, static_cast<u8>(h.streams[0].pes_id), &onlyVideo);
        ASSERT_FALSE(stamps.empty());
        // Takes the smallest stamp, not the first, as packets come in decoding order.
        EXPECT_EQ(static_cast<i64>(*std::min_element(stamps.begin(), stamps.end())), keyBefore);
    }
}

TEST(RepackageSeek, ReadIntervalPlaysTheKeyFramesAtItsStep) {
    struct Trick {
        const char* file;
        u32 position;
        i32 interval;
        bool backward;
    };
    // Forward rows start at 0. Backward rows use a negative interval and start at 2500 ms, late
    // enough for every key frame of the clip to be expected.
    for (const Trick& t :
         {Trick{"video/clip.mp4", 0, 1000, false}, Trick{"video/clip.mkv", 0, 1000, false},
          Trick{"video/clip.avi", 0, 1000, false}, Trick{"video/clip.mp4", 2500, -1000, true},
          Trick{"video/clip.mkv", 2500, -1000, true}}) {
        SCOPED_TRACE(::testing::Message() << t.file << " interval " << t.interval);
        const std::string path = Media(t.file);
        std::vector<u64> keys;
        for (const VideoFrame& f : VideoFrames(path))
            if (f.key) keys.push_back(static_cast<u64>(f.stamp));
        // Backward play hands out the same key frames, last one first.
        if (t.backward) std::reverse(keys.begin(), keys.end());
        bdvd_repackage_header h{};
        const std::vector<u8> out = PlayFrom(path, t.position, t.interval, &h);
        bool onlyVideo = false;
        // Compares order as well as values, so a key frame left out or played twice fails.
        EXPECT_EQ(VideoStamps(out, static_cast<u8>(h.streams[0].pes_id), &onlyVideo), keys);
        EXPECT_TRUE(onlyVideo) << "key-frame play hands out the video alone";
    }
}

TEST(RepackageOutput, AnOfferTakenInPartsLosesNothing) {
    const std::string path = Media("video/clip.mkv");
    bdvd_repackage_header h{};
    // The reference play takes each offer whole. It also sets position and interval to 0, which
    // the second play leaves alone, so both ways must give the same bytes.
    const std::vector<u8> whole = PlayFrom(path, 0, 0, &h);
    Session s(path);
    // At most 1000 bytes are taken per offer, so larger offers have to be continued where the last
    // part ended.
    s.player.takeAtMost = 1000;
    ASSERT_NE(s.api, nullptr);
    ASSERT_EQ(s.api->start(s.api), 0);
    ASSERT_TRUE(s.player.Play(s.api, path));
    EXPECT_TRUE(s.player.output == whole);
}

// The segment carries the attachment's uid, its offset in the file and its size in value[0] to
// value[2]. mkvmerge confirms the first, and mkvextract's copy the other two.
TEST(RepackageFonts, TheFontSegmentIsMkvextractsAttachment) {
    ASSERT_EQ(Need("mkvextract"), "");
    ASSERT_EQ(Need("mkvmerge"), "");
    const std::string path = Media("video/clip.mkv");
    Session s(path);
    ASSERT_EQ(s.parseResult, 0);
    ASSERT_EQ(s.header.segment_count, 1u);
    const bdvd_repackage_segment& seg = s.header.segments[0];
    EXPECT_EQ(seg.type, bdvd_repackage_segment_3);
    const std::string uid =
        outside::Run("mkvmerge -J '" + path +
                     "' | python3 -c 'import json,sys; "
                     "print(json.load(sys.stdin)[\"attachments\"][0][\"properties\"][\"uid\"])'");
    // Python's print ends the uid with a newline, so one is added here to match.
    EXPECT_EQ(std::to_string(seg.value[0]) + "\n", uid);
    char scratch[] = "/tmp/repackage_font.XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    const std::string font = std::string(scratch) + "/font";
    int status = 0;
    outside::Run("mkvextract '" + path + "' attachments '1:" + font + "' >/dev/null 2>&1", &status);
    ASSERT_EQ(status, 0);
    const std::vector<u8> expected = media::ReadFile(font);
    const std::vector<u8> file = media::ReadFile(path);
    // Checked with ASSERT because the comparison below reads the file's bytes at this offset and
    // must not run past their end.
    ASSERT_LE(seg.value[1] + seg.value[2], file.size());
    EXPECT_EQ(seg.value[2], expected.size());
    EXPECT_TRUE(std::equal(expected.begin(), expected.end(), file.begin() + static_cast<long>(seg.value[1])));
    outside::Run(std::string("rm -rf '") + scratch + "'");
}

// A piece the caller cannot read and steps over, unfed: the repackager takes
// the request as served once the caller has nothing more for it, and the play
// goes on to the last picture, where it used to wait for the request's last
// bytes for ever.
TEST(RepackageDamage, APieceSteppedOverLeavesTheRequestServedAndThePlayGoesOn) {
    const std::string path = Media("video/clip.mkv");
    u64 lastPts = 0;
    // Request offsets from an undamaged play. They place the unreadable pieces exactly where the
    // player will later read.
    std::vector<i64> pieces;
    {
        Session s(path);
        ASSERT_EQ(s.parseResult, 0);
        ASSERT_EQ(s.api->start(s.api), 0);
        ASSERT_TRUE(s.player.Play(s.api, path));
        s.api->stop(s.api);
        std::vector<Pes> pes;
        ASSERT_TRUE(SplitPes(s.player.output, &pes));
        // Each stamp overwrites the one before, so this keeps the last in output order, which need
        // not be the highest.
        for (const Pes& p : pes)
            if ((p.id & 0xF0) == 0xE0 && p.hasPts) lastPts = p.pts;
        for (const auto& r : s.player.requests) pieces.push_back(r.u.input_request.offset);
        // The cases below take their offsets from pieces[1], so a second request must exist.
        ASSERT_GE(pieces.size(), 2u);
    }
    struct Skip {
        u32 blockSize;
        i64 at;
    };
    // A request's first piece and a later one.
    for (const Skip& skip : {Skip{32768, pieces[1]}, Skip{32768, pieces[1] + 32768}}) {
        SCOPED_TRACE("piece of " + std::to_string(skip.blockSize) + " at " + std::to_string(skip.at));
        Session s(path);
        ASSERT_EQ(s.parseResult, 0);
        s.player.blockSize = skip.blockSize;
        s.player.unreadable.insert(skip.at);
        ASSERT_EQ(s.api->start(s.api), 0);
        EXPECT_TRUE(s.player.Play(s.api, path)) << "the play does not end";
        s.api->stop(s.api);
        EXPECT_TRUE(s.player.outstanding.empty());
        std::vector<Pes> pes;
        (void)SplitPes(s.player.output, &pes);
        // Starts at 0, so a play without any stamped video is compared as 0 with the undamaged
        // play's last stamp.
        u64 last = 0;
        for (const Pes& p : pes)
            if ((p.id & 0xF0) == 0xE0 && p.hasPts) last = p.pts;
        EXPECT_EQ(last, lastPts) << "the play did not go on to the last picture";
    }
}

// Cut and damaged files: the header still comes, the damage is reported as
// an input error, and the play ends with every buffer handed back.
TEST(RepackageDamage, HeaderThenAnErrorAndTheEnd) {
    for (const char* file : {"damaged/truncated.mp4", "damaged/damaged.avi"}) {
        SCOPED_TRACE(file);
        const std::string path = Media(file);
        Session s(path);
        ASSERT_EQ(s.parseResult, 0);
        // Both streams are still listed, as the damage must not cost the header any of them.
        EXPECT_EQ(s.header.stream_count, 2u);
        ASSERT_NE(s.api, nullptr);
        ASSERT_EQ(s.api->start(s.api), 0);
        EXPECT_TRUE(s.player.Play(s.api, path)) << "no end";
        EXPECT_GE(s.player.inputErrors, 1);
        // What can be read must still come out: an error with no output at all would fail here.
        EXPECT_GT(s.player.output.size(), 0u);
        s.api->stop(s.api);
        EXPECT_TRUE(s.player.outstanding.empty());
    }
}

TEST(RepackageParse, RefusesWhatItDoesNotPlay) {
    char scratch[] = "/tmp/repackage_parse.XXXXXX";
    ASSERT_NE(mkdtemp(scratch), nullptr);
    const std::string junk = std::string(scratch) + "/junk";
    {
        std::vector<u8> bytes(5000);
        // A fixed pattern (3, 10, 17 and so on, modulo 256) gives the same junk file on every run.
        for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = static_cast<u8>(i * 7 + 3);
        FILE* f = std::fopen(junk.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(bytes.data(), 1, bytes.size(), f);
        std::fclose(f);
    }
    // With type none the parser has to recognise the file itself. Any other type is the caller's
    // claim, and the last two rows claim a wrong one for a good file.
    struct Refusal {
        std::string path;
        bdvd_repackage_media_type type;
    };
    for (const Refusal& r :
         {Refusal{junk, bdvd_repackage_media_none}, Refusal{"/nonexistent/file", bdvd_repackage_media_none},
          Refusal{Media("video/clip.avi"), bdvd_repackage_media_mkv},
          Refusal{Media("music/tone.wav"), bdvd_repackage_media_mp3}}) {
        SCOPED_TRACE(r.path);
        bdvd_repackage_parse_params pp;
        bdvd_repackage_init_parse_params(&pp);
        pp.file_name = r.path.c_str();
        pp.stream_type = r.type;
        bdvd_repackage_header h;
        // Filled with a non-zero pattern, so a stream_count of 0 afterwards must have been written
        // by the refusing parser.
        std::memset(&h, 0x5A, sizeof h);
        EXPECT_NE(bdvd_repackage_parse_header(&pp, &h), 0);
        EXPECT_EQ(h.stream_count, 0u) << "a refused header is cleared";
    }
    // Named by the caller: an MPEG file of either kind takes a program stream.
    bdvd_repackage_parse_params pp;
    bdvd_repackage_init_parse_params(&pp);
    const std::string mpg = Media("video/clip.mpg");
    pp.file_name = mpg.c_str();
    // Left to itself, the parser reports this same clip as mpeg_7, as the media table expects.
    // Here the type the caller gives must be kept in the header.
    pp.stream_type = bdvd_repackage_media_mpeg_6;
    bdvd_repackage_header h{};
    EXPECT_EQ(bdvd_repackage_parse_header(&pp, &h), 0);
    EXPECT_EQ(h.media_type, bdvd_repackage_media_mpeg_6);
    // Null parameters give -1, with no file opened.
    EXPECT_EQ(bdvd_repackage_parse_header(nullptr, &h), -1);
    outside::Run(std::string("rm -rf '") + scratch + "'");
}

}  // namespace

namespace {

// A caller without I/O callbacks or a file name pushes the stream in order
// (the push device's way): one buffer is held at a time and a feed while it
// is held is refused; each buffer goes back once the receiver has taken its
// last byte, in whatever parts it takes them; the bytes go on in the playback
// channel's own framing, as they came for program and transport streams and
// MPEG audio without the ID3 tags before and after its frames. A container that
// needs seeks is refused at the open.
TEST(RepackagePush, PushedBytesGoOnInOrderOneBufferAtATime) {
    struct Row {
        const char* file;
        bool plays;
    };
    for (const Row& row :
         {Row{"video/clip.mpg", true}, Row{"video/clip.ts", true}, Row{"music/tone.mp3", true},
          Row{"video/clip.avi", false}, Row{"video/clip.mkv", false}}) {
        SCOPED_TRACE(row.file);
        const std::string path = Media(row.file);
        bdvd_repackage_parse_params pp;
        bdvd_repackage_init_parse_params(&pp);
        pp.file_name = path.c_str();
        bdvd_repackage_header h{};
        ASSERT_EQ(bdvd_repackage_parse_header(&pp, &h), 0);
        Player player;
        // Each 20000-byte buffer is taken as 7000, 7000 and 6000, so it stays held over several
        // offers before it goes back.
        player.takeAtMost = 7000;
        // No file name or I/O callbacks are filled in after the init, and that is what selects the
        // pushed way. The file name above served the parse alone.
        bdvd_repackage_bmedia_open_params op;
        bdvd_repackage_init_bmedia_open_params(&op);
        op.callback = Player::Callback;
        op.callback_context = &player;
        op.media_type = h.media_type;
        op.header = &h;
        bdvd_repackage_api* r = bdvd_repackage_api_bmedia_open(&op);
        if (!row.plays) {
            // A refused open leaves nothing to stop or close, so the row ends here.
            EXPECT_EQ(r, nullptr);
            continue;
        }
        ASSERT_NE(r, nullptr);
        ASSERT_EQ(r->start(r), 0);
        std::vector<u8> bytes = media::ReadFile(path);
        int calls = 0;
        u8 other = 0;
        for (size_t at = 0; at < bytes.size() && !player.finished; at += 20000) {
            // The last piece is whatever remains, so the file's length need not be a multiple of
            // 20000.
            const size_t n = std::min<size_t>(20000, bytes.size() - at);
            void* buf = std::malloc(n);
            std::memcpy(buf, bytes.data() + at, n);
            // Recorded before the feed, so that the hand-back finds the buffer in the set.
            player.outstanding.insert(buf);
            ASSERT_EQ(r->feed(r, buf, static_cast<u32>(n), 0), 0);
            // A refused feed keeps nothing, so the address of a local byte is enough.
            EXPECT_NE(r->feed(r, &other, 1, 0), 0) << "a second buffer while one is held";
            // Passing false says that more input follows: the engine must use up this buffer
            // without ending the play.
            ASSERT_TRUE(player.Pump(r, false, &calls));
            EXPECT_TRUE(player.outstanding.empty()) << "the buffer went back once taken";
        }
        // Only now is the end of the input announced, which lets the engine hand out what it still
        // keeps and finish.
        ASSERT_TRUE(player.Pump(r, true, &calls));
        EXPECT_TRUE(player.finished);
        EXPECT_TRUE(player.requests.empty()) << "a pushed play asks for nothing";
        if (h.media_type == bdvd_repackage_media_mp3) {
            ASSERT_EQ(std::string(bytes.begin(), bytes.begin() + 3), "ID3");
            // An ID3v2 tag is a 10-byte header plus a size in four bytes of 7 bits each. Size
            // bytes 0, 0, 2, 1 mean 2 * 128 + 1 = 257, so 267 bytes go.
            const size_t tag =
                10 + (size_t{bytes[6]} << 21 | size_t{bytes[7]} << 14 | size_t{bytes[8]} << 7 | bytes[9]);
            bytes.erase(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(tag));
            ASSERT_EQ(bytes[0], 0xFF) << "a frame follows the tag";
            // An ID3v1 tag is the file's last 128 bytes and begins with "TAG". Checking for it
            // makes sure the resize below cuts off a tag and not audio.
            ASSERT_EQ(std::string(bytes.end() - 128, bytes.end() - 125), "TAG");
            bytes.resize(bytes.size() - 128);
        }
        // For mp3 the expected bytes have lost both tags by now. For the other rows they are the
        // file as read.
        EXPECT_TRUE(player.output == bytes) << player.output.size() << " bytes out of " << bytes.size();
        r->stop(r);
        // No Session owns this engine, so the test closes it itself.
        r->close(r);
    }
}

}  // namespace
