// The host's notification queue over the OS layer. The queue itself is a list
// under the OS layer's task lock; receivers wait on a counting semaphore that
// exists only while someone receives, so a quiet queue holds no OS object and
// an engine that has stopped its receiver leaves nothing behind.
#include "ntfy/ntfy.h"

#include <cstdlib>
#include <cstring>
#include <deque>

#include "os/os.h"
#include "sys/sys.h"

struct ntfy_sysv_msg {
    u32 type;
    u32 count;
    u32 length;                    // bytes of text that follow the record
    u32 offsets[NTFY_MAX_PARAMS];  // of each parameter in the text
};

namespace {

constexpr int kQueueId = 0x4E54;

struct Queue {
    std::deque<ntfy_sysv_msg*> notices;
    u32 sem = 0;        // counts queued notices while receivers exist
    u32 receivers = 0;  // inside ntfy_recv_sysv_msg
};

Queue& Q() {
    static auto* q = new Queue;
    return *q;
}

char* TextOf(ntfy_sysv_msg* m) { return reinterpret_cast<char*>(m + 1); }
const char* TextOf(const ntfy_sysv_msg* m) { return reinterpret_cast<const char*>(m + 1); }

ntfy_sysv_msg* Copy(const ntfy_sysv_msg* m) {
    const std::size_t bytes = sizeof *m + m->length;
    auto* c = static_cast<ntfy_sysv_msg*>(std::malloc(bytes));
    if (c) std::memcpy(c, m, bytes);
    return c;
}

}  // namespace

extern "C" {

int ntfy_get_mqid(void) { return kQueueId; }

int ntfy_convert_strings_to_sysv_msg(u32 type, u32 count, const char* const* strings, ntfy_sysv_msg** msg) {
    if (!msg || count > NTFY_MAX_PARAMS || (count && !strings)) return NTFY_ERR_INVALID;
    *msg = nullptr;
    std::size_t length = 0;
    for (u32 i = 0; i < count; ++i) length += std::strlen(strings[i] ? strings[i] : "") + 1;
    if (length > NTFY_MAX_TEXT) return NTFY_ERR_INVALID;
    auto* m = static_cast<ntfy_sysv_msg*>(std::calloc(1, sizeof(ntfy_sysv_msg) + length));
    if (!m) return NTFY_ERR_NOMEM;
    m->type = type;
    m->count = count;
    m->length = static_cast<u32>(length);
    std::size_t at = 0;
    for (u32 i = 0; i < count; ++i) {
        const char* s = strings[i] ? strings[i] : "";
        const std::size_t n = std::strlen(s) + 1;
        m->offsets[i] = static_cast<u32>(at);
        std::memcpy(TextOf(m) + at, s, n);
        at += n;
    }
    *msg = m;
    return NTFY_OK;
}

u32 ntfy_get_mtype_from_sysv_msg(const ntfy_sysv_msg* msg) { return msg ? msg->type : NTFY_TYPE_NONE; }

u32 ntfy_get_param_count_from_sysv_msg(const ntfy_sysv_msg* msg) { return msg ? msg->count : 0; }

const char* ntfy_get_param_from_sysv_msg(const ntfy_sysv_msg* msg, u32 index) {
    if (!msg || index < 1 || index > msg->count) return nullptr;
    return TextOf(msg) + msg->offsets[index - 1];
}

int ntfy_send_sysv_msg(int mqid, const ntfy_sysv_msg* msg) {
    if (mqid != kQueueId || !msg) return NTFY_ERR_INVALID;
    ntfy_sysv_msg* copy = Copy(msg);
    if (!copy) return NTFY_ERR_NOMEM;
    OS_TaskLock();
    Queue& q = Q();
    q.notices.push_back(copy);
    if (q.sem) OS_SemGive(q.sem);
    OS_TaskUnlock();
    return NTFY_OK;
}

int ntfy_recv_sysv_msg(int mqid, int wait, ntfy_sysv_msg** msg) {
    if (mqid != kQueueId || !msg) return NTFY_ERR_INVALID;
    *msg = nullptr;
    Queue& q = Q();
    OS_TaskLock();
    if (!q.sem) q.sem = OS_SemCCreateNamed(0, static_cast<u32>(q.notices.size()), "ntfyQueue");
    const u32 sem = q.sem;
    if (sem) q.receivers++;
    OS_TaskUnlock();
    if (!sem) {
        SysLogf("ntfy", "ntfy_recv_sysv_msg: no semaphore");
        return NTFY_ERR_NOMEM;
    }

    int taken = 0;
    OS_TaskLock();
    for (;;) {
        OS_TaskUnlock();
        taken = OS_SemTakeTrack(sem, wait ? OS_WAIT_FOREVER : OS_NO_WAIT, __FILE__, __LINE__);
        OS_TaskLock();
        // A unit of the semaphore stands for one queued notice; only a reset
        // between the take and here can leave none, and then a waiting
        // receiver waits for the next.
        if (taken == 0 && !q.notices.empty()) {
            *msg = q.notices.front();
            q.notices.pop_front();
            break;
        }
        if (taken != 0 || !wait) break;
    }
    if (--q.receivers == 0) {
        OS_SemDelete(q.sem);
        q.sem = 0;
    }
    OS_TaskUnlock();
    if (*msg) return NTFY_OK;
    return taken == 0 || taken == OS_TIMEOUT ? NTFY_ERR_EMPTY : NTFY_ERR_INVALID;
}

int NtfyPost(u32 type, u32 count, const char* const* params) {
    ntfy_sysv_msg* m = nullptr;
    int r = ntfy_convert_strings_to_sysv_msg(type, count, params, &m);
    if (r != NTFY_OK) return r;
    r = ntfy_send_sysv_msg(kQueueId, m);
    std::free(m);
    return r;
}

int NtfyPostMount(const char* device, const char* path) {
    const char* p[] = {device, path};
    return NtfyPost(NTFY_TYPE_MOUNT, 2, p);
}

int NtfyPostUnmount(const char* device, const char* path) {
    const char* p[] = {device, path};
    return NtfyPost(NTFY_TYPE_UNMOUNT, 2, p);
}

int NtfyPostWifi(int appeared, const char* name) {
    const char* p[] = {name};
    return NtfyPost(appeared ? NTFY_TYPE_WIFI_UP : NTFY_TYPE_WIFI_DOWN, 1, p);
}

u32 NtfyPending(void) {
    OS_TaskLock();
    const u32 n = static_cast<u32>(Q().notices.size());
    OS_TaskUnlock();
    return n;
}

void NtfyReset(void) {
    OS_TaskLock();
    Queue& q = Q();
    for (ntfy_sysv_msg* m : q.notices) {
        std::free(m);
        if (q.sem) OS_SemTakeTrack(q.sem, OS_NO_WAIT, __FILE__, __LINE__);
    }
    q.notices.clear();
    OS_TaskUnlock();
}

}  // extern "C"
