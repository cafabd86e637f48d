// One BDAV play command on the prefetcher's task: the binding of the clip
// and of its bridge clip, the framing messages (begin of stream, timing
// information, end of stream) and the order of the bridge parts and the clip.
#include <algorithm>
#include <cstdio>

#include "dr/dr_prefetch_bdav/dr_prefetch_bdav.h"
#include "util/log.h"

namespace {

constexpr u32 kMaxClipNumber = 99999;  // five digits
constexpr u8 kAtcBeforeClip = 1;       // the bridge's part that precedes the clip
constexpr u8 kAtcAfterClip = 0;        // the part that follows it
constexpr char kAborted[] = "PrefetchThread(): dataRetrieve -- Aborted Play";

// The stream file of a clip; false (logged) for a number of more than five
// digits or a path that would not fit.
bool StreamPath(char (&path)[48], u8 directory, u32 clip) {
    if (clip > kMaxClipNumber) {
        AppLog("DRPrefetch_BDAV::dataRetrieve -- clip number %u has more than five digits\n", clip);
        return false;
    }
    const int n = std::snprintf(path, sizeof path, "/mnt/cdrom/BDAV%.0u/STREAM/%.5u.m2ts", directory, clip);
    return n > 0 && static_cast<std::size_t>(n) < sizeof path;
}

// The five digits of a clip name as a number; false unless all are digits.
bool NameIs(const char (&name)[5], u32 clip) {
    u32 number = 0;
    for (char c : name) {
        if (c < '0' || c > '9') return false;
        number = number * 10 + static_cast<u32>(c - '0');
    }
    return number == clip;
}

// A bridge joins the clip only when it names it and its SPN lies within the
// clip's source packets: the SPN replaces the clip's own first or last one.
bool BridgeJoins(const tagBDAV_CLPI_CLIP_INFO& bridge, const tagBDAV_CLPI_CLIP_INFO& clip, u32 clipNumber,
                 bool before) {
    const bool named =
        before ? NameIs(bridge.next_clip_name, clipNumber) : NameIs(bridge.previous_clip_name, clipNumber);
    const u32 spn = before ? bridge.next_clip_entry_SPN : bridge.previous_clip_exit_SPN;
    return bridge.application_type == kBdavAppTypeBridge && named && spn <= clip.number_of_source_packets;
}

}  // namespace

void DRPrefetch_BDAV::SendFraming(bool begin, void* context) {
    cPEStreamMessage message{};
    (begin ? message.beginOfStream : message.endOfStream) = 1;
    message.context = context;
    (void)drSendStream(message, nullptr, output_);
}

i32 DRPrefetch_BDAV::dataRetrieve(tagPlayCmd command) {
    const tagPlayCmd_BDAV& c = command.bdav;
    void* const context = command.context;
    inTime_ = c.inTime;
    outTime_ = c.outTime;
    reverse_ = c.reverse;
    speed_ = c.trickSpeed;
    streamIndex_ = c.stream;

    // Failures before the begin of stream: the line, the gate, the event.
    auto refuse = [&](const char* line) {
        AppLog("%s", line);
        OpenQueueGate();
        if (!abort_) drNotify(DR_EVENT_COMMAND_ERROR, DR_PLAY_BDAV);
        return -1;
    };
    char path[48];
    char bridgePath[48];
    tagBDAV_CLPI_CLIP_INFO* info = nullptr;
    if (!StreamPath(path, c.directory, c.clipNumber) || clip_.Load(c.directory, c.clipNumber) != 0 ||
        clip_.GetClipInfo(&info) != 0 || !info)
        return refuse("DRPrefetch_BDAV::dataRetrieve -- failed to load the clip's information\n");

    const bool before = c.bridgeBefore != 0, after = c.bridgeAfter != 0;
    BDAV_ClpInfo bridge;
    tagBDAV_CLPI_CLIP_INFO* bridgeInfo = nullptr;
    if (before || after) {
        if (c.bridgeClipNumber < 0 ||
            !StreamPath(bridgePath, c.directory, static_cast<u32>(c.bridgeClipNumber)))
            return refuse("DRPrefetch_BDAV::dataRetrieve -- failed to create clipinfo interface\n");
        if (bridge.Load(c.directory, static_cast<u32>(c.bridgeClipNumber)) != 0)
            return refuse("DRPrefetch_BDAV::dataRetrieve -- failed to loac clip interface\n");
        if (bridge.GetClipInfo(&bridgeInfo) != 0 || !bridgeInfo)
            return refuse("DRPrefetch_BDAV::dataRetrieve -- failed to get clipinfo\n");
        if ((before && !BridgeJoins(*bridgeInfo, *info, c.clipNumber, true)) ||
            (after && !BridgeJoins(*bridgeInfo, *info, c.clipNumber, false)))
            return refuse("DRPrefetch_BDAV::dataRetrieve -- the bridge clip does not join the clip\n");
    }
    if (clip_.SetInOut(c.stcId, c.inTime, c.outTime) != 0)
        return refuse("DRPrefetch_BDAV::dataRetrieve -- failed to set in/out point\n");
    // The bridge's entry replaces the clip's first packet only when the IN
    // point lies before it: a jump further into the clip reads from there.
    const u32 firstSpn =
        before ? std::max(bridgeInfo->next_clip_entry_SPN, clip_.GetSPNStart()) : clip_.GetSPNStart();
    const u32 lastSpn = after ? bridgeInfo->previous_clip_exit_SPN : clip_.GetSPNEnd();
    // An IN point at or past the exit lies in the bridge's part: the clip
    // itself has nothing left to give.
    const bool clipEmpty = after && firstSpn >= lastSpn;

    clipRead_ = c.clipNumber;
    (void)TakeRingEntry(context, firstSpn);
    OS_TaskYield();
    OpenQueueGate();

    if (abort_) {
        AppLog(kAborted);
        return -1;
    }
    SendFraming(true, context);
    (void)drSendTimingInfo(info->Clip_stream_type, static_cast<u8>(c.connection), c.inTime, c.outTime,
                           context, output_);

    // Forward: the part before the clip, the clip, the part after it;
    // reverse the other way round.
    enum Part { kBefore, kClip, kAfter };
    const Part forward[] = {kBefore, kClip, kAfter};
    const Part backward[] = {kAfter, kClip, kBefore};
    i32 result = 0;
    for (Part part : reverse_ ? backward : forward) {
        if (abort_) {
            AppLog(kAborted);
            return -1;
        }
        if (part == kClip) {
            if (clipEmpty) continue;
            if (lastSpn < firstSpn) {
                // The stream has begun already: a second begin would announce
                // another clip to the consumer and the navigator, which then
                // queues its next clip once more. The end follows.
                AppLog(
                    "PrefetchThread(): dataRetrieve -- error on disk -  spnFirst(%x) larger than "
                    "spnLast(%x)\n",
                    firstSpn, lastSpn);
                result = -1;
            } else {
                clipRead_ = c.clipNumber;
                result = ReadClip(path, &clip_, firstSpn, lastSpn, c.connection < 3, context);
            }
        } else if (part == kBefore ? before : after) {
            clipRead_ = static_cast<u32>(c.bridgeClipNumber);
            result = PlayBridgeClip(bridgePath, &bridge, part == kBefore ? kAtcBeforeClip : kAtcAfterClip,
                                    context);
            if (result != 0) AppLog("dataRetrieve() -- Failed to play bridge clip");
        }
        if (result != 0) break;
    }
    if (abort_) return -1;
    SendFraming(false, context);
    if (result != 0) drNotify(DR_EVENT_COMMAND_ERROR, DR_PLAY_BDAV);
    return result != 0 ? -1 : 0;
}

i32 DRPrefetch_BDAV::PlayBridgeClip(const char* path, BDAV_ClpInfo* bridge, u8 atcIndex, void* context) {
    if (!path || !bridge) {
        AppLog("PlayBridgeClip() -- NULL pointer");
        return -4;
    }
    tagBDAV_CLPI_CLIP_INFO* info = nullptr;
    if (bridge->GetClipInfo(&info) != 0 || !info) {
        AppLog("PlayBridgeClip() -- Failed to get clip info");
        return -1;
    }
    tagBDAV_CLPI_SEQUENCE_INFO* sequences = nullptr;
    if (bridge->GetSequenceInfo(&sequences) != 0 || !sequences) {
        AppLog("PlayBridgeClip() -- Failed to get sequence info");
        return -1;
    }
    const tagBDAV_CLPI_ATC_SEQUENCE* atc =
        sequences->number_of_ATC_sequences == 2 ? &sequences->ATC_sequences[atcIndex] : nullptr;
    if (!atc || atc->number_of_STC_sequences == 0) {
        AppLog("PlayBridgeClip() -- Invalid bridge clip, wrong number of ATC");
        return -1;
    }
    const u32 start = atc->STC_sequences[0].presentation_start_time;
    const u32 end = atc->STC_sequences[atc->number_of_STC_sequences - 1].presentation_end_time;
    const u32 in = reverse_ ? start : std::max(inTime_, start);
    const u32 out = reverse_ ? std::min(outTime_, end) : end;
    if (in >= out) return 0;
    // The window is that of the sequence's first STC sequence, by its id.
    if (bridge->SetInOut(atc->offset_STC_id, in, out) != 0) return -1;
    return ReadClip(path, bridge, bridge->GetSPNStart(), bridge->GetSPNEnd(), false, context);
}
