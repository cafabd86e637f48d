// The DIDL-Lite reader of the DLNA stack stand-in: a Browse answer's Result
// text as entries. Servers are peers on the network, so the text is read
// with expat without a DTD (no entity of any kind is defined), at most
// kMaxDidlEntries entries are kept, and every field may be absent.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace standin::dlna {

inline constexpr std::size_t kMaxDidlEntries = 65536;
inline constexpr std::size_t kMaxDidlText = 8u << 20;

struct DidlResource {
    std::string uri;  // the element's text, white space kept
    std::optional<std::string> protocolInfo;
    std::optional<std::string> size;
};

struct DidlEntry {
    bool container = false;
    std::optional<std::string> id;
    std::optional<std::string> parentId;
    std::optional<std::string> title;
    std::optional<std::string> cls;
    std::optional<std::string> childCount;
    std::vector<DidlResource> resources;
};

struct DidlDocument {
    std::vector<DidlEntry> entries;
    bool truncated = false;  // entries past kMaxDidlEntries were dropped
};

// 0 with the entries; nonzero for text that is not well-formed XML, has a
// DTD, or is longer than kMaxDidlText (the document is then empty).
int ParseDidl(std::string_view text, DidlDocument& out);

// A childCount or size attribute as a number: decimal digits only, within
// 64 bits; nothing for anything else.
std::optional<unsigned long long> DidlNumber(const std::optional<std::string>& text);

}  // namespace standin::dlna
