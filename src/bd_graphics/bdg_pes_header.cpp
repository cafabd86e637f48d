#include "bd_graphics/bdg_pes_header.h"

#include <algorithm>
#include <cstring>

#include "util/pes.h"

namespace {
constexpr u8 kPrivateStream1 = 0xBD;  // the only stream the PG and IG inputs take
}  // namespace

PesHeaderStep PesAssembleHeader(PesHeaderAssembly& header, const u8*& data, u32& left) {
    while (true) {
        if (header.needed == 0) return PesHeaderStep::Broken;
        if (left == 0) return PesHeaderStep::NeedMore;
        const u32 n = std::min(header.needed, left);
        std::memcpy(header.bytes + header.read, data, n);
        data += n;
        left -= n;
        header.read += n;
        header.needed -= n;
        if (header.needed) return PesHeaderStep::NeedMore;
        if (header.read != kPesFixedHeaderBytes) return PesHeaderStep::Complete;
        header.needed = header.bytes[4];
    }
}

bool PesReadHeader(const PesHeaderAssembly& header, PesHeaderFields* out) {
    // The view reads the whole buffer, which holds the longest header with
    // zeros behind the bytes gathered: stamps that the flags announce beyond
    // a short header data length read those zeros, as they always did.
    const PesView pes(kPrivateStream1, header.bytes);
    PesHeaderFields f{};
    f.packetLength = pes.packetLength();
    f.flags = pes.flags1();
    f.ptsDtsFlags = pes.ptsDtsFlags();
    f.headerDataLength = pes.headerDataLength();
    if (pes.hasPts()) f.pts = Pts45kHz(pes.pts());
    if (pes.hasDts()) f.dts = Pts45kHz(pes.dts());
    // A graphics stream always states its packet length: 0 is no packet.
    const bool fits = pes.packetLength() != 0 && pes.headerFitsPacket();
    if (fits) f.payloadLeft = static_cast<u32>(pes.packetBytes() - pes.headerBytes());
    *out = f;
    return fits;
}
