// The consumer's still-image decoder: a compressed picture in memory decoded
// by the graphics library's image providers (PNG, JPEG, MPEG-2 I-frame) into
// an off-screen ARGB surface of the caller's size, then copied row by row into
// the caller's buffer.
//
// The surface's pitch may be wider than a row of the caller's picture, and
// callers size their buffers width x height x 4: each row is copied width x 4
// bytes, and the whole copy must fit the record's bufferSize, reckoned in 64
// bits so that no product of the 16-bit sides wraps.
#include <directfb.h>

#include <cstring>

#include "pe/pe_app/pe_app.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "util/log.h"

namespace {

constexpr u64 kBytesPerPixel = 4;

// The objects one decode creates, released in reverse order of creation
// whatever the outcome.
struct DecodeObjects {
    IDirectFBDataBuffer* buffer = nullptr;
    IDirectFBImageProvider* provider = nullptr;
    IDirectFBSurface* surface = nullptr;
    ~DecodeObjects() {
        if (surface) surface->Release(surface);
        if (provider) provider->Release(provider);
        if (buffer) buffer->Release(buffer);
    }
};

u32 Failed(const char* why) {
    AppLog("cPEConsumer::DecodeImage() - %s", why);
    return PE_FAILURE;
}

}  // namespace

u32 cPEConsumer::DecodeImage(void* data, unsigned size, _tagPE_ISTREAMCTRL_THUMBNAIL_IMAGE* image) {
    if (size == 0 || !data) return Failed("No data to decode");
    if (!image || image->width == 0 || image->height == 0) return Failed("Invalid image dimensions");
    const u64 rowBytes = u64{image->width} * kBytesPerPixel;
    if (!image->buffer || rowBytes * image->height > image->bufferSize)
        return Failed("Destination buffer too small for the image");
    IDirectFB* dfb = pDfb;
    if (!dfb) return Failed("Failed to create DFB data buffer");

    DecodeObjects objects;
    DFBDataBufferDescription source{};
    source.flags = DBDESC_MEMORY;
    source.memory.data = data;
    source.memory.length = size;
    if (dfb->CreateDataBuffer(dfb, &source, &objects.buffer) != DFB_OK) {
        objects.buffer = nullptr;
        return Failed("Failed to create DFB data buffer");
    }
    if (objects.buffer->CreateImageProvider(objects.buffer, &objects.provider) != DFB_OK) {
        objects.provider = nullptr;
        return Failed("Failed to create DFB image provider");
    }
    DFBSurfaceDescription target{};
    target.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_WIDTH | DSDESC_HEIGHT | DSDESC_PIXELFORMAT);
    target.width = image->width;
    target.height = image->height;
    target.pixelformat = DSPF_ARGB;
    if (dfb->CreateSurface(dfb, &target, &objects.surface) != DFB_OK) {
        objects.surface = nullptr;
        return Failed("Failed to create DFB surface");
    }
    if (objects.provider->RenderTo(objects.provider, objects.surface, nullptr) != DFB_OK)
        return Failed("Failed to decode the image");

    void* pixels = nullptr;
    int pitch = 0;
    if (objects.surface->Lock(objects.surface, DSLF_READ, &pixels, &pitch) != DFB_OK || !pixels ||
        pitch <= 0 || static_cast<u64>(pitch) < rowBytes) {
        if (pixels) objects.surface->Unlock(objects.surface);
        return Failed("Failed to decode the image");
    }
    auto* to = static_cast<u8*>(image->buffer);
    const auto* from = static_cast<const u8*>(pixels);
    for (u32 row = 0; row < image->height; ++row)
        std::memcpy(to + row * rowBytes, from + static_cast<u64>(row) * static_cast<u64>(pitch), rowBytes);
    objects.surface->Unlock(objects.surface);
    return PE_SUCCESS;
}
