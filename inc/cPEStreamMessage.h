// The stream message: built whole by the sender (every field it does not name
// is 0) and copied by value into a stream slot. On the 32-bit target it is 24
// words (96 bytes); here the pointer fields widen it, so streams of stream
// messages use kStreamMessageSize, never the number.
#pragma once

#include <cstddef>
#include <type_traits>

#include "cPayload.h"
#include "util/types.h"

struct cPEStreamMessage {
    u32 flushFlag;      // the consumer reports presentation-engine event 0x8 when it takes it
    u32 trickFlag;      // data of a trick-play read
    u32 errorFlag;      // error and discontinuity handling before the data
    u32 beginOfStream;  // 1: first message of a play command
    u32 endOfStream;    // 1: last message of a play command
    u32 pictureKind;    // a format's byte, in the low byte
    u32 word6;          // format-specific
    u32 infoFlag;       // non-zero: the payload holds an information block
    u32 reserved;
    void* ringEntry;       // the prefetcher's context-ring record of this message
    void* context;         // the play command's context
    cPayload* payload;     // null for a message without data
    u32 releaseSemaphore;  // non-zero: given by the receiver once it has handled the message
    u32 vobuNumber;
    u32 cellFlag;
    u32 formatWords[9];  // words 15 to 23: format-specific
};

static_assert(std::is_trivially_copyable_v<cPEStreamMessage> && std::is_standard_layout_v<cPEStreamMessage>,
              "stream messages are copied as bytes through stream slots");
static_assert(sizeof(void*) != 4 || sizeof(cPEStreamMessage) == 96, "24 words on a 32-bit target");

inline constexpr u32 kStreamMessageSize = sizeof(cPEStreamMessage);

// The DVD-family consumers read these words under the names above: the hook
// flag is flushFlag, the plunge-in-trick word trickFlag, the plunge byte
// pictureKind, the sequence word vobuNumber and the hold-at-end word
// cellFlag. Their information records are read by kind: a clip record
// (kInfoTimingInformation, tagDR_TIMING_INFO, 16 bytes) and a step boundary
// (kInfoVobuInformation, tagDR_VOBU_INFO, 12 bytes); a record shorter than
// its kind is consumed without effect.

// The first u32 of an information block (a payload sent with the info flag set).
inline constexpr u32 kInfoSubtitleFontList = 1;
inline constexpr u32 kInfoTimingInformation = 2;
inline constexpr u32 kInfoVobuInformation = 3;
inline constexpr u32 kInfoCdSubchannelQ = 5;
inline constexpr u32 kInfoDivxSubtitlePacket = 7;
inline constexpr u32 kInfoMediaHeader = 8;
inline constexpr u32 kInfoInputDataError = 9;
