// XSUB packets from AVI and media-container files, as the DivX subtitle
// decoder's tick takes them: the header read with the decoder's rules, then
// both fields decoded into an indexed surface's memory of the layer's size.
// Nothing may read past the packet or write past the surface.
//
// Input: byte 0: bit 0 the alpha form, bit 1 immediate mode (start need not
// precede end); the rest is one packet.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "dst/dst_internal.h"
#include "quiet_log.h"
#include "xsub/xsub_packet.h"

namespace {

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

constexpr u32 kPitch = 1920, kRows = 1080;

// The decoder's half: the tick's parse and the drawing's field decoding. A
// guard band after the surface catches a write past its last row.
void ThroughTheDecoder(const u8* packet, u32 size, u8 flags) {
    static std::vector<u8> surface(static_cast<size_t>(kPitch) * kRows + 64);
    xsub::XsubRules rules;
    rules.reader = xsub::Reader::Dst;
    rules.alphaForm = flags & 1;
    rules.startBeforeEnd = !(flags & 2);
    xsub::XsubHeader header;
    if (xsub::ReadHeader({packet, size}, size, rules, header) != xsub::ReadResult::Ok) return;
    Check(header.width <= 1920 && header.height <= 1080);
    Check(u32{header.bitmapStart} + header.bottomFieldOffset < size);
    for (size_t i = static_cast<size_t>(kPitch) * kRows; i < surface.size(); ++i) surface[i] = 0xA5;
    (void)DSTRenderDecodeFields(packet, size, header, surface.data(), kPitch, kRows);
    for (size_t i = static_cast<size_t>(kPitch) * kRows; i < surface.size(); ++i) Check(surface[i] == 0xA5);
    const xsub::Blit blit = xsub::ClipToLayer(header.width, header.height,
                                              xsub::Place(720, 576, header.width, header.height, header.top));
    if (!blit.destination.empty()) {
        Check(blit.destination.x >= 0 && blit.destination.y >= 0);
        Check(blit.destination.x + blit.destination.w <= 1920 &&
              blit.destination.y + blit.destination.h <= 1080);
        Check(blit.source.x + blit.source.w <= header.width &&
              blit.source.y + blit.source.h <= header.height);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1 || size > 0x40000 + 1) return 0;
    // A copy of exactly the packet's bytes, so that the sanitizer sees any
    // read past them.
    const std::vector<u8> packet(data + 1, data + size);
    ThroughTheDecoder(packet.data(), static_cast<u32>(packet.size()), data[0]);
    return 0;
}
