// The recording doubles of plstart_doubles.h, included by exactly one source
// file of a test binary. They take the place of the library's functions; the
// reader, stream-control and output calls never reach the library (the
// handle's reader and engine pointers are not real ones), the database and
// clip loads do. The engine's queue is the library's own unless the binary
// also takes plstart_doubles.cpp's stand-in.
#pragma once
#include <cstdio>
#include <mutex>

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "doubles/next_symbol.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "plstart_doubles.h"
#include "recorders/call_lines.h"
#include "usrapi/usrapi.h"

namespace plstart {
namespace {

// Guards the log, the events and the stereoscopic configurations, which the engine's task can
// append to while a test reads them. It is not recursive, and Note takes it, so code that holds it
// must not call Note.
std::mutex g_mutex;
// The doubles read the script at the moment they are called, so a changed answer counts from the
// next call on.
Script g_script;
std::vector<std::string> g_log;
std::vector<EventSeen> g_events;
std::vector<tag_PE_SS_CONFIG> g_ssConfigs;
// 0xEE stands for "DRStop not seen yet", which keeps that case apart from a fence that was down
// (0) or up (1).
u32 g_abortPendingAtStop = 0xEE;
bool g_abortSafeHeld = false;

// Formats on the caller's stack first and takes the lock only to append. Lines are cut at 159
// characters. The arguments go through snprintf unchecked, so their types must match the format;
// callers cast where a width could differ.
template <class... Args>
void Note(const char* format, Args... args) {
    char line[160];
    std::snprintf(line, sizeof line, format, args...);
    std::lock_guard lock{g_mutex};
    g_log.emplace_back(line);
}

}  // namespace

// Restores the script as well as the records, so tests must script their answers after calling
// this. The handle and the player registers keep their values.
void Reset() {
    std::lock_guard lock{g_mutex};
    g_script = Script{};
    g_log.clear();
    g_events.clear();
    g_ssConfigs.clear();
    g_abortPendingAtStop = 0xEE;
    g_abortSafeHeld = false;
}

// Hands out the live script itself, not a copy. Set the answers before starting the code that will
// read them on another task.
Script& Scripted() { return g_script; }

// Returns a copy made under the lock, so a test can walk through it while another task is still
// logging.
std::vector<std::string> Log() {
    std::lock_guard lock{g_mutex};
    return g_log;
}

std::vector<std::string> Lines(const std::string& head) { return calllines::Starting(Log(), head); }

// Searches a fresh snapshot on each call. Positions from separate calls can still be compared,
// because the log only grows until the next Reset.
int Find(const std::string& line, int from) { return calllines::Find(Log(), line, from); }

// Holds the sample from the latest DRStop since Reset; an earlier one is overwritten.
u32 AbortPendingAtDRStop() { return g_abortPendingAtStop; }
bool AbortSafeHeldAtPost() { return g_abortSafeHeld; }
std::vector<tag_PE_SS_CONFIG> SSConfigurations() {
    std::lock_guard lock{g_mutex};
    return g_ssConfigs;
}

void RecordEvent(void*, u32 event, void* data) {
    EventSeen seen{event, data != nullptr, 0, 0, 0, 0};
    // The data's width depends on the event: 16 points to a single byte, and reading four bytes
    // there would run past it. Without data the value stays 0, and hasData tells that apart from a
    // real 0.
    if (data) seen.value = event == 16 ? *static_cast<u8*>(data) : *static_cast<u32*>(data);
    (void)PbcRegGetPSR(5, &seen.psr5);
    (void)PbcRegGetPSR(7, &seen.psr7);
    (void)PbcRegGetPSR(8, &seen.psr8);
    // Note locks the mutex itself, so the lock for g_events is taken only afterwards. The log line
    // is therefore already there when a test waiting on Events() sees the event.
    if (data)
        Note("Event(%u,%u)", event, seen.value);
    else
        Note("Event(%u,-)", event);
    std::lock_guard lock{g_mutex};
    g_events.push_back(seen);
}

std::vector<EventSeen> Events() {
    std::lock_guard lock{g_mutex};
    return g_events;
}

}  // namespace plstart

using plstart::g_script;
using plstart::Note;

// ---- reader -------------------------------------------------------------------------

extern "C" i32 DRStop(void*) {
    // The reader pointer passed in is not a real one, so the playback handle is fetched through
    // PbcGetHandle. Without a handle the earlier sample is kept.
    if (tagPBC_HANDLE* h = PbcGetHandle()) plstart::g_abortPendingAtStop = h->abortPending;
    Note("DRStop");
    return 0;
}

// Attaching and detaching succeed without a log line, so they do not appear in the call orders
// that tests compare.
extern "C" i32 DRAttachEventHandler(void*, DR_EVENT_HANDLER, void*) { return 0; }
extern "C" i32 DRDetachEventHandler(void*) { return 0; }

// Logged before the scripted result is returned, so a refused command is still visible in the log.
extern "C" i32 DRQueueControl(void*, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    Note("DRQueueControl(%u,%u)", stream, command);
    return g_script.queueControl;
}

// ---- presentation engine and stream control ----------------------------------------------

extern "C" u32 PERegisterForEvents(void*, PE_EVENT_CALLBACK, u64, void*) { return 0; }
extern "C" u32 PEDetachEvent(void*, PE_EVENT_CALLBACK) { return 0; }

extern "C" i32 PEiStreamCtrlSetPipMode(void*, u32 mode) {
    Note("PEiStreamCtrlSetPipMode(%u)", mode);
    return 0;
}
extern "C" i32 PEiStreamCtrlStop(void*, u32 mode) {
    Note("PEiStreamCtrlStop(%u)", mode);
    return 0;
}
extern "C" i32 PEiStreamCtrlFlush(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    Note("PEiStreamCtrlFlush(%d)", input);
    return 0;
}
extern "C" i32 PEiStreamCtrlResumeStream(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    Note("PEiStreamCtrlResumeStream(%d)", input);
    return 0;
}
extern "C" i32 PEiStreamCtrlResumeFromIdle(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    Note("PEiStreamCtrlResumeFromIdle(%d)", input);
    return 0;
}
// A plain query that is not logged; asking about the pop-up leaves the compared call order
// unchanged.
extern "C" u32 PEiStreamCtrlIsPopupOn(void*) { return g_script.popupOn; }
extern "C" i32 PEiStreamCtrlSendIGCmd(void*, const PEStreamCtrlIgCommand* command) {
    Note("PEiStreamCtrlSendIGCmd(%u)", command->command);
    return g_script.igCommand;
}

// ---- output configuration -----------------------------------------------------------------

extern "C" u32 PEiConfigurePiPLumaKeyMode(void*, u32 enable) {
    Note("PEiConfigurePiPLumaKeyMode(%u)", enable);
    return 0;
}
extern "C" u32 PEiConfigureSetAspectRatio(void*, _tagPE_ICONFIGURE_ASPECT_RATIO aspect, u32 deferred) {
    Note("PEiConfigureSetAspectRatio(%u,%u)", aspect, deferred);
    return 0;
}
extern "C" u32 PEiConfigureGetSSMode(void*, u8* mode) {
    // The mode is written only on success. With a failing status the caller's variable keeps
    // whatever it held.
    if (g_script.ssModeStatus == 0) *mode = g_script.ssMode;
    return g_script.ssModeStatus;
}
extern "C" u32 PEiConfigureSetSSConfiguration(void*, tag_PE_PRESENTATION_PLANE plane,
                                              const tag_PE_SS_CONFIG* c) {
    Note("PEiConfigureSetSSConfiguration(%u)", plane);
    {
        // Note has released the mutex by now, so it can be taken again. The configuration is
        // stored by value, because the caller's object need not outlive the call.
        std::lock_guard lock{plstart::g_mutex};
        plstart::g_ssConfigs.push_back(*c);
    }
    return g_script.ssConfiguration;
}

// ---- host, databases, engine ------------------------------------------------------------------

extern "C" i32 UsrEventHandler(ZEBU_STATUS_EVENT* event) {
    Note("Status(%u,%lu)", event->type, static_cast<unsigned long>(event->p1));
    return 0;
}

extern "C" int ClpInfoMgrLoad(u32 clip, const char* directory, const char* backupDirectory) {
    // Finds the library's function that this double stands in front of. Being static, the lookup
    // happens once, on the first call.
    static const auto real = NextSymbol<int (*)(u32, const char*, const char*)>("ClpInfoMgrLoad");
    Note("ClpInfoMgrLoad(%u)", clip);
    // A nonzero answer replaces the load, while 0 lets it go ahead. If the script returns -1 for
    // clip 31, the log gets "ClpInfoMgrLoad(31)", the caller gets -1 and the library's loader is
    // not run.
    if (g_script.clipLoad) {
        if (const int result = g_script.clipLoad(clip)) return result;
    }
    return real(clip, directory, backupDirectory);
}
extern "C" int ClpInfoMgrUnload(void) {
    static const auto real = NextSymbol<int (*)()>("ClpInfoMgrUnload");
    Note("ClpInfoMgrUnload");
    return real();
}

extern "C" int MPLSGetPlayItem(u16 n, tagPLAYITEM_db** out) {
    static const auto real = NextSymbol<int (*)(u16, tagPLAYITEM_db**)>("MPLSGetPlayItem");
    // Fails before the database is asked, so the caller's pointer is left as it was.
    if (g_script.playItemFails) return -1;
    const int result = real(n, out);
    if (result != 0 || !g_script.patchPlayItem) return result;
    // The patched copy lives until the next lookup; callers here use one at a time.
    static tagPLAYITEM_db copy;
    // The patch is applied to a copy so that the database's own item stays intact. Each lookup
    // copies afresh, so patches do not pile up.
    copy = **out;
    g_script.patchPlayItem(n, copy);
    *out = &copy;
    return 0;
}

extern "C" int MPLSGetNumberOfSubPaths(u16* out) {
    static const auto real = NextSymbol<int (*)(u16*)>("MPLSGetNumberOfSubPaths");
    // 0 means "not scripted" here, so a playlist without sub paths cannot be claimed through the
    // script.
    if (g_script.subPaths == 0) return real(out);
    *out = static_cast<u16>(g_script.subPaths);
    return 0;
}

extern "C" int MPLSGetSubPath(u8 n, tagSUBPATH_db** out) {
    static const auto real = NextSymbol<int (*)(u8, tagSUBPATH_db**)>("MPLSGetSubPath");
    if (g_script.subPaths == 0) return real(n, out);
    // One empty sub path serves every number. Lookups are logged only in this scripted mode; those
    // passed on to the database leave no line.
    static tagSUBPATH_db empty{};
    Note("MPLSGetSubPath(%u)", n);
    *out = &empty;
    return 0;
}

// ---- neighbouring playlist-control functions -------------------------------------------------

int PbcPLCtrlPlayPlayitem(tagPBC_HANDLE*, u16 previousItem, u16 playItem, u32 time, u32 backward, u32 rate,
                          u8 shuffleIndex, u32 forceSubReload, u32 advanceRing, u32 connection, u32 configure,
                          u32 notifySuppressed) {
    // Nothing is played. All arguments but the handle are logged in parameter order, so a test can
    // check the complete request as one line.
    Note("PbcPLCtrlPlayPlayitem(%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u)", previousItem, playItem, time, backward,
         rate, shuffleIndex, forceSubReload, advanceRing, connection, configure, notifySuppressed);
    return 0;
}
int pbcplctrlConfigVideo(tagPBC_HANDLE*, u32 playlist, u16 item, u32 index) {
    Note("pbcplctrlConfigVideo(%u,%u,%u)", playlist, item, index);
    return g_script.configVideo;
}
int PbcPLCtrlConfigSSOutputMode(tagPBC_HANDLE*, u8 mode, u8 baseView) {
    Note("PbcPLCtrlConfigSSOutputMode(%u,%u)", mode, baseView);
    return g_script.ssOutputMode;
}
void PbcPLCtrlNotifyPlayRateChange(tagPBC_HANDLE*, u32 rate) {
    Note("PbcPLCtrlNotifyPlayRateChange(%u)", rate);
}
i32 PbcPLCtrlCalculatePLMark(const tagPLAYLISTMARK_db*, u16 playItem, u32 time, u8 typeMask) {
    // By default the item number doubles as the mark index, so item 2 gives 2 whatever the time or
    // mask.
    return g_script.markIndex ? g_script.markIndex(playItem, time, typeMask) : playItem;
}
int PbcPLCtrlGetPlayListTime(tagPBC_HANDLE*, u16, u32, u32* out) {
    // As with the other scripted getters, the output is filled only when the result is 0.
    if (g_script.playListTime == 0) *out = g_script.playListTimeValue;
    return g_script.playListTime;
}
extern "C" int PlayCtrlGetMetadataOffsetID(u8* out) {
    if (g_script.offsetIdGet == 0) *out = g_script.offsetId;
    return g_script.offsetIdGet;
}
extern "C" int PlayCtrlSetMetadataOffsetID(u32 id) {
    Note("PlayCtrlSetMetadataOffsetID(%u)", id);
    return g_script.offsetIdSet;
}
extern "C" u8 PlayCtrlGetCurrentApplicationType() { return g_script.applicationType; }
