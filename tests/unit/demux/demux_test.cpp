// The demultiplexer with its task on synthetic program streams: the bypass,
// the outputs of each kind, the owner's calls, stop markers, synchronisation,
// the sub-picture overflow rule and remap; every payload comes back.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "unit/demux/demux_test_support.h"

namespace {

using namespace pswriter;
using ::pswriter::Bytes;

// Feeds hand-built program streams to a demultiplexer and compares what its outputs receive with
// the bytes that went in. Most tests share one course: a DemuxRig attaches outputs, the task is
// started, buffers are sent, and Collect takes messages from an output until a condition holds.
// Received messages are finished so that their payloads return to the pool. The rig lives in an
// inner block, so it is gone before the leak check outside it looks for anything left over.
constexpr u32 kSector = 2048;

// Content padded to one sector with a padding packet.
Bytes Sector(Bytes content) {
    // The padding packet itself needs 6 bytes, so content may have at most 2,042. For 100 bytes of
    // content the padding's body is 2048 - 100 - 6 = 1942 bytes.
    EXPECT_LE(content.size() + 6, kSector);
    Put(content, Skipped(0xBE, static_cast<u32>(kSector - content.size() - 6)));
    return content;
}

Pes Private1(u8 sub, u32 size, u64 pts, u8 fill = 0x30) {
    Pes p;
    p.streamId = 0xBD;
    p.pts = pts;
    p.subStream = sub;
    // LPCM has 6 header bytes after the sub-stream id and AC-3 has 3; sub-pictures have none, so
    // there the payload follows the id directly.
    if (sub >= 0xA0 && sub <= 0xA7) p.subHeader = Bytes(6, 0x01);
    if (sub >= 0x80 && sub <= 0x87) p.subHeader = Bytes(3, 0x01);
    p.payload = Payload(size, fill);
    return p;
}

// There is no system header in this sector, so a fresh run delivers it only if one has gone by
// earlier in the stream.
Bytes SubPictureSector(u8 sub, u32 size, u64 pts) {
    return Sector(Concat({Pack2(), Pes2(Private1(sub, size, pts))}));
}

// Three VOBUs: a navigation pack, then sub-pictures 0x20 and 0x21 and LPCM
// audio, each pack one sector.
struct Vobus {
    // The other three members are what the tests expect from this stream: where the navigation
    // packs start, and the joined payloads and time stamps of sub-picture 0x20. The packets of
    // 0x21 and the LPCM audio have no record, as they must not reach that output.
    Bytes stream;
    std::vector<size_t> navPacks;  // offsets
    Bytes subPicture20;
    std::vector<u32> pts20;
};

// Each round adds four sectors, so the navigation packs start at 0, 8192 and 16384. The 0x20
// payloads have 300, 301 and 302 bytes and the stamps 1000, 2000 and 3000, which makes a lost or
// swapped packet visible.
Vobus ThreeVobus() {
    Vobus v;
    for (u32 i = 0; i < 3; ++i) {
        v.navPacks.push_back(v.stream.size());
        Put(v.stream, NavPack(static_cast<u8>(0x20 + i)));
        const Pes sub = Private1(0x20, 300 + i, 1000 * (i + 1));
        Put(v.stream, Sector(Concat({Pack2(), Pes2(sub)})));
        Put(v.subPicture20, sub.payload);
        v.pts20.push_back(1000 * (i + 1));
        Put(v.stream, SubPictureSector(0x21, 200, 5));
        Put(v.stream, Sector(Concat({Pack2(), Pes2(Private1(0xA1, 900, 7))})));
    }
    return v;
}

TEST(Demux, BypassCarriesEveryByteAndEachOutputItsPackets) {
    struct Case {
        const char* name;
        u32 chunk;
        u32 navDelivered;  // navigation packs wholly inside one buffer
    };
    const Vobus v = ThreeVobus();
    // The 2,010 bytes wanted from a pack start 38 bytes into it. With buffers of 5000 the first
    // slice (38 to 2048) and the third (16422 to 18432) lie inside one buffer, while the second
    // (8230 to 10240) crosses the cut at 10000, so two arrive. Buffers of 1000 cannot hold any.
    for (const Case& c : {Case{"sectors", kSector, 3}, Case{"four sectors", 4 * kSector, 3},
                          Case{"odd cuts", 1000, 0}, Case{"uneven buffers", 5000, 2}}) {
        SCOPED_TRACE(c.name);
        OsLeakCheck leaks;
        LogCapture log;
        {
            DemuxRig rig;
            cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS);
            cStream* nav = rig.Attach(0xBF, 0x00, OUTPUT_STREAM_NAV_PACK);
            cStream* sub = rig.Attach(0xBD, 0x20, OUTPUT_STREAM_SUBPICTURE);
            ASSERT_EQ(rig.demux->Start(), 0u);
            rig.SendStream(v.stream, c.chunk);
            // The condition counts bytes, not messages, because the number of slices depends on
            // how the buffers were cut.
            const auto passed = DemuxRig::Collect(bypass, [&](const std::vector<Received>& m) {
                return DemuxRig::Bytes(m).size() >= v.stream.size();
            });
            EXPECT_EQ(DemuxRig::Bytes(passed), v.stream) << "unchanged and in order";
            const auto pictures = DemuxRig::Collect(sub, [&](const std::vector<Received>& m) {
                return DemuxRig::Bytes(m).size() >= v.subPicture20.size();
            });
            EXPECT_EQ(DemuxRig::Bytes(pictures), v.subPicture20);
            ASSERT_FALSE(pictures.empty());
            // An output's first message announces the attachment and has no payload. DataOf leaves
            // it out wherever a test wants the data alone.
            EXPECT_EQ(pictures[0].message.stream.flushFlag, 1u) << "announced before the first data";
            EXPECT_EQ(pictures[0].message.stream.payload, nullptr);
            std::vector<u32> stamps;
            // A packet cut by a buffer boundary arrives as several slices, and those after the
            // first have no valid stamp; taking them along would add entries that pts20 does not
            // have.
            for (const Received& r : DemuxRig::DataOf(pictures))
                if (r.message.timestampValid) stamps.push_back(r.message.timestamp);
            EXPECT_EQ(stamps, v.pts20) << "one timestamp per packet, on its first slice";
            // Some cases expect fewer packs than were sent, or none, so there is no arrival to
            // wait for. The wait for the whole bypass comes first, and then whatever has reached
            // this output is taken.
            const auto packs = DemuxRig::DataOf(DemuxRig::DrainAll(nav));
            ASSERT_EQ(packs.size(), c.navDelivered);
            for (const Received& r : packs) {
                bool found = false;
                for (size_t at : v.navPacks)
                    found |= r.bytes == Bytes(v.stream.begin() + static_cast<long>(at + 38),
                                              v.stream.begin() + static_cast<long>(at + kSector));
                EXPECT_TRUE(found) << "the PCI and DSI packets from the PCI start code";
            }
            // A dropped pack is reported in the log, so the message has to be there exactly in the
            // cases that deliver fewer than three.
            EXPECT_EQ(log.contains("navigation pack"), c.navDelivered < 3) << log.text();
            EXPECT_EQ(rig.demux->DemuxGetStatus(), 0u) << log.text();
        }
        leaks.expectNothingLeft();
    }
}

// At the moment a navigation pack is sent (seen by the navigation output's
// send notification, on the task), the messages already queued on the
// bypass output must hold every byte before that pack. The output is one
// message deep, so the task cannot send again before the test has re-armed
// the notification and taken the message.
struct SendWatch {
    // Not drained until the last pack has been taken, so its message count equals the number of
    // messages sent to it so far.
    cStream* bypass;
    std::vector<u32> bypassQueued;  // per message sent on the navigation output
    // Static, because the stream takes a plain function and an untyped argument; the argument
    // brings back the object.
    static u32 Record(void* self) {
        auto* w = static_cast<SendWatch*>(self);
        w->bypassQueued.push_back(w->bypass->NumFull());
        return 0;
    }
    void Arm(cStream* nav) {
        // The argument is set before the callback, so the callback cannot fire with an argument
        // that is not there yet.
        nav->sendArgument_ = this;
        nav->sendCallback_ = &SendWatch::Record;
    }
};

TEST(Demux, NavigationPackFollowsEveryByteBeforeItsPack) {
    OsLeakCheck leaks;
    {
        DemuxRig rig;
        // Deep enough to hold the whole stream undrained. If it filled up, the task would wait
        // here while the test waits for the next pack.
        cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS, 128);
        cStream* nav = rig.Attach(0xBF, 0x00, OUTPUT_STREAM_NAV_PACK, 1);
        Bytes stream;
        std::vector<size_t> navAt;
        for (u32 i = 0; i < 4; ++i) {
            // A sector goes ahead of each pack, so the packs start at 2048, 8192, 14336 and 20480.
            // With buffers of three sectors each pack lies in the middle of its buffer, and the
            // task has to send the bytes before it to the bypass separately instead of passing the
            // buffer on in one piece.
            Put(stream, SubPictureSector(0x20, 100, i));
            navAt.push_back(stream.size());
            Put(stream, NavPack(static_cast<u8>(0x40 + i)));
            Put(stream, SubPictureSector(0x20, 100, i));
        }
        SendWatch watch{bypass, {}};
        // Armed before the start, because the first message on this output is already the
        // announcement and has to be counted.
        watch.Arm(nav);
        ASSERT_EQ(rig.demux->Start(), 0u);
        rig.SendStream(stream, 3 * kSector);
        std::vector<Received> packs;
        std::vector<u32> queuedAtPack;
        // `taken` counts all messages on the navigation output, the announcement included, and so
        // matches the indexes of bypassQueued; `packs` grows only with data.
        for (size_t taken = 0; packs.size() < navAt.size(); ++taken) {
            // The notification has fired for this message (it runs after the post).
            ASSERT_TRUE(
                WaitUntil([&] { return nav->NumFull() == 1 && watch.bypassQueued.size() == taken + 1; }));
            // Re-arming comes before Take. The full output still holds the task back at this
            // point; after Take it could send the next message unrecorded.
            watch.Arm(nav);
            Received got;
            ASSERT_TRUE(DemuxRig::Take(nav, got));
            // The bytes in `got` are compared after this, so finishing the message must not be
            // taken as the end of their use.
            DemuxRig::Finish(got);
            if (!got.message.stream.payload) continue;  // the announcement
            packs.push_back(got);
            queuedAtPack.push_back(watch.bypassQueued[taken]);
        }
        const auto passed = DemuxRig::Collect(bypass, [&](const std::vector<Received>& m) {
            return DemuxRig::Bytes(m).size() >= stream.size();
        });
        EXPECT_EQ(DemuxRig::Bytes(passed), stream);
        for (size_t i = 0; i < navAt.size(); ++i) {
            SCOPED_TRACE(navAt[i]);
            size_t before = 0;
            // `passed` keeps the bypass messages in queue order, those without data included, so
            // the count noted at the pack's sending can be used directly as the number of messages
            // to add up.
            for (u32 m = 0; m < queuedAtPack[i]; ++m) before += passed[m].bytes.size();
            EXPECT_GE(before, navAt[i]) << "bytes on the bypass output when the pack went out";
            EXPECT_EQ(packs[i].bytes, Bytes(stream.begin() + static_cast<long>(navAt[i] + 38),
                                            stream.begin() + static_cast<long>(navAt[i] + kSector)));
        }
    }
    leaks.expectNothingLeft();
}

TEST(Demux, OwnerCallsRefuseWhatTheTableCannotTake) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        DemuxRig rig;
        std::vector<cStream*> outs;
        // The bypass and four sub-pictures fill the table of five.
        outs.push_back(rig.Attach(0, 0, OUTPUT_STREAM_BYPASS));
        for (u8 sub = 0x20; sub < 0x24; ++sub)
            outs.push_back(rig.Attach(0xBD, sub, OUTPUT_STREAM_SUBPICTURE));
        // Creates a stream without attaching it.
        cStream* sixth = rig.Output();
        EXPECT_EQ(rig.demux->AttachOutputStream(0xBD, 0x24, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_SUBPICTURE,
                                                sixth),
                  1u);
        EXPECT_TRUE(log.contains("DEMUX: Maximum number of output pins have been assigned!"));
        EXPECT_EQ(rig.demux->DetachOutputStream(sixth), 1u) << "the refused output never entered the table";
        EXPECT_EQ(rig.demux->AttachOutputStream(0, 0, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_BYPASS, nullptr),
                  1u);
        // The refusal must leave the rig's own input in place, because Start further down needs
        // it.
        EXPECT_EQ(rig.demux->AttachInputStream(nullptr), 1u);
        EXPECT_TRUE(log.contains("DEMUX: Input stream pointer is NULL!"));
        char name[] = "PSDemux";
        EXPECT_EQ(rig.demux->Create(name, DEMUX_STREAM_MPEG2), 1u) << "a task exists already";
        EXPECT_EQ(rig.demux->DemuxGetType(), DEMUX_STREAM_MPEG2);

        // Detaching the first of five moves the other four down: each still
        // gets its own sub-stream, and there is room for one more.
        EXPECT_EQ(rig.demux->DetachOutputStream(outs[0]), 0u);
        // The second attempt finds the output no longer in the table and is refused.
        EXPECT_EQ(rig.demux->DetachOutputStream(outs[0]), 1u);
        EXPECT_EQ(rig.demux->AttachOutputStream(0xBD, 0x24, DEMUX_TIMESTAMP_DEFAULT, OUTPUT_STREAM_SUBPICTURE,
                                                sixth),
                  0u);
        ASSERT_EQ(rig.demux->Start(), 0u);
        // The system header has to come first; sub-pictures ahead of it would not be delivered.
        Bytes stream = Sector(Concat({Pack2(), SystemHeader()}));
        // Size and stamp are both derived from the id: 0x20 gets 42 bytes and stamp 32, 0x21 gets
        // 43 and 33. A packet that lands on a neighbour's output therefore shows in both checks.
        for (u8 sub = 0x20; sub < 0x25; ++sub) Put(stream, SubPictureSector(sub, 10u + sub, sub));
        rig.SendStream(stream, kSector);
        // outs[0] is missing because it was detached; the entries stand in order of their
        // sub-stream ids.
        cStream* const routed[] = {outs[1], outs[2], outs[3], outs[4], sixth};
        for (u32 i = 0; i < 5; ++i) {
            const u8 sub = static_cast<u8>(0x20 + i);
            SCOPED_TRACE(static_cast<int>(sub));
            const auto got = DemuxRig::Collect(
                routed[i], [](const std::vector<Received>& m) { return !DemuxRig::DataOf(m).empty(); });
            const auto data = DemuxRig::DataOf(got);
            ASSERT_EQ(data.size(), 1u);
            EXPECT_EQ(data[0].bytes.size(), 10u + sub);
            EXPECT_EQ(data[0].message.timestamp, sub);
        }
    }
    cDemux bare;
    EXPECT_EQ(bare.Start(), 1u) << "no input";
    EXPECT_EQ(bare.DemuxGetStatus(), 0u) << "no task";
    leaks.expectNothingLeft();
}

// Each kind's slice: kind 1 carries the PES header in its first slice (when
// the packet's start code lies in the buffer), kind 4 and the kinds that
// behave as it carry the payload only; timestamp type 1 takes the DTS.
TEST(Demux, SlicesFollowTheOutputKind) {
    Pes video;
    // Both stamps are wider than 32 bits, and the cases expect the low part: 0x9000 and 0x6000. As
    // they differ, a PTS delivered in place of the DTS is noticed.
    video.pts = 0x1'0000'9000;
    video.dts = 0x1'0000'6000;
    video.payload = Payload(700);
    const Bytes packet = Pes2(video);
    const Bytes stream = Concat({Pack2(), SystemHeader(), packet});
    const size_t packetAt = stream.size() - packet.size();
    const Bytes withHeader(packet.begin(), packet.end());
    struct Case {
        const char* name;
        tagOUTPUT_STREAM_TYPE kind;
        DEMUX_TIMESTAMP_TYPE stamp;
        u32 chunk;
        Bytes expected;
        u32 timestamp;
        bool headerLost;
    };
    // Buffers of 8192 hold the whole stream, so the payload comes in one slice; 300 and 100 cut it
    // into several, of which the first alone may have a stamp.
    const Case cases[] = {
        {"capture, PTS", OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_PTS, 8192, video.payload, 0x9000,
         false},
        {"capture, DTS", OUTPUT_STREAM_VIDEO_CAPTURE, DEMUX_TIMESTAMP_DTS, 8192, video.payload, 0x6000,
         false},
        {"kind 2 as capture", OUTPUT_STREAM_TYPE_2, DEMUX_TIMESTAMP_DEFAULT, 300, video.payload, 0x9000,
         false},
        {"kind 8 as capture", OUTPUT_STREAM_TYPE_8, DEMUX_TIMESTAMP_DTS, 100, video.payload, 0x6000, false},
        {"with header", OUTPUT_STREAM_WITH_HEADER, DEMUX_TIMESTAMP_DEFAULT, 8192, withHeader, 0x9000, false},
        // Cut inside the PES header: its first part is in the previous buffer.
        {"with header, cut", OUTPUT_STREAM_WITH_HEADER, DEMUX_TIMESTAMP_DEFAULT,
         static_cast<u32>(packetAt + 8), video.payload, 0x9000, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsLeakCheck leaks;
        LogCapture log;
        {
            DemuxRig rig;
            cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS);
            cStream* out = rig.Attach(0xE0, 0xFF, c.kind, 64, c.stamp);
            ASSERT_EQ(rig.demux->Start(), 0u);
            rig.SendStream(stream, c.chunk);
            // The expected size ends the wait, and the announcement is filtered out so that got[0]
            // is the first real slice.
            const auto got = DemuxRig::DataOf(DemuxRig::Collect(out, [&](const std::vector<Received>& m) {
                return DemuxRig::Bytes(m).size() >= c.expected.size();
            }));
            EXPECT_EQ(DemuxRig::Bytes(got), c.expected);
            ASSERT_FALSE(got.empty());
            EXPECT_EQ(got[0].message.timestampValid, 1u);
            EXPECT_EQ(got[0].message.timestamp, c.timestamp);
            for (size_t i = 1; i < got.size(); ++i) EXPECT_EQ(got[i].message.timestampValid, 0u);
            // The complaint must appear in the case that loses the header and be absent from the
            // rest.
            EXPECT_EQ(log.contains("ERROR: going to drop packet header because it's not in this payload!"),
                      c.headerLost);
            (void)DemuxRig::Collect(bypass, [&](const std::vector<Received>& m) {
                return DemuxRig::Bytes(m).size() >= stream.size();
            });
        }
        leaks.expectNothingLeft();
    }
}

TEST(Demux, Mpeg1SystemStreamReachesItsOutputs) {
    OsLeakCheck leaks;
    {
        DemuxRig rig(32, 8, DEMUX_STREAM_MPEG1);
        EXPECT_EQ(rig.demux->DemuxGetType(), DEMUX_STREAM_MPEG1);
        cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS);
        cStream* audio = rig.Attach(0xC0, 0xFF, OUTPUT_STREAM_VIDEO_CAPTURE);
        const Bytes a = Payload(400), b = Payload(500);
        // A second pack header stands between the packets, so the parser has to pick up its place
        // again after it, and a video packet stands there that this audio output does not want.
        const Bytes stream = Concat({Pack1(), SystemHeader(), Pes1(0xC0, a, 1234, {}, 2, true),
                                     Pes1(0xE0, b, 5), Pack1(), Pes1(0xC0, b, 2345)});
        ASSERT_EQ(rig.demux->Start(), 0u);
        // 333 bytes are fewer than the smallest packet here, so each packet is spread over at
        // least two buffers.
        rig.SendStream(stream, 333);
        const auto got = DemuxRig::DataOf(DemuxRig::Collect(audio, [&](const std::vector<Received>& m) {
            return DemuxRig::Bytes(m).size() >= a.size() + b.size();
        }));
        EXPECT_EQ(DemuxRig::Bytes(got), Concat({a, b}));
        const auto passed = DemuxRig::Collect(bypass, [&](const std::vector<Received>& m) {
            return DemuxRig::Bytes(m).size() >= stream.size();
        });
        EXPECT_EQ(DemuxRig::Bytes(passed), stream);
    }
    leaks.expectNothingLeft();
}

// A stop sends every output a stop marker, waiting for room in a full one;
// a restart delivers nothing before the next system header.
TEST(Demux, StopTellsEveryOutputAndWaitsForRoom) {
    // The second case leaves the capture output without room, so the stop arrives while the task
    // is waiting to send to it.
    struct Case {
        const char* name;
        bool captureFull;
    };
    for (const Case& c : {Case{"room everywhere", false}, Case{"capture output full", true}}) {
        SCOPED_TRACE(c.name);
        OsLeakCheck leaks;
        {
            DemuxRig rig;
            cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS);
            cStream* sub = rig.Attach(0xBD, 0x20, OUTPUT_STREAM_SUBPICTURE);
            // Three messages deep: the announcement and two packets fill it, and a third packet
            // has to wait.
            cStream* capture = rig.Attach(0xE0, 0xFF, OUTPUT_STREAM_VIDEO_CAPTURE, 3);
            ASSERT_EQ(rig.demux->Start(), 0u);
            Pes video;
            video.payload = Payload(100);
            Bytes stream = Concat({Pack2(), SystemHeader(), Pes2(Private1(0x20, 50, 1))});
            // The announcement and two packets fill the capture output.
            for (u32 i = 0; i < (c.captureFull ? 3u : 1u); ++i) Put(stream, Pes2(video));
            // With the capture output full the task still holds this buffer at the stop.
            const u32 sender = OS_SemBCreateNamed(0, 0, "sender");
            // A binary semaphore that starts empty. The message takes it along, and the task gives
            // it when it has dealt with the buffer, which the test looks for after the stop.
            cPEStreamMessage fields{};
            fields.releaseSemaphore = sender;
            rig.SendData(stream, fields);
            // Waiting for these counts makes sure that the task has got as far as it can before it
            // is stopped: the announcement and two packets in the full case, the announcement and
            // one packet otherwise.
            ASSERT_TRUE(WaitUntil([&] { return capture->NumFull() == (c.captureFull ? 3u : 2u); }));
            ASSERT_TRUE(WaitUntil([&] { return sub->NumFull() == 2u; }));
            rig.demux->Stop();
            const auto passed = DemuxRig::Collect(bypass, &DemuxRig::HasStopMarker);
            (void)DemuxRig::Collect(sub, &DemuxRig::HasStopMarker);
            if (c.captureFull) {
                OS_TaskDelayMsec(500);
                EXPECT_EQ(capture->NumFull(), 3u) << "no room yet";
                // Taking a single message makes the room that the stop marker is waiting for.
                Received first;
                ASSERT_TRUE(DemuxRig::Take(capture, first));
                DemuxRig::Finish(first);
            }
            const auto captured = DemuxRig::Collect(capture, &DemuxRig::HasStopMarker);
            EXPECT_TRUE(captured.back().message.stopMarker) << "the stop marker comes last";
            EXPECT_EQ(captured.back().message.stream.payload, nullptr);
            // Counts the pool's buffers in use. The test has finished what it collected, so a
            // remainder would be the buffer the task held when it was stopped.
            EXPECT_TRUE(WaitUntil([&] { return rig.BuffersInUse() == 0; }))
                << "the held buffer went back at the stop";
            // A zero timeout: the acknowledgement must already be there, although the stop kept
            // the task from sending the rest of the buffer.
            EXPECT_EQ(OS_SemTakeMsec(sender, 0), 0) << "the buffer's sender heard back";
            OS_SemDelete(sender);

            // After a restart a sub-picture before the system header is skipped.
            ASSERT_EQ(rig.demux->Start(), 0u);
            // The stamps tell the two packets apart: 2 stands before the system header and must be
            // skipped, 3 after it and must arrive. The header seen before the stop no longer
            // counts.
            rig.SendData(
                Concat({Pack2(), Pes2(Private1(0x20, 11, 2)), SystemHeader(), Pes2(Private1(0x20, 12, 3))}));
            const auto after = DemuxRig::DataOf(DemuxRig::Collect(
                sub, [](const std::vector<Received>& m) { return !DemuxRig::DataOf(m).empty(); }));
            ASSERT_EQ(after.size(), 1u);
            EXPECT_EQ(after[0].message.timestamp, 3u);
            (void)passed;
        }
        leaks.expectNothingLeft();
    }
}

// On the virtual clock: a restart returns when the task acknowledges the stop
// (at the end of its 100 ms look for input), not at the owner's next 100 ms
// look after that; a DVD flush, and so a chapter skip, makes two of them.
TEST(Demux, RestartReturnsAtTheAcknowledgement) {
    OsLeakCheck leaks;
    {
        DemuxRig rig;
        cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS);
        ASSERT_EQ(rig.demux->Start(), 0u);
        // Half way through one of the task's looks for input.
        OS_TaskDelayMsec(150);
        // The task's looks run from 0 to 100 ms and from 100 to 200. The stop falls at 150, so the
        // acknowledgement is due at 200 and the restart should take about 50 ms; an owner that
        // only looked again after its own 100 ms would return at 250.
        const u32 before = OS_GetTicks();
        rig.demux->Stop();
        ASSERT_EQ(rig.demux->Start(), 0u);
        const u32 took = OS_GetTicks() - before;
        EXPECT_GT(took, 0u) << "the task had to see the stop";
        // A tenth of the tick rate is 100 ms in ticks.
        EXPECT_LT(took, OS_GetTickRate() / 10) << "a whole owner's look after the acknowledgement";
        EXPECT_FALSE(DemuxRig::Collect(bypass, &DemuxRig::HasStopMarker).empty());
    }
    leaks.expectNothingLeft();
}

// A message with a release semaphore is acknowledged to its sender only once
// every consumer has finished its copy.
TEST(Demux, SynchronisationWaitsForEveryCopy) {
    // `fields` holds the flags of the message to send, and the semaphore is added to a copy of it
    // in the loop.
    struct Case {
        const char* name;
        cPEStreamMessage fields;
        bool data;
        bool bypassOnly;  // information blocks go to the bypass only
    };
    cPEStreamMessage marker{};
    marker.endOfStream = 1;
    marker.vobuNumber = 7;
    cPEStreamMessage info{};
    info.infoFlag = 1;
    cPEStreamMessage trick{};
    trick.trickFlag = 1;
    trick.pictureKind = 3;
    cPEStreamMessage flush{};
    flush.flushFlag = 1;
    const Case cases[] = {
        {"message without data", marker, false, false},
        {"information block", info, true, true},
        {"trick data", trick, true, false},
        {"flush data", flush, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsLeakCheck leaks;
        {
            DemuxRig rig;
            // The bypass has to stay first, since the loop below recognises it by index 0.
            cStream* outs[] = {rig.Attach(0, 0, OUTPUT_STREAM_BYPASS),
                               rig.Attach(0xBF, 0x00, OUTPUT_STREAM_NAV_PACK),
                               rig.Attach(0xBD, 0x20, OUTPUT_STREAM_SUBPICTURE)};
            ASSERT_EQ(rig.demux->Start(), 0u);
            const u32 sem = OS_SemBCreateNamed(0, 0, "sender");
            cPEStreamMessage m = c.fields;
            m.releaseSemaphore = sem;
            // The packet belongs to sub-stream 0x20, which is attached, so the stream could be
            // routed; as an information block it must still go to the bypass unparsed.
            const Bytes data = Concat({Pack2(), SystemHeader(), Pes2(Private1(0x20, 40, 9))});
            if (c.data)
                rig.SendData(data, m);
            else
                rig.SendMessage(m);
            // Every copy that carries the task's semaphore, held back.
            std::vector<Received> held;
            for (size_t i = 0; i < std::size(outs); ++i) {
                const bool expectCopy = !c.bypassOnly || i == 0;
                // Messages without a semaphore are finished at once and the search goes on. An
                // expected copy gets up to 10 seconds; where none is expected, 300 ms without one
                // is taken as proof, and the comparison demands that the wait fails.
                ASSERT_TRUE(WaitUntil(
                                [&] {
                                    Received got;
                                    while (DemuxRig::Take(outs[i], got)) {
                                        if (got.message.stream.releaseSemaphore) {
                                            held.push_back(got);
                                            return true;
                                        }
                                        DemuxRig::Finish(got);
                                    }
                                    return false;
                                },
                                expectCopy ? 10000 : 300) == expectCopy);
            }
            ASSERT_FALSE(held.empty());
            // The copies are given back one at a time. Before each of them the sender's semaphore
            // must still be empty, so the check is also made with a single copy out. The 600 ms
            // give the task time to acknowledge too early, if it were going to.
            for (size_t i = 0; i < held.size(); ++i) {
                OS_TaskDelayMsec(600);
                EXPECT_NE(OS_SemTakeMsec(sem, 0), 0)
                    << "acknowledged with " << held.size() - i << " copies out";
                DemuxRig::Finish(held[i]);
            }
            EXPECT_TRUE(WaitUntil([&] { return OS_SemTakeMsec(sem, 0) == 0; })) << "acknowledged";
            if (c.fields.infoFlag) {
                // The bypass is asked first, so held[0] is its copy.
                EXPECT_EQ(held[0].bytes, data) << "the block itself travels";
            }
            OS_SemDelete(sem);
        }
        leaks.expectNothingLeft();
    }
}

// Copies of a synchronisation whose wait a stop cut short come back late;
// their releases must not acknowledge the next synchronisation.
TEST(Demux, SynchronisationAfterAStopWaitsForItsOwnCopies) {
    OsLeakCheck leaks;
    {
        DemuxRig rig;
        cStream* outs[] = {rig.Attach(0, 0, OUTPUT_STREAM_BYPASS),
                           rig.Attach(0xBD, 0x20, OUTPUT_STREAM_SUBPICTURE)};
        ASSERT_EQ(rig.demux->Start(), 0u);
        // Every copy that carries the task's semaphore, held back; the rest finished.
        std::vector<Received> held;
        // Gathers copies from both outputs until there are two, one for each. It adds to `held`,
        // so the list has to be empty before a second round or the old entries would count.
        const auto holdCopies = [&] {
            return WaitUntil([&] {
                Received got;
                for (cStream* out : outs)
                    while (DemuxRig::Take(out, got))
                        if (got.message.stream.releaseSemaphore)
                            held.push_back(got);
                        else
                            DemuxRig::Finish(got);
                return held.size() == std::size(outs);
            });
        };
        cPEStreamMessage sync{};
        sync.endOfStream = 1;
        const u32 first = OS_SemBCreateNamed(0, 0, "first");
        sync.releaseSemaphore = first;
        rig.SendMessage(sync);
        ASSERT_TRUE(holdCopies());
        // Stops the task while it waits for the two copies, which stay with the test.
        rig.demux->Stop();
        ASSERT_EQ(rig.demux->Start(), 0u) << "waits for the stop's acknowledgement";
        EXPECT_EQ(OS_SemTakeMsec(first, 0), 0) << "the stop ended the wait";
        // Returned after the restart on purpose. These releases reach the semaphore that the
        // task's next synchronisation waits on, and if they were left standing there they would
        // end that wait at once.
        for (const Received& copy : held) DemuxRig::Finish(copy);  // late
        held.clear();

        const u32 second = OS_SemBCreateNamed(0, 0, "second");
        sync.releaseSemaphore = second;
        rig.SendMessage(sync);
        ASSERT_TRUE(holdCopies());
        // Both new copies are still held, so a whole second has to pass without an
        // acknowledgement.
        OS_TaskDelayMsec(1000);
        EXPECT_NE(OS_SemTakeMsec(second, 0), 0) << "acknowledged with every copy still out";
        // Now the copies of this round come back, and the sender must hear within 2 seconds.
        for (const Received& copy : held) DemuxRig::Finish(copy);
        EXPECT_EQ(OS_SemTakeMsec(second, 2000), 0);
        OS_SemDelete(first);
        OS_SemDelete(second);
    }
    leaks.expectNothingLeft();
}

// An output detached while full, and no longer drained, is given up: the
// task skips its packets and the bypass flows on.
TEST(Demux, DetachingAFullOutputLetsTheBypassFlow) {
    struct Case {
        const char* name;
        u8 streamId, subStreamId;
        tagOUTPUT_STREAM_TYPE kind;
        Bytes stream;  // the announcement and one packet fill the output, the next one waits
    };
    Pes video;
    video.payload = Payload(100);
    // Each stream holds more packets than the output of depth 2 can take beside the announcement,
    // so the task ends up waiting for room.
    const Case cases[] = {
        {"capture", 0xE0, 0xFF, OUTPUT_STREAM_VIDEO_CAPTURE,
         Concat({Pack2(), SystemHeader(), Pes2(video), Pes2(video), Pes2(video), Pes2(video)})},
        {"navigation", 0xBF, 0x00, OUTPUT_STREAM_NAV_PACK, Concat({NavPack(1), NavPack(2), NavPack(3)})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsLeakCheck leaks;
        {
            DemuxRig rig;
            cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS);
            cStream* full = rig.Attach(c.streamId, c.subStreamId, c.kind, 2);
            ASSERT_EQ(rig.demux->Start(), 0u);
            // Sent as one buffer, so the rest of the stream depends on the task getting past the
            // full output.
            rig.SendData(c.stream);
            ASSERT_TRUE(WaitUntil([&] { return full->NumFull() == 2u; }));
            // Detached while nobody drains it. The task must give up its wait by itself, or the
            // bypass would stand still.
            EXPECT_EQ(rig.demux->DetachOutputStream(full), 0u);
            const auto passed = DemuxRig::Collect(bypass, [&](const std::vector<Received>& m) {
                return DemuxRig::Bytes(m).size() >= c.stream.size();
            });
            EXPECT_EQ(DemuxRig::Bytes(passed), c.stream);
            // Checked after the bypass has carried everything, when the remaining packets have
            // been passed by; the count is still the announcement and one packet.
            EXPECT_EQ(full->NumFull(), 2u) << "nothing more for the detached output";
        }
        leaks.expectNothingLeft();
    }
}

// A navigation slice starts at its packet's start code, also when the PCI
// packet is empty and has no sub-stream byte to read.
TEST(Demux, NavigationSliceOfAnEmptyPacketStartsAtItsStartCode) {
    struct Case {
        const char* name;
        tagOUTPUT_STREAM_TYPE kind;
        u32 size;
    };
    // The 18 bytes of body make the system header 24 bytes long, which puts the next packet at
    // offset 38, as in a real navigation pack.
    Bytes stream = Concat({Pack2(), SystemHeader(18)});
    const size_t packetAt = stream.size();
    // A start code and a length of 0: the packet ends where its sub-stream id would stand.
    Put(stream, {0x00, 0x00, 0x01, 0xBF, 0x00, 0x00});
    // Fills the buffer beyond the 2,010 bytes counted from the empty packet's start code, so the
    // slice is not dropped for crossing the buffer's end.
    Put(stream, Skipped(0xBE, 2100));
    // Both kinds start at the same place; the short one ends 3 bytes earlier.
    for (const Case& c : {Case{"navigation pack", OUTPUT_STREAM_NAV_PACK, 2010},
                          Case{"short navigation pack", OUTPUT_STREAM_NAV_SHORT, 2007}}) {
        SCOPED_TRACE(c.name);
        OsLeakCheck leaks;
        {
            DemuxRig rig;
            cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS);
            cStream* nav = rig.Attach(0xBF, 0x00, c.kind);
            ASSERT_EQ(rig.demux->Start(), 0u);
            rig.SendData(stream);
            const auto got = DemuxRig::DataOf(DemuxRig::Collect(
                nav, [](const std::vector<Received>& m) { return !DemuxRig::DataOf(m).empty(); }));
            ASSERT_EQ(got.size(), 1u);
            EXPECT_EQ(got[0].bytes, Bytes(stream.begin() + static_cast<long>(packetAt),
                                          stream.begin() + static_cast<long>(packetAt + c.size)));
            (void)DemuxRig::Collect(bypass, [&](const std::vector<Received>& m) {
                return DemuxRig::Bytes(m).size() >= stream.size();
            });
        }
        leaks.expectNothingLeft();
    }
}

// With 80 messages waiting in a sub-picture output further slices are
// dropped, while the bypass keeps flowing; once drained, delivery resumes.
TEST(Demux, BackedUpSubPictureOutputDropsAndTheBypassFlows) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        DemuxRig rig(48);
        // The sub-picture output has room for 120 messages, so the limit of 80 is reached long
        // before the stream itself is full; what is tested is the rule and not a full queue.
        cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS, 128);
        cStream* sub = rig.Attach(0xBD, 0x20, OUTPUT_STREAM_SUBPICTURE, 120);
        ASSERT_EQ(rig.demux->Start(), 0u);
        Bytes stream = Concat({Pack2(), SystemHeader()});
        for (u32 i = 0; i < 90; ++i) Put(stream, Pes2(Private1(0x20, 60, i)));
        Bytes passed;
        for (size_t at = 0; at < stream.size(); at += 4096) {
            rig.SendData(Bytes(stream.begin() + static_cast<long>(at),
                               stream.begin() + static_cast<long>(std::min(at + 4096, stream.size()))));
            // The bypass is emptied after each buffer and its bytes are kept, so that the
            // comparison at the end covers the whole stream.
            Put(passed, DemuxRig::Bytes(DemuxRig::DrainAll(bypass)));
        }
        const auto rest = DemuxRig::Collect(bypass, [&](const std::vector<Received>& m) {
            return passed.size() + DemuxRig::Bytes(m).size() >= stream.size();
        });
        Put(passed, DemuxRig::Bytes(rest));
        EXPECT_EQ(passed, stream);
        EXPECT_EQ(sub->NumFull(), 80u) << "the announcement and 79 packets";
        EXPECT_TRUE(log.contains("MPEG_SendData(line ")) << log.text();
        EXPECT_TRUE(log.contains("Write Queue OverFlow: tTimeType=2 tStreamType=0"));
        EXPECT_GT(rig.demux->DemuxGetStatus(), 0u)
            << "each dropped packet's bytes are passed over by the search";
        // The stamps count from 0, so the 79 packets kept end at stamp 78: the first ones stay and
        // the last 11 of the 90 are dropped. Draining also makes room for the packet sent next.
        const auto first = DemuxRig::DataOf(DemuxRig::DrainAll(sub));
        ASSERT_EQ(first.size(), 79u);
        EXPECT_EQ(first.back().message.timestamp, 78u);

        // No system header is needed here, because the task has not been stopped since the first
        // one.
        rig.SendData(Concat({Pack2(), Pes2(Private1(0x20, 60, 500))}));
        const auto later = DemuxRig::DataOf(DemuxRig::Collect(
            sub, [](const std::vector<Received>& m) { return !DemuxRig::DataOf(m).empty(); }));
        EXPECT_EQ(later[0].message.timestamp, 500u);
    }
    leaks.expectNothingLeft();
}

// Remap rewrites ids in the input buffer itself, so the bypass sees the new ids.
TEST(Demux, RemapRewritesIdsInPlace) {
    struct Case {
        const char* name;
        // In the order of RemapStream's arguments: stream and sub-stream to look for, then the
        // pair to write. 0xFF stands for a stream without sub-streams.
        u8 remap[4];
        u8 sentStream, sentSub, routedStream, routedSub;
    };
    const Case cases[] = {
        {"stream id", {0xC0, 0xFF, 0xC1, 0xFF}, 0xC0, 0xFF, 0xC1, 0xFF},
        {"sub-stream id", {0xBD, 0x20, 0xBD, 0x22}, 0xBD, 0x20, 0xBD, 0x22},
        {"skipped sub-stream", {0xBD, 0x23, 0xBD, 0x24}, 0xBD, 0x23, 0xBD, 0x24},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        OsLeakCheck leaks;
        {
            DemuxRig rig;
            cStream* bypass = rig.Attach(0, 0, OUTPUT_STREAM_BYPASS);
            // Nobody routes stream 0xBD: the packet is skipped, and read up to
            // its sub-stream id only so that the remap reaches it.
            const bool skipped = c.sentSub == 0x23;
            // An output for 0xE0 is attached in the skipped case, so there is one beside the
            // bypass but none that wants the packet.
            cStream* out = skipped ? rig.Attach(0xE0, 0xFF, OUTPUT_STREAM_VIDEO_CAPTURE)
                                   : rig.Attach(c.routedStream, c.routedSub,
                                                c.routedSub == 0xFF ? OUTPUT_STREAM_VIDEO_CAPTURE
                                                                    : OUTPUT_STREAM_SUBPICTURE);
            // Set up before the start, so it applies from the first packet on.
            EXPECT_FALSE(rig.demux->RemapStream(c.remap[0], c.remap[1], c.remap[2], c.remap[3]));
            ASSERT_EQ(rig.demux->Start(), 0u);
            Pes p;
            p.streamId = c.sentStream;
            p.pts = 42;
            if (c.sentSub != 0xFF) p.subStream = c.sentSub;
            p.payload = Payload(80);
            const Bytes packet = Pes2(p);
            const Bytes stream = Concat({Pack2(), SystemHeader(), packet});
            rig.SendData(stream);
            Bytes expected = stream;
            const size_t at = stream.size() - packet.size();
            // The stream id is byte 3 of the packet. The sub-stream id follows the 9 fixed header
            // bytes and the 5 bytes of the PTS, so it is byte 14. Everything else has to come
            // through the bypass unchanged.
            expected[at + 3] = c.routedStream;
            if (c.sentSub != 0xFF) expected[at + 9 + 5] = c.routedSub;
            const auto passed = DemuxRig::Collect(bypass, [&](const std::vector<Received>& m) {
                return DemuxRig::Bytes(m).size() >= stream.size();
            });
            EXPECT_EQ(DemuxRig::Bytes(passed), expected);
            // The skipped packet has no output to arrive at; for it the bypass comparison is the
            // whole test.
            if (!skipped) {
                const auto got = DemuxRig::DataOf(DemuxRig::Collect(
                    out, [](const std::vector<Received>& m) { return !DemuxRig::DataOf(m).empty(); }));
                EXPECT_EQ(DemuxRig::Bytes(got), p.payload);
            }
        }
        leaks.expectNothingLeft();
    }
}

// A demultiplexer destroyed while its task runs ends and joins the task.
TEST(Demux, DestructorEndsARunningTask) {
    OsLeakCheck leaks;
    // Built by hand instead of with a rig, so that the test itself decides when the demultiplexer
    // is destroyed and that no Stop comes before it.
    u8* block = static_cast<u8*>(OS_MemAlloc(4 * kStreamMessageSize));
    cStream* input = new cStream;
    ASSERT_EQ(input->Initialize(block, kStreamMessageSize, 4, "in"), 0);
    cDemux* demux = new cDemux;
    demux->AttachInputStream(input);
    char name[] = "PSDemux";
    ASSERT_EQ(demux->Create(name, DEMUX_STREAM_MPEG2), 0u);
    ASSERT_EQ(demux->Start(), 0u);
    // Gives the task time to be inside its loop, waiting for input, when the destructor runs.
    OS_TaskDelayMsec(300);
    // This has to come before the input is torn down: the task reads from that stream until it has
    // been joined.
    delete demux;
    StreamTearDown(input, block);
    leaks.expectNothingLeft();
}

}  // namespace
