// Browsing a media server through the media library's facade against the
// same Browse sent with curl: minidlna in the DLNA lab (as root) serves
// library_many/ (2,000 songs), and the facade lists its "All Music"
// container. The ratio is printed, never asserted.
#include <benchmark/benchmark.h>

#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>

#include "bench_main.h"
#include "bench_pair.h"
#include "dlna/dlna_control.h"
#include "dlna_lab.h"
#include "oracles/outside_programs.h"
#include "streaming/data_reader.h"

namespace {

// The comma expression runs EnterLabNetwork during static initialisation, before main starts a
// benchmark. The value is true whatever the call did, so it is no sign of success.
const bool kInLab = (dlna_lab::EnterLabNetwork(), true);
const std::string kMany = std::string(METANAV_FIXTURES_DIR) + "/library_many";

// gLock guards the three variables below. The callbacks fill them in and notify gCame; the
// benchmark waits on it with the flags as predicates.
std::mutex gLock;
std::condition_variable gCame;
cds::ObjectList gList;
bool gListed = false;
bool gServer = false;

// Owns `s` and deletes it. Only a change of 0 raises gServer, which then stays up. The semaphore,
// when there is one, is given after the flag is set.
void OnServer(cds::Server* s, int change, unsigned semaphore) {
    delete s;
    {
        std::lock_guard lock(gLock);
        if (change == 0) gServer = true;
    }
    gCame.notify_all();
    if (semaphore) OS_SemGive(semaphore);
}
// Owns `list`: the contents are moved out and the emptied object deleted. A null list still counts
// as an answer, stored as an empty listing, so the waiter wakes.
void OnList(cds::ObjectList* list, const void*) {
    {
        std::lock_guard lock(gLock);
        gList = list ? std::move(*list) : cds::ObjectList{};
        gListed = true;
    }
    delete list;
    gCame.notify_all();
}
void OnPicture(void*, int, const void*) {}
void OnAudio(cds::MetadataAudio*, void*, const void*) {}
void OnPictureMeta(cds::MetadataPicture*, void*, const void*) {}

// Listings hold base Objects while browse takes a Container, so the typed object is rebuilt from
// the base's fields.
template <typename T>
T As(const cds::Object& o) {
    return T(o.m_id, o.m_title, o.m_protocol, o.m_server, o.m_parent, o.m_childCount, o.m_type);
}

// Returns void so that a benchmark can report and leave in one `return Fail(...)`.
void Fail(benchmark::State& state, const std::string& why) { state.SkipWithError(why.c_str()); }

// Turns the asynchronous browse into a blocking call. The flag is cleared before the request, so
// an early answer is not lost, and the lock is released around browse because OnList takes the
// same non-recursive mutex.
cds::ObjectList Listing(cds::DataReader& facade, const cds::Object& where) {
    std::unique_lock lock(gLock);
    gListed = false;
    lock.unlock();
    facade.browse(As<cds::Container>(where), cds::OBJECT_MUSIC, 0, 0, nullptr);
    lock.lock();
    gCame.wait_for(lock, std::chrono::seconds(60), [] { return gListed; });
    return gList;
}

// The first match wins. The returned shared_ptr keeps the object alive after a temporary list is
// gone.
std::shared_ptr<cds::Object> Titled(const cds::ObjectList& list, const std::string& title) {
    for (const auto& o : list)
        if (o->m_title == title) return o;
    return nullptr;
}

void BM_DlnaBrowseMany(benchmark::State& state) {
    (void)kInLab;
    if (const std::string why = dlna_lab::LabMissing(); !why.empty()) return Fail(state, why);
    dlna_lab::Minidlna server(kMany);
    if (const std::string why = server.Start(); !why.empty()) return Fail(state, why);
    standin::dlna::UseBackend(standin::dlna::Backend::Network);
    dlna_lab::UseLabInterface();
    {
        cds::DataReader facade(cds::UiCallbacks{OnServer, OnList, OnPicture, OnAudio, OnPictureMeta});
        facade.startDLNA();
        {
            std::unique_lock lock(gLock);
            if (!gCame.wait_for(lock, std::chrono::seconds(20), [] { return gServer; }))
                return Fail(state, "minidlna was not found");
        }
        const auto servers = facade.getServers(cds::OBJECT_SERVER);
        std::shared_ptr<cds::Object> all = servers.empty() ? nullptr : servers.front();
        // Each step lists the current container and descends into the titled child: server,
        // "Music", "All Music". Once a title is missing, `all` stays null and no further browse is
        // sent.
        for (const char* title : {"Music", "All Music"})
            all = all ? Titled(Listing(facade, *all), title) : nullptr;
        if (!all) return Fail(state, "no Music/All Music container on the server");
        double seconds = 0;
        std::size_t listed = 0;
        for (auto _ : state) {
            const auto t0 = std::chrono::steady_clock::now();
            listed = Listing(facade, *all).size();
            seconds += std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        }
        if (listed != 2000)
            return Fail(state, "the facade listed " + std::to_string(listed) + " of 2000 songs");
        std::string said;
        // The single quotes inside the string are for the shell, so the XML's double quotes reach
        // curl intact. A RequestedCount of 0 asks for all children.
        const std::string body =
            "'<?xml version=\"1.0\"?><s:Envelope "
            "xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\"><s:Body>"
            "<u:Browse xmlns:u=\"urn:schemas-upnp-org:service:ContentDirectory:1\"><ObjectID>" +
            all->m_id +
            "</ObjectID><BrowseFlag>BrowseDirectChildren</BrowseFlag><Filter>*</Filter><StartingIndex>0"
            "</StartingIndex><RequestedCount>0</RequestedCount><SortCriteria></SortCriteria></u:Browse>"
            "</s:Body></s:Envelope>'";
        const double curl = outside::BestSeconds(
            "curl -sf -o /dev/null -H 'Content-Type: text/xml; charset=\"utf-8\"' "
            "-H 'SOAPACTION: \"urn:schemas-upnp-org:service:ContentDirectory:1#Browse\"' --data-binary " +
                body + " " + server.ControlUrl(),
            &said);
        if (curl < 0) return Fail(state, "curl's Browse failed: " + said);
        // Five iterations make 10,000 items over the summed seconds; curl's time is for one run,
        // hence its plain 2000.
        const double rate = benchpair::Rate(2000.0 * static_cast<double>(state.iterations()), seconds);
        state.counters["browse_items_per_second"] = rate;
        benchpair::PrintPair(state, "browse", "curl", rate, benchpair::Rate(2000, curl));
        facade.stopDLNA();
    }
    // The facade was destroyed with the inner block, before the backend changes; `server`,
    // declared outside it, outlives both.
    standin::dlna::UseBackend(standin::dlna::Backend::Scripted);
}
BENCHMARK(BM_DlnaBrowseMany)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);

}  // namespace

int main(int argc, char** argv) {
    benchdrive::RunBenchmarks(argc, argv, "library_dlna_bench");
    return 0;
}
