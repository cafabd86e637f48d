// The disc reader on the stand-in drive: the drive's capabilities and the
// medium kind it is told, and a test-only prefetcher that plays a sector range
// through the base, so that the base's paths for data, a failed read, an
// opened tray, stop and flush are seen end to end.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <optional>

#include "dr_test_support.h"
#include "drive/drive_control.h"
#include "drive/loader.h"
#include "runtime/temp_root.h"
#include "rigs/virtual_loader.h"
#include "sys/sys.h"

namespace {

using drtest::AsContext;
using drtest::Consumer;
using drtest::EventLog;
using drtest::Ids;
using drtest::MakerOverride;
using drtest::Pool;
using drtest::RangePrefetch;
using drtest::ReaderTest;
using drtest::ScriptPrefetch;

// The sector where the file's data is expected to begin on the disc. Tests add offsets to it, and
// Sectors() subtracts it to get back to a place in the file.
constexpr u32 kFirstSector = DRIVE_TREE_FIRST_SECTOR;
constexpr u32 kFileSectors = 150;
constexpr u32 kFileBytes = kFileSectors * kDriveSectorBytes - 1000;  // the last sector is partly padding

// A stand-in drive with a directory disc holding one file, and a reader
// handle attached to it.
class DriveTest : public ReaderTest {
protected:
    // The order matters: the drive is reset before it is configured, and it holds its disc and
    // capabilities before the loader starts. The handle is attached last, because that needs both
    // the base fixture's handle and a started drive.
    void SetUp() override {
        ASSERT_TRUE(root_.made());
        DriveReset();
        DriveSetTimings(10, 10, 10);
        // Five different values, so a lost or swapped word shows when a stream's prefetcher is
        // checked for them.
        const u32 caps[LOADER_CAPABILITY_WORDS] = {11, 22, 33, 44, 55};
        DriveSetCapabilities(caps);
        // MakeDisc() is virtual and called from here, not from a constructor, so a derived fixture
        // can put in another disc.
        ASSERT_EQ(DriveInsertDisc(MakeDisc().c_str()), DRIVE_OK);
        // A fatal assertion inside a helper returns only from that helper. The wrapper makes SetUp
        // stop too, before anything uses a drive that did not start.
        ASSERT_NO_FATAL_FAILURE(drtest::StartLoader(drive_));
        ReaderTest::SetUp();
        ASSERT_EQ(DRAttach(h_, drive_), 0);
    }
    // A directory disc holding one file of a known pattern.
    virtual std::string MakeDisc() {
        std::filesystem::create_directories(root_.dir() + "/disc");
        std::ofstream out(root_.dir() + "/disc/A.BIN", std::ios::binary);
        // The low byte of i * 7 repeats every 256 bytes, which alone would make all sectors alike.
        // Adding i / 2048 shifts each one: byte 0 of sector 0 is 0, and byte 0 of sector 1 is
        // 14336 + 1, stored as 1. A sector that is missing, repeated or out of order therefore
        // changes the data.
        for (u32 i = 0; i < kFileBytes; ++i) out.put(static_cast<char>(i * 7 + i / 2048));
        return root_.dir() + "/disc";
    }
    // The pool is dropped when the base fixture calls this hook, not in TearDown below.
    void Released() override { pool_.reset(); }
    // Teardown runs against the direction of use: first the consumer, which holds a raw pointer to
    // a stream, then the base fixture with the reader handle, and the loader last, since the
    // handle was attached to it.
    void TearDown() override {
        consumer_.reset();
        ReaderTest::TearDown();
        drtest::StopLoader(drive_);
    }
    i32 DiskTypeToldTheDrive() {
        DRIVE_INFO info{};
        DriveGetInfo(&info);
        return info.diskType;
    }
    // A DVD handle whose one stream plays sector ranges into a consumer.
    void RangePlayer(u32 buffers = 4, u32 bufferSectors = 8, i32 depth = 8) {
        maker_.emplace(kPrefetchClassDVD, &RangePrefetch::Make);
        pool_.emplace(buffers, bufferSectors * kDriveSectorBytes);
        ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_DVD), 0);
        ASSERT_EQ(DRAttachStream(h_, NewStream(depth), DR_STREAM_0), 0);
        ASSERT_EQ(DRQueueControl(h_, DR_STREAM_0, DR_QUEUE_ENABLE), 0);
        consumer_.emplace(streams_[0]->get());
    }
    // Both sector bounds are inclusive. The context comes back in each message of the play, which
    // lets a test tell one play's messages from another's.
    i32 Play(u32 first, u32 last, uintptr_t context, u32 mode = 0) {
        _tagDR_PARAMS_DVD dvd{};
        dvd.kind = 1;
        dvd.mode = mode;
        dvd.firstSector = first;
        dvd.lastSector = last;
        return DRPlay(h_, &dvd, AsContext(context));
    }
    // The disc's bytes of sectors first .. last.
    std::vector<u8> Sectors(u32 first, u32 last) const {
        // Zero-filled first, so whatever lies past the end of the file stays zero. With 2048-byte
        // sectors the last one holds 1048 file bytes and 1000 zeros.
        std::vector<u8> bytes((last - first + 1) * kDriveSectorBytes, 0);
        for (u32 i = 0; i < bytes.size(); ++i) {
            // The offset within the file. It is unsigned, so first must not lie below
            // kFirstSector.
            const u32 at = (first - kFirstSector) * kDriveSectorBytes + i;
            if (at < kFileBytes) bytes[i] = static_cast<u8>(at * 7 + at / 2048);
        }
        return bytes;
    }
    // A result of 1 means the command is still running; the tests expect 0 after a complete play
    // and -1 after a failed one. The pointer is checked first because there may be no prefetcher
    // yet.
    bool Ended() const { return RangePrefetch::last && RangePrefetch::last->lastResult.load() != 1; }

    // Declared first and so destroyed last: the disc's files outlast the members below.
    TempRoot root_{"dr_drive", "root"};  // the disc beside the root
    LOADER_HANDLE drive_ = nullptr;
    std::optional<MakerOverride> maker_;
    std::optional<Pool> pool_;
    std::optional<Consumer> consumer_;
};

TEST_F(DriveTest, AttachedStreamsGetTheDrivesCapabilities) {
    MakerOverride use(kPrefetchClassBDROM, &ScriptPrefetch::Make);
    ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_BDROM), 0);
    ASSERT_EQ(DRAttachStream(h_, NewStream(), DR_STREAM_0), 0);
    const u32* caps = ScriptPrefetch::last->capabilities_;
    EXPECT_EQ(std::vector<u32>(caps, caps + 5), (std::vector<u32>{11, 22, 33, 44, 55}));
}

struct SpinCase {
    _tagDR_DISK_TYPE type;
    u32 media;
    i32 told;  // -2: the drive is not told
    // A null pointer means the log is not checked for this case, not that it must stay silent.
    const char* line;
};

class MediumKind : public DriveTest, public ::testing::WithParamInterface<SpinCase> {};

TEST_P(MediumKind, IdentificationTellsTheDrive) {
    const SpinCase c = GetParam();
    // The medium changes after the handle was attached, so the expected values come out only if
    // the medium is looked up at identification.
    ASSERT_EQ(DriveSetMedia(c.media, 1), DRIVE_OK);
    ASSERT_EQ(DRIdentifyType(h_, c.type), 0);
    EXPECT_EQ(DiskTypeToldTheDrive(), c.told);
    if (c.line) {
        EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    }
    // Holds for the -2 rows as well: leaving the drive untold is a normal outcome, not an error.
    EXPECT_FALSE(log_.contains("ERROR from drSetLoaderDiscType"));
}

// The value depends on disc type and medium together. BDAV gives 0 on recordable BD and 2 on
// DVD-R, and leaves the drive untold on BD-ROM. The -1 rows are types without spin rate control,
// whatever the medium.
INSTANTIATE_TEST_SUITE_P(
    Table, MediumKind,
    ::testing::Values(
        SpinCase{DR_DISK_TYPE_BDROM, LOADER_MEDIA_DVD_ROM, 1, "\n\ndrSetLoaderDiscType: BD9 media\n\n"},
        SpinCase{DR_DISK_TYPE_BDROM, LOADER_MEDIA_DVD_PLUS_RW_DL, 1, nullptr},
        SpinCase{DR_DISK_TYPE_BDROM, LOADER_MEDIA_BD_ROM, -2, nullptr},
        SpinCase{DR_DISK_TYPE_BDAV, LOADER_MEDIA_BD_R, 0, "\n\ndrSetLoaderDiscType: BDAV on BD-Rx media\n\n"},
        SpinCase{DR_DISK_TYPE_BDAV, LOADER_MEDIA_BD_RE, 0, nullptr},
        SpinCase{DR_DISK_TYPE_BDAV, LOADER_MEDIA_DVD_R, 2,
                 "\n\ndrSetLoaderDiscType: BDAV on DVD media (AVREC)\n\n"},
        SpinCase{DR_DISK_TYPE_BDAV, LOADER_MEDIA_BD_ROM, -2, nullptr},
        SpinCase{DR_DISK_TYPE_MEDIA_FILE, LOADER_MEDIA_BD_ROM, 4,
                 "\n\ndrSetLoaderDiscType: DivX on BD-Rx media\n\n"},
        SpinCase{DR_DISK_TYPE_DIVX, LOADER_MEDIA_DVD_RW, 3, "\n\ndrSetLoaderDiscType: DivX on DVD media\n\n"},
        SpinCase{DR_DISK_TYPE_MEDIA_FILE, LOADER_MEDIA_CD_ROM, -2, nullptr},
        SpinCase{DR_DISK_TYPE_DVD, LOADER_MEDIA_DVD_ROM, -1,
                 "\n\ndrSetLoaderDiscType: Disc Spin Rate control not required for DR Disk Type 3\n\n"},
        SpinCase{DR_DISK_TYPE_ASF, LOADER_MEDIA_DVD_ROM, -1, "for DR Disk Type 11"}));

TEST_F(DriveTest, ADriveThatCannotAnswerDoesNotFailTheIdentification) {
    // With the loader stopped the media query fails. Identification logs this twice, at the query
    // and at its caller, yet still returns 0.
    ASSERT_EQ(LoaderStop(drive_), LOADER_SUCCESS);
    EXPECT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_BDROM), 0);
    EXPECT_TRUE(log_.contains("drSetLoaderDiscType - Error fetching current media type...\n"));
    EXPECT_TRUE(log_.contains("drIdentifyDiscType(): ERROR from drSetLoaderDiscType"));
    // Started again so that TearDown stops a running loader.
    ASSERT_EQ(LoaderStart(drive_), LOADER_SUCCESS);
}

TEST_F(DriveTest, AStereoscopicPlayTellsTheDriveOncePerIdentification) {
    MakerOverride use(kPrefetchClassBDROM, &ScriptPrefetch::Make);
    ASSERT_EQ(DriveSetMedia(LOADER_MEDIA_BD_ROM, 1), DRIVE_OK);
    char clip[] = "00001", dependent[] = "00002";
    _tagDR_PARAMS_BDROM bd{};
    bd.clipName = clip;
    bd.dependentClipName = dependent;
    bd.stereoscopic = 1;
    // The second round shows that a new identification lets the drive be told again.
    for (int round = 0; round < 2; ++round) {
        ASSERT_EQ(DRIdentifyType(h_, DR_DISK_TYPE_BDROM), 0);
        for (int s = 0; s < 2; ++s) {
            ASSERT_EQ(DRAttachStream(h_, NewStream(), static_cast<_tagDR_STREAM>(s)), 0);
            ASSERT_EQ(DRQueueControl(h_, static_cast<_tagDR_STREAM>(s), DR_QUEUE_ENABLE), 0);
        }
        // A different type is set before each play, so the drive's value shows whether that play
        // told it. Without this, a second telling would look the same as none.
        ASSERT_EQ(LoaderSetDiskType(drive_, LOADER_DISK_TYPE_BDAV_ON_BD), LOADER_SUCCESS);
        ASSERT_EQ(DRPlay(h_, &bd, nullptr), 0);
        EXPECT_EQ(DiskTypeToldTheDrive(), LOADER_DISK_TYPE_STEREOSCOPIC_BD) << "round " << round;
        ASSERT_EQ(LoaderSetDiskType(drive_, LOADER_DISK_TYPE_BDAV_ON_BD), LOADER_SUCCESS);
        ASSERT_EQ(DRPlay(h_, &bd, nullptr), 0);
        EXPECT_EQ(DiskTypeToldTheDrive(), LOADER_DISK_TYPE_BDAV_ON_BD) << "told once";
        ASSERT_EQ(DRStop(h_), 0);
        ASSERT_EQ(DRDetachStream(h_, DR_STREAM_1), 0);
        ASSERT_EQ(DRDetachStream(h_, DR_STREAM_0), 0);
        ASSERT_EQ(DRReset(h_), 0);
    }
}

TEST_F(DriveTest, APlayedRangeArrivesWholeAndInOrder) {
    RangePlayer();
    const u32 last = kFirstSector + kFileSectors - 1;
    ASSERT_EQ(Play(kFirstSector, last, 0xAB), 0);
    ASSERT_TRUE(WaitUntil([&] { return consumer_->endsOfStream() == 1; }, 20000));
    consumer_->stop();
    EXPECT_EQ(consumer_->data(), Sectors(kFirstSector, last)) << "every byte, in order";
    const auto& got = consumer_->received();
    ASSERT_GE(got.size(), 3u);
    EXPECT_EQ(got.front().message.beginOfStream, 1u);
    EXPECT_EQ(got[1].message.infoFlag, 1u) << "the timing information follows";
    EXPECT_EQ(got.back().message.endOfStream, 1u);
    for (const auto& r : got) EXPECT_EQ(r.message.context, AsContext(0xAB));
    // For 150 sectors: begin, timing information, 157 / 8 = 19 buffers and the end, 22 messages.
    // The last buffer carries only 6 sectors.
    EXPECT_EQ(got.size(), 2 + (kFileSectors + 7) / 8 + 1) << "one message per buffer of eight sectors";
    EXPECT_EQ(RangePrefetch::last->lastResult.load(), 0);
    EXPECT_EQ(pool_->busyPercent(), 0u);
    EXPECT_EQ(CommandErrors(), std::vector<intptr_t>{});
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), std::vector<intptr_t>{});
}

TEST_F(DriveTest, AFailedReadEndsTheCommandWithADriveError) {
    RangePlayer();
    // Reads go in chunks of eight sectors, so bad sector 20 spoils the chunk 16 to 23. Only 0 to
    // 15 arrive, and the good sectors 16 to 19 are lost with it.
    ASSERT_EQ(DriveFailSectors(kFirstSector + 20, 1), DRIVE_OK);
    ASSERT_EQ(Play(kFirstSector, kFirstSector + 99, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return Ended(); }));
    EXPECT_EQ(RangePrefetch::last->lastResult.load(), -1);
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), std::vector<intptr_t>{0});
    // Begin, timing information and two data buffers. The command can end before the consumer has
    // taken them all, hence the wait.
    ASSERT_TRUE(WaitUntil([&] { return consumer_->messages() == 2 + 2; }));
    consumer_->stop();
    EXPECT_EQ(consumer_->data(), Sectors(kFirstSector, kFirstSector + 15))
        << "what was read before the bad chunk";
    EXPECT_EQ(consumer_->endsOfStream(), 0u);
    EXPECT_EQ(pool_->busyPercent(), 0u);
    EXPECT_EQ(DRStop(h_), 0);
}

TEST_F(DriveTest, ATrayOpenedDuringTheReadEndsTheCommandWithADriveError) {
    RangePlayer();
    DriveOpenTrayDuringNextRead();
    ASSERT_EQ(Play(kFirstSector, kFirstSector + 99, 1), 0);
    ASSERT_TRUE(WaitUntil([&] { return Ended(); }));
    EXPECT_EQ(RangePrefetch::last->lastResult.load(), -1);
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), std::vector<intptr_t>{0});
    ASSERT_EQ(Play(kFirstSector, kFirstSector + 9, 2), 0) << "the reader still takes commands";
    // Waits for a second error event and not for Ended(), which could still be seeing the -1 of
    // the first play.
    ASSERT_TRUE(WaitUntil([&] { return events_.of(DR_EVENT_ERROR).size() == 2; }));
    EXPECT_EQ(DRStop(h_), 0);
    consumer_->stop();
    EXPECT_EQ(consumer_->data(), std::vector<u8>{});
    EXPECT_EQ(pool_->busyPercent(), 0u);
}

TEST_F(DriveTest, DriveReadsTakeTheirTurnAtTheDevice) {
    RangePlayer();
    {
        DeviceLock drive;  // as another stream's reader or DRReadFile holds it
        ASSERT_EQ(Play(kFirstSector, kFirstSector + 7, 1), 0);
        // Long enough for a read that ignored the lock to deliver its buffer and raise the count
        // above 2.
        OS_TaskDelayMsec(300);
        EXPECT_EQ(consumer_->messages(), 2u) << "begin and timing information, then the read waits";
    }
    ASSERT_TRUE(WaitUntil([&] { return consumer_->endsOfStream() == 1; }));
}

TEST_F(DriveTest, StopAndFlushUnderLoadReturnEveryBuffer) {
    RangePlayer(3, 4, 6);  // fewer buffers than slots: the reader also waits for buffers
    DriveSetReadDelay(2 * drtest::kMs, 0);
    const u32 last = kFirstSector + kFileSectors - 1;
    ASSERT_EQ(Play(kFirstSector, last, 1), 0);
    // Ten messages are at most eight buffers of four sectors, 32 of the 150, so the stop lands in
    // the middle of the play.
    ASSERT_TRUE(WaitUntil([&] { return consumer_->messages() >= 10; }));
    EXPECT_EQ(DRStop(h_), 0);
    EXPECT_EQ(streams_[0]->get()->NumFull(), 0u) << "the stop flushed the stream";
    const u32 afterStop = consumer_->messages();

    // A mode-0 play flushes what the previous one sent and starts again.
    ASSERT_EQ(Play(kFirstSector, last, 2), 0);
    ASSERT_TRUE(WaitUntil([&] { return consumer_->messages() >= afterStop + 10; }));
    ASSERT_EQ(Play(kFirstSector, last, 3), 0);
    // One end of stream is enough to mean the third play: the first was stopped and the second
    // flushed before reaching theirs.
    ASSERT_TRUE(WaitUntil([&] { return consumer_->endsOfStream() == 1; }, 30000));
    consumer_->stop();
    EXPECT_EQ(pool_->busyPercent(), 0u) << "every buffer came back";

    const auto& got = consumer_->received();
    // Zero doubles as "not found", because message 0 belongs to the first play.
    size_t third = 0;
    for (size_t i = 0; i < got.size(); ++i)
        if (got[i].message.beginOfStream && got[i].message.context == AsContext(3)) third = i;
    std::vector<u8> bytes;
    ASSERT_GT(third, 0u);
    for (size_t i = third; i < got.size(); ++i)
        EXPECT_EQ(got[i].message.context, AsContext(3))
            << "nothing of an earlier play after the new one began";
    const std::vector<u8> all = consumer_->data();
    const std::vector<u8> range = Sectors(kFirstSector, last);
    ASSERT_GE(all.size(), range.size());
    // The consumer's data holds the bytes of all three plays, so only its tail, as long as one
    // full range, is compared.
    EXPECT_TRUE(std::equal(range.begin(), range.end(), all.end() - static_cast<std::ptrdiff_t>(range.size())))
        << "the last play arrived whole";
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), std::vector<intptr_t>{});
}

// The DVD-Video fixture disc: a title's VOB file, found through the mounted
// disc's file system, plays through the base byte for byte.
class DvdFixtureTest : public DriveTest {
protected:
    std::string MakeDisc() override { return std::string(METANAV_FIXTURES_DIR) + "/dvd.iso"; }
};

TEST_F(DvdFixtureTest, ATitleFilePlaysByteForByte) {
    const char* vob = "/mnt/cdrom/VIDEO_TS/VTS_01_1.VOB";
    u32 file = 0, lba = 0;
    ASSERT_EQ(OS_FileOpen(vob, &file), 0);
    ASSERT_EQ(OS_FileGetLBA(file, &lba), 0);
    OS_FileClose(file);
    u64 size = 0;
    ASSERT_EQ(OS_FileSize(vob, &size), 0);
    // Whole sectors mean no padding at the end, so the played bytes can be compared directly with
    // the file's.
    ASSERT_EQ(size % kDriveSectorBytes, 0u) << "a VOB is whole sectors";
    const u32 sectors = static_cast<u32>(size / kDriveSectorBytes);
    ASSERT_GT(sectors, 16u);
    std::ifstream in(SysMappedPath(vob), std::ios::binary);
    const std::vector<u8> expected((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());

    RangePlayer();
    // Only the file's first sector is looked up. The range assumes that the rest follows without a
    // gap, and the byte comparison below would show if it did not.
    ASSERT_EQ(Play(lba, lba + sectors - 1, 0xD1), 0);
    ASSERT_TRUE(WaitUntil([&] { return consumer_->endsOfStream() == 1; }, 60000));
    consumer_->stop();
    // Compared inside EXPECT_TRUE so that a mismatch does not print two whole title files.
    EXPECT_TRUE(consumer_->data() == expected) << "every byte of the title file, in order";
    EXPECT_EQ(RangePrefetch::last->lastResult.load(), 0);
    EXPECT_EQ(pool_->busyPercent(), 0u);
    EXPECT_EQ(events_.of(DR_EVENT_ERROR), std::vector<intptr_t>{});
}

}  // namespace
