// The power states on the stand-in platform, virtual clock: full power with
// its start-up silence and the PTS monitor, dark, drowsy keeping the CEC
// cable callbacks alive, the audio serial outputs, and the interrupt switch
// with its bounded wait for CEC to fall quiet.
#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "decoder/bdvd.h"
#include "decoder/bdvd_hdmi.h"
#include "decoder/bdvd_power.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_hdmi.h"
#include "decoder/standin_power.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_cec.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/power/pe_iconfig_power.h"
#include "rigs/pe_config_env.h"
#include "util/env.h"

namespace {

using standin::power::Request;

std::vector<u8> Edid(const std::string& name) {
    const auto path = std::filesystem::path(METANAV_TEST_DATA_DIR) / "edid" / name;
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

u32 LiveTasks() {
    OS_ACCOUNTING a{};
    OS_GetAccounting(&a);
    return a.tasks;
}

std::optional<standin::power::PowerRequest> LastRequest() {
    const auto all = standin::power::Requests();
    if (all.empty()) return std::nullopt;
    return all.back();
}

// Watches interactive sound 2 (the one the start-up silence uses) from a task
// of its own, every millisecond of OS time: whether it was open at all and
// whether all outputs were muted while it was.
class SilenceWatch {
public:
    SilenceWatch() { task_ = OS_TaskSpawnParam("silence_watch", 100, 0, &SilenceWatch::Run, this); }
    ~SilenceWatch() { Stop(); }
    void Stop() {
        if (!task_ || task_ == OS_INVALID_HANDLE) return;
        stop_ = true;
        (void)OS_TaskJoin(task_);
        (void)OS_TaskDelete(task_);
        task_ = 0;
    }
    bool started() const { return task_ && task_ != OS_INVALID_HANDLE; }
    bool open = false;
    bool mutedWhileOpen = false;
    bool unmutedWhileOpen = false;

private:
    static u32 Run(void* self) {
        auto* w = static_cast<SilenceWatch*>(self);
        while (!w->stop_) {
            if (standin::audio::Sound(2).play != standin::audio::SoundPlay::Closed) {
                w->open = true;
                (standin::audio::Output(bdvd_audio_output_all).muted ? w->mutedWhileOpen
                                                                     : w->unmutedWhileOpen) = true;
            }
            (void)OS_TaskDelayMsec(1);
        }
        return 0;
    }
    u32 task_ = 0;
    std::atomic<bool> stop_{false};
};

// Samples the number of live tasks every millisecond of OS time from a task
// of its own and keeps the last time at which at least `count` were alive.
class TaskCountWatch {
public:
    TaskCountWatch() { task_ = OS_TaskSpawnParam("task_watch", 100, 0, &TaskCountWatch::Run, this); }
    ~TaskCountWatch() { Stop(); }
    // Counts from now on; `count` includes this watch's own task.
    void Watch(u32 count) { count_ = count; }
    void Stop() {
        if (!task_ || task_ == OS_INVALID_HANDLE) return;
        stop_ = true;
        (void)OS_TaskJoin(task_);
        (void)OS_TaskDelete(task_);
        task_ = 0;
    }
    bool started() const { return task_ && task_ != OS_INVALID_HANDLE; }
    u64 lastSeen() const { return lastSeen_; }  // 0: never

private:
    static u32 Run(void* self) {
        auto* w = static_cast<TaskCountWatch*>(self);
        while (!w->stop_) {
            if (const u32 count = w->count_; count && LiveTasks() >= count) w->lastSeen_ = OS_GetTicks64();
            (void)OS_TaskDelayMsec(1);
        }
        return 0;
    }
    u32 task_ = 0;
    std::atomic<bool> stop_{false};
    std::atomic<u32> count_{0};
    std::atomic<u64> lastSeen_{0};
};

class PowerStateTest : public ::testing::Test {
protected:
    void TearDown() override {
        env_.Down();
        env_.ExpectNothingLeft();
        (void)EnvUnset("bdvd_show_av_pts");
    }
    PeConfigEnv::Options WithPtsMonitor() {
        PeConfigEnv::Options o;
        o.env = {{"bdvd_show_av_pts", "5"}};
        return o;
    }

    PeConfigEnv env_;
    LogCapture log_;
};

// ---- full power and dark ------------------------------------------------------------

struct SilenceCase {
    const char* name;
    const char* value;  // pe_play_silence_at_startup; null: unset
    bool played;
    bool muted;  // all outputs muted while the silence plays
    const char* line;
};

void PrintTo(const SilenceCase& c, std::ostream* os) { *os << c.name; }

class FullPowerSilence : public PowerStateTest, public ::testing::WithParamInterface<SilenceCase> {};

TEST_P(FullPowerSilence, FollowsTheSwitchAndAlwaysStartsThePtsMonitor) {
    const SilenceCase& c = GetParam();
    PeConfigEnv::Options o = WithPtsMonitor();
    if (c.value) o.env.emplace_back("pe_play_silence_at_startup", c.value);
    ASSERT_TRUE(env_.Up(o));

    const u32 tasks = LiveTasks();
    SilenceWatch watch;
    ASSERT_TRUE(watch.started());
    EXPECT_EQ(PEiConfigureEnterFullPowerState(env_.pe()), PE_SUCCESS);
    watch.Stop();

    ASSERT_TRUE(LastRequest().has_value());
    EXPECT_EQ(LastRequest()->request, Request::FullPower);
    EXPECT_EQ(bdvd_get_curr_pwr_state(), BDVD_POWER_STATE_FULL);
    EXPECT_EQ(watch.open, c.played);
    EXPECT_EQ(watch.mutedWhileOpen, c.played && c.muted);
    EXPECT_EQ(watch.unmutedWhileOpen, c.played && !c.muted);
    const auto played = standin::audio::SoundsPlayed();
    EXPECT_EQ(played.size(), c.played ? 1u : 0u);
    if (!played.empty()) {
        EXPECT_EQ(played[0].sound, 2u);
        EXPECT_LE(LastRequest()->time_us, played[0].time_us) << "full power comes before the silence";
    }
    EXPECT_FALSE(standin::audio::Output(bdvd_audio_output_all).muted) << "the standby mute is released";
    EXPECT_EQ(env_.config()->AllOutputMuteMask, 0u);
    if (c.line) {
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    }
    EXPECT_EQ(LiveTasks(), tasks + 1) << "the PTS monitor runs";
}

INSTANTIATE_TEST_SUITE_P(
    Power, FullPowerSilence,
    ::testing::Values(
        SilenceCase{"No", "n", false, false,
                    "PEiConfigureEnterFullPowerState: Skip sending of audio silence at startup"},
        SilenceCase{
            "Yes", "y", true, false,
            "PEiConfigureEnterFullPowerState: Sending un-muted audio silence to initialize audio DACs"},
        SilenceCase{"Unset", nullptr, true, true, nullptr},
        SilenceCase{"NotExactlyY", "yes", true, true, nullptr}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PowerStateTest, TheSilenceSwitchIsReadAtEveryEntry) {
    ASSERT_TRUE(env_.Up());
    ASSERT_EQ(EnvSet("pe_play_silence_at_startup", "n"), 0);
    EXPECT_EQ(PEiConfigureEnterFullPowerState(env_.pe()), PE_SUCCESS);
    EXPECT_TRUE(standin::audio::SoundsPlayed().empty());
    ASSERT_EQ(EnvSet("pe_play_silence_at_startup", "y"), 0);
    EXPECT_EQ(PEiConfigureEnterFullPowerState(env_.pe()), PE_SUCCESS);
    EXPECT_EQ(standin::audio::SoundsPlayed().size(), 1u);
}

TEST_F(PowerStateTest, ThePtsMonitorIsAbsentFromDarkUntilTheNextFullPower) {
    ASSERT_TRUE(env_.Up(WithPtsMonitor()));
    const u32 tasks = LiveTasks();
    ASSERT_EQ(PEiConfigureEnterFullPowerState(env_.pe()), PE_SUCCESS);
    ASSERT_EQ(LiveTasks(), tasks + 1);

    // The monitor sleeps out its interval before it ends; the platform must
    // not hear of the dark state while it still runs.
    TaskCountWatch watch;
    ASSERT_TRUE(watch.started());
    watch.Watch(tasks + 2);
    const u64 called = OS_GetTicks64();
    EXPECT_EQ(PEiConfigureEnterDarkState(env_.pe()), PE_SUCCESS);
    watch.Stop();
    EXPECT_EQ(LiveTasks(), tasks);
    ASSERT_TRUE(LastRequest().has_value());
    EXPECT_EQ(LastRequest()->request, Request::Dark);
    EXPECT_GT(watch.lastSeen(), called) << "the monitor was still running when dark was asked for";
    EXPECT_GE(LastRequest()->time_us, watch.lastSeen())
        << "dark reached the platform before the monitor ended";
    EXPECT_EQ(bdvd_get_curr_pwr_state(), standin::power::kPowerStateDark);
    EXPECT_EQ(PEiConfigureEnterDarkState(env_.pe()), PE_SUCCESS) << "a second dark entry finds no monitor";
    EXPECT_EQ(LiveTasks(), tasks);

    EXPECT_EQ(PEiConfigureEnterFullPowerState(env_.pe()), PE_SUCCESS);
    EXPECT_EQ(LiveTasks(), tasks + 1);
}

// ---- drowsy -------------------------------------------------------------------------

void HostCecCallback(void*, _tagCEC_EVENT_TYPE, _tagCEC_MESSAGE*) {}

struct DrowsyCase {
    const char* name;
    bool disableCec;
    bool hostCallback;
    u32 mode;
    bool reinstalled;  // the CEC cable callbacks installed afresh
};

void PrintTo(const DrowsyCase& c, std::ostream* os) { *os << c.name; }

class DrowsyState : public PowerStateTest, public ::testing::WithParamInterface<DrowsyCase> {};

TEST_P(DrowsyState, ReinstallsTheCecCableCallbacksOnlyWhenCecIsInUseAndAsked) {
    const DrowsyCase& c = GetParam();
    standin::hdmi::SetTvEdid(Edid("tv_1080p.edid"));
    standin::hdmi::Plug();
    PeConfigEnv::Options o;
    if (c.disableCec) o.env = {{"pe_disable_cec", "y"}};
    ASSERT_TRUE(env_.Up(o));
    tagICONFIGUREHANDLE* h = env_.config();
    if (c.hostCallback) {
        ASSERT_EQ(PEiConfigureInstallCECEventCallback(env_.pe(), HostCecCallback, nullptr), PE_SUCCESS);
        ASSERT_TRUE(WaitUntil([] { return standin::hdmi::Callbacks().cec_connect >= 1; }));
    }
    (void)OS_TaskDelayMsec(300);  // the cable-in and the hot-plug run their course
    const auto before = standin::hdmi::Settings();
    const u32 connects = standin::hdmi::Callbacks().cec_connect;

    EXPECT_EQ(PEiConfigureEnterDrowsyState(env_.pe(), c.mode), PE_SUCCESS);
    ASSERT_TRUE(LastRequest().has_value());
    EXPECT_EQ(LastRequest()->request, Request::Drowsy);
    EXPECT_EQ(LastRequest()->mode, c.mode);
    (void)OS_TaskDelayMsec(300);

    const auto after = standin::hdmi::Settings();
    EXPECT_EQ(standin::hdmi::Callbacks().cec_connect, connects + (c.reinstalled ? 1u : 0u))
        << "a fresh installation reports the cable that is in";
    EXPECT_EQ(after.cec_connect, before.cec_connect);
    EXPECT_EQ(after.cec_connect_context, before.cec_connect_context);
    EXPECT_EQ(after.cec_disconnect, before.cec_disconnect);
    EXPECT_EQ(after.hotplug, before.hotplug) << "the hot-plug pair stays";
    EXPECT_EQ(after.hotplug_context, before.hotplug_context);
    if (c.reinstalled) {
        EXPECT_EQ(after.cec_connect, &peiConfigCECConnect_cb);
        EXPECT_EQ(after.cec_disconnect, &peiConfigCECDisconnect_cb);
        EXPECT_EQ(after.cec_connect_context, h);
        EXPECT_EQ(after.cec_disconnect_context, h);
    }
}

INSTANTIATE_TEST_SUITE_P(Power, DrowsyState,
                         ::testing::Values(DrowsyCase{"KeepCec", false, true, 3, true},
                                           DrowsyCase{"KeepCecBitAlone", false, true, 2, true},
                                           DrowsyCase{"ModeOne", false, true, 1, false},
                                           DrowsyCase{"CecDisabled", true, false, 3, false},
                                           DrowsyCase{"NoHostCallback", false, false, 3, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- audio outputs --------------------------------------------------------------------

TEST_F(PowerStateTest, AudioOutputsSwitchTheSerialOutputsAndTheirClock) {
    ASSERT_TRUE(env_.Up());
    EXPECT_EQ(PEiConfigureEnableAudioOutputs(env_.pe(), 1), PE_SUCCESS);
    EXPECT_TRUE(standin::audio::I2sOn());
    EXPECT_TRUE(standin::audio::PllOn());
    EXPECT_EQ(PEiConfigureEnableAudioOutputs(env_.pe(), 0), PE_SUCCESS);
    EXPECT_FALSE(standin::audio::I2sOn());
    EXPECT_FALSE(standin::audio::PllOn());
}

// ---- interrupts ------------------------------------------------------------------------

// A PE handle whose configuration holds nothing but the CEC state and mutex,
// so that a test decides what the CEC idle query answers.
class BareCecState {
public:
    explicit BareCecState(bool withConfiguration) {
        h_ = new (OS_MemAlloc(sizeof(tagICONFIGUREHANDLE))) tagICONFIGUREHANDLE{};
        h_->cecMutex = OS_SemBCreate(0, 1);
        pe_.semBdvdMutex = OS_SemBCreate(0, 1);
        if (withConfiguration) pe_.hIConfigure = h_;
    }
    ~BareCecState() {
        (void)OS_SemDelete(h_->cecMutex);
        (void)OS_SemDelete(pe_.semBdvdMutex);
        h_->~tagICONFIGUREHANDLE();
        OS_MemFree(h_);
    }
    void Set(u32 state) {
        PeConfigLock lock(h_->cecMutex);
        PeCecState(h_).store(state);
    }
    void* pe() { return &pe_; }
    tagICONFIGUREHANDLE* config() { return h_; }

private:
    tagPEHANDLE pe_{};
    tagICONFIGUREHANDLE* h_ = nullptr;
};

// ---- drowsy on a bare configuration ------------------------------------------------------

// The host's callback is registered in every row, so each row tests the one
// condition it names.
struct BareDrowsyCase {
    const char* name;
    u32 cecState;
    bool hdmiOutput;  // the configuration holds the opened transmitter
    bool reinstalled;
};

void PrintTo(const BareDrowsyCase& c, std::ostream* os) { *os << c.name; }

class BareDrowsy : public ::testing::TestWithParam<BareDrowsyCase> {};

TEST_P(BareDrowsy, TouchesNoHdmiSettingsUnlessCecIsInitialisedAndTheTransmitterOpen) {
    const BareDrowsyCase& c = GetParam();
    standin::hdmi::ResetTv();  // no cable: no callback reaches the bare handle
    ASSERT_TRUE(standin::decode::ResetForTests());
    OsLeakCheck leaks;
    LogCapture log;
    ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    {
        BareCecState cec(true);
        cec.Set(c.cecState);
        tagICONFIGUREHANDLE* h = cec.config();
        h->cecEventCallback = HostCecCallback;
        bdvd_output_hdmi* hdmi = bdvd_output_hdmi_open(1);
        ASSERT_NE(hdmi, nullptr);
        if (c.hdmiOutput) h->hdmiOutput = hdmi;
        const auto before = standin::hdmi::Settings();

        EXPECT_EQ(PEiConfigureEnterDrowsyState(cec.pe(), 3), PE_SUCCESS);
        ASSERT_TRUE(LastRequest().has_value());
        EXPECT_EQ(LastRequest()->request, Request::Drowsy);

        const auto after = standin::hdmi::Settings();
        EXPECT_EQ(after.hotplug, before.hotplug);
        if (c.reinstalled) {
            EXPECT_EQ(after.cec_connect, &peiConfigCECConnect_cb);
            EXPECT_EQ(after.cec_disconnect, &peiConfigCECDisconnect_cb);
            EXPECT_EQ(after.cec_connect_context, h);
            EXPECT_EQ(after.cec_disconnect_context, h);
        } else {
            EXPECT_EQ(after.cec_connect, before.cec_connect);
            EXPECT_EQ(after.cec_connect_context, before.cec_connect_context);
            EXPECT_EQ(after.cec_disconnect, before.cec_disconnect);
            EXPECT_EQ(after.cec_disconnect_context, before.cec_disconnect_context);
        }
        EXPECT_FALSE(log.contains("bdvd_output_hdmi_get")) << log.text();
        EXPECT_FALSE(log.contains("bdvd_output_hdmi_set")) << log.text();
    }
    bdvd_uninit();
    leaks.expectNothingLeft();
}

INSTANTIATE_TEST_SUITE_P(Power, BareDrowsy,
                         ::testing::Values(BareDrowsyCase{"AllHold", CEC_STATE_INACTIVE, true, true},
                                           BareDrowsyCase{"CecUninitialised", CEC_STATE_UNINITIALIZED, true,
                                                          false},
                                           BareDrowsyCase{"NoHdmiOutput", CEC_STATE_INACTIVE, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

// ---- interrupts (continued) --------------------------------------------------------------

struct Flip {
    u32 atMs;  // after the call began
    u32 state;
};

// Changes the CEC state at set times from a task of its own.
class CecFlipper {
public:
    CecFlipper(BareCecState& cec, std::vector<Flip> flips, u64 start)
        : cec_{cec}, flips_{std::move(flips)}, start_{start} {
        task_ = OS_TaskSpawnParam("cec_flipper", 100, 0, &CecFlipper::Run, this);
    }
    ~CecFlipper() {
        if (task_ && task_ != OS_INVALID_HANDLE) {
            (void)OS_TaskJoin(task_);
            (void)OS_TaskDelete(task_);
        }
    }

private:
    static u32 Run(void* self) {
        auto* f = static_cast<CecFlipper*>(self);
        for (const Flip& flip : f->flips_) {
            const u64 due = f->start_ + u64{flip.atMs} * 1000;
            const u64 now = OS_GetTicks64();
            if (due > now) (void)OS_TaskDelay(static_cast<u32>(due - now));
            f->cec_.Set(flip.state);
        }
        return 0;
    }
    BareCecState& cec_;
    std::vector<Flip> flips_;
    u64 start_;
    u32 task_ = 0;
};

struct InterruptCase {
    const char* name;
    u8 on;
    bool configuration;
    u32 initialState;
    std::vector<Flip> flips;
    u64 waitMs;  // from the call to the platform switch
    bool waiting, quiescent, gaveUp;
};

void PrintTo(const InterruptCase& c, std::ostream* os) { *os << c.name; }

class InterruptSwitch : public ::testing::Test, public ::testing::WithParamInterface<InterruptCase> {};

TEST_P(InterruptSwitch, WaitsForSixQuietPollsInARowButNeverLongerThanTheLimit) {
    const InterruptCase& c = GetParam();
    OsLeakCheck leaks;
    LogCapture log;
    const std::size_t switches = standin::power::InterruptSwitches().size();
    {
        BareCecState cec(c.configuration);
        cec.Set(c.initialState);
        const u64 start = OS_GetTicks64();
        CecFlipper flipper(cec, c.flips, start);
        EXPECT_EQ(PEiConfigureEnableDisableInterrupts(cec.pe(), c.on), PE_SUCCESS);

        const auto all = standin::power::InterruptSwitches();
        ASSERT_EQ(all.size(), switches + 1);
        EXPECT_EQ(all.back().on, c.on != 0);
        EXPECT_EQ(all.back().time_us - start, c.waitMs * 1000);
    }
    EXPECT_EQ(
        log.contains(
            "PEiConfigureEnableDisableInterrupts -- Waiting for CEC idle before interrupts are disabled"),
        c.waiting);
    EXPECT_EQ(
        log.contains(
            "PEiConfigureEnableDisableInterrupts:  CEC activity is now quiescent, interrupts can now be "
            "disabled"),
        c.quiescent);
    EXPECT_EQ(log.contains("PEiConfigureEnableDisableInterrupts: CEC still busy after 2000 ms"), c.gaveUp);
    EXPECT_EQ(log.contains("PEiConfigureEnableDisableInterrupts: Disabling interrupts"), c.on == 0);
    EXPECT_FALSE(log.contains("PEiConfigure is not created"))
        << "the idle query is only asked of a configuration";
    if (c.on) (void)bdvd_enable_disable_interrupts(true);
    leaks.expectNothingLeft();
}

constexpr u32 kBusy = CEC_STATE_ACQUIRE_ADDR, kIdle = CEC_STATE_INACTIVE;

INSTANTIATE_TEST_SUITE_P(
    Power, InterruptSwitch,
    ::testing::Values(
        InterruptCase{"IdleAtOnce", 0, true, kIdle, {}, 0, false, false, false},
        InterruptCase{"BusyAtTheFirstCheckOnly", 0, true, kBusy, {{10, kIdle}}, 150, true, true, false},
        InterruptCase{"BusyAgainAtTheThirdPoll",
                      0,
                      true,
                      kBusy,
                      {{10, kIdle}, {60, kBusy}, {90, kIdle}},
                      225,
                      true,
                      true,
                      false},
        InterruptCase{"NeverQuiet", 0, true, kBusy, {}, 2000, true, false, true},
        InterruptCase{"QuietOnlyAfterTheLimit", 0, true, kBusy, {{1990, kIdle}}, 2000, true, false, true},
        InterruptCase{"NoConfiguration", 0, false, kBusy, {}, 0, false, false, false},
        InterruptCase{"EnablingNeverWaits", 1, true, kBusy, {}, 0, false, false, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
