// The disc-reader interface: the handle's states and their refusals, attaching
// and detaching streams, the event handler, stop, queue and status calls, the
// DVD and BD-ROM controls, DRReadFile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <optional>

#include "dr_test_support.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/temp_root.h"

namespace {

using drtest::AsContext;
using drtest::ControlPrefetch;
using drtest::EventLog;
using drtest::MakerOverride;
using drtest::ReaderTest;
using drtest::ScriptPrefetch;
using drtest::Stream;

using drtest::Ids;

// The handle variable starts out non-null, so DRCreate has to store a real handle over it before
// DRDelete can succeed. The leak check is constructed ahead of the first call and asked after the
// delete, so whatever a refused or matched call leaves behind is counted.
TEST(ReaderHandle, CreateAndDeleteRefuseNullAndLeaveNothing) {
    OsLeakCheck leaks;
    EXPECT_EQ(DRCreate(nullptr), -1);
    EXPECT_EQ(DRDelete(nullptr), -1);
    void* h = AsContext(1);
    ASSERT_EQ(DRCreate(&h), 0);
    ASSERT_NE(h, nullptr);
    EXPECT_EQ(DRDelete(h), 0);
    leaks.expectNothingLeft();
}

// The calls form a chain in which one call sets up the state the next one needs: attach, identify,
// attach stream, enable the queue, play, then stop, detach stream, reset. The event handler is
// detached last so that an error raised during the teardown would still reach the log checked at
// the end.
TEST_F(ReaderTest, OnePlaybackInTheCallingOrderRaisesNoCommandError) {
    // The prefetcher is built when a stream is attached, so the override has to be in place before
    // DRAttachStream and stay alive through the test.
    MakerOverride media(kPrefetchClassRepackagedMedia, &ScriptPrefetch::Make);
    ASSERT_EQ(DRAttach(h_, nullptr), 0) << "file media need no drive";
    ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_MEDIA_FILE), 0);
    EXPECT_TRUE(log_.contains("drIdentifyDiscType(): ERROR from drSetLoaderDiscType")) << "no drive to tell";
    ASSERT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_0), 0);
    ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
    char name[] = "/mnt/usb/movie.mkv";
    _tagDR_PARAMS_REPACKAGED_PES play{};
    play.fileName = name;
    ASSERT_EQ(DRPlay(h_, &play, AsContext(0x77)), 0);
    // A media file play does not wait for its command to be taken. Without this wait DRStop could
    // come before the prefetcher's task got to the command, and the single COMMAND_TAKEN event
    // expected below would be missing.
    ASSERT_TRUE(WaitUntil([] { return ScriptPrefetch::last->commands.load() == 1; }));
    EXPECT_EQ(DRStop(h_), 0);
    EXPECT_EQ(DRDetachStream(h_, DR_STREAM_0), 0);
    EXPECT_EQ(DRReset(h_), 0);
    EXPECT_EQ(DRDetachEventHandler(h_), 0);
    EXPECT_EQ(CommandErrors(), std::vector<intptr_t>{});
    EXPECT_EQ(events_.of(DR_EVENT_COMMAND_TAKEN), std::vector<intptr_t>{0});
}

// Walks one handle through its states. State 0 is a fresh handle, state 1 has the drive attached,
// and identifying a type leads on from there. A call made in the wrong state answers -3, while a
// bad argument in the right state answers -1, as with type 12 below.
TEST_F(ReaderTest, IdentificationFollowsTheState) {
    EXPECT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_DVD), -3) << "a DVD needs the drive attached";
    EXPECT_TRUE(
        log_.contains("DRIdentifyType: DR_IDENTIFY_TYPE:  could not complete.  Invalid State 0, 3, "));
    EXPECT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_MEDIA_FILE), 0) << "media files need none";
    EXPECT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_MEDIA_FILE), -3) << "identifying again needs a reset";
    EXPECT_EQ(DRAttach(h_, nullptr), -3);
    EXPECT_TRUE(log_.contains("DRAttach: attach loader: Invalid State\n"));
    // Reset returns to state 1, not to state 0. That is why the DVD identification below succeeds
    // although no DRAttach in this test did.
    EXPECT_EQ(DRReset(h_), 0);
    EXPECT_EQ(DRIdentifyType(h_, static_cast<_tagDR_DISK_TYPE>(12)), -1);
    EXPECT_TRUE(log_.contains("Error in drIdentifyDiscType"));
    EXPECT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_DVD), 0) << "the failed identification changed nothing";
    EXPECT_EQ(DRReset(h_), 0);
    EXPECT_EQ(DRReset(h_), -3) << "state 1 is not an identified state";
    // One id per refused call, in call order: DVD in state 0, the second identification, the late
    // attach, type 12, and the second reset. Successful calls add nothing.
    EXPECT_EQ(CommandErrors(),
              Ids({DR_IDENTIFY_TYPE, DR_IDENTIFY_TYPE, DR_ATTACH_LOADER, DR_IDENTIFY_TYPE, DR_RESET}));
    EXPECT_EQ(DRAttach(nullptr, nullptr), -1);
    EXPECT_EQ(DRIdentifyType(nullptr, DR_DISK_TYPE_DVD), -1);
    EXPECT_EQ(DRReset(nullptr), -1);
}

struct StreamCount {
    _tagDR_DISK_TYPE type;
    u32 prefetchClass;
    // How many streams the type takes; the valid stream numbers are 0 to streams - 1.
    int streams;
};

class StreamsPerDiskType : public ReaderTest, public ::testing::WithParamInterface<StreamCount> {};

TEST_P(StreamsPerDiskType, AcceptsExactlyItsStreams) {
    const StreamCount c = GetParam();
    MakerOverride use(c.prefetchClass, &ScriptPrefetch::Make);
    Ready(c.type, c.streams);
    // With the full set attached the next number is a state error, -3. For BD-ROM that number is
    // 4, which is outside the slots as well, yet the state is what is reported; with one stream
    // attached the same number gives -4 in StreamsAttachFromZeroAndDetachToZero.
    EXPECT_EQ(DRAttachStream(h_, NewStream(), static_cast<_tagDR_STREAM>(c.streams)), -3);
    EXPECT_TRUE(log_.contains("DRAttachStream: attach stream: Invalid State\n"));
    EXPECT_EQ(CommandErrors(), Ids({DR_ATTACH_STREAM}));
    EXPECT_EQ(DRReset(h_), -3) << "streams are still attached";
    // Counts down because stream 0 may not leave while others are attached: for BD-ROM the order
    // is 3, 2, 1, 0.
    for (int s = c.streams - 1; s >= 0; --s) EXPECT_EQ(DRDetachStream(h_, static_cast<_tagDR_STREAM>(s)), 0);
    EXPECT_EQ(DRReset(h_), 0);
    EXPECT_EQ(CommandErrors(), Ids({DR_ATTACH_STREAM, DR_RESET}));
}

// The override is keyed by prefetcher class, not by disk type: CDDA and CDDA_OTHER both use the
// CDDA class. The two HD DVD types are absent because they have no class to override; they have
// their own test below.
INSTANTIATE_TEST_SUITE_P(DiskTypes, StreamsPerDiskType,
                         ::testing::Values(StreamCount{DR_DISK_TYPE_CDDA, kPrefetchClassCDDA, 1},
                                           StreamCount{DR_DISK_TYPE_VCD, kPrefetchClassVCD, 1},
                                           StreamCount{DR_DISK_TYPE_CDDA_OTHER, kPrefetchClassCDDA, 1},
                                           StreamCount{DR_DISK_TYPE_DVD, kPrefetchClassDVD, 1},
                                           StreamCount{DR_DISK_TYPE_VRM, kPrefetchClassVRM, 2},
                                           StreamCount{DR_DISK_TYPE_BDROM, kPrefetchClassBDROM, 4},
                                           StreamCount{DR_DISK_TYPE_MEDIA_FILE, kPrefetchClassRepackagedMedia,
                                                       1},
                                           StreamCount{DR_DISK_TYPE_BDAV, kPrefetchClassBDAV, 3},
                                           StreamCount{DR_DISK_TYPE_DIVX, kPrefetchClassDIVX, 1},
                                           StreamCount{DR_DISK_TYPE_ASF, kPrefetchClassASF, 1}));

// Stream 0 is the first to attach and the last to detach. The codes tell the refusals apart: -4
// for a stream number that does not fit now, -5 for a slot already filled, -3 when the handle's
// state does not allow the call.
TEST_F(ReaderTest, StreamsAttachFromZeroAndDetachToZero) {
    MakerOverride use(kPrefetchClassBDROM, &ScriptPrefetch::Make);
    Ready(DR_DISK_TYPE_BDROM, 0);
    EXPECT_EQ(DRAttachStream(nullptr, NewStream(), DR_STREAM_0), -4);
    EXPECT_EQ(DRAttachStream(h_, nullptr, DR_STREAM_0), -4);
    EXPECT_TRUE(log_.contains("DRAttachStream: NULL STREAM_HANDLE\n"));
    EXPECT_EQ(CommandErrors(), std::vector<intptr_t>{}) << "refused before the mutex, without event";

    EXPECT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_1), -4) << "stream 0 comes first";
    EXPECT_TRUE(log_.contains("DRAttachStream: attach stream: Invalid Parameter\n"));
    ASSERT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_0), 0);
    EXPECT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_0), -5);
    EXPECT_TRUE(log_.contains("DRAttachStream: attach stream: already attached\n"));
    EXPECT_EQ(DRAttachStream(h_, NewStream(), static_cast<_tagDR_STREAM>(4)), -4) << "there are four slots";
    ASSERT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_1), 0);

    EXPECT_EQ(DRDetachStream(h_, DR_STREAM_0), -4) << "stream 0 goes last";
    EXPECT_TRUE(log_.contains("DRDetachStream: detach stream: Invalid Parameter\n"));
    // Stream 2 is a valid slot with nothing in it, and 9 is no slot at all. Both give -4 because
    // streams 0 and 1 are still attached, so the state itself is fine.
    EXPECT_EQ(DRDetachStream(h_, DR_STREAM_2), -4);
    EXPECT_TRUE(log_.contains("DRDetachStream: dettach stream: nothing attached to detach\n"));
    EXPECT_EQ(DRDetachStream(h_, static_cast<_tagDR_STREAM>(9)), -4);
    EXPECT_EQ(DRDetachStream(h_, DR_STREAM_1), 0);
    EXPECT_EQ(DRDetachStream(h_, DR_STREAM_0), 0);
    // The detach before this one removed the last stream and took the handle back to the
    // identified state, so the answer is now -3 and not the -4 an empty slot gives.
    EXPECT_EQ(DRDetachStream(h_, DR_STREAM_0), -3) << "nothing attached";
    EXPECT_EQ(DRDetachStream(nullptr, DR_STREAM_0), -1);
    // Three attach refusals (stream 1 too early, stream 0 twice, stream 4) and four detach
    // refusals (0 too early, 2, 9, and 0 once more). The calls with a null handle or null stream
    // are not among them.
    EXPECT_EQ(CommandErrors(), Ids({DR_ATTACH_STREAM, DR_ATTACH_STREAM, DR_ATTACH_STREAM, DR_DETACH_STREAM,
                                    DR_DETACH_STREAM, DR_DETACH_STREAM, DR_DETACH_STREAM}));
}

TEST_F(ReaderTest, AttachedPrefetchersGetTheDriveCapabilitiesAndTheirOwnTask) {
    MakerOverride use(kPrefetchClassVRM, &ScriptPrefetch::Make);
    Ready(DR_DISK_TYPE_VRM, 1);
    // ScriptPrefetch::last is overwritten by the next attach, so the pointer has to be saved
    // before stream 1 gets its prefetcher.
    ScriptPrefetch* first = ScriptPrefetch::last;
    ASSERT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_1), 0);
    ScriptPrefetch* second = ScriptPrefetch::last;
    ASSERT_NE(first, second);
    EXPECT_TRUE(first->TaskRunning() && second->TaskRunning());
    EXPECT_EQ(first->capabilities_[4], 0u) << "no drive, no capabilities";
    // Events of a prefetcher reach the handler attached now, with its context.
    EventLog other;
    // This replaces the fixture's handler. The new context is a local object, so the handler must
    // be detached again before the test returns, or a later event would be written to a dead
    // EventLog.
    ASSERT_EQ(DRAttachEventHandler(h_, &EventLog::Handler, &other), 0);
    EXPECT_EQ(second->drNotify(DR_EVENT_ERROR, -8), 0u);
    const std::vector<EventLog::Event> expected{{DR_EVENT_ERROR, -8, &other}};
    EXPECT_EQ(other.all(), expected);
    ASSERT_EQ(DRDetachEventHandler(h_), 0);
}

TEST_F(ReaderTest, DiskTypesWithoutAPrefetcherClassAttachNothing) {
    for (_tagDR_DISK_TYPE type : {DR_DISK_TYPE_HDDVD_STANDARD, DR_DISK_TYPE_HDDVD_ADVANCED}) {
        Ready(type, 0);
        // The state allows an attach here, so the refusal is the -1 of the failed prefetcher
        // creation and not the -3 of a wrong state.
        EXPECT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_0), -1);
        EXPECT_TRUE(log_.contains("Error with drNewPrefetchForState"));
        _tagDR_PARAMS_DVD play{};
        // Kind 2 gets the record past the check that answers -4 for kind 0, so the -3 below really
        // is about the missing stream.
        play.kind = 2;
        EXPECT_EQ(DRPlay(h_, &play, nullptr), -3);
        EXPECT_EQ(DRStop(h_), -3);
        // A successful reset proves that the handle was still identified with no stream attached.
        // It also prepares the handle for the second type in the loop.
        EXPECT_EQ(DRReset(h_), 0) << "the failed attach changed nothing";
    }
    EXPECT_EQ(CommandErrors(),
              Ids({DR_ATTACH_STREAM, DR_PLAY_DVD, DR_STOP, DR_ATTACH_STREAM, DR_PLAY_DVD, DR_STOP}));
}

// No maker is overridden here, so the streams get the prefetchers the factory itself builds for
// BDAV. Nothing is played; the test covers creation and attaching.
TEST_F(ReaderTest, ARecordedDiscAttachesItsThreeStreams) {
    Ready(DR_DISK_TYPE_BDAV, 0);
    for (_tagDR_STREAM s : {DR_STREAM_0, DR_STREAM_1, DR_STREAM_2})
        EXPECT_EQ(DRAttachStream(h_, NewStream(), s), 0) << s;
    EXPECT_FALSE(log_.contains("not built yet"));
    EXPECT_EQ(CommandErrors(), Ids({}));
}

// A null result from the setter alone would not show whether the maker had been stored, so the
// lookup is asked as well. The last line covers kPrefetchClasses used as a class, which must find
// no maker.
TEST(ReaderFactory, ClassesWithoutAPrefetcherCannotBeGivenOne) {
    EXPECT_EQ(DRSetPrefetchMaker(kPrefetchClassHDDVDAdvanced, &ScriptPrefetch::Make), nullptr);
    EXPECT_EQ(DRPrefetchMakerFor(kPrefetchClassHDDVDAdvanced), nullptr);
    EXPECT_EQ(DRPrefetchMakerFor(kPrefetchClasses), nullptr);
}

TEST_F(ReaderTest, StopAndStopStream) {
    EXPECT_EQ(DRStop(h_), -3) << "state 0";
    ASSERT_EQ(DRAttach(h_, nullptr), 0);
    EXPECT_EQ(DRStop(h_), 0) << "state 1: nothing to stop";
    EXPECT_EQ(DRStopStream(h_, DR_STREAM_0), -3);
    EXPECT_EQ(CommandErrors(), Ids({DR_STOP, DR_STOP_STREAM}));

    MakerOverride use(kPrefetchClassBDROM, &ScriptPrefetch::Make);
    ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_BDROM), 0);
    std::vector<ScriptPrefetch*> prefetchers;
    // Created empty and not given by this test, so a take on it ends by its 10 ms timeout. The
    // script below uses that as a sleep between looks at abort_.
    u32 never = OS_SemBCreate(0, 0);
    for (int s = 0; s < 2; ++s) {
        ASSERT_EQ(DRAttachStream(h_, NewStream(), static_cast<_tagDR_STREAM>(s)), 0);
        prefetchers.push_back(ScriptPrefetch::last);
        // Runs in the prefetcher's own task and keeps it busy until a stop sets abort_. The
        // semaphore is captured by value, but the semaphore itself must exist until both scripts
        // have ended.
        prefetchers.back()->script = [never](ScriptPrefetch& self, const tagPlayCmd&) {
            self.OpenQueueGate();
            while (!self.abort_) OS_SemTakeMsec(never, 10);
            return 0;
        };
        ASSERT_EQ(DRQueueControl(h_, static_cast<_tagDR_STREAM>(s), DR_QUEUE_ENABLE), 0);
        prefetchers.back()->Play(tagPlayCmd{}, 1);
    }
    auto busy = [&](_tagDR_STREAM s) {
        // Starts at 9 so that a call that reports success without writing the value cannot pass
        // for idle (0) or busy (1).
        uintptr_t value = 9;
        EXPECT_EQ(DRGetStatus(h_, s, DR_STAT_BUSY, &value), 0);
        return value;
    };
    EXPECT_EQ(busy(DR_STREAM_0) + busy(DR_STREAM_1), 2u);
    // The handle has streams, so its state allows the call and the missing stream 2 gives -4. The
    // same call with no stream attached gave -3 above.
    EXPECT_EQ(DRStopStream(h_, DR_STREAM_2), -4);
    EXPECT_EQ(DRStopStream(h_, DR_STREAM_1), 0);
    EXPECT_EQ(busy(DR_STREAM_1), 0u);
    EXPECT_EQ(busy(DR_STREAM_0), 1u) << "only the named stream stopped";
    // Stream 1 is started again so that DRStop has two busy prefetchers to stop.
    prefetchers[1]->Play(tagPlayCmd{}, 1);
    EXPECT_EQ(DRStop(h_), 0);
    EXPECT_EQ(busy(DR_STREAM_0) + busy(DR_STREAM_1), 0u);
    // Stream 1 is reset by DRStopStream and again by DRStop, stream 0 by DRStop alone: 2 + 1 = 3.
    EXPECT_EQ(prefetchers[0]->resets.load() + prefetchers[1]->resets.load(), 3u) << "every stop resets";
    EXPECT_EQ(DRStop(nullptr), -1);
    EXPECT_EQ(CommandErrors(), Ids({DR_STOP, DR_STOP_STREAM, DR_STOP_STREAM}));
    // Deleted after DRStop has ended both scripts, since they take this semaphore while they run.
    OS_SemDelete(never);
}

TEST_F(ReaderTest, QueueControlAndStatus) {
    uintptr_t value = 99;
    EXPECT_EQ(DRQueueControl(h_, DR_STREAM_NONE, DR_QUEUE_ENABLE), -1);
    EXPECT_TRUE(log_.contains("DRQueueControl: INCORRECT STREAM\n"));
    EXPECT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), -3);
    // The output is written even when the call fails: 99 becomes 0. A caller therefore cannot keep
    // an old value in the variable across a refused call. Without a stream this call answers -4,
    // where DRQueueControl just above answers -3.
    EXPECT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_BUSY, &value), -4);
    EXPECT_EQ(value, 0u) << "cleared first";

    MakerOverride use(kPrefetchClassDVD, &ScriptPrefetch::Make);
    Ready(DR_DISK_TYPE_DVD, 1);
    EXPECT_EQ(DRQueueControl(h_, DR_STREAM_1, DR_QUEUE_ENABLE), -4);
    EXPECT_TRUE(log_.contains("DRQueueControl: queue control: specified prefetch doesn't exist\n"));
    EXPECT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
    // Enabling an enabled queue is refused by the prefetcher, and DRQueueControl hands its -1 on
    // unchanged. It is the same number as for a null handle or DR_STREAM_NONE, so the code alone
    // does not tell the cause.
    EXPECT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), -1) << "the prefetcher's answer";
    EXPECT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_DROP), -1);
    EXPECT_EQ(DRQueueControl(nullptr, DR_STREAM_0, DR_QUEUE_DROP), -1);

    value = 99;
    // DR_STREAM_NONE is accepted here and reads 0, although DRQueueControl refuses it.
    EXPECT_EQ(DRGetStatus(h_, DR_STREAM_NONE, DR_STAT_BUSY, &value), 0);
    EXPECT_EQ(value, 0u);
    EXPECT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_QUEUES, &value), 0);
    EXPECT_EQ(value, 1u);
    EXPECT_EQ(DRGetStatus(h_, static_cast<_tagDR_STREAM>(7), DR_STAT_QUEUES, &value), -4);
    EXPECT_EQ(DRGetStatus(nullptr, DR_STREAM_0, DR_STAT_BUSY, &value), -1);
    EXPECT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_BUSY, nullptr), -1);
    EXPECT_EQ(CommandErrors(), std::vector<intptr_t>{}) << "queue control and status raise no event";
}

// There is room for one handler: attaching replaces the previous one together with its context,
// and a refused attach leaves the current one in place. drNotifyEvent returns what the handler
// returned, or -1 as a u32 when the handle or the handler is missing.
TEST_F(ReaderTest, TheEventHandlerIsOneAndReplaceable) {
    EXPECT_EQ(DRAttachEventHandler(nullptr, &EventLog::Handler, &events_), -1);
    EXPECT_EQ(DRAttachEventHandler(h_, nullptr, &events_), -1);
    EXPECT_TRUE(log_.contains("DRAttachEventHandler: NULL DR_EVENT\n"));
    EventLog second;
    ASSERT_EQ(DRAttachEventHandler(h_, &EventLog::Handler, &second), 0);
    EXPECT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_DVD), -3);
    // The fixture's log stays empty because its handler was replaced, not joined, by the second
    // one.
    EXPECT_EQ(CommandErrors(), std::vector<intptr_t>{});
    EXPECT_EQ(second.of(DR_EVENT_COMMAND_ERROR), Ids({DR_IDENTIFY_TYPE}));
    auto answer = [](void*, _tagDR_EVENT_CODE, void*) -> u32 { return 42; };
    ASSERT_EQ(DRAttachEventHandler(h_, answer, nullptr), 0);
    EXPECT_EQ(drNotifyEvent(h_, DR_EVENT_ERROR, nullptr), 42u);
    EXPECT_EQ(DRDetachEventHandler(h_), 0);
    EXPECT_EQ(drNotifyEvent(h_, DR_EVENT_ERROR, nullptr), static_cast<u32>(-1));
    EXPECT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_DVD), -3) << "fails quietly without a handler";
    EXPECT_EQ(DRDetachEventHandler(nullptr), -1);
    EXPECT_EQ(drNotifyEvent(nullptr, DR_EVENT_ERROR, nullptr), static_cast<u32>(-1));
}

TEST_F(ReaderTest, DvdSpeedAndAngleGoToTheDvdPrefetcher) {
    // The accepted limits are 41 for skip_vobu, 3 for read_until_ref and 1 to 9 for the angle. The
    // refusals here try the first value past a limit, and the calls further down use 41, 3, 9 and
    // 1 to show that the limits themselves pass.
    EXPECT_EQ(DRSetDVDSpeed(nullptr, 20, 0), -1);
    EXPECT_EQ(DRSetDVDSpeed(h_, 42, 0), -1);
    EXPECT_TRUE(log_.contains("DRSetDVDSpeed: INVALID skip_vobu request"));
    // Uses 41, the largest valid skip, so that only the second argument can be the reason for the
    // refusal.
    EXPECT_EQ(DRSetDVDSpeed(h_, 41, 4), -1);
    EXPECT_TRUE(log_.contains("DRSetDVDSpeed: INVALID read_until_ref request"));
    EXPECT_EQ(DRSetDVDAngle(nullptr, 1, 0, 0), -1);
    for (u32 angle : {0u, 10u}) EXPECT_EQ(DRSetDVDAngle(h_, angle, 0, 0), -1);
    EXPECT_TRUE(log_.contains("DRSetDVDAngle: Invalid angle number"));
    EXPECT_EQ(CommandErrors(), std::vector<intptr_t>{}) << "argument checks come before the mutex";
    EXPECT_EQ(DRSetDVDSpeed(h_, 20, 0), -3) << "no stream attached";
    EXPECT_EQ(DRSetDVDAngle(h_, 2, 0, 0), -3);

    MakerOverride use(kPrefetchClassDVD, &ControlPrefetch::Make);
    Ready(DR_DISK_TYPE_DVD, 1);
    ControlPrefetch* dvd = ControlPrefetch::lastControl;
    EXPECT_EQ(DRSetDVDSpeed(h_, 41, 3), 0) << "the prefetcher's result is not used";
    ASSERT_EQ(dvd->speeds.size(), 1u);
    EXPECT_EQ(dvd->speeds[0].skip_vobu, 41u);
    EXPECT_EQ(dvd->speeds[0].read_until_ref, 3u);
    EXPECT_EQ(DRSetDVDAngle(h_, 9, 100, 200), 0);
    ASSERT_EQ(dvd->angles.size(), 1u);
    EXPECT_EQ(dvd->angles[0].angle, 9u);
    EXPECT_EQ(dvd->angles[0].first, 100u);
    EXPECT_EQ(dvd->angles[0].second, 200u);
    // The angle call returns the prefetcher's own result, here 7, unlike the speed call above.
    dvd->angleResult = 7;
    EXPECT_EQ(DRSetDVDAngle(h_, 1, 0, 0), 7);
    // The disc type is checked before the pointers matter, so null arguments still give -3.
    EXPECT_EQ(DRStopAtPoint(h_, 0, nullptr, nullptr), -3) << "a BD-ROM control";
    EXPECT_EQ(CommandErrors(), Ids({DR_SET_DVD_SPEED, DR_SET_DVD_ANGLE, DR_SET_DVD_ANGLE}));
}

TEST_F(ReaderTest, DvdControlsRefuseOtherDiscsAndStopAtPointGoesToStreamZero) {
    MakerOverride use(kPrefetchClassBDROM, &ControlPrefetch::Make);
    Ready(DR_DISK_TYPE_BDROM, 1);
    ControlPrefetch* bd = ControlPrefetch::lastControl;
    EXPECT_EQ(DRSetDVDSpeed(h_, 20, 0), -3);
    EXPECT_EQ(DRSetDVDAngle(h_, 2, 0, 0), -3);
    // The prefetcher's result 5 must come back unchanged. The recorded pair shows that the first
    // argument is passed on and that the point is read through its pointer: 1 and 1234.
    bd->stopResult = 5;
    u32 point = 1234;
    void* context = nullptr;
    EXPECT_EQ(DRStopAtPoint(h_, 1, &point, &context), 5);
    EXPECT_EQ(bd->stopPoints, (std::vector<std::pair<int, u32>>{{1, 1234}}));
    EXPECT_EQ(DRStopAtPoint(nullptr, 1, &point, &context), -1);
    EXPECT_EQ(CommandErrors(), Ids({DR_SET_DVD_SPEED, DR_SET_DVD_ANGLE}));
    EXPECT_EQ(DRGetTimestamp(h_, 900, 0), 900u) << "the base converts nothing";
    // A null handle gives the timestamp back unchanged instead of an error code, so a caller
    // cannot detect the missing handle from the result.
    EXPECT_EQ(DRGetTimestamp(nullptr, 900, 0), 900u);
}

struct PlayArgs {
    void* handle;
    // 1 means that DRPlay has not returned yet; a finished call stores 0 or a negative code. It is
    // atomic because the player task writes it while the test's task reads it.
    std::atomic<i32> result{1};
};

u32 PlayFromATask(void* argument) {
    auto* args = static_cast<PlayArgs*>(argument);
    _tagDR_PARAMS_DVD play{};
    play.kind = 2;  // mode 0
    args->result = DRPlay(args->handle, &play, AsContext(0x5A));
    return 0;
}

TEST_F(ReaderTest, CallsWithoutTheMutexAnswerWhileAPlayHoldsIt) {
    MakerOverride use(kPrefetchClassDVD, &ScriptPrefetch::Make);
    Ready(DR_DISK_TYPE_DVD, 1);
    ScriptPrefetch* dvd = ScriptPrefetch::last;
    // The queue is still disabled: a mode-0 play stops the prefetcher and then
    // waits, under the mutex, until the task takes its command.
    PlayArgs args{h_};
    const u32 task = OS_TaskSpawnParam("player", 100, 65536, &PlayFromATask, &args, 0);
    // Gives the player task time to get into its wait. The check that follows makes sure the play
    // is still pending, since otherwise the calls below would prove nothing about the mutex.
    OS_TaskDelayMsec(500);
    ASSERT_EQ(args.result.load(), 1) << "the play waits";
    uintptr_t value = 9;
    EXPECT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_QUEUES, &value), 0);
    // Reads 3 with a command waiting at the disabled queue; in QueueControlAndStatus an enabled,
    // empty queue reads 1.
    EXPECT_EQ(value, 3u);
    EXPECT_EQ(DRGetTimestamp(h_, 5, 0), 5u);
    EXPECT_EQ(DRSetDVDSpeed(h_, 42, 0), -1);
    EXPECT_EQ(DRQueueControl(h_, DR_STREAM_NONE, DR_QUEUE_ENABLE), -1);
    // Goes to the prefetcher directly. DRQueueControl with a real stream would need the mutex that
    // the waiting play holds, and the play cannot finish until the queue is enabled.
    EXPECT_EQ(dvd->QueueControl(DR_QUEUE_ENABLE), 0);
    // The task writes into args, a local of this test, so it must have ended before the result is
    // read and before args goes away.
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(args.result.load(), 0);
    EXPECT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_CONTEXT, &value), 0);
    EXPECT_EQ(value, 0x5Au);
}

// ---- DRReadFile -----------------------------------------------------------------

class ReadFileTest : public ReaderTest {
protected:
    void SetUp() override {
        ReaderTest::SetUp();
        ASSERT_TRUE(root_.made());
        std::filesystem::create_directories(root_.host("/mnt/cdrom"));
        std::ofstream out(root_.host("/mnt/cdrom/data.bin"), std::ios::binary);
        // Byte i holds i % 251, so the content tells the offset: byte 250 is 250 and byte 251 is 0
        // again. The stream is closed when SetUp returns, which puts the 1000 bytes in the file
        // before a test reads it.
        for (int i = 0; i < 1000; ++i) out.put(static_cast<char>(i % 251));
    }
    TempRoot root_{"dr"};
};

// Both ends belong to the range, so 250 to 253 is four bytes: 250, 0, 1, 2. The fifth byte keeps
// its 0xEE, which shows that nothing is written past the range even though the buffer size given
// is 16.
TEST_F(ReadFileTest, ReadsAnInclusiveRange) {
    std::vector<u8> buffer(16, 0xEE);
    ASSERT_EQ(DRReadFile(h_, "/mnt/cdrom/data.bin", buffer.data(), 16, 250, 253), 0);
    EXPECT_EQ(std::vector<u8>(buffer.begin(), buffer.begin() + 5), (std::vector<u8>{250, 0, 1, 2, 0xEE}));
    ASSERT_EQ(DRReadFile(h_, "/mnt/cdrom/data.bin", buffer.data(), 1, 999, 999), 0) << "the last byte";
    EXPECT_EQ(buffer[0], 999 % 251);
}

struct ReadFileCase {
    const char* path;
    bool buffer;
    // The size told to DRReadFile, which may be less than the 64 bytes the test really provides,
    // and the inclusive first and last byte.
    u32 size, first, last;
    const char* line;
};

class ReadFileRefusals : public ReadFileTest, public ::testing::WithParamInterface<ReadFileCase> {};

TEST_P(ReadFileRefusals, FailWithTheirLine) {
    const ReadFileCase c = GetParam();
    std::vector<u8> buffer(64);
    EXPECT_EQ(DRReadFile(h_, c.path, c.buffer ? buffer.data() : nullptr, c.size, c.first, c.last), -1);
    EXPECT_TRUE(log_.contains(c.line)) << log_.text();
}

// Range 0 to 9 needs 10 bytes and is refused for a size of 9. Range 0 to 0xFFFFFFFF has a length
// that wraps to 0 in 32 bits and must not slip through as a tiny read. Range 990 to 1009 fits the
// buffer, but the file ends at byte 999, so a short read counts as a failure.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReadFileRefusals,
    ::testing::Values(
        ReadFileCase{nullptr, true, 64, 0, 0, "DRReadFile: NULL pointer"},
        ReadFileCase{"/mnt/cdrom/data.bin", false, 64, 0, 0, "DRReadFile: NULL pointer"},
        ReadFileCase{"/mnt/cdrom/data.bin", true, 9, 0, 9, "DRReadFile: invalid buffer size"},
        ReadFileCase{"/mnt/cdrom/data.bin", true, 64, 10, 9, "DRReadFile: invalid buffer size"},
        ReadFileCase{"/mnt/cdrom/data.bin", true, 64, 0, 0xFFFFFFFF, "DRReadFile: invalid buffer size"},
        ReadFileCase{"/mnt/cdrom/none.bin", true, 64, 0, 9, "DRReadFile: Failed to open file"},
        ReadFileCase{"/mnt/cdrom/data.bin", true, 64, 990, 1009, "DRReadFile: Failure reading file"}));

TEST_F(ReadFileTest, NullHandleIsRefused) {
    u8 byte = 0;
    EXPECT_EQ(DRReadFile(nullptr, "/mnt/cdrom/data.bin", &byte, 1, 0, 0), -1);
}

struct ReadArgs {
    void* handle;
    u8 byte = 0;
    std::atomic<i32> result{1};
};

u32 ReadFromATask(void* argument) {
    auto* args = static_cast<ReadArgs*>(argument);
    args->result = DRReadFile(args->handle, "/mnt/cdrom/data.bin", &args->byte, 1, 7, 7);
    return 0;
}

// DRReadFile waits for the same device lock a prefetcher holds while it reads. The result stays 1
// while the lock is held and becomes 0 after the release, with byte 7 of the file, which is 7, in
// place.
TEST_F(ReadFileTest, TakesItsTurnAtTheDevice) {
    MakerOverride use(kPrefetchClassDVD, &ScriptPrefetch::Make);
    Ready(DR_DISK_TYPE_DVD, 1);  // a configured prefetcher makes the device semaphore
    ReadArgs args{h_};
    u32 task = 0;
    {
        DeviceLock drive;  // as a prefetcher reading the drive holds it
        task = OS_TaskSpawnParam("reader", 100, 65536, &ReadFromATask, &args, 0);
        OS_TaskDelayMsec(200);
        EXPECT_EQ(args.result.load(), 1) << "waits for the drive";
    }
    // The join stands outside the block on purpose: the reader can finish only after DeviceLock is
    // released, so joining inside would wait forever.
    OS_TaskJoin(task);
    OS_TaskDelete(task);
    EXPECT_EQ(args.result.load(), 0);
    EXPECT_EQ(args.byte, 7);
}

}  // namespace
