// The facade methods that the start and stop of navigation and the zoom use:
// each reads the adapter pointer once and answers on the caller's thread.
#include "core/metanav/metanav.h"
#include "util/log.h"

tag_ZEBU_MEDIA_FORMAT cMetaNav::GetActiveMediaFormat() {
    return static_cast<tag_ZEBU_MEDIA_FORMAT>(m_ActiveFormat.load());
}

u32 cMetaNav::IsUnbound() {
    cMediaNav* nav = m_MediaNav.load();
    if (!nav) return 0;
    u32 out = 0;
    if (nav->NavGet(NAVGET_IS_UNBOUND, &out, nullptr, 0) != NAVGET_OK) {
        AppLog("%s failed!\n", "IsUnbound");
        return 0;
    }
    return out;
}

u32 cMetaNav::GetBDLiveStorageDevice(ZEBU_MEDIUM_TYPE* out) {
    if (!out) {
        AppLog("%s: Invalid parameter(s)\n", "GetBDLiveStorageDevice");
        return 1;
    }
    *out = static_cast<ZEBU_MEDIUM_TYPE>(m_BDLiveDevice.load());
    return 0;
}

u32 cMetaNav::SetTemporarilyErasedCellPlaybackMode(int on) {
    if (cMediaNav* nav = m_MediaNav.load())
        (void)nav->NavSet(NAVSET_TEMP_ERASED_CELLS, static_cast<u32>(on), nullptr);
    return 0;
}

u32 cMetaNav::SetOriginalAudioMode(int on) {
    if (cMediaNav* nav = m_MediaNav.load())
        (void)nav->NavSet(NAVSET_ORIGINAL_AUDIO, static_cast<u32>(on), nullptr);
    return 0;
}

u32 cMetaNav::GetPrimaryVideoAttributes(u32 stream, tagZEBU_VIDEO_ATTR* attr) {
    cMediaNav* nav = m_MediaNav.load();
    if (!nav) return 0;
    if (!attr) {
        AppLog("%s: Invalid parameter(s)\n", "GetPrimaryVideoAttributes");
        return 1;
    }
    u32 out = 0;
    if (nav->NavGet(NAVGET_PRIMARY_VIDEO_ATTRIBUTES, &out, attr, stream) != NAVGET_OK) {
        AppLog("%s failed!\n", "GetPrimaryVideoAttributes");
        return 1;
    }
    return 0;
}
