/*
 * Keeps a part begun ahead of the item that will fill it: fresh_ is set when the recorder takes a
 * new part and cleared by ItemSeen, which names that part and begins the next.
 */
#include "host_media_evidence.h"

#include <filesystem>
#include <system_error>

#include "decoder/standin_evidence.h"
#include "host_output.h"

namespace {

constexpr const char* kPartPrefix = "part-";

}  // namespace

bool HostMediaEvidence::NextPart() {
    const std::string label = kPartPrefix + std::to_string(parts_ + 1);
    if (!standin::evidence::NextPart(label)) {
        HostError("evidence: cannot begin " + dir_ + "/" + label);
        return false;
    }
    // Counted only after the recorder took the label, so a failed number is used again by the next
    // attempt.
    ++parts_;
    fresh_ = true;
    return true;
}

void HostMediaEvidence::Begin() {
    // A navigation started again before any item played keeps the empty part.
    if (dir_.empty() || fresh_) return;
    (void)NextPart();
}

void HostMediaEvidence::ItemSeen(u32 item) {
    if (dir_.empty() || !fresh_) return;
    HostPrint("item " + std::to_string(item) + " evidence " + dir_ + "/" + kPartPrefix + std::to_string(parts_));
    fresh_ = false;
    (void)NextPart();
}

void HostRemoveEmptyEvidenceParts(const std::string& dir) {
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator(dir, error)) {
        const std::string name = entry.path().filename().string();
        // rfind from position 0 matches only at the name's start.
        if (name.rfind(kPartPrefix, 0) == 0 && entry.is_directory(error) && std::filesystem::is_empty(entry, error))
            std::filesystem::remove(entry.path(), error);
    }
}
