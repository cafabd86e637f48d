// The Matroska attachment walk: the fixture's font where mkvmerge says, and
// damaged element trees that end the walk with what was found, never a read
// outside the file.
#include "decoder/repackage_ebml.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

using standin::EbmlAttachment;
using standin::EbmlFindAttachments;

namespace {

// Element writers: an id as its bytes, a size in the shortest form (or the
// given length), then the data.
void Id(std::vector<u8>& out, u32 id) {
    // Skips leading zero bytes and writes the rest, as a Matroska id already carries its own
    // length mark: 0x61A7 becomes 61 A7 and 0xEC a single byte. The test for shift 0 makes an id
    // of 0 still write one byte.
    for (int shift = 24; shift >= 0; shift -= 8)
        if ((id >> shift) || shift == 0) {
            for (int s = shift; s >= 0; s -= 8) out.push_back(static_cast<u8>(id >> s));
            return;
        }
}
void Size(std::vector<u8>& out, u64 size, int length = 8) {
    // The first byte joins the length mark to the top bits of the size. With the default of 8
    // bytes, 300 is written 01 00 00 00 00 00 01 2C. The size must fit in 7 bits per byte of
    // length, or it runs into the mark.
    out.push_back(static_cast<u8>(0x80 >> (length - 1) | (size >> (8 * (length - 1)))));
    for (int i = length - 2; i >= 0; --i) out.push_back(static_cast<u8>(size >> (8 * i)));
}
// The size comes from the data already built, so trees are made from the inside out and their
// sizes agree with their contents.
std::vector<u8> Element(u32 id, const std::vector<u8>& data) {
    std::vector<u8> out;
    Id(out, id);
    Size(out, data.size());
    out.insert(out.end(), data.begin(), data.end());
    return out;
}
std::vector<u8> Text(const char* s) { return std::vector<u8>(s, s + std::strlen(s)); }
std::vector<u8> Cat(std::initializer_list<std::vector<u8>> parts) {
    std::vector<u8> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

std::vector<u8> AttachedFile(u64 uid, const char* name, const char* mime, const std::vector<u8>& data) {
    // The uid is written behind the file data, so a walk has to step over the data to reach it.
    // Only its low 16 bits are kept.
    return Element(0x61A7,
                   Cat({Element(0x466E, Text(name)), Element(0x4660, Text(mime)), Element(0x465C, data),
                        Element(0x46AE, {static_cast<u8>(uid >> 8), static_cast<u8>(uid)})}));
}

std::vector<u8> File(const std::vector<u8>& segmentBody) {
    return Cat({Element(0x1A45DFA3, Element(0x4282, Text("matroska"))), Element(0x18538067, segmentBody)});
}

// Runs the walk over bytes in memory. The reader answers like a file: short at the end and 0
// beyond it, so a walk that goes too far gets no bytes. `max` limits how many attachments are
// collected.
bool Walk(const std::vector<u8>& file, std::vector<EbmlAttachment>* out, size_t max = 18) {
    const auto read = [&file](u64 at, u8* buf, size_t n) -> size_t {
        if (at >= file.size()) return 0;
        const size_t m = std::min<size_t>(n, file.size() - at);
        std::memcpy(buf, file.data() + at, m);
        return m;
    };
    return EbmlFindAttachments(read, file.size(), max, out);
}

TEST(RepackageEbml, FindsFontsAndOtherFilesInOrder) {
    const std::vector<u8> font(300, 0x77);
    // Two unrelated elements come before the attachments, so the walk has to skip by size to get
    // there.
    const std::vector<u8> body =
        Cat({Element(0x1549A966, {0x2A, 0xD7, 0xB1, 0x81, 0x01}), Element(0xEC, std::vector<u8>(10)),
             Element(0x1941A469, Cat({AttachedFile(0x0102, "a.TTF", "application/octet-stream", font),
                                      AttachedFile(0x0304, "notes.txt", "text/plain", Text("hi")),
                                      AttachedFile(0x0506, "b", "font/otf", Text("OTTO"))}))});
    const std::vector<u8> file = File(body);
    std::vector<EbmlAttachment> found;
    ASSERT_TRUE(Walk(file, &found));
    ASSERT_EQ(found.size(), 3u);
    EXPECT_EQ(found[0].uid, 0x0102u);
    // The type is a general one and the suffix is in capitals, so this also shows that the name is
    // matched whatever its case.
    EXPECT_TRUE(found[0].font);  // by its name
    EXPECT_EQ(found[0].size, font.size());
    // The offset counts from the start of the file, not of the segment or the attachment.
    EXPECT_EQ(std::vector<u8>(file.begin() + static_cast<long>(found[0].offset),
                              file.begin() + static_cast<long>(found[0].offset + found[0].size)),
              font);
    EXPECT_FALSE(found[1].font);
    EXPECT_EQ(found[1].name, "notes.txt");
    EXPECT_TRUE(found[2].font);  // by its type
    std::vector<EbmlAttachment> first;
    // Reaching the limit is a normal end: the walk still answers true.
    ASSERT_TRUE(Walk(file, &first, 1));
    EXPECT_EQ(first.size(), 1u);
}

TEST(RepackageEbml, DamagedTreesEndTheWalk) {
    const std::vector<u8> good =
        File(Element(0x1941A469, AttachedFile(7, "f.ttf", "font/ttf", Text("font"))));
    // `matroska` is the answer expected of the walk and `found` the number of attachments. The two
    // are separate: damage behind a good header still answers true.
    struct Damage {
        const char* what;
        std::vector<u8> file;
        bool matroska;
        size_t found;
    };
    std::vector<Damage> cases;
    cases.push_back({"whole", good, true, 1});
    cases.push_back({"empty", {}, false, 0});
    cases.push_back({"no EBML header", Element(0x18538067, {}), false, 0});
    cases.push_back({"cut in the header", std::vector<u8>(good.begin(), good.begin() + 5), false, 0});
    // The uid field is the last 12 bytes: 2 of id, 8 of size, 2 of data. Cutting 3 leaves the
    // font's data whole but its attachment incomplete, and it is not reported.
    cases.push_back({"cut in the attachment", std::vector<u8>(good.begin(), good.end() - 3), true, 0});
    std::vector<u8> zeroId = good;
    // Inserts at the very end. The segment's size does not cover these two bytes, so the
    // attachment inside it is still found.
    zeroId.insert(zeroId.begin() + static_cast<long>(good.size() - 0), {0x00, 0x00});
    cases.push_back({"a zero id byte after the segment", zeroId, true, 1});
    // The file data claims more than its attached file holds.
    std::vector<u8> liar = Cat({Element(0x1A45DFA3, {}), Element(0x18538067, Element(0x1941A469, [] {
                                                                     // Written by hand because Element would give true
                                                                     // sizes. The attached file claims 4 bytes where 12
                                                                     // follow, and its data field claims 1000 where 2
                                                                     // follow; the element around them has the real 22.
                                                                     std::vector<u8> f;
                                                                     Id(f, 0x61A7);
                                                                     Size(f, 4);
                                                                     Id(f, 0x465C);
                                                                     Size(f, 1000);
                                                                     f.insert(f.end(), {1, 2});
                                                                     return f;
                                                                 }()))});
    cases.push_back({"a field larger than its parent", liar, true, 0});
    // A cluster of unknown size before the attachments hides them.
    std::vector<u8> unknown = Cat({Element(0x1A45DFA3, {})});
    Id(unknown, 0x18538067);
    // All 56 value bits set, written 01 and seven times FF, is how EBML marks an unknown size, so
    // the segment's end is not given either.
    Size(unknown, 0xFFFFFFFFFFFFFFull >> 0, 8);
    Id(unknown, 0x1F43B675);
    unknown.push_back(0xFF);  // one-byte unknown size
    cases.push_back({"a cluster of unknown size", unknown, true, 0});
    for (const Damage& d : cases) {
        SCOPED_TRACE(d.what);
        std::vector<EbmlAttachment> found;
        EXPECT_EQ(Walk(d.file, &found), d.matroska);
        EXPECT_EQ(found.size(), d.found);
    }
}

}  // namespace
