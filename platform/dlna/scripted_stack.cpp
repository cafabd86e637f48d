// The scripted DLNA stack: servers and their content are records, Browse
// answers are DIDL-Lite built from them (or given whole), and each report
// runs on an OS task of its own, as the network stack's run on its threads.
// A report that waits for its delay waits on a semaphore of its own, so that
// a stop ends the wait at once; BDlna_Stop joins every report task.
#include <algorithm>
#include <map>
#include <mutex>
#include <string>
#include <vector>

#include "dlna/bdlna.h"
#include "dlna/dlna_control.h"
#include "dlna/dlna_stack.h"
#include "os/os.h"

namespace standin::dlna {
namespace {

// One report on its way. Script::reports owns the record from Spawn until Stop has joined its task
// and deletes it. The semaphore stays 0 for a report without delay, and a task of 0xFFFFFFFF marks
// a spawn that failed, so there is nothing to join.
struct Report {
    bool added;
    std::string udn;
    unsigned delayMs;
    u32 sem = 0;
    u32 task = 0;
};

// Everything the script and the stack share. The mutex guards each field, and no function here
// keeps it while calling detail::Report or Spawn, which takes it again.
struct Script {
    std::mutex m;
    std::vector<Device> devices;
    // Keyed by (udn, object id); the value is the result text and the number to report as
    // returned.
    std::map<std::pair<std::string, std::string>, std::pair<std::string, unsigned>> answers;
    bool running = false;
    std::vector<Report*> reports;
    int reportsRunning = 0;
};

// The one Script is never deleted, so a report task that outlives static destruction still finds a
// live mutex.
Script& Sc() {
    static auto* s = new Script;
    return *s;
}

// The caller must hold the lock and use the pointer only under it: it points into the vector, and
// any added or removed device can invalidate it.
const Device* Find(const Script& s, const std::string& udn) {
    for (const Device& d : s.devices)
        if (d.udn == udn) return &d;
    return nullptr;
}

u32 RunReport(void* arg) {
    auto* r = static_cast<Report*>(arg);
    // The wait ends by timeout or by the give in Stop. The result is ignored, because the running
    // flag read next tells the two cases apart.
    if (r->delayMs) (void)OS_SemTakeMsec(r->sem, static_cast<i32>(r->delayMs));
    bool fire = false;
    {
        auto& s = Sc();
        std::lock_guard lock(s.m);
        fire = s.running;
    }
    // The lock is released by now. std::mutex is not recursive, so a call that came back from here
    // into a function taking it would deadlock.
    if (fire) detail::Report(r->added, r->udn);
    auto& s = Sc();
    std::lock_guard lock(s.m);
    // Counted down only after the report has returned, so a count of 0 means no report is still
    // being delivered. The record itself is left for Stop to free.
    --s.reportsRunning;
    return 0;
}

// Called without the lock. The OS layer's task lock keeps a report from
// being made while a stop collects them: a report is either registered with
// its task before the stop takes the list, or not made at all.
void Spawn(bool added, const std::string& udn, unsigned delayMs) {
    auto& s = Sc();
    (void)OS_TaskLock();
    bool running = false;
    {
        std::lock_guard lock(s.m);
        running = s.running;
        // Counted in the same locked step that reads the flag, and before the task exists, so the
        // decrement at the end of RunReport cannot come first.
        if (running) ++s.reportsRunning;
    }
    if (!running) {
        (void)OS_TaskUnlock();
        return;
    }
    auto* r = new Report{added, udn, delayMs};
    // Must be set before the spawn, as the new task may read it at once.
    if (delayMs) r->sem = OS_SemBCreateNamed(0, 0, "DlnaReportWait");
    r->task = OS_TaskSpawnParam(added ? "DlnaReportAdd" : "DlnaReportRemove", 50, 0, RunReport,
                                static_cast<void*>(r), 0u);
    {
        std::lock_guard lock(s.m);
        // A task that never started cannot lower the count, so it is done here. The record is
        // listed all the same, so that Stop frees it and its semaphore.
        if (r->task == 0xFFFFFFFFu) --s.reportsRunning;
        s.reports.push_back(r);
    }
    (void)OS_TaskUnlock();
}

// Only a snapshot: a stop can follow before the caller acts on it, which is why Spawn looks at the
// flag again under the task lock.
bool Running() {
    auto& s = Sc();
    std::lock_guard lock(s.m);
    return s.running;
}

// One pass over the bytes, so an ampersand that was just written is not escaped again: a<b&c
// becomes a&lt;b&amp;c. Bytes of multi-byte UTF-8 characters pass through unchanged. The
// apostrophe needs no case because Write puts its attributes in double quotes.
std::string Escape(const std::string& t) {
    std::string out;
    out.reserve(t.size());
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

// An unset optional field leaves out its attribute or element, while one that is set but empty is
// still written, so a script can tell a missing value from an empty one.
void Write(std::string& out, const Entry& e) {
    const char* tag = e.container ? "container" : "item";
    out += "<";
    out += tag;
    out += " id=\"" + Escape(e.id) + "\" parentID=\"" + Escape(e.parentId) + "\" restricted=\"1\"";
    if (e.childCount) out += " childCount=\"" + Escape(*e.childCount) + "\"";
    out += ">";
    if (e.title) out += "<dc:title>" + Escape(*e.title) + "</dc:title>";
    if (e.cls) out += "<upnp:class>" + Escape(*e.cls) + "</upnp:class>";
    for (const Resource& r : e.resources) {
        out += "<res";
        if (r.protocolInfo) out += " protocolInfo=\"" + Escape(*r.protocolInfo) + "\"";
        if (r.size) out += " size=\"" + Escape(*r.size) + "\"";
        out += ">" + Escape(r.uri) + "</res>";
    }
    // Goes in as it stands, without escaping, so it must be well-formed markup that fits inside
    // the element.
    out += e.extra;
    out += "</";
    out += tag;
    out += ">";
}

// Declares the default, dc and upnp namespaces that Write relies on; a prefix beyond these in an
// entry's extra text has to bring its own declaration. An empty list gives a valid document
// without entries.
std::string Document(const std::vector<const Entry*>& entries) {
    std::string out =
        "<DIDL-Lite xmlns=\"urn:schemas-upnp-org:metadata-1-0/DIDL-Lite/\" "
        "xmlns:dc=\"http://purl.org/dc/elements/1.1/\" "
        "xmlns:upnp=\"urn:schemas-upnp-org:metadata-1-0/upnp/\">";
    for (const Entry* e : entries) Write(out, *e);
    out += "</DIDL-Lite>";
    return out;
}

class Scripted final : public detail::Stack {
public:
    int Initialize(const std::string&, u16) override { return 0; }

    int Start() override {
        // The names are copied under the lock and reported after it, since Spawn locks the same
        // mutex. The flag has to be true first, or Spawn would drop the reports.
        std::vector<std::string> present;
        {
            auto& s = Sc();
            std::lock_guard lock(s.m);
            s.running = true;
            for (const dlna::Device& d : s.devices) present.push_back(d.udn);
        }
        for (const std::string& udn : present) Spawn(true, udn, 0);
        return 0;
    }

    void Stop() override {
        std::vector<Report*> reports;
        (void)OS_TaskLock();
        {
            auto& s = Sc();
            std::lock_guard lock(s.m);
            s.running = false;
            reports.swap(s.reports);
        }
        (void)OS_TaskUnlock();
        // Every semaphore is given before the first join, so all waits end together instead of one
        // after another.
        for (Report* r : reports)
            if (r->sem) OS_SemGive(r->sem);
        for (Report* r : reports) {
            if (r->task != 0xFFFFFFFFu) {
                OS_TaskJoin(r->task);
                OS_TaskDelete(r->task);
            }
            // Only after the join, because until then RunReport may still be using the semaphore
            // and the record.
            if (r->sem) OS_SemDelete(r->sem);
            delete r;
        }
    }

    void Uninitialize() override {}

    bool Device(const std::string& udn, detail::DeviceFacts& out) override {
        auto& s = Sc();
        std::lock_guard lock(s.m);
        const dlna::Device* d = Find(s, udn);
        if (!d) return false;
        out.udn = d->udn;
        out.friendlyName = d->friendlyName;
        out.manufacturer = "metanav";
        out.modelName = "scripted";
        // These addresses serve as names only: upnp::Http would refuse the scheme with
        // BDLNA_ERR_INVALID, and browsing is answered from the records below.
        out.location = "scripted://" + d->udn + "/description.xml";
        out.controlUrl = "scripted://" + d->udn + "/ContentDirectory/control";
        return true;
    }

    int SearchCapabilities(const std::string& udn, std::string& out) override {
        auto& s = Sc();
        std::lock_guard lock(s.m);
        const dlna::Device* d = Find(s, udn);
        if (!d) return BDLNA_ERR_NETWORK;
        out = d->searchCapabilities;
        return 0;
    }

    int Browse(const std::string& udn, const std::string& objectId, bool metadata, u32 start, u32 count,
               detail::BrowseAnswer& out) override {
        auto& s = Sc();
        std::lock_guard lock(s.m);
        const dlna::Device* d = Find(s, udn);
        if (!d) return BDLNA_ERR_NETWORK;
        // A given answer wins over the entries and ignores metadata, start and count; its one
        // number serves as both returned and total. The device must still exist for it to be used.
        auto given = s.answers.find({udn, objectId});
        if (given != s.answers.end()) {
            out.result = given->second.first;
            out.numberReturned = given->second.second;
            out.totalMatches = given->second.second;
            out.updateId = 1;
            return 0;
        }
        std::vector<const Entry*> picked;
        if (metadata) {
            const Entry* self = nullptr;
            // The loop runs to the end, so the last of several entries with the same id is taken.
            for (const Entry& e : d->entries)
                if (e.id == objectId) self = &e;
            if (!self) return BDLNA_ERR_REFUSED;
            picked.push_back(self);
            out.totalMatches = 1;
        } else {
            std::vector<const Entry*> children;
            // The root "0" is known even without an entry, so browsing the children of an empty
            // device succeeds with none. Its metadata does need an entry of that id.
            bool known = objectId == "0";
            for (const Entry& e : d->entries) {
                if (e.parentId == objectId) children.push_back(&e);
                if (e.id == objectId) known = true;
            }
            if (!known) return BDLNA_ERR_REFUSED;
            // The total is taken before the window is cut. With 10 children, start 8 and count 5,
            // the window is 8 to 10: two returned, ten in total. Start 20 is clamped to 10 and
            // gives an empty answer, not an error.
            out.totalMatches = static_cast<u32>(children.size());
            const std::size_t from = std::min<std::size_t>(start, children.size());
            std::size_t to = children.size();
            // A count of 0 asks for all the rest, which leaves kMaxEntriesAnswered as the limit.
            if (count) to = std::min<std::size_t>(to, from + count);
            to = std::min(to, from + kMaxEntriesAnswered);
            picked.assign(children.begin() + static_cast<std::ptrdiff_t>(from),
                          children.begin() + static_cast<std::ptrdiff_t>(to));
        }
        out.result = Document(picked);
        out.numberReturned = static_cast<u32>(picked.size());
        out.updateId = 1;
        return 0;
    }

    std::vector<std::string> Known() override {
        auto& s = Sc();
        std::lock_guard lock(s.m);
        std::vector<std::string> udns;
        for (const dlna::Device& d : s.devices) udns.push_back(d.udn);
        return udns;
    }

private:
    static constexpr std::size_t kMaxEntriesAnswered = 65536;
};

}  // namespace

namespace detail {
Stack& ScriptedStack() {
    static auto* s = new Scripted;
    return *s;
}
}  // namespace detail

void AddDevice(const Device& device, unsigned delayMs) {
    {
        auto& s = Sc();
        std::lock_guard lock(s.m);
        // A device with the same udn is replaced whole, entries included, and moves to the end of
        // the list. Answers set for that udn stay.
        s.devices.erase(std::remove_if(s.devices.begin(), s.devices.end(),
                                       [&](const dlna::Device& d) { return d.udn == device.udn; }),
                        s.devices.end());
        s.devices.push_back(device);
    }
    // Nothing is lost when the stack is not running, since Start reports each device present.
    if (Running()) Spawn(true, device.udn, delayMs);
}

void RemoveDevice(const std::string& udn, unsigned delayMs) {
    {
        auto& s = Sc();
        std::lock_guard lock(s.m);
        s.devices.erase(std::remove_if(s.devices.begin(), s.devices.end(),
                                       [&](const dlna::Device& d) { return d.udn == udn; }),
                        s.devices.end());
    }
    // The record is gone at once and only the report is delayed, so meanwhile Device and Browse
    // already fail for this udn. An unknown udn is reported too.
    if (Running()) Spawn(false, udn, delayMs);
}

// Leaves the records alone, so a script can report a device twice or one that does not exist.
void ReportAdded(const std::string& udn, unsigned delayMs) {
    if (Running()) Spawn(true, udn, delayMs);
}

void ReportRemoved(const std::string& udn, unsigned delayMs) {
    if (Running()) Spawn(false, udn, delayMs);
}

// An unknown udn changes nothing, and no report is made.
void SetEntries(const std::string& udn, const std::vector<Entry>& entries) {
    auto& s = Sc();
    std::lock_guard lock(s.m);
    for (dlna::Device& d : s.devices)
        if (d.udn == udn) d.entries = entries;
}

void SetAnswer(const std::string& udn, const std::string& objectId, const std::string& result,
               unsigned numberReturned) {
    auto& s = Sc();
    std::lock_guard lock(s.m);
    s.answers[{udn, objectId}] = {result, numberReturned};
}

int ReportsRunning() {
    auto& s = Sc();
    std::lock_guard lock(s.m);
    return s.reportsRunning;
}

void Reset() {
    {
        auto& s = Sc();
        std::lock_guard lock(s.m);
        s.devices.clear();
        s.answers.clear();
    }
    // Called after the lock is released. The running flag and the report list are not touched
    // here; Stop deals with those.
    detail::ResetApi();
}

}  // namespace standin::dlna
