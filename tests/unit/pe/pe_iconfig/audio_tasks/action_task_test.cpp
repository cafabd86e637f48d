// The audio outputs' action callback and the action task, inside a whole
// configuration: the platform's reports (injected into the stand-in or raised
// by it) move the sound states, restart sounds, wake feeders, send sound
// events and reach the stream consumers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "audio_doubles.h"
#include "audio_tasks_support.h"
#include "decoder/bdvd_audio.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_hdmi.h"
#include "recorders/log_capture.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_tasks.h"
#include "pe/pe_iconfig/audio/pe_iconfig_sound.h"
#include "rigs/pe_config_env.h"

namespace {

namespace audio = standin::audio;
using audio_tests::SoundEvent;
using audio_tests::SoundEvents;

constexpr u32 kSound = 5;

// Only the two fields that decide the outcome are set; the rest stays zero. The correction field
// is judged first: CodecError(0, 1) is dropped although it asks for the audio to be disabled.
bdvd_audio_output_codec_error CodecError(u8 correction, u8 disable) {
    bdvd_audio_output_codec_error error{};
    error.correction_needed = correction;
    error.disable_audio = disable;
    return error;
}
constexpr u32 kContext = 0xC0DE05;

// Gives its tests a configuration whose event callback is a recorder. A test injects or provokes a
// report, which passes from the platform's audio task through the callback to the action task, so
// effects are awaited with WaitUntil and the absence of an effect is checked after Settle.
class ActionTaskTest : public PeConfigTest {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options options;
        options.events = &SoundEvents::OnEvent;
        options.eventMask = SoundEvents::kMask;
        // OnEvent casts this pointer back to the recorder, so events_ has to stay alive until the
        // configuration is down.
        options.eventContext = &events_;
        return options;
    }
    void TearDown() override {
        // Closed the way a caller closes them, so that the platform's reports
        // go through the action task before the teardown releases the rest.
        for (u32 id = 2; id <= 9; ++id) (void)PEiConfigureAMCloseSound(pe(), id);
        // The configuration goes down first so that nothing can still call into events_. The
        // recorder's semaphore is deleted next, because the leak check at the end would otherwise
        // count it.
        env_.Down();
        events_.Close();
        env_.ExpectNothingLeft();
    }

    // A sound with its samples in memory (one second of silence).
    void OpenMemorySound(u32 id, u32 context) {
        _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG config{
            samples_.data(), static_cast<u32>(samples_.size()), 16, 48000, 2, 0, context};
        // A fatal assertion leaves only the helper it is in, so after a failed open the calling
        // test still runs on, without its sound.
        ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, id), PE_SUCCESS);
    }
    // A sound fed buffer by buffer.
    void OpenStreamedSound(u32 id, u32 context) {
        // The null pointer and zero size are what make the sound a streamed one: its data comes
        // later through PEiConfigureAMPushBuffer, and the open gives it a buffer-done semaphore.
        _tagPE_ICONFIGURE_AUDIO_SOUND_CONFIG config{nullptr, 0, 16, 48000, 2, 0, context};
        ASSERT_EQ(PEiConfigureAMOpenSound(pe(), &config, id), PE_SUCCESS);
    }

    u32 State(u32 id) const { return config()->soundState[id].load(); }

    // Lets the platform's audio task and the action task run everything
    // queued so far.
    static void Settle() { (void)OS_TaskDelayMsec(20); }

    SoundEvents events_;
    // 48000 samples a second for 2 channels of 2 bytes each make 192000 bytes.
    std::vector<u8> samples_ = std::vector<u8>(192000);
};

// ---- sound ended -------------------------------------------------------------------

TEST_F(ActionTaskTest, AOneShotSoundThatEndedIsOpenAgainAndAnnounced) {
    OpenMemorySound(kSound, kContext);
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), kSound), PE_SUCCESS);
    // It plays its one second to the end; the platform reports it finished.
    ASSERT_TRUE(WaitUntil([&] { return !events_.All().empty(); }, 3000));
    // Comparing the whole list also checks the count: a second ended event, or a closed one, would
    // fail here.
    EXPECT_EQ(events_.All(), (std::vector<SoundEvent>{{PE_EVENT_SOUND_ENDED, kContext, kSound}}));
    EXPECT_EQ(State(kSound), u32{PE_SOUND_STATE_OPEN});
    EXPECT_EQ(audio::SoundsPlayed().size(), 1u) << "nothing restarted it";
}

TEST_F(ActionTaskTest, AOneShotSoundThatAsksForARestartIsStartedOnceMore) {
    LogCapture log;
    OpenMemorySound(kSound, kContext);
    // The last argument, 1, is the restart request. The sound is open but was never played, so the
    // first entry in SoundsPlayed can only come from the action task.
    audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, kSound, 1);
    ASSERT_TRUE(WaitUntil([] { return !audio::SoundsPlayed().empty(); }));
    EXPECT_TRUE(log.contains("peiConfigAudioOutputActionProcessingTask() - Restarting sound 5"));
    const audio::SoundStart start = audio::SoundsPlayed().front();
    EXPECT_EQ(start.sound, kSound);
    EXPECT_EQ(start.repeat, 1u);
    Settle();
    // The restart goes to the platform without moving the state to playing, and the end that asked
    // for it is not announced. Settle's 20 ms lie well inside the restarted second of sound, so
    // its own end is not due yet.
    EXPECT_EQ(State(kSound), u32{PE_SOUND_STATE_OPEN}) << "the state stays";
    EXPECT_TRUE(events_.All().empty());
}

TEST_F(ActionTaskTest, AStreamedSoundThatRanDryIsRestartedByItsNextBuffer) {
    OpenStreamedSound(kSound, kContext);
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), kSound), PE_SUCCESS);
    const std::vector<u8> buffer(4800);  // 25 ms
    ASSERT_EQ(PEiConfigureAMPushBuffer(pe(), kSound, buffer.data(), static_cast<u32>(buffer.size())),
              PE_SUCCESS);
    // The platform plays it, runs out of buffers and reports the sound
    // finished without a restart request.
    ASSERT_TRUE(WaitUntil([&] { return config()->soundRestartPending[kSound].load() == 1; }));
    // Running dry is not the end of a streamed sound. It keeps its playing state and sends no
    // event; the pending flag alone records that the platform has stopped and needs another start.
    EXPECT_EQ(State(kSound), u32{PE_SOUND_STATE_PLAYING});
    EXPECT_TRUE(events_.All().empty());
    EXPECT_EQ(audio::SoundsPlayed().size(), 1u);

    // The next buffer starts it again.
    ASSERT_EQ(PEiConfigureAMPushBuffer(pe(), kSound, buffer.data(), static_cast<u32>(buffer.size())),
              PE_SUCCESS);
    // Checked without waiting, because the start has been made and the flag cleared by the time
    // the push returns.
    EXPECT_EQ(audio::SoundsPlayed().size(), 2u);
    EXPECT_EQ(config()->soundRestartPending[kSound].load(), 0u);
}

TEST_F(ActionTaskTest, AStreamedSoundBeingStoppedIsOpenAgainWithoutARestart) {
    LogCapture log;
    OpenStreamedSound(kSound, kContext);
    ASSERT_EQ(PEiConfigureAMPlaySound(pe(), kSound), PE_SUCCESS);
    // The stop waits for the platform's "stopped" report to come through.
    ASSERT_EQ(PEiConfigureAMStopSound(pe(), kSound), PE_SUCCESS);
    // No timeout in the log means the stop was completed by the platform's report and not by its
    // time limit. Unlike a sound that ran dry, a stopped one goes back to open, leaves no restart
    // pending and has its end announced once.
    EXPECT_FALSE(log.contains("timed out"));
    EXPECT_EQ(State(kSound), u32{PE_SOUND_STATE_OPEN});
    EXPECT_EQ(config()->soundRestartPending[kSound].load(), 0u);
    EXPECT_EQ(events_.All(), (std::vector<SoundEvent>{{PE_EVENT_SOUND_ENDED, kContext, kSound}}));
}

// ---- sound closed ------------------------------------------------------------------

TEST_F(ActionTaskTest, ASoundClosedLosesItsSemaphoreOnce) {
    OpenStreamedSound(kSound, kContext);
    // The semaphore exists from the open on, so it is part of the count taken next.
    ASSERT_NE(config()->soundBufferDoneSem[kSound].load(), 0u);
    OS_ACCOUNTING before{};
    OS_GetAccounting(&before);

    audio::InjectSoundEvent(bdvd_audio_output_action_sound_closed, kSound, 0);
    ASSERT_TRUE(WaitUntil([&] { return events_.All().size() == 1; }));
    EXPECT_EQ(events_.All()[0], (SoundEvent{PE_EVENT_SOUND_CLOSED, kContext, kSound}));
    EXPECT_EQ(State(kSound), u32{PE_SOUND_STATE_CLOSED});
    EXPECT_EQ(config()->soundChannels[kSound].load(), 0u);
    EXPECT_EQ(config()->soundBufferDoneSem[kSound].load(), 0u);
    OS_ACCOUNTING after{};
    OS_GetAccounting(&after);
    // Exactly one semaphore fewer than before the report: from 40, 39 must remain.
    EXPECT_EQ(after.semaphores + 1, before.semaphores);

    // A second report finds no semaphore to delete.
    audio::InjectSoundEvent(bdvd_audio_output_action_sound_closed, kSound, 0);
    // A repeated report changes nothing that could be waited for, so both tasks are simply given
    // time to handle it. The count must stay one below the start and not drop to two below.
    Settle();
    OS_GetAccounting(&after);
    EXPECT_EQ(after.semaphores + 1, before.semaphores);
    EXPECT_EQ(State(kSound), u32{PE_SOUND_STATE_CLOSED});
}

// ---- buffer done -------------------------------------------------------------------

TEST_F(ActionTaskTest, ABufferDoneWakesTheStreamedSoundsFeeder) {
    OpenStreamedSound(kSound, kContext);
    const u32 sem = config()->soundBufferDoneSem[kSound].load();
    // The semaphore is available right after the open, so one take without waiting succeeds and
    // empties it. Without this step the take below would succeed even if the report never gave the
    // semaphore.
    ASSERT_EQ(OS_SemTakeTrack(sem, OS_NO_WAIT, __FILE__, __LINE__), 0);  // emptied
    audio::InjectSoundEvent(bdvd_audio_output_action_buffer_done, kSound, 0);
    EXPECT_TRUE(
        WaitUntil([&] { return OS_SemTakeTrack(sem, OS_NO_WAIT, __FILE__, __LINE__) == 0; }));
    Settle();
    // A finished buffer concerns the feeder alone; the application gets no sound event for it.
    EXPECT_TRUE(events_.All().empty());
}

TEST_F(ActionTaskTest, ABufferDoneOfAConsumersSoundGoesToTheConsumersQueue) {
    tagPE_CONSUMER_CALLBACK_BLOCK block{};
    block.m_hCallbackQueue = OS_MsgQCreate(4, sizeof(tagPE_CONSUMER_BDVD_EVENT), 0);
    ASSERT_NE(block.m_hCallbackQueue, 0u);
    // The sound is opened on the platform directly, with the consumer's block as its context, and
    // not through PEiConfigureAMOpenSound. That context leads the report to the queue in the
    // block, and the message carries the block's address back.
    const bdvd_audio_sound_settings settings{nullptr, 0, 16, 48000, 2, false, &block};
    ASSERT_EQ(bdvd_audio_output_open_sound(&settings, kSound), bdvd_ok);

    audio::InjectSoundEvent(bdvd_audio_output_action_buffer_done, kSound, 0);
    tagPE_CONSUMER_BDVD_EVENT message{};
    ASSERT_EQ(OS_MsgQReceive(block.m_hCallbackQueue, &message, sizeof message, 1000000), 0);
    EXPECT_EQ(message.code, u32{PE_CONSUMER_EVENT_SOUND_BUFFER_READY});
    EXPECT_EQ(message.argument, &block);

    // The close and the settling come before the queue is deleted: a report still on its way would
    // lead to the block, which lives on this stack, and through it to a queue that is gone.
    ASSERT_EQ(bdvd_audio_output_close_sound(kSound), bdvd_ok);
    Settle();
    OS_MsgQDelete(block.m_hCallbackQueue);
}

// ---- the queue ---------------------------------------------------------------------

TEST_F(ActionTaskTest, AFullQueueDropsEventsWithoutHoldingThePlatform) {
    LogCapture log;
    for (u32 id = 2; id <= 9; ++id) OpenMemorySound(id, 0x100 + id);
    // The first report's event holds the action task; ten more reports find
    // nine free messages (the task holds the tenth).
    events_.Hold();
    audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, 2, 0);
    ASSERT_TRUE(WaitUntil([&] { return events_.All().size() == 1; }));
    // Taken while the action task is held, so the growth by ten awaited below comes from the ten
    // reports injected next.
    const size_t delivered = audio::Actions().size();
    for (u32 n = 0; n < 10; ++n)
        audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, 2 + n % 8, 0);
    // All ten reports get through the callback while the action task is still held, which shows
    // that a full queue makes it drop a report and not wait for room.
    ASSERT_TRUE(WaitUntil([&] { return audio::Actions().size() == delivered + 10; }));
    Settle();
    EXPECT_TRUE(log.contains("ERROR - NULL message, dropping sound event"));
    // Release clears the hold before it gives the semaphore, so the nine queued messages run
    // through without stopping again. The held event and those nine make ten.
    events_.Release();
    ASSERT_TRUE(WaitUntil([&] { return events_.All().size() == 10; }));
    // A surplus event could arrive late, so the count is taken again once the tasks have had time
    // to run.
    Settle();
    EXPECT_EQ(events_.All().size(), 10u) << "one report was dropped";
}

// The closed report of a sound's close finds the queue full and is dropped:
// that close times out, but its semaphore goes, and the next use of the
// number is closed by its own report and announced.
TEST_F(ActionTaskTest, AClosedReportDroppedByAFullQueueLeavesTheNextUseIntact) {
    for (u32 id = 2; id <= 4; ++id) OpenMemorySound(id, 0x100 + id);
    OpenStreamedSound(kSound, kContext);
    OS_ACCOUNTING opened{};
    OS_GetAccounting(&opened);

    // The action task is held inside its first message; nine reports take
    // the nine free messages.
    events_.Hold();
    audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, 2, 0);
    ASSERT_TRUE(WaitUntil([&] { return events_.All().size() == 1; }));
    const size_t before = audio::Actions().size();
    // n % 3 spreads the reports over the open sounds 2, 3 and 4, so none of the queued messages
    // belongs to sound 5.
    for (u32 n = 0; n < 9; ++n)
        audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, 2 + n % 3, 0);
    ASSERT_TRUE(WaitUntil([&] { return audio::Actions().size() == before + 9; }));
    {
        // This log starts once the queue is full, so both lines come from the close. The close
        // still returns success although its wait for the report ran out.
        LogCapture log;
        ASSERT_EQ(PEiConfigureAMCloseSound(pe(), kSound), PE_SUCCESS);
        EXPECT_TRUE(log.contains("ERROR - NULL message, dropping sound event")) << log.text();
        EXPECT_TRUE(log.contains("Sound 5 timed out!")) << log.text();
    }
    // The action task is still held here and cannot have deleted the semaphore, so the close that
    // timed out has to clear it without that task's help.
    EXPECT_EQ(config()->soundBufferDoneSem[kSound].load(), 0u);
    OS_ACCOUNTING closed{};
    OS_GetAccounting(&closed);
    EXPECT_EQ(closed.semaphores + 1, opened.semaphores) << "the dropped use's semaphore is deleted";
    events_.Release();
    ASSERT_TRUE(WaitUntil([&] { return events_.All().size() == 10; }));
    Settle();

    // A different context tells the two uses of sound 5 apart: a closed event with 0xC0DE05 would
    // belong to the first use, whose report was dropped.
    constexpr u32 kNext = 0xC0DE06;
    OpenStreamedSound(kSound, kNext);
    LogCapture log;
    ASSERT_EQ(PEiConfigureAMCloseSound(pe(), kSound), PE_SUCCESS);
    EXPECT_FALSE(log.contains("timed out")) << log.text();
    EXPECT_EQ(config()->soundBufferDoneSem[kSound].load(), 0u);
    const std::vector<SoundEvent> all = events_.All();
    EXPECT_EQ(all.back(), (SoundEvent{PE_EVENT_SOUND_CLOSED, kNext, kSound}));
    // One closed event in the whole run: the first use never gets one, not even after the queue
    // has drained.
    EXPECT_EQ(std::count_if(all.begin(), all.end(),
                            [](const SoundEvent& e) { return e.event == PE_EVENT_SOUND_CLOSED; }),
              1);
}

// ---- restarts that fail -------------------------------------------------------------

TEST_F(ActionTaskTest, AOneShotRestartThatFailsIsLoggedAndTheStateStays) {
    LogCapture log;
    OpenMemorySound(kSound, kContext);
    // Nothing calls PEiConfigureAMPlaySound in this test, so the start that takes the armed
    // failure is the action task's restart.
    audio_doubles::FailNextSoundStart();
    audio::InjectSoundEvent(bdvd_audio_output_action_sound_finished, kSound, 1);
    ASSERT_TRUE(WaitUntil([&] { return log.contains("Could not restart sound 5"); }))
        << log.text();
    EXPECT_TRUE(log.contains("peiConfigAudioOutputActionProcessingTask() - Restarting sound 5"));
    Settle();
    EXPECT_TRUE(audio::SoundsPlayed().empty());
    EXPECT_EQ(State(kSound), u32{PE_SOUND_STATE_OPEN});
    EXPECT_TRUE(events_.All().empty());
}

// The push that restarts a streamed sound which ran dry reports what the add
// of its buffer gave, whether or not the restart worked.
TEST_F(ActionTaskTest, APushWhoseRestartFailsStillReportsItsAdd) {
    struct Case {
        const char* what;
        u32 bytes;  // 0: the platform refuses the buffer
        u32 result;
    };
    const std::vector<u8> buffer(4800);
    for (const Case& c : {Case{"added", 4800, PE_SUCCESS}, Case{"refused", 0, PE_FAILURE}}) {
        SCOPED_TRACE(c.what);
        OpenStreamedSound(kSound, kContext);
        ASSERT_EQ(PEiConfigureAMPlaySound(pe(), kSound), PE_SUCCESS);
        ASSERT_EQ(PEiConfigureAMPushBuffer(pe(), kSound, buffer.data(), 4800), PE_SUCCESS);
        ASSERT_TRUE(
            WaitUntil([&] { return config()->soundRestartPending[kSound].load() == 1; }));
        // Includes the start made by this pass and those of the pass before it, so only an
        // unchanged count shows that the refused restart never reached the platform.
        const size_t starts = audio::SoundsPlayed().size();
        LogCapture log;
        // Armed only after the sound has run dry; any earlier and PEiConfigureAMPlaySound would
        // use up the failure.
        audio_doubles::FailNextSoundStart();
        EXPECT_EQ(PEiConfigureAMPushBuffer(pe(), kSound, buffer.data(), c.bytes), c.result);
        EXPECT_TRUE(log.contains("ERROR - Could not restart sound")) << log.text();
        // Both sides are booleans, so the line about the add must appear in the refused case and
        // must be absent in the added one.
        EXPECT_EQ(log.contains("bdvd_audio_output_add_sound_buffer failed!"), c.result != PE_SUCCESS);
        EXPECT_EQ(config()->soundRestartPending[kSound].load(), 0u) << "the restart is not tried again";
        EXPECT_EQ(audio::SoundsPlayed().size(), starts);
        // With the restart refused nothing plays the added buffer, so it is still queued; the
        // refused buffer never got that far.
        EXPECT_EQ(audio::Sound(kSound).queued, c.bytes ? 1u : 0u);
        // Both cases use sound 5, so it has to be closed before the next pass opens it.
        ASSERT_EQ(PEiConfigureAMCloseSound(pe(), kSound), PE_SUCCESS);
    }
}

// ---- codec errors ------------------------------------------------------------------

TEST_F(ActionTaskTest, ACodecErrorThatNeedsNoCorrectionIsDropped) {
    LogCapture log;
    audio::InjectCodecError(CodecError(0, 1));
    ASSERT_TRUE(WaitUntil([&] { return log.contains("codec error correction not required"); }));
    Settle();
    // The action task logs a line of its own for an error it receives. Its absence shows that the
    // callback dropped the report before queuing it.
    EXPECT_FALSE(log.contains("peiConfigAudioOutputActionProcessingTask() - Received"));
}

TEST_F(ActionTaskTest, ACodecErrorWithoutConsumersIsLoggedForEach) {
    LogCapture log;
    audio::InjectCodecError(CodecError(1, 0));
    ASSERT_TRUE(WaitUntil([&] { return log.contains("PEiStreamCtrl handle is NULL"); }));
    EXPECT_TRUE(log.contains("NON-CRITICAL ERROR - AUDIO DOES NOT NEED TO BE DISABLED!"));

    // Stream control now exists but is not configured, so the handle check passes and the two
    // consumer checks are the ones that fail.
    ASSERT_EQ(PECreateiStreamCtrl(pe()), PE_SUCCESS);
    log.clear();
    audio::InjectCodecError(CodecError(1, 1));
    ASSERT_TRUE(WaitUntil([&] { return log.contains("Secondary PE consumer handle is NULL"); }));
    const std::string text = log.text();
    // The non-critical line reads "AUDIO DOES NOT NEED", so it does not contain this text, and
    // finding it proves that the other branch ran.
    EXPECT_NE(text.find("CRITICAL ERROR - AUDIO NEEDS TO BE DISABLED!"), std::string::npos);
    // This also fails when the main line is missing: find then returns npos, the largest size_t,
    // which is less than nothing.
    EXPECT_LT(text.find("Main PE consumer handle is NULL"),
              text.find("Secondary PE consumer handle is NULL"));
}

// ---- callback checks ---------------------------------------------------------------

TEST_F(ActionTaskTest, TheCallbackRefusesWhatItCannotUse) {
    struct Case {
        bdvd_audio_output_action_e action;
        bool context;
        const char* line;
    };
    // Each of these calls passes null data. In the first the context is null as well and the
    // context's line is expected, so that check has to come before the look at the data.
    const std::vector<Case> cases = {
        {bdvd_audio_output_action_sound_finished, false,
         "ERROR - Context pointer is NULL (action = 0x00000001)!"},
        {static_cast<bdvd_audio_output_action_e>(7), true, "WARNING - Unknown event (0x00000007)"},
        {bdvd_audio_output_action_hdmi_status_change, true, "ERROR - NULL event data"},
        {bdvd_audio_output_action_sound_stopped, true, "ERROR - NULL event data, dropping sound event"},
        {bdvd_audio_output_action_sound_closed, true, "ERROR - NULL event data, dropping sound event"},
        {bdvd_audio_output_action_buffer_done, true, "ERROR - NULL event data, dropping sound event"},
        {bdvd_audio_output_action_codec_error, true, "ERROR - NULL event data, dropping codec error event"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        LogCapture log;
        // Called directly on the test's thread, so the log can be read at once without waiting for
        // a task.
        peiConfigAudioOutput_cb(c.action, nullptr, c.context ? pe() : nullptr);
        EXPECT_TRUE(log.contains(c.line)) << log.text();
    }
    LogCapture log;
    peiConfigAudioOutput_cb(bdvd_audio_output_action_none, nullptr, pe());
    EXPECT_EQ(log.text(), "");
    Settle();
    EXPECT_TRUE(events_.All().empty());
}

// ---- HDMI audio ----------------------------------------------------------------------

class HdmiAudioChangeTest : public PeConfigTest {
protected:
    PeConfigEnv::Options Options() override {
        PeConfigEnv::Options options;
        options.env = {{"pe_debug_hdmi", "y"}};
        return options;
    }
};

TEST_F(HdmiAudioChangeTest, ADeferredChangeGoesThroughTheDisplayTaskAnImmediateOneRunsAtOnce) {
    // A change that arrives before there is an HDMI output is refused, as the bare test below
    // shows, so the injection has to wait for the output.
    ASSERT_TRUE(WaitUntil([&] { return config()->hdmiOutput != nullptr; }));
    struct Case {
        u8 defer;
        u32 rate;
        const char* runsOn;
        bool posted;
    };
    // The two rates differ so that the second pass cannot be satisfied by the 44100 left in the
    // settings by the first.
    for (const Case& c :
         {Case{1, 44100, "from PEiConfigDispl", true}, Case{0, 32000, "from standin_audio", false}}) {
        SCOPED_TRACE(c.runsOn);
        LogCapture log;
        bdvd_audio_output_hdmi_status status{};
        status.audio = {bdvd_edid_audio_pcm, 2, c.rate, 7, 0x0102, 1};
        status.defer = c.defer;
        audio::InjectHdmiStatusChange(status);
        ASSERT_TRUE(
            WaitUntil([&] { return standin::hdmi::Settings().audio.sample_rate == c.rate; }));
        // The copy kept in the handle follows the field order of the report: index 2 is the sample
        // rate and index 4 the channel info.
        EXPECT_EQ(config()->hdmiAudioChange[2], c.rate);
        EXPECT_EQ(config()->hdmiAudioChange[4], 0x0102u);
        const bdvd_hdmi_audio_settings out = standin::hdmi::Settings().audio;
        EXPECT_EQ(out.coding, u32{bdvd_edid_audio_pcm});
        EXPECT_EQ(out.digital_out_mode, 2u);
        EXPECT_EQ(out.param, 7u);
        EXPECT_EQ(out.channel_info, 0x0102u);
        EXPECT_EQ(out.flag, 1u);
        // The new settings are visible on the platform before the function has logged its exit, so
        // the log is judged only after that line.
        ASSERT_TRUE(
            WaitUntil([&] { return log.contains("peiConfigHDMIAudioChange() - EXIT"); }));
        EXPECT_TRUE(log.contains(c.runsOn)) << log.text();
        EXPECT_EQ(log.contains("sending PE_DISPMSG_HDMI_AUDIO_CHANGE"), c.posted);
    }
}

// Two zeroed handles that point to each other are all the callback needs to reach its HDMI check.
// No configuration is started, and the call runs on the test's thread.
TEST(HdmiAudioChangeBare, WithoutAnHdmiOutputTheChangeIsRefused) {
    tagICONFIGUREHANDLE handle{};
    tagPEHANDLE pe{};
    pe.hIConfigure = &handle;
    handle.pe = &pe;
    bdvd_audio_output_hdmi_status status{};
    status.audio.sample_rate = 48000;
    LogCapture log;
    peiConfigAudioOutput_cb(bdvd_audio_output_action_hdmi_status_change, &status, &pe);
    EXPECT_TRUE(
        log.contains("peiConfigAudioOutput_cb() - Received bdvd_audio_output_action_hdmi_status_change "
                     "with no valid HDMI handle"));
    // The refusal comes before anything is stored: the rate's slot still holds 0 and not 48000.
    EXPECT_EQ(handle.hdmiAudioChange[2], 0u);
}

}  // namespace
