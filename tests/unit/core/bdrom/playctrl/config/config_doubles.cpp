// The recording doubles of config_doubles.h.
#include "config_doubles.h"

#include <mutex>

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace cfgdoubles {
namespace {
// Each stream-control and output-configuration double turns its arguments into a list of numbers
// and hands them to Record, which stores them under a short name and answers from the script.
// Getter doubles also fill the caller's output from the script, but only when their answer is 0.
// Tests set the script first, run the code under test, then read the list back through Calls,
// CallsOf or Names. Script and list are shared by the whole test binary, so they carry over
// between tests until Reset.
std::mutex g_mutex;
Script g_script;
// Kept in order of arrival, which lets tests compare sequences as well as contents.
std::vector<Call> g_calls;
}  // namespace

// Script and list change under one lock, so no record can fall between the new script and the
// cleared list. The default argument gives a script in which nothing fails.
void Reset(const Script& script) {
    std::lock_guard lock{g_mutex};
    g_script = script;
    g_calls.clear();
}
// Gives the live script, so a test can change one answer midway and keep the calls recorded so
// far, which Reset would drop.
Script& Current() { return g_script; }
// Returns a copy; later calls do not change what a test already holds.
std::vector<Call> Calls() {
    std::lock_guard lock{g_mutex};
    return g_calls;
}
// Filters the copy that Calls makes and takes no lock itself. Holding g_mutex here while calling
// Calls would lock a non-recursive mutex twice.
std::vector<Call> CallsOf(const std::string& name) {
    std::vector<Call> out;
    for (const Call& c : Calls())
        if (c.name == name) out.push_back(c);
    return out;
}
std::vector<std::string> Names() {
    std::vector<std::string> out;
    for (const Call& c : Calls()) out.push_back(c.name);
    return out;
}

}  // namespace cfgdoubles

namespace {

// Records the call; its answer is 0, or PE_FAILURE when the script fails it.
u32 Record(const char* name, std::vector<i64> args) {
    std::lock_guard lock{cfgdoubles::g_mutex};
    // Stored before the script is consulted, so a call that is made to fail still appears in the
    // list. Tests can therefore tell a refused call from one that was never made.
    cfgdoubles::g_calls.push_back({name, std::move(args)});
    return cfgdoubles::g_script.failing.count(name) ? u32{PE_FAILURE} : 0;
}
// For the functions that answer a signed status; a scripted PE_FAILURE comes back converted to
// i32.
i32 RecordI(const char* name, std::vector<i64> args) {
    return static_cast<i32>(Record(name, std::move(args)));
}

// A null rectangle becomes the single number -1 instead of four numbers, so it stays visible in
// the record and does not crash the double.
std::vector<i64> Rect(const _tagPE_ICONFIGURE_RECT* r) {
    return r ? std::vector<i64>{r->x, r->y, r->width, r->height} : std::vector<i64>{-1};
}

}  // namespace

// Answers by kind alone and leaves no record, so reader lookups never disturb a comparison of
// calls. Searching with find keeps a missing kind from being added to the map with stream 0. It
// stands outside the extern "C" block to match its C++ linkage.
u32 PbcPLCtrlGetDRStreamType(tagPBC_HANDLE*, u32 kind, u16, u32) {
    const auto& streams = cfgdoubles::g_script.readerStream;
    const auto found = streams.find(kind);
    return found != streams.end() ? found->second : PBC_DR_STREAM_NONE;
}

extern "C" {

// The attributes pointer is neither read nor recorded, so tests cannot see video attributes
// through this double.
i32 PEiStreamCtrlDemuxAddVideoTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_VIDEO_TYPE type, _tagPE_ISTREAMCTRL_SYNC_MODE sync,
                                 u32 value, const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return RecordI("AddVideoTS", {pid, input, type, sync, value});
}
// Record order: PID, reserved word, dependent PID, input, type, sync, value. The input therefore
// stands fourth here, but second in the plain video record.
i32 PEiStreamCtrlDemuxAddSSVideoTS(void*, u32 pid, u32 reserved, u32 dependentPid,
                                   _tagPE_ISTREAMCTRL_INPUT input, _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                   _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 value,
                                   const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return RecordI("AddSSVideoTS", {pid, reserved, dependentPid, input, type, sync, value});
}
i32 PEiStreamCtrlDemuxAddSecondaryVideoTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                          _tagPE_ISTREAMCTRL_VIDEO_TYPE type,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 value,
                                          const _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) {
    return RecordI("AddSecondaryVideoTS", {pid, input, type, sync, value});
}
// Audio records: PID, input, type, sampling frequency, channels, fifth word, sync, value.
i32 PEiStreamCtrlDemuxAddAudioTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                 _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* a,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 value) {
    // The attributes are dereferenced without a check, so callers must pass a record. Only the
    // three fields listed here can be verified by a test.
    return RecordI("AddAudioTS",
                   {pid, input, type, a->samplingFrequency, a->channels, a->rateA, sync, value});
}
i32 PEiStreamCtrlDemuxAddSecondaryAudioTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                          _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                          const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* a,
                                          _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 value) {
    // Same layout as the primary record under another name, so one table of cases can describe
    // both.
    return RecordI("AddSecondaryAudioTS",
                   {pid, input, type, a->samplingFrequency, a->channels, a->rateA, sync, value});
}
i32 PEiStreamCtrlDemuxAddPGTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input) {
    return RecordI("AddPGTS", {pid, input});
}
i32 PEiStreamCtrlDemuxAddIGTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input) {
    return RecordI("AddIGTS", {pid, input});
}
// The dependent stream is recorded with its own input, since it need not come from the same one as
// the first PID.
i32 PEiStreamCtrlDemuxAddSSPGTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 offsetId,
                                u32 dependentPid, _tagPE_ISTREAMCTRL_INPUT dependentInput) {
    return RecordI("AddSSPGTS", {pid, input, offsetId, dependentPid, dependentInput});
}
i32 PEiStreamCtrlDemuxAddSSIGTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 offsetId,
                                u32 dependentPid, _tagPE_ISTREAMCTRL_INPUT dependentInput) {
    return RecordI("AddSSIGTS", {pid, input, offsetId, dependentPid, dependentInput});
}
// Subtitle records: PID, input, encoding, time base, (offset id,) region-offset word.
i32 PEiStreamCtrlDemuxAddSubtextTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 encoding, u32 timeBase,
                                   const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* a) {
    return RecordI("AddSubtextTS", {pid, input, encoding, timeBase, a->regionOffsetFlag});
}
// The offset id goes in before the region-offset word, so that word is the sixth number here and
// the fifth in the flat subtitle record.
i32 PEiStreamCtrlDemuxAddSSSubtextTS(void*, u32 pid, _tagPE_ISTREAMCTRL_INPUT input, u32 encoding,
                                     u32 timeBase, u8 offsetId,
                                     const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* a) {
    return RecordI("AddSSSubtextTS", {pid, input, encoding, timeBase, offsetId, a->regionOffsetFlag});
}
// The removal doubles record an empty argument list, because the handle is their only parameter
// and handles are left out.
i32 PEiStreamCtrlDemuxRemoveAudio(void*) { return RecordI("RemoveAudio", {}); }
i32 PEiStreamCtrlDemuxRemoveSecondaryAudio(void*) { return RecordI("RemoveSecondaryAudio", {}); }
i32 PEiStreamCtrlDemuxRemovePG(void*) { return RecordI("RemovePG", {}); }
i32 PEiStreamCtrlDemuxRemoveIG(void*) { return RecordI("RemoveIG", {}); }
i32 PEiStreamCtrlDemuxRemoveSubtext(void*) { return RecordI("RemoveSubtext", {}); }
i32 PEiStreamCtrlDemuxRemoveSecondaryVideo(void*) { return RecordI("RemoveSecondaryVideo", {}); }
i32 PEiStreamCtrlSetVideoSrcFormat(void*, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    return RecordI("SetVideoSrcFormat", {format});
}
i32 PEiStreamCtrlSetSecondaryVideoSrcFormat(void*, _tagPE_ICONFIGURE_VIDEO_FORMAT format) {
    return RecordI("SetSecondaryVideoSrcFormat", {format});
}
i32 PEiStreamCtrlSetVideoSrcAspectRatio(void*, u32 ratio) {
    return RecordI("SetVideoSrcAspectRatio", {ratio});
}
i32 PEiStreamCtrlStop(void*, u32 mode) { return RecordI("Stop", {mode}); }

u32 PEiConfigureSetAspectRatio(void*, _tagPE_ICONFIGURE_ASPECT_RATIO aspect, u32 deferred) {
    return Record("SetAspectRatio", {aspect, deferred});
}
u32 PEiConfigureScaleSourceWindowToDestination(void*, u32 primary, const _tagPE_ICONFIGURE_RECT* src,
                                               const _tagPE_ICONFIGURE_RECT* dst) {
    // Braces make this a vector holding the one value primary; parentheses would make a vector of
    // that many zeros. With a null source and a destination of 0, 0, 1920, 1080 the record reads
    // primary, -1, 0, 0, 1920, 1080.
    std::vector<i64> args{primary};
    for (i64 v : Rect(src)) args.push_back(v);
    for (i64 v : Rect(dst)) args.push_back(v);
    return Record("Scale", args);
}
u32 PEiConfigureShowSubPic(void*) { return Record("ShowSubPic", {}); }
u32 PEiConfigureHideSubPic(void*) { return Record("HideSubPic", {}); }
u32 PEiConfigureDisableForcedSubPics(void*) { return Record("DisableForcedSubPics", {}); }
u32 PEiConfigureGetSSMode(void*, u8* mode) {
    const u32 status = Record("GetSSMode", {});
    // On a scripted failure the caller's variable keeps its old value, so a test can notice code
    // that uses the mode without checking the status.
    if (status == 0) *mode = cfgdoubles::g_script.ssMode;
    return status;
}
u32 PEiConfigureSetSSMode(void*, u8 mode, u8 flag) { return Record("SetSSMode", {mode, flag}); }
u32 PEiConfigureSetMetadataOffsetId(void*, tag_PE_PRESENTATION_PLANE plane, u8 id) {
    return Record("SetMetadataOffsetId", {plane, id});
}
u32 PEiConfigureSetSSConfiguration(void*, tag_PE_PRESENTATION_PLANE plane, const tag_PE_SS_CONFIG* c) {
    // Flattens the configuration into numbers, so tests compare values and never a pointer into
    // the caller's memory.
    return Record("SetSSConfiguration",
                  {plane, c->presentationType, c->offsetGiven, c->offsetDirection, c->offsetValue});
}
u32 PEiConfigureGetVideoOutputSettings(void*, _tagPE_ICONFIGURE_VIDEO_OUTPUT_SETTINGS* settings) {
    const u32 status = Record("GetVideoOutputSettings", {});
    // Assigns the whole structure: width and height come from the script, and the part after them
    // is value-initialized, wiping what the caller had there.
    if (status == 0) *settings = {cfgdoubles::g_script.outputWidth, cfgdoubles::g_script.outputHeight, {}};
    return status;
}
u32 PEiConfigureGetVideoArea(void*, u32 primary, _tagPE_ICONFIGURE_RECT* area) {
    const u32 status = Record("GetVideoArea", {primary});
    const auto& s = cfgdoubles::g_script;
    // An unchanged script reports an area of 1920 by 1080 at 0, 0; WithArea alters x, width and
    // height and leaves y at 0.
    if (status == 0) *area = {s.areaX, s.areaY, s.areaWidth, s.areaHeight};
    return status;
}
u32 PEiConfigureGetInputVideoSize(void*, u32 primary, u32* width, u32* height) {
    const u32 status = Record("GetInputVideoSize", {primary});
    // Both sizes are written or neither, and the script gives the same size whichever video
    // primary selects.
    if (status == 0) {
        *width = cfgdoubles::g_script.inputWidth;
        *height = cfgdoubles::g_script.inputHeight;
    }
    return status;
}

}  // extern "C"
