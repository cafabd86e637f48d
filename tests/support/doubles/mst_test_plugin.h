// A plug-in of the container-subtitle manager for its tests and fuzz target:
// it records every frame it parses and draws, and its payloads say what it
// does.
//
// Payload: a command byte, the display duration (32 bits, big-endian, 45 kHz
// ticks), the colour it draws (ARGB, 32 bits, big-endian), then a label.
// Commands: 'D' parse and draw, 'P' the parse fails, 'R' the render fails,
// 'N' the parse leaves no end, 'S' the parse gives the frame a start of 0,
// 'H' the parse keeps a reference to the frame (HeldFrames) beside the
// manager's.
#pragma once

#include <directfb.h>

#include <mutex>
#include <string>
#include <vector>

#include "fixtures/bd_pes_writer.h"
#include "mst/mst_plugin.h"

namespace msttest {

using Bytes = std::vector<u8>;

// A stream's attribute record of a subtitle type; its type back.
inline u32 TypeOf(const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES& a) {
    return a.subtitleType;
}
inline _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES Attributes(u32 type) {
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES a{};
    a.subtitleType = type;
    return a;
}

inline Bytes Payload(char command, u32 duration, u32 colour, const std::string& label) {
    Bytes p{static_cast<u8>(command)};
    for (u32 v : {duration, colour})
        for (int shift = 24; shift >= 0; shift -= 8) p.push_back(static_cast<u8>(v >> shift));
    p.insert(p.end(), label.begin(), label.end());
    return p;
}

// Where the plug-in draws: a square the layer shows in the frame's colour.
constexpr int kInkX = 100, kInkY = 100, kInkSize = 64;

struct PluginEvent {
    u32 channelIndex;
    u32 streamType;
    std::string label;
    Bytes payload;
    u32 start;
    bool operator==(const PluginEvent&) const = default;
};

// What every test plug-in did, across managers.
class PluginJournal {
public:
    void parsed(PluginEvent e) { add(parsed_, std::move(e)); }
    void drawn(PluginEvent e) { add(drawn_, std::move(e)); }
    void attributes(u32 count) {
        std::lock_guard hold(lock_);
        attributeCalls_.push_back(count);
    }
    void created() {
        std::lock_guard hold(lock_);
        ++created_;
    }
    void deleted() {
        std::lock_guard hold(lock_);
        ++deleted_;
    }

    std::vector<PluginEvent> parsed() const { return copy(parsed_); }
    std::vector<PluginEvent> drawn() const { return copy(drawn_); }
    std::vector<u32> attributeCalls() const {
        std::lock_guard hold(lock_);
        return attributeCalls_;
    }
    size_t parsedCount() const {
        std::lock_guard hold(lock_);
        return parsed_.size();
    }
    size_t drawnCount() const {
        std::lock_guard hold(lock_);
        return drawn_.size();
    }
    int live() const {
        std::lock_guard hold(lock_);
        return created_ - deleted_;
    }
    void clear() {
        std::lock_guard hold(lock_);
        parsed_.clear();
        drawn_.clear();
        attributeCalls_.clear();
    }

private:
    void add(std::vector<PluginEvent>& to, PluginEvent e) {
        std::lock_guard hold(lock_);
        to.push_back(std::move(e));
    }
    std::vector<PluginEvent> copy(const std::vector<PluginEvent>& from) const {
        std::lock_guard hold(lock_);
        return from;
    }
    mutable std::mutex lock_;
    std::vector<PluginEvent> parsed_, drawn_;
    std::vector<u32> attributeCalls_;
    int created_ = 0, deleted_ = 0;
};

inline PluginJournal& Journal() {
    static PluginJournal journal;
    return journal;
}

// The frames of 'H' payloads, each with the reference the plug-in took.
inline std::vector<batom_t>& HeldFrames() {
    static std::vector<batom_t> held;
    return held;
}

struct TestPlugin {
    MST_DECODER_PLUGIN head;
    u32 channelIndex;
    u32 streamType;
};

struct Decoded {
    char command = 0;
    u32 duration = 0;
    u32 colour = 0;
    Bytes payload;
    std::string label;
};

inline Decoded Decode(batom_t frame) {
    Decoded d;
    batom_cursor in;
    batom_cursor_from_atom(&in, frame);
    for (int b; (b = batom_cursor_next(&in)) != BATOM_EOF;) d.payload.push_back(static_cast<u8>(b));
    if (d.payload.size() >= 9) {
        d.command = static_cast<char>(d.payload[0]);
        for (int i = 1; i < 5; ++i) d.duration = d.duration << 8 | d.payload[i];
        for (int i = 5; i < 9; ++i) d.colour = d.colour << 8 | d.payload[i];
        d.label.assign(d.payload.begin() + 9, d.payload.end());
    }
    return d;
}

inline u32 Delete(MST_DECODER_PLUGIN* plugin) {
    Journal().deleted();
    delete reinterpret_cast<TestPlugin*>(plugin);
    return MST_STATUS_OK;
}

inline u32 SetRenderAttributes(MST_DECODER_PLUGIN*, const PE_ICONFIGURE_SUBTITLE_RENDER_ATTRIBUTES* a) {
    Journal().attributes(a->count);
    return MST_STATUS_OK;
}

inline u32 Parse(MST_DECODER_PLUGIN* plugin, batom_t frame) {
    auto* p = reinterpret_cast<TestPlugin*>(plugin);
    const Decoded d = Decode(frame);
    MST_FRAME_RECORD* r = MstFrameRecord(frame);
    Journal().parsed({p->channelIndex, p->streamType, d.label, d.payload, r->start});
    if (d.command == 'P' || d.command == 0) return MST_STATUS_REFUSED;
    if (d.command == 'S') r->start = 0;
    if (d.command == 'H') {
        batom_lock(frame);
        HeldFrames().push_back(frame);
    }
    if (d.command != 'N') r->end = r->start + d.duration;
    return MST_STATUS_OK;
}

inline u32 Render(MST_DECODER_PLUGIN* plugin, IDirectFBSurface* surface, IDirectFBPalette* palette,
                  batom_t frame) {
    auto* p = reinterpret_cast<TestPlugin*>(plugin);
    const Decoded d = Decode(frame);
    Journal().drawn({p->channelIndex, p->streamType, d.label, d.payload, MstFrameRecord(frame)->start});
    if (d.command == 'R') return MST_STATUS_REFUSED;
    // The half-size plug-in draws at half the place; the blit doubles it.
    const int scale = plugin->surfaceDescription.width == 1920 ? 1 : 2;
    // An indexed surface as the text plug-ins draw: the colour is palette entry 1.
    const DFBColor entries[2] = {{0, 0, 0, 0},
                                 {static_cast<u8>(d.colour >> 24), static_cast<u8>(d.colour >> 16),
                                  static_cast<u8>(d.colour >> 8), static_cast<u8>(d.colour)}};
    if (palette->SetEntries(palette, entries, 2, 0) != DFB_OK ||
        surface->SetPalette(surface, palette) != DFB_OK)
        return MST_STATUS_REFUSED;
    surface->SetColorIndex(surface, 1);
    surface->FillRectangle(surface, kInkX / scale, kInkY / scale, kInkSize / scale, kInkSize / scale);
    plugin->sourceRect = {0, 0, plugin->surfaceDescription.width, plugin->surfaceDescription.height};
    plugin->destinationRect = {0, 0, 1920, 1080};
    plugin->blittingFlags = DSBLIT_NOFX;
    return MST_STATUS_OK;
}

// Type 2 draws on a full-size surface, type 3 on a half-size one.
inline MST_DECODER_PLUGIN* Create(const _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES* attributes, IDirectFB*,
                                  u32 channelIndex) {
    auto* p = new TestPlugin{};
    p->channelIndex = channelIndex;
    p->streamType = TypeOf(*attributes);
    p->head.Delete = &Delete;
    p->head.SetRenderAttributes = &SetRenderAttributes;
    p->head.Parse = &Parse;
    p->head.Render = &Render;
    p->head.streamAttributes = *attributes;
    const bool half = p->streamType == 3;
    p->head.surfaceDescription.flags =
        static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    p->head.surfaceDescription.width = half ? 960 : 1920;
    p->head.surfaceDescription.height = half ? 540 : 1080;
    p->head.surfaceDescription.pixelformat = DSPF_LUT8;
    Journal().created();
    return &p->head;
}

}  // namespace msttest
