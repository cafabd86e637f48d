// Thumbnails: a request opens the engine's capture path, has the reader
// deliver the range that holds the program's or playlist's picture, and is
// answered once, with 32 when the engine decoded the picture into the
// caller's buffer, else 33.
//
// Requests alternate between two slots (parameter 44 names the current one):
// a slot's address is the play context of its capture, so an answer that
// arrives after a newer request started still finds its own request. A new
// request first answers a still-open older one with 33, and whoever takes a
// slot's answered flag (by compare-and-swap) sends the one answer; any later
// event for it is dropped as a duplicate.
#include <array>
#include <atomic>
#include <mutex>
#include <optional>

#include "core/vrm/pbm/src/vrm_pbm_internal.h"
#include "core/vrm/pbm/src/vrm_pbm_thumbnail_starts.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_spm.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

namespace {

constexpr u32 kSlotParam = 44;
constexpr u32 kProgram = 0, kPlaylist = 1;
constexpr u32 kVideoStreamId = 0xE0;

// Its fields are written by the starting task while an answer may read an
// older request's: each is atomic, and `answered` orders them.
struct ThumbnailSlot {
    std::atomic<u8> number{0};
    std::atomic<u32> kind{0};
    std::atomic<void*> context{nullptr};
    std::atomic<u32> answered{1};  // 0 open; no request is open at first
};

std::array<ThumbnailSlot, 2> gSlots;

// The messages of one kind's start.
struct StartTexts {
    const char* noPosition;
    const char* noAttributes;
};

constexpr StartTexts kProgramTexts{"VRM_PBM_PlayPgThumbnail(): VRM_SRU_GetThumbnailInfo() API Failed ",
                                   "VRM_PBM_PlayPgThumbnail():VRM_SRU_GetVideoAttributes() API Failed  "};
constexpr StartTexts kPlaylistTexts{"VRM_PBM_PlayPlThumbnail():VRM_SRU_GetThumbnailInfo() API Failed  ",
                                    "VRM_PBM_PlayPlThumbnail(): VRM_SRU_GetVideoAttributes() API Failed"};

// Written on "VRMThread" by a start, taken on the host's thread by a close.
std::mutex gInterruptedLock;
std::optional<tagVRM_RESUME_INFO> gInterrupted;

bool NoteInterruptedPlay() {
    std::lock_guard lock(gInterruptedLock);
    gInterrupted.reset();
    tagVRM_PLAY_INFO info{};
    if (VRM_SMM_GetState(VRM_SMM_VAR_MAIN) != VRM_SMM_STATE_PLAY || VRM_SMM_GetCurPlayInfo(&info) != VRM_OK)
        return false;
    tagVRM_RESUME_INFO where{};
    where.ulPosition = info.ucPlaylist | (static_cast<u32>(info.ucProgram) << 8);
    where.ullTime = info.ullTime;
    where.ulScope = info.ulScope;
    gInterrupted = where;
    return true;
}

// Requests queued and not yet started: what a cancel waits for.
std::atomic<u32> gPending{0};
constexpr u32 kStartWaitMsec = 1000, kStartPollMsec = 5;

// One request fewer pending; never below none (a start not queued through
// the application interface was never counted).
void OneStarted() {
    u32 pending = gPending.load();
    while (pending != 0 && !gPending.compare_exchange_weak(pending, pending - 1)) {
    }
}

// Counts a start when it is done, whichever way it ends.
struct StartCounted {
    StartCounted() = default;
    StartCounted(const StartCounted&) = delete;
    StartCounted& operator=(const StartCounted&) = delete;
    ~StartCounted() { OneStarted(); }
};

ThumbnailSlot& CurrentSlot() { return gSlots[VRM_SPM_GetParam(kSlotParam) & 1u]; }

ThumbnailSlot* SlotOf(void* context) {
    for (ThumbnailSlot& slot : gSlots)
        if (context == &slot) return &slot;
    return nullptr;
}

// The slot's one answer, when it is still open; 1 when sending it failed.
u32 Answer(ThumbnailSlot& slot, u32 code) {
    u32 open = 0;
    if (!slot.answered.compare_exchange_strong(open, 1, std::memory_order_acq_rel)) {
        AppLog("%s: ***** Drop duplicated Event Message ***** \n", "pbmHandleThumbnailEvent");
        return 0;
    }
    const u32 failed = VrmSendStatus(code, slot.kind.load(), slot.number.load(),
                                     reinterpret_cast<uintptr_t>(slot.context.load()));
    return failed != 0 ? 1u : 0u;
}

void AnswerIfOpen(ThumbnailSlot& slot, u32 code) {
    if (slot.answered.load(std::memory_order_acquire) == 0) (void)Answer(slot, code);
}

ThumbnailSlot& OpenSlot(u32 kind, const tagVRM_THUMBNAIL_REQUEST& request) {
    AnswerIfOpen(CurrentSlot(), VRM_STATUS_THUMBNAIL_FAILED);
    const u32 index = (VRM_SPM_GetParam(kSlotParam) & 1u) ^ 1u;
    ThumbnailSlot& slot = gSlots[index];
    slot.number = request.ucNumber;
    slot.kind = kind;
    slot.context = request.pContext;
    slot.answered.store(0, std::memory_order_release);
    VRM_SPM_SetParam(kSlotParam, index);
    return slot;
}

void FillReaderRequest(_tagDR_PARAMS_VRM& request, const VRM_THUMBNAIL_INFO& position) {
    request.stream = 0;
    if (position.ulCellType == IFO_CELL_STILL) {
        request.playType = 1;
        request.startSector = position.ulStillAddr;
        request.sectorExtent = static_cast<u32>(position.ullTime);  // the still's video part, in sectors
        return;
    }
    request.playType = 0;
    request.startSector = position.ulVobuAddr;
    request.sectorExtent = position.ulVobuRefEnd;
    request.startTime = position.ullTime;
    request.endTime = position.ullTimeEnd;
}

// 1 and the request answered with 33 when the capture could not start.
u32 Start(u32 kind, const tagVRM_THUMBNAIL_REQUEST* request, const StartTexts& texts) {
    const StartCounted counted;
    if (!request) return 1;
    ThumbnailSlot& slot = OpenSlot(kind, *request);
    const auto fail = [&slot] {
        AnswerIfOpen(slot, VRM_STATUS_THUMBNAIL_FAILED);
        return 1u;
    };
    VRM_THUMBNAIL_INFO position{};
    if (VRM_SRU_GetThumbnailInfo(kind, request->ucNumber, &position) != VRM_SRU_OK) {
        AppLog("%s", texts.noPosition);
        return fail();
    }
    u32 attributes[4] = {};
    if (VRM_SRU_GetVideoAttributes(position.ulCellType, position.ucStiNo, attributes) != VRM_SRU_OK) {
        AppLog("%s", texts.noAttributes);
        return fail();
    }
    // The reader may hold the cut-off play's next cells, which it would
    // deliver ahead of the thumbnail's range, to the capture: more than its
    // buffer takes, all for nothing.
    if (NoteInterruptedPlay()) (void)DRStop(gsVrmHandle.pvDr);
    _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE picture{request->pBuffer, request->ulBufferSize, request->ausSize[0],
                                               request->ausSize[1]};
    const auto videoType = static_cast<_tagPE_ISTREAMCTRL_VIDEO_TYPE>(smmVideoType(attributes[1]));
    if (PEiStreamCtrlOpenCaptureVideoPS(gsVrmHandle.pvPe, &picture, kVideoStreamId, static_cast<u32>(-1),
                                        PE_ISTREAMCTRL_INPUT_MAIN, videoType) != 0)
        return fail();
    _tagDR_PARAMS_VRM read{};
    FillReaderRequest(read, position);
    if (DRPlay(gsVrmHandle.pvDr, &read, &slot) != 0) return fail();
    if (PEiStreamCtrlRun(gsVrmHandle.pvPe) != 0) return fail();
    return 0;
}

}  // namespace

u32 VRM_PBM_PlayPgThumbnail(const tagVRM_THUMBNAIL_REQUEST* request) {
    return Start(kProgram, request, kProgramTexts);
}

u32 VRM_PBM_PlayPlThumbnail(const tagVRM_THUMBNAIL_REQUEST* request) {
    return Start(kPlaylist, request, kPlaylistTexts);
}

void VRM_PBM_ThumbnailQueued(void) { gPending.fetch_add(1); }
void VRM_PBM_ThumbnailNotQueued(void) { OneStarted(); }

void VRM_PBM_AwaitThumbnailStarts(void) {
    for (u32 waited = 0; gPending.load() != 0 && waited < kStartWaitMsec; waited += kStartPollMsec)
        OS_TaskDelayMsec(kStartPollMsec);
    if (gPending.load() == 0) return;
    AppLog("VRM_UOP_CancelThumbnail(): a queued thumbnail request did not start within a second");
    gPending.store(0);
}

bool VRM_PBM_TakeInterruptedPlay(tagVRM_RESUME_INFO* out) {
    std::lock_guard lock(gInterruptedLock);
    if (!gInterrupted || !out) return false;
    *out = *gInterrupted;
    gInterrupted.reset();
    return true;
}

u32 pbmHandleThumbnailEvent(u32 event, u32, void* context) {
    ThumbnailSlot* slot = SlotOf(context);
    if (event == PE_EVENT_THUMBNAIL_FAILED) {
        if (!slot && context) return 0;  // another play's
        return Answer(slot ? *slot : CurrentSlot(), VRM_STATUS_THUMBNAIL_FAILED);
    }
    if (event == PE_EVENT_THUMBNAIL_DONE && slot) return Answer(*slot, VRM_STATUS_THUMBNAIL_READY);
    return 0;
}
