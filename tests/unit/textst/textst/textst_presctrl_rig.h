// A module handle built by hand for the presentation controller's tests:
// DirectFB with the text-subtitle (PG) layer opened as stream control opens
// it, its view surfaces, the module palette, the pool and the two locks from
// the OS layer, a dialog style set of two region styles and a controller
// made on it. Compositions come from the pool with region bitmaps filled by
// the test. Taking the rig down checks that every composition and bitmap
// went back and nothing of the OS layer or the graphics is left.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "fixtures/media_files.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "fixtures/png_file.h"
#include "textst/textst_presctrl.h"

namespace presctrl {

namespace gfx = standin::graphics;

// Opaque colours of the module palette at the inks the tests draw with.
constexpr u8 kInkA = 1;
constexpr u8 kInkB = 2;
constexpr DFBColor kRed{255, 255, 0, 0};
constexpr DFBColor kGreen{255, 0, 255, 0};
constexpr u32 Rgba(const DFBColor& c) {
    return static_cast<u32>(c.r) << 24 | static_cast<u32>(c.g) << 16 | static_cast<u32>(c.b) << 8 | c.a;
}

struct Box {
    int x = 0, y = 0, w = 0, h = 0;
    bool operator==(const Box&) const = default;
};
inline std::ostream& operator<<(std::ostream& os, const Box& b) {
    return os << "{" << b.x << "," << b.y << " " << b.w << "x" << b.h << "}";
}

// The bounding box of the pixels of one colour; empty when there are none.
inline Box BoxOf(const pngfile::Rgba& picture, u32 rgba) {
    int x1 = INT32_MAX, y1 = INT32_MAX, x2 = -1, y2 = -1;
    for (u32 y = 0; y < picture.height; ++y) {
        for (u32 x = 0; x < picture.width; ++x) {
            if (picture.pixels[static_cast<std::size_t>(y) * picture.width + x] == rgba) {
                x1 = std::min<int>(x1, x);
                y1 = std::min<int>(y1, y);
                x2 = std::max<int>(x2, x);
                y2 = std::max<int>(y2, y);
            }
        }
    }
    return x2 < 0 ? Box{} : Box{x1, y1, x2 - x1 + 1, y2 - y1 + 1};
}

// Region styles 0 and 1 sit at these positions; user style 0 moves regions
// right by 30 and up by 40.
constexpr int kRegion0X = 100, kRegion0Y = 900;
constexpr int kRegion1X = 1000, kRegion1Y = 100;

class Rig {
public:
    explicit Rig(bool stereo = false) : leaksBefore_(gfx::LeaksFound()) {
        dfb = bdvd_dfb_ext_open(256);
        extLayer_ = dfb ? bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg) : nullptr;
        if (extLayer_ && dfb->GetDisplayLayer(dfb, gfx::kPgLayerId, &layer_) != DFB_OK) layer_ = nullptr;
        EXPECT_NE(layer_, nullptr) << "the text-subtitle layer did not open";
        if (!layer_) return;
        layer_->SetCooperativeLevel(layer_, DLSCL_ADMINISTRATIVE);
        // Double-buffered, as a graphics plane is shown: what is drawn shows at the flip.
        DFBDisplayLayerConfig config{};
        config.flags = DLCONF_BUFFERMODE;
        config.buffermode = DLBM_BACKVIDEO;
        EXPECT_EQ(layer_->SetConfiguration(layer_, &config), DFB_OK);
        EXPECT_EQ(bdvd_dfb_ext_layer_get_view_surface(layer_, 1, &info.firstView), 0);
        if (stereo) {
            EXPECT_EQ(bdvd_dfb_ext_layer_get_view_surface(layer_, 2, &info.secondView), 0);
        }
        DFBColor zeroed[kTextSTPaletteEntries] = {};
        zeroed[kInkA] = kRed;
        zeroed[kInkB] = kGreen;
        DFBPaletteDescription description{};
        description.flags = static_cast<DFBPaletteDescriptionFlags>(DPDESC_SIZE | DPDESC_ENTRIES);
        description.size = kTextSTPaletteEntries;
        description.entries = zeroed;
        EXPECT_EQ(dfb->CreatePalette(dfb, &description, &info.palette), DFB_OK);
        info.pool =
            OS_CreateMemPool(area_.data(), static_cast<u32>(area_.size()), sizeof(tag_TextSTCompInfo));
        info.poolLock = OS_SemBCreate(0, 1);
        info.drawLock = OS_SemBCreate(0, 1);
        info.dfb = dfb;
        info.layer = layer_;
        info.planeWidth = 1920;
        info.planeHeight = 1080;
        info.stereoscopic = stereo ? 1 : 0;
        info.userStyle = kTextSTNoUserStyle;
        info.showMode = TEXTST_SHOW_ALL;
        info.currentTime = kTextSTNoTime;
        info.nextDialogStart = kTextSTNoTime;
        info.shownDialogEnd = kTextSTNoTime;
        userStyles_[0].regionHorizontalDelta = 30;
        userStyles_[0].regionVerticalDirection = 1;
        userStyles_[0].regionVerticalDelta = 40;
        styles_[0].regionHorizontalPosition = kRegion0X;
        styles_[0].regionVerticalPosition = kRegion0Y;
        styles_[0].userStyles = userStyles_.data();
        styles_[1].regionStyleId = 1;
        styles_[1].regionHorizontalPosition = kRegion1X;
        styles_[1].regionVerticalPosition = kRegion1Y;
        styles_[1].userStyles = userStyles_.data() + 1;
        dss_.numberOfRegionStyles = 2;
        dss_.numberOfUserStyles = 1;
        dss_.regionStyles = styles_.data();
        info.dss = &dss_;
        info.dssLoaded = 1;
        blocks = FreeBlocks();
        EXPECT_EQ(TextSTPresCtrlCreate(&info), 0);
    }
    ~Rig() {
        // As the module's deletion does: the shown composition first, under
        // the draw lock, since the task may still be recording it.
        if (info.drawLock) OS_SemTakeTrack(info.drawLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (info.shownComposition) {
            EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(info.shownComposition), 0);
        }
        info.shownComposition = nullptr;
        if (info.drawLock) OS_SemGive(info.drawLock);
        (void)TextSTPresCtrlDelete();
        EXPECT_EQ(FreeBlocks(), blocks) << "compositions not given back";
        EXPECT_EQ(info.bitmapBytes, 0u) << "bitmap bytes not given back";
        if (info.drawLock) OS_SemDelete(info.drawLock);
        if (info.poolLock) OS_SemDelete(info.poolLock);
        if (info.pool) OS_DeleteMemPool(info.pool);
        if (info.palette) info.palette->Release(info.palette);
        for (IDirectFBSurface* view : {info.firstView, info.secondView})
            if (view) view->Release(view);
        if (layer_) layer_->Release(layer_);
        if (extLayer_) bdvd_dfb_ext_layer_close(extLayer_);
        if (dfb) bdvd_dfb_ext_close();
        const gfx::Leaks now = gfx::LeaksFound();
        EXPECT_EQ(now.surfaces, leaksBefore_.surfaces) << "surfaces left";
        osLeaks_.expectNothingLeft();
    }
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    // Blocks the pool can still hand out.
    u32 FreeBlocks() {
        std::vector<void*> taken;
        OS_SemTakeTrack(info.poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        while (void* b = OS_MemPoolAlloc(info.pool, sizeof(tag_TextSTCompInfo))) taken.push_back(b);
        for (void* b : taken) OS_MemPoolFree(info.pool, b);
        OS_SemGive(info.poolLock);
        return static_cast<u32>(taken.size());
    }

    struct Region {
        u8 style = 0;
        u8 forced = 0;
        int w = 200, h = 50;
        u8 ink = kInkA;
        u8 offsetDirection = 0;
        u32 offsetValue = 0;
    };
    // A composition from the pool whose region bitmaps are filled with their
    // inks, as the decoder hands them over (its palette copied in).
    tag_TextSTCompInfo* Comp(std::vector<Region> regions, u32 startPts = 9000, u32 endPts = 18000) {
        OS_SemTakeTrack(info.poolLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        auto* comp = static_cast<tag_TextSTCompInfo*>(OS_MemPoolAlloc(info.pool, sizeof(tag_TextSTCompInfo)));
        EXPECT_NE(comp, nullptr) << "the pool is empty";
        if (!comp) {
            OS_SemGive(info.poolLock);
            return nullptr;
        }
        std::memset(comp, 0, sizeof *comp);
        comp->startPts = startPts;
        comp->endPts = endPts;
        comp->numberOfRegions = static_cast<u8>(regions.size());
        for (std::size_t r = 0; r < regions.size() && r < kTextSTMaxRegions; ++r) {
            const Region& in = regions[r];
            comp->regionStyle[r] = in.style;
            comp->forced[r] = in.forced;
            comp->offsetDirection[r] = in.offsetDirection;
            comp->offsetValue[r] = in.offsetValue;
            comp->regionBitmaps[r] = Bitmap(in.w, in.h, in.ink);
            info.bitmapBytes += static_cast<u32>(in.w * in.h);
        }
        OS_SemGive(info.poolLock);
        return comp;
    }

    // What view 1 or 2 shows.
    pngfile::Rgba Plane(u32 view = 1) {
        const std::string path = media::Scratch().path() + "/textst_presctrl_plane.png";
        EXPECT_TRUE(gfx::WriteLayerPng(bdvd_dfb_ext_layer_pg, view, path));
        return pngfile::Read(path);
    }
    u32 Flips() const { return gfx::Layer(bdvd_dfb_ext_layer_pg).flips; }

    // As the module erases at an end time: under the draw lock.
    void EraseShown() {
        OS_SemTakeTrack(info.drawLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        if (info.shownComposition) {
            EXPECT_EQ(TextSTPresCtrlErase(1), 0);
            EXPECT_EQ(TextSTPresCtrlReleaseCompInfo(info.shownComposition), 0);
            info.shownComposition = nullptr;
        }
        OS_SemGive(info.drawLock);
    }

    IDirectFB* dfb = nullptr;
    tag_TextSTInfo info{};
    u32 blocks = 0;  // free blocks of the empty pool

private:
    IDirectFBSurface* Bitmap(int w, int h, u8 ink) {
        DFBSurfaceDescription d{};
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
        d.width = w;
        d.height = h;
        d.pixelformat = DSPF_LUT8;
        IDirectFBSurface* s = nullptr;
        EXPECT_EQ(dfb->CreateSurface(dfb, &d, &s), DFB_OK);
        if (!s) return nullptr;
        IDirectFBPalette* own = nullptr;
        DFBColor entries[kTextSTPaletteEntries];
        if (s->GetPalette(s, &own) == DFB_OK) {
            EXPECT_EQ(info.palette->GetEntries(info.palette, entries, kTextSTPaletteEntries, 0), DFB_OK);
            EXPECT_EQ(own->SetEntries(own, entries, kTextSTPaletteEntries, 0), DFB_OK);
            own->Release(own);
        }
        EXPECT_EQ(s->SetColorIndex(s, ink), DFB_OK);
        EXPECT_EQ(s->FillRectangle(s, 0, 0, w, h), DFB_OK);
        return s;
    }

    OsLeakCheck osLeaks_;
    gfx::Leaks leaksBefore_;
    bdvd_dfb_ext_layer* extLayer_ = nullptr;
    IDirectFBDisplayLayer* layer_ = nullptr;
    alignas(std::max_align_t) std::array<u8, kTextSTPoolBytes> area_{};
    std::array<tag_TextSTUserStyle, 2> userStyles_{};
    std::array<tag_TextSTRegionStyle, 2> styles_{};
    tag_TextSTDSS dss_{};
};

}  // namespace presctrl
