// The playback control with a PSD written by the test: the task's start-up
// state (buffers, timer) without the task, its queue made, the reader,
// engine and host calls recorded by nav_calls.h. A test writes play and
// selection lists at list offsets, runs the task's handlers itself and
// reads what they queued.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/vcd/pbc/pbc.h"
#include "recorders/log_capture.h"
#include "doubles/nav_calls.h"
#include "os/os.h"

namespace vcd_pbc_test {

using Lines = std::vector<std::string>;

// Bytes of one list offset unit in these tests.
inline constexpr u8 kMultiplier = 8;

struct PlayListDesc {
    u16 lid = 2;
    u16 prev = vcd::kNoLink;
    u16 next = vcd::kNoLink;
    u16 ret = vcd::kNoLink;
    u16 playingTime = 0;
    u8 wait = 0;
    u8 autoWait = 0;
    std::vector<u16> items = {};
    u8 noi = 0xFF;  // 0xFF: the size of items
};

struct SelectListDesc {
    u16 lid = 3;
    u8 bsn = 1;
    u16 prev = vcd::kNoLink;
    u16 next = vcd::kNoLink;
    u16 ret = vcd::kNoLink;
    u16 def = vcd::kNoLink;
    u16 timeout = vcd::kNoLink;
    u8 wait = 0;
    u8 loop = 1;
    u16 item = 0;
    std::vector<u16> ofs = {};
    u8 nos = 0xFF;  // 0xFF: the size of ofs
};

class PbcTest : public ::testing::Test {
protected:
    void SetUp() override {
        vcd::g_pbc_on = 1;
        vcd::queue_vcd = OS_MsgQCreate(vcd::kQueueDepth, sizeof(vcd::VcdMessage), 0);
        vcd::pbc_init();
        vcd::tDR = navcd::Reader();
        vcd::tPE = navcd::Engine();
        vcd::g_info_vcd[vcd::INFO_OFFSET_MULTIPLIER] = kMultiplier;
        navcd::Record();
    }
    void TearDown() override {
        navcd::StopRecording();
        if (vcd::apause_timer) (void)OS_TimerDelete(vcd::apause_timer);
        vcd::apause_timer = 0;
        for (u8** buffer : {&vcd::g_lot_addr, &vcd::g_psd_addr}) {
            OS_MemFree(*buffer);
            *buffer = nullptr;
        }
        vcd::g_current_psd = vcd::g_previous_psd = nullptr;
        vcd::g_psd_read = 0;
        OS_MsgQDelete(vcd::queue_vcd);
        vcd::queue_vcd = 0;
        vcd::g_pbc_on = 0xFF;
        vcd::com_random_set_test_seed(nullptr);
    }

    // Writes big-endian words at a PSD byte position; the PSD as read grows
    // to cover them.
    static void PutBytes(u32 at, const std::vector<u8>& bytes) {
        std::memcpy(vcd::g_psd_addr + at, bytes.data(), bytes.size());
        vcd::g_psd_read = std::max<u32>(vcd::g_psd_read, at + u32(bytes.size()));
    }
    static void Be16(std::vector<u8>& out, u16 v) {
        out.push_back(u8(v >> 8));
        out.push_back(u8(v));
    }
    static std::vector<u8> Bytes(const PlayListDesc& d) {
        std::vector<u8> b{vcd::kPlayListType, d.noi == 0xFF ? u8(d.items.size()) : d.noi};
        for (u16 v : {d.lid, d.prev, d.next, d.ret, d.playingTime}) Be16(b, v);
        b.push_back(d.wait);
        b.push_back(d.autoWait);
        for (u16 v : d.items) Be16(b, v);
        return b;
    }
    static std::vector<u8> Bytes(const SelectListDesc& d) {
        std::vector<u8> b{vcd::kSelectListType, 0, d.nos == 0xFF ? u8(d.ofs.size()) : d.nos, d.bsn};
        for (u16 v : {d.lid, d.prev, d.next, d.ret, d.def, d.timeout}) Be16(b, v);
        b.push_back(d.wait);
        b.push_back(d.loop);
        Be16(b, d.item);
        for (u16 v : d.ofs) Be16(b, v);
        return b;
    }
    // A list at list offset `offset`.
    template <class Desc>
    static void Put(u16 offset, const Desc& d) {
        PutBytes(u32(offset) * kMultiplier, Bytes(d));
    }
    // The LOT entry of list ID `lid` (host order, as the loader keeps it;
    // entry 0 is the disc's reserved word).
    static void Lot(u16 lid, u16 offset) {
        std::memcpy(vcd::g_lot_addr + 2u * lid, &offset, 2);
        const u16 max = std::max<u16>(lid, vcd::info_max_list_id());
        std::memcpy(vcd::g_info_vcd + vcd::INFO_MAX_LIST_ID, &max, 2);
    }
    static u8* At(u16 offset) { return vcd::g_psd_addr + u32(offset) * kMultiplier; }

    // What the queue holds, oldest first, taken out: "id word1 word2".
    static Lines Queued() {
        Lines out;
        vcd::VcdMessage m{};
        while (OS_MsgQReceive(vcd::queue_vcd, &m, sizeof m, OS_NO_WAIT) == 0)
            out.push_back(std::to_string(m.id) + " " + std::to_string(m.word1) + " " +
                          std::to_string(m.word2));
        return out;
    }
    static Lines Events() { return navcd::Starting("event "); }
    // Milliseconds until the timer fires; 0 when it is stopped.
    static u32 TimerMsec() {
        u32 ms = 0;
        (void)OS_TimerGetTimeMsec(vcd::apause_timer, &ms);
        return ms;
    }
    // Playing the item of the current list in mode `mode`, its end on its way.
    static void Playing(u8* descriptor, u8 mode = vcd::MODE_PLAYING) {
        vcd::g_current_psd = descriptor;
        vcd::pbc_mode = mode;
        vcd::g_play_kind = vcd::KIND_NORMAL;
        vcd::pbc_end_flag = 1;
    }
};

}  // namespace vcd_pbc_test
