// The play requests on a disc image filled in memory: a table of contents of
// the file-system track, two MPEG tracks and two audio tracks, an INFO image
// with five segments and an ENTRIES image with two entry points. The reader,
// the engine and the host calls are recorded by nav_calls.h.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/vcd/pbc/pbc.h"
#include "core/vcd/pbc/pbc_play_range.h"
#include "recorders/log_capture.h"
#include "doubles/nav_calls.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace vcd_play_test {

using Lines = std::vector<std::string>;

// Track starts in whole seconds; the lead-out at 50 s.
inline constexpr u8 kTrackSeconds[5] = {2, 10, 20, 30, 40};
inline constexpr u8 kLeadOutSeconds = 50;
inline constexpr u8 kDataControl = 0x14;
inline constexpr u8 kAudioControl = 0x10;
// The sector of a time given in seconds and frames.
constexpr u32 Sector(u32 seconds, u32 frames = 0) { return seconds * 75 + frames - 150; }

// Segments 1 to 5: 1 a high-resolution still without audio, 2 and 3 its
// continuations, 4 motion with audio, 5 its continuation. They start at 00:04:00.
inline constexpr u8 kSegmentContent[5] = {0x18, 0x21, 0x21, 0x01, 0x20};
inline constexpr u32 kFirstSegmentFrames = 300;

inline void PutU16(u8* at, u16 v) { std::memcpy(at, &v, sizeof v); }

inline void FillDisc() {
    using namespace vcd;
    std::memset(g_toc_info, 0, sizeof g_toc_info);
    g_toc_info[0][0] = kDataControl;
    g_toc_info[0][1] = 0xA0;
    g_toc_info[0][2] = 0x01;
    g_toc_info[1][0] = kAudioControl;
    g_toc_info[1][1] = 0xA1;
    g_toc_info[1][2] = 0x05;
    g_toc_info[2][1] = 0xA2;
    g_toc_info[2][3] = CdBinToBcd(kLeadOutSeconds);
    for (u8 t = 1; t <= 5; ++t) {
        u8* e = g_toc_info[2 + t];
        e[0] = t <= 3 ? kDataControl : kAudioControl;
        e[1] = CdBinToBcd(t);
        e[3] = CdBinToBcd(kTrackSeconds[t - 1]);
    }
    cd_max_tno = 5;
    cd_max_tno_cdda = 3;
    g_track_last = 5;
    g_max_time = u32(CdBinToBcd(kLeadOutSeconds)) << 8;

    std::memset(g_info_vcd, 0, sizeof g_info_vcd);
    std::memcpy(g_info_vcd, "VIDEO_CD", 8);
    info_set_version(kVersion20);
    g_info_vcd[INFO_FIRST_SEGMENT + 1] = 0x04;
    g_info_vcd[INFO_OFFSET_MULTIPLIER] = 8;
    PutU16(g_info_vcd + INFO_MAX_SEGMENT, 5);
    std::memcpy(g_info_vcd + INFO_SEGMENT_CONTENT, kSegmentContent, sizeof kSegmentContent);

    std::memset(g_entry_vcd, 0, sizeof g_entry_vcd);
    std::memcpy(g_entry_vcd, "ENTRYVCD", 8);
    PutU16(g_entry_vcd + ENTRIES_COUNT, 2);
    const u8 entries[2][4] = {{0x02, 0x00, 0x12, 0x00}, {0x03, 0x00, 0x21, 0x00}};
    std::memcpy(g_entry_vcd + ENTRIES_FIRST, entries, sizeof entries);
}

inline void ResetPlayState() {
    using namespace vcd;
    pbc_mode = MODE_NOT_STARTED;
    g_play_kind = KIND_HALTED;
    g_track = kNoTrack;
    g_track_prev = 7;
    cdda_track = 0;
    fIsStillPic = 0;
    fTrackNoAudio = 0;
    current_audio_stream = 1;
    ulPlaySpeed = 1000;
    ulCurrentPESector = 0;
    std::memset(s_msf, 0xFF, sizeof s_msf);
    std::memset(e_msf, 0xFF, sizeof e_msf);
}

// The line AddAudio records for the engine's default attributes.
inline std::string AudioLine(u32 id, u32 sub, u32 type, u32 sync) {
    _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES defaults{};
    (void)PEiStreamCtrlGetDefaultAudioAttributes(nullptr, &defaults);
    return "AddAudio " + std::to_string(id) + " " + std::to_string(sub) + " 0 " + std::to_string(type) +
           " 6 " + std::to_string(defaults.channels) + " " + std::to_string(sync);
}
inline std::string MpegAudioLine(u32 id) { return AudioLine(id, 255, 0, 2); }
inline std::string VideoLine(u32 id) { return "AddVideo " + std::to_string(id) + " 4294967295 0 0 1"; }

class PlayTest : public ::testing::Test {
protected:
    void SetUp() override {
        FillDisc();
        ResetPlayState();
        vcd::tDR = navcd::Reader();
        vcd::tPE = navcd::Engine();
        navcd::Record();
    }
    void TearDown() override {
        navcd::StopRecording();
        vcd::tDR = nullptr;
        vcd::tPE = nullptr;
        ResetPlayState();
    }
    static Lines Calls() { return navcd::Lines(); }
    static Lines Events() { return navcd::Starting("event"); }
    static Lines ReaderPlays() { return navcd::Starting("DRPlay"); }
};

}  // namespace vcd_play_test
