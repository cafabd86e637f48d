// What the DVD prefetcher's tests share: a disc reader on the virtual drive
// with the DVD prefetcher on stream 0, a consumer that keeps every message
// with a copy of its payload bytes, the play command, and readers of the
// image's own sectors and of the information blocks.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "cPEStreamMessage.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_prefetch_dvd/dvd_nav_pack.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "rigs/drive_reader_test.h"
#include "fixtures/dvd_ifo.h"
#include "recorders/kept_messages.h"
#include "runtime/temp_root.h"
#include "rigs/virtual_loader.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"

namespace dvdtest {

inline std::string FixturePath(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/" + name;
}
inline std::string DvdIso() { return FixturePath("dvd.iso"); }

// One message as the consumer took it, with its payload's bytes; every
// message that is not information is data.
struct Message : drtest::KeptMessage {
    bool data() const { return !info(); }
    tagDR_VOBU_INFO vobu() const {
        tagDR_VOBU_INFO v{};
        EXPECT_EQ(bytes.size(), sizeof v);
        if (bytes.size() >= sizeof v) std::memcpy(&v, bytes.data(), sizeof v);
        return v;
    }
    u32 sectors() const { return static_cast<u32>(bytes.size() / kDvdSectorBytes); }
};

using Collector = drtest::KeptCollector<Message>;

using drtest::DataOf;
using drtest::InfoOf;
using drtest::JoinedData;

// Sectors of an image file as the disc holds them.
class Image {
public:
    explicit Image(const std::string& path) : in_(path, std::ios::binary) { EXPECT_TRUE(in_.good()) << path; }
    std::vector<u8> sectors(u32 first, u32 last) {
        std::vector<u8> bytes(static_cast<size_t>(last - first + 1) * kDvdSectorBytes, 0);
        in_.clear();
        in_.seekg(static_cast<std::streamoff>(first) * kDvdSectorBytes);
        in_.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        return bytes;
    }
    std::vector<u8> sector(u32 at) { return sectors(at, at); }
    // The sectors first .. last that hold a NAV pack.
    std::vector<u32> navPacks(u32 first, u32 last) {
        const std::vector<u8> bytes = sectors(first, last);
        std::vector<u32> out;
        for (u32 i = 0; i <= last - first; ++i)
            if (NavIsNavPack(DvdSector(bytes.data() + static_cast<size_t>(i) * kDvdSectorBytes)))
                out.push_back(first + i);
        return out;
    }

private:
    std::ifstream in_;
};

// The reads of the drive's log since it was last cleared.
inline std::vector<DRIVE_READ> ReadLog() {
    std::vector<DRIVE_READ> log(DRIVE_READ_LOG_ENTRIES);
    const u32 held = DriveGetReadLog(log.data(), static_cast<u32>(log.size()));
    log.resize(std::min<u32>(held, DRIVE_READ_LOG_ENTRIES));
    return log;
}
// Reads of the log that touch a sector outside first .. last.
inline std::vector<DRIVE_READ> ReadsOutside(u32 first, u32 last) {
    std::vector<DRIVE_READ> out;
    for (const DRIVE_READ& r : ReadLog())
        if (r.count && (r.first < first || static_cast<u64>(r.first) + r.count - 1 > last)) out.push_back(r);
    return out;
}

// A cell of a title program chain as libdvdread reads the disc.
struct PlayedCell {
    dvdifo::Cell cell;
    std::vector<u32> vobuStarts;  // of the title set's address map, inside the cell
    bool lastOfPgc;
    u32 vobSector;  // of the title set's VOBs: NAV packs count their sector from here
};

inline std::vector<PlayedCell> TitleCells(const std::string& disc) {
    std::vector<PlayedCell> out;
    for (const dvdifo::TitleSet& set : dvdifo::ReadTitleSets(disc))
        for (const dvdifo::Pgc& pgc : set.titlePgcs)
            for (size_t i = 0; i < pgc.cells.size(); ++i) {
                const dvdifo::Cell& c = pgc.cells[i];
                PlayedCell played{c, {}, i + 1 == pgc.cells.size(), set.vobSector};
                for (u32 start : set.vobuStarts)
                    if (start >= c.first && start <= c.last) played.vobuStarts.push_back(start);
                out.push_back(played);
            }
    return out;
}

// A play command's record.
struct Cell {
    u32 first;
    u32 last;
    u32 trick = 0;
    u32 kind = 2;
    u32 mode = 0;
    u32 cellFlag = 0;
    u32 lastCellFlag = 0;
};

// A disc reader on the virtual drive with Disc() in it, the DVD prefetcher on
// stream 0 feeding a Collector; a disc the test makes goes beside the
// platform root, in Beside().
class DvdReaderTest : public drtest::DriveReaderTest<Collector> {
protected:
    std::string Disc() override { return DvdIso(); }
    _tagDR_DISK_TYPE DiskType() override { return DR_DISK_TYPE_DVD; }
    std::string Beside(const std::string& name) const { return root_.dir() + "/" + name; }

    i32 Play(const Cell& cell, uintptr_t context = 0x5A) {
        _tagDR_PARAMS_DVD dvd{};
        dvd.kind = cell.kind;
        dvd.mode = cell.mode;
        dvd.firstSector = cell.first;
        dvd.lastSector = cell.last;
        dvd.trickSector = cell.trick;
        dvd.cellFlag = cell.cellFlag;
        dvd.lastCellFlag = cell.lastCellFlag;
        return DRPlay(h_, &dvd, drtest::AsContext(context));
    }
    // Plays one command to its end; the messages it produced.
    std::vector<Message> PlayToEnd(const Cell& cell) {
        return RunToEnd([&] { return Play(cell); });
    }
};

}  // namespace dvdtest
