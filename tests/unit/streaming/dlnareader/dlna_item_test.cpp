// One item of a server: its resources as the metadata request lists them,
// the playback information and asset URL chosen from them, through the
// facade as the players ask.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlna_rig.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/held_task.h"

using namespace dlna_rig;

namespace {

// The one server announced in SetUp; tests that want an unknown server pass another name.
constexpr const char* kUdn = "uuid:a";

// An empty optional leaves the attribute out of the resource, which differs from an empty text.
// The default size of 1000 is what the playback checks expect as fileSize.
sd::Resource Res(const std::string& uri, std::optional<std::string> info,
                 std::optional<std::string> size = "1000") {
    return {uri, std::move(info), std::move(size)};
}

class DlnaItem : public ::testing::Test {
protected:
    void SetUp() override {
        rig = std::make_unique<Rig>();
        rig->Start();
        // Announced without entries; each test scripts its item afterwards, so requests have to
        // read it from the server when they run.
        rig->Announce(Server(kUdn));
    }
    void TearDown() override {
        // A global that PlaybackAndAssetChoices changes; put back here so that the next test's
        // choices do not depend on the order of the tests.
        BDLNA_MaxPlaySpeed = 0x01000000;
        rig.reset();
        leaks.expectNothingLeft();
    }
    // The item becomes the server's only entry, which lets the loops below reuse the id "i" with
    // other resources for each case.
    void Script(const sd::Entry& item) { sd::SetEntries(kUdn, {item}); }
    // The parent "c" matches the one the scripted items carry.
    static std::string Uri(const std::string& id, const char* server = kUdn) {
        return cds::Object::ComposeUri("dlna", server, "c", id);
    }
    // The player's request, waited for as a player waits.
    cds::PlaybackInfo Playback(const std::string& id, cds::ObjectType type, int* result = nullptr) {
        // Made empty, so that the take below succeeds only after the request has given it.
        const u32 done = OS_SemBCreate(0, 0);
        const int queued = rig->Facade().sendPlaybackInfoAction(Uri(id), type, done);
        EXPECT_EQ(queued, 1);
        if (queued) {
            // Waits only for a request that was queued, and with a limit, so a lost wake-up fails
            // the test instead of hanging it.
            EXPECT_EQ(OS_SemTakeMsec(done, 60000), 0);
        }
        (void)OS_SemDelete(done);
        cds::PlaybackInfo info;
        // Fetched after the wait: the facade's task fills the result while the request runs, and
        // reading earlier could find the previous one.
        rig->Facade().fetchPlaybackInfo(info);
        if (result) *result = queued;
        return info;
    }
    std::string AssetUrl(const std::string& id, cds::ObjectType type, bool* found = nullptr,
                         const char* server = kUdn) {
        // A marker instead of an empty text, so a failed request that clears the string is told
        // from one that leaves it alone.
        std::string url = "(untouched)";
        const bool ok = rig->Facade().fetchAssetUrl(Uri(id, server), type, url);
        if (found) *found = ok;
        return url;
    }
    cds::ItemResources Metadata(const std::string& id, cds::ObjectType type, int* n) {
        cds::ItemResources out;
        // Marks the text in the same way: it stays when the request takes nothing from the server.
        out.didl = "(kept)";
        // The reader is called on the facade's own task, where its other requests run. The result
        // of findServer is dereferenced without a test, so this helper fits only a server that has
        // been announced.
        rig->OnTask(
            [&] { *n = rig->Reader().getItemMetadata(*rig->Reader().findServer(kUdn), id, type, out); });
        return out;
    }

    OsLeakCheck leaks;
    std::unique_ptr<Rig> rig;
};

TEST_F(DlnaItem, MetadataListsEveryResourceInOrder) {
    // Three resources that differ in what they state: the first has a full protocol information
    // and size, the second no size, the third no protocol information and a size that is not a
    // number.
    sd::Entry item = Item("m", "c", "Movie", kMovie,
                          {Res("http://h/m.mkv", "http-get:*:video/x-matroska:DLNA.ORG_OP=01", "3221225472"),
                           Res("http://h/m.jpg", "http-get:*:image/jpeg:DLNA.ORG_PN=JPEG_TN;", std::nullopt),
                           Res("http://h/m.srt", std::nullopt, "oops")});
    item.extra = "<dc:date>2020</dc:date>";
    Script(item);
    // No request returns -1, so a value left standing would show that the call did not run.
    int n = -1;
    const cds::ItemResources r = Metadata("m", cds::OBJECT_VIDEO, &n);
    EXPECT_EQ(n, 3);
    EXPECT_EQ(r.urls, (std::vector<std::string>{"http://h/m.mkv", "http://h/m.jpg", "http://h/m.srt"}));
    // Matroska gives 5 for a video request, the jpeg 0, and a resource without protocol
    // information -1. The lists below run in step, one entry per resource, so an index means the
    // same resource in each.
    EXPECT_EQ(r.formats, (std::vector<int>{5, 0, -1}));
    // The thumbnail profile ranks 1; a resource that names no size profile gets 1000, above it.
    EXPECT_EQ(r.ranks, (std::vector<int>{1000, 1, 1000}));
    // Only the first resource states DLNA.ORG_OP=01. The other two name no operations and are
    // false here.
    EXPECT_EQ(r.rangeFlags, (std::vector<bool>{true, false, false}));
    EXPECT_EQ(r.mimes, (std::vector<std::string>{"video/x-matroska", "image/jpeg", ""}));
    ASSERT_EQ(r.resources.size(), 3u);
    // 3 GiB: no sign taken from a 32-bit size.
    EXPECT_EQ(r.resources[0].size, 3221225472LL);
    // A missing size is 0, not an error: the resource is still listed.
    EXPECT_EQ(r.resources[1].size, 0);
    EXPECT_EQ(r.resources[2].protocolInfo, "");
    // The server's text is handed on whole, with elements the resource lists do not use.
    EXPECT_NE(r.didl.find("<dc:date>2020</dc:date>"), std::string::npos);
}

TEST_F(DlnaItem, MetadataFailuresAppendNothing) {
    LogCapture log;
    // An item without resources: the request itself succeeds, yet 0 is returned and the text is
    // not taken.
    Script(Item("bare", "c", "Bare", kSong));
    int n = -1;
    cds::ItemResources r = Metadata("bare", cds::OBJECT_MUSIC, &n);
    EXPECT_EQ(n, 0);
    EXPECT_EQ(r.didl, "(kept)") << "no resource: the text is not taken";
    // Fails the request once, so the call after the next can reach the handle failure on its own.
    sd::Fail(sd::Call::BrowseMetaData, -4);
    r = Metadata("bare", cds::OBJECT_MUSIC, &n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(r.urls.empty());
    EXPECT_EQ(r.didl, "(kept)");
    EXPECT_TRUE(log.contains("getItemMetadata: BDlna_Dmp_BrowseMetaData (-4) bare FAILED!!!"));
    sd::Fail(sd::Call::DidlCreate, 0);
    r = Metadata("bare", cds::OBJECT_MUSIC, &n);
    EXPECT_EQ(n, 0);
    EXPECT_TRUE(log.contains("getItemMetadata: BDlna_Didl_Create FAILED"));
    // The control point and the device: each early return has released what it had opened.
    EXPECT_EQ(sd::OpenHandles(), 2);
}

// What the playback information and the asset URL choose among an item's
// resources.
struct ChoiceCase {
    const char* what;
    cds::ObjectType type;
    std::vector<sd::Resource> resources;
    // The highest rank a choice accepts. The first cases use a limit far above the rank of 1000;
    // 999 shuts such resources out.
    i32 maxPlaySpeed;
    int playbackIndex;  // the resource whose URL is played; -1 none (valid false)
    int mediaFormat;
    int assetIndex;  // -1: no URL
};

// Playback and asset differ in the media codes they admit. Playback wants a code above 0 and,
// finding none, takes the first resource whatever its code; the asset wants 0 or more. Within
// those both prefer the highest rank that is not above the limit.
TEST_F(DlnaItem, PlaybackAndAssetChoices) {
    const char* mkvInfo = "http-get:*:video/x-matroska:*";
    // In the second case the codes are -1, 0 and 0: playback falls back to index 0, the XML, while
    // the asset takes the ogg, whose X_LRG outranks X_TN. In the third, 1000 is above the limit of
    // 999 for all four: playback takes the first code above 0, the avi at 1, and the asset the
    // last code of 0 or more, the mkv at 2, because the XML behind it has -1. The two cases with
    // X_LRG differ only in the limit: at 1000 the mkv is taken, at 999 it is not.
    const std::vector<ChoiceCase> cases = {
        {"equal ranks: the earliest",
         cds::OBJECT_VIDEO,
         {Res("http://h/a.avi", "http-get:*:video/avi:*"),
          Res("http://h/b.wmv", "http-get:*:video/x-ms-wmv:X_SM;"), Res("http://h/c.mkv", mkvInfo)},
         0x01000000,
         0,
         1,
         0},
        {"codes 0 and -1: the first resource; the asset by rank among code 0",
         cds::OBJECT_MUSIC,
         {Res("http://h/t.xml", "http-get:*:text/xml:*"),
          Res("http://h/a.flac", "http-get:*:audio/flac:X_TN;"),
          Res("http://h/b.ogg", "http-get:*:audio/ogg:X_LRG;")},
         0x01000000,
         0,
         -1,
         2},
        {"all ranks too high: first of code above 0; the asset's last of code 0 or more",
         cds::OBJECT_VIDEO,
         {Res("http://h/a.flac", "http-get:*:audio/flac:*"), Res("http://h/b.avi", "http-get:*:video/avi:*"),
          Res("http://h/c.mkv", mkvInfo), Res("http://h/d.xml", "http-get:*:text/xml:*")},
         999,
         1,
         1,
         2},
        {"a rank equal to the highest is taken",
         cds::OBJECT_VIDEO,
         {Res("http://h/a.avi", "http-get:*:video/avi:X_LRG;"), Res("http://h/b.mkv", mkvInfo)},
         1000,
         1,
         5,
         1},
        {"one above it is not",
         cds::OBJECT_VIDEO,
         {Res("http://h/a.avi", "http-get:*:video/avi:X_LRG;"), Res("http://h/b.mkv", mkvInfo)},
         999,
         0,
         1,
         0},
        {"a URI of another scheme is passed over",
         cds::OBJECT_VIDEO,
         {Res("file:///etc/passwd.mkv", mkvInfo), Res("/mnt/x.avi", "http-get:*:video/avi:*"),
          Res("http://h/c.avi", "http-get:*:video/avi:X_SM;")},
         0x01000000,
         2,
         1,
         2},
        {"only other schemes: nothing to play",
         cds::OBJECT_VIDEO,
         {Res("https://h/a.mkv", mkvInfo), Res("rtsp://h/b.mkv", mkvInfo)},
         0x01000000,
         -1,
         0,
         -1},
    };
    for (const ChoiceCase& c : cases) {
        SCOPED_TRACE(c.what);
        Script(Item("i", "c", "I", c.type == cds::OBJECT_VIDEO ? kMovie : kSong, c.resources));
        // Set before the requests, as the choice is made when they run.
        BDLNA_MaxPlaySpeed = c.maxPlaySpeed;
        int result = 0;
        const cds::PlaybackInfo info = Playback("i", c.type, &result);
        // With nothing to play only the valid flag is checked.
        if (c.playbackIndex < 0) {
            EXPECT_FALSE(info.valid);
        } else {
            EXPECT_TRUE(info.valid);
            EXPECT_EQ(info.url, c.resources[c.playbackIndex].uri);
            EXPECT_EQ(info.mediaFormat, c.mediaFormat);
            // Each resource in the table gives its protocol information, so the optional can be
            // dereferenced.
            EXPECT_EQ(info.protocol, *c.resources[c.playbackIndex].protocolInfo);
            EXPECT_EQ(info.fileSize, 1000);
        }
        // Set to false and then compared with assetIndex, so both the flag and the marker in the
        // URL have to agree that nothing was found.
        bool found = false;
        const std::string url = AssetUrl("i", c.type, &found);
        EXPECT_EQ(found, c.assetIndex >= 0);
        EXPECT_EQ(url, c.assetIndex >= 0 ? c.resources[c.assetIndex].uri : "(untouched)");
    }
}

// The sample format of linear PCM, and the byte seek the protocol
// information allows.
struct FormatCase {
    const char* what;
    cds::ObjectType type;
    const char* protocolInfo;
    // False when linear PCM lacks a usable rate or channel count: a player could not set up its
    // output without them. Other formats do not need them.
    bool valid;
    bool isPcm;
    // -1 in this and the next two means not known, which is what an item that is not PCM has to
    // show.
    i32 bits;
    i32 rate;
    i32 channels;
    bool rangeSupport;
};

TEST_F(DlnaItem, PcmFormatAndByteSeek) {
    // "audio/L16;rate=44100;channels=2" gives 16 bits, 44100 and 2. If the rate or the channels
    // are absent, zero or negative, both stay -1 even when the other was good: rate=48000 without
    // channels still shows -1, with isPcm and the 16 bits kept. The name is partly case-sensitive:
    // audio/l16 counts as PCM, Audio/L16 does not and passes as an ordinary valid item. Byte seek
    // is off only in the case whose operations say 10; with 01, or none named, it is on.
    const FormatCase cases[] = {
        {"pcm", cds::OBJECT_MUSIC, "http-get:*:audio/L16;rate=44100;channels=2:DLNA.ORG_OP=01", true, true,
         16, 44100, 2, true},
        {"pcm of a video item is not", cds::OBJECT_VIDEO, "http-get:*:audio/L16;rate=44100;channels=2:*",
         true, false, -1, -1, -1, true},
        {"no channels", cds::OBJECT_MUSIC, "http-get:*:audio/L16;rate=48000:*", false, true, 16, -1, -1,
         true},
        {"channels without a value", cds::OBJECT_MUSIC, "http-get:*:audio/L16;rate=48000;channels:*", false,
         true, 16, -1, -1, true},
        {"a rate of 0", cds::OBJECT_MUSIC, "http-get:*:audio/L16;rate=0;channels=2:*", false, true, 16, -1,
         -1, true},
        {"negative channels", cds::OBJECT_MUSIC, "http-get:*:audio/l16;rate=8000;channels=-1:*", false, true,
         16, -1, -1, true},
        {"another case is not pcm", cds::OBJECT_MUSIC, "http-get:*:Audio/L16;rate=8000;channels=1:*", true,
         false, -1, -1, -1, true},
        {"operations without byte seek", cds::OBJECT_MUSIC, "http-get:*:audio/mpeg:DLNA.ORG_OP=10", true,
         false, -1, -1, -1, false},
        {"no operations: byte seek", cds::OBJECT_MUSIC, "http-get:*:audio/mpeg:DLNA.ORG_PN=MP3", true, false,
         -1, -1, -1, true},
    };
    LogCapture log;
    for (const FormatCase& c : cases) {
        SCOPED_TRACE(c.what);
        Script(Item("i", "c", "I", c.type == cds::OBJECT_VIDEO ? kMovie : kSong,
                    {Res("http://h/i.mp3", c.protocolInfo)}));
        const cds::PlaybackInfo info = Playback("i", c.type);
        EXPECT_EQ(info.valid, c.valid);
        EXPECT_EQ(info.isPcm, c.isPcm);
        EXPECT_EQ(info.bitsPerSample, c.bits);
        EXPECT_EQ(info.sampleRate, c.rate);
        EXPECT_EQ(info.channels, c.channels);
        EXPECT_EQ(info.rangeSupport, c.rangeSupport);
        EXPECT_EQ(info.url, "http://h/i.mp3") << "filled also when not valid";
    }
    // The log was not cleared between cases, so each of these lines has to come from at least one
    // of them.
    EXPECT_TRUE(log.contains("fetchPlaybackInfo: PCM!!"));
    EXPECT_TRUE(log.contains("fetchPlaybackInfo: Disable Byte Seek"));
    EXPECT_TRUE(log.contains("fetchPlaybackInfo: Enable Byte Seek"));
    // Each case makes one playback request, valid or not, and each has to run to its end.
    EXPECT_EQ(log.count("call: Done"), std::size(cases));
}

TEST_F(DlnaItem, FailedRequestsWakeThePlayerWithNothingValid) {
    LogCapture log;
    Script(Item("bare", "c", "Bare", kSong));
    // Playback also checks the semaphore, so this shows that a request which finds nothing still
    // wakes its player.
    EXPECT_FALSE(Playback("bare", cds::OBJECT_MUSIC).valid);
    EXPECT_TRUE(log.contains("fetchPlaybackInfo: No Assets Found!!"));
    // Starts as true, so that false below can only come from the call.
    bool found = true;
    EXPECT_EQ(AssetUrl("bare", cds::OBJECT_MUSIC, &found), "(untouched)");
    EXPECT_FALSE(found);
    EXPECT_TRUE(log.contains("fetchAssetUrl: No Assets Found!!"));

    // A semaphore of 0: the action runs and gives nothing.
    EXPECT_EQ(rig->Facade().sendPlaybackInfoAction(Uri("bare"), cds::OBJECT_MUSIC, 0), 1);
    // Without a semaphore there is nothing to wait for, so the queue itself is waited for before
    // the log is read.
    rig->Sync();
    // One for this action and one for the playback request above; the asset request does not log
    // the line.
    EXPECT_EQ(log.count("call: Done"), 2u);

    // A server that has gone.
    const u32 done = OS_SemBCreate(0, 0);
    // Accepted although the server is unknown: it is looked up only when the action runs, and the
    // failure then shows in the log and the record.
    ASSERT_EQ(rig->Facade().sendPlaybackInfoAction(Uri("x", "uuid:gone"), cds::OBJECT_VIDEO, done), 1);
    EXPECT_EQ(OS_SemTakeMsec(done, 60000), 0);
    (void)OS_SemDelete(done);
    EXPECT_TRUE(log.contains("fetchPlaybackInfo: Server uuid:gone not found!"));
    EXPECT_EQ(AssetUrl("x", cds::OBJECT_VIDEO, nullptr, "uuid:gone"), "(untouched)");
    EXPECT_TRUE(log.contains("fetchAssetUrl: Server uuid:gone not found!"));
}

TEST_F(DlnaItem, LocalItemAfterServerItemCarriesNothingOfIt) {
    Script(
        Item("i", "c", "I", kMovie, {Res("http://h/i.mkv", "http-get:*:video/x-matroska:*", "3221225472")}));
    // The same record is used for both requests, so anything the second one failed to overwrite
    // would still be visible at the end.
    cds::PlaybackInfo info = Playback("i", cds::OBJECT_VIDEO);
    ASSERT_EQ(info.fileSize, 3221225472LL);
    ASSERT_EQ(info.mediaFormat, 5);
    const u32 done = OS_SemBCreate(0, 0);
    // A local file has no server, so that part of the URI is empty.
    ASSERT_EQ(rig->Facade().sendPlaybackInfoAction(cds::Object::ComposeUri("file", "", "/mnt", "movie.mkv"),
                                                   cds::OBJECT_VIDEO, done),
              1);
    EXPECT_EQ(OS_SemTakeMsec(done, 60000), 0);
    (void)OS_SemDelete(done);
    rig->Facade().fetchPlaybackInfo(info);
    EXPECT_TRUE(info.valid);
    // Zero, not the 3221225472 of the item before; the protocol and the media format have to fall
    // back in the same way.
    EXPECT_EQ(info.fileSize, 0);
    EXPECT_EQ(info.protocol, "");
    EXPECT_EQ(info.mediaFormat, 0);
}

// A full queue refuses both synchronous requests at once: nobody is left
// waiting on a request that will never run.
TEST_F(DlnaItem, FullQueueRefusesPlaybackAndAssetRequests) {
    LogCapture log;
    Script(Item("i", "c", "I", kMovie, {Res("http://h/i.mkv", "http-get:*:video/x-matroska:*")}));
    const u32 done = OS_SemBCreate(0, 0);
    {
        // Keeps the facade's task busy, so nothing leaves the queue while it is being filled.
        held_task::HeldTask held(rig->Facade());
        // Exactly as many actions as the queue holds: each one has to be accepted, and the next
        // request is the first to be refused.
        for (u32 n = 0; n < cds::DataReader::kQueueDepth; ++n)
            ASSERT_TRUE(rig->Facade().queueAction(new held_task::Hold(0, 0)));
        EXPECT_EQ(rig->Facade().sendPlaybackInfoAction(Uri("i"), cds::OBJECT_VIDEO, done), 0);
        bool found = true;
        EXPECT_EQ(AssetUrl("i", cds::OBJECT_VIDEO, &found), "(untouched)");
        EXPECT_FALSE(found);
        // Both refusals log the same line, so two in the log means one for each request.
        EXPECT_EQ(log.count("DataReader::browse -- OS_MsgQSend FAILED"), 2u);
    }
    // By now the task has been let go; waiting until the queue has drained gives a wrongly queued
    // request its chance to show up before the semaphore is tested.
    rig->Sync();
    // A timeout of 0 only looks: the take has to fail because nothing gave the semaphore.
    EXPECT_NE(OS_SemTakeMsec(done, 0), 0) << "a refused request gives nothing";
    (void)OS_SemDelete(done);
    // The refusals leave no lasting trace, as the same request succeeds once there is room.
    EXPECT_EQ(AssetUrl("i", cds::OBJECT_VIDEO), "http://h/i.mkv");
}

// The mend: a playback request queued behind "StopDlna" runs on the stopped
// reader it holds, finds no server and still wakes its player.
TEST_F(DlnaItem, PlaybackQueuedBehindStopFindsNoServerAndWakesThePlayer) {
    LogCapture log;
    Script(Item("i", "c", "I", kMovie, {Res("http://h/i.mkv", "http-get:*:video/x-matroska:*")}));
    const u32 done = OS_SemBCreate(0, 0);
    {
        // Holds the stop back in the queue, so the request is posted while the reader is still in
        // place and is accepted behind it.
        held_task::HeldTask held(rig->Facade());
        rig->Facade().stopDLNA();
        ASSERT_EQ(rig->Facade().sendPlaybackInfoAction(Uri("i"), cds::OBJECT_VIDEO, done), 1);
    }
    // Waited for outside the block, since the queue does not move until held is gone; inside it
    // the wait would run to its limit.
    EXPECT_EQ(OS_SemTakeMsec(done, 60000), 0);
    (void)OS_SemDelete(done);
    cds::PlaybackInfo info;
    rig->Facade().fetchPlaybackInfo(info);
    EXPECT_FALSE(info.valid);
    // Stopping made the reader forget its servers, so even the announced one is no longer found.
    EXPECT_TRUE(log.contains("fetchPlaybackInfo: Server uuid:a not found!"));
}

}  // namespace
