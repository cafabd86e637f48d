// What the audio CD prefetcher's tests share: a disc reader on the virtual
// drive with cdda.cue in it and the audio CD prefetcher on stream 0, a
// consumer that keeps every message with its payload bytes and buffer tag,
// the record of every CD read the prefetcher asked the drive for, and the
// BIN's own sectors to compare with.
#pragma once

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <optional>
#include <string>
#include <vector>

#include "cPEStreamMessage.h"
#include "dr/dr_base/dr.h"
#include "dr/dr_prefetch_cdda/dr_prefetch_cdda.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "support/kept_messages.h"
#include "support/virtual_loader.h"
#include "unit/dr/dr_test_support.h"

namespace cddatest {

inline std::string FixturePath(const std::string& name) {
    return std::string(METANAV_FIXTURES_DIR) + "/" + name;
}

// One LoaderCDRead call as the prefetcher made it (cdda_read_record.cpp).
struct CdRead {
    u32 sector;
    u32 count;
    bool failed;
    bool operator==(const CdRead&) const = default;
};
std::vector<CdRead> CdReads();
void ClearCdReads();

struct Message : drtest::KeptMessage {
    bool data() const { return !info(); }
    u32 sectors() const { return static_cast<u32>(bytes.size() / kCddaSectorBytes); }
    // The 12 Q bytes of a sub-channel message (after {5, 12, 0}).
    std::vector<u8> q() const {
        if (bytes.size() != 24) return {};
        return {bytes.begin() + 12, bytes.end()};
    }
};

class Collector : public drtest::MessageCollector<Message> {
public:
    explicit Collector(cStream* stream)
        : MessageCollector(stream, "cdda collector", [](const cPEStreamMessage& m, std::vector<u8> b) {
              return Message{{m, std::move(b)}};
          }) {}
};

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

// A play command's record.
struct Command {
    u32 start;
    u32 end;
    i16 speed = 1;
    u32 addressFormat = 1;
    u32 sectorKind = 1;
    u32 mode = 0;
};

class CddaReaderTest : public drtest::ReaderTest {
protected:
    u32 poolBuffers_ = 8;
    u32 bufferBytes_ = 49152;
    i32 streamDepth_ = 16;

    void SetUp() override {
        DriveReset();
        DriveSetTimings(10, 10, 10);
        const std::string cue = FixturePath("cdda.cue");
        ASSERT_EQ(DriveInsertDisc(cue.c_str()), DRIVE_OK) << cue;
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        drtest::ReaderTest::SetUp();
        pool_.emplace(poolBuffers_, bufferBytes_);
        ASSERT_EQ(DRAttach(h_, drive_), 0);
        ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_CDDA), 0);
        ASSERT_EQ(DRAttachStream(h_, NewStream(streamDepth_), DR_STREAM_0), 0);
        ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
        collector_.emplace(streams_[0]->get());
        ClearCdReads();
    }
    void TearDown() override {
        if (h_) (void)DRStop(h_);
        collector_.reset();
        drtest::ReaderTest::TearDown();
        drtest::StopLoader(drive_);
    }
    void Released() override {
        if (pool_) {
            EXPECT_EQ(pool_->busyPercent(), 0u) << "every payload back in the pool";
        }
        pool_.reset();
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
    bool Idle() {
        uintptr_t busy = 1;
        uintptr_t queues = 0;
        return DRGetStatus(h_, DR_STREAM_0, DR_STAT_BUSY, &busy) == 0 &&
               DRGetStatus(h_, DR_STREAM_0, DR_STAT_QUEUES, &queues) == 0 && busy == 0 && queues == 1 &&
               PoolFull() && !collector_->handling();
    }
    std::vector<Message> PlayToEnd(const Command& c) {
        collector_->clear();
        EXPECT_EQ(Play(c), 0);
        EXPECT_TRUE(WaitUntil([&] { return Idle(); }, 30000)) << "the command did not end";
        return collector_->all();
    }
    bool PoolFull() const { return pool_ && pool_->busyPercent() == 0; }

    LOADER_HANDLE drive_ = nullptr;
    std::optional<drtest::Pool> pool_;
    std::optional<Collector> collector_;
};

}  // namespace cddatest
