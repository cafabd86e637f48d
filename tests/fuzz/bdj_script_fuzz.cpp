// The BD-J stand-in's script parser on arbitrary script text. Byte 0 bit 0
// gives the script a folder (so that rt steps may name plain files); the
// rest is the text. A script is refused whole, with the line named and no
// step kept, or every step is one the runner can take: a call reaches only a
// playback-control name with at most kMaxArgs arguments, an rt step names a
// plain file only beside a folder.
#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "bdj/bdj_control.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    if (size < 1) return 0;
    using standin::bdj::Step;
    const std::string folder = data[0] & 1 ? "/scripts" : "";
    const std::string text(reinterpret_cast<const char*>(data + 1), size - 1);
    std::vector<Step> steps(1);
    std::string error;
    if (!standin::bdj::ParseScript(text, steps, error, folder)) {
        Check(steps.empty() && error.compare(0, 5, "line ") == 0);
        return 0;
    }
    for (const Step& s : steps) {
        switch (s.kind) {
            case Step::Call:
                Check(standin::bdj::CallableName(s.name) && s.args.size() <= standin::bdj::kMaxArgs);
                break;
            case Step::Rt:
                Check(s.name.compare(0, 3, "RT_") == 0 && s.folder == folder);
                break;
            case Step::WaitEvent:
            case Step::Sleep:
                break;
            case Step::Callback:
                Check(s.wait <= 1);
                break;
            default:
                Check(false);
        }
    }
    return 0;
}
