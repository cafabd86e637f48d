// An application's sound image (the sound.bdmv layout) made into an LPCM
// buffer by the BD-J runtime with the image's length: whatever the offsets
// say, nothing outside the image is read, and a buffer made holds exactly
// the first sound's samples.
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <vector>

#include "core/bdrom/runtime/rt_services.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "pe/pe_iconfig/audio/pe_iconfig_lpcm.h"
#include "quiet_log.h"

namespace {

// Buffers come from ordinary memory: the allocation only asks for a handle.
int g_engine = 0;

}  // namespace

extern "C" void* ModMgrGetPEHandle(void) { return &g_engine; }

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    // A copy of exactly the input's size, so that a read past it is reported.
    std::vector<unsigned char> image(data, data + size);
    unsigned char* object = nullptr;
    unsigned long samples = 0;
    int channels = 0;
    RT_ParseLPCM(image.empty() ? nullptr : image.data(), &object, &samples, &channels, image.size());
    if (!object) return 0;
    if (channels != 1 && channels != 2) __builtin_trap();
    // The same bytes as the database's own reading of the image.
    tagSOUNDDB_db record{};
    u8* expected = nullptr;
    u32 length = 0;
    if (SOUNDDBParseFromBytes(image, &record) != 0 ||
        SOUNDDBGetParsedSoundData(&record, 0, &expected, &length) != 0 || length != samples)
        __builtin_trap();
    const auto* buffer = reinterpret_cast<const tagLPCM_BUFFER*>(object);
    if (std::memcmp(buffer->dataAddress, expected, length) != 0) __builtin_trap();
    SOUNDDBParsedFree(&record);
    RT_FreeSoundBuffer(object);
    return 0;
}
