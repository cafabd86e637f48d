/*
 * Turns the raw EDID bytes of an HDMI sink into a capability record, with lists of the audio
 * descriptors and VICs found and texts for the problems met. Decode gives up on a bad base block
 * but skips a bad extension block and goes on. A Decoder then fills the one shared Decoded: base()
 * first, cea() for CEA extensions, finish() last, because basic audio, the 3D formats and the
 * result depend on what all the blocks have marked. Detailed and standard timings are matched by
 * size and rate against a table of formats, while VICs index a table of their own.
 */
#include "decoder/hdmi_edid.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <optional>

#include "util/byte_reader.h"

namespace standin::edid {
namespace {

constexpr std::size_t kBlockBytes = 128;
constexpr std::size_t kMaxBlocks = 256;  // what E-DDC can address
constexpr std::array<u8, 8> kHeader{0x00, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0x00};
constexpr u8 kTagCea = 0x02;
// As le24() reads it: the block stores the bytes 03 0C 00.
constexpr u32 kHdmiOui = 0x000C03;

// Every block is copied into one of these before it is looked at, so fixed
// offsets below 128 cannot leave it; what lies at offsets or lengths taken
// from the data is read through a ByteReader over the part the block gives.
using Block = std::array<u8, kBlockBytes>;

// Moves the reader on by one block, so successive calls walk the EDID. The caller makes sure that
// a whole block is left.
Block CopyBlock(ByteReader& in) {
    Block b{};
    const std::span<const u8> bytes = in.bytes(kBlockBytes);
    std::copy(bytes.begin(), bytes.end(), b.begin());
    return b;
}

// Text beyond 199 characters is cut off. The format is passed on as a plain pointer, so the
// conversions must be matched to the argument types by hand, such as %zu for std::size_t.
std::string Format(const char* format, auto... args) {
    char text[200];
    std::snprintf(text, sizeof text, format, args...);
    return text;
}

// The last byte of a block is chosen so that all 128 add up to 0 modulo 256; the u8 sum wraps to
// give just that.
bool ChecksumOk(const Block& b) {
    u8 sum = 0;
    for (u8 v : b) sum = static_cast<u8>(sum + v);
    return sum == 0;
}

// The common form of detailed and standard timings, in the units that kFormatRows is compared in:
// full frame height, and fields rather than frames per second when interlaced.
struct Timing {
    u32 width;
    u32 height;  // frame lines, also for interlaced timings
    bool interlaced;
    u32 millihertz;  // field rate for interlaced timings
};

// Nominal rates 24, 25, 30, 50 and 60 Hz also cover their 1000/1001 variants.
bool RateIs(u32 millihertz, u32 hertz) {
    // For 60 Hz this accepts 59890 to 60050 mHz, for 24 Hz 23926 to 24050. The margin of 50
    // absorbs rounding in the pixel clock and stays small enough to keep 24 and 25 Hz apart, whose
    // window starts at 24925.
    const u32 low = hertz * 1000000u / 1001u - 50u;
    const u32 high = hertz * 1000u + 50u;
    return millihertz >= low && millihertz <= high;
}

struct FormatRow {
    u32 height;
    bool interlaced;
    u32 hertz;
    bdvd_video_format_e format;
};
// The SD rows accept the pixel-repeated widths (1440, 2880) as well as 720.
constexpr FormatRow kFormatRows[] = {
    {480, true, 60, bdvd_video_format_480i},      {480, false, 60, bdvd_video_format_480p},
    {576, true, 50, bdvd_video_format_576i},      {576, false, 50, bdvd_video_format_576p},
    {720, false, 60, bdvd_video_format_720p},     {720, false, 50, bdvd_video_format_720p50},
    {1080, true, 60, bdvd_video_format_1080i},    {1080, true, 50, bdvd_video_format_1080i50},
    {1080, false, 60, bdvd_video_format_1080p60}, {1080, false, 50, bdvd_video_format_1080p50},
    {1080, false, 24, bdvd_video_format_1080p24}, {1080, false, 25, bdvd_video_format_1080p25},
    {1080, false, 30, bdvd_video_format_1080p30},
};

// FormatOf asks this after the height has matched a row, so the last return stands for 1080 lines.
bool WidthFits(u32 width, u32 height) {
    if (height == 480 || height == 576) return width == 720 || width == 1440 || width == 2880;
    if (height == 720) return width == 1280;
    return width == 1920;
}

// No two rows can match the same timing, as their rate windows do not overlap; the order of the
// table does not matter.
bdvd_video_format_e FormatOf(const Timing& t) {
    for (const FormatRow& row : kFormatRows)
        if (row.height == t.height && row.interlaced == t.interlaced && WidthFits(t.width, t.height) &&
            RateIs(t.millihertz, row.hertz))
            return row.format;
    return bdvd_video_format_invalid;
}

constexpr std::size_t kDescriptorBytes = 18;

// A detailed timing descriptor; none for a display descriptor.
std::optional<Timing> DetailedTiming(std::span<const u8> descriptor) {
    ByteReader in(descriptor);
    // The clock is stored in units of 10 kHz: 7425 is 74.25 MHz. The largest value, 65535, still
    // fits 32 bits. A clock of 0 marks a display descriptor.
    const u32 pixelClockHz = in.le16() * 10000u;
    const u8 hActiveLow = in.be8();
    const u8 hBlankLow = in.be8();
    const u8 hHigh = in.be8();
    const u8 vActiveLow = in.be8();
    const u8 vBlankLow = in.be8();
    const u8 vHigh = in.be8();
    // Eight bytes are read by now; skipping 9 leads to the flags in byte 17, the last of the
    // descriptor.
    in.skip(9);  // sync, image size and border
    const u8 flags = in.be8();
    if (!in.ok() || pixelClockHz == 0) return std::nullopt;
    // Each size has 12 bits, the upper four in a byte shared by active and blank. For 1920 active
    // and 280 blank pixels the bytes are 0x80, 0x18 and 0x71: 0x700 | 0x80 is 1920, 0x100 | 0x18
    // is 280.
    const u32 hActive = hActiveLow | (hHigh & 0xF0u) << 4;
    const u32 hBlank = hBlankLow | (hHigh & 0x0Fu) << 8;
    const u32 vActive = vActiveLow | (vHigh & 0xF0u) << 4;
    const u32 vBlank = vBlankLow | (vHigh & 0x0Fu) << 8;
    const bool interlaced = (flags & 0x80) != 0;
    const u64 hTotal = hActive + hBlank;
    const u64 vTotal = vActive + vBlank;
    // The totals are divisors below, so a zero must not get past here.
    if (hTotal == 0 || vTotal == 0) return std::nullopt;
    Timing t{hActive, vActive, interlaced, 0};
    if (interlaced) {
        // A field's lines are given; a frame has two fields and half a line more each.
        t.height = vActive * 2;
        // 1080i at 60 fields: 74250000 * 2000 / (2200 * (2 * 562 + 1)) gives 60000. Without the
        // extra line the frame would have 1124 lines instead of 1125 and the rate would come out
        // too high.
        t.millihertz = static_cast<u32>(u64{pixelClockHz} * 2000u / (hTotal * (2 * vTotal + 1)));
    } else {
        // The product needs 64 bits: 74250000 * 1000 is already beyond u32. With totals of 2750 by
        // 1125 it gives 24000, the 24 Hz of 1080p.
        t.millihertz = static_cast<u32>(u64{pixelClockHz} * 1000u / (hTotal * vTotal));
    }
    return t;
}

// Two bytes give width, aspect ratio and rate. Rates start at 60 Hz, and of the formats in
// kFormatRows only 720p and 1080p60 have sizes and rates that can come out of this.
std::optional<Timing> StandardTiming(u8 first, u8 second, u8 revision) {
    if (first <= 0x01) return std::nullopt;  // 0x01 0x01 is "unused", 0x00 invalid
    // 0xD1 is 209, and (209 + 31) * 8 is 1920; with 0xC0 as the second byte the height is 1920 * 9
    // / 16 = 1080 at 60 Hz.
    const u32 width = (first + 31u) * 8u;
    u32 height = 0;
    switch (second >> 6) {
        case 0:
            // The code 0 meant a square picture before EDID 1.3 and means 16:10 since.
            height = revision >= 3 ? width * 10 / 16 : width;
            break;
        case 1:
            height = width * 3 / 4;
            break;
        case 2:
            height = width * 4 / 5;
            break;
        default:
            height = width * 9 / 16;
            break;
    }
    return Timing{width, height, false, ((second & 0x3Fu) + 60u) * 1000u};
}

struct VicRow {
    bdvd_video_format_e format;
    i8 sd;  // index into sd_4x3 / sd_16x9, -1 for HD formats
    bool wide;
};
// CEA-861 VICs 1 to 64; formats the platform has no number for stay invalid.
constexpr VicRow kNone{bdvd_video_format_invalid, -1, false};
// Entry 0 is a filler, so that a VIC is its own index.
constexpr std::array<VicRow, 65> kVics = [] {
    std::array<VicRow, 65> v{};
    // A zeroed row would carry SD index 0, which belongs to VICs 6 and 7, so all rows start as
    // kNone.
    v.fill(kNone);
    // Several VICs share a format and differ in the SD index: 2, 14 and 35 are all 480p, at 2, 3
    // and 4. The 4:3 and 16:9 partners share the index and differ in `wide`.
    v[2] = {bdvd_video_format_480p, 2, false};
    v[3] = {bdvd_video_format_480p, 2, true};
    v[4] = {bdvd_video_format_720p, -1, true};
    v[5] = {bdvd_video_format_1080i, -1, true};
    v[6] = {bdvd_video_format_480i, 0, false};
    v[7] = {bdvd_video_format_480i, 0, true};
    v[10] = {bdvd_video_format_480i, 1, false};
    v[11] = {bdvd_video_format_480i, 1, true};
    v[14] = {bdvd_video_format_480p, 3, false};
    v[15] = {bdvd_video_format_480p, 3, true};
    v[16] = {bdvd_video_format_1080p60, -1, true};
    v[17] = {bdvd_video_format_576p, 7, false};
    v[18] = {bdvd_video_format_576p, 7, true};
    v[19] = {bdvd_video_format_720p50, -1, true};
    v[20] = {bdvd_video_format_1080i50, -1, true};
    v[21] = {bdvd_video_format_576i, 5, false};
    v[22] = {bdvd_video_format_576i, 5, true};
    v[25] = {bdvd_video_format_576i, 6, false};
    v[26] = {bdvd_video_format_576i, 6, true};
    v[29] = {bdvd_video_format_576p, 8, false};
    v[30] = {bdvd_video_format_576p, 8, true};
    v[31] = {bdvd_video_format_1080p50, -1, true};
    v[32] = {bdvd_video_format_1080p24, -1, true};
    v[33] = {bdvd_video_format_1080p25, -1, true};
    v[34] = {bdvd_video_format_1080p30, -1, true};
    v[35] = {bdvd_video_format_480p, 4, false};
    v[36] = {bdvd_video_format_480p, 4, true};
    v[37] = {bdvd_video_format_576p, 9, false};
    v[38] = {bdvd_video_format_576p, 9, true};
    v[39] = {bdvd_video_format_1080i50, -1, true};
    return v;
}();

// The 24, 25 and 30 Hz formats belong to neither family, so on their own they bring no 3D formats
// in finish().
constexpr bool Is60HzFamily(int f) {
    return f == bdvd_video_format_480i || f == bdvd_video_format_480p || f == bdvd_video_format_720p ||
           f == bdvd_video_format_1080i || f == bdvd_video_format_1080p60;
}
constexpr bool Is50HzFamily(int f) {
    return f == bdvd_video_format_576i || f == bdvd_video_format_576p || f == bdvd_video_format_720p50 ||
           f == bdvd_video_format_1080i50 || f == bdvd_video_format_1080p50;
}

// Holds a reference to the result, which must outlive it and must have been through SafeRecord,
// since the blocks set flags but do not clear them. The two private flags carry findings over to
// finish().
class Decoder {
public:
    explicit Decoder(Decoded& out) : out_{out} {}

    void base(const Block& b) {
        bdvd_hdmi_capabilities& c = out_.caps;
        c.max_horizontal_size_cm = b[0x15];
        // Eight pairs from 0x26 end at 0x35, just before the four descriptors, which run from 0x36
        // to 0x7D; the extension count follows at 0x7E.
        for (std::size_t i = 0; i < 8; ++i) {
            const u8* st = &b[0x26 + 2 * i];
            if (auto t = StandardTiming(st[0], st[1], b[0x13])) mark(*t);
        }
        for (std::size_t i = 0; i < 4; ++i) {
            const auto t =
                DetailedTiming(std::span(b).subspan(0x36 + kDescriptorBytes * i, kDescriptorBytes));
            // A display descriptor in first place leaves the preferred format invalid, as does a
            // timing that matches no row; finish() then reports that there is none.
            if (!t) continue;
            const bdvd_video_format_e f = mark(*t);
            // The first detailed timing is the sink's preferred one (always so from EDID 1.3 on).
            if (i == 0) c.preferred_format = f;
        }
    }

    void cea(const Block& b, u32 index) {
        const u8 revision = b[1];
        const u8 dtdOffset = b[2];
        if (dtdOffset == 0) return;  // neither data blocks nor timings
        // The block's own header takes bytes 0 to 3 and the checksum byte 127. An offset of 4
        // means timings without data blocks; 127 leaves no room for a timing.
        if (dtdOffset < 4 || dtdOffset > kBlockBytes - 1) {
            problem(
                Format("EDID: extension block %u: timing offset %u out of range: skipped", index, dtdOffset));
            return;
        }
        // Either bit, for YCbCr 4:4:4 or 4:2:2, sets the one flag.
        if (revision >= 2 && (b[3] & 0x30)) out_.caps.ycbcr = 1;
        // Kept for finish(), because an audio block found later may describe PCM more fully.
        if (revision >= 2 && (b[3] & 0x40)) basicAudio_ = true;
        if (revision >= 3) dataBlocks(b, index, dtdOffset);
        // Stops short of the checksum byte: from offset 4 six descriptors fit, the last ending at
        // 111.
        for (std::size_t at = dtdOffset; at + kDescriptorBytes <= kBlockBytes - 1; at += kDescriptorBytes) {
            const auto t = DetailedTiming(std::span(b).subspan(at, kDescriptorBytes));
            // A zero pixel clock here is the padding after the last timing.
            if (!t) break;
            mark(*t);
        }
    }

    // Must run once, after the last block, because it reads what the others have collected.
    void finish() {
        bdvd_hdmi_capabilities& c = out_.caps;
        if (basicAudio_ && !c.audio[bdvd_edid_audio_pcm].supported)
            c.audio[bdvd_edid_audio_pcm] = {1, 2, 0x07,
                                            0x01};  // basic audio: stereo LPCM, 32 to 48 kHz, 16 bit
        if (threeD_) {
            // The frame-packed formats that a 3D sink must take for the frame rates it takes in 2D.
            bool has60 = false, has50 = false;
            // Looks at the marks from all sources, be they standard timings, detailed timings or
            // VICs.
            for (int f = 0; f < BDVD_VIDEO_FORMAT_COUNT; ++f) {
                has60 = has60 || (c.formats[f] && Is60HzFamily(f));
                has50 = has50 || (c.formats[f] && Is50HzFamily(f));
            }
            if (has60 || has50) c.formats[bdvd_video_format_1080p24_3d] = 1;
            if (has60) c.formats[bdvd_video_format_720p60_3d] = 1;
            if (has50) c.formats[bdvd_video_format_720p50_3d] = 1;
        }
        // 0xFFFF means that no address was found, and the text F.F.F.F from SafeRecord stays.
        // 0x1000 becomes 1.0.0.0.
        if (out_.physical_address != 0xFFFF) {
            const u16 a = out_.physical_address;
            std::snprintf(c.physical_address, sizeof c.physical_address, "%X.%X.%X.%X", a >> 12 & 0xF,
                          a >> 8 & 0xF, a >> 4 & 0xF, a & 0xF);
        }
        out_.result =
            c.preferred_format == bdvd_video_format_invalid ? bdvd_err_no_preferred_format : bdvd_ok;
    }

private:
    bdvd_video_format_e mark(const Timing& t) {
        const bdvd_video_format_e f = FormatOf(t);
        // The invalid value must not be used as an index into formats.
        if (f != bdvd_video_format_invalid) out_.caps.formats[f] = 1;
        return f;
    }

    void problem(std::string text) { out_.problems.push_back(std::move(text)); }

    void dataBlocks(const Block& b, u32 index, std::size_t end) {
        // The reader ends where the timings begin, so a block with a wrong length cannot take
        // timing bytes for its payload.
        ByteReader in{std::span(b).first(end)};
        in.skip(4);
        while (in.left() > 0) {
            const std::size_t at = in.pos();
            const u8 header = in.be8();
            // The header holds the tag in its upper three bits and the payload length in the lower
            // five: 0x47 is a video block of 7 bytes.
            const std::span<const u8> payload = in.bytes(header & 0x1F);
            // What earlier blocks gave is kept, and cea() still reads the timings, whose place
            // does not depend on these lengths.
            if (!in.ok()) {
                problem(
                    Format("EDID: extension block %u: data block at %zu runs past the timings at %zu: rest "
                           "skipped",
                           index, at, end));
                return;
            }
            switch (header >> 5) {
                case 1:
                    audioBlock(payload);
                    break;
                case 2:
                    videoBlock(payload);
                    break;
                case 3:
                    vendorBlock(payload, index);
                    break;
                case 7:
                    // Tag 7 has its real tag in the first payload byte; 5 is colorimetry.
                    if (payload.size() >= 2 && payload[0] == 5) {
                        if (payload[1] & 0x01) out_.caps.xvycc_sd = 1;
                        if (payload[1] & 0x02) out_.caps.xvycc_hd = 1;
                    }
                    break;
                default:
                    break;
            }
        }
    }

    void audioBlock(std::span<const u8> p) {
        ByteReader in(p);
        // Descriptors take three bytes; a remainder of one or two is ignored.
        while (in.left() >= 3) {
            const u8 format = in.be8();
            const u8 rates = in.be8();
            const u8 byte3 = in.be8();
            // 0x0F as the first byte is format code 1 with 7 + 1 = 8 channels.
            const AudioBlock a{static_cast<u8>(format >> 3 & 0x0F), static_cast<u8>((format & 0x07) + 1),
                               static_cast<u8>(rates & 0x7F), byte3};
            // Listed before the slot is looked up, so formats the capability table has no place
            // for still appear here.
            out_.audio.push_back(a);
            const bdvd_edid_audio_format slot = AudioIndexOfCode(a.format_code);
            if (slot == bdvd_edid_audio_none) continue;
            // One entry per format: a second descriptor of the same format widens the first.
            bdvd_hdmi_audio_descriptor& d = out_.caps.audio[slot];
            if (!d.supported) {
                d = {1, a.max_channels, a.sample_rates, a.byte3};
                continue;
            }
            // The widened entry no longer tells which rates go with which channel count;
            // out_.audio keeps the descriptors apart.
            d.max_channels = std::max(d.max_channels, a.max_channels);
            d.sample_rates = static_cast<u8>(d.sample_rates | a.sample_rates);
            // For PCM the byte is a set of bits, so the two are joined. For codes 2 to 8 it is a
            // number: of 80 and 50 the larger is 80, while joining the bits would give 114. Above
            // 8 the first descriptor's byte stays.
            if (a.format_code == 1)
                d.byte3 = static_cast<u8>(d.byte3 | a.byte3);  // sample sizes
            else if (a.format_code <= 8)
                d.byte3 = std::max(d.byte3, a.byte3);  // bit-rate limit
        }
    }

    void videoBlock(std::span<const u8> p) {
        for (u8 svd : p) {
            // 129 to 192 carry the native flag in bit 7; from 193 on the byte is the VIC itself.
            const u8 vic = svd >= 129 && svd <= 192 ? static_cast<u8>(svd & 0x7F) : svd;
            // 0x90 is 144, thus VIC 16 with the native flag. VICs that have no row are listed too.
            out_.vics.push_back(vic);
            if (vic >= kVics.size()) continue;
            const VicRow& row = kVics[vic];
            if (row.format == bdvd_video_format_invalid) continue;
            out_.caps.formats[row.format] = 1;
            // VIC 18 sets sd_16x9[7], VIC 17 sd_4x3[7]. HD rows have -1 here and must not reach
            // the index.
            if (row.sd >= 0) (row.wide ? out_.caps.sd_16x9 : out_.caps.sd_4x3)[row.sd] = 1;
        }
    }

    void vendorBlock(std::span<const u8> p, u32 index) {
        ByteReader in(p);
        const u32 oui = in.le24();
        if (!in.ok() || oui != kHdmiOui) return;
        bdvd_hdmi_capabilities& c = out_.caps;
        // Set before the address is read: a block too short to hold one still makes the sink an
        // HDMI sink.
        c.is_hdmi = 1;
        const u16 address = in.be16();
        if (!in.ok()) {
            problem(Format("EDID: extension block %u: HDMI vendor block of %zu bytes has no physical address",
                           index, p.size()));
            return;
        }
        // With several vendor blocks the first address counts.
        if (out_.physical_address == 0xFFFF) out_.physical_address = address;
        // The fields after the address are optional: a block may end before any of them.
        if (in.left() > 0) {
            const u8 deepColor = in.be8();
            if (deepColor & 0x08) c.deep_color_y444 = 1;
            if (deepColor & 0x10) c.deep_color_30 = 1;
            if (deepColor & 0x20) c.deep_color_36 = 1;
        }
        // In units of 5 MHz: 45 is 225 MHz.
        if (in.left() > 0) c.max_tmds_mhz = static_cast<u16>(in.be8() * 5u);
        const u8 present = in.be8();
        if (!in.ok() || !(present & 0x20)) return;  // no HDMI video fields
        // The optional latency bytes lie before the 3D byte; without these skips a latency would
        // be taken for the 3D flag.
        if (present & 0x80) in.skip(2);             // video and audio latency
        if (present & 0x40) in.skip(2);             // interlaced latencies
        if (in.peek() & 0x80) threeD_ = true;
    }

    Decoded& out_;
    bool basicAudio_ = false;
    bool threeD_ = false;
};

}  // namespace

// Decode starts from this record, so input it rejects yields it unchanged.
void SafeRecord(bdvd_hdmi_capabilities& caps) {
    caps = bdvd_hdmi_capabilities{};
    caps.preferred_format = bdvd_video_format_invalid;
    std::snprintf(caps.physical_address, sizeof caps.physical_address, "F.F.F.F");
}

// Codes 1 to 7 give slots 0 to 6, codes 8 to 14 slots 8 to 14; 0 and 15 have none.
bdvd_edid_audio_format AudioIndexOfCode(u8 format_code) {
    // The capability table keeps a slot (7) for a format without a CEA code
    // between DTS (code 7) and ATRAC (code 8), so from ATRAC on the slot is the
    // code itself.
    if (format_code >= 1 && format_code <= 7) return static_cast<bdvd_edid_audio_format>(format_code - 1);
    if (format_code >= 8 && format_code <= 14) return static_cast<bdvd_edid_audio_format>(format_code);
    return bdvd_edid_audio_none;
}

Decoded Decode(std::span<const u8> bytes) {
    Decoded out;
    SafeRecord(out.caps);
    // No bytes at all is not reported as a problem.
    if (bytes.empty()) return out;
    if (bytes.size() < kBlockBytes) {
        out.problems.push_back(Format("EDID: %zu bytes, shorter than the base block: no EDID", bytes.size()));
        return out;
    }
    ByteReader in(bytes);
    const Block base = CopyBlock(in);
    if (!std::equal(kHeader.begin(), kHeader.end(), base.begin())) {
        out.problems.push_back("EDID: the base block has no EDID header: no EDID");
        return out;
    }
    if (!ChecksumOk(base)) {
        out.problems.push_back(Format("EDID: base block checksum 0x%02x is wrong: no EDID", base[127]));
        return out;
    }
    if (base[0x12] != 1) {
        out.problems.push_back(
            Format("EDID: version %u.%u is not supported: no EDID", base[0x12], base[0x13]));
        return out;
    }

    // Byte 126 counts the extension blocks, without the base block.
    const std::size_t announced = base[126];
    const std::size_t whole = std::min(bytes.size() / kBlockBytes, kMaxBlocks);
    std::size_t extensions = announced;
    if (1 + announced > whole) {
        // At least one whole block is present here, so this cannot wrap. With 2 announced and 256
        // bytes given, one extension is used.
        extensions = whole - 1;
        out.problems.push_back(Format("EDID: extension count %zu runs past the %zu bytes given: %zu used",
                                      announced, bytes.size(), extensions));
    }
    // A trailing piece matters only if it belongs to an announced block: 300 bytes with 2
    // announced report block 2 as cut at 44 bytes, with 1 announced nothing.
    if (bytes.size() % kBlockBytes != 0 && bytes.size() / kBlockBytes <= announced)
        out.problems.push_back(Format("EDID: block %zu is cut short at %zu bytes: ignored",
                                      bytes.size() / kBlockBytes, bytes.size() % kBlockBytes));

    Decoder decoder(out);
    decoder.base(base);
    out.blocks = 1;
    for (std::size_t i = 1; i <= extensions; ++i) {
        // Copied before the checksum is judged, so that the reader moves past a bad block and the
        // next one starts in the right place.
        const Block b = CopyBlock(in);
        if (!ChecksumOk(b)) {
            out.problems.push_back(Format("EDID: extension block %zu checksum is wrong: skipped", i));
            continue;
        }
        // Counts blocks with a good checksum, also those that are not CEA extensions.
        ++out.blocks;
        if (b[0] == kTagCea) decoder.cea(b, static_cast<u32>(i));
    }
    decoder.finish();
    return out;
}

}  // namespace standin::edid
