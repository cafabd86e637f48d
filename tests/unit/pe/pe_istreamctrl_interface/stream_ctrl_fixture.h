// A stream-control handle with only what the command transport needs (command
// stream, handle mutex, reply semaphores) and no command task: a test-owned
// "responder" task takes the one command a call posts, keeps a copy of it and
// of the records it points to, and answers it as the command task would.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <new>

#include "cStream.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "pe/pe_app/pe_app.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

// What the responder found: the message, and copies of the records behind
// the argument words named by the test (they live on the caller's stack and
// are only valid while the caller waits).
struct PostedCommand {
    bool received = false;
    tagPE_ISTREAMCTRL_CMD cmd{};
    _tagPE_ISTREAMCTRL_SYNC sync{};
    tagPE_ISTREAMCTRL_STREAM_ID ids{};
    _tagPE_ISTREAMCTRL_DEPENDENT_VIEW dependent{};

    uintptr_t arg(u32 n) const {
        const uintptr_t a[6] = {cmd.a1, cmd.a2, cmd.a3, cmd.a4, cmd.a5, cmd.a6};
        return n >= 1 && n <= 6 ? a[n - 1] : 0;
    }
    bool waited() const { return cmd.semReply != 0 && cmd.pResult != nullptr; }
};

// 1-based argument numbers whose records the responder copies; 0 none.
struct RecordArgs {
    u32 syncAt = 0;
    u32 idsAt = 0;
    u32 dependentAt = 0;
};

class StreamCtrlFixture : public ::testing::Test {
protected:
    static constexpr i32 kAnswer = 0x4321;  // what the responder writes as the task's result

    void SetUp() override {
        pe_.semBdvdMutex = OS_SemBCreate(0, 1);
        void* raw = OS_MemAlloc(sizeof(tagISTREAMCTRLHANDLE));
        ASSERT_NE(raw, nullptr);
        h_ = new (raw) tagISTREAMCTRLHANDLE{};
        h_->StreamType = PE_ISTREAMCTRL_STREAM_TYPE_NONE;
        h_->PrimaryVideoType = PE_ISTREAMCTRL_VIDEO_TYPE_NONE;
        h_->PrimaryAudioType = PE_ISTREAMCTRL_AUDIO_TYPE_NONE;
        h_->f3DTrickPlay = 1;
        h_->semHandleMutex = OS_SemBCreate(0, 1);
        for (u32& s : h_->semReply) s = OS_SemBCreate(0, 0);
        h_->semReplyFree = OS_SemCCreateNamed(0, PE_ISTREAMCTRL_REPLY_SEMAPHORES, "replyFree");
        h_->pCmdStream = new cStream;
        ASSERT_NE(h_->pCmdStream, nullptr);
        h_->pCmdStreamMemory =
            static_cast<u8*>(OS_MemAlloc(PE_ISTREAMCTRL_CMD_DEPTH * sizeof(tagPE_ISTREAMCTRL_CMD)));
        ASSERT_EQ(h_->pCmdStream->Initialize(h_->pCmdStreamMemory, sizeof(tagPE_ISTREAMCTRL_CMD),
                                             PE_ISTREAMCTRL_CMD_DEPTH, "PE_CMD"),
                  0);
        pe_.hIStreamCtrl = h_;
    }

    void TearDown() override {
        // Nothing may be left queued: every test reads what it posted.
        EXPECT_EQ(h_->pCmdStream->NumFull(), 0u);
        StreamTearDown(h_->pCmdStream, h_->pCmdStreamMemory);
        for (u32 s : h_->semReply) OS_SemDelete(s);
        OS_SemDelete(h_->semReplyFree);
        OS_SemDelete(h_->semHandleMutex);
        h_->~tagISTREAMCTRLHANDLE();
        OS_MemFree(h_);
        OS_SemDelete(pe_.semBdvdMutex);
        leaks_.expectNothingLeft();
    }

    // Runs `call` with a responder standing by; returns what was posted (if
    // anything) and stores the call's result in *result.
    template <typename Call>
    PostedCommand Capture(Call call, i32* result, RecordArgs records = {}) {
        Responder r{h_->pCmdStream, records, {}};
        const u32 task = OS_TaskSpawnParam("TestResponder", 120, 32768, &Respond, &r, 0u);
        EXPECT_NE(task, 0xFFFFFFFFu);
        *result = call(pe());
        OS_TaskJoin(task);
        OS_TaskDelete(task);
        return r.posted;
    }

    // Posting nothing is the point: no message may be queued afterwards.
    template <typename Call>
    i32 CallExpectingNothingPosted(Call call) {
        const i32 result = call(pe());
        EXPECT_EQ(h_->pCmdStream->NumFull(), 0u);
        return result;
    }

    void* pe() { return &pe_; }

    tagPEHANDLE pe_{};
    tagISTREAMCTRLHANDLE* h_ = nullptr;

private:
    struct Responder {
        cStream* stream;
        RecordArgs records;
        PostedCommand posted;
    };

    // Waits a little (virtual) time for one command: an asynchronous call
    // has queued it before the responder looks, a synchronous one blocks
    // until it is answered.
    static u32 Respond(void* argument) {
        auto* r = static_cast<Responder*>(argument);
        u8* message = r->stream->ReceiveMsg(static_cast<i32>(OS_GetTickRate()));
        if (!message) return 0;
        PostedCommand& p = r->posted;
        p.received = true;
        std::memcpy(&p.cmd, message, sizeof p.cmd);
        if (r->records.syncAt)
            std::memcpy(&p.sync, reinterpret_cast<const void*>(p.arg(r->records.syncAt)), sizeof p.sync);
        if (r->records.idsAt)
            std::memcpy(&p.ids, reinterpret_cast<const void*>(p.arg(r->records.idsAt)), sizeof p.ids);
        if (r->records.dependentAt)
            std::memcpy(&p.dependent, reinterpret_cast<const void*>(p.arg(r->records.dependentAt)),
                        sizeof p.dependent);
        // As the command task: result first, then the reply, then the message.
        if (p.cmd.pResult) *p.cmd.pResult = kAnswer;
        if (p.cmd.semReply) OS_SemGive(p.cmd.semReply);
        r->stream->ReleaseMsg(message);
        return 0;
    }

    OsLeakCheck leaks_;
};
