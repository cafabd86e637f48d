// The reader brought up on the interface whose link is up, its failures to
// start, and the order in which a stop takes the stack down.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "dlna_rig.h"
#include "doubles/os_faults.h"
#include "doubles/os_faults_impl.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"

using namespace dlna_rig;

namespace {

// The journal's lines that name the stack's own life.
std::vector<std::string> LifeCalls() {
    std::vector<std::string> out;
    // Initialize and DestroyDevice are matched by their beginning because their lines carry an
    // argument, as in "Initialize eth0" or "DestroyDevice uuid:a". The other names must match the
    // whole line, so a longer line that merely starts with one of them is dropped. The journal's
    // order is kept, and the tests rely on it.
    for (const std::string& line : sd::Journal())
        if (line.rfind("Initialize", 0) == 0 || line == "Start" || line == "Stop" || line == "Uninitialize" ||
            line == "Dmp_Create" || line == "Dmp_Destroy" || line.rfind("DestroyDevice", 0) == 0)
            out.push_back(line);
    return out;
}

struct InterfaceCase {
    const char* what;
    const char* name0;
    int link0;
    const char* name1;
    int link1;
    const char* initialized;  // the journal's line, null for no stack call
};

TEST(DlnaLifecycle, StartsOnTheInterfaceWhoseLinkIsUp) {
    // One character more than the stack's limit. The string is declared outside the table because
    // its case stores only the pointer from c_str().
    const std::string tooLong(BDLNA_INTERFACE_NAME_MAX + 1, 'e');
    const InterfaceCase cases[] = {
        {"both up: interface 0", "eth0", 1, "wlan0", 1, "Initialize eth0"},
        {"only 1 up", "eth0", 0, "wlan0", 1, "Initialize wlan0"},
        {"none up", "eth0", 0, "wlan0", 0, nullptr},
        {"a name too long for the stack counts as none", tooLong.c_str(), 1, "", 0, nullptr},
    };
    for (const InterfaceCase& c : cases) {
        SCOPED_TRACE(c.what);
        OsLeakCheck leaks;
        LogCapture log;
        {
            Rig rig;
            // Both interfaces are set before the start, which makes its choice from what it finds
            // then.
            sn::SetInterface(0, c.name0);
            sn::SetLink(0, c.link0);
            sn::SetInterface(1, c.name1);
            sn::SetLink(1, c.link1);
            rig.Start(c.initialized != nullptr);
            if (c.initialized) {
                EXPECT_EQ(rig.Reader().state(), 2);
                // The whole list is compared, so a second Initialize on the other interface would
                // show up as well.
                EXPECT_EQ(LifeCalls(), (std::vector<std::string>{c.initialized, "Dmp_Create", "Start"}));
                // With both links up the name must be that of interface 0; with link0 at 0 and
                // link1 at 1 it is "wlan0".
                EXPECT_TRUE(log.contains(std::string("bdlnaGetNetworkInterface:: NetApp interfaceName=>") +
                                         (c.link0 ? c.name0 : c.name1) + "<"));
            } else {
                EXPECT_FALSE(rig.Facade().serverBrowsingOn());
                EXPECT_TRUE(sd::Journal().empty()) << "no stack call without an interface";
                EXPECT_TRUE(log.contains("bdlnaGetNetworkInterface:: NetApp Network Interface DOWN"));
                EXPECT_TRUE(log.contains("start: bdlnaSetupDeviceInfo failed!"));
                EXPECT_TRUE(log.contains("enableServerBrowsing: DlnaReader::start failed!"));
            }
            // Taken down by hand, so that sessions and handles are counted after the teardown
            // while the rig itself still exists.
            rig.Down();
            EXPECT_EQ(sn::OpenSessions(), 0);
            EXPECT_EQ(sd::OpenHandles(), 0);
        }
        leaks.expectNothingLeft();
    }
}

TEST(DlnaLifecycle, ServiceThatDoesNotOpenLogsOnlyTheStartLine) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        Rig rig;
        sn::FailOpen(true);
        rig.Start(false);
        // Checked before the second start, because the log is not cleared in between and that
        // start does write a NetApp line.
        EXPECT_FALSE(log.contains("NetApp"));
        EXPECT_TRUE(log.contains("start: bdlnaSetupDeviceInfo failed!"));
        // Opening works again, so the second start gets as far as asking for the name of interface
        // 0 and fails there instead.
        sn::FailOpen(false);
        sn::FailName(0, true);
        rig.Start(false);
        EXPECT_TRUE(log.contains("NetApp Network Interface DOWN"));
        // The journal was not cleared either, so this covers both failed starts.
        EXPECT_TRUE(sd::Journal().empty());
    }
    leaks.expectNothingLeft();
}

struct FailureCase {
    const char* what;
    sd::Call call;
    int code;
    const char* line;
    std::vector<std::string> calls;
};

TEST(DlnaLifecycle, FailuresToStartTakeDownWhatWasBuilt) {
    // A refused call still leaves its own journal line but is not undone; only the steps that
    // succeeded before it are, last one first. A refused Dmp_Create is therefore followed by
    // Uninitialize alone, and a refused Start by Dmp_Destroy and then Uninitialize.
    const FailureCase cases[] = {
        {"Initialize refused",
         sd::Call::Initialize,
         -2,
         "start: BDlna_Initialize failed (-2)!",
         {"Initialize eth0"}},
        {"Start refused: no BDlna_Stop",
         sd::Call::Start,
         -3,
         "start: BDlna_Start FAILED (-3)",
         {"Initialize eth0", "Dmp_Create", "Start", "Dmp_Destroy", "Uninitialize"}},
        {"no control point",
         sd::Call::DmpCreate,
         -1,
         "start: BDlna_Dmp_Create or the Servers mutex failed",
         {"Initialize eth0", "Dmp_Create", "Uninitialize"}},
    };
    for (const FailureCase& c : cases) {
        SCOPED_TRACE(c.what);
        OsLeakCheck leaks;
        LogCapture log;
        {
            Rig rig;
            sd::Fail(c.call, c.code);
            rig.Start(false);
            EXPECT_FALSE(rig.Facade().serverBrowsingOn());
            EXPECT_TRUE(log.contains(c.line));
            EXPECT_EQ(LifeCalls(), c.calls);
            // Counted while the rig is still up, so the failed start itself must have closed its
            // handles, not the rig's destructor.
            EXPECT_EQ(sd::OpenHandles(), 0);
        }
        leaks.expectNothingLeft();
    }
}

TEST(DlnaLifecycle, NoServersMutexFailsTheStart) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        Rig rig;
        // Made here rather than on the task, so that the fault rule of this
        // thread meets the servers mutex (the one semaphore made available).
        os_faults::Arm({.call = os_faults::Call::SemB, .ordinal = 1, .initial = 1});
        auto reader = std::make_shared<cds::DlnaReader>(&rig.Facade(), kCallbacks);
        EXPECT_TRUE(os_faults::Disarm());
        EXPECT_TRUE(log.contains("DlnaReaderOpaqueContext: Failure creating Servers mutex!"));
        EXPECT_EQ(reader->start(), 0);
        EXPECT_EQ(reader->state(), 0);
        // Here the control point was created before the start gave up, so Dmp_Destroy has to
        // appear, unlike in the case where Dmp_Create itself is refused.
        EXPECT_EQ(LifeCalls(),
                  (std::vector<std::string>{"Initialize eth0", "Dmp_Create", "Dmp_Destroy", "Uninitialize"}));
        // What would list without the mutex still keeps to one lock.
        EXPECT_TRUE(reader->getServers().empty());
        EXPECT_TRUE(log.contains("lockMutex: Could not take Server mutex!"));
        reader->stop();
    }
    leaks.expectNothingLeft();
}

TEST(DlnaLifecycle, StopTakesTheServersThenTheStackDownAndASecondStopDoesNothing) {
    OsLeakCheck leaks;
    LogCapture log;
    {
        Rig rig;
        rig.Start();
        rig.Announce(Server("uuid:a", {Folder("1", "0", "Music", "1")}));
        // A second owner keeps the reader alive past the rig's stop, so that its state can be read
        // and stop() called on it once more.
        std::shared_ptr<cds::DlnaReader> keep = gReader->shared_from_this();
        // Clears the lines of the start and the announcement, leaving only what the stop does to
        // compare.
        sd::ClearJournal();
        log.clear();
        rig.Stop();
        EXPECT_FALSE(rig.Facade().serverBrowsingOn());
        EXPECT_EQ(LifeCalls(),
                  (std::vector<std::string>{"DestroyDevice uuid:a", "Dmp_Destroy", "Stop", "Uninitialize"}));
        const std::string text = log.text();
        const std::size_t start = text.find("stop: START");
        const std::size_t stop = text.find("stop: calling BDlna_Stop");
        const std::size_t uninit = text.find("stop: calling BDlna_Uninitialize");
        const std::size_t end = text.find("stop: END");
        // Only the last position needs this check. A missing earlier line gives npos, the largest
        // value, and fails its own comparison below; a missing END would let the final comparison
        // pass.
        ASSERT_NE(end, std::string::npos);
        EXPECT_LT(start, stop);
        EXPECT_LT(stop, uninit);
        EXPECT_LT(uninit, end);
        // The removal must be the last callback heard, with nothing reported after the server is
        // gone.
        EXPECT_EQ(rig.heard.get().back(), "removed uuid:a 'Server uuid:a' 1 nosem");
        EXPECT_EQ(keep->state(), 0);

        // The stopped reader is kept alive here: stopping it again is harmless.
        sd::ClearJournal();
        log.clear();
        keep->stop();
        EXPECT_TRUE(sd::Journal().empty());
        // Two lines are START and END alone, so neither of the "calling" lines was logged again.
        EXPECT_EQ(log.count("stop: "), 2u);
        EXPECT_TRUE(log.contains("stop: START"));
        EXPECT_TRUE(log.contains("stop: END"));
        // Drops the last reference while the rig still stands, and before the leak check counts
        // what is left.
        keep.reset();
    }
    leaks.expectNothingLeft();
}

TEST(DlnaLifecycle, OffAndOnAgainMakesANewReader) {
    OsLeakCheck leaks;
    {
        Rig rig;
        rig.Start();
        rig.Stop();
        rig.Start();
        EXPECT_EQ(gReader->state(), 2);
        // The journal is not cleared between the rounds, so one list shows the first stack fully
        // taken down before the second Initialize.
        EXPECT_EQ(LifeCalls(),
                  (std::vector<std::string>{"Initialize eth0", "Dmp_Create", "Start", "Dmp_Destroy", "Stop",
                                            "Uninitialize", "Initialize eth0", "Dmp_Create", "Start"}));
    }
    leaks.expectNothingLeft();
}

}  // namespace
