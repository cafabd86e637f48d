// The update command file's decryption and padding: the first 16 bytes are
// the key, the rest the file as it lies in memory (byte 16 bit 0 clear) or
// on a medium (set: written to a scratch file first). Whatever the bytes, a
// success hands over at least 20 bytes and no more than the file held, and a
// failure hands over nothing.
#include <unistd.h>

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "core/update/update_app_internal.h"
#include "decoder/bdvd_crypto.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 17) return 0;
    const u8* key = data;
    const bool onMedium = data[16] & 1;
    const std::vector<u8> file(data + 17, data + size);
    UpdateAppFileList list{};
    list.count = 1;
    UpdateAppFileEntry& e = list.entries[0];
    static const std::string scratch = "/tmp/update_command_file_fuzz_" + std::to_string(getpid()) + ".dat";
    if (onMedium) {
        e.kind = UPE_FILE_PATH;
        FILE* f = std::fopen(scratch.c_str(), "wb");
        if (!f) return 0;
        if (!file.empty()) std::fwrite(file.data(), 1, file.size(), f);
        std::fclose(f);
        std::snprintf(e.name, sizeof e.name, "%s", scratch.c_str());
    } else {
        e.kind = UPE_FILE_MEMORY;
        std::snprintf(e.name, sizeof e.name, "product_software_update.dat");
        e.data = file.data();
        e.size = static_cast<u32>(file.size());
    }
    u8* out = nullptr;
    u32 length = 0;
    u32 allocated = 0;
    const i32 r = update::UpdateAppGetDecryptedUpdateCommandFile(key, &out, &length, &allocated, &list);
    if (onMedium) std::remove(scratch.c_str());
    if (r == 0) {
        Check(out != nullptr && length >= 20 && length <= file.size() && allocated == 2 * file.size());
        bdvd_crypto_alloc_free(out);
    } else {
        Check(out == nullptr && length == 0);
        Check(r == 101 || r == 106 || r == 13);
    }
    return 0;
}
