// The side-file renderer brought up as its parser task brings it up: DirectFB
// and the sub-picture layer as the presentation engine opens them, the box's
// fonts below a temporary root, a handle with the renderer's defaults and
// the standard font set. Off-screen surfaces draw the same text apart, with
// fonts of the same description, for pixel comparisons with the layer.
// Taking the rig down checks that no font, surface or allocation is left.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/graphics_dfb_map.h"
#include "decoder/standin_graphics.h"
#include "externalst/Source/ExternalST_multilang.h"
#include "pe/pe_app/pe_app.h"
#include "rigs/graphics_layer_rig.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"
#include "utf16_units.h"

namespace extst_test {

inline constexpr int kWidth = 1920;
inline constexpr int kHeight = 1080;
inline constexpr int kFontHeight = 55;

// A picture as 0xAARRGGBB words, rows top to bottom.
struct Pixels {
    std::vector<u32> argb;
    u32 at(int x, int y) const { return argb[static_cast<size_t>(y) * kWidth + static_cast<size_t>(x)]; }
    bool operator==(const Pixels&) const = default;
};

// Where ink lies: x1, y1 exclusive; empty when x0 == x1.
struct InkBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x0 >= x1 || y0 >= y1; }
    bool operator==(const InkBox&) const = default;
};

inline std::ostream& operator<<(std::ostream& o, const InkBox& b) {
    return o << "[" << b.x0 << "," << b.y0 << " - " << b.x1 << "," << b.y1 << ")";
}

// The ink (alpha above 0) inside a rectangle of the picture.
inline InkBox InkIn(const Pixels& p, int x0 = 0, int y0 = 0, int x1 = kWidth, int y1 = kHeight) {
    InkBox b{kWidth, kHeight, 0, 0};
    for (int y = std::max(0, y0); y < std::min(kHeight, y1); ++y)
        for (int x = std::max(0, x0); x < std::min(kWidth, x1); ++x)
            if (p.at(x, y) >> 24) {
                b.x0 = std::min(b.x0, x);
                b.y0 = std::min(b.y0, y);
                b.x1 = std::max(b.x1, x + 1);
                b.y1 = std::max(b.y1, y + 1);
            }
    return b.x1 == 0 ? InkBox{} : b;
}

class RenderRig {
public:
    RenderRig() : layer_(bdvd_dfb_ext_layer_subpicture, standin::graphics::kSubpictureLayerId) {
        LinkBoxFonts();
        fontsBefore_ = standin::graphics::LiveObjects().fonts;
        dfb = layer_.dfb;
        pDfb = dfb;
        dfb_spu_graphics_layer = layer_.extLayer;
        gpstExtSubFB = dfb;
        std::strcpy(handle.acFontName, "none");
        handle.ui32FontSize = 0;
        EXPECT_EQ(ExternalSTRenderInit(&handle), 0);
        EXPECT_NE(WexaSPSurface, nullptr);
        EXPECT_NE(WexaSPSurface1, nullptr);
        handle.i32PosX = EXTST_DEFAULT_POS_X;
        handle.i32PosY = EXTST_DEFAULT_POS_Y;
    }
    ~RenderRig() {
        for (IDirectFBFont* f : apartFonts_) f->Release(f);
        if (apart_) {
            apart_->SetFont(apart_, nullptr);
            apart_->Release(apart_);
        }
        EXPECT_EQ(ExternalSTRenderUninit(), 0);
        EXPECT_EQ(ExternalDeleteUniTables(), 0);
        EXPECT_EQ(WexaSPSurface, nullptr);
        EXPECT_EQ(WexaSPLayer, nullptr);
        EXPECT_EQ(standin::graphics::LiveObjects().fonts, fontsBefore_) << "fonts left";
        gpstExtSubFB = nullptr;
        dfb_spu_graphics_layer = nullptr;
        pDfb = nullptr;
    }
    RenderRig(const RenderRig&) = delete;
    RenderRig& operator=(const RenderRig&) = delete;

    // What the layer shows.
    Pixels shown() const {
        standin::graphics::LayerPixels p;
        EXPECT_TRUE(standin::graphics::ReadLayerPixels(bdvd_dfb_ext_layer_subpicture, 1, &p));
        return Pixels{std::move(p.argb)};
    }
    u32 flips() const { return standin::graphics::Layer(bdvd_dfb_ext_layer_subpicture).flips; }

    // A font of the box made apart from the renderer's, as the player names it.
    IDirectFBFont* font(const char* name, DFBFontAttributes attributes = DFFA_NONE) {
        DFBFontDescription d{};
        d.flags = static_cast<DFBFontDescriptionFlags>(DFDESC_HEIGHT | DFDESC_ATTRIBUTES);
        d.height = kFontHeight;
        d.attributes = attributes;
        IDirectFBFont* f = nullptr;
        EXPECT_EQ(dfb->CreateFont(dfb, BoxFontPath(name).c_str(), &d, &f), DFB_OK) << name;
        if (f) apartFonts_.push_back(f);
        return f;
    }

    // A clear off-screen surface of the layer's size and format to draw apart on.
    IDirectFBSurface* apart() {
        if (!apart_) {
            DFBSurfaceDescription d{};
            d.flags =
                static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
            d.width = kWidth;
            d.height = kHeight;
            d.pixelformat = DSPF_ARGB;
            EXPECT_EQ(dfb->CreateSurface(dfb, &d, &apart_), DFB_OK);
        }
        apart_->SetColor(apart_, 0, 0, 0, 0);
        apart_->FillRectangle(apart_, 0, 0, kWidth, kHeight);
        return apart_;
    }
    Pixels apartPixels() const {
        Pixels p;
        p.argb.resize(static_cast<size_t>(kWidth) * kHeight);
        void* data = nullptr;
        int pitch = 0;
        EXPECT_EQ(apart_->Lock(apart_, DSLF_READ, &data, &pitch), DFB_OK);
        if (!data) return p;
        for (int y = 0; y < kHeight; ++y)
            std::memcpy(&p.argb[static_cast<size_t>(y) * kWidth], static_cast<const u8*>(data) + y * pitch,
                        kWidth * 4);
        apart_->Unlock(apart_);
        return p;
    }
    // A string drawn apart as the renderer draws a line of bytes.
    Pixels stringApart(IDirectFBFont* f, const std::string& utf8, int x, int y, u8 r = 255, u8 g = 255,
                       u8 b = 255, DFBSurfaceTextFlags flags = DSTF_CENTER) {
        IDirectFBSurface* s = apart();
        s->SetFont(s, f);
        s->SetColor(s, r, g, b, 255);
        s->DrawString(s, utf8.c_str(), static_cast<int>(utf8.size()), x, y, flags);
        return apartPixels();
    }

    IDirectFB* dfb = nullptr;
    tagEXTERNALST_INFO handle{};

private:
    TempRoot root_{"extst_render"};
    GraphicsLayerRig layer_;
    u32 fontsBefore_ = 0;
    IDirectFBSurface* apart_ = nullptr;
    std::vector<IDirectFBFont*> apartFonts_;
};

// A UTF-16 text of code units in either byte order.
inline std::vector<u8> Utf16(const std::u16string& units, bool bigEndian) {
    const std::string bytes = extst_units::Utf16Bytes(units, bigEndian);
    return {bytes.begin(), bytes.end()};
}

}  // namespace extst_test
