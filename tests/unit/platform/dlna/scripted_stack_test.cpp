// The scripted DLNA stack through the BDlna_* calls, as the reader sees it:
// reports on tasks of their own, browse windows over the script, answers
// given whole, injected failures, the journal and the handles.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "dlna/bdlna.h"
#include "dlna/dlna_control.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "runtime/wait_until.h"

namespace {

namespace sd = standin::dlna;

// Collects what the callbacks report. The callbacks run on the stack's tasks while the test polls
// size(), so each access to lines takes the mutex, and get() hands out a copy that stays valid
// while more reports arrive.
struct Heard {
    std::mutex m;
    std::vector<std::string> lines;
    // Read by Added without the lock, so it has to be set before the stack can report anything.
    u32 release = 0;  // when set, each callback waits for a give
    void add(const std::string& line) {
        std::lock_guard lock(m);
        lines.push_back(line);
    }
    std::vector<std::string> get() {
        std::lock_guard lock(m);
        return lines;
    }
    std::size_t size() {
        std::lock_guard lock(m);
        return lines.size();
    }
};

// The line is recorded before the wait, so a test that sees it knows this report is already inside
// its callback. The mutex is free again by then, and other reports can still be recorded.
void Added(void* context, const char* udn) {
    auto* h = static_cast<Heard*>(context);
    h->add(std::string("+") + udn);
    if (h->release) (void)OS_SemTakeTrack(h->release, OS_WAIT_FOREVER, __FILE__, __LINE__);
}

void Removed(void* context, const char* udn) {
    auto* h = static_cast<Heard*>(context);
    h->add(std::string("-") + udn);
}

// The child count is text and only a claim: it is written as given and not tied to how many
// entries name this one as their parent. A test can therefore replace it with something that is no
// number, or drop it.
sd::Entry Folder(const std::string& id, const std::string& parent, const std::string& title, int children) {
    sd::Entry e;
    e.id = id;
    e.parentId = parent;
    e.title = title;
    e.cls = "object.container.storageFolder";
    e.container = true;
    e.childCount = std::to_string(children);
    return e;
}

// The size is 3 * 2^30 = 3221225472 bytes, above the largest signed 32-bit value of 2147483647, so
// a size that passes through an int on its way to the caller shows up as wrong.
sd::Entry Song(const std::string& id, const std::string& parent, const std::string& title) {
    sd::Entry e;
    e.id = id;
    e.parentId = parent;
    e.title = title;
    e.cls = "object.item.audioItem.musicTrack";
    e.resources.push_back(
        {"http://127.0.0.1:1/" + id + ".mp3", "http-get:*:audio/mpeg:DLNA.ORG_OP=01", "3221225472"});
    return e;
}

// Object "0" is the root and holds the two folders, at entries[0] and entries[1]. The songs belong
// to folder "1" and are numbered from zero: with 25 songs the ids run from "1$0" to "1$24".
sd::Device Server(const std::string& udn, int songs) {
    sd::Device d;
    d.udn = udn;
    d.friendlyName = "Server " + udn;
    d.searchCapabilities = "dc:title,upnp:class";
    d.entries.push_back(Folder("1", "0", "Music", songs));
    d.entries.push_back(Folder("2", "0", "Pictures", 0));
    for (int i = 0; i < songs; ++i)
        d.entries.push_back(Song("1$" + std::to_string(i), "1", "Song " + std::to_string(i)));
    return d;
}

class ScriptedStackTest : public ::testing::Test {
protected:
    // The backend and its script are shared by the whole process, so each test starts from a
    // reset.
    void SetUp() override {
        sd::UseBackend(sd::Backend::Scripted);
        sd::Reset();
    }
    // The order matters: the stack goes down first, then handles and reports are counted before
    // Reset, so that the counts show what the test itself left open. The leak check comes last,
    // when the stack no longer holds anything.
    void TearDown() override {
        Down();
        EXPECT_EQ(sd::OpenHandles(), 0);
        EXPECT_EQ(sd::ReportsRunning(), 0);
        sd::Reset();
        leaks_.expectNothingLeft();
    }
    // The player is created with its callbacks before BDlna_Start, so the servers already in the
    // script are reported to heard_ once the stack starts. Tests therefore add their first servers
    // before calling this.
    void Up() {
        BDlna_OpenSettings open;
        BDlna_GetDefaultOpenSettings(&open);
        open.interfaceName = "eth0";
        open.controlPoint = 1;
        ASSERT_EQ(BDlna_Initialize(&open), 0);
        BDlna_DmpSettings settings;
        BDlna_Dmp_GetDefaultSettings(&settings);
        settings.deviceAdded = Added;
        settings.deviceRemoved = Removed;
        settings.context = &heard_;
        dmp_ = BDlna_Dmp_Create(&settings);
        ASSERT_NE(dmp_, nullptr);
        ASSERT_EQ(BDlna_Start(), 0);
    }
    // May run twice: some tests take the stack down themselves and TearDown calls this again. The
    // null check guards the player, while Stop and Uninitialize are simply repeated. Destroy
    // before Stop is also the order that the journal test expects.
    void Down() {
        if (dmp_) BDlna_Dmp_Destroy(dmp_);
        dmp_ = nullptr;
        BDlna_Stop();
        BDlna_Uninitialize();
    }
    // A null id becomes "(null)", because building a std::string from a null pointer is undefined.
    // A missing id then fails a comparison instead of crashing the test.
    std::vector<std::string> Ids(BDlna_DidlHandle didl, u32 n) {
        std::vector<std::string> ids;
        for (u32 i = 0; i < n; ++i) {
            const char* id = BDlna_Didl_GetId(didl, i);
            ids.push_back(id ? id : "(null)");
        }
        return ids;
    }

    OsLeakCheck leaks_;
    // The stack holds a pointer to this as its callback context. TearDown stops the stack before
    // the members are destroyed, so no report can reach it afterwards.
    Heard heard_;
    BDlna_DmpHandle dmp_ = nullptr;
};

TEST_F(ScriptedStackTest, ServersPresentAtStartAndThoseThatComeAndGoAreReported) {
    sd::AddDevice(Server("uuid:a", 1));
    sd::AddDevice(Server("uuid:b", 1));
    Up();
    // Waiting here keeps the two starting reports apart from those caused below, so the first two
    // lines can be compared in order.
    ASSERT_TRUE(WaitUntil([&] { return heard_.size() == 2; }));
    sd::AddDevice(Server("uuid:c", 1), 200);
    sd::RemoveDevice("uuid:a");
    sd::ReportAdded("uuid:b");
    sd::ReportRemoved("uuid:never");
    // Two reports from the start and four from the calls above make six: c added late, a removed,
    // b added again and "never" removed. The order of the three that are not delayed is left open.
    ASSERT_TRUE(WaitUntil([&] { return heard_.size() == 6; }));
    const auto lines = heard_.get();
    EXPECT_EQ(std::vector<std::string>(lines.begin(), lines.begin() + 2),
              (std::vector<std::string>{"+uuid:a", "+uuid:b"}));
    EXPECT_EQ(lines.back(), "+uuid:c") << "the delayed one comes last";
    // ReportAdded and ReportRemoved send a report without changing the set of servers: b is listed
    // once although reported twice, and the unknown one leaves no trace.
    EXPECT_EQ(sd::KnownServers(), (std::vector<std::string>{"uuid:b", "uuid:c"}));
}

TEST_F(ScriptedStackTest, StopEndsDelayedReportsWithoutFiringThemAndWaitsForRunningOnes) {
    // Created before Up because the first report may reach Added as soon as the stack starts.
    heard_.release = OS_SemBCreate(0, 0);
    sd::AddDevice(Server("uuid:a", 1));
    Up();
    ASSERT_TRUE(WaitUntil([&] { return heard_.size() == 1; })) << "the report waits in its callback";
    sd::AddDevice(Server("uuid:late", 1), 60000);
    // One report is blocked in its callback and the other is still waiting out its delay; both
    // count as running.
    EXPECT_EQ(sd::ReportsRunning(), 2);
    const u64 before = OS_GetTicks64();
    // Needed before Down: the stop waits for a report that is inside its callback, and that
    // callback waits without a time limit.
    OS_SemGive(heard_.release);  // the reader's side lets its report go before stopping
    Down();
    EXPECT_LT(OS_GetTicks64() - before, 10'000'000u) << "the delayed report's wait ended at the stop";
    EXPECT_EQ(heard_.get(), (std::vector<std::string>{"+uuid:a"}));
    // Deleted after Down, when no callback can still be waiting on it, and before TearDown looks
    // for leaks.
    OS_SemDelete(heard_.release);
}

TEST_F(ScriptedStackTest, BrowseWindowsOverTheScript) {
    sd::AddDevice(Server("uuid:a", 25));
    Up();
    BDlna_DeviceHandle dev = BDlna_Dmp_CreateDevice("uuid:a");
    ASSERT_NE(dev, nullptr);
    BDlna_DidlHandle didl = BDlna_Didl_Create();
    // Starts at 99 so that the browse has to write the value itself.
    u32 returned = 99, total = 0, update = 0;

    // A count of 0 asks for everything from the start index on, so both folders come back.
    ASSERT_EQ(BDlna_Dmp_BrowseRootContainer(dmp_, dev, 0, 0, &returned, &total, &update, didl), 0);
    EXPECT_EQ(Ids(didl, returned), (std::vector<std::string>{"1", "2"}));
    // A container has media type 0; the song further down has type 1.
    EXPECT_EQ(BDlna_Didl_GetMediaType(didl, 0), 0);
    u32 children = 0;
    EXPECT_EQ(BDlna_Didl_GetChildrenCount(didl, 0, &children), 0);
    EXPECT_EQ(children, 25u);
    EXPECT_STREQ(BDlna_Didl_GetTitle(didl, 1), "Pictures");

    struct Window {
        u32 start, count, returned;
    };
    // The folder has 25 songs, so 20+10 gives 25 - 20 = 5, and 3 with count 0 gives the remaining
    // 22. A start at the end (25) or beyond it (40) is no error: the call succeeds with nothing
    // returned, and the total stays 25.
    for (const Window w :
         {Window{0, 10, 10}, Window{20, 10, 5}, Window{25, 10, 0}, Window{3, 0, 22}, Window{40, 10, 0}}) {
        ASSERT_EQ(BDlna_Dmp_BrowseDirectChildren(dmp_, dev, "1", w.start, w.count, &returned, &total, &update,
                                                 didl),
                  0);
        EXPECT_EQ(returned, w.returned) << w.start << "+" << w.count;
        EXPECT_EQ(total, 25u);
        if (returned) {
            EXPECT_STREQ(BDlna_Didl_GetId(didl, 0), ("1$" + std::to_string(w.start)).c_str());
        }
        // The same didl takes one answer after another. After the first window filled ten places,
        // the second holds five, so a null at index 5 also shows that nothing of the earlier
        // answer is left.
        EXPECT_EQ(BDlna_Didl_GetId(didl, returned), nullptr) << "nothing past the answer";
    }

    // Metadata describes the object itself, not its children, so the didl now holds one entry, and
    // index 1 below is out of range for each getter.
    ASSERT_EQ(BDlna_Dmp_BrowseMetaData(dmp_, dev, "1$4", didl), 0);
    EXPECT_EQ(BDlna_Didl_GetMediaType(didl, 0), 1);
    EXPECT_STREQ(BDlna_Didl_GetClass(didl, 0), "object.item.audioItem.musicTrack");
    ASSERT_EQ(BDlna_Didl_GetResourceCount(didl, 0), 1u);
    EXPECT_STREQ(BDlna_Didl_GetContentUri(didl, 0), "http://127.0.0.1:1/1$4.mp3");
    EXPECT_STREQ(BDlna_Didl_GetProtocolInfo(didl, 0), "http-get:*:audio/mpeg:DLNA.ORG_OP=01");
    EXPECT_EQ(BDlna_Didl_GetSize(didl, 0), 3221225472ll) << "3 GiB, not a negative number";
    EXPECT_EQ(BDlna_Didl_GetSize(didl, 1), 0);
    EXPECT_EQ(BDlna_Didl_GetContentUri(didl, 1), nullptr);
    ASSERT_NE(BDlna_Didl_GetMetaData(didl, 0), nullptr);
    EXPECT_NE(std::string(BDlna_Didl_GetMetaData(didl, 0)).find("<dc:title>Song 4</dc:title>"),
              std::string::npos);
    EXPECT_EQ(BDlna_Didl_GetMetaData(didl, 1), nullptr);

    EXPECT_NE(BDlna_Dmp_BrowseMetaData(dmp_, dev, "nosuch", didl), 0);
    EXPECT_NE(BDlna_Dmp_BrowseDirectChildren(dmp_, dev, "nosuch", 0, 10, &returned, &total, &update, didl),
              0);
    EXPECT_STREQ(BDlna_Didl_GetId(didl, 0), "1$4") << "a failed request leaves the last answer";

    BDlna_DeviceInfo info{};
    ASSERT_EQ(BDlna_Dmp_GetDeviceInfo(dmp_, dev, &info), 0);
    EXPECT_STREQ(info.friendlyName, "Server uuid:a");
    const char* caps = nullptr;
    ASSERT_EQ(BDlna_Dmp_GetSearchCapabilities(dmp_, dev, &caps), 0);
    EXPECT_STREQ(caps, "dc:title,upnp:class");
    // A device handle can be had only for a server the stack knows.
    EXPECT_EQ(BDlna_Dmp_CreateDevice("uuid:unknown"), nullptr);

    // The handle outlives its server: requests through it fail from now on, but it still has to be
    // destroyed, or TearDown counts it as open.
    sd::RemoveDevice("uuid:a");
    EXPECT_EQ(BDlna_Dmp_BrowseRootContainer(dmp_, dev, 0, 0, &returned, &total, &update, didl),
              BDLNA_ERR_NETWORK)
        << "the server has gone";
    BDlna_Didl_Destroy(didl);
    BDlna_Dmp_DestroyDevice(dev);
}

TEST_F(ScriptedStackTest, AnswersGivenWholeAndTheirTroubles) {
    // With no songs the entries are just the two folders, so the indexes below are fixed and the
    // broken song becomes the third entry.
    sd::Device d = Server("uuid:a", 0);
    d.entries[0].childCount = "many";
    d.entries[1].childCount.reset();
    d.entries[1].title.reset();
    // The extra text goes into the answer as it stands, and its open tag spoils the XML of
    // whichever listing contains this song. Its parent is folder "2", so the root listing stays
    // readable.
    sd::Entry broken = Song("9", "2", "x");
    broken.extra = "<unclosed>";
    d.entries.push_back(broken);
    sd::AddDevice(d);
    // Object "7" is not among the entries; its answer is this text. The 5 exceeds the two items in
    // it, yet the browse reports 2.
    sd::SetAnswer("uuid:a", "7", "<DIDL-Lite><item id=\"a\"/><item id=\"b\"/></DIDL-Lite>", 5);
    Up();
    BDlna_DeviceHandle dev = BDlna_Dmp_CreateDevice("uuid:a");
    BDlna_DidlHandle didl = BDlna_Didl_Create();
    u32 returned = 0, total = 0, update = 0, count = 77;

    ASSERT_EQ(BDlna_Dmp_BrowseRootContainer(dmp_, dev, 0, 0, &returned, &total, &update, didl), 0);
    EXPECT_NE(BDlna_Didl_GetChildrenCount(didl, 0, &count), 0) << "not a number";
    EXPECT_NE(BDlna_Didl_GetChildrenCount(didl, 1, &count), 0) << "absent";
    // Neither failed call touched the output, so it keeps its starting value of 77.
    EXPECT_EQ(count, 77u);
    // A title that is absent is null, not an empty string.
    EXPECT_EQ(BDlna_Didl_GetTitle(didl, 1), nullptr);

    EXPECT_EQ(BDlna_Dmp_BrowseDirectChildren(dmp_, dev, "2", 0, 0, &returned, &total, &update, didl),
              BDLNA_ERR_ANSWER);
    ASSERT_EQ(BDlna_Dmp_BrowseDirectChildren(dmp_, dev, "7", 0, 10, &returned, &total, &update, didl), 0);
    EXPECT_EQ(returned, 2u) << "never more than the answer holds";
    EXPECT_EQ(Ids(didl, 2), (std::vector<std::string>{"a", "b"}));
    EXPECT_EQ(BDlna_Didl_GetTitle(didl, 0), nullptr);
    EXPECT_EQ(BDlna_Didl_GetClass(didl, 0), nullptr);
    BDlna_Didl_Destroy(didl);
    BDlna_Dmp_DestroyDevice(dev);
}

TEST_F(ScriptedStackTest, InjectedFailuresAndTheJournal) {
    sd::AddDevice(Server("uuid:a", 3));
    // The third argument is how many calls pass before the failure: the first browse below works,
    // the second gives -501 and the third works again. Without it the very next call fails, as
    // GetSearchCapabilities does, and the one after succeeds.
    sd::Fail(sd::Call::BrowseChildren, -501, 1);
    sd::Fail(sd::Call::DidlCreate, 0, 1, 1);
    sd::Fail(sd::Call::GetSearchCapabilities, -2);
    sd::SetNumberText("http-get:*:image/jpeg:*", "5000");
    Up();
    // Reports come from another task. Waiting for this one fixes its place in the journal, ahead
    // of CreateDevice.
    ASSERT_TRUE(WaitUntil([&] { return heard_.size() == 1; }));
    BDlna_DeviceHandle dev = BDlna_Dmp_CreateDevice("uuid:a");
    BDlna_DidlHandle didl = BDlna_Didl_Create();
    EXPECT_EQ(BDlna_Didl_Create(), nullptr) << "the second create fails";
    u32 returned = 0;
    // The total and update outputs may be null when the caller has no use for them.
    EXPECT_EQ(BDlna_Dmp_BrowseDirectChildren(dmp_, dev, "1", 0, 2, &returned, nullptr, nullptr, didl), 0);
    EXPECT_EQ(BDlna_Dmp_BrowseDirectChildren(dmp_, dev, "1", 2, 2, &returned, nullptr, nullptr, didl), -501);
    EXPECT_EQ(BDlna_Dmp_BrowseDirectChildren(dmp_, dev, "1", 2, 2, &returned, nullptr, nullptr, didl), 0);
    const char* caps = nullptr;
    EXPECT_EQ(BDlna_Dmp_GetSearchCapabilities(dmp_, dev, &caps), -2);
    EXPECT_EQ(BDlna_Dmp_GetSearchCapabilities(dmp_, dev, &caps), 0);
    std::string pi = "http-get:*:image/jpeg:*";
    BDlna_ProtocolInfo info{};
    BDlna_Didl_ParseProtocolInfo(pi.data(), &info);
    EXPECT_STREQ(info.numberText, "5000");
    BDlna_Didl_Destroy(didl);
    BDlna_Dmp_DestroyDevice(dev);
    // Taken down here so that the closing calls are in the journal when it is compared; TearDown's
    // second Down comes after that.
    Down();
    // Calls that failed are written down as well: two Didl_Create although one gave null, and
    // three browses although one gave -501. A browse line holds the server, the object, the start
    // and the count.
    EXPECT_EQ(sd::Journal(),
              (std::vector<std::string>{
                  "Initialize eth0", "Dmp_Create", "Start", "report added uuid:a", "CreateDevice uuid:a",
                  "Didl_Create", "Didl_Create", "BrowseDirectChildren uuid:a 1 0 2",
                  "BrowseDirectChildren uuid:a 1 2 2", "BrowseDirectChildren uuid:a 1 2 2",
                  "GetSearchCapabilities uuid:a", "GetSearchCapabilities uuid:a",
                  "ParseProtocolInfo http-get:*:image/jpeg:*", "Didl_Destroy", "DestroyDevice uuid:a",
                  "Dmp_Destroy", "Stop", "Uninitialize"}));
}

TEST_F(ScriptedStackTest, StartAndInitializeRefusals) {
    BDlna_OpenSettings open;
    BDlna_GetDefaultOpenSettings(&open);
    EXPECT_EQ(BDlna_Initialize(&open), BDLNA_ERR_INVALID) << "no interface";
    // Sixteen characters, one more than the 15 that a Linux interface name can have.
    open.interfaceName = "a-name-too-long0";
    EXPECT_EQ(BDlna_Initialize(&open), BDLNA_ERR_INVALID) << "longer than any interface name";
    EXPECT_EQ(BDlna_Start(), BDLNA_ERR_INVALID) << "not initialised";
    // The failure is used up by one call, and the failed Initialize leaves the stack
    // uninitialised, so the next one with the same settings is accepted.
    sd::Fail(sd::Call::Initialize, -9);
    open.interfaceName = "eth0";
    EXPECT_EQ(BDlna_Initialize(&open), -9);
    sd::Fail(sd::Call::Start, -8);
    ASSERT_EQ(BDlna_Initialize(&open), 0);
    EXPECT_EQ(BDlna_Initialize(&open), BDLNA_ERR_INVALID) << "once";
    EXPECT_EQ(BDlna_Start(), -8);
    sd::AddDevice(Server("uuid:a", 0));
    // Both calls are made although Start failed, and TearDown makes them once more.
    BDlna_Stop();
    BDlna_Uninitialize();
    EXPECT_EQ(heard_.size(), 0u) << "a stack that never ran reports nothing";
}

}  // namespace
