/*
 * Checks what starting a navigator does, and undoes, around the adapter that plays a format. The
 * fixture gives the engine known settings, and the tests then compare the adapter's journal, its
 * constructor arguments, the posted events and the engine's active format, medium and m_MediaNav.
 * A normal start builds the adapter, hands over the settings, starts it and applies the digital
 * audio modes again; a failed one stops and deletes what was built and posts an event. Starting
 * the format that already runs does nothing, so tests that want it rebuilt stop it first.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "nav_fixture.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl/pe_istreamctrl.h"

namespace {

using navtest::Journal;
using navtest::JournalOf;
using Strings = std::vector<std::string>;

std::string Set(u32 id, u32 value) { return "set " + std::to_string(id) + "=" + std::to_string(value); }

class StartNav : public NavTest {
protected:
    // The languages, countries and modes get different numbers, so that one sent under the wrong
    // id shows up in the journal comparison. They are written after the base set-up so that it
    // cannot overwrite them.
    void SetUp() override {
        NavTest::SetUp();
        cMetaNav& e = engine();
        e.m_OptiAutoPlay = 7;
        e.m_MenuLang = 11;
        e.m_AudioLang = 12;
        e.m_SubtitleLang = 13;
        e.m_PBCMode = 14;
        e.m_RCCountry = 21;
        e.m_ParentalCountry = 22;
        e.m_ParentalOn = 1;
        // 0x105 & 0xFF is 5, which is why the expected journal holds "set 5=5".
        e.m_ParentalLevel = 0x105;  // only the low byte is a level
        e.m_NetworkAccess = 3;
        e.m_BD3DMode = 4;
        // Handed to the adapter's constructor rather than sent as a setting, so it is looked for
        // in LastArgs() and not in the journal.
        e.m_BDProfile = 0x80200;
    }

    // The display format as the navigators are told it.
    u32 DisplayFormat() {
        _tagPE_ICONFIGURE_VIDEO_FORMAT format = 0;
        EXPECT_EQ(PEiConfigureGetVideoOutput(pe(), &format), 0u);
        return cMetaNav::convertVideoFormatPE2ZEBU(format);
    }

    // The journal of a start that hands over the settings and starts, with
    // both digital audio modes at 0.
    Strings StartJournal(u32 format, bool autoPlay, u32 autoPlayValue, bool bdSettings, u32 country) {
        char created[32];
        std::snprintf(created, sizeof created, "new 0x%x", format);
        Strings expect{created};
        if (autoPlay) expect.push_back(Set(15, autoPlayValue));
        for (auto s : {Set(8, DisplayFormat()), Set(1, 11), Set(2, 12), Set(3, 13), Set(14, 14),
                       Set(4, country), Set(5, 5)})
            expect.push_back(s);
        // Setting 22 is 2 with the BD-Live device the fixture leaves in place; the test of the
        // host's choices below gets 1 with a USB device and 0 with internal storage.
        if (bdSettings)
            for (auto s : {Set(22, 2), Set(16, 3), Set(23, 4)}) expect.push_back(s);
        expect.push_back("start");
        // After the start the digital audio modes are applied again (HDMI, S/PDIF).
        expect.push_back(Set(9, 0));
        expect.push_back(Set(9, 0));
        return expect;
    }
};

struct FormatCase {
    const char* name;
    u32 format;
    bool autoPlay;    // told the auto-play flag right after construction
    bool bdSettings;  // told storage class, network access and 3D mode
    bool rcCountry;   // told the RC country instead of the parental one
    // Last S/PDIF category set during the start: 1 for CD audio, 2 for VCD and the file players, 0
    // for the other formats in the table.
    u32 spdifCategory;
    u32 vcd;
};

class StartNavByFormat : public StartNav, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(StartNavByFormat, BuildsTheAdapterHandsOverTheSettingsInOrderAndStartsIt) {
    const FormatCase c = GetParam();
    ASSERT_EQ(Start(c.format), 0u);
    // 21 is the RC country and 22 the parental one, so the value of setting 4 shows which of the
    // two was picked.
    EXPECT_EQ(Journal(), StartJournal(c.format, c.autoPlay, 7, c.bdSettings, c.rcCountry ? 21 : 22));
    EXPECT_EQ(engine().m_ActiveFormat.load(), c.format);
    EXPECT_EQ(engine().m_ActiveMedium.load(), MEDIUM_USB_A);
    ASSERT_NE(engine().m_MediaNav.load(), nullptr);
    const MetaNavAdapterArgs args = navtest::LastArgs();
    EXPECT_EQ(args.pe, pe());
    EXPECT_EQ(args.vcd, c.vcd);
    const bool bdAdapter = c.format == MEDIA_FORMAT_BDROM || c.format == MEDIA_FORMAT_AVCHD;
    EXPECT_EQ(args.bdProfile, bdAdapter ? 0x80200u : 0u);
    ASSERT_FALSE(navtest::SpdifCategories().empty());
    EXPECT_EQ(navtest::SpdifCategories().back(), c.spdifCategory);
    EXPECT_TRUE(EventsOf(USR_EVENT_MEDIUM_FORMATS).empty());
}

// AVCHD shares the BD profile and the RC country with BD-ROM but gets none of the three BD
// settings. VCD, SVCD, the update and the file players are not told the auto-play flag.
INSTANTIATE_TEST_SUITE_P(
    Formats, StartNavByFormat,
    ::testing::Values(FormatCase{"DvdAudio", MEDIA_FORMAT_DVD_A, true, false, false, 0, 0},
                      FormatCase{"DvdVideo", MEDIA_FORMAT_DVD_V, true, false, false, 0, 0},
                      FormatCase{"BdRom", MEDIA_FORMAT_BDROM, true, true, true, 0, 0},
                      FormatCase{"Avchd", MEDIA_FORMAT_AVCHD, true, false, true, 0, 0},
                      FormatCase{"Vcd", MEDIA_FORMAT_VCD, false, false, false, 2, 1},
                      FormatCase{"Svcd", MEDIA_FORMAT_SVCD, false, false, false, 0, 0},
                      FormatCase{"AudioCd", MEDIA_FORMAT_CDDA, true, false, false, 1, 0},
                      FormatCase{"DvdVr", MEDIA_FORMAT_VRM, true, false, false, 0, 0},
                      FormatCase{"Bdav", MEDIA_FORMAT_BDAV, true, false, false, 0, 0},
                      FormatCase{"Update", MEDIA_FORMAT_UPDATE, false, false, false, 0, 0},
                      FormatCase{"VideoFiles", MEDIA_FORMAT_STREAM_VIDEO, false, false, false, 2, 0},
                      FormatCase{"Music", MEDIA_FORMAT_MUSIC, false, false, false, 2, 0}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartNav, SettingsFollowTheHostsChoicesForAutoPlayParentalControlAndBdLiveStorage) {
    engine().m_ParentalOn = 0;
    engine().m_BDLiveDevice = MEDIUM_USB_B;
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM, MEDIUM_USB_A, nullptr, 1), 0u);
    const Strings sets = JournalOf("set ");
    EXPECT_EQ(sets.front(), Set(15, 0));  // no auto-play asked for
    // With parental control off the stored level 5 is not sent; 0xFF goes out in its place.
    EXPECT_NE(std::find(sets.begin(), sets.end(), Set(5, 0xFF)), sets.end());
    EXPECT_NE(std::find(sets.begin(), sets.end(), Set(22, 1)), sets.end());  // removable storage

    // Without this stop the second start would find BD-ROM already running and send no settings at
    // all.
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    navtest::ClearJournal();
    engine().m_BDLiveDevice = MEDIUM_INTERNAL;
    ASSERT_EQ(engine().SetBDLiveStorage(1), 0u);
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM), 0u);
    const Strings again = JournalOf("set ");
    EXPECT_NE(std::find(again.begin(), again.end(), Set(22, 0)), again.end());
}

// Success here means that the requested format is playing, not that a start took place. Comparing
// the pointer shows that the adapter was not replaced by an equal one.
TEST_F(StartNav, StartingTheFormatThatRunsChangesNothing) {
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    cMediaNav* running = engine().m_MediaNav.load();
    navtest::ClearJournal();
    ClearEvents();
    EXPECT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(engine().m_MediaNav.load(), running);
}

struct DiscCase {
    const char* name;
    // Formats are bits, and a hybrid disc carries several of them in one word.
    u32 onDisc;  // the disc record's format word
    u32 started;
    bool refused;
};

class StartNavOnDisc : public StartNav, public ::testing::WithParamInterface<DiscCase> {};

TEST_P(StartNavOnDisc, AFormatTheDiscDoesNotCarryIsRefusedBeforeAnythingIsTornDown) {
    const DiscCase c = GetParam();
    SetRecord(MEDIUM_DISC, c.onDisc, "/mnt/cdrom");
    // CD audio is in none of the disc records, yet it starts because the medium is USB. It gives a
    // refused start something to leave running and an accepted one something to replace.
    ASSERT_EQ(Start(MEDIA_FORMAT_CDDA), 0u);  // what runs before, from USB
    cMediaNav* running = engine().m_MediaNav.load();
    navtest::ClearJournal();
    ClearEvents();

    const u32 result = Start(c.started, MEDIUM_DISC);
    // The message is matched in two pieces around the source line number, which may change without
    // breaking the test.
    const bool lineLogged =
        log_.contains("LocalStartNav(line ") &&
        log_.contains(")--Error: tried to start the navigator for a disctype that is not on this disc.");
    if (c.refused) {
        EXPECT_EQ(result, 1u);
        EXPECT_TRUE(lineLogged);
        EXPECT_TRUE(Journal().empty());
        EXPECT_TRUE(Events().empty());
        EXPECT_EQ(engine().m_MediaNav.load(), running);
        EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_CDDA);
    } else {
        EXPECT_EQ(result, 0u);
        EXPECT_FALSE(lineLogged);
        EXPECT_EQ(engine().m_ActiveFormat.load(), c.started);
        EXPECT_EQ(engine().m_ActiveMedium.load(), MEDIUM_DISC);
        EXPECT_EQ(EventsOf(USR_EVENT_NAV_STARTING).size(), 1u);  // disc navigation begins
        char hybrid[32];
        std::snprintf(hybrid, sizeof hybrid, "hybrid 0x%x", c.started);
        const auto calls = navtest::DeviceCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), hybrid), calls.end());
    }
}

// The BD-ROM disc refuses DVD video until the DVD bit is set in its record too. Music is accepted
// even with a record that names no format.
INSTANTIATE_TEST_SUITE_P(
    Records, StartNavOnDisc,
    ::testing::Values(DiscCase{"DvdOnBdRomDisc", MEDIA_FORMAT_BDROM, MEDIA_FORMAT_DVD_V, true},
                      DiscCase{"DvdOnHybridDisc", MEDIA_FORMAT_BDROM | MEDIA_FORMAT_DVD_V, MEDIA_FORMAT_DVD_V,
                               false},
                      DiscCase{"NothingKnownFound", MEDIA_FORMAT_NOTHING_FOUND, MEDIA_FORMAT_DVD_V, true},
                      DiscCase{"NoDisc", MEDIA_FORMAT_NONE, MEDIA_FORMAT_VCD, true},
                      DiscCase{"MusicNeedsNoDiscFormat", MEDIA_FORMAT_NONE, MEDIA_FORMAT_MUSIC, false}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartNav, TheVolumeLabelOfADvdOrBdDiscIsOnlyLoggedWhenItCannotBeRead) {
    SetRecord(MEDIUM_DISC, MEDIA_FORMAT_DVD_V, "/mnt/cdrom");
    EXPECT_EQ(Start(MEDIA_FORMAT_DVD_V, MEDIUM_DISC), 0u);
    EXPECT_TRUE(log_.contains("opening /mnt/cdrom for GETVOLIDENT"));
}

// The command carries the address of the buffer as its value, so the entry must match this very
// pointer. Command 6 takes the place of the start call, which is why "start" must not appear.
TEST_F(StartNav, ASavedLocationResumesThroughThePlayLocationCommandInsteadOfNavStart) {
    u8 location[16] = {};
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V, MEDIUM_USB_A, location), 0u);
    const Strings journal = Journal();
    EXPECT_EQ(std::count(journal.begin(), journal.end(), "start"), 0);
    EXPECT_EQ(JournalOf("command "),
              Strings{"command 6=" + std::to_string(reinterpret_cast<uintptr_t>(location))});
    EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_DVD_V);
}

// The passes run without a stop between them: each format differs from the one still running, so
// the new start replaces it. Here the location is a constructor argument and does not turn the
// start into a command.
TEST_F(StartNav, FilePlayersAndTheUpdateTakeTheLocationAsTheirArgumentAndStart) {
    u8 location[16] = {};
    for (u32 format : {MEDIA_FORMAT_MUSIC, MEDIA_FORMAT_STREAM_VIDEO, MEDIA_FORMAT_UPDATE}) {
        navtest::ClearJournal();
        ASSERT_EQ(Start(format, MEDIUM_USB_A, location), 0u) << format;
        EXPECT_EQ(navtest::LastArgs().location, location);
        EXPECT_EQ(JournalOf("start").size(), 1u);
        EXPECT_TRUE(JournalOf("command ").empty());
    }
}

TEST_F(StartNav, TheUpdateAdapterGetsTheRecordsOfItsMediumAndOfTheStorage) {
    SetRecord(MEDIUM_USB_A, MEDIA_FORMAT_UPDATE, "/mnt/removable/usba", "/dev/sda1");
    SetRecord(MEDIUM_USB_C, MEDIA_FORMAT_NONE, "/mnt/removable/usbc", "/dev/sdc1");
    SetRecord(MEDIUM_INTERNAL, MEDIA_FORMAT_NONE, "/mnt/pstor", "");
    engine().m_AllowRollback = 1;
    engine().m_IgnoreDeviceName = 1;
    ASSERT_EQ(Start(MEDIA_FORMAT_UPDATE), 0u);
    MetaNavAdapterArgs args = navtest::LastArgs();
    EXPECT_STREQ(args.medium.path, "/mnt/removable/usba");
    EXPECT_STREQ(args.storage.path, "/mnt/pstor");  // no location: internal storage
    EXPECT_EQ(args.allowRollback, 1u);
    EXPECT_EQ(args.ignoreDeviceName, 1u);

    // The stop lets the same format be built a second time, now with a location, which moves the
    // storage from the internal record to that of the BD-Live device.
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    engine().m_BDLiveDevice = MEDIUM_USB_C;
    u8 location[8] = {};
    ASSERT_EQ(Start(MEDIA_FORMAT_UPDATE, MEDIUM_USB_A, location), 0u);
    args = navtest::LastArgs();
    EXPECT_STREQ(args.storage.path, "/mnt/removable/usbc");  // with one: the BD-Live device
}

TEST_F(StartNav, TheBdRomAdapterGetsThePathOfItsMedium) {
    SetRecord(MEDIUM_USB_B, MEDIA_FORMAT_BDROM, "/mnt/removable/usbb");
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM, MEDIUM_USB_B), 0u);
    EXPECT_STREQ(navtest::LastArgs().medium.path, "/mnt/removable/usbb");
}

struct FailureCase {
    const char* name;
    u32 format;
    // Called inside the test, after the fixture's set-up, because the parameters themselves are
    // built earlier. It is a plain function pointer, so the lambdas cannot capture.
    void (*arrange)();
    Strings journal;  // what the adapter saw, after its settings
    const char* line;
};

class StartNavFailure : public StartNav, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(StartNavFailure, LeavesNoAdapterReportsEvent14AndAStopThenDoesNothing) {
    const FailureCase c = GetParam();
    c.arrange();
    EXPECT_EQ(Start(c.format), 1u);
    EXPECT_TRUE(log_.contains(c.line)) << log_.text();
    EXPECT_TRUE(log_.contains("MEDIA_FORMAT_UNKNOWN:delete m_MediaNav"));
    // What the adapter saw last (or, with no adapter, nothing at all).
    const Strings journal = Journal();
    // An empty expectation is strict: no adapter may have written anything. Otherwise only the
    // tail is compared, so settings sent before the failure need not be listed.
    if (c.journal.empty()) {
        EXPECT_TRUE(journal.empty());
    } else {
        ASSERT_GE(journal.size(), c.journal.size());
        EXPECT_EQ(Strings(journal.end() - static_cast<long>(c.journal.size()), journal.end()), c.journal);
    }
    EXPECT_EQ(engine().m_MediaNav.load(), nullptr);
    // A failed start is marked by NOTHING_FOUND, whereas an ordinary stop leaves
    // MEDIA_FORMAT_NONE.
    EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_NOTHING_FOUND);
    EXPECT_EQ(engine().m_ActiveMedium.load(), MEDIUM_NONE);
    const auto failed = EventsOf(USR_EVENT_MEDIUM_FORMATS);
    ASSERT_EQ(failed.size(), 1u);
    // p1 carries the failure value and p2 the medium the start was asked for.
    EXPECT_EQ(failed[0].p1, uintptr_t{0xFFFFFFFF});
    EXPECT_EQ(failed[0].p2, uintptr_t{MEDIUM_USB_A});

    // The failed start has already cleaned up after itself, so this stop must find nothing to do
    // and must keep the failure marker.
    navtest::ClearJournal();
    ClearEvents();
    EXPECT_EQ(engine().LocalStopNav(), 0u);
    EXPECT_TRUE(Journal().empty());
    EXPECT_TRUE(Events().empty());
    EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_NOTHING_FOUND);
}

// The cases fail at different stages. With no maker for VRM, or with the format 0x8, there is no
// adapter and the journal stays empty. When the streams cannot be created, DVD video has been told
// auto-play (7) and no further setting, so "stop" and "delete" follow directly. When the start
// itself is refused, "start" is already in the journal ahead of them.
INSTANTIATE_TEST_SUITE_P(
    Causes, StartNavFailure,
    ::testing::Values(FailureCase{"AdapterNotBuilt",
                                  MEDIA_FORMAT_VRM,
                                  [] { (void)MetaNavSetAdapterMaker(MEDIA_FORMAT_VRM, nullptr); },
                                  {},
                                  "cMediaNav_VRM: not built yet"},
                      FailureCase{"StreamsNotBuilt",
                                  MEDIA_FORMAT_DVD_V,
                                  [] { faults::FailAllocation(sizeof(cStream), 1); },
                                  {"set 15=7", "stop", "delete"},
                                  "COULD NOT CREATE STREAMS"},
                      FailureCase{"NavStartFailed",
                                  MEDIA_FORMAT_MUSIC,
                                  [] { navtest::script().startResult = 1; },
                                  {"start", "stop", "delete"},
                                  "MEDIA_FORMAT_UNKNOWN"},
                      FailureCase{
                          "UnknownFormat",
                          0x8,
                          [] {},
                          {},
                          "src/core/metanav/metanav::LocalStartNav()  default/media format unknown!"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(StartNav, TheHostPlayedFormatSwapsInTheSubstituteStreamControlUntilItStops) {
    Medium();
    // A nonzero hCmdTask marks the real stream control and 0 the placeholder, so this field shows
    // which one is installed.
    ASSERT_NE(streamCtrl()->hCmdTask, 0u);
    ASSERT_EQ(Start(MEDIA_FORMAT_FAKE_STREAMCTRL), 0u);
    ASSERT_NE(streamCtrl(), nullptr);
    EXPECT_EQ(streamCtrl()->hCmdTask, 0u);  // the placeholder runs no task
    EXPECT_EQ(engine().m_MediaNav.load(), nullptr);
    EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_FAKE_STREAMCTRL);
    EXPECT_EQ(navtest::DeviceCalls(), Strings{"medium 3"});  // the tray closes

    // The swap lasts as long as the format is active, so the stop is what brings the real control
    // back.
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    ASSERT_NE(streamCtrl(), nullptr);
    EXPECT_NE(streamCtrl()->hCmdTask, 0u);
    EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_NONE);
}

TEST_F(StartNav, WhenTheSubstituteCannotBeMadeTheRealStreamControlComesBack) {
    faults::FailAllocation(sizeof(tagISTREAMCTRLHANDLE), 1);
    EXPECT_EQ(Start(MEDIA_FORMAT_FAKE_STREAMCTRL), 1u);
    faults::ClearAllocationFailure();
    EXPECT_TRUE(log_.contains("PECreateFakeiStreamCtrl failed!"));
    ASSERT_NE(streamCtrl(), nullptr);
    EXPECT_NE(streamCtrl()->hCmdTask, 0u);
    EXPECT_EQ(EventsOf(USR_EVENT_MEDIUM_FORMATS).size(), 1u);
    EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_NOTHING_FOUND);
}

TEST_F(StartNav, FormatsTheHostPlaysItselfBuildNoAdapter) {
    Medium();
    for (u32 format : {MEDIA_FORMAT_FLASH, MEDIA_FORMAT_HOST_PLAYED}) {
        ASSERT_EQ(Start(format), 0u) << format;
        EXPECT_EQ(engine().m_MediaNav.load(), nullptr);
        EXPECT_EQ(engine().m_ActiveFormat.load(), format);
        EXPECT_EQ(navtest::SpdifCategories().back(), 0u);
    }
    EXPECT_TRUE(Journal().empty());
    EXPECT_EQ(navtest::DeviceCalls(), (Strings{"medium 3", "medium 3"}));
}

// The stop leaves an unbound adapter in m_MediaNav, so a non-null pointer there does not mean that
// a format is active; m_ActiveFormat, which goes to NONE, tells that.
TEST_F(StartNav, AnUnboundAdapterOutlivesItsStopUntilAnotherFormatStarts) {
    navtest::script().unbound = 1;
    ASSERT_EQ(EnvSet("MISAUTHORED", "7"), 0);
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM), 0u);
    cMediaNav* unbound = engine().m_MediaNav.load();

    ASSERT_EQ(engine().LocalStopNav(), 0u);
    EXPECT_EQ(engine().m_MediaNav.load(), unbound);
    EXPECT_TRUE(JournalOf("delete").empty());
    EXPECT_EQ(EnvGet("MISAUTHORED"), std::optional<std::string>("7"));
    EXPECT_EQ(engine().m_ActiveFormat.load(), MEDIA_FORMAT_NONE);

    // The same format again: the title that ran on is picked up, not rebuilt.
    navtest::ClearJournal();
    ASSERT_EQ(Start(MEDIA_FORMAT_BDROM), 0u);
    EXPECT_EQ(engine().m_MediaNav.load(), unbound);
    EXPECT_TRUE(JournalOf("new").empty());
    EXPECT_EQ(JournalOf("start").size(), 1u);

    // Another format: the splash screen, and the unbound adapter goes.
    ASSERT_EQ(engine().LocalStopNav(), 0u);
    navtest::ClearJournal();
    ClearEvents();
    ASSERT_EQ(Start(MEDIA_FORMAT_DVD_V), 0u);
    const Strings journal = Journal();
    ASSERT_GE(journal.size(), 2u);
    EXPECT_EQ(JournalOf("delete").size(), 1u);
    EXPECT_EQ(JournalOf("new"), Strings{"new 0x2"});
    // The old adapter must be gone before the new one is constructed, so the order counts and not
    // just the presence of both entries.
    EXPECT_LT(std::find(journal.begin(), journal.end(), "delete"),
              std::find(journal.begin(), journal.end(), "new 0x2"));
    const auto splash = EventsOf(USR_EVENT_SPLASH_SCREEN);
    ASSERT_EQ(splash.size(), 1u);
    EXPECT_EQ(splash[0].p1, 1u);
}

struct PowerCase {
    u32 state;
    bool posts;
};

class StartNavPower : public NavTest, public ::testing::WithParamInterface<PowerCase> {};

TEST_P(StartNavPower, OnlyAPoweredPlayerPostsTheStartAndAnyOtherStateReportsFailure) {
    const PowerCase c = GetParam();
    engine().m_PowerState = c.state;
    // No command task here: a posted start fails to be queued.
    EXPECT_EQ(engine().StartNav(MEDIA_FORMAT_DVD_V, nullptr, MEDIUM_DISC, 1, 0), 1u);
    // The result is 1 for either reason, so the log has to tell a start that was posted but not
    // queued from one turned away by the power state. States 1 and 4 post; 0, 2 and 3 do not.
    EXPECT_EQ(log_.contains("StartNav() -- SendLocalCommand Failed"), c.posts);
    EXPECT_EQ(log_.contains("cannot start navigation in power state"), !c.posts);
    EXPECT_TRUE(Journal().empty());
}

INSTANTIATE_TEST_SUITE_P(States, StartNavPower,
                         ::testing::Values(PowerCase{0, false}, PowerCase{1, true}, PowerCase{2, false},
                                           PowerCase{3, false}, PowerCase{4, true}),
                         [](const auto& info) { return "State" + std::to_string(info.param.state); });

}  // namespace
