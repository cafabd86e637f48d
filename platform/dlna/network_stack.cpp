// The control point on the network. libupnp finds the servers (M-SEARCH for
// MediaServer:1, alive and byebye announcements); descriptions and SOAP
// actions go through upnp_answers.h, bounded in size and time.
//
// Each UDN is reported once: added when its description has been read,
// removed at its byebye or when its announcement expires. Reports run on
// libupnp's threads, and on a sweeper thread for the expiries; Stop waits for
// every report that runs.
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <upnp/upnp.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "dlna/bdlna.h"
#include "dlna/didl_parse.h"
#include "dlna/dlna_stack.h"
#include "dlna/upnp_answers.h"

namespace standin::dlna {
namespace {

using Clock = std::chrono::steady_clock;

using upnp::Description;
using upnp::kMediaServer;

// ---- the control point -----------------------------------------------------

struct Server {
    Description d;
    Clock::time_point expires;
};

class Network final : public detail::Stack {
public:
    int Initialize(const std::string& iface, u16 port) override {
        // libupnp does not come back from a failed UpnpInit2 in the same
        // process (its thread pools hang at the next one), so what it would
        // refuse is refused here first, and after a failure it is not tried
        // again.
        if (broken_) return UPNP_E_INIT_FAILED;
        if (!Usable(iface)) return UPNP_E_INVALID_INTERFACE;
        const int r = UpnpInit2(iface.c_str(), port);
        if (r != UPNP_E_SUCCESS) {
            broken_ = true;
            return r;
        }
        return 0;
    }

    int Start() override {
        {
            std::lock_guard lock(m_);
            stopping_ = false;
            servers_.clear();
            pending_.clear();
            order_.clear();
        }
        int r = UpnpRegisterClient(&Network::Event, this, &client_);
        if (r != UPNP_E_SUCCESS) return r;
        registered_ = true;
        sweeper_ = std::thread([this] { Sweep(); });
        r = UpnpSearchAsync(client_, 2, kMediaServer, this);
        return r == UPNP_E_SUCCESS ? 0 : r;
    }

    void Stop() override {
        {
            std::lock_guard lock(m_);
            stopping_ = true;
        }
        cv_.notify_all();
        if (sweeper_.joinable()) sweeper_.join();
        if (registered_) UpnpUnRegisterClient(client_);
        registered_ = false;
        std::unique_lock lock(m_);
        cv_.wait(lock, [this] { return inFlight_ == 0; });
    }

    void Uninitialize() override {
        UpnpFinish();
        std::lock_guard lock(m_);
        servers_.clear();
        order_.clear();
    }

    bool Device(const std::string& udn, detail::DeviceFacts& out) override {
        std::lock_guard lock(m_);
        auto it = servers_.find(udn);
        if (it == servers_.end()) return false;
        out = it->second.d.facts;
        return true;
    }

    int SearchCapabilities(const std::string& udn, std::string& out) override {
        Description d;
        if (!Find(udn, d)) return BDLNA_ERR_NETWORK;
        std::map<std::string, std::string> args;
        const int r = upnp::Soap(d.facts.controlUrl, d.serviceType, "GetSearchCapabilities", "", args);
        if (r != 0) return r;
        out = args["SearchCaps"];
        return 0;
    }

    int Browse(const std::string& udn, const std::string& objectId, bool metadata, u32 start, u32 count,
               detail::BrowseAnswer& out) override {
        Description d;
        if (!Find(udn, d)) return BDLNA_ERR_NETWORK;
        const std::string args = "<ObjectID>" + upnp::Escape(objectId) + "</ObjectID><BrowseFlag>" +
                                 (metadata ? "BrowseMetadata" : "BrowseDirectChildren") +
                                 "</BrowseFlag><Filter>*</Filter><StartingIndex>" + std::to_string(start) +
                                 "</StartingIndex><RequestedCount>" + std::to_string(count) +
                                 "</RequestedCount><SortCriteria></SortCriteria>";
        std::map<std::string, std::string> answer;
        const int r = upnp::Soap(d.facts.controlUrl, d.serviceType, "Browse", args, answer);
        if (r != 0) return r;
        out.result = answer["Result"];
        out.numberReturned = upnp::Number(answer, "NumberReturned");
        out.totalMatches = upnp::Number(answer, "TotalMatches");
        out.updateId = upnp::Number(answer, "UpdateID");
        return 0;
    }

    std::vector<std::string> Known() override {
        std::lock_guard lock(m_);
        return order_;
    }

private:
    bool Find(const std::string& udn, Description& d) {
        std::lock_guard lock(m_);
        auto it = servers_.find(udn);
        if (it == servers_.end()) return false;
        d = it->second.d;
        return true;
    }

    // Counts a report (or a description being read) that Stop must wait for;
    // false when stopping.
    bool Enter() {
        std::lock_guard lock(m_);
        if (stopping_) return false;
        ++inFlight_;
        return true;
    }
    void Leave() {
        {
            std::lock_guard lock(m_);
            --inFlight_;
        }
        cv_.notify_all();
    }

    static int Event(Upnp_EventType type, const void* event, void* cookie) {
        auto* self = static_cast<Network*>(cookie);
        if (type == UPNP_DISCOVERY_ADVERTISEMENT_ALIVE || type == UPNP_DISCOVERY_SEARCH_RESULT) {
            const auto* d = static_cast<const UpnpDiscovery*>(event);
            if (UpnpDiscovery_get_ErrCode(d) != UPNP_E_SUCCESS) return 0;
            self->Alive(UpnpDiscovery_get_DeviceID_cstr(d), UpnpDiscovery_get_DeviceType_cstr(d),
                        UpnpDiscovery_get_Location_cstr(d), UpnpDiscovery_get_Expires(d));
        } else if (type == UPNP_DISCOVERY_ADVERTISEMENT_BYEBYE) {
            const auto* d = static_cast<const UpnpDiscovery*>(event);
            self->Gone(UpnpDiscovery_get_DeviceID_cstr(d), UpnpDiscovery_get_DeviceType_cstr(d));
        }
        return 0;
    }

    void Alive(const char* udn, const char* type, const char* location, int expires) {
        if (!udn || !*udn || !type || std::strcmp(type, kMediaServer) != 0 || !location) return;
        if (!Enter()) return;
        const auto until = Clock::now() + std::chrono::seconds(expires > 0 ? expires : 1800);
        bool fetch = false;
        {
            std::lock_guard lock(m_);
            auto it = servers_.find(udn);
            if (it != servers_.end()) {
                it->second.expires = until;
            } else if (!pending_.count(udn)) {
                pending_[udn] = true;
                fetch = true;
            }
        }
        if (fetch) {
            Description d;
            std::string text;
            bool ok =
                upnp::Http(location, nullptr, "", upnp::Limits{upnp::kMaxDescription}, text, nullptr) == 0 &&
                upnp::ReadDescription(location, text, d) && d.facts.udn == udn;
            // A byebye that came while the description was read cancels it.
            std::lock_guard order(reports_);
            bool report = false;
            {
                std::lock_guard lock(m_);
                const bool wanted = pending_[udn];
                pending_.erase(udn);
                if (ok && wanted && !stopping_ && !servers_.count(udn)) {
                    servers_[udn] = Server{d, until};
                    order_.push_back(udn);
                    report = true;
                }
            }
            if (report) detail::Report(true, udn);
        }
        Leave();
    }

    void Gone(const char* udn, const char* type) {
        if (!udn || !*udn || !type || std::strcmp(type, kMediaServer) != 0) return;
        if (!Enter()) return;
        {
            std::lock_guard order(reports_);
            {
                std::lock_guard lock(m_);
                if (auto it = pending_.find(udn); it != pending_.end()) it->second = false;
            }
            if (Forget(udn)) detail::Report(false, udn);
        }
        Leave();
    }

    bool Forget(const std::string& udn) {
        std::lock_guard lock(m_);
        if (!servers_.erase(udn)) return false;
        order_.erase(std::remove(order_.begin(), order_.end(), udn), order_.end());
        return true;
    }

    void Sweep() {
        std::unique_lock lock(m_);
        while (!stopping_) {
            cv_.wait_for(lock, std::chrono::milliseconds(500));
            if (stopping_) break;
            std::vector<std::string> expired;
            const auto now = Clock::now();
            for (const auto& [udn, s] : servers_)
                if (s.expires <= now) expired.push_back(udn);
            if (expired.empty()) continue;
            ++inFlight_;
            lock.unlock();
            for (const auto& udn : expired) {
                std::lock_guard order(reports_);
                if (Forget(udn)) detail::Report(false, udn);
            }
            lock.lock();
            --inFlight_;
        }
    }

    // Up, not the loopback, with an IPv4 address.
    static bool Usable(const std::string& iface) {
        ifaddrs* list = nullptr;
        if (getifaddrs(&list) != 0) return false;
        bool usable = false;
        for (ifaddrs* a = list; a; a = a->ifa_next) {
            if (!a->ifa_name || iface != a->ifa_name || !a->ifa_addr || a->ifa_addr->sa_family != AF_INET)
                continue;
            if ((a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK)) usable = true;
        }
        freeifaddrs(list);
        return usable;
    }

    bool broken_ = false;
    // Held from a change of the list to the end of its report, so that the
    // reports of one server come in the order of its changes (a byebye
    // cannot overtake the appearance it ends). A report waits for the host;
    // the reader lets its reports go before it stops the stack.
    std::mutex reports_;
    std::mutex m_;
    std::condition_variable cv_;
    bool stopping_ = false;
    int inFlight_ = 0;
    std::map<std::string, Server> servers_;
    std::map<std::string, bool> pending_;
    std::vector<std::string> order_;
    UpnpClient_Handle client_ = -1;
    bool registered_ = false;
    std::thread sweeper_;
};

}  // namespace

namespace detail {
Stack& NetworkStack() {
    static auto* s = new Network;
    return *s;
}
}  // namespace detail

}  // namespace standin::dlna
