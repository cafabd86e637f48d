// The drive double of toc_drive_double.h, interposed on the drive's
// LoaderGetTOC.
#include "toc_drive_double.h"

#include <algorithm>
#include <cstring>
#include <mutex>

#include "drive/loader.h"
#include "next_symbol.h"

namespace cdda_toc_test {
namespace {

// Answers LoaderGetTOC with bytes stored through ServeToc, keeping one response for CD-Text and
// one for every other format, and passes the call to the next definition when nothing is stored.
// Calls are recorded whether served or not, and TocCalls returns a copy of that list. One lock
// guards the responses and the list, and ResetTocDouble empties them all.
struct Response {
    bool set = false;
    Served how = Served::Literal;
    std::vector<u8> bytes;
};

std::mutex gLock;
Response gFull, gCDText;
std::vector<TocCall> gCalls;

// Keeps the 4-byte header and the 11-byte descriptors of the asked session and later ones; session
// 0 keeps them all. The length field leaves out its own two bytes, so two descriptors kept give 4
// + 22 - 2 = 24. The response must hold at least two bytes.
std::vector<u8> FromSession(const std::vector<u8>& full, u32 session) {
    std::vector<u8> r(full.begin(), full.begin() + std::min<size_t>(4, full.size()));
    for (size_t at = 4; at + 11 <= full.size(); at += 11)
        if (session == 0 || full[at] >= session) r.insert(r.end(), full.begin() + at, full.begin() + at + 11);
    const size_t dataLength = r.size() - 2;
    r[0] = static_cast<u8>(dataLength >> 8);
    r[1] = static_cast<u8>(dataLength);
    return r;
}

}  // namespace

void ServeToc(u32 format, const std::vector<u8>& bytes, Served how) {
    std::lock_guard lock(gLock);
    Response& r = format == LOADER_TOC_FORMAT_CDTEXT ? gCDText : gFull;
    r = {true, how, bytes};
}

void ResetTocDouble() {
    std::lock_guard lock(gLock);
    gFull = {};
    gCDText = {};
    gCalls.clear();
}

std::vector<TocCall> TocCalls() {
    std::lock_guard lock(gLock);
    return gCalls;
}

}  // namespace cdda_toc_test

using namespace cdda_toc_test;

extern "C" int LoaderGetTOC(LOADER_HANDLE h, u32 format, u32 index, u32 form, void* buffer, u32 length) {
    static const auto real = NextSymbol<int (*)(LOADER_HANDLE, u32, u32, u32, void*, u32)>("LoaderGetTOC");
    std::vector<u8> answer;
    bool served = false;
    {
        std::lock_guard lock(gLock);
        gCalls.push_back({format, index, length});
        const Response& r = format == LOADER_TOC_FORMAT_CDTEXT ? gCDText : gFull;
        if (r.set) {
            served = true;
            answer = r.how == Served::Sessions ? FromSession(r.bytes, index) : r.bytes;
        }
    }
    // The lock is already released here, so the real call does not hold up other users of the
    // double.
    if (!served) return real(h, format, index, form, buffer, length);
    std::memcpy(buffer, answer.data(), std::min<size_t>(answer.size(), length));
    return LOADER_SUCCESS;
}
