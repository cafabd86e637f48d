// The host counts the enabled streams of the current PGC; these helpers turn
// its 0-based ordinal into a stream of the title set's attribute tables.
#pragma once

#include <optional>

#include "util/types.h"

constexpr u32 kNoStream = 0xFFFFFFFF;

// The VTS's stream counts, limited to the attribute tables.
u32 VtsAudioCount();
u32 VtsSubpictureCount();
// The stream counts of the domain that plays: a menu's own (the video
// manager's or the title set's menu attributes), a title's the title set's;
// 0 in first play. Not limited to the tables.
u32 DomainAudioCount(u16 domain);
u32 DomainSubpictureCount(u16 domain);
bool AudioEnabled(u32 stream);
bool SubpictureEnabled(u32 stream);
// The (n+1)-th enabled stream of `count`, or stream n itself when fewer are
// enabled; kNoStream when that lies beyond `table` entries.
u32 StreamOfOrdinal(u32 n, u32 count, bool (*enabled)(u32), u32 table);
u32 EnabledCount(u32 count, bool (*enabled)(u32));
// The packed three-letter code of a two-letter code (first letter high), 0 none.
u32 PackedLanguage(u16 two_letter);
