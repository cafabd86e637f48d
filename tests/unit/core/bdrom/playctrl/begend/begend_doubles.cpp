// The recording stand-ins of begend_doubles.h. They take the place of the
// library's functions in this test binary; none forwards, so what the
// handlers under test do is all that is seen.
#include "begend_doubles.h"

#include <cstdarg>
#include <cstdio>
#include <mutex>

#include "core/bdrom/playctrl/avpres/pbc_avpres.h"
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/engine/pbc_engine.h"
#include "core/bdrom/playctrl/queries/playctrl_queries.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "dr/dr_base/dr.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "usrapi/usrapi.h"

namespace begend {
namespace {
// Guards the script, the log and the counter below, because a handler may run on another task than
// the test. Calls() and Current() hand out references without holding it.
std::recursive_mutex g_mutex;
Script g_script;
std::vector<std::string> g_calls;
// How many clip-enabled checks have been answered since the last Reset. Play-item and
// sub-play-item checks share it, so both draw on the same list of answers.
std::size_t g_enabledAsked = 0;
}  // namespace

// Starts a new case: the script is copied, so later edits to the caller's Script have no effect,
// and the counter returns to zero so that the enabled answers begin again with the first. Handles,
// registers and loaded playlists are not touched.
void Reset(const Script& script) {
    std::lock_guard lock{g_mutex};
    g_script = script;
    g_calls.clear();
    g_enabledAsked = 0;
}

// Appends to the same vector as Record, so that an event of the handle can be placed in order
// among the doubled calls. The list of failing names is not consulted.
void Note(const std::string& line) {
    std::lock_guard lock{g_mutex};
    g_calls.push_back(line);
}

// The live script, open to change: an edit counts from the next doubled call on, while the log and
// the position in the enabled answers stay as they are.
Script& Current() { return g_script; }

// A reference to the live log, which later calls extend and Reset empties. A test that wants to
// edit the lines copies them first.
const std::vector<std::string>& Calls() { return g_calls; }

std::vector<std::string> CallsTo(const std::string& prefix) {
    std::lock_guard lock{g_mutex};
    std::vector<std::string> out;
    // rfind with position 0 can match only at the start of the line, so this is a plain prefix
    // test. It does not stop at word ends: "StartPL 7" would also pick a line beginning "StartPL
    // 70", and an empty prefix picks every line.
    for (const auto& c : g_calls)
        if (c.rfind(prefix, 0) == 0) out.push_back(c);
    return out;
}

bool Called(const std::string& prefix) { return !CallsTo(prefix).empty(); }

// Comparing two results gives the order of two calls. A missing line yields -1, which sorts before
// every real position, so presence has to be checked before order.
int IndexOf(const std::string& prefix) {
    std::lock_guard lock{g_mutex};
    for (std::size_t i = 0; i < g_calls.size(); ++i)
        if (g_calls[i].rfind(prefix, 0) == 0) return static_cast<int>(i);
    return -1;
}

}  // namespace begend

using begend::g_calls;
using begend::g_mutex;
using begend::g_script;

namespace {

// Records one call; true when the script makes it fail.
__attribute__((format(printf, 2, 3))) bool Record(const char* name, const char* format, ...) {
    // Holds the printed arguments alone; vsnprintf cuts anything beyond 255 characters and still
    // ends the string with a zero.
    char args[256] = "";
    va_list ap;
    va_start(ap, format);
    std::vsnprintf(args, sizeof args, format, ap);
    va_end(ap);
    std::lock_guard lock{g_mutex};
    // The blank is added only when there are arguments: "StopPL" with 1 becomes "StopPL 1", while
    // a call that prints nothing leaves the bare name. Tests compare whole lines, so a changed
    // format string here breaks their expectations.
    g_calls.push_back(args[0] ? std::string(name) + " " + args : std::string(name));
    // The call is already in the log at this point, so a failing call is seen as well. The name
    // must equal the logged one exactly: "EngineCmd" fails PbcEngineProcessCmd, the full function
    // name does not.
    return g_script.failing.count(name) != 0;
}

// The convention of the playlist-control and reader functions: 0 for success, -1 for failure.
int Answer(bool fails) { return fails ? -1 : 0; }

// The presentation engine has its own result codes, so its doubles must not answer through
// Answer().
u32 PeAnswer(bool fails) { return fails ? PE_FAILURE : PE_SUCCESS; }

}  // namespace

// ---- playlist control -------------------------------------------------------------------

int PbcPLCtrlPlaylistComplete(tagPBC_HANDLE*, u32 reason, u16 playItem, u32 time) {
    // The handle is left out of the line, as in the doubles below. Reason 0 at item 2 and time
    // 45000 reads "PlaylistComplete 0 item=2 time=45000".
    return Answer(Record("PlaylistComplete", "%u item=%u time=%u", reason, playItem, time));
}
int PbcPLCtrlStartPL(tagPBC_HANDLE*, u32 playlist, u16 playItem, u32 startTime, u8 shuffleIndex, u32 newPlaylist) {
    return Answer(Record("StartPL", "%u item=%u time=%u shuffle=%u new=%u", playlist, playItem, startTime,
                         shuffleIndex, newPlaylist));
}
int PbcPLCtrlStopPL(tagPBC_HANDLE*, u32 unused) { return Answer(Record("StopPL", "%u", unused)); }
int PbcPLCtrlPlayPlayitem(tagPBC_HANDLE*, u16 previousItem, u16 playItem, u32 time, u32 backward, u32 rate,
                          u8 shuffleIndex, u32 forceSubReload, u32 advanceRing, u32 connection, u32 configure,
                          u32 notifySuppressed) {
    return Answer(Record("PlayPlayitem", "%u->%u time=%u back=%u rate=%u shuffle=%u reload=%u ring=%u conn=%u "
                         "configure=%u quiet=%u",
                         previousItem, playItem, time, backward, rate, shuffleIndex, forceSubReload, advanceRing,
                         connection, configure, notifySuppressed));
}
int PbcPLCtrlPlaySubPlayitem(tagPBC_HANDLE*, u16 playItem, u32 time, u32 connection, u32 kind, u32 stream,
                             u32 prefill) {
    return Answer(Record("PlaySubPlayitem", "item=%u time=%u conn=%u kind=%u stream=%u prefill=%u", playItem, time,
                         connection, kind, stream, prefill));
}
// Looked up by kind and stream number only; the play item is ignored. The query is not logged, so
// a test's exact list of calls does not show how often a handler asks.
u32 PbcPLCtrlGetDRStreamType(tagPBC_HANDLE*, u32 kind, u16, u32 stream) {
    std::lock_guard lock{g_mutex};
    const auto it = g_script.drStream.find({kind, stream});
    return it == g_script.drStream.end() ? PBC_DR_STREAM_MAIN : it->second;
}
int pbcPLCtrlIsSameClip(tagPBC_HANDLE*, u32 kind, u16 playItem, u32 stream, u16 otherItem, u32 otherStream) {
    (void)Record("IsSameClip", "kind=%u %u/%u %u/%u", kind, playItem, stream, otherItem, otherStream);
    // The answer comes from the script alone. Listing "IsSameClip" among the failing names changes
    // nothing, since Record's result is dropped above.
    return static_cast<int>(g_script.sameClip);
}
int PbcPLCtrlConfigPrimaryAudio(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    return Answer(Record("ConfigPrimaryAudio", "item=%u stream=%u", playItem, stream));
}
int PbcPLCtrlConfigSecondaryAudio(tagPBC_HANDLE*, u16 playItem, u32 stream) {
    return Answer(Record("ConfigSecondaryAudio", "item=%u stream=%u", playItem, stream));
}
int PbcPLCtrlConfigPGandTextST(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    return Answer(Record("ConfigPGandTextST", "item=%u stream=%u", playItem, stream));
}
int PbcPLCtrlConfigIG(tagPBC_HANDLE*, u32, u16 playItem, u32 stream) {
    return Answer(Record("ConfigIG", "item=%u stream=%u", playItem, stream));
}
int PbcPLCtrlConfigSecondaryVideo(tagPBC_HANDLE*, u16 playItem, u32 stream) {
    return Answer(Record("ConfigSecondaryVideo", "item=%u stream=%u", playItem, stream));
}
int PbcPLCtrlSelectVideo(tagPBC_HANDLE*, u16 playItem, u8 baseViewOnly) {
    return Answer(Record("SelectVideo", "item=%u baseView=%u", playItem, baseViewOnly));
}
int PbcPLCtrlGetGraphicsPresentation(tagPBC_HANDLE*, u32, u16, u32, tagPBC_GRAPHICS_PRESENTATION* out, u32) {
    std::lock_guard lock{g_mutex};
    // The output is written only for status 0. The script's default status is -1, so unless a test
    // sets it the query fails and the caller's structure keeps its contents.
    if (g_script.graphicsStatus == 0) out->presentation = g_script.graphicsPresentation;
    return static_cast<int>(g_script.graphicsStatus);
}
u32 PbcPLCtrlDoPlaySSVideo(u8) { return g_script.playSSVideo; }
int PbcPLCtrlGetPlayListTime(tagPBC_HANDLE*, u16 playItem, u32 time, u32* out) {
    const bool fails = Record("GetPlayListTime", "item=%u time=%u", playItem, time);
    // The answer does not depend on the item and time asked for: with the default script, a query
    // for time 30000 yields 90000. On failure the output is left alone.
    if (!fails) *out = g_script.playlistTime;
    return Answer(fails);
}
u16 PbcPLCtrlGetNextPlayitem(tagPBC_HANDLE*, u16 playItem, u32) {
    std::lock_guard lock{g_mutex};
    // A listed item wins over the rule below, which lets a test jump or end the order early by
    // mapping an item to kPbcNoPlayItem.
    const auto it = g_script.next.find(playItem);
    if (it != g_script.next.end()) return it->second;
    // The sum is computed as int, so item 65535 gives 65536 and does not wrap to 0. With three
    // items, 1 leads to 2, and 2 leads to none.
    return playItem + 1 < g_script.itemCount ? static_cast<u16>(playItem + 1) : kPbcNoPlayItem;
}
u16 PbcPLCtrlGetPrevPlayitem(tagPBC_HANDLE*, u16 playItem) {
    std::lock_guard lock{g_mutex};
    const auto it = g_script.previous.find(playItem);
    if (it != g_script.previous.end()) return it->second;
    // Item 0 has no predecessor. There is no upper check, so an item past itemCount still gets the
    // number below it.
    return playItem > 0 ? static_cast<u16>(playItem - 1) : kPbcNoPlayItem;
}
void PbcPLCtrlNotifyPlayRateChange(tagPBC_HANDLE*, u32 rate) { (void)Record("NotifyPlayRateChange", "%u", rate); }
void PbcPLCtrlSetLastNotifiedRate(u32 rate) { (void)Record("SetLastNotifiedRate", "%u", rate); }
void PbcPLCtrlRecordRandomShuffleItem(u8 shuffleIndex, u16 playItem, u32 shuffle) {
    (void)Record("RecordRandomShuffleItem", "index=%u item=%u shuffle=%u", shuffleIndex, playItem, shuffle);
}
// A reference into the script itself, so what the handler reads changes with the next Reset.
const tagPBC_RANDOM_SHUFFLE& PbcPLCtrlGetRandomShuffleState() { return g_script.shuffle; }
int pbcPLCtrlFindSecondaryVideoSubpath(tagPBC_HANDLE*, u16 playItem, u32 stream, u32 time, u32* found,
                                       tagSUBPATH_db** subPath, u16* subPlayItem) {
    // On failure none of the three outputs is written. On success the sub path is always null, and
    // "nothing found" is told by the found flag, not by the result.
    const bool fails = Record("FindSecondaryVideoSubpath", "item=%u stream=%u time=%u", playItem, stream, time);
    if (!fails) {
        *found = g_script.secondaryVideoFound;
        *subPath = nullptr;
        *subPlayItem = g_script.secondaryVideoSubPlayItem;
    }
    return Answer(fails);
}
void pbcplctrlConfigPiPWindow(tagPBC_HANDLE*, u16 playItem, u16 subPlayItem, u32 time, u32 flag) {
    (void)Record("ConfigPiPWindow", "item=%u sub=%u time=%u flag=%u", playItem, subPlayItem, time, flag);
}
int PbcPLCtrlIsEnabledPlayitem(tagPBC_HANDLE*, u16 playItem, u32* enabled) {
    const bool fails = Record("IsEnabledPlayitem", "%u", playItem);
    std::lock_guard lock{g_mutex};
    // Answers are used up in turn and the last one repeats: with {0, 1} the first check says 0 and
    // all later ones 1. The list needs at least one entry, because the index is capped at size -
    // 1. The output is written even when the call is scripted to fail.
    const auto& answers = g_script.enabled;
    *enabled = answers[std::min(begend::g_enabledAsked++, answers.size() - 1)];
    return Answer(fails);
}
int PbcPLCtrlIsEnabledSubPlayitem(tagPBC_HANDLE*, u8 subPathId, u8 subPlayItem, u32* enabled) {
    const bool fails = Record("IsEnabledSubPlayitem", "%u/%u", subPathId, subPlayItem);
    std::lock_guard lock{g_mutex};
    // Continues from the same position as the play-item check above: if that took the first
    // answer, this one gives the second.
    const auto& answers = g_script.enabled;
    *enabled = answers[std::min(begend::g_enabledAsked++, answers.size() - 1)];
    return Answer(fails);
}
int PbcPbScenarioLinkTime(tagPBC_HANDLE*, PbcParam ticks, PbcParam timeSearch, PbcParam) {
    return Answer(Record("LinkTime", "%lu search=%lu", static_cast<unsigned long>(ticks),
                         static_cast<unsigned long>(timeSearch)));
}
int PbcEngineProcessCmd(tagPBC_HANDLE*, u32 code, PbcParam p1, PbcParam p2, PbcParam p3, bool wait) {
    // The parameters are cast to unsigned long to fit %lu. Code 3 with 0, 0, 1 and no waiting
    // reads "EngineCmd 3 0 0 1 wait=0".
    return Answer(Record("EngineCmd", "%u %lu %lu %lu wait=%d", code, static_cast<unsigned long>(p1),
                         static_cast<unsigned long>(p2), static_cast<unsigned long>(p3), wait ? 1 : 0));
}
// A plain getter like this one leaves no line in the log, so tests that compare the whole log need
// not list it.
u32 PbcAvPresIsPipSTValid(tagPBC_HANDLE*) { return g_script.pipSTValid; }

// ---- queries and settings ---------------------------------------------------------------

u32 PlayCtrlGetCurrentPlayListTime() { return g_script.playlistTime; }
int PlayCtrlGetMetadataOffsetID(u8* out) {
    *out = g_script.offsetId;
    // Reading the offset cannot be made to fail; only setting it goes through the failing names.
    return 0;
}
int PlayCtrlSetMetadataOffsetID(u32 id) { return Answer(Record("SetMetadataOffsetID", "%u", id)); }
u32 PlayCtrlGetOutputMode() { return g_script.outputMode; }

// ---- presentation engine ----------------------------------------------------------------

i32 PEiStreamCtrlFlush(void*, _tagPE_ISTREAMCTRL_INPUT input) { return PeAnswer(Record("Flush", "%d", input)); }
i32 PEiStreamCtrlResumeFromIdle(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    return PeAnswer(Record("ResumeFromIdle", "%d", input));
}
i32 PEiStreamCtrlPauseStream(void*, _tagPE_ISTREAMCTRL_INPUT input) {
    return PeAnswer(Record("PauseStream", "%d", input));
}
_tagPE_ISTREAMCTRL_VIDEO_TYPE PEiStreamCtrlGetVideoType(void*) { return g_script.videoType; }
i32 PEiStreamCtrlGetRate(void*, _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    *rate = {};
    // The structure is cleared first, so every other field, the direction among them, reads as
    // zero. The query is not logged.
    rate->rate = g_script.engineRate;
    return PE_SUCCESS;
}
i32 PEiStreamCtrlSetRate(void*, const _tagPE_ISTREAMCTRL_PLAYRATE* rate) {
    return PeAnswer(Record("SetRate", "%u dir=%u", rate->rate, rate->direction));
}
// The empty argument leaves only the name, so the expected line is exactly "StillOff".
i32 PEiStreamCtrlStillOff(void*) { return PeAnswer(Record("StillOff", "%s", "")); }
i32 PEiStreamCtrlRun(void*) { return PeAnswer(Record("Run", "%s", "")); }
i32 PEiStreamCtrlNotifyCurrentTitleTime(void*, u32 clockKind, u32 time) {
    return PeAnswer(Record("NotifyCurrentTitleTime", "%u %u", clockKind, time));
}
u32 PEiConfigureSetVideoPlaneVisible(void*, u32 window, u32 visible) {
    return PeAnswer(Record("SetVideoPlaneVisible", "%u %u", window, visible));
}

// ---- disc reader and host ---------------------------------------------------------------

i32 DRStopStream(void*, _tagDR_STREAM stream) { return Answer(Record("DRStopStream", "%u", stream)); }
i32 DRQueueControl(void*, _tagDR_STREAM stream, tagDR_QUEUE_CMD command) {
    return Answer(Record("DRQueueControl", "%u %u", stream, command));
}
i32 UsrEventHandler(ZEBU_STATUS_EVENT* event) {
    // Only the type and first parameter are kept. The name to list for a failure is "Status", not
    // the function's.
    return Answer(Record("Status", "%u %lu", event->type, static_cast<unsigned long>(event->p1)));
}
