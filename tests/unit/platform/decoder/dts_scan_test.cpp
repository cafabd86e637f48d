// The stand-in's frame reader for DTS on a CD (format 139): frames of both
// packings, as the decoder gets them after the engine's word swap, are found
// by the length their header gives, whatever the feed's cuts, and the bytes
// between them neither count as frames nor get lost.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/decode_es.h"

using namespace standin::decode;

namespace {

struct Units : EsSink {
    std::vector<EsUnit> units;
    u64 bytes = 0;
    void unitStart(const EsUnit& u) override { units.push_back(u); }
    void unitBytes(u32 n) override { bytes += n; }
};

struct Header {
    u32 blocks = 16;  // 512 samples
    u32 size = 1792;  // plain bytes
    u32 amode = 2;    // stereo
    u32 sfreq = 8;    // 44.1 kHz
    u32 lff = 0;
};

// A plain (16-bit packing) frame, big-endian words, the header's fields set
// and the rest a pattern that holds no sync word.
std::vector<u8> PlainFrame(const Header& h) {
    std::vector<u8> f(h.size, 0x55);
    u64 bits = 0;
    int n = 0;
    auto put = [&](u32 v, int w) {
        bits = bits << w | v;
        n += w;
    };
    put(1, 1);  // normal frame
    put(31, 5);
    put(0, 1);
    put(h.blocks - 1, 7);
    put(h.size - 1, 14);
    put(h.amode, 6);
    put(h.sfreq, 4);
    put(15, 5);  // bit rate
    put(0, 5 + 3 + 1 + 1);
    put(h.lff, 2);  // 55 bits
    bits <<= 64 - n;
    const u8 sync[4] = {0x7F, 0xFE, 0x80, 0x01};
    std::copy(std::begin(sync), std::end(sync), f.begin());
    for (int k = 0; k < 7; ++k) f[4 + k] = static_cast<u8>(bits >> (56 - 8 * k));
    return f;
}

// The same bits in the 14-bit packing: 14 bits a word, the top two bits the
// sign of the fourteenth, the last word padded with zeros.
std::vector<u8> Packed(const std::vector<u8>& plain) {
    std::vector<u8> out;
    u32 acc = 0;
    int n = 0;
    auto word = [&](u32 v) {
        if (v & 0x2000) v |= 0xC000;
        out.push_back(static_cast<u8>(v >> 8));
        out.push_back(static_cast<u8>(v));
    };
    for (const u8 b : plain) {
        acc = acc << 8 | b;
        n += 8;
        if (n >= 14) {
            word(acc >> (n - 14) & 0x3FFF);
            n -= 14;
        }
    }
    if (n > 0) word(acc << (14 - n) & 0x3FFF);
    return out;
}

std::vector<u8> Cat(std::initializer_list<std::vector<u8>> parts) {
    std::vector<u8> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

TEST(DtsScanner, FramesOfBothPackingsWhateverTheCuts) {
    const auto plain = PlainFrame({});
    const auto packed = Packed(plain);
    ASSERT_EQ(packed.size(), 2048u) << "1792 plain bytes fill 1024 words of 14 bits";
    auto odd = Header{};
    odd.size = 1000;  // 8000 bits: 571.4 words, the last one padded
    const auto odd_packed = Packed(PlainFrame(odd));
    ASSERT_EQ(odd_packed.size(), 1144u);
    Header surround;
    surround.amode = 9;  // 3/2
    surround.lff = 1;
    surround.sfreq = 13;
    surround.size = 2012;
    const auto bad_size = PlainFrame({.size = 95});  // shorter than any frame
    const std::vector<u8> zeros(3000, 0);

    struct Case {
        std::string name;
        std::vector<u8> stream;
        size_t piece;  // bytes per feed
        size_t frames;
        u64 resyncs;
        u32 rate;
        u32 channels;
        u64 held = 0;  // header bytes of a frame not yet complete
    };
    const Case cases[] = {
        {"plain, one feed", Cat({plain, plain, plain}), 1 << 20, 3, 0, 44100, 2},
        {"plain, the header cut across feeds", Cat({plain, plain, plain}), 7, 3, 0, 44100, 2},
        {"packed, one feed", Cat({packed, packed, packed}), 1 << 20, 3, 0, 44100, 2},
        {"packed, the header cut across feeds", Cat({packed, packed, packed}), 5, 3, 0, 44100, 2},
        {"packed, a size of no whole words", Cat({odd_packed, odd_packed}), 333, 2, 0, 44100, 2},
        {"silence before and between", Cat({zeros, plain, zeros, packed}), 2352, 2, 2, 44100, 2},
        {"a sync with an impossible size",
         Cat({std::vector<u8>(bad_size.begin(), bad_size.begin() + 11), plain}), 1 << 20, 1, 1, 44100, 2},
        {"5.1 at 48 kHz", Cat({PlainFrame(surround), Packed(PlainFrame(surround))}), 1000, 2, 0, 48000, 6},
        {"a sync word at the very end", Cat({plain, {0x7F, 0xFE, 0x80, 0x01}}), 1 << 20, 1, 0, 44100, 2, 4},
        {"a packed sync at the very end", Cat({packed, {0x1F, 0xFF, 0xE8, 0x00, 0x07}}), 1 << 20, 1, 0, 44100,
         2, 5},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto s = MakeAudioScanner(bdvd_audio_format_139);
        Units u;
        s->pesStart(true, 9000);
        for (size_t at = 0; at < c.stream.size(); at += c.piece) {
            const size_t n = std::min(c.piece, c.stream.size() - at);
            s->data(std::span<const u8>(c.stream).subspan(at, n), u);
        }
        ASSERT_EQ(u.units.size(), c.frames);
        EXPECT_EQ(s->resyncs(), c.resyncs);
        EXPECT_EQ(u.bytes + c.held, c.stream.size()) << "every byte goes with a frame or the run before one";
        const AudioFrameInfo& a = u.units[0].audio;
        EXPECT_TRUE(a.valid);
        EXPECT_EQ(a.type, 0x88u);
        EXPECT_EQ(a.sampling_rate, c.rate);
        EXPECT_EQ(a.channels, c.channels);
        EXPECT_EQ(u.units[0].pts, 9000u);
        if (c.frames > 1) {
            EXPECT_EQ(u.units[1].pts, 9000u + 512u * 90000 / c.rate) << "timed by the frame's 512 samples";
        }
    }
}

}  // namespace
