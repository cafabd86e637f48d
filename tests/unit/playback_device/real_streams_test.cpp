// The fixture transport stream, program stream and MP3 pushed into the device
// in chunks of 1 KiB, 64 KiB and an odd size, as a streaming client does, on
// the virtual clock with free pacing: what the stand-in decoder was fed
// agrees with ffprobe's packets and ffmpeg's stream copy, the end of content
// comes after the end of stream, and every chunk comes back once.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "device_rig.h"
#include "fixtures/media_files.h"
#include "oracles/ffprobe_media.h"
#include "runtime/temp_root.h"

namespace {

using device_rig::Chunks;
using device_rig::DeviceTest;
using device_rig::Releases;
using ffmedia::Fields;
using standin::decode::Decoder;

struct Stream {
    const char* file;
    bool parse;              // parse mode; else an elementary open
    MORV_StreamType kind;    // elementary: 1 transport, 2 PES
    u16 videoPid, audioPid;  // kind 1
    u8 videoPes, audioPes;   // kind 2
    MORV_VideoCodec videoCodec;
    MORV_AudioCodec audioCodec;
};

struct Case {
    Stream stream;
    size_t chunk;
};

std::string Name(const ::testing::TestParamInfo<Case>& info) {
    std::string f = info.param.stream.file;
    for (char& c : f)
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    return f + (info.param.stream.parse ? "_parsed_" : "_described_") + std::to_string(info.param.chunk);
}

class RealStreams : public DeviceTest, public ::testing::WithParamInterface<Case> {};

// Pushes the file, retrying a full ring after a wait, plays once the device
// has started, and ends the stream.
void Push(MORV_PlaybackDevice& d, const std::vector<u8>& bytes, size_t chunk, Chunks& chunks) {
    bool playing = false;
    for (size_t at = 0; at < bytes.size();) {
        const size_t n = std::min(chunk, bytes.size() - at);
        u8* c = chunks.make(bytes.data() + at, n);
        unsigned rc = 0;
        while ((rc = d.feedData(c, static_cast<unsigned>(n))) == MORV_RING_FULL) (void)OS_TaskDelayMsec(5);
        ASSERT_EQ(rc, MORV_OK) << "at " << at;
        at += n;
        if (!playing && d.setSpeed(1000) == MORV_OK) playing = true;
    }
    ASSERT_EQ(d.endOfStream(), MORV_OK);
    if (!playing) {
        ASSERT_EQ(d.setSpeed(1000), MORV_OK) << "a stream shorter than the parse start";
    }
}

TEST_P(RealStreams, DecoderIsFedWhatTheOraclesRead) {
    const Case& c = GetParam();
    const std::string path = std::string(METANAV_FIXTURES_DIR) + "/media/" + c.stream.file;
    const std::vector<u8> bytes = media::ReadFile(path);
    ASSERT_FALSE(bytes.empty()) << path;
    const std::vector<Fields> streams = ffmedia::ProbeStreams(path);
    const std::vector<Fields> packets = ffmedia::ProbePackets(path);
    ASSERT_FALSE(streams.empty()) << "ffprobe read nothing of " << path;

    MORV_PlaybackDevice d(nullptr);
    if (c.stream.parse) {
        ASSERT_EQ(d.open(0, Releases::Callback), MORV_OK);
    } else {
        auto v = Video(c.stream.videoPid, c.stream.videoPes, 0, c.stream.videoCodec);
        auto a = Audio(c.stream.audioPid, c.stream.audioPes, 0, 44100, 2, c.stream.audioCodec);
        ASSERT_EQ(d.open(c.stream.kind, v, a, 0, Releases::Callback), MORV_OK);
    }
    Chunks chunks;
    ASSERT_NO_FATAL_FAILURE(Push(d, bytes, c.chunk, chunks));
    ASSERT_TRUE(WaitForEvent(d, MORV_PlaybackEventEndOfContent)) << "no end of content";
    EXPECT_TRUE(chunks.eachReleasedOnce());
    const auto dec = Decoder(1);

    TempRoot scratch("pushed");
    const bool ts = std::string(c.stream.file).ends_with(".ts");
    for (const Fields& f : streams) {
        const std::string type = f.at("codec_type");
        if (type != "audio" && type != "video") continue;
        SCOPED_TRACE(type + " " + f.at("codec_name"));
        const standin::decode::StreamRecord& fed = type == "video" ? dec.video_feed : dec.audio_feed;
        const std::vector<i64> frames = ffmedia::PesStamps(packets, f);
        const std::vector<i64> got(fed.pes_pts.begin(), fed.pes_pts.end());
        if (std::string(c.stream.file).ends_with(".mp3")) {
            EXPECT_TRUE(got.empty()) << "MPEG audio plays as elementary data";
        } else if (!(ts && type == "video")) {
            // The file's own PES reach the decoder, and the muxer's hold
            // several frames each (the transport stream's AC-3, the program
            // stream's packs): their stamps are a run of ffprobe's frames,
            // in order, from the first.
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got.front(), frames.front());
            size_t at = 0;
            for (const i64 stamp : got) {
                while (at < frames.size() && frames[at] != stamp) ++at;
                EXPECT_LT(at, frames.size()) << "PES stamp " << stamp << " is no frame's, in order";
            }
        } else {
            EXPECT_EQ(got, frames) << "PES time stamps";
        }
        int status = 0;
        const std::vector<u8> copy =
            ffmedia::Extract(path, f, false, scratch.dir() + "/copy" + f.at("index"), &status);
        ASSERT_EQ(status, 0) << "ffmpeg could not copy the stream";
        EXPECT_EQ(fed.bytes, copy.size()) << "elementary bytes";
        EXPECT_FALSE(fed.presented.empty()) << "nothing presented";
    }
    d.close();
    EXPECT_EQ(d.getBuffersInUse(), 0u);
}

const Stream kTs{"video/clip.ts", false, 1, 0x100, 0x101, 0, 0, 5, 9};
const Stream kTsParsed{"video/clip.ts", true, 0, 0, 0, 0, 0, 0, 0};
const Stream kPs{"video/clip.mpg", false, 2, 0, 0, 0xE0, 0xC0, 2, 1};
const Stream kMp3{"music/tone.mp3", true, 0, 0, 0, 0, 0, 0, 0};

INSTANTIATE_TEST_SUITE_P(Pushed, RealStreams,
                         ::testing::Values(Case{kTs, 1024}, Case{kTs, 65536}, Case{kTs, 7777},
                                           Case{kTsParsed, 1024}, Case{kTsParsed, 65536}, Case{kPs, 1024},
                                           Case{kPs, 65536}, Case{kPs, 7777}, Case{kMp3, 1024},
                                           Case{kMp3, 65536}, Case{kMp3, 777}),
                         Name);

}  // namespace
