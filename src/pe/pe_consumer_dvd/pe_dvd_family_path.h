// The data path that the DVD-Video and DVD-VR consumers share: a stream
// message from the base data task into the consumer's demultiplexer (a copy
// with a second handle on the same pool buffer), the information records read
// by kind with their lengths checked, and the steps of the two playback tasks
// that take the demultiplexer's bypass output to the platform playback.
//
// Written once over the consumer class (instantiated for cPEConsumer_DVD and
// cPEConsumer_VRM in pe_dvd_family_path.cpp); what differs comes in through
// DvdFamilyPathProfile.
#pragma once

#include <cstddef>

#include "cPEStreamMessage.h"
#include "cPayload.h"
#include "demux/demux_output_message.h"
#include "dr/dr_base/dr.h"
#include "util/types.h"

struct DvdFamilyPathProfile {
    const char* className;     // "cPEConsumer_DVD": the log lines name it
    bool copiesSequenceWords;  // the sequence and hold-at-end words go into the demultiplexer
};

// ---- information records ---------------------------------------------------------

// An information record as written by the disc reader at the start of the
// payload's pool buffer (its data start, not the read pointer).
struct DvdInfoRecord {
    u32 kind = 0;
    tagDR_TIMING_INFO clip{};  // kind kInfoTimingInformation
    tagDR_VOBU_INFO step{};    // kind kInfoVobuInformation
};

// True when the payload holds the whole record of its kind (the kind word,
// then 16 bytes for a clip record and 12 for a step boundary; other kinds
// need only the kind word); `out` is then filled. False for a null payload
// or a shorter record: nothing is read past the bytes written.
[[nodiscard]] bool DvdReadInfoRecord(const cPayload* payload, DvdInfoRecord& out);

// The bytes written from the start of the payload's pool buffer: 0 for a null
// payload, a handle without a buffer or data, or a write pointer before the start.
std::size_t DvdInfoRecordWritten(const cPayload* payload);

// The bytes a record of this kind needs before any of its words is read.
u32 DvdInfoRecordBytes(u32 kind);

// ---- into the demultiplexer --------------------------------------------------------

// The consumer's demultiplexer input, as its SendStreamMsgToDemux: 0 once
// queued (and, with a completion semaphore, once the record was handled or
// the wait given up); 0x80000001 when the copy was abandoned. Every wait ends
// also when the consumer's tasks are told to exit.
template <class Consumer>
u32 DvdFamilySendStreamMsgToDemux(Consumer& consumer, cPayload* payload, const cPEStreamMessage& message,
                                  const DvdFamilyPathProfile& profile);

// processData's checks, then the message into the demultiplexer.
// `handlersQueueMarkers` (DVD-VR): the begin- and end-of-stream handlers queue
// the markers, so a begin- or end-of-stream message without payload is not
// passed on, and data go in without those two flags.
template <class Consumer>
u32 DvdFamilyProcessData(Consumer& consumer, cPEStreamMessage* message, const DvdFamilyPathProfile& profile,
                         bool handlersQueueMarkers);

// A clip record into the demultiplexer, synchronously: the sender waits on
// the consumer's "semDmxMsg" until the playback task has handled it.
template <class Consumer>
void DvdFamilySendClipRecord(Consumer& consumer, cPEStreamMessage* message,
                             const DvdFamilyPathProfile& profile);

// processInfo's common start: the payload and the record's length. True with
// `record` filled when the caller goes on by kind; false with `result` set
// when the message is done (no payload, or a record too short: logged, and a
// sender waiting on the message is told).
template <class Consumer>
bool DvdFamilyInfoRecord(Consumer& consumer, cPEStreamMessage* message, const DvdFamilyPathProfile& profile,
                         DvdInfoRecord& record, u32& result);

// ---- the playback tasks ---------------------------------------------------------------

// Gives back `previous` (when set) to the bypass stream, then takes the next
// message of it, waiting without limit (50 ms after a receive error).
template <class Consumer>
tDemuxOutputMessage* DvdFamilyPlaybackNext(Consumer& consumer, tDemuxOutputMessage* previous);

// A message the task is done with: its payload handle released, its
// completion semaphore given, the message back to the bypass stream's free list.
template <class Consumer>
void DvdFamilyPlaybackGiveBack(Consumer& consumer, tDemuxOutputMessage* message);

// The terminate word's message: logged and given back; the task then ends.
template <class Consumer>
void DvdFamilyPlaybackTerminate(Consumer& consumer, tDemuxOutputMessage* message);

// A message without payload: a flush marker clears the playback's pending
// flush (true is returned), a plunge byte, or the plunge-in-trick word in
// trick play, plunges the decoders.
template <class Consumer>
bool DvdFamilyPlaybackMarker(Consumer& consumer, const tDemuxOutputMessage& message);

// Data may go to the platform: running, not flushing, no flush pending.
template <class Consumer>
bool DvdFamilyMayPlay(const Consumer& consumer);

// The pre-clip information of a clip record (its start and end, the stream context).
template <class Consumer>
void DvdFamilyPreClip(Consumer& consumer, const DvdInfoRecord& record, const cPEStreamMessage& message);
