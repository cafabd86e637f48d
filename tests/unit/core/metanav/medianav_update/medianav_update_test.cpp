// The update adapter over the update navigator itself: made from its format's
// slot, it starts, answers the queries by the navigator's play state, and
// reports failures of its navigator in its own log lines.
#include "core/metanav/adapters/medianav_update.h"

#include <gtest/gtest.h>

#include "core/metanav/adapters/medianav_factory.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "unit/core/update/update_rig.h"

namespace {

using update_test::Medium;
using update_test::UpdateRig;

MetaNavAdapterArgs UsbUpdate() {
    MetaNavAdapterArgs args;
    args.format = MEDIA_FORMAT_UPDATE;
    args.medium = Medium(MEDIUM_USB_A, update_test::kUsbPath);
    args.storage = Medium(MEDIUM_INTERNAL, update_test::kStoragePath);
    return args;
}

u32 Get(cMediaNav& nav, _tagNAVGET id) {
    u32 out = 0xDEAD;
    EXPECT_EQ(nav.NavGet(id, &out, nullptr, 0), u32{NAVGET_OK}) << id;
    return out;
}

TEST(MediaNavUpdate, QueriesFollowThePlayState) {
    UpdateRig rig;
    rig.Lay("usb", update_test::kUsbPath);
    OsLeakCheck leaks;
    cMediaNav* nav = MetaNavMakeAdapter(UsbUpdate());
    ASSERT_NE(nav, nullptr);
    EXPECT_EQ(Get(*nav, NAVGET_NAV_STATE), 56u);
    EXPECT_EQ(Get(*nav, NAVGET_IS_UNBOUND), 0u);
    EXPECT_EQ(Get(*nav, NAVGET_TIME_DISPLAY_STATE), 1u);
    ASSERT_EQ(nav->NavStart(), 0u);
    ASSERT_TRUE(rig.WaitFor(UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM)));
    EXPECT_EQ(Get(*nav, NAVGET_NAV_STATE), 1u);
    EXPECT_EQ(Get(*nav, NAVGET_IS_UNBOUND), 1u);
    // Every other id is answered with 0, never "not answered".
    for (const _tagNAVGET id :
         {NAVGET_PLAY_RATE, NAVGET_CURRENT_CHAPTER, NAVGET_PLAY_TIME, NAVGET_CHAR_SET_CODE})
        EXPECT_EQ(Get(*nav, id), 0u) << id;
    EXPECT_EQ(nav->NavSet(NAVSET_AUTO_PLAY, 1, nullptr), 0u);
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_ACTIVATE, 1), 0u);
    EXPECT_EQ(nav->NavStop(), 0u);
    EXPECT_EQ(Get(*nav, NAVGET_NAV_STATE), 56u);
    delete nav;
    EXPECT_EQ(rig.Course(),
              (std::vector<std::string>{
                  "2", UpdateRig::InfoLine(UPDATE_SOURCE_FILE_SYSTEM),
                  UpdateRig::ResultLine(1000, 0, update_test::kFactoryVersion, MEDIUM_USB_A), "3 1"}));
    leaks.expectNothingLeft();
}

// Without a storage medium no navigator is made: the start fails with the
// adapter's line, the commands are still answered 0, the state is 67.
TEST(MediaNavUpdate, WithoutANavigatorTheStartFailsAndTheRestAnswers) {
    UpdateRig rig;
    MetaNavAdapterArgs args = UsbUpdate();
    args.storage = Medium(MEDIUM_NONE, "");
    cMediaNav* nav = MetaNavMakeAdapter(args);
    ASSERT_NE(nav, nullptr);
    LogCapture log;
    EXPECT_EQ(nav->NavStart(), 1u);
    EXPECT_TRUE(
        log.contains("src/core/metanav/medianav_update::NavStart() Could not initialize update navigator\n"));
    EXPECT_EQ(nav->NavCommandHandler(ZEBU_COMMAND_ACTIVATE, 0), 0u);
    EXPECT_EQ(Get(*nav, NAVGET_NAV_STATE), 67u);
    EXPECT_EQ(Get(*nav, NAVGET_IS_UNBOUND), 1u);
    EXPECT_EQ(nav->NavStop(), 0u);
    delete nav;
    EXPECT_EQ(rig.Events(), std::vector<std::string>{});
}

}  // namespace
