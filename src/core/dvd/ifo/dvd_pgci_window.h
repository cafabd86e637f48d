// What the program-chain readers share: the bytes of the window that the last
// load read, and the log path of their lines.
#pragma once

#include <span>

#include "util/types.h"

inline constexpr const char* kPgciLogPath = "src/core/dvd/dvd_pgci";
inline constexpr u32 kPgciWindowSectors = 10;
inline constexpr int kPgciMalformed = 1;

// The window bytes a PGC may be read from: only what the last load read, so a
// table that runs past them fails instead of reading an older table's bytes.
std::span<const u8> pgci_window();
void set_pgci_window_bytes(u32 bytes);

inline constexpr u32 kNoStart = 0xFFFFFFFF;  // last_start_address: no PGC parsed from the window

// Run by every reader that fills the shared sector buffer with other bytes
// (the IFO tables, the time maps, the directory reader): the next PGC load
// reads its window again instead of trusting what the buffer holds now.
void forget_pgci_window();

// Parses the PGCI at `base` of the window into the records (0), or leaves the
// PGC loaded before in force and answers kPgciMalformed.
int parse_pgci_at(u32 base);

// Run after both cell tables are read, in this order.
void drop_duplicate_last_cell();
void clear_dangling_numbers();
