#include "pg_decode/pes_header.h"

#include <algorithm>
#include <cstring>

#include "pg_decode/pes_start_code.h"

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
    const u8* b = header.bytes;
    PesHeaderFields f{};
    f.packetLength = static_cast<u32>(b[0]) << 8 | b[1];
    f.flags = b[2];
    f.ptsDtsFlags = b[3] >> 6;
    f.headerDataLength = b[4];
    // The buffer holds the longest header, so both reads stay inside it.
    if (f.ptsDtsFlags == 2 || f.ptsDtsFlags == 3) f.pts = PesTimeStamp(b + kPesFixedHeaderBytes);
    if (f.ptsDtsFlags == 3) f.dts = PesTimeStamp(b + kPesFixedHeaderBytes + 5);
    const bool fits = f.headerDataLength + 3 <= f.packetLength;
    if (fits) f.payloadLeft = f.packetLength - f.headerDataLength - 3;
    *out = f;
    return fits;
}
