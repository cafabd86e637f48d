// The graphics area's state, log and life cycle: DirectFB brought up with its
// dummy system, the few functions of its interface that the stand-in takes
// over (display layers by the platform's ids, surfaces as proxies, video modes
// recorded), the video status the decoders report, and the tear-down.
#include <algorithm>
#include <cstdarg>
#include <cstdio>
#include <mutex>
#include <utility>
#include <vector>

#include "decoder/bmem.h"
#include "decoder/graphics_internal.h"
#include "decoder/standin_modules.h"
#include "sys/sys.h"

namespace standin::graphics {
namespace {

// Holds the single State that the graphics area shares and the Guard that protects it. Opening
// DirectFB saves its function table and puts four functions from here in its place; each of them
// copies the saved original under the guard and calls it with the guard let go. CloseAll serves
// both an explicit close and the module's shutdown: it gathers what must go while guarded, stops
// the clear task, and only then releases surfaces, memory and DirectFB itself. Fonts are counted
// under a mutex of their own, taken inside the guard where both are needed.
constexpr int kModuleOrder = 40;

// Text beyond 1023 characters is cut off; the result is terminated either way.
std::string VFormat(const char* format, va_list args) {
    char text[1024];
    std::vsnprintf(text, sizeof text, format, args);
    return text;
}

void Emit(const std::string& message) { SysLogLine("bdvd", message.c_str()); }

// DirectFB reads its options once per process; these keep it off the
// terminal, the signals and standard error, whoever runs the process.
bool InitDirectFB(std::string& error) {
    // The result is kept with the flag, so a later open reports the first attempt's outcome
    // instead of trying again.
    static std::once_flag once;
    static DFBResult result = DFB_OK;
    std::call_once(once, [] {
        // Writable arrays rather than literals, since DirectFBInit takes the argument list by
        // pointer and may change it.
        char program[] = "metanav";
        char options[] = "--dfb:system=dummy,no-vt,no-sighandler,quiet,no-cursor,no-debug";
        char* argv[] = {program, options, nullptr};
        int argc = 2;
        char** args = argv;
        result = DirectFBInit(&argc, &args);
    });
    if (result != DFB_OK) error = DfbError(result);
    return result == DFB_OK;
}

// ---- the functions of the IDirectFB interface that the stand-in takes over ----

DFBResult GetDisplayLayer(IDirectFB* thiz, DFBDisplayLayerID id, IDirectFBDisplayLayer** out) {
    DFBResult (*original)(IDirectFB*, DFBDisplayLayerID, IDirectFBDisplayLayer**) = nullptr;
    {
        Guard g;
        State& s = S();
        if (bdvd_dfb_ext_layer* layer = LayerById(s, id)) {
            if (!out) return DFB_INVARG;
            ++layer->iface->refs;
            *out = &layer->iface->iface;
            return DFB_OK;
        }
        original = s.original.GetDisplayLayer;
    }
    return original ? original(thiz, id, out) : DFB_DEAD;
}

// The caller receives a proxy and never the real surface. Once CloseAll has emptied the saved
// functions, the call answers DFB_DEAD.
DFBResult CreateSurface(IDirectFB* thiz, const DFBSurfaceDescription* description, IDirectFBSurface** out) {
    DFBResult (*original)(IDirectFB*, const DFBSurfaceDescription*, IDirectFBSurface**) = nullptr;
    {
        Guard g;
        original = S().original.CreateSurface;
    }
    if (!original || !out) return original ? DFB_INVARG : DFB_DEAD;
    // A surface in video memory only lies in heap 8, as on the board, so that
    // its pixels have a physical address (bmem.h).
    void* videoBlock = nullptr;
    DFBSurfaceDescription inHeap{};
    // A surface for which the caller brings its own memory is left as it is, as is one that does
    // not ask for video memory only.
    if (description && (description->flags & DSDESC_CAPS) && (description->caps & DSCAPS_VIDEOONLY) &&
        !(description->flags & DSDESC_PREALLOCATED)) {
        if (!(description->flags & DSDESC_WIDTH) || !(description->flags & DSDESC_HEIGHT) ||
            description->width <= 0 || description->height <= 0)
            return DFB_INVARG;
        // Without a stated format the size is reckoned as ARGB, four bytes per pixel.
        const DFBSurfacePixelFormat format =
            (description->flags & DSDESC_PIXELFORMAT) ? description->pixelformat : DSPF_ARGB;
        // A 1920x1080 ARGB surface has a pitch of 7680 bytes and takes 8294400 bytes. The minimum
        // of 1 keeps the pitch above zero for a format whose bytes per pixel come out as 0, and 64
        // bits keep the product from overflowing before the limit of 2 GiB is tested.
        const u64 pitch = static_cast<u64>(description->width) * std::max(1, DFB_BYTES_PER_PIXEL(format));
        const u64 bytes = pitch * static_cast<u64>(description->height);
        if (bytes > (1ull << 31)) return DFB_NOVIDEOMEMORY;
        videoBlock = BMEM_P_Heap_TagAllocAligned(bdvd_bmem_get_heap_handle(bdvd_bmem_heap_graphics),
                                                 static_cast<size_t>(bytes), 12, 0, __FILE__, __LINE__);
        if (!videoBlock) return DFB_NOVIDEOMEMORY;
        // The caller's description is const, so a local copy is changed: it points DirectFB at the
        // block, and loses the video-only capability because the pixels are now supplied memory.
        inHeap = *description;
        inHeap.flags = static_cast<DFBSurfaceDescriptionFlags>(inHeap.flags | DSDESC_PREALLOCATED);
        inHeap.caps = static_cast<DFBSurfaceCapabilities>(inHeap.caps & ~DSCAPS_VIDEOONLY);
        inHeap.preallocated[0].data = videoBlock;
        inHeap.preallocated[0].pitch = static_cast<int>(pitch);
        description = &inHeap;
    }
    IDirectFBSurface* real = nullptr;
    const DFBResult r = original(thiz, description, &real);
    if (r != DFB_OK) {
        // No proxy exists yet to own the block, so it is given back here.
        if (videoBlock) BMEM_Heap_Free(bdvd_bmem_get_heap_handle(bdvd_bmem_heap_graphics), videoBlock);
        return r;
    }
    Guard g;
    // From here on the proxy owns the block; if it is still held at tear-down, CloseAll frees it.
    Proxy* proxy = MakeProxy(S(), real, Origin::Created);
    proxy->videoBlock = videoBlock;
    *out = &proxy->iface;
    return DFB_OK;
}

// Keeps the area's own count in step with DirectFB's. The mutex is let go before DirectFB is
// called, and a font that is not tracked is answered with DR_DEAD without being touched.
DirectResult FontAddRef(IDirectFBFont* thiz) {
    DirectResult (*original)(IDirectFBFont*) = nullptr;
    {
        std::lock_guard<std::mutex> fonts(S().fontsMutex);
        auto it = S().liveFonts.find(thiz);
        if (it == S().liveFonts.end()) return DR_DEAD;
        ++it->second.refs;
        original = it->second.addRef;
    }
    return original(thiz);
}

DirectResult FontRelease(IDirectFBFont* thiz) {
    DirectResult (*original)(IDirectFBFont*) = nullptr;
    {
        std::lock_guard<std::mutex> fonts(S().fontsMutex);
        auto it = S().liveFonts.find(thiz);
        if (it == S().liveFonts.end()) return DR_DEAD;
        // Copied out first, because erasing the entry below destroys it. The entry must go before
        // DirectFB frees the font: a new font made at the same address on another thread would
        // otherwise lose its fresh entry.
        original = it->second.release;
        // The last one destroys the font, and its address may be reused.
        if (--it->second.refs == 0) S().liveFonts.erase(it);
    }
    return original(thiz);
}

// Only a font that was really made is tracked; failures go back to the caller unchanged.
DFBResult CreateFont(IDirectFB* thiz, const char* file, const DFBFontDescription* description,
                     IDirectFBFont** out) {
    DFBResult (*original)(IDirectFB*, const char*, const DFBFontDescription*, IDirectFBFont**) = nullptr;
    {
        Guard g;
        original = S().original.CreateFont;
    }
    if (!original) return DFB_DEAD;
    const DFBResult r = original(thiz, file, description, out);
    if (r != DFB_OK || !out || !*out) return r;
    TrackFont(S(), *out);
    return DFB_OK;
}

DFBResult SetVideoMode(IDirectFB* thiz, int width, int height, int bpp) {
    DFBResult (*original)(IDirectFB*, int, int, int) = nullptr;
    {
        Guard g;
        original = S().original.SetVideoMode;
    }
    const DFBResult r = original ? original(thiz, width, height, bpp) : DFB_DEAD;
    Guard g;
    // Recorded whatever the outcome, with the result alongside. The false tells this entry from
    // those of bdvd_dfb_ext_set_video_mode_and_packing_format, which store true.
    S().videoModes.push_back({static_cast<u32>(width), static_cast<u32>(height), static_cast<u32>(bpp), 0,
                              false, static_cast<int>(r)});
    return r;
}

}  // namespace

// Call once per font: a second call would save FontAddRef and FontRelease as the originals, and
// they would then call themselves without end. The count starts at 1 for the reference the creator
// holds.
void TrackFont(State& s, IDirectFBFont* font) {
    std::lock_guard<std::mutex> fonts(s.fontsMutex);
    s.liveFonts[font] = State::FontEntry{font->AddRef, font->Release, 1};
    font->AddRef = FontAddRef;
    font->Release = FontRelease;
}

namespace {

// Empties the records for a new run but leaves the leak totals alone.
int Init() {
    Guard g;
    State& s = S();
    s.video = {};
    s.defrags = 0;
    s.videoModes.clear();
    s.clears.clear();
    s.rleDecodes.clear();
    s.completes = 0;
    s.fonts = 0;
    return 0;
}

// The name is more than a label for the log: CloseAll compares it to decide whether this is the
// final shutdown.
void Uninit() { CloseAll("bdvd_uninit"); }

// Registers the module during static initialisation; the bool exists only to have something to
// initialise.
[[maybe_unused]] const bool g_registered = [] {
    RegisterModule({"graphics", kModuleOrder, Init, Uninit});
    return true;
}();

}  // namespace

// Never deleted, so code that still runs while the process exits can use the state.
State& S() {
    static auto* s = new State;
    return *s;
}

Guard::Guard() : lock_(S().m) {}

Guard::~Guard() { release(); }

// Only stores the line, as the lock is held; release() writes it out.
void Guard::log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    logs_.push_back(VFormat(format, args));
    va_end(args);
}

// Unlocks before writing the lines, so the system log is not called under the area's lock. Calling
// it again is harmless: the lock is tested and the list is already empty, which is why the
// destructor can call it too.
void Guard::release() {
    if (lock_.owns_lock()) lock_.unlock();
    std::vector<std::string> logs;
    logs.swap(logs_);
    for (const std::string& line : logs) Emit(line);
}

// Writes at once, for use where no guard is held; under one, Guard::log is the choice.
void Log(const char* format, ...) {
    va_list args;
    va_start(args, format);
    const std::string s = VFormat(format, args);
    va_end(args);
    Emit(s);
}

const char* DfbError(DFBResult r) { return DirectFBErrorString(r); }

// Must be called without the guard. The first part detaches everything while guarded and collects
// what has to be released; the rest runs once the state no longer refers to it. `who` names the
// caller in the log, and the value "bdvd_uninit" also makes it drop objects that are still held.
void CloseAll(const char* who) {
    std::vector<IDirectFBSurface*> release;
    std::vector<void*> videoBlocks;
    std::vector<bdvd_dfb_ext_layer*> layers;
    IDirectFB* dfb = nullptr;
    {
        Guard g;
        State& s = S();
        for (auto& layer : s.layers)
            if (layer) {
                ++s.leaks.layers;
                layers.push_back(layer.get());
            }
        for (bdvd_dfb_ext_layer* layer : layers) CloseLayer(s, g, layer, release);
        if (!s.managers.empty()) {
            g.log("%s: %zu surface managers left open", who, s.managers.size());
            s.leaks.managers += static_cast<u32>(s.managers.size());
            s.managers.clear();
        }
        if (!s.rles.empty()) {
            g.log("%s: %zu run-length decoders left open", who, s.rles.size());
            s.leaks.rleChannels += static_cast<u32>(s.rles.size());
            s.rles.clear();
        }
        for (auto& [surface, handle] : s.handles)
            if (handle->hwLock) release.push_back(handle->hwLock);
        s.handles.clear();
        // Surfaces the engine still holds die with DirectFB; their proxies
        // stay until the engine lets them go or the area is brought up again.
        u32 held = 0;
        for (auto& [surface, p] : s.proxies) {
            // The real surface goes to the release list and the proxy stays behind without one, so
            // a holder's pointer to it remains valid.
            if (p->real) release.push_back(Repoint(*p, nullptr));
            // The pixels of a surface that died with DirectFB go back to heap 8.
            if (p->videoBlock) videoBlocks.push_back(std::exchange(p->videoBlock, nullptr));
            p->manager = nullptr;
            p->layer = nullptr;
            ++held;
            s.deadProxies.push_back(std::move(p));
        }
        s.proxies.clear();
        if (held) {
            g.log("%s: %u surfaces still held", who, held);
            s.leaks.surfaces += held;
        }
        // An open DirectFB counts as a leak only at shutdown; in an explicit close it is what is
        // being closed.
        if (s.dfb && std::string(who) == "bdvd_uninit") {
            g.log("%s: DirectFB left open", who);
            s.leaks.directfb = true;
        }
        dfb = s.dfb;
        if (dfb) {
            // Back to DirectFB's own functions before the interface goes.
            dfb->GetDisplayLayer = s.original.GetDisplayLayer;
            dfb->CreateSurface = s.original.CreateSurface;
            dfb->SetVideoMode = s.original.SetVideoMode;
            dfb->CreateFont = s.original.CreateFont;
        }
        size_t fonts = 0;
        {
            std::lock_guard<std::mutex> lock(s.fontsMutex);
            fonts = s.liveFonts.size();
        }
        if (fonts) {
            // They stay tracked: a late Release still reaches DirectFB's own.
            g.log("%s: %zu fonts still held", who, fonts);
            s.leaks.fonts += static_cast<u32>(fonts);
        }
        s.dfb = nullptr;
        // With the table empty, a replaced function that is entered late finds no original and
        // returns DFB_DEAD.
        s.original = {};
    }
    // Outside the guard, since it joins a task that takes it. After this no clear is drawing on
    // the surfaces released below.
    StopCompletionTask();
    {
        Guard g;
        State& s = S();
        s.pending.clear();
        // Layer interfaces and surfaces no one holds any more can go now.
        std::erase_if(s.layerIfaces, [](const auto& e) { return e.second->refs <= 0; });
        // Proxies with references left are kept for their holders; at shutdown the block below
        // clears those as well.
        std::erase_if(s.deadProxies, [](const std::unique_ptr<Proxy>& p) { return p->refs <= 0; });
        if (std::string(who) == "bdvd_uninit") {
            // Nothing of the engine outlives the platform.
            s.layerIfaces.clear();
            s.deadProxies.clear();
        }
    }
    // The order matters: first the surfaces, then the memory their pixels lay in, and DirectFB
    // last.
    for (IDirectFBSurface* surface : release)
        if (surface) surface->Release(surface);
    for (void* block : videoBlocks) BMEM_Heap_Free(bdvd_bmem_get_heap_handle(bdvd_bmem_heap_graphics), block);
    if (dfb) dfb->Release(dfb);
}

// Counts what is still held, not what is merely stored: interfaces and proxies with no references
// left are passed over, while a surface that outlived its DirectFB is still included through
// deadProxies.
Live LiveObjects() {
    Guard g;
    State& s = S();
    Live live;
    live.directfb = s.dfb != nullptr;
    live.task = s.task != 0;
    for (const auto& layer : s.layers) live.layers += layer ? 1 : 0;
    for (const auto& [iface, l] : s.layerIfaces) live.layerInterfaces += l->refs > 0 ? 1 : 0;
    for (const auto& [surface, p] : s.proxies) live.surfaces += p->refs > 0 ? 1 : 0;
    for (const auto& p : s.deadProxies) live.surfaces += p->refs > 0 ? 1 : 0;
    live.managers = static_cast<u32>(s.managers.size());
    live.handles = static_cast<u32>(s.handles.size());
    live.rleChannels = static_cast<u32>(s.rles.size());
    live.pendingClears = static_cast<u32>(s.pending.size());
    {
        std::lock_guard<std::mutex> fonts(s.fontsMutex);
        live.fonts = static_cast<u32>(s.liveFonts.size());
    }
    return live;
}

Leaks LeaksFound() {
    Guard g;
    return S().leaks;
}

VideoRecord Video() {
    Guard g;
    return S().video;
}

std::vector<VideoMode> VideoModes() {
    Guard g;
    return S().videoModes;
}

u32 Defrags() {
    Guard g;
    return S().defrags;
}

u32 Completes() {
    Guard g;
    return S().completes;
}

u32 MemoryFonts() {
    Guard g;
    return S().fonts;
}

// Still gives the last mode after a close, as CloseAll does not reset it.
u32 OpenMode() {
    Guard g;
    return S().openMode;
}

}  // namespace standin::graphics

using namespace standin::graphics;

extern "C" {

// Returns null on every failure. The guard is held only around the state, not while DirectFB
// itself is being brought up.
struct _IDirectFB* bdvd_dfb_ext_open(u32 mode) {
    if (mode != 12 && mode != 256) {
        Log("bdvd_dfb_ext_open: unknown memory mode %u", mode);
        return nullptr;
    }
    {
        Guard g;
        State& s = S();
        if (s.dfb) {
            g.log("bdvd_dfb_ext_open: DirectFB is already open");
            return nullptr;
        }
    }
    std::string error;
    if (!InitDirectFB(error)) {
        Log("bdvd_dfb_ext_open: DirectFBInit failed: %s", error.c_str());
        return nullptr;
    }
    IDirectFB* dfb = nullptr;
    const DFBResult r = DirectFBCreate(&dfb);
    if (r != DFB_OK || !dfb) {
        Log("bdvd_dfb_ext_open: DirectFBCreate failed: %s", DfbError(r));
        return nullptr;
    }
    {
        Guard g;
        State& s = S();
        s.dfb = dfb;
        s.openMode = mode;
        // The whole table is copied before any pointer is replaced; copied later, the saved
        // functions would be the replacements, which would call themselves.
        s.original = *dfb;
        dfb->GetDisplayLayer = GetDisplayLayer;
        dfb->CreateSurface = CreateSurface;
        dfb->SetVideoMode = SetVideoMode;
        dfb->CreateFont = CreateFont;
    }
    if (!StartCompletionTask()) {
        Log("bdvd_dfb_ext_open: cannot start the graphics task");
        // Undoes the steps above, including the replaced functions, and releases the interface.
        CloseAll("bdvd_dfb_ext_open");
        return nullptr;
    }
    return dfb;
}

// Adds no reference; null while DirectFB is not open.
struct _IDirectFB* bdvd_dfb_ext_get(void) {
    Guard g;
    return S().dfb;
}

void bdvd_dfb_ext_close(void) {
    {
        Guard g;
        if (!S().dfb) {
            g.log("bdvd_dfb_ext_close: DirectFB is not open");
            return;
        }
    }
    CloseAll("bdvd_dfb_ext_close");
}

bdvd_result bdvd_dfb_ext_set_video_status(u32 status) {
    Guard g;
    VideoRecord& v = S().video;
    // A refused status changes neither the record nor the call count.
    if (status > 1) {
        g.log("bdvd_dfb_ext_set_video_status: status %u is neither 0 nor 1", status);
        return bdvd_err_failed;
    }
    v.status = status;
    ++v.statusCalls;
    return bdvd_ok;
}

bdvd_result bdvd_dfb_ext_set_current_pts(u32 pts) {
    Guard g;
    VideoRecord& v = S().video;
    v.pts = pts;
    ++v.ptsCalls;
    return bdvd_ok;
}

bdvd_result bdvd_dfb_ext_set_video_rate(u32 rate) {
    Guard g;
    VideoRecord& v = S().video;
    v.rate = rate;
    ++v.rateCalls;
    return bdvd_ok;
}

bdvd_result bdvd_dfb_ext_defrag(u32 flags) {
    Guard g;
    // Flags are reported but not refused: the call still counts and succeeds.
    if (flags != 0) g.log("bdvd_dfb_ext_defrag: flags 0x%x ignored", flags);
    ++S().defrags;
    return bdvd_ok;
}

// Calls DirectFB's own SetVideoMode rather than the replacement in the interface, so one request
// leaves one entry in the list of modes.
bdvd_result bdvd_dfb_ext_set_video_mode_and_packing_format(struct _IDirectFB* dfb, u32 width, u32 height,
                                                           u32 bpp, u32 packing) {
    DFBResult (*original)(IDirectFB*, int, int, int) = nullptr;
    {
        Guard g;
        State& s = S();
        if (!dfb || dfb != s.dfb) {
            g.log("bdvd_dfb_ext_set_video_mode_and_packing_format: not the open DirectFB interface");
            return bdvd_err_failed;
        }
        if (packing > 1) {
            g.log("bdvd_dfb_ext_set_video_mode_and_packing_format: unknown packing %u", packing);
            return bdvd_err_failed;
        }
        // These limits also keep the conversions to int below within range.
        if (width == 0 || height == 0 || width > 4096 || height > 4096 || bpp == 0 || bpp > 32) {
            g.log("bdvd_dfb_ext_set_video_mode_and_packing_format: mode %ux%u/%u refused", width, height,
                  bpp);
            return bdvd_err_failed;
        }
        original = s.original.SetVideoMode;
    }
    const DFBResult r =
        original(dfb, static_cast<int>(width), static_cast<int>(height), static_cast<int>(bpp));
    Guard g;
    // Stored before the result is judged, so refusals by DirectFB appear in the list too; requests
    // turned down by the checks above do not.
    S().videoModes.push_back({width, height, bpp, packing, true, static_cast<int>(r)});
    if (r != DFB_OK) {
        g.log("bdvd_dfb_ext_set_video_mode_and_packing_format: SetVideoMode(%u, %u, %u) failed: %s", width,
              height, bpp, DfbError(r));
        return bdvd_err_failed;
    }
    return bdvd_ok;
}

}  // extern "C"

#if defined(__SANITIZE_ADDRESS__)
// DirectFB keeps blocks past its own shutdown (module lists, reactor
// tables); they are its, not ours, and would fail every sanitized run that
// opens it.
extern "C" const char* __lsan_default_suppressions() {
    // LeakSanitizer calls this function itself and reads one pattern per line. The names carry the
    // library version, so they have to follow a change of DirectFB version.
    return "leak:libdirectfb-1.7.so\n"
           "leak:libfusion-1.7.so\n"
           "leak:libdirect-1.7.so\n"
           "leak:libidirectfbfont_ft2.so\n"
           "leak:libidirectfbimageprovider_mpeg2.so\n";
}
#endif
