// The reader's and the presentation engine's events, on their own tasks:
// they post to "NavTask", report to the host, or parse a NAV pack into
// nvpck; they never call back into the reader, and into the engine only to
// run it.
#include <algorithm>

#include "core/dvd/app/dvd_app.h"
#include "core/dvd/app/dvd_app_shared.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/navpack/parstask.h"
#include "core/dvd/pgc/pgc_play.h"
#include "core/dvd/streams/hw_init.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/trickmode/trickmode.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kDrEventCodes = 6;
constexpr u32 kReadErrorWord = 19;
constexpr u32 kPeEventInvalid = 0x80000001;
constexpr u32 kPeAnswerBeginOfStream = 4;
constexpr u32 kPeAnswerSeamlessStcBreak = 16;
constexpr u8 kCellSeamless = 0x08;
constexpr u8 kCellStcDiscontinuity = 0x02;
constexpr u8 kCellStillEachVobu = 0x40;
constexpr u32 kNoSearchPointer = 0x3FFFFFFF;
constexpr u32 kSyncInPreviousVobu = 0x80000000;
// The forward search pointers of nv_pck_buf: 2, 6, 10, 20 and 60 VOBUs ahead
// (entry 0 is the next video VOBU, entries 1 to 19 are 240, 120, 60, 20, 15,
// 14, ... 1 VOBUs ahead).
constexpr u32 kForwardSearch[kNvPckBufEntries] = {18, 14, 10, 4, 3};

// Counts the callback as under way while it may touch the queue or nvpck_sem.
class InFlight {
public:
    InFlight() { ++dvdCallbacksInFlight; }
    ~InFlight() { --dvdCallbacksInFlight; }
    InFlight(const InFlight&) = delete;
    InFlight& operator=(const InFlight&) = delete;
};

bool Post(u32 id, uintptr_t p1, uintptr_t p2, i32 timeout) {
    const tagNAV_MSG message{id, p1, p2, 0};
    return OS_MsgQSend(queue_nav.load(), &message, sizeof message, timeout, 0) == 0;
}

void LogPostFailure(int line) { AppLog("\nOS_MsgQSend FAILURE, %s, %d\n\n", kDvdAppFile, line); }

// The NAV pack's address, or the VOBU that holds the current sub-picture's
// start when the DSI says it began in an earlier one.
u32 ResumeAddress() {
    u32 lbn = nvpck.dsi.nv_pck_lbn;
    const u32 sync = nvpck.dsi.sp_synca[spu_get_id() & 31];
    // A disc's offset larger than the address would wrap to a sector far away.
    if (sync & kSyncInPreviousVobu && (sync & ~kSyncInPreviousVobu) <= lbn)
        lbn -= sync & ~kSyncInPreviousVobu;
    return lbn;
}

void TakeParsedPack() {
    const NV_DSI& dsi = nvpck.dsi;
    if (dsi.vobu_ref_ea[0] || dsi.vobu_ref_ea[1] || dsi.vobu_ref_ea[2]) valid_lbn_for_rsm = ResumeAddress();
    if (disc_error_count.load() && nv_pck_buf[0] < dsi.nv_pck_lbn) disc_error_count = 0;
    for (u32 i = 0; i < kNvPckBufEntries; ++i) {
        const u32 ahead = dsi.vobu_srch[kForwardSearch[i]] & kNoSearchPointer;
        nv_pck_buf[i] = dsi.nv_pck_lbn + (ahead == kNoSearchPointer ? 0 : ahead);
    }
    if (!Post(NAV_MSG_NAV_PACK, 0, 0, OS_NO_WAIT)) LogPostFailure(__LINE__);
}

// True when the VOBU ends its VOB and the next cell joins it seamlessly
// across an STC discontinuity, so that the engine must prepare for it.
bool SeamlessStcBreakFollows() {
    if (nvpck.pci.vobu_e_ptm != nvpck.dsi.vob_v_e_ptm) return false;
    const u32 cell = next_cell.load();
    const u32 cells = std::min<u32>(pgc_gi.number_of_cells, kMaxCells);
    if (cell == 0 || cell >= cells) return false;  // no current cell, or no next one
    const C_PBI& current = c_pbi[cell - 1];
    if (current.still_time != 0 || current.category[1] & kCellStillEachVobu) return false;
    const u8 next = c_pbi[cell].category[0];
    return (next & kCellSeamless) && (next & kCellStcDiscontinuity);
}

u32 OnNavPack(const tagPE_CONSUMER_EVENT_NAV_PACK* pack) {
    if (clear_search.load() == 1) {
        prev_ptt_count = 0;
        DvdAppReport(USR_EVENT_SEARCH_DONE, playback_mode != 0 ? 1 : 0, __LINE__);
        clear_search = 0;
        skip_flag = 0;
    }
    if (skip_expire.load() == kDeadlineDisarmed && nav_pack_abort.load() != 1 &&
        OS_SemTakeTrack(nvpck_sem.load(), OS_WAIT_FOREVER, kDvdAppFile, __LINE__) == 0) {
        if (parse_nvpck(pack->pci, pack->dsi) != 1) TakeParsedPack();
        OS_SemGive(nvpck_sem.load());
    }
    if (last_vobu_mode.load() == 4) return 0;
    return SeamlessStcBreakFollows() ? kPeAnswerSeamlessStcBreak : 0;
}

// The engine's record of an event, or null (logged with `line`).
template <class Record>
const Record* RecordOf(void* data, int line) {
    if (!data) AppLog("%s, %d: FAILED -- NULL POINTER\n", kDvdAppFile, line);
    return static_cast<const Record*>(data);
}

}  // namespace

extern "C" u32 dvdDREventCallback(void*, _tagDR_EVENT_CODE code, void*) {
    if (code >= kDrEventCodes) {
        AppLog("%s, %d: DR_EVENT_CODE_INVALID\n", kDvdAppFile, __LINE__);
        return static_cast<u32>(-1);
    }
    InFlight inFlight;
    if (fKillNavTasks.load() == 1) return 0;
    switch (code) {
        case DR_EVENT_ERROR:
            if (!Post(NAV_MSG_READ_ERROR, kReadErrorWord, 0, OS_NO_WAIT)) LogPostFailure(__LINE__);
            DvdAppReport(USR_EVENT_READ_ERROR, kReadErrorWord, __LINE__);
            return 0;
        case DR_EVENT_NONE:
        case DR_EVENT_COMMAND_TAKEN:
        case DR_EVENT_COMMAND_ERROR:
            return 0;
        default:
            AppLog("%s, %d: Unknown DR event = %d\n", kDvdAppFile, __LINE__, static_cast<int>(code));
            return 0;
    }
}

extern "C" u32 dvdPEEventCallback(void*, u64 event, void* data) {
    if (event >> 32 || event > 0x80000000ULL) {
        AppLog("%s, %d: PE_EVENT_INVALID\n", kDvdAppFile, __LINE__);
        return kPeEventInvalid;
    }
    InFlight inFlight;
    if (fKillNavTasks.load() == 1) return 0;
    switch (event) {
        case PE_EVENT_ASYNC_PREFILL:
            PEiStreamCtrlRun(tPE);
            return 0;
        case PE_EVENT_BEG_OF_STREAM:
            return kPeAnswerBeginOfStream;
        case PE_EVENT_STREAM_HOOK: {
            // "NavTask" may set another wait meanwhile: only the hook's own wait ends here.
            u8 hook = 4;
            (void)WAIT_NEXT_CMD.compare_exchange_strong(hook, 0);
            return 0;
        }
        case PE_EVENT_END_OF_STREAM: {
            const auto* end = RecordOf<tagPE_CONSUMER_EVENT_STREAM>(data, __LINE__);
            if (end && !Post(NAV_MSG_LAST_DATA, reinterpret_cast<uintptr_t>(end->context), end->input,
                             OS_WAIT_FOREVER))
                LogPostFailure(__LINE__);
            return 0;
        }
        case PE_EVENT_DECODE_DONE: {
            const auto* done = RecordOf<tagPE_CONSUMER_EVENT_DECODE_DONE>(data, __LINE__);
            if (done && !Post(NAV_MSG_DECODE_DONE, done->value, done->input, OS_WAIT_FOREVER))
                LogPostFailure(__LINE__);
            return 0;
        }
        case PE_EVENT_BOS_HOLD: {
            const auto* hold = RecordOf<tagPE_CONSUMER_EVENT_STREAM>(data, __LINE__);
            if (!hold) return 0;
            if (!Post(NAV_MSG_DECODER_IDLE_END, reinterpret_cast<uintptr_t>(hold->context), hold->input,
                      OS_WAIT_FOREVER)) {
                AppLog("*** ERROR: %s() - line %d\n", "dvdPEEventCallback", __LINE__);
                return kPeEventInvalid;
            }
            return 0;
        }
        case PE_EVENT_NAV_PACK: {
            const auto* pack = RecordOf<tagPE_CONSUMER_EVENT_NAV_PACK>(data, __LINE__);
            return pack ? OnNavPack(pack) : 0;
        }
        default:
            AppLog("%s, %d: Unknown PE event = %d\n", kDvdAppFile, __LINE__, static_cast<int>(event));
            return 0;
    }
}
