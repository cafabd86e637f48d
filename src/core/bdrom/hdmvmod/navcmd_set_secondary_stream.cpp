// SetSecondaryStream: secondary video and its display, picture-in-picture
// metadata processing, secondary audio and its enable flag, the
// picture-in-picture subtitle, its valid flag and the subtitle display. These
// calls take no playback-control semaphore. A refused change is logged and
// passed over; a field that cannot be read ends the command with what was
// changed before it kept.
#include "core/bdrom/hdmvmod/navcmd_fields.h"
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "core/bdrom/playctrl/videopos/playctrl_vpc.h"
#include "util/log.h"

namespace {

using navcmd::Bit;
using navcmd::ChangeStream;

}  // namespace

i32 NavCmdSetSecondaryStream(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    const char* name = __func__;
    if (const int r = navcmd::CheckHandleAndCommand(name, h, cmd); r != 0) return r;
    const u32 dst = cmd->destination;
    const u32 src = cmd->source;
    const navcmd::FieldMode dstMode = navcmd::DstMode(*cmd);
    const navcmd::FieldMode srcMode = navcmd::SrcMode(*cmd);

    if (Bit(dst, 31) &&
        !ChangeStream(name, dstMode, dst, navcmd::kLow8, "secondary video", PlayCtrlSecondaryVideoChange))
        return -1;
    (void)PlayCtrlSecondaryVideoEnableDisable(Bit(dst, 30) ? 1 : 0);
    if (Bit(dst, 23)) {
        // The metadata value has no register form: bits 19-16 of the word,
        // 0 switching processing on.
        const bool on = (dst >> 16 & 0xF) == 0;
        if (PlayCtrlVPCSetPIPMetaDataProcessingOn(on ? 1 : 0) != 0)
            AppLog("%s: Failed to turn PiP Metadata processing %s!\n", name, on ? "on" : "off");
    }
    if (Bit(src, 31) &&
        !ChangeStream(name, srcMode, src, navcmd::kHighStream, "secondary audio", PlayCtrlSecondaryAudioChange))
        return -1;
    (void)PlayCtrlSecondaryAudioEnableDisable(Bit(src, 30) ? 1 : 0);
    if (Bit(src, 15) && !ChangeStream(name, srcMode, src, navcmd::kLow12, "PiP subtitle", PlayCtrlPIPSubtitleChange))
        return -1;
    (void)PlayCtrlPIPSubtitleValid(Bit(src, 13) ? 1 : 0);
    (void)(Bit(src, 14) ? PlayCtrlSubtitleDisplayOn() : PlayCtrlSubtitleDisplayOff());
    return 0;
}
