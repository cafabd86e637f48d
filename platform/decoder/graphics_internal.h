// What the graphics area's files share: its state under one lock, the log,
// and the records behind the handles it gives out.
//
// Every surface the engine gets (from the DirectFB interface, a surface
// manager or a layer) is a proxy of ours in front of a real DirectFB surface:
// its methods forward to the real one, and its private word is the real
// one's, so that DirectFB reads it correctly where a surface is an argument
// (a blit source). A layer's view surfaces keep their proxy when the layer is
// reconfigured, as a layer surface does on the platform; the real surface
// behind it is replaced.
//
// Lock rule: the area's mutex is never held across an OS call (the log reads
// the OS clock), so log lines taken under it are written after it is let go.
#pragma once

#include <directfb.h>

#include <array>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <unordered_map>
#include <vector>

#include "decoder/bdvd_graphics.h"
#include "decoder/standin_graphics.h"

namespace standin::graphics {

enum class Origin : u8 { Created, Manager, LayerView };

struct Proxy {
    IDirectFBSurface iface{};  // first: the pointer the engine holds
    IDirectFBSurface* real = nullptr;
    int refs = 1;  // the engine's references (a layer view starts at 0: the layer owns it)
    Origin origin = Origin::Created;
    bdvd_dfb_ext_layer* layer = nullptr;
    u32 view = 0;
    bdvd_dfb_surface_manager* manager = nullptr;
    u64 bytes = 0;  // counted against the manager's heap
    void* videoBlock = nullptr;  // a video-memory-only surface's pixels: a heap 8 block
    ViewOffset offset{};
};

// The layer interface handed out by GetDisplayLayer.
struct LayerIface {
    IDirectFBDisplayLayer iface{};
    bdvd_dfb_ext_layer* layer = nullptr;  // null once the layer is closed
    int refs = 0;
};

}  // namespace standin::graphics

struct bdvd_dfb_ext_layer {
    bdvd_dfb_ext_layer_kind kind = bdvd_dfb_ext_layer_pg;
    u32 id = 0;
    standin::graphics::LayerIface* iface = nullptr;    // owned by State::layerIfaces
    std::array<standin::graphics::Proxy*, 2> views{};  // owned by State::proxies
    bool configured = false;                           // the real view surfaces match `config`
    DFBDisplayLayerConfig config{};
    standin::graphics::LayerRecord record;
};

struct bdvd_dfb_surface_manager {
    standin::graphics::SurfaceManagerRecord record;
};

struct bdvd_graphics_surface {
    IDirectFBSurface* surface = nullptr;  // the key: what the engine passed
    void* pixels = nullptr;
    int pitch = 0;
    int width = 0;
    int height = 0;
    DFBSurfacePixelFormat format = DSPF_UNKNOWN;
    IDirectFBSurface* hwLock = nullptr;  // the sub-surface locked for the hardware
};

struct bdvd_rle {
    standin::graphics::RleChannelRecord record;
    std::unique_ptr<u8[]> ring;
};

namespace standin::graphics {

struct ClearRequest {
    u64 sequence = 0;
    bdvd_dfb_ext_layer* layer = nullptr;
    bdvd_dfb_clear_rects request{};
};

struct State {
    std::mutex m;

    // DirectFB, while open.
    IDirectFB* dfb = nullptr;
    IDirectFB original{};  // the interface's own functions, before ours went in
    u32 openMode = 0;

    std::unordered_map<IDirectFBSurface*, std::unique_ptr<Proxy>> proxies;
    std::vector<std::unique_ptr<Proxy>> deadProxies;  // still referenced by the engine when closed
    std::unordered_map<IDirectFBDisplayLayer*, std::unique_ptr<LayerIface>> layerIfaces;
    std::array<std::unique_ptr<bdvd_dfb_ext_layer>, 3> layers;  // by kind - 3
    std::unordered_map<bdvd_dfb_surface_manager*, std::unique_ptr<bdvd_dfb_surface_manager>> managers;
    std::unordered_map<IDirectFBSurface*, std::unique_ptr<bdvd_graphics_surface>> handles;
    std::unordered_map<bdvd_rle*, std::unique_ptr<bdvd_rle>> rles;

    // The completion task that clears rectangles and calls back.
    u32 task = 0;
    u32 queue = 0;
    std::deque<ClearRequest> pending;
    u64 nextSequence = 1;

    // What was asked and done, for inspection.
    VideoRecord video;
    u32 defrags = 0;
    std::vector<VideoMode> videoModes;
    std::vector<ClearRecord> clears;
    std::vector<RleDecodeRecord> rleDecodes;
    u32 completes = 0;
    u32 fonts = 0;
    Leaks leaks;

    // Fonts handed out (CreateFont and memory fonts) with the functions of
    // theirs that ours stand in front of, so that a font counts until its
    // last Release. Under a lock of their own, taken after the area's and
    // never held into DirectFB: a surface DirectFB destroys while the area's
    // lock is held releases its font.
    std::mutex fontsMutex;
    struct FontEntry {
        DirectResult (*addRef)(IDirectFBFont*) = nullptr;
        DirectResult (*release)(IDirectFBFont*) = nullptr;
        u32 refs = 1;
    };
    std::unordered_map<IDirectFBFont*, FontEntry> liveFonts;

    // Test controls.
    bool failRleDecode = false;
};

State& S();

// Holds the area's mutex; log lines given to it are written after the mutex
// is let go (release() or the end of the scope).
class Guard {
public:
    Guard();
    ~Guard();
    Guard(const Guard&) = delete;
    Guard& operator=(const Guard&) = delete;
    void log(const char* format, ...) __attribute__((format(printf, 2, 3)));
    void release();

private:
    std::unique_lock<std::mutex> lock_;
    std::vector<std::string> logs_;
};

// Writes "app <time> bdvd: <message>" now; never with the mutex held.
void Log(const char* format, ...) __attribute__((format(printf, 1, 2)));

const char* DfbError(DFBResult r);

// Proxies (graphics_surface.cpp). Under the mutex.
Proxy* MakeProxy(State& s, IDirectFBSurface* real, Origin origin);
Proxy* FindProxy(State& s, IDirectFBSurface* surface);
// Points a proxy at another real surface; the old one is returned for the
// caller to release after the mutex is let go.
IDirectFBSurface* Repoint(Proxy& p, IDirectFBSurface* real);
// The real surface behind a surface the engine holds, with a reference for
// the caller (null when the surface is dead). Takes the mutex itself.
IDirectFBSurface* AcquireReal(IDirectFBSurface* surface);
// Drops a reference to a real surface (null: nothing) under the mutex, where
// AcquireReal takes them: DirectFB counts an interface's references without a
// lock, and one surface is used from several threads. Takes the mutex itself.
void ReleaseReal(IDirectFBSurface* real);
// Drops what the area keeps for a surface that is going away (its hardware
// lock, its memory handle). Under the mutex; returns a sub-surface to release.
IDirectFBSurface* ForgetSurface(State& s, IDirectFBSurface* surface);

// Counts a flip on the layer whose view `surface` is (its proxy or the real
// surface behind it); nothing for other surfaces. Takes the mutex itself.
void CountLayerFlip(IDirectFBSurface* surface);

// Whether [p, p + n) lies in memory the area handed out (memory handles and
// run-length rings); under the mutex.
bool InGraphicsMemory(State& s, const void* p, std::size_t n);

// Layers (graphics_layer.cpp).
LayerIface* FindLayerIface(State& s, IDirectFBDisplayLayer* layer);
bdvd_dfb_ext_layer* LayerById(State& s, DFBDisplayLayerID id);
// Closes a layer: its views die, its interface too. Under the mutex; the real
// surfaces to release are appended to `release`.
void CloseLayer(State& s, Guard& g, bdvd_dfb_ext_layer* layer, std::vector<IDirectFBSurface*>& release);

// The completion task (graphics_clear.cpp).
bool StartCompletionTask();
void StopCompletionTask();
// Drops the clear requests of a layer that closes; under the mutex.
void DropClearRequests(State& s, bdvd_dfb_ext_layer* layer);

// Tear-down of everything still open (graphics_core.cpp); the module's uninit.
void CloseAll(const char* who);

// Counts a font just made until its last Release.
void TrackFont(State& s, IDirectFBFont* font);

}  // namespace standin::graphics
