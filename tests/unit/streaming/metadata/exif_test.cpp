/*
 * Builds small JPEG files in memory, each with an APP1 segment around a TIFF block, and checks
 * what ReadExif takes from them and what it logs. A test fills the directories of an ExifFile;
 * data stored outside an entry gets a placeholder value until build() lays the file out and swaps
 * in real offsets. The malformed cases spoil the directories before build(), while the header
 * cases change the finished bytes. Several tests seed the record or the buffer with old values
 * first, so that a field that was reset can be told from one left alone.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "byte_builder.h"
#include "recorders/log_capture.h"
#include "streaming/metadata/parsers.h"

using cds::MetadataExif;
using cds::media::ReadExif;

namespace {

// One IFD entry as written: the value field holds an offset, a short text
// or a 16-bit value in its first two bytes.
struct Tag {
    u16 tag;
    u16 type;
    // Written as given and never checked against the data, so a case can claim more bytes than it
    // stores. For texts it includes the NUL: "Cam" has count 4.
    u32 count;
    u32 value;            // used when `inline_` is empty
    std::string inline_;  // up to four bytes stored in the value field
};

// A JPEG whose APP1 holds a TIFF block with IFD0 (and its EXIF directory)
// and optionally IFD1 with a thumbnail, all offsets computed.
struct ExifFile {
    // Set this before calling rational(), which encodes its blob at once in the order in force. A
    // later change would leave old blobs in the other order than the directories.
    bool big = false;
    std::vector<Tag> ifd0;  // an 0x8769 entry is added when exif is not empty
    std::vector<Tag> exif;
    std::vector<Tag> ifd1;
    std::vector<u8> thumbnail;  // placed after the directories; 0x0201/0x0202 point at it
    std::string order;          // override of "II"/"MM"

    // Out-of-line data (texts, rationals) go into a data area after the
    // directories; a Tag whose value is kData + i points at blob i.
    std::vector<std::vector<u8>> data;
    // Lies far above the offsets of these small files, so a placeholder cannot be mistaken for a
    // real offset. Blob 2 is 0xDA7A0002, for example.
    static constexpr u32 kData = 0xDA7A0000;

    // Sizes everything first, then writes in the same order: IFD0, EXIF directory, IFD1, blobs,
    // thumbnail. The offsets hold only while the writes below keep to that order.
    std::vector<u8> build(std::size_t padTo = 0) const {
        Bytes out;
        // These are the start-of-image and APP1 markers, with the segment length left at zero. The
        // TIFF block starts after "Exif" and its two zeros, at byte 12 of the file.
        out.u8s({0xFF, 0xD8, 0xFF, 0xE1, 0, 0}).text("Exif").u8s({0, 0});
        out.text(order.empty() ? (big ? "MM" : "II") : order);
        // From here on numbers follow the chosen order; the bytes before it are the same for both.
        out.big = big;
        out.u16v(42).u32v(8);
        // A directory is a two-byte entry count, twelve bytes per entry and a four-byte link to
        // the next one, so six entries take 2 + 72 + 4 = 78 bytes.
        auto dirSize = [](std::size_t n) { return 2 + 12 * n + 4; };
        std::vector<Tag> zero = ifd0;
        if (!exif.empty()) zero.push_back({0x8769, 4, 1, 0, ""});
        std::vector<Tag> one = ifd1;
        const bool thumb = !thumbnail.empty();
        // The thumbnail entries join the copy before any size is taken, as they move everything
        // behind IFD1. They come after the test's own IFD1 entries, with start 0 to be filled in
        // by writeDir.
        if (thumb) {
            one.push_back({0x0201, 4, 1, 0, ""});
            one.push_back({0x0202, 4, 1, static_cast<u32>(thumbnail.size()), ""});
        }
        // Offsets count from the TIFF header, not from the file's start. For Camera() the
        // directories land at 8, 86 and 176 and the blobs start at 230; the thumbnail follows at
        // 299, which is byte 311 of the file.
        const u32 ifd0At = 8;
        const u32 exifAt = ifd0At + static_cast<u32>(dirSize(zero.size()));
        const u32 ifd1At = exifAt + (exif.empty() ? 0 : static_cast<u32>(dirSize(exif.size())));
        u32 dataAt = ifd1At + (one.empty() ? 0 : static_cast<u32>(dirSize(one.size())));
        std::vector<u32> dataOffsets;
        for (const auto& d : data) {
            dataOffsets.push_back(dataAt);
            dataAt += static_cast<u32>(d.size());
        }
        const u32 thumbAt = dataAt;
        // Takes the tags by value, so filling in offsets changes neither the caller's list nor the
        // ExifFile, and build() can stay const.
        auto writeDir = [&](std::vector<Tag> tags, u32 next) {
            out.u16v(tags.size());
            for (auto& t : tags) {
                // Only a zero is filled in. A pointer the test set itself, such as 0x7FFFFFF0,
                // goes out unchanged.
                if (t.tag == 0x8769 && t.value == 0) t.value = exifAt;
                if (t.tag == 0x0201 && thumb && t.value == 0) t.value = thumbAt;
                out.u16v(t.tag).u16v(t.type).u32v(t.count);
                // Texts of up to four bytes sit in the value field itself, padded with NULs. A
                // count of 0 also comes here and leaves the field all zero.
                if (!t.inline_.empty() || (t.type == 2 && t.count <= 4)) {
                    std::string v = t.inline_;
                    v.resize(4, '\0');
                    out.text(v);
                } else if (t.type == 3) {
                    // A 16-bit value takes the first two bytes of the field in both orders.
                    // Written as a u32 in MM, a 6 would be 00 00 00 06 and its first half would
                    // read as 0.
                    out.u16v(t.value).u16v(0);
                } else {
                    u32 v = t.value;
                    // Swaps a placeholder for its blob's offset. Numbers above kData that match no
                    // blob pass through, which lets a case write 0xFFFFFFF8 as a bad offset.
                    if (v >= kData && v - kData < dataOffsets.size()) v = dataOffsets[v - kData];
                    out.u32v(v);
                }
            }
            out.u32v(next);
        };
        // IFD0's link leads to IFD1, or is 0 to end the chain. The EXIF directory is reached
        // through its 0x8769 entry instead.
        writeDir(zero, one.empty() ? 0 : ifd1At);
        if (!exif.empty()) writeDir(exif, 0);
        if (!one.empty()) writeDir(one, 0);
        for (const auto& d : data) out.raw(d);
        out.raw(thumbnail);
        if (out.size() < padTo) out.zeros(padTo - out.size());
        return out.b;
    }
    // Adds an out-of-line blob and returns the value that points at it.
    u32 blob(std::vector<u8> bytes) {
        data.push_back(std::move(bytes));
        return kData + static_cast<u32>(data.size() - 1);
    }
    u32 text(const std::string& s) { return blob(std::vector<u8>(s.begin(), s.end())); }
    u32 rational(u32 num, u32 den) {
        Bytes b;
        b.big = big;
        b.u32v(num).u32v(den);
        return blob(b.b);
    }
};

// Needs n of at least 2 for the FF D8 start bytes. The 0x55 filler makes lost or shifted bytes
// show in a comparison.
std::vector<u8> Thumb(std::size_t n) {
    std::vector<u8> t(n, 0x55);
    t[0] = 0xFF;
    t[1] = 0xD8;
    return t;
}

// Gives one well-formed file covering inline and out-of-line texts, 16-bit values and both kinds
// of rational. The two orientations differ, 6 in IFD0 and 8 in IFD1, so a mix-up of the
// directories shows.
ExifFile Camera(bool big) {
    ExifFile f;
    f.big = big;
    const std::string title("A title", 8);  // seven letters and the NUL
    f.ifd0 = {{0x010E, 2, 8, f.text(title), ""},
              {0x010F, 2, 4, 0, "Cam"},
              {0x0110, 2, 9, f.text(std::string("Model 10", 9)), ""},
              {0x0112, 3, 1, 6, ""},
              {0x0132, 2, 20, f.text(std::string("2026:12:31 23:59:58", 20)), ""}};
    // The shutter speed has type 10, a signed rational: -7 is stored as 0xFFFFFFF9 and must come
    // back as "-7/1". The aperture's zero denominator must come out as the text "5/0". The ISO
    // entry has count 2, and its first value, 100, is the one expected.
    f.exif = {{0x829A, 5, 1, f.rational(1, 250), ""},
              {0x829D, 5, 1, f.rational(28, 10), ""},
              {0x8822, 3, 1, 3, ""},
              {0x8827, 3, 2, 100, ""},
              {0x9201, 10, 1, f.rational(static_cast<u32>(-7), 1), ""},
              {0x9202, 5, 1, f.rational(5, 0), ""},
              {0x9209, 3, 1, 0x10, ""}};
    f.ifd1 = {{0x0103, 3, 1, 6, ""}, {0x0112, 3, 1, 8, ""}};
    f.thumbnail = Thumb(300);
    return f;
}

TEST(ExifTest, ReadsTextsRationalsAndThumbnailInBothByteOrders) {
    for (bool big : {false, true}) {
        SCOPED_TRACE(big ? "MM" : "II");
        const auto file = Camera(big).build();
        MetadataExif x;
        std::vector<u8> buf(300, 0);
        ReadExif(file, &x, buf.data(), 300);
        EXPECT_EQ(x.title, std::string("A title", 8));
        // The stored NUL stays in the record's texts, so the expected strings are built with a
        // length that includes it.
        EXPECT_EQ(x.cameraMaker, std::string("Cam", 4));
        EXPECT_EQ(x.cameraModel, std::string("Model 10", 9));
        EXPECT_EQ(x.dateTime, std::string("2026:12:31 23:59:58", 20));
        EXPECT_EQ(x.orientation, 6);
        EXPECT_EQ(x.exposureTime, "1/250 seconds");
        EXPECT_EQ(x.fNumber, "28/10");
        EXPECT_EQ(x.exposureProgram, "Aperture Priority");
        EXPECT_EQ(x.isoSpeed, "100");
        EXPECT_EQ(x.shutterSpeed, "-7/1");
        EXPECT_EQ(x.aperture, "5/0");
        EXPECT_EQ(x.flash, "Flash Fired");
        EXPECT_TRUE(x.thumbnailIsJpeg);
        EXPECT_EQ(x.thumbnailOrientation, 8);
        EXPECT_TRUE(x.hasThumbnail);
        EXPECT_EQ(x.thumbnailSize, 300u);
        EXPECT_EQ(buf, Thumb(300));
    }
}

// Program 3 is covered by Camera(). Flash 0x10 has its lowest bit clear and still reads as fired,
// so the text depends on the whole value, and programs 0 and 9 give the same text as 8.
TEST(ExifTest, FlashAndExposureProgramTexts) {
    const struct {
        u16 tag;
        u32 value;
        std::string want;
    } cases[] = {
        {0x9209, 0, "Flash Off"},        {0x9209, 1, "Flash Fired"},      {0x9209, 0x10, "Flash Fired"},
        {0x8822, 0, "Landscape Mode"},   {0x8822, 1, "Manual Control"},   {0x8822, 2, "Program Normal"},
        {0x8822, 4, "Shutter Priority"}, {0x8822, 5, "Program Creative"}, {0x8822, 6, "Program Active"},
        {0x8822, 7, "Portrait Mode"},    {0x8822, 8, "Landscape Mode"},   {0x8822, 9, "Landscape Mode"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.tag) + "=" + std::to_string(c.value));
        ExifFile f;
        f.ifd0 = {{0x0112, 3, 1, 1, ""}};
        f.exif = {{c.tag, 3, 1, c.value, ""}};
        MetadataExif x;
        ReadExif(f.build(), &x, nullptr, 0);
        EXPECT_EQ(c.tag == 0x9209 ? x.flash : x.exposureProgram, c.want);
    }
}

// A thumbnail is taken whole or not at all: 200 bytes fit a capacity of 200, 201 do not. A
// capacity of -1 must refuse even 10 bytes, though as an unsigned number it would be huge.
TEST(ExifTest, ThumbnailCapacityAndStartBytes) {
    const struct {
        const char* name;
        std::vector<u8> thumb;
        int capacity;
        bool copied;
    } cases[] = {
        {"exactly the capacity", Thumb(200), 200, true},
        {"one byte more", Thumb(201), 200, false},
        {"negative capacity", Thumb(10), -1, false},
        {"no start of image", std::vector<u8>(50, 0x11), 100, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExifFile f;
        f.ifd0 = {{0x0112, 3, 1, 1, ""}};
        f.thumbnail = c.thumb;
        MetadataExif x;
        // The 77 and the 0xEE filler must survive a refusal, which is also silent in the log.
        x.thumbnailSize = 77;
        std::vector<u8> buf(300, 0xEE);
        LogCapture log;
        ReadExif(f.build(), &x, buf.data(), c.capacity);
        EXPECT_EQ(x.hasThumbnail, c.copied);
        EXPECT_EQ(x.thumbnailSize, c.copied ? c.thumb.size() : 77u);
        EXPECT_EQ(buf[0], c.copied ? 0xFF : 0xEE);
        EXPECT_EQ(log.text(), "");
    }
}

// Each malformed case logs its line (or nothing) and stops where it should:
// the fields before the fault stay, the faulty one is empty, later ones and
// the thumbnail are not read.
TEST(ExifTest, MalformedDirectoriesEndTheParse) {
    struct Case {
        const char* name;
        std::function<void(ExifFile&)> spoil;
        const char* line;  // "" for a quiet end
        bool makerRead;    // the entry after the spoiled one
        bool exifRead;
        bool thumbnail;
    };
    const Case cases[] = {
        {"title out of the file",
         [](ExifFile& f) {
             // The count of 40 is above four, so the value is written as an offset, and being
             // below kData it goes out as it is.
             f.ifd0[0] = {0x010E, 2, 40, 0x7FFFFF00, ""};
         },
         "Malformed TIFF title entry: fileSize", false, false, false},
        {"software count past the end",
         [](ExifFile& f) {
             // Here the offset is valid and the count is not. Summed in 32 bits from the file's
             // start, 12 + 8 + 0xFFFFFFF0 would wrap round to 4 and seem to lie inside.
             f.ifd0[0] = {0x0131, 2, 0xFFFFFFF0u, 8, ""};
         },
         "Malformed TIFF artist entry: fileSize", false, false, false},
        {"short date",
         [](ExifFile& f) {
             f.ifd0[0] = {0x0132, 2, 3, 0, "ab"};
         },
         "Malformed TIFF title entry: Image creation time too small", false, false, false},
        {"exif pointer out of the file",
         [](ExifFile& f) {
             // build() still appends the right pointer after this one, so exifRead being false
             // shows that the parse did not go on to it.
             f.ifd0.push_back({0x8769, 4, 1, 0x7FFFFFF0, ""});
         },
         "Malformed TIFF EXIF entry: fileSize", true, false, false},
        {"rational out of the file",
         [](ExifFile& f) {
             // Adding a rational's eight bytes to this offset gives 0 in 32 bits.
             f.exif[0] = {0x829A, 5, 1, 0xFFFFFFF8u, ""};
         },
         "", true, false, false},
        {"thumbnail start out of the file",
         [](ExifFile& f) {
             f.ifd1.push_back({0x0201, 4, 1, 0x7FFFFFF0, ""});
         },
         "Malformed TIFF thumbnail SOI entry: fileSize", true, true, false},
        {"thumbnail length out of the file",
         [](ExifFile& f) {
             f.ifd1.push_back({0x0202, 4, 1, 0x7FFFFFF0, ""});
         },
         "Malformed TIFF thumbnail length entry: fileSize", true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExifFile f;
        f.ifd0 = {{0x010E, 2, 4, 0, "abc"}, {0x010F, 2, 4, 0, "Cam"}};
        f.exif = {{0x829A, 5, 1, f.rational(1, 60), ""}};
        f.ifd1 = {{0x0103, 3, 1, 6, ""}};
        c.spoil(f);
        // The spoiled IFD1 entries stand before the real thumbnail's.
        f.thumbnail = Thumb(20);
        const auto file = f.build();
        MetadataExif x;
        x.title = "old";
        LogCapture log;
        std::vector<u8> buf(64);
        ReadExif(file, &x, buf.data(), 64);
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        } else {
            EXPECT_EQ(log.text(), "");
        }
        EXPECT_EQ(x.cameraMaker == std::string("Cam", 4), c.makerRead);
        EXPECT_EQ(x.exposureTime == "1/60 seconds", c.exifRead);
        EXPECT_EQ(x.hasThumbnail, c.thumbnail);
    }
}

// The changes use fixed positions in the built file: the marker at byte 3, "Exif" at 6, the byte
// order at 12 and the little-endian offset of IFD0 at 16. The last case sets that offset to 128 -
// 13 = 115, which is byte 127 of the file, so only half of the entry count is inside.
TEST(ExifTest, HeaderTests) {
    const struct {
        const char* name;
        std::function<void(std::vector<u8>&)> change;
        const char* line;
        bool read;
    } cases[] = {
        {"lower-case marker letters", [](std::vector<u8>& b) { std::memcpy(&b[6], "eXiF", 4); }, "", true},
        {"JFIF first", [](std::vector<u8>& b) { b[3] = 0xE0; }, "", false},
        {"lower-case byte order", [](std::vector<u8>& b) { std::memcpy(&b[12], "ii", 2); },
         "TIFF header: Invalid endianess", false},
        {"mixed byte order", [](std::vector<u8>& b) { std::memcpy(&b[12], "IM", 2); },
         "TIFF header: Invalid endianess", false},
        {"IFD0 past the end",
         [](std::vector<u8>& b) { b[16] = 0xF0, b[17] = 0xFF, b[18] = 0xFF, b[19] = 0x7F; }, "", false},
        {"IFD0 inside but its table past the end",
         [](std::vector<u8>& b) { b[16] = static_cast<u8>(b.size() - 13); }, "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ExifFile f;
        f.ifd0 = {{0x010F, 2, 4, 0, "Cam"}, {0x0112, 3, 1, 3, ""}};
        auto file = f.build(128);
        c.change(file);
        MetadataExif x;
        // Both seeds must be cleared even when the header is refused; only the file that is read
        // sets the orientation to 3.
        x.orientation = 9;
        x.hasThumbnail = true;
        LogCapture log;
        ReadExif(file, &x, nullptr, 0);
        EXPECT_EQ(log.text().find(c.line) != std::string::npos, true) << log.text();
        EXPECT_EQ(x.cameraMaker == std::string("Cam", 4), c.read);
        EXPECT_EQ(x.orientation, c.read ? 3 : 0);
        EXPECT_FALSE(x.hasThumbnail);
    }
}

// An entry with count 0 empties its field, while a field with no entry in the file keeps its old
// text.
TEST(ExifTest, FieldsOfAnEarlierFileStayAndAZeroCountEmpties) {
    ExifFile f;
    f.ifd0 = {{0x010F, 2, 0, 0, ""}};
    MetadataExif x;
    x.cameraMaker = "old maker";
    x.cameraModel = "old model";
    ReadExif(f.build(), &x, nullptr, 0);
    EXPECT_EQ(x.cameraMaker, "");
    EXPECT_EQ(x.cameraModel, "old model");
}

}  // namespace
