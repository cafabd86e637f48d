// The Video CD PSD's lists with arbitrary bytes: every byte position parsed
// as a play list and a selection list and taken as the current list for
// the link checks and the default selection. The PSD lies in a buffer of
// exactly the input's size, so a read beyond the PSD as read is an overflow
// the sanitizer sees. The ENTRIES image gets the input's first bytes too, so
// that the default by entry point walks records of every shape. Every byte
// that holds a list type, and the PSD's first byte, is then started as a
// list, as a link or the LOT leads there: a list whose fixed part does not
// lie inside the PSD is never made current, and what the list posts to the
// task's queue is taken off again after each start (the reader and engine
// are absent: their requests fail and the item is refused).
#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/vcd/pbc/pbc.h"
#include "message/task_loop.h"
#include "os/os.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

// The task's start-up state and queue, made once (its PSD buffer is kept
// aside: the lists are read from the input's own).
u8* TaskState() {
    static u8* const taskPsd = [] {
        vcd::queue_vcd = OS_MsgQCreate(vcd::kQueueDepth, sizeof(vcd::VcdMessage), 0);
        if (vcd::queue_vcd == 0) __builtin_trap();
        vcd::pbc_init();
        return vcd::g_psd_addr;
    }();
    return taskPsd;
}

// The current list is the PSD's start (stopped) or a list whose fixed part
// the PSD holds.
void CheckCurrent(const std::vector<u8>& psd) {
    const u8* at = vcd::g_current_psd;
    if (at == vcd::g_psd_addr) return;
    Check(at >= psd.data() && at < psd.data() + psd.size());
    const std::size_t left = psd.data() + psd.size() - at;
    Check((*at == vcd::kPlayListType && left >= vcd::kPlayListFixedBytes) ||
          (*at == vcd::kSelectListType && left >= vcd::kSelectListFixedBytes));
}

void StartLists(const std::vector<u8>& psd) {
    // The messages a list posts for its task, which does not run here.
    TaskLoop<vcd::VcdMessage> posted(vcd::queue_vcd, TaskLoopPolicy{.name = "VCDTask"});
    for (size_t at = 0; at < psd.size(); ++at) {
        if (at != 0 && psd[at] != vcd::kPlayListType && psd[at] != vcd::kSelectListType) continue;
        // What the task's start leaves for the first list.
        vcd::pbc_mode = vcd::MODE_NOT_STARTED;
        vcd::g_scene = 1;
        vcd::g_lists_unplayed = 0;
        vcd::pbc_end_flag = 0;
        vcd::g_pbc_on = 1;
        vcd::g_current_psd = vcd::g_psd_addr;
        (void)vcd::pbc_list_play(u32(at));
        CheckCurrent(psd);
        (void)posted.Drain();
    }
    vcd::g_pbc_on = 0xFF;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    TaskState();
    if (size == 0 || size > vcd::kPsdBytes) return 0;
    std::vector<u8> psd(data, data + size);
    vcd::g_psd_addr = psd.data();
    vcd::g_psd_read = u32(size);
    std::memset(vcd::g_entry_vcd, 0, sizeof vcd::g_entry_vcd);
    std::memcpy(vcd::g_entry_vcd + vcd::ENTRIES_COUNT, data, std::min<size_t>(size, vcd::kImageBytes - 10));
    vcd::pbc_play_time =
        size >= 4 ? u32(data[0]) << 24 | u32(data[1]) << 16 | u32(data[2]) << 8 | data[3] : 0;
    for (size_t at = 0; at < size; ++at) {
        vcd::PLAY_LIST play;
        vcd::SELECT_LIST select;
        if (vcd::pbcParsePlayList(&play, psd.data() + at) == 0 && play.noi > vcd::kPlayListItems)
            __builtin_trap();
        if (vcd::pbcParseSelectList(&select, psd.data() + at) == 0 && select.nos > vcd::kSelections)
            __builtin_trap();
        vcd::g_current_psd = psd.data() + at;
        (void)vcd::pbc_next_check();
        (void)vcd::pbc_prev_check();
        (void)vcd::pbc_ret_check();
        (void)vcd::pbc_default_check();
        (void)vcd::pbc_loop_jump_chk();
    }
    StartLists(psd);
    vcd::g_current_psd = vcd::g_previous_psd = nullptr;
    vcd::g_psd_addr = nullptr;
    vcd::g_psd_read = 0;
    return 0;
}
