// Reading one TMAP file into its entry: the general information, the EVOB
// attributes or the interleaved-unit table, the search pointers and their
// entry words. Each section is read whole through the file-access layer and
// decoded with the bounded reader; every count and address is checked against
// the file's size and the arena's room before a byte is read or cut, and the
// arena is cut only once a section has been read, so a section that fails on
// the main file and is read again from the .BUP twin is cut once.
#include <cstring>
#include <string>
#include <vector>

#include "dr/dr_base/drdi.h"
#include "hdadv_tmapdb/tmap_mgr_internal.h"
#include "util/byte_reader.h"
#include "util/log.h"

namespace {

constexpr u32 kNoTable = 0xFFFFFFFF;
constexpr std::size_t kGiBytes = 374;      // through the interleaved-unit count
constexpr std::size_t kGiEvobBytes = 634;  // through the two words of the EVOB-attribute layout
constexpr u64 kSrpStart = 384;
constexpr u64 kSrpStartEvob = 640;
constexpr u64 kSrpStride = 32;
constexpr std::size_t kSrpBytes = 10;
constexpr std::size_t kIlvuBytes = 6;
constexpr std::size_t kEvobAttributeBytes = 226;
constexpr std::size_t kNameField = 255;

bool EvobLayout(const tagTMAP_GI& gi) { return (gi.type >> 4) == 4; }

enum class Step { kOk, kFile, kArena };

class TmapFile {
public:
    // The name as given, else with its extension in lower case; false when
    // neither opens.
    bool Open(const char* name) {
        char lower[kTmapNameBytes];
        std::strncpy(lower, name, sizeof lower - 1);
        lower[sizeof lower - 1] = '\0';
        if (DRDIFileOpen(lower, 0, &handle_) != DRDI_SUCCESS || !handle_) {
            handle_ = nullptr;
            if (DRDIFileOpen(ExtentionToLower(lower), 0, &handle_) != DRDI_SUCCESS || !handle_) {
                handle_ = nullptr;
                return false;
            }
        }
        u64 end = 0;
        if (DRDIFileSeek(handle_, DRDI_SEEK_END, 0) != DRDI_SUCCESS ||
            DRDIFileTell(handle_, &end) != DRDI_SUCCESS) {
            AppLog("%s: %u:  Failed to seek in file!\n", __func__, __LINE__);
            sized_ = false;
        } else {
            size_ = end;
        }
        return true;
    }
    bool open() const { return handle_ != nullptr; }
    // False with the layer's line when the close failed.
    bool Close() {
        if (!handle_) return true;
        DRDI_FILE_HANDLE* h = handle_;
        handle_ = nullptr;
        if (DRDIFileClose(h) == DRDI_SUCCESS) return true;
        AppLog("%s: Failed to close file!\n", __func__);
        return false;
    }
    // The `n` bytes at `offset`; false (logged) when they do not lie in the file.
    bool ReadAt(u64 offset, u64 n, std::vector<u8>& out) {
        if (!sized_ || offset > size_ || n > size_ - offset) {
            AppLog("%s:%u  Read Failed!\n", __func__, __LINE__);
            return false;
        }
        if (DRDIFileSeek(handle_, DRDI_SEEK_SET, static_cast<i64>(offset)) != DRDI_SUCCESS) {
            AppLog("%s: %u:  Failed to seek in file!\n", __func__, __LINE__);
            return false;
        }
        out.assign(n, 0);
        u32 got = 0;
        const i32 rc = n ? DRDIFileRead(handle_, static_cast<u32>(n), out.data(), &got) : DRDI_SUCCESS;
        // The end of the file may come with the last bytes asked for.
        if ((rc != DRDI_SUCCESS && rc != DRDI_END_OF_FILE) || got != n) {
            AppLog("%s:%u  Read Failed!\n", __func__, __LINE__);
            return false;
        }
        return true;
    }

private:
    DRDI_FILE_HANDLE* handle_ = nullptr;
    u64 size_ = 0;
    bool sized_ = true;
};

std::string Name(ByteReader& in) {
    const auto bytes = in.bytes(kNameField);
    std::string name(bytes.begin(), bytes.end());
    return name.substr(0, name.find('\0'));
}

// The name, terminated, in a block of its own length.
const char* CutName(const std::string& name) {
    char* out = tmapinfoGetTable<char>(name.size() + 1);
    if (out) std::memcpy(out, name.c_str(), name.size() + 1);
    return out;
}

Step tmapLoadTMAP_GI(TmapFile& file, tagTMAP_DATABASE& entry) {
    std::vector<u8> bytes;
    if (!file.ReadAt(0, kGiBytes, bytes)) return Step::kFile;
    tagTMAP_GI gi{};
    if (((bytes[20] >> 4) == 4) && !file.ReadAt(0, kGiEvobBytes, bytes)) return Step::kFile;
    ByteReader in(bytes);
    const auto id = in.bytes(12);
    std::memcpy(gi.identifier, id.data(), 12);
    gi.word12 = in.be32();
    in.skip(2);
    gi.word18 = in.be16();
    gi.type = in.be8();
    gi.byte21 = in.be8();
    in.skip(33);
    gi.searchPointerCount = in.be16();
    gi.interleavedUnitAddress = in.be32();
    gi.evobAttributeAddress = in.be32();
    in.skip(49);
    const std::string name = Name(in);
    std::string secondName;
    in.skip(1);
    if (EvobLayout(gi)) {
        secondName = Name(in);
        in.skip(1);
        gi.pair[0] = in.be32();
        gi.pair[1] = in.be32();
    } else {
        gi.interleavedUnitCount = in.be32();
    }
    if (!in.ok()) return Step::kFile;
    // Entries are dealt to the angles in turn: without an angle there is no one to deal them to.
    if (!EvobLayout(gi) && gi.interleavedUnitAddress != kNoTable && gi.interleavedUnitCount &&
        !gi.searchPointerCount) {
        AppLog("%s: interleaved units without a search pointer!\n", __func__);
        return Step::kFile;
    }
    gi.name = CutName(name);
    gi.secondName = CutName(secondName);
    if (!gi.name || !gi.secondName) return Step::kArena;
    entry.gi = gi;
    return Step::kOk;
}

Step tmapLoadEVOB_ATR(TmapFile& file, tagTMAP_DATABASE& entry) {
    std::vector<u8> bytes;
    if (!file.ReadAt(entry.gi.evobAttributeAddress, kEvobAttributeBytes, bytes)) return Step::kFile;
    auto* atr = tmapinfoGetTable<tagTMAP_EVOB_ATR>(1);
    if (!atr) return Step::kArena;
    ByteReader in(bytes);
    in.skip(1);
    atr->byte1 = in.be8();
    atr->word2 = in.be32();
    atr->word6 = in.be32();
    atr->half10 = in.be16();
    in.skip(2);
    atr->half14 = in.be16();
    std::memcpy(atr->block16, in.bytes(32).data(), 32);
    std::memcpy(atr->block48, in.bytes(144).data(), 144);
    atr->half192 = in.be16();
    std::memcpy(atr->block194, in.bytes(32).data(), 32);
    entry.evobAttributes = atr;
    return Step::kOk;
}

Step tmapLoadILVU(TmapFile& file, tagTMAP_DATABASE& entry) {
    const u64 count = entry.gi.interleavedUnitCount;
    if (count == 0) return Step::kOk;
    std::vector<u8> bytes;
    if (!file.ReadAt(entry.gi.interleavedUnitAddress, count * kIlvuBytes, bytes)) return Step::kFile;
    if (count * sizeof(tagTMAP_ILVU) > tmapinfoRoom()) {
        AppLog("tmapinfoGetBuffer: Out of buffer space!");
        return Step::kArena;
    }
    auto* units = tmapinfoGetTable<tagTMAP_ILVU>(count);
    if (!units) return Step::kArena;
    ByteReader in(bytes);
    for (u64 i = 0; i < count; ++i) units[i] = {.start = in.be32(), .entryCount = in.be16()};
    entry.interleavedUnits = units;
    return Step::kOk;
}

Step tmapLoadTMAP_SRP(TmapFile& file, tagTMAP_DATABASE& entry) {
    const u64 count = entry.gi.searchPointerCount;
    if (count == 0) return Step::kOk;
    const u64 first = EvobLayout(entry.gi) ? kSrpStartEvob : kSrpStart;
    std::vector<u8> bytes;
    if (!file.ReadAt(first, (count - 1) * kSrpStride + kSrpBytes, bytes)) return Step::kFile;
    if (count * (sizeof(tagTMAP_SRP) + sizeof(u32*)) + kTmapAlign > tmapinfoRoom()) {
        AppLog("tmapinfoGetBuffer: Out of buffer space!");
        return Step::kArena;
    }
    auto* pointers = tmapinfoGetTable<tagTMAP_SRP>(count);
    auto** words = tmapinfoGetTable<u32*>(count);
    if (!pointers || !words) return Step::kArena;
    for (u64 i = 0; i < count; ++i) {
        ByteReader in = ByteReader(bytes).sub(i * kSrpStride, kSrpBytes);
        pointers[i] = {.address = in.be32(), .word = in.be16(), .entryCount = in.be16()};
    }
    entry.searchPointers = pointers;
    entry.entries = words;
    return Step::kOk;
}

Step tmapLoadTMAPI(TmapFile& file, tagTMAP_DATABASE& entry) {
    const u32 count = entry.gi.searchPointerCount;
    std::vector<std::vector<u8>> tables(count);
    u64 need = 0;
    for (u32 i = 0; i < count; ++i) {
        const tagTMAP_SRP& srp = entry.searchPointers[i];
        if (!file.ReadAt(srp.address, u64{srp.entryCount} * 4, tables[i])) return Step::kFile;
        need += u64{srp.entryCount} * 4 + kTmapAlign;
    }
    if (need > tmapinfoRoom()) {
        AppLog("tmapinfoGetBuffer: Out of buffer space!");
        return Step::kArena;
    }
    for (u32 i = 0; i < count; ++i) {
        const u32 n = entry.searchPointers[i].entryCount;
        if (n == 0) continue;
        u32* words = tmapinfoGetTable<u32>(n);
        if (!words) return Step::kArena;
        ByteReader in(tables[i]);
        for (u32 k = 0; k < n; ++k) words[k] = in.be32();
        entry.entries[i] = words;
    }
    return Step::kOk;
}

struct Sources {
    TmapFile main;
    TmapFile backup;
    char backupName[kTmapNameBytes];
    bool backupTried = false;
};

// A section from the main file, else from the backup. -3 when neither gives it.
Step RunStep(const char* name, bool logged, Sources& s, tagTMAP_DATABASE& entry,
             Step (*read)(TmapFile&, tagTMAP_DATABASE&)) {
    if (s.main.open()) {
        const Step r = read(s.main, entry);
        if (r != Step::kFile) return r;
        if (logged) AppLog("%s Failed!", name);
    }
    if (!s.backup.open() && !s.backupTried) {
        s.backupTried = true;
        (void)s.backup.Open(s.backupName);
    }
    if (!s.backup.open()) {
        AppLog("%s:  No BACKUP!\n", name);
        return Step::kFile;
    }
    const Step r = read(s.backup, entry);
    if (r == Step::kFile) AppLog("%s BACKUP Failed!\n", name);
    return r;
}

int Load(Sources& s, tagTMAP_DATABASE& entry) {
    Step r = RunStep("tmapLoadTMAP_GI", true, s, entry, tmapLoadTMAP_GI);
    if (r == Step::kOk && EvobLayout(entry.gi) && entry.gi.evobAttributeAddress != kNoTable)
        r = RunStep("tmapLoadEVOB_ATR", true, s, entry, tmapLoadEVOB_ATR);
    if (r == Step::kOk && !EvobLayout(entry.gi) && entry.gi.interleavedUnitAddress != kNoTable)
        r = RunStep("tmapLoadILVU", false, s, entry, tmapLoadILVU);
    if (r == Step::kOk) r = RunStep("tmapLoadTMAP_SRP", true, s, entry, tmapLoadTMAP_SRP);
    if (r == Step::kOk) r = RunStep("tmapLoadTMAPI", true, s, entry, tmapLoadTMAPI);
    return r == Step::kOk ? 0 : r == Step::kArena ? -1 : -3;
}

}  // namespace

int tmapLoadFile(tagTMAP_DATABASE& entry) {
    Sources s;
    ChangeExtension(s.backupName, entry.fileName, ".BUP");
    if (!s.main.Open(entry.fileName)) {
        s.backupTried = true;
        if (!s.backup.Open(s.backupName)) {
            AppLog("TmapdbMgrLoad: Could not open file or backup file!");
            return -3;
        }
    }
    int rc = Load(s, entry);
    // A count or address that read cleanly from the main file but leads
    // nowhere fails the later section on the twin too: the twin then stands
    // in for the whole file.
    if (rc == -3 && s.main.open() && s.backup.open()) {
        const bool closed = s.main.Close();
        AppLog("%s: reading %s alone\n", __func__, s.backupName);
        entry.gi = {};
        entry.searchPointers = nullptr;
        entry.entries = nullptr;
        entry.interleavedUnits = nullptr;
        entry.evobAttributes = nullptr;
        rc = closed ? Load(s, entry) : -3;
    }
    const bool closed = s.main.Close();
    const bool backupClosed = s.backup.Close();
    return rc != 0 ? rc : closed && backupClosed ? 0 : -3;
}
