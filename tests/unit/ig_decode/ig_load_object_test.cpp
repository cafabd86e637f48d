// Loading object definitions into a view's object records: a new object's
// surface holds its decoded pixels (the platform's decoder or, when it
// fails, ours), only the next version of the same size updates it, and ids
// and the view's pixel budget are kept.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "decoder/standin_graphics.h"
#include "ig_decode/render/ig_render.h"
#include "ig_rig.h"
#include "ig_segments.h"
#include "recorders/log_capture.h"

namespace {

using igseg::Bytes;

// Run-length code of a width x height object of one colour (not 0): one
// byte a pixel, each line ended by 00 00.
Bytes Plain(u16 width, u16 height, u8 colour) {
    Bytes code;
    for (u16 y = 0; y < height; ++y) {
        code.insert(code.end(), width, colour);
        code.insert(code.end(), {0, 0});
    }
    return code;
}

class IgLoadObject : public ::testing::Test {
protected:
    void SetUp() override {
        ig_ = rig_.run();
        ASSERT_NE(ig_, nullptr);
        parser_ = ig_->parsers[0];
    }
    void TearDown() override { standin::graphics::FailRleDecodes(false); }

    // The segment is read where the parse task reads it: in the view's ring,
    // which the platform's decoder reads in place.
    u32 load(u16 id, u8 version, u16 width, u16 height, u8 colour) {
        const Bytes body = igseg::ObjectBody(id, version, width, height, Plain(width, height, colour));
        std::copy(body.begin(), body.end(), parser_->ring + 1);
        return IGLoadObject(ig_, parser_->ring + 1, static_cast<u32>(body.size()), false);
    }
    // Every pixel of object `id`, row by row.
    std::vector<u8> pixels(u16 id) {
        const tag_Object_Definition_Segment& o = parser_->objects[id];
        std::vector<u8> out;
        void* data = nullptr;
        int pitch = 0;
        if (!o.surface || o.surface->Lock(o.surface, DSLF_READ, &data, &pitch) != DFB_OK) return out;
        for (u32 y = 0; y < o.height; ++y)
            for (u32 x = 0; x < o.width; ++x) out.push_back(static_cast<const u8*>(data)[y * pitch + x]);
        o.surface->Unlock(o.surface);
        return out;
    }

    IgRig rig_;
    tag_IGInfo* ig_ = nullptr;
    tag_IGPARSE* parser_ = nullptr;
};

TEST_F(IgLoadObject, NewObjectsAreDecodedByThePlatformOrOurDecoder) {
    for (const bool platformFails : {false, true}) {
        SCOPED_TRACE(platformFails ? "software" : "platform");
        standin::graphics::FailRleDecodes(platformFails);
        LogCapture log;
        const u16 id = platformFails ? 2 : 1;
        const u32 inUse = parser_->pixelBytesInUse;
        ASSERT_EQ(load(id, 0, 6, 3, 9), IG_STATUS_OK);
        const tag_Object_Definition_Segment& o = parser_->objects[id];
        EXPECT_EQ(o.present, 1);
        EXPECT_EQ(o.width, 6);
        EXPECT_EQ(o.height, 3);
        EXPECT_EQ(pixels(id), std::vector<u8>(18, 9));
        EXPECT_EQ(parser_->pixelBytesInUse, inUse + 18);
        EXPECT_EQ(log.contains("IGLoadObject(): Failed RLE HW decode, object id " + std::to_string(id)),
                  platformFails);
        EXPECT_EQ(log.contains("IGLoadObject(): RLE SW decode succeeded"), platformFails);
    }
}

TEST_F(IgLoadObject, OnlyTheNextVersionOfTheSameSizeUpdatesAnObject) {
    struct Step {
        const char* what;
        u8 version;
        u16 width, height;
        u8 colour;
        u32 result;
        u8 shownColour;  // what the object holds after
    };
    const std::vector<Step> steps = {
        {"first load", 254, 4, 2, 1, IG_STATUS_OK, 1},
        {"same version", 254, 4, 2, 2, IG_STATUS_OK, 1},
        {"next version", 255, 4, 2, 3, IG_STATUS_OK, 3},
        {"a version further on", 1, 4, 2, 4, IG_STATUS_OK, 3},
        {"0 after 255", 0, 4, 2, 5, IG_STATUS_OK, 5},
        {"next version of another size", 1, 8, 2, 6, IG_STATUS_FAILURE, 5},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        EXPECT_EQ(load(7, s.version, s.width, s.height, s.colour), s.result);
        EXPECT_EQ(parser_->objects[7].width, 4);
        EXPECT_EQ(pixels(7), std::vector<u8>(8, s.shownColour));
    }
    EXPECT_EQ(parser_->pixelBytesInUse, 8u) << "updates take no more of the budget";
}

TEST_F(IgLoadObject, IdsAndThePixelBudgetAreKept) {
    LogCapture log;
    EXPECT_EQ(load(4095, 0, 1, 1, 1), IG_STATUS_OK);
    EXPECT_EQ(parser_->objects[4095].present, 1);
    EXPECT_EQ(load(4096, 0, 1, 1, 1), IG_STATUS_FAILURE);
    EXPECT_TRUE(log.contains("IGLoadObject(): Invalid Object id 4096\n"));

    // Objects are refused one by one once the view's pixels would pass 16 MiB.
    parser_->pixelBytesInUse = kIgObjectPixelBudget - 4;
    EXPECT_EQ(load(10, 0, 5, 1, 1), IG_STATUS_FAILURE);
    EXPECT_TRUE(
        log.contains("Discarding image 10, buffer used is " + std::to_string(kIgObjectPixelBudget - 4)));
    EXPECT_EQ(parser_->objects[10].present, 0);
    EXPECT_EQ(load(11, 0, 4, 1, 1), IG_STATUS_OK);
    EXPECT_EQ(parser_->pixelBytesInUse, kIgObjectPixelBudget);
    EXPECT_EQ(load(12, 0, 1, 1, 1), IG_STATUS_FAILURE);
    EXPECT_EQ(parser_->objects[4095].present, 1) << "earlier objects stay";
}

TEST_F(IgLoadObject, NothingIsLoadedWhileStoppedOrWithoutASurface) {
    LogCapture log;
    EXPECT_EQ(load(3, 0, 0, 0, 1), IG_STATUS_FAILURE) << "an object of no pixels";
    EXPECT_TRUE(log.contains("IGLoadObject(): Failed to Create LUT8 Surface"));
    EXPECT_EQ(parser_->objects[3].present, 0);
    EXPECT_EQ(parser_->objects[3].surface, nullptr);
    ASSERT_EQ(IGStop(ig_), IG_STATUS_OK);
    EXPECT_EQ(load(4, 0, 2, 2, 1), IG_STATUS_OK);
    EXPECT_EQ(parser_->objects[4].present, 0);
}

}  // namespace
