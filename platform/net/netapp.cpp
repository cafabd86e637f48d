// The network status stand-in: two slots naming host interfaces. A link is up
// when the interface is up and running (the carrier is there), which a veth
// end whose peer is down is not.
#include "net/netapp.h"

#include <net/if.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <mutex>
#include <string>

#include "net/net_control.h"

// Holds no slot data: all sessions see the same shared state, and the handle only proves that a
// session was opened.
struct NetAppSession {
    u32 magic;
};

namespace {

constexpr u32 kMagic = 0x4E455441;

struct Slot {
    std::string name;
    // -1 follows the interface flags, 0 is down and 1 is up.
    int told = -1;
    bool failName = false;
};

// The mutex guards everything else in here, so each function locks it before touching a field.
struct NetState {
    std::mutex m;
    Slot slots[NETAPP_INTERFACES];
    bool failOpen = false;
    int sessions = 0;
};

NetState& State() {
    // Allocated and never destroyed, so calls made while other static objects are torn down at
    // exit still find it.
    static auto* s = new NetState;
    return *s;
}

bool Valid(NetAppHandle h) { return h && h->magic == kMagic; }

// Any failure along the way, such as an interface that does not exist, reads as link down.
int FlagsSayUp(const std::string& name) {
    // The name and its NUL must fit in IFNAMSIZ bytes. The copy below leaves the NUL out and
    // relies on the zeroed request for it.
    if (name.empty() || name.size() >= IFNAMSIZ) return NETAPP_LINK_DOWN;
    // The socket carries no traffic; the ioctl just needs one to ask through.
    const int fd = socket(AF_INET, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0) return NETAPP_LINK_DOWN;
    ifreq req{};
    std::memcpy(req.ifr_name, name.c_str(), name.size());
    const int r = ioctl(fd, SIOCGIFFLAGS, &req);
    close(fd);
    if (r != 0) return NETAPP_LINK_DOWN;
    const bool up = (req.ifr_flags & IFF_UP) && (req.ifr_flags & IFF_RUNNING);
    return up ? NETAPP_LINK_UP : NETAPP_LINK_DOWN;
}

}  // namespace

extern "C" {

int NetAppOpen(NetAppHandle* handle, u32) {
    if (!handle) return NETAPP_ERR_INVALID;
    *handle = nullptr;
    auto& s = State();
    std::lock_guard lock(s.m);
    if (s.failOpen) return NETAPP_ERR_FAILED;
    *handle = new NetAppSession{kMagic};
    ++s.sessions;
    return NETAPP_OK;
}

int NetAppGetLinkState(NetAppHandle handle, u32 index, int* state) {
    if (!Valid(handle) || index >= NETAPP_INTERFACES || !state) return NETAPP_ERR_INVALID;
    auto& s = State();
    std::string name;
    {
        std::lock_guard lock(s.m);
        const Slot& slot = s.slots[index];
        // A told state wins before the name is looked at, so even an empty slot then returns
        // NETAPP_OK.
        if (slot.told >= 0) {
            *state = slot.told ? NETAPP_LINK_UP : NETAPP_LINK_DOWN;
            return NETAPP_OK;
        }
        // Copied out so that the socket and ioctl calls run without holding the lock.
        name = slot.name;
    }
    *state = FlagsSayUp(name);
    // An empty slot still writes a state, link down, along with NETAPP_ERR_NONE.
    return name.empty() ? NETAPP_ERR_NONE : NETAPP_OK;
}

// The name is a fresh strdup copy that the caller must release with free. It is null on every
// failure after the argument check.
int NetAppGetIfaceName(NetAppHandle handle, u32 index, char** name) {
    if (!Valid(handle) || index >= NETAPP_INTERFACES || !name) return NETAPP_ERR_INVALID;
    *name = nullptr;
    auto& s = State();
    std::lock_guard lock(s.m);
    const Slot& slot = s.slots[index];
    if (slot.failName) return NETAPP_ERR_FAILED;
    if (slot.name.empty()) return NETAPP_ERR_NONE;
    *name = strdup(slot.name.c_str());
    return *name ? NETAPP_OK : NETAPP_ERR_FAILED;
}

int NetAppClose(NetAppHandle handle) {
    if (!Valid(handle)) return NETAPP_ERR_INVALID;
    auto& s = State();
    {
        std::lock_guard lock(s.m);
        --s.sessions;
    }
    handle->magic = 0;
    delete handle;
    return NETAPP_OK;
}

}  // extern "C"

namespace standin::net {

void SetInterface(unsigned slot, const std::string& name) {
    if (slot >= NETAPP_INTERFACES) return;
    auto& s = State();
    std::lock_guard lock(s.m);
    s.slots[slot].name = name;
    // A state told for the previous interface must not carry over to the new one. failName is left
    // as it was.
    s.slots[slot].told = -1;
}

std::string Interface(unsigned slot) {
    if (slot >= NETAPP_INTERFACES) return {};
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.slots[slot].name;
}

void SetLink(unsigned slot, int state) {
    if (slot >= NETAPP_INTERFACES) return;
    auto& s = State();
    std::lock_guard lock(s.m);
    // Reduced to the three values the slot uses: -5 becomes -1 and 7 becomes 1.
    s.slots[slot].told = state < 0 ? -1 : (state ? 1 : 0);
}

void FailOpen(bool fail) {
    auto& s = State();
    std::lock_guard lock(s.m);
    s.failOpen = fail;
}

void FailName(unsigned slot, bool fail) {
    if (slot >= NETAPP_INTERFACES) return;
    auto& s = State();
    std::lock_guard lock(s.m);
    s.slots[slot].failName = fail;
}

int OpenSessions() {
    auto& s = State();
    std::lock_guard lock(s.m);
    return s.sessions;
}

// The session count is kept, because handles opened before the reset can still be closed and each
// close takes one off.
void Reset() {
    auto& s = State();
    std::lock_guard lock(s.m);
    for (Slot& slot : s.slots) slot = Slot{};
    s.failOpen = false;
}

}  // namespace standin::net
