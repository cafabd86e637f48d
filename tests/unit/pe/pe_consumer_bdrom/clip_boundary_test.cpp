// The BD-ROM consumer at begin and end of stream: the preloads of inputs 2
// and 3 complete a pending prefill (an event only when nobody waits for it),
// the font record's checks, and which inputs meet at the rendezvous.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_records.h"
#include "unit/pe/pe_consumer_bdrom/transitions_rig.h"

namespace bdtrans {
namespace {

using BdromClipBoundaryTest = BdromTransitionsTest;

// Each test builds a BD-ROM consumer with the rig's Make, brings it to a stream or clip boundary,
// and judges it by its events, return values or elapsed time. The prefill test goes through the
// message queue and so has to wait for the end-of-stream event, while the others call the consumer
// or the font list parser directly and can check at once. Tests that loop over inputs drop the
// consumer after each case, and the rendezvous flags, being global, are cleared before the next
// one.
TEST_F(BdromClipBoundaryTest, PreloadEndCompletesThePrefill) {
    struct Case {
        const char* what;
        _tagPE_ISTREAMCTRL_INPUT input;
        bool waiting;
    };
    const Case cases[] = {
        {"IG, asynchronous", PE_ISTREAMCTRL_INPUT_IG, false},
        {"IG, a caller waits", PE_ISTREAMCTRL_INPUT_IG, true},
        {"text subtitles, asynchronous", PE_ISTREAMCTRL_INPUT_TS, false},
        {"text subtitles, a caller waits", PE_ISTREAMCTRL_INPUT_TS, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Make(c.input);
        int context = 0;
        SendMarker(true, false, &context);
        SendMarker(false, true, &context);
        const u64 start = OS_GetTicks64();
        // Both markers are queued before the prefill is requested. With 1 as first argument the
        // call returns only when the preload is over, so the flag is checked right after it
        // without polling; with 0 completion shows up later as an event.
        EXPECT_EQ(consumer->Prefill(c.waiting ? 1 : 0, &context), PE_SUCCESS);
        if (c.waiting) {
            EXPECT_EQ(consumer->m_bPrefilling.load(), 0u) << "the waiting caller is released";
        }
        // End of stream is the last event expected, so once it is there the prefill events can be
        // counted without a further wait.
        ASSERT_TRUE(pectest::WaitFor([&] { return !Events().Of(PE_EVENT_END_OF_STREAM).empty(); }));
        EXPECT_EQ(consumer->m_bPrefilling.load(), 0u);

        const auto prefills = Events().Of(PE_EVENT_ASYNC_PREFILL);
        ASSERT_EQ(prefills.size(), c.waiting ? 0u : 1u);
        if (!c.waiting) {
            // The event carries no context, although both the markers and the Prefill call were
            // given one.
            EXPECT_EQ(prefills[0].context, nullptr);
            EXPECT_EQ(prefills[0].input, static_cast<u32>(c.input));
        }
        const auto events = Events().Events();
        ASSERT_FALSE(events.empty());
        EXPECT_EQ(events.front(), PE_EVENT_BEG_OF_STREAM);
        EXPECT_EQ(events.back(), PE_EVENT_END_OF_STREAM)
            << "the preload completes before the end is reported";
        // Ticks are microseconds, so 100'000 is 100 ms. Only a lower bound is checked, which a
        // slow machine cannot break.
        if (c.input == PE_ISTREAMCTRL_INPUT_IG) {
            EXPECT_GE(Events().Of(PE_EVENT_END_OF_STREAM)[0].ticks - start, 100'000u)
                << "the IG preload settles for 100 ms";
        }
        Drop();
    }
}

TEST_F(BdromClipBoundaryTest, EndOfStreamWithoutPrefillRaisesNoPrefillEvent) {
    Make(PE_ISTREAMCTRL_INPUT_TS);
    consumer->m_bPrefilling = 0;
    consumer->ProcessEndOfStream(nullptr);
    EXPECT_TRUE(Events().Of(PE_EVENT_ASYNC_PREFILL).empty());
    EXPECT_EQ(Events().Of(PE_EVENT_END_OF_STREAM).size(), 1u);
}

TEST_F(BdromClipBoundaryTest, FontListMustFitItsRecordAndNameFileNumbers) {
    Make(PE_ISTREAMCTRL_INPUT_TS);
    struct Case {
        const char* what;
        std::vector<u8> record;
        bool taken;
    };
    // The count still says 2, but the second identifier has lost its last character.
    std::vector<u8> cut = FontRecord(2, {"00001", "00002"});
    cut.pop_back();
    // Nothing follows the count in a record without fonts, so removing the last byte cuts into the
    // count itself.
    std::vector<u8> noCount = FontRecord(0, {});
    noCount.pop_back();
    const Case cases[] = {
        {"two fonts", FontRecord(2, {"00001", "00002"}), true},
        {"no font", FontRecord(0, {}), true},
        {"count past the record", FontRecord(3, {"00001", "00002"}), false},
        {"last identifier cut", cut, false},
        {"identifier with a path in it", FontRecord(1, {"../00"}), false},
        {"identifier with a letter", FontRecord(2, {"00001", "0000A"}), false},
        {"record ends before the count", noCount, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        cPayload* payload = rig->MakePayload(c.record);
        const u8* list = PeBdromFontList(payload);
        EXPECT_EQ(list != nullptr, c.taken);
        if (list) {
            EXPECT_EQ(list, payload->rd_ptr() + 12) << "the list the decoder takes starts at the count";
        }
        // The list points into the payload's memory, so it has to be compared before the payload
        // is released.
        OS_TaskLock();
        globalPayloadManager->ReleasePayload(payload);
        OS_TaskUnlock();
        if (!c.taken) {
            EXPECT_EQ(ProcessInfo(c.record), PE_FAILURE);
        }
    }
}

TEST_F(BdromClipBoundaryTest, OnlyInputsZeroAndOneMeetAndOnlyWhileStereoIsOn) {
    struct Case {
        const char* what;
        _tagPE_ISTREAMCTRL_INPUT input;
        bool stereo;
        bool waits;
    };
    const Case cases[] = {
        {"input 0, 2D", PE_ISTREAMCTRL_INPUT_MAIN, false, false},
        {"input 1, 2D", PE_ISTREAMCTRL_INPUT_PG, false, false},
        {"input 2, stereo", PE_ISTREAMCTRL_INPUT_IG, true, false},
        {"input 3, stereo", PE_ISTREAMCTRL_INPUT_TS, true, false},
        {"input 0, stereo", PE_ISTREAMCTRL_INPUT_MAIN, true, true},
        {"input 1, stereo", PE_ISTREAMCTRL_INPUT_PG, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTransitionFlags();
        fSyncSSOn = c.stereo;
        Make(c.input, false);
        consumer->m_Input = c.input;
        cPEConsumer_BDROM* target = consumer;
        // No second view ever arrives in this test, so a consumer that waits at the rendezvous
        // gets out only through this flush after 200 ms.
        later.After(200, [target] { target->m_bFlushing = 1; });
        const u64 start = OS_GetTicks64();
        consumer->syncSS(fSyncSSPostclip);
        // Input 1 in stereo returns after the flush, at 200'000 microseconds or later, which
        // matches waits being true; input 2 returns at once, and the comparison gives false as
        // expected.
        EXPECT_EQ(OS_GetTicks64() - start >= 200'000u, c.waits);
        EXPECT_FALSE(fSyncSSPostclip.load());
        Drop();
    }
}

}  // namespace
}  // namespace bdtrans
