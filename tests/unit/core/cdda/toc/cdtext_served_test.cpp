// CD-Text responses made by the tests: items across packs, the requests the
// query refuses, and responses longer than the image or cut inside a pack.
#include "toc_rig.h"

namespace cdda_toc_test {
namespace {

// Titles: the disc's over three packs, "One", "Two" (split across packs);
// performers: the disc's "Band", track 1 "Singer".
std::vector<std::vector<u8>> SamplePacks() {
    return {Pack(0x80, 0, 0, 0, "The Disc Tit"),
            Pack(0x80, 0, 1, 12, "le In Three "),
            Pack(0x80, 0, 2, 15, std::string("Packs\0One\0Tw", 12)),
            Pack(0x80, 2, 3, 2, std::string("o\0", 2)),
            Pack(0x81, 0, 4, 0, std::string("Band\0Singer\0", 12)),
            Pack(0x8F, 0, 5, 0, std::string("\0\1\2", 3))};
}

class CDTextServedTest : public TocTest {
protected:
    void SetUp() override {
        TocTest::SetUp();
        Insert(Fixture("cdda.cue"));
    }
    // Loads the packs as the navigator does; the CRC bytes are set, so that
    // a query that wrote into the image would show.
    void Load(std::vector<std::vector<u8>> packs, int lengthExtra = 0, i32 expect = 0) {
        for (auto& p : packs) p[16] = p[17] = 0xAB;
        ServeToc(LOADER_TOC_FORMAT_CDTEXT, CDTextResponse(packs, lengthExtra));
        ASSERT_EQ(cddaAppLoadCDText(), expect);
    }
};

TEST_F(CDTextServedTest, QueriesGatherItemsAcrossPacks) {
    Load(SamplePacks());
    const std::vector<u8> image(CddaAppControl.cdText.image, CddaAppControl.cdText.image + kCddaImageBytes);
    struct Case {
        u32 type, track;
        std::string text;
    };
    const std::vector<Case> cases = {
        {0, 0, "The Disc Title In Three Packs"},
        {0, 1, "One"},
        {0, 2, "Two"},
        {0x80, 0, "The Disc Title In Three Packs"},
        {0x81, 0, "Band"},
        {0x81, 1, "Band"},  // a pack type answers its disc-level item
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.type) + "/" + std::to_string(c.track));
        i32 r = -9;
        EXPECT_EQ(Text(c.type, c.track, &r, 'x'), c.text);
        EXPECT_EQ(r, 0);
    }
    // Nothing at all for a type without packs or a track past every title.
    for (const Case& c : std::vector<Case>{{0x85, 0, ""}, {0, 20, ""}}) {
        i32 r = -9;
        EXPECT_EQ(Text(c.type, c.track, &r, 'x').substr(0, 1), "x") << c.type << "/" << c.track;
        EXPECT_EQ(r, 0);
    }
    EXPECT_EQ(std::vector<u8>(CddaAppControl.cdText.image, CddaAppControl.cdText.image + kCddaImageBytes),
              image)
        << "the queries wrote into the shared image";
}

TEST_F(CDTextServedTest, RefusedRequests) {
    Load(SamplePacks());
    char buffer[kCddaCDTextBufferBytes] = {};
    const u32 title[2] = {0, 1};
    EXPECT_EQ(CddaAppGetCDText(nullptr, buffer), -1);
    EXPECT_EQ(CddaAppGetCDText(title, nullptr), -1);
    struct Case {
        u32 type, track;
        i32 result;
    };
    for (const Case& c : std::vector<Case>{{1, 0, -1},
                                           {0x7F, 0, -1},
                                           {0x90, 0, -1},
                                           {0xFFFFFF80, 0, -1},
                                           {0, 100, -1},
                                           {0x80, 0xFFFFFFFF, -1},
                                           {0x8F, 0, 0},
                                           {0, 99, 0}}) {
        i32 r = -9;
        Text(c.type, c.track, &r);
        EXPECT_EQ(r, c.result) << c.type << "/" << c.track;
    }
}

TEST_F(CDTextServedTest, ShortResponses) {
    struct Case {
        const char* name;
        int lengthExtra;  // to the data length (2) of a response without packs
        i32 load, query;
    };
    for (const Case& c : std::vector<Case>{{"data length 0", -2, -1, -1},
                                           {"one byte", -1, 0, 0},
                                           {"the header only", 0, 0, 0},
                                           {"half a pack", 9, 0, 0}}) {
        SCOPED_TRACE(c.name);
        ClearRecord();
        Load({}, c.lengthExtra, c.load);
        i32 r = -9;
        EXPECT_EQ(Text(0, 0, &r, 'x').substr(0, 1), "x");
        EXPECT_EQ(r, c.query);
    }
}

TEST_F(CDTextServedTest, AResponseLongerThanTheImageIsCutToWholePacks) {
    // 150 packs: titles, one item each, of the disc and tracks 1 to 111
    // and on, and the disc's performer twice: in pack 112, the last one the
    // image holds, and in pack 149.
    std::vector<std::vector<u8>> packs = {Pack(0x80, 0, 0, 0, std::string("Long disc 0\0", 12))};
    for (u32 t = 1; t < 150; ++t) {
        char item[13];
        std::snprintf(item, sizeof item, "Track %05u", t);
        packs.push_back(Pack(0x80, static_cast<u8>(t), static_cast<u8>(t), 0, std::string(item, 12)));
    }
    packs[112] = Pack(0x81, 0, 112, 0, std::string("Inside\0", 7));
    packs[149] = Pack(0x81, 0, 149, 0, std::string("Beyond\0", 7));
    LogCapture log;
    Load(packs);
    const u32 wholePacks = 4 + (kCddaImageBytes - 4) / 18 * 18;
    EXPECT_EQ(CddaAppControl.cdText.length, wholePacks);
    EXPECT_TRUE(log.contains("cut to the 2038 bytes of its whole packs")) << log.text();
    for (const TocCall& c : TocCalls()) EXPECT_LE(c.length, wholePacks);
    EXPECT_EQ(Text(0, 0), "Long disc 0");
    EXPECT_EQ(Text(0, 99), "Track 00099");
    EXPECT_EQ(Text(0x81, 0), "Inside") << "the last whole pack left out, or one past the image read";
}

TEST_F(CDTextServedTest, APackCutByTheLengthIsLeftOut) {
    // The third pack ends the disc title but only ten of its bytes lie
    // inside the length: the title is the first two packs', terminated.
    std::vector<std::vector<u8>> packs = {Pack(0x80, 0, 0, 0, "ABCDEFGHIJKL"),
                                          Pack(0x80, 0, 1, 12, "MNOPQRSTUVWX"),
                                          Pack(0x80, 0, 2, 15, std::string("YZ\0One\0\0\0\0\0\0", 12))};
    Load(packs, -8);
    EXPECT_EQ(CddaAppControl.cdText.length, 4u + 18 * 2 + 10);
    EXPECT_EQ(Text(0, 0, nullptr, 'x'), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(Text(0x80, 0, nullptr, 'x'), "ABCDEFGHIJKLMNOPQRSTUVWX");
    EXPECT_EQ(Text(0, 1, nullptr, 'x').substr(0, 1), "x");
}

TEST_F(CDTextServedTest, AFailedReadOfTheWholeResponseKeepsItsLength) {
    const std::vector<u8> response = CDTextResponse(SamplePacks());
    ServeToc(LOADER_TOC_FORMAT_CDTEXT, response);
    FailTocCall(1);  // the header reads, the whole response does not
    LogCapture log;
    EXPECT_EQ(cddaAppLoadCDText(), -2);
    EXPECT_TRUE(log.contains("cddaAppLoadCDText(): ERROR (0x"));
    EXPECT_EQ(CddaAppControl.cdText.length, response.size());
    i32 r = -9;
    EXPECT_EQ(Text(0, 0, &r, 'x').substr(0, 1), "x");
    EXPECT_EQ(r, 0);
}

TEST_F(TocTest, AFailedReadOfASessionIsADriveError) {
    Insert(Fixture("cdda.cue"));
    for (u32 call : {1u, 2u}) {
        SCOPED_TRACE(call);
        ResetTocDouble();
        FailTocCall(call);
        LogCapture log;
        EXPECT_EQ(cddaRetrieveCddaTOC(), -2);
        EXPECT_TRUE(log.contains("cddaRetrieveCddaTOC(): ERROR (0x"));
    }
}

}  // namespace
}  // namespace cdda_toc_test
