// The record every output stream of a demultiplexer carries: the stream
// message, then the four words its consumers read beside it.
#pragma once

#include <type_traits>

#include "cPEStreamMessage.h"
#include "util/types.h"

struct tDemuxOutputMessage {
    cPEStreamMessage stream;  // stream.releaseSemaphore: given by whoever finishes with the message
    u32 terminate;            // the demultiplexer leaves it 0; the consumers' own word
    u32 stopMarker;           // 1 in the message that announces a stop
    u32 timestampValid;       // 1 when `timestamp` holds the packet's PTS or DTS
    u32 timestamp;            // low 32 bits of the 33-bit 90 kHz value
};

static_assert(std::is_trivially_copyable_v<tDemuxOutputMessage> &&
                  std::is_standard_layout_v<tDemuxOutputMessage>,
              "output messages are copied as bytes through stream slots");

// Output streams are initialised with this message size.
inline constexpr u32 kDemuxOutputMessageSize = sizeof(tDemuxOutputMessage);
