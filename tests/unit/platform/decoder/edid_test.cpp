// The HDMI stand-in's EDID decoder: the committed sink EDIDs decode to the
// timings and audio blocks that Debian's edid-decode lists for the same
// bytes, and damaged or hostile EDIDs give the safe record and a log line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <map>
#include <set>
#include <sstream>

#include "decoder/hdmi_edid.h"
#include "periph_platform.h"

namespace {

using standin::edid::AudioBlock;
using standin::edid::Decode;
using standin::edid::Decoded;

// ---- edid-decode as the oracle ---------------------------------------------

struct Listed {
    // Kept in the order printed and with repeats, because the test compares this list with the
    // decoder's element by element. The formats below are a set, since a VIC, a DTD and a DMT line
    // may all name the same one.
    std::vector<u8> vics;
    std::set<int> formats;  // platform formats of every timing listed
    std::vector<AudioBlock> audio;
    // The value that stands when no address line is printed. It is the same text the decoder gives
    // for a sink without an HDMI block, so the comparison needs no special case.
    std::string physical_address = "F.F.F.F";
    bool three_d = false;
};

// Runs the tool through the shell and returns all it prints. Error output is merged in, so if the
// program is absent the shell's message ends up in the text that the caller's assertion shows. An
// empty result means that the pipe could not be opened or nothing was printed.
std::string RunEdidDecode(const std::filesystem::path& file) {
    const std::string command = "edid-decode '" + file.string() + "' 2>&1";
    FILE* p = popen(command.c_str(), "r");
    if (!p) return {};
    std::string out;
    char buffer[4096];
    while (std::size_t n = std::fread(buffer, 1, sizeof buffer, p)) out.append(buffer, n);
    // The exit status is dropped here; the caller tells a real run from a failed one by looking
    // for the base block heading in the text.
    pclose(p);
    return out;
}

// The platform format of a timing as edid-decode prints it (the test's own
// table, from the CEA-861 timings of the platform's formats).
int FormatOf(int width, int height, bool interlaced, double hertz) {
    struct Row {
        // SD timings with repeated pixels are listed as 1440 or 2880 wide, yet belong to the same
        // platform format as the 720 wide ones.
        std::set<int> widths;
        int height;
        bool interlaced;
        // The nominal rate; the 1000/1001 variant is matched by the same row.
        int hertz;
        int format;
    };
    static const std::vector<Row> rows = {
        {{720, 1440, 2880}, 480, true, 60, bdvd_video_format_480i},
        {{720, 1440, 2880}, 480, false, 60, bdvd_video_format_480p},
        {{720, 1440, 2880}, 576, true, 50, bdvd_video_format_576i},
        {{720, 1440, 2880}, 576, false, 50, bdvd_video_format_576p},
        {{1280}, 720, false, 60, bdvd_video_format_720p},
        {{1280}, 720, false, 50, bdvd_video_format_720p50},
        {{1920}, 1080, true, 60, bdvd_video_format_1080i},
        {{1920}, 1080, true, 50, bdvd_video_format_1080i50},
        {{1920}, 1080, false, 60, bdvd_video_format_1080p60},
        {{1920}, 1080, false, 50, bdvd_video_format_1080p50},
        {{1920}, 1080, false, 24, bdvd_video_format_1080p24},
        {{1920}, 1080, false, 25, bdvd_video_format_1080p25},
        {{1920}, 1080, false, 30, bdvd_video_format_1080p30},
    };
    for (const Row& r : rows) {
        // The window runs from the rate divided by 1.001 to the rate itself, with 0.05 Hz to spare
        // at both ends. For 60 that is about 59.89 to 60.05, which takes in 59.94. For 24 it ends
        // at 24.05 and for 25 it starts near 24.93, so neighbouring rows never both match.
        const bool rate = hertz > r.hertz / 1.001 - 0.05 && hertz < r.hertz + 0.05;
        if (r.widths.count(width) && r.height == height && r.interlaced == interlaced && rate)
            return r.format;
    }
    // A timing the platform has no format for, such as 640x480. The caller still records its VIC,
    // if it has one, but adds no format.
    return -1;
}

// The names must match edid-decode's spelling exactly. An unknown name gives 0, which
// ParseEdidDecode reports as a test failure instead of dropping the descriptor.
u8 AudioCodeOf(const std::string& name) {
    static const std::map<std::string, u8> codes = {
        {"Linear PCM", 1},           {"AC-3", 2},    {"DTS", 7},        {"ATRAC", 8}, {"One Bit Audio", 9},
        {"Enhanced AC-3 (DD+)", 10}, {"DTS-HD", 11}, {"MAT (MLP)", 12}, {"DST", 13},  {"WMA Pro", 14},
    };
    const auto it = codes.find(name);
    return it == codes.end() ? 0 : it->second;
}

// Turns a printed list of rates into the descriptor's bit mask, lowest rate in bit 0. "44.1 48"
// sets bits 1 and 2 and gives 0x06.
u8 RateBits(const std::string& list) {
    static const std::map<std::string, int> bit = {{"32", 0}, {"44.1", 1},  {"48", 2}, {"88.2", 3},
                                                   {"96", 4}, {"176.4", 5}, {"192", 6}};
    std::istringstream in(list);
    u8 bits = 0;
    // The lookup throws on a rate missing from the table, so an unexpected word in the list fails
    // the test and cannot pass as a shorter mask.
    for (std::string r; in >> r;) bits = static_cast<u8>(bits | 1 << bit.at(r));
    return bits;
}

// LPCM sample sizes as the descriptor's third byte holds them: "16 24" gives 1 | 4 = 0x05. Another
// number adds no bit, and reading stops at the first word that is not a number.
u8 SizeBits(const std::string& list) {
    std::istringstream in(list);
    u8 bits = 0;
    for (int s; in >> s;) bits = static_cast<u8>(bits | (s == 16 ? 1 : s == 20 ? 2 : s == 24 ? 4 : 0));
    return bits;
}

// Returns the text behind the prefix. A line without the prefix and a line with nothing after it
// both give an empty string, and callers treat both as no match.
std::string After(const std::string& line, const std::string& prefix) {
    return line.starts_with(prefix) ? line.substr(prefix.size()) : std::string();
}

// A timing line: "    VIC  16:  1920x1080   60.000000 Hz ...", "    DTD 1: ...",
// "    DMT 0x04:   640x480 ...". False for every other line.
bool ParseTiming(const std::string& line, int& vic, int& format) {
    const std::size_t start = line.find_first_not_of(' ');
    if (start == std::string::npos) return false;
    const std::string body = line.substr(start);
    if (!body.starts_with("VIC ") && !body.starts_with("DTD ") && !body.starts_with("DMT 0x")) return false;
    const std::size_t colon = body.find(':');
    if (colon == std::string::npos) return false;
    // DTD and DMT lines carry no VIC, so -1 tells the caller to add nothing to the VIC list.
    vic = -1;
    if (body.starts_with("VIC ")) std::sscanf(body.c_str(), "VIC %d", &vic);
    int width = 0, height = 0, used = 0;
    const std::string rest = body.substr(colon + 1);
    // %n stores how many characters were read but does not count as a conversion, so success is 2,
    // not 3. The offset it leaves points just past the height.
    if (std::sscanf(rest.c_str(), " %dx%d%n", &width, &height, &used) != 2) return false;
    // For "1920x1080i" the offset lands on the 'i', which must be skipped before the rate can be
    // read. If the text ends at the height, the index reaches the string's terminating zero, which
    // is a valid read.
    const bool interlaced = rest[static_cast<std::size_t>(used)] == 'i';
    double hertz = 0;
    if (std::sscanf(rest.c_str() + used + (interlaced ? 1 : 0), " %lf Hz", &hertz) != 1) return false;
    // May be -1 although the function returns true: the line was a timing, just not one the
    // platform has.
    format = FormatOf(width, height, interlaced, hertz);
    return true;
}

// Reads the listing line by line with one piece of state, whether the current line lies inside an
// audio data block. Indentation carries the structure: four spaces for a descriptor's heading, six
// for its fields.
Listed ParseEdidDecode(const std::string& text) {
    Listed out;
    bool inAudio = false;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) {
        int vic = -1, format = -1;
        if (ParseTiming(line, vic, format)) {
            if (vic >= 0) out.vics.push_back(static_cast<u8>(vic));
            if (format >= 0) out.formats.insert(format);
            continue;
        }
        if (line.find("Audio Data Block:") != std::string::npos) {
            inAudio = true;
            continue;
        }
        // A line indented by less than four spaces starts another section, so later fields can't
        // be added to the last audio descriptor.
        if (inAudio && !line.starts_with("    ")) inAudio = false;
        // Exactly four spaces and a closing colon mark a descriptor's heading; a deeper line fails
        // the test on the fifth character and goes to the field branch below.
        if (inAudio && line.size() > 5 && line[4] != ' ' && line.back() == ':') {
            // Cuts the four spaces and the colon: "    AC-3:" has 9 characters, so 4 are taken
            // from position 4.
            const std::string name = line.substr(4, line.size() - 5);
            out.audio.push_back({AudioCodeOf(name), 0, 0, 0});
            EXPECT_NE(out.audio.back().format_code, 0) << "audio format the test does not know: " << name;
        } else if (inAudio && !out.audio.empty()) {
            // Fields belong to the heading read last. One that is not printed keeps its 0.
            AudioBlock& a = out.audio.back();
            if (const std::string v = After(line, "      Max channels: "); !v.empty())
                a.max_channels = static_cast<u8>(std::stoi(v));
            if (const std::string v = After(line, "      Supported sample rates (kHz): "); !v.empty())
                a.sample_rates = RateBits(v);
            if (const std::string v = After(line, "      Supported sample sizes (bits): "); !v.empty())
                a.byte3 = SizeBits(v);
            // The descriptor stores the bit rate in units of 8 kb/s, so 640 becomes 80. The
            // conversion stops at the unit printed behind the number.
            if (const std::string v = After(line, "      Maximum bit rate: "); !v.empty())
                a.byte3 = static_cast<u8>(std::stoi(v) / 8);
        }
        if (const std::string v = After(line, "    Source physical address: "); !v.empty())
            out.physical_address = v;
        if (line.find("3D present") != std::string::npos) out.three_d = true;
    }
    return out;
}

// Without stereo, the loop leaves out everything from the first 3D format on, which relies on the
// enum keeping its 3D formats behind the flat ones. The listed timings are flat, so 3D is compared
// through its own flag.
std::set<int> FormatsOf(const bdvd_hdmi_capabilities& c, bool withStereo) {
    std::set<int> f;
    for (int i = 0; i < BDVD_VIDEO_FORMAT_COUNT; ++i)
        if (c.formats[i] && (withStereo || i < bdvd_video_format_1080p24_3d)) f.insert(i);
    return f;
}

// edid-decode prints byte 3 for LPCM (sizes) and codes 2 to 8 (bit rate)
// only; the newer formats' own byte is compared with the fixture maker's.
AudioBlock Comparable(AudioBlock a) {
    if (a.format_code > 8) a.byte3 = 0;
    return a;
}

class EdidFixtures : public ::testing::TestWithParam<const char*> {};

TEST_P(EdidFixtures, DecodeListsWhatEdidDecodeLists) {
    const std::vector<u8> bytes = periph::ReadEdid(GetParam());
    ASSERT_FALSE(bytes.empty()) << periph::EdidDir() / GetParam();
    const std::string text = RunEdidDecode(periph::EdidDir() / GetParam());
    // Must come before the parsing: text from a failed run would parse to an empty list, and the
    // mismatches that followed would hide the cause.
    ASSERT_NE(text.find("Block 0, Base EDID"), std::string::npos) << "edid-decode did not run:\n" << text;
    const Listed listed = ParseEdidDecode(text);
    const Decoded d = Decode(bytes);

    // The message after the expectation is built only on failure, that is when the list has an
    // entry, so front() is never called on an empty list.
    EXPECT_TRUE(d.problems.empty()) << d.problems.front();
    EXPECT_EQ(d.blocks, bytes.size() / 128);
    EXPECT_EQ(d.vics, listed.vics);
    EXPECT_EQ(FormatsOf(d.caps, false), listed.formats);
    std::vector<AudioBlock> ours, theirs;
    // Both sides pass through the same filter, so for codes above 8 the channels and rates are
    // still compared and just the third byte is left out.
    std::ranges::transform(d.audio, std::back_inserter(ours), Comparable);
    std::ranges::transform(listed.audio, std::back_inserter(theirs), Comparable);
    EXPECT_EQ(ours, theirs);
    EXPECT_STREQ(d.caps.physical_address, listed.physical_address.c_str());
    EXPECT_EQ(d.caps.formats[bdvd_video_format_1080p24_3d] != 0, listed.three_d);

    // Each descriptor lands in the capability slot of its format.
    for (const AudioBlock& a : d.audio) {
        // Equality with the slot holds while no fixture has two differing descriptors for one
        // slot. The decoder merges such descriptors, and the narrower one would then no longer
        // equal its slot.
        const auto& slot = d.caps.audio[standin::edid::AudioIndexOfCode(a.format_code)];
        EXPECT_EQ(slot.supported, 1) << "code " << int{a.format_code};
        EXPECT_EQ(slot.max_channels, a.max_channels);
        EXPECT_EQ(slot.sample_rates, a.sample_rates);
    }
}

INSTANTIATE_TEST_SUITE_P(Sinks, EdidFixtures,
                         ::testing::Values("tv_1080p.edid", "monitor_720p.edid", "tv_4block.edid"),
                         [](const auto& info) {
                             // GoogleTest allows only letters, digits and underscores in a
                             // parameter's name, so the extension is cut off: "tv_1080p.edid"
                             // becomes "tv_1080p".
                             std::string n = info.param;
                             return n.substr(0, n.find('.'));
                         });

// What the engine reads from each sink, beyond the lists above.
TEST(EdidSinks, CapabilityRecordsOfTheFixtures) {
    const Decoded tv = Decode(periph::ReadEdid("tv_1080p.edid"));
    EXPECT_EQ(tv.result, bdvd_ok);
    EXPECT_EQ(tv.caps.is_hdmi, 1);
    EXPECT_EQ(tv.caps.preferred_format, bdvd_video_format_1080p60);
    EXPECT_EQ(tv.caps.ycbcr, 1);
    EXPECT_EQ(tv.caps.deep_color_y444, 1);
    EXPECT_EQ(tv.caps.deep_color_30, 1);
    EXPECT_EQ(tv.caps.deep_color_36, 1);
    EXPECT_EQ(tv.caps.xvycc_sd, 1);
    EXPECT_EQ(tv.caps.xvycc_hd, 1);
    EXPECT_EQ(tv.caps.max_tmds_mhz, 225);
    EXPECT_EQ(tv.caps.max_horizontal_size_cm, 102);
    // The same address as a number, one hex digit for each part: 0x1000 is 1.0.0.0.
    EXPECT_EQ(tv.physical_address, 0x1000);
    const bdvd_hdmi_audio_descriptor dts = tv.caps.audio[bdvd_edid_audio_dts];
    EXPECT_EQ(dts.supported, 1);
    EXPECT_EQ(dts.max_channels, 6);
    EXPECT_EQ(dts.sample_rates, 0x06);
    EXPECT_EQ(dts.byte3, 1536 / 8);
    EXPECT_EQ(tv.caps.audio[bdvd_edid_audio_ac3].byte3, 640 / 8);
    // The only SD timing is the 720x480 detailed timing: no SD VIC, no SD flags.
    EXPECT_TRUE(std::ranges::all_of(tv.caps.sd_4x3, [](u8 v) { return v == 0; }));
    EXPECT_EQ(tv.caps.formats[bdvd_video_format_480p], 1);

    const Decoded monitor = Decode(periph::ReadEdid("monitor_720p.edid"));
    EXPECT_EQ(monitor.result, bdvd_ok);
    EXPECT_EQ(monitor.caps.is_hdmi, 0);
    EXPECT_EQ(monitor.caps.preferred_format, bdvd_video_format_720p);
    // Stereo formats are included here, so this also proves that a sink without an HDMI block gets
    // no 3D format.
    EXPECT_EQ(FormatsOf(monitor.caps, true), std::set<int>{bdvd_video_format_720p});
    EXPECT_TRUE(std::ranges::none_of(monitor.caps.audio, [](const auto& a) { return a.supported != 0; }));
    EXPECT_STREQ(monitor.caps.physical_address, "F.F.F.F");
    EXPECT_EQ(monitor.caps.max_horizontal_size_cm, 41);

    const Decoded euro = Decode(periph::ReadEdid("tv_4block.edid"));
    EXPECT_EQ(euro.result, bdvd_ok);
    EXPECT_EQ(euro.blocks, 4u);
    EXPECT_EQ(euro.caps.preferred_format, bdvd_video_format_1080p50);
    EXPECT_STREQ(euro.caps.physical_address, "2.1.0.0");
    EXPECT_EQ(euro.caps.deep_color_30, 1);
    EXPECT_EQ(euro.caps.deep_color_36, 0);
    EXPECT_EQ(euro.caps.xvycc_sd, 0);
    EXPECT_EQ(euro.caps.xvycc_hd, 1);
    // A 3D sink takes the frame-packed formats of both frame-rate families.
    EXPECT_EQ(euro.caps.formats[bdvd_video_format_1080p24_3d], 1);
    EXPECT_EQ(euro.caps.formats[bdvd_video_format_720p60_3d], 1);
    EXPECT_EQ(euro.caps.formats[bdvd_video_format_720p50_3d], 1);
    // 480i, 480p, 576i and 576p at both aspect ratios, without pixel repetition variants.
    const u8 sd[10] = {1, 0, 1, 0, 0, 1, 0, 1, 0, 0};
    EXPECT_TRUE(std::equal(sd, sd + 10, euro.caps.sd_4x3));
    EXPECT_TRUE(std::equal(sd, sd + 10, euro.caps.sd_16x9));
    // The newer formats sit in their own slots, past the unused slot 7.
    EXPECT_EQ(euro.caps.audio[bdvd_edid_audio_ac3_plus].max_channels, 8);
    EXPECT_EQ(euro.caps.audio[bdvd_edid_audio_dts_hd].sample_rates, 0x7F);
    // Bits 2, 4 and 6: 48, 96 and 192 kHz.
    EXPECT_EQ(euro.caps.audio[bdvd_edid_audio_mat_mlp].sample_rates, 0x54);
    EXPECT_EQ(euro.caps.audio[bdvd_edid_audio_wma_pro].max_channels, 2);
    EXPECT_EQ(euro.caps.audio[bdvd_edid_audio_avs].supported, 0);
    EXPECT_EQ(euro.caps.audio[bdvd_edid_audio_one_bit].supported, 0);
}

TEST(EdidSinks, AudioFormatCodesMapToTheirSlots) {
    const std::pair<u8, bdvd_edid_audio_format> rows[] = {
        {0, bdvd_edid_audio_none},     {1, bdvd_edid_audio_pcm},       {2, bdvd_edid_audio_ac3},
        {6, bdvd_edid_audio_aac},      {7, bdvd_edid_audio_dts},       {8, bdvd_edid_audio_atrac},
        {9, bdvd_edid_audio_one_bit},  {10, bdvd_edid_audio_ac3_plus}, {11, bdvd_edid_audio_dts_hd},
        {12, bdvd_edid_audio_mat_mlp}, {13, bdvd_edid_audio_dst},      {14, bdvd_edid_audio_wma_pro},
        {15, bdvd_edid_audio_none},
    };
    // Codes 0 and 15 stand at the two ends of the four-bit range and must both land on the "none"
    // slot. Codes 3 to 5 are not checked here.
    for (const auto& [code, slot] : rows) EXPECT_EQ(standin::edid::AudioIndexOfCode(code), slot) << int{code};
}

// ---- EDIDs built in the test -------------------------------------------------

void FixChecksum(std::vector<u8>& bytes, std::size_t block) {
    // The last byte is chosen so that all 128 add up to 0 modulo 256: if the first 127 sum to
    // 0xF0, it becomes 0x10. Call this after the last change to a block, or the decoder rejects
    // the block for its checksum.
    u8 sum = 0;
    for (std::size_t i = 0; i < 127; ++i) sum = static_cast<u8>(sum + bytes[block * 128 + i]);
    bytes[block * 128 + 127] = static_cast<u8>(-sum);
}

// The monitor's base block with `extensions` announced, followed by one CEA
// block per entry: its data blocks and then a 1080i detailed timing.
std::vector<u8> WithCea(const std::vector<std::vector<u8>>& ceaBlocks, u8 flags = 0xF0) {
    std::vector<u8> e = periph::ReadEdid("monitor_720p.edid");
    // The count lies inside the base block's checksummed bytes, so it has to be set before the
    // checksum is renewed. It must equal the number of blocks appended below.
    e[126] = static_cast<u8>(ceaBlocks.size());
    FixChecksum(e, 0);
    for (const auto& collection : ceaBlocks) {
        const u8 dtd1080i[18] = {0x01, 0x1D, 0x80, 0x18, 0x71, 0x1C, 0x16, 0x20, 0x58,
                                 0x2C, 0x25, 0x00, 0xFC, 0x3A, 0x32, 0x00, 0x00, 0x9E};
        // Byte 127 is kept for the checksum. With 4 header bytes and an 18-byte timing, a
        // collection can have at most 105 bytes.
        EXPECT_LE(4 + collection.size() + sizeof dtd1080i, 127u) << "the test's blocks fit one extension";
        std::vector<u8> b(128, 0);
        b[0] = 0x02;
        b[1] = 0x03;
        // Offset of the first detailed timing, which also marks the end of the data blocks. A
        // 4-byte collection gives 8, and the timing is copied to that place below.
        b[2] = static_cast<u8>(4 + collection.size());
        b[3] = flags;
        std::copy(collection.begin(), collection.end(), b.begin() + 4);
        std::copy(std::begin(dtd1080i), std::end(dtd1080i), b.begin() + 4 + static_cast<long>(collection.size()));
        e.insert(e.end(), b.begin(), b.end());
        // The index of the block just appended: after the first one the vector has 256 bytes, and
        // 256 / 128 - 1 is 1.
        FixChecksum(e, e.size() / 128 - 1);
    }
    return e;
}

TEST(EdidBlocks, DataBlockDetails) {
    struct Case {
        const char* name;
        std::vector<u8> collection;
        u8 flags;
        std::function<void(const Decoded&)> check;
    };
    const Case cases[] = {
        {"native flag and 8-bit VICs",
         {0x43, 0x90, 0xC1, 0x84},
         0xF0,
         [](const Decoded& d) {
             // Below 193 the top bit is the native flag, so 0x90 is VIC 16 and 0x84 is VIC 4. 0xC1
             // is 193, where all eight bits count, and must come through unchanged.
             EXPECT_EQ(d.vics, (std::vector<u8>{16, 193, 4}));
             EXPECT_EQ(d.caps.formats[bdvd_video_format_1080p60], 1);
         }},
        {"two LPCM descriptors widen one slot",
         {0x26, 0x09, 0x7F, 0x01, 0x0F, 0x07, 0x04},
         0xF0,
         [](const Decoded& d) {
             // The first descriptor has 2 channels, rates 0x7F and sizes 0x01, the second 8
             // channels, 0x07 and 0x04. The slot takes the larger channel count and the union of
             // both masks, while the audio list keeps the two apart.
             const auto pcm = d.caps.audio[bdvd_edid_audio_pcm];
             EXPECT_EQ(pcm.max_channels, 8);
             EXPECT_EQ(pcm.sample_rates, 0x7F);
             EXPECT_EQ(pcm.byte3, 0x05);
             EXPECT_EQ(d.audio.size(), 2u);
         }},
        {"basic audio without descriptors is stereo LPCM",
         {0x41, 0x10},
         0xF0,
         [](const Decoded& d) {
             // The basic audio flag alone promises 32, 44.1 and 48 kHz, hence 0x07. The slot is
             // filled without a descriptor, so the audio list stays empty.
             const auto pcm = d.caps.audio[bdvd_edid_audio_pcm];
             EXPECT_EQ(pcm.supported, 1);
             EXPECT_EQ(pcm.max_channels, 2);
             EXPECT_EQ(pcm.sample_rates, 0x07);
             EXPECT_TRUE(d.audio.empty());
         }},
        {"no basic audio flag, no audio",
         {0x41, 0x10},
         0x80,
         [](const Decoded& d) { EXPECT_EQ(d.caps.audio[bdvd_edid_audio_pcm].supported, 0); }},
        {"3D flag found behind both latency pairs",
         {0x41, 0x10, 0x6D, 0x03, 0x0C, 0x00, 0x30, 0x00, 0x00, 0x00, 0xE0, 0x01, 0x02, 0x03, 0x04, 0x80},
         0xF0,
         [](const Decoded& d) {
             // Each latency pair is optional, so the position of the 3D byte depends on the flags
             // before it. Here both pairs are present and it comes four bytes later than it would
             // without them.
             EXPECT_STREQ(d.caps.physical_address, "3.0.0.0");
             EXPECT_EQ(d.caps.formats[bdvd_video_format_1080p24_3d], 1);
             EXPECT_EQ(d.caps.formats[bdvd_video_format_720p60_3d], 1);
             EXPECT_EQ(d.caps.formats[bdvd_video_format_720p50_3d], 0);  // no 50 Hz format
         }},
        {"a latency byte with bit 7 is not taken for the 3D flag",
         {0x41, 0x10, 0x6B, 0x03, 0x0C, 0x00, 0x30, 0x00, 0x00, 0x00, 0xA0, 0x80, 0x80, 0x00},
         0xF0,
         [](const Decoded& d) { EXPECT_EQ(d.caps.formats[bdvd_video_format_1080p24_3d], 0); }},
        {"a vendor block of another OUI is not HDMI",
         {0x65, 0x01, 0x02, 0x03, 0x10, 0x00},
         0xF0,
         [](const Decoded& d) {
             // The payload holds 0x10 0x00 where an HDMI block has its address. It must not be
             // read as 1.0.0.0.
             EXPECT_EQ(d.caps.is_hdmi, 0);
             EXPECT_STREQ(d.caps.physical_address, "F.F.F.F");
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const Decoded d = Decode(WithCea({c.collection}, c.flags));
        EXPECT_TRUE(d.problems.empty()) << d.problems.front();
        c.check(d);
    }
}

// ---- damaged and hostile EDIDs -----------------------------------------------

TEST(EdidRobustness, DamagedEdidsGiveSafeRecordsAndALogLine) {
    const std::vector<u8> tv = periph::ReadEdid("tv_1080p.edid");
    // The changes below write to fixed offsets in the second block, so a fixture of another size
    // has to stop the test here.
    ASSERT_EQ(tv.size(), 256u);
    struct Case {
        const char* name;
        std::function<std::vector<u8>()> bytes;
        bdvd_result result;
        u32 blocks;
        bool hdmi;           // the extension was decoded
        const char* logged;  // a fragment of a problem line; null: none
    };
    // Wraps a change to the good EDID as a function that the loop calls later. Each call edits a
    // fresh copy, so no case sees another's damage, and a failure inside the change is reported
    // under its case's name.
    const auto mutated = [&](auto change) {
        return [=] {
            std::vector<u8> e = tv;
            change(e);
            return e;
        };
    };
    const Case cases[] = {
        {"no EDID at all", [] { return std::vector<u8>{}; }, bdvd_err_no_edid, 0, false, nullptr},
        {"shorter than a block", mutated([](auto& e) { e.resize(100); }), bdvd_err_no_edid, 0, false,
         "shorter than the base block"},
        {"bad header", mutated([](auto& e) {
             e[1] = 0x00;
             // With the checksum made right again, the expected message can come only from the
             // check this case is about. The other cases that edit checksummed bytes do the same,
             // except the two that test the checksum itself.
             FixChecksum(e, 0);
         }),
         bdvd_err_no_edid, 0, false, "no EDID header"},
        {"bad base checksum", mutated([](auto& e) { e[0x15] ^= 1; }), bdvd_err_no_edid, 0, false,
         "base block checksum"},
        {"EDID version 2", mutated([](auto& e) {
             e[0x12] = 2;
             FixChecksum(e, 0);
         }),
         bdvd_err_no_edid, 0, false, "version 2.3"},
        {"extension count past the data", mutated([](auto& e) { e.resize(128); }), bdvd_ok, 1, false,
         "extension count 1 runs past the 128 bytes"},
        {"extension count 255", mutated([](auto& e) {
             // Only one extension follows the base block. It is still decoded, so two blocks are
             // counted and the sink stays HDMI.
             e[126] = 255;
             FixChecksum(e, 0);
         }),
         bdvd_ok, 2, true, "extension count 255 runs past"},
        {"extension cut short", mutated([](auto& e) { e.resize(200); }), bdvd_ok, 1, false,
         "block 1 is cut short at 72 bytes"},
        {"bad extension checksum", mutated([](auto& e) { e[130] ^= 0x40; }), bdvd_ok, 1, false,
         "extension block 1 checksum is wrong"},
        {"timing offset inside the header", mutated([](auto& e) {
             // The extension's header takes 4 bytes, so data can't end at offset 2. The block
             // still counts, but its data blocks are not used and the HDMI flag stays off.
             e[130] = 2;
             FixChecksum(e, 1);
         }),
         bdvd_ok, 2, false, "timing offset 2 out of range"},
        {"timing offset past the block", mutated([](auto& e) {
             e[130] = 200;
             FixChecksum(e, 1);
         }),
         bdvd_ok, 2, false, "timing offset 200 out of range"},
        {"data block past the timings", mutated([](auto& e) {
             // Offset 141 is the extension's start, its 4 header bytes and the 9-byte video block,
             // which leads to the audio block's header. Decoding stops at the overlong block, so
             // the HDMI block behind it is not reached.
             e[128 + 4 + 9] = 0x3F;
             FixChecksum(e, 1);
         }),  // the audio block claims 31 bytes
         bdvd_ok, 2, false, "runs past the timings"},
        {"HDMI block without an address", mutated([](auto& e) {
             // Shorten the 7-byte HDMI block to its OUI; the 4 bytes freed become an empty tag-0 block each.
             const std::size_t at = 128 + 4 + 9 + 10 + 4;
             // 0x67 is a vendor block (tag 3) of 7 bytes and 0x63 one of 3. The check guards the
             // offset sum above against a changed fixture layout; on failure it leaves just this
             // lambda, and the case runs on with its bytes unedited.
             ASSERT_EQ(e[at], 0x67);
             e[at] = 0x63;
             // A zero byte reads as a block of tag 0 and length 0, so the walk takes the four
             // freed bytes one at a time and meets the next real block where it was.
             for (std::size_t i = at + 4; i < at + 8; ++i) e[i] = 0x00;
             FixChecksum(e, 1);
         }),
         bdvd_ok, 2, true, "has no physical address"},
        {"bytes beyond the announced blocks", mutated([](auto& e) { e.resize(384, 0xAB); }), bdvd_ok, 2, true,
         nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::vector<u8> bytes = c.bytes();
        const Decoded d = Decode(bytes);
        EXPECT_EQ(d.result, c.result);
        EXPECT_EQ(d.blocks, c.blocks);
        EXPECT_EQ(d.caps.is_hdmi != 0, c.hdmi);
        // The cast turns a negative value into a huge one, so a single comparison bounds the
        // format at both ends.
        EXPECT_LE(static_cast<u32>(d.caps.preferred_format), static_cast<u32>(bdvd_video_format_invalid));
        // The address must end within its array whatever the input was, because it is read as a C
        // string.
        EXPECT_NE(std::memchr(d.caps.physical_address, 0, sizeof d.caps.physical_address), nullptr);
        if (c.logged) {
            const bool found = std::ranges::any_of(
                d.problems, [&](const std::string& p) { return p.find(c.logged) != std::string::npos; });
            EXPECT_TRUE(found) << (d.problems.empty() ? std::string("no problem logged")
                                                      : d.problems.front());
        } else {
            // A null fragment demands complete silence: neither an absent EDID nor surplus bytes
            // may produce a problem line.
            EXPECT_TRUE(d.problems.empty()) << d.problems.front();
        }
        // An unusable base block must leave the blank record, with nothing kept from bytes read
        // before the fault was found.
        if (c.result == bdvd_err_no_edid) {
            EXPECT_TRUE(std::ranges::none_of(d.caps.formats, [](u8 f) { return f != 0; }));
            EXPECT_STREQ(d.caps.physical_address, "F.F.F.F");
            EXPECT_EQ(d.caps.preferred_format, bdvd_video_format_invalid);
        }
    }
}

TEST(EdidRobustness, APreferredTimingOfNoPlatformFormatIsNoPreferredFormat) {
    std::vector<u8> e = periph::ReadEdid("monitor_720p.edid");
    // The first detailed timing becomes 1366x768 at 60 Hz (85.5 MHz).
    const u8 dtd[18] = {0x66, 0x21, 0x56, 0xAA, 0x51, 0x00, 0x1E, 0x30, 0x46,
                        0x8F, 0x33, 0x00, 0x9A, 0xE6, 0x10, 0x00, 0x00, 0x1E};
    // 0x36 is where the base block's first detailed timing starts, the one taken as preferred. Its
    // clock is 0x2166 = 8550 units of 10 kHz, its width 0x556 = 1366 and its height 0x300 = 768,
    // the high digits coming from the shared bytes 0x51 and 0x30.
    std::copy(dtd, dtd + 18, e.begin() + 0x36);
    FixChecksum(e, 0);
    const Decoded d = Decode(e);
    // This error does not blank the record as bdvd_err_no_edid does: the formats found elsewhere
    // in the EDID are still filled in.
    EXPECT_EQ(d.result, bdvd_err_no_preferred_format);
    EXPECT_EQ(d.caps.preferred_format, bdvd_video_format_invalid);
    EXPECT_EQ(d.caps.formats[bdvd_video_format_720p], 1);  // from the standard timings
}

}  // namespace
