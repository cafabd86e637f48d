// The file source that a media navigator installs in the disc reader's file
// layer for its items: the range-capable set (mediaNavOpen and companions)
// for local files and servers that serve byte ranges, the cached-download set
// (mediaNavOpenTask and companions) for HTTP servers that refuse them.
//
// Each item gets the set its own location and byte-seek flag call for: a
// navigation may mix local files, ranged and unranged servers, and a set
// chosen by the first item would read a later unranged server with ranges (wrong
// bytes) or hand a local file to the HTTP download. When the set changes
// between items the layer is uninitialised and initialised again.
#pragma once

#include "util/types.h"

enum class MediaNavSourceSet : u8 { None, Direct, Download };

// Direct for a local item whatever its flag, else by the byte-seek flag.
constexpr MediaNavSourceSet mediaNavSourceSetFor(bool http, bool byteSeek) {
    return !http || byteSeek ? MediaNavSourceSet::Direct : MediaNavSourceSet::Download;
}

// One per navigator, used on its task only. The layer is process-wide; the
// engine runs one navigator at a time.
class MediaNavFileSource {
public:
    // Stores `loader` as mediaNavLoaderHandle, then installs `set` (source
    // type 3, context word 0) unless it is installed already, removing another
    // set first. 0, or the code of DRDIInitialize (nothing is installed then).
    [[nodiscard]] i32 Install(void* loader, MediaNavSourceSet set);
    // Uninitialises the layer when this navigator installed a set.
    void Remove();
    MediaNavSourceSet installed() const { return installed_; }

private:
    MediaNavSourceSet installed_ = MediaNavSourceSet::None;
};
