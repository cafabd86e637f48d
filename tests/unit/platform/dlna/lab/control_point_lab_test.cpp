// The control point against minidlna in the lab: discovery whichever starts
// first, removal when minidlna ends, and listings that equal minidlna's own
// answers read with curl and xmllint.
#include <gtest/gtest.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <vector>

#include "dlna/bdlna.h"
#include "dlna/dlna_control.h"
#include "dlna_lab.h"

namespace {

// The comma expression makes the call for its effect and yields true. As the initializer of a
// namespace-scope constant it runs ahead of the tests, so the sockets and server processes they
// create come after the move into the lab network.
const bool kInLab = (dlna_lab::EnterLabNetwork(), true);

namespace sd = standin::dlna;

// Record of the device callbacks, shared by the thread that delivers them and the test that waits;
// m guards lines. Lines are only added, "+UDN" for a found server and "-UDN" for a lost one.
struct Heard {
    std::mutex m;
    std::condition_variable cv;
    std::vector<std::string> lines;
    // The condition is checked before the first sleep and over the whole record, so a line that
    // came before the call is found at once. Returns false when the time runs out, which lets the
    // caller assert on it.
    bool waitFor(const std::string& line, int seconds = 20) {
        std::unique_lock lock(m);
        return cv.wait_for(lock, std::chrono::seconds(seconds), [&] {
            for (const auto& l : lines)
                if (l == line) return true;
            return false;
        });
    }
    // Exact matches only; each comparison adds 0 or 1.
    int count(const std::string& line) {
        std::lock_guard lock(m);
        int n = 0;
        for (const auto& l : lines) n += l == line;
        return n;
    }
};

// The context is the Heard given in the settings by Up. The UDN is copied into the line, so the
// pointer is not kept after the callback returns. The lock is dropped before the notify so that
// the woken waiter can take it straight away.
void Added(void* context, const char* udn) {
    auto* h = static_cast<Heard*>(context);
    {
        std::lock_guard lock(h->m);
        h->lines.push_back(std::string("+") + udn);
    }
    h->cv.notify_all();
}

void Removed(void* context, const char* udn) {
    auto* h = static_cast<Heard*>(context);
    {
        std::lock_guard lock(h->m);
        h->lines.push_back(std::string("-") + udn);
    }
    h->cv.notify_all();
}

class ControlPointLab : public ::testing::Test {
protected:
    // A fatal failure here skips the test body, but TearDown still runs, so Down has to cope with
    // nothing having been opened.
    void SetUp() override {
        ASSERT_EQ(dlna_lab::LabMissing(), "");
        (void)kInLab;
        sd::Reset();
        sd::UseBackend(sd::Backend::Network);
    }
    void TearDown() override {
        // Handles are given back first, since the count below must be zero whatever the test left
        // open. Then the scripted backend is put back, so that later tests in the same process do
        // not reach for the network.
        Down();
        EXPECT_EQ(sd::OpenHandles(), 0);
        sd::UseBackend(sd::Backend::Scripted);
        sd::Reset();
    }
    // Brings the control point up in the order the library is used: initialize, create the player
    // with its callbacks, start. The callbacks are in place before the start, so the first server
    // found is already reported. A failed ASSERT returns from Up alone; the members set so far
    // tell Down what to undo.
    void Up() {
        BDlna_OpenSettings open;
        BDlna_GetDefaultOpenSettings(&open);
        open.interfaceName = dlna_lab::kEngineInterface;
        open.controlPoint = 1;
        ASSERT_EQ(BDlna_Initialize(&open), 0);
        initialized_ = true;
        BDlna_DmpSettings settings;
        BDlna_Dmp_GetDefaultSettings(&settings);
        settings.deviceAdded = Added;
        settings.deviceRemoved = Removed;
        settings.context = &heard_;
        dmp_ = BDlna_Dmp_Create(&settings);
        ASSERT_NE(dmp_, nullptr);
        ASSERT_EQ(BDlna_Start(), 0);
    }
    // Undoes Up in reverse: device, player, then the library. Each handle is cleared once it is
    // released and initialized_ is reset, so a second call does nothing.
    void Down() {
        if (device_) BDlna_Dmp_DestroyDevice(device_);
        device_ = nullptr;
        if (dmp_) BDlna_Dmp_Destroy(dmp_);
        dmp_ = nullptr;
        if (initialized_) {
            BDlna_Stop();
            BDlna_Uninitialize();
        }
        initialized_ = false;
    }

    std::string library_ = std::string(METANAV_FIXTURES_DIR) + "/library";
    // Its address is the callback context, so it has to outlive the player; TearDown destroys the
    // player before the fixture's members go.
    Heard heard_;
    BDlna_DmpHandle dmp_ = nullptr;
    BDlna_DeviceHandle device_ = nullptr;
    bool initialized_ = false;
};

TEST_F(ControlPointLab, TheLoopbackIsRefused) {
    BDlna_OpenSettings open;
    BDlna_GetDefaultOpenSettings(&open);
    open.interfaceName = "lo";
    // Called directly and not through Up, so initialized_ stays false and Down has no library to
    // stop.
    EXPECT_NE(BDlna_Initialize(&open), 0);
}

TEST_F(ControlPointLab, AServerRunningBeforeTheStartIsFoundOnceWithItsDescription) {
    dlna_lab::Minidlna server(library_);
    ASSERT_EQ(server.Start(), "");
    Up();
    // The server's own output goes into the failure message, as a missing report may come from the
    // server's side as well as from the control point's.
    ASSERT_TRUE(heard_.waitFor("+" + server.Udn())) << server.Output();
    device_ = BDlna_Dmp_CreateDevice(server.Udn().c_str());
    ASSERT_NE(device_, nullptr);
    BDlna_DeviceInfo info{};
    ASSERT_EQ(BDlna_Dmp_GetDeviceInfo(dmp_, device_, &info), 0);
    EXPECT_STREQ(info.friendlyName, server.Name().c_str());
    EXPECT_STREQ(info.udn, server.Udn().c_str());
    EXPECT_EQ(info.controlUrl, server.ControlUrl());
    const char* caps = nullptr;
    ASSERT_EQ(BDlna_Dmp_GetSearchCapabilities(dmp_, device_, &caps), 0);
    EXPECT_NE(std::string(caps).find("upnp:class"), std::string::npos) << caps;
    // minidlna answers the search and announces itself for each of its
    // device and service types: still one report.
    std::this_thread::sleep_for(std::chrono::seconds(3));
    // The pause above gives repeated announcements time to arrive; counting straight after the
    // first report would pass even if duplicates followed.
    EXPECT_EQ(heard_.count("+" + server.Udn()), 1);
    EXPECT_EQ(sd::KnownServers(), std::vector<std::string>{server.Udn()});
}

TEST_F(ControlPointLab, AServerStartedLaterIsFoundAndItsEndIsAnnounced) {
    Up();
    dlna_lab::Minidlna server(library_);
    ASSERT_EQ(server.Start(), "");
    ASSERT_TRUE(heard_.waitFor("+" + server.Udn())) << server.Output();
    server.Stop();
    ASSERT_TRUE(heard_.waitFor("-" + server.Udn()));
    EXPECT_TRUE(sd::KnownServers().empty());
    // A handle is made only for a server that is known at the moment, so the UDN of a removed one
    // gives null.
    EXPECT_EQ(BDlna_Dmp_CreateDevice(server.Udn().c_str()), nullptr) << "gone";
}

TEST_F(ControlPointLab, AServerGoneWithoutAByebyeIsRemovedWhenItsAnnouncementExpires) {
    dlna_lab::Minidlna::Options options;
    options.notifyInterval = 2;  // announcements that live 14 s
    dlna_lab::Minidlna server(library_, options);
    ASSERT_EQ(server.Start(), "");
    Up();
    ASSERT_TRUE(heard_.waitFor("+" + server.Udn())) << server.Output();
    // Read before the kill, so the measured time cannot come out shorter than the time since the
    // server died.
    const auto killed = std::chrono::steady_clock::now();
    server.Kill();
    // 40 seconds and not the default 20, because the removal comes only after the last
    // announcement's 14 seconds have run out.
    ASSERT_TRUE(heard_.waitFor("-" + server.Udn(), 40));
    // The lower bound shows that the removal came from the expiry: a farewell message would have
    // brought it almost at once. It lies well under 14 seconds because part of the lifetime may
    // have passed before the kill.
    EXPECT_GE(std::chrono::steady_clock::now() - killed, std::chrono::seconds(5)) << "not before it expired";
    EXPECT_TRUE(sd::KnownServers().empty());
}

// Compares one container with what curl and xmllint read, then goes down into each child
// container, depth first. The two counters add up over the whole walk. The nested traces print the
// path of container ids when a check fails deep down.
void ExpectSameListing(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, const std::string& controlUrl,
                       const std::string& id, int* containers, int* items) {
    SCOPED_TRACE("container " + id);
    // The flag chooses the question: false asks for the container's children, true, used further
    // down, for the object's own metadata.
    const auto oracle = dlna_lab::XmllintEntries(dlna_lab::CurlBrowse(controlUrl, id, false));
    BDlna_DidlHandle didl = BDlna_Didl_Create();
    u32 returned = 0, total = 0, update = 0;
    // The root has a call of its own that takes no id; the other arguments are the same. With
    // zeros for the range the whole listing is expected back, which the size check below confirms.
    const int r =
        id == "0"
            ? BDlna_Dmp_BrowseRootContainer(dmp, device, 0, 0, &returned, &total, &update, didl)
            : BDlna_Dmp_BrowseDirectChildren(dmp, device, id.c_str(), 0, 0, &returned, &total, &update, didl);
    ASSERT_EQ(r, 0);
    // Fatal, because the index i runs over both lists from here on.
    ASSERT_EQ(returned, oracle.size());
    std::vector<std::string> children;
    for (u32 i = 0; i < returned; ++i) {
        const auto& want = oracle[i];
        EXPECT_STREQ(BDlna_Didl_GetId(didl, i), want.id.c_str());
        EXPECT_STREQ(BDlna_Didl_GetTitle(didl, i), want.title.c_str());
        EXPECT_STREQ(BDlna_Didl_GetClass(didl, i), want.cls.c_str());
        // The media type is 0 for a container and 1 for an item.
        EXPECT_EQ(BDlna_Didl_GetMediaType(didl, i), want.container ? 0 : 1);
        u32 count = 0;
        if (want.container) {
            ASSERT_EQ(BDlna_Didl_GetChildrenCount(didl, i, &count), 0);
            EXPECT_EQ(std::to_string(count), want.childCount);
            // The ids are collected and visited at the end, because didl is filled with other
            // answers before then.
            children.push_back(want.id);
            ++*containers;
        } else {
            ++*items;
        }
    }
    // Resources are read from an item's own metadata, as the reader does.
    for (u32 i = 0; i < returned; ++i) {
        const auto& want = oracle[i];
        if (want.container) continue;
        const auto self = dlna_lab::XmllintEntries(dlna_lab::CurlBrowse(controlUrl, want.id, true));
        ASSERT_EQ(self.size(), 1u);
        // This refills the handle that held the listing, with the item as its entry 0. The first
        // loop must therefore be finished with the listing before this one begins.
        ASSERT_EQ(BDlna_Dmp_BrowseMetaData(dmp, device, want.id.c_str(), didl), 0);
        ASSERT_EQ(BDlna_Didl_GetResourceCount(didl, 0), self[0].resources.size()) << want.id;
        for (u32 k = 0; k < self[0].resources.size(); ++k) {
            const auto& res = self[0].resources[k];
            EXPECT_STREQ(BDlna_Didl_GetContentUri(didl, k), res.uri.c_str());
            EXPECT_STREQ(BDlna_Didl_GetProtocolInfo(didl, k), res.protocolInfo.c_str());
            // A resource without a size is empty text on the xmllint side and reads as 0 here.
            EXPECT_EQ(std::to_string(BDlna_Didl_GetSize(didl, k)), res.size.empty() ? "0" : res.size);
        }
    }
    // Destroyed before going deeper, so the walk holds one handle at a time however deep the tree
    // is.
    BDlna_Didl_Destroy(didl);
    for (const auto& child : children) ExpectSameListing(dmp, device, controlUrl, child, containers, items);
}

TEST_F(ControlPointLab, ListingsAndResourcesEqualMinidlnasOwnAnswers) {
    dlna_lab::Minidlna server(library_);
    ASSERT_EQ(server.Start(), "");
    Up();
    ASSERT_TRUE(heard_.waitFor("+" + server.Udn())) << server.Output();
    device_ = BDlna_Dmp_CreateDevice(server.Udn().c_str());
    ASSERT_NE(device_, nullptr);
    int containers = 0, items = 0;
    ExpectSameListing(dmp_, device_, server.ControlUrl(), "0", &containers, &items);
    EXPECT_GT(containers, 10) << "the root, the kinds and their views";
    // Lower bounds, because two empty listings would also agree with each other.
    EXPECT_GT(items, 10);
}

}  // namespace
