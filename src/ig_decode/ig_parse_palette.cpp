// The palette definition segment: its id, version and whole entries.
#include "ig_decode/ig_decode.h"
#include "ig_decode/ig_model.h"
#include "util/log.h"

namespace {

constexpr u32 kIdBytes = 2;
constexpr u32 kEntryBytes = 5;

}  // namespace

u32 IGReadPaletteSegment(const u8* body, u32 length, IGPaletteSegment* out) {
    ByteReader in{std::span{body, body ? length : 0}};
    IGPaletteSegment s{};
    s.paletteId = in.be8();
    s.version = in.be8();
    // The reader is tested first: a body under two bytes would make the unsigned subtraction wrap.
    // A length of 12 gives (12 - 2) / 5 = 2 entries, 13 is refused, and 2 is a valid palette
    // without entries.
    if (!in.ok() || (length - kIdBytes) % kEntryBytes != 0) {
        AppLog("IGLoadPalette(): Invalid Palette Entries");
        // The caller still learns the id and version, with no entries.
        if (in.ok()) *out = s;
        return IG_STATUS_FAILURE;
    }
    s.entryCount = (length - kIdBytes) / kEntryBytes;
    s.entries = in.rest();
    *out = s;
    return IG_STATUS_OK;
}
