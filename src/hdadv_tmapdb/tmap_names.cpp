// The names of a map and of its backup.
#include <cctype>
#include <cstring>

#include "hdadv_tmapdb/hdadv_tmapdb.h"

char* ChangeExtension(char* out, const char* name, const char* extension) {
    const std::size_t stem = std::strcspn(name, ".");
    std::size_t n = stem < kTmapNameBytes - 1 ? stem : kTmapNameBytes - 1;
    std::memcpy(out, name, n);
    for (const char* e = extension; *e && n < kTmapNameBytes - 1; ++e) out[n++] = *e;
    out[n] = '\0';
    return out;
}

char* ExtentionToLower(char* name) {
    char* dot = std::strchr(name, '.');
    if (dot)
        for (char* c = dot + 1; *c; ++c) *c = static_cast<char>(std::tolower(static_cast<unsigned char>(*c)));
    return name;
}
