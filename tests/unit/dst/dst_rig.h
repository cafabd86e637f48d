// The DivX subtitle decoder over the sub-picture layer, with its clock on the
// OS layer's clock, and XSUB packets built from an index map or from codes,
// for the decoder's tests.
#pragma once

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/standin_graphics.h"
#include "dst/dst.h"
#include "fixtures/spu_unit_writer.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "rigs/spu_graphics_rig.h"

namespace dst_test {

// The decoder's clock: 90 kHz counted from `base` on the OS layer's clock,
// plus an offset; or a failing or a stopped (0) clock.
struct Clock {
    std::atomic<u64> base{OS_GetTicks64()};
    std::atomic<u32> offset{0};
    std::atomic<bool> fail{false};
    std::atomic<bool> stopped{false};
    std::atomic<u32> calls{0};
    static int Read(void* self, u32* stc) {
        auto* c = static_cast<Clock*>(self);
        ++c->calls;
        if (c->fail) return -1;
        if (c->stopped) {
            *stc = 0;
            return 0;
        }
        *stc = static_cast<u32>((OS_GetTicks64() - c->base.load()) * 9 / 100) + c->offset;
        return 0;
    }
};

struct Colour {
    u8 r = 0, g = 0, b = 0, a = 255;
};

// One packet: its time text, header words and colours, and its two fields.
struct PacketPlan {
    std::string text = "[00:00:00.000-00:09:00.000]";
    u16 width = 0, height = 0, left = 0, top = 0, right = 0, bottom = 0;
    Colour colours[4] = {{0, 0, 0, 0}, {255, 0, 0, 255}, {0, 255, 0, 255}, {0, 0, 255, 255}};
    bool alphaForm = false;
    std::vector<u8> top_field, bottom_field;
    int bottomOffset = -1;  // the field's own place when negative
};

inline std::vector<u8> Build(const PacketPlan& s) {
    std::vector<u8> p(27, ' ');
    std::memcpy(p.data(), s.text.data(), std::min<size_t>(s.text.size(), 27));
    const u16 offset = static_cast<u16>(s.bottomOffset >= 0 ? s.bottomOffset : s.top_field.size());
    for (u16 v : {s.width, s.height, s.left, s.top, s.right, s.bottom, offset}) {
        p.push_back(static_cast<u8>(v));
        p.push_back(static_cast<u8>(v >> 8));
    }
    for (const Colour& c : s.colours) p.insert(p.end(), {c.r, c.g, c.b});
    if (s.alphaForm)
        for (const Colour& c : s.colours) p.push_back(c.a);
    p.insert(p.end(), s.top_field.begin(), s.top_field.end());
    p.insert(p.end(), s.bottom_field.begin(), s.bottom_field.end());
    return p;
}

// A packet of an index map, placed at `top`, with the shortest codes.
inline PacketPlan Of(const spuunit::Bitmap& b, u16 top = 0) {
    PacketPlan s;
    s.width = static_cast<u16>(b.width);
    s.height = static_cast<u16>(b.height);
    s.top = top;
    s.right = static_cast<u16>(b.width ? b.width - 1 : 0);
    s.bottom = static_cast<u16>(top + (b.height ? b.height - 1 : 0));
    const spuunit::Fields f = spuunit::EncodeFields(b);
    s.top_field = f.top;
    s.bottom_field = f.bottom;
    return s;
}

inline std::string Times(u32 startMs, u32 endMs) {
    auto t = [](u32 ms) {
        char b[16];
        std::snprintf(b, sizeof b, "%02u:%02u:%02u.%03u", ms / 3600000, ms / 60000 % 60, ms / 1000 % 60,
                      ms % 1000);
        return std::string(b);
    };
    return "[" + t(startMs) + "-" + t(endMs) + "]";
}

// The decoder made, opened and fed over the layer; taken down in order.
class DstRig {
public:
    // Immediate mode draws each packet at the next tick, whatever its times.
    explicit DstRig(bool open = true, u32 videoWidth = 720, u32 videoHeight = 576, bool immediate = false) {
        EXPECT_TRUE(graphics.up());
        EXPECT_EQ(DSTCreate(&handle), 0);
        settings.immediateMode = immediate ? 1 : 0;
        settings.initialShow = 1;
        settings.pSTCFuncCB = &Clock::Read;
        settings.pSTCContext = &clock;
        settings.videoWidth = videoWidth;
        settings.videoHeight = videoHeight;
        if (open) {
            EXPECT_EQ(DSTOpen(handle, &settings), 0);
        }
    }
    ~DstRig() {
        if (handle) {
            EXPECT_EQ(DSTDelete(handle), 0);
        }
        graphics.down();
        leaks.expectNothingLeft();
    }
    DstRig(const DstRig&) = delete;
    DstRig& operator=(const DstRig&) = delete;

    int Add(const std::vector<u8>& packet) {
        DST_CDB_DATA data{packet.data(), static_cast<u32>(packet.size())};
        return DSTAddBuffer(handle, &data);
    }
    static void WaitMs(u32 ms) { (void)OS_TaskDelayMsec(ms); }
    static standin::graphics::LayerPixels Shown() { return SpuGraphicsRig::Shown(); }
    // Opaque pixels on the layer.
    static u32 Visible() {
        u32 n = 0;
        for (u32 p : Shown().argb) n += (p >> 24) != 0;
        return n;
    }

    OsLeakCheck leaks;
    SpuGraphicsRig graphics;
    Clock clock;
    DST_OPEN_SETTINGS settings{};
    void* handle = nullptr;
};

}  // namespace dst_test
