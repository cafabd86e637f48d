// The engine object: the one object through which the host drives the
// engine. It builds and tears down the engine's modules, runs the command
// task "MetaSimpleCmdTask" through which every change of what plays is
// serialised, follows the power states, and starts and stops the navigator
// adapter of the format the host chooses.
#pragma once

#include <atomic>
#include <cstddef>
#include <mutex>

#include "core/metanav/medianav.h"
#include "core/metanav/metanav_drive_types.h"
#include "core/metanav/metanav_output_types.h"
#include "core/metanav/metanav_types.h"
#include "drive/loader.h"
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

    // ---- facade methods the start and stop use (metanav_facade_nav.cpp, metanav_audio_output.cpp,
    //      metanav_video_output.cpp, metanav_zoom.cpp) ----
    tag_ZEBU_MEDIA_FORMAT GetActiveMediaFormat();
    u32 IsUnbound();
    u32 GetBDLiveStorageDevice(ZEBU_MEDIUM_TYPE* out);
    u32 SetTemporarilyErasedCellPlaybackMode(int on);
    u32 SetOriginalAudioMode(int on);
    u32 GetPrimaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attr);
    u32 SetDigitalAudioOutputSPDIF(ZEBU_DIGITAL_AUDIO_MODE mode);
    u32 SetDigitalAudioOutputHDMI(ZEBU_DIGITAL_AUDIO_MODE mode);
    u32 SetAudioNeo6Mode(tag_ZEBU_AUDIO_NEO6_MODE mode);
    u32 RefreshGraphics();
    u32 SetPostProcSharpness(long value);
    u32 GetPostProcSharpness(long* out);
    u32 IsSubpicHighlightOn();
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
    std::atomic<void*> m_hLoader{
        nullptr};  // written by the disc task, read by the command task and the poll timer
    void* m_hDR = nullptr;
    cMedium* m_pMedium = nullptr;
    std::atomic<cMediaNav*> m_MediaNav{nullptr};  // queries read it on the host's threads
    u32 m_hCmdTask = 0;
    std::atomic<u32> m_hCmdQueue{0};  // the USB task posts while the host may clear it
    int m_PowerFd = 0;
    u32 m_BDProfile = 0x130240;
    std::atomic<u32> m_PowerState{0};
    u32 m_InitParam = 0;
    u32 m_NetworkAccess = 0;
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
    u32 m_AllowRollback = 0;
    u32 m_IgnoreDeviceName = 0;
    u32 m_ParentalLevel = 0;  // 8 bits used
    u32 m_ParentalOn = 0;
    u32 m_ParentalCountry = 0;
    u32 m_RCCountry = 0;
    std::atomic<u32> m_VideoOutput{21};
    long m_SharpnessOffset = 0;
    u8 m_SubtitleLang = 0;
    u8 m_AudioLang = 0;
    u8 m_MenuLang = 0;
    u32 m_PBCMode = 0;
    u32 m_BD3DMode = 0;
    u32 m_OptiAutoPlay = 0;
    u32 m_WakeMask = 0x5F;
    std::atomic<u32> m_WakeReasons{0};
    u16 m_ZoomX = 0;
    u16 m_ZoomY = 0;
    tagZEBU_ZOOM_LEVEL m_ZoomLevel = 1;

    // The adapter's guard against the display-change event, which runs on a
    // presentation-engine task (metanav_video_output.cpp, DeleteAdapter):
    // how many RefreshGraphics calls are inside the adapter, under the lock
    // that also covers taking the adapter out. Never held across a call.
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
