// An item's resources: one metadata request to its server, each resource
// classified by its MIME type (and, for JPEGs, its profile or URI extension)
// and ranked by its number text or its profile's size suffix.
#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <cstring>

#include "streaming/dlnareader/dlna_reader.h"
#include "util/log.h"

namespace cds {
namespace {

std::string Lower(std::string text) {
    std::transform(text.begin(), text.end(), text.begin(),
                   [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
    return text;
}

constexpr u32 kMostResources = 65536;

bool Has(const std::string& text, const char* part) { return text.find(part) != std::string::npos; }

struct Code {
    const char* part;
    int code;
};

constexpr Code kMusicCodes[] = {{"mp3", 1}, {"wav", 1}, {"wma", 2}, {"asf", 2}};
constexpr Code kVideoCodes[] = {{"avi", 1},  {"divx", 1}, {"wmv", 2}, {"asf", 2}, {"vob", 3},
                                {"mpeg", 3}, {"mpg", 3},  {"mp4", 4}, {"mkv", 5}, {"matroska", 5}};
constexpr Code kPictureCodes[] = {{"jpeg", 1}, {"jpg", 1}, {"png", 2}, {"gif", 3}};

template <std::size_t N>
int FirstCode(const std::string& text, const Code (&codes)[N]) {
    for (const Code& c : codes)
        if (Has(text, c.part)) return c.code;
    return 0;
}

// The text after the URI's last '.', to its end (a query belongs to it).
bool Extension(const std::string& uri, std::string& extension) {
    const std::size_t dot = uri.rfind('.');
    if (dot == std::string::npos) return false;
    extension = Lower(uri.substr(dot + 1));
    return true;
}

int VideoFromExtension(const std::string& uri) {
    std::string ext;
    if (!Extension(uri, ext)) return 0;
    if (ext == "divx" || ext == "avi" || ext == "div") return 1;
    if (ext == "mkv") return 5;
    if (ext == "wmv") return 2;
    return 0;
}

int AudioFromExtension(const std::string& uri) {
    std::string ext;
    if (!Extension(uri, ext)) return 0;
    if (ext == "mp3") return 1;
    if (ext == "wma") return 2;
    return 0;
}

}  // namespace

int mediaFormatFromMime(ObjectType type, std::string text) {
    text = Lower(std::move(text));
    switch (type) {
        case OBJECT_MUSIC:
            return FirstCode(text, kMusicCodes);
        case OBJECT_VIDEO:
            return FirstCode(text, kVideoCodes);
        case OBJECT_PICTURE:
            return FirstCode(text, kPictureCodes);
        default:
            return 0;
    }
}

int ClassifyResource(ObjectType type, const std::string& mime, const std::string& protocolInfo,
                     const std::string& uri) {
    const std::string lower = Lower(mime);
    if (Has(lower, "image")) {
        if (mediaFormatFromMime(type, lower) != 1) return 0;
        if (Has(protocolInfo, "JPEG_TN")) return 4;
        if (Has(protocolInfo, "JPEG_SM")) return 5;
        if (Has(protocolInfo, "JPEG_MED")) return 6;
        if (Has(protocolInfo, "JPEG_LRG")) return 7;
        return 1;
    }
    if (Has(lower, "video")) return VideoFromExtension(uri);
    if (Has(lower, "audio")) return AudioFromExtension(uri);
    return -1;
}

int RankResource(const char* numberText, const std::string& protocolInfo) {
    if (numberText) {
        // strtol's reading, clamped to the rank's 32 bits.
        const long value = std::strtol(numberText, nullptr, 10);
        return static_cast<int>(std::clamp<long>(value, INT32_MIN, INT32_MAX));
    }
    if (Has(protocolInfo, "_TN;")) return 1;
    if (Has(protocolInfo, "_SM;")) return 2;
    if (Has(protocolInfo, "_LRG;")) return 3;
    return 1000;
}

ResourceClass DescribeResource(ObjectType type, const std::string& uri, const std::string& protocolInfo) {
    ResourceClass out;
    if (protocolInfo.size() >= kProtocolInfoLimit) {
        AppLog("%s: Protocol:Size=%d > 1024\n", "getItemMetadata", static_cast<int>(protocolInfo.size()));
        return out;
    }
    // The record points into this copy, so it lives until the record is read.
    char copy[kProtocolInfoLimit];
    std::memcpy(copy, protocolInfo.c_str(), protocolInfo.size() + 1);
    BDlna_ProtocolInfo record{};
    (void)BDlna_Didl_ParseProtocolInfo(copy, &record);
    out.mime = record.contentFormat ? record.contentFormat : "";
    out.format = ClassifyResource(type, out.mime, protocolInfo, uri);
    out.rank = RankResource(record.numberText, protocolInfo);
    out.rangeFlag = record.byteSeek != 0;
    return out;
}

int DlnaReader::getItemMetadata(const DlnaServer& server, const std::string& id, ObjectType type,
                                ItemResources& out) {
    BDlna_DidlHandle didl = BDlna_Didl_Create();
    if (!didl) {
        AppLog("%s: BDlna_Didl_Create FAILED\n", "getItemMetadata");
        return 0;
    }
    if (const int r = BDlna_Dmp_BrowseMetaData(m_context->m_dmp, server.m_device, id.c_str(), didl); r != 0) {
        AppLog("%s: BDlna_Dmp_BrowseMetaData (%d) %s FAILED!!!\n", "getItemMetadata", r, id.c_str());
        BDlna_Didl_Destroy(didl);
        return 0;
    }
    // An answer is capped in size by the stack; the resources read are too.
    const u32 n = std::min<u32>(BDlna_Didl_GetResourceCount(didl, 0), kMostResources);
    try {
        for (u32 i = 0; i < n; ++i) {
            const char* uri = BDlna_Didl_GetContentUri(didl, i);
            const char* info = BDlna_Didl_GetProtocolInfo(didl, i);
            const std::string text = info ? info : "";
            out.urls.emplace_back(uri ? uri : "");
            ResourceClass described = DescribeResource(type, out.urls.back(), text);
            out.formats.push_back(described.format);
            out.ranks.push_back(described.rank);
            out.rangeFlags.push_back(described.rangeFlag);
            out.mimes.push_back(std::move(described.mime));
            out.resources.push_back(ResourceDescription{text, BDlna_Didl_GetSize(didl, i)});
        }
        if (n > 0)
            if (const char* text = BDlna_Didl_GetMetaData(didl, 0)) out.didl = text;
    } catch (...) {
        BDlna_Didl_Destroy(didl);
        throw;
    }
    BDlna_Didl_Destroy(didl);
    return static_cast<int>(n);
}

}  // namespace cds
