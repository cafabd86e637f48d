// The DVD prefetcher on the discs that tools/fixtures/make_dvd_variants.sh
// writes where no Debian tool authors: angle changes in an interleaved block,
// next-VOBU entries broken to "no such VOBU", and the "MISAUTHORED"
// workarounds on the cells they name. Sectors and NAV packs come from the
// fixtures' manifests, the NAV packs' fields from libdvdread.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <string>
#include <vector>

#include "oracles/dr_dvd_nav_oracle.h"
#include "dr_dvd_test_support.h"
#include "fixtures/dvd_variants.h"
#include "util/env.h"

namespace {

using dvdtest::Cell;
using dvdtest::DataOf;
using dvdtest::FixturePath;
using dvdtest::Image;
using dvdtest::InfoOf;
using dvdtest::JoinedData;
using dvdtest::Message;
using dvdvariants::Range;

bool Inside(u32 sector, const Range& r) { return sector >= r.first && sector <= r.last; }

// The reads of the drive's log that start outside all of `starts` or touch a
// sector outside `cell`. A read begins at a VOBU's NAV pack before its end is
// known, so it may run on past the VOBU (the walk drops the rest): its start
// tells which VOBUs were visited, and the cell bounds it.
std::vector<DRIVE_READ> StrayReads(const std::vector<DRIVE_READ>& reads, const std::vector<Range>& starts,
                                   const Range& cell) {
    std::vector<DRIVE_READ> out;
    for (const DRIVE_READ& r : reads) {
        const bool start =
            std::any_of(starts.begin(), starts.end(), [&](const Range& s) { return Inside(r.first, s); });
        if (r.count && (!start || !Inside(r.first, cell) || !Inside(r.first + r.count - 1, cell)))
            out.push_back(r);
    }
    return out;
}

bool Logged(u32 first, u32 count) {
    for (const DRIVE_READ& r : dvdtest::ReadLog())
        if (r.first == first && r.count == count) return true;
    return false;
}

void Append(std::vector<u8>& to, const std::vector<u8>& bytes) {
    to.insert(to.end(), bytes.begin(), bytes.end());
}

// "MISAUTHORED" as the engine reads it, for one scope; null leaves it unset.
class MisauthoredValue {
public:
    explicit MisauthoredValue(const char* value) {
        EXPECT_EQ(value ? EnvSet("MISAUTHORED", value) : EnvUnset("MISAUTHORED"), 0);
    }
    ~MisauthoredValue() { (void)EnvUnset("MISAUTHORED"); }
    MisauthoredValue(const MisauthoredValue&) = delete;
    MisauthoredValue& operator=(const MisauthoredValue&) = delete;
};

// ---- angles: the interleaved block of dvd_angles/ ------------------------------

class DvdAngleBlock : public dvdtest::DvdReaderTest {
protected:
    std::string Disc() override { return FixturePath("dvd_angles"); }

    // The VOB's sectors by their place on the disc.
    std::vector<u8> Sectors(const Range& r) {
        return vob_.sectors(r.first - DRIVE_TREE_FIRST_SECTOR, r.last - DRIVE_TREE_FIRST_SECTOR);
    }
    Range UnitOf(u32 angle, u32 index) const { return angles_.unit(angle, index).sectors; }
    // The angle's whole cell, or its units first .. last.
    Cell CellOf(u32 angle, u32 firstUnit = 1, u32 lastUnit = 0) const {
        const u32 units = static_cast<u32>(angles_.units.size() / 2);
        const dvdvariants::AngleUnit& end = angles_.unit(angle, lastUnit ? lastUnit : units);
        return {UnitOf(angle, firstUnit).first, end.sectors.last, end.navs.back()};
    }
    // Normal play of the angle's cell (with the request stored before, for
    // the target cell `target`); checks that exactly the units `played`
    // (angle, unit) were read, in that order, and sent as the disc holds them,
    // and that reads stayed in the cell played, from the jump on in the target
    // cell.
    void ExpectPlayed(u32 angle, const std::vector<std::pair<u32, u32>>& played,
                      const Cell* target = nullptr) {
        DriveClearReadLog();
        const Cell cell = CellOf(angle);
        const std::vector<Message> all = PlayToEnd(cell);
        std::vector<u8> expected;
        std::vector<Range> units;
        size_t navs = 0;
        for (const auto& [a, u] : played) {
            Append(expected, Sectors(UnitOf(a, u)));
            units.push_back(UnitOf(a, u));
            navs += angles_.unit(a, u).navs.size();
        }
        EXPECT_EQ(JoinedData(all), expected);
        EXPECT_EQ(InfoOf(all, kInfoVobuInformation).size(), navs);
        const std::vector<Message> data = DataOf(all);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.back().m.endOfStream, 1u);

        const std::vector<DRIVE_READ> log = dvdtest::ReadLog();
        ASSERT_FALSE(log.empty());
        auto jump = log.end();
        const auto at = std::find_if(played.begin(), played.end(), [&](auto& p) { return p.first != angle; });
        if (at != played.end()) {
            const u32 landing = UnitOf(at->first, at->second).first;
            jump =
                std::find_if(log.begin(), log.end(), [&](const DRIVE_READ& r) { return r.first == landing; });
            ASSERT_NE(jump, log.end()) << "no read at the target unit " << landing;
            ASSERT_NE(target, nullptr);
        }
        for (const DRIVE_READ& r : StrayReads({log.begin(), jump}, units, {cell.first, cell.last}))
            ADD_FAILURE() << "a read before the jump outside the units or the cell: " << r.first << " + "
                          << r.count;
        if (target)
            for (const DRIVE_READ& r : StrayReads({jump, log.end()}, units, {target->first, target->last}))
                ADD_FAILURE() << "a read after the jump outside the units or the target cell: " << r.first
                              << " + " << r.count;
        EXPECT_EQ(log.back().first + log.back().count - 1, units.back().last)
            << "the command runs to the last sector of the cell it ends in";
        uintptr_t position = 0;
        ASSERT_EQ(DRGetStatus(h_, DR_STREAM_0, DR_STAT_CELL_POSITION, &position), 0);
        EXPECT_EQ(position, 1u << 16 | played.back().first) << "VOB 1, the cell of the angle played last";
    }

    Image vob_{FixturePath("dvd_angles/ANGLES.VOB")};
    const dvdvariants::Angles angles_ = dvdvariants::ReadAngles();
};

// What the prefetcher reads of the block, as libdvdread reads it: every NAV
// pack names its own sector, VOB 1 and its angle's cell, the interleaved bit
// (with the unit-start bit on a unit's first VOBU), its unit's end, the same
// angle's next unit, each angle's next unit in SML_AGLI, and its angle's next
// and previous VOBU; a unit's last VOBU names the next unit as its next VOBU.
TEST_F(DvdAngleBlock, NavPacksDescribeTheInterleavedBlockAsLibdvdreadReadsThem) {
    const u32 units = static_cast<u32>(angles_.units.size() / 2);
    for (u32 a = 1; a <= 2; ++a) {
        const std::vector<u32> navs = angles_.navs(a);
        for (u32 u = 1; u <= units; ++u) {
            const dvdvariants::AngleUnit& unit = angles_.unit(a, u);
            for (size_t i = 0; i < unit.navs.size(); ++i) {
                const u32 n = unit.navs[i];
                SCOPED_TRACE(::testing::Message() << "angle " << a << " unit " << u << " NAV pack " << n);
                const dvdtest::NavOracle nav = dvdtest::ReadNav(Sectors({n, n}));
                const dsi_t& dsi = nav.dsi;
                EXPECT_EQ(nav.pci.pci_gi.nv_pck_lbn, n);
                EXPECT_EQ(dsi.dsi_gi.nv_pck_lbn, n);
                EXPECT_EQ(dsi.dsi_gi.vobu_vob_idn, 1);
                EXPECT_EQ(dsi.dsi_gi.vobu_c_idn, a);
                EXPECT_EQ(n + dsi.dsi_gi.vobu_ea,
                          i + 1 < unit.navs.size() ? unit.navs[i + 1] - 1 : unit.sectors.last);
                EXPECT_EQ(dsi.sml_pbi.category, i == 0 ? 0x6000 : 0x4000);
                EXPECT_EQ(dsi.sml_pbi.ilvu_ea, unit.sectors.last - n);
                const bool lastUnit = u == units;
                const Range next = lastUnit ? Range{} : UnitOf(a, u + 1);
                EXPECT_EQ(dsi.sml_pbi.ilvu_sa, lastUnit ? 0x3FFFFFFFu : next.first - n);
                EXPECT_EQ(dsi.sml_pbi.size, lastUnit ? 0u : next.last - next.first + 1);
                for (u32 b = 0; b < 9; ++b) {
                    const sml_agl_data_t& entry = dsi.sml_agli.data[b];
                    const bool other = b >= 2 || lastUnit;
                    const Range target = other ? Range{} : UnitOf(b + 1, u + 1);
                    EXPECT_EQ(entry.address, b >= 2 ? 0u : lastUnit ? 0x3FFFFFFFu : target.first - n) << b;
                    EXPECT_EQ(entry.size, other ? 0u : target.last - target.first + 1) << b;
                }
                const size_t k = std::find(navs.begin(), navs.end(), n) - navs.begin();
                EXPECT_EQ(dsi.vobu_sri.next_vobu,
                          k + 1 < navs.size() ? 0x80000000u | (navs[k + 1] - n) : 0x3FFFFFFFu);
                EXPECT_EQ(dsi.vobu_sri.prev_vobu, k > 0 ? 0x80000000u | (n - navs[k - 1]) : 0x3FFFFFFFu);
                if (i + 1 == unit.navs.size() && !lastUnit) {
                    EXPECT_EQ(dsi.vobu_sri.next_vobu & 0x3FFFFFFF, dsi.sml_pbi.ilvu_sa);
                }
            }
        }
    }
}

// A request stored before normal play is carried out at the first VOBU that
// ends an interleaved unit and whose target unit (that angle's unit of the
// next stretch of time) lies in the target cell; the command then runs to
// that cell's last sector. A request for the other angle's cell starting later
// waits for the unit end whose target lands in it.
TEST_F(DvdAngleBlock, AngleChangeInNormalPlayJumpsAtTheFirstUnitEndThatLandsInTheTargetCell) {
    ASSERT_EQ(angles_.units.size(), 8u) << "four units per angle";
    struct Case {
        const char* what;
        u32 from;
        u32 to;
        u32 targetFirstUnit;  // the target cell given starts at this unit of the target angle
        std::vector<std::pair<u32, u32>> played;
    };
    const Case cases[] = {
        {"angle 1 to 2", 1, 2, 1, {{1, 1}, {2, 2}, {2, 3}, {2, 4}}},
        {"angle 2 to 1", 2, 1, 1, {{2, 1}, {1, 2}, {1, 3}, {1, 4}}},
        {"a target cell from unit 3 on", 1, 2, 3, {{1, 1}, {1, 2}, {2, 3}, {2, 4}}},
        {"a target cell holding only the last unit", 2, 1, 4, {{2, 1}, {2, 2}, {2, 3}, {1, 4}}},
        {"no request", 1, 0, 0, {{1, 1}, {1, 2}, {1, 3}, {1, 4}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(DRStop(h_), 0);  // no request left from the case before
        std::optional<Cell> target;
        if (c.to) {
            target = CellOf(c.to, c.targetFirstUnit);
            ASSERT_EQ(DRSetDVDAngle(h_, c.to, target->first, target->last), 0);
        }
        ExpectPlayed(c.from, c.played, target ? &*target : nullptr);
    }
}

// In a backward scan a request is refused (-1) when the next jump, the NAV
// pack's previous-VOBU entry, would land before the target cell or there is
// none; a refused request is not stored, so the normal play after it stays on
// its angle, while an accepted one jumps at the first unit end.
TEST_F(DvdAngleBlock, AngleChangeInBackwardScanIsRefusedWhenTheJumpWouldLeaveTheTargetCell) {
    const Cell firstTwoUnits = CellOf(1, 1, 2);
    const u32 previous = angles_.unit(1, 2).navs.front();  // before the last NAV pack of unit 2
    ASSERT_EQ(angles_.unit(1, 2).navs.size(), 2u);
    struct Case {
        const char* what;
        bool scan;  // run the backward scan down to the first VOBU (else play the units forward)
        u32 targetFirst;
        i32 result;
    };
    const Case cases[] = {
        {"the previous VOBU lies before the target cell", false, previous + 1, -1},
        {"the previous VOBU is the target cell's first sector", false, previous, 0},
        {"the scan reached the first VOBU: no previous one", true, UnitOf(2, 1).first, -1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_EQ(DRStop(h_), 0);
        if (c.scan) {
            ASSERT_EQ(DRSetDVDSpeed(h_, kPreviousVobuSkip, 1), 0);
            DriveClearReadLog();
            const std::vector<Message> all = PlayToEnd(firstTwoUnits);
            EXPECT_EQ(InfoOf(all, kInfoVobuInformation).size(), 4u)
                << "every VOBU of angle 1, none of angle 2";
            EXPECT_TRUE(StrayReads(dvdtest::ReadLog(), {UnitOf(1, 1), UnitOf(1, 2)},
                                   {firstTwoUnits.first, firstTwoUnits.last})
                            .empty());
            for (const Message& m : DataOf(all)) EXPECT_EQ(m.m.trickFlag, 1u);
        } else {
            (void)PlayToEnd(firstTwoUnits);
            ASSERT_EQ(DRSetDVDSpeed(h_, kPreviousVobuSkip, 1), 0);
        }
        const Cell target{c.targetFirst, angles_.cells[1].last};
        EXPECT_EQ(DRSetDVDAngle(h_, 2, target.first, target.last), c.result);
        ASSERT_EQ(DRSetDVDSpeed(h_, kNormalPlaySkip, 0), 0);
        if (c.result == 0)
            ExpectPlayed(1, {{1, 1}, {2, 2}, {2, 3}, {2, 4}}, &target);
        else
            ExpectPlayed(1, {{1, 1}, {1, 2}, {1, 3}, {1, 4}});
    }
}

// ---- BAD_SRI: dvd_badsri.iso ------------------------------------------------

class DvdBadSri : public dvdtest::DvdReaderTest {
protected:
    std::string Disc() override { return FixturePath("dvd_badsri.iso"); }
    Image image_{FixturePath("dvd_badsri.iso")};
    const dvdvariants::BadSri manifest_ = dvdvariants::ReadBadSri();
};

// Normal play meets a next-VOBU entry of "no such VOBU" inside a cell whose
// VOBUs are not interleaved: the prefetcher reads the sector after the VOBU
// (E + 1) on its own, and goes on at E + 2 only when that NAV pack names the
// VOBU as its predecessor or "MISAUTHORED" is 14; otherwise the command ends
// there. "MISAUTHORED" 46 goes on at E + 1 without the repair.
TEST_F(DvdBadSri, MissingNextVobuIsRepairedOnlyWithThePredecessorsConfirmation) {
    enum Outcome { kRewrite, kEnd, kNextAfterRegion };
    struct Case {
        const char* what;
        bool confirmed;
        const char* misauthored;
        Outcome outcome;
    };
    const Case cases[] = {
        {"the successor names the VOBU", true, nullptr, kRewrite},
        {"the successor does not", false, nullptr, kEnd},
        {"the successor does not, MISAUTHORED 14", false, "14", kRewrite},
        {"the successor does not, MISAUTHORED 46", false, "46", kNextAfterRegion},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const MisauthoredValue env(c.misauthored);
        const dvdvariants::BadSriCase& k = c.confirmed ? manifest_.confirmed : manifest_.unconfirmed;
        const u32 e = k.successorNav - 1;  // the patched VOBU's end: its successor follows it
        const dvdtest::NavOracle patched = dvdtest::ReadNav(image_.sector(k.patchedNav));
        ASSERT_EQ(k.patchedNav + patched.dsi.dsi_gi.vobu_ea, e);
        ASSERT_EQ(patched.dsi.vobu_sri.next_vobu, 0x3FFFFFFFu);
        ASSERT_EQ(patched.dsi.sml_pbi.category & 0x4000, 0);
        const std::vector<u32> navs = image_.navPacks(k.cell.first, k.cell.last);
        ASSERT_GE(navs.size(), 3u);

        log_.clear();
        DriveClearReadLog();
        const std::vector<Message> all = PlayToEnd({k.cell.first, k.cell.last, navs.back()});
        std::vector<u8> expected = image_.sectors(k.cell.first, e);
        if (c.outcome == kRewrite) Append(expected, image_.sectors(e + 2, k.cell.last));
        if (c.outcome == kNextAfterRegion) Append(expected, image_.sectors(e + 1, k.cell.last));
        EXPECT_EQ(JoinedData(all), expected);
        EXPECT_TRUE(dvdtest::ReadsOutside(k.cell.first, k.cell.last).empty());
        const bool repaired = c.outcome != kNextAfterRegion;
        EXPECT_EQ(log_.contains("\nBAD_SRI: running algorithm!\n"), repaired);
        if (repaired) {
            EXPECT_TRUE(Logged(e + 1, 1)) << "the one sector after the VOBU, read on its own";
        }
        EXPECT_EQ(log_.contains("\nBAD_SRI: ulNextSector rewrite!\n"), c.outcome == kRewrite);
        const std::vector<Message> data = DataOf(all);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.back().m.endOfStream, 1u);
        for (const Message& m : data) EXPECT_EQ(m.m.errorFlag, 0u);
    }
}

// ---- "MISAUTHORED": dvd_misauthored.iso -----------------------------------------

class DvdMisauthored : public dvdtest::DvdReaderTest {
protected:
    std::string Disc() override { return FixturePath("dvd_misauthored.iso"); }
    Image image_{FixturePath("dvd_misauthored.iso")};
    const dvdvariants::Misauthored manifest_ = dvdvariants::ReadMisauthored();
};

// One table: the value, the cell played (a workaround cell, or a cell of the
// copy's own length that no per-cell workaround names), and what the command
// then gives: the timing's first byte, start and end (defaults or the NAV
// pack's), whether normal play follows the copy's first next-VOBU entry (which
// skips the second VOBU) or goes on at the sector after the VOBU, and the log
// lines. Every command is the last cell of its VOB, so the timing carries the
// VOB's video end unless the workaround replaces it.
TEST_F(DvdMisauthored, WorkaroundsByValueAndCell) {
    ASSERT_GE(manifest_.copyNavs.size(), 3u);
    ASSERT_EQ(manifest_.skipFrom, 0u);
    ASSERT_EQ(manifest_.skipTo, manifest_.copyNavs[2]);
    auto cellOf = [&](int value, size_t nth) -> Range {
        for (const auto& c : manifest_.cells)
            if (static_cast<int>(c.value) == value && nth-- == 0) return c.cell;
        ADD_FAILURE() << "no cell " << value;
        return {};
    };
    const u32 at = cellOf(9, 0).first;
    const Range copyOnly{at, at + manifest_.copySectors - 1};
    const std::string detected = "+++++++++ dataRetrieve(): Detected ";
    const std::string defaults = "\nMisauthored navpack ptm:  using default values\n";
    const std::string nextLine = "\nMisauthored VOBU_SRI: set next sector to end of this vobu\n";

    struct Case {
        const char* value;
        Range cell;
        u8 firstCode;
        bool defaultTimes;
        bool nextAfterRegion;
        std::string line;  // empty: no workaround line
    };
    const Case cases[] = {
        {"9", cellOf(9, 0), 0xFF, false, false,
         detected + "misauthored clip on HQV Benchmark DVD +++++++++\n"},
        {"15", cellOf(15, 0), 0xFF, false, false,
         detected + "misauthored clip on LVP00.06 FLLC DVD +++++++++\n"},
        {"20", cellOf(20, 0), 0xFF, false, false, detected + "misauthored clip on NF200 PAL DVD +++++++++\n"},
        {"21", cellOf(21, 0), 0xFE, false, false, detected + "Chapter 19 on GENESIS TEST DVD +++++++++\n"},
        {"21", cellOf(21, 1), 0xFF, false, false, detected + "Chapter 20 on GENESIS TEST DVD +++++++++\n"},
        {"25", cellOf(25, 0), 1, true, true, defaults},
        {"25", cellOf(25, 1), 1, true, true, defaults},
        {"25", cellOf(25, 2), 1, true, true, defaults},
        {"25", cellOf(25, 3), 1, true, true, defaults},
        {"46", copyOnly, 1, false, true, ""},
        // The per-cell values do nothing elsewhere, nor on another value's cell.
        {"9", copyOnly, 1, false, false, ""},
        {"25", cellOf(9, 0), 1, false, false, ""},
        {"21", cellOf(15, 0), 1, false, false, ""},
        {nullptr, cellOf(25, 0), 1, false, false, ""},
    };
    const u32 secondVobu = manifest_.copyNavs[1];
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << "MISAUTHORED " << (c.value ? c.value : "unset") << ", cell "
                                          << std::hex << c.cell.first << "-" << c.cell.last);
        const MisauthoredValue env(c.value);
        log_.clear();
        DriveClearReadLog();
        const u32 lastNav = c.cell.first + manifest_.copyNavs.back();
        const std::vector<Message> all = PlayToEnd({c.cell.first, c.cell.last, lastNav, 2, 0, 0, 1});

        const std::vector<Message> timings = InfoOf(all, kInfoTimingInformation);
        ASSERT_EQ(timings.size(), 1u);
        const tagDR_TIMING_INFO t = timings[0].timing();
        EXPECT_EQ(t.firstCode, c.firstCode);
        EXPECT_EQ(t.secondCode, 1);
        const dvdtest::NavOracle nav = dvdtest::ReadNav(image_.sector(c.cell.first));
        const u32 start = std::min(nav.dsi.dsi_gi.nv_pck_scr / 2, nav.pci.pci_gi.vobu_s_ptm / 2);
        ASSERT_GE(nav.dsi.sml_pbi.vob_v_e_e_ptm / 2, start);
        EXPECT_EQ(t.start, c.defaultTimes ? 0u : start);
        EXPECT_EQ(t.end, c.defaultTimes ? 0xFFFFFFFFu : nav.dsi.sml_pbi.vob_v_e_e_ptm / 2);

        // The copy as played: whole, or without its second VOBU.
        const u32 copyLast = c.cell.first + manifest_.copySectors - 1;
        std::vector<u8> expected;
        if (c.nextAfterRegion) {
            expected = image_.sectors(c.cell.first, copyLast);
        } else {
            expected = image_.sectors(c.cell.first, c.cell.first + secondVobu - 1);
            Append(expected, image_.sectors(c.cell.first + manifest_.skipTo, copyLast));
        }
        EXPECT_EQ(JoinedData(all), expected);
        EXPECT_TRUE(dvdtest::ReadsOutside(c.cell.first, c.cell.last).empty());
        const std::vector<Message> data = DataOf(all);
        ASSERT_FALSE(data.empty());
        EXPECT_EQ(data.back().m.endOfStream, 1u);

        if (!c.line.empty()) {
            EXPECT_TRUE(log_.contains(c.line)) << log_.text();
        }
        EXPECT_EQ(log_.contains("Detected"), c.line.rfind(detected, 0) == 0);
        EXPECT_EQ(log_.contains(defaults), c.defaultTimes);
        // 25 says so once per VOBU that has a next one; 46 goes on silently.
        EXPECT_EQ(log_.contains(nextLine), c.defaultTimes);
    }
}

}  // namespace
