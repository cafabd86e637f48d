/*
 * Creates and destroys the one playlist database behind hMPLS, along with the semaphore stored in
 * its handle. A second create, or a delete without a database, is logged and fails.
 */
#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "os/os.h"
#include "util/log.h"

tagMPLS_HANDLE* hMPLS = nullptr;

int MPLSCreate(void) {
    if (hMPLS) {
        AppLog("%s: Database already created!\n", "MPLSCreate");
        return DbCode(DbResult::Fail);
    }
    tagMPLS_HANDLE* handle = nullptr;
    if (!mplsAllocArray(handle, 1)) {
        AppLog("%s: Error allocating local handle!\n", "MPLSCreate");
        return DbCode(DbResult::Fail);
    }
    handle->semaphore = OS_SemBCreate(0, 1);
    // Both 0 and 0xFFFFFFFF count as a failed create.
    if (handle->semaphore == 0 || handle->semaphore == 0xFFFFFFFFu) {
        AppLog("%s: Error creating semaphore!\n", "MPLSCreate");
        mplsFree(handle);
        return DbCode(DbResult::Fail);
    }
    // Published last, so hMPLS never points to a handle without a semaphore.
    hMPLS = handle;
    return DbCode(DbResult::Ok);
}

int MPLSDelete(void) {
    if (!hMPLS) {
        AppLog("%s: Database doesn't exist!\n", "MPLSDelete");
        return DbCode(DbResult::Fail);
    }
    // hMPLS goes null inside the guard, yet the semaphore and the block must still be released
    // after it, hence the local copy.
    tagMPLS_HANDLE* handle = hMPLS;
    {
        // A reader still holding the guard finishes first; one waiting for
        // it is released by the delete and finds no database.
        MplsReading lock{__FILE__, __LINE__};
        mplsUnloadContent(handle->playlist);
        hMPLS = nullptr;
    }
    OS_SemDelete(handle->semaphore);
    mplsFree(handle);
    return DbCode(DbResult::Ok);
}
