// What the callback tests share: a handle with its registers, an engine
// record whose queue the tests read instead of an engine task, a loaded
// playlist of three items (the second joined seamlessly, the third after a
// break) with a synchronous and an asynchronous sub path, stream contexts
// as play-item start fills them, and the events the callback reports.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <mutex>
#include <vector>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_engine_internal.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pecb_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"

namespace pecb {

inline constexpr u32 kFailure = 0x80000001;
inline constexpr u32 kInvalid = 0x8000000A;
// The number the playlist is loaded under and written to PSR 6. Contexts carry it too; a test
// makes a stale one by setting kPlaylist + 1.
inline constexpr u32 kPlaylist = 1;

// Items: 0 [4096, 94096), 1 [94096, 184096) seamless, 2 [184096, 274096)
// after a break. Sub path 0 (type 5): items at 0 and 90000, sync item 0,
// its first with two clips; sub path 1 (type 6), one item.
inline mplsfix::File ThreeItems() {
    using namespace mplsfix;
    File f;
    PlayItem first;
    // Times are in 45 kHz ticks, so 4096 to 94096 is 90000 ticks, or two seconds.
    first.in = 4096;
    first.out = 94096;
    // Later items start as copies of the first and change only their connection and times. Each IN
    // equals the OUT before it, so the items lie on one unbroken time line.
    PlayItem second = first;
    second.connection = 5;
    second.in = 94096;
    second.out = 184096;
    PlayItem third = first;
    third.connection = 1;
    third.in = 184096;
    third.out = 274096;
    f.items = {first, second, third};
    SubPlayItem early{.in = 0,
                      .out = 45000,
                      .syncItem = 0,
                      .syncPts = 4096,
                      .multiClip = true,
                      .clips = {ClipEntry{"00003"}}};
    // Keeps the same distance to the main path as the item before: sub time 0 meets main time
    // 4096, and 90000 meets 94096.
    SubPlayItem late{.in = 90000, .out = 135000, .syncItem = 0, .syncPts = 94096};
    SubPlayItem pip{.in = 0, .out = 90000};
    f.paths = {SubPath{.type = 5, .items = {early, late}}, SubPath{.type = 6, .items = {pip}}};
    return f;
}

// The pointer in data is kept to be compared, not followed, because what it points at may be gone
// when the test looks. The value was copied while the callback was still running.
struct RaisedEvent {
    PLAYCTRL_EVENT event;
    void* data;
    u32 value;  // the word data points at for the presentation start
};

// Drives the callback directly: the helpers build a record on the stack and pass it to Raise,
// which returns the callback's answer. Side effects are then read from the engine queue through
// Posted, from the event handler through Events, from the doubles through Calls, and from the
// fields of the handle.
class PeCallbackTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        // The queue has to exist before the engine record is published by pbcEngineSet, and the
        // database has to be created before the playlist is loaded into it.
        engine_.queue = OS_MsgQCreate(kPbcEngineQueueDepth, sizeof(tagPBCENGINE_MSG), 0);
        ASSERT_NE(engine_.queue, 0u);
        pbcEngineSet(&engine_);
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(MPLSLoadFromBytes(kPlaylist, mplsfix::mplsFile(ThreeItems()), {}), 0);
        handle_->playlistLoaded = 1;
        // Starts with no current item, so the first begin of stream has no item before it unless a
        // test sets one.
        handle_->currentPlayItem = kPbcNoPlayItem;
        handle_->engineState = PBC_STATE_PLAYING;
        handle_->eventCallback = &PeCallbackTest::Record;
        handle_->eventContext = this;
        ASSERT_EQ(PbcRegSetPSR(6, kPlaylist), 0);
    }
    void TearDown() override {
        // The engine record is withdrawn before its queue is deleted, so nothing can find a dead
        // queue through it.
        pbcEngineSet(nullptr);
        (void)OS_MsgQDelete(engine_.queue);
        EXPECT_EQ(MPLSDelete(), 0);
        Reset();
    }

    u32 Raise(u64 event, void* data) { return PbcEnginePEiStrmCtrlCallback(&*handle_, event, data); }

    // A context as play-item start fills one for the main path.
    tagPBC_STREAM_CONTEXT& Item(u16 playItem, u32 connection) {
        tagPBC_STREAM_CONTEXT& c = Fresh();
        c.playItem = playItem;
        c.connection = connection;
        tagPLAYITEM_db* item = nullptr;
        EXPECT_EQ(MPLSGetPlayItem(playItem, &item), 0);
        c.startTime = item ? item->IN_time : 0;
        c.endTime = item ? item->OUT_time : 0;
        return c;
    }
    // Leaves startTime and endTime at zero, unlike Item; the sub path's times are found in the
    // loaded playlist through subPathId and subPlayItem.
    tagPBC_STREAM_CONTEXT& SubItem(u8 type, u8 subPath, u8 subPlayItem, u32 connection) {
        tagPBC_STREAM_CONTEXT& c = Fresh();
        c.subPath = 1;
        c.subPathType = type;
        c.subPathId = subPath;
        c.subPlayItem = subPlayItem;
        c.connection = connection;
        return c;
    }

    // The trick flag goes into the record only. The context has its own in playRateParams, and the
    // callback's answer depends on whether the two differ.
    u32 Begin(tagPBC_STREAM_CONTEXT& c, u32 input, u32 trick = 0) {
        tagPE_CONSUMER_EVENT_BOS record{&c, input, {}};
        record.playRate.trickFlag = trick;
        return Raise(PE_EVENT_BEG_OF_STREAM, &record);
    }
    u32 End(tagPBC_STREAM_CONTEXT& c, u32 input) {
        tagPE_CONSUMER_EVENT_STREAM record{&c, input};
        return Raise(PE_EVENT_END_OF_STREAM, &record);
    }
    u32 DecodeDone(tagPBC_STREAM_CONTEXT& c, u32 input) {
        tagPE_CONSUMER_EVENT_DECODE_DONE record{0x1234, input, &c};
        return Raise(PE_EVENT_DECODE_DONE, &record);
    }
    u32 PresentationStart(tagPBC_STREAM_CONTEXT& c, u32 secondary) {
        tagPE_CONSUMER_EVENT_PRES_START record{0x1234, 0, secondary, &c};
        return Raise(PE_EVENT_PRES_START, &record);
    }

    // The messages posted since the last look, oldest first.
    std::vector<tagPBCENGINE_MSG> Posted() {
        std::vector<tagPBCENGINE_MSG> out;
        // Receiving without waiting ends the loop at an empty queue instead of blocking the test.
        // It also removes what it returns, so a test that looks twice sees only newer messages.
        tagPBCENGINE_MSG msg{};
        while (OS_MsgQReceive(engine_.queue, &msg, sizeof msg, OS_NO_WAIT) == 0) out.push_back(msg);
        return out;
    }
    // Expects an empty queue: with even one message waiting, the last of the kPbcEngineQueueDepth
    // sends would fail and trip the assertion.
    void FillQueue() {
        tagPBCENGINE_MSG filler{};
        filler.type = PBCENGINE_MSGTYPE_NAV_TICK;
        filler.handle = &*handle_;
        for (u32 n = 0; n < kPbcEngineQueueDepth; ++n)
            ASSERT_EQ(OS_MsgQSend(engine_.queue, &filler, sizeof filler, OS_NO_WAIT, OS_MSG_PRI_NORMAL), 0);
    }

    std::vector<RaisedEvent> Events() {
        std::lock_guard lock{eventsLock_};
        return events_;
    }

    // The pointer leads into the loaded database, not to a copy. Tests write still_mode through it
    // to change what the callback reads.
    static tagPLAYITEM_db* PlayItem(u16 n) {
        tagPLAYITEM_db* item = nullptr;
        EXPECT_EQ(MPLSGetPlayItem(n, &item), 0);
        return item;
    }
    static tagAPPINFOPLAYLIST_db* AppInfo() {
        tagAPPINFOPLAYLIST_db* app = nullptr;
        EXPECT_EQ(MPLSGetAppInfo(&app), 0);
        return app;
    }

    // Declared before the handle, so the capture is already there when the handle is built and
    // outlives its destruction.
    LogCapture log_;
    PlayCtrlHandle handle_;

private:
    // Static because the handle stores a plain function pointer; the fixture comes back through
    // eventContext. The data is read as a word for the presentation start alone, since other
    // events carry other records or null.
    static void Record(void* context, u32 event, void* data) {
        auto* self = static_cast<PeCallbackTest*>(context);
        const u32 value = event == PLAYCTRL_EVENT_PRESENTATION_START && data ? *static_cast<u32*>(data) : 0;
        std::lock_guard lock{self->eventsLock_};
        self->events_.push_back({static_cast<PLAYCTRL_EVENT>(event), data, value});
    }
    tagPBC_STREAM_CONTEXT& Fresh() {
        // Contexts are held by pointer so their addresses stay put when the vector grows. Tests
        // keep references to several at once, and the handle and posted messages may hold their
        // addresses until the test ends.
        contexts_.push_back(std::make_unique<tagPBC_STREAM_CONTEXT>());
        tagPBC_STREAM_CONTEXT& c = *contexts_.back();
        c.playlist = kPlaylist;
        c.shuffleIndex = 255;
        return c;
    }

    PbcEngine engine_{};
    std::vector<std::unique_ptr<tagPBC_STREAM_CONTEXT>> contexts_;
    std::mutex eventsLock_;
    std::vector<RaisedEvent> events_;
};

}  // namespace pecb
