// Host codes of the drive information, self-test and start-up timing methods.
#pragma once

#include "util/types.h"

typedef u32 _tagZEBU_LOEJSTARTBITS;  // 1 stop, 2 start, 3 eject, 4 load
typedef u32 tag_ZEBU_BOOT_REASON;    // 0 to 12
typedef u32 tagZEBU_PROFILING_DISCLOADED_STATUS;
typedef u32 tagZEBU_PROFILING_TIMEPOINT;
typedef u32 tagZEBU_LST_TEST_STATUS;
typedef u32 tagZEBU_LST_COLUMN_ID;
typedef u32 tagZEBU_LST_WHENCE_ID;
