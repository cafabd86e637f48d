#include <new>

#include "core/bdrom/indexdb/index_internal.h"
#include "os/os.h"
#include "util/log.h"

tagINDEX_HANDLE* hIndex = nullptr;

int IndexCreate(void) {
    if (hIndex) {
        AppLog("IndexCreate: Database already created!");
        return DbCode(DbResult::Fail);
    }
    void* block = OS_MemAlloc(sizeof(tagINDEX_HANDLE));
    if (!block) {
        AppLog("IndexCreate: Failed to create handle!");
        return DbCode(DbResult::Fail);
    }
    // Cleared, so that a getter called before the first load never hands out
    // uninitialised records.
    hIndex = new (block) tagINDEX_HANDLE{};
    return DbCode(DbResult::Ok);
}

int IndexDelete(void) {
    if (!hIndex) {
        AppLog("IndexDelete: Database not created!");
        return DbCode(DbResult::Fail);
    }
    hIndex->~tagINDEX_HANDLE();
    OS_MemFree(hIndex);
    hIndex = nullptr;
    return DbCode(DbResult::Ok);
}

tagINDEX_OBJECT_db* IndexGetFirstPlayback(void) {
    if (!hIndex) {
        AppLog("IndexGetFirstPlayback: Database not created!");
        return nullptr;
    }
    return &hIndex->indexes.FirstPlayback;
}

tagINDEX_OBJECT_db* IndexGetTopMenu(void) {
    if (!hIndex) {
        AppLog("IndexGetTopMenu: Database not created!");
        return nullptr;
    }
    return &hIndex->indexes.TopMenu;
}

tagINDEX_OBJECT_db* IndexGetTitle(u16 n) {
    if (!hIndex) {
        AppLog("IndexGetTitle: Database not created!");
        return nullptr;
    }
    // Title n is element n - 1: title 0 would reach in front of the table.
    if (n == 0 || n > hIndex->indexes.number_of_Titles) {
        AppLog("IndexGetTitle: Invalid title number %d!\n", n);
        return nullptr;
    }
    return &hIndex->indexes.Title[n - 1];
}

u16* IndexGetNumberOfTitles(void) {
    if (!hIndex) {
        AppLog("IndexGetNumberOfTitles: Database not created!");
        return nullptr;
    }
    return &hIndex->indexes.number_of_Titles;
}

int IndexGetAppInfoBDMV(tagAPPINFOBDMV_db** out) {
    if (!hIndex) {
        AppLog("%s(): Database not created!\n", "IndexGetAppInfoBDMV");
        return DbCode(DbResult::NullPointer);
    }
    if (!out) {
        AppLog("IndexGetAppInfoBDMV: NULL pointer!");
        return DbCode(DbResult::NullPointer);
    }
    *out = &hIndex->AppInfoBDMV;
    return DbCode(DbResult::Ok);
}
