// The text-subtitle user styles: the style the decoder renders with, kept in
// PSR 12, and how many styles the loaded stream offers.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "core/bdrom/playctrl/registers/pbc_registers.h"
#include "core/bdrom/playctrl/api/playctrl_caller.h"
#include "pe/pe_iconfig/windows/pe_iconfig_subpic.h"
#include "util/log.h"

namespace {

constexpr u32 kPsrUserStyle = 12;

}  // namespace

int PbcAvPresTextSTStyleChange(tagPBC_HANDLE* handle, PbcParam style, PbcParam, PbcParam) {
    if (!handle) {
        AppLog("PbcAvPresTextSTStyleChange: NULL handle!");
        return -2;
    }
    const u32 value = static_cast<u32>(style);
    if (PEiConfigureSetTextSTUserStyle(handle->peHandle, value) != 0) {
        AppLog("PbcAvPresTextSTStyleChange: Failed to set user style!");
        return -1;
    }
    PbcRegisterLock lock{*handle};
    (void)PbcRegSetPSR(kPsrUserStyle, value);
    return 0;
}

int PbcAvPresGetNumTextSTStyles(tagPBC_HANDLE* handle, PbcParam answer, PbcParam, PbcParam) {
    auto* count = reinterpret_cast<u32*>(answer);
    if (!handle) {
        AppLog("PbcAvPresGetNumTextSTStyles: NULL handle!");
        return -2;
    }
    if (!count) {
        AppLog("PbcAvPresGetNumTextSTStyles: NULL pointer!");
        return -2;
    }
    if (PEiConfigureGetTextSTNumberOfUserStyles(handle->peHandle, count) != 0) *count = 0;
    return 0;
}
