// The display-set series as the BD-ROM consumer hands it: taken from the
// ffmpeg-made clip through a packet channel on PID 0x1200 and given to
// PGAddData in pieces, against the writer's unsplit PES file.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <map>
#include <string>

#include "decoder/standin_graphics.h"
#include "fixtures/media_files.h"
#include "pg_rig.h"
#include "oracles/pgs_oracle.h"
#include "fixtures/png_file.h"
#include "unit/platform/decoder/decode_harness.h"

namespace {

const std::string kFolder = pgs_oracle::Folder(METANAV_FIXTURES_DIR);
constexpr u16 kPgPid = 0x1200;

// The channel's batches of the clip's PG PID, in the order delivered. The
// ready callback only signals, as the engine's consumer does; the batches are
// taken and given back on the test's task.
std::vector<pes::Bytes> ChannelBatches(const std::string& clip) {
    const std::vector<u8> bytes = media::ReadFile(clip);
    EXPECT_FALSE(bytes.empty()) << "cannot read " << clip;
    struct Ready {
        u32 sem = OS_SemCCreateNamed(0, 0, "test PG packets ready");
        ~Ready() { OS_SemDelete(sem); }
        static int Call(void* c) { return OS_SemGive(static_cast<Ready*>(c)->sem); }
    } ready;
    std::vector<pes::Bytes> batches;
    harness::Platform platform;
    const bdvd_packet_settings settings{512 * 1024, &Ready::Call, &Ready::Call, &ready};
    bdvd_packet* channel = bdvd_packet_open(1, &settings);
    EXPECT_NE(channel, nullptr);
    if (!channel) return batches;
    const bdvd_packet_pid_channel pg{kPgPid, 0, 0};
    EXPECT_EQ(bdvd_packet_add_pid_channel(channel, &pg, 2), bdvd_ok);
    EXPECT_EQ(bdvd_packet_start(channel), bdvd_ok);
    {
        harness::Feeder feeder(1, bdvd_playback_stream_type_source_packets, 32);
        EXPECT_TRUE(feeder.feed(bytes, 6144));
        EXPECT_TRUE(feeder.drain());
    }
    for (;;) {
        u8* data = nullptr;
        u32 length = 0;
        if (bdvd_packet_recv(channel, &data, &length) == bdvd_ok) {
            batches.emplace_back(data, data + length);
            EXPECT_EQ(bdvd_packet_done(channel, length), bdvd_ok);
            continue;
        }
        // Everything was fed: a second without a batch is the end.
        if (OS_SemTakeTrack(ready.sem, 1000000, __FILE__, __LINE__) != 0) break;
    }
    EXPECT_EQ(bdvd_packet_close(channel), bdvd_ok);
    return batches;
}

// The 45 kHz PTS of a PES packet that starts at `p` (0 without one).
u32 PtsOf(const u8* p) {
    if (!(p[7] & 0x80)) return 0;
    const u64 v = (u64{p[9]} >> 1 & 7) << 30 | u64{p[10]} << 22 | u64{p[11]} >> 1 << 15 | u64{p[12]} << 7 |
                  u64{p[13]} >> 1;
    return static_cast<u32>(v >> 1);
}

// Hands the stream in, a new call at each split point.
void Feed(tag_PGInfo* pg, const pes::Bytes& stream, const std::vector<u32>& splits) {
    u32 at = 0;
    std::vector<u32> ends = splits;
    ends.push_back(static_cast<u32>(stream.size()));
    for (u32 end : ends) {
        EXPECT_EQ(PGAddData(pg, stream.data() + at, end - at, 0), PG_STATUS_OK) << "piece at " << at;
        at = end;
    }
}

// A running decoder whose parse task has ended, fed one way and emptied.
std::vector<Unit> UnitsOf(PgRig& rig, const pes::Bytes& stream, const std::vector<u32>& splits) {
    tag_PGInfo* pg = nullptr;
    EXPECT_EQ(rig.create(&pg), PG_STATUS_OK);
    if (!pg) return {};
    EndParseTask(pg->parsers[0]);
    EXPECT_EQ(PGRun(pg, 0), PG_STATUS_OK);
    Feed(pg, stream, splits);
    std::vector<Unit> units = TakeUnits(pg->parsers[0]);
    EXPECT_EQ(PGStop(pg), PG_STATUS_OK);
    EXPECT_EQ(PGDelete(pg), PG_STATUS_OK);
    return units;
}

struct Split {
    std::string name;
    std::vector<u32> points;  // ascending offsets where a new call starts
};

// The channel's batches joined, and where each PES packet and each object
// packet starts.
struct ClipStream {
    pes::Bytes bytes;
    std::vector<u32> starts;
    std::vector<u32> objectStarts;
};

ClipStream Joined(const std::vector<pes::Bytes>& batches) {
    ClipStream c;
    for (const pes::Bytes& b : batches) {
        // Each batch is one whole PES packet of the PID.
        EXPECT_GE(b.size(), 9u);
        if (b.size() < 9) return {};
        EXPECT_EQ(b[0] << 16 | b[1] << 8 | b[2], 1) << "batch " << c.starts.size();
        EXPECT_EQ(b.size(), 6u + (b[4] << 8 | b[5])) << "batch " << c.starts.size();
        c.starts.push_back(static_cast<u32>(c.bytes.size()));
        if (b[9 + b[8]] == kPgSegmentObject) c.objectStarts.push_back(c.starts.back());
        pes::Append(c.bytes, b);
    }
    return c;
}

Split Every(const char* name, u32 step, u32 size) {
    Split s{name, {}};
    for (u32 at = step; at < size; at += step) s.points.push_back(at);
    return s;
}

TEST(PgClipInput, SetsFromTheClipInPiecesGiveTheUnitsOfTheUnsplitPes) {
    const ClipStream clip = Joined(ChannelBatches(kFolder + "/display_sets.m2ts"));
    const pes::Bytes file = media::ReadFile(kFolder + "/display_sets.pes");
    ASSERT_FALSE(file.empty());
    ASSERT_GE(clip.objectStarts.size(), 3u);
    ASSERT_EQ(clip.bytes.size(), file.size()) << "the muxer keeps every PES packet's length";
    const std::vector<u32>& starts = clip.starts;
    const u32 size = static_cast<u32>(clip.bytes.size());

    std::vector<Split> splits = {{"whole", {}}, {"batch by batch", {starts.begin() + 1, starts.end()}}};
    Split inStartCodes{"inside every start code", {}}, inHeaders{"every header over three calls", {}},
        beforeStarts{"one byte before every start code", {}}, inObjects{"inside every object header", {}};
    for (u32 s : starts) {
        if (s > 0) beforeStarts.points.push_back(s - 1);
        inStartCodes.points.insert(inStartCodes.points.end(), {s + 1, s + 3});
        inHeaders.points.insert(inHeaders.points.end(), {s + 5, s + 8, s + 12});
    }
    for (u32 s : clip.objectStarts)
        inObjects.points.insert(inObjects.points.end(), {s + 19 + 3, s + 19 + 10});
    splits.insert(splits.end(), {inStartCodes, inHeaders, beforeStarts, inObjects});
    Split bytewise{"byte by byte through the first set's header and palette", {}};
    for (u32 at = 1; at < starts[3] + 40; ++at) bytewise.points.push_back(at);
    splits.insert(splits.end(),
                  {bytewise, Every("every 184 bytes", 184, size), Every("every 4093 bytes", 4093, size)});

    // The PES packets of each 45 kHz PTS (one display set each).
    std::map<u32, u32> packetsOfSet;
    for (u32 s : starts) ++packetsOfSet[PtsOf(clip.bytes.data() + s)];

    PgRig rig;
    EnvSwitches env;
    env.set("pg_sw", "");
    LogCapture log;
    const std::vector<Unit> want = UnitsOf(rig, file, {});
    ASSERT_GE(want.size(), 20u);
    for (const Split& split : splits) {
        SCOPED_TRACE(split.name);
        const std::vector<Unit> got = UnitsOf(rig, clip.bytes, split.points);
        ASSERT_EQ(got.size(), want.size());
        // The muxer moves every set by one offset, and adds a 90 kHz tick to
        // the DTS of each packet after the first of its set: the DTS may be
        // later by less than the set's packets, never earlier, never past
        // the PTS.
        const u32 shift = got[0].pts - want[0].pts;
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("unit " + std::to_string(i));
            EXPECT_EQ(got[i].bytes, want[i].bytes);
            EXPECT_EQ(got[i].flags, want[i].flags);
            EXPECT_EQ(got[i].assembled, want[i].assembled);
            EXPECT_EQ(got[i].offset, want[i].offset) << "the same place in the ring";
            EXPECT_EQ(got[i].pts - want[i].pts, shift);
            const u32 later = got[i].dts - (want[i].dts + shift);
            EXPECT_LT(later, packetsOfSet[got[i].pts]);
            EXPECT_LE(got[i].dts, got[i].pts);
        }
    }
    EXPECT_FALSE(log.contains("PGAddData")) << log.text();
}

// What the plane shows after each set of the series: the decoder's own task
// decodes and draws, the test moves the time stamp to each set's PTS (45 kHz,
// later by `shift`) and gives the flip timer its tick.
std::vector<pngfile::Rgba> PlanesOf(PgRig& rig, const pes::Bytes& stream, const std::vector<u32>& splits,
                                    const pgs_oracle::Series& series, u32 shift, const std::string& name) {
    std::vector<pngfile::Rgba> planes;
    tag_PGInfo* pg = nullptr;
    EXPECT_EQ(rig.create(&pg), PG_STATUS_OK);
    if (!pg) return planes;
    EXPECT_EQ(PGRun(pg, 0), PG_STATUS_OK);
    EXPECT_EQ(PGShowHide(pg, PG_SHOW), PG_STATUS_OK);
    EXPECT_EQ(PGSetColorSpace(pg, series.matrix == "bt709" ? 1 : 0), PG_STATUS_OK);
    Feed(pg, stream, splits);
    for (const pgs_oracle::Set& set : series.sets) {
        EXPECT_EQ(PGUpdateTimeStamp(pg, set.pts / 2 + shift, 0), PG_STATUS_OK);
        OS_TaskDelayMsec(200);
        const std::string path = testing::TempDir() + "/pg_clip_" + std::to_string(getpid()) + "_" + name +
                                 "_set" + std::to_string(set.index) + ".png";
        EXPECT_TRUE(standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_pg, 1, path));
        planes.push_back(pngfile::Read(path));
    }
    EXPECT_EQ(PGStop(pg), PG_STATUS_OK);
    EXPECT_EQ(PGDelete(pg), PG_STATUS_OK);
    return planes;
}

TEST(PgClipInput, SetsFromTheClipInPiecesDrawThePlanesOfTheUnsplitPes) {
    const ClipStream clip = Joined(ChannelBatches(kFolder + "/display_sets.m2ts"));
    const pes::Bytes file = media::ReadFile(kFolder + "/display_sets.pes");
    const pgs_oracle::Series series = pgs_oracle::ReadDescription(kFolder + "/display_sets.txt");
    ASSERT_FALSE(file.empty());
    ASSERT_FALSE(clip.starts.empty());
    ASSERT_GE(series.sets.size(), 2u);
    // The muxer's one offset; the DTS it rewrote stay before every PTS the
    // time stamp is moved to, so that the sets are drawn at the same steps.
    const u32 shift = PtsOf(clip.bytes.data()) - PtsOf(file.data());

    PgRig rig;
    LogCapture log;
    const std::vector<pngfile::Rgba> want = PlanesOf(rig, file, {}, series, 0, "pes");
    ASSERT_EQ(want.size(), series.sets.size());
    for (std::size_t i = 0; i < want.size(); ++i) {
        const auto inked = std::count_if(want[i].pixels.begin(), want[i].pixels.end(),
                                         [](u32 rgba) { return (rgba & 0xFF) != 0; });
        EXPECT_EQ(inked > 0, !series.sets[i].shown.empty()) << "set " << i << " of the unsplit PES";
    }
    const u32 size = static_cast<u32>(clip.bytes.size());
    const Split splits[] = {{"batch by batch", {clip.starts.begin() + 1, clip.starts.end()}},
                            Every("every 184 bytes", 184, size),
                            Every("every 4093 bytes", 4093, size)};
    for (const Split& split : splits) {
        SCOPED_TRACE(split.name);
        const std::vector<pngfile::Rgba> got =
            PlanesOf(rig, clip.bytes, split.points, series, shift, "clip_" + std::to_string(&split - splits));
        ASSERT_EQ(got.size(), want.size());
        for (std::size_t i = 0; i < got.size(); ++i) {
            SCOPED_TRACE("set " + std::to_string(i));
            ASSERT_EQ(got[i].width, want[i].width);
            ASSERT_EQ(got[i].height, want[i].height);
            std::size_t differing = 0;
            for (std::size_t p = 0; p < got[i].pixels.size(); ++p)
                differing += got[i].pixels[p] != want[i].pixels[p] ? 1 : 0;
            EXPECT_EQ(differing, 0u);
        }
    }
    EXPECT_FALSE(log.contains("ERROR")) << log.text();
}

}  // namespace
