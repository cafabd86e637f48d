// The DTS-CD detection over payloads as the disc holds them (16-bit words,
// little-endian): two frame headers of one packing complete it, with the
// samples per frame of the header's block count; payload boundaries fall
// anywhere, a 14-bit header's last word among them.
#include <gtest/gtest.h>

#include <vector>

#include "pe/pe_consumer_cdda/pe_dts_sync_scan.h"

namespace {

using Words = std::vector<u16>;

// Turns words into the byte order the scanner is fed: low byte first, so 0x7FFE goes out as FE 7F.
// Word n starts at byte 2n, which the cut positions below count on.
std::vector<u8> Bytes(const Words& words) {
    std::vector<u8> out;
    for (u16 w : words) {
        out.push_back(static_cast<u8>(w & 0xFF));
        out.push_back(static_cast<u8>(w >> 8));
    }
    return out;
}

// A 16-bit packing header: sync, then normal frame, deficit 31 and the block count.
Words Header16(u16 blocks) { return {0x7FFE, 0x8001, static_cast<u16>(0xFC00 | (blocks << 2))}; }
// A 14-bit packing header: the block count's high 3 bits end the third
// word, its low 4 bits start the fourth.
Words Header14(u16 blocks) {
    // 15 blocks give 0x07F0 and 0x3C00, 31 give 0x07F1 and 0x3C00: the two counts differ only in
    // the third word, yet neither is whole without the fourth.
    return {0x1FFF, 0xE800, static_cast<u16>(0x07F0 | (blocks >> 4)), static_cast<u16>((blocks & 0xF) << 10)};
}
// Adds no padding between parts, so byte offsets follow from the word counts alone.
Words Join(std::initializer_list<Words> parts) {
    Words out;
    for (const Words& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

// One row of the table: payloads go to a single scanner in order. The expected samples are 32 *
// (blocks + 1), so 15 blocks give 512 and 7 give 256.
struct Case {
    const char* name;
    std::vector<std::vector<u8>> payloads;
    bool complete;
    int frameSamples;  // when complete
};
// Found by gtest through the namespace of Case; a failure then shows the row's name instead of its
// bytes.
void PrintTo(const Case& c, std::ostream* os) { *os << c.name; }

// Takes bytes [from, to). Only `to` is clamped, so 999 means "to the end", while `from` has to lie
// within the bytes.
std::vector<u8> Cut(const std::vector<u8>& bytes, size_t from, size_t to) {
    return {bytes.begin() + static_cast<long>(from),
            bytes.begin() + static_cast<long>(std::min(to, bytes.size()))};
}

// Has to stay above the streams built from it, since these constants are initialized in the order
// they are written.
const Words kSilence(40, 0x0000);
// The second header starts at byte (3 + 40) * 2 = 86, so a cut at 88 parts its sync words and one
// at 90 follows them.
const std::vector<u8> kTwo16 = Bytes(Join({Header16(15), kSilence, Header16(15), kSilence}));
// Here the second header starts at byte 88, with its words at 88, 90, 92 and 94.
const std::vector<u8> kTwo14 = Bytes(Join({Header14(15), kSilence, Header14(15), kSilence}));
// Blocks 31: the 14-bit count's high bits give 16, its low bits in the next word make it 32.
const std::vector<u8> kTwo14Of1024 = Bytes(Join({Header14(31), kSilence, Header14(31)}));
// Comes to 94, leaving just the fourth word, bytes 94 and 95, for the next payload.
const size_t kSecond14LastWord = (4 + 40 + 3) * 2;  // the second header's third word ends here

class DtsSyncScanTable : public ::testing::TestWithParam<Case> {};

TEST_P(DtsSyncScanTable, CompletesAtTheSecondHeaderOfOnePacking) {
    const Case& c = GetParam();
    DtsSyncScan scan;
    bool complete = false;
    int samples = 0;
    // Each call overwrites the answer, so the last payload's counts.
    for (const std::vector<u8>& p : c.payloads)
        complete = scan.Scan(p.data(), static_cast<u32>(p.size()), &samples);
    EXPECT_EQ(complete, c.complete);
    if (c.complete) {
        EXPECT_EQ(samples, c.frameSamples);
    }
}

// In the rows with a repeated or foreign first word, 0x7FFE must still open a sync after the stray
// word; otherwise one header is lost and the count stays at one.
INSTANTIATE_TEST_SUITE_P(
    Payloads, DtsSyncScanTable,
    ::testing::Values(
        Case{"16-bit packing in one payload", {kTwo16}, true, 512},
        Case{"14-bit packing in one payload", {kTwo14}, true, 512},
        Case{"one header is not enough", {Bytes(Join({Header16(15), kSilence}))}, false, 0},
        Case{"one header of each packing is not enough",
             {Bytes(Join({Header16(15), kSilence, Header14(15)}))},
             false,
             0},
        Case{"a sync word without a normal-frame header",
             {Bytes(Join({{0x7FFE, 0x8001, 0x0000}, Header16(15)}))},
             false,
             0},
        Case{"a 14-bit sync without its header word",
             {Bytes(Join({{0x1FFF, 0xE800, 0x0800}, Header14(15)}))},
             false,
             0},
        Case{"a repeated first sync word",
             {Bytes(Join({{0x7FFE}, Header16(7), {0x1FFF}, Header16(7)}))},
             true,
             256},
        Case{"a 16-bit sync after a 14-bit first word",
             {Bytes(Join({{0x1FFF}, Header16(3), Header16(3)}))},
             true,
             128},
        Case{"the second 16-bit header split after its sync words",
             {Cut(kTwo16, 0, 90), Cut(kTwo16, 90, 999)},
             true,
             512},
        Case{"a 16-bit sync split between its words", {Cut(kTwo16, 0, 88), Cut(kTwo16, 88, 999)}, true, 512},
        Case{"the 14-bit header split in every word",
             {Cut(kTwo14, 0, 88), Cut(kTwo14, 88, 90), Cut(kTwo14, 90, 92), Cut(kTwo14, 92, 94),
              Cut(kTwo14, 94, 999)},
             true,
             512},
        Case{"a 14-bit header word last of its payload waits for the next word",
             {Cut(kTwo14Of1024, 0, kSecond14LastWord), Cut(kTwo14Of1024, kSecond14LastWord, 999)},
             true,
             1024},
        Case{"a header word held over, its payload's odd byte no word",
             {[] {
                  std::vector<u8> p = Cut(kTwo14Of1024, 0, kSecond14LastWord);
                  // Makes 95 bytes. Joined to the next payload, this byte would turn the fourth
                  // word 0x3C00 into 0x00AB.
                  p.push_back(0xAB);
                  return p;
              }(),
              Cut(kTwo14Of1024, kSecond14LastWord, 999)},
             true,
             1024},
        Case{"a held header waits through a payload without a whole word",
             {Cut(kTwo14Of1024, 0, kSecond14LastWord), {0x00}, Cut(kTwo14Of1024, kSecond14LastWord, 999)},
             true,
             1024}));

TEST(DtsSyncScan, ABeginOfStreamDropsAHeldHeader) {
    DtsSyncScan scan;
    int samples = 0;
    const std::vector<u8> first = Cut(kTwo14Of1024, 0, kSecond14LastWord);
    EXPECT_FALSE(scan.Scan(first.data(), static_cast<u32>(first.size()), &samples));
    // The second header is held, not counted, until its fourth word arrives.
    EXPECT_EQ(scan.m_Dts14Count, 1);
    scan.Reset();
    const std::vector<u8> rest = Cut(kTwo14Of1024, kSecond14LastWord, 999);
    EXPECT_FALSE(scan.Scan(rest.data(), static_cast<u32>(rest.size()), &samples));
    // A 1 here would mean the held header outlived Reset() and was finished by the leftover word.
    EXPECT_EQ(scan.m_Dts14Count, 0);
}

TEST(DtsSyncScan, StopsAtTheSecondHeaderAndAnswersAtOnceAfter) {
    DtsSyncScan scan;
    int samples = 0;
    const std::vector<u8> bytes = Bytes(Join({Header16(15), Header16(15), Header16(3)}));
    EXPECT_TRUE(scan.Scan(bytes.data(), static_cast<u32>(bytes.size()), &samples));
    EXPECT_EQ(scan.m_Dts16Count, 2);
    EXPECT_EQ(samples, 512);  // not the third header's 128
    // Cleared to show that a call after completion leaves the samples unwritten: a caller has to
    // keep the value from the completing call.
    samples = 0;
    EXPECT_TRUE(scan.Scan(bytes.data(), static_cast<u32>(bytes.size()), &samples));
    EXPECT_EQ(samples, 0);
}

}  // namespace
