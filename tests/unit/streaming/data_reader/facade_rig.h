// The host's side of the media-library facade for its tests: callbacks that
// write one line per call (and free what they receive), a task holder, and a
// DLNA reader double that starts and answers with lines of its own.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

#include "os/os.h"
#include "rigs/held_task.h"
#include "runtime/wait_until.h"
#include "streaming/data_reader.h"
#include "streaming/dlnareader/dlna_reader.h"

namespace facade_rig {

// Guards gLines, which callbacks and reader calls append to while the test's own task reads.
inline std::mutex gMutex;
inline std::vector<std::string> gLines;

inline void Add(const std::string& line) {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.push_back(line);
}
// Returns a copy, so a test can walk the lines while more are being added.
inline std::vector<std::string> Lines() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines;
}
inline std::size_t LineCount() {
    std::lock_guard<std::mutex> lock(gMutex);
    return gLines.size();
}
inline void Clear() {
    std::lock_guard<std::mutex> lock(gMutex);
    gLines.clear();
}

// Prints the context as a number, so AsCtx(41) shows up as "41" in a line.
inline std::string Ctx(const void* context) {
    return std::to_string(reinterpret_cast<std::uintptr_t>(context));
}
// A tag dressed as a pointer; it is only handed through and printed, never dereferenced.
inline const void* AsCtx(std::uintptr_t n) { return reinterpret_cast<const void*>(n); }

// The semaphore comes last: whoever waits on it finds the line written and the server freed. A
// semaphore of 0 means nobody waits.
inline void OnServer(cds::Server* server, int change, unsigned int semaphore) {
    Add("server " + server->m_id + " " + std::to_string(change));
    delete server;
    if (semaphore) (void)OS_SemGive(semaphore);
}
// The ids are read before the list is deleted, and the line is added after, so a test that has
// seen the line knows the list is already freed. Context 7 with objects a and b gives "list 7 a
// b"; an empty list gives just "list 7".
inline void OnList(cds::ObjectList* list, const void* context) {
    std::string line = "list " + Ctx(context);
    for (const auto& object : *list) line += " " + object->m_id;
    delete list;
    Add(line);
}
inline void OnPicture(void*, int size, const void* context) {
    Add("picture " + Ctx(context) + " " + std::to_string(size));
}
inline void OnAudio(cds::MetadataAudio*, void*, const void* context) { Add("audio " + Ctx(context)); }
inline void OnPictureMetadata(cds::MetadataPicture*, void*, const void* context) {
    Add("picture-metadata " + Ctx(context));
}

inline constexpr cds::UiCallbacks kCallbacks{OnServer, OnList, OnPicture, OnAudio, OnPictureMetadata};

using held_task::HeldTask;
using held_task::Hold;

// Starts, and answers every request with a line naming it and the object.
class FakeDlna : public cds::DlnaReader {
public:
    using DlnaReader::DlnaReader;
    // Pairs with the line of start(), so a test can compare readers started with readers deleted.
    ~FakeDlna() override { Add("dlna deleted"); }
    int start() override {
        Add("dlna start");
        return 1;
    }
    void stop() override { Add("dlna stop"); }
    void browseServer(const cds::Server& server, cds::ObjectType, int, int, const void* context) override {
        Add("dlna browseServer " + server.m_id + " " + Ctx(context));
    }
    void browse(const cds::Container& container, cds::ObjectType, int, int, const void* context) override {
        Add("dlna browse " + container.m_id + " " + Ctx(context));
    }
    void fetchPicture(const cds::PictureItem& item, void*, int, const void* context) override {
        Add("dlna fetchPicture " + item.m_id + " " + Ctx(context));
    }
    void fetchPictureMetadata(const cds::PictureItem& item, cds::MetadataPicture*, void*, int,
                              const void* context) override {
        Add("dlna fetchPictureMetadata " + item.m_id + " " + Ctx(context));
    }
    void fetchAudioMetadata(const cds::MusicItem& item, cds::MetadataAudio*, void*, int,
                            const void* context) override {
        Add("dlna fetchAudioMetadata " + item.m_id + " " + Ctx(context));
    }
    // Writes no line, nor do the two synchronous answers below, so asking them often does not
    // raise LineCount. Each call builds a new list with a new server object.
    cds::ObjectList getServers() override {
        cds::ObjectList list;
        list.push_back(std::make_shared<cds::Server>("uuid:1", "Den", "dlna", true, true, true, 3));
        return list;
    }
    bool fetchAssetUrl(const cds::Object& object, std::string& url) override {
        url = "http://server/" + object.m_id;
        return true;
    }
    int sendPlaybackInfoAction(const cds::Object& object, unsigned int semaphore,
                               cds::PlaybackInfo* info) override {
        // Filled in full before the semaphore is given, because the waiting player reads the
        // record as soon as it wakes.
        info->url = "http://server/" + object.m_id;
        info->protocol = "http-get:*:audio/mpeg:*";
        info->fileSize = 777;
        info->mediaFormat = 3;
        info->valid = true;
        if (semaphore) (void)OS_SemGive(semaphore);
        return 1;
    }
};

inline cds::DlnaReader* MakeFake(cds::DataReader* facade, const cds::UiCallbacks& callbacks) {
    return new FakeDlna(facade, callbacks);
}

// The double in place of the built-in reader while it lives.
class FakeDlnaInstalled {
public:
    // SetDlnaReaderMaker hands back the maker it replaces. Keeping that one and putting it back
    // lets installations nest, as long as they end in reverse order.
    FakeDlnaInstalled() : previous_(cds::SetDlnaReaderMaker(MakeFake)) {}
    ~FakeDlnaInstalled() { (void)cds::SetDlnaReaderMaker(previous_); }
    // A copy would put the previous maker back a second time, perhaps while the double is still
    // wanted.
    FakeDlnaInstalled(const FakeDlnaInstalled&) = delete;
    FakeDlnaInstalled& operator=(const FakeDlnaInstalled&) = delete;

private:
    cds::DlnaReaderMaker previous_;
};

// Server browsing switched on and taken effect.
inline void TurnOn(cds::DataReader& facade) {
    facade.startDLNA();
    // startDLNA can return before the switch has taken effect, so a test that went on at once
    // could still find browsing off.
    EXPECT_TRUE(WaitUntil([&] { return facade.serverBrowsingOn(); }));
}

// Every line the callbacks wrote, once `n` have come.
inline std::vector<std::string> AwaitLines(std::size_t n) {
    // Waits for at least n lines counted from the last Clear, so the result may hold more. When
    // the wait runs out the test is marked failed, but the lines so far are still returned.
    EXPECT_TRUE(WaitUntil([n] { return LineCount() >= n; })) << "only " << LineCount() << " of " << n;
    return Lines();
}

}  // namespace facade_rig
