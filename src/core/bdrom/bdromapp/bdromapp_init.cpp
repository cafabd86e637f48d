// Initialisation and un-initialisation of the BD-ROM application: the five
// databases, the module manager, the capability registers and the initial
// output mode, made in a fixed order and all deleted again when any step
// fails.
#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/bdromapp/bdromapp.h"
#include "core/bdrom/bdromapp/bdromapp_internal.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/mvplaylistdb/mvplaylistdb.h"
#include "core/bdrom/playctrl/api/playctrl_settings.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrDisplayCapability = 23;
constexpr u32 kDisplayTakesStereo = 0x1;

// Module manager first: its task, playback control and the modules read the
// databases until they are gone. Each delete tolerates an object never made.
void DeleteAll() {
    (void)ModMgrDelete();
    (void)ClpInfoMgrDelete();
    (void)MPLSDelete();
    (void)SOUNDDBDelete();
    (void)MvObjDelete();
    (void)IndexDelete();
}

bool Step(bool ok, const char* failure) {
    if (!ok) AppLog("BDROMAppInitialize: %s", failure);
    return ok;
}

// Everything between the checks and the flag; false once a step failed and
// logged.
bool Build(void* drHandle, void* peHandle, u8 bdjEnabled, u32 playerVersion) {
    if (!Step(IndexCreate() == 0, "Failed to create index database")) return false;
    if (!Step(MvObjCreate() == 0, "Failed to create mobj database")) return false;
    // Without sounds only the button and BD-J sounds are silent.
    (void)Step(SOUNDDBCreate() == 0, "Failed to create sound database");
    if (!Step(MPLSCreate() == 0, "Failed to create mpls database")) return false;
    if (!Step(ClpInfoMgrCreate() == 0, "Failed to create clip info database")) return false;
    if (!Step(ModMgrCreate(drHandle, peHandle, bdjEnabled) == 0, "Failed to create mod mgr")) return false;
    if (!Step(bdromappLoadPlayerCapabilities(peHandle, playerVersion) == 0,
              "Failed to load player capabilities"))
        return false;
    if (!Step(bdromappLoadDisplayCapabilities(peHandle) == 0, "Failed to load display capabilities"))
        return false;
    tagAPPINFOBDMV_db* appInfo = nullptr;
    if (!Step(IndexGetAppInfoBDMV(&appInfo) == 0 && appInfo, "Failed to get index db")) return false;
    u32 display = 0;
    const bool stereo = PlayCtrlGetPSR(kPsrDisplayCapability, &display) == 0 &&
                        (display & kDisplayTakesStereo) && appInfo->initial_output_mode_preference == 1;
    // A mode that does not take leaves the engine's own; the first title's
    // start configures the video again.
    (void)PlayCtrlSetOutputMode(stereo ? 1 : 0, 1);
    return true;
}

}  // namespace

extern "C" {

i32 BDROMAppInitialize(void*, void* drHandle, void* peHandle, u8 bdjEnabled, u32 playerVersion) {
    if (bdromapp::Initialized()) {
        AppLog("BDROMAppInitialize: BDROM app already initialized");
        return -1;
    }
    if (!drHandle || !peHandle) {
        AppLog("BDROMAppInitialize: NULL PARAMETER");
        return -2;
    }
    if (!Build(drHandle, peHandle, bdjEnabled, playerVersion)) {
        DeleteAll();
        return -1;
    }
    __atomic_store_n(&bdromAppPEHandle, peHandle, __ATOMIC_RELAXED);
    __atomic_store_n(&bdromAppInitialized, 1u, __ATOMIC_RELAXED);
    return 0;
}

i32 BDROMAppUnInitialize(void) {
    if (!bdromapp::Initialized()) {
        AppLog("BDROMAppUnInitialize: BDROM app not initialized");
        return -1;
    }
    __atomic_store_n(&bdromAppInitialized, 0u, __ATOMIC_RELAXED);
    DeleteAll();
    __atomic_store_n(&bdromAppPEHandle, static_cast<void*>(nullptr), __ATOMIC_RELAXED);
    return 0;
}

}  // extern "C"
