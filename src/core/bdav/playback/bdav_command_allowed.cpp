// Which commands a playlist without EP maps refuses: every jump and every
// trick rate, since its clips cannot be entered at an arbitrary point.
#include "core/bdav/playback/bdav_clip.h"
#include "core/bdav/playback/bdav_command.h"
#include "core/bdav/playback/bdav_manager.h"
#include "core/media/media_log.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace {

constexpr char kSource[] = "src/core/bdav/playback/bdav_command_allowed";

// The caller passes its own line, so the log points to the command that was refused.
BDAVClipManager* ClipManager(unsigned int line) {
    BDAVClipManager* clips = BDAVManager::Instance()->GetClipManager();
    if (clips == nullptr) MediaLog(kSource, line, "Failed to interface to clip manager");
    return clips;
}

}  // namespace

bool BDAVSetRateCommand::IsAllowed() {
    BDAVClipManager* clips = ClipManager(__LINE__);
    if (clips == nullptr) return false;
    const bool backward = rate_ < 0;
    // Negating after the cast to unsigned keeps the lowest int defined: -2 gives 2, and
    // -2147483648 gives 2147483648.
    const u32 magnitude = backward ? 0u - static_cast<u32>(rate_) : static_cast<u32>(rate_);
    _tagPE_ISTREAMCTRL_PLAYRATE record{};
    if (PEiStreamCtrlConfigPlayRateParam(BDAVManager::Instance()->GetPE(), magnitude, backward ? 1 : 0,
                                         &record) != 0) {
        MediaLog(kSource, __LINE__, "Failed to get PE rate");
        return false;
    }
    // A rate the engine does not flag as trick play passes on any playlist; the EP maps are asked
    // for only when the flag is set.
    return record.trickFlag == 0 || clips->IsEPMapAvailable() != 0;
}

// A missing clip manager refuses the jump, as does an EP-map check that cannot read the playlist.
bool BDAVLinkCommand::IsAllowed() {
    BDAVClipManager* clips = ClipManager(__LINE__);
    return clips != nullptr && clips->IsEPMapAvailable() != 0;
}
