// A sparse disc in memory carrying the UDF structures the directory reader
// walks: anchor, volume descriptors, file set, root directory with VIDEO_TS,
// and the VIDEO_TS directory with the File Entries of its files. Tests move
// or break single structures to show each check; the UDF fuzz target
// (tests/fuzz) starts every run from such an image and patches it, so keep
// this header free of gtest.
#pragma once

#include <array>
#include <cstring>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "core/dvd/readdir_udf.h"

namespace detect_test {

using Sector = std::array<u8, 2048>;

class UdfImage {
public:
    static constexpr u32 kVds = 32;
    static constexpr u32 kPartition = 300;
    static constexpr u32 kRootFe = 2;  // blocks within the partition
    static constexpr u32 kRootDir = 3;
    static constexpr u32 kVideoTsFe = 10;
    static constexpr u32 kVideoTsDir = 20;  // up to 64 sectors
    static constexpr u32 kFirstFileFe = 100;

    struct File {
        std::string name;  // 12 characters are read
        u32 feBlock;
        u32 extent;  // block of the file's data within the partition
        u32 length;
        u32 fidAt;  // byte offset of its identifier in the directory data; 0: next in line
    };

    std::string implementation = "*genisoimage";
    std::string logicalVolume = "METANAV_DVD";
    std::string volumeSet = "4B2C7A1E00000000";
    u32 fileSetBlock = 0;    // the File Set Descriptor at the partition start + this
    u32 directoryBytes = 0;  // 0: just past the last identifier
    std::vector<File> files;
    std::string rootName = "VIDEO_TS";

    // The standard VIDEO_TS listing of a two-title-set disc.
    void addStandardFiles() {
        const char* names[] = {"VIDEO_TS.IFO", "VIDEO_TS.VOB", "VIDEO_TS.BUP", "VTS_01_0.IFO", "VTS_01_1.VOB",
                               "VTS_01_0.BUP", "VTS_02_0.IFO", "VTS_02_1.VOB", "VTS_02_0.BUP"};
        u32 extent = 1000;
        for (const char* n : names) {
            add(n, 4096 + extent);
            extent += 50;
        }
    }
    void add(const std::string& name, u32 length, u32 fidAt = 0) {
        const u32 fe = kFirstFileFe + static_cast<u32>(files.size());
        files.push_back({name, fe, 5000 + 10 * static_cast<u32>(files.size()), length, fidAt});
    }

    // Writes every structure; tests change single bytes afterwards.
    void build() {
        sectors.clear();
        le32(256, 0, 2);
        le32(256, 20, kVds);
        // Primary, Partition, Logical Volume, then two terminating sectors.
        le16(kVds, 0, 1);
        sectors[kVds][72] = 8;
        put(kVds, 73, volumeSet.substr(0, 16));
        le16(kVds + 1, 0, 5);
        le32(kVds + 1, 188, kPartition);
        le16(kVds + 2, 0, 6);
        sectors[kVds + 2][84] = 8;
        put(kVds + 2, 85, logicalVolume);
        put(kVds + 2, 273, implementation);
        le32(kVds + 2, 252, fileSetBlock);
        le16(kVds + 3, 0, 8);

        const u32 fsd = kPartition + fileSetBlock;
        le16(fsd, 0, 256);
        le32(fsd, 404, kRootFe);
        fileEntry(kPartition + kRootFe, 4, 2048, kRootDir);
        // The root: its parent entry, then the VIDEO_TS identifier.
        le16(kPartition + kRootDir, 0, 257);
        fid(kPartition + kRootDir, 40, rootName, kVideoTsFe);

        std::vector<u8> dir(64 * 2048);  // a little more than is ever read
        dir[0] = 1;                      // the parent entry's tag, passed over
        dir[1] = 1;
        u32 at = 40;
        u32 end = 40;
        for (File& f : files) {
            const u32 pos = f.fidAt ? f.fidAt : at;
            dir[pos] = 1;  // tag 257
            dir[pos + 1] = 1;
            dir[pos + 24] = static_cast<u8>(f.feBlock);
            dir[pos + 25] = static_cast<u8>(f.feBlock >> 8);
            std::memcpy(dir.data() + pos + 39, f.name.data(), std::min<size_t>(f.name.size(), 12));
            at = pos + 52;
            end = std::max(end, at);
            fileEntry(kPartition + f.feBlock, 5, f.length, f.extent);
        }
        const u32 length = directoryBytes ? directoryBytes : end;
        for (u32 s = 0; s < 64; ++s)
            std::memcpy(sectors[kPartition + kVideoTsDir + s].data(), dir.data() + s * 2048, 2048);
        fileEntry(kPartition + kVideoTsFe, 4, length, kVideoTsDir);
    }

    void fileEntry(u32 lba, u8 type, u32 length, u32 extent, u32 eaLength = 0) {
        le16(lba, 0, 261);
        sectors[lba][27] = type;
        le32(lba, 56, length);
        le32(lba, 168, eaLength);
        le32(lba, 176 + eaLength, length);
        le32(lba, 180 + eaLength, extent);
    }
    void fid(u32 lba, u32 at, const std::string& name, u32 feBlock) {
        le16(lba, at, 257);
        le16(lba, at + 24, static_cast<u16>(feBlock));
        put(lba, at + 39, name);
    }
    void le16(u32 lba, size_t at, u16 v) {
        sectors[lba][at] = static_cast<u8>(v);
        sectors[lba][at + 1] = static_cast<u8>(v >> 8);
    }
    void le32(u32 lba, size_t at, u32 v) {
        for (int i = 0; i < 4; ++i) sectors[lba][at + i] = static_cast<u8>(v >> (8 * i));
    }
    void put(u32 lba, size_t at, const std::string& text) {
        std::memcpy(sectors[lba].data() + at, text.data(), text.size());
    }

    // ---- as a sector source ----
    static int Read(void* context, u32 sector, u8* out, u32 count) {
        auto* self = static_cast<UdfImage*>(context);
        ++self->reads;
        for (u32 i = 0; i < count; ++i) {
            const u32 s = sector + i;
            if (self->failing.count(s) || s >= self->sectorCount) return -2;
            const auto it = self->sectors.find(s);
            if (it == self->sectors.end())
                std::memset(out + i * 2048, 0, 2048);
            else
                std::memcpy(out + i * 2048, it->second.data(), 2048);
        }
        return 0;
    }
    ReaddirWalk walk(std::vector<u8>& window, u8* inProgress) {
        window.assign(30 * 2048, 0);
        return ReaddirWalk{{Read, this}, window, inProgress};
    }

    std::map<u32, Sector> sectors;
    std::set<u32> failing;
    u32 sectorCount = 100000;
    u32 reads = 0;
};

}  // namespace detect_test
