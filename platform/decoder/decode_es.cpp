/*
 * Splits the elementary streams carried in PES packets into units (a picture, an audio frame or a
 * whole packet) and gives each its format, its time on a 90 kHz clock and its duration. The two
 * factories at the end choose a scanner, whose data() takes bytes cut at arbitrary points, so
 * parsing state lives in members between calls. Once a header is complete, a scanner claims the
 * PTS of the packet where the unit began, stamps the unit, flushes the bytes owed to the unit
 * before, and only then calls unitStart. PesUnitScanner works differently and emits its unit from
 * pesEnd, where the packet's size is known.
 */
#include "decode_es.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <vector>

#include "decode_walker.h"
#include "util/bit_reader.h"
#include "util/byte_reader.h"

namespace standin::decode {

namespace {

constexpr u64 k90kHz = 90000;

struct Rate {
    u32 num;
    u32 den;
};
// MPEG-2 frame_rate_code 1..8 and the engine's codes are the same numbers.
constexpr std::array<Rate, 9> kMpegRates{
    {{0, 1}, {24000, 1001}, {24, 1}, {25, 1}, {30000, 1001}, {30, 1}, {50, 1}, {60000, 1001}, {60, 1}}};

}  // namespace

// Returns 0 for a rate with a zero term and for one that matches no table entry. Cross-multiplying
// keeps the comparison in integers: 2997/100 is about 0.00003 away from 30000/1001 and gives 4,
// while 24/1 is 0.024 away from 24000/1001, so it passes over code 1 and gives 2.
u32 FrameRateCode(u64 num, u64 den) {
    if (num == 0 || den == 0) return 0;
    for (u32 code = 1; code < kMpegRates.size(); ++code) {
        // Equal within a thousandth of a frame per second.
        const u64 lhs = num * kMpegRates[code].den * 1000;
        const u64 rhs = den * kMpegRates[code].num * 1000;
        const u64 diff = lhs > rhs ? lhs - rhs : rhs - lhs;
        if (diff <= den * kMpegRates[code].den) return code;
    }
    return 0;
}

// The anchor goes as well as the pending PTS, so units get no time from stamp() until a new PTS is
// claimed.
void EsScanner::reset() {
    pending_valid_ = false;
    anchor_valid_ = false;
    since_ = 0;
    run_ = 0;
}

// Gives the pending PTS to the first unit that began in the packet it came with. If pending_seq_
// is 7, a claim for 6 leaves it in place for its own unit, a claim for 7 takes it, and a claim for
// 8 discards it unused.
EsScanner::Claim EsScanner::claim(u64 seq) {
    Claim c;
    if (pending_valid_ && pending_seq_ == seq) c = {true, pending_pts_};
    if (pending_valid_ && pending_seq_ <= seq) pending_valid_ = false;
    return c;
}

// Times are computed from the anchor and the count since it, not by adding durations, so rounding
// does not build up. At 24000/1001 a picture lasts 3753.75 ticks: the duration is cut to 3753, yet
// the fourth picture after the anchor lands on exactly 15015.
void EsScanner::stamp(EsUnit& unit, Claim claimed, u64 count, u64 num, u64 den) {
    // Folds both kinds of unknown rate into num == 0, the one case the divisions below test for.
    if (den == 0) num = 0;
    if (claimed.valid) {
        anchor_valid_ = true;
        anchor_ = claimed.pts & kPesClockMask;
        since_ = 0;
        num_ = num;
        den_ = den;
        unit.pts_valid = unit.pts_from_pes = true;
        unit.pts = anchor_;
    } else if (anchor_valid_) {
        // num_ and den_ are the rate at which the units since the anchor were counted, which may
        // differ from this unit's rate. With no known rate the offset is 0 and units repeat the
        // anchor's time.
        const u64 offset = num_ ? since_ * k90kHz * den_ / num_ : 0;
        unit.pts = (anchor_ + offset) & kPesClockMask;
        unit.pts_valid = true;
        if (num != num_ || den != den_) {  // a new rate times from here on
            // since_ is in units of the old rate, so the time reached so far has to be folded into
            // the anchor before the rate changes. Otherwise the old count would be read at the new
            // rate and the time would jump.
            anchor_ = unit.pts;
            since_ = 0;
            num_ = num;
            den_ = den;
        }
    }
    unit.duration = num ? static_cast<u32>(count * k90kHz * den / num) : 0;
    // Added only after this unit has its time, so since_ is always the distance to the next unit,
    // in pictures or samples.
    since_ += count;
}

namespace {

// The index of the first 0x01 at or after `from` that ends a start code
// prefix 00 00 01, its zeros taken from `bytes` or, before `from`, from the
// last bytes shifted into `window`; the size of `bytes` when there is none.
// The scanners read every byte of every picture, so the search runs on
// memchr rather than a byte at a time.
size_t FindCodePrefix(std::span<const u8> bytes, size_t from, u32 window) {
    const u8* base = bytes.data();
    const size_t n = bytes.size();
    for (size_t at = from; at < n;) {
        const void* hit = std::memchr(base + at, 0x01, n - at);
        if (!hit) return n;
        const size_t p = static_cast<size_t>(static_cast<const u8*>(hit) - base);
        // A prefix may straddle two calls. If window ends in 00 00 and the first byte is 01, both
        // zeros come from window; if window ends in 00 and the bytes are 00 01, one zero comes
        // from each.
        const u8 one = p >= from + 1 ? base[p - 1] : static_cast<u8>(window);
        const u8 two = p >= from + 2 ? base[p - 2] : p == from + 1 ? static_cast<u8>(window)
                                                                    : static_cast<u8>(window >> 8);
        if (one == 0 && two == 0) return p;
        at = p + 1;
    }
    return n;
}

// `window` with `bytes` shifted in, as a byte-by-byte scan leaves it.
u32 ShiftIn(u32 window, std::span<const u8> bytes) {
    const size_t n = bytes.size();
    // Four new bytes push out everything the old window held, so only the last four need reading.
    if (n >= 4) return Be32At(bytes, n - 4);
    for (const u8 b : bytes) window = window << 8 | b;
    return window;
}

// ---- MPEG-1 and MPEG-2 video ------------------------------------------------

class MpegVideoScanner : public EsScanner {
public:
    explicit MpegVideoScanner(bool mpeg1) : mpeg1_{mpeg1} {}

    void reset() override {
        EsScanner::reset();
        // All ones and not zero, because zeros would let a 01 at the very start pass for the end
        // of a start code prefix.
        window_ = ~0u;
        need_ = 0;
        sequence_ = {};
    }

    void data(std::span<const u8> bytes, EsSink& sink) override {
        const size_t n = bytes.size();
        for (size_t i = 0; i < n; ++i) {
            // Bytes are taken singly in two cases: while a header is being collected, and when the
            // window already ends in 00 00 01, so that the next byte is the start code's value.
            if (need_ == 0 && (window_ & 0xFFFFFFu) != 0x000001u) {
                // Between headers only the next start code matters: the
                // bytes before the one that completes it pass in one step.
                const size_t p = FindCodePrefix(bytes, i, window_);
                const size_t k = p < n ? p + 1 : n;
                run_ += static_cast<u32>(k - i);
                window_ = ShiftIn(window_, bytes.subspan(i, k - i));
                i = k;
                // The prefix may end exactly at the end of the data. Its 01 is already in window_,
                // so the next call takes its first byte as the start code's value.
                if (i == n) break;
            }
            const u8 b = bytes[i];
            ++run_;
            if (need_ > 0) {
                header_[got_++] = b;
                if (got_ == need_) {
                    need_ = 0;
                    header(sink);
                }
            }
            // Header bytes pass through the window too, so a start code that turns up inside a
            // damaged header is still seen and restarts the collection.
            window_ = window_ << 8 | b;
            if ((window_ & 0xFFFFFF00u) != 0x100u) continue;
            // A start code: the header bytes of the last one were cut short.
            code_ = b;
            got_ = 0;
            // The header may end in a later packet than the one where the picture began, and the
            // PTS has to be claimed for the latter.
            code_seq_ = pes_seq_;
            // Just enough bytes to reach the fields header() uses: the picture type, the frame
            // rate code and the progressive flag. Other start codes collect nothing.
            need_ = code_ == 0x00 ? 2 : code_ == 0xB3 ? 4 : code_ == 0xB5 ? 2 : 0;
        }
        flushBytes(sink);
    }

private:
    void header(EsSink& sink) {
        const u8* h = header_.data();
        if (code_ == 0xB3) {
            VideoSequence s;
            // Width and height are 12 bits each and share the middle byte: 2D 02 40 gives 0x2D0 =
            // 720 by 0x240 = 576.
            s.width = static_cast<u32>(h[0]) << 4 | h[1] >> 4;
            s.height = static_cast<u32>(h[1] & 0x0F) << 8 | h[2];
            const u8 rate = h[3] & 0x0F;
            // Codes 0 and 9 to 15 leave the rate of the fresh s untouched, so a sequence does not
            // inherit the rate of the one before it.
            if (rate > 0 && rate < kMpegRates.size()) {
                s.rate_code = rate;
                s.rate_num = kMpegRates[rate].num;
                s.rate_den = kMpegRates[rate].den;
            }
            // MPEG-1 is progressive; MPEG-2 says so in the extension that follows.
            s.progressive = mpeg1_;
            s.valid = s.width > 0 && s.height > 0;
            sequence_ = s;
        } else if (code_ == 0xB5) {
            // Only extension kind 1 describes the sequence. It amends the stored sequence_, so it
            // takes effect only after the sequence header, which replaces the whole struct.
            if ((h[0] >> 4) == 1) sequence_.progressive = (h[1] >> 3 & 1) != 0;
        } else if (code_ == 0x00) {
            EsUnit u;
            // The top two bits of h[1] are the end of the ten-bit picture number. Type 4, the D
            // picture of MPEG-1, is intra coded and reported as I.
            const u8 type = h[1] >> 3 & 7;
            u.picture = type == 1 || type == 4 ? PictureType::I
                        : type == 2            ? PictureType::P
                        : type == 3            ? PictureType::B
                                               : PictureType::Unknown;
            u.sequence = sequence_;
            stamp(u, claim(code_seq_), 1, sequence_.rate_num, sequence_.rate_den);
            // The picture's own bytes so far (start code and header) go with it.
            const u32 own = 6;
            // The rest of run_ belongs to the previous picture and must be flushed before
            // unitStart opens the new one. If the start code began in an earlier call, some of the
            // six bytes are already flushed and run_ can be smaller than own; the test keeps the
            // unsigned difference from wrapping.
            run_ = run_ > own ? run_ - own : 0;
            flushBytes(sink);
            sink.unitStart(u);
            run_ = own;
        }
    }

    bool mpeg1_;
    u32 window_ = ~0u;
    u8 code_ = 0;
    u64 code_seq_ = 0;
    // Nonzero while a header is being collected; header() runs when got_ reaches it.
    u32 need_ = 0;
    u32 got_ = 0;
    std::array<u8, 4> header_{};
    VideoSequence sequence_;
};

// ---- AVC video ------------------------------------------------------------------

class AvcScanner : public EsScanner {
public:
    void reset() override {
        EsScanner::reset();
        window_ = ~0u;
        expect_header_ = false;
        collecting_ = false;
        // A NAL half collected before the reset must not be joined to bytes that come after it.
        nal_.clear();
        sequence_ = {};
    }

    void data(std::span<const u8> bytes, EsSink& sink) override {
        const size_t n = bytes.size();
        for (size_t i = 0; i < n; ++i) {
            if (!expect_header_ && !collecting_) {
                // Outside a NAL header or a collected NAL: on to the byte
                // that ends the next start code prefix.
                const size_t p = FindCodePrefix(bytes, i, window_);
                // The jump stops on the 01 itself, not past it, so that the byte step below sees
                // the prefix complete and records start_seq_.
                run_ += static_cast<u32>(p - i);
                window_ = ShiftIn(window_, bytes.subspan(i, p - i));
                i = p;
                if (i == n) break;
            }
            const u8 b = bytes[i];
            ++run_;
            // The NAL header byte goes into the window but not into nal_, so finishNal has to
            // count it separately.
            if (expect_header_) {
                expect_header_ = false;
                window_ = window_ << 8 | b;
                beginNal(b);
                continue;
            }
            if (collecting_) {
                nal_.push_back(b);
                // A NAL that reaches its cap is parsed at once and its remainder is left to the
                // fast search, so slice data is not copied. A shorter one is finished by the next
                // prefix below.
                if (nal_.size() >= cap_) finishNal(sink);
            }
            window_ = window_ << 8 | b;
            if ((window_ & 0xFFFFFFu) == 0x000001u) {
                if (collecting_) {
                    // The next prefix was collected before it could be recognised, so its three
                    // bytes are taken off again before parsing.
                    nal_.resize(nal_.size() >= 3 ? nal_.size() - 3 : 0);
                    finishNal(sink);
                }
                expect_header_ = true;
                start_seq_ = pes_seq_;
            }
        }
        flushBytes(sink);
    }

private:
    static constexpr size_t kSliceBytes = 8;
    static constexpr size_t kSpsBytes = 512;

    void beginNal(u8 header) {
        type_ = header & 0x1F;
        nal_.clear();
        // Types 1 and 5 are slices and 7 is a sequence parameter set; only these are worth
        // copying.
        collecting_ = type_ == 1 || type_ == 5 || type_ == 7;
        cap_ = type_ == 7 ? kSpsBytes : kSliceBytes;
    }

    // A parameter set only updates sequence_ for the pictures that follow. A slice opens a unit
    // only if it starts at macroblock 0, so a picture cut into several slices still gives one
    // unit.
    void finishNal(EsSink& sink) {
        collecting_ = false;
        const std::vector<u8> rbsp = Unescape(nal_);
        if (type_ == 7) {
            VideoSequence s = ParseSps(rbsp);
            // A parameter set that fails to parse leaves the previous one in force, so one damaged
            // set does not wipe the size and rate.
            if (s.valid) sequence_ = s;
            return;
        }
        BitReader in(rbsp);
        const u32 first_mb = in.ue();
        const u32 slice_type = in.ue();
        if (!in.ok() || first_mb != 0) return;  // not the first slice of a picture
        EsUnit u;
        // Slice types 5 to 9 repeat 0 to 4 with the promise that the whole picture is of that
        // type, so 7 % 5 = 2 gives I. A NAL of type 5 is an IDR slice, which is always intra, so
        // its slice_type is not consulted.
        switch (type_ == 5 ? 2 : slice_type % 5) {
            case 2:
            case 4:
                u.picture = PictureType::I;
                break;
            case 0:
            case 3:
                u.picture = PictureType::P;
                break;
            default:
                u.picture = PictureType::B;
                break;
        }
        u.sequence = sequence_;
        stamp(u, claim(start_seq_), 1, sequence_.rate_num, sequence_.rate_den);
        // The 4 stands for the three prefix bytes and the NAL header byte, so a slice collected to
        // its cap of eight bytes makes own 12.
        const u32 own = static_cast<u32>(nal_.size() + 4);
        run_ = run_ > own ? run_ - own : 0;
        flushBytes(sink);
        sink.unitStart(u);
        run_ = own;
    }

    // Takes out the emulation prevention bytes, which would otherwise shift all the fields after
    // them. 00 00 03 01 becomes 00 00 01, and because the zero count restarts after a dropped
    // byte, 00 00 03 00 00 03 loses both of its 03 bytes.
    static std::vector<u8> Unescape(const std::vector<u8>& nal) {
        std::vector<u8> out;
        out.reserve(nal.size());
        unsigned zeros = 0;
        for (const u8 b : nal) {
            if (zeros >= 2 && b == 3) {
                zeros = 0;
                continue;
            }
            zeros = b == 0 ? zeros + 1 : 0;
            out.push_back(b);
        }
        return out;
    }

    // False for a scale step outside -128..127: no valid header holds one,
    // and a damaged one must not overflow the running scale.
    static bool SkipScalingList(BitReader& in, int size) {
        i32 last = 8;
        i32 next = 8;
        for (int j = 0; j < size && in.ok(); ++j) {
            if (next != 0) {
                const i32 delta = in.se();
                if (delta < -128 || delta > 127) return false;
                // Adding 256 keeps the sum positive for any accepted delta. With last at 8 and a
                // delta of -8, next becomes 0: from there on no more steps are read and last stays
                // as it is.
                next = (last + delta + 256) % 256;
            }
            last = next == 0 ? last : next;
        }
        return true;
    }

    // Fields have variable lengths, so unwanted ones must still be read, in order, to reach those
    // behind them. Each early return comes before valid is set, and finishNal then ignores the
    // result.
    static VideoSequence ParseSps(const std::vector<u8>& rbsp) {
        VideoSequence s;
        BitReader in(rbsp);
        const u32 profile = in.read(8);
        in.read(16);  // constraint flags, level
        in.ue();      // sequence parameter set id
        // The field is present only for the profiles listed below; for the others 4:2:0, which is
        // 1, applies.
        u32 chroma_format = 1;
        bool separate_planes = false;
        switch (profile) {
            case 100:
            case 110:
            case 122:
            case 244:
            case 44:
            case 83:
            case 86:
            case 118:
            case 128:
            case 138:
            case 139:
            case 134:
            case 135:
                chroma_format = in.ue();
                if (chroma_format > 3) return s;
                if (chroma_format == 3) separate_planes = in.flag();
                in.ue();  // luma bit depth
                in.ue();  // chroma bit depth
                in.flag();
                if (in.flag()) {
                    // The first six lists are 4x4 with 16 steps and the rest 8x8 with 64. Format 3
                    // (4:4:4) has four more because its chroma planes have 8x8 lists of their own.
                    const int lists = chroma_format != 3 ? 8 : 12;
                    for (int i = 0; i < lists && in.ok(); ++i)
                        if (in.flag() && !SkipScalingList(in, i < 6 ? 16 : 64)) return s;
                }
                break;
            default:
                break;
        }
        in.ue();  // frame number bits
        const u32 poc_type = in.ue();
        if (poc_type == 0) {
            in.ue();
        } else if (poc_type == 1) {
            in.flag();
            in.se();
            in.se();
            const u32 cycle = in.ue();
            if (cycle > 255) return s;
            for (u32 i = 0; i < cycle && in.ok(); ++i) in.se();
        }
        in.ue();    // reference frames
        in.flag();  // gaps allowed
        const u32 width_mbs = in.ue() + 1;
        const u32 height_units = in.ue() + 1;
        const bool frame_mbs_only = in.flag();
        if (!frame_mbs_only) in.flag();
        in.flag();  // direct 8x8 inference
        u32 crop[4] = {0, 0, 0, 0};
        if (in.flag())
            for (u32& c : crop) c = in.ue();
        if (!in.ok() || width_mbs > 1024 || height_units > 1024) return s;
        const u32 chroma_array = separate_planes ? 0 : chroma_format;
        const u32 sub_w = chroma_array == 1 || chroma_array == 2 ? 2 : 1;
        const u32 sub_h = chroma_array == 1 ? 2 : 1;
        const u32 unit_x = chroma_array == 0 ? 1 : sub_w;
        // Cropping is counted in chroma samples, and in doubled lines when fields may be coded.
        // For 1080 lines, 68 units make 1088 and a crop of 4 times 2 removes 8; with field coding
        // allowed, 34 units make 1088 and a crop of 2 times 4 removes the same 8.
        const u32 unit_y = (chroma_array == 0 ? 1 : sub_h) * (frame_mbs_only ? 1 : 2);
        const u64 width = u64{width_mbs} * 16;
        const u64 height = u64{height_units} * 16 * (frame_mbs_only ? 1 : 2);
        const u64 crop_x = u64{unit_x} * (u64{crop[0]} + crop[1]);
        const u64 crop_y = u64{unit_y} * (u64{crop[2]} + crop[3]);
        // The sums are 64 bits wide, so huge crop values cannot wrap past this test. It also turns
        // away a zero width or height, since the crop is then never smaller.
        if (crop_x >= width || crop_y >= height) return s;
        s.width = static_cast<u32>(width - crop_x);
        s.height = static_cast<u32>(height - crop_y);
        s.progressive = frame_mbs_only;
        // Set before the optional part is read, so damage there can cost the frame rate but not
        // the size.
        s.valid = true;
        if (in.flag()) {  // video usability information, read up to the timing
            // The value 255 announces an explicit sample aspect ratio, two 16-bit numbers that
            // must be skipped to stay aligned.
            if (in.flag() && in.read(8) == 255) in.read(32);
            if (in.flag()) in.flag();
            if (in.flag()) {
                in.read(4);
                if (in.flag()) in.read(24);
            }
            if (in.flag()) {
                in.ue();
                in.ue();
            }
            if (in.flag()) {
                const u32 units = in.read(32);
                const u32 scale = in.read(32);
                if (in.ok() && units > 0 && scale > 0) {
                    s.rate_num = scale;
                    // The time scale counts fields, two to a frame: scale 60000 with units 1001
                    // gives 60000/2002, about 29.97, which is rate code 4.
                    s.rate_den = 2 * units;
                    s.rate_code = FrameRateCode(s.rate_num, s.rate_den);
                }
            }
        }
        return s;
    }

    u32 window_ = ~0u;
    bool expect_header_ = false;
    bool collecting_ = false;
    u8 type_ = 0;
    size_t cap_ = kSliceBytes;
    u64 start_seq_ = 0;
    std::vector<u8> nal_;
    VideoSequence sequence_;
};

// ---- framed audio: AC-3 / E-AC-3 and MPEG audio -------------------------------

// Shared walk of self-describing audio frames: find a sync word, read enough
// header bytes to know the frame's length, skip the rest of the frame.
class FramedAudioScanner : public EsScanner {
public:
    void reset() override {
        EsScanner::reset();
        skip_ = 0;
        got_ = 0;
        // Starting as synced means the first mismatch after a reset is counted as a loss.
        synced_ = true;
    }

    void data(std::span<const u8> bytes, EsSink& sink) override {
        size_t i = 0;
        while (i < bytes.size()) {
            // A frame's body may run over several calls; whatever is left in skip_ carries on with
            // the next bytes.
            if (skip_ > 0) {
                const u32 n = static_cast<u32>(std::min<size_t>(skip_, bytes.size() - i));
                skip_ -= n;
                i += n;
                run_ += n;
                continue;
            }
            const u8 b = bytes[i++];
            ++run_;
            // Taken at the first header byte, since the header may cross into the next packet
            // while the PTS belongs to the one where the frame began.
            if (got_ == 0) frame_seq_ = pes_seq_;
            header_[got_++] = b;
            if (!prefixOk(got_)) {
                lostSync();
                continue;
            }
            // Asked only after the first byte is stored, because in DtsScanner the header length
            // depends on header_[0].
            if (got_ < headerBytes()) continue;
            Frame f;
            // A size below the header length would make skip_ wrap to a huge value and swallow the
            // stream.
            if (!parse(f) || f.size < headerBytes()) {
                lostSync();
                continue;
            }
            synced_ = true;
            got_ = 0;
            skip_ = f.size - headerBytes();
            // No unit is opened, so this frame's bytes stay in run_ and go to the unit already
            // open. got_ and skip_ are set above, so its body is still passed over.
            if (!f.counts) continue;  // a dependent part of the frame before it
            EsUnit u;
            u.audio = f.info;
            stamp(u, claim(frame_seq_), f.samples, f.info.sampling_rate, 1);
            const u32 own = headerBytes();
            run_ = run_ > own ? run_ - own : 0;
            flushBytes(sink);
            sink.unitStart(u);
            // The header bytes are counted again here, now for the unit just opened, and go out
            // with the next flush.
            run_ = own;
        }
        // Header bytes read so far belong to the frame they begin.
        const u32 keep = std::min(run_, got_);
        run_ -= keep;
        flushBytes(sink);
        run_ = keep;
    }

protected:
    struct Frame {
        u32 size = 0;
        u32 samples = 0;
        bool counts = true;
        AudioFrameInfo info;
    };
    virtual u32 headerBytes() const = 0;
    // Whether the first n header bytes can still begin a frame.
    virtual bool prefixOk(u32 n) const = 0;
    // Runs once headerBytes() bytes are in header_. Returning false declares the sync word a
    // chance match, and the search goes on from the next stored byte.
    virtual bool parse(Frame& f) const = 0;

    std::array<u8, 16> header_{};

private:
    void lostSync() {
        // One loss adds one to resyncs_, however many bytes are dropped before a frame parses
        // again.
        if (synced_) ++resyncs_;
        synced_ = false;
        // The bytes after the first may begin the real frame: drop one at a
        // time until what is left could start a frame.
        u32 n = got_;
        // In an AC-3 stream the bytes 0B 0B 77 fail at the second 0B. Dropping just the first
        // leaves one 0B, which 77 then completes; throwing both away would miss the frame.
        while (n > 0) {
            for (u32 k = 1; k < n; ++k) header_[k - 1] = header_[k];
            --n;
            if (n > 0 && prefixOk(n)) break;
        }
        got_ = n;
    }

    u32 skip_ = 0;
    u32 got_ = 0;
    u64 frame_seq_ = 0;
    bool synced_ = true;
};

class Ac3Scanner : public FramedAudioScanner {
protected:
    u32 headerBytes() const override { return 8; }
    bool prefixOk(u32 n) const override {
        return (n < 1 || header_[0] == 0x0B) && (n < 2 || header_[1] == 0x77);
    }

    bool parse(Frame& f) const override {
        // Frame sizes in 16-bit words by frmsizecod and sample rate (48, 44.1, 32 kHz).
        static constexpr u16 kWords[38][3] = {
            {64, 69, 96},       {64, 70, 96},       {80, 87, 120},      {80, 88, 120},
            {96, 104, 144},     {96, 105, 144},     {112, 121, 168},    {112, 122, 168},
            {128, 139, 192},    {128, 140, 192},    {160, 174, 240},    {160, 175, 240},
            {192, 208, 288},    {192, 209, 288},    {224, 243, 336},    {224, 244, 336},
            {256, 278, 384},    {256, 279, 384},    {320, 348, 480},    {320, 349, 480},
            {384, 417, 576},    {384, 418, 576},    {448, 487, 672},    {448, 488, 672},
            {512, 557, 768},    {512, 558, 768},    {640, 696, 960},    {640, 697, 960},
            {768, 835, 1152},   {768, 836, 1152},   {896, 975, 1344},   {896, 976, 1344},
            {1024, 1114, 1536}, {1024, 1115, 1536}, {1152, 1253, 1728}, {1152, 1254, 1728},
            {1280, 1393, 1920}, {1280, 1394, 1920}};
        static constexpr u32 kRates[3] = {48000, 44100, 32000};
        static constexpr u32 kChannels[8] = {2, 1, 2, 3, 3, 4, 4, 5};
        // This field sits at the same place in AC-3 and E-AC-3, so it can be read first to decide
        // how the other header bytes are laid out.
        const u32 bsid = header_[5] >> 3;
        f.info.type = 0x81;
        if (bsid <= 10) {
            const u32 fscod = header_[4] >> 6;
            const u32 frmsizecod = header_[4] & 0x3F;
            if (fscod == 3 || frmsizecod > 37) return false;
            // For example, frmsizecod 28 at 48 kHz is 768 words, or 1536 bytes.
            f.size = kWords[frmsizecod][fscod] * 2u;
            f.samples = 1536;
            f.info.sampling_rate = kRates[fscod];
            BitReader in(std::span<const u8>(header_).subspan(6, 2));
            const u32 acmod = in.read(3);
            // Two-bit mix fields stand before the LFE flag, and which are present depends on
            // acmod. With acmod 7 there are two and the flag is the eighth bit; with acmod 2 there
            // is one and it is the sixth.
            if ((acmod & 1) && acmod != 1) in.read(2);
            if (acmod & 4) in.read(2);
            if (acmod == 2) in.read(2);
            f.info.ac3_coding_mode = acmod;
            f.info.lfe = in.flag();
        } else if (bsid <= 16) {  // E-AC-3
            const u32 stream_type = header_[2] >> 6;
            // The field holds the number of 16-bit words less one: 0x1FF means 512 words, or 1024
            // bytes.
            f.size = ((static_cast<u32>(header_[2] & 7) << 8 | header_[3]) + 1) * 2;
            const u32 fscod = header_[4] >> 6;
            u32 blocks = 6;
            // The two bits that otherwise give the block count select a halved rate here, and the
            // frame then has six blocks.
            if (fscod == 3) {
                static constexpr u32 kHalfRates[3] = {24000, 22050, 16000};
                const u32 fscod2 = header_[4] >> 4 & 3;
                if (fscod2 == 3) return false;
                f.info.sampling_rate = kHalfRates[fscod2];
            } else {
                static constexpr u32 kBlocks[4] = {1, 2, 3, 6};
                blocks = kBlocks[header_[4] >> 4 & 3];
                f.info.sampling_rate = kRates[fscod];
            }
            f.samples = blocks * 256;
            f.info.ac3_coding_mode = header_[4] >> 1 & 7;
            f.info.lfe = header_[4] & 1;
            // It covers the same stretch of time as that frame, so counting its samples too would
            // advance the clock twice.
            f.counts = stream_type != 1;  // a dependent substream extends the frame before it
            if (stream_type == 3) return false;
        } else {
            return false;
        }
        // The table leaves out the LFE channel. acmod 0 is two independent mono channels, hence
        // its 2.
        f.info.channels = kChannels[f.info.ac3_coding_mode] + (f.info.lfe ? 1 : 0);
        f.info.valid = true;
        return true;
    }
};

class MpegAudioScanner : public FramedAudioScanner {
protected:
    u32 headerBytes() const override { return 4; }
    // Eleven set bits make a weak sync that can occur in ordinary data, so parse() has to weed out
    // chance matches by their reserved values.
    bool prefixOk(u32 n) const override {
        return (n < 1 || header_[0] == 0xFF) && (n < 2 || (header_[1] & 0xE0) == 0xE0);
    }

    bool parse(Frame& f) const override {
        // kbit/s by bitrate index: MPEG-1 layers I, II, III, then MPEG-2/2.5 layer I, layers II and III.
        static constexpr u16 kBitrates[5][16] = {
            {0, 32, 64, 96, 128, 160, 192, 224, 256, 288, 320, 352, 384, 416, 448, 0},
            {0, 32, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 384, 0},
            {0, 32, 40, 48, 56, 64, 80, 96, 112, 128, 160, 192, 224, 256, 320, 0},
            {0, 32, 48, 56, 64, 80, 96, 112, 128, 144, 160, 176, 192, 224, 256, 0},
            {0, 8, 16, 24, 32, 40, 48, 56, 64, 80, 96, 112, 128, 144, 160, 0}};
        static constexpr u32 kRates[3] = {44100, 48000, 32000};
        const u32 version = header_[1] >> 3 & 3;      // 0 MPEG-2.5, 2 MPEG-2, 3 MPEG-1
        const u32 layer = 4 - (header_[1] >> 1 & 3);  // 1, 2, 3 (4: reserved)
        const u32 bitrate_index = header_[2] >> 4;
        const u32 rate_index = header_[2] >> 2 & 3;
        // Bitrate index 0 is free format, whose frame length cannot be worked out from the header,
        // so the walk could not skip it. The other values are reserved.
        if (version == 1 || layer == 4 || bitrate_index == 0 || bitrate_index == 15 || rate_index == 3)
            return false;
        const bool mpeg1 = version == 3;
        const u32 table = mpeg1 ? layer - 1 : (layer == 1 ? 3 : 4);
        const u32 bitrate = kBitrates[table][bitrate_index] * 1000u;
        // MPEG-2 halves the MPEG-1 rates and MPEG-2.5 quarters them: 44100 becomes 22050 and
        // 11025.
        const u32 rate = kRates[rate_index] >> (mpeg1 ? 0 : version == 2 ? 1 : 2);
        const u32 padding = header_[2] >> 1 & 1;
        if (layer == 1) {
            f.size = (12 * bitrate / rate + padding) * 4;
            f.samples = 384;
        } else {
            // The factor is the samples per frame divided by 8. 128 kbit/s at 44100 Hz gives 144 *
            // 128000 / 44100 = 417 bytes, and 418 with padding.
            const u32 factor = layer == 3 && !mpeg1 ? 72 : 144;
            f.size = factor * bitrate / rate + padding;
            f.samples = layer == 3 && !mpeg1 ? 576 : 1152;
        }
        f.info.type = 3;
        f.info.sampling_rate = rate;
        f.info.mpeg_channel_mode = header_[3] >> 6;
        f.info.channels = f.info.mpeg_channel_mode == 3 ? 1 : 2;
        f.info.valid = true;
        return true;
    }
};

// DTS on a CD (format 139), as the decoder is fed it: the engine has already
// swapped each 16-bit word, so both packings arrive as big-endian words. The
// 16-bit packing is the plain frame (sync 7F FE 80 01); the 14-bit packing
// spreads the same bits over the low 14 bits of each word (sync 1F FF E8 00
// 07 Fx), so a frame of FSIZE + 1 plain bytes takes ceil(8 (FSIZE + 1) / 14)
// words.
class DtsScanner : public FramedAudioScanner {
protected:
    // Enough for every field up to LFF (87 bits): 11 plain bytes or 7 words.
    static constexpr u32 kPlainHeader = 11;
    static constexpr u32 kPackedHeader = 14;
    static constexpr u32 kHeaderBits = 87;

    // Holds only once a first byte is stored; the header length and the sync pattern both follow
    // from it.
    bool packed() const { return header_[0] == 0x1F; }
    u32 headerBytes() const override { return packed() ? kPackedHeader : kPlainHeader; }
    bool prefixOk(u32 n) const override {
        static constexpr u8 kPlain[4] = {0x7F, 0xFE, 0x80, 0x01};
        static constexpr u8 kPacked[6] = {0x1F, 0xFF, 0xE8, 0x00, 0x07, 0xF0};
        if (n == 0) return true;
        if (n > headerBytes()) return false;  // bytes of the other packing's longer header
        if (packed()) {
            for (u32 k = 0; k < std::min<u32>(n, 5); ++k)
                if (header_[k] != kPacked[k]) return false;
            // Only the upper half of the sixth byte is part of the sync; the lower four bits
            // already belong to the frame's fields.
            return n < 6 || (header_[5] & 0xF0) == kPacked[5];
        }
        for (u32 k = 0; k < std::min<u32>(n, 4); ++k)
            if (header_[k] != kPlain[k]) return false;
        return true;
    }

    bool parse(Frame& f) const override {
        std::array<u8, 16> plain{};
        if (packed()) {
            // The low 14 bits of each word, one after the other.
            u32 bits = 0;
            u64 acc = 0;
            size_t out = 0;
            for (u32 w = 0; w < kPackedHeader / 2; ++w) {
                // The mask drops the two filler bits on top of each word. Seven words hold 98
                // bits, from which twelve whole bytes come out, one more than the 87 header bits
                // need.
                acc = acc << 14 | ((u32{header_[2 * w]} << 8 | header_[2 * w + 1]) & 0x3FFF);
                bits += 14;
                while (bits >= 8) {
                    plain[out++] = static_cast<u8>(acc >> (bits - 8));
                    bits -= 8;
                }
            }
        } else {
            std::copy_n(header_.begin(), kPlainHeader, plain.begin());
        }
        static constexpr u32 kRates[16] = {0,     8000, 16000, 32000, 0,     0,     11025, 22050,
                                           44100, 0,    0,     12000, 24000, 48000, 0,     0};
        static constexpr u32 kChannels[16] = {1, 2, 2, 2, 2, 3, 3, 4, 4, 5, 6, 6, 6, 7, 8, 8};
        // The four sync bytes were checked by prefixOk and are left out; the seven bytes that
        // remain hold the 55 bits still to be read.
        BitReader in(std::span<const u8>(plain).subspan(4, (kHeaderBits + 7) / 8 - 4));
        in.read(1 + 5 + 1);  // frame type, deficit sample count, CRC present
        const u32 blocks = in.read(7) + 1;
        const u32 plain_size = in.read(14) + 1;
        const u32 amode = in.read(6);
        const u32 rate = kRates[in.read(4)];
        in.read(5 + 5 + 3 + 1 + 1);  // bit rate, five flags, extension id and flag, predictor history
        const u32 lfe = in.read(2);
        // These limits also expose a sync pattern that turned up by chance in the audio data.
        if (!in.ok() || blocks < 6 || plain_size < 96 || rate == 0 || lfe == 3) return false;
        // Rounds up to whole words: 3584 plain bytes are 28672 bits, which fill 2048 words of 14
        // bits, so the packed frame takes 4096 bytes.
        f.size = packed() ? (plain_size * 8 + 13) / 14 * 2 : plain_size;
        f.samples = blocks * 32;
        f.info.type = 0x88;
        f.info.sampling_rate = rate;
        // Modes from 16 up are user defined and have no count in the table, so only the LFE
        // channel is counted for them.
        f.info.channels = (amode < 16 ? kChannels[amode] : 0) + (lfe ? 1 : 0);
        f.info.lfe = lfe != 0;
        f.info.valid = true;
        return true;
    }
};

// ---- one unit per PES packet: LPCM and formats without a frame reader ----------

class PesUnitScanner : public EsScanner {
public:
    enum class Kind { Generic, DvdLpcm, BdLpcm };
    explicit PesUnitScanner(Kind kind) : kind_{kind} {}

    void reset() override {
        EsScanner::reset();
        open_ = false;
    }

    void data(std::span<const u8> bytes, EsSink&) override {
        if (!open_) return;  // bytes of a packet whose start was not seen
        for (const u8 b : bytes) {
            // Header bytes may arrive over several calls. They are kept apart from the sample
            // bytes so that they do not enter the sample count, though bytes_ includes them.
            if (got_ < header_.size() && got_ < headerBytes())
                header_[got_++] = b;
            else
                ++samples_bytes_;
        }
        bytes_ += static_cast<u32>(bytes.size());
    }

    void pesEnd(EsSink& sink) override {
        if (!open_) return;
        open_ = false;
        EsUnit u;
        u64 samples = 0;
        // A packet that ended inside its header still gives a unit, but without audio details or
        // samples.
        if (kind_ != Kind::Generic && got_ == headerBytes()) {
            u.audio = kind_ == Kind::DvdLpcm ? DvdHeader() : BdHeader();
            const u64 frame = u64{u.audio.channels} * u.audio.bits_per_sample;
            // For 16-bit stereo, 1920 sample bytes are 1920 * 8 / 32 = 480 samples, which is 900
            // ticks at 48 kHz.
            if (u.audio.valid && frame) samples = samples_bytes_ * 8 / frame;
        }
        // Without samples the rate is passed as 0: the duration is 0, and later units with no PTS
        // of their own repeat the same time until a rate is known again.
        stamp(u, claim(seq_), samples, samples ? u.audio.sampling_rate : 0, 1);
        sink.unitStart(u);
        sink.unitBytes(bytes_);
    }

protected:
    // pes_seq_ must already be that of the new packet here. The copy in seq_ is what pesEnd claims
    // with.
    void onPesStart() override {
        open_ = true;
        seq_ = pes_seq_;
        got_ = 0;
        bytes_ = 0;
        samples_bytes_ = 0;
    }

private:
    // Generic has no header, so got_ equals this from the start; that is why pesEnd tests kind_ as
    // well.
    u32 headerBytes() const { return kind_ == Kind::DvdLpcm ? 3 : kind_ == Kind::BdLpcm ? 4 : 0; }

    AudioFrameInfo DvdHeader() const {
        // emphasis/mute/frame number; quantisation, rate, channels - 1; dynamic range
        AudioFrameInfo a;
        static constexpr u32 kBits[4] = {16, 20, 24, 0};
        static constexpr u32 kRates[4] = {48000, 96000, 44100, 32000};
        a.type = 0x86;
        // Index 3 gives 0 bits, which makes the header invalid and leaves the packet without
        // samples. A header_[1] of 01 means 16 bits, 48 kHz and two channels.
        a.bits_per_sample = kBits[header_[1] >> 6];
        a.sampling_rate = kRates[header_[1] >> 4 & 3];
        a.channels = (header_[1] & 7) + 1u;
        a.valid = a.bits_per_sample != 0;
        return a;
    }

    AudioFrameInfo BdHeader() const {
        // payload size (16 bits); channel assignment, rate; bits per sample
        AudioFrameInfo a;
        static constexpr u32 kChannels[16] = {0, 1, 0, 2, 3, 3, 4, 4, 5, 6, 7, 8, 0, 0, 0, 0};
        static constexpr u32 kBits[4] = {0, 16, 20, 24};
        const u32 assignment = header_[2] >> 4;
        const u32 rate = header_[2] & 0x0F;
        a.type = 0x86;
        a.lpcm_channel_assignment = assignment;
        a.channels = kChannels[assignment];
        // Unlisted rate codes give 0, which makes the header invalid below, just as an unassigned
        // channel layout does.
        a.sampling_rate = rate == 1 ? 48000 : rate == 4 ? 96000 : rate == 5 ? 192000 : 0;
        const u32 bits = kBits[header_[3] >> 6];
        a.bits_per_sample = bits;
        a.valid = a.channels && a.sampling_rate && bits;
        // Samples are stored as 16 or 24 bits, channels padded to an even count.
        if (a.valid) {
            // From here the fields describe storage, which is what pesEnd needs to count samples.
            // Assignment 8 has five channels stored as six, and 20-bit samples take 24 bits, so
            // one sample of each channel fills 144 bits. lpcm_channel_assignment still tells the
            // real layout.
            a.channels += a.channels & 1;
            a.bits_per_sample = bits == 16 ? 16 : 24;
        }
        return a;
    }

    Kind kind_;
    bool open_ = false;
    u64 seq_ = 0;
    std::array<u8, 4> header_{};
    u32 got_ = 0;
    u32 bytes_ = 0;
    u64 samples_bytes_ = 0;
};

}  // namespace

std::unique_ptr<EsScanner> MakeVideoScanner(bdvd_video_codec_e codec) {
    switch (codec) {
        case bdvd_video_codec_mpeg1:
            return std::make_unique<MpegVideoScanner>(true);
        case bdvd_video_codec_mpeg2:
            return std::make_unique<MpegVideoScanner>(false);
        case bdvd_video_codec_avc:
        case bdvd_video_codec_stereo:
            return std::make_unique<AvcScanner>();
        default:
            // Codecs without a reader here still get a scanner, never null: each packet becomes a
            // unit with no picture details and a duration of 0.
            return std::make_unique<PesUnitScanner>(PesUnitScanner::Kind::Generic);
    }
}

// Formats that share a frame header share a scanner, which tells the variants apart from the
// stream itself. The two LPCM kinds differ in header layout and cannot be told apart that way, so
// the kind is passed in.
std::unique_ptr<EsScanner> MakeAudioScanner(bdvd_audio_format_e format) {
    switch (format) {
        case bdvd_audio_format_ac3:
        case bdvd_audio_format_ac3_plus:
            return std::make_unique<Ac3Scanner>();
        case bdvd_audio_format_mpeg:
        case bdvd_audio_format_mp3:
        case bdvd_audio_format_mpeg_mc:
            return std::make_unique<MpegAudioScanner>();
        case bdvd_audio_format_139:
            return std::make_unique<DtsScanner>();
        case bdvd_audio_format_lpcm_dvd:
            return std::make_unique<PesUnitScanner>(PesUnitScanner::Kind::DvdLpcm);
        case bdvd_audio_format_lpcm_bd:
            return std::make_unique<PesUnitScanner>(PesUnitScanner::Kind::BdLpcm);
        default:
            return std::make_unique<PesUnitScanner>(PesUnitScanner::Kind::Generic);
    }
}

}  // namespace standin::decode
