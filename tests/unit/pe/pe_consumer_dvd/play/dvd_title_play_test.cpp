// Each title of dvd.iso played through the real DVD consumer as the DVD
// navigator plays it, one disc-reader command per cell, the stand-in decoder
// free-running: checked against the image's own sectors, ffprobe's packets
// of the title's sectors and libdvdread's reading of its NAV packs.
#include <gtest/gtest.h>

#include <algorithm>

#include "dvd_play_rig.h"
#include "oracles/outside_programs.h"

namespace {

using namespace dvdplay;

// The time of every picture or frame the decoder found, in decode order.
std::vector<u64> UnitPts(const sd::StreamRecord& feed) {
    std::vector<u64> out;
    for (const sd::UnitRecord& unit : feed.units) out.push_back(unit.pts);
    return out;
}

// ffprobe's packets of the stream, with or without a time.
size_t PacketsOf(const media::Probe& probe, unsigned id) {
    const auto it = probe.stream_of_id.find(id);
    if (it == probe.stream_of_id.end()) return 0;
    return static_cast<size_t>(
        std::count_if(probe.packets.begin(), probe.packets.end(),
                      [&](const media::ProbePacket& p) { return p.stream == it->second; }));
}

// `part` in `whole`, in the same order.
bool InOrderWithin(const std::vector<u64>& part, const std::vector<u64>& whole) {
    size_t at = 0;
    for (u64 v : whole)
        if (at < part.size() && part[at] == v) ++at;
    return at == part.size();
}

struct Clip {
    bdvd_clip_info_kind_e kind;
    u32 start;
    u32 stop;
    bdvd_decode_connection_e connection;
    bool operator==(const Clip&) const = default;
};
void PrintTo(const Clip& c, std::ostream* os) {
    *os << "{kind " << c.kind << ", " << c.start << ".." << c.stop << ", connection " << c.connection << "}";
}

// The clip records of one decoder of the kinds given, without their ids.
std::vector<Clip> Clips(const sd::DecoderRecord& decoder, bdvd_clip_info_kind_e pre,
                        bdvd_clip_info_kind_e post) {
    std::vector<Clip> out;
    for (const bdvd_clip_info& r : decoder.clip_records) {
        if (r.kind == pre) out.push_back({r.kind, r.start, r.stop, bdvd_decode_connection_e{}});
        if (r.kind == post) out.push_back({r.kind, 0, 0, r.connection});
    }
    return out;
}

// Per cell: its pre-clip record with the cell's times; between two cells of
// the title the previous clip closes seamlessly (a continuation command),
// at the title's end with a break (the navigator's answer to the end).
std::vector<Clip> ExpectedClips(const std::string& image, const Title& title, bdvd_clip_info_kind_e pre,
                                bdvd_clip_info_kind_e post) {
    std::vector<Clip> out;
    for (size_t i = 0; i < title.cells.size(); ++i) {
        if (i > 0) out.push_back({post, 0, 0, bdvd_decode_connection_seamless});
        const ClipTimes t = CellTimes(image, title.cells[i], i + 1 == title.cells.size());
        out.push_back({pre, t.start, t.stop, bdvd_decode_connection_e{}});
    }
    out.push_back({post, 0, 0, bdvd_decode_connection_break});
    return out;
}

class TitlePlay : public DvdPlayTest, public ::testing::WithParamInterface<size_t> {};

TEST_P(TitlePlay, EveryCellReachesTheDecodersAndEveryNavPackTheNavigatorInDiscOrder) {
    ASSERT_TRUE(outside::Missing("ffprobe").empty()) << outside::Missing("ffprobe");
    const std::string image = Disc();
    const std::vector<Title> titles = Titles(image);
    ASSERT_EQ(titles.size(), 3u) << "dvd.iso has three titles";
    const Title& title = titles[GetParam()];
    PlayTitle(title);
    ASSERT_TRUE(WaitUntil([&] { return listener_.Count(PE_EVENT_DECODE_DONE) > 0; }, 30000))
        << "no decode done";
    ASSERT_TRUE(WaitUntil([&] { return PoolFull(); })) << "every payload back in the pool";

    // Every byte of every cell, in order: the playback read the title's
    // sectors, one program-stream pack each, without losing sync, and the
    // decoders found the pictures and audio frames ffprobe finds there.
    const sd::PlaybackRecord playback = sd::Playback(1);
    EXPECT_EQ(playback.bytes, u64{title.sectors()} * kSectorBytes);
    EXPECT_EQ(playback.walker.packs, title.sectors());
    EXPECT_EQ(playback.walker.resyncs, 0u);
    EXPECT_EQ(playback.walker.skipped_bytes, 0u);
    EXPECT_EQ(playback.walker.bad_packets, 0u);
    u64 digest = sd::kDigestStart;
    for (const TitleCell& c : title.cells)
        digest = sd::DigestBytes(digest, Sectors(image, c.cell.first, c.cell.last));
    EXPECT_EQ(playback.digest, digest) << "the bytes read are the title's sectors, in order";
    const media::Probe probe = media::ProbeFile(TitleFile(image, title, "title.vob"));
    const sd::DecoderRecord decoder = sd::Decoder(1);
    const std::vector<u64> video = probe.Pts(0x1E0);
    const std::vector<u64> audio = probe.Pts(0x80);
    ASSERT_GT(video.size(), 20u);
    ASSERT_GT(audio.size(), 20u);
    // Every picture; ffprobe gives a time only to pictures whose PES header
    // carries one, the decoder to every picture.
    EXPECT_EQ(decoder.video_feed.units.size(), PacketsOf(probe, 0x1E0));
    EXPECT_TRUE(InOrderWithin(video, UnitPts(decoder.video_feed)))
        << ::testing::PrintToString(video) << " within "
        << ::testing::PrintToString(UnitPts(decoder.video_feed));
    EXPECT_EQ(UnitPts(decoder.audio_feed), audio);

    // Clip records: once per cell, with the times and connections the
    // playback task gives them.
    EXPECT_EQ(Clips(decoder, bdvd_clip_info_video_pre, bdvd_clip_info_video_post),
              ExpectedClips(image, title, bdvd_clip_info_video_pre, bdvd_clip_info_video_post));
    EXPECT_EQ(Clips(decoder, bdvd_clip_info_audio_pre, bdvd_clip_info_audio_post),
              ExpectedClips(image, title, bdvd_clip_info_audio_pre, bdvd_clip_info_audio_post));

    // NAV packs: every pack of the address map, in disc order, PCI and DSI as
    // the sector holds them; each cell's end reaches the navigator after the
    // cell's last pack.
    const std::vector<NavPack> packs = listener_.Packs();
    std::vector<u32> sectors;
    for (const TitleCell& c : title.cells)
        sectors.insert(sectors.end(), c.navPacks.begin(), c.navPacks.end());
    ASSERT_EQ(packs.size(), sectors.size());
    for (size_t i = 0; i < packs.size(); ++i) {
        SCOPED_TRACE(::testing::Message() << "NAV pack at sector " << sectors[i]);
        const std::vector<u8> sector = Sectors(image, sectors[i], sectors[i]);
        const dvdtest::NavOracle oracle = dvdtest::ReadNav(sector);
        EXPECT_EQ(packs[i].vobuStart(), oracle.pci.pci_gi.vobu_s_ptm);
        EXPECT_EQ(packs[i].scr(), oracle.dsi.dsi_gi.nv_pck_scr);
        EXPECT_TRUE(std::equal(packs[i].pci.begin(), packs[i].pci.end(), sector.begin() + kPciAt));
        EXPECT_TRUE(
            std::equal(packs[i].dsi.begin(), packs[i].dsi.end(), sector.begin() + kPciAt + kPciPartBytes));
        EXPECT_EQ(packs[i].reserved, 0u);
        EXPECT_EQ(packs[i].input, 0u);
    }
    size_t packsHeard = 0, packsDue = 0, ends = 0;
    for (const NavListener::Heard& h : listener_.All()) {
        if (h.event == PE_EVENT_NAV_PACK) ++packsHeard;
        if (h.event != PE_EVENT_END_OF_STREAM) continue;
        ASSERT_LT(ends, title.cells.size()) << "one end of stream per cell";
        packsDue += title.cells[ends].navPacks.size();
        EXPECT_EQ(h.context, ends + 1) << "the cell's own context";
        EXPECT_EQ(packsHeard, packsDue) << "the end of cell " << ends + 1 << " after its last pack";
        ++ends;
    }
    EXPECT_EQ(ends, title.cells.size());
}

INSTANTIATE_TEST_SUITE_P(DvdIso, TitlePlay, ::testing::Values(0u, 1u, 2u),
                         [](const auto& info) { return "Title" + std::to_string(info.param + 1); });

}  // namespace
