// Test scaffolding for the stream-control transport and command task: a
// stand-in PE handle, a handle with only its command transport (the tests act
// as or start the command task themselves), a scripted responder in place of
// the command task, and a consumer that records what the task asks of it.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <new>
#include <string>
#include <vector>

#include "cStream.h"
#include "decoder/bdvd.h"
#include "decoder/bdvd_decode.h"
#include "decoder/bdvd_display.h"
#include "decoder/standin_decode.h"
#include "recorders/log_capture.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"

namespace strm_test {

// The PE handle's parts that stream control reads: the platform mutex and the
// output configuration (for its 3D flag).
struct FakePe {
    FakePe() {
        pe.semBdvdMutex = OS_SemBCreate(0, 1);
        pe.hIConfigure = &config;
    }
    ~FakePe() { OS_SemDelete(pe.semBdvdMutex); }
    FakePe(const FakePe&) = delete;
    FakePe& operator=(const FakePe&) = delete;

    tagICONFIGUREHANDLE config{};
    tagPEHANDLE pe{};
};

// A handle with its reply semaphores, mutex and command stream, built as
// creation builds them, but without decoders and tasks.
class BareHandle {
public:
    explicit BareHandle(tagPEHANDLE* pe) {
        h = new (OS_MemAlloc(sizeof(tagISTREAMCTRLHANDLE))) tagISTREAMCTRLHANDLE{};
        h->hPE = pe;
        h->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
        h->PrimaryVideoType = PE_ISTREAMCTRL_VIDEO_TYPE_NONE;
        h->PrimaryAudioType = PE_ISTREAMCTRL_AUDIO_TYPE_NONE;
        h->GraphicsMode = 10;
        for (u32& sem : h->semReply) sem = OS_SemBCreate(0, 0);
        h->semHandleMutex = OS_SemBCreate(0, 1);
        h->semReplyFree = OS_SemCCreateNamed(0, PE_ISTREAMCTRL_REPLY_SEMAPHORES, "PEReplyFree");
        h->pCmdStream = new cStream;
        h->pCmdStreamMemory =
            static_cast<u8*>(OS_MemAlloc(PE_ISTREAMCTRL_CMD_DEPTH * sizeof(tagPE_ISTREAMCTRL_CMD)));
        EXPECT_EQ(h->pCmdStream->Initialize(h->pCmdStreamMemory, sizeof(tagPE_ISTREAMCTRL_CMD),
                                            PE_ISTREAMCTRL_CMD_DEPTH, "PE_CMD"),
                  0);
    }
    ~BareHandle() {
        for (cPEConsumer*& c : h->consumer) {
            delete c;
            c = nullptr;
        }
        StreamTearDown(h->pCmdStream, h->pCmdStreamMemory);
        for (u32 sem : h->semReply) OS_SemDelete(sem);
        OS_SemDelete(h->semHandleMutex);
        OS_SemDelete(h->semReplyFree);
        h->~tagISTREAMCTRLHANDLE();
        OS_MemFree(h);
    }
    BareHandle(const BareHandle&) = delete;
    BareHandle& operator=(const BareHandle&) = delete;

    // The message the next receive of the command task would see; the test
    // gives it back with Release.
    tagPE_ISTREAMCTRL_CMD Take(u8** raw) {
        *raw = h->pCmdStream->ReceiveMsg(0);
        tagPE_ISTREAMCTRL_CMD cmd{};
        if (*raw) std::memcpy(&cmd, *raw, sizeof cmd);
        return cmd;
    }
    void Release(u8* raw) { h->pCmdStream->ReleaseMsg(raw); }
    // The reply-semaphore index of a semaphore id, -1 when it is none of them.
    int ReplyIndexOf(u32 sem) const {
        for (u32 i = 0; i < PE_ISTREAMCTRL_REPLY_SEMAPHORES; ++i)
            if (h->semReply[i] == sem) return static_cast<int>(i);
        return -1;
    }

    tagISTREAMCTRLHANDLE* h = nullptr;
};

// The real command task on a handle; ended by command 0 as the deletion ends it.
class EngineTask {
public:
    explicit EngineTask(tagISTREAMCTRLHANDLE* h) : h_{h} {
        task_ = OS_TaskSpawnParam("PECmds", 120, 32768, &EngineTask::Entry, h, 0);
        EXPECT_NE(task_, OS_INVALID_HANDLE);
    }
    ~EngineTask() { Stop(); }
    EngineTask(const EngineTask&) = delete;
    EngineTask& operator=(const EngineTask&) = delete;

    void Stop() {
        if (!task_) return;
        if (!h_->fExit) {
            EXPECT_EQ(peiStrmSendCommand(h_, 0, 0, 0, 0, 0, 0, 0, 0), 0u);
        }
        EXPECT_EQ(OS_TaskJoin(task_), 0);
        OS_TaskDelete(task_);
        task_ = 0;
    }
    u32 task() const { return task_; }

private:
    static u32 Entry(void* h) { return peiStrmEngine(static_cast<tagISTREAMCTRLHANDLE*>(h)); }
    tagISTREAMCTRLHANDLE* h_;
    u32 task_ = 0;
};

// In place of the command task: takes each message, gives it back at once
// (so callers can post again) and answers the collected commands later, last
// first, with the result a1 * 7 + 3. It answers once it holds `batch`
// commands or no further command came for a while: so a caller that cannot
// post yet is not waited for, and every caller but the last of a batch wakes
// after a later caller's answer.
class Responder {
public:
    Responder(tagISTREAMCTRLHANDLE* h, u32 total, u32 batch) : h_{h}, total_{total}, batch_{batch} {
        task_ = OS_TaskSpawnParam("TestResponder", 120, 32768, &Responder::Entry, this, 0);
    }
    ~Responder() {
        OS_TaskJoin(task_);
        OS_TaskDelete(task_);
    }
    Responder(const Responder&) = delete;
    Responder& operator=(const Responder&) = delete;

    static i32 Expected(u32 a1) { return static_cast<i32>(a1 * 7 + 3); }

private:
    static constexpr i32 kIdleTicks = 20000;  // 20 ms
    static u32 Entry(void* self) {
        auto* r = static_cast<Responder*>(self);
        std::vector<tagPE_ISTREAMCTRL_CMD> pending;
        for (u32 served = 0; served < r->total_;) {
            u8* raw = r->h_->pCmdStream->ReceiveMsg(pending.empty() ? OS_WAIT_FOREVER : kIdleTicks);
            if (raw) {
                tagPE_ISTREAMCTRL_CMD cmd{};
                std::memcpy(&cmd, raw, sizeof cmd);
                r->h_->pCmdStream->ReleaseMsg(raw);
                pending.push_back(cmd);
                if (pending.size() < r->batch_) continue;
            }
            for (auto it = pending.rbegin(); it != pending.rend(); ++it) {
                if (it->pResult) *it->pResult = Expected(static_cast<u32>(it->a1));
                if (it->semReply) OS_SemGive(it->semReply);
            }
            served += static_cast<u32>(pending.size());
            pending.clear();
        }
        return 0;
    }
    tagISTREAMCTRLHANDLE* h_;
    u32 total_;
    u32 batch_;
    u32 task_ = 0;
};

// A synchronous caller on its own task: sends one command and keeps the answer.
struct Caller {
    tagISTREAMCTRLHANDLE* h = nullptr;
    u32 code = 100;
    u32 a1 = 0;
    u32 done = 0;  // semaphore given when the answer is in
    std::atomic<u32> answer{0};
    u32 task = 0;

    void Start(const char* name) { task = OS_TaskSpawnParam(name, 128, 32768, &Caller::Entry, this, 0); }
    void Join() {
        OS_TaskJoin(task);
        OS_TaskDelete(task);
    }
    static u32 Entry(void* self) {
        auto* c = static_cast<Caller*>(self);
        c->answer = peiStrmSendCommand(c->h, c->code, c->a1, 0, 0, 0, 0, 0, 1);
        if (c->done) OS_SemGive(c->done);
        return 0;
    }
};

// A consumer that records the operations the command task calls and answers
// with the results the test sets.
class RecordingConsumer : public cPEConsumer {
public:
    std::vector<std::string> calls;
    u32 result = 0;
    int subpicId = -1;
    int subpicActive = 0;
    // Arguments of the last call.
    std::vector<long> args;
    // When set, every call is also noted there as "<input>:<name>", so the
    // order across consumers shows.
    std::vector<std::string>* journal = nullptr;

    u32 Note(const std::string& name, std::vector<long> a = {}) {
        calls.push_back(name);
        if (journal) journal->push_back(std::to_string(m_Input) + ":" + name);
        args = std::move(a);
        return result;
    }
    // The rate a successful SetRate takes, and the one StillOnOff(0) leaves.
    u32 SetRate(_tagPE_ISTREAMCTRL_PLAYRATE* rate) override {
        const u32 r = Note("SetRate", {static_cast<long>(rate->rate), static_cast<long>(rate->direction)});
        if (r == 0) SetPlayRate(*rate);
        return r;
    }
    _tagPE_ISTREAMCTRL_PLAYRATE rateAfterStill{};
    bool stillChangesRate = false;
    u32 StillOnOff(int on) override {
        const u32 r = Note("StillOnOff", {on});
        if (stillChangesRate) SetPlayRate(rateAfterStill);
        return r;
    }
    u32 Stop() override { return Note("Stop"); }
    u32 Prefill(int wait, void* context) override {
        return Note("Prefill", {wait, static_cast<long>(reinterpret_cast<uintptr_t>(context))});
    }
    u32 PauseAtPTS(unsigned long pts) override { return Note("PauseAtPTS", {static_cast<long>(pts)}); }
    u32 SetVideoFrameRate(_tagPE_VIDEO_FRAME_RATE rate) override { return Note("SetVideoFrameRate", {rate}); }
    u32 DemuxAddSecondaryVideoPS(int id, int sub, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode*,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stc,
                                 _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) override {
        return Note("DemuxAddSecondaryVideoPS", {id, sub, type, sync, static_cast<long>(stc)});
    }
    u32 DemuxAddSecondaryAudioPS(int id, int sub, _tagPE_ISTREAMCTRL_AUDIO_TYPE type,
                                 _tagPE_ISTREAMCTRL_AUDIO_ATTRIBUTES* attributes, bdvd_decode*,
                                 _tagPE_ISTREAMCTRL_SYNC_MODE sync, u32 stc) override {
        return Note("DemuxAddSecondaryAudioPS", {id, sub, type, sync, static_cast<long>(stc),
                                                 static_cast<long>(reinterpret_cast<uintptr_t>(attributes))});
    }
    u32 DemuxAddSubpicPS(int id, int sub, void*) override { return Note("DemuxAddSubpicPS", {id, sub}); }
    u32 DemuxGetSubpicPS(int* id, int* sub, int* active) override {
        (void)Note("DemuxGetSubpicPS");
        *id = subpicId;
        *sub = 0;
        *active = subpicActive;
        return 0;
    }
    u32 DemuxAddVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode*,
                        _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*) override {
        return Note("DemuxAddVideoTS", {pid, type});
    }
    u32 DemuxAddSSVideoTS(int pid, _tagPE_ISTREAMCTRL_VIDEO_TYPE type, bdvd_decode*,
                          _tagPE_ISTREAMCTRL_SYNC_MODE, u32, _tagPE_ISTREAMCTRL_VIDEO_ATTRIBUTES*,
                          int dependentPid, _tagPE_ISTREAMCTRL_INPUT dependentInput) override {
        return Note("DemuxAddSSVideoTS", {pid, type, dependentPid, dependentInput});
    }
    u32 CloseCaptureVideoTS() override { return 0; }
    u32 DetachSSVideoDependent() override { return 0; }
    u32 DemuxRemoveVideoPS() override { return Note("DemuxRemoveVideoPS"); }
    u32 DemuxRemoveAudioPS() override { return Note("DemuxRemoveAudioPS"); }
    u32 DemuxRemoveSecondaryVideoPS() override { return Note("DemuxRemoveSecondaryVideoPS"); }
    u32 DemuxRemoveSecondaryAudioPS() override { return Note("DemuxRemoveSecondaryAudioPS"); }
    u32 DemuxRemoveVideoTS() override { return Note("DemuxRemoveVideoTS"); }
    u32 DemuxRemoveAudioTS() override { return Note("DemuxRemoveAudioTS"); }
    u32 DemuxRemoveSecondaryAudioTS() override { return Note("DemuxRemoveSecondaryAudioTS"); }
    u32 DemuxRemoveDependentPGTS(bool close) override {
        return Note(close ? "DemuxRemoveDependentPGTS(true)" : "DemuxRemoveDependentPGTS(false)");
    }
    u32 DemuxRemoveDependentIGTS(bool close) override {
        return Note(close ? "DemuxRemoveDependentIGTS(true)" : "DemuxRemoveDependentIGTS(false)");
    }
    u32 DemuxAddSSDependentPGTS(long pid, void*) override { return Note("DemuxAddSSDependentPGTS", {pid}); }
    u32 DemuxAddSSDependentIGTS(long pid, void*) override { return Note("DemuxAddSSDependentIGTS", {pid}); }

    bool called(const std::string& name) const {
        for (const auto& c : calls)
            if (c == name) return true;
        return false;
    }
};

// The real command task on a bare handle with a stand-in PE: commands are
// sent as the interface sends them, consumers are put in place by the test.
class EngineFixture : public ::testing::Test {
protected:
    void SetUp() override {
        leaks_ = std::make_unique<OsLeakCheck>();
        pe_ = std::make_unique<FakePe>();
        bare_ = std::make_unique<BareHandle>(&pe_->pe);
        h = bare_->h;
        pe_->pe.hIStreamCtrl = h;
        engine_ = std::make_unique<EngineTask>(h);
    }
    void TearDown() override {
        engine_.reset();
        bare_.reset();
        pe_.reset();
        leaks_->expectNothingLeft();
    }
    // Synchronous, whatever the interface would use: the result is the task's.
    u32 Send(u32 code, uintptr_t a1 = 0, uintptr_t a2 = 0, uintptr_t a3 = 0, uintptr_t a4 = 0,
             uintptr_t a5 = 0, uintptr_t a6 = 0) {
        return peiStrmSendCommand(h, code, a1, a2, a3, a4, a5, a6, 1);
    }
    RecordingConsumer* AddConsumer(u32 input, i32 state = 2) {
        auto* c = new RecordingConsumer;
        c->m_ConsumerState = state;
        c->m_Input = static_cast<i32>(input);
        c->journal = &journal;
        delete h->consumer[input];
        h->consumer[input] = c;
        return c;
    }

    std::vector<std::string> journal;
    std::unique_ptr<OsLeakCheck> leaks_;
    std::unique_ptr<FakePe> pe_;
    std::unique_ptr<BareHandle> bare_;
    std::unique_ptr<EngineTask> engine_;
    tagISTREAMCTRLHANDLE* h = nullptr;
};

// The same with the platform up and the primary decoder and its window open,
// as the handle's creation leaves them: for the steps that reach the platform.
class PlatformEngineFixture : public EngineFixture {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin::decode::ResetForTests());
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        display_ = bdvd_display_open(bdvd_display_primary);
        WexaDecode = bdvd_decode_open(bdvd_decode_primary, nullptr, nullptr);
        WexaDecodeWindow = bdvd_decode_window_open(bdvd_decode_window_main, display_);
        ASSERT_NE(WexaDecode.load(), nullptr);
        ASSERT_NE(WexaDecodeWindow.load(), nullptr);
        EngineFixture::SetUp();
    }
    void TearDown() override {
        // A secondary decoder the test opened goes before the leak check.
        if (bdvd_decode_window* w = WexaDecodeWindowScnd.exchange(nullptr)) bdvd_decode_window_close(w);
        if (bdvd_decode* d = WexaDecodeScnd.exchange(nullptr)) bdvd_decode_close(d);
        EngineFixture::TearDown();
        bdvd_decode_window_close(WexaDecodeWindow.exchange(nullptr));
        bdvd_decode_close(WexaDecode.exchange(nullptr));
        bdvd_display_close(display_);
        bdvd_uninit();
        fEnableStreamDeselect = 0;
    }
    bdvd_display* display_ = nullptr;
};

// A main consumer that holds the command task inside command 60 (video frame
// rate, carried out in any engine state) until the test opens the gate.
class GateConsumer : public cPEConsumer {
public:
    GateConsumer() : entered_{OS_SemBCreate(0, 0)}, gate_{OS_SemBCreate(0, 0)} {}
    ~GateConsumer() override {
        OS_SemDelete(entered_);
        OS_SemDelete(gate_);
    }
    u32 SetVideoFrameRate(_tagPE_VIDEO_FRAME_RATE) override {
        OS_SemGive(entered_);
        OS_SemTakeTrack(gate_, OS_WAIT_FOREVER, __FILE__, __LINE__);
        return 0;
    }
    void WaitEntered() { OS_SemTakeTrack(entered_, OS_WAIT_FOREVER, __FILE__, __LINE__); }
    void Open() { OS_SemGive(gate_); }

private:
    u32 entered_;
    u32 gate_;
};

// localPEDeleteiStreamCtrl on a task of its own, so the test can act while it waits.
struct Deleter {
    tagISTREAMCTRLHANDLE* h = nullptr;
    std::atomic<u32> result{0xFFFFFFFF};
    std::atomic<bool> done{false};
    u32 task = 0;

    void Start() { task = OS_TaskSpawnParam("TestDeleter", 128, 32768, &Deleter::Entry, this, 0); }
    void Join() {
        OS_TaskJoin(task);
        OS_TaskDelete(task);
    }
    static u32 Entry(void* self) {
        auto* d = static_cast<Deleter*>(self);
        d->result = localPEDeleteiStreamCtrl(d->h);
        d->done = true;
        return 0;
    }
};

// Handles made by localPECreateiStreamCtrl on the platform as the engine
// object leaves it (up, primary display open), for deleting them while
// callers wait.
class LiveHandleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(standin::decode::ResetForTests());
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        WexaDisplay = bdvd_display_open(bdvd_display_primary);
        ASSERT_NE(WexaDisplay, nullptr);
        leaks_ = std::make_unique<OsLeakCheck>();
        pe_ = std::make_unique<FakePe>();
        fPlayedAudioSilence = 1;  // no start-up sound
    }
    void TearDown() override {
        pe_.reset();
        leaks_->expectNothingLeft();
        EXPECT_EQ(standin::decode::Live().decoders, 0u) << "decoders left open";
        bdvd_display_close(WexaDisplay);
        WexaDisplay = nullptr;
        bdvd_uninit();
    }

    tagISTREAMCTRLHANDLE* Create() { return localPECreateiStreamCtrl(&pe_->pe); }
    static std::unique_ptr<Caller> StartCaller(tagISTREAMCTRLHANDLE* h, u32 code, u32 a1) {
        auto caller = std::make_unique<Caller>();
        caller->h = h;
        caller->code = code;
        caller->a1 = a1;
        caller->Start("TestCaller");
        return caller;
    }
    // Polls through the OS layer; false when the condition never came.
    template <class Condition>
    static bool WaitFor(Condition condition, u32 ms = 5000) {
        for (u32 i = 0; i < ms; ++i) {
            if (condition()) return true;
            OS_TaskDelayMsec(1);
        }
        return condition();
    }
    static u32 Occurrences(const std::string& text, const std::string& what) {
        u32 n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++n;
        return n;
    }

    // Eight callers wait when the deletion starts: one inside the command the
    // task is running, seven queued behind it (every message in use); a
    // ninth waits for a free message. The running command completes with its
    // own result, every other caller wakes with PE_FAILURE, and the deletion
    // ends once they are all out.
    void DeleteWithEightWaiters() {
        tagISTREAMCTRLHANDLE* h = Create();
        ASSERT_NE(h, nullptr);
        auto* gate = new GateConsumer;
        h->consumer[PE_ISTREAMCTRL_INPUT_MAIN] = gate;
        LogCapture log;
        auto running = StartCaller(h, 60, 1);
        gate->WaitEntered();
        std::vector<std::unique_ptr<Caller>> queued;
        for (u32 i = 0; i < PE_ISTREAMCTRL_CMD_DEPTH - 1; ++i) queued.push_back(StartCaller(h, 70, 1));
        ASSERT_TRUE(WaitFor([&] { return h->pCmdStream->NumFull() == PE_ISTREAMCTRL_CMD_DEPTH - 1; }));
        auto late = StartCaller(h, 70, 1);
        // It holds the last reply unit and waits for a message: a probe of
        // the units finds none left (a unit the probe gets is given back).
        ASSERT_TRUE(WaitFor([&] {
            if (OS_SemTakeTrack(h->semReplyFree, OS_NO_WAIT, __FILE__, __LINE__) != 0) return true;
            OS_SemGive(h->semReplyFree);
            return false;
        }));

        Deleter deleter;
        deleter.h = h;
        deleter.Start();
        // The deletion cannot go past its exit message while the task is held.
        ASSERT_TRUE(WaitFor([&] { return h->fExit.load() == 1; }));
        EXPECT_FALSE(deleter.done.load());
        gate->Open();
        deleter.Join();
        EXPECT_EQ(deleter.result.load(), 0u);

        running->Join();
        EXPECT_EQ(running->answer.load(), 0u) << "the command that was running completes";
        for (auto& caller : queued) {
            caller->Join();
            EXPECT_EQ(caller->answer.load(), PE_FAILURE);
        }
        late->Join();
        EXPECT_EQ(late->answer.load(), PE_FAILURE);
        // The late caller's command is answered the same way when it got a
        // message in time; otherwise the end of the stream answered it.
        EXPECT_GE(Occurrences(log.text(), "peiStrmEngine() -- exiting, command 70 not run"),
                  PE_ISTREAMCTRL_CMD_DEPTH - 1)
            << "none of the waiting commands ran";
        delete gate;
    }

    std::unique_ptr<OsLeakCheck> leaks_;
    std::unique_ptr<FakePe> pe_;
};

}  // namespace strm_test
