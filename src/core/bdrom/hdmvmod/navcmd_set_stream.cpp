// SetStream and its stereoscopic twin SetStreamSS: primary audio, subtitle
// and its display, IG stream and angle, each change a call of its own under
// the playback-control semaphore. A change that playback control refuses is
// logged and passed over; a field that cannot be read ends the command, and
// what was changed before it stays.
#include "core/bdrom/hdmvmod/navcmd_fields.h"
#include "core/bdrom/hdmvmod/navcmd_handlers.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl.h"
#include "util/log.h"

namespace {

using navcmd::Bit;
using navcmd::UnderPlayCtrlSemaphore;

// A flagged stream field: its number cut to `keep` bits and changed under the
// semaphore.
bool ApplyStream(const char* name, navcmd::FieldMode mode, u32 operand, navcmd::FieldBits bits, u32 keep,
                 const char* what, int (*change)(u32)) {
    return navcmd::ChangeStream(name, mode, operand, bits, what, [&](u32 number) {
        return UnderPlayCtrlSemaphore([&] { return change(number & keep); });
    });
}

i32 SetStream(const char* name, const tagMVOBJ_NAV_COMMAND& cmd) {
    const u32 dst = cmd.destination;
    const u32 src = cmd.source;
    const navcmd::FieldMode dstMode = navcmd::DstMode(cmd);
    const navcmd::FieldMode srcMode = navcmd::SrcMode(cmd);
    if (Bit(dst, 31) && !ApplyStream(name, dstMode, dst, navcmd::kHighStream, 0xFF, "audio", PlayCtrlAudioChange))
        return -1;
    if (Bit(dst, 15) && !ApplyStream(name, dstMode, dst, navcmd::kLow12, 0xFFF, "subtitle", PlayCtrlSubtitleChange))
        return -1;
    (void)UnderPlayCtrlSemaphore(Bit(dst, 14) ? PlayCtrlSubtitleDisplayOn : PlayCtrlSubtitleDisplayOff);
    if (Bit(src, 31) && !ApplyStream(name, srcMode, src, navcmd::kHighStream, 0xFFFFFFFF, "IG", PlayCtrlIGChange))
        return -1;
    if (Bit(src, 15) && !ApplyStream(name, srcMode, src, navcmd::kLow8, 0xFFFFFFFF, "angle", PlayCtrlAngleChange))
        return -1;
    return 0;
}

}  // namespace

i32 NavCmdSetStream(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32*) {
    if (const int r = navcmd::CheckHandleAndCommand(__func__, h, cmd); r != 0) return r;
    return SetStream(__func__, *cmd);
}

i32 NavCmdSetStreamSS(tagCMDPROC_HANDLE* h, const tagMVOBJ_NAV_COMMAND* cmd, u32* status) {
    if (const int r = navcmd::CheckHandleAndCommand(__func__, h, cmd); r != 0) return r;
    // Only while the output is stereoscopic (PSR 22 bit 0); otherwise the
    // command does nothing at all, not even its SetStream part.
    u32 psr22 = 0;
    if (PlayCtrlGetPSR(22, &psr22) != 0 || !Bit(psr22, 0)) return 0;
    if (NavCmdSetStream(h, cmd, status) != 0) {
        AppLog("%s: Error calling NavCmdSetStream!\n", __func__);
        return -3;
    }
    if (!Bit(cmd->destination, 15)) return 0;
    // The alignment sits in bits 13-12: of the operand word itself, or of the
    // GPR the subtitle field names.
    u32 value = 0;
    if (!navcmd::ReadField(navcmd::DstMode(*cmd), cmd->destination, navcmd::kWholeWord, &value)) {
        AppLog("%s: Failed to get GPR value!\n", __func__);
        return -1;
    }
    const u32 alignment = value >> 12 & 3;
    if (UnderPlayCtrlSemaphore([&] { return PlayCtrlSetAlignedSubtitle(alignment); }) != 0) {
        AppLog("%s: Failed to change ST alignment\n", __func__);
        return -1;
    }
    return 0;
}
