// Writing what a surface shows to a PNG file, for tests and the host.
#include <png.h>

#include <cstring>
#include <vector>

#include "decoder/graphics_internal.h"

namespace standin::graphics {
namespace {

// The front buffer of a surface as PNG rows; false with `why` set on failure.
struct Picture {
    int width = 0;
    int height = 0;
    bool indexed = false;
    // Rows are packed without padding, so row y starts at y * width * (1 or 4), whatever pitch the
    // surface had.
    std::vector<u8> pixels;    // width bytes per row (indexed) or 4 (RGBA)
    std::vector<u8> colormap;  // 256 RGBA entries when indexed
};

// Fills out from the front buffer. The caller keeps its reference on real; the source surface made
// here is released on each path out. On failure out may already hold the size, so its contents
// count only with DFB_OK.
DFBResult ReadFront(IDirectFBSurface* real, Picture& out, std::string& why) {
    DFBSurfacePixelFormat format = DSPF_UNKNOWN;
    real->GetSize(real, &out.width, &out.height);
    real->GetPixelFormat(real, &format);
    IDirectFBSurface* source = nullptr;
    DFBResult r = DFB_OK;
    // These two formats are read as they are, which keeps the palette indices of a LUT8 surface
    // instead of flattening them to colours.
    if (format == DSPF_LUT8 || format == DSPF_ARGB) {
        // A surface of our own: a lock the caller holds does not stand in the way.
        r = real->GetSubSurface(real, nullptr, &source);
        if (r != DFB_OK) why = "GetSubSurface failed";
    } else {
        // Any other format: DirectFB converts what is shown into ARGB.
        IDirectFB* dfb = nullptr;
        DFBResult (*create)(IDirectFB*, const DFBSurfaceDescription*, IDirectFBSurface**) = nullptr;
        {
            Guard g;
            dfb = S().dfb;
            create = S().original.CreateSurface;
        }
        DFBSurfaceDescription d{};
        d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
        d.width = out.width;
        d.height = out.height;
        d.pixelformat = DSPF_ARGB;
        // A closed DirectFB leaves dfb null and becomes DFB_DEAD without a call.
        r = dfb ? create(dfb, &d, &source) : DFB_DEAD;
        if (r == DFB_OK) {
            // A plain copy without blending or colour keying, so the alpha values arrive as pixel
            // data. The null rectangle in the blit means the whole source.
            source->SetBlittingFlags(source, DSBLIT_NOFX);
            r = source->Blit(source, real, nullptr, 0, 0);
        }
        if (r != DFB_OK) why = "converting to ARGB failed";
        // From here on format describes source, not real, so the code below reads four bytes per
        // pixel.
        format = DSPF_ARGB;
    }
    if (r != DFB_OK) {
        // source is set here if it was created but the blit into it failed.
        if (source) source->Release(source);
        return r;
    }
    out.indexed = format == DSPF_LUT8;
    if (out.indexed) {
        IDirectFBPalette* palette = nullptr;
        DFBColor entries[256]{};
        unsigned int size = 0;
        r = source->GetPalette(source, &palette);
        if (r == DFB_OK) {
            palette->GetSize(palette, &size);
            // A palette larger than 256 entries is cut off. A smaller one leaves the remaining
            // entries at zero, which is transparent black.
            r = palette->GetEntries(palette, entries, std::min(size, 256u), 0);
            palette->Release(palette);
        }
        if (r != DFB_OK) {
            why = "reading the palette failed";
            source->Release(source);
            return r;
        }
        // Sized for 256 entries whatever the palette holds, so an 8-bit index cannot reach past
        // the end.
        out.colormap.resize(256 * 4);
        for (int i = 0; i < 256; ++i) {
            out.colormap[i * 4 + 0] = entries[i].r;
            out.colormap[i * 4 + 1] = entries[i].g;
            out.colormap[i * 4 + 2] = entries[i].b;
            out.colormap[i * 4 + 3] = entries[i].a;
        }
    }
    void* data = nullptr;
    int pitch = 0;
    // A read-only lock reads the front buffer: what the surface shows.
    r = source->Lock(source, DSLF_READ, &data, &pitch);
    if (r != DFB_OK) {
        why = "Lock failed";
        source->Release(source);
        return r;
    }
    const int bpp = out.indexed ? 1 : 4;
    out.pixels.resize(static_cast<std::size_t>(out.width) * out.height * bpp);
    for (int y = 0; y < out.height; ++y) {
        // The pitch may be larger than the visible row, so rows are copied one by one. With width
        // 100, ARGB and pitch 512, row 2 is read at byte 1024 and stored at byte 800.
        const u8* row = static_cast<const u8*>(data) + static_cast<std::size_t>(y) * pitch;
        u8* dst = out.pixels.data() + static_cast<std::size_t>(y) * out.width * bpp;
        if (out.indexed) {
            std::memcpy(dst, row, static_cast<std::size_t>(out.width));
            continue;
        }
        for (int x = 0; x < out.width; ++x) {
            u32 argb = 0;
            // Loaded as a native 32-bit word, so the shifts below work on the value and not on
            // byte order. 0x80FF2010 becomes the bytes FF 20 10 80: red, green, blue, alpha.
            std::memcpy(&argb, row + x * 4, 4);
            dst[x * 4 + 0] = static_cast<u8>(argb >> 16);
            dst[x * 4 + 1] = static_cast<u8>(argb >> 8);
            dst[x * 4 + 2] = static_cast<u8>(argb);
            dst[x * 4 + 3] = static_cast<u8>(argb >> 24);
        }
    }
    source->Unlock(source);
    source->Release(source);
    return DFB_OK;
}

// Writes a filled Picture with libpng's simplified API. On failure why receives libpng's message;
// on success it is left alone.
bool Save(const Picture& p, const std::string& path, std::string& why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = static_cast<png_uint_32>(p.width);
    image.height = static_cast<png_uint_32>(p.height);
    if (p.indexed) {
        image.format = PNG_FORMAT_RGBA_COLORMAP;
        image.colormap_entries = 256;
    } else {
        image.format = PNG_FORMAT_RGBA;
    }
    // libpng counts the stride in components, which are single bytes here: one per pixel for
    // indices, four for RGBA.
    const png_int_32 stride = p.indexed ? p.width : p.width * 4;
    const int ok = png_image_write_to_file(&image, path.c_str(), 0, p.pixels.data(), stride,
                                           p.indexed ? p.colormap.data() : nullptr);
    if (!ok) why = image.message;
    png_image_free(&image);
    return ok != 0;
}

// Shared by the PNG writers for surfaces and layers; what serves as a label in the log messages.
bool Write(IDirectFBSurface* surface, const std::string& path, const char* what) {
    IDirectFBSurface* real = AcquireReal(surface);
    if (!real) {
        Log("WritePng: %s: no surface", what);
        return false;
    }
    Picture picture;
    std::string why;
    const DFBResult r = ReadFront(real, picture, why);
    // picture holds its own copy of the pixels, so the surface can be let go before the slower
    // file writing.
    ReleaseReal(real);
    if (r != DFB_OK) {
        Log("WritePng: %s: %s: %s", what, why.c_str(), DfbError(r));
        return false;
    }
    if (!Save(picture, path, why)) {
        Log("WritePng: %s: writing %s failed: %s", what, path.c_str(), why.c_str());
        return false;
    }
    return true;
}

// The real surface of an open layer's view, with a reference for the caller.
IDirectFBSurface* AcquireLayerView(bdvd_dfb_ext_layer_kind kind, u32 view) {
    // Stays null if the kind, the layer or the view does not exist. A non-null result carries a
    // reference that the callers return through ReleaseReal.
    IDirectFBSurface* real = nullptr;
    {
        Guard g;
        State& s = S();
        // Layer kinds start at 3, so kind 3 is slot 0. A smaller kind wraps to a huge unsigned
        // value and fails the size check below.
        const std::size_t slot = static_cast<std::size_t>(kind) - 3;
        // The range check must come before the index into layers. Views are numbered from 1, so
        // view 2 is views[1].
        if (slot < s.layers.size() && s.layers[slot] && (view == 1 || view == 2)) {
            Proxy* p = s.layers[slot]->views[view - 1];
            if (p && p->real) {
                real = p->real;
                // The reference is taken while the Guard is still held, so the proxy cannot be
                // changed between reading the pointer and holding the surface.
                real->AddRef(real);
            }
        }
    }
    return real;
}

}  // namespace

bool WritePng(_IDirectFBSurface* surface, const std::string& path) { return Write(surface, path, "surface"); }

// Writes a caller's 8-bit RGB buffer, three bytes per pixel, with no surface involved. stride is
// the distance between rows in bytes and may exceed width * 3.
bool WriteRgbPng(const std::string& path, u32 width, u32 height, const u8* rgb, size_t stride,
                 std::string& why) {
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGB;
    const int ok =
        png_image_write_to_file(&image, path.c_str(), 0, rgb, static_cast<png_int_32>(stride), nullptr);
    if (!ok) why = image.message;
    png_image_free(&image);
    return ok != 0;
}

bool WriteLayerPng(bdvd_dfb_ext_layer_kind kind, u32 view, const std::string& path) {
    IDirectFBSurface* real = AcquireLayerView(kind, view);
    if (!real) {
        Log("WriteLayerPng: layer kind %d has no view %u surface", static_cast<int>(kind), view);
        return false;
    }
    // Write takes and drops a reference of its own, so the one from AcquireLayerView is still to
    // be returned here, whether writing worked or not.
    const bool ok = Write(real, path, "layer");
    ReleaseReal(real);
    return ok;
}

// Returns a layer view as packed ARGB words without row padding. A null out is refused with the
// same message as a missing view, and out is not touched on failure.
bool ReadLayerPixels(bdvd_dfb_ext_layer_kind kind, u32 view, LayerPixels* out) {
    IDirectFBSurface* real = out ? AcquireLayerView(kind, view) : nullptr;
    if (!real) {
        Log("ReadLayerPixels: layer kind %d has no view %u surface", static_cast<int>(kind), view);
        return false;
    }
    DFBSurfacePixelFormat format = DSPF_UNKNOWN;
    real->GetPixelFormat(real, &format);
    Picture picture;
    // This text stands if the format check fails and ReadFront is not called; otherwise ReadFront
    // replaces it when it fails.
    std::string why = "the layer is neither ARGB nor 8-bit indexed";
    // Unlike the PNG path, other formats are refused rather than converted by a blit.
    const DFBResult r =
        format == DSPF_ARGB || format == DSPF_LUT8 ? ReadFront(real, picture, why) : DFB_UNSUPPORTED;
    ReleaseReal(real);
    if (r != DFB_OK) {
        Log("ReadLayerPixels: %s: %s", why.c_str(), DfbError(r));
        return false;
    }
    out->width = static_cast<u32>(picture.width);
    out->height = static_cast<u32>(picture.height);
    out->argb.resize(static_cast<std::size_t>(picture.width) * picture.height);
    for (std::size_t i = 0; i < out->argb.size(); ++i) {
        // RGBA as ReadFront stores it, or the palette entry an index names.
        const u8* px =
            picture.indexed ? &picture.colormap[std::size_t{picture.pixels[i]} * 4] : &picture.pixels[i * 4];
        // Undoes the byte order of ReadFront: FF 20 10 80 becomes 0x80FF2010 again. For an indexed
        // picture, index 5 takes its colour from colormap bytes 20 to 23. The casts keep the alpha
        // shift out of the sign bit of an int.
        out->argb[i] = static_cast<u32>(px[3]) << 24 | static_cast<u32>(px[0]) << 16 |
                       static_cast<u32>(px[1]) << 8 | px[2];
    }
    return true;
}

}  // namespace standin::graphics
