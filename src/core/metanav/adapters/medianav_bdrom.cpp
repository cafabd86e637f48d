// The BD-ROM adapter's life: construction and destruction, the start and stop
// of navigation (with the disc-unbound BD-J application that outlives its
// disc) and the host's commands.
#include "core/metanav/adapters/medianav_bdrom.h"

#include <cstring>
#include <memory>

#include "core/bdrom/bdromapp/bdromapp.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr u32 kCacheTaskPriority = 128;
constexpr u32 kCacheTaskStack = 4096;
constexpr u32 kNoTask = 0xFFFFFFFF;
// The cache task opens a handful of files once the application is up; a task
// that takes longer than this is stuck on a file, not slow.
constexpr u32 kCacheJoinMsec = 5000;
constexpr u32 kSecondaryVideoWindow = 0;
constexpr u32 kMainVideoWindow = 1;
constexpr u32 kStopCommand = ZEBU_COMMAND_STOP;
constexpr uintptr_t kStopForEject = 2;

// Pre-caching is on unless the variable says otherwise: only "n" keeps it on.
bool PrecacheWanted() {
    const auto value = EnvGet("bdnav_disable_precache");
    return !value || *value == "n";
}

u32 SendCommand(u32 command, uintptr_t parameter) {
    if (BDROMAppCommandHandler(command, parameter) == 0) return 0;
    AppLog("cMetaNav::CommandHandler: Failure sending BDROM command");
    return 1;
}

}  // namespace

cMediaNav_BDROM::cMediaNav_BDROM(void* loader_, void* dr_, void* pe_, const char* path, int profile)
    : cMediaNav(loader_, dr_, pe_) {
    // Without the reader streams every later step would hand on a null stream.
    if (!alive) return;
    if (!path || !std::strstr(path, kDiscPath)) {
        opticalDisc_ = 0;
        BindToOpticalPath(path);
    }
    if (BDROMAppCheckForMisAuthoredDisk() == 0) AppLog("cMediaNav_BDROM::bdrom_checkForMisAuthoredDisk() Failed!");
    if (StreamSetup() != 0) {
        AppLog("cMediaNav_BDROM::cMediaNav_BDROM: Failed to setup DR/PE!");
        alive = 0;
        return;
    }
    if (PrecacheWanted() && opticalDisc_ == 1) {
        auto* job = new std::shared_ptr<cMediaNav_BDROM_CacheFlags>(cache_);
        const u32 task = OS_TaskSpawnParam("bdNavCacheTask", kCacheTaskPriority, kCacheTaskStack,
                                           &cMediaNav_BDROM_CacheTaskEntry, job);
        // A task that could not be made does not exist: nothing to join later,
        // and its job is still ours.
        const bool made = task != kNoTask && task != 0;
        if (!made) delete job;
        cacheTask_ = made ? task : 0;
    }
    AppLog("StartBDROMNav: SET Remote Color Key Order");
    (void)BDROMAppSetColorKeyOrder();
    AppLog("StartBDROMNav: BDROMAppInitialize");
    if (BDROMAppInitialize(loader, dr, pe, opticalDisc_, static_cast<u32>(profile)) != 0) {
        AppLog("cMetaNav::StartBDROMNav: Could not initialize BDROM nav!");
        alive = 0;
        return;  // a running cache task is ended by the destructor
    }
    cache_->finish.store(true);
    // A start that waits on a task that never ends would hold the command
    // task, and with it the host, for good: past the bound the start fails.
    if (!EndCacheTask()) alive = 0;
}

cMediaNav_BDROM::~cMediaNav_BDROM() {
    unbound_ = 0;
    if (opticalDisc_ == 0) RestoreOpticalPath();
    cache_->stop.store(true);
    (void)EndCacheTask();
    (void)BDROMAppUnInitialize();
    if (pe) {
        for (const u32 window : {kSecondaryVideoWindow, kMainVideoWindow})
            if (PEiConfigureSetVideoPlaneVisible(pe, window, 0) != 0)
                AppLog("PEiConfigureSetVideoPlaneVisible() -- FAILED");
    }
    (void)StreamShutdown();
}

bool cMediaNav_BDROM::EndCacheTask() {
    if (cacheTask_ == 0) return true;
    const bool ended = OS_TaskJoinMsec(cacheTask_, kCacheJoinMsec) == 0;
    if (!ended) {
        cache_->stop.store(true);
        AppLog("cMediaNav_BDROM: task \"%s\" did not end within %u ms; told to stop and left to end by itself",
               "bdNavCacheTask", kCacheJoinMsec);
    }
    // A task still running is freed when it ends; it holds its own flags.
    (void)OS_TaskDelete(cacheTask_);
    cacheTask_ = 0;
    return ended;
}

u32 cMediaNav_BDROM::NavStart() {
    if (unbound_ == 1) {
        // A disc-unbound application kept the adapter; a disc is back.
        if (StreamSetup() != 0) {
            AppLog("cMediaNav_BDROM::NavStart: Failed to setup DR/PE!");
            (void)NavStop();
            return 1;
        }
        if (BDROMAppDiscInsert() != 0) {
            AppLog("cMediaNav_BDROM::NavStart: BDROMAppDiscInsert FAILED!");
            (void)NavStop();
            return 1;
        }
        // The disc is back in: a start without auto-play has succeeded too.
        unbound_ = 0;
    }
    // Without auto-play the application waits for the host's play command.
    if (autoPlay_.load() == 0) return 0;
    if (BDROMAppStartNav() != 0) {
        AppLog("cMetaNav::StartBDROMNav() -- failed to start BD nav");
        (void)NavStop();
        return 1;
    }
    unbound_ = 0;
    return 0;
}

u32 cMediaNav_BDROM::NavStop() {
    AppLog("cMediaNav_BDROM::NavStop()");
    const bool ejected = BDROMAppDiscEject(&unbound_) == 0;
    if (!ejected) unbound_ = 0;
    if (ejected && unbound_ == 1) {
        // The application runs on without its disc; no stop is sent.
        (void)StreamShutdown();
        return 0;
    }
    return SendCommand(kStopCommand, kStopForEject);
}

u32 cMediaNav_BDROM::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    return SendCommand(command, parameter);
}

cMediaNav* cMediaNav_BDROM::Make(const MetaNavAdapterArgs& args) {
    return new cMediaNav_BDROM(args.loader, args.dr, args.pe, args.medium.path, static_cast<int>(args.bdProfile));
}
