// What the SSA/ASS plug-in does with its script tree, apart from its plug-in
// head so that tests and the fuzz target reach it directly.
//
// Decisions recorded here:
// - A header record is parsed only while the script tree is empty: media
//   containers repeat the track's header in every packet, and each parse
//   would append a script-info object, a style list and an event list until
//   the 64-child limit, for a tree that reads the same as after the first.
#pragma once

#include "decoder/batom.h"
#include "mst/mst_ssa_parser.h"

// A header record of `length` bytes at the cursor, parsed into the script
// when the script has no section yet and skipped otherwise; the cursor ends
// just past the record either way. True when it was parsed.
bool SSATakeHeader(SSAObject* script, batom_cursor* cursor, unsigned length);

// The event line at `line` (at most `length` bytes) parsed in the columns of
// the script's event "Format:" line; `text` gets the cursor at its "Text"
// value, past the override blocks that lead it: the text then runs to the
// end of the packet, commas and later override blocks included. False when
// there is nothing to draw (no event list, no event format line, no text).
bool SSAEventText(const SSAObject* script, const batom_cursor* line, unsigned length, batom_cursor* text);
