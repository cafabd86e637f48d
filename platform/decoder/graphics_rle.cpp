// The hardware run-length decoder of BD graphics objects: channels with an
// optional ring of their own, decoding into the 8-bit indexed surface that
// the caller has locked for the hardware.
#include <algorithm>
#include <cstring>

#include "decoder/graphics_internal.h"

namespace standin::graphics {
namespace {

constexpr u32 kChannels = 4;                   // PG base and dependent, IG base and dependent
constexpr u32 kRingLimit = 64u * 1024 * 1024;  // far above the 4 MiB the engine asks for
constexpr u8 kUnfilled = 0xFF;

struct Decoded {
    u32 produced = 0;
};

// The object format: a non-zero byte is one pixel; 00 starts a code whose
// next byte gives a run of colour 0 or of the colour that follows, with a
// 6- or 14-bit length, or (00 00) the end of a line. Lines the codes leave
// short are filled with 0xFF; nothing is read past `length`.
Decoded Decode(const u8* src, u32 length, u8* dst, int pitch, u32 width, u32 height) {
    Decoded d;
    u32 pos = 0, line = 0, column = 0;
    auto fillRest = [&] {
        if (column < width)
            std::memset(dst + static_cast<std::size_t>(line) * pitch + column, kUnfilled, width - column);
    };
    auto run = [&](u32 count, u8 colour) {
        if (column >= width) return;
        const u32 n = std::min(count, width - column);
        std::memset(dst + static_cast<std::size_t>(line) * pitch + column, colour, n);
        column += n;
        d.produced += n;
    };
    while (line < height && pos < length) {
        const u8 first = src[pos];
        if (first != 0) {
            run(1, first);
            ++pos;
            continue;
        }
        if (length - pos < 2) break;
        const u8 code = src[pos + 1];
        const bool coloured = code & 0x80;
        const bool wide = code & 0x40;
        const u32 size = 2 + (wide ? 1 : 0) + (coloured ? 1 : 0);
        if (length - pos < size) break;
        if (code == 0) {
            fillRest();
            ++line;
            column = 0;
            pos += 2;
            continue;
        }
        const u32 count = wide ? (static_cast<u32>(code & 0x3F) << 8 | src[pos + 2]) : (code & 0x3F);
        const u8 colour = coloured ? src[pos + size - 1] : 0;
        run(count, colour);
        pos += size;
    }
    if (line < height) fillRest();
    return d;
}

bdvd_rle* Channel(State& s, bdvd_rle* c) { return c && s.rles.count(c) ? c : nullptr; }

}  // namespace

std::vector<RleChannelRecord> RleChannels() {
    Guard g;
    std::vector<RleChannelRecord> out;
    for (const auto& [c, rle] : S().rles) out.push_back(rle->record);
    return out;
}

std::vector<RleDecodeRecord> RleDecodes() {
    Guard g;
    return S().rleDecodes;
}

void FailRleDecodes(bool fail) {
    Guard g;
    S().failRleDecode = fail;
}

}  // namespace standin::graphics

using namespace standin::graphics;

extern "C" {

bdvd_result bdvd_rle_open(const bdvd_rle_settings* settings, bdvd_rle** channel, void** buffer) {
    Guard g;
    State& s = S();
    if (!settings || !channel || settings->channel >= kChannels || settings->caller_ring > 1 ||
        settings->buffer_size > kRingLimit) {
        g.log("bdvd_rle_open: %s", !settings || !channel            ? "no settings or result pointer"
                                   : settings->channel >= kChannels ? "unknown channel"
                                   : settings->caller_ring > 1      ? "caller-ring flag must be 0 or 1"
                                                                    : "ring too large");
        return bdvd_err_failed;
    }
    for (const auto& [c, rle] : s.rles)
        if (rle->record.channel == settings->channel) {
            g.log("bdvd_rle_open: channel %u is already open", settings->channel);
            return bdvd_err_failed;
        }
    auto rle = std::make_unique<bdvd_rle>();
    rle->record.channel = settings->channel;
    rle->record.bufferSize = settings->buffer_size;
    rle->record.callerRing = settings->caller_ring == 1;
    if (settings->buffer_size) rle->ring = std::make_unique<u8[]>(settings->buffer_size);
    if (buffer) *buffer = rle->ring.get();
    *channel = rle.get();
    s.rles.emplace(rle.get(), std::move(rle));
    return bdvd_ok;
}

bdvd_result bdvd_rle_decode(bdvd_rle* channel, const bdvd_rle_decode_request* request) {
    Guard g;
    State& s = S();
    if (!Channel(s, channel) || !request) {
        g.log("bdvd_rle_decode: %s", request ? "not an open channel" : "no request");
        return bdvd_err_failed;
    }
    RleDecodeRecord rec;
    rec.channel = channel->record.channel;
    rec.length = request->length;
    ++channel->record.decodes;
    auto fail = [&](const char* why) {
        g.log("bdvd_rle_decode: channel %u: %s", channel->record.channel, why);
        ++channel->record.failures;
        rec.result = bdvd_err_failed;
        s.rleDecodes.push_back(rec);
        return bdvd_err_failed;
    };
    if (request->command != 1) return fail("unknown command");
    if (!request->data || request->length == 0) return fail("no run-length data");
    bdvd_graphics_surface* dst = nullptr;
    for (const auto& [surface, h] : s.handles)
        if (h.get() == request->destination) dst = h.get();
    if (!dst) return fail("the destination is not a memory handle");
    if (!dst->hwLock) return fail("the destination is not locked for the hardware");
    if (dst->format != DSPF_LUT8) return fail("the destination is not 8-bit indexed");
    // The data must lie in memory the decoder can read: the channel's ring, or graphics memory the caller
    // keeps.
    if (!InGraphicsMemory(s, request->data, request->length))
        return fail("the data is not in graphics memory");
    if (s.failRleDecode) return fail("failure set by the test");
    rec.width = static_cast<u32>(dst->width);
    rec.height = static_cast<u32>(dst->height);
    const Decoded d = Decode(request->data, request->length, static_cast<u8*>(dst->pixels), dst->pitch,
                             rec.width, rec.height);
    rec.produced = d.produced;
    if (d.produced != rec.width * rec.height) {
        g.log("bdvd_rle_decode: channel %u: %u of %u pixels decoded", channel->record.channel, d.produced,
              rec.width * rec.height);
        ++channel->record.failures;
        rec.result = bdvd_err_failed;
        s.rleDecodes.push_back(rec);
        return bdvd_err_failed;
    }
    s.rleDecodes.push_back(rec);
    return bdvd_ok;
}

bdvd_result bdvd_rle_close(bdvd_rle* channel) {
    Guard g;
    State& s = S();
    if (!Channel(s, channel)) {
        g.log("bdvd_rle_close: not an open channel");
        return bdvd_err_failed;
    }
    s.rles.erase(channel);
    return bdvd_ok;
}

}  // extern "C"
