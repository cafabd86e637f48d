// The requesters of B-B presentation (the base view shown to both eyes):
// the pop-up menu, trick play and the application. The video and PG planes
// are switched when the first requester comes and when the last one goes.
#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "util/log.h"

namespace {

constexpr tag_PE_PRESENTATION_PLANE kBBPlanes[] = {0, 1};

}  // namespace

int PbcAvPresVideoBB(tagPBC_HANDLE* handle, PbcParam on, PbcParam requesterBits, PbcParam) {
    if (!handle) {
        AppLog("%s: NULL pointer\n", "PbcAvPresVideoBB");
        return -1;
    }
    u8 ssMode = 0;
    if (PEiConfigureGetSSMode(handle->peHandle, &ssMode) != 0) {
        AppLog("%s: failed to get SS mode!\n", "PbcAvPresVideoBB");
        return -1;
    }
    // The presentation engine's callback withdraws trick play's request on
    // its own task while the engine task adds and withdraws others: the set
    // changes in one atomic step, and a refused switch takes back only what
    // this call changed.
    const u8 bits = static_cast<u8>(requesterBits);
    const bool adding = on && ssMode;
    const u8 before =
        adding ? handle->videoBBFlags.fetch_or(bits) : handle->videoBBFlags.fetch_and(static_cast<u8>(~bits));
    const u8 after = adding ? static_cast<u8>(before | bits) : static_cast<u8>(before & ~bits);
    const bool begins = before == 0 && after != 0;
    const bool ends = before != 0 && after == 0;
    if (begins || ends) {
        // Chosen by the change of the set, not by the request: an "on" asked
        // for while the output is flat removes its requester, and the last
        // one leaving must end B-B.
        const tag_PE_SS_CONFIG config{begins ? 0u : 1u, static_cast<u8>(begins ? 1 : 0), 0, 0};
        for (tag_PE_PRESENTATION_PLANE plane : kBBPlanes) {
            if (PEiConfigureSetSSConfiguration(handle->peHandle, plane, &config) != 0) {
                AppLog("%s: Failed to set SS configuration\n", "PbcAvPresVideoBB");
                if (adding)
                    handle->videoBBFlags.fetch_and(static_cast<u8>(~(bits & ~before)));
                else
                    handle->videoBBFlags.fetch_or(static_cast<u8>(bits & before));
                return -1;
            }
        }
    }
    return 0;
}
