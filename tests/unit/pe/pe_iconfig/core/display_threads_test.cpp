// The display task against senders on several tasks at once, and the
// configuration's creation and teardown while its tasks run, while the TV is
// plugged in and out and the host installs its CEC callback.
#include <atomic>
#include <string>

#include "core_doubles_impl.h"
#include "core_fixture.h"
#include "decoder/standin_hdmi.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/display/pe_iconfig_display.h"

namespace {

constexpr u32 kSenders = 4;
constexpr u32 kMessagesEach = 300;

struct Sender {
    tagICONFIGUREHANDLE* config = nullptr;
    u32 index = 0;
    std::atomic<u32> sent{0}, dropped{0}, audioSent{0};
    std::atomic<bool> done{false};
};

// Hot-plugs, disconnects and audio changes, as platform callbacks post them.
u32 SenderTask(void* argument) {
    auto* s = static_cast<Sender*>(argument);
    static const u32 kCodes[] = {PE_DISPMSG_HDMI_HOTPLUG, PE_DISPMSG_HDMI_DISCONNECT,
                                 PE_DISPMSG_HDMI_AUDIO_CHANGE};
    for (u32 i = 0; i < kMessagesEach; ++i) {
        const u32 code = kCodes[(i + s->index) % 3];
        const bool posted = peSendDisplayMsg(code, s->config, 0, 0) == PE_SUCCESS;
        (posted ? s->sent : s->dropped).fetch_add(1);
        if (posted && code == PE_DISPMSG_HDMI_AUDIO_CHANGE) s->audioSent.fetch_add(1);
        if (i % 16 == 0) (void)OS_TaskYield();
    }
    s->done = true;
    return 0;
}

using DisplayThreadsTest = CoreTest;

TEST_F(DisplayThreadsTest, SendersOnManyTasksLoseNothingButWhatOverflows) {
    core_doubles::RecordHandlers(true);
    ASSERT_TRUE(env_.Up());
    ASSERT_TRUE(DisplayTaskRunning());

    Sender senders[kSenders];
    u32 tasks[kSenders];
    for (u32 i = 0; i < kSenders; ++i) {
        senders[i].config = config();
        senders[i].index = i;
        tasks[i] = OS_TaskSpawnParam("display_sender", 100, 16384, SenderTask, &senders[i]);
        ASSERT_NE(tasks[i], OS_INVALID_HANDLE);
    }
    ASSERT_TRUE(WaitUntil(
        [&] {
            for (const Sender& s : senders)
                if (!s.done) return false;
            return true;
        },
        20000));
    u32 sent = 0, dropped = 0, audioSent = 0;
    for (u32 i = 0; i < kSenders; ++i) {
        EXPECT_EQ(OS_TaskJoin(tasks[i]), 0);
        EXPECT_EQ(OS_TaskDelete(tasks[i]), 0);
        sent += senders[i].sent;
        dropped += senders[i].dropped;
        audioSent += senders[i].audioSent;
    }
    EXPECT_EQ(sent + dropped, kSenders * kMessagesEach);
    ASSERT_TRUE(WaitUntil(
        [&] { return core_doubles::CountOf("peiConfigHDMIAudioChange") == audioSent; }, 20000));
    ASSERT_TRUE(WaitUntil([&] { return config()->displayQueue->NumFull() == 0; }, 20000));
    (void)OS_TaskDelayMsec(20);
    // Whatever the interleaving, the connection handlers alternate, starting
    // with a hot-plug: the state admits no other order.
    std::string order;
    for (const auto& c : core_doubles::HandlerCalls()) {
        if (c.name == "peiConfigHDMIHotplug") order += 'H';
        if (c.name == "peiConfigHDMIDisconnect") order += 'D';
    }
    ASSERT_FALSE(order.empty());
    for (std::size_t i = 0; i < order.size(); ++i) ASSERT_EQ(order[i], i % 2 ? 'D' : 'H') << order;
    EXPECT_EQ(config()->hdmiState.load(), order.back() == 'H' ? u32{PE_ICONFIG_HDMI_STATE_CONNECTED}
                                                              : u32{PE_ICONFIG_HDMI_STATE_DISCONNECTED});
}

TEST_F(DisplayThreadsTest, CreationAndTeardownWhileTheTasksRun) {
    ASSERT_TRUE(env_.Up());
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    for (int cycle = 0; cycle < 5; ++cycle) {
        ASSERT_EQ(PECreateiConfigure(pe()), PE_SUCCESS);
        // Some cycles end while the display task is still starting.
        if (cycle % 2) {
            ASSERT_TRUE(DisplayTaskRunning());
            EXPECT_EQ(peSendDisplayMsg(PE_DISPMSG_HDMI_AUDIO_CHANGE, config(), 0, 0), PE_SUCCESS);
        }
        ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    }
}

// Plugs the TV in and out until told to stop.
struct Plugger {
    std::atomic<bool> stop{false};
    std::atomic<u32> rounds{0};
    static u32 Run(void* argument) {
        auto* p = static_cast<Plugger*>(argument);
        while (!p->stop) {
            standin::hdmi::Plug();
            (void)OS_TaskDelayMsec(5);
            standin::hdmi::Unplug();
            (void)OS_TaskDelayMsec(5);
            p->rounds.fetch_add(1);
        }
        return 0;
    }
};

void IgnoreCecEvent(void*, _tagCEC_EVENT_TYPE, _tagCEC_MESSAGE*) {}

// The real teardown while hot-plugs and disconnects arrive from the
// platform's task and the CEC task still has callback installations queued:
// afterwards no HDMI callback may reach the freed handle.
TEST_F(DisplayThreadsTest, TeardownRacesPlugsAndCecCallbackInstalls) {
    ASSERT_TRUE(env_.Up());
    ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
    Plugger plugger;
    const u32 task = OS_TaskSpawnParam("plugger", 100, 16384, &Plugger::Run, &plugger);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    for (int cycle = 0; cycle < 12; ++cycle) {
        SCOPED_TRACE(cycle);
        ASSERT_EQ(PECreateiConfigure(pe()), PE_SUCCESS);
        const void* const h = config();
        if (cycle % 3) {
            ASSERT_TRUE(DisplayTaskRunning());
        }
        for (int i = 0; i < 4; ++i) {
            // Off (null) and on again, ending on: each is one CALLBACK_INSTALLED message.
            (void)PEiConfigureInstallCECEventCallback(pe(), i % 2 ? IgnoreCecEvent : nullptr, nullptr);
            if (cycle % 2) (void)OS_TaskYield();
        }
        ASSERT_EQ(PEDeleteiConfigure(pe()), PE_SUCCESS);
        const bdvd_output_hdmi_settings left = standin::hdmi::Settings();
        for (void* context : {left.hotplug_context, left.disconnect_context, left.cec_connect_context,
                              left.cec_disconnect_context})
            EXPECT_NE(context, h) << "a callback still reaches the freed handle";
    }
    plugger.stop = true;
    EXPECT_EQ(OS_TaskJoin(task), 0);
    EXPECT_EQ(OS_TaskDelete(task), 0);
    EXPECT_GT(plugger.rounds.load(), 0u);
    standin::hdmi::Unplug();
}

}  // namespace
