// PG segments built by hand for the parser's tests, and a running decoder
// whose parse task decodes what the test feeds it, on the virtual clock.
#pragma once

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "pg_rig.h"

namespace seg {

using pes::Bytes;

inline Bytes U16(u32 v) { return {static_cast<u8>(v >> 8), static_cast<u8>(v)}; }

struct Object {
    u16 id = 0;
    u8 window = 0;
    u8 flags = 0;  // 0x80 cropped, 0x40 forced
    u16 x = 0, y = 0;
    u16 cropX = 0, cropY = 0, cropWidth = 0, cropHeight = 0;
};

inline Bytes Composition(u8 state, const std::vector<Object>& objects, u8 paletteId = 0,
                         bool paletteOnly = false, u16 width = 1920, u16 height = 1080) {
    Bytes b = U16(width);
    pes::Append(b, U16(height));
    pes::Append(b, {0x10, 0, 1, static_cast<u8>(state << 6), static_cast<u8>(paletteOnly ? 0x80 : 0),
                    paletteId, static_cast<u8>(objects.size())});
    for (const Object& o : objects) {
        pes::Append(b, U16(o.id));
        pes::Append(b, {o.window, o.flags});
        pes::Append(b, U16(o.x));
        pes::Append(b, U16(o.y));
        if (o.flags & 0x80)
            for (u16 v : {o.cropX, o.cropY, o.cropWidth, o.cropHeight}) pes::Append(b, U16(v));
    }
    return pes::Segment(kPgSegmentComposition, b);
}

// Lines of one colour, in the run-length code.
inline Bytes SolidCode(u16 width, u16 height, u8 colour) {
    Bytes code;
    for (u16 y = 0; y < height; ++y) {
        pes::Append(code, {0x00, static_cast<u8>(0xC0 | width >> 8), static_cast<u8>(width), colour});
        pes::Append(code, {0x00, 0x00});
    }
    return code;
}

// One whole object in one segment; `dataLength` < 0: the right one.
inline Bytes ObjectDefinition(u16 id, u8 version, u16 width, u16 height, const Bytes& code,
                              int dataLength = -1) {
    const u32 length = dataLength >= 0 ? static_cast<u32>(dataLength) : static_cast<u32>(code.size() + 4);
    Bytes b = U16(id);
    pes::Append(b, {version, 0xC0, static_cast<u8>(length >> 16), static_cast<u8>(length >> 8),
                    static_cast<u8>(length)});
    pes::Append(b, U16(width));
    pes::Append(b, U16(height));
    pes::Append(b, code);
    return pes::Segment(kPgSegmentObject, b);
}

struct Entry {
    u8 id, y, cr, cb, t;
};
inline Bytes PaletteDefinition(u8 id, u8 version, const std::vector<Entry>& entries) {
    Bytes b = {id, version};
    for (const Entry& e : entries) pes::Append(b, {e.id, e.y, e.cr, e.cb, e.t});
    return pes::Segment(kPgSegmentPalette, b);
}

struct Window {
    u8 id;
    u16 x, y, width, height;
};
inline Bytes WindowDefinition(const std::vector<Window>& windows) {
    Bytes b = {static_cast<u8>(windows.size())};
    for (const Window& w : windows) {
        b.push_back(w.id);
        for (u16 v : {w.x, w.y, w.width, w.height}) pes::Append(b, U16(v));
    }
    return pes::Segment(kPgSegmentWindow, b);
}

inline Bytes End() { return pes::Segment(kPgSegmentEnd, {}); }

inline Bytes Join(std::initializer_list<Bytes> parts) {
    Bytes all;
    for (const Bytes& p : parts) pes::Append(all, p);
    return all;
}

}  // namespace seg

inline pes::Bytes ReadFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    EXPECT_TRUE(in) << "cannot read " << path;
    return pes::Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// A running decoder fed PES packets; its parse tasks decode them on the
// virtual clock, and `at` moves the presentation time.
class PgParse : public ::testing::Test {
protected:
    void start(u8 twoPlane = 0, bool software = true) {
        if (software) env_.set("pg_sw", "");
        ASSERT_EQ(rig_.create(&pg_, twoPlane), PG_STATUS_OK);
        ASSERT_EQ(PGRun(pg_, twoPlane), PG_STATUS_OK);
        ASSERT_EQ(PGShowHide(pg_, PG_SHOW), PG_STATUS_OK);
        at(1000);
    }
    void TearDown() override {
        if (!pg_) return;
        EXPECT_EQ(PGStop(pg_), PG_STATUS_OK);
        EXPECT_EQ(PGDelete(pg_), PG_STATUS_OK);
    }
    // One packet of the given segments; the parse task runs until it waits.
    void feed(const pes::Bytes& segments, int pts = -1, int dts = -1, u32 view = 0) {
        pes::Header h;
        h.pts = pts;
        h.dts = dts;
        h.stuffing = pts < 0 ? 1 : 0;  // a header data length of 0 is malformed
        feedRaw(pes::Packet(segments, h), view);
    }
    void feedRaw(const pes::Bytes& bytes, u32 view = 0) {
        ASSERT_EQ(PGAddData(pg_, bytes.data(), static_cast<u32>(bytes.size()), view), PG_STATUS_OK);
        settle();
    }
    void at(u32 time) {
        ASSERT_EQ(PGUpdateTimeStamp(pg_, time, 0), PG_STATUS_OK);
        settle();
    }
    static void settle() { OS_TaskDelayMsec(2); }
    tag_ObjectDefinitionSegment& slot(u32 id, u32 view = 0) { return pg_->parsers[view]->objects[id]; }
    u32 entry(u32 palette, u32 index) const {
        u32 v;
        std::memcpy(&v, pg_->palettes[palette].entries[index], 4);
        return v;
    }

    EnvSwitches env_;
    PgRig rig_;
    LogCapture log_;
    tag_PGInfo* pg_ = nullptr;
};
