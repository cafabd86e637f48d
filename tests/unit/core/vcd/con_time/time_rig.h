// The Video CD navigator's disc and playback state filled by hand (no disc,
// no task): a table of contents built from track start times, kept aside and
// put back around every test.
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "core/vcd/pbc/pbc.h"
#include "dr/dr_base/cd_address.h"
#include "os/os.h"

namespace vcd_time_test {

inline constexpr u8 kDataControl = 0x14;   // ADR 1, data track
inline constexpr u8 kAudioControl = 0x10;  // ADR 1, audio track

// BCD M:S:F as the combined word, from binary minutes, seconds, frames.
inline u32 Msf(u32 m, u32 s, u32 f) {
    return u32(CdBinToBcd(u8(m))) << 16 | u32(CdBinToBcd(u8(s))) << 8 | CdBinToBcd(u8(f));
}

inline std::string Text(u32 combined) {
    char text[16];
    std::snprintf(text, sizeof text, "%02X:%02X:%02X", combined >> 16 & 0xFF, combined >> 8 & 0xFF,
                  combined & 0xFF);
    return text;
}
inline std::string Text(const u8* msf) { return Text(vcd::combine_msf(msf)); }

struct TocTrack {
    u32 start;  // combined BCD
    u8 control;
};

// Writes the table of contents as the loader leaves it: tracks 1 to n in
// order, the lead-out, the last track and the lead-out time.
inline void LoadToc(std::initializer_list<TocTrack> tracks, u32 lead_out, u8 last_cdda = 0) {
    std::memset(vcd::g_toc_info, 0, sizeof vcd::g_toc_info);
    const u8 last = u8(tracks.size());
    auto put = [](u32 entry, u8 control, u8 point, u32 time) {
        u8* e = vcd::g_toc_info[entry];
        e[0] = control;
        e[1] = point;
        vcd::split_msf(time, e + 2);
    };
    put(0, kDataControl, 0xA0, u32(CdBinToBcd(1)) << 16 | 0x2000);
    put(1, kDataControl, 0xA1, u32(CdBinToBcd(last)) << 16);
    put(2, kDataControl, 0xA2, lead_out);
    u8 n = 1;
    for (const TocTrack& t : tracks) put(2u + n, t.control, CdBinToBcd(n), t.start), ++n;
    vcd::cd_max_tno = last;
    vcd::g_track_last = last;
    vcd::cd_max_tno_cdda = last_cdda ? last_cdda : last;
    vcd::g_max_time = lead_out;
}

// A Video CD: track 1 (files) at 00:02:00, tracks 2 and 3 at 00:30:00 and
// 02:00:00, lead-out 03:00:00. Track 2 then runs 00:30:00-01:57:74, track 3
// 02:00:00-02:57:74.
inline void LoadVideoCd() {
    LoadToc({{Msf(0, 2, 0), kDataControl}, {Msf(0, 30, 0), kDataControl}, {Msf(2, 0, 0), kDataControl}},
            Msf(3, 0, 0));
}

// Every piece of state the functions read or write, saved and restored.
class TimeTest : public ::testing::Test {
protected:
    void SetUp() override {
        std::memcpy(toc_, vcd::g_toc_info, sizeof toc_);
        std::memcpy(info_, vcd::g_info_vcd, sizeof info_);
        std::memcpy(entries_, vcd::g_pg_entry, sizeof entries_);
        std::memcpy(s_msf_, vcd::s_msf, 3);
        std::memcpy(e_msf_, vcd::e_msf, 3);
        time_info_ = vcd::time_info;
        bytes_ = {vcd::cd_max_tno,   vcd::cd_max_tno_cdda, vcd::g_track_last,    vcd::VERSION_FLG,
                  vcd::g_track,      vcd::g_track_prev,    vcd::pbc_mode,        vcd::g_pbc_on,
                  vcd::g_play_kind,  vcd::cdda_track,      vcd::g_repeat_mode,   vcd::g_random_mode,
                  vcd::pbc_end_flag, vcd::g_pg_entry_max,  vcd::g_pg_play_point, vcd::A_B_count};
        words_ = {vcd::g_max_time, vcd::pbc_play_time, vcd::ulPauseTime, vcd::queue_vcd, vcd::g_time};
        vcd::time_info = {};
        vcd::VERSION_FLG = 1;
        vcd::g_pbc_on = 0;
        vcd::pbc_mode = vcd::MODE_PLAYING;
        vcd::g_play_kind = vcd::KIND_NORMAL;
        vcd::cdda_track = 0;
        vcd::g_repeat_mode = vcd::REPEAT_OFF;
        vcd::g_random_mode = 0;
        vcd::pbc_end_flag = 0;
        vcd::A_B_count = 0;
        vcd::g_time = 0;
        vcd::pbc_play_time = 0;
        std::memset(vcd::g_info_vcd, 0, sizeof vcd::g_info_vcd);
        LoadVideoCd();
    }
    void TearDown() override {
        std::memcpy(vcd::g_toc_info, toc_, sizeof toc_);
        std::memcpy(vcd::g_info_vcd, info_, sizeof info_);
        std::memcpy(vcd::g_pg_entry, entries_, sizeof entries_);
        std::memcpy(vcd::s_msf, s_msf_, 3);
        std::memcpy(vcd::e_msf, e_msf_, 3);
        vcd::time_info = time_info_;
        vcd::cd_max_tno = bytes_[0];
        vcd::cd_max_tno_cdda = bytes_[1];
        vcd::g_track_last = bytes_[2];
        vcd::VERSION_FLG = bytes_[3];
        vcd::g_track = bytes_[4];
        vcd::g_track_prev = bytes_[5];
        vcd::pbc_mode = bytes_[6];
        vcd::g_pbc_on = bytes_[7];
        vcd::g_play_kind = bytes_[8];
        vcd::cdda_track = bytes_[9];
        vcd::g_repeat_mode = bytes_[10];
        vcd::g_random_mode = bytes_[11];
        vcd::pbc_end_flag = bytes_[12];
        vcd::g_pg_entry_max = bytes_[13];
        vcd::g_pg_play_point = bytes_[14];
        vcd::A_B_count = bytes_[15];
        vcd::g_max_time = words_[0];
        vcd::pbc_play_time = words_[1];
        vcd::ulPauseTime = words_[2];
        vcd::queue_vcd = words_[3];
        vcd::g_time = u16(words_[4]);
        vcd::com_random_set_test_seed(nullptr);
    }

    // The play position (with the current track in the top byte).
    static void At(u32 combined) {
        vcd::pbc_play_time = u32(CdBinToBcd(vcd::g_track.load())) << 24 | combined;
    }

private:
    u8 toc_[vcd::kTocEntries][vcd::kTocEntryBytes];
    u8 info_[vcd::kImageBytes];
    u16 entries_[vcd::kShuffleEntries];
    u8 s_msf_[3], e_msf_[3];
    vcd::time_info_struct time_info_;
    std::vector<u8> bytes_;
    std::vector<u32> words_;
};

}  // namespace vcd_time_test
