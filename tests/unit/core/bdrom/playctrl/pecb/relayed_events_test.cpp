// The events the callback answers without an item decision: what it
// refuses, the graphics decoder's questions and notices, the
// interactive-audio notices, prefill and hold, the presentation-time
// report, and the decoder's condition reports with the stepped skip.
#include "pecb_fixture.h"

namespace pecb {
namespace {

using Strings = std::vector<std::string>;
using RelayedEvents = PeCallbackTest;

// The record is a good one throughout, so each refusal can only come from the event number.
TEST_F(RelayedEvents, WhatIsNoEventIsRefusedAndChangesNothing) {
    struct Case {
        u64 event;
        u32 result;
        const char* line;
    };
    // The first two rows set bits above the low 32. Cut to 32 bits, the second would become a
    // plain PE_EVENT_BOS_HOLD and be accepted, so the whole 64-bit value has to be checked. Two
    // known events joined in one value count as unknown, while the stream hook is accepted with no
    // effect.
    const Case cases[] = {
        {1ull << 32, kFailure, "PbcEnginePEiStrmCtrlCallback: Invalid PE Event!"},
        {PE_EVENT_BOS_HOLD | (1ull << 40), kFailure, "PbcEnginePEiStrmCtrlCallback: Invalid PE Event!"},
        {0x80000001, kFailure, "PbcEnginePEiStrmCtrlCallback: Invalid PE Event!"},
        {PE_EVENT_POSITION, kFailure, "PbcEnginePEiStrmCtrlCallback: Unknown event"},
        {PE_EVENT_BEG_OF_STREAM | PE_EVENT_END_OF_STREAM, kFailure,
         "PbcEnginePEiStrmCtrlCallback: Unknown event"},
        {PE_EVENT_HDMI_HOTPLUG, kFailure, "PbcEnginePEiStrmCtrlCallback: Unknown event"},
        {PE_EVENT_STREAM_HOOK, 0, nullptr},
    };
    tagPBC_STREAM_CONTEXT& item = Item(1, 5);
    tagPE_CONSUMER_EVENT_STREAM record{&item, 0};
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.event);
        // A fresh capture per case, so a message logged for an earlier row cannot satisfy this
        // one.
        LogCapture log;
        EXPECT_EQ(Raise(c.event, &record), c.result);
        if (c.line) {
            EXPECT_TRUE(log.contains(c.line));
        }
    }
    EXPECT_TRUE(Posted().empty());
    EXPECT_TRUE(Calls().empty());
    EXPECT_EQ(handle_->itemTransitionFlags, 0u);
    // With no engine set, even a valid hold is answered with all ones, which differs from the
    // kFailure given for a bad event.
    pbcEngineSet(nullptr);
    EXPECT_EQ(Raise(PE_EVENT_BOS_HOLD, &record), 0xFFFFFFFFu);
    EXPECT_EQ(PbcEnginePEiStrmCtrlCallback(nullptr, PE_EVENT_BOS_HOLD, &record), 0xFFFFFFFFu);
}

TEST_F(RelayedEvents, GraphicsDecoderLearnsAndSetsTheButtonAndPage) {
    ASSERT_EQ(PbcRegSetPSR(10, 3), 0);
    ASSERT_EQ(PbcRegSetPSR(11, 2), 0);
    // Preset to 0xFFFF so the test can tell a written reply from an untouched one. The button
    // comes from PSR 10 and the page from PSR 11.
    tagPE_EVENT_IG_COMPOSITION_QUERY query{{0xFFFF, 0xFFFF}};
    EXPECT_EQ(Raise(PE_EVENT_IG_COMPOSITION_QUERY, &query), 0u);
    EXPECT_EQ(query.reply[0], 3u);
    EXPECT_EQ(query.reply[1], 2u);

    // The highest and the lowest bit are both set, so a mask cut to 32 bits on its way to the
    // handle would be noticed.
    const u64 mask = 0x8000000000000001ull;
    tagPE_EVENT_IG_PAGE page{5, &mask, 0};
    EXPECT_EQ(Raise(PE_EVENT_IG_PAGE_ACTIVATED, &page), 0u);
    EXPECT_EQ(handle_->igUopMask, mask);
    EXPECT_EQ(Psr(11), 5u);
    // The reply to a page activation is the button still held in PSR 10; activating the page
    // changes PSR 11 only.
    EXPECT_EQ(page.reply, 3u);
    tagPE_EVENT_IG_PAGE plain{6, nullptr, 0};  // a page without a mask of its own keeps the one set
    EXPECT_EQ(Raise(PE_EVENT_IG_PAGE_ACTIVATED, &plain), 0u);
    EXPECT_EQ(handle_->igUopMask, mask);
    EXPECT_EQ(Psr(11), 6u);
    // Carries no record, so null is fine here. It drops the mask that the page without one had
    // left in place.
    EXPECT_EQ(Raise(PE_EVENT_IG_COMPOSITION_INVALID, nullptr), 0u);
    EXPECT_EQ(handle_->igUopMask, 0u);

    // These five need their record, so a null one is refused with kInvalid before anything is
    // posted.
    for (u64 event : {PE_EVENT_IG_COMPOSITION_QUERY, PE_EVENT_IG_PAGE_ACTIVATED, PE_EVENT_IG_BUTTON_SELECTED,
                      PE_EVENT_IG_BUTTON_ACTIVATED, PE_EVENT_IG_ACTIVATION_COMPLETE}) {
        SCOPED_TRACE(event);
        EXPECT_EQ(Raise(event, nullptr), kInvalid);
    }
    EXPECT_TRUE(Posted().empty());
}

// The button reaches PSR 10 with or without a sound. The sound number 255 means there is none and
// leaves the queue empty; any other number in the table gives one message.
TEST_F(RelayedEvents, ButtonsSetPsr10AndQueueTheirSounds) {
    struct Case {
        u64 event;
        u16 button;
        u8 sound;
        uintptr_t activation;
    };
    // The address of a local serves as a recognisable activation value. It is only compared with
    // p1 of the posted message.
    int activationRecord = 0;
    const uintptr_t activation = reinterpret_cast<uintptr_t>(&activationRecord);
    const Case cases[] = {
        {PE_EVENT_IG_BUTTON_SELECTED, 7, 3, 0},
        {PE_EVENT_IG_BUTTON_SELECTED, 8, 255, 0},  // no sound
        {PE_EVENT_IG_BUTTON_ACTIVATED, 9, 4, activation},
        {PE_EVENT_IG_BUTTON_ACTIVATED, 10, 255, activation},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.button);
        u32 result = 0;
        // The two events carry records of different layout, so each must be raised with its own
        // type. A selection has no activation to pass on, and its message must hold 0 in p1.
        if (c.event == PE_EVENT_IG_BUTTON_SELECTED) {
            tagPE_EVENT_IG_BUTTON_SELECTED selected{c.button, c.sound};
            result = Raise(c.event, &selected);
        } else {
            tagPE_EVENT_IG_BUTTON_ACTIVATED activated{c.button, nullptr, 0, c.sound, c.activation};
            result = Raise(c.event, &activated);
        }
        EXPECT_EQ(result, 0u);
        EXPECT_EQ(Psr(10), c.button);
        const auto posted = Posted();
        if (c.sound == 255) {
            EXPECT_TRUE(posted.empty());
            continue;
        }
        ASSERT_EQ(posted.size(), 1u);
        EXPECT_EQ(posted[0].type, PBCENGINE_MSGTYPE_BUTTON_SOUND);
        EXPECT_EQ(posted[0].code, c.sound);
        EXPECT_EQ(posted[0].p1, c.activation);
    }
    // An activation needs someone to run the button's commands.
    handle_->eventCallback = nullptr;
    // The refusal comes before any side effect: PSR 10 keeps 10 from the last row instead of
    // taking 11, and sound 4 is not queued.
    tagPE_EVENT_IG_BUTTON_ACTIVATED activated{11, nullptr, 0, 4, activation};
    EXPECT_EQ(Raise(PE_EVENT_IG_BUTTON_ACTIVATED, &activated), kFailure);
    EXPECT_EQ(Psr(10), 10u);
    EXPECT_TRUE(Posted().empty());
}

TEST_F(RelayedEvents, ButtonCommandsGoToTheNavigator) {
    tagPE_EVENT_IG_BUTTON_ACTIVATED complete{0, nullptr, 2, 255, 0};
    // The handler runs inside Raise, so the event can be checked as soon as it returns. It
    // receives the very record that was raised, not a copy.
    EXPECT_EQ(Raise(PE_EVENT_IG_ACTIVATION_COMPLETE, &complete), 0u);
    ASSERT_EQ(Events().size(), 1u);
    EXPECT_EQ(Events()[0].event, PLAYCTRL_EVENT_PROCESS_BOBJ);
    EXPECT_EQ(Events()[0].data, &complete);
    handle_->eventCallback = nullptr;
    EXPECT_EQ(Raise(PE_EVENT_IG_ACTIVATION_COMPLETE, &complete), kFailure);
    // The restore changes subtitles and reader contexts: the engine task
    // runs it, not the decoder's task that raised the time-out.
    EXPECT_EQ(Raise(PE_EVENT_IG_SELECTION_TIMEOUT, nullptr), 0u);
    // The handler was removed above, so this also shows that the time-out, unlike a completed
    // activation, does not depend on one.
    EXPECT_TRUE(Calls().empty());
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, PBCENGINE_MSGTYPE_POPUP_RESTORE);
}

TEST_F(RelayedEvents, InteractiveAudioNoticesAreRelayedWithTheirData) {
    const std::pair<u64, PLAYCTRL_EVENT> relays[] = {
        {PE_EVENT_MIXER_STREAM_GAIN, PLAYCTRL_EVENT_SOUND_GAIN},
        {PE_EVENT_MIXER_STREAM_PAN, PLAYCTRL_EVENT_SOUND_PAN},
        {PE_EVENT_SOUND_ENDED, PLAYCTRL_EVENT_SOUND_START},
        {PE_EVENT_SOUND_CLOSED, PLAYCTRL_EVENT_SOUND_END},
    };
    // The contents do not matter to the relay; the test checks that the same address arrives.
    u32 notice[4] = {1, 2, 3, 4};
    for (const auto& [event, relayed] : relays) EXPECT_EQ(Raise(event, notice), 0u);
    const auto events = Events();
    ASSERT_EQ(events.size(), 4u);
    for (size_t n = 0; n < 4; ++n) {
        EXPECT_EQ(events[n].event, relays[n].second);
        EXPECT_EQ(events[n].data, notice);
    }
    // These are mere notices, so a missing handler still gives 0. The button events fail in that
    // case because their commands would be lost.
    handle_->eventCallback = nullptr;
    for (const auto& [event, relayed] : relays) EXPECT_EQ(Raise(event, notice), 0u);
}

TEST_F(RelayedEvents, PrefillAndHoldReachTheEngineTask) {
    tagPBC_STREAM_CONTEXT& item = Item(1, 5);
    // A prefill concerns an input rather than a stream, so its context may be null; input 2
    // arrives as the message's code.
    tagPE_CONSUMER_EVENT_STREAM prefill{nullptr, 2};
    EXPECT_EQ(Raise(PE_EVENT_ASYNC_PREFILL, &prefill), 0u);
    tagPE_CONSUMER_EVENT_STREAM hold{&item, 0};
    EXPECT_EQ(Raise(PE_EVENT_BOS_HOLD, &hold), 0u);
    auto posted = Posted();
    ASSERT_EQ(posted.size(), 2u);
    EXPECT_EQ(posted[0].type, PBCENGINE_MSGTYPE_PREFILL_COMPLETE);
    EXPECT_EQ(posted[0].code, 2u);
    EXPECT_EQ(posted[1].type, PBCENGINE_MSGTYPE_BEG_STREAM);
    EXPECT_EQ(posted[1].code, reinterpret_cast<uintptr_t>(&item));
    EXPECT_EQ(posted[1].p1, 0u);
    EXPECT_EQ(posted[1].p2, 0u);
    EXPECT_EQ(posted[1].p3, 0u);
    EXPECT_EQ(posted[1].handle, &*handle_);
    // A sub-path item waiting for the main path's decode done is begun from there.
    tagPBC_STREAM_CONTEXT& sub = SubItem(5, 0, 1, 1);
    // The handle already names this context as deferred, so its hold is answered with 0 and not
    // posted. Posting here as well would begin the item twice.
    handle_->deferredSubPathContext = &sub;
    tagPE_CONSUMER_EVENT_STREAM subHold{&sub, 1};
    EXPECT_EQ(Raise(PE_EVENT_BOS_HOLD, &subHold), 0u);
    EXPECT_TRUE(Posted().empty());
    // A record without a context is a kFailure, while a missing record is a kInvalid for the
    // prefill.
    tagPE_CONSUMER_EVENT_STREAM empty{nullptr, 0};
    EXPECT_EQ(Raise(PE_EVENT_BOS_HOLD, &empty), kFailure);
    EXPECT_EQ(Raise(PE_EVENT_ASYNC_PREFILL, nullptr), kInvalid);
    // The same hold succeeded above; now it fails only because its message no longer fits in the
    // queue.
    FillQueue();
    EXPECT_EQ(Raise(PE_EVENT_BOS_HOLD, &hold), kFailure);
}

TEST_F(RelayedEvents, PresentationTimeMovesTheLocationOrThePipWindow) {
    // A value unlike any time used here, so the 5555 returned for the main path must have come
    // from the location update.
    SetScript({.locationResult = 5555});
    tagPE_ISTREAMCTRL_PTS_RECORD main{};
    main.pts = 90000;
    // Set on purpose while secondary stays 0: the report must still go to the location update, so
    // secondary alone picks the route.
    main.secondaryPip = 1;
    EXPECT_EQ(Raise(PE_EVENT_PTS, &main), 5555u);
    tagPE_ISTREAMCTRL_PTS_RECORD secondary{};
    secondary.secondary = 1;
    // The values 0 and 0xFFFFFFFF are not taken as times. Of these three reports only 135000 is
    // stored and leads to an UpdatePIP, which is why the call list below holds just one.
    for (u32 pts : {0u, 0xFFFFFFFFu, 135000u}) {
        secondary.pts = pts;
        EXPECT_EQ(Raise(PE_EVENT_PTS, &secondary), 0u);
    }
    EXPECT_EQ(handle_->asyncPipTime, 135000u);
    // Once the engine is stopped a report is accepted but ignored, so asyncPipTime stays at 135000
    // and does not move to 180000.
    handle_->engineState = PBC_STATE_STOPPED;
    secondary.pts = 180000;
    EXPECT_EQ(Raise(PE_EVENT_PTS, &secondary), 0u);
    EXPECT_EQ(handle_->asyncPipTime, 135000u);
    EXPECT_EQ(Calls(), (Strings{"UpdateLocation 90000 1 0", "UpdatePIP 0"}));
    EXPECT_EQ(Raise(PE_EVENT_PTS, nullptr), 0xFFFFFFFFu);  // the raiser keeps its time
}

TEST_F(RelayedEvents, RepeatedPresentationStartOfTheSecondDecoder) {
    // Preset so that the clearing can be seen. The main decoder's repeat must leave it at 1; the
    // second decoder's repeat sets the presenting flag and clears this one.
    handle_->secondaryDecodeDone = 1;
    tagPE_CONSUMER_EVENT_PRES_START main{0, 0, 0, nullptr};
    EXPECT_EQ(Raise(PE_EVENT_PRES_START_REPEAT, &main), 0u);
    EXPECT_EQ(handle_->secondaryVideoPresenting, 0u);
    EXPECT_EQ(handle_->secondaryDecodeDone, 1u);
    tagPE_CONSUMER_EVENT_PRES_START second{0, 0, 1, nullptr};
    EXPECT_EQ(Raise(PE_EVENT_PRES_START_REPEAT, &second), 0u);
    EXPECT_EQ(handle_->secondaryVideoPresenting, 1u);
    EXPECT_EQ(handle_->secondaryDecodeDone, 0u);
    EXPECT_EQ(Raise(PE_EVENT_PRES_START_REPEAT, nullptr), 0u);
}

// Notice 1 completes the playlist, with PLAYCTRL_EVENT_DECODER_END as the message's code. Notice 2
// is answered with 0 and posts nothing, and so is notice 1 once the engine is stopped.
TEST_F(RelayedEvents, DecoderEndCompletesThePlaylist) {
    tagPE_EVENT_STREAM_NOTICE ended{1, nullptr};
    EXPECT_EQ(Raise(PE_EVENT_STREAM_NOTICE, &ended), 0u);
    const auto posted = Posted();
    ASSERT_EQ(posted.size(), 1u);
    EXPECT_EQ(posted[0].type, PBCENGINE_MSGTYPE_PLAYLIST_COMPLETE);
    EXPECT_EQ(posted[0].code, PLAYCTRL_EVENT_DECODER_END);
    EXPECT_EQ(posted[0].p1, 0u);
    tagPE_EVENT_STREAM_NOTICE other{2, nullptr};
    EXPECT_EQ(Raise(PE_EVENT_STREAM_NOTICE, &other), 0u);
    handle_->engineState = PBC_STATE_STOPPED;
    EXPECT_EQ(Raise(PE_EVENT_STREAM_NOTICE, &ended), 0u);
    EXPECT_TRUE(Posted().empty());
    EXPECT_EQ(Raise(PE_EVENT_STREAM_NOTICE, nullptr), kInvalid);
}

// Reports of undecodable video less than 3 s apart skip 1, 2, 4 and then
// 8 s at a time; a pause of 3 s or more starts again without a skip.
TEST_F(RelayedEvents, UndecodableVideoSkipsForwardInGrowingSteps) {
    // Both in 45 kHz ticks; target is the position the callback must search to when asked at
    // playTime.
    struct Report {
        u32 playTime;
        u32 target;
    };
    // The gap is measured from the previous target, not from the previous report. Row two: 495000
    // - 450000 is 45000, under the limit of 135000, so the step is 45000 and the target 540000.
    // Row six: the gap is 134999, the step stays at 360000, and 1313999 + 360000 gives 1673999. In
    // the last row the gap is exactly 135000, which already starts again.
    const Report reports[] = {
        {450000, 450000},             // far from the last skip: no step yet
        {495000, 540000},             // 1 s later: 1 s on
        {549000, 639000},             // 2 s
        {639000, 819000},             // 4 s
        {819000, 1179000},            // 8 s
        {1179000 + 134999, 1673999},  // still 8 s, the most
        {1673999 + 135000, 1808999},  // 3 s without a report: back to none
    };
    tagPE_EVENT_STREAM_NOTICE video{4, nullptr};
    for (const Report& r : reports) {
        SCOPED_TRACE(r.playTime);
        // Clears only the doubles. The last target and the step live in the code under test and
        // carry over from row to row, so the rows work only in this order.
        Reset();
        SetScript({.playTime = r.playTime});
        EXPECT_EQ(Raise(PE_EVENT_STREAM_NOTICE, &video), 0u);
        // A search is made even when the step is zero; its target is then the play time itself.
        EXPECT_EQ(Calls(), (Strings{"TimeSearch " + std::to_string(r.target) + " 0"}));
    }
}

}  // namespace
}  // namespace pecb
