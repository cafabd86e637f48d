// The recording doubles of angle_doubles.h. They take the place of the
// library's functions in this test binary: the reader and stream-control
// calls never reach the library (the handle's reader and engine pointers are
// not real ones); the playlist database and the stream selection do.
#include "angle_doubles.h"

#include <cstdio>
#include <mutex>

#include "recorders/call_lines.h"
#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace angletest {
namespace {

// Held for each append to and copy of the log, so calls from several threads still end up as whole
// lines in one order.
std::mutex g_mutex;
Script g_script;
std::vector<std::string> g_log;
// Stays 0xEE until a message is posted with a handle, so a test can tell "nothing posted" from an
// abortPending of 0.
u32 g_abortPendingAtPost = 0xEE;
bool g_abortSafeHeld = false;

// Formats before taking the lock, which then covers only the append. A line is cut at 199
// characters.
template <class... Args>
void Note(const char* format, Args... args) {
    char line[200];
    std::snprintf(line, sizeof line, format, args...);
    std::lock_guard lock{g_mutex};
    g_log.emplace_back(line);
}

// Reads the real register at the moment a double runs, so a log line shows whether the call came
// before or after the change of PSR 14.
u32 Psr14() {
    u32 value = 0;
    (void)PbcRegGetPSR(14, &value);
    return value;
}

}  // namespace

// Clears the script together with the log: a test that resets halfway must set its contexts and
// results again, or DRGetStatus hands out null contexts.
void Reset() {
    std::lock_guard lock{g_mutex};
    g_script = Script{};
    g_log.clear();
    g_abortPendingAtPost = 0xEE;
    g_abortSafeHeld = false;
}

// A reference to the live script, so a value set between two calls already counts for the second.
Script& Scripted() { return g_script; }

// Returns a copy, which later calls of the doubles leave unchanged.
std::vector<std::string> Log() {
    std::lock_guard lock{g_mutex};
    return g_log;
}

std::vector<std::string> Lines(const std::string& head) { return calllines::Starting(Log(), head); }

int Find(const std::string& line, int from) { return calllines::Find(Log(), line, from); }

// Each search starts behind the previous match, so a line named twice must have been logged twice.
// With the log A, B, A the list {A, A} matches at 0 and 2, while {B, B} fails. An empty list is in
// order.
bool InOrder(const std::vector<std::string>& lines) {
    int at = -1;
    for (const std::string& line : lines) {
        at = Find(line, at + 1);
        if (at < 0) return false;
    }
    return true;
}

u32 AbortPendingAtPost() { return g_abortPendingAtPost; }
bool AbortSafeHeldAtPost() { return g_abortSafeHeld; }

// The data is read as one u32, giving "Event(15,2)"; null data is written as "-".
void RecordEvent(void*, u32 event, void* data) {
    if (data)
        Note("Event(%u,%u)", event, *static_cast<u32*>(data));
    else
        Note("Event(%u,-)", event);
}

}  // namespace angletest

using angletest::g_script;
using angletest::Note;

// ---- reader ---------------------------------------------------------------------------

extern "C" i32 DRQueueControl(void*, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    Note("DRQueueControl(%u,%u)", stream, command);
    // Only the drop command has a scripted answer; the other commands, such as those logged with 1
    // and 0 around a change, succeed.
    return command == DR_QUEUE_DROP ? g_script.dropped : 0;
}

extern "C" i32 DRGetStatus(void*, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out) {
    // Only stream 0 has contexts; other streams and items read as 0. The call is not logged, so
    // status queries don't disturb a test that expects an empty log.
    if (stream == DR_STREAM_0 && command == DR_STAT_CONTEXT)
        *out = reinterpret_cast<uintptr_t>(g_script.current);
    else if (stream == DR_STREAM_0 && command == DR_STAT_NEXT_CONTEXT)
        *out = reinterpret_cast<uintptr_t>(g_script.next);
    else
        *out = 0;
    return g_script.getStatus;
}

extern "C" i32 DRStopAtPoint(void*, int mode, u32* point, void** context) {
    // The point and the context are filled in even when the scripted result is a failure.
    Note("DRStopAtPoint(%d)", mode);
    *point = g_script.changePoint;
    *context = g_script.concerned;
    return g_script.stopAtPoint;
}

extern "C" i32 DRStopStream(void*, _tagDR_STREAM stream) {
    Note("DRStopStream(%u)", stream);
    return 0;
}

// ---- stream control and the engine's queue ---------------------------------------------

extern "C" i32 PEiStreamCtrlPause(void*) {
    Note("PEiStreamCtrlPause");
    return 0;
}
extern "C" u32 PEiStreamCtrlGetVidPTS(void*, u32* pts, u32* stc, u32*) {
    *pts = g_script.videoPts;
    *stc = 0;
    return 0;
}
extern "C" i32 PEiStreamCtrlGetRate(void*, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    *rate = {};
    // The rate stays 1000, the playRate the fixture gives the handle, even with the trick flag
    // set; the flag alone marks trick play here.
    rate->trickFlag = g_script.trickFlag;
    rate->rate = 1000;
    return 0;
}
extern "C" i32 PEiStreamCtrlFlush(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    Note("PEiStreamCtrlFlush(%d)", input);
    return 0;
}
extern "C" i32 PEiStreamCtrlResumeFromIdle(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    Note("PEiStreamCtrlResumeFromIdle(%d)", input);
    return 0;
}
extern "C" i32 PEiStreamCtrlResumeStream(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    Note("PEiStreamCtrlResumeStream(%d)", input);
    return 0;
}

int pbcEngineSendMessage(PBCENGINE_MSGTYPE type, tagPBC_HANDLE* handle, uintptr_t, PbcParam, PbcParam,
                         PbcParam, u32, int*) {
    if (handle && handle->abortSafe) {
        // A take without waiting serves as the probe: if it fails, somebody holds the semaphore at
        // the time of the post.
        angletest::g_abortSafeHeld = OS_SemTakeTrack(handle->abortSafe, OS_NO_WAIT, __FILE__, __LINE__) != 0;
        // A successful probe took the semaphore itself, so it gives it back at once; otherwise the
        // next taker would find it held.
        if (!angletest::g_abortSafeHeld) (void)OS_SemGive(handle->abortSafe);
    }
    // Copied now because the handle may change after the post. A later post overwrites the value.
    // The message itself is only logged, not queued.
    if (handle) angletest::g_abortPendingAtPost = handle->abortPending;
    Note("pbcEngineSendMessage(%lu)", static_cast<unsigned long>(type));
    return 0;
}

// ---- neighbouring playlist control and stream changes ------------------------------------

int PbcPLCtrlPlayPlayitem(tagPBC_HANDLE*, u16 previousItem, u16 playItem, u32 time, u32 backward, u32 rate,
                          u8 shuffleIndex, u32 forceSubReload, u32 advanceRing, u32 connection, u32 configure,
                          u32 notifySuppressed) {
    Note("PbcPLCtrlPlayPlayitem(%u,%u,%u,%u,%u,%u,%u,%u,%u,%u,%u)", previousItem, playItem, time, backward,
         rate, shuffleIndex, forceSubReload, advanceRing, connection, configure, notifySuppressed);
    return g_script.playItem;
}

int PbcPbScenarioLinkTime(tagPBC_HANDLE*, PbcParam ticks, PbcParam timeSearch, PbcParam keepSpeed) {
    // The casts make the arguments match %lu, since nothing converts them on the way through Note
    // to snprintf.
    Note("PbcPbScenarioLinkTime(%lu,%lu,%lu)", static_cast<unsigned long>(ticks),
         static_cast<unsigned long>(timeSearch), static_cast<unsigned long>(keepSpeed));
    return g_script.linkTime;
}

int PbcPLCtrlPlaySubPlayitem(tagPBC_HANDLE*, u16 playItem, u32 time, u32 connection, u32 kind, u32 stream,
                             u32 prefill) {
    Note("PbcPLCtrlPlaySubPlayitem(%u,%u,%u,%u,%u,%u)", playItem, time, connection, kind, stream, prefill);
    return g_script.subPlayItem;
}

int PbcPLCtrlConfigSecondaryVideo(tagPBC_HANDLE*, u16 playItem, u32 stream) {
    // With stream 2 and audio 255 still in the register, a change to stream 1 logs
    // "PbcPLCtrlConfigSecondaryVideo(0,1) psr14 0xc00002ff". Tests compare the whole line, so its
    // format must match the text they build.
    Note("PbcPLCtrlConfigSecondaryVideo(%u,%u) psr14 0x%x", playItem, stream, angletest::Psr14());
    return g_script.configSecondaryVideo;
}

u32 PbcPLCtrlUpdateLocation(tagPBC_HANDLE*, u32 time, u32 unused, u32 itemBegin) {
    Note("PbcPLCtrlUpdateLocation(%u,%u,%u)", time, unused, itemBegin);
    // Not scripted: each caller is told that there is no time.
    return kPbcNoTime;
}

int pbcAvPresStartStopSecondary(tagPBC_HANDLE*, u32 kind, u32 stream) {
    Note("pbcAvPresStartStopSecondary(%u,%u) psr14 0x%x", kind, stream, angletest::Psr14());
    return g_script.startStopSecondary;
}

int PbcAvPresSecondaryAudioChange(tagPBC_HANDLE*, PbcParam stream, PbcParam forced, PbcParam) {
    Note("PbcAvPresSecondaryAudioChange(%lu,%lu) psr14 0x%x", static_cast<unsigned long>(stream),
         static_cast<unsigned long>(forced), angletest::Psr14());
    return 0;
}

int PbcAvPresPIPSubtitleChange(tagPBC_HANDLE*, PbcParam stream, PbcParam, PbcParam) {
    Note("PbcAvPresPIPSubtitleChange(%lu)", static_cast<unsigned long>(stream));
    return 0;
}
