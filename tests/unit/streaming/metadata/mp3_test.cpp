/*
 * Builds ID3v2 tags and 128-byte ID3v1 tags byte by byte and checks which fields ReadMp3 fills
 * from them in a MetadataID3. Text and Picture lay out frame payloads, Tag wraps Frame values in
 * headers and padding, and V1 writes the tag found at a file's end. The tests then alter bytes or
 * cut the result to reach one rule of the reader at a time, such as a version, a size limit or a
 * missing terminator. Several set fields beforehand, so that what the reader resets and what it
 * leaves alone can be told apart.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "byte_builder.h"
#include "recorders/log_capture.h"
#include "streaming/metadata/parsers.h"

using cds::MetadataID3;
using cds::media::ReadMp3;

namespace {

// A literal becomes a std::string only up to its first zero byte, so the UTF-16 row passes a
// length of 4 to keep the zero after its x.
std::vector<u8> V(const std::string& s) { return {s.begin(), s.end()}; }

struct Frame {
    std::string id;
    std::vector<u8> payload;
    // Written as the second flag byte of the frame header; the rows that set 0x80 or 0x40 expect
    // the reader to step over the frame.
    u8 format = 0;
};

// Spreads v over four bytes of 7 bits each, high bits first, so no byte has its top bit set: 318
// is 2 * 128 + 62 and becomes 0, 0, 2, 62. Bits from 2^28 up are dropped. The builder comes in by
// value, so a caller must assign the result back.
Bytes Synchsafe(Bytes b, u64 v) {
    return b.u8s({static_cast<int>(v >> 21 & 0x7F), static_cast<int>(v >> 14 & 0x7F),
                  static_cast<int>(v >> 7 & 0x7F), static_cast<int>(v & 0x7F)});
}

// A tag of the given major version, frames sized as that version writes
// them (synchsafe in 4), padded with `padding` zero bytes; the file is padded
// to at least 128 bytes after the tag.
std::vector<u8> Tag(int major, const std::vector<Frame>& frames, std::size_t padding = 16, u8 flags = 0,
                    bool plainSizes = false) {
    Bytes body;
    body.big = true;
    for (const auto& f : frames) {
        body.text(f.id);
        // The size counts the payload alone, without the 10-byte frame header. Version 2 goes
        // through the plain branch too, with the same four-letter ids and header as version 3.
        if (major == 4 && !plainSizes)
            body = Synchsafe(body, f.payload.size());
        else
            body.u32v(f.payload.size());
        body.u8s({0, f.format}).raw(f.payload);
    }
    body.zeros(padding);
    Bytes out;
    out.text("ID3").u8s({major, 0, flags});
    // The header's size covers frames and padding but not its own 10 bytes, and it is synchsafe in
    // each version.
    out = Synchsafe(out, body.size());
    out.raw(body.b);
    // These zeros follow the tag and are not counted in its size, which was taken from the body
    // above.
    if (out.size() < 200) out.zeros(200 - out.size());
    return out.b;
}

// The encoding byte only labels the text, which is copied unconverted; a caller passing 1 must
// supply the UTF-16 bytes and their mark itself.
Frame Text(const std::string& id, const std::string& text, u8 encoding = 0) {
    std::vector<u8> p{encoding};
    p.insert(p.end(), text.begin(), text.end());
    return {id, p};
}

// Mime type and description each end in one zero byte, whatever enc says; the picture data has no
// length of its own and runs to the frame's end.
Frame Picture(const std::string& mime, u8 type, const std::string& desc, const std::vector<u8>& data,
              u8 enc = 0) {
    std::vector<u8> p{enc};
    p.insert(p.end(), mime.begin(), mime.end());
    p.push_back(0);
    p.push_back(type);
    p.insert(p.end(), desc.begin(), desc.end());
    p.push_back(0);
    p.insert(p.end(), data.begin(), data.end());
    return {"APIC", p};
}

std::vector<u8> Cover(std::size_t n) {
    std::vector<u8> c(n);
    // The bytes run 1, 8, 15 and so on and repeat only after 256, so data copied from a slightly
    // wrong offset does not compare equal.
    for (std::size_t i = 0; i < n; ++i) c[i] = static_cast<u8>(i * 7 + 1);
    return c;
}

TEST(Id3v2Test, TextFramesAndTheFirstPictureInEachVersion) {
    for (int major : {2, 3, 4}) {
        SCOPED_TRACE(major);
        // A cover of 300 bytes gives frame sizes whose synchsafe and plain
        // readings differ, so a version-4 tag read plainly lands inside it.
        const auto file =
            Tag(major, {Text("TIT2", "Song"), Picture("image/png", 3, "front", Cover(300)),
                        Text("TPE1", "Band"), Text("TALB", "Record"), Text("TYER", "1999"),
                        Text("TRCK", "3/9"), Text("TCON", "(17)"), Text("TCOM", "C"), Text("TPE2", "B2"),
                        Text("TPE3", "Con"), Text("TPUB", "Pub"), Text("TLEN", "1234"), Text("TIT1", "G"),
                        Text("TIT3", "Sub"), Picture("image/jpeg", 4, "back", Cover(10), 1)});
        MetadataID3 x;
        std::vector<u8> buf(400, 0);
        ReadMp3(file, &x, buf.data(), 400);
        EXPECT_EQ(x.title, V("Song"));
        EXPECT_EQ(x.artist, V("Band"));
        EXPECT_EQ(x.album, V("Record"));
        EXPECT_EQ(x.year, V("1999"));
        EXPECT_EQ(x.track, V("3/9"));
        EXPECT_EQ(x.genre, V("(17)"));
        EXPECT_EQ(x.composer, V("C"));
        EXPECT_EQ(x.band, V("B2"));
        EXPECT_EQ(x.conductor, V("Con"));
        EXPECT_EQ(x.publisher, V("Pub"));
        EXPECT_EQ(x.length, V("1234"));
        EXPECT_EQ(x.contentGroup, V("G"));
        EXPECT_EQ(x.subtitle, V("Sub"));
        EXPECT_TRUE(x.hasPicture);
        EXPECT_EQ(x.pictureMimeType, "image/png");
        EXPECT_EQ(x.pictureType, 3);
        EXPECT_EQ(x.pictureDescription, "front");
        EXPECT_EQ(x.pictureSize, 300);
        EXPECT_EQ(std::vector<u8>(buf.begin(), buf.begin() + 300), Cover(300));
        EXPECT_EQ(x.encoding, 0);  // the second picture is skipped, its encoding 1 with it
    }
}

// The payload is 13 bytes before the cover plus 300, so 313, stored plainly as 0, 0, 1, 57. Read
// synchsafe that is 128 + 57 = 185, which ends the frame 128 bytes early, inside the cover.
TEST(Id3v2Test, Version4TagWithPlainSizesStaysInsideItsFrames) {
    // Some writers put plain sizes in a version-4 tag: taken synchsafe, the
    // cover's size reads as another number, the walk lands inside the cover and
    // ends there without reading past the tag.
    const auto plain = Tag(4, {Picture("image/png", 3, "", Cover(300)), Text("TIT2", "After")}, 16, 0, true);
    MetadataID3 x;
    std::vector<u8> buf(400);
    LogCapture log;
    ReadMp3(plain, &x, buf.data(), 400);
    EXPECT_NE(x.title, V("After"));
    EXPECT_NE(x.pictureSize, 300);
}

TEST(Id3v2Test, WalkRules) {
    const struct {
        const char* name;
        std::vector<u8> file;
        std::vector<u8> title;
        const char* line;
    } cases[] = {
        {"two frames append", Tag(3, {Text("TIT2", "A"), Text("TIT2", "B")}), V("AB"), ""},
        {"utf-16 kept with its mark", Tag(3, {Text("TIT2", std::string("\xFF\xFEx\0", 4), 1)}),
         V(std::string("\xFF\xFEx\0", 4)), ""},
        {"compressed frame skipped", Tag(3, {{"TIT2", V("\0zip"), 0x80}, Text("TPE1", "x")}), {}, ""},
        {"a zero-size frame steps 10", Tag(3, {{"TXXX", {}}, Text("TIT2", "A")}), V("A"), ""},
        {"padding first", Tag(3, {}, 40), {}, ""},
        {"major 5 refused",
         [] {
             auto t = Tag(3, {Text("TIT2", "A")});
             // Byte 3 of the file is the major version, right after the three letters ID3.
             t[3] = 5;
             return t;
         }(),
         {},
         "cannot parse ID3 version 5. Only support ID3v2.3.x"},
        {"extended header",
         [] {
             Bytes ext;
             ext.big = true;
             // The size of 6 does not count its own four bytes, so the whole extended header takes
             // 10.
             ext.u8s({0, 0, 0, 6}).u8s({0, 0, 0, 0, 0, 0});
             auto frames = Tag(3, {Text("TIT2", "E")}, 16, 0x40);
             frames.insert(frames.begin() + 10, ext.b.begin(), ext.b.end());
             // Only the lowest size byte is raised: 12 frame bytes and 16 of padding make 28, and
             // 10 more make 38. That stays under 128, so nothing carries into byte 8; a longer
             // frame could need the size encoded anew.
             frames[9] = static_cast<u8>(frames[9] + 10);
             return frames;
         }(),
         V("E"), ""},
        {"experimental flag only", Tag(3, {Text("TIT2", "X")}, 16, 0x20), V("X"), ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetadataID3 x;
        // Set beforehand to show that a read without a picture clears it, even when the version is
        // refused.
        x.hasPicture = true;
        LogCapture log;
        ReadMp3(c.file, &x, nullptr, 0);
        EXPECT_EQ(x.title, c.title);
        EXPECT_FALSE(x.hasPicture);
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        } else {
            // A row without a line demands silence: skipped frames and padding must not be logged.
            EXPECT_EQ(log.text(), "");
        }
    }
}

TEST(Id3v2Test, TagSizeAgainstTheData) {
    // The tag claims exactly the file, then one byte more.
    auto t = Tag(3, {Text("TIT2", "A")}, 0);
    // Leaves the 10-byte header, the 12-byte frame and 8 zeros, 30 bytes in all.
    t.resize(10 + 20);
    for (int extra : {0, 1}) {
        SCOPED_TRACE(extra);
        auto file = t;
        // The number stored is the whole file's length, header included: 30 is accepted and 31
        // refused, which pins the limit to the byte.
        const u32 size = static_cast<u32>(file.size()) + extra;
        file[6] = size >> 21 & 0x7F, file[7] = size >> 14 & 0x7F, file[8] = size >> 7 & 0x7F,
        file[9] = size & 0x7F;
        MetadataID3 x;
        LogCapture log;
        ReadMp3(file, &x, nullptr, 0);
        EXPECT_EQ(x.title, extra ? std::vector<u8>{} : V("A"));
        EXPECT_EQ(log.contains("Inconsistent tag size"), extra == 1);
    }
    // A frame whose size stays below the tag size but runs past the data.
    auto cut = Tag(3, {Text("TIT2", std::string(100, 'a'))}, 0);
    cut.resize(60);
    cut[6] = 0, cut[7] = 0, cut[8] = 0, cut[9] = 50;
    MetadataID3 x;
    ReadMp3(cut, &x, nullptr, 0);
    EXPECT_TRUE(x.title.empty());
}

TEST(Id3v2Test, PictureRules) {
    // Three payloads grown from one another, each stopping one step later: before the mime type's
    // zero, before the type byte, and before the description's zero.
    std::vector<u8> mimeOnly{0};
    for (char c : std::string("image/png")) mimeOnly.push_back(static_cast<u8>(c));
    std::vector<u8> mimeEnds = mimeOnly;
    mimeEnds.push_back(0);
    std::vector<u8> descOpen = mimeEnds;
    descOpen.push_back(3);
    descOpen.push_back('d');
    const struct {
        const char* name;
        std::vector<Frame> frames;
        int capacity;
        int size;
        std::string mime, desc;
        const char* line;
        bool later;  // the TIT2 after the picture read
    } cases[] = {
        {"cut at the capacity",
         {Picture("image/jpeg", 3, "d", Cover(1000)), Text("TIT2", "T")},
         600,
         600,
         "image/jpeg",
         "d",
         "",
         true},
        {"capacity 0",
         {Picture("image/jpeg", 3, "", Cover(10)), Text("TIT2", "T")},
         0,
         0,
         "image/jpeg",
         "",
         "",
         true},
        {"no zero after the mime",
         {{"APIC", mimeOnly}, Text("TIT2", "T")},
         100,
         -1,
         "image/png",
         "",
         "APIC: bad mime type",
         false},
        {"type byte outside the frame",
         {{"APIC", mimeEnds}, Text("TIT2", "T")},
         100,
         -1,
         "image/png",
         "",
         "APIC: bad description",
         false},
        {"no zero after the description",
         {{"APIC", descOpen}, Text("TIT2", "T")},
         100,
         -1,
         "image/png",
         "d",
         "APIC: bad description",
         false},
        {"first picture compressed",
         {{"APIC", Picture("a", 1, "", Cover(4)).payload, 0x40}, Picture("b/c", 2, "", Cover(5))},
         100,
         5,
         "b/c",
         "",
         "",
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        MetadataID3 x;
        // A value no read can give, so a row expecting -1 proves that a malformed picture leaves
        // the size unwritten, while capacity 0 does write 0.
        x.pictureSize = -1;
        std::vector<u8> buf(1000);
        LogCapture log;
        ReadMp3(Tag(3, c.frames), &x, buf.data(), c.capacity);
        EXPECT_TRUE(x.hasPicture);
        EXPECT_EQ(x.pictureSize, c.size);
        EXPECT_EQ(x.pictureMimeType, c.mime);
        EXPECT_EQ(x.pictureDescription, c.desc);
        // A malformed picture ends the walk, so the title behind it stays empty. The compressed
        // row has no TIT2 at all, hence its false.
        EXPECT_EQ(x.title == V("T"), c.later);
        if (*c.line) {
            EXPECT_TRUE(log.contains(c.line)) << log.text();
        }
        if (c.size > 0) {
            // The buffer starts as zeros and a cover's first byte is 1, so this fails if nothing
            // was copied.
            EXPECT_EQ(buf[0], Cover(1)[0]);
        }
    }
}

// The fields add up to 3 + 30 + 30 + 30 + 4 + 30 + 1 = 128 bytes, so TAG stands 128 bytes before
// the end for any `before`. Version 1.1 gives up the comment's last two bytes for a zero and a
// track number.
std::vector<u8> V1(bool v11, std::size_t before = 200) {
    Bytes b;
    b.zeros(before).text("TAG");
    b.text("Tt").zeros(28).text(std::string(30, 'a')).text(std::string(30, 'b')).text("1999");
    b.text(std::string(28, 'c'));
    if (v11)
        b.u8s({0, 7});
    else
        b.text("cc");
    b.u8s({12});
    return b.b;
}

TEST(Id3v1Test, Version11AndVersion1) {
    for (bool v11 : {true, false}) {
        SCOPED_TRACE(v11);
        MetadataID3 x;
        x.title = V("pre");
        x.pictureSize = 5;
        x.encoding = 1;
        x.hasPicture = true;
        ReadMp3(V1(v11), &x, nullptr, 0);
        // Fields are appended to what the caller left there, with their zero fill, and the comment
        // goes onto the title: 3 + 30 + 28 = 61 bytes for version 1.1, 63 for version 1.
        std::vector<u8> title = V("pre");
        title.push_back('T'), title.push_back('t');
        title.insert(title.end(), 28, 0);
        title.insert(title.end(), 28, 'c');
        if (!v11) title.insert(title.end(), {'c', 'c'});
        EXPECT_EQ(x.title, title);
        EXPECT_EQ(x.title.size(), 3u + (v11 ? 58u : 60u));
        EXPECT_EQ(x.artist, V(std::string(30, 'a')));
        EXPECT_EQ(x.album, V(std::string(30, 'b')));
        EXPECT_EQ(x.year, V("1999"));
        // The tag holds track 7 (in version 1.1) and genre 12, yet neither is reported.
        EXPECT_TRUE(x.track.empty());
        EXPECT_TRUE(x.genre.empty());
        EXPECT_EQ(x.encoding, 0);
        EXPECT_FALSE(x.hasPicture);
        EXPECT_EQ(x.pictureSize, 5);
    }
}

// The extended block is 4 + 180 + 43 = 227 bytes and must sit directly before the 128-byte tag.
// The empty year shows that the plain tag, which holds 1999, was not read as well.
TEST(Id3v1Test, ExtendedTagWinsAndOnlyOneRuns) {
    Bytes b;
    b.zeros(50).text("TAG+").text(std::string(60, 'T')).text(std::string(60, 'A')).text(std::string(60, 'L'));
    b.zeros(43);
    auto file = b.b;
    const auto v1 = V1(true, 0);
    file.insert(file.end(), v1.begin(), v1.end());
    MetadataID3 x;
    ReadMp3(file, &x, nullptr, 0);
    EXPECT_EQ(x.title, V(std::string(60, 'T')));
    EXPECT_EQ(x.artist, V(std::string(60, 'A')));
    EXPECT_EQ(x.album, V(std::string(60, 'L')));
    EXPECT_TRUE(x.year.empty());
}

TEST(Id3v1Test, TagsOnlyWhereTheyBelong) {
    // "TAG" at the start of a file but not at its end, and a file that
    // starts with ID3 and ends with TAG: neither v1 tag is read.
    MetadataID3 a;
    auto front = V1(true, 0);
    // Moves the last 128 bytes to offset 100, in the middle of the tag, where no TAG stands.
    front.insert(front.end(), 100, 0);
    ReadMp3(front, &a, nullptr, 0);
    EXPECT_TRUE(a.title.empty());

    MetadataID3 b;
    auto both = Tag(3, {Text("TPE1", "v2")});
    const auto v1 = V1(true, 0);
    both.insert(both.end(), v1.begin(), v1.end());
    ReadMp3(both, &b, nullptr, 0);
    // Since v1 fields append, exact equality also shows that no run of a's was added behind v2.
    EXPECT_EQ(b.artist, V("v2"));
    EXPECT_TRUE(b.title.empty());
}

}  // namespace
