/*
 * Reads a disc's UDF structures to find the VIDEO_TS directory and then its files. The search
 * follows the anchor, the volume descriptors, the file set and the root directory; it returns the
 * partition start and leaves the directory's File Entry block in ifoLba, and the listing needs
 * both. The listing first collects names and blocks from the directory data, then reads the File
 * Entries to turn them into LBAs and lengths. Each read lands at the start of the walk's one
 * window, so a view into it holds only until the next read. Volume descriptors are also compared
 * with tables of known discs, and a match is published in MISAUTHORED.
 */
#include "core/dvd/readdir/readdir_udf.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstring>
#include <string_view>

#include "core/dvd/ifo/dvd_sector_buffer.h"
#include "os/os.h"
#include "util/byte_reader.h"
#include "util/env.h"
#include "util/log.h"

namespace {

constexpr char kSourcePath[] = "src/core/dvd/readdir";

constexpr u32 kAnchorSector = 256;
constexpr u16 kTagPrimaryVolume = 1;
constexpr u16 kTagPartition = 5;
constexpr u16 kTagLogicalVolume = 6;
constexpr u16 kTagFileSet = 256;
constexpr u16 kTagFileIdentifier = 257;
constexpr u16 kTagFileEntry = 261;
constexpr u8 kFileTypeDirectory = 4;

// Offsets within the descriptors.
constexpr std::size_t kAnchorMainSequence = 20;
constexpr std::size_t kPartitionStart = 188;
// The identifier field starts one byte earlier with its character coding byte; this is the first
// character. The volume set identifier and the file names below skip such a byte too.
constexpr std::size_t kLogicalVolumeId = 85;
// Skips the flags byte that opens the implementation identifier.
constexpr std::size_t kLogicalVolumeImplId = 273;
// The block number inside a long allocation descriptor, behind its 4-byte length. kFileSetRoot and
// kFidFileEntry point at the same part of theirs.
constexpr std::size_t kLogicalVolumeFileSet = 252;
constexpr std::size_t kPrimaryVolumeSetId = 73;
constexpr std::size_t kFileSetRoot = 404;
constexpr std::size_t kFileEntryType = 26;  // a zero byte, then the file type
// The field is 64 bits wide; only its low half is read, which is ample for a directory.
constexpr std::size_t kFileEntryInfoLength = 56;
constexpr std::size_t kFileEntryEaLength = 168;
// Holds only without extended attributes; their length has to be added.
constexpr std::size_t kFileEntryAllocation = 176;
constexpr std::size_t kFidFileEntry = 24;
constexpr std::size_t kFidImplUseLength = 36;
// Likewise counted without the implementation use bytes that come before the name.
constexpr std::size_t kFidName = 39;

// A File Identifier without a name, as the parent entry is, takes 38 bytes and is padded to 40.
// Starting at 38 passes over that first entry, and the byte-wise search then reaches 40.
constexpr std::size_t kRootSearchFrom = 38;
constexpr std::size_t kRootSearchStep = 38;
// 39 bytes up to the name plus its 12 characters, so a step never passes the start of the next
// entry.
constexpr std::size_t kListStep = 51;
constexpr u32 kMaxDirectoryBytes = 122880;  // 60 sectors
// The length of VTS_01_0.IFO. Names are kept without a terminating zero.
constexpr std::size_t kNameChars = 12;
constexpr u32 kMaxListed = 1191;  // 3 VIDEO_TS files and 12 per title set

// `ok` is only ever cleared here, never set, so one flag can collect the outcome of several reads.
u16 Le16(std::span<const u8> bytes, std::size_t at, bool& ok) {
    ByteReader in(bytes);
    in.seek(at);
    const u16 v = in.le16();
    ok = ok && in.ok();
    return v;
}

u32 Le32(std::span<const u8> bytes, std::size_t at, bool& ok) {
    ByteReader in(bytes);
    in.seek(at);
    const u32 v = in.le32();
    ok = ok && in.ok();
    return v;
}

// A tag word that fits is compared; one past the end matches nothing.
bool TagAt(std::span<const u8> bytes, std::size_t at, u16 tag) {
    bool ok = true;
    const u16 v = Le16(bytes, at, ok);
    return ok && v == tag;
}

// The field at `at` equals `pattern` as a zero-terminated string: the
// pattern's characters followed by a zero byte.
bool FieldIs(std::span<const u8> bytes, std::size_t at, std::string_view pattern) {
    // The position is tested first so that the subtraction cannot wrap. The extra byte is the
    // terminator: "AMD" needs four bytes and does not match a field that reads "AMD2".
    if (at > bytes.size() || bytes.size() - at < pattern.size() + 1) return false;
    return std::memcmp(bytes.data() + at, pattern.data(), pattern.size()) == 0 &&
           bytes[at + pattern.size()] == 0;
}

// The 16 bytes at `at` equal `pattern` padded with zero bytes to 16.
bool Field16Is(std::span<const u8> bytes, std::size_t at, std::string_view pattern) {
    if (at > bytes.size() || bytes.size() - at < kDiscIdBytes) return false;
    std::array<u8, kDiscIdBytes> want{};
    std::memcpy(want.data(), pattern.data(), std::min(pattern.size(), want.size()));
    return std::memcmp(bytes.data() + at, want.data(), want.size()) == 0;
}

// Refuses a count larger than the window before the source is called. The data replaces what the
// window held from its first byte on.
int ReadSectors(ReaddirWalk& walk, u32 sector, u32 count) {
    if (static_cast<std::size_t>(count) * kDvdSectorBytes > walk.window.size()) return -1;
    return walk.source.read(walk.source.context, sector, walk.window.data(), count);
}

// Clears the progress flag on failure only; a successful search leaves it to the listing.
int FailSearch(ReaddirWalk& walk, int result) {
    if (walk.inProgress) *walk.inProgress = 0;
    return result;
}

// The value goes out as decimal text, so 11 becomes "11"; 16 bytes hold the longest u32, which has
// ten digits.
void Announce(u32 value, const char* message) {
    char text[16];
    std::snprintf(text, sizeof text, "%u", value);
    if (EnvSet("MISAUTHORED", text) != 0) AppLog("%s: MISAUTHORED could not be set", kSourcePath);
    static constexpr char kBar[] =
        "!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!!";
    AppLog("%s", kBar);
    AppLog("%s", message);
    AppLog("%s", kBar);
}

struct LogicalVolumeRow {
    std::string_view implementation;
    std::string_view volume;
    u32 value;
    const char* message;
};
constexpr char kCustomerRecorder[] = "Found misauthored disc: ANY DVD RECORDED BY CUSTOMER RECORDER";
// A row matches only when both strings do. One implementation name can stand in several rows that
// differ in the volume name, so neither string is enough alone.
constexpr std::array<LogicalVolumeRow, 11> kLogicalVolumeRows{{
    {"*MAGNUM_DVDVR_RECORD", "DVD_RECORDER", 11, kCustomerRecorder},
    {"*UDF_IMP_ID", "DVD_VOLUME", 11, kCustomerRecorder},
    {"*Nero", "NOTTING HILL", 12, "Found misauthored disc: Notting Hill (non-commercial copy)"},
    {"*Philips DVD Video", "LVP00_06", 15, "Found misauthored disc: LVP00.06 FLLC DVD"},
    {"*Spruce Technologies", "AMD", 39, "Found misauthored disc: AMD"},
    {"*Spruce Technologies", "U571", 19, "Found misauthored disc: U-571 (Korean version)"},
    {"*MEI", "NAVI1PAL", 20, "Found misauthored disc: NF200 PAL DVD"},
    {"*Spruce Technologies", "FLI2300_DEMO", 21, "Found misauthored disc: GENESIS TEST DVD"},
    {"*Daikin U.S. Comtec Lab", "PROMISE", 35, "Found misauthored disc: Korean DVD - A Promise"},
    {"*Daikin U.S. Comtec Lab", "063379500", 34, "Found disk-specific workaround disc: VM5000"},
    {"*NTI FileCD", "040508_1236", 46, "Found disk-specific workaround disc: special forces"},
}};

struct VolumeSetRow {
    std::string_view volumeSet;
    u32 value;
    const char* message;
};
// These identifiers have 8 characters; Field16Is demands that the other 8 bytes are zero.
constexpr std::array<VolumeSetRow, 4> kVolumeSetRows{{
    {"d232a412", 5, "Found misauthored disc: Earthlight"},
    {"319F89EB", 9, "Found misauthored disc: HQV Benchmark DVD"},
    {"2b8e1807", 6, "Found misauthored disc: AI DVD"},
    {"2e872d60", 26, "Found misauthored disc: LAGAAN DVD-9"},
}};
// Tested once both descriptors are known: implementation "*AHEAD Nero" and
// logical volume "NEW".
constexpr std::array<VolumeSetRow, 2> kNeroVolumeSetRows{{
    {"334E7344CCB18CBB", 16, "Found misauthored disc: The Mummy Returns DVD (non-commercial copy)"},
    {"335B7DF0CCA4820F", 14, "Found misauthored disc: Terminator 2 DVD (non-commercial copy)"},
}};

// The first matching row ends the test, so one descriptor announces at most one disc.
void TestLogicalVolume(std::span<const u8> lvd) {
    for (const auto& row : kLogicalVolumeRows) {
        if (FieldIs(lvd, kLogicalVolumeImplId, row.implementation) &&
            FieldIs(lvd, kLogicalVolumeId, row.volume)) {
            Announce(row.value, row.message);
            return;
        }
    }
}

void TestVolumeSet(std::span<const u8> pvd) {
    for (const auto& row : kVolumeSetRows) {
        if (Field16Is(pvd, kPrimaryVolumeSetId, row.volumeSet)) {
            Announce(row.value, row.message);
            return;
        }
    }
}

// The first allocation descriptor of the File Entry at `at`: extent length
// and extent position. False when the entry does not fit in `bytes`.
bool FileEntryExtent(std::span<const u8> bytes, std::size_t at, u32& length, u32& position) {
    bool ok = at <= bytes.size();
    if (!ok) return false;
    const auto entry = bytes.subspan(at);
    const u32 eaLength = Le32(entry, kFileEntryEaLength, ok);
    // Bounds the length before it is added to the offset, so a damaged entry cannot make the sum
    // wrap. With no extended attributes the extent length is read at 176 and its position at 180.
    if (!ok || eaLength > entry.size()) return false;
    const std::size_t ad = kFileEntryAllocation + eaLength;
    length = Le32(entry, ad, ok);
    position = Le32(entry, ad + 4, ok);
    return ok;
}

}  // namespace

// Returns the partition start, or a negative code after clearing the progress flag. On success
// vmg.found is 1 and vmg.ifoLba holds a block relative to the partition, not yet a disc LBA.
int ReaddirUdfFindVideoTs(ReaddirWalk& walk, VMG_FILE_STRUCT& vmg, u8* disc_id) {
    const std::span<const u8> win = walk.window;
    if (ReadSectors(walk, kAnchorSector, 1) != 0) return FailSearch(walk, kFindReadFailed);
    bool ok = true;
    const u32 sequence = Le32(win, kAnchorMainSequence, ok);
    // Only the start of the descriptor sequence is taken from the anchor; its length is not
    // consulted, and a fixed number of sectors is read.
    if (ReadSectors(walk, sequence, kReaddirSearchSectors) != 0) return FailSearch(walk, kFindReadFailed);

    bool havePartition = false;
    u32 partitionStart = 0;
    u32 fileSetBlock = 0;
    int logicalIndex = -1;
    int primaryIndex = -1;
    // Goes through all sectors without stopping at a match, because the descriptors may come in
    // any order. If a kind occurs twice, the later one counts.
    for (u32 i = 0; i < kReaddirSearchSectors; ++i) {
        const auto sector = win.subspan(i * kDvdSectorBytes, kDvdSectorBytes);
        bool fits = true;
        const u16 tag = Le16(sector, 0, fits);
        if (tag == kTagPartition) {
            partitionStart = Le32(sector, kPartitionStart, fits);
            havePartition = true;
        } else if (tag == kTagLogicalVolume) {
            TestLogicalVolume(sector);
            fileSetBlock = Le32(sector, kLogicalVolumeFileSet, fits);
            logicalIndex = static_cast<int>(i);
        } else if (tag == kTagPrimaryVolume) {
            TestVolumeSet(sector);
            // Copied as soon as the descriptor is seen, so the caller can have an identifier even
            // when the search fails further on.
            if (disc_id) std::memcpy(disc_id, sector.data() + kPrimaryVolumeSetId, kDiscIdBytes);
            primaryIndex = static_cast<int>(i);
        }
    }
    // This test needs both descriptors, hence the wait until the loop is done. lvd and pvd look
    // into the window, so it must also finish before the next read.
    if (logicalIndex >= 0 && primaryIndex >= 0) {
        const auto lvd = win.subspan(static_cast<u32>(logicalIndex) * kDvdSectorBytes, kDvdSectorBytes);
        const auto pvd = win.subspan(static_cast<u32>(primaryIndex) * kDvdSectorBytes, kDvdSectorBytes);
        if (FieldIs(lvd, kLogicalVolumeImplId, "*AHEAD Nero") && FieldIs(lvd, kLogicalVolumeId, "NEW")) {
            for (const auto& row : kNeroVolumeSetRows) {
                // These identifiers fill all 16 bytes, so they are compared directly without
                // padding.
                if (std::memcmp(pvd.data() + kPrimaryVolumeSetId, row.volumeSet.data(), kDiscIdBytes) == 0) {
                    Announce(row.value, row.message);
                    break;
                }
            }
        }
    }
    // The partition start is also the success result, so it must stay apart
    // from the failure codes.
    if (!havePartition || partitionStart > 0x7FFFFFFFu) return FailSearch(walk, kFindNoStructure);

    // The file set descriptor is first expected in the partition's first block. Only if its tag is
    // missing there is the block named by the logical volume descriptor tried.
    if (ReadSectors(walk, partitionStart, 2) != 0) return FailSearch(walk, kFindReadFailed);
    if (!TagAt(win, 0, kTagFileSet)) {
        // Block 0 is the one just read, so trying it again would gain nothing.
        if (fileSetBlock == 0) return FailSearch(walk, kFindNoStructure);
        if (ReadSectors(walk, partitionStart + fileSetBlock, 2) != 0)
            return FailSearch(walk, kFindReadFailed);
        if (!TagAt(win, 0, kTagFileSet)) return FailSearch(walk, kFindNoStructure);
    }
    // Blocks within the partition are handled as 16-bit numbers here and in the directory entries;
    // the partition start is added in 32 bits.
    const u16 rootBlock = Le16(win, kFileSetRoot, ok);

    // Three sectors, because extended attributes can push the allocation descriptors out of the
    // first one.
    if (ReadSectors(walk, partitionStart + rootBlock, 3) != 0) return FailSearch(walk, kFindReadFailed);
    if (!TagAt(win, 0, kTagFileEntry)) {
        AppLog("%s, %d -- return (4)\n", kSourcePath, __LINE__);
        return FailSearch(walk, kFindNoStructure);
    }
    if (win[kFileEntryType] != 0 || win[kFileEntryType + 1] != kFileTypeDirectory)
        return FailSearch(walk, kFindNoStructure);
    u32 extentLength = 0;
    u32 extentPosition = 0;
    if (!FileEntryExtent(win.first(3 * kDvdSectorBytes), 0, extentLength, extentPosition))
        return FailSearch(walk, kFindNoStructure);

    // Only the first sector of the root directory is searched.
    if (ReadSectors(walk, partitionStart + (extentPosition & 0xFFFF), 1) != 0)
        return FailSearch(walk, kFindReadFailed);
    const auto dir = win.first(kDvdSectorBytes);
    // A directory opens with its parent entry, so another tag here means that this is not
    // directory data.
    if (!TagAt(dir, 0, kTagFileIdentifier)) return FailSearch(walk, kFindNoStructure);
    // Entries are found by their tag rather than by a computed length, one byte at a time between
    // matches.
    for (std::size_t at = kRootSearchFrom; at + 2 <= dir.size();) {
        if (!TagAt(dir, at, kTagFileIdentifier)) {
            ++at;
            continue;
        }
        bool fits = true;
        const u16 implUse = Le16(dir, at + kFidImplUseLength, fits);
        const std::size_t name = at + kFidName + implUse;
        // Also guards the copy below: a long implementation use field can move the name past the
        // sector.
        if (fits && name + 8 <= dir.size()) {
            char upper[8];
            for (std::size_t i = 0; i < sizeof upper; ++i) {
                const u8 c = dir[name + i];
                // Folds ASCII letters only, so VIDEO_TS is found in any mixture of cases.
                upper[i] = static_cast<char>(c >= 'a' && c <= 'z' ? c - 'a' + 'A' : c);
            }
            if (std::memcmp(upper, "VIDEO_TS", sizeof upper) == 0) {
                vmg.found = 1;
                vmg.ifoLba = Le16(dir, at + kFidFileEntry, fits);
                return static_cast<int>(partitionStart);
            }
        }
        // An AUDIO_TS entry at 40 takes 47 bytes, padded to 48. The step leads to 78 and the
        // byte-wise search goes on to the next entry at 88.
        at += kRootSearchStep;
    }
    AppLog("%s, %d -- return (4)\n", kSourcePath, __LINE__);
    return FailSearch(walk, kFindNoStructure);
}

namespace {

// One file of the directory, waiting for its File Entry to be read. A zero in name[0] marks it as
// dealt with.
struct Listing {
    std::array<char, kNameChars> name;
    u16 block;
};

// Accepts all upper or all lower case; a mixture matches neither.
bool NameIs(const Listing& e, std::string_view upper, std::string_view lower) {
    const std::string_view n(e.name.data(), kNameChars);
    return n == upper || n == lower;
}

// Relies on 8 characters before the dot, as in VTS_01_0.IFO.
bool ExtensionIs(const Listing& e, std::string_view upper, std::string_view lower) {
    const std::string_view ext(e.name.data() + 8, 4);
    return ext == upper || ext == lower;
}

// Scans one batch of directory data from `from`; `offset` is the batch's
// position within the directory. False once the scan as a whole ends.
bool ScanBatch(std::span<const u8> batch, std::size_t from, u32 offset, u32 infoLength, Listing* listed,
               u32& count, u32& lowest, VMG_FILE_STRUCT& vmg) {
    std::size_t at = from;
    // Two limits apply: the end of the batch, and the end of the directory, since the last sector
    // is read whole and may hold old data behind it.
    while (at + 2 <= batch.size() && offset + at < infoLength) {
        if (!TagAt(batch, at, kTagFileIdentifier)) {
            ++at;
            continue;
        }
        bool fits = true;
        const u16 implUse = Le16(batch, at + kFidImplUseLength, fits);
        const u16 block = Le16(batch, at + kFidFileEntry, fits);
        const std::size_t name = at + kFidName + implUse;
        if (fits && name + kNameChars <= batch.size()) {
            Listing e{};
            std::memcpy(e.name.data(), batch.data() + name, kNameChars);
            e.block = block;
            // Either the IFO or its backup is enough to accept the directory.
            if (NameIs(e, "VIDEO_TS.BUP", "video_ts.bup") || NameIs(e, "VIDEO_TS.IFO", "video_ts.ifo"))
                vmg.found = 1;
            if (ExtensionIs(e, ".BUP", ".bup") || ExtensionIs(e, ".IFO", ".ifo") ||
                ExtensionIs(e, ".VOB", ".vob")) {
                if (count < kMaxListed) {
                    listed[count++] = e;
                    // Kept up to date here because the File Entries are later read starting from
                    // the lowest block.
                    lowest = std::min<u32>(lowest, block);
                } else {
                    AppLog("read_directory: more than %u files in VIDEO_TS, %.12s left out", kMaxListed,
                           e.name.data());
                }
            }
        }
        // An entry at 40 with a 12-character name ends at 91 and is padded to 92, so the search
        // resumes one byte before the next entry.
        at += kListStep;
        // Tells the caller that the directory is used up and a second batch need not be read.
        if (offset + at >= infoLength) return false;
    }
    return true;
}

// Sorts one file into the tables by its name. A title set's VOB matches no branch and is not
// recorded.
void Store(const Listing& e, u32 lba, u32 length, VMG_FILE_STRUCT& vmg,
           std::span<VTS_FILE_STRUCT, kVtsFiles> vts) {
    if (NameIs(e, "VIDEO_TS.BUP", "video_ts.bup")) {
        vmg.bupLba = lba;
        vmg.bupLength = length;
    } else if (NameIs(e, "VIDEO_TS.IFO", "video_ts.ifo")) {
        vmg.ifoLba = lba;
        vmg.ifoLength = length;
    } else if (NameIs(e, "VIDEO_TS.VOB", "video_ts.vob")) {
        vmg.vobLba = lba;
        vmg.vobLength = length;
    } else if (ExtensionIs(e, ".BUP", ".bup") || ExtensionIs(e, ".IFO", ".ifo")) {
        // The digits follow "VTS_": VTS_07_0.IFO gives 6, the index of title set 7.
        const u8 ts = get_ts_num(e.name.data() + 4);
        // Keeps the index inside the table; the number 00, for example, arrives as 255.
        if (ts >= kVtsFiles) {
            AppLog("read_directory: %.12s names no title set, left out", e.name.data());
            return;
        }
        if (ExtensionIs(e, ".BUP", ".bup")) {
            vts[ts].bupLba = lba;
            vts[ts].bupLength = length;
        } else {
            vts[ts].ifoLba = lba;
            vts[ts].ifoLength = length;
        }
    }
}

}  // namespace

// Must follow a successful search, with its result as partitionStart and vmg still holding the
// directory's File Entry block.
int ReaddirUdfListVideoTs(ReaddirWalk& walk, u32 partitionStart, VMG_FILE_STRUCT& vmg,
                          std::span<VTS_FILE_STRUCT, kVtsFiles> vts) {
    const std::span<const u8> win = walk.window;
    auto* listed = static_cast<Listing*>(OS_MemAlloc(kMaxListed * sizeof(Listing)));
    if (!listed) {
        if (walk.inProgress) *walk.inProgress = 0;
        return kReaddirNoMedium;
    }
    std::memset(listed, 0, kMaxListed * sizeof(Listing));
    // Every return after the allocation goes through here, or the list would leak.
    auto finish = [&](int result) {
        OS_MemFree(listed);
        if (result == kReaddirOk || result == kReaddirReadError || result == kReaddirNoUdf) {
            if (walk.inProgress) *walk.inProgress = 0;
        }
        return result;
    };
    if (!vmg.found) return finish(kReaddirNoVideoTsFiles);

    // ifoLba still means the directory at this point; Store later replaces it with the position of
    // VIDEO_TS.IFO.
    if (ReadSectors(walk, partitionStart + vmg.ifoLba, 1) != 0) return finish(kReaddirReadError);
    bool ok = true;
    u32 infoLength = Le32(win, kFileEntryInfoLength, ok);
    u32 adLength = 0;
    u32 adPosition = 0;
    if (!FileEntryExtent(win.first(kDvdSectorBytes), 0, adLength, adPosition)) {
        AppLog("read_directory: the VIDEO_TS File Entry is malformed");
        return finish(kReaddirNoUdf);
    }
    // The cap bounds the work on a damaged length and keeps the directory within two batches.
    infoLength = std::min(infoLength, kMaxDirectoryBytes);
    // Rounds up: 5000 bytes give 7047 / 2048 = 3 sectors.
    const u32 sectors = (infoLength + kDvdSectorBytes - 1) / kDvdSectorBytes;
    const u32 first = std::min(sectors, kReaddirBatchSectors);
    const u32 data = partitionStart + (adPosition & 0xFFFF);

    // Changes its meaning here: so far it said that the directory exists, from now on that its IFO
    // or BUP was listed.
    vmg.found = 0;
    u32 count = 0;
    // The highest block a Listing can hold, so the first file listed can only keep or lower it.
    u32 lowest = 0xFFFF;
    bool more = true;
    if (first > 0) {
        if (ReadSectors(walk, data, first) != 0) return finish(kReaddirReadError);
        // Starting at 1 passes over the parent entry at offset 0.
        more = ScanBatch(win.first(first * kDvdSectorBytes), 1, 0, infoLength, listed, count, lowest, vmg);
    }
    if (more && sectors > first) {
        const u32 second = sectors - first;
        if (ReadSectors(walk, data + first, second) != 0) return finish(kReaddirReadError);
        // The second batch starts at 0, because an entry may begin right on its boundary. The
        // offset keeps the comparison with infoLength relative to the whole directory.
        ScanBatch(win.first(second * kDvdSectorBytes), 0, first * kDvdSectorBytes, infoLength, listed, count,
                  lowest, vmg);
    }
    if (!vmg.found) return finish(kReaddirNoVideoTsFiles);

    // The listed File Entries are expected within count + 1 blocks of the
    // lowest one, read 30 sectors at a time. A batch can run over sectors
    // that are not File Entries (a damaged IFO lies between them), so a batch
    // that fails is read again one listed entry at a time: only an entry that
    // cannot be read itself fails the directory.
    u32 base = lowest;
    const auto take = [&](Listing& e, std::span<const u8> entry) {
        u32 length = 0;
        u32 position = 0;
        // The extent position is relative to the partition, so its start is added to get a disc
        // LBA. A malformed entry is passed over without failing the directory.
        if (FileEntryExtent(entry, 0, length, position)) Store(e, position + partitionStart, length, vmg, vts);
        // Comes after Store, which still needs the name, and keeps the entry from being served
        // again.
        e.name[0] = 0;
    };
    // With 40 files 41 blocks are covered: 30 in the first round, 11 in the second. The counter is
    // signed because the last step takes it below zero, here to -19.
    for (i64 remaining = static_cast<i64>(count) + 1; remaining > 0; remaining -= kReaddirBatchSectors) {
        const u32 served = static_cast<u32>(std::min<i64>(remaining, kReaddirBatchSectors));
        const auto serves = [&](const Listing& e) {
            // The lower bound is tested first, as the unsigned difference would wrap for a block
            // below base.
            return e.name[0] != 0 && e.block >= base && e.block - base < served;
        };
        // Always reads a full batch, even when fewer blocks are served in the last round.
        if (ReadSectors(walk, partitionStart + base, kReaddirBatchSectors) == 0) {
            for (u32 i = 0; i < count; ++i)
                if (serves(listed[i]))
                    take(listed[i], win.subspan(static_cast<std::size_t>(listed[i].block - base) * kDvdSectorBytes,
                                                kDvdSectorBytes));
        } else {
            for (u32 i = 0; i < count; ++i) {
                if (!serves(listed[i])) continue;
                // Each read puts the entry at the start of the window, so take gets the first
                // sector and not an offset from base.
                if (ReadSectors(walk, partitionStart + listed[i].block, 1) != 0) {
                    AppLog("read_directory: the File Entry of %.12s cannot be read", listed[i].name.data());
                    return finish(kReaddirReadError);
                }
                take(listed[i], win.first(kDvdSectorBytes));
            }
        }
        base += kReaddirBatchSectors;
    }
    return finish(kReaddirOk);
}
