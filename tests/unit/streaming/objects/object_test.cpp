#include "streaming/objects/object.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

using cds::Object;
using cds::ObjectType;

namespace {

struct Members {
    std::string protocol, server, parent, id;
};

struct UriCase {
    const char* what;
    Members composed;  // the members an object is made with
    std::string uri;   // what it composes
    Members parsed;    // what the URI reads back as
};

// Composing and reading back, side by side: most rows go both ways, and
// where they differ the difference is the case.
const UriCase kUriCases[] = {
    {"a local song",
     {"file", "", "/mnt/removable/usb/Music", "song.mp3"},
     "file:///mnt/removable/usb/Music//song.mp3",
     {"file", "", "/mnt/removable/usb/Music", "song.mp3"}},
    {"a parent's trailing slash serves the separator",
     {"file", "", "/mnt/", "usb"},
     "file:///mnt//usb",
     {"file", "", "/mnt", "usb"}},
    {"a DLNA item keeps its server's colon",
     {"dlna", "uuid:1234", "root", "64"},
     "dlna:uuid:1234//root//64",
     {"dlna", "uuid:1234", "root", "64"}},
    {"a server has one separator",
     {"dlna", "", "", "uuid:1234"},
     "dlna://uuid:1234",
     {"dlna", "", "", "uuid:1234"}},
    {"an id holding the separator joins the parent",
     {"dlna", "uuid:9", "root", "a//b"},
     "dlna:uuid:9//root//a//b",
     {"dlna", "uuid:9", "root//a", "b"}},
    {"an empty protocol", {"", "", "/mnt", "a.jpg"}, ":///mnt//a.jpg", {"", "", "/mnt", "a.jpg"}},
    {"an empty id", {"file", "", "/mnt/usb", ""}, "file:///mnt/usb//", {"file", "", "/mnt/usb", ""}},
    {"a relative tail joins the id",
     {"file", "", "/mnt", "usb/Videos/a.avi"},
     "file:///mnt//usb/Videos/a.avi",
     {"file", "", "/mnt", "usb/Videos/a.avi"}},
};

TEST(ObjectUri, ComposesAndReadsBack) {
    for (const UriCase& c : kUriCases) {
        SCOPED_TRACE(c.what);
        const Object made(c.composed.id, "title", c.composed.protocol, c.composed.server, c.composed.parent,
                          3, cds::OBJECT_CONTAINER);
        EXPECT_EQ(made.m_uri, c.uri);
        const Object back(c.uri, cds::OBJECT_MUSIC);
        EXPECT_EQ(back.m_protocol, c.parsed.protocol);
        EXPECT_EQ(back.m_server, c.parsed.server);
        EXPECT_EQ(back.m_parent, c.parsed.parent);
        EXPECT_EQ(back.m_id, c.parsed.id);
        EXPECT_EQ(back.m_uri, c.uri);
        EXPECT_EQ(back.m_title, "");
        EXPECT_EQ(back.m_childCount, 0);
        EXPECT_EQ(back.m_type, cds::OBJECT_MUSIC);
    }
}

struct ParseCase {
    const char* uri;
    Members parsed;
};

// Texts no constructor composes: the media scanner's playlist entries and
// texts missing a separator.
const ParseCase kParseCases[] = {
    // "file://" and an absolute path: one run of three slashes, so the
    // parent is empty and parent + "/" + id is the path again.
    {"file:///mnt/a.mp3", {"file", "", "", "mnt/a.mp3"}},
    {"file:///mnt/removable/usb/Music/song.mp3", {"file", "", "", "mnt/removable/usb/Music/song.mp3"}},
    {"no colon//p//i", {"", "", "p", "i"}},
    {"file:no-separator", {"file", "", "", ""}},
    {"dlna:", {"dlna", "", "", ""}},
    {"dlna:uuid:1//", {"dlna", "uuid:1", "", ""}},
    {"//x:y", {"//x", "", "", "x:y"}},  // a separator before the colon names no server
    {"", {"", "", "", ""}},
};

TEST(ObjectUri, ReadsTextsWithoutAllSeparators) {
    for (const ParseCase& c : kParseCases) {
        SCOPED_TRACE(c.uri);
        const Object back(c.uri, cds::OBJECT_VIDEO);
        EXPECT_EQ(back.m_protocol, c.parsed.protocol);
        EXPECT_EQ(back.m_server, c.parsed.server);
        EXPECT_EQ(back.m_parent, c.parsed.parent);
        EXPECT_EQ(back.m_id, c.parsed.id);
    }
    const Object entry("file:///mnt/a.mp3", cds::OBJECT_MUSIC);
    EXPECT_EQ(entry.m_parent + "/" + entry.m_id, "/mnt/a.mp3");
}

TEST(ObjectUri, TitleAndCountStayOutOfTheUri) {
    const cds::MusicItem a("s.mp3", "One", "file", "", "/mnt", 0, cds::OBJECT_MUSIC);
    const cds::MusicItem b("s.mp3", "Other", "file", "", "/mnt", 7, cds::OBJECT_MUSIC);
    EXPECT_EQ(a.m_uri, b.m_uri);
}

TEST(ObjectServer, IsAContainerOfTypeOneWithItsFlags) {
    const cds::Server server("uuid:1234", "Den", "dlna", true, false, true, 1000);
    EXPECT_EQ(server.m_uri, "dlna://uuid:1234");
    EXPECT_EQ(server.m_type, cds::OBJECT_SERVER);
    EXPECT_EQ(server.m_server, "");
    EXPECT_EQ(server.m_parent, "");
    EXPECT_EQ(server.m_childCount, 1000);
    EXPECT_TRUE(server.m_hasMusic);
    EXPECT_FALSE(server.m_hasPictures);
    EXPECT_TRUE(server.m_hasVideo);
    // Copied as a container (as a browse action does), it keeps its type.
    const cds::Container copy = server;
    EXPECT_EQ(copy.m_type, cds::OBJECT_SERVER);
    EXPECT_EQ(copy.m_id, "uuid:1234");
    // Destroyed through its base.
    std::shared_ptr<Object> held = std::make_shared<cds::Server>(server);
    EXPECT_NE(dynamic_cast<cds::Server*>(held.get()), nullptr);
}

}  // namespace
