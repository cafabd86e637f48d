// The engine object: the one object through which the host drives the
// engine. It builds and tears down the engine's modules, runs the command
// task "MetaSimpleCmdTask" through which every change of what plays is
// serialised, follows the power states, and starts and stops the navigator
// adapter of the format the host chooses.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "core/metanav/adapters/medianav.h"
#include "core/metanav/drive/metanav_drive_types.h"
#include "core/metanav/facade/metanav_facade_types.h"
#include "core/metanav/output/metanav_output_types.h"
#include "core/metanav/engine/metanav_types.h"
#include "drive/loader.h"
#include "pe/pe_consumer/pe_types.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_iconfig/windows/pe_iconfig_windows.h"
#include "util/types.h"

class cMedium;

// The exported copy of the presentation-engine handle, set during Initialize.
extern void* gPE;

class cMetaNav {
public:
    // Local command codes of the command task.
    enum tagSIMPLECMD : u32 {
        SIMPLECMD_EXIT = 0,
        SIMPLECMD_SPLASH = 1,
        SIMPLECMD_PROCESS = 2,
        SIMPLECMD_START_NAV = 3,
        SIMPLECMD_STOP_NAV = 4,
        SIMPLECMD_BDLIVE_DEVICE = 5,
        SIMPLECMD_MEDIUM_CHANGE = 6,
    };

    // The command record: nine words; the pointer is pointer-sized here.
    struct tagSIMPLECMD_RECORD {
        u32 command;
        u32 semaphore;  // 0 for an asynchronous record
        u32 reserved;
        void* pointer;
        u32 size;
        u32 p1;
        u32 p2;
        u32 p3;
        u32 p4;
    };

    cMetaNav();
    ~cMetaNav();
    cMetaNav(const cMetaNav&) = delete;
    cMetaNav& operator=(const cMetaNav&) = delete;

    // ---- construction, initialisation, shutdown, command task (metanav_initialize.cpp,
    //      metanav_command_task.cpp, metanav_commands.cpp, metanav_object.cpp) ----
    u32 Initialize(tag_METANAV_INIT_STRUCT init);
    u32 CommandHandler(ZEBU_COMMAND command, u32 parameter);
    u32 SendLocalCommand(tagSIMPLECMD command, int wait, u32 p1, u32 p2, u32 p3, u32 p4, void* pointer,
                         u32 size);
    u32 ProcessCommands(u32 command, uintptr_t parameter);
    u32 CreateTasks();
    u32 DeleteTasks();
    i32 SimpleCmdTask();
    void* AcquirePE();
    u32 ReleasePE();
    ZEBU_MEDIUM_INFO GetAvailableMediumInfo(ZEBU_MEDIUM_TYPE medium);
    // Command 6 on the task: BD-Live storage and navigation follow a medium that changed.
    void LocalMediumChange(ZEBU_MEDIUM_TYPE medium);
    void ReleaseModules(bool detachEvents);

    // ---- TLS library (metanav_crypto.cpp) ----
    u32 InitCrypto();
    u32 UninitCrypto();

    // ---- power states (metanav_power.cpp) ----
    u32 BootupToFullPower(int force);
    void PowerToggle(u32 parameter);
    void Standby();
    void Dark();

    // ---- start and stop of navigation (metanav_start_nav.cpp, metanav_stop_nav.cpp, metanav_bdlive.cpp)
    // ----
    u32 StartNav(tag_ZEBU_MEDIA_FORMAT format, void* location, ZEBU_MEDIUM_TYPE medium, int wait,
                 int noAutoPlay);
    u32 StopNav();
    u32 NotifyMediumStateChange(ZEBU_MEDIUM_TYPE medium);
    u32 SetBDLiveStorageDevice(ZEBU_MEDIUM_TYPE medium, int force);
    u32 SetBDLiveStorage(int flag);
    u32 GetBDLiveStorageInfo(ZEBU_MEDIUM_TYPE medium, ZEBU_BDLIVE_STORAGE_INFO* info);
    ZEBU_MEDIUM_TYPE GetActiveMedium();
    u32 LocalStartNav(tag_ZEBU_MEDIA_FORMAT format, void* location, ZEBU_MEDIUM_TYPE medium, u32 noAutoPlay);
    u32 LocalStopNav();
    u32 LocalSetBDLiveStorageDevice(ZEBU_MEDIUM_TYPE medium, int force);
    // Every deletion of the adapter: takes it out of m_MediaNav, waits until
    // no display change is still using it, then deletes it.
    void DeleteAdapter();

    // Holds the active adapter for one facade call on the caller's thread:
    // DeleteAdapter waits until no holder is left, so a query never meets an
    // adapter that a stop on the command task is deleting. Null when no
    // navigator runs.
    class AdapterUse {
    public:
        explicit AdapterUse(cMetaNav& engine);
        ~AdapterUse();
        AdapterUse(const AdapterUse&) = delete;
        AdapterUse& operator=(const AdapterUse&) = delete;
        cMediaNav* get() const { return nav_; }
        cMediaNav* operator->() const { return nav_; }
        explicit operator bool() const { return nav_ != nullptr; }

    private:
        cMetaNav& engine_;
        cMediaNav* nav_;
    };

    // ---- query and setting facade (metanav_facade_*.cpp) ----
    // Forwarding setters: stored where the start of navigation needs them,
    // then told to the adapter; always 0.
    u32 SetMenuLanguage(u8 language);
    u32 SetAudioLanguage(u8 language);
    u32 SetSubtitleLanguage(u8 language);
    u32 SetParentalCountryCode(tag_ZEBU_COUNTRY_NAME code);
    u32 SetParentalLevel(u8 level);
    u32 SetParentalControlOnOff(tag_ZEBU_PARENTAL_STATE state);
    u32 SetSecondaryVideoStream(u32 stream);
    u32 SetSecondaryAudioStream(u32 stream);
    u32 SetSecondaryVideoStreamOnOff(int on);
    u32 SetSecondaryAudioStreamOnOff(int on);
    u32 SetPBCMode(int mode);
    u32 SetOriginalAudioMode(int on);
    u32 SetTemporarilyErasedCellPlaybackMode(int on);
    u32 LoadDirectory(u8 directory);
    u32 UnloadDirectory(u8 directory);
    u32 UnlockDirectory(u8 directory);
    u32 SetBD3DMode(tagZEBU_BD3D_MODE mode);
    u32 SetNetworkAccessSetting(ZEBU_NETWORK_ACCESS_SETTINGS setting);
    // Storing setters, never told to a navigator.
    u32 SetRCCountryCode(tag_ZEBU_COUNTRY_NAME code);
    u32 SetBDSharpnessOffset(int offset);
    u32 SetOptiAutoPlay(int on);
    u32 SetAllowFirmwareRollback(int on);
    u32 SetIgnoreDeviceNameInUpdate(int on);
    u32 SetPlayerBDProfile(int profile);  // 1 for a profile it does not know

    // Value getters: the value, 0 on failure or with no navigator.
    u32 GetLocationHandleSize(tag_ZEBU_MEDIA_FORMAT format);
    u32 GetChapterTime(u32 chapter);
    u32 GetPlayTime(u32 mode);
    u32 GetTotalPlayTime(u32 base, u32 mode);
    u32 GetCurrentTitle();
    u32 GetTitleInfo();
    u32 GetNumberOfTitles(tag_ZEBU_VRM_PLAYBACK_INFO kind);
    u32 GetCurrentChapter();
    u32 GetNumberOfChapters();
    u32 GetNumberOfSubtitleStreams();
    u32 GetNumberOfPipSubtitleStreams();
    u32 GetSelectedSubtitleStream();
    u32 GetSelectedPipSubtitleStream();
    u32 GetNumberOfSubtitleUserStyles();
    u32 GetSelectedSubtitleUserStyle();
    u32 GetSubtitleLangCode(u32 stream);
    u32 GetPiPSubtitleLangCode(u32 stream);
    u32 GetNumberOfAngles();
    u32 GetNumberOfAvailableAngles();
    u32 GetCurrentAngle();
    u32 GetRepeatMode();
    u32 GetNumberOfAudioStreams();
    u32 GetSelectedAudioStream();
    u32 GetAudioLangCode(u32 stream);
    u32 GetSecondaryAudioLangCode(u32 stream);
    u32 GetNumberOfSecondaryVideo();
    u32 GetCurrentSecondaryVideo();
    u32 GetNumberOfSecondaryAudio();
    u32 GetCurrentSecondaryAudio();
    u32 IsRandomPlaybackOn();
    u32 GetPlaybackInfo();
    u32 GetNumberOfEntryPoints(tagZEBU_VRM_INFO info);
    u32 GetNumberOfBookmarks(tagZEBU_VRM_INFO info);
    u32 GetCharacterSetCode();
    u32 GetPlaylistDuration(u32 playlist, u8 directory);
    u32 GetProgramDuration(u32 program);
    u32 GetTotalDuration();
    u32 GetProgramMovieDuration(u32 program);
    u32 GetPlaylistMovieDuration(u32 playlist);
    u32 GetEntryPointDuration(tagZEBU_VRM_INFO info);
    u32 GetBookmarkDuration(tagZEBU_VRM_INFO info);
    // ... that keep what the navigator wrote when it fails.
    u32 GetNumberOfDirectories();
    u32 GetDirectoryPIN(u8 directory);  // never logged
    u32 IsDirectoryLoaded(u8 directory);
    u32 IsDirectoryLocked(u8 directory);
    u32 GetNumberOfPlaylists(u8 directory);
    u32 GetNumberOfPlaymarks(tagZEBU_PLAYMARK_INFO& info);
    u32 GetPlaymarkTime(tagZEBU_PLAYMARK_INFO& info);
    u32 GetPlaymarkDuration(tagZEBU_PLAYMARK_INFO& info);
    // State getters.
    u32 IsUnbound();
    u32 IsPopupOn();
    u32 IsSubtitleStreamOn();
    u32 IsPipSubtitleValid();
    u32 GetSubtitleState();
    u32 GetTimeDisplayState();  // 1 with no navigator
    u32 IsSecondaryVideoOn();
    u32 IsSecondaryAudioOn();
    u32 IsPBCOn();
    u32 IsOriginalAudioOnOff();
    u32 IsTemporarilyErasedCellsPlaybackOnOff();
    // Getters that fill the caller's buffer: 0 success, 1 failure.
    u32 GetPrimaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attr);
    u32 GetSecondaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attr);
    u32 GetPrimaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attr);
    u32 GetSecondaryAudioAttributes(u32 stream, tagZEBU_AUDIO_ATTR* attr);
    u32 GetCustomInfo(void* buffer, u32 size);
    u32 GetCDText(tagZEBU_CDTEXT_INFO info, u8* text);
    u32 GetBookmarkPrimaryText(tagZEBU_VRM_INFO info, u8* text);
    u32 GetProgramPrimaryText(tagZEBU_VRM_INFO info, u8* text);
    u32 GetPlaylistPrimaryText(tagZEBU_VRM_INFO info, u8* text);
    u32 GetPlaylistCreationTime(u8 directory, u16 playlist, tagZEBU_DATE_TIME* time);
    u32 GetPlaylistCreationTime(tagZEBU_CREATION_TIME_INFO info, tagZEBU_DATE_TIME* time);
    u32 RequestThumbnail(tag_ZEBU_THUMBNAIL_INFO* info, void* context);
    u32 CancelThumbnail();
    u32 GetDirectoryName(u8 directory, char* name);
    u32 GetPlaylistName(u16 playlist, char* name, u8 directory);
    u32 GetPlaymarkName(tagZEBU_PLAYMARK_INFO& info, char* name);
    u32 GetCharSetCode(u16 playlist, u8 directory);  // the code, or 1
    // Getters with a rule of their own.
    u32 GetLocation(void* buffer, u32 size);  // 0, 1 bad buffer, 5 no location
    u32 GetNavState();
    i32 GetPlayRate();  // thousandths, negative backwards
    u32 GetBD3DMode();
    u32 IsBD3DCapable();
    // Answered by the engine object alone.
    tag_ZEBU_MEDIA_FORMAT GetActiveMediaFormat();
    tagZEBU_ZOOM_LEVEL GetZoomMode();
    u32 IsAudInputEnabled();
    u32 GetWakeUpReason();
    u32 GetPMState();
    u32 GetBDLiveStorageDevice(ZEBU_MEDIUM_TYPE* out);
    int GetEasterEgg(tagZEBU_EASTER_EGG_ELEMENT element);
    u32 GetBMEMConfig();

    // ---- audio output settings (metanav_audio_*.cpp) ----
    u32 SetDigitalAudioOutputSPDIF(ZEBU_DIGITAL_AUDIO_MODE mode);
    u32 SetDigitalAudioOutputHDMI(ZEBU_DIGITAL_AUDIO_MODE mode);
    ZEBU_DIGITAL_AUDIO_MODE GetDigitalAudioOutputSPDIF();  // 3 on failure
    ZEBU_DIGITAL_AUDIO_MODE GetDigitalAudioOutputHDMI();
    u32 SetPCMDownSampleSPDIF(tag_ZEBU_PCM_DOWNSAMPLE value);
    u32 SetPCMDownSampleHDMI(tag_ZEBU_PCM_DOWNSAMPLE value);
    tag_ZEBU_PCM_DOWNSAMPLE GetPCMDownSampleSPDIF();
    tag_ZEBU_PCM_DOWNSAMPLE GetPCMDownSampleHDMI();
    u32 GetSpeakerSettings(tag_ZEBU_SPEAKER_SETTINGS* out);
    u32 SetSpeakerSettings(tag_ZEBU_SPEAKER_SETTINGS* in);
    u32 GetSpeakerVolume(u8* percent, u8 speaker);  // speakers 1 to 8
    u32 SetSpeakerVolume(u8 percent, u8 speaker);
    tag_ZEBU_CROSSOVER_FREQUENCY GetCrossoverFrequency();
    u32 SetCrossoverFrequency(tag_ZEBU_CROSSOVER_FREQUENCY value);
    u32 GetDownmixMode(tag_ZEBU_DOWNMIX_MODE* out);
    u32 SetDownmixMode(tag_ZEBU_DOWNMIX_MODE mode);
    u32 GetDownmixSettings(tag_ZEBU_DOWNMIX_SETTINGS* out);
    u32 SetDownmixSettings(tag_ZEBU_DOWNMIX_SETTINGS* in);
    u32 GetDynamicRangeControl(tag_ZEBU_DRC_SETTINGS* out);
    u32 SetDynamicRangeControl(tag_ZEBU_DRC_SETTINGS* in);
    u32 GetDialogNormalization(tag_ZEBU_DIALOG_NORM_SETTINGS* out);
    u32 SetDialogNormalization(tag_ZEBU_DIALOG_NORM_SETTINGS* in);
    u32 GetAudioEncoderSettings(tag_ZEBU_AUDIO_ENCODER_SETTINGS* out);
    u32 SetAudioEncoderSettings(tag_ZEBU_AUDIO_ENCODER_SETTINGS* in);
    u32 SetAudioNeo6Mode(tag_ZEBU_AUDIO_NEO6_MODE mode);
    u32 GetAudioCapability(u32* out);
    u32 SetVolume(u32 percent);
    u32 IsAudioMute();
    u32 MuteHDMIAudio(int on);
    u32 ConfigureI2SLines(int on);
    u32 StartSpeakerTestNoise(_tagZEBU_AUDIO_SPEAKER_TEST_NOISE noise, _tagZEBU_AUDIO_SPEAKER speaker);
    u32 StopSpeakerTestNoise();
    u32 GetDecodeStatus(tagZEBU_AUDIO_DECODE_STATUS* out);
    u32 GetCurrentAudioFormat(_tagPE_ISTREAMCTRL_AUDIO_TYPE* type,
                              _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes);

    // ---- video, HDMI, CEC and zoom settings (metanav_video_*.cpp, metanav_cec.cpp, metanav_zoom.cpp) ----
    u32 SetVideoFormat(ZEBU_VIDEO_FORMAT format);  // always 0
    void ChangeVideoOutput(ZEBU_VIDEO_FORMAT format);
    u32 GetCurrentVideoFormat(ZEBU_VIDEO_FORMAT* out);
    u32 RefreshGraphics();
    u32 DoesTVSupportVideoFormat(ZEBU_VIDEO_FORMAT format);
    ZEBU_VIDEO_FORMAT GetTVPreferredVideoFormat();
    u32 IsHDMIConnected();
    u32 GetCurrentHDMIVideoSettings(ZEBU_HDMI_VIDEO_SETTINGS* out);
    u32 IsSubpicHighlightOn();
    u32 SetTVType(tag_ZEBU_TV_TYPE type);
    u32 SetAspectRatio(ZEBU_ASPECT_RATIO ratio);  // always 0
    u32 SetPostProcSharpness(long value);
    u32 GetPostProcSharpness(long* out);
    u32 SetPostProcMode(_tagZEBU_POSTPROC_MODE mode);
    u32 GetPostProcMode(_tagZEBU_POSTPROC_MODE* out);
    u32 SetColorDepth(_tagZEBU_COLOR_DEPTH depth);
    u32 SetColorSpace(_tag_ZEBU_COLOR_SPACE space);
    u32 SetFilmMode(_tag_ZEBU_FILM_MODE mode);
    u32 SetAnalogVideoOutput(int on);
    u32 SetVideoMute(int on);
    u32 ToggleDiagnosticMonitor();
    u32 IsCECIdle();
    u32 GetCECAddresses(u32* physical, u8* logical);
    u32 InstallCECEventCallback(PE_CEC_EVENT_CALLBACK callback, void* context);
    u32 TransmitCECMessage(_tagCEC_MESSAGE* message);
    u32 SetCECSupport(int on);
    u32 ScaleSourceWindowToDestination(int window, _tagZEBU_SCALING_RECT* source,
                                       _tagZEBU_SCALING_RECT* destination);
    u32 ProcessZoom(tagZEBU_ZOOM_LEVEL level, tagZEBU_ZOOM_DIRECTION direction);
    static ZEBU_VIDEO_FORMAT convertVideoFormatPE2ZEBU(u32 peFormat);
    static u32 convertVideoFormatZEBU2PE(ZEBU_VIDEO_FORMAT format);

    // ---- drive information and self-test (metanav_drive_info.cpp, metanav_lsta.cpp) ----
    u32 GetLoaderName(char* name, u32 size);
    u32 SetLoaderBarCode(char* path);
    u32 SetLoaderStartStopUnit(_tagZEBU_LOEJSTARTBITS request);
    u32 GetChipID(char* buffer, u32 size);
    u32 GetBootReason(tag_ZEBU_BOOT_REASON* out);
    long GetProfilingDiscLoadedStatus(tagZEBU_PROFILING_DISCLOADED_STATUS which);
    long GetProfilingTime(tagZEBU_PROFILING_TIMEPOINT point);
    u32 LstaCreate(char* parameter);
    u32 LstaStart();
    u32 LstaGetStatus(tagZEBU_LST_TEST_STATUS* status);
    u32 LstaReadResult();
    u32 LstaRecordValid(int* a, int* b, int* c, int* d);
    u32 LstaGetColumn(tagZEBU_LST_COLUMN_ID column, int* value, u32* extra);
    int LstaSeek(tagZEBU_LST_WHENCE_ID whence, int a, int b);
    u32 LstaSave(char* path);
    const char* LstaGetTestMode();
    const char* LstaGetDiscName();
    u32 LstaDestroy();

    LOADER_HANDLE Loader() const {
        return static_cast<LOADER_HANDLE>(m_hLoader.load(std::memory_order_acquire));
    }

    // ---- fields, in the record's order ----
    // The host's settings are atomic: its threads write them while the
    // command task reads them at each start of navigation or power-up.
    std::atomic<void*> m_hLoader{
        nullptr};  // written by the disc task, read by the command task and the poll timer
    void* m_hDR = nullptr;
    cMedium* m_pMedium = nullptr;
    std::atomic<cMediaNav*> m_MediaNav{nullptr};  // queries read it on the host's threads
    u32 m_hCmdTask = 0;
    std::atomic<u32> m_hCmdQueue{0};  // the USB task posts while the host may clear it
    int m_PowerFd = 0;
    std::atomic<u32> m_BDProfile{0x130240};
    std::atomic<u32> m_PowerState{0};
    u32 m_InitParam = 0;
    std::atomic<u32> m_NetworkAccess{0};
    std::atomic<u32> m_ActiveMedium{MEDIUM_NONE};
    std::atomic<u32> m_ActiveFormat{MEDIA_FORMAT_NONE};
    // Written by the host's setters, re-applied by the command task.
    std::atomic<ZEBU_DIGITAL_AUDIO_MODE> m_HdmiAudioMode{0};
    std::atomic<ZEBU_DIGITAL_AUDIO_MODE> m_SpdifAudioMode{0};
    std::atomic<tag_ZEBU_AUDIO_NEO6_MODE> m_Neo6Mode{0};
    std::atomic<u32> m_BDLiveDevice{MEDIUM_INTERNAL};
    u32 m_BDLiveStorage = 0;
    u32 m_CryptoReady = 0;
    u32 m_CurlReady = 0;
    std::atomic<u32> m_AllowRollback{0};
    std::atomic<u32> m_IgnoreDeviceName{0};
    std::atomic<u32> m_ParentalLevel{0};  // 8 bits used
    std::atomic<u32> m_ParentalOn{0};
    std::atomic<u32> m_ParentalCountry{0};
    std::atomic<u32> m_RCCountry{0};
    std::atomic<u32> m_VideoOutput{21};
    std::atomic<long> m_SharpnessOffset{0};
    std::atomic<u8> m_SubtitleLang{0};
    std::atomic<u8> m_AudioLang{0};
    std::atomic<u8> m_MenuLang{0};
    // Until the host sets it, the Video CD navigator decides by the disc's
    // version (0xFF); 0 would play every disc without its playback control.
    std::atomic<u32> m_PBCMode{0xFF};
    std::atomic<u32> m_BD3DMode{0};
    std::atomic<u32> m_OptiAutoPlay{0};
    std::atomic<u32> m_WakeMask{0x5F};
    std::atomic<u32> m_WakeReasons{0};
    u16 m_ZoomX = 0;
    u16 m_ZoomY = 0;
    std::atomic<tagZEBU_ZOOM_LEVEL> m_ZoomLevel{1};

    // The adapter's guard (AdapterUse, DeleteAdapter): how many calls are
    // inside the adapter, under the lock that also covers taking the adapter
    // out. Never held across a call.
    std::mutex m_AdapterLock;
    u32 m_AdapterUsers = 0;

    // Class-wide: one presentation engine per process.
    static void* m_PE;
    static std::atomic<u32> m_PERefCount;
};

// The presentation-engine event callback Initialize registers (context: the engine object).
u32 metanavPEEventCallback(void* context, u64 event, void* data);
// The drive self-test service's callback.
void metanavLstAppCallback(u32 kind, u32 p1, u32 p2, u32 p3);

// The presentation engine's audio enumerations in the host's terms, for the
// file and music players (metanav_audio_convert.cpp).
u32 convertAudioSampFreq(_tagPE_ISTREAMCTRL_AUDIO_SAMPLING_FREQUENCY frequency);
u32 convertAudioChannels(_tagPE_ISTREAMCTRL_AUDIO_CHANNELS channels);
u32 convertAudioType(_tagPE_ISTREAMCTRL_AUDIO_TYPE type);
