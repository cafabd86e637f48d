// The drive double of toc_drive_double.h, interposed on the drive's
// LoaderGetTOC; literal responses are the drive's own served responses.
#include "toc_drive_double.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <mutex>

#include "drive/drive_control.h"
#include "drive/loader.h"
#include "doubles/next_symbol.h"

namespace cdda_toc_test {
namespace {

struct Response {
    bool set = false;
    std::vector<u8> bytes;  // a full TOC of sessions
};

std::mutex gLock;
Response gFull, gCDText;
std::vector<TocCall> gCalls;
// A zero-based call number; this value means no failure, as no test makes that many calls.
u32 gFailingCall = 0xFFFFFFFF;

// Keeps the header and the 11-byte descriptors of session `session` or later; a partial descriptor
// at the end is dropped. `full` needs at least the two length bytes, which are rewritten here.
// Audio tracks 1 and 2 followed by a data session of track 3 are 5 + 4 descriptors: from session 2
// on 4 remain, so 48 bytes with a data length of 46.
std::vector<u8> FromSession(const std::vector<u8>& full, u32 session) {
    std::vector<u8> r(full.begin(), full.begin() + std::min<size_t>(4, full.size()));
    for (size_t at = 4; at + 11 <= full.size(); at += 11)
        if (full[at] >= session) r.insert(r.end(), full.begin() + at, full.begin() + at + 11);
    const size_t dataLength = r.size() - 2;
    r[0] = static_cast<u8>(dataLength >> 8);
    r[1] = static_cast<u8>(dataLength);
    return r;
}

}  // namespace

void ServeToc(u32 format, const std::vector<u8>& bytes, Served how) {
    // A Sessions response set earlier for the same format still hides a literal one until
    // ResetTocDouble, since LoaderGetTOC looks there first.
    if (how == Served::Literal) {
        ASSERT_EQ(DriveSetTocResponse(format, bytes.data(), static_cast<u32>(bytes.size())), DRIVE_OK);
        return;
    }
    std::lock_guard lock(gLock);
    Response& r = format == LOADER_TOC_FORMAT_CDTEXT ? gCDText : gFull;
    r = {true, bytes};
}

void ResetTocDouble() {
    DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, nullptr, 0);
    DriveSetTocResponse(LOADER_TOC_FORMAT_CDTEXT, nullptr, 0);
    std::lock_guard lock(gLock);
    gFull = {};
    gCDText = {};
    gCalls.clear();
    gFailingCall = 0xFFFFFFFF;
}

void FailTocCall(u32 call) {
    std::lock_guard lock(gLock);
    gFailingCall = call;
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
        // The call is recorded before the failure check, so a failing call counts too; the lock is
        // released before the real function runs.
        std::lock_guard lock(gLock);
        gCalls.push_back({format, index, length});
        if (gCalls.size() - 1 == gFailingCall) return LOADER_READ_ERROR;
        const Response& r = format == LOADER_TOC_FORMAT_CDTEXT ? gCDText : gFull;
        if (r.set) {
            served = true;
            answer = FromSession(r.bytes, index);
        }
    }
    if (!served) return real(h, format, index, form, buffer, length);
    // A short buffer gets the front of the answer and still success: a 4-byte read of the header
    // carries the data length of the whole response.
    std::memcpy(buffer, answer.data(), std::min<size_t>(answer.size(), length));
    return LOADER_SUCCESS;
}
