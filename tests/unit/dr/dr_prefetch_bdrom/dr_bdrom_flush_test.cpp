// Flushing the BD-ROM prefetcher's streams, plainly and by request, and the
// seamless angle change: where it stops, what it replays, and how it leaves
// the command queue. The prefetcher's task records the replayed command
// instead of playing it.
#include <optional>

#include "bdrom_chunk_rig.h"

namespace {

using bdchunk::ChunkRig;
using bdchunk::Drain;
using clpi_writer::EpPoint;

void* const kOld = drtest::AsContext(0xA2);
void* const kNew = drtest::AsContext(0xA1);

class FlushRig : public ChunkRig {
protected:
    // A data message with a pool buffer, pointing at a ring entry {context, spn, clip}.
    void Post(cStream* stream, u32 clip, u32 spn, void* context) {
        tagDR_BDROM_RING_ENTRY* entry = p_->TakeRingEntry(context, spn);
        ASSERT_NE(entry, nullptr);
        entry->clipNumber = clip;
        cPayload* payload = nullptr;
        OS_TaskLock();
        payload = globalPayloadManager->GetPayload();
        OS_TaskUnlock();
        ASSERT_NE(payload, nullptr);
        cPEStreamMessage message{};
        message.ringEntry = entry;
        message.context = context;
        ASSERT_EQ(p_->drSendStream(message, payload, stream), 0);
        OS_TaskLock();
        payload->buffer()->owner->ReleasePayload(payload);
        OS_TaskUnlock();
    }
    // Oldest first: two messages of clip 2, then four of clip 1.
    void Queue() {
        Post(out_.get(), 2, 500, kOld);
        Post(out_.get(), 2, 532, kOld);
        for (u32 spn : {0u, 32u, 64u, 96u}) Post(out_.get(), 1, spn, kNew);
    }
    static std::vector<u32> Spns(const std::vector<bdchunk::Taken>& taken) {
        std::vector<u32> out;
        for (const auto& t : taken) out.push_back(t.entry.spn);
        return out;
    }
};

struct RequestCase {
    const char* name;
    u32 match;
    u32 clip;
    u32 level;
    std::optional<u32> stopSpn;
    u32 result;
    u32 spnOut;
    void* contextOut;
    std::vector<u32> left;
};

TEST_F(FlushRig, RequestTakesTheNewestMessagesOfItsClip) {
    const RequestCase cases[] = {
        {"down to the other clip", 1, 1, 0, std::nullopt, 1, 0, kNew, {500, 532}},
        {"newest of another clip", 1, 2, 0, std::nullopt, 0, 0xFFFF, nullptr, {500, 532, 0, 32, 64, 96}},
        {"down to the level", 1, 1, 4, std::nullopt, 1, 64, kNew, {500, 532, 0, 32}},
        {"level already met: one goes", 1, 1, 10, std::nullopt, 1, 96, kNew, {500, 532, 0, 32, 64}},
        {"below the stop SPN", 1, 1, 0, 50u, 1, 32, kNew, {500, 532, 0}},
        {"without match, across clips", 0, 7, 0, std::nullopt, 1, 500, kOld, {}},
    };
    for (const RequestCase& c : cases) {
        SCOPED_TRACE(c.name);
        Queue();
        u32 spn = 0xFFFF;
        void* context = nullptr;
        std::optional<u32> stop = c.stopSpn;
        tagDR_BDROM_FLUSH_REQUEST request{c.match, c.clip, &spn, out_.get(), stop ? &*stop : nullptr,
                                          &context};
        EXPECT_EQ(p_->Flush(c.level, &request), c.result);
        EXPECT_EQ(spn, c.spnOut);
        EXPECT_EQ(context, c.contextOut);
        EXPECT_EQ(Spns(Drain(out_.get())), c.left) << "what stays queued, in order";
        EXPECT_EQ(globalPayloadManager->GetPayloadStatus(), 0u) << "dropped payloads released";
        EXPECT_EQ(out_.numFree(), static_cast<u32>(kDepth)) << "slots back on the free list";
    }
}

// Without a request both the output and the dependent stream go down to the level.
TEST_F(FlushRig, PlainFlushTakesBothStreams) {
    p_->dependentStream_ = second_.get();
    for (u32 i = 0; i < 5; ++i) {
        Post(out_.get(), 1, i * 32, kNew);
        Post(second_.get(), 1, i * 32, kNew);
    }
    (void)p_->Flush(2, nullptr);
    EXPECT_EQ(out_.get()->NumFull(), 2u);
    EXPECT_EQ(second_.get()->NumFull(), 2u);
    EXPECT_EQ(Spns(Drain(out_.get())), (std::vector<u32>{0, 32})) << "the oldest stay";
}

constexpr u32 kClip = 1;

// Entry points every 64 packets from 0 to 576, PTS 0x1000 apart; the listed
// ones are angle change points.
std::vector<u8> ClipWithAngles(const std::vector<u32>& angleSpns) {
    clpi_writer::ClipSpec layout;
    layout.packets = 640;
    clpi_writer::EpMapSpec map;
    for (u32 spn = 0; spn <= 576; spn += 64) {
        const bool angle = std::find(angleSpns.begin(), angleSpns.end(), spn) != angleSpns.end();
        map.points.push_back(EpPoint(0x1000 + spn / 64 * 0x1000, spn, angle));
    }
    layout.epMaps = {map};
    return clpi_writer::Build(layout);
}

struct AngleCase {
    const char* name;
    std::vector<u32> angles;
    u32 direction;
    u8 speed;
    bool queueEnabled;
    i32 result;
    u32 changePts;
    u32 playFlag;
    u32 outSpn;  // 0: the clip's last SPN
};

// Ten messages of the clip queued (SPNs 0 to 288) at level 8: the two newest
// go, so reading resumes at SPN 256.
TEST_F(FlushRig, StopAtChangePointReplaysToTheNextChangePoint) {
    const AngleCase cases[] = {
        {"next angle point", {64, 320, 448}, 0, 0, true, 0, 0x6000, 1, 320},
        {"queue was disabled", {448}, 0, 0, false, 0, 0x8000, 1, 448},
        {"backward: end of the entry's I-picture", {448}, 1, 0, true, 0, 0x5000, 1, 320},
        {"trick speed: end of the entry's I-picture", {448}, 0, 2, true, 0, 0x5000, 1, 320},
        {"no change point left", {64}, 0, 0, true, -1, 0, 2, 0},
    };
    u32 clip = kClip;
    for (const AngleCase& c : cases) {
        SCOPED_TRACE(c.name);
        Bind(true, clip, ClipWithAngles(c.angles));
        ASSERT_EQ(p_->mainClip_.ClpInfoSet_InOut(0, 0x1000, 0xA000), 0);
        p_->applicationType_ = 0;
        for (u32 i = 0; i < 10; ++i) Post(out_.get(), clip, i * 32, kNew);
        p_->applicationType_ = 4;  // level 8
        p_->direction_ = c.direction;
        p_->speed_ = c.speed;
        (void)p_->QueueControl(c.queueEnabled ? DR_QUEUE_ENABLE : DR_QUEUE_DISABLE);
        const size_t playedBefore = p_->Played().size();

        u32 pts = 0xDEAD;
        void* context = nullptr;
        EXPECT_EQ(p_->StopAtChangePoint(1, &pts, &context), c.result);
        EXPECT_EQ(pts, c.changePts);
        EXPECT_EQ(context, kNew);
        ASSERT_TRUE(WaitUntil([&] { return p_->Played().size() == playedBefore + 1; }));
        const tagPlayCmd replay = p_->Played().back();
        EXPECT_EQ(replay.context, kNew);
        EXPECT_EQ(replay.bdrom.clipNumber, clip);
        EXPECT_EQ(replay.bdrom.inTime, 256u);
        EXPECT_EQ(replay.bdrom.outTime, c.outSpn ? c.outSpn : p_->mainClip_.ClpInfoGet_spnLast());
        EXPECT_EQ(replay.bdrom.playFlag, c.playFlag);
        EXPECT_EQ(replay.bdrom.connection, 6u);
        EXPECT_EQ(replay.bdrom.stream, 0u);
        EXPECT_EQ(replay.bdrom.direction, 0u);
        EXPECT_EQ(replay.bdrom.speed, 0u);
        EXPECT_EQ(replay.bdrom.stereoscopic, 0u);
        EXPECT_EQ(p_->queueEnabled_.load() != 0, c.queueEnabled) << "the queue as it was";
        EXPECT_EQ(out_.get()->NumFull(), 8u);
        (void)Drain(out_.get());
        p_->mainClip_.ClpInfoUnload();
        ++clip;
    }
}

// With a dependent clip bound the running command is left to read on to the
// clip's end: nothing is dropped or replayed, and no change point is given.
TEST_F(FlushRig, StopAtChangePointInStereoscopicPlayReadsOn) {
    Bind(true, kClip, ClipWithAngles({320}));
    Bind(false, kClip + 1, ClipWithAngles({}));
    ASSERT_EQ(p_->mainClip_.ClpInfoSet_InOut(0, 0x1000, 0xA000), 0);
    for (u32 i = 0; i < 10; ++i) Post(out_.get(), kClip, i * 32, kNew);
    p_->applicationType_ = 4;
    p_->dependentStream_ = second_.get();
    (void)p_->QueueControl(DR_QUEUE_ENABLE);
    u32 pts = 0xDEAD;
    void* context = kOld;
    EXPECT_EQ(p_->StopAtChangePoint(1, &pts, &context), -1);
    EXPECT_EQ(pts, 0u);
    EXPECT_EQ(out_.get()->NumFull(), 10u);
    EXPECT_TRUE(p_->Played().empty());
    EXPECT_NE(p_->queueEnabled_.load(), 0u) << "the command queue is left alone";
    EXPECT_TRUE(log_.contains("no seamless angle change in stereoscopic playback"));
}

}  // namespace
