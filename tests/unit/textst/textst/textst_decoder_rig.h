// A text-subtitle module handle built by hand around one of the writer's
// streams, for the decoder's tests: DirectFB with its dummy system, a module
// palette of distinct colours, the pool and its lock from the OS layer, the
// preload buffer filled with the stream's PES packets, the dialog style set
// read with the segment readers, the clip's two fonts read into memory, and
// the decoder itself. Taking the rig down checks that nothing of the OS layer
// or the graphics is left.
#pragma once

#include <directfb.h>
#include <gtest/gtest.h>
#include <iconv.h>

#include <memory>
#include <string>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"
#include "os/os.h"
#include "recorders/os_leak_check.h"
#include "textst/textst_decoder_internal.h"
#include "fixtures/textst_stream.h"

namespace textst_rig {

// Distinct colours, so that DirectFB's palette search finds each index again.
inline DFBColor EntryColour(u32 i) {
    // DFBColor lists alpha first, so entry 0 is fully transparent and the others opaque. Red
    // equals the index, which alone keeps the entries distinct: entry 200 becomes alpha 255, red
    // 200, green 55, blue 100.
    return {static_cast<u8>(i ? 255 : 0), static_cast<u8>(i), static_cast<u8>(255 - i),
            static_cast<u8>(i / 2)};
}

inline const char* SourceEncoding(int charCode) {
    static const char* kNames[] = {nullptr,  "UTF-8",   "UTF-16BE", "MS_KANJI",
                                   "EUC-KR", "GB18030", "CN-GB",    "BIG-5"};
    // Codes outside 1 to 7 give null, and the Rig constructor then opens no converter. Code 1 is
    // UTF-8 and still gets one.
    return charCode >= 1 && charCode <= 7 ? kNames[charCode] : nullptr;
}

// The inked rectangle of a region bitmap: pixels other than the background index.
struct Ink {
    int left = 0, top = 0, right = -1, bottom = -1;  // inclusive; right < left when none
    bool any() const { return right >= left; }
};

// A region bitmap's indices, row by row.
struct Pixels {
    int width = 0, height = 0;
    std::vector<u8> index;
    // Rows are stored without padding, so the offset uses the width and not the surface's pitch.
    // The caller keeps x and y inside the bitmap; nothing is checked here.
    u8 at(int x, int y) const { return index[static_cast<std::size_t>(y) * width + x]; }
    // Columns run from x0 up to but not including x1, and a negative x1 stands for the full width.
    // Rows are not restricted.
    Ink ink(u8 background, int x0 = 0, int x1 = -1) const {
        // The box starts inside out, so the first inked pixel sets all four sides. With no ink,
        // left stays at the width and right at -1, and any() is false.
        Ink k{width, height, -1, -1};
        if (x1 < 0) x1 = width;
        for (int y = 0; y < height; ++y)
            for (int x = x0; x < x1; ++x)
                if (at(x, y) != background) {
                    k.left = std::min(k.left, x);
                    k.right = std::max(k.right, x);
                    k.top = std::min(k.top, y);
                    k.bottom = std::max(k.bottom, y);
                }
        return k;
    }
    int count(u8 value) const { return static_cast<int>(std::count(index.begin(), index.end(), value)); }
};

inline Pixels Read(IDirectFBSurface* s) {
    Pixels p;
    EXPECT_EQ(s->GetSize(s, &p.width, &p.height), DFB_OK);
    void* data = nullptr;
    int pitch = 0;
    if (s->Lock(s, DSLF_READ, &data, &pitch) != DFB_OK) {
        ADD_FAILURE() << "cannot lock a region bitmap";
        return p;
    }
    for (int y = 0; y < p.height; ++y) {
        // The pitch can exceed the width, so each row is found by pitch but only width bytes are
        // copied. That leaves padding out of index, and two bitmaps can be compared as whole
        // vectors.
        const u8* row = static_cast<const u8*>(data) + static_cast<std::ptrdiff_t>(y) * pitch;
        p.index.insert(p.index.end(), row, row + p.width);
    }
    s->Unlock(s);
    return p;
}

class Rig {
public:
    // A negative charCode takes the code from the stream's description. The leak count is read
    // before DirectFB opens, as the baseline for the destructor's comparison.
    explicit Rig(const std::string& stream, int charCode = -1)
        : leaksBefore_(standin::graphics::LeaksFound()) {
        using namespace textst_fixture;
        dfb = bdvd_dfb_ext_open(256);
        if (!dfb) {
            ADD_FAILURE() << "DirectFB did not open";
            return;
        }
        info = std::make_unique<tag_TextSTInfo>();
        info->dfb = dfb;
        info->userStyle = kTextSTNoUserStyle;
        DFBColor colours[kTextSTPaletteEntries];
        for (u32 i = 0; i < kTextSTPaletteEntries; ++i) colours[i] = EntryColour(i);
        DFBPaletteDescription pd{};
        pd.flags = static_cast<DFBPaletteDescriptionFlags>(DPDESC_SIZE | DPDESC_ENTRIES);
        pd.size = kTextSTPaletteEntries;
        pd.entries = colours;
        EXPECT_EQ(dfb->CreatePalette(dfb, &pd, &info->palette), DFB_OK);
        info->pool = OS_CreateMemPool(poolArea_.data(), kTextSTPoolBytes, sizeof(tag_TextSTCompInfo));
        info->poolLock = OS_SemBCreate(0, 1);
        info->drawLock = OS_SemBCreate(0, 1);

        const std::vector<uint8_t> pes = CollectPes(ReadFile(Dir() + "/" + stream + ".m2ts"));
        // The buffer gets its full size once and is not resized later, because info keeps a raw
        // pointer into it. The packets must fit in kTextSTBufferBytes; collectedBytes tells how
        // much of the buffer they fill.
        buffer_.assign(kTextSTBufferBytes, 0);
        std::copy(pes.begin(), pes.end(), buffer_.begin());
        info->streamBuffer = buffer_.data();
        info->collectedBytes = static_cast<u32>(pes.size());
        const std::span<const u8> bytes = TextSTCollected(info.get());
        // The style set has to be read first: its counts size the two style tables, and the region
        // style reader takes it as input.
        EXPECT_EQ(textstReadDSS(bytes, dss_), 0);
        regionStyles_.resize(dss_.numberOfRegionStyles);
        userStyles_.resize(dss_.numberOfRegionStyles);
        for (u8 i = 0; i < dss_.numberOfRegionStyles; ++i) {
            userStyles_[i].resize(dss_.numberOfUserStyles);
            EXPECT_EQ(textstReadRegionStyle(bytes, dss_, i, regionStyles_[i], userStyles_[i].data()), 0);
        }
        // The set points at the rig's own table, so a change made through style() is what later
        // parsing and rendering see. The table must keep its size from here on.
        dss_.regionStyles = regionStyles_.data();
        info->dss = &dss_;
        info->dssLoaded = 1;
        EXPECT_EQ(textstReadDPSCount(bytes, info->numberOfDialogs), 0);

        for (const char* name : {"00000", "00001"}) {
            // Growing fonts_ moves the inner vectors but not their heap data, so the pointer
            // stored for the first font stays valid when the second is added.
            fonts_.push_back(ReadFile(AuxdataRoot() + "/BDMV/AUXDATA/" + name + ".otf"));
            info->fonts[info->fontCount++] = {fonts_.back().data(), static_cast<u32>(fonts_.back().size())};
        }
        if (charCode < 0) charCode = Describe(stream).charCode;
        if (const char* from = SourceEncoding(charCode)) {
            info->converter = iconv_open("UTF-8//TRANSLIT", from);
            EXPECT_NE(info->converter, reinterpret_cast<iconv_t>(-1)) << from;
        }
        // The decoder comes last, once the handle has its palette, pool, locks, stream, styles,
        // fonts and converter.
        EXPECT_EQ(TextSTDecoderCreate(info.get()), 0);
    }

    ~Rig() {
        if (info) {
            // The decoder goes first, while the handle's resources still exist. The call takes no
            // handle and the tests reach the state through one global pointer, so rigs should live
            // one after another, not side by side.
            EXPECT_EQ(TextSTDecoderDelete(), 0);
            for (auto& c : comps_) ReleaseBitmaps(*c);
            // iconv_open reports failure as -1 and not as null, so both values mean there is
            // nothing to close.
            if (info->converter && info->converter != reinterpret_cast<iconv_t>(-1))
                iconv_close(info->converter);
            OS_SemDelete(info->drawLock);
            OS_SemDelete(info->poolLock);
            OS_DeleteMemPool(info->pool);
            if (info->palette) info->palette->Release(info->palette);
        }
        if (dfb) bdvd_dfb_ext_close();
        // Surfaces are compared with the baseline, so a leak from an earlier test is not blamed on
        // this one. The check has to follow the releases above.
        EXPECT_EQ(standin::graphics::LeaksFound().surfaces, leaksBefore_.surfaces) << "surfaces left";
        osLeaks_.expectNothingLeft();
    }
    // The handle points into this object's own members, such as the pool area and the style set,
    // so a copy would refer to the original's storage.
    Rig(const Rig&) = delete;
    Rig& operator=(const Rig&) = delete;

    tag_TextSTRegionStyle& style(u8 i) { return regionStyles_.at(i); }
    tag_TextSTUserStyle& userStyle(u8 region, u8 user) { return userStyles_.at(region).at(user); }

    // Dialog `index` parsed into a composition of the rig's, with bitmaps of
    // its regions' sizes; null (with a failure) when it does not parse.
    tag_TextSTCompInfo* parse(u32 index) {
        // The composition is stored before parsing, so the destructor releases its bitmaps on
        // every path. Holding it by unique_ptr keeps the returned pointer valid while comps_
        // grows, until the rig ends.
        comps_.push_back(std::make_unique<tag_TextSTCompInfo>());
        tag_TextSTCompInfo* c = comps_.back().get();
        if (textstdecoderParseDPS(info.get(), index, c) != 0) {
            ADD_FAILURE() << "dialog " << index << " does not parse";
            return nullptr;
        }
        for (u8 r = 0; r < c->numberOfRegions && r < kTextSTMaxRegions; ++r) {
            const tag_TextSTRegionStyle& rs = regionStyles_.at(c->regionStyle[r]);
            DFBSurfaceDescription d{};
            d.flags =
                static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
            d.width = rs.regionWidth;
            d.height = rs.regionHeight;
            // One byte per pixel, the palette index itself, which is what Read() copies out.
            d.pixelformat = DSPF_LUT8;
            EXPECT_EQ(dfb->CreateSurface(dfb, &d, &c->regionBitmaps[r]), DFB_OK);
        }
        return c;
    }

    // Parsed and rendered; the pixels of each region.
    std::vector<Pixels> render(u32 index) {
        // Each call parses the dialog afresh with new bitmaps, so style changes made between two
        // calls take effect. A dialog that does not parse gives an empty vector.
        tag_TextSTCompInfo* c = parse(index);
        std::vector<Pixels> out;
        if (!c) return out;
        EXPECT_EQ(TextSTDecoderDPSRender(info.get(), c), 0) << "dialog " << index;
        for (u8 r = 0; r < c->numberOfRegions; ++r) out.push_back(Read(c->regionBitmaps[r]));
        return out;
    }

    // A font as the decoder makes it for these values, for the tests' own measurements.
    struct Font {
        IDirectFBFont* font = nullptr;
        ~Font() {
            if (font) font->Release(font);
        }
        // This is the text's advance width, not its inked width, which is why the tests allow a
        // few pixels for bearings.
        int width(const std::string& s) const {
            int w = 0;
            font->GetStringWidth(font, s.data(), static_cast<int>(s.size()), &w);
            return w;
        }
        int height() const {
            int a = 0, d = 0;
            font->GetAscender(font, &a);
            font->GetDescender(font, &d);
            // DirectFB gives the descender as a negative number below the baseline, so subtracting
            // adds it: 30 and -8 make 38.
            return a - d;
        }
    };
    // The id indexes the two loaded fonts. The result must be destroyed before the rig, whose
    // destructor closes DirectFB; declaring it after the rig is enough.
    std::unique_ptr<Font> font(u8 id, u8 size, bool bold = false) {
        auto f = std::make_unique<Font>();
        DFBFontDescription d{};
        d.flags = static_cast<DFBFontDescriptionFlags>(DFDESC_ATTRIBUTES | DFDESC_HEIGHT);
        d.height = size;
        d.attributes = static_cast<DFBFontAttributes>(DFFA_MONOCHROME | (bold ? DFFA_STYLE_BOLD : 0));
        EXPECT_EQ(bdvd_dfb_ext_create_memory_font(dfb, fonts_.at(id).data(),
                                                  static_cast<u32>(fonts_.at(id).size()), &d, &f->font),
                  DFB_OK);
        return f;
    }

    IDirectFB* dfb = nullptr;
    std::unique_ptr<tag_TextSTInfo> info;

private:
    static void ReleaseBitmaps(tag_TextSTCompInfo& c) {
        // Taking the pointer by reference lets it be cleared after the release, so a second call
        // does nothing.
        for (IDirectFBSurface*& b : c.regionBitmaps) {
            if (b) b->Release(b);
            b = nullptr;
        }
    }

    // Constructed before the constructor's body creates the pool and the locks, and asked at the
    // very end of the destructor's body.
    OsLeakCheck osLeaks_;
    standin::graphics::Leaks leaksBefore_;
    alignas(8) std::array<u8, kTextSTPoolBytes> poolArea_{};
    std::vector<u8> buffer_;
    tag_TextSTDSS dss_{};
    std::vector<tag_TextSTRegionStyle> regionStyles_;
    std::vector<std::vector<tag_TextSTUserStyle>> userStyles_;
    std::vector<std::vector<uint8_t>> fonts_;
    std::vector<std::unique_ptr<tag_TextSTCompInfo>> comps_;
};

}  // namespace textst_rig
