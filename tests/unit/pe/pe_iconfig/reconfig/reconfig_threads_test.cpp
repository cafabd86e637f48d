// Hot-plug callbacks racing the host's re-configurations: a task plugs and
// pulls TVs (the stand-in calls back on its own task, the display task runs
// the handlers) while the test thread changes the source format and the
// blanking. Nothing deadlocks, the hot-plug events alternate as the sink
// comes and goes, and the outputs settle on the last TV un-muted.
#include <atomic>
#include <string>
#include <vector>

#include "pe/pe_iconfig/hdmi/pe_iconfig_edid.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "reconfig_fixture.h"

namespace reconfig_test {
namespace {

constexpr int kCycles = 20;

struct Plugger {
    std::vector<u8> tvA;
    std::vector<u8> tvB;
    std::atomic<bool> done{false};

    static u32 Entry(void* self) {
        auto* p = static_cast<Plugger*>(self);
        for (int i = 0; i < kCycles; ++i) {
            standin::hdmi::SetTvEdid(i % 2 ? p->tvB : p->tvA);
            standin::hdmi::Plug();
            OS_TaskDelayMsec(3 + i % 3);
            standin::hdmi::Unplug();
            OS_TaskDelayMsec(2 + i % 2);
        }
        standin::hdmi::SetTvEdid(p->tvA);
        standin::hdmi::Plug();
        p->done = true;
        return 0;
    }
};

using ReconfigThreads = ReconfigFixture;

TEST_F(ReconfigThreads, HotplugCallbacksRaceHostReconfigurations) {
    ASSERT_EQ(PEiConfigureSetVideoOutput(pe(), PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO), PE_SUCCESS);
    SetDecoderRunning(true);

    Plugger plugger;
    plugger.tvA = Edid("tv_1080p.edid");
    plugger.tvB = Edid("tv_720p.edid");
    const u32 task = OS_TaskSpawnParam("test_plugger", 128, 64 * 1024, &Plugger::Entry, &plugger, 0);
    ASSERT_NE(task, 0u);
    ASSERT_NE(task, 0xFFFFFFFFu);

    const _tagPE_ICONFIGURE_VIDEO_FORMAT sources[] = {PE_ICONFIGURE_VIDEO_FORMAT_1080P_50,
                                                      PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976,
                                                      PE_ICONFIGURE_VIDEO_FORMAT_1080P_29_97};
    for (u32 i = 0; !plugger.done; ++i) {
        EXPECT_EQ(PEiConfigureSetSrcVideoFormat(pe(), sources[i % 3]), PE_SUCCESS);
        EXPECT_EQ(PEiConfigureBlankVideoOutput(pe(), i % 2), PE_SUCCESS);
        OS_TaskDelayMsec(1);
    }
    ASSERT_EQ(OS_TaskJoin(task), 0);
    (void)OS_TaskDelete(task);
    EXPECT_EQ(PEiConfigureBlankVideoOutput(pe(), 0), PE_SUCCESS);
    EXPECT_EQ(PEiConfigureSetSrcVideoFormat(pe(), PE_ICONFIGURE_VIDEO_FORMAT_1080P_23_976), PE_SUCCESS);

    // The display task catches up with the last plug: its event is the last
    // of them, sent once the output is re-configured for the TV.
    const auto hotplugs = [this] {
        std::vector<u32> connected;
        for (const Event& e : events_.all())
            if (e.code == PE_EVENT_HDMI_HOTPLUG) connected.push_back(e.txInfo.connected);
        return connected;
    };
    ASSERT_TRUE(WaitUntil([this] {
        _tagPE_ICONFIGURE_HDMI_TX_INFO info{};
        return PEiConfigureGetHDMITXInfo(pe(), &info) == PE_SUCCESS && info.connected == 1 &&
               h()->hdmiState.load() == PE_ICONFIG_HDMI_STATE_CONNECTED && Display0().hdmi != nullptr;
    }));
    (void)WaitUntil([&] { return hotplugs().size() >= 2u * kCycles + 1; });
    // That re-configuration armed the last un-mute timer; it runs out.
    ASSERT_TRUE(WaitUntil(
        [this] { return h()->unmuteTimerPending.load() == 0 && DisplaysUnmuted() && !AudioMuted(); }));

    // Each accepted change of the sink is one event; they alternate.
    const std::vector<u32> connected = hotplugs();
    ASSERT_EQ(connected.size(), 2u * kCycles + 1) << "a change of the sink lost or doubled";
    for (size_t i = 0; i < connected.size(); ++i)
        EXPECT_EQ(connected[i], i % 2 == 0 ? 1u : 0u) << "event " << i;
    EXPECT_EQ(connected.back(), 1u);

    EXPECT_EQ(Display0().format, bdvd_video_format_1080p60);
    EXPECT_TRUE(DisplaysUnmuted());
    EXPECT_FALSE(AudioMuted());
}

}  // namespace
}  // namespace reconfig_test
