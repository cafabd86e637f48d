// The program-stream parser over arbitrary bytes, stepped without the
// demultiplexer task, cut into buffers where the input chooses, with a
// routing that wants every stream. Each buffer is a heap block of its own
// size, so a read past a buffer is a finding.
//
// Input: byte 0: bit 0 MPEG-1 syntax, bits 1-4 the number of cuts n, bit 5
// a remap; then n big-endian 16-bit buffer sizes, the four remap bytes when
// bit 5 is set, and the stream (what the sizes leave over is the last buffer).
#include <cstddef>
#include <cstdint>
#include <memory>
#include <vector>

#include "rigs/ps_parser_driver.h"
#include "quiet_log.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1) return 0;
    const bool mpeg1 = data[0] & 1;
    const u32 cuts = (data[0] >> 1) & 0xF;
    const bool remap = data[0] & 0x20;
    size_t at = 1;
    std::vector<size_t> sizes;
    for (u32 i = 0; i < cuts && at + 2 <= size; ++i, at += 2)
        sizes.push_back(size_t{data[at]} << 8 | data[at + 1]);
    PsParserDriver driver(mpeg1);
    driver.WantEverything();
    if (remap && at + 4 <= size) {
        driver.parser.SetRemap(data + at);
        at += 4;
    }
    const size_t streamBytes = size - at;
    sizes.push_back(streamBytes);
    for (size_t piece : sizes) {
        const size_t n = piece < size - at ? piece : size - at;
        std::unique_ptr<u8[]> buffer(new u8[n ? n : 1]);
        std::copy(data + at, data + at + n, buffer.get());
        driver.Feed(buffer.get(), static_cast<u32>(n));
        at += n;
    }
    size_t delivered = 0;
    for (const ParsedPacket& p : driver.packets) delivered += p.bytes.size();
    if (delivered > streamBytes) __builtin_trap();  // a byte delivered twice or made up
    return 0;
}
