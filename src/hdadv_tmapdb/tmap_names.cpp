// The names of a map and of its backup.
#include <cctype>
#include <cstring>

#include "hdadv_tmapdb/hdadv_tmapdb.h"

namespace {

// A folder may have a dot in its name: the extension starts at the first dot
// of the last path element, never in a folder above it.
const char* FileNameOf(const char* path) {
    const char* slash = std::strrchr(path, '/');
    return slash ? slash + 1 : path;
}

}  // namespace

char* ChangeExtension(char* out, const char* name, const char* extension) {
    const char* file = FileNameOf(name);
    const std::size_t stem = static_cast<std::size_t>(file - name) + std::strcspn(file, ".");
    std::size_t n = stem < kTmapNameBytes - 1 ? stem : kTmapNameBytes - 1;
    std::memcpy(out, name, n);
    for (const char* e = extension; *e && n < kTmapNameBytes - 1; ++e) out[n++] = *e;
    out[n] = '\0';
    return out;
}

char* ExtentionToLower(char* name) {
    char* dot = std::strchr(name + (FileNameOf(name) - name), '.');
    if (dot)
        for (char* c = dot + 1; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}
