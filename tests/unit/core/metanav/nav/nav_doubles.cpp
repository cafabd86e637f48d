// The doubles of nav_doubles.h. No tests here.
#include "nav_doubles.h"

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <mutex>
#include <optional>

#include "core/metanav/medium/medium.h"
#include "core/metanav/engine/metanav.h"
#include "doubles/engine_fault_doubles_impl.h"
#include "doubles/next_symbol.h"
#include "os/os.h"
#include "pe/pe_iconfig/handle/pe_iconfig.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace navtest {
namespace {

// Guards the records below. It is not recursive and Note takes it, so nothing may call Note while
// holding it.
std::mutex gLock;
Script gScript;
std::vector<std::string> gJournal;
MetaNavAdapterArgs gLastArgs;
std::vector<ScaleCall> gScaleCalls;
u32 gScaleResult = 0;
std::vector<u32> gSpdifCategories;
std::vector<std::string> gDeviceCalls;
std::map<u32, GetAnswer> gGetAnswers;
std::vector<GetCall> gGetCalls;

std::atomic<bool> gDeviceStandIn{false};

// The engine's own makers, as the first Reset found them.
std::map<u32, MetaNavAdapterMaker> gEngineMakers;

// Reset and RemoveMakers both walk this list; a format left out would keep the engine's own maker
// during the tests.
constexpr tag_ZEBU_MEDIA_FORMAT kAdapterFormats[] = {
    MEDIA_FORMAT_DVD_A, MEDIA_FORMAT_DVD_V,  MEDIA_FORMAT_BDROM,        MEDIA_FORMAT_AVCHD,
    MEDIA_FORMAT_VCD,   MEDIA_FORMAT_SVCD,   MEDIA_FORMAT_CDDA,         MEDIA_FORMAT_VRM,
    MEDIA_FORMAT_BDAV,  MEDIA_FORMAT_UPDATE, MEDIA_FORMAT_STREAM_VIDEO, MEDIA_FORMAT_MUSIC,
};

void Note(std::string entry) {
    std::lock_guard lock(gLock);
    gJournal.push_back(std::move(entry));
}

std::string Hex(u32 value) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%x", value);
    return text;
}

// Copies the record during the call, since the caller's memory may be gone when a test looks at
// it. A null address or zero size gives an empty vector; otherwise the whole size must be
// readable.
std::vector<u8> BytesAt(uintptr_t address, std::size_t size) {
    if (!address || !size) return {};
    std::vector<u8> bytes(size);
    std::memcpy(bytes.data(), reinterpret_cast<const void*>(address), size);
    return bytes;
}

// The inner scope releases gLock before the adapter is built, because the RecordingNav constructor
// journals through Note and would otherwise deadlock. The caller receives the new object.
cMediaNav* Make(const MetaNavAdapterArgs& args) {
    {
        std::lock_guard lock(gLock);
        gLastArgs = args;
    }
    return new RecordingNav(args);
}

}  // namespace

void Reset() {
    {
        std::lock_guard lock(gLock);
        gScript = Script{};
        gJournal.clear();
        gLastArgs = {};
        gScaleCalls.clear();
        gScaleResult = 0;
        gSpdifCategories.clear();
        gDeviceCalls.clear();
        gGetAnswers.clear();
        gGetCalls.clear();
    }
    faults::ClearAllocationFailure();
    faults::ClearStreamRate();
    for (auto format : kAdapterFormats) {
        const MetaNavAdapterMaker previous = MetaNavSetAdapterMaker(format, Make);
        // From the second Reset on, the slot already holds Make, which must not be saved as the
        // engine's maker. try_emplace also keeps the first one found, which may be null for an
        // empty slot.
        if (previous != Make) gEngineMakers.try_emplace(format, previous);
    }
}

void RemoveMakers() {
    for (auto format : kAdapterFormats) {
        // The saved makers stay in the map, so Reset and RemoveMakers can alternate any number of
        // times.
        const auto own = gEngineMakers.find(format);
        (void)MetaNavSetAdapterMaker(format, own == gEngineMakers.end() ? nullptr : own->second);
    }
}

// A live reference: results changed here also reach adapters already running, as the overrides
// read gScript at call time. Only alive is read once, in the constructor.
Script& script() { return gScript; }

std::vector<std::string> Journal() {
    std::lock_guard lock(gLock);
    return gJournal;
}

// Scripted answers and the scaling, category and device records stay; Reset clears those.
void ClearJournal() {
    std::lock_guard lock(gLock);
    gJournal.clear();
    gGetCalls.clear();
}

// A second answer for the same id replaces the first.
void ScriptGet(_tagNAVGET id, const GetAnswer& answer) {
    std::lock_guard lock(gLock);
    gGetAnswers[id] = answer;
}

std::vector<GetCall> GetCalls() {
    std::lock_guard lock(gLock);
    return gGetCalls;
}

std::vector<std::string> JournalOf(const std::string& prefix) {
    std::vector<std::string> kept;
    // Journal returns a copy, so no lock is held in the loop. The match is on leading text alone:
    // "get 1" also keeps "get 14", while "get 14" does not keep "get 1".
    for (auto& entry : Journal())
        if (entry.rfind(prefix, 0) == 0) kept.push_back(entry);
    return kept;
}

MetaNavAdapterArgs LastArgs() {
    std::lock_guard lock(gLock);
    return gLastArgs;
}

// The entry is written even when the script then marks the adapter as not alive, so a failed
// construction still shows up in the journal.
RecordingNav::RecordingNav(const MetaNavAdapterArgs& args) : cMediaNav(args.loader, args.dr, args.pe) {
    Note("new " + Hex(args.format));
    if (!gScript.alive) alive = 0;
}
RecordingNav::~RecordingNav() { Note("delete"); }
u32 RecordingNav::NavStart() {
    Note("start");
    return gScript.startResult;
}
u32 RecordingNav::NavStop() {
    Note("stop");
    return 0;
}
u32 RecordingNav::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    Note("command " + std::to_string(command) + "=" + std::to_string(parameter));
    return 0;
}
// The pointer is not recorded, and the scripted result is the same for any id. A set that is
// answered with an error is journalled too.
u32 RecordingNav::NavSet(_tagNAVSET id, u32 value, void*) {
    Note("set " + std::to_string(id) + "=" + std::to_string(value));
    return gScript.setResult;
}
// Journals first, then copies the scripted answer and records the call under the lock, and answers
// after releasing it. The record is made before anything is written, so outOnEntry is the engine's
// own value.
u32 RecordingNav::NavGet(_tagNAVGET id, u32* out, void* argument, uintptr_t parameter) {
    Note("get " + std::to_string(id));
    std::optional<GetAnswer> scripted;
    {
        std::lock_guard lock(gLock);
        const auto row = gGetAnswers.find(id);
        if (row != gGetAnswers.end()) scripted = row->second;
        // The lengths come from the scripted answer, so an id without one gets empty byte copies.
        gGetCalls.push_back(
            {id, out ? *out : 0u, argument, parameter,
             BytesAt(parameter, scripted ? scripted->parameterBytes : 0),
             BytesAt(reinterpret_cast<uintptr_t>(argument), scripted ? scripted->argumentBytes : 0)});
    }
    if (scripted) {
        if (scripted->writesOut && out) *out = scripted->out;
        return scripted->result;
    }
    // These answers write without a null check: the caller must pass out, or an argument of the
    // type cast to here. The value is written even when the scripted result is an error, so
    // attributesResult = 1 still fills videoFormat.
    switch (id) {
        case NAVGET_IS_UNBOUND:
            *out = gScript.unbound;
            return gScript.unboundResult;
        case NAVGET_PRIMARY_VIDEO_ATTRIBUTES:
            static_cast<tagZEBU_VIDEO_ATTR*>(argument)->videoFormat = gScript.videoFormat;
            return gScript.attributesResult;
        case NAVGET_ACTIVE_MEDIUM:
            *static_cast<std::string*>(argument) = gScript.uri;
            return gScript.uriResult;
        default:
            *out = 0;
            return NAVGET_NOT_ANSWERED;
    }
}

// Reset leaves this switch alone, so a test that turns it on must also turn it off.
void StandInForDevices(bool on) { gDeviceStandIn = on; }

std::vector<ScaleCall> ScaleCalls() {
    std::lock_guard lock(gLock);
    return gScaleCalls;
}

void SetScaleResult(u32 result) {
    std::lock_guard lock(gLock);
    gScaleResult = result;
}

std::vector<u32> SpdifCategories() {
    std::lock_guard lock(gLock);
    return gSpdifCategories;
}

std::vector<std::string> DeviceCalls() {
    std::lock_guard lock(gLock);
    return gDeviceCalls;
}

}  // namespace navtest

using namespace navtest;

// Both rectangles are dereferenced and must not be null. Their fields are converted to u32 here,
// so tests compare plain numbers. A call answered with an armed error is recorded as well.
extern "C" u32 PEiConfigureScaleSourceWindowToDestination(void*, u32 window,
                                                          const _tagPE_ICONFIGURE_RECT* src,
                                                          const _tagPE_ICONFIGURE_RECT* dst) {
    const auto host = [](const _tagPE_ICONFIGURE_RECT* r) {
        return _tagZEBU_SCALING_RECT{static_cast<u32>(r->x), static_cast<u32>(r->y),
                                     static_cast<u32>(r->width), static_cast<u32>(r->height)};
    };
    std::lock_guard lock(gLock);
    gScaleCalls.push_back({window, host(src), host(dst)});
    return gScaleResult;
}

// The static looks the real function up once, on the first call. The lock ends before the real
// call, so that call may itself reach other doubles here.
extern "C" u32 PEiConfigureAMSetSPDIFCategory(void* pe, u32 category) {
    static const auto real = NextSymbol<u32 (*)(void*, u32)>("PEiConfigureAMSetSPDIFCategory");
    {
        std::lock_guard lock(gLock);
        gSpdifCategories.push_back(category);
    }
    return real(pe, category);
}

// The real member is called as a free function with the object as its first argument. The lookup
// string is the mangled name, which encodes the parameter type, so a changed signature needs a
// changed string.
u32 cMetaNav::SetLoaderStartStopUnit(_tagZEBU_LOEJSTARTBITS request) {
    static const auto real =
        NextSymbol<u32 (*)(cMetaNav*, _tagZEBU_LOEJSTARTBITS)>("_ZN8cMetaNav22SetLoaderStartStopUnitEj");
    {
        std::lock_guard lock(gLock);
        gDeviceCalls.push_back("startstop " + std::to_string(request));
    }
    return gDeviceStandIn ? 0 : real(this, request);
}

// In the mangled name the numbers are lengths: 7 for cMedium, 17 for AdjustHybridLayer, 21 for the
// parameter's type. Renaming any of them changes both text and number.
i32 cMedium::AdjustHybridLayer(tag_ZEBU_MEDIA_FORMAT format) {
    static const auto real = NextSymbol<i32 (*)(cMedium*, tag_ZEBU_MEDIA_FORMAT)>(
        "_ZN7cMedium17AdjustHybridLayerE21tag_ZEBU_MEDIA_FORMAT");
    char text[32];
    std::snprintf(text, sizeof text, "hybrid 0x%x", static_cast<u32>(format));
    {
        std::lock_guard lock(gLock);
        gDeviceCalls.emplace_back(text);
    }
    return gDeviceStandIn ? 0 : real(this, format);
}

u32 cMedium::SendCommand(tagDISCMSG_CODE code) {
    static const auto real =
        NextSymbol<u32 (*)(cMedium*, tagDISCMSG_CODE)>("_ZN7cMedium11SendCommandE15tagDISCMSG_CODE");
    {
        std::lock_guard lock(gLock);
        gDeviceCalls.push_back("medium " + std::to_string(code));
    }
    return gDeviceStandIn ? 0 : real(this, code);
}
