// The power calls on the real clock while the CEC task, the display task and
// the platform's HDMI callbacks work on their own threads: the drowsy state's
// re-installation of the CEC cable callbacks under the CEC mutex, the dark
// and full-power entries with the PTS monitor, and the interrupt switch's
// wait while CEC is busy, with the TV plugged in and out meanwhile.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "decoder/standin_hdmi.h"
#include "decoder/standin_power.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/power/pe_iconfig_power.h"
#include "rigs/pe_config_env.h"
#include "util/env.h"

namespace {

std::vector<u8> Edid(const std::string& name) {
    const auto path = std::filesystem::path(METANAV_TEST_DATA_DIR) / "edid" / name;
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

void HostCecCallback(void*, _tagCEC_EVENT_TYPE, _tagCEC_MESSAGE*) {}

TEST(PowerThreads, StateChangesRaceTheCecAndHotPlugTasksCleanly) {
    PeConfigEnv env;
    standin::hdmi::SetTvEdid(Edid("tv_1080p.edid"));
    standin::hdmi::Plug();
    PeConfigEnv::Options o;
    o.env = {{"bdvd_show_av_pts", "1"}, {"pe_play_silence_at_startup", "y"}};
    ASSERT_TRUE(env.Up(o));
    ASSERT_EQ(PEiConfigureInstallCECEventCallback(env.pe(), HostCecCallback, nullptr), PE_SUCCESS);

    for (int round = 0; round < 4; ++round) {
        if (round % 2) {
            standin::hdmi::Unplug();
        } else {
            standin::hdmi::Plug();
        }
        EXPECT_EQ(PEiConfigureEnterDrowsyState(env.pe(), 3), PE_SUCCESS);
        EXPECT_EQ(PEiConfigureEnableDisableInterrupts(env.pe(), 0), PE_SUCCESS);
        EXPECT_EQ(PEiConfigureEnableDisableInterrupts(env.pe(), 1), PE_SUCCESS);
        EXPECT_EQ(PEiConfigureEnterDarkState(env.pe()), PE_SUCCESS);
        EXPECT_EQ(PEiConfigureEnterFullPowerState(env.pe()), PE_SUCCESS);
    }
    EXPECT_TRUE(standin::power::InterruptsOn());
    const auto settings = standin::hdmi::Settings();
    EXPECT_EQ(settings.cec_connect, &peiConfigCECConnect_cb);
    EXPECT_EQ(settings.cec_connect_context, env.config());

    env.Down();
    env.ExpectNothingLeft();
    (void)EnvUnset("bdvd_show_av_pts");
}

}  // namespace
