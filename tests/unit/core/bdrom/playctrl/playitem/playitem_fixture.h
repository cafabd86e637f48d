// A loaded playlist for play-item start and its lookups, with a handle
// whose reader and presentation engine are the recording stand-ins.
//
// Three play items (clips 00001 to 00003) over these sub paths:
//   0 asynchronous IG (type 3), clip 00010: the IG of items 0 and 1
//   1 text subtitles (type 4), clip 00020: PG/TextST stream 2 of items 0 and 1
//   2 synchronous picture-in-picture (type 5): secondary video 1 of item 0,
//     sub-play-items 00030 (sync 0, 100000-120000), 00031 (sync 0,
//     130000-170000) and 00032 (sync 1)
//   3 asynchronous IG (type 3), clip 00011: the IG of item 2
//   4 browsable-slideshow audio (type 2), clip 00040, with a second clip
//     entry 00041: audio 2 and 3 of item 2 (audio 4 names a third entry it
//     lacks), secondary audio 1 of item 1
// Item 1's secondary video is muxed into its own clip (entry type 3).
#pragma once

#include <gtest/gtest.h>

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "playitem_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"
#include "fixtures/mpls_fixture.h"

namespace pifix {

inline constexpr u32 kPlaylist = 7;
inline constexpr u32 kTitle = 3;

inline mplsfix::File ThreeItems() {
    using namespace mplsfix;
    File f;
    const Stream ig0 = onSubPath(graphics(0x1400, 0x91, "eng"), 2, 0);
    const Stream text1 = onSubPath(text(0x1800, 1, "eng"), 2, 1);
    PlayItem first;
    first.clip = "00001";
    first.connection = 5;
    first.stc = 2;
    first.in = 90000;
    first.out = 180000;
    first.multiAngle = true;
    first.angles = {Angle{"00005", 4}};
    first.stn.pv = {video(0x1011, 6, 1)};
    first.stn.pa = {audio(0x1100, 0x81, 3, 1, "eng"), audio(0x1101, 0x81, 3, 1, "fra")};
    first.stn.pg = {graphics(0x1200, 0x90, "eng"), text1};
    first.stn.pip = {graphics(0x1202, 0x90, "deu")};
    first.stn.ig = {ig0};
    first.stn.sv = {SecVideo{.s = onSubPath(video(0x1B00, 6, 1), 2, 2), .pipRefs = {0}},
                    SecVideo{.s = video(0x1B01, 6, 1)}};
    PlayItem second;
    second.clip = "00002";
    second.in = 0;
    second.out = 45000;
    second.stn.pv = {video(0x1011, 6, 1)};
    second.stn.pa = {audio(0x1100, 0x81, 3, 1, "eng")};
    second.stn.pg = {graphics(0x1200, 0x90, "eng"), text1};
    second.stn.ig = {ig0};
    second.stn.sv = {SecVideo{.s = onSubPath(video(0x1B02, 6, 1), 3, 2)}};
    second.stn.sa = {SecAudio{.s = onSubPath(audio(0x1A00, 0x81, 3, 1, "eng"), 2, 4)},
                     SecAudio{.s = audio(0x1A01, 0x81, 3, 1, "eng")}};
    PlayItem third;
    third.clip = "00003";
    third.stn.pv = {video(0x1011, 6, 1)};
    third.stn.pa = {audio(0x1100, 0x81, 3, 1, "eng"), onSubPath(audio(0x1102, 0x81, 3, 1, "eng"), 2, 4),
                    onSubPath(audio(0x1103, 0x81, 3, 1, "eng"), 2, 4, 1),
                    onSubPath(audio(0x1104, 0x81, 3, 1, "eng"), 2, 4, 2)};
    third.stn.ig = {onSubPath(graphics(0x1401, 0x91, "eng"), 2, 3)};
    f.items = {first, second, third};
    f.paths = {
        SubPath{.type = 3, .items = {SubPlayItem{.clip = "00010", .stc = 1, .in = 0, .out = 900000}}},
        SubPath{.type = 4, .items = {SubPlayItem{.clip = "00020", .in = 0, .out = 900000}}},
        SubPath{.type = 5,
                .items = {SubPlayItem{.clip = "00030", .in = 100000, .out = 120000, .syncItem = 0},
                          SubPlayItem{.clip = "00031", .in = 130000, .out = 170000, .syncItem = 0},
                          SubPlayItem{.clip = "00032", .in = 0, .out = 45000, .syncItem = 1}}},
        SubPath{.type = 3, .items = {SubPlayItem{.clip = "00011", .in = 0, .out = 45000, .syncItem = 2}}},
        SubPath{.type = 2,
                .items = {SubPlayItem{.clip = "00040",
                                      .stc = 6,
                                      .in = 500,
                                      .out = 40000,
                                      .syncItem = 2,
                                      .multiClip = true,
                                      .clips = {ClipEntry{"00041", 7}}}}},
    };
    return f;
}

// The registers the stream selections need to find every kind playable: a
// player profile with secondary streams and text subtitles of every
// language and character code.
inline void SetPlayerRegisters() {
    ASSERT_EQ(PbcRegSetPSR(31, 0x00030000), 0);
    ASSERT_EQ(PbcRegSetPSR(30, 0x000100F8), 0);
    ASSERT_EQ(PbcRegSetPSR(29, 3), 0);
    ASSERT_EQ(PbcRegSetPSR(6, kPlaylist), 0);
    ASSERT_EQ(PbcRegSetPSR(4, kTitle), 0);
}

class PlaylistTest : public ::testing::Test {
protected:
    void SetUp() override {
        pidoubles::Reset();
        handle_->drHandle = &reader_;
        handle_->peHandle = &engine_;
        handle_->activeSubtitleStream = 4095;
        SetPlayerRegisters();
        ASSERT_EQ(MPLSCreate(), 0);
    }
    void TearDown() override { EXPECT_EQ(MPLSDelete(), 0); }

    void Load(const mplsfix::File& f) {
        ASSERT_EQ(MPLSLoadFromBytes(kPlaylist, mplsfix::mplsFile(f), {}), 0);
    }

    // A start as playlist start makes it, or as begin of stream (configure 0).
    int Start(u16 item, u32 time, u32 configure = 1, u32 force = 1, u16 previous = kPbcNoPlayItem) {
        return PbcPLCtrlPlayPlayitem(&*handle_, previous, item, time, 0, 1000, 255, force, 1, 0, configure,
                                     0);
    }
    static pidoubles::Record& rec() { return pidoubles::record(); }
    // The plays the reader got on one stream.
    static std::vector<pidoubles::Play> PlaysOn(u32 stream) {
        std::vector<pidoubles::Play> out;
        for (const auto& p : rec().plays)
            if (p.params.stream == stream) out.push_back(p);
        return out;
    }

    LogCapture log_;
    PlayCtrlHandle handle_;
    int reader_ = 0;
    int engine_ = 0;
};

}  // namespace pifix
