// The navigator's resume record as the host reads it: `get location` prints
// it, `location save` also keeps it for `start FORMAT saved`.
#pragma once

#include <string>
#include <vector>

#include "util/types.h"

class cMetaNav;

struct HostLocation {
    u32 status = 0;  // GetLocation's result: 0 when the record was filled
    u32 size = 0;    // the record size the navigator asks for (0: none)
    std::vector<u8> bytes;
};

HostLocation HostReadLocation(cMetaNav& engine);
// "N bytes HEX", or "0 bytes" when the navigator has no record.
std::string HostDescribeLocation(const HostLocation& location);
