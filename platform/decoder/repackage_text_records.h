// The records of a text subtitle packet as the stand-in repackager writes
// them into a PES payload, one packet a payload: the track's script header
// (tag 1) when it has one, the display duration (tag 2) and the text
// (tag 0, last). Each record is 4 bytes not used (zeros), a 24-bit
// big-endian length, the tag and the value. Tests build their packets with
// the same writer. Not part of the platform contract.
#pragma once

#include <span>
#include <string>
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

// A font the file carries (a Matroska attachment): its file name and the
// identifier the header's font segment gives it.
struct TextTrackFont {
    std::string name;
    u64 uid = 0;
};

// The font key of a text track, the first 8 bytes of its set-up block: the
// identifier of the attached font that the first style of its script header
// names (the attachment's file name without its extension, letter case
// aside), which is the identifier the player gives that font's entry of the
// render attributes. 0, the player's default font, for a track without a
// header, a style or such a font.
u64 TextTrackFontKey(std::span<const u8> header, const std::vector<TextTrackFont>& fonts);

// The key into a set-up block as the player's font entries hold their
// identifier: its 8 bytes as they lie in memory.
void WriteTextTrackFontKey(u64 key, std::span<u8> setup);

}  // namespace standin
