// The store's life: create, load, unload, delete, and the arena.
#include <cstring>
#include <new>

#include "hdadv_tmapdb/tmap_mgr_internal.h"
#include "os/os.h"
#include "util/log.h"

// Keeps one process-wide store whose maps and tables are cut from a single fixed arena. A load
// cuts the entry, then hands it to tmapLoadFile, which cuts the rest from the same arena; the
// entry counts only once that returns 0. Blocks are not released singly: an unload rewinds the
// arena, and a delete also frees it and the manager. Create must come first, as the other calls
// fail without a store.
tagTMAP_MGR* hTmapMgr = nullptr;

namespace {
// Process-wide, so that a map bound before a delete and a new create is not
// taken for one of the new store.
u32 generations = 0;
}  // namespace

std::size_t tmapinfoRoom() {
    if (!hTmapMgr) return 0;
    const std::size_t at = (hTmapMgr->fill + kTmapAlign - 1) & ~(kTmapAlign - 1);
    // One less than what is left, because tmapinfoGetBuffer refuses a block that would fill the
    // arena exactly.
    return at >= kTmapArenaBytes ? 0 : kTmapArenaBytes - at - 1;
}

void* tmapinfoGetBuffer(std::size_t n) {
    tagTMAP_MGR* mgr = hTmapMgr;
    const std::size_t at = mgr ? (mgr->fill + kTmapAlign - 1) & ~(kTmapAlign - 1) : kTmapArenaBytes;
    // The subtraction runs only once `at` is known to be below the arena size, so it cannot wrap.
    if (!mgr || at >= kTmapArenaBytes || n >= kTmapArenaBytes - at) {
        AppLog("tmapinfoGetBuffer: Out of buffer space!");
        return nullptr;
    }
    u8* block = mgr->arena + at;
    // After an unload the arena is cut again over old data; clearing keeps stale pointers and
    // counts out of new tables.
    std::memset(block, 0, n);
    mgr->fill = at + n;
    return block;
}

int TmapMgrCreate(void) {
    if (hTmapMgr) {
        AppLog("%s: Database already created!\n", __func__);
        return -1;
    }
    void* memory = OS_MemAlloc(sizeof(tagTMAP_MGR));
    if (!memory) {
        AppLog("%s: Failed to create tmapdb handle!\n", __func__);
        return -1;
    }
    hTmapMgr = new (memory) tagTMAP_MGR{};
    hTmapMgr->generation = ++generations;
    hTmapMgr->arena = static_cast<u8*>(OS_MemAlloc(static_cast<u32>(kTmapArenaBytes)));
    if (!hTmapMgr->arena) {
        AppLog("%s: Failed to create buffer!\n", __func__);
        (void)TmapMgrDelete();
        return -1;
    }
    return 0;
}

int TmapMgrLoad(char* fileName, _tagDR_VIDEO_SYSTEM videoSystem) {
    tagTMAP_MGR* mgr = hTmapMgr;
    if (!mgr) {
        AppLog("%s: Database not created!\n", __func__);
        return -1;
    }
    if (!fileName || std::strlen(fileName) >= kTmapNameBytes) {
        AppLog("%s: Invalid file name!\n", __func__);
        return -3;
    }
    if (mgr->count >= kTmapMaxEntries) {
        AppLog("%s: Maximum number of entries already loaded!\n", __func__);
        return -1;
    }
    // The video system is not compared: loading a name again with another one returns 0 and keeps
    // the first.
    for (u32 i = 0; i < mgr->count; ++i)
        if (std::strncmp(mgr->entries[i]->fileName, fileName, kTmapNameBytes) == 0) return 0;
    auto* entry = tmapinfoGetTable<tagTMAP_DATABASE>(1);
    if (!entry) {
        AppLog("%s: Failed to create tmap entry!\n", __func__);
        return -1;
    }
    // Stored before it is counted: a failed load leaves the slot to the next one.
    mgr->entries[mgr->count] = entry;
    std::strcpy(entry->fileName, fileName);
    entry->videoSystem = videoSystem;
    const int rc = tmapLoadFile(*entry);
    // A failed load stays uncounted, so its name can be tried again, but its arena space remains
    // taken until an unload.
    if (rc == 0) ++mgr->count;
    return rc;
}

int TmapMgrUnload(void) {
    tagTMAP_MGR* mgr = hTmapMgr;
    if (!mgr) {
        AppLog("%s: Database not created!\n", __func__);
        return -1;
    }
    mgr->entries.fill(nullptr);
    mgr->count = 0;
    mgr->fill = 0;
    mgr->generation = ++generations;
    return 0;
}

int TmapMgrDelete(void) {
    tagTMAP_MGR* mgr = hTmapMgr;
    if (!mgr) {
        AppLog("%s: Database doesn't exist!\n", __func__);
        return -1;
    }
    if (mgr->arena) (void)TmapMgrUnload();
    OS_MemFree(mgr->arena);
    hTmapMgr = nullptr;
    OS_MemFree(mgr);
    return 0;
}
