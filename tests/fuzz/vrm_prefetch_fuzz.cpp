// The DVD-VR prefetcher's walk over a trick table and its pack check over
// arbitrary tables and sectors: a tree disc whose VR_MOVIE.VRO (and
// VR_STILL.VRO) are the first sectors of the ntsc disc's movie file with the
// input's bytes laid over them, played by DRPlay with a table, a range, a
// direction, a skip count and a play type that the input chooses. Whatever
// they say, every data message holds whole sectors that each open with a
// pack start code, the command ends, and every pool buffer comes back (a hang
// is a deadlock of the virtual clock, which aborts).
//
// Input: 4 bytes of choices, the table's entries, then the bytes laid over
// the file's sectors:
//   0 bit 0 table mode, bit 1 backward, bits 2-3 skip count, bits 4-6 play
//     type (5 to 7 read as 4, which the main stream refuses), bit 7 seamless
//   1 entry count (mod 33)
//   2 first sector, 3 last sector or count (may lie past the file's end)
//   then per entry 3 bytes: the first-reference byte and a 16-bit start
//   sector (little-endian; from 0xFF00 on, 0xFFFFFF00 plus its low byte,
//   where start + first reference passes 2^32).
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cPayload.h"
#include "core/vrm/vrm_sru.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_prefetch_vrm/vrm_walk.h"
#include "drive/drive_control.h"
#include "os/os.h"
#include "prefetch_rig.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"

namespace {

constexpr u32 kFileSectors = 64;
constexpr u32 kSector = 2048;
constexpr u32 kPoolBuffers = 6;
constexpr u32 kBufferBytes = 8 * kSector;
constexpr i32 kDepth = 8;
constexpr u32 kMostEntries = 33;

using fuzz::Check;

// Every data message holds whole sectors that each open with a pack start
// code.
bool WholePacks(const cPayload& p) {
    const u32 bytes = static_cast<u32>(p.wr_ptr() - p.rd_ptr());
    return bytes % kSector == 0 && VrmReadIsPacks(p.rd_ptr(), bytes);
}

struct World {
    std::string movie, still;
    std::vector<u8> sectors;  // the ntsc disc's first movie sectors
    fuzz::PrefetchRig rig;

    World() {
        OS_SetClock(OS_CLOCK_VIRTUAL);
        OS_ThreadAttach("fuzz");
        const std::string dir = fuzz::ScratchFolder("vrm_prefetch_fuzz");
        // Registered after the folder's removal, so it runs before it: the
        // mount links the tree's files.
        std::atexit([] { DriveEject(); });
        const std::string root = std::string(dir) + "/root";
        const std::string disc = std::string(dir) + "/disc";
        Check(system(("mkdir -p '" + root + "' '" + disc + "/DVD_RTAV'").c_str()) == 0);
        SysSetRootDir(root.c_str());

        sectors.resize(kFileSectors * kSector);
        std::ifstream in(std::string(METANAV_FIXTURES_DIR) + "/dvdvr/ntsc/DVD_RTAV/VR_MOVIE.VRO",
                         std::ios::binary);
        in.read(reinterpret_cast<char*>(sectors.data()), static_cast<std::streamsize>(sectors.size()));
        Check(in.good());
        movie = disc + "/DVD_RTAV/VR_MOVIE.VRO";
        still = disc + "/DVD_RTAV/VR_STILL.VRO";
        Write(sectors);

        rig.drain.accept = &WholePacks;
        rig.Start(disc, {kPoolBuffers, kBufferBytes, kDepth, "vrm fuzz", DR_DISK_TYPE_VRM});
        Check(DRAttachStream(rig.dr, rig.stream, DR_STREAM_0) == 0);
        Check(DRQueueControl(rig.dr, DR_STREAM_0, DR_QUEUE_ENABLE) == 0);
    }
    // Same size every time, written in place: the mount links the tree's files.
    void Write(const std::vector<u8>& bytes) const {
        for (const std::string* file : {&movie, &still}) {
            const int fd = open(file->c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            Check(fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
            close(fd);
        }
    }
};

World& TheWorld() {
    static World world;
    return world;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 4) return 0;
    World& w = TheWorld();
    const u32 count = std::min<u32>(data[1] % kMostEntries, static_cast<u32>((size - 4) / 3));
    std::vector<VRM_TRICK_ENTRY> entries(count);
    for (u32 i = 0; i < count; ++i) {
        const u8* e = data + 4 + 3 * i;
        const u32 start = e[1] | static_cast<u32>(e[2]) << 8;
        entries[i].ucFirstRef = e[0];
        entries[i].ulAddr = start >= 0xFF00 ? 0xFFFFFF00u | (start & 0xFF) : start;
    }
    const size_t over = 4 + 3 * static_cast<size_t>(count);
    std::vector<u8> sectors = w.sectors;
    if (size > over) std::memcpy(sectors.data(), data + over, std::min(size - over, sectors.size()));
    w.Write(sectors);

    VRM_TRICK_TABLE table{static_cast<u16>(count), entries.data()};
    _tagDR_PARAMS_VRM p{};
    p.stream = 0;
    p.playType = std::min<u32>(data[0] >> 4 & 7, 4);
    p.trickRead = data[0] & 1;
    p.backward = data[0] >> 1 & 1;
    p.vobuSkip = data[0] >> 2 & 3;
    p.trickTable = &table;
    p.startSector = data[2];
    p.sectorExtent = data[3];
    p.startTime = 0x1234;
    p.endTime = 0xFFFFFFFFFFFF;
    p.seamlessGap = data[0] >> 7;
    Check(DRPlay(w.rig.dr, &p, nullptr) == 0);
    // A seamless movie is queued without waiting for the task to take it.
    OS_TaskDelayMsec(1);
    while (!w.rig.Idle()) OS_TaskDelayMsec(1);
    Check(DRStop(w.rig.dr) == 0);
    Check(globalPayloadManager->GetPayloadStatus() == 0);
    return 0;
}
