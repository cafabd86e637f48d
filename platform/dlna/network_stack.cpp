// The control point on the network. libupnp finds the servers (M-SEARCH for
// MediaServer:1, alive and byebye announcements); descriptions and SOAP
// actions go over libcurl, so that every answer a peer sends is bounded in
// size and time, and are read with expat like the DIDL-Lite they carry.
//
// Each UDN is reported once: added when its description has been read,
// removed at its byebye or when its announcement expires. Reports run on
// libupnp's threads, and on a sweeper thread for the expiries; Stop waits for
// every report that runs.
#include <curl/curl.h>
#include <ifaddrs.h>
#include <net/if.h>
#include <netinet/in.h>
#include <expat.h>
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

namespace standin::dlna {
namespace {

using Clock = std::chrono::steady_clock;

constexpr const char* kMediaServer = "urn:schemas-upnp-org:device:MediaServer:1";
constexpr std::size_t kMaxDescription = 1u << 20;
constexpr std::size_t kMaxSoapAnswer = 12u << 20;
constexpr long kConnectSeconds = 5;
constexpr long kTransferSeconds = 30;

// ---- HTTP ------------------------------------------------------------------

struct Sink {
    std::string* out;
    std::size_t cap;
    bool over = false;
};

size_t Collect(char* data, size_t size, size_t n, void* user) {
    auto* sink = static_cast<Sink*>(user);
    const std::size_t bytes = size * n;
    if (sink->out->size() + bytes > sink->cap) {
        sink->over = true;
        return 0;  // ends the transfer
    }
    sink->out->append(data, bytes);
    return bytes;
}

// 0 with the body of a 2xx answer (or of a 500, a SOAP fault, when `fault`
// is given); the transfer ends at `cap` bytes or after the time limits.
int Http(const std::string& url, const std::string* body, const std::string& soapAction, std::size_t cap,
         std::string& out, bool* fault) {
    out.clear();
    if (fault) *fault = false;
    if (url.rfind("http://", 0) != 0) return BDLNA_ERR_INVALID;
    CURL* curl = curl_easy_init();
    if (!curl) return BDLNA_ERR_NETWORK;
    Sink sink{&out, cap};
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, kConnectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, kTransferSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "metanav-dmp/1.0 UPnP/1.0 DLNADOC/1.50");
    if (body) {
        headers = curl_slist_append(headers, "Content-Type: text/xml; charset=\"utf-8\"");
        headers = curl_slist_append(headers, ("SOAPACTION: \"" + soapAction + "\"").c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    if (rc != CURLE_OK || sink.over) return sink.over ? BDLNA_ERR_ANSWER : BDLNA_ERR_NETWORK;
    if (status >= 200 && status < 300) return 0;
    if (status == 500 && fault) {
        *fault = true;
        return 0;
    }
    return BDLNA_ERR_NETWORK;
}

// ---- XML of descriptions and SOAP answers ------------------------------------

std::string_view Local(const XML_Char* name) {
    const char* sep = std::strrchr(name, '\x1f');
    return sep ? std::string_view(sep + 1) : std::string_view(name);
}

// Reads a document into (path of local names, text) pairs for the leaves,
// e.g. "root/device/friendlyName"; refuses a DTD as the DIDL-Lite reader
// does.
struct Leaves {
    XML_Parser parser = nullptr;
    std::vector<std::string> path;
    std::string text;
    std::vector<std::pair<std::string, std::string>> leaves;
    bool failed = false;
};

std::string Joined(const std::vector<std::string>& path) {
    std::string out;
    for (const auto& p : path) {
        if (!out.empty()) out += '/';
        out += p;
    }
    return out;
}

void XMLCALL LeafStart(void* data, const XML_Char* name, const XML_Char**) {
    auto* l = static_cast<Leaves*>(data);
    l->path.emplace_back(Local(name));
    l->text.clear();
    // Element boundaries of containers are leaves too (empty text), so that
    // a reader can tell one device or service from the next.
    l->leaves.emplace_back(Joined(l->path) + "/", std::string());
}

void XMLCALL LeafEnd(void* data, const XML_Char*) {
    auto* l = static_cast<Leaves*>(data);
    l->leaves.emplace_back(Joined(l->path), l->text);
    l->text.clear();
    l->path.pop_back();
}

void XMLCALL LeafText(void* data, const XML_Char* s, int len) {
    auto* l = static_cast<Leaves*>(data);
    l->text.append(s, static_cast<std::size_t>(len));
}

void XMLCALL LeafDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* l = static_cast<Leaves*>(data);
    l->failed = true;
    XML_StopParser(l->parser, XML_FALSE);
}

bool ReadLeaves(const std::string& text, Leaves& out) {
    XML_Parser p = XML_ParserCreateNS(nullptr, '\x1f');
    if (!p) return false;
    out.parser = p;
    XML_SetUserData(p, &out);
    XML_SetElementHandler(p, LeafStart, LeafEnd);
    XML_SetCharacterDataHandler(p, LeafText);
    XML_SetStartDoctypeDeclHandler(p, LeafDoctype);
    XML_SetParamEntityParsing(p, XML_PARAM_ENTITY_PARSING_NEVER);
    const bool ok = XML_Parse(p, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok && !out.failed;
}

bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

// A relative URL against a base: absolute ones stay, "/x" keeps the base's
// scheme and host, others replace the base's last path segment.
std::string Resolve(const std::string& base, const std::string& rel) {
    if (rel.rfind("http://", 0) == 0 || rel.rfind("https://", 0) == 0) return rel;
    const auto scheme = base.find("://");
    if (scheme == std::string::npos) return rel;
    const auto pathAt = base.find('/', scheme + 3);
    const std::string origin = pathAt == std::string::npos ? base : base.substr(0, pathAt);
    if (!rel.empty() && rel[0] == '/') return origin + rel;
    std::string dir = pathAt == std::string::npos ? origin + "/" : base.substr(0, base.rfind('/') + 1);
    return dir + rel;
}

struct Description {
    detail::DeviceFacts facts;
    std::string serviceType;
};

// The MediaServer device of a description (the root device or an embedded
// one) and its ContentDirectory service.
bool ReadDescription(const std::string& location, const std::string& text, Description& out) {
    Leaves l;
    if (!ReadLeaves(text, l)) return false;
    std::string urlBase;
    struct Dev {
        detail::DeviceFacts f;
        std::string type, serviceType, control;
    };
    std::vector<Dev> devices;
    std::vector<std::size_t> open;  // devices being read, innermost last
    std::string svcType, svcControl;
    for (const auto& [path, value] : l.leaves) {
        if (path == "root/URLBase") urlBase = Trim(value);
        if (EndsWith(path, "/device/")) {
            devices.emplace_back();
            open.push_back(devices.size() - 1);
            continue;
        }
        if (EndsWith(path, "/device") && !EndsWith(path, "/device/")) {
            if (!open.empty()) open.pop_back();
            continue;
        }
        if (open.empty()) continue;
        Dev& d = devices[open.back()];
        if (EndsWith(path, "/device/deviceType")) d.type = Trim(value);
        else if (EndsWith(path, "/device/friendlyName")) d.f.friendlyName = Trim(value);
        else if (EndsWith(path, "/device/UDN")) d.f.udn = Trim(value);
        else if (EndsWith(path, "/device/manufacturer")) d.f.manufacturer = Trim(value);
        else if (EndsWith(path, "/device/modelName")) d.f.modelName = Trim(value);
        else if (EndsWith(path, "/serviceList/service/")) svcType.clear(), svcControl.clear();
        else if (EndsWith(path, "/serviceList/service/serviceType")) svcType = Trim(value);
        else if (EndsWith(path, "/serviceList/service/controlURL")) svcControl = Trim(value);
        else if (EndsWith(path, "/serviceList/service") &&
                 svcType.find(":service:ContentDirectory:") != std::string::npos && d.control.empty()) {
            d.serviceType = svcType;
            d.control = svcControl;
        }
    }
    for (const Dev& d : devices) {
        if (d.type.rfind("urn:schemas-upnp-org:device:MediaServer:", 0) != 0 || d.control.empty() || d.f.udn.empty())
            continue;
        out.facts = d.f;
        out.facts.location = location;
        out.facts.controlUrl = Resolve(urlBase.empty() ? location : urlBase, d.control);
        out.serviceType = d.serviceType;
        return true;
    }
    return false;
}

std::string Escape(const std::string& t) {
    std::string out;
    for (char c : t) {
        switch (c) {
            case '&': out += "&amp;"; break;
            case '<': out += "&lt;"; break;
            case '>': out += "&gt;"; break;
            case '"': out += "&quot;"; break;
            default: out += c;
        }
    }
    return out;
}

std::string Envelope(const std::string& serviceType, const std::string& action, const std::string& args) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:" +
           action + " xmlns:u=\"" + serviceType + "\">" + args + "</u:" + action + "></s:Body></s:Envelope>";
}

// The answer's arguments by name; a fault is BDLNA_ERR_REFUSED.
int Soap(const std::string& url, const std::string& serviceType, const std::string& action, const std::string& args,
         std::map<std::string, std::string>& out) {
    std::string answer;
    bool fault = false;
    const std::string body = Envelope(serviceType, action, args);
    int r = Http(url, &body, serviceType + "#" + action, kMaxSoapAnswer, answer, &fault);
    if (r != 0) return r;
    if (fault) return BDLNA_ERR_REFUSED;
    Leaves l;
    if (!ReadLeaves(answer, l)) return BDLNA_ERR_ANSWER;
    const std::string response = "Envelope/Body/" + action + "Response/";
    bool seen = false;
    for (const auto& [path, value] : l.leaves) {
        if (path == response) seen = true;
        if (path.rfind(response, 0) == 0 && path.size() > response.size())
            out[path.substr(response.size())] = value;
    }
    return seen ? 0 : BDLNA_ERR_ANSWER;
}

u32 Number(const std::map<std::string, std::string>& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end()) return 0;
    const auto n = DidlNumber(Trim(it->second));
    return n && *n <= 0xFFFFFFFFull ? static_cast<u32>(*n) : 0;
}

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
        const int r = Soap(d.facts.controlUrl, d.serviceType, "GetSearchCapabilities", "", args);
        if (r != 0) return r;
        out = args["SearchCaps"];
        return 0;
    }

    int Browse(const std::string& udn, const std::string& objectId, bool metadata, u32 start, u32 count,
               detail::BrowseAnswer& out) override {
        Description d;
        if (!Find(udn, d)) return BDLNA_ERR_NETWORK;
        const std::string args = "<ObjectID>" + Escape(objectId) + "</ObjectID><BrowseFlag>" +
                                 (metadata ? "BrowseMetadata" : "BrowseDirectChildren") +
                                 "</BrowseFlag><Filter>*</Filter><StartingIndex>" + std::to_string(start) +
                                 "</StartingIndex><RequestedCount>" + std::to_string(count) +
                                 "</RequestedCount><SortCriteria></SortCriteria>";
        std::map<std::string, std::string> answer;
        const int r = Soap(d.facts.controlUrl, d.serviceType, "Browse", args, answer);
        if (r != 0) return r;
        out.result = answer["Result"];
        out.numberReturned = Number(answer, "NumberReturned");
        out.totalMatches = Number(answer, "TotalMatches");
        out.updateId = Number(answer, "UpdateID");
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
            bool ok = Http(location, nullptr, "", kMaxDescription, text, nullptr) == 0 &&
                      ReadDescription(location, text, d) && d.facts.udn == udn;
            bool report = false;
            {
                std::lock_guard lock(m_);
                pending_.erase(udn);
                if (ok && !stopping_ && !servers_.count(udn)) {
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
        if (Forget(udn)) detail::Report(false, udn);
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
            for (const auto& udn : expired)
                if (Forget(udn)) detail::Report(false, udn);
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
            if (!a->ifa_name || iface != a->ifa_name || !a->ifa_addr || a->ifa_addr->sa_family != AF_INET) continue;
            if ((a->ifa_flags & IFF_UP) && !(a->ifa_flags & IFF_LOOPBACK)) usable = true;
        }
        freeifaddrs(list);
        return usable;
    }

    bool broken_ = false;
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
