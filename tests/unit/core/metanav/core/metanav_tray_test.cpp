// Play and eject on the virtual drive when nothing navigates, and from the
// drowsy state.
#include <gtest/gtest.h>

#include "core/metanav/engine/metanav.h"
#include "drive/drive_control.h"
#include "engine/metanav_env.h"

namespace {

u32 Tray() {
    DRIVE_INFO info{};
    DriveGetInfo(&info);
    return info.tray;
}

// A count above zero serves as the sign that the engine has opened the drive.
u32 DriveHandles() {
    DRIVE_INFO info{};
    DriveGetInfo(&info);
    return info.handles;
}

class MetaNavTray : public MetaNavTest {};

TEST_F(MetaNavTray, PlayWithNothingNavigatingClosesTheTray) {
    ASSERT_TRUE(env_.PowerUp());
    ASSERT_EQ(DriveOpenTray(), DRIVE_OK);
    // Without this wait, the closed check below could pass on the state before the tray moved.
    ASSERT_TRUE(WaitUntil([] { return Tray() == LOADER_TRAY_OPEN; }));

    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_PLAY, 0), 0u);
    EXPECT_TRUE(WaitUntil([] { return Tray() == LOADER_TRAY_CLOSED; }));
}

TEST_F(MetaNavTray, EjectWhileDrowsyOnlyPowersUpAndTheSecondOpensTheTray) {
    // Written straight into the field, so no standby runs first; the eject below takes it from 4
    // to 1.
    engine()->m_PowerState = 4;
    ASSERT_EQ(DriveHandles(), 0u);
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_EJECT, 0), 0u);
    EXPECT_EQ(engine()->m_PowerState.load(), 1u);
    // The power state is checked at once, but the drive is opened later, so this has to poll.
    ASSERT_TRUE(WaitUntil([] { return DriveHandles() > 0; }));
    (void)OS_TaskDelayMsec(2000);
    // The first eject was used up by the power-up and is not carried out late.
    EXPECT_EQ(Tray(), static_cast<u32>(LOADER_TRAY_CLOSED));

    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_EJECT, 0), 0u);
    EXPECT_TRUE(WaitUntil([] { return Tray() == LOADER_TRAY_OPEN; }));
}

TEST_F(MetaNavTray, PlayWhileDrowsyPowersUpAndClosesTheTray) {
    engine()->m_PowerState = 4;
    ASSERT_EQ(DriveOpenTray(), DRIVE_OK);
    ASSERT_TRUE(WaitUntil([] { return Tray() == LOADER_TRAY_OPEN; }));
    // One play does both steps, where eject needs a second command.
    ASSERT_EQ(engine()->CommandHandler(ZEBU_COMMAND_PLAY, 0), 0u);
    EXPECT_EQ(engine()->m_PowerState.load(), 1u);
    EXPECT_TRUE(WaitUntil([] { return Tray() == LOADER_TRAY_CLOSED; }));
}

}  // namespace
