// A zeroed decoder record over the graphics rig with the renderer set up, and
// a writer of the two run-length fields of a unit, for the renderer's tests.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "os/os.h"
#include "rigs/spu_graphics_rig.h"
#include "spu/spu_decoder.h"
#include "spu/spu_render/spu_render.h"

// Codes of one field, nibble by nibble; each line starts on a byte.
class FieldWriter {
public:
    void nibble(u32 v) {
        if (half_)
            bytes_.back() |= static_cast<u8>(v & 0xF);
        else
            bytes_.push_back(static_cast<u8>((v & 0xF) << 4));
        half_ = !half_;
    }
    // A run of 1..255 pixels in its shortest code: 4, 8, 12 or 16 bits.
    void run(u32 length, u32 value) {
        const u32 v = length << 2 | value;
        const u32 nibbles = length < 4 ? 1 : length < 16 ? 2 : length < 64 ? 3 : 4;
        for (u32 i = nibbles; i-- > 0;) nibble(v >> (4 * i));
    }
    // The rest of the line in one value: 16 bits, run length 0.
    void toLineEnd(u32 value) { run16(0, value); }
    void run16(u32 length, u32 value) {
        const u32 v = length << 2 | value;
        for (u32 i = 4; i-- > 0;) nibble(v >> (4 * i));
    }
    void endLine() { half_ = false; }
    const std::vector<u8>& bytes() const { return bytes_; }

private:
    std::vector<u8> bytes_;
    bool half_ = false;
};

// Grey levels of the test palette: entry i is (Y 16 i + 8, Cr 128, Cb 128),
// which the full-range conversion keeps as grey 16 i + 8.
inline u32 Grey(u32 index, u32 alpha) {
    const u32 g = 16 * index + 8;
    return alpha << 24 | g << 16 | g << 8 | g;
}

class SpuRenderTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(rig_.up());
        buffer_.assign(kSpuBufferSize, 0);
        d_->buffer = buffer_.data();
        d_->lineWidthLimit = kSpuStandardLineLimit;
        d_->displayState = SPU_DISPLAY_NONE;
        d_->lineControl[0].word = kSpuLineEnd;
        ASSERT_EQ(SPURenderHwInit(d_.get()), 0);
        u8 palette[16 * 3];
        for (u32 i = 0; i < 16; ++i) {
            palette[3 * i] = static_cast<u8>(16 * i + 8);
            palette[3 * i + 1] = 128;
            palette[3 * i + 2] = 128;
        }
        ASSERT_EQ(SPURenderSetPalette(d_.get(), palette, sizeof palette), 0);
        SPURenderSetColor(d_.get(), 0x3210);     // pixel value p takes palette entry p
        SPURenderSetContrast(d_.get(), 0xFFFF);  // all opaque
    }
    void TearDown() override {
        EXPECT_EQ(SPURenderHwUninit(), 0);
        rig_.down();
    }

    // Puts the two fields into the unit buffer as the decoder would have
    // found them, with the display area.
    void loadUnit(const FieldWriter& top, const FieldWriter& bottom, u32 x, u32 y, u32 w, u32 h) {
        constexpr u32 kHeader = 4;
        d_->topFieldOffset = kHeader;
        std::copy(top.bytes().begin(), top.bytes().end(), buffer_.begin() + kHeader);
        d_->bottomFieldOffset = kHeader + static_cast<u32>(top.bytes().size());
        std::copy(bottom.bytes().begin(), bottom.bytes().end(), buffer_.begin() + d_->bottomFieldOffset);
        d_->dcsqOffset = d_->bottomFieldOffset + static_cast<u32>(bottom.bytes().size());
        d_->unitSize = d_->dcsqOffset + 8;
        setArea(x, y, w, h);
    }
    void setArea(u32 x, u32 y, u32 w, u32 h) {
        d_->area[0] = x;
        d_->area[1] = y;
        d_->area[2] = w;
        d_->area[3] = h;
    }
    // A unit whose every line is one value.
    void loadUniform(u32 value, u32 x, u32 y, u32 w, u32 h) {
        FieldWriter top, bottom;
        for (u32 row = 0; row < h; ++row) {
            FieldWriter& f = row % 2 == 0 ? top : bottom;
            f.toLineEnd(value);
            f.endLine();
        }
        loadUnit(top, bottom, x, y, w, h);
    }
    // Decodes and draws; then lets the flip timer run.
    void decodeAndDraw() {
        ASSERT_EQ(SPURenderRLEDecodePxd(d_.get()), 0);
        ASSERT_EQ(SPURenderDraw(d_.get()), 0);
        settle();
    }
    // As the decoder's start command does after a draw.
    void markShown() {
        d_->displayState = SPU_DISPLAY_DRAWN;
        for (int i = 0; i < 4; ++i) d_->shownArea[i] = d_->area[i];
    }
    static void settle() { OS_TaskDelay(10); }
    // Clears the whole layer, as if the last unit had covered it.
    void clearLayer() {
        setArea(0, 0, kSpuLayerWidth, kSpuLayerHeight);
        markShown();
        ASSERT_EQ(SPURenderErase(d_.get()), 0);
        d_->displayState = SPU_DISPLAY_NONE;
        settle();
    }

    SpuGraphicsRig rig_;
    std::unique_ptr<_tagSPU_DECODER> d_ = std::make_unique<_tagSPU_DECODER>();
    std::vector<u8> buffer_;
};
