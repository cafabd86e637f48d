// The BDlna_* calls over whichever stack is chosen. Handles, the DIDL-Lite
// answers, the journal and the injected failures live here so that both
// stacks behave alike to the engine; the stacks only find servers and fetch
// answers.
//
// No OS call is made under the lock: on the virtual clock any of them may
// hand the turn to a thread that then blocks on the lock.
#include "dlna/bdlna.h"

#include <algorithm>
#include <cstring>
#include <deque>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dlna/didl_parse.h"
#include "dlna/dlna_control.h"
#include "dlna/dlna_stack.h"

// A copy of the caller's settings; Report takes the callbacks and their context from here.
struct BDlna_Dmp {
    BDlna_DmpSettings settings;
};

// The facts are fetched once, when the handle is created. The capabilities member backs the
// pointer BDlna_Dmp_GetSearchCapabilities hands out, which lasts until the next successful query
// on this device or its destruction.
struct BDlna_Device {
    standin::dlna::detail::DeviceFacts facts;
    std::string capabilities;
};

// The strings the BDlna_Didl_* getters return point into doc and text, so they end with the next
// successful browse into this handle or with its destruction.
struct BDlna_Didl {
    standin::dlna::DidlDocument doc;
    std::string text;
    bool answered = false;
};

namespace standin::dlna {
namespace {

// One injected failure: skip calls pass first, then times calls fail with code, after which the
// entry stays in the list without effect.
struct Failure {
    int code;
    unsigned skip;
    unsigned times;
};

struct ApiState {
    std::mutex m;
    // Taken up by BDlna_Initialize, so choosing another backend later leaves a running stack in
    // place.
    Backend chosen = Backend::Scripted;
    // Null until a stack has initialised successfully, and null again after BDlna_Uninitialize;
    // the other calls use this as their test for a usable stack.
    detail::Stack* active = nullptr;
    bool started = false;
    BDlna_Dmp* dmp = nullptr;
    // Players, devices and DIDL documents created and not yet destroyed, added together.
    int handles = 0;
    std::deque<std::string> journal;
    std::map<Call, std::vector<Failure>> failures;
};

// Never freed, so a stack thread that reports late in process exit still finds the lock and the
// journal.
ApiState& S() {
    static auto* s = new ApiState;
    return *s;
}

// A host that browses for hours makes calls without end: the journal keeps
// the latest ones.
constexpr std::size_t kJournalLines = 8192;

// The caller holds s.m. The 8193rd line pushes out the oldest.
void Keep(ApiState& s, std::string line) {
    s.journal.push_back(std::move(line));
    if (s.journal.size() > kJournalLines) s.journal.pop_front();
}

// Takes the lock itself, so it must not be called with s.m held: the mutex is not recursive.
void Log(std::string line) {
    auto& s = S();
    std::lock_guard lock(s.m);
    Keep(s, std::move(line));
}

// Journals the call and answers whether it is to fail (and with what).
bool Failing(Call call, std::string line, int* code) {
    auto& s = S();
    std::lock_guard lock(s.m);
    // The line is kept before the failure is looked up, so calls made to fail appear in the
    // journal too.
    Keep(s, std::move(line));
    auto it = s.failures.find(call);
    if (it == s.failures.end()) return false;
    // Entries for one call are tried in order, and the first one due ends the search. With skip 1
    // and times 2, the first call passes, the second and third fail and the fourth passes. A later
    // entry's skip counts down only on calls that no earlier entry fails.
    for (Failure& f : it->second) {
        if (f.skip) {
            --f.skip;
            continue;
        }
        if (f.times) {
            --f.times;
            *code = f.code;
            return true;
        }
    }
    return false;
}

// Hands out the pointer so that the stack can be called after the lock is released.
detail::Stack* Active() {
    auto& s = S();
    std::lock_guard lock(s.m);
    return s.active;
}

std::string Text(const char* t) { return t ? t : "(null)"; }

// Null for a missing handle or an index past the end, which includes every index of a document
// that no browse has filled.
const DidlEntry* EntryOf(BDlna_DidlHandle didl, u32 entry) {
    if (!didl || entry >= didl->doc.entries.size()) return nullptr;
    return &didl->doc.entries[entry];
}

// Resource indexes always refer to the document's first entry, whatever the number of entries in
// it.
const DidlResource* ResourceOf(BDlna_DidlHandle didl, u32 resource) {
    const DidlEntry* e = EntryOf(didl, 0);
    if (!e || resource >= e->resources.size()) return nullptr;
    return &e->resources[resource];
}

// Keeps an absent element (null) apart from one that is present but empty ("").
const char* C(const std::optional<std::string>& t) { return t ? t->c_str() : nullptr; }

// The common path of the three browse calls: journal, injected failure, argument check, fetch,
// parse, store. Arguments are checked after journaling, so a call with null handles still leaves a
// line and can still be made to fail with a chosen code.
int Browse(const char* name, Call call, BDlna_DmpHandle dmp, BDlna_DeviceHandle device, const char* id,
           bool metadata, u32 start, u32 count, u32* numberReturned, u32* totalMatches, u32* updateId,
           BDlna_DidlHandle didl) {
    std::string line = std::string(name) + " " + (device ? device->facts.udn : "(null)");
    // The root call's id is fixed, so its journal line leaves it out.
    if (call != Call::BrowseRoot) line += " " + Text(id);
    if (!metadata) line += " " + std::to_string(start) + " " + std::to_string(count);
    int code = 0;
    if (Failing(call, std::move(line), &code)) return code;
    if (!dmp || !device || !didl || !id) return BDLNA_ERR_INVALID;
    detail::Stack* stack = Active();
    if (!stack) return BDLNA_ERR_INVALID;
    detail::BrowseAnswer answer;
    const int r = stack->Browse(device->facts.udn, id, metadata, start, count, answer);
    if (r != 0) return r;
    // Parsed into a local document first: when the answer cannot be parsed, the handle keeps its
    // previous entries and text, and the output numbers are not written.
    DidlDocument doc;
    if (ParseDidl(answer.result, doc) != 0) return BDLNA_ERR_ANSWER;
    didl->doc = std::move(doc);
    didl->text = std::move(answer.result);
    didl->answered = true;
    const u32 stored = static_cast<u32>(didl->doc.entries.size());
    // The server's count is capped by what was really parsed: a claim of 50 with 48 entries gives
    // 48, so an index below the returned number finds an entry. A metadata answer ignores the
    // server's count altogether.
    if (numberReturned) *numberReturned = metadata ? stored : std::min(answer.numberReturned, stored);
    if (totalMatches) *totalMatches = answer.totalMatches;
    if (updateId) *updateId = answer.updateId;
    return 0;
}

// Number texts by protocolInfo string. BDlna_Didl_ParseProtocolInfo hands out pointers into the
// values; adding other keys does not move them, but setting the same key again or ResetApi can end
// them.
std::map<std::string, std::string>& NumberTexts() {
    static auto* m = new std::map<std::string, std::string>;
    return *m;
}
// A lock of its own, separate from the API state's; no function here holds both at once.
std::mutex& NumberTextsLock() {
    static auto* m = new std::mutex;
    return *m;
}

}  // namespace

namespace detail {

void Report(bool added, const std::string& udn) {
    BDlna_DeviceCallback cb = nullptr;
    void* context = nullptr;
    {
        auto& s = S();
        std::lock_guard lock(s.m);
        Keep(s, std::string("report ") + (added ? "added " : "removed ") + udn);
        // Without a player, or while not started, the report is only journaled.
        if (s.dmp && s.started) {
            cb = added ? s.dmp->settings.deviceAdded : s.dmp->settings.deviceRemoved;
            context = s.dmp->settings.context;
        }
    }
    // Called with the lock released, since the callback may well make BDlna_* calls, and these
    // take the same lock. The udn pointer is guaranteed only during the callback.
    if (cb) cb(context, udn.c_str());
}

void JournalLine(std::string line) { Log(std::move(line)); }

}  // namespace detail

void UseBackend(Backend backend) {
    auto& s = S();
    std::lock_guard lock(s.m);
    s.chosen = backend;
}

Backend CurrentBackend() {
    auto& s = S();
    std::lock_guard lock(s.m);
    return s.chosen;
}

void Fail(Call call, int code, unsigned skip, unsigned times) {
    auto& s = S();
    std::lock_guard lock(s.m);
    // Added behind the failures already set for this call, which are worked through first.
    s.failures[call].push_back(Failure{code, skip, times});
}

std::vector<std::string> Journal() {
    auto& s = S();
    std::lock_guard lock(s.m);
    return std::vector<std::string>(s.journal.begin(), s.journal.end());
}

void ClearJournal() {
    auto& s = S();
    std::lock_guard lock(s.m);
    s.journal.clear();
}

int OpenHandles() {
    auto& s = S();
    std::lock_guard lock(s.m);
    return s.handles;
}

std::vector<std::string> KnownServers() {
    detail::Stack* stack = Active();
    // Asked without the lock held; before BDlna_Initialize the list is empty.
    return stack ? stack->Known() : std::vector<std::string>{};
}

void SetNumberText(const std::string& protocolInfo, const std::string& number) {
    std::lock_guard lock(NumberTextsLock());
    NumberTexts()[protocolInfo] = number;
}

namespace detail {
// Clears the journal, the injected failures and the number texts only. The chosen backend, the
// active stack, the player and the handle count stay as they are. The first lock is released
// before the second is taken.
void ResetApi() {
    {
        auto& s = S();
        std::lock_guard lock(s.m);
        s.journal.clear();
        s.failures.clear();
    }
    std::lock_guard lock(NumberTextsLock());
    NumberTexts().clear();
}
}  // namespace detail

}  // namespace standin::dlna

using standin::dlna::Call;
using standin::dlna::Failing;
using standin::dlna::S;
using standin::dlna::Text;

extern "C" {

void BDlna_GetDefaultOpenSettings(BDlna_OpenSettings* settings) {
    if (!settings) return;
    // Zeroed settings name no interface, so BDlna_Initialize refuses them until one is filled in.
    std::memset(settings, 0, sizeof *settings);
}

int BDlna_Initialize(const BDlna_OpenSettings* settings) {
    const char* iface = settings ? settings->interfaceName : nullptr;
    int code = 0;
    if (Failing(Call::Initialize, "Initialize " + Text(iface), &code)) return code;
    // A name the platform could not have given is no interface at all.
    if (!iface || !*iface || std::strlen(iface) > BDLNA_INTERFACE_NAME_MAX) return BDLNA_ERR_INVALID;
    auto& s = S();
    standin::dlna::detail::Stack* stack = nullptr;
    {
        std::lock_guard lock(s.m);
        // One stack at a time: a second call is refused until BDlna_Uninitialize.
        if (s.active) return BDLNA_ERR_INVALID;
        stack = s.chosen == standin::dlna::Backend::Network ? &standin::dlna::detail::NetworkStack()
                                                            : &standin::dlna::detail::ScriptedStack();
    }
    // settings cannot be null here, because a null one has left iface null and was refused above.
    const int r = stack->Initialize(iface, settings->port);
    if (r != 0) return r;
    std::lock_guard lock(s.m);
    // Set only after success, so a failed attempt can simply be repeated.
    s.active = stack;
    return 0;
}

int BDlna_Start(void) {
    int code = 0;
    if (Failing(Call::Start, "Start", &code)) return code;
    auto& s = S();
    standin::dlna::detail::Stack* stack = nullptr;
    {
        std::lock_guard lock(s.m);
        if (!s.active || s.started) return BDLNA_ERR_INVALID;
        stack = s.active;
        // Set before the stack starts, because Report passes on nothing while this is false and
        // servers found during the start would be lost to the callbacks. It is taken back below
        // when the start fails.
        s.started = true;
    }
    const int r = stack->Start();
    if (r != 0) {
        std::lock_guard lock(s.m);
        s.started = false;
    }
    return r;
}

void BDlna_Stop(void) {
    standin::dlna::detail::JournalLine("Stop");
    auto& s = S();
    standin::dlna::detail::Stack* stack = nullptr;
    {
        std::lock_guard lock(s.m);
        if (!s.active || !s.started) return;
        stack = s.active;
    }
    // started is still true during this call, so removals the stack reports while stopping reach
    // the player's callback.
    stack->Stop();
    std::lock_guard lock(s.m);
    s.started = false;
}

void BDlna_Uninitialize(void) {
    standin::dlna::detail::JournalLine("Uninitialize");
    auto& s = S();
    standin::dlna::detail::Stack* stack = nullptr;
    {
        std::lock_guard lock(s.m);
        if (!s.active) return;
        stack = s.active;
    }
    if (stack) {
        bool started = false;
        {
            std::lock_guard lock(s.m);
            started = s.started;
        }
        // Stops a stack that is still running first, so the caller may leave out BDlna_Stop.
        // Player, device and DIDL handles are not released here; each needs its own destroy call.
        if (started) stack->Stop();
        stack->Uninitialize();
    }
    std::lock_guard lock(s.m);
    s.active = nullptr;
    s.started = false;
}

void BDlna_Dmp_GetDefaultSettings(BDlna_DmpSettings* settings) {
    if (!settings) return;
    std::memset(settings, 0, sizeof *settings);
    settings->searchSeconds = 2;
}

BDlna_DmpHandle BDlna_Dmp_Create(const BDlna_DmpSettings* settings) {
    int code = 0;
    if (Failing(Call::DmpCreate, "Dmp_Create", &code)) return nullptr;
    if (!settings) return nullptr;
    auto& s = S();
    std::lock_guard lock(s.m);
    // Only one player exists at a time; a second create gives null until the first is destroyed.
    if (s.dmp) return nullptr;
    // The settings are copied, but what context points to stays the caller's and must last as long
    // as callbacks can come.
    s.dmp = new BDlna_Dmp{*settings};
    ++s.handles;
    return s.dmp;
}

void BDlna_Dmp_Destroy(BDlna_DmpHandle dmp) {
    standin::dlna::detail::JournalLine("Dmp_Destroy");
    if (!dmp) return;
    auto& s = S();
    std::lock_guard lock(s.m);
    // A handle that is not the current player's is ignored, and the count stays right.
    if (s.dmp != dmp) return;
    s.dmp = nullptr;
    --s.handles;
    delete dmp;
}

BDlna_DeviceHandle BDlna_Dmp_CreateDevice(const char* udn) {
    int code = 0;
    if (Failing(Call::CreateDevice, "CreateDevice " + Text(udn), &code)) return nullptr;
    if (!udn) return nullptr;
    standin::dlna::detail::Stack* stack = standin::dlna::Active();
    if (!stack) return nullptr;
    auto* device = new BDlna_Device;
    // A server the stack cannot describe gives null, and the handle count is not touched.
    if (!stack->Device(udn, device->facts)) {
        delete device;
        return nullptr;
    }
    auto& s = S();
    std::lock_guard lock(s.m);
    ++s.handles;
    return device;
}

void BDlna_Dmp_DestroyDevice(BDlna_DeviceHandle device) {
    standin::dlna::detail::JournalLine("DestroyDevice " +
                                       (device ? device->facts.udn : std::string("(null)")));
    if (!device) return;
    // Strings from BDlna_Dmp_GetDeviceInfo and the capabilities text end here. Devices are not
    // tracked individually, so each handle must be destroyed exactly once.
    delete device;
    auto& s = S();
    std::lock_guard lock(s.m);
    --s.handles;
}

int BDlna_Dmp_GetSearchCapabilities(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, const char** text) {
    int code = 0;
    if (Failing(Call::GetSearchCapabilities,
                "GetSearchCapabilities " + (device ? device->facts.udn : std::string("(null)")), &code))
        return code;
    if (!dmp || !device || !text) return BDLNA_ERR_INVALID;
    standin::dlna::detail::Stack* stack = standin::dlna::Active();
    if (!stack) return BDLNA_ERR_INVALID;
    std::string caps;
    const int r = stack->SearchCapabilities(device->facts.udn, caps);
    if (r != 0) return r;
    // Stored only on success: a failed query leaves the previous text and pointers to it intact.
    device->capabilities = std::move(caps);
    *text = device->capabilities.c_str();
    return 0;
}

int BDlna_Dmp_GetDeviceInfo(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, BDlna_DeviceInfo* info) {
    int code = 0;
    if (Failing(Call::GetDeviceInfo, "GetDeviceInfo " + (device ? device->facts.udn : std::string("(null)")),
                &code))
        return code;
    if (!dmp || !device || !info) return BDLNA_ERR_INVALID;
    // Answered from the facts taken at creation, without asking the stack; the pointers last as
    // long as the device handle.
    const auto& f = device->facts;
    info->friendlyName = f.friendlyName.c_str();
    info->manufacturer = f.manufacturer.c_str();
    info->modelName = f.modelName.c_str();
    info->udn = f.udn.c_str();
    info->location = f.location.c_str();
    info->controlUrl = f.controlUrl.c_str();
    return 0;
}

int BDlna_Dmp_BrowseRootContainer(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, u32 start, u32 count,
                                  u32* numberReturned, u32* totalMatches, u32* updateId,
                                  BDlna_DidlHandle didl) {
    // "0" is the id that the ContentDirectory service gives its root container.
    return standin::dlna::Browse("BrowseRootContainer", Call::BrowseRoot, dmp, device, "0", false, start,
                                 count, numberReturned, totalMatches, updateId, didl);
}

int BDlna_Dmp_BrowseDirectChildren(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, const char* containerId,
                                   u32 start, u32 count, u32* numberReturned, u32* totalMatches,
                                   u32* updateId, BDlna_DidlHandle didl) {
    return standin::dlna::Browse("BrowseDirectChildren", Call::BrowseChildren, dmp, device, containerId,
                                 false, start, count, numberReturned, totalMatches, updateId, didl);
}

int BDlna_Dmp_BrowseMetaData(BDlna_DmpHandle dmp, BDlna_DeviceHandle device, const char* objectId,
                             BDlna_DidlHandle didl) {
    // Metadata concerns a single object, so there is no range to pass and no counts are handed
    // back.
    return standin::dlna::Browse("BrowseMetaData", Call::BrowseMetaData, dmp, device, objectId, true, 0, 0,
                                 nullptr, nullptr, nullptr, didl);
}

BDlna_DidlHandle BDlna_Didl_Create(void) {
    int code = 0;
    if (Failing(Call::DidlCreate, "Didl_Create", &code)) return nullptr;
    auto* didl = new BDlna_Didl;
    auto& s = S();
    std::lock_guard lock(s.m);
    ++s.handles;
    return didl;
}

void BDlna_Didl_Destroy(BDlna_DidlHandle didl) {
    standin::dlna::detail::JournalLine("Didl_Destroy");
    if (!didl) return;
    delete didl;
    auto& s = S();
    std::lock_guard lock(s.m);
    --s.handles;
}

// Null stands both for an entry that does not exist and for one without an id. Like the other
// getters, it leaves no journal line.
const char* BDlna_Didl_GetId(BDlna_DidlHandle didl, u32 entry) {
    const auto* e = standin::dlna::EntryOf(didl, entry);
    return e ? standin::dlna::C(e->id) : nullptr;
}

const char* BDlna_Didl_GetTitle(BDlna_DidlHandle didl, u32 entry) {
    const auto* e = standin::dlna::EntryOf(didl, entry);
    return e ? standin::dlna::C(e->title) : nullptr;
}

const char* BDlna_Didl_GetClass(BDlna_DidlHandle didl, u32 entry) {
    const auto* e = standin::dlna::EntryOf(didl, entry);
    return e ? standin::dlna::C(e->cls) : nullptr;
}

int BDlna_Didl_GetMediaType(BDlna_DidlHandle didl, u32 entry) {
    const auto* e = standin::dlna::EntryOf(didl, entry);
    if (!e) return -1;
    // 0 is a container, 1 an item; -1 above means there is no such entry.
    return e->container ? 0 : 1;
}

int BDlna_Didl_GetChildrenCount(BDlna_DidlHandle didl, u32 entry, u32* count) {
    const auto* e = standin::dlna::EntryOf(didl, entry);
    if (!e || !count) return BDLNA_ERR_INVALID;
    const auto n = standin::dlna::DidlNumber(e->childCount);
    // A count beyond 32 bits is refused, not cut: 4294967296 would otherwise turn into 0.
    if (!n || *n > 0xFFFFFFFFull) return BDLNA_ERR_ANSWER;
    *count = static_cast<u32>(*n);
    return 0;
}

u32 BDlna_Didl_GetResourceCount(BDlna_DidlHandle didl, u32 entry) {
    const auto* e = standin::dlna::EntryOf(didl, entry);
    return e ? static_cast<u32>(e->resources.size()) : 0;
}

const char* BDlna_Didl_GetContentUri(BDlna_DidlHandle didl, u32 resource) {
    const auto* r = standin::dlna::ResourceOf(didl, resource);
    return r ? r->uri.c_str() : nullptr;
}

const char* BDlna_Didl_GetProtocolInfo(BDlna_DidlHandle didl, u32 resource) {
    const auto* r = standin::dlna::ResourceOf(didl, resource);
    return r ? standin::dlna::C(r->protocolInfo) : nullptr;
}

i64 BDlna_Didl_GetSize(BDlna_DidlHandle didl, u32 resource) {
    const auto* r = standin::dlna::ResourceOf(didl, resource);
    if (!r) return 0;
    const auto n = standin::dlna::DidlNumber(r->size);
    // 0 also stands for an unknown size, so the caller cannot tell it from an empty resource.
    // Values above the signed maximum would come out negative and are given as 0 too.
    if (!n || *n > 0x7FFFFFFFFFFFFFFFull) return 0;
    return static_cast<i64>(*n);
}

const char* BDlna_Didl_GetMetaData(BDlna_DidlHandle didl, u32 entry) {
    if (!standin::dlna::EntryOf(didl, entry)) return nullptr;
    // The whole answer as received, the same text for each valid entry; the index only decides
    // whether there is an answer to give.
    return didl->text.c_str();
}

// Splits the caller's buffer in place: separators become zeros and the pointers in info lead into
// that buffer. It must therefore be writable, outlive info, and not be parsed a second time.
int BDlna_Didl_ParseProtocolInfo(char* text, BDlna_ProtocolInfo* info) {
    int code = 0;
    if (Failing(Call::ParseProtocolInfo, "ParseProtocolInfo " + Text(text), &code)) return code;
    if (!info) return BDLNA_ERR_INVALID;
    // Cleared before text is checked, so fields that are not found stay null or 0 even when the
    // call fails.
    std::memset(info, 0, sizeof *info);
    if (!text) return BDLNA_ERR_INVALID;
    {
        std::lock_guard lock(standin::dlna::NumberTextsLock());
        auto& numbers = standin::dlna::NumberTexts();
        // Looked up before the split, while text is still the full string that serves as key;
        // afterwards it would end at the first colon.
        auto it = numbers.find(text);
        if (it != numbers.end()) info->numberText = it->second.c_str();
    }
    // protocol:network:contentFormat:additionalInfo, the last split at ';'
    // into NAME=VALUE parameters.
    char* fields[4] = {};
    char* at = text;
    int n = 0;
    // "http-get:*:video/mpeg:DLNA.ORG_OP=01" yields three fields here and leaves at on
    // "DLNA.ORG_OP=01". With fewer colons at becomes null and the loop ends early: "a:b" stops
    // with n at 2.
    for (; n < 3 && at; ++n) {
        fields[n] = at;
        char* colon = std::strchr(at, ':');
        if (colon) *colon = '\0';
        at = colon ? colon + 1 : nullptr;
    }
    // The rest is taken whole, so further colons in the fourth field are kept.
    if (at) fields[n++] = at;
    info->protocol = fields[0];
    info->network = fields[1];
    info->contentFormat = fields[2];
    // The fields that were found are already in info when this error is returned.
    if (n < 4) return BDLNA_ERR_ANSWER;
    // Walks the parameters, cutting each at its semicolon. Names other than the two below are
    // passed over, and when one is repeated the last value counts.
    for (char* param = fields[3]; param && *param;) {
        char* semi = std::strchr(param, ';');
        if (semi) *semi = '\0';
        if (std::strncmp(param, "DLNA.ORG_OP=", 12) == 0) {
            const char* v = param + 12;
            info->hasOperations = 1;
            info->timeSeek = v[0] == '1';
            // "01" gives byteSeek without timeSeek, "10" the reverse. v[0] is tested first so that
            // an empty value is not read past its end.
            info->byteSeek = v[0] && v[1] == '1';
        } else if (std::strncmp(param, "DLNA.ORG_PN=", 12) == 0) {
            info->profile = param + 12;
        }
        param = semi ? semi + 1 : nullptr;
    }
    return 0;
}

}  // extern "C"
