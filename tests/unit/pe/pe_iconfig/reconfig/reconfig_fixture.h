// What the re-configuration and hot-plug tests share: the configuration up on
// the stand-in platform at full power, a recorder of the display-status and
// hot-plug events (with the mute state at the moment each arrived), and
// helpers to change settings the way a setter does.
#pragma once

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "decoder/bdvd_decode.h"
#include "decoder/standin_audio.h"
#include "decoder/standin_decode.h"
#include "decoder/standin_display.h"
#include "decoder/standin_graphics.h"
#include "decoder/standin_hdmi.h"
#include "decoder/standin_power.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/hdmi/pe_iconfig_hotplug.h"
#include "pe/pe_iconfig/handle/pe_iconfig_internal.h"
#include "pe/pe_iconfig/display/pe_iconfig_reconfig.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "rigs/pe_config_env.h"

namespace reconfig_test {

inline std::vector<u8> Edid(const std::string& name) {
    const auto path = std::filesystem::path(METANAV_TEST_DATA_DIR) / "edid" / name;
    std::ifstream in(path, std::ios::binary);
    std::vector<u8> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    EXPECT_FALSE(bytes.empty()) << path;
    return bytes;
}

// One event as the engine object's callback would have seen it.
struct Event {
    u64 code = 0;
    _tagPE_ICONFIGURE_DISPLAY_STATUS status{};  // PE_EVENT_DISP_STATUS_CHG
    _tagPE_ICONFIGURE_HDMI_TX_INFO txInfo{};    // PE_EVENT_HDMI_HOTPLUG
    bool display0Muted = false;                 // when the event arrived
    bool display1Muted = false;
    bool audioMuted = false;  // platform output 5 (all outputs)
    u64 timeUs = 0;
};

class EventLog {
public:
    static constexpr u64 kMask = PE_EVENT_DISP_STATUS_CHG | PE_EVENT_HDMI_HOTPLUG;

    static u32 Callback(void* context, u64 code, void* data) {
        auto* self = static_cast<EventLog*>(context);
        Event e;
        e.code = code;
        if (code == PE_EVENT_DISP_STATUS_CHG && data)
            e.status = *static_cast<const _tagPE_ICONFIGURE_DISPLAY_STATUS*>(data);
        if (code == PE_EVENT_HDMI_HOTPLUG && data)
            e.txInfo = *static_cast<const _tagPE_ICONFIGURE_HDMI_TX_INFO*>(data);
        e.display0Muted = standin::display::Display(bdvd_display_primary).muted;
        e.display1Muted = standin::display::Display(bdvd_display_secondary).muted;
        e.audioMuted = standin::audio::Output(bdvd_audio_output_all).muted;
        e.timeUs = OS_GetTicks64();
        std::lock_guard lk(self->m_);
        self->events_.push_back(e);
        return 0;
    }

    std::vector<Event> all() const {
        std::lock_guard lk(m_);
        return events_;
    }
    size_t size() const {
        std::lock_guard lk(m_);
        return events_.size();
    }
    std::vector<Event> since(size_t from) const {
        std::lock_guard lk(m_);
        return from < events_.size()
                   ? std::vector<Event>(events_.begin() + static_cast<long>(from), events_.end())
                   : std::vector<Event>{};
    }
    std::optional<Event> lastStatus() const {
        std::lock_guard lk(m_);
        for (auto it = events_.rbegin(); it != events_.rend(); ++it)
            if (it->code == PE_EVENT_DISP_STATUS_CHG) return *it;
        return std::nullopt;
    }

private:
    mutable std::mutex m_;
    std::vector<Event> events_;
};

inline bool SameStatus(const _tagPE_ICONFIGURE_DISPLAY_STATUS& a, const _tagPE_ICONFIGURE_DISPLAY_STATUS& b) {
    return a.hdmiFormat == b.hdmiFormat && a.componentFormat == b.componentFormat &&
           a.compositeFormat == b.compositeFormat && a.graphicsModeChanged == b.graphicsModeChanged &&
           a.threeD == b.threeD;
}

inline std::string Describe(const _tagPE_ICONFIGURE_DISPLAY_STATUS& s) {
    return "{hdmi " + std::to_string(s.hdmiFormat) + ", component " + std::to_string(s.componentFormat) +
           ", composite " + std::to_string(s.compositeFormat) + ", graphics " +
           std::to_string(s.graphicsModeChanged) + ", 3D " + std::to_string(s.threeD) + "}";
}

inline bdvd_display_settings Display0() { return standin::display::Display(bdvd_display_primary).settings; }
inline bdvd_display_settings Display1() { return standin::display::Display(bdvd_display_secondary).settings; }
inline bool DisplaysMuted() {
    return standin::display::Display(bdvd_display_primary).muted &&
           standin::display::Display(bdvd_display_secondary).muted;
}
inline bool DisplaysUnmuted() {
    return !standin::display::Display(bdvd_display_primary).muted &&
           !standin::display::Display(bdvd_display_secondary).muted;
}
inline bool AudioMuted() { return standin::audio::Output(bdvd_audio_output_all).muted; }

// The primary decoder shows (run 1) or holds (run 0) video.
inline void SetDecoderRunning(bool run) {
    bdvd_decode_video_state state{};
    state.size = BDVD_DECODE_VIDEO_STATE_SIZE;
    state.run = run ? 1 : 0;
    ASSERT_EQ(bdvd_decode_set_video_state(WexaDecode.load(), &state), bdvd_ok);
}

// The configuration (with stream control, for the decoders) at full power,
// past the first visible plane, with the event recorder registered.
class ReconfigFixture : public ::testing::Test {
protected:
    virtual PeConfigEnv::Options Options() {
        PeConfigEnv::Options o;
        o.streamCtrl = true;
        o.events = &EventLog::Callback;
        o.eventMask = EventLog::kMask;
        o.eventContext = &events_;
        return o;
    }
    void SetUp() override {
        ASSERT_TRUE(env_.Up(Options()));
        // The engine object's power-up is not part of these tests.
        standin::power::SetPowerState(BDVD_POWER_STATE_FULL);
        g_awaitingFirstPlaneVisible = 0;
    }
    void TearDown() override {
        env_.Down();
        env_.ExpectNothingLeft();
        g_awaitingFirstPlaneVisible = 1;
    }

    void* pe() const { return env_.pe(); }
    tagICONFIGUREHANDLE* h() const { return env_.config(); }

    // Changes settings under the platform mutex, as a setter does.
    template <class Change>
    void Set(Change change) {
        PeConfigLock lock(g_bdvdMutex);
        change(*h());
        h()->videoSettingsChanged = 1;
    }
    u32 Run(u32* changed = nullptr) { return peiConfigAdjustVideoOutputProc(pe(), "test", changed); }

    // The first output configuration, HDMI Auto (no TV unless one was
    // plugged), with the primary decoder holding its picture (stream control
    // leaves it running).
    void FirstRun() {
        SetDecoderRunning(false);
        Set([](tagICONFIGUREHANDLE& c) { c.videoFormat = PE_ICONFIGURE_VIDEO_FORMAT_HDMI_AUTO; });
        ASSERT_EQ(Run(), PE_SUCCESS);
    }

    // The hot-plug handler as the display task runs it, for a plugged TV.
    u32 HotplugTv(const std::vector<u8>& edid) {
        standin::hdmi::SetTvEdid(edid);
        standin::hdmi::Plug();
        return peiConfigHDMIHotplug(h(), g_bdvdMutex);
    }

    PeConfigEnv env_;
    EventLog events_;
};

}  // namespace reconfig_test
