// The Video CD key handlers driven directly on "VCDTask"'s state: each test
// sets the mode, play kind, playback control, A-B and repeat state it needs,
// hands one key message to the dispatch and compares the reader, engine and
// host calls recorded by nav_calls.h, the state and the keys the handlers
// queued for the task.
#pragma once

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "core/vcd/pbc/pbc.h"
#include "recorders/log_capture.h"
#include "doubles/nav_calls.h"
#include "os/os.h"

namespace vcd_keys_test {

using Lines = std::vector<std::string>;

// A disc of a data track 1 (00:02:00), MPEG tracks 2 (00:04:00), 3 (05:00:00)
// and 4 (10:00:00), an audio track 5 (20:00:00) and the lead-out at 25:00:00.
inline void ServeToc() {
    const u8 starts[][3] = {
        {0x00, 0x02, 0x00}, {0x00, 0x04, 0x00}, {0x05, 0x00, 0x00}, {0x10, 0x00, 0x00}, {0x20, 0x00, 0x00}};
    std::memset(vcd::g_toc_info, 0, sizeof vcd::g_toc_info);
    const u8 a0[] = {0x41, 0xA0, 0x01, 0x20, 0x00};
    const u8 a1[] = {0x01, 0xA1, 0x05, 0x00, 0x00};
    const u8 a2[] = {0x01, 0xA2, 0x25, 0x00, 0x00};
    std::memcpy(vcd::g_toc_info[0], a0, 5);
    std::memcpy(vcd::g_toc_info[1], a1, 5);
    std::memcpy(vcd::g_toc_info[2], a2, 5);
    for (u8 t = 1; t <= 5; ++t) {
        u8* e = vcd::g_toc_info[2 + t];
        e[0] = t == 5 ? 0x01 : 0x41;  // bit 2: data track
        e[1] = t;
        std::memcpy(e + 2, starts[t - 1], 3);
    }
    vcd::cd_max_tno = 5;
    vcd::cd_max_tno_cdda = 4;
    vcd::g_track_last = 5;
    vcd::g_max_time = 0x250000;
}

// The state of a started navigator with nothing played yet.
inline void ResetState() {
    using namespace vcd;
    pbc_mode = MODE_STOPPED;
    g_pbc_on = 0;
    g_play_kind = KIND_NORMAL;
    g_track = 2;
    g_track_prev = 0;
    g_scene = 1;
    g_current_psd = g_previous_psd = g_psd_addr;
    g_list_item = 0;
    g_loop_count = 1;
    g_pending_key = 0;
    g_pending_list = 0;
    pbc_apause_tim = 0;
    apause_timer = 0;
    ulPauseTime = 0;
    pbc_end_flag = 0;
    pbc_play_end_msg = 0;
    ulPlaySpeed = 1000;
    pbc_play_time = 0;
    g_time = 0;
    for (u8* msf : {s_msf, e_msf, a_msf, b_msf}) std::memset(msf, 0xFF, 3);
    g_ab_point_a = g_ab_point_b = 0;
    std::memset(g_ab_track_end, 0, 3);
    A_B_count = 0;
    g_repeat_mode = REPEAT_OFF;
    g_random_mode = 0;
    std::memset(g_pg_entry, 0, sizeof g_pg_entry);
    g_pg_entry_max = 0;
    g_pg_play_point = 0;
    cdda_track = 0;
    fIsStillPic = 0;
    current_audio_stream = 1;
    VERSION_FLG = 1;
    std::memset(g_info_vcd, 0, sizeof g_info_vcd);
    std::memset(&g_tracks_svd, 0, sizeof g_tracks_svd);
}

class KeyTest : public ::testing::Test {
protected:
    void SetUp() override {
        psd_.assign(vcd::kPsdBytes, 0xFF);
        vcd::g_psd_addr = psd_.data();
        vcd::g_psd_read = 0;
        ResetState();
        ServeToc();
        vcd::tPE = navcd::Engine();
        vcd::tDR = navcd::Reader();
        vcd::queue_vcd = OS_MsgQCreate(vcd::kQueueDepth, sizeof(vcd::VcdMessage), 0);
        vcd::prm_sem = OS_SemBCreate(0, 1);
        navcd::Record();
    }
    void TearDown() override {
        navcd::StopRecording();
        OS_MsgQDelete(vcd::queue_vcd.exchange(0));
        if (const u32 sem = vcd::prm_sem.exchange(0)) OS_SemDelete(sem);
        vcd::tPE = nullptr;
        vcd::tDR = nullptr;
        ResetState();
        vcd::g_current_psd = vcd::g_previous_psd = nullptr;
        vcd::g_psd_addr = nullptr;
        vcd::g_psd_read = 0;
    }

    // In `mode`, playing `kind`, playback control `pbc`; playback control on
    // means a disc with a PSD, empty unless the test writes lists.
    static void In(u8 mode, u8 kind = vcd::KIND_NORMAL, u8 pbc = 0) {
        vcd::pbc_mode = mode;
        vcd::g_play_kind = kind;
        vcd::g_pbc_on = pbc;
        if (pbc == 1 && vcd::g_psd_read == 0) vcd::g_psd_read = vcd::kPsdBytes;
    }
    static void Key(u32 key, uintptr_t parameter = 0) {
        vcd::pbc_key_proc(vcd::VcdMessage{vcd::VCD_MSG_KEY, key, parameter, 0});
    }
    // The keys the handlers posted, oldest first, taken out ("key parameter").
    static Lines QueuedKeys() {
        Lines out;
        vcd::VcdMessage m{};
        while (OS_MsgQReceive(vcd::queue_vcd.load(), &m, sizeof m, OS_NO_WAIT) == 0)
            out.push_back(std::to_string(m.id) + " " + std::to_string(m.word1) + " " +
                          std::to_string(m.word2));
        return out;
    }
    // The recorded lines that start with one of `prefixes`.
    static Lines Only(std::initializer_list<const char*> prefixes) {
        Lines out;
        for (const auto& l : navcd::Lines())
            for (const char* p : prefixes)
                if (l.rfind(p, 0) == 0) {
                    out.push_back(l);
                    break;
                }
        return out;
    }
    static Lines Events() { return Only({"event "}); }
    // Playback announced first and nothing refused (the track play announces
    // it again when the play kind was not normal).
    static void ExpectPlayingAnnounced() {
        const Lines events = Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), "event 2 0 0");
        EXPECT_EQ(std::count(events.begin(), events.end(), "event 0 0 0"), 0);
    }

    // Writes `bytes` at PSD byte `at`; the PSD then reads up to its end.
    void Psd(u32 at, std::initializer_list<u8> bytes) {
        std::copy(bytes.begin(), bytes.end(), psd_.begin() + at);
        vcd::g_psd_read = std::max<u32>(vcd::g_psd_read, at + u32(bytes.size()));
        vcd::g_info_vcd[vcd::INFO_OFFSET_MULTIPLIER] = 8;
        const u32 size = vcd::g_psd_read;
        std::memcpy(&vcd::g_info_vcd[vcd::INFO_PSD_SIZE], &size, 4);
    }
    static u8* PsdAt(u32 at) { return vcd::g_psd_addr + at; }

    std::vector<u8> psd_;
};

}  // namespace vcd_keys_test
