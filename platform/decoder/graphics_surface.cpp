// Surface proxies: the surfaces the engine holds. Each forwards every method
// to the real DirectFB surface behind it and keeps its own reference count,
// so that the area sees a surface go (its heap bytes come back, its memory
// handle is dropped) and can give a layer's view a new real surface without
// the engine's pointer changing.
#include <cstddef>

#include "decoder/bmem.h"
#include "decoder/graphics_internal.h"

namespace standin::graphics {
namespace {

Proxy* Self(IDirectFBSurface* thiz) { return reinterpret_cast<Proxy*>(thiz); }
static_assert(std::is_standard_layout_v<Proxy> && offsetof(Proxy, iface) == 0);

template <auto Method>
struct Forward;

// Every method of the interface takes the interface first; the proxy passes
// the real surface in its place.
template <class R, class... A, R (*IDirectFBSurface::*Method)(IDirectFBSurface*, A...)>
struct Forward<Method> {
    static R Call(IDirectFBSurface* thiz, A... args) {
        IDirectFBSurface* real = AcquireReal(thiz);
        if (!real) return static_cast<R>(DFB_DEAD);
        const R r = (real->*Method)(real, args...);
        ReleaseReal(real);
        return r;
    }
};

#define STANDIN_SURFACE_METHODS(X)                                                                           \
    X(GetCapabilities)                                                                                       \
    X(GetPosition)                                                                                           \
    X(GetSize) X(GetVisibleRectangle) X(GetPixelFormat) X(GetColorSpace) X(GetAccelerationMask)              \
        X(GetPalette) X(SetPalette) X(SetAlphaRamp) X(GetStereoEye) X(SetStereoEye) X(Lock) X(               \
            GetFramebufferOffset) X(Unlock) X(Flip) X(FlipStereo) X(SetField) X(Clear) X(SetClip) X(GetClip) \
            X(SetColor) X(SetColorIndex) X(SetSrcBlendFunction) X(SetDstBlendFunction) X(SetPorterDuff)      \
                X(SetSrcColorKey) X(SetSrcColorKeyIndex) X(SetDstColorKey) X(SetDstColorKeyIndex)            \
                    X(SetBlittingFlags) X(Blit) X(TileBlit) X(BatchBlit) X(StretchBlit) X(TextureTriangles)  \
                        X(SetDrawingFlags) X(FillRectangle) X(DrawRectangle) X(DrawLine) X(DrawLines)        \
                            X(FillTriangle) X(FillRectangles) X(FillSpans) X(FillTriangles) X(SetFont) X(    \
                                GetFont) X(DrawString) X(DrawGlyph) X(SetEncoding) X(GetSubSurface) X(GetGL) \
                                X(Dump) X(DisableAcceleration) X(ReleaseSource) X(SetIndexTranslation)       \
                                    X(SetRenderOptions) X(SetMatrix) X(SetSourceMask) X(MakeSubSurface)      \
                                        X(Write) X(Read) X(SetColors) X(BatchBlit2) X(GetPhysicalAddress)    \
                                            X(FillTrapezoids) X(SetWriteMaskBits) X(SetRop)                  \
                                                X(SetSrcColorKeyExtended) X(SetDstColorKeyExtended)          \
                                                    X(DrawMonoGlyphs) X(SetSrcColorMatrix)                   \
                                                        X(SetSrcConvolution) X(GetID) X(AllowAccess)         \
                                                            X(CreateEventBuffer) X(AttachEventBuffer)        \
                                                                X(DetachEventBuffer) X(BatchStretchBlit)     \
                                                                    X(MakeClient) X(FrameAck) X(DumpRaw)     \
                                                                        X(GetFrameTime)                      \
                                                                            X(SetFrameTimeConfig)

#define STANDIN_COUNT(m) +1
constexpr std::size_t kForwarded = 0 STANDIN_SURFACE_METHODS(STANDIN_COUNT);
#undef STANDIN_COUNT
// A DirectFB with more methods than listed would leave some unset.
static_assert(sizeof(IDirectFBSurface) ==
              offsetof(IDirectFBSurface, AddRef) + (2 + kForwarded) * sizeof(void*));

DirectResult AddRef(IDirectFBSurface* thiz) {
    Guard g;
    ++Self(thiz)->refs;
    return DR_OK;
}

DirectResult Release(IDirectFBSurface* thiz) {
    Proxy* p = Self(thiz);
    IDirectFBSurface* real = nullptr;
    IDirectFBSurface* sub = nullptr;
    void* videoBlock = nullptr;
    {
        Guard g;
        State& s = S();
        if (p->refs <= 0) {
            g.log("IDirectFBSurface::Release: surface %p has no reference left", static_cast<void*>(thiz));
            return DR_DEAD;
        }
        if (--p->refs > 0) return DR_OK;
        if (p->origin == Origin::LayerView && p->layer) return DR_OK;  // the layer keeps its views
        sub = ForgetSurface(s, thiz);
        if (p->manager) {
            p->manager->record.usedBytes -= p->bytes;
            --p->manager->record.liveSurfaces;
        }
        real = p->real;
        videoBlock = p->videoBlock;
        if (!s.proxies.erase(thiz)) {
            // A surface that outlived its close: free it from the dead ones.
            std::erase_if(s.deadProxies,
                          [thiz](const std::unique_ptr<Proxy>& d) { return &d->iface == thiz; });
        }
    }
    if (sub) {
        sub->Unlock(sub);
        sub->Release(sub);
    }
    ReleaseReal(real);
    // The pixels outlive the surface that showed them only until here.
    if (videoBlock) BMEM_Heap_Free(bdvd_bmem_get_heap_handle(bdvd_bmem_heap_graphics), videoBlock);
    return DR_OK;
}

// A layer view's flips are counted on its layer, so that tests see how many
// presentations a burst of drawing made.
DFBResult Flip(IDirectFBSurface* thiz, const DFBRegion_C* region, DFBSurfaceFlipFlags flags) {
    const DFBResult r = Forward<&IDirectFBSurface::Flip>::Call(thiz, region, flags);
    if (r == DFB_OK) CountLayerFlip(thiz);
    return r;
}

bool Indexed(IDirectFBSurface* surface) {
    DFBSurfacePixelFormat format = DSPF_UNKNOWN;
    return surface && surface->GetPixelFormat(surface, &format) == DFB_OK && format == DSPF_LUT8;
}

// The chip's blitter copies the indices from one 8-bit indexed surface to
// another whatever their palettes; DirectFB's software blit would match the
// colours of the two palettes instead. The source takes the destination's
// palette for the blit, which makes DirectFB copy.
DFBResult Blit(IDirectFBSurface* thiz, IDirectFBSurface* source, const DFBRectangle_C* rect, int x, int y) {
    IDirectFBPalette* own = nullptr;
    IDirectFBPalette* target = nullptr;
    if (Indexed(thiz) && Indexed(source) && source->GetPalette(source, &own) == DFB_OK &&
        thiz->GetPalette(thiz, &target) == DFB_OK && source->SetPalette(source, target) != DFB_OK) {
        Guard g;
        g.log("IDirectFBSurface::Blit: cannot share the destination's palette");
    }
    const DFBResult r = Forward<&IDirectFBSurface::Blit>::Call(thiz, source, rect, x, y);
    if (own) {
        if (target) source->SetPalette(source, own);
        own->Release(own);
    }
    if (target) target->Release(target);
    return r;
}

}  // namespace

void CountLayerFlip(IDirectFBSurface* surface) {
    Guard g;
    for (bdvd_dfb_ext_layer* layer : {S().layers[0].get(), S().layers[1].get(), S().layers[2].get()}) {
        if (!layer) continue;
        for (Proxy* view : layer->views)
            if (view && (&view->iface == surface || view->real == surface)) ++layer->record.flips;
    }
}

Proxy* MakeProxy(State& s, IDirectFBSurface* real, Origin origin) {
    auto p = std::make_unique<Proxy>();
    p->origin = origin;
    p->refs = origin == Origin::LayerView ? 0 : 1;
    p->iface.AddRef = AddRef;
    p->iface.Release = Release;
#define STANDIN_SET(m) p->iface.m = Forward<&IDirectFBSurface::m>::Call;
    STANDIN_SURFACE_METHODS(STANDIN_SET)
#undef STANDIN_SET
    p->iface.Flip = Flip;
    p->iface.Blit = Blit;
    IDirectFBSurface* old = Repoint(*p, real);
    (void)old;  // a new proxy had none
    Proxy* raw = p.get();
    s.proxies.emplace(&raw->iface, std::move(p));
    return raw;
}

Proxy* FindProxy(State& s, IDirectFBSurface* surface) {
    const auto it = s.proxies.find(surface);
    return it == s.proxies.end() ? nullptr : it->second.get();
}

IDirectFBSurface* Repoint(Proxy& p, IDirectFBSurface* real) {
    IDirectFBSurface* old = p.real;
    p.real = real;
    // DirectFB reads a surface argument's private word directly.
    p.iface.priv = real ? real->priv : nullptr;
    p.iface.magic = real ? real->magic : 0;
    return old;
}

IDirectFBSurface* AcquireReal(IDirectFBSurface* surface) {
    if (!surface) return nullptr;
    Guard g;
    State& s = S();
    IDirectFBSurface* real = surface;
    if (Proxy* p = FindProxy(s, surface)) {
        real = p->real;
    } else {
        for (const auto& d : s.deadProxies)
            if (&d->iface == surface) return nullptr;
    }
    if (real) real->AddRef(real);
    return real;
}

void ReleaseReal(IDirectFBSurface* real) {
    if (!real) return;
    Guard g;
    real->Release(real);
}

IDirectFBSurface* ForgetSurface(State& s, IDirectFBSurface* surface) {
    const auto it = s.handles.find(surface);
    if (it == s.handles.end()) return nullptr;
    IDirectFBSurface* sub = it->second->hwLock;
    s.handles.erase(it);
    return sub;
}

}  // namespace standin::graphics
