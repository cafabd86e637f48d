// The chapter walk the BDAV adapter's playmark queries share.
#pragma once

#include <vector>

#include "core/metanav/adapters/medianav_bdav.h"

namespace medianav::bdav {

enum class Outcome : u8 {
    kComplete,
    kNoCount,      // the marks could not be counted
    kQueryFailed,  // a mark's type or time could not be read: the chapters so far
};

struct Chapters {
    Outcome outcome = Outcome::kComplete;
    std::vector<u16> marks;  // mark index by the host's chapter number
};

// The chapters of the record's playlist, up to chapter `limit` (the walk ends
// once it is known); failures are logged with `caller`.
Chapters ChaptersOf(const tagZEBU_PLAYMARK_INFO& info, u32 limit, const char* caller);

// Copies a name the application gave (null: nothing) into the host's buffer
// of kZebuNameBytes, cut to fit with its terminating zero.
void CopyName(const char* name, void* buffer);

}  // namespace medianav::bdav
