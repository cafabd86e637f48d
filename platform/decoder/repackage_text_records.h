// The records of a text subtitle packet as the stand-in repackager writes
// them into a PES payload, one packet a payload: the track's script header
// (tag 1) when it has one, the display duration (tag 2) and the text
// (tag 0, last). Each record is 4 bytes not used (zeros), a 24-bit
// big-endian length, the tag and the value. Tests build their packets with
// the same writer. Not part of the platform contract.
#pragma once

#include <span>
#include <vector>

#include "os/os_types.h"

namespace standin {

enum TextRecordTag : u8 { kTextRecordText = 0, kTextRecordHeader = 1, kTextRecordDuration = 2 };
constexpr size_t kTextRecordHead = 8;
constexpr size_t kTextRecordMaxValue = 0xFFFFFF;

// Appends the records to `out`. An empty header writes no header record (a
// record of length 0 ends the reader's walk); a header or a text longer than
// a 24-bit length is cut to it. The duration is in milliseconds.
void AppendTextRecords(std::span<const u8> header, u32 durationMs, std::span<const u8> text,
                       std::vector<u8>* out);

}  // namespace standin
