// The engine as a host sees it: the boot cycle through the power states,
// discs and USB media coming and going, and the status events that report it,
// in the order the host receives them.
#include <gtest/gtest.h>

#include <fstream>
#include <string>
#include <vector>

#include "core/metanav/engine/metanav.h"
#include "drive/drive_control.h"
#include "engine/engine_scenario.h"
#include "ntfy/ntfy.h"
#include "streaming/filereader/scanner.h"

namespace {

using scenario::Fixture;

// No navigation is stopped at the end and nothing is presented: the scenarios
// are the power states and the media.
class EngineScenario : public scenario::EngineScenario {
protected:
    EngineScenario() : scenario::EngineScenario(/*presents=*/false) {}
    void BeforeUp() override { cds::Scanner::Create(); }
    void StopNavigation() override {}
    void AfterDown() override {
        cds::Scanner::Destroy();
        NtfyReset();
    }

    // The events from `from` on, as {type, p1, p2}.
    std::vector<std::vector<uintptr_t>> EventsFrom(size_t from) const {
        std::vector<std::vector<uintptr_t>> out;
        const auto events = env_.Events();
        for (size_t i = from; i < events.size(); ++i)
            out.push_back({events[i].type, events[i].p1, events[i].p2});
        return out;
    }
    bool WaitForEventCount(u32 type, size_t count, u32 msec = 60000) {
        return WaitUntil([&] { return env_.CountEvents(type) >= count; }, msec);
    }
    void MakeFile(const std::string& playerPath) {
        const std::string path = env_.Path(playerPath);
        const std::string dir = path.substr(0, path.rfind('/'));
        ASSERT_EQ(std::system(("mkdir -p '" + dir + "'").c_str()), 0);
        std::ofstream(path) << "x";
    }
};

// Boot with a DVD in the drive, eject it, put a VCD on the tray, play closes
// the tray, eject again, power down: every event in the order of the states.
TEST_F(EngineScenario, BootDvdEjectVcdEjectAndPowerDown) {
    ASSERT_EQ(DriveInsertDisc(Fixture("dvd.iso").c_str()), 0);
    cMetaNav& nav = *env_.engine();

    (void)nav.BootupToFullPower(1);
    ASSERT_EQ(nav.CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    ASSERT_TRUE(WaitUntil([&] { return nav.m_PowerState.load() == 2; }));
    standin::powerdev::Wake(POWER_EVENT_TIMER);
    ASSERT_EQ(nav.CommandHandler(ZEBU_COMMAND_DARK, 0), 0u);
    ASSERT_EQ(nav.CommandHandler(ZEBU_COMMAND_STANDBY, 0), 0u);
    EXPECT_EQ(nav.m_PowerState.load(), 4u);
    ASSERT_EQ(nav.CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    ASSERT_TRUE(WaitForEventCount(USR_EVENT_MEDIUM_FORMATS, 1));
    EXPECT_EQ(nav.m_PowerState.load(), 1u);
    EXPECT_EQ(nav.GetAvailableMediumInfo(MEDIUM_DISC).format, u32{MEDIA_FORMAT_DVD_V});

    const size_t ejectAt = env_.Events().size();
    ASSERT_EQ(nav.CommandHandler(ZEBU_COMMAND_EJECT, 0), 0u);
    ASSERT_TRUE(WaitForEventCount(USR_EVENT_TRAY_OPEN, 1));
    EXPECT_EQ(nav.GetAvailableMediumInfo(MEDIUM_DISC).format, 0u);
    ASSERT_EQ(DriveInsertDisc(Fixture("vcd.cue").c_str()), 0);
    // Play with nothing navigating closes the tray; detection follows.
    ASSERT_EQ(nav.CommandHandler(ZEBU_COMMAND_PLAY, 0), 0u);
    ASSERT_TRUE(WaitForEventCount(USR_EVENT_MEDIUM_FORMATS, 2));
    EXPECT_EQ(nav.GetAvailableMediumInfo(MEDIUM_DISC).format, u32{MEDIA_FORMAT_VCD});

    ASSERT_EQ(nav.CommandHandler(ZEBU_COMMAND_EJECT, 0), 0u);
    ASSERT_TRUE(WaitForEventCount(USR_EVENT_TRAY_OPEN, 2));
    ASSERT_EQ(nav.CommandHandler(ZEBU_COMMAND_POWER_TOGGLE, 0), 0u);
    ASSERT_TRUE(WaitForEventCount(USR_EVENT_POWER_OFF, 2));
    EXPECT_EQ(nav.m_PowerState.load(), 2u);
    EXPECT_EQ(nav.Loader(), nullptr);

    const std::vector<u32> types = env_.EventTypes();
    const std::vector<u32> boot(types.begin(), types.begin() + static_cast<std::ptrdiff_t>(ejectAt));
    EXPECT_EQ(boot,
              (std::vector<u32>{USR_EVENT_POWER_OFF, USR_EVENT_DARK, USR_EVENT_WOKEN_BY_TIMER,
                                USR_EVENT_SPLASH_SCREEN, USR_EVENT_POWERED_UP, USR_EVENT_MEDIUM_FORMATS}));
    EXPECT_EQ(EventsFrom(ejectAt), (std::vector<std::vector<uintptr_t>>{
                                       {USR_EVENT_TRAY_OPEN, 0, 0},
                                       {USR_EVENT_TRAY_CLOSING, 0, 0},
                                       {USR_EVENT_DISC_LOADING, 0, 0},
                                       {USR_EVENT_MEDIUM_FORMATS, MEDIA_FORMAT_VCD, 0},
                                       {USR_EVENT_TRAY_OPEN, 0, 0},
                                       {USR_EVENT_POWER_OFF, 0, 0},
                                   }));
}

// USB sticks mounted and unmounted while the engine runs: each reported when
// it arrives, with the formats of what it holds, and when it goes.
TEST_F(EngineScenario, UsbMediaAreReportedWithTheirFormats) {
    ASSERT_TRUE(env_.PowerUp());
    MakeFile("/media/bd/BDMV/index.bdmv");
    MakeFile("/media/bd/BDMV/MovieObject.bdmv");
    MakeFile("/media/bd/BDMV/CLIPINF/00000.clpi");
    MakeFile("/media/bd/BDMV/PLAYLIST/00000.mpls");
    MakeFile("/media/bd/BDMV/STREAM/00000.m2ts");
    MakeFile("/media/music/album/track01.mp3");
    MakeFile("/media/video/clips/holiday.mkv");

    struct Stick {
        const char* mount;
        const char* folder;
        ZEBU_MEDIUM_TYPE medium;
        u32 formats;
    };
    const Stick sticks[] = {
        {"/mnt/removable/usba", "/media/bd", MEDIUM_USB_A, MEDIA_FORMAT_AVCHD},
        {"/mnt/removable/usbb", "/media/music", MEDIUM_USB_B, MEDIA_FORMAT_MUSIC},
        {"/mnt/removable/mmc", "/media/video", MEDIUM_MEMORY_CARD, MEDIA_FORMAT_STREAM_VIDEO},
    };
    cMetaNav& nav = *env_.engine();
    size_t seen = 0;
    for (const Stick& s : sticks) {
        // The host mounts the medium at its path; here the mount is a link.
        const std::string mount = env_.Path(s.mount);
        ASSERT_EQ(std::system(("mkdir -p '" + mount.substr(0, mount.rfind('/')) + "'").c_str()), 0);
        ASSERT_EQ(std::system(("ln -sfn '" + env_.Path(s.folder) + "' '" + mount + "'").c_str()), 0);
        const size_t from = env_.Events().size();
        ASSERT_EQ(NtfyPostMount("/dev/sda1", s.mount), 0);
        ASSERT_TRUE(WaitForEventCount(USR_EVENT_MEDIUM_FORMATS, ++seen)) << s.mount;
        EXPECT_EQ(EventsFrom(from),
                  (std::vector<std::vector<uintptr_t>>{{USR_EVENT_MEDIUM_MOUNTED, s.medium, 0},
                                                       {USR_EVENT_MEDIUM_FORMATS, s.formats, s.medium}}))
            << s.mount;
        const ZEBU_MEDIUM_INFO info = nav.GetAvailableMediumInfo(s.medium);
        EXPECT_STREQ(info.path, s.mount);
        EXPECT_STREQ(info.device, "/dev/sda1");
        EXPECT_EQ(info.format, s.formats);
    }

    const size_t from = env_.Events().size();
    ASSERT_EQ(NtfyPostUnmount("/dev/sda1", "/mnt/removable/usbb"), 0);
    ASSERT_TRUE(WaitForEventCount(USR_EVENT_MEDIUM_REMOVED, 1));
    EXPECT_EQ(EventsFrom(from),
              (std::vector<std::vector<uintptr_t>>{{USR_EVENT_MEDIUM_REMOVED, MEDIUM_USB_B, 0}}));
    EXPECT_EQ(nav.GetAvailableMediumInfo(MEDIUM_USB_B).format, 0u);
    EXPECT_STREQ(nav.GetAvailableMediumInfo(MEDIUM_USB_B).path, "");
    EXPECT_EQ(nav.GetAvailableMediumInfo(MEDIUM_USB_A).format, u32{MEDIA_FORMAT_AVCHD});
}

}  // namespace
