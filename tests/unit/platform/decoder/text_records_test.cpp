// The text subtitle packet records the stand-in repackager writes (and the
// tests build their packets with): byte for byte, since the subtitle
// plug-ins walk them by their lengths.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/repackage_text_records.h"

namespace {

std::vector<u8> Bytes(const std::string& s) { return {s.begin(), s.end()}; }

TEST(TextRecords, HeaderDurationAndTextInThatOrder) {
    struct Row {
        const char* what;
        std::string header;
        u32 ms;
        std::string text;
        std::vector<u8> want;
    };
    const Row kRows[] = {
        {"a script track",
         "[S]",
         1500,
         "0,0,Default,,0,0,0,,Hi",
         {0,   0,   0,   0,   0,   0,   3,   1,   '[',  'S',  ']',         // header
          0,   0,   0,   0,   0,   0,   4,   2,   0x00, 0x00, 0x05, 0xDC,  // 1500 ms, big-endian
          0,   0,   0,   0,   0,   0,   22,  0,   '0',  ',',  '0',  ',',  'D', 'e', 'f',
          'a', 'u', 'l', 't', ',', ',', '0', ',', '0',  ',',  '0',  ',',  ',', 'H', 'i'}},
        {"a text track: no header record", "", 0x01020304, "A\r\nB", {0, 0, 0, 0, 0,   0,    4,    2,
                                                                      1, 2, 3, 4, 0,   0,    0,    0,
                                                                      0, 0, 4, 0, 'A', '\r', '\n', 'B'}},
        {"an empty text", "", 0, "", {0, 0, 0, 0, 0, 0, 4, 2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}},
    };
    for (const Row& row : kRows) {
        SCOPED_TRACE(row.what);
        std::vector<u8> out = {0xEE};  // appended after what is there
        standin::AppendTextRecords(Bytes(row.header), row.ms, Bytes(row.text), &out);
        std::vector<u8> want = {0xEE};
        want.insert(want.end(), row.want.begin(), row.want.end());
        EXPECT_EQ(out, want);
    }
}

TEST(TextRecords, ALengthPastTwentyFourBitsIsCut) {
    const std::vector<u8> text(standin::kTextRecordMaxValue + 10, 'x');
    std::vector<u8> out;
    standin::AppendTextRecords({}, 1, text, &out);
    ASSERT_EQ(out.size(), 2 * standin::kTextRecordHead + 4 + standin::kTextRecordMaxValue);
    EXPECT_EQ((std::vector<u8>(out.begin() + 12, out.begin() + 20)),
              (std::vector<u8>{0, 0, 0, 0, 0xFF, 0xFF, 0xFF, 0}));
}

}  // namespace
