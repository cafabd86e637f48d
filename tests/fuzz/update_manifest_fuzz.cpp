// The flashing service's manifest reader on arbitrary bytes. A manifest it
// accepts must hold to the rules the service then relies on: the signature
// covers everything before its line and nothing after it, one to eight
// images with bounded, relative names, distinct partitions and 32-bit sizes.
#include <cstddef>
#include <cstdint>
#include <set>
#include <string>

#include "flash/upe.h"
#include "flash/upe_control.h"
#include "quiet_log.h"

namespace {

void Check(bool holds) {
    if (!holds) __builtin_trap();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::SilenceLog();
    standin::upe::Manifest m;
    if (!standin::upe::ParseManifest(data, size, m)) return 0;
    Check(m.signedLength > 0 && m.signedLength + 139 == size);  // "signature " + 128 digits + a line end
    Check(std::string(reinterpret_cast<const char*>(data) + m.signedLength, 10) == "signature ");
    Check(!m.device.empty() && m.device.size() <= 63 && !m.version.empty() && m.version.size() <= 63);
    Check(m.date.size() == 10);
    Check(!m.images.empty() && m.images.size() <= UPE_MAX_IMAGES);
    std::set<std::string> partitions;
    for (const auto& image : m.images) {
        Check(partitions.insert(image.partition).second);
        Check(!image.file.empty() && image.file.size() <= 99 && image.file[0] != '/');
        const std::string& f = image.file;
        Check(f != ".." && f.rfind("../", 0) != 0 && f.find("/../") == std::string::npos &&
              (f.size() < 3 || f.compare(f.size() - 3, 3, "/..") != 0));
        Check(image.size <= 0xFFFFFFFFull);
    }
    return 0;
}
