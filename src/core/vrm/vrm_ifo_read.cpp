// The one path to the management file: every read tries the primary copy and
// falls back to the backup for that read alone.
#include "core/vrm/vrm_ifo_state.h"
#include "util/log.h"

// Shared by every reader here: the open copies, their size and the table pointers sit in
// gIfoState, the loaded image and summaries in gsIfoHandle.
IfoReaderState gIfoState;
IFO_HANDLE gsIfoHandle;

namespace {

// Seeks before each read, so no file position is carried over. A short read counts as a failure.
bool ReadFrom(int which, void* buffer, u32 length, u64 offset) {
    if (!gIfoState.open[which]) return false;
    if (OS_FileSeek(gIfoState.file[which], OS_SEEK_SET, offset) != OS_OK) return false;
    u32 got = 0;
    return OS_FileRead(gIfoState.file[which], buffer, length, &got) == OS_OK && got == length;
}

}  // namespace

extern "C" u32 ifoReadBytes(void* buffer, u32 length, u64 offset) {
    if (ReadFrom(0, buffer, length, offset)) return IFO_OK;
    // Wipes whatever a partial primary read left before the backup is tried.
    std::memset(buffer, 0, length);
    if (!gIfoState.open[1]) {
        AppLog(" ifo Read Failed at %s\t%d \n", __func__, __LINE__);
        return IFO_FAILED;
    }
    if (OS_FileSeek(gIfoState.file[1], OS_SEEK_SET, offset) != OS_OK) {
        AppLog(" ifo Seek Failed at %s\t%d \n", __func__, __LINE__);
        return IFO_FAILED;
    }
    u32 got = 0;
    if (OS_FileRead(gIfoState.file[1], buffer, length, &got) != OS_OK || got != length) {
        AppLog(" ifo Read Failed at %s\t%d \n", __func__, __LINE__);
        return IFO_FAILED;
    }
    return IFO_OK;
}

// Divides instead of multiplying, so a large count cannot overflow. With size 1000, offset 990 and
// records of 7 bytes, 10 / 7 = 1 record fits.
bool ifoFits(u64 offset, u64 count, u64 each) {
    const u64 size = gIfoState.size;
    if (offset > size) return false;
    return each == 0 || count <= (size - offset) / each;
}

// A length of 0 succeeds with an empty vector, whatever the offset.
u32 ifoReadInto(std::vector<u8>& out, u32 length, u64 offset) {
    out.assign(length, 0);
    if (length == 0) return IFO_OK;
    if (!ifoFits(offset, length, 1)) {
        AppLog(" ifo Read Failed at %s\t%d \n", __func__, __LINE__);
        return IFO_FAILED;
    }
    return ifoReadBytes(out.data(), length, offset);
}

// The four start addresses are kept in native order in the image itself.
extern "C" u32 VRM_IFO_VmgiAddr(u32 offset) {
    u32 v = 0;
    // An offset whose four bytes would run past the image yields 0.
    if (offset <= sizeof gsIfoHandle.sVmgi - sizeof v) std::memcpy(&v, gsIfoHandle.sVmgi + offset, sizeof v);
    return v;
}

extern "C" u32 VRM_IFO_IsLoaded(void) { return gIfoState.loaded; }
