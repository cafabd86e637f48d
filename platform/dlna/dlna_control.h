// Control and inspection of the DLNA stack stand-in, for the host and tests.
// The engine never calls these.
//
// Two implementations answer the BDlna_* calls: the control point, which
// finds media servers on the network over UPnP, and a scripted one whose
// servers, entries and resources are records set up here. Either way browse
// answers are DIDL-Lite texts read by the same reader (didl_parse.h), and
// every call lands in the journal.
//
// Scripted reports (a server added or removed) each run on an OS task of
// their own, so the virtual clock schedules them like the control point's
// threads, and several reports can wait in their callbacks at once.
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace standin::dlna {

enum class Backend { Scripted, Network };
// Takes effect at the next BDlna_Initialize. Scripted is the default.
void UseBackend(Backend backend);
Backend CurrentBackend();

struct Resource {
    std::string uri;
    std::optional<std::string> protocolInfo;
    std::optional<std::string> size;  // as the attribute's text: anything a server may send
};

struct Entry {
    std::string id;
    std::string parentId;  // "0" for the root's children
    std::optional<std::string> title;
    std::optional<std::string> cls;  // upnp:class
    bool container = false;
    std::optional<std::string> childCount;  // a container's childCount attribute
    std::vector<Resource> resources;
    std::string extra;  // DIDL-Lite elements written into the entry as they are
};

struct Device {
    std::string udn;
    std::string friendlyName;
    std::string searchCapabilities;
    std::vector<Entry> entries;
};

// A server on the scripted network. While the stack runs its appearance is
// reported at once (after `delayMs` on the OS clock); otherwise at BDlna_Start.
void AddDevice(const Device& device, unsigned delayMs = 0);
// Takes the server off; its removal is reported while the stack runs.
void RemoveDevice(const std::string& udn, unsigned delayMs = 0);
// Reports without changing the script: an appearance of a UDN already
// reported, or a removal of one never seen.
void ReportAdded(const std::string& udn, unsigned delayMs = 0);
void ReportRemoved(const std::string& udn, unsigned delayMs = 0);
// Replaces a device's entries (the server's content changed).
void SetEntries(const std::string& udn, const std::vector<Entry>& entries);
// The Browse answer's Result text for `objectId` (any flag, any window),
// given whole in place of the one built from the entries; numberReturned is
// then `numberReturned`.
void SetAnswer(const std::string& udn, const std::string& objectId, const std::string& result,
               unsigned numberReturned);
// BDlna_Didl_ParseProtocolInfo of exactly this text gives this number text.
void SetNumberText(const std::string& protocolInfo, const std::string& number);

enum class Call {
    Initialize,
    Start,
    Stop,
    Uninitialize,
    DmpCreate,
    DmpDestroy,
    CreateDevice,
    DestroyDevice,
    GetSearchCapabilities,
    GetDeviceInfo,
    BrowseRoot,
    BrowseChildren,
    BrowseMetaData,
    DidlCreate,
    ParseProtocolInfo,
};
// The calls of that kind after the first `skip` fail `times` times with
// `code` (a null handle for the calls that make one). Scripted and network
// stacks alike.
void Fail(Call call, int code, unsigned skip = 0, unsigned times = 1);

// One line per call, in order, e.g. "Initialize eth0", "BrowseDirectChildren
// uuid:1 64 0 10", "BrowseMetaData uuid:1 65", "report added uuid:1"; the
// DIDL handles' readers are not journaled. The latest 8192 lines are kept.
std::vector<std::string> Journal();
void ClearJournal();

// Handles of the stack not yet released: the DMP, devices and DIDL handles.
int OpenHandles();
// Reports whose task has not ended.
int ReportsRunning();
// Servers the network stack has seen and not lost, as UDNs in order.
std::vector<std::string> KnownServers();

// Back to an empty scripted network: no devices, failures, answers or
// journal. The stack must be down.
void Reset();

}  // namespace standin::dlna
