// The evidence recorder over real streams fed to a stand-in decoder: the
// DVD fixture's program stream, ffmpeg's BD-style m2ts and a plain transport
// stream. The files hold exactly the elementary streams ffmpeg extracts from
// the same input, their decode matches ffmpeg's, and a recorder that is off,
// or a codec it cannot decode, writes what it should and no more.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "decode_harness.h"
#include "decoder/standin_evidence.h"
#include "fixtures/media_files.h"
#include "oracles/ffmpeg_decode_oracle.h"
#include "recorders/log_capture.h"

using namespace harness;
using standin::decode::Decoder;

namespace {

namespace fs = std::filesystem;

struct Stream {
    u16 pid;  // 0: chosen by PES id
    u8 id;
    u8 sub;
    u32 codec;  // bdvd_video_codec_e or bdvd_audio_format_e
};

struct EvidenceCase {
    const char* name;
    std::string (*path)();
    bdvd_playback_stream_type_e type;
    size_t piece;
    Stream video;
    Stream audio;
    const char* video_map;  // ffmpeg's -map of the same streams
    const char* audio_map;
    const char* video_format;  // ffmpeg's raw muxer, named as the recorder's extension
    const char* video_ext;
    const char* audio_format;
    const char* audio_ext;
};

void PrintTo(const EvidenceCase& c, std::ostream* os) { *os << c.name; }

const EvidenceCase kCases[] = {
    {"Dvd",
     media::VobPath,
     bdvd_playback_stream_type_program,
     2048 * 8,
     {0, 0xE0, 0, bdvd_video_codec_mpeg2},
     {0, 0xBD, 0x80, bdvd_audio_format_ac3},
     "0:i:0x1e0",
     "0:i:0x80",
     "mpeg2video",
     "m2v",
     "ac3",
     "ac3"},
    {"BdM2ts",
     media::M2tsPath,
     bdvd_playback_stream_type_source_packets,
     6144,
     {0x1011, 0, 0, bdvd_video_codec_avc},
     {0x1100, 0, 0, bdvd_audio_format_ac3},
     "0:i:0x1011",
     "0:i:0x1100",
     "h264",
     "h264",
     "ac3",
     "ac3"},
    {"Transport",
     media::TsPath,
     bdvd_playback_stream_type_transport,
     188 * 20,
     {0x100, 0, 0, bdvd_video_codec_mpeg2},
     {0x101, 0, 0, bdvd_audio_format_mpeg},
     "0:i:0x100",
     "0:i:0x101",
     "mpeg2video",
     "m2v",
     "mp2",
     "mp2"},
};

// A scratch folder, with what it holds by name.
class Folder : public media::TempDir {
public:
    std::vector<std::string> names() const {
        std::vector<std::string> out;
        for (const auto& e : fs::directory_iterator(path)) out.push_back(e.path().filename().string());
        std::sort(out.begin(), out.end());
        return out;
    }
    const std::string path = TempDir::path();
};

// Plays the whole file through decoder 1 with both streams selected, free
// pacing, until both clips are complete; the decoder is closed after.
void Play(const EvidenceCase& c, const std::vector<u8>& bytes,
          standin::decode::DecoderRecord* record = nullptr) {
    Platform platform(Pacing::Free);
    Events events;
    bdvd_decode* d = bdvd_decode_open(bdvd_decode_primary, &Events::Callback, &events);
    ASSERT_NE(d, nullptr);
    ArmAll(d);
    bdvd_decode_video_params v;
    ASSERT_EQ(bdvd_decode_get_default_video_params(&v), bdvd_ok);
    v.pid = c.video.pid;
    v.stream_id = c.video.id;
    v.codec = static_cast<bdvd_video_codec_e>(c.video.codec);
    v.playback_index = 1;
    ASSERT_EQ(bdvd_decode_select_video_stream(d, &v), bdvd_ok);
    bdvd_decode_audio_params a{};
    a.pid = c.audio.pid;
    a.stream_id = c.audio.id;
    a.sub_stream_id = c.audio.sub;
    a.format = static_cast<bdvd_audio_format_e>(c.audio.codec);
    a.playback_index = 1;
    ASSERT_EQ(bdvd_decode_select_audio_stream(d, &a), bdvd_ok);
    ASSERT_EQ(bdvd_decode_start(d, platform.window), bdvd_ok);
    {
        Feeder feeder(1, c.type, 16);
        ASSERT_TRUE(feeder.feed(bytes, c.piece));
        ASSERT_TRUE(feeder.drain());
    }
    if (record) *record = Decoder(1);
    EXPECT_EQ(bdvd_decode_close(d), bdvd_ok);
}

class EvidenceStreams : public ::testing::TestWithParam<EvidenceCase> {};

TEST_P(EvidenceStreams, FilesHoldFfmpegsExtractsAndDecodeAsFfmpegDoes) {
    const EvidenceCase& c = GetParam();
    const std::string input = c.path();
    const std::vector<u8> bytes = media::ReadFile(input);
    ASSERT_GT(bytes.size(), 10000u) << input;
    Folder dir, oracle;
    ASSERT_TRUE(standin::evidence::Start({dir.path, /*decode=*/true, /*picture_every_seconds=*/1}));
    standin::decode::DecoderRecord record;
    Play(c, bytes, &record);
    standin::evidence::Stop();

    const std::string video = dir.path + "/decoder1-video." + c.video_ext;
    const std::string audio = dir.path + "/decoder1-audio." + c.audio_ext;
    const std::string wav = dir.path + "/decoder1-audio.wav";
    const std::string png = dir.path + "/decoder1-video-0000.png";
    const std::vector<std::string> files = standin::evidence::Files();
    for (const std::string& f : {video, audio, wav, png})
        EXPECT_NE(std::find(files.begin(), files.end(), f), files.end())
            << f << " not in " << testing::PrintToString(files);
    // Every file listed is there, and nothing else.
    std::vector<std::string> listed;
    for (const std::string& f : files) listed.push_back(fs::path(f).filename().string());
    std::sort(listed.begin(), listed.end());
    EXPECT_EQ(listed, dir.names());

    // The bytes the decoder counted as fed, and exactly ffmpeg's extract.
    const std::vector<u8> video_bytes = ffdecode::Slurp(video), audio_bytes = ffdecode::Slurp(audio);
    EXPECT_EQ(video_bytes.size(), record.video_feed.bytes);
    EXPECT_EQ(audio_bytes.size(), record.audio_feed.bytes);
    const std::vector<u8> video_oracle =
        ffdecode::Extract(input, c.video_map, c.video_format, oracle.path + "/v." + c.video_ext);
    const std::vector<u8> audio_oracle =
        ffdecode::Extract(input, c.audio_map, c.audio_format, oracle.path + "/a." + c.audio_ext);
    EXPECT_EQ(video_bytes.size(), video_oracle.size());
    EXPECT_TRUE(video_bytes == video_oracle) << "the video bytes differ from ffmpeg's extract";
    EXPECT_EQ(audio_bytes.size(), audio_oracle.size());
    EXPECT_TRUE(audio_bytes == audio_oracle) << "the audio bytes differ from ffmpeg's extract";

    // The WAV: ffmpeg's decode of the same bytes, its rate and channels.
    const ffdecode::Wav w = ffdecode::ReadWav(wav);
    const std::vector<i16> samples = ffdecode::DecodeS16(audio, oracle.path + "/a.s16");
    const std::string info = outside::Run(
        "ffprobe -v error -show_entries stream=sample_rate,channels -of csv=p=0 '" + audio + "'");
    EXPECT_EQ(std::to_string(w.rate) + "," + std::to_string(w.channels), outside::Lines(info).at(0));
    EXPECT_EQ(w.bits, 16);
    EXPECT_EQ(w.data_size, w.samples.size() * 2);
    EXPECT_EQ(w.samples.size(), samples.size());
    EXPECT_LE(ffdecode::MaxDifference(w.samples, samples), 1);

    // The first picture: ffmpeg's of the same bytes.
    const pngfile::Rgba ours = pngfile::Read(png);
    const pngfile::Rgba theirs = ffdecode::FirstPicture(video, oracle.path + "/first.png");
    EXPECT_GE(ffdecode::Psnr(ours, theirs), 40.0)
        << ours.width << "x" << ours.height << " against " << theirs.width << "x" << theirs.height;
}

INSTANTIATE_TEST_SUITE_P(Fixtures, EvidenceStreams, ::testing::ValuesIn(kCases),
                         [](const auto& info) { return std::string(info.param.name); });

// The DVD fixture's title is four seconds long: a picture at 0, 1, 2 and 3.
TEST(EvidenceRecorder, APictureEverySecondIsNamedByItsSecond) {
    const std::vector<u8> bytes = media::ReadFile(media::VobPath());
    Folder dir;
    ASSERT_TRUE(standin::evidence::Start({dir.path, true, 1}));
    Play(kCases[0], bytes);
    standin::evidence::Stop();
    std::vector<std::string> pngs;
    for (const std::string& n : dir.names())
        if (n.find(".png") != std::string::npos) pngs.push_back(n);
    EXPECT_EQ(pngs, (std::vector<std::string>{"decoder1-video-0000.png", "decoder1-video-0001.png",
                                              "decoder1-video-0002.png", "decoder1-video-0003.png"}));
    // At 30000/1001 pictures a second, pictures 30, 60 and 90 are the first
    // at or after seconds 1, 2 and 3: nearer ffmpeg's picture of that number
    // than its neighbour before (testsrc moves every picture).
    Folder oracle;
    const std::string video = dir.path + "/decoder1-video.m2v";
    const auto picture = [&](u32 n) {
        const std::string out = oracle.path + "/n" + std::to_string(n) + ".png";
        (void)ffdecode::FfmpegTo(
            "-i '" + video + "' -vf 'select=eq(n\\," + std::to_string(n) + ")' -frames:v 1 -pix_fmt rgb24",
            out);
        return pngfile::Read(out);
    };
    for (u32 second : {1u, 2u, 3u}) {
        char name[40];
        std::snprintf(name, sizeof name, "/decoder1-video-%04u.png", second);
        const pngfile::Rgba ours = pngfile::Read(dir.path + name);
        const double at = ffdecode::Psnr(ours, picture(30 * second)),
                     before = ffdecode::Psnr(ours, picture(30 * second - 1));
        EXPECT_GE(at, 40.0) << name;
        EXPECT_GT(at, before) << name << " is nearer the picture before";
    }
}

// Off until started, and off again after Stop: a play then writes nothing,
// and a recorder without decode writes the bytes alone.
TEST(EvidenceRecorder, WritesOnlyBetweenStartAndStop) {
    const std::vector<u8> bytes = media::ReadFile(media::VobPath());
    const std::vector<std::string> earlier = standin::evidence::Files();
    Play(kCases[0], bytes);
    EXPECT_EQ(standin::evidence::Files(), earlier);

    Folder dir;
    ASSERT_TRUE(standin::evidence::Start({dir.path, /*decode=*/false, 0}));
    EXPECT_FALSE(standin::evidence::Start({dir.path, false, 0})) << "a second Start while recording";
    Play(kCases[0], bytes);
    standin::evidence::Stop();
    const std::vector<std::string> made = {"decoder1-audio.ac3", "decoder1-video.m2v"};
    EXPECT_EQ(dir.names(), made);
    const auto sizes = [&] {
        std::vector<uintmax_t> s;
        for (const std::string& n : made) s.push_back(fs::file_size(dir.path + "/" + n));
        return s;
    };
    const std::vector<uintmax_t> before = sizes();
    Play(kCases[0], bytes);
    standin::evidence::Stop();  // nothing to stop
    EXPECT_EQ(dir.names(), made);
    EXPECT_EQ(sizes(), before);
}

// One recording over three plays on decoder 1: MPEG-2 and MP2, then H.264
// and AC-3, then a DTS stream the DVD does not hold. Each codec keeps its own
// bytes; the second codec of a kind names its decode by its extension; the
// stream never fed leaves nothing.
TEST(EvidenceRecorder, EachCodecOfADecoderKeepsItsOwnFiles) {
    Folder dir;
    ASSERT_TRUE(standin::evidence::Start({dir.path, true, 0}));
    Play(kCases[2], media::ReadFile(media::TsPath()));
    Play(kCases[1], media::ReadFile(media::M2tsPath()));
    EvidenceCase unfed = kCases[0];
    unfed.audio = {0, 0xBD, 0x8F, bdvd_audio_format_dts};
    Play(unfed, media::ReadFile(media::VobPath()));
    standin::evidence::Stop();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{
                               "decoder1-audio-ac3.wav", "decoder1-audio.ac3", "decoder1-audio.mp2",
                               "decoder1-audio.wav", "decoder1-video-0000.png",
                               "decoder1-video-h264-0000.png", "decoder1-video.h264", "decoder1-video.m2v"}));
    EXPECT_EQ(standin::evidence::Files().size(), dir.names().size());
    // The MPEG-2 file holds both MPEG-2 plays, the transport stream's first.
    const std::vector<u8> m2v = ffdecode::Slurp(dir.path + "/decoder1-video.m2v");
    Folder oracle;
    const std::vector<u8> ts =
        ffdecode::Extract(media::TsPath(), "0:i:0x100", "mpeg2video", oracle.path + "/ts.m2v");
    const std::vector<u8> vob =
        ffdecode::Extract(media::VobPath(), "0:i:0x1e0", "mpeg2video", oracle.path + "/d.m2v");
    std::vector<u8> both = ts;
    both.insert(both.end(), vob.begin(), vob.end());
    EXPECT_TRUE(m2v == both) << m2v.size() << " bytes against " << ts.size() << " + " << vob.size();
    // The second audio decode is the AC-3's.
    const ffdecode::Wav ac3 = ffdecode::ReadWav(dir.path + "/decoder1-audio-ac3.wav");
    const std::vector<i16> theirs =
        ffdecode::DecodeS16(dir.path + "/decoder1-audio.ac3", oracle.path + "/a.s16");
    EXPECT_EQ(ac3.samples.size(), theirs.size());
    EXPECT_LE(ffdecode::MaxDifference(ac3.samples, theirs), 1);
}

// Two items of one codec in two parts each keep their own files and decode,
// and the part's folder can only be one plain name below the recorder's.
TEST(EvidenceRecorder, EachPartHasItsOwnFilesForTheSameCodec) {
    Folder dir;
    EXPECT_FALSE(standin::evidence::NextPart("first")) << "a part while off";
    ASSERT_TRUE(standin::evidence::Start({dir.path, true, 0}));
    for (const char* bad : {"..", ".", "a/b", "/tmp"}) EXPECT_FALSE(standin::evidence::NextPart(bad)) << bad;
    ASSERT_TRUE(standin::evidence::NextPart("first"));
    Play(kCases[2], media::ReadFile(media::TsPath()));
    ASSERT_TRUE(standin::evidence::NextPart("second"));
    Play(kCases[0], media::ReadFile(media::VobPath()));
    standin::evidence::Stop();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"first", "second"}));
    Folder oracle;
    const struct {
        const char* part;
        std::string path;
        const char* map;
    } parts[] = {{"first", media::TsPath(), "0:i:0x100"}, {"second", media::VobPath(), "0:i:0x1e0"}};
    for (const auto& p : parts) {
        SCOPED_TRACE(p.part);
        const std::string at = dir.path + "/" + p.part;
        EXPECT_TRUE(fs::exists(at + "/decoder1-video-0000.png"));
        EXPECT_TRUE(fs::exists(at + "/decoder1-audio.wav"));
        const std::vector<u8> theirs =
            ffdecode::Extract(p.path, p.map, "mpeg2video", oracle.path + "/" + p.part + ".m2v");
        EXPECT_TRUE(ffdecode::Slurp(at + "/decoder1-video.m2v") == theirs);
    }
}

// LPCM reaches the decoder without the sample format its header carried:
// its bytes are kept, and the log says the decode was skipped.
TEST(EvidenceRecorder, ACodecItCannotDecodeStillWritesItsBytes) {
    const std::vector<u8> bytes = media::ReadFile(media::ProgramStreamPath());
    EvidenceCase c = kCases[0];
    c.audio = {0, 0xBD, 0xA0, bdvd_audio_format_lpcm_dvd};
    Folder dir;
    LogCapture log;
    ASSERT_TRUE(standin::evidence::Start({dir.path, true, 0}));
    standin::decode::DecoderRecord record;
    Play(c, bytes, &record);
    standin::evidence::Stop();
    EXPECT_EQ(dir.names(), (std::vector<std::string>{"decoder1-audio.lpcm", "decoder1-video-0000.png",
                                                     "decoder1-video.m2v"}));
    ASSERT_GT(record.audio_feed.bytes, 0u);
    EXPECT_EQ(fs::file_size(dir.path + "/decoder1-audio.lpcm"), record.audio_feed.bytes);
    EXPECT_TRUE(log.contains("decoder1-audio.lpcm: libavcodec cannot decode")) << log.text();
}

// A folder that cannot be made refuses the start, and the recorder stays off.
TEST(EvidenceRecorder, AFolderThatCannotBeMadeRefusesTheStart) {
    const std::vector<std::string> earlier = standin::evidence::Files();
    EXPECT_FALSE(standin::evidence::Start({"/proc/no-such-folder/evidence", true, 1}));
    EXPECT_FALSE(standin::evidence::Start({"", true, 1}));
    const std::vector<u8> bytes = media::ReadFile(media::VobPath());
    Play(kCases[0], bytes);
    standin::evidence::Stop();
    EXPECT_EQ(standin::evidence::Files(), earlier);
}

}  // namespace
