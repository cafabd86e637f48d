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
