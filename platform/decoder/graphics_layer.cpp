// The platform's display layers: the dummy system has one DirectFB layer of
// its own, so the sub-picture, PG and IG layers are ours, with a DirectFB
// layer interface that keeps the configuration, level, rectangles and
// colours it is given and draws into real DirectFB surfaces, one per view.
#include <algorithm>
#include <cstdio>
#include <cstring>

#include "decoder/graphics_internal.h"

namespace standin::graphics {
namespace {

// The size a layer starts with when it is opened. SetConfiguration may change it later, so code
// that needs the current size must read the layer's `config` instead.
constexpr int kLayerWidth = 1920;
constexpr int kLayerHeight = 1080;

// Maps a kind to its index in State::layers: kind 3 gives slot 0, kind 5 gives slot 2. The
// subtraction is done in an unsigned type, so a kind below 3 would wrap to a huge index; callers
// that take a kind from outside test KnownKind first.
constexpr std::size_t Slot(bdvd_dfb_ext_layer_kind kind) { return static_cast<std::size_t>(kind) - 3; }

bool KnownKind(bdvd_dfb_ext_layer_kind kind) {
    return kind == bdvd_dfb_ext_layer_subpicture || kind == bdvd_dfb_ext_layer_pg ||
           kind == bdvd_dfb_ext_layer_ig;
}

// The default branch answers for the interactive kind and for whatever else comes in, so an
// unknown kind has to be refused before this is called. NameOf works the same way.
u32 IdOf(bdvd_dfb_ext_layer_kind kind) {
    switch (kind) {
        case bdvd_dfb_ext_layer_subpicture:
            return kSubpictureLayerId;
        case bdvd_dfb_ext_layer_pg:
            return kPgLayerId;
        default:
            return kIgLayerId;
    }
}

const char* NameOf(bdvd_dfb_ext_layer_kind kind) {
    switch (kind) {
        case bdvd_dfb_ext_layer_subpicture:
            return "sub-picture";
        case bdvd_dfb_ext_layer_pg:
            return "presentation graphics";
        default:
            return "interactive graphics";
    }
}

// Checks a handle by comparing its address with the open layers, without reading through it, so a
// null or already closed handle can be passed in. Under the mutex.
bdvd_dfb_ext_layer* Open(State& s, bdvd_dfb_ext_layer* layer) {
    for (const auto& l : s.layers)
        if (l && l.get() == layer) return layer;
    return nullptr;
}

// Triple is tested first because the two capability bits may both be set; such a surface counts as
// three buffers.
int Buffers(DFBSurfaceCapabilities caps) { return caps & DSCAPS_TRIPLE ? 3 : caps & DSCAPS_DOUBLE ? 2 : 1; }

// The buffer mode alone decides the number of buffers: flipping bits given in surface_caps are
// masked off first, then set again from the mode. A configuration with DSCAPS_DOUBLE and
// DLBM_FRONTONLY therefore gives a single buffer, and back-video and back-system both give two.
// SetConfiguration compares these results to see whether the surfaces must be remade.
DFBSurfaceCapabilities CapsOf(const DFBDisplayLayerConfig& c) {
    u32 caps = c.surface_caps & ~static_cast<u32>(DSCAPS_FLIPPING);
    if (c.buffermode == DLBM_BACKVIDEO || c.buffermode == DLBM_BACKSYSTEM) caps |= DSCAPS_DOUBLE;
    if (c.buffermode == DLBM_TRIPLE) caps |= DSCAPS_TRIPLE;
    return static_cast<DFBSurfaceCapabilities>(caps);
}

// A real surface for a view of the configuration, all buffers cleared to 0.
DFBResult MakeViewSurface(State& s, const DFBDisplayLayerConfig& c, IDirectFBSurface** out) {
    // Under the mutex, with DirectFB open. On success the caller owns the one reference to `*out`;
    // on failure `*out` is not written and nothing is left allocated.
    DFBSurfaceDescription d{};
    d.flags = static_cast<DFBSurfaceDescriptionFlags>(DSDESC_CAPS | DSDESC_WIDTH | DSDESC_HEIGHT |
                                                      DSDESC_PIXELFORMAT);
    d.caps = CapsOf(c);
    d.width = c.width;
    d.height = c.height;
    d.pixelformat = c.pixelformat;
    IDirectFBSurface* real = nullptr;
    // Goes through the saved function of the real interface, because the result has to be a bare
    // DirectFB surface: EnsureView and Repoint put the proxy in front of it.
    DFBResult r = s.original.CreateSurface(s.dfb, &d, &real);
    if (r != DFB_OK) return r;
    // A flip moves to the next buffer; as many flips as buffers come back to the first.
    const int buffers = Buffers(d.caps);
    // With two buffers the loop clears the back buffer, flips, clears the other one and flips
    // again, so both are zero and the surface is in its starting order. With one buffer it clears
    // once and does not flip. A failed lock or flip ends the loop with `r` set.
    for (int i = 0; i < buffers && r == DFB_OK; ++i) {
        void* pixels = nullptr;
        int pitch = 0;
        r = real->Lock(real, DSLF_WRITE, &pixels, &pitch);
        if (r != DFB_OK) break;
        // The length comes from the pitch that Lock returned, not from the width, since rows may
        // be padded. DFB_PLANE_MULTIPLY adds the extra lines that planar formats keep below the
        // first plane.
        std::memset(pixels, 0, static_cast<std::size_t>(pitch) * DFB_PLANE_MULTIPLY(c.pixelformat, c.height));
        real->Unlock(real);
        if (buffers > 1) r = real->Flip(real, nullptr, DSFLIP_NONE);
    }
    if (r != DFB_OK) {
        real->Release(real);
        return r;
    }
    *out = real;
    return DFB_OK;
}

// Carries the colours over when a view gets a new real surface, so that an indexed layer does not
// lose its palette by being resized. Does nothing unless both surfaces have an indexed format.
// Errors are not reported: the new surface then keeps the palette it was made with.
void CopyPalette(IDirectFBSurface* from, IDirectFBSurface* to) {
    DFBSurfacePixelFormat a = DSPF_UNKNOWN, b = DSPF_UNKNOWN;
    from->GetPixelFormat(from, &a);
    to->GetPixelFormat(to, &b);
    if (!DFB_PIXELFORMAT_IS_INDEXED(a) || !DFB_PIXELFORMAT_IS_INDEXED(b)) return;
    IDirectFBPalette* pa = nullptr;
    IDirectFBPalette* pb = nullptr;
    if (from->GetPalette(from, &pa) == DFB_OK && to->GetPalette(to, &pb) == DFB_OK) {
        DFBColor entries[256];
        unsigned int na = 0, nb = 0;
        pa->GetSize(pa, &na);
        pb->GetSize(pb, &nb);
        // Bounded by both palettes and by the local array: from 256 entries to 16, only the first
        // 16 are copied.
        const unsigned int n = std::min({na, nb, 256u});
        if (pa->GetEntries(pa, entries, n, 0) == DFB_OK) pb->SetEntries(pb, entries, n, 0);
    }
    // Each pointer is tested by itself, because the first GetPalette may have succeeded when the
    // second failed or was not tried.
    if (pa) pa->Release(pa);
    if (pb) pb->Release(pb);
}

// The view's proxy, made (with a surface of the layer's configuration) on first need.
DFBResult EnsureView(State& s, bdvd_dfb_ext_layer& layer, u32 view, Proxy** out) {
    // A reference into the layer's array, so that the assignment below stores the proxy in the
    // layer. `view` counts from 1 and must be 1 or 2; callers check it. If the surface cannot be
    // made the slot stays null, and the next call tries again.
    Proxy*& slot = layer.views[view - 1];
    if (!slot) {
        IDirectFBSurface* real = nullptr;
        const DFBResult r = MakeViewSurface(s, layer.config, &real);
        if (r != DFB_OK) return r;
        slot = MakeProxy(s, real, Origin::LayerView);
        // The way back from the proxy to its layer, which bdvd_dfb_ext_surface_set_offset follows.
        // CloseLayer clears it before the layer is destroyed.
        slot->layer = &layer;
        slot->view = view;
    }
    *out = slot;
    return DFB_OK;
}

// Copies the configuration into the record that Layer() returns. It has to run after each change
// of `config`, or inspection would show the old values.
void SyncRecord(bdvd_dfb_ext_layer& l) {
    LayerRecord& r = l.record;
    r.width = static_cast<u32>(l.config.width);
    r.height = static_cast<u32>(l.config.height);
    r.pixelformat = l.config.pixelformat;
    r.buffermode = l.config.buffermode;
    r.options = l.config.options;
    r.surfaceCaps = l.config.surface_caps;
}

// ---- the layer interface ---------------------------------------------------

LayerIface* Iface(IDirectFBDisplayLayer* thiz) { return reinterpret_cast<LayerIface*>(thiz); }
// The cast in Iface rests on this: a pointer to the first member of a standard-layout struct is
// also a pointer to the struct. Putting a field before `iface` would break every method below.
static_assert(std::is_standard_layout_v<LayerIface> && offsetof(LayerIface, iface) == 0);

// The open layer behind an interface, or null (dead or foreign).
bdvd_dfb_ext_layer* LayerOf(IDirectFBDisplayLayer* thiz) { return thiz ? Iface(thiz)->layer : nullptr; }

// Works on the interface record alone, so it still counts after the layer has closed; the record
// lives until the last reference goes.
DirectResult LayerAddRef(IDirectFBDisplayLayer* thiz) {
    Guard g;
    ++Iface(thiz)->refs;
    return DR_OK;
}

// Reaching zero does not free the interface while its layer is open, since the layer still points
// to it and it can be handed out again. A further Release in that state finds `refs` at 0, is
// logged and returns DR_DEAD without making the count negative.
DirectResult LayerRelease(IDirectFBDisplayLayer* thiz) {
    Guard g;
    State& s = S();
    LayerIface* li = Iface(thiz);
    if (li->refs <= 0) {
        g.log("IDirectFBDisplayLayer::Release: layer interface %p has no reference left",
              static_cast<void*>(thiz));
        return DR_DEAD;
    }
    // The erase destroys the object `thiz` points to, so nothing may read `li` after it.
    if (--li->refs == 0 && !li->layer) s.layerIfaces.erase(thiz);  // its layer closed before
    return DR_OK;
}

// The pattern of the methods below: take the mutex, return DFB_DEAD if the layer has closed under
// a held interface, then check the arguments, then read or store.
DFBResult GetID(IDirectFBDisplayLayer* thiz, DFBDisplayLayerID* id) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    if (!id) return DFB_INVARG;
    *id = l->id;
    return DFB_OK;
}

DFBResult GetDescription(IDirectFBDisplayLayer* thiz, DFBDisplayLayerDescription* desc) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    if (!desc) return DFB_INVARG;
    *desc = {};
    desc->type = DLTF_GRAPHICS;
    desc->caps = static_cast<DFBDisplayLayerCapabilities>(
        DLCAPS_SURFACE | DLCAPS_ALPHACHANNEL | DLCAPS_OPACITY | DLCAPS_SCREEN_LOCATION | DLCAPS_LEVELS);
    std::snprintf(desc->name, sizeof desc->name, "%s", NameOf(l->kind));
    desc->level = l->record.level;
    desc->regions = 1;
    return DFB_OK;
}

// Gives out view 1, the same proxy that bdvd_dfb_ext_layer_get_view_surface returns for view 1, so
// one call to each leaves it with two references.
DFBResult GetSurface(IDirectFBDisplayLayer* thiz, IDirectFBSurface** surface) {
    Guard g;
    State& s = S();
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    if (!surface) return DFB_INVARG;
    Proxy* p = nullptr;
    const DFBResult r = EnsureView(s, *l, 1, &p);
    if (r != DFB_OK) {
        g.log("IDirectFBDisplayLayer::GetSurface: the %s layer's surface cannot be made: %s", NameOf(l->kind),
              DfbError(r));
        return r;
    }
    // The proxy of a view is made with no engine reference of its own; each hand-out adds one.
    // CloseLayer uses this count to tell whether the surface is still held.
    ++p->refs;
    *surface = &p->iface;
    return DFB_OK;
}

DFBResult SetCooperativeLevel(IDirectFBDisplayLayer* thiz, DFBDisplayLayerCooperativeLevel level) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    // The levels are ordered shared, exclusive, administrative, so this refuses only values beyond
    // the last. The level is recorded and restricts nothing in the other methods here.
    if (level > DLSCL_ADMINISTRATIVE) return DFB_INVARG;
    l->record.cooperativeLevel = level;
    return DFB_OK;
}

DFBResult GetConfiguration(IDirectFBDisplayLayer* thiz, DFBDisplayLayerConfig* config) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    if (!config) return DFB_INVARG;
    *config = l->config;
    return DFB_OK;
}

// The configuration after `change`, or a refusal with the flags at fault.
DFBResult Merge(const bdvd_dfb_ext_layer& l, const DFBDisplayLayerConfig& change, DFBDisplayLayerConfig& out,
                DFBDisplayLayerConfigFlags& failed) {
    // Starts from the present configuration, so fields whose flag is not set keep their values.
    // `out` is filled in even when the change is refused; callers use it only on DFB_OK.
    out = l.config;
    // Any flag outside the six handled here counts as a fault from the start. The checks below add
    // to it, so one call reports all the faults together: a width of 0 along with an unknown
    // buffer mode gives both DLCONF_WIDTH and DLCONF_BUFFERMODE.
    u32 bad = change.flags & ~static_cast<u32>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT |
                                               DLCONF_BUFFERMODE | DLCONF_OPTIONS | DLCONF_SURFACE_CAPS);
    if (change.flags & DLCONF_WIDTH) out.width = change.width;
    if (change.flags & DLCONF_HEIGHT) out.height = change.height;
    if (change.flags & DLCONF_PIXELFORMAT) out.pixelformat = change.pixelformat;
    if (change.flags & DLCONF_BUFFERMODE) out.buffermode = change.buffermode;
    if (change.flags & DLCONF_OPTIONS) out.options = change.options;
    if (change.flags & DLCONF_SURFACE_CAPS) out.surface_caps = change.surface_caps;
    // Tests the merged values and not the flags, so the result is checked as a whole.
    if (out.width <= 0) bad |= DLCONF_WIDTH;
    if (out.height <= 0) bad |= DLCONF_HEIGHT;
    if (out.buffermode != DLBM_FRONTONLY && out.buffermode != DLBM_BACKVIDEO &&
        out.buffermode != DLBM_BACKSYSTEM && out.buffermode != DLBM_TRIPLE)
        bad |= DLCONF_BUFFERMODE;
    failed = static_cast<DFBDisplayLayerConfigFlags>(bad);
    return bad ? DFB_UNSUPPORTED : DFB_OK;
}

// Runs only the checks of Merge and makes no surface, so a configuration accepted here can still
// fail in SetConfiguration if DirectFB cannot allocate it. `failed` is optional, and is set to
// DLCONF_NONE when nothing is wrong.
DFBResult TestConfiguration(IDirectFBDisplayLayer* thiz, const DFBDisplayLayerConfig* config,
                            DFBDisplayLayerConfigFlags* failed) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    if (!config) return DFB_INVARG;
    DFBDisplayLayerConfig merged{};
    DFBDisplayLayerConfigFlags bad = DLCONF_NONE;
    const DFBResult r = Merge(*l, *config, merged, bad);
    if (failed) *failed = bad;
    return r;
}

// Either the whole change takes effect or the layer keeps its old configuration and surfaces. The
// new surfaces are made first, then swapped in behind the existing proxies, so pointers the engine
// holds stay valid. Real surfaces no longer needed are collected in `release` and dropped at the
// end.
DFBResult SetConfiguration(IDirectFBDisplayLayer* thiz, const DFBDisplayLayerConfig* config) {
    std::vector<IDirectFBSurface*> release;
    DFBResult r = DFB_OK;
    {
        Guard g;
        State& s = S();
        bdvd_dfb_ext_layer* l = LayerOf(thiz);
        if (!l) return DFB_DEAD;
        if (!config) return DFB_INVARG;
        DFBDisplayLayerConfig merged{};
        DFBDisplayLayerConfigFlags bad = DLCONF_NONE;
        r = Merge(*l, *config, merged, bad);
        if (r != DFB_OK) {
            g.log("IDirectFBDisplayLayer::SetConfiguration: the %s layer refuses flags 0x%x", NameOf(l->kind),
                  bad);
            return r;
        }
        // Only size, format and effective capabilities decide whether surfaces are replaced. A
        // change of options, or from DLBM_BACKVIDEO to DLBM_BACKSYSTEM, keeps the real surfaces
        // and their pixels.
        const bool sameSurfaces = merged.width == l->config.width && merged.height == l->config.height &&
                                  merged.pixelformat == l->config.pixelformat &&
                                  CapsOf(merged) == CapsOf(l->config);
        if (!sameSurfaces) {
            // New real surfaces for the views that exist, all or none.
            std::array<IDirectFBSurface*, 2> fresh{};
            // The loop stops at the first failure; entries of `fresh` not reached, and those of
            // views that do not exist, stay null.
            for (std::size_t v = 0; v < l->views.size() && r == DFB_OK; ++v)
                if (l->views[v]) r = MakeViewSurface(s, merged, &fresh[v]);
            if (r == DFB_OK && !l->views[0]) {
                // Nothing made yet: check that the configuration can be made at all.
                IDirectFBSurface* probe = nullptr;
                // The probe is never shown to anyone: it goes straight to the release list.
                // Without it a layer with no surface yet would accept a size that then fails in
                // the first GetSurface.
                r = MakeViewSurface(s, merged, &probe);
                if (r == DFB_OK) release.push_back(probe);
            }
            if (r != DFB_OK) {
                // Surfaces already made for one view are given back when the other failed. The
                // proxies have not been touched at this point.
                for (IDirectFBSurface* f : fresh)
                    if (f) release.push_back(f);
                g.log(
                    "IDirectFBDisplayLayer::SetConfiguration: the %s layer's %dx%d surfaces cannot be made: "
                    "%s",
                    NameOf(l->kind), merged.width, merged.height, DfbError(r));
            } else {
                // Everything that can refuse the change is behind us, so the views are switched
                // together.
                for (std::size_t v = 0; v < l->views.size(); ++v) {
                    Proxy* p = l->views[v];
                    if (!p) continue;
                    // Must come before Repoint, while p->real is still the old surface whose
                    // colours are wanted.
                    CopyPalette(p->real, fresh[v]);
                    // A hardware lock or memory handle kept for this surface refers to the old
                    // pixels, so it is dropped before the real surface changes. The sub-surface
                    // handed back joins the release list.
                    if (IDirectFBSurface* sub = ForgetSurface(s, &p->iface)) release.push_back(sub);
                    release.push_back(Repoint(*p, fresh[v]));
                }
            }
        }
        if (r == DFB_OK) {
            l->config = merged;
            // The stored configuration is complete, so all six flags are set whatever the caller's
            // flags were; GetConfiguration returns them as they are here.
            l->config.flags = static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT |
                                                                      DLCONF_PIXELFORMAT | DLCONF_BUFFERMODE |
                                                                      DLCONF_OPTIONS | DLCONF_SURFACE_CAPS);
            ++l->record.configurations;
            SyncRecord(*l);
        }
    }
    // Outside the block above because ReleaseReal takes the mutex itself, and locking it twice on
    // one thread would deadlock. The early returns skip this loop, but nothing has been collected
    // by then.
    for (IDirectFBSurface* surface : release) ReleaseReal(surface);
    return r;
}

// Kept apart from the integer rectangle of SetScreenPosition and SetScreenRectangle: setting one
// does not update the other.
DFBResult SetScreenLocation(IDirectFBDisplayLayer* thiz, float x, float y, float w, float h) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    if (w <= 0 || h <= 0) return DFB_INVARG;
    l->record.screenLocation[0] = x;
    l->record.screenLocation[1] = y;
    l->record.screenLocation[2] = w;
    l->record.screenLocation[3] = h;
    return DFB_OK;
}

// Moves the rectangle only; the width and height from the last SetScreenRectangle stay in elements
// 2 and 3.
DFBResult SetScreenPosition(IDirectFBDisplayLayer* thiz, int x, int y) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    l->record.screen[0] = x;
    l->record.screen[1] = y;
    return DFB_OK;
}

DFBResult SetScreenRectangle(IDirectFBDisplayLayer* thiz, int x, int y, int w, int h) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    if (w <= 0 || h <= 0) return DFB_INVARG;
    l->record.screen[0] = x;
    l->record.screen[1] = y;
    l->record.screen[2] = w;
    l->record.screen[3] = h;
    return DFB_OK;
}

DFBResult SetSourceRectangle(IDirectFBDisplayLayer* thiz, int x, int y, int w, int h) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    // The rectangle must lie inside the current configuration: at a width of 1920, x = 1000 with w
    // = 920 just fits and w = 921 gives DFB_INVAREA.
    if (x < 0 || y < 0 || w <= 0 || h <= 0 || x + w > l->config.width || y + h > l->config.height)
        return DFB_INVAREA;
    l->record.source[0] = x;
    l->record.source[1] = y;
    l->record.source[2] = w;
    l->record.source[3] = h;
    return DFB_OK;
}

DFBResult GetLevel(IDirectFBDisplayLayer* thiz, int* level) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    if (!level) return DFB_INVARG;
    *level = l->record.level;
    return DFB_OK;
}

DFBResult SetLevel(IDirectFBDisplayLayer* thiz, int level) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    l->record.level = level;
    return DFB_OK;
}

DFBResult SetBackgroundMode(IDirectFBDisplayLayer* thiz, DFBDisplayLayerBackgroundMode mode) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    if (mode != DLBM_DONTCARE && mode != DLBM_COLOR) return DFB_UNSUPPORTED;
    l->record.backgroundMode = mode;
    return DFB_OK;
}

DFBResult SetBackgroundColor(IDirectFBDisplayLayer* thiz, u8 r, u8 gr, u8 b, u8 a) {
    Guard g;
    bdvd_dfb_ext_layer* l = LayerOf(thiz);
    if (!l) return DFB_DEAD;
    // Stored alpha first, though alpha is the last argument: (10, 20, 30, 255) is kept as {255,
    // 10, 20, 30}.
    l->record.background[0] = a;
    l->record.background[1] = r;
    l->record.background[2] = gr;
    l->record.background[3] = b;
    return DFB_OK;
}

// Returns at once; it waits for nothing and only tells whether the layer is still open.
DFBResult WaitForSync(IDirectFBDisplayLayer* thiz) {
    Guard g;
    return LayerOf(thiz) ? DFB_OK : DFB_DEAD;
}

// Uses Log, which takes no part in the Guard's deferred writing, so it must not be called with the
// mutex held. The stubs that call it take no Guard.
DFBResult Unsupported(const char* method) {
    Log("IDirectFBDisplayLayer::%s: not supported by the stand-in's layers", method);
    return DFB_UNSUPPORTED;
}

// The interface starts zeroed, so a method that gets no assignment here stays a null pointer and
// calling it would crash. That is why the unsupported ones are filled in too.
void FillInterface(IDirectFBDisplayLayer& i) {
    i.AddRef = LayerAddRef;
    i.Release = LayerRelease;
    i.GetID = GetID;
    i.GetDescription = GetDescription;
    i.GetSurface = GetSurface;
    i.SetCooperativeLevel = SetCooperativeLevel;
    i.GetConfiguration = GetConfiguration;
    i.TestConfiguration = TestConfiguration;
    i.SetConfiguration = SetConfiguration;
    i.SetScreenLocation = SetScreenLocation;
    i.SetScreenPosition = SetScreenPosition;
    i.SetScreenRectangle = SetScreenRectangle;
    i.SetSourceRectangle = SetSourceRectangle;
    i.GetLevel = GetLevel;
    i.SetLevel = SetLevel;
    i.SetBackgroundMode = SetBackgroundMode;
    i.SetBackgroundColor = SetBackgroundColor;
    i.WaitForSync = WaitForSync;
// A generic lambda without captures converts to whatever function pointer type the slot has, so
// one macro fits all the signatures. #m puts the method's name in the log line.
#define STANDIN_UNSUPPORTED(m) i.m = [](auto...) -> DFBResult { return Unsupported(#m); };
    STANDIN_UNSUPPORTED(GetSourceDescriptions)
    STANDIN_UNSUPPORTED(GetCurrentOutputField)
    STANDIN_UNSUPPORTED(GetScreen)
    STANDIN_UNSUPPORTED(GetStereoDepth)
    STANDIN_UNSUPPORTED(SetStereoDepth)
    STANDIN_UNSUPPORTED(SetOpacity)
    STANDIN_UNSUPPORTED(SetFieldParity)
    STANDIN_UNSUPPORTED(SetClipRegions)
    STANDIN_UNSUPPORTED(SetSrcColorKey)
    STANDIN_UNSUPPORTED(SetDstColorKey)
    STANDIN_UNSUPPORTED(SetBackgroundImage)
    STANDIN_UNSUPPORTED(GetColorAdjustment)
    STANDIN_UNSUPPORTED(SetColorAdjustment)
    STANDIN_UNSUPPORTED(CreateWindow)
    STANDIN_UNSUPPORTED(GetWindow)
    STANDIN_UNSUPPORTED(EnableCursor)
    STANDIN_UNSUPPORTED(GetCursorPosition)
    STANDIN_UNSUPPORTED(WarpCursor)
    STANDIN_UNSUPPORTED(SetCursorAcceleration)
    STANDIN_UNSUPPORTED(SetCursorShape)
    STANDIN_UNSUPPORTED(SetCursorOpacity)
    STANDIN_UNSUPPORTED(SwitchContext)
    STANDIN_UNSUPPORTED(SetRotation)
    STANDIN_UNSUPPORTED(GetRotation)
    STANDIN_UNSUPPORTED(GetWindowByResourceID)
    STANDIN_UNSUPPORTED(SetSurface)
#undef STANDIN_UNSUPPORTED
}

}  // namespace

// Looks the pointer up without reading through it, so a layer interface that is not ours gives
// null. An interface whose layer has closed is still found while it is referenced; callers must
// test its `layer` as well.
LayerIface* FindLayerIface(State& s, IDirectFBDisplayLayer* layer) {
    const auto it = s.layerIfaces.find(layer);
    return it == s.layerIfaces.end() ? nullptr : it->second.get();
}

bdvd_dfb_ext_layer* LayerById(State& s, DFBDisplayLayerID id) {
    for (const auto& l : s.layers)
        if (l && l->id == id) return l.get();
    return nullptr;
}

// The caller holds the mutex through `g` and must pass the surfaces in `release` to ReleaseReal
// after letting it go. `layer` is destroyed by the last statement and must not be used after the
// call.
void CloseLayer(State& s, Guard& g, bdvd_dfb_ext_layer* layer, std::vector<IDirectFBSurface*>& release) {
    for (Proxy*& p : layer->views) {
        if (!p) continue;
        if (IDirectFBSurface* sub = ForgetSurface(s, &p->iface)) release.push_back(sub);
        // The proxy is left without a real surface; the old one goes to the caller for release.
        release.push_back(Repoint(*p, nullptr));
        p->layer = nullptr;
        auto it = s.proxies.find(&p->iface);
        // The engine may still call through a proxy it holds, so the object is moved to
        // deadProxies and counted as a leak. The erase below then removes only an empty entry; for
        // a proxy without references it frees the proxy itself.
        if (p->refs > 0) {
            g.log("bdvd_dfb_ext_layer_close: the %s layer's view %u surface is still held",
                  NameOf(layer->kind), p->view);
            ++s.leaks.surfaces;
            s.deadProxies.push_back(std::move(it->second));
        }
        s.proxies.erase(it);
        p = nullptr;
    }
    if (LayerIface* li = layer->iface) {
        // From here the interface's methods that need the layer return DFB_DEAD. If it is still
        // referenced its record stays in layerIfaces, and the last LayerRelease erases it.
        li->layer = nullptr;
        if (li->refs > 0) {
            g.log("bdvd_dfb_ext_layer_close: the %s layer's interface is still held (%d references)",
                  NameOf(layer->kind), li->refs);
            ++s.leaks.layerInterfaces;
        } else {
            s.layerIfaces.erase(&li->iface);
        }
    }
    // Queued clear requests hold a plain pointer to the layer, so they go before the layer does.
    DropClearRequests(s, layer);
    s.layers[Slot(layer->kind)].reset();
}

// Returns a copy, for inspection. The reference count is read from the interface at this moment,
// because the stored record does not follow it. An unknown kind or a closed layer gives a default
// record: what was recorded goes away with the layer.
LayerRecord Layer(bdvd_dfb_ext_layer_kind kind) {
    Guard g;
    State& s = S();
    if (!KnownKind(kind) || !s.layers[Slot(kind)]) return {};
    const bdvd_dfb_ext_layer& l = *s.layers[Slot(kind)];
    LayerRecord r = l.record;
    r.interfaceRefs = l.iface ? l.iface->refs : 0;
    return r;
}

}  // namespace standin::graphics

using namespace standin::graphics;

extern "C" {

// Makes the layer and its interface but no surface; surfaces come with the first request for a
// view. Each kind can be open once, and a second open returns null rather than the existing layer.
bdvd_dfb_ext_layer* bdvd_dfb_ext_layer_open(bdvd_dfb_ext_layer_kind kind) {
    Guard g;
    State& s = S();
    if (!KnownKind(kind)) {
        g.log("bdvd_dfb_ext_layer_open: unknown layer kind %d", static_cast<int>(kind));
        return nullptr;
    }
    if (!s.dfb) {
        g.log("bdvd_dfb_ext_layer_open: DirectFB is not open");
        return nullptr;
    }
    if (s.layers[Slot(kind)]) {
        g.log("bdvd_dfb_ext_layer_open: the %s layer is already open", NameOf(kind));
        return nullptr;
    }
    auto layer = std::make_unique<bdvd_dfb_ext_layer>();
    layer->kind = kind;
    layer->id = IdOf(kind);
    DFBDisplayLayerConfig& c = layer->config;
    c.flags =
        static_cast<DFBDisplayLayerConfigFlags>(DLCONF_WIDTH | DLCONF_HEIGHT | DLCONF_PIXELFORMAT |
                                                DLCONF_BUFFERMODE | DLCONF_OPTIONS | DLCONF_SURFACE_CAPS);
    c.width = kLayerWidth;
    c.height = kLayerHeight;
    // The sub-picture layer starts with 32-bit colour and the other two with 8-bit palette
    // indexes, all with a single buffer.
    c.pixelformat = kind == bdvd_dfb_ext_layer_subpicture ? DSPF_ARGB : DSPF_LUT8;
    c.buffermode = DLBM_FRONTONLY;
    c.options = DLOP_NONE;
    c.surface_caps = DSCAPS_NONE;
    layer->record.open = true;
    layer->record.id = layer->id;
    layer->record.kind = kind;
    layer->record.level = 1;
    SyncRecord(*layer);
    auto iface = std::make_unique<LayerIface>();
    FillInterface(iface->iface);
    // The two objects point at each other without owning: State holds both, in separate
    // containers, because the interface can outlive its layer.
    iface->layer = layer.get();
    layer->iface = iface.get();
    // The key is the address of the object on the heap, which does not change when ownership moves
    // into the map.
    s.layerIfaces.emplace(&iface->iface, std::move(iface));
    s.layers[Slot(kind)] = std::move(layer);
    return s.layers[Slot(kind)].get();
}

// Succeeds even if views or the interface are still held; CloseLayer logs those and counts them as
// leaks. The real surfaces are released after the Guard's scope, as ReleaseReal locks the mutex.
bdvd_result bdvd_dfb_ext_layer_close(bdvd_dfb_ext_layer* layer) {
    std::vector<IDirectFBSurface*> release;
    {
        Guard g;
        State& s = S();
        if (!Open(s, layer)) {
            g.log("bdvd_dfb_ext_layer_close: not an open layer");
            return bdvd_err_failed;
        }
        CloseLayer(s, g, layer, release);
    }
    for (IDirectFBSurface* surface : release) ReleaseReal(surface);
    return bdvd_ok;
}

// Null both for an unknown kind and for a layer that is not open; nothing is logged for either.
bdvd_dfb_ext_layer* bdvd_dfb_ext_layer_find(bdvd_dfb_ext_layer_kind kind) {
    Guard g;
    State& s = S();
    return KnownKind(kind) ? s.layers[Slot(kind)].get() : nullptr;
}

bdvd_result bdvd_dfb_ext_layer_get(bdvd_dfb_ext_layer* layer, bdvd_dfb_ext_layer_info* info) {
    Guard g;
    if (!Open(S(), layer) || !info) {
        g.log("bdvd_dfb_ext_layer_get: %s", info ? "not an open layer" : "no record");
        return bdvd_err_failed;
    }
    info->layer_id = layer->id;
    info->kind = layer->kind;
    return bdvd_ok;
}

// Counts nested locks and nothing more: it does not block, and no other layer call here looks at
// the depth. Non-zero arguments are logged but the lock still counts.
bdvd_result bdvd_dfb_ext_layer_lock(bdvd_dfb_ext_layer* layer, u32 arg_a, u32 arg_b) {
    Guard g;
    if (!Open(S(), layer)) {
        g.log("bdvd_dfb_ext_layer_lock: not an open layer");
        return bdvd_err_failed;
    }
    if (arg_a != 0 || arg_b != 0) g.log("bdvd_dfb_ext_layer_lock: arguments %u, %u ignored", arg_a, arg_b);
    ++layer->record.lockDepth;
    return bdvd_ok;
}

bdvd_result bdvd_dfb_ext_layer_unlock(bdvd_dfb_ext_layer* layer) {
    Guard g;
    if (!Open(S(), layer)) {
        g.log("bdvd_dfb_ext_layer_unlock: not an open layer");
        return bdvd_err_failed;
    }
    // An unlock without a matching lock fails and leaves the depth at 0.
    if (layer->record.lockDepth <= 0) {
        g.log("bdvd_dfb_ext_layer_unlock: the %s layer is not locked", NameOf(layer->kind));
        return bdvd_err_failed;
    }
    --layer->record.lockDepth;
    return bdvd_ok;
}

int bdvd_dfb_ext_layer_get_view_surface(struct _IDirectFBDisplayLayer* layer, u32 view,
                                        struct _IDirectFBSurface** surface) {
    Guard g;
    State& s = S();
    LayerIface* li = FindLayerIface(s, layer);
    // The order of the tests matters: `li` is checked before its `layer` is read, and the view is
    // limited to 1 or 2 before EnsureView uses it as an index.
    if (!li || !li->layer || !surface || (view != 1 && view != 2)) {
        g.log("bdvd_dfb_ext_layer_get_view_surface: %s", !li || !li->layer ? "not an open platform layer"
                                                         : !surface        ? "no result pointer"
                                                                           : "view must be 1 or 2");
        return DFB_INVARG;
    }
    Proxy* p = nullptr;
    const DFBResult r = EnsureView(s, *li->layer, view, &p);
    if (r != DFB_OK) {
        g.log("bdvd_dfb_ext_layer_get_view_surface: the %s layer's view %u surface cannot be made: %s",
              NameOf(li->layer->kind), view, DfbError(r));
        return r;
    }
    // The engine's reference, as in GetSurface. View 2 can be asked for without view 1 having been
    // made.
    ++p->refs;
    *surface = &p->iface;
    return DFB_OK;
}

int bdvd_dfb_ext_layer_set_stereo_presentation_type(struct _IDirectFBDisplayLayer* layer, u32 type) {
    Guard g;
    LayerIface* li = FindLayerIface(S(), layer);
    if (!li || !li->layer || (type != 1 && type != 2)) {
        g.log("bdvd_dfb_ext_layer_set_stereo_presentation_type: %s",
              !li || !li->layer ? "not an open platform layer" : "type must be 1 or 2");
        return DFB_INVARG;
    }
    li->layer->record.stereoType = type;
    return DFB_OK;
}

int bdvd_dfb_ext_surface_set_offset(struct _IDirectFBSurface* surface, i32 direction, u32 value) {
    Guard g;
    Proxy* p = FindProxy(S(), surface);
    // Only a view surface of an open layer has an offset. The test of `layer` covers a proxy whose
    // layer has closed, and the assignment below relies on it.
    if (!p || p->origin != Origin::LayerView || !p->layer || direction < -1 || direction > 1) {
        g.log("bdvd_dfb_ext_surface_set_offset: %s", !p || p->origin != Origin::LayerView || !p->layer
                                                         ? "not a layer's view surface"
                                                         : "direction must be -1, 0 or +1");
        return DFB_INVARG;
    }
    // Kept in the proxy and, for inspection, in the layer's record under the view's index:
    // direction -1 and value 4 on view 2 end up in offsets[1]. The leading `true` marks the offset
    // as set.
    p->offset = {true, direction, value};
    p->layer->record.offsets[p->view - 1] = p->offset;
    return DFB_OK;
}

}  // extern "C"
