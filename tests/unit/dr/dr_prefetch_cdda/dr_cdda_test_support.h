// What the audio CD prefetcher's tests share: a disc reader on the virtual
// drive with cdda.cue in it and the audio CD prefetcher on stream 0, a
// consumer that keeps every message with its payload bytes and buffer tag,
// the record of every CD read the prefetcher asked the drive for, and the
// BIN's own sectors to compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>
#include <vector>

#include "cPEStreamMessage.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_prefetch_cdda/dr_prefetch_cdda.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "rigs/drive_reader_test.h"
#include "recorders/kept_messages.h"
#include "unit/dr/dr_base/reader/dr_test_support.h"

namespace cddatest {

inline std::string FixturePath(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/" + name;
}

// One LoaderCDRead call as the prefetcher made it (cd_read_log_threads_test.cpp).
struct CdRead {
    u32 sector;
    u32 count;
    bool failed;
    bool operator==(const CdRead&) const = default;
};
std::vector<CdRead> CdReads();
void ClearCdReads();

inline CdRead Ok(u32 sector, u32 count) { return {sector, count, false}; }
inline CdRead Bad(u32 sector, u32 count) { return {sector, count, true}; }
// Reads of `count` sectors from `first` on, every `stride` sectors, `n` times.
inline std::vector<CdRead> Every(i64 first, u32 count, i64 stride, u32 n) {
    std::vector<CdRead> out;
    for (u32 i = 0; i < n; ++i) out.push_back(Ok(static_cast<u32>(first + stride * i), count));
    return out;
}
inline std::vector<CdRead> Reads(std::initializer_list<std::vector<CdRead>> parts) {
    std::vector<CdRead> out;
    for (const auto& p : parts) out.insert(out.end(), p.begin(), p.end());
    return out;
}

struct Message : drtest::KeptMessage {
    bool data() const { return !info(); }
    u32 sectors() const { return static_cast<u32>(bytes.size() / kCddaSectorBytes); }
    // The 12 Q bytes of a sub-channel message (after {5, 12, 0}).
    std::vector<u8> q() const {
        if (bytes.size() != 24) return {};
        return {bytes.begin() + 12, bytes.end()};
    }
};

using Collector = drtest::KeptCollector<Message>;

using drtest::DataOf;
using drtest::InfoOf;
using drtest::JoinedData;

// Sectors of cdda.bin (2352 bytes each, sector 0 at the file's start).
inline std::vector<u8> BinSectors(u32 first, u32 count) {
    std::ifstream in(FixturePath("cdda.bin"), std::ios::binary);
    EXPECT_TRUE(in.good()) << "cdda.bin (the fixtures target, sox)";
    std::vector<u8> bytes(static_cast<size_t>(count) * kCddaSectorBytes, 0);
    in.seekg(static_cast<std::streamoff>(first) * kCddaSectorBytes);
    in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    EXPECT_EQ(static_cast<size_t>(in.gcount()), bytes.size());
    return bytes;
}

// What the successful reads among `reads` read from cdda.bin, joined.
inline std::vector<u8> ReadData(const std::vector<CdRead>& reads) {
    std::vector<u8> out;
    for (const CdRead& r : reads) {
        if (r.failed) continue;
        const std::vector<u8> bytes = BinSectors(r.sector, r.count);
        out.insert(out.end(), bytes.begin(), bytes.end());
    }
    return out;
}

// A play command's record.
struct Command {
    u32 start;
    u32 end;
    i16 speed = 1;
    u32 addressFormat = 1;
    u32 sectorKind = 1;
    u32 mode = 0;
};

class CddaReaderTest : public drtest::DriveReaderTest<Collector> {
protected:
    CddaReaderTest() { poolBuffers_ = 8; }

    std::string Disc() override { return FixturePath("cdda.cue"); }
    _tagDR_DISK_TYPE DiskType() override { return DR_DISK_TYPE_CDDA; }

    void SetUp() override {
        drtest::DriveReaderTest<Collector>::SetUp();
        ClearCdReads();
    }

    i32 Play(const Command& c) {
        _tagDR_PARAMS_CD cd{};
        cd.addressFormat = c.addressFormat;
        cd.mode = c.mode;
        cd.start = c.start;
        cd.end = c.end;
        cd.sectorKind = c.sectorKind;
        cd.speed = c.speed;
        return DRPlay(h_, &cd, drtest::AsContext(0x5A));
    }
    // Plays one command to its end; the messages it produced (and the reads
    // it made, in CdReads). A command that is not refused ends with an
    // end-of-stream message.
    std::vector<Message> PlayToEnd(const Command& c, i32 played = 0, bool refused = false) {
        ClearCdReads();
        return RunToEnd([&] { return Play(c); }, played, [&] { return refused || EndOfStreamIn(); });
    }
    bool EndOfStreamIn() const {
        for (const Message& m : collector_->all())
            if (m.m.endOfStream) return true;
        return false;
    }
};

}  // namespace cddatest
