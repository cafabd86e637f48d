// Builds well-formed DVD sub-picture units for the tests, the fuzz seeds and
// the benchmarks: the standard form (16-bit size and offsets) and the
// extended one (first u16 0, 32-bit size and offsets), the run-length coded
// fields of a bitmap of pixel values 0..3, and display-control sequences with
// their commands. Malformed units are byte arrays in the tests that need them:
// every value here that would not fit its field throws std::invalid_argument.
//
// The codes are chosen as spumux chooses them, so that a unit built from the
// same bitmap and commands compares byte for byte with one of spumux's: the
// shortest code for each run, runs above 255 cut into runs of 255, and a
// line's last run written as the end-of-line code when it would need 16 bits,
// and a unit padded to an even length.
// No gtest here, so that the fuzz targets and the benchmarks can use it too.
#pragma once

#include <algorithm>
#include <cstddef>
#include <optional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include "os/os_types.h"

namespace spuunit {

enum class Form { kStandard, kExtended };

// Pixel values 0..3 (background, pattern, emphasis 1, emphasis 2), row by row.
struct Bitmap {
    u32 width = 0;
    u32 height = 0;
    std::vector<u8> pixels;

    Bitmap() = default;
    Bitmap(u32 w, u32 h, u8 value = 0) : width{w}, height{h}, pixels(std::size_t{w} * h, value) {}
    u8& at(u32 x, u32 y) { return pixels[std::size_t{y} * width + x]; }
    u8 at(u32 x, u32 y) const { return pixels[std::size_t{y} * width + x]; }
    Bitmap& Fill(u32 x, u32 y, u32 w, u32 h, u8 value) {
        for (u32 row = y; row < y + h && row < height; ++row)
            for (u32 col = x; col < x + w && col < width; ++col) at(col, row) = value;
        return *this;
    }
    bool operator==(const Bitmap&) const = default;
};

// Four 4-bit values in command order: a palette index or a contrast for each
// pixel value.
struct Nibbles {
    u8 emphasis2 = 0;
    u8 emphasis1 = 0;
    u8 pattern = 0;
    u8 background = 0;

    u16 Word() const {
        if ((emphasis2 | emphasis1 | pattern | background) > 15)
            throw std::invalid_argument("a colour or contrast nibble above 15");
        return static_cast<u16>(emphasis2 << 12 | emphasis1 << 8 | pattern << 4 | background);
    }
};

// Writes 4-bit codes high nibble first.
class NibbleWriter {
public:
    void Put(u32 code, u32 nibbles) {
        for (u32 i = nibbles; i-- > 0;) PutNibble(static_cast<u8>(code >> (4 * i) & 0xF));
    }
    // A line ends on a byte boundary.
    void Align() {
        if (half_) PutNibble(0);
    }
    std::vector<u8> Take() { return std::move(bytes_); }

private:
    void PutNibble(u8 n) {
        if (half_)
            bytes_.back() |= n;
        else
            bytes_.push_back(static_cast<u8>(n << 4));
        half_ = !half_;
    }
    std::vector<u8> bytes_;
    bool half_ = false;
};

inline constexpr u32 kLongestRun = 255;

// The code of one run (1..255) and its length in nibbles: 1 for runs 1-3, 2
// for 4-15, 3 for 16-63, 4 for 64-255. A run of 0 is the end-of-line code,
// 16 bits: the rest of the line takes the value.
inline std::pair<u32, u32> RunCode(u32 run, u8 value) {
    if (run > kLongestRun || value > 3) throw std::invalid_argument("a run above 255 or a value above 3");
    const u32 code = run << 2 | value;
    const u32 nibbles = run == 0 ? 4 : run < 4 ? 1 : run < 16 ? 2 : run < 64 ? 3 : 4;
    return {code, nibbles};
}

// One line of pixel values, byte-aligned at its end. With `endOfLineCode`
// every line ends with the end-of-line code, whatever its last run's length.
inline void EncodeLine(const u8* row, u32 width, NibbleWriter& out, bool endOfLineCode = false) {
    for (u32 x = 0; x < width;) {
        const u8 value = row[x];
        if (value > 3) throw std::invalid_argument("a pixel value above 3");
        u32 run = 1;
        while (x + run < width && row[x + run] == value) ++run;
        const bool last = x + run == width;
        x += run;
        if (last && (endOfLineCode || run >= 64)) {
            const auto [code, nibbles] = RunCode(0, value);
            out.Put(code, nibbles);
            break;
        }
        for (; run > kLongestRun; run -= kLongestRun) {
            const auto [code, nibbles] = RunCode(kLongestRun, value);
            out.Put(code, nibbles);
        }
        const auto [code, nibbles] = RunCode(run, value);
        out.Put(code, nibbles);
    }
    out.Align();
}

// The two fields: even rows in the top field, odd rows in the bottom one.
struct Fields {
    std::vector<u8> top;
    std::vector<u8> bottom;
};

inline Fields EncodeFields(const Bitmap& bitmap, bool endOfLineCode = false) {
    NibbleWriter field[2];
    for (u32 y = 0; y < bitmap.height; ++y)
        EncodeLine(&bitmap.pixels[std::size_t{y} * bitmap.width], bitmap.width, field[y & 1], endOfLineCode);
    return {field[0].Take(), field[1].Take()};
}

// One change point of a CHG_COLCON entry: from `column` on, pixel value p
// takes palette index and contrast p of these.
struct ChangePoint {
    u16 column = 0;
    Nibbles colour;
    Nibbles contrast;
};

// Lines startLine..endLine with 1..8 change points.
struct LineControl {
    u16 startLine = 0;
    u16 endLine = 0;
    std::vector<ChangePoint> points;
};

inline constexpr u32 kLineControlEnd = 0x0FFFFFFF;

// The line-control data of a CHG_COLCON command, ended by 0x0FFFFFFF.
inline std::vector<u8> LineControlData(const std::vector<LineControl>& entries) {
    std::vector<u8> out;
    auto put16 = [&out](u32 v) {
        out.push_back(static_cast<u8>(v >> 8));
        out.push_back(static_cast<u8>(v));
    };
    for (const LineControl& e : entries) {
        if (e.points.empty() || e.points.size() > 8 || e.startLine > 0x7FF || e.endLine > 0x7FF)
            throw std::invalid_argument("a line-control entry needs 1..8 points and 11-bit lines");
        put16(e.startLine);
        put16(static_cast<u32>(e.points.size()) << 12 | e.endLine);
        for (const ChangePoint& p : e.points) {
            if (p.column > 0x7FF) throw std::invalid_argument("a change point's column above 2047");
            put16(p.column);
            const u16 colour = p.colour.Word(), contrast = p.contrast.Word();
            put16(colour);
            put16(contrast);
        }
    }
    put16(kLineControlEnd >> 16);
    put16(kLineControlEnd & 0xFFFF);
    return out;
}

enum : u8 {
    kCmdForcedStart = 0x00,
    kCmdStart = 0x01,
    kCmdStop = 0x02,
    kCmdSetColour = 0x03,
    kCmdSetContrast = 0x04,
    kCmdSetDisplayArea = 0x05,
    kCmdSetPixelDataAddresses = 0x06,
    kCmdChangeColourContrast = 0x07,
    kCmdEnd = 0xFF,
};

// One display-control sequence: its delay (units of 1024 ticks of 90 kHz
// after the unit's time stamp) and its commands in the order they are added;
// the end command is added when the unit is built.
class Sequence {
public:
    explicit Sequence(u16 delay = 0) : delay_{delay} {}

    Sequence& ForcedStart() { return Command(kCmdForcedStart); }
    Sequence& Start() { return Command(kCmdStart); }
    Sequence& Stop() { return Command(kCmdStop); }
    Sequence& SetColour(Nibbles paletteIndices) {
        return Command(kCmdSetColour).Put16(paletteIndices.Word());
    }
    Sequence& SetContrast(Nibbles contrasts) { return Command(kCmdSetContrast).Put16(contrasts.Word()); }
    // Inclusive corners, 11 bits each.
    Sequence& SetDisplayArea(u16 xStart, u16 xEnd, u16 yStart, u16 yEnd) {
        if ((xStart | xEnd | yStart | yEnd) > 0x7FF)
            throw std::invalid_argument("a display area coordinate above 2047");
        Command(kCmdSetDisplayArea);
        for (auto [start, end] : {std::pair{xStart, xEnd}, std::pair{yStart, yEnd}}) {
            bytes_.push_back(static_cast<u8>(start >> 4));
            bytes_.push_back(static_cast<u8>((start & 0xF) << 4 | end >> 8));
            bytes_.push_back(static_cast<u8>(end));
        }
        return *this;
    }
    Sequence& SetPixelDataAddresses(u16 top, u16 bottom) {
        return Command(kCmdSetPixelDataAddresses).Put16(top).Put16(bottom);
    }
    // The offsets of the unit's own fields, filled in when it is built.
    Sequence& SetPixelDataAddresses() {
        ownAddressesAt_ = bytes_.size() + 1;
        return SetPixelDataAddresses(0, 0);
    }
    Sequence& ChangeColourContrast(const std::vector<LineControl>& entries) {
        const std::vector<u8> data = LineControlData(entries);
        if (data.size() + 2 > 0xFFFF) throw std::invalid_argument("CHG_COLCON data above 65533 bytes");
        Command(kCmdChangeColourContrast).Put16(static_cast<u32>(data.size() + 2));
        bytes_.insert(bytes_.end(), data.begin(), data.end());
        return *this;
    }

    u16 delay() const { return delay_; }
    const std::vector<u8>& commands() const { return bytes_; }
    std::optional<std::size_t> ownAddressesAt() const { return ownAddressesAt_; }

private:
    Sequence& Command(u8 code) {
        bytes_.push_back(code);
        return *this;
    }
    Sequence& Put16(u32 v) {
        bytes_.push_back(static_cast<u8>(v >> 8));
        bytes_.push_back(static_cast<u8>(v));
        return *this;
    }
    u16 delay_;
    std::vector<u8> bytes_;
    std::optional<std::size_t> ownAddressesAt_;
};

// A built unit and where its parts lie (offsets from its first byte).
struct BuiltUnit {
    std::vector<u8> bytes;
    u32 topField = 0;
    u32 bottomField = 0;
    std::vector<u32> sequences;
};

inline constexpr u8 kPad = 0xFF;

// Header, the two fields (top, then bottom), then the sequences; each
// sequence's next offset is the following one's, the last one's its own. A
// unit of an odd length gets one more byte, as spumux's units do.
class Unit {
public:
    explicit Unit(Form form = Form::kStandard) : form_{form} {}

    Unit& PixelData(Fields fields) {
        fields_ = std::move(fields);
        return *this;
    }
    Unit& PixelData(const Bitmap& bitmap) { return PixelData(EncodeFields(bitmap)); }
    Unit& Add(Sequence sequence) {
        sequences_.push_back(std::move(sequence));
        return *this;
    }

    BuiltUnit Build() const {
        if (sequences_.empty()) throw std::invalid_argument("a unit needs a display-control sequence");
        const bool extended = form_ == Form::kExtended;
        const u32 header = extended ? 10 : 4, wordBytes = extended ? 4 : 2;
        BuiltUnit out;
        out.topField = header;
        out.bottomField = header + static_cast<u32>(fields_.top.size());
        u32 at = out.bottomField + static_cast<u32>(fields_.bottom.size());
        for (const Sequence& s : sequences_) {
            out.sequences.push_back(at);
            at += 2 + wordBytes + static_cast<u32>(s.commands().size()) + 1;
        }
        const u32 size = at + (at & 1);
        if (!extended && size > 0xFFFF) throw std::invalid_argument("a standard unit above 65535 bytes");
        std::vector<u8>& b = out.bytes;
        b.reserve(size);
        auto put = [&b](u32 v, u32 bytes) {
            for (u32 i = bytes; i-- > 0;) b.push_back(static_cast<u8>(v >> (8 * i)));
        };
        if (extended) put(0, 2);
        put(size, wordBytes);
        put(out.sequences.front(), wordBytes);
        b.insert(b.end(), fields_.top.begin(), fields_.top.end());
        b.insert(b.end(), fields_.bottom.begin(), fields_.bottom.end());
        for (std::size_t i = 0; i < sequences_.size(); ++i) {
            const Sequence& s = sequences_[i];
            const u32 next = i + 1 < sequences_.size() ? out.sequences[i + 1] : out.sequences[i];
            put(s.delay(), 2);
            put(next, wordBytes);
            const std::size_t commands = b.size();
            b.insert(b.end(), s.commands().begin(), s.commands().end());
            if (const auto own = s.ownAddressesAt()) {
                if (out.bottomField > 0xFFFF) throw std::invalid_argument("a field offset above 65535");
                for (auto [field, to] :
                     {std::pair{out.topField, *own}, std::pair{out.bottomField, *own + 2}}) {
                    b[commands + to] = static_cast<u8>(field >> 8);
                    b[commands + to + 1] = static_cast<u8>(field);
                }
            }
            b.push_back(kCmdEnd);
        }
        if (b.size() < size) b.push_back(kPad);
        return out;
    }

private:
    Form form_;
    Fields fields_;
    std::vector<Sequence> sequences_;
};

// A subtitle-like picture: a band of pattern pixels across the lower part,
// with blocks of emphasis 1 and 2 of many widths in it, so that its lines
// need codes of every length.
inline Bitmap SampleBitmap(u32 width, u32 height) {
    Bitmap b(width, height, 0);
    const u32 top = height * 3 / 4, band = std::max<u32>(height / 8, 1);
    b.Fill(width / 16, top, width - width / 8, band, 1);
    for (u32 x = width / 16 + 2, w = 1; x + w < width - width / 16; x += 2 * w + 3, w = w % 70 + 3)
        b.Fill(x, top + band / 4, w, band / 2, static_cast<u8>(2 + (w & 1)));
    return b;
}

// The usual unit of a subtitle: `bitmap` at (x, y), shown (or, with
// `forced`, force-shown) at the time stamp and stopped after `stopDelay`.
// Its commands come in spumux's order.
inline BuiltUnit DisplayUnit(const Bitmap& bitmap, u16 x, u16 y, Nibbles colour, Nibbles contrast,
                             u16 stopDelay, Form form = Form::kStandard, bool forced = false) {
    if (bitmap.width == 0 || bitmap.height == 0) throw std::invalid_argument("an empty bitmap");
    Sequence show(0);
    if (forced)
        show.ForcedStart();
    else
        show.Start();
    show.SetColour(colour)
        .SetContrast(contrast)
        .SetDisplayArea(x, static_cast<u16>(x + bitmap.width - 1), y, static_cast<u16>(y + bitmap.height - 1))
        .SetPixelDataAddresses();
    return Unit(form)
        .PixelData(bitmap)
        .Add(std::move(show))
        .Add(std::move(Sequence(stopDelay).Stop()))
        .Build();
}

}  // namespace spuunit
