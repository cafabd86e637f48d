#include "core/metanav/adapters/medianav_update.h"

#include "core/update/update_app.h"
#include "util/log.h"

namespace {

constexpr const char* kAdapterLogPath = "src/core/metanav/medianav_update";
constexpr u32 kPlayStateIdle = 56;

}  // namespace

cMediaNav_UPDATE::cMediaNav_UPDATE(void* loader_, void* dr_, void* pe_, ZEBU_MEDIUM_INFO updateMedium,
                                   char* path, ZEBU_MEDIUM_INFO storageMedium, int allowRollback,
                                   int ignoreDeviceName)
    : cMediaNav(loader_, dr_, pe_) {
    if (UpdateAppInitialize(loader, &handle_, updateMedium, path, storageMedium, allowRollback,
                            ignoreDeviceName) != 0) {
        AppLog("%s::%s() Could not initialize update navigator\n", kAdapterLogPath, "cMediaNav_UPDATE");
        alive = 0;
    }
}

cMediaNav_UPDATE::~cMediaNav_UPDATE() {
    if (UpdateAppUnInitialize(handle_) != 0)
        AppLog("%s::%s() Could not uninitialize update navigator\n", kAdapterLogPath, "~cMediaNav_UPDATE");
    handle_ = nullptr;
}

u32 cMediaNav_UPDATE::NavStart() {
    if (UpdateAppStartNav(handle_) == 0) return 0;
    AppLog("%s::%s() Could not initialize update navigator\n", kAdapterLogPath, "NavStart");
    return 1;
}

u32 cMediaNav_UPDATE::NavStop() {
    if (UpdateAppStopNav(handle_) == 0) return 0;
    AppLog("%s::%s() Could not stop update navigator\n", kAdapterLogPath, "NavStop");
    return 1;
}

u32 cMediaNav_UPDATE::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    // The update's commands (stop, the answer) carry small words.
    if (UpdateAppCommandHandler(handle_, command, static_cast<u32>(parameter)) != 0)
        AppLog("%s::%s() Update navigator command handler failed\n", kAdapterLogPath, "NavCommandHandler");
    return 0;
}

u32 cMediaNav_UPDATE::NavSet(_tagNAVSET, u32, void*) { return 0; }

u32 cMediaNav_UPDATE::NavGet(_tagNAVGET id, u32* out, void*, uintptr_t) {
    u32 value = 0;
    switch (id) {
        case NAVGET_NAV_STATE:
            value = UpdateAppGetNavState(handle_);
            break;
        case NAVGET_IS_UNBOUND:
            value = UpdateAppGetNavState(handle_) != kPlayStateIdle ? 1 : 0;
            break;
        case NAVGET_TIME_DISPLAY_STATE:
            value = 1;
            break;
        default:
            break;
    }
    if (out) *out = value;
    return NAVGET_OK;
}

cMediaNav* cMediaNav_UPDATE::Make(const MetaNavAdapterArgs& args) {
    return new cMediaNav_UPDATE(args.loader, args.dr, args.pe, args.medium, static_cast<char*>(args.location),
                                args.storage, static_cast<int>(args.allowRollback),
                                static_cast<int>(args.ignoreDeviceName));
}
