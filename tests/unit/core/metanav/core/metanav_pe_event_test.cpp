// The engine's presentation-engine events reach the host as status events.
#include <gtest/gtest.h>

#include "core/metanav/engine/metanav.h"
#include "recorders/log_capture.h"
#include "engine/metanav_env.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "recording_nav.h"

namespace {

// Feeds presentation-engine events to the engine and compares the status events that the host
// receives. Tests that use peSendEvent also show that the callback is registered on the handle,
// while direct calls to metanavPEEventCallback expose its return value and allow null data. The
// derived fixture sets a known output format and installs a recording navigator, so that the
// redraw can be checked against the host's event.
class MetaNavPeEvent : public MetaNavTest {};

TEST_F(MetaNavPeEvent, HotplugAndDisplayChangeAreReported) {
    u32 hotplug[4] = {1, 0, 0, 0};
    EXPECT_EQ(peSendEvent(cMetaNav::m_PE, PE_EVENT_HDMI_HOTPLUG, hotplug), 0u);
    u32 display[4] = {9, 9, 9, 0};  // word 3 clear: nothing to redraw
    EXPECT_EQ(peSendEvent(cMetaNav::m_PE, PE_EVENT_DISP_STATUS_CHG, display), 0u);
    const auto events = env_.Events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].type, USR_EVENT_HDMI_HOTPLUG);
    EXPECT_EQ(events[0].p1, 1u);
    EXPECT_EQ(events[1].type, USR_EVENT_DISPLAY_CHANGED);
    // The host gets word 3 of the data, not word 0: the nines in the first three words would show
    // up here otherwise.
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
    // The event is a 64-bit value and must be compared whole. Hotplug with bit 32 set would equal
    // plain hotplug if it were cut to 32 bits, and would then be reported.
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
    // Word 3 is 0 here, so no redraw is involved and just the sending is tested. An event that
    // cannot be sent is logged but still returns 0.
    EXPECT_EQ(metanavPEEventCallback(engine(), PE_EVENT_DISP_STATUS_CHG, data), 0u);
    EXPECT_TRUE(log.contains("metanavPEEventCallback -- Could not send event, USR is not up yet!"));
}

// A display change that the TV reports (word 3 set) redraws the navigator in
// the display's format first, then tells the host; when the redraw fails the
// host hears nothing.
class MetaNavDisplayChange : public MetaNavPeEvent {
protected:
    void SetUp() override {
        MetaNavPeEvent::SetUp();
        // 1080i 50 Hz on the presentation engine's side, 7 on the host's.
        ASSERT_EQ(PEiConfigureSetVideoOutput(cMetaNav::m_PE, 9), 0u);
        (void)OS_TaskDelayMsec(100);  // whatever the output side reports of it
        // Setting the output may itself cause display-change events, which would spoil the counts
        // in the tests. The navigator is installed after this, so its record starts empty too.
        env_.ClearEvents();
        record_ = RecordingNav::Install(*engine());
    }
    std::shared_ptr<NavRecord> record_;
};

TEST_F(MetaNavDisplayChange, NavigatorGetsTheFormatBeforeTheHostGetsTheEvent) {
    // 99 can't be a real count here, so the check for 0 below also fails if the hook never ran.
    size_t eventsAtRedraw = 99;
    record_->onSet = [&] { eventsAtRedraw = env_.CountEvents(USR_EVENT_DISPLAY_CHANGED); };
    u32 display[4] = {0, 0, 0, 5};
    EXPECT_EQ(peSendEvent(cMetaNav::m_PE, PE_EVENT_DISP_STATUS_CHG, display), 0u);
    EXPECT_EQ(record_->Sets(), (std::vector<std::pair<u32, u32>>{{8, 7}}));
    EXPECT_EQ(eventsAtRedraw, 0u);
    const auto events = env_.Events();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].type, USR_EVENT_DISPLAY_CHANGED);
    EXPECT_EQ(events[0].p1, 5u);
}

TEST_F(MetaNavDisplayChange, FailedRedrawReturnsOneAndSendsNothing) {
    record_->setResult = 1;
    LogCapture log;
    u32 display[4] = {0, 0, 0, 5};
    // Called directly rather than through peSendEvent, so that the callback's own return value is
    // seen.
    EXPECT_EQ(metanavPEEventCallback(engine(), PE_EVENT_DISP_STATUS_CHG, display), 1u);
    EXPECT_TRUE(log.contains("metanavPEEventCallback: cMetaNav::RefreshGraphics failed"));
    // The redraw was tried exactly once: its failure is not retried.
    EXPECT_EQ(record_->Sets().size(), 1u);
    EXPECT_EQ(env_.CountEvents(USR_EVENT_DISPLAY_CHANGED), 0u);
}

}  // namespace
