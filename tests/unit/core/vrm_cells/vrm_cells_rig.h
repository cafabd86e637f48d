// The cell half of the DVD-VR navigator on records of the test's own: the
// searches, the reader, stream control and the state machine's neighbours
// are doubles that record what they are asked and answer from the case.
// Exactly one source file of a binary includes this.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <map>
#include <set>
#include <string>
#include <tuple>
#include <vector>

#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/smm/vrm_smm_streams.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "core/vrm/vrm_sru.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_iconfig/audio/pe_iconfig_decoder_audio.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

// Replaces the navigator's neighbours at link time with functions that log their arguments in
// globals and answer from other globals the case fills in. CellRig ties this together: its
// constructor empties the logs, resets the answers and points the global disc handle at the
// records here, and its destructor takes that down again. Because the constructor wipes the
// answers, a case builds the rig first and then sets failures, rates or still locations. The order
// of engine calls can be read from gEngine as text lines.
std::vector<_tagDR_PARAMS_VRM> gPlays;
std::vector<void*> gPlayContexts;
std::vector<u32> gPosted;  // ids of source 1
// Source, id and first argument of each message; the second argument is not kept.
std::vector<std::tuple<u32, u32, uintptr_t>> gPostedAll;
std::vector<u32> gStatus;
std::vector<std::tuple<u32, u32, u32>> gStiAsked;  // (playlist?, number, cell)
std::vector<std::string> gEngine;
// Keyed by type, number and cell. A key that is absent is answered with {0, 1, 0, 0}, so a case
// lists just the cells that differ from that.
std::map<std::tuple<u32, u32, u32>, IFO_CELL_STI> gSti;
u32 gAudio[4] = {4, 2, 0, 0};  // LPCM stereo
u32 gVideo[4] = {0, 0, 0, 0};
u32 gDecoderChannels = 0;
u16 gEpNs = 0;
u64 gStillTime = 0;
std::map<u32, VRM_STILL_VOB_LOC> gStillLoc;
// Non-zero makes VRM_IFO_GetCellStiInfo fail, though the question is still logged in gStiAsked.
u32 gFailLookAhead = 0;
_tagPE_ISTREAMCTRL_PLAYRATE gRate{};
// Copied into the block that PEiStreamCtrlConfigPlayRateParam fills, where it also decides whether
// a skip count is set.
u32 gNewTrickFlag = 0;
// The names looked up are "audio", "video", "still", "add audio" and "saagi"; another spelling
// fails nothing.
std::set<std::string>
    gFail;  // searches that fail in this case  // the trick flag of the rate record asked for next

// The disc handle points straight at these records, so a change made by a case is visible to the
// navigator without a reload.
IFO_CELL_INFO gCell{};
IFO_MVOBI gVob{};
IFO_SVOB_ENT gEnt[12]{};
IFO_SVOGI gSVog{};
IFO_SAAGI gSAag{};

}  // namespace

// ---- doubles ---------------------------------------------------------------

i32 DRPlay(void*, _tagDR_PARAMS_VRM* params, void* context) {
    // The parameters are copied because the caller's block may be gone when the case looks; the
    // context stays a bare pointer, for comparing identity.
    gPlays.push_back(*params);
    gPlayContexts.push_back(context);
    return 0;
}
// The message is logged and goes no further, so a case that wants it handled has to deliver it
// itself.
u32 VRM_SMM_PostMsg(const tagVRM_MSG* msg) {
    if (msg->source == VRM_MSG_SRC_SMM) gPosted.push_back(msg->id);
    gPostedAll.emplace_back(msg->source, msg->id, msg->a1);
    return 0;
}
u32 VrmUsrSendVRMEvent(ZEBU_STATUS_EVENT* record) {
    // The record is left as it came, so gStatus holds the navigator's own codes and not the host's
    // event types.
    gStatus.push_back(static_cast<u32>(record->type));
    return 0;
}
// Take and give succeed without a real semaphore, so these doubles give no exclusion between
// tasks.
bool smmTakeData(void) { return true; }
bool smmGiveData(void) { return true; }
u32 VRM_SMM_SetVideoFormat(u32 flag) {
    gEngine.push_back("format " + std::to_string(flag));
    return 0;
}
extern "C" u32 VRM_SRU_GetAudioAttributes(u32 kind, u32 stream, u8 sti, u32 out[4]) {
    // Logged before the refusal below, so a refused request shows up in gEngine too.
    gEngine.push_back("audio attributes " + std::to_string(kind) + "/" + std::to_string(stream) + "/" +
                      std::to_string(sti));
    if (sti == 0 || gFail.count("audio")) return VRM_SRU_BAD_PARAM;
    for (int i = 0; i < 4; ++i) out[i] = gAudio[i];
    return 0;
}
extern "C" u32 VRM_SRU_GetVideoAttributes(u32, u8 sti, u32 out[4]) {
    // On refusal the output words stay untouched, and STI number 0 is refused whatever the case
    // says.
    if (sti == 0 || gFail.count("video")) return VRM_SRU_BAD_PARAM;
    for (int i = 0; i < 4; ++i) out[i] = gVideo[i];
    return 0;
}
extern "C" u16 VRM_SRU_GetCellEpNs(void) { return gEpNs; }
extern "C" u64 VRM_SRU_GetSVobPbTime(u8) { return gStillTime; }
extern "C" u32 VRM_SRU_UpdateStillCellEntPointInfo(IFO_STILL_EP*) { return 0; }
extern "C" u32 VRM_SRU_StillVobSearch(u8 still, VRM_STILL_VOB_LOC* out) {
    if (gFail.count("still")) return VRM_SRU_BAD_PARAM;
    // Without an entry in gStillLoc, still 5 gets 105 in the second field and 3 in the third. The
    // range test on the next lines keeps still 0 or 13 from indexing outside gEnt; they get type
    // 0.
    const auto it = gStillLoc.find(still);
    // By default a still has the audio type its S_VOG entry says.
    const u32 type = still >= 1 && still <= 12 ? IFO_SVOB_TYPE(&gEnt[still - 1]) : 0u;
    *out = it == gStillLoc.end() ? VRM_STILL_VOB_LOC{type, 100u + still, 3, 0, 0, 0, 0} : it->second;
    return 0;
}
// The answer depends on the unit: unit 2 gives {502, 7}.
extern "C" u32 VRM_SRU_StillAddAudioSearch(u8 unit, VRM_ADD_AUDIO_LOC* out) {
    if (gFail.count("add audio")) return VRM_SRU_BAD_PARAM;
    *out = {500u + unit, 7};
    return 0;
}
extern "C" u32 VRM_IFO_UpdateSAagi(u16) {
    // A failure leaves the handle's earlier pointer in place.
    if (gFail.count("saagi")) return IFO_FAILED;
    gsIfoHandle.psSAagGi = &gSAag;
    return 0;
}
extern "C" u32 VRM_IFO_UpdateSVogi(u16) {
    gsIfoHandle.psSVogGi = &gSVog;
    return 0;
}
extern "C" u32 VRM_IFO_UpdateMVobi(u16) {
    gsIfoHandle.psMVobi = &gVob;
    return 0;
}
// Number 3 answers 13. The cast wraps, so 246 answers 0, which VRM_SRU_GetAudioAttributes above
// refuses.
extern "C" u32 VRM_IFO_GetSAaStiNo(u16 saagi, u8* sti) {
    *sti = static_cast<u8>(saagi + 10);
    return 0;
}
extern "C" u32 VRM_IFO_GetCellStiInfo(u32 type, u8 number, u16 cell, IFO_CELL_STI* out) {
    gStiAsked.emplace_back(type, number, cell);
    if (gFailLookAhead) return IFO_FAILED;
    const auto it = gSti.find({type, number, cell});
    *out = it == gSti.end() ? IFO_CELL_STI{0, 1, 0, 0} : it->second;
    return 0;
}
u32 PEiStreamCtrlGetAudioAttributes(void*, u32, _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* d) {
    // Just the channel count is written; the caller's other fields keep their values.
    d->channels = gDecoderChannels;
    return 0;
}
u32 PEiConfigureAMSetDualMonoMode(void*, u32 mode) {
    gEngine.push_back("dual mono " + std::to_string(mode));
    return 0;
}
i32 PEiStreamCtrlGetRate(void*, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    *rate = gRate;
    return 0;
}
i32 PEiStreamCtrlPrefillParameter(void*, void*, _tagPE_ISTREAMCTRL_INPUT input, u32) {
    gEngine.push_back("prefill " + std::to_string(input));
    return 0;
}
i32 PEiStreamCtrlDemuxAddAudioPS(void*, u32 id, u32 sub, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* a, _tagPE_ISTREAMCTRL_SYNC_MODE,
                                 u32) {
    // Numbers are logged in decimal, so stream 0xBD with sub-stream 0xA0 reads "add audio
    // 189/160".
    gEngine.push_back("add audio " + std::to_string(id) + "/" + std::to_string(sub) + " in " +
                      std::to_string(input) + " type " + std::to_string(type) + " {" +
                      std::to_string(a->samplingFrequency) + "," + std::to_string(a->channels) + "}");
    return 0;
}

i32 PEiStreamCtrlDemuxAddVideoPS(void*, u32 id, u32, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC_MODE, u32,
                                 const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    gEngine.push_back("add video " + std::to_string(id) + " in " + std::to_string(input) + " type " +
                      std::to_string(type));
    return 0;
}
i32 PEiStreamCtrlSetVideoSrcAspectRatio(void*, u32 ratio) {
    gEngine.push_back("aspect " + std::to_string(ratio));
    return 0;
}
i32 PEiStreamCtrlResumeFromIdle(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    gEngine.push_back("resume from idle " + std::to_string(input));
    return 0;
}
i32 PEiStreamCtrlFlush(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    gEngine.push_back("flush " + std::to_string(input));
    return 0;
}
i32 PEiStreamCtrlStillOff(void*) {
    gEngine.push_back("still off");
    return 0;
}
u32 PEiStreamCtrlConfigPlayRateParam(void*, u32 rate, u32 direction, _tagPE_ISTREAMCTRL_PLAYRATE* block) {
    gEngine.push_back("rate param " + std::to_string(rate) + "/" + std::to_string(direction));
    *block = {};
    block->rate = rate;
    block->trickFlag = gNewTrickFlag;
    // Integer division: with the trick flag set, a rate of 16000 gives 2 and a rate of 4000 gives
    // 0.
    block->skipCount = gNewTrickFlag ? rate / 8000 : 0;
    return 0;
}
i32 PEiStreamCtrlSetRate(void*, const _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    gEngine.push_back("set rate " + std::to_string(rate->rate));
    return 0;
}
i32 DRStopStream(void*, _tagDR_STREAM stream) {
    gEngine.push_back("stop stream " + std::to_string(stream));
    return 0;
}

namespace {

// A program disc of `programs` programs, each of `cells` cells, at program 1
// cell 1 of a movie cell, forward at normal speed.
struct CellRig {
    // The parameters are set last, on top of whatever VRM_SPM_Init leaves, and the entry count
    // given to gSVog has to match the length of gEnt.
    explicit CellRig(u8 programs = 3, u16 cells = 2) {
        (void)VRM_SPM_Init();
        gPlays.clear(), gPlayContexts.clear(), gPosted.clear(), gPostedAll.clear(), gStatus.clear(),
            gStiAsked.clear();
        gEngine.clear(), gSti.clear(), gStillLoc.clear();
        gFail.clear(), gFailLookAhead = 0, gNewTrickFlag = 0, gDecoderChannels = 0, gEpNs = 0, gStillTime = 0,
                       gRate = {};
        gAudio[0] = 4, gAudio[1] = 2;
        for (auto& v : gVideo) v = 0;
        gCell = {}, gVob = {}, gSVog = {}, gSAag = {};
        for (auto& e : gEnt) e = {};
        gsIfoHandle.ucPgNs = programs;
        gsIfoHandle.ucPlNs = 1;
        for (u8 i = 0; i < programs; ++i) gsIfoHandle.asPgInfo[i].usCellNs = cells;
        gsIfoHandle.asPlInfo[0].usCellNs = 4;
        gsIfoHandle.asMVobSti[0][2] = 1;  // one audio stream
        gsIfoHandle.asMVobSti[1][2] = 2;
        gVob.ucMVobStiNo = 1;
        gsIfoHandle.psCellInfo = &gCell;
        gsIfoHandle.psMVobi = &gVob;
        gSVog.ucSVobNs = 12;
        gSVog.psEnt = gEnt;
        gsIfoHandle.psSVogGi = &gSVog;
        // Parameters 31 and 32 mean rate 1000 forward, and 34 in parameter 38 means that no status
        // waits for the host.
        Set({{1, 1}, {3, 1}, {10, 1}, {31, 1000}, {32, 1}, {33, 0}, {38, 34}});
    }
    ~CellRig() {
        for (auto& c : gsSmmHandle.asCtx) {
            // Whatever hangs on psEp or psEntry is freed here, so a case that puts an array of its
            // own there must take it off before the rig ends.
            OS_MemFree(c.sMovie.psEp);
            OS_MemFree(c.sStill.psEp);
        }
        for (auto& t : gsSmmHandle.asTrick) OS_MemFree(t.psEntry);
        // Zeroing after the frees keeps a later rig in the same binary from freeing the same
        // pointers again.
        std::memset(static_cast<void*>(gsSmmHandle.asCtx), 0, sizeof gsSmmHandle.asCtx);
        std::memset(static_cast<void*>(gsSmmHandle.asTrick), 0, sizeof gsSmmHandle.asTrick);
        // The disc handle outlives the rig, so pointers and counts go back to nothing for
        // whichever test comes next.
        gsIfoHandle.psCellInfo = nullptr, gsIfoHandle.psMVobi = nullptr, gsIfoHandle.psSVogGi = nullptr;
        gsIfoHandle.psSAagGi = nullptr;
        gsIfoHandle.ucPgNs = 0, gsIfoHandle.ucPlNs = 0;
    }
    // A copy's destructor would empty the shared handles while the first rig is still in use.
    CellRig(const CellRig&) = delete;
    CellRig& operator=(const CellRig&) = delete;

    static void Set(std::initializer_list<std::pair<u32, u64>> params) {
        for (auto [id, value] : params) VRM_SPM_SetParam(id, value);
    }
    // A still cell over entries first..last of the S_VOG; `erased` entries
    // carry the erased mark, every entry is of audio type `type`.
    static void StillCell(u8 first, u8 last, std::initializer_list<u8> erased = {}, u8 type = 0) {
        gCell.ucCellType = 0x20;
        gCell.ucFirstSVob = first;
        gCell.ucLastSVob = last;
        // The audio type sits in the top two bits: type 1 stores 0x40, type 3 stores 0xC0. The
        // assignment also wipes earlier erased marks, which is why the marks are added after it.
        for (auto& e : gEnt) e.ucType = static_cast<u8>(type << 6);
        // Entry numbers start at 1, so erasing 3 marks gEnt[2]; 0 or anything above 12 would fall
        // outside the array.
        for (u8 s : erased) gEnt[s - 1].ucType |= IFO_SVOB_ERASED;
        Set({{4, 1}, {9, first}, {11, 1}});
    }
};

}  // namespace
