// Each item of a video or music playlist gets its evidence files of its own:
// the recorder writes the streams selected after a part begins into that
// part's folder, so the host begins a part before the first item of a
// navigation and, once it sees an item playing (its streams are selected by
// then), the part of whichever item comes next. The parts are named in play
// order ("part-1", "part-2"); the item line says which one holds an item.
#pragma once

#include <string>

#include "util/types.h"

class HostMediaEvidence {
public:
    // The recorder's folder; empty (the default): no evidence, nothing done.
    void Use(const std::string& dir) { dir_ = dir; }
    // A file navigation starts: its first item goes into a new part.
    void Begin();
    // Item `item` plays: prints "item N evidence DIR/part-K" and begins the
    // part of the item after it.
    void ItemSeen(u32 item);

private:
    bool NextPart();

    std::string dir_;
    u32 parts_ = 0;
    bool fresh_ = false;  // the last part begun holds no item yet
};

// After the recorder stopped: removes the parts of `dir` that no item filled
// (the one begun after the last item of a playlist).
void HostRemoveEmptyEvidenceParts(const std::string& dir);
