// Handles, the tray as LoaderGetStatus reads it, readiness, spin-down, layers
// and the service commands.
#include <cstring>

#include "drive_fixture.h"
#include "recorders/log_capture.h"

namespace drive_test {
namespace {

// The tests move the tray or the medium, let time pass with Wait, and look at the state through
// tray, present and ready. Those helpers also expect the call itself to succeed, so they may only
// be used while h_ is started.
class TrayTest : public DriveTest {
protected:
    void SetUp() override {
        DriveTest::SetUp();
        const fs::path tree = dir_ / "disc";
        WriteFile(tree / "VIDEO_TS/VIDEO_TS.IFO", Pattern(4096, 1));
        disc_ = tree.string();
        // The tray travels for 500 ms, the spin-up takes 500 ms and a layer change 100 ms; every
        // wait in the tests is counted against these. They are set after the base SetUp so that
        // they are the ones in force.
        DriveSetTimings(500, 500, 100);
    }
    u32 tray() const {
        // The call fills two words, the disc's presence and then the tray's state. 9 is no tray
        // state, so a word left unfilled fails the comparison.
        u32 s[2] = {9, 9};
        EXPECT_EQ(LoaderGetStatus(h_, s), LOADER_SUCCESS);
        return s[1];
    }
    u32 present() const {
        u32 s[2] = {9, 9};
        EXPECT_EQ(LoaderGetStatus(h_, s), LOADER_SUCCESS);
        return s[0];
    }
    u32 ready() const {
        u32 r = 9;
        EXPECT_EQ(LoaderTestUnitReady(h_, &r), LOADER_SUCCESS);
        return r;
    }
    static void Wait(u32 ms) { OS_TaskDelayMsec(ms); }
    std::string disc_;
};

TEST_F(TrayTest, EveryCallRefusesANullHandle) {
    u32 w[8] = {};
    char text[16];
    LOADER_MEDIA_DATA media{};
    // All the calls run while the table is being built and are checked afterwards, so one wrong
    // result does not hide the others. The name in each pair identifies the call in the failure
    // message.
    const std::vector<std::pair<const char*, int>> results = {
        {"Start", LoaderStart(nullptr)},
        {"Stop", LoaderStop(nullptr)},
        {"Destroy", LoaderDestroy(nullptr)},
        {"OpenTray", LoaderOpenTray(nullptr)},
        {"CloseTray", LoaderCloseTray(nullptr)},
        {"Resume", LoaderResume(nullptr)},
        {"GetStatus", LoaderGetStatus(nullptr, w)},
        {"TestUnitReady", LoaderTestUnitReady(nullptr, w)},
        {"GetMediaData", LoaderGetMediaData(nullptr, &media)},
        {"ChangeLayer", LoaderChangeLayer(nullptr, 0)},
        {"GetCapabilities", LoaderGetCapabilities(nullptr, w)},
        {"SetDiskType", LoaderSetDiskType(nullptr, 0)},
        {"GetTOC", LoaderGetTOC(nullptr, 2, 0, 0, text, 4)},
        {"CDRead", LoaderCDRead(nullptr, 0, 1, 1, 16, text, 16)},
        {"SectorRead", LoaderSectorRead(nullptr, 0, text, 1)},
        {"SectorReadAV", LoaderSectorReadAV(nullptr, 0, text, 1)},
        {"ReadSubChannel", LoaderReadSubChannel(nullptr, 1, 1, 1, 0, text, 12)},
        {"ReadDiscStruct", LoaderReadDiscStruct(nullptr, 0, 0, 0, 0, text, 16)},
        {"GetOpuString", LoaderGetOpuString(nullptr, text, 12)},
        {"WriteBarcode", LoaderWriteBarcode(nullptr, text, 6)},
        {"StartStopUnit", LoaderStartStopUnit(nullptr, 1)},
    };
    for (const auto& [call, r] : results) EXPECT_EQ(r, LOADER_NULL_PTR) << call;
}

TEST_F(TrayTest, HandlesLiveFromCreateToDestroyAndReadOnlyWhileStarted) {
    // A second handle beside the fixture's h_, hence the count of two.
    LOADER_HANDLE other = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
    ASSERT_NE(other, nullptr);
    EXPECT_EQ(info().handles, 2u);
    u32 caps[5] = {};
    EXPECT_EQ(LoaderGetCapabilities(other, caps), LOADER_SUCCESS) << "allowed before the start";
    EXPECT_NE(caps[4], 0u);
    u32 s[2];
    // A handle that is created but not started gives the general failure, not the null-pointer
    // result, and goes back to that after a stop.
    EXPECT_EQ(LoaderGetStatus(other, s), LOADER_FAILURE);
    ASSERT_EQ(LoaderStart(other), LOADER_SUCCESS);
    EXPECT_EQ(LoaderGetStatus(other, s), LOADER_SUCCESS);
    ASSERT_EQ(LoaderStop(other), LOADER_SUCCESS);
    EXPECT_EQ(LoaderGetStatus(other, s), LOADER_FAILURE);
    ASSERT_EQ(LoaderDestroy(other), LOADER_SUCCESS);
    EXPECT_EQ(info().handles, 1u);
    EXPECT_EQ(LoaderDestroy(other), LOADER_FAILURE) << "a destroyed handle is not used";

    // Exactly the next two creates fail and the third works again.
    DriveFailCreates(2);
    LogCapture log;
    EXPECT_EQ(LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0), nullptr);
    EXPECT_EQ(LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0), nullptr);
    EXPECT_TRUE(log.contains("does not answer"));
    other = LoaderCreate(LOADER_BUS_TYPE_DEFAULT, 0);
    EXPECT_NE(other, nullptr);
    LoaderDestroy(other);
}

// The tray moves for 500 ms each way; the medium spins up 500 ms after the
// tray closed. Open counts 3 then 0, closing 2 then 1.
TEST_F(TrayTest, TrayMovesAndTheMediumBecomesReady) {
    // The tray was already closed, so it does not move and the disc is present at once; only the
    // spin-up has to pass.
    ASSERT_EQ(DriveInsertDisc(disc_.c_str()), DRIVE_OK);
    EXPECT_EQ(tray(), LOADER_TRAY_CLOSED);
    EXPECT_EQ(present(), LOADER_DISC_PRESENT);
    EXPECT_EQ(ready(), 0u);
    // 499 ms and then 2 more put one check on each side of the 500 ms limit.
    Wait(499);
    EXPECT_EQ(ready(), 0u);
    Wait(2);
    EXPECT_EQ(ready(), 1u);

    ASSERT_EQ(LoaderOpenTray(h_), LOADER_SUCCESS);
    EXPECT_EQ(tray(), LOADER_TRAY_OPENING);
    EXPECT_EQ(ready(), 0u);
    int r = 0;
    // With the tray moving, a read is refused at once and does not wait, unlike a read from a disc
    // that has merely been spun down.
    readSectors(0, 1, &r);
    EXPECT_EQ(r, LOADER_NOT_READY);
    Wait(501);
    EXPECT_EQ(tray(), LOADER_TRAY_OPEN);
    LOADER_MEDIA_DATA media{};
    ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
    // The disc still lies on the tray, but while the tray is open the drive reports no medium, and
    // the call itself succeeds.
    EXPECT_EQ(media.mediaType, LOADER_MEDIA_NONE);

    ASSERT_EQ(LoaderCloseTray(h_), LOADER_SUCCESS);
    EXPECT_EQ(tray(), LOADER_TRAY_MOVING);
    Wait(501);
    EXPECT_EQ(tray(), LOADER_TRAY_CLOSED);
    // The spin-up starts only when the tray has closed, so the unit is ready 1000 ms after the
    // close command, not 500.
    EXPECT_EQ(ready(), 0u);
    Wait(500);
    EXPECT_EQ(ready(), 1u);
    ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
    EXPECT_EQ(media.mediaType, LOADER_MEDIA_DVD_ROM);
}

// A disc that was in the drive while the player came on is readable at once;
// the spin-up comes back with the next tray close, and a disc on the open
// tray waits for the close whatever the options say.
TEST_F(TrayTest, DiscSpunUpBeforeTheStartIsReadyAtOnce) {
    DRIVE_DISC_OPTIONS options{};
    // Only the spin-up of this insertion is left out; the timings stay as SetUp made them.
    options.spunUp = 1;
    ASSERT_EQ(DriveInsertDiscWith(disc_.c_str(), &options), DRIVE_OK);
    EXPECT_EQ(ready(), 1u);
    int r = 0;
    // Sector 32 is the first sector of the disc's only file, and half of that file's 4096 bytes
    // fit in it.
    EXPECT_EQ(readSectors(32, 1, &r), Pattern(4096, 1).substr(0, 2048));
    EXPECT_EQ(r, LOADER_SUCCESS);

    ASSERT_EQ(LoaderOpenTray(h_), LOADER_SUCCESS);
    Wait(501);
    // The same options again, but now on an open tray, where spunUp makes no difference.
    ASSERT_EQ(DriveInsertDiscWith(disc_.c_str(), &options), DRIVE_OK);
    EXPECT_EQ(ready(), 0u) << "on the open tray";
    ASSERT_EQ(LoaderCloseTray(h_), LOADER_SUCCESS);
    Wait(501);
    EXPECT_EQ(ready(), 0u) << "spinning up after the close";
    Wait(500);
    EXPECT_EQ(ready(), 1u);
}

// The hand on the tray: the drive's button, a disc put on the open tray, a
// disc taken out.
TEST_F(TrayTest, HostPutsDiscsOnTheTrayAndTakesThemOut) {
    ASSERT_EQ(DriveOpenTray(), DRIVE_OK);
    Wait(600);
    EXPECT_EQ(tray(), LOADER_TRAY_OPEN);
    EXPECT_EQ(present(), LOADER_DISC_ABSENT);
    ASSERT_EQ(DriveInsertDisc(disc_.c_str()), DRIVE_OK);
    EXPECT_EQ(tray(), LOADER_TRAY_OPEN) << "the disc lies on the open tray";
    EXPECT_EQ(present(), LOADER_DISC_PRESENT);
    EXPECT_EQ(ready(), 0u);
    ASSERT_EQ(DriveCloseTray(), DRIVE_OK);
    // 500 ms for the tray and 500 for the spin-up, with one to spare.
    Wait(1001);
    EXPECT_EQ(ready(), 1u);
    // The host's eject takes the disc away without moving the tray, which still reads as closed.
    ASSERT_EQ(DriveEject(), DRIVE_OK);
    EXPECT_EQ(present(), LOADER_DISC_ABSENT);
    EXPECT_EQ(ready(), 0u);
    EXPECT_EQ(tray(), LOADER_TRAY_CLOSED);
}

TEST_F(TrayTest, StartStopUnitSpinsAndMovesTheTray) {
    ASSERT_EQ(DriveInsertDisc(disc_.c_str()), DRIVE_OK);
    // The spin-up has to be over, or the unit would be not ready for that reason and the stop
    // would prove nothing.
    Wait(600);
    ASSERT_EQ(ready(), 1u);
    ASSERT_EQ(LoaderStartStopUnit(h_, LOADER_SSU_STOP), LOADER_SUCCESS);
    EXPECT_EQ(ready(), 0u);
    EXPECT_EQ(info().spunDown, 1u);
    // A read spins the medium up and waits for it.
    const u64 before = OS_GetTicks64();
    int r = 0;
    EXPECT_EQ(readSectors(32, 1, &r), Pattern(4096, 1).substr(0, 2048));
    EXPECT_EQ(r, LOADER_SUCCESS);
    // The ticks are in microseconds, so this is the full 500 ms spin-up, waited out inside the
    // read call.
    EXPECT_GE(OS_GetTicks64() - before, 500000u);
    EXPECT_EQ(ready(), 1u);

    ASSERT_EQ(LoaderStartStopUnit(h_, LOADER_SSU_STOP), LOADER_SUCCESS);
    // Resume starts the spin-up but does not wait for it, so the unit is not ready until 500 ms
    // later.
    ASSERT_EQ(LoaderResume(h_), LOADER_SUCCESS);
    EXPECT_EQ(ready(), 0u);
    Wait(500);
    EXPECT_EQ(ready(), 1u);

    ASSERT_EQ(LoaderStartStopUnit(h_, LOADER_SSU_EJECT), LOADER_SUCCESS);
    EXPECT_EQ(tray(), LOADER_TRAY_OPENING);
    // Sent while the tray is still opening: it turns round at once without reaching the open
    // position.
    ASSERT_EQ(LoaderStartStopUnit(h_, LOADER_SSU_LOAD), LOADER_SUCCESS);
    EXPECT_EQ(tray(), LOADER_TRAY_MOVING);
    EXPECT_EQ(info().lastStartStopBits, LOADER_SSU_LOAD);
    EXPECT_EQ(LoaderStartStopUnit(h_, 4), LOADER_INVALID_PARAMETER);
}

TEST_F(TrayTest, LayerChangeSettlesBeforeTheUnitIsReady) {
    DRIVE_DISC_OPTIONS options{};
    options.mediaType = LOADER_MEDIA_HYBRID;
    // Layers are numbered from 0, so with two of them layer 1 is accepted and layer 2 refused.
    options.layers = 2;
    ASSERT_EQ(DriveInsertDiscWith(disc_.c_str(), &options), DRIVE_OK);
    // Lets the spin-up finish first, so that the not-ready state below can only come from the
    // layer change.
    Wait(600);
    ASSERT_EQ(LoaderChangeLayer(h_, 1), LOADER_SUCCESS);
    EXPECT_EQ(ready(), 0u);
    Wait(100);
    EXPECT_EQ(ready(), 1u);
    LOADER_MEDIA_DATA media{};
    ASSERT_EQ(LoaderGetMediaData(h_, &media), LOADER_SUCCESS);
    EXPECT_EQ(media.currentLayer, 1);
    EXPECT_EQ(LoaderChangeLayer(h_, 2), LOADER_INVALID_PARAMETER);
    EXPECT_EQ(LoaderChangeLayer(h_, 1), LOADER_SUCCESS);
    EXPECT_EQ(ready(), 1u) << "no change, no wait";
}

TEST_F(TrayTest, ServiceCommandsKeepWhatTheyAreGiven) {
    char opu[12];
    ASSERT_EQ(LoaderGetOpuString(h_, opu, 12), LOADER_SUCCESS);
    // The string is a fixed field of 12 bytes without a terminator, so each comparison gives the
    // length.
    EXPECT_EQ(std::string(opu, 12), "VDRV0001 1.0");
    DriveSetOpuString("ABCDEFGHIJKLMNOP");
    ASSERT_EQ(LoaderGetOpuString(h_, opu, 12), LOADER_SUCCESS);
    EXPECT_EQ(std::string(opu, 12), "ABCDEFGHIJKL") << "twelve bytes, no terminator";
    DriveSetOpuString("SHORT");
    ASSERT_EQ(LoaderGetOpuString(h_, opu, 12), LOADER_SUCCESS);
    // Five letters and seven zeros: a short string is padded, and nothing of the longer one before
    // it remains. The explicit 12 is needed, as a string made from the literal alone would stop at
    // the first zero.
    EXPECT_EQ(std::string(opu, 12), std::string("SHORT\0\0\0\0\0\0\0", 12));

    // As long as the longest barcode accepted; 1025 bytes and 0 bytes are both refused below.
    const std::string code = Pattern(1024, 4);
    EXPECT_EQ(LoaderWriteBarcode(h_, code.data(), 6), LOADER_SUCCESS);
    EXPECT_EQ(info().barcodeLength, 6u);
    EXPECT_EQ(LoaderWriteBarcode(h_, code.data(), 1024), LOADER_SUCCESS);
    const DRIVE_INFO i = info();
    EXPECT_EQ(std::string(reinterpret_cast<const char*>(i.barcode), i.barcodeLength), code);
    EXPECT_EQ(LoaderWriteBarcode(h_, code.data(), 1025), LOADER_INVALID_PARAMETER);
    EXPECT_EQ(LoaderWriteBarcode(h_, code.data(), 0), LOADER_INVALID_PARAMETER);

    // -2 is what the drive reports before any type has been set. It cannot be set: the loop and
    // the refusals after it put the accepted range at -1 to 5.
    EXPECT_EQ(info().diskType, -2);
    for (i32 v : {-1, 0, 5}) {
        EXPECT_EQ(LoaderSetDiskType(h_, v), LOADER_SUCCESS);
        EXPECT_EQ(info().diskType, v);
    }
    EXPECT_EQ(LoaderSetDiskType(h_, 6), LOADER_INVALID_PARAMETER);
    EXPECT_EQ(LoaderSetDiskType(h_, -2), LOADER_INVALID_PARAMETER);

    // The last word is 0 here while the drive's own is not, so the answer must come from the words
    // given.
    const u32 caps[5] = {1, 2, 3, 4, 0};
    DriveSetCapabilities(caps);
    u32 got[5];
    ASSERT_EQ(LoaderGetCapabilities(h_, got), LOADER_SUCCESS);
    EXPECT_EQ(std::vector<u32>(got, got + 5), std::vector<u32>(caps, caps + 5));
}

}  // namespace
}  // namespace drive_test
