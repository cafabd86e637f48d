// The runtime services of an application's own sounds: an image in the
// sound.bdmv layout made into an LPCM buffer the mixer can play, and the
// buffer's lock, unlock and release.
#include <cstring>
#include <span>

#include "core/bdrom/runtime/rt_internal.h"
#include "core/bdrom/runtime/rt_services.h"
#include "core/bdrom/sounddb/sounddb.h"
#include "pe/pe_iconfig/audio/pe_iconfig_lpcm.h"
#include "util/log.h"

namespace {

// The parse record of one call: concurrent calls never share one.
class Parsed {
public:
    ~Parsed() { SOUNDDBParsedFree(&record_); }
    tagSOUNDDB_db* get() { return &record_; }

private:
    tagSOUNDDB_db record_{};
};

tagLPCM_BUFFER* BufferOf(unsigned char* object) { return reinterpret_cast<tagLPCM_BUFFER*>(object); }

// The engine for a buffer service; null (logged with `function`) for a null
// buffer or without an engine.
void* BufferEngine(const char* function, const unsigned char* object) {
    if (!object) {
        AppLog("%s: Invalid soundBufferObject handle", function);
        return nullptr;
    }
    return rt::PeHandle(function);
}

}  // namespace

void RT_ParseLPCM(unsigned char* image, unsigned char** object, unsigned long* size, int* channels,
                  unsigned long imageLength) {
    static const char* const kName = "RT_ParseLPCM";
    if (!object || !size || !channels) {
        AppLog("%s: null output pointer", kName);
        return;
    }
    void* pe = rt::PeHandle(kName);
    if (!pe) return;
    Parsed parsed;
    // The image's own offsets are held against its length before anything of
    // it is read or copied.
    if (!image || SOUNDDBParseFromBytes(std::span<u8>(image, imageLength), parsed.get()) != 0) {
        AppLog("%s: LPCM buffer does not conform to sound.bdmv syntax !", kName);
        return;
    }
    u8 info[3] = {};
    if (SOUNDDBGetParsedSoundInfo(parsed.get(), 0, info) != 0) {
        AppLog("%s: could not get sound attributes !", kName);
        return;
    }
    *channels = info[0] == 1 ? 1 : 2;
    u8* samples = nullptr;
    u32 length = 0;
    if (SOUNDDBGetParsedSoundData(parsed.get(), 0, &samples, &length) != 0) {
        AppLog("%s: could not get sound data !", kName);
        return;
    }
    *size = length;
    tagLPCM_BUFFER* buffer = PEiAllocateLPCMBuffer(pe, length);
    if (!buffer) {
        AppLog("%s: could not allocate LPCM buffer object !", kName);
        *object = nullptr;
        return;
    }
    if (!buffer->dataAddress) {
        AppLog("%s: could not allocate LPCM buffer from DirectFB or System !", kName);
        PEiFreeLPCMBuffer(pe, buffer);
        *object = nullptr;
        return;
    }
    std::memcpy(buffer->dataAddress, samples, length);
    *object = reinterpret_cast<unsigned char*>(buffer);
}

void RT_LockRefreshSoundBuffer(unsigned char* object) {
    if (void* pe = BufferEngine("RT_LockRefreshSoundBuffer", object)) PEiLockRefreshLPCMBuffer(pe, BufferOf(object));
}

void RT_UnlockSoundBuffer(unsigned char* object) {
    if (void* pe = BufferEngine("RT_UnlockSoundBuffer", object)) (void)PEiUnlockLPCMBuffer(pe, BufferOf(object));
}

void RT_FreeSoundBuffer(unsigned char* object) {
    if (!object) return;
    if (void* pe = rt::PeHandle("RT_FreeSoundBuffer")) PEiFreeLPCMBuffer(pe, BufferOf(object));
}
