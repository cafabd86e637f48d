// The unit writer against the format as a reader written here from it sees
// it, against bytes worked out by hand, and against units that spumux makes.
#include "fixtures/spu_unit_writer.h"

#include <gtest/gtest.h>

#include <array>
#include <fstream>
#include <optional>
#include <random>
#include <string>
#include <vector>

#include "fixtures/media_files.h"
#include "oracles/mpegdemux_oracle.h"

namespace {

using spuunit::Bitmap;
using spuunit::Form;
using spuunit::Nibbles;
using spuunit::Sequence;

using Bytes = std::vector<u8>;

// Big-endian read of up to four bytes: 0x00 0x24 gives 36. at() throws past the end, so a
// truncated unit ends the test instead of reading beyond the buffer.
u32 Be(const Bytes& b, u32 at, u32 bytes) {
    u32 v = 0;
    for (u32 i = 0; i < bytes; ++i) v = v << 8 | b.at(at + i);
    return v;
}

// What one sequence's commands say.
struct Commands {
    std::vector<u8> display;  // 0, 1, 2 in the order given
    // Empty when the sequence lacks the command, which a test can tell from a value of 0; a
    // repeated command overwrites the earlier one.
    std::optional<u16> colour, contrast;
    std::optional<std::array<u32, 4>> area;  // x start, x end, y start, y end
    std::optional<std::array<u32, 2>> addresses;
    std::optional<Bytes> lineControl;  // the data after the size
};

// One link of the chain: next is the unit offset of the following sequence, or equals offset in
// the last one.
struct ReadSequence {
    u32 offset = 0;
    u16 delay = 0;
    u32 next = 0;
    Commands commands;
};

struct ReadUnit {
    Form form = Form::kStandard;
    u32 size = 0;
    u32 firstSequence = 0;
    std::vector<ReadSequence> sequences;
};

// Reads a well-formed unit; a malformed one fails the test.
ReadUnit Read(const Bytes& b) {
    ReadUnit u;
    // A standard unit begins with its 16-bit size, which is not 0, so two zero bytes mark the
    // extended form. There a 32-bit size follows at 2 and the first sequence's offset at 6, making
    // the header 10 bytes instead of 4.
    const bool extended = Be(b, 0, 2) == 0;
    const u32 word = extended ? 4 : 2;
    u.form = extended ? Form::kExtended : Form::kStandard;
    u.size = extended ? Be(b, 2, 4) : Be(b, 0, 2);
    u.firstSequence = extended ? Be(b, 6, 4) : Be(b, 2, 2);
    EXPECT_EQ(u.size, b.size());
    for (u32 at = u.firstSequence;;) {
        ReadSequence s{at, static_cast<u16>(Be(b, at, 2)), Be(b, at + 2, word), {}};
        EXPECT_TRUE(s.next == at || s.next > at) << "a sequence pointing back at " << at;
        // Commands begin behind the delay and the next offset: 4 bytes into a standard sequence, 6
        // into an extended one.
        u32 c = at + 2 + word;
        for (bool more = true; more;) {
            const u8 code = b.at(c++);
            switch (code) {
                case 0x00:
                case 0x01:
                case 0x02:
                    s.commands.display.push_back(code);
                    break;
                case 0x03:
                    s.commands.colour = static_cast<u16>(Be(b, c, 2)), c += 2;
                    break;
                case 0x04:
                    s.commands.contrast = static_cast<u16>(Be(b, c, 2)), c += 2;
                    break;
                case 0x05: {
                    // Each 24-bit group holds a start and an end in 12 bits apiece, of which 11
                    // are used: 0x01 0x00 0x13 gives start 0x010 = 16 and end 0x013 = 19.
                    const u32 x = Be(b, c, 3), y = Be(b, c + 3, 3);
                    s.commands.area = {{x >> 12 & 0x7FF, x & 0x7FF, y >> 12 & 0x7FF, y & 0x7FF}};
                    c += 6;
                    break;
                }
                case 0x06:
                    s.commands.addresses = {{Be(b, c, 2), Be(b, c + 2, 2)}}, c += 4;
                    break;
                case 0x07: {
                    // The size counts its own two bytes: a size of 6 means 4 bytes of data, and c
                    // moves on by 6 in all.
                    const u32 size = Be(b, c, 2);
                    s.commands.lineControl = Bytes(b.begin() + c + 2, b.begin() + c + size);
                    c += size;
                    break;
                }
                case 0xFF:
                    more = false;
                    break;
                default:
                    // The length of an unknown command is not known, so the bytes behind it cannot
                    // be read as commands either; the sequence in hand is dropped.
                    ADD_FAILURE() << "command " << int{code} << " at " << c - 1;
                    return u;
            }
        }
        u.sequences.push_back(s);
        // The self-pointing sequence closes the unit, so its commands, plus at most one pad byte,
        // must end exactly at the size. A leftover byte in a unit of odd size is not padding and
        // fails below.
        if (s.next == at) {
            // One byte pads a unit to an even length.
            if (c + 1 == u.size && u.size % 2 == 0) {
                EXPECT_EQ(b.at(c), 0xFF) << "the pad byte";
                ++c;
            }
            EXPECT_EQ(c, u.size) << "bytes after the last sequence";
            break;
        }
        // Sequences must lie back to back; a gap or an overlap shows here although the chain
        // itself could still be followed.
        EXPECT_EQ(c, s.next) << "a sequence's commands do not end where the next begins";
        at = s.next;
    }
    return u;
}

// Decodes `width` x `height` pixels from the two fields: rows alternate top
// and bottom field, each line starts on a byte of its field, a run of 0 fills
// the line.
Bitmap DecodeFields(const Bytes& b, u32 top, u32 bottom, u32 width, u32 height) {
    // 0xEE is no pixel value, so a pixel left unwritten cannot match an expected one of 0 to 3.
    Bitmap out(width, height, 0xEE);
    // Positions count nibbles, two to a byte. Each field keeps its own: rows 0, 2, 4 read on from
    // the first, rows 1, 3, 5 from the second.
    u32 nibble[2] = {2 * top, 2 * bottom};
    for (u32 y = 0; y < height; ++y) {
        u32& at = nibble[y & 1];
        auto next = [&] {
            const u32 v = b.at(at / 2) >> (at % 2 ? 0 : 4) & 0xF;
            ++at;
            return v;
        };
        for (u32 x = 0; x < width;) {
            // A code is the run shifted left by 2, with the pixel value in the low two bits. A
            // first nibble of 4 or more is complete; a smaller one grows until it reaches 0x10
            // with two nibbles or 0x40 with three, and ends at four. So 0x2A is 10 pixels of 2,
            // 0x0A3 is 40 of 3 and 0x0191 is 100 of 1.
            u32 v = next();
            // Each further nibble only while the code so far is one of the longer ones.
            if (v < 0x4) {
                v = v << 4 | next();
                if (v < 0x10) {
                    v = v << 4 | next();
                    if (v < 0x40) v = v << 4 | next();
                }
            }
            u32 run = v >> 2;
            // Only a four-nibble code can carry a run of 0: 0x0002 fills what is left of the row
            // with value 2.
            if (run == 0) run = width - x;
            if (x + run > width) {
                ADD_FAILURE() << "row " << y << " runs past the width";
                return out;
            }
            for (u32 i = 0; i < run; ++i) out.at(x + i, y) = static_cast<u8>(v & 3);
            x += run;
        }
        // An odd position steps over the pad nibble, as the field's next line starts on a whole
        // byte.
        at += at % 2;
    }
    return out;
}

// Each line's bytes as the codes give them, worked out by hand.
TEST(SpuUnitWriter, LinesUseEachCodeLength) {
    // Each run is a length and a pixel value. The cut run shows the arithmetic: 300 pixels of 1
    // become 255 (0x03FD) and 45 (0x0B5), then one pixel of 0 is 0x4, which gives 03 FD 0B 54.
    struct Case {
        const char* what;
        std::vector<std::pair<u32, u8>> runs;
        bool endOfLineCode;
        Bytes bytes;
    } cases[] = {
        {"4 bits, padded", {{3, 1}}, false, {0xD0}},
        {"8 bits, then 4", {{10, 2}, {1, 0}}, false, {0x2A, 0x40}},
        {"12 bits, then 4", {{40, 3}, {1, 1}}, false, {0x0A, 0x35}},
        {"16 bits, then 4 and a pad", {{100, 1}, {2, 0}}, false, {0x01, 0x91, 0x80}},
        {"a last run of 64 or more is the end-of-line code", {{64, 2}}, false, {0x00, 0x02}},
        {"a last run of 63 keeps its code", {{63, 2}}, false, {0x0F, 0xE0}},
        {"a run above 255 is cut", {{300, 1}, {1, 0}}, false, {0x03, 0xFD, 0x0B, 0x54}},
        {"the end-of-line code asked for", {{2, 3}, {3, 1}}, true, {0xB0, 0x00, 0x10}},
    };
    for (const Case& c : cases) {
        Bytes line;
        // The runs are spread into single pixels, so the encoder has to find the run lengths
        // itself.
        for (auto [run, value] : c.runs) line.insert(line.end(), run, value);
        spuunit::NibbleWriter out;
        spuunit::EncodeLine(line.data(), static_cast<u32>(line.size()), out, c.endOfLineCode);
        EXPECT_EQ(out.Take(), c.bytes) << c.what;
    }
}

// Bitmaps of random runs, up to the extended width, decode back as they were,
// with and without end-of-line codes, each line starting on its own byte.
TEST(SpuUnitWriter, FieldsDecodeBackToTheBitmap) {
    // The seed is fixed, so a failing bitmap comes back on the next run.
    std::mt19937 random(19);
    // 255 is the longest run one code holds, so 255 and 256 lie on either side of that limit.
    for (u32 width : {1u, 7u, 255u, 256u, 720u, 1920u}) {
        for (bool endOfLineCode : {false, true}) {
            // Nine rows make the fields unequal: five rows in the top one, four in the bottom one.
            Bitmap bitmap(width, 9);
            for (u32 y = 0; y < bitmap.height; ++y)
                for (u32 x = 0; x < width;) {
                    // Rows 0, 3 and 6 get runs of 1 to 3 pixels, the single-nibble codes; the
                    // others reach up to 300, past the longest code. Neighbouring runs may draw
                    // the same value and merge.
                    const u32 run = std::uniform_int_distribution<u32>(1, y % 3 == 0 ? 3 : 300)(random);
                    const u8 value = static_cast<u8>(random() & 3);
                    for (u32 i = 0; i < run && x < width; ++i) bitmap.at(x++, y) = value;
                }
            const spuunit::Fields f = spuunit::EncodeFields(bitmap, endOfLineCode);
            // DecodeFields takes offsets into one buffer, so the bottom field is laid behind the
            // top one and starts at the top's size.
            Bytes both = f.top;
            both.insert(both.end(), f.bottom.begin(), f.bottom.end());
            EXPECT_EQ(DecodeFields(both, 0, static_cast<u32>(f.top.size()), width, bitmap.height), bitmap)
                << "width " << width << (endOfLineCode ? " with end-of-line codes" : "");
        }
    }
}

// A 4 x 2 subtitle at (16, 8), every byte worked out by hand.
TEST(SpuUnitWriter, StandardUnitByteForByte) {
    // Row 0 becomes 1 1 1 2 and row 1 becomes 3 1 1 1. Three pixels of 1 are the nibble 0xD, one
    // of 2 is 0x6 and one of 3 is 0x7, hence 0xD6 and 0x7D.
    Bitmap bitmap(4, 2, 1);
    bitmap.at(3, 0) = 2;
    bitmap.at(0, 1) = 3;
    const spuunit::BuiltUnit u =
        spuunit::DisplayUnit(bitmap, 16, 8, {3, 2, 1, 0}, {15, 15, 15, 0}, 0x3E, Form::kStandard, true);
    const Bytes expected = {
        0x00, 0x24, 0x00, 0x06,                    // size 36, first sequence at 6
        0xD6,                                      // top: 3 x 1, 1 x 2
        0x7D,                                      // bottom: 1 x 3, 3 x 1
        0x00, 0x00, 0x00, 0x1E,                    // delay 0, next at 30
        0x00,                                      // forced start
        0x03, 0x32, 0x10,                          // palette indices
        0x04, 0xFF, 0xF0,                          // contrasts
        0x05, 0x01, 0x00, 0x13, 0x00, 0x80, 0x09,  // x 16..19, y 8..9
        0x06, 0x00, 0x04, 0x00, 0x05,              // fields at 4 and 5
        0xFF,                                      //
        0x00, 0x3E, 0x00, 0x1E, 0x02, 0xFF,        // delay 62, its own offset, stop
    };
    EXPECT_EQ(u.bytes, expected);
    EXPECT_EQ(u.topField, 4u);
    EXPECT_EQ(u.bottomField, 5u);
    // The 4-byte header and two field bytes put the first sequence at 6; its 24 bytes put the
    // second at 30.
    EXPECT_EQ(u.sequences, (std::vector<u32>{6, 30}));
}

// The extended form: 32-bit size and offsets, a full-layer area in 11 bits,
// CHG_COLCON data, three sequences chained to the last one's own offset.
TEST(SpuUnitWriter, ExtendedUnitReadsBack) {
    Bitmap bitmap(1920, 1080, 0);
    bitmap.Fill(100, 900, 1700, 120, 1).Fill(120, 920, 300, 40, 2);
    const std::vector<spuunit::LineControl> lines = {
        {900, 959, {{0, {1, 2, 3, 4}, {15, 14, 13, 0}}, {960, {5, 6, 7, 8}, {8, 8, 8, 8}}}},
        {960, 1019, {{100, {9, 10, 11, 12}, {1, 2, 3, 4}}}},
    };
    const spuunit::BuiltUnit u = spuunit::Unit(Form::kExtended)
                                     .PixelData(bitmap)
                                     .Add(std::move(Sequence(0)
                                                        .SetColour({1, 2, 3, 0})
                                                        .SetContrast({15, 15, 15, 0})
                                                        .SetDisplayArea(0, 1919, 0, 1079)
                                                        .SetPixelDataAddresses()
                                                        .ChangeColourContrast(lines)
                                                        .Start()))
                                     .Add(std::move(Sequence(10).SetColour({4, 5, 6, 7})))
                                     .Add(std::move(Sequence(200).Stop()))
                                     .Build();
    // Read itself checks the size, the chaining and the end of the unit, so the expectations below
    // concern the contents.
    const ReadUnit r = Read(u.bytes);
    EXPECT_EQ(r.form, Form::kExtended);
    ASSERT_EQ(r.sequences.size(), 3u);
    EXPECT_EQ(r.firstSequence, u.sequences[0]);
    EXPECT_EQ(r.sequences[2].next, r.sequences[2].offset);
    EXPECT_EQ((std::vector<u16>{r.sequences[0].delay, r.sequences[1].delay, r.sequences[2].delay}),
              (std::vector<u16>{0, 10, 200}));
    const Commands& c = r.sequences[0].commands;
    EXPECT_EQ(c.display, (std::vector<u8>{1}));
    EXPECT_EQ(c.colour, 0x1230);
    EXPECT_EQ(c.contrast, 0xFFF0);
    EXPECT_EQ(c.area, (std::array<u32, 4>{0, 1919, 0, 1079}));
    ASSERT_TRUE(c.addresses);
    // The top field follows the 10-byte header. The command's offsets are 16 bits wide in this
    // form too, so both fields have to start below 65536.
    EXPECT_EQ(*c.addresses, (std::array<u32, 2>{10, u.bottomField}));
    EXPECT_EQ(DecodeFields(u.bytes, (*c.addresses)[0], (*c.addresses)[1], 1920, 1080), bitmap);
    const Bytes lineControl = {
        0x03, 0x84, 0x23, 0xBF,              // lines 900..959, 2 points
        0x00, 0x00, 0x12, 0x34, 0xFE, 0xD0,  // column 0
        0x03, 0xC0, 0x56, 0x78, 0x88, 0x88,  // column 960
        0x03, 0xC0, 0x13, 0xFB,              // lines 960..1019, 1 point
        0x00, 0x64, 0x9A, 0xBC, 0x12, 0x34,  // column 100
        0x0F, 0xFF, 0xFF, 0xFF,              // end
    };
    EXPECT_EQ(c.lineControl, lineControl);
    EXPECT_EQ(r.sequences[1].commands.colour, 0x4567);
    EXPECT_EQ(r.sequences[2].commands.display, (std::vector<u8>{2}));
}

TEST(SpuUnitWriter, RefusesWhatDoesNotFit) {
    Sequence s;
    // 2048 is the first value that 11 bits cannot hold, and 16 the first that a nibble cannot.
    EXPECT_THROW(s.SetDisplayArea(0, 2048, 0, 10), std::invalid_argument);
    EXPECT_THROW(s.SetColour({16, 0, 0, 0}), std::invalid_argument);
    // A line range without a change point is refused, and so is one with nine.
    EXPECT_THROW(s.ChangeColourContrast({{0, 1, {}}}), std::invalid_argument);
    EXPECT_THROW(s.ChangeColourContrast({{0, 1, std::vector<spuunit::ChangePoint>(9)}}),
                 std::invalid_argument);
    const Bytes bad = {0, 1, 4};
    spuunit::NibbleWriter out;
    EXPECT_THROW(spuunit::EncodeLine(bad.data(), 3, out), std::invalid_argument);
    // A standard unit past 64 KiB.
    Bitmap noisy(720, 400);
    // No two neighbours are equal, so each pixel costs a nibble: 720 x 400 / 2 = 144000 bytes,
    // more than a 16-bit size can state.
    for (u32 i = 0; i < noisy.pixels.size(); ++i) noisy.pixels[i] = static_cast<u8>(i & 3);
    EXPECT_THROW(spuunit::DisplayUnit(noisy, 0, 0, {}, {}, 1), std::invalid_argument);
    // The same dimensions in a single value fit, as each row shrinks to a two-byte end-of-line
    // code, 800 bytes in all.
    EXPECT_NO_THROW(spuunit::DisplayUnit(Bitmap(720, 400), 0, 0, {}, {}, 1));
}

// spumux's units of images with runs of every code length: the bitmap, area,
// colours, contrasts and stop delay read from each, built again here, give
// spumux's bytes.
TEST(SpuUnitWriter, SameBytesAsSpumux) {
    const std::string dir = media::Scratch().path();
    const std::string av = dir + "/spu_writer_av.mpg";
    media::MakeWithFfmpeg(
        "-f lavfi -i testsrc=duration=1:size=720x480:rate=30000/1001 -c:v mpeg2video -f dvd", av);
    const char* images[] = {
        "drawbox=x=40:y=100:w=270:h=30:color=white:t=fill,drawbox=x=45:y=102:w=3:h=20:color=red:t=fill,"
        "drawbox=x=60:y=104:w=10:h=20:color=blue:t=fill,drawbox=x=80:y=104:w=40:h=20:color=red:t=fill,"
        "drawbox=x=130:y=104:w=100:h=20:color=blue:t=fill,drawbox=x=300:y=104:w=8:h=10:color=red:t=fill",
        "drawbox=x=10:y=300:w=690:h=5:color=white:t=fill,drawbox=x=510:y=300:w=100:h=2:color=red:t=fill,"
        "drawbox=x=600:y=302:w=90:h=3:color=green:t=fill",
    };
    int n = 0;
    for (const char* boxes : images) {
        const std::string name = dir + "/spu_writer_" + std::to_string(n++);
        media::MakeWithFfmpeg("-f lavfi -i color=c=black:s=720x480,format=rgb24," + std::string(boxes) +
                                  ",colorkey=color=black:similarity=0.01:blend=0 -frames:v 1",
                              name + ".png");
        // The temporary stream is destroyed at the end of this statement, which writes out and
        // closes the file before spumux reads it.
        std::ofstream(name + ".xml") << "<subpictures format=\"NTSC\"><stream><spu start=\"00:00:00.20\" "
                                        "end=\"00:00:00.90\" image=\""
                                     << name << ".png\"/></stream></subpictures>\n";
        media::MakeWith("spumux", "-s 0 '" + name + ".xml' <'" + av + "' >'" + name + ".mpg'", name + ".mpg");
        const Bytes spumux = mpegdemux::Extract(name + ".mpg", dir, 0xBD, 0x20);
        const ReadUnit r = Read(spumux);
        ASSERT_EQ(r.sequences.size(), 2u) << boxes;
        const Commands& show = r.sequences[0].commands;
        // The four values are dereferenced below, and reading an empty optional is undefined.
        ASSERT_TRUE(show.area && show.addresses && show.colour && show.contrast) << boxes;
        const auto [xStart, xEnd, yStart, yEnd] = *show.area;
        // The area's ends are inclusive, hence the + 1: 16..19 is four pixels wide.
        const Bitmap bitmap = DecodeFields(spumux, (*show.addresses)[0], (*show.addresses)[1],
                                           xEnd - xStart + 1, yEnd - yStart + 1);
        // Splits a command's word, highest nibble first: 0x1230 becomes {1, 2, 3, 0}.
        auto nibbles = [](u16 w) {
            return Nibbles{static_cast<u8>(w >> 12), static_cast<u8>(w >> 8 & 15),
                           static_cast<u8>(w >> 4 & 15), static_cast<u8>(w & 15)};
        };
        // The pixels and settings come from spumux's own unit, so equal bytes mean that run
        // splitting, padding, command order and offsets agree. The last argument asks for a forced
        // start when 0x00 is the sequence's only display command.
        const spuunit::BuiltUnit ours =
            spuunit::DisplayUnit(bitmap, static_cast<u16>(xStart), static_cast<u16>(yStart),
                                 nibbles(*show.colour), nibbles(*show.contrast), r.sequences[1].delay,
                                 Form::kStandard, show.display == std::vector<u8>{0});
        EXPECT_EQ(ours.bytes, spumux) << boxes;
    }
}

}  // namespace
