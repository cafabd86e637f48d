// The Mpg* header readers: walked over the DVD fixture's program stream and
// compared with mpegdemux's listing of the same file, over ffmpeg's transport
// stream and compared with ffprobe, over an LPCM stream of known samples, and
// tables of cases for the codes, skips, payload offsets, byte swaps and the
// searches at a buffer's end.
#include "mpg_headers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <map>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "recorders/log_capture.h"
#include "fixtures/media_files.h"

namespace {

using Bytes = std::vector<u8>;

// mpegdemux prints clocks in full, while the readers return the low 32 bits of 33, so 4294967297
// becomes 1. The text must hold a number: std::stoull throws on the "" that Field() gives for a
// missing key.
u32 Low32(const std::string& digits) { return static_cast<u32>(std::stoull(digits) & 0xFFFFFFFFu); }

// The value after `key=` in an mpegdemux listing line, or "".
std::string Field(const std::string& line, const std::string& key) {
    // The leading space keeps a key from matching the tail of a longer one. It and the equals sign
    // are the 2 added below. A value at the end of the line works too, because substr() clips the
    // oversized count.
    const size_t at = line.find(" " + key + "=");
    if (at == std::string::npos) return "";
    const size_t from = at + key.size() + 2;
    return line.substr(from, line.find_first_of(" [", from) - from);
}

// mpegdemux's listing of every pack, system header and packet of `path`, one
// line each in the form that Walk() below writes.
std::vector<std::string> MpegdemuxListing(const std::string& path) {
    // A missing tool is reported here but doesn't stop the function; the caller then fails on the
    // short listing.
    EXPECT_EQ(outside::Missing("mpegdemux"), "");
    std::istringstream in(outside::Run("mpegdemux -l -s all -p all '" + path + "' 2>/dev/null"));
    std::vector<std::string> out;
    for (std::string line; std::getline(in, line);) {
        // Lines of interest begin with an eight-digit hex offset, so their first ": " is at index
        // 8. Other lines of the listing are dropped.
        const size_t colon = line.find(": ");
        if (colon != 8) continue;
        const std::string at = line.substr(0, colon);
        char text[160];
        if (line.find(": pack[") != std::string::npos) {
            std::snprintf(text, sizeof text, "%s pack scr=%u stuff=%s", at.c_str(), Low32(Field(line, "scr")),
                          Field(line, "stuff").c_str());
        } else if (line.find(": system header[") != std::string::npos) {
            std::snprintf(text, sizeof text, "%s system size=%s", at.c_str(), Field(line, "size").c_str());
        } else if (line.find(": packet[") != std::string::npos) {
            // Cut at the space and not through Field(), which would stop at the bracket and turn
            // "bd[80]" into "bd".
            const size_t sid = line.find("sid=") + 4;
            const std::string id = line.substr(sid, line.find(' ', sid) - sid);
            std::string clocks;
            // A packet without a PTS gets no clock text at all. Where there is a PTS, the line
            // must also have a "dts=" value, as Low32() needs digits.
            if (const std::string pts = Field(line, "pts"); !pts.empty())
                clocks = " pts=" + std::to_string(Low32(pts)) +
                         " dts=" + std::to_string(Low32(Field(line, "dts")));
            std::snprintf(text, sizeof text, "%s packet sid=%s size=%s%s", at.c_str(), id.c_str(),
                          Field(line, "size").c_str(), clocks.c_str());
        } else {
            continue;
        }
        out.push_back(text);
    }
    return out;
}

// The same listing from the helpers: from one start code to the next, each
// header read and skipped by them.
std::vector<std::string> Walk(const Bytes& s) {
    std::vector<std::string> out;
    const u8* const begin = s.data();
    const u8* const end = begin + s.size();
    char text[160];
    // With no start code left, MpgFindStart answers a position in the last three bytes or the end,
    // so the check for four remaining bytes is what ends the walk.
    for (const u8* q = MpgFindStart(begin, end); end - q >= 4; q = MpgFindStart(q, end)) {
        const u32 left = static_cast<u32>(end - q);
        const u32 code = MpgShowStart(q, left);
        const unsigned at = static_cast<unsigned>(q - begin);
        const u8* next = nullptr;
        if (code == MPG_PACK_START_CODE) {
            tagMPG_PACK pack;
            next = MpgReadPack(&pack, q, left);
            // Two helpers work out the end of the pack header separately, and both must count the
            // stuffing bytes.
            EXPECT_EQ(next, MpgSkipPacket(code, q, left));
            std::snprintf(text, sizeof text, "%08x pack scr=%u stuff=%u", at, MpgGetPackSCR32(&pack),
                          MpgGetPackStuffingLength(&pack));
        } else if (code == MPG_SYSTEM_HEADER_CODE) {
            next = MpgSkipPacket(code, q, left);
            std::snprintf(text, sizeof text, "%08x system size=%u", at, static_cast<unsigned>(next - q));
        } else if (code > MPG_PACK_START_CODE) {
            // Codes above the pack code, other than the system header taken above, are handled as
            // packets with a length field.
            next = MpgSkipPacket(code, q, left);
            tagMPG_PES_HDR pes;
            const u8* payload = MpgReadPESHdr(&pes, q, left);
            EXPECT_EQ(pes.startCode, code);
            // The length field counts the bytes after itself, so the packet ends 6 bytes, for
            // start code and length, plus that length from its start.
            EXPECT_EQ(q + 6 + pes.packetLength, next);
            char id[16];
            std::snprintf(id, sizeof id, "%02x", code & 0xFF);
            // Private stream 1 carries several sub-streams, so the identifier takes the first
            // payload byte too, as in "bd[80]" for sub-stream 0x80.
            if (code == MPG_PRIVATE_STREAM_1_CODE) {
                tagMPG_PS1_HDR sub;
                EXPECT_NE(MpgReadPS1Hdr(&sub, payload, static_cast<u32>(end - payload)), nullptr);
                std::snprintf(id, sizeof id, "bd[%02x]", sub.subStreamId);
            }
            std::string clocks;
            // The clocks are read from the raw packet, not from the record above. The listing
            // shows a DTS of 0 where a packet has a PTS alone, so the missing-clock value is
            // turned into 0 here.
            if (const u32 pts = MpgGetPESPTS32(q, left); pts != MPG_NO_CLOCK) {
                const u32 dts = MpgGetPESDTS32(q, left);
                clocks =
                    " pts=" + std::to_string(pts) + " dts=" + std::to_string(dts == MPG_NO_CLOCK ? 0 : dts);
            }
            std::snprintf(text, sizeof text, "%08x packet sid=%s size=%u%s", at, id,
                          static_cast<unsigned>(next - q), clocks.c_str());
        } else {
            // A lower code, such as the sequence header 0x1B3, belongs inside a payload. Landing
            // on one means that an earlier skip ended in the wrong place.
            ADD_FAILURE() << "start code " << std::hex << code << " at " << at;
            break;
        }
        out.push_back(text);
        // A length may point beyond the buffer. The entry is kept, but the search must not start
        // past its own end.
        if (next > end) break;
        // The next search starts exactly where the helper said the header or packet ends, so a
        // wrong skip shifts the offsets that follow and the listings differ.
        q = next;
    }
    return out;
}

TEST(MpgHeadersTest, ProgramStreamWalkMatchesMpegdemux) {
    const Bytes vob = media::ReadFile(media::VobPath());
    ASSERT_FALSE(vob.empty()) << media::VobPath();
    const std::vector<std::string> ours = Walk(vob);
    const std::vector<std::string> theirs = MpegdemuxListing(media::VobPath());
    // Without a minimum size, two empty listings would compare equal.
    ASSERT_GT(theirs.size(), 600u);
    EXPECT_EQ(ours, theirs);
}

// A start code's first byte in a buffer, past the PES header of a packet.
const u8* FindIn(const Bytes& s, size_t from, u32 code) {
    // A failed search gives back the place where it began, not null. Compare the result with that
    // address to tell a miss from a hit, as the ASSERT_NE on `seq` below does.
    return MpgFindStartCode(s.data() + from, static_cast<u32>(s.size() - from), code);
}

TEST(MpgHeadersTest, VideoAndAudioHeadersOfTheDvdFixture) {
    const Bytes vob = media::ReadFile(media::VobPath());
    ASSERT_FALSE(vob.empty());

    // 720x480, 4:3, 29.97 frames/s, 4:2:0, closed GOPs from time code 0.
    const u8* seq = FindIn(vob, 0, MPG_SEQUENCE_HEADER_CODE);
    ASSERT_NE(seq, vob.data());
    tagMPG_SEQ_HDR hdr;
    const auto left = [&](const u8* at) { return static_cast<u32>(vob.data() + vob.size() - at); };
    const u8* ext = MpgReadSeqHdr(&hdr, seq, left(seq));
    EXPECT_EQ(ext, seq + 12);
    EXPECT_EQ(hdr.startCode, MPG_SEQUENCE_HEADER_CODE);
    // One 32-bit word holds width, height, aspect code and frame rate code in 12, 12, 4 and 4
    // bits. The values expected here make 0x2D01E024.
    EXPECT_EQ(hdr.sizeAspectFrameRate >> 20, 720u);
    EXPECT_EQ(hdr.sizeAspectFrameRate >> 8 & 0xFFF, 480u);
    EXPECT_EQ(hdr.sizeAspectFrameRate >> 4 & 0xF, 2u);
    EXPECT_EQ(hdr.sizeAspectFrameRate & 0xF, 4u);
    // The bit rate takes the top 18 bits of this word, which puts the marker at bit 13.
    EXPECT_EQ(hdr.bitRateBufferFlags & 0x2000, 0x2000u) << "marker bit after the bit rate";

    // The search begins after the sequence header, so the first extension found is the one that
    // follows it.
    const u8* se = FindIn(vob, static_cast<size_t>(ext - vob.data()), MPG_EXTENSION_CODE);
    tagMPG_SEQ_EXT sx;
    EXPECT_EQ(MpgReadExtSeqHdr(&sx, se, left(se)), se + 10);
    // The top four bits identify the kind of extension, where 1 is the sequence extension. The two
    // chroma format bits sit at 18 and 17.
    EXPECT_EQ(sx.profileSizeBitRate >> 28, 1u) << "sequence extension";
    EXPECT_EQ(sx.profileSizeBitRate >> 17 & 3, 1u) << "4:2:0";
    EXPECT_EQ(sx.lowDelayFrameRate & 0x7F, 0u) << "frame rate extensions 0";

    const u8* g = FindIn(vob, static_cast<size_t>(ext - vob.data()), MPG_GOP_CODE);
    tagMPG_GOP gop;
    EXPECT_EQ(MpgReadGop(&gop, g, left(g)), g + 8);
    EXPECT_EQ(gop.startCode, MPG_GOP_CODE);
    // The time code is the top 25 bits. Its marker lies between minutes and seconds, above six
    // bits of seconds and six of pictures, hence bit 12.
    EXPECT_EQ(gop.timeCodeFlags >> 7 & 0x1FFFFFF, 1u << 12) << "time code 0:00:00.00 and its marker";
    EXPECT_EQ(gop.timeCodeFlags >> 6 & 1, 1u) << "closed";

    // The first AC-3 packet: sub-stream 0x80, its first frame where the
    // sub-stream header points; 48 kHz, 192 kbit/s, version 8, two channels.
    bool found = false;
    // Packs in the fixture start at multiples of 2048, so each turn reads a pack header and looks
    // at the first packet after it.
    for (size_t sector = 0; !found && sector < vob.size() / 2048; ++sector) {
        const u8* pack = vob.data() + sector * 2048;
        tagMPG_PACK pk;
        const u8* q = MpgReadPack(&pk, pack, 2048);
        ASSERT_NE(q, nullptr);
        const u32 rest = static_cast<u32>(pack + 2048 - q);
        if (MpgShowStart(q, rest) != MPG_PRIVATE_STREAM_1_CODE) continue;
        tagMPG_PES_HDR pes;
        tagMPG_PS1_HDR sub;
        const u8* header = MpgReadPESHdr(&pes, q, rest);
        ASSERT_NE(header, nullptr);
        const u8* data = MpgReadPS1Hdr(&sub, header, static_cast<u32>(pack + 2048 - header));
        if (sub.subStreamId != 0x80) continue;
        found = true;
        // Four bytes make up this header: sub-stream number, frame count and a two-byte pointer.
        EXPECT_EQ(data, header + 4);
        EXPECT_GE(sub.frameCount, 1u);
        // A pointer of 0 would not name a frame in this packet, so it has to be ruled out before
        // the address is worked out. A value of 1 is the byte right after the header, `header +
        // 4`.
        ASSERT_GE(sub.firstAccessUnit, 1u);
        const u8* frame = header + 3 + sub.firstAccessUnit;  // counted from the pointer's last byte
        tagMPG_AC3_SYNC_INFO sync;
        tagMPG_AC3_BSI bsi;
        EXPECT_EQ(MpgReadAC3Hdrs(&sync, &bsi, frame, left(frame)), frame + 7);
        EXPECT_EQ(sync.syncWord, 0x0B77);
        EXPECT_EQ(sync.rateAndFrameSize >> 6, 0u) << "48 kHz";
        // The low six bits are the frame size code. Codes come in pairs that share a bit rate, so
        // the lowest bit is dropped: codes 20 and 21 both give 10.
        EXPECT_EQ((sync.rateAndFrameSize & 0x3F) >> 1, 10u) << "192 kbit/s";
        EXPECT_EQ(bsi.versionAndMode >> 3, 8u);
        EXPECT_EQ(bsi.codingMode >> 5, 2u) << "2/0";
    }
    // Guards against a loop that skips every sector and so checks nothing.
    EXPECT_TRUE(found);
}

// DVD LPCM of known samples: the sub-stream header is seven bytes, so the
// samples start right after them (ffmpeg writes the stream).
TEST(MpgHeadersTest, LpcmSamplesStartAfterTheSevenByteHeader) {
    const std::string raw = media::Scratch().path() + "/mpg_lpcm.raw";
    const std::string vob = media::Scratch().path() + "/mpg_lpcm.vob";
    {
        std::string samples;
        // 48000 values are 24000 stereo pairs. The high byte goes first, as the s16be input format
        // requires, and values past 16 bits simply wrap.
        for (u32 i = 0; i < 48000; ++i) {  // 0.5 s of stereo, sample i = 7i + 1
            samples += static_cast<char>((7 * i + 1) >> 8);
            samples += static_cast<char>(7 * i + 1);
        }
        FILE* f = std::fopen(raw.c_str(), "wb");
        ASSERT_NE(f, nullptr);
        std::fwrite(samples.data(), 1, samples.size(), f);
        std::fclose(f);
    }
    media::MakeWithFfmpeg("-f s16be -ar 48000 -ac 2 -i '" + raw +
                              "' -f lavfi -i testsrc=duration=0.5:size=352x240:rate=30 "
                              "-c:v mpeg2video -c:a pcm_s16be -f vob",
                          vob);
    const Bytes s = media::ReadFile(vob);
    const u8* q = FindIn(s, 0, MPG_PRIVATE_STREAM_1_CODE);
    ASSERT_NE(q, s.data());
    tagMPG_PES_HDR pes;
    tagMPG_PS1_HDR sub;
    const auto left = [&](const u8* at) { return static_cast<u32>(s.data() + s.size() - at); };
    const u8* header = MpgReadPESHdr(&pes, q, left(q));
    ASSERT_NE(header, nullptr);
    const u8* samples = MpgReadPS1Hdr(&sub, header, left(header));
    // LPCM sub-streams are numbered from 0xA0, and the reader picks the seven-byte layout by this
    // number.
    EXPECT_EQ(sub.subStreamId, 0xA0);
    EXPECT_EQ(sub.lpcm[1] >> 6, 0u) << "16-bit";
    // These three bits hold the channel count less one.
    EXPECT_EQ(sub.lpcm[1] & 0x7, 1u) << "two channels";
    // With a seven-byte header the pointer has to be 4: 3 + 4 is the same address that the reader
    // returned.
    EXPECT_EQ(samples, header + 3 + sub.firstAccessUnit) << "the stream's own pointer, from its last byte";
    // The first three samples, 1, 8 and 15, with the high byte first. A start one byte off would
    // not match.
    EXPECT_EQ(Bytes(samples, samples + 6), (Bytes{0x00, 0x01, 0x00, 0x08, 0x00, 0x0F}));
}

// ffmpeg's transport stream: the payload of every packet that starts a PES
// packet begins with a start code, and the PTS read there are ffprobe's.
TEST(MpgHeadersTest, TransportPayloadsAndClocksMatchFfprobe) {
    const std::string path = media::TsPath();
    const Bytes ts = media::ReadFile(path);
    // The loop below reads whole packets with no check at the end of the file, so the size must be
    // a multiple of the packet size.
    ASSERT_EQ(ts.size() % MPG_TRANSPORT_PACKET_BYTES, 0u);
    const media::Probe probe = media::ProbeFile(path);
    std::map<unsigned, std::vector<u64>> pts;
    std::vector<std::pair<u32, u32>> pcrThenPts;  // per PCR, the next PTS of its PID
    // Holds the latest PCR until the loop reads its next PTS, whichever listed stream carries it.
    // A newer PCR replaces one still waiting, and clearing it after use pairs each PCR with one
    // PTS at most.
    u32 pendingPcr = MPG_NO_CLOCK;
    for (size_t at = 0; at < ts.size(); at += MPG_TRANSPORT_PACKET_BYTES) {
        const u8* p = ts.data() + at;
        ASSERT_EQ(p[0], 0x47);
        // The PID is 13 bits: the low five of byte 1, then byte 2.
        const unsigned pid = (p[1] & 0x1Fu) << 8 | p[2];
        const u8* payload = MpgGetPayload(p, MPG_TRANSPORT_PACKET_BYTES);
        ASSERT_GE(payload, p + 4);
        ASSERT_LE(payload, p + MPG_TRANSPORT_PACKET_BYTES);
        if (p[3] & 0x20) {
            // Bit 0x20 says that an adaptation field is present. It starts with its length at byte
            // 4, so the payload begins at 5 plus that length, or at the packet's end when the
            // field fills it.
            EXPECT_EQ(payload, std::min(p + 5 + p[4], p + MPG_TRANSPORT_PACKET_BYTES));
            // MpgGetPCR expects the field's length byte first, so it is given the packet from byte
            // 4 on.
            if (const u32 pcr = MpgGetPCR(p + 4, MPG_TRANSPORT_PACKET_BYTES - 4); pcr != MPG_NO_CLOCK)
                pendingPcr = pcr;
        }
        // Bit 0x40 marks a packet in which a new PES packet begins; others continue one and have
        // no header to read. PIDs that ffprobe doesn't list as streams, such as those of the
        // tables, are skipped too.
        if (!(p[1] & 0x40) || !probe.stream_of_id.count(pid)) continue;
        const u32 inPacket = static_cast<u32>(p + MPG_TRANSPORT_PACKET_BYTES - payload);
        // Shifting out the stream number leaves the 00 00 01 prefix.
        ASSERT_EQ(MpgShowStart(payload, inPacket) >> 8, 1u) << "PES start at packet " << at / 188;
        const u32 t = MpgGetPESPTS32(payload, inPacket);
        if (t == MPG_NO_CLOCK) continue;
        pts[pid].push_back(t);
        if (pendingPcr != MPG_NO_CLOCK) pcrThenPts.push_back({pendingPcr, t});
        pendingPcr = MPG_NO_CLOCK;
    }
    ASSERT_EQ(pts.size(), 2u);
    for (const auto& [pid, ours] : pts) {
        std::vector<u64> theirs;
        // Cut to 32 bits to match what MpgGetPESPTS32 returns.
        for (u64 t : probe.Pts(pid)) theirs.push_back(t & 0xFFFFFFFFu);
        if (pid == 0x100) {
            EXPECT_EQ(ours, theirs) << "video: one PES packet a picture";
        } else {
            for (u64 t : ours)  // ffprobe lists each audio frame, several to a PES packet
                EXPECT_TRUE(std::count(theirs.begin(), theirs.end(), t)) << "pid " << pid << " pts " << t;
        }
    }
    // The PCR runs ahead of the presentation times by less than a second.
    ASSERT_FALSE(pcrThenPts.empty());
    for (const auto& [pcr, next] : pcrThenPts) {
        EXPECT_LT(pcr, next);
        // The clocks tick at 90 kHz, so 90000 is one second. The difference is unsigned: a PCR
        // later than the PTS would wrap to a huge value and fail here as well.
        EXPECT_LT(next - pcr, 90000u);
    }
}

TEST(MpgHeadersTest, IsPesAcceptsThePackAndStreamCodesOnly) {
    // Of the audio and video streams just the first of each, 0x1C0 and 0x1E0, is accepted; the
    // second list has their neighbours.
    for (u32 code : {0x1BAu, 0x1BBu, 0x1BDu, 0x1BEu, 0x1BFu, 0x1C0u, 0x1E0u})
        EXPECT_EQ(MpgIsPes(code), 1u) << code;
    // 0x2E0 and 0xBA end in accepted low bytes, which shows that the whole 32-bit code is
    // compared.
    for (u32 code :
         {0u, 0x1B3u, 0x1B8u, 0x1B9u, 0x1BCu, 0x1C1u, 0x1DFu, 0x1E1u, 0x1EFu, 0x1FFu, 0x2E0u, 0xBAu})
        EXPECT_EQ(MpgIsPes(code), 0u) << code;
}

TEST(MpgHeadersTest, SkipPacketByCode) {
    struct Case {
        const char* what;
        Bytes bytes;
        ptrdiff_t after;
    };
    // The low three bits of byte 13 count the stuffing: 0xFB gives 3, so the header ends at 14 + 3
    // = 17.
    const Bytes pack = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xFB, 0xFF, 0xFF, 0xFF, 0, 0, 1};
    // `after` is an offset from the first byte. Packets end at 6 plus their length, such as 6 + 5
    // = 11 for the video packet. The second system header has a length of 0 followed by two
    // three-byte stream entries, and the skip must still pass both and end at 12, not at 6.
    const Case cases[] = {
        {"pack without stuffing",
         {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xF8, 0, 0, 1, 0xBB},
         14},
        {"pack with three stuffing bytes", pack, 17},
        {"system header then a start code", {0, 0, 1, 0xBB, 0, 3, 0x80, 0, 1, 0, 0, 1}, 9},
        {"system header then stream entries", {0, 0, 1, 0xBB, 0, 0, 0xE0, 0xE0, 0, 0xBD, 1, 2, 0, 0, 1}, 12},
        {"video packet", {0, 0, 1, 0xE0, 0, 5, 0x80, 0, 0, 9, 9, 0, 0, 1}, 11},
        {"padding", {0, 0, 1, 0xBE, 0, 2, 0xFF, 0xFF, 0, 0, 1}, 8},
        {"empty private stream 2", {0, 0, 1, 0xBF, 0, 0, 0, 0, 1}, 6},
    };
    for (const Case& c : cases) {
        const u32 size = static_cast<u32>(c.bytes.size());
        // The code is read from the same bytes first, the way Walk() does it.
        EXPECT_EQ(MpgSkipPacket(MpgShowStart(c.bytes.data(), size), c.bytes.data(), size) - c.bytes.data(), c.after)
            << c.what;
    }
}

TEST(MpgHeadersTest, PesHeaderRecordAndClocksOfHandMadePackets) {
    // PTS 0x1'2345'6789 and DTS 0xABCD, laid out in their five bytes each.
    const Bytes both = {0,    0,    1,    0xE0, 0x01, 0x00, 0x81, 0xC0, 10,   0x39,
                        0x8D, 0x15, 0xCF, 0x13, 0x11, 0x00, 0x03, 0x57, 0x9B, 0xAA};
    const u32 bothSize = static_cast<u32>(both.size());
    tagMPG_PES_HDR r;
    // The payload starts after 9 fixed bytes and the 10 that the header length announces, which is
    // the 0xAA at index 19.
    EXPECT_EQ(MpgReadPESHdr(&r, both.data(), bothSize), both.data() + 19);
    EXPECT_EQ(r.startCode, 0x1E0u);
    EXPECT_EQ(r.packetLength, 0x100u);
    EXPECT_EQ(r.flags1, 0x81);
    EXPECT_EQ(r.flags2, 0xC0);
    EXPECT_EQ(r.headerDataLength, 10);
    // The five bytes 39 8D 15 CF 13 carry 3, 8, 7, 8 and 7 clock bits, with marker bits between.
    // They add up as 0x100000000 + 0x23400000 + 0x50000 + 0x6780 + 9 = 0x123456789, and the top
    // bit is then dropped.
    EXPECT_EQ(MpgGetPESPTS32(both.data(), bothSize), 0x23456789u) << "low 32 bits of 33";
    EXPECT_EQ(MpgGetPESDTS32(both.data(), bothSize), 0xABCDu);

    struct Case {
        const char* what;
        Bytes bytes;
        u32 pts, dts;
        ptrdiff_t after;
    };
    // A DTS flag without the PTS flag yields neither clock, yet the header's 5 extra bytes still
    // count, so the payload is at 14. Private stream 2 and padding have no flag bytes; their data
    // starts at 6 and must not be taken for flags, even when it holds 0xC0.
    const Case cases[] = {
        {"PTS only", {0, 0, 1, 0xC0, 0, 8, 0x80, 0x80, 5, 0x21, 0, 1, 0, 0x03}, 1, MPG_NO_CLOCK, 14},
        {"no clocks", {0, 0, 1, 0xBD, 0, 3, 0x80, 0x00, 0}, MPG_NO_CLOCK, MPG_NO_CLOCK, 9},
        {"a DTS flag without PTS",
         {0, 0, 1, 0xE0, 0, 8, 0x80, 0x40, 5, 0x11, 0, 1, 0, 3},
         MPG_NO_CLOCK,
         MPG_NO_CLOCK,
         14},
        {"private stream 2 whose data looks like flags",
         {0, 0, 1, 0xBF, 0, 3, 0x00, 0xC0, 0xFF},
         MPG_NO_CLOCK,
         MPG_NO_CLOCK,
         6},
        {"padding", {0, 0, 1, 0xBE, 0, 3, 0xFF, 0xFF, 0xFF}, MPG_NO_CLOCK, MPG_NO_CLOCK, 6},
    };
    for (const Case& c : cases) {
        const u32 size = static_cast<u32>(c.bytes.size());
        EXPECT_EQ(MpgGetPESPTS32(c.bytes.data(), size), c.pts) << c.what;
        EXPECT_EQ(MpgGetPESDTS32(c.bytes.data(), size), c.dts) << c.what;
        tagMPG_PES_HDR h;
        EXPECT_EQ(MpgReadPESHdr(&h, c.bytes.data(), size) - c.bytes.data(), c.after) << c.what;
        // An offset of 6 marks the packets without flag bytes. `h` starts uninitialised, so the
        // reader itself has to write these zeros.
        if (c.after == 6) {
            EXPECT_EQ(h.flags1 | h.flags2 | h.headerDataLength, 0) << c.what;
        }
    }
}

TEST(MpgHeadersTest, PayloadByAdaptationFieldControl) {
    struct Case {
        const char* what;
        u8 control;  // byte 3
        u8 fieldLength;
        ptrdiff_t payload;
        bool logged;
    };
    // Bits 0x30 of byte 3 choose the layout; the low four are a counter, set in some cases to show
    // that it is ignored. With a field the payload is at 5 plus its length: 7 gives 12 and 182
    // gives 187, while 250 is held to the packet's end at 188. The reserved value gives back the
    // packet's own start and logs a message.
    const Case cases[] = {
        {"01 payload only", 0x10, 0x55, 4, false},
        {"11 field then payload", 0x30, 7, 12, false},
        {"11 empty field", 0x35, 0, 5, false},
        {"11 field of 182 bytes", 0x3F, 182, 187, false},
        {"11 field filling the packet", 0x30, 183, 188, false},
        {"11 field longer than the packet", 0x30, 250, 188, false},
        {"10 field only", 0x20, 183, 188, false},
        {"00 reserved", 0x0A, 7, 0, true},
    };
    for (const Case& c : cases) {
        Bytes packet(MPG_TRANSPORT_PACKET_BYTES, 0xFF);
        packet[0] = 0x47;
        packet[3] = c.control;
        packet[4] = c.fieldLength;
        // A new capture for each case, so that a message from an earlier one can't satisfy this
        // check.
        LogCapture log;
        EXPECT_EQ(MpgGetPayload(packet.data(), MPG_TRANSPORT_PACKET_BYTES) - packet.data(), c.payload) << c.what;
        EXPECT_EQ(log.contains("MpgGetPayload:A Field = 0\n"), c.logged) << c.what << ": " << log.text();
    }
}

TEST(MpgHeadersTest, PcrOfAnAdaptationField) {
    // PCR base 0x1'8000'0001, extension 0x1FF.
    const Bytes withPcr = {7, 0x10, 0xC0, 0x00, 0x00, 0x00, 0xFF, 0xFF};
    // The base is the first 32 bits, 0xC0000000, doubled, plus the top bit of the next byte:
    // 0x180000001, of which the low 32 bits remain. The extension is left out.
    EXPECT_EQ(MpgGetPCR(withPcr.data(), 8), 0x80000001u);
    const Bytes noFlag = {7, 0x00, 0xC0, 0, 0, 0, 0xFF, 0xFF};
    // The clock bytes are the same as before, so it is the cleared 0x10 flag that makes the
    // difference.
    EXPECT_EQ(MpgGetPCR(noFlag.data(), 8), MPG_NO_CLOCK);
    const Bytes tooShort = {1, 0x10};
    // The flag is set, but a field of length 1 has no room for the clock bytes.
    EXPECT_EQ(MpgGetPCR(tooShort.data(), 2), MPG_NO_CLOCK);
}

TEST(MpgHeadersTest, PsiByteSwapsInPlace) {
    struct Case {
        const char* what;
        void (*convert)(u8*, u32);
        Bytes expected;  // of bytes 0 to 9
    };
    // Each input byte equals its index, so an expected row shows directly which neighbours changed
    // places. The PMT header swaps 0 with 1, 5 with 6 and 7 with 8; the transport header stays as
    // it was.
    const Case cases[] = {
        {"PSI header", MpgConvertPSIHeader, {0, 2, 1, 3, 4, 5, 6, 7, 8, 9}},
        {"PAT header", MpgConvertPATHeader, {1, 0, 2, 3, 4, 5, 6, 7, 8, 9}},
        {"PAS number", MpgConvertPASNumber, {1, 0, 3, 2, 4, 5, 6, 7, 8, 9}},
        {"PMT header", MpgConvertPMTHeader, {1, 0, 2, 3, 4, 6, 5, 8, 7, 9}},
        {"PID descriptor", MpgConvertPidDescriptor, {0, 2, 1, 4, 3, 5, 6, 7, 8, 9}},
        {"transport header", MpgConvertTransportHeader, {0, 1, 2, 3, 4, 5, 6, 7, 8, 9}},
    };
    for (const Case& c : cases) {
        Bytes h = {0, 1, 2, 3, 4, 5, 6, 7, 8, 9};
        c.convert(h.data(), static_cast<u32>(h.size()));
        EXPECT_EQ(h, c.expected) << c.what;
    }
}

TEST(MpgHeadersTest, SmallReadersAndPackRecord) {
    const Bytes b = {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xFA, 0xFF, 0xFF, 0xFF};
    const u32 size = static_cast<u32>(b.size());
    EXPECT_EQ(MpgShowStart(b.data(), size), 0x1BAu);
    // Four bytes read from one byte further on, 00 01 BA 44, with the high byte first.
    EXPECT_EQ(MpgShowSyncCode(b.data() + 1, size - 1), 0x1BA44u);
    EXPECT_EQ(MpgSkipStart(b.data()), b.data() + 4);
    tagMPG_PACK pack;
    EXPECT_EQ(MpgReadPack(&pack, b.data(), size), b.data() + 16) << "14 bytes and two of stuffing";
    // The record keeps the raw bytes, stuffing included.
    EXPECT_TRUE(std::equal(pack.bytes, pack.bytes + 16, b.begin()));
    EXPECT_EQ(MpgGetPackStuffingLength(&pack), 2u);
    // SCR base 0x1'C000'0001: bits 32 to 30 in the first byte, bit 0 in the fifth.
    tagMPG_PACK high = pack;
    const u8 scr[5] = {0x7C, 0x00, 0x04, 0x00, 0x0C};
    std::copy(scr, scr + 5, high.bytes + 4);
    EXPECT_EQ(MpgGetPackSCR32(&high), 0xC0000001u);
}

// Every reader given the bytes of its header reads it; given one byte less
// it refuses (null, no clock, 0, or the bytes left as they were) and reads
// nothing past the bytes given, each in an allocation of its exact size.
TEST(MpgHeadersTest, EveryReaderRefusesAHeaderOneByteShort) {
    // Offsets and clock values share one i64 result so that a single table can hold all the
    // readers. A null pointer becomes -1, which no offset from the start can be.
    constexpr i64 kNull = -1;
    const auto at = [](const u8* p, const u8* q) { return q ? static_cast<i64>(q - p) : kNull; };
    struct Case {
        const char* what;
        Bytes bytes;
        // Takes a writable pointer because the swap case at the end of the table changes its bytes
        // in place.
        std::function<i64(u8*, u32)> read;
        i64 whole, short_;
    };
    const Bytes pts = {0, 0, 1, 0xE0, 0, 8, 0x80, 0x80, 5, 0x21, 0, 1, 0, 0x03};
    const Bytes both = {0, 0, 1, 0xE0, 0, 13, 0x80, 0xC0, 10, 0x31, 0, 1, 0, 0x03, 0x11, 0, 1, 0, 0x05};
    Bytes transport(MPG_TRANSPORT_PACKET_BYTES, 0);
    transport[0] = 0x47;
    transport[3] = 0x10;
    // `whole` is the answer for the full bytes and `short_` for one byte less. The two are equal
    // for the PTS before a cut DTS: the PTS ends at byte 14, so neither 15 nor 14 bytes harm it.
    const Case cases[] = {
        {"start code", {0, 0, 1, 0xBA}, [](u8* p, u32 n) { return i64{MpgShowStart(p, n)}; }, 0x1BA, 0},
        {"pack with two stuffing bytes",
         {0, 0, 1, 0xBA, 0x44, 0, 4, 0, 4, 1, 1, 0x89, 0xC3, 0xFA, 0xFF, 0xFF},
         [&](u8* p, u32 n) {
             tagMPG_PACK r;
             return at(p, MpgReadPack(&r, p, n));
         },
         16, kNull},
        {"PES header's fixed bytes",
         Bytes(pts.begin(), pts.begin() + 9),
         [&](u8* p, u32 n) {
             // Nine bytes are enough to read the record, yet the answer is 9 + 5 = 14, beyond the
             // bytes given. A caller must compare the returned pointer with its own end before
             // reading there; the skip of a packet's prefix, 11 from 6 bytes, works alike.
             tagMPG_PES_HDR r;
             return at(p, MpgReadPESHdr(&r, p, n));
         },
         14, kNull},
        {"padding prefix",
         {0, 0, 1, 0xBE, 0, 2},
         [&](u8* p, u32 n) {
             // Padding has no flags, so its 6 bytes of start code and length are a complete
             // header.
             tagMPG_PES_HDR r;
             return at(p, MpgReadPESHdr(&r, p, n));
         },
         6, kNull},
        {"PTS", pts, [](u8* p, u32 n) { return i64{MpgGetPESPTS32(p, n)}; }, 1, MPG_NO_CLOCK},
        {"DTS", both, [](u8* p, u32 n) { return i64{MpgGetPESDTS32(p, n)}; }, 2, MPG_NO_CLOCK},
        {"PTS before a cut DTS", Bytes(both.begin(), both.begin() + 15),
         [](u8* p, u32 n) { return i64{MpgGetPESPTS32(p, n)}; }, 1, 1},
        {"skip of a packet's prefix",
         {0, 0, 1, 0xE0, 0, 5},
         [&](u8* p, u32 n) { return at(p, MpgSkipPacket(0x1E0, p, n)); },
         11, kNull},
        {"skip of a pack header",
         Bytes(14, 0),
         [&](u8* p, u32 n) { return at(p, MpgSkipPacket(MPG_PACK_START_CODE, p, n)); },
         14, kNull},
        {"sequence header",
         Bytes(12, 0),
         [&](u8* p, u32 n) {
             tagMPG_SEQ_HDR r;
             return at(p, MpgReadSeqHdr(&r, p, n));
         },
         12, kNull},
        {"sequence extension",
         Bytes(10, 0),
         [&](u8* p, u32 n) {
             tagMPG_SEQ_EXT r;
             return at(p, MpgReadExtSeqHdr(&r, p, n));
         },
         10, kNull},
        {"GOP",
         Bytes(8, 0),
         [&](u8* p, u32 n) {
             tagMPG_GOP r;
             return at(p, MpgReadGop(&r, p, n));
         },
         8, kNull},
        {"AC-3 sub-stream header",
         {0x80, 1, 0, 1},
         [&](u8* p, u32 n) {
             tagMPG_PS1_HDR r;
             return at(p, MpgReadPS1Hdr(&r, p, n));
         },
         4, kNull},
        {"LPCM sub-stream header",
         {0xA0, 1, 0, 4, 0, 0x01, 0x80},
         [&](u8* p, u32 n) {
             // Sub-stream 0xA0 needs seven bytes where 0x80 above needs four, so the first byte
             // decides how many are required.
             tagMPG_PS1_HDR r;
             return at(p, MpgReadPS1Hdr(&r, p, n));
         },
         7, kNull},
        {"AC-3 frame start",
         {0x0B, 0x77, 0, 0, 0x14, 0x40, 0x40},
         [&](u8* p, u32 n) {
             tagMPG_AC3_SYNC_INFO a;
             tagMPG_AC3_BSI b;
             return at(p, MpgReadAC3Hdrs(&a, &b, p, n));
         },
         7, kNull},
        {"transport payload", transport, [&](u8* p, u32 n) { return at(p, MpgGetPayload(p, n)); }, 4, kNull},
        {"PCR", {7, 0x10, 0, 0, 0, 0x01, 0x7E, 0}, [](u8* p, u32 n) { return i64{MpgGetPCR(p, n)}; }, 2,
         MPG_NO_CLOCK},
        {"PMT header swap",
         {0, 1, 2, 3, 4, 5, 6, 7, 8},
         [](u8* p, u32 n) {
             // Folds the first and last byte into one number. With nine bytes the swaps give 1 and
             // 7, hence 0x0107. With eight nothing may move, not even the first pair, so 0 and 7
             // remain.
             MpgConvertPMTHeader(p, n);
             return i64{p[0]} << 8 | p[n - 1];
         },
         0x0107, 0x0007},
    };
    for (const Case& c : cases) {
        for (const bool whole : {true, false}) {
            const u32 n = static_cast<u32>(c.bytes.size()) - (whole ? 0 : 1);
            // Sized to exactly n bytes, so that a memory checker can catch a read of even one byte
            // too many.
            std::unique_ptr<u8[]> exact(new u8[n ? n : 1]);
            std::copy(c.bytes.begin(), c.bytes.begin() + n, exact.get());
            EXPECT_EQ(c.read(exact.get(), n), whole ? c.whole : c.short_) << c.what << (whole ? "" : ", one short");
        }
    }
}

// The searches read nothing at or past their end; a start code needs its four
// bytes inside. Buffers of 48 KiB and more are searched to their end.
TEST(MpgHeadersTest, SearchesAtTheBufferEnd) {
    struct Case {
        const char* what;
        size_t size;
        std::vector<size_t> codesAt;  // 00 00 01 BA placed there (cut by the end when it must)
        size_t startAt, codeAt;       // MpgFindStart's answer; MpgFindStartCode's for 0x1BA (size: none)
    };
    // A search for any start code that finds none answers the last three bytes, where a prefix
    // could still begin: 1 of 4 and 4093 of 4096. With fewer than four bytes it answers the end. A
    // miss in the search for one code answers offset 0.
    const Case cases[] = {
        {"empty", 0, {}, 0, 0},
        {"three bytes", 3, {}, 3, 0},
        {"four bytes, no code", 4, {}, 1, 0},
        {"a code in the last four bytes", 64, {60}, 60, 60},
        {"a prefix in the last three bytes", 64, {61}, 61, 0},
        {"no code", 4096, {}, 4093, 0},
        {"code past 32 KiB", 40000, {39000}, 39000, 39000},
        {"a 48 KiB buffer's last four bytes", 48 * 1024, {48 * 1024 - 4}, 48 * 1024 - 4, 48 * 1024 - 4},
        {"code past 64 KiB", 70000, {100, 65540}, 100, 65540},
    };
    for (const Case& c : cases) {
        // Each buffer is the case's bytes in an exact allocation, so that a read
        // past the end is a sanitizer report.
        std::unique_ptr<u8[]> buf(new u8[c.size ? c.size : 1]);
        // Filled with a value that can't form part of a 00 00 01 prefix, so the codes placed below
        // are the only ones.
        std::fill(buf.get(), buf.get() + c.size, 0x55);
        const u8 code[4] = {0, 0, 1, 0xBA};
        // The inner bound cuts a code off at the buffer's end, which leaves 00 00 01 in the case
        // that places it at 61 of 64.
        for (size_t at : c.codesAt)
            for (size_t k = 0; k < 4 && at + k < c.size; ++k) buf[at + k] = code[k];
        // In the case with two codes the first becomes 0x1E0. The search for any code stops there,
        // at 100, while the one for 0x1BA must pass it and reach 65540.
        if (c.codesAt.size() > 1) buf[c.codesAt[0] + 3] = 0xE0;  // a start code of another kind first
        const u8* p = buf.get();
        EXPECT_EQ(MpgFindStart(p, p + c.size) - p, static_cast<ptrdiff_t>(c.startAt)) << c.what;
        EXPECT_EQ(MpgFindStartCode(p, static_cast<u32>(c.size), 0x1BA) - p, static_cast<ptrdiff_t>(c.codeAt))
            << c.what;
        // A code of 0 is refused with null, unlike an ordinary miss, which gives back the start of
        // the buffer.
        EXPECT_EQ(MpgFindStartCode(p, static_cast<u32>(c.size), 0), nullptr) << c.what;
    }
}

}  // namespace
