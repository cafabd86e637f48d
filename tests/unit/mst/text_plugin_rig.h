// A text plug-in of the file-subtitle manager driven through its head alone,
// as the manager drives it: DirectFB with the sub-picture layer, a channel
// surface of the plug-in's description, a palette, frame atoms carrying a
// frame record; each drawn frame is blitted onto the layer as the manager
// shows it, and read back from there. The box's fonts and the layout's own
// are linked below the player's root where the render attributes name them.
// Taking the rig down checks that no surface, font, atom or allocation is
// left.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "decoder/batom.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/graphics_dfb_map.h"
#include "decoder/standin_batom.h"
#include "decoder/standin_graphics.h"
#include "mst/mst_plugin.h"
#include "mst/mst_text.h"
#include "rigs/graphics_layer_rig.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"

namespace mst_test {

// fonts-dejavu-core: on every machine the build's packages are installed on.
inline const char* const kDejaVu = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
inline const char* const kDejaVuBold = "/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf";
// The layout's font, linked below the root by the rig: it has a glyph for
// U+FFFD, which the box's Latin fonts lack.
inline const char* const kFontPath = "/usr/local/share/fonts/dejavu.ttf";
// A box font, as the player names it.
inline const char* const kArialPath = "/usr/local/share/fonts/arial.ttf";
inline constexpr int kFontHeight = 40;

// One packet record: four unused bytes, a 24-bit length, the tag, the value.
inline std::string Record(u8 tag, const std::string& value) {
    const u32 n = static_cast<u32>(value.size());
    std::string r(4, '\x55');
    r += static_cast<char>(n >> 16);
    r += static_cast<char>(n >> 8);
    r += static_cast<char>(n);
    r += static_cast<char>(tag);
    return r + value;
}
inline std::string Duration(u32 ms) {
    return Record(kMstTextRecordDuration,
                  std::string{static_cast<char>(ms >> 24), static_cast<char>(ms >> 16),
                              static_cast<char>(ms >> 8), static_cast<char>(ms)});
}

inline _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES StreamAttributes(u32 type, u32 key0, u32 key1) {
    _tagPE_ISTREAMCTRL_SUBTITLE_ATTRIBUTES a{};
    a.subtitleType = type;
    const u32 key[2] = {key0, key1};
    std::memcpy(a.subtitleSetup, key, sizeof key);
    return a;
}

inline u32 Argb(const u8 (&c)[4]) { return u32{c[0]} << 24 | u32{c[1]} << 16 | u32{c[2]} << 8 | c[3]; }

// A font entry of a file below the root, monochrome (so that every inked
// pixel is the text colour), with distinct opaque colours.
inline PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES FileEntry(u32 key0, u32 key1, const char* path, u8 shade,
                                                        u32 vertical = 10, u32 horizontal = 24) {
    PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES e{};
    e.key[0] = key0;
    e.key[1] = key1;
    const u8 text[4] = {255, 250, 240, shade}, box[4] = {255, 20, shade, 200};
    std::memcpy(e.textColour, text, 4);
    std::memcpy(e.boxColour, box, 4);
    dfbmap::FontDescriptionField d{};
    d.description.flags = static_cast<DFBFontDescriptionFlags>(DFDESC_HEIGHT | DFDESC_ATTRIBUTES);
    d.description.height = kFontHeight;
    d.description.attributes =
        static_cast<DFBFontAttributes>(dfbmap::kPlatformFontMonochrome);  // the platform's bits
    std::memcpy(e.fontDescription, d.bytes, sizeof d.bytes);
    e.boxVerticalPadding = vertical;
    e.boxHorizontalPadding = horizontal;
    e.fontType = PE_ICONFIGURE_SUBTITLE_FONT_FILE;
    e.fontLocation = path;
    return e;
}

struct Box {
    int x0, y0, x1, y1;  // x1, y1 exclusive
    bool contains(int x, int y) const { return x >= x0 && x < x1 && y >= y0 && y < y1; }
};

struct LineBoxes {
    Box box;  // the padded box
    Box ink;  // where the font says the line's ink lies
};

class TextPluginRig {
public:
    TextPluginRig() : layer_(bdvd_dfb_ext_layer_subpicture, standin::graphics::kSubpictureLayerId) {
        LinkBoxFonts();
        fontsBefore_ = standin::graphics::LiveObjects().fonts;
        atomsBefore_ = standin::batom::LiveObjects();
        std::error_code e;
        std::filesystem::create_symlink(kDejaVu, root_.host(kFontPath), e);
        EXPECT_TRUE(std::filesystem::exists(kDejaVu)) << kDejaVu << " is missing: install the Debian package "
                                                      << "fonts-dejavu-core (bash scripts/deps.sh)";
        dfb = layer_.dfb;
        if (layer_.layer) {
            EXPECT_EQ(layer_.layer->GetSurface(layer_.layer, &layerSurface_), DFB_OK);
        }
        if (dfb) {
            EXPECT_EQ(dfb->CreatePalette(dfb, nullptr, &palette_), DFB_OK);
        }
        factory_ = batom_factory_create(&bkni_alloc, 64);
        EXPECT_NE(factory_, nullptr);
    }
    ~TextPluginRig() {
        for (batom_t a : frames_) batom_release(a);
        if (plugin) plugin->Delete(plugin);
        if (channel_) channel_->Release(channel_);
        if (palette_) palette_->Release(palette_);
        if (layerSurface_) layerSurface_->Release(layerSurface_);
        if (factory_) batom_factory_destroy(factory_);
        EXPECT_EQ(standin::graphics::LiveObjects().fonts, fontsBefore_) << "fonts left";
        EXPECT_EQ(standin::batom::LiveObjects(), atomsBefore_) << "atoms left";
    }
    TextPluginRig(const TextPluginRig&) = delete;
    TextPluginRig& operator=(const TextPluginRig&) = delete;

    // A frame atom over the packet as the manager makes it: start from the PES.
    batom_t frame(const std::string& packet, u32 start = 90000) {
        packets_.push_back(std::make_unique<std::string>(packet));
        MST_FRAME_RECORD r{};
        r.start = start;
        r.end = MST_NO_TIME;
        const batom_user user{nullptr, sizeof r};
        batom_t a = batom_from_range(factory_, packets_.back()->data(), packets_.back()->size(), &user, &r);
        EXPECT_NE(a, nullptr);
        if (a) frames_.push_back(a);
        return a;
    }
    static MST_FRAME_RECORD& record(batom_t frame) { return *MstFrameRecord(frame); }
    // The frame and the bytes under it go, as when the manager drops it and
    // the packet goes back to its channel.
    void drop(batom_t frame) {
        for (std::size_t i = 0; i < frames_.size(); ++i)
            if (frames_[i] == frame) {
                batom_release(frame);
                frames_.erase(frames_.begin() + static_cast<std::ptrdiff_t>(i));
                packets_.erase(packets_.begin() + static_cast<std::ptrdiff_t>(i));
                return;
            }
        ADD_FAILURE() << "no such frame";
    }

    // Clear, render, show: what the manager does for a frame of the active stream.
    u32 draw(batom_t frame) {
        if (!channel_) {
            EXPECT_EQ(dfb->CreateSurface(dfb, &plugin->surfaceDescription, &channel_), DFB_OK);
            if (!channel_) return MST_STATUS_REFUSED;
        }
        channel_->Clear(channel_, 0, 0, 0, 0);
        const u32 r = plugin->Render(plugin, channel_, palette_, frame);
        layerSurface_->Clear(layerSurface_, 0, 0, 0, 0);
        if (r == MST_STATUS_OK) {
            EXPECT_EQ(layerSurface_->SetBlittingFlags(layerSurface_, plugin->blittingFlags), DFB_OK);
            EXPECT_EQ(layerSurface_->StretchBlit(layerSurface_, channel_, &plugin->sourceRect,
                                                 &plugin->destinationRect),
                      DFB_OK);
        }
        layerSurface_->Flip(layerSurface_, nullptr, DSFLIP_NONE);
        return r;
    }

    standin::graphics::LayerPixels shown() const {
        standin::graphics::LayerPixels px;
        EXPECT_TRUE(standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &px));
        return px;
    }
    // For a look at what a failing case drew.
    void keepPng(const std::string& name) const {
        const std::string path = ::testing::TempDir() + "mst_" + name + ".png";
        if (standin::graphics::WriteLayerPng(bdvd_dfb_ext_layer_subpicture, 1, path))
            ADD_FAILURE() << "the layer is in " << path;
    }

    // Where the lines (top to bottom, as UTF-8 DirectFB is given) lie by the
    // font's own metrics: each line's ink centred on its pen at
    // (1920 - width) / 2, the last one's ink ending at 945 (7/8 of 1080);
    // each box the ink grown by the padding, half of it above and left; the
    // boxes stacked without a gap.
    std::vector<LineBoxes> expectedBoxes(const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& entry,
                                         const std::vector<std::string>& lines) {
        IDirectFBFont* font = metricsFont(entry);
        std::vector<LineBoxes> out(lines.size());
        int inkBottom = 945;
        const int vp = static_cast<int>(entry.boxVerticalPadding),
                  hp = static_cast<int>(entry.boxHorizontalPadding);
        for (std::size_t i = lines.size(); i-- > 0;) {
            DFBRectangle ink{0, 0, 0, 0};
            if (!lines[i].empty()) {
                EXPECT_EQ(font->GetStringExtents(font, lines[i].data(), static_cast<int>(lines[i].size()),
                                                 nullptr, &ink),
                          DFB_OK);
            }
            const int left = (1920 - ink.w) / 2 + ink.x, top = inkBottom - ink.h;
            out[i].ink = {left, top, left + ink.w, inkBottom};
            out[i].box = {left - hp / 2, top - vp / 2, left - hp / 2 + ink.w + hp, top - vp / 2 + ink.h + vp};
            inkBottom = top - vp;
        }
        font->Release(font);
        return out;
    }

    // The layer shows exactly these boxes: the box colour in them but for
    // ink in the text colour, only inside the line's ink rectangle, and
    // transparency everywhere else.
    void expectShown(const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& entry,
                     const std::vector<std::string>& lines, const std::string& name) {
        const std::vector<LineBoxes> boxes = expectedBoxes(entry, lines);
        const standin::graphics::LayerPixels px = shown();
        ASSERT_EQ(px.width, 1920u);
        ASSERT_EQ(px.height, 1080u);
        const u32 ink = Argb(entry.textColour), boxColour = Argb(entry.boxColour);
        std::vector<int> inked(boxes.size(), 0);
        int wrong = 0;
        // Glyph pixels may reach one pixel past the extents DirectFB gives.
        const auto nearInk = [](const Box& k, int x, int y) {
            return x >= k.x0 - 1 && x <= k.x1 && y >= k.y0 - 1 && y <= k.y1;
        };
        for (u32 y = 0; y < px.height; ++y)
            for (u32 x = 0; x < px.width; ++x) {
                const u32 p = px.at(x, y);
                const int xi = static_cast<int>(x), yi = static_cast<int>(y);
                int inBox = -1, atInk = -1;
                for (std::size_t i = 0; i < boxes.size(); ++i) {
                    if (inBox < 0 && boxes[i].box.contains(xi, yi)) inBox = static_cast<int>(i);
                    if (atInk < 0 && nearInk(boxes[i].ink, xi, yi)) atInk = static_cast<int>(i);
                }
                bool ok = false;
                if (p == ink) {
                    ok = atInk >= 0;
                    if (ok) ++inked[static_cast<std::size_t>(atInk)];
                } else if (p == boxColour) {
                    ok = inBox >= 0;
                } else {
                    ok = p == 0 && inBox < 0;
                }
                if (!ok && ++wrong <= 5)
                    ADD_FAILURE() << "pixel " << x << "," << y << " is " << std::hex << p << std::dec
                                  << " (box " << inBox << ", ink " << atInk << ")";
            }
        for (std::size_t i = 0; i < boxes.size(); ++i) {
            const Box& b = boxes[i].box;
            if (b.x1 <= b.x0 || b.y1 <= b.y0) continue;
            const auto filled = [&](int x, int y) {
                const u32 p = px.at(static_cast<u32>(x), static_cast<u32>(y));
                return p == boxColour || p == ink;
            };
            const bool corners = filled(b.x0, b.y0) && filled(b.x1 - 1, b.y1 - 1);
            if (!corners) ++wrong;
            EXPECT_TRUE(corners) << "line " << i << ": no box at its corners";
            if ((inked[i] > 0) != !lines[i].empty()) ++wrong;
            EXPECT_EQ(inked[i] > 0, !lines[i].empty()) << "line " << i << " \"" << lines[i] << "\"";
        }
        if (wrong) keepPng(name);
    }

    IDirectFB* dfb = nullptr;
    MST_DECODER_PLUGIN* plugin = nullptr;

private:
    IDirectFBFont* metricsFont(const PE_ICONFIGURE_SUBTITLE_FONT_ATTRIBUTES& entry) {
        dfbmap::FontDescriptionField d{};
        std::memcpy(d.bytes, entry.fontDescription, sizeof d.bytes);
        d.description.attributes = DFFA_MONOCHROME;
        IDirectFBFont* font = nullptr;
        if (entry.fontType == PE_ICONFIGURE_SUBTITLE_FONT_IN_MEMORY) {
            EXPECT_EQ(bdvd_dfb_ext_create_memory_font(dfb, entry.fontLocation, entry.fontDataSize,
                                                      &d.description, &font),
                      DFB_OK);
            return font;
        }
        const std::string path = root_.host(static_cast<const char*>(entry.fontLocation));
        EXPECT_EQ(dfb->CreateFont(dfb, path.c_str(), &d.description, &font), DFB_OK) << path;
        return font;
    }

    TempRoot root_{"mst_text"};
    GraphicsLayerRig layer_;
    IDirectFBSurface* layerSurface_ = nullptr;
    IDirectFBSurface* channel_ = nullptr;
    IDirectFBPalette* palette_ = nullptr;
    batom_factory* factory_ = nullptr;
    u32 fontsBefore_ = 0;
    standin::batom::Live atomsBefore_;
    std::vector<std::unique_ptr<std::string>> packets_;
    std::vector<batom_t> frames_;
};

}  // namespace mst_test
