// The update's archive walk over a downloaded buffer: whatever the bytes, the
// walk enters at most ten members, each lying wholly within the bytes
// received, or refuses the archive. Byte 0 picks how much room the buffer
// has beyond the bytes received (the walk must never look there).
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/update/update_app_internal.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1) return 0;
    const std::size_t room = data[0] * 16u;
    std::vector<u8> buffer(data + 1, data + size);
    // Room the transfer never filled: a walk that reads it trips the checks below.
    buffer.resize(buffer.size() + room, 0xA5);
    UpdateAppHandle h;
    h.downloadBuffer = buffer.data();
    h.downloadCapacity = static_cast<u32>(buffer.size());
    h.downloadFill = static_cast<u32>(size - 1);
    const i32 result = update::UpdateAppNetworkMapDownloadBuffer(&h);
    Check(result == 0 || result == -15 || result == -3);
    Check(h.fileList.count <= UPE_MAX_FILES);
    for (u32 i = 0; i < h.fileList.count; ++i) {
        const UpdateAppFileEntry& e = h.fileList.entries[i];
        Check(e.kind == UPE_FILE_MEMORY);
        Check(std::memchr(e.name, '\0', sizeof e.name) != nullptr);
        Check(e.data >= buffer.data() && e.size <= h.downloadFill &&
              static_cast<std::size_t>(e.data - buffer.data()) <= h.downloadFill - e.size);
    }
    // The octal reader over the same bytes, field by field.
    for (std::size_t at = 1; at + 12 <= size && at < 1 + 4 * 512; at += 12) {
        const i64 value = update::UpdateAppGetOctal(reinterpret_cast<const char*>(data + at), 12);
        Check(value >= -1 && value < (i64{1} << 36));
    }
    h.downloadBuffer = nullptr;
    return 0;
}
