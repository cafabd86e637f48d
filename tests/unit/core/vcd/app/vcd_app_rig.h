// The application interface with the navigator's queue made but no task: a
// test calls the commands, queries and callbacks, reads what they queued and
// compares the reader, engine and host calls recorded by nav_calls.h.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/vcd/app/vcd_app.h"
#include "recorders/log_capture.h"
#include "doubles/nav_calls.h"
#include "os/os.h"

namespace vcd_app_test {

using Lines = std::vector<std::string>;

// The state the interface reads, as a navigator that never ran leaves it.
inline void ResetState() {
    using namespace vcd;
    queue_vcd = 0;
    task_vcd = 0;
    prm_sem = 0;
    fKillVCDTask = 0;
    pbc_mode = MODE_NOT_STARTED;
    g_pbc_on = 0xFF;
    g_play_kind = KIND_HALTED;
    g_track = kNoTrack;
    g_track_last = 0;
    g_scene = 1;
    g_vcd_ver = 0;
    pbc_apause_tim = 0;
    apause_timer = 0;
    ulPauseTime = 0;
    pbc_end_flag = 0;
    ulPlaySpeed = 1000;
    ulCurrentPESector = 0;
    pbc_play_time = 0;
    A_B_count = 0;
    g_repeat_mode = REPEAT_OFF;
    g_random_mode = 0;
    fTrackNoAudio = 0;
    current_audio_stream = 1;
    g_eos_repeat_mode = 0;
    tDR = nullptr;
    tPE = nullptr;
    tLoader = nullptr;
    location_slots_reset();
}

class AppTest : public ::testing::Test {
protected:
    void SetUp() override {
        ResetState();
        vcd::tDR = navcd::Reader();
        vcd::tPE = navcd::Engine();
        vcd::queue_vcd = OS_MsgQCreate(vcd::kQueueDepth, sizeof(vcd::VcdMessage), 0);
        navcd::Record();
    }
    void TearDown() override {
        navcd::StopRecording();
        if (const u32 queue = vcd::queue_vcd.exchange(0)) OS_MsgQDelete(queue);
        ResetState();
    }
    // What the queue holds, oldest first, taken out: "id word1 word2 word3".
    static Lines Queued() {
        Lines out;
        vcd::VcdMessage m{};
        while (OS_MsgQReceive(vcd::queue_vcd, &m, sizeof m, OS_NO_WAIT) == 0)
            out.push_back(std::to_string(m.id) + " " + std::to_string(m.word1) + " " +
                          std::to_string(m.word2) + " " + std::to_string(m.word3));
        return out;
    }
    // Fills the queue to its depth with plain keys.
    static void FillQueue() {
        for (u32 i = 0; i < vcd::kQueueDepth; ++i) ASSERT_EQ(vcd::post_key(vcd::KEY_PLAY), 0);
    }
    static std::string Key(u32 key, uintptr_t parameter = 0) {
        return "1 " + std::to_string(key) + " " + std::to_string(parameter) + " 0";
    }
};

}  // namespace vcd_app_test
