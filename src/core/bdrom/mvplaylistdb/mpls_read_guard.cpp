// The playlist reading guard: the database's own semaphore, taken recursively
// per thread, so that a reader on another thread can look a record up and use
// it while no load frees the tables under it.
#include "core/bdrom/mvplaylistdb/mpls_internal.h"
#include "os/os.h"

namespace {

// How deep this thread holds the guard, and the semaphore its outermost take
// got (0: none, as when no database existed or it was deleted meanwhile).
thread_local u32 t_depth = 0;
thread_local u32 t_held = 0;

}  // namespace

void mplsReadBegin(const char* file, int line) {
    if (t_depth++ > 0) return;
    const tagMPLS_HANDLE* handle = hMPLS;
    if (!handle) return;
    const u32 semaphore = handle->semaphore;
    if (OS_SemTakeTrack(semaphore, -1, file, line) == 0) t_held = semaphore;
}

void mplsReadEnd() {
    if (t_depth == 0 || --t_depth > 0) return;
    if (t_held != 0) OS_SemGive(t_held);
    t_held = 0;
}

void MPLSReadBegin(void) { mplsReadBegin(__FILE__, __LINE__); }

void MPLSReadEnd(void) { mplsReadEnd(); }

MplsReading::MplsReading(const char* file, int line) { mplsReadBegin(file, line); }

MplsReading::~MplsReading() { mplsReadEnd(); }
