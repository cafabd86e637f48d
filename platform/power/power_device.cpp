// The power-device stand-in: records requests and supplies wake-ups. A
// GO_STANDBY without a queued wake-up waits on an OS semaphore made for that
// wait alone, so the virtual clock runs on and nothing outlives the wait.
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <deque>
#include <mutex>
#include <string>

#include "os/os.h"
#include "power/power_control.h"
#include "sys/sys.h"
#include "sys/sys_ioctl.h"

namespace {

struct PowerState {
    std::mutex m;
    std::vector<PowerRequest> requests;
    std::deque<u32> wakes;
    u32 waitSem = 0;  // the waiting GO_STANDBY's semaphore until a wake is handed to it
    bool fail = false;
};

PowerState& State() {
    static auto* s = new PowerState;
    return *s;
}

bool Known(u32 request) {
    return request == POWER_GO_ACTIVE || request == POWER_GO_STANDBY || request == POWER_GO_DARK ||
           request == POWER_SET_MASK;
}

u32 WaitForWake() {
    auto& s = State();
    const u32 sem = OS_SemBCreateNamed(0, 0, "PowerStandbyWait");
    if (!sem) return 0;
    // No OS call under the lock: on the virtual clock any of them may hand
    // the turn to a thread that then blocks on the lock, and time stops.
    bool queued = false;
    u32 events = 0;
    {
        std::lock_guard lock(s.m);
        if (!s.wakes.empty()) {
            // Queued between the caller's check and here.
            queued = true;
            events = s.wakes.front();
            s.wakes.pop_front();
        } else {
            s.waitSem = sem;
        }
    }
    if (queued) {
        OS_SemDelete(sem);
        return events;
    }
    (void)OS_SemTakeTrack(sem, OS_WAIT_FOREVER, __FILE__, __LINE__);
    {
        std::lock_guard lock(s.m);
        if (s.waitSem == sem) s.waitSem = 0;
        if (!s.wakes.empty()) {
            events = s.wakes.front();
            s.wakes.pop_front();
        }
    }
    OS_SemDelete(sem);
    return events;
}

int PowerIoctl(const char*, unsigned long request, void* arg, void*) {
    if (request != POWER_IOCTL_REQUEST || !arg) {
        errno = EINVAL;
        return -1;
    }
    auto* record = static_cast<PowerRequest*>(arg);
    auto& s = State();
    {
        std::lock_guard lock(s.m);
        s.requests.push_back(*record);
        if (s.fail) {
            errno = EIO;
            return -1;
        }
        if (!Known(record->request)) {
            errno = EINVAL;
            return -1;
        }
        if (record->request != POWER_GO_STANDBY) return 0;
        if (!s.wakes.empty()) {
            record->events = s.wakes.front();
            s.wakes.pop_front();
            return 0;
        }
    }
    record->events = WaitForWake();
    return 0;
}

struct Registration {
    Registration() { SysIoctlRegister(POWER_DEVICE_PATH, PowerIoctl, nullptr); }
} registration;

// Hands a wake-up to the waiting GO_STANDBY, if there is one; the give runs
// outside the lock, since the woken task takes it next.
void GiveWaiter(u32 sem) {
    if (sem) OS_SemGive(sem);
}

}  // namespace

namespace standin::powerdev {

int Install() {
    SysIoctlRegister(POWER_DEVICE_PATH, PowerIoctl, nullptr);
    const std::string dev = SysMappedPath("/dev");
    if (mkdir(dev.c_str(), 0755) != 0 && errno != EEXIST) return -1;
    const int fd = open(SysMappedPath(POWER_DEVICE_PATH).c_str(), O_RDWR | O_CREAT, 0600);
    if (fd < 0) return -1;
    close(fd);
    return 0;
}

void Uninstall() { unlink(SysMappedPath(POWER_DEVICE_PATH).c_str()); }

void Reset() {
    auto& s = State();
    u32 sem = 0;
    {
        std::lock_guard lock(s.m);
        s.requests.clear();
        s.wakes.clear();
        s.fail = false;
        sem = s.waitSem;
        s.waitSem = 0;
    }
    GiveWaiter(sem);
}

std::vector<PowerRequest> Requests() {
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.requests;
}

void ClearRequests() {
    auto& s = State();
    std::lock_guard lock(s.m);
    s.requests.clear();
}

void Wake(u32 events) {
    auto& s = State();
    u32 sem = 0;
    {
        std::lock_guard lock(s.m);
        s.wakes.push_back(events);
        sem = s.waitSem;
        s.waitSem = 0;
    }
    GiveWaiter(sem);
}

bool StandbyWaiting() {
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.waitSem != 0;
}

void FailRequests(bool fail) {
    auto& s = State();
    std::lock_guard lock(s.m);
    s.fail = fail;
}

}  // namespace standin::powerdev
