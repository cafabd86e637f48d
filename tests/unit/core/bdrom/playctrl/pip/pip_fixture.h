// What the picture-in-picture tests share: a playback-control handle with its
// registers, the playlist database loaded from bytes (the database tests'
// writer) or from the picture-in-picture disc, the clip information of that
// disc, and the recording doubles reset for each test.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "fixtures/mpls_fixture.h"
#include "pip_doubles.h"
#include "recorders/log_capture.h"
#include "rigs/playctrl_handle_fixture.h"

namespace pipfix {

using namespace mplsfix;

inline constexpr u32 kPsr14 = 14;
// PSR 14 with the secondary video display on and stream `video`, the
// secondary audio display on and stream `audio`.
inline u32 Psr14(u32 video, u32 audio = 255, bool videoOn = true, bool audioOn = true) {
    return (videoOn ? 0x80000000u : 0) | (audioOn ? 0x40000000u : 0) | (video & 0xFF) << 8 | (audio & 0xFF);
}

inline std::vector<u8> ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << path << " is made by the fixtures target (ffmpeg)";
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

inline std::string PipDisc() { return std::string(METANAV_FIXTURES_DIR) + "/bdmv/pip/BDMV/"; }

// Clips 00051 (1080p 16:9 feature), 00052 (480p 4:3 with secondary audio)
// and 00053 (1080p) of the disc.
inline constexpr u32 kPipClips[] = {51, 52, 53};

class PipTest : public ::testing::Test {
protected:
    void SetUp() override {
        pipdoubles::Reset();
        ASSERT_EQ(MPLSCreate(), 0);
        ASSERT_EQ(ClpInfoMgrCreate(), 0);
        h_->clipInfo = &clipInfo_;
        h_->engineState = PBC_STATE_PLAYING;
        h_->playRate = 1000;
        h_->secondaryVideoPresenting = 1;
        h_->sourceAspectRatio = 3;
        h_->fullScreenMode = 1;
        h_->pendingSubResumeItem = kPbcNoPlayItem;
    }
    void TearDown() override {
        EXPECT_EQ(ClpInfoMgrDelete(), 0);
        EXPECT_EQ(MPLSDelete(), 0);
    }

    static void Load(const File& f) { ASSERT_EQ(MPLSLoadFromBytes(1, mplsFile(f), {}), 0); }
    static void LoadPipDisc() {
        ASSERT_EQ(MPLSLoadFromBytes(1, ReadFile(PipDisc() + "PLAYLIST/00001.mpls"), {}), 0);
    }
    // The disc's clip information, for a playlist from either source.
    static void LoadPipClips() {
        for (u32 clip : kPipClips) {
            char name[32];
            std::snprintf(name, sizeof name, "CLIPINF/%05u.clpi", clip);
            const std::vector<u8> bytes = ReadFile(PipDisc() + name);
            ASSERT_EQ(ClpInfoMgrLoadFromBytes(clip, std::span<const u8>(bytes), std::nullopt), 0) << name;
        }
    }
    static void SetPsr(u32 n, u32 v) { ASSERT_EQ(PbcRegSetPSR(n, v), 0); }

    static pipdoubles::Script& script() { return pipdoubles::script(); }
    static pipdoubles::Record& record() { return pipdoubles::record(); }

    PlayCtrlHandle h_;
    ClpInfo clipInfo_;
};

// ---- playlists written for the tests ----

inline Stream Video1080() { return video(0x1011, 6, 1); }
inline Stream Video480() { return video(0x1B00, 3, 1); }
inline Stream SecondaryVideo(u8 format, u8 subPath, u8 type = 2) {
    return onSubPath(video(0x1B00, format, 1), type, subPath);
}
inline Stream SecondaryAudio(u8 subPath, u8 type = 2) {
    return onSubPath(audio(0x1A00, 0x81, 3, 1, "eng"), type, subPath);
}

inline SubPlayItem Spi(const char* clip, u32 in, u32 out, u16 syncItem = 0, u8 connection = 1) {
    SubPlayItem s;
    s.clip = clip;
    s.in = in;
    s.out = out;
    s.syncItem = syncItem;
    s.connection = connection;
    return s;
}

inline PlayItem Item(const char* clip, u32 in, u32 out, Stn stn) {
    PlayItem p;
    p.clip = clip;
    p.in = in;
    p.out = out;
    p.stn = std::move(stn);
    return p;
}

}  // namespace pipfix
