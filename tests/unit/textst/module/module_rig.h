// DirectFB with the subtitle layer brought up as stream control does it, a
// module made on it over the stand-in parts, and streams built here for the
// cases the writer's streams do not show. Taking the rig down deletes the
// module and checks that nothing of the OS layer or the graphics is left.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "fixtures/bd_pes_writer.h"
#include "parts_double.h"
#include "recorders/os_leak_check.h"
#include "textst/textst.h"
#include "textst/textst_info.h"

class ModuleRig {
public:
    ModuleRig() : leaksBefore_(standin::graphics::LeaksFound()) {
        parts_double::Reset();
        dfb = bdvd_dfb_ext_open(256);
        extLayer = dfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg) : nullptr;
        if (extLayer && dfb->GetDisplayLayer(dfb, standin::graphics::kPgLayerId, &layer) != DFB_OK)
            layer = nullptr;
        if (layer) layer->SetCooperativeLevel(layer, DLSCL_ADMINISTRATIVE);
        EXPECT_NE(layer, nullptr) << "the subtitle layer did not open";
    }
    ~ModuleRig() {
        if (handle) {
            EXPECT_EQ(TextSTDelete(handle), 0);
        }
        if (layer) layer->Release(layer);
        if (extLayer) bdvd_dfb_ext_layer_close(extLayer);
        if (dfb) bdvd_dfb_ext_close();
        const standin::graphics::Leaks now = standin::graphics::LeaksFound();
        EXPECT_EQ(now.surfaces, leaksBefore_.surfaces) << "surfaces left";
        osLeaks_.expectNothingLeft();
        parts_double::Reset();
    }
    ModuleRig(const ModuleRig&) = delete;
    ModuleRig& operator=(const ModuleRig&) = delete;

    // Creates the module into `handle`.
    void create(u8 stereoscopic = 0, u8 swapViews = 0) {
        ASSERT_EQ(TextSTCreate(&handle, 1920, 1080, dfb, layer, stereoscopic, swapViews), 0);
        parts_double::Journal().clear();
    }
    tag_TextSTInfo* info() const { return static_cast<tag_TextSTInfo*>(handle); }

    IDirectFB* dfb = nullptr;
    bdvd_dfb_ext_layer* extLayer = nullptr;
    IDirectFBDisplayLayer* layer = nullptr;
    void* handle = nullptr;

private:
    OsLeakCheck osLeaks_;
    standin::graphics::Leaks leaksBefore_;
};

inline std::size_t Occurrences(const std::string& text, const std::string& what) {
    std::size_t n = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size()))
        ++n;
    return n;
}

// Streams of the preload buffer's layout, built byte by byte.
namespace stream_build {

using Bytes = std::vector<u8>;

inline Bytes operator+(Bytes a, const Bytes& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
}
inline Bytes Be16(std::size_t v) { return {static_cast<u8>(v >> 8), static_cast<u8>(v)}; }
inline Bytes Be32(u32 v) {
    return {static_cast<u8>(v >> 24), static_cast<u8>(v >> 16), static_cast<u8>(v >> 8), static_cast<u8>(v)};
}
inline Bytes Pes(const Bytes& payload) { return bdpes::ShortPacket(0xBF, payload); }

// The first packet: `styles` region styles with `users` user styles each,
// a palette of one entry, then the dialog count.
inline Bytes StylePacket(u16 dialogs, u8 styles = 1, u8 users = 0) {
    Bytes body{0, 0, styles, users};
    for (u8 i = 0; i < styles; ++i) {
        Bytes style(29, 0);
        style[0] = i;
        body = body + style + Bytes(15u * users, 0);
    }
    body = body + Be16(5) + Bytes{1, 235, 128, 128, 255};
    return Pes(Bytes{0x81} + Be16(body.size()) + body + Be16(dialogs));
}

struct DialogTimes {
    u32 start;
    u32 end;
    u8 startBit32 = 0;
    u8 endBit32 = 0;
};

// One region of style 0 with the text "x".
inline Bytes DialogPacket(const DialogTimes& t) {
    const Bytes region = Bytes{0, 0} + Be16(4) + Bytes{0x1B, 1, 1, 'x'};
    const Bytes body =
        Bytes{t.startBit32} + Be32(t.start) + Bytes{t.endBit32} + Be32(t.end) + Bytes{0, 1} + region;
    return Pes(Bytes{0x82} + Be16(body.size()) + body);
}

inline Bytes Stream(const std::vector<DialogTimes>& dialogs, u8 users = 0) {
    Bytes out = StylePacket(static_cast<u16>(dialogs.size()), 1, users);
    for (const DialogTimes& d : dialogs) out = out + DialogPacket(d);
    return out;
}

}  // namespace stream_build
