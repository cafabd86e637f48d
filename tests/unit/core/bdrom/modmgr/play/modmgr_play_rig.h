// The module manager playing the generated disc hdmv_mini/ end to end, as
// the BD-ROM application sets it up: the disc in the virtual drive, the
// reader identified as a BD-ROM reader with its four streams joined to the
// presentation engine's inputs, the five databases created (the module
// manager loads index, movie objects and sounds itself), and ModMgrCreate
// making playback control, the HDMV module and, when enabled, the BD-J
// module stand-in. The test drives it only as the host does, through
// ModMgrAddUserEvent, and reads what the host hears (status events), what
// playback control reported (with the title and playlist in force at each
// report) and what the BD-J module was asked.
//
// The one interposed function, ModMgrPlayctrlCallback, is defined by the
// test file that includes this rig with MODMGR_PLAY_RIG_MAIN: it notes each
// event and hands it on unchanged.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <mutex>
#include <string>
#include <vector>

#include "bdj/bdj_control.h"
#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr_internal.h"
#include "core/bdrom/movieobjdb/movieobjdb.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "doubles/next_symbol.h"
#include "unit/core/bdrom/playctrl/playlist/playlist_rig.h"
#include "vfs/vfs_control.h"

namespace modmgrplay {

inline constexpr u32 kPsrTitle = 4, kPsrChapter = 5, kPsrPlaylist = 6, kPsrPlayItem = 7, kPsrTime = 8,
                     kPsrButton = 10;
// The disc's BD-J titles and their objects: a movie title and an
// interactive one.
inline constexpr u32 kBdjTitle = 3;
inline constexpr const char* kBdjObject = "00005";
inline constexpr const char* kBdjObjectPath = "/mnt/cdrom/BDMV/BDJO/00005.bdjo";
inline constexpr u32 kBdjInteractiveTitle = 4;
inline constexpr const char* kBdjInteractiveObject = "00006";

// One playback-control event with the title and playlist in force when it came.
struct Seen {
    u32 event;
    u32 value;  // the first data word, as the playlist rig reads it
    u32 title;
    u32 playlist;
    u64 at;
};

// One host status event, with both parameters.
struct Status {
    u32 type;
    uintptr_t p1, p2;
    bool operator==(const Status&) const = default;
};

class Notes {
public:
    void Add(const Seen& s) {
        std::lock_guard hold(m_);
        seen_.push_back(s);
    }
    void Add(const Status& s) {
        std::lock_guard hold(m_);
        statuses_.push_back(s);
    }
    std::vector<Seen> Seens() const {
        std::lock_guard hold(m_);
        return seen_;
    }
    std::vector<Status> Statuses() const {
        std::lock_guard hold(m_);
        return statuses_;
    }
    void ClearStatuses() {
        std::lock_guard hold(m_);
        statuses_.clear();
    }

private:
    mutable std::mutex m_;
    std::vector<Seen> seen_;
    std::vector<Status> statuses_;
};

// The notes of the running test; the interposed callback writes here.
inline std::atomic<Notes*> gNotes{nullptr};
inline std::atomic<pbcplay::Reports*> gReports{nullptr};

inline u32 PsrNow(u32 n) {
    u32 value = 0xDEADBEEF;
    (void)PbcRegGetPSR(n, &value);
    return value;
}

inline u32 Gpr(u32 n) {
    u32 value = 0xDEADBEEF;
    (void)PbcRegGetGPR(n, &value);
    return value;
}

// What the interposed ModMgrPlayctrlCallback does before handing the event on.
inline void NotePlayCtrlEvent(u32 event, void* data) {
    if (auto* reports = gReports.load()) pbcplay::Reports::OnPlayCtrl(reports, event, data);
    if (auto* notes = gNotes.load()) {
        u32 value = 0;
        if (data && pbcplay::Reports::ByteEvent(event))
            value = *static_cast<const u8*>(data);
        else if (data && event != PLAYCTRL_EVENT_PROCESS_BOBJ)
            std::memcpy(&value, data, sizeof value);
        notes->Add(Seen{event, value, PsrNow(kPsrTitle), PsrNow(kPsrPlaylist), OS_GetTicks64()});
    }
}

inline i32 OnStatus(ZEBU_STATUS_EVENT* event, void* self) {
    static_cast<Notes*>(self)->Add(Status{event->type, event->p1, event->p2});
    return 0;
}

class ModMgrPlay : public pbcplay::PlaylistTest {
protected:
    // What the BD-J object 00005 does unless a test says otherwise: it plays
    // playlist 2 and ends its title when the playlist ends.
    static constexpr const char* kPlaysAndEnds =
        "call PlayCtrlPlayPLPlayItem 2 0\n"
        "wait 12\n"  // playlist end
        "callback 1 0\n";

    std::string Tree() const override { return pbcplay::TreePath("hdmv_mini"); }

    void SetUp() override {
        standin::bdj::Reset();
        standin::vfs::Reset();
        SetBdjScript(kPlaysAndEnds);
        createPlayCtrl_ = false;
        PlaylistTest::SetUp();
        if (HasFatalFailure()) return;
        gReports = &reports_;
        gNotes = &notes_;
        ASSERT_EQ(UsrRegisterCallback(&OnStatus, &notes_), 0);
        statusRegistered_ = true;
        // What BDROMAppInitialize creates before the module manager.
        ASSERT_EQ(IndexCreate(), 0);
        ASSERT_EQ(MvObjCreate(), 0);
        ASSERT_EQ(SOUNDDBCreate(), 0);
        databases_ = true;
        ASSERT_EQ(ModMgrCreate(dr_, pe_, bdjEnabled_), 0) << log_.text();
        ASSERT_NE(hModMgr, nullptr);
        // The capability registers, which the application writes once the
        // module manager has made playback control.
        ASSERT_TRUE(bdromplayer::Player::SetProfile());
    }

    void TearDown() override {
        if (hModMgr) {
            EXPECT_EQ(ModMgrDelete(), 0);
        }
        gNotes = nullptr;
        gReports = nullptr;
        if (statusRegistered_) (void)UsrRemoveCallback(&OnStatus);
        if (databases_) {
            EXPECT_EQ(SOUNDDBDelete(), 0);
            EXPECT_EQ(MvObjDelete(), 0);
            EXPECT_EQ(IndexDelete(), 0);
        }
        PlaylistTest::TearDown();
        standin::bdj::Reset();
        standin::vfs::Reset();
    }

    // A BD-J object's script (the stand-in's configuration, as a host's
    // script folder would give it), with the given key-interest table.
    static void SetBdjScript(const std::string& text, u32 keyInterest = 0, const char* object = kBdjObject) {
        standin::bdj::ObjectConfig config;
        std::string error;
        EXPECT_TRUE(standin::bdj::ParseScript(text, config.script, error)) << error;
        config.keyInterest = keyInterest;
        standin::bdj::SetObject(object, config);
    }

    // What the host does: one user event, as the BD-ROM application posts it.
    static void Post(tagMODMGR_COMMAND code, u32 parameter = 0) {
        ASSERT_EQ(ModMgrAddUserEvent(code, parameter), 0) << "code " << code;
    }

    // The playback-control events of `event` that came while `playlist`
    // played (any playlist for kAny).
    // `since` is a Mark(): only the events that came after it.
    static constexpr u32 kAny = 0xFFFFFFFF;
    std::vector<Seen> SeenOf(u32 event, u32 playlist = kAny, size_t since = 0) const {
        std::vector<Seen> out;
        const std::vector<Seen> all = notes_.Seens();
        for (size_t i = since; i < all.size(); ++i)
            if (all[i].event == event && (playlist == kAny || all[i].playlist == playlist))
                out.push_back(all[i]);
        return out;
    }
    size_t Mark() const { return notes_.Seens().size(); }
    bool WaitForSeen(u32 event, u32 playlist, size_t since = 0, u32 msec = 60000) {
        return WaitUntil([&] { return !SeenOf(event, playlist, since).empty(); }, msec);
    }
    std::vector<Status> StatusesOf(u32 type) const {
        std::vector<Status> out;
        for (const Status& s : notes_.Statuses())
            if (s.type == type) out.push_back(s);
        return out;
    }
    bool WaitForStatus(const Status& status, u32 msec = 30000) {
        return WaitUntil(
            [&] {
                for (const Status& s : notes_.Statuses())
                    if (s == status) return true;
                return false;
            },
            msec);
    }
    static u32 TitleType() { return hModMgr ? modmgr::Read(hModMgr->titleType) : 0xFFFFFFFF; }
    static u32 State() { return hModMgr ? modmgr::Read(hModMgr->state) : 0xFFFFFFFF; }

    // Play: First Playback runs its intro (playlist 0) and jumps to title
    // 1, whose movie (playlist 1) then presents.
    void PlayIntoTitle1() {
        Post(MODMGR_PLAY);
        ASSERT_TRUE(WaitForSeen(PLAYCTRL_EVENT_PRESENTATION_START, 1)) << Story();
        ASSERT_EQ(PsrNow(kPsrTitle), 1u);
    }

    // The BD-J module calls of the kind named ("LoadBDJO", "UserEvent" ...).
    static std::vector<std::string> BdjCalls(const std::string& kind) {
        std::vector<std::string> out;
        for (const std::string& c : standin::bdj::Calls())
            if (c.rfind(kind + "(", 0) == 0) out.push_back(c);
        return out;
    }
    static std::string Joined(const std::vector<std::string>& lines) {
        std::string out;
        for (const std::string& l : lines) out += l + "\n";
        return out;
    }
    std::string Story() { return PlaylistTest::Story() + "bdj calls:\n" + Joined(standin::bdj::Calls()); }

    u32 bdjEnabled_ = 1;
    Notes notes_;
    bool statusRegistered_ = false, databases_ = false;
};

}  // namespace modmgrplay

#ifdef MODMGR_PLAY_RIG_MAIN
extern "C" void ModMgrPlayctrlCallback(void* context, u32 event, void* data) {
    static const auto next = NextSymbol<void (*)(void*, u32, void*)>("ModMgrPlayctrlCallback");
    modmgrplay::NotePlayCtrlEvent(event, data);
    next(context, event, data);
}
#endif
