// init_nav on the fixture discs: the directory and video manager read, the
// resume paths built from the disc identifier, the per-disc state put back,
// and each failure of the directory or the video manager with its answer.
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/navpack/parstask.h"
#include "startup_fixture.h"

namespace startup_test {
namespace {

TEST_F(StartupTest, StartsDvdFixtureWithItsResumePathsAndCleanState) {
    stop_location.resumable = 1;
    parental_location.resumable = 1;
    angle_cell_start = 7;
    repeat_mode = 2;
    nvpck.pci.btn_ns = 5;
    std::memset(nav_disc_id, 0xEE, sizeof nav_disc_id);

    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    EXPECT_EQ(read_in_progress, 0);
    EXPECT_EQ(std::memcmp(vmgi_mat.vmg_identifier, "DVDVIDEO-VMG", 12), 0);
    EXPECT_GT(tt_srpti.number_of_titles, 0);

    char name[kResumeNameBytes];
    ASSERT_TRUE(resume_file_name(nav_disc_id, name, sizeof name));
    EXPECT_EQ(nav_disc_id[kDiscIdBytes], 0) << "the bytes past the identifier are cleared";
    EXPECT_EQ(std::string(rsm_file_path), folder() + name);
    EXPECT_EQ(std::string(rsm_tmp_file_path), folder() + name + "_tmp");
    EXPECT_EQ(std::strlen(name), 32u);
    struct stat st {};
    ASSERT_EQ(stat(folder().c_str(), &st), 0);
    EXPECT_TRUE(S_ISDIR(st.st_mode));
    EXPECT_EQ(st.st_mode & 0777, 0700u);

    EXPECT_EQ(stop_location.resumable, 0);
    EXPECT_EQ(parental_location.resumable, 0);
    EXPECT_EQ(angle_cell_start, 1);
    EXPECT_EQ(repeat_mode, 0);
    EXPECT_EQ(nvpck.pci.btn_ns, 0);
    const u8 menusOnly[4] = {0xFF, 0xFF, 0xF3, 0xFF};
    EXPECT_EQ(std::memcmp(nvpck.pci.vobu_uop_ctl, menusOnly, 4), 0);
    EXPECT_EQ(resume_location.vts_start, 0u) << "no resume file yet";
}

// Each way a start fails, with its result, disc type and event.
struct Failing {
    const char* name;
    const char* from;  // patched in a copy of dvd.iso ("" none)
    const char* to;
    bool failAnchor;
    u8 result;
    u8 discType;
    std::vector<Event> events;
};

class StartFailureTest : public StartupTest, public ::testing::WithParamInterface<Failing> {};

TEST_P(StartFailureTest, AnswersAndReports) {
    const Failing& f = GetParam();
    std::string image = Fixture("dvd.iso");
    if (*f.from) image = patched(image, f.from, f.to);
    if (f.failAnchor) {
        ASSERT_EQ(DriveFailSectors(256, 1), DRIVE_OK);
    }
    LogCapture cap;
    EXPECT_EQ(start(image), f.result) << f.name;
    EXPECT_EQ(disc_type, f.discType) << f.name;
    EXPECT_EQ(events, f.events) << f.name;
    EXPECT_EQ(read_in_progress, 0) << f.name;
}

INSTANTIATE_TEST_SUITE_P(
    Discs, StartFailureTest,
    ::testing::Values(
        Failing{"no_vmg_files", "VIDEO_TS.", "VIDEO_TX.", false, 255, 1, {{14, 0x20000000, 0}}},
        Failing{"no_video_ts", "VIDEO_TS", "VIDEO_XX", false, 255, 1, {{3, 2, 0}}},
        Failing{"read_error", "", "", true, 2, 4, {}},
        // Neither copy of the video manager is usable: a read error, as when
        // the disc cannot be read.
        Failing{"vmg_identifier", "DVDVIDEO-VMG", "DVDVIDEO-VMX", false, 2, 4, {}}),
    [](const auto& info) { return std::string(info.param.name); });

// A disc without an identifier must not find, overwrite or remove the
// previous disc's record.
TEST_F(StartupTest, DiscWithoutIdentifierHasNoResumeFile) {
    ASSERT_EQ(start(Fixture("dvd.iso")), 4);
    const std::string previous = rsm_file_path;
    save_location_file(&stop_location);
    ASSERT_TRUE(std::filesystem::exists(previous));

    const std::string id(reinterpret_cast<const char*>(nav_disc_id), kDiscIdBytes);
    LogCapture cap;
    ASSERT_EQ(start(patched(Fixture("dvd.iso"), id, std::string(kDiscIdBytes, '\0'))), 4);
    EXPECT_TRUE(std::all_of(nav_disc_id, nav_disc_id + kNavDiscIdBytes, [](u8 b) { return b == 0; }));
    EXPECT_EQ(rsm_file_path[0], '\0');
    EXPECT_EQ(rsm_tmp_file_path[0], '\0');
    EXPECT_TRUE(cap.contains("no identifier"));
    save_location_file(&stop_location);
    EXPECT_TRUE(std::filesystem::exists(previous));
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(folder()), {}), 1);
}

// The country mend: without the user's country the disc's tables do not
// switch the lock off; the first country's masks decide.
TEST_F(StartupTest, MissingParentalCountryKeepsTheUsersLevel) {
    // A country code that is no pair of letters is logged as its number.
    const struct {
        const char* image;
        u16 country;
        const char* line;  // null: nothing logged
    } rows[] = {
        {"dvd_parental.iso", 'U' << 8 | 'S', nullptr},
        {"dvd_parental_nocountry.iso", 'U' << 8 | 'S',
         "no parental table for country US, parental level 3 kept\n"},
        {"dvd_parental_nocountry.iso", 0, "no parental table for country 0x0000, parental level 3 kept\n"},
        {"dvd_parental_nocountry.iso", 'U' << 8 | 0x07, "for country 0x5507, parental"},
    };
    for (const auto& row : rows) {
        sprm[12] = row.country;
        sprm[13] = 3;
        LogCapture cap;
        ASSERT_EQ(start(Fixture(row.image)), 4) << row.image;
        EXPECT_EQ(sprm[13], 3) << row.image;
        if (row.line) {
            EXPECT_TRUE(cap.contains(row.line)) << row.image << ": " << cap.text();
        } else {
            EXPECT_FALSE(cap.contains("no parental table")) << row.image;
        }
        EXPECT_EQ(cap.text().find('\0'), std::string::npos) << row.image;
        // Title 1's PGC is restricted below level 4 in every country.
        next_vts_sa = tt_srp[0].title_set_start;
        ASSERT_EQ(load_vtsi_with_fallback(), 0) << row.image;
        pgc_domain = DOMAIN_TITLE;
        next_vtsn = 1;
        u16 pgcn = 1;
        EXPECT_EQ(check_parental(&pgcn), 9) << row.image;
        pgc_domain = DOMAIN_FIRST_PLAY;
    }
}

}  // namespace
}  // namespace startup_test
