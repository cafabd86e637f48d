// The BD-ROM adapter between the engine object and the BD-ROM application: the
// binding of "/mnt/cdrom" to a folder and what each failing step leaves, the
// disc in the virtual file system and the four reader streams, construction
// failures, start and stop (with a disc-unbound BD-J application that outlives
// its disc), and the settings and queries whose answers the adapter shapes.
// The application, the virtual file system, the mount calls, the reader and
// the engine are recorded and scripted (adapter_calls.h, nav_engine_calls.h);
// pre-caching is switched off here (its task is tested in the threads binary).
#include "core/metanav/adapters/medianav_bdrom.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <string>
#include <vector>

#include "adapter_calls.h"
#include "recorders/log_capture.h"
#include "doubles/nav_engine_calls.h"
#include "doubles/os_faults.h"
#include "runtime/temp_root.h"
#include "util/env.h"

namespace {

using Lines = std::vector<std::string>;
using navcalls::Call;

// SetUp makes this folder, so the existence check before a binding finds it. kBindCalls spells the
// same path out in its symlink line; the two must change together.
constexpr const char* kUsbFolder = "/mnt/removable/usba/MOVIE";
// Passed to the constructor as an int and expected back unchanged as the second argument of every
// recorded BDROMAppInitialize, written there as 0x130240.
constexpr u32 kProfile = 0x130240;

// The mount calls of a binding of kUsbFolder, in order.
const Lines kBindCalls = {
    "SysMkdir /mnt/pstor/bind_tmpfs_mount 0x1ff",
    "SysMount tmpfs /mnt/pstor/bind_tmpfs_mount tmpfs 0x90 nr_inodes=1k",
    "SysSymlink /mnt/removable/usba/MOVIE /mnt/pstor/bind_tmpfs_mount/cdrom",
    "SysMount /mnt/pstor/bind_tmpfs_mount/cdrom /mnt/cdrom (null) 0x1000 (null)",
};
// The undoing runs in reverse order of the binding: the bind mount goes first, then the link it
// was made through, then the tmpfs that holds the link, and last the emptied mount point.
// RestoreFailures compares against a prefix of this list, so its counts depend on this order.
const Lines kRestoreCalls = {
    "SysUmount /mnt/cdrom",
    "SysUnlink /mnt/pstor/bind_tmpfs_mount/cdrom",
    "SysUmount /mnt/pstor/bind_tmpfs_mount",
    "SysRmdir /mnt/pstor/bind_tmpfs_mount",
};
// The disc going into the virtual package, the local storage opened and
// measured first.
const Lines kDiscIn = {
    "NS_VFS::GetLocalStorageMountPoint",
    "NS_VFS::OpenModule /mnt/pstor/bd_vfs/lstor (null)",
    "NS_VFS::ThroughputTestRun /mnt/pstor yaffs2",
    "NS_VFS::InsertDisc /mnt/bdd",
    "NS_VFS::FinishUpdate true",
};

// Glues expected call groups into one list so that a whole sequence is compared at once. For
// example, kDiscIn with its five lines joined to two application calls gives seven lines, and a
// call too many, too few or out of order fails the comparison.
Lines Join(std::initializer_list<Lines> parts) {
    Lines all;
    for (const Lines& p : parts) all.insert(all.end(), p.begin(), p.end());
    return all;
}

// Recorded arguments are plain numbers, so a stream is compared by identity, as its pointer value
// widened to 64 bits.
u64 Address(cStream* s) { return static_cast<u64>(reinterpret_cast<uintptr_t>(s)); }

// The reader and engine calls of the stream set-up: inputs 0 and 1 take the
// high-bit-rate streams, 2 and 3 the low-bit-rate ones, each stream feeding
// the reader stream of the same number.
std::vector<Call> StreamSetupCalls() {
    // Two calls come before the loop and two follow for each of the four streams, ten in all. The
    // stream pointers are read from the static arrays when this function is called, so the tests
    // call it while their adapter is alive.
    std::vector<Call> calls{{"DRIdentifyType", {7}}, {"PEiStreamCtrlConfigure", {4, 1}}};
    for (u64 i = 0; i < 4; ++i) {
        // The low-bit-rate array is indexed with the same i, not with i - 2: for i = 2 the
        // expected stream is m_DataStreamLowBitrate[2], and its slots 0 and 1 are not used here.
        cStream* s = i < 2 ? cMediaNav::m_DataStreamHighBitrate[i].stream : cMediaNav::m_DataStreamLowBitrate[i].stream;
        calls.push_back({"PEiStreamCtrlAttachInputStream", {i, Address(s)}});
        calls.push_back({"DRAttachStream", {i, Address(s)}});
    }
    return calls;
}
// Names only, in order: the four detaches come before the reader's reset, and the engine's stream
// control is reset last. Which stream each detach takes is checked separately.
const std::vector<std::string> kStreamShutdownNames = {"DRDetachStream", "DRDetachStream", "DRDetachStream",
                                                       "DRDetachStream", "DRReset", "PEiStreamCtrlReset"};

// Records the adapter's calls from before its construction. Tests hold the adapter as a raw
// pointer and delete it themselves, because what the destruction calls is part of what they check;
// a test that only looks at one phase clears the records between the two.
class BdromAdapter : public ::testing::Test {
protected:
    // Everything the constructor looks at has to be in place before a test calls Build: the
    // environment variable, the folder and file under the temporary root, and the recorders.
    void SetUp() override {
        ASSERT_EQ(EnvSet("bdnav_disable_precache", "y"), 0);
        std::filesystem::create_directories(root_.host(std::string(kUsbFolder) + "/BDMV"));
        // A plain file beside the folder, for the case where the medium's path exists but is not a
        // folder.
        TempRoot::Write(root_.host("/mnt/removable/usba/file"), {1});
        navcalls::Record();
        adaptercalls::Record();
    }
    // The recorders and the environment outlive the fixture, so they are put back here. The
    // variable is removed whatever its value, which also covers the test that changes it to "n".
    void TearDown() override {
        adaptercalls::PassThrough();
        navcalls::PassThrough();
        (void)EnvUnset("bdnav_disable_precache");
    }

    // The default path is the optical disc's own, for which no binding is made. The caller owns
    // the result and must delete it in the test body, while the fixture's three handles still
    // exist.
    cMediaNav_BDROM* Build(const char* path = "/mnt/cdrom") {
        return new cMediaNav_BDROM(&loader_, &dr_, &pe_, path, static_cast<int>(kProfile));
    }
    // Everything recorded of one kind, then cleared.
    static Lines Of(const std::string& prefix) { return adaptercalls::Starting(prefix); }
    // The two recorders keep separate logs. Clearing only adaptercalls leaves the reader and
    // engine calls of the construction in navcalls, which matters wherever a test counts those
    // afterwards.
    static void ClearAll() {
        adaptercalls::Clear();
        navcalls::Clear();
    }

    TempRoot root_{"bdrom_adapter"};
    LogCapture log_;

private:
    // Only their addresses are handed over, as the three handles of the constructor.
    int loader_ = 0, dr_ = 0, pe_ = 0;
};

// ---- the optical disc ----

TEST_F(BdromAdapter, TheDiscGoesIntoTheVirtualPackageWithBdjAndComesOutAtDestruction) {
    cMediaNav_BDROM* nav = Build();
    EXPECT_EQ(nav->IsAlive(), 1u);
    // Eight lines in exact order: the check of the disc comes before the disc enters the package,
    // and the application is initialised only once the disc is in. The leading 1 of
    // BDROMAppInitialize turns BD-J on; a bound folder gets 0.
    EXPECT_EQ(adaptercalls::Lines(), Join({{"BDROMAppCheckForMisAuthoredDisk"},
                                           kDiscIn,
                                           {"BDROMAppSetColorKeyOrder", "BDROMAppInitialize 1 0x130240"}}));
    EXPECT_EQ(navcalls::Calls(), StreamSetupCalls());
    EXPECT_TRUE(log_.contains("StartBDROMNav: SET Remote Color Key Order"));
    EXPECT_TRUE(log_.contains("StartBDROMNav: BDROMAppInitialize"));

    ClearAll();
    delete nav;
    // Nothing was bound, so nothing is unmounted.
    EXPECT_EQ(adaptercalls::Lines(),
              (Lines{"BDROMAppUnInitialize", "NS_VFS::DisableDiscUnbound", "NS_VFS::RemoveDisc"}));
    // Both video planes are hidden before the first stream is detached.
    Lines names = {"PEiConfigureSetVideoPlaneVisible", "PEiConfigureSetVideoPlaneVisible"};
    names.insert(names.end(), kStreamShutdownNames.begin(), kStreamShutdownNames.end());
    EXPECT_EQ(navcalls::Names(), names);
    EXPECT_EQ(navcalls::Named("PEiConfigureSetVideoPlaneVisible"),
              (std::vector<Call>{{"PEiConfigureSetVideoPlaneVisible", {0, 0}},
                                 {"PEiConfigureSetVideoPlaneVisible", {1, 0}}}));
    // The detaching runs from stream 3 down to 0, the reverse of the attaching.
    EXPECT_EQ(navcalls::Named("DRDetachStream"), (std::vector<Call>{{"DRDetachStream", {3}},
                                                                    {"DRDetachStream", {2}},
                                                                    {"DRDetachStream", {1}},
                                                                    {"DRDetachStream", {0}}}));
}

// One flag covers two steps because opening the storage module and measuring its throughput are
// expected to go together: both happen or neither does.
struct StorageCase {
    const char* name;
    const char* mountPoint;
    bool openedAndMeasured;
};

class LocalStorage : public BdromAdapter, public ::testing::WithParamInterface<StorageCase> {};

// The engine has already opened and measured a local storage on a USB medium.
TEST_P(LocalStorage, OnAUsbMediumItIsNeitherOpenedNorMeasured) {
    // The mount point is asked for during construction, so the answer must be scripted before
    // Build.
    adaptercalls::AnswerLocalStorage(GetParam().mountPoint);
    delete Build();
    const bool opened = !Of("NS_VFS::OpenModule").empty();
    const bool measured = !Of("NS_VFS::ThroughputTestRun").empty();
    EXPECT_EQ(opened, GetParam().openedAndMeasured);
    EXPECT_EQ(measured, GetParam().openedAndMeasured);
    // The local storage has no say in the disc itself, which goes in for each of the storages.
    EXPECT_EQ(Of("NS_VFS::InsertDisc"), (Lines{"NS_VFS::InsertDisc /mnt/bdd"}));
}

// The third path lies outside /mnt/removable, so the adapter must not depend on that prefix to
// leave a storage alone.
INSTANTIATE_TEST_SUITE_P(Storages, LocalStorage,
                         ::testing::Values(StorageCase{"Internal", "/mnt/pstor/bd_vfs/lstor", true},
                                           StorageCase{"Usb", "/mnt/removable/usbb/BUDA", false},
                                           StorageCase{"UsbAnywhere", "/media/usb1", false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- the binding of a folder ----

TEST_F(BdromAdapter, AFolderElsewhereIsBoundOntoTheDiscPathWithoutBdjAndRestoredAtDestruction) {
    cMediaNav_BDROM* nav = Build(kUsbFolder);
    EXPECT_EQ(nav->IsAlive(), 1u);
    // Of("Sys") returns every recorded call whose name starts with Sys, so equality proves both
    // the order and that no further mount call was made.
    EXPECT_EQ(Of("Sys"), kBindCalls);
    // Neither the virtual file system nor the BD-J module is opened.
    EXPECT_TRUE(Of("NS_VFS").empty());
    EXPECT_EQ(Of("BDROMAppInitialize"), (Lines{"BDROMAppInitialize 0 0x130240"}));
    // The reader streams do not depend on where the medium lies: a bound folder gets the same ten
    // calls as a disc.
    EXPECT_EQ(navcalls::Calls(), StreamSetupCalls());
    EXPECT_TRUE(log_.contains("BindToOpticalPath(): Rebind /mnt/cdrom to /mnt/removable/usba/MOVIE"));

    ClearAll();
    delete nav;
    EXPECT_EQ(Of("Sys"), kRestoreCalls);
    EXPECT_TRUE(Of("NS_VFS").empty());
    EXPECT_TRUE(log_.contains("RestoreOpticalPath(): Restore /mnt/cdrom"));
}

// EEXIST is the one mkdir error shown to be tolerated; the MountPoint case of BindFailures answers
// EACCES and the binding ends there. A directory left over from an earlier run must therefore not
// turn a folder into the optical disc.
TEST_F(BdromAdapter, AnExistingTmpfsMountPointDoesNotStopTheBinding) {
    adaptercalls::Answer("SysMkdir", -1, EEXIST);
    delete Build(kUsbFolder);
    EXPECT_EQ(Of("SysMount"), (Lines{kBindCalls[1], kBindCalls[3]}));
    // The leading 0 shows that the binding was kept. A fallback to the disc would show 1 here.
    EXPECT_EQ(Of("BDROMAppInitialize"), (Lines{"BDROMAppInitialize 0 0x130240"}));
}

// A path for the constructor, the mount call to fail and the traces expected of it. Cases without
// a failing call cover paths that are never bound at all.
struct BindFailure {
    const char* name;
    const char* path;        // the medium's path
    const char* failing;     // the mount call that fails (null: none)
    // Counted from 1. SysMount is made twice in a binding, so 1 fails the tmpfs and 2 fails the
    // bind mount; the value is unused when no call fails.
    u32 failingOrdinal;      // which call of that name
    Lines constructionCalls;  // the mount calls made, the undoing included
    const char* line;
};

class BindFailures : public BdromAdapter, public ::testing::WithParamInterface<BindFailure> {};

// A binding that cannot be made leaves no tmpfs and no link behind, plays
// "/mnt/cdrom" as the optical disc, and the destruction unmounts nothing.
TEST_P(BindFailures, LeaveNothingBehindAndFallBackToTheOpticalDisc) {
    const BindFailure c = GetParam();
    // EACCES rather than EEXIST, since an existing mount point would count as success.
    if (c.failing) adaptercalls::AnswerNth(c.failing, c.failingOrdinal, -1, EACCES);
    cMediaNav_BDROM* nav = Build(c.path);
    EXPECT_EQ(nav->IsAlive(), 1u);
    EXPECT_EQ(Of("Sys"), c.constructionCalls);
    // For the two paths on the disc there is no failure to report, so their line is simply the
    // ordinary one logged at initialisation.
    EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    EXPECT_EQ(Of("BDROMAppInitialize"), (Lines{"BDROMAppInitialize 1 0x130240"}));
    EXPECT_EQ(Of("NS_VFS::InsertDisc"), (Lines{"NS_VFS::InsertDisc /mnt/bdd"}));

    adaptercalls::Clear();
    delete nav;
    // The undoing already took place in the constructor. A second one here would unmount
    // "/mnt/cdrom", which this adapter never mounted.
    EXPECT_TRUE(Of("Sys").empty());
    EXPECT_EQ(Of("NS_VFS::RemoveDisc"), (Lines{"NS_VFS::RemoveDisc"}));
}

// Each list shows how far the binding got and what had to be undone. In the Bind case the fourth
// call fails, so the tmpfs is unmounted and its directory removed; no SysUnlink is needed, because
// the link lives in the tmpfs and goes with it. In the Tmpfs case nothing is mounted yet and only
// the directory is removed. The folder check comes before any mount call, hence the empty lists of
// MissingFolder and AFileNotAFolder.
INSTANTIATE_TEST_SUITE_P(
    Steps, BindFailures,
    ::testing::Values(
        BindFailure{"DiscPath", "/mnt/cdrom", nullptr, 0, {}, "StartBDROMNav: BDROMAppInitialize"},
        BindFailure{"BelowTheDiscPath", "/mnt/cdrom/BDMV/..", nullptr, 0, {}, "StartBDROMNav: BDROMAppInitialize"},
        BindFailure{"MissingFolder", "/mnt/removable/usbc", nullptr, 0, {}, "/mnt/removable/usbc is not a folder"},
        BindFailure{"AFileNotAFolder", "/mnt/removable/usba/file", nullptr, 0, {}, "usba/file is not a folder"},
        BindFailure{"MountPoint",
                    kUsbFolder,
                    "SysMkdir",
                    1,
                    {kBindCalls[0]},
                    "BindToOpticalPath:Could not create the mount point for tmpfs"},
        BindFailure{"Tmpfs",
                    kUsbFolder,
                    "SysMount",
                    1,
                    {kBindCalls[0], kBindCalls[1], "SysRmdir /mnt/pstor/bind_tmpfs_mount"},
                    "BindToOpticalPath:Could not mount tmpfs"},
        BindFailure{"Link",
                    kUsbFolder,
                    "SysSymlink",
                    1,
                    {kBindCalls[0], kBindCalls[1], kBindCalls[2], "SysUmount /mnt/pstor/bind_tmpfs_mount",
                     "SysRmdir /mnt/pstor/bind_tmpfs_mount"},
                    "BindToOpticalPath:Could not create symlink"},
        BindFailure{"Bind",
                    kUsbFolder,
                    "SysMount",
                    2,
                    {kBindCalls[0], kBindCalls[1], kBindCalls[2], kBindCalls[3],
                     "SysUmount /mnt/pstor/bind_tmpfs_mount", "SysRmdir /mnt/pstor/bind_tmpfs_mount"},
                    "BindToOpticalPath:Could not bind"}),
    [](const auto& info) { return std::string(info.param.name); });

// callsMade counts the failing call as well. For Tmpfs the second SysUmount is the third entry of
// kRestoreCalls, so the value is 3 and only SysRmdir is left out.
struct RestoreFailure {
    const char* name;
    const char* failing;
    u32 failingOrdinal;
    size_t callsMade;  // of kRestoreCalls
    const char* line;
};

class RestoreFailures : public BdromAdapter, public ::testing::WithParamInterface<RestoreFailure> {};

// Each restore step relies on the one before it, so the first failure ends the sequence and later
// steps are not tried. The failure is only logged, as a destructor has no result to return.
TEST_P(RestoreFailures, EndTheRestoreAtTheFailingStep) {
    const RestoreFailure c = GetParam();
    cMediaNav_BDROM* nav = Build(kUsbFolder);
    adaptercalls::Clear();
    // A successful binding makes no SysUmount, so the first one counted is that of "/mnt/cdrom" in
    // the destruction.
    adaptercalls::AnswerNth(c.failing, c.failingOrdinal, -1, EBUSY);
    delete nav;
    EXPECT_EQ(Of("Sys"), Lines(kRestoreCalls.begin(), kRestoreCalls.begin() + static_cast<long>(c.callsMade)));
    EXPECT_TRUE(log_.contains(c.line)) << log_.text();
}

INSTANTIATE_TEST_SUITE_P(
    Steps, RestoreFailures,
    ::testing::Values(RestoreFailure{"DiscPath", "SysUmount", 1, 1, "RestoreOpticalPath:Could not unmount /mnt/cdrom"},
                      RestoreFailure{"Link", "SysUnlink", 1, 2, "RestoreOpticalPath:Could not unlink "},
                      RestoreFailure{"Tmpfs", "SysUmount", 2, 3, "RestoreOpticalPath:Could not unlink "}),
    [](const auto& info) { return std::string(info.param.name); });

// ---- construction failures ----

struct SetupFailure {
    const char* name;
    const char* failing;  // an adapter call (adaptercalls) or a reader/engine call (navcalls)
    // Selects the recorder that scripts the failure; a name given to the wrong one would not reach
    // the call under test.
    bool engineCall;
    bool fatal;  // the adapter is not alive and the application is never initialised
    const char* line;
};

class SetupFailures : public BdromAdapter, public ::testing::WithParamInterface<SetupFailure> {};

// Each step is made to answer -1 in turn. A failed check of the disc is logged and the
// construction goes on to BDROMAppInitialize; a failure in the disc or stream set-up ends it
// before that call and leaves IsAlive at 0.
TEST_P(SetupFailures, AreLoggedAndOnlyTheStreamStepsEndTheConstruction) {
    const SetupFailure c = GetParam();
    if (c.engineCall) navcalls::Answer(c.failing, -1);
    else adaptercalls::Answer(c.failing, -1);
    cMediaNav_BDROM* nav = Build();
    EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    EXPECT_EQ(nav->IsAlive(), c.fatal ? 0u : 1u);
    EXPECT_EQ(Of("BDROMAppInitialize").size(), c.fatal ? 0u : 1u);
    if (c.fatal) {
        EXPECT_TRUE(log_.contains("cMediaNav_BDROM::cMediaNav_BDROM: Failed to setup DR/PE!"));
        // The failed set-up took down what it had made: the disc is removed
        // and the reader's streams detached.
        EXPECT_EQ(Of("NS_VFS::RemoveDisc").size(), 1u);
        EXPECT_EQ(navcalls::Named("DRReset").size(), 1u);
    }
    delete nav;  // the destruction undoes the rest as always
    // The count covers the whole test, so there is one call in total. It is made even in the fatal
    // cases, where BDROMAppInitialize never ran, so an uninitialise without an initialise has to
    // stay acceptable to the application.
    EXPECT_EQ(Of("BDROMAppUnInitialize").size(), 1u);
}

// OpenModule and ThroughputTest can fail here because the local storage is the internal one unless
// a test says otherwise; with a USB storage these steps would be skipped. The Input line names
// input 0, the first to be attached.
INSTANTIATE_TEST_SUITE_P(
    Steps, SetupFailures,
    ::testing::Values(
        SetupFailure{"MisAuthoredCheck", "BDROMAppCheckForMisAuthoredDisk", false, false,
                     "cMediaNav_BDROM::bdrom_checkForMisAuthoredDisk() Failed!"},
        SetupFailure{"OpenModule", "NS_VFS::OpenModule", false, true, "StreamSetup:: NS_VFS::OpenModule() FAILURE"},
        SetupFailure{"ThroughputTest", "NS_VFS::ThroughputTestRun", false, true,
                     "cMetaNav:: NS_VFS::ThroughputTestRun() FAILURE"},
        SetupFailure{"InsertDisc", "NS_VFS::InsertDisc", false, true,
                     "cMediaNav_BDROM::StreamSetup: NS_VFS::InsertDisc() FAILURE!"},
        SetupFailure{"FinishUpdate", "NS_VFS::FinishUpdate", false, true, "Unsuccessful FinishUpdate"},
        SetupFailure{"Identify", "DRIdentifyType", true, true, "DRIdentifyType FAILED"},
        SetupFailure{"Configure", "PEiStreamCtrlConfigure", true, true,
                     "cMediaNav_BDROM::NavStart: PEiStreamCtrlConfigure FAILED"},
        SetupFailure{"Input", "PEiStreamCtrlAttachInputStream", true, true,
                     "cMediaNav_BDROM::NavStart: PEiStreamCtrlAttachInputStream 0 FAILED"},
        SetupFailure{"ReaderStream", "DRAttachStream", true, true, "cMediaNav_BDROM::NavStart: DRAttachStream FAILED"}),
    [](const auto& info) { return std::string(info.param.name); });

// A folder is used so that the undoing of the binding can be seen too. The failed initialisation
// leaves the binding in place; the destructor restores the path and still uninitialises the
// application. Callers must therefore delete an adapter that is not alive instead of just dropping
// it.
TEST_F(BdromAdapter, AFailedInitialisationLeavesTheAdapterNotAliveAndTheDestructionTearsDown) {
    adaptercalls::Answer("BDROMAppInitialize", -1);
    cMediaNav_BDROM* nav = Build(kUsbFolder);
    EXPECT_EQ(nav->IsAlive(), 0u);
    EXPECT_TRUE(log_.contains("cMetaNav::StartBDROMNav: Could not initialize BDROM nav!"));
    adaptercalls::Clear();
    delete nav;
    EXPECT_EQ(Of("Sys"), kRestoreCalls);
    EXPECT_EQ(Of("BDROMAppUnInitialize").size(), 1u);
}

TEST_F(BdromAdapter, ACacheTaskThatCannotBeMadeIsNeitherJoinedNorDeleted) {
    // Replaces the "y" of SetUp, so that the constructor does try to make the task.
    ASSERT_EQ(EnvSet("bdnav_disable_precache", "n"), 0);
    // Both values must count as "no task". Testing for just one of them would let the other be
    // used as a task id in the destructor.
    for (const u32 failed : {0xFFFFFFFFu, 0u}) {
        adaptercalls::Clear();
        os_faults::Arm({.call = os_faults::Call::Spawn, .name = "bdNavCacheTask", .failWith = failed});
        cMediaNav_BDROM* nav = Build();
        EXPECT_TRUE(os_faults::Disarm());
        // Pre-caching is optional: without its task the adapter is still usable.
        EXPECT_EQ(nav->IsAlive(), 1u);
        delete nav;
        // Covers construction and destruction together, so no join or delete was tried with the
        // failed id.
        EXPECT_TRUE(Of("OS_Task").empty()) << failed;
        EXPECT_FALSE(log_.contains("CacheTask(): Starting Task"));
    }
}

// ---- start and stop ----

TEST_F(BdromAdapter, NavStartPlaysOnlyWithAutoPlayAndAFailedStartStopsTheNavigator) {
    // Auto play is off in a new adapter. NavStart then answers 0 without starting anything, so its
    // success alone does not mean that playback began.
    cMediaNav_BDROM* nav = Build();
    adaptercalls::Clear();
    EXPECT_EQ(nav->NavStart(), 0u);
    EXPECT_TRUE(adaptercalls::Lines().empty());  // waits for the host's play command

    EXPECT_EQ(nav->NavSet(NAVSET_AUTO_PLAY, 1, nullptr), 0u);
    EXPECT_EQ(nav->NavStart(), 0u);
    // The record has not been cleared since the first start, so this also shows that setting auto
    // play makes no application call.
    EXPECT_EQ(adaptercalls::Lines(), (Lines{"BDROMAppStartNav"}));

    adaptercalls::Clear();
    adaptercalls::Answer("BDROMAppStartNav", -1);
    EXPECT_EQ(nav->NavStart(), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::StartBDROMNav() -- failed to start BD nav"));
    // A failed start goes through the same steps as NavStop: the eject first, then command 7 with
    // parameter 2. NavStart still answers 1, whatever the stop achieved.
    EXPECT_EQ(adaptercalls::Lines(),
              (Lines{"BDROMAppStartNav", "BDROMAppDiscEject", "BDROMAppCommandHandler 7 0x2"}));
    delete nav;
}

// Scripts the two application calls of a stop: what the eject returns, the unbound flag it writes,
// and what the stop command returns. The last two fields are NavStop's own answer and whether the
// stop command was sent.
struct StopCase {
    const char* name;
    i32 ejectResult;
    u32 unboundWritten;
    i32 stopResult;
    u32 expect;
    bool stopSent;
};

class NavStop : public BdromAdapter, public ::testing::WithParamInterface<StopCase> {};

TEST_P(NavStop, SendsTheStopUnlessADiscUnboundApplicationRunsOn) {
    const StopCase c = GetParam();
    cMediaNav_BDROM* nav = Build();
    // Both records are emptied, so the reset counted below can only come from NavStop and not from
    // the construction.
    ClearAll();
    adaptercalls::Answer("BDROMAppDiscEject", c.ejectResult);
    adaptercalls::AnswerUnbound(c.unboundWritten);
    adaptercalls::Answer("BDROMAppCommandHandler", c.stopResult);
    EXPECT_EQ(nav->NavStop(), c.expect);
    EXPECT_TRUE(log_.contains("cMediaNav_BDROM::NavStop()"));
    EXPECT_EQ(Of("BDROMAppCommandHandler"), c.stopSent ? Lines{"BDROMAppCommandHandler 7 0x2"} : Lines{});
    if (c.stopResult != 0) {
        EXPECT_TRUE(log_.contains("cMetaNav::CommandHandler: Failure sending BDROM command"));
    }
    // Only the surviving application's stop takes the streams down now.
    EXPECT_EQ(navcalls::Named("DRReset").size(), c.stopSent ? 0u : 1u);
    delete nav;
}

// Only a successful eject that writes 1 keeps the application running. In the last case the eject
// returns -1 and writes 1: the flag is ignored, the stop is sent, and the result is 0 because the
// failed eject itself is not reported. In StopRefused the command's -1 becomes a 1 from NavStop.
INSTANTIATE_TEST_SUITE_P(Cases, NavStop,
                         ::testing::Values(StopCase{"Bound", 0, 0, 0, 0, true},
                                           StopCase{"StopRefused", 0, 0, -1, 1, true},
                                           StopCase{"Unbound", 0, 1, 0, 0, false},
                                           // A failed eject's answer is not believed.
                                           StopCase{"FailedEjectSaysUnbound", -1, 1, 0, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(BdromAdapter, AnUnboundApplicationKeepsTheAdapterAndTheNextStartInsertsTheDiscAgain) {
    cMediaNav_BDROM* nav = Build();
    // Needed for the restart below: without auto play, NavStart would put the disc back but not
    // call BDROMAppStartNav.
    ASSERT_EQ(nav->NavSet(NAVSET_AUTO_PLAY, 1, nullptr), 0u);
    ClearAll();
    adaptercalls::AnswerUnbound(1);
    ASSERT_EQ(nav->NavStop(), 0u);
    // The package keeps its local storage for the application; the engine
    // is reset for it, not for a new disc.
    EXPECT_EQ(adaptercalls::Lines(),
              (Lines{"BDROMAppDiscEject", "NS_VFS::EnableDiscUnbound", "NS_VFS::RemoveDisc"}));
    // The two resets exclude each other. The ordinary one is kept for the destruction, checked at
    // the end of this test.
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlResetforUnbound").size(), 1u);
    EXPECT_TRUE(navcalls::Named("PEiStreamCtrlReset").empty());

    ClearAll();
    adaptercalls::AnswerUnbound(0);
    ASSERT_EQ(nav->NavStart(), 0u);
    // The whole insertion is repeated, local storage included, and the application is told of the
    // disc before navigation starts. There is no second BDROMAppInitialize, since the application
    // was never taken down.
    EXPECT_EQ(adaptercalls::Lines(), Join({kDiscIn, {"BDROMAppDiscInsert", "BDROMAppStartNav"}}));
    EXPECT_EQ(navcalls::Calls(), StreamSetupCalls());

    // The disc is back: the next stop is an ordinary one.
    ClearAll();
    ASSERT_EQ(nav->NavStop(), 0u);
    EXPECT_EQ(adaptercalls::Lines(), (Lines{"BDROMAppDiscEject", "BDROMAppCommandHandler 7 0x2"}));
    ClearAll();
    delete nav;
    // The destruction switches the unbound mode off again, although the disc has long been back.
    EXPECT_EQ(Of("NS_VFS::DisableDiscUnbound").size(), 1u);
    EXPECT_EQ(navcalls::Named("PEiStreamCtrlReset").size(), 1u);
}

// Auto play stays off, so the 1 from NavStart can only come from the failed insertion and not from
// a failed start of navigation.
TEST_F(BdromAdapter, AFailedReinsertionStopsTheNavigator) {
    cMediaNav_BDROM* nav = Build();
    adaptercalls::AnswerUnbound(1);
    ASSERT_EQ(nav->NavStop(), 0u);
    adaptercalls::Clear();
    // Without this the stop that follows the failure would again find an unbound application and
    // send no command.
    adaptercalls::AnswerUnbound(0);
    adaptercalls::Answer("BDROMAppDiscInsert", -1);
    EXPECT_EQ(nav->NavStart(), 1u);
    EXPECT_TRUE(log_.contains("cMediaNav_BDROM::NavStart: BDROMAppDiscInsert FAILED!"));
    EXPECT_EQ(Of("BDROMAppCommandHandler"), (Lines{"BDROMAppCommandHandler 7 0x2"}));
    delete nav;
}

// The parameter may be a number or an address. An address cut to 32 bits would point elsewhere on
// a 64-bit platform, so a real pointer is sent through and compared in full. The power command
// shows that the adapter holds none of these commands back, and an application result of -1 comes
// out as 1.
TEST_F(BdromAdapter, CommandsReachTheApplicationUnfilteredWithPointerWideParameters) {
    cMediaNav_BDROM* nav = Build();
    adaptercalls::Clear();
    static u8 location[16];
    const auto pointer = reinterpret_cast<uintptr_t>(location);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_PLAY_LOCATION, pointer), 0u);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    adaptercalls::Answer("BDROMAppCommandHandler", -1);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_NEXT_CHAPTER, 1), 1u);
    EXPECT_TRUE(log_.contains("cMetaNav::CommandHandler: Failure sending BDROM command"));
    char hex[32];
    std::snprintf(hex, sizeof hex, "0x%lx", static_cast<unsigned long>(pointer));
    // The commands appear as the numbers 6, 0 and 9, in the order sent; the refused one is
    // recorded too, since it did reach the application.
    EXPECT_EQ(Of("BDROMAppCommandHandler"),
              (Lines{std::string("BDROMAppCommandHandler 6 ") + hex, "BDROMAppCommandHandler 0 0x0",
                     "BDROMAppCommandHandler 9 0x1"}));
    delete nav;
}

// ---- settings and queries ----

struct SetCase {
    const char* name;
    // Kept as a plain number and cast at the call, so that ids outside the handled range can be
    // tried as well.
    u32 id;
    u32 value;
    u32 expect;
    Lines calls;
};

class NavSet : public BdromAdapter, public ::testing::WithParamInterface<SetCase> {};

TEST_P(NavSet, PassesTheValueOrLogsTheIdAsNotImplemented) {
    const SetCase c = GetParam();
    cMediaNav_BDROM* nav = Build();
    adaptercalls::Clear();
    EXPECT_EQ(nav->NavSet(static_cast<_tagNAVSET>(c.id), c.value, nullptr), c.expect);
    EXPECT_EQ(adaptercalls::Lines(), c.calls);
    // The log line must appear exactly when the result is 4, so an accepted id that logs it fails
    // just like a refused one that stays silent.
    EXPECT_EQ(log_.contains("src/core/metanav/medianav_bdrom::NavSet NavSet Command Not Implemented!"), c.expect == 4);
    delete nav;
}

// Language, country and parental level pass only the low byte: 0x12C arrives as 0x2c and 0x1FF as
// 0xff. Aspect ratio and video format pass whole, so 0x10005 keeps its upper half. NetworkAccess
// is accepted with 0 but makes no application call, unlike the last three ids, which make none
// because they are refused.
INSTANTIATE_TEST_SUITE_P(
    Ids, NavSet,
    ::testing::Values(SetCase{"MenuLanguageLowByte", 1, 0x1234, 0, {"BDROMAppSetMenuLanguage 0x34"}},
                      SetCase{"CountryLowByte", 4, 0x12C, 0, {"BDROMAppSetCountryCode 0x2c"}},
                      SetCase{"ParentalLowByte", 5, 0x1FF, 0, {"BDROMAppSetParentalLevel 0xff"}},
                      SetCase{"AspectRatioWhole", 6, 0x1234, 0, {"BDROMAppSetAspectRatio 0x1234"}},
                      SetCase{"VideoFormatWhole", 8, 0x10005, 0, {"BDROMAppSetVideoFormat 0x10005"}},
                      SetCase{"NetworkAccess", 16, 1, 0, {}},
                      SetCase{"BdLiveStorage", 22, 1, 0, {"BDROMAppSetBDLiveStorage 0x1"}},
                      SetCase{"Force2D", 23, 1, 0, {"BDROMAppSet3DMode 0x1"}},
                      SetCase{"TvType", 7, 1, 4, {}},
                      SetCase{"PbcMode", 14, 1, 4, {}},
                      SetCase{"Past23", 24, 1, 4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Mode 5 exists only in the adapter: it asks the application for mode 1 and adds the offset, so 40
// + 100 gives 140, and a null offset gives 40. For 0x302 the low byte is 2, which answers 7; the
// offset of 100 is passed there too and must not be added.
TEST_F(BdromAdapter, PlayTimeFiveAddsTheCallersOffsetAndAMissingOneCountsAsZero) {
    cMediaNav_BDROM* nav = Build();
    adaptercalls::AnswerPlayTime(1, 40);
    adaptercalls::AnswerPlayTime(2, 7);
    u32 out = 0xDEAD;
    u32 offset = 100;
    EXPECT_EQ(nav->NavGet(NAVGET_PLAY_TIME, &out, &offset, 5), 0u);
    EXPECT_EQ(out, 140u);
    out = 0xDEAD;
    EXPECT_EQ(nav->NavGet(NAVGET_PLAY_TIME, &out, nullptr, 5), 0u);
    EXPECT_EQ(out, 40u);
    // Other modes are the low byte of the parameter, with no offset.
    EXPECT_EQ(nav->NavGet(NAVGET_PLAY_TIME, &out, &offset, 0x302), 0u);
    EXPECT_EQ(out, 7u);
    EXPECT_EQ(Of("BDROMAppGetPlayTime"),
              (Lines{"BDROMAppGetPlayTime 1", "BDROMAppGetPlayTime 1", "BDROMAppGetPlayTime 2"}));
    delete nav;
}

// One query with the result scripted for the application's call, the adapter's answer code, and
// the calls and log line expected of it. Ids are plain numbers here as well, to reach those the
// adapter does not handle.
struct GetCase {
    const char* name;
    u32 id;
    uintptr_t parameter;
    i32 applicationResult;  // what the application's call answers
    u32 expect;
    Lines calls;
    const char* line;  // null: none
};

class NavGet : public BdromAdapter, public ::testing::WithParamInterface<GetCase> {};

TEST_P(NavGet, AnswersCodesAndLeavesOutZeroWhereTheAnswerIsACode) {
    const GetCase c = GetParam();
    cMediaNav_BDROM* nav = Build();
    adaptercalls::Clear();
    for (const char* name : {"BDROMAppGetLocation", "BDROMAppGetPrimaryAudioAttributes"})
        adaptercalls::Answer(name, c.applicationResult);
    // A value no answer gives, so the zero expected below proves that the adapter wrote it, on
    // failure and for refused ids too.
    u32 out = 0xDEAD;
    u8 record[64] = {};
    EXPECT_EQ(nav->NavGet(static_cast<_tagNAVGET>(c.id), &out, record, c.parameter), c.expect);
    EXPECT_EQ(out, 0u);
    EXPECT_EQ(adaptercalls::Lines(), c.calls);
    if (c.line) {
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    }
    delete nav;
}

constexpr const char* kNotImplementedGet = "src/core/metanav/medianav_bdrom::NavGet NavGet Command Not Implemented!";

// The location query turns three application results into codes: 0 stays 0, 1 (no location at the
// moment) becomes 5, and -1 becomes 1 with a log line. A failed attribute query also gives 1 but
// expects no line. Ids 43 and 77 are the two ends of a refused range, tested together with one
// inside it, so that a shifted boundary shows.
INSTANTIATE_TEST_SUITE_P(
    Ids, NavGet,
    ::testing::Values(
        GetCase{"LocationTaken", 1, 16928, 0, 0, {"BDROMAppGetLocation 16928"}, nullptr},
        GetCase{"NoLocationNow", 1, 16928, 1, 5, {"BDROMAppGetLocation 16928"}, nullptr},
        GetCase{"LocationFailed", 1, 16928, -1, 1, {"BDROMAppGetLocation 16928"},
                "cMetaNav::GetLocation -- failed to get location from bd nav!"},
        GetCase{"AttributesFilled", 35, 2, 0, 0, {"BDROMAppGetPrimaryAudioAttributes 2"}, nullptr},
        GetCase{"AttributesFailed", 35, 2, -1, 1, {"BDROMAppGetPrimaryAudioAttributes 2"}, nullptr},
        GetCase{"ChapterTime", 4, 0, 0, 4, {}, kNotImplementedGet},
        GetCase{"FirstOfTheGap", 43, 0, 0, 4, {}, kNotImplementedGet},
        GetCase{"InTheGap", 60, 0, 0, 4, {}, kNotImplementedGet},
        GetCase{"LastOfTheGap", 77, 0, 0, 4, {}, kNotImplementedGet},
        GetCase{"CharSetCode", 80, 0, 0, 4, {}, kNotImplementedGet},
        GetCase{"FarPast", 200, 0, 0, 4, {}, kNotImplementedGet}),
    [](const auto& info) { return std::string(info.param.name); });

// From 0x50003 only the low sixteen bits, 3, go to the application; the 5 above them is dropped.
// The language code is the application's return value, so a positive result here is data and
// reaches the output unchanged, while NavGet itself answers 0.
TEST_F(BdromAdapter, LanguageQueriesTakeTheStreamFromTheLowSixteenBits) {
    cMediaNav_BDROM* nav = Build();
    adaptercalls::Clear();
    adaptercalls::Answer("BDROMAppGetSubtitleLanguage", 0x656E67);
    u32 out = 0;
    EXPECT_EQ(nav->NavGet(NAVGET_SUBTITLE_LANG_CODE, &out, nullptr, 0x50003), 0u);
    EXPECT_EQ(out, 0x656E67u);
    EXPECT_EQ(Of("BDROMAppGetSubtitleLanguage"), (Lines{"BDROMAppGetSubtitleLanguage 3"}));
    delete nav;
}

}  // namespace
