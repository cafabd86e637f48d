// Sound inspection calls that are not built yet.
#include "periph_log.h"
#include "standin_audio.h"

namespace standin::audio {

void SetSoundTap(SoundTap, void*) { PeriphLog("SetSoundTap: not built yet"); }
std::vector<u8> PlayedPcm(u32) {
    PeriphLog("PlayedPcm: not built yet");
    return {};
}
void ClearPlayedPcm() {}

}  // namespace standin::audio
