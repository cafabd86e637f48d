// The LoaderCDRead calls of the test binary, recorded by a double that
// interposes the drive's function and forwards to it.
#pragma once

#include <vector>

#include "util/types.h"

namespace vcdtest {

struct CdRead {
    u32 sector;
    u32 count;
    u32 type;
    u32 flags;
    bool ok;
    bool operator==(const CdRead&) const = default;
};

std::vector<CdRead> CdReads();
void ClearCdReads();

}  // namespace vcdtest
