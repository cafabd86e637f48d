// A disc in the virtual drive: its sectors (from an image file, a directory
// tree or a CUE sheet's BIN files), its CD layout, its files and label.
// Immutable once built; reads may run on several threads at once.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "cd_format.h"
#include "drive/drive_control.h"
#include "os/os_types.h"

namespace drive {

constexpr u32 kSectorBytes = 2048;
constexpr u32 kForm2Bytes = 2324;

enum class SectorKind : u8 {
    Zero,        // not stored: zeros (a pregap, a gap between tree files)
    Unreadable,  // not stored and every read of it fails (between two sessions)
    Cooked2048,  // 2048 bytes of user data per sector
    Audio2352,   // CD-DA
    Raw2352,     // a data sector with sync, header, sub-header, EDC/ECC
    Mode2_2336,  // a Mode 2 sector without sync and header
};

struct Extent {
    u32 first = 0;  // LBA
    u32 count = 0;
    SectorKind kind = SectorKind::Zero;
    u8 mode = 1;          // 0 audio, 1 Mode 1, 2 Mode 2: the sector's mode where it is not stored
    int source = -1;      // index into Disc::sources
    u64 offset = 0;       // byte offset of the first sector in the source
    u64 sourceBytes = 0;  // bytes of the source (a tree file may end inside its last sector)
};

struct CdTrack {
    TocTrack toc{};
    u32 pregapStart = 0;  // LBA where index 0 (or the PREGAP) begins
    u32 end = 0;          // one past the track's last LBA
    u8 mode = 1;          // 0 audio, 1 Mode 1, 2 Mode 2
};

struct Source {
    std::string path;
    int fd = -1;  // images and BIN files stay open; tree files are opened per read
};

class Disc {
public:
    Disc() = default;
    ~Disc();
    Disc(const Disc&) = delete;
    Disc& operator=(const Disc&) = delete;

    DRIVE_DISC_KIND kind = DRIVE_DISC_NONE;
    std::string path;  // what was inserted
    u32 sectors = 0;
    std::vector<Extent> extents;  // ascending, not overlapping
    std::vector<Source> sources;
    std::vector<CdTrack> tracks;       // empty for a disc without a CD layout
    std::vector<TocSession> sessions;  // of a disc with a CD layout, ascending
    CdText cdText;
    u32 fileSystem = 0;        // LOADER_FS_*
    u32 defaultMediaType = 0;  // LOADER_MEDIA_*
    std::string volumeLabel;
    std::map<std::string, u32> fileLba;  // relative path ("VIDEO_TS/VIDEO_TS.IFO") -> first sector

    // The raw 2352-byte sector (made up for sectors stored without headers).
    // LOADER_SUCCESS, LOADER_READ_ERROR (I/O), LOADER_INVALID_PARAMETER (outside).
    int readRaw(u32 lba, u8* out) const;
    // `count` 2048-byte user-data sectors; a sector without 2048 bytes of
    // user data (audio, Mode 2 Form 2) fails the read.
    int readUser(u32 lba, u32 count, u8* out) const;
    // The Form 2 user data (2324 bytes) of a Mode 2 Form 2 sector.
    int readForm2(u32 lba, u8* out) const;

    const CdTrack* trackOf(u32 lba) const;
    // One Mode 1 track over the whole disc, for an image or tree reported as a CD.
    void addDataTrackLayout();

private:
    const Extent* extentOf(u32 lba) const;
    int readSource(const Extent& e, u64 at, u8* out, size_t bytes) const;
};

// Builders: DRIVE_OK or DRIVE_ERR_*, with a log line on failure.
int OpenImageDisc(const std::string& path, std::unique_ptr<Disc>& out);
int OpenTreeDisc(const std::string& path, std::unique_ptr<Disc>& out);
int OpenCueDisc(const std::string& path, std::unique_ptr<Disc>& out);

// Makes the disc's files visible at `mountDir` (a host path that must be
// absent or an empty directory), fills fileLba, fileSystem and volumeLabel.
int MountDisc(Disc& disc, const std::string& mountDir);
// Removes what MountDisc made.
void UnmountDisc(const Disc& disc, const std::string& mountDir);

void DriveLog(const char* format, ...) __attribute__((format(printf, 1, 2)));

}  // namespace drive
