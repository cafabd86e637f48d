// A drive double for LoaderGetTOC: records every call's format, index and
// length, and answers responses set by the test in place of the disc's.
// Literal responses are served by the drive itself (DriveSetTocResponse).
#pragma once

#include <vector>

#include "util/types.h"

namespace cdda_toc_test {

struct TocCall {
    u32 format, index, length;
};

// Literal: these bytes for every index, as a drive answers a fixed response.
// Sessions: a full TOC whose descriptors are served from session `index` on
// (0 the first), with its data length made to fit, as a multi-session drive.
enum class Served { Literal, Sessions };

void ServeToc(u32 format, const std::vector<u8>& bytes, Served how = Served::Literal);
// Call number `call` (0 the first since the reset) fails as an unreadable
// TOC does.
void FailTocCall(u32 call);
// The disc's own responses again, no calls recorded, no call failing.
void ResetTocDouble();
std::vector<TocCall> TocCalls();

}  // namespace cdda_toc_test
