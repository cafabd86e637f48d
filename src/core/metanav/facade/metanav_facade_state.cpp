// The host's queries with a rule of their own: the navigator's state, which
// the power state overrides; the play rate, which stream control knows when
// the navigator does not; the resume record; the 3D mode; and what the engine
// object answers alone.
#include <algorithm>
#include <array>
#include <limits>

#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "pe/pe_iconfig/handle/pe_iconfig_misc.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"
#include "util/log.h"

#ifndef METANAV_EASTER_EGG_CODES
#error "the build gives the four hidden-feature codes as METANAV_EASTER_EGG_CODES"
#endif

namespace {

// Power states (m_PowerState) and the codes the host sees for them.
enum : u32 { kPowerFull = 1, kPowerOff = 2, kPowerDark = 3, kPowerDrowsy = 4 };
enum : u32 { kStateFullPower = 26, kStateOff = 27, kStateDark = 28, kStateDrowsy = 29 };
// Navigation states of GetNavState.
constexpr u32 kNavIdle = 67;
constexpr u32 kNavNoAnswer = 59;

constexpr u32 kBackward = 1;
// What GetBD3DMode reports when the navigator fails.
constexpr u32 kBD3DModeFailed = 2;

struct EasterEgg {
    tagZEBU_EASTER_EGG_ELEMENT element;
    int code;
};
constexpr std::array<int, 4> kEasterEggCodes{METANAV_EASTER_EGG_CODES};
constexpr std::array<EasterEgg, 4> kEasterEggs{
    {{0, kEasterEggCodes[0]}, {1, kEasterEggCodes[1]}, {2, kEasterEggCodes[2]}, {3, kEasterEggCodes[3]}}};

// The host's code of a power state other than full power; 0 for full
// power and for a state that is none of them.
u32 LowPowerCode(u32 state) {
    switch (state) {
        case kPowerOff:
            return kStateOff;
        case kPowerDark:
            return kStateDark;
        case kPowerDrowsy:
            return kStateDrowsy;
        default:
            return 0;
    }
}

}  // namespace

u32 cMetaNav::GetNavState() {
    if (const u32 code = LowPowerCode(m_PowerState.load())) return code;
    AdapterUse nav(*this);
    if (!nav) return kNavIdle;
    u32 out = kNavIdle;
    if (nav->NavGet(NAVGET_NAV_STATE, &out, nullptr, 0) == NAVGET_NOT_ANSWERED) return kNavNoAnswer;
    return out;
}

u32 cMetaNav::GetPMState() {
    const u32 state = m_PowerState.load();
    if (state == kPowerFull) return kStateFullPower;
    if (const u32 code = LowPowerCode(state)) return code;
    AppLog("%s: Invalid standby state (%d)!\n", "GetPMState", static_cast<int>(state));
    return kStateFullPower;
}

i32 cMetaNav::GetPlayRate() {
    u32 result = NAVGET_FAILED;
    u32 out = 0;
    {
        AdapterUse nav(*this);
        if (!nav) return 0;
        result = nav->NavGet(NAVGET_PLAY_RATE, &out, nullptr, 0);
    }
    if (result == NAVGET_OK) return static_cast<i32>(out);
    AppLog("%s failed!\n", "GetPlayRate");
    if (result != NAVGET_NOT_ANSWERED) return 0;
    // A navigator without a rate of its own plays at the presentation engine's.
    _tagPE_ISTREAMCTRL_PLAYRATE rate{};
    if (PEiStreamCtrlGetRate(m_PE, &rate) != 0) {
        AppLog("cMetaNav::GetPlayRate -- PEiStreamCtrlGetRate() failed!");
        return 0;
    }
    // Stream control keeps the rate unsigned; one beyond the signed range
    // saturates rather than wrapping into the other direction.
    const i64 thousandths = std::min<i64>(rate.rate, std::numeric_limits<i32>::max());
    return static_cast<i32>(rate.direction == kBackward ? -thousandths : thousandths);
}

u32 cMetaNav::GetLocation(void* buffer, u32 size) {
    if (!buffer) {
        AppLog("cMetaNav::GetLocation -- null pointer!");
        return 1;
    }
    AdapterUse nav(*this);
    if (!nav) return NAVGET_NOTHING_TO_REPORT;
    u32 out = 0;
    const u32 result = nav->NavGet(NAVGET_LOCATION, &out, buffer, size);
    return result == NAVGET_NOT_ANSWERED ? u32{NAVGET_NOTHING_TO_REPORT} : result;
}

u32 cMetaNav::GetBD3DMode() {
    u32 out = m_BD3DMode;
    AdapterUse nav(*this);
    if (!nav) return out;
    if (nav->NavGet(NAVGET_BD3D_MODE, &out, nullptr, 0) != NAVGET_OK) {
        AppLog("%s failed!\n", "GetBD3DMode");
        return kBD3DModeFailed;
    }
    return out;
}

u32 cMetaNav::IsBD3DCapable() {
    AdapterUse nav(*this);
    if (!nav) return 0;
    u32 out = 0;
    if (nav->NavGet(NAVGET_IS_BD3D_CAPABLE, &out, nullptr, 0) != NAVGET_OK) {
        AppLog("%s failed!\n", "IsBD3DCapable");
        return 0;
    }
    return out != 0 ? 1 : 0;
}

// ---- answered by the engine object alone ----

tag_ZEBU_MEDIA_FORMAT cMetaNav::GetActiveMediaFormat() {
    return static_cast<tag_ZEBU_MEDIA_FORMAT>(m_ActiveFormat.load());
}

tagZEBU_ZOOM_LEVEL cMetaNav::GetZoomMode() {
    AdapterUse nav(*this);
    return nav ? m_ZoomLevel.load() : tagZEBU_ZOOM_LEVEL{1};
}

u32 cMetaNav::IsAudInputEnabled() { return 0; }

u32 cMetaNav::GetWakeUpReason() { return m_WakeReasons.load(); }

u32 cMetaNav::GetBDLiveStorageDevice(ZEBU_MEDIUM_TYPE* out) {
    if (!out) {
        AppLog("%s: Invalid parameter(s)\n", "GetBDLiveStorageDevice");
        return 1;
    }
    *out = static_cast<ZEBU_MEDIUM_TYPE>(m_BDLiveDevice.load());
    return 0;
}

int cMetaNav::GetEasterEgg(tagZEBU_EASTER_EGG_ELEMENT element) {
    for (const EasterEgg& egg : kEasterEggs)
        if (egg.element == element) return egg.code;
    return -1;
}

u32 cMetaNav::GetBMEMConfig() {
    if (!m_PE) {
        AppLog("%s::%s() -- PE not created !\n", kMetaNavLogPath, "GetBMEMConfig");
        return 0;
    }
    return PEiConfigureGetBMEMConfiguration(m_PE);
}
