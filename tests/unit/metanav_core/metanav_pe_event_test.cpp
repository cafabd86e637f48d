// The engine's presentation-engine events reach the host as status events.
#include <gtest/gtest.h>

#include "core/metanav/metanav.h"
#include "log_capture.h"
#include "metanav_env.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"

namespace {

class MetaNavPeEvent : public MetaNavTest {};

TEST_F(MetaNavPeEvent, HotplugAndDisplayChangeAreReported) {
    u32 hotplug[4] = {1, 0, 0, 0};
    EXPECT_EQ(peSendEvent(cMetaNav::m_PE, PE_EVENT_HDMI_HOTPLUG, hotplug), 0u);
    u32 display[4] = {9, 9, 9, 0};  // word 3 clear: nothing to redraw
    EXPECT_EQ(peSendEvent(cMetaNav::m_PE, PE_EVENT_DISP_STATUS_CHG, display), 0u);
    const auto events = env_.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, 62u);
    EXPECT_EQ(events[0].p1, 1u);
    EXPECT_EQ(events[1].type, 63u);
    EXPECT_EQ(events[1].p1, 0u);
}

TEST_F(MetaNavPeEvent, MissingDataFailsAndSendsNothing) {
    LogCapture log;
    EXPECT_EQ(metanavPEEventCallback(engine(), PE_EVENT_DISP_STATUS_CHG, nullptr), 0x80000001u);
    EXPECT_TRUE(log.contains("metanavPEEventCallback: PE Display Change info is missing"));
    EXPECT_EQ(metanavPEEventCallback(engine(), PE_EVENT_HDMI_HOTPLUG, nullptr), 0x80000001u);
    EXPECT_TRUE(env_.Events().empty());
}

TEST_F(MetaNavPeEvent, OtherEventsAndHighWordsAreIgnored) {
    u32 data[4] = {1, 1, 1, 1};
    for (u64 event : {u64{PE_EVENT_POSITION}, u64{PE_EVENT_HDMI_HOTPLUG} | (u64{1} << 32), u64{1} << 40})
        EXPECT_EQ(metanavPEEventCallback(engine(), event, data), 0u) << event;
    EXPECT_TRUE(env_.Events().empty());
}

TEST_F(MetaNavPeEvent, WithoutTheRegistryNothingIsSent) {
    ASSERT_EQ(UsrUninitialize(), 0);
    LogCapture log;
    u32 data[4] = {1, 0, 0, 0};
    EXPECT_EQ(metanavPEEventCallback(engine(), PE_EVENT_HDMI_HOTPLUG, data), 0u);
    EXPECT_TRUE(
        log.contains("metanavPEEventCallback -- Could not send HDMI Hotplug event, USR is not up yet!"));
    EXPECT_EQ(metanavPEEventCallback(engine(), PE_EVENT_DISP_STATUS_CHG, data), 0u);
    EXPECT_TRUE(log.contains("metanavPEEventCallback -- Could not send event, USR is not up yet!"));
}

}  // namespace
