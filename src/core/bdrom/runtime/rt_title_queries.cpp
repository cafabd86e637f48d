// The runtime services' questions about the index database's titles: how
// many, of which type, the BD-J object name of one, and the title started
// last.
#include <cstdlib>
#include <cstring>

#include "core/bdrom/indexdb/indexdb.h"
#include "core/bdrom/modmgr/manager/modmgr.h"
#include "core/bdrom/runtime/rt_services.h"

namespace {

// The index record of a title number: 0 the Top Menu, 0xFFFF (also as
// 0xFFFFFFFF) First Playback, else the title of the low 16 bits.
const tagINDEX_OBJECT_db* TitleRecord(int title) {
    const u32 number = static_cast<u32>(title);
    if (number == 0) return IndexGetTopMenu();
    if (number == 0xFFFF || number == 0xFFFFFFFF) return IndexGetFirstPlayback();
    return IndexGetTitle(static_cast<u16>(number & 0xFFFF));
}

}  // namespace

int RT_GetPrevTitleNumber(void) { return static_cast<int>(ModMgrGetPrevTitleNumber()); }

int RT_DBGetTitleNumber(void) {
    const u16* count = IndexGetNumberOfTitles();
    return count ? *count : 0;
}

int RT_DBGetTitleType(int title) {
    const tagINDEX_OBJECT_db* record = TitleRecord(title);
    if (!record || record->playback_type > 1) return -1;
    switch (record->object_type) {
        case INDEX_OBJECT_HDMV:
            return static_cast<int>(record->playback_type);
        case INDEX_OBJECT_BDJ:
            return 2 + static_cast<int>(record->playback_type);
        default:
            return -1;
    }
}

int RT_DBGetBDJOName(int title) {
    const tagINDEX_OBJECT_db* record = TitleRecord(title);
    if (!record || record->object_type != INDEX_OBJECT_BDJ) return -1;
    char name[sizeof record->bdjo_name + 1] = {};
    std::memcpy(name, record->bdjo_name, sizeof record->bdjo_name);
    return std::atoi(name);
}
