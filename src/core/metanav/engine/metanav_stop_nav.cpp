// The stop of navigation: the host's request, the command task's side and the
// host's notice of a medium change.
#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "pe/pe_app/pe_app.h"
#include "usrapi/usrapi.h"
#include "util/env.h"
#include "util/log.h"

namespace {}  // namespace

u32 cMetaNav::StopNav() {
    if (SendLocalCommand(SIMPLECMD_STOP_NAV, 1, 0, 0, 0, 0, nullptr, 0) != 0) {
        AppLog("%s::%s() -- SendLocalCommand Failed\n", kMetaNavLogPath, "StopNav");
        return 1;
    }
    return 0;
}

u32 cMetaNav::NotifyMediumStateChange(ZEBU_MEDIUM_TYPE medium) {
    if (SendLocalCommand(SIMPLECMD_MEDIUM_CHANGE, 1, medium, 0, 0, 0, nullptr, 0) != 0) {
        AppLog("%s::%s() -- SendLocalCommand Failed\n", kMetaNavLogPath, "NotifyMediumStateChange");
        return 1;
    }
    return 0;
}

u32 cMetaNav::LocalStopNav() {
    const u32 previous = m_ActiveFormat.load();
    const ZEBU_MEDIUM_TYPE medium = GetActiveMedium();
    // The last start failed: it left nothing to stop.
    if (previous == MEDIA_FORMAT_NOTHING_FOUND) return 0;

    if (previous == MEDIA_FORMAT_FAKE_STREAMCTRL) {
        if (PEDeleteFakeiStreamCtrl(m_PE) != PE_SUCCESS) {
            AppLog("%s::%s() PEDeleteFakeiStreamCtrl failed!\n", kMetaNavLogPath, "LocalStopNav");
            return 1;
        }
        if (PECreateiStreamCtrl(m_PE) != PE_SUCCESS) {
            AppLog("%s::%s() PECreateiStreamCtrl failed!\n", kMetaNavLogPath, "LocalStopNav");
            return 1;
        }
    }

    // Noted while BD-ROM is still the active format, so that the BD offset
    // comes off again once it no longer is.
    long sharpness = 0;
    const bool haveSharpness = previous == MEDIA_FORMAT_BDROM && GetPostProcSharpness(&sharpness) == 0;
    m_ActiveMedium = MEDIUM_NONE;
    m_ActiveFormat = MEDIA_FORMAT_NONE;
    if (haveSharpness) (void)SetPostProcSharpness(sharpness);

    if (cMediaNav* nav = m_MediaNav.load()) {
        (void)nav->NavStop();
        if (previous == MEDIA_FORMAT_STREAM_VIDEO || previous == MEDIA_FORMAT_MUSIC || IsUnbound() == 0) {
            DeleteAdapter();
            (void)UsrSendSplashScreenEvent(1);
        }
    }
    if (IsUnbound() == 0) (void)EnvUnset("MISAUTHORED");
    if (EnvGet("MemoryMode256MB") == std::optional<std::string>("y"))
        (void)EnvUnset("BDJ_GRAPHICS_PIXELFORMAT");

    (void)SetDigitalAudioOutputHDMI(m_HdmiAudioMode.load());
    (void)SetDigitalAudioOutputSPDIF(m_SpdifAudioMode.load());
    (void)SetAudioNeo6Mode(m_Neo6Mode.load());
    if (medium == MEDIUM_DISC) (void)SetLoaderStartStopUnit(1);
    return 0;
}
