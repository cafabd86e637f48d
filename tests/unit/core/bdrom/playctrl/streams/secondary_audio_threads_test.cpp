// Secondary audio while pip/'s playlist plays: its secondary audio (0x1A00
// on the synchronous sub path) admits only primary audio 1, and is chosen
// anew whenever the primary audio changes.
#include <atomic>

#include "doubles/next_symbol.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_feature.h"

namespace pbcplay {
namespace {

constexpr u16 kSecondaryAudioPid = 0x1A00;
// The secondary audio PIDs stream control was asked to demultiplex, and how often.
std::atomic<u32> g_secondaryAdds{0};
std::atomic<u32> g_lastSecondaryPid{0};

class SecondaryAudio : public PlaylistTest {
protected:
    std::string Tree() const override { return TreePath("pip"); }

    std::vector<u32> Values(u32 event) const {
        std::vector<u32> out;
        for (const Report& r : reports_.Of(Report::PlayCtrl, event)) out.push_back(r.value);
        return out;
    }
};

// With nothing in force (the registers say no primary and no secondary
// audio), giving the primary audio back brings the secondary audio that
// goes with it: PSR 14 and the secondary audio decoder follow.
TEST_F(SecondaryAudio, IsChosenAgainAfterAnAudioChange) {
    // Secondary video 1 and its audio shown.
    ASSERT_EQ(PbcRegSetPSR(14, 0xC0000101), 0);
    ASSERT_EQ(PlayCtrlPlayPLPlayItem(1, 0), 0);
    ASSERT_TRUE(WaitUntil([&] { return (Psr(7) & 0xFFFF) == 0 && Psr(8) != 0xFFFFFFFF; }, 60000)) << Story();
    ASSERT_EQ(Psr(14) & 0xFF, 1u);

    ASSERT_EQ(PlayCtrlSetPSR(1, (Psr(1) & ~0xFFu) | 0xFF), 0);
    ASSERT_EQ(PlayCtrlSetPSR(14, (Psr(14) & ~0xFFu) | 0xFF), 0);
    reports_.Clear();
    g_secondaryAdds = 0;
    ASSERT_EQ(PlayCtrlAudioChange(1), 0);
    EXPECT_EQ(Psr(1) & 0xFF, 1u);
    EXPECT_EQ(Psr(14) & 0xFF, 1u);
    EXPECT_EQ(Values(PLAYCTRL_EVENT_AUDIO_CHANGE), std::vector<u32>{1});
    EXPECT_EQ(Values(PLAYCTRL_EVENT_SECONDARY_AUDIO_CHANGE), std::vector<u32>{1});
    // The codes in order: the secondary audio follows the primary.
    const std::vector<u32> codes = reports_.PlayCtrlCodes();
    EXPECT_LT(Find(codes, PLAYCTRL_EVENT_AUDIO_CHANGE), Find(codes, PLAYCTRL_EVENT_SECONDARY_AUDIO_CHANGE));
    EXPECT_EQ(g_secondaryAdds.load(), 1u);
    EXPECT_EQ(g_lastSecondaryPid.load(), kSecondaryAudioPid);
}

}  // namespace
}  // namespace pbcplay

extern "C" i32 PEiStreamCtrlDemuxAddSecondaryAudioTS(void* pe, u32 pid, _tagPE_ISTREAMCTRL_INPUT input,
                                                     _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                                     const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes,
                                                     _tagPE_ISTREAMCTRL_SYNC_MODE syncMode, u32 syncValue) {
    using Real = i32 (*)(void*, u32, _tagPE_ISTREAMCTRL_INPUT, _tagPE_ISTREAMCTRL_AUDIO_TYPE,
                         const _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES*, _tagPE_ISTREAMCTRL_SYNC_MODE, u32);
    static const Real real = NextSymbol<Real>("PEiStreamCtrlDemuxAddSecondaryAudioTS");
    pbcplay::g_lastSecondaryPid = pid;
    ++pbcplay::g_secondaryAdds;
    return real(pe, pid, input, type, attributes, syncMode, syncValue);
}
