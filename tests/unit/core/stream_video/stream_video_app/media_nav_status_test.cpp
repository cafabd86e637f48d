// The file name that events 85 to 88 carry: the last path part, cut with
// "..." from 255 characters on, in a zero-filled 256-byte buffer whose
// address travels in parameter 2.
#include "core/stream_video/stream_video_app/media_nav_status.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "usrapi/usrapi.h"

namespace {

// One location and the name expected from it; the label only names the case in a failure.
struct NameCase {
    const char* what;
    std::string location;
    std::string name;
};

std::string Long(std::size_t n) { return std::string(n, 'a'); }

TEST(MediaNavStatus, FileNameIsTheLastPartCutToTheBuffer) {
    // The longest results fill the buffer exactly: 252 characters, three dots and the terminator
    // make 256. A name of 254 characters is the longest that stays whole.
    const NameCase cases[] = {
        {"a file URL", "file:///mnt/removable/usb/music/track01.mp3", "track01.mp3"},
        {"an HTTP URL", "http://10.0.0.1:8200/MediaItems/22.mp3", "22.mp3"},
        {"no slash", "track01.mp3", "track01.mp3"},
        {"a trailing slash", "/mnt/usb/music/", ""},
        {"empty", "", ""},
        {"254 characters stay", "/m/" + Long(254), Long(254)},
        {"255 characters are cut", "/m/" + Long(255), Long(252) + "..."},
        {"300 characters are cut", "/m/" + Long(300), Long(252) + "..."},
        {"a long path with a short name", "/" + Long(600) + "/x.wma", "x.wma"},
    };
    for (const NameCase& c : cases) {
        SCOPED_TRACE(c.what);
        MediaNavStatusName name;
        // Filling the buffer with a non-zero byte first shows that the function itself clears the
        // tail.
        std::memset(name, 'z', sizeof name);
        mediaNavStatusFileName(c.location.c_str(), name);
        EXPECT_EQ(std::string(name), c.name);
        // Starts at the terminator and runs to the end of the buffer. The assertion leaves the
        // test at the first stray byte, which avoids a failure for each one after it.
        for (std::size_t i = c.name.size(); i < sizeof name; ++i) ASSERT_EQ(name[i], 0) << i;
    }
    // A null location is accepted and gives an empty name.
    MediaNavStatusName none;
    mediaNavStatusFileName(nullptr, none);
    EXPECT_EQ(std::string(none), "");
}

// p1 starts at 1 because 0 is the expected value, so a callback that never ran cannot pass.
struct Seen {
    u32 type = 0;
    uintptr_t p1 = 1, p3 = 0;
    uintptr_t address = 0;
    std::string name;
};

// Keeps both the address and a copy of the text, as the event holds only a pointer to the sender's
// buffer.
i32 Record(ZEBU_STATUS_EVENT* event, void* context) {
    auto* seen = static_cast<Seen*>(context);
    seen->type = event->type;
    seen->p1 = event->p1;
    seen->address = event->p2;
    seen->p3 = event->p3;
    seen->name = reinterpret_cast<const char*>(event->p2);  // copied while delivered
    return 0;
}

TEST(MediaNavStatus, SendCarriesTheNameBufferAndItsSize) {
    ASSERT_EQ(UsrInitialize(), 0);
    Seen seen;
    ASSERT_EQ(UsrRegisterCallback(Record, &seen), 0);
    for (u32 type : {85u, 86u, 87u, 88u}) {
        SCOPED_TRACE(type);
        MediaNavStatusName name;
        (void)mediaNavSendFileStatus(type, 0, "file:///mnt/usb/a/track01.mp3", name);
        EXPECT_EQ(seen.type, type);
        EXPECT_EQ(seen.p1, 0u);
        // The event points at the caller's own buffer, not at a copy, so that buffer must stay
        // alive while the event is delivered.
        EXPECT_EQ(seen.address, reinterpret_cast<uintptr_t>(name));
        // The size is that of the whole buffer, not the 11 characters of the name.
        EXPECT_EQ(seen.p3, 256u);
        EXPECT_EQ(seen.name, "track01.mp3");
    }
    // Removed while seen still exists, because the callback writes through its address.
    EXPECT_EQ(UsrRemoveCallback(Record), 0);
    EXPECT_EQ(UsrUninitialize(), 0);
}

}  // namespace
