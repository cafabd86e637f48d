// "MediumUSBTask": follows the host's mount, unmount and WiFi notices.
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <vector>

#include "core/metanav/medium/medium.h"
#include "core/metanav/medium/medium_internal.h"
#include "core/metanav/engine/metanav.h"
#include "ntfy/ntfy.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

namespace {

constexpr u32 kNoticeMount = 1;
constexpr u32 kNoticeUnmount = 2;
constexpr u32 kNoticeWifiUp = 3;
constexpr u32 kNoticeWifiDown = 4;

// At most 49 characters, always terminated.
void CopyText(char (&to)[kMediumTextSize], const char* from) {
    std::memset(to, 0, sizeof to);
    if (from) std::strncpy(to, from, sizeof to - 1);
}

}  // namespace

void cMedium::USBTask() {
    const int queue = ntfy_get_mqid();
    for (;;) {
        ntfy_sysv_msg* notice = nullptr;
        if (ntfy_recv_sysv_msg(queue, 1, &notice) != 0) return;
        const u32 count = ntfy_get_param_count_from_sysv_msg(notice);
        const u32 type = ntfy_get_mtype_from_sysv_msg(notice);
        const char* last = count ? ntfy_get_param_from_sysv_msg(notice, count) : nullptr;

        // The empty notice of type 0 is how the medium object ends this task.
        // Anything else the host sends that cannot be used is logged and
        // skipped: one bad notice must not stop USB media for good.
        if (type == 0) {
            std::free(notice);
            return;
        }
        if (!last) {
            AppLog("%s(): -- Received Invalid umount message\n", "USBTask");
        } else if (type == kNoticeMount) {
            OnMount(ntfy_get_param_from_sysv_msg(notice, 1), last);
        } else if (type == kNoticeUnmount) {
            OnUnmount(last);
        } else if (type == kNoticeWifiUp || type == kNoticeWifiDown) {
            const bool up = type == kNoticeWifiUp;
            AppLog("%s(): WiFi[%s] %s\n", "USBTask", last, up ? "INSERTED" : "REMOVED");
            // The name lives in the notice, which is freed only after the
            // callbacks have returned.
            UsrSendStatusEvent(up ? USR_EVENT_WIFI_APPEARED : USR_EVENT_WIFI_DISAPPEARED,
                               reinterpret_cast<uintptr_t>(last), std::strlen(last) + 1);
        } else {
            AppLog("%s(): -- Received unknown notice type %u\n", "USBTask", type);
        }
        std::free(notice);
    }
}

void cMedium::OnMount(const char* device, const char* path) {
    const ZEBU_MEDIUM_TYPE medium = cMedium_GetUSBMediumType(path);
    if (medium == MEDIUM_NONE) {
        AppLog("%s(): -- mount of unknown medium %s ignored\n", "USBTask", path);
        return;
    }
    {
        std::lock_guard lock(recordsLock_);
        ZEBU_MEDIUM_INFO& r = records[medium];
        CopyText(r.path, path);
        CopyText(r.device, device);
        r.format = MEDIA_FORMAT_NOTHING_FOUND;
        mountingSlot_ = medium;
        mountForgotten_ = false;
    }
    UsrSendStatusEvent(USR_EVENT_MEDIUM_MOUNTED, medium, 0);
    const i32 detected = DetectMediaFormat(medium);

    // A power-down while the medium was examined has forgotten it: what was
    // found belongs to no medium any more.
    bool present = false;
    u32 format = 0;
    {
        std::lock_guard lock(recordsLock_);
        ZEBU_MEDIUM_INFO& r = records[medium];
        present = !mountForgotten_;
        if (present)
            format = r.format;
        else
            r.format = 0;
    }
    if (present) {
        UsrSendStatusEvent(USR_EVENT_MEDIUM_FORMATS, detected ? MEDIA_FORMAT_UNKNOWN : format, medium);
    } else {
        AppLog("%s(): -- medium %u was forgotten while it was examined\n", "USBTask",
               static_cast<u32>(medium));
    }
    bool forgotten = false;
    {
        std::lock_guard lock(recordsLock_);
        forgotten = mountForgotten_;
        mountingSlot_ = MEDIUM_NONE;
        mountForgotten_ = false;
    }
    if (forgotten) UsrSendStatusEvent(USR_EVENT_MEDIUM_REMOVED, medium, 0);
}

void cMedium::OnUnmount(const char* path) {
    const ZEBU_MEDIUM_TYPE medium = cMedium_GetUSBMediumType(path);
    if (medium == MEDIUM_NONE) {
        // No record belongs to it, and nothing can be navigating on it.
        AppLog("%s(): -- unmount of unknown medium %s ignored\n", "USBTask", path);
        return;
    }
    {
        std::lock_guard lock(recordsLock_);
        ZEBU_MEDIUM_INFO& r = records[medium];
        CopyText(r.path, nullptr);
        CopyText(r.device, nullptr);
        r.format = 0;
    }
    if (owner->NotifyMediumStateChange(medium) != 0)
        AppLog("%s: NotifyMediumStateChange failed\n", "USBTask");
    UsrSendStatusEvent(USR_EVENT_MEDIUM_REMOVED, medium, 0);
}

namespace medium {

void DropLeftoverEmptyNotices() {
    const int queue = ntfy_get_mqid();
    std::vector<ntfy_sysv_msg*> kept;
    u32 dropped = 0;
    for (;;) {
        ntfy_sysv_msg* notice = nullptr;
        if (ntfy_recv_sysv_msg(queue, 0, &notice) != NTFY_OK) break;  // nothing left
        if (ntfy_get_mtype_from_sysv_msg(notice) == NTFY_TYPE_NONE) {
            std::free(notice);
            ++dropped;
        } else {
            kept.push_back(notice);
        }
    }
    // The others go back in the order they came.
    for (ntfy_sysv_msg* notice : kept) {
        if (ntfy_send_sysv_msg(queue, notice) != NTFY_OK)
            AppLog("%s(): -- a queued notice of type %u could not be put back\n", "Initialize",
                   ntfy_get_mtype_from_sysv_msg(notice));
        std::free(notice);
    }
    if (dropped) AppLog("%s(): -- %u leftover empty notice(s) dropped\n", "Initialize", dropped);
}

}  // namespace medium
