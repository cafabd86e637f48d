// A running PG decoder whose object slots and compositions a test fills by
// hand, and what its planes then hold: the indices drawn (back buffer), the
// plane palettes and the regions flipped.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <ostream>
#include <vector>

#include "recorders/flip_log.h"
#include "fixtures/lut8_surface.h"
#include "pg_rig.h"

class PgRenderRig : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_EQ(rig_.create(&pg_, 1), PG_STATUS_OK);
        run(0);
    }
    void TearDown() override {
        if (!pg_) return;
        for (tag_PGPlane* plane : pg_->planes) {
            if (plane && FlipLog::Original()) plane->surface->Flip = FlipLog::Original();
        }
        FlipLog::Original() = nullptr;
        EXPECT_EQ(PGStop(pg_), PG_STATUS_OK);
        for (tag_PresentationCompositionSegment*& c : unrendered_) (void)ReleasePCS(pg_, c);
        EXPECT_EQ(PGDelete(pg_), PG_STATUS_OK);
    }

    // (Re)starts the decoder in 1- or 2-plane mode and lets the flip of the
    // cleared planes go by.
    void run(u8 twoPlane) {
        if (pg_->state == PG_STATE_RUNNING) {
            ASSERT_EQ(PGStop(pg_), PG_STATUS_OK);
        }
        ASSERT_EQ(PGRun(pg_, twoPlane), PG_STATUS_OK);
        OS_TaskDelayMsec(5);
    }

    // Records the flips of both planes from now on.
    void recordFlips() {
        FlipLog::Flips().clear();
        for (tag_PGPlane* plane : pg_->planes) {
            FlipLog::Original() = plane->surface->Flip;
            plane->surface->Flip = FlipLog::Record;
        }
    }

    // An object slot of the view, its surface made as the parser makes it:
    // width x height pixels, each `index`, or each its column's index when
    // `columns` is set.
    void load(u32 view, u16 id, u16 width, u16 height, u8 index, bool columns = false) {
        DFBSurfaceDescription d{};
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
        d.width = width;
        d.height = height;
        d.pixelformat = DSPF_LUT8;
        tag_ObjectDefinitionSegment& slot = pg_->parsers[view]->objects[id];
        ASSERT_EQ(PGGraphicsCreateLUT8Surface(pg_, &d, &slot, view), PG_STATUS_OK);
        const int pitch = FillLut8(slot.surface, width, height, index, columns);
        slot.width = width;
        slot.height = height;
        slot.pitch = static_cast<u32>(pitch);
        slot.loaded = 1;
    }

    static tag_CompositionObject Object(u16 id, u16 x, u16 y, bool forced = false) {
        tag_CompositionObject o{};
        o.objectId = id;
        o.x = x;
        o.y = y;
        o.forced = forced ? 1 : 0;
        return o;
    }
    static tag_CompositionObject Cropped(u16 id, u16 x, u16 y, u16 cropX, u16 cropY, u16 cropW, u16 cropH) {
        tag_CompositionObject o = Object(id, x, y);
        o.cropped = 1;
        o.cropX = cropX;
        o.cropY = cropY;
        o.cropWidth = cropW;
        o.cropHeight = cropH;
        return o;
    }

    // A composition as the parser builds it (freed by the decoder once
    // rendered, by the rig otherwise).
    tag_PresentationCompositionSegment* composition(const std::vector<tag_CompositionObject>& objects,
                                                    u8 paletteId = 0, bool paletteUpdate = false) {
        auto* c = static_cast<tag_PresentationCompositionSegment*>(
            OS_MemAlloc(sizeof(tag_PresentationCompositionSegment)));
        *c = tag_PresentationCompositionSegment{};
        c->videoWidth = 1920;
        c->videoHeight = 1080;
        c->paletteId = paletteId;
        c->paletteUpdate = paletteUpdate ? 1 : 0;
        c->objectCount = static_cast<u8>(objects.size());
        if (!objects.empty()) {
            c->objects = static_cast<tag_CompositionObject*>(
                OS_MemAlloc(static_cast<u32>(objects.size() * sizeof(tag_CompositionObject))));
            std::memcpy(c->objects, objects.data(), objects.size() * sizeof(tag_CompositionObject));
        }
        for (const tag_CompositionObject& o : objects) c->forced |= o.forced;
        unrendered_.push_back(c);
        return c;
    }

    // RenderPCS as the parse task calls it: under the render and blit locks.
    u32 render(tag_PresentationCompositionSegment* base,
               tag_PresentationCompositionSegment* dependent = nullptr) {
        tag_PresentationCompositionSegment* pair[2] = {base, dependent};
        for (auto* c : pair) std::erase(unrendered_, c);
        OS_SemTakeTrack(pg_->renderLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        OS_SemTakeTrack(pg_->blitLock, OS_WAIT_FOREVER, __FILE__, __LINE__);
        const u32 result = RenderPCS(pg_, pair);
        OS_SemGive(pg_->blitLock);
        OS_SemGive(pg_->renderLock);
        return result;
    }

    // What the view's plane holds at (x, y): the drawn index, before any flip.
    u8 at(u32 view, int x, int y) { return Lut8At(pg_->planes[view]->surface, x, y); }
    // Pixels of the rectangle holding the index.
    int count(u32 view, int x0, int y0, int x1, int y1, u8 index) {
        return Lut8Count(pg_->planes[view]->surface, x0, y0, x1, y1, index);
    }
    // The colour the view's plane palette gives an index.
    DFBColor colour(u32 view, u8 index) { return PaletteColour(pg_->planes[view]->surface, index); }
    void setPlaneEntry(u32 view, u8 index, DFBColor c) {
        IDirectFBSurface* s = pg_->planes[view]->surface;
        IDirectFBPalette* palette = nullptr;
        ASSERT_EQ(s->GetPalette(s, &palette), DFB_OK);
        EXPECT_EQ(palette->SetEntries(palette, &c, 1, index), DFB_OK);
        palette->Release(palette);
    }
    void setEntry(u8 paletteId, u8 index, u8 a, u8 r, u8 g, u8 b) {
        u8* e = pg_->palettes[paletteId].entries[index];
        e[0] = a, e[1] = r, e[2] = g, e[3] = b;
    }

    PgRig rig_;
    LogCapture log_;
    tag_PGInfo* pg_ = nullptr;
    std::vector<tag_PresentationCompositionSegment*> unrendered_;
};
