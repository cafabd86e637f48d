// The Matroska attachment walk of the stand-in repackager: the element
// headers of the file's top level, its segment and its Attachments, and no
// more, so that the fonts are found without reading the clusters.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include "os/os_types.h"

namespace standin {

struct EbmlAttachment {
    u64 uid = 0;
    u64 offset = 0;  // of the file's data, from the start of the file
    u64 size = 0;
    std::string mime;
    std::string name;
    bool font = false;  // a TrueType or OpenType font by its type or its name
};

// Reads up to `size` bytes at `offset` into `out`; the bytes read (fewer at
// the end of the file, 0 past it or on an error).
using EbmlReadAt = std::function<size_t(u64 offset, u8* out, size_t size)>;

// The attachments of a Matroska file of `file_size` bytes, at most `max`, in
// file order. False when the file does not begin with an EBML header and a
// segment; a damaged element ends the walk with what was found before it.
bool EbmlFindAttachments(const EbmlReadAt& read, u64 file_size, size_t max, std::vector<EbmlAttachment>* out);

}  // namespace standin
