// The recording doubles of igctl_doubles.h.
#include "igctl_doubles.h"

#include "core/bdrom/playctrl/engine/pbc_commands.h"
#include "pe/pe_iconfig/windows/pe_iconfig_planes.h"
#include "pe/pe_iconfig/display/pe_iconfig_video.h"
#include "pe/pe_istreamctrl_interface/pe_istreamctrl_interface.h"

namespace igdoubles {
namespace {
// Stands in for the functions that the graphics control code calls, storing their arguments and
// returning answers scripted by the test. Each sending call goes into its own typed list or the
// shared call list, which keeps the order across kinds. All of it is global, so Reset must run
// between tests.
Script gScript;
std::vector<IgRecord> gIg;
std::vector<SubtitleChange> gSubtitles;
std::vector<std::string> gCalls;
}  // namespace

Script& script() { return gScript; }
std::vector<IgRecord>& igRecords() { return gIg; }
std::vector<SubtitleChange>& subtitleChanges() { return gSubtitles; }
std::vector<std::string>& calls() { return gCalls; }
void Reset() {
    // Back to the defaults, where each double answers 0.
    gScript = {};
    gIg.clear();
    gSubtitles.clear();
    gCalls.clear();
}

}  // namespace igdoubles

using namespace igdoubles;

extern "C" i32 PEiStreamCtrlSendIGCmd(void*, const PEStreamCtrlIgCommand* command) {
    // Recorded before the scripted answer is returned, so a command that is made to fail still
    // appears in the list.
    gIg.push_back({command->command, command->argument, command->argument2, command->flag});
    gCalls.push_back("IG " + std::to_string(command->command));
    return gScript.igResult;
}

u32 PEiConfigureGetSSMode(void*, u8* mode) {
    *mode = gScript.ssMode;
    return 0;
}

u32 PEiConfigureSetSSConfiguration(void*, tag_PE_PRESENTATION_PLANE plane, const tag_PE_SS_CONFIG*) {
    // Only the plane is kept; the configuration itself is ignored.
    gCalls.push_back("SSConfig " + std::to_string(plane));
    return gScript.ssConfigResult;
}

int PbcAvPresSubtitleChange(tagPBC_HANDLE*, PbcParam stream, PbcParam alignment, PbcParam force) {
    gSubtitles.push_back({stream, alignment, force});
    gCalls.push_back("Subtitle " + std::to_string(stream));
    return gScript.subtitleResult;
}
