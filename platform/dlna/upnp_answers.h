// What the control point reads from a media server besides discovery: its
// description and its SOAP answers. Servers are peers on the network, so
// every fetch is capped in size and time, follows no redirection, takes
// http:// only, and every text is read with expat without a DTD.
#pragma once

#include <cstddef>
#include <map>
#include <string>

#include "dlna/dlna_stack.h"
#include "os/os_types.h"

namespace standin::dlna::upnp {

inline constexpr const char* kMediaServer = "urn:schemas-upnp-org:device:MediaServer:1";
inline constexpr std::size_t kMaxDescription = 1u << 20;
inline constexpr std::size_t kMaxSoapAnswer = 12u << 20;

struct Limits {
    std::size_t cap = kMaxSoapAnswer;
    long connectSeconds = 5;
    long transferSeconds = 30;
};

// 0 with the body of a 2xx answer, or of a 500 (a SOAP fault) when `fault`
// is given, which is then set. `body` makes it a POST with the SOAPACTION
// header. BDLNA_ERR_ANSWER when the answer passes the cap,
// BDLNA_ERR_NETWORK for a failed transfer or another status,
// BDLNA_ERR_INVALID for a URL that is not http://.
int Http(const std::string& url, const std::string* body, const std::string& soapAction, const Limits& limits,
         std::string& out, bool* fault);

// A relative URL against a base: absolute ones stay, "/x" keeps the base's
// scheme and host, others replace the base's last path segment.
std::string Resolve(const std::string& base, const std::string& rel);

struct Description {
    detail::DeviceFacts facts;
    std::string serviceType;  // the ContentDirectory's, e.g. ...:ContentDirectory:1
};

// The MediaServer device of a description (the root device or an embedded
// one) and its ContentDirectory service, whose control URL is resolved
// against URLBase or `location`. False when there is none or the text is
// not a description.
bool ReadDescription(const std::string& location, const std::string& text, Description& out);

std::string Escape(const std::string& text);
std::string Envelope(const std::string& serviceType, const std::string& action, const std::string& args);
// The action's answer arguments by name: 0, BDLNA_ERR_ANSWER when the text
// is not the action's answer.
int ReadSoapAnswer(const std::string& answer, const std::string& action,
                   std::map<std::string, std::string>& out);
// Sends the action and reads its answer; a fault is BDLNA_ERR_REFUSED.
int Soap(const std::string& url, const std::string& serviceType, const std::string& action,
         const std::string& args, std::map<std::string, std::string>& out, const Limits& limits = Limits{});
// An answer argument as a number; 0 when absent or not one.
u32 Number(const std::map<std::string, std::string>& args, const char* name);

}  // namespace standin::dlna::upnp
