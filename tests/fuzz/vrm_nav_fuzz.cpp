// The whole DVD-VR navigator over a patched fixture disc: the ntsc or the pal
// disc's VR_MANGR.IFO with the input's bytes laid over it, loaded as the
// navigator's start-up does it, then an arbitrary run of user operations,
// engine events, reader events and clock advances. The reader and stream
// control are the recording doubles, so nothing is read, and the VRO files
// are as long as the disc's. Whatever the management information says,
// every DRPlay range lies inside the VRO file its stream and play type name,
// no table is indexed outside (ASan), the navigator stops and un-initialises,
// and nothing it made is left behind.
//
// Input: 2 bytes of choices, the patches, then the steps:
//   0 bit 0 the pal disc, bit 1 erased cells shown (parameter 34), bit 2
//     still audio from VR_AUDIO.VRO (parameter 15)
//   1 patch count (mod 17), then per patch 3 bytes: a 16-bit offset
//     (little-endian, modulo the file's length) and the byte put there
//   then per step (at most 96) 4 bytes [kind, x, y, z], kind modulo 4:
//     0 a user operation: id x (mod 34, the thumbnails and exit read as a
//       stop), a1 y (for the scans a rate of the table below), a2 the
//       bytes z y z 0 (a skip's program and entry point, a time's fields)
//     1 an engine event: kind x (mod 7), context y (bits 0-1: either play
//       context, null or a foreign one), input bit 2 of y, presentation
//       times from z
//     2 a reader event: code x (mod 7)
//     3 the clock advanced by (x + 1) * 40 ms
#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "core/vrm/pbm/src/vrm_pbm_internal.h"
#include "core/vrm/pbm/vrm_pbm.h"
#include "core/vrm/smm/vrm_smm.h"
#include "core/vrm/vrm_ifo.h"
#include "core/vrm/vrm_spm.h"
#include "doubles/nav_engine_calls_impl.h"
#include "os/os.h"
#include "pe/pe_app/pe_events.h"
#include "pe/pe_consumer/cPEConsumer.h"
#include "pe/pe_istreamctrl/pe_strm_handlers.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"
#include "usrapi/usrapi.h"

namespace {

namespace fs = std::filesystem;

constexpr u64 kSector = 2048;
constexpr u32 kMostPatches = 17;
constexpr size_t kMostSteps = 96;
constexpr i32 kRates[] = {2000,   4000, 8000, 16000, 32000, -2000, -8000,
                          -16000, 1000, 500,  0,     -1,    2001,  -1999};
constexpr u64 kEvents[] = {PE_EVENT_BEG_OF_STREAM, PE_EVENT_END_OF_STREAM, PE_EVENT_STREAM_HOOK,
                           PE_EVENT_ASYNC_PREFILL, PE_EVENT_PTS,           PE_EVENT_DECODE_DONE,
                           PE_EVENT_PRES_START};

void Check(bool ok) {
    if (!ok) __builtin_trap();
}

// One fixture disc: its management information and the length of each VRO
// file, in sectors.
struct Disc {
    std::vector<u8> ifo;
    u64 movie = 0, still = 0, audio = 0;
};

u64 Sectors(const fs::path& file) { return fs::file_size(file) / kSector; }

Disc ReadDisc(const char* name) {
    const fs::path tree = fs::path(METANAV_FIXTURES_DIR) / "dvdvr" / name / "DVD_RTAV";
    std::ifstream in(tree / "VR_MANGR.IFO", std::ios::binary);
    Disc d;
    d.ifo.assign(std::istreambuf_iterator<char>(in), {});
    Check(!d.ifo.empty());
    d.movie = Sectors(tree / "VR_MOVIE.VRO");
    d.still = Sectors(tree / "VR_STILL.VRO");
    d.audio = Sectors(tree / "VR_AUDIO.VRO");
    return d;
}

struct World {
    Disc discs[2];
    fs::path dir;  // the platform's mount of the disc
    int pe = 0;
    int dr = 0;

    World() {
        OS_SetClock(OS_CLOCK_VIRTUAL);
        OS_ThreadAttach("fuzz");
        discs[0] = ReadDisc("ntsc");
        discs[1] = ReadDisc("pal");
        const fs::path root = fs::path(fuzz::ScratchFolder("vrm_nav_fuzz")) / "root";
        dir = root / "mnt/cdrom/DVD_RTAV";
        fs::create_directories(dir);
        SysSetRootDir(root.c_str());
        Check(UsrInitialize() == 0);
        Check(UsrRegisterCallback([](ZEBU_STATUS_EVENT*, void*) -> i32 { return 0; }, nullptr) == 0);
    }

    // The VRO files as long as the disc's (their bytes are never read): the
    // navigator keeps its plays inside them.
    void Lay(const Disc& d, const std::vector<u8>& ifo) const {
        std::ofstream(dir / "VR_MANGR.IFO", std::ios::binary | std::ios::trunc)
            .write(reinterpret_cast<const char*>(ifo.data()), static_cast<std::streamsize>(ifo.size()));
        for (const auto& [name, sectors] :
             {std::pair{"VR_MOVIE.VRO", d.movie}, std::pair{"VR_STILL.VRO", d.still},
              std::pair{"VR_AUDIO.VRO", d.audio}}) {
            std::ofstream(dir / name, std::ios::binary | std::ios::app).close();
            fs::resize_file(dir / name, sectors * kSector);
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

// The VRO file a play reads, as the DVD-VR prefetcher picks it: the movie
// for play type 0 of the main stream, the stills for its types 1 to 3 and
// the second stream's type 2, the added audio for the second stream's 3.
u64 FileOf(const Disc& d, u64 stream, u64 playType) {
    if (stream == 0 && playType == 0) return d.movie;
    if (stream == 0 ? playType <= 3 : playType == 2) return d.still;
    if (stream != 0 && playType == 3) return d.audio;
    return 0;
}

// Every play since the last look: a movie names its first and last sector,
// a still or its audio a first sector and a count. An empty range (a count
// of 0, a last sector before the first) reads nothing.
void CheckPlays(const Disc& d, size_t& seen) {
    const std::vector<navcalls::Call> plays = navcalls::Named("DRPlay");
    for (; seen < plays.size(); ++seen) {
        const std::vector<u64>& a = plays[seen].args;
        const u64 file = FileOf(d, a[0], a[1]);
        const u64 first = a[6], extent = a[7];
        if (a[0] == 0 && a[1] == 0)
            Check(extent < first || extent < file);
        else
            Check(extent == 0 || first + extent <= file);
    }
}

tagVRM_PLAY_CONTEXT* ContextOf(u8 choice) {
    static int foreign = 0;
    switch (choice & 3) {
        case 0:
            return &gsSmmHandle.asCtx[0];
        case 1:
            return &gsSmmHandle.asCtx[1];
        case 2:
            return nullptr;
        default:
            return reinterpret_cast<tagVRM_PLAY_CONTEXT*>(&foreign);
    }
}

void UserOperation(u8 x, u8 y, u8 z) {
    u32 id = x % VRM_MSG_UOP_LIMIT;
    // Thumbnail requests own a record the fuzzer does not make; exit ends
    // the task, which un-initialisation does.
    if (id == VRM_MSG_PG_THUMBNAIL || id == VRM_MSG_PL_THUMBNAIL || id == VRM_MSG_EXIT) id = VRM_MSG_STOP;
    uintptr_t a1 = y;
    if (id == VRM_MSG_FORWARD_SCAN || id == VRM_MSG_BACKWARD_SCAN)
        a1 = static_cast<u32>(kRates[y % std::size(kRates)]);
    const tagVRM_MSG m{VRM_MSG_SRC_UOP, id, a1,
                       static_cast<u32>(z) | static_cast<u32>(y) << 8 | static_cast<u32>(z) << 16};
    (void)VRM_SMM_SendMsg(&m);
}

void EngineEvent(u8 x, u8 y, u8 z) {
    const u64 event = kEvents[x % std::size(kEvents)];
    void* context = ContextOf(y);
    const u32 input = y >> 2 & 1;
    const u32 pts = z == 0xFF ? 0xFFFFFFFFu : static_cast<u32>(z) * 90000u / 8;
    tagPE_CONSUMER_EVENT_BOS bos{context, input, {0, 0, 0, 0, 0, 0, 1000, 0}};
    tagPE_CONSUMER_EVENT_STREAM stream{context, input};
    tagPE_ISTREAMCTRL_PTS_RECORD record{pts, y & 8 ? 0xFFFFFFFFu : pts / 2, 0, 0, 0, 0, 0, context};
    tagPE_CONSUMER_EVENT_DECODE_DONE done{pts, input, context};
    tagPE_CONSUMER_EVENT_PRES_START start{pts, input, 0, context};
    void* data = &stream;
    if (event == PE_EVENT_BEG_OF_STREAM) data = &bos;
    if (event == PE_EVENT_PTS) data = &record;
    if (event == PE_EVENT_DECODE_DONE) data = &done;
    if (event == PE_EVENT_PRES_START) data = &start;
    (void)pbmHandlePeEvent(nullptr, event, data);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 2) return 0;
    World& w = TheWorld();
    const Disc& disc = w.discs[data[0] & 1];
    std::vector<u8> ifo = disc.ifo;
    const u32 patches = std::min<u32>(data[1] % kMostPatches, static_cast<u32>((size - 2) / 3));
    for (u32 i = 0; i < patches; ++i) {
        const u8* p = data + 2 + 3 * i;
        ifo[(p[0] | static_cast<size_t>(p[1]) << 8) % ifo.size()] = p[2];
    }
    w.Lay(disc, ifo);
    const u8* steps = data + 2 + 3 * patches;
    const size_t count = std::min((size - 2 - 3 * patches) / 4, kMostSteps);

    OS_ACCOUNTING before{};
    OS_GetAccounting(&before);
    navcalls::Record();
    navcalls::RecordHookups();
    Check(VRM_SPM_Init() == 0);
    VRM_SPM_SetParam(34, data[0] >> 1 & 1);
    VRM_SPM_SetParam(15, data[0] >> 2 & 1);
    if (VRM_IFO_Init() != 0) {
        Check(VRM_IFO_Deinit() == 0);
        navcalls::PassThrough();
        return 0;
    }
    Check(VRM_SMM_Init() == 0);
    Check(VRM_PBM_Init(0, &w.pe, &w.dr) == 0);
    size_t seen = 0;
    for (size_t i = 0; i < count; ++i) {
        const u8* s = steps + 4 * i;
        switch (s[0] % 4) {
            case 0:
                UserOperation(s[1], s[2], s[3]);
                break;
            case 1:
                EngineEvent(s[1], s[2], s[3]);
                break;
            case 2:
                (void)pbmHandleDrEvent(nullptr, static_cast<_tagDR_EVENT_CODE>(s[1] % 7), nullptr);
                break;
            default:
                OS_TaskDelayMsec((s[1] + 1u) * 40u);
                break;
        }
        // Lets the task take what was posted before the next step.
        OS_TaskDelayMsec(1);
        CheckPlays(disc, seen);
    }
    Check(VRM_PBM_Deinit() == 0);
    Check(VRM_SMM_Deinit() == 0);
    Check(VRM_IFO_Deinit() == 0);
    CheckPlays(disc, seen);
    navcalls::PassThrough();
    OS_ACCOUNTING after{};
    OS_GetAccounting(&after);
    Check(after.tasks == before.tasks && after.queues == before.queues &&
          after.semaphores == before.semaphores && after.timers == before.timers &&
          after.allocations == before.allocations && after.files == before.files);
    return 0;
}
