// Servers the stack reports, carried to the task, listed and announced; who
// gives each reporter's semaphore; the stop with servers listed and with
// reports still queued.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlna_rig.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "rigs/held_task.h"

using namespace dlna_rig;

namespace {

// Keeps the list's own order, so comparing the result checks the order of the servers as well as
// which ones are there.
std::vector<std::string> Ids(const cds::ObjectList& list) {
    std::vector<std::string> out;
    for (const auto& o : list) out.push_back(o->m_id);
    return out;
}

// The declared child counts agree with the entries: "1" has two songs, "3" has one photo and "2"
// has nothing. Of the three root folders two are non-empty, which gives the 2 in the announcement.
sd::Device Library(const std::string& udn) {
    return Server(udn, {Folder("1", "0", "Music", "2"), Folder("2", "0", "Empty", "0"),
                        Folder("3", "0", "Photos", "1"), Item("1$1", "1", "Song", kSong),
                        Item("1$2", "1", "Song 2", kSong), Item("3$1", "3", "Photo", kPhoto)});
}

TEST(DlnaServers, AddedServerIsListedAndAnnouncedOnceItsReporterWasHeard) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        Rig rig;
        rig.Start();
        rig.Announce(Library("uuid:a"));
        // Two non-empty folders at the root: Empty counts none and its recount finds none.
        EXPECT_EQ(rig.heard.get(),
                  (std::vector<std::string>{"added uuid:a 'Server uuid:a' 2 sem MPV dlna://uuid:a"}));
        // The host's callback records its line before it gives the semaphore, so the reporter can
        // still be running when Announce returns. Waiting for it to end makes sure its closing
        // DONE line is in the log before the text is copied.
        EXPECT_TRUE(WaitUntil([] { return sd::ReportsRunning() == 0; }));
        const std::string text = log.text();
        const std::size_t adding = text.find(".............deviceAddedCb: Adding uuid:a tid=");
        const std::size_t caps = text.find("addServer: Capabilities=dc:title");
        const std::size_t done = text.find(".............deviceAddedCb: DONE");
        // A failed find gives npos, the largest size_t. With `done` known to be found, the two
        // comparisons below also prove that the other lines exist: if either were absent, its npos
        // could not be less than the position after it.
        ASSERT_NE(done, std::string::npos);
        EXPECT_LT(adding, caps);
        EXPECT_LT(caps, done);
        EXPECT_FALSE(log.contains("Disable SearchSupport"));

        sd::Device searchable = Server("uuid:b");
        // The first server offered "dc:title" alone and did not log the disabling line; adding
        // "upnp:class" is what brings it out. That is why the negative check has to come before
        // this device is announced.
        searchable.searchCapabilities = "dc:title,upnp:class";
        rig.Announce(searchable);
        EXPECT_TRUE(log.contains("addServer: Disable SearchSupport!!!!"));
        // An empty root still lists the server, with 1000 children.
        EXPECT_EQ(rig.heard.get().back(), "added uuid:b 'Server uuid:b' 1000 sem MPV dlna://uuid:b");

        const cds::ObjectList servers = rig.Facade().getServers(cds::OBJECT_NONE);
        EXPECT_EQ(Ids(servers), (std::vector<std::string>{"uuid:a", "uuid:b"}));
        // The list holds base objects, so the cast proves that a real Server record was copied
        // out. The assertion stops the test before a null pointer would be read below.
        const auto* a = dynamic_cast<const cds::Server*>(servers[0].get());
        ASSERT_NE(a, nullptr);
        EXPECT_EQ(a->m_title, "Server uuid:a");
        EXPECT_EQ(a->m_protocol, "dlna");
        EXPECT_TRUE(a->m_server.empty());
        EXPECT_TRUE(a->m_parent.empty());
        // Read back from its URI it names the same server.
        const cds::Object back(a->m_uri, cds::OBJECT_SERVER);
        EXPECT_EQ(back.m_id, "uuid:a");
        EXPECT_EQ(back.m_protocol, "dlna");
    }
    // Checked after the inner block, because the Rig's destructor is what ends the task and frees
    // the reader.
    leaks.expectNothingLeft();
}

// Who releases the reporting stack thread, for each way a report ends.
struct GiverCase {
    const char* what;
    std::function<void()> script;  // run with the stack up
    std::vector<std::string> heard;
    bool hostGives;   // the reporter waits for the host
    const char* log;  // a line of the reader's, or ""
};

// Each case runs on a fresh Rig with the host told to hold its semaphores. A report that ends
// without the host's help must therefore have been released on the reader's side.
TEST(DlnaServers, WhoGivesEachSemaphore) {
    const GiverCase cases[] = {
        {"server listed: the host",
         [] { sd::AddDevice(Server("uuid:a")); },
         {"added uuid:a 'Server uuid:a' 1000 sem MPV dlna://uuid:a"},
         true,
         ""},
        {"device not made: the reader",
         [] {
             // The failure is set before the device is added, so that the report caused by
             // AddDevice runs into it.
             sd::Fail(sd::Call::CreateDevice, 0);
             sd::AddDevice(Server("uuid:a"));
         },
         {},
         false,
         "addServer: server (uuid:a) creation failed!"},
        {"no device information: the reader",
         [] {
             sd::Fail(sd::Call::GetDeviceInfo, -2);
             sd::AddDevice(Server("uuid:a"));
         },
         {},
         false,
         "addServer: BDlna_Dmp_GetDeviceInfo FAILED!!!"},
        {"unknown removal: the reader",
         [] { sd::ReportRemoved("uuid:nobody"); },
         {},
         false,
         "removeServer: Server Not Found!!!"},
    };
    for (const GiverCase& c : cases) {
        SCOPED_TRACE(c.what);
        OsLeakCheck leaks;
        LogCapture log;
        {
            Rig rig;
            // Set before browsing starts, so no announcement can slip through with its semaphore
            // given at once.
            rig.heard.give = false;
            rig.Start();
            c.script();
            if (c.hostGives) {
                (void)rig.Await(c.heard.size());
                // The awaited line is written inside the host's callback, while the action that
                // called it may still be running. After Sync that action has ended, so a reporter
                // that still waits shows the reader did not give the semaphore itself.
                rig.Sync();
                EXPECT_EQ(sd::ReportsRunning(), 1) << "the reporter waits for the host";
                rig.heard.release();
            }
            EXPECT_TRUE(WaitUntil([] { return sd::ReportsRunning() == 0; }));
            // An action still queued could announce something late. Draining the queue first makes
            // the comparison below final, above all for the cases that expect no lines.
            rig.Sync();
            EXPECT_EQ(rig.heard.get(), c.heard);
            if (*c.log) {
                EXPECT_TRUE(log.contains(c.log));
            }
            EXPECT_TRUE(log.contains("DONE"));
            // Brought down by hand so that the handles are counted after the reader has gone but
            // before the Rig's destructor resets the stack. The destructor calls Down again, which
            // then finds nothing to release or free. The heard lines were compared earlier because
            // stopping adds a removal for a listed server.
            rig.Down();
            EXPECT_EQ(sd::OpenHandles(), 0) << "a device not listed is destroyed";
        }
        leaks.expectNothingLeft();
    }
}

TEST(DlnaServers, RemovalTakesTheFirstOfTwinsAndTheHostGivesIt) {
    OsLeakCheck leaks;
    {
        Rig rig;
        rig.Start();
        rig.Announce(Server("uuid:a"));
        rig.Announce(Server("uuid:b"));
        const cds::ObjectList before = rig.Facade().getServers(cds::OBJECT_NONE);
        // Reports an id that is already listed. Nothing merges the two, so the list becomes a, b,
        // a.
        sd::ReportAdded("uuid:a");
        (void)rig.Await(3);
        EXPECT_EQ(Ids(rig.Facade().getServers(cds::OBJECT_NONE)),
                  (std::vector<std::string>{"uuid:a", "uuid:b", "uuid:a"}));
        // Switched off only now, so the three additions were released at once and the removal is
        // the one report left to wait.
        rig.heard.give = false;
        sd::ReportRemoved("uuid:a");
        (void)rig.Await(4);
        EXPECT_EQ(rig.heard.get().back(), "removed uuid:a 'Server uuid:a' 1000 sem");
        EXPECT_EQ(sd::ReportsRunning(), 1);
        rig.heard.release();
        EXPECT_TRUE(WaitUntil([] { return sd::ReportsRunning() == 0; }));
        // From a, b, a the first match goes, which leaves b, a. Had the later twin been taken, the
        // result would be a, b.
        EXPECT_EQ(Ids(rig.Facade().getServers(cds::OBJECT_NONE)),
                  (std::vector<std::string>{"uuid:b", "uuid:a"}));
        // An earlier copy is the host's own and does not change.
        EXPECT_EQ(Ids(before), (std::vector<std::string>{"uuid:a", "uuid:b"}));
    }
    leaks.expectNothingLeft();
}

TEST(DlnaServers, StopAnnouncesEveryRemovalInListOrderWithoutSemaphores) {
    OsLeakCheck leaks;
    {
        Rig rig;
        EXPECT_TRUE(rig.Facade().getServers(cds::OBJECT_NONE).empty()) << "browsing off";
        rig.Start();
        EXPECT_TRUE(rig.Facade().getServers(cds::OBJECT_NONE).empty()) << "no server yet";
        // The ids are deliberately not in alphabetical order, so removal in list order can be told
        // from removal in sorted order. Announce waits for each server, which fixes the list as c,
        // a, b.
        for (const char* udn : {"uuid:c", "uuid:a", "uuid:b"}) rig.Announce(Server(udn));
        rig.Stop();
        const std::vector<std::string> heard = rig.heard.get();
        // Three additions and three removals. The assertion also protects the `begin() + 3` below,
        // which skips the additions.
        ASSERT_EQ(heard.size(), 6u);
        EXPECT_EQ(std::vector<std::string>(heard.begin() + 3, heard.end()),
                  (std::vector<std::string>{"removed uuid:c 'Server uuid:c' 1000 nosem",
                                            "removed uuid:a 'Server uuid:a' 1000 nosem",
                                            "removed uuid:b 'Server uuid:b' 1000 nosem"}));
        EXPECT_EQ(sd::OpenHandles(), 0);
    }
    leaks.expectNothingLeft();
}

// The mend: reports still queued when "StopDlna" runs go back to the stack
// at once, their actions later do nothing, and the stop does not hang.
TEST(DlnaServers, StopWithReportsStillQueuedReleasesThemWithoutCallbacks) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        Rig rig;
        rig.Start();
        rig.Announce(Server("uuid:a"));
        {
            held_task::HeldTask held(rig.Facade());
            // Called on the facade and not through Rig::Stop, whose Sync would wait on the held
            // task until it timed out. Queued ahead of the three reports, the stop runs before
            // their actions do.
            rig.Facade().stopDLNA();
            sd::AddDevice(Server("uuid:b"));
            sd::AddDevice(Server("uuid:c"));
            sd::RemoveDevice("uuid:a");
            // Three counts the first announcement of uuid:a as well as the new reports for b and
            // c. Seeing the log lines shows that the callbacks were entered while the task was
            // held.
            EXPECT_TRUE(WaitUntil([&] { return log.count("deviceAddedCb: Adding") == 3; }));
            EXPECT_TRUE(WaitUntil([&] { return log.count("deviceRemovedCb: Remove") == 1; }));
            EXPECT_EQ(sd::ReportsRunning(), 3) << "all three wait on the task";
        }
        // The task is free again here. Sync queues behind the stop and waits for it, so the checks
        // below see its result.
        rig.Sync();
        EXPECT_EQ(sd::ReportsRunning(), 0);
        EXPECT_FALSE(rig.Facade().serverBrowsingOn());
        // Only the stop's own removal of the one listed server.
        EXPECT_EQ(rig.heard.get(),
                  (std::vector<std::string>{"added uuid:a 'Server uuid:a' 1000 sem MPV dlna://uuid:a",
                                            "removed uuid:a 'Server uuid:a' 1000 nosem"}));
        // One for each callback that ran: the additions of a, b and c, and the removal of a.
        EXPECT_EQ(log.count("DONE"), 4u);
        EXPECT_EQ(sd::OpenHandles(), 0);
    }
    leaks.expectNothingLeft();
}

// Facade going away with reports queued: they run before the task ends,
// then the final stop.
TEST(DlnaServers, FacadeDestroyedWithReportsQueuedLeavesNoReporterWaiting) {
    OsLeakCheck leaks;
    {
        Rig rig;
        rig.Start();
        {
            held_task::HeldTask held(rig.Facade());
            sd::AddDevice(Server("uuid:b"));
            EXPECT_TRUE(WaitUntil([] { return sd::ReportsRunning() == 1; }));
        }
        // The host gives at once in this test, so the queued addition is heard with a semaphore.
        // The removal that follows comes from the final stop and carries none.
        rig.Down();
        EXPECT_EQ(sd::ReportsRunning(), 0);
        EXPECT_EQ(rig.heard.get(),
                  (std::vector<std::string>{"added uuid:b 'Server uuid:b' 1000 sem MPV dlna://uuid:b",
                                            "removed uuid:b 'Server uuid:b' 1000 nosem"}));
    }
    leaks.expectNothingLeft();
}

// Each call has one null and one usable argument, so each refusal can be traced to a single
// parameter. No Rig is needed because the calls are expected to end at the argument check.
TEST(DlnaServers, DeviceCallbacksRefuseNullArguments) {
    LogCapture log;
    cds::deviceAddedCb(nullptr, "uuid:a");
    int dummy = 0;
    cds::deviceRemovedCb(&dummy, nullptr);
    EXPECT_TRUE(log.contains("deviceAddedCb: invalid parameter(s)!"));
    EXPECT_TRUE(log.contains("deviceRemovedCb: invalid parameter(s)!"));
}

}  // namespace
