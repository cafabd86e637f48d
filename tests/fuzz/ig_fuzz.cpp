// Interactive-graphics segments read into the composition model: the input
// is walked as segments (type, 16-bit length, body), and each body goes to
// the reader of its type. An object's code is decoded into a bitmap of its
// size (up to 1 MiB of pixels). What a reader hands back must lie inside its
// segment and inside the model's tables, and a freed composition leaves no
// allocation behind.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "ig_decode/ig_decode.h"
#include "ig_decode/ig_model.h"
#include "os/os.h"
#include "quiet_log.h"

namespace {

constexpr u32 kSegmentHeader = 3;
constexpr u64 kLargestBitmap = 1u << 20;

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

bool Inside(std::span<const u8> part, const u8* body, u32 length) {
    return part.empty() || (part.data() >= body && part.data() + part.size() <= body + length);
}

void CheckSequence(const IGEffectSequence& s) {
    Check(s.windowCount <= kIgWindows && s.effectCount <= kIgEffects);
    for (u32 i = 0; i < s.effectCount; ++i) {
        Check(s.effects[i].objectCount <= kIgCompositionObjects);
        for (u32 o = 0; o < s.effects[i].objectCount; ++o)
            Check(s.effects[i].objects[o].windowId < kIgWindows);
    }
}

void Composition(const u8* body, u32 length) {
    OS_ACCOUNTING before{};
    OS_GetAccounting(&before);
    tag_InteractiveCompositionSegment ics{};
    if (IGReadICSIdentity(body, length, &ics) == IG_STATUS_OK &&
        IGReadICSPages(body, length, &ics) == IG_STATUS_OK) {
        for (u32 p = 0; p < ics.pageCount; ++p) {
            const IGPage& page = ics.pages[p];
            CheckSequence(page.inEffects);
            CheckSequence(page.outEffects);
            for (u32 g = 0; g < page.groupCount; ++g)
                for (u32 b = 0; b < page.groups[g].buttonCount; ++b)
                    Check(page.groups[g].buttons[b].commandCount <= kIgNavigationCommands);
        }
    } else {
        Check(!ics.pages && ics.pageCount == 0);
    }
    IGFreeICSPages(&ics);
    OS_ACCOUNTING after{};
    OS_GetAccounting(&after);
    Check(after.allocations == before.allocations);
}

void Object(const u8* body, u32 length) {
    IGObjectSegment s{};
    if (IGReadObjectSegment(body, length, &s) != IG_STATUS_OK) return;
    Check(s.objectId < kIgObjectSlots && Inside(s.code, body, length) && s.code.size() == s.dataLength - 4);
    const u64 pixels = u64{s.width} * s.height;
    if (pixels == 0 || pixels > kLargestBitmap) return;
    std::vector<u8> bitmap(pixels);
    (void)IGRLEDecode(s.code.data(), static_cast<u32>(s.code.size()), bitmap.data(), static_cast<u32>(pixels),
                      s.width, s.width, s.height);
}

void Palette(const u8* body, u32 length) {
    IGPaletteSegment s{};
    if (IGReadPaletteSegment(body, length, &s) != IG_STATUS_OK) return;
    Check(Inside(s.entries, body, length) && s.entries.size() == u64{s.entryCount} * 5);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    std::size_t at = 0;
    while (size - at >= kSegmentHeader) {
        const u8 type = data[at];
        const u32 length = static_cast<u32>(data[at + 1]) << 8 | data[at + 2];
        if (length > size - at - kSegmentHeader) break;
        // A copy of its own, so that a read past the body is caught.
        const std::vector<u8> body(data + at + kSegmentHeader, data + at + kSegmentHeader + length);
        if (type == 0x18) Composition(body.data(), length);
        if (type == 0x15) Object(body.data(), length);
        if (type == 0x14) Palette(body.data(), length);
        at += kSegmentHeader + length;
    }
    return 0;
}
