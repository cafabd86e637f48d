// Fonts from bytes in memory. This DirectFB's FreeType loader dereferences a
// file name even when it is given a memory buffer, so the bytes go through a
// temporary file; the file is unlinked as soon as the font is loaded (the
// loader keeps it open).
#include <unistd.h>

#include <cstdio>
#include <cstdlib>

#include "decoder/graphics_internal.h"

using namespace standin::graphics;

namespace {

// False, with errno's story in `why`, when the bytes could not be written.
bool WriteTemporary(const void* data, u32 size, char (&path)[64], const char*& why) {
    std::snprintf(path, sizeof path, "/tmp/metanav-font-XXXXXX");
    const int fd = mkstemp(path);
    if (fd < 0) {
        why = "cannot make a temporary file";
        return false;
    }
    const auto* bytes = static_cast<const u8*>(data);
    u32 done = 0;
    while (done < size) {
        const ssize_t n = write(fd, bytes + done, size - done);
        if (n <= 0) break;
        done += static_cast<u32>(n);
    }
    close(fd);
    if (done != size) {
        unlink(path);
        why = "cannot write the temporary file";
        return false;
    }
    return true;
}

}  // namespace

extern "C" int bdvd_dfb_ext_create_memory_font(struct _IDirectFB* dfb, const void* data, u32 size,
                                               const void* description, struct _IDirectFBFont** font) {
    DFBResult (*create)(IDirectFB*, const char*, const DFBFontDescription*, IDirectFBFont**) = nullptr;
    {
        Guard g;
        State& s = S();
        if (!dfb || dfb != s.dfb || !data || size == 0 || !font) {
            g.log("bdvd_dfb_ext_create_memory_font: %s", !dfb || dfb != s.dfb
                                                             ? "not the open DirectFB interface"
                                                         : !font ? "no result pointer"
                                                                 : "no font data");
            return DFB_INVARG;
        }
        create = s.original.CreateFont;
    }
    char path[64];
    const char* why = nullptr;
    if (!WriteTemporary(data, size, path, why)) {
        Log("bdvd_dfb_ext_create_memory_font: %s", why);
        return DFB_IO;
    }
    const DFBResult r = create(dfb, path, static_cast<const DFBFontDescription*>(description), font);
    unlink(path);
    if (r != DFB_OK) {
        Log("bdvd_dfb_ext_create_memory_font: CreateFont of %u bytes failed: %s", size, DfbError(r));
        return r;
    }
    TrackFont(S(), *font);
    Guard g;
    ++S().fonts;
    return DFB_OK;
}
