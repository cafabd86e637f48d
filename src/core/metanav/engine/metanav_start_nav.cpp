// The start of navigation: the host's request and the command task's side,
// which tears down what navigates, builds the adapter of the chosen format,
// hands it the user's settings and starts (or resumes) it.
#include <fcntl.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <string>

#include "core/metanav/adapters/medianav_factory.h"
#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_app/pe_status.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_out.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "sys/sys.h"
#include "sys/sys_ioctl.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

// Starts a navigator for a chosen format and medium. StartNav checks the power state and queues
// the request; LocalStartNav does the work on the command task: it checks the disc, stops what
// runs, has BuildFor put a new adapter in m_MediaNav, gives it the settings through
// HandOverSettings and starts it. m_ActiveFormat and m_ActiveMedium record the outcome and are
// read by the other engine code. GetActiveMedium tells where the playing content really lies,
// which for files means asking the navigator.
constexpr const char* kDiscMount = "/mnt/cdrom/.";

// The format of the last successful start, across engine objects.
std::atomic<u32> gLastStartedFormat{MEDIA_FORMAT_NOTHING_FOUND};

// Files can lie on various media, so these formats skip the check against the disc's formats, and
// GetActiveMedium works out their medium from the path.
bool IsFileFormat(u32 format) { return format == MEDIA_FORMAT_STREAM_VIDEO || format == MEDIA_FORMAT_MUSIC; }

// Adapters that take the auto-play flag right after construction.
bool TakesAutoPlay(u32 format) {
    switch (format) {
        case MEDIA_FORMAT_DVD_A:
        case MEDIA_FORMAT_DVD_V:
        case MEDIA_FORMAT_BDROM:
        case MEDIA_FORMAT_AVCHD:
        case MEDIA_FORMAT_CDDA:
        case MEDIA_FORMAT_VRM:
        case MEDIA_FORMAT_BDAV:
            return true;
        default:
            return false;
    }
}

u32 SpdifCategoryOf(u32 format) {
    if (format == MEDIA_FORMAT_CDDA) return 1;
    if (IsFileFormat(format) || format == MEDIA_FORMAT_VCD) return 2;
    return 0;
}

// The storage class the BD-ROM navigator is told: removable 1, internal 0
// when the host chose it as storage, else 2.
u32 BDLiveStorageClass(u32 device, u32 storageFlag) {
    // Relies on the USB ports and the memory card being consecutive in the enumeration. Internal
    // storage with storageFlag 0 gives 2, the same as a device outside these cases.
    if (device >= MEDIUM_USB_A && device <= MEDIUM_MEMORY_CARD) return 1;
    if (device == MEDIUM_INTERNAL) return storageFlag ? 0 : 2;
    return 2;
}

// The label is for the log alone: a disc that cannot be opened or queried is logged and the start
// goes on.
void PrintVolumeLabel() {
    const std::string mount = SysMappedPath(kDiscMount);
    const int fd = OS_OpenHostFile(mount.c_str(), 1);
    if (fd < 0) {
        AppLog("%s::%s() -- Error %d opening /mnt/cdrom for GETVOLIDENT\n", kMetaNavLogPath, "LocalStartNav",
               errno);
        return;
    }
    char label[SYS_VOLIDENT_SIZE] = {};
    if (SysIoctl(kDiscMount, SYS_IOCTL_GETVOLIDENT, label) < 0)
        AppLog("%s::%s() -- Error %d doing ioctl GETVOLIDENT\n", kMetaNavLogPath, "LocalStartNav", errno);
    else if (QAPrint(0, 1) == 0)
        AppLog("Mounted Volume Label: %s \n", label);
    close(fd);
}

// The substitute stream control stands in while the host plays. Should it
// not come up, the real one is put back: the engine is never left without.
bool SwapInFakeStreamCtrl() {
    void* pe = cMetaNav::m_PE;
    // The real stream control has to go before the substitute is created. If that fails, no
    // substitute has been made yet, so no restore is tried.
    if (!pe || PEDeleteiStreamCtrl(pe) != PE_SUCCESS) {
        AppLog("%s::%s() PEDeleteiStreamCtrl failed!\n", kMetaNavLogPath, "LocalStartNav");
        return false;
    }
    if (PECreateFakeiStreamCtrl(pe) != PE_SUCCESS) {
        AppLog("%s::%s() PECreateFakeiStreamCtrl failed!\n", kMetaNavLogPath, "LocalStartNav");
        if (PECreateiStreamCtrl(pe) != PE_SUCCESS)
            AppLog("%s::%s() PECreateiStreamCtrl failed!\n", kMetaNavLogPath, "LocalStartNav");
        return false;
    }
    return true;
}

// Failed and Refused differ in what follows. After Failed, LocalStartNav removes the adapter,
// resets the active format and tells the host; after Refused it returns 1 at once and does none of
// that.
enum class Build { Adapter, HostPlayed, Failed, Refused };

// Step by format: the adapter (in m_MediaNav), nothing for what the host
// plays, or a failure.
Build BuildFor(cMetaNav& engine, u32 format, void* location, ZEBU_MEDIUM_TYPE medium, u32 noAutoPlay) {
    // Each case fills in just the arguments its format needs; the others keep their defaults.
    MetaNavAdapterArgs args;
    args.loader = engine.Loader();
    args.dr = engine.m_hDR;
    args.pe = cMetaNav::m_PE;
    args.format = static_cast<tag_ZEBU_MEDIA_FORMAT>(format);
    switch (format) {
        case MEDIA_FORMAT_DVD_A:
        case MEDIA_FORMAT_DVD_V:
        case MEDIA_FORMAT_CDDA:
        case MEDIA_FORMAT_VRM:
        case MEDIA_FORMAT_BDAV:
            break;
        case MEDIA_FORMAT_BDROM:
        case MEDIA_FORMAT_AVCHD:
            args.medium = engine.GetAvailableMediumInfo(medium);
            args.bdProfile = engine.m_BDProfile;
            break;
        case MEDIA_FORMAT_VCD:
            args.vcd = 1;
            break;
        case MEDIA_FORMAT_SVCD:
            args.vcd = 0;
            break;
        case MEDIA_FORMAT_UPDATE: {
            ZEBU_MEDIUM_TYPE storage = MEDIUM_INTERNAL;
            // The storage device is looked up only when a location is given; without one the
            // update uses internal storage.
            if (location && engine.GetBDLiveStorageDevice(&storage) != 0) {
                AppLog("%s::%s() Could not get BDLiveStorageDevice\n", kMetaNavLogPath, "LocalStartNav");
                return Build::Refused;
            }
            args.location = location;
            args.medium = engine.GetAvailableMediumInfo(medium);
            args.storage = engine.GetAvailableMediumInfo(storage);
            args.allowRollback = engine.m_AllowRollback;
            args.ignoreDeviceName = engine.m_IgnoreDeviceName;
            break;
        }
        case MEDIA_FORMAT_STREAM_VIDEO:
        case MEDIA_FORMAT_MUSIC:
            args.location = location;
            break;
        // Once the substitute is in place, this format is treated like the other host-played ones:
        // the tray is closed and no adapter is built.
        case MEDIA_FORMAT_FAKE_STREAMCTRL:
            if (!SwapInFakeStreamCtrl()) return Build::Failed;
            [[fallthrough]];
        case MEDIA_FORMAT_FLASH:
        case MEDIA_FORMAT_HOST_PLAYED:
            if (engine.m_pMedium) (void)engine.m_pMedium->SendCommand(DISCMSG_CLOSE_TRAY);
            return Build::HostPlayed;
        default:
            AppLog("%s::%s()  default/media format unknown!\n", kMetaNavLogPath, "LocalStartNav");
            return Build::Failed;
    }
    cMediaNav* nav = MetaNavMakeAdapter(args);
    // Stored before the null test, so that after a failed build m_MediaNav holds null and the
    // failure path has nothing to stop.
    engine.m_MediaNav.store(nav);
    if (!nav) return Build::Failed;
    // A nonzero noAutoPlay overrides the user's setting: with m_OptiAutoPlay at 1 and noAutoPlay
    // at 1, the navigator gets 0.
    if (TakesAutoPlay(format))
        (void)nav->NavSet(NAVSET_AUTO_PLAY, noAutoPlay != 0 ? 0u : engine.m_OptiAutoPlay.load(), nullptr);
    return Build::Adapter;
}

// The user's settings, in the order the navigators expect them.
// The sharpness is noted for BD-ROM, whose start applies the BD offset to it.
void HandOverSettings(cMetaNav& engine, cMediaNav& nav, u32 format, long& sharpness, bool& haveSharpness) {
    _tagPE_ICONFIGURE_VIDEO_FORMAT display = 0;
    // If the output format cannot be read, only that setting is left out; the remaining ones are
    // still handed over.
    if (PEiConfigureGetVideoOutput(cMetaNav::m_PE, &display) != PE_SUCCESS)
        AppLog("%s::%s -- PEiConfigureGetVideoOutput failed\n", kMetaNavLogPath, "LocalStartNav");
    else
        (void)nav.NavSet(NAVSET_VIDEO_FORMAT, cMetaNav::convertVideoFormatPE2ZEBU(display), nullptr);
    (void)nav.NavSet(NAVSET_MENU_LANGUAGE, engine.m_MenuLang, nullptr);
    (void)nav.NavSet(NAVSET_AUDIO_LANGUAGE, engine.m_AudioLang, nullptr);
    (void)nav.NavSet(NAVSET_SUBTITLE_LANGUAGE, engine.m_SubtitleLang, nullptr);
    (void)nav.NavSet(NAVSET_PBC_MODE, engine.m_PBCMode, nullptr);
    // AVCHD shares the BD-ROM country code, but not the BD-ROM-only settings further down. The
    // parental level is cut to its low byte, and 0xFF is sent when parental control is off.
    const bool bdrom = format == MEDIA_FORMAT_BDROM || format == MEDIA_FORMAT_AVCHD;
    (void)nav.NavSet(NAVSET_COUNTRY_CODE, bdrom ? engine.m_RCCountry.load() : engine.m_ParentalCountry.load(),
                     nullptr);
    (void)nav.NavSet(NAVSET_PARENTAL_LEVEL, engine.m_ParentalOn ? (engine.m_ParentalLevel & 0xFF) : 0xFF,
                     nullptr);
    if (format == MEDIA_FORMAT_BDROM) {
        (void)nav.NavSet(NAVSET_BDLIVE_STORAGE,
                         BDLiveStorageClass(engine.m_BDLiveDevice.load(), engine.m_BDLiveStorage), nullptr);
        (void)nav.NavSet(NAVSET_NETWORK_ACCESS, engine.m_NetworkAccess, nullptr);
        (void)nav.NavSet(NAVSET_BD3D_MODE, engine.m_BD3DMode, nullptr);
        // Stays false when the value cannot be read, and LocalStartNav then leaves the sharpness
        // alone.
        haveSharpness = engine.GetPostProcSharpness(&sharpness) == 0;
    }
}

}  // namespace

u32 cMetaNav::StartNav(tag_ZEBU_MEDIA_FORMAT format, void* location, ZEBU_MEDIUM_TYPE medium, int wait,
                       int noAutoPlay) {
    // Off, dark or not yet powered up: no navigator may start, and the host
    // is told so rather than led to wait for one.
    const u32 power = m_PowerState.load();
    // Full (1) and drowsy (4) pass. The check is made here on the caller's side, so a refused
    // request never enters the queue.
    if (power == 0 || power == 2 || power == 3) {
        AppLog("%s::%s() -- cannot start navigation in power state %u\n", kMetaNavLogPath, "StartNav", power);
        return 1;
    }
    if (SendLocalCommand(SIMPLECMD_START_NAV, wait, format, medium, static_cast<u32>(noAutoPlay), 0, location,
                         4) != 0) {
        AppLog("%s::%s() -- SendLocalCommand Failed\n", kMetaNavLogPath, "StartNav");
        return 1;
    }
    return 0;
}

u32 cMetaNav::LocalStartNav(tag_ZEBU_MEDIA_FORMAT format, void* location, ZEBU_MEDIUM_TYPE medium,
                            u32 noAutoPlay) {
    const u32 F = format;
    // A request for the format already running counts as done, whatever location or medium it
    // names.
    if (F == m_ActiveFormat.load()) return 0;

    // Done before anything is stopped, so a request that does not fit the disc leaves the current
    // playback running. Formats are bits: a disc whose record carries both the CDDA and the
    // DVD-Video bit accepts a start for either.
    if (!IsFileFormat(F) && medium == MEDIUM_DISC) {
        u32 onDisc = GetAvailableMediumInfo(MEDIUM_DISC).format;
        // "Nothing known found" is no format at all, not every format.
        if (onDisc == MEDIA_FORMAT_NOTHING_FOUND) onDisc = MEDIA_FORMAT_NONE;
        if ((F & onDisc) == 0) {
            AppLog(
                "%s(line %d)--Error: tried to start the navigator for a disctype that is not on this disc.\n",
                "LocalStartNav", __LINE__);
            return 1;
        }
    }

    if (m_ActiveFormat.load() != MEDIA_FORMAT_NONE) (void)LocalStopNav();
    // An unbound adapter (a BD-ROM title that runs on without its disc) stays.
    if (m_MediaNav.load() && IsUnbound() == 0) DeleteAdapter();

    if (medium == MEDIUM_DISC) {
        if (m_pMedium) (void)m_pMedium->AdjustHybridLayer(format);
        (void)UsrSendStatusEvent(USR_EVENT_NAV_STARTING);
        if (F == MEDIA_FORMAT_DVD_A || F == MEDIA_FORMAT_DVD_V || F == MEDIA_FORMAT_BDROM ||
            F == MEDIA_FORMAT_BDAV)
            PrintVolumeLabel();
    }

    bool failed = false;
    bool hostPlayed = false;
    // An unbound adapter is reused only for the format started last. With a BD-ROM title running
    // on, a BD-ROM request skips BuildFor and reaches NavStart on the same adapter, while a DVD
    // request deletes it and builds a new one.
    const bool keepUnbound = F == gLastStartedFormat.load() && IsUnbound() != 0;
    if (!keepUnbound) {
        if (IsUnbound() == 1 && m_MediaNav.load()) {
            (void)UsrSendSplashScreenEvent(1);
            DeleteAdapter();
        }
        switch (BuildFor(*this, F, location, medium, noAutoPlay)) {
            case Build::Adapter:
                break;
            case Build::HostPlayed:
                hostPlayed = true;
                break;
            case Build::Failed:
                failed = true;
                break;
            case Build::Refused:
                return 1;
        }
    }

    long sharpness = 0;
    bool haveSharpness = false;
    if (!failed && !hostPlayed) {
        cMediaNav* nav = m_MediaNav.load();
        // Covers both a missing adapter and one that was built but did not come up. Host-played
        // formats skip this block, as they have no adapter to set up or start.
        if (!nav || nav->IsAlive() == 0) {
            failed = true;
        } else {
            HandOverSettings(*this, *nav, F, sharpness, haveSharpness);
            // The three excluded formats received their location when the adapter was built, so
            // they start plainly. For the others the location goes to the navigator as a command,
            // in place of NavStart.
            if (location && F != MEDIA_FORMAT_STREAM_VIDEO && F != MEDIA_FORMAT_MUSIC &&
                F != MEDIA_FORMAT_UPDATE)
                (void)ProcessCommands(ZEBU_COMMAND_PLAY_LOCATION, reinterpret_cast<uintptr_t>(location));
            else if (nav->NavStart() != 0)
                failed = true;
        }
    }

    if (failed) {
        // The navigator is stopped before its adapter is deleted; after a failed build there is
        // none and both steps are skipped.
        if (cMediaNav* nav = m_MediaNav.load()) {
            (void)nav->NavStop();
            DeleteAdapter();
        }
        AppLogBare("MEDIA_FORMAT_UNKNOWN:delete m_MediaNav\n");
        // Nothing-found rather than none: CommandHandler takes none as the sign that play should
        // close the tray.
        m_ActiveFormat = MEDIA_FORMAT_NOTHING_FOUND;
        m_ActiveMedium = MEDIUM_NONE;
        if (UsrSendStatusEvent(USR_EVENT_MEDIUM_FORMATS, MEDIA_FORMAT_NOTHING_FOUND, medium) != 0)
            AppLog("%s::%s() -- Unable to send response\n", kMetaNavLogPath, "LocalStartNav");
        return 1;
    }

    // Recorded only after a successful start, host-played formats included, so a failed format can
    // be tried again without being taken for the running one.
    m_ActiveFormat = F;
    m_ActiveMedium = medium;
    gLastStartedFormat = F;
    if (F == MEDIA_FORMAT_BDROM && haveSharpness) (void)SetPostProcSharpness(sharpness);
    (void)SetDigitalAudioOutputHDMI(m_HdmiAudioMode.load());
    (void)SetDigitalAudioOutputSPDIF(m_SpdifAudioMode.load());
    // The navigator is already running, so a failure from here on does not undo the start or
    // change the result.
    if (PEiConfigureAMSetSPDIFCategory(m_PE, SpdifCategoryOf(F)) != PE_SUCCESS)
        AppLog("%s::%s(): call to PEiConfigureAMSetSPDIFCategory failed\n", kMetaNavLogPath, "LocalStartNav");
    (void)SetAudioNeo6Mode(m_Neo6Mode.load());
    return 0;
}

ZEBU_MEDIUM_TYPE cMetaNav::GetActiveMedium() {
    cMediaNav* nav = m_MediaNav.load();
    const u32 active = m_ActiveFormat.load();
    if (!nav || !IsFileFormat(active)) return static_cast<ZEBU_MEDIUM_TYPE>(m_ActiveMedium.load());
    std::string path;
    u32 out = 0;
    // If the navigator cannot name its path, the medium given at the start is used instead.
    if (nav->NavGet(NAVGET_ACTIVE_MEDIUM, &out, &path, 0) != NAVGET_OK) {
        AppLog("%s failed!\n", "GetActiveMedium");
        return static_cast<ZEBU_MEDIUM_TYPE>(m_ActiveMedium.load());
    }
    static constexpr struct {
        const char* part;
        ZEBU_MEDIUM_TYPE medium;
    } kPlaces[] = {{"/cdrom/", MEDIUM_DISC}, {"/usba/", MEDIUM_USB_A}, {"/usbb/", MEDIUM_USB_B},
                   {"/usbc/", MEDIUM_USB_C}, {"/usbd/", MEDIUM_USB_D}, {"/mmc", MEDIUM_MEMORY_CARD}};
    // The match ignores case and the first hit wins: a path with "/usbb/" in it gives
    // MEDIUM_USB_B. "/mmc" has no closing slash, so a directory name that merely begins with it
    // also counts as the memory card.
    for (const auto& place : kPlaces)
        if (strcasestr(path.c_str(), place.part)) return place.medium;
    return MEDIUM_NONE;
}
