#include <algorithm>

#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/ifo/dvd_pgci_window.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/pgc/pgc_play.h"
#include "util/log.h"

namespace {

constexpr u32 kSprmCountry = 12;
constexpr u32 kSprmParental = 13;
constexpr u16 kAnyCountry = 0x5A5A;  // "ZZ"
constexpr u8 kBlockMiddle = 2;
constexpr u8 kBlockLast = 3;

struct SearchPointers {
    const PGCI_SRP* srp;
    u32 count;
};

SearchPointers domain_pointers(u16 domain) {
    switch (domain) {
        case DOMAIN_VMG_MENU:
            if (lang_index >= std::min<u32>(vmgm_pgci_uti.number_of_lang_units, kMaxLangUnits)) return {};
            return {vmgm_pgci_srp[lang_index], vmgm_lui[lang_index].number_of_pgcs};
        case DOMAIN_VTS_MENU:
            if (lang_index >= std::min<u32>(vtsm_pgci_uti.number_of_lang_units, kMaxLangUnits)) return {};
            return {vtsm_pgci_srp[lang_index], vtsm_lui[lang_index].number_of_pgcs};
        default:
            return {vts_pgci_srp, vts_pgciti.number_of_pgcs};
    }
}

u16 find_country() {
    const u32 countries = std::min<u32>(ptl_maiti.number_of_countries, kPtlSearchPointers);
    if (countries == 0 || ptl_mai_srp[0].country_code == kAnyCountry) return 0;
    for (u32 i = 0; i < countries; ++i)
        if (ptl_mai_srp[i].country_code == sprm[kSprmCountry]) return static_cast<u16>(i);
    return 0;
}

// The mask of the user's level; 0 (nothing passes) where the tables have no
// column for the title set.
u16 level_mask(u16 domain) {
    u32 level = sprm[kSprmParental];
    if (level < 1 || level > kPtlLevels) {
        AppLog("%s: parental level %u outside 1-%u, checked as %u", kPgciLogPath, level, kPtlLevels,
               kPtlLevels);
        level = kPtlLevels;
    }
    const u32 column = domain == DOMAIN_VMG_MENU ? 0 : next_vtsn;
    if (column >= kPtlTitleSets) return 0;
    return ptl_lvli[country_index][level - 1][column];
}

u8 block_mode(const PGCI_SRP& p) { return p.category[1] >> 6; }
u8 block_type(const PGCI_SRP& p) { return p.category[1] >> 4 & 3; }
u16 pgc_mask(const PGCI_SRP& p) { return static_cast<u16>(p.category[2] << 8 | p.category[3]); }

int refuse(u16 domain) {
    parental_prohibit = static_cast<u8>(domain);
    return kParentalRefused;
}

}  // namespace

int check_parental(u16* pgcn) {
    const u16 domain = pgc_domain;
    if (!pgcn || domain < DOMAIN_VMG_MENU || domain > DOMAIN_TITLE) return 0;
    if (vmgi_mat.ptl_mait == 0 || sprm[kSprmParental] == kParentalOff) return 0;
    country_index = find_country();
    const SearchPointers table = domain_pointers(domain);
    // A PGC the tables do not hold is not checked here: its load fails.
    if (!table.srp || *pgcn < 1 || *pgcn > table.count) return 0;
    const u16 mask = level_mask(domain);
    const PGCI_SRP& own = table.srp[*pgcn - 1];
    if (block_type(own) == 0) return pgc_mask(own) & mask ? 0 : refuse(domain);
    // The walk stays inside the asked PGC's block: a later member continues
    // it (a middle or last member of a parental block); a block that ends at
    // the table's end or gives way to another PGC without a passing member or
    // a last member (a malformed table) is refused.
    for (u32 index = *pgcn - 1u; index < table.count; ++index) {
        const PGCI_SRP& member = table.srp[index];
        if (index != *pgcn - 1u && (block_type(member) == 0 || block_mode(member) < kBlockMiddle)) break;
        if (block_mode(member) == kBlockLast || (pgc_mask(member) & mask)) {
            *pgcn = static_cast<u16>(index + 1);
            return 0;
        }
    }
    return refuse(domain);
}
