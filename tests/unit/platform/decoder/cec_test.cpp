// The stand-in's CEC bus: frames take their time on the wire one after the
// other, end as the destination answers, reach the callback on the
// platform's task and are logged in order on the OS clock.
#include <gtest/gtest.h>

#include <cstdio>
#include <mutex>

#include "decoder/bdvd_cec.h"
#include "recorders/log_capture.h"
#include "periph_platform.h"

namespace {

using periph::NowUs;
using periph::RunMs;
using standin::cec::Answer;
using standin::cec::Frame;

// Does what the engine's CEC task does on each callback: read the status,
// then fetch what was received.
struct CecRecorder {
    struct Event {
        u64 time_us;
        std::string task;
        u32 xmit;
        u32 recv;
        std::vector<Frame> frames;
    };
    bdvd_output_hdmi* hdmi = nullptr;
    // When false, the callback reads the status but leaves received frames queued for the test to
    // fetch itself.
    bool fetch = true;
    std::mutex m;
    std::vector<Event> events;

    // Runs on the platform's task, not the test's. The time and the task name are taken first, so
    // they describe the moment of the call.
    static void Callback(void* self) {
        auto* r = static_cast<CecRecorder*>(self);
        Event e{NowUs(), periph::TaskName(), 0, 0, {}};
        bdvd_cec_status st{};
        EXPECT_EQ(bdvd_output_hdmi_get_cec_status(r->hdmi, &st), bdvd_ok);
        e.xmit = st.xmit_status;
        e.recv = st.recv_status;
        while (r->fetch) {
            u8 dst = 0, init = 0, buf[BDVD_CEC_MAX_FRAME] = {};
            // len goes in as the buffer's size and comes back as the frame's length, so it is set
            // afresh for every frame.
            u32 len = sizeof buf;
            // Any result other than ok ends the loop; that is how an empty queue shows itself.
            if (bdvd_output_hdmi_recv_cec_message(r->hdmi, &dst, &init, buf, &len) != bdvd_ok) break;
            e.frames.push_back({init, dst, std::vector<u8>(buf, buf + len)});
        }
        // The lock covers only the append, which can meet take() on the test's side; the driver
        // calls above run without it.
        std::lock_guard lk(r->m);
        r->events.push_back(std::move(e));
    }
    std::vector<Event> take() {
        std::lock_guard lk(m);
        // Moving the vector out leaves it empty, so each take() returns only the events since the
        // one before.
        return std::move(events);
    }
};

// "+52.500 player 4->0 [8f] ack": the log entry with its time after t0.
std::string Line(const standin::cec::LogEntry& e, u64 t0) {
    char head[32];
    // Unsigned, so t0 must not be later than the entry. 52500 us prints as "+52.500 ".
    const u64 dt = e.time_us - t0;
    std::snprintf(head, sizeof head, "+%llu.%03llu ", static_cast<unsigned long long>(dt / 1000),
                  static_cast<unsigned long long>(dt % 1000));
    const std::string full = standin::cec::Describe(e);
    // Describe puts its own time in front, ending in " ms "; the text after those four characters
    // is kept and the relative time takes its place.
    return head + full.substr(full.find(" ms ") + 4);
}

std::vector<std::string> LogLines(u64 t0) {
    std::vector<std::string> out;
    for (const auto& e : standin::cec::Log()) out.push_back(Line(e, t0));
    return out;
}

class CecTest : public periph::PlatformTest {
protected:
    void SetUp() override {
        periph::PlatformTest::SetUp();
        hdmi_ = bdvd_output_hdmi_open(1);
        ASSERT_NE(hdmi_, nullptr);
        rec_.hdmi = hdmi_;
        // The EDID is set before the plug, so the TV is complete when it appears.
        standin::hdmi::SetTvEdid(periph::ReadEdid("tv_1080p.edid"));
        standin::hdmi::Plug();
    }
    void Enable(u8 address) {
        ASSERT_EQ(bdvd_output_hdmi_enable_cec(hdmi_, CecRecorder::Callback, &rec_), bdvd_ok);
        // 15 is CEC's unregistered address, so Enable(15) switches CEC on without claiming an
        // address.
        if (address != 15) {
            ASSERT_EQ(bdvd_output_hdmi_set_cec_addr(hdmi_, address), bdvd_ok);
        }
    }
    bdvd_result Send(u8 destination, std::vector<u8> bytes) {
        return bdvd_output_hdmi_xmit_cec_message(hdmi_, destination, bytes.data(),
                                                 static_cast<u32>(bytes.size()));
    }

    bdvd_output_hdmi* hdmi_ = nullptr;
    CecRecorder rec_;
};

TEST_F(CecTest, AScriptedExchangeWithAcksAndANackIsLoggedInOrder) {
    // The TV answers <Give Device Power Status> with <Report Power Status: on>.
    standin::cec::AddReply(0, 0x8F, {0, 4, {0x90, 0x00}});
    Enable(15);
    const u64 t0 = NowUs();

    // Address acquisition: a poll of 4 that nobody acknowledges (28.5 ms on the wire).
    ASSERT_EQ(bdvd_output_hdmi_test_cec_addr(hdmi_, 4), bdvd_ok);
    RunMs(100);
    auto events = rec_.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].time_us - t0, 28500u);
    EXPECT_EQ(events[0].xmit, u32{bdvd_cec_xmit_nacked});
    EXPECT_EQ(events[0].task, "standin_cec");

    ASSERT_EQ(bdvd_output_hdmi_set_cec_addr(hdmi_, 4), bdvd_ok);
    const u64 t1 = NowUs();
    ASSERT_EQ(Send(0, {0x8F}), bdvd_ok);
    // The first frame needs 52.5 ms on the wire and no time has been run since, so it is still in
    // flight.
    EXPECT_NE(Send(0, {0x8F}), bdvd_ok) << "one frame at a time";
    RunMs(200);
    events = rec_.take();
    ASSERT_EQ(events.size(), 2u);
    // A CEC start bit takes 4.5 ms and each byte 10 bits of 2.4 ms, 24 ms. Header and opcode: 4.5
    // + 2 * 24 = 52.5 ms.
    EXPECT_EQ(events[0].time_us - t1, 52500u);
    EXPECT_EQ(events[0].xmit, u32{bdvd_cec_xmit_acked});
    // In recv_status 0 means a frame is waiting and other values mean none; this callback comes
    // before the reply has arrived.
    EXPECT_EQ(events[0].recv, 1u);
    // The reply follows on the wire: 76.5 ms for its header and two bytes.
    EXPECT_EQ(events[1].time_us - t1, 52500u + 76500u);
    EXPECT_EQ(events[1].xmit, u32{bdvd_cec_xmit_pending}) << "a finished status is handed out once";
    EXPECT_EQ(events[1].recv, 0u);
    ASSERT_EQ(events[1].frames.size(), 1u);
    EXPECT_EQ(events[1].frames[0].initiator, 0);
    EXPECT_EQ(events[1].frames[0].destination, 4);
    EXPECT_EQ(events[1].frames[0].bytes, (std::vector<u8>{0x90, 0x00}));

    ASSERT_EQ(Send(5, {0x8F}), bdvd_ok);  // nobody at 5
    RunMs(100);
    ASSERT_EQ(Send(15, {0x82, 0x10, 0x00}), bdvd_ok);  // <Active Source> 1.0.0.0
    RunMs(200);
    events = rec_.take();
    // One callback per frame: neither frame draws a reply, and the broadcast to 15 counts as
    // acknowledged.
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].xmit, u32{bdvd_cec_xmit_nacked});
    EXPECT_EQ(events[1].xmit, u32{bdvd_cec_xmit_acked});

    // Times are the end of each frame after t0. The second was sent at 100 ms and ends at 152.5,
    // and the reply adds 76.5 to make 229. The others were sent at 300 and 400 ms; the broadcast
    // takes 4.5 + 4 * 24 = 100.5 ms.
    const std::vector<std::string> expected = {
        "+28.500 player 4->4 poll nack",        "+152.500 player 4->0 [8f] ack",
        "+229.000 device 0->4 [90 00] ack",     "+352.500 player 4->5 [8f] nack",
        "+500.500 player 4->15 [82 10 00] ack",
    };
    EXPECT_EQ(LogLines(t0), expected);
    // Four transmissions, the poll included, and one received reply.
    EXPECT_EQ(standin::cec::CallbacksMade(), 5u);
}

TEST_F(CecTest, AFrameNobodyAnswersStaysInFlightUntilCecIsReset) {
    // Unlike a nack, which ends the frame and is reported, NoAnswer never completes it: no
    // callback comes and the sender stays busy.
    standin::cec::SetAnswer(3, Answer::NoAnswer);
    Enable(4);
    ASSERT_EQ(Send(3, {0x8F}), bdvd_ok);
    // Far longer than the 52.5 ms the frame needs, so the missing callback is not a matter of
    // waiting too briefly.
    RunMs(2000);
    EXPECT_TRUE(rec_.take().empty());
    {
        LogCapture log;
        EXPECT_NE(Send(0, {0x8F}), bdvd_ok);
        EXPECT_TRUE(log.contains("a transmission is in progress")) << log.text();
    }
    // The engine's reset: disable, enable, address again; the next frame goes out.
    ASSERT_EQ(bdvd_output_hdmi_disable_cec(hdmi_), bdvd_ok);
    // Disabling also drops the logical address back to 15, so address 4 has to be set again after
    // enabling.
    EXPECT_EQ(standin::cec::LogicalAddress(), 15);
    Enable(4);
    ASSERT_EQ(Send(0, {0x8F}), bdvd_ok);
    RunMs(100);
    const auto events = rec_.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].xmit, u32{bdvd_cec_xmit_acked});
    const auto log = standin::cec::Log();
    // The unanswered frame is logged as well, while the Send refused in between leaves no entry.
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0].outcome, Answer::NoAnswer);
    EXPECT_EQ(log[1].outcome, Answer::Ack);
}

TEST_F(CecTest, InjectedFramesReachThePlayerWhenAddressedToIt) {
    Enable(4);
    const u64 t0 = NowUs();
    standin::cec::InjectFrame({1, 4, {0x44, 0x41}});               // <User Control Pressed> to the player
    standin::cec::InjectFrame({1, 8, {0x36}});                     // <Standby> to an absent device
    standin::cec::InjectFrame({0, 15, {0x87, 0x00, 0x00, 0x00}});  // broadcast
    RunMs(500);
    const auto events = rec_.take();
    // Three frames went on the wire but only two callbacks came: the one for device 8 is not the
    // player's, and nobody acknowledges it.
    ASSERT_EQ(events.size(), 2u);
    ASSERT_EQ(events[0].frames.size(), 1u);
    EXPECT_EQ(events[0].frames[0].bytes, (std::vector<u8>{0x44, 0x41}));
    ASSERT_EQ(events[1].frames.size(), 1u);
    EXPECT_EQ(events[1].frames[0].destination, 15);
    // Injected together, the frames still go one after the other: 76.5, then 76.5 + 52.5 = 129,
    // then 129 + 4.5 + 5 * 24 = 253.5 ms.
    EXPECT_EQ(LogLines(t0),
              (std::vector<std::string>{"+76.500 device 1->4 [44 41] ack", "+129.000 device 1->8 [36] nack",
                                        "+253.500 device 0->15 [87 00 00 00] ack"}));

    // With CEC off the player takes nothing and nobody acknowledges for it.
    ASSERT_EQ(bdvd_output_hdmi_disable_cec(hdmi_), bdvd_ok);
    standin::cec::InjectFrame({1, 4, {0x44, 0x41}});
    RunMs(100);
    EXPECT_TRUE(rec_.take().empty());
    EXPECT_EQ(standin::cec::Log().back().outcome, Answer::Nack);
}

TEST_F(CecTest, ReceivedFramesAreFetchedOneAtATimeOldestFirst) {
    rec_.fetch = false;
    Enable(4);
    standin::cec::InjectFrame({0, 4, {0x8F}});
    standin::cec::InjectFrame({0, 4, {0x83}});
    RunMs(200);
    bdvd_cec_status st{};
    ASSERT_EQ(bdvd_output_hdmi_get_cec_status(hdmi_, &st), bdvd_ok);
    // Still 0 although the callbacks have read the status already: reading it does not clear it,
    // only fetching the frames does.
    EXPECT_EQ(st.recv_status, 0u);

    u8 dst = 0, init = 0, buf[BDVD_CEC_MAX_FRAME] = {};
    // A capacity of 0 makes the first fetch fail. That must not lose the frame, since the loop
    // below still expects 0x8F first.
    u32 len = 0;
    {
        LogCapture log;
        EXPECT_NE(bdvd_output_hdmi_recv_cec_message(hdmi_, &dst, &init, buf, &len), bdvd_ok);
        EXPECT_TRUE(log.contains("too small")) << log.text();
    }
    for (u8 opcode : {0x8F, 0x83}) {
        // The previous call overwrote len with the frame's length, so the capacity has to be
        // restored.
        len = sizeof buf;
        ASSERT_EQ(bdvd_output_hdmi_recv_cec_message(hdmi_, &dst, &init, buf, &len), bdvd_ok);
        EXPECT_EQ(len, 1u);
        EXPECT_EQ(buf[0], opcode);
    }
    len = sizeof buf;
    // Both frames are gone: a further fetch fails and recv_status changes from 0.
    EXPECT_NE(bdvd_output_hdmi_recv_cec_message(hdmi_, &dst, &init, buf, &len), bdvd_ok);
    ASSERT_EQ(bdvd_output_hdmi_get_cec_status(hdmi_, &st), bdvd_ok);
    EXPECT_NE(st.recv_status, 0u);
}

TEST_F(CecTest, WithTheTvUnpluggedNothingAnswers) {
    Enable(4);
    // Without the TV the frame ends as a nack, not as NoAnswer, so the callback still comes and
    // the sender is free again.
    standin::hdmi::Unplug();
    ASSERT_EQ(Send(0, {0x8F}), bdvd_ok);
    RunMs(100);
    const auto events = rec_.take();
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events[0].xmit, u32{bdvd_cec_xmit_nacked});
}

TEST_F(CecTest, RefusedAndMalformedTransmissionsFailWithALogLine) {
    {
        LogCapture log;
        EXPECT_NE(Send(0, {0x8F}), bdvd_ok);
        EXPECT_TRUE(log.contains("CEC is not enabled")) << log.text();
    }
    Enable(4);
    // Refuses one transmission only, so the valid Send at the end of the test can go through.
    standin::cec::RefuseTransmissions(1);
    LogCapture log;
    EXPECT_NE(Send(0, {0x8F}), bdvd_ok);
    EXPECT_TRUE(log.contains("refused"));
    // A CEC frame has at most 16 bytes with its header, which leaves 15 for the message; 16 is one
    // too many.
    const std::vector<u8> sixteen(16, 0x00);
    const u8 one = 0x8F;
    // Addresses have four bits, so 16 is out of range here and in set_cec_addr below. 15 is the
    // broadcast address, which cannot be polled as a device.
    EXPECT_NE(bdvd_output_hdmi_xmit_cec_message(hdmi_, 16, &one, 1), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_xmit_cec_message(hdmi_, 0, sixteen.data(), 16), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_xmit_cec_message(hdmi_, 0, nullptr, 2), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_test_cec_addr(hdmi_, 15), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_set_cec_addr(hdmi_, 16), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_get_cec_status(hdmi_, nullptr), bdvd_ok);
    EXPECT_NE(bdvd_output_hdmi_enable_cec(nullptr, CecRecorder::Callback, &rec_), bdvd_ok);
    EXPECT_TRUE(log.contains("bad frame (destination 16"));
    EXPECT_TRUE(log.contains("bad frame (destination 0, 2 bytes, no buffer)"));
    // Nothing went on the wire, and the next good frame does.
    ASSERT_EQ(Send(0, {0x8F}), bdvd_ok);
    RunMs(100);
    // The single entry is the good frame; none of the refused calls reached the log.
    EXPECT_EQ(standin::cec::Log().size(), 1u);
}

}  // namespace
