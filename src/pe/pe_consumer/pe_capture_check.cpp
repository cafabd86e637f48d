/*
 * Accepts a captured picture only if its data opens with an MPEG sequence header whose dimensions
 * are nonzero and within the capture limits, logging each refusal.
 */
#include "pe/pe_consumer/pe_capture_check.h"

#include <cstring>

#include "util/log.h"

namespace {

constexpr u8 kSequenceHeader[4] = {0x00, 0x00, 0x01, 0xB3};
// Start code, 12 bits of width, 12 of height, then aspect and rate.
constexpr u32 kSequenceHeaderBytes = 8;

}  // namespace

bool PeCapturedPictureAcceptable(const char* who, const u8* data, u32 size) {
    // The size test runs first, so neither the compare nor the reads up to data[6] can overrun.
    if (!data || size < kSequenceHeaderBytes ||
        std::memcmp(data, kSequenceHeader, sizeof kSequenceHeader) != 0) {
        AppLog("%s - captured data does not begin with a sequence header", who);
        return false;
    }
    // Bytes 2D 01 E0 give 0x2D0 by 0x1E0, or 720 x 480.
    const u32 width = u32{data[4]} << 4 | data[5] >> 4;
    const u32 height = (u32{data[5]} & 0x0F) << 8 | data[6];
    if (width == 0 || height == 0 || width > kCaptureMaxWidth || height > kCaptureMaxHeight) {
        AppLog("%s - captured picture of %u x %u refused", who, width, height);
        return false;
    }
    return true;
}
