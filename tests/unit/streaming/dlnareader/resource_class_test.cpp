// A resource's media-format code, rank, range flag and MIME type from its
// protocol information, the URI and the object type, as tables.
#include <gtest/gtest.h>

#include <string>

#include "dlna/dlna_control.h"
#include "recorders/log_capture.h"
#include "streaming/dlnareader/dlna_reader.h"

namespace {

namespace sd = standin::dlna;
using cds::ObjectType;

// The object type selects which list of substrings is searched, so a code has meaning only
// together with its type: 2 comes from "asf" for video but from "png" for a picture.
struct MimeCase {
    ObjectType type;
    const char* text;
    int code;
};

// Matching ignores case, as "image/JPEG" giving 1 shows. A text without a match gives 0, and so
// does a type without a list: "image/jpeg" is 1 for a picture but 0 for a container. Since
// "audio/mpeg" also gives 0 for music, 0 alone does not mean that nothing matched.
TEST(MediaFormatFromMime, FirstSubstringOfTheTypesListWins) {
    const MimeCase cases[] = {
        {cds::OBJECT_VIDEO, "video/x-ms-asf", 2},
        {cds::OBJECT_MUSIC, "audio/x-ms-wma", 2},
        {cds::OBJECT_MUSIC, "audio/mpeg", 0},
        {cds::OBJECT_MUSIC, "audio/x-wav", 1},
        // "mpeg" is searched before "mp4".
        {cds::OBJECT_VIDEO, "video/mpeg4", 3},
        {cds::OBJECT_VIDEO, "video/mp4", 4},
        {cds::OBJECT_VIDEO, "video/x-matroska", 5},
        {cds::OBJECT_VIDEO, "VIDEO/X-MSVIDEO-AVI", 1},
        {cds::OBJECT_PICTURE, "image/JPEG", 1},
        {cds::OBJECT_PICTURE, "image/png", 2},
        {cds::OBJECT_PICTURE, "image/gif", 3},
        {cds::OBJECT_PICTURE, "image/bmp", 0},
        {cds::OBJECT_CONTAINER, "image/jpeg", 0},
        {cds::OBJECT_NONE, "video/avi", 0},
    };
    for (const MimeCase& c : cases)
        EXPECT_EQ(cds::mediaFormatFromMime(c.type, c.text), c.code) << c.type << " " << c.text;
}

// One resource as a server would offer it, and the four results expected from it. The URI matters
// as well as the protocol information, because the extension takes part in choosing the format.
struct ResourceCase {
    const char* what;
    ObjectType type;
    const char* uri;
    const char* protocolInfo;
    const char* numberText;  // what the stack's parse gives, null for none
    // In these rows -1 comes with a MIME type of no known kind or with no MIME type at all, while
    // 0 is a known kind whose exact format was not recognised.
    int format;
    // 1, 2 and 3 come from the profile endings TN, SM and LRG, and 1000 is used when none of them
    // applies. A number text replaces all of these.
    int rank;
    // True in the rows that carry "DLNA.ORG_OP=01"; a value of 00 or no such parameter leaves it
    // false.
    bool rangeFlag;
    const char* mime;
};

// The stack's script is shared by the whole process, so it is reset on both sides of each test to
// keep number texts from reaching another one.
class DescribeResourceTest : public ::testing::Test {
protected:
    void SetUp() override { sd::Reset(); }
    void TearDown() override { sd::Reset(); }
};

TEST_F(DescribeResourceTest, ClassifiesAndRanksEachResource) {
    const ResourceCase cases[] = {
        {"small jpeg", cds::OBJECT_PICTURE, "http://s/p.jpg",
         "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01", nullptr, 5, 2, true, "image/jpeg"},
        {"large jpeg", cds::OBJECT_PICTURE, "http://s/p.jpg",
         "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_LRG;DLNA.ORG_OP=01", nullptr, 7, 3, true, "image/jpeg"},
        {"medium jpeg has no size suffix", cds::OBJECT_PICTURE, "http://s/p.jpg",
         "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_MED;DLNA.ORG_OP=00", nullptr, 6, 1000, false, "image/jpeg"},
        {"thumbnail", cds::OBJECT_PICTURE, "http://s/p.jpg",
         "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN;DLNA.ORG_OP=01", nullptr, 4, 1, true, "image/jpeg"},
        {"profile at the very end", cds::OBJECT_PICTURE, "http://s/p.jpg",
         "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN", nullptr, 4, 1000, false, "image/jpeg"},
        {"icon profile", cds::OBJECT_PICTURE, "http://s/p.jpg",
         "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM_ICO;x=1", nullptr, 5, 1000, false, "image/jpeg"},
        {"png of a picture", cds::OBJECT_PICTURE, "http://s/p.png",
         "http-get:*:image/png:DLNA.ORG_PN=PNG_LRG;DLNA.ORG_OP=01", nullptr, 0, 3, true, "image/png"},
        {"jpeg thumbnail of a song", cds::OBJECT_MUSIC, "http://s/a.jpg",
         "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN;DLNA.ORG_OP=01", nullptr, 0, 1, true, "image/jpeg"},
        {"capital type keeps its capitals", cds::OBJECT_PICTURE, "http://s/p", "http-get:*:IMAGE/JPEG:*",
         nullptr, 1, 1000, false, "IMAGE/JPEG"},
        {"small-letter profile", cds::OBJECT_PICTURE, "http://s/p",
         "http-get:*:image/jpeg:DLNA.ORG_PN=jpeg_sm;x", nullptr, 1, 1000, false, "image/jpeg"},
        {"AVI in capitals", cds::OBJECT_VIDEO, "http://s/movie.AVI", "http-get:*:video/x-msvideo:*", nullptr,
         1, 1000, false, "video/x-msvideo"},
        {"query belongs to the extension", cds::OBJECT_VIDEO, "http://s/movie.avi?id=3",
         "http-get:*:video/avi:*", nullptr, 0, 1000, false, "video/avi"},
        {"only dot in the host", cds::OBJECT_VIDEO, "http://server.mkv/movie",
         "http-get:*:video/x-matroska:*", nullptr, 0, 1000, false, "video/x-matroska"},
        {"host's dot ending the URI", cds::OBJECT_VIDEO, "http://server.mkv", "http-get:*:video/x-matroska:*",
         nullptr, 5, 1000, false, "video/x-matroska"},
        {"divx, div, wmv", cds::OBJECT_VIDEO, "http://s/m.div", "http-get:*:video/divx:*", nullptr, 1, 1000,
         false, "video/divx"},
        {"wmv", cds::OBJECT_VIDEO, "http://s/m.wmv", "http-get:*:video/x-ms-wmv:*", nullptr, 2, 1000, false,
         "video/x-ms-wmv"},
        {"mp3", cds::OBJECT_MUSIC, "http://s/a.mp3", "http-get:*:audio/mpeg:DLNA.ORG_OP=01", nullptr, 1, 1000,
         true, "audio/mpeg"},
        {"flac", cds::OBJECT_MUSIC, "http://s/a.flac", "http-get:*:audio/flac:*", nullptr, 0, 1000, false,
         "audio/flac"},
        {"pcm without extension", cds::OBJECT_MUSIC, "http://s/pcm",
         "http-get:*:audio/L16;rate=44100;channels=2:*", nullptr, 0, 1000, false,
         "audio/L16;rate=44100;channels=2"},
        {"no kind still ranked", cds::OBJECT_MUSIC, "http://s/t.xml", "http-get:*:text/xml:DLNA.ORG_OP=01",
         nullptr, -1, 1000, true, "text/xml"},
        {"number text wins over the suffix", cds::OBJECT_PICTURE, "http://s/p.jpg",
         "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN;x=1", "5000", 4, 5000, false, "image/jpeg"},
        {"number text with blanks and sign", cds::OBJECT_PICTURE, "http://s/p.jpg", "http-get:*:image/jpeg:a",
         "  -12x", 1, -12, false, "image/jpeg"},
        {"number text without digits", cds::OBJECT_PICTURE, "http://s/p.jpg", "http-get:*:image/jpeg:b", "x9",
         1, 0, false, "image/jpeg"},
        {"fewer than four fields", cds::OBJECT_MUSIC, "http://s/a.mp3", "http-get:*", nullptr, -1, 1000,
         false, ""},
        {"empty text", cds::OBJECT_MUSIC, "http://s/a.mp3", "", nullptr, -1, 1000, false, ""},
    };
    for (const ResourceCase& c : cases) {
        // The text is stored under the protocol information and stays set for the rest of the
        // loop, so rows with a number text need protocol information of their own. That is the use
        // of the odd endings "a" and "b". Parsing follows atoi: "  -12x" gives -12, and "x9" gives
        // 0 instead of falling back to 1000.
        if (c.numberText) sd::SetNumberText(c.protocolInfo, c.numberText);
        const cds::ResourceClass got = cds::DescribeResource(c.type, c.uri, c.protocolInfo);
        EXPECT_EQ(got.format, c.format) << c.what;
        EXPECT_EQ(got.rank, c.rank) << c.what;
        EXPECT_EQ(got.rangeFlag, c.rangeFlag) << c.what;
        EXPECT_EQ(got.mime, c.mime) << c.what;
    }
}

TEST_F(DescribeResourceTest, TextsOf1024CharactersOrMoreAreNotParsed) {
    const std::string head = "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01;x=";
    // The head is 59 characters long, so 964 fillers bring the text to 1023, the longest that is
    // parsed. One more character makes 1024, which is refused.
    const std::string parsed = head + std::string(1023 - head.size(), 'a');
    const std::string refused = parsed + "a";
    LogCapture log;
    // Emptied so that the journal's size at the end counts just the two calls made here.
    sd::ClearJournal();
    const cds::ResourceClass a = cds::DescribeResource(cds::OBJECT_PICTURE, "http://s/p.jpg", parsed);
    EXPECT_EQ(a.format, 5);
    EXPECT_EQ(a.rank, 2);
    EXPECT_TRUE(a.rangeFlag);
    // A refused text leaves the rank at 0, unlike an empty one, which is still ranked 1000. The
    // format stays -1 although the text names a JPEG profile.
    const cds::ResourceClass b = cds::DescribeResource(cds::OBJECT_PICTURE, "http://s/p.jpg", refused);
    EXPECT_EQ(b.format, -1);
    EXPECT_EQ(b.rank, 0);
    EXPECT_FALSE(b.rangeFlag);
    EXPECT_EQ(b.mime, "");
    EXPECT_EQ(log.count("getItemMetadata: Protocol:Size=1024 > 1024"), 1u);
    EXPECT_EQ(sd::Journal().size(), 1u) << "only the shorter text reaches the stack";
}

}  // namespace
