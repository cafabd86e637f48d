/*
 * Drives the facade through its public calls and compares the lines its callbacks and a DLNA
 * double record, along with the captured log. Browses, fetches and the DLNA switch are queued for
 * one task, while asset URLs, playback info and the server list are answered on the caller's
 * thread. Many tests therefore put the facade in an inner block: its destructor runs the waiting
 * requests and ends the task, after which lines, log and leaks can be checked without a race. The
 * recorded lines are shared by all tests, so the fixture clears them before and after each one.
 */
#include "dr/readers/data_reader.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <type_traits>
#include <vector>

#include "doubles/os_faults.h"
#include "doubles/os_faults_impl.h"
#include "facade_rig.h"
#include "fixtures/media_tree.h"
#include "net/net_control.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "streaming/metadata/records.h"

using cds::DataReader;
using namespace facade_rig;

namespace {

class Facade : public ::testing::Test {
protected:
    void SetUp() override {
        Clear();
        cds::Scanner::Create();
    }
    void TearDown() override {
        cds::Scanner::Destroy();
        Clear();
    }
    MediaTree tree;
};

// The braces hold two pointers to const char*, which can't become strings, so the vector's
// iterator-range constructor is chosen and builds one string per entry.
std::vector<std::string> Texts(std::initializer_list<const char*> lines) {
    return {lines.begin(), lines.end()};
}

TEST_F(Facade, RequestsRunInOrderAndAFullQueueRefusesTheSeventeenth) {
    tree.file("/mnt/a.mp3");
    LogCapture log;
    OsLeakCheck leaks;
    {
        DataReader facade(kCallbacks);
        {
            // While the task is held it takes nothing from the queue, so exactly kQueueDepth sends
            // fit, and the seventeenth has to fail whatever the thread timing.
            HeldTask held(facade);
            for (std::uintptr_t n = 1; n <= DataReader::kQueueDepth; ++n)
                facade.browseRoot(cds::OBJECT_MUSIC, 0, 5, AsCtx(n));
            EXPECT_FALSE(log.contains("OS_MsgQSend FAILED"));
            facade.browseRoot(cds::OBJECT_MUSIC, 0, 5, AsCtx(17));
            EXPECT_EQ(log.count("DataReader::browseRoot -- OS_MsgQSend FAILED"), 1u);
            // An action the queue refuses stays the caller's.
            auto refused = std::make_unique<Hold>(0, 0);
            // The unique_ptr keeps ownership through the refusal and frees the action. Had the
            // queue accepted it, the task would free it as well. The refusal is logged under
            // browse's name, not queueAction's.
            EXPECT_FALSE(facade.queueAction(refused.get()));
            EXPECT_EQ(log.count("DataReader::browse -- OS_MsgQSend FAILED"), 1u);
        }
        (void)AwaitLines(DataReader::kQueueDepth);
        // Sixteen lines have arrived by now, so the queue has room again and request 18 gets
        // through. This shows that a refusal does no lasting harm.
        facade.browseRoot(cds::OBJECT_MUSIC, 0, 5, AsCtx(18));
        (void)AwaitLines(DataReader::kQueueDepth + 1);
    }
    // Number 17 is missing because a refused request is dropped without a callback; its caller
    // hears nothing.
    std::vector<std::string> want;
    for (int n = 1; n <= 16; ++n) want.push_back("list " + std::to_string(n) + " a.mp3");
    want.push_back("list 18 a.mp3");
    EXPECT_EQ(Lines(), want);
    leaks.expectNothingLeft();
}

// What reaches which reader: the browse by type then protocol, the fetches
// by protocol, with server browsing on and off.
struct DispatchCase {
    const char* what;
    cds::ObjectType type;
    const char* protocol;
    bool dlnaOn;
    // Compared in full and in order, after the lines that come from switching off are taken out.
    std::vector<std::string> lines;  // the callbacks' and the double's
    // Text that must be logged exactly once. An empty string skips that check; it doesn't demand a
    // silent log.
    const char* logged;              // "" for nothing
};

enum class Request { Browse, Picture, PictureMetadata, AudioMetadata };

// Turns one test object into the chosen request. Browse and Picture rebuild the object as the type
// the call takes and keep its m_type, so a server or a song can arrive inside a Container. The
// metadata fetches pass only its URI.
void Send(DataReader& facade, Request request, const cds::Object& object, const void* context) {
    // Static because the request is only queued here: the task writes to these after Send has
    // returned.
    static cds::MetadataPicture picture;
    static cds::MetadataAudio audio;
    static char buffer[16];
    const cds::Object& o = object;
    switch (request) {
        case Request::Browse:
            return facade.browse(
                cds::Container(o.m_id, o.m_title, o.m_protocol, o.m_server, o.m_parent, 0, o.m_type),
                cds::OBJECT_MUSIC, 0, 10, context);
        case Request::Picture:
            return facade.fetchPicture(
                cds::PictureItem(o.m_id, o.m_title, o.m_protocol, o.m_server, o.m_parent, 0, o.m_type),
                buffer, sizeof buffer, context);
        case Request::PictureMetadata:
            return facade.fetchPictureMetadata(object.m_uri, &picture, buffer, sizeof buffer, context);
        case Request::AudioMetadata:
            return facade.fetchAudioMetadata(object.m_uri, &audio, buffer, sizeof buffer, context);
    }
}

// Runs each case with a new facade, double and log. The double and the log are declared before the
// facade, so they outlive its task.
void RunDispatch(Request request, const std::vector<DispatchCase>& cases) {
    for (const DispatchCase& c : cases) {
        SCOPED_TRACE(c.what);
        Clear();
        FakeDlnaInstalled fake;
        LogCapture log;
        {
            DataReader facade(kCallbacks);
            if (c.dlnaOn) TurnOn(facade);
            // Switching on records lines of its own, such as "dlna start"; they are cleared so
            // that only the request's remain.
            Clear();
            const cds::Object object("x", "X", c.protocol, "uuid:1", "/none", 0, c.type);
            Send(facade, request, object, AsCtx(9));
            // Queued behind the request, so the request still finds server browsing as the case
            // set it. With browsing off this does nothing.
            facade.stopDLNA();
        }
        // Read after the facade is gone, when the request has certainly run. A case that expects
        // no line is thus a real absence and not a callback that came late.
        std::vector<std::string> lines = Lines();
        // Switching off shows up as the double's own lines.
        std::erase_if(lines, [](const std::string& l) { return l == "dlna stop" || l == "dlna deleted"; });
        EXPECT_EQ(lines, c.lines);
        if (*c.logged) {
            EXPECT_EQ(log.count(c.logged), 1u) << log.text();
        }
        EXPECT_FALSE(log.contains("not built yet"));
    }
}

// The type is looked at first: a server goes to the DLNA reader even with protocol "file", and a
// song gives no line at all. Only containers are then told apart by protocol, compared with case,
// so "FILE" is invalid. The plain folder is /none/x, which was never made, so its list has no
// names: "list 9".
TEST_F(Facade, BrowseGoesByTypeThenProtocol) {
    RunDispatch(
        Request::Browse,
        {
            {"a server, whatever its protocol", cds::OBJECT_SERVER, "file", true,
             Texts({"dlna browseServer x 9"}), ""},
            {"a server while browsing is off",
             cds::OBJECT_SERVER,
             "dlna",
             false,
             {},
             "call: server browsing is off"},
            {"a folder", cds::OBJECT_CONTAINER, "file", true, Texts({"list 9"}), ""},
            {"a DLNA container", cds::OBJECT_CONTAINER, "dlna", true, Texts({"dlna browse x 9"}), ""},
            {"a DLNA container while off",
             cds::OBJECT_CONTAINER,
             "dlna",
             false,
             {},
             "call: server browsing is off"},
            {"another protocol", cds::OBJECT_CONTAINER, "smb", true, {}, "call: invalid protocol smb!"},
            {"the protocol's case counts",
             cds::OBJECT_CONTAINER,
             "FILE",
             true,
             {},
             "call: invalid protocol FILE!"},
            {"an item", cds::OBJECT_MUSIC, "file", true, {}, ""},
        });
}

// The object's type is a picture or a song to match the request, and the protocol picks the
// reader. For the missing /none/x, fetchPicture reports -1 as the size, while the metadata fetches
// still call back, so the host gets an answer either way.
TEST_F(Facade, FetchesGoByProtocol) {
    RunDispatch(
        Request::Picture,
        {
            {"a missing file", cds::OBJECT_PICTURE, "file", false, Texts({"picture 9 -1"}),
             "fetchPicture: error opening file"},
            {"a DLNA picture", cds::OBJECT_PICTURE, "dlna", true, Texts({"dlna fetchPicture x 9"}), ""},
            {"a DLNA picture while off",
             cds::OBJECT_PICTURE,
             "dlna",
             false,
             {},
             "call: server browsing is off"},
            {"another protocol", cds::OBJECT_PICTURE, "http", true, {}, "call: invalid protocol http!"},
        });
    RunDispatch(
        Request::PictureMetadata,
        {
            {"a local picture", cds::OBJECT_PICTURE, "file", false, Texts({"picture-metadata 9"}), ""},
            {"a DLNA picture", cds::OBJECT_PICTURE, "dlna", true, Texts({"dlna fetchPictureMetadata x 9"}),
             ""},
            {"while off", cds::OBJECT_PICTURE, "dlna", false, {}, "call: server browsing is off"},
            {"another protocol", cds::OBJECT_PICTURE, "ftp", true, {}, "call: invalid protocol ftp!"},
        });
    RunDispatch(
        Request::AudioMetadata,
        {
            {"a local song", cds::OBJECT_MUSIC, "file", false, Texts({"audio 9"}), ""},
            {"a DLNA song", cds::OBJECT_MUSIC, "dlna", true, Texts({"dlna fetchAudioMetadata x 9"}), ""},
            {"while off", cds::OBJECT_MUSIC, "dlna", false, {}, "call: server browsing is off"},
            {"another protocol", cds::OBJECT_MUSIC, "ftp", true, {}, "call: invalid protocol ftp!"},
        });
}

struct SyncCase {
    const char* what;
    std::string uri;
    cds::ObjectType type;
    bool dlnaOn;
    // What sendPlaybackInfoAction returns: 1 when the request was taken, 0 when refused. It also
    // sets the expected bool of fetchAssetUrl, the semaphore's state and info.valid.
    int result;
    std::string url;
    // Stricter than in DispatchCase: an empty string here means fetchAssetUrl may log nothing
    // whatsoever.
    const char* logged;  // "" for nothing at all
};

const SyncCase kSyncCases[] = {
    {"a local song", "file:///mnt/usb//a.mp3", cds::OBJECT_MUSIC, false, 1, "/mnt/usb/a.mp3", ""},
    {"a playlist entry", "file:///mnt/usb/b.avi", cds::OBJECT_VIDEO, false, 1, "/mnt/usb/b.avi", ""},
    {"a picture has no asset", "file:///mnt//p.jpg", cds::OBJECT_PICTURE, false, 0, "", ""},
    {"another protocol", "smb://h//a.mp3", cds::OBJECT_MUSIC, false, 0, "", "invalid protocol smb!"},
    {"a DLNA song", "dlna:uuid:1//root//64", cds::OBJECT_MUSIC, true, 1, "http://server/64", ""},
    {"a DLNA song while off", "dlna:uuid:1//root//64", cds::OBJECT_MUSIC, false, 0, "",
     "server browsing is off"},
};

TEST_F(Facade, AssetUrlAndPlaybackInfoOnTheCallersThread) {
    for (const SyncCase& c : kSyncCases) {
        SCOPED_TRACE(c.what);
        FakeDlnaInstalled fake;
        OsLeakCheck leaks;
        {
            DataReader facade(kCallbacks);
            if (c.dlnaOn) TurnOn(facade);
            // Capture starts after TurnOn, so messages from switching on can't spoil the
            // comparison with an empty log.
            LogCapture log;
            // Starts with junk to show that a refused call empties the string and doesn't leave
            // the old value in place.
            std::string url = "stale";
            EXPECT_EQ(facade.fetchAssetUrl(c.uri, c.type, url), c.result == 1);
            EXPECT_EQ(url, c.url);
            if (*c.logged) {
                EXPECT_EQ(log.count(std::string("fetchAssetUrl: ") + c.logged), 1u) << log.text();
            } else {
                EXPECT_EQ(log.text(), "");
            }

            // Created empty, so a take can succeed only if the call gave it.
            const u32 done = OS_SemBCreate(0, 0);
            EXPECT_EQ(facade.sendPlaybackInfoAction(c.uri, c.type, done), c.result);
            // Given exactly when the request was taken.
            EXPECT_EQ(OS_SemTakeMsec(done, 0) == 0, c.result == 1);
            (void)OS_SemDelete(done);
            if (*c.logged) {
                EXPECT_EQ(log.count(std::string("sendPlaybackInfoAction: ") + c.logged), 1u) << log.text();
            }
            // A refused request must leave info.valid false, so a player can't take the URL for a
            // playable one.
            cds::PlaybackInfo info;
            facade.fetchPlaybackInfo(info);
            if (c.result == 1) {
                EXPECT_EQ(info.url, c.url);
            }
            EXPECT_EQ(info.valid, c.result == 1);
        }
        leaks.expectNothingLeft();
    }
}

// A local item after a DLNA one: nothing of the DLNA resource may stay for
// the players to act on.
TEST_F(Facade, LocalPlaybackInfoClearsWhatADlnaItemLeft) {
    FakeDlnaInstalled fake;
    OsLeakCheck leaks;
    {
        // One facade serves both items, because the playback info it keeps between calls is what
        // could carry old values over.
        DataReader facade(kCallbacks);
        cds::PlaybackInfo info;
        // Before any request, the info is blank: empty strings and a zero size.
        facade.fetchPlaybackInfo(info);
        EXPECT_EQ(info.url, "");
        EXPECT_EQ(info.protocol, "");
        EXPECT_EQ(info.fileSize, 0);

        TurnOn(facade);
        ASSERT_EQ(facade.sendPlaybackInfoAction("dlna:uuid:1//root//64", cds::OBJECT_MUSIC, 0), 1);
        facade.fetchPlaybackInfo(info);
        // The double's own values, picked up here to prove they were stored before the local item
        // has to clear them.
        EXPECT_EQ(info.fileSize, 777);
        EXPECT_EQ(info.mediaFormat, 3);

        const u32 done = OS_SemBCreate(0, 0);
        // Handled on this thread, so the semaphore is already given when the call returns and a
        // take with no wait is enough.
        ASSERT_EQ(facade.sendPlaybackInfoAction("file:///mnt/usb//song.mp3", cds::OBJECT_MUSIC, done), 1);
        EXPECT_EQ(OS_SemTakeMsec(done, 0), 0);
        (void)OS_SemDelete(done);
        facade.fetchPlaybackInfo(info);
        EXPECT_EQ(info.url, "/mnt/usb/song.mp3");
        EXPECT_TRUE(info.valid);
        EXPECT_TRUE(info.rangeSupport);
        EXPECT_FALSE(info.isPcm);
        // For a local file these three become -1, while the size and the format go back to 0 from
        // the DLNA item's 777 and 3. The size is not filled in from the file.
        EXPECT_EQ(info.bitsPerSample, -1);
        EXPECT_EQ(info.sampleRate, -1);
        EXPECT_EQ(info.channels, -1);
        EXPECT_EQ(info.protocol, "");
        EXPECT_EQ(info.fileSize, 0);
        EXPECT_EQ(info.mediaFormat, 0);
    }
    leaks.expectNothingLeft();
}

// With browsing off the list is empty rather than an error. Once on, it holds the double's one
// server, whose URI carries the dlna scheme that later requests are sorted by.
TEST_F(Facade, ServerListFollowsServerBrowsing) {
    FakeDlnaInstalled fake;
    DataReader facade(kCallbacks);
    EXPECT_TRUE(facade.getServers(cds::OBJECT_NONE).empty());
    TurnOn(facade);
    const cds::ObjectList servers = facade.getServers(cds::OBJECT_NONE);
    ASSERT_EQ(servers.size(), 1u);
    EXPECT_EQ(servers[0]->m_uri, "dlna://uuid:1");
}

TEST_F(Facade, StartDlnaWithoutANetworkStaysOff) {
    standin::net::Reset();  // no interface in either slot
    LogCapture log;
    OsLeakCheck leaks;
    {
        DataReader facade(kCallbacks);
        // Only queues the switch, so its result can't be read yet. The browse sent after it acts
        // as a marker: when its line arrives, the attempt is over.
        facade.startDLNA();
        facade.browseRoot(cds::OBJECT_MUSIC, 0, 1, AsCtx(1));  // runs after the switch
        (void)AwaitLines(1);
        EXPECT_EQ(log.count("enableServerBrowsing: DlnaReader::start failed!"), 1u);
        EXPECT_FALSE(facade.serverBrowsingOn());
        // A later StartDlna tries again with a new reader.
        facade.startDLNA();
        facade.browseRoot(cds::OBJECT_MUSIC, 0, 1, AsCtx(2));
        (void)AwaitLines(2);
        // The counts add up over both attempts, so 2 means the second start really tried again and
        // was not ignored because of the first failure.
        EXPECT_EQ(log.count("enableServerBrowsing: DlnaReader::start failed!"), 2u);
        EXPECT_EQ(log.count("start: bdlnaSetupDeviceInfo failed!"), 2u);
        EXPECT_FALSE(facade.serverBrowsingOn());
    }
    leaks.expectNothingLeft();
}

// Sends stop, start, start, stop, stop, start. The first stop, the second start and the second
// stop change nothing, which leaves one start and stop pair plus a last start that the destructor
// undoes: two rounds of three lines.
TEST_F(Facade, StartTwiceMakesOneReaderAndStopWhileOffDoesNothing) {
    FakeDlnaInstalled fake;
    OsLeakCheck leaks;
    {
        DataReader facade(kCallbacks);
        facade.stopDLNA();
        facade.startDLNA();
        facade.startDLNA();
        facade.stopDLNA();
        facade.stopDLNA();
        facade.startDLNA();
    }
    // The destructor switches off what is still on.
    EXPECT_EQ(Lines(),
              Texts({"dlna start", "dlna stop", "dlna deleted", "dlna start", "dlna stop", "dlna deleted"}));
    leaks.expectNothingLeft();
}

TEST_F(Facade, DestructionRunsWaitingRequestsFirst) {
    tree.file("/mnt/a.mp3");
    OsLeakCheck leaks;
    {
        DataReader facade(kCallbacks);
        const u32 started = OS_SemBCreate(0, 0);
        // Once this action gives the semaphore, the task is busy inside it, so the browses sent
        // next are still waiting when the destructor begins. Without that wait the task might
        // finish them early and the test would prove nothing.
        ASSERT_TRUE(facade.queueAction(new Hold(started, 0, 50)));
        ASSERT_EQ(OS_SemTakeMsec(started, 10000), 0);
        (void)OS_SemDelete(started);
        for (std::uintptr_t n = 1; n <= 3; ++n) facade.browseRoot(cds::OBJECT_MUSIC, 0, 1, AsCtx(n));
    }
    // The exit request goes in behind the three browses, so they run first, in order, and their
    // callbacks still reach the host during destruction.
    EXPECT_EQ(Lines(), Texts({"list 1 a.mp3", "list 2 a.mp3", "list 3 a.mp3"}));
    leaks.expectNothingLeft();
}

// The exit request must find room, or the join would wait for ever.
TEST_F(Facade, DestructionWithAFullQueueWaitsForRoom) {
    LogCapture log;
    OsLeakCheck leaks;
    {
        DataReader facade(kCallbacks);
        const u32 started = OS_SemBCreate(0, 0);
        ASSERT_TRUE(facade.queueAction(new Hold(started, 0, 50)));
        ASSERT_EQ(OS_SemTakeMsec(started, 10000), 0);
        (void)OS_SemDelete(started);
        // The held action has already left the queue, so these sends take every slot and leave
        // none for the exit request.
        for (std::uintptr_t n = 1; n <= DataReader::kQueueDepth; ++n)
            facade.browseRoot(cds::OBJECT_MUSIC, 0, 1, AsCtx(n));
        // Fatal, because if a send had failed the count of lines after destruction would be wrong
        // for another reason.
        ASSERT_FALSE(log.contains("OS_MsgQSend FAILED"));
    }
    // Every queued browse was answered, so none was thrown out to make room for the exit request.
    EXPECT_EQ(LineCount(), DataReader::kQueueDepth);
    EXPECT_TRUE(log.contains("~DataReader: queue full, waiting for room to end the task"));
    leaks.expectNothingLeft();
}

TEST_F(Facade, WithoutATaskNothingRunsAndDestructionFreesTheQueued) {
    LogCapture log;
    OsLeakCheck leaks;
    {
        // Fails the spawn by task name. The queue is still created, so the facade ends up with a
        // queue that nobody reads.
        os_faults::Arm({.call = os_faults::Call::Spawn, .name = "DataReader", .failWith = 0xFFFFFFFFu});
        DataReader facade(kCallbacks);
        // True means the fault was really used; otherwise the test would run against a healthy
        // facade.
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_EQ(log.count("DataReader: OS_TaskSpawnParam failed!"), 1u);
        // Four requests with the DLNA start below, well within the sixteen slots, so each send
        // succeeds although nothing will run it. The destructor then has to free them itself,
        // without calling them and without waiting for a task that isn't there.
        for (std::uintptr_t n = 1; n <= 3; ++n) facade.browseRoot(cds::OBJECT_MUSIC, 0, 1, AsCtx(n));
        facade.startDLNA();
        EXPECT_FALSE(log.contains("OS_MsgQSend FAILED"));
    }
    EXPECT_EQ(LineCount(), 0u);
    leaks.expectNothingLeft();
}

TEST_F(Facade, WithoutAQueueTheTaskEndsAtItsFirstWait) {
    LogCapture log;
    OsLeakCheck leaks;
    {
        // The opposite of the failed spawn: creating the queue fails but the task starts, so both
        // sending and receiving must cope with a missing queue.
        os_faults::Arm({.call = os_faults::Call::MsgQ, .failWith = 0});
        DataReader facade(kCallbacks);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_EQ(log.count("DataReader: OS_MsgQCreate failed!"), 1u);
        facade.browseRoot(cds::OBJECT_MUSIC, 0, 1, AsCtx(1));
        EXPECT_EQ(log.count("DataReader::browseRoot -- OS_MsgQSend FAILED"), 1u);
        facade.stopDLNA();
        EXPECT_EQ(log.count("stopDLNA: OS_MsgQSend FAILED"), 1u);
        // The task fails on its own thread at a time the test can't know, so the log is polled
        // until the message shows.
        EXPECT_TRUE(WaitUntil([&] { return log.contains("filereader_task() -- OS_MsgQReceive FAILED"); }));
    }
    // Counted again after destruction: a single message shows the task left its loop at the first
    // failure and didn't spin on it.
    EXPECT_EQ(log.count("filereader_task() -- OS_MsgQReceive FAILED"), 1u);
    EXPECT_EQ(LineCount(), 0u);
    leaks.expectNothingLeft();
}

// Out of memory inside one request ends that request; the task goes on.
class Throws final : public DataReader::IAction {
public:
    void call() override { throw std::bad_alloc(); }
};

TEST_F(Facade, AnAllocationFailureEndsOnlyItsRequest) {
    tree.file("/mnt/a.mp3");
    LogCapture log;
    OsLeakCheck leaks;
    {
        DataReader facade(kCallbacks);
        ASSERT_TRUE(facade.queueAction(new Throws));
        // Queued behind the throwing action, so its line can appear only if the task survived.
        facade.browseRoot(cds::OBJECT_MUSIC, 0, 1, AsCtx(1));
    }
    EXPECT_EQ(log.count("dataReaderTask: out of memory, request dropped"), 1u);
    EXPECT_EQ(Lines(), Texts({"list 1 a.mp3"}));
    leaks.expectNothingLeft();
}

// The host's pointer lives in cds, beside the reader class of the same name.
TEST(FacadePointer, IsNullUntilTheHostSetsIt) {
    static_assert(std::is_class_v<::cDataReader>);
    EXPECT_EQ(cds::cDataReader, nullptr);
}

}  // namespace
