// Until the program-chain reader lands: weak stand-ins for the two of its
// names that the IFO loaders use. Its own definitions replace these at link.
#include "core/dvd/dvd_pgci.h"
#include "util/not_built.h"

__attribute__((weak)) u32 last_sector_address;
__attribute__((weak)) void parse_fp_pgci() { NotBuiltYet("parse_fp_pgci", 0); }
