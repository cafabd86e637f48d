// The PES view over arbitrary bytes, each input copied to an allocation of
// its own size so that a read past it is caught. Its answers must agree with
// themselves: a payload lies inside the bytes and the packet, after the
// header; a stamp is announced only when its bytes were there; and a view
// from the packet length on (as the BD graphics inputs read) answers as the
// view from the start code.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "quiet_log.h"
#include "util/pes.h"

namespace {

void Check(bool holds) {
    if (!holds) std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    const std::vector<u8> copy(data, data + size);
    const std::span<const u8> bytes(copy);
    const PesView pes(bytes);

    const auto payload = pes.payload();
    if (!payload.empty()) {
        Check(pes.complete() && pes.headerFitsPacket());
        Check(payload.data() == bytes.data() + pes.headerBytes());
        Check(pes.headerBytes() + payload.size() <= size);
        if (pes.packetLength() != 0) Check(pes.headerBytes() + payload.size() <= pes.packetBytes());
    }
    if (pes.complete()) Check(size >= pes.headerBytes());
    const std::size_t stamps = pes.ptsDtsFlags() == 3 ? 10 : pes.ptsDtsFlags() == 2 ? 5 : 0;
    if (pes.hasPts()) Check(stamps >= 5 && size >= PesView::kFixedHeaderBytes + 5);
    if (pes.hasDts()) Check(stamps == 10 && size >= PesView::kFixedHeaderBytes + 10);
    Check(pes.pts() <= kPesClockMask && pes.dts() <= kPesClockMask);
    Check(Pts45kHz(pes.pts()) == pes.pts() >> 1 && PtsLow32(pes.pts()) == (pes.pts() & 0xFFFFFFFFu));

    if (size >= 4 && pes.prefixOk()) {
        const std::vector<u8> rest(copy.begin() + 4, copy.end());
        const PesView after(pes.streamId(), rest);
        Check(after.startCode() == pes.startCode() && after.packetLength() == pes.packetLength());
        Check(after.flags1() == pes.flags1() && after.flags2() == pes.flags2());
        Check(after.hasPts() == pes.hasPts() && after.pts() == pes.pts());
        Check(after.hasDts() == pes.hasDts() && after.dts() == pes.dts());
        Check(after.complete() == pes.complete() && after.headerBytes() == pes.headerBytes());
        Check(after.payload().size() == payload.size());
    }
    return 0;
}
