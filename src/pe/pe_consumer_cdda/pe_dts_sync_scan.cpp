// The DTS sync-word scanner's walk over a payload's words (see the header).
#include "pe/pe_consumer_cdda/pe_dts_sync_scan.h"

namespace {

constexpr u16 kSync16First = 0x7FFE;
constexpr u16 kSync16Second = 0x8001;
constexpr u16 kSync14First = 0x1FFF;
constexpr u16 kSync14Second = 0xE800;

// Normal frame, deficit-sample count 31: the first header bits after the sync.
bool Header16(u16 w) { return (w & 0xFC00) == 0xFC00; }
bool Header14(u16 w) { return (w & 0xFFF0) == 0x07F0; }

// A frame holds (blocks + 1) x 32 samples; the block count is bits 8..2 of
// the 16-bit packing's first header word.
int Samples16(u16 w) { return ((w & 0x1FC) >> 2) * 32 + 32; }
// In the 14-bit packing it is the header word's low 3 bits and bits 13..10 of the next.
int Samples14(u16 w, u16 next) { return ((((w & 7) << 4) | ((next & 0x3C00) >> 10)) + 1) * 32; }

}  // namespace

void DtsSyncScan::Found14(u16 header, u16 next, int* frameSamples) {
    ++m_Dts14Count;
    *frameSamples = Samples14(header, next);
}

void DtsSyncScan::Word(u16 w, int* frameSamples) {
    switch (m_DtsSyncState) {
        case kDtsSync16First:
            if (w == kSync16Second) {
                m_DtsSyncState = kDtsSync16Second;
                return;
            }
            break;
        case kDtsSync16Second:
            if (Header16(w)) {
                ++m_Dts16Count;
                *frameSamples = Samples16(w);
                m_DtsSyncState = kDtsSyncIdle;
                return;
            }
            break;
        case kDtsSync14First:
            if (w == kSync14Second) {
                m_DtsSyncState = kDtsSync14Second;
                return;
            }
            break;
        default:
            break;
    }
    // Any other word may begin a sync word of either packing.
    if (w == kSync14First)
        m_DtsSyncState = kDtsSync14First;
    else if (w == kSync16First)
        m_DtsSyncState = kDtsSync16First;
    else
        m_DtsSyncState = kDtsSyncIdle;
}

bool DtsSyncScan::Scan(const u8* data, u32 size, int* frameSamples) {
    if (Complete() || size < 2) return Complete();
    const u32 words = size / 2;
    u32 i = 0;
    if (m_DtsSyncState == kDtsSyncHeld) {
        const u16 next = static_cast<u16>(data[0] | data[1] << 8);
        Found14(m_DtsHeldWord, next, frameSamples);
        m_DtsSyncState = kDtsSyncIdle;
        if (Complete()) return true;
        // The word after the header is still a word of the stream.
    }
    for (; i < words && !Complete(); ++i) {
        const u16 w = static_cast<u16>(data[2 * i] | data[2 * i + 1] << 8);
        if (m_DtsSyncState == kDtsSync14Second && Header14(w)) {
            if (i + 1 == words) {
                m_DtsHeldWord = w;
                m_DtsSyncState = kDtsSyncHeld;
                return false;
            }
            Found14(w, static_cast<u16>(data[2 * i + 2] | data[2 * i + 3] << 8), frameSamples);
            m_DtsSyncState = kDtsSyncIdle;
            continue;
        }
        Word(w, frameSamples);
    }
    return Complete();
}
