// The menu PGCI unit table, one reader for the video manager's and the title
// set's menus.
#pragma once

#include "core/dvd/ifo/dvd_vtsi.h"

struct PgciUnitTable {
    const char* reader;              // the reader's name in its log lines
    const char* count_name;          // the count's name in the clamping line
    bool first_unit_after_pointers;  // the video manager's first unit follows the search pointers
    PGCI_UTI& header;
    LU_SRP* units;
    LUI* unit_headers;
    PGCI_SRP** pointers;
};

// Reads the table in the window (cBfd). 0, or 1 when a read fails, a unit's
// array is already allocated, an allocation fails or a unit lies outside the
// table.
int ParsePgciUnitTable(const PgciUnitTable& t);
// Frees the units' arrays and clears the header, units and unit headers.
void ReleasePgciUnitTable(const PgciUnitTable& t);

// The PGC at byte `start` of the table in the window, inside a block of the
// table that ends before byte `end`: its general part and every table its
// offsets name (commands, program map, cell playback and cell positions) lie
// whole inside the block. False (with a log line naming `reader`) otherwise,
// so a damaged copy is refused when it is loaded, not when the PGC is played.
bool PgcFitsTable(const char* reader, u64 start, u64 end);
