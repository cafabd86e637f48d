// The BD-ROM consumer's pre-clip record: which decoders get which
// time-stamp management for each transition code, connection condition and
// play rate, when the clip is announced, and the wait of transition code 4
// for the main presentation.
#include <gtest/gtest.h>

#include <vector>

#include "unit/pe/pe_consumer_bdrom/transitions_rig.h"

namespace bdtrans {
namespace {

using standin::decode::TsmCall;

constexpr TsmCall kLocked{true, true, 1, 1};
constexpr TsmCall kFollow{true, true, 2, 1};
constexpr TsmCall kUnflagged{true, false, 1, 1};
// The table expects 0 or 1 wherever fTBSS is written, so 7 tells a case that leaves it alone from
// one that writes 0.
constexpr u32 kUntouched = 7;  // fTBSS before each case

// Number and order count as well as the fields: a decoder expected to stay untouched is compared
// with an empty list, so a single stray call fails the case.
bool Same(const std::vector<TsmCall>& a, const std::vector<TsmCall>& b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].enable != b[i].enable || a[i].flag != b[i].flag ||
            a[i].discontinuity_mode != b[i].discontinuity_mode || a[i].value != b[i].value)
            return false;
    return true;
}

// With five calls logged and from at 4, only the fifth is returned. The clamp gives an empty list
// when the log is shorter than from, instead of an iterator past its end.
std::vector<TsmCall> Since(const std::vector<TsmCall>& all, size_t from) {
    return {all.begin() + static_cast<std::ptrdiff_t>(std::min(from, all.size())), all.end()};
}

// Which stand-in decoder stands in the consumer's decoder slots.
enum Slots { kVideoAndSecondaryVideo, kVideoAndSecondaryAudio, kSecondaryVideoOverAudio };

using BdromPreClipTest = BdromTransitionsTest;

TEST_F(BdromPreClipTest, TimeStampSwitchesFollowCodeConnectionAndRate) {
    struct Case {
        const char* what;
        _tagPE_ISTREAMCTRL_INPUT input;
        u8 code;
        u8 connection;
        _tagPE_ISTREAMCTRL_PLAYRATE rate;
        Slots slots;
        std::vector<TsmCall> primary;    // decoder 1
        std::vector<TsmCall> secondary;  // decoder 2
        u32 tbss;
        bool announced;
    };
    // The first argument is the direction, 0 forward and 1 backward, and the second the speed,
    // with 1000 as normal. The rows at any other rate expect no decoder call and an untouched
    // fTBSS, but still an announced clip.
    const auto normal = Rate(0, 1000);
    const Case cases[] = {
        {"code 1, secondary video", 0, 1, 1, normal, kVideoAndSecondaryVideo, {kLocked}, {kLocked}, 0, true},
        {"code 1, secondary audio follows",
         0,
         1,
         0,
         normal,
         kVideoAndSecondaryAudio,
         {kLocked},
         {kFollow},
         0,
         true},
        {"code 2, secondary video", 0, 2, 1, normal, kVideoAndSecondaryVideo, {kFollow}, {kLocked}, 1, true},
        {"code 2, secondary audio", 0, 2, 0, normal, kVideoAndSecondaryAudio, {kFollow}, {kLocked}, 1, true},
        {"code 3 leaves the secondary alone",
         0,
         3,
         1,
         normal,
         kVideoAndSecondaryVideo,
         {kUnflagged},
         {},
         0,
         true},
        {"code 7 only the secondary", 0, 7, 0, normal, kVideoAndSecondaryAudio, {}, {kLocked}, 0, true},
        {"code 7, secondary video wins over secondary audio",
         0,
         7,
         1,
         normal,
         kSecondaryVideoOverAudio,
         {},
         {kLocked},
         0,
         true},
        {"code 4 on input 0 announces after the wait",
         0,
         4,
         1,
         normal,
         kVideoAndSecondaryVideo,
         {},
         {},
         0,
         true},
        {"code 4 on input 1 only waits", 1, 4, 1, normal, kVideoAndSecondaryVideo, {}, {}, 0, false},
        {"code 4 on input 1, seamless: announced",
         1,
         4,
         5,
         normal,
         kVideoAndSecondaryVideo,
         {},
         {},
         kUntouched,
         true},
        {"code 8 announces nothing", 0, 8, 0, normal, kVideoAndSecondaryVideo, {}, {}, kUntouched, false},
        {"code 5 changes nothing", 0, 5, 1, normal, kVideoAndSecondaryVideo, {}, {}, kUntouched, true},
        {"seamless connection", 0, 1, 2, normal, kVideoAndSecondaryVideo, {}, {}, kUntouched, true},
        {"fast forward", 0, 2, 1, Rate(0, 2000), kVideoAndSecondaryVideo, {}, {}, kUntouched, true},
        {"backward at normal speed",
         0,
         2,
         1,
         Rate(1, 1000),
         kVideoAndSecondaryVideo,
         {},
         {},
         kUntouched,
         true},
        {"slow motion", 0, 1, 0, Rate(0, 500), kVideoAndSecondaryAudio, {}, {}, kUntouched, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTransitionFlags();
        fTBSS = kUntouched;
        // The main presentation counts as started, so the code 4 rows get through their wait at
        // once; ProcessInfo runs on this thread and would otherwise block the test. It has to be
        // set after the flags are cleared.
        fMainStarted = 1;
        Make(c.input);
        cPEConsumer_BDROM& target = *consumer;
        // The decoder expected to be called sits in the secondary video slot and the other in the
        // secondary audio slot, so a call on the wrong slot shows up in the primary's log.
        if (c.slots == kSecondaryVideoOverAudio) {
            target.m_hSecondaryVideoDecoder = Secondary();
            target.m_hSecondaryAudioDecoder = Primary();
        } else {
            target.m_hVideoDecoder = Primary();
            (c.slots == kVideoAndSecondaryVideo ? target.m_hSecondaryVideoDecoder
                                                : target.m_hSecondaryAudioDecoder) = Secondary();
        }
        target.SetPlayRate(c.rate);
        // The baselines are taken after the slots and the play rate are set, so that calls caused
        // by this setup are not charged to the record.
        const size_t primaryBefore = TsmCalls(bdvd_decode_primary).size();
        const size_t secondaryBefore = TsmCalls(bdvd_decode_secondary).size();
        const u32 clipsBefore = target.m_ClipId.load();
        int context = 0;

        EXPECT_EQ(ProcessInfo(PreClipRecord(c.code, c.connection, 9000, 540000), &context), PE_SUCCESS);

        EXPECT_TRUE(Same(Since(TsmCalls(bdvd_decode_primary), primaryBefore), c.primary));
        EXPECT_TRUE(Same(Since(TsmCalls(bdvd_decode_secondary), secondaryBefore), c.secondary));
        EXPECT_EQ(fTBSS.load(), c.tbss);
        // The counter goes up by one for an announced clip and stays put otherwise, which is how
        // the code 8 row shows that nothing was announced.
        EXPECT_EQ(target.m_ClipId.load() - clipsBefore, c.announced ? 1u : 0u);
        if (c.announced) {
            EXPECT_EQ(target.m_CurrentClip.start, 9000u);
            EXPECT_EQ(target.m_CurrentClip.stop, 540000u);
            EXPECT_EQ(target.m_CurrentClip.context, &context);
        }
        Drop();
    }
}

TEST_F(BdromPreClipTest, CodeFourWaitsForTheMainPresentation) {
    Make(PE_ISTREAMCTRL_INPUT_MAIN);
    consumer->SetPlayRate(Rate(0, 1000));
    u64 announcedAt = 0;
    later.After(300, [] { fMainStarted = 1; });
    const u64 start = OS_GetTicks64();
    // The call blocks this thread until the delayed task sets fMainStarted, so its return cannot
    // come before 300'000 microseconds have passed.
    EXPECT_EQ(ProcessInfo(PreClipRecord(4, 0, 100, 200)), PE_SUCCESS);
    announcedAt = OS_GetTicks64();
    EXPECT_GE(announcedAt - start, 300'000u) << "announced before the main presentation started";
    EXPECT_EQ(consumer->m_CurrentClip.start, 100u);
}

// On the data task, which sees a flush before its loop clears it.
TEST_F(BdromPreClipTest, WaitsEndOnFlushAndAbort) {
    struct Case {
        const char* what;
        // A pointer to member lets one loop body raise either the flush or the abort flag.
        std::atomic<u32> cPEConsumer::*flag;
        bool dependent;  // input 1 at a rendezvous, else input 0 waiting for the main presentation
    };
    const Case cases[] = {
        {"main presentation, flush", &cPEConsumer::m_bFlushing, false},
        {"main presentation, abort", &cPEConsumer::m_bAbortSend, false},
        {"rendezvous, flush", &cPEConsumer::m_bFlushing, true},
        {"rendezvous, abort", &cPEConsumer::m_bAbortSend, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ClearTransitionFlags();
        // Stereo on makes input 1 wait at the rendezvous with a code 1 record; with stereo off,
        // input 0 gets code 4 and waits for a main presentation that nothing here starts.
        fSyncSSOn = c.dependent;
        Make(c.dependent ? PE_ISTREAMCTRL_INPUT_PG : PE_ISTREAMCTRL_INPUT_MAIN);
        cPEConsumer_BDROM* target = consumer;
        consumer->SetPlayRate(Rate(0, 1000));
        consumer->m_ConsumerState = 4;
        const u64 start = OS_GetTicks64();
        later.After(500, [target, &c] { (target->*c.flag) = 1; });
        SendInfo(PreClipRecord(c.dependent ? 1 : 4, 0, 100, 200));
        // The flag is raised at 500 ms, so a look at about 250 ms finds the consumer still in its
        // wait.
        OS_TaskDelayMsec(250);
        if (c.dependent) {
            EXPECT_TRUE(fSyncSSPreclip.load()) << "waiting for the other view";
        } else {
            EXPECT_EQ(consumer->m_ClipId.load(), 0u) << "waiting for the main presentation";
        }
        // Done: the clip announced and the rendezvous flag clear again.
        ASSERT_TRUE(
            pectest::WaitFor([&] { return consumer->m_ClipId.load() == 1 && !fSyncSSPreclip.load(); }));
        // A wait cut short by flush or abort still ends in an announced clip, but not before the
        // flag was raised at 500 ms.
        EXPECT_GE(OS_GetTicks64() - start, 500'000u);
        // The delayed function refers to this case and to the consumer, so it must have finished
        // before the consumer is dropped and the loop moves on.
        later.Join();
        consumer->m_bAbortSend = 0;
        consumer->m_ConsumerState = 2;
        Drop();
    }
}

TEST_F(BdromPreClipTest, RecordsShortOfTheirFieldsAreRefused) {
    Make(PE_ISTREAMCTRL_INPUT_MAIN);
    consumer->m_hVideoDecoder = Primary();
    consumer->SetPlayRate(Rate(0, 1000));
    std::vector<u8> record = PreClipRecord(1, 0, 100, 200);
    // Fifteen bytes still include the type word, so the record is recognised and then refused for
    // its missing fields.
    record.resize(15);
    EXPECT_EQ(ProcessInfo(record), PE_FAILURE);
    // At this rate a complete code 1 record would have switched the primary decoder; the refusal
    // comes before any decoder or clip is touched.
    EXPECT_TRUE(TsmCalls(bdvd_decode_primary).empty());
    EXPECT_EQ(consumer->m_ClipId.load(), 0u);
    // Without its type word the record is nothing to act on.
    EXPECT_EQ(ProcessInfo({2, 0}), PE_SUCCESS);
    // Success here means ignored: the two-byte record leaves the clip counter at 0 just as the
    // refused one did.
    EXPECT_EQ(consumer->m_ClipId.load(), 0u);
}

}  // namespace
}  // namespace bdtrans
