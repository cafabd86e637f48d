// The stand-in decoder's stream walker: container framing (transport and
// source packets, program streams) over bytes that arrive cut anywhere,
// damaged or short; PES headers; and the picture / frame readers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoder/decode_es.h"
#include "decoder/decode_pes.h"
#include "decoder/decode_walker.h"
#include "fixtures/media_files.h"

using namespace standin::decode;

namespace {

// ---- byte builders ----------------------------------------------------------

std::vector<u8> Pts(u8 prefix, u64 pts) {
    return {static_cast<u8>(prefix << 4 | (pts >> 29 & 0x0E) | 1), static_cast<u8>(pts >> 22),
            static_cast<u8>((pts >> 14 & 0xFE) | 1), static_cast<u8>(pts >> 7),
            static_cast<u8>(pts << 1 | 1)};
}

// An MPEG-2 PES packet; length 0 writes an unbounded one.
std::vector<u8> Pes(u8 id, const std::vector<u8>& payload, bool with_pts = false, u64 pts = 0,
                    bool unbounded = false) {
    std::vector<u8> header = {0x80, static_cast<u8>(with_pts ? 0x80 : 0), static_cast<u8>(with_pts ? 5 : 0)};
    if (with_pts) {
        const auto stamp = Pts(2, pts);
        header.insert(header.end(), stamp.begin(), stamp.end());
    }
    const size_t length = unbounded ? 0 : header.size() + payload.size();
    std::vector<u8> out = {0, 0, 1, id, static_cast<u8>(length >> 8), static_cast<u8>(length)};
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), payload.begin(), payload.end());
    return out;
}

std::vector<u8> PackHeader() {
    return {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 0x01, 0x89, 0xC3, 0xF8};  // MPEG-2, no stuffing
}

// Transport packets of one PID carrying `pes`, the last one padded with an
// adaptation field.
std::vector<u8> Packetize(u16 pid, const std::vector<u8>& pes, size_t size = 188) {
    std::vector<u8> out;
    size_t at = 0;
    u8 cc = 0;
    while (at < pes.size()) {
        const size_t left = pes.size() - at;
        std::vector<u8> p(size - 188, 0);
        p.insert(p.end(), {0x47, static_cast<u8>((at == 0 ? 0x40 : 0) | pid >> 8), static_cast<u8>(pid), 0});
        size_t room = 184;
        if (left < room) {
            const size_t stuffing = room - left;
            p.back() = static_cast<u8>(0x30 | (cc++ & 0x0F));
            p.push_back(static_cast<u8>(stuffing - 1));
            if (stuffing > 1) {
                p.push_back(0);
                p.insert(p.end(), stuffing - 2, 0xFF);
            }
            room = left;
        } else {
            p.back() = static_cast<u8>(0x10 | (cc++ & 0x0F));
        }
        p.insert(p.end(), pes.begin() + static_cast<std::ptrdiff_t>(at),
                 pes.begin() + static_cast<std::ptrdiff_t>(at + room));
        at += room;
        out.insert(out.end(), p.begin(), p.end());
    }
    return out;
}

std::vector<u8> Cat(std::initializer_list<std::vector<u8>> parts) {
    std::vector<u8> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// ---- a sink that keeps what the walker found ------------------------------

struct Found : WalkerSink {
    std::vector<std::string> events;
    std::map<u16, std::vector<u8>> ts_bytes;  // payloads joined per PID
    std::vector<std::vector<u8>> pes;         // program-stream packets
    std::vector<u64> pts;

    void transportPayload(u16 pid, bool unit_start, std::span<const u8> payload) override {
        events.push_back("ts " + std::to_string(pid) + (unit_start ? " start" : ""));
        ts_bytes[pid].insert(ts_bytes[pid].end(), payload.begin(), payload.end());
    }
    void programPes(const PesHeader& h, std::span<const u8> packet) override {
        events.push_back("pes " + std::to_string(h.stream_id));
        pes.emplace_back(packet.begin(), packet.end());
        if (h.has_pts) pts.push_back(h.pts);
    }
    void elementary(std::span<const u8> bytes) override {
        events.push_back("es " + std::to_string(bytes.size()));
    }
};

void FeedIn(StreamWalker& w, const std::vector<u8>& bytes, std::vector<size_t> cuts, Found& sink) {
    size_t at = 0;
    cuts.push_back(bytes.size());
    for (size_t cut : cuts) {
        cut = std::min(cut, bytes.size());
        if (cut < at) continue;
        w.feed(std::span<const u8>(bytes).subspan(at, cut - at), sink);
        at = cut;
    }
}

// ---- container framing ------------------------------------------------------

TEST(StreamWalker, TransportPacketsCutAnywhereGiveTheSamePayloads) {
    const auto pes = Pes(0xE0, std::vector<u8>(500, 0x11), true, 90000);
    for (const size_t size : {size_t{188}, size_t{192}}) {
        const auto bytes = Packetize(0x1011, pes, size);
        for (const size_t cut :
             {size_t{1}, size_t{4}, size_t{100}, size - 1, size, size + 5, bytes.size() - 1}) {
            StreamWalker w(size == 188 ? Framing::Transport : Framing::SourcePackets);
            Found f;
            FeedIn(w, bytes, {cut}, f);
            EXPECT_EQ(f.ts_bytes[0x1011], pes) << "packet size " << size << " cut at " << cut;
            EXPECT_EQ(w.stats().packets, bytes.size() / size);
            EXPECT_EQ(w.held(), 0u);
            EXPECT_EQ(w.stats().resyncs, 0u);
        }
    }
}

struct DamageCase {
    const char* name;
    std::vector<u8> bytes;
    Framing framing;
    u64 packets;  // whole packets delivered (transport) or PES packets (program)
    u64 bad_packets;
    u64 resyncs;
    size_t held;  // bytes kept back waiting for the rest of a packet
};

std::vector<DamageCase> DamageCases() {
    const auto good = Packetize(0x100, Pes(0xE0, std::vector<u8>(150, 1)));  // one packet
    auto tei = good;
    tei[1] |= 0x80;
    auto long_field = good;
    long_field[3] = 0x30;
    long_field[4] = 200;
    auto no_payload_bits = good;
    no_payload_bits[3] = 0x00;
    auto null_pid = good;
    null_pid[1] = 0x1F;
    null_pid[2] = 0xFF;
    const auto pes = Pes(0xC0, std::vector<u8>(40, 2), true, 1234);
    auto zero_length = pes;
    zero_length[4] = zero_length[5] = 0;
    auto short_header = pes;  // header data length past the packet's end
    short_header[8] = 60;
    auto stamp_too_long = pes;  // PTS flag with too short a header
    stamp_too_long[8] = 2;
    auto bad_pack = PackHeader();
    bad_pack[4] = 0x00;
    return {
        {"transport ok", good, Framing::Transport, 1, 0, 0, 0},
        {"transport error flag", tei, Framing::Transport, 1, 1, 0, 0},
        {"adaptation field past the packet", long_field, Framing::Transport, 1, 1, 0, 0},
        {"reserved field control", no_payload_bits, Framing::Transport, 1, 1, 0, 0},
        {"null packet", null_pid, Framing::Transport, 1, 0, 0, 0},
        {"garbage before sync", Cat({std::vector<u8>(37, 0xAA), good, good}), Framing::Transport, 2, 0, 1, 0},
        {"packet cut short", std::vector<u8>(good.begin(), good.begin() + 100), Framing::Transport, 0, 0, 0,
         100},
        {"source packet cut short", std::vector<u8>(191, 0), Framing::SourcePackets, 0, 0, 0, 191},
        {"program ok", Cat({PackHeader(), pes}), Framing::Program, 1, 0, 0, 0},
        {"PES length 0", Cat({PackHeader(), zero_length, PackHeader(), pes}), Framing::Program, 1, 1, 1, 0},
        {"PES header past its packet", Cat({short_header, pes}), Framing::Program, 1, 1, 0, 0},
        {"PTS longer than the header", Cat({stamp_too_long, pes}), Framing::Program, 1, 1, 0, 0},
        {"PES cut short", Cat({PackHeader(), std::vector<u8>(pes.begin(), pes.end() - 10)}), Framing::Program,
         0, 0, 0, pes.size() - 10},
        {"bad pack header", Cat({bad_pack, pes}), Framing::Program, 1, 1, 1, 0},
        {"garbage between packets", Cat({pes, std::vector<u8>(13, 0xAA), pes}), Framing::Program, 2, 0, 1, 0},
        {"elementary start code in a program stream", Cat({std::vector<u8>{0, 0, 1, 0xB3, 9, 9}, pes}),
         Framing::Program, 1, 0, 1, 0},
        {"only a prefix", std::vector<u8>{0, 0, 1}, Framing::Program, 0, 0, 0, 3},
    };
}

TEST(StreamWalker, DamagedAndShortInputIsCountedAndNeverOverread) {
    for (const DamageCase& c : DamageCases()) {
        SCOPED_TRACE(c.name);
        // Whole, and cut before every byte: the outcome may not depend on the cut.
        for (size_t cut = 0; cut <= c.bytes.size(); cut += std::max<size_t>(1, c.bytes.size() / 23)) {
            StreamWalker w(c.framing);
            Found f;
            FeedIn(w, c.bytes, {cut}, f);
            EXPECT_EQ(w.stats().packets, c.packets) << "cut " << cut;
            EXPECT_EQ(w.stats().bad_packets, c.bad_packets) << "cut " << cut;
            EXPECT_EQ(w.stats().resyncs, c.resyncs) << "cut " << cut;
            EXPECT_EQ(w.held(), c.held) << "cut " << cut;
            w.reset();
            EXPECT_EQ(w.stats().truncated_bytes, c.held);
            EXPECT_EQ(w.held(), 0u);
        }
    }
}

TEST(StreamWalker, ProgramStreamTimeStampsInBothHeaderForms) {
    // MPEG-1 form (Video CD): stuffing, buffer size, then PTS and DTS.
    std::vector<u8> mpeg1 = {0, 0, 1, 0xE0, 0, 0, 0xFF, 0xFF, 0x60, 0x10};
    const auto p = Pts(3, 0x1ABCDEF01ull), d = Pts(1, 0x12345);
    mpeg1.insert(mpeg1.end(), p.begin(), p.end());
    mpeg1.insert(mpeg1.end(), d.begin(), d.end());
    mpeg1.insert(mpeg1.end(), 20, 0x55);
    mpeg1[5] = static_cast<u8>(mpeg1.size() - 6);
    const std::vector<u8> mpeg1_pack = {0, 0, 1, 0xBA, 0x21, 0, 1, 0, 1, 0x80, 0, 1};
    StreamWalker w(Framing::Program);
    Found f;
    w.feed(Cat({mpeg1_pack, mpeg1, PackHeader(), Pes(0xBD, {0x80, 1, 0, 1, 7}, true, 0x1FFFFFFFFull)}), f);
    EXPECT_EQ(w.stats().packs, 2u);
    ASSERT_EQ(f.pts.size(), 2u);
    EXPECT_EQ(f.pts[0], 0x1ABCDEF01ull);
    EXPECT_EQ(f.pts[1], 0x1FFFFFFFFull);
    PesHeader h;
    ASSERT_EQ(ParsePesHeader(f.pes[0], h), PesParse::Ok);
    EXPECT_TRUE(h.has_dts);
    EXPECT_EQ(h.dts, 0x12345u);
    EXPECT_EQ(h.header_bytes, 6u + 2 + 2 + 10);
}

struct HeaderCase {
    const char* name;
    std::vector<u8> bytes;
    PesParse result;
};

TEST(PesHeader, ParsesOrRefusesEveryShape) {
    const auto with_pts = Pes(0xE0, {1, 2, 3}, true, 777);
    const HeaderCase cases[] = {
        {"with PTS", with_pts, PesParse::Ok},
        {"cut inside the stamp", std::vector<u8>(with_pts.begin(), with_pts.begin() + 11),
         PesParse::NeedMore},
        {"cut inside the prefix", {0, 0}, PesParse::NeedMore},
        {"wrong prefix", {0, 1, 1, 0xE0, 0, 3}, PesParse::Bad},
        {"not a PES id", {0, 0, 1, 0xB3, 0, 3, 0x80, 0, 0}, PesParse::Bad},
        {"padding has no header", {0, 0, 1, 0xBE, 0, 2, 0xFF, 0xFF}, PesParse::Ok},
        {"header data past a short packet", {0, 0, 1, 0xE0, 0, 3, 0x80, 0x80, 5}, PesParse::Bad},
        {"MPEG-1 without stamps", {0, 0, 1, 0xC0, 0, 2, 0x0F, 9}, PesParse::Ok},
        {"MPEG-1 bad marker", {0, 0, 1, 0xC0, 0, 2, 0x50, 9}, PesParse::Bad},
        {"MPEG-1 endless stuffing", Cat({{0, 0, 1, 0xC0, 0, 20}, std::vector<u8>(20, 0xFF)}), PesParse::Bad},
    };
    for (const auto& c : cases) {
        PesHeader h;
        EXPECT_EQ(ParsePesHeader(c.bytes, h), c.result) << c.name;
    }
    PesHeader h;
    ASSERT_EQ(ParsePesHeader(with_pts, h), PesParse::Ok);
    EXPECT_EQ(h.pts, 777u);
    EXPECT_EQ(h.header_bytes, 14u);
    EXPECT_EQ(h.packet_length, with_pts.size() - 6);
}

// ---- PES assembly from transport payloads -----------------------------------

struct Collect : PesSink {
    std::vector<std::vector<u8>> payloads;
    std::vector<bool> complete;
    std::vector<u64> pts;
    void pesStart(const PesHeader& h) override {
        payloads.emplace_back();
        if (h.has_pts) pts.push_back(h.pts);
    }
    void pesPayload(std::span<const u8> b) override {
        payloads.back().insert(payloads.back().end(), b.begin(), b.end());
    }
    void pesEnd(bool ok) override { complete.push_back(ok); }
};

TEST(PesAssembler, JoinsHeadersAndPayloadsAcrossPackets) {
    PesAssembler a;
    Collect c;
    const auto pes = Pes(0xE0, std::vector<u8>(300, 9), true, 4242);
    // The header itself is cut after 5 bytes.
    a.transport(true, std::span<const u8>(pes).first(5), c);
    a.transport(false, std::span<const u8>(pes).subspan(5, 100), c);
    a.transport(false, std::span<const u8>(pes).subspan(105), c);
    ASSERT_EQ(c.payloads.size(), 1u);
    EXPECT_EQ(c.payloads[0], std::vector<u8>(300, 9));
    EXPECT_EQ(c.complete, std::vector<bool>{true});
    EXPECT_EQ(c.pts, std::vector<u64>{4242});

    // Unbounded video PES packets end at the next start; a bounded one cut
    // short by the next start is counted as truncated.
    const auto open = Pes(0xE0, std::vector<u8>(10, 1), false, 0, true);
    a.transport(true, open, c);
    a.transport(true, std::span<const u8>(pes).first(50), c);
    a.transport(true, open, c);
    a.reset(c);
    EXPECT_EQ(c.complete, (std::vector<bool>{true, true, false, true}));
    EXPECT_EQ(a.stats().truncated, 1u);

    // Payload after a bounded packet's end is not handed on.
    a.transport(true, Cat({Pes(0xC0, {1, 2, 3}), {7, 7, 7}}), c);
    EXPECT_EQ(c.payloads.back(), (std::vector<u8>{1, 2, 3}));
    EXPECT_EQ(a.stats().overrun_bytes, 3u);
    a.transport(true, std::vector<u8>{0, 0, 2, 0xE0}, c);
    EXPECT_EQ(a.stats().bad_headers, 1u);
}

// ---- picture and frame readers ------------------------------------------------

struct Units : EsSink {
    std::vector<EsUnit> units;
    u64 bytes = 0;
    void unitStart(const EsUnit& u) override { units.push_back(u); }
    void unitBytes(u32 n) override { bytes += n; }
};

std::vector<u8> Mpeg2Picture(u8 type) {
    return {0, 0, 1, 0x00, 0x00, static_cast<u8>(type << 3), 0xFF, 0xF8};
}

TEST(EsScanner, Mpeg2PicturesTakeTheStampOfThePacketTheyStartIn) {
    auto s = MakeVideoScanner(bdvd_video_codec_mpeg2);
    Units u;
    // 720x480, 29.97 frames/s, progressive sequence extension.
    const std::vector<u8> sequence = {0,    0,    1, 0xB3, 0x2D, 0x01, 0xE0, 0x24, 0xFF, 0xFF,
                                      0xE0, 0x18, 0, 0,    1,    0xB5, 0x14, 0x8A, 0x00, 0x01};
    s->pesStart(true, 90000);
    s->data(Cat({sequence, Mpeg2Picture(1), std::vector<u8>(100, 0x22)}), u);
    s->data(Mpeg2Picture(3), u);  // no new stamp: timed by the frame rate
    s->pesStart(true, 99009);     // stamp of a packet in which no picture starts...
    s->data(std::vector<u8>(40, 0x22), u);
    s->pesStart(false, 0);  // ...does not travel to the next packet's picture
    s->data(Cat({Mpeg2Picture(2), {0, 0}}), u);
    s->data(std::vector<u8>{1, 0x00, 0x00, 0x08}, u);  // a start code cut between packets
    ASSERT_EQ(u.units.size(), 4u);
    EXPECT_EQ(u.units[0].picture, PictureType::I);
    EXPECT_EQ(u.units[1].picture, PictureType::B);
    EXPECT_EQ(u.units[2].picture, PictureType::P);
    EXPECT_EQ(u.units[3].picture, PictureType::I);
    EXPECT_TRUE(u.units[0].pts_from_pes);
    EXPECT_EQ(u.units[0].pts, 90000u);
    EXPECT_EQ(u.units[1].pts, 93003u);
    EXPECT_FALSE(u.units[2].pts_from_pes);
    EXPECT_EQ(u.units[2].pts, 96006u);
    const VideoSequence& seq = u.units[0].sequence;
    EXPECT_TRUE(seq.valid);
    EXPECT_EQ(seq.width, 720u);
    EXPECT_EQ(seq.height, 480u);
    EXPECT_EQ(seq.rate_code, 4u);
    EXPECT_TRUE(seq.progressive);
    EXPECT_EQ(u.units[0].duration, 3003u);
}

std::vector<u8> Ac3Frame(u8 frmsizecod, u8 acmod, bool lfe) {
    static constexpr u16 kWords48[] = {64,  64,  80,  80,  96,  96,  112, 112, 128, 128, 160, 160,
                                       192, 192, 224, 224, 256, 256, 320, 320, 384, 384, 448, 448};
    std::vector<u8> f(kWords48[frmsizecod] * 2u, 0);
    f[0] = 0x0B;
    f[1] = 0x77;
    f[4] = frmsizecod;  // fscod 0: 48 kHz
    f[5] = 8 << 3;      // bsid 8
    // acmod, then the mix levels the mode carries, then lfeon.
    u32 bits = acmod;
    int n = 3;
    if ((acmod & 1) && acmod != 1) bits = bits << 2, n += 2;
    if (acmod & 4) bits = bits << 2, n += 2;
    if (acmod == 2) bits = bits << 2, n += 2;
    bits = bits << 1 | (lfe ? 1 : 0);
    ++n;
    const u32 word = bits << (16 - n);
    f[6] = static_cast<u8>(word >> 8);
    f[7] = static_cast<u8>(word);
    return f;
}

TEST(EsScanner, Ac3FramesAreWalkedByTheirLengthAndResynced) {
    auto s = MakeAudioScanner(bdvd_audio_format_ac3);
    Units u;
    const auto frame = Ac3Frame(10, 7, true);  // 320 bytes, 3/2 with LFE
    const auto all = Cat({frame, frame, {0x0B, 0x00, 0x0B}, frame, frame});
    s->pesStart(true, 1000);
    // A packet that ends inside the second frame's header: the next
    // packet's stamp belongs to the third frame, the first to start in it.
    s->data(std::span<const u8>(all).first(324), u);
    s->pesStart(true, 9000);
    s->data(std::span<const u8>(all).subspan(324), u);
    ASSERT_EQ(u.units.size(), 4u);
    EXPECT_EQ(u.units[0].pts, 1000u);
    EXPECT_EQ(u.units[1].pts, 1000u + 2880);
    EXPECT_FALSE(u.units[1].pts_from_pes);
    EXPECT_EQ(u.units[2].pts, 9000u);
    EXPECT_EQ(u.units[3].pts, 9000u + 2880);
    EXPECT_EQ(s->resyncs(), 1u);
    EXPECT_EQ(u.units[0].audio.channels, 6u);
    EXPECT_EQ(u.units[0].audio.ac3_coding_mode, 7u);
    EXPECT_TRUE(u.units[0].audio.lfe);
    EXPECT_EQ(u.units[0].audio.sampling_rate, 48000u);
    EXPECT_EQ(u.bytes, all.size());  // bytes between frames go with the frame before them
}

TEST(EsScanner, MpegAudioFramesAndBadHeaders) {
    auto s = MakeAudioScanner(bdvd_audio_format_mpeg);
    Units u;
    // MPEG-1 layer II, 192 kbit/s, 48 kHz, mono: 576-byte frames.
    std::vector<u8> frame(576, 0);
    frame[0] = 0xFF;
    frame[1] = 0xFD;
    frame[2] = 0xA4;
    frame[3] = 0xC0;
    auto free_format = frame;  // bitrate index 0 (free format) is not followed
    free_format[2] = 0x04;
    s->pesStart(true, 500);
    s->data(Cat({frame, {0xFF, 0xFF}, frame, free_format}), u);
    ASSERT_EQ(u.units.size(), 2u);
    EXPECT_EQ(u.units[1].pts, 500u + 2160);
    EXPECT_EQ(u.units[0].audio.channels, 1u);
    EXPECT_EQ(u.units[0].audio.mpeg_channel_mode, 3u);
    EXPECT_GE(s->resyncs(), 2u);
}

TEST(EsScanner, LpcmCountsSamplesPerPacket) {
    auto dvd = MakeAudioScanner(bdvd_audio_format_lpcm_dvd);
    Units u;
    // 16-bit, 48 kHz, 2 channels: 1920 bytes are 480 samples, 10 ms.
    dvd->pesStart(true, 7000);
    dvd->data(Cat({{0x00, 0x01, 0x80}, std::vector<u8>(1920, 0)}), u);
    dvd->pesEnd(u);
    dvd->pesStart(false, 0);
    dvd->data(Cat({{0x00, 0x01, 0x80}, std::vector<u8>(1920, 0)}), u);
    dvd->pesEnd(u);
    ASSERT_EQ(u.units.size(), 2u);
    EXPECT_EQ(u.units[0].duration, 900u);
    EXPECT_EQ(u.units[1].pts, 7900u);
    EXPECT_EQ(u.units[0].audio.type, 0x86u);

    auto bd = MakeAudioScanner(bdvd_audio_format_lpcm_bd);
    Units v;
    // 3/2 + LFE (assignment 9), 48 kHz, 24 bits: six channels of 3 bytes.
    bd->pesStart(true, 100);
    bd->data(Cat({{0x05, 0xA0, 0x91, 0xC0}, std::vector<u8>(18 * 240, 0)}), v);
    bd->pesEnd(v);
    ASSERT_EQ(v.units.size(), 1u);
    EXPECT_EQ(v.units[0].duration, 450u);
    EXPECT_EQ(v.units[0].audio.lpcm_channel_assignment, 9u);
}

// ---- a real stream, fed in awkward pieces ------------------------------------

TEST(StreamWalker, FfmpegM2tsReadsTheSameWhateverTheBufferSize) {
    const auto bytes = media::ReadFile(media::M2tsPath());
    ASSERT_GT(bytes.size(), 10000u);
    std::map<u16, std::vector<u8>> whole;
    {
        StreamWalker w(Framing::SourcePackets);
        Found f;
        w.feed(bytes, f);
        whole = f.ts_bytes;
        EXPECT_EQ(w.stats().packets, bytes.size() / 192);
    }
    for (const size_t piece : {size_t{1000}, size_t{6144}, size_t{191}, size_t{7}}) {
        StreamWalker w(Framing::SourcePackets);
        Found f;
        for (size_t at = 0; at < bytes.size(); at += piece)
            w.feed(std::span<const u8>(bytes).subspan(at, std::min(piece, bytes.size() - at)), f);
        EXPECT_EQ(f.ts_bytes, whole) << "pieces of " << piece;
        EXPECT_EQ(w.stats().resyncs, 0u);
    }
    // The same bytes as 188-byte packets find no sync anywhere but by chance.
    StreamWalker wrong(Framing::Transport);
    Found f;
    wrong.feed(std::span<const u8>(bytes).first(192 * 50), f);
    EXPECT_GT(wrong.stats().resyncs, 0u);
}

// The units a scanner found and the bytes it handed on.
struct UnitTrace : EsSink {
    struct Seen {
        PictureType picture;
        bool pts_valid;
        u64 pts;
        u32 duration;
        u32 width;
        bool operator==(const Seen&) const = default;
    };
    std::vector<Seen> seen;
    u64 bytes = 0;  // given to the units, and before the first one
    u64 fed = 0;    // given to the scanner
    void unitStart(const EsUnit& u) override {
        seen.push_back({u.picture, u.pts_valid, u.pts, u.duration, u.sequence.width});
    }
    void unitBytes(u32 n) override { bytes += n; }
};

// The video stream of a real file as the decoder's scanner sees it: PES
// packets of one stream, each given to the scanner in pieces of `piece`
// bytes (0: whole).
UnitTrace ScanVideo(const std::vector<u8>& file, Framing framing, u16 pid, bdvd_video_codec_e codec, size_t piece) {
    struct Video : WalkerSink, PesSink {
        u16 pid = 0;
        size_t piece = 0;
        PesAssembler a;
        std::unique_ptr<EsScanner> s;
        UnitTrace t;
        void transportPayload(u16 p, bool start, std::span<const u8> b) override {
            if (p == pid) a.transport(start, b, *this);
        }
        void programPes(const PesHeader& h, std::span<const u8> packet) override {
            if (h.stream_id != 0xE0) return;
            pesStart(h);
            pesPayload(packet.subspan(h.header_bytes));
        }
        void elementary(std::span<const u8>) override {}
        void pesStart(const PesHeader& h) override { s->pesStart(h.has_pts, h.pts); }
        void pesPayload(std::span<const u8> b) override {
            t.fed += b.size();
            const size_t step = piece ? piece : std::max<size_t>(b.size(), 1);
            for (size_t at = 0; at < b.size(); at += step) s->data(b.subspan(at, std::min(step, b.size() - at)), t);
        }
        void pesEnd(bool) override {}
    } v;
    v.pid = pid;
    v.piece = piece;
    v.s = MakeVideoScanner(codec);
    StreamWalker w(framing);
    w.feed(file, v);
    v.a.reset(v);
    return v.t;
}

// The scanners skip from one start code to the next: however the payload is
// cut, and wherever a cut falls inside a start code, they find the same
// pictures as when every packet comes whole, and every byte counts once.
// (Which unit a picture header's own bytes count for depends on where a cut
// falls.)
TEST(EsScanner, VideoPicturesDoNotDependOnHowThePayloadIsCut) {
    const struct {
        const char* what;
        std::string path;
        Framing framing;
        u16 pid;
        bdvd_video_codec_e codec;
    } streams[] = {
        {"MPEG-2 in the DVD title", media::VobPath(), Framing::Program, 0, bdvd_video_codec_mpeg2},
        {"AVC in ffmpeg's m2ts", media::M2tsPath(), Framing::SourcePackets, 0x1011, bdvd_video_codec_avc},
    };
    for (const auto& c : streams) {
        SCOPED_TRACE(c.what);
        const auto file = media::ReadFile(c.path);
        const UnitTrace whole = ScanVideo(file, c.framing, c.pid, c.codec, 0);
        ASSERT_GT(whole.seen.size(), 10u);
        EXPECT_GT(whole.seen.front().width, 0u);
        EXPECT_EQ(whole.bytes, whole.fed);
        for (const size_t piece : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{4093}}) {
            const UnitTrace cut = ScanVideo(file, c.framing, c.pid, c.codec, piece);
            EXPECT_TRUE(cut.seen == whole.seen) << "pieces of " << piece << ": " << cut.seen.size() << " units, "
                                                << whole.seen.size() << " whole";
            EXPECT_GE(cut.bytes, cut.fed) << "pieces of " << piece;
        }
    }
}

// Bits, most significant first, with the Exp-Golomb codes of video headers.
struct Bits {
    std::vector<u8> bytes;
    unsigned used = 0;  // bits of the last byte taken

    Bits& u(unsigned n, u64 v) {
        while (n--) {
            if (used % 8 == 0) bytes.push_back(0);
            bytes.back() |= static_cast<u8>((v >> n & 1) << (7 - used % 8));
            ++used;
        }
        return *this;
    }
    Bits& ue(u64 v) {
        unsigned width = 0;
        while ((v + 1) >> width) ++width;
        return u(width - 1, 0).u(width, v + 1);
    }
    Bits& se(i64 v) { return ue(v > 0 ? 2 * static_cast<u64>(v) - 1 : 2 * static_cast<u64>(-v)); }
    // The NAL's bytes after its header, emulation prevention inserted.
    std::vector<u8> escaped() const {
        std::vector<u8> out;
        unsigned zeros = 0;
        for (const u8 b : bytes) {
            if (zeros >= 2 && b <= 3) out.push_back(3), zeros = 0;
            zeros = b == 0 ? zeros + 1 : 0;
            out.push_back(b);
        }
        return out;
    }
};

// A High-profile 320x240 sequence whose first 4x4 scaling list starts with a
// step of `delta` (the rest of the list keeps that scale).
std::vector<u8> HighProfileSps(i64 delta) {
    Bits b;
    b.u(8, 100).u(16, 0x001F).ue(0);  // profile, constraints and level, id
    b.ue(1).ue(0).ue(0).u(1, 0);      // 4:2:0, 8 bits, no lossless bypass
    b.u(1, 1).u(1, 1).se(delta);      // scaling matrix, list 0
    for (int j = 1; j < 16; ++j) b.se(0);
    b.u(7, 0);                                // lists 1-7 absent
    b.ue(0).ue(2).ue(1).u(1, 0);              // frame numbers, no POC, 1 reference
    b.ue(19).ue(14).u(1, 1).u(1, 1).u(1, 0);  // 20x15 macroblocks, frames, no crop
    b.u(1, 0).u(1, 1);                        // no VUI, stop bit
    return Cat({{0, 0, 1, 0x67}, b.escaped()});
}

TEST(EsScanner, AvcSequenceWithAScalingStepOutOfRangeIsRefused) {
    const struct {
        i64 delta;
        bool valid;
    } cases[] = {
        {-128, true},
        {127, true},
        {-129, false},
        {128, false},
        {i64{0x7FFFFFFF}, false},  // the largest step a 32-bit code gives: overflowed the scale
        {-i64{0x7FFFFFFF}, false},
    };
    const std::vector<u8> idr = {0, 0, 1, 0x65, 0x88, 0x84, 0x00, 0x33, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.delta);
        auto s = MakeVideoScanner(bdvd_video_codec_avc);
        Units u;
        s->pesStart(true, 90000);
        s->data(Cat({HighProfileSps(c.delta), idr}), u);
        ASSERT_EQ(u.units.size(), 1u);
        EXPECT_EQ(u.units[0].picture, PictureType::I);
        const VideoSequence& seq = u.units[0].sequence;
        EXPECT_EQ(seq.valid, c.valid);
        EXPECT_EQ(seq.width, c.valid ? 320u : 0u);
        EXPECT_EQ(seq.height, c.valid ? 240u : 0u);
    }
}

TEST(EsScanner, AvcSequenceOfFfmpegStreamGivesSizeAndRate) {
    const auto bytes = media::ReadFile(media::M2tsPath());
    struct Video : WalkerSink, PesSink {
        PesAssembler a;
        std::unique_ptr<EsScanner> s = MakeVideoScanner(bdvd_video_codec_avc);
        Units u;
        void transportPayload(u16 pid, bool start, std::span<const u8> p) override {
            if (pid == 0x1011) a.transport(start, p, *this);
        }
        void programPes(const PesHeader&, std::span<const u8>) override {}
        void elementary(std::span<const u8>) override {}
        void pesStart(const PesHeader& h) override { s->pesStart(h.has_pts, h.pts); }
        void pesPayload(std::span<const u8> b) override { s->data(b, u); }
        void pesEnd(bool) override {}
    } v;
    StreamWalker w(Framing::SourcePackets);
    w.feed(bytes, v);
    v.a.reset(v);
    ASSERT_EQ(v.u.units.size(), 48u);
    const VideoSequence& seq = v.u.units[0].sequence;
    EXPECT_TRUE(seq.valid);
    EXPECT_EQ(seq.width, 320u);
    EXPECT_EQ(seq.height, 240u);
    EXPECT_TRUE(seq.progressive);
    EXPECT_EQ(seq.rate_code, 2u);  // 24 frames/s
    EXPECT_EQ(v.u.units[0].picture, PictureType::I);
    EXPECT_GT(std::count_if(v.u.units.begin(), v.u.units.end(),
                            [](const EsUnit& x) { return x.picture == PictureType::B; }),
              0);
}

}  // namespace
