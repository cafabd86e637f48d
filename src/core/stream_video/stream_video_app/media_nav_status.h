// The file-name text of the status events that name an unplayable file (85
// to 88): the last part of the location, cut to fit a 256-byte buffer.
#pragma once

#include <cstddef>
#include <cstdint>

#include "util/types.h"

inline constexpr std::size_t kMediaNavStatusNameSize = 256;
using MediaNavStatusName = char[kMediaNavStatusNameSize];

// The part after the last "/" (all of it without one; empty for null); a part
// of 255 characters or more becomes its first 252 followed by "...". The
// buffer is zero-filled, so its last byte is always 0.
void mediaNavStatusFileName(const char* location, MediaNavStatusName& name);

// Fills `name` from `location` and sends {type, value, the name's address,
// 256}; the name lives in the caller's buffer, valid while the event is
// delivered. The result of UsrSendStatusEvent.
i32 mediaNavSendFileStatus(u32 type, uintptr_t value, const char* location, MediaNavStatusName& name);
