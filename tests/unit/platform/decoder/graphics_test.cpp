// The stand-in's graphics over Debian's DirectFB (dummy system): planes drawn
// through the platform layers come out as the PNG files they should, views
// and reconfiguration behave as layer surfaces do, surface managers count
// their heap, graphics memory and its handles, the run-length decoder, clear
// rectangles on the platform task, memory fonts, the constant map, failures
// of DirectFB calls, and a shut-down that leaves nothing.
#include <directfb.h>
#include <gtest/gtest.h>
#include <png.h>

#include <array>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "decoder/bdvd.h"
#include "decoder/bdvd_graphics.h"
#include "decoder/graphics_dfb_map.h"
#include "decoder/standin_graphics.h"
#include "os/os.h"
#include "recorders/log_capture.h"
#include "recorders/os_leak_check.h"
#include "runtime/box_fonts.h"
#include "runtime/temp_root.h"

namespace gfx = standin::graphics;

namespace {

// ---- PNG files read back byte by byte ----------------------------------------

struct PngFile {
    // The defaults matter when a read fails: a width and height of 0 match no picture drawn here,
    // so a test that goes on with a half-filled PngFile still fails its comparisons.
    u32 width = 0;
    u32 height = 0;
    // -1 is no libpng colour type, so a header that was never read cannot pass for a palette or
    // RGBA picture.
    int colorType = -1;
    int bitDepth = 0;
    // One byte a pixel for an 8-bit palette picture and four for RGBA, lines packed without
    // padding: pixel (x, y) of a W wide RGBA picture starts at (y * W + x) * 4.
    std::vector<u8> pixels;                  // rows as stored: indices, or RGBA
    std::vector<std::array<u8, 4>> palette;  // RGBA (alpha 255 past the tRNS entries)
    // Line starts inside pixels, as png_read_image wants them. They sit here and not in ReadPngRaw
    // because a longjmp would skip a local vector's destructor. They hold only while pixels keeps
    // its buffer: moving the struct keeps them right, while a copy's rows still point into the
    // struct it was copied from.
    std::vector<png_bytep> rows;
};

// libpng reports errors by longjmp: nothing with a destructor lives in this frame.
bool ReadPngRaw(const char* path, PngFile* out) {
    // Opened before the setjmp and not assigned again, as are png and info below. Locals changed
    // between setjmp and longjmp would have unspecified values in the error branch, and this
    // branch needs all three to clean up.
    FILE* f = std::fopen(path, "rb");
    if (!f) return false;
    // With no error callbacks given, libpng prints its message and jumps to the buffer set up
    // below, so that buffer must exist before the first call that can fail on the file's contents.
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // The order of the tests counts: png_jmpbuf may only be used on a png that was made. setjmp
    // answers 0 the first time and the reading goes on; a libpng error in a later call comes back
    // here with a non-zero value and takes the branch, so a damaged file ends in false with
    // everything freed, not in an abort.
    if (!png || !info || setjmp(png_jmpbuf(png))) {
        png_destroy_read_struct(&png, &info, nullptr);
        std::fclose(f);
        return false;
    }
    png_init_io(png, f);
    png_read_info(png, info);
    out->width = png_get_image_width(png, info);
    out->height = png_get_image_height(png, info);
    out->colorType = png_get_color_type(png, info);
    out->bitDepth = png_get_bit_depth(png, info);
    png_colorp plte = nullptr;
    int entries = 0;
    // Gives 0 for a picture without a palette, which leaves entries at 0 and out->palette empty.
    // The colours belong to libpng and are copied out before the structs are destroyed.
    if (png_get_PLTE(png, info, &plte, &entries)) {
        out->palette.resize(static_cast<std::size_t>(entries));
        for (int i = 0; i < entries; ++i) out->palette[i] = {plte[i].red, plte[i].green, plte[i].blue, 255};
    }
    png_bytep alpha = nullptr;
    int alphas = 0;
    png_color_16p colour = nullptr;
    // tRNS may list fewer alphas than the palette has colours; the colours after the last one keep
    // the 255 set above. The second bound, i < entries, keeps the loop inside the palette, and
    // with no palette nothing is written at all.
    if (png_get_tRNS(png, info, &alpha, &alphas, &colour))
        for (int i = 0; i < alphas && i < entries; ++i) out->palette[i][3] = alpha[i];
    // No conversion was asked of libpng, so this is the stored line length: 64 bytes for a 64 wide
    // 8-bit palette picture, 192 for a 48 wide RGBA one. pixels has to reach its full size before
    // the line starts are taken, since a later resize could move it.
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    out->pixels.resize(rowBytes * out->height);
    out->rows.resize(out->height);
    for (u32 y = 0; y < out->height; ++y) out->rows[y] = out->pixels.data() + y * rowBytes;
    png_read_image(png, out->rows.data());
    png_read_end(png, nullptr);
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(f);
    return true;
}

// Fails the test with the path when the file cannot be read, but still returns, since an EXPECT
// does not leave the function. What comes back may then be empty, so a test should assert the size
// of pixels or palette before it indexes them.
PngFile ReadPng(const std::string& path) {
    PngFile p;
    EXPECT_TRUE(ReadPngRaw(path.c_str(), &p)) << path;
    return p;
}

// ---- helpers ---------------------------------------------------------------------

constexpr DFBColor kRed{255, 255, 0, 0};  // a, r, g, b
constexpr DFBColor kGreen{255, 0, 255, 0};
constexpr DFBColor kBlue{255, 0, 0, 255};
// All four channels differ, so two swapped channels show up in a comparison, and no colour channel
// is above the alpha, as a premultiplied pixel requires.
constexpr DFBColor kHalf{128, 64, 32, 16};
constexpr DFBColor kClear{0, 0, 0, 0};

// DFBColor lists alpha first, a PNG pixel lists it last: kHalf, {128, 64, 32, 16}, becomes {64,
// 32, 16, 128}.
std::array<u8, 4> Rgba(const DFBColor& c) { return {c.r, c.g, c.b, c.a}; }

// DirectFB reads just the members whose flag is set. A caller that wants one more, as the stereo
// test does with its options, has to add that flag as well or the value is ignored.
DFBDisplayLayerConfig LayerConfig(int w, int h, DFBSurfacePixelFormat format,
                                  DFBDisplayLayerBufferMode mode) {
    DFBDisplayLayerConfig c{};
    // The engine's flags: size, format, surface capabilities and buffer mode.
    c.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT |
                                                      DLCONF_SURFACE_CAPS | DLCONF_BUFFERMODE);
    c.width = w;
    c.height = h;
    c.pixelformat = format;
    c.surface_caps = DSCAPS_PREMULTIPLIED;
    c.buffermode = mode;
    return c;
}

// Reads an indexed surface into w * h packed bytes, one index a pixel. It copies line by line
// because the pitch may be larger than the width, and is meant for DSPF_LUT8 alone: on a four-byte
// format it would return the first quarter of each line.
std::vector<u8> FrontIndices(IDirectFBSurface* s) {
    int w = 0, h = 0;
    s->GetSize(s, &w, &h);
    void* data = nullptr;
    int pitch = 0;
    std::vector<u8> out;
    // A surface that cannot be locked gives an empty vector, which differs from any expected
    // picture, so the caller's comparison reports it.
    if (s->Lock(s, DSLF_READ, &data, &pitch) != DFB_OK) return out;
    for (int y = 0; y < h; ++y)
        out.insert(out.end(), static_cast<u8*>(data) + y * pitch, static_cast<u8*>(data) + y * pitch + w);
    s->Unlock(s);
    return out;
}

// The path depends on the name alone, not on the test or the process. The names used by the tests
// here all differ, which keeps tests run side by side off each other's files; a new test needs a
// name of its own.
std::string TempPath(const std::string& name) {
    return (std::filesystem::temp_directory_path() / ("metanav-gfx-" + name)).string();
}

// Brings the platform and DirectFB up for each test and, after it, demands that all is gone. A
// test therefore has to release each surface, palette, font and layer interface it was given, and
// close its layers, before it returns; otherwise TearDown fails it even though its own checks
// passed.
class GraphicsTest : public ::testing::Test {
protected:
    void SetUp() override {
        gfx::FailRleDecodes(false);
        // Made before bdvd_init and asked after bdvd_uninit, so what the platform creates in
        // between is covered. It also comes before the first ASSERT, so TearDown finds it set even
        // when SetUp stopped early.
        leaks_ = std::make_unique<OsLeakCheck>();
        ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
        dfb_ = bdvd_dfb_ext_open(256);
        ASSERT_NE(dfb_, nullptr);
    }
    void TearDown() override {
        // A test may have closed DirectFB itself, and SetUp may have stopped before opening it, so
        // the close depends on what is open now. It has to come before bdvd_uninit, which reports
        // a DirectFB that was left open.
        if (gfx::LiveObjects().directfb) bdvd_dfb_ext_close();
        bdvd_uninit();
        leaks_->expectNothingLeft();
        const gfx::Live live = gfx::LiveObjects();
        EXPECT_FALSE(live.directfb);
        EXPECT_FALSE(live.task);
        EXPECT_EQ(live.surfaces, 0u);
        EXPECT_EQ(live.layers, 0u);
        // A path whose file was never written does no harm: remove answers false for a missing
        // file and does not throw.
        for (const std::string& f : files_) std::filesystem::remove(f);
    }

    // The path is noted before anything is written to it, so the file is removed even when the
    // test stops halfway. The result is a copy, because a reference into files_ could dangle after
    // the next push_back.
    std::string Png(const std::string& name) {
        files_.push_back(TempPath(name));
        return files_.back();
    }

    // Goes from the platform's layer to DirectFB's interface of the same layer by way of its id.
    // The administrative level is needed because DirectFB refuses SetConfiguration at the default
    // shared level. The caller owns the returned reference and must release it. The checks are
    // EXPECTs, as a function with a result cannot use ASSERT, so the result may be null.
    IDirectFBDisplayLayer* DirectFBLayer(bdvd_dfb_ext_layer* layer) {
        bdvd_dfb_ext_layer_info info{};
        EXPECT_EQ(bdvd_dfb_ext_layer_get(layer, &info), bdvd_ok);
        IDirectFBDisplayLayer* l = nullptr;
        EXPECT_EQ(dfb_->GetDisplayLayer(dfb_, info.layer_id, &l), DFB_OK);
        if (l) {
            EXPECT_EQ(l->SetCooperativeLevel(l, DLSCL_ADMINISTRATIVE), DFB_OK);
        }
        return l;
    }

    // No capabilities are asked for, so the surface has a single buffer and what is drawn can be
    // read back without a Flip. The caller releases it, and has to check for null, since a failed
    // creation is only recorded here.
    IDirectFBSurface* Surface(int w, int h, DFBSurfacePixelFormat format) {
        DFBSurfaceDescription d{};
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
        d.width = w;
        d.height = h;
        d.pixelformat = format;
        IDirectFBSurface* s = nullptr;
        EXPECT_EQ(dfb_->CreateSurface(dfb_, &d, &s), DFB_OK);
        return s;
    }

public:
    // Public for the table of failing calls below: its functions take a GraphicsTest&, and a test
    // body, being a class derived from this one, could not reach a protected member through a
    // reference to the base.
    IDirectFB* dfb_ = nullptr;

private:
    std::unique_ptr<OsLeakCheck> leaks_;
    std::vector<std::string> files_;
};

// ---- planes drawn through the layers come out as PNG ---------------------------------

TEST_F(GraphicsTest, IndexedPlaneWithPaletteComesOutAsPalettePng) {
    bdvd_dfb_ext_layer* pg = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg);
    ASSERT_NE(pg, nullptr);
    IDirectFBDisplayLayer* layer = DirectFBLayer(pg);
    ASSERT_NE(layer, nullptr);
    constexpr int W = 64, H = 32;
    // With three buffers the drawing lands in one that is not shown. The test relies on this
    // twice: the layer's picture is still all 0 before the Flip, and complete after it.
    const DFBDisplayLayerConfig config = LayerConfig(W, H, DSPF_LUT8, DLBM_TRIPLE);
    ASSERT_EQ(layer->SetConfiguration(layer, &config), DFB_OK);
    IDirectFBSurface* plane = nullptr;
    ASSERT_EQ(layer->GetSurface(layer, &plane), DFB_OK);

    IDirectFBPalette* palette = nullptr;
    ASSERT_EQ(plane->GetPalette(plane, &palette), DFB_OK);
    const DFBColor entries[] = {kRed, kGreen, kBlue, kHalf};
    // The last two arguments are a count and a first index, so the four colours land at 1 to 4:
    // red 1, green 2, blue 3, half 4. Index 0 is left as it was, and 255 becomes the transparent
    // background below.
    ASSERT_EQ(palette->SetEntries(palette, entries, 4, 1), DFB_OK);
    ASSERT_EQ(palette->SetEntries(palette, &kClear, 1, 255), DFB_OK);

    // Background, a filled rectangle, and an object blitted from a surface
    // manager's surface that shares the plane's palette.
    ASSERT_EQ(plane->SetColorIndex(plane, 255), DFB_OK);
    ASSERT_EQ(plane->FillRectangle(plane, 0, 0, W, H), DFB_OK);
    ASSERT_EQ(plane->SetColorIndex(plane, 1), DFB_OK);
    ASSERT_EQ(plane->FillRectangle(plane, 4, 2, 20, 10), DFB_OK);
    bdvd_dfb_surface_manager* manager = nullptr;
    ASSERT_EQ(bdvd_dfb_ext_create_surface_manager(dfb_, 1 << 20, 1024, 0, &manager), DFB_OK);
    DFBColor objectPalette[256];
    DFBSurfaceDescription d{};
    // 0x4F is in the platform's numbering; the map turns it into the flags for capabilities,
    // width, height, pixel format and palette, as GraphicsMap checks further down.
    d.flags = dfbmap::DescriptionFlags(0x4F);
    d.caps = dfbmap::SurfaceCaps(dfbmap::kPlatformCapsObject);
    d.width = 8;
    d.height = 6;
    d.pixelformat = DSPF_LUT8;
    ASSERT_EQ(dfbmap::SetDescriptionPalette(d, palette, objectPalette), DFB_OK);
    IDirectFBSurface* object = nullptr;
    ASSERT_EQ(bdvd_dfb_surface_manager_create_surface(manager, &d, &object), DFB_OK);
    // As the graphics decoders do: one palette object on the plane and its objects.
    ASSERT_EQ(object->SetPalette(object, palette), DFB_OK);
    // The object is 8 x 6 pixels of index 3 with a 4 x 2 patch of index 4 at (2, 2). Blitted to
    // (40, 20), the patch lands on x 42 to 45 and y 22 to 23 of the plane.
    ASSERT_EQ(object->SetColorIndex(object, 3), DFB_OK);
    ASSERT_EQ(object->FillRectangle(object, 0, 0, 8, 6), DFB_OK);
    ASSERT_EQ(object->SetColorIndex(object, 4), DFB_OK);
    ASSERT_EQ(object->FillRectangle(object, 2, 2, 4, 2), DFB_OK);
    ASSERT_EQ(plane->SetBlittingFlags(plane, DSBLIT_NOFX), DFB_OK);
    ASSERT_EQ(plane->Blit(plane, object, nullptr, 40, 20), DFB_OK);

    // Built by hand from the same numbers as the drawing: 255 everywhere, then 1 where the 20 x 10
    // rectangle at (4, 2) lies, x 4 to 23 and y 2 to 11, then the object.
    std::vector<u8> expected(W * H, 255);
    for (int y = 2; y < 12; ++y)
        for (int x = 4; x < 24; ++x) expected[y * W + x] = 1;
    for (int y = 20; y < 26; ++y)
        for (int x = 40; x < 48; ++x) expected[y * W + x] = (y >= 22 && y < 24 && x >= 42 && x < 46) ? 4 : 3;

    // Drawn into the back buffer: nothing shows before the flip.
    const std::string before = Png("before.png");
    ASSERT_TRUE(gfx::WriteLayerPng(bdvd_dfb_ext_layer_pg, 1, before));
    EXPECT_EQ(ReadPng(before).pixels, std::vector<u8>(W * H, 0));

    // A null region flips the whole surface. From here on the drawn buffer is the one a reader
    // gets, both through the plane and through the layer.
    ASSERT_EQ(plane->Flip(plane, nullptr, DSFLIP_NONE), DFB_OK);
    const std::string after = Png("after.png");
    ASSERT_TRUE(gfx::WritePng(plane, after));
    PngFile png = ReadPng(after);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_PALETTE);
    EXPECT_EQ(png.bitDepth, 8);
    EXPECT_EQ(png.width, static_cast<u32>(W));
    EXPECT_EQ(png.height, static_cast<u32>(H));
    EXPECT_EQ(png.pixels, expected);
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_EQ(png.palette[1], Rgba(kRed));
    EXPECT_EQ(png.palette[3], Rgba(kBlue));
    EXPECT_EQ(png.palette[4], Rgba(kHalf));
    EXPECT_EQ(png.palette[255], Rgba(kClear));

    // A palette change shows at once, pixels unchanged.
    ASSERT_EQ(palette->SetEntries(palette, &kGreen, 1, 1), DFB_OK);
    const std::string recoloured = Png("recoloured.png");
    ASSERT_TRUE(gfx::WriteLayerPng(bdvd_dfb_ext_layer_pg, 1, recoloured));
    png = ReadPng(recoloured);
    EXPECT_EQ(png.pixels, expected);
    ASSERT_EQ(png.palette.size(), 256u);
    EXPECT_EQ(png.palette[1], Rgba(kGreen));

    // GetSurface, GetPalette and GetDisplayLayer each handed out a reference, so each has its
    // Release here. The object goes before its manager, which would otherwise log it as still
    // held.
    object->Release(object);
    EXPECT_EQ(bdvd_dfb_surface_manager_release(manager), DFB_OK);
    palette->Release(palette);
    plane->Release(plane);
    layer->Release(layer);
    EXPECT_EQ(bdvd_dfb_ext_layer_close(pg), bdvd_ok);
}

// Objects are drawn with indices that mean something only in the plane's palette, so an indexed
// blit must not translate colours. Two separate palettes that disagree about index 7 make a
// translation visible.
TEST_F(GraphicsTest, IndexedBlitCopiesIndicesWhateverThePalettes) {
    IDirectFBSurface* to = Surface(16, 8, DSPF_LUT8);
    IDirectFBSurface* from = Surface(4, 2, DSPF_LUT8);
    ASSERT_TRUE(to && from);
    IDirectFBPalette* toPalette = nullptr;
    IDirectFBPalette* fromPalette = nullptr;
    ASSERT_EQ(to->GetPalette(to, &toPalette), DFB_OK);
    ASSERT_EQ(from->GetPalette(from, &fromPalette), DFB_OK);
    // Index 7 is red in the source and green in the destination, which has
    // red at 9: a colour match would write 9.
    ASSERT_EQ(fromPalette->SetEntries(fromPalette, &kRed, 1, 7), DFB_OK);
    ASSERT_EQ(toPalette->SetEntries(toPalette, &kGreen, 1, 7), DFB_OK);
    ASSERT_EQ(toPalette->SetEntries(toPalette, &kRed, 1, 9), DFB_OK);
    ASSERT_EQ(from->SetColorIndex(from, 7), DFB_OK);
    ASSERT_EQ(from->FillRectangle(from, 0, 0, 4, 2), DFB_OK);
    ASSERT_EQ(to->SetBlittingFlags(to, DSBLIT_NOFX), DFB_OK);
    ASSERT_EQ(to->Blit(to, from, nullptr, 3, 1), DFB_OK);

    void* pixels = nullptr;
    int pitch = 0;
    ASSERT_EQ(to->Lock(to, DSLF_READ, &pixels, &pitch), DFB_OK);
    // The 4 x 2 source blitted to (3, 1) covers x 3 to 6 and y 1 to 2. The two bytes read are its
    // first and last pixel, found through the pitch because lines may be padded.
    EXPECT_EQ(static_cast<const u8*>(pixels)[1 * pitch + 3], 7);
    EXPECT_EQ(static_cast<const u8*>(pixels)[2 * pitch + 6], 7);
    ASSERT_EQ(to->Unlock(to), DFB_OK);
    IDirectFBPalette* after = nullptr;
    // Asked for again after the blit, to see whether the blit replaced the source's palette. It is
    // one more reference even if it is the same object, so it is released along with the other
    // two.
    ASSERT_EQ(from->GetPalette(from, &after), DFB_OK);
    DFBColor kept{};
    ASSERT_EQ(after->GetEntries(after, &kept, 1, 7), DFB_OK);
    EXPECT_EQ(Rgba(kept), Rgba(kRed)) << "the source keeps its own palette";
    for (IDirectFBPalette* p : {toPalette, fromPalette, after}) p->Release(p);
    from->Release(from);
    to->Release(to);
}

// Three kinds of drawing are checked in one picture: an opaque fill, a fill with alpha that must
// be stored unblended, and an indexed bitmap turned into colours. The finished file then serves as
// input for DirectFB's own PNG loader.
TEST_F(GraphicsTest, ArgbPlaneComesOutAsRgbaPng) {
    bdvd_dfb_ext_layer* sp = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture);
    ASSERT_NE(sp, nullptr);
    IDirectFBDisplayLayer* layer = DirectFBLayer(sp);
    ASSERT_NE(layer, nullptr);
    constexpr int W = 48, H = 24;
    DFBDisplayLayerConfig c{};
    // The buffer mode is left out, so the layer keeps the one it has. The test never flips, and
    // its drawing is expected in the file all the same.
    c.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT);
    c.width = W;
    c.height = H;
    c.pixelformat = DSPF_ARGB;
    ASSERT_EQ(layer->SetConfiguration(layer, &c), DFB_OK);
    IDirectFBSurface* plane = nullptr;
    ASSERT_EQ(layer->GetSurface(layer, &plane), DFB_OK);

    ASSERT_EQ(plane->Clear(plane, 0, 0, 0, 0), DFB_OK);
    // SetColor takes red, green, blue, alpha, while DFBColor starts with alpha; the members are
    // named one by one so that the order cannot slip.
    ASSERT_EQ(plane->SetColor(plane, kRed.r, kRed.g, kRed.b, kRed.a), DFB_OK);
    ASSERT_EQ(plane->FillRectangle(plane, 0, 0, 16, 8), DFB_OK);
    ASSERT_EQ(plane->SetColor(plane, kHalf.r, kHalf.g, kHalf.b, kHalf.a), DFB_OK);
    // Without effects a fill writes its colour as it is. Blended into the cleared plane, the
    // pixels could differ from kHalf, and the comparison below is exact.
    ASSERT_EQ(plane->SetDrawingFlags(plane, DSDRAW_NOFX), DFB_OK);
    ASSERT_EQ(plane->FillRectangle(plane, 30, 0, 10, 4), DFB_OK);
    // An indexed bitmap blitted on an ARGB plane goes through its palette.
    IDirectFBSurface* bitmap = Surface(6, 5, DSPF_LUT8);
    ASSERT_NE(bitmap, nullptr);
    IDirectFBPalette* palette = nullptr;
    ASSERT_EQ(bitmap->GetPalette(bitmap, &palette), DFB_OK);
    ASSERT_EQ(palette->SetEntries(palette, &kBlue, 1, 9), DFB_OK);
    ASSERT_EQ(bitmap->SetColorIndex(bitmap, 9), DFB_OK);
    ASSERT_EQ(bitmap->FillRectangle(bitmap, 0, 0, 6, 5), DFB_OK);
    ASSERT_EQ(plane->SetBlittingFlags(plane, DSBLIT_NOFX), DFB_OK);
    ASSERT_EQ(plane->Blit(plane, bitmap, nullptr, 20, 12), DFB_OK);

    const std::string path = Png("argb.png");
    ASSERT_TRUE(gfx::WriteLayerPng(bdvd_dfb_ext_layer_subpicture, 1, path));
    const PngFile png = ReadPng(path);
    EXPECT_EQ(png.colorType, PNG_COLOR_TYPE_RGB_ALPHA);
    ASSERT_EQ(png.pixels.size(), static_cast<std::size_t>(W * H * 4));
    auto at = [&](int x, int y) {
        const u8* p = &png.pixels[(y * W + x) * 4];
        return std::array<u8, 4>{p[0], p[1], p[2], p[3]};
    };
    // The three rectangles do not overlap, so the order of the conditions does not matter: red at
    // x 0 to 15 and y 0 to 7, half at x 30 to 39 and y 0 to 3, blue at x 20 to 25 and y 12 to 16.
    // The ASSERT ends the test at the first wrong pixel and spares the log up to 1152 messages.
    for (int y = 0; y < H; ++y)
        for (int x = 0; x < W; ++x) {
            std::array<u8, 4> want = Rgba(kClear);
            if (x < 16 && y < 8) want = Rgba(kRed);
            if (x >= 30 && x < 40 && y < 4) want = Rgba(kHalf);
            if (x >= 20 && x < 26 && y >= 12 && y < 17) want = Rgba(kBlue);
            ASSERT_EQ(at(x, y), want) << "at " << x << "," << y;
        }

    // DirectFB takes the stand-in's surfaces as arguments: its PNG loader
    // renders the file back into one, as the engine decodes still images.
    DFBDataBufferDescription source{};
    source.flags = DBDESC_FILE;
    source.file = path.c_str();
    IDirectFBDataBuffer* buffer = nullptr;
    ASSERT_EQ(dfb_->CreateDataBuffer(dfb_, &source, &buffer), DFB_OK);
    IDirectFBImageProvider* provider = nullptr;
    ASSERT_EQ(buffer->CreateImageProvider(buffer, &provider), DFB_OK);
    // Made in the picture's own size. A null rectangle in RenderTo means the whole surface, to
    // which the image would be scaled; at equal size nothing is resampled and the bytes can be
    // compared exactly.
    IDirectFBSurface* loaded = Surface(W, H, DSPF_ARGB);
    ASSERT_NE(loaded, nullptr);
    ASSERT_EQ(provider->RenderTo(provider, loaded, nullptr), DFB_OK);
    const std::string copy = Png("argb-copy.png");
    ASSERT_TRUE(gfx::WritePng(loaded, copy));
    EXPECT_EQ(ReadPng(copy).pixels, png.pixels);
    loaded->Release(loaded);
    provider->Release(provider);
    buffer->Release(buffer);

    palette->Release(palette);
    bitmap->Release(bitmap);
    plane->Release(plane);
    layer->Release(layer);
    EXPECT_EQ(bdvd_dfb_ext_layer_close(sp), bdvd_ok);
}

// ---- layers by view, reconfiguration --------------------------------------------------

TEST_F(GraphicsTest, ViewsAreSurfacesOfTheirOwnWithTheLayersConfiguration) {
    bdvd_dfb_ext_layer* ig = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_ig);
    ASSERT_NE(ig, nullptr);
    bdvd_dfb_ext_layer_info info{};
    ASSERT_EQ(bdvd_dfb_ext_layer_get(ig, &info), bdvd_ok);
    EXPECT_EQ(info.kind, bdvd_dfb_ext_layer_ig);
    EXPECT_EQ(info.layer_id, gfx::kIgLayerId);
    IDirectFBDisplayLayer* layer = DirectFBLayer(ig);
    ASSERT_NE(layer, nullptr);
    DFBDisplayLayerConfig c = LayerConfig(32, 16, DSPF_LUT8, DLBM_FRONTONLY);
    // LayerConfig does not set the options flag, and without it the stereo option below would not
    // be taken over.
    c.flags = static_cast<DFBDisplayLayerConfigFlags>(c.flags | DLCONF_OPTIONS);
    c.options = dfbmap::LayerOptions(dfbmap::kPlatformLayerStereo);
    ASSERT_EQ(layer->SetConfiguration(layer, &c), DFB_OK);

    IDirectFBSurface* plane = nullptr;
    IDirectFBSurface* left = nullptr;
    IDirectFBSurface* right = nullptr;
    ASSERT_EQ(layer->GetSurface(layer, &plane), DFB_OK);
    ASSERT_EQ(bdvd_dfb_ext_layer_get_view_surface(layer, 1, &left), DFB_OK);
    ASSERT_EQ(bdvd_dfb_ext_layer_get_view_surface(layer, 2, &right), DFB_OK);
    // View 1 is the very surface GetSurface returns, not a copy, yet each call gives a reference
    // of its own; left and plane are therefore both released at the end.
    EXPECT_EQ(left, plane);
    EXPECT_NE(right, left);
    int w = 0, h = 0;
    DFBSurfacePixelFormat f = DSPF_UNKNOWN;
    right->GetSize(right, &w, &h);
    right->GetPixelFormat(right, &f);
    EXPECT_EQ(w, 32);
    EXPECT_EQ(h, 16);
    EXPECT_EQ(f, DSPF_LUT8);

    ASSERT_EQ(right->SetColorIndex(right, 7), DFB_OK);
    ASSERT_EQ(right->FillRectangle(right, 0, 0, 32, 16), DFB_OK);
    // The right view was filled with 7 while the left still reads 0, so the two views do not share
    // pixel memory.
    EXPECT_EQ(FrontIndices(left), std::vector<u8>(32 * 16, 0));
    EXPECT_EQ(FrontIndices(right), std::vector<u8>(32 * 16, 7));
    const std::string rightPng = Png("right.png");
    ASSERT_TRUE(gfx::WriteLayerPng(bdvd_dfb_ext_layer_ig, 2, rightPng));
    EXPECT_EQ(ReadPng(rightPng).pixels, std::vector<u8>(32 * 16, 7));

    // The stereoscopic settings of each eye are kept.
    EXPECT_EQ(bdvd_dfb_ext_layer_set_stereo_presentation_type(layer, 2), DFB_OK);
    EXPECT_EQ(bdvd_dfb_ext_surface_set_offset(left, +1, 12), DFB_OK);
    // Direction 0 with a large value: the record below must hold 0xFFFFF unchanged, so the offset
    // is neither clamped nor dropped when the direction is 0.
    EXPECT_EQ(bdvd_dfb_ext_surface_set_offset(right, 0, 0xFFFFF), DFB_OK);
    gfx::LayerRecord rec = gfx::Layer(bdvd_dfb_ext_layer_ig);
    EXPECT_EQ(rec.stereoType, 2u);
    EXPECT_TRUE(rec.offsets[0].set);
    EXPECT_EQ(rec.offsets[0].direction, 1);
    EXPECT_EQ(rec.offsets[0].value, 12u);
    EXPECT_EQ(rec.offsets[1].direction, 0);
    EXPECT_EQ(rec.offsets[1].value, 0xFFFFFu);
    EXPECT_EQ(rec.options, static_cast<u32>(DLOP_STEREO));
    EXPECT_EQ(rec.interfaceRefs, 1);

    // Refusals: each is logged and changes nothing.
    struct Bad {
        const char* what;
        // A plain function pointer, which works because none of the lambdas captures anything.
        // What they need, the layer and the left surface, comes in as arguments.
        int (*call)(IDirectFBDisplayLayer*, IDirectFBSurface*);
        const char* log;
    };
    const Bad bad[] = {
        {"view 3",
         [](IDirectFBDisplayLayer* l, IDirectFBSurface*) {
             IDirectFBSurface* s = nullptr;
             return bdvd_dfb_ext_layer_get_view_surface(l, 3, &s);
         },
         "view must be 1 or 2"},
        {"not a layer",
         [](IDirectFBDisplayLayer*, IDirectFBSurface*) {
             IDirectFBSurface* s = nullptr;
             // An int is too small to be an interface, so the call has to recognise open layers by
             // their address and may not look inside what it is handed.
             int junk = 0;
             return bdvd_dfb_ext_layer_get_view_surface(reinterpret_cast<IDirectFBDisplayLayer*>(&junk), 1,
                                                        &s);
         },
         "not an open platform layer"},
        {"stereo type 3",
         [](IDirectFBDisplayLayer* l, IDirectFBSurface*) {
             return bdvd_dfb_ext_layer_set_stereo_presentation_type(l, 3);
         },
         "type must be 1 or 2"},
        {"direction 2",
         [](IDirectFBDisplayLayer*, IDirectFBSurface* s) { return bdvd_dfb_ext_surface_set_offset(s, 2, 1); },
         "direction must be -1, 0 or +1"},
    };
    for (const Bad& b : bad) {
        // A new capture for each case, so that a line logged by an earlier refusal cannot satisfy
        // a later one.
        LogCapture cap;
        EXPECT_NE(b.call(layer, left), DFB_OK) << b.what;
        EXPECT_TRUE(cap.contains(b.log)) << b.what << ": " << cap.text();
    }
    IDirectFBSurface* loose = Surface(4, 4, DSPF_LUT8);
    {
        LogCapture cap;
        EXPECT_NE(bdvd_dfb_ext_surface_set_offset(loose, 1, 1), DFB_OK);
        EXPECT_TRUE(cap.contains("not a layer's view surface"));
    }
    loose->Release(loose);
    rec = gfx::Layer(bdvd_dfb_ext_layer_ig);
    EXPECT_EQ(rec.stereoType, 2u);
    EXPECT_EQ(rec.offsets[1].value, 0xFFFFFu);

    right->Release(right);
    left->Release(left);
    plane->Release(plane);
    layer->Release(layer);
    EXPECT_EQ(bdvd_dfb_ext_layer_close(ig), bdvd_ok);
}

// The engine keeps its surface pointer over a change of video size. So the same plane must report
// the new size, start out cleared, keep its palette and still be what the layer shows.
TEST_F(GraphicsTest, ReconfiguredLayerKeepsItsSurfaceAndPalette) {
    bdvd_dfb_ext_layer* sp = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture);
    bdvd_dfb_ext_layer* pg = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg);
    ASSERT_NE(sp, nullptr);
    ASSERT_NE(pg, nullptr);
    IDirectFBDisplayLayer* layer = DirectFBLayer(pg);
    ASSERT_NE(layer, nullptr);
    IDirectFBSurface* plane = nullptr;
    ASSERT_EQ(layer->GetSurface(layer, &plane), DFB_OK);
    int w = 0, h = 0;
    plane->GetSize(plane, &w, &h);
    EXPECT_EQ(w, 1920);  // the layer before the engine configures it
    EXPECT_EQ(h, 1080);
    IDirectFBPalette* palette = nullptr;
    ASSERT_EQ(plane->GetPalette(plane, &palette), DFB_OK);
    ASSERT_EQ(palette->SetEntries(palette, &kHalf, 1, 200), DFB_OK);
    palette->Release(palette);
    ASSERT_EQ(plane->SetColorIndex(plane, 200), DFB_OK);
    ASSERT_EQ(plane->FillRectangle(plane, 0, 0, 1920, 1080), DFB_OK);

    // A new source size, as the engine gives a layer for a 720 x 480 video.
    DFBDisplayLayerConfig c{};
    // Just the size is flagged; the pixel format has to stay DSPF_LUT8, which GetConfiguration
    // confirms further down.
    c.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT);
    c.width = 720;
    c.height = 480;
    ASSERT_EQ(layer->SetConfiguration(layer, &c), DFB_OK);
    plane->GetSize(plane, &w, &h);
    EXPECT_EQ(w, 720);
    EXPECT_EQ(h, 480);
    // The plane was full of index 200 before. All 0 shows that the pixels are new at the new size,
    // while entry 200 of the palette, read next, must have survived.
    EXPECT_EQ(FrontIndices(plane), std::vector<u8>(720 * 480, 0));
    ASSERT_EQ(plane->GetPalette(plane, &palette), DFB_OK);
    DFBColor kept{};
    ASSERT_EQ(palette->GetEntries(palette, &kept, 1, 200), DFB_OK);
    EXPECT_EQ(Rgba(kept), Rgba(kHalf));
    palette->Release(palette);
    // The engine's surface draws on what the layer shows.
    ASSERT_EQ(plane->SetColorIndex(plane, 5), DFB_OK);
    ASSERT_EQ(plane->FillRectangle(plane, 0, 0, 720, 480), DFB_OK);
    const std::string path = Png("reconfigured.png");
    ASSERT_TRUE(gfx::WriteLayerPng(bdvd_dfb_ext_layer_pg, 1, path));
    const PngFile png = ReadPng(path);
    EXPECT_EQ(png.width, 720u);
    EXPECT_EQ(png.pixels, std::vector<u8>(720 * 480, 5));
    DFBDisplayLayerConfig now{};
    ASSERT_EQ(layer->GetConfiguration(layer, &now), DFB_OK);
    EXPECT_EQ(now.width, 720);
    EXPECT_EQ(now.pixelformat, DSPF_LUT8);
    EXPECT_EQ(gfx::Layer(bdvd_dfb_ext_layer_pg).configurations, 1u);

    // Each platform layer is its own DirectFB layer; the dummy system's stays reachable.
    IDirectFBDisplayLayer* primary = nullptr;
    ASSERT_EQ(dfb_->GetDisplayLayer(dfb_, DLID_PRIMARY, &primary), DFB_OK);
    // DLID_PRIMARY is 0, so starting from 99 shows that GetID really wrote the id.
    DFBDisplayLayerID id = 99;
    primary->GetID(primary, &id);
    EXPECT_EQ(id, DLID_PRIMARY);
    primary->Release(primary);
    EXPECT_EQ(gfx::Layer(bdvd_dfb_ext_layer_subpicture).id, gfx::kSubpictureLayerId);
    EXPECT_EQ(gfx::Layer(bdvd_dfb_ext_layer_subpicture).pixelformat, static_cast<u32>(DSPF_ARGB));
    {
        LogCapture cap;
        EXPECT_EQ(bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg), nullptr);
        EXPECT_TRUE(cap.contains("already open"));
    }

    plane->Release(plane);
    layer->Release(layer);
    EXPECT_EQ(bdvd_dfb_ext_layer_close(pg), bdvd_ok);
    EXPECT_EQ(bdvd_dfb_ext_layer_close(sp), bdvd_ok);
}

// ---- failed DirectFB calls --------------------------------------------------------------

TEST_F(GraphicsTest, FailedDirectFBCallFailsItsCallerWithALogLine) {
    // The only manager of this test, so it is entry 0 of the list when the counters are read after
    // the failures.
    bdvd_dfb_surface_manager* manager = nullptr;
    ASSERT_EQ(
        bdvd_dfb_ext_create_surface_manager(dfb_, 1 << 20, 1024, DSMT_SURFACEMANAGER_FIRSTFIT, &manager),
        DFB_OK);
    bdvd_dfb_ext_layer* pg = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg);
    ASSERT_NE(pg, nullptr);
    IDirectFBDisplayLayer* layer = DirectFBLayer(pg);
    ASSERT_NE(layer, nullptr);
    IDirectFBSurface* plane = nullptr;
    ASSERT_EQ(layer->GetSurface(layer, &plane), DFB_OK);

    struct Case {
        const char* what;
        // The calls return DirectFB's result type or the platform's, so int serves for both, and
        // any value but 0 counts as a failure.
        int (*call)(GraphicsTest&, bdvd_dfb_surface_manager*, IDirectFBDisplayLayer*);
        const char* log;
    };
    const Case cases[] = {
        {"impossible surface size",
         [](GraphicsTest&, bdvd_dfb_surface_manager* m, IDirectFBDisplayLayer*) {
             DFBSurfaceDescription d{};
             d.flags =
                 static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
             // At one byte a pixel this is 10,000,000,000 bytes, more than 32 bits can count and
             // far above the manager's heap. The expected line names CreateSurface, so it is
             // DirectFB's refusal that is reported here and not the manager's own check of its
             // heap.
             d.width = 100000;
             d.height = 100000;
             d.pixelformat = DSPF_LUT8;
             IDirectFBSurface* s = nullptr;
             return bdvd_dfb_surface_manager_create_surface(m, &d, &s);
         },
         "bdvd_dfb_surface_manager_create_surface: CreateSurface failed: "},
        {"impossible layer size",
         [](GraphicsTest&, bdvd_dfb_surface_manager*, IDirectFBDisplayLayer* l) {
             DFBDisplayLayerConfig c = LayerConfig(100000, 100000, DSPF_LUT8, DLBM_FRONTONLY);
             return static_cast<int>(l->SetConfiguration(l, &c));
         },
         "SetConfiguration: the presentation graphics layer's 100000x100000 surfaces cannot be made"},
        {"font from bytes that are no font",
         [](GraphicsTest& t, bdvd_dfb_surface_manager*, IDirectFBDisplayLayer*) {
             // 17 characters and the terminating zero: sizeof gives 18, the number the log line
             // must name.
             static const char junk[] = "not a font at all";
             DFBFontDescription d{};
             d.flags = DFDESC_HEIGHT;
             d.height = 20;
             IDirectFBFont* font = nullptr;
             return bdvd_dfb_ext_create_memory_font(t.dfb_, junk, sizeof junk, &d, &font);
         },
         "bdvd_dfb_ext_create_memory_font: CreateFont of 18 bytes failed: "},
        {"video mode of another interface",
         [](GraphicsTest&, bdvd_dfb_surface_manager*, IDirectFBDisplayLayer*) {
             int junk = 0;
             return bdvd_dfb_ext_set_video_mode_and_packing_format(reinterpret_cast<IDirectFB*>(&junk), 1920,
                                                                   1080, 32, 0);
         },
         "not the open DirectFB interface"},
    };
    for (const Case& c : cases) {
        LogCapture cap;
        EXPECT_NE(c.call(*this, manager, layer), 0) << c.what;
        EXPECT_TRUE(cap.contains(c.log)) << c.what << ": " << cap.text();
    }
    // Nothing was made, nothing changed.
    EXPECT_EQ(gfx::SurfaceManagers().at(0).liveSurfaces, 0u);
    EXPECT_EQ(gfx::SurfaceManagers().at(0).usedBytes, 0u);
    int w = 0, h = 0;
    plane->GetSize(plane, &w, &h);
    EXPECT_EQ(w, 1920);
    EXPECT_EQ(gfx::Layer(bdvd_dfb_ext_layer_pg).width, 1920u);
    EXPECT_EQ(gfx::Layer(bdvd_dfb_ext_layer_pg).configurations, 0u);
    EXPECT_EQ(gfx::MemoryFonts(), 0u);

    plane->Release(plane);
    layer->Release(layer);
    EXPECT_EQ(bdvd_dfb_ext_layer_close(pg), bdvd_ok);
    EXPECT_EQ(bdvd_dfb_surface_manager_release(manager), DFB_OK);
}

// ---- surface managers and graphics memory -----------------------------------------------

TEST_F(GraphicsTest, SurfaceManagerGivesSurfacesUntilItsHeapIsUsedUp) {
    bdvd_dfb_surface_manager* manager = nullptr;
    // The heap is chosen so that two surfaces fit and a third does not: 64 x 64 bytes are 4096,
    // two make 8192, and a third would need 12288 of the 10000.
    ASSERT_EQ(bdvd_dfb_ext_create_surface_manager(dfb_, 10000, 1024, 0, &manager), DFB_OK);
    DFBSurfaceDescription d{};
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    d.width = 64;
    d.height = 64;
    d.pixelformat = DSPF_LUT8;  // 4096 bytes each
    IDirectFBSurface* a = nullptr;
    IDirectFBSurface* b = nullptr;
    IDirectFBSurface* c = nullptr;
    ASSERT_EQ(bdvd_dfb_surface_manager_create_surface(manager, &d, &a), DFB_OK);
    ASSERT_EQ(bdvd_dfb_surface_manager_create_surface(manager, &d, &b), DFB_OK);
    {
        LogCapture cap;
        EXPECT_EQ(bdvd_dfb_surface_manager_create_surface(manager, &d, &c), DFB_NOVIDEOMEMORY);
        EXPECT_TRUE(cap.contains("4096 bytes do not fit: 8192 of 10000 heap bytes in use"));
    }
    EXPECT_EQ(c, nullptr);
    gfx::SurfaceManagerRecord rec = gfx::SurfaceManagers().at(0);
    EXPECT_EQ(rec.usedBytes, 8192u);
    EXPECT_EQ(rec.liveSurfaces, 2u);
    EXPECT_EQ(rec.refused, 1u);
    // A reference more keeps the bytes; the last release gives them back.
    a->AddRef(a);
    a->Release(a);
    EXPECT_EQ(gfx::SurfaceManagers().at(0).usedBytes, 8192u);
    // The count of references reaches zero only here, and the heap falls from 8192 to 4096 bytes.
    // That makes room for the surface that was refused before.
    a->Release(a);
    EXPECT_EQ(gfx::SurfaceManagers().at(0).usedBytes, 4096u);
    ASSERT_EQ(bdvd_dfb_surface_manager_create_surface(manager, &d, &c), DFB_OK);
    rec = gfx::SurfaceManagers().at(0);
    EXPECT_EQ(rec.liveSurfaces, 2u);
    // The peak is the highest use reached, 8192, and the refused request did not raise it. created
    // counts all surfaces ever made, a, b and c, though just two are alive.
    EXPECT_EQ(rec.peakBytes, 8192u);
    EXPECT_EQ(rec.created, 3u);

    // Released with a surface still out: logged, and that surface still works.
    {
        LogCapture cap;
        EXPECT_EQ(bdvd_dfb_surface_manager_release(manager), DFB_OK);
        EXPECT_TRUE(cap.contains("bdvd_dfb_surface_manager_release: 2 surfaces still held"));
    }
    EXPECT_EQ(b->Clear(b, 0, 0, 0, 0), DFB_OK);
    // Both surfaces outlive their manager, so their last release must work without it and still
    // bring the count of live surfaces to 0.
    b->Release(b);
    c->Release(c);
    EXPECT_EQ(gfx::LiveObjects().surfaces, 0u);
    {
        LogCapture cap;
        EXPECT_NE(bdvd_dfb_surface_manager_create_surface(manager, &d, &c), DFB_OK);
        EXPECT_TRUE(cap.contains("not a surface manager"));
    }
}

// The caller gets its memory by locking a surface and asks for the addresses through a handle.
// Lock, handle and copy function must agree on the same bytes, and the handle must end with its
// surface.
TEST_F(GraphicsTest, GraphicsMemoryBlockIsASurfaceWhoseAddressesAreItsMemory) {
    // As the output configuration lends memory: 4096 ARGB pixels a line, as
    // many lines as the size needs, locked for reading and writing.
    struct Size {
        u32 wanted;
        u32 lines;
    };
    for (const Size sz : {Size{1, 1}, Size{16385, 2}, Size{3 * 1024 * 1024, 192}}) {
        // Rounds up to whole lines of 16384 bytes, 4096 pixels of four bytes: 1 byte needs 1 line,
        // 16385 bytes need 2, and 3 MiB are exactly 192. The ASSERT below holds the formula to
        // these numbers.
        const u32 lines = (sz.wanted + 16383) / 16384;
        ASSERT_EQ(lines, sz.lines);
        DFBSurfaceDescription d{};
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                          DSDESC_PIXELFORMAT);
        d.caps = DSCAPS_VIDEOONLY;
        d.width = 4096;
        d.height = static_cast<int>(lines);
        d.pixelformat = DSPF_ARGB;
        IDirectFBSurface* block = nullptr;
        ASSERT_EQ(dfb_->CreateSurface(dfb_, &d, &block), DFB_OK);
        void* locked = nullptr;
        int pitch = 0;
        ASSERT_EQ(
            block->Lock(block, static_cast<DFBSurfaceLockFlags>(DSLF_READ | DSLF_WRITE), &locked, &pitch),
            DFB_OK);
        // No padding between the lines, so the block is one run of 16384 * lines bytes; the memset
        // over the whole length below depends on it.
        EXPECT_EQ(pitch, 16384);
        bdvd_graphics_surface* handle = nullptr;
        ASSERT_EQ(bdvd_dfb_ext_surface_get_back_buffer_context(block, &handle), DFB_OK);
        void* uncached = nullptr;
        void* cached = nullptr;
        ASSERT_EQ(bdvd_graphics_get_surface_address(handle, &uncached, &cached), bdvd_ok);
        EXPECT_EQ(uncached, locked);
        EXPECT_EQ(cached, locked);
        // The whole block is the caller's (a sanitized run catches any short block).
        const std::size_t bytes = 16384u * lines;
        std::memset(uncached, 0x5A, bytes);
        const u8 tail[4] = {1, 2, 3, 4};
        EXPECT_EQ(bdvd_graphics_memcpy(static_cast<u8*>(uncached) + bytes - 4, tail, 4), bdvd_ok);
        EXPECT_EQ(static_cast<u8*>(locked)[bytes - 1], 4);
        {
            LogCapture cap;
            // Starts two bytes before the end and is four long, so it would run two bytes past the
            // block. The copy must be refused, not shortened; the one just above ends exactly on
            // the last byte and is accepted.
            EXPECT_NE(bdvd_graphics_memcpy(static_cast<u8*>(uncached) + bytes - 2, tail, 4), bdvd_ok);
            EXPECT_TRUE(cap.contains("are not in graphics memory"));
        }
        EXPECT_EQ(gfx::LiveObjects().handles, 1u);
        EXPECT_EQ(block->Unlock(block), DFB_OK);
        // The surface owned the handle: with its last reference gone the handle count drops to 0,
        // and the old handle is turned away with a log line when it is used again below.
        EXPECT_EQ(block->Release(block), DR_OK);
        const gfx::Live live = gfx::LiveObjects();
        EXPECT_EQ(live.handles, 0u);
        EXPECT_EQ(live.surfaces, 0u);
        {
            LogCapture cap;
            EXPECT_NE(bdvd_graphics_get_surface_address(handle, &uncached, &cached), bdvd_ok);
            EXPECT_TRUE(cap.contains("not a memory handle"));
        }
    }
    EXPECT_EQ(bdvd_dfb_ext_defrag(0), bdvd_ok);
    EXPECT_EQ(gfx::Defrags(), 1u);
}

// ---- run-length decoding -----------------------------------------------------------

struct RleCase {
    const char* what;
    // Written to the very end of the channel's ring before the decode, so where the codes stop is
    // also where the buffer stops.
    std::vector<u8> codes;
    int width;
    int height;
    // Whether the decode reports success. A run that goes past the end of its line is cut there
    // and still succeeds; a line that ends too soon, or data that ends inside a code, does not.
    bool decoded;
    // Two fill values tell what happened to pixels no code produced. 0xFF is the rest of a line
    // that was begun, 0xAA is what the test put there, in a line the decoder never reached. Data
    // that ends in the first of two 2-pixel lines after one pixel of 4 therefore gives 4, 0xFF,
    // 0xAA, 0xAA.
    std::vector<u8> pixels;  // the object's pixels after the decode
    // Counts just the pixels that came from codes, after cutting to the line: 4 for the long run
    // on a 4 wide line, and 2, not 3, for the line one pixel short, whose last pixel is fill.
    u32 produced;
};

// Each case gets a fresh object, prefilled so that untouched pixels can be told apart, and goes
// through the whole sequence: codes into the ring, handle and hardware lock, decode, unlock, read
// back. The refusals and the rules for opening channels follow on the same channel, and their
// failures add up in its record.
TEST_F(GraphicsTest, RunLengthDecoderFillsTheHardwareLockedObject) {
    const RleCase cases[] = {
        {"two pixels", {0x05, 0x05, 0x00, 0x00}, 2, 1, true, {5, 5}, 2},
        {"line short of its width", {0x05, 0x05, 0x00, 0x00}, 3, 1, false, {5, 5, 0xFF}, 2},
        {"run longer than the line", {0x00, 0x8A, 0x07, 0x00, 0x00}, 4, 1, true, {7, 7, 7, 7}, 4},
        {"14-bit run", {0x00, 0xC1, 0x00, 0x03, 0x00, 0x00}, 256, 1, true, std::vector<u8>(256, 3), 256},
        {"runs of colour 0",
         {0x00, 0x02, 0x09, 0x00, 0x00, 0x00, 0x40, 0x03, 0x00, 0x00},
         3,
         2,
         true,
         {0, 0, 9, 0, 0, 0},
         6},
        {"data ending after a 00", {0x04, 0x00}, 2, 2, false, {4, 0xFF, 0xAA, 0xAA}, 1},
        {"code cut off by the end", {0x00, 0xC1}, 2, 1, false, {0xFF, 0xFF}, 0},
    };
    bdvd_rle_settings settings{0, 4096, 0};
    bdvd_rle* channel = nullptr;
    void* ring = nullptr;
    ASSERT_EQ(bdvd_rle_open(&settings, &channel, &ring), bdvd_ok);
    ASSERT_NE(ring, nullptr);
    bdvd_dfb_surface_manager* manager = nullptr;
    ASSERT_EQ(bdvd_dfb_ext_create_surface_manager(dfb_, 1 << 20, 1024, 0, &manager), DFB_OK);
    for (const RleCase& c : cases) {
        SCOPED_TRACE(c.what);
        DFBSurfaceDescription d{};
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                          DSDESC_PIXELFORMAT);
        d.caps = dfbmap::SurfaceCaps(dfbmap::kPlatformCapsObject);
        d.width = c.width;
        d.height = c.height;
        d.pixelformat = DSPF_LUT8;
        IDirectFBSurface* object = nullptr;
        ASSERT_EQ(bdvd_dfb_surface_manager_create_surface(manager, &d, &object), DFB_OK);
        ASSERT_EQ(object->Clear(object, 0, 0, 0, 0), DFB_OK);
        {
            void* p = nullptr;
            int pitch = 0;
            ASSERT_EQ(object->Lock(object, DSLF_WRITE, &p, &pitch), DFB_OK);
            // Only the visible width of each line is filled; whatever the pitch adds after it is
            // left alone.
            for (int y = 0; y < c.height; ++y) std::memset(static_cast<u8*>(p) + y * pitch, 0xAA, c.width);
            object->Unlock(object);
        }
        // The codes at the very end of the ring: a read past them would leave it.
        u8* at = static_cast<u8*>(ring) + settings.buffer_size - c.codes.size();
        ASSERT_EQ(bdvd_graphics_memcpy(at, c.codes.data(), static_cast<u32>(c.codes.size())), bdvd_ok);
        // The IG decoder describes the surface and then locks it, the PG decoder the other way round.
        bdvd_graphics_surface* handle = nullptr;
        // c refers into the cases array, so the difference of addresses is its index. Odd cases
        // lock first and even ones ask for the handle first, which puts both orders through the
        // same checks.
        const bool lockFirst = (&c - cases) % 2 == 1;
        if (lockFirst) {
            ASSERT_EQ(bdvd_dfb_ext_surface_hw_lock(object), DFB_OK);
        }
        ASSERT_EQ(bdvd_dfb_ext_surface_get_back_buffer_context(object, &handle), DFB_OK);
        if (!lockFirst) {
            ASSERT_EQ(bdvd_dfb_ext_surface_hw_lock(object), DFB_OK);
        }
        {
            LogCapture twice;
            // The refused second lock must leave the first in force: the decode that follows needs
            // it, and a single unlock afterwards has to succeed.
            EXPECT_NE(bdvd_dfb_ext_surface_hw_lock(object), DFB_OK);
            EXPECT_TRUE(twice.contains("already locked for the hardware"));
        }
        bdvd_rle_decode_request request{1, at, static_cast<u32>(c.codes.size()), 0, 0, handle};
        LogCapture cap;
        const bdvd_result r = bdvd_rle_decode(channel, &request);
        // Unlocked before any check of the result, so that the lock is gone when the pixels are
        // read and the object released.
        ASSERT_EQ(bdvd_dfb_ext_surface_hw_unlock(object), DFB_OK);
        EXPECT_EQ(r == bdvd_ok, c.decoded);
        if (!c.decoded) {
            EXPECT_TRUE(cap.contains("pixels decoded")) << cap.text();
        }
        EXPECT_EQ(FrontIndices(object), c.pixels);
        EXPECT_EQ(gfx::RleDecodes().back().produced, c.produced);
        object->Release(object);
    }

    // Refused requests fail without touching the object: the engine then decodes in software.
    DFBSurfaceDescription d{};
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    d.width = 2;
    d.height = 1;
    d.pixelformat = DSPF_LUT8;
    IDirectFBSurface* object = nullptr;
    ASSERT_EQ(bdvd_dfb_surface_manager_create_surface(manager, &d, &object), DFB_OK);
    bdvd_graphics_surface* handle = nullptr;
    ASSERT_EQ(bdvd_dfb_ext_surface_get_back_buffer_context(object, &handle), DFB_OK);
    const u8 codes[] = {0x05, 0x05, 0x00, 0x00};
    ASSERT_EQ(bdvd_graphics_memcpy(ring, codes, sizeof codes), bdvd_ok);
    // The same bytes as codes, but on the stack and not in the ring, so the place is the only
    // reason left for a refusal.
    const u8 outside[] = {0x05, 0x05, 0x00, 0x00};
    struct Refusal {
        const char* what;
        bool lock;
        bool fail;
        const u8* data;
        const char* log;
    };
    const Refusal refusals[] = {
        {"not hardware-locked", false, false, static_cast<u8*>(ring), "not locked for the hardware"},
        {"data outside graphics memory", true, false, outside, "the data is not in graphics memory"},
        {"failure set by the test", true, true, static_cast<u8*>(ring), "failure set by the test"},
    };
    for (const Refusal& f : refusals) {
        SCOPED_TRACE(f.what);
        // Set anew for each refusal, so the switch is on for the last one alone. It stays on after
        // the loop until it is reset below.
        gfx::FailRleDecodes(f.fail);
        if (f.lock) {
            ASSERT_EQ(bdvd_dfb_ext_surface_hw_lock(object), DFB_OK);
        }
        bdvd_rle_decode_request request{1, f.data, sizeof codes, 0, 0, handle};
        LogCapture cap;
        EXPECT_NE(bdvd_rle_decode(channel, &request), bdvd_ok);
        EXPECT_TRUE(cap.contains(f.log)) << cap.text();
        if (f.lock) {
            ASSERT_EQ(bdvd_dfb_ext_surface_hw_unlock(object), DFB_OK);
        }
    }
    gfx::FailRleDecodes(false);
    {
        LogCapture cap;
        EXPECT_NE(bdvd_dfb_ext_surface_hw_unlock(object), DFB_OK);
        EXPECT_TRUE(cap.contains("not locked for the hardware"));
    }
    EXPECT_EQ(gfx::RleChannels().at(0).failures, 3u + 3u);  // three mismatches above and three refusals
    object->Release(object);

    // One channel per number; the IG form keeps its own ring.
    {
        LogCapture cap;
        void* again = nullptr;
        bdvd_rle* second = nullptr;
        EXPECT_NE(bdvd_rle_open(&settings, &second, &again), bdvd_ok);
        EXPECT_TRUE(cap.contains("channel 0 is already open"));
    }
    bdvd_rle_settings ig{2, 0, 1};
    bdvd_rle* igChannel = nullptr;
    // Starts as a non-null value, so the null expected afterwards proves that the open wrote it:
    // this channel is opened with a buffer size of 0 and hands out no ring.
    void* igRing = reinterpret_cast<void*>(1);
    ASSERT_EQ(bdvd_rle_open(&ig, &igChannel, &igRing), bdvd_ok);
    EXPECT_EQ(igRing, nullptr);
    EXPECT_EQ(bdvd_rle_close(igChannel), bdvd_ok);
    EXPECT_EQ(bdvd_rle_close(channel), bdvd_ok);
    EXPECT_EQ(bdvd_dfb_surface_manager_release(manager), DFB_OK);
}

// ---- clear rectangles on the platform task --------------------------------------------

struct DoneProbe {
    // Shared between the test and the platform's task. The callback writes its fields first and
    // gives the semaphore last, and the test reads them only after it has taken it.
    u32 sem = 0;
    int calls = 0;
    char task[32] = {};
};

void Done(void* context) {
    auto* probe = static_cast<DoneProbe*>(context);
    ++probe->calls;
    OS_TaskNameSelf(probe->task, sizeof probe->task);
    // Must stay the last step: as soon as it is given, the test may go on, read the probe and in
    // the end delete the semaphore.
    OS_SemGive(probe->sem);
}

// The request returns before the work is finished, and the callback gets a pointer to a local of
// this test. The test therefore has to wait for it before it looks at the picture or leaves.
TEST_F(GraphicsTest, ClearRectanglesAreClearedThenReportedOnceFromThePlatformTask) {
    bdvd_dfb_ext_layer* sp = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture);
    ASSERT_NE(sp, nullptr);
    IDirectFBDisplayLayer* layer = DirectFBLayer(sp);
    ASSERT_NE(layer, nullptr);
    DFBDisplayLayerConfig c{};
    c.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT);
    c.width = 32;
    c.height = 16;
    ASSERT_EQ(layer->SetConfiguration(layer, &c), DFB_OK);
    IDirectFBSurface* plane = nullptr;
    ASSERT_EQ(layer->GetSurface(layer, &plane), DFB_OK);
    ASSERT_EQ(plane->SetColor(plane, 255, 0, 0, 255), DFB_OK);
    ASSERT_EQ(plane->FillRectangle(plane, 0, 0, 32, 16), DFB_OK);
    ASSERT_EQ(plane->SetColor(plane, 0, 0, 255, 255), DFB_OK);  // the engine's colour, kept

    DoneProbe probe;
    probe.sem = OS_SemBCreate(0, 0);
    bdvd_dfb_clear_rects request{};
    request.count = 3;
    // Enabled flag, x, y, width, height: this one clears x 2 to 5 and y 3 to 7. The last one, at
    // (30, 14), is 100 x 100 on a 32 x 16 plane and may only clear the 2 x 2 pixels in the corner.
    request.rects[0] = {1, 2, 3, 4, 5};
    request.rects[1] = {0, 0, 0, 32, 16};      // not enabled
    request.rects[2] = {1, 30, 14, 100, 100};  // cut at the edge
    request.update_mode = 0;
    request.done = Done;
    request.context = &probe;
    ASSERT_EQ(bdvd_dfb_ext_set_clear_rects(sp, &request), bdvd_ok);
    ASSERT_EQ(OS_SemTakeTrack(probe.sem, 1000000, __FILE__, __LINE__), 0);
    // A short pause after the first report, so that a second one, for instance one per rectangle,
    // would have time to show up in calls.
    OS_TaskDelayMsec(10);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_STREQ(probe.task, "bdvd_gfx");
    const std::vector<gfx::ClearRecord> clears = gfx::Clears();
    ASSERT_EQ(clears.size(), 1u);
    EXPECT_TRUE(clears[0].done);
    // Two of the three requested rectangles: the one with flag 0 counts neither here nor in the
    // picture, where it would have cleared the whole plane.
    EXPECT_EQ(clears[0].enabled, 2u);

    const std::string path = Png("cleared.png");
    ASSERT_TRUE(gfx::WriteLayerPng(bdvd_dfb_ext_layer_subpicture, 1, path));
    const PngFile png = ReadPng(path);
    ASSERT_EQ(png.pixels.size(), 32u * 16 * 4);
    for (int y = 0; y < 16; ++y)
        for (int x = 0; x < 32; ++x) {
            const bool cleared = (x >= 2 && x < 6 && y >= 3 && y < 8) || (x >= 30 && y >= 14);
            const u8* p = &png.pixels[(y * 32 + x) * 4];
            ASSERT_EQ(p[3], cleared ? 0 : 255) << x << "," << y;
        }
    // The engine's own drawing state was not touched.
    ASSERT_EQ(plane->FillRectangle(plane, 0, 0, 1, 1), DFB_OK);
    ASSERT_TRUE(gfx::WriteLayerPng(bdvd_dfb_ext_layer_subpicture, 1, path));
    const PngFile again = ReadPng(path);
    EXPECT_EQ(again.pixels[0], 0);
    EXPECT_EQ(again.pixels[2], 255);

    struct Bad {
        const char* what;
        // Each bad request is a copy of the one that worked with one thing changed, so only that
        // change can be the cause of the refusal.
        bdvd_dfb_clear_rects request;
        bdvd_dfb_ext_layer* layer;
        const char* log;
    };
    bdvd_dfb_clear_rects tooMany = request;
    tooMany.count = 33;
    bdvd_dfb_clear_rects mode = request;
    mode.update_mode = 2;
    bdvd_dfb_clear_rects flag = request;
    flag.rects[1].enabled = 2;
    const Bad bad[] = {
        {"33 rectangles", tooMany, sp, "more than 32 rectangles"},
        {"update mode 2", mode, sp, "update mode must be 0 or 1"},
        {"flag 2", flag, sp, "rectangle 1 has flag 2"},
        {"no layer", request, nullptr, "not an open layer"},
    };
    for (const Bad& b : bad) {
        LogCapture cap;
        EXPECT_NE(bdvd_dfb_ext_set_clear_rects(b.layer, &b.request), bdvd_ok) << b.what;
        EXPECT_TRUE(cap.contains(b.log)) << b.what << ": " << cap.text();
    }
    // Time for a callback that should not come: a refused request neither calls back nor leaves a
    // clear record. The semaphore may be deleted after this, as no report is outstanding.
    OS_TaskDelayMsec(10);
    EXPECT_EQ(probe.calls, 1);
    EXPECT_EQ(gfx::Clears().size(), 1u);

    OS_SemDelete(probe.sem);
    plane->Release(plane);
    layer->Release(layer);
    EXPECT_EQ(bdvd_dfb_ext_layer_close(sp), bdvd_ok);
}

// ---- memory fonts and the constant map ---------------------------------------------------

TEST_F(GraphicsTest, MemoryFontDrawsTextWithTheMappedFlags) {
    std::ifstream in("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf", std::ios::binary);
    ASSERT_TRUE(in) << "fonts-dejavu-core is in scripts/deps.sh";
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // As the text-subtitle decoder describes its fonts: attributes and height,
    // 0x4 plus italic, and a border font with a border width.
    dfbmap::FontDescriptionField field{};
    field.description.flags = static_cast<DFBFontDescriptionFlags>(3);
    field.description.height = 24;
    // 0x4 maps to DirectFB's monochrome attribute, which draws glyphs without smoothed edges. On
    // an indexed surface a blended edge would turn into some other index; the loop over all pixels
    // below looks for exactly that.
    field.description.attributes = dfbmap::FontAttributes(0x4 | dfbmap::kPlatformFontItalic);
    IDirectFBFont* font = nullptr;
    ASSERT_EQ(bdvd_dfb_ext_create_memory_font(dfb_, bytes.data(), static_cast<u32>(bytes.size()), field.bytes,
                                              &font),
              DFB_OK);
    dfbmap::FontDescriptionField border = field;
    border.description.attributes = dfbmap::FontAttributes(0x4 | dfbmap::kPlatformFontOutline);
    // DirectFB keeps the outline width with 16 fractional bits, so 3 is stored as 3 << 16, which
    // is 196608.
    dfbmap::SetBorderWidth(border.description, 3);
    IDirectFBFont* borderFont = nullptr;
    ASSERT_EQ(bdvd_dfb_ext_create_memory_font(dfb_, bytes.data(), static_cast<u32>(bytes.size()),
                                              &border.description, &borderFont),
              DFB_OK);
    EXPECT_EQ(gfx::MemoryFonts(), 2u);

    IDirectFBSurface* region = Surface(120, 40, DSPF_LUT8);
    ASSERT_NE(region, nullptr);
    ASSERT_EQ(region->Clear(region, 0, 0, 0, 0), DFB_OK);
    // Taken from the cleared surface and not assumed to be 0, since Clear is given a colour and
    // the index follows from the palette.
    std::vector<u8> blank = FrontIndices(region);
    ASSERT_EQ(region->SetPorterDuff(region, dfbmap::PorterDuff(dfbmap::kPlatformPorterDuffSrcOver)), DFB_OK);
    ASSERT_EQ(region->SetFont(region, font), DFB_OK);
    ASSERT_EQ(region->SetColorIndex(region, 5), DFB_OK);
    ASSERT_EQ(region->DrawString(region, "Hi", -1, 0, 0, dfbmap::TextFlags(dfbmap::kPlatformTextLeftTop)),
              DFB_OK);
    const std::vector<u8> drawn = FrontIndices(region);
    // top starts one below the last line, 39, so a surface without any ink also fails the check
    // that the text begins within the first ten lines.
    int inked = 0, top = 40;
    for (int y = 0; y < 40; ++y)
        for (int x = 0; x < 120; ++x)
            if (drawn[y * 120 + x] == 5) {
                ++inked;
                top = std::min(top, y);
            }
    EXPECT_GT(inked, 50);
    EXPECT_LT(top, 10);  // anchored at its top, not its baseline
    for (std::size_t i = 0; i < drawn.size(); ++i)
        ASSERT_TRUE(drawn[i] == 5 || drawn[i] == blank[i]) << "a glyph edge blended at " << i;
    int width = 0, bordered = 0;
    font->GetStringWidth(font, "Hi", -1, &width);
    borderFont->GetStringWidth(borderFont, "Hi", -1, &bordered);
    EXPECT_GT(width, 0);
    EXPECT_GT(bordered, 0);

    region->Release(region);
    borderFont->Release(borderFont);
    font->Release(font);
}

// A font counts from CreateFont (or a memory font) until its last Release,
// also one that a surface still holds through SetFont.
TEST_F(GraphicsTest, FontsCountAsLiveUntilTheirLastRelease) {
    const char* path = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
    std::ifstream in(path, std::ios::binary);
    ASSERT_TRUE(in) << "fonts-dejavu-core is in scripts/deps.sh";
    const std::vector<char> bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    // Counted from here, so the checks hold whatever number of fonts is alive when the test
    // starts.
    const u32 before = gfx::LiveObjects().fonts;
    DFBFontDescription d{};
    d.flags = DFDESC_HEIGHT;
    d.height = 20;
    IDirectFBFont* fromFile = nullptr;
    ASSERT_EQ(dfb_->CreateFont(dfb_, path, &d, &fromFile), DFB_OK);
    IDirectFBFont* fromMemory = nullptr;
    ASSERT_EQ(
        bdvd_dfb_ext_create_memory_font(dfb_, bytes.data(), static_cast<u32>(bytes.size()), &d, &fromMemory),
        DFB_OK);
    IDirectFBFont* missing = nullptr;
    {
        LogCapture quiet;
        EXPECT_NE(dfb_->CreateFont(dfb_, "/nonexistent/font.ttf", &d, &missing), DFB_OK);
    }
    EXPECT_EQ(gfx::LiveObjects().fonts, before + 2) << "a font that failed to load is not live";

    // An extra reference taken and given back must not count as a font ending; the count follows
    // the last release, not each one.
    ASSERT_EQ(fromFile->AddRef(fromFile), DFB_OK);
    ASSERT_EQ(fromFile->Release(fromFile), DFB_OK);
    EXPECT_EQ(gfx::LiveObjects().fonts, before + 2);
    IDirectFBSurface* surface = Surface(64, 32, DSPF_ARGB);
    ASSERT_NE(surface, nullptr);
    // The surface takes a reference of its own. The test's release right after is therefore not
    // the last, and the font ends only when the surface does.
    ASSERT_EQ(surface->SetFont(surface, fromFile), DFB_OK);
    ASSERT_EQ(fromFile->Release(fromFile), DFB_OK);
    EXPECT_EQ(gfx::LiveObjects().fonts, before + 2) << "the surface still holds it";
    surface->Release(surface);
    EXPECT_EQ(gfx::LiveObjects().fonts, before + 1);
    ASSERT_EQ(fromMemory->Release(fromMemory), DFB_OK);
    EXPECT_EQ(gfx::LiveObjects().fonts, before);
}

// The player's font names below the root open as Debian's fonts, each with
// glyphs for the script it stands in for.
TEST_F(GraphicsTest, BoxFontsOpenThroughThePlayersNamesBelowTheRoot) {
    // Has to come first: the links are made below the root that is in force, and the check on each
    // path expects to find them under this one.
    TempRoot root("box_fonts");
    LinkBoxFonts();
    LinkBoxFonts();  // again: what is there stays
    struct Sample {
        const char* name;
        unsigned character;  // one of its script's
    };
    const Sample kSamples[] = {
        {"arial.ttf", 'S'},         {"arialbd.ttf", 'S'},
        {"TimesNewRoman.ttf", 'S'}, {"fireflysung.ttf", 0x5B57},  // a Han character
        {"mangal.ttf", 0x0909},                                   // a Devanagari vowel
    };
    // Ties the table to the list of fonts: a font added there fails here until it has a sample
    // character of its own.
    ASSERT_EQ(std::size(kSamples), standin::fonts::BoxFonts().size());
    DFBFontDescription d{};
    d.flags = DFDESC_HEIGHT;
    d.height = 32;
    for (const Sample& sample : kSamples) {
        SCOPED_TRACE(sample.name);
        const std::string path = BoxFontPath(sample.name);
        EXPECT_EQ(path.rfind(root.root(), 0), 0u) << "below the root: " << path;
        IDirectFBFont* font = nullptr;
        ASSERT_EQ(dfb_->CreateFont(dfb_, path.c_str(), &d, &font), DFB_OK);
        // A character the font lacks draws its missing-glyph box: the
        // script's own character must look different from a private-use one.
        DFBRectangle glyph{}, missing{};
        int advance = 0, missingAdvance = 0;
        ASSERT_EQ(font->GetGlyphExtents(font, sample.character, &glyph, &advance), DFB_OK);
        // U+10FFFD is the last private-use character, for which an ordinary text font has no
        // glyph, so these are the measures of the missing-glyph box.
        ASSERT_EQ(font->GetGlyphExtents(font, 0x10FFFD, &missing, &missingAdvance), DFB_OK);
        EXPECT_GT(glyph.w, 0);
        // One difference in width, height or advance is enough, because a real glyph may happen to
        // share one of them with the box.
        EXPECT_TRUE(glyph.w != missing.w || glyph.h != missing.h || advance != missingAdvance)
            << "the font has no glyph for U+" << std::hex << sample.character;
        font->Release(font);
    }
}

// Plain functions from value to value, so neither the fixture nor an open DirectFB is needed. The
// numbers on the left are the platform's, and a changed mapping would show here before it shows as
// a wrong picture.
TEST(GraphicsMap, PlatformValuesBecomeThisDirectFBsByMeaning) {
    EXPECT_EQ(dfbmap::TextFlags(10), DSTF_TOPLEFT);
    EXPECT_EQ(dfbmap::TextFlags(0), DSTF_LEFT);
    EXPECT_EQ(dfbmap::PorterDuff(0), DSPD_SRC_OVER);
    EXPECT_EQ(dfbmap::FontAttributes(0x4), DFFA_MONOCHROME);
    EXPECT_EQ(dfbmap::FontAttributes(0x4 | 0x10 | 0x400 | 0x800),
              DFFA_MONOCHROME | DFFA_STYLE_ITALIC | DFFA_OUTLINED | DFFA_STYLE_BOLD);
    EXPECT_EQ(dfbmap::SurfaceCaps(0x10001004), DSCAPS_VIDEOONLY | DSCAPS_PREMULTIPLIED);
    // Differs from the value above in its top bits and maps to the same capabilities: DirectFB
    // sees no difference between the two.
    EXPECT_EQ(dfbmap::SurfaceCaps(0x40001004), DSCAPS_VIDEOONLY | DSCAPS_PREMULTIPLIED);
    EXPECT_EQ(dfbmap::DescriptionFlags(0x4F),
              DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT | DSDESC_PALETTE);
    EXPECT_EQ(dfbmap::LayerOptions(0x100), DLOP_STEREO);
    EXPECT_EQ(dfbmap::LayerOptions(0), DLOP_NONE);
    DFBFontDescription d{};
    dfbmap::SetBorderWidth(d, 5);
    EXPECT_EQ(d.flags, DFDESC_OUTLINE_WIDTH);
    // The width goes in as whole pixels and is stored shifted by 16 bits: 5 becomes 327680. The
    // flag has to be set along with it, or DirectFB would ignore the member.
    EXPECT_EQ(d.outline_width, 5 << 16);
    // The values both builds share, as the engine quotes them.
    EXPECT_EQ(static_cast<u32>(DSPF_LUT8), 0x4011040Bu);
    EXPECT_EQ(static_cast<u32>(DSPF_ARGB), 0x00418C04u);
    EXPECT_EQ(static_cast<u32>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT | DLCONF_SURFACE_CAPS),
              0x47u);
    EXPECT_EQ(static_cast<u32>(DLBM_TRIPLE), 8u);
    EXPECT_EQ(static_cast<u32>(DSCAPS_PREMULTIPLIED), 0x1000u);
    EXPECT_EQ(static_cast<u32>(DPDESC_SIZE | DPDESC_ENTRIES), 6u);
}

// ---- video status, modes, locks ---------------------------------------------------------

TEST_F(GraphicsTest, VideoStatusModesAndLayerLocksAreRecorded) {
    {
        LogCapture cap;
        EXPECT_EQ(bdvd_dfb_ext_open(256), nullptr);  // one at a time
        EXPECT_TRUE(cap.contains("bdvd_dfb_ext_open: DirectFB is already open"));
        // DirectFB is still open, yet the line is about the mode: the mode is checked before the
        // question whether an interface exists already.
        EXPECT_EQ(bdvd_dfb_ext_open(100), nullptr);
        EXPECT_TRUE(cap.contains("bdvd_dfb_ext_open: unknown memory mode 100"));
    }
    EXPECT_EQ(gfx::OpenMode(), 256u);
    EXPECT_EQ(bdvd_dfb_ext_set_video_status(1), bdvd_ok);
    EXPECT_EQ(bdvd_dfb_ext_set_current_pts(0x12345), bdvd_ok);
    EXPECT_EQ(bdvd_dfb_ext_set_video_rate(4), bdvd_ok);
    {
        LogCapture cap;
        EXPECT_NE(bdvd_dfb_ext_set_video_status(2), bdvd_ok);
        EXPECT_TRUE(cap.contains("status 2 is neither 0 nor 1"));
    }
    const gfx::VideoRecord v = gfx::Video();
    EXPECT_EQ(v.status, 1u);
    EXPECT_EQ(v.pts, 0x12345u);
    EXPECT_EQ(v.rate, 4u);
    // The refused status 2 is not counted and did not overwrite the 1.
    EXPECT_EQ(v.statusCalls, 1u);

    EXPECT_EQ(dfb_->SetVideoMode(dfb_, 720, 480, 32), DFB_OK);
    EXPECT_EQ(bdvd_dfb_ext_set_video_mode_and_packing_format(dfb_, 1920, 1080, 32, 1), bdvd_ok);
    {
        LogCapture cap;
        EXPECT_NE(bdvd_dfb_ext_set_video_mode_and_packing_format(dfb_, 1920, 1080, 32, 2), bdvd_ok);
        EXPECT_TRUE(cap.contains("unknown packing 2"));
    }
    const std::vector<gfx::VideoMode> modes = gfx::VideoModes();
    // Both ways of setting a mode land in one list in the order of the calls; the refused packing
    // adds no entry. packed tells which way was used, so the packing means something only where it
    // is true.
    ASSERT_EQ(modes.size(), 2u);
    EXPECT_EQ(modes[0].width, 720u);
    EXPECT_FALSE(modes[0].packed);
    EXPECT_EQ(modes[1].height, 1080u);
    EXPECT_TRUE(modes[1].packed);
    EXPECT_EQ(modes[1].packing, 1u);

    bdvd_dfb_ext_layer* pg = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg);
    ASSERT_NE(pg, nullptr);
    EXPECT_EQ(bdvd_dfb_ext_layer_lock(pg, 0, 0), bdvd_ok);
    EXPECT_EQ(bdvd_dfb_ext_layer_lock(pg, 0, 0), bdvd_ok);
    // Locks nest: two locks need two unlocks, and the third unlock below is refused instead of
    // taking the depth below zero.
    EXPECT_EQ(gfx::Layer(bdvd_dfb_ext_layer_pg).lockDepth, 2);
    EXPECT_EQ(bdvd_dfb_ext_layer_unlock(pg), bdvd_ok);
    EXPECT_EQ(bdvd_dfb_ext_layer_unlock(pg), bdvd_ok);
    {
        LogCapture cap;
        EXPECT_NE(bdvd_dfb_ext_layer_unlock(pg), bdvd_ok);
        EXPECT_TRUE(cap.contains("the presentation graphics layer is not locked"));
    }
    EXPECT_EQ(bdvd_dfb_ext_layer_close(pg), bdvd_ok);
    {
        LogCapture cap;
        // The pointer of a closed layer is passed on purpose. Both calls must recognise that it no
        // longer names an open layer and say so under their own names.
        EXPECT_NE(bdvd_dfb_ext_layer_close(pg), bdvd_ok);
        EXPECT_NE(bdvd_dfb_ext_layer_lock(pg, 0, 0), bdvd_ok);
        EXPECT_TRUE(cap.contains("bdvd_dfb_ext_layer_close: not an open layer"));
        EXPECT_TRUE(cap.contains("bdvd_dfb_ext_layer_lock: not an open layer"));
    }
    {
        LogCapture cap;
        EXPECT_EQ(bdvd_dfb_ext_layer_open(static_cast<bdvd_dfb_ext_layer_kind>(6)), nullptr);
        EXPECT_TRUE(cap.contains("unknown layer kind 6"));
    }
}

// What a renderer below the presentation engine is handed: the interface and
// the layer of each kind that are open now, nothing once they are closed.
TEST_F(GraphicsTest, OpenInterfaceAndLayersAreHandedOutUntilClosed) {
    EXPECT_EQ(bdvd_dfb_ext_get(), dfb_);
    for (const bdvd_dfb_ext_layer_kind kind :
         {bdvd_dfb_ext_layer_subpicture, bdvd_dfb_ext_layer_pg, bdvd_dfb_ext_layer_ig}) {
        SCOPED_TRACE(static_cast<int>(kind));
        // Looking for a layer does not open it: the answer is null until the layer is opened, and
        // null again once it is closed.
        EXPECT_EQ(bdvd_dfb_ext_layer_find(kind), nullptr);
        bdvd_dfb_ext_layer* layer = bdvd_dfb_ext_layer_open(kind);
        ASSERT_NE(layer, nullptr);
        EXPECT_EQ(bdvd_dfb_ext_layer_find(kind), layer);
        ASSERT_EQ(bdvd_dfb_ext_layer_close(layer), bdvd_ok);
        EXPECT_EQ(bdvd_dfb_ext_layer_find(kind), nullptr);
    }
    EXPECT_EQ(bdvd_dfb_ext_layer_find(static_cast<bdvd_dfb_ext_layer_kind>(6)), nullptr);
    // Closed here by the test itself; TearDown sees that no DirectFB is open and does not close a
    // second time.
    bdvd_dfb_ext_close();
    EXPECT_EQ(bdvd_dfb_ext_get(), nullptr);
}

// ---- shut-down ------------------------------------------------------------------------------

TEST_F(GraphicsTest, CloseWithSurfacesHeldLogsThemAndLeavesThemDead) {
    bdvd_dfb_ext_layer* ig = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_ig);
    ASSERT_NE(ig, nullptr);
    IDirectFBDisplayLayer* layer = DirectFBLayer(ig);
    IDirectFBSurface* plane = nullptr;
    ASSERT_EQ(layer->GetSurface(layer, &plane), DFB_OK);
    IDirectFBSurface* loose = Surface(16, 16, DSPF_ARGB);
    // The leak counters run on for the whole process, so the test compares differences and not
    // totals.
    const gfx::Leaks before = gfx::LeaksFound();
    {
        LogCapture cap;
        bdvd_dfb_ext_close();
        // This line counts the loose surface alone. The plane belongs to a layer and is reported
        // as that layer's view, while the leak counter below takes both and rises by 2.
        EXPECT_TRUE(cap.contains("bdvd_dfb_ext_close: 1 surfaces still held")) << cap.text();
        EXPECT_TRUE(cap.contains("the interactive graphics layer's view 1 surface is still held"));
        EXPECT_TRUE(cap.contains("the interactive graphics layer's interface is still held (1 references)"));
    }
    const gfx::Leaks after = gfx::LeaksFound();
    EXPECT_EQ(after.surfaces - before.surfaces, 2u);
    EXPECT_EQ(after.layerInterfaces - before.layerInterfaces, 1u);
    EXPECT_EQ(after.layers - before.layers, 1u);
    // What the engine still holds answers "dead" rather than crashing.
    int w = 0, h = 0;
    // After the close the objects stay allocated as shells for as long as somebody holds them.
    // Calls on them answer DFB_DEAD, and the releases below are still needed to bring the counts
    // to 0.
    EXPECT_EQ(plane->GetSize(plane, &w, &h), DFB_DEAD);
    EXPECT_EQ(loose->Clear(loose, 0, 0, 0, 0), DFB_DEAD);
    IDirectFBSurface* none = nullptr;
    EXPECT_EQ(layer->GetSurface(layer, &none), DFB_DEAD);
    EXPECT_EQ(gfx::LiveObjects().surfaces, 2u);
    plane->Release(plane);
    loose->Release(loose);
    layer->Release(layer);
    const gfx::Live live = gfx::LiveObjects();
    EXPECT_EQ(live.surfaces, 0u);
    EXPECT_EQ(live.layerInterfaces, 0u);
    EXPECT_FALSE(live.directfb);
    EXPECT_FALSE(live.task);

    // DirectFB comes up again after a close.
    dfb_ = bdvd_dfb_ext_open(12);
    ASSERT_NE(dfb_, nullptr);
    EXPECT_EQ(gfx::OpenMode(), 12u);
    IDirectFBSurface* s = Surface(8, 8, DSPF_ARGB);
    ASSERT_NE(s, nullptr);
    EXPECT_EQ(s->Clear(s, 1, 2, 3, 4), DFB_OK);
    s->Release(s);
}

// Does without the fixture, as it calls bdvd_uninit itself with nearly everything still open:
// layers, a manager, a surface with a handle and a hardware lock, and a decoder channel. A second,
// tidy run then shows that nothing of the first stayed behind.
TEST(GraphicsShutdown, UninitTakesDownWhatTheEngineLeftOpen) {
    OsLeakCheck leaks;
    ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    IDirectFB* dfb = bdvd_dfb_ext_open(256);
    ASSERT_NE(dfb, nullptr);
    ASSERT_NE(bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_pg), nullptr);
    ASSERT_NE(bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_subpicture), nullptr);
    bdvd_dfb_surface_manager* manager = nullptr;
    ASSERT_EQ(bdvd_dfb_ext_create_surface_manager(dfb, 1 << 16, 1024, 0, &manager), DFB_OK);
    DFBSurfaceDescription d{};
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    d.width = 16;
    d.height = 16;
    d.pixelformat = DSPF_LUT8;
    IDirectFBSurface* object = nullptr;
    ASSERT_EQ(bdvd_dfb_surface_manager_create_surface(manager, &d, &object), DFB_OK);
    bdvd_graphics_surface* handle = nullptr;
    ASSERT_EQ(bdvd_dfb_ext_surface_get_back_buffer_context(object, &handle), DFB_OK);
    ASSERT_EQ(bdvd_dfb_ext_surface_hw_lock(object), DFB_OK);
    bdvd_rle_settings settings{1, 1 << 16, 0};
    bdvd_rle* channel = nullptr;
    // The ring's address is not wanted here; the open accepts a null pointer for it.
    ASSERT_EQ(bdvd_rle_open(&settings, &channel, nullptr), bdvd_ok);
    gfx::Live live = gfx::LiveObjects();
    EXPECT_TRUE(live.directfb);
    EXPECT_TRUE(live.task);
    EXPECT_EQ(live.layers, 2u);
    EXPECT_EQ(live.managers, 1u);
    EXPECT_EQ(live.handles, 1u);
    EXPECT_EQ(live.rleChannels, 1u);

    const gfx::Leaks before = gfx::LeaksFound();
    {
        LogCapture cap;
        // Nothing was released or closed before this call, so it has to take down DirectFB and all
        // that hangs on it, and name what it found in the log.
        bdvd_uninit();
        EXPECT_TRUE(cap.contains("bdvd_uninit: 1 surface managers left open")) << cap.text();
        EXPECT_TRUE(cap.contains("bdvd_uninit: 1 run-length decoders left open"));
        EXPECT_TRUE(cap.contains("bdvd_uninit: DirectFB left open"));
    }
    live = gfx::LiveObjects();
    EXPECT_FALSE(live.directfb);
    EXPECT_FALSE(live.task);
    EXPECT_EQ(live.layers, 0u);
    EXPECT_EQ(live.layerInterfaces, 0u);
    EXPECT_EQ(live.surfaces, 0u);
    EXPECT_EQ(live.managers, 0u);
    EXPECT_EQ(live.handles, 0u);
    EXPECT_EQ(live.rleChannels, 0u);
    const gfx::Leaks after = gfx::LeaksFound();
    // Each kind left open is counted as a leak even though it was cleaned up. The live counts
    // above being 0 and these differences not being 0 are two separate promises.
    EXPECT_EQ(after.layers - before.layers, 2u);
    EXPECT_EQ(after.managers - before.managers, 1u);
    EXPECT_EQ(after.rleChannels - before.rleChannels, 1u);
    EXPECT_EQ(after.surfaces - before.surfaces, 1u);
    EXPECT_TRUE(after.directfb);
    leaks.expectNothingLeft();

    // A clean run leaves nothing to report.
    ASSERT_EQ(bdvd_init(bdvd_init_engine), bdvd_ok);
    dfb = bdvd_dfb_ext_open(256);
    ASSERT_NE(dfb, nullptr);
    bdvd_dfb_ext_layer* ig = bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_ig);
    ASSERT_NE(ig, nullptr);
    EXPECT_EQ(bdvd_dfb_ext_layer_close(ig), bdvd_ok);
    // Taken after the first run's leaks were counted, so any further rise could come only from the
    // clean run.
    const gfx::Leaks quiet = gfx::LeaksFound();
    {
        LogCapture cap;
        bdvd_dfb_ext_close();
        bdvd_uninit();
        EXPECT_FALSE(cap.contains("still held"));
        EXPECT_FALSE(cap.contains("left open"));
    }
    const gfx::Leaks none = gfx::LeaksFound();
    EXPECT_EQ(none.surfaces, quiet.surfaces);
    EXPECT_EQ(none.layers, quiet.layers);
    leaks.expectNothingLeft();
}

}  // namespace
