// The DivX subtitle decoder's calls as the consumers make them: the test
// binary interposes DSTOpen, DSTClose, DSTShow and DSTAddBuffer
// (dst_calls.cpp), records each call and passes it on to the real decoder,
// except for calls on kFakeDst, which answer `answer`.
#pragma once

#include <mutex>
#include <string>
#include <vector>

#include "dst/dst.h"
#include "util/types.h"

namespace dstcalls {

inline void* const kFakeDst = reinterpret_cast<void*>(0xD57);

struct Call {
    std::string fn;  // "open", "close", "show", "add"
    void* handle = nullptr;
    DST_OPEN_SETTINGS settings{};  // open
    int show = 0;                  // show
    std::vector<u8> bytes;         // add: the packet
};

std::vector<Call> All();
std::vector<Call> Of(const std::string& fn);
void Clear();
// What the calls on kFakeDst answer (0 by default).
void Answer(int result);

}  // namespace dstcalls
