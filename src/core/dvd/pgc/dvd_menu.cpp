#include "core/dvd/pgc/dvd_menu.h"

#include <algorithm>

#include "core/dvd/vm/dvd_cmd_internal.h"
#include "core/dvd/ifo/dvd_pgci.h"
#include "core/dvd/vm/dvd_regs.h"
#include "core/dvd/ifo/dvd_vtsi.h"
#include "core/dvd/task/nav_task.h"
#include "core/dvd/pgc/pgc_play.h"
#include "usrapi/usrapi.h"
#include "util/log.h"

using namespace dvd_cmd_detail;

namespace {

constexpr const char* kMenuPath = "src/core/dvd/dvd_menu";

// The first unit in the menu language SPRM 0 or for any language; unit 0
// when none matches.
u16 menu_lang_unit(const PGCI_UTI& table, const LU_SRP* units) {
    const u32 count = std::min<u32>(table.number_of_lang_units, kMaxLangUnits);
    for (u32 u = 0; u < count; ++u) {
        const u16 code = static_cast<u16>(units[u].lang_code[0] << 8 | units[u].lang_code[1]);
        if (code == get_sprm(0) || code == 0xFFFF) return static_cast<u16>(u);
    }
    return 0;
}

// Loads the title set vtsn for its menus; 0, or 1 when it cannot be loaded.
int load_menu_title_set(u8 vtsn, u16 vts_ttn) {
    u16 ttn = find_title(vtsn, vts_ttn);
    if (ttn == 0) {
        AppLog("**** ERROR RECOVERY - %s(): Using alternate method of searching for the approriate TT_SRP\n",
               "dvd_vts_menu");
        for (u32 t = 1; const TT_SRP* title = title_srp(t); ++t) {
            if (title->title_set_number == vtsn) {
                ttn = static_cast<u16>(t);
                break;
            }
        }
        if (ttn == 0) return 1;
    }
    set_sprm(4, ttn);
    next_vts_sa = title_srp(ttn)->title_set_start;
    if (load_vtsi_with_fallback() != 0) {
        next_pgcn = 0;
        if (UsrSendStatusEvent(USR_EVENT_MEDIUM_FORMATS, 0x10000000, 0, 0) != 0)
            AppLog("\nUsrEventHandler FAILURE, %s, %d\n\n", kMenuPath, __LINE__);
        return 1;
    }
    next_vtsn = vtsn;
    return 0;
}

// The first PGC of the unit that is the menu `menu`; 0 when there is none.
u16 find_menu_pgc(u8 menu, u16 unit) {
    if (menu < kMenuRoot || menu > kMenuChapter) {
        AppLog("%s, %d, Invalid menu_id!\n", kMenuPath, __LINE__);
        return 0;
    }
    if (unit >= std::min<u32>(vtsm_pgci_uti.number_of_lang_units, kMaxLangUnits) || !vtsm_pgci_srp[unit])
        return 0;
    if ((vtsm_lu_srp[unit].menu_existence & (0x80 >> (menu - kMenuRoot))) == 0) return 0;
    for (u32 p = 0; p < vtsm_lui[unit].number_of_pgcs; ++p)
        if ((vtsm_pgci_srp[unit][p].category[0] & 0xF) == menu) return static_cast<u16>(p + 1);
    return 0;
}

}  // namespace

int dvd_vts_menu(u8 menu, u8 vtsn, u16 vts_ttn, u16) {
    const bool other_set = vtsn != 0 && vtsn != next_vtsn;
    if (other_set && load_menu_title_set(vtsn, vts_ttn) != 0) return 1;
    const u16 unit = menu_lang_unit(vtsm_pgci_uti, vtsm_lu_srp);
    u16 pgcn = find_menu_pgc(menu, unit);
    if (pgcn == 0) {
        AppLog("%s, %d -- title set %u has no menu %u in language unit %u\n", kMenuPath, __LINE__, next_vtsn,
               menu, unit);
        // The loaded PGC's commands belong to the title set that was replaced:
        // they cannot go on, and no PGC of it is claimed loaded.
        if (!other_set) return kMenuNoTarget;
        next_pgcn = 0;
        return 1;
    }
    lang_index = unit;
    set_time_words(0, 0);
    const int loaded = load_pgc(DOMAIN_VTS_MENU, &pgcn);
    if (loaded == 0)
        next_pgcn = pgcn;
    else if (other_set)
        next_pgcn = 0;
    return loaded == kNoTarget ? kMenuNoTarget : loaded;
}

int dvd_title_menu(u16* pgcn) {
    u16 number = *pgcn != 0 ? *pgcn : 1;
    lang_index = menu_lang_unit(vmgm_pgci_uti, vmgm_lu_srp);
    set_time_words(0, 0);
    const int loaded = load_pgc(DOMAIN_VMG_MENU, &number);
    if (loaded == kNoTarget) return kMenuNoTarget;
    if (loaded != 0) return loaded;
    *pgcn = number;
    return 0;
}
