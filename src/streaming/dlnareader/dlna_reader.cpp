// The DLNA reader's life: the stack brought up on the interface whose link
// is up and taken down again, the server list with its mutex, the stack's
// device reports and the actions that carry them to the "DataReader" task.
#include "streaming/dlnareader/dlna_reader.h"

#include <pthread.h>

#include <cstdlib>
#include <cstring>
#include <new>

#include "dlna/bdlna.h"
#include "dr/readers/http_reader.h"
#include "net/netapp.h"
#include "os/os.h"
#include "util/log.h"

std::atomic<i32> BDLNA_MaxPlaySpeed{0x01000000};

namespace cds {
namespace {

// Null stands for the built-in reader, which is also the state before a maker is set.
std::atomic<DlnaReaderMaker> gMaker{nullptr};

// Interface names the platform gives are short (15 characters on Linux); a
// longer one is not one the stack could bind to.
constexpr std::size_t kInterfaceNameBytes = BDLNA_INTERFACE_NAME_MAX + 1;

// A handle of 0 means that nobody waits, so callers may pass it on without a test of their own.
void Give(unsigned int semaphore) {
    if (semaphore) (void)OS_SemGive(semaphore);
}

}  // namespace

DlnaReaderMaker SetDlnaReaderMaker(DlnaReaderMaker maker) { return gMaker.exchange(maker); }

DlnaReader* MakeDlnaReader(DataReader* facade, const UiCallbacks& callbacks) {
    // The maker is read once into a local. With a second load for the call, a
    // SetDlnaReaderMaker(nullptr) on another thread between test and call would have the null
    // pointer called.
    const DlnaReaderMaker maker = gMaker.load();
    return maker ? maker(facade, callbacks) : new DlnaReader(facade, callbacks);
}

// ---- the context ----------------------------------------------------------------

DlnaReader::DlnaReaderOpaqueContext::DlnaReaderOpaqueContext() {
    // Created full, so the first lockMutex goes straight through. A handle of 0 means creation
    // failed: the object is still built, lockMutex then uses m_fallback, and start() refuses to go
    // on.
    m_serversMutex = OS_SemBCreate(0, 1);
    if (!m_serversMutex) AppLog("%s: Failure creating Servers mutex!\n", "DlnaReaderOpaqueContext");
}

DlnaReader::DlnaReaderOpaqueContext::~DlnaReaderOpaqueContext() {
    if (m_serversMutex) (void)OS_SemDelete(m_serversMutex);
}

void DlnaReader::DlnaReaderOpaqueContext::lockMutex() {
    if (!m_serversMutex || OS_SemTakeTrack(m_serversMutex, OS_WAIT_FOREVER, __FILE__, __LINE__) != 0) {
        AppLog("%s: Could not take Server mutex!\n", "lockMutex");
        // Without the semaphore the list still needs one lock between the
        // host's thread and the task.
        if (!m_serversMutex) m_fallback.lock();
    }
}

// Picks the lock by the same test as lockMutex. That pairs up because the handle is set in the
// constructor and not changed while the context lives; changing it between the two calls would
// release a lock that was not taken.
void DlnaReader::DlnaReaderOpaqueContext::unlockMutex() {
    if (m_serversMutex)
        (void)OS_SemGive(m_serversMutex);
    else
        m_fallback.unlock();
}

// ---- construction --------------------------------------------------------------------

DlnaReader::DlnaReader(DataReader* facade, const UiCallbacks& callbacks)
    : m_dataReader(facade),
      m_callbacks(callbacks),
      m_context(std::make_unique<DlnaReaderOpaqueContext>()),
      m_httpReader(std::make_unique<cHttpReader>()) {}

// stop() has emptied the list and taken the stack down.
DlnaReader::~DlnaReader() {
    // The context's list holds plain pointers, so a record still on it would not be deleted by
    // these resets, nor its device destroyed. That is the work of removeAllServers, which has to
    // come first.
    m_httpReader.reset();
    m_context.reset();
}

// Asks for the link of index 0 and turns to index 1 only when that one is not up, so index 0 wins
// when both are. The handle is closed on each way out once it was opened, and the name, which
// belongs to this function, is freed.
int bdlnaGetNetworkInterface(char* buffer, std::size_t capacity) {
    NetAppHandle handle = nullptr;
    if (NetAppOpen(&handle, 0) != 0) return 0;
    int state = 0;
    u32 index = 0;
    (void)NetAppGetLinkState(handle, 0, &state);
    if (state != NETAPP_LINK_UP) {
        // Cleared so that a second query that writes nothing is not read as the answer of the
        // first.
        state = 0;
        (void)NetAppGetLinkState(handle, 1, &state);
        index = 1;
    }
    char* name = nullptr;
    if (state == NETAPP_LINK_UP && NetAppGetIfaceName(handle, index, &name) == 0 && name) {
        const std::size_t length = std::strlen(name);
        // Strictly less, because the terminating zero needs a byte too: "eth0" has length 4,
        // copies 5 bytes and so needs a capacity of at least 5. A name that does not fit is not
        // cut short; it ends in the 0 returned below.
        if (length < capacity) {
            std::memcpy(buffer, name, length + 1);
            (void)NetAppClose(handle);
            AppLog("%s:: NetApp interfaceName=>%s<\n", "bdlnaGetNetworkInterface", buffer);
            std::free(name);
            return 1;
        }
    }
    std::free(name);
    (void)NetAppClose(handle);
    AppLog("%s:: NetApp Network Interface DOWN\n", "bdlnaGetNetworkInterface");
    return 0;
}

// Climbs through the states that stop() later walks down: 0 idle, 1 after BDlna_Initialize, 2
// after BDlna_Start. Failures before state 1 have nothing to undo and simply return; later ones
// call stop(), which undoes just the steps that were reached.
int DlnaReader::start() {
    char interfaceName[kInterfaceNameBytes] = {};
    if (!bdlnaGetNetworkInterface(interfaceName, sizeof interfaceName)) {
        AppLog("%s: bdlnaSetupDeviceInfo failed!\n", "start");
        return 0;
    }
    BDlna_OpenSettings open;
    BDlna_GetDefaultOpenSettings(&open);
    // Points into this function's own array, which is gone once start() returns.
    open.interfaceName = interfaceName;
    open.controlPoint = 1;
    if (const int r = BDlna_Initialize(&open); r != 0) {
        AppLog("%s: BDlna_Initialize failed (%d)!\n", "start", r);
        return 0;
    }
    // Set before the control point is made, so that a failure from here on makes stop() call
    // BDlna_Uninitialize.
    m_state = 1;
    BDlna_DmpSettings dmp;
    BDlna_Dmp_GetDefaultSettings(&dmp);
    dmp.deviceAdded = deviceAddedCb;
    dmp.deviceRemoved = deviceRemovedCb;
    // Comes back as the context of both callbacks, which cast it to DlnaReader*. The stack holds a
    // bare pointer, so the reader has to outlive the control point.
    dmp.context = this;
    m_context->m_dmp = BDlna_Dmp_Create(&dmp);
    // Without a control point or a servers mutex nothing could be listed
    // safely: a start that cannot serve servers is a failed one.
    if (!m_context->m_dmp || !m_context->m_serversMutex) {
        AppLog("%s: BDlna_Dmp_Create or the Servers mutex failed\n", "start");
        stop();
        return 0;
    }
    AppLog("%s: BDlna_Start\n", "start");
    if (const int r = BDlna_Start(); r != 0) {
        AppLog("%s: BDlna_Start FAILED (%d)\n", "start", r);
        stop();
        return 0;
    }
    m_state = 2;
    return 1;
}

// Works from any state. After a failed BDlna_Start, for example, m_state is 1: the control point
// is destroyed, BDlna_Stop is skipped and BDlna_Uninitialize runs. On a second call the list is
// empty, m_dmp is null and m_state is 0, so no step is repeated.
void DlnaReader::stop() {
    AppLog("%s: START\n", "stop");
    {
        // From here no report is posted, and those waiting go back to the
        // stack: BDlna_Stop waits for its threads, so none may still wait.
        std::lock_guard<std::mutex> lock(m_reportsMutex);
        m_stopping = true;
        releaseReports();
    }
    // Runs while the control point still exists, so the servers' device handles are given back
    // before it and the stack go.
    removeAllServers();
    if (m_context->m_dmp) {
        BDlna_Dmp_Destroy(m_context->m_dmp);
        m_context->m_dmp = nullptr;
    }
    if (m_state == 2) {
        AppLog("%s: calling BDlna_Stop\n", "stop");
        BDlna_Stop();
        m_state = 1;
    }
    if (m_state == 1) {
        AppLog("%s: calling BDlna_Uninitialize\n", "stop");
        BDlna_Uninitialize();
        m_state = 0;
    }
    AppLog("%s: END\n", "stop");
}

// ---- the device reports ----------------------------------------------------------------

// Each carries its report's place on the pending list; whoever ends the
// report (the action's call, the stop, or the action's deletion unrun)
// takes it off, and only a call that finds it not released goes on. The
// action holds the reader, so none runs on a freed one.
class DlnaReader::ReportAction : public DataReader::IAction {
public:
    ReportAction(std::shared_ptr<DlnaReader> reader, std::string udn, unsigned int semaphore, ReportRef ref)
        : m_reader(std::move(reader)), m_deviceId(std::move(udn)), m_doneSem(semaphore), m_ref(ref) {}
    // Runs after call() as well. m_taken tells the two cases apart: the place on the pending list
    // may be given up only once, since takeReport erases it and leaves m_ref dangling.
    ~ReportAction() override {
        // Freed unrun (the facade going away): the reporter must not wait on.
        if (!m_taken && m_reader->takeReport(m_ref)) Give(m_doneSem);
    }
    void call() override {
        // Set before anything else, so that the destructor keeps off the list even if run()
        // throws.
        m_taken = true;
        if (m_reader->takeReport(m_ref)) run();
    }
    // For an action the queue did not accept: report() has already taken the entry off the list
    // itself, and the deletion that follows must not do it again.
    void refused() { m_taken = true; }

protected:
    // An override takes over the duty to have m_doneSem given on each of its paths, directly or
    // through the host's callback. The destructor no longer does it once call() has begun, and the
    // stack's thread waits without limit.
    virtual void run() = 0;

    std::shared_ptr<DlnaReader> m_reader;
    std::string m_deviceId;
    unsigned int m_doneSem;

private:
    ReportRef m_ref;
    bool m_taken = false;
};

class DlnaReader::AddServerAction final : public ReportAction {
public:
    using ReportAction::ReportAction;

private:
    void run() override { m_reader->addServer(m_deviceId, m_doneSem); }
};

class DlnaReader::RemoveServerAction final : public ReportAction {
public:
    using ReportAction::ReportAction;

private:
    void run() override { m_reader->removeServer(m_deviceId, m_doneSem); }
};

// False means stop() has already given the semaphore, and the reporter may have deleted it since,
// so the caller must not touch it. The entry is erased either way, which makes `ref` invalid: one
// call per report.
bool DlnaReader::takeReport(ReportRef ref) {
    std::lock_guard<std::mutex> lock(m_reportsMutex);
    const bool goOn = !ref->released;
    m_pending.erase(ref);
    return goOn;
}

// The caller holds m_reportsMutex. Entries are only marked, not erased, because their actions may
// still be queued and hold iterators to them; each action erases its own later through takeReport.
void DlnaReader::releaseReports() {
    for (PendingReport& pending : m_pending) {
        // A semaphore given once may be deleted by its reporter at any moment, so a second stop()
        // must not give it again.
        if (pending.released) continue;
        pending.released = true;
        if (pending.semaphore) (void)OS_SemGive(pending.semaphore);
    }
}

void DlnaReader::report(const char* udn, bool added) {
    const char* who = added ? "deviceAddedCb" : "deviceRemovedCb";
    AppLog(added ? ".............%s: Adding %s tid=%lu\n" : ".............%s: Remove %s tid=%lu\n", who, udn,
           static_cast<unsigned long>(pthread_self()));
    // Empty when no shared pointer owns the reader or the last one is gone. The report is then
    // dropped, as no action could keep the reader alive.
    std::shared_ptr<DlnaReader> self = weak_from_this().lock();
    // Created empty, so the take below blocks until the action, the host or stop() gives it.
    const u32 semaphore = OS_SemBCreate(0, 0);
    ReportAction* action = nullptr;
    bool registered = false;
    ReportRef ref;
    // Nothing may escape into the stack's thread: out of memory drops the report.
    try {
        {
            // The flag is tested and the entry inserted under one lock. Either stop() finds the
            // entry and releases it, or this thread sees m_stopping and posts nothing; no report
            // can slip between and leave BDlna_Stop waiting for this thread.
            std::lock_guard<std::mutex> lock(m_reportsMutex);
            if (!m_stopping && self && semaphore) {
                // A list, because its iterators stay valid while other reports come and go.
                ref = m_pending.insert(m_pending.end(), PendingReport{semaphore, false});
                registered = true;
            }
        }
        if (registered)
            action =
                added ? static_cast<ReportAction*>(new AddServerAction(std::move(self), udn, semaphore, ref))
                      : new RemoveServerAction(std::move(self), udn, semaphore, ref);
    } catch (const std::bad_alloc&) {
        AppLog("%s: out of memory, report dropped\n", who);
    }
    // Once queueAction has accepted it, the action is no longer this thread's: it may have run and
    // been deleted already, so it is not touched again here.
    if (action && m_dataReader && m_dataReader->queueAction(action)) {
        (void)OS_SemTakeTrack(semaphore, OS_WAIT_FOREVER, __FILE__, __LINE__);
    } else {
        if (registered) (void)takeReport(ref);
        if (action) action->refused();
        delete action;
    }
    // After a release by stop() the action may still be in the queue. It finds its entry marked as
    // released and leaves this semaphore alone, which is why deleting it here does not depend on
    // the action having run.
    if (semaphore) (void)OS_SemDelete(semaphore);
    AppLog(".............%s: DONE\n", who);
}

void deviceAddedCb(void* context, const char* udn) {
    if (!context || !udn) return AppLog("%s: invalid parameter(s)!\n", "deviceAddedCb");
    static_cast<DlnaReader*>(context)->report(udn, true);
}

void deviceRemovedCb(void* context, const char* udn) {
    if (!context || !udn) return AppLog("%s: invalid parameter(s)!\n", "deviceRemovedCb");
    static_cast<DlnaReader*>(context)->report(udn, false);
}

// ---- the server list -------------------------------------------------------------------

namespace {

// The host gets an object of its own, never the listed record, which removeServer deletes. The
// three kind counts shrink to yes-or-no flags; the root count stays a number. The caller owns the
// result.
Server* SnapshotOf(const DlnaServer& record) {
    return new Server(record.m_deviceId, record.m_name, "dlna", record.m_musicCount != 0,
                      record.m_pictureCount != 0, record.m_videoCount != 0, record.m_rootCount);
}

}  // namespace

// Takes no lock: the list is changed only on the task this runs on, and the mutex is there for
// getServers on the host's thread. If an id is listed twice, the earlier entry is returned.
DlnaServer* DlnaReader::findServer(const std::string& deviceId) const {
    for (DlnaServer* server : m_context->m_servers)
        if (server->m_deviceId == deviceId) return server;
    return nullptr;
}

// Hands both the snapshot and the semaphore to the host's callback; the stack's thread that
// reported the device stays blocked until the semaphore is given. Without a callback both are
// settled here. A change of 0 means added, 1 removed.
void DlnaReader::announce(const DlnaServer& record, int change, unsigned int semaphore) {
    Server* snapshot = SnapshotOf(record);
    if (m_callbacks.serverList)
        m_callbacks.serverList(snapshot, change, semaphore);
    else {
        delete snapshot;
        Give(semaphore);
    }
}

// Fills in the whole record before it is listed, so getServers never sees a half-built one and the
// calls to the server run outside the mutex. DlnaServer does not release its device, so each path
// that gives up after creation destroys the device by hand.
void DlnaReader::addServer(const std::string& udn, unsigned int semaphore) {
    BDlna_DeviceHandle device = BDlna_Dmp_CreateDevice(udn.c_str());
    if (!device) {
        AppLog("%s: server (%s) creation failed!\n", "addServer", udn.c_str());
        return Give(semaphore);
    }
    const char* capabilities = nullptr;
    const int asked = BDlna_Dmp_GetSearchCapabilities(m_context->m_dmp, device, &capabilities);
    if (asked != 0 || !capabilities) capabilities = "";
    if (std::strstr(capabilities, "upnp:class")) AppLog("%s: Disable SearchSupport!!!!\n", "addServer");
    AppLog("%s: Capabilities=%s\n", "addServer", capabilities);
    BDlna_DeviceInfo info{};
    if (BDlna_Dmp_GetDeviceInfo(m_context->m_dmp, device, &info) != 0) {
        AppLog("%s: BDlna_Dmp_GetDeviceInfo FAILED!!!\n", "addServer");
        BDlna_Dmp_DestroyDevice(device);
        return Give(semaphore);
    }
    auto record = std::make_unique<DlnaServer>(udn, device);
    record->m_name = info.friendlyName ? info.friendlyName : "";
    record->m_musicCount = search(*record, "0", OBJECT_MUSIC);
    record->m_pictureCount = search(*record, "0", OBJECT_PICTURE);
    record->m_videoCount = search(*record, "0", OBJECT_VIDEO);
    record->m_rootCount = browseServer(*record, OBJECT_NONE, 0, 0, nullptr);
    const bool anyKind = record->m_musicCount > 0 || record->m_pictureCount > 0 || record->m_videoCount > 0;
    // A root listing that failed (-1) or came back empty (0) does not hide a server that has some
    // kind of media: with kind counts of 1, 1 and 1 the root count becomes 1000.
    if (record->m_rootCount < 1 && anyKind) record->m_rootCount = 1000;
    if (record->m_rootCount < 1 && !anyKind) {
        // Nothing on it at all: not a server worth listing.
        BDlna_Dmp_DestroyDevice(device);
        return Give(semaphore);
    }
    DlnaServer* listed = record.release();
    m_context->lockMutex();
    // The lock is not scoped and the record is a bare pointer by now, so a failed push_back has to
    // unlock, destroy the device, free the record and wake the reporter before the exception goes
    // on.
    try {
        m_context->m_servers.push_back(listed);
    } catch (...) {
        m_context->unlockMutex();
        BDlna_Dmp_DestroyDevice(device);
        delete listed;
        Give(semaphore);
        throw;
    }
    m_context->unlockMutex();
    announce(*listed, 0, semaphore);
}

void DlnaReader::removeServer(const std::string& udn, unsigned int semaphore) {
    auto& servers = m_context->m_servers;
    auto found = servers.begin();
    while (found != servers.end() && (*found)->m_deviceId != udn) ++found;
    if (found == servers.end()) {
        AppLog("%s: Server Not Found!!!\n", "removeServer");
        return Give(semaphore);
    }
    DlnaServer* record = *found;
    // Made before the list is touched: running out of memory here leaves the server listed and
    // whole. It also has to exist before the record is deleted, because the host is told only
    // afterwards.
    std::unique_ptr<Server> snapshot(SnapshotOf(*record));
    m_context->lockMutex();
    // Once the entry is off the list under the mutex, getServers can no longer reach the record,
    // so the device and the record can be freed outside the lock.
    servers.erase(found);
    m_context->unlockMutex();
    BDlna_Dmp_DestroyDevice(record->m_device);
    delete record;
    if (m_callbacks.serverList)
        m_callbacks.serverList(snapshot.release(), 1, semaphore);
    else
        Give(semaphore);
}

void DlnaReader::removeAllServers() {
    auto& servers = m_context->m_servers;
    while (!servers.empty()) {
        DlnaServer* record = servers.front();
        std::unique_ptr<Server> snapshot(SnapshotOf(*record));
        m_context->lockMutex();
        servers.erase(servers.begin());
        m_context->unlockMutex();
        BDlna_Dmp_DestroyDevice(record->m_device);
        delete record;
        // Semaphore 0, as no reporter waits for these removals. Without a callback the snapshot
        // frees itself.
        if (m_callbacks.serverList) m_callbacks.serverList(snapshot.release(), 1, 0);
    }
}

// Builds its snapshots under the mutex, so no record is deleted while it is being read. The caller
// gets objects that are independent of the list.
ObjectList DlnaReader::getServers() {
    ObjectList list;
    m_context->lockMutex();
    try {
        for (const DlnaServer* record : m_context->m_servers) {
            if (record->m_rootCount > 0 || record->m_pictureCount > 0 || record->m_musicCount > 0 ||
                record->m_videoCount > 0)
                list.emplace_back(SnapshotOf(*record));
        }
    } catch (...) {
        m_context->unlockMutex();
        throw;
    }
    m_context->unlockMutex();
    return list;
}

// The same answer for each kind, without asking the server: addServer takes all three kinds as
// present.
int DlnaReader::search(const DlnaServer&, const std::string&, ObjectType) { return 1; }

}  // namespace cds
