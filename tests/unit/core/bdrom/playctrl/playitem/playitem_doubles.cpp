// The stand-ins of playitem_doubles.h; they take the place of the library's
// functions in this test binary.
#include "playitem_doubles.h"

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_stream_entries.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "doubles/next_symbol.h"
#include "usrapi/usrapi.h"

namespace pidoubles {
namespace {
Script gScript;
Record gRecord;
}  // namespace

Script& script() { return gScript; }
Record& record() { return gRecord; }
// Puts back the defaults: calls succeed, there is no next item (65535) and the real reader is not
// used. References to elements of the record's vectors don't outlive this call.
void Reset() {
    gScript = {};
    gRecord = {};
}

// Integer division rounds the skip down: 4000 gives trickFlag 1 and skipCount 3, 2500 gives 1 and
// 1, and exactly 2000 still gives 0 for both.
_tagPE_ISTREAMCTRL_PLAYRATE RateBlock(u32 rate, u32 direction) {
    _tagPE_ISTREAMCTRL_PLAYRATE b{};
    b.direction = direction;
    b.rate = rate;
    b.trickFlag = rate > 2000 ? 1 : 0;
    b.skipCount = rate > 2000 ? rate / 1000 - 1 : 0;
    return b;
}

}  // namespace pidoubles

using pidoubles::gRecord;
using pidoubles::gScript;

i32 DRPlay(void* handle, _tagDR_PARAMS_BDROM* params, void* context) {
    using Play = i32 (*)(void*, _tagDR_PARAMS_BDROM*, void*);
    // The function has C++ linkage, so it is looked up by its mangled name, which encodes the
    // parameter types; a changed signature needs a changed string.
    static const auto real = NextSymbol<Play>("_Z6DRPlayPvP19_tagDR_PARAMS_BDROMS_");
    // The names are copied as five characters, since the pointers inside the copied params may not
    // outlive the call. A null name becomes an empty string, because std::string can't be built
    // from a null pointer.
    pidoubles::Play p{
        *params, std::string(params->clipName ? params->clipName : "", params->clipName ? 5 : 0),
        params->dependentClipName ? std::string(params->dependentClipName, 5) : std::string(), context};
    gRecord.plays.push_back(p);
    return gScript.realReader ? real(handle, params, context) : gScript.drPlay;
}

extern "C" i32 DRQueueControl(void* handle, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    static const auto real = NextSymbol<i32 (*)(void*, _tagDR_STREAM, tagDR_QUEUE_CMD)>("DRQueueControl");
    if (gScript.realReader) return real(handle, stream, command);
    if (command == DR_QUEUE_ENABLE) gRecord.enabledQueues.push_back(stream);
    return 0;
}

extern "C" i32 PEiStreamCtrlPrefill(void*, _tagPE_ISTREAMCTRL_INPUT input, u32 wait) {
    const u32 q = static_cast<u32>(input);
    // The pending word is sampled inside the call, which shows whether the caller set it
    // beforehand; 0xFF means there was no handle.
    gRecord.prefills.push_back({q, wait, PbcGetHandle() ? PbcGetHandle()->prefillPending[q].load() : 0xFFu});
    return gScript.prefill;
}

extern "C" i32 PEiStreamCtrlSendIGCmd(void*, const PEStreamCtrlIgCommand* command) {
    gRecord.igCommands.push_back(command->command);
    return gScript.igCommand;
}

extern "C" u32 PEiStreamCtrlConfigPlayRateParam(void*, u32 rate, u32 direction,
                                                _tagPE_ISTREAMCTRL_PLAYRATE* block) {
    gRecord.rates.emplace_back(rate, direction);
    *block = pidoubles::RateBlock(rate, direction);
    return 0;
}

extern "C" i32 UsrEventHandler(ZEBU_STATUS_EVENT* event) {
    gRecord.statusEvents.push_back(event->type << 16 | static_cast<u32>(event->p1));
    return 0;
}

bool PbcRaiseEvent(tagPBC_HANDLE*, PLAYCTRL_EVENT event, void* data) {
    // The value is read through the pointer at once; a null pointer is recorded as 0 and looks the
    // same as a zero value.
    gRecord.events.push_back({event, data ? *static_cast<u32*>(data) : 0});
    return true;
}

// A 2D presentation: the entry of the stream itself.
int PbcPLCtrlGetGraphicsPresentation(tagPBC_HANDLE*, u32 kind, u16 playItem, u32 stream,
                                     tagPBC_GRAPHICS_PRESENTATION* out, u32) {
    tagPLAYITEM_db* item = nullptr;
    if (gScript.graphics != 0 || MPLSGetPlayItem(playItem, &item) != 0) return -1;
    *out = {};
    // A stream without an entry fails with -1 after out has been filled, whereas a scripted
    // failure or an unknown item leaves out untouched.
    out->first = PbcStreamEntry(*item, kind, stream);
    out->offsetId = 255;
    return out->first ? 0 : -1;
}

int PbcPLCtrlConfigPrimaryAudio(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    gRecord.configs.push_back({"audio", playItem, stream});
    return gScript.config;
}

int PbcPLCtrlConfigPGandTextST(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    gRecord.configs.push_back({"pg", playItem, stream});
    return gScript.config;
}

int PbcPLCtrlConfigIG(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    gRecord.configs.push_back({"ig", playItem, stream});
    return gScript.config;
}

u16 PbcPLCtrlGetNextPlayitem(tagPBC_HANDLE*, u16, u32) { return gScript.next; }

int PbcPLCtrlPlaylistComplete(tagPBC_HANDLE*, u32 reason, u16, u32) {
    gRecord.completions.push_back(reason);
    return 0;
}

u32 PbcPLCtrlDoPlaySSVideo(u8) { return gScript.stereoscopic; }
