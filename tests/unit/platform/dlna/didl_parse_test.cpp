// The stand-in's DIDL-Lite reader and protocol-information parser: what a
// server's answer turns into, and what a hostile or sloppy one cannot do.
#include "dlna/didl_parse.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlna/bdlna.h"

namespace {

using standin::dlna::DidlDocument;
using standin::dlna::ParseDidl;

// Wraps a fragment in a root element that binds the default, dc and upnp namespaces, so a case can
// write dc:title or upnp:class without declaring them. The body goes in as it stands: a case that
// wants an ampersand in a title writes the entity itself.
std::string Didl(const std::string& body) {
    return "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
           "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
           "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">" +
           body + "</DIDL-Lite>";
}

TEST(DidlParse, EntriesKeepTheirFieldsAndResourcesInOrder) {
    DidlDocument doc;
    // The container carries all the attributes and the item leaves childCount out; the first res
    // has both attributes and the second none. That way one document covers present and absent
    // values side by side.
    ASSERT_EQ(ParseDidl(Didl("<container id=\"64\" parentID=\"0\" childCount=\"3\" restricted=\"1\">"
                             "<dc:title>Music &amp; more</dc:title><upnp:class>object.container</upnp:class>"
                             "</container>"
                             "<item id=\"64$1\" parentID=\"64\"><dc:title>Song</dc:title>"
                             "<upnp:class>object.item.audioItem.musicTrack</upnp:class>"
                             "<upnp:albumArtURI>http://h/art.jpg</upnp:albumArtURI>"
                             "<res protocolInfo=\"http-get:*:audio/mpeg:*\" size=\"3221225472\">"
                             "http://h/1.mp3</res><res>http://h/1.wav</res></item>"),
                        doc),
              0);
    // Fatal on purpose: the lines below index entries 0 and 1, which must exist.
    ASSERT_EQ(doc.entries.size(), 2u);
    const auto& c = doc.entries[0];
    EXPECT_TRUE(c.container);
    EXPECT_EQ(c.id, "64");
    EXPECT_EQ(c.parentId, "0");
    // Attributes stay text at this stage; turning them into numbers is the work of DidlNumber,
    // tested further down.
    EXPECT_EQ(c.childCount, "3");
    // The reader hands out decoded text: the entity in the source arrives as a plain ampersand.
    EXPECT_EQ(c.title, "Music & more");
    EXPECT_EQ(c.cls, "object.container");
    const auto& i = doc.entries[1];
    EXPECT_FALSE(i.container);
    // A missing attribute is nullopt and not an empty string, so a caller can tell "not told" from
    // "told as nothing".
    EXPECT_EQ(i.childCount, std::nullopt);
    ASSERT_EQ(i.resources.size(), 2u);
    EXPECT_EQ(i.resources[0].uri, "http://h/1.mp3");
    EXPECT_EQ(i.resources[0].protocolInfo, "http-get:*:audio/mpeg:*");
    EXPECT_EQ(i.resources[0].size, "3221225472");
    // The second resource must not inherit the protocol or size of the one before it.
    EXPECT_EQ(i.resources[1].protocolInfo, std::nullopt);
    EXPECT_EQ(i.resources[1].size, std::nullopt);
}

TEST(DidlParse, OnlyAnEntrysOwnChildrenCount) {
    // A vendor element holding a title of its own, and a title given twice:
    // the entry keeps its first direct one.
    DidlDocument doc;
    // The three titles tell three behaviours apart: a search through all descendants would give
    // "inner", overwriting on each title would give "again", and only the first direct child gives
    // "outer".
    ASSERT_EQ(ParseDidl(Didl("<item id=\"1\"><vendor><dc:title>inner</dc:title><res>x</res></vendor>"
                             "<dc:title>outer</dc:title><dc:title>again</dc:title></item>"),
                        doc),
              0);
    ASSERT_EQ(doc.entries.size(), 1u);
    EXPECT_EQ(doc.entries[0].title, "outer");
    // The one res sits inside the vendor element, so the entry has no resource of its own.
    EXPECT_TRUE(doc.entries[0].resources.empty());
    EXPECT_EQ(doc.entries[0].cls, std::nullopt);
    EXPECT_EQ(doc.entries[0].parentId, std::nullopt);
}

TEST(DidlParse, BadTextIsRefusedWhole) {
    // Each text is paired with a label that is printed when its check fails. The cut at 120
    // characters ends inside the root's start tag. Entity b would expand to six times ten letters,
    // 60 characters, but a small expansion is refused too, since the declaration is enough. The
    // last text is exactly one character over the limit.
    const std::vector<std::pair<const char*, std::string>> cases = {
        {"not closed", Didl("<item id=\"1\"><dc:title>x</dc:title>").substr(0, 120)},
        {"not XML", "DIDL"},
        {"a DTD with an expanding entity",
         "<!DOCTYPE d [<!ENTITY a \"aaaaaaaaaa\"><!ENTITY b \"&a;&a;&a;&a;&a;&a;\">]>" +
             Didl("<item id=\"&b;\"/>")},
        {"an external entity",
         "<!DOCTYPE d [<!ENTITY x SYSTEM \"file:///etc/passwd\">]>" + Didl("<item id=\"1\">&x;</item>")},
        {"an undefined entity", Didl("<item id=\"&x;\"/>")},
        {"too long", std::string(standin::dlna::kMaxDidlText + 1, ' ')},
    };
    for (const auto& [what, text] : cases) {
        DidlDocument doc;
        // An entry is planted first, so that the empty check below proves a failed parse clears
        // the document and does not merely leave it untouched.
        doc.entries.resize(1);
        EXPECT_NE(ParseDidl(text, doc), 0) << what;
        EXPECT_TRUE(doc.entries.empty()) << what;
    }
}

TEST(DidlParse, EntriesPastTheCapAreDropped) {
    std::string body;
    // Two entries more than the cap, with ids counting from 0, so the id of an entry is also its
    // position.
    for (std::size_t i = 0; i < standin::dlna::kMaxDidlEntries + 2; ++i)
        body += "<item id=\"" + std::to_string(i) + "\"/>";
    DidlDocument doc;
    // Reaching the cap is no error: the call still returns 0, and the truncated flag is what tells
    // a caller that entries are missing.
    ASSERT_EQ(ParseDidl(Didl(body), doc), 0);
    EXPECT_EQ(doc.entries.size(), standin::dlna::kMaxDidlEntries);
    EXPECT_TRUE(doc.truncated);
    // The first entries are kept and the tail is dropped, so the last id left is the cap minus
    // one.
    EXPECT_EQ(doc.entries.back().id, std::to_string(standin::dlna::kMaxDidlEntries - 1));
}

TEST(DidlParse, NumbersAreDigitsOnly) {
    // 18446744073709551615 is the largest unsigned 64-bit value; one more must give nullopt and
    // not wrap round to 0. The sign, the leading blank and the trailing letter are forms that
    // strtoull would let through. Empty and absent text both give nullopt.
    const std::vector<std::pair<std::optional<std::string>, std::optional<unsigned long long>>> cases = {
        {"0", 0ull},
        {"25", 25ull},
        {"3221225472", 3221225472ull},
        {"18446744073709551615", 18446744073709551615ull},
        {"18446744073709551616", std::nullopt},
        {"-1", std::nullopt},
        {" 5", std::nullopt},
        {"5x", std::nullopt},
        {"", std::nullopt},
        {std::nullopt, std::nullopt},
    };
    for (const auto& [text, want] : cases)
        EXPECT_EQ(standin::dlna::DidlNumber(text), want) << text.value_or("(absent)");
}

// One line of input with the values expected after the parse. A null mime or profile means the
// parsed pointer must be null as well: EXPECT_STREQ takes two nulls as equal, but not a null and
// an empty string.
struct ProtocolCase {
    const char* text;
    int result;
    u8 hasOperations, timeSeek, byteSeek;
    const char* mime;
    const char* profile;
};

TEST(ProtocolInfoParse, FieldsAndTheOperationsParameter) {
    // The first digit of DLNA.ORG_OP is time seek and the second byte seek: "10" gives 1 and 0,
    // "01" gives 0 and 1. A short or empty value still counts as present, with both seeks 0.
    // Semicolons in the third field belong to the format, as with audio/L16. With the fourth field
    // missing the call fails, yet the format it has already read is kept.
    const ProtocolCase cases[] = {
        {"http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_SM;DLNA.ORG_OP=01;DLNA.ORG_CI=0", 0, 1, 0, 1, "image/jpeg",
         "JPEG_SM"},
        {"http-get:*:video/mpeg:DLNA.ORG_OP=10", 0, 1, 1, 0, "video/mpeg", nullptr},
        {"http-get:*:video/mpeg:DLNA.ORG_OP=11;DLNA.ORG_FLAGS=0", 0, 1, 1, 1, "video/mpeg", nullptr},
        {"http-get:*:audio/mpeg:*", 0, 0, 0, 0, "audio/mpeg", nullptr},
        {"http-get:*:audio/L16;rate=44100;channels=2:*", 0, 0, 0, 0, "audio/L16;rate=44100;channels=2",
         nullptr},
        {"http-get:*:video/mp4:DLNA.ORG_OP=0", 0, 1, 0, 0, "video/mp4", nullptr},
        {"http-get:*:video/mp4:DLNA.ORG_OP=", 0, 1, 0, 0, "video/mp4", nullptr},
        {"http-get:*:image/png", BDLNA_ERR_ANSWER, 0, 0, 0, "image/png", nullptr},
        {"", BDLNA_ERR_ANSWER, 0, 0, 0, nullptr, nullptr},
    };
    for (const auto& c : cases) {
        // The parser takes writable text and its results point into it, so it works on a copy that
        // lives as long as info does.
        std::string copy = c.text;
        BDlna_ProtocolInfo info{};
        // A leftover value, so the null check below shows that the parser resets the field itself.
        info.numberText = "stale";
        EXPECT_EQ(BDlna_Didl_ParseProtocolInfo(copy.data(), &info), c.result) << c.text;
        EXPECT_EQ(info.hasOperations, c.hasOperations) << c.text;
        EXPECT_EQ(info.timeSeek, c.timeSeek) << c.text;
        EXPECT_EQ(info.byteSeek, c.byteSeek) << c.text;
        EXPECT_EQ(info.numberText, nullptr) << "the server's DLNA.ORG_CI is no rank: " << c.text;
        EXPECT_STREQ(info.contentFormat, c.mime) << c.text;
        EXPECT_STREQ(info.profile, c.profile) << c.text;
        if (info.contentFormat) {
            EXPECT_GE(info.contentFormat, copy.data()) << "texts point into the copy";
            // The bound is one past the terminator, because an empty text may point at the
            // terminator itself.
            EXPECT_LT(info.contentFormat, copy.data() + copy.size() + 1);
        }
    }
    // A null text is a caller's mistake and has its own code, apart from the BDLNA_ERR_ANSWER that
    // an empty text gets above.
    BDlna_ProtocolInfo info{};
    EXPECT_EQ(BDlna_Didl_ParseProtocolInfo(nullptr, &info), BDLNA_ERR_INVALID);
}

}  // namespace
