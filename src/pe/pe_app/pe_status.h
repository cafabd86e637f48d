// Status codes of the presentation engine and its stream control.
#pragma once

#include "util/types.h"

enum : u32 {
    PE_SUCCESS = 0,
    PE_FAILURE = 0x80000001,
    PE_NOT_SUPPORTED = 0x80000002,
    PE_NOT_IMPLEMENTED = 0x80000003, // a consumer operation the class lacks; an unknown stream type
    PE_NULL_POINTER = 0x80000004,
    PE_INVALID_HANDLE = 0x80000005,
    PE_INVALID_STATE = 0x80000009,
    PE_INVALID_PARAM = 0x8000000A,
    PE_OBJECT_MISSING = 0x8000000B, // an object that should exist does not (payload buffer, main consumer)
    PE_TIMEOUT = 0x8000000C         // a timed wait expired
};
