// The DLNA stack stand-in's DIDL-Lite reader on arbitrary text, as a server's
// Browse answer would bring it; every field it keeps is then read as the
// calls read them.
#include <cstdint>
#include <string_view>

#include "dlna/didl_parse.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    standin::dlna::DidlDocument doc;
    if (standin::dlna::ParseDidl(std::string_view(reinterpret_cast<const char*>(data), size), doc) != 0) {
        if (!doc.entries.empty()) __builtin_trap();
        return 0;
    }
    if (doc.entries.size() > standin::dlna::kMaxDidlEntries) __builtin_trap();
    std::size_t sum = 0;
    for (const auto& e : doc.entries) {
        sum += standin::dlna::DidlNumber(e.childCount).value_or(0);
        for (const auto& r : e.resources) sum += standin::dlna::DidlNumber(r.size).value_or(0) + r.uri.size();
    }
    return sum == 1 ? 1 : 0;
}
