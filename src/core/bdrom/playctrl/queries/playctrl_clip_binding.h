// The one clip-information accessor of playback control, bound to a play
// item's clip for the length of a read: the caller's threads share it with
// the engine task, so it is bound and read under clipInfoMutex.
#pragma once

#include "bdmv/clpinfodb/clpinfodb.h"
#include "core/bdrom/playctrl/engine/pbc_handle.h"
#include "core/bdrom/playctrl/playlist/pbc_clip_name.h"
#include "os/os.h"
#include "util/log.h"

enum class ClipBinding { Read, BadName, NotLoaded };

// Binds the accessor to the clip named by the five characters of `name` and
// runs read(ClpInfo&) while it stays bound. BadName (logged) when the name is
// not five digits, NotLoaded when the clip cannot be bound (the caller logs).
template <class Read>
ClipBinding PlayCtrlReadClip(tagPBC_HANDLE& handle, const char* fn, const char* name, Read read) {
    u32 number = 0;
    if (!PbcClipNumber(name, &number)) {
        AppLog("%s: clip name %.5s is not five digits\n", fn, name);
        return ClipBinding::BadName;
    }
    if (!handle.clipInfo) return ClipBinding::NotLoaded;
    (void)OS_SemTakeTrack(handle.clipInfoMutex, OS_WAIT_FOREVER, __FILE__, __LINE__);
    ClipBinding result = ClipBinding::NotLoaded;
    if (handle.clipInfo->ClpInfoLoad(number, -1) == 0) {
        read(*handle.clipInfo);
        result = ClipBinding::Read;
    }
    (void)OS_SemGive(handle.clipInfoMutex);
    return result;
}
