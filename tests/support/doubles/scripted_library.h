// The host's media library with a scripted DLNA side, installed as
// cds::cDataReader while it lives: local items ("file://...") go through the
// real file reader; DLNA items ("dlna:uuid:1//root//ID") get the playback
// information scripted for ID, at once or, when held, only at Release (an
// answer that comes late, or never). Unscripted ids are refused.
#pragma once

#include <gtest/gtest.h>

#include <map>
#include <memory>
#include <mutex>
#include <string>

#include "os/os.h"
#include "runtime/wait_until.h"
#include "streaming/data_reader.h"
#include "streaming/dlnareader/dlna_reader.h"

namespace scripted_library {

// Shared between the test's thread and whichever thread asks for playback information, so each
// field is read and written under lock. One held request fits: a second one made while holding
// overwrites the first, whose semaphore Release then never gives.
struct Script {
    std::mutex lock;
    std::map<std::string, cds::PlaybackInfo> infos;
    bool hold = false;
    u32 heldSemaphore = 0;
    // Points into the requester's own record, which must stay alive until Release writes to it or
    // Reset forgets it.
    cds::PlaybackInfo* heldRecord = nullptr;
    // A copy taken when the request was made, so scripting the same id again does not alter an
    // answer already held.
    cds::PlaybackInfo heldInfo;
    int requests = 0;
};

inline Script& TheScript() {
    static Script script;
    return script;
}

class Dlna final : public cds::DlnaReader {
public:
    using DlnaReader::DlnaReader;
    // Reports success without looking for any server.
    int start() override { return 1; }
    void stop() override {}
    int sendPlaybackInfoAction(const cds::Object& object, unsigned int semaphore,
                               cds::PlaybackInfo* info) override {
        Script& s = TheScript();
        u32 give = 0;
        {
            const std::lock_guard<std::mutex> hold(s.lock);
            // Counted before the lookup, so refused requests count as well.
            ++s.requests;
            const auto found = s.infos.find(object.m_id);
            // A refusal touches neither the record nor the semaphore; the 0 is the caller's sole
            // answer.
            if (found == s.infos.end()) return 0;
            if (s.hold) {
                s.heldSemaphore = semaphore;
                s.heldRecord = info;
                s.heldInfo = found->second;
                return 1;
            }
            *info = found->second;
            give = semaphore;
        }
        // The record is filled before the semaphore is given, so the waiter wakes to complete
        // data. Giving it after the lock is dropped lets the woken thread make its next request
        // without blocking here.
        if (give) (void)OS_SemGive(give);
        return 1;
    }
};

inline cds::DlnaReader* Make(cds::DataReader* facade, const cds::UiCallbacks& callbacks) {
    return new Dlna(facade, callbacks);
}

inline void NoServer(cds::Server*, int, unsigned int) {}
inline void NoList(cds::ObjectList*, const void*) {}
inline void NoPicture(void*, int, const void*) {}
inline void NoAudio(cds::MetadataAudio*, void*, const void*) {}
inline void NoPictureMetadata(cds::MetadataPicture*, void*, const void*) {}
inline constexpr cds::UiCallbacks kQuiet{NoServer, NoList, NoPicture, NoAudio, NoPictureMetadata};

}  // namespace scripted_library

class ScriptedLibrary {
public:
    // The DLNA URI of a scripted id.
    static std::string Uri(const std::string& id) { return "dlna:uuid:1//root//" + id; }

    // The maker is exchanged before the facade is constructed and DLNA started, so the facade can
    // get a Dlna at either step. Reset comes first too, so no script from an earlier instance is
    // answered.
    ScriptedLibrary() : previous_(cds::SetDlnaReaderMaker(scripted_library::Make)) {
        Reset();
        facade_ = std::make_unique<cds::DataReader>(scripted_library::kQuiet);
        facade_->startDLNA();
        EXPECT_TRUE(WaitUntil([&] { return facade_->serverBrowsingOn(); }));
        cds::cDataReader = facade_.get();
    }
    ~ScriptedLibrary() {
        // The global pointer is cleared before its object dies. The facade goes next, while the
        // scripted maker is still installed, and Reset comes last, once the facade can no longer
        // add requests.
        cds::cDataReader = nullptr;
        facade_.reset();
        (void)cds::SetDlnaReaderMaker(previous_);
        Reset();
    }
    ScriptedLibrary(const ScriptedLibrary&) = delete;
    ScriptedLibrary& operator=(const ScriptedLibrary&) = delete;

    void Script(const std::string& id, const cds::PlaybackInfo& info) {
        const std::lock_guard<std::mutex> hold(scripted_library::TheScript().lock);
        scripted_library::TheScript().infos[id] = info;
    }
    // Requests made from now on wait for Release.
    void Hold() {
        const std::lock_guard<std::mutex> hold(scripted_library::TheScript().lock);
        scripted_library::TheScript().hold = true;
    }
    // Answers the held request now and stops holding.
    void Release() {
        // With nothing held this just ends the holding. Clearing the slot makes a second Release
        // harmless: the record is written and the semaphore given once.
        scripted_library::Script& s = scripted_library::TheScript();
        u32 give = 0;
        {
            const std::lock_guard<std::mutex> hold(s.lock);
            s.hold = false;
            if (s.heldRecord) *s.heldRecord = s.heldInfo;
            give = s.heldSemaphore;
            s.heldRecord = nullptr;
            s.heldSemaphore = 0;
        }
        if (give) (void)OS_SemGive(give);
    }
    int requests() {
        const std::lock_guard<std::mutex> hold(scripted_library::TheScript().lock);
        return scripted_library::TheScript().requests;
    }
    cds::DataReader& facade() { return *facade_; }

private:
    static void Reset() {
        scripted_library::Script& s = scripted_library::TheScript();
        const std::lock_guard<std::mutex> hold(s.lock);
        // A request still held is forgotten without its semaphore being given. heldInfo may keep
        // old data because it is read only when heldRecord is set.
        s.infos.clear();
        s.hold = false;
        s.heldSemaphore = 0;
        s.heldRecord = nullptr;
        s.requests = 0;
    }

    cds::DlnaReaderMaker previous_;
    std::unique_ptr<cds::DataReader> facade_;
};
