// The playlist marks as playlist start and completion read them.
#pragma once

#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"

// The loaded playlist's mark table; an empty one, logged with `caller`'s
// name, when the database has none to give.
const tagPLAYLISTMARK_db& PbcPLCtrlMarks(const char* caller);

// The `lastMarkIndex` a start at (playItem, time) leaves behind: the index of
// the mark in force among the marks of `typeMask`, or 65535 when that mark
// lies exactly at the start, so that the first location update reports it.
u16 PbcPLCtrlMarkInForce(const tagPLAYLISTMARK_db& marks, u16 playItem, u32 time, u8 typeMask);
