// The BDAV consumer's pre-clip record: which decoder of which input gets
// which time-stamp management for each transition code, connection
// condition and play rate, and the announcement of the clip (from in-time 0
// for connection condition 6).
#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "bdav_consumer_rig.h"
#include "pe/pe_consumer_bdrom/pe_consumer_bdrom_flags.h"
#include "unit/pe/pe_consumer_bdrom/transitions_rig.h"

namespace bdavrig {
namespace {

using bdtrans::PreClipRecord;
using bdtrans::Rate;
using bdtrans::TsmCalls;
using standin::decode::TsmCall;

constexpr TsmCall kLocked{true, true, 1, 1};
constexpr TsmCall kFollow{true, true, 2, 1};
constexpr TsmCall kAudio{true, false, 1, 1};
constexpr u32 kUntouched = 7;  // fTBSS before each case

// The calls from `from` on, as {enable, flag, mode, value}.
std::vector<std::array<u32, 4>> Fields(const std::vector<TsmCall>& calls, size_t from = 0) {
    std::vector<std::array<u32, 4>> out;
    for (size_t i = from; i < calls.size(); ++i)
        out.push_back({calls[i].enable, calls[i].flag, calls[i].discontinuity_mode, calls[i].value});
    return out;
}

class BdavPreClip : public BdavConsumerTest {
protected:
    // processInfo on the calling task, as the data task calls it.
    u32 ProcessInfo(u32 input, const std::vector<u8>& record, void* context) {
        cPEStreamMessage message{};
        message.infoFlag = 1;
        message.context = context;
        message.payload = rig->MakePayload(record);
        const u32 result = rig->Consumer(input).processInfo(&message);
        OS_TaskLock();
        globalPayloadManager->ReleasePayload(message.payload);
        OS_TaskUnlock();
        return result;
    }
};

TEST_F(BdavPreClip, TimeStampSwitchesByInputCodeConnectionAndRate) {
    struct Case {
        const char* what;
        u32 input;
        u8 code;
        u8 connection;
        _tagPE_ISTREAMCTRL_PLAYRATE rate;
        std::vector<TsmCall> calls;  // on the input's decoder
        u32 tbss;
        u32 announcedIn;
    };
    const auto normal = Rate(0, 1000);
    const Case cases[] = {
        {"input 0, code 0", 0, 0, 1, normal, {kLocked}, 0, 9000},
        {"input 0, code 1", 0, 1, 0, normal, {kLocked}, 0, 9000},
        {"input 0, code 2", 0, 2, 1, normal, {kFollow}, 1, 9000},
        {"input 0, code 3: nothing", 0, 3, 1, normal, {}, kUntouched, 9000},
        {"input 0, code 7: nothing", 0, 7, 0, normal, {}, kUntouched, 9000},
        {"input 1, any code: its audio", 1, 5, 2, normal, {kAudio}, 0, 9000},
        {"input 1, code 2", 1, 2, 0, normal, {kAudio}, 0, 9000},
        {"connection 3 joins seamlessly", 0, 1, 3, normal, {}, kUntouched, 9000},
        {"connection 6 announces from 0", 0, 1, 6, normal, {}, kUntouched, 0},
        {"fast forward", 0, 2, 1, Rate(0, 2000), {}, kUntouched, 9000},
        {"backward at normal speed: the direction is not looked at",
         0,
         2,
         1,
         Rate(1, 1000),
         {kFollow},
         1,
         9000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // A clip announced waits for the one before it to start: one clip per rig.
        rig.reset();
        Make();
        bdvd_decode* mine = rig->OpenDecoder(bdvd_decode_primary);
        bdvd_decode* other = rig->OpenDecoder(bdvd_decode_secondary);
        fTBSS = kUntouched;
        cPEConsumer_BDAV& target = rig->Consumer(c.input);
        // The slot the table names for the input (video on input 0, audio on
        // input 1) holds the primary decoder, the other slot the secondary.
        target.m_hVideoDecoder = c.input == 0 ? mine : other;
        target.m_hAudioDecoder = c.input == 0 ? other : mine;
        target.SetPlayRate(c.rate);
        const size_t mineBefore = TsmCalls(bdvd_decode_primary).size();
        const size_t otherBefore = TsmCalls(bdvd_decode_secondary).size();
        const u32 clipsBefore = target.m_ClipId.load();
        int context = 0;

        EXPECT_EQ(ProcessInfo(c.input, PreClipRecord(c.code, c.connection, 9000, 540000), &context),
                  PE_SUCCESS);

        EXPECT_EQ(Fields(TsmCalls(bdvd_decode_primary), mineBefore), Fields(c.calls));
        EXPECT_EQ(TsmCalls(bdvd_decode_secondary).size(), otherBefore)
            << "the other slot's decoder is left alone";
        EXPECT_EQ(fTBSS.load(), c.tbss);
        EXPECT_EQ(target.m_ClipId.load() - clipsBefore, 1u) << "every clip is announced";
        EXPECT_EQ(target.m_CurrentClip.start, c.announcedIn);
        EXPECT_EQ(target.m_CurrentClip.stop, 540000u);
        EXPECT_EQ(target.m_CurrentClip.context, &context);
    }
    fTBSS = 0;
}

// Other records, and a pre-clip record shorter than its fields, change and
// announce nothing and still answer 0.
TEST_F(BdavPreClip, OtherAndShortRecordsAreDropped) {
    Make();
    cPEConsumer_BDAV& c = rig->Consumer();
    const u32 clipsBefore = c.m_ClipId.load();
    std::vector<u8> fonts = PreClipRecord(1, 0, 100, 200);
    fonts[0] = 1;
    std::vector<u8> cut = PreClipRecord(1, 0, 100, 200);
    cut.resize(cut.size() - 1);
    for (const auto& record : {fonts, cut, std::vector<u8>{2, 0}})
        EXPECT_EQ(ProcessInfo(0, record, nullptr), PE_SUCCESS);
    EXPECT_EQ(c.m_ClipId.load(), clipsBefore);
}

}  // namespace
}  // namespace bdavrig
