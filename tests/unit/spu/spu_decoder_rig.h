// A sub-picture decoder made through its API over the graphics rig's layer, with the stream and the sync
// clock of spu_stream_rig.h, for the decoder's tests.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <span>

#include "decoder/standin_graphics.h"
#include "rigs/spu_graphics_rig.h"
#include "runtime/wait_until.h"
#include "spu/spu.h"
#include "spu/spu_decoder.h"
#include "unit/spu/spu_stream_rig.h"

enum class Bind { kNothing, kStreamAndClock, kRunning };

class SpuDecoderRig {
public:
    explicit SpuDecoderRig(Bind bind = Bind::kRunning) {
        EXPECT_EQ(SPUCreate(&handle, SPU_MODE_0), 0);
        d = static_cast<_tagSPU_DECODER*>(handle);
        clock.decoder = handle;
        if (!handle || bind == Bind::kNothing) return;
        EXPECT_EQ(SPUAttachInputStream(handle, stream.stream), 0);
        EXPECT_EQ(SPUAttachSyncCallback(handle, &SyncScript::Callback, &clock), 0);
        if (bind == Bind::kRunning) {
            EXPECT_EQ(SPUStart(handle), 0);
        }
    }
    ~SpuDecoderRig() {
        if (!handle) return;
        if (d->input) {
            EXPECT_EQ(SPUDetachInputStream(handle), 0);
        }
        EXPECT_EQ(SPUDelete(handle), 0);
    }
    SpuDecoderRig(const SpuDecoderRig&) = delete;
    SpuDecoderRig& operator=(const SpuDecoderRig&) = delete;

    unsigned int Status() const {
        unsigned int status = 0;
        EXPECT_EQ(SPUGetStatus(handle, &status), 0);
        return status;
    }
    u32 State() const { return Status() & SPU_STATUS_STATE_MASK; }

    // The task has taken every packet, returned every payload and waits again.
    bool Settled() {
        const bool done =
            WaitUntil([&] { return stream.Queued() == 0 && stream.FreePayloads() == stream.Payloads(); });
        (void)OS_TaskDelayMsec(50);
        return done;
    }
    bool StateBecomes(u32 state) {
        return WaitUntil([&] { return State() == state; });
    }

    // Runs a unit straight through the walk on this thread.
    int Walk(std::span<const u8> unit, u32 pts) {
        std::memcpy(d->buffer, unit.data(), unit.size());
        d->unitPts = pts;
        return SPUDecoderDecodeSPU(d);
    }

    // Bitmap decodes so far: each makes a new indexed surface.
    static u32 RleDecodes() {
        u32 made = 0;
        for (const auto& m : standin::graphics::SurfaceManagers()) made += m.created;
        return made;
    }

    SpuGraphicsRig layer;
    SpuStreamRig stream;
    SyncScript clock;
    void* handle = nullptr;
    _tagSPU_DECODER* d = nullptr;
};
