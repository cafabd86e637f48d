// The stand-ins of streams_doubles.h; they take the place of the library's
// functions in this test binary.
#include "streams_doubles.h"

#include "core/bdrom/playctrl/playlist/pbc_plcontrol.h"
#include "core/bdrom/playctrl/playlist/pbc_stream_entries.h"
#include "core/bdrom/playctrl/api/playctrl_events.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace stdoubles {
namespace {
// One script and one log serve the whole test binary, so whatever a test sets or records stays
// until Reset() runs; the fixture's SetUp calls it before handing out its contexts.
Script gScript;
std::vector<std::string> gCalls;

void Log(const std::string& line) { gCalls.push_back(line); }
}  // namespace

Script& script() { return gScript; }
std::vector<std::string>& calls() { return gCalls; }
void Reset() {
    // This also nulls the context pointers, which would otherwise still point into the fixture of
    // the previous test.
    gScript = {};
    gCalls.clear();
}

// Matches only at the start of a line and keeps the call order; "stop 1" finds "stop 1" but not
// "queue 1 enable", and an empty prefix returns the whole log.
std::vector<std::string> CallsOf(const std::string& prefix) {
    std::vector<std::string> out;
    for (const std::string& c : gCalls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

}  // namespace stdoubles

using std::to_string;
using stdoubles::gScript;
using stdoubles::Log;

extern "C" i32 DRGetStatus(void*, _tagDR_STREAM stream, _tagDR_STATCMD command, uintptr_t* out) {
    *out = 0;
    // The script holds two slots per context array, so a higher stream must leave before the
    // indexing below; it reports success with a null context.
    if (stream > DR_STREAM_1) return 0;
    if (command == DR_STAT_CONTEXT) *out = reinterpret_cast<uintptr_t>(gScript.current[stream]);
    if (command == DR_STAT_NEXT_CONTEXT) *out = reinterpret_cast<uintptr_t>(gScript.next[stream]);
    return 0;
}

extern "C" i32 DRQueueControl(void*, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    static const char* const kNames[] = {"enable", "disable", "drop"};
    // The command's value is the index into kNames, so the names must stay in the enum's order; a
    // value above DR_QUEUE_DROP is logged as "?".
    Log("queue " + to_string(stream) + " " + (command <= DR_QUEUE_DROP ? kNames[command] : "?"));
    return 0;
}

extern "C" i32 DRStopStream(void*, _tagDR_STREAM stream) {
    Log("stop " + to_string(stream));
    return 0;
}

extern "C" i32 PEiStreamCtrlFlush(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    Log("flush " + to_string(static_cast<u32>(input)));
    return 0;
}

extern "C" i32 PEiStreamCtrlResumeFromIdle(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    Log("resume " + to_string(static_cast<u32>(input)));
    return 0;
}

extern "C" i32 PEiStreamCtrlGetRate(void*, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    *rate = {};
    rate->rate = 1000;
    // Only the trick word is scripted; this query, like the status and presentation ones, leaves
    // no line in the log.
    rate->trickFlag = gScript.trick;
    return 0;
}

int PbcPLCtrlPlaySubPlayitem(tagPBC_HANDLE*, u16 playItem, u32 time, u32 connection, u32 kind, u32 stream,
                             u32 prefill) {
    Log("sub kind " + to_string(kind) + " stream " + to_string(stream) + " item " + to_string(playItem) +
        " time " + to_string(time) + " connection " + to_string(connection) + " prefill " +
        to_string(prefill));
    // The line is logged before the scripted result is returned, so a start made to fail still
    // shows up in calls().
    return gScript.subPlayItem;
}

int PbcPLCtrlConfigPrimaryAudio(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    Log("audio item " + to_string(playItem) + " stream " + to_string(stream));
    // The three configuration calls share this result, so a test cannot fail one of them alone.
    return gScript.config;
}

int PbcPLCtrlConfigSecondaryAudio(tagPBC_HANDLE*, u16 playItem, u32 stream) {
    Log("secondary-audio item " + to_string(playItem) + " stream " + to_string(stream));
    return gScript.config;
}

int PbcPLCtrlConfigIG(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    Log("ig item " + to_string(playItem) + " stream " + to_string(stream));
    return gScript.config;
}

// A 2D presentation: the entry of the stream itself.
int PbcPLCtrlGetGraphicsPresentation(tagPBC_HANDLE*, u32 kind, u16 playItem, u32 stream,
                                     tagPBC_GRAPHICS_PRESENTATION* out, u32) {
    tagPLAYITEM_db* item = nullptr;
    // Reads the real playlist database, so a playlist must be loaded first.
    if (MPLSGetPlayItem(playItem, &item) != 0) return -1;
    *out = {};
    out->first = PbcStreamEntry(*item, kind, stream);
    out->offsetId = 255;
    return out->first ? 0 : -1;
}

bool PbcRaiseEvent(tagPBC_HANDLE*, PLAYCTRL_EVENT event, void* data) {
    // The payload is read as a u32, and a null one is logged as 0, the same as a payload holding
    // 0.
    Log("event " + to_string(static_cast<u32>(event)) + " " + to_string(data ? *static_cast<u32*>(data) : 0));
    return true;
}
