// The boot video-format record: 36 bytes at the start of the flash partition
// "rawnvr" that the boot loader reads to bring the display up in the user's
// format before the application runs. Rewritten only when it differs.
#pragma once

#include <cstddef>

#include "util/types.h"
#include "zebu_types.h"

inline constexpr const char* kPeBootRecordPartition = "rawnvr";
inline constexpr std::size_t kPeBootRecordSize = 36;
inline constexpr const char* kPeBootRecordTempName = "rawnvrparam.dat";

// Results of NVSSetRawNvrData and NVSWrite.
enum : int { kNvsOk = 0, kNvsFailure = 1, kNvsNoStorage = 4 };

extern "C" {

// 0 when the partition holds the format's record afterwards, 1 on a read,
// write or update failure, 4 when no persistent-storage root exists.
int NVSSetRawNvrData(ZEBU_VIDEO_FORMAT format);
// Writes size bytes to a new file at the player path, synced to disk; 0 or 4.
int NVSWrite(const char* path, const void* data, u32 size);

}  // extern "C"
