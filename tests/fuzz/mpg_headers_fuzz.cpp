// The start-code searches of the Mpg* readers over arbitrary bytes: each
// answers a position inside its buffer, a found code lies wholly inside it,
// and no earlier start code was passed over. The input is bytes 0-3 the code
// sought (big-endian), byte 4 how much of the rest the length covers (in
// 255ths), then the buffer, copied to an allocation of its own size so that a
// read past it is caught.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "mpg_headers.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

bool PrefixAt(const u8* q) { return q[0] == 0 && q[1] == 0 && q[2] == 1; }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 5) return 0;
    const u32 code = MpgShowStart(data);
    const size_t bytes = (size - 5) * data[4] / 255;
    std::vector<u8> copy(data + 5, data + 5 + bytes);
    const u8* p = copy.data();
    const u8* end = p + copy.size();

    const u8* q = MpgFindStart(p, end);
    Check(q >= p && q <= end);
    if (end - q >= 4) {
        Check(PrefixAt(q));
    } else {
        Check(q == (copy.size() < 4 ? end : end - 3));
    }
    for (const u8* r = p; r < q && end - r >= 4; ++r) Check(!PrefixAt(r));

    const u8* found = MpgFindStartCode(p, static_cast<u32>(copy.size()), code);
    if (code == 0) {
        Check(found == nullptr);
        return 0;
    }
    Check(found >= p && found <= end);
    if (found != p || (end - p >= 4 && PrefixAt(p) && MpgShowStart(p) == code)) {
        Check(end - found >= 4 && PrefixAt(found) && MpgShowStart(found) == code);
        for (const u8* r = p; r < found; ++r) Check(!(PrefixAt(r) && MpgShowStart(r) == code));
    } else {
        for (const u8* r = p; end - r >= 4; ++r) Check(!(PrefixAt(r) && MpgShowStart(r) == code));
    }
    return 0;
}
