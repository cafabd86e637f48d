// The CD audio consumer's DTS sync-word scan over payloads cut anywhere.
// Input: 8 bytes of payload lengths (each (b + 1) x 2 bytes, used in turn),
// then the audio data as a disc holds it. The data go through the scan once
// whole and once cut at those lengths: cuts at word boundaries must not
// change the outcome (a header word last of its payload waits for the next
// one), and the counts never pass the two the scan stops at.
#include <cstdlib>
#include <cstring>

#include "pe/pe_consumer_cdda/pe_dts_sync_scan.h"
#include "quiet_log.h"

namespace {

constexpr size_t kLengths = 8;

bool Sane(const DtsSyncScan& scan) {
    return scan.m_Dts14Count >= 0 && scan.m_Dts14Count <= 2 && scan.m_Dts16Count >= 0 &&
           scan.m_Dts16Count <= 2 && scan.m_DtsSyncState <= kDtsSyncHeld;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const u8* input, size_t size) {
    fuzz::SilenceLog();
    if (size < kLengths) return 0;
    const u8* data = input + kLengths;
    const u32 bytes = static_cast<u32>(size - kLengths);

    DtsSyncScan whole;
    int wholeSamples = 0;
    const bool wholeComplete = whole.Scan(data, bytes, &wholeSamples);
    if (!Sane(whole)) std::abort();

    DtsSyncScan cut;
    int cutSamples = 0;
    bool cutComplete = false;
    for (u32 at = 0, i = 0; at < bytes; ++i) {
        const u32 length = std::min<u32>((input[i % kLengths] + 1u) * 2u, bytes - at);
        // A copy of its own, so that a read past the payload is one past the allocation.
        u8* payload = static_cast<u8*>(std::malloc(length));
        std::memcpy(payload, data + at, length);
        cutComplete = cut.Scan(payload, length, &cutSamples);
        std::free(payload);
        if (!Sane(cut)) std::abort();
        at += length;
    }
    if (cutComplete != wholeComplete) std::abort();
    if (wholeComplete && cutSamples != wholeSamples) std::abort();
    if (wholeComplete && (wholeSamples < 32 || wholeSamples > 128 * 32)) std::abort();
    return 0;
}
