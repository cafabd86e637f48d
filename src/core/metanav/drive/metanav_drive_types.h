// Host codes of the drive information, self-test and start-up timing methods.
#pragma once

#include "util/types.h"

// The drive's start/stop command.
typedef u32 _tagZEBU_LOEJSTARTBITS;
constexpr _tagZEBU_LOEJSTARTBITS ZEBU_LOEJSTART_STOP = 1;
constexpr _tagZEBU_LOEJSTARTBITS ZEBU_LOEJSTART_START = 2;
constexpr _tagZEBU_LOEJSTARTBITS ZEBU_LOEJSTART_EJECT = 3;
constexpr _tagZEBU_LOEJSTARTBITS ZEBU_LOEJSTART_LOAD = 4;

// 0 to 11 as the output configuration reports them; 12 for anything else.
typedef u32 tag_ZEBU_BOOT_REASON;
constexpr tag_ZEBU_BOOT_REASON ZEBU_BOOT_REASON_OTHER = 12;

typedef u32 tagZEBU_PROFILING_DISCLOADED_STATUS;
constexpr tagZEBU_PROFILING_DISCLOADED_STATUS ZEBU_PROFILING_NO_DISC_TIME = 0;
constexpr tagZEBU_PROFILING_DISCLOADED_STATUS ZEBU_PROFILING_DISC_LOADED = 1;
constexpr tagZEBU_PROFILING_DISCLOADED_STATUS ZEBU_PROFILING_BDJ_LOADED = 2;

// Start-up figures, in milliseconds; 0, 4, 11 and above 12 name none.
typedef u32 tagZEBU_PROFILING_TIMEPOINT;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_STARTUP_TO_APP_START = 1;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_APP_START_TO_NO_DISC = 2;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_STARTUP_TO_NO_DISC = 3;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_DISC_LOAD_TO_READY = 5;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_DISC_READY_TO_PLAY = 6;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_PLAY_TO_PB_START = 7;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_FIRST_PLAYBACK = 8;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_STARTUP_TO_FIRST_PLAYBACK = 9;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_BDJ_LOAD = 10;
constexpr tagZEBU_PROFILING_TIMEPOINT ZEBU_PROFILING_BDJ_TERMINATE = 12;

// The self-test service's status, passed through: 0 to 4; 1 also stands for
// no valid status.
typedef u32 tagZEBU_LST_TEST_STATUS;
typedef u32 tagZEBU_LST_COLUMN_ID;  // the service's column numbers
// 0 from the first record, 2 from the end, anything else from the cursor.
typedef u32 tagZEBU_LST_WHENCE_ID;
