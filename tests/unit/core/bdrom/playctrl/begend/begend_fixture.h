// The set-up of the stream begin and end tests: a playback-control handle
// with its abortSafe semaphore, a playlist written by the tests' playlist
// writer and loaded into the database, recording doubles for everything the
// handlers call, and the handle's events written into the same log.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "begend_doubles.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"

namespace begend {

inline constexpr u32 kPlaylist = 7;

// Three items of one second each on one-second clips; the first carries a
// video, two audio, two PG and an IG stream.
inline mplsfix::File ThreeItems() {
    using namespace mplsfix;
    File f;
    PlayItem first;
    first.clip = "00001";
    first.in = 45000;
    first.out = 90000;
    first.stn.pv = {video(0x1011, 6, 1)};
    first.stn.pa = {audio(0x1100, 0x81, 3, 1, "eng"), audio(0x1101, 0x81, 3, 1, "fra")};
    first.stn.pg = {graphics(0x1200, 0x90, "eng"), graphics(0x1201, 0x90, "fra")};
    first.stn.ig = {graphics(0x1400, 0x91, "eng")};
    PlayItem second = first;
    second.clip = "00002";
    second.in = 0;
    second.out = 45000;
    PlayItem third = second;
    third.clip = "00003";
    f.items = {first, second, third};
    return f;
}

inline void RecordEvent(void*, u32 event, void* data) {
    const bool valued = data && event != PLAYCTRL_EVENT_PIP_AVAILABLE && event != PLAYCTRL_EVENT_PIP_UNAVAILABLE;
    Note("Event " + std::to_string(event) + (valued ? " " + std::to_string(*static_cast<u32*>(data)) : ""));
}

class BegEndTest : public ::testing::Test {
protected:
    void SetUp() override {
        Reset();
        ASSERT_EQ(MPLSCreate(), 0);
        abortSafe_ = OS_SemBCreate(0, 0);
        ASSERT_NE(abortSafe_, 0u);
        handle_->abortSafe = abortSafe_;
        handle_->eventCallback = RecordEvent;
        handle_->engineState = PBC_STATE_PLAYING;
        handle_->playRate = 1000;
        handle_->pendingSubResumeItem = kPbcNoPlayItem;
        handle_->activeSubtitleStream = 0;
        ASSERT_EQ(PlayCtrlSetPSR(6, kPlaylist), 0);
        Load(ThreeItems());
    }
    void TearDown() override {
        EXPECT_EQ(MPLSDelete(), 0);
        (void)OS_SemDelete(abortSafe_);
    }

    static void Load(const mplsfix::File& file) {
        ASSERT_EQ(MPLSLoadFromBytes(kPlaylist, mplsfix::mplsFile(file), {}), 0);
    }

    // A main-path context of the loaded playlist as play-item start fills it.
    using Context = std::unique_ptr<tagPBC_STREAM_CONTEXT>;
    static Context Item(u16 item, u32 connection, u32 in, u32 out) {
        auto c = std::make_unique<tagPBC_STREAM_CONTEXT>();
        c->playlist = kPlaylist;
        c->connection = connection;
        c->playRateParams.rate = 1000;
        c->playItem = item;
        c->startTime = in;
        c->endTime = out;
        c->shuffleIndex = 255;
        c->audioStream = 1;
        c->subtitleStream = 1;
        c->pipSubtitleStream = kPbcNoSubtitleStream;
        c->igStream = 1;
        c->secondaryVideoStream = 0;
        c->secondaryAudioStream = 0;
        return c;
    }

    // The handler called as the engine task calls it: holding abortSafe.
    int Beg(const Context& c, u32 input = 0, u32 retry = 0) {
        return PbcPLCtrlBegStream(&*handle_, c.get(), input, retry);
    }
    int End(const Context& c, u32 retry, u32 input = 0) {
        return PbcPLCtrlEndStream(&*handle_, c.get(), input, retry);
    }
    // Whether the handler gave abortSafe (taken back at once).
    bool AbortSafeGiven() const { return OS_SemTakeTrack(abortSafe_, OS_NO_WAIT, __FILE__, __LINE__) == 0; }

    LogCapture log_;
    PlayCtrlHandle handle_;
    u32 abortSafe_ = 0;
};

}  // namespace begend
