// The display task on the virtual clock, with its handlers recorded instead
// of run: the HDMI connection state that decides which messages are acted on,
// overflow of "PE_Display", status and reply words, the end on message 0, and
// the forwarding of a presentation start into stream control's stream.
#include <string>
#include <vector>

#include "core_fixture.h"
#include "pe/pe_iconfig/display/pe_iconfig_display.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"

namespace {

constexpr const char* kHotplug = "peiConfigHDMIHotplug";
constexpr const char* kDisconnect = "peiConfigHDMIDisconnect";
constexpr const char* kExternal = "peiConfigHDMIExternalHotplug";
constexpr const char* kAudio = "peiConfigHDMIAudioChange";
constexpr const char* kAdjust = "peiConfigAdjustVideoOutputProc";
constexpr const char* kPresentation = "peiconfigPresentationStartNotify";
// Recorded once when the task starts, before any message is handled, so it takes index 0 of
// HandlerCalls(). Tests that index the calls directly therefore begin at 1.
constexpr const char* kSpd = "peiConfigSetSPDInfo";

// Gives the handler names in call order, leaving out the InfoFrame call of the task's start and
// the "sync" adjust calls that Sync() adds. What remains was caused by the test's own messages, so
// it can be compared with an exact list.
std::vector<std::string> Names() {
    std::vector<std::string> names;
    for (const auto& c : core_doubles::HandlerCalls())
        if (c.name != kSpd && !(c.name == kAdjust && c.text == "sync")) names.push_back(c.name);
    return names;
}

class DisplayTest : public CoreTest {
protected:
    void SetUp() override {
        CoreTest::SetUp();
        // Recording has to be on before Up() starts the task, because the task calls its first
        // handler without waiting for a message.
        core_doubles::RecordHandlers(true);
        ASSERT_TRUE(env_.Up(Options()));
        ASSERT_TRUE(DisplayTaskRunning());
    }
    // A derived fixture overrides this to change the environment. That works because SetUp() runs
    // after construction, when the virtual call reaches the override.
    virtual PeConfigEnv::Options Options() { return {}; }

    // What p1 and p2 carry depends on the code: adjust takes a caller name in p1, an external
    // hot-plug a heap record in p1, and a presentation start the stream control handle in p1 with
    // its event in p2. Only the pointer value travels, so whatever it points to must live until
    // the message has been handled.
    u32 Send(u32 code, uintptr_t p1 = 0, uintptr_t p2 = 0) {
        return peSendDisplayMsg(code, config(), p1, p2);
    }

    // Everything sent before has been handled once this returns true.
    bool Sync() {
        static const char* const kSync = "sync";
        // The count is taken before the send. Taken afterwards, it could already include this
        // marker if the task was quick, and the wait would never end in success.
        const u32 before = Syncs();
        // The marker is an ordinary message at the back of the queue and the task serves in order,
        // so its handler call proves that all earlier messages are done. With a full queue the
        // send fails and Sync() returns false.
        if (Send(PE_DISPMSG_ADJUST_VIDEO_OUTPUT, reinterpret_cast<uintptr_t>(kSync)) != PE_SUCCESS)
            return false;
        return WaitUntil([&] { return Syncs() > before; });
    }
    static u32 Syncs() {
        u32 n = 0;
        for (const auto& c : core_doubles::HandlerCalls()) n += c.name == kAdjust && c.text == "sync";
        return n;
    }
    u32 State() const { return config()->hdmiState.load(); }
};

TEST_F(DisplayTest, TheTaskStartsDisconnectedWithItsHdmiOutputAndInfoFrame) {
    EXPECT_EQ(State(), u32{PE_ICONFIG_HDMI_STATE_DISCONNECTED});
    EXPECT_NE(config()->hdmiOutput, nullptr);
    // The InfoFrame call comes from the task, so it may not be recorded yet when the test body
    // starts. The wait also makes front() valid on the next line.
    ASSERT_TRUE(WaitUntil([] { return core_doubles::CountOf(kSpd) == 1; }));
    EXPECT_TRUE(core_doubles::HandlerCalls().front().platformMutexHeld)
        << "the InfoFrame is set under the platform mutex";
}

// The host may switch the video output on before the task has run: the
// setter then finds no HDMI output to install the hot-plug callbacks on, and
// the task must install them once it has opened the output.
using DisplayStartTest = CoreTest;

TEST_F(DisplayStartTest, AVideoOutputSwitchedOnBeforeTheTaskRanStillHearsHotplugs) {
    core_doubles::RecordHandlers(true);
    core_doubles::HoldStart("PEiConfigDisplayTask");
    // Without CEC only the display task opens the HDMI output.
    ASSERT_TRUE(env_.Up({.env = {{"pe_disable_cec", "y"}}}));
    // The hold must have taken effect before the output is looked at. Otherwise the null check and
    // the setter below could race with the task opening the output.
    ASSERT_TRUE(WaitUntil([] { return core_doubles::Holding(); }));
    ASSERT_EQ(config()->hdmiOutput, nullptr);
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    core_doubles::Release();
    ASSERT_TRUE(DisplayTaskRunning());

    standin::hdmi::Plug();
    EXPECT_TRUE(WaitUntil([] { return core_doubles::CountOf(kHotplug) == 1; }))
        << "the TV plugged in was never reported";
    // The plug event alone would not show which handle the callback was given, so the installed
    // function and its context are compared too.
    EXPECT_EQ(standin::hdmi::Settings().hotplug, &peiConfigHDMIHotplug_cb);
    EXPECT_EQ(standin::hdmi::Settings().hotplug_context, config());
}

// ---- the connection state ------------------------------------------------------

struct StateCase {
    const char* name;
    // Message codes in sending order. Those used here are 1 for disconnect, 2 for hot-plug and 8
    // for audio change.
    std::vector<u32> codes;
    const char* failing;  // handler answering PE_FAILURE, or null
    std::vector<std::string> handled;
    u32 state;
    const char* logged;  // a line that must appear, or null
};
void PrintTo(const StateCase& c, std::ostream* os) { *os << c.name; }

// A failing handler must not stop the state change, and the rows show this through the message
// that follows. With {2, 1, 2} and a failing disconnect, the last 2 is handled only because the
// state went back to disconnected; had it stayed connected, the list would end after two names.
// With {2, 2} and a failing hot-plug, the second 2 is dropped because the first one connected
// anyway.
const StateCase kStates[] = {
    {"HotplugConnects", {2}, nullptr, {kHotplug}, PE_ICONFIG_HDMI_STATE_CONNECTED, nullptr},
    {"ASecondHotplugIsDropped", {2, 2}, nullptr, {kHotplug}, PE_ICONFIG_HDMI_STATE_CONNECTED, nullptr},
    {"ADisconnectBeforeAnyHotplugIsIgnored", {1}, nullptr, {}, PE_ICONFIG_HDMI_STATE_DISCONNECTED, nullptr},
    {"HotplugThenDisconnect",
     {2, 1, 1},
     nullptr,
     {kHotplug, kDisconnect},
     PE_ICONFIG_HDMI_STATE_DISCONNECTED,
     nullptr},
    {"AFailedDisconnectStillDisconnects",
     {2, 1, 2},
     kDisconnect,
     {kHotplug, kDisconnect, kHotplug},
     PE_ICONFIG_HDMI_STATE_CONNECTED,
     ": Error in peiConfigHDMIDisconnect"},
    {"AFailedHotplugStillConnects",
     {2, 2},
     kHotplug,
     {kHotplug},
     PE_ICONFIG_HDMI_STATE_CONNECTED,
     ": Error in peiConfigHDMIHotplug"},
    {"AudioChangesInEveryState",
     {8, 2, 8, 1, 8},
     nullptr,
     {kAudio, kHotplug, kAudio, kDisconnect, kAudio},
     PE_ICONFIG_HDMI_STATE_DISCONNECTED,
     nullptr},
    {"AFailedAudioChangeIsLogged",
     {8},
     kAudio,
     {kAudio},
     PE_ICONFIG_HDMI_STATE_DISCONNECTED,
     ": Error in peiConfigHDMIAudioChange"},
};

class DisplayStateTest : public DisplayTest, public ::testing::WithParamInterface<StateCase> {};

TEST_P(DisplayStateTest, MessagesAreActedOnByState) {
    const StateCase& c = GetParam();
    // Set before the first send, since the task may handle a message as soon as it is posted.
    if (c.failing) core_doubles::SetHandlerResult(c.failing, PE_FAILURE);
    LogCapture log;
    for (u32 code : c.codes) ASSERT_EQ(Send(code), PE_SUCCESS);
    ASSERT_TRUE(Sync());
    EXPECT_EQ(Names(), c.handled);
    EXPECT_EQ(State(), c.state);
    if (c.logged) {
        EXPECT_TRUE(log.contains(c.logged)) << log.text();
    }
}

// The generator turns each case's name into the test's suffix, so names in the table must be
// unique and contain only characters googletest accepts there.
INSTANTIATE_TEST_SUITE_P(Sequences, DisplayStateTest, ::testing::ValuesIn(kStates),
                         [](const auto& info) { return std::string(info.param.name); });

// Ownership of each record passes to the task with the message. The first record has connected set
// to 1 and moves the state to connected, so the second finds that state and is dropped without a
// handler call.
TEST_F(DisplayTest, TheExternalRecordIsFreedWhetherUsedOrDropped) {
    LogCapture log;
    for (int i = 0; i < 2; ++i) {
        auto* record =
            static_cast<_tagPE_ICONFIGURE_HDMI_TX_INFO*>(OS_MemAlloc(sizeof(_tagPE_ICONFIGURE_HDMI_TX_INFO)));
        ASSERT_NE(record, nullptr);
        *record = {};
        record->connected = 1;
        ASSERT_EQ(Send(PE_DISPMSG_HDMI_EXTERNAL_HOTPLUG, reinterpret_cast<uintptr_t>(record)), PE_SUCCESS);
    }
    ASSERT_TRUE(Sync());
    EXPECT_EQ(Names(), std::vector<std::string>{kExternal});
    EXPECT_EQ(core_doubles::HandlerCalls()[1].text, "record");
    EXPECT_EQ(State(), u32{PE_ICONFIG_HDMI_STATE_CONNECTED});
    EXPECT_TRUE(
        log.contains("ERROR -- Invalid State (PE_ICONFIG_HDMI_STATE_CONNECTED), dropping HOTPLUG message!"))
        << "logged even without HDMI tracing";
    // Both records are gone: the leak check at the end counts them.
}

TEST_F(DisplayTest, AdjustGetsTheCallerNameAndFailuresAreLogged) {
    core_doubles::SetHandlerResult(kPresentation, PE_FAILURE);
    static const char kCaller[] = "PEiConfigureSomething";
    LogCapture log;
    ASSERT_EQ(Send(PE_DISPMSG_ADJUST_VIDEO_OUTPUT, reinterpret_cast<uintptr_t>(kCaller)), PE_SUCCESS);
    ASSERT_EQ(Send(PE_DISPMSG_PRESENTATION_START), PE_SUCCESS);
    ASSERT_TRUE(Sync());
    const auto calls = core_doubles::HandlerCalls();
    ASSERT_GE(calls.size(), 3u);
    EXPECT_EQ(calls[1].name, kAdjust);
    EXPECT_EQ(calls[1].text, kCaller);
    EXPECT_EQ(calls[2].name, kPresentation);
    EXPECT_TRUE(log.contains("peiConfigDisplayTask: Error returned from peiconfigPresentationStartNotify()"));

    // This result also applies to the marker that Sync() sends. Sync() still succeeds because it
    // counts adjust calls and does not look at what they returned.
    core_doubles::SetHandlerResult(kAdjust, PE_FAILURE);
    ASSERT_EQ(Send(PE_DISPMSG_ADJUST_VIDEO_OUTPUT, reinterpret_cast<uintptr_t>(kCaller)), PE_SUCCESS);
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(log.contains("peiConfigDisplayTask: Error returned from peiConfigAdjustVideoOutput()"));
}

// ---- the queue ------------------------------------------------------------------

TEST_F(DisplayTest, AFullQueueDropsTheNewMessageAndServesTheRestInOrder) {
    static const char kFirst[] = "0";
    // Stops the task inside the handler of the first message, so nothing is taken from the queue
    // while it is being filled.
    core_doubles::HoldNext(kAdjust);
    ASSERT_EQ(Send(PE_DISPMSG_ADJUST_VIDEO_OUTPUT, reinterpret_cast<uintptr_t>(kFirst)), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([] { return core_doubles::Holding(); }));

    // The task holds one message; the other 63 fill the queue.
    std::vector<std::string> names;
    // All names are built before the first is sent, because the messages carry c_str() pointers
    // into these strings. Growing the vector between sends could move the strings and leave queued
    // pointers dangling.
    for (u32 i = 1; i < kPeDisplayQueueDepth; ++i) names.push_back(std::to_string(i));
    for (const std::string& name : names)
        ASSERT_EQ(Send(PE_DISPMSG_ADJUST_VIDEO_OUTPUT, reinterpret_cast<uintptr_t>(name.c_str())), PE_SUCCESS)
            << name;
    LogCapture log;
    EXPECT_EQ(Send(PE_DISPMSG_HDMI_HOTPLUG), PE_FAILURE);
    EXPECT_TRUE(
        log.contains("peSendDisplayMsg: CRITICAL ERROR - HDMI Msg queue OVERFLOW! Dropping message type 2!"))
        << log.text();

    core_doubles::Release();
    ASSERT_TRUE(
        WaitUntil([] { return core_doubles::CountOf(kAdjust) == kPeDisplayQueueDepth; }));
    std::vector<std::string> seen;
    for (const auto& c : core_doubles::HandlerCalls())
        if (c.name == kAdjust) seen.push_back(c.text);
    // Inserting at the front moves the strings, which is allowed only now that all
    // kPeDisplayQueueDepth adjust calls have been recorded and no queued message points into them.
    names.insert(names.begin(), kFirst);
    EXPECT_EQ(seen, names);
    EXPECT_EQ(core_doubles::CountOf(kHotplug), 0u) << "the dropped message is not retried";
}

// peSendDisplayMsg() takes no reply semaphore or status pointer, so the message is built by hand
// in a buffer from the queue itself. Code 99 comes back in the log as 0x63.
TEST_F(DisplayTest, AnUnknownCodeAnswersNotSupportedThroughItsStatusWord) {
    cStream* queue = config()->displayQueue;
    const u32 reply = OS_SemBCreate(0, 0);
    ASSERT_NE(reply, 0u);
    u32 status = 0;
    LogCapture log;
    u8* raw = queue->GetMsg(OS_NO_WAIT);
    ASSERT_NE(raw, nullptr);
    // Clears the whole message, not just the struct's known fields, so that nothing left in a
    // reused buffer is taken for a parameter.
    std::memset(raw, 0, queue->msgSize_);
    auto* msg = reinterpret_cast<tagICONFIG_DISPLAY_MSG*>(raw);
    msg->code = 99;
    msg->replySem = reply;
    msg->status = &status;
    ASSERT_EQ(queue->SendMsg(raw, OS_NO_WAIT), 0);
    // The status is read only after the semaphore has been taken, as the task fills it in before
    // giving the reply. It also keeps the local status word alive while the task may write to it.
    EXPECT_EQ(OS_SemTakeTrack(reply, 2000000, __FILE__, __LINE__), 0);
    EXPECT_EQ(status, PE_NOT_SUPPORTED);
    EXPECT_TRUE(log.contains("peiConfigDisplayTask(): ERROR -- INVALID COMMAND (0x63)"));
    EXPECT_EQ(OS_SemDelete(reply), 0);
}

TEST_F(DisplayTest, SendingNeedsAHandleAndItsQueue) {
    LogCapture log;
    EXPECT_EQ(peSendDisplayMsg(PE_DISPMSG_HDMI_HOTPLUG, nullptr, 0, 0), PE_FAILURE);
    EXPECT_TRUE(log.contains("peSendDisplayMsg: ERROR - No iConfig Handle!"));
    // Value-initialised, so its displayQueue is null and the send gets past the handle check to
    // the queue check.
    tagICONFIGUREHANDLE bare{};
    EXPECT_EQ(peSendDisplayMsg(PE_DISPMSG_HDMI_HOTPLUG, &bare, 0, 0), PE_FAILURE);
    EXPECT_TRUE(log.contains("peSendDisplayMsg: ERROR - No HDMI Msg Queue!"));
}

// ---- presentation start ---------------------------------------------------------------

// Stream control as the forwarding sees it: a handle with its "PE_CALLBACK".
// Lend() counts a presentation start lent, as the decoder callback does
// before it posts message 11.
struct FakeStreamControl {
    FakeStreamControl() {
        block = static_cast<u8*>(OS_MemAlloc(kDepth * kSize));
        stream = new cStream;
        ok = stream && block && stream->Initialize(block, kSize, kDepth, "PE_CALLBACK") == 0;
        handle.pCallbackStream.publish(stream);
    }
    // The stream is unpublished before it is torn down, so the handle never points to a freed
    // stream. Tests must have the task finished with the handle by then, which is why they call
    // Sync() or delete the configuration first.
    ~FakeStreamControl() {
        handle.pCallbackStream.publish(nullptr);
        StreamTearDown(stream, block);
    }
    static constexpr u32 kSize = 36;
    // Two messages are enough here, and few enough for a test to take them all and so prove that
    // none was lost.
    static constexpr i32 kDepth = 2;
    uintptr_t Lend() {
        handle.presentationStartsLent.fetch_add(1);
        return reinterpret_cast<uintptr_t>(&handle);
    }
    u32 Lent() const { return handle.presentationStartsLent.load(); }
    tagISTREAMCTRLHANDLE handle{};
    cStream* stream = nullptr;
    u8* block = nullptr;
    bool ok = false;
};

// What the teardown finds queued behind the task's end is not handled, but
// what the messages carry is not lost either: the external records are freed
// (the leak check in TearDown counts them) and the presentation start still
// reaches stream control, which is told it is back.
TEST_F(DisplayTest, MessagesBehindTheShutdownAreNotHandledButNotLost) {
    FakeStreamControl control;
    ASSERT_TRUE(control.ok);
    static const char kBusy[] = "busy";
    core_doubles::HoldNext(kAdjust);
    ASSERT_EQ(Send(PE_DISPMSG_ADJUST_VIDEO_OUTPUT, reinterpret_cast<uintptr_t>(kBusy)), PE_SUCCESS);
    ASSERT_TRUE(WaitUntil([] { return core_doubles::Holding(); }));
    // The task is still held in the adjust handler, so everything sent from here on lies behind
    // the shutdown in the queue.
    ASSERT_EQ(Send(PE_DISPMSG_HDMI_SHUTDOWN), PE_SUCCESS);
    ASSERT_EQ(Send(PE_DISPMSG_HDMI_HOTPLUG), PE_SUCCESS);
    for (int i = 0; i < 2; ++i) {
        auto* record =
            static_cast<_tagPE_ICONFIGURE_HDMI_TX_INFO*>(OS_MemAlloc(sizeof(_tagPE_ICONFIGURE_HDMI_TX_INFO)));
        ASSERT_NE(record, nullptr);
        *record = {};
        ASSERT_EQ(Send(PE_DISPMSG_HDMI_EXTERNAL_HOTPLUG, reinterpret_cast<uintptr_t>(record)), PE_SUCCESS);
    }
    u8* event = control.stream->GetMsg(OS_NO_WAIT);
    ASSERT_NE(event, nullptr);
    ASSERT_EQ(Send(PE_DISPMSG_PRESENTATION_START, control.Lend(), reinterpret_cast<uintptr_t>(event)),
              PE_SUCCESS);
    core_doubles::Release();
    ASSERT_TRUE(WaitUntil([&] { return State() == PE_ICONFIG_HDMI_STATE_UNREALIZED; }));
    EXPECT_EQ(config()->exitFlag.load(), 1u);
    (void)OS_TaskDelayMsec(100);
    // The four are the hot-plug, the two external records and the presentation start.
    EXPECT_EQ(config()->displayQueue->NumFull(), 4u) << "the task has left them queued";
    EXPECT_EQ(control.Lent(), 1u);

    // Deleting the configuration empties the queue. The lent count drops from 1 to 0 here and not
    // when the task ended, so stream control must stay alive until this call returns.
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    EXPECT_EQ(Names(), std::vector<std::string>{kAdjust}) << "nothing behind the shutdown is handled";
    EXPECT_EQ(control.Lent(), 0u);
    EXPECT_EQ(control.stream->ReceiveMsg(OS_NO_WAIT), event) << "the start went on to stream control";
    control.stream->ReleaseMsg(event);
}

TEST_F(DisplayTest, APresentationStartIsForwardedAfterItsHandlerRan) {
    FakeStreamControl control;
    ASSERT_TRUE(control.ok);
    // Makes each recorded call note how many messages the stream held at that moment. A count of 0
    // at the presentation handler shows that the event was forwarded afterwards.
    core_doubles::WatchCallbackStream(control.stream);
    u8* event = control.stream->GetMsg(OS_NO_WAIT);
    ASSERT_NE(event, nullptr);
    event[0] = 6;
    ASSERT_EQ(Send(PE_DISPMSG_PRESENTATION_START, control.Lend(), reinterpret_cast<uintptr_t>(event)),
              PE_SUCCESS);
    ASSERT_TRUE(Sync());
    ASSERT_EQ(core_doubles::CountOf(kPresentation), 1u);
    for (const auto& c : core_doubles::HandlerCalls()) {
        if (c.name == kPresentation) {
            EXPECT_EQ(c.callbackQueued, 0u) << "forwarded before the handler ran";
        }
    }
    EXPECT_EQ(control.Lent(), 0u) << "stream control is told the start is back";
    EXPECT_EQ(control.stream->ReceiveMsg(OS_NO_WAIT), event);
    control.stream->ReleaseMsg(event);
}

TEST_F(DisplayTest, AFailedHandlerStillForwardsThePresentationStart) {
    FakeStreamControl control;
    ASSERT_TRUE(control.ok);
    core_doubles::SetHandlerResult(kPresentation, PE_FAILURE);
    u8* event = control.stream->GetMsg(OS_NO_WAIT);
    ASSERT_EQ(Send(PE_DISPMSG_PRESENTATION_START, control.Lend(), reinterpret_cast<uintptr_t>(event)),
              PE_SUCCESS);
    ASSERT_TRUE(Sync());
    EXPECT_EQ(control.Lent(), 0u);
    EXPECT_EQ(control.stream->ReceiveMsg(OS_NO_WAIT), event);
    control.stream->ReleaseMsg(event);
}

// Sends each half of the pair alone. An event without a handle has nowhere to go and stays with
// the test, which releases it at the end; a handle without an event queues nothing but still has
// its lent count taken back.
TEST_F(DisplayTest, APresentationStartWithoutStreamControlForwardsNothing) {
    FakeStreamControl control;
    ASSERT_TRUE(control.ok);
    u8* event = control.stream->GetMsg(OS_NO_WAIT);
    ASSERT_EQ(Send(PE_DISPMSG_PRESENTATION_START, 0, reinterpret_cast<uintptr_t>(event)), PE_SUCCESS);
    ASSERT_EQ(Send(PE_DISPMSG_PRESENTATION_START, control.Lend(), 0), PE_SUCCESS);
    ASSERT_TRUE(Sync());
    EXPECT_EQ(core_doubles::CountOf(kPresentation), 2u) << "the handler runs all the same";
    EXPECT_EQ(control.stream->NumFull(), 0u);
    EXPECT_EQ(control.Lent(), 0u) << "a handle without a message is still told it is done with";
    control.stream->ReleaseMsg(event);
}

// The stream refuses only what is not one of its messages (its full list has
// room for all of them), so that is the failure to drive.
TEST_F(DisplayTest, AnEventTheStreamRefusesIsLoggedAndLeavesTheStreamAlone) {
    FakeStreamControl control;
    ASSERT_TRUE(control.ok);
    u8 foreign[36] = {};  // not one of the stream's messages: the stream refuses it
    LogCapture log;
    ASSERT_EQ(Send(PE_DISPMSG_PRESENTATION_START, control.Lend(), reinterpret_cast<uintptr_t>(foreign)),
              PE_SUCCESS);
    // Besides ordering the checks, this keeps the local array valid until the task has tried to
    // forward it.
    ASSERT_TRUE(Sync());
    EXPECT_TRUE(log.contains("peDecodeNotify_cb: failed to write pres_start message in PEDecEvent MsgQ"));
    EXPECT_EQ(control.Lent(), 0u);
    EXPECT_EQ(control.stream->NumFull(), 0u);
    // Both of the stream's messages are still free.
    u8* a = control.stream->GetMsg(OS_NO_WAIT);
    u8* b = control.stream->GetMsg(OS_NO_WAIT);
    EXPECT_NE(a, nullptr);
    EXPECT_NE(b, nullptr);
    control.stream->ReleaseMsg(a);
    control.stream->ReleaseMsg(b);
}

// ---- trace output -------------------------------------------------------------------

class DisplayTraceTest : public DisplayTest {
protected:
    PeConfigEnv::Options Options() override { return {.env = {{"pe_debug_hdmi", "y"}}}; }
};

TEST_F(DisplayTraceTest, TracingNamesEachMessageAndStateChange) {
    LogCapture log;
    // Traced from the disconnected start: 1 is ignored, the first 2 connects, the second 2 is
    // dropped and 8 is handled in any state. One run therefore produces each of the lines looked
    // for below.
    for (u32 code : {1u, 2u, 2u, 8u}) ASSERT_EQ(Send(code), PE_SUCCESS);
    ASSERT_TRUE(Sync());
    const std::string text = log.text();
    EXPECT_NE(text.find(": PE_DISPMSG_HDMI_DISCONNECT"), std::string::npos) << text;
    EXPECT_NE(text.find(": Already disconnected, ignoring DISCONNECT"), std::string::npos);
    EXPECT_NE(text.find(": PE_DISPMSG_HDMI_HOTPLUG"), std::string::npos);
    EXPECT_NE(text.find("PE_ICONFIG_HDMI_STATE_DISCONNECTED -> PE_ICONFIG_HDMI_STATE_CONNECTED"),
              std::string::npos);
    EXPECT_NE(
        text.find("ERROR -- Invalid State (PE_ICONFIG_HDMI_STATE_CONNECTED), dropping HOTPLUG message!"),
        std::string::npos);
    EXPECT_NE(text.find("peiConfigDisplayTask: PE_DISPMSG_HDMI_AUDIO_CHANGE"), std::string::npos);
    log.clear();
    // Taken down inside the test, while the capture is still active, so that the lines of the
    // task's shutdown can be checked.
    env_.Down();
    EXPECT_TRUE(log.contains("peiConfigDisplayTask @ ")) << log.text();
    EXPECT_TRUE(log.contains(": PE_DISPMSG_HDMI_SHUTDOWN"));
    EXPECT_TRUE(log.contains(": EXIT"));
}

// Sends the same sequence as the tracing test, shutdown included, and looks only for the task's
// name in the log. Lines without that name may still appear.
TEST_F(DisplayTest, WithoutTracingTheTaskIsQuiet) {
    LogCapture log;
    for (u32 code : {1u, 2u, 2u, 8u}) ASSERT_EQ(Send(code), PE_SUCCESS);
    ASSERT_TRUE(Sync());
    env_.Down();
    const std::string text = log.text();
    EXPECT_EQ(text.find("peiConfigDisplayTask"), std::string::npos) << text;
}

}  // namespace
