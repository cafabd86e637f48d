#include "core/metanav/adapters/medianav_music.h"

#include <limits>

#include "util/log.h"

namespace {

constexpr u32 kLastCommonSetting = NAVSET_PBC_MODE;

// Both navigators of media files read the first low-bit-rate stream.
cStream* ReaderStream() { return cMediaNav::m_DataStreamLowBitrate[0].stream; }

}  // namespace

cMediaNav_Music::cMediaNav_Music(void* loader_, void* dr_, void* pe_, void* playlist)
    : cMediaNav(loader_, dr_, pe_), app_(loader_, dr_, pe_, ReaderStream(), playlist) {
    // The pointer's low 32 bits: the line keeps the form the host's logs know.
    AppLog("cMediaNav_Music: playlist 0x%08x\n", static_cast<unsigned>(reinterpret_cast<uintptr_t>(playlist)));
}

u32 cMediaNav_Music::NavStart() {
    if (app_.start() != 0) {
        AppLog("cMediaNav_Music::NavStart --Failed");
        return 1;
    }
    started_ = 1;
    return 0;
}

u32 cMediaNav_Music::NavStop() {
    started_ = 0;
    if (app_.stop() != 0) {
        AppLog("cMediaNav_Music::NavStop --Failed");
        return 1;
    }
    return 0;
}

u32 cMediaNav_Music::NavCommandHandler(ZEBU_COMMAND command, uintptr_t parameter) {
    if (started_.load() == 0) return NAVGET_NOT_STARTED;
    AppLog("cMediaNav_Music::NavCommandHandler processing=%d \n", static_cast<int>(command));
    // A parameter beyond 32 bits is kept at the largest value, which every
    // command refuses, rather than cut into one it might take.
    const u32 word = static_cast<u32>(std::min<uintptr_t>(parameter, std::numeric_limits<u32>::max()));
    return app_.command(command, word) != 0 ? 1 : 0;
}

u32 cMediaNav_Music::NavSet(_tagNAVSET id, u32, void*) {
    if (started_.load() == 0) return NAVGET_NOT_STARTED;
    const bool accepted = (id >= NAVSET_MENU_LANGUAGE && id <= kLastCommonSetting) || id == NAVSET_NETWORK_ACCESS;
    if (!accepted) AppLog("cMediaNav_Music::NavSet cmd=%d UNKNOWN\n", static_cast<int>(id));
    return 0;
}

cMediaNav* cMediaNav_Music::Make(const MetaNavAdapterArgs& args) {
    return new cMediaNav_Music(args.loader, args.dr, args.pe, args.location);
}
