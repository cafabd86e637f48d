// What the BDlna_* calls need of an implementation: servers by UDN, their
// facts, and Browse answers as DIDL-Lite text. The calls themselves (handles,
// the DIDL reader, the journal, injected failures) are shared in bdlna.cpp.
#pragma once

#include <string>
#include <vector>

#include "os/os_types.h"

namespace standin::dlna::detail {

struct DeviceFacts {
    std::string udn;
    std::string friendlyName;
    std::string manufacturer;
    std::string modelName;
    std::string location;
    std::string controlUrl;
};

struct BrowseAnswer {
    std::string result;
    u32 numberReturned = 0;
    u32 totalMatches = 0;
    u32 updateId = 0;
};

class Stack {
public:
    virtual ~Stack() = default;
    virtual int Initialize(const std::string& iface, u16 port) = 0;
    // Reporting runs from Start to Stop; Stop returns when no report runs.
    virtual int Start() = 0;
    virtual void Stop() = 0;
    virtual void Uninitialize() = 0;
    virtual bool Device(const std::string& udn, DeviceFacts& out) = 0;
    virtual int SearchCapabilities(const std::string& udn, std::string& out) = 0;
    virtual int Browse(const std::string& udn, const std::string& objectId, bool metadata, u32 start,
                       u32 count, BrowseAnswer& out) = 0;
    // The servers present, as UDNs in the order they came.
    virtual std::vector<std::string> Known() = 0;
};

Stack& ScriptedStack();
Stack& NetworkStack();

// A server came or went: called by a stack on its own thread; runs the DMP's
// callback on that thread.
void Report(bool added, const std::string& udn);
void JournalLine(std::string line);
// Forgets the journal, the failures and the number texts.
void ResetApi();

}  // namespace standin::dlna::detail
