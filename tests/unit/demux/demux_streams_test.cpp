// The demultiplexer on real streams: ffmpeg's DVD-style program stream, an
// MPEG-1 system stream and the DVD fixture's VOBs go through a real task, and
// mpegdemux says what each output should have carried (see
// support/mpegdemux_oracle.h for what the comparison allows for).
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <string>
#include <vector>

#include "demux/demux.h"
#include "rigs/demux_run.h"
#include "recorders/log_capture.h"
#include "fixtures/media_files.h"
#include "oracles/mpegdemux_oracle.h"
#include "recorders/os_leak_check.h"

namespace {

using demuxrun::Delivery;
using demuxrun::Output;
using mpegdemux::Item;

// Runs whole media files, and units cut out of them, through the demultiplexer and checks what
// three outputs received. SetUp reads the case's file and asks the oracle for its packet list and
// its extraction of one stream; demuxrun::Run then feeds the input in buffers and returns the
// deliveries per output. The buffers are given as cuts, offsets that start at 0 and end at the
// input's size, and the checkers place slices by input offset. The first test judges its runs by
// the oracle, the second by the deliveries of its own uncut unit.
constexpr u32 kNavSliceBytes = 2010;  // PCI and DSI packets from the PCI's start code on
// Stands in the u8 sub-stream field of an output whose stream has no sub-streams; Outputs puts it
// there in place of the oracle's own int constant.
constexpr u8 kNoSub = 0xFF;

std::string MenuVobPath() { return std::string(METANAV_FIXTURES_DIR) + "/dvd/VIDEO_TS/VIDEO_TS.VOB"; }
std::string SecondVobPath() { return std::string(METANAV_FIXTURES_DIR) + "/dvd/VIDEO_TS/VTS_02_1.VOB"; }

// One stream of one file, named by the same ids to the demultiplexer and to the oracle. The path
// is a function, not a string, so that it runs inside SetUp, where an exception becomes a failure
// of that one case instead of ending the program during static initialisation.
struct Case {
    const char* name;
    std::string (*path)();
    DEMUX_STREAM_TYPE type;
    u8 streamId;
    int subStreamId;  // mpegdemux::kNoSubStream outside private stream 1
    tagOUTPUT_STREAM_TYPE kind;
    DEMUX_TIMESTAMP_TYPE timestampType;
};

// googletest finds this by argument-dependent lookup and prints the case's name; without it a
// failure would show the struct as raw bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

const Case kCases[] = {
    {"ProgramStreamAc3", media::ProgramStreamPath, DEMUX_STREAM_MPEG2, 0xBD, 0x80,
     OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_DEFAULT},
    {"ProgramStreamDts", media::ProgramStreamPath, DEMUX_STREAM_MPEG2, 0xBD, 0x88,
     OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_PTS},
    {"ProgramStreamLpcm", media::ProgramStreamPath, DEMUX_STREAM_MPEG2, 0xBD, 0xA0,
     OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_DEFAULT},
    {"ProgramStreamMp2", media::ProgramStreamPath, DEMUX_STREAM_MPEG2, 0xC0, mpegdemux::kNoSubStream,
     OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_DEFAULT},
    {"ProgramStreamSubPicture", media::ProgramStreamPath, DEMUX_STREAM_MPEG2, 0xBD, 0x20,
     OUTPUT_STREAM_SUBPICTURE, DEMUX_TIMESTAMP_DEFAULT},
    {"ProgramStreamVideoByDts", media::ProgramStreamPath, DEMUX_STREAM_MPEG2, 0xE0, mpegdemux::kNoSubStream,
     OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_DTS},
    {"TitleVobVideo", media::VobPath, DEMUX_STREAM_MPEG2, 0xE0, mpegdemux::kNoSubStream,
     OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_DEFAULT},
    {"TitleVobSecondAc3", media::VobPath, DEMUX_STREAM_MPEG2, 0xBD, 0x81, OUTPUT_STREAM_VIDEO_CAPTURE,
     DEMUX_TIMESTAMP_DEFAULT},
    {"TitleVobSubPicture", media::VobPath, DEMUX_STREAM_MPEG2, 0xBD, 0x20, OUTPUT_STREAM_SUBPICTURE,
     DEMUX_TIMESTAMP_DEFAULT},
    {"MenuVobSubPicture", MenuVobPath, DEMUX_STREAM_MPEG2, 0xBD, 0x20, OUTPUT_STREAM_SUBPICTURE,
     DEMUX_TIMESTAMP_DEFAULT},
    {"SecondTitleSetAc3", SecondVobPath, DEMUX_STREAM_MPEG2, 0xBD, 0x80, OUTPUT_STREAM_VIDEO_CAPTURE,
     DEMUX_TIMESTAMP_DEFAULT},
    {"Mpeg1VideoByDts", media::Mpeg1SystemPath, DEMUX_STREAM_MPEG1, 0xE0, mpegdemux::kNoSubStream,
     OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_DTS},
    {"Mpeg1Mp2", media::Mpeg1SystemPath, DEMUX_STREAM_MPEG1, 0xC0, mpegdemux::kNoSubStream,
     OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_DEFAULT},
};

// Outputs in this order: the bypass, the NAV packs, the case's stream.
enum { kBypass, kNav, kElementary };

// The order must match the enum above, since the tests index the result's outputs by it.
// Sub-stream 0x00 of 0xBF selects the PCI packet; the DSI packet that follows travels inside the
// same slice.
std::vector<demuxrun::OutputSpec> Outputs(const Case& c) {
    return {{0, 0, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_BYPASS, 32},
            {0xBF, 0x00, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_NAV_PACK, 8},
            {c.streamId, c.subStreamId == mpegdemux::kNoSubStream ? kNoSub : static_cast<u8>(c.subStreamId),
             c.timestampType, c.kind, 16}};
}

// What the first slice of a packet carries, by the case's timestamp type.
std::pair<u32, u32> ExpectedTimestamp(const Item& packet, DEMUX_TIMESTAMP_TYPE type) {
    // DTS is the one type that reads the DTS; the default type is held to the PTS, like the PTS
    // type. A packet that lacks the wanted stamp expects none at all: there is no falling back
    // from a missing DTS to the PTS.
    const bool dts = type == DEMUX_TIMESTAMP_DTS;
    if (dts ? !packet.hasDts : !packet.hasPts) return {0, 0};
    // The stamps have 33 bits and the message carries 32, so the cast drops the top bit:
    // 0x100009000 is expected as 0x9000.
    return {1, static_cast<u32>(dts ? packet.dts : packet.pts)};
}

std::string Hex(u64 v) {
    // Room for "0x", sixteen digits and the terminator, 19 bytes at the longest.
    char s[24];
    std::snprintf(s, sizeof s, "0x%llx", static_cast<unsigned long long>(v));
    return s;
}

// The bypass carried the input whole, in order, slice after slice.
testing::AssertionResult BypassIsTheInput(const Output& bypass, const std::vector<u8>& input) {
    // The offset at which the next slice has to begin. With slices of 997 bytes it goes 0, 997,
    // 1994; a gap, a repeat or a swap makes the next offset differ from it.
    u64 at = 0;
    for (const Delivery& d : bypass.deliveries) {
        if (d.offset != at)
            return testing::AssertionFailure() << "bypass slice at " << Hex(d.offset) << " after " << Hex(at);
        at += d.length;
    }
    // Contiguous slices could still stop early, so the total is checked too. The bytes are
    // compared last, because right offsets say nothing about the contents.
    if (at != input.size())
        return testing::AssertionFailure() << "bypass carried " << at << " of " << input.size();
    if (bypass.bytes != input) return testing::AssertionFailure() << "bypass bytes differ from the input";
    return testing::AssertionSuccess();
}

// Every slice lies inside one input buffer and carries that buffer's VOBU number.
testing::AssertionResult SlicesKeepTheirBuffer(const Output& out, const std::vector<u64>& cuts) {
    for (const Delivery& d : out.deliveries) {
        // Index of the last cut at or before the slice. With cuts 0, 997, 1994 and a slice at
        // 1000, upper_bound finds 1994 at index 2, so b is 1 and the buffer runs from 997 to 1994.
        // This relies on the first cut being 0.
        const size_t b =
            static_cast<size_t>(std::upper_bound(cuts.begin(), cuts.end(), d.offset) - cuts.begin()) - 1;
        // The index test comes first: a slice at or past the last cut has no buffer, and cuts[b +
        // 1] would then lie outside the list.
        if (b + 1 >= cuts.size() || d.offset + d.length > cuts[b + 1])
            return testing::AssertionFailure()
                   << "slice at " << Hex(d.offset) << " of " << d.length << " bytes leaves its buffer";
        // The buffers' VOBU numbers count from 1 in sending order, so the number tells which
        // buffer a slice came from.
        if (d.vobuNumber != b + 1)
            return testing::AssertionFailure() << "slice at " << Hex(d.offset) << " carries VOBU number "
                                               << d.vobuNumber << ", its buffer's is " << b + 1;
    }
    return testing::AssertionSuccess();
}

// The NAV output carried the 2,010 bytes of every PCI packet that lies inside
// one input buffer (the others are dropped), each only after the bypass had
// carried everything before its pack.
testing::AssertionResult NavPacksInOrder(const Output& nav, const std::vector<u8>& input,
                                         const mpegdemux::Listing& listing, const std::vector<u64>& cuts) {
    std::vector<u64> expected;
    for (const Item& p : listing.Packets(0xBF)) {
        // Byte 6 is the first after the start code (4 bytes) and the length (2), which is where
        // the sub-stream id stands. The size test also keeps a packet at the very end of the input
        // from being read past it.
        if (p.offset + 6 >= input.size() || input[p.offset + 6] != 0x00) continue;  // DSI, sub-stream 1
        const auto b = std::upper_bound(cuts.begin(), cuts.end(), p.offset);
        // *b is the end of the buffer in which the packet starts; it exists because the offset is
        // below the input's size, which is the last cut. A packet at 4134 needs the bytes up to
        // 6144, so a buffer that ends at 6143 loses it by one byte.
        if (p.offset + kNavSliceBytes <= *b) expected.push_back(p.offset);
    }
    std::vector<u64> got;
    for (const Delivery& d : nav.deliveries) got.push_back(d.offset);
    // Comparing the whole lists catches a missing, an extra and a misplaced pack alike, and the
    // message prints both sides.
    if (got != expected)
        return testing::AssertionFailure() << "NAV slices at " << testing::PrintToString(got)
                                           << ", expected at " << testing::PrintToString(expected);
    for (size_t i = 0; i < nav.deliveries.size(); ++i) {
        const Delivery& d = nav.deliveries[i];
        // The length has to be checked before the bytes: nav.bytes holds all slices joined, and
        // slice i is found at i * 2010 only while every slice before it had that length.
        if (d.length != kNavSliceBytes)
            return testing::AssertionFailure()
                   << "NAV slice at " << Hex(d.offset) << " has " << d.length << " bytes";
        if (!std::equal(nav.bytes.begin() + static_cast<long>(i * kNavSliceBytes),
                        nav.bytes.begin() + static_cast<long>((i + 1) * kNavSliceBytes),
                        input.begin() + static_cast<long>(d.offset)))
            return testing::AssertionFailure()
                   << "NAV slice at " << Hex(d.offset) << " differs from the input";
        const u64 pack = listing.PackStart(d.offset);
        // bypassBefore is how far the bypass had come when the pack was sent. Reaching the start
        // of the pack is enough; the pack's own bytes may still follow on the bypass.
        if (d.bypassBefore < pack)
            return testing::AssertionFailure()
                   << "NAV pack at " << Hex(pack) << " went out when the bypass had "
                   << "carried only " << Hex(d.bypassBefore);
    }
    return testing::AssertionSuccess();
}

// The stream's slices, grouped by mpegdemux's packets, joined end to end equal
// its extraction, less `headerBytes` at the start of each packet's share (which
// are the input's bytes just before the packet's first slice); the first slice
// of a packet carries its time stamp, the others none; no slice lies outside
// the stream's packets.
testing::AssertionResult StreamIsTheExtraction(const Output& out, const std::vector<u8>& input,
                                               const std::vector<Item>& packets,
                                               const std::vector<u8>& extracted, u32 headerBytes,
                                               DEMUX_TIMESTAMP_TYPE type) {
    const std::vector<Delivery>& ds = out.deliveries;
    // Index of the next slice to judge. It is not reset between packets: packets and slices are
    // both walked once, in stream order, so a slice that comes too early or too late falls outside
    // the packet at hand.
    size_t d = 0;
    u64 joined = 0;  // into out.bytes
    u64 at = 0;      // into extracted
    for (const Item& p : packets) {
        if (d < ds.size() && ds[d].offset < p.offset)
            return testing::AssertionFailure()
                   << "slice at " << Hex(ds[d].offset) << " lies in no packet of the stream";
        const u64 end = p.offset + p.size;
        // A packet may yield several slices, since each buffer boundary inside it starts a new
        // one. If it yields none, the loop body is skipped and `at` stays behind, so a later
        // comparison or the final total fails.
        for (bool first = true; d < ds.size() && ds[d].offset < end; first = false, ++d) {
            const Delivery& s = ds[d];
            if (s.offset + s.length > end)
                return testing::AssertionFailure()
                       << "slice at " << Hex(s.offset) << " runs past its packet's end " << Hex(end);
            const auto want = first ? ExpectedTimestamp(p, type) : std::pair<u32, u32>{0, 0};
            // The stamp's value is compared only where one is expected; for the other slices just
            // the valid flag has to be 0.
            if (s.timestampValid != want.first || (want.first && s.timestamp != want.second))
                return testing::AssertionFailure()
                       << "slice at " << Hex(s.offset) << (first ? " (first of its packet)" : " (not first)")
                       << " carries time stamp " << s.timestampValid << "/" << s.timestamp << ", expected "
                       << want.first << "/" << want.second;
            if (first) {
                // The extraction keeps the sub-stream header and the output does not. The bytes
                // left out must equal the input just before the slice, which shows that exactly
                // the header was skipped. The two size tests come first so that neither range
                // starts or ends outside its data; with headerBytes 0 nothing is compared.
                if (at + headerBytes > extracted.size() || s.offset < headerBytes ||
                    !std::equal(input.begin() + static_cast<long>(s.offset - headerBytes),
                                input.begin() + static_cast<long>(s.offset),
                                extracted.begin() + static_cast<long>(at)))
                    return testing::AssertionFailure()
                           << "the " << headerBytes << " bytes before the packet's "
                           << "first slice at " << Hex(s.offset) << " are not the skipped sub-stream header";
                // Only the position in the extraction moves over the header. For a header of 4
                // bytes and slices of 100 and 50, `at` advances by 154 and `joined` by 150.
                at += headerBytes;
            }
            if (at + s.length > extracted.size() ||
                !std::equal(out.bytes.begin() + static_cast<long>(joined),
                            out.bytes.begin() + static_cast<long>(joined + s.length),
                            extracted.begin() + static_cast<long>(at)))
                return testing::AssertionFailure() << "slice at " << Hex(s.offset) << " (" << s.length
                                                   << " bytes) differs from mpegdemux's bytes at " << at;
            at += s.length;
            joined += s.length;
        }
    }
    // The loop looks at slices up to the end of the last packet, so those beyond it are still left
    // over here.
    if (d < ds.size())
        return testing::AssertionFailure()
               << "slice at " << Hex(ds[d].offset) << " lies in no packet of the stream";
    // Catches bytes missing at the end, which no comparison above would have reached.
    if (at != extracted.size())
        return testing::AssertionFailure()
               << "the slices cover " << at << " of mpegdemux's " << extracted.size() << " bytes";
    return testing::AssertionSuccess();
}

std::string Named(const std::string& what, u64 bufferSize) {
    return what + ", buffers of " + std::to_string(bufferSize);
}

// One fixture object per case and test. SetUp fills the members below the log, and the tests read
// them without changing them.
class DemuxStreams : public testing::TestWithParam<Case> {
protected:
    void SetUp() override {
        const Case& c = GetParam();
        // The fatal assertions matter here: googletest skips the test body after a fatal failure
        // in SetUp, so no test runs on a half-filled fixture. The path comes first because all the
        // later steps read that file.
        ASSERT_NO_THROW(path_ = c.path());
        input_ = media::ReadFile(path_);
        ASSERT_FALSE(input_.empty()) << path_;
        ASSERT_NO_THROW(listing_ = mpegdemux::List(path_));
        ASSERT_NO_THROW(extracted_ =
                            mpegdemux::Extract(path_, media::Scratch().path(), c.streamId, c.subStreamId));
        packets_ = listing_.Packets(c.streamId, c.subStreamId);
        // Without packets there would be nothing to compare, and an output that stayed empty could
        // pass.
        ASSERT_FALSE(packets_.empty()) << "mpegdemux found no packet of the stream in " << path_;
    }
    void TearDown() override { leaks_.expectNothingLeft(); }

    // Every output of a run, checked against the input and the oracle.
    void ExpectRunMatches(const demuxrun::Result& r, const std::vector<u64>& cuts, const std::string& what) {
        const Case& c = GetParam();
        // A failed run has no results worth checking, so this ends the helper. It returns from the
        // helper alone: the caller's loop goes on with the next buffer size, and `what` tells the
        // runs apart.
        ASSERT_EQ(r.error, "") << what;
        EXPECT_EQ(r.poolBusyPercent, 0u) << what << ": every payload back in the pool";
        EXPECT_EQ(r.errorCount, 0u) << what << ": the parser never lost its place";
        for (size_t k = 0; k < r.outputs.size(); ++k) {
            // One stop marker per output and nothing behind it.
            EXPECT_EQ(r.outputs[k].stops, 1u) << what << ", output " << k;
            EXPECT_EQ(r.outputs[k].afterStop, 0u) << what << ", output " << k;
            EXPECT_TRUE(SlicesKeepTheirBuffer(r.outputs[k], cuts)) << what << ", output " << k;
        }
        EXPECT_EQ(r.outputs[kElementary].flushes, 1u) << what << ": the attachment announced once";
        EXPECT_TRUE(BypassIsTheInput(r.outputs[kBypass], input_)) << what;
        EXPECT_TRUE(NavPacksInOrder(r.outputs[kNav], input_, listing_, cuts)) << what;
        EXPECT_TRUE(StreamIsTheExtraction(r.outputs[kElementary], input_, packets_, extracted_,
                                          mpegdemux::SubStreamHeaderBytes(c.subStreamId), c.timestampType))
            << what;
    }

    // Declared first, so it is constructed before the other members and destroyed after them.
    OsLeakCheck leaks_;
    LogCapture log_;  // the parser's complaints about the media, kept off the output
    std::string path_;
    std::vector<u8> input_;
    mpegdemux::Listing listing_;
    std::vector<u8> extracted_;
    std::vector<Item> packets_;
};

// Pool-sized buffers, and small odd ones across which every header and
// packet straddles (none of which holds a whole NAV pack).
TEST_P(DemuxStreams, EveryOutputCarriesWhatTheStreamHolds) {
    // 6143 is one byte less than three sectors of 2,048, so the cuts move back by a byte from
    // buffer to buffer and meet the sectors at changing places. 997 is shorter than a NAV slice,
    // so with it the NAV output has to stay empty.
    for (const u64 bufferSize : {u64{48 * 1024}, u64{6143}, u64{997}}) {
        const std::vector<u64> cuts = demuxrun::EvenCuts(input_.size(), bufferSize);
        const demuxrun::Result r = demuxrun::Run(input_, cuts, GetParam().type, Outputs(GetParam()));
        ExpectRunMatches(r, cuts, Named(GetParam().name, bufferSize));
    }
}

// A unit of the stream (a pack header and the stream's first packet with the
// time stamp the case takes) sent again and again, each time cut at another
// of its bytes into two buffers, gives each time the slices and time stamp of
// the uncut unit. Two uncut units go ahead of the first system header: they
// are parsed and passed to the bypass, and nothing of them is delivered.
TEST_P(DemuxStreams, CuttingAPackAtAnyByteGivesTheSameDeliveries) {
    const Case& c = GetParam();
    // Offset of the item that follows, or the input's end after the last one; used as the end of a
    // pack or system header.
    auto next = [&](const Item& i) {
        const auto it = std::find_if(listing_.items.begin(), listing_.items.end(),
                                     [&](const Item& j) { return j.offset > i.offset; });
        return it == listing_.items.end() ? static_cast<u64>(input_.size()) : it->offset;
    };
    const auto packet = std::find_if(packets_.begin(), packets_.end(), [&](const Item& p) {
        return ExpectedTimestamp(p, c.timestampType).first == 1;
    });
    ASSERT_NE(packet, packets_.end()) << "no packet with the case's time stamp";
    // Searched backwards, so the first hit is the nearest pack header at or before the packet.
    const auto pack = std::find_if(listing_.items.rbegin(), listing_.items.rend(), [&](const Item& i) {
        return i.kind == Item::kPack && i.offset <= packet->offset;
    });
    const auto system = std::find_if(listing_.items.begin(), listing_.items.end(),
                                     [](const Item& i) { return i.kind == Item::kSystemHeader; });
    ASSERT_NE(pack, listing_.items.rend());
    ASSERT_NE(system, listing_.items.end());

    // Just the pack header, up to the next item whatever that is; the chosen packet is then joined
    // directly to it, and anything that stood between the two is left out.
    std::vector<u8> unit(input_.begin() + static_cast<long>(pack->offset),
                         input_.begin() + static_cast<long>(next(*pack)));
    unit.insert(unit.end(), input_.begin() + static_cast<long>(packet->offset),
                input_.begin() + static_cast<long>(packet->offset + packet->size));
    const u64 systemStart = listing_.PackStart(system->offset);
    // From the start of its pack to the end of the system header, so no packet that follows it
    // comes along.
    const std::vector<u8> systemUnit(input_.begin() + static_cast<long>(systemStart),
                                     input_.begin() + static_cast<long>(next(*system)));

    std::vector<u8> input;
    std::vector<u64> cuts;
    auto add = [&](const std::vector<u8>& bytes, u64 cut) {
        cuts.push_back(input.size());
        // A cut of 0 adds no second boundary, which would make an empty buffer. For a unit added
        // at 100, cut 0 gives the boundary 100 and cut 7 gives 100 and 107.
        if (cut) cuts.push_back(input.size() + cut);
        input.insert(input.end(), bytes.begin(), bytes.end());
    };
    add(unit, 0);
    add(unit, 0);
    // Taken before the unit is added, hence the sum: the offset at which the first system header
    // ends and deliveries may begin.
    const u64 afterSystemHeader = input.size() + systemUnit.size();
    add(systemUnit, 0);
    std::vector<u64> starts;  // of the units after the system header, the uncut one first
    // Round 0 sends the unit uncut and is the reference for the rest; rounds 1 to size - 1 cut it
    // before each of its other bytes.
    for (u64 cut = 0; cut < unit.size(); ++cut) {
        starts.push_back(input.size());
        add(unit, cut);
    }
    // Closes the last buffer.
    cuts.push_back(input.size());

    const demuxrun::Result r = demuxrun::Run(input, cuts, c.type, Outputs(c));
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.poolBusyPercent, 0u) << "every payload back in the pool";
    EXPECT_EQ(r.errorCount, 0u) << "the parser never lost its place";
    EXPECT_TRUE(BypassIsTheInput(r.outputs[kBypass], input));
    EXPECT_TRUE(r.outputs[kNav].deliveries.empty());
    const Output& es = r.outputs[kElementary];
    ASSERT_FALSE(es.deliveries.empty());
    EXPECT_GE(es.deliveries.front().offset, afterSystemHeader) << "delivered before the first system header";

    // Each unit's slices: joined bytes and the first slice's time stamp.
    struct Unit {
        std::vector<u8> bytes;
        std::vector<std::pair<u32, u32>> timestamps;
    };
    std::vector<Unit> got(starts.size());
    u64 joined = 0;
    for (const Delivery& d : es.deliveries) {
        // The number of units that start at or before the slice, so unit u has index u - 1. With
        // starts 500 and 700, a slice at 710 gives 2 and belongs to got[1]; 0 means it lies before
        // them all.
        const size_t u =
            static_cast<size_t>(std::upper_bound(starts.begin(), starts.end(), d.offset) - starts.begin());
        ASSERT_GT(u, 0u) << "slice at " << Hex(d.offset) << " before the first unit after the system header";
        got[u - 1].bytes.insert(got[u - 1].bytes.end(), es.bytes.begin() + static_cast<long>(joined),
                                es.bytes.begin() + static_cast<long>(joined + d.length));
        got[u - 1].timestamps.push_back({d.timestampValid, d.timestamp});
        joined += d.length;
    }
    const auto want = ExpectedTimestamp(*packet, c.timestampType);
    // An empty reference would make every comparison below agree with units that delivered
    // nothing.
    ASSERT_FALSE(got[0].bytes.empty());
    // The uncut unit lies in one buffer, so exactly one slice is expected, with the packet's
    // stamp.
    EXPECT_EQ(got[0].timestamps, (std::vector<std::pair<u32, u32>>{want}));
    for (size_t cut = 1; cut < got.size(); ++cut) {
        EXPECT_EQ(got[cut].bytes, got[0].bytes) << "unit cut at byte " << cut;
        ASSERT_FALSE(got[cut].timestamps.empty()) << "unit cut at byte " << cut;
        // Wherever the cut falls, even inside the stamp's own bytes in the header, the first slice
        // has the full stamp and a second one has none.
        EXPECT_EQ(got[cut].timestamps.front(), want) << "unit cut at byte " << cut;
        for (size_t s = 1; s < got[cut].timestamps.size(); ++s)
            EXPECT_EQ(got[cut].timestamps[s].first, 0u) << "unit cut at byte " << cut << ", slice " << s;
    }
}

INSTANTIATE_TEST_SUITE_P(Media, DemuxStreams, testing::ValuesIn(kCases),
                         [](const testing::TestParamInfo<Case>& info) {
                             // googletest needs these names to be unique and made of letters,
                             // digits and underscores, so new cases must keep to that.
                             return std::string(info.param.name);
                         });

}  // namespace
