// Ill-formed UTF-8 as subtitle text carries it, repaired as Unicode's
// "maximal subpart" practice replaces it; the rows' expectations are written
// from the encoding's own tables, not from the code.
#include "util/utf8.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

std::vector<u8> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

const std::string R = "\xEF\xBF\xBD";  // U+FFFD

struct RepairCase {
    const char* name;
    std::string in;
    std::string out;
};

const RepairCase kRepairs[] = {
    {"ASCII stays", "Hello, world", "Hello, world"},
    {"an empty text stays", "", ""},
    {"two, three and four bytes stay", "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80",
     "\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80"},
    {"the highest scalar value stays", "\xF4\x8F\xBF\xBF", "\xF4\x8F\xBF\xBF"},
    {"a lone continuation byte", "a\x80z", "a" + R + "z"},
    {"C0 and C1 can only be overlong", "\xC0\xAF\xC1\xBF", R + R + R + R},
    {"an overlong three-byte form", "\xE0\x80\xAF", R + R + R},
    {"an overlong four-byte form", "\xF0\x8F\xBF\xBF", R + R + R + R},
    {"a surrogate", "\xED\xA0\x80", R + R + R},
    {"past U+10FFFF", "\xF4\x90\x80\x80", R + R + R + R},
    {"F5 to FF never lead", "\xF5\xFE\xFF", R + R + R},
    {"a lead cut short by the end", "ab\xE2\x82", "ab" + R},
    {"a lead cut short by a new start",
     "\xE2\x82"
     "A",
     R + "A"},
    {"a four-byte lead followed by ASCII",
     "\xF0\x9F"
     "ab",
     R + "ab"},
    {"Unicode's own example",
     "a\xF1\x80\x80\xE1\x80\xC2"
     "b\x80"
     "c\x80\xBF"
     "d",
     "a" + R + R + R + "b" + R + "c" + R + R + "d"},
    {"NUL is a character", std::string("a\0b", 3), std::string("a\0b", 3)},
};

TEST(Utf8, RepairsEveryIllFormedSequence) {
    for (const RepairCase& c : kRepairs) {
        SCOPED_TRACE(c.name);
        const std::vector<u8> in = Bytes(c.in);
        EXPECT_EQ(Utf8Repair(in), c.out);
        std::vector<u8> out(Utf8RepairedBound(in.size()));
        const std::size_t n = Utf8Repair(in, out);
        EXPECT_EQ(std::string(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(n)), c.out);
        EXPECT_EQ(Utf8Valid(in), c.in == c.out);
        EXPECT_TRUE(Utf8Valid(Bytes(c.out)));
    }
}

TEST(Utf8, DecodesOneStepAtATime) {
    struct Step {
        const char* in;
        u32 codepoint, length;
        bool valid;
    };
    const Step steps[] = {
        {"A", 'A', 1, true},
        {"\xC3\xA9", 0xE9, 2, true},
        {"\xE2\x82\xAC", 0x20AC, 3, true},
        {"\xF0\x9F\x98\x80", 0x1F600, 4, true},
        {"\xE2\x82", kUtf8Replacement, 2, false},  // the whole cut sequence is one replacement
        {"\xE0\x80", kUtf8Replacement, 1, false},  // 80 cannot follow E0: only the lead goes
        {"\x80", kUtf8Replacement, 1, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.in);
        const std::string text = s.in;
        const Utf8Step got = Utf8Decode(Bytes(text));
        EXPECT_EQ(got.codepoint, s.codepoint);
        EXPECT_EQ(got.length, s.length);
        EXPECT_EQ(got.valid, s.valid);
    }
    EXPECT_EQ(Utf8Decode({}).length, 0u);
}

TEST(Utf8, RepairIntoAShortBufferKeepsWholeCharactersOnly) {
    const std::vector<u8> in = Bytes(
        "ab\xFF"
        "c");
    std::vector<u8> out(4);  // "ab" and one byte of U+FFFD's three
    EXPECT_EQ(Utf8Repair(in, out), 2u);
    out.assign(5, 0);
    EXPECT_EQ(Utf8Repair(in, out), 5u);
    EXPECT_EQ(std::string(out.begin(), out.end()), "ab" + R);
}

}  // namespace
