// The DLNA reader's tests on the scripted stack: a facade whose callbacks
// write one line per call (keeping what they receive), server records and
// entries for the script, and a way to run a part of the reader on the
// facade's task, where the reader's parts run.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "dlna/dlna_control.h"
#include "net/net_control.h"
#include "os/os.h"
#include "runtime/wait_until.h"
#include "streaming/data_reader.h"
#include "streaming/dlnareader/dlna_reader.h"
#include "streaming/metadata/records.h"

namespace dlna_rig {

namespace sd = standin::dlna;
namespace sn = standin::net;

// What the host's callbacks heard.
struct Heard {
    std::mutex m;
    std::vector<std::string> lines;
    std::vector<cds::ObjectList> lists;  // each list delivered, in order
    std::vector<unsigned> held;          // semaphores not given yet
    bool give = true;                    // give each semaphore at once

    void add(const std::string& line) {
        std::lock_guard lock(m);
        lines.push_back(line);
    }
    std::vector<std::string> get() {
        std::lock_guard lock(m);
        return lines;
    }
    std::size_t size() {
        std::lock_guard lock(m);
        return lines.size();
    }
    // Gives the semaphores held back so far.
    void release() {
        std::vector<unsigned> now;
        {
            std::lock_guard lock(m);
            now.swap(held);
        }
        for (unsigned s : now) (void)OS_SemGive(s);
    }
};

inline Heard* gHeard = nullptr;
inline cds::DlnaReader* gReader = nullptr;

inline std::string Ctx(const void* c) { return std::to_string(reinterpret_cast<std::uintptr_t>(c)); }
inline const void* AsCtx(std::uintptr_t n) { return reinterpret_cast<const void*>(n); }

inline void OnServer(cds::Server* server, int change, unsigned semaphore) {
    std::string line = std::string(change ? "removed " : "added ") + server->m_id + " '" + server->m_title +
                       "' " + std::to_string(server->m_childCount) + (semaphore ? " sem" : " nosem");
    if (change == 0)
        line += std::string(" ") + (server->m_hasMusic ? "M" : "-") + (server->m_hasPictures ? "P" : "-") +
                (server->m_hasVideo ? "V" : "-") + " " + server->m_uri;
    delete server;
    bool giveNow = true;
    {
        std::lock_guard lock(gHeard->m);
        gHeard->lines.push_back(line);
        giveNow = gHeard->give;
        if (!giveNow && semaphore) gHeard->held.push_back(semaphore);
    }
    if (giveNow && semaphore) (void)OS_SemGive(semaphore);
}

inline void OnList(cds::ObjectList* list, const void* context) {
    std::string line = "list " + Ctx(context) + " " + std::to_string(list->size());
    std::lock_guard lock(gHeard->m);
    gHeard->lines.push_back(line);
    gHeard->lists.push_back(std::move(*list));
    delete list;
}

inline void OnPicture(void*, int size, const void* context) {
    gHeard->add("picture " + Ctx(context) + " " + std::to_string(size));
}
inline void OnAudio(cds::MetadataAudio*, void*, const void* context) { gHeard->add("audio " + Ctx(context)); }
inline void OnPictureMetadata(cds::MetadataPicture*, void*, const void* context) {
    gHeard->add("picture-metadata " + Ctx(context));
}

inline constexpr cds::UiCallbacks kCallbacks{OnServer, OnList, OnPicture, OnAudio, OnPictureMetadata};

inline cds::DlnaReader* Remember(cds::DataReader* facade, const cds::UiCallbacks& callbacks) {
    gReader = new cds::DlnaReader(facade, callbacks);
    return gReader;
}

// Runs `f` on the facade's task and returns once it has.
class OnTaskAction final : public cds::DataReader::IAction {
public:
    OnTaskAction(std::function<void()> f, u32 done) : f_(std::move(f)), done_(done) {}
    void call() override {
        f_();
        (void)OS_SemGive(done_);
    }

private:
    std::function<void()> f_;
    u32 done_;
};

// ---- the script ---------------------------------------------------------------

inline sd::Entry Folder(const std::string& id, const std::string& parent, const std::string& title,
                        std::optional<std::string> children) {
    sd::Entry e;
    e.id = id;
    e.parentId = parent;
    e.title = title;
    e.cls = "object.container.storageFolder";
    e.container = true;
    e.childCount = std::move(children);
    return e;
}

inline sd::Entry Item(const std::string& id, const std::string& parent, const std::string& title,
                      const std::string& cls, std::vector<sd::Resource> resources = {}) {
    sd::Entry e;
    e.id = id;
    e.parentId = parent;
    e.title = title;
    e.cls = cls;
    e.resources = std::move(resources);
    return e;
}

inline constexpr const char* kSong = "object.item.audioItem.musicTrack";
inline constexpr const char* kPhoto = "object.item.imageItem.photo";
inline constexpr const char* kMovie = "object.item.videoItem";

inline sd::Device Server(const std::string& udn, std::vector<sd::Entry> entries = {}) {
    sd::Device d;
    d.udn = udn;
    d.friendlyName = "Server " + udn;
    d.searchCapabilities = "dc:title";
    d.entries = std::move(entries);
    return d;
}

// ---- the facade with the reader --------------------------------------------------

class Rig {
public:
    Rig() {
        gHeard = &heard;
        gReader = nullptr;
        sd::UseBackend(sd::Backend::Scripted);
        sd::Reset();
        sn::Reset();
        sn::SetInterface(0, "eth0");
        sn::SetLink(0, 1);
        previous_ = cds::SetDlnaReaderMaker(Remember);
    }
    ~Rig() {
        Down();
        (void)cds::SetDlnaReaderMaker(previous_);
        sd::Reset();
        sn::Reset();
        gHeard = nullptr;
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    cds::DataReader& Facade() {
        if (!facade_) facade_ = std::make_unique<cds::DataReader>(kCallbacks);
        return *facade_;
    }
    // "StartDlna" and, when `on`, server browsing on.
    void Start(bool on = true) {
        Facade().startDLNA();
        if (on)
            EXPECT_TRUE(WaitUntil([&] { return Facade().serverBrowsingOn(); }));
        else
            Sync();
    }
    void Stop() {
        Facade().stopDLNA();
        Sync();
    }
    // The facade gone: the task ended, the reader stopped and freed.
    void Down() {
        heard.release();
        facade_.reset();
    }
    // Runs on the task; returns once done.
    void OnTask(std::function<void()> f) {
        const u32 done = OS_SemBCreate(0, 0);
        ASSERT_TRUE(Facade().queueAction(new OnTaskAction(std::move(f), done)));
        EXPECT_EQ(OS_SemTakeMsec(done, 60000), 0);
        (void)OS_SemDelete(done);
    }
    // Everything queued before has run.
    void Sync() {
        OnTask([] {});
    }
    cds::DlnaReader& Reader() { return *gReader; }
    // Waits until `n` lines have come.
    std::vector<std::string> Await(std::size_t n) {
        EXPECT_TRUE(WaitUntil([&] { return heard.size() >= n; }, 30000))
            << "only " << heard.size() << " of " << n;
        return heard.get();
    }
    // Adds a device and waits for its announcement.
    void Announce(const sd::Device& device) {
        const std::size_t before = heard.size();
        sd::AddDevice(device);
        (void)Await(before + 1);
    }

    Heard heard;

private:
    std::unique_ptr<cds::DataReader> facade_;
    cds::DlnaReaderMaker previous_ = nullptr;
};

}  // namespace dlna_rig
