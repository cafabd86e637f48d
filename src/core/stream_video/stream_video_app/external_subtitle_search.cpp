// The search for subtitle files beside a video: every entry of the video's
// folder whose name holds the video's base name and one of the file-type
// substrings, in directory order, at most eight.
#include <dirent.h>

#include <cstring>
#include <string>

#include "core/stream_video/stream_video_app/external_subtitle.h"
#include "os/os.h"
#include "sys/sys.h"
#include "util/log.h"

namespace {

struct SubtitleKind {
    const char* substring;
    int type;
};
// Tried in this order: the first substring a name holds gives its type.
constexpr std::array<SubtitleKind, 7> kSubtitleKinds{{
    {".txt", EXTST_TYPE_TXT},
    {".ssa", EXTST_TYPE_SSA},
    {".ass", EXTST_TYPE_SSA},
    {"smi", EXTST_TYPE_SMI},
    {".sami", EXTST_TYPE_SMI},
    {".srt", EXTST_TYPE_SRT},
    {".sub", EXTST_TYPE_SUB},
}};

int SubtitleType(const char* name) {
    for (const SubtitleKind& kind : kSubtitleKinds)
        if (std::strstr(name, kind.substring)) return kind.type;
    return kExternalSubtitleEmptyType;
}

char* CopyOf(const std::string& text) {
    auto* out = static_cast<char*>(OS_MemAlloc(static_cast<u32>(text.size() + 1)));
    if (out) std::memcpy(out, text.c_str(), text.size() + 1);
    return out;
}

}  // namespace

int ExternalSubtitles::findDivX_ExtSubtitle(char* location, bool isHttp) {
    if (!location) {
        AppLog("%s:Subtitle NULL FileName! \n", __func__);
        return 0;
    }
    if (isHttp) {
        AppLog("%s: http files not supported! \n", __func__);
        return 0;
    }
    // The previous item's paths were released by the free.
    for (ExternalSubtitleEntry& e : entries) e = ExternalSubtitleEntry{};
    selected = kExternalSubtitleNone;
    mapped = ExternalSubtitleMapping{};

    const char* uri = location;
    const char* slash = std::strrchr(uri, '/');
    std::string folder = ".";
    std::string base = uri;
    if (slash) {
        folder.assign(uri, slash);
        const char* name = slash + 1;
        const char* dot = std::strrchr(name, '.');
        base.assign(name, dot ? dot : name + std::strlen(name));
    }

    DIR* dir = opendir(SysMappedPath(folder.c_str()).c_str());
    if (!dir) {
        AppLog("%s:Subtitle opendir Failed! \n", __func__);
        return 0;
    }
    int found = 0;
    while (const dirent* entry = readdir(dir)) {
        if (!std::strstr(entry->d_name, base.c_str())) continue;
        const int type = SubtitleType(entry->d_name);
        if (type == kExternalSubtitleEmptyType) continue;
        if (found == kExternalSubtitleMax) {
            AppLog("%s:MaxSubtitle files exceed! File>%s< not used\n", __func__, entry->d_name);
            break;
        }
        char* path = CopyOf(folder + "/" + entry->d_name);
        if (!path) {
            AppLog("%s:Subtitle MemAlloc Failed! \n", __func__);
            break;
        }
        entries[found] = {type, path};
        ++found;
    }
    closedir(dir);
    return found;
}
