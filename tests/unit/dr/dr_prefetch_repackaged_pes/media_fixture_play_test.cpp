// Every media fixture played end to end as the file navigators play it: from
// the host file and over lighttpd with range requests on and off, through
// DRStreamInfo and DRPlay into the engine's own repackaged-media consumer and
// the stand-in decoder, freely paced. ffprobe, mediainfo, ffmpeg and
// mkvextract are the oracles of what reaches the navigator and the decoder;
// their answers are worked out once per fixture.
#include <gtest/gtest.h>
#include <unistd.h>

#include <chrono>
#include <cmath>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <set>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "decoder/standin_evidence.h"
#include "fixtures/media_files.h"
#include "fixtures/png_file.h"
#include "http_servers.h"
#include "oracles/ffmpeg_decode_oracle.h"
#include "oracles/ffprobe_media.h"
#include "oracles/outside_programs.h"
#include "rigs/media_play_rig.h"
#include "runtime/wait_until.h"

namespace {

namespace sd = standin::decode;
using ffmedia::Fields;
using mediarig::Info;
using mediarig::MediaEngineRig;
using mediarig::Passed;
using mediarig::Served;

using mediarig::Media;

struct Fixture {
    const char* file;
    bdvd_repackage_media_type format;  // the container, in the repackager's numbers
    bool video;                        // played by the video navigator (its cache), else the music navigator
};

const Fixture kPlayable[] = {
    {"music/tone.mp3", bdvd_repackage_media_mp3, false},
    {"music/tone.aac", bdvd_repackage_media_mp3, false},
    {"music/tone.m4a", bdvd_repackage_media_mp4, false},
    {"music/tone.wav", bdvd_repackage_media_pcm_wav, false},
    {"music/tone.wma", bdvd_repackage_media_asf, false},
    {"video/clip.avi", bdvd_repackage_media_avi, true},
    {"video/clip.mkv", bdvd_repackage_media_mkv, true},
    {"video/clip.mp4", bdvd_repackage_media_mp4, true},
    {"video/clip.wmv", bdvd_repackage_media_asf, true},
    {"video/clip.mpg", bdvd_repackage_media_mpeg_7, true},
    {"video/clip.ts", bdvd_repackage_media_mpeg_8, true},
};
const Fixture kDamaged[] = {
    {"damaged/truncated.mp4", bdvd_repackage_media_mp4, true},
    {"damaged/damaged.avi", bdvd_repackage_media_avi, true},
};
const Served kServed[] = {Served::File, Served::HttpRanges, Served::HttpDownload};

// ---- the oracles, once per fixture -------------------------------------------

struct MediaInfoStream {
    std::string id;
    std::string format;
    std::string rate;  // sampling rate, or frame rate ("25.000"); may be empty
    std::string channels;
};

struct Expected {
    std::vector<Fields> streams;  // ffprobe's, attachments left out
    i64 durationMicros = -1;
    std::vector<Fields> packets;
    i64 mediainfoDurationMs = -1;
    std::vector<MediaInfoStream> mediainfoAudio, mediainfoVideo;
    std::vector<u8> font;  // mkvextract's first attachment, when there is one
    // ffmpeg's stream copy of each audio and video stream, by ffprobe's
    // index; empty when ffmpeg failed.
    std::map<std::string, std::vector<u8>> copies;
};

// The oracles' answers are kept below the build's fixtures, one folder per
// fixture as it is now (its size and time in the name), so that the test
// processes of a run, one per case, ask each program once. A file is written
// under a name of its own and renamed, so that processes running side by side
// never read half of one.
std::string OracleDir(const std::string& file) {
    const std::string path = Media(file);
    std::string name = file;
    for (char& ch : name)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    const auto stamp = std::filesystem::last_write_time(path).time_since_epoch().count();
    const std::string dir = std::string(METANAV_FIXTURES_DIR) + "/media-oracles/" + name + "-" +
                            std::to_string(std::filesystem::file_size(path)) + "-" + std::to_string(stamp);
    std::filesystem::create_directories(dir);
    return dir;
}
void Publish(const std::string& made, const std::string& kept) {
    std::error_code ignored;
    std::filesystem::rename(made, kept, ignored);
}
std::string Unique(const std::string& kept) { return kept + ".part" + std::to_string(getpid()); }
// The output of `command`, run once.
std::string Kept(const std::string& dir, const std::string& name, const std::string& command) {
    const std::string kept = dir + "/" + name;
    if (!std::filesystem::exists(kept)) {
        int status = 0;
        const std::string out = outside::Run(command, &status);
        if (status != 0) return out;  // not kept: the next process tries again
        const std::string made = Unique(kept);
        std::ofstream(made, std::ios::binary) << out;
        Publish(made, kept);
    }
    const std::vector<u8> bytes = media::ReadFile(kept);
    return std::string(bytes.begin(), bytes.end());
}
// A file a program makes at the path it is given, made once.
std::vector<u8> KeptFile(const std::string& dir, const std::string& name,
                         const std::function<bool(const std::string&)>& make) {
    const std::string kept = dir + "/" + name;
    if (!std::filesystem::exists(kept)) {
        const std::string made = Unique(kept);
        if (!make(made)) return {};
        Publish(made, kept);
    }
    return media::ReadFile(kept);
}

std::vector<MediaInfoStream> ParseMediaInfo(const std::string& text) {
    std::vector<MediaInfoStream> out;
    for (const std::string& line : outside::Lines(text)) {
        if (line.empty() || line[0] != '@') continue;
        std::vector<std::string> f;
        std::stringstream parts(line.substr(1));
        for (std::string v; std::getline(parts, v, '|');) f.push_back(v);
        f.resize(4);
        out.push_back({f[0], f[1], f[2], f[3]});
    }
    return out;
}
std::string MediaInfoCommand(const std::string& path, const std::string& kind) {
    const std::string fields =
        kind == "Audio" ? "%ID%|%Format%|%SamplingRate%|%Channels%" : "%ID%|%Format%|%FrameRate%|%Width%";
    return "mediainfo --Inform='" + kind + ";@" + fields + "\\n' '" + path + "'";
}

const Expected& ExpectedOf(const std::string& file) {
    static std::mutex lock;
    static std::map<std::string, Expected> cache;
    std::lock_guard<std::mutex> hold(lock);
    auto it = cache.find(file);
    if (it != cache.end()) return it->second;
    const std::string path = Media(file);
    const std::string dir = OracleDir(file);
    Expected e;
    for (const Fields& f : ffmedia::ParseStreams(Kept(dir, "streams", ffmedia::StreamsCommand(path))))
        if (f.at("codec_type") != "attachment") e.streams.push_back(f);
    e.durationMicros = ffmedia::ParseDurationMicros(Kept(dir, "duration", ffmedia::DurationCommand(path)));
    e.packets = ffmedia::Compact(Kept(dir, "packets", ffmedia::PacketsCommand(path)));
    const std::string general =
        Kept(dir, "mediainfo-general", "mediainfo --Inform='General;%Duration%' '" + path + "'");
    if (!general.empty() && std::isdigit(static_cast<unsigned char>(general[0])))
        e.mediainfoDurationMs = std::llround(std::stod(general));
    e.mediainfoAudio = ParseMediaInfo(Kept(dir, "mediainfo-audio", MediaInfoCommand(path, "Audio")));
    e.mediainfoVideo = ParseMediaInfo(Kept(dir, "mediainfo-video", MediaInfoCommand(path, "Video")));
    if (file.ends_with(".mkv"))
        e.font = KeptFile(dir, "font", [&](const std::string& out) {
            int status = 0;
            outside::Run("mkvextract '" + path + "' attachments '1:" + out + "' >/dev/null 2>&1", &status);
            return status == 0;
        });
    for (const Fields& f : e.streams)
        if (f.at("codec_type") == "audio" || f.at("codec_type") == "video")
            e.copies[f.at("index")] = KeptFile(dir, "copy-" + f.at("index"), [&](const std::string& out) {
                int status = 0;
                (void)ffmedia::Extract(path, f, file.ends_with(".aac"), out, &status);
                return status == 0;
            });
    return cache.emplace(file, std::move(e)).first->second;
}

// ---- what the engine's record should say for ffprobe's words -------------------

i32 VideoTypeOf(const std::string& codec) {
    static const std::map<std::string, i32> k = {{"h264", PE_ISTREAMCTRL_VIDEO_TYPE_AVC},
                                                 {"mpeg2video", PE_ISTREAMCTRL_VIDEO_TYPE_MPEG2},
                                                 {"mpeg4", PE_ISTREAMCTRL_VIDEO_TYPE_DIVX_0},
                                                 {"wmv2", PE_ISTREAMCTRL_VIDEO_TYPE_NONE}};
    const auto it = k.find(codec);
    return it == k.end() ? -1 : it->second;
}
i32 AudioTypeOf(const std::string& codec) {
    static const std::map<std::string, i32> k = {
        {"mp3", PE_ISTREAMCTRL_AUDIO_TYPE_MP3},   {"mp2", PE_ISTREAMCTRL_AUDIO_TYPE_MPEG1},
        {"aac", PE_ISTREAMCTRL_AUDIO_TYPE_AAC},   {"ac3", PE_ISTREAMCTRL_AUDIO_TYPE_AC3},
        {"wmav2", PE_ISTREAMCTRL_AUDIO_TYPE_WMA}, {"pcm_s16le", PE_ISTREAMCTRL_AUDIO_TYPE_PCM}};
    const auto it = k.find(codec);
    return it == k.end() ? -1 : it->second;
}
u32 HzOf(i32 code) {
    static const u32 k[] = {11025, 12000, 16000, 22050, 24000, 32000, 44100, 48000, 96000, 192000, 8000};
    return code >= 0 && code < 11 ? k[code] : 0;
}
u32 ChannelCountOf(i32 code) {
    switch (code) {
        case PE_ISTREAMCTRL_AUDIO_CHANNELS_MONO:
            return 1;
        case PE_ISTREAMCTRL_AUDIO_CHANNELS_DUAL_MONO:
        case PE_ISTREAMCTRL_AUDIO_CHANNELS_STEREO:
            return 2;
        case PE_ISTREAMCTRL_AUDIO_CHANNELS_6:
            return 6;
        default:
            return 0;
    }
}
// The nominal frames per 1000 s of a frame-rate code.
u32 MilliFpsOf(i32 code) {
    static const u32 k[] = {0, 23976, 24000, 25000, 29970, 30000, 50000, 59940, 60000, 12000, 8000};
    return code >= 0 && code < 11 ? k[code] : 0;
}

// The sub-stream the container numbers so: a transport stream's by its PID,
// any other's by ffprobe's index + 1.
const _tagPE_ICONFIGURE_MEDIA_SUB_STREAM_INFO* Numbered(const Info& h, u32 number) {
    for (u32 i = 0; i < h.subStreamCount && i < PE_MEDIA_MAX_SUB_STREAMS; ++i)
        if (h.subStreams[i].streamId == number) return &h.subStreams[i];
    for (u32 i = 0; i < h.unsupportedSubStreamCount && i < PE_MEDIA_MAX_SUB_STREAMS; ++i)
        if (h.unsupportedSubStreams[i].streamId == number) return &h.unsupportedSubStreams[i];
    return nullptr;
}
u32 NumberOf(const Fields& stream, bool ts) {
    return ts ? static_cast<u32>(std::stoul(stream.at("id"), nullptr, 0))
              : static_cast<u32>(std::stoul(stream.at("index")) + 1);
}

// The header agrees with ffprobe's streams and duration, and with mediainfo's
// rates, channels and duration.
void ExpectHeaderAgrees(const Fixture& fx, const Info& h) {
    const Expected& e = ExpectedOf(fx.file);
    const bool ts = fx.format == bdvd_repackage_media_mpeg_8;
    bdvd_repackage_header platform{};
    ASSERT_EQ(PEiConfigureConvertDRMediaHeader(&h, &platform), 0u);
    EXPECT_EQ(platform.media_type, fx.format) << "engine format " << h.mediaFormat;
    EXPECT_EQ(h.streamType, ts ? PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_TS : PE_ISTREAMCTRL_STREAM_TYPE_MEDIA_PS);
    EXPECT_EQ(h.duration, static_cast<u32>(e.durationMicros / 1000)) << "ffprobe's duration";
    // mediainfo reckons a duration its own way (from the index, the bit rate
    // or the last stamp): within a frame or two of ffprobe's.
    if (e.mediainfoDurationMs >= 0) {
        EXPECT_NEAR(static_cast<double>(h.duration), static_cast<double>(e.mediainfoDurationMs), 60.0)
            << "mediainfo's duration";
    }
    EXPECT_EQ(h.subStreamCount + h.unsupportedSubStreamCount, e.streams.size());
    for (const Fields& f : e.streams) {
        SCOPED_TRACE(std::string("stream ") + f.at("index") + " " + f.at("codec_name"));
        const auto* st = Numbered(h, NumberOf(f, ts));
        ASSERT_NE(st, nullptr);
        const std::string type = f.at("codec_type");
        if (type == "video") {
            EXPECT_EQ(st->kind, PE_MEDIA_SUB_STREAM_VIDEO);
            EXPECT_EQ(st->video.videoType, VideoTypeOf(f.at("codec_name")));
            EXPECT_EQ(st->video.videoValueA, std::stoul(f.at("width")));
            EXPECT_EQ(st->video.videoValueB, std::stoul(f.at("height")));
            const ffmedia::Rational fr = ffmedia::ParseRational(f.at("avg_frame_rate"));
            if (fr.den != 0 && fr.num != 0) {
                EXPECT_EQ(MilliFpsOf(st->video.frameRateCode),
                          static_cast<u32>(std::llround(1000.0 * fr.num / fr.den)))
                    << "frame rate " << f.at("avg_frame_rate");
            }
        } else if (type == "audio") {
            EXPECT_EQ(st->kind, PE_MEDIA_SUB_STREAM_AUDIO);
            EXPECT_EQ(st->audio.audioType, AudioTypeOf(f.at("codec_name")));
            EXPECT_EQ(HzOf(st->audio.samplingFrequency), std::stoul(f.at("sample_rate")));
            EXPECT_EQ(ChannelCountOf(st->audio.channels), std::stoul(f.at("channels")));
        } else if (type == "subtitle") {
            EXPECT_EQ(st->kind, PE_MEDIA_SUB_STREAM_SUBTITLE);
            EXPECT_EQ(st->subtitle.subtitleType, 3u) << "an SSA script";
        }
    }
    for (const MediaInfoStream& m : e.mediainfoAudio) {
        SCOPED_TRACE("mediainfo audio " + m.id + " " + m.format);
        bool found = false;
        for (u32 i = 0; i < h.subStreamCount; ++i) {
            const auto& st = h.subStreams[i];
            if (st.kind != PE_MEDIA_SUB_STREAM_AUDIO) continue;
            found = found || (std::to_string(HzOf(st.audio.samplingFrequency)) == m.rate &&
                              std::to_string(ChannelCountOf(st.audio.channels)) == m.channels);
        }
        EXPECT_TRUE(found) << "no audio stream of " << m.rate << " Hz and " << m.channels << " channels";
    }
    for (const MediaInfoStream& m : e.mediainfoVideo) {
        if (m.rate.empty()) continue;  // mediainfo gives none for a transport stream's AVC
        SCOPED_TRACE("mediainfo video " + m.id + " " + m.format);
        bool found = false;
        for (u32 i = 0; i < h.subStreamCount + h.unsupportedSubStreamCount; ++i) {
            const auto& st =
                i < h.subStreamCount ? h.subStreams[i] : h.unsupportedSubStreams[i - h.subStreamCount];
            if (st.kind != PE_MEDIA_SUB_STREAM_VIDEO) continue;
            found = found || MilliFpsOf(st.video.frameRateCode) ==
                                 static_cast<u32>(std::llround(std::stod(m.rate) * 1000));
        }
        EXPECT_TRUE(found) << "no video stream at " << m.rate << " frames per second";
    }
}

// ---- what the decoder was fed, and its decode ------------------------------------

// Codecs whose elementary bytes libavcodec decodes alone: the recorder
// writes their WAV or first picture. The others (WMA and PCM without their
// container's header, WMV) keep their bytes only.
bool Decodable(const std::string& codec) {
    static const std::set<std::string> k = {"mp3", "mp2", "aac", "ac3", "h264", "mpeg2video", "mpeg4"};
    return k.count(codec) != 0;
}

// The recorder's file of decoder 1 whose name starts so, or "".
std::string WrittenFile(const std::vector<std::string>& written, const std::string& start,
                        const std::string& notEnding = "") {
    for (const std::string& f : written) {
        const std::string name = std::filesystem::path(f).filename().string();
        if (name.starts_with(start) && (notEnding.empty() || !name.ends_with(notEnding))) return f;
    }
    return "";
}

// The bytes the decoder was fed are ffmpeg's stream copy; the WAV is
// ffmpeg's s16le decode of those bytes; the first picture is within 40 dB of
// ffmpeg's first frame of the file.
void ExpectEvidence(const Fixture& fx, const Fields& f, const std::vector<std::string>& written,
                    const std::vector<u8>& copy) {
    const std::string type = f.at("codec_type");
    const std::string path = Media(fx.file);
    const std::string dir = OracleDir(fx.file);
    const std::string bytesFile = WrittenFile(written, "decoder1-" + type + ".", ".wav");
    ASSERT_FALSE(bytesFile.empty()) << "no file of the " << type << " the decoder was fed";
    const std::vector<u8> fed = media::ReadFile(bytesFile);
    EXPECT_EQ(fed.size(), copy.size());
    EXPECT_TRUE(fed == copy) << bytesFile << " is not ffmpeg's stream copy";
    const bool decodable = Decodable(f.at("codec_name"));
    if (type == "audio") {
        const std::string wav = WrittenFile(written, "decoder1-audio.wav");
        ASSERT_EQ(!wav.empty(), decodable) << "a WAV only of a codec decoded from its bytes alone";
        if (!decodable) return;
        const ffdecode::Wav got = ffdecode::ReadWav(wav);
        EXPECT_EQ(got.rate, std::stoul(f.at("sample_rate")));
        EXPECT_EQ(got.channels, std::stoul(f.at("channels")));
        // ffmpeg's decode of the very bytes the decoder was fed, read as the
        // raw stream they are. Not the container's decode: an MP4's edit list
        // drops AAC's encoder delay (1024 samples), which the bytes alone do
        // not name, so a decoder fed them plays it, as the recorder does.
        const std::string codec = f.at("codec_name");
        const std::string raw = codec == "aac" ? "aac" : codec == "ac3" ? "ac3" : "mp3";
        const std::vector<u8> s16 = KeptFile(dir, "s16le-" + f.at("index"), [&](const std::string& out) {
            int status = 0;
            outside::Run("ffmpeg -nostdin -v error -y -f " + raw + " -i '" + bytesFile +
                             "' -f s16le -c:a pcm_s16le '" + out + "' 2>&1",
                         &status);
            return status == 0;
        });
        ASSERT_FALSE(s16.empty()) << "ffmpeg could not decode the stream";
        std::vector<i16> expected(s16.size() / 2);
        std::memcpy(expected.data(), s16.data(), expected.size() * 2);
        EXPECT_EQ(got.samples.size(), expected.size());
        EXPECT_TRUE(got.samples == expected) << "the WAV is not ffmpeg's decode; largest difference "
                                             << ffdecode::MaxDifference(got.samples, expected);
    } else {
        const std::string png = WrittenFile(written, "decoder1-video-0000.png");
        ASSERT_EQ(!png.empty(), decodable) << "a picture only of a codec decoded from its bytes alone";
        if (!decodable) return;
        const std::vector<u8> first =
            KeptFile(dir, "first-" + f.at("index") + ".png", [&](const std::string& out) {
                int status = 0;
                outside::Run("ffmpeg -nostdin -v error -y -i '" + path + "' -map 0:" + f.at("index") +
                                 " -frames:v 1 -pix_fmt rgb24 -c:v png -f image2 '" + out + "' 2>&1",
                             &status);
                return status == 0;
            });
        ASSERT_FALSE(first.empty()) << "ffmpeg could not decode the first frame";
        const double psnr =
            ffdecode::Psnr(pngfile::Read(png), pngfile::Read(dir + "/first-" + f.at("index") + ".png"));
        EXPECT_GE(psnr, 40.0) << "the first picture is not ffmpeg's first frame";
    }
}

// ---- the play --------------------------------------------------------------

struct PlayCase {
    Fixture fixture;
    Served served;
};

std::string Slug(const PlayCase& c) {
    std::string n = std::string(c.fixture.file) + "_" + mediarig::NameOf(c.served);
    for (char& ch : n)
        if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
    return n;
}
std::string CaseName(const ::testing::TestParamInfo<PlayCase>& i) { return Slug(i.param); }

std::vector<PlayCase> Cases(const Fixture* fixtures, size_t n) {
    std::vector<PlayCase> out;
    for (size_t i = 0; i < n; ++i)
        for (Served s : kServed) out.push_back({fixtures[i], s});
    return out;
}

class MediaFixturePlay : public ::testing::TestWithParam<PlayCase> {
protected:
    void SetUp() override {
        for (const char* p : {"ffprobe", "ffmpeg", "mediainfo", "mkvextract", "lighttpd"})
            ASSERT_EQ(outside::Missing(p), "");
        const PlayCase& c = GetParam();
        path_ = Media(c.fixture.file);
        ASSERT_TRUE(std::filesystem::exists(path_)) << path_;
        location_ = path_;
        if (c.served != Served::File) {
            server_.emplace(http_test::LighttpdServer::Options{.ranges = c.served == Served::HttpRanges});
            ASSERT_TRUE(server_->up());
            const std::string name = std::filesystem::path(path_).filename().string();
            std::filesystem::copy_file(path_, server_->root() + "/" + name);
            location_ = server_->Url(name);
        }
        MediaEngineRig::Options o;
        o.served = c.served;
        o.video = c.fixture.video;
        // What the media library reports of an HTTP item: its size.
        if (c.served != Served::File) o.httpFileSize = static_cast<i64>(std::filesystem::file_size(path_));
        rig_.emplace(o);
        ASSERT_TRUE(rig_->up());
    }
    void TearDown() override {
        rig_.reset();
        server_.reset();
    }

    // The header pass: one type-8 information block that ends its stream,
    // and the consumer's header.
    void HeaderPass(Info* header) {
        ASSERT_TRUE(rig_->Header(location_, header)) << rig_->why();
        const std::vector<Passed> passed = rig_->passed();
        ASSERT_EQ(passed.size(), 1u) << "the header pass sends the header block alone";
        EXPECT_TRUE(passed[0].info);
        EXPECT_EQ(passed[0].kind, 8u);
        EXPECT_TRUE(passed[0].endOfStream);
        EXPECT_EQ(passed[0].bytes, 12u + BDVD_REPACKAGE_HEADER_BYTES);
        EXPECT_EQ(rig_->listener().Count(PE_EVENT_MEDIA_HEADER), 1u);
        EXPECT_EQ(rig_->listener().Count(PE_EVENT_END_OF_STREAM), 1u);
    }

    std::string path_, location_;
    std::optional<http_test::LighttpdServer> server_;
    std::optional<MediaEngineRig> rig_;
};

class MediaFixturePlayable : public MediaFixturePlay {};
class MediaFixtureDamaged : public MediaFixturePlay {};

TEST_P(MediaFixturePlayable, ReachesTheDecoderAsFfmpegSeesIt) {
    const Fixture& fx = GetParam().fixture;
    const Expected& e = ExpectedOf(fx.file);
    ASSERT_FALSE(e.streams.empty()) << "ffprobe lists no stream of " << path_;
    Info header{};
    ASSERT_NO_FATAL_FAILURE(HeaderPass(&header));
    ExpectHeaderAgrees(fx, header);

    // The font travels in the header's segments: {UID, offset, size} of the file.
    if (!e.font.empty()) {
        ASSERT_EQ(header.segmentCount, 1u);
        const auto& seg = header.segments[0];
        EXPECT_EQ(seg.type, 3u);
        const std::vector<u8> file = media::ReadFile(path_);
        ASSERT_LE(seg.value[1] + seg.value[2], file.size());
        EXPECT_EQ(seg.value[2], e.font.size());
        EXPECT_TRUE(std::equal(e.font.begin(), e.font.end(), file.begin() + static_cast<long>(seg.value[1])))
            << "the font segment's bytes are not mkvextract's attachment";
    }

    // What the decoder is fed, kept as files, and decoded once the play is over.
    const std::string evidence = media::Scratch().path() + "/evidence-" + Slug(GetParam());
    ASSERT_TRUE(standin::evidence::Start({evidence, true, 0}));
    struct StopEvidence {
        ~StopEvidence() { standin::evidence::Stop(); }
    } stopEvenOnFailure;
    ASSERT_TRUE(rig_->Play()) << rig_->why();
    standin::evidence::Stop();
    const std::vector<std::string> written = standin::evidence::Files();
    // The play: its header block, the timing block, the data, one end of stream.
    const std::vector<Passed> passed = rig_->passed();
    ASSERT_GE(passed.size(), 3u);
    EXPECT_TRUE(passed[0].info && passed[0].kind == 8 && !passed[0].endOfStream);
    EXPECT_TRUE(passed[1].info && passed[1].kind == 2 && !passed[1].endOfStream) << "the timing block";
    u32 ends = 0;
    for (size_t i = 2; i < passed.size(); ++i) {
        EXPECT_FALSE(passed[i].info) << "message " << i;
        ends += passed[i].endOfStream;
    }
    EXPECT_EQ(ends, 1u);
    EXPECT_TRUE(passed.back().endOfStream);
    EXPECT_EQ(rig_->listener().Count(PE_EVENT_END_OF_STREAM), 1u);
    for (const auto& ev : rig_->readerEvents().all()) EXPECT_NE(ev.code, DR_EVENT_ERROR);

    // Per selected stream: ffprobe's packets, one PES each with its stamp,
    // and as many elementary bytes as ffmpeg's stream copy holds.
    const sd::DecoderRecord d = sd::Decoder(1);
    const bool ts = fx.format == bdvd_repackage_media_mpeg_8;
    bool videoSeen = false, audioSeen = false;
    for (const Fields& f : e.streams) {
        const std::string type = f.at("codec_type");
        const auto* st = Numbered(header, NumberOf(f, ts));
        ASSERT_NE(st, nullptr);
        const bool selected = type == "video"
                                  ? !videoSeen && st->video.videoType != PE_ISTREAMCTRL_VIDEO_TYPE_NONE
                              : type == "audio" ? !audioSeen
                                                : false;
        if (!selected) continue;
        (type == "video" ? videoSeen : audioSeen) = true;
        SCOPED_TRACE(std::string("stream ") + f.at("index") + " " + f.at("codec_name"));
        const sd::StreamRecord& fed = type == "video" ? d.video_feed : d.audio_feed;
        std::vector<i64> got(fed.pes_pts.begin(), fed.pes_pts.end());
        const std::vector<i64> frames = ffmedia::PesStamps(e.packets, f);
        if (ts && type == "audio") {
            // A transport stream reaches the decoder as the file's own
            // packets, so its PES are the muxer's: ffmpeg's puts several
            // AC-3 frames in one, and ffprobe lists the frames its parser
            // cut them into. Each PES stamp is then the stamp of its first
            // frame: the PES stamps are those of a run of ffprobe's frames,
            // in order, starting with the first.
            EXPECT_EQ(fed.pes_packets, got.size());
            EXPECT_LE(got.size(), frames.size());
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.front(), frames.front());
            size_t at = 0;
            for (i64 stamp : got) {
                while (at < frames.size() && frames[at] != stamp) ++at;
                EXPECT_LT(at, frames.size()) << "PES stamp " << stamp << " is no frame's, in order";
            }
        } else {
            EXPECT_EQ(fed.pes_packets, ffmedia::PacketCount(e.packets, f));
            EXPECT_EQ(got, frames) << "PES time stamps";
        }
        const std::vector<u8>& copy = e.copies.at(f.at("index"));
        ASSERT_FALSE(copy.empty()) << "ffmpeg could not copy the stream";
        EXPECT_EQ(fed.bytes, copy.size()) << "elementary bytes";
        ExpectEvidence(fx, f, written, copy);
    }
    EXPECT_TRUE(videoSeen || audioSeen);
    EXPECT_TRUE(WaitUntil([&] { return rig_->PoolFull(); }, 5000)) << "payloads not returned";

    // Without ranges the header pass and the play share one download of the
    // whole file.
    if (GetParam().served == Served::HttpDownload) {
        // lighttpd logs a request once it is done with it, on its own time.
        const auto gets = [&] {
            u32 n = 0;
            for (const http_test::Request& r : server_->Requests()) n += r.method == "GET";
            return n;
        };
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (gets() == 0 && std::chrono::steady_clock::now() < until)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(gets(), 1u) << "one download for both passes";
    }
}

// A cut or damaged file: its header, then the play goes on over the damage.
// The repackager's input error reaches the navigator as the reader's type-9
// block and the consumer's stream notice {2, the play's context}; the reader
// raises DR_EVENT_ERROR only for a read the file source fails or a command
// that fails, neither of which a damaged container is. The play still ends
// once, with what came before the damage played and every payload back.
TEST_P(MediaFixtureDamaged, HeaderThenTheInputErrorAndOneEnd) {
    Info header{};
    ASSERT_NO_FATAL_FAILURE(HeaderPass(&header));
    bdvd_repackage_header platform{};
    ASSERT_EQ(PEiConfigureConvertDRMediaHeader(&header, &platform), 0u);
    EXPECT_EQ(platform.media_type, GetParam().fixture.format);
    EXPECT_EQ(header.subStreamCount + header.unsupportedSubStreamCount, 2u);
    ASSERT_TRUE(rig_->Play()) << rig_->why();
    u32 inputErrors = 0, ends = 0;
    for (const Passed& p : rig_->passed()) {
        inputErrors += p.info && p.kind == 9;
        ends += p.endOfStream;
    }
    EXPECT_GE(inputErrors, 1u) << "the damage is not reported";
    EXPECT_EQ(ends, 1u);
    u32 notices = 0;
    for (const auto& h : rig_->listener().All()) {
        if (h.event != PE_EVENT_STREAM_NOTICE) continue;
        ++notices;
        EXPECT_EQ(h.code, 2u);
        EXPECT_EQ(h.context, mediarig::EngineListener::kPlayContext);
    }
    EXPECT_EQ(notices, inputErrors) << "one notice per input error";
    EXPECT_EQ(rig_->listener().Count(PE_EVENT_END_OF_STREAM), 1u);
    for (const auto& ev : rig_->readerEvents().all()) EXPECT_NE(ev.code, DR_EVENT_ERROR);
    EXPECT_GT(sd::Playback(1).bytes, 0u) << "what came before the damage is played";
    EXPECT_TRUE(WaitUntil([&] { return rig_->PoolFull(); }, 5000)) << "payloads not returned";
}

INSTANTIATE_TEST_SUITE_P(Fixtures, MediaFixturePlayable,
                         ::testing::ValuesIn(Cases(kPlayable, std::size(kPlayable))), CaseName);
INSTANTIATE_TEST_SUITE_P(Fixtures, MediaFixtureDamaged,
                         ::testing::ValuesIn(Cases(kDamaged, std::size(kDamaged))), CaseName);

}  // namespace
