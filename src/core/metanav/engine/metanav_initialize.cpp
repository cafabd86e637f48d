// Bringing the engine's modules up in their order, unwinding a failed start,
// and the shutdown.
#include <curl/curl.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "core/bdav/bdav_app.h"
#include "core/metanav/engine/metanav.h"
#include "core/metanav/engine/metanav_core_util.h"
#include "core/metanav/medium/medium.h"
#include "dr/dr_base/dr.h"
#include "os/os.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_iconfig/audio/pe_iconfig_audio_tasks.h"
#include "power/power_device.h"
#include "sys/sys.h"
#include "usrapi/usrapi.h"
#include "util/log.h"
#include "vfs/ns_vfs.h"

namespace {

constexpr u64 kEngineEventMask = 0x000000000A000000ull;  // HDMI hot-plug, display change
constexpr _tagPE_ICONFIGURE_VIDEO_FORMAT kPlatformInitValue = 22;
constexpr const char* kPsnvRoot = "/mnt/psnv/ps";
constexpr const char* kPstorRoot = "/mnt/pstor/ps";

bool Exists(const char* playerPath) {
    struct stat st {};
    return stat(SysMappedPath(playerPath).c_str(), &st) == 0;
}

// The exported copy must not outlive the engine it names.
void ClearPE() {
    if (gPE == cMetaNav::m_PE) gPE = nullptr;
    cMetaNav::m_PE = nullptr;
}

}  // namespace

u32 cMetaNav::Initialize(tag_METANAV_INIT_STRUCT init) {
    static constexpr const char* fn = "Initialize";
    m_InitParam = init.param;

    const char* root = nullptr;
    // The handles are checked, not the results: a null handle is the failure.
    (void)DRCreate(&m_hDR);
    if (!m_hDR) {
        AppLog("%s::%s() --  COULD NOT CREATE DR\n", kMetaNavLogPath, fn);
        goto unwind;
    }
    m_hCmdQueue = OS_MsgQCreate(1, sizeof(tagSIMPLECMD_RECORD), 0);
    if (!m_hCmdQueue) {
        AppLog("%s::%s() --  COULD NOT CREATE QUEUES\n", kMetaNavLogPath, fn);
        goto unwind;
    }
    PEiConfigureSetBdavAudioListener(BDAVAppSetPrimaryAudioAttributes);
    (void)PECreate(&m_PE, kPlatformInitValue);
    if (!m_PE) {
        AppLog("%s::%s() -- PECreate returned a NULL pointer!\n", kMetaNavLogPath, fn);
        goto unwind;
    }
    if (InitCrypto() != 0) {
        AppLog("%s::%s() --  COULD NOT INIT CRYPTO\n", kMetaNavLogPath, fn);
        goto unwind;
    }
    if (m_CurlReady) {
        AppLog("%s::%s() -- libcurl is already init\n", kMetaNavLogPath, fn);
        goto unwind;
    }
    // No library-wide flags: the TLS library was set up just before.
    if (const CURLcode rc = curl_global_init(0); rc != CURLE_OK) {
        AppLog("%s::%s() -- COULD NOT INIT libcurl - error:%d \n", kMetaNavLogPath, fn, static_cast<int>(rc));
        goto unwind;
    }
    gPE = m_PE;
    m_CurlReady = 1;
    if (CreateTasks() != 0) {
        AppLog("%s::%s() --  COULD NOT CREATE TASKS\n", kMetaNavLogPath, fn);
        goto unwind;
    }
    root = Exists(kPsnvRoot) ? kPsnvRoot : Exists(kPstorRoot) ? kPstorRoot : nullptr;
    if (!root) {
        AppLog("%s::%s() Cannot find %s or %s!\n", kMetaNavLogPath, fn, kPsnvRoot, kPstorRoot);
        goto unwind;
    }
    if (!NS_VFS::OpenModule(nullptr, root)) {
        AppLog("%s::%s() NS_VFS::OpenModule() FAILURE\n", kMetaNavLogPath, fn);
        goto unwind;
    }
    if (SetBDLiveStorageDevice(MEDIUM_INTERNAL, 1) != 0) {
        AppLog("%s: SetBDLiveStorageDevice failed\n", fn);
        goto unwind;
    }
    m_pMedium = new cMedium();
    if (!m_pMedium || m_pMedium->Initialize(this) != 0) {
        AppLog("%s::%s() --  COULD NOT CREATE m_pMedium\n", kMetaNavLogPath, fn);
        goto unwind;
    }
    (void)PERegisterForEvents(m_PE, metanavPEEventCallback, kEngineEventMask, this);
    (void)PECreateiConfigure(m_PE);
    if (PECreateiStreamCtrl(m_PE) != 0) {
        AppLog("%s::%s() --  PECreateiStreamCtrl FAILED\n", kMetaNavLogPath, fn);
        goto unwind;
    }
    // The power device is optional: without it every power request fails and is logged.
    m_PowerFd = open(SysMappedPath(POWER_DEVICE_PATH).c_str(), O_RDWR, 0600);
    if (m_PowerFd < 0) AppLog("%s::%s() -- Cannot open PM device!\n", kMetaNavLogPath, fn);
    return 0;

unwind:
    (void)UsrUninitialize();
    ReleaseModules(false);
    if (m_CurlReady) {
        curl_global_cleanup();
        m_CurlReady = 0;
    }
    (void)UninitCrypto();
    return 1;
}

// The command task, its queue, the medium slots, the disc reader, the drive
// and the presentation engine, each only when present; the shutdown also
// detaches the event callback (the unwind of a failed start never needs to).
void cMetaNav::ReleaseModules(bool detachEvents) {
    // The USB task ends while the command task still runs: a medium change it
    // is reporting waits for that task, and would wait for ever once it is gone.
    if (m_pMedium) m_pMedium->EndUSBTask();
    (void)DeleteTasks();
    // An adapter that outlived the stop (an unbound title) goes only now,
    // when no command task can be using it.
    if (m_MediaNav.load()) DeleteAdapter();
    if (const u32 queue = m_hCmdQueue.exchange(0)) OS_MsgQDelete(queue);
    if (m_pMedium) {
        delete m_pMedium;
        m_pMedium = nullptr;
    }
    if (m_hDR) {
        (void)DRDelete(m_hDR);
        m_hDR = nullptr;
    }
    if (LOADER_HANDLE loader = Loader()) {
        LoaderStop(loader);
        LoaderDestroy(loader);
        m_hLoader = nullptr;
    }
    if (m_PE) {
        PEDeleteiStreamCtrl(m_PE);
        PEDeleteiConfigure(m_PE);
        if (detachEvents) PEDetachEvent(m_PE, metanavPEEventCallback);
        PEDelete(m_PE);
        ClearPE();
    }
}

cMetaNav::~cMetaNav() {
    (void)StopNav();
    ReleaseModules(true);
    (void)UninitCrypto();
    // Balances the set-up of Initialize, so that engines can come and go in one process.
    if (m_CurlReady) {
        curl_global_cleanup();
        m_CurlReady = 0;
    }
    if (m_PowerFd > 0) close(m_PowerFd);
}
