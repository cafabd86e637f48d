/*
 * Builds ASF files in memory and checks what ReadAsf puts into a MetadataASF. The builders nest:
 * Properties, Codecs, Content, Extended and Branding lay out a body, Object puts the GUID and size
 * in front, and File wraps the children in a header object followed by padding. Tests pass the
 * bytes together with a picture buffer and its capacity, then check fields and log lines. The last
 * test instead writes files to a temporary root, reads them by path and compares the picture bytes
 * with exiftool's.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_builder.h"
#include "oracles/library_tags.h"
#include "recorders/log_capture.h"
#include "runtime/temp_root.h"
#include "streaming/metadata/parsers.h"

using cds::MetadataASF;
using cds::media::ReadAsf;

namespace {

// GUIDs in file order.
const std::vector<u8> kHeader{0x30, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                              0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const std::vector<u8> kFileProperties{0xA1, 0xDC, 0xAB, 0x8C, 0x47, 0xA9, 0xCF, 0x11,
                                      0x8E, 0xE4, 0x00, 0xC0, 0x0C, 0x20, 0x53, 0x65};
const std::vector<u8> kCodecList{0x40, 0x52, 0xD1, 0x86, 0x1D, 0x31, 0xD0, 0x11,
                                 0xA3, 0xA4, 0x00, 0xA0, 0xC9, 0x03, 0x48, 0xF6};
// Differs from kHeader in its first byte alone (0x33 against 0x30), so a comparison that skipped
// that byte would confuse the two.
const std::vector<u8> kContent{0x33, 0x26, 0xB2, 0x75, 0x8E, 0x66, 0xCF, 0x11,
                               0xA6, 0xD9, 0x00, 0xAA, 0x00, 0x62, 0xCE, 0x6C};
const std::vector<u8> kExtended{0x40, 0xA4, 0xD0, 0xD2, 0x07, 0xE3, 0xD2, 0x11,
                                0x97, 0xF0, 0x00, 0xA0, 0xC9, 0x5E, 0xA8, 0x50};
const std::vector<u8> kBranding{0xFA, 0xB3, 0x11, 0x22, 0x23, 0xBD, 0xD2, 0x11,
                                0xB4, 0xB7, 0x00, 0xA0, 0xC9, 0x55, 0xFC, 0x6E};
// Matches none of the identifiers above, so a reader has to step over such an object by its size.
const std::vector<u8> kOther(16, 0x42);

// The size field counts the whole object: 16 bytes of GUID, 8 of size, then the body. A 3-byte
// body gives 27.
std::vector<u8> Object(const std::vector<u8>& guid, const std::vector<u8>& body) {
    Bytes b;
    b.raw(guid).u64v(24 + body.size()).raw(body);
    return b.b;
}

// A header object with its children, and data after it so that the header
// ends well before the file does.
std::vector<u8> File(const std::vector<std::vector<u8>>& children, std::size_t tail = 64) {
    Bytes body;
    for (const auto& c : children) body.raw(c);
    Bytes b;
    // 30 is the fixed part of the header: 16 for the GUID, 8 for the size, 4 for the child count
    // and 2 further bytes. The first child therefore starts at offset 30, which the bounds test
    // relies on. The tail is not counted in the size.
    b.raw(kHeader).u64v(30 + body.size()).u32v(children.size()).u8s({1, 2}).raw(body.b).zeros(tail);
    return b.b;
}

// The duration is stored in units of 100 nanoseconds. The tests expect it divided by ten and cut
// to a whole number, so 100 becomes 10.
std::vector<u8> Properties(u64 playDuration, u32 maxBitrate) {
    Bytes b;
    b.zeros(40).u64v(playDuration).zeros(28).u32v(maxBitrate);
    return Object(kFileProperties, b.b);
}

// In these tests type 2 marks an audio codec and type 1 a video codec; other types must leave both
// sets of fields alone.
struct Codec {
    u16 type;
    std::string name, description;
    std::vector<u8> info;
};
std::vector<u8> Codecs(const std::vector<Codec>& list) {
    Bytes b;
    b.zeros(16).u32v(list.size());
    for (const auto& c : list) {
        // Name and description lengths count characters, not bytes, and the text carries no
        // closing zero. The info length below is in bytes. The name's size equals its UTF-16
        // length only for plain ASCII text.
        b.u16v(c.type).u16v(c.name.size()).raw(Utf16(c.name, false));
        b.u16v(c.description.size()).raw(Utf16(c.description, false));
        b.u16v(c.info.size()).raw(c.info);
    }
    return Object(kCodecList, b.b);
}

std::vector<u8> Content(const std::vector<std::string>& five) {
    Bytes b;
    std::vector<std::vector<u8>> texts;
    for (const auto& t : five) texts.push_back(t.empty() ? std::vector<u8>{} : Utf16(t));
    for (const auto& t : texts) b.u16v(t.size());
    for (const auto& t : texts) b.raw(t);
    return Object(kContent, b.b);
}

// Raw bytes rather than strings, so that a test can supply an empty name or a binary picture
// value.
struct Descriptor {
    std::vector<u8> name;
    std::vector<u8> value;
};
std::vector<u8> Extended(const std::vector<Descriptor>& list) {
    Bytes b;
    b.u16v(list.size());
    // Both lengths are in bytes, and the type field between them is written as 0 even for picture
    // values. The 16-bit length limits a value to 65535 bytes.
    for (const auto& d : list) b.u16v(d.name.size()).raw(d.name).u16v(0).u16v(d.value.size()).raw(d.value);
    return Object(kExtended, b.b);
}

// Unlike the other texts here, the two addresses are single-byte text, each behind a 32-bit length
// and without a closing zero added.
std::vector<u8> Branding(u32 type, const std::vector<u8>& image, const std::string& banner,
                         const std::string& copyright) {
    Bytes b;
    b.u32v(type)
        .u32v(image.size())
        .raw(image)
        .u32v(banner.size())
        .text(banner)
        .u32v(copyright.size())
        .text(copyright);
    return Object(kBranding, b.b);
}

// Not a decodable image: the distinct first byte shows that copying began at the start of the data
// and not in the text before it. n must be at least 1.
std::vector<u8> Png(std::size_t n) {
    std::vector<u8> p(n, 0x33);
    p[0] = 0x89;
    return p;
}

// A WM/Picture value as writers lay it out: type byte, length, MIME type and
// description in UTF-16 with their zero units, then the data.
std::vector<u8> PictureValue(const std::string& mime, const std::vector<u8>& data) {
    Bytes b;
    // The length covers the image data alone, not the two texts. The leading 3 is not what
    // pictureType reports: with the same 3, the cases below expect 4 for png, 2 for jpeg and 3 for
    // gif.
    b.u8s({3}).u32v(data.size()).raw(Utf16(mime)).raw(Utf16("")).raw(data);
    return b.b;
}

TEST(AsfTest, ReadsTheHeaderObjects) {
    // The unknown object sits between known ones, so the codec list is reached only if it is
    // skipped correctly. Two audio codecs are listed to show which one is kept.
    const auto file = File({Properties(1234567891, 192000), Object(kOther, {1, 2, 3}),
                            Codecs({{2, "First", "a", {1, 2}},
                                    {1, "Video", "v", {9}},
                                    {2, "WMA 9", "desc", {5, 6, 7}},
                                    {0xFFFF, "odd", "", {}}}),
                            Content({"Title", "Author", "(c)", "About", "R"}),
                            Extended({{Utf16("WM/Year"), Utf16("2001")},
                                      {Utf16("WM/TrackNumber"), Utf16("7")},
                                      {Utf16("WM/Genre"), Utf16("Jazz")}})});
    MetadataASF x;
    ReadAsf(file, &x, nullptr, 0);
    EXPECT_EQ(x.duration, 123456789u);
    EXPECT_EQ(x.maxBitrate, 192000u);
    // The later audio entry replaces "First", and the 0xFFFF entry after it changes nothing.
    EXPECT_EQ(x.audioCodecName, U16("WMA 9", false));
    EXPECT_EQ(x.audioCodecDescription, U16("desc", false));
    EXPECT_EQ(x.audioCodecInfo,
              std::u16string(1, char16_t(5 | 6 << 8)));  // an odd byte field drops its last byte
    EXPECT_EQ(x.videoCodecName, U16("Video", false));
    // Content texts keep the closing zero unit they have in the file, whereas the codec names
    // above were stored without one.
    EXPECT_EQ(x.title, U16("Title"));
    EXPECT_EQ(x.author, U16("Author"));
    EXPECT_EQ(x.copyright, U16("(c)"));
    EXPECT_EQ(x.description, U16("About"));
    EXPECT_EQ(x.rating, U16("R"));
    EXPECT_EQ(x.year, U16("2001"));
    EXPECT_EQ(x.trackNumber, U16("7"));
    EXPECT_EQ(x.genre, U16("Jazz"));
    EXPECT_FALSE(x.hasPicture);
}

TEST(AsfTest, DuplicatesAndKeywordPrefixes) {
    // The first file properties win, giving 100 / 10 = 10. For content the title decides: the
    // first object leaves it empty, the second fills it with T2, and the third is then ignored.
    // Among descriptors a later match overwrites an earlier one.
    const auto file = File({Properties(100, 1), Properties(900, 9), Content({"", "first", "", "", ""}),
                            Content({"T2", "second", "", "", ""}), Content({"T3", "third", "", "", ""}),
                            Extended({{Utf16("WM/Yearly"), Utf16("y")},
                                      {Utf16("wm/genre"), Utf16("g")},
                                      {Utf16("WM/GenreID"), Utf16("gid")},
                                      {{}, Utf16("empty")},
                                      {Utf16("Other"), Utf16("zzz")}})});
    MetadataASF x;
    LogCapture log;
    ReadAsf(file, &x, nullptr, 0);
    EXPECT_EQ(x.duration, 10u);
    EXPECT_EQ(x.maxBitrate, 1u);
    EXPECT_TRUE(log.contains("\tDuplicate FileProperties object seen. Ignoring it"));
    EXPECT_EQ(x.author, U16("second"));  // an empty title does not block the next one
    EXPECT_EQ(x.year, U16("empty"));     // WM/Yearly, then the empty name, both as WM/Year
    EXPECT_EQ(x.genre, U16("gid"));      // WM/GenreID has WM/Genre as its prefix
}

TEST(AsfTest, PicturesFromTheExtendedContentAndTheBranding) {
    const struct {
        const char* name;
        std::vector<std::vector<u8>> children;
        unsigned capacity;
        bool has;
        // Type and size are checked even when has is false. The oversized banner has already set
        // its type to 2 although its size stays 0.
        u32 type, size;
        const char* line;
    } cases[] = {
        {"WM/Picture png",
         {Extended({{Utf16("WM/Picture"), PictureValue("image/png", Png(40))}})},
         100,
         true,
         4,
         40,
         ""},
        {"then branding is a duplicate",
         {Extended({{Utf16("WM/Picture"), PictureValue("image/JPEG", Png(40))}}),
          Branding(3, Png(8), "b", "c")},
         100,
         true,
         2,
         40,
         "\tDuplicate BrandingObject object seen. Ignoring it"},
        {"branding replaced by WM/Picture",
         {Branding(3, Png(8), "http://b", "http://c"),
          Extended({{Utf16("WM/Picture"), PictureValue("image/gif", Png(20))}})},
         100,
         true,
         3,
         20,
         ""},
        {"empty banner image", {Branding(1, {}, "http://b", "http://c")}, 100, true, 1, 0, ""},
        {"banner one byte too large",
         {Branding(2, Png(11), "b", "c"), Properties(50, 1)},
         10,
         false,
         2,
         0,
         "\t Picture buffer too small. picBufSize 10 imageSize 11"},
        {"no image/ in the value",
         {Extended({{Utf16("WM/Picture"), Utf16("text/plain")}})},
         100,
         false,
         0,
         0,
         "\t could not locate picture mime type"},
        {"value too large",
         {Extended({{Utf16("WM/Picture"), PictureValue("image/png", Png(200))}})},
         100,
         false,
         0,
         0,
         "\t Picture buffer too small."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetadataASF x;
        // Larger than each capacity passed below, so a refused picture is refused because of the
        // capacity argument.
        std::vector<u8> buf(300, 0);
        LogCapture log;
        ReadAsf(File(c.children), &x, buf.data(), c.capacity);
        EXPECT_EQ(x.hasPicture, c.has);
        EXPECT_EQ(x.pictureType, c.type);
        EXPECT_EQ(x.pictureSize, c.size);
        // An empty banner image counts as a picture of size 0 and has no first byte to compare.
        if (c.size > 0) {
            EXPECT_EQ(buf[0], 0x89);
        }
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
    }
    MetadataASF x;
    // The explicit length 13 (8 + 1 + 4) keeps the zero and the text after it, which a plain
    // literal would lose. The address must end at that zero. The null buffer does not stop the
    // addresses from being read.
    ReadAsf(File({Branding(1, Png(4), std::string("http://b\0junk", 13), "http://c")}), &x, nullptr, 100);
    EXPECT_EQ(x.bannerImageUrl, "http://b");
    EXPECT_EQ(x.copyrightUrl, "http://c");
}

TEST(AsfTest, HeaderAndChildBounds) {
    const auto headerSize = [](std::vector<u8> f, u64 size) {
        // The header's size field follows its 16-byte GUID, lowest byte first. The file is taken
        // by value, so base stays intact for the other cases.
        for (int i = 0; i < 8; ++i) f[16 + i] = static_cast<u8>(size >> (8 * i));
        return f;
    };
    const auto base = File({Properties(100, 5), Content({"T", "", "", "", ""})});
    auto tinyChild = base;
    // Size field of the first child, 16 bytes into it. The properties object is 24 + 80 = 104
    // bytes long, so its upper size bytes are already 0 and this one byte sets the whole value.
    tinyChild[30 + 16] = 10;  // the first child claims 10 bytes
    auto longChild = base;
    // The two low bytes make the size 65535, far beyond the header.
    longChild[30 + 16] = 0xFF, longChild[30 + 17] = 0xFF;  // past the header
    auto manyChildren = base;
    manyChildren[24] = 50;  // more children than the header holds
    auto notAsf = base;
    notAsf[0] ^= 1;
    const struct {
        // Base has a header of 30 + 104 + 38 = 172 bytes plus a tail of 64, 236 in all. Claiming
        // 220 makes size + 16 equal to 236 and is rejected, while the true 172 + 16 = 188 lies
        // below it and passes. A shorter tail in File could therefore break every test using it.
        const char* name;
        std::vector<u8> file;
        bool props, title;
        const char* line;
    } cases[] = {
        {"well formed", base, true, true, ""},
        {"header size + 16 equals the file", headerSize(base, base.size() - 16), false, false, "File size"},
        {"a child below 24 bytes ends the walk", tinyChild, false, false, ""},
        {"a child past the header ends the walk", longChild, false, false, ""},
        {"too many children", manyChildren, true, true, ""},
        {"not an ASF file", notAsf, false, false, "File does not start with ASF header object."},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetadataASF x;
        LogCapture log;
        ReadAsf(c.file, &x, nullptr, 0);
        EXPECT_EQ(x.duration == 10, c.props);
        EXPECT_EQ(x.title == U16("T"), c.title);
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
    }
}

TEST(AsfTest, DescriptorsStayInsideTheirObject) {
    // A descriptor whose value length runs past its object (but not past the
    // declared size test) rejects the object without reading beyond it.
    Bytes body;
    body.u16v(2).u16v(Utf16("WM/Year").size()).raw(Utf16("WM/Year")).u16v(0).u16v(4).raw(Utf16("1"));
    // Claims 60 value bytes but supplies 8. With the 64 tail bytes behind it the claim still fits
    // in the file, so the object's own end has to stop the read. The year, parsed earlier, is
    // kept.
    body.u16v(Utf16("WM/Genre").size()).raw(Utf16("WM/Genre")).u16v(0).u16v(60).raw(Utf16("cut"));
    const auto file = File({Object(kExtended, body.b)});
    MetadataASF x;
    ReadAsf(file, &x, nullptr, 0);
    EXPECT_EQ(x.year, U16("1"));
    EXPECT_TRUE(x.genre.empty());
}

}  // namespace

namespace {

// Built WM/Picture and content branding objects, read by exiftool too.
TEST(AsfTest, BuiltPicturesAgainstExiftool) {
    TempRoot root("asf");
    std::vector<u8> jpeg(700, 0x5A);
    jpeg[0] = 0xFF, jpeg[1] = 0xD8;
    std::vector<u8> banner(90, 0x47);
    banner[0] = 'G', banner[1] = 'I', banner[2] = 'F';
    const struct {
        const char* name;
        std::vector<u8> file;
        const char* tag;
        std::vector<u8> bytes;
        u32 type;
    } cases[] = {
        {"picture.wma", File({Extended({{Utf16("WM/Picture"), PictureValue("image/jpeg", jpeg)}})}),
         "Picture", jpeg, 2},
        {"banner.wma", File({Branding(3, banner, "http://banner", "http://copy")}), "BannerImage", banner, 3},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The file is written through its mapped host path, while extractMetadata_ASF below gets
        // the unmapped /mnt/usb path.
        const std::string path = root.host(std::string("/mnt/usb/") + c.name);
        TempRoot::Write(path, c.file);
        std::string tool;
        try {
            tool = library_tags::ExiftoolBinary(path, c.tag);
        } catch (const std::exception& e) {
            FAIL() << e.what();
        }
        // Confirms that exiftool finds the same bytes in the built file before the parser is
        // judged by them.
        ASSERT_EQ(tool, std::string(c.bytes.begin(), c.bytes.end()));
        MetadataASF x;
        std::vector<u8> buf(4096);
        cds::extractMetadata_ASF((std::string("/mnt/usb/") + c.name).c_str(), &x, buf.data(), 4096);
        ASSERT_TRUE(x.hasPicture);
        EXPECT_EQ(x.pictureType, c.type);
        // Fatal on mismatch, because the next line uses pictureSize as a range into buf.
        ASSERT_EQ(x.pictureSize, c.bytes.size());
        EXPECT_EQ(std::string(buf.begin(), buf.begin() + x.pictureSize), tool);
    }
}

}  // namespace
