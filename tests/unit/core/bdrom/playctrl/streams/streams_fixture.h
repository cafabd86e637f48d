// A loaded playlist for the stream changes, with a handle whose reader and
// presentation engine are the recording stand-ins (streams_doubles.h), and
// the reader contexts of streams 0 and 1 the tests hand out.
//
// Item 0 (clip 00001):
//   audio 1 eng and 2 fra in the clip, 3 jpn on sub path 0, 4 LPCM 192 kHz
//   (not playable: PSR 15 says so)
//   PG/TextST 1 PG in the clip, 2 text on sub path 1; PiP PG 1 (number 3)
//   on sub path 2
//   IG 1 in the clip, 2 on sub path 3 (asynchronous), 3 on sub path 2, 4 on
//   sub path 5 (asynchronous, stereoscopic)
//   secondary video 1 on sub path 2, 2 on sub path 4 (asynchronous PiP)
//   secondary audio 1 on sub path 2, admitted with audio 2 only; 2 in the
//   clip, admitted with audio 1 only
// Item 1 (clip 00002): audio 1 eng; IG 1 in the clip; secondary audio 1 in
// the clip, admitted with audio 1; an IG 2 on sub path 9, which the
// playlist does not have.
// Sub paths: 0 type 5 (00010), 1 type 4 (00020), 2 type 5 (00030), 3 type 3
// (00040), 4 type 6 (00050), 5 type 9 (00060).
#pragma once

#include <gtest/gtest.h>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "streams_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"

namespace stfix {

inline constexpr u32 kPlaylist = 7;

inline mplsfix::File TwoItems() {
    using namespace mplsfix;
    File f;
    PlayItem first;
    first.clip = "00001";
    first.in = 0;
    first.out = 900000;
    first.stn.pv = {video(0x1011, 6, 1)};
    first.stn.pa = {audio(0x1100, 0x81, 3, 1, "eng"), audio(0x1101, 0x81, 3, 1, "fra"),
                    onSubPath(audio(0x1102, 0x81, 3, 1, "jpn"), 2, 0), audio(0x1103, 0x80, 3, 5, "eng")};
    first.stn.pg = {graphics(0x1200, 0x90, "eng"), onSubPath(text(0x1800, 1, "eng"), 2, 1)};
    first.stn.pip = {onSubPath(graphics(0x1201, 0x90, "eng"), 2, 2)};
    first.stn.ig = {graphics(0x1400, 0x91, "eng"), onSubPath(graphics(0x1401, 0x91, "eng"), 2, 3),
                    onSubPath(graphics(0x1402, 0x91, "eng"), 2, 2),
                    onSubPath(graphics(0x1403, 0x91, "eng"), 2, 5)};
    first.stn.sv = {SecVideo{.s = onSubPath(video(0x1B00, 6, 1), 2, 2)},
                    SecVideo{.s = onSubPath(video(0x1B01, 6, 1), 2, 4)}};
    first.stn.sa = {SecAudio{.s = onSubPath(audio(0x1A00, 0x81, 3, 1, "fra"), 2, 2), .refs = {1}},
                    SecAudio{.s = audio(0x1A01, 0x81, 3, 1, "eng"), .refs = {0}}};
    PlayItem second;
    second.clip = "00002";
    second.in = 0;
    second.out = 450000;
    second.stn.pv = {video(0x1011, 6, 1)};
    second.stn.pa = {audio(0x1100, 0x81, 3, 1, "eng")};
    second.stn.ig = {graphics(0x1400, 0x91, "eng"), onSubPath(graphics(0x1401, 0x91, "eng"), 2, 9)};
    second.stn.sa = {SecAudio{.s = audio(0x1A01, 0x81, 3, 1, "eng"), .refs = {0}}};
    f.items = {first, second};
    f.paths = {
        SubPath{.type = 5, .items = {SubPlayItem{.clip = "00010", .in = 0, .out = 900000, .syncItem = 0}}},
        SubPath{.type = 4, .items = {SubPlayItem{.clip = "00020", .in = 0, .out = 900000}}},
        SubPath{.type = 5, .items = {SubPlayItem{.clip = "00030", .in = 0, .out = 900000, .syncItem = 0}}},
        SubPath{.type = 3, .items = {SubPlayItem{.clip = "00040", .in = 0, .out = 900000}}},
        SubPath{.type = 6, .items = {SubPlayItem{.clip = "00050", .in = 0, .out = 900000}}},
        SubPath{.type = 9, .items = {SubPlayItem{.clip = "00060", .in = 0, .out = 900000}}},
    };
    return f;
}

// Registers with item 0 presenting at 5000 and these streams in force:
// audio 1, no subtitles, IG 1, no secondary video and secondary audio 2.
inline void SetPresentingRegisters() {
    ASSERT_EQ(PbcRegSetPSR(31, 0x00030000), 0);  // a profile with secondary streams
    ASSERT_EQ(PbcRegSetPSR(30, 0x000100F8), 0);
    ASSERT_EQ(PbcRegSetPSR(29, 3), 0);
    ASSERT_EQ(PbcRegSetPSR(15, 0), 0);  // no LPCM at 192 kHz
    ASSERT_EQ(PbcRegSetPSR(6, kPlaylist), 0);
    ASSERT_EQ(PbcRegSetPSR(7, 0), 0);
    ASSERT_EQ(PbcRegSetPSR(8, 5000), 0);
    ASSERT_EQ(PbcRegSetPSR(0, 1), 0);
    ASSERT_EQ(PbcRegSetPSR(1, 1), 0);
    ASSERT_EQ(PbcRegSetPSR(2, 0x0FFF0FFF), 0);
    ASSERT_EQ(PbcRegSetPSR(14, 0xFF02), 0);
}

class StreamsTest : public ::testing::Test {
protected:
    void SetUp() override {
        stdoubles::Reset();
        handle_->drHandle = &reader_;
        handle_->peHandle = &engine_;
        handle_->engineState = PBC_STATE_PLAYING;
        SetPresentingRegisters();
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(MPLSLoadFromBytes(kPlaylist, mplsfix::mplsFile(TwoItems()), {}), 0);
        // Item 0 presents, item 1 is queued after it; reader stream 1 has
        // nothing unless a test gives it contexts.
        current_.playItem = 0;
        current_.audioStream = 1;
        current_.igStream = 1;
        current_.secondaryAudioStream = 2;
        next_.playItem = 1;
        next_.audioStream = 1;
        next_.igStream = 1;
        next_.secondaryAudioStream = 1;
        stdoubles::script().current[0] = &current_;
        stdoubles::script().next[0] = &next_;
    }
    void TearDown() override { EXPECT_EQ(MPLSDelete(), 0); }

    static std::vector<std::string>& calls() { return stdoubles::calls(); }
    static std::vector<std::string> CallsOf(const std::string& prefix) { return stdoubles::CallsOf(prefix); }

    LogCapture log_;
    PlayCtrlHandle handle_;
    int reader_ = 0;
    int engine_ = 0;
    tagPBC_STREAM_CONTEXT current_{};
    tagPBC_STREAM_CONTEXT next_{};
};

}  // namespace stfix
