// Descriptions and SOAP actions of the control point: fetched over libcurl
// within caps and time limits, read with expat without a DTD.
#include "dlna/upnp_answers.h"

#include <curl/curl.h>
#include <expat.h>

#include <cstring>

#include "dlna/bdlna.h"
#include "dlna/didl_parse.h"

namespace standin::dlna::upnp {
namespace {

// ---- HTTP ------------------------------------------------------------------

struct Sink {
    std::string* out;
    std::size_t cap;
    // Lets Http tell an answer that passed the cap from a write error of another kind.
    bool over = false;
};

// libcurl takes a return value other than the byte count as a write error and fails the transfer.
// The size is tested before appending, so the text never grows past the cap: with a cap of 100 and
// 90 bytes held, 10 more fit and 11 end it.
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

}  // namespace

int Http(const std::string& url, const std::string* body, const std::string& soapAction, const Limits& limits,
         std::string& out, bool* fault) {
    // Both outputs are reset before the first return. After a failure the text may still hold the
    // part that had arrived.
    out.clear();
    if (fault) *fault = false;
    // The comparison is case-sensitive and comes before any handle exists, so this return has
    // nothing to free.
    if (url.rfind("http://", 0) != 0) return BDLNA_ERR_INVALID;
    CURL* curl = curl_easy_init();
    if (!curl) return BDLNA_ERR_NETWORK;
    Sink sink{&out, limits.cap};
    curl_slist* headers = nullptr;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Holds libcurl itself to the same scheme. Redirections are not followed because that is
    // libcurl's default and no option here changes it.
    curl_easy_setopt(curl, CURLOPT_PROTOCOLS_STR, "http");
    // Keeps libcurl from using signals for its timeouts, which would be unsuitable in a program
    // with several threads.
    curl_easy_setopt(curl, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(curl, CURLOPT_CONNECTTIMEOUT, limits.connectSeconds);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, limits.transferSeconds);
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &sink);
    curl_easy_setopt(curl, CURLOPT_USERAGENT, "metanav-dmp/1.0 UPnP/1.0 DLNADOC/1.50");
    if (body) {
        headers = curl_slist_append(headers, "Content-Type: text/xml; charset=\"utf-8\"");
        // curl_slist_append copies the string, so the temporary may die here; the list itself must
        // live until the transfer is over.
        headers = curl_slist_append(headers, ("SOAPACTION: \"" + soapAction + "\"").c_str());
        curl_easy_setopt(curl, CURLOPT_HTTPHEADER, headers);
        // libcurl keeps only the pointer, so the body has to stay unchanged until
        // curl_easy_perform returns. Setting it also turns the request into a POST.
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, body->c_str());
        curl_easy_setopt(curl, CURLOPT_POSTFIELDSIZE, static_cast<long>(body->size()));
    }
    const CURLcode rc = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_slist_free_all(headers);
    curl_easy_cleanup(curl);
    // Passing the cap makes the transfer fail as well, so the flag is asked first to give
    // BDLNA_ERR_ANSWER rather than a network error.
    if (rc != CURLE_OK || sink.over) return sink.over ? BDLNA_ERR_ANSWER : BDLNA_ERR_NETWORK;
    if (status >= 200 && status < 300) return 0;
    // SOAP sends its faults with status 500. A caller that passes no fault pointer gets a network
    // error for it instead.
    if (status == 500 && fault) {
        *fault = true;
        return 0;
    }
    return BDLNA_ERR_NETWORK;
}

// ---- XML of descriptions and SOAP answers ------------------------------------

namespace {

// The namespace parser hands over names as namespace, separator byte, local name; an element
// without a namespace has no separator. Dropping the namespace makes the prefixes a server chose
// irrelevant. The view points into expat's string and is valid only during the callback.
std::string_view Local(const XML_Char* name) {
    const char* sep = std::strrchr(name, '\x1f');
    return sep ? std::string_view(sep + 1) : std::string_view(name);
}

// Reads a document into (path of local names, text) pairs for the leaves,
// e.g. "root/device/friendlyName"; refuses a DTD as the DIDL-Lite reader
// does.
struct Leaves {
    // Needed by LeafDoctype to stop the parse, and valid only while ReadLeaves runs.
    XML_Parser parser = nullptr;
    std::vector<std::string> path;
    std::string text;
    // In document order, which ReadDescription depends on to match elements to their device.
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

// The path is joined before its last name is popped. Clearing the text keeps a child's text out of
// its parent: <a>x<b>y</b>z</a> gives "a/" and "a/b/" with no text, then "a/b" with y and "a" with
// z.
void XMLCALL LeafEnd(void* data, const XML_Char*) {
    auto* l = static_cast<Leaves*>(data);
    l->leaves.emplace_back(Joined(l->path), l->text);
    l->text.clear();
    l->path.pop_back();
}

// Expat may deliver one run of text in several pieces, and they are not NUL-terminated, so each is
// appended by length.
void XMLCALL LeafText(void* data, const XML_Char* s, int len) {
    auto* l = static_cast<Leaves*>(data);
    l->text.append(s, static_cast<std::size_t>(len));
}

void XMLCALL LeafDoctype(void* data, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    auto* l = static_cast<Leaves*>(data);
    // XML_FALSE makes the stop final, so XML_Parse returns an error before any entity the DTD
    // declares could be expanded.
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
    // The whole text goes in as one final buffer, so a document cut short fails. The length is
    // passed as an int; kMaxDescription and the default SOAP cap are far below its limit. After a
    // failure the leaves read so far remain in the output.
    const bool ok = XML_Parse(p, text.data(), static_cast<int>(text.size()), XML_TRUE) == XML_STATUS_OK;
    XML_ParserFree(p);
    return ok && !out.failed;
}

}  // namespace

namespace {
bool EndsWith(const std::string& s, std::string_view tail) {
    return s.size() >= tail.size() && s.compare(s.size() - tail.size(), tail.size(), tail) == 0;
}

std::string Trim(const std::string& s) {
    const auto b = s.find_first_not_of(" \t\r\n");
    if (b == std::string::npos) return {};
    const auto e = s.find_last_not_of(" \t\r\n");
    return s.substr(b, e - b + 1);
}

}  // namespace

std::string Resolve(const std::string& base, const std::string& rel) {
    if (rel.rfind("http://", 0) == 0 || rel.rfind("https://", 0) == 0) return rel;
    const auto scheme = base.find("://");
    if (scheme == std::string::npos) return rel;
    // The search starts behind the "://", so the first slash found is the one that begins the
    // path.
    const auto pathAt = base.find('/', scheme + 3);
    const std::string origin = pathAt == std::string::npos ? base : base.substr(0, pathAt);
    if (!rel.empty() && rel[0] == '/') return origin + rel;
    std::string dir = pathAt == std::string::npos ? origin + "/" : base.substr(0, base.rfind('/') + 1);
    return dir + rel;
}

// Replays the leaves in order and collects facts for each device, then picks the first that
// qualifies. The output is written only on success.
bool ReadDescription(const std::string& location, const std::string& text, Description& out) {
    Leaves l;
    if (text.size() > kMaxDescription || !ReadLeaves(text, l)) return false;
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
        // The trailing slash marks an element's start. An embedded device is pushed on top of its
        // parent, and its end pops it, so elements after the device list belong to the parent
        // again.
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
        // Only the end of the path is compared, so root/device/UDN and
        // root/device/deviceList/device/UDN both match; the open stack decides whose value it is.
        if (EndsWith(path, "/device/deviceType"))
            d.type = Trim(value);
        else if (EndsWith(path, "/device/friendlyName"))
            d.f.friendlyName = Trim(value);
        else if (EndsWith(path, "/device/UDN"))
            d.f.udn = Trim(value);
        else if (EndsWith(path, "/device/manufacturer"))
            d.f.manufacturer = Trim(value);
        else if (EndsWith(path, "/device/modelName"))
            d.f.modelName = Trim(value);
        else if (EndsWith(path, "/serviceList/service/"))
            svcType.clear(), svcControl.clear();
        else if (EndsWith(path, "/serviceList/service/serviceType"))
            svcType = Trim(value);
        else if (EndsWith(path, "/serviceList/service/controlURL"))
            svcControl = Trim(value);
        else if (EndsWith(path, "/serviceList/service") &&
                 svcType.find(":service:ContentDirectory:") != std::string::npos && d.control.empty()) {
            // Taken at the service's end, when type and control URL are both known whatever their
            // order. The first ContentDirectory with a control URL wins, and the strings are
            // cleared at each service's start so that nothing carries over from the one before.
            d.serviceType = svcType;
            d.control = svcControl;
        }
    }
    for (const Dev& d : devices) {
        // The prefix stops before the version, so any MediaServer version is accepted. Devices
        // stand in the order of their start tags, which puts a parent before those embedded in it.
        if (d.type.rfind("urn:schemas-upnp-org:device:MediaServer:", 0) != 0 || d.control.empty() ||
            d.f.udn.empty())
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
            case '&':
                out += "&amp;";
                break;
            case '<':
                out += "&lt;";
                break;
            case '>':
                out += "&gt;";
                break;
            case '"':
                out += "&quot;";
                break;
            default:
                out += c;
        }
    }
    return out;
}

// The arguments are inserted as markup, so the caller must have run their values through Escape.
std::string Envelope(const std::string& serviceType, const std::string& action, const std::string& args) {
    return "<?xml version=\"1.0\" encoding=\"utf-8\"?>"
           "<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body><u:" +
           action + " xmlns:u=\"" + serviceType + "\">" + args + "</u:" + action + "></s:Body></s:Envelope>";
}

int Soap(const std::string& url, const std::string& serviceType, const std::string& action,
         const std::string& args, std::map<std::string, std::string>& out, const Limits& limits) {
    std::string answer;
    bool fault = false;
    const std::string body = Envelope(serviceType, action, args);
    // The header value joins type and action, as in
    // urn:schemas-upnp-org:service:ContentDirectory:1#Browse. The fault pointer lets a 500 come
    // back as a refusal by the server instead of a network error.
    const int r = Http(url, &body, serviceType + "#" + action, limits, answer, &fault);
    if (r != 0) return r;
    if (fault) return BDLNA_ERR_REFUSED;
    return ReadSoapAnswer(answer, action, out);
}

int ReadSoapAnswer(const std::string& answer, const std::string& action,
                   std::map<std::string, std::string>& out) {
    Leaves l;
    if (!ReadLeaves(answer, l)) return BDLNA_ERR_ANSWER;
    // With its trailing slash this is the start mark of the response element, so an answer without
    // arguments still counts as seen, while one for another action does not.
    const std::string response = "Envelope/Body/" + action + "Response/";
    bool seen = false;
    for (const auto& [path, value] : l.leaves) {
        if (path == response) seen = true;
        // Envelope/Body/BrowseResponse/Result is stored as "Result". Its start mark is stored too,
        // as "Result/" with empty text, which a lookup by the plain name does not meet. Names
        // already in the map are overwritten, not cleared.
        if (path.rfind(response, 0) == 0 && path.size() > response.size())
            out[path.substr(response.size())] = value;
    }
    return seen ? 0 : BDLNA_ERR_ANSWER;
}

u32 Number(const std::map<std::string, std::string>& args, const char* name) {
    auto it = args.find(name);
    if (it == args.end()) return 0;
    const auto n = DidlNumber(Trim(it->second));
    // A value beyond 32 bits gives 0 rather than being cut: 4294967295 is kept, 4294967296 becomes
    // 0. A caller cannot tell that from a real 0.
    return n && *n <= 0xFFFFFFFFull ? static_cast<u32>(*n) : 0;
}

}  // namespace standin::dlna::upnp
