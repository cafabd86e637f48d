// The DVD prefetcher's NAV-pack recognition, DSI copy and next-sector choice
// over arbitrary sectors that the virtual drive serves: a directory disc of
// one file, whose sectors are a cell of dvd.iso's with the input's bytes laid
// over them from its first sector on, played by DRPlay with speeds, a command
// range and an angle request that the input chooses. Whatever the sectors
// say, the drive reads inside the command's cell until an angle jump, and
// from the first read outside it on only inside the cell of an angle request
// that was taken; every pool buffer comes back and the command ends (a hang
// is a deadlock of the virtual clock, which aborts).
//
// Input: 8 bytes of choices, then the bytes laid over the cell's sectors:
//   0 skip index (mod 42)          4 trick sector offset (may lie past the cell)
//   1 bits 0-1 read-until-reference, bits 2-3 mode (mod 3), bit 4 raw reading,
//     bit 5 an angle request, bits 6-7 "MISAUTHORED" (none, 14, 46, 25)
//   2 first sector offset          5 angle number (mod 11: 0 and 10 are refused)
//   3 last sector offset           6, 7 the angle request's first and last offset
// Offsets count sectors from the file's first sector, modulo the cell's length.
//
// Below 1,000 inputs a second (250 to 370 alone): each input is a real play
// of a cell, handed between the caller, the prefetch task and the drive, and
// the hand-overs (futex waits and wakes) are most of the time. The world is
// made once; a fresh prefetcher for each input is on purpose.
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cPayload.h"
#include "dr/dr_base/dr.h"
#include "drive/drive_control.h"
#include "os/os.h"
#include "prefetch_rig.h"
#include "quiet_log.h"
#include "scratch_folder.h"
#include "sys/sys.h"
#include "util/env.h"

namespace {

// A cell of dvd.iso's second title set: four VOBUs.
constexpr u32 kCellFirst = 1135;
constexpr u32 kCellSectors = 57;
constexpr u32 kSector = 2048;
constexpr u32 kFileFirst = DRIVE_TREE_FIRST_SECTOR;
constexpr u32 kPoolBuffers = 8;
constexpr u32 kBufferBytes = 49152;
constexpr i32 kDepth = 8;

using fuzz::Check;

struct World {
    std::string file;
    std::vector<u8> cell;  // the sectors of dvd.iso's cell
    fuzz::PrefetchRig rig;

    World() {
        OS_SetClock(OS_CLOCK_VIRTUAL);
        OS_ThreadAttach("fuzz");
        const std::string dir = fuzz::ScratchFolder("dvd_prefetch_fuzz");
        // Registered after the folder's removal, so it runs before it.
        std::atexit([] { DriveEject(); });
        const std::string root = std::string(dir) + "/root";
        const std::string disc = std::string(dir) + "/disc";
        Check(system(("mkdir -p '" + root + "' '" + disc + "'").c_str()) == 0);
        SysSetRootDir(root.c_str());

        cell.resize(kCellSectors * kSector);
        std::ifstream in(std::string(METANAV_FIXTURES_DIR) + "/dvd.iso", std::ios::binary);
        in.seekg(static_cast<std::streamoff>(kCellFirst) * kSector);
        in.read(reinterpret_cast<char*>(cell.data()), static_cast<std::streamsize>(cell.size()));
        Check(in.good());
        file = disc + "/CELL.VOB";
        Write(cell);
        rig.Start(disc, {kPoolBuffers, kBufferBytes, kDepth, "dvd fuzz", DR_DISK_TYPE_DVD});
    }
    // Same size every time: the drive opens tree files for each read.
    void Write(const std::vector<u8>& bytes) const {
        const int fd = open(file.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
        Check(fd >= 0 && pwrite(fd, bytes.data(), bytes.size(), 0) == static_cast<ssize_t>(bytes.size()));
        close(fd);
    }
};

World& TheWorld() {
    static World world;
    return world;
}

bool Inside(const DRIVE_READ& read, u32 first, u32 last) {
    return read.count && read.first >= first && static_cast<u64>(read.first) + read.count - 1 <= last;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 8) return 0;
    World& w = TheWorld();
    std::vector<u8> sectors = w.cell;
    std::memcpy(sectors.data(), data + 8, std::min(size - 8, sectors.size()));
    w.Write(sectors);

    const u32 skip = data[0] % 42;
    const u32 readUntil = data[1] & 3;
    const u32 mode = (data[1] >> 2 & 3) % 3;
    const bool raw = data[1] & 0x10;
    const bool angle = data[1] & 0x20;
    static const char* const kMisauthored[] = {nullptr, "14", "46", "25"};
    const char* misauthored = kMisauthored[data[1] >> 6];
    const u32 first = kFileFirst + data[2] % kCellSectors;
    const u32 last = kFileFirst + data[3] % kCellSectors;
    const u32 angleFirst = kFileFirst + data[6] % kCellSectors;
    const u32 angleLast = kFileFirst + data[7] % kCellSectors;
    if (misauthored)
        (void)EnvSet("MISAUTHORED", misauthored);
    else
        (void)EnvUnset("MISAUTHORED");

    // A fresh prefetcher each time, so that no DSI of an earlier input decides.
    Check(DRAttachStream(w.rig.dr, w.rig.stream, DR_STREAM_0) == 0);
    Check(DRQueueControl(w.rig.dr, DR_STREAM_0, DR_QUEUE_ENABLE) == 0);
    Check(DRSetDVDSpeed(w.rig.dr, skip, readUntil) == 0);
    const bool angleTaken = angle && DRSetDVDAngle(w.rig.dr, data[5] % 11, angleFirst, angleLast) == 0;
    DriveClearReadLog();
    _tagDR_PARAMS_DVD dvd{};
    dvd.kind = raw ? 1 : 2;
    dvd.mode = mode;
    dvd.firstSector = first;
    dvd.lastSector = last;
    dvd.trickSector = kFileFirst + data[4];
    dvd.cellFlag = 0x40;
    dvd.lastCellFlag = 1;
    Check(DRPlay(w.rig.dr, &dvd, nullptr) == 0);
    while (!w.rig.Idle()) OS_TaskDelayMsec(1);

    static std::vector<DRIVE_READ> log(DRIVE_READ_LOG_ENTRIES);
    const u32 held =
        std::min<u32>(DriveGetReadLog(log.data(), DRIVE_READ_LOG_ENTRIES), DRIVE_READ_LOG_ENTRIES);
    bool jumped = false;
    for (u32 i = 0; i < held; ++i) {
        jumped = jumped || !Inside(log[i], first, last);
        if (jumped) Check(angleTaken && Inside(log[i], angleFirst, angleLast));
    }
    Check(DRStop(w.rig.dr) == 0);
    Check(DRDetachStream(w.rig.dr, DR_STREAM_0) == 0);
    Check(globalPayloadManager->GetPayloadStatus() == 0);
    return 0;
}
