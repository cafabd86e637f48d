// Format detection on the fixture discs, on discs built as trees, on USB
// folders, with the switches that hide formats, and the layer handling of
// multi-layer and hybrid discs.
#include "detect_fixture.h"
#include "recorders/log_capture.h"

namespace detect_test {
namespace {

struct FixtureDisc {
    const char* file;
    u32 expected;
};

class FixtureDiscTest : public DetectTest, public ::testing::WithParamInterface<FixtureDisc> {};

TEST_P(FixtureDiscTest, ReportsItsFormat) {
    EXPECT_EQ(DetectDisc(Fixture(GetParam().file)), GetParam().expected) << GetParam().file;
}

INSTANTIATE_TEST_SUITE_P(Discs, FixtureDiscTest,
                         ::testing::Values(FixtureDisc{"dvd.iso", 0x2},      // UDF walk
                                           FixtureDisc{"dvd", 0x2},          // the tree: through the mount
                                           FixtureDisc{"dvd_pal.iso", 0x2},  //
                                           FixtureDisc{"vcd.cue", 0x20},     //
                                           FixtureDisc{"svcd.cue", 0x40},    // SVCD alone, no VCD bit
                                           FixtureDisc{"cdda.cue", 0x80},    //
                                           FixtureDisc{"cdtext.cue", 0x80},  //
                                           // Audio, then a data session: its audio counts.
                                           FixtureDisc{"cdda_2session.cue", 0x80},  //
                                           // The audio track after the MPEG tracks: A1 names
                                           // it, a CD-DA besides the Video CD.
                                           FixtureDisc{"vcd_audio.cue", 0xA0}));

// Discs made of trees: the structure, the media type the drive reports, and
// what the detection makes of them.
struct TreeDisc {
    const char* name;
    u32 mediaType;
    void (*make)(const fs::path&);
    u32 expected;
};

class TreeDiscTest : public DetectTest, public ::testing::WithParamInterface<TreeDisc> {};

TEST_P(TreeDiscTest, ReportsItsFormat) {
    const fs::path disc = Tree(GetParam().name);
    fs::create_directories(disc);
    GetParam().make(disc);
    EXPECT_EQ(DetectDisc(disc.string(), GetParam().mediaType), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Structures, TreeDiscTest,
    ::testing::Values(
        TreeDisc{"bdrom", LOADER_MEDIA_BD_ROM, [](const fs::path& d) { MakeBdmv(d, true); }, 0x10},
        // A BD-ROM without AUXDATA is no BD-ROM; its files hold nothing to scan.
        TreeDisc{"bdrom_no_aux", LOADER_MEDIA_BD_ROM, [](const fs::path& d) { MakeBdmv(d, false); },
                 0xFFFFFFFF},
        TreeDisc{"bdr_no_aux", LOADER_MEDIA_BD_R, [](const fs::path& d) { MakeBdmv(d, false); }, 0x10},
        TreeDisc{"bdmv_backup_only", LOADER_MEDIA_BD_RE,
                 [](const fs::path& d) {
                     MakeTree(d, {"BDMV/BACKUP/index.bdmv", "BDMV/BACKUP/MovieObject.bdmv", "BDMV/PLAYLIST/",
                                  "BDMV/BACKUP/CLIPINF/", "BDMV/STREAM/"});
                 },
                 0x10},
        // AVCHD on recordable DVD media, beside a DVD-Video structure.
        TreeDisc{"avchd_dvd", LOADER_MEDIA_DVD_R,
                 [](const fs::path& d) {
                     MakeBdmv(d, false);
                     MakeTree(d, {"VIDEO_TS/VIDEO_TS.IFO"});
                 },
                 0x2 | 0x40000000},
        // A pressed DVD with a BDMV structure counts as BD-ROM, and needs AUXDATA.
        TreeDisc{"bdmv_dvd_rom", LOADER_MEDIA_DVD_ROM, [](const fs::path& d) { MakeBdmv(d, true); }, 0x10},
        TreeDisc{"bdmv_dvd_rom_no_aux", LOADER_MEDIA_DVD_ROM, [](const fs::path& d) { MakeBdmv(d, false); },
                 0xFFFFFFFF},
        TreeDisc{"video_ts_lower", LOADER_MEDIA_DVD_ROM,
                 [](const fs::path& d) { MakeTree(d, {"video_ts/video_ts.ifo"}); }, 0x2},
        TreeDisc{"bdav", LOADER_MEDIA_BD_RE,
                 [](const fs::path& d) {
                     MakeTree(d, {"BDAV/info.bdav", "BDAV/PLAYLIST/01001.rpls", "BDAV/BACKUP/CLIPINF/",
                                  "BDAV/STREAM/01000.m2ts"});
                 },
                 0x800000},
        TreeDisc{"bdav_missing_stream", LOADER_MEDIA_BD_RE,
                 [](const fs::path& d) {
                     MakeTree(d, {"BDAV/info.bdav", "BDAV/PLAYLIST/", "BDAV/CLIPINF/"});
                 },
                 0xFFFFFFFF},
        TreeDisc{"vrm", LOADER_MEDIA_DVD_RW,
                 [](const fs::path& d) { MakeTree(d, {"DVD_RTAV/VR_MANGR.IFO"}); }, 0x400},
        // Media files are offered only where no structure was found.
        TreeDisc{"data_cd", LOADER_MEDIA_CD_ROM,
                 [](const fs::path& d) {
                     MakeTree(d, {"music/a.mp3", "clip.mkv", "notes.txt"});
                 },
                 0x20000 | 0x40000},
        TreeDisc{"data_cd_pictures", LOADER_MEDIA_CD_R,
                 [](const fs::path& d) { MakeTree(d, {"p/photo.jpg"}); }, 0x80000},
        TreeDisc{"empty_cd", LOADER_MEDIA_CD_ROM, [](const fs::path& d) { MakeTree(d, {"readme.txt"}); },
                 0xFFFFFFFF},
        TreeDisc{"data_dvd", LOADER_MEDIA_DVD_PLUS_R, [](const fs::path& d) { MakeTree(d, {"x/song.wma"}); },
                 0x40000},
        TreeDisc{"data_bd", LOADER_MEDIA_BD_R, [](const fs::path& d) { MakeTree(d, {"film.mp4"}); }, 0x20000},
        TreeDisc{"dvd_with_media", LOADER_MEDIA_DVD_ROM,
                 [](const fs::path& d) {
                     MakeTree(d, {"VIDEO_TS/VIDEO_TS.IFO", "a.mp3"});
                 },
                 0x2},
        // The update file sits in the disc record's folder, the disc's root.
        TreeDisc{
            "update_dvd", LOADER_MEDIA_DVD_ROM,
            [](const fs::path& d) { MakeTree(d, {"VIDEO_TS/VIDEO_TS.IFO", "product_software_update.dat"}); },
            0x2 | 0x10000},
        TreeDisc{"update_cd", LOADER_MEDIA_CD_ROM,
                 [](const fs::path& d) { MakeTree(d, {"product_software_update.dat", "a.mp3"}); }, 0x10000},
        TreeDisc{"update_iso_bd", LOADER_MEDIA_BD_RE, [](const fs::path& d) { MakeTree(d, {"fw.ISO"}); },
                 0x10000},
        // Hybrid and other types are not probed; a type the drive does not
        // know is reported as not recognised.
        TreeDisc{"hybrid", LOADER_MEDIA_HYBRID,
                 [](const fs::path& d) { MakeTree(d, {"VIDEO_TS/VIDEO_TS.IFO"}); }, 0xFFFFFFFF},
        TreeDisc{"hd_dvd", LOADER_MEDIA_HD_DVD_ROM, [](const fs::path& d) { MakeTree(d, {"a.mp3"}); },
                 0xFFFFFFFF},
        TreeDisc{"unknown", LOADER_MEDIA_UNKNOWN,
                 [](const fs::path& d) { MakeTree(d, {"VIDEO_TS/VIDEO_TS.IFO"}); }, 0x10000000}),
    [](const ::testing::TestParamInfo<TreeDisc>& p) { return std::string(p.param.name); });

TEST_F(DetectTest, BdRomStructureIsLookedForInTheBoundMountFirst) {
    // The BD-ROM mount holds the structure; the disc itself does not.
    MakeBdmv(root_ / "mnt/bdd", true);
    const fs::path disc = Tree("plain");
    MakeTree(disc, {"readme.txt"});
    EXPECT_EQ(DetectDisc(disc.string(), LOADER_MEDIA_BD_ROM), 0x10u);
}

TEST_F(DetectTest, NoDiscReportsNothing) {
    medium_->records[MEDIUM_DISC].format = 0x12345678;
    EXPECT_EQ(medium_->DetectMediaFormat(MEDIUM_DISC), 0);
    EXPECT_EQ(medium_->records[MEDIUM_DISC].format, 0u);
}

TEST_F(DetectTest, UnreadableMediaDataCountsAsAnUnknownMedium) {
    nav_->m_hLoader = nullptr;
    EXPECT_EQ(medium_->DetectMediaFormat(MEDIUM_DISC), 0);
    EXPECT_EQ(medium_->records[MEDIUM_DISC].format, 0x10000000u);
}

TEST_F(DetectTest, InvalidMediumIsRefused) {
    for (ZEBU_MEDIUM_TYPE m :
         {MEDIUM_UNUSED, MEDIUM_INTERNAL, MEDIUM_NONE, static_cast<ZEBU_MEDIUM_TYPE>(99)}) {
        LogCapture cap;
        EXPECT_EQ(medium_->DetectMediaFormat(m), 1) << m;
        EXPECT_TRUE(cap.contains("DetectMediaFormat() -- Invalid Medium Type")) << m;
    }
}

// ---- the switches ----

struct SwitchCase {
    const char* name;
    const char* disc;  // a fixture, or a tree made by `make`
    u32 mediaType;
    void (*make)(const fs::path&);
    const char* variable;
    u32 expected;
};

class SwitchTest : public DetectTest, public ::testing::WithParamInterface<SwitchCase> {};

TEST_P(SwitchTest, HidesItsFormat) {
    const SwitchCase& c = GetParam();
    std::string disc = c.disc ? Fixture(c.disc) : std::string();
    if (c.make) {
        const fs::path t = Tree(c.name);
        fs::create_directories(t);
        c.make(t);
        disc = t.string();
    }
    Switch(c.variable);
    LogCapture cap;
    EXPECT_EQ(DetectDisc(disc, c.mediaType), c.expected) << c.name;
    if (c.expected == 0x10000000u) {
        EXPECT_TRUE(cap.contains("disabled by env var - Forcing MEDIA_FORMAT_UNKNOWN"));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Switches, SwitchTest,
    ::testing::Values(
        // A hidden Video CD still counts as one: no file scan, nothing left.
        SwitchCase{"svcd", "svcd.cue", 0, nullptr, "disable_svcd_playback", 0xFFFFFFFF},
        SwitchCase{"vcd", "vcd.cue", 0, nullptr, "disable_vcd_playback", 0xFFFFFFFF},
        SwitchCase{"svcd_not_vcd", "svcd.cue", 0, nullptr, "disable_vcd_playback", 0x40},
        // A disabled BD-R or BD-RE is not probed at all.
        SwitchCase{"bd_re", nullptr, LOADER_MEDIA_BD_RE, [](const fs::path& d) { MakeBdmv(d, true); },
                   "disable_bd_re_media", 0x10000000},
        SwitchCase{"bd_r", nullptr, LOADER_MEDIA_BD_R, [](const fs::path& d) { MakeTree(d, {"a.mp3"}); },
                   "disable_bd_r_media", 0x10000000},
        SwitchCase{"bd_r_switch_on_bd_re", nullptr, LOADER_MEDIA_BD_RE,
                   [](const fs::path& d) { MakeBdmv(d, true); }, "disable_bd_r_media", 0x10},
        // The AVCHD switch hides BD-ROM structures too, without a file scan.
        SwitchCase{"avchd_hides_bdrom", nullptr, LOADER_MEDIA_BD_ROM,
                   [](const fs::path& d) {
                       MakeBdmv(d, true);
                       MakeTree(d, {"a.mp3"});
                   },
                   "disable_avchd_playback", 0xFFFFFFFF},
        SwitchCase{"avchd", nullptr, LOADER_MEDIA_DVD_R,
                   [](const fs::path& d) {
                       MakeBdmv(d, false);
                       MakeTree(d, {"VIDEO_TS/VIDEO_TS.IFO"});
                   },
                   "disable_avchd_playback", 0x2},
        SwitchCase{
            "bdav", nullptr, LOADER_MEDIA_BD_RE,
            [](const fs::path& d) {
                MakeTree(d, {"BDAV/info.bdav", "BDAV/PLAYLIST/", "BDAV/CLIPINF/", "BDAV/STREAM/", "a.mp3"});
            },
            "disable_bdav_playback", 0xFFFFFFFF},
        SwitchCase{"vrm", nullptr, LOADER_MEDIA_DVD_RAM,
                   [](const fs::path& d) {
                       MakeTree(d, {"DVD_RTAV/VR_MANGR.IFO", "a.mp3"});
                   },
                   "disable_vrm_playback", 0xFFFFFFFF}),
    [](const ::testing::TestParamInfo<SwitchCase>& p) { return std::string(p.param.name); });

// ---- USB and memory-card media ----

struct UsbCase {
    const char* name;
    void (*make)(const fs::path&);
    u32 expected;
};

class UsbTest : public DetectTest, public ::testing::WithParamInterface<UsbCase> {};

TEST_P(UsbTest, ReportsItsFormat) {
    fs::create_directories(Usb());
    GetParam().make(Usb());
    EXPECT_EQ(DetectUsb(), GetParam().expected) << GetParam().name;
}

INSTANTIATE_TEST_SUITE_P(
    Folders, UsbTest,
    ::testing::Values(UsbCase{"music",
                              [](const fs::path& d) {
                                  MakeTree(d, {"Albums/One/01.mp3", "Albums/One/cover.txt"});
                              },
                              0x40000},
                      UsbCase{"video", [](const fs::path& d) { MakeTree(d, {"movies/film.avi"}); }, 0x20000},
                      // A BDMV folder is AVCHD on a USB medium, with or without AUXDATA.
                      UsbCase{"bdmv", [](const fs::path& d) { MakeBdmv(d, false); }, 0x40000000},
                      UsbCase{"bdmv_and_music",
                              [](const fs::path& d) {
                                  MakeBdmv(d, true);
                                  MakeTree(d, {"a.mp3"});
                              },
                              0x40000000 | 0x40000},
                      // An update wins over everything else on the medium.
                      UsbCase{"update_file",
                              [](const fs::path& d) {
                                  MakeTree(d, {"product_software_update.dat", "a.mp3", "b.mkv"});
                                  MakeBdmv(d, false);
                              },
                              0x10000},
                      UsbCase{"update_image",
                              [](const fs::path& d) {
                                  MakeTree(d, {"firmware.iso", "a.mp3"});
                              },
                              0x10000},
                      // ".iso" alone is too short to be an image's name.
                      UsbCase{"bare_extension", [](const fs::path& d) { MakeTree(d, {".iso"}); }, 0xFFFFFFFF},
                      UsbCase{"empty", [](const fs::path& d) { MakeTree(d, {"docs/readme.txt"}); },
                              0xFFFFFFFF}),
    [](const ::testing::TestParamInfo<UsbCase>& p) { return std::string(p.param.name); });

TEST_F(DetectTest, UsbAvchdIsHiddenBySwitch) {
    MakeBdmv(Usb(), false);
    MakeTree(Usb(), {"a.mp3"});
    Switch("disable_avchd_playback");
    EXPECT_EQ(DetectUsb(), 0x40000u);
}

TEST_F(DetectTest, MemoryCardRecordIsTheOneWritten) {
    MakeTree(root_ / "mnt/removable/mmc1", {"p.png"});
    SetPath(MEDIUM_MEMORY_CARD, "/mnt/removable/mmc1");
    medium_->records[MEDIUM_USB_A].format = 7;
    EXPECT_EQ(medium_->DetectMediaFormat(MEDIUM_MEMORY_CARD), 0);
    EXPECT_EQ(medium_->records[MEDIUM_MEMORY_CARD].format, 0x80000u);
    EXPECT_EQ(medium_->records[MEDIUM_USB_A].format, 7u);
}

TEST_F(DetectTest, UnreadableUsbFolderReportsNothingFound) {
    SetPath(MEDIUM_USB_B, "/mnt/removable/gone");
    EXPECT_EQ(medium_->DetectMediaFormat(MEDIUM_USB_B), 0);
    EXPECT_EQ(medium_->records[MEDIUM_USB_B].format, 0xFFFFFFFFu);
}

// ---- the probes on their own ----

TEST_F(DetectTest, IsBdromWithoutAnswerPointerFindsNothing) {
    MakeBdmv(Usb(), true);
    LogCapture cap;
    EXPECT_EQ(medium_->IsBDROM(LOADER_MEDIA_NONE, nullptr, "/mnt/removable/usba1/"), 0);
    EXPECT_TRUE(cap.contains("IsBDROM(): -- NULL pointer to bAVCHD!"));
}

TEST_F(DetectTest, IsBdromClearsTheAnswerWhenNothingIsFound) {
    int avchd = 7;
    EXPECT_EQ(medium_->IsBDROM(LOADER_MEDIA_DVD_R, &avchd, ""), 0);
    EXPECT_EQ(avchd, 0);
}

TEST_F(DetectTest, VideoCdHeadersAreReadFromTheInformationSector) {
    ASSERT_EQ(DriveInsertDisc(Fixture("vcd.cue").c_str()), DRIVE_OK);
    EXPECT_EQ(medium_->IsVCD(), 1);
    EXPECT_EQ(medium_->IsSVCD(), 0);
    ASSERT_EQ(DriveInsertDisc(Fixture("svcd.cue").c_str()), DRIVE_OK);
    EXPECT_EQ(medium_->IsVCD(), 0);
    EXPECT_EQ(medium_->IsSVCD(), 1);
    // A failed read leaves a cleared header that matches nothing.
    ASSERT_EQ(DriveFailSectors(150, 1), DRIVE_OK);
    EXPECT_EQ(medium_->IsSVCD(), 0);
    ASSERT_EQ(DriveInsertDisc(Fixture("cdda.cue").c_str()), DRIVE_OK);
    EXPECT_EQ(medium_->IsVCD(), 0);
}

// ---- layers ----

TEST_F(DetectTest, EveryLayerIsProbedAndTheLastStaysCurrent) {
    const fs::path disc = Tree("dual");
    MakeTree(disc, {"VIDEO_TS/VIDEO_TS.IFO"});
    EXPECT_EQ(DetectDisc(disc.string(), LOADER_MEDIA_DVD_R_DL, 2), 0x2u);
    EXPECT_EQ(medium_->layerFormats[0], 0x2u);
    EXPECT_EQ(medium_->layerFormats[1], 0x2u);
    EXPECT_EQ(medium_->currentLayer, 1);
    EXPECT_EQ(info().currentLayer, 1u);
}

TEST_F(DetectTest, SingleLayerDiscIsNotSwitched) {
    const fs::path disc = Tree("single");
    MakeTree(disc, {"VIDEO_TS/VIDEO_TS.IFO"});
    medium_->layerFormats[1] = 0xABCD;
    EXPECT_EQ(DetectDisc(disc.string(), LOADER_MEDIA_DVD_ROM, 1), 0x2u);
    EXPECT_EQ(medium_->currentLayer, 0);
    EXPECT_EQ(medium_->layerFormats[0], 0x2u);
    EXPECT_EQ(medium_->layerFormats[1], 0xABCDu);
}

// The per-layer table holds eight layers; a drive may report up to 255.
TEST_F(DetectTest, LayersBeyondTheEighthAreNotProbed) {
    const fs::path disc = Tree("twelve");
    MakeTree(disc, {"VIDEO_TS/VIDEO_TS.IFO"});
    EXPECT_EQ(DetectDisc(disc.string(), LOADER_MEDIA_DVD_R_DL, 12), 0x2u);
    ASSERT_EQ(info().layers, 12u);
    for (u32 layer = 0; layer < 8; ++layer) EXPECT_EQ(medium_->layerFormats[layer], 0x2u) << layer;
    // What follows the table in the object is untouched.
    EXPECT_EQ(medium_->currentLayer, 7);
    EXPECT_EQ(medium_->pollTimer, 0u);
    EXPECT_EQ(medium_->watchdogTimer, 0u);
    EXPECT_EQ(info().currentLayer, 7u);
}

// A drive that never settles on a layer, with the disc still in: the layer
// is given up after 30 s and reports nothing, the others are still probed.
TEST_F(DetectTest, LayerThatNeverGetsReadyIsTakenAsUnreadable) {
    const fs::path disc = Tree("stuck");
    MakeTree(disc, {"VIDEO_TS/VIDEO_TS.IFO"});
    DriveSetTimings(0, 0, 100000);  // a layer change takes 100 s
    medium_->layerFormats[1] = 0xABCD;
    LogCapture cap;
    const u64 start = OS_GetTicks64();
    EXPECT_EQ(DetectDisc(disc.string(), LOADER_MEDIA_DVD_R_DL, 2), 0x2u);
    const u64 waited = OS_GetTicks64() - start;
    EXPECT_GE(waited, 30000000u);
    EXPECT_LT(waited, 100000000u);
    EXPECT_EQ(medium_->layerFormats[0], 0x2u);
    EXPECT_EQ(medium_->layerFormats[1], 0u);
    EXPECT_EQ(medium_->currentLayer, 1);
    EXPECT_TRUE(cap.contains("cMedium: layer 1 not ready after 30 s, taken as unreadable"));
}

TEST_F(DetectTest, HybridLayerThatNeverGetsReadyEndsTheWait) {
    const fs::path disc = Tree("hybrid_stuck");
    MakeTree(disc, {"a.txt"});
    DRIVE_DISC_OPTIONS o{};
    o.mediaType = LOADER_MEDIA_HYBRID;
    o.layers = 2;
    ASSERT_EQ(DriveInsertDiscWith(disc.c_str(), &o), DRIVE_OK);
    DriveSetTimings(0, 0, 100000);
    medium_->layerFormats[0] = 0x2;
    medium_->layerFormats[1] = 0x10;
    medium_->currentLayer = 0;
    LogCapture cap;
    const u64 start = OS_GetTicks64();
    EXPECT_EQ(medium_->AdjustHybridLayer(MEDIA_FORMAT_BDROM), 0);
    EXPECT_LT(OS_GetTicks64() - start, 100000000u);
    EXPECT_TRUE(cap.contains("cMedium: layer 1 not ready after 30 s, taken as unreadable"));
    EXPECT_EQ(medium_->currentLayer, 1);  // the drive was moved there
    EXPECT_EQ(info().currentLayer, 1u);
}

struct LateEject {
    std::string disc;
};

u32 EjectThenReinsert(void* arg) {
    OS_TaskDelayMsec(50);
    (void)DriveEject();
    // Long after any sound detection has ended: frees a waiter that never gives up.
    OS_TaskDelayMsec(10000);
    (void)DriveInsertDisc(static_cast<LateEject*>(arg)->disc.c_str());
    return 0;
}

TEST_F(DetectTest, DiscTakenOutDuringALayerChangeEndsTheWait) {
    const fs::path disc = Tree("dual_gone");
    MakeTree(disc, {"VIDEO_TS/VIDEO_TS.IFO"});
    DRIVE_DISC_OPTIONS o{};
    o.mediaType = LOADER_MEDIA_DVD_R_DL;
    o.layers = 2;
    DriveSetTimings(0, 1000, 0);  // still spinning up when the detection begins
    ASSERT_EQ(DriveInsertDiscWith(disc.c_str(), &o), DRIVE_OK);
    LateEject late{disc.string()};
    const u32 task = OS_TaskSpawnParam("Ejector", 128, 0x10000, EjectThenReinsert, &late, 0);
    ASSERT_NE(task, OS_INVALID_HANDLE);
    LogCapture cap;
    const u64 start = OS_GetTicks64();
    EXPECT_EQ(medium_->DetectMediaFormat(MEDIUM_DISC), 0);
    EXPECT_LT(OS_GetTicks64() - start, 1000000u);
    EXPECT_EQ(medium_->records[MEDIUM_DISC].format, 0xFFFFFFFFu);
    EXPECT_TRUE(cap.contains("the disc went away during a layer change"));
    EXPECT_EQ(OS_TaskJoin(task), 0);
    EXPECT_EQ(OS_TaskDelete(task), 0);
}

TEST_F(DetectTest, HybridDiscMovesToTheLayerOfTheChosenFormat) {
    const fs::path disc = Tree("hybrid");
    MakeTree(disc, {"a.txt"});
    DRIVE_DISC_OPTIONS o{};
    o.mediaType = LOADER_MEDIA_HYBRID;
    o.layers = 2;
    ASSERT_EQ(DriveInsertDiscWith(disc.c_str(), &o), DRIVE_OK);
    medium_->layerFormats[0] = 0x2;
    medium_->layerFormats[1] = 0x10 | 0x10000;
    medium_->currentLayer = 0;

    EXPECT_EQ(medium_->AdjustHybridLayer(MEDIA_FORMAT_BDROM), 0);
    EXPECT_EQ(medium_->currentLayer, 1);
    EXPECT_EQ(info().currentLayer, 1u);
    EXPECT_EQ(medium_->AdjustHybridLayer(MEDIA_FORMAT_UPDATE), 0);  // already there
    EXPECT_EQ(medium_->currentLayer, 1);
    EXPECT_EQ(medium_->AdjustHybridLayer(MEDIA_FORMAT_DVD_V), 0);
    EXPECT_EQ(medium_->currentLayer, 0);
    EXPECT_EQ(info().currentLayer, 0u);
    EXPECT_EQ(medium_->AdjustHybridLayer(MEDIA_FORMAT_CDDA), 0);  // on no layer
    EXPECT_EQ(info().currentLayer, 0u);
}

TEST_F(DetectTest, OnlyHybridDiscsChangeLayerForAFormat) {
    const fs::path disc = Tree("dl");
    MakeTree(disc, {"a.txt"});
    DRIVE_DISC_OPTIONS o{};
    o.mediaType = LOADER_MEDIA_DVD_R_DL;
    o.layers = 2;
    ASSERT_EQ(DriveInsertDiscWith(disc.c_str(), &o), DRIVE_OK);
    medium_->layerFormats[0] = 0x2;
    medium_->layerFormats[1] = 0x10;
    EXPECT_EQ(medium_->AdjustHybridLayer(MEDIA_FORMAT_BDROM), 0);
    EXPECT_EQ(medium_->currentLayer, 0);
    EXPECT_EQ(info().currentLayer, 0u);
}

TEST_F(DetectTest, HybridLayerNeedsTheMediaData) {
    nav_->m_hLoader = nullptr;
    LogCapture cap;
    EXPECT_EQ(medium_->AdjustHybridLayer(MEDIA_FORMAT_DVD_V), -1);
    EXPECT_TRUE(cap.contains("AdjustHybridLayer() -- LoaderGetMediaData Failure"));
}

// A drive that answers no table of contents (nothing at all, a header of no
// length, a failed read) leaves the audio CD with nothing to find: no bits
// from a walk of garbage, and no copy from an answer that is not there.
TEST_F(DetectTest, AnAudioCdWithoutATableOfContentsIsNothingFound) {
    struct Case {
        const char* name;
        std::vector<u8> served;  // the whole answer of the full TOC; empty: none at all
        bool unreadable;
        u32 expected;
    };
    for (const Case& c : {Case{"the disc's own", {}, false, 0x80},
                          Case{"an empty answer", {}, false, 0xFFFFFFFF},
                          Case{"a header of no length", {0, 0, 1, 5}, false, 0xFFFFFFFF},
                          Case{"an unreadable table", {}, true, 0xFFFFFFFF}}) {
        SCOPED_TRACE(c.name);
        DriveClearFaults();
        ASSERT_EQ(DriveInsertDisc(Fixture("cdda.cue").c_str()), DRIVE_OK);
        static const u8 kNone = 0;
        if (std::string_view(c.name) != "the disc's own" && !c.unreadable) {
            ASSERT_EQ(DriveSetTocResponse(LOADER_TOC_FORMAT_FULL, c.served.empty() ? &kNone : c.served.data(),
                                          static_cast<u32>(c.served.size())),
                      DRIVE_OK);
        }
        DriveSetTocUnreadable(c.unreadable ? 1 : 0);
        medium_->records[MEDIUM_DISC].format = 0x12345678;
        EXPECT_EQ(medium_->DetectMediaFormat(MEDIUM_DISC), 0);
        EXPECT_EQ(medium_->records[MEDIUM_DISC].format, c.expected);
    }
    DriveClearFaults();
}

}  // namespace
}  // namespace detect_test
